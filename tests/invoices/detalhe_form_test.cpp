// The invoice detail form opened as the browse form opens it (one kept instance, modal shows of
// the browse query's current row), on invoices of every status, typed, saved and closed as a
// clerk does.
#include "module_fixture.h"
#include "ui_test_support.h"

#include "framework/core/U_Rotinas_BD.h"
#include "invoices/U_Nota_Entrada_Detalhe_Item_Novo.h"
#include "invoices/U_Nota_Entrada_Detalhe_Novo.h"
#include "platform/core/exceptions.h"
#include "platform/data/query.h"
#include "platform/oracle/engine.h"
#include "platform/ui/cxgrid_db.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/timers.h"

#include <QDir>

// Named apart from the other sources of this program, which keep helpers of the same names.
namespace invoices_detalhe_form_test {

using namespace korvel;
using namespace korvel::invoices;
using namespace korvel::ui;

namespace {

// The browse form's side of the protocol: the invoice query with its derived columns, its
// update object and its data source.
struct ListaNotas {
    // All three objects take the owner given here, and the struct has no destructor, so resetting
    // it frees none of them. Whoever builds a ListaNotas must keep the owner alive as long as the
    // form is bound to the data source.
    explicit ListaNotas(QObject* owner)
    {
        Q_Nota_Entrada = new TQuery(owner);
        Q_Nota_Entrada->setObjectName(QStringLiteral("Q_Nota_Entrada"));
        Q_Nota_Entrada->SetDatabaseName(QStringLiteral("Data_Base"));
        // The status is selected twice, inside N.* as SITUACAO and again as SITUACAO_NOTA, so a
        // new record has to fill both. The typed NULL casts give the form columns of the right
        // type without joining further tables. The outer joins keep an invoice whose supplier or
        // category is absent. A status the DECODE does not list, 'F' among them, reads as FECHADA.
        for (const char* l : {
                 "SELECT N.*, N.SITUACAO SITUACAO_NOTA,",
                 "       CAST(DECODE(N.SITUACAO, 'A', 'ABERTA', 'D', 'DIVERGÊNCIAS', 'V', 'ADVERTÊNCIAS', 'C', 'CANCELADA',",
                 "              'R', 'DENEGADA', 'O', 'AG. ANÁLISE', 'L', 'ANALISADO', 'FECHADA') AS VARCHAR2(20)) DESCRICAO_SITUACAO,",
                 "       E.RAZAO_SOCIAL RAZAO_SOCIAL_EMPRESA, E.UF UF_EMPRESA, CAST(NULL AS NUMBER(5)) CODIGO_PAIS,",
                 "       F.RAZAO_SOCIAL NOME_CLIENTE_FORNECEDOR, F.RAZAO_SOCIAL RAZAO_SOCIAL_FORNECEDOR, F.CGC CGC_FORNECEDOR,",
                 "       N.CODIGO_FORNECEDOR CODIGO_CLIENTE_FORNECEDOR, F.UF UF_CLIENTE_FORNECEDOR, F.ID_ENTIDADE,",
                 "       CAST(NULL AS VARCHAR2(14)) CGC_CLIENTE, CAST(NULL AS VARCHAR2(100)) RAZAO_SOCIAL_CLIENTE, 'J' TIPO_ENTIDADE,",
                 "       SUBSTR(C.DESCRICAO, 1, 40) NOME_CATEGORIA, C.EH_FRETE, C.DEVOLUCAO, '55' CODIGO_MODELO_DOCUMENTO,",
                 "       C.IMPRIME_NOTA_DEVOLUCAO IMPRIME_NOTA, C.CREDITO_CIAP, C.EXIGE_OS_MNT_APLICACAO_DIRETA,",
                 "       CAST(NULL AS VARCHAR2(100)) DESCRICAO_MODELO_DOCUMENTO, CAST(NULL AS VARCHAR2(60)) DESCRICAO_INDICE,",
                 "       CAST(NULL AS VARCHAR2(100)) RAZAO_SOCIAL, CAST(NULL AS VARCHAR2(5)) CODIGO_MODALIDADE_TRANSPORTE,",
                 "       CAST(NULL AS VARCHAR2(100)) DESCRICAO_MODALIDADE_TRANSP, CAST(NULL AS VARCHAR2(60)) CID_ORIG_DESC,",
                 "       CAST(NULL AS VARCHAR2(60)) CID_DEST_DESC, CAST(NULL AS VARCHAR2(100)) NOME,",
                 "       CAST(NULL AS VARCHAR2(100)) DESC_PROPRIEDADE_RURAL, CAST(NULL AS VARCHAR2(100)) DESCRICAO_CONTRATO,",
                 "       CAST(NULL AS NUMBER(15,2)) VALOR_TITULO,",
                 "       1 UTILIZA_PLACA, CAST(NULL AS NUMBER(12)) SEQUENCIAL_CARTA_FRETE, CAST(NULL AS VARCHAR2(20)) NUMERO_TITULO",
                 "  FROM KORVEL_MAT.NOTA_ENTRADA N, KORVEL_FIS.EMPRESA E, KORVEL_MAT.FORNECEDOR F, KORVEL_MAT.CATEGORIA_NOTA_ENTRADA C",
                 " WHERE E.CODIGO_EMPRESA(+) = N.CODIGO_EMPRESA AND F.CODIGO_FORNECEDOR(+) = N.CODIGO_FORNECEDOR",
                 "   AND C.SEQUENCIAL_CATEGORIA_ENTRADA(+) = N.SEQUENCIAL_CATEGORIA_ENTRADA",
                 " ORDER BY N.SEQUENCIAL_NOTA_ENTRADA"})
            Q_Nota_Entrada->SQL().Add(QString::fromUtf8(l));
        // The query is a join with computed columns, so edits stay in the cache and reach the
        // table through the three statements of the update object below.
        Q_Nota_Entrada->SetCachedUpdates(true);
        Upd = new TUpdateSQL(owner);
        // Status 'A' and origin 'M' are literals here, so a saved new invoice gets them whatever
        // the record holds. PESO_BRUTO is not in the column list, so a weight typed on a new
        // invoice would not reach the table by this statement.
        Upd->InsertSQL().Add(QStringLiteral(
            "INSERT INTO KORVEL_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, CODIGO_FORNECEDOR, NOTA_ENTRADA, SERIE, "
            "DATA_EMISSAO, DATA_ENTRADA, SEQUENCIAL_CATEGORIA_ENTRADA, CODIGO_INDICE, TOTAL_PRODUTOS, VALOR_TOTAL, SITUACAO, ORIGEM, "
            "OBSERVACOES) VALUES (:SEQUENCIAL_NOTA_ENTRADA, :CODIGO_EMPRESA, :CODIGO_FORNECEDOR, :NOTA_ENTRADA, :SERIE, :DATA_EMISSAO, "
            ":DATA_ENTRADA, :SEQUENCIAL_CATEGORIA_ENTRADA, :CODIGO_INDICE, :TOTAL_PRODUTOS, :VALOR_TOTAL, 'A', 'M', :OBSERVACOES)"));
        // Four columns are written back. A test that types into another column and then reads the
        // table needs that column added here first. The row is found by the OLD_ value of the key,
        // the value it had before the edit.
        Upd->ModifySQL().Add(QStringLiteral(
            "UPDATE KORVEL_MAT.NOTA_ENTRADA SET NOTA_ENTRADA = :NOTA_ENTRADA, PESO_BRUTO = :PESO_BRUTO, OBSERVACOES = :OBSERVACOES, "
            "VALOR_TOTAL = :VALOR_TOTAL WHERE SEQUENCIAL_NOTA_ENTRADA = :OLD_SEQUENCIAL_NOTA_ENTRADA"));
        Upd->DeleteSQL().Add(QStringLiteral("DELETE FROM KORVEL_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = :OLD_SEQUENCIAL_NOTA_ENTRADA"));
        Q_Nota_Entrada->SetUpdateObject(Upd);
        // Runs for each new record and draws its key from the sequence, so the key exists before
        // anything is typed. It writes both copies of the status, because the join fills neither
        // on a row that is not yet in the table. The consult test wraps this handler to add a
        // company.
        Q_Nota_Entrada->OnNewRecord = [](TDataSet* ds) {
            ds->FieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"))
                ->SetValue(Variant(U_Rotinas_BD::ProximoValorSequencia(QStringLiteral("KORVEL_MAT.SQ_NOTA_ENTRADA"))));
            ds->FieldByName(QStringLiteral("SITUACAO"))->SetValue(Variant(QStringLiteral("A")));
            ds->FieldByName(QStringLiteral("SITUACAO_NOTA"))->SetValue(Variant(QStringLiteral("A")));
            ds->FieldByName(QStringLiteral("IMPORTADA"))->SetValue(Variant(0));
            ds->FieldByName(QStringLiteral("ORIGEM"))->SetValue(Variant(QStringLiteral("M")));
            ds->FieldByName(QStringLiteral("EH_FRETE"))->SetValue(Variant(0));
            ds->FieldByName(QStringLiteral("CODIGO_MODELO_DOCUMENTO"))->SetValue(Variant(QStringLiteral("55")));
        };
        DS_Nota_Entrada = new TDataSource(owner);
        DS_Nota_Entrada->SetDataSet(Q_Nota_Entrada);
    }
    TQuery* Q_Nota_Entrada;
    TUpdateSQL* Upd;
    TDataSource* DS_Nota_Entrada;
};

class DetalheNota : public korvel::test::ModuleFixture {
protected:
    // The base fixture comes first because the inserts below need its session. Parent rows go in
    // before the rows that name them: country before company, entity before supplier. The form is
    // created last, once the configuration row is committed and the data source exists.
    void SetUp() override
    {
        ModuleFixture::SetUp();
        ApplyDesktopLook();
        // A dialog that the script did not foresee, or a step that fails, is turned into a test
        // failure by this callback. It does not stop the test, so the checks that follow still
        // run.
        UiScript::SetFailureReporter([](const QString& text) { ADD_FAILURE() << text.toStdString(); });
        Attach();
        // Errors that reach the application handler are gathered in erros instead of failing at
        // once. A test therefore has to check that erros is empty, or an exception raised inside
        // an event would go unnoticed. The handler captures this fixture, which is why TearDown
        // clears it.
        SetApplicationExceptionHandler([this](QObject*, const std::exception& e) { erros << ExceptionMessage(e); });
        run("INSERT INTO KORVEL_FIS.PAIS (ID_PAIS, CODIGO_PAIS, NOME) VALUES (1, 55, 'Brasil')");
        run("INSERT INTO KORVEL_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, ID_PAIS) VALUES (1, 'Frigorífico Araguaia S/A', 1)");
        run("INSERT INTO KORVEL_VEN.ENTIDADE (ID_ENTIDADE, NOME, ATIVA) VALUES (1, 'Embalagens Minuano Ltda', 1)");
        run("INSERT INTO KORVEL_MAT.FORNECEDOR (CODIGO_FORNECEDOR, ID_ENTIDADE, RAZAO_SOCIAL, CGC) VALUES (10, 1, 'Embalagens Minuano Ltda', '61590328000108')");
        run("INSERT INTO KORVEL_MAT.CATEGORIA_NOTA_ENTRADA (SEQUENCIAL_CATEGORIA_ENTRADA, DESCRICAO, OBRIGATORIO_ORDEM_COMPRA) "
            "VALUES (5, 'Compra de embalagens', 0)");
        run("INSERT INTO KORVEL.CONFIG_KORVEL (GERAR_ITEM_ENTRADA, PLANO_CONTAS_UNIFICADO, DOCUMENTO_NOTA_ENTRADA) VALUES (1, 0, 1)");
        run("COMMIT");
        dono = std::make_unique<QObject>();
        lista = std::make_unique<ListaNotas>(dono.get());
        // The instance is kept in the global and in the fixture's own pointer. It is created once
        // and not shown here; the tests show it through AlteraRegistro or NovoRegistro, several
        // times on the same instance in some of them.
        F_Nota_Entrada_Detalhe_Novo = CreateForm<TF_Nota_Entrada_Detalhe_Novo>(nullptr, lista->DS_Nota_Entrada);
        form = F_Nota_Entrada_Detalhe_Novo;
    }
    void TearDown() override
    {
        // The form goes before the list and its owner, because its controls are bound to the data
        // source they hold. The null check serves the test that frees the form itself and then
        // clears the pointer.
        if (form)
            form->Free();
        lista.reset();
        dono.reset();
        UiScript::SetFailureReporter({});
        SetApplicationExceptionHandler({});
        ModuleFixture::TearDown();
    }
    void run(const char* sql) { session->execute(QString::fromUtf8(sql)); }
    // Inserts an invoice of supplier 10 and category 5 with products and total both 150, figures
    // that the divergence and import tests build on. PESO_BRUTO is left out, so it starts null.
    // The key and the invoice number are separate arguments: nota(401, "A", 902) makes key 401
    // with number 902.
    void nota(int chave, const char* situacao, int numero)
    {
        session->execute(QStringLiteral("INSERT INTO KORVEL_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, CODIGO_FORNECEDOR, "
                                        "NOTA_ENTRADA, SERIE, DATA_EMISSAO, DATA_ENTRADA, SEQUENCIAL_CATEGORIA_ENTRADA, SITUACAO, TOTAL_PRODUTOS, VALOR_TOTAL) "
                                        "VALUES (:k, 1, 10, :n, '1', TRUNC(SYSDATE), TRUNC(SYSDATE), 5, :s, 150, 150)"),
                         {{QStringLiteral("k"), chave}, {QStringLiteral("n"), numero}, {QStringLiteral("s"), QString::fromLatin1(situacao)}});
        session->execute(QStringLiteral("COMMIT"));
    }
    // Opens the list and puts it on the invoice, as the browse form does before a change.
    TQuery* naNota(int chave)
    {
        TQuery* q = lista->Q_Nota_Entrada;
        // An open query is closed and opened again so that it reads rows inserted or changed since
        // the last show. The status loop depends on this, since it adds an invoice before each
        // pass. A failed Locate is reported but the query is still returned, so the test goes on
        // with whatever row is current.
        if (!q->Active())
            q->Open();
        else {
            q->Close();
            q->Open();
        }
        EXPECT_TRUE(q->Locate(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"), Variant(chave)));
        return q;
    }
    // A template because the date edits and the plain edits are passed in as their own classes.
    // Focus comes before the text, so the control is entered as it would be by a clerk, and moving
    // on to the next edit leaves this one.
    template <class E>
    static void digita(E* e, const QString& texto)
    {
        e->SetFocus();
        e->SetText(texto);
    }
    // Sends a real mouse click to the widget, so a disabled button does not run its action, as it
    // would not for a clerk.
    static void clica(TSpeedButton* b) { QTest::mouseClick(b, Qt::LeftButton); }
    // Leaving through the exit button now: the close protocol runs at once; mrNone when the
    // form stays open.
    int sai()
    {
        // Meant for use inside a modal step. When it returns mrNone the show is still running, so
        // each caller presses B_Sair again afterwards; without that second exit AlteraRegistro
        // would not return to the test.
        clica(form->B_Sair);
        return form->EndModalLoop();
    }
    QString shot(const QString& name) { return QDir(korvel::test::binaryDir()).filePath(name); }

    std::unique_ptr<QObject> dono;
    std::unique_ptr<ListaNotas> lista;
    TF_Nota_Entrada_Detalhe_Novo* form = nullptr;
    QStringList erros;
};

TEST_F(DetalheNota, CreatingTheFormCreatesItsCompanionFormsAndDestroyingItReleasesThem)
{
    EXPECT_EQ(form->Caption(), QStringLiteral("Detalhes Nota Entrada"));
    ASSERT_TRUE(F_Nota_Entrada_Detalhe_Item_Novo);
    EXPECT_EQ(F_Nota_Entrada_Detalhe_Item_Novo->Caption(), QStringLiteral("Detalhes Item Entrada"));
    // The position in the menu is part of what is checked: a new entry placed before this one
    // shifts the index and breaks the test.
    EXPECT_EQ(form->PopupMenu1->Items()->Items(5), form->FecharNota1);
    QStringList abas;
    for (int i = 0; i < form->PageControl1->PageCount(); ++i)
        abas << form->PageControl1->Pages(i)->objectName();
    // The names are compared in page order, so moving a tab fails here too. The first page is the
    // items tab, which is what page index 0 stands for in the refused-save test.
    EXPECT_EQ(abas, (QStringList{"TabSheetItens", "TabSheetImpostos", "TabSheetFrete", "TabSheetCusto", "TabSheetEquipamento",
                                 "TabInvoice", "tsDocumentosRelacionados", "tabAnexos", "TabSheetConferencia"}));
    EXPECT_EQ(form->edtNotaEntrada->DataSource(), lista->DS_Nota_Entrada);
    // Freeing the form must also clear both global pointers. The fixture's own pointer is set to
    // null by hand, otherwise TearDown would free the form a second time.
    form->Free();
    form = nullptr;
    EXPECT_EQ(F_Nota_Entrada_Detalhe_Item_Novo, nullptr);
    EXPECT_EQ(F_Nota_Entrada_Detalhe_Novo, nullptr);
}

// The screen state that each status leaves at the end of a show.
TEST_F(DetalheNota, ScreenStateFollowsTheStatus)
{
    // One row per status: whether the fields can be edited, the caption of the close or reopen
    // button, whether saving is allowed, and whether that button is enabled.
    struct Caso {
        const char* situacao;
        bool editavel;
        const char* legenda;
        bool grava;
        bool fechaReabre;
    };
    // The rows fall into three groups. A, D, V and L can be edited and closed; F, C and R are
    // read-only but offer to reopen; O is read-only, keeps the closing caption and has both
    // actions disabled.
    const Caso casos[] = {
        {"A", true, "&Fechar Nota", true, true},   {"D", true, "&Fechar Nota", true, true},
        {"V", true, "&Fechar Nota", true, true},   {"L", true, "&Fechar Nota", true, true},
        {"F", false, "&Reabrir Nota", true, true}, {"C", false, "&Reabrir Nota", true, true},
        {"R", false, "&Reabrir Nota", true, true}, {"O", false, "&Fechar Nota", false, false},
    };
    int chave = 100;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.situacao);
        ++chave;
        // The number is derived from the key so that each pass has its own: the first pass uses
        // key 101 and number 5101, the last 108 and 5108. The check on numero_antigo then shows
        // that the form took the number of this invoice and not that of the previous pass.
        nota(chave, c.situacao, 5000 + chave);
        TQuery* q = naNota(chave);
        UiScript script;
        // AlteraRegistro blocks in its modal loop, so the checks have to be queued before the call
        // and run while the form is shown. This holds for each script in these tests: expectations
        // first, in the order the dialogs will appear, then the call that shows the form.
        script.ExpectModal(QStringLiteral("F_Nota_Entrada_Detalhe_Novo"), [&](TForm*) {
            EXPECT_TRUE(form->windowState() & Qt::WindowMaximized);
            EXPECT_EQ(form->edtPesoBruto->ReadOnly(), !c.editavel);
            EXPECT_EQ(form->b_add_item->Enabled(), c.editavel);
            EXPECT_EQ(form->b_conferir_nota->Caption(), QString::fromLatin1(c.legenda));
            // The menu item carries the same text without the accelerator mark: "&Reabrir Nota" on
            // the button is "Reabrir Nota" in the menu.
            EXPECT_EQ(form->FecharNota1->Caption(), QString::fromLatin1(c.legenda).remove('&'));
            EXPECT_EQ(form->b_conferir_nota->Enabled(), c.fechaReabre);
            EXPECT_EQ(form->B_Grava->Enabled(), c.grava);
            EXPECT_EQ(form->btnProtocolo->Enabled(), c.grava);
            EXPECT_EQ(form->BaixarDivergencias1->Enabled(), QString::fromLatin1(c.situacao) == QLatin1String("V"));
            EXPECT_TRUE(form->b_EnviarAnalise->Enabled());
            EXPECT_TRUE(form->TabSheetItens->Enabled());
            EXPECT_TRUE(form->TabSheetConferencia->Enabled());
            EXPECT_EQ(form->TabSheetCusto->Enabled(), c.grava);
            EXPECT_FALSE(form->DBEdit28->Enabled());
            EXPECT_FALSE(form->b_categoria->Enabled());
            EXPECT_FALSE(form->b_moeda->Enabled());
            // The changed invoice keeps its identity: category and currency are fixed.
            EXPECT_EQ(form->DBEdit28->Color(), clMenu());
            // The contract edit follows a narrower rule than the other fields. V and L leave the
            // invoice editable, yet the contract is locked for them; A and D leave it open.
            const bool contrato = QString::fromLatin1(c.situacao) == QLatin1String("A") || QString::fromLatin1(c.situacao) == QLatin1String("D");
            EXPECT_EQ(form->edtContrato->Enabled(), contrato);
            EXPECT_TRUE(form->TabSheetItens->TabVisible());
            EXPECT_FALSE(form->tbsContabil->TabVisible());
            EXPECT_FALSE(form->tbsTituloReceber->TabVisible());
            EXPECT_EQ(form->auxT, 1);
            EXPECT_EQ(form->numero_antigo, 5000 + chave);
            clica(form->B_Sair);
        });
        // Status D adds a question on the way out. It is queued after the form itself because it
        // appears when the exit button is pressed.
        if (QString::fromLatin1(c.situacao) == QLatin1String("D"))
            script.ExpectMessage(QStringLiteral("Ainda possue(m) divergência(s) para esta nota. Deseja realmente sair?"), mrYes);
        form->AlteraRegistro(q);
        // Zero pending proves that each queued dialog really came up. Without this check, a
        // question that stopped being asked would pass unseen.
        EXPECT_EQ(script.Pending(), 0);
        EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
        EXPECT_EQ(lista->Q_Nota_Entrada->State(), dsBrowse);
    }
}

// No B_Sair is pressed in this test: a successful save closes the form by itself, and that is what
// lets NovoRegistro return. The checks on the table come after that.
TEST_F(DetalheNota, ANewInvoiceIsTypedFieldByFieldAndSaved)
{
    TQuery* q = lista->Q_Nota_Entrada;
    q->Open();
    UiScript script;
    script.ExpectModal(QStringLiteral("F_Nota_Entrada_Detalhe_Novo"), [&](TForm*) {
        EXPECT_EQ(q->State(), dsInsert);
        EXPECT_TRUE(form->DBEdit28->Enabled());
        EXPECT_EQ(form->DBEdit28->Color(), clWindow());
        EXPECT_TRUE(form->b_moeda->Enabled());
        EXPECT_EQ(form->auxT, 0);
        EXPECT_TRUE(form->edtNotaEntrada->Enabled());
        digita(form->DBEdit5, QStringLiteral("1"));
        digita(form->DBEdit1, QStringLiteral("10"));
        digita(form->DBEdit28, QStringLiteral("5"));
        digita(form->DBEdit31, QStringLiteral("1"));
        digita(form->DBEdit3, QStringLiteral("1"));
        digita(form->edtNotaEntrada, QStringLiteral("7788"));
        digita(form->dbDataEmissao, QStringLiteral("10/12/2026"));
        digita(form->DBDateEdit1, QStringLiteral("12/12/2026"));
        // Amounts are typed with a decimal comma. The number column keeps no trailing zero, so
        // "320,50" typed here is read back as "320,5".
        digita(form->DBEdit7, QStringLiteral("320,50"));
        digita(form->DBEdit10, QStringLiteral("320,50"));
        form->memoObservacoes->SetFocus();
        form->memoObservacoes->setPlainText(QStringLiteral("Caixas para cortes congelados"));
        clica(form->B_Grava);
    });
    form->NovoRegistro(q);
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    // The query has no WHERE because the table starts empty, so a single row also proves that the
    // save did not insert twice. The dates are formatted in the SQL to keep the comparison free of
    // the session's date format.
    const auto rows = Rows(QStringLiteral("SELECT CODIGO_EMPRESA, CODIGO_FORNECEDOR, SEQUENCIAL_CATEGORIA_ENTRADA, NOTA_ENTRADA, SERIE, "
                                          "TO_CHAR(DATA_EMISSAO, 'DD/MM/YYYY'), TO_CHAR(DATA_ENTRADA, 'DD/MM/YYYY'), VALOR_TOTAL, SITUACAO, OBSERVACOES "
                                          "FROM KORVEL_MAT.NOTA_ENTRADA"));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0], (std::vector<QString>{"1", "10", "5", "7788", "1", "10/12/2026", "12/12/2026", "320,5", "A",
                                             "Caixas para cortes congelados"}));
    // A new invoice has no old number: no number-change audit text is built.
    EXPECT_TRUE(form->Log_Korvel.isEmpty());
    EXPECT_EQ(q->State(), dsBrowse);
    EXPECT_EQ(q->RecordCount(), 1);
}

