#pragma once
// Search 1: the caller's own query, narrowed through its :WordSearch parameter; OK keeps every
// column of the chosen row for GetResults.
#include "framework/forms/toolbar_strip.h"
#include "platform/core/variant.h"
#include "platform/ui/forms.h"
#include "platform/ui/grids.h"
#include "platform/ui/menus.h"

#include <vector>

namespace korvel {
class TQuery;
class TDataSource;
}

namespace korvel::framework {

class TF_PesquisaGlobal : public ui::TForm {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal(QWidget* owner = nullptr);

    ui::TPanel* Panel_ToolBar;
    ui::TPanel* Panel_TopToolBar;
    ui::TToolBar* ToolBar1;
    ui::TBevel* Bevel_Panel;
    ui::TSpeedButton* B_OK;
    ui::TSpeedButton* B_Cancela;
    ui::TSpeedButton* B_Pesquisa;
    ui::TSpeedButton* B_Tabela;
    ui::TPanel* Panel_Pesquisa;
    ui::TEdit* E_Pesquisa;
    ui::TRadioButton* RB_Conteudo;
    ui::TRadioButton* RB_Iniciado;
    ui::TRadioButton* RB_Finalizado;
    ui::TDBGrid* DBGrid1;
    TQuery* Query;
    TDataSource* DataSource1;
    ui::TPopupMenu* PopupMenu1;
    ui::TMenuItem *Pesquisar1, *OK1, *Cancelar1;
    ui::TPopupMenu* PopupMenu2;
    ui::TMenuItem* Pesquisar2;

    int ResultField = 1;
    bool WordSearch = false;
    std::vector<Variant> Results;

    void Open(Variant& Result);
    Variant GetResults(int Index) const;

    void B_OKClick(QObject* Sender);
    void B_CancelaClick(QObject* Sender);
    void B_PesquisaClick(QObject* Sender);
    void FormShow(QObject* Sender);
    void DBGrid1TitleClick(ui::TColumn* Column);

private:
    QString padrao(const QString& text) const;
};

extern TF_PesquisaGlobal* F_PesquisaGlobal;

} // namespace korvel::framework
