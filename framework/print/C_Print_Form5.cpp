/*
 * Runs the newer print dialog, with texts in three languages, and the framework's export routines.
 * Both spreadsheet exports go through one helper that puts a grid view over the query and writes
 * it as XLSX, while the PDF export points the report at a file and prints it. Preview and the
 * export dialog follow one pattern: create the form into its global pointer, run it, then free it
 * and null the pointer, also on an exception. The guard on the preview and print buttons goes on
 * in FormCreate, so derived handlers must be in place before OnCreate fires.
 */
#include "framework/print/C_Print_Form5.h"

#include "framework/bases/C_Consult_Form5.h"
#include "framework/bases/translation.h"
#include "framework/files/U_Rotinas_BD_Arquivos.h"
#include "framework/files/U_Rotinas_BD_Exportacao.h"
#include "framework/forms/cursor_espera.h"
#include "framework/forms/enter_key_rule.h"
#include "framework/forms/toolbar_strip.h"
#include "framework/print/C_Print_Form.h"
#include "framework/print/U_Preview.h"
#include "framework/print/U_RelatorioExportar.h"
#include "platform/data/query.h"
#include "platform/lang/silang.h"
#include "platform/report/report.h"
#include "platform/ui/cxgrid_db.h"
#include "platform/ui/services.h"

#include <QFileInfo>
#include <memory>

