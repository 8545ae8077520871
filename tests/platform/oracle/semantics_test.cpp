// Oracle's own answers where SQLite's would differ: decimal NUMBER, text meeting numbers and
// dates through the session's NLS settings, atomic statements and blocks, savepoints, comments,
// deep statements and the smaller functions the module's searches use.
#include "platform/oracle/engine.h"
#include "platform/oracle/functions/format_internal.h"

#include "test_support.h"

#include <QTemporaryDir>
#include <sqlite3.h>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <gtest/gtest.h>

#include "tests/support/qstring_print.h"
#include "tests/platform/oracle/rows_of.h"
#include "tests/platform/oracle/backends.h"

// Named apart from the other sources of this program, which keep helpers of the same names.
namespace oracle_semantics_test {

using korvel::Variant;
using namespace oracle;

using Binds = std::vector<std::pair<QString, Variant>>;

// Tables every Semantics test starts from, created in this order by SetUp. The first two literals
// join into one statement. PARCELA has no primary key, so tests may add rows with repeated or Null
// keys to it, while NOTA_ENTRADA and FORNECEDOR refuse them.
const char* const kSchema[] = {
    "CREATE TABLE KORVEL_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA NUMBER(10) PRIMARY KEY, NOTA_ENTRADA NUMBER(10),"
    " DATA_ENTRADA DATE, VALOR_TOTAL NUMBER(15,2), OBSERVACAO VARCHAR2(60))",
    "CREATE TABLE KORVEL_MAT.PARCELA (SEQUENCIAL_NOTA_ENTRADA NUMBER(10), PARCELA NUMBER(3), VALOR NUMBER(15,2), TEXTO VARCHAR2(20))",
    "CREATE TABLE KORVEL_MAT.FORNECEDOR (CODIGO_FORNECEDOR NUMBER(8) PRIMARY KEY, NOME VARCHAR2(60))",
    "CREATE SEQUENCE KORVEL_MAT.SQ_PARCELA START WITH 1 INCREMENT BY 1",
};

const char* const kSeed[] = {
    "INSERT INTO KORVEL_MAT.NOTA_ENTRADA VALUES (1, 500, TO_DATE('01/12/2026', 'DD/MM/YYYY'), 3.3, NULL)",
    "INSERT INTO KORVEL_MAT.NOTA_ENTRADA VALUES (2, 501, TO_DATE('02/12/2026', 'DD/MM/YYYY'), 12730.4, NULL)",
    "INSERT INTO KORVEL_MAT.NOTA_ENTRADA VALUES (3, 502, TO_DATE('03/12/2026', 'DD/MM/YYYY'), 0.3, NULL)",
    "INSERT INTO KORVEL_MAT.PARCELA VALUES (1, 1, 1.1, '12,5')",
    "INSERT INTO KORVEL_MAT.PARCELA VALUES (1, 2, 2.2, '17/12/2026')",
    "INSERT INTO KORVEL_MAT.PARCELA VALUES (3, 1, 0.1, NULL)",
    "INSERT INTO KORVEL_MAT.PARCELA VALUES (3, 2, 0.2, NULL)",
    "INSERT INTO KORVEL_MAT.FORNECEDOR VALUES (10, 'Fazenda Boa Vista')",
    "INSERT INTO KORVEL_MAT.FORNECEDOR VALUES (11, 'Sitio Alegre')",
};

// A value as the dataset layer shows it: numbers with the decimal comma, dates DD/MM/YYYY.
QString cell(const Variant& v)
{
    // Null is answered first, so that it shows as <null> and can't be mistaken for an empty text.
    if (v.IsNull()) return QStringLiteral("<null>");
    // The time of day is left out: 17/12/2026 09:15 and 17/12/2026 00:00 give the same text. A
    // test that cares about hours must read the value itself, as the one on bound numbers and
    // dates does.
    if (v.type() == Variant::Type::Date) return korvel::ToQDateTime(v.AsDateTime()).toString(QStringLiteral("dd/MM/yyyy"));
    return v.AsString();
}

using oracle::test::Backend;

// Each case runs on the embedded file and on the database server.
struct Semantics : oracle::test::OnBackend {
    // Gives each test the same starting point: a session with a fixed clock and a committed schema
    // and seed. The commit is what lets a test call rollback and find the seed rows again.
    void SetUp() override
    {
        openBackend();
        // Without a session there is nothing to seed, and the calls below would go through an
        // empty pointer.
        if (!s) return;
        // A Thursday, at a quarter past nine. The weekday decides the NEXT_DAY results, and the
        // time other than midnight makes SYSDATE differ from TRUNC(SYSDATE).
        s->setSysdate(korvel::EncodeDate(2026, 12, 17) + korvel::EncodeTime(9, 15, 0));
        for (const char* sql : kSchema) s->execute(QString::fromUtf8(sql));
        for (const char* sql : kSeed) s->execute(QString::fromUtf8(sql));
        // Ends the seeding transaction, so that a rollback in a test undoes the test's own work
        // and not the seed.
        s->commit();
    }

    // Runs the statement to its last row with this file's cell, which writes dates as DD/MM/YYYY.
    QStringList rows(const QString& sql, const Binds& binds = {}) { return test::rowsOf(*s, sql, binds, cell); }

    // Goes through rows, so an error counts whether it comes at prepare, bind, execute or while a
    // later row is fetched. A statement that succeeds gives "no error", which matches no ORA-
    // prefix and so fails the checks made with startsWith. Exceptions of other types pass through
    // to the test.
    QString error(const QString& sql, const Binds& binds = {})
    {
        try {
            rows(sql, binds);
        } catch (const OracleError& e) {
            return e.message();
        }
        return QStringLiteral("no error");
    }

    // Counts through the test's own session, so rows it has written and not yet committed are
    // included.
    int count(const QString& table) { return int(s->selectValue(QStringLiteral("SELECT COUNT(*) FROM ") + table).AsInteger()); }
};

// One query and the rows it must give. The rows are compared in order, so a case that expects
// several different rows needs an ORDER BY.
struct Case {
    const char* what;
    const char* sql;
    Binds binds;
    QStringList rows;
};

// Runs the cases one after another on the same session, so a case that changes state, such as one
// that draws from a sequence, affects those after it. The trace puts the case's description in
// front of its failures.
void runCases(Semantics& t, const std::vector<Case>& cases)
{
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            EXPECT_EQ(t.rows(QString::fromUtf8(c.sql), c.binds), c.rows) << c.sql;
        } catch (const std::exception& e) {
            // An exception is recorded as this case's failure and the loop goes on, so one broken
            // statement doesn't hide the results of the others.
            ADD_FAILURE() << c.sql << ": " << e.what();
        }
    }
}

// One statement that must fail. Only the start of the message is compared, so a case may give just
// the code, or the code and its words where these matter.
struct ErrorCase {
    const char* what;
    const char* sql;
    Binds binds;
    const char* prefix;   // the start of the error's message
    // Left null, the same prefix is expected on both backends.
    const char* serverPrefix = nullptr;   // where the server names it in its own words
};

// Checks each failing statement against the prefix of the backend the test runs on. The statements
// run in the test's session, and work pending there before them stays in question, so a caller can
// check afterwards that nothing changed.
void runErrors(Semantics& t, const std::vector<ErrorCase>& cases)
{
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const char* prefix = c.serverPrefix && t.GetParam() == Backend::Server ? c.serverPrefix : c.prefix;
        // The text after << is worked out only when the check fails, so the statement runs a
        // second time just to show the message it gave.
        EXPECT_TRUE(t.error(QString::fromUtf8(c.sql), c.binds).startsWith(QLatin1String(prefix))) << c.sql << " gave " << t.error(QString::fromUtf8(c.sql), c.binds).toStdString();
    }
}

// Arithmetic has to be done in decimal, not in doubles. Exact results are checked first as text,
// then as the double the dataset layer receives.
TEST_P(Semantics, NumbersAreDecimal)
{
    // Numbers show in two ways here. TO_CHAR gives Oracle's text, with no zero before the comma
    // (",3333"), while a fetched number goes through the Variant's own text ("0,9"). Quotients
    // keep 20 pairs of digits: 1/3 fills them all and has 40 digits, but the first pair of 10/3 is
    // 03, which leaves 39. In the last case the zero divisor stands in a CASE branch that isn't
    // taken, so it must not be evaluated.
    runCases(*this, {
        {"0.1 + 0.2 = 0.3", "SELECT CASE WHEN 0.1 + 0.2 = 0.3 THEN 1 ELSE 0 END X FROM DUAL", {}, {"1"}},
        {"a total equals the SUM of its shares", "SELECT N.SEQUENCIAL_NOTA_ENTRADA FROM KORVEL_MAT.NOTA_ENTRADA N, KORVEL_MAT.PARCELA P"
         " WHERE P.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA GROUP BY N.SEQUENCIAL_NOTA_ENTRADA, N.VALOR_TOTAL"
         " HAVING N.VALOR_TOTAL = SUM(P.VALOR) ORDER BY 1", {}, {"1", "3"}},
        {"a sum compared with a stored amount", "SELECT COUNT(*) FROM KORVEL_MAT.NOTA_ENTRADA WHERE VALOR_TOTAL = 1.1 + 2.2", {}, {"1"}},
        {"1/3 has Oracle's 40 digits", "SELECT TO_CHAR(1/3) FROM DUAL", {}, {",3333333333333333333333333333333333333333"}},
        {"10/3 has 39", "SELECT TO_CHAR(10/3) FROM DUAL", {}, {"3,33333333333333333333333333333333333333"}},
        {"2/3 rounds its last digit", "SELECT TO_CHAR(2/3) FROM DUAL", {}, {",6666666666666666666666666666666666666667"}},
        {"a full quotient read by the next operator", "SELECT TO_CHAR(1/(1/3)) FROM DUAL", {}, {"3"}},
        {"digits beyond a double's", "SELECT TO_CHAR(0.1 + 1E-20), TO_CHAR(123456789012.34 * 1000.001) FROM DUAL", {}, {",10000000000000000001|123456912469129,01234"}},
        {"ROUND(2.675, 2)", "SELECT ROUND(2.675, 2) FROM DUAL", {}, {"2,68"}},
        {"TO_NUMBER with groups", "SELECT TO_NUMBER('1.234,56','9G999D99') FROM DUAL", {}, {"1234,56"}},
        {"TO_NUMBER keeps every digit", "SELECT TO_CHAR(TO_NUMBER('0,12345678901234567890123')) FROM DUAL", {}, {",12345678901234567890123"}},
        {"a product of amounts", "SELECT 1.15 * 3, -1.15 * 3 FROM DUAL", {}, {"3,45|-3,45"}},
        {"small and large magnitudes", "SELECT TO_CHAR(0.0000001 + 0.0000002), TO_CHAR(99999999999999.9 + 0.1), TO_CHAR(0.000000001 * 3) FROM DUAL", {},
         {",0000003|100000000000000|,000000003"}},
        {"a difference of amounts", "SELECT 12730.4 - 0.3 - 12730.1 FROM DUAL", {}, {"0"}},
        {"SUM and AVG", "SELECT SUM(VALOR), AVG(VALOR), COUNT(*) FROM KORVEL_MAT.PARCELA", {}, {"3,6|0,9|4"}},
        {"SUM over no rows is Null", "SELECT SUM(VALOR) FROM KORVEL_MAT.PARCELA WHERE 1 = 0", {}, {"<null>"}},
        {"analytic SUM", "SELECT PARCELA, SUM(VALOR) OVER (PARTITION BY SEQUENCIAL_NOTA_ENTRADA ORDER BY PARCELA) FROM KORVEL_MAT.PARCELA"
         " WHERE SEQUENCIAL_NOTA_ENTRADA = 3 ORDER BY PARCELA", {}, {"1|0,1", "2|0,3"}},
        {"division by zero", "SELECT CASE WHEN 1 = 0 THEN 1/0 ELSE 2 END FROM DUAL", {}, {"2"}},
    });
    // The same division outside an untaken branch does raise the error.
    runErrors(*this, {{"a zero divisor", "SELECT 1 / 0 FROM DUAL", {}, "ORA-01476"}});
    // The dataset layer gets the double of the exact decimal.
    EXPECT_EQ(s->selectValue(QStringLiteral("SELECT ROUND(2.675, 2) FROM DUAL")).AsFloat(), 2.68);
    // The group mark is dropped and the comma read as the decimal mark, so the double is the one
    // nearest 1234.56.
    EXPECT_EQ(s->selectValue(QStringLiteral("SELECT TO_NUMBER('1.234,56','9G999D99') FROM DUAL")).AsFloat(), 1234.56);
    // An exact comparison is intended: adding the doubles 0.1 and 0.2 gives 0.30000000000000004,
    // which isn't equal to 0.3.
    EXPECT_EQ(s->selectValue(QStringLiteral("SELECT 0.1 + 0.2 FROM DUAL")).AsFloat(), 0.3);
}

