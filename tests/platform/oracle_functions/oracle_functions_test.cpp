// Oracle's scalar functions, run as SELECTs on a real in-memory SQLite database on which they are
// registered. Each case is an expression and the value (with its SQLite type) Oracle would give.
#include "platform/oracle/functions/oracle_functions.h"

#include "platform/core/datetime.h"

#include <QDate>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include "tests/support/qstring_print.h"

namespace {

struct Case {
    const char* expr;
    const char* expected;   // NULL, int N, real N, 'text' or error ORA-nnnnn: ...
};

class OracleFunctions : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
        oracle::registerOracleFunctions(db, &nls);
    }
    void TearDown() override { sqlite3_close(db); }

    // The first column of SELECT <expr>, rendered with its type.
    QString eval(const QString& expr)
    {
        const QByteArray sql = ("SELECT " + expr).toUtf8();
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr) != SQLITE_OK)
            return QStringLiteral("prepare failed: ") + QString::fromUtf8(sqlite3_errmsg(db));
        QString out;
        const int rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW) {
            switch (sqlite3_column_type(stmt, 0)) {
            case SQLITE_NULL:
                out = QStringLiteral("NULL");
                break;
            case SQLITE_INTEGER:
                out = QStringLiteral("int %1").arg(sqlite3_column_int64(stmt, 0));
                break;
            case SQLITE_FLOAT:
                out = QStringLiteral("real %1").arg(QString::number(sqlite3_column_double(stmt, 0), 'g', 15));
                break;
            default:
                out = QLatin1Char('\'') + QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0))) + QLatin1Char('\'');
            }
        } else {
            out = QStringLiteral("error ") + QString::fromUtf8(sqlite3_errmsg(db));
        }
        sqlite3_finalize(stmt);
        return out;
    }

    void check(std::initializer_list<Case> cases)
    {
        for (const Case& c : cases)
            EXPECT_EQ(eval(QString::fromUtf8(c.expr)), QString::fromUtf8(c.expected)) << c.expr;
    }

    oracle::NlsSettings nls;   // the module's installation: ',' '.' DD/MM/YYYY, Brazilian Portuguese
    sqlite3* db = nullptr;
};

TEST_F(OracleFunctions, NullsAndChoices)
{
    check({
        {"NVL(NULL, 'x')", "'x'"},
        {"NVL('', 'x')", "'x'"},
        {"NVL('a', 'x')", "'a'"},
        {"NVL(0, 5)", "int 0"},
        {"NVL(NULL, NULL)", "NULL"},
        {"NVL('', '')", "NULL"},
        {"NVL(NULL, '')", "NULL"},
        {"NVL(X'', 5)", "int 5"},
        {"NVL(1.5, 2)", "real 1.5"},
        {"NVL(NULL, 2.5)", "real 2.5"},
        {"NVL(NULL, 'ação')", "'ação'"},
        {"NVL2(NULL, 'a', 'b')", "'b'"},
        {"NVL2('', 'a', 'b')", "'b'"},
        {"NVL2(1, 'a', 'b')", "'a'"},
        {"COALESCE(NULL, '', 'c')", "'c'"},
        {"COALESCE('', NULL)", "NULL"},
        {"DECODE(NULL, NULL, 1, 0)", "int 1"},
        {"DECODE('', NULL, 1, 0)", "int 1"},
        {"DECODE(2, 1, 'um', 2, 'dois', 'outro')", "'dois'"},
        {"DECODE(3, 1, 'um', 2, 'dois', 'outro')", "'outro'"},
        {"DECODE(3, 1, 'um', 2, 'dois')", "NULL"},
        {"DECODE(1, NULL, 'nulo', 'outro')", "'outro'"},
        // Compared in the type of the first search value; the result in the type of the first result.
        {"DECODE('1', 1, 'sim', 'nao')", "'sim'"},
        {"DECODE('1,0', 1, 'sim', 'nao')", "'sim'"},
        {"DECODE(1, '1', 'sim', 'nao')", "'sim'"},
        {"DECODE('x', 1, 'sim', 'nao')", "error ORA-01722: invalid number"},
        {"DECODE(1, 1, 'a', 2, 3)", "'a'"},
        {"DECODE(2, 1, 'a', 2, 3)", "'3'"},
        {"DECODE(2, 1, 10, 2, '3')", "int 3"},
        {"DECODE(1, 1)", "error ORA-00938: not enough arguments for function"},
        {"GREATEST(1, 5, 3)", "int 5"},
        {"GREATEST(1, '5,5', 3)", "real 5.5"},
        {"GREATEST('abc', 'abd', 'ab')", "'abd'"},
        {"GREATEST(2, NULL)", "NULL"},
        {"LEAST(4, 2.5, 3)", "real 2.5"},
        {"LEAST('b', 'B')", "'B'"},
    });
}

