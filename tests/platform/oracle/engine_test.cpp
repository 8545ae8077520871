/*
 * Runs Oracle SQL through an engine that keeps its data in SQLite, and compares rows, column type
 * letters, affected-row counts and error messages with expected text. The Engine fixture builds an
 * in-memory database with a fixed clock, a schema, committed seed rows and two registered
 * functions. Statements go through a prepare, bind, execute and next cycle, and the helpers
 * flatten the outcome into strings that are easy to compare. Plain tests without the fixture open
 * their own databases, on a file when they need reopening, two database objects or a second
 * process. Steps inside a test often build on the rows, sequence values and open transactions left
 * by earlier steps.
 */
#include "platform/oracle/c_api.h"
#include "platform/oracle/engine.h"

#include "test_support.h"

#include <QFile>
#include <sys/wait.h>
#include <unistd.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "tests/support/qstring_print.h"

// Named apart from the other sources of this program, which keep helpers of the same names.
namespace oracle_engine_test {

using korvel::Variant;
using namespace oracle;

using Binds = std::vector<std::pair<QString, Variant>>;

// The schema the statement tables run against: a few tables of the module's own, in Oracle's DDL.
const char* const kSchema[] = {
    "CREATE TABLE KORVEL.KORVEL_SESSION (NAME VARCHAR2(100), C_VALUE VARCHAR2(400), N_VALUE NUMBER)",
    "CREATE TABLE KORVEL.CONFIG_KORVEL (ATIVA_LOG_AUDITORIA NUMBER(1), imprime_nota_entrada VARCHAR2(60))",
    "CREATE TABLE KORVEL.PARAMETERS (NAME VARCHAR2(60))",
    "CREATE GLOBAL TEMPORARY TABLE KORVEL.CLAUSULA_IN (CHAVE NUMBER, NUMERO NUMBER, DATA DATE, CARACTER VARCHAR2(4000)) ON COMMIT PRESERVE ROWS",
    "CREATE TABLE KORVEL.LOG_KORVEL (USUARIO VARCHAR2(30), DATA DATE, FORM VARCHAR2(100), ACTION VARCHAR2(30), OBSERVACAO VARCHAR2(4000))",
    "CREATE TABLE KORVEL_FIS.EMPRESA (CODIGO_EMPRESA NUMBER(4) PRIMARY KEY, RAZAO_SOCIAL VARCHAR2(60) NOT NULL, RAMO_ATIVIDADE VARCHAR2(30), ATIVA NUMBER(1) DEFAULT 1)",
    "CREATE TABLE KORVEL_MAT.FORNECEDOR (CODIGO_FORNECEDOR NUMBER(8) PRIMARY KEY, RAZAO_SOCIAL VARCHAR2(60), CGC VARCHAR2(14), UF CHAR(2))",
    "CREATE TABLE KORVEL_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA NUMBER(10) NOT NULL, CODIGO_EMPRESA NUMBER(4), CODIGO_FORNECEDOR NUMBER(8),"
    " NOTA_ENTRADA NUMBER(10), DATA_ENTRADA DATE, VALOR_TOTAL NUMBER(15,2), SITUACAO CHAR(1), XML CLOB,"
    " CONSTRAINT PK_NOTA_ENTRADA PRIMARY KEY (SEQUENCIAL_NOTA_ENTRADA))",
    "CREATE TABLE KORVEL_MAT.ITEM_ENTRADA (SEQUENCIAL_NOTA_ENTRADA NUMBER(10), CODIGO_MATERIAL NUMBER(8), VALOR NUMBER(15,2))",
    "CREATE TABLE KORVEL_MAT.MATERIAL (CODIGO_MATERIAL NUMBER(8), DESCRICAO VARCHAR2(60))",
    "CREATE SEQUENCE KORVEL_MAT.SQ_NOTA_ENTRADA START WITH 100 INCREMENT BY 1 NOCACHE",
    "CREATE VIEW KORVEL_MAT.V_NOTA AS SELECT N.SEQUENCIAL_NOTA_ENTRADA, N.DATA_ENTRADA, F.RAZAO_SOCIAL FROM KORVEL_MAT.NOTA_ENTRADA N, KORVEL_MAT.FORNECEDOR F WHERE F.CODIGO_FORNECEDOR = N.CODIGO_FORNECEDOR",
};

// The rows are chosen to leave gaps that the tests rely on. Note 3 has no items, item 9 has no
// material, and supplier 11 has neither a CGC nor a capital initial. Note 3 is also dated between
// notes 1 and 2, so ordering by date differs from ordering by number. Changing a row here shifts
// expected values in many tests.
const char* const kSeed[] = {
    "INSERT INTO KORVEL.KORVEL_SESSION VALUES ('*BDE*USER NAME', 'u1', 2)",
    "INSERT INTO KORVEL.KORVEL_SESSION VALUES ('*BDE*LANGUAGE', '3', 1)",
    "INSERT INTO KORVEL.KORVEL_SESSION VALUES ('OTHER', 'x', 0)",
    "INSERT INTO KORVEL.CONFIG_KORVEL VALUES (0, 'Imprime_NE')",
    "INSERT INTO KORVEL.PARAMETERS VALUES ('frigorifico sul')",
    "INSERT INTO KORVEL_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, RAMO_ATIVIDADE) VALUES (1, 'Frigorifico Sul Ltda', 'FRIGORIFICO')",
    "INSERT INTO KORVEL_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, ATIVA) VALUES (2, 'Filial Norte', 0)",
    "INSERT INTO KORVEL_MAT.FORNECEDOR VALUES (10, 'Fazenda Boa Vista', '11222333000144', 'PR')",
    "INSERT INTO KORVEL_MAT.FORNECEDOR VALUES (11, 'fazenda minuscula', NULL, 'SC')",
    "INSERT INTO KORVEL_MAT.NOTA_ENTRADA VALUES (1, 1, 10, 500, TO_DATE('01/02/2026', 'DD/MM/YYYY'), 1500.5, 'A', NULL)",
    "INSERT INTO KORVEL_MAT.NOTA_ENTRADA VALUES (2, 1, 11, 501, TO_DATE('03/02/2026', 'DD/MM/YYYY'), 200, 'F', NULL)",
    "INSERT INTO KORVEL_MAT.NOTA_ENTRADA VALUES (3, 2, 10, 502, TO_DATE('02/02/2026', 'DD/MM/YYYY'), 99.99, 'A', NULL)",
    "INSERT INTO KORVEL_MAT.ITEM_ENTRADA VALUES (1, 7, 1000)",
    "INSERT INTO KORVEL_MAT.ITEM_ENTRADA VALUES (1, 8, 500.5)",
    "INSERT INTO KORVEL_MAT.ITEM_ENTRADA VALUES (2, 9, 200)",
    "INSERT INTO KORVEL_MAT.MATERIAL VALUES (7, 'Boi gordo')",
    "INSERT INTO KORVEL_MAT.MATERIAL VALUES (8, 'Vaca')",
};

// One letter per type keeps the expected headings short. A type outside the five listed becomes
// "?", so it shows up as a mismatch in a comparison.
QString typeLetter(ColumnType t)
{
    switch (t) {
    case ColumnType::Text: return QStringLiteral("T");
    case ColumnType::Number: return QStringLiteral("N");
    case ColumnType::Date: return QStringLiteral("D");
    case ColumnType::Clob: return QStringLiteral("C");
    case ColumnType::Blob: return QStringLiteral("B");
    default: return QStringLiteral("?");
    }
}

// A value as text: dates as DD/MM/YYYY[ HH:MM:SS], numbers with ',' decimals, Null as <null>.
QString cell(const Variant& v)
{
    // Null is tested before the type, so a Null prints the same for a date, number or text column.
    // An empty text stored by the engine is expected to come back through this branch too.
    if (v.IsNull()) return QStringLiteral("<null>");
    if (v.type() == Variant::Type::Date) {
        // The time is written only when it isn't midnight: 10/02/2026 at 14:30 gives "10/02/2026
        // 14:30:00", while a date at 00:00 gives just "10/02/2026". Expected rows must follow the
        // same rule.
        const QDateTime dt = korvel::ToQDateTime(v.AsDateTime());
        return dt.time() == QTime(0, 0) ? dt.toString(QStringLiteral("dd/MM/yyyy")) : dt.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    }
    return v.AsString();
}

// A whole result flattened to strings, so that one comparison covers the headings or the rows, and
// a failure prints readable text.
struct Result {
    QString columns;   // "NAME:T,OTHER:N"
    QStringList rows;  // "v1|v2"
};

// Runs one statement from prepare to last row and returns what it gave. An OracleError isn't
// caught here, so a statement expected to fail belongs in oraError or oraErrorOf. The statement
// object is released on return, before the caller prepares the next one.
Result query(Session& s, const QString& sql, const Binds& binds = {})
{
    auto st = s.prepare(sql);
    // Binds are set by name, so their order in the list doesn't matter; a positional :1 is bound
    // under the name "1".
    for (const auto& [n, v] : binds) st->bind(n, v);
    st->execute();
    Result r;
    QStringList cols;
    for (const auto& c : st->columns()) cols << c.name + QLatin1Char(':') + typeLetter(c.type);
    r.columns = cols.join(QLatin1Char(','));
    // Rows are read until next() says there are no more, so an empty result leaves rows empty
    // while the headings are still filled in.
    while (st->next()) {
        QStringList line;
        for (int i = 0; i < st->columnCount(); ++i) line << cell(st->value(i));
        r.rows << line.join(QLatin1Char('|'));
    }
    return r;
}

// The counterpart of the fixture's oraError for tests that have no fixture: it takes the session
// as an argument and accepts no binds. When nothing is thrown it returns "no error", which makes
// the comparison fail with a readable text.
QString oraErrorOf(Session& s, const QString& sql)
{
    try {
        s.execute(sql);
    } catch (const OracleError& e) {
        return e.message();
    }
    return QStringLiteral("no error");
}

// GoogleTest builds a new fixture object for each test, so a test starts from the seed rows
// whatever the test before it did.
struct Engine : ::testing::Test {
    // Declared before the session because members are built in this order and destroyed in
    // reverse: openSession needs the database, and the session is released before the fixture lets
    // go of it.
    std::shared_ptr<Database> db = Database::open(QStringLiteral(":memory:"));
    std::unique_ptr<Session> s = db->openSession();

    void SetUp() override
    {
        // A fixed clock, Tuesday 10 February 2026 at 14:30, makes SYSDATE results and date
        // defaults comparable with literal text. It is set on this session, ahead of the
        // statements that read it.
        s->setSysdate(korvel::EncodeDate(2026, 2, 10) + korvel::EncodeTime(14, 30, 0));
        s->setUid(42);
        // The order of the list counts: the view at its end selects from two tables created
        // earlier in it, and the seed rows need their tables first.
        for (const char* sql : kSchema) s->execute(QString::fromUtf8(sql));
        for (const char* sql : kSeed) s->execute(QString::fromUtf8(sql));
        // Without this commit the seed rows would still belong to an open transaction: a test's
        // rollback would remove them, and the check that a test starts outside a transaction would
        // fail.
        s->commit();
        // Registered with zero arguments, so SQL may write the name without parentheses. The
        // function answers from the session that runs the statement, which is how a change of
        // company shows up in a query.
        db->registry().addFunction(QStringLiteral("KORVEL.PKG_KORVEL.GET_EMPRESA"),
                                   [](Session& ses, const std::vector<Variant>&) { return ses.currentCompany(); }, ColumnType::Number, 0);
        // Takes five arguments, of which the answer depends on the fourth, the user, and the
        // fifth, the due date. In Qt's numbering Monday is day 1, so 9 February 2026 with a named
        // user gives 1.
        db->registry().addFunction(QStringLiteral("KORVEL_FIN.PKG_TITULO_PAGAR.LIBERACAOVENCIMENTOPAGAR"),
                                   [](Session&, const std::vector<Variant>& a) {
                                       // Released when the user is named and the due date is a Monday.
                                       return Variant(qint64(!a[3].IsNull() && korvel::ToQDate(a[4].AsDateTime()).dayOfWeek() == 1 ? 1 : 0));
                                   },
                                   ColumnType::Number, 5);
    }