namespace korvel::framework {

using namespace korvel::ui;

// The constructor does not set it; it stays null until other code assigns it.
TF_Print_Form5* F_Print_Form5 = nullptr;

namespace {

// The languages are told apart by position alone, so each entry must keep the order Portuguese,
// Spanish, English.
QStringList sp(const QString& pt, const QString& es, const QString& en) { return {pt, es, en}; }

// A bare control name is the key of its caption, the name with ".Hint" that of its hint, and
// "Caption" that of the window title, which FormCreate fetches separately. The constructor and
// FormCreate both use this one table.
const std::vector<TranslationEntry>& tabelaPrintForm5()
{
    static const std::vector<TranslationEntry> t = {
        {QStringLiteral("B_Visualiza"), sp(QStringLiteral("&Visualiza"), QStringLiteral("&Ver"), QStringLiteral("&View"))},
        {QStringLiteral("B_Imprime"), sp(QStringLiteral("&Imprime"), QStringLiteral("&Imprime"), QStringLiteral("&Print"))},
        {QStringLiteral("B_Envia"), sp(QStringLiteral("&Envia"), QStringLiteral("&Envia"), QStringLiteral("&Send"))},
        {QStringLiteral("B_Sair"), sp(QStringLiteral("&Sair"), QStringLiteral("&Salir"), QStringLiteral("E&xit"))},
        {QStringLiteral("B_Visualiza.Hint"), sp(QStringLiteral("Exibir o relatório em vídeo"), QStringLiteral("Vea el informe en video"),
                                                QStringLiteral("View the report on video"))},
        {QStringLiteral("B_Imprime.Hint"), sp(QStringLiteral("Imprimir o relatório"), QStringLiteral("Imprimir el informe"),
                                              QStringLiteral("Print the report"))},
        {QStringLiteral("B_Envia.Hint"), sp(QStringLiteral("Enviar E-mail"), QStringLiteral("Enviar correo"), QStringLiteral("Send E-mail"))},
        {QStringLiteral("B_Sair.Hint"), sp(QStringLiteral("Fechar a janela"), QStringLiteral("Cierre la ventana"),
                                           QStringLiteral("Close the window"))},
        {QStringLiteral("Caption"), sp(QStringLiteral("Relatorio"), QStringLiteral("Reporte"), QStringLiteral("Report"))},
    };
    return t;
}

const QString kSucesso = QStringLiteral("Relatório exportado com sucesso");

// The overwrite question of the exports; true to go on.
bool podeGravar(const QString& arquivo)
{
    // A free name needs no question. For a taken one only Yes lets the export go on; any other way
    // out of the message counts as a refusal.
    if (!QFileInfo::exists(arquivo))
        return true;
    return MessageDlg(QStringLiteral("O Arquivo informado já existe. ") + QLatin1Char('\n')
                          + QStringLiteral("Deseja sobrescrever o arquivo existente?"),
                      mtWarning, {mbYes, mbNo}) == mrYes;
}

// A view over the query with one column per field (the first count of them), captioned by the
// fields' display names, for the grid export to write.
void gravaPlanilha(TQuery* q, const QString& arquivo, int count)
{
    // Parent of the data source and the view, so both go away on return and also when the export
    // throws. The query is not its child and stays with the caller.
    QObject dono;
    auto* ds = new TDataSource(&dono);
    ds->SetDataSet(q);
    auto* view = new TcxGridDBTableView(&dono, QStringLiteral("Planilha"));
    view->DataController()->SetDataSource(ds);
    // The second bound cuts a count larger than the query's fields, and a count of 0 gives a view
    // without columns.
    for (int i = 0; i < count && i < q->FieldCount(); ++i) {
        TField* f = q->Fields(i);
        TcxGridColumn* c = view->CreateColumn(f->FieldName());
        c->SetFieldName(f->FieldName());
        c->SetCaption(f->DisplayName());
        // Eight units per character with three characters to spare, but at least 64: a title of 4
        // characters gives 56 and is raised to 64, one of 10 gives 104.
        c->SetWidth(std::max(64, 8 * int(f->DisplayName().size() + 3)));
    }
    // Moves the caller's own query, and nothing here takes it back to the record it was on.
    q->First();
    U_Rotinas_BD::ExportaViewXLSX(view, arquivo);
}

} // namespace

TF_Print_Form5::TF_Print_Form5(QWidget* owner) : TForm(owner)
{
    setObjectName(QStringLiteral("F_Print_Form5"));
    SetCaption(QStringLiteral("Relatorio"));
    SetBorderStyle(bsSingle);
    SetBorderIcons(biSystemMenu);
    SetKeyPreview(true);
    SetPosition(poScreenCenter);
    SetClientSize(480, 300);
    InstallToolbarStrip(this, 87, 26, false);
    B_Visualiza = AddToolbarButton(ToolBar1, QStringLiteral("B_Visualiza"), QStringLiteral("&Visualiza"),
                                   QStringLiteral("Exibir o relatório em vídeo"));
    B_Imprime = AddToolbarButton(ToolBar1, QStringLiteral("B_Imprime"), QStringLiteral("&Imprime"), QStringLiteral("Imprimir o relatório"));
    B_Exportar = AddToolbarButton(ToolBar1, QStringLiteral("B_Exportar"), QStringLiteral("E&xportar"), QStringLiteral("Exportar"));
    // No click handler is bound here to this button or to B_Envia, so a derived form that shows
    // one must also assign its OnClick.
    B_Exportar->SetVisible(false);
    B_Envia = AddToolbarButton(ToolBar1, QStringLiteral("B_Envia"), QStringLiteral("&Envia"), QStringLiteral("Enviar E-mail"));
    B_Envia->SetVisible(false);
    ToolButton7 = new TToolButton(ToolBar1);
    ToolButton7->setObjectName(QStringLiteral("ToolButton7"));
    ToolBar1->Place(ToolButton7);
    B_Sair = AddToolbarButton(ToolBar1, QStringLiteral("B_Sair"), QStringLiteral("&Sair"), QStringLiteral("Fechar a janela"),
                              ToolbarGlyph::Close);
    PrintDialog1 = new TPrintDialog(this);
    PrintDialog1->setObjectName(QStringLiteral("PrintDialog1"));
    // Has to exist before FormCreate, which reads the translated texts from it.
    siLang_F_Print_Form5 = CriaTabelaTraducao(this, QStringLiteral("siLang_F_Print_Form5"), tabelaPrintForm5());

    B_Visualiza->OnClick = [this](QObject* s) { B_VisualizaClick(s); };
    B_Imprime->OnClick = [this](QObject* s) { B_ImprimeClick(s); };
    B_Sair->OnClick = [this](QObject* s) { B_SairClick(s); };
    OnCreate = [this](QObject* s) { FormCreate(s); };
    OnShow = [this](QObject* s) { FormShow(s); };
    OnKeyPress = [this](QObject* s, QChar& k) { FormKeyPress(s, k); };
}

void TF_Print_Form5::FormCreate(QObject*)
{
    ProcessMessages();
    AplicaTraducao(this, siLang_F_Print_Form5, tabelaPrintForm5());
    // A derived dialog's own caption stays; the base's is translated.
    if (Caption() == QLatin1String("Relatorio"))
        SetCaption(siLang_F_Print_Form5->GetText(QStringLiteral("Caption")));
    // Guards whatever handlers the buttons hold at this moment; one assigned to OnClick later
    // would run without the guard.
    ProtegeBotoesImpressao(this, B_Visualiza, B_Imprime, BotaoClicado, EventoVisualizaFilho, EventoImprimeFilho);
}

void TF_Print_Form5::FormShow(QObject*) {}
void TF_Print_Form5::FormKeyPress(QObject*, QChar& Key) { ApplyEnterKeyRule(this, Key, EnterKeyVariant::C); }
void TF_Print_Form5::B_SairClick(QObject*) { Close(); }
// An empty default, like the print one below: derived forms replace it through OnClick, since it
// is not virtual.
void TF_Print_Form5::B_VisualizaClick(QObject*) {}
void TF_Print_Form5::B_ImprimeClick(QObject*) {}
void TF_Print_Form5::B_ConfiguraClick(QObject*) { PrintDialog1->Execute(); }

void TF_Print_Form5::Preview(QObject*, report::TppReport* Report)
{
    // The report keeps this device after the preview, so code that prints it later has to choose
    // its own, as exportar_pdf does.
    Report->DeviceType = QStringLiteral("Screen");
    F_Preview = CreateForm<TF_Preview>();
    try {
        // The window is freed as soon as this returns, so Execute must not come back before the
        // preview is finished.
        F_Preview->Execute(Report);
    } catch (...) {
        F_Preview->Free();
        F_Preview = nullptr;
        throw;
    }
    F_Preview->Free();
    // Cleared so that other users of the global pointer do not reach a freed window.
    F_Preview = nullptr;
}

void TF_Print_Form5::AbrePlanilha(const QString& Arquivo)
{
    if (U_Rotinas_BD::AbreArquivo(Arquivo))
        return;
    MessageBox(QStringLiteral("Não foi possível iniciar o Microsoft Excel ou o OpenOffice.") + QLatin1Char('\n')
                   + QStringLiteral("Verifique se algum destes softwares estão instalado!"),
               QStringLiteral(".:: Advertência ::."), MB_OK | MB_ICONWARNING);
}

// Unlike exportar_excel it takes every field, writes the titles even when there are no records,
// asks nothing before writing and turns a failure into a message.
void TF_Print_Form5::exportar_excel2(TQuery* Q_Registro, const QString& caminho)
{
    try {
        gravaPlanilha(Q_Registro, caminho, Q_Registro->FieldCount());
    } catch (const std::exception&) {
        MessageDlg(QStringLiteral("Erro ao Gerar Arquivo! Por favor verifique se esta instalado o programa: Office ou OpenOffice."),
                   mtInformation, {mbOK});
        // Leaves before the offer to open the file. The method returns nothing, so the caller does
        // not learn that the export failed.
        return;
    }
    if (MessageBox(QStringLiteral("Exportação concluída! ") + QLatin1Char('\n') + QStringLiteral("Deseja visualizar a planilha?"),
                   QStringLiteral(".:: Processo Concluído ::."), MB_YESNO | MB_ICONQUESTION) == IDYES)
        AbrePlanilha(caminho);
}

// Asks before overwriting, and a refusal ends it silently. An exception from the export goes on to
// the caller, so the success message appears only after the file was written.
void TF_Print_Form5::exportar_excel(TQuery* Q_Registro, const QString& caminho, int NumeroTotalColunas)
{
    if (!podeGravar(caminho))
        return;
    {
        // Lives only in this inner block, so the wait cursor is gone before the message opens, and
        // also when the export throws.
        CursorEspera cursor;
        // For a query of 12 fields, 0 or a negative number gives 12 and 5 gives 5; 20 passes here
        // but is cut to 12 in gravaPlanilha.
        const int colunas = NumeroTotalColunas > 0 ? NumeroTotalColunas : Q_Registro->FieldCount();
        // The titles go in with the first record: without records the workbook stays empty.
        gravaPlanilha(Q_Registro, caminho, Q_Registro->IsEmpty() ? 0 : colunas);
    }
    MessageDlg(kSucesso, mtInformation, {mbOK});
}

void TF_Print_Form5::exportar_pdf(report::TppReport* ppRelatorio, const QString& caminho)
{
    if (!podeGravar(caminho))
        return;
    // Device, file name and the suppressed print dialog must all be set before Print. They stay on
    // the report afterwards.
    ppRelatorio->DeviceType = QStringLiteral("PDFFile");
    ppRelatorio->TextFileName = caminho;
    ppRelatorio->ShowPrintDialog = false;
    ppRelatorio->Print();
    MessageDlg(kSucesso, mtInformation, {mbOK});
}

void TF_Print_Form5::exportar_relatorio(TQuery* Q_Registro, report::TppReport* ppRelatorio, int NumeroTotalColunas)
{
    F_RelatorioExportar = CreateForm<TF_RelatorioExportar>();
    try {
        // The dialog works on the caller's query and report, which must therefore stay alive until
        // ShowModal returns. They are handed over before it opens.
        F_RelatorioExportar->Q_Registro = Q_Registro;
        F_RelatorioExportar->ppRelatorio = ppRelatorio;
        F_RelatorioExportar->NumeroTotalColunas = NumeroTotalColunas;
        F_RelatorioExportar->ShowModal();
    } catch (...) {
        F_RelatorioExportar->Free();
        F_RelatorioExportar = nullptr;
        throw;
    }
    F_RelatorioExportar->Free();
    F_RelatorioExportar = nullptr;
}

} // namespace korvel::framework