// Two shows of the same invoice. The first leaves the weight untouched in the table, so the second
// starts from the stored row and its 980 can come only from the answer Yes.
TEST_F(DetalheNota, CloseQuestionWithUnsavedChangesAnsweredEachWay)
{
    nota(201, "A", 900);
    // Cancel keeps the form open with the typed value; No drops it.
    {
        UiScript script;
        script.ExpectModal(QStringLiteral("F_Nota_Entrada_Detalhe_Novo"), [&](TForm*) {
            digita(form->edtPesoBruto, QStringLiteral("1250"));
            // Clears the active control so that the weight edit is left before the exit button is
            // pressed, and the typed value counts as a change.
            form->SetActiveControl(nullptr);
            EXPECT_EQ(sai(), mrNone);
            EXPECT_TRUE(form->isVisible());
            EXPECT_EQ(form->MainTable->FieldByName(QStringLiteral("PESO_BRUTO"))->AsFloat(), 1250.0);
            EXPECT_EQ(form->edtPesoBruto->Text(), QStringLiteral("1250"));
            clica(form->B_Sair);
        });
        // The same question comes twice in one show. The first answer belongs to sai(), which must
        // return mrNone; the second belongs to the last click, which closes the form and drops the
        // 1250.
        script.ExpectMessage(QStringLiteral("Dados alterados. Deseja gravar o registro?"), mrCancel);
        script.ExpectMessage(QStringLiteral("Dados alterados. Deseja gravar o registro?"), mrNo);
        TQuery* q = naNota(201);
        form->AlteraRegistro(q);
        EXPECT_EQ(script.Pending(), 0);
    }
    // The invoice was inserted without a weight, so NVL turns the untouched null into 0. A value
    // of 1250 here would mean that the answer No had saved.
    EXPECT_EQ(Rows(QStringLiteral("SELECT NVL(PESO_BRUTO, 0) FROM KORVEL_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 201"))[0][0],
              QStringLiteral("0"));
    // Yes saves.
    {
        UiScript script;
        script.ExpectModal(QStringLiteral("F_Nota_Entrada_Detalhe_Novo"), [&](TForm*) {
            digita(form->edtPesoBruto, QStringLiteral("980"));
            form->SetActiveControl(nullptr);
            clica(form->B_Sair);
        });
        script.ExpectMessage(QStringLiteral("Dados alterados. Deseja gravar o registro?"), mrYes);
        TQuery* q = naNota(201);
        form->AlteraRegistro(q);
        EXPECT_EQ(script.Pending(), 0);
    }
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    EXPECT_EQ(Rows(QStringLiteral("SELECT PESO_BRUTO FROM KORVEL_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 201"))[0][0],
              QStringLiteral("980"));
}

