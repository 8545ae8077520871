#pragma once
// The newer print base: preview, print, export and send on its toolbar (export and send hidden
// until a derived form shows them), the same button guard as the older base, and the export
// routines of the framework: a spreadsheet file, a PDF of a report, and the export dialog.
#include "platform/ui/forms.h"

namespace korvel {
class TQuery;
}
namespace korvel::lang {
class TsiLang;
}
namespace korvel::report {
class TppReport;
}

namespace korvel::framework {

class TPrintDialog;

class TF_Print_Form5 : public ui::TForm {
    Q_OBJECT
public:
    explicit TF_Print_Form5(QWidget* owner = nullptr);

    ui::TPanel* Panel_ToolBar;
    ui::TPanel* Panel_TopToolBar;
    ui::TBevel* Bevel_Panel;
    ui::TToolBar* ToolBar1;
    ui::TSpeedButton* B_Visualiza;
    ui::TSpeedButton* B_Imprime;
    ui::TSpeedButton* B_Exportar;
    ui::TSpeedButton* B_Envia;
    ui::TToolButton* ToolButton7;
    ui::TSpeedButton* B_Sair;
    TPrintDialog* PrintDialog1;
    lang::TsiLang* siLang_F_Print_Form5;

    bool BotaoClicado = false;
    ui::TNotifyEvent EventoVisualizaFilho;
    ui::TNotifyEvent EventoImprimeFilho;
    // Set by derived forms for their own export.
    TQuery* MainTable = nullptr;
    report::TppReport* ppRelatorio = nullptr;
    int QuantidadeColunas = 0;
    int forma_exportar = 0;
    QString caminho;

    // Shows the report in the preview window.
    void Preview(QObject* Sender, report::TppReport* Report);
    // The spreadsheet as the office suite built it: values from the first record on, the first
    // NumeroTotalColunas fields (every field when 0); an empty query gives an empty workbook.
    void exportar_excel(TQuery* Q_Registro, const QString& caminho, int NumeroTotalColunas);
    // The spreadsheet file: a title row and one row per record; offers to open it.
    void exportar_excel2(TQuery* Q_Registro, const QString& caminho);
    void exportar_pdf(report::TppReport* ppRelatorio, const QString& caminho);
    void exportar_relatorio(TQuery* Q_Registro, report::TppReport* ppRelatorio, int NumeroTotalColunas);
    // Opens the file in the desktop's spreadsheet program; a warning when none can be started.
    void AbrePlanilha(const QString& Arquivo);
    void B_ConfiguraClick(QObject* Sender);

    void FormCreate(QObject* Sender);
    void FormShow(QObject* Sender);
    void FormKeyPress(QObject* Sender, QChar& Key);
    void B_SairClick(QObject* Sender);
    void B_VisualizaClick(QObject* Sender);
    void B_ImprimeClick(QObject* Sender);
};

extern TF_Print_Form5* F_Print_Form5;

} // namespace korvel::framework
