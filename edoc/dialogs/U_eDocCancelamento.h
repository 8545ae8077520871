#pragma once
// "Cancelamento": the justification of a cancellation and, for invoices of orders shipped box by
// box with a reader, the reason (the customer gave up, or the goods are billed again on another
// order), the closed physical reception the goods came back with, or the destination order the
// shipped boxes move to. The answers go back to the manager, which cancels the documents itself.
#include "framework/forms/C_Form5.h"

#include <memory>

namespace korvel {
class TDataSource;
class TQuery;
} // namespace korvel

namespace korvel::ui {
class TCheckBox;
class TEdit;
class TGroupBox;
class TLabel;
class TMemo;
class TPanel;
class TRadioButton;
class TSpeedButton;
class TcxGrid;
class TcxGridColumn;
class TcxGridDBTableView;
} // namespace korvel::ui

namespace korvel::edoc {

class TF_eDoc;

class TF_eDocCancelamento : public framework::TF_Single_Form5 {
    Q_OBJECT
public:
    explicit TF_eDocCancelamento(TF_eDoc* manager, QWidget* owner = nullptr);
    ~TF_eDocCancelamento() override;

    // An empty hook the manager calls before showing the dialog.
    void validaReimpressao(const QString& tipo);
    void validaJustificativa(const QString& justificativa);
    void ValidarRecepcaoFisica();
    bool ValidaPedido(double vOrigem, double vDestino, double vOldDestino);
    void ValidaPedidoDestino();
    void VerificaPedidoItensLeitor();
    void LimpaDocumentosComLeitor();
    void CarregaParametrosCancelamento();
    void HabilitaCamposMotivo();
    void ExibeControlesTransferencia();
    void CarregaDadosCancelamento();
    bool VerificaTransferenciaConcluida();
    bool DesfazerTransferencias();
    bool DesfazerTransferenciaAnterior(double AOrigem, double ADestino);
    QString SqlPesquisaRecepcaoFisica();
    QString SqlPesquisaPedidoDestino();

    void FormCreate(QObject* Sender);
    void FormShow(QObject* Sender);
    void FormClose(QObject* Sender, bool& permitir);
    void rdbDesistenciaVendaClick(QObject* Sender);
    void rdbNovoFaturamentoClick(QObject* Sender);
    void edtRecepcaoFisicaExit(QObject* Sender);
    void edtPedidoDestinoExit(QObject* Sender);
    void spBtnPesquisaRecepFisicaClick(QObject* Sender);
    void spBtnPesquisaPedidoDestinoClick(QObject* Sender);
    void btnTranferenciaExpedicaoClick(QObject* Sender);
    void dtsDocumentosComLeitorDataChange();
    void cxGrid2Level1NotasFatEditKeyDown(ui::TcxGridColumn* Item, int& Key);
    void cxGrid2Level1NotasFatRecepcaoFisicaPropertiesButtonClick(int registro);
    void cxGrid2Level1NotasFatPedidoDestinoPropertiesButtonClick(int registro);
    void cxGrid2Level1NotasFatbotaoTranferenciaExpedicaoPropertiesButtonClick(int registro);
    // "&OK" confirms, "&Sair" leaves without cancelling.
    void SpeedButton3Click(QObject* Sender);
    void B_SairClick(QObject* Sender);

    QString vMotivoCancelamento = QStringLiteral("D");
    qint32 vRecepcaoFisica = 0;
    qint32 vPedidoDestino = 0;
    qint32 vQtdNfeSelecComLeitor = 0;
    bool vExistePedidoItensLeitor = false;
    bool vConfirma = false;
    double oldPedido = 0;
    double newPedido = 0;
    bool vExigeRecepcaoFisicaDesistencia = false;
    bool vNotaFaturamento = false;
    bool vRecepcaoAutomatica = false;
    bool vVariosDocumentosComLeitor = false;
    qint32 imprime = 0;

    ui::TMemo* MemoJustificativaCancelamento;
    ui::TPanel* pnlMotivoCancelamento;
    ui::TRadioButton* rdbDesistenciaVenda;
    ui::TRadioButton* rdbNovoFaturamento;
    ui::TPanel* pnlRecepcaoFisica;
    ui::TEdit* edtRecepcaoFisica;
    ui::TSpeedButton* spBtnPesquisaRecepFisica;
    ui::TPanel* pnlPedidoDestino;
    ui::TEdit* edtPedidoDestino;
    ui::TSpeedButton* spBtnPesquisaPedidoDestino;
    ui::TSpeedButton* btnTranferenciaExpedicao;
    ui::TPanel* pnlRealizouTransferencia;
    ui::TCheckBox* ckbRealizaTransferencia;
    ui::TPanel* pnlDocumentosItensLeitor;
    ui::TGroupBox* grpDocumentosItensLeitor;
    ui::TcxGrid* cxGrid2;
    ui::TcxGridDBTableView* cxGrid2Level1NotasFat;
    ui::TcxGridColumn* cxGrid2Level1NotasFatDocumento;
    ui::TcxGridColumn* cxGrid2Level1NotasFatRecepcaoFisica;
    ui::TcxGridColumn* cxGrid2Level1NotasFatPedidoDestino;
    ui::TcxGridColumn* cxGrid2Level1NotasFatTransferenciaExpedicao;
    ui::TcxGridColumn* cxGrid2Level1NotasFatbotaoTranferenciaExpedicao;
    ui::TSpeedButton* SpeedButton3;
    TDataSource* dtsDocumentosComLeitor;

private:
    TQuery* selecao() const;
    bool selecaoAberta() const;
    double empresaDaLinha() const;
    // The order status of one order of the current row's company (TOTAL, EXPEDIDO, ...).
    std::unique_ptr<TQuery> situacaoPedido(double pedido) const;
    void tiraPedido();
    // Runs one transfer form: shown for a transfer, hidden for an undo; released in every case.
    bool transferir(double origem, double destino, bool desfazer);
    void arruma();
    TF_eDoc* manager_;
    bool fechando_ = false;
};

extern TF_eDocCancelamento* F_eDocCancelamento;

} // namespace korvel::edoc
