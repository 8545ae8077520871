#pragma once
// The integration console's shared rules: operation kinds and their words and HTTP methods, the
// state of a call from its status code, the resource pointer's text, the module's error reply,
// a JSON object that keeps its members in the order they were added, and a dataset's rows as JSON.
#include "platform/core/datetime.h"

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>

#include <nlohmann/json.hpp>

namespace korvel {
class TDataSet;
class Variant;
}

namespace Integracao_Console {

enum class TTipoOperacao { toInclusao, toAlteracao, toConsulta, toExclusao, toPatch };

// Kind of an operation letter, by its first character: I, U, G, D; anything else is a patch.
TTipoOperacao RetornaTipoOperacao(const QString& AOperacao);
// The word a log row's identifier ends with: "INCLUSÃO", "ALTERAÇÃO", "CONSULTA", "EXCLUSÃO", "PATCH".
QString PalavraOperacao(TTipoOperacao tipo);
// POST, PUT, GET, DELETE, PATCH.
QString MetodoHttp(TTipoOperacao tipo);
// The operation word of a request body: "delete" for D, "insert" for I, "update" otherwise.
QString RetornaOperacao(const QString& AOperacao);

// What a call's status code (an HTTP status, 10061 for a refused connection) means for its log
// row and its resource.
struct TSituacaoChamada {
    QString situacao;         // the log row's state text
    QString ultimaMensagem;   // the resource's outcome text
    int resolveIntegracao;    // 1 pending, 0 nothing pending
};
TSituacaoChamada SituacaoDoStatus(int statusCode);

// The resource's pointer: dd/mm/yyyy hh:nn:ss on a 24-hour clock.
QString TextoPonteiro(korvel::TDateTime instante);
// The identifier of a log row: the operation word, after the caller's identifier and a blank.
QString IdentificadorLog(const QString& identificador, TTipoOperacao tipo);

// A JSON object whose members are written in the order they were added.
class TJsonObjeto {
public:
    void Add(const QString& nome, const QJsonValue& valor);
    void Add(const QString& nome, const TJsonObjeto& objeto);
    void Add(const QString& nome, const QList<TJsonObjeto>& lista);
    // Compact JSON text (UTF-8).
    QByteArray ToJson() const;
    QString ToString() const;
    int Count() const { return int(membros_.size()); }
    const nlohmann::ordered_json& Json() const { return membros_; }

private:
    // Members keep the order they were added in; adding a name again replaces its value in place.
    nlohmann::ordered_json membros_ = nlohmann::ordered_json::object();
};

// A database value as JSON: numbers as numbers, texts as strings, dates as yyyy-mm-dd hh:nn:ss,
// nulls as null.
QJsonValue ValorJson(const korvel::Variant& valor, bool data);
// The current record as an object, one member per field named by the field in lower case.
TJsonObjeto RegistroJson(const korvel::TDataSet& dados);
// Every record from the first on, each as RegistroJson.
QList<TJsonObjeto> RegistrosJson(korvel::TDataSet& dados);

// One row of the console's log, inserted on the connection of that database name (the caller
// commits when its connection needs it).
struct TLinhaLog {
    double idLog = 0;
    double idRecurso = 0;
    korvel::TDateTime instante = 0;
    QString identificador;
    QString chave;
    QString situacao;
    QString jsonEnvio;
    QString jsonRetorno;
    QString mensagemRetorno;
    int resolveIntegracao = 0;
};
void InsereLogIntegracao(const QString& banco, const TLinhaLog& linha);

// The module's error reply: {"errorCode":"404","status":"Erro","message": texto}.
TJsonObjeto RetornaJsonErro(const QString& texto);

} // namespace Integracao_Console
