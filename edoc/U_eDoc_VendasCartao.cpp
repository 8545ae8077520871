// Orders paid by card through the payment link are pre-authorised when the customer pays: before
// their invoices are sent the pre-authorisation is checked at the card service (an invoice it does
// not cover goes to processing and stays out of the batch), and after the send the payment is
// captured.
#include "edoc/U_eDoc_Apoio.h"
#include "edoc/U_eDoc.h"
#include "edoc/U_eDoc_NFe.h"

#include "framework/core/U_Rotinas_BD.h"
#include "integrations/Cielo.API.Checkout.h"
#include "platform/core/exceptions.h"
#include "platform/data/query.h"
#include "platform/ui/dispatch.h"
#include "platform/ui/services.h"

namespace korvel::edoc {

using namespace korvel::ui;

namespace {


QString valor(double v) { return korvel::FormatFloat(QStringLiteral("#,##0.00"), v); }

} // namespace

void TF_eDoc::verificarPagamentosCartao()
{
    vNotasCartaoRecusadas.clear();
    // Before the send the invoices are still being typed: those are the ones about to leave.
    Q_VendasCartao->Close();
    Q_VendasCartao->ParamByName(QStringLiteral("situacao"))->SetAsString(QStringLiteral("D"));
    Q_VendasCartao->Open();
    if (Q_VendasCartao->IsEmpty())
        return;
    Cielo::API::Checkout::TCieloCheckout cartao(this);
    auto recusa = [this](double id, const QString& texto) {
        visaoNFe->setarSituacaoNFeProcessamento(int(id));
        vNotasCartaoRecusadas << id;
        exibirLog(texto, QColor(Qt::red));
    };
    for (Q_VendasCartao->First(); !Q_VendasCartao->Eof(); Q_VendasCartao->Next()) {
        const double id = Q_VendasCartao->FieldByName(QStringLiteral("id_nota_fiscal"))->AsFloat();
        const QString pedido = QString::number(qint64(Q_VendasCartao->FieldByName(QStringLiteral("sequencial_pedido"))->AsFloat()));
        try {
            exibirLog(QStringLiteral("Integração Vendas Cartão - Consultando Pagamento ...")
                          + Q_VendasCartao->FieldByName(QStringLiteral("documento"))->AsString(),
                      QColor(Qt::black));
            QString json;
            const QString resultado = cartao.ConsultarPagamentoCheckoutOrderNumber(pedido, json);
            if (resultado != QLatin1String("OK"))
                throw Exception(resultado);
            Q_HistoricoTransacaoCartao->Close();
            Q_HistoricoTransacaoCartao->ParamByName(QStringLiteral("sequencial_pedido"))->SetAsString(pedido);
            Q_HistoricoTransacaoCartao->Open();
            if (Q_HistoricoTransacaoCartao->IsEmpty())
                throw Exception(QStringLiteral("A Pré Autorização do Cartão de Crédito do Pedido ") + pedido + QStringLiteral(" não foi encontrada!"));
            Q_HistoricoTransacaoCartao->First();
            const Variant vigencia = Q_HistoricoTransacaoCartao->FieldByName(QStringLiteral("vigencia_autorizacao"))->Value();
            const int status = int(Q_HistoricoTransacaoCartao->FieldByName(QStringLiteral("status"))->AsInteger());
            const double autorizado = Q_HistoricoTransacaoCartao->FieldByName(QStringLiteral("valor"))->AsFloat();
            const double total = Q_VendasCartao->FieldByName(QStringLiteral("valor_total"))->AsFloat();
            if (!vigencia.IsNull() && U_Rotinas_BD::RetornaDataServidor() > vigencia.AsDateTime())
                recusa(id, QStringLiteral("A Pré Autorização do Cartão de Crédito do Pedido ") + pedido + QStringLiteral(" expirou!"));
            else if (status != 2 && status != 7)
                recusa(id, QStringLiteral("A Pré Autorização do Cartão de Crédito do Pedido ") + pedido + QStringLiteral(" está com status (")
                               + Q_HistoricoTransacaoCartao->FieldByName(QStringLiteral("descricao_status"))->AsString() + QStringLiteral(")"));
            else if (total > autorizado)
                recusa(id, QStringLiteral("O Valor da Nota Fiscal (") + valor(total)
                               + QStringLiteral(") ultrapassa o valor Pré Autorizado no Cartão de Crédito (") + valor(autorizado) + QStringLiteral(")"));
        } catch (const EAbort&) {
            throw;
        } catch (const std::exception& e) {
            recusa(id, mensagemUsuario(e));
        }
    }
}

void TF_eDoc::capturarTransacoesCartao()
{
    Q_VendasCartao->Close();
    Q_VendasCartao->ParamByName(QStringLiteral("situacao"))->SetAsString(QStringLiteral("A"));
    Q_VendasCartao->Open();
    if (Q_VendasCartao->IsEmpty())
        return;
    Cielo::API::Checkout::TCieloCheckout cartao(this);
    for (Q_VendasCartao->First(); !Q_VendasCartao->Eof(); Q_VendasCartao->Next()) {
        const double id = Q_VendasCartao->FieldByName(QStringLiteral("id_nota_fiscal"))->AsFloat();
        try {
            exibirLog(QStringLiteral("Integração Vendas Cartão - Atualizando valor da transação ...")
                          + Q_VendasCartao->FieldByName(QStringLiteral("documento"))->AsString(),
                      QColor(Qt::black));
            QString json;
            const QString resultado =
                cartao.CapturarTransacao(QString::number(qint64(Q_VendasCartao->FieldByName(QStringLiteral("sequencial_pedido"))->AsFloat())), json);
            if (resultado != QLatin1String("OK"))
                throw Exception(resultado);
            exibirLog(QStringLiteral("Integração Vendas Cartão - Transação OK"), QColor(Qt::darkGreen));
        } catch (const EAbort&) {
            throw;
        } catch (const std::exception& e) {
            const QString texto = mensagemUsuario(e);
            visaoNFe->setarSituacaoNFeProcessamento(int(id));
            exibirLog(texto, QColor(Qt::red));
        }
    }
}

} // namespace korvel::edoc
