// Statements that Oracle refuses with an error of its own, or runs where the engine refused them
// before: grouping checked in every clause, the limits of lists, literals and sequence values,
// the error codes Oracle gives, and valid SQL of the module's kind. Each row keeps the engine's
// answer before.
#include "tests/platform/oracle/conformance.h"

#include <QThread>
#include <QTime>

// Named apart from the other sources of this program, which keep helpers of the same names.
namespace oracle_refusals_test {

using korvel::Variant;
using namespace oracle;
using oracle::test::Backend;
using oracle::test::Case;

// The tables of the conformance cases and a sequence.
struct Refusals : oracle::test::Conformance {
    // Runs before each test on each backend, so a test starts with the sequence at 10 whatever the
    // tests before it drew. The expected values that come from the sequence depend on this.
    void SetUp() override
    {
        Conformance::SetUp();
        // The base set-up may leave no session, and the sequence can't be created without one.
        // Returning here keeps the null pointer from being used.
        if (!s) return;
        s->execute(QStringLiteral("CREATE SEQUENCE KORVEL_MAT.SQ_TITULO START WITH 10"));
        s->commit();
    }
};

// Joins n copies of the item with commas, the "%1" in each replaced by its index counted from 0.
// For example, listOf(3, "%1") gives "0, 1, 2", so a list of 1000 runs from 0 to 999 and holds the
// three IDs of ORIGEM. With n at 0 the result is empty.
QByteArray listOf(int n, const char* item)
{
    QStringList items;
    for (int i = 0; i < n; ++i) items << QString::fromUtf8(item).arg(i);
    return items.join(QStringLiteral(", ")).toUtf8();
}

// An expression of n levels: open n times, the inner text, close n times.
QString nested(int n, const QString& open, const QString& inner, const QString& close)
{
    QString sql;
    // The size is worked out beforehand because the far deeper input calls this with n at 100000,
    // where the text reaches megabytes. The 32 is only slack. The close text may be empty, as it
    // is for a chain of unary signs.
    sql.reserve(n * (open.size() + close.size()) + inner.size() + 32);
    for (int i = 0; i < n; ++i) sql += open;
    sql += inner;
    for (int i = 0; i < n; ++i) sql += close;
    return sql;
}

// Each ID of ORIGEM has one row, so the engine could pick a SIGLA for a group and answer. Oracle
// goes by the text of the GROUP BY instead and refuses a column it doesn't name, even deep in a
// correlated subquery: O.VALOR is refused where O.ID passes. A subquery in WHERE runs before
// grouping and may read any column. In the last row MAX without GROUP BY makes one group of the
// whole table, so O.ID in ORDER BY is refused too.
TEST_P(Refusals, GroupingIsCheckedInOrderByAndSubqueries)
{
    // A row holds the statement, the answer wanted and the answer before, then, where needed,
    // binds and a note. Answers part columns with "|" and rows with ";". An error's full message
    // is given at its first use and the code alone afterwards.
    run({
        {"SELECT ID, COUNT(*) FROM KORVEL_MAT.ORIGEM GROUP BY ID ORDER BY SIGLA", "ORA-00979: not a GROUP BY expression", "2|1;1|1;3|1"},
        {"SELECT ID, COUNT(*) FROM KORVEL_MAT.ORIGEM GROUP BY ID ORDER BY VALOR + 1", "ORA-00979", "1|1;3|1;2|1"},
        {"SELECT ID, COUNT(*) FROM KORVEL_MAT.ORIGEM GROUP BY ID ORDER BY MAX(VALOR) DESC, ID", "2|1;3|1;1|1", "2|1;3|1;1|1"},
        {"SELECT ID + 1 N FROM KORVEL_MAT.ORIGEM GROUP BY ID + 1 ORDER BY N DESC", "4;3;2", "4;3;2"},
        {"SELECT ID + 1 FROM KORVEL_MAT.ORIGEM GROUP BY ID + 1 ORDER BY ID + 1", "2;3;4", "2;3;4"},
        {"SELECT SIGLA FROM KORVEL_MAT.ORIGEM GROUP BY SIGLA ORDER BY 1", "bem mais longa que cinco;curta;meio", "bem mais longa que cinco;curta;meio"},
        {"SELECT O.ID, (SELECT COUNT(*) FROM KORVEL_MAT.ORIGEM T WHERE T.VALOR < O.VALOR) FROM KORVEL_MAT.ORIGEM O GROUP BY O.ID",
         "ORA-00979", "1|0;2|2;3|1"},
        {"SELECT O.ID, (SELECT COUNT(*) FROM KORVEL_MAT.ORIGEM T WHERE T.ID < O.ID) FROM KORVEL_MAT.ORIGEM O GROUP BY O.ID ORDER BY 1",
         "1|0;2|1;3|2", "1|0;2|1;3|2"},
        {"SELECT O.SIGLA FROM KORVEL_MAT.ORIGEM O GROUP BY O.SIGLA HAVING EXISTS (SELECT 1 FROM KORVEL_MAT.ORIGEM T WHERE T.ID = O.ID)",
         "ORA-00979", "bem mais longa que cinco;curta;meio"},
        {"SELECT COUNT(*) FROM KORVEL_MAT.ORIGEM O WHERE EXISTS (SELECT 1 FROM KORVEL_MAT.ORIGEM T WHERE T.ID = O.ID)", "3", "3"},
        {"SELECT MAX(VALOR) FROM KORVEL_MAT.ORIGEM O ORDER BY (SELECT COUNT(*) FROM KORVEL_MAT.ORIGEM T WHERE T.ID = O.ID)", "ORA-00979", "1300,004"},
    });
}

// Each limit is tried on both sides: 1000 list items pass and 1001 fail, 4000 characters pass and
// 4001 fail. The sequence rows put NEXTVAL or CURRVAL where Oracle forbids them, such as under
// DISTINCT, ORDER BY, GROUP BY, a set operator or a subquery.
TEST_P(Refusals, ListsLiteralsSequencesAndColumnsWithinOraclesLimits)
{
    // These named arrays own the bytes that the rows below point to through constData(), so they
    // have to live until run returns. A temporary in their place would leave the pointer dangling.
    const QByteArray in1000 = "SELECT COUNT(*) FROM KORVEL_MAT.ORIGEM WHERE ID IN (" + listOf(1000, "%1") + ")";
    // NOT IN over 0 to 1000 excludes all three IDs, hence the count of 0 the engine gave before.
    // The limit is on the number of expressions written, not on what they match.
    const QByteArray in1001 = "SELECT COUNT(*) FROM KORVEL_MAT.ORIGEM WHERE ID NOT IN (" + listOf(1001, "%1") + ")";
    const QByteArray lit4000 = "SELECT LENGTH('" + QByteArray(4000, 'a') + "') FROM DUAL";
    const QByteArray lit4001 = "SELECT LENGTH('" + QByteArray(4001, 'a') + "') FROM DUAL";
    // The same 4001 characters in the alternative quoting, so the limit is seen to apply to the
    // literal's content whatever its delimiters.
    const QByteArray q4001 = "SELECT LENGTH(q'[" + QByteArray(4001, 'a') + "]') FROM DUAL";
    // A block's literal goes to 32767 characters.
    const QByteArray block4500 = "DECLARE s VARCHAR2(5000) := '" + QByteArray(4499, 'a') + "'''; BEGIN :r := LENGTH(s) || SUBSTR(s, 4499); END;";
    // Order matters here, because the sequence runs on from row to row. The first draw gives 10,
    // and the INSERT then draws 11, 12 and 13, whose sum is 36; a drawing row put before them
    // would change both answers. In the block, 4499 letters and a doubled quote make 4500
    // characters, and SUBSTR from 4499 returns the last letter and the quote. Among the duplicate
    // columns, the unquoted valor folds to upper case and so is the same column as "VALOR".
    run({
        {in1000.constData(), "3", "3"},
        {in1001.constData(), "ORA-01795: maximum number of expressions in a list is 1000", "0"},
        {lit4000.constData(), "4000", "4000"},
        {lit4001.constData(), "ORA-01704: string literal too long", "4001"},
        {block4500.constData(), "4500a'", "4500a'", {{"r", Variant()}}},
        {q4001.constData(), "ORA-01704", "ORA-00900: invalid SQL statement: expected \")\" near \"'[aaa...\""},
        {"SELECT KORVEL_MAT.SQ_TITULO.NEXTVAL, KORVEL_MAT.SQ_TITULO.CURRVAL FROM DUAL", "10|10", "10|10"},
        {"INSERT INTO KORVEL_MAT.TITULO (ID) SELECT KORVEL_MAT.SQ_TITULO.NEXTVAL FROM KORVEL_MAT.ORIGEM;\nSELECT SUM(ID) FROM KORVEL_MAT.TITULO", "36", "36"},
        {"SELECT ID FROM KORVEL_MAT.ORIGEM WHERE ID = KORVEL_MAT.SQ_TITULO.NEXTVAL", "ORA-02287: sequence number not allowed here", "no row: a value drawn for each row compared"},
        {"SELECT DISTINCT KORVEL_MAT.SQ_TITULO.NEXTVAL FROM DUAL", "ORA-02287", "17"},
        {"SELECT KORVEL_MAT.SQ_TITULO.NEXTVAL FROM KORVEL_MAT.ORIGEM ORDER BY ID", "ORA-02287", "18;19;20"},
        {"SELECT MAX(ID), KORVEL_MAT.SQ_TITULO.NEXTVAL FROM KORVEL_MAT.ORIGEM GROUP BY SIGLA", "ORA-02287", "2|21;1|22;3|23"},
        {"SELECT (SELECT KORVEL_MAT.SQ_TITULO.NEXTVAL FROM DUAL) FROM DUAL", "ORA-02287", "24"},
        {"SELECT KORVEL_MAT.SQ_TITULO.NEXTVAL FROM DUAL UNION ALL SELECT 1 FROM DUAL", "ORA-02287", "25;1"},
        {"SELECT ID FROM (SELECT KORVEL_MAT.SQ_TITULO.NEXTVAL ID FROM DUAL)", "ORA-02287", "26"},
        {"UPDATE KORVEL_MAT.ORIGEM SET VALOR = 0 WHERE ID = KORVEL_MAT.SQ_TITULO.CURRVAL", "ORA-02287", "ok"},
        {"INSERT INTO KORVEL_MAT.TITULO (ID, VALOR) VALUES ((SELECT KORVEL_MAT.SQ_TITULO.NEXTVAL FROM DUAL), 1)", "ORA-02287", "ok"},
        {"INSERT INTO KORVEL_MAT.TITULO (ID, VALOR, ID) VALUES (1, 2, 3)", "ORA-00957: duplicate column name", "ok"},
        {"INSERT INTO KORVEL_MAT.TITULO (ID, valor, \"VALOR\") VALUES (1, 2, 3)", "ORA-00957", "ok"},
        {"UPDATE KORVEL_MAT.ORIGEM SET VALOR = 1, SIGLA = 'x', VALOR = 2", "ORA-00957", "ok"},
    });
}

// Which code comes back depends on the place of the mistake. An aggregate in WHERE, SET or GROUP
// BY gives ORA-00934, but one inside another with no GROUP BY gives ORA-00978. An empty item in
// the select list is ORA-00936, at its start or after a comma. A subquery of two columns where one
// is wanted is ORA-00913, the same code as a VALUES list that is too long.
TEST_P(Refusals, ErrorCodesAreOraclesOwn)
{
    run({
        {"SELECT ID FROM KORVEL_MAT.ORIGEM WHERE SUM(VALOR) > 1", "ORA-00934: group function is not allowed here", "ORA-03001: unimplemented feature: misuse of aggregate function ORA_SUM()"},
        {"SELECT COUNT(*) FROM KORVEL_MAT.ORIGEM GROUP BY MAX(ID)", "ORA-00934", "ORA-03001: unimplemented feature: aggregate functions are not allowed in the GROUP BY clause"},
        {"UPDATE KORVEL_MAT.ORIGEM SET VALOR = MAX(VALOR)", "ORA-00934", "ORA-03001: unimplemented feature: misuse of aggregate function MAX()"},
        {"SELECT MAX(COUNT(*)) FROM KORVEL_MAT.ORIGEM", "ORA-00978: nested group function without GROUP BY", "ORA-03001: unimplemented feature: misuse of aggregate function COUNT()"},
        {"SELECT 1 FROM KORVEL_MAT.ORIGEM O, KORVEL_MAT.TITULO T WHERE O.ID(+) = T.ID(+)",
         "ORA-01468: a predicate may reference only one outer-joined table", "ORA-03001: unimplemented feature: (+) condition over several outer tables"},
        {"SELECT FROM DUAL", "ORA-00936: missing expression", "ORA-00900: invalid SQL statement: expression expected near \"FROM\""},
        {"SELECT 1, FROM DUAL", "ORA-00936", "ORA-00900: invalid SQL statement: expression expected near \"FROM\""},
        {"SELECT ID FROM KORVEL_MAT.ORIGEM WHERE ID IN (SELECT ID, VALOR FROM KORVEL_MAT.ORIGEM)", "ORA-00913: too many values", "ORA-03001: unimplemented feature: sub-select returns 2 columns - expected 1"},
        {"SELECT ID FROM KORVEL_MAT.ORIGEM WHERE ID = (SELECT ID, VALOR FROM KORVEL_MAT.ORIGEM WHERE ID = 1)", "ORA-00913", "ORA-03001: unimplemented feature: row value misused"},
        {"SELECT (SELECT 1, 2 FROM DUAL) FROM DUAL", "ORA-00913", "ORA-03001: unimplemented feature: sub-select returns 2 columns - expected 1"},
        {"UPDATE KORVEL_MAT.ORIGEM SET (VALOR) = (SELECT 1, 2 FROM DUAL)", "ORA-00913", "ORA-03001: unimplemented feature: sub-select returns 2 columns - expected 1"},
        {"INSERT INTO KORVEL_MAT.TITULO (ID) VALUES (1, 2)", "ORA-00913", "ORA-00913: too many values"},
    });
}

// An aggregate of aggregates with GROUP BY runs over the groups and gives one row; beside it the
// select list holds only such aggregates and constants.
TEST_P(Refusals, AggregatesOfGroupsGiveOneRow)
{
    // Shared by all the rows of this test. It stops before the name of the aggregate, which the
    // old message went on to give and which differs from row to row.
    const char* const before = "ORA-03001: unimplemented feature: misuse of aggregate function";
    // DECODE(ID, 3, 1, ID) puts IDs 1 and 3 in one group and 2 in another, so the counts are 2 and
    // 1: MIN 1, MAX 2, SUM 3, COUNT 2. The 'menor' row checks decimal arithmetic: 1 / 3 is cut to
    // a finite run of threes, and times 3 it stays below 1, where binary floating point would
    // round back to 1. With ID > 9 there are no groups, yet one row still comes, with a null MAX
    // and a COUNT of 0.
    run({
        {"SELECT MAX(SUM(VALOR)) FROM KORVEL_MAT.ORIGEM GROUP BY SIGLA", "1300,004", before},
        {"SELECT MIN(COUNT(*)), MAX(COUNT(*)), SUM(COUNT(*)), COUNT(COUNT(*)) FROM KORVEL_MAT.ORIGEM GROUP BY DECODE(ID, 3, 1, ID)", "1|2|3|2", before},
        {"SELECT ROUND(AVG(SUM(VALOR)), 2), 'total' FROM KORVEL_MAT.ORIGEM GROUP BY ID", "533,33|total", before},
        {"SELECT MAX(SUM(VALOR)) * 2 + 1 M FROM KORVEL_MAT.ORIGEM GROUP BY ID ORDER BY M", "2601,008", before},
        {"SELECT MAX(SUM(VALOR)) FROM KORVEL_MAT.ORIGEM WHERE ID > 1 GROUP BY ID HAVING SUM(VALOR) < 1000", "200", before},
        {"SELECT CASE WHEN MIN(SUM(1 / DECODE(ID, 1, 3, 1) * DECODE(ID, 1, 3, 1))) < 1 THEN 'menor' ELSE 'igual' END FROM KORVEL_MAT.ORIGEM GROUP BY ID",
         "menor", before},
        {"SELECT MAX(SUM(VALOR)), COUNT(COUNT(*)) FROM KORVEL_MAT.ORIGEM WHERE ID > 9 GROUP BY ID", "<null>|0", before},
        {"SELECT O.ID, (SELECT MAX(SUM(T.VALOR)) FROM KORVEL_MAT.ORIGEM T WHERE T.ID <= O.ID GROUP BY T.SIGLA) FROM KORVEL_MAT.ORIGEM O ORDER BY O.ID",
         "1|100;2|1300,004;3|1300,004", before},
        {"SELECT SIGLA, MAX(SUM(VALOR)) FROM KORVEL_MAT.ORIGEM GROUP BY SIGLA", "ORA-00937: not a single-group group function", before},
        {"SELECT COUNT(*), MAX(SUM(VALOR)) FROM KORVEL_MAT.ORIGEM GROUP BY SIGLA", "ORA-00937", before},
        {"SELECT MAX(SUM(COUNT(*))) FROM KORVEL_MAT.ORIGEM GROUP BY ID", "ORA-00935: group function is nested too deeply", before},
    });
}

// DECODE takes its type from its first result, here a number, and converts the default 'x' only
// when that default is chosen. So a first argument of 1 gives 5 and a first argument of 2 gives
// ORA-01722.
TEST_P(Refusals, ValidSqlOfTheModulesKindRuns)
{
    // Changes made by one row don't reach the next: the two DELETE rows both start from three
    // records, 3 - 1 = 2 and 3 - 2 = 1. REMAINDER rounds the quotient to the nearest integer, ties
    // to even: 11 / 4 = 2.75 goes to 3 and leaves 11 - 12 = -1, while 10 / 4 = 2.5 goes to 2 and
    // leaves 2. A q literal ends only at its closing delimiter followed by a quote, so the first
    // brace in {a}b} is plain text.
    run({
        {"SELECT DECODE(1, 1, 5, 'x') FROM DUAL", "5", "ORA-01722: invalid number"},
        {"SELECT DECODE(2, 1, 5, 'x') FROM DUAL", "ORA-01722: invalid number", "ORA-01722: invalid number"},
        {"SELECT DECODE(ID, 1, VALOR, 'nenhum') FROM KORVEL_MAT.ORIGEM WHERE ID = 1", "100", "ORA-01722: invalid number"},
        {"UPDATE KORVEL_MAT.ORIGEM SET SIGLA = 'x' WHERE ROWNUM = 1;\nSELECT COUNT(*) FROM KORVEL_MAT.ORIGEM WHERE SIGLA = 'x'", "1", "ORA-03001: unimplemented feature: ROWNUM in UPDATE"},
        {"DELETE FROM KORVEL_MAT.ORIGEM WHERE VALOR > 100 AND ROWNUM <= 1;\nSELECT COUNT(*) FROM KORVEL_MAT.ORIGEM", "2", "ORA-03001: unimplemented feature: ROWNUM in DELETE"},
        {"DELETE FROM KORVEL_MAT.ORIGEM WHERE ROWNUM < 3;\nSELECT COUNT(*) FROM KORVEL_MAT.ORIGEM", "1", "ORA-03001: unimplemented feature: ROWNUM in DELETE"},
        {"SELECT REMAINDER(11, 4), REMAINDER(10, 4), REMAINDER(-11, 4), REMAINDER(11.5, 2) FROM DUAL", "-1|2|1|-0,5", "ORA-00904: \"REMAINDER\": invalid identifier"},
        {"SELECT REMAINDER(5, 0) FROM DUAL", "ORA-01476", "ORA-00904: \"REMAINDER\": invalid identifier"},
        {"SELECT TO_CHAR(LN(1)), ROUND(LN(10), 10), ROUND(LN(1E-5), 6) FROM DUAL", "0|2,302585093|-11,512925", "ORA-00904: \"LN\": invalid identifier"},
        {"SELECT LN(0) FROM DUAL", "ORA-01428", "ORA-00904: \"LN\": invalid identifier"},
        {"SELECT q'[it's]', Q'{a}b}', q'!x'y!', nq'<z>' FROM DUAL", "it's|a}b|x'y|z", "ORA-00900: invalid SQL statement: expected FROM near \"'[it'\""},
        {"SELECT q'[aberto FROM DUAL", "ORA-01756: quoted string not properly terminated", "ORA-00900: invalid SQL statement: unterminated string literal"},
    });
}

// EXCEPTION_INIT ties a declared name to an error number, so a WHEN clause catches the error by
// that name, whether the engine raises it (-1476, -1) or RAISE does (-20001, which SQLCODE then
// reports).
TEST_P(Refusals, PlsqlExceptionsNamedByCode)
{
    // The null binds receive the block's results, and their values joined with ";" are the answer,
    // as in the row with m, n and o. SQLERRM(0) is written with four zeros, ORA-0000, unlike the
    // five digits of the others, and SQLERRM(100) stands for ORA-01403.
    run({
        {"DECLARE e_trava EXCEPTION; PRAGMA EXCEPTION_INIT(e_trava, -1476); v NUMBER; BEGIN v := 1 / 0; EXCEPTION WHEN e_trava THEN :r := 'zero'; END;",
         "zero", "ORA-03001: unimplemented feature: local PRAGMA in PL/SQL block", {{"r", Variant()}}},
        {"DECLARE e_dup EXCEPTION; PRAGMA EXCEPTION_INIT(e_dup, -1); BEGIN INSERT INTO KORVEL_MAT.TITULO (ID) VALUES (1);"
         " INSERT INTO KORVEL_MAT.TITULO (ID) VALUES (1); EXCEPTION WHEN e_dup THEN :r := SQLCODE; END;", "-1", "ORA-03001: unimplemented feature: local PRAGMA in PL/SQL block", {{"r", Variant()}}},
        {"DECLARE e EXCEPTION; PRAGMA EXCEPTION_INIT(e, -20001); BEGIN RAISE e; EXCEPTION WHEN OTHERS THEN :r := SQLCODE; END;", "-20001", "ORA-03001: unimplemented feature: local PRAGMA in PL/SQL block",
         {{"r", Variant()}}},
        {"BEGIN :m := SQLERRM(-1476); :n := SQLERRM(0); :o := SQLERRM(100); END;",
         "ORA-01476: divisor is equal to zero;ORA-0000: normal, successful completion;ORA-01403: no data found", "ORA-00900: invalid SQL statement: expected FROM near \"(\" in \"SELECT :KRV$V_SQLERRM ( - 1476 ) FROM DUAL\"",
         {{"m", Variant()}, {"n", Variant()}, {"o", Variant()}}},
        {"DECLARE v NUMBER; BEGIN v := 1 / 0; EXCEPTION WHEN OTHERS THEN :m := SQLERRM(SQLCODE); END;", "ORA-01476: divisor is equal to zero", "ORA-00900: invalid SQL statement: expected FROM near \"(\" in \"SELECT :KRV$V_SQLERRM ( :KRV$V_SQLCODE ) FROM DUAL\"",
         {{"m", Variant()}}},
    });
}

// Expressions nested as deep as Oracle takes them (255 levels of each kind), and far deeper input
// refused with an error, never a crash: the engine's parser bounds its depth.
TEST_P(Refusals, ExpressionsNestedAsDeepAsOracleTakesThemRun)
{
    QString chain = QStringLiteral("SELECT 3");
    // Even steps multiply and odd ones divide, so 255 steps hold 128 multiplications and 127
    // divisions. They cancel down to a single doubling, which keeps the numbers small: 3 gives 6
    // and 1300,004 gives 2600,008.
    for (int i = 0; i < 255; ++i) chain += i % 2 ? QStringLiteral(" / 2") : QStringLiteral(" * 2");
    const QByteArray functions = (QStringLiteral("SELECT ") + nested(255, QStringLiteral("ABS("), QStringLiteral("-1"), QStringLiteral(")")) + QStringLiteral(" FROM DUAL")).toUtf8();
    const QByteArray cases = (QStringLiteral("SELECT ") + nested(255, QStringLiteral("CASE WHEN 1 = 1 THEN "), QStringLiteral("7"), QStringLiteral(" END")) + QStringLiteral(" FROM DUAL")).toUtf8();
    const QByteArray products = (chain + QStringLiteral(" FROM DUAL")).toUtf8();
    // replace changes chain itself, so this has to come after products has been built from it.
    const QByteArray columnProducts = (chain.replace(QStringLiteral("SELECT 3"), QStringLiteral("SELECT VALOR")) + QStringLiteral(" FROM KORVEL_MAT.ORIGEM WHERE ID = 2")).toUtf8();
    // The deep parts read the row's columns and the statement's binds, under an aggregate too.
    const QByteArray columnFunctions = (QStringLiteral("SELECT ") + nested(255, QStringLiteral("ABS("), QStringLiteral("-VALOR"), QStringLiteral(")"))
                                        + QStringLiteral(" FROM KORVEL_MAT.ORIGEM WHERE ID = 2")).toUtf8();
    // Row 1 fails ID > 1 at the outermost level and gives null. Rows 2 and 3 pass at all levels
    // and get the suffix once, since only the innermost text adds it.
    const QByteArray columnCases = (QStringLiteral("SELECT ") + nested(255, QStringLiteral("CASE WHEN ID > :lim THEN "), QStringLiteral("SIGLA || :suf"), QStringLiteral(" END"))
                                    + QStringLiteral(" FROM KORVEL_MAT.ORIGEM ORDER BY ID")).toUtf8();
    const QByteArray summed = (QStringLiteral("SELECT SUM(") + nested(60, QStringLiteral("ABS("), QStringLiteral("VALOR"), QStringLiteral(")"))
                               + QStringLiteral(") FROM KORVEL_MAT.ORIGEM")).toUtf8();
    // The same text runs with two values of n on the record with ID 3. With 9 no condition holds
    // and the innermost ID comes back; with 3 the first branch is taken and TO_NUMBER('x') fails.
    // Evaluating branches before they are chosen would make the first run fail as well.
    const QByteArray untaken = (QStringLiteral("SELECT ") + nested(60, QStringLiteral("CASE WHEN ID = :n THEN TO_NUMBER('x') ELSE "), QStringLiteral("ID"), QStringLiteral(" END"))
                                + QStringLiteral(" FROM KORVEL_MAT.ORIGEM WHERE ID = 3")).toUtf8();
    run({
        {products.constData(), "6", "ORA-03001: unimplemented feature: parser stack overflow"},
        {columnProducts.constData(), "2600,008", "ORA-03001: unimplemented feature: parser stack overflow"},
        {functions.constData(), "1", "ORA-03001: unimplemented feature: parser stack overflow"},
        {cases.constData(), "7", "ORA-03001: unimplemented feature: parser stack overflow"},
        {columnFunctions.constData(), "1300,004", "ORA-03001: unimplemented feature: parser stack overflow"},
        {columnCases.constData(), "<null>;bem mais longa que cinco!;meio!", "ORA-03001: unimplemented feature: parser stack overflow",
         {{"lim", 1}, {"suf", "!"}}},
        {summed.constData(), "1600,004", "ORA-03001: unimplemented feature: parser stack overflow"},
        {untaken.constData(), "3", "ORA-03001: unimplemented feature: parser stack overflow", {{"n", 9}}},
        {untaken.constData(), "ORA-01722: invalid number", "ORA-03001: unimplemented feature: parser stack overflow", {{"n", 3}}},
    });
    // Only a text SQLite refuses as written is split: the others keep their plan.
    if (GetParam() == Backend::File) {
        // KRV_EVAL in the executed text is the mark of a split expression: 20 levels must not show
        // it and 255 must.
        auto shallow = s->prepare(QStringLiteral("SELECT ") + nested(20, QStringLiteral("ABS("), QStringLiteral("-1"), QStringLiteral(")")) + QStringLiteral(" FROM DUAL"));
        EXPECT_FALSE(shallow->executedSql().contains(QLatin1String("KRV_EVAL"))) << shallow->executedSql().toStdString();
        EXPECT_TRUE(s->prepare(QString::fromUtf8(functions))->executedSql().contains(QLatin1String("KRV_EVAL")));
    }
}

// The values only a row's block gives (aggregates, analytic functions, ROWNUM, sequences) and
// registered functions, deep inside an expression, run as the block's own.
TEST_P(Refusals, DeepExpressionsOverTheBlocksOwnValuesRun)
{
    // The function has to be registered before the statement that calls it runs. It doubles its
    // argument, so 1300,004 becomes 2600,008.
    db->registry().addFunction(QStringLiteral("KORVEL_MAT.DOBRO"), [](Session&, const std::vector<Variant>& a) { return Variant(a[0].AsFloat() * 2); },
                               ColumnType::Number, 1);
    // Wraps the inner text in 255 levels and adds the rest of the statement after them. Only the
    // expression is deep; the clauses in rest stay shallow.
    auto deep = [](const char* open, const char* inner, const char* close, const char* rest) {
        return (QStringLiteral("SELECT ") + nested(255, QString::fromUtf8(open), QString::fromUtf8(inner), QString::fromUtf8(close)) + QString::fromUtf8(rest)).toUtf8();
    };
    const QByteArray summed = deep("ABS(", "SUM(VALOR)", ")", " FROM KORVEL_MAT.ORIGEM");
    // The window counts all three rows, so the values are 3 + 1, 3 + 2 and 3 + 3.
    const QByteArray windowed = deep("ABS(", "COUNT(*) OVER () + ID", ")", " FROM KORVEL_MAT.ORIGEM ORDER BY ID");
    const QByteArray numbered = deep("ABS(", "ROWNUM", ")", " FROM KORVEL_MAT.ORIGEM WHERE ROWNUM <= 2");
    // The groups come in the order of SIGLA, with IDs 2, 1 and 3. The middle one has a MAX(ID) of
    // 1, fails the condition and gives null.
    const QByteArray grouped = deep("CASE WHEN MAX(ID) > 1 THEN ", "SUM(VALOR)", " END", " FROM KORVEL_MAT.ORIGEM GROUP BY SIGLA ORDER BY SIGLA");
    // The first draw is 10, and ABS(10 - 20) is 10. A value drawn a second time would be 11 and
    // give 9, so the answer also shows that a single draw was made.
    const QByteArray drawn = deep("ABS(", "KORVEL_MAT.SQ_TITULO.NEXTVAL - 20", ")", " FROM DUAL");
    const QByteArray called = deep("ABS(", "KORVEL_MAT.DOBRO(VALOR)", ")", " FROM KORVEL_MAT.ORIGEM WHERE ID = 2");
    const QByteArray correlated = deep("ABS(", "(SELECT MAX(T.ID) + O.ID FROM KORVEL_MAT.ORIGEM T WHERE T.ID <= O.ID)", ")", " FROM KORVEL_MAT.ORIGEM O ORDER BY O.ID");
    // A subquery's own aggregate, deep inside it, beside a column of the outer row.
    const QByteArray inSubquery = (QStringLiteral("SELECT (SELECT ") + nested(255, QStringLiteral("ABS("), QStringLiteral("SUM(T.VALOR) + O.ID"), QStringLiteral(")"))
                                   + QStringLiteral(" FROM KORVEL_MAT.ORIGEM T) FROM KORVEL_MAT.ORIGEM O WHERE O.ID = 1")).toUtf8();
    const char* const overflow = "ORA-03001: unimplemented feature: parser stack overflow";
    // The correlated row already had the right answer and guards against losing it: the highest
    // T.ID up to O.ID is O.ID itself, so the sums are 2, 4 and 6. In the last row the total
    // 1600,004 belongs to the subquery and the added 1 to the outer row.
    run({
        {summed.constData(), "1600,004", overflow},
        {windowed.constData(), "4;5;6", overflow},
        {numbered.constData(), "1;2", overflow},
        {grouped.constData(), "1300,004;<null>;200", overflow},
        {drawn.constData(), "10", overflow},
        {called.constData(), "2600,008", overflow, {}, "a function registered in this program is called per row by the embedded engine; the server refuses it until it has a twin there"},
        {correlated.constData(), "2;4;6", "2;4;6"},
        {inSubquery.constData(), "1601,004", overflow},
    });
}

TEST_P(Refusals, ScalarSubqueriesNestedAsDeepAsOracleTakesThemRun)
{
    const QByteArray subqueries = (QStringLiteral("SELECT ") + nested(255, QStringLiteral("(SELECT "), QStringLiteral("5"), QStringLiteral(" FROM DUAL)")) + QStringLiteral(" FROM DUAL")).toUtf8();
    // Each level reads the outer row's column and its own block's.
    const QByteArray correlated = (QStringLiteral("INSERT INTO KORVEL_MAT.TITULO (ID, VALOR) VALUES (2, 1);\nSELECT O.ID, ") + nested(40, QStringLiteral("(SELECT NVL(MAX(T.VALOR), 0) + "), QStringLiteral("O.VALOR"),
                                                                            QStringLiteral(" FROM KORVEL_MAT.TITULO T WHERE T.ID = O.ID)"))
                                   + QStringLiteral(" FROM KORVEL_MAT.ORIGEM O ORDER BY O.ID")).toUtf8();
    run({
        {subqueries.constData(), "5", "ORA-03001: unimplemented feature: parser stack overflow"},
        {correlated.constData(), "1|100;2|1340,004;3|200", "ORA-03001: unimplemented feature: parser stack overflow"},
    });
}

// The five texts grow the parser's depth in different ways: calls, CASE, subqueries, unary signs
// and a plain chain of products, which nests to the left though it has no parentheses. An overflow
// of the native stack would end the whole test program, so an ordinary error is the thing to
// check.
TEST_P(Refusals, FarDeeperInputIsRefusedWithinABoundedStack)
{
    QString deepChain = QStringLiteral("SELECT 1");
    for (int i = 0; i < 100000; ++i) deepChain += QStringLiteral("*1");
    const QString deep[] = {
        QStringLiteral("SELECT ") + nested(100000, QStringLiteral("ABS("), QStringLiteral("1"), QStringLiteral(")")) + QStringLiteral(" FROM DUAL"),
        QStringLiteral("SELECT ") + nested(100000, QStringLiteral("CASE WHEN 1 = 1 THEN "), QStringLiteral("1"), QStringLiteral(" END")) + QStringLiteral(" FROM DUAL"),
        QStringLiteral("SELECT ") + nested(100000, QStringLiteral("(SELECT "), QStringLiteral("1"), QStringLiteral(" FROM DUAL)")) + QStringLiteral(" FROM DUAL"),
        QStringLiteral("SELECT ") + nested(100000, QStringLiteral("- "), QStringLiteral("1"), QString()) + QStringLiteral(" FROM DUAL"),
        deepChain + QStringLiteral(" FROM DUAL"),
    };
    // EXPECT rather than ASSERT lets the remaining texts run after one fails. The messages are cut
    // to 60 and 200 characters because the statements themselves are huge. In the texts above, the
    // minus is followed by a space, since two of them together would start an SQL comment.
    for (const QString& sql : deep) {
        const QString got = answer(sql, {});
        EXPECT_TRUE(got.startsWith(QLatin1String("ORA-03001"))) << sql.left(60).toStdString() << "\n" << got.left(200).toStdString();
    }
}

// SYSDATE is read once a statement, in whole seconds: every row and every mention of one statement
// sees the same second, however long its rows take to come.
TEST_P(Refusals, SysdateIsOneValueAStatementToTheSecond)
{
    // Writing SYSDATE out to the second and reading it back drops any fraction. The difference
    // times 86400 is therefore that fraction in seconds: 0 when the value is whole, 0,123 when it
    // carries 123 milliseconds.
    run({
        {"SELECT ROUND((SYSDATE - TO_DATE(TO_CHAR(SYSDATE, 'DD/MM/YYYY HH24:MI:SS'), 'DD/MM/YYYY HH24:MI:SS')) * 86400, 6), SYSDATE - SYSDATE FROM DUAL",
         "0|0", "0,123|0 (the clock's milliseconds)"},
        {"DECLARE d DATE; BEGIN d := SYSDATE; :r := ROUND((d - TO_DATE(TO_CHAR(d, 'DD/MM/YYYY HH24:MI:SS'), 'DD/MM/YYYY HH24:MI:SS')) * 86400, 6); END;",
         "0", "0,123", {{"r", Variant()}}, "a DATE variable met in the server's arithmetic is bound as a number there"},
    });
    // The rows are fetched one at a time with a wait between them, so a clock read per row would
    // show. The closing check, that a new statement gives another value, is needed as well: a time
    // frozen for the whole session would pass the comparisons before it.
    auto rows = s->prepare(QStringLiteral("SELECT TO_CHAR(SYSDATE, 'DD/MM/YYYY HH24:MI:SS') FROM KORVEL_MAT.ORIGEM"));
    rows->execute();
    ASSERT_TRUE(rows->next());
    const QString first = rows->value(0).AsString();
    // The next rows are made after the clock has passed into another second.
    const QTime at = QTime::currentTime();
    // Sleeps for the rest of the current second and 50 ms more. At 700 ms past the second that is
    // 350 ms, which ends 50 ms into the next one.
    QThread::msleep(1000 - at.msec() + 50);
    ASSERT_TRUE(rows->next());
    EXPECT_EQ(rows->value(0).AsString(), first);
    ASSERT_TRUE(rows->next());
    EXPECT_EQ(rows->value(0).AsString(), first);
    // The next statement reads the clock again.
    EXPECT_NE(s->selectValue(QStringLiteral("SELECT TO_CHAR(SYSDATE, 'DD/MM/YYYY HH24:MI:SS') FROM DUAL")).AsString(), first);
}

// Runs each test above once on the embedded engine and once on the server, with the backend's name
// in the test's name. GetParam() returns the one in use.
INSTANTIATE_TEST_SUITE_P(Backends, Refusals, ::testing::Values(Backend::File, Backend::Server), oracle::test::backendName);

} // namespace oracle_refusals_test
