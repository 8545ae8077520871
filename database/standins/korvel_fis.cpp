// Stand-in of KORVEL_FIS.PKG_INCONSISTENCIA_CONTABIL: the inconsistencies an accounting posting
// found are kept in the session's package state, which a rollback does not undo, and are
// written to the session's rows of KORVEL_FIS.INCONSISTENCIA_CONTABILIZACAO on request.
#include "database/database.h"
#include "database/standins/standins.h"

#include "platform/oracle/engine.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace korvel::database {

namespace {

using korvel::Variant;
using oracle::Session;

// Collects accounting inconsistencies as one JSON array held as text under a single package value
// of the session. anotaInconsistenciaContabil appends to that array, inconsistenciasPendentes
// counts it, and the two registered procedures either insert its entries as table rows and empty
// it, or just empty it. All of them go through pendentes and setPendentes, so the stored format is
// known only there and in the toJson/fromJson pair.
const QString kPendentes = QStringLiteral("KORVEL_FIS.PKG_INCONSISTENCIA_CONTABIL.PENDENTES");

QJsonValue toJson(const Variant& v) {
    if (v.IsNull())
        return QJsonValue();
    // JSON has no date type, so a date is wrapped in an object under "date"; as a bare number,
    // fromJson could not tell it from an amount.
    if (v.type() == Variant::Type::Date)
        return QJsonObject{{QStringLiteral("date"), v.AsDateTime()}};
    if (v.IsNumeric())
        return v.AsFloat();
    return v.AsString();
}

Variant fromJson(const QJsonValue& v) {
    // A key absent from the entry reads as undefined and is bound as Null, just like a stored
    // null.
    if (v.isNull() || v.isUndefined())
        return Variant();
    if (v.isObject())
        return Variant::FromDate(v.toObject().value(QStringLiteral("date")).toDouble());
    // Integers come back as floating-point values too, since toJson writes every number through
    // AsFloat.
    if (v.isDouble())
        return v.toDouble();
    return v.toString();
}

QJsonArray pendentes(Session& session) {
    const Variant stored = session.packageValue(kPendentes);
    // Nothing noted yet, or a list already emptied, gives an empty array, so callers can append or
    // loop without a check.
    if (stored.IsNull())
        return {};
    return QJsonDocument::fromJson(stored.AsString().toUtf8()).array();
}

void setPendentes(Session& session, const QJsonArray& items) {
    // An empty list is stored as Null rather than "[]", the same state as before the first note.
    session.setPackageValue(kPendentes, items.isEmpty()
                                            ? Variant()
                                            : Variant(QString::fromUtf8(QJsonDocument(items).toJson(QJsonDocument::Compact))));
}

void gravaInconsistencia(Session& session, std::vector<Variant>&) {
    const QJsonArray items = pendentes(session);
    for (const QJsonValue& value : items) {
        const QJsonObject o = value.toObject();
        session.execute(
            QStringLiteral("INSERT INTO KORVEL_FIS.INCONSISTENCIA_CONTABILIZACAO "
                           "(CODIGO_EMPRESA, DATA, CHAVE, ESPECIE, DOCUMENTO, DESCRICAO_ERRO) "
                           "VALUES (:EMPRESA, :DATA, :CHAVE, :ESPECIE, :DOCUMENTO, :DESCRICAO)"),
            {{QStringLiteral("EMPRESA"), fromJson(o.value(QStringLiteral("empresa")))},
             {QStringLiteral("DATA"), fromJson(o.value(QStringLiteral("data")))},
             {QStringLiteral("CHAVE"), fromJson(o.value(QStringLiteral("chave")))},
             {QStringLiteral("ESPECIE"), fromJson(o.value(QStringLiteral("especie")))},
             {QStringLiteral("DOCUMENTO"), fromJson(o.value(QStringLiteral("documento")))},
             {QStringLiteral("DESCRICAO"), fromJson(o.value(QStringLiteral("descricao")))}});
    }
    // Cleared only after the loop has finished, so a second call inserts no row twice. Rolling
    // back the inserts later does not refill the list.
    setPendentes(session, {});
}

void zeraInconsistencia(Session& session, std::vector<Variant>&) {
    setPendentes(session, {});
}

} // namespace

void anotaInconsistenciaContabil(oracle::Session& session, const InconsistenciaContabil& item) {
    QJsonArray items = pendentes(session);
    // These keys must match the ones gravaInconsistencia reads; a renamed key would insert Null in
    // its column.
    items.append(QJsonObject{{QStringLiteral("empresa"), toJson(item.codigoEmpresa)},
                             {QStringLiteral("data"), toJson(item.data)},
                             {QStringLiteral("chave"), toJson(item.chave)},
                             {QStringLiteral("especie"), toJson(item.especie)},
                             {QStringLiteral("documento"), toJson(item.documento)},
                             {QStringLiteral("descricao"), toJson(item.descricaoErro)}});
    // The whole array is rewritten on each note; equal entries are kept, so noting one twice
    // yields two rows.
    setPendentes(session, items);
}

int inconsistenciasPendentes(oracle::Session& session) {
    return int(pendentes(session).size());
}

namespace standins {

void registerKorvelFis(oracle::Registry& registry) {
    addProcedure(registry, QStringLiteral("KORVEL_FIS.PKG_INCONSISTENCIA_CONTABIL.GRAVA_INCONSISTENCIA"),
                 gravaInconsistencia, 0);
    addProcedure(registry, QStringLiteral("KORVEL_FIS.PKG_INCONSISTENCIA_CONTABIL.ZERA_INCONSISTENCIA"),
                 zeraInconsistencia, 0);
}

} // namespace standins

} // namespace korvel::database
