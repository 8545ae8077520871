// Statements whose Oracle answer (a value or an error) the engine once got wrong, each with what
// the engine gave before: column types applied on write, invalid SQL refused, DECODE's types,
// deep expressions, binds met as numbers and the PL/SQL that the module's blocks use.
#include "platform/oracle/engine.h"
#include "platform/oracle/functions/format_internal.h"
#include "platform/oracle/sql_parser.h"

#include <gtest/gtest.h>
#include <iterator>
#include <limits>
#include <string>

#include "tests/platform/oracle/conformance.h"

// Named apart from the other sources of this program, which keep helpers of the same names.
namespace oracle_conformance_test {

using korvel::Variant;
using namespace oracle;
using oracle::test::Backend;
using oracle::test::Binds;
using oracle::test::Case;
using oracle::test::Conformance;
using oracle::test::cell;

TEST_P(Conformance, NumberAndVarchar2ColumnsApplyTheirTypesOnWrite)
{
    run({
        {"INSERT INTO KORVEL_MAT.TITULO (ID, VALOR) VALUES (1, 1.005);\nSELECT VALOR FROM KORVEL_MAT.TITULO", "1,01", "1,005"},
        {"INSERT INTO KORVEL_MAT.TITULO (ID, VALOR) VALUES (1, 100 / 3);\nSELECT VALOR, VALOR * 3 FROM KORVEL_MAT.TITULO", "33,33|99,99",
         "33,3333333333333|99,9999999999999"},
        {"INSERT INTO KORVEL_MAT.TITULO (ID, VALOR) VALUES (1, -2.345);\nSELECT VALOR FROM KORVEL_MAT.TITULO", "-2,35", "-2,345"},
        {"INSERT INTO KORVEL_MAT.TITULO (ID, VALOR) VALUES (1, :v);\nSELECT VALOR FROM KORVEL_MAT.TITULO", "1300", "1300,004",
         {{"v", 1300.004}}},
        {"INSERT INTO KORVEL_MAT.TITULO (ID, VALOR) VALUES (1, '2,675');\nSELECT VALOR FROM KORVEL_MAT.TITULO", "2,68", "2,675"},
        {"INSERT INTO KORVEL_MAT.TITULO (ID, VALOR) VALUES (1, 10);\nUPDATE KORVEL_MAT.TITULO SET VALOR = VALOR / 3;\n"
         "SELECT VALOR FROM KORVEL_MAT.TITULO", "3,33", "3,33333333333333"},
        {"INSERT INTO KORVEL_MAT.TITULO (ID, CODIGO, QTD) VALUES (2.5, 2.5, -2.5);\nSELECT ID, CODIGO, QTD FROM KORVEL_MAT.TITULO", "3|3|-3",
         "2,5|2,5|-2,5"},
        {"INSERT INTO KORVEL_MAT.TITULO (ID, CODIGO) VALUES (1, 999.4);\nSELECT CODIGO FROM KORVEL_MAT.TITULO", "999", "999,4"},
        {"INSERT INTO KORVEL_MAT.TITULO (ID, CODIGO) VALUES (1, 999.5)", "ORA-01438: value larger than specified precision allowed for this column",
         "ok"},
        {"INSERT INTO KORVEL_MAT.TITULO (ID, PESO) VALUES (1, 9999.9995)", "ORA-01438", "ok"},
        {"INSERT INTO KORVEL_MAT.TITULO (ID, PESO) VALUES (1, 9999.9994);\nSELECT PESO FROM KORVEL_MAT.TITULO", "9999,999", "9999,9994"},
        {"INSERT INTO KORVEL_MAT.TITULO (ID, VALOR) VALUES (1, 1e13)", "ORA-01438", "ok"},
        {"INSERT INTO KORVEL_MAT.TITULO (ID, TAXA) VALUES (1, 12351);\nSELECT TAXA FROM KORVEL_MAT.TITULO", "12400", "12351"},
        {"INSERT INTO KORVEL_MAT.TITULO (ID, LIVRE) VALUES (1, 1 / 4);\nSELECT LIVRE FROM KORVEL_MAT.TITULO", "0,25", "0,25"},
        {"INSERT INTO KORVEL_MAT.TITULO (ID, VALOR) VALUES (1, 1);\nUPDATE KORVEL_MAT.TITULO SET CODIGO = 1000", "ORA-01438", "ok"},
        {"INSERT INTO KORVEL_MAT.TITULO (ID, VALOR) SELECT ID, VALOR FROM KORVEL_MAT.ORIGEM;\nSELECT SUM(VALOR) FROM KORVEL_MAT.TITULO", "1600",
         "1600,004"},
        {"INSERT INTO KORVEL_MAT.TITULO (ID, SIGLA) VALUES (1, 'abcdef')",
         "ORA-12899: value too large for column \"KORVEL_MAT\".\"TITULO\".\"SIGLA\" (actual: 6, maximum: 5)", "ok"},
        {"INSERT INTO KORVEL_MAT.TITULO (ID, SIGLA) VALUES (1, 123456)", "ORA-12899", "ok"},
        {"INSERT INTO KORVEL_MAT.TITULO (ID, UF) VALUES (1, 'SPX')", "ORA-12899", "ok"},
        {"INSERT INTO KORVEL_MAT.TITULO (ID, SIGLA) VALUES (1, 'abcde');\nUPDATE KORVEL_MAT.TITULO SET SIGLA = SIGLA || 'f'", "ORA-12899", "ok"},
        {"INSERT INTO KORVEL_MAT.TITULO (ID, SIGLA) SELECT ID, SIGLA FROM KORVEL_MAT.ORIGEM", "ORA-12899", "ok"},
        {"INSERT INTO KORVEL_MAT.TITULO (ID, SIGLA, NOME) VALUES (1, 'abcde', NULL);\nSELECT SIGLA FROM KORVEL_MAT.TITULO", "abcde", "abcde"},
    });
    // A refused row leaves nothing behind.
    EXPECT_EQ(s->selectValue("SELECT COUNT(*) FROM KORVEL_MAT.TITULO").AsInteger(), 0);
}

// An amount plus a bind written into NUMBER(p,s) columns at the edges where exact 64-bit
// arithmetic could part from the decimal one: the 15th digit's carry, signs, the half at the
// scale, a bind of more places than the column keeps, Nulls, and sums that leave 64 bits.
TEST_P(Conformance, AnAmountPlusABindIsExactAtTheColumnsEdges)
{
    const char* const update = "INSERT INTO KORVEL_MAT.TITULO (ID, VALOR, CODIGO) VALUES (1, :v, :c);\n"
                               "UPDATE KORVEL_MAT.TITULO SET VALOR = VALOR + :a, CODIGO = CODIGO + :b;\n"
                               "SELECT VALOR, CODIGO FROM KORVEL_MAT.TITULO";
    auto binds = [](Variant v, Variant c, Variant a, Variant b) { return Binds{{"v", v}, {"c", c}, {"a", a}, {"b", b}}; };
    const Variant null;
    const qint64 big = qint64(1) << 62;
    run({
        {update, "9999999999999,99|1", "9999999999999,99|1", binds(9999999999999.98, 1, 0.01, 0)},
        {update, "ORA-01438", "ORA-01438", binds(9999999999999.99, 1, 0.01, 0)},
        {update, "ORA-01438", "ORA-01438", binds(-9999999999999.99, 1, -0.01, 0)},
        {update, "0|1", "0|1", binds(9999999999999.99, 1, -9999999999999.99, 0)},
        {update, "-1234,51|1", "-1234,51|1", binds(-1234.56, 1, 0.05, 0)},
        {update, "1,01|1", "1,01|1", binds(1, 1, 0.005, 0)},
        {update, "-1,01|1", "-1,01|1", binds(-1, 1, -0.005, 0)},
        {update, "2,68|1", "2,68|1", binds(2, 1, 0.675, 0)},
        {update, "10|1", "10|1", binds(10, 1, 0.0049999, 0)},
        {update, "0,3|1", "0,3|1", binds(0.1, 1, 0.2, 0)},
        {update, "1|999", "1|999", binds(1, 998, 0, 1)},
        {update, "ORA-01438", "ORA-01438", binds(1, 999, 0, 1)},
        {update, "1|999", "1|999", binds(1, 998, 0, 0.5)},
        {update, "ORA-01438", "ORA-01438", binds(1, 999, 0, 0.5)},
        {update, "1|-999", "1|-999", binds(1, -998, 0, -0.5)},
        {update, "<null>|1", "<null>|1", binds(null, 1, 5, 0)},
        {update, "<null>|<null>", "<null>|<null>", binds(5, 1, null, null)},
        {update, "<null>|<null>", "<null>|<null>", binds(QString(), QStringLiteral(""), 5, 1)},
        {"SELECT TO_CHAR(:a + :b), TO_CHAR(:a - :b), TO_CHAR(-:a - :b) FROM DUAL", "9223372036854775808|0|-9223372036854775808",
         "9223372036854775808|0|-9223372036854775808", {{"a", big}, {"b", big}}},
        {"SELECT TO_CHAR(:a + :b), TO_CHAR(:b - :a) FROM DUAL", "4611686018427387904,5|-4611686018427387903,5",
         "4611686018427387904,5|-4611686018427387903,5", {{"a", big}, {"b", 0.5}}},
        {"SELECT TO_CHAR(:a + :b) FROM DUAL", "100000000000000,000001", "100000000000000,000001", {{"a", 100000000000000.0}, {"b", 0.000001}}},
    });
}

// A sum or difference written into a NUMBER(p,s) column is fitted once, after it is computed
// exactly: operands in either order, a column of more places, a sum of three terms, an operand
// computed past a double's digits, text, a negative scale, a rounding that overflows and binds of
// many more places than the column keeps.
TEST_P(Conformance, ASumWrittenIntoANumberColumnIsFittedOnceExactly)
{
    auto script = [](const char* set) {
        return QStringLiteral("INSERT INTO KORVEL_MAT.TITULO (ID, VALOR, PESO, TAXA, SIGLA) VALUES (1, :v, :p, :t, :s);\n"
                              "UPDATE KORVEL_MAT.TITULO SET %1;\nSELECT VALOR, PESO, TAXA FROM KORVEL_MAT.TITULO").arg(QString::fromLatin1(set)).toUtf8();
    };
    const QByteArray minus = script("VALOR = VALOR - :a"), reversed = script("VALOR = :a - VALOR"), columns = script("VALOR = VALOR + PESO");
    const QByteArray terms = script("VALOR = VALOR + :a + :a"), past = script("VALOR = PESO + (:a - 0.0000000000000000000000001)");
    const QByteArray text = script("VALOR = SIGLA + :a"), weight = script("PESO = PESO + :a"), rate = script("TAXA = TAXA + :a");
    const QByteArray tiny = script("VALOR = :a + :a");
    auto binds = [](Variant v, Variant p, Variant t, Variant a) { return Binds{{"v", v}, {"p", p}, {"t", t}, {"s", QStringLiteral("1,25")}, {"a", a}}; };
    const Variant null;
    run({
        {minus.constData(), "-0,01|<null>|<null>", "-0,01|<null>|<null>", binds(0.01, null, null, 0.015)},
        {minus.constData(), "ORA-01438", "ORA-01438", binds(-9999999999999.99, null, null, 0.01)},
        {minus.constData(), "<null>|<null>|<null>", "<null>|<null>|<null>", binds(null, null, null, 0.01)},
        {reversed.constData(), "0,01|<null>|<null>", "0,01|<null>|<null>", binds(0.01, null, null, 0.015)},
        {columns.constData(), "1,01|0,005|<null>", "1,01|0,005|<null>", binds(1, 0.005, null, null)},
        {terms.constData(), "1,01|<null>|<null>", "1,01|<null>|<null>", binds(1, null, null, 0.004)},
        {past.constData(), "0,01|0,005|<null>", "0,01|0,005|<null>", binds(1, 0.005, null, 0.01)},
        {text.constData(), "1,26|<null>|<null>", "1,26|<null>|<null>", binds(1, null, null, 0.005)},
        {weight.constData(), "1|9999,998|<null>", "1|9999,998|<null>", binds(1, 9999.998, null, 0.0004)},
        {weight.constData(), "ORA-01438", "ORA-01438", binds(1, 9999.999, null, 0.0005)},
        {rate.constData(), "1|<null>|12400", "1|<null>|12400", binds(1, null, 12400, 49.99)},
        {rate.constData(), "1|<null>|12500", "1|<null>|12500", binds(1, null, 12400, 50)},
        {rate.constData(), "ORA-01438", "ORA-01438", binds(1, null, 9999900, 50)},
        {tiny.constData(), "0|<null>|<null>", "0|<null>|<null>", binds(1, null, null, 0.000000123456789012345)},
        {tiny.constData(), "0,01|<null>|<null>", "0,01|<null>|<null>", binds(1, null, null, 0.0025)},
    });
}

TEST_P(Conformance, DecodeDeepExpressionsLongLiteralsAndSqrt)
{
    QStringList tenths(40, QStringLiteral("0.1")), ones(10000, QStringLiteral("1")), minus(40, QStringLiteral("1")), pieces(200, QStringLiteral("'a'"));
    const QByteArray sum40 = ("SELECT " + tenths.join(QStringLiteral(" + ")) + " FROM DUAL").toUtf8();
    const QByteArray sum10k = ("SELECT " + ones.join(QLatin1Char('+')) + " FROM DUAL").toUtf8();
    const QByteArray minus40 = ("SELECT 100 - " + minus.join(QStringLiteral(" - ")) + " + 0.5 FROM DUAL").toUtf8();
    const QByteArray concat200 = ("SELECT LENGTH(" + pieces.join(QStringLiteral(" || ")) + ") FROM DUAL").toUtf8();
    const QByteArray mixed = ("SELECT 1 + 2 || 'x' || (" + ones.mid(0, 150).join(QLatin1Char('+')) + ") FROM DUAL").toUtf8();
    run({
        {"SELECT DECODE(1, '01', 'um', 'outro') FROM DUAL", "outro", "um"},
        {"SELECT DECODE(1, '1.0', 'um', 'outro') FROM DUAL", "outro", "ORA-01722: invalid number"},
        {"SELECT DECODE(10, '10', 'dez', 'outro') || DECODE(2, 'x', 'a', '2', 'b', 'c') FROM DUAL", "dezb", "ORA-01722: invalid number"},
        {sum40.constData(), "4", "ORA-03001: unimplemented feature: parser stack overflow"},
        {sum10k.constData(), "10000", "ORA-03001: unimplemented feature: statement nested more than 1000 levels deep"},
        {minus40.constData(), "60,5", "ORA-03001: unimplemented feature: parser stack overflow"},
        {concat200.constData(), "200", "ORA-03001: unimplemented feature: too many arguments on function ORA_CONCAT"},
        {mixed.constData(), "3x150", "ORA-03001: unimplemented feature: parser stack overflow"},
        {"SELECT TO_CHAR(123456789012345678901234567890) FROM DUAL", "123456789012345678901234567890", "123456789012346000000000000000"},
        {"SELECT 0.12345678901234567890 || '' FROM DUAL", ",1234567890123456789", ",123456789012346"},
        {"SELECT TO_CHAR(1234567890.123456789 * 10) FROM DUAL", "12345678901,23456789", "12345678901,2346"},
        {"SELECT TO_CHAR(SQRT(2)) FROM DUAL", "1,41421356237309504880168872420969807857", "1,4142135623731", {},
         "the server's numeric square root keeps 16 significant digits of an integer, Oracle 40"},
        {"SELECT TO_CHAR(SQRT(2.25)), TO_CHAR(SQRT(12345678987654321)) FROM DUAL", "1,5|111111111", "1,5|111111111"},
        {"SELECT SQRT(-4) FROM DUAL", "ORA-01428: argument '-4' is out of range", "ORA-01428: argument '-4' is out of range", {},
         "the server's error (2201F) does not carry the argument Oracle's message names"},
    });
    // Parentheses still nest as deep as before, and beyond the bound the error names it.
    const QString deep = QStringLiteral("SELECT ") + QString(150, QLatin1Char('(')) + QStringLiteral("1 + 2") + QString(150, QLatin1Char(')')) + QStringLiteral(" FROM DUAL");
    EXPECT_EQ(answer(deep, {}), QStringLiteral("3"));
    const QString deeper = QStringLiteral("SELECT ") + QString(1200, QLatin1Char('(')) + QStringLiteral("1") + QString(1200, QLatin1Char(')')) + QStringLiteral(" FROM DUAL");
    EXPECT_TRUE(answer(deeper, {}).startsWith(QLatin1String("ORA-03001"))) << answer(deeper, {}).left(80).toStdString();
}

TEST_P(Conformance, InvalidSqlIsRefusedAsOracleRefusesIt)
{
    run({
        {"SELECT (SELECT VALOR FROM KORVEL_MAT.ORIGEM) FROM DUAL", "ORA-01427: single-row subquery returns more than one row", "100"},
        {"SELECT ID FROM KORVEL_MAT.ORIGEM O WHERE VALOR = (SELECT VALOR FROM KORVEL_MAT.ORIGEM WHERE ID >= O.ID)", "ORA-01427", "1;2;3"},
        {"SELECT NVL((SELECT VALOR FROM KORVEL_MAT.ORIGEM WHERE ID = 9), -1), (SELECT VALOR FROM KORVEL_MAT.ORIGEM WHERE ID = 3) FROM DUAL", "-1|200",
         "-1|200"},
        {"SELECT ID, SUM(VALOR) FROM KORVEL_MAT.ORIGEM", "ORA-00937: not a single-group group function", "1|1600,004"},
        {"SELECT ID, SIGLA, COUNT(*) FROM KORVEL_MAT.ORIGEM GROUP BY ID", "ORA-00979: not a GROUP BY expression", "1|curta|1;2|bem mais longa que cinco|1;3|meio|1"},
        {"SELECT ID FROM KORVEL_MAT.ORIGEM GROUP BY ID HAVING SIGLA = 'meio'", "ORA-00979", "3"},
        {"SELECT O.ID + 1, COUNT(*), MAX(SIGLA) FROM KORVEL_MAT.ORIGEM O WHERE ID = 1 GROUP BY ID + 1", "2|1|curta", "2|1|curta"},
        {"SELECT ID FROM KORVEL_MAT.ORIGEM O WHERE VALOR = (SELECT MAX(VALOR) FROM KORVEL_MAT.TITULO T WHERE T.ID = O.ID) OR ID = 3", "3", "3"},
        {"SELECT 1 FROM DUAL WHERE SYSDATE > 5", "ORA-00932: inconsistent datatypes: expected DATE got NUMBER", "1"},
        {"SELECT ID FROM KORVEL_MAT.ORIGEM UNION SELECT SIGLA FROM KORVEL_MAT.ORIGEM",
         "ORA-01790: expression must have same datatype as corresponding expression", "1;2;3;bem mais longa que cinco;curta;meio"},
        {"SELECT SYSDATE FROM DUAL UNION ALL SELECT 1 FROM DUAL", "ORA-01790", "19/12/2026;31/12/1899 (the 1 read as a date)"},
        {"SELECT ID FROM KORVEL_MAT.ORIGEM UNION SELECT NULL FROM DUAL ORDER BY 1", "1;2;3;<null>", "1;2;3;<null>"},
        {"SELECT O.ID FROM KORVEL_MAT.ORIGEM O, KORVEL_MAT.TITULO T WHERE O.ID = T.ID(+) OR T.ID(+) = 2",
         "ORA-01719: outer join operator (+) not allowed in operand of OR or IN", "1;2;3"},
    });
}

TEST_P(Conformance, ABindMetInAComparisonAndInAConcatenationComparesAsANumber)
{
    run({
        {"SELECT CASE WHEN :v > :lim THEN 'acima' ELSE 'abaixo' END || :lim FROM DUAL", "acima20", "abaixo20", {{"v", 100}, {"lim", 20}}},
        {"SELECT :lim || ' ' || CASE WHEN :v > :lim THEN 'acima' ELSE 'abaixo' END FROM DUAL", "20 acima", "20 abaixo", {{"v", 100}, {"lim", 20}}},
        {"SELECT 'n' || :v, CASE WHEN :v > 200 THEN 1 ELSE 0 END FROM DUAL", "n100|0", "n100|1", {{"v", "100"}}},
        {"DECLARE v NUMBER := 100; lim NUMBER := 20; BEGIN :r := CASE WHEN v > lim THEN 'acima' ELSE 'abaixo' END || lim; END;", "acima20",
         "abaixo20", {{"r", Variant()}}},
        {"DECLARE v NUMBER := 100; lim NUMBER := 20; r VARCHAR2(20); BEGIN SELECT CASE WHEN v > lim THEN 'acima' ELSE 'abaixo' END || lim INTO r FROM DUAL;"
         " :r := r; END;", "acima20", "abaixo20", {{"r", Variant()}}},
    });
}

TEST_P(Conformance, AUserDefinedExceptionsSqlcodeIsOne)
{
    run({
        {"DECLARE e_fim EXCEPTION; BEGIN RAISE e_fim; EXCEPTION WHEN OTHERS THEN :r := SQLCODE; :m := SQLERRM; END;", "1;User-Defined Exception",
         "-6510;User-Defined Exception", {{"r", Variant()}, {"m", Variant()}}},
        {"DECLARE e_fim EXCEPTION; BEGIN BEGIN RAISE e_fim; EXCEPTION WHEN e_fim THEN :r := SQLCODE; END; :m := SQLCODE; END;", "1;0", "-6510;0",
         {{"r", Variant()}, {"m", Variant()}}},
    });
}

TEST_P(Conformance, ACursorLoopOverACallOfARegisteredFunctionParses)
{
    db->registry().addFunction(QStringLiteral("KORVEL_MAT.DOBRO"), [](Session&, const std::vector<Variant>& a) { return Variant(a[0].AsFloat() * 2); },
                               ColumnType::Number, 1);
    run({
        {"DECLARE t NUMBER := 0; BEGIN FOR r IN (SELECT KORVEL_MAT.DOBRO(VALOR) D FROM KORVEL_MAT.ORIGEM WHERE ID <> 2) LOOP t := t + r.D; END LOOP;"
         " :t := t; END;", "600", "ORA-06550: line 1, column 71", {{"t", Variant()}},
         "a function registered in this program is called per row by the embedded engine; the server refuses it until it has a twin there"},
        {"DECLARE t VARCHAR2(40); BEGIN FOR r IN (SELECT SUBSTR(SIGLA, 1, 2) || '.' S FROM KORVEL_MAT.ORIGEM ORDER BY ID) LOOP t := t || r.S; END LOOP;"
         " :t := t; END;", "cu.be.me.", "ORA-06550", {{"t", Variant()}}},
    });
}

TEST_P(Conformance, PlsqlVariablesApplyTheirDeclaredTypes)
{
    run({
        {"DECLARE v NUMBER(15,2); BEGIN v := 100 / 3; :r := v * 3; END;", "99,99", "100", {{"r", Variant()}}},
        {"DECLARE v NUMBER(15,2) := 1.005; BEGIN :r := v; END;", "1,01", "1,005", {{"r", Variant()}}},
        {"DECLARE v NUMBER(3); BEGIN v := 999.5; END;", "ORA-06502: PL/SQL: numeric or value error: number precision too large", "ok"},
        {"DECLARE n NUMBER; BEGIN n := 'abc'; END;", "ORA-06502: PL/SQL: numeric or value error: character to number conversion error", "ok"},
        {"DECLARE n NUMBER; BEGIN n := '12,5'; :r := n + 1; END;", "13,5", "13,5", {{"r", Variant()}}},
        {"DECLARE s VARCHAR2(3); BEGIN s := 'abcd'; END;", "ORA-06502: PL/SQL: numeric or value error: character string buffer too small", "ok"},
        {"DECLARE s VARCHAR2(3 CHAR) := 'abc'; i INTEGER := 2.5; BEGIN :r := s || i; END;", "abc3", "abc2,5", {{"r", Variant()}}},
    });
}

TEST_P(Conformance, CursorsTakeParametersAndChangeTheirCurrentRow)
{
    const char* const twoParams = "DECLARE CURSOR c(lo NUMBER, hi NUMBER := 2) IS SELECT ID FROM KORVEL_MAT.ORIGEM WHERE ID BETWEEN lo AND hi ORDER BY ID;"
                                  " t VARCHAR2(20); BEGIN FOR r IN c(1) LOOP t := t || r.ID; END LOOP; FOR r IN c(2, 3) LOOP t := t || r.ID; END LOOP;"
                                  " :t := t; END;";
    run({
        {"DECLARE CURSOR c(p NUMBER) IS SELECT SIGLA FROM KORVEL_MAT.ORIGEM WHERE ID = p; v VARCHAR2(40); w VARCHAR2(40);"
         " BEGIN OPEN c(3); FETCH c INTO v; CLOSE c; OPEN c(1); FETCH c INTO w; CLOSE c; :r := v || '/' || w; END;",
         "meio/curta", "ORA-03001: unimplemented feature: cursor parameters", {{"r", Variant()}}},
        {twoParams, "1223", "ORA-03001: unimplemented feature: cursor parameters", {{"t", Variant()}}},
        {"DECLARE p NUMBER := 3; CURSOR c(p NUMBER) IS SELECT SIGLA FROM KORVEL_MAT.ORIGEM WHERE ID = p;"
         " BEGIN FOR r IN c(1) LOOP :r := r.SIGLA || p; END LOOP; END;", "curta3", "ORA-03001: unimplemented feature: cursor parameters",
         {{"r", Variant()}}},
        {"DECLARE CURSOR c(p NUMBER) IS SELECT ID FROM KORVEL_MAT.ORIGEM WHERE ID = p; BEGIN OPEN c; END;",
         "ORA-06550: PLS-00306: wrong number or types of arguments in call to 'C'", "ORA-03001: unimplemented feature: cursor parameters"},
        {"DECLARE CURSOR c(p VARCHAR2) IS SELECT ID FROM KORVEL_MAT.ORIGEM WHERE SIGLA LIKE p || '%'; BEGIN FOR r IN c('me') LOOP :r := r.ID; END LOOP;"
         " END;", "3", "ORA-03001: unimplemented feature: cursor parameters", {{"r", Variant()}}},
        // WHERE CURRENT OF changes the row a FOR UPDATE cursor fetched last, in a loop or after FETCH.
        {"DECLARE CURSOR c IS SELECT ID, VALOR FROM KORVEL_MAT.ORIGEM WHERE VALOR >= 200 FOR UPDATE;"
         " BEGIN FOR r IN c LOOP UPDATE KORVEL_MAT.ORIGEM SET VALOR = r.VALOR + 1 WHERE CURRENT OF c; END LOOP; END;\n"
         "SELECT ID, VALOR FROM KORVEL_MAT.ORIGEM ORDER BY ID", "1|100;2|1301,004;3|201", "ORA-03001: unimplemented feature: WHERE CURRENT OF"},
        {"DECLARE CURSOR c IS SELECT ID FROM KORVEL_MAT.ORIGEM ORDER BY ID FOR UPDATE; v NUMBER;"
         " BEGIN OPEN c; FETCH c INTO v; FETCH c INTO v; DELETE FROM KORVEL_MAT.ORIGEM WHERE CURRENT OF c; :n := SQL%ROWCOUNT; CLOSE c; END;\n"
         "SELECT ID FROM KORVEL_MAT.ORIGEM ORDER BY ID", "1;3", "ORA-03001: unimplemented feature: WHERE CURRENT OF"},
        {"DECLARE CURSOR c(p NUMBER) IS SELECT * FROM KORVEL_MAT.ORIGEM WHERE ID = p FOR UPDATE OF SIGLA; r KORVEL_MAT.ORIGEM%ROWTYPE;"
         " BEGIN OPEN c(1); FETCH c INTO r; UPDATE KORVEL_MAT.ORIGEM SET SIGLA = r.SIGLA || '!' WHERE CURRENT OF c; CLOSE c; END;\n"
         "SELECT SIGLA FROM KORVEL_MAT.ORIGEM ORDER BY ID", "curta!;bem mais longa que cinco;meio", "ORA-03001: unimplemented feature: cursor parameters"},
        {"DECLARE CURSOR c IS SELECT O.ID FROM KORVEL_MAT.ORIGEM O, KORVEL_MAT.TITULO T WHERE T.ID(+) = O.ID AND O.ID = 2 FOR UPDATE OF O.SIGLA;"
         " BEGIN FOR r IN c LOOP UPDATE KORVEL_MAT.ORIGEM SET SIGLA = 'x' WHERE CURRENT OF c; END LOOP; END;\n"
         "SELECT SIGLA FROM KORVEL_MAT.ORIGEM ORDER BY ID", "curta;x;meio", "ORA-03001: unimplemented feature: WHERE CURRENT OF"},
        {"DECLARE CURSOR c IS SELECT ID FROM KORVEL_MAT.ORIGEM; BEGIN FOR r IN c LOOP DELETE FROM KORVEL_MAT.ORIGEM WHERE CURRENT OF c; END LOOP; END;",
         "ORA-06550: PLS-00404: cursor 'C' must be declared with FOR UPDATE to use with CURRENT OF", "ORA-03001: unimplemented feature: WHERE CURRENT OF"},
        {"DECLARE CURSOR c IS SELECT ID FROM KORVEL_MAT.ORIGEM FOR UPDATE; BEGIN DELETE FROM KORVEL_MAT.ORIGEM WHERE CURRENT OF c; END;",
         "ORA-01001: invalid cursor", "ORA-03001: unimplemented feature: WHERE CURRENT OF"},
    });
}

// A bind written as it is into its column is checked when bound: a value that fits is stored as
// bound without the column's conversion, any other one still rounds or is refused.
TEST_P(Conformance, ABindWrittenIntoItsColumnIsCheckedWhenBound)
{
    struct Fit {
        Binds binds;
        const char* stored;   // ID|VALOR|CODIGO|SIGLA, or the error's start
        bool converted;       // the statement ran with the columns' conversions
    };
    const Fit fits[] = {
        {{{"i", 1}, {"v", 12.34}, {"c", 999}, {"s", "abcde"}}, "1|12,34|999|abcde", false},
        {{{"i", 2}, {"v", Variant()}, {"c", -999}, {"s", Variant()}}, "2|<null>|-999|<null>", false},
        {{{"i", 3}, {"v", 1.005}, {"c", 1}, {"s", "a"}}, "3|1,01|1|a", true},
        {{{"i", 4}, {"v", "2,675"}, {"c", 1}, {"s", "a"}}, "4|2,68|1|a", true},
        {{{"i", 2.5}, {"v", 1}, {"c", 1}, {"s", "a"}}, "3|1|1|a", true},
        {{{"i", 5}, {"v", 1}, {"c", 1000}, {"s", "a"}}, "ORA-01438", true},
        {{{"i", 6}, {"v", 1}, {"c", 999.5}, {"s", "a"}}, "ORA-01438", true},
        {{{"i", 7}, {"v", 1}, {"c", 1}, {"s", "abcdef"}}, "ORA-12899", true},
        {{{"i", 8}, {"v", 1}, {"c", 1}, {"s", 123456}}, "ORA-12899", true},
        {{{"i", 9}, {"v", 1e13}, {"c", 1}, {"s", "a"}}, "ORA-01438", true},
    };
    auto ins = s->prepare("INSERT INTO KORVEL_MAT.TITULO (ID, VALOR, CODIGO, SIGLA) VALUES (:i, :v, :c, :s)");
    for (const Fit& f : fits) {
        SCOPED_TRACE(f.stored);
        QString got;
        try {
            for (const auto& [n, v] : f.binds) ins->bind(n, v);
            ins->execute();
            got = answer("SELECT ID, VALOR, CODIGO, SIGLA FROM KORVEL_MAT.TITULO", {});
        } catch (const OracleError& e) {
            got = e.message();
        }
        EXPECT_TRUE(got.startsWith(QString::fromUtf8(f.stored))) << got.toStdString();
        // Which text ran is the embedded engine's concern: the server's columns convert by themselves.
        if (GetParam() == Backend::File) EXPECT_EQ(ins->executedSql().contains(QLatin1String("ORA_FIT_")), f.converted) << ins->executedSql().toStdString();
        s->rollback();
    }
    // A bind met twice keeps the conversion where it is written.
    auto twice = s->prepare("INSERT INTO KORVEL_MAT.TITULO (ID, CODIGO) VALUES (:i, :i)");
    twice->bind("i", 7);
    twice->execute();
    if (GetParam() == Backend::File) EXPECT_TRUE(twice->executedSql().contains(QLatin1String("ORA_FIT_NUMBER"))) << twice->executedSql().toStdString();
    auto update = s->prepare("UPDATE KORVEL_MAT.TITULO SET VALOR = :v WHERE ID = :i");
    update->bind("v", 3.5);
    update->bind("i", 7);
    update->execute();
    EXPECT_EQ(update->rowsAffected(), 1);
    if (GetParam() == Backend::File) EXPECT_FALSE(update->executedSql().contains(QLatin1String("ORA_FIT_"))) << update->executedSql().toStdString();
    EXPECT_EQ(answer("SELECT VALOR FROM KORVEL_MAT.TITULO", {}), QStringLiteral("3,5"));
}

// With ten binds and more, "?1" is the start of "?10".."?12": each bind's own conversion is the
// one taken away, and a bind met twice keeps both of its conversions.
TEST_P(Conformance, ManyBindsEachCheckedByItsOwnColumn)
{
    s->execute(QStringLiteral("CREATE TABLE KORVEL_MAT.LARGA (C1 NUMBER(3), C2 NUMBER(3), C3 NUMBER(3), C4 NUMBER(3), C5 NUMBER(3), C6 NUMBER(3),"
                              " C7 NUMBER(3), C8 NUMBER(3), C9 NUMBER(3), C10 NUMBER(3), C11 NUMBER(3), C12 VARCHAR2(3))"));
    const QString todas = QStringLiteral("INSERT INTO KORVEL_MAT.LARGA VALUES (:a1, :a2, :a3, :a4, :a5, :a6, :a7, :a8, :a9, :a10, :a11, :a12)");
    const QString repetida = QStringLiteral("INSERT INTO KORVEL_MAT.LARGA VALUES (:a1, :a2, :a3, :a4, :a5, :a6, :a7, :a8, :a9, :a10, :a1, :a12)");
    struct Row {
        const QString* sql;
        int at;               // the bind given `value` (the others take their place in the list)
        Variant value;
        const char* stored;   // C1|C10|C11|C12, or the error's start
        int conversions;      // ORA_FIT_ calls in the text that ran
    };
    const Row rows[] = {
        {&todas, 0, 1, "1|10|11|12", 0},
        {&todas, 0, 1000, "ORA-01438", 12},
        {&todas, 9, 1000, "ORA-01438", 12},
        {&todas, 10, 1.5, "1|10|2|12", 12},
        {&todas, 11, QStringLiteral("abcd"), "ORA-12899", 12},
        {&repetida, 0, 7, "7|10|7|11", 2},
        {&repetida, 9, 1000, "ORA-01438", 12},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.stored);
        auto ins = s->prepare(*r.sql);
        for (int k = 0; k < ins->parameterNames().size(); ++k) ins->bind(k, k + 1);
        ins->bind(r.at, r.value);
        QString got;
        try {
            ins->execute();
            got = answer(QStringLiteral("SELECT C1, C10, C11, C12 FROM KORVEL_MAT.LARGA"), {});
        } catch (const OracleError& e) {
            got = e.message();
        }
        EXPECT_TRUE(got.startsWith(QString::fromUtf8(r.stored))) << got.toStdString();
        if (GetParam() == Backend::File) EXPECT_EQ(ins->executedSql().count(QLatin1String("ORA_FIT_")), r.conversions) << ins->executedSql().toStdString();
        s->rollback();
    }
}