    // Returns the message of the Oracle error that a statement raises in the fixture's session, or
    // "no error". Prepare, bind, execute and fetch all lie inside the try, so the caller needn't
    // know at which stage the engine notices the fault.
    QString oraError(const QString& sql, const Binds& binds = {})
    {
        try {
            auto st = s->prepare(sql);
            for (const auto& [n, v] : binds) st->bind(n, v);
            st->execute();
            // The rows are read and thrown away because an error may arise only while a row is
            // computed, after execute has returned.
            while (st->next()) {}
        } catch (const OracleError& e) {
            return e.message();
        }
        return QStringLiteral("no error");
    }
};

// One row of the statement table: a label for failure messages, the SQL, its binds by name, the
// headings in "NAME:T" form and the rows in the form that cell() writes, joined with "|".
struct QueryCase {
    const char* what;
    const char* sql;
    Binds binds;
    const char* columns;
    QStringList rows;
};

// A table of queries against the seed rows. The cases share one session, and the sequence case
// draws the first value, 100; a further NEXTVAL case placed after it would have to expect 101.
TEST_F(Engine, StatementsReturnOraclesRowsAndTypes)
{
    // The "current company" case reads this value back through GET_EMPRESA, so it must be set
    // before the table runs.
    s->setCurrentCompany(1);
    // Some expected values need working out. The window total is 1000 + 500.5 + 200 = 1700,5, and
    // note 1 alone gives 1500,5. The clock minus 9 February at midnight is 1 day and 14.5 hours, 1
    // + 14.5 / 24, rounded to 1,6042. Set operators run left to right: suppliers {10, 11} minus
    // {11} leave {10}, then 99 and 98 join, giving 10, 98, 99 once sorted. Numbers appear with a
    // decimal comma because that is how the session turns them into text.
    const QueryCase cases[] = {
        // Session handshake and database routines, as the module writes them.
        {"session rows", "select * from korvel.korvel_session where name like '*BDE*%' order by n_value", {},
         "NAME:T,C_VALUE:T,N_VALUE:N", {"*BDE*LANGUAGE|3|1", "*BDE*USER NAME|u1|2"}},
        {"configuration key, any case", "SELECT ativa_log_auditoria FROM KORVEL.CONFIG_KORVEL", {}, "ATIVA_LOG_AUDITORIA:N", {"0"}},
        {"server clock", "SELECT SYSDATE Data FROM DUAL", {}, "DATA:D", {"10/02/2026 14:30:00"}},
        {"sequence", "SELECT KORVEL_MAT.SQ_NOTA_ENTRADA.NEXTVAL SEQUENCIAL FROM DUAL", {}, "SEQUENCIAL:N", {"100"}},
        {"current company", "select KORVEL.PKG_KORVEL.Get_Empresa EMPRESA from dual", {}, "EMPRESA:N", {"1"}},
        {"installation", "select UPPER(min(name)) NAME from KORVEL.parameters", {}, "NAME:T", {"FRIGORIFICO SUL"}},
        {"user", "select user from dual", {}, "USER:T", {"KORVEL"}},
        {"uid", "SELECT UID CODIGO_USER FROM DUAL", {}, "CODIGO_USER:N", {"42"}},
        {"generic lookup bound as text", "SELECT RAZAO_SOCIAL FROM KORVEL_FIS.EMPRESA WHERE CODIGO_EMPRESA = :1\nAND (ATIVA = 1)",
         {{"1", "1"}}, "RAZAO_SOCIAL:T", {"Frigorifico Sul Ltda"}},
        {"release function with five binds",
         "select KORVEL_FIN.pkg_titulo_pagar.LiberacaoVencimentoPagar(:codigo_empresa, :codigo_fornecedor, :numero_titulo, :usuario_liberado, :data_vencimento) liberacao from KORVEL.dual",
         {{"codigo_empresa", 1}, {"codigo_fornecedor", 10}, {"numero_titulo", "T1"}, {"usuario_liberado", "ANA"}, {"data_vencimento", Variant::FromDate(korvel::EncodeDate(2026, 2, 9))}},
         "LIBERACAO:N", {"1"}},
        // Joins.
        {"(+) join on three tables",
         "SELECT N.SEQUENCIAL_NOTA_ENTRADA, I.CODIGO_MATERIAL, M.DESCRICAO FROM KORVEL_MAT.NOTA_ENTRADA N, KORVEL_MAT.ITEM_ENTRADA I, KORVEL_MAT.MATERIAL M"
         " WHERE I.SEQUENCIAL_NOTA_ENTRADA(+) = N.SEQUENCIAL_NOTA_ENTRADA AND M.CODIGO_MATERIAL(+) = I.CODIGO_MATERIAL ORDER BY 1, 2",
         {}, "SEQUENCIAL_NOTA_ENTRADA:N,CODIGO_MATERIAL:N,DESCRICAO:T", {"1|7|Boi gordo", "1|8|Vaca", "2|9|<null>", "3|<null>|<null>"}},
        {"(+) against a bind keeps the outer rows",
         "SELECT F.CODIGO_FORNECEDOR, N.NOTA_ENTRADA FROM KORVEL_MAT.FORNECEDOR F, KORVEL_MAT.NOTA_ENTRADA N"
         " WHERE N.CODIGO_FORNECEDOR(+) = F.CODIGO_FORNECEDOR AND N.SITUACAO(+) = :SIT AND N.CODIGO_EMPRESA(+) = NVL(:EMP, 1) ORDER BY 1",
         {{"SIT", "F"}, {"EMP", Variant()}}, "CODIGO_FORNECEDOR:N,NOTA_ENTRADA:N", {"10|<null>", "11|501"}},
        {"ANSI joins",
         "SELECT /*PRG #1754*/ F.RAZAO_SOCIAL, COUNT(N.SEQUENCIAL_NOTA_ENTRADA) QTD FROM KORVEL_MAT.FORNECEDOR F LEFT OUTER JOIN KORVEL_MAT.NOTA_ENTRADA N"
         " ON N.CODIGO_FORNECEDOR = F.CODIGO_FORNECEDOR AND N.CODIGO_EMPRESA = 2 INNER JOIN KORVEL_FIS.EMPRESA E ON E.CODIGO_EMPRESA = 1 GROUP BY F.RAZAO_SOCIAL ORDER BY QTD DESC",
         {}, "RAZAO_SOCIAL:T,QTD:N", {"Fazenda Boa Vista|1", "fazenda minuscula|0"}},
        {"RIGHT and FULL outer joins",
         "SELECT M.DESCRICAO, I.VALOR FROM KORVEL_MAT.ITEM_ENTRADA I RIGHT OUTER JOIN KORVEL_MAT.MATERIAL M ON M.CODIGO_MATERIAL = I.CODIGO_MATERIAL"
         " UNION ALL SELECT M.DESCRICAO, I.VALOR FROM KORVEL_MAT.ITEM_ENTRADA I FULL JOIN KORVEL_MAT.MATERIAL M ON M.CODIGO_MATERIAL = I.CODIGO_MATERIAL WHERE M.DESCRICAO IS NULL ORDER BY 1",
         {}, "DESCRICAO:T,VALOR:N", {"Boi gordo|1000", "Vaca|500,5", "<null>|200"}},
        {"view", "SELECT * FROM KORVEL_MAT.V_NOTA WHERE SEQUENCIAL_NOTA_ENTRADA = 2", {}, "SEQUENCIAL_NOTA_ENTRADA:N,DATA_ENTRADA:D,RAZAO_SOCIAL:T",
         {"2|03/02/2026|fazenda minuscula"}},
        // ROWNUM and analytics.
        {"ROWNUM = 1 over an ordered subquery",
         "SELECT * FROM (SELECT NOTA_ENTRADA, DATA_ENTRADA FROM KORVEL_MAT.NOTA_ENTRADA ORDER BY DATA_ENTRADA DESC) WHERE ROWNUM = 1", {},
         "NOTA_ENTRADA:N,DATA_ENTRADA:D", {"501|03/02/2026"}},
        {"ROWNUM <= n and ROWNUM in the select list",
         "SELECT ROWNUM R, X.NOTA_ENTRADA FROM (SELECT NOTA_ENTRADA FROM KORVEL_MAT.NOTA_ENTRADA ORDER BY NOTA_ENTRADA DESC) X WHERE ROWNUM <= :N", {{"N", 2}},
         "R:N,NOTA_ENTRADA:N", {"1|502", "2|501"}},
        {"ROWNUM before COUNT and ORDER BY",
         "SELECT COUNT(*) C FROM KORVEL_MAT.NOTA_ENTRADA N WHERE N.CODIGO_EMPRESA = 1 AND ROWNUM = 1", {}, "C:N", {"1"}},
        {"text literal compared with a date", "SELECT NOTA_ENTRADA FROM KORVEL_MAT.NOTA_ENTRADA WHERE DATA_ENTRADA = '01/02/2026' OR '02/02/2026' = DATA_ENTRADA ORDER BY 1",
         {}, "NOTA_ENTRADA:N", {"500", "502"}},
        {"SUM() OVER()",
         "SELECT SEQUENCIAL_NOTA_ENTRADA, VALOR, SUM(VALOR) OVER() TOTAL, SUM(VALOR) OVER (PARTITION BY SEQUENCIAL_NOTA_ENTRADA) POR_NOTA FROM KORVEL_MAT.ITEM_ENTRADA ORDER BY CODIGO_MATERIAL",
         {}, "SEQUENCIAL_NOTA_ENTRADA:N,VALOR:N,TOTAL:N,POR_NOTA:N", {"1|1000|1700,5|1500,5", "1|500,5|1700,5|1500,5", "2|200|1700,5|200"}},
        // Set operators, grouping, ordering.
        {"UNION ALL, MINUS, UNION, INTERSECT from left to right",
         "SELECT CODIGO_FORNECEDOR FROM KORVEL_MAT.FORNECEDOR MINUS SELECT CODIGO_FORNECEDOR FROM KORVEL_MAT.NOTA_ENTRADA WHERE SITUACAO = 'F'"
         " UNION ALL SELECT 99 FROM DUAL UNION SELECT 98 FROM DUAL ORDER BY 1",
         {}, "CODIGO_FORNECEDOR:N", {"10", "98", "99"}},
        {"INTERSECT", "SELECT 99 X FROM DUAL UNION ALL SELECT CODIGO_FORNECEDOR FROM KORVEL_MAT.FORNECEDOR INTERSECT SELECT CODIGO_FORNECEDOR FROM KORVEL_MAT.NOTA_ENTRADA",
         {}, "X:N", {"10", "11"}},
        {"GROUP BY, HAVING, ORDER BY a quoted alias",
         "SELECT CODIGO_EMPRESA \"Empresa\", SUM(VALOR_TOTAL) TOTAL FROM KORVEL_MAT.NOTA_ENTRADA GROUP BY CODIGO_EMPRESA HAVING COUNT(*) > 1 ORDER BY \"Empresa\"",
         {}, "Empresa:N,TOTAL:N", {"1|1700,5"}},
        {"subqueries in select list, FROM and WHERE, EXISTS, IN",
         "SELECT F.CODIGO_FORNECEDOR, (SELECT COUNT(*) FROM KORVEL_MAT.NOTA_ENTRADA N WHERE N.CODIGO_FORNECEDOR = F.CODIGO_FORNECEDOR) NOTAS"
         " FROM (SELECT * FROM KORVEL_MAT.FORNECEDOR) F WHERE EXISTS (SELECT 1 FROM KORVEL_MAT.NOTA_ENTRADA N2 WHERE N2.CODIGO_FORNECEDOR = F.CODIGO_FORNECEDOR)"
         " AND F.CODIGO_FORNECEDOR IN (SELECT CODIGO_FORNECEDOR FROM KORVEL_MAT.NOTA_ENTRADA WHERE SITUACAO = 'A') FOR UPDATE",
         {}, "CODIGO_FORNECEDOR:N,NOTAS:N", {"10|2"}},
        {"CASE and BETWEEN over dates",
         "SELECT NOTA_ENTRADA, CASE WHEN VALOR_TOTAL > 1000 THEN 'ALTO' WHEN VALOR_TOTAL > 100 THEN 'MEDIO' ELSE 'BAIXO' END FAIXA FROM KORVEL_MAT.NOTA_ENTRADA"
         " WHERE DATA_ENTRADA BETWEEN :INI AND :FIM ORDER BY NOTA_ENTRADA",
         {{"INI", "01/02/2026"}, {"FIM", Variant::FromDate(korvel::EncodeDate(2026, 2, 2))}}, "NOTA_ENTRADA:N,FAIXA:T", {"500|ALTO", "502|BAIXO"}},
        // Oracle semantics.
        {"'' IS NULL", "SELECT CASE WHEN '' IS NULL THEN 1 ELSE 0 END X FROM DUAL", {}, "X:N", {"1"}},
        {"a bound '' is Null", "SELECT COUNT(*) C FROM KORVEL_MAT.FORNECEDOR WHERE CGC IS NULL AND :V IS NULL", {{"V", ""}}, "C:N", {"1"}},
        {"NULL || 'a'", "SELECT NULL || 'a' X, 'a' || NULL || 'b' Y FROM DUAL", {}, "X:T,Y:T", {"a|ab"}},
        {"text holding %1 stays as written", "SELECT '%1a%2' || '%3' X FROM DUAL WHERE 'x%1' LIKE 'x%' AND ROWNUM <= 1", {}, "X:T", {"%1a%2%3"}},
        {"DECODE(NULL, NULL, 1, 0)", "SELECT DECODE(NULL, NULL, 1, 0) X FROM DUAL", {}, "X:N", {"1"}},
        {"case-sensitive = and LIKE",
         "SELECT COUNT(*) C FROM KORVEL_MAT.FORNECEDOR WHERE RAZAO_SOCIAL LIKE 'fazenda%' OR RAZAO_SOCIAL = 'FAZENDA BOA VISTA'", {}, "C:N", {"1"}},
        {"number format with groups", "SELECT TO_CHAR(1234.5, 'FM999G999G990D00') X FROM DUAL", {}, "X:T", {"1.234,50"}},
        {"number format with zeros", "SELECT TO_CHAR(5, '00000000') X FROM DUAL", {}, "X:T", {" 00000005"}},
        {"TO_DATE", "SELECT TO_DATE('01/02/2026','DD/MM/YYYY') D FROM DUAL", {}, "D:D", {"01/02/2026"}},
        {"ADD_MONTHS on 31 January", "SELECT ADD_MONTHS(TO_DATE('31/01/2026','DD/MM/YYYY'), 1) D FROM DUAL", {}, "D:D", {"28/02/2026"}},
        {"SUBSTR from 0", "SELECT SUBSTR('abc',0,2) S FROM DUAL", {}, "S:T", {"ab"}},
        {"date arithmetic",
         "SELECT TRUNC(SYSDATE) - 1 ONTEM, ROUND(SYSDATE - TO_DATE('09/02/2026', 'DD/MM/YYYY'), 4) DIAS, TO_CHAR(SYSDATE, 'DD/MM/YYYY HH24:MI') TEXTO FROM DUAL",
         {}, "ONTEM:D,DIAS:N,TEXTO:T", {"09/02/2026|1,6042|10/02/2026 14:30"}},
        {"EXTRACT, CAST and unaliased headings",
         "SELECT EXTRACT(YEAR FROM DATA_ENTRADA), CAST(NOTA_ENTRADA AS VARCHAR2(10)) TXT, nvl(valor_total, 0) FROM KORVEL_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 1",
         {}, "EXTRACT(YEARFROMDATA_ENTRADA):N,TXT:T,NVL(VALOR_TOTAL,0):N", {"2026|500|1500,5"}},
        {"CAST of text to a number by NLS", "SELECT CAST('12,5' AS NUMBER(5,2)) + 1 X FROM DUAL", {}, "X:N", {"13,5"}},
        {"typed empty result from DUAL",
         "select  rpad(' ',2) conector, rpad(' ',30) campo, SYSDATE dt, 0 valor from dual where 1 = 0", {}, "CONECTOR:T,CAMPO:T,DT:D,VALOR:N", {}},
        {"a repeated name binds once; a switched-off block's parameters are not parameters",
         "SELECT COUNT(*) C FROM KORVEL_MAT.NOTA_ENTRADA N WHERE 1 = 1 /*CHAVE(I)*/  AND N.SEQUENCIAL_NOTA_ENTRADA = DECODE(:CHAVE,0,N.SEQUENCIAL_NOTA_ENTRADA,:CHAVE) /*CHAVE(F)*/"
         " /*DATA(R)  AND N.DATA_ENTRADA >= ::DATA DATA(R)*/", {{"CHAVE", 2}}, "C:N", {"1"}},
        {"bound text converts by NLS", "SELECT COUNT(*) C FROM KORVEL_MAT.NOTA_ENTRADA WHERE VALOR_TOTAL = :V AND DATA_ENTRADA = :D",
         {{"V", "1500,5"}, {"D", "01/02/2026"}}, "C:N", {"1"}},
    };
    // Each case is traced by its label, since a failure would otherwise point at the same few
    // lines for the whole table.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Result r;
        // A statement the engine refuses is recorded as a failure and the loop goes on, so one
        // refused construct doesn't hide the results of the cases after it.
        try {
            r = query(*s, QString::fromUtf8(c.sql), c.binds);
        } catch (const OracleError& e) {
            ADD_FAILURE() << e.message().toStdString();
            continue;
        }
        // Headings are compared as well as rows, because a wrong name or type would go unnoticed
        // in a case that returns nothing, such as the typed empty result.
        EXPECT_EQ(r.columns, QString::fromUtf8(c.columns));
        EXPECT_EQ(r.rows, c.rows);
    }
}

