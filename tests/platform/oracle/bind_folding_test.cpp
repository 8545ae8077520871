// Filters written as "(:b IS NULL OR col = :b)" run with the terms the binds decide folded away:
// the rows stay exactly those of the text as written, and SQLite gets a statement it can plan by
// index.
#include "platform/oracle/engine.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <set>

// Named apart from the other sources of this program, which keep helpers of the same names.
namespace oracle_bind_folding_test {

using korvel::Variant;
using namespace oracle;

namespace {

using Binds = std::vector<std::pair<QString, Variant>>;

// Checks that a statement gives the right rows after the conditions its binds decide are folded,
// and that SQLite can then search by index. Each test starts from a new in-memory database holding
// six invoices. The helper ids() binds, runs and collects the rows, while plan() asks SQLite how
// it would run a given text. A statement has to run before its executed text is read, because that
// text depends on the values bound.
class BindFolding : public ::testing::Test {
protected:
    void SetUp() override
    {
        db = Database::open(QStringLiteral(":memory:"));
        s = db->openSession();
        s->execute(QStringLiteral("CREATE TABLE KORVEL.NOTA (ID NUMBER(10) PRIMARY KEY, EMPRESA NUMBER(4), DATA DATE, SITUACAO CHAR(1), CHAVE VARCHAR2(44))"));
        // The company comes first and the date second, so one search can fix the company and walk
        // a date range within it. The plan test looks for exactly this.
        s->execute(QStringLiteral("CREATE INDEX KORVEL.IX_NOTA_EMPRESA ON KORVEL.NOTA (EMPRESA, DATA)"));
        s->execute(QStringLiteral("CREATE TABLE KORVEL.PERMITIDA (EMPRESA NUMBER(4))"));
        // Companies 1 and 2 are the permitted ones. Invoice 5 belongs to company 3, so it must be
        // missing when :EMPRESA is 0.
        s->execute(QStringLiteral("INSERT INTO KORVEL.PERMITIDA VALUES (1)"));
        s->execute(QStringLiteral("INSERT INTO KORVEL.PERMITIDA VALUES (2)"));
        // id, company, day of January, status, key
        const struct { int id, empresa, dia; const char* sit; const char* chave; } rows[] = {
            {1, 1, 5, "A", "K1"}, {2, 1, 10, "F", nullptr}, {3, 2, 12, "A", "K3"},
            {4, 2, 20, "C", nullptr}, {5, 3, 15, "A", "K5"}, {6, 1, 25, "D", "K6"},
        };
        // The day is padded to two digits, so 5 becomes 05/01/2026, and a null key is stored as
        // Null.
        for (const auto& r : rows)
            s->execute(QStringLiteral("INSERT INTO KORVEL.NOTA VALUES (:I, :E, TO_DATE(:D, 'DD/MM/YYYY'), :S, :C)"),
                       {{QStringLiteral("I"), Variant(qint64(r.id))}, {QStringLiteral("E"), Variant(qint64(r.empresa))},
                        {QStringLiteral("D"), Variant(QStringLiteral("%1/01/2026").arg(r.dia, 2, 10, QLatin1Char('0')))},
                        {QStringLiteral("S"), Variant(QString::fromLatin1(r.sit))},
                        {QStringLiteral("C"), r.chave ? Variant(QString::fromLatin1(r.chave)) : Variant()}});
        s->commit();
        // Comes after the inserts so that the planner's statistics describe these rows.
        db->analyze();
    }

    // Returns a set, so neither the order of the rows nor a repeated row is noticed by callers.
    std::set<int> ids(Statement& st, const Binds& binds)
    {
        for (const auto& [n, v] : binds) st.bind(n, v);
        st.execute();
        std::set<int> out;
        while (st.next()) out.insert(int(st.value(0).AsInteger()));
        return out;
    }

    // Takes SQLite's own text, not the Oracle one, since it goes straight to the database handle.
    // No values need binding to explain a plan.
    QStringList plan(const QString& sqliteText)
    {
        QStringList out;
        sqlite3_stmt* st = nullptr;
        const QByteArray u = (QStringLiteral("EXPLAIN QUERY PLAN ") + sqliteText).toUtf8();
        // On failure st stays null: the loop is skipped, finalizing null does nothing, and the
        // caller gets an empty list.
        EXPECT_EQ(sqlite3_prepare_v2(db->handle(), u.constData(), u.size(), &st, nullptr), SQLITE_OK) << sqlite3_errmsg(db->handle());
        while (st && sqlite3_step(st) == SQLITE_ROW) out << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 3)));
        sqlite3_finalize(st);
        return out;
    }

    // Declared before the session, so it is destroyed after it.
    std::shared_ptr<Database> db;
    std::unique_ptr<Session> s;
};

