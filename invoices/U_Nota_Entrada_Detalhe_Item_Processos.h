#pragma once
// The administrative and judicial processes that explain why a social-security retention of an
// incoming-invoice item was not withheld, with the value each one covers.
#include "framework/forms/C_Form5.h"

namespace korvel {
class TQuery;
class TUpdateSQL;
class TDataSource;
class TDataSet;
}
namespace korvel::ui {
class TcxGrid;
class TcxGridDBTableView;
}

namespace korvel::invoices {

class TF_Nota_Entrada_Detalhe_Item_Processos : public framework::TF_Single_Form5 {
    Q_OBJECT
public:
    // The item, the retention kind (a one-letter code) and the company the processes belong to.
    TF_Nota_Entrada_Detalhe_Item_Processos(QObject* AOwner, double pSequencialItemEntrada, const QString& pTipo, double pCodigoEmpresa);

    ui::TcxGrid* grdProcessosItemEntrada;
    ui::TcxGridDBTableView* grdProcessosItemEntradaDBTableView1;
    ui::TSpeedButton* b_add_obj_custo_empenho;
    ui::TSpeedButton* b_exc_obj_custo_empenho;
    TQuery* qryItemProcesso;
    TUpdateSQL* updItemProcesso;
    TDataSource* dsItemProcesso;

    double FSequencialItemEntrada = 0;
    double FCodigoEmpresa = 0;
    QString FTipo;

    void FormShow(QObject* Sender);
    double valorTotalDosProcessos();
    void grdProcessosItemEntradaDBTableView1Column1PropertiesButtonClick(QObject* Sender);
    void b_add_obj_custo_empenhoClick(QObject* Sender);
    void b_exc_obj_custo_empenhoClick(QObject* Sender);
    void B_SairClick(QObject* Sender);
    void qryItemProcessoAfterOpen(TDataSet* DataSet);
    void qryItemProcessoAfterInsert(TDataSet* DataSet);
    void qryItemProcessoBeforePost(TDataSet* DataSet);
    void qryItemProcessoAfterPost(TDataSet* DataSet);
};

} // namespace korvel::invoices
