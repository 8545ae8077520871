#include "platform/oracle/engine.h"
#include "platform/oracle/plsql.h"

#include <sqlite3.h>

#include <gtest/gtest.h>

#include "tests/support/qstring_print.h"
#include "tests/platform/oracle/backends.h"

// Named apart from the other sources of this program, which keep helpers of the same names.
namespace oracle_plsql_test {

using korvel::Variant;
using namespace oracle;

using Binds = std::vector<std::pair<QString, Variant>>;

using oracle::test::Backend;

// Each block runs on the embedded file and on the database server.
struct Plsql : oracle::test::OnBackend {
    void SetUp() override
    {
        openBackend();
        if (!s) return;
        s->setSysdate(korvel::EncodeDate(2026, 2, 10));
        s->execute("CREATE TABLE KORVEL.LOG_KORVEL (USUARIO VARCHAR2(30) NOT NULL, DATA DATE, FORM VARCHAR2(100), ACTION VARCHAR2(30), OBSERVACAO VARCHAR2(200))");
        s->execute("CREATE TABLE KORVEL.ITEM (ID NUMBER PRIMARY KEY, VALOR NUMBER, SITUACAO CHAR(1))");
        for (int i = 1; i <= 5; ++i) s->execute("INSERT INTO KORVEL.ITEM VALUES (:I, :V, 'A')", {{"I", i}, {"V", i * 10}});
        s->commit();
        db->registry().addProcedure(QStringLiteral("KORVEL.PKG_KORVEL.SET_EMPRESA"),
                                    [](Session& ses, std::vector<Variant>& a) { ses.setCurrentCompany(a[0]); }, 1);
        db->registry().addFunction(QStringLiteral("KORVEL.PKG_KORVEL.GET_EMPRESA"),
                                   [](Session& ses, const std::vector<Variant>&) { return ses.currentCompany(); }, ColumnType::Number, 0);
        // (a IN, b OUT, c IN OUT): b := a * 2, c := c + 1.
        db->registry().addProcedure(QStringLiteral("KORVEL.PKG_TESTE.DOBRA"), [](Session&, std::vector<Variant>& a) {
            a[1] = Variant(a[0].AsInteger() * 2);
            a[2] = Variant(a[2].AsInteger() + 1);
        }, 3);
    }

    // Runs a block and returns its binds after the run.
    Binds run(const QString& block, Binds binds = {})
    {
        auto st = s->prepare(block);
        for (const auto& [n, v] : binds) st->bind(n, v);
        st->execute();
        Binds out;
        for (const auto& n : st->parameterNames()) out.emplace_back(n, st->parameterValue(n));
        return out;
    }

    qint64 count(const QString& sql) { return s->selectValue(sql).AsInteger(); }
};

TEST_P(Plsql, AuditBlockInsertsCommitsAndSwallowsItsFailure)
{
    const QString block = QStringLiteral("begin\n begin\n  insert into KORVEL.LOG_KORVEL (USUARIO, DATA, FORM, ACTION, OBSERVACAO)\n"
                                         "    values (USER, sysdate, :form, :action, :log ); \n  commit;\n EXCEPTION WHEN others THEN\n   null;\n end;\nend;");
    s->execute("UPDATE KORVEL.ITEM SET SITUACAO = 'X' WHERE ID = 1");
    run(block, {{"form", "F_Nota"}, {"action", "insert"}, {"log", "texto"}});
    // The block's commit took the open update with it, as on Oracle.
    s->rollback();
    EXPECT_EQ(count("SELECT COUNT(*) FROM KORVEL.LOG_KORVEL WHERE FORM = 'F_Nota' AND DATA = SYSDATE AND USUARIO = 'KORVEL'"), 1);
    EXPECT_EQ(s->selectValue("SELECT SITUACAO FROM KORVEL.ITEM WHERE ID = 1"), Variant("X"));
    // A failing insert (a Null user breaks NOT NULL) is swallowed by the block.
    EXPECT_NO_THROW(run(QString(block).replace("USER,", "NULL,"), {{"form", "F"}, {"action", "a"}, {"log", "l"}}));
    EXPECT_EQ(count("SELECT COUNT(*) FROM KORVEL.LOG_KORVEL"), 1);
}

// The audit writer's block called again and again by one program: each call writes its own
// binds and the user of that moment, also when users of one length follow each other.
TEST_P(Plsql, AuditBlockCalledAgainWritesEachCallsValuesAndUser)
{
    const QString block = QStringLiteral("begin\n begin\n  insert into KORVEL.LOG_KORVEL (USUARIO, DATA, FORM, ACTION, OBSERVACAO)\n"
                                         "    values (USER, sysdate, :form, :action, :log ); \n  commit;\n EXCEPTION WHEN others THEN\n   null;\n end;\nend;");
    const struct {
        const char* user;
        const char* log;
    } calls[] = {{"KORVEL", "primeira"}, {"fiscal", "segunda"}, {"FISCAL", "terceira"}, {"KORVEL", "quarta"}, {"ana.souza", "quinta"}};
    auto st = s->prepare(block);
    for (const auto& c : calls) {
        s->setUser(QString::fromLatin1(c.user));
        // The statement prepared before the user changed, and the text prepared again.
        st->bind("form", "F_Nota");
        st->bind("action", c.user);
        st->bind("log", c.log);
        st->execute();
        run(block, {{"form", "G_Nota"}, {"action", c.user}, {"log", c.log}});
    }
    QStringList rows;
    auto q = s->prepare("SELECT FORM, USUARIO, ACTION, OBSERVACAO FROM KORVEL.LOG_KORVEL");
    q->execute();
    while (q->next()) rows << QStringList{q->value(0).AsString(), q->value(1).AsString(), q->value(2).AsString(), q->value(3).AsString()}.join(QLatin1Char(':'));
    QStringList expected;
    for (const auto& c : calls)
        for (const char* form : {"F_Nota", "G_Nota"})
            expected << QStringLiteral("%1:%2:%3:%4").arg(QLatin1String(form), QString::fromLatin1(c.user).toUpper(), QLatin1String(c.user), QLatin1String(c.log));
    rows.sort();
    expected.sort();
    EXPECT_EQ(rows, expected);
}

TEST_P(Plsql, CompanyRoundTripAndOutParameters)
{
    run("BEGIN KORVEL.PKG_KORVEL.SET_EMPRESA(:empresa); END;", {{"empresa", 3}});
    EXPECT_EQ(s->selectValue("select KORVEL.PKG_KORVEL.Get_Empresa EMPRESA from dual"), Variant(qint64(3)));

    const Binds out = run("DECLARE v_c NUMBER := :c; BEGIN KORVEL.PKG_TESTE.DOBRA(:a, :b, v_c); :c := v_c; END;", {{"a", 21}, {"b", Variant()}, {"c", 1}});
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].first, "C");
    EXPECT_EQ(out[0].second.AsInteger(), 2);
    EXPECT_EQ(out[2].second.AsInteger(), 42);
}

