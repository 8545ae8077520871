#pragma once
// "Exportação de Produtos Expedidos": moves the boxes shipped with a reader (one batch row per box)
// from one sales order to another and back, each box re-attached to the target order's item for
// its product. Either order may live in this database ("LOCAL") or in the master database reached
// through the link MASTER ("REMOTO"); a move between the two recreates the box on the other side.
// The label control keeps which boxes stand in another order than their own.
#include "framework/forms/C_Form.h"

#include <memory>

namespace korvel {
class TDataSource;
class TQuery;
} // namespace korvel

namespace korvel::ui {
class TEdit;
class TLabel;
class TPanel;
class TSpeedButton;
class TcxGrid;
class TcxGridDBTableView;
} // namespace korvel::ui

namespace korvel::edoc {

class TF_ExportacaoProdutosExpedidos : public framework::TF_Single_Form {
    Q_OBJECT
public:
    explicit TF_ExportacaoProdutosExpedidos(QWidget* owner = nullptr);
    ~TF_ExportacaoProdutosExpedidos() override;

    // Prepares a cancellation's transfer and shows the form (unless an undo is under way).
    void SetarPedidoOrigemDestino(double AOrigem, double ADestino);
    // Every box of the destination order back to the origin order, without showing the form;
    // false when that cannot be done automatically.
    bool DesfazerTransferenciaPedidoOrigemDestino(double AOrigem, double ADestino);
    void HabilitaBotoesTransferencia();
    // Moves the selected boxes (all with `todos`) of the source list to the target order.
    void TransferirEtiquetas(ui::TcxGridDBTableView* origem, ui::TcxGridDBTableView* destino, double pedidoOrigem,
                             double pedidoDestino, double itemDestino, const QString& linkOrigem, const QString& linkDestino,
                             bool todos);
    // Deletes the control row of the box recording these two orders, in either direction.
    bool ExcluiControleEtiqueta(const QString& caixa, double origem, double destino);

    void FormCreate(QObject* Sender);
    void FormShow(QObject* Sender);
    void FormClose(QObject* Sender);
    void nedtPedOrigemExit(QObject* Sender);
    void nedtPedDestinoExit(QObject* Sender);
    void Edt_ItemOrigemExit(QObject* Sender);
    void Edt_ItemDestinoExit(QObject* Sender);
    void btnPsqPedOrigemClick(QObject* Sender);
    void btnPsqPedDestinoClick(QObject* Sender);
    void b_item_origemClick(QObject* Sender);
    void b_item_destinoClick(QObject* Sender);
    void btnOrigemDestinoClick(QObject* Sender);
    void btnOrigemDestinoTodosClick(QObject* Sender);
    void btnDestinoOrigemClick(QObject* Sender);
    void btnDestinoOrigemTodosClick(QObject* Sender);

    // The rows of a list the clerk selected (record indexes), and a selection made by code.
    QList<int> linhasSelecionadas(ui::TcxGridDBTableView* view) const;
    void selecionaLinhas(ui::TcxGridDBTableView* view, const QList<int>& registros);

    double pedidoOrigemAntigo = 0;
    double pedidoDestinoAntigo = 0;
    double nSeqItemPedidoDestino = 0;
    double nSeqItemPedidoOrigem = 0;
    double nTodos = 0;
    QString link_PedidoOrigem;
    QString link_PedidoDestino;
    bool vSimilarComposicao = true;
    bool vDesfazerTransferenciaPedido = false;
    bool executandoDevolucao = false;
    bool executandoCancelamentoNFe = false;
    bool vFinalizadaTransferencia = false;

    ui::TPanel* Panel4;
    ui::TPanel* Panel3;
    ui::TPanel* Panel5;
    ui::TEdit* nedtPedOrigem;
    ui::TEdit* nedtPedDestino;
    ui::TSpeedButton* btnPsqPedOrigem;
    ui::TSpeedButton* btnPsqPedDestino;
    ui::TLabel* lblPedidoOrigem;
    ui::TLabel* lblPedidoDestino;
    ui::TEdit* Edt_ItemOrigem;
    ui::TEdit* Edt_ItemDestino;
    ui::TSpeedButton* b_item_origem;
    ui::TSpeedButton* b_item_destino;
    ui::TLabel* lb_ItemOrigem;
    ui::TLabel* Lb_ItemDestino;
    ui::TSpeedButton* btnOrigemDestino;
    ui::TSpeedButton* btnOrigemDestinoTodos;
    ui::TSpeedButton* btnDestinoOrigem;
    ui::TSpeedButton* btnDestinoOrigemTodos;
    ui::TcxGrid* cxGridOrigem;
    ui::TcxGrid* cxGridDestino;
    ui::TcxGridDBTableView* cxGridOrigemDBTableView1;
    ui::TcxGridDBTableView* cxGridDestinoDBTableView1;
    TQuery* Q_Origem;
    TQuery* Q_Destino;
    TDataSource* DS_Origem;
    TDataSource* DS_Destino;

private:
    bool mostrando() const;
    // The lookup of an order in a location; true when found, with its customer's name.
    bool achaPedido(double pedido, bool remoto, bool destino, QString& cliente);
    bool pedidoComposto(double pedido, bool remoto);
    bool pedidoSimilar(double pedido, bool remoto);
    void abreLista(TQuery* lista, const QString& link, double pedido, double produto);
    void controleEtiqueta(const QString& caixa, double origem, double destino);
    // The checks before a move (key lists cleared, a selection, both orders, not invoiced).
    bool verificaTransferencia(ui::TcxGridDBTableView* origem, double pedidoOrigem, double pedidoDestino, bool todos);
    void moveEtiquetas(ui::TcxGridDBTableView* origem, double pedidoOrigem, double pedidoDestino, double itemDestino,
                       const QString& linkOrigem, const QString& linkDestino, bool propria);
};

extern TF_ExportacaoProdutosExpedidos* F_ExportacaoProdutosExpedidos;

} // namespace korvel::edoc
