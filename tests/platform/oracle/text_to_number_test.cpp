// A text met where a number is wanted, on the embedded file and on the database server: Oracle
// converts it as TO_NUMBER does, by the session's decimal character (a comma here). '' is Null;
// blanks around a number are dropped, and a text of nothing but blanks reads as Null; any other
// text that is no number is ORA-01722.
#include "tests/platform/oracle/conformance.h"

namespace text_to_number_test {

using oracle::test::Conformance;

// Each text in each of the places where it becomes a number: written by INSERT ... VALUES, by
// INSERT ... SELECT and by UPDATE into a NUMBER column, given to TO_NUMBER, added to a number and
// compared with a number column.
TEST_P(Conformance, ATextMetAsANumberReadsAsToNumberReadsIt)
{
    s->execute(QStringLiteral("CREATE TABLE KORVEL_MAT.DESTINO (ID NUMBER, VALOR NUMBER(15,2))"));
    s->commit();
    struct Text {
        const char* literal;   // as written in the statement
        const char* number;    // what Oracle reads: the number, <null>, or the start of its error
        const char* before;    // what the engine read before
    };
    const Text texts[] = {
        {"'  '", "<null>", "ORA-01722 on the file"},
        {"' '", "<null>", "ORA-01722 on the file"},
        {"''", "<null>", "<null>"},
        {"' 1 '", "1", "1"},
        {"'1,5'", "1,5", "1,5"},
        {"'  -1,5  '", "-1,5", "-1,5"},
        {"'1.5'", "ORA-01722", "1,5 on the server (a point read as the decimal character too)"},
        {"'1 5'", "ORA-01722", "ORA-01722"},
        {"'doze'", "ORA-01722", "ORA-01722"},
    };
    // Each place gives the number read (its text, or <null>) as its answer.
    const char* places[] = {
        "INSERT INTO KORVEL_MAT.DESTINO (ID, VALOR) VALUES (1, %1);\nSELECT VALOR FROM KORVEL_MAT.DESTINO",
        "INSERT INTO KORVEL_MAT.DESTINO (ID, VALOR) SELECT 2, %1 FROM DUAL;\nSELECT VALOR FROM KORVEL_MAT.DESTINO",
        "INSERT INTO KORVEL_MAT.DESTINO (ID, VALOR) VALUES (3, 7);\nUPDATE KORVEL_MAT.DESTINO SET VALOR = %1;\nSELECT VALOR FROM KORVEL_MAT.DESTINO",
        "SELECT TO_NUMBER(%1) FROM DUAL",
        "SELECT %1 + 0 FROM DUAL",
        "SELECT VALOR FROM (SELECT TO_NUMBER(%1) VALOR FROM DUAL) WHERE VALOR = %1 OR VALOR IS NULL",
    };
    for (const char* p : places) {
        for (const Text& t : texts) {
            const QString script = QString::fromUtf8(p).arg(QString::fromUtf8(t.literal));
            const QString want = QString::fromUtf8(t.number);
            const QString got = answer(script, {});
            const bool ok = want.startsWith(QLatin1String("ORA-")) ? got.startsWith(want) : got == want;
            EXPECT_TRUE(ok) << script.toStdString() << "\n  Oracle: " << want.toStdString() << "\n  engine: " << got.toStdString() << "\n  (before: " << t.before << ")";
            s->rollback();
        }
    }
    // A number column compared with the text: the text read as a number, blanks matching nothing.
    run({
        {"SELECT COUNT(*) FROM KORVEL_MAT.ORIGEM WHERE ID = '  '", "0", "ORA-01722 on the file"},
        {"SELECT COUNT(*) FROM KORVEL_MAT.ORIGEM WHERE ID = ' 1 '", "1", "1"},
        {"SELECT COUNT(*) FROM KORVEL_MAT.ORIGEM WHERE VALOR = '1300,004'", "1", "1"},
        {"SELECT COUNT(*) FROM KORVEL_MAT.ORIGEM WHERE ID = 'um'", "ORA-01722", "ORA-01722"},
    });
}

// With a format model, the model's point and comma are the decimal point and the group separator
// whatever the session's characters; its D and G are the session's.
TEST_P(Conformance, AFormatModelsPointAndCommaAreThemselves)
{
    run({
        {"SELECT TO_NUMBER('123.45', '999999999999.99') FROM DUAL", "123,45", "123,45"},
        {"SELECT TO_NUMBER('1,234.5', '9,999.9') FROM DUAL", "1234,5", "1,2345 on the server"},
        {"SELECT TO_NUMBER('1.234,5', '9G999D9') FROM DUAL", "1234,5", "1234,5"},
        {"SELECT TO_NUMBER('12,5', '99.9') FROM DUAL", "ORA-01722", "ORA-01722"},
        {"SELECT NVL(TO_CHAR(TO_NUMBER('   ', '99.9')), 'nada') FROM DUAL", "nada", "ORA-01722 on the file"},
    });
}

// The same texts bound: a bind is the text it holds, read as the literal is.
TEST_P(Conformance, ABoundTextMetAsANumberReadsAsToNumberReadsIt)
{
    s->execute(QStringLiteral("CREATE TABLE KORVEL_MAT.DESTINO (ID NUMBER, VALOR NUMBER(15,2))"));
    s->commit();
    const char* write = "INSERT INTO KORVEL_MAT.DESTINO (ID, VALOR) VALUES (1, :v);\nSELECT VALOR FROM KORVEL_MAT.DESTINO";
    const char* update = "INSERT INTO KORVEL_MAT.DESTINO (ID, VALOR) VALUES (1, 7);\nUPDATE KORVEL_MAT.DESTINO SET VALOR = :v;\nSELECT VALOR FROM KORVEL_MAT.DESTINO";
    const char* convert = "SELECT NVL(TO_CHAR(TO_NUMBER(:v)), 'nada') FROM DUAL";
    run({
        {write, "<null>", "ORA-01722 on the file", {{"v", QStringLiteral("   ")}}},
        {write, "1,5", "1,5", {{"v", QStringLiteral(" 1,5 ")}}},
        {write, "ORA-01722", "ORA-01722", {{"v", QStringLiteral("1.5")}}},
        {update, "<null>", "ORA-01722 on the file", {{"v", QStringLiteral("  ")}}},
        {update, "-2", "-2", {{"v", QStringLiteral(" -2")}}},
        {convert, "nada", "ORA-01722 on the file", {{"v", QStringLiteral("  ")}}},
        {convert, "12", "12", {{"v", QStringLiteral("12  ")}}},
        {convert, "ORA-01722", "ORA-01722", {{"v", QStringLiteral("1 2")}}},
    });
}

} // namespace text_to_number_test