TEST_F(OracleFunctions, SubstrAndInstr)
{
    check({
        {"SUBSTR('abc', 0, 2)", "'ab'"},
        {"SUBSTR('abc', 1, 2)", "'ab'"},
        {"SUBSTR('abcdef', 3)", "'cdef'"},
        {"SUBSTR('abcdef', -3)", "'def'"},
        {"SUBSTR('abcdef', -3, 2)", "'de'"},
        {"SUBSTR('abc', -5)", "NULL"},
        {"SUBSTR('abc', 4)", "NULL"},
        {"SUBSTR('abc', 2, 0)", "NULL"},
        {"SUBSTR('abc', 2, 10)", "'bc'"},
        {"SUBSTR('abc', 1.9, 1)", "'a'"},
        {"SUBSTR(NULL, 1)", "NULL"},
        {"SUBSTR(12345, 2, 3)", "'234'"},
        {"SUBSTR('ação', 2, 2)", "'çã'"},
        {"INSTR('abcabc', 'b')", "int 2"},
        {"INSTR('abcabc', 'b', 3)", "int 5"},
        {"INSTR('abcabc', 'b', 1, 2)", "int 5"},
        {"INSTR('abcabc', 'b', -1)", "int 5"},
        {"INSTR('abcabc', 'b', -3)", "int 2"},
        {"INSTR('abcabc', 'b', -1, 2)", "int 2"},
        {"INSTR('aaa', 'aa', 1, 2)", "int 2"},
        {"INSTR('abc', 'x')", "int 0"},
        {"INSTR('abc', 'a', 0)", "int 0"},
        {"INSTR('abc', 'a', -10)", "int 0"},
        {"INSTR('abc', '')", "NULL"},
        {"INSTR('abc', 'a', 1, 0)", "error ORA-01428: argument '0' is out of range"},
    });
}

TEST_F(OracleFunctions, PaddingTrimmingAndCase)
{
    check({
        {"LPAD('7', 3, '0')", "'007'"},
        {"LPAD(7, 3, '0')", "'007'"},
        {"LPAD('abcdef', 3)", "'abc'"},
        {"LPAD('ab', 7, 'xy')", "'xyxyxab'"},
        {"LPAD('ab', 0)", "NULL"},
        {"LPAD('ab', 4, NULL)", "NULL"},
        {"RPAD('ab', 4)", "'ab  '"},
        {"RPAD('ab', 5, '.-')", "'ab.-.'"},
        {"RPAD(' ', 2)", "'  '"},
        {"LTRIM('  ab  ')", "'ab  '"},
        {"RTRIM('  ab  ')", "'  ab'"},
        {"LTRIM('xxyab', 'xy')", "'ab'"},
        {"RTRIM('ab000', '0')", "'ab'"},
        {"TRIM('  ab  ')", "'ab'"},
        {"TRIM('   ')", "NULL"},
        {"ORA_TRIM('LEADING', '0', '00120')", "'120'"},
        {"ORA_TRIM('TRAILING', '0', '00120')", "'0012'"},
        {"ORA_TRIM('BOTH', NULL, '  a  ')", "'a'"},
        {"ORA_TRIM('BOTH', 'ab', 'abc')", "error ORA-30001: trim set should have only one character"},
        {"UPPER('ação')", "'AÇÃO'"},
        {"LOWER('AÇÃO')", "'ação'"},
        {"INITCAP('joão DA silva-souza')", "'João Da Silva-Souza'"},
        {"UPPER('')", "NULL"},
    });
}

TEST_F(OracleFunctions, TranslateReplaceLengthAndCharacters)
{
    check({
        {"TRANSLATE('12.345.678/0001-90', '0123456789.-/', '0123456789')", "'12345678000190'"},
        {"TRANSLATE('abc', 'ab', 'x')", "'xc'"},
        {"TRANSLATE('abc', 'abc', '')", "NULL"},
        {"REPLACE('a-b-c', '-', '')", "'abc'"},
        {"REPLACE('a-b-c', '-')", "'abc'"},
        {"REPLACE('a-b-c', '-', '+')", "'a+b+c'"},
        {"REPLACE('abc', NULL, 'x')", "'abc'"},
        {"REPLACE('--', '-')", "NULL"},
        {"LENGTH('ação')", "int 4"},
        {"LENGTH('')", "NULL"},
        {"LENGTH(12.5)", "int 4"},
        {"CHR(65)", "'A'"},
        {"LENGTH(CHR(10))", "int 1"},
        {"ASCII('A')", "int 65"},
        {"ASCII('é')", "int 233"},
        {"CHR(-1)", "error ORA-01428: argument '-1' is out of range"},
    });
}