// Where a text meets a number, the text is converted by the session's decimal comma, and a text
// that doesn't read as a number is an error and not zero.
TEST_P(Semantics, TextMeetsNumbersByNls)
{
    // In the text column case the row with TEXTO '17/12/2026' has PARCELA 2, so the result depends
    // on PARCELA = 1 ruling it out before its text is converted. NVL gives 3,3 + 1 = 4,3 because
    // the first argument makes the result a number. The counts of places with 25 digits fit no
    // machine integer: rounding to that many leaves 2,45 as it is, and cutting that far left of
    // the comma gives 0.
    runCases(*this, {
        {"text literal plus a number", "SELECT '12,5' + 1 FROM DUAL", {}, {"13,5"}},
        {"text bind times a number", "SELECT :V * 2 FROM DUAL", {{"V", "1,5"}}, {"3"}},
        {"text literal against a NUMBER column", "SELECT NOTA_ENTRADA FROM KORVEL_MAT.NOTA_ENTRADA WHERE VALOR_TOTAL = '12730,4'", {}, {"501"}},
        {"text bind against a NUMBER column", "SELECT NOTA_ENTRADA FROM KORVEL_MAT.NOTA_ENTRADA WHERE VALOR_TOTAL = :V", {{"V", "12730,4"}}, {"501"}},
        {"text column against a number", "SELECT PARCELA FROM KORVEL_MAT.PARCELA WHERE PARCELA = 1 AND TEXTO = 12.5", {}, {"1"}},
        {"NVL takes the first argument's type", "SELECT NVL(VALOR_TOTAL, '2,5') + 1 FROM KORVEL_MAT.NOTA_ENTRADA WHERE NOTA_ENTRADA = 500", {}, {"4,3"}},
        {"DECODE's search values", "SELECT DECODE(VALOR_TOTAL, '3,3', 'sim', 'nao') FROM KORVEL_MAT.NOTA_ENTRADA WHERE NOTA_ENTRADA = 500", {}, {"sim"}},
        {"GREATEST", "SELECT GREATEST(1, '2,5') FROM DUAL", {}, {"2,5"}},
        {"a numeric function", "SELECT ROUND('2,45', 1), ABS('-3') FROM DUAL", {}, {"2,5|3"}},
        {"places as text past any number's digits", "SELECT ROUND(2.45, '1000000000000000000000000'), TRUNC(2.45, '-1000000000000000000000000') FROM DUAL",
         {}, {"2,45|0"}},
        {"a sign", "SELECT -'1,5' FROM DUAL", {}, {"-1,5"}},
        {"CASE results and compared values", "SELECT CASE VALOR_TOTAL WHEN '3,3' THEN 1 ELSE 0 END, CASE WHEN 1 = 1 THEN 2 ELSE TO_NUMBER('0,5') END + 1"
         " FROM KORVEL_MAT.NOTA_ENTRADA WHERE NOTA_ENTRADA = 500", {}, {"1|3"}},
    });
    // Counterparts of the cases above. The last one selects PARCELA 2, whose TEXTO is a date, so
    // here the conversion is reached and fails. '1.5' fails as well, since the point isn't the
    // session's decimal mark.
    runErrors(*this, {
        {"text that is no number in arithmetic", "SELECT 'abc' + 1 FROM DUAL", {}, "ORA-01722"},
        // CASE converts none of its results to another's type, a text that reads as a number neither.
        {"CASE results of a number and a text", "SELECT CASE WHEN 1 = 1 THEN 2 ELSE '0,5' END + 1 FROM DUAL", {}, "ORA-00932"},
        {"text that is no number against a NUMBER column", "SELECT * FROM KORVEL_MAT.NOTA_ENTRADA WHERE VALOR_TOTAL < 'abc'", {}, "ORA-01722"},
        {"a bind that is no number", "SELECT * FROM KORVEL_MAT.NOTA_ENTRADA WHERE VALOR_TOTAL = :V", {{"V", "abc"}}, "ORA-01722"},
        {"a point where the comma belongs", "SELECT * FROM KORVEL_MAT.NOTA_ENTRADA WHERE VALOR_TOTAL = :V", {{"V", "1.5"}}, "ORA-01722"},
        {"a bind that is no number in arithmetic", "SELECT :V * 2 FROM DUAL", {{"V", "x"}}, "ORA-01722"},
        {"a text column that is no number", "SELECT * FROM KORVEL_MAT.PARCELA WHERE TEXTO = 12.5 AND PARCELA = 2", {}, "ORA-01722"},
    });
    // Text written into a NUMBER column is a number.
    s->execute(QStringLiteral("INSERT INTO KORVEL_MAT.PARCELA (SEQUENCIAL_NOTA_ENTRADA, PARCELA, VALOR) VALUES (9, '1', '12,5')"));
    // PARCELA is a NUMBER column and the bind a text, so the conversion has to happen in SET as it
    // does in VALUES.
    s->execute(QStringLiteral("UPDATE KORVEL_MAT.PARCELA SET PARCELA = :P WHERE SEQUENCIAL_NOTA_ENTRADA = 9"), {{"P", "2"}});
    // Doubling the stored value shows that a number was stored: 12,5 * 2 = 25.
    EXPECT_EQ(rows(QStringLiteral("SELECT PARCELA, VALOR * 2 FROM KORVEL_MAT.PARCELA WHERE SEQUENCIAL_NOTA_ENTRADA = 9")), QStringList{"2|25"});
    // A word can't be converted, so the row is refused and not stored as text.
    EXPECT_TRUE(error(QStringLiteral("INSERT INTO KORVEL_MAT.PARCELA (VALOR) VALUES ('doze')")).startsWith(QLatin1String("ORA-01722")));
    // Through NVL and DECODE, as the module's update statements write their binds.
    s->execute(QStringLiteral("UPDATE KORVEL_MAT.PARCELA SET VALOR = NVL(:V, 0), PARCELA = DECODE(:P, 'x', 0, :P) WHERE SEQUENCIAL_NOTA_ENTRADA = 9"),
               {{"V", "7,5"}, {"P", "3"}});
    // The bound "3" reached the column through DECODE's default and "7,5" through NVL, both as
    // numbers: 3 + 1 = 4 and 7,5 * 2 = 15. :P is written twice in the statement and bound once, by
    // name.
    EXPECT_EQ(rows(QStringLiteral("SELECT PARCELA + 1, VALOR * 2 FROM KORVEL_MAT.PARCELA WHERE SEQUENCIAL_NOTA_ENTRADA = 9")), QStringList{"4|15"});
    // NVL passes the text on because it isn't Null, and the conversion to the column's number then
    // fails.
    EXPECT_TRUE(error(QStringLiteral("UPDATE KORVEL_MAT.PARCELA SET VALOR = NVL(:V, 0)"), {{"V", "sete"}}).startsWith(QLatin1String("ORA-01722")));
}