// The list's shapes: a company or every permitted one, a key or none, a period or none, status
// boxes ticked.
const char* const kLista =
    "SELECT N.ID FROM KORVEL.NOTA N"
    " WHERE (N.EMPRESA = :EMPRESA OR (:EMPRESA = 0 AND N.EMPRESA IN (SELECT P.EMPRESA FROM KORVEL.PERMITIDA P)))"
    "   AND (:ID IS NULL OR N.ID = :ID)"
    "   AND (:SEM_DATA = 1 OR N.DATA BETWEEN TO_DATE(:INICIO, 'DD/MM/YYYY') AND TO_DATE(:FIM, 'DD/MM/YYYY'))"
    "   AND ((N.SITUACAO = 'A' AND :ABERTA = 'S') OR (N.SITUACAO = 'F' AND :FECHADA = 'S') OR (N.SITUACAO NOT IN ('A', 'F') AND NOT (:OUTRAS <> 'S')))"
    "   AND (:CHAVE IS NOT NULL OR 1 = 1)"
    " ORDER BY N.DATA DESC";

// One set of bind values with the invoice IDs it must list. A null pointer among the texts is
// bound as Null, and 'S' ticks a status box.
struct Caso {
    const char* what;
    Variant empresa, id, semData;
    // The period may be null when semData is 1, because that value alone makes the date condition
    // true.
    const char *inicio, *fim, *aberta, *fechada, *outras;
    std::set<int> esperados;
};

TEST_F(BindFolding, TheRowsAreThoseOfTheTextAsWrittenForEveryBindValue)
{
    const Variant nulo;
    // For example, "period narrows" asks for company 1 from the 6th to the 24th: its invoices fall
    // on days 5, 10 and 25, so only invoice 2 remains. "others only" leaves statuses C and D,
    // which are invoices 4 and 6.
    const Caso casos[] = {
        {"one company, whole month, every status", Variant(qint64(1)), nulo, Variant(qint64(0)), "01/01/2026", "31/01/2026", "S", "S", "S", {1, 2, 6}},
        {"every permitted company", Variant(qint64(0)), nulo, Variant(qint64(0)), "01/01/2026", "31/01/2026", "S", "S", "S", {1, 2, 3, 4, 6}},
        {"company given as text, converted as the column's number", Variant(QStringLiteral("2")), nulo, Variant(qint64(0)), "01/01/2026", "31/01/2026", "S", "S", "S", {3, 4}},
        {"period narrows", Variant(qint64(1)), nulo, Variant(qint64(0)), "06/01/2026", "24/01/2026", "S", "S", "S", {2}},
        {"period lifted", Variant(qint64(2)), nulo, Variant(qint64(1)), "01/03/2026", "02/03/2026", "S", "S", "S", {3, 4}},
        {"open only", Variant(qint64(0)), nulo, Variant(qint64(1)), nullptr, nullptr, "S", "N", "N", {1, 3}},
        {"others only, through NOT", Variant(qint64(0)), nulo, Variant(qint64(1)), nullptr, nullptr, "N", "N", "S", {4, 6}},
        {"no box ticked", Variant(qint64(1)), nulo, Variant(qint64(1)), nullptr, nullptr, "N", "N", "N", {}},
        {"one invoice", Variant(qint64(1)), Variant(qint64(6)), Variant(qint64(1)), nullptr, nullptr, "S", "S", "S", {6}},
        {"empty text is Null", Variant(qint64(1)), Variant(QString()), Variant(qint64(1)), nullptr, nullptr, "S", "S", "S", {1, 2, 6}},
        // Null compares as neither: the term stays for SQLite, which lists nothing for it.
        {"no company", nulo, nulo, Variant(qint64(1)), nullptr, nullptr, "S", "S", "S", {}},
        {"box value Null", Variant(qint64(1)), nulo, Variant(qint64(1)), nullptr, nullptr, "S", nullptr, "N", {1}},
    };
    // Prepared once outside the loop: neighbouring cases decide different conditions, so folding
    // left over from an earlier run would show up as wrong rows.
    auto st = s->prepare(QString::fromLatin1(kLista));
    for (const Caso& c : casos) {
        auto text = [](const char* v) { return v ? Variant(QString::fromLatin1(v)) : Variant(); };
        const Binds binds = {{QStringLiteral("EMPRESA"), c.empresa}, {QStringLiteral("ID"), c.id},
                             {QStringLiteral("SEM_DATA"), c.semData}, {QStringLiteral("INICIO"), text(c.inicio)},
                             {QStringLiteral("FIM"), text(c.fim)}, {QStringLiteral("ABERTA"), text(c.aberta)},
                             {QStringLiteral("FECHADA"), text(c.fechada)}, {QStringLiteral("OUTRAS"), text(c.outras)},
                             {QStringLiteral("CHAVE"), Variant()}};
        // The same statement run again and again, as a screen refreshes its list.
        EXPECT_EQ(ids(*st, binds), c.esperados) << c.what;
        // Has no earlier run behind it. If this one passes and the reused statement fails, the
        // cause lies in what is carried between runs.
        auto fresh = s->prepare(QString::fromLatin1(kLista));
        EXPECT_EQ(ids(*fresh, binds), c.esperados) << c.what << " (new statement)";
    }
}