TEST_F(OracleFunctions, ConcatenationSkipsNulls)
{
    check({
        {"ORA_CONCAT(NULL, 'a')", "'a'"},
        {"ORA_CONCAT('a', NULL)", "'a'"},
        {"ORA_CONCAT('', NULL)", "NULL"},
        {"ORA_CONCAT('a', 'b')", "'ab'"},
        {"ORA_CONCAT(ORA_CONCAT('PROC', ' - '), 12)", "'PROC - 12'"},
        // Numbers join as Oracle writes them: the NLS decimal character, no leading zero.
        {"ORA_CONCAT(1.5, 'x')", "'1,5x'"},
        {"ORA_CONCAT(0.5, '')", "',5'"},
        {"ORA_CONCAT(0.1 + 0.2, '')", "',3'"},
        {"ORA_CONCAT(-2.0, '')", "'-2'"},
        // Whole numbers, texts of any letters and bytes, in every mix.
        {"ORA_CONCAT(12, 34)", "'1234'"},
        {"ORA_CONCAT(-9223372036854775808, '|', 0)", "'-9223372036854775808|0'"},
        {"ORA_CONCAT('ação', 1)", "'ação1'"},
        {"ORA_CONCAT('a', 1.5, 'b', 2)", "'a1,5b2'"},
        {"ORA_CONCAT(X'41', 'b')", "'Ab'"},
        {"ORA_CONCAT('', 7, NULL)", "'7'"},
    });
}

TEST_F(OracleFunctions, CaseSensitiveLike)
{
    check({
        {"ORA_LIKE('Nota', 'N%')", "int 1"},
        {"ORA_LIKE('Nota', 'n%')", "int 0"},
        {"ORA_LIKE('Nota', '_ot_')", "int 1"},
        {"ORA_LIKE('Nota', '%t')", "int 0"},
        {"ORA_LIKE('abcabd', '%ab_')", "int 1"},
        {"ORA_LIKE('', '%')", "NULL"},
        {"ORA_LIKE('50%', '50\\%', '\\')", "int 1"},
        {"ORA_LIKE('501', '50\\%', '\\')", "int 0"},
        {"ORA_LIKE('a_b', 'a!_b', '!')", "int 1"},
        {"ORA_LIKE('a', 'a!', '!')", "error ORA-01424: missing or illegal character following the escape character"},
        {"ORA_LIKE('a', 'a', '!!')", "error ORA-01425: escape character must be character string of length 1"},
    });
}

TEST_F(OracleFunctions, NumberArithmetic)
{
    check({
        // Decimal rounding, half away from zero, as on NUMBER values.
        {"ROUND(2.675, 2)", "real 2.68"},
        {"ROUND(1.005, 2)", "real 1.01"},
        {"ROUND(2.5)", "int 3"},
        {"ROUND(-2.5)", "int -3"},
        {"ROUND(-0.4)", "int 0"},
        {"ROUND(1234.5678, -2)", "int 1200"},
        {"ROUND(1250, -2)", "int 1300"},
        {"ROUND(1234.5678, 2.9)", "real 1234.57"},
        {"ROUND('2,5')", "int 3"},
        {"ROUND('abc')", "error ORA-01722: invalid number"},
        {"ROUND(NULL, 2)", "NULL"},
        {"TRUNC(2.679, 2)", "real 2.67"},
        {"TRUNC(-2.7)", "int -2"},
        {"TRUNC(1299, -2)", "int 1200"},
        {"TRUNC(15)", "int 15"},
        {"MOD(11, 4)", "int 3"},
        {"MOD(-11, 4)", "int -3"},
        {"MOD(11, 0)", "int 11"},
        {"MOD(5.3, 1)", "real 0.3"},
        {"ABS(-3.5)", "real 3.5"},
        {"ABS(-3)", "int 3"},
        {"SIGN(-0.1)", "int -1"},
        {"SIGN(0)", "int 0"},
        {"FLOOR(-2.5)", "int -3"},
        {"CEIL(2.1)", "int 3"},
        {"POWER(2, 10)", "int 1024"},
        {"POWER(-8, 0.5)", "error ORA-01428: argument '-8' is out of range"},
        {"SQRT(16)", "int 4"},
        {"SQRT(-1)", "error ORA-01428: argument '-1' is out of range"},
        {"ORA_DIV(10, 4)", "real 2.5"},
        {"ORA_DIV(10, 5)", "int 2"},
        {"ORA_DIV('7,5', 2.5)", "int 3"},
        {"ORA_DIV(NULL, 0)", "NULL"},
        {"ORA_DIV(1, 0)", "error ORA-01476: divisor is equal to zero"},
        {"ORA_DIV(1.5, 0.0)", "error ORA-01476: divisor is equal to zero"},
    });
}

