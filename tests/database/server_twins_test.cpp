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

// The fixture is a parameterised gtest, so a test body written once runs once per value in the
// instantiation at the end of the file. SetUp prepares the schema that several tests share; the
// remaining tables are created by the test that needs them.
struct Twins : oracle::test::OnBackend {
    // gtest runs this before each test body, so a test starts with the tables and rows below.
    // Several tests create tables of the same name with different columns, such as
    // KORVEL_MAT.NOTA_ENTRADA, so they need a database where no other test's tables remain.
    void SetUp() override
    {
        // The user name matters to the answers: the routines that check companies and occurrence
        // types look for rows listed for ANA. The lambda captures this because it needs GetParam()
        // to know which backend is being prepared.
        openBackend(QStringLiteral("ANA"), [this](oracle::Database& d) {
            oracle::installPlsql(d);
            korvel::database::registerStandIns(d);
            // The twins are installed for the server alone. On the embedded file the C++ routines
            // registered in the line above answer the same SQL names, so one table of cases can
            // test both implementations.
            if (GetParam() == Backend::Server) korvel::database::standins::installServerTwins(d);
        });
        // Leaves before the statements below when s is not set, since they would dereference a
        // null pointer. The test bodies use s without a check of their own and rely on it being
        // set.
        if (!s) return;
        s->execute("CREATE TABLE KORVEL_FIS.EMPRESA (CODIGO_EMPRESA NUMBER(4) PRIMARY KEY)");
        // There is no primary key and the user name is plain text, so the same user can be stored
        // in different cases of letters. The rows inserted below use that.
        s->execute("CREATE TABLE KORVEL.EMPRESA_USUARIO (USUARIO VARCHAR2(30) NOT NULL, CODIGO_EMPRESA NUMBER(4) NOT NULL)");
        // Columns A, B and V receive the a, b and v of a Case, and N numbers the case. V is a
        // plain NUMBER without precision or scale, so storing an argument does not round it before
        // the call reads it back.
        s->execute("CREATE TABLE KORVEL.CASO (N NUMBER(4), A VARCHAR2(40), B VARCHAR2(10), V NUMBER)");
        // Company 2 exists but is listed for no user in EMPRESA_USUARIO. That makes it the company
        // ANA is refused, while a user without a list of their own is granted it.
        for (int e : {1, 2, 3}) s->execute("INSERT INTO KORVEL_FIS.EMPRESA VALUES (:e)", {{"e", e}});
        // One listing is written 'ana' and the next 'ANA'. Both must count for the same user: a
        // comparison that respects case would lose company 1 and answer 3 where 1;3 is expected.
        s->execute("INSERT INTO KORVEL.EMPRESA_USUARIO VALUES ('ana', 1)");
        s->execute("INSERT INTO KORVEL.EMPRESA_USUARIO VALUES ('ANA', 3)");
        // The tests end with a rollback, which should take back their own rows but not these.
        // Committing here also lets a session opened later, such as BETO's, count on seeing the
        // companies and the listings.
        s->commit();
    }

    // Turns an answer into text that can be compared with the tables of cases. Null becomes the
    // visible mark <null>, so it cannot be confused with an empty text. Numbers come out with a
    // decimal comma, which is why fractional answers are written like 3,25.
    QString text(const Variant& v) { return v.IsNull() ? QStringLiteral("<null>") : v.AsString(); }

    // The first value of a query, its binds taken from `binds` by the names it has.
    Variant value(const QString& sql, const std::vector<std::pair<QString, Variant>>& binds)
    {
        auto st = s->prepare(sql);
        // A Case carries three arguments whatever its call uses, so the ones the statement does
        // not name are skipped. For SO_NUMERO(:a), for example, b and v are passed in but not
        // bound. The names are compared in upper case, the form in which parameterNames() is
        // searched.
        for (const auto& [name, v] : binds)
            if (st->parameterNames().contains(name.toUpper())) st->bind(name, v);
        st->execute();
        // A query without rows gives the same Null as a row whose first column is null. The calls
        // here select from DUAL, which has one row, so a <null> comes from the routine's answer.
        return st->next() ? st->value(0) : Variant();
    }
};

// A call, its arguments (a text, a second text, a number; Null where not given) and its answer.
struct Case {
    // Besides the function, this text holds its placeholders spelled exactly :a, :b and :v in
    // lower case. The second half of the test finds them by plain text replacement, which respects
    // case, to turn the binds into column names.
    const char* call;   // the function applied to :a, :b or :v
    Variant a, b, v;
    // The expected value in UTF-8, as text() renders it, with <null> for a Null. The accented
    // answers depend on the source being read as UTF-8.
    const char* answer;
};

} // namespace

// The two implementations are not compared with each other directly. Both must equal the same
// literal answer, once on the file run and once on the server run, so agreement follows from that.
// When a routine's rule changes, the C++ code, its twin and the literal have to change together.
TEST_P(Twins, EachTwinAnswersAsItsStandIn)
{
    const Variant null;
    // SO_NUMERO keeps ASCII digits alone: in ç1a٢2 the Arabic-Indic digit is dropped and 12
    // remains. A text that loses all its characters comes back Null, not empty. DESCRICAO_SITUACAO
    // trims and ignores case, and its one-argument form falls back to DIGITADA. The two-argument
    // form is not the same routine with a Null: A alone gives AUTORIZADA, while A with a Null
    // second argument gives ABERTA. PERMISSAO_EMPRESA answers 0, not Null, for a Null company.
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
        // The same two checks serve the whole table, so without this trace a failure would not say
        // which call it came from. The Variant's debug text, streamed after the first check, adds
        // the first argument.
        SCOPED_TRACE(c.call);
        const QString call = QString::fromUtf8(c.call);
        // The call is pasted into the statement as SQL text while its arguments travel as binds.
        // All three are offered, and value() uses those the call names.
        EXPECT_EQ(text(value(QStringLiteral("SELECT %1 FROM DUAL").arg(call), {{"a", c.a}, {"b", c.b}, {"v", c.v}})), QString::fromUtf8(c.answer))
            << c.a.DebugText().toStdString();
        // Raises n and stores the arguments under the new number, so the query below finds exactly
        // this case's row. The row is not committed, which is enough because the same session
        // reads it back.
        s->execute("INSERT INTO KORVEL.CASO VALUES (:n, :a, :b, :v)", {{"n", ++n}, {"a", c.a}, {"b", c.b}, {"v", c.v}});
        // The same call over a row's columns, as the module's queries make it.
        QString perRow = call;
        // Rewrites the binds as column names, for example DESCRICAO_SITUACAO(:a, :b) into
        // DESCRICAO_SITUACAO(A, B). None of the three placeholders is the beginning of another, so
        // the order of the replacements does not matter.
        perRow.replace(QStringLiteral(":a"), QStringLiteral("A")).replace(QStringLiteral(":b"), QStringLiteral("B")).replace(QStringLiteral(":v"), QStringLiteral("V"));
        // The :n here is added after the placeholders were replaced, so it stays a real bind. The
        // per-row form can take another path through the engine than the bound form, for instance
        // in how column types reach the routine, so it has its own check.
        EXPECT_EQ(text(s->selectValue(QStringLiteral("SELECT %1 FROM KORVEL.CASO WHERE N = :n").arg(perRow), {{"n", n}})), QString::fromUtf8(c.answer));
    }
    // Takes back the rows added to CASO; the companies committed in SetUp stay.
    s->rollback();
}

// The invoice's and the payables' routines over a few rows of their tables: each call with binds
// and over a row's columns, the same answer from the C++ stand-in and from the server's twin.
struct Lido {
    const char* call;   // over :n1, :n2, :n3 and the day :d
    // A case lists its values in this order, which need not be the order in the call.
    // CUSTO_MEDIO(:n1, :d, :n2) takes the day second, yet its case is written 5301, 1, null, day:
    // n1 is the material, n2 the company and d the day. Swapping them in the table would silently
    // test other arguments.
    Variant n1, n2, n3, d;
    const char* answer;
};

