#pragma once
// TTolvexCheckoutConn: calls a REST API of the integration console, addressed by its id, with
// basic authentication or the bearer token kept in the API row. It owns a database connection of
// its own so that its log rows commit whatever the host's transaction does, treats any status
// above 299 as a failure and never raises: the result is "OK" or the text of an error object.
#include "integrations/Integracao_Console.h"

#include <QObject>
#include <QString>
#include <memory>

namespace korvel {
class TDatabase;
class TQuery;
namespace net { class RestClient; }
} // namespace korvel

namespace TolvexCheckout::API::Conn {

using Integracao_Console::TJsonObjeto;
using Integracao_Console::TTipoOperacao;

enum class TAutenticacao { BASIC, OAUTH2 };

class TTolvexCheckoutConn : public QObject {
public:
    explicit TTolvexCheckoutConn(QObject* owner = nullptr);
    ~TTolvexCheckoutConn() override;

    korvel::TDatabase* FDConnection;
    korvel::TQuery* TDadosAPI;
    korvel::net::RestClient* RESTClient;

    // Fills the connection's parameters from the host's session; none: "Não foi possível conectar
    // ao banco de dados.".
    void FDConnectionBeforeConnect();
    void FDConnectionAfterConnect(korvel::TDatabase* Sender);

    QString RequestJson(const QString& AIdAPI, const QString& AOperacao, const QString& AServico,
                        const QString& ARecurso, const QString& Aid_integracao, const TJsonObjeto& AJson,
                        const QString& AParametro, int& AStatusCode, QString& AJsonRetorno,
                        const QString& AMetodoLog, TAutenticacao AAutenticacao, bool AVerificaVigencia,
                        bool ADataVigente);

    bool RecursoHabilitado(const QString& AIdAPI, const QString& ANomeRecurso);
    QString RetornaNomeServico(const QString& AIdAPI, const QString& ANomeRecurso);
    TJsonObjeto RetornaJsonErro(const QString& AMensagem) const;
    TTipoOperacao RetornaTipoOperacao(const QString& AOperacao) const;
    // The reply of a payment query whose authorisation is no longer valid: an expired payment.
    QString RetornaPagamentoExpirado(const QString& AProductId) const;

    // One log row of a call to the API's resource, committed at once; a resource the API does not
    // have writes nothing, and no failure of the writer reaches the caller.
    void gravarLogIntegracao(const QString& AIdAPI, const QString& ARecurso, TTipoOperacao AMetodo,
                             const QString& AIdentificador, const QString& AJsonRetorno, const QString& AJsonEnvio,
                             const QString& AChave, int AStatusCode);

    // Runs a statement on the connection and commits it.
    void Executa(korvel::TQuery& q);

private:
    std::unique_ptr<korvel::net::RestClient> rest_;
};

} // namespace TolvexCheckout::API::Conn