TEST_F(OracleFunctions, NumberFormats)
{
    check({
        {"TO_CHAR(1234.5, 'FM999G999G990D00')", "'1.234,50'"},
        {"TO_CHAR(5, '00000000')", "' 00000005'"},
        {"TO_CHAR(-5, '00000000')", "'-00000005'"},
        {"TO_CHAR(7, 'FM000000000')", "'000000007'"},
        {"TO_CHAR(3, '09')", "' 03'"},
        {"TO_CHAR(0, '999')", "'   0'"},
        {"TO_CHAR(-5, '999')", "'  -5'"},
        {"TO_CHAR(1234.567, '9G999D99')", "' 1.234,57'"},
        {"TO_CHAR(1234.5, '999,999.99')", "'   1,234.50'"},
        {"TO_CHAR(0.5, 'FM990D00')", "'0,50'"},
        {"TO_CHAR(0.5, 'FM999D99')", "',5'"},
        {"TO_CHAR(1, 'FM999D99')", "'1,'"},
        {"TO_CHAR(0, 'FM999D99')", "'0,'"},
        {"TO_CHAR(0, '999D99')", "'    ,00'"},
        {"TO_CHAR(2.675, 'FM990D00')", "'2,68'"},
        {"TO_CHAR(1.2345, 'FM9990D000')", "'1,235'"},
        {"TO_CHAR(1234.5, 'FM999G999G990D90')", "'1.234,50'"},
        {"TO_CHAR(-1234.5, 'FM9G999D00MI')", "'1.234,50-'"},
        {"TO_CHAR(1234.5, '9G999D00MI')", "'1.234,50 '"},
        {"TO_CHAR(5, 'S999')", "'  +5'"},
        {"TO_CHAR(-5, 'FMS999')", "'-5'"},
        {"TO_CHAR(5, '999S')", "'  5+'"},
        {"TO_CHAR(-5, '999PR')", "'  <5>'"},
        {"TO_CHAR(1234.5, 'FML9G999D00')", "'R$1.234,50'"},
        {"TO_CHAR(-1234, 'FM$9999')", "'-$1234'"},
        {"TO_CHAR(1.5, '99V99')", "'  150'"},
        {"TO_CHAR(255, 'XX')", "' FF'"},
        {"TO_CHAR(255, 'FM0xxx')", "'00ff'"},
        {"TO_CHAR(1234, '9.99EEEE')", "' 1.23E+03'"},
        {"TO_CHAR(14, 'FMRN')", "'XIV'"},
        {"TO_CHAR(1234.5, 'TM')", "'1234,5'"},
        // Too many digits for the model: '#' over the whole width.
        {"TO_CHAR(12345, '999')", "'####'"},
        {"TO_CHAR(1000, 'FM9G999')", "'1.000'"},
        {"TO_CHAR(-0.001, 'FM990D00')", "'0,00'"},
        {"TO_CHAR(5, '9Z9')", "error ORA-01481: invalid number format model"},
        // Without a format: Oracle's own text of the number.
        {"TO_CHAR(1234.5)", "'1234,5'"},
        {"TO_CHAR(0.5)", "',5'"},
        {"TO_CHAR(-0.25)", "'-,25'"},
        {"TO_CHAR(100)", "'100'"},
        {"TO_CHAR('texto')", "'texto'"},
        {"TO_CHAR('12,5', 'FM990D00')", "'12,50'"},
        // The mask helper's query: the number, then padded to the mask's length and trimmed.
        {"TRIM(LPAD(TO_CHAR(1234.5, ORA_CONCAT('FM', '9G999D99')), LENGTH(TO_CHAR('9G999D99'))))", "'1.234,5'"},
    });
}

TEST_F(OracleFunctions, NumberParsing)
{
    check({
        {"TO_NUMBER('1234,5')", "real 1234.5"},
        {"TO_NUMBER('  -12 ')", "int -12"},
        {"TO_NUMBER(',5')", "real 0.5"},
        {"TO_NUMBER('1e3')", "int 1000"},
        {"TO_NUMBER('1.5')", "error ORA-01722: invalid number"},
        {"TO_NUMBER('12a')", "error ORA-01722: invalid number"},
        {"TO_NUMBER('')", "NULL"},
        {"TO_NUMBER(42)", "int 42"},
        {"TO_NUMBER('1.234,56', '9G999D99')", "real 1234.56"},
        {"TO_NUMBER('1234,56', '9G999D99')", "real 1234.56"},
        {"TO_NUMBER('1234.56', '9999.99')", "real 1234.56"},
        {"TO_NUMBER('12345', '999')", "error ORA-01722: invalid number"},
        {"TO_NUMBER('1,23', '9D99')", "real 1.23"},
        {"TO_NUMBER('1,234', '9D99')", "error ORA-01722: invalid number"},
        {"TO_NUMBER('1,5-', '9D9MI')", "real -1.5"},
        {"TO_NUMBER('<7>', '9PR')", "int -7"},
        {"TO_NUMBER('R$10,00', 'L99D99')", "int 10"},
        {"TO_NUMBER('ff', 'XX')", "int 255"},
        {"TO_NUMBER('1,5', '9')", "error ORA-01722: invalid number"},
    });
}