// Apart from the sums, the cases fix the fallbacks. QUANTIDADE_CONVERTIDA leaves 2,5 as it is in
// the material's own unit, in any case of letters, and multiplies by the factor 12 for CX, giving
// 30. It answers 0 for a null factor, an unlisted unit, a null quantity or an unknown material.
// FORMATA_CNPJ masks 14 digits one way and 11 digits another, and returns other lengths unchanged.
TEST_P(Twins, TheInvoicesAndPayablesRoutinesAnswerAsTheirStandIns)
{
    // The rows are chosen to expose wrong filters. Entry 3 has situation A and must not enter the
    // average cost: on 15 January entries 1 and 2 give (25 + 105) / (10 + 30) = 3,25, whereas
    // counting entry 3 would give about 6,44. On 6 January only entry 1 is left, 25 / 10 = 2,5.
    // The payment terms are inserted with 60 days first, so the expected 30 dias / 60 dias cannot
    // come from insertion order, and supplier 12's row must stay out.
    const char* const tabelas[] = {
        "CREATE TABLE KORVEL_MAT.ORDEM_COMPRA (NUMERO_ORDEM_COMPRA NUMBER, ANO_ORDEM_COMPRA NUMBER, ANO_PROCESSO NUMBER, NUMERO_PROCESSO NUMBER, CODIGO_FORNECEDOR NUMBER)",
        "CREATE TABLE KORVEL_MAT.PAGAMENTO_COMPRA (ANO_PROCESSO NUMBER, NUMERO_PROCESSO NUMBER, CODIGO_FORNECEDOR NUMBER, ID_FORMA_PAGAMENTO NUMBER, DATA_VENCIMENTO DATE)",
        "CREATE TABLE KORVEL_MAT.FORMA_PAGAMENTO (ID_FORMA_PAGAMENTO NUMBER, DESCRICAO VARCHAR2(40), DIAS NUMBER)",
        "CREATE TABLE KORVEL_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA NUMBER, SITUACAO VARCHAR2(1), CODIGO_EMPRESA NUMBER, DATA_ENTRADA DATE)",
        "CREATE TABLE KORVEL_MAT.ITEM_ENTRADA (SEQUENCIAL_NOTA_ENTRADA NUMBER, CODIGO_MATERIAL NUMBER(10), QUANTIDADE NUMBER(15,4), VALOR_UNITARIO NUMBER(17,6),"
        " VALOR_TOTAL NUMBER(15,2), VALOR_FRETE NUMBER(15,2), DESPESAS_ACESSORIAS NUMBER(15,2), VALOR_ICMS_ST NUMBER(15,2), VALOR_IPI NUMBER(15,2),"
        " CODIGO_BEM_INICIAL NUMBER)",
        "CREATE TABLE KORVEL_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR NUMBER, VALOR NUMBER(15,2), ABATIMENTO NUMBER(15,2), DATA_BAIXA DATE, DESPESAS NUMBER(15,2),"
        " DATA_VENCIMENTO DATE, MULTA NUMBER(15,2), JUROS_MULTA NUMBER(7,4), MORA_DIARIA NUMBER(15,2), JUROS_MORA NUMBER(7,4), DATA_DESCONTO DATE,"
        " TIPO_DESCONTO VARCHAR2(1), DESCONTO NUMBER(15,2))",
        "CREATE TABLE KORVEL_FIN.PAGAMENTO_TITULO (SEQUENCIAL_TITULO_PAGAR NUMBER, DATA DATE, VALOR_LIQUIDO NUMBER(15,2))",
        "CREATE TABLE KORVEL_FIN.COTACAO_INDICE (CODIGO_INDICE NUMBER, DATA DATE, VALOR NUMBER(15,6))",
        "CREATE TABLE KORVEL.CONFIG_KORVEL (MOEDA_NACIONAL NUMBER)",
        "CREATE TABLE KORVEL_FIS.CONTA_CONTABIL (ID_CONTA_CONTABIL NUMBER, ID_CONTA_CONTABIL_PAI NUMBER)",
        "CREATE TABLE KORVEL.CASO_LIDO (N NUMBER, N1 NUMBER, N2 NUMBER, N3 NUMBER, D DATE)",
        "CREATE TABLE KORVEL_MAT.MATERIAL (CODIGO_MATERIAL NUMBER(10), CODIGO_UNIDADE_MEDIDA VARCHAR2(6))",
        "CREATE TABLE KORVEL_MAT.MATERIAL_CONVERSAO (CODIGO_MATERIAL NUMBER(10), UNIDADE VARCHAR2(6), FATOR NUMBER)",
        "INSERT INTO KORVEL_MAT.MATERIAL VALUES (5301, 'UN')",
        "INSERT INTO KORVEL_MAT.MATERIAL_CONVERSAO VALUES (5301, 'CX', 12)",
        "INSERT INTO KORVEL_MAT.MATERIAL_CONVERSAO VALUES (5301, 'PC', NULL)",
        "INSERT INTO KORVEL_MAT.ORDEM_COMPRA VALUES (10, 2026, 2026, 4, 11)",
        "INSERT INTO KORVEL_MAT.FORMA_PAGAMENTO VALUES (1, '30 dias', 30)",
        "INSERT INTO KORVEL_MAT.FORMA_PAGAMENTO VALUES (2, '60 dias', 60)",
        "INSERT INTO KORVEL_MAT.PAGAMENTO_COMPRA VALUES (2026, 4, 11, 2, DATE '2026-03-10')",
        "INSERT INTO KORVEL_MAT.PAGAMENTO_COMPRA VALUES (2026, 4, 11, 1, DATE '2026-02-10')",
        "INSERT INTO KORVEL_MAT.PAGAMENTO_COMPRA VALUES (2026, 4, 12, 1, DATE '2026-01-10')",
        "INSERT INTO KORVEL_MAT.NOTA_ENTRADA VALUES (1, 'F', 1, DATE '2026-01-05')",
        "INSERT INTO KORVEL_MAT.NOTA_ENTRADA VALUES (2, 'F', 1, DATE '2026-01-12')",
        "INSERT INTO KORVEL_MAT.NOTA_ENTRADA VALUES (3, 'A', 1, DATE '2026-01-06')",
        "INSERT INTO KORVEL_MAT.ITEM_ENTRADA VALUES (1, 5301, 10, 2.5, 25, 5, 1, 0, 2, NULL)",
        "INSERT INTO KORVEL_MAT.ITEM_ENTRADA VALUES (2, 5301, 30, 3.5, 105, NULL, NULL, NULL, NULL, NULL)",
        "INSERT INTO KORVEL_MAT.ITEM_ENTRADA VALUES (3, 5301, 50, 9, 450, NULL, NULL, NULL, NULL, NULL)",
        "INSERT INTO KORVEL_FIN.TITULO_PAGAR VALUES (1, 100, 10, NULL, 1, DATE '2026-01-05', 2, 1, 0.5, 3, NULL, NULL, NULL)",
        "INSERT INTO KORVEL_FIN.TITULO_PAGAR VALUES (2, 80, NULL, DATE '2026-01-02', NULL, DATE '2026-01-20', NULL, NULL, NULL, NULL, DATE '2026-01-18', 'V', 5)",
        "INSERT INTO KORVEL_FIN.PAGAMENTO_TITULO VALUES (1, DATE '2026-01-03', 10)",
        "INSERT INTO KORVEL_FIN.PAGAMENTO_TITULO VALUES (1, DATE '2026-01-08', 20)",
        "INSERT INTO KORVEL_FIN.COTACAO_INDICE VALUES (7, DATE '2026-01-01', 2)",
        "INSERT INTO KORVEL_FIN.COTACAO_INDICE VALUES (7, DATE '2026-01-07', 4)",
        "INSERT INTO KORVEL.CONFIG_KORVEL VALUES (1)",
        "INSERT INTO KORVEL_FIS.CONTA_CONTABIL VALUES (2, 1)",
    };
    for (const char* sql : tabelas) s->execute(QString::fromUtf8(sql));
    // Commits the seed rows, so the rollback at the end of the test takes back just the rows the
    // loop adds to CASO_LIDO.
    s->commit();
    const Variant null;
    // Builds a day at midnight, the same form as the DATE literals in the rows above. Comparisons
    // on the day itself therefore hit exactly: the payment of 3 January is within 4 January and
    // the one of 8 January is not.
    auto dia = [](int y, int m, int d) { return Variant::FromDate(korvel::ToDateTime(QDate(y, m, d))); };
    // Title 1 on 15 January: 100 less the rebate 10 and the payments 10 and 20 leaves 60 open. Ten
    // days late, the updated value agrees with 60 + expenses 1 + fine 2 + 1% (0,6) + 10 x 0,5 + 3%
    // a month for ten days (0,6) = 69,2. Index 7 divides each payment by the quotation in force on
    // its day: 10 / 2 + 20 / 4 = 10. Index 1 is the national currency and gives 1 without a
    // quotation row.
    const std::vector<Lido> cases = {
        {"KORVEL_MAT.PKG_ORDEM_COMPRA.CONCATENA_FORMA_PAGAMENTO(:n1, :n2)", 10, 2026, null, null, "30 dias / 60 dias"},
        {"KORVEL_MAT.PKG_ORDEM_COMPRA.CONCATENA_FORMA_PAGAMENTO(:n1, :n2)", 11, 2026, null, null, "<null>"},
        {"KORVEL_MAT.CUSTO_MEDIO(:n1, :d, :n2)", 5301, 1, null, dia(2026, 1, 15), "3,25"},
        {"KORVEL_MAT.CUSTO_MEDIO(:n1, :d, :n2)", 5301, 1, null, dia(2026, 1, 6), "2,5"},
        {"KORVEL_MAT.CUSTO_MEDIO(:n1, :d, :n2)", 5301, 1, null, dia(2026, 1, 1), "<null>"},
        {"KORVEL_MAT.PKG_CONTA_CORRENTE_ESTOQUE.QUANTIDADE_CONVERTIDA(:n1, :n2, 'un')", 5301, 2.5, null, null, "2,5"},
        {"KORVEL_MAT.PKG_CONTA_CORRENTE_ESTOQUE.QUANTIDADE_CONVERTIDA(:n1, :n2, 'Cx')", 5301, 2.5, null, null, "30"},
        {"KORVEL_MAT.PKG_CONTA_CORRENTE_ESTOQUE.QUANTIDADE_CONVERTIDA(:n1, :n2, 'PC')", 5301, 2, null, null, "0"},
        {"KORVEL_MAT.PKG_CONTA_CORRENTE_ESTOQUE.QUANTIDADE_CONVERTIDA(:n1, :n2, 'KG')", 5301, 2, null, null, "0"},
        {"KORVEL_MAT.PKG_CONTA_CORRENTE_ESTOQUE.QUANTIDADE_CONVERTIDA(:n1, :n2, 'UN')", 5301, null, null, null, "0"},
        {"KORVEL_MAT.PKG_CONTA_CORRENTE_ESTOQUE.QUANTIDADE_CONVERTIDA(:n1, :n2, 'UN')", 9999, 4, null, null, "0"},
        {"KORVEL_MAT.CALCULA_VALOR_UNITARIO(:n1, :n2, :n3, 100)", 1, 5301, 10, null, "30,5"},
        {"KORVEL_MAT.CALCULA_VALOR_UNITARIO(:n1, :n2, :n3, 0)", 2, 5301, 10, null, "105"},
        {"KORVEL_FIN.PKG_TITULO_PAGAR.VALOR_PAGO(:n1)", 1, null, null, null, "30"},
        {"KORVEL_FIN.PKG_TITULO_PAGAR.VALOR_ABERTO(:n1, :d)", 1, null, null, dia(2026, 1, 15), "60"},
        {"KORVEL_FIN.PKG_TITULO_PAGAR.VALOR_ABERTO(:n1, :d)", 1, null, null, dia(2026, 1, 5), "80"},
        {"KORVEL_FIN.PKG_TITULO_PAGAR.VALOR_ABERTO(:n1, :d)", 2, null, null, dia(2026, 1, 15), "0"},
        {"KORVEL_FIN.PKG_TITULO_PAGAR.VALOR_ATUALIZADO(:n1, :d)", 1, null, null, dia(2026, 1, 15), "69,2"},
        {"KORVEL_FIN.PKG_TITULO_PAGAR.VALOR_LIQUIDADO(:n1, :d, :n2)", 1, null, null, dia(2026, 1, 15), "30"},
        {"KORVEL_FIN.PKG_TITULO_PAGAR.VALOR_LIQUIDADO(:n1, :d, :n2)", 1, 7, null, dia(2026, 1, 15), "10"},
        {"KORVEL_FIN.PKG_TITULO_PAGAR.VALOR_LIQUIDADO(:n1, :d, :n2)", 1, 7, null, dia(2026, 1, 4), "5"},
        {"KORVEL_FIN.VALOR_INDICE(:n1, :d)", 7, null, null, dia(2026, 1, 6), "2"},
        {"KORVEL_FIN.VALOR_INDICE(:n1, :d)", 1, null, null, dia(2026, 1, 6), "1"},
        {"KORVEL_FIN.VALOR_INDICE(:n1, :d)", 8, null, null, dia(2026, 1, 6), "<null>"},
        {"KORVEL_FIS.PKG_CONTA_CONTABIL.POSSUI_FILHOS(:n1)", 1, null, null, null, "1"},
        {"KORVEL_FIS.PKG_CONTA_CONTABIL.POSSUI_FILHOS(:n1)", 2, null, null, null, "0"},
        {"KORVEL.FORMATA_CNPJ(TO_CHAR(:n1))", 12345678000190LL, null, null, null, "12.345.678/0001-90"},
        {"KORVEL.FORMATA_CNPJ(TO_CHAR(:n1))", 12345678901LL, null, null, null, "123.456.789-01"},
        {"KORVEL.FORMATA_CNPJ(TO_CHAR(:n1))", 123, null, null, null, "123"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        const QString call = QString::fromUtf8(c.call);
        // The four arguments are offered by name and value() binds those in the call. A literal
        // inside the call, such as the unit 'Cx' or the total 100, is left as SQL text in both
        // forms.
        EXPECT_EQ(text(value(QStringLiteral("SELECT %1 FROM DUAL").arg(call), {{"n1", c.n1}, {"n2", c.n2}, {"n3", c.n3}, {"d", c.d}})),
                  QString::fromUtf8(c.answer));
        // The statement has both :n and :n1 to :n3, which are separate binds: n is the case number
        // and goes to column N. It is raised here, before the query below uses it.
        s->execute("INSERT INTO KORVEL.CASO_LIDO VALUES (:n, :n1, :n2, :n3, :d)", {{"n", ++n}, {"n1", c.n1}, {"n2", c.n2}, {"n3", c.n3}, {"d", c.d}});
        QString perRow = call;
        // The replacement respects case, so text already rewritten to N1 or D is not touched
        // again. CUSTO_MEDIO(:n1, :d, :n2) becomes CUSTO_MEDIO(N1, D, N2), while the :n of the
        // WHERE clause is added afterwards and stays a bind.
        perRow.replace(QStringLiteral(":n1"), QStringLiteral("N1")).replace(QStringLiteral(":n2"), QStringLiteral("N2")).replace(QStringLiteral(":n3"), QStringLiteral("N3")).replace(QStringLiteral(":d"), QStringLiteral("D"));
        EXPECT_EQ(text(s->selectValue(QStringLiteral("SELECT %1 FROM KORVEL.CASO_LIDO WHERE N = :n").arg(perRow), {{"n", n}})), QString::fromUtf8(c.answer));
    }
    s->rollback();
}

// The user's companies: those listed for the user (any case of the name), or every company.
TEST_P(Twins, TheCompaniesAUserMaySee)
{
    // The session is a parameter because the routine takes no argument: its answer depends on the
    // user who is connected. The same query can so be asked as ANA and as BETO.
    auto companies = [&](oracle::Session& ses) {
        QStringList out;
        // Uses the routine as a table inside an IN subquery, which filters the companies instead
        // of returning its rows directly. The ORDER BY makes the joined text predictable, since
        // neither the table nor the routine promises an order.
        auto st = ses.prepare("SELECT CODIGO_EMPRESA FROM KORVEL_FIS.EMPRESA WHERE CODIGO_EMPRESA IN (SELECT CODIGO_EMPRESA FROM TABLE(KORVEL.EMPRESAS_PERMITIDAS())) ORDER BY 1");
        st->execute();
        while (st->next()) out << st->value(0).AsString();
        return out.join(QLatin1Char(';'));
    };
    EXPECT_EQ(companies(*s), QStringLiteral("1;3"));
    // BETO has no row in EMPRESA_USUARIO. The absence of a list means no restriction, so he sees
    // 1;2;3, while ANA with her two listings sees 1;3.
    auto outro = db->openSession(QStringLiteral("BETO"));
    EXPECT_EQ(companies(*outro), QStringLiteral("1;2;3"));
    // The single-company check must follow the same rule as the list: company 2 is allowed for
    // BETO, though the first test expects 0 for ANA.
    EXPECT_EQ(outro->selectValue("SELECT KORVEL.PERMISSAO_EMPRESA(2) FROM DUAL").AsInteger(), 1);
}

// A second connection the module opens by the same name (a print's mark, a log-in check) finds
// the database side's routines registered, as the first did.
TEST_P(Twins, ASecondOpenOfTheSameServerDatabaseKnowsTheStandIns)
{
    // The test also needs the server's address from backend.server, so leaving here keeps the
    // lines below from running on the file backend.
    if (GetParam() == Backend::File) GTEST_SKIP() << "an in-memory file is a database of its own at each open";
    // Opens by address alone, with none of the install calls from SetUp repeated. Those routines
    // have to be found from the first opening, otherwise the query below fails on an unknown name.
    auto again = oracle::Database::open(backend.server->uri());
    auto ses = again->openSession(QStringLiteral("ANA"));
    // One answer proves two kinds of routine: SO_NUMERO keeps 42 from the text, and
    // PERMISSAO_EMPRESA(2) reads the user and the tables and gives 0 for ANA, joined as 420. The
    // user of the new session therefore matters here.
    EXPECT_EQ(ses->selectValue(QStringLiteral("SELECT KORVEL.SO_NUMERO('n. 42') || KORVEL.PERMISSAO_EMPRESA(2) FROM DUAL")), Variant("420"));
}

// A call over the binds :t1..:t4 (texts), :n1..:n3 (numbers) and :d1 (a day), and its answer.
struct Chamada {
    const char* call;
    // Lists just the binds the call uses, by lower-case name. A Null has to be listed too, since
    // it is an argument like the others; a name left out means that the call has no such bind.
    std::vector<std::pair<const char*, Variant>> args;
    const char* answer;
};

// Each call with binds, then over a row whose columns T1..T4, N1..N3 and D1 hold the same values,
// as the module's queries make it.
void expectEachAnswer(oracle::Session& s, const std::vector<Chamada>& cases)
{
    // The table is created at each call, so this function can be called once per database. The
    // columns after N must keep the order of the names list and of the INSERT below. Texts longer
    // than 60 do not fit, and the plain NUMBER columns keep a value such as 1234.565 unrounded.
    s.execute("CREATE TABLE KORVEL.CASO_GERAL (N NUMBER, T1 VARCHAR2(60), T2 VARCHAR2(60), T3 VARCHAR2(60), T4 VARCHAR2(60),"
              " N1 NUMBER, N2 NUMBER, N3 NUMBER, D1 DATE)");
    auto text = [](const Variant& v) { return v.IsNull() ? QStringLiteral("<null>") : v.AsString(); };
    // This one list drives both the filling of a row and the rewriting of a call, so a new column
    // has to be added here as well as in the CREATE TABLE and the INSERT.
    const QStringList names{"T1", "T2", "T3", "T4", "N1", "N2", "N3", "D1"};
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        const QString call = QString::fromUtf8(c.call);
        std::vector<std::pair<QString, Variant>> binds;
        // The names are raised to upper case once, so they can be compared with the column names
        // when the row is built.
        for (const auto& [name, v] : c.args) binds.emplace_back(QString::fromLatin1(name).toUpper(), v);
        auto st = s.prepare(QStringLiteral("SELECT %1 FROM DUAL").arg(call));
        // Unlike value(), this binds the arguments without looking at the statement's own names. A
        // case must therefore list no argument its call does not mention.
        for (const auto& [name, v] : binds) st->bind(name, v);
        st->execute();
        EXPECT_EQ(text(st->next() ? st->value(0) : Variant()), QString::fromUtf8(c.answer));
        std::vector<std::pair<QString, Variant>> row{{QStringLiteral("N"), ++n}};
        // Gives every column a bind: an argument the case does not list stays the Null that a new
        // Variant holds. The INSERT names all nine binds, so leaving one out of the row would
        // leave it without a value. The names are compared in upper case.
        for (const QString& name : names) {
            Variant v;
            for (const auto& [b, value] : binds)
                if (b == name) v = value;
            row.emplace_back(name, v);
        }
        s.execute(QStringLiteral("INSERT INTO KORVEL.CASO_GERAL VALUES (:N, :T1, :T2, :T3, :T4, :N1, :N2, :N3, :D1)"), row);
        QString perRow = call;
        // Turns :t1 into T1 and so on, also inside expressions: FORMATA_CODIGO_CEDENTE(:n1, :t1 ||
        // :t2) becomes FORMATA_CODIGO_CEDENTE(N1, T1 || T2). Case is respected, so the finished
        // column names are not replaced again.
        for (const QString& name : names) perRow.replace(QLatin1Char(':') + name.toLower(), name);
        // n still holds the number given to the row just inserted, so the query reads this case's
        // arguments and no earlier ones.
        EXPECT_EQ(text(s.selectValue(QStringLiteral("SELECT %1 FROM KORVEL.CASO_GERAL WHERE N = :n").arg(perRow), {{"n", n}})),
                  QString::fromUtf8(c.answer));
    }
}

