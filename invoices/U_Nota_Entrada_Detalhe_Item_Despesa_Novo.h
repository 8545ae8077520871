#pragma once
// The trip expenses of the invoice's supplier that no distribution line took yet: the clerk ticks
// some and each becomes a financial-distribution line of the item being edited, the expense
// keeping the line it went to.
#include "framework/bases/C_EntryGrid2.h"

namespace korvel {
class TQuery;
class TUpdateSQL;
class TDataSource;
class TDataSet;
}
namespace korvel::ui {
class TcxGrid;
class TcxGridDBBandedTableView;
class TcxGridColumn;
class TComboBox;
class TEdit;
}

namespace korvel::invoices {

class TF_Nota_Entrada_Detalhe_Item_Despesa_Novo : public framework::TF_EntryGrid2 {
    Q_OBJECT
public:
    explicit TF_Nota_Entrada_Detalhe_Item_Despesa_Novo(QWidget* owner = nullptr);

    ui::TSpeedButton* btnGravar;
    ui::TSpeedButton* btnLocalizar;
    ui::TPanel* pnlPesquisa;
    ui::TComboBox* cbCampo;
    ui::TComboBox* cbOperador;
    ui::TEdit* edPesquisa;
    ui::TcxGrid* cxGrid1;
    ui::TcxGridDBBandedTableView* cxGrid1DBBandedTableView1;
    ui::TcxGridColumn* cxGrid1Selecionado;
    ui::TPanel* pnlRodape;
    ui::TLabel* lblTotal;
    ui::TLabel* lblTotalSelecionado;
    ui::TSpeedButton* btnMarcarTodosImportar;
    ui::TSpeedButton* btnDesmarcarTodosImportar;
    ui::TSpeedButton* btnInverterTodosImportar;
    TQuery* Q_ViagemDespesa;
    TUpdateSQL* upd_ViagemDespesa;
    TDataSource* ds_ViagemDespesa;

    void FormCreate(QObject* Sender);
    void FormShow(QObject* Sender);
    void edPesquisaExit(QObject* Sender);
    void btnLocalizarClick(QObject* Sender);
    void AplicaFiltro(const QString& Condicao);
    QString Predicado(const QString& operador, const QString& valor) const;
    void btnMarcarTodosImportarClick(QObject* Sender);
    void btnDesmarcarTodosImportarClick(QObject* Sender);
    void btnInverterTodosImportarClick(QObject* Sender);
    void btnGravarClick(QObject* Sender);
    void Q_ViagemDespesaAfterOpen(TDataSet* DataSet);
    void ds_ViagemDespesaUpdateData(QObject* Sender);

private:
    // Sets, clears (0/1) or inverts (-1) the tick of every row the grid shows.
    void marca(int como);
    void totaliza();
    bool totalizando_ = false;
};

} // namespace korvel::invoices
