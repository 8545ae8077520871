#pragma once
// The newer record-edit base form: the same protocol as the older one on its opener's list
// query, with the texts of its questions in the active language, a delete that may be answered
// by the caller and a title-click sort for the derived form's grids.
#include "framework/bases/C_DetailGrid2.h"

namespace korvel::ui {
class TColumn;
}

namespace korvel::framework {

class TF_DetailGrid5 : public ui::TForm {
    Q_OBJECT
public:
    explicit TF_DetailGrid5(QWidget* owner = nullptr);

    ui::TPanel* Panel_ToolBar;
    ui::TPanel* Panel_TopToolBar;
    ui::TBevel* Bevel_Panel;
    ui::TToolBar* ToolBar1;
    ui::TToolButton* Template_Separator1;
    ui::TSpeedButton* B_Novo;
    ui::TSpeedButton* B_Grava;
    ui::TToolButton* Template_Separator2;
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
    lang::TsiLang* siLang_F_DetailGrid5;

    TSavedObjects SavedObjects;
    int SavedObjectsCount = 0;
    bool SaveObjectsNow = false;
    TQuery* MainTable = nullptr;
    ui::TControl* FirstTabField = nullptr;
    std::function<void(bool)> OnCommit;
    bool NO_Insert = false;
    bool NO_Update = false;
    bool NO_Delete = false;

    void NovoRegistro(TQuery*& MTable);
    void AlteraRegistro(TQuery*& MTable);
    // Asks only with Pergunta (the answer becomes Retorno); deletes only when Retorno is Yes (6).
    void ExcluiRegistro(TQuery*& MTable, bool Pergunta, int& Retorno);
    void ConsultaRegistro(TQuery*& MTable);
    void Novo();
    void Altera();
    void Grava();
    void Cancela();
    void ExecutaOnExit();
    void CliqueTitulo(ui::TColumn* Column);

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