TEST_F(OracleFunctions, DateFormats)
{
    // 2026-02-01 is a Sunday; 09:05:07 and 21:30:00 are the times used.
    const QString morning = QStringLiteral("TO_DATE('01/02/2026 09:05:07', 'DD/MM/YYYY HH24:MI:SS')");
    const QString evening = QStringLiteral("TO_DATE('14/11/2026 21:30', 'DD/MM/YYYY HH24:MI')");
    struct DateCase {
        QString value;
        const char* fmt;
        const char* expected;
    };
    const DateCase cases[] = {
        {morning, "DD/MM/YYYY HH24:MI:SS", "01/02/2026 09:05:07"},
        {morning, "dd/MM/YYYY HH24:MI:ss", "01/02/2026 09:05:07"},
        {morning, "DD/MM/RRRR", "01/02/2026"},
        {morning, "DDMMYY", "010226"},
        {morning, "YY", "26"},
        {morning, "Y", "6"},
        {morning, "Y,YYY", "2,026"},
        {morning, "DDD", "032"},
        {morning, "D", "1"},
        {morning, "DAY", "DOMINGO      "},
        {morning, "FMDay", "Domingo"},
        {morning, "DY", "DOM"},
        {morning, "MON", "FEV"},
        {morning, "Month", "Fevereiro"},
        {morning, "month", "fevereiro"},
        {morning, "Q", "1"},
        {morning, "WW", "05"},
        {morning, "HH:MI AM", "09:05 AM"},
        {morning, "SSSSS", "32707"},
        {morning, "J", "2461073"},
        {morning, "FMDD/MM/YYYY", "1/2/2026"},
        {morning, "DD \"de\" FMMonth \"de\" YYYY", "01 de Fevereiro de 2026"},
        {evening, "HH12:MI PM", "09:30 PM"},
        {evening, "HH24\"h\"MI", "21h30"},
        {evening, "Dy, DD Mon", "Sáb, 14 Nov"},
        {evening, "FMDAY", "SÁBADO"},
        {evening, "MONTH", "NOVEMBRO "},
        {evening, "Q W IW", "4 2 46"},
        {"TO_DATE('01/03/2026', 'DD/MM/YYYY')", "fmMonth", "Março"},
        {"TO_DATE('01/01/1500', 'DD/MM/YYYY')", "DD/MM/YYYY", "01/01/1500"},
    };
    for (const DateCase& c : cases) {
        const QString expr = QStringLiteral("TO_CHAR(%1, '%2')").arg(c.value, QString::fromUtf8(c.fmt).replace("'", "''"));
        EXPECT_EQ(eval(expr), QLatin1Char('\'') + QString::fromUtf8(c.expected) + QLatin1Char('\'')) << c.fmt;
    }
    check({
        {"ORA_TO_CHAR_DATE(46054)", "'01/02/2026'"},
        {"ORA_TO_CHAR_DATE(46054.5, 'HH24:MI')", "'12:00'"},
        {"TO_CHAR(46054, 'DD/MM/YYYY')", "'01/02/2026'"},
        {"TO_CHAR(46054, 'DD/MM/YYYY XX')", "error ORA-01821: date format not recognized"},
    });
}

TEST_F(OracleFunctions, DateNamesFollowTheSessionLanguage)
{
    nls.language = QStringLiteral("AMERICAN");
    check({
        {"TO_CHAR(46054, 'DAY')", "'SUNDAY   '"},
        {"TO_CHAR(46054, 'Mon DD, YYYY')", "'Feb 01, 2026'"},
        {"TO_CHAR(TO_DATE('15-MAR-2026', 'DD-MON-YYYY'), 'DD/MM/YYYY')", "'15/03/2026'"},
        {"TO_DATE('15-MAR-2026', 'DD-MON-YYYY')", "real 46096"},
        {"TO_DATE('15/FEVEREIRO/2026', 'DD/MONTH/YYYY')", "error ORA-01843: not a valid month"},
    });
}

