#pragma once
// The due dates of one incoming invoice: every payable title of the invoice, also those that pay
// it through due-date links, with what is open and what was paid.
#include "framework/forms/C_Form5.h"
#include "platform/core/variant.h"

namespace korvel {
class TDataSet;
class TDataSource;
class TQuery;
}
namespace korvel::ui {
class TDBGrid;
}

namespace korvel::payables {

class TF_Titulo_Pagar_Vencimentos_Notas_Entrada : public framework::TF_Single_Form5 {
    Q_OBJECT
public:
    explicit TF_Titulo_Pagar_Vencimentos_Notas_Entrada(QWidget* owner = nullptr);

    Variant pb_Sequencial_Nota_Entrada;
    TQuery* Q_VencimentosNotaEntrada;
    TDataSource* DS_VencimentosNotaEntrada;
    ui::TDBGrid* DBGrid1;

    void FormShow(QObject* Sender);
    void Q_VencimentosNotaEntradaBeforeOpen(TDataSet* DataSet);
    void Q_VencimentosNotaEntradaAfterOpen(TDataSet* DataSet);
};

} // namespace korvel::payables
