// The stand-ins SQL calls per row have a twin in a database server's database: on the same
// arguments each twin gives what its C++ stand-in gives. Every case runs on the embedded file
// (the C++ stand-in) and on the server (the twin), once with binds and once over a table's rows.
#include "database/database.h"
#include "database/standins/standins.h"
#include "platform/oracle/engine.h"
#include "platform/oracle/plsql.h"

#include <gtest/gtest.h>

#include "tests/platform/oracle/backends.h"
#include "tests/support/qstring_print.h"

using korvel::Variant;
using oracle::test::Backend;

namespace {

struct Twins : ::testing::TestWithParam<Backend> {
    oracle::test::BackendDatabase backend;
    std::shared_ptr<oracle::Database> db;
    std::unique_ptr<oracle::Session> s;

    void SetUp() override
    {
        db = backend.open(GetParam());
        if (!db) GTEST_SKIP() << "KORVEL_TEST_PG=off";
        oracle::installPlsql(*db);
        korvel::database::registerStandIns(*db);
        if (GetParam() == Backend::Server) korvel::database::standins::installServerTwins(*db);
        s = db->openSession(QStringLiteral("ANA"));
        s->execute("CREATE TABLE KORVEL_FIS.EMPRESA (CODIGO_EMPRESA NUMBER(4) PRIMARY KEY)");
        s->execute("CREATE TABLE KORVEL.EMPRESA_USUARIO (USUARIO VARCHAR2(30) NOT NULL, CODIGO_EMPRESA NUMBER(4) NOT NULL)");
        s->execute("CREATE TABLE KORVEL.CASO (N NUMBER(4), A VARCHAR2(40), B VARCHAR2(10), V NUMBER)");
        for (int e : {1, 2, 3}) s->execute("INSERT INTO KORVEL_FIS.EMPRESA VALUES (:e)", {{"e", e}});
        s->execute("INSERT INTO KORVEL.EMPRESA_USUARIO VALUES ('ana', 1)");
        s->execute("INSERT INTO KORVEL.EMPRESA_USUARIO VALUES ('ANA', 3)");
        s->commit();
    }

    QString text(const Variant& v) { return v.IsNull() ? QStringLiteral("<null>") : v.AsString(); }

    // The first value of a query, its binds taken from `binds` by the names it has.
    Variant value(const QString& sql, const std::vector<std::pair<QString, Variant>>& binds)
    {
        auto st = s->prepare(sql);
        for (const auto& [name, v] : binds)
            if (st->parameterNames().contains(name.toUpper())) st->bind(name, v);
        st->execute();
        return st->next() ? st->value(0) : Variant();
    }
};

// A call, its arguments (a text, a second text, a number; Null where not given) and its answer.
struct Case {
    const char* call;   // the function applied to :a, :b or :v
    Variant a, b, v;
    const char* answer;
};

} // namespace