// A literal written into a typed column is the statement's text, never a placeholder of it: "%1"
// in a typed text once took the place of the column's size.
TEST_P(Conformance, PlaceholderLikeTextInALiteralIsWrittenAsTyped)
{
    s->execute("INSERT INTO KORVEL_MAT.TITULO (ID, VALOR, SIGLA) VALUES (1, 2.5, '%1%2')");
    EXPECT_EQ(answer("SELECT VALOR, SIGLA FROM KORVEL_MAT.TITULO", {}), QStringLiteral("2,5|%1%2"));
    s->execute("UPDATE KORVEL_MAT.TITULO SET SIGLA = 'x%3', VALOR = LENGTH('%1%2%3') WHERE SIGLA LIKE '%1%'");
    EXPECT_EQ(answer("SELECT VALOR, SIGLA FROM KORVEL_MAT.TITULO", {}), QStringLiteral("6|x%3"));
    s->rollback();
}

// Text a function builds stays within the engine's stated limit (16 M characters): a REPLACE that
// would make a thousand million characters is refused at once instead of taking gigabytes.
TEST_P(Conformance, AHugeTextResultIsRefusedWithinTheMemoryLimit)
{
    const char* const huge[] = {
        "SELECT LENGTH(REPLACE(RPAD('a', 32767, 'a'), 'a', RPAD('b', 32767, 'b'))) FROM DUAL",
        "SELECT LENGTH(REGEXP_REPLACE(RPAD('a', 32767, 'a'), 'a', RPAD('b', 32767, 'b'))) FROM DUAL",
    };
    // The limit is the embedded engine's own; the server refuses at its own (1 GB a value), after
    // seconds of work.
    if (GetParam() == Backend::File) {
        for (const char* sql : huge) {
            const QString got = answer(QString::fromUtf8(sql), {});
            EXPECT_TRUE(got.startsWith(QLatin1String("ORA-04030")) && got.contains(QLatin1String("16777216"))) << sql << "\n" << got.left(200).toStdString();
        }
        QStringList pieces(600, QStringLiteral("RPAD('a', 32767, 'a')"));
        const QString concatenated = answer(QStringLiteral("SELECT LENGTH(") + pieces.join(QStringLiteral(" || ")) + QStringLiteral(") FROM DUAL"), {});
        EXPECT_TRUE(concatenated.startsWith(QLatin1String("ORA-04030"))) << concatenated.left(200).toStdString();
    }
    run({
        {"SELECT REPLACE('abcabc', 'b', 'xyz'), REPLACE('abc', 'b'), REPLACE('abc', NULL, 'x') FROM DUAL", "axyzcaxyzc|ac|abc", "axyzcaxyzc|ac|abc"},
        {"SELECT REGEXP_REPLACE('a1b22c', '[0-9]+', '#') FROM DUAL", "a#b#c", "a#b#c"},
    });
}

