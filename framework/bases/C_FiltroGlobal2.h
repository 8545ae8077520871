#pragma once
// The criteria filter of the newer browse forms: rows of connector, field, operator and one or
// two values, written into the list query's own statement after its WHERE marker. Every typed
// value becomes a literal of its field's kind, so it never changes the statement's structure.
#include "framework/forms/toolbar_strip.h"
#include "platform/core/variant.h"
#include "platform/ui/forms.h"

#include <vector>

namespace korvel {
class TQuery;
class TUpdateSQL;
class TDataSet;
class TDataSource;
class TField;
}
namespace korvel::ui {
class TDBComboBox;
class TDBEdit;
}

namespace korvel::framework {

class TDBCtrlGrid;
class TDBNavigator;

// Makes the query an in-memory table of criterion rows: a statement that selects no row, cached
// updates and an update object whose statements are comments. Returns the update object.
TUpdateSQL* CriaConsultaCriterios(TQuery* q);

// A typed value as a literal of the field's kind: quoted text (inner quotes doubled), a date
// through TO_DATE, a number as a numeric literal. Raises when the value does not fit a number
// field; returns false (after "Data Inválida!") for a value that is not a date.
bool LiteralCriterio(TField* campo, const QString& valor, QString& literal);

class TF_FiltroGlobal2 : public ui::TForm {
    Q_OBJECT
public:
    explicit TF_FiltroGlobal2(QWidget* owner = nullptr);

    ui::TPanel* Panel_ToolBar;
    ui::TPanel* Panel_TopToolBar;
    ui::TToolBar* ToolBar1;
    ui::TBevel* Bevel_Panel;
    ui::TSpeedButton* B_OK;
    ui::TSpeedButton* B_Cancela;
    ui::TLabel *Label5, *Label1, *Label2, *Label3;
    TDBCtrlGrid* DBCtrlGrid1;
    ui::TDBComboBox* DBComboBox3;
    ui::TDBComboBox* DBComboBox1;
    ui::TDBComboBox* DBComboBox2;
    ui::TDBEdit* DBEdit1;
    ui::TDBEdit* DBEdit2;
    TDBNavigator* DBNavigator1;
    TQuery* Q_Criterio;
    TUpdateSQL* Upd_Criterio;
    TDataSource* DS_Criterio;
    TQuery* QryTeste;

    std::vector<Variant> ParametersValues;
    QString CampoDefault;
    bool OK = false;

    void Filtro(TQuery*& MTable);

    void Q_CriterioAfterInsert(TDataSet* DataSet);
    void DBComboBox2Change(QObject* Sender);
    void DBEdit1Click(QObject* Sender);
    void DBEdit2Click(QObject* Sender);
    void B_OK1Click(QObject* Sender);
    void B_Cancela1Click(QObject* Sender);

private:
    QString operador() const;
    void daParametros(TQuery* q) const;
};

} // namespace korvel::framework
