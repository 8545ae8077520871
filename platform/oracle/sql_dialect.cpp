// The server's renderings: one entry per construct where PostgreSQL's SQL differs from the
// embedded engine's. What PostgreSQL answers as Oracle does is written natively; orafce (schema
// "oracle") gives SUBSTR, INSTR and the month arithmetic; the rest calls the functions of our own
// that the schema installs in schema "krv" (they read the session's NLS settings).
#include "platform/oracle/sql_dialect.h"

#include <QHash>
#include <functional>

namespace oracle {

namespace {

QString quoted(const QString& s)
{
    QString q = s;
    q.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

using Args = QStringList;
using Types = std::vector<TypeInfo>;
using Render = std::function<QString(const Args&, const Types&)>;

ColumnType typeAt(const Types& t, int i) { return i < int(t.size()) ? t[size_t(i)].type : ColumnType::Unknown; }

// A value where text is wanted: a number by Oracle's rules (no trailing zeros, the NLS decimal
// character), a date by the session's date format. A value of no type known here (a bind, a
// choice among binds) turns into text by the type the server gives it when it runs.
QString asText(const Args& a, const Types& t, int i)
{
    const ColumnType k = typeAt(t, i);
    if (k == ColumnType::Number) return QStringLiteral("krv.num_text(%1)").arg(a[i]);
    if (k == ColumnType::Date) return QStringLiteral("krv.to_char(%1)").arg(a[i]);
    if (k == ColumnType::Text || k == ColumnType::Clob) return a[i];
    return ServerDialect::postgres().textValue(a[i]);
}

// A value where a number is wanted: text by the NLS decimal character (ORA-01722 otherwise).
QString asNumber(const Args& a, const Types& t, int i)
{
    const ColumnType k = typeAt(t, i);
    if (k == ColumnType::Text || k == ColumnType::Clob) return QStringLiteral("krv.to_number(%1)").arg(a[i]);
    if (k == ColumnType::Number) return a[i];
    // A bind of text converts by the session's NLS; one of a number is taken as it is.
    return QStringLiteral("krv.to_number(%1)").arg(a[i]);
}

QString asTextOf(const Args& a, const Types& t, int i) { return asText(a, t, i); }

QString asInt(const Args& a, const Types& t, int i) { return QStringLiteral("trunc(%1)::int").arg(asNumber(a, t, i)); }
// Decimal places past any number's digits round or cut nothing more.
QString asPlaces(const Args& a, const Types& t, int i) { return QStringLiteral("LEAST(GREATEST(trunc(%1), -1000), 1000)::int").arg(asNumber(a, t, i)); }

// Text results: '' is Null on Oracle.
QString nullIfEmpty(const QString& s) { return QStringLiteral("NULLIF(%1, '')").arg(s); }

QString textCall(const char* fn, const Args& a, const Types& t)
{
    QStringList parts;
    for (int i = 0; i < a.size(); ++i) parts << asText(a, t, i);
    return QStringLiteral("%1(%2)").arg(QLatin1String(fn), parts.join(QStringLiteral(", ")));
}

// In numeric: the server's integers of two literals would overflow where Oracle's NUMBER does not.
QString arithmetic(const char* op, const Args& a, const Types& t)
{
    // A bind and a number: the value bound decides, as on Oracle (a date moves by days).
    // (TRUNC or ROUND of a bind is a date or a number by the same rule.)
    const bool plus = op[0] == '+', minus = op[0] == '-';
    auto bound = [&](int i) { return a[i].startsWith(QLatin1String("krv.trunc_value(")) || a[i].startsWith(QLatin1String("krv.round_value(")); };
    auto bind = [&](int i) { return typeAt(t, i) == ColumnType::Unknown; };
    auto number = [&](int i) { return typeAt(t, i) == ColumnType::Number && !bound(i); };
    const QString fn = plus ? QStringLiteral("krv.plus_value(%1, %2)") : QStringLiteral("krv.minus_value(%1, %2)");
    if ((plus || minus) && (((bind(0) || bound(0)) && (number(1) || bound(1))) || (bound(1) && number(0)))) return fn.arg(a[0], a[1]);
    if (plus && bind(1) && number(0)) return fn.arg(a[1], a[0]);
    return QStringLiteral("((%1)::numeric %2 %3)").arg(asNumber(a, t, 0), QLatin1String(op), asNumber(a, t, 1));
}

// Nulls and choices: NVL, DECODE and the like, as Oracle treats a Null among them.
QHash<QString, Render> choiceRenderings()
{
    return {
    // The second value takes the type of the first, as Oracle converts it (a text's NVL of a
    // number is the number's text); the server's COALESCE would refuse the two types.
    {QStringLiteral("NVL"), [](const Args& a, const Types& t) {
         const ColumnType first = typeAt(t, 0);
         QStringList values{a[0]};
         for (int i = 1; i < a.size(); ++i) {
             const ColumnType k = typeAt(t, i);
             if ((first == ColumnType::Text || first == ColumnType::Clob) && (k == ColumnType::Number || k == ColumnType::Date)) values << asText(a, t, i);
             else if (first == ColumnType::Number && (k == ColumnType::Text || k == ColumnType::Clob)) values << asNumber(a, t, i);
             else values << a[i];
         }
         return QStringLiteral("COALESCE(%1)").arg(values.join(QStringLiteral(", ")));
     }},
    {QStringLiteral("IFNULL"), [](const Args& a, const Types&) { return QStringLiteral("COALESCE(%1)").arg(a.join(QStringLiteral(", "))); }},
    {QStringLiteral("NVL2"), [](const Args& a, const Types&) {
         return QStringLiteral("CASE WHEN %1 IS NOT NULL THEN %2 ELSE %3 END").arg(a[0], a[1], a.value(2, QStringLiteral("NULL")));
     }},
    // DECODE matches Null with Null, and compares in the type of the first search value.
    {QStringLiteral("DECODE"), [](const Args& a, const Types& t) {
         QString s = QStringLiteral("CASE");
         const ColumnType first = typeAt(t, 1);
         const bool asText = first == ColumnType::Text && typeAt(t, 0) != ColumnType::Text;
         const bool asNum = first == ColumnType::Number && typeAt(t, 0) == ColumnType::Text;
         const QString x = asText ? QStringLiteral("krv.to_char(%1)").arg(a[0]) : asNum ? QStringLiteral("krv.to_number(%1)").arg(a[0]) : a[0];
         // Every result is given in the type of the first, as Oracle converts them.
         const ColumnType result = typeAt(t, 2);
         auto value = [&](int j) {
             const ColumnType k = typeAt(t, j);
             if (result == ColumnType::Text && k != ColumnType::Text && k != ColumnType::Clob) return asTextOf(a, t, j);
             if (result == ColumnType::Number && (k == ColumnType::Text || k == ColumnType::Clob)) return asNumber(a, t, j);
             return a[j];
         };
         int i = 1;
         for (; i + 1 < a.size(); i += 2) {
             const QString v = asText ? asTextOf(a, t, i) : asNum ? asNumber(a, t, i) : a[i];
             s += QStringLiteral(" WHEN %1 IS NOT DISTINCT FROM %2 THEN %3").arg(x, v, value(i + 1));
         }
         if (i < a.size()) s += QStringLiteral(" ELSE ") + value(i);
         return s + QStringLiteral(" END");
     }},
    // Oracle's GREATEST and LEAST are Null when any argument is.
    {QStringLiteral("GREATEST"), [](const Args& a, const Types&) {
         QStringList nulls;
         for (const auto& x : a) nulls << QStringLiteral("%1 IS NULL").arg(x);
         return QStringLiteral("CASE WHEN %1 THEN NULL ELSE GREATEST(%2) END").arg(nulls.join(QStringLiteral(" OR ")), a.join(QStringLiteral(", ")));
     }},
    {QStringLiteral("LEAST"), [](const Args& a, const Types&) {
         QStringList nulls;
         for (const auto& x : a) nulls << QStringLiteral("%1 IS NULL").arg(x);
         return QStringLiteral("CASE WHEN %1 THEN NULL ELSE LEAST(%2) END").arg(nulls.join(QStringLiteral(" OR ")), a.join(QStringLiteral(", ")));
     }},
    };
}

// Text functions: an empty result is Null, as on Oracle.
QHash<QString, Render> textRenderings()
{
    return {
    {QStringLiteral("SUBSTR"), [](const Args& a, const Types& t) {
         QString s = QStringLiteral("oracle.substr(%1, %2").arg(asText(a, t, 0), asInt(a, t, 1));
         if (a.size() > 2) s += QStringLiteral(", ") + asInt(a, t, 2);
         return nullIfEmpty(s + QLatin1Char(')'));
     }},
    {QStringLiteral("INSTR"), [](const Args& a, const Types& t) {
         QString s = QStringLiteral("oracle.instr(%1, %2").arg(asText(a, t, 0), asText(a, t, 1));
         for (int i = 2; i < a.size(); ++i) s += QStringLiteral(", ") + asInt(a, t, i);
         return s + QLatin1Char(')');
     }},
    // A BLOB's length is its bytes, not those of its text.
    {QStringLiteral("LENGTH"), [](const Args& a, const Types& t) {
         return QStringLiteral("length(%1)").arg(typeAt(t, 0) == ColumnType::Blob ? a[0] : asText(a, t, 0));
     }},
    {QStringLiteral("UPPER"), [](const Args& a, const Types& t) { return textCall("upper", a, t); }},
    {QStringLiteral("LOWER"), [](const Args& a, const Types& t) { return textCall("lower", a, t); }},
    {QStringLiteral("INITCAP"), [](const Args& a, const Types& t) { return textCall("initcap", a, t); }},
    {QStringLiteral("TRANSLATE"), [](const Args& a, const Types& t) { return nullIfEmpty(textCall("translate", a, t)); }},
    {QStringLiteral("LTRIM"), [](const Args& a, const Types& t) { return nullIfEmpty(textCall("ltrim", a, t)); }},
    {QStringLiteral("RTRIM"), [](const Args& a, const Types& t) { return nullIfEmpty(textCall("rtrim", a, t)); }},
    {QStringLiteral("TRIM"), [](const Args& a, const Types& t) { return nullIfEmpty(textCall("btrim", a, t)); }},
    {QStringLiteral("ORA_TRIM"), [](const Args& a, const Types& t) {
         QString mode = a[0];
         mode.remove(QLatin1Char('\''));
         if (mode != QLatin1String("LEADING") && mode != QLatin1String("TRAILING")) mode = QStringLiteral("BOTH");
         return nullIfEmpty(QStringLiteral("trim(%1 %2 FROM %3)").arg(mode, asText(a, t, 1), asText(a, t, 2)));
     }},
    {QStringLiteral("LPAD"), [](const Args& a, const Types& t) {
         QString s = QStringLiteral("lpad(%1, %2").arg(asText(a, t, 0), asInt(a, t, 1));
         if (a.size() > 2) s += QStringLiteral(", ") + asText(a, t, 2);
         return nullIfEmpty(s + QLatin1Char(')'));
     }},
    {QStringLiteral("RPAD"), [](const Args& a, const Types& t) {
         QString s = QStringLiteral("rpad(%1, %2").arg(asText(a, t, 0), asInt(a, t, 1));
         if (a.size() > 2) s += QStringLiteral(", ") + asText(a, t, 2);
         return nullIfEmpty(s + QLatin1Char(')'));
     }},
    // REPLACE without a replacement, or of a Null, keeps the text.
    {QStringLiteral("REPLACE"), [](const Args& a, const Types& t) {
         const QString by = a.size() > 2 ? QStringLiteral("COALESCE(%1, '')").arg(asText(a, t, 2)) : QStringLiteral("''");
         return nullIfEmpty(QStringLiteral("CASE WHEN %2 IS NULL THEN %1 ELSE replace(%1, %2, %3) END").arg(asText(a, t, 0), asText(a, t, 1), by));
     }},
    {QStringLiteral("CHR"), [](const Args& a, const Types& t) { return QStringLiteral("chr(%1)").arg(asInt(a, t, 0)); }},
    {QStringLiteral("ASCII"), [](const Args& a, const Types& t) { return QStringLiteral("ascii(%1)").arg(asText(a, t, 0)); }},
    {QStringLiteral("REGEXP_LIKE"), [](const Args& a, const Types& t) { return textCall("regexp_like", a, t); }},
    // Oracle replaces every match.
    {QStringLiteral("REGEXP_REPLACE"), [](const Args& a, const Types& t) {
         return nullIfEmpty(QStringLiteral("regexp_replace(%1, %2, %3, 'g')").arg(asText(a, t, 0), asText(a, t, 1), a.size() > 2 ? QStringLiteral("COALESCE(%1, '')").arg(asText(a, t, 2)) : QStringLiteral("''")));
     }},
    {QStringLiteral("REGEXP_SUBSTR"), [](const Args& a, const Types& t) {
         QStringList parts{asText(a, t, 0), asText(a, t, 1)};
         for (int i = 2; i < a.size() && i < 4; ++i) parts << asInt(a, t, i);
         for (int i = 4; i < a.size(); ++i) parts << (i == 5 ? asInt(a, t, i) : asText(a, t, i));
         return nullIfEmpty(QStringLiteral("regexp_substr(%1)").arg(parts.join(QStringLiteral(", "))));
     }},
    };
}

// Numbers, in numeric as Oracle's NUMBER.
QHash<QString, Render> numberRenderings()
{
    return {
    // MOD(n, 0) is n on Oracle.
    {QStringLiteral("MOD"), [](const Args& a, const Types& t) {
         return QStringLiteral("CASE WHEN %2 = 0 THEN %1 ELSE mod(%1, %2) END").arg(asNumber(a, t, 0), asNumber(a, t, 1));
     }},
    // A bind's value decides, as on Oracle: a date's day, or a number's integer part.
    {QStringLiteral("ROUND"), [](const Args& a, const Types& t) {
         if (typeAt(t, 0) == ColumnType::Unknown && a.size() == 1) return QStringLiteral("krv.round_value(%1)").arg(a[0]);
         if (typeAt(t, 0) == ColumnType::Date)
             return a.size() > 1 ? QStringLiteral("krv.round_date(%1, %2)").arg(a[0], a[1]) : QStringLiteral("krv.round_date(%1)").arg(a[0]);
         return a.size() > 1 ? QStringLiteral("round(%1, %2)").arg(asNumber(a, t, 0), asPlaces(a, t, 1)) : QStringLiteral("round(%1)").arg(asNumber(a, t, 0));
     }},
    {QStringLiteral("TRUNC"), [](const Args& a, const Types& t) {
         if (typeAt(t, 0) == ColumnType::Unknown && a.size() == 1) return QStringLiteral("krv.trunc_value(%1)").arg(a[0]);
         if (typeAt(t, 0) == ColumnType::Date)
             return a.size() > 1 ? QStringLiteral("krv.trunc_date(%1, %2)").arg(a[0], a[1]) : QStringLiteral("krv.trunc_date(%1)").arg(a[0]);
         return a.size() > 1 ? QStringLiteral("trunc(%1, %2)").arg(asNumber(a, t, 0), asPlaces(a, t, 1)) : QStringLiteral("trunc(%1)").arg(asNumber(a, t, 0));
     }},
    {QStringLiteral("ABS"), [](const Args& a, const Types& t) { return QStringLiteral("abs(%1)").arg(asNumber(a, t, 0)); }},
    {QStringLiteral("SIGN"), [](const Args& a, const Types& t) { return QStringLiteral("sign(%1)").arg(asNumber(a, t, 0)); }},
    {QStringLiteral("FLOOR"), [](const Args& a, const Types& t) { return QStringLiteral("floor(%1)").arg(asNumber(a, t, 0)); }},
    {QStringLiteral("CEIL"), [](const Args& a, const Types& t) { return QStringLiteral("ceil(%1)").arg(asNumber(a, t, 0)); }},
    // In numeric, as Oracle's NUMBER, never the server's double precision.
    {QStringLiteral("POWER"), [](const Args& a, const Types& t) { return QStringLiteral("power((%1)::numeric, %2)").arg(asNumber(a, t, 0), asNumber(a, t, 1)); }},
    {QStringLiteral("SQRT"), [](const Args& a, const Types& t) { return QStringLiteral("sqrt((%1)::numeric)").arg(asNumber(a, t, 0)); }},
    {QStringLiteral("LN"), [](const Args& a, const Types& t) { return QStringLiteral("ln((%1)::numeric)").arg(asNumber(a, t, 0)); }},
    // The nearest quotient, the even one on a tie, as Oracle takes it.
    {QStringLiteral("REMAINDER"), [](const Args& a, const Types& t) {
         const QString m = QStringLiteral("(%1)::numeric").arg(asNumber(a, t, 0)), n = QStringLiteral("(%1)::numeric").arg(asNumber(a, t, 1));
         return QStringLiteral("(%1 - %2 * CASE WHEN abs(%1 / %2 - trunc(%1 / %2)) = 0.5 THEN 2 * round(%1 / %2 / 2) ELSE round(%1 / %2) END)").arg(m, n);
     }},
    {QStringLiteral("ORA_ADD"), [](const Args& a, const Types& t) { return arithmetic("+", a, t); }},
    {QStringLiteral("ORA_SUB"), [](const Args& a, const Types& t) { return arithmetic("-", a, t); }},
    {QStringLiteral("ORA_MUL"), [](const Args& a, const Types& t) { return arithmetic("*", a, t); }},
    // To Oracle's 40 significant digits (the server's own quotient keeps about 20).
    {QStringLiteral("ORA_DIV"), [](const Args& a, const Types& t) { return QStringLiteral("krv.div(%1, %2)").arg(asNumber(a, t, 0), asNumber(a, t, 1)); }},
    {QStringLiteral("ORA_LITERAL"), [](const Args& a, const Types&) { QString n = a[0]; n.remove(QLatin1Char('\'')); return QStringLiteral("(%1)::numeric").arg(n); }},
    // The column's numeric(p,s) rounds and refuses on write (22003, ORA-01438).
    {QStringLiteral("ORA_FIT_NUMBER"), [](const Args& a, const Types& t) { return asNumber(a, t, 0); }},
    };
}

// Dates.
QHash<QString, Render> dateRenderings()
{
    return {
    {QStringLiteral("ADD_MONTHS"), [](const Args& a, const Types& t) {
         return QStringLiteral("(oracle.add_months((%1)::date, %2) + (%1)::time)::timestamp(0)").arg(a[0], asInt(a, t, 1));
     }},
    {QStringLiteral("LAST_DAY"), [](const Args& a, const Types&) {
         return QStringLiteral("(oracle.last_day((%1)::date) + (%1)::time)::timestamp(0)").arg(a[0]);
     }},
    {QStringLiteral("MONTHS_BETWEEN"), [](const Args& a, const Types&) {
         return QStringLiteral("oracle.months_between((%1)::date, (%2)::date)").arg(a[0], a[1]);
     }},
    {QStringLiteral("NEXT_DAY"), [](const Args& a, const Types& t) { return QStringLiteral("krv.next_day(%1, %2)").arg(a[0], asText(a, t, 1)); }},
    {QStringLiteral("ORA_EXTRACT"), [](const Args& a, const Types&) {
         QString part = a[0];
         part.remove(QLatin1Char('\''));
         return QStringLiteral("EXTRACT(%1 FROM %2)::numeric").arg(part, a[1]);
     }},
    };
}

// Conversions by the session's NLS settings, aggregates, and the engine's own calls.
QHash<QString, Render> conversionRenderings()
{
    return {
    // To a NUMBER's digits, as Oracle's SUM and AVG give them.
    {QStringLiteral("ORA_SUM"), [](const Args& a, const Types& t) { return QStringLiteral("krv.sig40(sum(%1))").arg(asNumber(a, t, 0)); }},
    {QStringLiteral("ORA_AVG"), [](const Args& a, const Types& t) { return QStringLiteral("krv.div(sum(%1), count(%1))").arg(asNumber(a, t, 0)); }},
    {QStringLiteral("group_concat"), [](const Args& a, const Types& t) { return QStringLiteral("string_agg(%1, %2)").arg(asText(a, t, 0), a.value(1)); }},
    {QStringLiteral("TO_CHAR"), [](const Args& a, const Types& t) {
         // With a format, a bind's value picks the date's or the number's (a text is read as a number).
         QStringList parts{typeAt(t, 0) == ColumnType::Unknown && a.size() == 1 ? ServerDialect::postgres().textValue(a[0]) : a[0]};
         for (int i = 1; i < a.size(); ++i) parts << asText(a, t, i);
         return QStringLiteral("krv.to_char(%1)").arg(parts.join(QStringLiteral(", ")));
     }},
    {QStringLiteral("ORA_TO_CHAR_DATE"), [](const Args& a, const Types& t) {
         QStringList parts{QStringLiteral("(%1)::timestamp(0)").arg(a[0])};
         for (int i = 1; i < a.size(); ++i) parts << asText(a, t, i);
         return QStringLiteral("krv.to_char(%1)").arg(parts.join(QStringLiteral(", ")));
     }},
    {QStringLiteral("TO_NUMBER"), [](const Args& a, const Types& t) {
         if (typeAt(t, 0) == ColumnType::Number && a.size() == 1) return a[0];
         if (typeAt(t, 0) == ColumnType::Unknown && a.size() == 1) return QStringLiteral("krv.number_value(%1)").arg(a[0]);
         QStringList parts;
         for (int i = 0; i < a.size(); ++i) parts << asText(a, t, i);
         return QStringLiteral("krv.to_number(%1)").arg(parts.join(QStringLiteral(", ")));
     }},
    {QStringLiteral("TO_DATE"), [](const Args& a, const Types& t) {
         if (typeAt(t, 0) == ColumnType::Date && a.size() == 1) return a[0];
         QStringList parts;
         for (int i = 0; i < a.size(); ++i) parts << asText(a, t, i);
         return QStringLiteral("krv.to_date(%1)").arg(parts.join(QStringLiteral(", ")));
     }},
    {QStringLiteral("ORA_FIT_TEXT"), [](const Args& a, const Types& t) { return QStringLiteral("krv.fit_text(%1, %2, %3)").arg(asText(a, t, 0), a[1], a[2]); }},
    // More than one row of a scalar subquery is the server's 21000 (ORA-01427).
    {QStringLiteral("ORA_SINGLE_ROW"), [](const Args& a, const Types&) { return a[0]; }},
    {QStringLiteral("randomblob"), [](const Args&, const Types&) { return QStringLiteral("decode(replace(gen_random_uuid()::text, '-', ''), 'hex')"); }},
    };
}

const QHash<QString, Render>& renderings()
{
    static const QHash<QString, Render> table = [] {
        QHash<QString, Render> all = choiceRenderings();
        for (const auto& part : {textRenderings(), numberRenderings(), dateRenderings(), conversionRenderings()})
            all.insert(part);
        return all;
    }();
    return table;
}

} // namespace

const ServerDialect& ServerDialect::postgres()
{
    static const ServerDialect d;
    return d;
}

// A table of a database link ("LINK_NAME") is the foreign table of schema "SCHEMA@NAME".
QString ServerDialect::table(const TableMeta& t) const
{
    if (t.dbAlias.startsWith(QLatin1String("LINK_"))) return quoted(t.schema + QLatin1Char('@') + t.dbAlias.mid(5)) + QLatin1Char('.') + quoted(t.name);
    return quoted(t.schema) + QLatin1Char('.') + quoted(t.name);
}

QString ServerDialect::temporaryTable(const TableMeta& t) const { return QStringLiteral("pg_temp.") + quoted(t.sqliteName); }

// ROWID reads as text, as the engine hands it to the module.
QString ServerDialect::rowid(const QString& quotedAlias) const { return QStringLiteral("(%1.\"KRV$ROWID\")::text").arg(quotedAlias); }

QString ServerDialect::pseudoColumn(const QString& name) const
{
    if (name == QLatin1String("USER")) return QStringLiteral("krv.session_user()");
    if (name == QLatin1String("UID")) return QStringLiteral("krv.session_uid()");
    if (name == QLatin1String("SESSIONTIMEZONE")) return QStringLiteral("krv.setting('korvel.time_zone', current_setting('TimeZone'))");
    return QStringLiteral("krv.sysdate()");
}

QString ServerDialect::sequence(bool next, const QString& qualifiedName) const
{
    const int dot = int(qualifiedName.lastIndexOf(QLatin1Char('.')));
    QString name = quoted(qualifiedName.left(dot)) + QLatin1Char('.') + quoted(qualifiedName.mid(dot + 1));
    name.replace(QLatin1Char('\''), QLatin1String("''"));
    return QStringLiteral("%1('%2')::numeric").arg(next ? QStringLiteral("nextval") : QStringLiteral("currval"), name);
}

QString ServerDialect::linkSequence(bool next, const QString& link, const QString& qualifiedName) const
{
    const int dot = int(qualifiedName.lastIndexOf(QLatin1Char('.')));
    QString name = quoted(qualifiedName.left(dot)) + QLatin1Char('.') + quoted(qualifiedName.mid(dot + 1));
    name.replace(QLatin1Char('\''), QLatin1String("''"));
    return QStringLiteral("krv.link_sequence('krv_link_%1', '%2', %3)").arg(link.toLower(), name, next ? QStringLiteral("true") : QStringLiteral("false"));
}

std::optional<QString> ServerDialect::call(const QString& fn, const QStringList& args, const std::vector<TypeInfo>& types) const
{
    auto it = renderings().constFind(fn);
    if (it == renderings().constEnd()) return std::nullopt;
    return (*it)(args, types);
}

QString ServerDialect::twin(const QString& oracleName) const
{
    const QStringList parts = oracleName.split(QLatin1Char('.'));
    const QString schema = parts.mid(0, parts.size() - 1).join(QLatin1Char('$'));
    return quoted(schema) + QLatin1Char('.') + quoted(parts.last());
}

QString ServerDialect::argumentAs(const QString& sql, ColumnType have, ColumnType want) const
{
    const Args a{sql};
    const Types t{TypeInfo{have}};
    switch (want) {
    case ColumnType::Number: return asNumber(a, t, 0);
    // A bind's value decides: a date as it is, a text by the session's date format.
    case ColumnType::Date:
        return have == ColumnType::Date ? sql : have == ColumnType::Unknown ? QStringLiteral("krv.date_value(%1)").arg(sql) : QStringLiteral("krv.to_date(%1)").arg(asText(a, t, 0));
    default: return asText(a, t, 0);
    }
}

QString ServerDialect::textValue(const QString& sql) const { return QStringLiteral("krv.text_value(%1)").arg(sql); }

QString ServerDialect::least(const QString& a, const QString& b) const { return QStringLiteral("LEAST(%1, %2)").arg(a, b); }

QString ServerDialect::derived(const QString& sql) const { return QStringLiteral("SELECT * FROM (%1) AS \"KRV$D\"").arg(sql); }

QString ServerDialect::likeWithoutEscape() const { return QStringLiteral(" ESCAPE ''"); }

QString ServerDialect::dateArithmetic(const QString& a, const QString& op, const QString& b, bool bothDates) const
{
    if (bothDates) return QStringLiteral("(EXTRACT(EPOCH FROM (%1 - %2))::numeric / 86400)").arg(a, b);
    return QStringLiteral("(%1 %2 (%3) * interval '1 day')::timestamp(0)").arg(a, op, b);
}

QString ServerDialect::bind(int n, ColumnType hint) const
{
    switch (hint) {
    case ColumnType::Number: return QStringLiteral("$%1::numeric").arg(n);
    case ColumnType::Date: return QStringLiteral("$%1::timestamp(0)").arg(n);
    case ColumnType::Text: return QStringLiteral("$%1::text").arg(n);
    default: return QStringLiteral("$%1").arg(n);
    }
}

QString ServerDialect::columnType(const ColumnMeta& c) const
{
    const QString base = c.oracleType.section(QLatin1Char('('), 0, 0).trimmed().toUpper();
    switch (c.type) {
    case ColumnType::Number:
        if (base == QLatin1String("INTEGER") || base == QLatin1String("INT") || base == QLatin1String("SMALLINT")) return QStringLiteral("numeric(38,0)");
        if (base == QLatin1String("FLOAT") || base == QLatin1String("BINARY_DOUBLE") || base == QLatin1String("REAL") || base.startsWith(QLatin1String("DOUBLE")))
            return QStringLiteral("numeric");
        if (c.size > 0) return QStringLiteral("numeric(%1,%2)").arg(c.size).arg(c.scale);
        if (c.scale != 0) return QStringLiteral("numeric(38,%1)").arg(c.scale);
        return QStringLiteral("numeric");
    case ColumnType::Date: return QStringLiteral("timestamp(0)");
    case ColumnType::Clob: return QStringLiteral("text");
    case ColumnType::Blob: return QStringLiteral("bytea");
    case ColumnType::Text: return c.size > 0 ? QStringLiteral("varchar(%1)").arg(c.size) : QStringLiteral("text");
    default: return QStringLiteral("text");
    }
}

QString serverBinds(const QString& sql, const std::vector<ColumnType>& hints)
{
    QString out;
    out.reserve(sql.size() + 16);
    QChar quote;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql[i];
        if (!quote.isNull()) {
            out += c;
            if (c == quote) quote = QChar();
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
            out += c;
            continue;
        }
        if (c == QLatin1Char('?') && i + 1 < sql.size() && sql[i + 1].isDigit()) {
            qsizetype j = i + 1;
            int n = 0;
            while (j < sql.size() && sql[j].isDigit()) n = n * 10 + (sql[j++].unicode() - '0');
            out += ServerDialect::postgres().bind(n, n - 1 < int(hints.size()) ? hints[size_t(n - 1)] : ColumnType::Unknown);
            i = j - 1;
            continue;
        }
        out += c;
    }
    return out;
}

} // namespace oracle
