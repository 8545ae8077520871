// A table made from a query (CREATE TABLE ... AS SELECT) on the embedded file and on the database
// server: each column typed as Oracle types it from the query.
#include "tests/platform/oracle/conformance.h"

namespace table_from_query_test {

using oracle::test::Backend;
using oracle::test::Conformance;
using korvel::Variant;

// The column of a one-column table as its writes show it (in the caller's transaction): "VARCHAR2(n)" or "CHAR(n)" (a short
// text comes back blank-padded) or "NUMBER(p,s)" or "NUMBER", each size held (a longer text
// refused, ORA-12899; a number of more whole digits, ORA-01438), or what gave way.
QString shape(oracle::Session& s, const QString& table)
{
    auto st = s.prepare(QStringLiteral("SELECT * FROM ") + table);
    st->execute();
    const oracle::ColumnInfo c = st->columns().at(0);
    const auto refused = [&](const QString& value, int code) {
        try {
            s.execute(QStringLiteral("INSERT INTO %1 VALUES (%2)").arg(table, value));
            return false;
        } catch (const oracle::OracleError& e) {
            return e.code() == code;
        }
    };
    if (c.type == oracle::ColumnType::Number) {
        if (c.size <= 0) return refused(QStringLiteral("1e30"), 1438) ? QStringLiteral("NUMBER refusing 1e30") : QStringLiteral("NUMBER");
        const QString shown = QStringLiteral("NUMBER(%1,%2)").arg(c.size).arg(c.scale);
        return refused(QStringLiteral("POWER(10, %1)").arg(c.size - c.scale), 1438) ? shown : shown + QStringLiteral(" unchecked");
    }
    if (c.type != oracle::ColumnType::Text) return QStringLiteral("type %1").arg(int(c.type));
    s.execute(QStringLiteral("DELETE FROM ") + table);
    s.execute(QStringLiteral("INSERT INTO %1 VALUES ('x')").arg(table));
    const int length = s.selectValue(QStringLiteral("SELECT MAX(LENGTH(%1)) FROM %2").arg(c.name, table)).AsInteger();
    QString shown = QStringLiteral("%1(%2)").arg(length == c.size && c.size > 1 ? QStringLiteral("CHAR") : QStringLiteral("VARCHAR2")).arg(c.size);
    if (!refused(QStringLiteral("RPAD('x', %1, 'x')").arg(c.size + 1), 12899)) shown += QStringLiteral(" unchecked");
    return shown;
}

// Each column from the query: a column's own type and size (a CHAR's CHAR), a literal's length (as CHAR), a
// concatenation's parts together, a choice among texts (DECODE, NVL, CASE) the longest, a text
// function of a column the column's, a CAST or RPAD the size it names, a routine's result 4000;
// a number column its precision and scale, a computed number a NUMBER.
TEST_P(Conformance, ATableMadeFromAQueryTypesEachColumnFromIt)
{
    db->registry().addFunction(QStringLiteral("KORVEL_MAT.ROTULO"), [](oracle::Session&, const std::vector<Variant>& a) {
        return a[0].IsNull() ? Variant() : Variant(QStringLiteral("rótulo ") + a[0].AsString());
    }, oracle::ColumnType::Text, 1);
    if (GetParam() == Backend::Server) {
        db->runServerScript(QStringLiteral("CREATE OR REPLACE FUNCTION \"KORVEL_MAT\".\"ROTULO\"(t text) RETURNS text LANGUAGE sql IMMUTABLE AS $$ SELECT 'rótulo ' || t $$"));
        db->registry().addServerTwin(QStringLiteral("KORVEL_MAT.ROTULO"), {oracle::ColumnType::Text});
    }
    s->execute(QStringLiteral("INSERT INTO KORVEL_MAT.TITULO (ID, VALOR, CODIGO, SIGLA, NOME, UF) VALUES (1, 12.5, 7, 'ab', 'nome', 'SP')"));
    s->commit();
    struct Row {
        const char* expression;   // over KORVEL_MAT.TITULO (NOME VARCHAR2(20), SIGLA VARCHAR2(5), UF CHAR(2), VALOR NUMBER(15,2), CODIGO NUMBER(3))
        const char* oracle;
        const char* before;
    };
    const Row rows[] = {
        {"NOME", "VARCHAR2(20)", "VARCHAR2(4000) on the file"},
        {"UF", "CHAR(2)", "VARCHAR2(4000) on the file, VARCHAR2(2) on the server"},
        {"'abc'", "CHAR(3)", "VARCHAR2(4000) on the file, VARCHAR2(3) on the server"},
        {"NOME || SIGLA", "VARCHAR2(25)", "VARCHAR2(4000)"},
        {"NOME || '-' || SIGLA || NULL", "VARCHAR2(26)", "VARCHAR2(4000)"},
        {"UPPER(NOME)", "VARCHAR2(20)", "VARCHAR2(4000) on the file"},
        {"NVL(SIGLA, NOME)", "VARCHAR2(20)", "VARCHAR2(4000) on the file"},
        {"DECODE(ID, 1, SIGLA, 'abcdefgh')", "VARCHAR2(8)", "VARCHAR2(4000) on the file"},
        {"CASE WHEN ID = 1 THEN NOME ELSE SIGLA END", "VARCHAR2(20)", "VARCHAR2(4000) on the file"},
        {"CAST(NOME AS VARCHAR2(7))", "VARCHAR2(7)", "VARCHAR2(4000) on the file"},
        {"RPAD(SIGLA, 12)", "VARCHAR2(12)", "VARCHAR2(4000) on the file"},
        {"KORVEL_MAT.ROTULO(NOME)", "VARCHAR2(4000)", "VARCHAR2(4000)"},
        {"VALOR", "NUMBER(15,2)", "NUMBER"},
        {"CODIGO", "NUMBER(3,0)", "NUMBER"},
        {"VALOR + 1", "NUMBER", "NUMBER"},
    };
    for (const Row& r : rows) {
        const QString table = QStringLiteral("KORVEL_MAT.COPIA");
        QString got;
        try {
            s->execute(QStringLiteral("CREATE TABLE %1 AS SELECT %2 C FROM KORVEL_MAT.TITULO").arg(table, QString::fromUtf8(r.expression)));
            got = shape(*s, table);
            s->rollback();
            s->execute(QStringLiteral("DROP TABLE ") + table);
        } catch (const oracle::OracleError& e) {
            got = e.message();
        }
        EXPECT_EQ(got, QString::fromUtf8(r.oracle)) << r.expression << "\n  (before: " << r.before << ")";
    }
}

// The rows of the query come with the table, in the types it took.
TEST_P(Conformance, ATableMadeFromAQueryHoldsTheQuerysRows)
{
    run({
        {"CREATE TABLE KORVEL_MAT.COPIA AS SELECT ID, SIGLA || '!' S, 'ok' L, VALOR FROM KORVEL_MAT.ORIGEM WHERE ID < 3;\n"
         "SELECT ID, S, '[' || L || ']', VALOR FROM KORVEL_MAT.COPIA ORDER BY ID",
         "1|curta!|[ok]|100;2|bem mais longa que cinco!|[ok]|1300,004", "1|curta!|[ok]|100;2|bem mais longa que cinco!|[ok]|1300,004"},
    });
}

} // namespace table_from_query_test