// The manager's routines: the beneficiary code a boleto's bank field takes, an MDF-e's and a
// CT-e's state, the day a technical note is in force from (the company's own date before every
// company's), a receivable's received value, a composed material, the coupon's texts, and the
// NF-e text's state codes and registrations.
TEST_P(Twins, TheManagersRoutinesAnswerAsTheirStandIns)
{
    // The technical note has a date for company 2 alone (1 March) and one for the rest (1
    // February), both for model 65 in environment H, so company 1 gets February and company 2
    // March. For model 55 in P there is just the general date, yet company 2 is expected to get
    // Null while company 1 gets 1 April. A lookup that simply falls back to the general row would
    // break that case.
    const char* const tabelas[] = {
        "CREATE TABLE KORVEL_PDV.NOTA_TECNICA_VIGENCIA (CODIGO_NOTA_TECNICA VARCHAR2(10) NOT NULL, VERSAO VARCHAR2(10) NOT NULL,"
        " MODELO_DOCUMENTO VARCHAR2(2) NOT NULL, AMBIENTE VARCHAR2(1) NOT NULL, CODIGO_EMPRESA NUMBER(4), DATA_VIGENCIA DATE NOT NULL)",
        "INSERT INTO KORVEL_PDV.NOTA_TECNICA_VIGENCIA VALUES ('2020.006', '1.10', '65', 'H', NULL, DATE '2026-02-01')",
        "INSERT INTO KORVEL_PDV.NOTA_TECNICA_VIGENCIA VALUES ('2020.006', '1.10', '65', 'H', 2, DATE '2026-03-01')",
        "INSERT INTO KORVEL_PDV.NOTA_TECNICA_VIGENCIA VALUES ('2020.006', '1.10', '55', 'P', NULL, DATE '2026-04-01')",
        "CREATE TABLE KORVEL_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER NUMBER, VALOR_RECEBIDO NUMBER(15,2))",
        "INSERT INTO KORVEL_FIN.TITULO_RECEBER VALUES (1, 150.25)",
        "INSERT INTO KORVEL_FIN.TITULO_RECEBER VALUES (2, NULL)",
        "CREATE TABLE KORVEL_VEN.PRODUTO (SEQUENCIAL_PRODUTO NUMBER, CODIGO_MATERIAL NUMBER)",
        "CREATE TABLE KORVEL_VEN.COMPOSICAO (SEQUENCIAL_PRODUTO NUMBER, SEQUENCIAL_PRODUTO_COMPONENTE NUMBER)",
        "INSERT INTO KORVEL_VEN.PRODUTO VALUES (10, 5301)",
        "INSERT INTO KORVEL_VEN.PRODUTO VALUES (11, 5302)",
        "INSERT INTO KORVEL_VEN.COMPOSICAO VALUES (10, 11)",
        "CREATE TABLE KORVEL_PDV.FORMA_PAGAMENTO (CODIGO_FORMA_PAGAMENTO NUMBER(4), CODIGO_FORMA_PGTO_SEFAZ VARCHAR2(2))",
        "CREATE TABLE KORVEL_PDV.CUPOM_RECEBIMENTO (ID_CUPOM NUMBER(12), CODIGO_FORMA_PAGAMENTO NUMBER(4))",
        "INSERT INTO KORVEL_PDV.FORMA_PAGAMENTO VALUES (1, '01')",
        "INSERT INTO KORVEL_PDV.FORMA_PAGAMENTO VALUES (5, '05')",
        "INSERT INTO KORVEL_PDV.CUPOM_RECEBIMENTO VALUES (70, 1)",
        "INSERT INTO KORVEL_PDV.CUPOM_RECEBIMENTO VALUES (70, 5)",
        "INSERT INTO KORVEL_PDV.CUPOM_RECEBIMENTO VALUES (71, 1)",
    };
    for (const char* sql : tabelas) s->execute(QString::fromUtf8(sql));
    // The routines do not treat Null alike, and the cases fix the differences. A Null situation
    // gives Desconhecida for the MDF-e but Null for the CT-e. The composed-material and
    // payment-form checks answer 0. FORMAT_VALOR_NFCE gives Null for a Null amount, but takes two
    // decimals when their number is Null. DATAVIGENCIANOTATECNICA reads a Null model as 55.
    const Variant null;
    // The beneficiary code keeps the digits and pads with zeros to a width set by the bank: 1234-5
    // becomes 000012345, nine wide, for bank 1, and 20 wide for 237 or a Null bank.
    // FORMAT_VALOR_NFCE writes a decimal point, not a comma, keeps the leading zero and rounds
    // 1234.565 to 1234.57. Fractional emission codes fit rounding half to even: 8.5 answers as 8
    // does, while 0.6 goes up to Normal.
    const std::vector<Chamada> cases = {
        {"KORVEL_FIN.PKG_REMESSA.FORMATA_CODIGO_CEDENTE(:n1, :t1)", {{"n1", 1}, {"t1", "1234-5"}}, "000012345"},
        {"KORVEL_FIN.PKG_REMESSA.FORMATA_CODIGO_CEDENTE(:n1, :t1)", {{"n1", 341}, {"t1", "98765"}}, "000000098765"},
        {"KORVEL_FIN.PKG_REMESSA.FORMATA_CODIGO_CEDENTE(:n1, :t1)", {{"n1", 756}, {"t1", "12345678901234"}}, "12345678901234"},
        {"KORVEL_FIN.PKG_REMESSA.FORMATA_CODIGO_CEDENTE(:n1, :t1)", {{"n1", 237}, {"t1", "7"}}, "00000000000000000007"},
        {"KORVEL_FIN.PKG_REMESSA.FORMATA_CODIGO_CEDENTE(:n1, :t1)", {{"n1", null}, {"t1", "1"}}, "00000000000000000001"},
        {"KORVEL_FIN.PKG_REMESSA.FORMATA_CODIGO_CEDENTE(:n1, :t1)", {{"n1", 104}, {"t1", "ç1a٢2"}}, "0000000000000012"},
        {"KORVEL_FIN.PKG_REMESSA.FORMATA_CODIGO_CEDENTE(:n1, :t1)", {{"n1", 1}, {"t1", "sem"}}, "<null>"},
        {"KORVEL_FIN.PKG_REMESSA.FORMATA_CODIGO_CEDENTE(:n1, :t1)", {{"n1", 1}, {"t1", null}}, "<null>"},
        {"KORVEL_FIN.PKG_REMESSA.FORMATA_CODIGO_CEDENTE(:n1, :t1 || :t2)", {{"n1", 33}, {"t1", "4521"}, {"t2", "7"}}, "000000000045217"},
        {"KORVEL_FIS.PKG_MDFE.DESCRICAO_SITUACAO(:t1)", {{"t1", "E"}}, "Encerrado"},
        {"KORVEL_FIS.PKG_MDFE.DESCRICAO_SITUACAO(:t1)", {{"t1", "D"}}, "Digitação"},
        {"KORVEL_FIS.PKG_MDFE.DESCRICAO_SITUACAO(:t1)", {{"t1", "a"}}, "Desconhecida"},
        {"KORVEL_FIS.PKG_MDFE.DESCRICAO_SITUACAO(:t1)", {{"t1", null}}, "Desconhecida"},
        {"TO_CHAR(KORVEL_PDV.DATAVIGENCIANOTATECNICA(:t1, :n1, :t2, :t3, :t4), 'DD/MM/YYYY')",
         {{"t1", "2020.006"}, {"n1", 2}, {"t2", "65"}, {"t3", "1.10"}, {"t4", "homologacao"}}, "01/03/2026"},
        {"TO_CHAR(KORVEL_PDV.DATAVIGENCIANOTATECNICA(:t1, :n1, :t2, :t3, :t4), 'DD/MM/YYYY')",
         {{"t1", "2020.006"}, {"n1", 1}, {"t2", "65"}, {"t3", "1.10"}, {"t4", "H"}}, "01/02/2026"},
        {"TO_CHAR(KORVEL_PDV.DATAVIGENCIANOTATECNICA(:t1, :n1, :t2, :t3, :t4), 'DD/MM/YYYY')",
         {{"t1", "2020.006"}, {"n1", 1}, {"t2", null}, {"t3", "1.10"}, {"t4", "P"}}, "01/04/2026"},
        {"KORVEL_PDV.DATAVIGENCIANOTATECNICA(:t1, :n1, :t2, :t3, :t4)",
         {{"t1", "2020.006"}, {"n1", 2}, {"t2", "55"}, {"t3", "1.10"}, {"t4", "P"}}, "<null>"},
        {"KORVEL_PDV.DATAVIGENCIANOTATECNICA(:t1, :n1, :t2, :t3, :t4)",
         {{"t1", "2020.006"}, {"n1", 1}, {"t2", "65"}, {"t3", "1.00"}, {"t4", "H"}}, "<null>"},
        {"KORVEL_FIS.PKG_CTE.DESCRICAO_SITUACAO(:t1)", {{"t1", " a "}}, "Autorizada"},
        {"KORVEL_FIS.PKG_CTE.DESCRICAO_SITUACAO(:t1)", {{"t1", "G"}}, "Denegada"},
        {"KORVEL_FIS.PKG_CTE.DESCRICAO_SITUACAO(:t1)", {{"t1", "X"}}, "Desconhecida"},
        {"KORVEL_FIS.PKG_CTE.DESCRICAO_SITUACAO(:t1)", {{"t1", null}}, "<null>"},
        {"KORVEL_FIS.PKG_CTE.DESCRICAO_FORMA_EMISSAO(:n1)", {{"n1", 7}}, "SVC-RS"},
        {"KORVEL_FIS.PKG_CTE.DESCRICAO_FORMA_EMISSAO(:n1)", {{"n1", 4.5}}, "Desconhecida"},
        {"KORVEL_FIS.PKG_CTE.DESCRICAO_FORMA_EMISSAO(:n1)", {{"n1", 8.5}}, "SVC-SP"},
        {"KORVEL_FIS.PKG_CTE.DESCRICAO_FORMA_EMISSAO(:n1)", {{"n1", 0.6}}, "Normal"},
        {"KORVEL_FIS.PKG_CTE.DESCRICAO_FORMA_EMISSAO(:t1)", {{"t1", "8"}}, "SVC-SP"},
        {"KORVEL_FIS.PKG_CTE.DESCRICAO_FORMA_EMISSAO(:n1)", {{"n1", null}}, "<null>"},
        {"KORVEL_FIN.PKG_TITULO_RECEBER.VALOR_RECEBIDO_TODOS(:n1)", {{"n1", 1}}, "150,25"},
        {"KORVEL_FIN.PKG_TITULO_RECEBER.VALOR_RECEBIDO_TODOS(:n1)", {{"n1", 2}}, "0"},
        {"KORVEL_FIN.PKG_TITULO_RECEBER.VALOR_RECEBIDO_TODOS(:n1)", {{"n1", 3}}, "0"},
        {"KORVEL_MAT.COMPOSICAO_VIRTUAL(:n1)", {{"n1", 5301}}, "1"},
        {"KORVEL_MAT.COMPOSICAO_VIRTUAL(:n1)", {{"n1", 5302}}, "0"},
        {"KORVEL_MAT.COMPOSICAO_VIRTUAL(:n1)", {{"n1", null}}, "0"},
        {"KORVEL_PDV.FORMAT_VALOR_NFCE(:n1, :n2)", {{"n1", 1234.565}, {"n2", 2}}, "1234.57"},
        {"KORVEL_PDV.FORMAT_VALOR_NFCE(:n1, :n2)", {{"n1", -0.5}, {"n2", 4}}, "-0.5000"},
        {"KORVEL_PDV.FORMAT_VALOR_NFCE(:n1, :n2)", {{"n1", 0.004}, {"n2", null}}, "0.00"},
        {"KORVEL_PDV.FORMAT_VALOR_NFCE(:n1, :n2)", {{"n1", 19.6}, {"n2", 0}}, "20"},
        {"KORVEL_PDV.FORMAT_VALOR_NFCE(:n1 / 100, 4)", {{"n1", 1.65}}, "0.0165"},
        {"KORVEL_PDV.FORMAT_VALOR_NFCE(:n1, :n2)", {{"n1", null}, {"n2", 2}}, "<null>"},
        {"KORVEL_PDV.FORMAT_DATE_NFCE(:d1)", {{"d1", Variant::FromDate(korvel::ToDateTime(QDateTime(QDate(2026, 1, 5), QTime(8, 30, 15))))}},
         "2026-01-05T08:30:15-03:00"},
        {"KORVEL_PDV.FORMAT_DATE_NFCE(:d1)", {{"d1", null}}, "<null>"},
        {"KORVEL_PDV.DESCRICAO_SITUACAO(:t1)", {{"t1", "b"}}, "Não Transmitida"},
        {"KORVEL_PDV.DESCRICAO_SITUACAO(:t1)", {{"t1", "D "}}, "Em Digitação"},
        {"KORVEL_PDV.DESCRICAO_SITUACAO(:t1)", {{"t1", "Z"}}, "<null>"},
        {"KORVEL_PDV.DESCRICAO_SITUACAO(:t1)", {{"t1", null}}, "<null>"},
        {"KORVEL_PDV.RETORNA_FORMA_PGTO_NFCE(:n1)", {{"n1", 70}}, "1"},
        {"KORVEL_PDV.RETORNA_FORMA_PGTO_NFCE(:n1)", {{"n1", 71}}, "0"},
        {"KORVEL_PDV.RETORNA_FORMA_PGTO_NFCE(:n1)", {{"n1", null}}, "0"},
        {"KORVEL.CODIGO_UF_IBGE(:t1)", {{"t1", " go "}}, "52"},
        {"KORVEL.CODIGO_UF_IBGE(:t1)", {{"t1", "DF"}}, "53"},
        {"KORVEL.CODIGO_UF_IBGE(:t1)", {{"t1", "EX"}}, "<null>"},
        {"KORVEL.CODIGO_UF_IBGE(:t1)", {{"t1", null}}, "<null>"},
        {"KORVEL.COMPLETAR_IE(:t1, :t2, :t3)", {{"t1", "10.456.789-1"}, {"t2", "GO"}, {"t3", "J"}}, "104567891"},
        {"KORVEL.COMPLETAR_IE(:t1, :t2, :t3)", {{"t1", " isento "}, {"t2", "SP"}, {"t3", "F"}}, "ISENTO"},
        {"KORVEL.COMPLETAR_IE(:t1, :t2, :t3)", {{"t1", "IE ٣٤ 5"}, {"t2", "SP"}, {"t3", "J"}}, "5"},
        {"KORVEL.COMPLETAR_IE(:t1, :t2, :t3)", {{"t1", "sem"}, {"t2", "SP"}, {"t3", "J"}}, "<null>"},
        {"KORVEL.COMPLETAR_IE(:t1, :t2, :t3)", {{"t1", null}, {"t2", "SP"}, {"t3", "J"}}, "<null>"},
        {"KORVEL.FORMATA_RG_INSCRICAO(:t1)", {{"t1", " 10.456.789-1 "}}, "10.456.789-1"},
        {"KORVEL.FORMATA_RG_INSCRICAO(:t1)", {{"t1", "   "}}, "<null>"},
        {"KORVEL.FORMATA_RG_INSCRICAO(:t1)", {{"t1", null}}, "<null>"},
    };
    // Has to come after the inserts above, because the calls read those tables both in the bound
    // form and in the per-row form.
    expectEachAnswer(*s, cases);
    s->rollback();
}

