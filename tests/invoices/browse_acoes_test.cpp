// The invoice list's actions on its selected invoice as a clerk meets them: cancel, print on the
// installation's form through the entry point the configuration names, the e-document manager
// button, the spreadsheet export of the list and the toolbar the list shows.
#include "module_fixture.h"
#include "ui_test_support.h"
#include "xlsx_readback.h"

#include "database/database.h"
#include "invoices/U_Nota_Entrada_Novo.h"
#include "platform/core/exceptions.h"
#include "platform/data/query.h"
#include "platform/dotmatrix/rdprint.h"
#include "platform/oracle/engine.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dispatch.h"
#include "platform/ui/services.h"
#include "printing/U_Login_Confirmacao.h"
#include "printing/U_Nota_Entrada_Impressao.h"
#include "printing/U_Rel_Nota_Entrada_Unica.h"
#include "platform/ui/menus.h"
#include "platform/ui/screenshot.h"

#include <QDir>

// Named apart from the other sources of this program, which keep helpers of the same names.
namespace invoices_browse_acoes_test {

namespace {

using namespace korvel;
using namespace korvel::ui;

// 2026-11-06, the day after the demo invoices of the forms came in.
constexpr TDateTime kDiaDasNotas = 46332;

class AcoesLista : public test::ModuleFixture {
protected:
    void SetUp() override
    {
        freshOptions.demo = true;
        freshOptions.sysdate = dia + 0.4;
        ModuleFixture::SetUp();
        ApplyDesktopLook();
        session->execute(QStringLiteral("BEGIN KORVEL.PKG_KORVEL.SET_EMPRESA(3); END;"));
        session->commit();
        Attach();
        session->commit();
        SetApplicationExceptionHandler([this](QObject*, const std::exception& e) { erros << ExceptionMessage(e); });
    }
    void TearDown() override
    {
        if (lista)
            lista->Free();
        SetApplicationExceptionHandler({});
        ModuleFixture::TearDown();
    }
    void run(const QString& sql)
    {
        session->execute(sql);
        session->commit();
    }
    // The company's e-document parameters, read when the list shows the company's invoices.
    void nfe(int utiliza, int ambiente, int emissor, int empresa = 3)
    {
        run(QStringLiteral("DELETE FROM KORVEL_VEN.PARAMETROS WHERE CODIGO_EMPRESA = %1").arg(empresa));
        run(QStringLiteral("INSERT INTO KORVEL_VEN.PARAMETROS (CODIGO_EMPRESA, FLUXO_ENTRADA, UTILIZA_NFE, IDENTIFICACAO_AMBIENTE_NFE, "
                           "TIPO_EMISSOR, ATIVAR_INTEGRACAO_MULTI_CTE) VALUES (%4, 'EN', %1, %2, %3, 0)")
                .arg(utiliza)
                .arg(ambiente)
                .arg(emissor)
                .arg(empresa));
    }
    void abre(int chave = 9101)
    {
        lista = CreateForm<invoices::TF_Nota_Entrada_Novo>(nullptr);
        test::showActive(lista);
        ASSERT_TRUE(lista->Q_Nota_Entrada->Locate(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"), Variant(qint64(chave))));
        recorder = std::make_shared<dotmatrix::TRDprintRecorder>();
        lista->RDprint->SetSaida(recorder);
    }
    QString valor(const QString& sql) { return session->selectValue(sql).AsString(); }
    QString situacao(int chave = 9101)
    {
        return valor(QStringLiteral("SELECT SITUACAO || '/' || SITUACAO_ANTERIOR FROM KORVEL_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = %1")
                         .arg(chave));
    }

    invoices::TF_Nota_Entrada_Novo* lista = nullptr;
    std::shared_ptr<dotmatrix::TRDprintRecorder> recorder;
    QStringList erros;
    // The server's day of the run.
    TDateTime dia = kDiaDasNotas;
};

// --- print ------------------------------------------------------------------------------------

struct CasoImpressao {
    const char* what;
    int utilizaNfe, ambiente;
    int imprimeNota;              // the category prints its own note
    const char* rotina;           // imprime_nota_entrada, nullptr for none
    bool ok;                      // the clerk confirms the pre-print dialog
    const char* aviso;            // the warning expected, or nullptr
    bool impresso;                // the installation's form was printed
    const char* erro;             // the error that ends the action, or nullptr
};

class ImpressaoDaLista : public AcoesLista, public ::testing::WithParamInterface<CasoImpressao> {};

TEST_P(ImpressaoDaLista, PrintsThroughTheConfiguredEntryPointOnlyWhereTheCompanyPrintsByForm)
{
    const CasoImpressao& c = GetParam();
    nfe(c.utilizaNfe, c.ambiente, 1);
    run(QStringLiteral("UPDATE KORVEL_MAT.CATEGORIA_NOTA_ENTRADA SET IMPRIME_NOTA_DEVOLUCAO = %1 WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 1")
            .arg(c.imprimeNota));
    run(c.rotina ? QStringLiteral("UPDATE KORVEL.CONFIG_KORVEL SET IMPRIME_NOTA_ENTRADA = '%1'").arg(QString::fromLatin1(c.rotina))
                 : QStringLiteral("UPDATE KORVEL.CONFIG_KORVEL SET IMPRIME_NOTA_ENTRADA = NULL"));
    abre();
    {
        UiScript script;
        script.ExpectModal(QStringLiteral("F_Nota_Entrada_Impressao"), [&](TForm* f) {
            if (c.ok)
                RunHandler(f, [&] { static_cast<printing::TF_Nota_Entrada_Impressao*>(f)->B_OK->Click(); });
            else
                f->SetModalResult(mrCancel);
        });
        if (c.aviso)
            script.ExpectMessage(QString::fromUtf8(c.aviso), mrOk);
        // The form asks for the printer on the component's first document.
        if (c.impresso)
            script.ExpectPrint(QStringLiteral("Matricial"), 1);
        RunHandler(lista, [&] { lista->b_imprime_notaClick(lista); });
    }
    EXPECT_EQ(recorder->Documents.size(), c.impresso ? 1u : 0u);
    EXPECT_EQ(valor(QStringLiteral("SELECT NVL(USO_INTERNO, '-') FROM KORVEL_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 9101")),
              c.impresso ? QStringLiteral("I") : QStringLiteral("-"));
    EXPECT_EQ(erros, c.erro ? QStringList{QString::fromUtf8(c.erro)} : QStringList{});
    if (c.impresso) {
        EXPECT_TRUE(recorder->Documents[0].Pages[0].Lines(86).join('\n').contains(QStringLiteral("00009101")));
    }
}

INSTANTIATE_TEST_SUITE_P(Browse, ImpressaoDaLista, ::testing::Values(
    CasoImpressao{"without NF-e the named form prints", 0, 1, 0, "ex_imprime_nota_entrada_sondrel", true, nullptr, true, nullptr},
    CasoImpressao{"a hand-typed name keeps its blanks out", 0, 1, 0, "  ex_imprime_nota_entrada_sondrel ", true, nullptr, true, nullptr},
    CasoImpressao{"the dialog cancelled prints nothing", 0, 1, 0, "ex_imprime_nota_entrada_sondrel", false, nullptr, false, nullptr},
    CasoImpressao{"no routine configured", 0, 1, 0, nullptr, true, nullptr, false, "Não foi possível executar a impressão da nota!"},
    CasoImpressao{"a name the module does not export", 0, 1, 0, "ex_imprime_nota_entrada_inexistente", true, nullptr, false,
                  "Não foi possível executar a impressão da nota!"},
    CasoImpressao{"homologation: the category's warning, then the form", 1, 2, 0, "ex_imprime_nota_entrada_sondrel", true,
                  "deve ser marcada.", true, nullptr},
    CasoImpressao{"production NF-e: the warning and no form", 1, 1, 0, "ex_imprime_nota_entrada_sondrel", true,
                  "A opção Imprime notas do cadastro de Categoria de nota de entrada, codigo 1, deve ser marcada.", false, nullptr},
    // The web emitter's company: the NF-e text is read but no file is written, and no form.
    CasoImpressao{"production NF-e of a category that prints: the NF-e text, no form", 1, 1, 1,
                  "ex_imprime_nota_entrada_sondrel", true, nullptr, false, nullptr}));

// Every form of the installations prints from the list's own print button, the numbered forms
// and those that read the client chosen for the print among them: the clerk picks the invoice
// of the form's company, presses "Imprime", confirms the pre-print dialog, the printer and, for
// the forms that show it, the preview.
struct CasoFormulario {
    const char* rotina;          // imprime_nota_entrada
    int chave;                   // an invoice the form prints
    const char* transportadora;  // the carrier typed in the pre-print dialog, or nullptr
    // The dialogs the form shows after the pre-print dialog, in order: 'P' the printer, 'V' the
    // preview of its pages.
    const char* dialogos;
};

class FormularioDaLista : public AcoesLista, public ::testing::WithParamInterface<CasoFormulario> {
protected:
    // The day after the last demo invoice of the forms came in: all of them in the list's period.
    FormularioDaLista() { dia = kDiaDasNotas + 27; }
};

TEST_P(FormularioDaLista, EveryFormPrintsFromTheListsPrintButton)
{
    const CasoFormulario& c = GetParam();
    // The form's company issues no NF-e: the list goes straight to the form.
    const int empresa = session->selectValue(QStringLiteral("SELECT CODIGO_EMPRESA FROM KORVEL_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = %1")
                                                 .arg(c.chave)).AsInteger();
    nfe(0, 1, 1, empresa);
    run(QStringLiteral("UPDATE KORVEL.CONFIG_KORVEL SET IMPRIME_NOTA_ENTRADA = '%1'").arg(QString::fromLatin1(c.rotina)));
    lista = CreateForm<invoices::TF_Nota_Entrada_Novo>(nullptr);
    test::showActive(lista);
    ASSERT_NE(lista->b_imprime_nota, nullptr);
    EXPECT_TRUE(lista->b_imprime_nota->isVisible());
    EXPECT_TRUE(lista->b_imprime_nota->Enabled());
    EXPECT_EQ(lista->b_imprime_nota->Caption(), QStringLiteral("&Imprime"));
    EXPECT_LT(lista->b_imprime_nota->Left(), lista->B_Sair->Left());
    lista->Combo_Empresa->SetKeyValue(Variant(qint64(empresa)));
    lista->Combo_EmpresaCloseUp(lista->Combo_Empresa);
    ASSERT_TRUE(lista->Q_Nota_Entrada->Locate(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"), Variant(qint64(c.chave))));
    recorder = std::make_shared<dotmatrix::TRDprintRecorder>();
    lista->RDprint->SetSaida(recorder);
    {
        UiScript script;
        script.ExpectModal(QStringLiteral("F_Nota_Entrada_Impressao"), [&](TForm* f) {
            auto* d = static_cast<printing::TF_Nota_Entrada_Impressao*>(f);
            if (c.transportadora) {
                d->DBEdit2->SetText(QString::fromLatin1(c.transportadora));
                RunHandler(d, [&] { d->DBEdit2Exit(d->DBEdit2); });
            }
            RunHandler(f, [&] { d->B_OK->Click(); });
        });
        for (const char* k = c.dialogos; *k; ++k) {
            if (*k == 'P')
                script.ExpectPrint(QStringLiteral("Matricial"), 1);
            else
                script.ExpectModal(QStringLiteral("RDprintPreview"), [](TForm* f) { f->SetModalResult(mrOk); });
        }
        QTest::mouseClick(lista->b_imprime_nota, Qt::LeftButton);
        EXPECT_EQ(script.Pending(), 0);
    }
    EXPECT_EQ(erros, QStringList{});
    ASSERT_EQ(recorder->Documents.size(), 1u) << c.rotina;
    EXPECT_FALSE(recorder->Documents[0].Pages.empty());
    EXPECT_EQ(valor(QStringLiteral("SELECT USO_INTERNO FROM KORVEL_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = %1").arg(c.chave)),
              QStringLiteral("I"));
}

INSTANTIATE_TEST_SUITE_P(Browse, FormularioDaLista, ::testing::Values(
    CasoFormulario{"ex_ImpressaoNotaEntradaDunvale", 9301, nullptr, "P"},
    CasoFormulario{"ex_imprime_nota_entrada_celvora", 9302, nullptr, "V"},
    CasoFormulario{"ex_ImpressaoNotaEntradaGandolimPirelva", 9104, nullptr, "P"},
    CasoFormulario{"ex_imprime_nota_entrada_trovila", 9402, nullptr, ""},
    CasoFormulario{"ex_ImprimeNotaEntradaTrovilaNovo", 9401, nullptr, ""},
    CasoFormulario{"ex_imprime_nota_entrada_sondrel", 9101, nullptr, "P"},
    CasoFormulario{"ex_imprime_nota_entrada_sondrel_continuo", 9105, nullptr, "P"},
    CasoFormulario{"ex_imprime_nota_entrada_sondrel_lostreno", 9102, nullptr, "P"},
    CasoFormulario{"ex_imprime_nota_entrada_sondrel_farnelo", 9106, nullptr, "P"},
    CasoFormulario{"ex_imprime_nota_entrada_sondrel_quimbra", 9103, nullptr, "P"},
    CasoFormulario{"ex_imprime_nota_entrada_sondrel_varelda", 9107, nullptr, "P"},
    CasoFormulario{"ex_imprime_nota_entrada_brestovaCP", 9303, nullptr, "P"},
    CasoFormulario{"ex_imprime_nota_entrada_calvesto", 9304, nullptr, "P"},
    CasoFormulario{"ex_imprime_nota_entrada_ferlupa", 9301, nullptr, "PV"},
    CasoFormulario{"ex_ImprimeNotaEntradaJurmelo", 9304, nullptr, "P"},
    CasoFormulario{"ex_imprime_nota_entrada_morvane", 9302, "9101", "PV"},
    // This form asks for the printer on every print, and once more on the component's first.
    CasoFormulario{"ex_imprime_nota_entrada_tusquel", 9304, nullptr, "PP"},
    CasoFormulario{"ex_imprime_nota_entrada_pelbrano", 9403, "9101", "P"}),
    [](const ::testing::TestParamInfo<CasoFormulario>& i) { return std::string(i.param.rotina); });

// --- cancel -----------------------------------------------------------------------------------

struct CasoCancelamento {
    const char* what;
    int utilizaNfe, ambiente, emissor;
    int emitente;             // EMITENTE of the issued document, -1 for none
    const char* informacao;   // the information shown instead of the question, or nullptr
    int resposta;             // answer to the question
    const char* depois;       // SITUACAO/SITUACAO_ANTERIOR afterwards
};

class CancelamentoDaLista : public AcoesLista, public ::testing::WithParamInterface<CasoCancelamento> {};

TEST_P(CancelamentoDaLista, CancelsInTheDatabaseUnlessTheInvoiceBelongsToTheIssuer)
{
    const CasoCancelamento& c = GetParam();
    nfe(c.utilizaNfe, c.ambiente, c.emissor);
    if (c.emitente >= 0)
        run(QStringLiteral("INSERT INTO KORVEL_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, SITUACAO, EMITENTE, SEQUENCIAL_NOTA) VALUES (77, 'A', %1, 9101)")
                .arg(c.emitente));
    run(QStringLiteral("UPDATE KORVEL_MAT.NOTA_ENTRADA SET SITUACAO_ANTERIOR = NULL WHERE SEQUENCIAL_NOTA_ENTRADA = 9101"));
    abre();
    lista->CkbCanceladas->SetChecked(true);
    lista->btnLocalizaClick(lista);
    ASSERT_TRUE(lista->Q_Nota_Entrada->Locate(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"), Variant(qint64(9101))));
    {
        UiScript script;
        if (c.informacao)
            script.ExpectMessage(QString::fromUtf8(c.informacao), mrOk);
        else
            script.ExpectMessage(QStringLiteral("Confirma o cancelamento da Nota de Entrada? "), c.resposta);
        RunHandler(lista, [&] { lista->b_cancela_notaClick(lista); });
    }
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    EXPECT_EQ(situacao(), QString::fromLatin1(c.depois));
    // The list was read again and stays on the invoice, showing what the database holds now.
    EXPECT_EQ(lista->Q_Nota_Entrada->FieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"))->AsInteger(), 9101);
    EXPECT_EQ(lista->Q_Nota_Entrada->FieldByName(QStringLiteral("SITUACAO"))->AsString() + QLatin1Char('/'),
              QString::fromLatin1(c.depois).section(QLatin1Char('/'), 0, 0) + QLatin1Char('/'));
    EXPECT_FALSE(session->inTransaction());
}

INSTANTIATE_TEST_SUITE_P(Browse, CancelamentoDaLista, ::testing::Values(
    CasoCancelamento{"production with the own issuer, document of the issuer", 1, 1, 1, 0,
                     "Para cancelar a(s) nota(s) selecionada(s) utilize o Emissor Korvel.", 0, "A/"},
    CasoCancelamento{"production with the own issuer, document issued here", 1, 1, 1, 1, nullptr, mrYes, "C/A"},
    CasoCancelamento{"production with the own issuer, no issued document", 1, 1, 1, -1, nullptr, mrYes, "C/A"},
    CasoCancelamento{"homologation: the issuer's document goes to the database too", 1, 2, 1, 0, nullptr, mrYes, "C/A"},
    CasoCancelamento{"the clerk answers No", 0, 1, 1, -1, nullptr, mrNo, "A/"}));

TEST_F(AcoesLista, CancellingAKeyThatIsGoneIsAnErrorNotASuccess)
{
    nfe(0, 1, 1);
    abre();
    run(QStringLiteral("DELETE FROM KORVEL_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 9101"));
    run(QStringLiteral("DELETE FROM KORVEL_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 9101"));
    UiScript script;
    script.ExpectMessage(QStringLiteral("Confirma o cancelamento"), mrYes);
    RunHandler(lista, [&] { lista->b_cancela_notaClick(lista); });
    ASSERT_EQ(erros.size(), 1);
    EXPECT_TRUE(erros[0].contains(QStringLiteral("9101"))) << erros[0].toStdString();
}

// --- e-document manager, export, toolbar ----------------------------------------------------------

TEST_F(AcoesLista, TheManagerButtonNeedsAnIssuedDocumentAndOpensTheManagerOnIt)
{
    nfe(0, 1, 1);
    abre();
    {
        UiScript script;
        script.ExpectMessage(QStringLiteral("Nenhum Documento Selecionado ou Documento Não Possui Uma NFe Correspondente!"), mrOk);
        RunHandler(lista, [&] { lista->BtneDoc->Click(); });
    }
    EXPECT_TRUE(erros.isEmpty());

    run(QStringLiteral("INSERT INTO KORVEL_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, SITUACAO, EMITENTE) VALUES (78, 'A', 1)"));
    run(QStringLiteral("UPDATE KORVEL_MAT.NOTA_ENTRADA SET ID_NOTA_FISCAL = 78 WHERE SEQUENCIAL_NOTA_ENTRADA = 9101"));
    lista->btnLocalizaClick(lista);
    ASSERT_TRUE(lista->Q_Nota_Entrada->Locate(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"), Variant(qint64(9101))));
    {
        // The document has no company's view row: the manager says so and is not shown.
        UiScript script;
        script.ExpectMessage(QStringLiteral("Nenhum documento eletrônico (Próprio) a ser gerenciado"), mrOk);
        RunHandler(lista, [&] { lista->eDoc1->Click(); });
        EXPECT_EQ(script.Pending(), 0);
    }
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();

    // Only the list tab offers it, like new, change and delete.
    lista->pgPrincipal->SetActivePage(lista->tsImportacaoXML);
    EXPECT_FALSE(lista->BtneDoc->Enabled());
    lista->pgPrincipal->SetActivePage(lista->tsNotasEntrada);
    EXPECT_TRUE(lista->BtneDoc->Enabled());
}

TEST_F(AcoesLista, TheToolbarShowsTheManagerAndHidesTheListingPrint)
{
    nfe(0, 1, 1);
    abre();
    EXPECT_FALSE(lista->B_Print->isVisible());
    EXPECT_TRUE(lista->BtneDoc->isVisible());
    EXPECT_EQ(lista->BtneDoc->Caption(), QStringLiteral("e&Doc"));
    EXPECT_EQ(lista->BtneDoc->Hint(), QStringLiteral("Abrir gerenciador eDoc"));
    // The manager sits before "Sair", which stays the last button.
    EXPECT_LT(lista->BtneDoc->Left(), lista->B_Sair->Left());
    EXPECT_GT(lista->BtneDoc->Left(), lista->B_Filtro->Left());
    EXPECT_TRUE(lista->btn_ExportaExcelNotaEntrada->isVisible());
    EXPECT_EQ(lista->btn_ExportaExcelNotaEntrada->Hint(), QStringLiteral("Exportar para Excel"));
    EXPECT_LT(lista->btn_ExportaExcelNotaEntrada->Left(), lista->B_Sair->Left());
    const QString png = QDir(test::freshTempDir("invoices_acoes")).filePath("lista.png");
    ASSERT_TRUE(SaveScreenshot(lista, png));
}

// The material receipt and the single-invoice report of the selected invoice have their toolbar
// buttons before "Sair" and their items in the list's menu: the report's dialog opens on the
// invoice, the receipt asks the session's own user to confirm first and prints nothing when the
// confirmation is abandoned.
TEST_F(AcoesLista, TheReceiptAndTheSingleInvoiceReportHaveTheirButtons)
{
    nfe(0, 1, 1);
    abre();
    for (TSpeedButton* b : {lista->b_recibo, lista->BtnImprime1}) {
        ASSERT_TRUE(b);
        EXPECT_TRUE(b->isVisible()) << b->objectName().toStdString();
        EXPECT_LT(b->Left(), lista->B_Sair->Left()) << b->objectName().toStdString();
    }
    EXPECT_EQ(lista->b_recibo->Caption(), QStringLiteral("&Recibo"));
    EXPECT_EQ(lista->BtnImprime1->Caption(), QStringLiteral("Rela&tório"));
    lista->resize(1366, 700);
    ASSERT_TRUE(SaveScreenshot(lista, QDir(test::binaryDir()).filePath(QStringLiteral("invoices_list_receipt_report_buttons.png"))));
    const QString numero = lista->Q_Nota_Entrada->FieldByName(QStringLiteral("NOTA_ENTRADA"))->AsString();
    for (TMenuItem* item : {static_cast<TMenuItem*>(nullptr), lista->NotaEntradaUnica1}) {
        UiScript script;
        script.ExpectModal(QStringLiteral("F_Rel_Nota_Entrada_Unica"), [&](TForm* f) {
            EXPECT_EQ(static_cast<printing::TF_Rel_Nota_Entrada_Unica*>(f)->NotaEntradaID->Text(), numero);
            f->Close();
        });
        if (item)
            item->Click();
        else
            QTest::mouseClick(lista->BtnImprime1, Qt::LeftButton);
        EXPECT_EQ(script.Pending(), 0);
    }
    for (TMenuItem* item : {static_cast<TMenuItem*>(nullptr), lista->Recibo1}) {
        UiScript script;
        script.ExpectModal(QStringLiteral("F_Login_Confirmacao"), [&](TForm* f) {
            auto* l = static_cast<printing::TF_Login_Confirmacao*>(f);
            EXPECT_FALSE(l->Usuario->Enabled()) << "the session's own user confirms";
            l->B_CancelaClick(l);
        });
        if (item)
            item->Click();
        else
            QTest::mouseClick(lista->b_recibo, Qt::LeftButton);
        EXPECT_EQ(script.Pending(), 0);
    }
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

TEST_F(AcoesLista, TheListIsExportedToASpreadsheetWithItsColumns)
{
    nfe(0, 1, 1);
    abre();
    const QString arquivo = QDir(test::freshTempDir("invoices_acoes_xlsx")).filePath("notas.xlsx");
    {
        UiScript script;
        script.ExpectSaveFile(arquivo);
        script.ExpectMessage(QStringLiteral("Exportação do grid concluída."), mrOk);
        RunHandler(lista, [&] { lista->btn_ExportaExcelNotaEntrada->Click(); });
    }
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    const QMap<QString, QString> c = test::xlsxCells(arquivo);
    QStringList titulos;
    for (char col = 'A'; col <= 'E'; ++col)
        titulos << c.value(QStringLiteral("%1%2").arg(QLatin1Char(col)).arg(1));
    EXPECT_EQ(titulos, (QStringList{"Emp.", "Mod.", "Esp.", "Série", "Documento"}));
    QStringList documentos;
    for (int r = 2; r <= lista->Q_Nota_Entrada->RecordCount() + 1; ++r)
        documentos << c.value(QStringLiteral("E%1").arg(r));
    EXPECT_TRUE(documentos.contains(QStringLiteral("4521"))) << documentos.join(',').toStdString();
    EXPECT_EQ(documentos.size(), lista->Q_Nota_Entrada->RecordCount());
}

TEST_F(AcoesLista, AnEmptyListExportsNothing)
{
    nfe(0, 1, 1);
    abre();
    lista->edtDataInicial->SetDate(kDiaDasNotas + 10);
    lista->edtDataFinal->SetDate(kDiaDasNotas + 11);
    lista->btnLocalizaClick(lista);
    ASSERT_TRUE(lista->Q_Nota_Entrada->IsEmpty());
    UiScript script;   // no dialog at all
    RunHandler(lista, [&] { lista->btn_ExportaExcelNotaEntrada->Click(); });
    EXPECT_TRUE(erros.isEmpty());
}

} // namespace

} // namespace invoices_browse_acoes_test
