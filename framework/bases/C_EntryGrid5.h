#pragma once
// The newer browse base form: the list query in a grid with new, change, delete, find, filter
// through criterion rows, listing and close; buttons follow the rights and the list's rows.
#include "framework/forms/toolbar_strip.h"
#include "platform/ui/forms.h"
#include "platform/ui/grids.h"
#include "platform/ui/menus.h"

namespace korvel {
class TQuery;
class TUpdateSQL;
class TDataSet;
class TDataSource;
namespace lang { class TsiLang; }
}
namespace korvel::ui {
class TcxGridTableView;
class TcxGridBandedTableView;
class TcxGridColumn;
}

namespace korvel::framework {

class TF_FiltroGlobal2;

class TF_EntryGrid5 : public ui::TForm {
    Q_OBJECT
public:
    explicit TF_EntryGrid5(QWidget* owner = nullptr);

    ui::TPanel* Template_Panel1;
    ui::TToolBar* ToolBar1;
    ui::TToolButton* Template_Separator1;
    ui::TSpeedButton* B_Novo;
    ui::TSpeedButton* B_Altera;
    ui::TSpeedButton* B_Exclui;
    ui::TToolButton* Template_Separator2;
    ui::TSpeedButton* B_Localiza;
    ui::TSpeedButton* B_Pesquisa_Principal;
    ui::TSpeedButton* B_Filtro;
    ui::TSpeedButton* B_Print;
    ui::TToolButton* Template_Separator3;
    ui::TSpeedButton* B_Sair;
    ui::TPopupMenu* PopupMenu1;
    ui::TMenuItem *Novo1, *Altera1, *Exclui1, *N1, *Filtro1, *Imprime1, *N2, *Sair1;
    TQuery* MainTable;
    TUpdateSQL* UPD_MainTable;
    TDataSource* DS_MainTable;
    TQuery* Q_Criterio_Filtro2;
    TUpdateSQL* Upd_Criterio;
    lang::TsiLang* siLang_F_EntryGrid5;

    TF_FiltroGlobal2* F_FiltroGlobal2 = nullptr;
    bool NO_Insert = false;
    bool NO_Update = false;
    bool NO_Delete = false;
    ui::TDBGrid* Grid = nullptr;
    ui::TcxGridTableView* cxGridTV = nullptr;
    ui::TcxGridBandedTableView* cxGridBandTV = nullptr;
    QString Log_Korvel;

    void CliqueTitulo(ui::TColumn* Column);
    void CliqueTituloCxGrid(ui::TcxGridTableView* pGrid, ui::TcxGridColumn* Column);
    void Ativa_Desativa_Botoes();
    // Empties the destination and appends a copy of every row of the origin, field by position.
    static void CopiaCriterios(TQuery*& Destino, TQuery* Origem);
    void MainTableAfterOpen(TDataSet* DataSet);
    void MainTableAfterPost(TDataSet* DataSet);
    void MainTableAfterDelete(TDataSet* DataSet);

    void B_LocalizaClick(QObject* Sender);
    void B_FiltroClick(QObject* Sender);
    void B_PrintClick(QObject* Sender);
    void B_SairClick(QObject* Sender);
    void B_AlteraClick(QObject* Sender);
    void B_ExcluiClick(QObject* Sender);
    void Novo1Click(QObject* Sender);
    void Altera1Click(QObject* Sender);
    void Exclui1Click(QObject* Sender);
    void Filtro1Click(QObject* Sender);
    void Imprime1Click(QObject* Sender);
    void Sair1Click(QObject* Sender);
    void FormCreate(QObject* Sender);
    void FormShow(QObject* Sender);
    void FormClose(QObject* Sender, ui::TCloseAction& Action);
    void FormDestroy(QObject* Sender);
    void FormKeyPress(QObject* Sender, QChar& Key);
};

} // namespace korvel::framework

namespace korvel::framework {

// The listing hand-off of the newer forms: the grid or view to print and the listing's title.
// Raises while the listing reports are not part of the module.
void ImprimeListagem5(QObject* GradeOuVisao, const QString& titulo);

} // namespace korvel::framework