TEST_F(OracleFunctions, DateParsing)
{
    const double feb1 = korvel::EncodeDate(2026, 2, 1);
    EXPECT_EQ(eval("TO_DATE('01/02/2026', 'DD/MM/YYYY')"), QStringLiteral("real %1").arg(feb1));
    EXPECT_EQ(eval("typeof(TO_DATE('01/02/2026', 'DD/MM/YYYY'))"), "'real'");
    // Read back through TO_CHAR, so a case shows the whole date and time.
    struct ParseCase {
        const char* text;
        const char* fmt;
        const char* expected;   // DD/MM/YYYY HH24:MI:SS, or an error
    };
    const ParseCase cases[] = {
        {"01/02/2026", "DD/MM/YYYY", "01/02/2026 00:00:00"},
        {"1/2/2026", "DD/MM/YYYY", "01/02/2026 00:00:00"},
        {"01-02-2026 10:30", "DD/MM/YYYY HH24:MI", "01/02/2026 10:30:00"},
        {"01/02/2026", "DD-MM-YYYY", "01/02/2026 00:00:00"},
        {"01022026", "DD/MM/YYYY", "01/02/2026 00:00:00"},
        {"01022026", "DDMMYYYY", "01/02/2026 00:00:00"},
        {"010226", "DDMMYY", "01/02/2026 00:00:00"},
        {"01/02/2026", "DD/MM/YYYY HH24:MI:SS", "01/02/2026 00:00:00"},
        {"01/02/2026 23:59:59", "dd/MM/YYYY HH24:MI:ss", "01/02/2026 23:59:59"},
        {" 01/02/2026 ", "DD/MM/YYYY", "01/02/2026 00:00:00"},
        {"01/02/26", "DD/MM/RR", "01/02/2026 00:00:00"},
        {"01/02/99", "DD/MM/RR", "01/02/1999 00:00:00"},
        {"01/02/99", "DD/MM/RRRR", "01/02/1999 00:00:00"},
        {"01/02/1999", "DD/MM/RR", "01/02/1999 00:00:00"},
        {"01/02/99", "DD/MM/YY", "01/02/2099 00:00:00"},
        {"01/02/2026", "DD/MM/YY", "01/02/2026 00:00:00"},
        {"01/FEV/2026", "DD/MON/YYYY", "01/02/2026 00:00:00"},
        {"01 fevereiro 2026", "DD MONTH YYYY", "01/02/2026 00:00:00"},
        {"01/fev/2026", "DD/MM/YYYY", "01/02/2026 00:00:00"},
        {"10:30 PM", "HH:MI AM", "01/%1 22:30:00"},
        {"12:15 AM", "HH12:MI AM", "01/%1 00:15:00"},
        {"032/2026", "DDD/YYYY", "01/02/2026 00:00:00"},
        {"2461073", "J", "01/02/2026 00:00:00"},
        {"01 de 02 de 2026", "DD \"de\" MM \"de\" YYYY", "01/02/2026 00:00:00"},
        {"01/13/2026", "DD/MM/YYYY", "error ORA-01843: not a valid month"},
        {"32/01/2026", "DD/MM/YYYY", "error ORA-01847: day of month must be between 1 and last day of month"},
        {"30/02/2026", "DD/MM/YYYY", "error ORA-01839: date not valid for month specified"},
        {"01/02/2026 10", "DD/MM/YYYY", "error ORA-01830: date format picture ends before converting entire input string"},
        {"aa/02/2026", "DD/MM/YYYY", "error ORA-01858: a non-numeric character was found where a numeric was expected"},
        {"25:00", "HH24:MI", "error ORA-01850: hour must be between 0 and 23"},
        {"10:61", "HH24:MI", "error ORA-01851: minutes must be between 0 and 59"},
        {"13:00", "HH:MI", "error ORA-01849: hour must be between 1 and 12"},
        {"367/2026", "DDD/YYYY", "error ORA-01848: day of year must be between 1 and 365 (366 for leap year)"},
        {"01/02/2026 8", "DD/MM/YYYY D", "error ORA-01846: not a valid day of the week"},
        {"XYZ 01/02/2026", "DY DD/MM/YYYY", "error ORA-01846: not a valid day of the week"},
        {"10:00:60", "HH24:MI:SS", "error ORA-01852: seconds must be between 0 and 59"},
        {"86399", "SSSSS", "01/%1 23:59:59"},
        {"86400", "SSSSS", "error ORA-01853: seconds in day must be between 0 and 86399"},
        {"0", "J", "error ORA-01854: julian date must be between 1 and 5373484"},
        {"01/II/2026", "DD/RM/YYYY", "01/02/2026 00:00:00"},
        {"01/Q/2026", "DD/RM/YYYY", "error ORA-01843: not a valid month"},
        {"01/fevereiro/49", "DD/MONTH/RR", "01/02/2049 00:00:00"},
        {"01/02/50", "DD/MM/RRRR", "01/02/1950 00:00:00"},
        {"01/02/0000", "DD/MM/YYYY", "error ORA-01841: (full) year must be between -4713 and +9999, and not be 0"},
        {"1/2/2026", "FXDD/MM/YYYY", "error ORA-01862: the numeric value does not match the length of the format item"},
        {"01-02-2026", "FXDD/MM/YYYY", "error ORA-01861: literal does not match format string"},
        {"01/02/2026", "DD/MM/YYYY/Q", "01/02/2026 00:00:00"},
        {"01/02/2026 1", "DD/MM/YYYY Q", "error ORA-01820: format code cannot appear in date input format"},
    };
    const QString thisMonth = QDate::currentDate().toString("MM/yyyy");
    for (const ParseCase& c : cases) {
        const QString expr = QStringLiteral("TO_CHAR(TO_DATE('%1', '%2'), 'DD/MM/YYYY HH24:MI:SS')")
                                 .arg(QString::fromUtf8(c.text), QString::fromUtf8(c.fmt));
        QString expected = QString::fromUtf8(c.expected);
        if (!expected.startsWith("error"))
            expected = QLatin1Char('\'') + expected.replace("%1", thisMonth) + QLatin1Char('\'');
        EXPECT_EQ(eval(expr), expected) << c.text << " / " << c.fmt;
    }
    // Without a format the NLS date format reads the text; a number is taken as its digits first.
    check({
        {"TO_CHAR(TO_DATE('01/02/2026'), 'YYYY-MM-DD')", "'2026-02-01'"},
        {"TO_CHAR(TO_DATE(20260201, 'YYYYMMDD'), 'YYYY-MM-DD')", "'2026-02-01'"},
        {"TO_CHAR(TO_DATE(46054.75, 'DD/MM/YYYY HH24:MI:SS'), 'DD/MM/YYYY HH24:MI')", "'01/02/2026 00:00'"},
        {"TO_DATE('')", "NULL"},
        {"TO_DATE('2026-02-01')", "error ORA-01830: date format picture ends before converting entire input string"},
    });
    EXPECT_EQ(eval("ORA_EXTRACT('YEAR', TO_DATE('10/03', 'DD/MM'))"), QStringLiteral("int %1").arg(QDate::currentDate().year()));
}