// Inserts, updates, deletes and DDL in one running story. Later checks count on earlier steps: the
// sequence has given no value when the INSERT ... SELECT runs, and note 1 still has its two items
// when the UPDATE sums them.
TEST_F(Engine, DmlOfTheModule)
{
    // The audit block's insert.
    EXPECT_EQ(s->execute("insert into KORVEL.LOG_KORVEL (USUARIO, DATA, FORM, ACTION, OBSERVACAO)\n    values (USER, sysdate, :form, :action, :log ) ",
                         {{"form", "F_Nota_Entrada"}, {"action", "update"}, {"log", "texto"}}), 1);
    // The first two values weren't bound: USER and sysdate in the VALUES list are resolved by the
    // engine from the session's user and its fixed clock.
    EXPECT_EQ(query(*s, "SELECT * FROM KORVEL.LOG_KORVEL").rows, QStringList{"KORVEL|10/02/2026 14:30:00|F_Nota_Entrada|update|texto"});

    // Key lists: the value travels as text and becomes the column's type.
    s->execute("DELETE KORVEL.CLAUSULA_IN WHERE CHAVE = :Chave", {{"Chave", 3}});
    // The same bind name receives a text in both inserts, and the target column decides the
    // conversion: "12,5" goes into a NUMBER with the decimal comma, and "01/02/2026" into a DATE
    // in day, month, year order.
    s->execute("INSERT INTO KORVEL.CLAUSULA_IN ( CHAVE , \nNUMERO ) \nVALUES ( :CHAVE , :DADOS )", {{"CHAVE", 3}, {"DADOS", "12,5"}});
    s->execute("INSERT INTO KORVEL.CLAUSULA_IN ( CHAVE , \nDATA )\nVALUES ( :CHAVE , :DADOS )", {{"CHAVE", 3}, {"DADOS", "01/02/2026"}});
    // Nulls sort last, as on Oracle.
    EXPECT_EQ(query(*s, "SELECT CHAVE, NUMERO, DATA, CARACTER FROM KORVEL.CLAUSULA_IN ORDER BY NUMERO").rows,
              QStringList({"3|12,5|<null>|<null>", "3|<null>|01/02/2026|<null>"}));

    // INSERT ... SELECT draws a sequence value per row.
    EXPECT_EQ(s->execute("INSERT INTO KORVEL_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, NOTA_ENTRADA)"
                         " SELECT KORVEL_MAT.SQ_NOTA_ENTRADA.NEXTVAL, CODIGO_EMPRESA, NOTA_ENTRADA + 100 FROM KORVEL_MAT.NOTA_ENTRADA WHERE CODIGO_EMPRESA = 1"), 2);
    // Notes 500 and 501 of company 1 were copied as 600 and 601. The sequence starts at 100 and
    // steps by 1, so the two copies carry 100 and 101.
    EXPECT_EQ(query(*s, "SELECT SEQUENCIAL_NOTA_ENTRADA FROM KORVEL_MAT.NOTA_ENTRADA WHERE NOTA_ENTRADA >= 600 ORDER BY 1").rows, QStringList({"100", "101"}));
    // CURRVAL repeats the last value this session drew and takes no new one, so it must still be
    // 101 after the two-row insert.
    EXPECT_EQ(query(*s, "SELECT KORVEL_MAT.SQ_NOTA_ENTRADA.CURRVAL C FROM DUAL").rows, QStringList{"101"});

    // UPDATE with an alias, a subquery and a multi-column SET; the neutral statement on DUAL.
    EXPECT_EQ(s->execute("update KORVEL_MAT.NOTA_ENTRADA n set n.SITUACAO = 'O', n.VALOR_TOTAL = (SELECT SUM(VALOR) FROM KORVEL_MAT.ITEM_ENTRADA I"
                         " WHERE I.SEQUENCIAL_NOTA_ENTRADA = n.SEQUENCIAL_NOTA_ENTRADA) where n.sequencial_nota_entrada = :id_nota_entrada", {{"id_nota_entrada", 1}}), 1);
    // The statement reports one row and changes nothing: the single DUMMY value must still be X
    // afterwards, because other queries depend on DUAL having exactly that one row.
    EXPECT_EQ(s->execute("UPDATE DUAL SET DUMMY = DUMMY"), 1);
    EXPECT_EQ(query(*s, "SELECT DUMMY FROM DUAL").rows, QStringList{"X"});
    // The subquery summed the items of the row being updated, 1000 + 500.5. The total equals the
    // seeded 1500,5, so SITUACAO is what shows that the update took place.
    EXPECT_EQ(query(*s, "SELECT SITUACAO, VALOR_TOTAL FROM KORVEL_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 1").rows, QStringList{"O|1500,5"});

    // Defaults the engine fills, DELETE without FROM, with a comment before the table.
    s->execute("CREATE TABLE KORVEL.AUDITORIA (ID NUMBER, QUANDO DATE DEFAULT SYSDATE, QUEM VARCHAR2(30) DEFAULT USER, FLAG NUMBER DEFAULT 0)");
    // Only ID is named, which leaves the other three columns to their defaults: the date from the
    // session's clock, the user's name and the constant 0.
    s->execute("INSERT INTO KORVEL.AUDITORIA (ID) VALUES (1)");
    EXPECT_EQ(query(*s, "SELECT * FROM KORVEL.AUDITORIA").rows, QStringList{"1|10/02/2026 14:30:00|KORVEL|0"});
    EXPECT_EQ(s->execute("delete /*PRG #1754*/ KORVEL.AUDITORIA where ID = 1"), 1);

    // ALTER TABLE ADD reaches statements already translated: the cache follows the catalog.
    EXPECT_EQ(query(*s, "SELECT * FROM KORVEL.PARAMETERS").columns, "NAME:T");
    // The same SELECT text runs just before and just after this statement. If its translation were
    // reused without regard to the change, the second run would still list a single column.
    s->execute("ALTER TABLE KORVEL.PARAMETERS ADD (VALOR NUMBER(5,2), DESDE DATE)");
    EXPECT_EQ(query(*s, "SELECT * FROM KORVEL.PARAMETERS").columns, "NAME:T,VALOR:N,DESDE:D");
    s->execute("CREATE INDEX KORVEL.IX_PARAM ON KORVEL.PARAMETERS (NAME)");
    s->execute("DROP INDEX KORVEL.IX_PARAM");
    s->execute("DROP TABLE KORVEL.AUDITORIA");
    // By now the table has been created, filled, emptied and dropped in the same test, so the
    // engine must have forgotten it as well as removed it. The message quotes the owner and the
    // table name separately.
    EXPECT_EQ(oraError("SELECT * FROM KORVEL.AUDITORIA"), "ORA-00942: table or view \"KORVEL\".\"AUDITORIA\" does not exist");
}

