#pragma once
// The receivables of the invoice's business partner that the clerk chooses to compensate the
// invoice before its payables are generated.
#include "framework/forms/C_Form.h"
#include "platform/core/variant.h"

namespace korvel {
class TDataSet;
class TDataSource;
class TQuery;
class TUpdateSQL;
}
namespace korvel::ui {
class TcxGrid;
class TcxGridDBTableView;
}

namespace korvel::invoices {

class TF_Nota_Entrada_Detalhe_Titulos_Compensacao : public framework::TF_Single_Form {
    Q_OBJECT
public:
    explicit TF_Nota_Entrada_Detalhe_Titulos_Compensacao(QWidget* owner = nullptr);

    TQuery* Q_Titulo_Compensacao;
    TUpdateSQL* Upd_Titulo_Compensacao;
    TDataSource* DS_Titulo_Compensacao;
    ui::TcxGrid* grdTitulos;
    ui::TcxGridDBTableView* view_Titulo;
    ui::TSpeedButton* b_MarcarTodos;
    ui::TSpeedButton* b_DesmarcarTodos;
    ui::TSpeedButton* b_InverterSelecao;
    ui::TSpeedButton* btnAdiciona;

    double vSequencialNotaEntrada = 0;
    bool InseriuCompensacao = false;

    void FormShow(QObject* Sender);
    void Q_Titulo_CompensacaoBeforeOpen(TDataSet* DataSet);
    void Q_Titulo_CompensacaoAfterOpen(TDataSet* DataSet);
    void b_MarcarTodosClick(QObject* Sender);
    void b_DesmarcarTodosClick(QObject* Sender);
    void b_InverterSelecaoClick(QObject* Sender);
    void btnAdicionaClick(QObject* Sender);
    void B_SairClick(QObject* Sender);

private:
    // Sets SELECIONADO on the rows the grid shows: 1, 0, or (-1) the other value.
    void marca(int valor);
};

extern TF_Nota_Entrada_Detalhe_Titulos_Compensacao* F_Nota_Entrada_Detalhe_Titulos_Compensacao;

} // namespace korvel::invoices
