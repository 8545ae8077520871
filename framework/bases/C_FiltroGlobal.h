#pragma once
// The free condition editor of the older browse forms: the user composes a condition over the
// list's fields with operator buttons, chooses sort fields, and gets back a statement that wraps
// the list's base statement. The condition may be edited by hand, but only conditions made of the
// list's fields, operators, literals and parentheses are accepted.
#include "framework/forms/toolbar_strip.h"
#include "platform/core/variant.h"
#include "platform/data/db.h"
#include "platform/ui/forms.h"

#include <map>
#include <vector>

class QListWidgetItem;

namespace korvel {
class TQuery;
}
namespace korvel::ui {
class TListBox;
}

namespace korvel::framework {

// One remembered parameter of the filtered query: value, name and field data type.
struct TParametroFiltro {
    Variant Valor;
    QString Nome;
    int Tipo = 0;
};

// Checks a condition typed into the filter: only the given field names (bare or in double
// quotes), string and number literals, comparison and logical operators, LIKE, BETWEEN, IN,
// IS [NOT] NULL, TO_DATE/UPPER/LOWER/TRUNC/NVL calls, commas and balanced parentheses. Raises
// with a message naming what is not allowed.
void ValidaCondicaoFiltro(const QString& condicao, const QStringList& campos);

class TF_FiltroGlobal : public ui::TForm {
    Q_OBJECT
public:
    explicit TF_FiltroGlobal(QWidget* owner = nullptr);

    ui::TPanel* Panel_ToolBar;
    ui::TPanel* Panel_TopToolBar;
    ui::TToolBar* ToolBar1;
    ui::TBevel* Bevel_Panel;
    ui::TSpeedButton* B_OK;
    ui::TSpeedButton* B_Cancela;
    ui::TPageControl* PageControl1;
    ui::TTabSheet* TabSheet1;
    ui::TTabSheet* TabSheet2;
    ui::TListBox* ListFieldWhere;
    ui::TMemo* MemoWhere;
    ui::TGroupBox* GroupBox1;
    ui::TSpeedButton *SpeedButton1, *SpeedButton2, *SpeedButton3, *SpeedButton4, *SpeedButton5, *SpeedButton6,
        *SpeedButton7, *SpeedButton8, *SpeedButton9, *SpeedButton10, *SpeedButton11, *SpeedButton12, *SpeedButton13,
        *SpeedButton14, *SpeedButton15, *SpeedButton16;
    ui::TListBox* ListFieldOrder;
    ui::TSpeedButton* B_adiciona;
    ui::TSpeedButton* B_Remove;
    ui::TListBox* ListFieldOrderSelect;
    ui::TCheckBox* ckDesc;
    TQuery* Query1;

    TQuery* MTable = nullptr;
    QString StrWhere;
    QString ResultCommand;
    std::vector<TParametroFiltro> ParametersValues;
    int ParametersCount = 0;
    QString SQL_MAINTABLE;
    QString CONDICAO_EXTRA;
    // Captions of the list's columns by field name (upper case), set by the caller: the field
    // lists show a field by its caption, the statement still names the field.
    std::map<QString, QString> Legendas;

    QString Filtro(TQuery*& MainTable, bool Oculto);
    QString Expressao(const QString& titulo, const QString& operador);
    QString ExpressaoLike(int opcao);
    // The chosen sort fields as the statement writes them.
    QString ListaOrdenacao() const;
    // The chosen sort fields by name, in order, each with " desc" when descending.
    QStringList CamposOrdenacao() const;

    void B_OKClick(QObject* Sender);
    void B_CancelaClick(QObject* Sender);
    void B_adicionaClick(QObject* Sender);
    void B_RemoveClick(QObject* Sender);
    void PeriodoClick(QObject* Sender);

private:
    // The typed value as a literal of the selected field's kind; false ends the action.
    bool literal(const QString& value, QString& out);
    TField* campoSelecionado() const;
    void anexa(const QString& text);
    // What a list shows for a field (its caption, or its name), and the field an entry stands for.
    QString legenda(const QString& campo) const;
    QListWidgetItem* item(const QString& campo, bool desc) const;
    static QString campoDoItem(const QListWidgetItem* item);
};

} // namespace korvel::framework