TEST_P(Plsql, LoopsConditionsAndCursors)
{
    // A cursor loop with IF that deletes some rows.
    run("BEGIN\n  FOR r IN (SELECT ID, VALOR FROM KORVEL.ITEM ORDER BY ID) LOOP\n    IF r.VALOR > 30 THEN\n      DELETE FROM KORVEL.ITEM WHERE ID = r.ID;\n"
        "    ELSIF r.ID = 1 THEN\n      UPDATE KORVEL.ITEM SET SITUACAO = 'P' WHERE ID = r.ID;\n    END IF;\n  END LOOP;\nEND;");
    EXPECT_EQ(count("SELECT COUNT(*) FROM KORVEL.ITEM"), 3);
    EXPECT_EQ(count("SELECT COUNT(*) FROM KORVEL.ITEM WHERE SITUACAO = 'P'"), 1);

    const Binds out = run(
        "DECLARE\n  total NUMBER := 0;\n  i NUMBER;\n  v_valor KORVEL.ITEM.VALOR%TYPE;\n  CURSOR c IS SELECT VALOR FROM KORVEL.ITEM ORDER BY ID;\n"
        "BEGIN\n  FOR i IN 1..4 LOOP total := total + i; END LOOP;\n  i := 0;\n  WHILE i < 3 LOOP i := i + 1; END LOOP;\n"
        "  LOOP i := i + 10; EXIT WHEN i > 30; END LOOP;\n  OPEN c;\n  LOOP\n    FETCH c INTO v_valor;\n    EXIT WHEN c%NOTFOUND;\n"
        "    total := total + v_valor;\n  END LOOP;\n  CLOSE c;\n  :total := total; :i := i;\nEND;",
        {{"total", Variant()}, {"i", Variant()}});
    EXPECT_EQ(out[0].second.AsInteger(), 10 + 10 + 20 + 30);
    EXPECT_EQ(out[1].second.AsInteger(), 33);
}

TEST_P(Plsql, RecordsAndRowCounts)
{
    const Binds out = run("DECLARE r KORVEL.ITEM%ROWTYPE; n NUMBER;\nBEGIN\n  SELECT * INTO r FROM KORVEL.ITEM WHERE ID = 2;\n"
                          "  UPDATE KORVEL.ITEM SET SITUACAO = 'B' WHERE VALOR >= r.VALOR;\n  n := SQL%ROWCOUNT;\n"
                          "  IF SQL%FOUND AND n > 3 THEN :msg := 'atualizou ' || n || ' de ' || r.SITUACAO; END IF;\nEND;",
                          {{"msg", Variant()}});
    EXPECT_EQ(out[0].second, Variant("atualizou 4 de A"));
}

TEST_P(Plsql, ExceptionsAreCaughtByNameOrPropagate)
{
    const Binds caught = run("DECLARE v NUMBER; BEGIN SELECT VALOR INTO v FROM KORVEL.ITEM WHERE ID = 99; :r := 'found';"
                             " EXCEPTION WHEN NO_DATA_FOUND THEN :r := 'none'; WHEN OTHERS THEN :r := SQLERRM; END;", {{"r", Variant()}});
    EXPECT_EQ(caught[0].second, Variant("none"));
    try {
        run("DECLARE v NUMBER; BEGIN SELECT VALOR INTO v FROM KORVEL.ITEM WHERE ID = 99; END;");
        ADD_FAILURE() << "no exception";
    } catch (const OracleError& e) {
        EXPECT_EQ(e.message(), "ORA-01403: no data found");
    }
    try {
        run("DECLARE v NUMBER; BEGIN SELECT VALOR INTO v FROM KORVEL.ITEM; END;");
        ADD_FAILURE() << "no exception";
    } catch (const OracleError& e) {
        EXPECT_EQ(e.code(), 1422);
    }
    const Binds others = run("BEGIN INSERT INTO KORVEL.ITEM VALUES (1, 0, 'A'); EXCEPTION WHEN DUP_VAL_ON_INDEX THEN :r := SQLCODE || ' ' || SQLERRM; END;",
                             {{"r", Variant()}});
    EXPECT_EQ(others[0].second, Variant("-1 ORA-00001: unique constraint (KORVEL.ITEM) violated"));
    try {
        run("BEGIN RAISE_APPLICATION_ERROR(-20001, 'Nota fechada!'); END;");
        ADD_FAILURE() << "no exception";
    } catch (const OracleError& e) {
        EXPECT_EQ(e.message(), "ORA-20001: Nota fechada!");
    }
    // An error number past any integer is out of range like any other, not a conversion's accident.
    for (const char* number : {"-1e300", "1e300", "-20999.6", "-19999"}) {
        try {
            run(QStringLiteral("BEGIN RAISE_APPLICATION_ERROR(%1, 'x'); END;").arg(number));
            ADD_FAILURE() << "no exception for " << number;
        } catch (const OracleError& e) {
            EXPECT_TRUE(e.message().startsWith("ORA-21000: error number argument to raise_application_error of")) << e.message().toStdString();
        }
    }
    // A user exception, raised and re-raised.
    EXPECT_THROW(run("DECLARE e_fim EXCEPTION; BEGIN BEGIN RAISE e_fim; EXCEPTION WHEN e_fim THEN RAISE; END; END;"), OracleError);
    EXPECT_EQ(run("DECLARE e_fim EXCEPTION; BEGIN RAISE e_fim; EXCEPTION WHEN e_fim THEN :r := 1; END;", {{"r", Variant()}})[0].second.AsInteger(), 1);
    EXPECT_TRUE(QString::fromUtf8([&] {
        try { run("BEGIN KORVEL.NAO_EXISTE(1); END;"); } catch (const OracleError& e) { return e.message().toStdString(); }
        return std::string();
    }().c_str()).startsWith("ORA-06550"));
}

