#pragma once
// The older record-edit base form: it edits the current row of its opener's list query in place
// (new, change, delete, consult), saves in a transaction on the shared connection, shows a
// read-only view without the update right and asks before closing with unsaved changes.
#include "framework/forms/toolbar_strip.h"
#include "platform/ui/forms.h"
#include "platform/ui/menus.h"

#include <vector>

namespace korvel {
class TQuery;
namespace lang { class TsiLang; }
}

namespace korvel::framework {

// One entry of the read-only view's record.
struct TSavedObject {
    QObject* SavedObject = nullptr;
    QString SavedClass;
    bool Enabled = false;
    bool ReadOnly = false;
    ui::TNotifyEvent OnShow;
    ui::TNotifyEvent OnEnter;
    ui::TNotifyEvent OnExit;
    ui::TKeyEvent OnKeyDown;
};
// Entry 0 keeps the form's show handler; the others the controls the view changed. It grows
// with the form: there is no fixed number of controls.
using TSavedObjects = std::vector<TSavedObject>;

// Records the state of every exact TSpeedButton (but the close button), TMenuItem (but the close
// item) and TDBGrid of the form and disables them (grids read-only); undone by RestauraObjetos.
void GravaObjetosSomenteLeitura(ui::TForm* form, TSavedObjects& saved, int& count, QObject* keepButton, QObject* keepItem);
void RestauraObjetos(ui::TForm* form, TSavedObjects& saved, int& count);
// True when the current row differs from its stored values (typed, not yet posted).
bool RegistroAlteradoBase(TQuery* table);
// Runs the leave-field handler of the active data-aware edit once, its value already written.
void ExecutaOnExitBase(ui::TForm* form);

class TF_DetailGrid2 : public ui::TForm {
    Q_OBJECT
public:
    explicit TF_DetailGrid2(QWidget* owner = nullptr);

    ui::TPanel* Panel_ToolBar;
    ui::TPanel* Panel_TopToolBar;
    ui::TBevel* Bevel_Panel;
    ui::TToolBar* ToolBar1;
    ui::TSpeedButton* B_Novo;
    ui::TSpeedButton* B_Grava;
    ui::TSpeedButton* B_Sair;
    ui::TPopupMenu* PopupMenu1;
    ui::TMenuItem* Novo1;
    ui::TMenuItem* Grava1;
    ui::TMenuItem* N1;
    ui::TMenuItem* Sair1;
    ui::TPopupMenu* PopupMenu2;
    ui::TMenuItem* Adiciona1;
    ui::TMenuItem* Modifica1;
    ui::TMenuItem* Exclui1;
    lang::TsiLang* siLang_F_DetailGrid2;

    TSavedObjects SavedObjects;
    int SavedObjectsCount = 0;
    bool SaveObjectsNow = false;
    TQuery* MainTable = nullptr;
    ui::TControl* FirstTabField = nullptr;
    bool NO_Insert = false;
    bool NO_Update = false;
    bool NO_Delete = false;
    std::function<void(bool)> OnCommit;

    void NovoRegistro(TQuery*& MTable);
    void AlteraRegistro(TQuery*& MTable);
    void ExcluiRegistro(TQuery*& MTable);
    void ConsultaRegistro(TQuery*& MTable);
    virtual void Novo();
    void Altera();
    virtual void Grava();
    void Cancela();
    void ExecutaOnExit();

    void B_NovoClick(QObject* Sender);
    void B_GravaClick(QObject* Sender);
    void B_SairClick(QObject* Sender);
    void Novo1Click(QObject* Sender);
    void Grava1Click(QObject* Sender);
    void Sair1Click(QObject* Sender);
    void FormCreate(QObject* Sender);
    void FormShow(QObject* Sender);
    void FormActivate(QObject* Sender);
    void FormClose(QObject* Sender, ui::TCloseAction& Action);
    void FormKeyPress(QObject* Sender, QChar& Key);

private:
    void leDireitos();
};

} // namespace korvel::framework
