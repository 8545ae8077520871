// The payment modality of a payable title, added from the detail form: a transfer, a boleto and a
// PIX payment saved, each refused while a field its payment form needs is missing, and the PIX key
// rules of the key fields.
#include "modalidade_fixture.h"

#include "platform/data/database.h"
#include "platform/ui/menus.h"

using namespace korvel;
using namespace korvel::payables;
using namespace korvel::ui;

namespace {

using korvel::test::Modalidade;
using korvel::test::poe;
using korvel::test::clicaItem;
using korvel::test::Preenche;

// A boleto of Bradesco's CNAB 240 file with everything it needs.
void boletoBradesco(TF_Titulo_Pagar_Detalhe_Modalidade* w, TQuery* m)
{
    w->DBEdit2->SetFocus();
    w->DBEdit2->SetText(QStringLiteral("237"));
    RunHandler(w, [&] { w->SetActiveControl(nullptr); });
    poe(m, "MODALIDADE_PAGAMENTO", QStringLiteral("11"));
    poe(m, "DESCRICAO_MODALIDADE", QStringLiteral("Pagamento de Contas e Tributos com Código de Barras"));
    poe(m, "CODIGO_BARRA_BOLETO", QStringLiteral("23799755200001830403381260007827139500006330"));
    poe(m, "DATA_VENCIMENTO_BOLETO", Variant::FromDate(korvel::test::kHojeTitulos + 3));
    poe(m, "DATA_PAGAMENTO_BOLETO", Variant::FromDate(korvel::test::kHojeTitulos + 3));
    poe(m, "VALOR", 1000.0);
}

// A PIX transfer of Bradesco's CNAB 240 file to a CNPJ key.
void pixBradesco(TF_Titulo_Pagar_Detalhe_Modalidade* w, TQuery* m)
{
    w->DBEdit2->SetFocus();
    w->DBEdit2->SetText(QStringLiteral("237"));
    RunHandler(w, [&] { w->SetActiveControl(nullptr); });
    poe(m, "MODALIDADE_PAGAMENTO", QStringLiteral("45"));
    poe(m, "DESCRICAO_MODALIDADE", QStringLiteral("Pix Transferência"));
    poe(m, "TIPO_CHAVE", QStringLiteral("03"));
    poe(m, "CHAVE_PIX", QStringLiteral("70835194000120"));
    poe(m, "TIPO_CONTA", QStringLiteral("1"));
    poe(m, "FINALIDADE_DOC", QStringLiteral("07"));
    poe(m, "VALOR", 500.0);
}

TEST_F(Modalidade, ATransferOfBancoDoBrasilIsSavedWithTheCodeOfItsListEntryAndTheSupplierAccount)
{
    adiciona([&](TF_Titulo_Pagar_Detalhe_Modalidade* w, TQuery* m) {
        EXPECT_EQ(m->State(), dsInsert);
        EXPECT_EQ(m->FieldByName("MODALIDADE_PAGAMENTO")->AsString(), "01");
        EXPECT_GT(m->FieldByName("VALOR")->AsFloat(), 1830.40) << "the overdue title's updated value";
        // The supplier's own account is proposed on a new row.
        EXPECT_EQ(m->FieldByName("CODIGO_BANCO_FORNECEDOR")->AsString(), "341");
        EXPECT_EQ(m->FieldByName("CONTA_CORRENTE_FORNECEDOR")->AsString(), "20419");
        digita(w, w->DBEdit2, QStringLiteral("1"));
        EXPECT_TRUE(w->TabBrasil->TabVisible());
        EXPECT_FALSE(w->TabItau->TabVisible());
        EXPECT_EQ(m->FieldByName("BANCO_MODALIDADE")->AsString(), "Banco do Brasil");
        w->dbFormaLancamento->SetFocus();
        QTest::keyClick(w->dbFormaLancamento, Qt::Key_Down);
        EXPECT_EQ(w->dbFormaLancamento->ItemIndex(), 0);
        RunHandler(w, [&] { w->SetActiveControl(nullptr); });
        EXPECT_EQ(m->FieldByName("BANCO_CREDITO")->AsString(), "Banco do Brasil");
        poe(m, "VALOR", 830.40);
        poe(m, "RAZAO_SOCIAL_FAVORECIDO", QStringLiteral("Química Bandeirantes Indústria e Comércio Ltda"));
        poe(m, "TIPO_PESSOA_FAVORECIDO", QStringLiteral("J"));
        poe(m, "CNPJ_CPF_FAVORECIDO", QStringLiteral("70835194000120"));
        EXPECT_TRUE(SaveScreenshot(w, foto(QStringLiteral("payables_modality_transfer.png"))));
    });
    ASSERT_EQ(modalidades(), 1);
    EXPECT_EQ(da("CODIGO_BANCO_MODALIDADE"), "1");
    EXPECT_EQ(da("MODALIDADE_PAGAMENTO"), "01");
    EXPECT_EQ(da("DESCRICAO_MODALIDADE"), "Crédito em Conta Corrente");
    // Entry 0 pays into a Banco do Brasil account whatever bank the supplier had.
    EXPECT_EQ(da("CODIGO_BANCO_FORNECEDOR"), "1");
    EXPECT_EQ(da("VALOR"), "830,4");
    EXPECT_EQ(da("FINALIDADE_DOC"), "20");
}

// "Atualizar Fornecedor" writes the row's account into the supplier's register at once and on its
// own: a refused save of the title afterwards, which undoes the shared connection's work, leaves
// the supplier's new account, and the button commits nothing else that was pending there.
TEST_F(Modalidade, UpdatingTheSupplierCommitsOnlyItsAccountAndAtOnce)
{
    const QString fornecedor = valor(QStringLiteral("SELECT CODIGO_FORNECEDOR FROM KORVEL_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 2"));
    const QString empresa = valor(QStringLiteral("SELECT RAZAO_SOCIAL FROM KORVEL_FIS.EMPRESA WHERE CODIGO_EMPRESA = 1"));
    adiciona([&](TF_Titulo_Pagar_Detalhe_Modalidade* w, TQuery* m) {
        digita(w, w->DBEdit2, QStringLiteral("1"));
        poe(m, "CODIGO_BANCO_FORNECEDOR", 1);
        poe(m, "CODIGO_AGENCIA_FORNECEDOR", 3064);
        poe(m, "DIGITO_AGENCIA_FORNECEDOR", QStringLiteral("5"));
        poe(m, "CONTA_CORRENTE_FORNECEDOR", 77001);
        poe(m, "DIGITO_CONTA_FORNECEDOR", QStringLiteral("X"));
        // Other work of the session, not yet committed.
        TQuery pendente;
        pendente.SetDatabaseName(QStringLiteral("Data_Base"));
        pendente.SQL().Add(QStringLiteral("UPDATE KORVEL_FIS.EMPRESA SET RAZAO_SOCIAL = 'Pendente' WHERE CODIGO_EMPRESA = 1"));
        pendente.ExecSQL();
        ASSERT_TRUE(w->B_AtualizaCadForn->Enabled());
        UiScript script;
        script.ExpectMessage(QStringLiteral("Confirma a atualização dos dados referente \r a banco, agência e conta-corrente no cadastro do "
                                            "fornecedor?"),
                             mrYes);
        script.ExpectMessage(QStringLiteral("Dados atualizados!"), mrOk);
        QTest::mouseClick(w->B_AtualizaCadForn, Qt::LeftButton);
        EXPECT_EQ(script.Pending(), 0);
        // What a refused save does to the connection's work.
        TDatabase::FindDatabase(QStringLiteral("Data_Base"))->Rollback();
        poe(m, "VALOR", 830.40);
        poe(m, "RAZAO_SOCIAL_FAVORECIDO", QStringLiteral("Química Bandeirantes Indústria e Comércio Ltda"));
        poe(m, "TIPO_PESSOA_FAVORECIDO", QStringLiteral("J"));
        poe(m, "CNPJ_CPF_FAVORECIDO", QStringLiteral("70835194000120"));
    });
    EXPECT_EQ(Rows(QStringLiteral("SELECT CODIGO_BANCO, CODIGO_AGENCIA, DIGITO_AGENCIA, CONTA_CORRENTE_FORNECEDOR, DIGITO_CONTA_CORRENTE "
                                  "FROM KORVEL_MAT.FORNECEDOR WHERE CODIGO_FORNECEDOR = %1")
                       .arg(fornecedor)),
              (std::vector<std::vector<QString>>{{"1", "3064", "5", "77001", "X"}}));
    EXPECT_EQ(valor(QStringLiteral("SELECT RAZAO_SOCIAL FROM KORVEL_FIS.EMPRESA WHERE CODIGO_EMPRESA = 1")), empresa)
        << "the session's other work was not committed with it";
}

// The modality rows' pop-up menu runs the row buttons' actions: "Adiciona" opens the modality
// window on a new row, as "Adiciona" does.
TEST_F(Modalidade, TheRowsPopupMenuRunsTheButtonsActions)
{
    trabalhaNoTitulo(2, [&](TF_Titulo_Pagar_Detalhe* d, UiScript& script) {
        ASSERT_TRUE(d->MenuItem1 && d->MenuItem2 && d->MenuItem3);
        EXPECT_EQ((QStringList{d->MenuItem1->Caption(), d->MenuItem2->Caption(), d->MenuItem3->Caption()}),
                  (QStringList{"Adiciona", "Modifica", "Exclui"}));
        bool novo = false;
        script.ExpectModal(QStringLiteral("F_Titulo_Pagar_Detalhe_Modalidade"), [&](TForm* janela) {
            auto* w = static_cast<TF_Titulo_Pagar_Detalhe_Modalidade*>(janela);
            novo = d->Q_Titulo_Modalidade->State() == dsInsert;
            script.ExpectMessage(QStringLiteral("Dados alterados. Deseja gravar o registro?"), mrNo);
            QTest::mouseClick(w->B_Sair, Qt::LeftButton);
        });
        d->MenuItem1->Click();
        EXPECT_TRUE(novo) << "a new row";
    });
    EXPECT_EQ(modalidades(), 0);
}

TEST_F(Modalidade, ABoletoAndAPixPaymentAreSavedWithTheirOwnFields)
{
    adiciona(boletoBradesco);
    ASSERT_EQ(modalidades(), 1);
    EXPECT_EQ(da("MODALIDADE_PAGAMENTO"), "11");
    EXPECT_EQ(da("CODIGO_BANCO"), "237") << "the file's bank defaults to the paying bank";
    EXPECT_EQ(da("CODIGO_BARRA_BOLETO"), "23799755200001830403381260007827139500006330");
    run(QStringLiteral("DELETE FROM KORVEL_FIN.TITULO_PAGAR_MODALIDADE WHERE SEQUENCIAL_TITULO_PAGAR = 2"));

    adiciona(pixBradesco);
    ASSERT_EQ(modalidades(), 1);
    EXPECT_EQ(da("MODALIDADE_PAGAMENTO"), "45");
    EXPECT_EQ(da("CHAVE_PIX"), "70835194000120");
    EXPECT_EQ(da("TIPO_CONTA"), "01") << "account type 1 is the PIX sheet's 01";
    // Shown again, a PIX row pays the key, not the supplier's account it was proposed.
    EXPECT_EQ(da("CODIGO_BANCO_FORNECEDOR"), "341");
    modifica([&](TF_Titulo_Pagar_Detalhe_Modalidade* w, TQuery* m) {
        EXPECT_EQ(m->State(), dsEdit);
        EXPECT_TRUE(w->TabBradescoCNAB240->TabVisible());
        EXPECT_TRUE(m->FieldByName("CODIGO_BANCO_FORNECEDOR")->IsNull());
        EXPECT_TRUE(m->FieldByName("CONTA_CORRENTE_FORNECEDOR")->IsNull());
        EXPECT_EQ(m->FieldByName("CHAVE_PIX")->AsString(), "70835194000120");
    });
    EXPECT_EQ(modalidades(), 1);
    EXPECT_EQ(da("CODIGO_BANCO_FORNECEDOR"), "");
    EXPECT_EQ(da("CHAVE_PIX"), "70835194000120");
}

// Each refusal on a window of its own: a case opens the list, the title and its modality window.
struct Caso {
    const char* nome;
    Preenche preenche;
    const char* mensagem;
};

class ModalidadeRecusada : public Modalidade, public ::testing::WithParamInterface<int> {
public:
    static const std::vector<Caso>& casos()
    {
        auto semBanco = [](TF_Titulo_Pagar_Detalhe_Modalidade*, TQuery* m) { poe(m, "VALOR", 100.0); };
        static const std::vector<Caso> casos = {
            {"transfer without paying bank", semBanco, "É necessário informar o Banco! "},
            {"transfer to a payee with a wrong CPF",
             [](TF_Titulo_Pagar_Detalhe_Modalidade* w, TQuery* m) {
                 digita(w, w->DBEdit2, QStringLiteral("1"));
                 poe(m, "VALOR", 100.0);
                 poe(m, "RAZAO_SOCIAL_FAVORECIDO", QStringLiteral("José Carlos Pereira"));
                 poe(m, "TIPO_PESSOA_FAVORECIDO", QStringLiteral("F"));
                 poe(m, "CNPJ_CPF_FAVORECIDO", QStringLiteral("31874602591"));
             },
             "CPF do Favorecido inválido !"},
            {"boleto without bar code",
             [](TF_Titulo_Pagar_Detalhe_Modalidade* w, TQuery* m) { boletoBradesco(w, m); m->FieldByName("CODIGO_BARRA_BOLETO")->Clear(); },
             "obrigatório o preenchimento do código de barras"},
            {"boleto without due date",
             [](TF_Titulo_Pagar_Detalhe_Modalidade* w, TQuery* m) { boletoBradesco(w, m); m->FieldByName("DATA_VENCIMENTO_BOLETO")->Clear(); },
             "obrigatório o preenchimento da data vencimento"},
            {"boleto without payment date",
             [](TF_Titulo_Pagar_Detalhe_Modalidade* w, TQuery* m) { boletoBradesco(w, m); m->FieldByName("DATA_PAGAMENTO_BOLETO")->Clear(); },
             "obrigatório o preenchimento da data pagamento"},
            {"PIX without key type nor key",
             [](TF_Titulo_Pagar_Detalhe_Modalidade* w, TQuery* m) {
                 pixBradesco(w, m);
                 m->FieldByName("TIPO_CHAVE")->Clear();
                 m->FieldByName("CHAVE_PIX")->Clear();
             },
             "Os Campos: Tipo de Chave, Chave Pix, Tipo de Conta e Tipo de serviço são obrigatórios para a modalidade 45."},
            {"PIX with a key type and no key",
             [](TF_Titulo_Pagar_Detalhe_Modalidade* w, TQuery* m) { pixBradesco(w, m); m->FieldByName("CHAVE_PIX")->Clear(); },
             "O tipo de chave está marcado, necessário informar a chave pix."},
            {"PIX without service type",
             [](TF_Titulo_Pagar_Detalhe_Modalidade* w, TQuery* m) { pixBradesco(w, m); m->FieldByName("FINALIDADE_DOC")->Clear(); },
             "obrigatórios para a modalidade 45"},
            {"PIX QR code without the code",
             [](TF_Titulo_Pagar_Detalhe_Modalidade* w, TQuery* m) {
                 pixBradesco(w, m);
                 poe(m, "MODALIDADE_PAGAMENTO", QStringLiteral("47"));
             },
             "Os Campos: Pix QR-CODE, Tipo de Conta e Tipo de serviço são obrigatórios para a modalidade 47."},
            {"Itaú PIX to an e-mail key without at sign",
             [](TF_Titulo_Pagar_Detalhe_Modalidade* w, TQuery* m) {
                 pixBradesco(w, m);
                 digita(w, w->DBEdit2, QStringLiteral("341"));
                 poe(m, "TIPO_CHAVE", QStringLiteral("02"));
                 poe(m, "CHAVE_PIX", QStringLiteral("financeiro.bandeirantes.com.br"));
             },
             "O padrão do Tipo Chave E-mail está incorreto"},
            {"Banrisul PIX without key type",
             [](TF_Titulo_Pagar_Detalhe_Modalidade* w, TQuery* m) {
                 digita(w, w->DBEdit2, QStringLiteral("41"));
                 poe(m, "MODALIDADE_PAGAMENTO", QStringLiteral("45"));
                 poe(m, "VALOR", 100.0);
             },
             "é obrigatório o campo \"Tipo PIX\" prenchido!"},
            {"Banrisul PIX clearing for a TED",
             [](TF_Titulo_Pagar_Detalhe_Modalidade* w, TQuery* m) {
                 digita(w, w->DBEdit2, QStringLiteral("41"));
                 poe(m, "MODALIDADE_PAGAMENTO", QStringLiteral("41"));
                 poe(m, "CODIGO_COMPENSACAO", QStringLiteral("009"));
                 poe(m, "VALOR", 100.0);
             },
             "Somente é permitido PIX para Forma de Lançamento"},
            {"Bradesco transfer to a payee with a wrong CNPJ",
             [](TF_Titulo_Pagar_Detalhe_Modalidade* w, TQuery* m) {
                 digita(w, w->DBEdit2, QStringLiteral("237"));
                 poe(m, "VALOR", 100.0);
                 poe(m, "RAZAO_SOCIAL_FAVORECIDO", QStringLiteral("Química Bandeirantes Indústria e Comércio Ltda"));
                 poe(m, "TIPO_PESSOA_FAVORECIDO", QStringLiteral("J"));
                 poe(m, "CNPJ_CPF_FAVORECIDO", QStringLiteral("70835194000121"));
             },
             "CNPJ do Favorecido inválido !"},
            {"boleto with a zero due date",
             [](TF_Titulo_Pagar_Detalhe_Modalidade* w, TQuery* m) { boletoBradesco(w, m); poe(m, "DATA_VENCIMENTO_BOLETO", Variant::FromDate(0)); },
             "obrigatório o preenchimento da data vencimento"},
            {"boleto of another amount than the title's",
             [](TF_Titulo_Pagar_Detalhe_Modalidade* w, TQuery* m) { boletoBradesco(w, m); poe(m, "VALOR_DOCUMENTO", 1500.0); },
             "O valor aberto do título é diferente do valor contido na linha digitável do Boleto"},
            {"more than the title's value",
             [](TF_Titulo_Pagar_Detalhe_Modalidade* w, TQuery* m) { boletoBradesco(w, m); poe(m, "VALOR", 99999.0); },
             "O valor a pagar não pode ser maior que o valor do título!"},
            // What a window proposes when another workstation's modality just covered the title.
            {"nothing left to pay",
             [](TF_Titulo_Pagar_Detalhe_Modalidade* w, TQuery* m) { boletoBradesco(w, m); poe(m, "VALOR", 0.0); },
             "O valor a pagar deve ser maior que zero!"},
            {"less than nothing",
             [](TF_Titulo_Pagar_Detalhe_Modalidade* w, TQuery* m) { boletoBradesco(w, m); poe(m, "VALOR", -0.01); },
             "O valor a pagar deve ser maior que zero!"},
            {"less than a cent",
             [](TF_Titulo_Pagar_Detalhe_Modalidade* w, TQuery* m) { boletoBradesco(w, m); poe(m, "VALOR", 0.004); },
             "O valor a pagar deve ser maior que zero!"},
        };
        return casos;
    }
};

TEST_P(ModalidadeRecusada, EachPaymentFormIsRefusedWhileAFieldItNeedsIsMissing)
{
    // The supplier has no bank: a Banrisul page with a payee bank would look its name up through
    // a routine this version does not hold.
    run(QStringLiteral("UPDATE KORVEL_MAT.FORNECEDOR SET CODIGO_BANCO = NULL WHERE CODIGO_FORNECEDOR = 13"));
    run(QStringLiteral("UPDATE KORVEL.CONFIG_KORVEL SET VALIDAR_CNPJ_CPF = 1"));
    const Caso& c = casos().at(GetParam());
    SCOPED_TRACE(c.nome);
    adiciona(c.preenche, QString::fromUtf8(c.mensagem));
    EXPECT_EQ(modalidades(), 0);
}

INSTANTIATE_TEST_SUITE_P(Formas, ModalidadeRecusada, ::testing::Range(0, int(ModalidadeRecusada::casos().size())));

TEST_F(Modalidade, ABankWithoutElectronicPaymentFilesIsNotFound)
{
    // The supplier has no bank: a Banrisul page with a payee bank would look its name up through
    // a routine this version does not hold.
    run(QStringLiteral("UPDATE KORVEL_MAT.FORNECEDOR SET CODIGO_BANCO = NULL WHERE CODIGO_FORNECEDOR = 13"));
    adiciona(
        [&](TF_Titulo_Pagar_Detalhe_Modalidade* w, TQuery*) {
            UiScript aviso;
            aviso.ExpectMessage(QStringLiteral("Banco não Localizado! Por favor, verifique!"), mrOk);
            digita(w, w->DBEdit2, QStringLiteral("104"));
            EXPECT_EQ(aviso.Pending(), 0);
            for (int i = 0; i < w->PageControl1->PageCount(); ++i)
                EXPECT_FALSE(w->PageControl1->Pages(i)->TabVisible());
            // The bank's own register pages by layout: Bradesco CNAB 240, not PAGFOR.
            digita(w, w->DBEdit2, QStringLiteral("237"));
            EXPECT_TRUE(w->TabBradescoCNAB240->TabVisible());
            EXPECT_FALSE(w->TabBradesco->TabVisible());
            run(QStringLiteral("UPDATE KORVEL_FIN.BANCO SET LEIAUTE_PAGFOR = 'CNAB 400' WHERE CODIGO_BANCO = 237"));
            digita(w, w->DBEdit2, QStringLiteral("237"));
            EXPECT_TRUE(w->TabBradesco->TabVisible());
            EXPECT_FALSE(w->TabBradescoCNAB240->TabVisible());
            // The newer banks' payment forms come from the database, for that bank only.
            digita(w, w->DBEdit2, QStringLiteral("41"));
            EXPECT_EQ(w->Q_ModalidadePagFor->RecordCount(), 13);
            EXPECT_TRUE(w->Q_ModalidadePagFor->Locate(QStringLiteral("MODALIDADE_PAGAMENTO"), QStringLiteral("45")));
            boletoBradesco(w, w->Detalhe->Q_Titulo_Modalidade);
            // Bradesco checks the payee's document: the supplier's CNPJ is a legal person's.
            poe(w->Detalhe->Q_Titulo_Modalidade, "TIPO_PESSOA_FAVORECIDO", QStringLiteral("J"));
        });
    EXPECT_EQ(modalidades(), 1);
}

TEST_F(Modalidade, PixKeysAreTypedAndCheckedByTheirType)
{
    adiciona([&](TF_Titulo_Pagar_Detalhe_Modalidade* w, TQuery* m) {
        pixBradesco(w, m);
        w->findChild<TPageControl*>(QStringLiteral("pgFormaLancBradesco"))->SetActivePage(w->TabPix);
        TDBMemo* chave = w->DBM_chave_pix;
        auto tipo = [&](int i) { clicaItem(w->cxDBRG_tipo_chave_pix, i); };
        auto tecla = [&](const QString& texto) {
            chave->SetFocus();
            QTest::keyClicks(chave, texto);
        };
        auto sai = [&]() { return RunHandler(w, [&] { w->DBM_chave_pixExit(chave); }); };
        // Telephone: only digits, the country code put before the first one.
        tipo(0);
        chave->SetText(QString());
        tecla(QStringLiteral("11a9"));
        EXPECT_EQ(chave->Text(), "+55119");
        EXPECT_EQ(w->LimiteChave(chave), 14);
        // CPF/CNPJ: letters cannot be typed; 11 or 14 digits pass, 12 do not.
        struct Caso {
            int tipo;
            const char* chave;
            const char* mensagem;
            const char* fica;
        };
        const Caso casos[] = {
            {2, "318746025", "Tipo Chave CPF/CNPJ precisa conter 11 ou 14 caracteres!", nullptr},
            {2, "318746025901", "Tipo Chave CPF/CNPJ precisa conter 11 ou 14 caracteres!", nullptr},
            {2, "31874602590", nullptr, "31874602590"},
            {2, "70835194000120", nullptr, "70835194000120"},
            {1, "financeiro.bandeirantes.com.br", "O padrão do Tipo Chave E-mail está incorreto", nullptr},
            {1, "Financeiro@Bandeirantes.com.br", nullptr, "FINANCEIRO@BANDEIRANTES.COM.BR"},
            {1, "", nullptr, ""},
            {3, "a1b2c3d4-e5f6-7890-abcd-ef1234567890", nullptr, "A1B2C3D4-E5F6-7890-ABCD-EF1234567890"},
        };
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.chave);
            tipo(c.tipo);
            chave->SetText(QString::fromUtf8(c.chave));
            UiScript aviso;
            if (c.mensagem)
                aviso.ExpectMessage(QString::fromUtf8(c.mensagem), mrOk);
            sai();
            EXPECT_EQ(aviso.Pending(), 0);
            if (c.fica) {
                EXPECT_EQ(chave->Text(), QString::fromUtf8(c.fica));
            }
        }
        tipo(2);
        chave->SetText(QString());
        tecla(QStringLiteral("7O8"));
        EXPECT_EQ(chave->Text(), "78");
        // The e-mail type widens the limit and keeps the key on the Bradesco sheet; Itaú's starts
        // a new key.
        m->FieldByName("CHAVE_PIX")->SetAsString(QStringLiteral("70835194000120"));
        tipo(1);
        EXPECT_EQ(w->LimiteChave(chave), 77);
        EXPECT_EQ(chave->Text(), "70835194000120");
        EXPECT_EQ(w->memoChave->Text(), "70835194000120") << "every sheet shows the row's key";
        m->FieldByName("CHAVE_PIX")->SetAsString(QStringLiteral("financeiro@bandeirantes.com.br"));
        digita(w, w->DBEdit2, QStringLiteral("341"));
        w->findChild<TPageControl*>(QStringLiteral("pgFormaLancItau"))->SetActivePage(w->tbPIX);
        clicaItem(w->cxTipoChave, 3);
        EXPECT_EQ(w->memoChave->Text(), "");
        EXPECT_EQ(m->FieldByName("CHAVE_PIX")->AsString(), "");
        EXPECT_EQ(w->LimiteChave(w->memoChave), 40);
        m->FieldByName("TIPO_CHAVE")->SetAsString(QStringLiteral("03"));
        m->FieldByName("CHAVE_PIX")->SetAsString(QStringLiteral("70835194000120"));
        EXPECT_TRUE(SaveScreenshot(w, foto(QStringLiteral("payables_modality_pix.png"))));
    });
    EXPECT_EQ(modalidades(), 1);
    // Itaú's PIX row keeps the account type in two digits, as Bradesco's does.
    EXPECT_EQ(da("TIPO_CONTA"), "01");
}

