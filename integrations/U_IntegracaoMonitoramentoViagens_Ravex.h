#pragma once
// What the sources of the routing provider with its own registers share: the description of one
// call of its request family, and the forms its JSON values take. Only those sources include it.
#include "integrations/U_IntegracaoMonitoramentoViagens.h"
#include "integrations/U_IntegracaoMonitoramentoViagens_Comum.h"

#include "platform/core/datetime.h"
#include "platform/core/variant.h"

#include <QColor>
#include <QJsonValue>
#include <functional>
#include <utility>
#include <vector>

namespace korvel { class TQuery; }

namespace U_IntegracaoMonitoramentoViagens {

// One call: the variable parts of the request family under the provider's conventions.
struct TF_IntegracaoMonitoramentoViagens::TMembroRavex {
    // Stopping checks end with a silent abort; flagging checks make the result False, set the
    // error flag and go on to the failure step without a request; made: the caller checked.
    enum class Verificacao { interrompe, sinaliza, feita };
    // A reply that fails the success test: a silent abort into the failure step, the reply shown
    // in red (error flag set, result kept), or the member's own handling.
    enum class Recusa { aborta, vermelho, propria };
    // After the failure step: the result False, also with the error flag, or a silent abort.
    enum class Fim { retorna, retornaErro, aborta };

    QString recurso;
    QString literal;
    QString progresso;
    Verificacao verificacao = Verificacao::interrompe;
    // The address from the console's; empty: the console's as it is.
    std::function<QString(const QString&)> endereco;
    QString metodo = QStringLiteral("POST");
    QByteArray corpo = "{}";
    // Write-back and success lines, before the success log.
    std::function<void(const TResposta&)> sucesso;
    // Success log identifier and key (default: the romaneio); a reply member when set.
    QString identificador;
    std::function<QString(const TResposta&)> identificadorDa;
    std::function<QString(const TResposta&)> chave;
    // After the success log; its result is the member's.
    std::function<bool(const TResposta&)> depois;
    Recusa recusa = Recusa::aborta;
    std::function<bool(const TResposta&)> recusaPropria;
    QString pendente;
    QString textoFalha;
    QString cauda = QStringLiteral(", verifique no console de integração");
    Fim fim = Fim::aborta;
};

namespace ravex {

inline const QString kCaudaVerique = QStringLiteral(", verique no console de integração");

bool nulo(const korvel::TQuery* q, const char* nome);
// "text": the field's text as a JSON string.
QJsonValue texto(const korvel::TQuery* q, const char* nome);
// "decimal text": the field's text with a decimal point.
QJsonValue decimal(const korvel::TQuery* q, const char* nome);
QString comPonto(const QString& valor);
// "date-time": the local date and time in ISO 8601 with milliseconds and the suffix Z.
QString dataHora(korvel::TDateTime instante);
QJsonValue dataHora(const korvel::TQuery* q, const char* nome);
// Every occurrence of a placeholder replaced by the value, percent-encoded.
QString substitui(QString endereco, const QString& marcador, const QString& valor);
// The address followed by the value, percent-encoded.
QString seguidoDe(const QString& endereco, const QString& valor);
// Writes a provider id back on its row, in a statement of its own.
void gravaId(const QString& tabela, const QString& coluna, const QString& colunaChave, const korvel::Variant& chave,
             const korvel::Variant& id);
// A number as the progress lines write it (a whole number without decimals).
QString numero(double valor);
// Opens a query with its parameters.
void abre(korvel::TQuery* q, const std::vector<std::pair<const char*, korvel::Variant>>& parametros);
// The text of a reply member, as the request family reads it.
QString membro(const TF_IntegracaoMonitoramentoViagens::TResposta& r, const QString& nome);

} // namespace ravex

} // namespace U_IntegracaoMonitoramentoViagens