// Answers the engine once gave silently wrong: ROWNUM counted after the analytics of its query
// block, computed numbers compared as doubles, conversion errors of PL/SQL assignments, CHAR
// without its blanks.
TEST_P(Conformance, SilentWrongAnswers)
{
    run({
        {"SELECT COUNT(*) OVER () FROM KORVEL_MAT.ORIGEM WHERE ROWNUM <= 2", "2;2", "3;3"},
        {"SELECT SUM(VALOR) OVER (), ROW_NUMBER() OVER (ORDER BY ID) FROM KORVEL_MAT.ORIGEM WHERE ROWNUM = 1 AND ID = 3", "200|1", "200|1"},
        {"SELECT CASE WHEN 1 / 3 * 3 = 1 THEN 'igual' ELSE 'diferente' END FROM DUAL", "diferente", "igual"},
        {"SELECT COUNT(*) FROM DUAL WHERE 1 / 3 * 3 < 1 AND 1 / 3 * 3 <> 1 AND 1 > 1 / 3 * 3", "1", "0"},
        {"SELECT COUNT(*) FROM KORVEL_MAT.ORIGEM WHERE VALOR / 3 * 3 = VALOR AND ID = 1", "0", "1"},
        {"SELECT COUNT(*) FROM KORVEL_MAT.ORIGEM WHERE VALOR / 4 * 4 = VALOR AND 0.1 + 0.2 = 0.3", "3", "3"},
        {"SELECT COUNT(*) FROM DUAL WHERE 1 / 3 * 3 BETWEEN 1 AND 2", "0", "1"},
        {"SELECT COUNT(*) FROM KORVEL_MAT.ORIGEM WHERE ID / 3 * 3 IN (1, 3)", "1", "2"},
        {"SELECT COUNT(*) FROM (SELECT COUNT(*) N FROM KORVEL_MAT.ORIGEM GROUP BY 1 / DECODE(ID, 1, 3, 1) * DECODE(ID, 1, 3, 1))", "2", "1"},
        {"SELECT ID FROM KORVEL_MAT.ORIGEM WHERE ID < 3 ORDER BY 1 / DECODE(ID, 1, 3, 1) * DECODE(ID, 1, 3, 1), ID DESC", "1;2", "2;1"},
        {"DECLARE v NUMBER; BEGIN v := TO_NUMBER('x'); END;", "ORA-06502: PL/SQL: numeric or value error: character to number conversion error", "ORA-01722: invalid number"},
        {"DECLARE v NUMBER; BEGIN v := 'x' + 1; END;", "ORA-06502", "ORA-01722: invalid number"},
        {"DECLARE v NUMBER; BEGIN v := TO_NUMBER('x'); EXCEPTION WHEN INVALID_NUMBER THEN :r := 'IN'; WHEN VALUE_ERROR THEN :r := 'VE'; END;", "VE", "IN",
         {{"r", Variant()}}},
        {"DECLARE v NUMBER; BEGIN SELECT TO_NUMBER('x') INTO v FROM DUAL; END;", "ORA-01722: invalid number", "ORA-01722: invalid number"},
        {"DECLARE v NUMBER; BEGIN IF TO_NUMBER('x') > 1 THEN NULL; END IF; END;", "ORA-06502", "ORA-01722: invalid number"},
        {"INSERT INTO KORVEL_MAT.TITULO (ID, UF) VALUES (1, 'S');\nSELECT '[' || UF || ']', LENGTH(UF) FROM KORVEL_MAT.TITULO", "[S ]|2", "[S]|1"},
        {"INSERT INTO KORVEL_MAT.TITULO (ID, UF) VALUES (1, 'S');\nSELECT COUNT(*) FROM KORVEL_MAT.TITULO WHERE UF = 'S' AND UF = 'S ' AND 'S' = UF", "1", "0"},
        {"INSERT INTO KORVEL_MAT.TITULO (ID, UF) VALUES (1, :u);\nSELECT '[' || UF || ']' FROM KORVEL_MAT.TITULO WHERE UF IN ('S', 'P') AND UF > 'R'", "[S ]",
         "[S]", {{"u", "S"}}},
        {"INSERT INTO KORVEL_MAT.TITULO (ID, UF) VALUES (1, 'S');\nUPDATE KORVEL_MAT.TITULO SET UF = 'P';\nSELECT UF || '.' FROM KORVEL_MAT.TITULO", "P .", "P."},
        {"DECLARE c CHAR(2); BEGIN c := 'abc'; END;", "ORA-06502: PL/SQL: numeric or value error: character string buffer too small", "ORA-06502: PL/SQL: numeric or value error: character string buffer too small"},
    });
}