TEST_P(Twins, EachTwinAnswersAsItsStandIn)
{
    const Variant null;
    const std::vector<Case> cases = {
        {"KORVEL.SO_NUMERO(:a)", "12.345.678/0001-90", null, null, "12345678000190"},
        {"KORVEL.SO_NUMERO(:a)", "sem dígitos", null, null, "<null>"},
        {"KORVEL.SO_NUMERO(:a)", "ç1a٢2", null, null, "12"},
        {"KORVEL.SO_NUMERO(:a)", null, null, null, "<null>"},
        {"KORVEL.SO_NUMERO(:v)", null, null, 4521, "4521"},
        {"KORVEL_PDV.SO_NUMERO(:a)", "(62) 3321-0000", null, null, "6233210000"},
        {"KORVEL.RETIRA_ESPACOS(:a)", " 74 000 100 ", null, null, "74000100"},
        {"KORVEL.RETIRA_ESPACOS(:a)", "   ", null, null, "<null>"},
        {"KORVEL_NFE.DESCRICAO_SITUACAO(:a)", "a ", null, null, "AUTORIZADA"},
        {"KORVEL_NFE.DESCRICAO_SITUACAO(:a)", "x", null, null, "DIGITADA"},
        {"KORVEL_NFE.DESCRICAO_SITUACAO(:a)", null, null, null, "DIGITADA"},
        {"KORVEL_NFE.DESCRICAO_SITUACAO(:a, :b)", "o", "ne", null, "AG. ANÁLISE"},
        {"KORVEL_NFE.DESCRICAO_SITUACAO(:a, :b)", "Z", "NE", null, "FECHADA"},
        {"KORVEL_NFE.DESCRICAO_SITUACAO(:a, :b)", "A", null, null, "ABERTA"},
        {"KORVEL_NFE.DESCRICAO_SITUACAO(:a, :b)", "D", "NF", null, "DIGITADA"},
        {"KORVEL_NFE.DESCRICAO_FORMA_EMISSAO(:a)", " 2 ", null, null, "Contingência FS"},
        {"KORVEL_NFE.DESCRICAO_FORMA_EMISSAO(:v)", null, null, 9, "Contingência off-line"},
        {"KORVEL_NFE.DESCRICAO_FORMA_EMISSAO(:a)", "8", null, null, "<null>"},
        {"KORVEL_NFE.DESCRICAO_FORMA_EMISSAO(:a)", null, null, null, "<null>"},
        {"KORVEL.PERMISSAO_EMPRESA(:v)", null, null, 1, "1"},
        {"KORVEL.PERMISSAO_EMPRESA(:v)", null, null, 2, "0"},
        {"KORVEL.PERMISSAO_EMPRESA(:v)", null, null, null, "0"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        const QString call = QString::fromUtf8(c.call);
        EXPECT_EQ(text(value(QStringLiteral("SELECT %1 FROM DUAL").arg(call), {{"a", c.a}, {"b", c.b}, {"v", c.v}})), QString::fromUtf8(c.answer))
            << c.a.DebugText().toStdString();
        s->execute("INSERT INTO KORVEL.CASO VALUES (:n, :a, :b, :v)", {{"n", ++n}, {"a", c.a}, {"b", c.b}, {"v", c.v}});
        // The same call over a row's columns, as the module's queries make it.
        QString perRow = call;
        perRow.replace(QStringLiteral(":a"), QStringLiteral("A")).replace(QStringLiteral(":b"), QStringLiteral("B")).replace(QStringLiteral(":v"), QStringLiteral("V"));
        EXPECT_EQ(text(s->selectValue(QStringLiteral("SELECT %1 FROM KORVEL.CASO WHERE N = :n").arg(perRow), {{"n", n}})), QString::fromUtf8(c.answer));
    }
    s->rollback();
}

// The user's companies: those listed for the user (any case of the name), or every company.
TEST_P(Twins, TheCompaniesAUserMaySee)
{
    auto companies = [&](oracle::Session& ses) {
        QStringList out;
        auto st = ses.prepare("SELECT CODIGO_EMPRESA FROM KORVEL_FIS.EMPRESA WHERE CODIGO_EMPRESA IN (SELECT CODIGO_EMPRESA FROM TABLE(KORVEL.EMPRESAS_PERMITIDAS())) ORDER BY 1");
        st->execute();
        while (st->next()) out << st->value(0).AsString();
        return out.join(QLatin1Char(';'));
    };
    EXPECT_EQ(companies(*s), QStringLiteral("1;3"));
    auto outro = db->openSession(QStringLiteral("BETO"));
    EXPECT_EQ(companies(*outro), QStringLiteral("1;2;3"));
    EXPECT_EQ(outro->selectValue("SELECT KORVEL.PERMISSAO_EMPRESA(2) FROM DUAL").AsInteger(), 1);
}

// A second connection the module opens by the same name (a print's mark, a log-in check) finds
// the database side's routines registered, as the first did.
TEST_P(Twins, ASecondOpenOfTheSameServerDatabaseKnowsTheStandIns)
{
    if (GetParam() == Backend::File) GTEST_SKIP() << "an in-memory file is a database of its own at each open";
    auto again = oracle::Database::open(backend.server->uri());
    auto ses = again->openSession(QStringLiteral("ANA"));
    EXPECT_EQ(ses->selectValue(QStringLiteral("SELECT KORVEL.SO_NUMERO('n. 42') || KORVEL.PERMISSAO_EMPRESA(2) FROM DUAL")), Variant("420"));
}

INSTANTIATE_TEST_SUITE_P(Backends, Twins, ::testing::Values(Backend::File, Backend::Server), oracle::test::backendName);
