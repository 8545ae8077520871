#pragma once
// What the generic search forms share: the toolbar with OK and Cancel, the search panel (field,
// operator, value and case), the grid over the search query, the grid's and the panel's pop-up
// menus, and the rewriting of the wrapped statement at its WHERE and ORDER BY markers.
#include "framework/forms/toolbar_strip.h"
#include "platform/core/variant.h"
#include "platform/ui/forms.h"
#include "platform/ui/grids.h"
#include "platform/ui/menus.h"

namespace korvel {
class TQuery;
class TStrings;
class TDataSource;
}

namespace korvel::framework {

// The operators of the newer search forms' operator box, in their order.
const QStringList& OperadoresPesquisa5();

enum pgStyle { pgSingle = 0, pgWordSearch = 1 };

class TF_PesquisaBase : public ui::TForm {
    Q_OBJECT
public:
    TF_PesquisaBase(QWidget* owner, const QString& name, const QString& searchButton, const QString& searchCaption,
                    const QStringList& operators);

    ui::TPanel* Panel_ToolBar;
    ui::TPanel* Panel_TopToolBar;
    ui::TToolBar* ToolBar1;
    ui::TBevel* Bevel_Panel;
    ui::TSpeedButton* B_OK;
    ui::TSpeedButton* B_Cancela;
    ui::TSpeedButton* B_Busca;        // B_Localiza or B_Pesquisa, as the form names it
    ui::TSpeedButton* B_Tabela;
    ui::TPanel* Panel_Pesquisa;
    ui::TLabel* Label_Campo;
    ui::TLabel* Label_Operador;
    ui::TLabel* Label_Valor;
    ui::TComboBox* CB_Campos;
    ui::TComboBox* CB_Operador;
    ui::TEdit* E_Pesquisa;
    ui::TRadioButton* RB_Maiusculas;
    ui::TRadioButton* RB_Minusculas;
    ui::TRadioButton* RB_Identico;
    ui::TDBGrid* DBGrid1;
    TQuery* Query;
    TDataSource* DataSource1;
    ui::TPopupMenu* PopupMenu1;
    ui::TMenuItem* Pesquisar1;
    ui::TMenuItem* OK1;
    ui::TMenuItem* Cancelar1;
    ui::TPopupMenu* PopupMenu2;
    ui::TMenuItem* Pesquisar2;

    // The comparison of the column expression with the bound value for the chosen operator.
    QString Predicado(const QString& coluna) const;

    void B_OKClick(QObject* Sender);
    void B_CancelaClick(QObject* Sender);

protected:
    // Drops the previous condition and writes the new one after the WHERE marker; reopens.
    void pesquisa();
    // Drops the previous condition of the statement's lines and writes the new one (the value
    // to bind as :pValor goes to padrao); false when no field is chosen or there is no marker.
    bool condicaoPesquisa(TStrings& sql, QString& padrao) const;
    void reabre(const TStrings& sql, const QString& padrao);
    // Replaces the sort after the ORDER BY marker; reopens.
    void ordenaPorTitulo(ui::TColumn* Column);
    // Fills the field list and preselects the given 1-based field and operator.
    void preparaPainel(pgStyle style, const Variant& defaultField, const Variant& defaultOperator, bool dropRowId);
    void mostraPainel(bool on);
    void novaGrade();
    QString valorBusca() const;
};

} // namespace korvel::framework