// Text keeps every character on its way in and out: accents, symbols outside the basic plane,
// an embedded NUL; SQL functions count characters, not bytes.
TEST_F(Engine, TextComesBackAsItWasBound)
{
    // The samples cover accents, signs that look like parameter separators, a character that needs
    // two UTF-16 units, and a NUL in the middle. The last one is cut short by code that treats the
    // text as a C string and not as a pointer with a length.
    const QString textos[] = {
        QStringLiteral("José & Filhos = Transporte + Cia"),
        QStringLiteral("Ação, maçã, pêssego, ñandú"),
        QString::fromUtf8("Caf\xC3\xA9 \xF0\x9F\x90\x84 boi"),   // an emoji takes two UTF-16 units
        QString(QStringLiteral("antes")) + QChar(0) + QStringLiteral("depois"),
        QStringLiteral("€ 1.500,50 — ½"),
    };
    int id = 0;
    for (const QString& t : textos) {
        SCOPED_TRACE(t.toStdString());
        // Numbers start at 100 to keep clear of the seeded materials 7 and 8, and go up by one per
        // text so that the lookup finds just the row written in this turn.
        s->execute("INSERT INTO KORVEL_MAT.MATERIAL VALUES (:ID, :D)", {{"ID", 100 + id}, {"D", t}});
        // The fourth column returns the bind without going through the table, so a loss on the way
        // in can be told from a loss in storage. Concatenating '' adds nothing, as Oracle treats
        // it as Null and || ignores Null.
        auto st = s->prepare("SELECT DESCRICAO, LENGTH(DESCRICAO), UPPER(DESCRICAO), :D || '' FROM KORVEL_MAT.MATERIAL WHERE CODIGO_MATERIAL = :ID");
        st->bind("ID", 100 + id);
        st->bind("D", t);
        st->execute();
        ASSERT_TRUE(st->next());
        EXPECT_EQ(st->value(0).AsString(), t);
        EXPECT_EQ(st->value(3).AsString(), t);
        // Qt's own upper case is the yardstick, which means that SQL's UPPER has to handle
        // accented letters and not just A to Z.
        EXPECT_EQ(st->value(2).AsString(), t.toUpper());
        // QString::size() counts UTF-16 units while LENGTH counts characters, so the comparison is
        // made only where the two agree. The text with the emoji has 11 units but 10 characters
        // and is left out, as is the one with the NUL.
        if (!t.contains(QChar(0)) && t.size() == t.toUcs4().size()) {
            EXPECT_EQ(st->value(1).AsInteger(), t.size());
        }
        ++id;
    }
}

// A kept statement's text binds are its own on every run: each row stores what its run was
// given, whatever the run before bound; and a query's binds stay its own while another statement
// of the same text binds and runs between its execute and its rows.
TEST_F(Engine, EachRunOfAKeptStatementUsesItsOwnTextBinds)
{
    // Lengths alternate on purpose. Sixty letters are followed by a single "a", so anything left
    // over from the longer text would show in the stored row, and an empty text sits between two
    // that aren't empty.
    const QString textos[] = {
        QString(60, QLatin1Char('x')),
        QStringLiteral("a"),
        QStringLiteral("Ação e maçã"),
        QString(),
        QString::fromUtf8("\xF0\x9F\x90\x84 boi"),
        QStringLiteral("curto"),
        QStringLiteral("Frigorífico Sul — filial ½"),
    };
    // Prepared once, outside the loop: the point is to run the same statement object seven times
    // with new binds in between.
    auto ins = s->prepare("INSERT INTO KORVEL_MAT.MATERIAL VALUES (:ID, :D)");
    for (int k = 0; k < int(std::size(textos)); ++k) {
        ins->bind("ID", 200 + k);
        ins->bind("D", textos[k]);
        ins->execute();
    }
    QStringList want;
    // The empty text is expected back as <null>, because an empty string is Null in Oracle.
    for (const QString& t : textos) want << (t.isEmpty() ? QStringLiteral("<null>") : t);
    EXPECT_EQ(query(*s, "SELECT DESCRICAO FROM KORVEL_MAT.MATERIAL WHERE CODIGO_MATERIAL >= 200 ORDER BY CODIGO_MATERIAL").rows, want);

    // Two statement objects made from identical text are alive at the same time. They may share a
    // translation, but not their bound values.
    auto a = s->prepare("SELECT :A || '/' || :B FROM DUAL");
    auto b = s->prepare("SELECT :A || '/' || :B FROM DUAL");
    a->bind("A", QStringLiteral("primeiro"));
    a->bind("B", QStringLiteral("ação"));
    a->execute();
    // This text is longer than the one bound to the first statement, and it is bound and run
    // before the first statement's row is read. If the two shared a text buffer, the first row
    // would come out changed.
    b->bind("A", QStringLiteral("segundo, bem mais longo que o primeiro"));
    b->bind("B", QStringLiteral("x"));
    b->execute();
    ASSERT_TRUE(a->next());
    EXPECT_EQ(a->value(0).AsString(), QStringLiteral("primeiro/ação"));
    ASSERT_TRUE(b->next());
    EXPECT_EQ(b->value(0).AsString(), QStringLiteral("segundo, bem mais longo que o primeiro/x"));
}

// A kept statement run row after row stores each row's own values, whichever of them the row
// before shared: a Null, a letter's case, a second of a date, a cent, a whole number as a double.
TEST_F(Engine, EachRunOfAKeptStatementStoresItsOwnValues)
{
    // Dates are doubles counted in days, so one second is 1/86400. Adding it to a date gives the
    // smallest step that the expected text, which prints seconds, can show.
    const double dia = korvel::EncodeDate(2026, 3, 2), segundo = 1.0 / 86400;
    // The values bound for one run, with the text they should read back as. The sequence number
    // isn't part of it, because the loop supplies a fresh one.
    struct Row {
        Variant nota, data, valor, situacao;
        const char* stored;   // NOTA_ENTRADA|DATA_ENTRADA|VALOR_TOTAL|SITUACAO
    };
    // Neighbouring rows differ in as little as possible: "A" against "a", midnight against one
    // second later, 1.5 against 1.51. A run that wrongly judged a value unchanged would store the
    // one from the row before. The last two rows are equal, to show that a run with nothing new
    // but its key still inserts a full row.
    const Row rows[] = {
        {500, Variant::FromDate(dia), 1.5, "A", "500|02/03/2026|1,5|A"},
        {500, Variant::FromDate(dia), 1.5, "a", "500|02/03/2026|1,5|a"},
        {Variant(), Variant::FromDate(dia + segundo), 1.5, "a", "<null>|02/03/2026 00:00:01|1,5|a"},
        {500, Variant::FromDate(dia + segundo), 1.51, "B", "500|02/03/2026 00:00:01|1,51|B"},
        {500.0, Variant::FromDate(dia), Variant(), QString(), "500|02/03/2026|<null>|<null>"},
        {501, Variant(), 1.5, "A", "501|<null>|1,5|A"},
        {501, Variant(), 1.5, "A", "501|<null>|1,5|A"},
    };
    // A statement of few binds binds them all each time; one of more keeps those that stay.
    for (const bool wide : {false, true}) {
        SCOPED_TRACE(wide ? "every column" : "five columns");
        // Clears the rows of the previous pass, since both passes number from 10 and the column is
        // the primary key. The seeded notes 1 to 3 stay.
        s->execute("DELETE FROM KORVEL_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA >= 10");
        // The wide form has eight binds and the narrow one five, which puts them on different
        // sides of the limit mentioned above. Both must store the same values in the four columns
        // compared.
        auto ins = s->prepare(wide ? "INSERT INTO KORVEL_MAT.NOTA_ENTRADA VALUES (:S, :E, :F, :N, :D, :V, :X, :C)"
                                   : "INSERT INTO KORVEL_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, NOTA_ENTRADA, DATA_ENTRADA, VALOR_TOTAL, SITUACAO) "
                                     "VALUES (:S, :N, :D, :V, :X)");
        QStringList want;
        int seq = 10;
        for (const Row& r : rows) {
            ins->bind("S", seq++);
            ins->bind("N", r.nota);
            ins->bind("D", r.data);
            ins->bind("V", r.valor);
            ins->bind("X", r.situacao);
            // These three are bound to the same values on every run, which makes them the binds
            // that a statement could keep from one run to the next.
            if (wide) {
                ins->bind("E", 1);
                ins->bind("F", Variant());
                ins->bind("C", QStringLiteral("<nfe/>"));
            }
            ins->execute();
            want << QString::fromUtf8(r.stored);
        }
        EXPECT_EQ(query(*s, "SELECT NOTA_ENTRADA, DATA_ENTRADA, VALOR_TOTAL, SITUACAO FROM KORVEL_MAT.NOTA_ENTRADA "
                            "WHERE SEQUENCIAL_NOTA_ENTRADA >= 10 ORDER BY SEQUENCIAL_NOTA_ENTRADA").rows,
                  want);
        // Checks the repeated binds in the stored rows. A count of seven, the size of the table,
        // means that company 1, the Null supplier and the XML text reached each row, not just the
        // first.
        if (wide) {
            EXPECT_EQ(query(*s, "SELECT COUNT(*) FROM KORVEL_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA >= 10"
                                " AND CODIGO_EMPRESA = 1 AND CODIGO_FORNECEDOR IS NULL AND XML = '<nfe/>'").rows,
                      QStringList{QString::number(std::size(rows))});
        }
    }
}

