#pragma once
// TConexao: sends a JSON document to an API of the integration console, checks that the reply
// follows the module's convention (members "status" and "message"), logs the call and hands the
// reply back. It owns a database connection of its own, so that its log rows and resource stamps
// are committed whatever the host's transaction does, and an HTTP client with TLS.
#include "integrations/Integracao_Console.h"
#include "platform/core/exceptions.h"

#include <QObject>
#include <QString>
#include <memory>

namespace korvel {
class TDatabase;
class TQuery;
namespace net { class HttpClient; }
} // namespace korvel

namespace Webhooks::API::Conn {

using Integracao_Console::TJsonObjeto;
using Integracao_Console::TTipoOperacao;

// A request that failed after the routine had settled its result text (the error object, or the
// reply that broke the convention); the message is the failure's text.
class ERequestJson : public korvel::Exception {
public:
    ERequestJson(const QString& mensagem, const QString& resultado)
        : korvel::Exception(mensagem), resultado_(resultado) {}
    const QString& Resultado() const { return resultado_; }

private:
    QString resultado_;
};

// The failure raised when a reply lacks the convention's members.
inline constexpr char kJsonForaDoPadrao[] =
    "Atenção Json fora do padrão esperado pelo Tolvex ERP! Campos esperados: status e message, por favor verifique!";

class TConexao : public QObject {
public:
    explicit TConexao(QObject* owner = nullptr);
    ~TConexao() override;

    korvel::net::HttpClient* idHTTP;
    korvel::TDatabase* Conexao;
    korvel::TQuery* TDadosAPI;
    korvel::TQuery* TIntegracaoRecurso;
    korvel::TQuery* TIntegracaoLog;

    // Takes the host's server, user, password and company and opens the connection; a failure is
    // shown through the application's exception handling and the next use tries again.
    void DataModuleCreate(QObject* Sender);
    void ConexaoAfterConnect(korvel::TDatabase* Sender);

    // Sends AJson to the API's URL + "/" + AServico with the method of AOperacao. AJsonRetorno "N"
    // asks for the reply's status ("OK"), anything else for the reply text. Failures that are not
    // an HTTP error status raise ERequestJson after the call was logged.
    QString RequestJson(const QString& ANomeApi, const QString& AOperacao, const QString& AServico,
                        const QString& Aid_integracao, const TJsonObjeto& AJson, int& AStatusCode,
                        const QString& AMetodoLog, const QString& AJsonRetorno);

    // Console lookups on the host's connection (the API by a part of its name).
    bool RecursoHabilitado(const QString& ANomeApi, const QString& ANomeRecurso);
    QString RetornaNomeServico(const QString& ANomeApi, const QString& ANomeRecurso);
    QString RetornaNomeRecurso(const QString& ANomeApi, const QString& AServico);
    QString RetornaOperacao(const QString& AOperacao) const;
    TJsonObjeto RetornaHeadJson(const QString& ADocumento, const QString& AOperacao, const QString& AIdIntegracao) const;
    TJsonObjeto RetornaJsonErro(const QString& AMensagem) const;
    TTipoOperacao RetornaTipoOperacao(const QString& AOperacao) const;

    // Writes the log row of one call and stamps its resource, each committed at once on the
    // connection's own database connection; a call to an unknown resource writes nothing.
    // AMensagem, when not empty, is the row's message in place of the reply.
    void gravarLogIntegracao(const QString& ANomeApi, const QString& AServico, TTipoOperacao AMetodo,
                             const QString& AIdentificador, const QString& AJsonEnvio, const QString& AJsonRetorno,
                             const QString& AChave, int AStatusCode, const QString& AMensagem = QString());

private:
    void executaGravacao(korvel::TQuery& q);
    std::unique_ptr<korvel::net::HttpClient> http_;
};

} // namespace Webhooks::API::Conn