// Computed numbers whose doubles are the same but whose decimals are not (1/3*3 and 1) stay apart
// wherever values are compared: DISTINCT, the set operators, MIN and MAX, DECODE, ORDER BY a
// select-list position or alias, GREATEST and LEAST.
TEST_P(Conformance, ComputedNumbersStayExactWhereRowsAreCompared)
{
#define KRV_ONE_OR_NEARLY "1 / DECODE(ID, 1, 3, 1) * DECODE(ID, 1, 3, 1)"
    run({
        {"SELECT COUNT(*) FROM (SELECT DISTINCT " KRV_ONE_OR_NEARLY " FROM KORVEL_MAT.ORIGEM)", "2", "1"},
        {"SELECT COUNT(*) FROM (SELECT DISTINCT " KRV_ONE_OR_NEARLY " V, SIGLA FROM KORVEL_MAT.ORIGEM WHERE ID <> 3)", "2", "2"},
        {"SELECT COUNT(*) FROM (SELECT DISTINCT ID / 4 * 4, 0.1 + 0.2 FROM KORVEL_MAT.ORIGEM WHERE ID IN (1, 2) UNION ALL SELECT 1, 0.3 FROM DUAL)", "3", "3"},
        {"SELECT DISTINCT 0 - " KRV_ONE_OR_NEARLY " V FROM KORVEL_MAT.ORIGEM ORDER BY V DESC", "-1;-1", "-1"},
        {"SELECT COUNT(*) FROM (SELECT 1 / 3 * 3 FROM DUAL UNION SELECT 1 FROM DUAL)", "2", "1"},
        {"SELECT COUNT(*) FROM (SELECT 1 / 3 * 3 FROM DUAL INTERSECT SELECT 1 FROM DUAL)", "0", "1"},
        {"SELECT COUNT(*) FROM (SELECT 1 / 3 * 3 FROM DUAL MINUS SELECT 1 FROM DUAL)", "1", "0"},
        {"SELECT COUNT(*) FROM (SELECT 0.1 + 0.2 FROM DUAL UNION SELECT 0.3 FROM DUAL UNION SELECT VALOR / 4 * 4 FROM KORVEL_MAT.ORIGEM WHERE ID = 2)", "2", "2"},
        {"SELECT 1 / 3 * 3 V, 'a' L FROM DUAL UNION SELECT 1, 'b' FROM DUAL ORDER BY 1 DESC", "1|b;1|a", "1|a;1|b"},
        {"SELECT 1 / 3 * 3 V, 'a' L FROM DUAL UNION ALL SELECT 1, 'b' FROM DUAL ORDER BY V", "1|a;1|b", "1|a;1|b"},
        {"SELECT ID FROM KORVEL_MAT.ORIGEM WHERE ID IN (SELECT 1 / 3 * 3 FROM DUAL UNION SELECT 2 FROM DUAL)", "2", "1;2"},
        {"SELECT COUNT(*) FROM KORVEL_MAT.ORIGEM WHERE " KRV_ONE_OR_NEARLY " IN (SELECT ID FROM KORVEL_MAT.ORIGEM WHERE ID = 1)", "2", "3"},
        {"SELECT COUNT(*) FROM KORVEL_MAT.ORIGEM WHERE " KRV_ONE_OR_NEARLY " NOT IN (SELECT DISTINCT 1 FROM KORVEL_MAT.ORIGEM)", "1", "0"},
        {"SELECT COUNT(*) FROM (SELECT 1 / 3 * 3 X FROM DUAL) WHERE X = 1", "0", "1"},
        {"SELECT COUNT(*) FROM (SELECT X FROM (SELECT 1 / 3 * 3 X FROM DUAL UNION ALL SELECT 1 FROM DUAL) GROUP BY X)", "2", "1"},
        {"SELECT COUNT(*) FROM (SELECT DISTINCT * FROM (SELECT " KRV_ONE_OR_NEARLY " X, ID / ID Y FROM KORVEL_MAT.ORIGEM))", "2", "1"},
        {"SELECT L FROM (SELECT 1 / 3 * 3 V, 'a' L FROM DUAL UNION ALL SELECT 1, 'b' FROM DUAL ORDER BY 1 DESC) WHERE ROWNUM = 1", "b", "b"},
        {"SELECT CASE WHEN MIN(" KRV_ONE_OR_NEARLY ") < 1 THEN 'menor' ELSE 'igual' END FROM KORVEL_MAT.ORIGEM", "menor", "igual"},
        {"SELECT CASE WHEN MAX(0 - " KRV_ONE_OR_NEARLY ") > -1 THEN 'maior' ELSE 'igual' END FROM KORVEL_MAT.ORIGEM", "maior", "igual"},
        {"SELECT MIN(VALOR / 4 * 4), MAX(VALOR / 4 * 4), MIN(SIGLA) FROM KORVEL_MAT.ORIGEM", "100|1300,004|bem mais longa que cinco", "100|1300,004|bem mais longa que cinco"},
        {"SELECT CASE WHEN LEAST(1, 1 / 3 * 3) < 1 AND GREATEST(1 / 3 * 3, 1) = 1 AND GREATEST(ID, 1 / 3 * 3) = ID THEN 'exato' ELSE 'duplo' END "
         "FROM KORVEL_MAT.ORIGEM WHERE ID = 1", "exato", "duplo"},
        {"SELECT DECODE(1 / 3 * 3, 1, 'um', 'outro'), DECODE(1, 1 / 3 * 3, 'um', 'outro'), DECODE(0.1 + 0.2, 0.3, 'igual', 'outro') FROM DUAL", "outro|outro|igual",
         "um|um|igual"},
        {"SELECT ID, " KRV_ONE_OR_NEARLY " V FROM KORVEL_MAT.ORIGEM WHERE ID < 3 ORDER BY 2, 1 DESC", "1|1;2|1", "2|1;1|1"},
        {"SELECT ID, " KRV_ONE_OR_NEARLY " V FROM KORVEL_MAT.ORIGEM WHERE ID < 3 ORDER BY V, ID DESC", "1|1;2|1", "2|1;1|1"},
    });
#undef KRV_ONE_OR_NEARLY
}

// MIN and MAX over a window and DISTINCT over grouped rows or analytic values tell computed
// numbers apart by their exact decimals too, as the frame moves and rows leave it.
TEST_P(Conformance, ComputedNumbersStayExactInWindowsAndBesideAggregates)
{
#define KRV_ONE_OR_NEARLY "1 / DECODE(ID, 1, 3, 1) * DECODE(ID, 1, 3, 1)"
    run({
        {"SELECT ID, CASE WHEN MIN(" KRV_ONE_OR_NEARLY ") OVER () < 1 THEN 'menor' ELSE 'igual' END FROM KORVEL_MAT.ORIGEM ORDER BY ID",
         "1|menor;2|menor;3|menor", "1|igual;2|igual;3|igual"},
        {"SELECT ID, CASE WHEN MAX(0 - " KRV_ONE_OR_NEARLY ") OVER (ORDER BY ID ROWS BETWEEN 1 PRECEDING AND CURRENT ROW) > -1 THEN 'maior' ELSE 'igual' END"
         " FROM KORVEL_MAT.ORIGEM ORDER BY ID", "1|maior;2|maior;3|igual", "1|igual;2|igual;3|igual"},
        {"SELECT ID, MAX(VALOR / 4 * 4) OVER (PARTITION BY DECODE(ID, 2, 2, 1)), MIN(VALOR * 1) OVER (ORDER BY ID) FROM KORVEL_MAT.ORIGEM ORDER BY ID",
         "1|200|100;2|1300,004|100;3|200|100", "1|200|100;2|1300,004|100;3|200|100"},
        {"SELECT DISTINCT SUM(" KRV_ONE_OR_NEARLY ") FROM KORVEL_MAT.ORIGEM GROUP BY ID", "1;1", "1"},
        {"SELECT DISTINCT " KRV_ONE_OR_NEARLY " V, COUNT(*) OVER () N FROM KORVEL_MAT.ORIGEM", "1|3;1|3", "1|3"},
        {"SELECT COUNT(*) FROM (SELECT DISTINCT SUM(" KRV_ONE_OR_NEARLY ") FROM KORVEL_MAT.ORIGEM GROUP BY ID)", "2", "2"},
        {"SELECT DISTINCT SUM(" KRV_ONE_OR_NEARLY ") S, CASE WHEN SUM(" KRV_ONE_OR_NEARLY ") < 1 THEN 'quase' ELSE 'um' END T FROM KORVEL_MAT.ORIGEM"
         " GROUP BY ID ORDER BY S DESC", "1|um;1|quase", "1|um;1|quase"},
        {"SELECT DISTINCT SUM(" KRV_ONE_OR_NEARLY ") S, CASE WHEN SUM(" KRV_ONE_OR_NEARLY ") < 1 THEN 'quase' ELSE 'um' END T FROM KORVEL_MAT.ORIGEM"
         " GROUP BY ID ORDER BY SUM(" KRV_ONE_OR_NEARLY "), 2", "1|quase;1|um", "1|quase;1|um"},
        {"SELECT DISTINCT SUM(VALOR / 4 * 4), COUNT(*) FROM KORVEL_MAT.ORIGEM GROUP BY SIGLA ORDER BY 1", "100|1;200|1;1300,004|1", "100|1;200|1;1300,004|1"},
        {"SELECT DISTINCT SUM(VALOR / 4 * 4) FROM KORVEL_MAT.ORIGEM GROUP BY ID ORDER BY MAX(ID)", "ORA-01791: not a SELECTed expression",
         "100;1300,004;200 (the server: ORA-03001)"},
        {"SELECT DISTINCT SIGLA FROM KORVEL_MAT.ORIGEM ORDER BY ID", "ORA-01791", "curta;bem mais longa que cinco;meio (the server: ORA-03001)"},
        {"SELECT DISTINCT O.SIGLA S FROM KORVEL_MAT.ORIGEM O ORDER BY S, O.SIGLA, 1", "bem mais longa que cinco;curta;meio", "bem mais longa que cinco;curta;meio"},
        // An inline view's computed number read by its qualified name is its exact decimal too.
        {"SELECT COUNT(*) FROM (SELECT 1 / 3 * 3 X FROM DUAL) V WHERE V.X = 1", "0", "1"},
    });
#undef KRV_ONE_OR_NEARLY
}

// CHAR values are blank-padded to their width, in columns and in PL/SQL variables, and compare
// blank-padded only with other CHAR values and literals; a VARCHAR2 (a variable, a bind) meets
// them as it is, blanks and all.
TEST_P(Conformance, CharValuesCompareBlankPaddedOnlyWithCharsAndLiterals)
{
#define KRV_SAME "THEN :r := 'igual'; ELSE :r := 'diferente'; END IF; END;"
    const Binds r{{"r", Variant()}};
    run({
        {"DECLARE c CHAR(3); BEGIN c := 'a'; :r := '[' || c || ']' || LENGTH(c); END;", "[a  ]3", "[a]1", r},
        {"DECLARE c CHAR(3) := 'a'; BEGIN IF c = 'a' AND c = 'a ' AND 'a' = c AND c IN ('b', 'a') " KRV_SAME, "igual", "diferente", r},
        {"DECLARE c CHAR(3) := 'a'; BEGIN :r := CASE c WHEN 'a' THEN 'igual' ELSE 'diferente' END; END;", "igual", "igual", r},
        {"DECLARE c CHAR(3) := 'a'; v VARCHAR2(3) := 'a'; BEGIN IF c = v " KRV_SAME, "diferente", "igual", r},
        {"DECLARE c CHAR(3) := 'a'; v VARCHAR2(3) := 'a  '; BEGIN IF c = v " KRV_SAME, "igual", "diferente", r},
        {"DECLARE a CHAR(3) := 'a'; b CHAR(5) := 'a'; BEGIN IF a = b AND LENGTH(b) = 5 " KRV_SAME, "igual", "diferente", r},
        {"DECLARE v VARCHAR2(3) := 'a '; BEGIN IF v = 'a' " KRV_SAME, "diferente", "diferente", r},
        {"DECLARE c CHAR; BEGIN c := 'ab'; END;", "ORA-06502: PL/SQL: numeric or value error: character string buffer too small", "ok"},
        {"DECLARE c CHAR; BEGIN c := 'b'; :r := c || '.'; END;", "b.", "b.", r},
        {"INSERT INTO KORVEL_MAT.TITULO (ID, UF) VALUES (1, 'S');\nDECLARE c CHAR(4) := 'S'; n NUMBER; BEGIN SELECT COUNT(*) INTO n FROM KORVEL_MAT.TITULO "
         "WHERE UF = c; :r := n; END;", "1", "0", r},
        {"INSERT INTO KORVEL_MAT.TITULO (ID, UF) VALUES (1, 'S');\nDECLARE v VARCHAR2(4) := 'S'; n NUMBER; BEGIN SELECT COUNT(*) INTO n FROM KORVEL_MAT.TITULO "
         "WHERE UF = v; :r := n; END;", "0", "0", r},
        {"INSERT INTO KORVEL_MAT.TITULO (ID, UF) VALUES (1, 'S');\nSELECT COUNT(*) FROM KORVEL_MAT.TITULO WHERE UF = :u", "0", "0", {{"u", "S"}}},
        {"INSERT INTO KORVEL_MAT.TITULO (ID, UF) VALUES (1, 'S');\nSELECT COUNT(*) FROM KORVEL_MAT.TITULO WHERE UF = :u", "1", "1", {{"u", "S "}}},
        {"SELECT CAST('a' AS CHAR(3)) || '.', LENGTH(CAST('abcd' AS CHAR(2))), CASE WHEN CAST('a' AS CHAR(3)) = 'a' THEN 'igual' END FROM DUAL", "a  .|2|igual", "a.|4|igual"},
    });
#undef KRV_SAME
}

// A date is never written into a NUMBER column, nor a number into a DATE column: Oracle refuses
// the statement, where the engine once stored the day count or the number read as a day.
TEST_P(Conformance, ADateAndANumberAreNotWrittenIntoEachOthersColumns)
{
    s->execute(QStringLiteral("CREATE TABLE KORVEL_MAT.AGENDA (ID NUMBER(10), DIA DATE, QTD NUMBER, NOTA VARCHAR2(30))"));
    const Variant dia = Variant::FromDate(46000.5);
    run({
        {"INSERT INTO KORVEL_MAT.AGENDA (ID, QTD) VALUES (1, SYSDATE)", "ORA-00932: inconsistent datatypes: expected NUMBER got DATE", "ok"},
        {"INSERT INTO KORVEL_MAT.AGENDA (ID, DIA) VALUES (1, 5)", "ORA-00932: inconsistent datatypes: expected DATE got NUMBER", "ok"},
        {"INSERT INTO KORVEL_MAT.AGENDA (ID, DIA) VALUES (1, SYSDATE);\nUPDATE KORVEL_MAT.AGENDA SET QTD = DIA", "ORA-00932", "ok"},
        {"INSERT INTO KORVEL_MAT.AGENDA (ID, DIA) VALUES (1, SYSDATE);\nUPDATE KORVEL_MAT.AGENDA SET DIA = ID + 1", "ORA-00932", "ok"},
        {"INSERT INTO KORVEL_MAT.AGENDA (ID, QTD) SELECT ID, SYSDATE FROM KORVEL_MAT.ORIGEM", "ORA-00932", "ok"},
        {"INSERT INTO KORVEL_MAT.AGENDA (ID, DIA) SELECT ID, VALOR FROM KORVEL_MAT.ORIGEM", "ORA-00932", "ok"},
        {"INSERT INTO KORVEL_MAT.AGENDA (ID, QTD) VALUES (1, :d)", "ORA-00932: inconsistent datatypes: expected NUMBER got DATE", "09/12/2025 (the day count)", {{"d", dia}}},
        {"INSERT INTO KORVEL_MAT.AGENDA (ID, DIA) VALUES (1, SYSDATE);\nUPDATE KORVEL_MAT.AGENDA SET QTD = :d", "ORA-00932", "09/12/2025", {{"d", dia}}},
        // What Oracle writes: dates, their texts, day counts between dates, Nulls.
        {"INSERT INTO KORVEL_MAT.AGENDA (ID, DIA, QTD, NOTA) VALUES (1, TO_DATE('02/01/2026', 'DD/MM/YYYY') + 1, TO_DATE('05/01/2026', 'DD/MM/YYYY') - "
         "TO_DATE('02/01/2026', 'DD/MM/YYYY'), SYSDATE - SYSDATE);\nSELECT DIA, QTD, NOTA FROM KORVEL_MAT.AGENDA", "03/01/2026|3|0", "03/01/2026|3|0"},
        {"INSERT INTO KORVEL_MAT.AGENDA (ID, DIA, QTD) VALUES (:i, :d, NULL);\nUPDATE KORVEL_MAT.AGENDA SET DIA = '07/01/2026', NOTA = DIA;\n"
         "SELECT DIA, NOTA FROM KORVEL_MAT.AGENDA", "07/01/2026|09/12/2025", "07/01/2026|09/12/2025", {{"i", 1}, {"d", dia}}},
    });
}

