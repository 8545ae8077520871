#pragma once
// The older print base: a dialog with preview, print and close on its toolbar. The preview and
// print buttons are guarded: a click while the first one's work runs does nothing.
#include "platform/ui/forms.h"
#include "platform/ui/menus.h"

namespace korvel::ui {
class TSpeedButton;
}

namespace korvel::framework {

class TPrintDialog;

// The guard both print bases put on their preview and print buttons: the focus leaves the active
// control first (an edit writes its value), a click while the kept handler runs ends silently,
// and the flag is cleared after the handler, also when it fails.
void ExecutaBotaoProtegido(ui::TForm* form, bool& BotaoClicado, const ui::TNotifyEvent& Evento, QObject* Sender);
// Keeps the derived form's click handlers of the preview and print buttons in the two events and
// puts the guard in front of them; the flag starts cleared.
void ProtegeBotoesImpressao(ui::TForm* form, ui::TSpeedButton* B_Visualiza, ui::TSpeedButton* B_Imprime, bool& BotaoClicado,
                            ui::TNotifyEvent& EventoVisualizaFilho, ui::TNotifyEvent& EventoImprimeFilho);

class TF_Print_Form : public ui::TForm {
    Q_OBJECT
public:
    explicit TF_Print_Form(QWidget* owner = nullptr);

    ui::TPanel* Panel_ToolBar;
    ui::TPanel* Panel_TopToolBar;
    ui::TBevel* Bevel_Panel;
    ui::TToolBar* ToolBar1;
    ui::TSpeedButton* B_Visualiza;
    ui::TSpeedButton* B_Imprime;
    ui::TToolButton* ToolButton7;
    ui::TSpeedButton* B_Sair;
    TPrintDialog* PrintDialog1;
    ui::TPopupMenu* PopupMenu1;
    ui::TMenuItem *Visualiza1, *Imprime1, *N1, *Sair1;

    bool BotaoClicado = false;
    ui::TNotifyEvent EventoVisualizaFilho;
    ui::TNotifyEvent EventoImprimeFilho;

    void FormCreate(QObject* Sender);
    void FormShow(QObject* Sender);
    void FormKeyPress(QObject* Sender, QChar& Key);
    void B_SairClick(QObject* Sender);
    void B_VisualizaClick(QObject* Sender);
    void B_ImprimeClick(QObject* Sender);
    void B_ConfiguraClick(QObject* Sender);
};

} // namespace korvel::framework