TEST_F(OracleFunctions, DateArithmetic)
{
    auto d = [](const char* text) { return QStringLiteral("TO_DATE('%1', 'DD/MM/YYYY HH24:MI')").arg(QString::fromUtf8(text)); };
    auto shown = [](const QString& expr) { return QStringLiteral("TO_CHAR(%1, 'DD/MM/YYYY HH24:MI')").arg(expr); };
    struct DateCase {
        QString expr;
        const char* expected;
    };
    const DateCase cases[] = {
        {shown("ADD_MONTHS(" + d("31/01/2026 00:00") + ", 1)"), "'28/02/2026 00:00'"},
        {shown("ADD_MONTHS(" + d("28/02/2026 10:15") + ", 1)"), "'31/03/2026 10:15'"},
        {shown("ADD_MONTHS(" + d("30/01/2024 00:00") + ", 1)"), "'29/02/2024 00:00'"},
        {shown("ADD_MONTHS(" + d("15/01/2026 00:00") + ", -1)"), "'15/12/2025 00:00'"},
        {shown("ADD_MONTHS(" + d("15/01/2026 00:00") + ", 1.7)"), "'15/02/2026 00:00'"},
        {shown("ADD_MONTHS('31/01/2026', 13)"), "'28/02/2027 00:00'"},
        {shown("LAST_DAY(" + d("10/02/2024 08:00") + ")"), "'29/02/2024 08:00'"},
        {shown("TRUNC(" + d("14/11/2026 21:30") + ")"), "'14/11/2026 00:00'"},
        {shown("ROUND(" + d("14/11/2026 12:00") + ")"), "'15/11/2026 00:00'"},
        {shown("TRUNC(" + d("14/11/2026 21:30") + ", 'MM')"), "'01/11/2026 00:00'"},
        {shown("TRUNC(" + d("14/11/2026 21:30") + ", 'YYYY')"), "'01/01/2026 00:00'"},
        {shown("TRUNC(" + d("14/11/2026 21:30") + ", 'Q')"), "'01/10/2026 00:00'"},
        {shown("TRUNC(" + d("14/11/2026 21:30") + ", 'DD')"), "'14/11/2026 00:00'"},
        {shown("TRUNC(" + d("14/11/2026 21:30") + ", 'HH24')"), "'14/11/2026 21:00'"},
        {shown("TRUNC(" + d("14/11/2026 21:30") + ", 'D')"), "'08/11/2026 00:00'"},
        {shown("TRUNC(" + d("14/11/2026 21:30") + ", 'IW')"), "'09/11/2026 00:00'"},
        {shown("ROUND(" + d("16/11/2026 00:00") + ", 'MM')"), "'01/12/2026 00:00'"},
        {shown("ROUND(" + d("15/11/2026 23:00") + ", 'MM')"), "'01/11/2026 00:00'"},
        {shown("ROUND(" + d("01/07/2026 00:00") + ", 'YYYY')"), "'01/01/2027 00:00'"},
        {shown("ROUND(" + d("16/08/2026 00:00") + ", 'Q')"), "'01/10/2026 00:00'"},
        {shown("ROUND(" + d("14/11/2026 21:30") + ", 'HH')"), "'14/11/2026 22:00'"},
        {shown("ROUND(" + d("14/11/2026 23:45") + ", 'HH')"), "'15/11/2026 00:00'"},
        {"TRUNC(" + d("14/11/2026 21:30") + ", 'XX')", "error ORA-01821: date format not recognized"},
        {"MONTHS_BETWEEN(" + d("31/03/2026 00:00") + ", " + d("28/02/2026 00:00") + ")", "int 1"},
        {"MONTHS_BETWEEN(" + d("15/03/2026 10:00") + ", " + d("15/01/2026 00:00") + ")", "int 2"},
        {"MONTHS_BETWEEN(" + d("02/02/2026 00:00") + ", " + d("01/01/2026 00:00") + ")", "real 1.03225806451613"},
        {"MONTHS_BETWEEN(" + d("01/01/2026 00:00") + ", " + d("02/02/2026 00:00") + ")", "real -1.03225806451613"},
        {"MONTHS_BETWEEN(" + d("01/02/2026 12:00") + ", " + d("01/01/2026 00:00") + ")", "int 1"},
        {"MONTHS_BETWEEN(" + d("02/01/2026 12:00") + ", " + d("01/01/2026 00:00") + ")", "real 0.0483870967741935"},
        {"ORA_EXTRACT('YEAR', " + d("14/11/2026 21:30") + ")", "int 2026"},
        {"ORA_EXTRACT('month', " + d("14/11/2026 21:30") + ")", "int 11"},
        {"ORA_EXTRACT('DAY', " + d("14/11/2026 21:30") + ")", "int 14"},
        {"ORA_EXTRACT('HOUR', " + d("14/11/2026 21:30") + ")", "int 21"},
        {"ORA_EXTRACT('YEAR', '01/02/2026')", "int 2026"},
        {"ORA_EXTRACT('WEEK', " + d("14/11/2026 21:30") + ")", "error ORA-30076: invalid extract field for extract source"},
        {"ADD_MONTHS(NULL, 1)", "NULL"},
        {"typeof(ADD_MONTHS(46054, 1))", "'real'"},
    };
    for (const DateCase& c : cases)
        EXPECT_EQ(eval(c.expr), QString::fromUtf8(c.expected)) << c.expr.toStdString();
}