// The opposite direction: a number or date used as text takes the form the session's NLS settings
// give it, in expressions, in comparisons and when stored in a text column.
TEST_P(Semantics, NumbersAndDatesBecomeTextByNls)
{
    // Dates become DD/MM/YYYY, so SUBSTR from the fourth character gives the month, 12, and LENGTH
    // gives 10. LIKE works on the same texts: 12730,4 ends in ",4" and finds note 501, and
    // 03/12/2026 starts with "03/" and finds note 502. A number below one loses its zero, which
    // makes 'x' || 0.5 read "x,5".
    runCases(*this, {
        {"a number in ||", "SELECT 12.5 || '' , 'x' || 0.5 FROM DUAL", {}, {"12,5|x,5"}},
        {"TRUNC(SYSDATE) in ||", "SELECT trunc(sysdate) || ' - ' FROM DUAL", {}, {"17/12/2026 - "}},
        {"a DATE column in ||", "SELECT 'Entrada ' || DATA_ENTRADA FROM KORVEL_MAT.NOTA_ENTRADA WHERE NOTA_ENTRADA = 500", {}, {"Entrada 01/12/2026"}},
        {"TO_DATE and date arithmetic in ||", "SELECT TO_DATE('05/01/2027', 'DD/MM/YYYY') || '/' || (TRUNC(SYSDATE) + 1) FROM DUAL", {}, {"05/01/2027/18/12/2026"}},
        {"a date bind in ||", "SELECT 'em ' || :D FROM DUAL", {{"D", Variant::FromDate(korvel::EncodeDate(2026, 12, 24))}}, {"em 24/12/2026"}},
        {"a number bind in ||", "SELECT 'R$ ' || :V FROM DUAL", {{"V", 7.25}}, {"R$ 7,25"}},
        {"CONCAT", "SELECT CONCAT('Nota ', 1.5), CONCAT(TRUNC(SYSDATE), NULL) FROM DUAL", {}, {"Nota 1,5|17/12/2026"}},
        {"a date against a text column", "SELECT PARCELA FROM KORVEL_MAT.PARCELA WHERE TEXTO = TRUNC(SYSDATE)", {}, {"2"}},
        {"a date in functions of text", "SELECT SUBSTR(TRUNC(SYSDATE), 4, 2), LENGTH(DATA_ENTRADA) FROM KORVEL_MAT.NOTA_ENTRADA WHERE NOTA_ENTRADA = 500", {}, {"12|10"}},
        {"LIKE over a number and a date", "SELECT NOTA_ENTRADA FROM KORVEL_MAT.NOTA_ENTRADA WHERE VALOR_TOTAL LIKE '%,4' OR DATA_ENTRADA LIKE '03/%' ORDER BY 1", {}, {"501", "502"}},
        {"a date bind against a text column", "SELECT PARCELA FROM KORVEL_MAT.PARCELA WHERE TEXTO = :D", {{"D", Variant::FromDate(korvel::EncodeDate(2026, 12, 17))}}, {"2"}},
    });
    // A NUMBER column assigned to a text column is written as its NLS text.
    s->execute(QStringLiteral("UPDATE KORVEL_MAT.NOTA_ENTRADA SET OBSERVACAO = VALOR_TOTAL WHERE NOTA_ENTRADA = 501"));
    // The same for a DATE column.
    s->execute(QStringLiteral("UPDATE KORVEL_MAT.NOTA_ENTRADA SET OBSERVACAO = DATA_ENTRADA WHERE NOTA_ENTRADA = 500"));
    // A number bind takes the text the column would have given: 0.75 is stored as ",75".
    s->execute(QStringLiteral("UPDATE KORVEL_MAT.NOTA_ENTRADA SET OBSERVACAO = :V WHERE NOTA_ENTRADA = 502"), {{"V", 0.75}});
    // SYSDATE carries 09:15, but the NLS date format has no time, so only the day reaches the text
    // column.
    s->execute(QStringLiteral("INSERT INTO KORVEL_MAT.PARCELA (SEQUENCIAL_NOTA_ENTRADA, TEXTO) VALUES (8, SYSDATE)"));
    // The column is sorted as text, and the comma comes before the digits, so ",75" is first and
    // "12730,4" last.
    EXPECT_EQ(rows(QStringLiteral("SELECT OBSERVACAO FROM KORVEL_MAT.NOTA_ENTRADA ORDER BY 1")), (QStringList{",75", "01/12/2026", "12730,4"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT TEXTO FROM KORVEL_MAT.PARCELA WHERE SEQUENCIAL_NOTA_ENTRADA = 8")), QStringList{"17/12/2026"});
}

// One kept statement run again and again: each run converts the binds whose values meet another
// type, and only those, whatever the run before it bound.
TEST_P(Semantics, EachRunOfAKeptStatementConvertsItsOwnBinds)
{
    // A date shared by several runs, which meets a DATE column in some and a text column or
    // operand in others.
    const Variant natal = Variant::FromDate(korvel::EncodeDate(2026, 12, 25));
    // One set of values for the three columns. They are Variants, so the type bound to a column
    // can change from one run to the next.
    struct Run {
        Variant texto, valor, data;
        const char* stored;   // OBSERVACAO|VALOR_TOTAL|DATA_ENTRADA
    };
    // Each run changes the type of at least one bind from the run before, so a conversion kept
    // from an earlier run would show. Spaces around a text stay when it goes into a text column,
    // as in "  com espaços  ", but are ignored when it is read as a number: " 4,25 " is stored as
    // 4,25.
    const Run runs[] = {
        {QStringLiteral("  com espaços  "), 2.5, natal, "  com espaços  |2,5|25/12/2026"},
        {7, QStringLiteral("12,5"), QStringLiteral("24/12/2026"), "7|12,5|24/12/2026"},
        {0.75, 3, Variant(), ",75|3|<null>"},
        {natal, QStringLiteral(" 4,25 "), QStringLiteral("01/01/2027"), "25/12/2026|4,25|01/01/2027"},
        {QStringLiteral("ação"), Variant(), natal, "ação|<null>|25/12/2026"},
    };
    // Prepared once, outside the loop, because the runs must share one statement.
    auto ins = s->prepare(QStringLiteral("INSERT INTO KORVEL_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, OBSERVACAO, VALOR_TOTAL, DATA_ENTRADA) "
                                         "VALUES (:N, :T, :V, :D)"));
    // Keys from 10 up stay clear of the seed's 1 to 3.
    int n = 10;
    for (const Run& r : runs) {
        SCOPED_TRACE(r.stored);
        ins->bind("N", n);
        ins->bind("T", r.texto);
        ins->bind("V", r.valor);
        ins->bind("D", r.data);
        ins->execute();
        // Read through a separate statement, so the kept one is only bound and executed.
        EXPECT_EQ(rows(QStringLiteral("SELECT OBSERVACAO, VALOR_TOTAL, DATA_ENTRADA FROM KORVEL_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = :N"),
                       {{"N", n}}),
                  QStringList{QString::fromUtf8(r.stored)});
        ++n;
    }
    // As the operands of ||: a date by the NLS format, a number as Oracle writes it, a text as it is.
    auto concat = s->prepare(QStringLiteral("SELECT :A || '|' FROM DUAL"));
    // The number 1.5 and the text " 1,5 " follow each other, so the text must keep its spaces and
    // not be put in the form of the number.
    const std::pair<Variant, const char*> operands[] = {{natal, "25/12/2026|"}, {1.5, "1,5|"}, {QStringLiteral(" 1,5 "), " 1,5 |"}, {12, "12|"}};
    for (const auto& [v, want] : operands) {
        concat->bind("A", v);
        concat->execute();
        // Stops the test here if there is no row, since the value below can only be read from one.
        ASSERT_TRUE(concat->next());
        EXPECT_EQ(concat->value(0).AsString(), QString::fromUtf8(want));
    }
}

// Numbers and dates written by binds and read back, as they are and through arithmetic that
// gives their decimals trailing zeros: the same value, to the last digit and the second.
TEST_P(Semantics, BoundNumbersAndDatesComeBackAsTheyWent)
{
    // N has neither precision nor scale, so the column itself rounds nothing.
    s->execute(QStringLiteral("CREATE TABLE KORVEL_MAT.VALOR_LIDO (K NUMBER(4) PRIMARY KEY, N NUMBER, D DATE)"));
    // A value to bind, the double it must read as and, where it is whole and fits 64 bits, the
    // integer too.
    struct Number {
        Variant bound;
        double value;
        // Zero also marks the values with no integer reading, so the check tells a real 0 from
        // these by looking at value.
        qint64 whole;   // the integer it reads as, where it is one
    };
    // Some integers lie beyond 2^53, where a double no longer holds each whole number. For those,
    // comparing doubles isn't enough and the integer reading shows whether the last digit
    // survived. 1E20 is whole but too large for 64 bits, so it is expected as a double.
    const Number numbers[] = {
        {Variant(qint64(0)), 0, 0},
        {Variant(qint64(-7)), -7, -7},
        {Variant(qint64(123456789012345678)), 123456789012345678.0, 123456789012345678},
        {Variant(qint64(-12345678901234567)), -12345678901234567.0, -12345678901234567},
        {Variant(62.5), 62.5, 0},
        {Variant(-0.125), -0.125, 0},
        {Variant(100000.0), 100000, 100000},
        {Variant(-3.0), -3, -3},
        {Variant(1e15), 1e15, 1000000000000000},
        {Variant(9007199254740992.0), 9007199254740992.0, 9007199254740992},
        {Variant(1e20), 1e20, 0},
        {Variant(0.1), 0.1, 0},
        {Variant(1e-7), 1e-7, 0},
        {Variant(-1234567.891), -1234567.891, 0},
        {Variant(1234.5678), 1234.5678, 0},
    };
    // Builds a date value from calendar fields, so the list below can be read without knowing the
    // day count.
    const auto at = [](int y, int mo, int d, int h, int mi, int sec) { return korvel::ToDateTime(QDateTime(QDate(y, mo, d), QTime(h, mi, sec))); };
    // Covers both sides of 30/12/1899, which is 0.0, a leap day, the last second of a day and
    // years from 1000 to 9999. Times before that day matter because the day number is negative
    // there while the time still runs forward.
    const korvel::TDateTime dates[] = {
        at(2026, 12, 28, 23, 59, 59), at(2024, 2, 29, 0, 0, 1), 0.0, at(1899, 12, 29, 6, 0, 0), at(1850, 3, 1, 18, 45, 30),
        at(1000, 1, 1, 12, 30, 15),   at(9999, 12, 31, 23, 59, 59), at(2027, 1, 1, 0, 0, 0),
    };
    // The two lists differ in length, 15 numbers and 8 dates. The table gets a row for each index
    // of the longer one.
    const int count = int(std::max(std::size(numbers), std::size(dates)));
    for (int k = 0; k < count; ++k) {
        // Past the end of a list its column is given Null, so K is the index into both lists.
        const Variant n = k < int(std::size(numbers)) ? numbers[k].bound : Variant();
        const Variant d = k < int(std::size(dates)) ? Variant::FromDate(dates[k]) : Variant();
        s->execute(QStringLiteral("INSERT INTO KORVEL_MAT.VALOR_LIDO (K, N, D) VALUES (:K, :N, :D)"), {{"K", k}, {"N", n}, {"D", d}});
    }
    for (int k = 0; k < int(std::size(numbers)); ++k) {
        const Number& want = numbers[k];
        SCOPED_TRACE(want.bound.AsString().toStdString());
        // The same number by three routes: read directly, multiplied by a constant with three
        // places, and negated twice. None may change its value or its type.
        for (const char* read : {"N", "N * 1.000", "-(-N)"}) {
            const Variant got = s->selectValue(QStringLiteral("SELECT %1 FROM KORVEL_MAT.VALOR_LIDO WHERE K = :K").arg(QLatin1String(read)), {{"K", k}});
            EXPECT_EQ(got.AsFloat(), want.value) << read;
            // A whole value is an integer to the dataset layer, a fraction a double.
            const bool whole = want.whole != 0 || want.value == 0;
            // The type is checked as well as the value: 100000.0 was bound as a double and must
            // come back as an integer, 62.5 as a double.
            EXPECT_EQ(got.type(), whole ? Variant::Type::Integer : Variant::Type::Double) << read;
            if (whole) EXPECT_EQ(got.AsInteger(), want.whole) << read;
        }
        // The bound value must also equal the stored one in a comparison. The numbers in the list
        // are all different, so exactly one row matches.
        EXPECT_EQ(s->selectValue(QStringLiteral("SELECT COUNT(*) FROM KORVEL_MAT.VALOR_LIDO WHERE N = :N"), {{"N", want.bound}}).AsInteger(), 1);
    }
    // Compared as the date and time they stand for: -0.25 and 0.25 are both 30/12/1899 06:00.
    const auto read = [&](const char* sql, int k) { return korvel::ToQDateTime(s->selectValue(QString::fromUtf8(sql), {{"K", k}}).AsDateTime()); };
    for (int k = 0; k < int(std::size(dates)); ++k) {
        const QDateTime want = korvel::ToQDateTime(dates[k]);
        SCOPED_TRACE(want.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(read("SELECT D FROM KORVEL_MAT.VALOR_LIDO WHERE K = :K", k), want);
        // Date arithmetic has to keep the time of day, also where taking a day away crosses from
        // 30/12/1899 into negative day numbers.
        EXPECT_EQ(read("SELECT D - 1 FROM KORVEL_MAT.VALOR_LIDO WHERE K = :K", k), want.addDays(-1));
        // A date bind must equal the stored date to the second, or the row isn't found.
        EXPECT_EQ(s->selectValue(QStringLiteral("SELECT COUNT(*) FROM KORVEL_MAT.VALOR_LIDO WHERE D = :D"), {{"D", Variant::FromDate(dates[k])}}).AsInteger(), 1);
    }
}

// The steps build on each other: pending work, a failing block, a handled exception, a block that
// commits halfway and single statements that fail. Each step checks what is left before the next
// begins, so their order matters.
TEST_P(Semantics, FailedBlocksAndStatementsLeaveNothing)
{
    // Work done before the block stays pending; the block's own changes go with its exception.
    s->execute(QStringLiteral("INSERT INTO KORVEL_MAT.FORNECEDOR VALUES (20, 'Antes do bloco')"));
    // Changes two tables by insert, update and delete before it raises, so undoing it has to bring
    // back a deleted table's rows and an old name as well as remove a row.
    const QString block = QStringLiteral(
        "BEGIN\n"
        "  INSERT INTO KORVEL_MAT.FORNECEDOR VALUES (21, 'No bloco');\n"
        "  UPDATE KORVEL_MAT.FORNECEDOR SET NOME = 'Mudado' WHERE CODIGO_FORNECEDOR = 10;\n"
        "  DELETE FROM KORVEL_MAT.PARCELA;\n"
        "  RAISE_APPLICATION_ERROR(-20001, 'Falhou');\n"
        "END;");
    // The number passed to RAISE_APPLICATION_ERROR becomes the error's code: -20001 gives
    // ORA-20001.
    EXPECT_TRUE(error(block).startsWith(QLatin1String("ORA-20001")));
    EXPECT_EQ(rows(QStringLiteral("SELECT CODIGO_FORNECEDOR, NOME FROM KORVEL_MAT.FORNECEDOR ORDER BY 1")),
              (QStringList{"10|Fazenda Boa Vista", "11|Sitio Alegre", "20|Antes do bloco"}));
    // The four shares the block deleted are back.
    EXPECT_EQ(count(QStringLiteral("KORVEL_MAT.PARCELA")), 4);
    // The block failed, but the transaction it ran in is still open, with supplier 20 pending.
    EXPECT_TRUE(s->inTransaction());
    s->rollback();
    // The rollback takes supplier 20 too, which leaves the two of the seed.
    EXPECT_EQ(count(QStringLiteral("KORVEL_MAT.FORNECEDOR")), 2);

    // A handled exception keeps the block's work.
    s->execute(QStringLiteral("BEGIN INSERT INTO KORVEL_MAT.FORNECEDOR VALUES (22, 'Tratado'); RAISE NO_DATA_FOUND; EXCEPTION WHEN NO_DATA_FOUND THEN NULL; END;"));
    // The two seed suppliers and number 22, still pending until the rollback below.
    EXPECT_EQ(count(QStringLiteral("KORVEL_MAT.FORNECEDOR")), 3);
    s->rollback();

    // What a block committed stays; what it did after the COMMIT goes.
    EXPECT_TRUE(error(QStringLiteral("BEGIN INSERT INTO KORVEL_MAT.FORNECEDOR VALUES (23, 'Gravado'); COMMIT;"
                                     " INSERT INTO KORVEL_MAT.FORNECEDOR VALUES (24, 'Perdido'); RAISE NO_DATA_FOUND; END;"))
                    .startsWith(QLatin1String("ORA-01403")));
    // Number 23 was committed inside the block and number 24 came after the COMMIT. Numbers 21 and
    // 22 were undone by the steps before.
    EXPECT_EQ(rows(QStringLiteral("SELECT CODIGO_FORNECEDOR FROM KORVEL_MAT.FORNECEDOR WHERE CODIGO_FORNECEDOR > 20")), QStringList{"23"});

    // A failing statement changes none of its rows.
    EXPECT_TRUE(error(QStringLiteral("UPDATE KORVEL_MAT.PARCELA SET VALOR = VALOR / (PARCELA - 2)")).startsWith(QLatin1String("ORA-01476")));
    // The first share's text, '12,5', converts, and the second, a date, doesn't. A row already
    // written from the first must go with the failure.
    EXPECT_TRUE(error(QStringLiteral("INSERT INTO KORVEL_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, VALOR_TOTAL) SELECT 10 + PARCELA, TEXTO FROM KORVEL_MAT.PARCELA"))
                    .startsWith(QLatin1String("ORA-01722")));
    // No share was divided: 1,1 + 2,2 + 0,1 + 0,2 is still 3,6.
    EXPECT_EQ(rows(QStringLiteral("SELECT SUM(VALOR) FROM KORVEL_MAT.PARCELA")), QStringList{"3,6"});
    EXPECT_EQ(count(QStringLiteral("KORVEL_MAT.NOTA_ENTRADA")), 3);
}

// Two nested savepoints are undone from the inside out, then the same is done within a block. Both
// spellings, ROLLBACK TO SAVEPOINT and ROLLBACK TO, are used.
TEST_P(Semantics, SavepointsUndoPartOfATransaction)
{
    s->execute(QStringLiteral("INSERT INTO KORVEL_MAT.FORNECEDOR VALUES (30, 'Um')"));
    s->execute(QStringLiteral("SAVEPOINT antes_dois"));
    s->execute(QStringLiteral("INSERT INTO KORVEL_MAT.FORNECEDOR VALUES (31, 'Dois')"));
    s->execute(QStringLiteral("SAVEPOINT antes_tres"));
    s->execute(QStringLiteral("UPDATE KORVEL_MAT.FORNECEDOR SET NOME = 'Tres' WHERE CODIGO_FORNECEDOR = 30"));
    s->execute(QStringLiteral("ROLLBACK TO SAVEPOINT antes_tres"));
    // The update after the second savepoint is undone, so supplier 30 is 'Um' again, while 'Dois',
    // inserted before that savepoint, stays.
    EXPECT_EQ(rows(QStringLiteral("SELECT NOME FROM KORVEL_MAT.FORNECEDOR WHERE CODIGO_FORNECEDOR >= 30 ORDER BY 1")), (QStringList{"Dois", "Um"}));
    // Undoes the insert of supplier 31 and, with it, the savepoint set after that insert.
    s->execute(QStringLiteral("ROLLBACK TO antes_dois"));
    // A later savepoint is gone with the rollback to an earlier one.
    EXPECT_TRUE(error(QStringLiteral("ROLLBACK TO antes_tres")).startsWith(QLatin1String("ORA-01086")));
    s->commit();
    EXPECT_EQ(rows(QStringLiteral("SELECT NOME FROM KORVEL_MAT.FORNECEDOR WHERE CODIGO_FORNECEDOR >= 30")), QStringList{"Um"});
    // The COMMIT ended the transaction, and its savepoints with it.
    EXPECT_TRUE(error(QStringLiteral("ROLLBACK TO antes_dois")).startsWith(QLatin1String("ORA-01086")));

    // In a block.
    s->execute(QStringLiteral("BEGIN INSERT INTO KORVEL_MAT.FORNECEDOR VALUES (32, 'Fica'); SAVEPOINT p;"
                              " INSERT INTO KORVEL_MAT.FORNECEDOR VALUES (33, 'Sai'); ROLLBACK TO p; END;"));
    // In the block only the insert after the savepoint is undone.
    EXPECT_EQ(rows(QStringLiteral("SELECT NOME FROM KORVEL_MAT.FORNECEDOR WHERE CODIGO_FORNECEDOR > 31")), QStringList{"Fica"});
    s->rollback();
    // The two seed suppliers and 'Um', which was committed. 'Fica' was pending and went with the
    // rollback.
    EXPECT_EQ(count(QStringLiteral("KORVEL_MAT.FORNECEDOR")), 3);
}

// A wide row updated column by column through a kept statement, as the data sets write their
// rows: a rollback to a savepoint gives back every old value (Nulls, texts long and short, bytes,
// dates to the second, large and negative numbers), and a value that does not fit its column is
// refused with the row left as it was.
TEST_P(Semantics, AWideRowsOldValuesComeBackWhole)
{
    // Eight columns of each of the six types.
    constexpr int kColunas = 48;
    QStringList typed, names, binds, sets;
    for (int k = 0; k < kColunas; ++k) {
        // The type repeats every six columns, and the value function below picks its values by the
        // same k % 6. The two must change together.
        const char* types[] = {"NUMBER", "NUMBER(15,2)", "VARCHAR2(4000)", "DATE", "BLOB", "NUMBER(10)"};
        typed << QStringLiteral("C%1 %2").arg(k).arg(QLatin1String(types[k % 6]));
        names << QStringLiteral("C%1").arg(k);
        binds << QStringLiteral(":C%1").arg(k);
        sets << QStringLiteral("C%1 = :C%1").arg(k);
    }
    s->execute(QStringLiteral("CREATE TABLE KORVEL_MAT.LARGA (ID NUMBER(10) PRIMARY KEY, %1)").arg(typed.join(QStringLiteral(", "))));
    const double dia = korvel::EncodeDate(2026, 12, 17);
    // Gives column k its value for a given run, so different runs write different rows. A column
    // is Null where k + run is a multiple of 7. As 7 and 6 share no factor and there are 48
    // columns, each run has a Null in a column of each type, and not in the same columns as the
    // run before.
    auto value = [&](int k, int run) -> Variant {
        if ((k + run) % 7 == 0) return Variant();
        switch (k % 6) {
        case 0: return Variant(qint64(9007199254740993) - k * 1000003 - run);
        // The quarter gives the value exactly two places, so NUMBER(15,2) takes it without
        // rounding.
        case 1: return -k - 0.25 - run;
        // Column C2 gets a long text: 1000 letters of two bytes each in UTF-8, well within its
        // 4000. The other text columns get short ones.
        case 2: return k == 2 ? QString(1000, QChar(u'ç')) + QString::number(run) : QStringLiteral("ação %1/%2").arg(k).arg(run);
        case 3: return Variant::FromDate(dia + k + run + (k * 37 % 86400) / 86400.0);
        // The length is given because the bytes start with a zero, at which a plain C string would
        // end.
        case 4: return QByteArray("\0bytes\xff", 7) + QByteArray::number(k + run);
        default: return qint64(k * 100 + run);
        }
    };
    auto ins = s->prepare(QStringLiteral("INSERT INTO KORVEL_MAT.LARGA (ID, %1) VALUES (1, %2)").arg(names.join(QStringLiteral(", ")), binds.join(QStringLiteral(", "))));
    for (int k = 0; k < kColunas; ++k) ins->bind(QStringLiteral("C%1").arg(k), value(k, 0));
    ins->execute();
    // The same query is used before and after each change, so the two lists of rows can be
    // compared directly.
    const QString all = QStringLiteral("SELECT * FROM KORVEL_MAT.LARGA WHERE ID = 1");
    const QStringList before = rows(all);
    // Commits the first row, so the rollback at the end returns to it and not to an empty table.
    s->commit();

    // One statement sets all 48 columns and is kept for all the updates, including the one that
    // must fail.
    auto upd = s->prepare(QStringLiteral("UPDATE KORVEL_MAT.LARGA SET %1 WHERE ID = 1").arg(sets.join(QStringLiteral(", "))));
    // The second run repeats the update through the same statement after a rollback to a
    // savepoint, and sets a savepoint of the same name again.
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        s->execute(QStringLiteral("SAVEPOINT antes"));
        for (int k = 0; k < kColunas; ++k) upd->bind(QStringLiteral("C%1").arg(k), value(k, run));
        upd->execute();
        EXPECT_EQ(upd->rowsAffected(), 1);
        // Shows that the update did change the row. Without this, the comparison after the
        // rollback would pass even if nothing had been written.
        EXPECT_NE(rows(all), before);
        s->execute(QStringLiteral("ROLLBACK TO SAVEPOINT antes"));
        EXPECT_EQ(rows(all), before);
    }
    // Too large for NUMBER(15,2): refused, and nothing of the row changes.
    for (int k = 0; k < kColunas; ++k) upd->bind(QStringLiteral("C%1").arg(k), value(k, 3));
    // C7 is a NUMBER(15,2) column, as 7 % 6 = 1. It has room for 13 digits before the decimal
    // mark, and 1E14 has 15. The other binds are new valid values, so a row written in part would
    // show.
    upd->bind(QStringLiteral("C7"), 1e14);
    try {
        upd->execute();
        // Reached only if the update went through.
        ADD_FAILURE() << "a value past NUMBER(15,2) is refused";
    } catch (const OracleError& e) {
        EXPECT_EQ(e.code(), 1438) << e.message().toStdString();
    }
    EXPECT_EQ(rows(all), before);
    // The refused update left nothing to undo, and the row committed earlier must still be there
    // unchanged.
    s->rollback();
    EXPECT_EQ(rows(all), before);
}

// Statements after others in one transaction, each failing in its own way (before its one row,
// halfway through its rows): each undoes only itself, while what came before in the transaction
// (and another session's commit between them) stays as it was.
TEST_P(Semantics, AFailingStatementAfterOthersInItsTransactionUndoesOnlyItself)
{
    // In order: a repeated key, a Null key, a name of 68 characters for 60, a text that is no
    // number in the second row read, a zero divisor at PARCELA 2, a key changed from 10 to the
    // existing 11, and a zero divisor at the share of 0.2. Those over several rows can fail after
    // some were already changed.
    const char* const failing[] = {
        "INSERT INTO KORVEL_MAT.FORNECEDOR VALUES (10, 'Chave repetida')",
        "INSERT INTO KORVEL_MAT.FORNECEDOR VALUES (NULL, 'Sem chave')",
        "INSERT INTO KORVEL_MAT.FORNECEDOR VALUES (31, 'Nome longo demais para a coluna de sessenta caracteres do fornecedor')",
        "INSERT INTO KORVEL_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, VALOR_TOTAL) SELECT 10 + PARCELA, TEXTO FROM KORVEL_MAT.PARCELA",
        "UPDATE KORVEL_MAT.PARCELA SET VALOR = VALOR / (PARCELA - 2)",
        "UPDATE KORVEL_MAT.FORNECEDOR SET CODIGO_FORNECEDOR = CODIGO_FORNECEDOR + 1 WHERE CODIGO_FORNECEDOR IN (10, 30)",
        "DELETE FROM KORVEL_MAT.PARCELA WHERE 1 / (VALOR - 0.2) > 0",
    };
    auto other = db->openSession();
    // Created before any work is pending, because DDL commits the transaction in Oracle.
    s->execute(QStringLiteral("CREATE TABLE KORVEL_MAT.OUTRA (ID NUMBER)"));
    // Puts the three tables in one ordered list, so one comparison covers them all. A share's key
    // is made of both its numbers, so share 2 of note 1 is 12. The amounts go through TO_CHAR
    // because the third column is text in the first query.
    const QString all = QStringLiteral("SELECT 'F', CODIGO_FORNECEDOR, NOME FROM KORVEL_MAT.FORNECEDOR UNION ALL"
                                       " SELECT 'P', SEQUENCIAL_NOTA_ENTRADA * 10 + PARCELA, TO_CHAR(VALOR) FROM KORVEL_MAT.PARCELA UNION ALL"
                                       " SELECT 'N', SEQUENCIAL_NOTA_ENTRADA, TO_CHAR(VALOR_TOTAL) FROM KORVEL_MAT.NOTA_ENTRADA ORDER BY 1, 2");
    const QStringList before = rows(all);
    s->execute(QStringLiteral("INSERT INTO KORVEL_MAT.FORNECEDOR VALUES (30, 'Antes')"));
    s->execute(QStringLiteral("UPDATE KORVEL_MAT.PARCELA SET VALOR = VALOR + 1 WHERE SEQUENCIAL_NOTA_ENTRADA = 1"));
    // What each failing statement must leave: the seed with supplier 30 added and the shares of
    // note 1 raised by one.
    const QStringList pending = rows(all);
    int n = 0;
    for (const char* sql : failing) {
        SCOPED_TRACE(sql);
        EXPECT_THROW(s->execute(QString::fromUtf8(sql)), OracleError);
        // Compared with the pending state, not the seed: undoing too much is as wrong as undoing
        // too little.
        EXPECT_EQ(rows(all), pending);
        // Another session's commit between them ends nothing of this transaction.
        other->execute(QStringLiteral("INSERT INTO KORVEL_MAT.OUTRA VALUES (:N)"), {{"N", n++}});
        other->commit();
    }
    // Each commit of the other session kept its row, one for each failing statement.
    EXPECT_EQ(count(QStringLiteral("KORVEL_MAT.OUTRA")), n);
    s->rollback();
    // After the commits in between, the rollback still reaches back to the start of this session's
    // transaction.
    EXPECT_EQ(rows(all), before);
}

// In memory the sessions' statements share one SQLite transaction until a COMMIT: when SQLite
// gives it up by itself (the database reached its size limit), every open transaction is lost
// whole, the part kept before an earlier COMMIT of another session included, and says so.
TEST(SemanticsInMemory, ALostSharedTransactionLeavesNoTransactionHalfThere)
{
    // The three sessions are opened on this one in-memory database, which is gone when the test
    // ends.
    auto db = Database::open(QStringLiteral(":memory:"));
    auto a = db->openSession(), b = db->openSession(), c = db->openSession();
    a->execute(QStringLiteral("CREATE TABLE KORVEL.T (ID NUMBER PRIMARY KEY, A VARCHAR2(4000), B VARCHAR2(4000))"));
    // The size sets the length of both texts. At its default of 1 a row is tiny, and at 4000 it
    // needs about 8000 bytes, more than the full database can take.
    auto insert = [](Session& s, int id, int size = 1) {
        s.execute(QStringLiteral("INSERT INTO KORVEL.T VALUES (:ID, :A, :B)"), {{"ID", id}, {"A", QString(size, QLatin1Char('a'))}, {"B", QString(size, QLatin1Char('b'))}});
    };
    insert(*a, 1);
    a->commit();
    // This row is pending when session a commits row 3 below, and row 4 is added after that
    // commit. Session c's transaction thus has a part on each side of it, and both parts must be
    // lost together.
    insert(*c, 2);
    insert(*a, 3);
    a->commit();
    insert(*c, 4);
    insert(*b, 5);
    // Works on SQLite's own handle, below the sessions. Gives the first column of the first row as
    // an integer, or -1 when there is no row.
    auto pragma = [&](const char* sql) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db->handle(), sql, -1, &st, nullptr);
        const qint64 v = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : -1;
        sqlite3_finalize(st);
        return v;
    };
    const qint64 pages = pragma("PRAGMA page_count");
    ASSERT_GT(pages, 0);
    ASSERT_EQ(pragma(QStringLiteral("PRAGMA max_page_count = %1").arg(pages).toUtf8().constData()), pages);
    try {
        insert(*c, 6, 4000);
        ADD_FAILURE() << "a row past the database's size limit was written";
    } catch (const OracleError& e) {
        // 2091 is the code for a transaction that was rolled back. The caller has to learn that
        // more was lost than the one row.
        EXPECT_EQ(e.code(), 2091) << e.message().toStdString();
    }
    // Gives the database room again, so the inserts at the end can succeed.
    pragma("PRAGMA max_page_count = 1000000");
    auto ids = [&] { return test::rowsOf(*a, QStringLiteral("SELECT ID FROM KORVEL.T ORDER BY ID")); };
    // Only what session a committed is left. Row 2 is gone too, although it was written before a's
    // second COMMIT.
    EXPECT_EQ(ids(), QStringList({"1", "3"}));
    // Session b ran no statement since the loss, and c has already had the error once. Both must
    // be refused at COMMIT, since a COMMIT that succeeded would claim to have kept rows 2, 4 and
    // 5.
    for (Session* lost : {b.get(), c.get()}) {
        try {
            lost->commit();
            ADD_FAILURE() << "the COMMIT of a lost transaction went through";
        } catch (const OracleError& e) {
            EXPECT_EQ(e.code(), 2091);
        }
    }
    // Once told, both sessions can start new transactions. These are separate again: c keeps row 7
    // and b undoes row 8.
    insert(*c, 7);
    insert(*b, 8);
    c->commit();
    b->rollback();
    EXPECT_EQ(ids(), QStringList({"1", "3", "7"}));
}

TEST(SemanticsOnFile, ARollbackToASavepointIsKeptOnDisk)
{
    // The directory and the database file in it are removed when the test ends.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sp.db"));
    {
        // The inner scope closes the session and the database before the file is opened again, so
        // the second reading can come only from the disk.
        auto db = Database::open(path);
        auto s = db->openSession();
        s->execute(QStringLiteral("CREATE TABLE KORVEL.T (ID NUMBER)"));
        s->execute(QStringLiteral("INSERT INTO KORVEL.T VALUES (1)"));
        s->execute(QStringLiteral("SAVEPOINT a"));
        s->execute(QStringLiteral("INSERT INTO KORVEL.T VALUES (2)"));
        s->execute(QStringLiteral("ROLLBACK TO a"));
        s->execute(QStringLiteral("INSERT INTO KORVEL.T VALUES (3)"));
        // Row 4 goes with the block's exception, while rows 1 and 3 stay pending for the commit.
        EXPECT_THROW(s->execute(QStringLiteral("BEGIN INSERT INTO KORVEL.T VALUES (4); RAISE NO_DATA_FOUND; END;")), OracleError);
        s->commit();
        // Rows 1 and 3 are left, which add up to 4. Row 2 was undone by the savepoint.
        EXPECT_EQ(s->selectValue(QStringLiteral("SELECT SUM(ID) FROM KORVEL.T")).AsInteger(), 4);
    }
    // A new Database on the same path must find the same two rows.
    auto db = Database::open(path);
    auto s = db->openSession();
    EXPECT_EQ(s->selectValue(QStringLiteral("SELECT SUM(ID) FROM KORVEL.T")).AsInteger(), 4);
}

// Inside a block's SQL a name that is both a column and a variable means the column. In the rest
// of the block it means the variable.
TEST_P(Semantics, AColumnWinsOverAVariableInABlocksSql)
{
    // Both variables are named as columns of FORNECEDOR. Were codigo_fornecedor the variable in
    // the WHERE, the condition would read 11 = 10 and no row would be found. Were nome the
    // variable in the select list, the result would be 'variavel'.
    auto st = s->prepare(QStringLiteral(
        "DECLARE\n"
        "  nome VARCHAR2(60) := 'variavel';\n"
        "  codigo_fornecedor NUMBER := 11;\n"
        "BEGIN\n"
        "  SELECT nome INTO nome FROM KORVEL_MAT.FORNECEDOR WHERE codigo_fornecedor = 10;\n"
        "  :R := nome;\n"
        "  :N := codigo_fornecedor;\n"
        "END;"));
    st->execute();
    EXPECT_EQ(st->parameterValue(QStringLiteral("R")).AsString(), QStringLiteral("Fazenda Boa Vista"));
    // The assignment to :N stands outside the SQL, so it reads the variable, still 11.
    EXPECT_EQ(st->parameterValue(QStringLiteral("N")).AsInteger(), 11);
}

// SQLite lets an unclosed comment run to the end of the text, where Oracle gives an error.
TEST_P(Semantics, AnOpenCommentIsAnError)
{
    // If the comment ran to the end, this would be a DELETE without its WHERE and would empty the
    // table. The count below checks that it didn't.
    EXPECT_TRUE(error(QStringLiteral("DELETE FROM KORVEL_MAT.FORNECEDOR /* WHERE CODIGO_FORNECEDOR = 10")).startsWith(QLatin1String("ORA-01742")));
    EXPECT_TRUE(error(QStringLiteral("SELECT /*+ FIRST_ROWS * FROM DUAL")).startsWith(QLatin1String("ORA-01742")));
    EXPECT_EQ(count(QStringLiteral("KORVEL_MAT.FORNECEDOR")), 2);
    // Closed comments, an empty one among them, are allowed between any two words and after the
    // last.
    EXPECT_EQ(rows(QStringLiteral("SELECT /* a */ 1 /**/ FROM DUAL /* b */")), QStringList{"1"});
}

// Long statements must run as long as they are flat, and deeply nested ones must end in an error
// message. The lengths stand on both sides of the limits.
TEST_P(Semantics, DeepAndLongStatements)
{
    // Long flat chains run.
    for (int terms : {90, 1000, 11600}) {
        SCOPED_TRACE(terms);
        QStringList ors, ands;
        // The values run from 1 up, so even the shortest chain of 90 includes the keys 10 and 11
        // and finds both suppliers.
        for (int i = 0; i < terms; ++i) ors << QStringLiteral("CODIGO_FORNECEDOR = %1").arg(i + 1);
        // The values start at 1000, so no term rules out a supplier and both are counted.
        for (int i = 0; i < terms; ++i) ands << QStringLiteral("CODIGO_FORNECEDOR <> %1").arg(i + 1000);
        EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM KORVEL_MAT.FORNECEDOR WHERE ") + ors.join(QStringLiteral(" OR "))), QStringList{"2"});
        EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM KORVEL_MAT.FORNECEDOR WHERE ") + ands.join(QStringLiteral(" AND "))), QStringList{"2"});
    }
    // Nesting beyond the engine's bound is refused with an error, never a crash.
    const int depth = 5500;
    const QString nested = QStringLiteral("SELECT ") + QString(depth, QLatin1Char('(')) + QStringLiteral("1") + QString(depth, QLatin1Char(')')) + QStringLiteral(" FROM DUAL");
    // Only part of the message is compared, which leaves the limit itself free to change.
    EXPECT_TRUE(error(nested).contains(QLatin1String("nested more than"))) << error(nested).left(100).toStdString();
    // A run of + is flat: 20,000 terms cost no depth (as Oracle, which adds them).
    QStringList plus(20000, QStringLiteral("1"));
    EXPECT_EQ(rows(QStringLiteral("SELECT ") + plus.join(QLatin1Char('+')) + QStringLiteral(" FROM DUAL")), QStringList{"20000"});
    // Unlike a run of +, each * adds a level, so 5500 factors are past the limit.
    QStringList times(5500, QStringLiteral("1"));
    EXPECT_TRUE(error(QStringLiteral("SELECT ") + times.join(QLatin1Char('*')) + QStringLiteral(" FROM DUAL")).contains(QLatin1String("nested more than")));
    // Nested blocks have a limit of their own, with PL/SQL's error for a program that is too
    // large.
    QString block;
    for (int i = 0; i < 3000; ++i) block += QStringLiteral("BEGIN ");
    block += QStringLiteral("NULL; ");
    for (int i = 0; i < 3000; ++i) block += QStringLiteral("END; ");
    EXPECT_TRUE(error(block).contains(QLatin1String("PLS-00123"))) << error(block).left(100).toStdString();
    // A hundred levels are well within the limit and must still work.
    const QString fine = QStringLiteral("SELECT ") + QString(100, QLatin1Char('(')) + QStringLiteral("1") + QString(100, QLatin1Char(')')) + QStringLiteral(" FROM DUAL");
    EXPECT_EQ(rows(fine), QStringList{"1"});
}

// ROWNUM is given to a row as it is accepted, and a sequence gives one value for each row. The
// rest are functions whose results depend on the session's settings or on arguments that replace
// them.
TEST_P(Semantics, RownumSequencesAndSmallerFunctions)
{
    // No row can be the first under ROWNUM > 1, so none is accepted. The sequence cases depend on
    // their order: the first draws 1 for both columns, and the next draws 2 and 3 for shares 1 and
    // 2, so each difference is 1. NEXT_DAY looks for a later day: from a Thursday, 'qui' gives the
    // Thursday a week on. In the NLS argument '.,' the first character is the decimal mark and the
    // second the group mark.
    runCases(*this, {
        {"ROWNUM > 0 keeps every row", "SELECT COUNT(*) FROM KORVEL_MAT.PARCELA WHERE ROWNUM > 0", {}, {"4"}},
        {"ROWNUM > 1 keeps none", "SELECT COUNT(*) FROM KORVEL_MAT.PARCELA WHERE ROWNUM > 1", {}, {"0"}},
        {"1 >= ROWNUM", "SELECT COUNT(*) FROM KORVEL_MAT.PARCELA WHERE 1 >= ROWNUM", {}, {"1"}},
        {"ROWNUM <= a Null bind", "SELECT COUNT(*) FROM KORVEL_MAT.PARCELA WHERE ROWNUM <= :N", {{"N", Variant()}}, {"0"}},
        {"ROWNUM < 3 over a join with ORDER BY",
         "SELECT P.VALOR FROM KORVEL_MAT.NOTA_ENTRADA N, KORVEL_MAT.PARCELA P WHERE P.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA"
         " AND ROWNUM < 3 ORDER BY P.VALOR", {}, {"0,1", "0,2"}},
        {"MAX(ROWNUM)", "SELECT MAX(ROWNUM) FROM KORVEL_MAT.PARCELA WHERE VALOR > 0.15", {}, {"3"}},
        {"NEXTVAL twice in one row", "SELECT KORVEL_MAT.SQ_PARCELA.NEXTVAL A, KORVEL_MAT.SQ_PARCELA.NEXTVAL B FROM DUAL", {}, {"1|1"}},
        {"and once per row", "SELECT KORVEL_MAT.SQ_PARCELA.NEXTVAL - PARCELA FROM KORVEL_MAT.PARCELA WHERE SEQUENCIAL_NOTA_ENTRADA = 1", {}, {"1", "1"}},
        {"CHAR literals compare blank-padded", "SELECT CASE WHEN 'a' = 'a ' THEN 1 ELSE 0 END, CASE WHEN 'a' = ' a' THEN 1 ELSE 0 END FROM DUAL", {}, {"1|0"}},
        {"NULLIF", "SELECT NULLIF(1, 1), NULLIF(2, 1) FROM DUAL", {}, {"<null>|2"}},
        {"NEXT_DAY by the date language", "SELECT NEXT_DAY(TO_DATE('17/12/2026', 'DD/MM/YYYY'), 'SEGUNDA'), NEXT_DAY(TO_DATE('17/12/2026', 'DD/MM/YYYY'), 'qui') FROM DUAL",
         {}, {"21/12/2026|24/12/2026"}},
        {"REGEXP_LIKE", "SELECT NOME FROM KORVEL_MAT.FORNECEDOR WHERE REGEXP_LIKE(NOME, '^sit', 'i')", {}, {"Sitio Alegre"}},
        {"REGEXP_REPLACE", "SELECT REGEXP_REPLACE('11.222.333/0001-44', '[^0-9]'), REGEXP_REPLACE('ab12cd', '([a-z]+)([0-9]+)', '\\2\\1', 1, 1) FROM DUAL",
         {}, {"11222333000144|12abcd"}},
        {"REGEXP_SUBSTR", "SELECT REGEXP_SUBSTR('NF 123 serie 4', '[0-9]+', 1, 2), REGEXP_SUBSTR('x', '[0-9]+') FROM DUAL", {}, {"4|<null>"}},
        {"the NLS argument of TO_CHAR", "SELECT TO_CHAR(1234.5, 'FM9G990D00', 'NLS_NUMERIC_CHARACTERS = ''.,''') FROM DUAL", {}, {"1,234.50"}},
        {"the NLS argument of TO_NUMBER", "SELECT TO_NUMBER('1,234.5', '9G999D9', 'NLS_NUMERIC_CHARACTERS=''.,''') FROM DUAL", {}, {"1234,5"}},
        {"the NLS argument of TO_DATE", "SELECT TO_DATE('17-DEC-2026', 'DD-MON-YYYY', 'NLS_DATE_LANGUAGE = AMERICAN') FROM DUAL", {}, {"17/12/2026"}},
    });
    // The last case has a prefix for each backend, as the two word the refused construct
    // differently. The code and the start of the sentence are the same.
    runErrors(*this, {
        {"NEXT_DAY of no day", "SELECT NEXT_DAY(SYSDATE, 'XYZ') FROM DUAL", {}, "ORA-01846"},
        {"an NLS argument that is none", "SELECT TO_CHAR(1, '9', 'NLS_FOO = 1') FROM DUAL", {}, "ORA-12702"},
        {"a construct SQLite refuses is named, never an internal error", "SELECT 1 FROM DUAL WHERE ROW_NUMBER() OVER () = 1", {}, "ORA-03001: unimplemented feature: misuse of window function",
         "ORA-03001: unimplemented feature: window functions are not allowed in WHERE"},
    });
    // The message also carries the statement's text, so a reader can tell which statement was
    // refused.
    EXPECT_TRUE(error(QStringLiteral("SELECT 1 FROM DUAL WHERE ROW_NUMBER() OVER () = 1")).contains(QLatin1String("SELECT 1 FROM DUAL WHERE ROW_NUMBER() OVER () = 1")));
    // NEXTVAL in one INSERT row: the key and its copy are the same value.
    s->execute(QStringLiteral("INSERT INTO KORVEL_MAT.PARCELA (SEQUENCIAL_NOTA_ENTRADA, PARCELA) VALUES (KORVEL_MAT.SQ_PARCELA.NEXTVAL, KORVEL_MAT.SQ_PARCELA.NEXTVAL)"));
    // The cases above used the sequence up to 3, so this insert drew 4 for both columns. The
    // condition PARCELA > 3 leaves out the seed's shares.
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM KORVEL_MAT.PARCELA WHERE SEQUENCIAL_NOTA_ENTRADA = PARCELA AND PARCELA > 3")), QStringList{"1"});
}

// Both forms of the CASE statement in one block: one compares a value with each WHEN, the other
// takes the first condition that holds.
TEST_P(Semantics, PlsqlCaseStatement)
{
    const QString block = QStringLiteral(
        "BEGIN\n"
        "  CASE :TIPO\n"
        "    WHEN 'E' THEN :R := 'entrada';\n"
        "    WHEN 'S' THEN :R := 'saida';\n"
        "    ELSE :R := 'outro';\n"
        "  END CASE;\n"
        "  CASE WHEN :V > 10 THEN :F := 'alto'; WHEN :V > 5 THEN :F := 'medio'; END CASE;\n"
        "END;");
    // V = 20 satisfies both conditions of the second CASE and must give the first one's result.
    // The type X is in no WHEN and takes the ELSE.
    struct { const char* tipo; int v; const char* r; const char* f; } cases[] = {
        {"E", 20, "entrada", "alto"}, {"S", 7, "saida", "medio"}, {"X", 11, "outro", "alto"},
    };
    for (const auto& c : cases) {
        // Prepared anew for each case, so no output value is left over from the one before. :R and
        // :F aren't bound: the block sets them, and they are read after it has run.
        auto st = s->prepare(block);
        st->bind(QStringLiteral("TIPO"), c.tipo);
        st->bind(QStringLiteral("V"), c.v);
        st->execute();
        EXPECT_EQ(st->parameterValue(QStringLiteral("R")).AsString(), QString::fromUtf8(c.r));
        EXPECT_EQ(st->parameterValue(QStringLiteral("F")).AsString(), QString::fromUtf8(c.f));
    }
    // No branch and no ELSE: CASE_NOT_FOUND.
    auto st = s->prepare(block);
    // The first CASE is satisfied by E. V = 1 meets neither condition of the second, which has no
    // ELSE, so the error comes from there.
    st->bind(QStringLiteral("TIPO"), "E");
    st->bind(QStringLiteral("V"), 1);
    try {
        st->execute();
        ADD_FAILURE() << "no error";
    } catch (const OracleError& e) {
        EXPECT_EQ(e.code(), 6592);
    }
}

// SUM and AVG keep the exact decimal whatever the order of the values' places: a sum that has
// the scale of its first values takes later ones of fewer places as they are, and widens for more.
TEST_P(Semantics, SumsKeepTheExactDecimalAsTheValuesPlacesChange)
{
    s->execute(QStringLiteral("CREATE TABLE KORVEL_MAT.VALOR_ORDEM (ID NUMBER, VALOR NUMBER)"));
    // Each list is inserted in the order given, as the change of places from one value to the next
    // is what is tested. In the last case the sum is .123456790, and the trailing zero must not be
    // shown.
    const struct { const char* what; std::vector<double> valores; const char* soma; } casos[] = {
        {"tenths", {0.1, 0.2}, ".3"},
        {"places widen", {1.25, 0.5, 0.125}, "1.875"},
        {"places narrow", {0.125, 0.5, 1}, "1.625"},
        {"back to zero", {0.3, -0.1, -0.2}, "0"},
        {"a large amount and a cent", {123456789012.34, 0.01}, "123456789012.35"},
        {"seven places", {0.0000001, 0.25}, ".2500001"},
        {"many places", {0.123456789, 0.000000001}, ".12345679"},
    };
    // The NLS argument sets the point as decimal mark, whatever the session uses, which is why the
    // expected texts are written with points.
    const QString soma = QStringLiteral("SELECT TO_CHAR(SUM(VALOR), 'TM9', 'NLS_NUMERIC_CHARACTERS=''.,''') FROM KORVEL_MAT.VALOR_ORDEM");
    // The two binds are set by position, counted from 0, so :1 is bound as 0.
    auto ins = s->prepare(QStringLiteral("INSERT INTO KORVEL_MAT.VALOR_ORDEM VALUES (:1, :2)"));
    for (const auto& c : casos) {
        // The table is emptied before each case, so the sum covers that case's values only.
        s->execute(QStringLiteral("DELETE FROM KORVEL_MAT.VALOR_ORDEM"));
        int id = 0;
        for (double v : c.valores) {
            ins->bind(0, ++id);
            ins->bind(1, v);
            ins->execute();
        }
        EXPECT_EQ(s->selectValue(soma).AsString(), QString::fromLatin1(c.soma)) << c.what;
    }
    // The average of amounts whose doubles add up to no short decimal.
    s->execute(QStringLiteral("DELETE FROM KORVEL_MAT.VALOR_ORDEM"));
    for (double v : {0.1, 0.2, 0.6}) {
        ins->bind(0, 1);
        ins->bind(1, v);
        ins->execute();
    }
    EXPECT_EQ(s->selectValue(QStringLiteral("SELECT TO_CHAR(AVG(VALOR), 'TM9', 'NLS_NUMERIC_CHARACTERS=''.,''') FROM KORVEL_MAT.VALOR_ORDEM")).AsString(),
              QStringLiteral(".3"));
}

// Adds 2000 amounts whose exact totals are kept alongside in integers, so the engine's sums can be
// compared with no tolerance.
TEST_P(Semantics, SumsOfManyAmountsAreExact)
{
    // Amounts of two places as the dataset binds them (doubles); the exact total in cents is known.
    s->execute(QStringLiteral("CREATE TABLE KORVEL_MAT.LANCAMENTO (ID NUMBER, VALOR NUMBER(15,2), PESO NUMBER(15,3))"));
    auto ins = s->prepare(QStringLiteral("INSERT INTO KORVEL_MAT.LANCAMENTO VALUES (:1, :2, :3)"));
    // Cents times thousandths are hundred-thousandths. The weighted total stays below 8E13 in
    // size, which fits a qint64 and is held exactly by a double.
    qint64 cents = 0, weighted = 0;   // weighted: cents x thousandths
    quint32 seed = 12345;
    for (int i = 0; i < 2000; ++i) {
        // Unsigned arithmetic wraps around at 32 bits, so the sequence is well defined and the
        // rows are the same on each run.
        seed = seed * 1103515245u + 12345u;
        const qint64 c = qint64(seed % 10000000) - 2000000;   // -20.000,00 .. 79.999,99
        // From 0 to 4999 thousandths, that is 0,000 to 4,999.
        const qint64 w = qint64(seed / 7 % 5000);
        cents += c;
        weighted += c * w;
        ins->bind(0, i);
        // Bound as a double, which for most amounts is only close to the decimal. The engine has
        // to take it for the amount of two places it stands for.
        ins->bind(1, double(c) / 100.0);
        ins->bind(2, double(w) / 1000.0);
        ins->execute();
    }
    // One division of an exact integer gives the double nearest the true total, so equality is the
    // right test.
    EXPECT_EQ(s->selectValue(QStringLiteral("SELECT SUM(VALOR) FROM KORVEL_MAT.LANCAMENTO")).AsFloat(), double(cents) / 100.0);
    EXPECT_EQ(s->selectValue(QStringLiteral("SELECT SUM(VALOR * PESO) FROM KORVEL_MAT.LANCAMENTO")).AsFloat(), double(weighted) / 100000.0);
    // Adding and taking away the same weight must give back the amount exactly on all rows. In
    // doubles, the rounding of the sum could remain in the result.
    EXPECT_EQ(s->selectValue(QStringLiteral("SELECT COUNT(*) FROM KORVEL_MAT.LANCAMENTO WHERE VALOR + PESO - PESO <> VALOR")).AsInteger(), 0);
    // Three times an amount divided by three must come back to it.
    EXPECT_EQ(s->selectValue(QStringLiteral("SELECT COUNT(*) FROM KORVEL_MAT.LANCAMENTO WHERE ROUND(VALOR * 3 / 3, 2) <> VALOR")).AsInteger(), 0);
    // A constant of full precision keeps its digits on every row, among many others.
    EXPECT_EQ(s->selectValue(QStringLiteral("SELECT COUNT(DISTINCT TO_CHAR(1/3 + VALOR * 0)) || '/' || MIN(LENGTH(TO_CHAR(1/3 + VALOR * 0))) || '/' || COUNT(TO_CHAR(VALOR / 7)) FROM KORVEL_MAT.LANCAMENTO")).AsString(),
              QStringLiteral("1/41/2000"));
}

// SUM(a * b) and AVG(a * b) add each product in one step; they must give what the products
// added one by one give (a * b + 0 takes the general path), Nulls, text and huge values included.
TEST_P(Semantics, SumsOfProductsAgreeWithTheProductsAddedOneByOne)
{
    s->execute(QStringLiteral("CREATE TABLE KORVEL_MAT.FATOR (ID NUMBER, GRUPO NUMBER, A NUMBER, B NUMBER, T VARCHAR2(30))"));
    // Each group holds one kind of difficulty, and the results below are compared group by group.
    // The ids follow the groups, and the moving frame further down relies on that order.
    const char* const rowsSql[] = {
        // group 1: amounts times quantities
        "1, 1, 12.34, 0.125, NULL", "2, 1, 0.01, 3, NULL", "3, 1, 99999.99, 1.001, NULL",
        // group 2: Null factors add nothing and are not counted
        "4, 2, NULL, 2, NULL", "5, 2, 1.5, NULL, NULL", "6, 2, 2.5, 4, NULL",
        // group 3: only Nulls
        "7, 3, NULL, NULL, NULL",
        // group 4: beyond the exact sum (1E20 * 1E20), then amounts again
        "8, 4, 100000000000000000000, 100000000000000000000, NULL", "9, 4, 0.1, 0.2, NULL", "10, 4, -0.3, 3, NULL",
        // group 5: many places and signs
        "11, 5, 0.0000001, 0.0000003, NULL", "12, 5, -7.25, 0.04, NULL", "13, 5, 123456789.123, 1000.001, NULL",
        // group 6: text factors by the session's NLS
        "14, 6, 2, NULL, '1,5'", "15, 6, 0.1, NULL, ' 3 '",
        // group 7: equal products of different factors (DISTINCT)
        "16, 7, 2, 3, NULL", "17, 7, 3, 2, NULL", "18, 7, 1.5, 4, NULL",
    };
    for (const char* r : rowsSql) s->execute(QStringLiteral("INSERT INTO KORVEL_MAT.FATOR VALUES (%1)").arg(QString::fromLatin1(r)));
    // Runs the aggregate as written and again with " + 0" after the product, which keeps the value
    // but is no longer a plain product. Both must give the same rows, which are returned so the
    // caller can check them against known totals. The replacement looks for the closing
    // parenthesis, so the product must come last in the aggregate.
    auto both = [&](const char* fused) {
        const QString f = QString::fromLatin1(fused);
        QString general = f;
        general.replace(QStringLiteral("A * B)"), QStringLiteral("A * B + 0)")).replace(QStringLiteral("A * T)"), QStringLiteral("A * T + 0)"));
        const QString sql = QStringLiteral("SELECT GRUPO, TO_CHAR(%1) FROM KORVEL_MAT.FATOR GROUP BY GRUPO ORDER BY GRUPO");
        const QStringList a = rows(sql.arg(f)), b = rows(sql.arg(general));
        EXPECT_EQ(a, b) << fused;
        return a;
    };
    // Group 1 is 1,5425 + 0,03 + 100099,98999. In group 4 the total is 1E40 less 0,88, which kept
    // to 40 digits is forty nines. Group 6 has no B, so its products are Null and so is the sum.
    EXPECT_EQ(both("SUM(A * B)"), (QStringList{"1|100101,56249", "2|10", "3|<null>", "4|9999999999999999999999999999999999999999",
                                             "5|123456912579,49912300000003", "6|<null>", "7|18"}));
    // Null products aren't counted: group 2 has three rows but one product, so its average is 10
    // and not a third of it.
    EXPECT_EQ(both("AVG(A * B)"), (QStringList{"1|33367,1874966666666666666666666666666667", "2|10", "3|<null>",
                                             "4|3333333333333333333333333333333333333333", "5|41152304193,1663743333333433333333333333",
                                             "6|<null>", "7|6"}));
    // Group 6 is the sixth row, so index 5. Its texts are read by the decimal comma, spaces aside:
    // 2 * 1,5 + 0,1 * 3 = 3,3.
    EXPECT_EQ(both("SUM(A * T)").at(5), QStringLiteral("6|3,3"));
    // 2 * 3, 3 * 2 and 1,5 * 4 are all 6, so DISTINCT, which looks at the product and not at the
    // factors, keeps one of them.
    EXPECT_EQ(both("SUM(DISTINCT A * B)").at(6), QStringLiteral("7|6"));
    // As an analytic function over a moving frame, whose rows leave the sum again.
    const QString moving = QStringLiteral("SELECT ID, TO_CHAR(SUM(A * B%1) OVER (ORDER BY ID ROWS BETWEEN 1 PRECEDING AND CURRENT ROW))"
                                          " FROM KORVEL_MAT.FATOR WHERE GRUPO IN (1, 5) ORDER BY ID");
    // The frame holds the current row and the one before it, so each step adds a product and
    // removes another.
    EXPECT_EQ(rows(moving.arg(QString())), rows(moving.arg(QStringLiteral(" + 0"))));
    // The fourth row is ID 11, whose frame also holds ID 3: 100099,98999 + 0,00000000000003.
    EXPECT_EQ(rows(moving.arg(QString())).at(3), QStringLiteral("11|100099,98999000000003"));
    // The sixth row is ID 13, with ID 12 in its frame: 123456912579,789123 - 0,29. The tiny
    // product of ID 11 has left the sum without a trace.
    EXPECT_EQ(rows(moving.arg(QString())).at(5), QStringLiteral("13|123456912579,499123"));
    // A text that is no number fails as the product alone fails.
    s->execute(QStringLiteral("INSERT INTO KORVEL_MAT.FATOR VALUES (19, 6, 1, NULL, 'abc')"));
    EXPECT_EQ(error(QStringLiteral("SELECT SUM(A * T) FROM KORVEL_MAT.FATOR")).left(9), QStringLiteral("ORA-01722"));
    EXPECT_EQ(error(QStringLiteral("SELECT SUM(A * T) FROM KORVEL_MAT.FATOR WHERE GRUPO = 6")).left(9), QStringLiteral("ORA-01722"));
}

// The factors of a column mostly keep their places from row to row, and the sum reads them at
// those places first; where a factor takes more or fewer places, or the places move from one
// factor to the other, the sums must still be the products added one by one.
TEST_P(Semantics, SumsOfProductsAgreeAsTheFactorsPlacesChange)
{
    s->execute(QStringLiteral("CREATE TABLE KORVEL_MAT.FATOR_ORDEM (ID NUMBER, A NUMBER, B NUMBER)"));
    // The factors are texts so that each is written into the INSERT with exactly these places. An
    // empty text stands for Null. 1E40 has 41 digits and is shown with an exponent, while its half
    // has 40 and is written in full.
    const struct { const char* what; std::vector<std::pair<const char*, const char*>> fatores; const char* soma; const char* media; } casos[] = {
        {"places widen", {{"1.5", "2"}, {"2.25", "0.5"}, {"0.125", "0.001"}}, "4,125125", "1,37504166666666666666666666666666666667"},
        {"places narrow", {{"0.125", "0.001"}, {"1.5", "2"}, {"3", "4"}}, "15,000125", "5,00004166666666666666666666666666666667"},
        {"places move between the factors", {{"1.5", "3.5"}, {"2.5", "0.25"}, {"0.5", "7.5"}}, "9,625", "3,20833333333333333333333333333333333333"},
        {"a factor of many places after short ones", {{"1.1", "1.1"}, {"0.1234567", "3.3"}, {"2.2", "1.1"}}, "4,03740711", "1,34580237"},
        {"signs and whole numbers", {{"-1.25", "4"}, {"7", "-0.5"}, {"-0.75", "-0.75"}}, "-7,9375", "-2,64583333333333333333333333333333333333"},
        {"Null factors", {{"1.5", ""}, {"", "2"}, {"2.5", "2.5"}}, "6,25", "6,25"},
        {"beyond the exact sum, then amounts", {{"100000000000000000000", "100000000000000000000"}, {"0.1", "0.25"}},
         "1E+40", "5000000000000000000000000000000000000000"},
    };
    // %1 stands twice, and a single arg call fills both, so the sum and the average always use the
    // same form of the product.
    const QString sql = QStringLiteral("SELECT TO_CHAR(SUM(A * B%1)), TO_CHAR(AVG(A * B%1)) FROM KORVEL_MAT.FATOR_ORDEM");
    for (const auto& c : casos) {
        s->execute(QStringLiteral("DELETE FROM KORVEL_MAT.FATOR_ORDEM"));
        int id = 0;
        for (const auto& [a, b] : c.fatores) {
            const auto number = [](const char* t) { return *t ? QString::fromLatin1(t) : QStringLiteral("NULL"); };
            // The rows go in one by one in the listed order, since a change of places between
            // neighbouring rows is the point of each case.
            s->execute(QStringLiteral("INSERT INTO KORVEL_MAT.FATOR_ORDEM VALUES (%1, %2, %3)").arg(++id).arg(number(a), number(b)));
        }
        const QStringList fused = rows(sql.arg(QString())), general = rows(sql.arg(QStringLiteral(" + 0")));
        EXPECT_EQ(fused, general) << c.what;
        // Agreement alone could mean that both ways are wrong alike, so the result is also
        // compared with totals worked out beforehand.
        EXPECT_EQ(fused, QStringList{QStringLiteral("%1|%2").arg(QString::fromLatin1(c.soma), QString::fromLatin1(c.media))}) << c.what;
    }
}

// A quotient that is a short decimal is found in machine integers; it must be the long
// division's, sign, scale and type included, and one that is not short still takes Oracle's digits.
TEST_P(Semantics, QuotientsAreExactDecimals)
{
    // The last case shows the two kinds side by side: 1 / 3 is cut to 40 digits and times 3 gives
    // forty nines, while 0,3 / 3 is exactly 0,1 and gives 0,3 again. 7.5 / 2.5 and 1 / 0.25 have
    // places in their operands but whole results.
    runCases(*this, {
        {"an integer over a power of ten", "SELECT TO_CHAR(12345 / 100), TO_CHAR(-7 / 1000), TO_CHAR(0 / 0.5) FROM DUAL", {}, {"123,45|-,007|0"}},
        {"amounts over amounts", "SELECT TO_CHAR(12.5 / 0.25), TO_CHAR(-7.5 / 2.5), TO_CHAR(5 / -0.5), TO_CHAR(0.03 / 4) FROM DUAL", {}, {"50|-3|-10|,0075"}},
        {"scales apart", "SELECT TO_CHAR(0.0000001 / 10000000), TO_CHAR(123456789012345 / 0.001), TO_CHAR(1 / 0.0000008) FROM DUAL", {},
         {",00000000000001|123456789012345000|1250000"}},
        {"no short quotient", "SELECT TO_CHAR(0.01 / 3), TO_CHAR(10 / 7), TO_CHAR(-2 / 3) FROM DUAL", {},
         {",003333333333333333333333333333333333333333|1,42857142857142857142857142857142857143|-,6666666666666666666666666666666666666667"}},
        {"whole quotients are integers", "SELECT 7.5 / 2.5 + 0, 1 / 0.25 FROM DUAL", {}, {"3|4"}},
        {"a third's digits reach the next operator", "SELECT TO_CHAR(1 / 3 * 3), TO_CHAR(0.3 / 3 * 3) FROM DUAL", {}, {",9999999999999999999999999999999999999999|,3"}},
    });
    EXPECT_EQ(s->selectValue(QStringLiteral("SELECT 12345 / 100 FROM DUAL")).AsFloat(), 123.45);
    // The division must yield an integer type here, not a double that happens to be whole.
    EXPECT_EQ(s->selectValue(QStringLiteral("SELECT 1 / 0.25 FROM DUAL")).type(), Variant::Type::Integer);
    // 0.0 is zero even though it is written with a place.
    runErrors(*this, {{"a zero divisor of places", "SELECT 1.5 / 0.0 FROM DUAL", {}, "ORA-01476"}});
}

// A quotient over a power of ten is found from the dividend's trailing zeros: it must be the long
// division's decimal wherever the machine-integer quotient gives one, and give none where the
// quotient has more than 15 digits or places the general path alone reaches.
TEST(DecimalQuotient, AQuotientOverAPowerOfTenIsTheLongDivisions)
{
    using oracle::detail::Decimal;
    // Builds coef / 10^scale by moving the decimal point to the left: 12345 with scale 2 has its
    // point after the third digit, 123.45.
    auto decimal = [](qint64 coef, int scale) {
        Decimal d = Decimal::fromInteger(coef);
        d.point -= scale;
        return d;
    };
    // Values at the edges, used in the first rounds: zero, both signs, trailing zeros, and numbers
    // on both sides of 15 digits.
    const qint64 dividends[] = {0, 1, -1, 7, 10, 100, 12345, -12300, 1000000, 999999999999999, -999999999999999, 1000000000000000, 123456789012345000};
    int found = 0;
    quint32 seed = 99;
    for (int i = 0; i < 20000; ++i) {
        seed = seed * 1103515245u + 12345u;
        // After the fixed values come generated ones, under 100,000 or up to about 537 million by
        // one bit of the seed, negative by another.
        const qint64 ca = i < int(std::size(dividends)) ? dividends[i] : qint64(seed >> 3) % (seed & 1 ? 1000000000000000LL : 100000LL) * (seed & 2 ? -1 : 1);
        // Up to seven places on each side and a divisor from 1 to 10^18. Taking them from
        // different bits of the seed mixes the combinations.
        const int sa = int(seed >> 8) % 8, sb = int(seed >> 12) % 8, m = int(seed >> 16) % 19;
        // The half is added so that a power that comes out slightly too small isn't cut down to
        // the integer below.
        const qint64 cb = qint64(std::pow(10.0, m) + 0.5) * (seed & 4 ? -1 : 1);
        qint64 coef = 0;
        int scale = 0;
        if (!oracle::detail::exactQuotient(ca, sa, cb, sb, coef, scale)) {
            // No short quotient: the long division's has more than 15 digits (its trailing zeros
            // included) or more places than the scaling reaches.
            const Decimal q = oracle::detail::divide(decimal(ca, sa), decimal(cb, sb));
            // Counts as the integer method would: a whole 1200 is kept as "12" with the point
            // after the fourth place, which makes 4 digits, and 0.005 is "5" with the point two
            // places before it, which makes 3 places.
            const int digits = std::max(int(q.digits.size()), q.point), places = std::max(0, int(q.digits.size()) - q.point);
            EXPECT_TRUE(digits > 15 || places > 15 + std::max(0, sa - sb)) << ca << "e-" << sa << " / " << cb << "e-" << sb;
            continue;
        }
        ++found;
        // Compared by value, so the two may hold it in different forms.
        ASSERT_EQ(oracle::detail::compare(decimal(coef, scale), oracle::detail::divide(decimal(ca, sa), decimal(cb, sb))), 0)
            << ca << "e-" << sa << " / " << cb << "e-" << sb << " gave " << coef << "e-" << scale;
    }
    // Keeps the loop from passing by refusals alone: at least three quarters of the 20,000
    // quotients must be found.
    EXPECT_GT(found, 15000);
}

// The exact reading of an amount's double (the fast path of sums and arithmetic) is the decimal
// the double stands for, for amounts of every scale, sign and size, and refuses doubles that
// stand for no short decimal.
// A divisor of up to 18 digits is divided in machine integers, a longer one digit by digit: the
// same quotient scaled by 3 on both sides (the divisor past 18 digits) gives the same digits.
TEST(DecimalQuotient, AnEighteenDigitDivisorGivesTheQuotientALongerOneGives)
{
    using oracle::detail::Decimal;
    // Each has 18 digits and, times 3, has 19, the smallest being 333333333333333334, which
    // becomes 1000000000000000002. The pair therefore always falls on both sides of the boundary.
    const qint64 divisors[] = {999999999999999999, 987654321098765432, 500000000000000003, 333333333333333334, -999999999999999997};
    // Goes up to the largest 64-bit integer in both signs, so the dividend is also tried at its
    // widest.
    const qint64 dividends[] = {1, 7, -5, 999999999999999999, 123456789012345678, 9223372036854775807, -9223372036854775807};
    const Decimal tres = Decimal::fromInteger(3);
    for (qint64 y : divisors) {
        for (qint64 x : dividends) {
            const Decimal a = Decimal::fromInteger(x), b = Decimal::fromInteger(y);
            const Decimal q = oracle::detail::divide(a, b);
            // Multiplying both sides by 3 leaves the quotient as it was but sends the division the
            // other way.
            const Decimal longer = oracle::detail::divide(oracle::detail::multiply(a, tres), oracle::detail::multiply(b, tres));
            EXPECT_EQ(q.digits, longer.digits) << x << " / " << y;
            EXPECT_EQ(q.point, longer.point) << x << " / " << y;
            EXPECT_EQ(q.negative, longer.negative) << x << " / " << y;
            // Checks the sign on its own, since the two divisions could agree on a wrong one.
            EXPECT_EQ(q.negative, (x < 0) != (y < 0)) << x << " / " << y;
        }
    }
}

// A whole number's decimal keeps its significant digits only, the point after the last place.
TEST(DecimalOfInteger, KeepsTheDigitsWithoutTrailingZeros)
{
    // The expected parts of a decimal. The point counts the places before the decimal mark, so
    // 1200 is "12" with 4.
    struct Case {
        qint64 value;
        const char* digits;
        int point;
    };
    // The smallest integer is included because its size, 9223372036854775808, doesn't fit a
    // qint64: changing its sign before taking the digits would overflow.
    const Case cases[] = {{7, "7", 1}, {10, "1", 2}, {1200, "12", 4}, {-1000000, "1", 7}, {1001, "1001", 4},
                          {std::numeric_limits<qint64>::max(), "9223372036854775807", 19},
                          {std::numeric_limits<qint64>::min(), "9223372036854775808", 19}};
    for (const Case& c : cases) {
        const auto d = oracle::detail::Decimal::fromInteger(c.value);
        EXPECT_EQ(d.digits, std::string(c.digits)) << c.value;
        EXPECT_EQ(d.point, c.point) << c.value;
        EXPECT_EQ(d.negative, c.value < 0) << c.value;
    }
    // Zero is checked only through isZero, so its digits and point are left open.
    EXPECT_TRUE(oracle::detail::Decimal::fromInteger(0).isZero());
}

// A decimal's double is the double nearest to it, as reading its text gives it: short decimals
// with small powers of ten and the others alike.
TEST(DecimalToDouble, TheDoubleIsTheOneNearestTheDecimal)
{
    using oracle::detail::Decimal;
    quint64 seed = 7;
    for (int i = 0; i < 20000; ++i) {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        // The remainder below may have fewer digits than this, but never more.
        const int digits = 1 + int((seed >> 20) % 17);   // up to 17 digits
        qint64 coef = qint64((seed >> 8) % quint64(std::pow(10.0, digits)));
        // Zero is replaced by 1, so that each round tests a number with a significant digit.
        if (coef == 0) coef = 1;
        if (seed & 1) coef = -coef;
        // From -30 to 30, so powers of ten both inside and beyond the range a double holds exactly
        // are met.
        const int exponent = int((seed >> 40) % 61) - 30;
        Decimal d = Decimal::fromInteger(coef);
        // Moving the point multiplies by the power of ten and leaves the digits alone.
        d.point += exponent;
        const std::string text = std::to_string(coef) + "e" + std::to_string(exponent);
        const double want = std::strtod(text.c_str(), nullptr);
        const double got = d.toDouble();
        // Compares the bytes, so the two must be the same double to the last bit.
        ASSERT_EQ(std::memcmp(&want, &got, sizeof want), 0) << text << ": " << got << " for " << want;
    }
}

// scaledInteger reads a double as an integer and a number of places, or refuses it. The first part
// compares it with decimalOfDouble on generated amounts, and the second with the standard
// library's shortest text, including when it must refuse.
TEST(DecimalReading, AnAmountsDoubleIsReadAsItsDecimal)
{
    using oracle::detail::Decimal;
    int read = 0;
    quint32 seed = 777;
    for (int i = 0; i < 200000; ++i) {
        seed = seed * 1103515245u + 12345u;
        const int places = int(seed % 8);
        // The product stays below 10^15 before the remainder is taken, so it can't overflow. The
        // result has at most 14 digits.
        const qint64 magnitude = qint64(seed >> 3) * ((seed & 4) ? 1000003 : 1) % 100000000000000LL;
        const double value = (seed & 1 ? -1.0 : 1.0) * double(magnitude) / std::pow(10.0, places);
        qint64 coef = 0;
        int scale = 0;
        // A refusal is no failure in this part, but the count below limits how many there may be.
        if (!oracle::detail::scaledInteger(value, coef, scale)) continue;
        ++read;
        const Decimal expected = oracle::detail::decimalOfDouble(value);
        Decimal got = Decimal::fromInteger(coef);
        got.point -= scale;
        ASSERT_EQ(oracle::detail::compare(got, expected), 0) << value << " read as " << coef << "e-" << scale;
        // A reading with places must be in its shortest form: 2.50 has to be 25 with one place,
        // not 250 with two.
        ASSERT_TRUE(scale == 0 || coef % 10 != 0) << value;
    }
    EXPECT_GT(read, 150000);
    // Against the shortest decimal that reads back as the same double (an independent reading):
    // amounts of up to 15 digits at every scale, whole numbers about the fast reading's bound,
    // and the ends of the range it reads.
    auto shortest = [](double value, qint64& coef, int& scale) {
        // Ample for the shortest scientific form of a double, which takes fewer than 30
        // characters.
        char buf[64];
        // Called without a precision, to_chars writes the fewest digits that read back as the same
        // double.
        const auto end = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific).ptr;
        const std::string text(buf, end);   // d.ddde[+-]xx
        const size_t e = text.find('e');
        std::string digits;
        for (size_t i = 0; i < e; ++i)
            if (std::isdigit(static_cast<unsigned char>(text[i]))) digits += text[i];
        const int exponent = std::stoi(text.substr(e + 1));
        if (digits.size() > 15) return false;
        // One digit stands before the point: 123.4 is "1.234e+02", four digits with exponent 2, so
        // the scale is 4 - 1 - 2 = 1 and the integer 1234.
        scale = int(digits.size()) - 1 - exponent;
        // The loop above kept digits only, so the sign is taken from the value.
        coef = std::stoll(digits) * (value < 0 ? -1 : 1);
        // A whole number with trailing zeros would have a negative scale. 100000 is "1e+05", digit
        // 1 with scale -5, and becomes 100000 with scale 0. The caller passes values below 1E15
        // only, so this can't overflow.
        while (scale < 0) {
            coef *= 10;
            ++scale;
        }
        return true;
    };
    std::vector<double> values = {1e11 - 1, 1e11 - 0.5, 99999999999.9999, 1e11, 1e11 + 0.25, 1e-7, 1.5e-7, 9.9e-8, 0.00012345, 0.0001,
                                  -0.0001, 12345678.1234, 1234567.12345, 0.99995, 5.00005, 10000, 100000, 123.4, -8.1, 2.675};
    seed = 4242;
    for (int i = 0; i < 200000; ++i) {
        seed = seed * 1103515245u + 12345u;
        const int places = int(seed % 9);
        const qint64 magnitude = qint64(seed >> 4) * ((seed & 8) ? 7919 : 1) % (seed & 2 ? 100000000000000LL : 1000000LL);
        // The generated amounts join the fixed ones, so both go through the same check.
        values.push_back((seed & 1 ? -1.0 : 1.0) * double(magnitude) / std::pow(10.0, places));
    }
    for (double value : values) {
        qint64 coef = 0, refCoef = 0;
        int scale = 0, refScale = 0;
        const bool ok = oracle::detail::scaledInteger(value, coef, scale);
        // The range the reading covers: zero, or a size from 1E-7 up to but not including 1E15.
        // 9.9e-8 in the list lies just below it.
        const bool inRange = value == 0 || (std::fabs(value) >= 1e-7 && std::fabs(value) < 1e15);
        // The range is tested first, so shortest never sees a value too large for its integer.
        const bool refOk = inRange && shortest(value, refCoef, refScale) && std::llabs(refCoef) <= 999999999999999LL;
        // Accepting too much is as wrong as accepting too little, so the two answers must agree on
        // refusals as well.
        ASSERT_EQ(ok, refOk) << value;
        if (ok && value != 0) {
            ASSERT_EQ(std::make_pair(coef, scale), std::make_pair(refCoef, refScale)) << value;
        }
    }
    // Doubles of no short decimal: a sum's binary noise.
    for (double noisy : {0.1 + 0.2, 1.1 * 1.1, 0.7 + 0.1 + 0.1}) {
        // Their shortest texts need more than 15 digits: 0.1 + 0.2 is 0.30000000000000004 and 1.1
        // * 1.1 is 1.2100000000000002.
        qint64 coef;
        int scale;
        EXPECT_FALSE(oracle::detail::scaledInteger(noisy, coef, scale)) << noisy;
    }
}

