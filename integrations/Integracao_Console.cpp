/*
 * Translates operation letters and status codes into the texts, HTTP methods and pending flags of
 * the integration log, turns dataset rows into JSON, and inserts log rows. Rows pass through a
 * chain: RegistrosJson walks the dataset, RegistroJson takes one record, ValorJson turns a field
 * into a Qt JSON value, and TJsonObjeto::Add sends that through paraJson into the ordered object.
 * The functions share no state and work from their arguments. A log row is written as the caller
 * filled it, so its texts and flag must be worked out before InsereLogIntegracao is called.
 */
#include "integrations/Integracao_Console.h"

#include "platform/core/variant.h"
#include "platform/data/db.h"
#include "platform/data/query.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <limits>

namespace Integracao_Console {

// The match is case-sensitive: "I" and "INSERT" both give toInclusao, while "i" gives toPatch. An
// empty text becomes a null QChar, which matches no letter and ends as toPatch too.
TTipoOperacao RetornaTipoOperacao(const QString& AOperacao)
{
    const QChar letra = AOperacao.isEmpty() ? QChar() : AOperacao.at(0);
    if (letra == QLatin1Char('I'))
        return TTipoOperacao::toInclusao;
    if (letra == QLatin1Char('U'))
        return TTipoOperacao::toAlteracao;
    if (letra == QLatin1Char('G'))
        return TTipoOperacao::toConsulta;
    if (letra == QLatin1Char('D'))
        return TTipoOperacao::toExclusao;
    return TTipoOperacao::toPatch;
}

QString PalavraOperacao(TTipoOperacao tipo)
{
    switch (tipo) {
    case TTipoOperacao::toInclusao: return QStringLiteral("INCLUSÃO");
    case TTipoOperacao::toAlteracao: return QStringLiteral("ALTERAÇÃO");
    case TTipoOperacao::toConsulta: return QStringLiteral("CONSULTA");
    case TTipoOperacao::toExclusao: return QStringLiteral("EXCLUSÃO");
    case TTipoOperacao::toPatch: break;
    }
    return QStringLiteral("PATCH");
}

QString MetodoHttp(TTipoOperacao tipo)
{
    switch (tipo) {
    case TTipoOperacao::toInclusao: return QStringLiteral("POST");
    case TTipoOperacao::toAlteracao: return QStringLiteral("PUT");
    case TTipoOperacao::toConsulta: return QStringLiteral("GET");
    case TTipoOperacao::toExclusao: return QStringLiteral("DELETE");
    case TTipoOperacao::toPatch: break;
    }
    return QStringLiteral("PATCH");
}

// Compares the whole text, unlike RetornaTipoOperacao, which looks at the first character:
// "INSERT" is an inclusion there but gives "update" here.
QString RetornaOperacao(const QString& AOperacao)
{
    if (AOperacao == QLatin1String("D"))
        return QStringLiteral("delete");
    if (AOperacao == QLatin1String("I"))
        return QStringLiteral("insert");
    return QStringLiteral("update");
}

// The first range that fits decides: 201 is done with flag 0, 404 is pending on the client side
// and 503 on the server side, both with flag 1. Only the 2xx range clears the flag; a code such as
// 0 fits nowhere and stays pending as unknown.
TSituacaoChamada SituacaoDoStatus(int statusCode)
{
    if (statusCode >= 200 && statusCode <= 299)
        return {QStringLiteral("Integração Concluida"), QStringLiteral("Integração OK"), 0};
    if (statusCode >= 300 && statusCode <= 414)
        return {QStringLiteral("Integração Pendente (Cliente)"), QStringLiteral("Integração com pendências"), 1};
    if (statusCode >= 500 && statusCode <= 511)
        return {QStringLiteral("Integração Pendente (Servidor)"), QStringLiteral("Integração com pendências"), 1};
    if (statusCode == 10061)
        return {QStringLiteral("Conexão Recusada (Servidor não está online)"), QStringLiteral("Não Houve Integração"), 1};
    return {QStringLiteral("ERRO DESCONHECIDO"), QStringLiteral("Integração com pendências"), 1};
}

// In this format mm is the month and nn the minute; swapping them would still give a plausible
// text.
QString TextoPonteiro(korvel::TDateTime instante)
{
    return korvel::FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn:ss"), instante);
}

QString IdentificadorLog(const QString& identificador, TTipoOperacao tipo)
{
    const QString palavra = PalavraOperacao(tipo);
    // Without an identifier the word stands alone, with no leading blank; "123" with toAlteracao
    // gives "123 ALTERAÇÃO".
    return identificador.isEmpty() ? palavra : identificador + QLatin1Char(' ') + palavra;
}

namespace {

// Whole numbers are written without a fraction, as the services read them ("500", not "500.0").
nlohmann::ordered_json paraJson(const QJsonValue& valor)
{
    switch (valor.type()) {
    case QJsonValue::Bool: return valor.toBool();
    case QJsonValue::Double: {
        // A value held as a whole number keeps all its digits.
        constexpr qint64 kNenhum = std::numeric_limits<qint64>::min();
        // toInteger returns its fallback when the number has a fraction or does not fit 64 bits,
        // so the smallest qint64 marks that case. 500 leaves as an integer, 2.5 goes on to the
        // double below.
        if (const qint64 inteiro = valor.toInteger(kNenhum); inteiro != kNenhum)
            return inteiro;
        const double d = valor.toDouble();
        // JSON has no form for infinity or NaN, so they become null.
        if (!std::isfinite(d))
            return nullptr;
        return d;
    }
    case QJsonValue::String: return valor.toString().toStdString();
    case QJsonValue::Array: {
        nlohmann::ordered_json lista = nlohmann::ordered_json::array();
        for (const QJsonValue& item : valor.toArray())
            lista.push_back(paraJson(item));
        return lista;
    }
    case QJsonValue::Object: {
        nlohmann::ordered_json objeto = nlohmann::ordered_json::object();
        const QJsonObject o = valor.toObject();
        // A QJsonObject yields its members sorted by key, so a nested object given as a QJsonValue
        // does not keep the order it was filled in. Where that order matters, pass a TJsonObjeto
        // to Add instead.
        for (auto it = o.begin(); it != o.end(); ++it)
            objeto[it.key().toStdString()] = paraJson(it.value());
        return objeto;
    }
    default: return nullptr;
    }
}

} // namespace

void TJsonObjeto::Add(const QString& nome, const QJsonValue& valor)
{
    membros_[nome.toStdString()] = paraJson(valor);
}

void TJsonObjeto::Add(const QString& nome, const TJsonObjeto& objeto)
{
    // The members are copied, so later changes to objeto do not reach this object.
    membros_[nome.toStdString()] = objeto.membros_;
}

void TJsonObjeto::Add(const QString& nome, const QList<TJsonObjeto>& lista)
{
    nlohmann::ordered_json itens = nlohmann::ordered_json::array();
    for (const TJsonObjeto& item : lista)
        itens.push_back(item.membros_);
    membros_[nome.toStdString()] = std::move(itens);
}

QByteArray TJsonObjeto::ToJson() const
{
    // Texts keep their UTF-8; a broken sequence is replaced rather than failing the call.
    return QByteArray::fromStdString(membros_.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}

QString TJsonObjeto::ToString() const
{
    return QString::fromUtf8(ToJson());
}

QJsonValue ValorJson(const korvel::Variant& valor, bool data)
{
    using T = korvel::Variant::Type;
    // With the flag set, a number is read as a date value. A null fails this test and becomes JSON
    // null below, and a text stays as it is.
    if (data && (valor.type() == T::Date || valor.IsNumeric()))
        return QJsonValue(korvel::FormatDateTime(QStringLiteral("yyyy-mm-dd hh:nn:ss"), valor.AsDateTime()));
    switch (valor.type()) {
    case T::Null:
        return QJsonValue(QJsonValue::Null);
    case T::Integer:
        return QJsonValue(valor.AsInteger());
    case T::Double:
    case T::Currency: {
        // The limit below is 2 to the 53rd, up to which a double holds each whole number exactly:
        // 500.0 leaves as 500, while 2.5 stays a double.
        const double numero = valor.AsFloat();
        // Whole numbers are written without a fraction and without losing digits.
        if (numero == double(qint64(numero)) && std::abs(numero) < 9007199254740992.0)
            return QJsonValue(qint64(numero));
        return QJsonValue(numero);
    }
    case T::Date:
        return QJsonValue(korvel::FormatDateTime(QStringLiteral("yyyy-mm-dd hh:nn:ss"), valor.AsDateTime()));
    case T::Boolean:
        return QJsonValue(valor.AsBoolean());
    case T::String:
    case T::Bytes:
        break;
    }
    return QJsonValue(valor.AsString());
}

TJsonObjeto RegistroJson(const korvel::TDataSet& dados)
{
    TJsonObjeto objeto;
    for (int i = 0; i < dados.FieldCount(); ++i) {
        korvel::TField* campo = dados.Fields(i);
        const auto tipo = campo->DataType();
        const bool data = tipo == korvel::ftDate || tipo == korvel::ftDateTime;
        // Field names that differ only in case would land on the same member, and the later value
        // would win.
        objeto.Add(campo->FieldName().toLower(), ValorJson(campo->Value(), data));
    }
    return objeto;
}

// Moves the caller's cursor to the first record and leaves it at the end; an empty dataset gives
// an empty list.
QList<TJsonObjeto> RegistrosJson(korvel::TDataSet& dados)
{
    QList<TJsonObjeto> lista;
    dados.First();
    while (!dados.Eof()) {
        lista.append(RegistroJson(dados));
        dados.Next();
    }
    return lista;
}

void InsereLogIntegracao(const QString& banco, const TLinhaLog& linha)
{
    korvel::TQuery ins(nullptr);
    ins.SetDatabaseName(banco);
    ins.SQL().Add(QStringLiteral("insert into korvel_mat.integracao_log"));
    ins.SQL().Add(QStringLiteral("  (id_integracao_log, id_integracao_recurso, timestamp_log, identificador, chave, situacao,"));
    ins.SQL().Add(QStringLiteral("   json_envio, json_retorno, mensagem_retorno, resolve_integracao)"));
    ins.SQL().Add(QStringLiteral("values"));
    ins.SQL().Add(QStringLiteral("  (:id_integracao_log, :id_integracao_recurso, :timestamp_log, :identificador, :chave, :situacao,"));
    ins.SQL().Add(QStringLiteral("   :json_envio, :json_retorno, :mensagem_retorno, :resolve_integracao)"));
    // Each name set here must match a placeholder above, so a new column has to be added to the
    // column list, to the values and here.
    ins.ParamByName(QStringLiteral("id_integracao_log"))->SetAsFloat(linha.idLog);
    ins.ParamByName(QStringLiteral("id_integracao_recurso"))->SetAsFloat(linha.idRecurso);
    ins.ParamByName(QStringLiteral("timestamp_log"))->SetAsDateTime(linha.instante);
    ins.ParamByName(QStringLiteral("identificador"))->SetAsString(linha.identificador);
    ins.ParamByName(QStringLiteral("chave"))->SetAsString(linha.chave);
    ins.ParamByName(QStringLiteral("situacao"))->SetAsString(linha.situacao);
    ins.ParamByName(QStringLiteral("json_envio"))->SetAsMemo(linha.jsonEnvio);
    ins.ParamByName(QStringLiteral("json_retorno"))->SetAsMemo(linha.jsonRetorno);
    ins.ParamByName(QStringLiteral("mensagem_retorno"))->SetAsMemo(linha.mensagemRetorno);
    ins.ParamByName(QStringLiteral("resolve_integracao"))->SetAsInteger(linha.resolveIntegracao);
    ins.ExecSQL();
}

TJsonObjeto RetornaJsonErro(const QString& texto)
{
    TJsonObjeto objeto;
    objeto.Add(QStringLiteral("errorCode"), QJsonValue(QStringLiteral("404")));
    objeto.Add(QStringLiteral("status"), QJsonValue(QStringLiteral("Erro")));
    objeto.Add(QStringLiteral("message"), QJsonValue(texto));
    return objeto;
}

} // namespace Integracao_Console