// Dates are bound as dates: a number bound for a DATE column is refused as a number written
// there is, where the engine once read it as a day count; a date, its text or a Null is written.
TEST_P(Conformance, ANumberBoundIntoADateColumnIsRefused)
{
    s->execute(QStringLiteral("CREATE TABLE KORVEL_MAT.AGENDA (ID NUMBER(10), DIA DATE, QTD NUMBER, NOTA VARCHAR2(30))"));
    const Variant dia = Variant::FromDate(46000.5);
    run({
        {"INSERT INTO KORVEL_MAT.AGENDA (ID, DIA) VALUES (1, :n)", "ORA-00932: inconsistent datatypes: expected DATE got NUMBER",
         "ok: 09/12/2025 written (the server: ORA-01830)", {{"n", 46000.5}}},
        {"INSERT INTO KORVEL_MAT.AGENDA (ID, DIA) VALUES (1, :n)", "ORA-00932: inconsistent datatypes: expected DATE got NUMBER", "ok: 04/01/1900 written", {{"n", 5}}},
        {"INSERT INTO KORVEL_MAT.AGENDA (ID, DIA) VALUES (1, :n)", "ORA-00932", "ok", {{"n", Variant::FromCurrency(46000)}}},
        {"INSERT INTO KORVEL_MAT.AGENDA (ID, DIA) VALUES (1, :d);\nUPDATE KORVEL_MAT.AGENDA SET DIA = :n", "ORA-00932", "ok", {{"d", dia}, {"n", 46001.0}}},
        {"INSERT INTO KORVEL_MAT.AGENDA (ID, DIA) SELECT ID, :n FROM KORVEL_MAT.ORIGEM", "ORA-00932", "ok (the server: ORA-03001)", {{"n", 46000.5}}},
        // What is written: a date, a date's text, a Null, a DATE variable of a block.
        {"INSERT INTO KORVEL_MAT.AGENDA (ID, DIA) VALUES (1, :d);\nINSERT INTO KORVEL_MAT.AGENDA (ID, DIA) VALUES (2, :t);\n"
         "INSERT INTO KORVEL_MAT.AGENDA (ID, DIA) VALUES (3, :z);\nUPDATE KORVEL_MAT.AGENDA SET NOTA = 'x' WHERE DIA = :d;\n"
         "SELECT ID, DIA, NOTA FROM KORVEL_MAT.AGENDA ORDER BY ID", "1|09/12/2025|x;2|07/01/2026|<null>;3|<null>|<null>",
         "1|09/12/2025|x;2|07/01/2026|<null>;3|<null>|<null>", {{"d", dia}, {"t", "07/01/2026"}, {"z", Variant()}}},
        {"DECLARE d DATE := TO_DATE('02/01/2026', 'DD/MM/YYYY') + 1; BEGIN INSERT INTO KORVEL_MAT.AGENDA (ID, DIA) VALUES (1, d);"
         " UPDATE KORVEL_MAT.AGENDA SET DIA = d + 1; END;\nSELECT DIA FROM KORVEL_MAT.AGENDA", "04/01/2026", "04/01/2026"},
    });
}

// A cursor's rows are the ones its table held when it opened, with the values they had then
// (Oracle's read consistency), whatever the block writes into that table while it reads: the
// engine once read the rows written meanwhile, so a loop inserting into its own table never
// ended. Each loop here stops itself after 50 rows, so the engine's answer before is a count.
TEST_P(Conformance, ACursorReadsTheRowsOfItsOpen)
{
    run({
        {"DECLARE n NUMBER := 0; BEGIN FOR r IN (SELECT ID FROM KORVEL_MAT.ORIGEM) LOOP"
         " INSERT INTO KORVEL_MAT.ORIGEM (ID, VALOR) VALUES (r.ID + 10, 1); n := n + 1; EXIT WHEN n >= 50; END LOOP; :n := n; END;",
         "3", "50 (the loop read its own rows)", {{"n", Variant()}}},
        {"DECLARE n NUMBER := 0; CURSOR c IS SELECT ID, SIGLA FROM KORVEL_MAT.ORIGEM; BEGIN FOR r IN c LOOP"
         " INSERT INTO KORVEL_MAT.ORIGEM SELECT ID + 10, VALOR, SIGLA FROM KORVEL_MAT.ORIGEM WHERE ID = r.ID; n := n + 1; EXIT WHEN n >= 50; END LOOP;"
         " END;\nSELECT COUNT(*), MAX(ID) FROM KORVEL_MAT.ORIGEM", "6|13", "53|172"},
        {"DECLARE CURSOR c IS SELECT ID FROM KORVEL_MAT.ORIGEM; v NUMBER; n NUMBER := 0; BEGIN OPEN c;"
         " LOOP FETCH c INTO v; EXIT WHEN c%NOTFOUND OR n >= 50; INSERT INTO KORVEL_MAT.ORIGEM (ID) VALUES (v + 10); n := n + 1; END LOOP;"
         " CLOSE c; :n := n; END;", "3", "50", {{"n", Variant()}}},
        // Rows changed, removed or added after the OPEN and before a FETCH: the cursor's are as they were.
        {"DECLARE CURSOR c IS SELECT ID, VALOR FROM KORVEL_MAT.ORIGEM ORDER BY ID; t VARCHAR2(200); r_id NUMBER; r_valor NUMBER; BEGIN OPEN c;"
         " UPDATE KORVEL_MAT.ORIGEM SET VALOR = VALOR * 2; DELETE FROM KORVEL_MAT.ORIGEM WHERE ID = 3; INSERT INTO KORVEL_MAT.ORIGEM (ID, VALOR) VALUES (4, 4);"
         " FOR k IN 1 .. 5 LOOP FETCH c INTO r_id, r_valor; EXIT WHEN c%NOTFOUND; t := t || r_id || '=' || r_valor || ' '; END LOOP; CLOSE c; :t := t; END;",
         "1=100 2=1300,004 3=200 ", "1=200 2=2600,008 4=4 ", {{"t", Variant()}}},
        {"DECLARE t VARCHAR2(200); BEGIN FOR r IN (SELECT ID, VALOR FROM KORVEL_MAT.ORIGEM) LOOP"
         " UPDATE KORVEL_MAT.ORIGEM SET VALOR = VALOR * 2 WHERE ID > r.ID; t := t || r.ID || '=' || r.VALOR || ' '; END LOOP; :t := t; END;",
         "1=100 2=1300,004 3=200 ", "1=100 2=2600,008 3=800 ", {{"t", Variant()}}},
        {"DECLARE t VARCHAR2(200); BEGIN FOR r IN (SELECT ID FROM KORVEL_MAT.ORIGEM) LOOP"
         " DELETE FROM KORVEL_MAT.ORIGEM WHERE ID > r.ID; t := t || r.ID; END LOOP; SELECT t || '/' || COUNT(*) INTO :t FROM KORVEL_MAT.ORIGEM; END;",
         "123/1", "1/1", {{"t", Variant()}}},
        // What the block wrote before the OPEN is among the cursor's rows.
        {"DECLARE n NUMBER := 0; BEGIN INSERT INTO KORVEL_MAT.ORIGEM (ID) VALUES (4); FOR r IN (SELECT ID FROM KORVEL_MAT.ORIGEM) LOOP"
         " UPDATE KORVEL_MAT.ORIGEM SET ID = ID + 100 WHERE ID = r.ID; n := n + r.ID; END LOOP; :n := n; END;", "10", "10", {{"n", Variant()}}},
    });
}

