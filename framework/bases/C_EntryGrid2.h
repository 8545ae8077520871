#pragma once
// The older browse base form: a list query in a grid with new, change, delete, filter, listing
// and close; screen rights read at show time, filters rebuilt from the base statement and a sort
// by the clicked column title.
#include "framework/forms/toolbar_strip.h"
#include "platform/ui/forms.h"
#include "platform/ui/grids.h"
#include "platform/ui/menus.h"

namespace korvel {
class TQuery;
}
namespace korvel::ui {
class TcxGridTableView;
class TcxGridBandedTableView;
}

namespace korvel::framework {

class TF_EntryGrid2 : public ui::TForm {
    Q_OBJECT
public:
    explicit TF_EntryGrid2(QWidget* owner = nullptr);

    ui::TPanel* Panel_ToolBar;
    ui::TPanel* Panel_TopToolBar;
    ui::TBevel* Bevel_Panel;
    ui::TToolBar* ToolBar1;
    ui::TSpeedButton* B_Novo;
    ui::TSpeedButton* B_Altera;
    ui::TSpeedButton* B_Exclui;
    ui::TToolButton* ToolButton5;
    ui::TSpeedButton* B_Filtro;
    ui::TSpeedButton* B_Print;
    ui::TToolButton* ToolButton6;
    ui::TSpeedButton* B_Sair;
    ui::TPopupMenu* PopupMenu1;
    ui::TMenuItem *Novo1, *Altera1, *Exclui1, *N1, *Filtro1, *Imprime1, *N2, *Sair1, *N3, *Permisses1;

    QString SQL_INICIAL_Filtro;
    QString ULTIMO_CRITERIO_Filtro;
    QString ULTIMO_ORDER_BY_Filtro;
    QString ULTIMA_CONDICAO_EXTRA;
    // The statement of the last filter applied (built on SQL_INICIAL_Filtro), empty while none was:
    // a form that restores its list's statement before each reload starts from it, so that the
    // filter the dialog still shows stays on the list.
    QString SQL_FILTRADO;
    bool NO_Insert = false;
    bool NO_Update = false;
    bool NO_Delete = false;
    TQuery* MainTableFiltro = nullptr;
    ui::TDBGrid* Grid = nullptr;
    ui::TcxGridTableView* cxGridTV = nullptr;
    ui::TcxGridBandedTableView* cxGridBandTV = nullptr;
    TQuery* MainTable = nullptr;
    QString Log_Korvel;

    void SetMaintableFiltro(TQuery* Query) { MainTableFiltro = Query; }
    QString GetCriterioFiltro() const { return ULTIMO_CRITERIO_Filtro; }
    QString GetSQLPrincipal() const { return SQL_INICIAL_Filtro; }
    // The list's statement with the remembered filter: the filtered one, else the given design.
    QString SQLComFiltro(const QString& design) const { return SQL_FILTRADO.isEmpty() ? design : SQL_FILTRADO; }
    void AplicaFiltro(const QString& Condicao);
    void AtualizaValueFields(const QString& pChaveUnica);
    void OnCliqueTitulo(ui::TColumn* Column);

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
    void FormDestroy(QObject* Sender);
    void FormKeyPress(QObject* Sender, QChar& Key);

private:
    void filtra(bool oculto, const QString& condicao);
};

// The title-click sort without direction, for the grids of record-edit forms.
void OrdenaGridPorColuna(ui::TDBGrid*& Grid, ui::TColumn* Column);

// The listing of the first of the grid and views that is set, titled, in the preview.
void ImprimeListagem(const QString& titulo, ui::TDBGrid* Grid, ui::TcxGridTableView* cxGridTV,
                     ui::TcxGridBandedTableView* cxGridBandTV);

} // namespace korvel::framework