// A parenthesis that opens on a parenthesised subquery holds either a query or an expression
// that begins with the subquery's value.
TEST_P(Semantics, AParenthesisedSubqueryOpensAQueryOrAnExpression)
{
    // After "((SELECT ...)" the parser can't yet know which of the two it has. An operator such as
    // IS NULL, + or = makes it an expression, while UNION or a closing parenthesis leaves it a
    // query. The UNION of 2 and 2 drops the repeated row, so it can still stand as a single value.
    runCases(*this, {
        {"a condition on the subquery's value", "SELECT 1 FROM DUAL WHERE ((SELECT 1 FROM DUAL) IS NULL OR 1 = 1)", {}, {"1"}},
        {"arithmetic on it", "SELECT ((SELECT 2 FROM DUAL) + 1) * 2 FROM DUAL", {}, {"6"}},
        {"a comparison of two", "SELECT COUNT(*) FROM DUAL WHERE ((SELECT 2 FROM DUAL) = (SELECT 3 FROM DUAL))", {}, {"0"}},
        {"a query in two parentheses", "SELECT ((SELECT 2 FROM DUAL)) FROM DUAL", {}, {"2"}},
        {"a compound query", "SELECT ((SELECT 2 FROM DUAL) UNION (SELECT 2 FROM DUAL)) FROM DUAL", {}, {"2"}},
        {"deeper on both sides", "SELECT (((SELECT 4 FROM DUAL)) - ((SELECT 1 FROM DUAL))) FROM DUAL", {}, {"3"}},
    });
}

