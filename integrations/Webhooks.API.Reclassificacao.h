#pragma once
// TReclassificacao: tells the web-hook service of the integration console about a stock
// reclassification (an incoming invoice that receives reclassified products, or the undoing of a
// romaneio's billing), built from the database and posted through TConexao.
#include <QObject>
#include <QString>

namespace korvel {
class TQuery;
}

namespace Webhooks::API::Reclassificacao {

// The console API and resource the web hook goes to.
inline constexpr char kApiWebhooks[] = "TolvexWebhooks";
inline constexpr char kRecursoReclassificacao[] = "Reclassificacao";

class TReclassificacao : public QObject {
public:
    explicit TReclassificacao(QObject* owner = nullptr);
    ~TReclassificacao() override;

    // The document header (codigo_empresa, data, documento) and its items, both on the host's
    // connection, bound by :id_reclassificacao and :tipo ("NF" or "FAT").
    korvel::TQuery* Q_Reclassificacao;
    korvel::TQuery* TItemReclassificacao;

    // AOperacao "I", "U" or "D"; ATipoReclassificacao "NF" (invoice key) or "FAT" (romaneio key);
    // AJsonRetorno as the connection's reply flag. "OK" on success and when there is nothing to
    // send, else the failure's text. Only a failure of the console lookup raises.
    QString Post_Reclassificacao(const QString& AId_Reclassificacao, const QString& AOperacao,
                                 const QString& ATipoReclassificacao, const QString& AJsonRetorno);
};

} // namespace Webhooks::API::Reclassificacao