// The NF-e text's sums and natures over an entry's items and tax rows and an outgoing invoice's
// tax rows (ICMS only, code 1), and the substitute taxpayer's registration in the client's state.
TEST_P(Twins, TheNFeTextsSumsAndNaturesAnswerAsTheirStandIns)
{
    // Entry 1 has natures 1.102 and 2.101 on its items and 1.101 on a tax row. Three codes give
    // two names, since 1.101 and 2.101 share one, and the order follows the code, not the
    // alphabet. The outgoing rows are inserted with 5.405 first for the same reason: the expected
    // text begins with the name of 5.102. CODIGO_NATUREZA answers 5405, without the dot and not
    // the lowest code.
    const char* const tabelas[] = {
        "CREATE TABLE KORVEL_MAT.NATUREZA_OPERACAO (CODIGO_NATUREZA_OPERACAO VARCHAR2(10) PRIMARY KEY, NOME VARCHAR2(100) NOT NULL)",
        "CREATE TABLE KORVEL_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA NUMBER, CODIGO_EMPRESA NUMBER, CODIGO_CLIENTE NUMBER)",
        "CREATE TABLE KORVEL_MAT.ITEM_ENTRADA (SEQUENCIAL_NOTA_ENTRADA NUMBER, CODIGO_NATUREZA_OPERACAO VARCHAR2(10),"
        " BASE_CALCULO_ICMS_ST NUMBER(15,2), VALOR_ICMS_ST NUMBER(15,2), CODIGO_BEM_INICIAL NUMBER)",
        "CREATE TABLE KORVEL_MAT.TRIBUTACAO_ENTRADA (SEQUENCIAL_NOTA_ENTRADA NUMBER, CODIGO_NATUREZA_OPERACAO VARCHAR2(10))",
        "CREATE TABLE KORVEL_FIS.TRIBUTACAO_SAIDA (SEQUENCIAL_NOTA_SAIDA NUMBER(12), CODIGO_NATUREZA_OPERACAO VARCHAR2(10), CODIGO_TIPO_IMPOSTO NUMBER(4),"
        " BASE_CALCULO NUMBER(15,2), IMPOSTO_DEBITADO NUMBER(15,2), BASE_CALCULO_ST NUMBER(15,2), IMPOSTO_ST NUMBER(15,2))",
        "CREATE TABLE KORVEL_FIN.CLIENTE (CODIGO_CLIENTE NUMBER, UF VARCHAR2(2))",
        "CREATE TABLE KORVEL_FIS.INSCRICAO_SUBSTITUTO (CODIGO_EMPRESA NUMBER, UF VARCHAR2(2), INSCRICAO_ESTADUAL VARCHAR2(20))",
        "INSERT INTO KORVEL_MAT.NATUREZA_OPERACAO VALUES ('1.102', 'Compra para comercialização')",
        "INSERT INTO KORVEL_MAT.NATUREZA_OPERACAO VALUES ('1.101', 'Compra para industrialização')",
        "INSERT INTO KORVEL_MAT.NATUREZA_OPERACAO VALUES ('2.101', 'Compra para industrialização')",
        "INSERT INTO KORVEL_MAT.NATUREZA_OPERACAO VALUES ('5.102', 'Venda de mercadoria')",
        "INSERT INTO KORVEL_MAT.NATUREZA_OPERACAO VALUES ('5.405', 'Venda com ST')",
        "INSERT INTO KORVEL_MAT.NOTA_ENTRADA VALUES (1, 1, 70)",
        "INSERT INTO KORVEL_MAT.NOTA_ENTRADA VALUES (2, 1, 71)",
        "INSERT INTO KORVEL_MAT.ITEM_ENTRADA VALUES (1, '1.102', 100, 18, NULL)",
        "INSERT INTO KORVEL_MAT.ITEM_ENTRADA VALUES (1, '2.101', 50.5, NULL, NULL)",
        "INSERT INTO KORVEL_MAT.TRIBUTACAO_ENTRADA VALUES (1, '1.101')",
        "INSERT INTO KORVEL_FIS.TRIBUTACAO_SAIDA VALUES (9, '5.405', 1, 200, 24, 80, 9.6)",
        "INSERT INTO KORVEL_FIS.TRIBUTACAO_SAIDA VALUES (9, '5.102', 1, 100, 12, NULL, NULL)",
        "INSERT INTO KORVEL_FIS.TRIBUTACAO_SAIDA VALUES (9, '5.102', 2, 999, 99, 999, 99)",
        "INSERT INTO KORVEL_FIN.CLIENTE VALUES (70, 'SP')",
        "INSERT INTO KORVEL_FIN.CLIENTE VALUES (71, 'MG')",
        "INSERT INTO KORVEL_FIS.INSCRICAO_SUBSTITUTO VALUES (1, 'SP', '123456789110')",
    };
    for (const char* sql : tabelas) s->execute(QString::fromUtf8(sql));
    // A Null key and a key without rows are different cases for the sums: VALOR_ICMS gives Null
    // for a Null invoice but 0 for invoice 8, which has no tax rows. The routines that join texts
    // or look one up give Null in both situations.
    const Variant null;
    // Invoice 9 sums its code 1 rows: base 200 + 100 = 300 and tax 24 + 12 = 36. The row with code
    // 2 holds 999 and 99, so counting it by mistake shows at once. Null amounts are passed over:
    // the substitution base of the entry is 100 + 50,5 = 150,5, and its tax is 18 although the
    // second item has none.
    const std::vector<Chamada> cases = {
        {"KORVEL_MAT.CONCATENA_CFOP_ENTRADA(:n1)", {{"n1", 1}}, "Compra para industrialização / Compra para comercialização"},
        {"KORVEL_MAT.CONCATENA_CFOP_ENTRADA(:n1)", {{"n1", 2}}, "<null>"},
        {"KORVEL_MAT.CONCATENA_CFOP_ENTRADA(:n1)", {{"n1", null}}, "<null>"},
        {"KORVEL_VEN.CONCATENA_CFOP_SAIDA(:n1)", {{"n1", 9}}, "Venda de mercadoria / Venda com ST"},
        {"KORVEL_VEN.CONCATENA_CFOP_SAIDA(:n1)", {{"n1", 8}}, "<null>"},
        {"KORVEL_VEN.CODIGO_NATUREZA(:n1)", {{"n1", 9}}, "5405"},
        {"KORVEL_VEN.CODIGO_NATUREZA(:n1)", {{"n1", 8}}, "<null>"},
        {"KORVEL_MAT.PKG_NOTA_ENTRADA.BUSCA_INSCRICAO(:n1)", {{"n1", 1}}, "123456789110"},
        {"KORVEL_MAT.PKG_NOTA_ENTRADA.BUSCA_INSCRICAO(:n1)", {{"n1", 2}}, "<null>"},
        {"KORVEL_FIS.BASE_ICMS(:n1)", {{"n1", 9}}, "300"},
        {"KORVEL_FIS.VALOR_ICMS(:n1)", {{"n1", 9}}, "36"},
        {"KORVEL_FIS.BASE_ICMS_SUBSTITUICAO(:n1)", {{"n1", 9}}, "80"},
        {"KORVEL_FIS.VALOR_ICMS_SUBSTITUICAO(:n1)", {{"n1", 9}}, "9,6"},
        {"KORVEL_FIS.VALOR_ICMS(:n1)", {{"n1", 8}}, "0"},
        {"KORVEL_FIS.VALOR_ICMS(:n1)", {{"n1", null}}, "<null>"},
        {"KORVEL_FIS.BASE_ICMS_SUBSTITUICAO_ENTR(:n1)", {{"n1", 1}}, "150,5"},
        {"KORVEL_FIS.VALOR_ICMS_SUBSTITUICAO_ENTR(:n1)", {{"n1", 1}}, "18"},
        {"KORVEL_FIS.VALOR_ICMS_SUBSTITUICAO_ENTR(:n1)", {{"n1", 2}}, "0"},
    };
    expectEachAnswer(*s, cases);
    s->rollback();
}