// A global temporary table's rows are the session's own: another session never sees them, not
// after a COMMIT either, and ON COMMIT DELETE ROWS empties the session's table at its COMMIT.
TEST_P(Semantics, TemporaryRowsAreTheSessionsOwn)
{
    // This table keeps its rows after a COMMIT and the next one loses them, so both kinds are
    // tried by the same two sessions.
    s->execute(QStringLiteral("CREATE GLOBAL TEMPORARY TABLE KORVEL.SESSAO_TESTE (NOME VARCHAR2(30), VALOR VARCHAR2(100)) ON COMMIT PRESERVE ROWS"));
    s->execute(QStringLiteral("CREATE GLOBAL TEMPORARY TABLE KORVEL.LISTA_TESTE (ID NUMBER) ON COMMIT DELETE ROWS"));
    auto outra = db->openSession();
    s->execute(QStringLiteral("INSERT INTO KORVEL.SESSAO_TESTE VALUES ('SENHA', 'segredo')"));
    outra->execute(QStringLiteral("INSERT INTO KORVEL.SESSAO_TESTE VALUES ('SENHA', 'outra')"));
    s->commit();
    outra->commit();
    // Both sessions stored a row under the same name and committed, yet each finds only its own.
    EXPECT_EQ(rows(QStringLiteral("SELECT VALOR FROM KORVEL.SESSAO_TESTE")), QStringList{"segredo"});
    EXPECT_EQ(outra->selectValue(QStringLiteral("SELECT COUNT(*) FROM KORVEL.SESSAO_TESTE WHERE VALOR = 'segredo'")).AsInteger(), 0);
    // Has no WHERE, so it would reach the other session's row if the two were stored together
    // without being told apart.
    s->execute(QStringLiteral("UPDATE KORVEL.SESSAO_TESTE SET VALOR = 'trocado'"));
    // Matches no row and must leave the session's single row in place.
    s->execute(QStringLiteral("DELETE FROM KORVEL.SESSAO_TESTE WHERE NOME = 'NADA'"));
    outra->commit();
    // Still the value this session stored: the other's update didn't touch it, nor did this
    // session's own COMMIT remove it.
    EXPECT_EQ(outra->selectValue(QStringLiteral("SELECT MAX(VALOR) FROM KORVEL.SESSAO_TESTE")), Variant("outra"));
    s->execute(QStringLiteral("INSERT INTO KORVEL.LISTA_TESTE VALUES (1)"));
    // Before the COMMIT the row is there, so the zero after it is the work of the COMMIT.
    EXPECT_EQ(count(QStringLiteral("KORVEL.LISTA_TESTE")), 1);
    s->commit();
    EXPECT_EQ(count(QStringLiteral("KORVEL.LISTA_TESTE")), 0);
}

