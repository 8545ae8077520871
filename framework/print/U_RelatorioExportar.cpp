/*
 * Asks for a format and a path and exports a report or its query, reusing the consult form with
 * its B_Localiza button turned into the save button. FormCreate makes the hidden print form,
 * B_LocalizaClick calls its export routines, and FormDestroy frees it. The opener has to set
 * Q_Registro for Excel and ppRelatorio for PDF before the user saves.
 */
#include "framework/print/U_RelatorioExportar.h"

#include "framework/print/C_Print_Form5.h"
#include "platform/ui/services.h"

namespace korvel::framework {

using namespace korvel::ui;

TF_RelatorioExportar* F_RelatorioExportar = nullptr;

TF_RelatorioExportar::TF_RelatorioExportar(QWidget* owner) : TF_Consult_Form5(owner)
{
    setObjectName(QStringLiteral("F_RelatorioExportar"));
    SetCaption(QStringLiteral("Exportar"));
    SetClientSize(460, 160);
    B_Localiza->SetCaption(QStringLiteral("&Salvar"));
    B_Localiza->SetHint(QStringLiteral("Salvar"));
    b_detalhe->SetVisible(false);
    b_imprime->SetVisible(false);

    Label_Formato = new TLabel(this);
    Label_Formato->SetCaption(QStringLiteral("Formato"));
    Label_Formato->SetBounds(16, 60, 70, 20);
    cxComboFormaExportar = new TComboBox(this);
    cxComboFormaExportar->setObjectName(QStringLiteral("cxComboFormaExportar"));
    cxComboFormaExportar->SetStyle(csDropDownList);
    // B_LocalizaClick compares these texts literally, so renaming an entry here without changing
    // it there would make that format export nothing.
    cxComboFormaExportar->SetItems({QStringLiteral("Excel"), QStringLiteral("PDF")});
    cxComboFormaExportar->SetBounds(90, 56, 120, 24);
    Label_Caminho = new TLabel(this);
    Label_Caminho->SetCaption(QStringLiteral("Caminho"));
    Label_Caminho->SetBounds(16, 96, 70, 20);
    caminho = new TEdit(this);
    caminho->setObjectName(QStringLiteral("caminho"));
    caminho->SetBounds(90, 92, 310, 24);
    b_arquivo = new TButton(this);
    b_arquivo->setObjectName(QStringLiteral("b_arquivo"));
    b_arquivo->SetCaption(QStringLiteral("..."));
    b_arquivo->SetBounds(406, 92, 36, 24);

    b_arquivo->OnClick = [this](QObject* s) { b_arquivoClick(s); };
    // This takes the place of any handler the button already had, so B_LocalizaClick calls the
    // inherited one itself.
    B_Localiza->OnClick = [this](QObject* s) { B_LocalizaClick(s); };
    OnCreate = [this](QObject* s) { FormCreate(s); };
    OnShow = [this](QObject* s) { FormShow(s); };
    OnDestroy = [this](QObject* s) { FormDestroy(s); };
}

void TF_RelatorioExportar::FormCreate(QObject* Sender)
{
    TF_Single_Form5::FormCreate(Sender);
    // The export routines live on a print form that is never shown.
    F_Print_Form5 = CreateForm<TF_Print_Form5>(this);
    F_Print_Form5->hide();
}

void TF_RelatorioExportar::FormShow(QObject* Sender)
{
    TF_Single_Form5::FormShow(Sender);
    // Every showing starts on Excel, so a format is selected even if the user never opens the
    // list.
    cxComboFormaExportar->SetItemIndex(0);
}

void TF_RelatorioExportar::FormDestroy(QObject* Sender)
{
    // The test covers a dialog destroyed before the print form was made. Clearing the pointer
    // after Free keeps it from pointing at a released form.
    if (F_Print_Form5) {
        F_Print_Form5->Free();
        F_Print_Form5 = nullptr;
    }
    TF_Single_Form5::FormDestroy(Sender);
}

void TF_RelatorioExportar::b_arquivoClick(QObject*)
{
    FileDialogOptions o;
    o.DefaultExt = QStringLiteral("xlsx");
    o.FileName = caminho->Text();
    QString arquivo;
    // A cancelled dialog leaves the path that was typed before.
    if (SaveDialog(o, arquivo))
        caminho->SetText(arquivo);
}

void TF_RelatorioExportar::B_LocalizaClick(QObject* Sender)
{
    TF_Consult_Form5::B_LocalizaClick(Sender);
    if (caminho->Text().isEmpty()) {
        MessageDlg(QStringLiteral("Não foi informado o caminho para salvar o arquivo. Por favor, verifique!"), mtInformation, {mbOK});
        caminho->SetFocus();
        return;
    }
    // The two formats export different sources: PDF takes the report, Excel takes the rows of the
    // query.
    if (cxComboFormaExportar->Text() == QLatin1String("PDF"))
        F_Print_Form5->exportar_pdf(ppRelatorio, caminho->Text() + QStringLiteral(".pdf"));
    else if (cxComboFormaExportar->Text() == QLatin1String("Excel"))
        F_Print_Form5->exportar_excel2(Q_Registro, caminho->Text());
}

} // namespace korvel::framework