TEST_F(Modalidade, BanrisulBankDataPaysTheAccountWithoutAKey)
{
    // The supplier has no bank: a Banrisul page with a payee bank would look its name up through
    // a routine this version does not hold.
    run(QStringLiteral("UPDATE KORVEL_MAT.FORNECEDOR SET CODIGO_BANCO = NULL WHERE CODIGO_FORNECEDOR = 13"));
    adiciona([&](TF_Titulo_Pagar_Detalhe_Modalidade* w, TQuery* m) {
        digita(w, w->DBEdit2, QStringLiteral("41"));
        EXPECT_TRUE(w->tabBanrisul->TabVisible());
        // Chosen from the bank's list, which opens the PIX sheet.
        poe(m, "MODALIDADE_PAGAMENTO", QStringLiteral("45"));
        w->cmbBanrisulModalidade->OnChange(w->cmbBanrisulModalidade);
        EXPECT_EQ(m->FieldByName("CODIGO_COMPENSACAO")->AsString(), "009");
        poe(m, "VALOR", 300.0);
        auto* conta = w->findChild<TDBEdit*>(QStringLiteral("edtBanrisulContaCorrenteFornecedor"));
        ASSERT_NE(conta, nullptr);
        clicaItem(w->ckb_Banrisul_tipo_chave_pix, 2);
        EXPECT_TRUE(conta->ReadOnly()) << "a key pays the key";
        clicaItem(w->ckb_Banrisul_tipo_chave_pix, 4);
        EXPECT_FALSE(conta->ReadOnly());
        EXPECT_TRUE(SaveScreenshot(w, foto(QStringLiteral("payables_modality_banrisul.png"))));
        poe(m, "CHAVE_PIX", Variant());
    });
    ASSERT_EQ(modalidades(), 1);
    EXPECT_EQ(da("TIPO_CHAVE"), "05");
    EXPECT_EQ(da("CHAVE_PIX"), "");
}

} // namespace