TEST_F(DetalheNota, OpenDivergencesQuestionNoKeepsTheFormOpenWithTheRowInEdit)
{
    nota(301, "D", 901);
    UiScript script;
    script.ExpectModal(QStringLiteral("F_Nota_Entrada_Detalhe_Novo"), [&](TForm*) {
        EXPECT_EQ(sai(), mrNone);
        EXPECT_TRUE(form->isVisible());
        // Nothing was typed in this show, yet after the answer No the row is in edit, so the clerk
        // can go on working on the invoice.
        EXPECT_EQ(form->MainTable->State(), dsEdit);
        clica(form->B_Sair);
    });
    script.ExpectMessage(QStringLiteral("Ainda possue(m) divergência(s)"), mrNo);
    script.ExpectMessage(QStringLiteral("Ainda possue(m) divergência(s)"), mrYes);
    TQuery* q = naNota(301);
    form->AlteraRegistro(q);
    EXPECT_EQ(script.Pending(), 0);
}

TEST_F(DetalheNota, RefusedSaveKeepsTheTypedValues)
{
    run("INSERT INTO KORVEL_GER.GRUPO_WORKFLOW (ID_GRUPO_WORKFLOW, ID_TABELA_BASE, ATIVO) VALUES (1, 1, 1)");
    // The audit log on, and a clerk's database user (the system user's changes are never logged).
    run("UPDATE KORVEL.CONFIG_KORVEL SET ATIVA_LOG_AUDITORIA = 0");
    run("COMMIT");
    // The user is changed before the save because the audit row takes its name from the session:
    // it is checked both in the USUARIO column and inside the log text.
    session->setUser(QStringLiteral("ANA.SOUZA"));
    const bool auditoria = U_Rotinas_BD::LogAuditoriaAtivo;
    U_Rotinas_BD::LogAuditoriaAtivo = true;
    // Restores the flag when the scope ends, also when a failed ASSERT leaves the test early.
    // LogAuditoriaAtivo is shared by the whole program, so a value left behind would change the
    // tests that run afterwards.
    struct Restaura {
        bool valor;
        ~Restaura() { U_Rotinas_BD::LogAuditoriaAtivo = valor; }
    } restaura{auditoria};
    nota(401, "A", 902);
    // A warning keeps the invoice open (V), so the save goes on to its open-invoice rules.
    run("UPDATE KORVEL_MAT.NOTA_ENTRADA SET PESO_BRUTO = 1, PESO_LIQUIDO = 2 WHERE SEQUENCIAL_NOTA_ENTRADA = 401");
    run("COMMIT");
    UiScript script;
    script.ExpectModal(QStringLiteral("F_Nota_Entrada_Detalhe_Novo"), [&](TForm*) {
        // Workflow on, no purchase order and no requester: the save is refused.
        EXPECT_TRUE(form->panel_Solicitante->Visible());
        EXPECT_TRUE(form->edtPesoBruto->CanFocus());
        EXPECT_TRUE(form->DBEdit11->CanFocus());
        // Traced through: 777 is typed, the save is refused for lack of a requester, and edit,
        // field and dataset state must all still show the unsaved change. The second save then
        // writes this 777 without its being typed again.
        digita(form->edtPesoBruto, QStringLiteral("777"));
        clica(form->B_Grava);
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(form->edtPesoBruto->Text(), QStringLiteral("777"));
        EXPECT_EQ(form->MainTable->State(), dsEdit);
        EXPECT_EQ(form->MainTable->FieldByName(QStringLiteral("PESO_BRUTO"))->AsFloat(), 777.0);
        EXPECT_EQ(form->PageControl1->ActivePageIndex(), 0);
        // With the requester typed the same save goes through, and the changed number is audited.
        digita(form->DBEdit11, QStringLiteral("33"));
        // The number of a changed invoice is not typed (its edit is locked); the numbering rule sets it.
        EXPECT_FALSE(form->edtNotaEntrada->Enabled());
        form->SetActiveControl(nullptr);
        // The field is set directly because the edit is disabled. This changes the number from 902
        // to 903, the pair that the audit text must name.
        form->MainTable->FieldByName(QStringLiteral("NOTA_ENTRADA"))->SetValue(Variant(903));
        clica(form->B_Grava);
    });
    // Each save verifies the divergences first and shows the warning.
    script.ExpectModal(QStringLiteral("F_Consulta_Divergencia_Detalhe_Novo"), [](TForm* f) { f->Close(); });
    // The first save shows the warning, which is closed, and is then refused with this message.
    // The second save shows the warning again and goes through, so the three expectations have to
    // stay in this order.
    script.ExpectMessage(QStringLiteral("Informe o solicitante da ordem de compra!"), mrOk);
    script.ExpectModal(QStringLiteral("F_Consulta_Divergencia_Detalhe_Novo"), [](TForm* f) { f->Close(); });
    TQuery* q = naNota(401);
    form->AlteraRegistro(q);
    EXPECT_EQ(script.Pending(), 0);
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    EXPECT_EQ(Rows(QStringLiteral("SELECT PESO_BRUTO, NOTA_ENTRADA FROM KORVEL_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 401"))[0],
              (std::vector<QString>{"777", "903"}));
    // The whole log is read, so the size check also proves that the refused save left no audit
    // row. The form name logged has no "_Novo" ending, unlike the name of the window.
    const auto log = Rows(QStringLiteral("SELECT USUARIO, FORM, ACTION, OBSERVACAO FROM KORVEL.LOG_KORVEL"));
    ASSERT_EQ(log.size(), 1u) << "one audit row for the changed number";
    EXPECT_EQ(log[0][0], QStringLiteral("ANA.SOUZA"));
    EXPECT_EQ(log[0][1], QStringLiteral("F_Nota_Entrada_Detalhe"));
    EXPECT_EQ(log[0][2], QStringLiteral("update"));
    // The text ends with the date of the change, so the comparison stops just before it.
    EXPECT_TRUE(log[0][3].startsWith(QStringLiteral("(Alteração) Numero Antigo da Nota: 902 - Numero Novo da Nota: 903 - Usuário: ANA.SOUZA - Data: ")))
        << log[0][3].toStdString();
}

