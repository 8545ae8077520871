#pragma once
// TCieloCheckout: the card payment of a sales order at the card provider's checkout service. The
// payment link is created, updated, read and deleted; the payment is read by the link or by the
// provider's order number, captured or voided. Each operation opens a checkout connection of its
// own, refreshes the OAuth2 token when it has expired, and returns "OK" or the failure text; no
// exception leaves an operation. Every outcome the provider reports leaves a row in the order's
// card history.
#include <QObject>
#include <QString>

namespace Cielo::API::Checkout {

// The provider's status word as its code: 1 pending ... 8 charged back, 0 unknown.
int RetornaStatusCielo(const QString& status);
// The value of the first member of that name, found depth-first without regard to case and
// looking only into the first element of arrays; empty on any failure.
QString getCamposJsonString(const QString& json, const QString& campo);

class TCieloCheckout : public QObject {
public:
    explicit TCieloCheckout(QObject* owner = nullptr);
    ~TCieloCheckout() override;

    QString CriarLinkPagamento(const QString& AIdPedido, QString& AJsonRetorno);
    QString AtualizarLinkPagamento(const QString& AIdPedido, QString& AJsonRetorno);
    QString ConsultarLinkPagamento(const QString& AIdPedido, QString& AJsonRetorno);
    QString ExcluirLinkPagamento(const QString& AIdPedido, QString& AJsonRetorno);
    QString ConsultarPagamentoIDLink(const QString& AIdPedido, QString& AJsonRetorno);

    QString ConsultarPagamentoCheckoutOrderNumber(const QString& AIdPedido, QString& AJsonRetorno);
    QString CapturarTransacao(const QString& AIdPedido, QString& AJsonRetorno);
    QString CancelarTransacao(const QString& AIdPedido, QString& AJsonRetorno);

    struct TOperacao;

private:
    QString executa(const TOperacao& operacao, const QString& AIdPedido, QString& AJsonRetorno);
};

} // namespace Cielo::API::Checkout