namespace {

// The demo's boleto of another bank (title 3, Bradesco CNAB 240, payment form 31) opens with its
// payment form shown in the bank page's list, as the clerk chose it, and closes without a
// question when nothing was typed: another bank's page fills none of its fields.
TEST_F(Modalidade, TheDemoBoletoShowsItsPaymentFormInTheBanksList)
{
    trabalhaNoTitulo(3, [&](TF_Titulo_Pagar_Detalhe* d, UiScript& script) {
        script.ExpectModal(QStringLiteral("F_Titulo_Pagar_Detalhe_Modalidade"), [&](TForm* janela) {
            auto* w = static_cast<TF_Titulo_Pagar_Detalhe_Modalidade*>(janela);
            EXPECT_EQ(d->Q_Titulo_Modalidade->FieldByName(QStringLiteral("MODALIDADE_PAGAMENTO"))->AsString(), QStringLiteral("31"));
            EXPECT_TRUE(w->DBCBFormaLancamentoBradesco->isVisibleTo(w));
            EXPECT_EQ(w->DBCBFormaLancamentoBradesco->Text(), QStringLiteral("Pagamento de Títulos de Outros Bancos"));
            QTest::mouseClick(w->B_Sair, Qt::LeftButton);
        });
        QTest::mouseClick(d->SpeedButton2, Qt::LeftButton);
    });
}

} // namespace