// A date past the years a DATE holds is refused wherever it is converted, however far out it lies.
TEST_F(OracleFunctions, DatesOutOfRangeAreRefused)
{
    const char* year = "error ORA-01841: (full) year must be between -4713 and +9999, and not be 0";
    const Case cases[] = {
        {"TO_CHAR(TO_DATE('31/12/9999', 'DD/MM/YYYY') + 0.5, 'DD/MM/YYYY HH24:MI')", "'31/12/9999 12:00'"},
        {"TO_CHAR(TO_DATE('31/12/9999', 'DD/MM/YYYY') + 1, 'DD/MM/YYYY')", year},
        {"TO_CHAR(-2500000, 'DD/MM/YYYY')", year},
        {"TO_CHAR(1e300, 'DD/MM/YYYY')", year},
        {"TO_CHAR(-1e300, 'DD/MM/YYYY')", year},
        {"TO_CHAR(9.3e18, 'DD/MM/YYYY')", year},
        {"TRUNC(1e19, 'MM')", year},
        {"ROUND(TO_DATE('31/12/9999', 'DD/MM/YYYY'), 'YYYY')", year},
        {"ADD_MONTHS(1e300, 1)", year},
        {"ADD_MONTHS(TO_DATE('01/12/9999', 'DD/MM/YYYY'), 1)", year},
        {"LAST_DAY(-1e20)", year},
        {"MONTHS_BETWEEN(1e300, 1)", year},
        {"ORA_EXTRACT('YEAR', 4e18)", year},
        {"ORA_TO_CHAR_DATE(1e300)", year},
    };
    for (const Case& c : cases)
        EXPECT_EQ(eval(QString::fromUtf8(c.expr)), QString::fromUtf8(c.expected)) << c.expr;
}

// The NLS settings are read at each call: a session that changes them sees the change at once.
TEST_F(OracleFunctions, SettingsAreReadAtEachCall)
{
    EXPECT_EQ(eval("TO_CHAR(1234.5, 'FM9G990D00')"), "'1.234,50'");
    nls.decimalChar = QLatin1Char('.');
    nls.groupChar = QLatin1Char(',');
    nls.dateFormat = QStringLiteral("YYYY-MM-DD");
    check({
        {"TO_CHAR(1234.5, 'FM9G990D00')", "'1,234.50'"},
        {"TO_NUMBER('1.5')", "real 1.5"},
        {"TO_NUMBER('1,5')", "error ORA-01722: invalid number"},
        {"ORA_CONCAT(0.5, '')", "'.5'"},
        {"TO_CHAR(TO_DATE('2026-02-01'), 'DD/MM/YYYY')", "'01/02/2026'"},
        {"ORA_TO_CHAR_DATE(46054)", "'2026-02-01'"},
    });
}

// Errors reach the caller as the statement's error, with Oracle's text, and stop the statement.
TEST_F(OracleFunctions, ErrorsStopTheStatement)
{
    sqlite3_exec(db, "CREATE TABLE t (a, b); INSERT INTO t VALUES (1, 1), (2, 0), (3, 1);", nullptr, nullptr, nullptr);
    sqlite3_stmt* stmt = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT ORA_DIV(a, b) FROM t", -1, &stmt, nullptr), SQLITE_OK);
    EXPECT_EQ(sqlite3_step(stmt), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(stmt, 0), 1);
    EXPECT_EQ(sqlite3_step(stmt), SQLITE_ERROR);
    EXPECT_STREQ(sqlite3_errmsg(db), "ORA-01476: divisor is equal to zero");
    sqlite3_finalize(stmt);
}

TEST(OracleHelpers, ThrowOracleErrors)
{
    const oracle::NlsSettings nls;
    EXPECT_EQ(oracle::toCharNumber(1234.5, "FM999G999G990D00", nls), "1.234,50");
    EXPECT_EQ(oracle::toNumber("1.234,50", "9G999D99", nls), 1234.5);
    EXPECT_EQ(oracle::toDate("01/02/2026", "DD/MM/YYYY", nls), korvel::EncodeDate(2026, 2, 1));
    EXPECT_EQ(oracle::toCharDate(korvel::EncodeDate(2026, 2, 1) + korvel::EncodeTime(8, 5, 0), "", nls), "01/02/2026");
    try {
        oracle::toDate("31/02/2026", "DD/MM/YYYY", nls);
        FAIL() << "no error";
    } catch (const oracle::OracleError& e) {
        EXPECT_EQ(e.code(), 1839);
        EXPECT_EQ(e.message(), "ORA-01839: date not valid for month specified");
        EXPECT_STREQ(e.what(), "ORA-01839: date not valid for month specified");
    }
    EXPECT_THROW(oracle::toNumber("x", "", nls), oracle::OracleError);
}

} // namespace