TEST_P(Plsql, LockBlockHoldsTheTableUntilCommit)
{
    s->execute("CREATE TABLE KORVEL_MAT.NOTA_SAIDA_SEQUENCIA (CODIGO_EMPRESA NUMBER, SEQUENCIA_NOTA NUMBER)");
    s->execute("INSERT INTO KORVEL_MAT.NOTA_SAIDA_SEQUENCIA VALUES (1, 41)");
    s->commit();
    run("Begin lock table korvel_mat.nota_saida_sequencia in exclusive mode; End; ");
    EXPECT_TRUE(s->inTransaction());
    const Variant next = s->selectValue("Select /*PRG# 1688*/ Max(sequencia_nota) + 1 proxima_nota   from korvel_mat.nota_saida_sequencia  where codigo_empresa = :empresa ",
                                        {{"empresa", 1}});
    EXPECT_EQ(next.AsInteger(), 42);
    auto other = db->openSession();
    db->setLockTimeoutMs(20);
    EXPECT_THROW(other->execute("Begin lock table korvel_mat.nota_saida_sequencia in exclusive mode; End; "), OracleError);
    run(" BEGIN   UPDATE /*PRG# 1688*/ KORVEL_MAT.NOTA_SAIDA_SEQUENCIA     SET SEQUENCIA_NOTA = :nota       WHERE CODIGO_EMPRESA = :empresa;  END;",
        {{"nota", next}, {"empresa", 1}});
    s->commit();
    EXPECT_NO_THROW(other->execute("Begin lock table korvel_mat.nota_saida_sequencia in exclusive mode; End; "));
    EXPECT_EQ(other->selectValue("SELECT SEQUENCIA_NOTA FROM KORVEL_MAT.NOTA_SAIDA_SEQUENCIA").AsInteger(), 42);
}

// A block's outcome: each bind's type and text after the run, or the error it raised.
QString outcome(Session& s, const QString& block, const Binds& binds)
{
    try {
        auto st = s.prepare(block);
        for (const auto& [n, v] : binds) st->bind(n, v);
        st->execute();
        QStringList out;
        for (const auto& n : st->parameterNames()) {
            const Variant v = st->parameterValue(n);
            out << QStringLiteral("%1=%2:%3").arg(n).arg(int(v.type())).arg(v.IsNull() ? QStringLiteral("<null>") : v.AsString());
        }
        return out.join(QLatin1Char(' '));
    } catch (const OracleError& e) {
        return e.message();
    }
}

struct FastCase {
    const char* what;
    const char* block;
    Binds binds;
    const char* expected;   // the outcome, or the start of the error
    const char* server = nullptr;   // why the server's statements answer otherwise: run on the file only
};