// The papers' and the payables' routines: the amount in Spanish words (the currency of the index,
// the cents over 100, "uno" shortened before a noun), the titles a retention receipt covers, a
// payable's net amount (its payments, else its value with charges today), the access key of an
// NF-e the company issues, and a purchase order's authority.
TEST_P(Twins, ThePapersPayablesAndOrdersRoutinesAnswerAsTheirStandIns)
{
    // The key of invoice 9 is built from 52 for GO, 2601, the 14 digits of the company, model 55,
    // series 002, number 000004521, the digit 1, 00000009 and check digit 4. A missing or
    // non-numeric series becomes 001, and longer numbers keep their last digits: 1234567890 gives
    // 234567890. Company 2 has no state or registration, so zeros take their place. Receipt 5
    // sorts its titles as text, which puts A-10 before A-9.
    const char* const tabelas[] = {
        "CREATE TABLE KORVEL_FIN.INDICE (CODIGO_INDICE NUMBER(5) PRIMARY KEY, DESCRICAO VARCHAR2(60))",
        "INSERT INTO KORVEL_FIN.INDICE VALUES (1, 'Real')",
        "INSERT INTO KORVEL_FIN.INDICE VALUES (2, ' dólar ')",
        "INSERT INTO KORVEL_FIN.INDICE VALUES (3, '   ')",
        "CREATE TABLE KORVEL_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR NUMBER, NUMERO_TITULO VARCHAR2(30), VALOR NUMBER(15,2), ABATIMENTO NUMBER(15,2),"
        " DATA_BAIXA DATE, DESPESAS NUMBER(15,2), DATA_VENCIMENTO DATE, MULTA NUMBER(15,2), JUROS_MULTA NUMBER(7,4), MORA_DIARIA NUMBER(15,2),"
        " JUROS_MORA NUMBER(7,4), DATA_DESCONTO DATE, TIPO_DESCONTO VARCHAR2(1), DESCONTO NUMBER(15,2))",
        "INSERT INTO KORVEL_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, NUMERO_TITULO, VALOR) VALUES (1, 'B-2', 50)",
        "INSERT INTO KORVEL_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, NUMERO_TITULO, VALOR) VALUES (2, 'A-9', 40)",
        "INSERT INTO KORVEL_FIN.TITULO_PAGAR VALUES (3, 'A-10', 100, NULL, NULL, NULL, DATE '2026-01-05', 2, 1, 0.5, 3, NULL, NULL, NULL)",
        "CREATE TABLE KORVEL_FIN.PAGAMENTO_TITULO (SEQUENCIAL_TITULO_PAGAR NUMBER, DATA DATE, VALOR_LIQUIDO NUMBER(15,2))",
        "CREATE TABLE KORVEL_FIN.PAGAMENTO_FATURA (SEQUENCIAL_TITULO_PAGAR NUMBER, DATA DATE, VALOR_LIQUIDO NUMBER(15,2))",
        "INSERT INTO KORVEL_FIN.PAGAMENTO_TITULO VALUES (1, DATE '2026-01-03', 10)",
        "INSERT INTO KORVEL_FIN.PAGAMENTO_TITULO VALUES (1, DATE '2026-01-08', 20.25)",
        "INSERT INTO KORVEL_FIN.PAGAMENTO_FATURA VALUES (1, DATE '2026-01-09', 5)",
        "INSERT INTO KORVEL_FIN.PAGAMENTO_FATURA VALUES (2, DATE '2026-01-09', NULL)",
        "CREATE TABLE KORVEL_FIS.COMPROVANTE_RETENCAO_IVA_TITULO (ID_RELACIONAMENTO_RETENCAO_IVA NUMBER(12), SEQUENCIAL_TITULO_PAGAR NUMBER(12))",
        "INSERT INTO KORVEL_FIS.COMPROVANTE_RETENCAO_IVA_TITULO VALUES (5, 1)",
        "INSERT INTO KORVEL_FIS.COMPROVANTE_RETENCAO_IVA_TITULO VALUES (5, 3)",
        "INSERT INTO KORVEL_FIS.COMPROVANTE_RETENCAO_IVA_TITULO VALUES (5, 2)",
        "INSERT INTO KORVEL_FIS.COMPROVANTE_RETENCAO_IVA_TITULO VALUES (6, 9)",
        "ALTER TABLE KORVEL_FIS.EMPRESA ADD (UF VARCHAR2(2), CGC VARCHAR2(18))",
        "UPDATE KORVEL_FIS.EMPRESA SET UF = 'go', CGC = '12.345.678/0001-90' WHERE CODIGO_EMPRESA = 1",
        "CREATE TABLE KORVEL_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA NUMBER(12), CODIGO_EMPRESA NUMBER(4), DATA_EMISSAO DATE, SERIE VARCHAR2(3), NOTA_SAIDA NUMBER(12))",
        "CREATE TABLE KORVEL_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA NUMBER(12), CODIGO_EMPRESA NUMBER(4), DATA_EMISSAO DATE, SERIE VARCHAR2(3), NOTA_ENTRADA NUMBER(10))",
        "INSERT INTO KORVEL_MAT.NOTA_SAIDA VALUES (9, 1, DATE '2026-01-05', '2', 4521)",
        "INSERT INTO KORVEL_MAT.NOTA_ENTRADA VALUES (31, 1, DATE '2025-12-20', NULL, 77)",
        "INSERT INTO KORVEL_MAT.NOTA_ENTRADA VALUES (123456789, 2, NULL, 'A', 1234567890)",
        "CREATE TABLE KORVEL_MAT.ORDEM_COMPRA_ALCADA (ANO_ORDEM_COMPRA NUMBER(4) NOT NULL, NUMERO_ORDEM_COMPRA NUMBER(12) NOT NULL,"
        " TIPO_ALCADA VARCHAR2(1), SEQUENCIAL_ALCADA NUMBER(12), PRIMARY KEY (ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA))",
        "INSERT INTO KORVEL_MAT.ORDEM_COMPRA_ALCADA VALUES (2026, 15, 'E', 70)",
        "INSERT INTO KORVEL_MAT.ORDEM_COMPRA_ALCADA VALUES (2026, 16, 'N', 80)",
        "INSERT INTO KORVEL_MAT.ORDEM_COMPRA_ALCADA VALUES (2026, 17, NULL, NULL)",
    };
    for (const char* sql : tabelas) s->execute(QString::fromUtf8(sql));
    // Today is 2026-01-15 for the payables' charges.
    s->setSysdate(46037.4);
    // In CHAVE_ACESSO_NFE a Null kind counts as an entry: sequence 31 gives the same key as with
    // E. In the amounts in words a Null index just leaves the currency out, while a Null amount
    // gives Null.
    const Variant null;
    // The index description is trimmed and raised to upper case, so ' dólar ' is written DÓLAR; a
    // blank description or an unknown index adds no word. The sign is dropped, and cents are
    // written as two digits over 100 when there are any: 0.07 gives 07/100, and 1.005 gives UN
    // without cents. A thousand millions is MIL MILLONES in Spanish and ONE THOUSAND MILLION in
    // English, not a billion.
    const std::vector<Chamada> cases = {
        {"KORVEL.EXTENSO_ESPANHOL(:n1, :n2)", {{"n1", 1}, {"n2", 1}}, "UN REAL"},
        {"KORVEL.EXTENSO_ESPANHOL(:n1, :n2)", {{"n1", 31}, {"n2", 1}}, "TREINTA Y UN REAL"},
        {"KORVEL.EXTENSO_ESPANHOL(:n1, :n2)", {{"n1", 101}, {"n2", 1}}, "CIENTO UN REAL"},
        {"KORVEL.EXTENSO_ESPANHOL(:n1, :n2)", {{"n1", 100000}, {"n2", 1}}, "CIEN MIL REAL"},
        {"KORVEL.EXTENSO_ESPANHOL(:n1, :n2)", {{"n1", 21000}, {"n2", 1}}, "VEINTIÚN MIL REAL"},
        {"KORVEL.EXTENSO_ESPANHOL(:n1, :n2)", {{"n1", 21000000}, {"n2", 1}}, "VEINTIÚN MILLONES REAL"},
        {"KORVEL.EXTENSO_ESPANHOL(:n1, :n2)", {{"n1", 2000001}, {"n2", 1}}, "DOS MILLONES UN REAL"},
        {"KORVEL.EXTENSO_ESPANHOL(:n1, :n2)", {{"n1", 1000000000}, {"n2", 1}}, "MIL MILLONES REAL"},
        {"KORVEL.EXTENSO_ESPANHOL(:n1, :n2)", {{"n1", 576999.99}, {"n2", 2}},
         "QUINIENTOS SETENTA Y SEIS MIL NOVECIENTOS NOVENTA Y NUEVE DÓLAR CON 99/100"},
        {"KORVEL.EXTENSO_ESPANHOL(:n1, :n2)", {{"n1", -115.5}, {"n2", 1}}, "CIENTO QUINCE REAL CON 50/100"},
        {"KORVEL.EXTENSO_ESPANHOL(:n1, :n2)", {{"n1", 0.75}, {"n2", 3}}, "CERO CON 75/100"},
        {"KORVEL.EXTENSO_ESPANHOL(:n1, :n2)", {{"n1", 1.005}, {"n2", 9}}, "UN"},
        {"KORVEL.EXTENSO_ESPANHOL(:n1, :n2)", {{"n1", 0.07}, {"n2", null}}, "CERO CON 07/100"},
        {"KORVEL.EXTENSO_ESPANHOL(:n1, :n2)", {{"n1", null}, {"n2", 1}}, "<null>"},
        {"KORVEL.EXTENSO_INGLES(:n1, :n2)", {{"n1", 1}, {"n2", 1}}, "ONE REAL"},
        {"KORVEL.EXTENSO_INGLES(:n1, :n2)", {{"n1", 12}, {"n2", 1}}, "TWELVE REAL"},
        {"KORVEL.EXTENSO_INGLES(:n1, :n2)", {{"n1", 90}, {"n2", 1}}, "NINETY REAL"},
        {"KORVEL.EXTENSO_INGLES(:n1, :n2)", {{"n1", -115.5}, {"n2", 1}}, "ONE HUNDRED FIFTEEN REAL AND 50/100"},
        {"KORVEL.EXTENSO_INGLES(:n1, :n2)", {{"n1", 2001021}, {"n2", 1}}, "TWO MILLION ONE THOUSAND TWENTY-ONE REAL"},
        {"KORVEL.EXTENSO_INGLES(:n1, :n2)", {{"n1", 1234567.89}, {"n2", 2}},
         "ONE MILLION TWO HUNDRED THIRTY-FOUR THOUSAND FIVE HUNDRED SIXTY-SEVEN DÓLAR AND 89/100"},
        {"KORVEL.EXTENSO_INGLES(:n1, :n2)", {{"n1", 1000000000}, {"n2", 1}}, "ONE THOUSAND MILLION REAL"},
        {"KORVEL.EXTENSO_INGLES(:n1, :n2)", {{"n1", 0.75}, {"n2", 3}}, "ZERO AND 75/100"},
        {"KORVEL.EXTENSO_INGLES(:n1, :n2)", {{"n1", 300}, {"n2", null}}, "THREE HUNDRED"},
        {"KORVEL.EXTENSO_INGLES(:n1, :n2)", {{"n1", null}, {"n2", 1}}, "<null>"},
        {"KORVEL.EXTENSO_INGLES(:n1, 2)", {{"n1", 40.1}}, "FORTY DÓLAR AND 10/100"},
        {"KORVEL_FIS.PKG_COMPROVANTE_RETENCAO_IVA.RETORNA_TITULOS_COMPROVANTE(:n1)", {{"n1", 5}}, "A-10, A-9, B-2"},
        {"KORVEL_FIS.PKG_COMPROVANTE_RETENCAO_IVA.RETORNA_TITULOS_COMPROVANTE(:n1)", {{"n1", 6}}, "<null>"},
        {"KORVEL_FIS.PKG_COMPROVANTE_RETENCAO_IVA.RETORNA_TITULOS_COMPROVANTE(:n1)", {{"n1", null}}, "<null>"},
        {"KORVEL_FIN.VALOR_LIQUIDO_PAGAR(:n1)", {{"n1", 1}}, "35,25"},
        {"KORVEL_FIN.VALOR_LIQUIDO_PAGAR(:n1)", {{"n1", 2}}, "0"},
        {"KORVEL_FIN.VALOR_LIQUIDO_PAGAR(:n1)", {{"n1", 3}}, "109"},
        {"KORVEL_FIN.VALOR_LIQUIDO_PAGAR(:n1)", {{"n1", 4}}, "<null>"},
        {"KORVEL_FIN.VALOR_LIQUIDO_PAGAR(:n1)", {{"n1", null}}, "<null>"},
        {"KORVEL_MAT.CHAVE_ACESSO_NFE(:n1, :t1)", {{"n1", 9}, {"t1", " s "}}, "52260112345678000190550020000045211000000094"},
        {"KORVEL_MAT.CHAVE_ACESSO_NFE(:n1, :t1)", {{"n1", 31}, {"t1", "E"}}, "52251212345678000190550010000000771000000319"},
        {"KORVEL_MAT.CHAVE_ACESSO_NFE(:n1, :t1)", {{"n1", 31}, {"t1", null}}, "52251212345678000190550010000000771000000319"},
        {"KORVEL_MAT.CHAVE_ACESSO_NFE(:n1, :t1)", {{"n1", 123456789}, {"t1", "E"}}, "00000000000000000000550012345678901234567890"},
        {"KORVEL_MAT.CHAVE_ACESSO_NFE(:n1, :t1)", {{"n1", 9}, {"t1", "E"}}, "<null>"},
        {"KORVEL_MAT.CHAVE_ACESSO_NFE(:n1, :t1)", {{"n1", 31}, {"t1", "S"}}, "<null>"},
        {"KORVEL_MAT.CHAVE_ACESSO_NFE(:n1, :t1)", {{"n1", null}, {"t1", "S"}}, "<null>"},
        {"KORVEL_MAT.TIPO_ALCADA(:n1, :n2)", {{"n1", 2026}, {"n2", 15}}, "E"},
        {"KORVEL_MAT.TIPO_ALCADA(:n1, :n2)", {{"n1", 2026}, {"n2", 16}}, "N"},
        {"KORVEL_MAT.TIPO_ALCADA(:n1, :n2)", {{"n1", 2026}, {"n2", 17}}, "<null>"},
        {"KORVEL_MAT.TIPO_ALCADA(:n1, :n2)", {{"n1", 2025}, {"n2", 15}}, "<null>"},
        {"KORVEL_MAT.SEQUENCIAL_ALCADA(:n1, :n2)", {{"n1", 2026}, {"n2", 16}}, "80"},
        {"KORVEL_MAT.SEQUENCIAL_ALCADA(:n1, :n2)", {{"n1", 2026}, {"n2", 17}}, "<null>"},
        {"KORVEL_MAT.SEQUENCIAL_ALCADA(:n1, :n2)", {{"n1", null}, {"n2", 15}}, "<null>"},
    };
    // Must run after the system date is set, because title 3 has no payments and is charged up to
    // today. Ten days late it gives 100 + 2 + 1 + 10 x 0,5 + 1 = 109; the time of day in the date
    // set must not add a fraction of a day. Title 1 adds both payment tables, 10 + 20,25 + 5 =
    // 35,25. Title 2 has one payment with a null amount, which still counts as a payment and gives
    // 0 instead of its value 40.
    expectEachAnswer(*s, cases);
    s->rollback();
}