// A divergence verdict belongs to the invoice it was found on.
TEST_F(DetalheNota, DivergenceFoundOnOneInvoiceDoesNotOpenTheConferenceOfTheNext)
{
    nota(501, "A", 910);
    nota(502, "A", 911);
    int conferencias = 0;
    // Counts the times the conference tab becomes active. A tab that was opened and then left
    // again would escape a check of the active page alone, but not this counter.
    form->PageControl1->OnChange = [&](QObject*) {
        if (form->PageControl1->ActivePage() == form->TabSheetConferencia)
            ++conferencias;
    };
    // Checks the tab first and sets the verdict afterwards, so the expectation passed in concerns
    // verdicts from earlier shows. Trace: 501 opens clean and gets a verdict; 502 ignores it and
    // gets its own; 502 shown again finds that one and opens the conference.
    auto abre = [&](int chave, bool esperaConferencia) {
        UiScript script;
        script.ExpectModal(QStringLiteral("F_Nota_Entrada_Detalhe_Novo"), [&](TForm*) {
            EXPECT_EQ(form->PageControl1->ActivePage() == form->TabSheetConferencia, esperaConferencia) << chave;
            // The verification of this show finds divergences on this invoice.
            form->DefineEncontrouDivergencia(true);
            clica(form->B_Sair);
        });
        TQuery* q = naNota(chave);
        form->AlteraRegistro(q);
    };
    abre(501, false);
    abre(502, false);        // the verdict of 501 does not carry over
    EXPECT_EQ(conferencias, 0);
    abre(502, true);         // shown again: its own verdict opens the conference tab
    EXPECT_EQ(conferencias, 1);
    // A verdict set on the field itself stays with the invoice the form last worked on.
    form->encontrouDivergencia = true;
    UiScript script;
    script.ExpectModal(QStringLiteral("F_Nota_Entrada_Detalhe_Novo"), [&](TForm*) {
        EXPECT_EQ(form->PageControl1->ActivePage(), form->TabSheetConferencia);
        clica(form->B_Sair);
    });
    // The form last worked on 502, so the verdict set on the bare field counts as belonging to 502
    // and the conference opens. It is then set once more before 501 is shown, where it must have
    // no effect.
    TQuery* q = naNota(502);
    form->AlteraRegistro(q);
    form->encontrouDivergencia = true;
    abre(501, false);
}