// Table-free expressions are evaluated without a statement; each case runs both ways (the
// evaluator, and every expression as its SELECT ... FROM DUAL) and must give the same binds, types
// and errors, and the answer Oracle gives.
TEST_P(Plsql, TableFreeExpressionsGiveWhatTheirStatementsGive)
{
    const Variant null;
    const std::vector<FastCase> cases = {
        // Null arithmetic
        {"Null operand", "DECLARE v NUMBER; BEGIN :a := v + 1; :b := 2 * v - 1; :c := -v; :d := NVL(v, 0) * 2; :e := v / 0; END;",
         {{"a", null}, {"b", null}, {"c", null}, {"d", null}, {"e", null}}, "A=0:<null> B=0:<null> C=0:<null> D=1:0 E=0:<null>"},
        {"'' is Null", "DECLARE s VARCHAR2(10) := ''; BEGIN IF s IS NULL THEN :a := 'nulo'; END IF; :b := NVL(s, 'x') || s; END;",
         {{"a", null}, {"b", null}}, "A=4:nulo B=4:x"},
        // Decimal precision and rounding
        {"thirds", "BEGIN :a := 1/3; :b := 1/3*3; :c := 2/3 + 1/3; :d := 10/4; :e := 9/3; :f := 7/-1; END;",
         {{"a", null}, {"b", null}, {"c", null}, {"d", null}, {"e", null}, {"f", null}},
         "A=2:0,333333333333333 B=2:1 C=1:1 D=2:2,5 E=1:3 F=1:-7"},
        {"a third's digits reach the next operator", "DECLARE t NUMBER; BEGIN IF 1/3*3 = 1 THEN :a := 'um'; ELSE :a := 'outro'; END IF;"
         " t := 1/3; IF t*3 = 1 THEN :b := 'um'; ELSE :b := 'outro'; END IF; END;", {{"a", null}, {"b", null}}, "A=4:outro B=4:outro"},
        {"amounts", "BEGIN :a := 0.1 + 0.2; :b := 123456789012.34 * 1000.001; :c := 0.0000001 * 0.0000003; :d := 1.005 * 1000;"
         " :e := 12730.4 - 0.3 - 12730.1; :f := 99999999999999999 + 1; END;",
         {{"a", null}, {"b", null}, {"c", null}, {"d", null}, {"e", null}, {"f", null}},
         "A=2:0,3 B=2:123456912469129 C=2:3E-14 D=1:1005 E=1:0 F=1:100000000000000000"},
        {"beyond the integers", "DECLARE v NUMBER := 4611686018427387904; BEGIN :a := v * 4; :b := 999999999999999999 * 10; END;",
         {{"a", null}, {"b", null}}, "A=2:1,84467440737096E+19 B=2:1E+19"},
        {"exact and long quotients", "DECLARE n NUMBER := 12345; BEGIN :a := n / 100; :b := -7.5 / 2.5; :c := 0.03 / 4; :d := 10 / 7; :e := 5 / -0.5;"
         " :f := 1 / 0.25; END;", {{"a", null}, {"b", null}, {"c", null}, {"d", null}, {"e", null}, {"f", null}},
         "A=2:123,45 B=1:-3 C=2:0,0075 D=2:1,42857142857143 E=1:-10 F=1:4"},
        {"MOD", "BEGIN :a := MOD(-7, 3); :b := MOD(7, 0); :c := MOD(5.3, 1); :d := MOD(NULL, 2); END;",
         {{"a", null}, {"b", null}, {"c", null}, {"d", null}}, "A=1:-1 B=1:7 C=2:0,3 D=0:<null>"},
        {"typed variables round", "DECLARE v NUMBER(15,2); w NUMBER(5,1) := 2.25; i INTEGER := 7 / 2; BEGIN v := 100 / 3; :a := v * 3; :b := w; :c := i; END;",
         {{"a", null}, {"b", null}, {"c", null}}, "A=2:99,99 B=2:2,3 C=1:4"},
        // Text and numbers
        {"numbers in ||", "DECLARE n NUMBER := 2.5; BEGIN :a := 'abc' || n; :b := 'x' || 10 || NULL || -3; :c := 1/3 || ''; END;",
         {{"a", null}, {"b", null}, {"c", null}}, "A=4:abc2,5 B=4:x10-3 C=4:,3333333333333333333333333333333333333333"},
        {"text in arithmetic", "DECLARE s VARCHAR2(10) := '12,5'; BEGIN :a := s + 1; :b := -s; :c := s * 2; END;",
         {{"a", null}, {"b", null}, {"c", null}}, "A=2:13,5 B=2:-12,5 C=1:25"},
        {"text against a number", "DECLARE s VARCHAR2(10) := '5'; n NUMBER := 5; BEGIN IF s = 5 THEN :a := 'sim'; END IF; IF n = '5' THEN :b := 'sim'; END IF;"
         " IF n = '5' OR n > 10 THEN :c := 'sim'; END IF; END;", {{"a", null}, {"b", null}, {"c", null}}, "A=4:sim B=4:sim C=4:sim"},
        {"a text that is no number", "DECLARE s VARCHAR2(10) := 'abc'; BEGIN :a := s + 1; END;", {{"a", null}}, "ORA-06502"},
        {"texts compare case-sensitively", "DECLARE a VARCHAR2(5) := 'B'; b VARCHAR2(5) := 'a'; BEGIN IF a < b THEN :r := 'B<a'; END IF;"
         " IF a || 'x' = 'Bx' THEN :s := 'igual'; END IF; END;", {{"r", null}, {"s", null}}, "R=4:B<a S=4:igual"},
        {"a block's bind", "BEGIN :r := :n * 2 + 0.5; IF :t = 'x' THEN :s := :t || :n; END IF; END;",
         {{"r", null}, {"n", 21}, {"t", "x"}, {"s", null}}, "R=2:42,5 N=1:21 T=4:x S=4:x21"},
        // SUBSTR and TO_NUMBER
        {"SUBSTR's positions", "DECLARE s VARCHAR2(20) := 'abcdef'; BEGIN :a := SUBSTR(s, 2, 3); :b := SUBSTR(s, 0, 2); :c := SUBSTR(s, -2);"
         " :d := SUBSTR(s, 7); :e := SUBSTR(s, 2, 0); :f := SUBSTR(s, 2.9, 1.9); :g := SUBSTR(s, -9, 2); :h := SUBSTR(s, 4, 100); END;",
         {{"a", null}, {"b", null}, {"c", null}, {"d", null}, {"e", null}, {"f", null}, {"g", null}, {"h", null}},
         "A=4:bcd B=4:ab C=4:ef D=0:<null> E=0:<null> F=4:b G=0:<null> H=4:def"},
        {"SUBSTR of Null and of numbers", "DECLARE v VARCHAR2(5); n NUMBER := 1234.5; BEGIN :a := SUBSTR(v, 1, 2); :b := SUBSTR('abc', v); :c := SUBSTR(n, 3, 3);"
         " :d := SUBSTR(-0.25, 1, 2); :e := SUBSTR('abc', 1, v); END;", {{"a", null}, {"b", null}, {"c", null}, {"d", null}, {"e", null}},
         "A=0:<null> B=0:<null> C=4:34, D=4:-, E=0:<null>"},
        {"TO_NUMBER of texts", "DECLARE s VARCHAR2(20) := ' 12,50 '; BEGIN :a := TO_NUMBER(s); :b := TO_NUMBER('7'); :c := TO_NUMBER('-0,001') * 1000;"
         " :d := TO_NUMBER(''); :e := TO_NUMBER(2.5); :f := TO_NUMBER('1e3'); :g := TO_NUMBER('123456789012345678,25'); END;",
         {{"a", null}, {"b", null}, {"c", null}, {"d", null}, {"e", null}, {"f", null}, {"g", null}},
         "A=2:12,5 B=1:7 C=1:-1 D=0:<null> E=2:2,5 F=1:1000 G=2:1,23456789012346E+17"},
        {"TO_NUMBER of a text that is no number", "BEGIN :a := TO_NUMBER('12a'); END;", {{"a", null}}, "ORA-06502"},
        {"TO_NUMBER of a letter handled", "DECLARE s VARCHAR2(5) := '1x'; BEGIN :a := TO_NUMBER(SUBSTR(s, 2, 1));"
         " EXCEPTION WHEN VALUE_ERROR THEN :a := SQLCODE; END;", {{"a", null}}, "A=1:-6502"},
        {"a check digit over an access key", "DECLARE b VARCHAR2(43) := '4126010412345600019155001000000123100000123'; v_soma NUMBER := 0;"
         " v_peso NUMBER := 2; BEGIN FOR i IN REVERSE 1 .. 43 LOOP v_soma := v_soma + TO_NUMBER(SUBSTR(b, i, 1)) * v_peso;"
         " IF v_peso = 9 THEN v_peso := 2; ELSE v_peso := v_peso + 1; END IF; END LOOP; :r := MOD(v_soma, 11); :s := v_soma; END;",
         {{"r", null}, {"s", null}}, "R=1:2 S=1:387"},
        // Division by zero
        {"zero divisor", "DECLARE i NUMBER := 3; BEGIN :r := 1 / (i - i); END;", {{"r", null}}, "ORA-01476"},
        {"zero divisor handled", "BEGIN :r := 1 / 0; EXCEPTION WHEN ZERO_DIVIDE THEN :r := SQLCODE; END;", {{"r", null}}, "R=1:-1476"},
        {"zero divisor in a condition", "DECLARE z NUMBER := 0; BEGIN IF 1 = 1 OR 1 / z > 0 THEN :r := 'sim'; END IF; END;", {{"r", null}}, nullptr},
        // Null in conditions
        {"IF on Null", "DECLARE v NUMBER; BEGIN IF v > 1 THEN :r := 'sim'; ELSIF NOT (v > 1) THEN :r := 'nao'; ELSE :r := 'nulo'; END IF; END;",
         {{"r", null}}, "R=4:nulo"},
        {"three-valued AND, OR, NOT", "DECLARE v NUMBER; BEGIN IF v = 1 OR 1 = 1 THEN :a := 'or'; END IF; IF NOT (v = 1 AND 1 = 0) THEN :b := 'not-and'; END IF;"
         " IF NOT (v = 1 OR 1 = 0) THEN :c := 'errado'; ELSE :c := 'nulo'; END IF; IF TRUE AND v IS NULL THEN :d := 'is-null'; END IF; END;",
         {{"a", null}, {"b", null}, {"c", null}, {"d", null}}, "A=4:or B=4:not-and C=4:nulo D=4:is-null"},
        {"WHILE and EXIT on Null", "DECLARE v NUMBER; n NUMBER := 0; BEGIN WHILE v < 3 LOOP n := n + 1; END LOOP; :a := n;"
         " LOOP n := n + 1; EXIT WHEN n >= 3 OR v > 0; END LOOP; :b := n; END;", {{"a", null}, {"b", null}}, "A=1:0 B=1:3"},
        {"a loop that computes", "DECLARE t NUMBER := 0; s VARCHAR2(100); BEGIN FOR i IN 1 .. 20 LOOP t := t + MOD(i, 7) * 1.5 - i / 8;"
         " IF MOD(i, 5) = 0 THEN s := s || i || ';'; END IF; END LOOP; :t := t; :s := s; END;", {{"t", null}, {"s", null}}, "T=2:68,25 S=4:5;10;15;20;"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.server && GetParam() == Backend::Server) continue;
        setFastExpressions(false);
        const QString statements = outcome(*s, QString::fromUtf8(c.block), c.binds);
        setFastExpressions(true);
        const QString fast = outcome(*s, QString::fromUtf8(c.block), c.binds);
        EXPECT_EQ(fast, statements) << c.block;
        if (c.expected) {
            EXPECT_TRUE(fast.startsWith(QString::fromUtf8(c.expected))) << c.block << "\n gave " << fast.toStdString();
        }
    }
}

