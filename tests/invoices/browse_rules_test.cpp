// The header rules of an invoice, driven through the list's new, change and delete buttons and
// the detail form they open: the defaults of a new invoice, each refusal of a save with its
// message (the row stays in edit), the number a company draws for its own documents, the table
// lock of that save, what the update object writes, the delete guard and the chain of complements.
#include "browse_fixture.h"

#include <functional>

// Named apart from the other sources of this program, which keep helpers of the same names.
namespace invoices_browse_rules_test {

using namespace korvel;
using namespace korvel::ui;
using korvel::test::kHoje;
using invoices::TF_Nota_Entrada_Detalhe_Novo;

namespace {

// Drives an invoice through the list's buttons with scripted answers and then reads the stored row
// back with SQL to see what the save did. SetUp adds two invoices, 30 and 31. altera() is the
// shared path for a change: it opens the list if needed, registers what to do inside the modal
// form, and presses the button that opens it. Dialogs must be announced to the UiScript before the
// click that raises them, because that click does not return until the handler has run.
// SaveRefusal and UpdateObject run tables of cases over that path, while the remaining tests build
// their own sequence.
class BrowseRules : public test::BrowseFixture {
protected:
    // Dates are relative to the server's day, and the case tables below lean on their gaps.
    // Invoice 30 is issued 5 days ago and entered 2 days ago, so a reception 6 days ago falls
    // before the issue, one 4 days ago differs only from the entry, and an instalment due 3 days
    // ago falls before the entry.
    void SetUp() override
    {
        // Must come first: the inserts below go into the database that the base fixture prepares.
        BrowseFixture::SetUp();
        // A typed invoice of a non-electronic model that passes every rule, to be spoiled one way per case.
        run("INSERT INTO KORVEL_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, NOTA_ENTRADA, SERIE, ESPECIE, SENHA, "
            "CODIGO_FORNECEDOR, DATA_EMISSAO, DATA_ENTRADA, TOTAL_PRODUTOS, VALOR_TOTAL, ORIGEM, SITUACAO, "
            "SEQUENCIAL_CATEGORIA_ENTRADA, CODIGO_INDICE, ID_MODELO_DOCUMENTO_EFD) VALUES (30, 1, 1205, '1', 'nf', 30, 15, "
            "TRUNC(SYSDATE) - 5, TRUNC(SYSDATE) - 2, 500, 500, 'M', 'A', 5, 1, 3)");
        // Invoice 31 shares company, series, supplier, category and model with 30, but it is
        // closed ('F'), numbered 1206 and of kind 'NF' instead of 'nf'. Giving 30 the number 1206
        // therefore leaves letter case as the difference in kind. Being closed, it is missing from
        // the list until closed invoices are asked for or a test reopens it.
        run("INSERT INTO KORVEL_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, NOTA_ENTRADA, SERIE, ESPECIE, SENHA, "
            "CODIGO_FORNECEDOR, DATA_EMISSAO, DATA_ENTRADA, ORIGEM, SITUACAO, SEQUENCIAL_CATEGORIA_ENTRADA, CODIGO_INDICE, "
            "ID_MODELO_DOCUMENTO_EFD) VALUES (31, 1, 1206, '1', 'NF', 31, 15, TRUNC(SYSDATE) - 9, TRUNC(SYSDATE) - 9, 'M', 'F', 5, 1, 3)");
    }
    // Opens the invoice in the detail form, changes its row, presses Grava and hands the form to
    // `depois`; a form left open is closed without saving.
    void altera(int chave, const std::function<void(TQuery*)>& muda, UiScript& script,
                const std::function<void(TF_Nota_Entrada_Detalhe_Novo*)>& depois = {})
    {
        // A list the test already opened is kept, with its filters. This lets a test tick the
        // closed invoices first and then change one of them. It also means that SQL meant to be
        // seen by the list on opening has to run before the first call.
        if (!lista)
            abreLista();
        posiciona(chave);
        // The handler is registered before B_Altera is clicked at the end, since that click opens
        // the form and runs the handler inside it. Messages expected by `muda` are thus queued
        // after the form and before Grava is pressed.
        script.ExpectModal("F_Nota_Entrada_Detalhe_Novo", [&](TForm* f) {
            auto* d = static_cast<TF_Nota_Entrada_Detalhe_Novo*>(f);
            // The form edits the list's own dataset and not a copy, so what `muda` writes goes to
            // the row the list stands on, already in edit when the form shows.
            EXPECT_EQ(d->MainTable, lista->Q_Nota_Entrada);
            EXPECT_EQ(d->MainTable->State(), dsEdit);
            muda(d->MainTable);
            clica(d->B_Grava);
            if (depois)
                depois(d);
            // A refused save leaves the row in edit or insert, and closing then raises the
            // question about unsaved changes. It is expected in this branch alone, because after a
            // successful save there is nothing left to ask. Answering No discards the change, so
            // the stored row stays as it was for the checks that follow.
            if (d->MainTable->State() == dsEdit || d->MainTable->State() == dsInsert) {
                script.ExpectMessage("Dados alterados. Deseja gravar o registro?", mrNo);
                d->Close();
            }
        });
        clica(lista->B_Altera);
    }
    // Writes a field as a Variant, which keeps numbers and dates typed instead of passing them
    // through text. The name is read as Latin-1, which is enough for the plain ASCII column names
    // used here.
    static void poe(TQuery* q, const char* campo, const Variant& v) { q->FieldByName(QString::fromLatin1(campo))->SetValue(v); }
};

// One way of spoiling invoice 30 and the refusal it must meet. The literals hold accented
// Portuguese and are read as UTF-8 by the test.
struct Recusa {
    const char* what;
    const char* preparo;   // SQL run before the list opens, or nullptr
    // Runs inside the open form, after the remark is changed and before Grava, so it may also set
    // members of the form through its global pointer.
    std::function<void(TQuery*)> muda;
    // Need not be the whole text: another test below expects the missing-supplier refusal by its
    // first words alone.
    const char* mensagem;
    // Tells errors, warnings and questions apart, which the text alone would not.
    TMsgDlgType icone;
};

// GoogleTest builds a new fixture object per case, so SetUp runs again and a case does not start
// from the form or list of the one before it.
class SaveRefusal : public BrowseRules, public ::testing::WithParamInterface<Recusa> {};

// Puts a real change in the row besides the spoiling one, so a save that slipped through would be
// visible in the table. The result is read from three sides: the state of the dataset right after
// Grava, the dialog shown, and the stored remark.
TEST_P(SaveRefusal, ShowsItsMessageAndLeavesTheRowInEdit)
{
    const Recusa& c = GetParam();
    if (c.preparo)
        run(QString::fromUtf8(c.preparo));
    UiScript script;
    // Starts as inactive so that the check for dsEdit fails if the form never opened and the
    // callback never ran.
    TDataSetState estado = dsInactive;
    altera(30, [&](TQuery* q) {
        poe(q, "OBSERVACOES", QStringLiteral("alterada"));
        c.muda(q);
        // Queued after the case's own change and just before altera() presses Grava, which is the
        // click that raises the refusal.
        script.ExpectMessage(QString::fromUtf8(c.mensagem), mrOk);
    }, script, [&](TF_Nota_Entrada_Detalhe_Novo* d) { estado = d->MainTable->State(); });
    EXPECT_EQ(estado, dsEdit) << "the refused save puts the row back into edit";
    // Entry 0 is the detail form and entry 1 the refusal; the question asked on closing follows
    // them. The assertion stops the test here if the refusal never came, before at(1) is read.
    ASSERT_GE(script.Shown().size(), 2);
    EXPECT_EQ(script.Shown().at(1).icon, c.icone);
    // Invoice 30 is inserted without remarks, so '-' means nothing was written; a save that went
    // through would give "alterada".
    EXPECT_EQ(valor("SELECT NVL(OBSERVACOES, '-') FROM KORVEL_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 30"), "-");
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

// Invoice 30 passes the rules as inserted, so a case needs to break just one thing, by SQL before
// the list opens, by a field, or by a member of the form. Limits are probed right at the edge: a
// total of -0.01, and series 919 and 970 around the range 920 to 969. When a new rule is added to
// the save, check that invoice 30 still satisfies it, or these cases will meet the wrong message.
INSTANTIATE_TEST_SUITE_P(Browse, SaveRefusal, ::testing::Values(
    Recusa{"created by the accounting interface", nullptr, [](TQuery* q) { q->FieldByName("IMPORTACAO_TOLVEX_API")->SetAsString("API"); },
           "Esse Documento foi importado pela API Contábil e não pode ser Reaberto!", mtError},
    Recusa{"no supplier", nullptr, [](TQuery* q) { q->FieldByName("CODIGO_FORNECEDOR")->Clear(); },
           "Informe o Fornecedor para prosseguir com o cadastro da Nota de Entrada", mtError},
    Recusa{"supplier's entity inactive", "UPDATE KORVEL_VEN.ENTIDADE SET ATIVA = 0 WHERE ID_ENTIDADE = 6", [](TQuery*) {},
           "Atenção! Esse Fornecedor encontra-se inativado no Sistema.", mtError},
    Recusa{"supplier inactive", "UPDATE KORVEL_MAT.FORNECEDOR SET SITUACAO = 'I' WHERE CODIGO_FORNECEDOR = 15", [](TQuery*) {},
           "Fornecedor inexistente ou inativo!", mtError},
    Recusa{"no document model", nullptr, [](TQuery* q) { q->FieldByName("CODIGO_MODELO_DOCUMENTO")->Clear(); },
           "É necessário informar o Modelo do Documento na Aba Dados!", mtError},
    Recusa{"electronic model without key", nullptr,
           [](TQuery* q) {
               // Invoice 30 starts on model id 3 and has no key, so moving it to the electronic
               // model is enough to make the missing key the reason for the refusal.
               q->FieldByName("ID_MODELO_DOCUMENTO_EFD")->SetAsInteger(1);
               q->FieldByName("CODIGO_MODELO_DOCUMENTO")->SetAsString("55");
               invoices::F_Nota_Entrada_Detalhe_Novo->ExibeChaveAcesso();   // the key edit follows the model
           },
           "Para o Modelo de Documento Digitado é Obrigatório Informar a Chave de Acesso!", mtWarning},
    Recusa{"electronic model with a letter series", nullptr,
           [](TQuery* q) {
               q->FieldByName("ID_MODELO_DOCUMENTO_EFD")->SetAsInteger(1);
               invoices::F_Nota_Entrada_Detalhe_Novo->ExibeChaveAcesso();
               // A key is filled in so that the save gets past the missing-key refusal of the case
               // above. It carries number 1205 like the invoice, leaving the letter in the series
               // as what is tested.
               q->FieldByName("CHAVE_ACESSO_NFE")->SetAsString("52260116000000000100550010000012051000012050");
               q->FieldByName("SERIE")->SetAsString("A");
           },
           "Para Documento Eletrônico é Permitido Apenas Série Numérica", mtWarning},
    Recusa{"a key that does not match the typed invoice, on screen", nullptr,
           [](TQuery* q) {
               q->FieldByName("ID_MODELO_DOCUMENTO_EFD")->SetAsInteger(1);
               q->FieldByName("CODIGO_MODELO_DOCUMENTO")->SetAsString("55");
               invoices::F_Nota_Entrada_Detalhe_Novo->ExibeChaveAcesso();
               // In the standard 44-digit NF-e key, digits 26 to 34 are the invoice number: here
               // 000048211, while the invoice is 1205. With the form open this mismatch refuses
               // the save; the same key saved without the form, in a test further down, gives a
               // warning and is stored.
               q->FieldByName("CHAVE_ACESSO_NFE")->SetAsString("52240608152437000152550010000482111482110006");
           },
           "Divergencia entre Chave de Acesso e Informação Digitada na Nota", mtWarning},
    Recusa{"complement of itself", nullptr,
           [](TQuery* q) { q->FieldByName("NOTA_COMPLEMENTO")->SetAsInteger(1205); q->FieldByName("SERIE_COMPLEMENTO")->SetAsString("1"); },
           "O N° da NF(1205/1) não pode ser igual ao N° da NF Complementar(1205/1)", mtWarning},
    Recusa{"purchase order issued after the invoice",
           "BEGIN UPDATE KORVEL_MAT.CATEGORIA_NOTA_ENTRADA SET VALIDAR_EMISSAO_ORDEM_COMPRA = 1 WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 5; "
           "INSERT INTO KORVEL_MAT.ORDEM_COMPRA_ENTREGUE (SEQUENCIAL_NOTA_ENTRADA, ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA, DATA_EMISSAO_ORDEM) "
           "VALUES (30, 2026, 77, TRUNC(SYSDATE)); END;",
           [](TQuery*) {}, "ATENÇÃO: Há orden(s) de compra(s) com a emissão maior que a emissão da nota !", mtError},
    Recusa{"category asks for a reception",
           "UPDATE KORVEL_MAT.CATEGORIA_NOTA_ENTRADA SET SOLICITA_NUMERO_RECEPCAO = 1 WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 5",
           [](TQuery*) {}, "Informe uma Recepção!", mtError},
    Recusa{"key cancelled at the tax authority", nullptr,
           [](TQuery* q) {
               // Sets by hand the situation the form holds for the key, so no query to the tax
               // authority is needed. The text is spliced into the message; the blanks around it
               // here do not appear in the expected text, which shows that it is trimmed.
               invoices::F_Nota_Entrada_Detalhe_Novo->ErroChaveAcessoSefaz = QStringLiteral(" CANCELADA ");
               q->FieldByName("CHAVE_ACESSO_NFE")->SetAsString("52260116000000000100550010000012051000012050");
           },
           "Não é permitido gravar essa Nota com a Chave de acesso 52260116000000000100550010000012051000012050 pois ela se "
           "encontra com a situação CANCELADA, na SEFAZ! Por favor,verifique! ", mtError},
    Recusa{"key not found at the tax authority", nullptr,
           [](TQuery* q) {
               // The refusal is not tied to a cancelled key: another situation text blocks the
               // save in the same way and is quoted in the message.
               invoices::F_Nota_Entrada_Detalhe_Novo->ErroChaveAcessoSefaz = QStringLiteral("NÃO LOCALIZADA");
               q->FieldByName("CHAVE_ACESSO_NFE")->SetAsString("52260116000000000100550010000012051000012050");
           },
           "Não é permitido gravar essa Nota com a Chave de acesso 52260116000000000100550010000012051000012050 pois ela se "
           "encontra com a situação NÃO LOCALIZADA, na SEFAZ! Por favor,verifique! ", mtError},
    Recusa{"producer series below the range", nullptr,
           [](TQuery* q) { invoices::F_Nota_Entrada_Detalhe_Novo->vNFE_Produtor_Rural = 1; q->FieldByName("SERIE")->SetAsString("919"); },
           "Série de NF-e Produtor Rural fora do invervalo permitido (920 a 969)!", mtError},
    Recusa{"producer series above the range", nullptr,
           [](TQuery* q) { invoices::F_Nota_Entrada_Detalhe_Novo->vNFE_Produtor_Rural = 1; q->FieldByName("SERIE")->SetAsString("970"); },
           "Série de NF-e Produtor Rural fora do invervalo permitido (920 a 969)!", mtError},
    Recusa{"contract instalment due before the entry", nullptr,
           [](TQuery* q) {
               // The due date is compared with the entry date, not with today: due 3 days ago
               // against an entry 2 days ago is one day too early. The flag and the contract
               // number mark the invoice as belonging to a contract.
               invoices::F_Nota_Entrada_Detalhe_Novo->contrato_despesa = 1;
               q->FieldByName("ID_CONTRATO")->SetAsInteger(3);
               q->FieldByName("VENCIMENTO_PARCELA")->SetAsDateTime(kHoje - 3);
           },
           "Atenção! A data de entrada da nota não pode ser maior que a data de vencimento da parcela do título do contrato!", mtError},
    Recusa{"stock category, reception exists but none chosen",
           "BEGIN UPDATE KORVEL_MAT.CATEGORIA_NOTA_ENTRADA SET SOLICITA_NUMERO_RECEPCAO = 1 WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 5; "
           "INSERT INTO KORVEL_VEN.RECEPCAO_PRODUTO (ID_RECEPCAO_PRODUTO, CODIGO_EMPRESA, NUMERO_DOCUMENTO, SERIE, ID_ENTIDADE, DATA_RECEPCAO) "
           "VALUES (70, 1, 1205, '1', 6, TRUNC(SYSDATE) - 2); END;",
           [](TQuery*) {}, "Não existe recepção para esta nota. É necessário recepcionar a mercadoria.", mtError},
    Recusa{"category that updates no stock, reception exists",
           "BEGIN UPDATE KORVEL_MAT.CATEGORIA_NOTA_ENTRADA SET ATUALIZA_ESTOQUE_ENTRADA = 'N' WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 5; "
           "INSERT INTO KORVEL_VEN.RECEPCAO_PRODUTO (ID_RECEPCAO_PRODUTO, CODIGO_EMPRESA, NUMERO_DOCUMENTO, SERIE, ID_ENTIDADE, DATA_RECEPCAO) "
           "VALUES (70, 1, 1205, '1', 6, TRUNC(SYSDATE) - 2); END;",
           [](TQuery*) {}, "A categoria usada é do tipo \"não atualiza estoque entrada\", porém existe recepção para esta nota.", mtError},
    Recusa{"issued after the physical reception",
           "BEGIN UPDATE KORVEL_MAT.CATEGORIA_NOTA_ENTRADA SET POSSUI_RECEPCAO_FISICA = 1 WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 5; "
           "INSERT INTO KORVEL_VEN.ENTIDADE (ID_ENTIDADE, CODIGO_ENTIDADE, NOME, ATIVA) VALUES (30, 15, 'Sal e Temperos Cerrado Ltda', 1); "
           "INSERT INTO KORVEL_VEN.RECEPCAO_PRODUTO (ID_RECEPCAO_PRODUTO, CODIGO_EMPRESA, TIPO_DOCUMENTO, NUMERO_DOCUMENTO, SERIE, ID_ENTIDADE, DATA_RECEPCAO) "
           "VALUES (71, 1, 'N', 1205, '1', 30, TRUNC(SYSDATE) - 6); END;",
           [](TQuery*) {}, "A Data Emissão da Nota está maior que a Data da Recepção Física das mercadorias! Recepção Física no. 71", mtWarning},
    Recusa{"entry date differs from the reception, not updated",
           "BEGIN UPDATE KORVEL_MAT.CATEGORIA_NOTA_ENTRADA SET POSSUI_RECEPCAO_FISICA = 1 WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 5; "
           "INSERT INTO KORVEL_VEN.ENTIDADE (ID_ENTIDADE, CODIGO_ENTIDADE, NOME, ATIVA) VALUES (30, 15, 'Sal e Temperos Cerrado Ltda', 1); "
           "INSERT INTO KORVEL_VEN.RECEPCAO_PRODUTO (ID_RECEPCAO_PRODUTO, CODIGO_EMPRESA, TIPO_DOCUMENTO, NUMERO_DOCUMENTO, SERIE, ID_ENTIDADE, DATA_RECEPCAO) "
           "VALUES (71, 1, 'N', 1205, '1', 30, TRUNC(SYSDATE) - 4); END;",
           [](TQuery*) {}, "Atenção! A Data Entrada da Nota está diferente da Data da Recepção Física das mercadorias! Recepção Física no. 71", mtConfirmation},
    Recusa{"fiscal stamp unknown for the supplier",
           "BEGIN UPDATE KORVEL.CONFIG_KORVEL SET CODIGO_PAIS_EMPRESA = 5860; "
           "INSERT INTO KORVEL_FIS.CONTROLE_TIMBRADO (ID_CONTROLE_TIMBRADO, CODIGO_FORNECEDOR, NUMERO_TIMBRADO, DATA_VALIDADE) "
           "VALUES (1, 10, '4455', TRUNC(SYSDATE) + 30); END;",
           [](TQuery* q) { q->FieldByName("NUMERO_TIMBRADO")->SetAsString("4455"); },
           "Número Timbrado inválido ou não cadastrado! Por favor, verifique!", mtError},
    Recusa{"negative total", nullptr, [](TQuery* q) { q->FieldByName("VALOR_TOTAL")->SetAsFloat(-0.01); },
           "O valor total não pode ser negativo!", mtWarning},
    Recusa{"category restricted to other users",
           "INSERT INTO KORVEL_MAT.CATEGORIA_NOTA_ENTRADA (SEQUENCIAL_CATEGORIA_ENTRADA, DESCRICAO, ATIVA, UTILIZA_PERMISSAO_USUARIO) "
           "VALUES (7, 'Compra restrita', 1, 1)",
           [](TQuery* q) { q->FieldByName("SEQUENCIAL_CATEGORIA_ENTRADA")->SetAsInteger(7); },
           "Usuário não possui permissão para a Categoria escolhida!", mtError},
    Recusa{"transport model without origin municipality", nullptr,
           [](TQuery* q) { q->FieldByName("CODIGO_MODELO_DOCUMENTO")->SetAsString("57"); },
           "Para os Modelos Documento 57, 63 e 67 é obrigatório informar o campo Município Origem", mtError}));

// Two invoices of one supplier may differ in nothing but the case of their kind, and the clerk
// decides whether that is a duplicate. The message is a question, so the answer, not the rule,
// settles whether the number is stored.
TEST_F(BrowseRules, ASameInvoiceDifferingInTheCaseOfItsKindAsksBeforeSaving)
{
    // No has to come before Yes. After No the row still holds 1205, which is what the first round
    // checks; Yes stores 1206, and a later No could not bring 1205 back.
    for (const int resposta : {mrNo, mrYes}) {
        UiScript script;
        altera(30, [&](TQuery* q) {
            poe(q, "NOTA_ENTRADA", Variant(qint64(1206)));  // invoice 31 of the same supplier, kind "NF"
            script.ExpectMessage("Já existe uma Nota Fiscal lançada com os dados informados, divergindo apenas caracteres", resposta);
        }, script);
        EXPECT_EQ(script.Shown().at(1).icon, mtConfirmation);
        EXPECT_EQ(valor("SELECT NOTA_ENTRADA FROM KORVEL_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 30"),
                  resposta == mrYes ? "1206" : "1205");
    }
}

// Follows a new invoice from the defaults the form fills in, through the typed header, to the
// stored row. Defaults are checked before anything is typed, since typing the supplier and
// category may change other fields.
TEST_F(BrowseRules, NewInvoiceTakesItsDefaultsAndKeepsItsCarrier)
{
    // The key the new invoice draws: the demo's sequence starts past its highest invoice.
    const QString nova = valor("SELECT TO_CHAR(MAX(SEQUENCIAL_NOTA_ENTRADA) + 1) FROM KORVEL_MAT.NOTA_ENTRADA");
    abreLista();
    UiScript script;
    script.ExpectModal("F_Nota_Entrada_Detalhe_Novo", [&](TForm* f) {
        auto* d = static_cast<TF_Nota_Entrada_Detalhe_Novo*>(f);
        TQuery* q = d->MainTable;
        EXPECT_EQ(q->State(), dsInsert);
        // Compared as text, so one table serves numbers, letters and names alike. SITUACAO starts
        // as 'A' here, yet the stored row is expected as 'F', because the save itself closes an
        // invoice without divergences.
        const std::vector<std::pair<const char*, QString>> padroes = {
            {"TIPO_FRETE", "C"}, {"TOTAL_PRODUTOS", "0"}, {"VALOR_TOTAL", "0"}, {"CODIGO_EMPRESA", "1"},
            {"RAZAO_SOCIAL_EMPRESA", "Frigorífico Serra Dourada Ltda"}, {"UF_EMPRESA", "GO"}, {"CODIGO_PAIS", "55"},
            {"CONFERIDA", "N"}, {"SITUACAO", "A"}, {"DESCRICAO_SITUACAO", "ABERTA"}, {"ORIGEM", "M"}, {"CODIGO_INDICE", "1"},
            {"IMPORTADA", "0"}, {"TIPO_DOCUMENTOS_RELACIONADOS", "NE"}, {"RATEIO_MANUAL", "0"}, {"VOUCHER", "0"},
            {"VALOR_RESSARCIMENTO", "0"}, {"SENHA", "1"}, {"SEQUENCIAL_NOTA_ENTRADA", nova},
        };
        for (const auto& [campo, esperado] : padroes)
            EXPECT_EQ(q->FieldByName(campo)->AsString(), esperado) << campo;
        EXPECT_EQ(q->FieldByName("DATA_ENTRADA")->AsDateTime(), kHoje) << "the server's day without its time";
        // What the clerk types in the header.
        poe(q, "CODIGO_FORNECEDOR", Variant(qint64(15)));
        poe(q, "SEQUENCIAL_CATEGORIA_ENTRADA", Variant(qint64(5)));
        poe(q, "ID_MODELO_DOCUMENTO_EFD", Variant(qint64(3)));
        poe(q, "CODIGO_MODELO_DOCUMENTO", QStringLiteral("01"));
        poe(q, "NOTA_ENTRADA", Variant(qint64(4321)));
        poe(q, "SERIE", QStringLiteral("1"));
        poe(q, "ESPECIE", QStringLiteral("NF"));
        poe(q, "DATA_EMISSAO", Variant::FromDate(kHoje - 1));
        poe(q, "TOTAL_PRODUTOS", 250.0);
        poe(q, "VALOR_TOTAL", 250.0);
        poe(q, "SEQUENCIAL_TRANSPORTADORA", Variant(qint64(1)));
        // Typed on purpose although model 3 ("01") is not electronic. The stored row must show
        // '-', which proves that the save clears the key rather than that none was given.
        poe(q, "CHAVE_ACESSO_NFE", QStringLiteral("52260116000000000100550010000043211000043210"));
        clica(d->B_Grava);
        EXPECT_EQ(q->State(), dsBrowse) << "saved";
    });
    clica(lista->B_Novo);
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    EXPECT_EQ(Rows("SELECT CODIGO_EMPRESA, CODIGO_FORNECEDOR, NOTA_ENTRADA, SITUACAO, ORIGEM, CONFERIDA, TIPO_FRETE, SENHA, "
                   "SEQUENCIAL_TRANSPORTADORA, NVL(CHAVE_ACESSO_NFE, '-'), TIPO_DOCUMENTOS_RELACIONADOS, VOUCHER "
                   "FROM KORVEL_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = " + nova),
              // Saving verified the divergences: the new invoice has none and is saved closed.
              (std::vector<std::vector<QString>>{{"1", "15", "4321", "F", "M", "N", "C", "1", "1", "-", "NE", "0"}}))
        << "a model that is not electronic clears the typed key; the carrier is stored with the new row";
}

// A return that the company prints itself gets its number from the company's own counter. In
// production the save holds an exclusive lock on NOTA_SAIDA, and a second session tries the same
// lock in the middle of the save to prove it is held.
TEST_F(BrowseRules, AReturnTheCompanyPrintsDrawsItsNumberUnderTheTableLock)
{
    // The key the new invoice draws: the demo's sequence starts past its highest invoice.
    const QString nova = valor("SELECT TO_CHAR(MAX(SEQUENCIAL_NOTA_ENTRADA) + 1) FROM KORVEL_MAT.NOTA_ENTRADA");
    // Set before the list opens, because the list takes the environment from this parameter; 1 is
    // production, where the table lock applies. The assertion after opening makes sure the rest
    // does not run in the other mode.
    run("UPDATE KORVEL_VEN.PARAMETROS SET IDENTIFICACAO_AMBIENTE_NFE = 1 WHERE CODIGO_EMPRESA = 1");
    abreLista();
    ASSERT_EQ(lista->tipo_ambiente, 1);
    // Locks belong to a session, so the one doing the save could never see its own as taken. A
    // separate session is needed to find out.
    auto outra = database->openSession();
    QStringList bloqueios;
    UiScript script;
    script.ExpectModal("F_Nota_Entrada_Detalhe_Novo", [&](TForm* f) {
        auto* d = static_cast<TF_Nota_Entrada_Detalhe_Novo*>(f);
        TQuery* q = d->MainTable;
        // The category's exit fills these in the header.
        poe(q, "SEQUENCIAL_CATEGORIA_ENTRADA", Variant(qint64(4)));
        poe(q, "DEVOLUCAO", Variant(qint64(1)));
        poe(q, "IMPRIME_NOTA", Variant(qint64(1)));
        poe(q, "CODIGO_CLIENTE", Variant(qint64(500)));
        // Zero stands for no supplier. An insert stores it as empty, as checked at the end, while
        // a change of an existing invoice keeps the 0, which the update cases cover.
        poe(q, "CODIGO_FORNECEDOR", Variant(qint64(0)));
        poe(q, "ID_MODELO_DOCUMENTO_EFD", Variant(qint64(3)));
        poe(q, "CODIGO_MODELO_DOCUMENTO", QStringLiteral("01"));
        poe(q, "SERIE", QStringLiteral("1"));
        poe(q, "ESPECIE", QStringLiteral("NFe"));
        poe(q, "DATA_EMISSAO", Variant::FromDate(kHoje));
        // A first save refused after the number was drawn gives the number back.
        poe(q, "VALOR_TOTAL", -5.0);
        // The total is judged after the number is drawn, so this refusal exercises the giving back
        // of the number. Without that the second save would take 2 instead of 1.
        script.ExpectMessage("O valor total não pode ser negativo!", mrOk);
        clica(d->B_Grava);
        EXPECT_EQ(q->State(), dsInsert);
        // The default origin is 'M'; the attempted save has already turned it into 'D', the origin
        // of a document the company numbers itself, and the refusal does not undo that.
        EXPECT_EQ(q->FieldByName("ORIGEM")->AsString(), "D");
        poe(q, "VALOR_TOTAL", 80.0);
        // The hook runs during the save, before the commit that releases the lock, which makes it
        // the one point where the lock can be observed. NOWAIT is essential: a waiting LOCK would
        // block on the save, and the save could not go on until the hook returned.
        d->OnCommit = [&](bool) {
            try {
                outra->execute(QStringLiteral("LOCK TABLE KORVEL_MAT.NOTA_SAIDA IN EXCLUSIVE MODE NOWAIT"));
                bloqueios << "livre";
            } catch (const std::exception& e) {
                // The first nine characters are exactly the Oracle code, "ORA-00054", so the check
                // does not depend on the wording or language of the message.
                bloqueios << QString::fromUtf8(e.what()).left(9);
            }
        };
        clica(d->B_Grava);
        // The hook refers to `outra` and `bloqueios`, locals of this test. Putting an empty one in
        // its place keeps the form from calling into them later.
        d->OnCommit = [](bool) {};
    });
    clica(lista->B_Novo);
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    // A list with a single entry also shows that the hook ran once; an empty list would mean that
    // the lock was never tried.
    EXPECT_EQ(bloqueios, QStringList{"ORA-00054"}) << "another session cannot lock the table while the save runs";
    EXPECT_EQ(Rows("SELECT ORIGEM, NOTA_ENTRADA, CODIGO_CLIENTE, NVL(TO_CHAR(CODIGO_FORNECEDOR), 'nulo') "
                   "FROM KORVEL_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = " + nova),
              (std::vector<std::vector<QString>>{{"D", "1", "500", "nulo"}}))
        << "an insert stores supplier 0 as empty";
    // The counter stands at 1 after two attempts, so the refused save left no gap in the
    // numbering.
    EXPECT_EQ(valor("SELECT ULTIMO_NUMERO FROM KORVEL_MAT.NUMERACAO_NFE WHERE CODIGO_EMPRESA = 1 AND TIPO_NOTA = 'DS'"), "1");
    // Released with the save's commit.
    EXPECT_NO_THROW(outra->execute(QStringLiteral("LOCK TABLE KORVEL_MAT.NOTA_SAIDA IN EXCLUSIVE MODE NOWAIT")));
    // Gives up the lock this session has just taken to prove the table is free again.
    outra->rollback();
}

// One change to a saved invoice and the single value that must be in the database afterwards.
struct Escrita {
    // Not just a label: a text containing "stamp" makes the test insert the fiscal stamps first.
    // Renaming that case without the word would leave it without its data.
    const char* what;
    int chave;
    std::function<void(TQuery*)> muda;
    // Must return one value, with NULL turned into a word where empty and 0 have to be told apart.
    const char* consulta;
    const char* esperado;
};

// Shares altera() with the refusals, but the save is expected to succeed, so the result is read
// from the table instead of from a message.
class UpdateObject : public BrowseRules, public ::testing::WithParamInterface<Escrita> {};

TEST_P(UpdateObject, WritesTheChangeByTheColumnRules)
{
    const Escrita& c = GetParam();
    UiScript script;
    // Two stamps carry the same number for supplier 15: id 1 valid for 90 more days and id 2 for
    // 30. The earliest to expire is inserted last and has the higher id, so choosing by order or
    // by lowest id would give 1 and fail the case that expects 2.
    if (QString::fromUtf8(c.what).contains("stamp"))
        run("BEGIN UPDATE KORVEL.CONFIG_KORVEL SET CODIGO_PAIS_EMPRESA = 5860; "
            "INSERT INTO KORVEL_FIS.CONTROLE_TIMBRADO (ID_CONTROLE_TIMBRADO, CODIGO_FORNECEDOR, NUMERO_TIMBRADO, DATA_VALIDADE) "
            "VALUES (1, 15, '4455', TRUNC(SYSDATE) + 90); "
            "INSERT INTO KORVEL_FIS.CONTROLE_TIMBRADO (ID_CONTROLE_TIMBRADO, CODIGO_FORNECEDOR, NUMERO_TIMBRADO, DATA_VALIDADE) "
            "VALUES (2, 15, '4455', TRUNC(SYSDATE) + 30); END;");
    // Invoice 31 is inserted closed and without a key. It is reopened so that the list shows it,
    // marked as imported, and given a stored key for the update to protect, all before altera()
    // opens the list.
    if (c.chave == 31)
        run("UPDATE KORVEL_MAT.NOTA_ENTRADA SET IMPORTADA = 1, SITUACAO = 'A', "
            "CHAVE_ACESSO_NFE = '35260116000000000100550010000012061000012060' WHERE SEQUENCIAL_NOTA_ENTRADA = 31");
    altera(c.chave, c.muda, script);
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    EXPECT_EQ(valor(QString::fromUtf8(c.consulta)), QString::fromUtf8(c.esperado));
}

INSTANTIATE_TEST_SUITE_P(Browse, UpdateObject, ::testing::Values(
    Escrita{"a change keeps supplier 0", 10, [](TQuery* q) {
                // The partner edits locked, as on an invoice with items: no partner lookup runs
                // over the code written below.
                TF_Nota_Entrada_Detalhe_Novo* d = invoices::F_Nota_Entrada_Detalhe_Novo;
                // Focus is moved to a neutral edit before the two partner edits are disabled, so
                // neither of them is the active control when that happens.
                d->SetActiveControl(d->edtPesoBruto);
                d->DBEdit1->SetEnabled(false);
                d->DBEdtCNPJPessoa->SetEnabled(false);
                q->FieldByName("CODIGO_FORNECEDOR")->SetAsInteger(0);
                // Moves the invoice to a model that needs no access key, so the save is not
                // stopped by a rule this case is not about.
                q->FieldByName("ID_MODELO_DOCUMENTO_EFD")->SetAsInteger(3);
                q->FieldByName("CODIGO_MODELO_DOCUMENTO")->SetAsString("01");
            },
            "SELECT NVL(TO_CHAR(CODIGO_FORNECEDOR), 'nulo') FROM KORVEL_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 10", "0"},
    Escrita{"an empty total is stored as 0", 30, [](TQuery* q) { q->FieldByName("VALOR_TOTAL")->Clear(); },
            "SELECT NVL(TO_CHAR(VALOR_TOTAL), 'nulo') FROM KORVEL_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 30", "0"},
    Escrita{"the imported invoice keeps its stored key", 31, [](TQuery* q) {
                // The typed key differs from the stored one in the invoice number, 9999 against
                // 1206. The save raises no error; it just leaves the key column of an imported
                // invoice alone.
                q->FieldByName("CHAVE_ACESSO_NFE")->SetAsString("35260116000000000100550010000099991000099990");
            },
            "SELECT CHAVE_ACESSO_NFE FROM KORVEL_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 31",
            "35260116000000000100550010000012061000012060"},
    Escrita{"a change stores client 0 as empty", 30, [](TQuery* q) { q->FieldByName("CODIGO_CLIENTE")->SetAsInteger(0); },
            "SELECT NVL(TO_CHAR(CODIGO_CLIENTE), 'nulo') FROM KORVEL_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 30", "nulo"},
    Escrita{"producer series at the bottom of the range", 30, [](TQuery* q) {
                // 920 is the lowest series accepted; the refusal table tries 919. Together the two
                // cases pin the limit as inclusive.
                invoices::F_Nota_Entrada_Detalhe_Novo->vNFE_Produtor_Rural = 1;
                q->FieldByName("SERIE")->SetAsString("920");
            },
            "SELECT SERIE FROM KORVEL_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 30", "920"},
    Escrita{"producer series at the top of the range", 30, [](TQuery* q) {
                // 969 is the highest series accepted, against 970 in the refusal table.
                invoices::F_Nota_Entrada_Detalhe_Novo->vNFE_Produtor_Rural = 1;
                q->FieldByName("SERIE")->SetAsString("969");
            },
            "SELECT SERIE FROM KORVEL_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 30", "969"},
    Escrita{"the supplier's stamp of earliest validity", 30, [](TQuery* q) { q->FieldByName("NUMERO_TIMBRADO")->SetAsString("4455"); },
            "SELECT ID_CONTROLE_TIMBRADO FROM KORVEL_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 30", "2"},
    Escrita{"the carrier of a change", 30, [](TQuery* q) { q->FieldByName("SEQUENCIAL_TRANSPORTADORA")->SetAsInteger(1); },
            "SELECT SEQUENCIAL_TRANSPORTADORA FROM KORVEL_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 30", "1"}));

// Tries the guard from both sides: invoice 1 has a purchase order and must stay, invoice 2 has
// none and must go. Without the second half, a delete button that did nothing would pass.
TEST_F(BrowseRules, AnInvoiceWithPurchaseOrdersCannotBeDeleted)
{
    abreLista();
    {
        // Each deletion has its own script, so the positions in Shown() count from that deletion:
        // 0 is the question and 1 the refusal that follows the Yes.
        UiScript script;
        posiciona(1);
        script.ExpectMessage("Deseja excluir registro?", mrYes);
        script.ExpectMessage("NÃO FOI POSSÍVEL EXCLUIR A NOTA PORQUE POSSUI ORDEM DE COMPRA. EXCLUA A ORDEM DE COMPRA ANTES DE EXCLUIR A NOTA", mrOk);
        clica(lista->B_Exclui);
        EXPECT_EQ(script.Shown().at(1).icon, mtError);
    }
    EXPECT_EQ(valor("SELECT COUNT(*) FROM KORVEL_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 1"), "1");
    {
        UiScript script;
        posiciona(2);
        script.ExpectMessage("Deseja excluir registro?", mrYes);
        clica(lista->B_Exclui);
    }
    // The row is gone after the click alone: the test neither applies updates nor commits, so the
    // delete button does what is needed by itself.
    EXPECT_EQ(valor("SELECT COUNT(*) FROM KORVEL_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 2"), "0");
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

// Calls the search directly, without the detail form. The invoice asked about is described in
// memory and need not exist in the table; the search starts from its complement number.
TEST_F(BrowseRules, TheChainOfComplementsEndsAtItsFirstInvoiceOrWhereItComesBack)
{
    // 41 complements 40; 42 complements 41; 50 and 51 complement each other.
    run("BEGIN "
        "INSERT INTO KORVEL_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, NOTA_ENTRADA, SERIE, CODIGO_FORNECEDOR, SEQUENCIAL_CATEGORIA_ENTRADA, CODIGO_INDICE) VALUES (40, 1, 900, '1', 10, 1, 1); "
        "INSERT INTO KORVEL_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, NOTA_ENTRADA, SERIE, CODIGO_FORNECEDOR, SEQUENCIAL_CATEGORIA_ENTRADA, CODIGO_INDICE, NOTA_COMPLEMENTO, SERIE_COMPLEMENTO) VALUES (41, 1, 901, '1', 10, 1, 1, 900, '1'); "
        "INSERT INTO KORVEL_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, NOTA_ENTRADA, SERIE, CODIGO_FORNECEDOR, SEQUENCIAL_CATEGORIA_ENTRADA, CODIGO_INDICE, NOTA_COMPLEMENTO, SERIE_COMPLEMENTO) VALUES (50, 1, 950, '1', 10, 1, 1, 951, '1'); "
        "INSERT INTO KORVEL_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, NOTA_ENTRADA, SERIE, CODIGO_FORNECEDOR, SEQUENCIAL_CATEGORIA_ENTRADA, CODIGO_INDICE, NOTA_COMPLEMENTO, SERIE_COMPLEMENTO) VALUES (51, 1, 951, '1', 10, 1, 1, 950, '1'); "
        "END;");
    auto* f = abreLista();
    struct Caso { const char* what; int numero; Variant complemento; int esperado; };
    // Traced: 902 points to 901 (row 41), which points to 900 (row 40), which points nowhere, so
    // 40 is the origin. 777 matches no row and gives 0. 952 points to 950 (row 50), then 951 (row
    // 51), which points back to 950, already passed, so the search stops at 51 instead of looping
    // for good.
    const Caso casos[] = {
        {"a complement of a complement", 902, Variant(qint64(901)), 40},
        {"no origin found", 903, Variant(qint64(777)), 0},
        {"a chain that comes back", 952, Variant(qint64(950)), 51},
    };
    for (const Caso& c : casos) {
        // Built anew for each case. Company, supplier and series equal those of the inserted rows,
        // so the complement number is what decides the path.
        invoices::TRetornoNFOrigem nf;
        nf.codigo_empresa = Variant(qint64(1));
        nf.cod_cli_for = Variant(qint64(10));
        nf.Nota_Entrada = Variant(qint64(c.numero));
        nf.Serie = "1";
        nf.Nota_Complemento = c.complemento;
        nf.Serie_Complemento = "1";
        const invoices::TRetornoNFOrigem origem = f->BuscaNFOrigem(nf);
        // With no origin found the key reads as 0, which is how a caller tells that case apart,
        // since no invoice here has key 0.
        EXPECT_EQ(origem.sequencial_nota_entrada.AsInteger(), c.esperado) << c.what;
    }
}

// The flags are globals that change how a save behaves, so one left raised would affect later
// work. The guard object raises its flag when built and lowers it when destroyed, and the two
// halves cover leaving by an exception and leaving by the end of the block.
TEST(ImportFlags, AFlagRaisedForADrivenCallIsLoweredHoweverTheCallEnds)
{
    // The flag is global to the program, so it is set to a known value in case an earlier test
    // touched it.
    invoices::vImportacaoMultiCTe = false;
    try {
        invoices::TFlagImportacao flag(invoices::vImportacaoMultiCTe);
        EXPECT_TRUE(invoices::vImportacaoMultiCTe);
        // Stack unwinding destroys the guard before the handler is entered, so the flag is already
        // down once the exception is caught.
        throw Exception("Multi CTe importado com inconsistências.");
    } catch (const Exception&) {
    }
    EXPECT_FALSE(invoices::vImportacaoMultiCTe);
    {
        invoices::TFlagImportacao flag(invoices::vNotaImportacaoXML);
        EXPECT_TRUE(invoices::vNotaImportacaoXML);
    }
    EXPECT_FALSE(invoices::vNotaImportacaoXML);
}

TEST_F(BrowseRules, ChangingAnInvoiceByHandLeavesTheImportMode)
{
    // Raised by hand, with no guard object to lower it, so the check after altera() can pass only
    // if changing the invoice through the list's button lowers it.
    invoices::vNotaImportacaoXML = true;
    UiScript script;
    altera(30, [&](TQuery* q) {
        // An empty supplier is refused by the partner check. Three dialogs are then counted: the
        // form, this refusal and the question on closing.
        q->FieldByName("CODIGO_FORNECEDOR")->Clear();
        script.ExpectMessage("Informe o Fornecedor para prosseguir", mrOk);
    }, script);
    EXPECT_FALSE(invoices::vNotaImportacaoXML);
    EXPECT_EQ(script.Shown().size(), 3) << "the partner check runs again once the import mode is off";
}

} // namespace

namespace {

// Posts straight on the list's dataset, as a caller without a detail form would. The row still
// passes through the save rules, but the key mismatch that refuses the save on screen is reduced
// to a warning here and the key is stored.
TEST_F(BrowseRules, AKeyThatDoesNotMatchIsOnlyAWarningForASaveWithoutTheForm)
{
    abreLista();
    posiciona(30);
    TQuery* q = lista->Q_Nota_Entrada;
    UiScript script;
    // Announced before Post, which raises it. No form is shown in this test, so the warning is
    // entry 0 and not entry 1.
    script.ExpectMessage("Divergencia entre Chave de Acesso e Informação Digitada na Nota", mrOk);
    q->Edit();
    q->FieldByName("ID_MODELO_DOCUMENTO_EFD")->SetAsInteger(1);
    q->FieldByName("CODIGO_MODELO_DOCUMENTO")->SetAsString("55");
    q->FieldByName("CHAVE_ACESSO_NFE")->SetAsString("52240608152437000152550010000482111482110006");
    try {
        q->Post();
    } catch (const std::exception&) {
        // If Post is refused after all, the exception may not say why. The dialogs shown up to
        // then are reported before it is thrown on, so the failing rule can be read in the test's
        // output.
        for (const auto& r : script.Shown())
            ADD_FAILURE() << r.Describe().toStdString();
        throw;
    }
    // Post leaves the change cached in the dataset. ApplyUpdates sends it to the database,
    // CommitUpdates then clears the cache, and the session's commit makes it permanent; the order
    // matters, because clearing the cache first would lose the change.
    q->ApplyUpdates();
    q->CommitUpdates();
    session->commit();
    EXPECT_EQ(script.Shown().at(0).icon, mtWarning);
    EXPECT_EQ(valor("SELECT CHAVE_ACESSO_NFE FROM KORVEL_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 30"),
              "52240608152437000152550010000482111482110006");
}

TEST_F(BrowseRules, NewOpensTheCompanyAndDatesAndChangeOpensOnTheItems)
{
    abreLista();
    UiScript script;
    // All start as false and are set inside the handlers, so a form that never opens fails the
    // checks at the end.
    bool empresaNovo = false, entradaNovo = false, itens = false;
    script.ExpectModal("F_Nota_Entrada_Detalhe_Novo", [&](TForm* f) {
        auto* d = static_cast<TF_Nota_Entrada_Detalhe_Novo*>(f);
        empresaNovo = d->DBEdit5->Enabled() && d->b_empresa->Enabled();
        entradaNovo = d->DBDateEdit1->Enabled();
        // The edit is cancelled before the form is closed. With the row still in insert the form
        // would ask about unsaved data, and no such message is announced here.
        d->MainTable->Cancel();
        d->SetModalResult(mrCancel);
    });
    clica(lista->B_Novo);
    posiciona(30);
    script.ExpectModal("F_Nota_Entrada_Detalhe_Novo", [&](TForm* f) {
        auto* d = static_cast<TF_Nota_Entrada_Detalhe_Novo*>(f);
        // Read as soon as the form is shown, before anything could turn the page.
        itens = d->PageControl1->ActivePage() == d->TabSheetItens;
        d->MainTable->Cancel();
        d->SetModalResult(mrCancel);
    });
    clica(lista->B_Altera);
    EXPECT_TRUE(empresaNovo);
    EXPECT_TRUE(entradaNovo);
    EXPECT_TRUE(itens);
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

} // namespace

namespace {

TEST_F(BrowseRules, SavingAClosedInvoiceSettlesItsOccurrenceBulletin)
{
    // The bulletin starts open ('A') and is tied to invoice 31, which is already closed. The
    // change made below touches just the remark, so the bulletin is settled by saving a closed
    // invoice and not by closing one.
    run("BEGIN INSERT INTO KORVEL_VEN.BOLETIM_OCORRENCIA_DEV (ID_BOLETIM_OCORRENCIA_DEV, NUMERO_PEDIDO, OPERACAO, SITUACAO) "
        "VALUES (8, 5520, 'I', 'A'); "
        "UPDATE KORVEL_MAT.NOTA_ENTRADA SET ID_BOLETIM_OCORRENCIA_DEV = 8 WHERE SEQUENCIAL_NOTA_ENTRADA = 31; END;");
    abreLista();
    // Invoice 31 is closed, so the default list does not have it. altera() finds the list already
    // open and keeps this filter.
    lista->CkbFechadas->SetChecked(true);
    clica(lista->btnLocaliza);
    posiciona(31);
    // Joins the order number with the operation written out: 'I' appears as "Integral".
    EXPECT_EQ(lista->Q_Nota_Entrada->FieldByName("DESC_BOLETIM")->AsString(), "Pedido: 5520 - Integral");
    UiScript script;
    altera(31, [](TQuery* q) { q->FieldByName("OBSERVACOES")->SetAsString("conferida"); }, script);
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    EXPECT_EQ(valor("SELECT SITUACAO FROM KORVEL_VEN.BOLETIM_OCORRENCIA_DEV WHERE ID_BOLETIM_OCORRENCIA_DEV = 8"), "I");
}

} // namespace

namespace {

TEST_F(BrowseRules, TheEntryDateCanFollowThePhysicalReception)
{
    // The reception is found through the entity with code 15, which is the invoice's supplier
    // code, and the document number 1205, series '1'. Dated 4 days ago, it lies after the issue (5
    // days ago) and differs from the entry (2 days ago), so the date question is what comes up.
    run("BEGIN UPDATE KORVEL_MAT.CATEGORIA_NOTA_ENTRADA SET POSSUI_RECEPCAO_FISICA = 1 WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 5; "
        "INSERT INTO KORVEL_VEN.ENTIDADE (ID_ENTIDADE, CODIGO_ENTIDADE, NOME, ATIVA) VALUES (30, 15, 'Sal e Temperos Cerrado Ltda', 1); "
        "INSERT INTO KORVEL_VEN.RECEPCAO_PRODUTO (ID_RECEPCAO_PRODUTO, CODIGO_EMPRESA, TIPO_DOCUMENTO, NUMERO_DOCUMENTO, SERIE, ID_ENTIDADE, DATA_RECEPCAO) "
        "VALUES (71, 1, 'N', 1205, '1', 30, TRUNC(SYSDATE) - 4); END;");
    UiScript script;
    // The same data with another answer is a refusal in the table above. Yes moves the entry date
    // to the reception's day and lets the save go on.
    altera(30, [&](TQuery*) { script.ExpectMessage("Deseja atualizar a Data Entrada da Nota? (S/N)", mrYes); }, script);
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    EXPECT_EQ(session->selectValue("SELECT DATA_ENTRADA FROM KORVEL_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 30").AsDateTime(),
              kHoje - 4);
}

// Counterpart of the test in production: the same kind of return is numbered and saved, but the
// second session must find the table free during the save.
TEST_F(BrowseRules, OutsideProductionTheOwnDocumentIsSavedWithoutTheTableLock)
{
    // The key the new invoice draws: the demo's sequence starts past its highest invoice.
    const QString nova = valor("SELECT TO_CHAR(MAX(SEQUENCIAL_NOTA_ENTRADA) + 1) FROM KORVEL_MAT.NOTA_ENTRADA");
    abreLista();
    // No parameter is changed here, so this confirms that the demo data starts outside production;
    // otherwise the result below would have another cause.
    ASSERT_EQ(lista->tipo_ambiente, 2);
    auto outra = database->openSession();
    QStringList bloqueios;
    UiScript script;
    script.ExpectModal("F_Nota_Entrada_Detalhe_Novo", [&](TForm* f) {
        auto* d = static_cast<TF_Nota_Entrada_Detalhe_Novo*>(f);
        TQuery* q = d->MainTable;
        poe(q, "SEQUENCIAL_CATEGORIA_ENTRADA", Variant(qint64(4)));
        poe(q, "DEVOLUCAO", Variant(qint64(1)));
        poe(q, "IMPRIME_NOTA", Variant(qint64(1)));
        poe(q, "CODIGO_CLIENTE", Variant(qint64(500)));
        poe(q, "ID_MODELO_DOCUMENTO_EFD", Variant(qint64(3)));
        poe(q, "CODIGO_MODELO_DOCUMENTO", QStringLiteral("01"));
        poe(q, "SERIE", QStringLiteral("1"));
        poe(q, "ESPECIE", QStringLiteral("NFe"));
        poe(q, "VALOR_TOTAL", 80.0);
        d->OnCommit = [&](bool) {
            try {
                outra->execute(QStringLiteral("LOCK TABLE KORVEL_MAT.NOTA_SAIDA IN EXCLUSIVE MODE NOWAIT"));
                // The attempt succeeds here, so the second session now holds the lock. It must let
                // go at once, or the rest of the save could run into it.
                outra->rollback();
                bloqueios << "livre";
            } catch (const std::exception& e) {
                bloqueios << QString::fromUtf8(e.what()).left(9);
            }
        };
        clica(d->B_Grava);
        d->OnCommit = [](bool) {};
    });
    clica(lista->B_Novo);
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    EXPECT_EQ(bloqueios, QStringList{"livre"});
    // The number is still drawn from the counter and the origin still becomes 'D'; what the
    // environment changes is the lock.
    EXPECT_EQ(valor("SELECT ORIGEM || '/' || NOTA_ENTRADA FROM KORVEL_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = " + nova), "D/1");
}

} // namespace

namespace {

// A producer's property without a tax number of its own issues under the producer's CPF.
TEST_F(BrowseRules, TheKeyOfAPropertyWithoutItsOwnNumberIsCheckedAgainstItsProducer)
{
    // The property belongs to entity 6, the entity of the invoice's supplier, and its producer is
    // marked as having no CNPJ. The invoice is put on the electronic model before the list opens,
    // so its key is checked on saving.
    run("BEGIN INSERT INTO KORVEL_PEC.PECUARISTA (ID_PECUARISTA, NOME, POSSUI_CNPJ, CPF_CNPJ) VALUES (1, 'José Carlos Pereira', 0, '31874602590'); "
        "INSERT INTO KORVEL_PEC.PROPRIEDADE_RURAL (ID_PROPRIEDADE_RURAL, ID_PECUARISTA, ID_ENTIDADE, DESCRICAO, UF) VALUES (1, 1, 6, 'Fazenda Boa Esperança', 'GO'); "
        "UPDATE KORVEL_MAT.NOTA_ENTRADA SET ID_PROPRIEDADE_RURAL = 1, ID_MODELO_DOCUMENTO_EFD = 1 WHERE SEQUENCIAL_NOTA_ENTRADA = 30; END;");
    struct Caso { const char* chave; bool salva; };
    // Both keys carry series 1 and number 1205, so they differ in the issuer, digits 7 to 20. A
    // CPF has 11 digits and is padded with three zeros to fill the 14: 31874602590 becomes
    // 00031874602590.
    const Caso casos[] = {
        {"52260108152437000152550010000012051000012050", false},   // another issuer's number
        {"52260100031874602590550010000012051000012053", true},    // the producer's CPF
    };
    // The refused key goes first, while the column is still empty, so '-' proves that it was not
    // stored.
    for (const Caso& c : casos) {
        UiScript script;
        altera(30, [&](TQuery* q) {
            q->FieldByName("CHAVE_ACESSO_NFE")->SetAsString(QString::fromLatin1(c.chave));
            if (!c.salva)
                script.ExpectMessage("CNPJ/CPF inválido", mrOk);
        }, script);
        EXPECT_EQ(valor("SELECT NVL(CHAVE_ACESSO_NFE, '-') FROM KORVEL_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 30"),
                  c.salva ? QString::fromLatin1(c.chave) : QStringLiteral("-"));
    }
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

} // namespace

namespace {

TEST_F(BrowseRules, ClosingAComplementaryReturnNeedsItsOriginInvoice)
{
    // Category 4 is turned into a complement category, and invoice 32 is added as the possible
    // origin: number 1900, series '1', the company's own return for client 500.
    run("BEGIN UPDATE KORVEL_MAT.CATEGORIA_NOTA_ENTRADA SET NOTA_COMPLEMENTO = 1 WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 4; "
        "INSERT INTO KORVEL_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, NOTA_ENTRADA, SERIE, CODIGO_CLIENTE, "
        "SEQUENCIAL_CATEGORIA_ENTRADA, CODIGO_INDICE, ORIGEM, SITUACAO) VALUES (32, 1, 1900, '1', 500, 4, 1, 'D', 'F'); END;");
    struct Caso { int origem; bool fecha; };
    // The missing origin comes first, because the second case really closes invoice 10, and the
    // check for 'A' would no longer hold after that.
    for (const Caso& c : {Caso{7777, false}, Caso{1900, true}}) {
        UiScript script;
        altera(10, [&](TQuery* q) {
            q->FieldByName("ID_MODELO_DOCUMENTO_EFD")->SetAsInteger(3);
            q->FieldByName("CODIGO_MODELO_DOCUMENTO")->SetAsString("01");
            q->FieldByName("NOTA_COMPLEMENTO")->SetAsInteger(c.origem);
            q->FieldByName("SERIE_COMPLEMENTO")->SetAsString("1");
            // Closing is asked for by setting the situation on the row itself; the rule about the
            // origin then decides whether the save may store it.
            q->FieldByName("SITUACAO")->SetAsString("F");
            if (!c.fecha)
                script.ExpectMessage("A categoria Informada (Devolução de venda) é do tipo \"Nota de Complemento\" e necessita da NF "
                                     "de Origem. \rA NF informada (7777-1) não existe.",
                                     IDOK);
        }, script);
        if (!c.fecha) {
            // This message has its own caption, which is checked besides its text. It is entry 1,
            // after the detail form.
            EXPECT_EQ(script.Shown().at(1).caption, QStringLiteral(".:: Advertência ::."));
        }
        EXPECT_EQ(valor("SELECT SITUACAO FROM KORVEL_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 10"), c.fecha ? "F" : "A");
    }
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

} // namespace

} // namespace invoices_browse_rules_test