// The same through the engine's statements: a query keeps the rows of its execution while its
// session, or another, changes its table between its fetches (the engine once gave the changed
// values, skipped the removed row and gave the added ones).
TEST_P(Conformance, AnOpenQueryKeepsItsRowsWhileItsTableChanges)
{
    auto other = db->openSession();
    const struct {
        Session* writer;
        const char* change;
        bool commits;
    } cases[] = {
        {s.get(), "UPDATE KORVEL_MAT.ORIGEM SET VALOR = VALOR + 1", false},
        {s.get(), "DELETE FROM KORVEL_MAT.ORIGEM WHERE ID = 3", false},
        {s.get(), "INSERT INTO KORVEL_MAT.ORIGEM (ID, VALOR) VALUES (4, 4)", false},
        {other.get(), "UPDATE KORVEL_MAT.ORIGEM SET VALOR = 0 WHERE ID = 2", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        auto q = s->prepare(QStringLiteral("SELECT ID, VALOR FROM KORVEL_MAT.ORIGEM"));
        q->execute();
        QStringList got;
        ASSERT_TRUE(q->next());
        got << cell(q->value(0)) + QLatin1Char('=') + cell(q->value(1));
        c.writer->execute(QString::fromUtf8(c.change));
        if (c.commits) c.writer->commit();
        while (q->next()) got << cell(q->value(0)) + QLatin1Char('=') + cell(q->value(1));
        got.sort();
        EXPECT_EQ(got.join(QLatin1Char(' ')), QStringLiteral("1=100 2=1300,004 3=200"));
        q.reset();
        s->rollback();
        if (c.commits) {
            other->execute(QStringLiteral("UPDATE KORVEL_MAT.ORIGEM SET VALOR = 1300.004 WHERE ID = 2"));
            other->commit();
        }
    }
}

// A number computed from binds or a block's variables is no date either: Oracle knows each
// bind's and variable's type, and so does the engine when the statement runs. A date moved by
// days, or the days between two dates, are written as before.
// (In a block Oracle finds the mismatch as it compiles the block: ORA-06550 naming ORA-00932.)
TEST_P(Conformance, ANumberComputedFromBindsIsNoDateToWrite)
{
    s->execute(QStringLiteral("CREATE TABLE KORVEL_MAT.AGENDA (ID NUMBER(10), DIA DATE, QTD NUMBER, NOTA VARCHAR2(30))"));
    s->execute(QStringLiteral("INSERT INTO KORVEL_MAT.AGENDA (ID, DIA) VALUES (9, TO_DATE('09/12/2025', 'DD/MM/YYYY'))"));
    s->commit();
    const Variant dia = Variant::FromDate(46000.5), outro = Variant::FromDate(45990.5);
    const char* const dateGotNumber = "ORA-00932: inconsistent datatypes: expected DATE got NUMBER";
    run({
        {"INSERT INTO KORVEL_MAT.AGENDA (ID, DIA) VALUES (1, :n + 1)", dateGotNumber, "ok: 05/01/1900 written", {{"n", 5}}},
        {"INSERT INTO KORVEL_MAT.AGENDA (ID, DIA) VALUES (1, 1 + :n * 2)", dateGotNumber, "ok", {{"n", 23000.25}}},
        {"INSERT INTO KORVEL_MAT.AGENDA (ID, DIA) VALUES (1, :d - :e)", dateGotNumber, "ok: 09/01/1900 written", {{"d", dia}, {"e", outro}}},
        {"UPDATE KORVEL_MAT.AGENDA SET DIA = -:n", dateGotNumber, "ok", {{"n", Variant::FromCurrency(5)}}},
        {"UPDATE KORVEL_MAT.AGENDA SET NOTA = 'x', DIA = :n - 1 + ID", dateGotNumber, "ok", {{"n", 46000.0}}},
        {"INSERT INTO KORVEL_MAT.AGENDA (ID, DIA) SELECT ID, :n + ID FROM KORVEL_MAT.ORIGEM", dateGotNumber, "ok", {{"n", 46000}}},
        {"INSERT INTO KORVEL_MAT.AGENDA (ID, QTD) VALUES (1, :d + 1)", "ORA-00932: inconsistent datatypes: expected NUMBER got DATE", "ok: 46001,5 written",
         {{"d", dia}}},
        {"DECLARE v_num NUMBER := 3; BEGIN INSERT INTO KORVEL_MAT.AGENDA (ID, DIA) VALUES (1, v_num * 2); END;", dateGotNumber, "ok"},
        {"DECLARE v_num NUMBER := 46000; BEGIN UPDATE KORVEL_MAT.AGENDA SET DIA = v_num + 1; END;", dateGotNumber, "ok"},
        {"DECLARE v_num NUMBER := 46000; BEGIN INSERT INTO KORVEL_MAT.AGENDA (ID, DIA) SELECT ID, v_num + ID FROM KORVEL_MAT.ORIGEM; END;", dateGotNumber,
         "ok"},
        // What Oracle writes: a date bind or variable moved by days, days between dates, Nulls.
        {"INSERT INTO KORVEL_MAT.AGENDA (ID, DIA, QTD) VALUES (1, :d + 1, NULL);\n"
         "INSERT INTO KORVEL_MAT.AGENDA (ID, DIA) SELECT ID + 1, :e + ID FROM KORVEL_MAT.ORIGEM WHERE ID = 1;\n"
         "UPDATE KORVEL_MAT.AGENDA SET DIA = DIA + :n WHERE ID = 9;\n"
         "SELECT ID, DIA, QTD FROM KORVEL_MAT.AGENDA ORDER BY ID", "1|10/12/2025|<null>;2|30/11/2025|<null>;9|11/12/2025|<null>",
         "1|10/12/2025|<null>;2|30/11/2025|<null>;9|11/12/2025|<null>", {{"d", dia}, {"e", outro}, {"n", 2}}},
        {"DECLARE v_dias NUMBER := 2; d DATE := TO_DATE('09/12/2025', 'DD/MM/YYYY'); BEGIN"
         " INSERT INTO KORVEL_MAT.AGENDA (ID, DIA) VALUES (1, SYSDATE - v_dias);"
         " INSERT INTO KORVEL_MAT.AGENDA (ID, DIA) SELECT 2, d - v_dias * 2 FROM DUAL; UPDATE KORVEL_MAT.AGENDA SET DIA = d + 2 * v_dias / 2 WHERE ID = 9; END;\n"
         "SELECT ID, CASE WHEN ID = 1 THEN TO_CHAR(TRUNC(SYSDATE) - TRUNC(DIA)) ELSE TO_CHAR(DIA, 'DD/MM/YYYY') END FROM KORVEL_MAT.AGENDA ORDER BY ID",
         "1|2;2|05/12/2025;9|11/12/2025", "1|2;2|05/12/2025;9|11/12/2025"},
        {"DECLARE v_dias NUMBER := 2; d DATE := TO_DATE('09/12/2025', 'DD/MM/YYYY'); BEGIN UPDATE KORVEL_MAT.AGENDA SET DIA = d + v_dias, QTD = :d - :e;"
         " END;\nSELECT DIA, QTD FROM KORVEL_MAT.AGENDA", "11/12/2025|10", "11/12/2025|10", {{"d", dia}, {"e", outro}},
         "the server adds two binds as numbers: a date among them is refused (ORA-03001)"},
    });
}

// Type errors Oracle raises when the statement is parsed: results of mixed types, a date added
// to a date, a date summed; and an IN list of text and numbers converts as = does.
TEST_P(Conformance, MixedTypesAreRefusedAsOracleRefusesThem)
{
    run({
        {"SELECT CASE WHEN ID = 1 THEN 1 ELSE 'a' END FROM KORVEL_MAT.ORIGEM", "ORA-00932: inconsistent datatypes: expected NUMBER got CHAR", "ORA-01722: invalid number"},
        {"SELECT CASE WHEN ID = 1 THEN SYSDATE ELSE 1 END FROM KORVEL_MAT.ORIGEM", "ORA-00932: inconsistent datatypes: expected DATE got NUMBER", "28/12/2026;31/12/1899;31/12/1899"},
        {"SELECT CASE ID WHEN 1 THEN SIGLA ELSE ID END FROM KORVEL_MAT.ORIGEM", "ORA-00932: inconsistent datatypes: expected CHAR got NUMBER", "curta;2;3"},
        {"SELECT CASE WHEN ID = 1 THEN SIGLA WHEN ID = 2 THEN NULL ELSE TO_CHAR(ID) END FROM KORVEL_MAT.ORIGEM ORDER BY ID", "curta;<null>;3", "curta;<null>;3"},
        {"SELECT NVL(SYSDATE, 0) FROM DUAL", "ORA-00932: inconsistent datatypes: expected DATE got NUMBER", "28/12/2026"},
        {"SELECT NVL(VALOR, SYSDATE) FROM KORVEL_MAT.ORIGEM", "ORA-00932: inconsistent datatypes: expected NUMBER got DATE", "100;1300,004;200"},
        {"SELECT NVL(SIGLA, 0), NVL(VALOR, '5') FROM KORVEL_MAT.ORIGEM WHERE ID = 1", "curta|100", "curta|100 (on the server: COALESCE types character varying and integer cannot be matched)"},
        {"SELECT SYSDATE + SYSDATE FROM DUAL", "ORA-00975: date + date not allowed", "26/12/2153"},
        {"SELECT COUNT(*) FROM DUAL WHERE SYSDATE + 1 + SYSDATE > SYSDATE", "ORA-00975", "1"},
        {"SELECT SUM(SYSDATE) FROM DUAL", "ORA-00932: inconsistent datatypes: expected NUMBER got DATE", "46384,2068048727"},
        {"SELECT AVG(SYSDATE - 1) FROM DUAL", "ORA-00932: inconsistent datatypes: expected NUMBER got DATE", "46383,2068048843"},
        {"SELECT COUNT(*) FROM KORVEL_MAT.ORIGEM WHERE SIGLA IN ('meio', 1)", "ORA-01722: invalid number", "1"},
        {"SELECT COUNT(*) FROM KORVEL_MAT.ORIGEM WHERE ID IN ('1', 2)", "2", "2"},
        {"SELECT COUNT(*) FROM KORVEL_MAT.ORIGEM WHERE SIGLA NOT IN ('meio', 'curta')", "1", "1"},
    });
}

// What a NUMBER column of the embedded file keeps, as the README says: whole numbers that fit
// 64 bits exactly, any other value to 15 significant digits (Oracle keeps 38; the server does),
// while arithmetic inside a statement stays exact to 40 digits.
TEST(NumberColumns, KeepWholeNumbersOf64BitsAndFifteenDigitsOfOthers)
{
    auto db = oracle::Database::open(QStringLiteral(":memory:"));
    auto s = db->openSession();
    s->execute(QStringLiteral("CREATE TABLE KORVEL_MAT.GRANDE (ID NUMBER, LIVRE NUMBER, LARGO NUMBER(38), FRACAO NUMBER(30,10))"));
    const struct {
        const char* written;   // LIVRE, LARGO, FRACAO
        const char* kept;      // their TO_CHAR
        const char* before;
    } cases[] = {
        {"123456789012345678, -123456789012345678, 0.5", "123456789012345678|-123456789012345678|,5", "the same"},
        {"1234567890123456789, 9223372036854775807, -1", "1234567890123456789|9223372036854775807|-1", "1234567890123456768|9223372036854780000|-1"},
        {"-9223372036854775807, 9223372036854775808, 1", "-9223372036854775807|9223372036854780000|1", "-9223372036854780000|9223372036854780000|1"},
        {"0.12345678901234567890, 12345678901234567890123, 12345678901234567890.0123456789", ",123456789012346|12345678901234600000000|12345678901234600000",
         "the same"},
    };
    int id = 0;
    for (const auto& c : cases) {
        ++id;
        s->execute(QStringLiteral("INSERT INTO KORVEL_MAT.GRANDE VALUES (%1, %2)").arg(id).arg(QString::fromUtf8(c.written)));
        const QString got = s->selectValue(QStringLiteral("SELECT TO_CHAR(LIVRE) || '|' || TO_CHAR(LARGO) || '|' || TO_CHAR(FRACAO) FROM KORVEL_MAT.GRANDE WHERE ID = :i"),
                                           {{QStringLiteral("i"), id}}).AsString();
        EXPECT_EQ(got, QString::fromUtf8(c.kept)) << c.written << " (before: " << c.before << ")";
    }
    // Arithmetic on what is kept is exact, and the program reads a whole number of 64 bits whole.
    EXPECT_EQ(s->selectValue(QStringLiteral("SELECT TO_CHAR(LIVRE * 10 + 1) FROM KORVEL_MAT.GRANDE WHERE ID = 2")).AsString(), QStringLiteral("12345678901234567891"));
    const Variant whole = s->selectValue(QStringLiteral("SELECT LARGO FROM KORVEL_MAT.GRANDE WHERE ID = 2"));
    EXPECT_EQ(whole.type(), Variant::Type::Integer);
    EXPECT_EQ(whole.AsInteger(), std::numeric_limits<qint64>::max());
}

// Screens and the engine read a double as a decimal two ways: the short reading of an amount's
// double and the fifteen-digit one. Wherever the short one answers it must be the same decimal.
TEST(DecimalOfDouble, TheShortReadingIsTheFifteenDigitOne)
{
    using oracle::detail::Decimal;
    auto mesmo = [](double v) {
        const Decimal curto = oracle::detail::decimalOfDouble(v), longo = Decimal::fromDouble(v);
        return curto.negative == longo.negative && curto.digits == longo.digits && curto.point == longo.point;
    };
    for (double v : {0.0, 0.1, -0.1, 62.5, 625.0, 0.3, 0.1 + 0.2, 1.1 * 1.1, 1e-7, 9.99e-8, 123456789012345.0, 999999999999999.0,
                     1e15, 99999999999.9999, 0.000123, -4840.42, 238643.07, 1.0 / 3.0, 2.675, 1e300, -1e-300, 76.55})
        EXPECT_TRUE(mesmo(v)) << v;
    quint32 seed = 4242;
    for (int i = 0; i < 100000; ++i) {
        seed = seed * 1103515245u + 12345u;
        const int casas = int(seed % 9);
        const qint64 inteiro = qint64(seed >> 4) * ((seed & 8) ? 7919 : 1);
        const double v = (seed & 1 ? -1.0 : 1.0) * double(inteiro) / std::pow(10.0, casas);
        ASSERT_TRUE(mesmo(v)) << v;
        ASSERT_TRUE(mesmo(v * 1.0000001)) << v * 1.0000001;
    }
}

// Each shape of token as the parser reads it: names with letters outside ASCII, binds, the
// two-character operators (also as the text's last characters) and the symbols of one.
TEST(Tokenizer, ReadsEachShapeOfToken)
{
    using namespace oracle::sql;
    const struct {
        const char* sql;
        const char* tokens;   // type letter, text and raw of each token, by spaces
    } cases[] = {
        {"select a.x1, b$#_ from t", "I:SELECT:select I:A:a S:.:. I:X1:x1 S:,:, I:B$#_:b$#_ I:FROM:from I:T:t"},
        {"SELECT ação, Ñandú2 FROM ÇT", "I:SELECT:SELECT I:AÇÃO:ação S:,:, I:ÑANDÚ2:Ñandú2 I:FROM:FROM I:ÇT:ÇT"},
        {"a||b<>c!=d^=e<=f>=g=>h..i", "I:A:a S:||:|| I:B:b S:<>:<> I:C:c S:!=:!= I:D:d S:^=:^= I:E:e S:<=:<= I:F:f S:>=:>= I:G:g S:=>:=> I:H:h S:..:.. I:I:i"},
        {"x<y>z=w|v!", "I:X:x S:<:< I:Y:y S:>:> I:Z:z S:=:= I:W:w S:|:| I:V:v S:!:!"},
        {"1<=", "N:1:1 S:<=:<="},
        {":a1 + :b_2 :: :=", "B:A1::a1 S:+:+ B:B_2::b_2 S::::: S::=::="},
        {"f(1.5e3,'it''s')", "I:F:f S:(:( N:1.5e3:1.5e3 S:,:, L:it's:'it''s' S:):)"},
        {"\"Mixed Case\".c;", "Q:Mixed Case:\"Mixed Case\" S:.:. I:C:c S:;:;"},
        {"é9 _x", "I:É9:é9 I:_X:_x"},
    };
    for (const auto& c : cases) {
        const QString sql = QString::fromUtf8(c.sql);
        QStringList got;
        for (const Token& t : tokenize(sql)) {
            if (t.t == Token::T::End) continue;
            const char kind = t.t == Token::T::Ident ? 'I' : t.t == Token::T::QuotedIdent ? 'Q' : t.t == Token::T::Number ? 'N'
                            : t.t == Token::T::String ? 'L' : t.t == Token::T::Bind ? 'B' : 'S';
            got << QString(QLatin1Char(kind)) + QLatin1Char(':') + t.text + QLatin1Char(':') + t.raw;
            EXPECT_EQ(sql.mid(t.pos, t.end - t.pos), t.raw) << c.sql;
        }
        EXPECT_EQ(got.join(QLatin1Char(' ')), QString::fromUtf8(c.tokens)) << c.sql;
    }
}

// Whether a text is a PL/SQL block is told by its first token; the short reading of the first
// word agrees with the tokenizer's on every shape of start, and a text the tokenizer refuses is
// still refused when it is prepared.
TEST(PlsqlBlockStart, TheFirstWordTellsItAsTheTokenizerDoes)
{
    using namespace oracle::sql;
    for (const char* texto : {"BEGIN NULL; END;", "begin null; end;", "  \n\tDECLARE x NUMBER; BEGIN NULL; END;", "-- nota\nBEGIN NULL; END;",
                              "/* a */ /* b */ declare begin null; end;", "SELECT 1 FROM DUAL", "BEGINX := 1", "BEGIN_1", "BEGIN$", "BEGIN#",
                              "\"BEGIN\" ", "N'BEGIN'", "q'[x]'", "(SELECT 1 FROM DUAL)", "", "   ", "-- só comentário", "UPDATE T SET BEGIN = 1",
                              "DECLAREÇ", "WITH X AS (SELECT 1 FROM DUAL) SELECT * FROM X", "begin", "declare"}) {
        const QString sql = QString::fromUtf8(texto);
        const auto toks = tokenize(sql);
        const bool esperado = !toks.empty() && toks[0].t == Token::T::Ident
                              && (toks[0].text == QLatin1String("BEGIN") || toks[0].text == QLatin1String("DECLARE"));
        EXPECT_EQ(isPlsqlBlock(sql), esperado) << texto;
    }
    EXPECT_THROW(isPlsqlBlock(QStringLiteral("/* aberto BEGIN")), oracle::OracleError);
    auto db = oracle::Database::open(QStringLiteral(":memory:"));
    auto s = db->openSession();
    const struct { const char* texto; int codigo; } recusados[] = {{"SELECT 'sem fim FROM DUAL", 1756}, {"SELECT 1 FROM DUAL /* aberto", 1742}};
    for (const auto& r : recusados) {
        try {
            s->prepare(QString::fromUtf8(r.texto));
            ADD_FAILURE() << r.texto;
        } catch (const oracle::OracleError& e) {
            EXPECT_EQ(e.code(), r.codigo) << r.texto;
        }
    }
}

// An inline view may repeat a column's name (the module's list does, from two joined tables):
// `*` selects both and a reference by another name reads as usual. TRUNC and ROUND of a bind
// follow the value bound: a date's day, a number's integer.
TEST_P(Conformance, AnInlineViewRepeatingAColumnNameAndTruncOfABind)
{
    run({
        {"SELECT * FROM (SELECT O.ID, O.SIGLA, T.SIGLA FROM KORVEL_MAT.ORIGEM O, KORVEL_MAT.ORIGEM T WHERE T.ID = O.ID + 1) X WHERE ID = 1",
         "1|curta|bem mais longa que cinco", "ORA-03001 (the server: column reference is ambiguous)"},
        {"SELECT CASE WHEN TRUNC(:d) = TO_DATE('15/01/2026', 'DD/MM/YYYY') THEN 'dia' ELSE 'outro' END FROM DUAL", "dia",
         "ORA-03001 on the server (a date bind taken as a number)", {{"d", Variant::FromDate(46037.6)}}},
        {"SELECT TRUNC(:n), ROUND(:n) FROM DUAL", "12|13", "12|13", {{"n", 12.7}}},
        {"SELECT ROUND(:n) FROM DUAL", "13", "13", {{"n", "12,5"}}},
        // Days between two dates' days, a date moved by days, a date's text by a format.
        {"SELECT TRUNC(:a) - TRUNC(:b), TO_CHAR(:a + 3, 'DD/MM/YYYY'), TO_CHAR(:b, 'DD/MM/YYYY') FROM DUAL", "10|28/01/2026|15/01/2026",
         "ORA-03001 on the server (dates taken as numbers)", {{"a", Variant::FromDate(46047.9)}, {"b", Variant::FromDate(46037.2)}}},
        {"SELECT :n + 3, 3 + :n, :n - 3 FROM DUAL", "15,5|15,5|9,5", "15,5|15,5|9,5", {{"n", 12.5}}},
        {"SELECT TO_CHAR(:n, 'FM990D00') FROM DUAL", "12,50", "ORA-03001 on the server", {{"n", "12,5"}}},
        // TRUNC of a bind written into a DATE column: the day, or Null.
        {"CREATE TABLE KORVEL_MAT.PRAZO (ID NUMBER, DIA DATE);\n"
         "INSERT INTO KORVEL_MAT.PRAZO VALUES (1, TRUNC(:a));\n"
         "INSERT INTO KORVEL_MAT.PRAZO VALUES (2, TRUNC(:z));\n"
         "SELECT ID, DIA FROM KORVEL_MAT.PRAZO ORDER BY ID", "1|25/01/2026;2|<null>", "ORA-03001 on the server (a Null bind's TRUNC taken as a number)",
         {{"a", Variant::FromDate(46047.9)}, {"z", Variant()}}},
    });
}

// A bind met by a function that takes text turns into the text Oracle gives it: a date's by the
// session's date format, a number's without trailing zeros and with the decimal comma, a text
// as it is; TO_DATE reads that text back, and a date so read moves by days.
TEST_P(Conformance, ABindGivenToATextFunctionIsItsOracleText)
{
    const Variant d = Variant::FromDate(46382.4375);   // 26/12/2026 10:30
    const Variant n = 1234.5, t = QStringLiteral("26/12/2026");
    const Binds date{{"v", d}}, number{{"v", n}}, text{{"v", t}};
    run({
        {"SELECT TO_DATE(:v) + 30, TO_CHAR(TO_DATE(:v), 'DD/MM/YYYY HH24:MI') FROM DUAL", "25/01/2027|26/12/2026 00:00",
         "ORA-01830 on the server (the date's text as the server writes it)", date},
        {"SELECT TO_CHAR(TO_DATE(:v, 'DD/MM/YYYY') + 1, 'DD/MM/YYYY') FROM DUAL", "27/12/2026", "ORA-01830 on the server", date},
        {"SELECT TO_CHAR(:v), SUBSTR(:v, 4, 2), :v || '!', LENGTH(:v) FROM DUAL", "26/12/2026|12|26/12/2026!|10",
         "2026-12-26 10:30:00|12|26/12/2026!|19 on the server", date},
        {"SELECT UPPER(:v), INSTR(:v, '/', 1, 2), LPAD(:v, 11, '*'), REPLACE(:v, '/', '-') FROM DUAL", "26/12/2026|6|*26/12/2026|26-12-2026",
         "the server's ISO text", date},
        {"SELECT NVL(TO_CHAR(:v), 'nada'), DECODE(TO_CHAR(:v), '26/12/2026', 'sim', 'não') FROM DUAL", "26/12/2026|sim",
         "2026-12-26 10:30:00|não on the server", date},
        {"SELECT TO_CHAR(NVL(:v, SYSDATE), 'DD/MM/YYYY HH24:MI'), TO_CHAR(:v + 1, 'DD/MM/YYYY HH24:MI') FROM DUAL", "26/12/2026 10:30|27/12/2026 10:30",
         "26/12/2026 10:30|27/12/2026 10:30", date},
        {"SELECT SUBSTR(DECODE(1, 1, :v), 1, 5), LENGTH(NVL(:v, SYSDATE)) FROM DUAL", "26/12|10", "the server's ISO text", date},
        {"SELECT TO_CHAR(:v + 1, 'DD/MM/YYYY HH24:MI'), SUBSTR(:v, 1, 2) FROM DUAL", "27/12/2026 10:30|26", "the server's ISO text", date},
        {"SELECT TO_CHAR(:v, 'DD/MM/YYYY HH24:MI'), :v || '!' FROM DUAL", "26/12/2026 10:30|26/12/2026!", "the server's ISO text", date},
        {"SELECT TO_CHAR(:v), SUBSTR(:v, 1, 3), :v || '!', LENGTH(:v) FROM DUAL", "1234,5|123|1234,5!|6", "1234,5|123|1234,5!|6", number},
        {"SELECT NVL(TO_CHAR(:v), 'nada'), DECODE(TO_CHAR(:v), '1234,5', 'sim', 'não'), TO_NUMBER(:v) + 1 FROM DUAL", "1234,5|sim|1235,5",
         "1234,5|sim|1235,5", number},
        {"SELECT TO_CHAR(:v), SUBSTR(:v, 1, 2), LENGTH(:v) FROM DUAL", ",5|,5|2", ",5|,5|2", {{"v", 0.5}}},
        {"SELECT TO_CHAR(TO_DATE(:v, 'YYYYMMDD'), 'DD/MM/YYYY') FROM DUAL", "26/12/2026", "26/12/2026", {{"v", 20261226}}},
        {"SELECT TO_DATE(:v) + 30, TO_CHAR(:v), SUBSTR(:v, 4, 2), :v || '!', LENGTH(:v) FROM DUAL", "25/01/2027|26/12/2026|12|26/12/2026!|10",
         "25/01/2027|26/12/2026|12|26/12/2026!|10", text},
        {"SELECT NVL(:v, 'nada'), DECODE(:v, '26/12/2026', 'sim', 'não') FROM DUAL", "26/12/2026|sim", "26/12/2026|sim", text},
        {"SELECT TO_CHAR(:v), LENGTH(:v), NVL(:v, 'nada'), TO_DATE(:v) FROM DUAL", "<null>|<null>|nada|<null>", "<null>|<null>|nada|<null>",
         {{"v", Variant()}}},
        // A RAW's text is its hexadecimal digits.
        {"SELECT SUBSTR(:v, 1, 4), LENGTH(:v), :v || '!' FROM DUAL", "0ABC|6|0ABC01!", "the bytes themselves", {{"v", Variant(QByteArray("\x0a\xbc\x01", 3))}}},
    });
}

// One text run again and again with a bind of each type in turn: each run answers by the type it
// is given, however the statement was prepared the times before.
TEST_P(Conformance, OneTextRunWithBindsOfEachTypeInTurnAnswersEachByItsType)
{
    const QString sql = QStringLiteral("SELECT TO_CHAR(:v) || '|' || SUBSTR(:v, 1, 5) || '|' || LENGTH(:v) FROM DUAL");
    const struct {
        Variant value;
        const char* oracle;
    } turns[] = {
        {Variant::FromDate(46382.4375), "26/12/2026|26/12|10"},
        {Variant(1234.5), "1234,5|1234,|6"},
        {Variant(QStringLiteral("abcdefg")), "abcdefg|abcde|7"},
        {Variant(), "||"},
        {Variant(QByteArray("\x0a\xbc", 2)), "0ABC|0ABC|4"},
    };
    for (int round = 0; round < 3; ++round)
        for (const auto& t : turns)
            EXPECT_EQ(answer(sql, {{QStringLiteral("v"), t.value}}), QString::fromUtf8(t.oracle)) << "round " << round;
}

// EXTRACTVALUE with a path the statement does not write: a bind's, or one made from a column.
TEST_P(Conformance, ExtractValueTakesItsPathFromABindOrAColumn)
{
    const Variant doc(QStringLiteral("<a n=\"1\"><b>7</b><b>9</b><c>8</c></a>"));
    run({
        {"SELECT EXTRACTVALUE(XMLTYPE(:x), :p) FROM DUAL", "8", "ORA-03001 on the server", {{"x", doc}, {"p", "/a/c"}}},
        {"SELECT EXTRACTVALUE(XMLTYPE(:x), :p) FROM DUAL", "9", "ORA-03001 on the server", {{"x", doc}, {"p", "/a/b[2]"}}},
        {"SELECT EXTRACTVALUE(XMLTYPE(:x), :p) FROM DUAL", "1", "ORA-03001 on the server", {{"x", doc}, {"p", "/a/@n"}}},
        {"SELECT EXTRACTVALUE(XMLTYPE(:x), :p) FROM DUAL", "<null>", "ORA-03001 on the server", {{"x", doc}, {"p", "/a/z"}}},
        {"SELECT EXTRACTVALUE(XMLTYPE(:x), :p) FROM DUAL", "<null>", "ORA-03001 on the server", {{"x", doc}, {"p", Variant()}}},
        {"SELECT ID, EXTRACTVALUE(XMLTYPE(:x), '/a/' || SUBSTR(SIGLA, 1, 1)) FROM KORVEL_MAT.ORIGEM ORDER BY ID", "1|8;2|7;3|<null>",
         "ORA-03001 on the server", {{"x", "<a><b>7</b><c>8</c></a>"}}},
    });
}

// EXTRACTVALUE gives the value of one node: a path that selects several is refused (ORA-19025),
// whether the statement writes it or a bind gives it, while one node's value is its first text;
// a path that selects no nodes is an invalid one (ORA-31013).
TEST_P(Conformance, ExtractValueOfSeveralNodesIsRefused)
{
    const Variant doc(QStringLiteral("<a><b>7</b><b>9</b><c n=\"1\">8</c><c n=\"2\"/><d>x<!--n-->y</d></a>"));
    const char* const several = "ORA-19025: EXTRACTVALUE returns value of only one node";
    run({
        {"SELECT EXTRACTVALUE(XMLTYPE(:x), '/a/b') FROM DUAL", several, "7", {{"x", doc}}},
        {"SELECT EXTRACTVALUE(XMLTYPE(:x), '//c/@n') FROM DUAL", several, "1", {{"x", doc}}},
        {"SELECT EXTRACTVALUE(XMLTYPE(:x), :p) FROM DUAL", several, "7", {{"x", doc}, {"p", "//b"}}},
        {"SELECT EXTRACTVALUE(XMLTYPE(:x), '/a/d/text()') FROM DUAL", several, "x", {{"x", doc}}},
        {"SELECT COUNT(*) FROM KORVEL_MAT.ORIGEM WHERE EXTRACTVALUE(XMLTYPE(:x), '/a/' || SUBSTR(SIGLA, 3, 1)) IS NOT NULL", several, "1",
         {{"x", "<a><r>1</r><r>2</r><i>3</i></a>"}}},
        {"SELECT EXTRACTVALUE(XMLTYPE(:x), '/a/b[1]') || EXTRACTVALUE(XMLTYPE(:x), '/a/c[2]/@n') FROM DUAL", "72", "72", {{"x", doc}}},
        {"SELECT NVL(EXTRACTVALUE(XMLTYPE(:x), '/a/c[@n=\"2\"]'), '-') FROM DUAL", "-", "-", {{"x", doc}}},
        {"SELECT EXTRACTVALUE(XMLTYPE(:x), '/a/d') FROM DUAL", "x", "x", {{"x", doc}}},
        // A path that selects no nodes at all (a number, a text) and one that is no path.
        {"SELECT EXTRACTVALUE(XMLTYPE(:x), 'count(/a/b)') FROM DUAL", "ORA-31013", "2 on the server", {{"x", doc}}},
        {"SELECT EXTRACTVALUE(XMLTYPE(:x), :p) FROM DUAL", "ORA-31013", "7 on the server", {{"x", doc}, {"p", "string(/a/b)"}}},
        {"SELECT EXTRACTVALUE(XMLTYPE(:x), '/a/[') FROM DUAL", "ORA-31013", "the server's own error", {{"x", doc}}},
        {"SELECT EXTRACTVALUE(XMLTYPE(:x), '/a/b') FROM DUAL", "ORA-31011", "ORA-31011", {{"x", "<a><b>"}}},
        {"SELECT EXTRACTVALUE(XMLTYPE(:x)) FROM DUAL", "ORA-00909", "a read past the arguments on the file", {{"x", doc}}},
        {"SELECT EXTRACTVALUE(XMLTYPE(:x), '/a/d', NULL, 1) FROM DUAL", "ORA-00909", "x", {{"x", doc}}},
    });
}

// EXTRACTVALUE's third argument declares namespaces: a prefixed name matches its namespace's node,
// an element's name without one the declared default (none declared: no namespace), an
// attribute's name without one no namespace; a prefix not declared or a malformed declaration is
// an invalid path. Each path and its declarations are written in the statement and given by
// binds: the same answer either way. A Null list is the two-argument form.
TEST_P(Conformance, ExtractValueWithNamespaceDeclarations)
{
    const Variant doc(QStringLiteral("<cteProc xmlns=\"http://www.portalfiscal.inf.br/cte\"><CTe><infCte Id=\"CTe1\"><emit><CNPJ>111</CNPJ></emit>"
                                     "</infCte></CTe><s:sig xmlns:s=\"urn:s\" s:alg=\"x\"><s:v>9</s:v></s:sig><solto xmlns=\"\">p</solto></cteProc>"));
    const Binds x{{"x", doc}};
    const char* const cte = "xmlns=\"http://www.portalfiscal.inf.br/cte\"";
    const char* const c = "xmlns:c=\"http://www.portalfiscal.inf.br/cte\"";
    struct Path {
        const char* path;
        const char* ns;
        const char* answer;
        const char* before;
    };
    const Path paths[] = {
        {"/cteProc/CTe/infCte/emit/CNPJ", cte, "111", "ORA-03001 on the server"},
        {"//infCte/@Id", cte, "CTe1", "ORA-03001 on the server"},
        {"/c:cteProc/c:CTe/c:infCte/c:emit/c:CNPJ", c, "111", "ORA-03001 on the server"},
        {"/cteProc/CTe/infCte/emit/CNPJ", c, "-", "111"},
        {"/cteProc/CTe/infCte/emit/CNPJ", "xmlns=\"urn:outro\"", "-", "111"},
        {"//x:sig/@x:alg", "xmlns:x=\"urn:s\"", "x", "ORA-03001 on the server"},
        {"//x:sig/x:v", "xmlns=\"http://www.portalfiscal.inf.br/cte\"  xmlns:x='urn:s'", "9", "ORA-03001 on the server"},
        {"//solto", cte, "-", "p"},
        {"//solto", c, "p", "ORA-03001 on the server"},
        {"/c:cteProc/c:*[1]/c:infCte/attribute::Id", c, "CTe1", "ORA-03001 on the server"},
        {"//emit[CNPJ = \"111\" and count(CNPJ) = 1]/CNPJ", cte, "111", "ORA-03001 on the server"},
        {"//c:*", c, "ORA-19025", "ORA-03001 on the server"},
        {"//c:CNPJ | //x:v", "xmlns:c=\"http://www.portalfiscal.inf.br/cte\" xmlns:x=\"urn:s\"", "ORA-19025", "ORA-03001 on the server"},
        {"//emit[position() = 1]/CNPJ", cte, "111", "ORA-03001 on the server"},
        {"//*[local-name() = 'CNPJ']", c, "111", "ORA-03001 on the server"},
        {"//c:infCte[@Id = 'CTe1']/c:emit/c:CNPJ", c, "111", "ORA-03001 on the server"},
        {"//c:infCte[string-length(@Id) div 2 = 2]/@Id", c, "CTe1", "ORA-03001 on the server"},
        {"//c:infCte[@Id and 3 mod 2 = 1]/@Id", c, "CTe1", "ORA-03001 on the server"},
        {"/c:cteProc/child::c:CTe/c:infCte/@Id", c, "CTe1", "ORA-03001 on the server"},
        {"descendant::emit/CNPJ", cte, "111", "ORA-03001 on the server"},
        {"//x:sig[@x:alg = \"x\"]/x:v * 2", "xmlns:x=\"urn:s\"", "ORA-31013", "18 on the server"},
        {"//y:v", "xmlns:x=\"urn:s\"", "ORA-31013", "ORA-03001 on the server"},
        {"//CNPJ", "xmlns-c=\"urn:s\"", "ORA-31013", "ORA-03001 on the server"},
    };
    auto literal = [](const char* t) { return QString::fromUtf8(t).replace(QLatin1Char('\''), QLatin1String("''")); };
    std::vector<std::string> written;
    for (const Path& p : paths)
        written.push_back(QStringLiteral("SELECT NVL(EXTRACTVALUE(XMLTYPE(:x), '%1', '%2'), '-') FROM DUAL").arg(literal(p.path), literal(p.ns)).toStdString());
    std::vector<Case> cases;
    for (size_t i = 0; i < std::size(paths); ++i) {
        cases.push_back({written[i].c_str(), paths[i].answer, paths[i].before, x});
        cases.push_back({"SELECT NVL(EXTRACTVALUE(XMLTYPE(:x), :p, :n), '-') FROM DUAL", paths[i].answer, paths[i].before,
                         {{"x", doc}, {"p", paths[i].path}, {"n", paths[i].ns}}});
    }
    cases.insert(cases.end(), {
        {"SELECT EXTRACTVALUE(XMLTYPE(:x), :p, :n) FROM DUAL", "111", "ORA-03001 on the server", {{"x", doc}, {"p", "//CNPJ"}, {"n", Variant()}}},
        {"SELECT EXTRACTVALUE(XMLTYPE(:x), '//emit/CNPJ', NULL) FROM DUAL", "111", "ORA-03001 on the server", x},
        {"SELECT EXTRACTVALUE(XMLTYPE(:x), '//emit/CNPJ', '') FROM DUAL", "111", "ORA-03001 on the server", x},
        {"SELECT EXTRACTVALUE(XMLTYPE(:x), '//emit/CNPJ', :n) FROM DUAL", "111", "ORA-03001 on the server", {{"x", doc}, {"n", ""}}},
        {"SELECT ID, NVL(EXTRACTVALUE(XMLTYPE(:x), '//c:' || SUBSTR(SIGLA, 1, 4), :n), '-') FROM KORVEL_MAT.ORIGEM ORDER BY ID", "1|-;2|-;3|-",
         "ORA-03001 on the server", {{"x", doc}, {"n", c}}},
        {"SELECT EXTRACTVALUE(XMLTYPE(:x), '//c:' || :p, :n) FROM DUAL", "111", "ORA-03001 on the server", {{"x", doc}, {"p", "CNPJ"}, {"n", c}}},
    });
    run(cases);
}

// DECODE gives every result in the type of its first, a bind's too.
TEST_P(Conformance, DecodeGivesItsResultsInTheTypeOfTheFirst)
{
    run({
        {"SELECT COUNT(*) FROM KORVEL_MAT.ORIGEM WHERE TO_CHAR(ID) = DECODE(:c, 0, TO_CHAR(ID), :c)", "1",
         "ORA-03001 on the server (CASE types numeric and character varying cannot be matched)", {{"c", 2}}},
        {"SELECT COUNT(*) FROM KORVEL_MAT.ORIGEM WHERE TO_CHAR(ID) = DECODE(:c, 0, TO_CHAR(ID), :c)", "3",
         "ORA-03001 on the server (CASE types numeric and character varying cannot be matched)", {{"c", 0}}},
        {"SELECT DECODE(ID, 1, SIGLA, 2, VALOR, ID) FROM KORVEL_MAT.ORIGEM ORDER BY ID", "curta;1300,004;3",
         "ORA-03001 on the server (CASE types character varying and numeric cannot be matched)"},
        {"SELECT DECODE(ID, 1, VALOR, '7,5') + 1 FROM KORVEL_MAT.ORIGEM ORDER BY ID", "101;8,5;8,5", "ORA-03001 on the server"},
    });
}

// INSERT ... SELECT of a Null (or a bind) into columns of every type: the column's type holds it.
TEST_P(Conformance, ANullSelectedIntoAColumnTakesTheColumnsType)
{
    run({
        {"CREATE TABLE KORVEL_MAT.DESTINO (ID NUMBER, DIA DATE, VALOR NUMBER(15,2), NOME VARCHAR2(10));\n"
         "INSERT INTO KORVEL_MAT.DESTINO (ID, DIA, VALOR, NOME) SELECT ID, NULL, NULL, NULL FROM KORVEL_MAT.ORIGEM WHERE ID = 1;\n"
         "INSERT INTO KORVEL_MAT.DESTINO (ID, DIA, VALOR, NOME) SELECT ID, :d, :v, NULL FROM KORVEL_MAT.ORIGEM WHERE ID = 2;\n"
         "SELECT ID, DIA, VALOR, NOME FROM KORVEL_MAT.DESTINO ORDER BY ID", "1|<null>|<null>|<null>;2|25/01/2026|7,5|<null>",
         "ORA-03001 on the server (column \"DIA\" is of type timestamp without time zone but expression is of type text)",
         {{"d", Variant::FromDate(46047.0)}, {"v", 7.5}}},
    });
}

// A bind selected into a number column holds what TO_NUMBER of its text gives: a number as it
// is, a text read by the session's decimal character, a Null as Null; a date or a word is refused.
TEST_P(Conformance, ABindSelectedIntoANumberColumnIsTheNumberItsTextReads)
{
    s->execute(QStringLiteral("CREATE TABLE KORVEL_MAT.DESTINO (ID NUMBER, VALOR NUMBER(15,2))"));
    const char* text = "INSERT INTO KORVEL_MAT.DESTINO (ID, VALOR) SELECT :i, :v FROM DUAL;\n"
                       "SELECT ID, VALOR, TO_CHAR(ID) FROM KORVEL_MAT.DESTINO";
    const Variant dia = Variant::FromDate(46047.0);
    run({
        {text, "1|7,5|1", "1|7,5|1", {{"i", 1}, {"v", 7.5}}},
        {text, "123456789012345|0,33|123456789012345", "123456789012345|0,33|123456789012345", {{"i", 123456789012345LL}, {"v", 1.0 / 3}}},
        {text, "0,000012|-2,68|,000012", "0,000012|-2,68|,000012", {{"i", 0.000012}, {"v", -2.675}}},
        {text, "40|1234,5|40", "40|1234,5|40", {{"i", QStringLiteral(" 40 ")}, {"v", QStringLiteral("1234,5")}}},
        {text, "1|<null>|1", "1|<null>|1", {{"i", QStringLiteral("1")}, {"v", Variant()}}},
        {text, "ORA-01722", "ORA-01722", {{"i", 1}, {"v", QStringLiteral("doze")}}},
        {text, "ORA-00932", "ORA-00932", {{"i", dia}, {"v", 1}}},
    });
}

// A Null selected in one block of a set operation takes the type the other blocks give, wherever
// it stands; the set operators run left to right, INTERSECT too.
TEST_P(Conformance, ANullInASetOperationTakesTheTypeOfTheOtherBlocks)
{
    const char* text = "SELECT NULL FROM DUAL UNION ALL SELECT NULL FROM DUAL UNION ALL SELECT TO_DATE('25/01/2026', 'DD/MM/YYYY') FROM DUAL";
    run({
        {text, "<null>;<null>;25/01/2026", "ORA-03001 on the server (UNION types text and timestamp without time zone cannot be matched)"},
        {"SELECT TO_DATE('25/01/2026', 'DD/MM/YYYY') FROM DUAL UNION ALL SELECT NULL FROM DUAL UNION ALL SELECT NULL FROM DUAL", "25/01/2026;<null>;<null>",
         "25/01/2026;<null>;<null>"},
        {"SELECT NULL FROM DUAL UNION SELECT NULL FROM DUAL UNION SELECT 5 FROM DUAL ORDER BY 1", "5;<null>",
         "ORA-03001 on the server (UNION types text and numeric cannot be matched)"},
        {"SELECT COUNT(*) FROM (SELECT NULL FROM DUAL UNION SELECT NULL FROM DUAL INTERSECT SELECT TO_DATE('25/01/2026', 'DD/MM/YYYY') FROM DUAL)", "0",
         "ORA-03001 on the server (INTERSECT types text and timestamp without time zone cannot be matched)"},
        {"SELECT COUNT(*) FROM (SELECT NULL, 1 FROM DUAL UNION ALL SELECT NULL, 1 FROM DUAL MINUS SELECT 7, 1 FROM DUAL)", "1",
         "ORA-03001 on the server (EXCEPT types text and numeric cannot be matched)"},
        {"SELECT ID FROM KORVEL_MAT.ORIGEM UNION SELECT 2 FROM DUAL INTERSECT SELECT 2 FROM DUAL", "2", "1;2;3 on the server (its INTERSECT first)"},
        {"SELECT ID FROM KORVEL_MAT.ORIGEM WHERE ID < 3 MINUS SELECT 1 FROM DUAL UNION SELECT 3 FROM DUAL ORDER BY 1", "2;3", "2;3"},
        {"CREATE TABLE KORVEL_MAT.DESTINO (ID NUMBER, DIA DATE, VALOR NUMBER(15,2), NOME VARCHAR2(10));\n"
         "INSERT INTO KORVEL_MAT.DESTINO (ID, DIA, VALOR, NOME) SELECT 1, NULL, NULL, NULL FROM DUAL UNION ALL SELECT 2, NULL, NULL, NULL FROM DUAL "
         "UNION ALL SELECT 3, TO_DATE('25/01/2026', 'DD/MM/YYYY'), 7.5, 'x' FROM DUAL;\n"
         "INSERT INTO KORVEL_MAT.DESTINO (ID, DIA, VALOR, NOME) SELECT 4, TO_DATE('25/01/2026', 'DD/MM/YYYY') + 1, 8, 'y' FROM DUAL "
         "UNION ALL SELECT 5, NULL, NULL, NULL FROM DUAL UNION ALL SELECT 6, NULL, NULL, NULL FROM DUAL;\n"
         "SELECT ID, DIA, VALOR, NOME FROM KORVEL_MAT.DESTINO ORDER BY ID",
         "1|<null>|<null>|<null>;2|<null>|<null>|<null>;3|25/01/2026|7,5|x;4|26/01/2026|8|y;5|<null>|<null>|<null>;6|<null>|<null>|<null>",
         "ORA-03001 on the server (UNION types text and timestamp without time zone cannot be matched)"},
    });
}

// The length of a BLOB is its bytes, on the file and on the server.
TEST_P(Conformance, TheLengthOfABlobIsItsBytes)
{
    run({
        {"CREATE TABLE KORVEL_MAT.ANEXO (ID NUMBER, ARQUIVO BLOB);\n"
         "INSERT INTO KORVEL_MAT.ANEXO (ID, ARQUIVO) VALUES (1, :b);\n"
         "SELECT LENGTH(ARQUIVO), 'x' || LENGTH(ARQUIVO) FROM KORVEL_MAT.ANEXO", "7|x7", "14|x14 on the server (the length of its text in hexadecimal)",
         {{"b", QByteArray("\0bytes\xff", 7)}}},
    });
}

// NVL gives its second value in the type of the first, where the first's type is known only as
// the expression runs (a CASE, a routine's result).
TEST_P(Conformance, NvlGivesItsSecondValueInTheTypeOfTheFirst)
{
    run({
        {"SELECT 'CFOP' || NVL(CASE WHEN ID = 1 THEN SIGLA END, 0) FROM KORVEL_MAT.ORIGEM ORDER BY ID", "CFOPcurta;CFOP0;CFOP0",
         "ORA-03001 on the server (COALESCE types character varying and integer cannot be matched)"},
        {"SELECT NVL(CASE WHEN ID = 1 THEN VALOR END, '7,5') + 1 FROM KORVEL_MAT.ORIGEM ORDER BY ID", "101;8,5;8,5", "101;8,5;8,5"},
        // A date after a text CASE or CAST is its text by the session's format, not its day number.
        {"SELECT NVL(CASE WHEN ID = 1 THEN SIGLA END, TO_DATE('01/02/2026', 'DD/MM/YYYY')) FROM KORVEL_MAT.ORIGEM ORDER BY ID",
         "curta;01/02/2026;01/02/2026", "curta;01/02/2026;01/02/2026"},
        {"SELECT NVL(CAST(NULL AS VARCHAR2(10)), TO_DATE('01/02/2026', 'DD/MM/YYYY')) FROM DUAL", "01/02/2026", "01/02/2026"},
    });
}

// A bind of blanks met as a number or a date is Null: it matches no row and writes a Null.
TEST_P(Conformance, ABindOfBlanksMetAsANumberOrADateIsNull)
{
    run({
        {"SELECT COUNT(*) FROM KORVEL_MAT.ORIGEM WHERE ID = :b", "0", "ORA-01722 on the server (invalid input syntax for type numeric)", {{"b", "  "}}},
        {"SELECT COUNT(*) FROM DUAL WHERE TO_DATE('25/01/2026', 'DD/MM/YYYY') = :b", "0", "ORA-01830 on the server",
         {{"b", "  "}}},
        {"SELECT COUNT(*) FROM KORVEL_MAT.ORIGEM WHERE ID = :b", "1", "1", {{"b", " 2 "}}},
    });
}

// SESSIONTIMEZONE is the session's own offset, whatever zone the server runs in.
TEST_P(Conformance, TheSessionTimeZoneIsTheSessionsOffset)
{
    run({
        {"SELECT SESSIONTIMEZONE, 'x' || SESSIONTIMEZONE FROM DUAL", "-03:00|x-03:00", "Etc/UTC|xEtc/UTC on the server (its own zone's name)"},
    });
}

// A date format model with a word that is no element of Oracle's models is refused; quoted text
// and the elements' punctuation are not.
TEST_P(Conformance, ADateFormatWithAnUnknownWordIsRefused)
{
    run({
        {"SELECT TO_CHAR(TO_DATE('25/01/2026', 'DD/MM/YYYY'), 'QQ/ZZ') FROM DUAL", "ORA-01821", "11/ZZ on the server"},
        {"SELECT TO_CHAR(TO_DATE('25/01/2026', 'DD/MM/YYYY'), 'DD \"de\" MM, Y,YYY A.D.') FROM DUAL", "25 de 01, 2,026 A.D.", "25 de 01, 2,026 A.D."},
        {"SELECT TO_DATE('25/01/2026', 'DD/MM/XX') FROM DUAL", "ORA-01821", "25/01/0001 on the server"},
    });
}

// A view that calls a routine of the program: on the server, the routine's twin there.
TEST_P(Conformance, AViewCallsARoutineOfTheProgramThroughItsTwinOnTheServer)
{
    db->registry().addFunction(QStringLiteral("KORVEL_MAT.DOBRO"), [](Session&, const std::vector<Variant>& a) {
        return a[0].IsNull() ? Variant() : Variant(a[0].AsFloat() * 2);
    }, ColumnType::Number, 1);
    db->registry().addFunction(QStringLiteral("KORVEL_MAT.TRIPLO"), [](Session&, const std::vector<Variant>& a) {
        return a[0].IsNull() ? Variant() : Variant(a[0].AsFloat() * 3);
    }, ColumnType::Number, 1);
    if (GetParam() == Backend::Server) {
        db->runServerScript(QStringLiteral("CREATE OR REPLACE FUNCTION \"KORVEL_MAT\".\"DOBRO\"(n numeric) RETURNS numeric LANGUAGE sql IMMUTABLE AS $$ SELECT n * 2 $$"));
        db->registry().addServerTwin(QStringLiteral("KORVEL_MAT.DOBRO"), {ColumnType::Number});
    }
    run({
        {"CREATE VIEW KORVEL_MAT.V_DOBRO AS SELECT ID, KORVEL_MAT.DOBRO(VALOR) D FROM KORVEL_MAT.ORIGEM;\n"
         "SELECT ID, D FROM KORVEL_MAT.V_DOBRO ORDER BY ID", "1|200;2|2600,008;3|400", "ORA-03001 on the server"},
        {"SELECT SUM(D) FROM KORVEL_MAT.V_DOBRO WHERE ID <> 2", "600", "ORA-03001 on the server"},
        {"CREATE VIEW KORVEL_MAT.V_TRIPLO AS SELECT ID, KORVEL_MAT.TRIPLO(VALOR) T FROM KORVEL_MAT.ORIGEM;\n"
         "SELECT T FROM KORVEL_MAT.V_TRIPLO WHERE ID = 1", "300", "300",
         {}, "a routine of this program without a twin in the server cannot be called from a view there: it is refused (below)"},
    });
    if (GetParam() != Backend::Server) return;
    try {
        s->execute(QStringLiteral("CREATE VIEW KORVEL_MAT.V_TRIPLO AS SELECT ID, KORVEL_MAT.TRIPLO(VALOR) T FROM KORVEL_MAT.ORIGEM"));
        ADD_FAILURE() << "a view over a routine with no twin in the server was made";
    } catch (const OracleError& e) {
        EXPECT_EQ(e.code(), 3001);
        EXPECT_TRUE(e.message().contains(QStringLiteral("KORVEL_MAT.TRIPLO: não disponível nesta versão do módulo no servidor de banco de dados"))) << e.message().toStdString();
    }
}

// An image of the database is the embedded file's own copy of itself; a server's database is
// copied by the server (CREATE DATABASE ... TEMPLATE), and the engine says so.
TEST_P(Conformance, AnImageOfTheDatabaseIsTheFilesOwnCopy)
{
    if (GetParam() == Backend::File) {
        auto copia = Database::openImage(db->image())->openSession();
        EXPECT_EQ(copia->selectValue(QStringLiteral("SELECT COUNT(*) FROM KORVEL_MAT.ORIGEM")).AsInteger(), 3);
        return;
    }
    try {
        db->image();
        ADD_FAILURE() << "an image of a server's database was taken";
    } catch (const OracleError& e) {
        EXPECT_EQ(e.code(), 3001);
        EXPECT_TRUE(e.message().contains(QStringLiteral("CREATE DATABASE"))) << e.message().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, Conformance, ::testing::Values(Backend::File, Backend::Server), oracle::test::backendName);

} // namespace oracle_conformance_test