// A declared length of more digits than any number holds is read without overflowing (a fuzzed
// block found it): the text is held as it is.
TEST_P(Plsql, AnOversizedDeclaredLengthIsReadWithoutOverflow)
{
    const Binds out = run(QStringLiteral("DECLARE s VARCHAR2(020000000000000000001452) := 'ok'; BEGIN :r := s; END;"), {{"r", Variant()}});
    ASSERT_EQ(out.size(), 1U);
    EXPECT_EQ(out[0].second, Variant("ok"));
}

// A loop of INSERTs keeps every transaction rule while its statements share one SQLite
// transaction: a failing INSERT leaves nothing of itself, a handler inside the loop goes on with
// the rest, another session cannot take a key the open transaction holds, a failed block leaves
// only what came before it, ROLLBACK (after the loop or inside the block) takes the rows away,
// and nothing of that shared transaction is left open when the block ends.
TEST_P(Plsql, InsertLoopKeepsStatementAndTransactionRules)
{
    s->execute("CREATE TABLE KORVEL.LOTE (ID NUMBER(10) PRIMARY KEY, VALOR NUMBER(15,2) NOT NULL)");
    s->execute("INSERT INTO KORVEL.LOTE VALUES (5, 0.5)");
    s->commit();
    const QString loop = QStringLiteral(
        "BEGIN FOR i IN 1 .. 10 LOOP BEGIN INSERT INTO KORVEL.LOTE VALUES (i, i / 4);"
        " EXCEPTION WHEN DUP_VAL_ON_INDEX THEN INSERT INTO KORVEL.LOG_KORVEL (USUARIO, ACTION) VALUES ('X', 'dup ' || i); END; END LOOP; END;");
    auto other = db->openSession();

    run(loop);
    // The embedded engine's own SQLite transaction; the server's are the server's.
    if (GetParam() == Backend::File) EXPECT_EQ(sqlite3_get_autocommit(db->handle()), 1) << "the block left its SQLite transaction open";
    EXPECT_EQ(count("SELECT COUNT(*) FROM KORVEL.LOTE"), 10);
    EXPECT_EQ(s->selectValue("SELECT VALOR FROM KORVEL.LOTE WHERE ID = 5"), Variant(0.5));
    EXPECT_EQ(s->selectValue("SELECT ACTION FROM KORVEL.LOG_KORVEL"), Variant("dup 5"));
    EXPECT_EQ(s->selectValue("SELECT VALOR FROM KORVEL.LOTE WHERE ID = 10"), Variant(2.5));
    // The rows are the open transaction's: another session can neither change nor take them. The
    // embedded engine's sessions see them and are refused; the server's do not see them at all.
    for (const char* sql : {"UPDATE KORVEL.LOTE SET VALOR = 1 WHERE ID = 3", "DELETE FROM KORVEL.LOTE WHERE ID = 7"}) {
        try {
            const int changed = other->execute(QString::fromUtf8(sql));
            if (GetParam() == Backend::File) ADD_FAILURE() << "another session changed a held row: " << sql;
            else EXPECT_EQ(changed, 0) << sql;
        } catch (const OracleError& e) {
            EXPECT_EQ(GetParam(), Backend::File) << e.message().toStdString();
            EXPECT_EQ(e.code(), 54) << sql;
        }
    }
    s->rollback();
    EXPECT_EQ(count("SELECT COUNT(*) FROM KORVEL.LOTE"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM KORVEL.LOG_KORVEL"), 0);
    other->execute("INSERT INTO KORVEL.LOTE VALUES (3, 3)");
    other->commit();

    // Unhandled in mid-loop (a NOT NULL column): the block leaves nothing, the work before it stays
    // pending, and so does the SQLite transaction that work shares until a COMMIT or ROLLBACK.
    s->execute("INSERT INTO KORVEL.LOTE VALUES (100, 1)");
    const int sharedBefore = GetParam() == Backend::File ? sqlite3_get_autocommit(db->handle()) : 1;
    try {
        run("BEGIN FOR i IN 20 .. 30 LOOP INSERT INTO KORVEL.LOTE VALUES (i, CASE WHEN i = 25 THEN NULL ELSE i END); END LOOP; END;");
        ADD_FAILURE() << "no exception";
    } catch (const OracleError& e) {
        EXPECT_EQ(e.code(), 1400);
    }
    if (GetParam() == Backend::File) EXPECT_EQ(sqlite3_get_autocommit(db->handle()), sharedBefore);
    EXPECT_EQ(count("SELECT COUNT(*) FROM KORVEL.LOTE WHERE ID >= 20"), 1);
    EXPECT_TRUE(s->inTransaction());

    // ROLLBACK inside the block, after a loop, and the loop after it committed.
    run("BEGIN FOR i IN 40 .. 44 LOOP INSERT INTO KORVEL.LOTE VALUES (i, i); END LOOP; ROLLBACK;"
        " FOR i IN 50 .. 52 LOOP INSERT INTO KORVEL.LOTE VALUES (i, i); END LOOP; COMMIT; END;");
    EXPECT_EQ(count("SELECT COUNT(*) FROM KORVEL.LOTE WHERE ID >= 40 AND ID < 50"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM KORVEL.LOTE WHERE ID >= 50"), 3);
    EXPECT_EQ(count("SELECT COUNT(*) FROM KORVEL.LOTE WHERE ID = 100"), 0) << "the block's ROLLBACK ends the transaction from before it too";
    EXPECT_FALSE(s->inTransaction());
    s->rollback();
    EXPECT_EQ(count("SELECT COUNT(*) FROM KORVEL.LOTE WHERE ID >= 50"), 3);
    if (GetParam() == Backend::File) EXPECT_EQ(sqlite3_get_autocommit(db->handle()), 1);
}

// The rows of KORVEL.LIFT as type:text per column, by ID.
QString liftRows(Session& s)
{
    auto q = s.prepare(QStringLiteral("SELECT * FROM KORVEL.LIFT ORDER BY ID"));
    q->execute();
    QStringList rows;
    while (q->next()) {
        QStringList cols;
        for (int c = 0; c < q->columnCount(); ++c) {
            const Variant& v = q->value(c);
            cols << QStringLiteral("%1:%2").arg(int(v.type())).arg(v.IsNull() ? QStringLiteral("<null>") : v.AsString());
        }
        rows << cols.join(QLatin1Char(' '));
    }
    return rows.join(QStringLiteral(" | "));
}

// The SQL texts SQLite prepared statements of, as they run.
int traceStatement(unsigned, void* texts, void* stmt, void*)
{
    static_cast<QStringList*>(texts)->append(QString::fromUtf8(sqlite3_sql(static_cast<sqlite3_stmt*>(stmt))));
    return 0;
}

// The check digit of an access key, as the demo's loading computes it for every document: the
// digits read one by one (SUBSTR, TO_NUMBER) and weighed are the block's own arithmetic, and no
// statement runs for them; with the evaluator off, each turn of the loop is a statement.
TEST_P(Plsql, ACheckDigitLoopRunsNoStatementForItsArithmetic)
{
    if (GetParam() == Backend::Server) GTEST_SKIP() << "the statements are counted by the embedded engine's trace";
    const QString block = QStringLiteral(
        "DECLARE b VARCHAR2(43) := '4126010412345600019155001000000123100000123'; v_soma NUMBER := 0; v_peso NUMBER := 2; BEGIN"
        " FOR i IN REVERSE 1 .. 43 LOOP v_soma := v_soma + TO_NUMBER(SUBSTR(b, i, 1)) * v_peso;"
        " IF v_peso = 9 THEN v_peso := 2; ELSE v_peso := v_peso + 1; END IF; END LOOP; :r := b || TO_CHAR(11 - MOD(v_soma, 11)); END;");
    QStringList texts;
    sqlite3_trace_v2(db->handle(), SQLITE_TRACE_STMT, traceStatement, &texts);
    QString digits[2];
    qsizetype statements[2];
    for (int fast = 0; fast < 2; ++fast) {
        setFastExpressions(fast == 1);
        texts.clear();
        const Binds out = run(block, {{"r", Variant()}});
        setFastExpressions(true);
        digits[fast] = out.at(0).second.AsString();
        statements[fast] = std::count_if(texts.begin(), texts.end(), [](const QString& t) { return t.contains(QLatin1String("SUBSTR")); });
    }
    sqlite3_trace_v2(db->handle(), 0, nullptr, nullptr);
    EXPECT_EQ(digits[1], QStringLiteral("41260104123456000191550010000001231000001239"));
    EXPECT_EQ(digits[1], digits[0]);
    EXPECT_EQ(statements[0], 43);
    EXPECT_EQ(statements[1], 0);
}

struct LiftCase {
    const char* what;
    const char* columns;   // after ID NUMBER(10) PRIMARY KEY
    const char* values;    // of INSERT INTO KORVEL.LIFT VALUES (...), run for i in 1 .. 3
    const char* expected;  // the rows, or the start of the error
    bool bound;            // the values reach the table as binds, without the statement computing them
};

// An INSERT's table-free values are computed by the block and bound where it can give exactly what
// the statement would store; each case runs both ways and must leave the same rows or raise the
// same error.
TEST_P(Plsql, InsertValuesComputedByTheBlockAreWhatTheStatementStores)
{
    if (GetParam() == Backend::Server) GTEST_SKIP() << "reads the SQLite text the embedded engine runs";
    const std::vector<LiftCase> cases = {
        {"whole and decimal quotients", "A NUMBER(15,2), B NUMBER(15,3)", "i, i / 100, MOD(i, 7)",
         "1:1 2:0,01 1:1 | 1:2 2:0,02 1:2 | 1:3 2:0,03 1:3", true},
        {"rounded by the column", "A NUMBER(15,2), B NUMBER(6,1)", "i, i / 4, i * 2.25",
         "1:1 2:0,25 2:2,3 | 1:2 2:0,5 2:4,5 | 1:3 2:0,75 2:6,8", true},
        {"a third", "A NUMBER(15,2), B NUMBER", "i, i / 3, 2 / 3 * i", "1:1 2:0,33 2:0,666666666666667 | 1:2 2:0,67 2:1,33333333333333 | 1:3 1:1 1:2", false},
        {"more than 15 digits", "A NUMBER, B NUMBER", "i, 123456789012.34 * 1000.001 * i, 1 / 3 * i",
         "1:1 2:123456912469129 2:0,333333333333333 | 1:2 2:246913824938258 2:0,666666666666667 | 1:3 2:370370737407387 1:1", false},
        {"past the column's precision", "A NUMBER(5), B NUMBER", "i, i * 50000, 1", "ORA-01438", false},
        {"Nulls", "A NUMBER, B NUMBER(15,2)", "i, v + i, NVL(v, 0) * i + 0.5",
         "1:1 0:<null> 2:0,5 | 1:2 0:<null> 2:0,5 | 1:3 0:<null> 2:0,5", true},
        {"zero divisor", "A NUMBER, B NUMBER", "i, i / (i - i), 0", "ORA-01476", false},
        {"a text in arithmetic", "A NUMBER(15,2), B NUMBER", "i, s + i, -s",
         "1:1 2:13,5 2:-12,5 | 1:2 2:14,5 2:-12,5 | 1:3 2:15,5 2:-12,5", false},
        {"numbers into text and date columns", "A VARCHAR2(20), B DATE", "i, i / 4, TO_DATE('09/12/2025', 'DD/MM/YYYY') + i",
         "1:1 4:,25 5:10/12/2025 | 1:2 4:,5 5:11/12/2025", false},
        {"texts", "A VARCHAR2(3), B VARCHAR2(20)", "i, 'n' || i * 50, s || i", "ORA-12899", false},
    };
    QStringList texts;
    sqlite3_trace_v2(db->handle(), SQLITE_TRACE_STMT, traceStatement, &texts);
    struct Untrace { sqlite3* h; ~Untrace() { sqlite3_trace_v2(h, 0, nullptr, nullptr); } } untrace{db->handle()};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString block = QStringLiteral("DECLARE v NUMBER; s VARCHAR2(10) := '12,5'; BEGIN FOR i IN 1 .. 3 LOOP"
                                             " INSERT INTO KORVEL.LIFT VALUES (%1); END LOOP; END;").arg(QString::fromUtf8(c.values));
        QString outcomes[2];
        for (int fast = 0; fast < 2; ++fast) {
            s->execute(QStringLiteral("CREATE TABLE KORVEL.LIFT (ID NUMBER(10) PRIMARY KEY, %1)").arg(QString::fromUtf8(c.columns)));
            setFastExpressions(fast == 1);
            texts.clear();
            try {
                run(block);
                outcomes[fast] = liftRows(*s);
            } catch (const OracleError& e) {
                outcomes[fast] = e.message();
            }
            setFastExpressions(true);
            // The columns' own conversion (ORA_FIT_NUMBER) may stay; no value is computed by SQL.
            const bool computed = std::any_of(texts.begin(), texts.end(), [](QString t) {
                return t.startsWith(QLatin1String("INSERT")) && (t.remove(QLatin1String("ORA_FIT_NUMBER(")).contains(QLatin1String("ORA_")) || t.contains(QLatin1String("MOD(")));
            });
            if (fast == 1 && c.bound) {
                EXPECT_FALSE(computed) << texts.join(QLatin1Char('\n')).toStdString();
            }
            s->rollback();
            s->execute("DROP TABLE KORVEL.LIFT");
        }
        EXPECT_EQ(outcomes[1], outcomes[0]) << c.values;
        if (c.expected) {
            EXPECT_TRUE(outcomes[1].startsWith(QString::fromUtf8(c.expected))) << c.values << "\n gave " << outcomes[1].toStdString();
        }
    }
}

// A table redefined between two of the loop's INSERTs (by a routine's DDL): the next INSERT takes
// the new columns, a number now written into a text column as the statement converts it.
TEST_P(Plsql, InsertComputedByTheBlockFollowsATableRedefinedMidLoop)
{
    db->registry().addProcedure(QStringLiteral("KORVEL.PKG_TESTE.REFAZ"), [](Session& ses, std::vector<Variant>&) {
        ses.execute("DROP TABLE KORVEL.LIFT");
        ses.execute("CREATE TABLE KORVEL.LIFT (ID NUMBER(10) PRIMARY KEY, A VARCHAR2(20), B NUMBER(15,1))");
    }, 0);
    const QString block = QStringLiteral("BEGIN FOR i IN 1 .. 4 LOOP IF i = 3 THEN KORVEL.PKG_TESTE.REFAZ; END IF;"
                                         " INSERT INTO KORVEL.LIFT VALUES (i, i / 4, i / 4); END LOOP; END;");
    QString outcomes[2];
    for (int fast = 0; fast < 2; ++fast) {
        s->execute("CREATE TABLE KORVEL.LIFT (ID NUMBER(10) PRIMARY KEY, A NUMBER(15,2), B NUMBER(15,2))");
        setFastExpressions(fast == 1);
        run(block);
        setFastExpressions(true);
        outcomes[fast] = liftRows(*s);
        s->execute("DROP TABLE KORVEL.LIFT");
    }
    EXPECT_EQ(outcomes[1], outcomes[0]);
    EXPECT_EQ(outcomes[1], QStringLiteral("1:3 4:,75 2:0,8 | 1:4 4:1 1:1"));
}

// The block keeps what computes its INSERT's values for as long as it runs, even when the
// thread's store of compiled expressions is emptied meanwhile (here by a routine evaluating
// thousands of other expressions).
TEST_P(Plsql, InsertComputedByTheBlockOutlivesTheStoreOfExpressions)
{
    db->registry().addProcedure(QStringLiteral("KORVEL.PKG_TESTE.MUITAS"), [](Session& ses, std::vector<Variant>&) {
        for (int k = 0; k < 4200; ++k) ses.execute(QStringLiteral("DECLARE x NUMBER; BEGIN x := %1 * 7 + 1; END;").arg(k));
    }, 0);
    s->execute("CREATE TABLE KORVEL.LIFT (ID NUMBER(10) PRIMARY KEY, A NUMBER(15,2), B NUMBER(15,3))");
    run("BEGIN FOR i IN 1 .. 3 LOOP INSERT INTO KORVEL.LIFT VALUES (i, i / 100, MOD(i, 7) * 2); IF i = 1 THEN KORVEL.PKG_TESTE.MUITAS; END IF;"
        " END LOOP; END;");
    EXPECT_EQ(liftRows(*s), QStringLiteral("1:1 2:0,01 1:2 | 1:2 2:0,02 1:4 | 1:3 2:0,03 1:6"));
}

// Each read of a name finds the variable the scopes hold at that moment, however often the
// same text was read before under another scope.
TEST_P(Plsql, ANameReadInALoopIsTheVariableOfItsScopeAtEachRead)
{
    const struct {
        const char* block;
        qint64 expected;
    } cases[] = {
        // outer x, an inner x of each turn, outer x again: (1 + 100 i + 1) over i = 1..4
        {"DECLARE x NUMBER := 1; t NUMBER := 0; BEGIN FOR i IN 1 .. 4 LOOP t := t + x;"
         " DECLARE x NUMBER := 100 * i; BEGIN t := t + x; END; t := t + x; END LOOP; :R := t; END;",
         1008},
        // an inner loop's i hides the outer one's and gives it back
        {"DECLARE t NUMBER := 0; BEGIN FOR i IN 1 .. 3 LOOP t := t + i * 1000;"
         " FOR i IN 1 .. 2 LOOP t := t + i; END LOOP; t := t + i * 1000; END LOOP; :R := t; END;",
         12009},
        // a value assigned between two reads of the same text is the one read next
        {"DECLARE x NUMBER := 0; t NUMBER := 0; BEGIN FOR i IN 1 .. 5 LOOP x := x + i; t := t + x; END LOOP; :R := t; END;",
         35},
    };
    for (const auto& c : cases) {
        const Binds out = run(QString::fromLatin1(c.block), {{"R", Variant()}});
        ASSERT_EQ(out.size(), 1u) << c.block;
        EXPECT_EQ(out[0].second.AsInteger(), c.expected) << c.block;
    }
}

// A block called again in the session runs its statements as the database stands at that call:
// its table redefined (the value's scale), the call before it failed, or the session's user
// changed (an unqualified name is the new user's table).
TEST_P(Plsql, ABlockCalledAgainRunsItsStatementsAsTheyStandNow)
{
    const QString bound = QStringLiteral("BEGIN INSERT INTO KORVEL.BLK (ID, V) VALUES (:id, :v); END;");
    const QString computed = QStringLiteral("DECLARE x NUMBER := :id; BEGIN INSERT INTO KORVEL.BLK (ID, V) VALUES (x, x / 4); END;");
    auto values = [&] {
        QStringList rows;
        auto q = s->prepare("SELECT ID, V FROM KORVEL.BLK ORDER BY ID");
        q->execute();
        while (q->next()) rows << q->value(0).AsString() + QLatin1Char('=') + q->value(1).AsString();
        return rows.join(QLatin1Char(' '));
    };
    const struct {
        const char* columns;
        const char* expected;
    } shapes[] = {
        {"(ID NUMBER(10) PRIMARY KEY, V NUMBER(15,2))", "1=2,5 2=0,5"},
        {"(ID NUMBER(10) PRIMARY KEY, V NUMBER(15,0))", "1=3 2=1"},
        {"(ID NUMBER(10) PRIMARY KEY, V VARCHAR2(1))", ""},
    };
    for (const auto& shape : shapes) {
        s->execute(QStringLiteral("CREATE TABLE KORVEL.BLK %1").arg(QString::fromLatin1(shape.columns)));
        if (!*shape.expected) {
            // A value too long for the column as it is now is refused, as the statement refuses it.
            EXPECT_THROW(run(bound, {{"id", 1}, {"v", 2.5}}), OracleError);
        } else {
            run(bound, {{"id", 1}, {"v", 2.5}});
            run(computed, {{"id", 2}});
            EXPECT_EQ(values(), QString::fromLatin1(shape.expected)) << shape.columns;
            // A call that fails leaves the next call of the block whole.
            EXPECT_THROW(run(bound, {{"id", 1}, {"v", 4}}), OracleError);
            run(bound, {{"id", 3}, {"v", 4}});
            EXPECT_EQ(count("SELECT COUNT(*) FROM KORVEL.BLK WHERE ID = 3 AND V = 4"), 1) << shape.columns;
        }
        s->execute("DROP TABLE KORVEL.BLK");
    }
    s->execute("CREATE TABLE KORVEL.BLK_USER (ID NUMBER)");
    s->execute("CREATE TABLE KORVEL_MAT.BLK_USER (ID NUMBER)");
    const QString unqualified = QStringLiteral("BEGIN INSERT INTO BLK_USER (ID) VALUES (:id); END;");
    run(unqualified, {{"id", 1}});
    s->setUser(QStringLiteral("KORVEL_MAT"));
    run(unqualified, {{"id", 2}});
    EXPECT_EQ(count("SELECT SUM(ID) FROM KORVEL.BLK_USER"), 1);
    EXPECT_EQ(count("SELECT SUM(ID) FROM KORVEL_MAT.BLK_USER"), 2);
}

// A block whose INSERT calls a routine that runs the same block again: the inner call has
// statements of its own, so the outer INSERT still stands where it was when the routine returns.
TEST_P(Plsql, ABlockRunInsideItselfKeepsEachCallsStatements)
{
    const QString block = QStringLiteral("BEGIN INSERT INTO KORVEL.BLK_NEST (ID, V) VALUES (:n, KORVEL.PKG_TESTE.DE_NOVO(:n)); END;");
    db->registry().addFunction(QStringLiteral("KORVEL.PKG_TESTE.DE_NOVO"), [block](Session& ses, const std::vector<Variant>& a) {
        const qint64 n = a[0].AsInteger();
        if (n > 0) ses.execute(block, {{"n", n - 1}});
        return Variant(n * 10);
    }, ColumnType::Number, 1);
    s->execute("CREATE TABLE KORVEL.BLK_NEST (ID NUMBER PRIMARY KEY, V NUMBER)");
    for (qint64 top : {2, 4}) {
        run(block, {{"n", top}});
        QStringList rows;
        auto q = s->prepare("SELECT ID, V FROM KORVEL.BLK_NEST ORDER BY ID");
        q->execute();
        while (q->next()) rows << q->value(0).AsString() + QLatin1Char('=') + q->value(1).AsString();
        QStringList expected;
        for (qint64 n = 0; n <= top; ++n) expected << QStringLiteral("%1=%2").arg(n).arg(n * 10);
        EXPECT_EQ(rows.join(QLatin1Char(' ')), expected.join(QLatin1Char(' ')));
        s->execute("DELETE FROM KORVEL.BLK_NEST");
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, Plsql, ::testing::Values(Backend::File, Backend::Server), oracle::test::backendName);

} // namespace oracle_plsql_test