// The payables' lists and the outside links: the occurrence types the user may use (one listed
// for others only, one for the user in another case, one for nobody), the listed titles of a
// creditor joined for the payment receipt (blank values left out, titles not listed or of another
// creditor ignored), a supplier's situation, an entity's telephone and an order's pre-authorised
// amount with its surcharge.
TEST_P(Twins, ThePayablesListsAndTheLinksRoutinesAnswerAsTheirStandIns)
{
    // Title 2 has both a client (50) and a supplier (40), and it counts for the client: creditor
    // 40 gets NF-1, NF-3 and creditor 50 gets NF-2, NF-5. The list is key 0 of CLAUSULA_IN, so
    // title 4, stored under key 1, is left out. That table keeps its rows on commit because more
    // CREATE TABLE statements follow its inserts, and in Oracle such a statement commits; rows
    // deleted on commit would be gone before the calls.
    const char* const tabelas[] = {
        "CREATE TABLE KORVEL_FIN.OCORRENCIA_PAGAR_USUARIO (ID_OCORRENCIA_PAGAR NUMBER(10) NOT NULL, USUARIO VARCHAR2(30) NOT NULL)",
        "INSERT INTO KORVEL_FIN.OCORRENCIA_PAGAR_USUARIO VALUES (1, 'BETO')",
        "INSERT INTO KORVEL_FIN.OCORRENCIA_PAGAR_USUARIO VALUES (2, 'BETO')",
        "INSERT INTO KORVEL_FIN.OCORRENCIA_PAGAR_USUARIO VALUES (2, 'ana')",
        "CREATE GLOBAL TEMPORARY TABLE KORVEL.CLAUSULA_IN (CHAVE NUMBER, NUMERO NUMBER, DATA DATE, CARACTER VARCHAR2(4000)) ON COMMIT PRESERVE ROWS",
        "CREATE TABLE KORVEL_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR NUMBER, NUMERO_TITULO VARCHAR2(30), DATA_EMISSAO DATE, DATA_VENCIMENTO DATE,"
        " OBSERVACAO VARCHAR2(4000), CODIGO_CLIENTE NUMBER, CODIGO_FORNECEDOR NUMBER)",
        "INSERT INTO KORVEL_FIN.TITULO_PAGAR VALUES (3, 'NF-3', DATE '2026-01-03', DATE '2026-02-03', 'frete', NULL, 40)",
        "INSERT INTO KORVEL_FIN.TITULO_PAGAR VALUES (1, 'NF-1', DATE '2026-01-01', DATE '2026-02-01', '  ', NULL, 40)",
        "INSERT INTO KORVEL_FIN.TITULO_PAGAR VALUES (2, 'NF-2', NULL, DATE '2026-02-02', 'lote 7', 50, 40)",
        "INSERT INTO KORVEL_FIN.TITULO_PAGAR VALUES (4, 'NF-4', DATE '2026-01-04', DATE '2026-02-04', 'sem lista', NULL, 40)",
        "INSERT INTO KORVEL_FIN.TITULO_PAGAR VALUES (5, 'NF-5', DATE '2026-01-05', DATE '2026-02-05', 'cliente', 50, NULL)",
        "INSERT INTO KORVEL.CLAUSULA_IN (CHAVE, NUMERO) VALUES (0, 3)",
        "INSERT INTO KORVEL.CLAUSULA_IN (CHAVE, NUMERO) VALUES (0, 1)",
        "INSERT INTO KORVEL.CLAUSULA_IN (CHAVE, NUMERO) VALUES (0, 2)",
        "INSERT INTO KORVEL.CLAUSULA_IN (CHAVE, NUMERO) VALUES (0, 5)",
        "INSERT INTO KORVEL.CLAUSULA_IN (CHAVE, NUMERO) VALUES (1, 4)",
        "CREATE TABLE KORVEL_MAT.FORNECEDOR (CODIGO_FORNECEDOR NUMBER, SITUACAO VARCHAR2(1), BLOQUEADO NUMBER(1))",
        "INSERT INTO KORVEL_MAT.FORNECEDOR VALUES (40, 'A', 0)",
        "INSERT INTO KORVEL_MAT.FORNECEDOR VALUES (41, 'I', 1)",
        "INSERT INTO KORVEL_MAT.FORNECEDOR VALUES (42, NULL, NULL)",
        "CREATE TABLE KORVEL_VEN.ENTIDADE (ID_ENTIDADE NUMBER(10), FONE VARCHAR2(20))",
        "INSERT INTO KORVEL_VEN.ENTIDADE VALUES (7, '(62) 3321-0000')",
        "INSERT INTO KORVEL_VEN.ENTIDADE VALUES (8, NULL)",
        "CREATE TABLE KORVEL_VEN.PEDIDO (SEQUENCIAL_PEDIDO NUMBER, PERC_PRE_AUTORIZADO NUMBER(7,2))",
        "CREATE TABLE KORVEL_VEN.ITEM_PEDIDO (SEQUENCIAL_PEDIDO NUMBER, QUANTIDADE NUMBER(15,4), VALOR_UNITARIO NUMBER(17,6))",
        "INSERT INTO KORVEL_VEN.PEDIDO VALUES (1, 2.5)",
        "INSERT INTO KORVEL_VEN.PEDIDO VALUES (2, NULL)",
        "INSERT INTO KORVEL_VEN.PEDIDO VALUES (3, 10)",
        "INSERT INTO KORVEL_VEN.ITEM_PEDIDO VALUES (1, 3, 10.333333)",
        "INSERT INTO KORVEL_VEN.ITEM_PEDIDO VALUES (1, NULL, 99)",
        "INSERT INTO KORVEL_VEN.ITEM_PEDIDO VALUES (1, 1.5, 0.01)",
        "INSERT INTO KORVEL_VEN.ITEM_PEDIDO VALUES (2, 2, 7.125)",
    };
    for (const char* sql : tabelas) s->execute(QString::fromUtf8(sql));
    // The permission check answers 0 for a Null occurrence type, although a type listed for
    // nobody, such as 3, answers 1. The other routines here pass a Null key through as Null.
    const Variant null;
    const std::vector<Chamada> cases = {
        {"KORVEL_FIN.PKG_OCORRENCIA_PAGAR.PERMISSAO_USUARIO(:n1)", {{"n1", 1}}, "0"},
        {"KORVEL_FIN.PKG_OCORRENCIA_PAGAR.PERMISSAO_USUARIO(:n1)", {{"n1", 2}}, "1"},
        {"KORVEL_FIN.PKG_OCORRENCIA_PAGAR.PERMISSAO_USUARIO(:n1)", {{"n1", 3}}, "1"},
        {"KORVEL_FIN.PKG_OCORRENCIA_PAGAR.PERMISSAO_USUARIO(:n1)", {{"n1", null}}, "0"},
        {"KORVEL_FIN.PKG_TITULO_PAGAR.CONCATENA_NUMERO_TITULO(:n1)", {{"n1", 40}}, "NF-1, NF-3"},
        {"KORVEL_FIN.PKG_TITULO_PAGAR.CONCATENA_NUMERO_TITULO(:n1)", {{"n1", 50}}, "NF-2, NF-5"},
        {"KORVEL_FIN.PKG_TITULO_PAGAR.CONCATENA_DATA_EMISSAO(:n1)", {{"n1", 50}}, "05/01/2026"},
        {"KORVEL_FIN.PKG_TITULO_PAGAR.CONCATENA_DATA_VENCIMENTO(:n1)", {{"n1", 40}}, "01/02/2026, 03/02/2026"},
        {"KORVEL_FIN.PKG_TITULO_PAGAR.CONCATENA_OBS_TITULO_RECIBO(:n1)", {{"n1", 40}}, "frete"},
        {"KORVEL_FIN.PKG_TITULO_PAGAR.CONCATENA_OBS_TITULO_RECIBO(:n1)", {{"n1", 50}}, "lote 7, cliente"},
        {"KORVEL_FIN.PKG_TITULO_PAGAR.CONCATENA_NUMERO_TITULO(:n1)", {{"n1", 60}}, "<null>"},
        {"KORVEL_FIN.PKG_TITULO_PAGAR.CONCATENA_NUMERO_TITULO(:n1)", {{"n1", null}}, "<null>"},
        {"KORVEL_MAT.SITUACAO_FORNECEDOR(:n1)", {{"n1", 40}}, "A"},
        {"KORVEL_MAT.SITUACAO_FORNECEDOR(:n1)", {{"n1", 41}}, "B"},
        {"KORVEL_MAT.SITUACAO_FORNECEDOR(:n1)", {{"n1", 42}}, "<null>"},
        {"KORVEL_MAT.SITUACAO_FORNECEDOR(:n1)", {{"n1", 43}}, "<null>"},
        {"KORVEL_MAT.SITUACAO_FORNECEDOR(:n1)", {{"n1", null}}, "<null>"},
        {"KORVEL_VEN.PKG_ENTIDADE.TELEFONE_ENTIDADE(:n1, :t1)", {{"n1", 7}, {"t1", null}}, "(62) 3321-0000"},
        {"KORVEL_VEN.PKG_ENTIDADE.TELEFONE_ENTIDADE(:n1, :t1)", {{"n1", 7}, {"t1", "C"}}, "(62) 3321-0000"},
        {"KORVEL_VEN.PKG_ENTIDADE.TELEFONE_ENTIDADE(:n1, :t1)", {{"n1", 8}, {"t1", null}}, "<null>"},
        {"KORVEL_VEN.PKG_ENTIDADE.TELEFONE_ENTIDADE(:n1, :t1)", {{"n1", null}, {"t1", null}}, "<null>"},
        // As the trips' integration writes it: the kind a Null literal.
        {"SUBSTR(KORVEL.SO_NUMERO(KORVEL_VEN.PKG_ENTIDADE.TELEFONE_ENTIDADE(:n1, NULL)), 1, 20)", {{"n1", 7}}, "6233210000"},
        {"KORVEL_VEN.PKG_PEDIDO.BUSCA_VALOR_PRE_AUTORIZACAO(:n1)", {{"n1", 1}}, "31,79"},
        {"KORVEL_VEN.PKG_PEDIDO.BUSCA_VALOR_PRE_AUTORIZACAO(:n1)", {{"n1", 2}}, "14,25"},
        {"KORVEL_VEN.PKG_PEDIDO.BUSCA_VALOR_PRE_AUTORIZACAO(:n1)", {{"n1", 3}}, "<null>"},
        {"KORVEL_VEN.PKG_PEDIDO.BUSCA_VALOR_PRE_AUTORIZACAO(:n1)", {{"n1", null}}, "<null>"},
    };
    // The listed titles sit in a temporary table, whose rows belong to the session that wrote
    // them, so the cases have to run on the same s that executed the inserts above.
    expectEachAnswer(*s, cases);
    s->rollback();
}

// Without this line the bodies above would be defined but not run. The two values give the file
// and the server runs, and backendName supplies the name of the backend for the test names, so a
// failure shows which side gave the wrong answer.
INSTANTIATE_TEST_SUITE_P(Backends, Twins, ::testing::Values(Backend::File, Backend::Server), oracle::test::backendName);