// A column added to an empty table (made again with it) and to a table with rows (SQLite's own
// ALTER) ends the same: after the columns before it, with the keys, indexes and rows kept.
TEST_F(Engine, AddedColumnsKeepTheTablesKeysIndexesAndRows)
{
    // Both ways of adding a column go through the same checks. The tables are dropped at the end
    // of a pass so that the next one can create them again under the same names.
    for (const bool filled : {false, true}) {
        SCOPED_TRACE(filled ? "with rows" : "empty");
        // The default text contains a comma, parentheses and the word UNIQUE. Code that splits the
        // table's definition without respecting quotes would take part of this literal for a
        // constraint when the table is made again.
        s->execute("CREATE TABLE KORVEL.LOTE (ID NUMBER(5) PRIMARY KEY, NOME VARCHAR2(30) DEFAULT 'a, UNIQUE (b)', CODIGO VARCHAR2(5) UNIQUE)");
        s->execute("CREATE INDEX KORVEL.IX_LOTE_NOME ON KORVEL.LOTE (NOME)");
        s->execute("CREATE GLOBAL TEMPORARY TABLE KORVEL.LOTE_TMP (ID NUMBER, CONSTRAINT PK_LOTE_TMP PRIMARY KEY (ID)) ON COMMIT PRESERVE ROWS");
        if (filled) {
            s->execute("INSERT INTO KORVEL.LOTE (ID, CODIGO) VALUES (1, 'A')");
            s->execute("INSERT INTO KORVEL.LOTE_TMP (ID) VALUES (1)");
        }
        s->execute("ALTER TABLE KORVEL.LOTE ADD (PESO NUMBER(7,3) DEFAULT 0, OBS VARCHAR2(10))");
        s->execute("ALTER TABLE KORVEL.LOTE_TMP ADD (PESO NUMBER(7,3))");
        EXPECT_EQ(query(*s, "SELECT * FROM KORVEL.LOTE").columns, "ID:N,NOME:T,CODIGO:T,PESO:N,OBS:T");
        EXPECT_EQ(query(*s, "SELECT * FROM KORVEL.LOTE_TMP").columns, "ID:N,PESO:N");
        // In the pass that altered empty tables the first rows go in now, so from here on both
        // passes hold the same data and share one set of expected values.
        if (!filled) {
            s->execute("INSERT INTO KORVEL.LOTE (ID, CODIGO) VALUES (1, 'A')");
            s->execute("INSERT INTO KORVEL.LOTE_TMP (ID) VALUES (1)");
        }
        // Gives values to the added columns, while row 1 keeps what the ALTER implies: PESO takes
        // its default 0 and OBS, which has none, is Null.
        s->execute("INSERT INTO KORVEL.LOTE (ID, NOME, CODIGO, PESO, OBS) VALUES (2, 'Lote 2', 'B', 1.5, 'ok')");
        s->execute("UPDATE KORVEL.LOTE_TMP SET PESO = 2.25");
        EXPECT_EQ(query(*s, "SELECT * FROM KORVEL.LOTE ORDER BY ID").rows, QStringList({"1|a, UNIQUE (b)|A|0|<null>", "2|Lote 2|B|1,5|ok"}));
        // The primary key, the UNIQUE column and the named key of the temporary table are tried
        // one after the other, since a table made again could lose one and keep the rest. The
        // message carries the table's name in the place of the constraint's.
        EXPECT_EQ(oraError("INSERT INTO KORVEL.LOTE (ID, CODIGO) VALUES (1, 'C')"), "ORA-00001: unique constraint (KORVEL.LOTE) violated");
        EXPECT_EQ(oraError("INSERT INTO KORVEL.LOTE (ID, CODIGO) VALUES (3, 'A')"), "ORA-00001: unique constraint (KORVEL.LOTE) violated");
        EXPECT_EQ(oraError("INSERT INTO KORVEL.LOTE_TMP (ID) VALUES (1)"), "ORA-00001: unique constraint (KORVEL.LOTE_TMP) violated");
        EXPECT_EQ(query(*s, "SELECT ID, PESO FROM KORVEL.LOTE_TMP").rows, QStringList{"1|2,25"});
        // Temporary rows belong to one session. The new session must see the altered table empty
        // and may insert ID 1 with no clash against the ID 1 that the first session holds; its
        // rollback then drops that row.
        auto other = db->openSession();
        EXPECT_EQ(query(*other, "SELECT COUNT(*) FROM KORVEL.LOTE_TMP").rows, QStringList{"0"});
        other->execute("INSERT INTO KORVEL.LOTE_TMP (ID, PESO) VALUES (1, 3)");
        other->rollback();
        sqlite3_stmt* st = nullptr;
        // Asks SQLite's own catalog, past the engine, whether the index still exists and still
        // belongs to this table. Owner and name are stored there as one dotted name. The length of
        // -1 makes SQLite read the SQL up to its closing NUL.
        sqlite3_prepare_v2(db->handle(), "SELECT COUNT(*) FROM sqlite_master WHERE name = 'KORVEL.IX_LOTE_NOME' AND tbl_name = 'KORVEL.LOTE'", -1, &st, nullptr);
        ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
        EXPECT_EQ(sqlite3_column_int(st, 0), 1);
        // A prepared statement has to be finalized by whoever prepared it; left open, it would
        // keep holding resources on the connection that the engine goes on using.
        sqlite3_finalize(st);
        s->commit();
        s->execute("DELETE FROM KORVEL.LOTE_TMP");
        s->execute("DROP TABLE KORVEL.LOTE");
        s->execute("DROP TABLE KORVEL.LOTE_TMP");
    }
}

// Messages are mostly compared in full, because callers see the number together with the names
// inside the text. SQLite words its errors differently, so these texts have to come from the
// engine.
TEST_F(Engine, ErrorsCarryOracleNumbers)
{
    EXPECT_EQ(oraError("SELECT 1/0 FROM DUAL"), "ORA-01476: divisor is equal to zero");
    EXPECT_EQ(oraError("SELECT * FROM KORVEL_MAT.NAO_EXISTE"), "ORA-00942: table or view \"KORVEL_MAT\".\"NAO_EXISTE\" does not exist");
    EXPECT_EQ(oraError("SELECT NAO_EXISTE FROM KORVEL.CONFIG_KORVEL"), "ORA-00904: \"NAO_EXISTE\": invalid identifier");
    EXPECT_EQ(oraError("SELECT F.NAO_EXISTE FROM KORVEL_MAT.FORNECEDOR F"), "ORA-00904: \"F\".\"NAO_EXISTE\": invalid identifier");
    EXPECT_EQ(oraError("INSERT INTO KORVEL_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (1, 'x')"),
              "ORA-00001: unique constraint (KORVEL_FIS.EMPRESA) violated");
    // The bound text is empty, not Null, yet the NOT NULL column refuses it: the empty text became
    // Null on its way in. The message names owner, table and column.
    EXPECT_EQ(oraError("INSERT INTO KORVEL_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (5, :R)", {{"R", ""}}),
              "ORA-01400: cannot insert NULL into (\"KORVEL_FIS\".\"EMPRESA\".\"RAZAO_SOCIAL\")");
    EXPECT_EQ(oraError("SELECT KORVEL_MAT.SQ_NAO_EXISTE.NEXTVAL FROM DUAL"), "ORA-02289: sequence does not exist");
    // Both tables in the FROM list have a CODIGO_EMPRESA, so the unqualified name can't be
    // resolved to one of them.
    EXPECT_EQ(oraError("SELECT CODIGO_EMPRESA FROM KORVEL_FIS.EMPRESA, KORVEL_MAT.NOTA_ENTRADA"), "ORA-00918: column ambiguously defined");
    // A registered routine takes exactly the arguments it was registered with.
    const QString arity = "ORA-06553: PLS-306: wrong number or types of arguments in call to 'LIBERACAOVENCIMENTOPAGAR'";
    // The routine was registered with five arguments, so one, none and six are all refused. A call
    // without parentheses counts as a call with none.
    EXPECT_EQ(oraError("SELECT KORVEL_FIN.PKG_TITULO_PAGAR.LIBERACAOVENCIMENTOPAGAR(1) FROM DUAL"), arity);
    EXPECT_EQ(oraError("SELECT KORVEL_FIN.PKG_TITULO_PAGAR.LIBERACAOVENCIMENTOPAGAR FROM DUAL"), arity);
    EXPECT_EQ(oraError("SELECT KORVEL_FIN.PKG_TITULO_PAGAR.LIBERACAOVENCIMENTOPAGAR(1, 2, 3, 4, SYSDATE, 6) FROM DUAL"), arity);
    EXPECT_EQ(oraError("SELECT KORVEL.PKG_KORVEL.GET_EMPRESA(1) FROM DUAL"),
              "ORA-06553: PLS-306: wrong number or types of arguments in call to 'GET_EMPRESA'");
    // An unsupported construct names itself and shows the statement.
    const QString e = oraError("SELECT LEVEL FROM DUAL CONNECT BY LEVEL < 3");
    // Only the beginning is compared, as the statement's text follows it; the next check looks for
    // that text.
    EXPECT_TRUE(e.startsWith("ORA-03001: unimplemented feature: CONNECT BY")) << e.toStdString();
    EXPECT_TRUE(e.contains("SELECT LEVEL FROM DUAL CONNECT BY LEVEL < 3")) << e.toStdString();
    EXPECT_TRUE(oraError("SELEC 1 FROM DUAL").startsWith("ORA-00900")) << oraError("SELEC 1 FROM DUAL").toStdString();
    // A failed statement changes nothing and leaves the transaction usable.
    EXPECT_EQ(query(*s, "SELECT COUNT(*) FROM KORVEL_FIS.EMPRESA").rows, QStringList{"2"});
}

// No statement here begins a transaction explicitly: the first change opens one, and COMMIT or
// ROLLBACK ends it, either as SQL text or through the session's own methods.
TEST_F(Engine, TransactionsAreImplicitAndRollBack)
{
    EXPECT_FALSE(s->inTransaction());
    // An update, a delete and an insert on three tables are undone together, so the rollback is
    // checked for each kind of change.
    s->execute("UPDATE KORVEL_MAT.NOTA_ENTRADA SET SITUACAO = 'C' WHERE SEQUENCIAL_NOTA_ENTRADA = 1");
    s->execute("DELETE FROM KORVEL_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 1");
    s->execute("INSERT INTO KORVEL_MAT.MATERIAL VALUES (9, 'Novilho')");
    EXPECT_TRUE(s->inTransaction());
    s->execute("ROLLBACK");
    EXPECT_FALSE(s->inTransaction());
    EXPECT_EQ(query(*s, "SELECT SITUACAO FROM KORVEL_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 1").rows, QStringList{"A"});
    EXPECT_EQ(query(*s, "SELECT CODIGO_MATERIAL, VALOR FROM KORVEL_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 1 ORDER BY 1").rows,
              QStringList({"7|1000", "8|500,5"}));
    EXPECT_EQ(query(*s, "SELECT COUNT(*) FROM KORVEL_MAT.MATERIAL").rows, QStringList{"2"});
    // The sequence value drawn inside a rolled-back transaction stays drawn.
    s->execute("SELECT KORVEL_MAT.SQ_NOTA_ENTRADA.NEXTVAL FROM DUAL");
    s->selectValue("SELECT KORVEL_MAT.SQ_NOTA_ENTRADA.NEXTVAL FROM DUAL");
    s->rollback();
    // The sequence starts at 100, so 101 means that the two statements above took a single value
    // between them, and that the rollback didn't hand it back.
    EXPECT_EQ(s->selectValue("SELECT KORVEL_MAT.SQ_NOTA_ENTRADA.NEXTVAL FROM DUAL"), Variant(qint64(101)));
    s->execute("INSERT INTO KORVEL_MAT.MATERIAL VALUES (9, 'Novilho')");
    // The rollback after the COMMIT finds nothing to undo, so the new row stays: two seeded
    // materials plus one make 3.
    s->execute("COMMIT");
    s->rollback();
    EXPECT_EQ(query(*s, "SELECT COUNT(*) FROM KORVEL_MAT.MATERIAL").rows, QStringList{"3"});
}

// Two sessions work on one database file, each from its own Database::open call. The test goes
// through row changes, temporary tables and table locks in turn, and ends the transactions of one
// part before the next depends on them.
TEST(EngineSessions, SecondSessionCommitsWhileFirstHoldsItsTransaction)
{
    // A file is used because the last check opens the database again after the sessions above have
    // gone, to see what was really saved.
    const QString path = korvel::test::freshTempDir(QStringLiteral("oracle_sessions")) + QStringLiteral("/korvel.db");
    {
        auto db = Database::open(path);
        auto first = db->openSession();
        auto second = Database::open(path)->openSession();   // the same file: the same database
        first->execute("CREATE TABLE KORVEL.LOG_ERRO (ID NUMBER, TEXTO VARCHAR2(100))");
        first->execute("CREATE GLOBAL TEMPORARY TABLE KORVEL.CLAUSULA_IN (CHAVE NUMBER, NUMERO NUMBER)");

        first->execute("INSERT INTO KORVEL.LOG_ERRO VALUES (1, 'first, rolled back')");
        ASSERT_TRUE(first->inTransaction());
        // Runs while the first session still has an uncommitted insert in the same table. It must
        // neither wait nor fail, and its commit must not carry the other session's row along.
        second->execute("INSERT INTO KORVEL.LOG_ERRO VALUES (2, 'second, committed')");
        second->commit();
        first->rollback();
        EXPECT_EQ(query(*second, "SELECT ID, TEXTO FROM KORVEL.LOG_ERRO").rows, QStringList{"2|second, committed"});

        // Rows of a temporary table are the writing session's alone, and go with its commit.
        first->execute("INSERT INTO KORVEL.CLAUSULA_IN VALUES (3, 10)");
        // Same key, different number: the two sessions fill the same temporary table, and each
        // then reads back just its own row.
        second->execute("INSERT INTO KORVEL.CLAUSULA_IN VALUES (3, 20)");
        EXPECT_EQ(query(*first, "SELECT NUMERO FROM KORVEL.CLAUSULA_IN WHERE CHAVE = 3").rows, QStringList{"10"});
        EXPECT_EQ(query(*second, "SELECT NUMERO FROM KORVEL.CLAUSULA_IN WHERE CHAVE = 3").rows, QStringList{"20"});
        EXPECT_EQ(first->execute("DELETE KORVEL.CLAUSULA_IN WHERE CHAVE = 3"), 1);
        EXPECT_EQ(query(*second, "SELECT NUMERO FROM KORVEL.CLAUSULA_IN").rows, QStringList{"20"});
        // This table was created without an ON COMMIT clause, and for a temporary table Oracle's
        // default is to delete the rows at commit. The fixture's table of the same name says
        // PRESERVE ROWS and behaves the other way.
        second->commit();
        EXPECT_EQ(query(*second, "SELECT COUNT(*) FROM KORVEL.CLAUSULA_IN").rows, QStringList{"0"});

        // A table lock waits a bounded time for the holder, then fails.
        db->setLockTimeoutMs(50);
        first->execute("LOCK TABLE KORVEL.LOG_ERRO IN EXCLUSIVE MODE");
        try {
            second->execute("LOCK TABLE KORVEL.LOG_ERRO IN EXCLUSIVE MODE");
            // Reached only if the second lock was granted, so that a missing exception is reported
            // as a failure and doesn't pass silently.
            ADD_FAILURE() << "lock granted twice";
        } catch (const OracleError& e) {
            // Code 54 is ORA-00054, Oracle's "resource busy" error. The short timeout set above
            // keeps this wait brief.
            EXPECT_EQ(e.code(), 54);
        }
        // The exclusive lock also keeps out ordinary changes from other sessions, not just a
        // second LOCK TABLE.
        EXPECT_THROW(second->execute("DELETE FROM KORVEL.LOG_ERRO"), OracleError);
        first->commit();
        // The lock ended with the first session's commit, so even a request that won't wait
        // succeeds. The commit after it releases the lock again.
        EXPECT_NO_THROW(second->execute("LOCK TABLE KORVEL.LOG_ERRO IN EXCLUSIVE MODE NOWAIT"));
        second->commit();
    }
    // Committed rows are in the file.
    auto again = Database::open(path)->openSession();
    // Row 1 was rolled back and the refused DELETE removed nothing, which leaves row 2.
    EXPECT_EQ(query(*again, "SELECT ID FROM KORVEL.LOG_ERRO").rows, QStringList{"2"});
}