namespace {

// Choosing an entry of a bank's payment-form list on a new modality keeps the payee's person type
// the row took from the supplier: a legal entity stays one, and its CNPJ is saved as a CNPJ.
TEST_F(Modalidade, ChoosingAPaymentFormKeepsThePayeesPersonType)
{
    QString antes, depois;
    adiciona([&](TF_Titulo_Pagar_Detalhe_Modalidade* w, TQuery* m) {
        digita(w, w->DBEdit2, QStringLiteral("1"));
        poe(m, "RAZAO_SOCIAL_FAVORECIDO", QStringLiteral("Química Bandeirantes Indústria e Comércio Ltda"));
        poe(m, "TIPO_PESSOA_FAVORECIDO", QStringLiteral("J"));
        poe(m, "CNPJ_CPF_FAVORECIDO", QStringLiteral("70835194000120"));
        antes = m->FieldByName("TIPO_PESSOA_FAVORECIDO")->AsString();
        // "Pagamento de Títulos de outros Bancos", the eighth entry, picked with the keyboard.
        w->dbFormaLancamento->SetFocus();
        for (int i = 0; i < 8; ++i)
            QTest::keyClick(w->dbFormaLancamento, Qt::Key_Down);
        RunHandler(w, [&] { w->SetActiveControl(nullptr); });
        depois = m->FieldByName("TIPO_PESSOA_FAVORECIDO")->AsString();
        EXPECT_TRUE(SaveScreenshot(w, foto(QStringLiteral("payables_modality_31_pessoa_juridica.png"))));
        poe(m, "CODIGO_BARRA_BOLETO", QStringLiteral("23799755200001830403381260007827139500006330"));
        poe(m, "DATA_VENCIMENTO_BOLETO", Variant::FromDate(korvel::test::kHojeTitulos + 3));
        poe(m, "DATA_PAGAMENTO_BOLETO", Variant::FromDate(korvel::test::kHojeTitulos + 3));
    });
    EXPECT_EQ(antes, "J");
    EXPECT_EQ(depois, "J");
    ASSERT_EQ(modalidades(), 1);
    EXPECT_EQ(da("MODALIDADE_PAGAMENTO"), "31");
    EXPECT_EQ(da("TIPO_PESSOA_FAVORECIDO"), "J");
    EXPECT_EQ(da("CNPJ_CPF_FAVORECIDO"), "70835194000120");
}

} // namespace