// A view takes the names its statement lists (else its query's own) in the query's types, a
// program that reads the catalogue afterwards finds it so, and it is made again only over a view
// and with OR REPLACE.
TEST_P(Semantics, AViewIsNamedTypedAndReplacedAsItsStatementSays)
{
    // Describes a result in one line: each column as its name and a letter for its type, then the
    // rows, all joined by semicolons. A type other than number, date or text shows as "?". This
    // allows names, types and data to be compared at once.
    auto shape = [](Session& on, const char* sql) {
        auto st = on.prepare(QString::fromUtf8(sql));
        st->execute();
        QStringList out;
        for (const ColumnInfo& c : st->columns()) {
            const char* type = c.type == ColumnType::Number ? "N" : c.type == ColumnType::Date ? "D" : c.type == ColumnType::Text ? "T" : "?";
            out << c.name + QLatin1Char(':') + QLatin1String(type);
        }
        while (st->next()) {
            QStringList line;
            for (int i = 0; i < st->columnCount(); ++i) line << cell(st->value(i));
            out << line.join(QLatin1Char('|'));
        }
        return out.join(QLatin1Char(';'));
    };
    // Lists its own column names, unlike the second view, which takes those of its query.
    s->execute(QStringLiteral("CREATE VIEW KORVEL_MAT.V_NOTA (SEQ, ENTRADA, TOTAL, OBS) AS SELECT SEQUENCIAL_NOTA_ENTRADA, DATA_ENTRADA,"
                              " VALOR_TOTAL, OBSERVACAO FROM KORVEL_MAT.NOTA_ENTRADA"));
    s->execute(QStringLiteral("CREATE VIEW KORVEL_MAT.V_FORNECEDOR AS SELECT CODIGO_FORNECEDOR, NOME FROM KORVEL_MAT.FORNECEDOR"));
    const char* nota = "SELECT * FROM KORVEL_MAT.V_NOTA WHERE SEQ = 2";
    const QString notaShape = QStringLiteral("SEQ:N;ENTRADA:D;TOTAL:N;OBS:T;2|02/12/2026|12730,4|<null>");
    EXPECT_EQ(shape(*s, nota), notaShape);
    // All four must fail without changing anything. OR REPLACE applies to views only, so it can't
    // take the name of a table.
    runErrors(*this, {
        {"more names than the query has columns", "CREATE VIEW KORVEL_MAT.V_X (A, B) AS SELECT NOME FROM KORVEL_MAT.FORNECEDOR", {},
         "ORA-01730: invalid number of column names specified"},
        {"a view of the name without OR REPLACE", "CREATE VIEW KORVEL_MAT.V_NOTA AS SELECT NOME FROM KORVEL_MAT.FORNECEDOR", {},
         "ORA-00955: name is already used by an existing object"},
        {"OR REPLACE over a table", "CREATE OR REPLACE VIEW KORVEL_MAT.FORNECEDOR AS SELECT NOME FROM KORVEL_MAT.FORNECEDOR", {},
         "ORA-00955: name is already used by an existing object"},
        {"a table of the view's name", "CREATE TABLE KORVEL_MAT.V_NOTA (SEQ NUMBER)", {}, "ORA-00955: name is already used by an existing object"},
    });
    EXPECT_EQ(shape(*s, nota), notaShape) << "a refused statement leaves the view as it was";
    // The new definition has one column in place of two, under another name, so anything kept from
    // the old one would show.
    s->execute(QStringLiteral("CREATE OR REPLACE VIEW KORVEL_MAT.V_FORNECEDOR (CODIGO) AS SELECT CODIGO_FORNECEDOR FROM KORVEL_MAT.FORNECEDOR"));
    const char* fornecedor = "SELECT * FROM KORVEL_MAT.V_FORNECEDOR ORDER BY 1";
    EXPECT_EQ(shape(*s, fornecedor), QStringLiteral("CODIGO:N;10;11"));
    // Committed before the database is opened a second time, so that the second reading finds the
    // finished work.
    s->commit();
    // Another program on the same database reads both views from the catalogue as they were made.
    std::shared_ptr<Database> again = GetParam() == Backend::File ? Database::openImage(db->image()) : Database::open(backend.server->uri());
    // A session on a Database object of its own, made from a copy of the file's image or by a
    // second connection to the server. What the first object remembers of the views is of no help
    // to it.
    auto outro = again->openSession(QStringLiteral("KORVEL"));
    EXPECT_EQ(shape(*outro, nota), notaShape);
    EXPECT_EQ(shape(*outro, fornecedor), QStringLiteral("CODIGO:N;10;11"));
}