// Covers what the engine takes from outside its own SQL: routines registered from C++, XPath over
// stored XML, and tables reached through database links.
TEST_F(Engine, RegisteredRoutinesXmlAndLinks)
{
    // A pipelined function as a table, joined to a real one; its arguments are binds.
    db->registry().addPipelined(
        QStringLiteral("KORVEL_MAT.PKG_NOTA_ENTRADA.FN_PARCELAS"),
        [](Session&, const std::vector<Variant>& a) {
            PipelinedResult r;
            // Builds one row per instalment, 30 days apart, from a start date and a count. From 1
            // January 2026 the first falls on 31 January and the second, 60 days on, on 2 March.
            // The values of a row follow the order of the columns declared below.
            for (int i = 1; i <= a[1].AsInteger(); ++i)
                r.rows.push_back({Variant(i), Variant::FromDate(a[0].AsDateTime() + 30 * i)});
            return r;
        },
        {{QStringLiteral("PARCELA"), ColumnType::Number}, {QStringLiteral("VENCIMENTO"), ColumnType::Date}}, 2);
    // The instalment numbers 1 and 2 are matched against the note sequence, so they pick up notes
    // 500 and 501.
    EXPECT_EQ(query(*s, "SELECT P.PARCELA, P.VENCIMENTO, N.NOTA_ENTRADA FROM TABLE(KORVEL_MAT.PKG_NOTA_ENTRADA.FN_PARCELAS(:DT, :QTD)) P, KORVEL_MAT.NOTA_ENTRADA N"
                      " WHERE N.SEQUENCIAL_NOTA_ENTRADA = P.PARCELA ORDER BY P.PARCELA",
                  {{"DT", Variant::FromDate(korvel::EncodeDate(2026, 1, 1))}, {"QTD", 2}}).rows,
              QStringList({"1|31/01/2026|500", "2|02/03/2026|501"}));

    // A function that reads its session's state, called per row.
    db->registry().addFunction(QStringLiteral("KORVEL.PERMISSAO_EMPRESA"),
                               [](Session& ses, const std::vector<Variant>& a) { return Variant(a[0] == ses.currentCompany() ? 1 : 0); },
                               ColumnType::Number, 1);
    // The registered function compares its argument with the session's company, so after this line
    // the filter lets through company 2 alone.
    s->setCurrentCompany(2);
    EXPECT_EQ(query(*s, "SELECT E.RAZAO_SOCIAL FROM KORVEL_FIS.EMPRESA E WHERE KORVEL.permissao_empresa(E.CODIGO_EMPRESA) = 1").rows, QStringList{"Filial Norte"});

    // XPath over a stored document with a default namespace.
    s->execute("UPDATE KORVEL_MAT.NOTA_ENTRADA SET XML = :X WHERE SEQUENCIAL_NOTA_ENTRADA = 2",
               {{"X", "<cteProc xmlns=\"http://www.portalfiscal.inf.br/cte\" versao=\"4.00\"><CTe><infCte><emit><CNPJ>11222333000144</CNPJ>"
                      "<xNome>Transportes</xNome></emit><vPrest><vTPrest>150.00</vTPrest></vPrest></infCte></CTe></cteProc>"}});
    // The paths use plain names although the document declares a default namespace, so the
    // elements must be matched by local name. The missing IE element gives Null, which NVL turns
    // into "-", and the text 150.00 is read with the point of its own format, not the session's
    // comma.
    EXPECT_EQ(query(*s, "SELECT EXTRACTVALUE(XMLTYPE(N.XML), '//cteProc/CTe/infCte/emit/CNPJ') CNPJ,"
                        " NVL(EXTRACTVALUE(XMLTYPE(N.XML), '//cteProc/CTe/infCte/emit/IE'), '-') IE,"
                        " TO_NUMBER(EXTRACTVALUE(XMLTYPE(N.XML), '//cteProc/CTe/infCte/vPrest/vTPrest'), '9999.99') V"
                        " FROM KORVEL_MAT.NOTA_ENTRADA N WHERE N.XML IS NOT NULL").rows,
              QStringList{"11222333000144|-|150"});
    EXPECT_EQ(oraError("SELECT TO_NUMBER('1', '9', 'x', 'y') FROM DUAL"), "ORA-00909: invalid number of arguments");

    // A database link: TABLE@MASTER reads another database file.
    const QString master = korvel::test::freshTempDir(QStringLiteral("oracle_link")) + QStringLiteral("/master.db");
    {
        // The block closes the master database once its row is committed, so the link below opens
        // a file that nobody here still holds.
        auto mdb = Database::open(master);
        auto ms = mdb->openSession();
        ms->execute("CREATE TABLE KORVEL_FIS.EMPRESA (CODIGO_EMPRESA NUMBER(4), RAZAO_SOCIAL VARCHAR2(60))");
        ms->execute("INSERT INTO KORVEL_FIS.EMPRESA VALUES (7, 'Matriz')");
        ms->commit();
    }
    db->addDatabaseLink(QStringLiteral("MASTER"), master);
    // The same table name is used on both sides, and the qualifiers keep them apart. There is no
    // join condition, but each side yields one row, so the result is one row.
    EXPECT_EQ(query(*s, "SELECT E.RAZAO_SOCIAL, L.RAZAO_SOCIAL FROM KORVEL_FIS.EMPRESA@MASTER L, KORVEL_FIS.EMPRESA E WHERE E.CODIGO_EMPRESA = 1").rows,
              QStringList{"Frigorifico Sul Ltda|Matriz"});
    // A change made through the link belongs to the local session's transaction: rolling that back
    // restores the remote row as well.
    EXPECT_EQ(s->execute("UPDATE KORVEL_FIS.EMPRESA@MASTER SET RAZAO_SOCIAL = 'Matriz SA'"), 1);
    s->rollback();
    EXPECT_EQ(query(*s, "SELECT RAZAO_SOCIAL FROM KORVEL_FIS.EMPRESA@MASTER").rows, QStringList{"Matriz"});
    // A link back to this same database.
    db->addDatabaseLink(QStringLiteral("LOCAL"));
    // The count of 2 is that of the local table, while the master has a single company, so the
    // link really leads back here.
    EXPECT_EQ(query(*s, "SELECT COUNT(*) FROM KORVEL_FIS.EMPRESA@LOCAL").rows, QStringList{"2"});
    EXPECT_EQ(oraError("SELECT * FROM KORVEL_FIS.EMPRESA@NOWHERE"), "ORA-02019: connection description for remote database not found");
}

// PL/SQL blocks aren't run by the SQL engine itself. The test checks the refusal when no runner is
// set, then the exchange of binds in both directions once there is one.
TEST_F(Engine, BlocksGoToTheInterpreterWithTheirBinds)
{
    EXPECT_TRUE(oraError("BEGIN KORVEL.PKG_KORVEL.SET_EMPRESA(:empresa); END;").startsWith("ORA-06550"));
    // The binds come in by reference, in the order of their appearance in the block, with names in
    // upper case. What the runner writes into them is what the statement gives back afterwards.
    db->setBlockRunner([](Session& ses, const QString& text, std::vector<std::pair<QString, Variant>>& binds) {
        // In GoogleTest a failed ASSERT returns from the function it stands in, which here is the
        // runner. It works because the lambda returns nothing, and it protects the two indexed
        // reads below.
        ASSERT_TRUE(text.startsWith("BEGIN"));
        ASSERT_EQ(binds.size(), 2u);
        EXPECT_EQ(binds[0].first, "EMPRESA");
        ses.setCurrentCompany(binds[0].second);
        binds[1].second = Variant("ok");
    });
    // Only :empresa is given a value. :resultado is left for the runner to fill, yet it must still
    // be in the list, which is why two binds are expected.
    auto st = s->prepare("BEGIN KORVEL.PKG_KORVEL.SET_EMPRESA(:empresa); :resultado := 'ok'; END;");
    st->bind("empresa", 2);
    st->execute();
    // The "ok" was written by the runner above, which doesn't interpret the block's text. This
    // checks that an output value finds its way back to the statement under its upper-case name.
    EXPECT_EQ(st->parameterValue("RESULTADO"), Variant("ok"));
    EXPECT_EQ(query(*s, "select KORVEL.PKG_KORVEL.Get_Empresa EMPRESA from dual").rows, QStringList{"2"});
}

// Exercises the plain C functions, which report through return values and not through exceptions,
// and the step from a C handle to the C++ session behind it.
TEST(EngineCApi, HandlesAreRecognisedAndOwnTheirSession)
{
    korvel_ora_session* h = korvel_ora_open(":memory:", "usuario");
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(korvel_ora_is_session(h), 1);
    // An address that isn't a session has to be answered with 0, as does a null pointer, so
    // callers can ask about a pointer whose origin they don't know.
    int notASession = 0;
    EXPECT_EQ(korvel_ora_is_session(&notASession), 0);
    EXPECT_EQ(korvel_ora_is_session(nullptr), 0);
    // The return value is the number of rows affected: 0 for DDL, 1 for the insert, and -1 for a
    // failure, whose text is then fetched separately.
    EXPECT_EQ(korvel_ora_execute(h, "CREATE TABLE T (A NUMBER)"), 0);
    EXPECT_EQ(korvel_ora_execute(h, "INSERT INTO T VALUES (1)"), 1);
    EXPECT_EQ(korvel_ora_execute(h, "INSERT INTO NAO_EXISTE VALUES (1)"), -1);
    EXPECT_STREQ(korvel_ora_last_error(), "ORA-00942: table or view \"NAO_EXISTE\" does not exist");
    Session* s = sessionFromHandle(h);
    ASSERT_NE(s, nullptr);
    // The handle was opened with "usuario" in lower case, and the name is folded to upper case.
    // Table T, created without an owner, therefore lives in the USUARIO schema, as the next check
    // confirms.
    EXPECT_EQ(s->user(), "USUARIO");
    EXPECT_EQ(s->selectValue("SELECT COUNT(*) FROM USUARIO.T"), Variant(qint64(1)));
    // From here on the session pointer obtained above must not be used, because its handle is
    // closed. The handle itself is only passed on to be looked up, and both lookups must report
    // that it is no longer known.
    korvel_ora_close(h);
    EXPECT_EQ(korvel_ora_is_session(h), 0);
    EXPECT_EQ(sessionFromHandle(h), nullptr);
}

