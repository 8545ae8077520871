#pragma once
// The preview window of the newer reports: the report on screen with page navigation, zoom and
// printing. The caller sets the report's device to "Screen", creates the window into F_Preview,
// calls Execute and releases the window afterwards.
#include "platform/ui/forms.h"
#include "platform/ui/menus.h"

namespace korvel::report {
class TppReport;
class TQRPreview;
}

namespace korvel::framework {

class TF_Preview : public ui::TForm {
    Q_OBJECT
public:
    explicit TF_Preview(QWidget* owner = nullptr);

    report::TQRPreview* ppViewer1;
    ui::TPanel* Panel1;
    ui::TLabel* L_Status;
    ui::TToolBar* ToolBar1;
    ui::TSpeedButton* B_Sair;
    ui::TSpeedButton* B_Imprime;
    ui::TToolButton* ToolButton1;
    ui::TGroupBox* GroupBox_Paginacao;
    ui::TSpeedButton* SpeedButton3;
    ui::TSpeedButton* SpeedButton4;
    ui::TSpeedButton* SpeedButton5;
    ui::TSpeedButton* SpeedButton6;
    ui::TEdit* NumEdit1;
    ui::TGroupBox* GroupBox_Zoom;
    ui::TComboBox* AdrockComboBox1;
    ui::TPopupMenu* PopupMenu1;
    ui::TMenuItem *Imprime1, *Irparapgina1, *Zoom1, *Sair1;

    // The report has been run to the viewer once in this showing.
    bool Executed = false;

    // Binds the report to the viewer and shows the window modally.
    void Execute(report::TppReport* Report);

    void FormShow(QObject* Sender);
    void AdrockComboBox1Change(QObject* Sender);
    void SpeedButton3Click(QObject* Sender);
    void SpeedButton4Click(QObject* Sender);
    void SpeedButton5Click(QObject* Sender);
    void SpeedButton6Click(QObject* Sender);
    void NumEdit1Enter(QObject* Sender);
    void NumEdit1Exit(QObject* Sender);
    void NumEdit1KeyDown(QObject* Sender, ui::TKey& Key, Qt::KeyboardModifiers Shift);
    void ppViewer1PageChange(QObject* Sender);
    void ppViewer1StatusChange(QObject* Sender);
    void B_ImprimeClick(QObject* Sender);
    void B_SairClick(QObject* Sender);
    void Imprime1Click(QObject* Sender);
    void Irparapgina1Click(QObject* Sender);
    void Zoom1Click(QObject* Sender);
    void Sair1Click(QObject* Sender);

private:
    void vaiParaPagina();
    report::TppReport* report_ = nullptr;
};

extern TF_Preview* F_Preview;

} // namespace korvel::framework