TEST_F(BindFolding, ACompanyAndPeriodAreLookedUpByTheirIndex)
{
    auto st = s->prepare(QString::fromLatin1(kLista));
    const Binds binds = {{QStringLiteral("EMPRESA"), Variant(qint64(1))}, {QStringLiteral("ID"), Variant()},
                         {QStringLiteral("SEM_DATA"), Variant(qint64(0))}, {QStringLiteral("INICIO"), Variant(QStringLiteral("01/01/2026"))},
                         {QStringLiteral("FIM"), Variant(QStringLiteral("31/01/2026"))}, {QStringLiteral("ABERTA"), Variant(QStringLiteral("S"))},
                         {QStringLiteral("FECHADA"), Variant(QStringLiteral("S"))}, {QStringLiteral("OUTRAS"), Variant(QStringLiteral("S"))},
                         {QStringLiteral("CHAVE"), Variant()}};
    // The rows are not needed; the run is what settles executedSql() for these values.
    ids(*st, binds);
    const QStringList linhas = plan(st->executedSql());
    ASSERT_FALSE(linhas.isEmpty());
    // Both date bounds must appear, since a search on the company alone would also name this
    // index. SQLite prints the inclusive BETWEEN limits as > and <.
    EXPECT_TRUE(linhas.first().startsWith(QStringLiteral("SEARCH N USING INDEX")) && linhas.first().contains(QStringLiteral("IX_NOTA_EMPRESA"))
                && linhas.first().contains(QStringLiteral("DATA>? AND DATA<?")))
        << linhas.join('\n').toStdString() << "\n" << st->executedSql().toStdString();
    // The text as written cannot be planned so: the same question reads the whole table.
    // (With the statistics' floor SQLite splits the ORs over the company's index, the period still unused.)
    const QString escrito = plan(st->translatedSql()).join('\n');
    // The translated text still holds the OR conditions, so the period cannot bound the index
    // search.
    EXPECT_FALSE(escrito.contains(QStringLiteral("DATA>? AND DATA<?"))) << escrito.toStdString();

    // A query without bind-only terms runs as written.
    auto plain = s->prepare(QStringLiteral("SELECT ID FROM KORVEL.NOTA WHERE EMPRESA = :E"));
    EXPECT_EQ(ids(*plain, {{QStringLiteral("E"), Variant(qint64(2))}}), (std::set<int>{3, 4}));
    // The only condition compares a column, so the binds alone decide nothing and the two texts
    // must be equal.
    EXPECT_EQ(plain->executedSql(), plain->translatedSql());
}

TEST_F(BindFolding, ConditionsInJoinsAndSubqueriesAreFoldedToo)
{
    // A false ON of an outer join keeps the left rows; a subquery's own filter folds inside it.
    auto st = s->prepare(QStringLiteral(
        "SELECT N.ID, P.EMPRESA FROM KORVEL.NOTA N LEFT JOIN KORVEL.PERMITIDA P ON P.EMPRESA = N.EMPRESA AND :JUNTA = 1"
        " WHERE EXISTS (SELECT 1 FROM KORVEL.NOTA X WHERE X.ID = N.ID AND (:SIT IS NULL OR X.SITUACAO = :SIT))"
        " ORDER BY N.ID"));
    // Runs the one statement again with new values and writes each row as invoice:company. Nothing
    // follows the colon when the outer join found no match.
    auto rows = [&](Variant junta, Variant sit) {
        st->bind(QStringLiteral("JUNTA"), junta);
        st->bind(QStringLiteral("SIT"), sit);
        st->execute();
        QStringList out;
        while (st->next()) out << QStringLiteral("%1:%2").arg(st->value(0).AsString(), st->value(1).AsString());
        return out.join(QLatin1Char(' '));
    };
    // Status A selects invoices 1, 3 and 5. Company 3 is not in the permitted table, so 5 has no
    // match even with the join on.
    EXPECT_EQ(rows(Variant(qint64(1)), Variant(QStringLiteral("A"))), QStringLiteral("1:1 3:2 5:"));
    // With :JUNTA at 0 the join condition is false for every pair, yet the same three invoices
    // must stay. Treating it as a WHERE condition would drop them all.
    EXPECT_EQ(rows(Variant(qint64(0)), Variant(QStringLiteral("A"))), QStringLiteral("1: 3: 5:"));
    // A Null status lifts the subquery's filter, so all six invoices return.
    EXPECT_EQ(rows(Variant(qint64(1)), Variant()), QStringLiteral("1:1 2:1 3:2 4:2 5: 6:1"));
}

} // namespace

} // namespace oracle_bind_folding_test