// Sizes are asked for straight after prepare, without running the statement, so they have to be
// worked out from the SQL and the table definitions.
TEST_F(Engine, ResultColumnsCarrySizes)
{
    auto st = s->prepare("select  rpad(' ',2) conector, rpad(' ',30) campo, rpad(' ',15) operador, rpad(' ',40) valor1, rpad(' ',40) valor2 from dual where 1 = 0");
    ASSERT_EQ(st->columnCount(), 5);
    EXPECT_EQ(st->column(1).name, "CAMPO");
    EXPECT_EQ(st->column(1).size, 30);
    EXPECT_EQ(st->column(2).size, 15);
    auto n = s->prepare("SELECT VALOR_TOTAL, SITUACAO FROM KORVEL_MAT.NOTA_ENTRADA");
    // NUMBER(15,2) reports its precision as the size and its decimal places as the scale; CHAR(1)
    // reports its length.
    EXPECT_EQ(n->column(0).size, 15);
    EXPECT_EQ(n->column(0).scale, 2);
    EXPECT_EQ(n->column(1).size, 1);

    // A choice among texts is as wide as its widest value, so no value is cut by its field.
    struct Caso { const char* sql; int size; };
    // The widest branch decides: ABERTA has 6 characters and FECHADA 7, so the answer is 7.
    // DIVERGÊNCIAS counts as 12 characters, though its accented letter takes more than one byte. A
    // Null branch adds nothing, and a branch of unknown width, the TO_CHAR, makes the whole size
    // 0.
    const Caso casos[] = {
        {"SELECT DECODE(SITUACAO, 'A', 'ABERTA', 'F', 'FECHADA') X FROM KORVEL_MAT.NOTA_ENTRADA", 7},
        {"SELECT DECODE(SITUACAO, 'A', 'ABERTA', 'DIVERGÊNCIAS') X FROM KORVEL_MAT.NOTA_ENTRADA", 12},
        {"SELECT DECODE(SITUACAO, 'A', NULL, 'FECHADA') X FROM KORVEL_MAT.NOTA_ENTRADA", 7},
        {"SELECT CASE WHEN SITUACAO = 'A' THEN 'ABERTA' ELSE 'CANCELADA' END X FROM KORVEL_MAT.NOTA_ENTRADA", 9},
        {"SELECT NVL(SITUACAO, 'NENHUMA') X FROM KORVEL_MAT.NOTA_ENTRADA", 7},
        {"SELECT DECODE(SITUACAO, 'A', 'ABERTA', TO_CHAR(VALOR_TOTAL)) X FROM KORVEL_MAT.NOTA_ENTRADA", 0},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(s->prepare(c.sql)->column(0).size, c.size) << c.sql;
}

// Two sessions of one database compete for single rows, where the lock test above was about whole
// tables.
TEST_F(Engine, ARowAnotherSessionHoldsIsNotOverwritten)
{
    auto other = db->openSession();
    // Left uncommitted on purpose: the open transaction is what holds note 1 until the rollback
    // further down.
    s->execute("UPDATE KORVEL_MAT.NOTA_ENTRADA SET SITUACAO = 'C' WHERE SEQUENCIAL_NOTA_ENTRADA = 1");
    try {
        // The condition matches notes 1 and 2, of which only note 1 is held. The statement must
        // fail as a whole, so note 2 keeps F and 200. The read that follows expects C for note 1,
        // the value the first session has written but not committed.
        other->execute("UPDATE KORVEL_MAT.NOTA_ENTRADA SET SITUACAO = 'X', VALOR_TOTAL = 0 WHERE CODIGO_EMPRESA = 1");
        ADD_FAILURE() << "row held by the first session was changed";
    } catch (const OracleError& e) {
        EXPECT_EQ(e.code(), 54);
    }
    // The refused statement changed nothing, not even the rows nobody held.
    EXPECT_EQ(query(*other, "SELECT SITUACAO, VALOR_TOTAL FROM KORVEL_MAT.NOTA_ENTRADA WHERE CODIGO_EMPRESA = 1 ORDER BY 1").rows,
              QStringList({"C|1500,5", "F|200"}));
    // Note 2 isn't held, so the same session can change it at once, while the first session's
    // transaction is still open.
    EXPECT_EQ(other->execute("UPDATE KORVEL_MAT.NOTA_ENTRADA SET SITUACAO = 'X' WHERE SEQUENCIAL_NOTA_ENTRADA = 2"), 1);
    other->commit();
    s->rollback();
    EXPECT_EQ(query(*s, "SELECT SITUACAO FROM KORVEL_MAT.NOTA_ENTRADA WHERE CODIGO_EMPRESA = 1 ORDER BY 1").rows, QStringList({"A", "X"}));
    // Once the holder has ended its transaction the row is free.
    EXPECT_EQ(other->execute("UPDATE KORVEL_MAT.NOTA_ENTRADA SET SITUACAO = 'Y' WHERE SEQUENCIAL_NOTA_ENTRADA = 1"), 1);
    // Both sessions run the neutral update on DUAL while their transactions are open, and neither
    // is refused: the shared DUAL row isn't held the way ordinary rows are.
    EXPECT_EQ(s->execute("UPDATE DUAL SET DUMMY = DUMMY"), 1);
    EXPECT_EQ(other->execute("UPDATE DUAL SET DUMMY = DUMMY"), 1);
}

// Key lists kept in a temporary table drive an insert and an update here; ROWID and the session's
// own settings follow.
TEST_F(Engine, KeyListsInsideDmlAndPseudoColumns)
{
    // The LONG and RAW columns are here for their type letters: they must come out as C and B in
    // the headings checked below.
    s->execute("CREATE TABLE KORVEL_MAT.NOTA_ENTRADA_COMPENSACAO (ID_NOTA_ENTRADA_COMPENSACAO NUMBER, SEQUENCIAL_NOTA_ENTRADA NUMBER,"
               " SEQUENCIAL_TITULO_RECEBER NUMBER, SEQUENCIAL_TITULO_PAGAR NUMBER, OBS LONG, HASH RAW(16))");
    s->execute("CREATE TABLE KORVEL_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER NUMBER, DATA_VENCIMENTO DATE)");
    // Due dates run against the numbers: title 1 falls due on 3 March, 2 on 2 March and 3 on 1
    // March, so the ORDER BY of the later insert differs from the order in which the titles were
    // stored.
    for (int i = 1; i <= 3; ++i)
        s->execute("INSERT INTO KORVEL_FIN.TITULO_RECEBER VALUES (:S, :D)", {{"S", i}, {"D", Variant::FromDate(korvel::EncodeDate(2026, 3, 4 - i))}});
    s->execute("INSERT INTO KORVEL.CLAUSULA_IN ( CHAVE , \nNUMERO ) \nVALUES ( :CHAVE , :DADOS )", {{"CHAVE", 3}, {"DADOS", "1"}});
    s->execute("INSERT INTO KORVEL.CLAUSULA_IN (CHAVE, NUMERO) SELECT 3, 3 FROM DUAL");
    // Another session's key list with the same key does not leak in.
    auto other = db->openSession();
    // The number 2 under the same key 3 belongs to this other session. If it were visible to the
    // first one, title 2 would match as well and the counts below would be 3.
    other->execute("INSERT INTO KORVEL.CLAUSULA_IN (CHAVE, NUMERO) VALUES (3, 2)");
    EXPECT_EQ(s->execute("insert into KORVEL_MAT.nota_entrada_compensacao (id_nota_entrada_compensacao, sequencial_nota_entrada, sequencial_titulo_receber, sequencial_titulo_pagar)"
                         " SELECT NULL, :SEQUENCIAL_NOTA_ENTRADA, T.SEQUENCIAL_TITULO_RECEBER, NULL FROM KORVEL_FIN.TITULO_RECEBER T"
                         " WHERE EXISTS (SELECT 1 FROM KORVEL.CLAUSULA_IN WHERE CHAVE = 3 and NUMERO = T.SEQUENCIAL_TITULO_RECEBER) ORDER BY T.DATA_VENCIMENTO",
                         {{"SEQUENCIAL_NOTA_ENTRADA", 1}}), 2);
    EXPECT_EQ(s->execute("update KORVEL_MAT.nota_entrada_compensacao c set sequencial_titulo_pagar = :sequencial_titulo_pagar where c.sequencial_nota_entrada = :sequencial_nota_entrada"
                         " AND EXISTS (SELECT 1 FROM KORVEL.CLAUSULA_IN WHERE CHAVE = 3 and NUMERO = C.SEQUENCIAL_TITULO_RECEBER)",
                         {{"sequencial_titulo_pagar", 77}, {"sequencial_nota_entrada", 1}}), 2);
    EXPECT_EQ(query(*s, "SELECT * FROM KORVEL_MAT.NOTA_ENTRADA_COMPENSACAO ORDER BY SEQUENCIAL_TITULO_RECEBER").columns,
              "ID_NOTA_ENTRADA_COMPENSACAO:N,SEQUENCIAL_NOTA_ENTRADA:N,SEQUENCIAL_TITULO_RECEBER:N,SEQUENCIAL_TITULO_PAGAR:N,OBS:C,HASH:B");
    // Titles 1 and 3 are on this session's key list, and title 2 is on neither of the two rows
    // written.
    EXPECT_EQ(query(*s, "SELECT SEQUENCIAL_TITULO_RECEBER, SEQUENCIAL_TITULO_PAGAR FROM KORVEL_MAT.NOTA_ENTRADA_COMPENSACAO ORDER BY 1").rows,
              QStringList({"1|77", "3|77"}));

    // ROWID finds a row again; SESSIONTIMEZONE is the session's.
    const Variant rowid = s->selectValue("SELECT ROWID FROM KORVEL_MAT.FORNECEDOR WHERE CODIGO_FORNECEDOR = 11");
    ASSERT_FALSE(rowid.IsNull());
    // The ROWID read a moment ago goes back in as an ordinary bind, so its value has to survive
    // the round trip through a Variant.
    EXPECT_EQ(s->execute("UPDATE KORVEL_MAT.FORNECEDOR SET UF = 'RS' WHERE ROWID = :R", {{"R", rowid}}), 1);
    EXPECT_EQ(query(*s, "SELECT F.UF FROM KORVEL_MAT.FORNECEDOR F WHERE F.ROWID = :R", {{"R", rowid}}).rows, QStringList{"RS"});
    s->nls().timeZone = QStringLiteral("-04:00");
    EXPECT_EQ(query(*s, "SELECT SESSIONTIMEZONE TZ FROM DUAL").rows, QStringList{"-04:00"});
    // NLS settings are the session's: another session reads numbers with its own decimal character.
    other->nls().decimalChar = QLatin1Char('.');
    // Both characters are changed together: with the comma still used for groups and decimals
    // alike, 1234.5 couldn't be written without ambiguity. The first session keeps its own pair.
    other->nls().groupChar = QLatin1Char(',');
    EXPECT_EQ(query(*other, "SELECT TO_CHAR(1234.5, 'FM999G990D00') X FROM DUAL").rows, QStringList{"1,234.50"});
    EXPECT_EQ(query(*s, "SELECT TO_CHAR(1234.5, 'FM999G990D00') X FROM DUAL").rows, QStringList{"1.234,50"});
}

// Checks how a script is cut into statements when semicolons also appear in places where they
// don't end one.
TEST(EngineScripts, SchemaScriptsRunStatementByStatement)
{
    auto db = Database::open(QStringLiteral(":memory:"));
    auto s = db->openSession();
    const int n = s->executeScript(
        "-- configuration; of the module\n"
        "CREATE TABLE KORVEL.CONFIG_KORVEL (ATIVA_LOG_AUDITORIA NUMBER(1), OBS VARCHAR2(100));\n"
        "/* a comment; with a semicolon */\n"
        "INSERT INTO KORVEL.CONFIG_KORVEL VALUES (0, 'a;b');\n"
        "BEGIN\n  UPDATE KORVEL.CONFIG_KORVEL SET ATIVA_LOG_AUDITORIA = 1;\n  COMMIT;\nEND;\n/\n"
        "CREATE SEQUENCE KORVEL.SQ_X START WITH 5;\n");
    // The four are the CREATE TABLE, the INSERT, the block and the CREATE SEQUENCE. Semicolons
    // inside the two comments, the literal 'a;b' and the block must not add to the count; the
    // block ends at the line with the slash.
    EXPECT_EQ(n, 4);
    // The leading 1 comes from the UPDATE inside the block, although this test sets no block
    // runner. The rest shows that the literal was kept whole.
    EXPECT_EQ(s->selectValue("SELECT ATIVA_LOG_AUDITORIA || OBS FROM KORVEL.CONFIG_KORVEL"), Variant("1a;b"));
    EXPECT_EQ(s->selectValue("SELECT KORVEL.SQ_X.NEXTVAL FROM DUAL"), Variant(qint64(5)));
}

// Imitates a crash with a second process that dies in mid-transaction, then checks that the file
// still shows the last committed state.
TEST(EngineSessions, AnOpenTransactionDoesNotSurviveItsProcess)
{
    const QString path = korvel::test::freshTempDir(QStringLiteral("oracle_crash")) + QStringLiteral("/korvel.db");
    {
        auto s = Database::open(path)->openSession();
        s->execute("CREATE TABLE KORVEL.T (ID NUMBER PRIMARY KEY, V VARCHAR2(10))");
        s->execute("INSERT INTO KORVEL.T VALUES (1, 'kept')");
        s->execute("INSERT INTO KORVEL.T VALUES (2, 'kept')");
        s->commit();
        EXPECT_EQ(oraErrorOf(*s, "INSERT INTO KORVEL.T VALUES (1, 'dup')"), "ORA-00001: unique constraint (KORVEL.T) violated");
    }
    // The block above has closed the parent's database by now. That order counts: SQLite forbids
    // carrying an open connection across fork(), so parent and child each open the file for
    // themselves.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The process ends in the middle of a transaction, without rollback or destructors.
        auto s = Database::open(path)->openSession();
        s->execute("UPDATE KORVEL.T SET V = 'lost' WHERE ID = 1");
        s->execute("DELETE FROM KORVEL.T WHERE ID = 2");
        s->execute("INSERT INTO KORVEL.T VALUES (3, 'lost')");
        // _exit ends the process without running destructors or exit handlers, so nothing gets the
        // chance to roll back. The exit status tells the parent whether the transaction was indeed
        // open; without that, the test could pass with nothing at stake.
        _exit(s->inTransaction() ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // The child must have ended by itself with status 0. A child stopped by a signal or an
    // uncaught exception fails here, before the file is judged.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    auto s = Database::open(path)->openSession();
    EXPECT_EQ(query(*s, "SELECT ID, V FROM KORVEL.T ORDER BY ID").rows, QStringList({"1|kept", "2|kept"}));
}

// A statement made again from a text it ran before (SQLite's statement is kept for it) reads the
// schema as it is now: the columns a DDL statement added or a view's new text gives.
TEST_F(Engine, AStatementMadeAgainReadsTheSchemaAsItIsNow)
{
    // One schema change and the answers expected on either side of it. The DDL may hold two
    // statements, separated by a semicolon and a line break.
    struct Change {
        const char* what;
        const char* sql;
        const char* ddl;
        const char* before;   // columns, then the rows
        const char* after;
    };
    const Change changes[] = {
        {"a column added to the table", "SELECT * FROM KORVEL_MAT.MATERIAL WHERE CODIGO_MATERIAL = 7",
         "ALTER TABLE KORVEL_MAT.MATERIAL ADD (PESO NUMBER(7,3) DEFAULT 2)", "CODIGO_MATERIAL:N,DESCRICAO:T;7|Boi gordo",
         "CODIGO_MATERIAL:N,DESCRICAO:T,PESO:N;7|Boi gordo|2"},
        {"a view given another text", "SELECT * FROM KORVEL_MAT.V_NOTA WHERE SEQUENCIAL_NOTA_ENTRADA = 2",
         "CREATE OR REPLACE VIEW KORVEL_MAT.V_NOTA AS SELECT N.SEQUENCIAL_NOTA_ENTRADA, N.VALOR_TOTAL FROM KORVEL_MAT.NOTA_ENTRADA N",
         "SEQUENCIAL_NOTA_ENTRADA:N,DATA_ENTRADA:D,RAZAO_SOCIAL:T;2|03/02/2026|fazenda minuscula", "SEQUENCIAL_NOTA_ENTRADA:N,VALOR_TOTAL:N;2|200"},
        {"an index made and dropped under a query", "SELECT DESCRICAO FROM KORVEL_MAT.MATERIAL WHERE CODIGO_MATERIAL = 8",
         "CREATE INDEX KORVEL_MAT.IX_MATERIAL_CODIGO ON KORVEL_MAT.MATERIAL (CODIGO_MATERIAL);\nDROP INDEX KORVEL_MAT.IX_MATERIAL_CODIGO",
         "DESCRICAO:T;Vaca", "DESCRICAO:T;Vaca"},
    };
    // Joins the headings and the rows into one text with ";", so that a single comparison covers
    // both, as in "DESCRICAO:T;Vaca".
    auto answer = [&](const char* sql) {
        const Result r = query(*s, QString::fromUtf8(sql));
        return (QStringList{r.columns} + r.rows).join(QLatin1Char(';'));
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(answer(c.sql), QString::fromUtf8(c.before));
        // Asked twice before the change, so that the second run already uses the kept statement
        // and the DDL then meets one that has been reused.
        EXPECT_EQ(answer(c.sql), QString::fromUtf8(c.before));
        for (const QString& ddl : QString::fromUtf8(c.ddl).split(QStringLiteral(";\n"))) s->execute(ddl);
        EXPECT_EQ(answer(c.sql), QString::fromUtf8(c.after));
    }
}

// One text held by its caller and prepared again and again (a literal of the module's code)
// follows what the statement's names stand for now: the user's schema after a change of user, a
// table made again with other columns.
TEST_F(Engine, OneTextPreparedAgainFollowsTheUserAndTheSchema)
{
    // The table name has no owner, so which table it means depends on the session's user at the
    // moment of prepare. Holding the text in one variable means that the very same string is
    // prepared each time.
    const QString insert = QStringLiteral("INSERT INTO MATERIAL_USR (ID, V) VALUES (:ID, :V)");
    // Two tables with one name under two owners, with V typed differently. An insert that went to
    // the wrong one shows by its ID and also by how 2.25 was stored.
    s->execute("CREATE TABLE KORVEL.MATERIAL_USR (ID NUMBER, V NUMBER(5,1))");
    s->execute("CREATE TABLE KORVEL_MAT.MATERIAL_USR (ID NUMBER, V VARCHAR2(10))");
    // The steps repeat a user, switch to the other and back, then replace the table, so a kept
    // translation is first reused and then has to be dropped for each of the two reasons.
    const struct {
        const char* user;
        const char* ddl;   // run before the insert, as KORVEL
        int id;
    } steps[] = {
        {"KORVEL", "", 1},
        {"KORVEL", "", 2},
        {"KORVEL_MAT", "", 3},
        {"KORVEL", "", 4},
        {"KORVEL", "DROP TABLE KORVEL.MATERIAL_USR;CREATE TABLE KORVEL.MATERIAL_USR (ID NUMBER, V NUMBER(5,0))", 5},
        {"KORVEL_MAT", "", 6},
    };
    for (const auto& step : steps) {
        // The DDL runs as KORVEL whatever user the step names; the step's user is set only
        // afterwards, just before the prepare.
        s->setUser(QStringLiteral("KORVEL"));
        for (const QString& ddl : QString::fromLatin1(step.ddl).split(QLatin1Char(';'), Qt::SkipEmptyParts)) s->execute(ddl);
        s->setUser(QString::fromLatin1(step.user));
        auto st = s->prepare(insert);
        st->bind("ID", step.id);
        st->bind("V", 2.25);
        st->execute();
    }
    s->setUser(QStringLiteral("KORVEL"));
    // Rows 1, 2 and 4 went with the dropped table. Row 5 is in the new one, whose V has no decimal
    // places, so 2.25 became 2. The other owner's column is text and keeps 2,25.
    EXPECT_EQ(query(*s, "SELECT ID, V FROM KORVEL.MATERIAL_USR ORDER BY ID").rows, QStringList({"5|2"}));
    EXPECT_EQ(query(*s, "SELECT ID, V FROM KORVEL_MAT.MATERIAL_USR ORDER BY ID").rows, QStringList({"3|2,25", "6|2,25"}));
    // Before the table was made again its rows were rounded to its one place.
    s->execute("CREATE TABLE KORVEL.MATERIAL_OLD (ID NUMBER, V NUMBER(5,1))");
    const QString old = QStringLiteral("INSERT INTO MATERIAL_OLD (ID, V) VALUES (:ID, :V)");
    // One decimal place turns 2.25 into 2,3. Both runs must round alike, the first translated
    // afresh and the second from the same held text.
    for (int id : {1, 2}) s->execute(old, {{"ID", id}, {"V", 2.25}});
    EXPECT_EQ(query(*s, "SELECT ID, V FROM KORVEL.MATERIAL_OLD ORDER BY ID").rows, QStringList({"1|2,3", "2|2,3"}));
}

// The statement a text keeps for reuse starts clean each time: nothing bound by its last use,
// nothing left by an error in it, and a second statement of the same text open at once runs
// apart from the first.
TEST_F(Engine, AStatementMadeAgainStartsClean)
{
    const QString byCompany = QStringLiteral("SELECT NOTA_ENTRADA FROM KORVEL_MAT.NOTA_ENTRADA WHERE CODIGO_EMPRESA = :E ORDER BY 1");
    {
        // Left with a row still unread when the scope ends, so the statement goes back for reuse
        // in the middle of its result and with a value bound.
        auto first = s->prepare(byCompany);
        first->bind(QStringLiteral("E"), 1);
        first->execute();
        ASSERT_TRUE(first->next());
    }
    // Nothing is bound this time, so :E is Null, the comparison holds for no row, and the result
    // is empty. A value left over from the last use would bring back notes 500 and 501.
    EXPECT_EQ(query(*s, byCompany).rows, QStringList()) << "a bind of the last use was kept";

    // Two of the same text, their rows read in turns.
    auto one = s->prepare(byCompany);
    auto two = s->prepare(byCompany);
    one->bind(QStringLiteral("E"), 1);
    two->bind(QStringLiteral("E"), 2);
    one->execute();
    two->execute();
    QStringList turns;
    // Company 1 has two notes and company 2 has one, so in the second turn only the first
    // statement still yields a row, and in the third neither does. Reading in turns would mix the
    // results if both shared one position.
    for (int k = 0; k < 3; ++k) {
        if (one->next()) turns << QStringLiteral("1:") + one->value(0).AsString();
        if (two->next()) turns << QStringLiteral("2:") + two->value(0).AsString();
    }
    EXPECT_EQ(turns, QStringList({"1:500", "2:502", "1:501"}));
    // Both are released here, before the failing statements, so no open read of this part overlaps
    // with what follows.
    one.reset();
    two.reset();

    // A query and a DML statement that failed, made again with values that work.
    const QString quotient = QStringLiteral("SELECT 10 / :D FROM DUAL");
    // Fails with a zero divisor, and the same text must then work with 4, giving 10 / 4 = 2,5.
    EXPECT_TRUE(oraError(quotient, {{"D", 0}}).startsWith(QStringLiteral("ORA-01476"))) << oraError(quotient, {{"D", 0}}).toStdString();
    EXPECT_EQ(query(*s, quotient, {{"D", 4}}).rows, QStringList{"2,5"});
    const QString insert = QStringLiteral("INSERT INTO KORVEL_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (:C, :R)");
    // The duplicate key and the Null name fail for different reasons, one after the other, before
    // the same text succeeds with good values. The final list of three companies shows that
    // neither failure left a row behind.
    EXPECT_TRUE(oraError(insert, {{"C", 1}, {"R", "Repetida"}}).startsWith(QStringLiteral("ORA-00001")));
    EXPECT_TRUE(oraError(insert, {{"C", 3}, {"R", Variant()}}).startsWith(QStringLiteral("ORA-01400")));
    EXPECT_EQ(s->execute(insert, {{"C", 3}, {"R", "Terceira"}}), 1);
    EXPECT_EQ(query(*s, "SELECT CODIGO_EMPRESA, RAZAO_SOCIAL FROM KORVEL_FIS.EMPRESA ORDER BY 1").rows,
              QStringList({"1|Frigorifico Sul Ltda", "2|Filial Norte", "3|Terceira"}));
}

} // namespace oracle_engine_test