TEST_F(DetalheNota, ImportInvoicesTotalDifferentFromTheInvoiceAsksBeforeClosing)
{
    nota(901, "A", 950);
    // The category of the invoice asks for its import invoices.
    run("UPDATE KORVEL_MAT.CATEGORIA_NOTA_ENTRADA SET UTILIZA_INVOICE = 1 WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 5");
    // 100 of its 150 are split over a commercial invoice.
    run("INSERT INTO KORVEL_MAT.NOTA_ENTRADA_INVOICE (ID_NOTA_ENTRADA_INVOICE, SEQUENCIAL_NOTA_ENTRADA, ID_INVOICE, VALOR) VALUES (1, 901, 7, 100)");
    run("COMMIT");
    UiScript script;
    // The invoice totals 150 and its import split adds up to 100, so the exit asks. No keeps the
    // form open, which is the mrNone from sai(); Yes on the second exit closes it with the
    // difference still there.
    script.ExpectModal(QStringLiteral("F_Nota_Entrada_Detalhe_Novo"), [&](TForm*) {
        EXPECT_EQ(sai(), mrNone);
        EXPECT_TRUE(form->isVisible());
        clica(form->B_Sair);
    });
    script.ExpectMessage(QStringLiteral("A soma das despesas por Invoices deverá ser igual ao Valor total da Nota! Deseja continuar?"), mrNo);
    script.ExpectMessage(QStringLiteral("A soma das despesas por Invoices deverá ser igual ao Valor total da Nota!"), mrYes);
    TQuery* q = naNota(901);
    form->AlteraRegistro(q);
    EXPECT_EQ(script.Pending(), 0);
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

// Both outcomes of B_Novo save the typed weight first. They differ in what follows: 601 has no
// open divergence and the form moves on to an insert, while 602 keeps its own row in edit.
TEST_F(DetalheNota, NewFromAnOpenInvoiceSavesItAndStartsTheNextButNotWithOpenDivergences)
{
    nota(601, "A", 920);
    nota(602, "D", 921);
    // 602's products differ from its item: a mandatory divergence.
    run("INSERT INTO KORVEL_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL, QUANTIDADE, VALOR_TOTAL) "
        "VALUES (6021, 602, 1, 1, 100)");
    run("COMMIT");
    // Open invoice: saved, then a new invoice in insert, shown again with category and currency open.
    {
        UiScript script;
        script.ExpectModal(QStringLiteral("F_Nota_Entrada_Detalhe_Novo"), [&](TForm*) {
            digita(form->edtPesoBruto, QStringLiteral("410"));
            clica(form->B_Novo);
            EXPECT_EQ(form->MainTable->State(), dsInsert);
            EXPECT_TRUE(form->DBEdit28->Enabled());
            EXPECT_EQ(form->auxT, 0);
            EXPECT_EQ(form->DBEdit5->Color(), clWindow());
            clica(form->B_Sair);
        });
        // The new NF-e already holds the species of its model.
        script.ExpectMessage(QStringLiteral("Dados alterados. Deseja gravar o registro?"), mrNo);
        // The question queued just above concerns the new invoice, not 601, whose weight was saved
        // when B_Novo was pressed. Answering No discards the started record, which is why the
        // table still holds two invoices at the end.
        TQuery* q = naNota(601);
        form->AlteraRegistro(q);
        EXPECT_EQ(script.Pending(), 0);
    }
    EXPECT_EQ(Rows(QStringLiteral("SELECT PESO_BRUTO FROM KORVEL_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 601"))[0][0],
              QStringLiteral("410"));
    // Invoice with open divergences: no new invoice starts, the row stays in edit.
    {
        UiScript script;
        script.ExpectModal(QStringLiteral("F_Nota_Entrada_Detalhe_Novo"), [&](TForm*) {
            digita(form->edtPesoBruto, QStringLiteral("55"));
            clica(form->B_Novo);
            EXPECT_EQ(form->MainTable->State(), dsEdit);
            // The key shows that the row in edit is still 602 and not a new record that happens to
            // be in another state.
            EXPECT_EQ(form->MainTable->FieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"))->AsInteger(), 602);
            EXPECT_TRUE(form->isVisible());
            clica(form->B_Sair);
        });
        // "New" closes the current invoice first: the close saves the typed weight, the
        // verification finds the mandatory divergence and shows it.
        script.ExpectModal(QStringLiteral("F_Consulta_Divergencia_Detalhe_Novo"), [](TForm* f) { f->Close(); });
        script.ExpectMessage(QStringLiteral("Ainda possue(m) divergência(s)"), mrYes);
        TQuery* q = naNota(602);
        form->AlteraRegistro(q);
        EXPECT_EQ(script.Pending(), 0);
    }
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    // The weight is there although no new invoice was started: the save happens before the
    // divergences are verified, and finding one does not undo it.
    EXPECT_EQ(Rows(QStringLiteral("SELECT NVL(PESO_BRUTO, 0) FROM KORVEL_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 602"))[0][0],
              QStringLiteral("55"));
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM KORVEL_MAT.NOTA_ENTRADA"))[0][0], QStringLiteral("2"));
}

// The tax-authority consult: a new model-55 invoice of a company that asks for it, not imported.
TEST_F(DetalheNota, TaxAuthorityConsultPanelOnlyForANewInvoiceWhoseCompanyAsksForIt)
{
    nota(701, "A", 930);
    // Shows the form for a new invoice or for 701 and returns whether the consult panel was
    // visible. The value is copied out during the show because the form is closed by the time the
    // lambda returns.
    auto painel = [&](bool novo) {
        bool visivel = false;
        UiScript script;
        script.ExpectModal(QStringLiteral("F_Nota_Entrada_Detalhe_Novo"), [&](TForm*) {
            visivel = form->PnConsultaChaveAcesso->Visible();
            EXPECT_EQ(form->TimerSefaz->Enabled(), visivel);
            EXPECT_FALSE(form->SBConsultaSEFAZ->Enabled());
            EXPECT_EQ(form->ErroChaveAcessoSefaz, QStringLiteral("N"));
            // A new NF-e takes its species from the model.
            EXPECT_EQ(form->MainTable->FieldByName(QStringLiteral("ESPECIE"))->AsString(), novo ? QStringLiteral("NFe") : QString());
            clica(form->B_Sair);
        });
        // A new invoice already differs from an empty record because its species is filled in, so
        // leaving it asks about unsaved changes. An existing one has nothing changed and closes
        // without a question.
        if (novo)
            script.ExpectMessage(QStringLiteral("Dados alterados. Deseja gravar o registro?"), mrNo);
        TQuery* q = naNota(701);
        if (novo) {
            form->NovoRegistro(q);
        } else {
            form->AlteraRegistro(q);
        }
        return visivel;
    };
    EXPECT_FALSE(painel(true));   // no company parameter
    run("INSERT INTO KORVEL_MAT.NOTA_ENTRADA_PARAMETROS (CODIGO_EMPRESA, CONSULTA_CHAVE_ACESSO_SEFAZ) VALUES (1, 1)");
    run("COMMIT");
    // Two conditions are needed: the parameter row of the company and that company on the new
    // record before the form looks at it. The capture copies the old handler before the new one
    // replaces it, so inner still sets the key and status and does not call itself.
    lista->Q_Nota_Entrada->OnNewRecord = [inner = lista->Q_Nota_Entrada->OnNewRecord](TDataSet* ds) {
        inner(ds);
        ds->FieldByName(QStringLiteral("CODIGO_EMPRESA"))->SetValue(Variant(1));
    };
    EXPECT_TRUE(painel(true));
    EXPECT_FALSE(painel(false));  // a change never consults
}

// An imported invoice keeps what its document said; a return with compensation shows no receivables.
TEST_F(DetalheNota, ImportedInvoiceLocksItsDocumentPanelsAndOrderActions)
{
    nota(801, "A", 940);
    run("UPDATE KORVEL_MAT.NOTA_ENTRADA SET IMPORTADA = 1 WHERE SEQUENCIAL_NOTA_ENTRADA = 801");
    run("INSERT INTO KORVEL_VEN.PARAMETROS (CODIGO_EMPRESA) VALUES (1)");
    // Compensation switched on for company 1 is what makes the receivables tab visible. The status
    // test has no such row and expects the same tab to be hidden.
    run("INSERT INTO KORVEL_FIN.PARAMETROS (CODIGO_EMPRESA, UTILIZA_COMPENSACAO_FINANCEIRA) VALUES (1, 1)");
    run("COMMIT");
    int cliques = 0;
    // Set before the first show, so the test can tell whether the button still carries this action
    // after the form has locked it for one invoice and unlocked it for the next.
    form->b_add_ordem->OnClick = [&](QObject*) { ++cliques; };
    UiScript script;
    script.ExpectModal(QStringLiteral("F_Nota_Entrada_Detalhe_Novo"), [&](TForm*) {
        for (TDBEdit* e : {form->DBEdit13, form->DBEdit_ChaveAcessoNFe, form->edtEmpenho, form->edtPesoBruto, form->DBEdit16,
                           form->edtQuantidadeVolumes, form->DBEdit32})
            EXPECT_TRUE(e->ReadOnly()) << e->objectName().toStdString();
        EXPECT_FALSE(form->b_add_item->Enabled());
        EXPECT_FALSE(form->b_add_ordem->Enabled());
        // The order box stays enabled, so the button keeps its action; it cannot be pressed.
        EXPECT_TRUE(form->b_add_ordem->OnClick);
        EXPECT_FALSE(form->DBEdit27->ReadOnly());
        EXPECT_TRUE(form->DBEdit27->Enabled());
        // Compensation is on for the company and the invoice is no return.
        EXPECT_TRUE(form->tbsTituloReceber->TabVisible());
        EXPECT_TRUE(form->pgcTitulos->Visible());
        // With compensation on, the box of titles sits inside the payables page, and its caption
        // is empty.
        EXPECT_EQ(form->GrTitulo->parentWidget(), form->tbsTituloPagar);
        EXPECT_EQ(form->GrTitulo->Caption(), QString());
        clica(form->B_Sair);
    });
    TQuery* q = naNota(801);
    form->AlteraRegistro(q);
    EXPECT_EQ(script.Pending(), 0);
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    // The same form on a typed invoice gets the order action back.
    nota(802, "A", 941);
    UiScript again;
    again.ExpectModal(QStringLiteral("F_Nota_Entrada_Detalhe_Novo"), [&](TForm*) {
        EXPECT_TRUE(form->b_add_ordem->Enabled());
        // Runs the action by code, not by mouse. It is the one press in the test, so a count of 1
        // proves that the handler set at the start survived both shows and was not run by the form
        // itself.
        form->b_add_ordem->Click();
        EXPECT_EQ(form->GroupBox1->Enabled(), true);
        clica(form->B_Sair);
    });
    q = naNota(802);
    form->AlteraRegistro(q);
    EXPECT_EQ(cliques, 1);
}

} // namespace

} // namespace invoices_detalhe_form_test