// A declared column's default: a literal, or one the engine works out on INSERT (SYSDATE, USER),
// in CREATE TABLE and in a column added later; a primary key refuses an empty value.
TEST_P(Semantics, DeclaredColumnsTakeTheirDefaultsInCreateAndAlter)
{
    s->execute(QStringLiteral("CREATE TABLE KORVEL_MAT.AUDITORIA (ID NUMBER(5) PRIMARY KEY, QUANDO DATE DEFAULT SYSDATE, FLAG NUMBER DEFAULT 7,"
                              " NOME VARCHAR2(10) DEFAULT 'ana')"));
    // Adds the columns to a table that is still empty, so the defaults are tested on the next
    // INSERT and not on rows already there.
    s->execute(QStringLiteral("ALTER TABLE KORVEL_MAT.AUDITORIA ADD (QUEM VARCHAR2(30) DEFAULT USER, ZERO NUMBER DEFAULT -1)"));
    s->execute(QStringLiteral("INSERT INTO KORVEL_MAT.AUDITORIA (ID) VALUES (1)"));
    // Only ID was given, so the other five columns show their defaults: the session's fixed date,
    // two constants, the session's user and a negative number.
    EXPECT_EQ(rows(QStringLiteral("SELECT ID, QUANDO, FLAG, NOME, QUEM, ZERO FROM KORVEL_MAT.AUDITORIA")),
              QStringList{QStringLiteral("1|17/12/2026|7|ana|KORVEL|-1")});
    // The key is left out and has no default, so it would be Null. SQLite by itself accepts a Null
    // in a primary key that isn't its integer row key, where Oracle gives ORA-01400.
    EXPECT_TRUE(error(QStringLiteral("INSERT INTO KORVEL_MAT.AUDITORIA (FLAG) VALUES (2)")).startsWith(QLatin1String("ORA-01400")))
        << error(QStringLiteral("INSERT INTO KORVEL_MAT.AUDITORIA (FLAG) VALUES (2)")).toStdString();
}

// Each TEST_P above runs once per backend, with the backend's name in the test's name. The plain
// TEST cases open a database themselves or need none, and run once.
INSTANTIATE_TEST_SUITE_P(Backends, Semantics, ::testing::Values(Backend::File, Backend::Server), oracle::test::backendName);

} // namespace oracle_semantics_test
