// Scalar subqueries that read a table by a unique key are written as LEFT JOINs of the query (or
// without the check for a second row): each case runs over a table with the key and over its twin
// without one, which still takes the general subquery, and both must give the same rows, Oracle's.
#include "platform/oracle/engine.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "tests/support/qstring_print.h"
#include "tests/platform/oracle/rows_of.h"

// Named apart from the other sources of this program, which keep helpers of the same names.
namespace oracle_lookup_test {

using korvel::Variant;
using namespace oracle;

using Binds = std::vector<std::pair<QString, Variant>>;

// Every looked-up table twice: keyed (%T is K) and without any key (N), with the same rows.
const char* const kTables[] = {
    "CREATE TABLE KORVEL_MAT.UNIDADE_%T (CODIGO VARCHAR2(3)%PK, DESCRICAO VARCHAR2(30), FATOR NUMBER(9,3), ATIVO NUMBER(1))",
    "CREATE TABLE KORVEL_MAT.MARCA_%T (ID_MARCA NUMBER(6)%PK, NOME VARCHAR2(30), PESO NUMBER(9,2))",
    "CREATE TABLE KORVEL_MAT.PRECO_%T (CODIGO_EMPRESA NUMBER(4), CODIGO_MATERIAL NUMBER(8), VALOR NUMBER(15,2)%KEYS)",
    "CREATE TABLE KORVEL_MAT.CODIGO_%T (CODIGO VARCHAR2(5)%PK, NOME VARCHAR2(30))",
    "CREATE TABLE KORVEL_MAT.CONTA_%T (ID_CONTA NUMBER(6), CONTA VARCHAR2(20), NOME VARCHAR2(30))",
};

// The rows are chosen so that a missing row and a Null in a found row can be told apart. KG exists
// with a Null FATOR and Boreal with a Null PESO, so a lookup of either finds its row and still
// reads Null. PRECO repeats company 1 and material 100 in different pairs, so neither half of its
// key is unique by itself.
const char* const kRows[] = {
    "INSERT INTO KORVEL_MAT.UNIDADE_%T VALUES ('CX', 'Caixa', 6, 1)",
    "INSERT INTO KORVEL_MAT.UNIDADE_%T VALUES ('KG', 'Quilo', NULL, 1)",
    "INSERT INTO KORVEL_MAT.UNIDADE_%T VALUES ('UN', 'Unidade', 1, 0)",
    "INSERT INTO KORVEL_MAT.MARCA_%T VALUES (1, 'Acme', 2.5)",
    "INSERT INTO KORVEL_MAT.MARCA_%T VALUES (2, 'Boreal', NULL)",
    "INSERT INTO KORVEL_MAT.PRECO_%T VALUES (1, 100, 10.5)",
    "INSERT INTO KORVEL_MAT.PRECO_%T VALUES (1, 200, 20.25)",
    "INSERT INTO KORVEL_MAT.PRECO_%T VALUES (2, 100, 11)",
    // Two texts that are the same number.
    "INSERT INTO KORVEL_MAT.CODIGO_%T VALUES ('1', 'um')",
    "INSERT INTO KORVEL_MAT.CODIGO_%T VALUES ('01', 'zero um')",
    "INSERT INTO KORVEL_MAT.CODIGO_%T VALUES ('7', 'sete')",
    "INSERT INTO KORVEL_MAT.CONTA_%T VALUES (1, '1.1.01', 'Caixa geral')",
    "INSERT INTO KORVEL_MAT.CONTA_%T VALUES (2, '2.1.01', 'Fornecedores')",
};

// Fills in %T wherever it stands in the text and leaves the other marks alone: %PK and %KEYS are
// replaced by SetUp, which must do so before the statement runs.
QString over(const char* sql, const char* kind) { return QString::fromUtf8(sql).replace(QStringLiteral("%T"), QLatin1String(kind)); }

// GoogleTest builds a new fixture for each test, so each one has an in-memory database of its own
// and may drop an index or add a view without touching the others. The session is declared after
// the database and is therefore destroyed before it.
struct UniqueLookups : ::testing::Test {
    std::shared_ptr<Database> db = Database::open(QStringLiteral(":memory:"));
    std::unique_ptr<Session> s = db->openSession();

    // Builds the keyed tables and their twins from the same texts, so that a difference between
    // the two runs of a case can only come from the keys. ITEM and EMPRESA, which the queries
    // start from, exist once and serve both.
    void SetUp() override
    {
        for (const char* kind : {"K", "N"}) {
            const bool keyed = QLatin1String(kind) == QLatin1String("K");
            // For the twins the marks become empty text, which leaves the same columns with no
            // constraint. CONTA carries neither mark, so at this point its two copies are alike;
            // only the index created below sets CONTA_K apart.
            for (const char* t : kTables)
                s->execute(over(t, kind)
                               .replace(QStringLiteral("%PK"), keyed ? QStringLiteral(" PRIMARY KEY") : QString())
                               .replace(QStringLiteral("%KEYS"), keyed ? QStringLiteral(", PRIMARY KEY (CODIGO_EMPRESA, CODIGO_MATERIAL)") : QString()));
            for (const char* r : kRows) s->execute(over(r, kind));
        }
        // A unique key that is an index, not a constraint.
        s->execute(QStringLiteral("CREATE UNIQUE INDEX KORVEL_MAT.UK_CONTA_K ON KORVEL_MAT.CONTA_K (CONTA)"));
        // The default materials make the second lookup of the composite key case differ from the
        // first: company 1 points to material 200, priced 20.25, while its item 1 has material
        // 100, priced 10.5.
        s->execute(QStringLiteral("CREATE TABLE KORVEL_MAT.EMPRESA (CODIGO_EMPRESA NUMBER(4) PRIMARY KEY, MATERIAL_PADRAO NUMBER(8))"));
        s->execute(QStringLiteral("INSERT INTO KORVEL_MAT.EMPRESA VALUES (1, 200)"));
        s->execute(QStringLiteral("INSERT INTO KORVEL_MAT.EMPRESA VALUES (2, 100)"));
        // ITEM declares no reference to the looked-up tables, so its rows may hold codes that
        // exist nowhere. MARCA_TEXTO holds a brand number as text, for the comparison of a number
        // key with a text.
        s->execute(QStringLiteral("CREATE TABLE KORVEL_MAT.ITEM (ID NUMBER(6) PRIMARY KEY, UNIDADE VARCHAR2(3), ID_MARCA NUMBER(6),"
                                  " MARCA_TEXTO VARCHAR2(6), CODIGO_EMPRESA NUMBER(4), CODIGO_MATERIAL NUMBER(8), CONTA VARCHAR2(20))"));
        // Found, not found, Null key; a brand as text; a price of the company and material.
        s->execute(QStringLiteral("INSERT INTO KORVEL_MAT.ITEM VALUES (1, 'CX', 1, '2', 1, 100, '1.1.01')"));
        // Item 2 misses in every lookup by its own columns. Its company 1 does exist, so it stays
        // in a join with EMPRESA and only the price of material 300 is missing.
        s->execute(QStringLiteral("INSERT INTO KORVEL_MAT.ITEM VALUES (2, 'ZZ', 9, '9', 1, 300, '9.9')"));
        // Null equals nothing, so item 3 finds no row by any of these columns, and an inner join
        // with EMPRESA drops it: the composite key case expects items 1, 2 and 4 only.
        s->execute(QStringLiteral("INSERT INTO KORVEL_MAT.ITEM VALUES (3, NULL, NULL, NULL, NULL, NULL, NULL)"));
        // Items 1 and 4 hold opposite brands as number and as text (1 and '2', 2 and '1'), so a
        // lookup by the wrong column gives the wrong name: by MARCA_TEXTO item 4 is Acme, by
        // ID_MARCA it is Boreal.
        s->execute(QStringLiteral("INSERT INTO KORVEL_MAT.ITEM VALUES (4, 'KG', 2, '1', 2, 100, '2.1.01')"));
        s->commit();
    }

    // Each row comes back as one text, its columns parted by a bar, a Null written as <null> and
    // decimals with a comma, such as 1|10,5|20,25.
    QStringList rows(const QString& sql, const Binds& binds = {}) { return test::rowsOf(*s, sql, binds); }
    // Runs the query and returns the message of the OracleError it raises. When nothing is raised
    // it returns a plain text instead, so a check on the ORA code fails and shows why. An
    // exception of another type passes through to the test.
    QString error(const QString& sql)
    {
        try {
            rows(sql);
        } catch (const OracleError& e) {
            return e.message();
        }
        return QStringLiteral("no error");
    }
    // Prepares the statement without running it, so the text returned is the translation for the
    // catalogue as it stands at this call. Calling it after an index or view has changed can give
    // another text for the same query.
    QString sqlite(const QString& sql) { return s->prepare(sql)->translatedSql(); }
};

// One query, written once for both kinds of table, with the single list of rows that both must
// give.
struct Case {
    const char* what;
    const char* sql;   // %T: K for the keyed tables, N for their twins
    QStringList rows;
    // False means only that no LEFT JOIN of a KORVEL_MAT table is written. The lookup then stays a
    // subquery, still without the check for a second row, because the key already allows one row
    // at most.
    bool joined;       // over the keyed tables the lookup becomes a join of the query
};

// Runs each case over the keyed tables and over the twins against the same expected rows, then
// reads both translations to make sure that the two runs really took different forms.
TEST_F(UniqueLookups, GiveTheRowsOfTheSubqueryTheyReplace)
{
    // The order matters: the check after the loop takes the bind case by its position, 9, so a
    // case added before it moves that index. The NVL case shows what a join must keep apart: item
    // 4 finds KG with a Null FATOR and gives 0, while items 2 and 3 find no row and give -1. A
    // joined row that is missing also reads as Null, so NVL(U.FATOR, 0) taken alone over the join
    // would give 0 for all three.
    const std::vector<Case> cases = {
        {"found, not found and Null key",
         "SELECT I.ID, (SELECT U.DESCRICAO FROM KORVEL_MAT.UNIDADE_%T U WHERE U.CODIGO = I.UNIDADE) D FROM KORVEL_MAT.ITEM I ORDER BY I.ID",
         {"1|Caixa", "2|<null>", "3|<null>", "4|Quilo"}, true},
        {"the key on the left, the table unaliased",
         "SELECT I.ID, (SELECT DESCRICAO FROM KORVEL_MAT.UNIDADE_%T WHERE I.UNIDADE = CODIGO) FROM KORVEL_MAT.ITEM I ORDER BY 1",
         {"1|Caixa", "2|<null>", "3|<null>", "4|Quilo"}, true},
        {"a value that is not Null over an empty row is still Null when no row is found",
         "SELECT I.ID, NVL((SELECT NVL(U.FATOR, 0) FROM KORVEL_MAT.UNIDADE_%T U WHERE U.CODIGO = I.UNIDADE), -1) F"
         " FROM KORVEL_MAT.ITEM I ORDER BY I.ID",
         {"1|6", "2|-1", "3|-1", "4|0"}, true},
        {"inside CASE, NVL and arithmetic",
         "SELECT I.ID, CASE WHEN (SELECT M.NOME FROM KORVEL_MAT.MARCA_%T M WHERE M.ID_MARCA = I.ID_MARCA) IS NULL THEN 'sem' ELSE 'com' END,"
         " NVL((SELECT M.PESO FROM KORVEL_MAT.MARCA_%T M WHERE M.ID_MARCA = I.ID_MARCA) * 2, 0),"
         " (SELECT M.NOME || '/' || U.DESCRICAO FROM KORVEL_MAT.MARCA_%T M WHERE M.ID_MARCA = I.ID_MARCA)"
         " FROM KORVEL_MAT.ITEM I, KORVEL_MAT.UNIDADE_K U WHERE U.CODIGO(+) = I.UNIDADE ORDER BY I.ID",
         {"1|com|5|Acme/Caixa", "2|sem|0|<null>", "3|sem|0|<null>", "4|com|0|Boreal/Quilo"}, true},
        {"a composite key, its parts from two tables",
         "SELECT I.ID, (SELECT P.VALOR FROM KORVEL_MAT.PRECO_%T P WHERE P.CODIGO_EMPRESA = I.CODIGO_EMPRESA AND P.CODIGO_MATERIAL = I.CODIGO_MATERIAL),"
         " (SELECT P.VALOR FROM KORVEL_MAT.PRECO_%T P WHERE P.CODIGO_MATERIAL = E.MATERIAL_PADRAO AND P.CODIGO_EMPRESA = E.CODIGO_EMPRESA)"
         " FROM KORVEL_MAT.ITEM I, KORVEL_MAT.EMPRESA E WHERE E.CODIGO_EMPRESA = I.CODIGO_EMPRESA ORDER BY I.ID",
         {"1|10,5|20,25", "2|<null>|20,25", "4|11|11"}, true},
        {"the key typed differently: a number column against a text",
         "SELECT I.ID, (SELECT M.NOME FROM KORVEL_MAT.MARCA_%T M WHERE M.ID_MARCA = I.MARCA_TEXTO) FROM KORVEL_MAT.ITEM I ORDER BY I.ID",
         {"1|Boreal", "2|<null>", "3|<null>", "4|Acme"}, true},
        {"a unique index, a filter of the table's own",
         "SELECT I.ID, (SELECT C.NOME FROM KORVEL_MAT.CONTA_%T C WHERE C.CONTA = I.CONTA AND C.ID_CONTA < 2),"
         " (SELECT U.DESCRICAO FROM KORVEL_MAT.UNIDADE_%T U WHERE U.CODIGO = I.UNIDADE AND U.ATIVO = 1 AND U.FATOR IS NULL)"
         " FROM KORVEL_MAT.ITEM I ORDER BY I.ID",
         {"1|Caixa geral|<null>", "2|<null>|<null>", "3|<null>|<null>", "4|<null>|Quilo"}, true},
        {"the same lookup twice and the table again by another key",
         "SELECT I.ID, (SELECT M.NOME FROM KORVEL_MAT.MARCA_%T M WHERE M.ID_MARCA = I.ID_MARCA),"
         " (SELECT M.PESO FROM KORVEL_MAT.MARCA_%T M WHERE M.ID_MARCA = I.ID_MARCA),"
         " (SELECT M.NOME FROM KORVEL_MAT.MARCA_%T M WHERE M.ID_MARCA = I.ID) FROM KORVEL_MAT.ITEM I ORDER BY I.ID",
         {"1|Acme|2,5|Acme", "2|<null>|<null>|Boreal", "3|<null>|<null>|<null>", "4|Boreal|<null>|<null>"}, true},
        {"the key from a subquery",
         "SELECT E.CODIGO_EMPRESA, (SELECT U.DESCRICAO FROM KORVEL_MAT.UNIDADE_%T U WHERE U.CODIGO ="
         " (SELECT MIN(I.UNIDADE) FROM KORVEL_MAT.ITEM I WHERE I.CODIGO_EMPRESA = E.CODIGO_EMPRESA)) FROM KORVEL_MAT.EMPRESA E ORDER BY 1",
         {"1|Caixa", "2|Quilo"}, true},
        {"a bind as the key, before another bind",
         "SELECT (SELECT :PREFIXO || U.DESCRICAO FROM KORVEL_MAT.UNIDADE_%T U WHERE U.CODIGO = :UNIDADE) X, :DEPOIS FROM DUAL",
         {"u: Caixa|fim"}, true},
        {"in WHERE and ORDER BY",
         "SELECT I.ID FROM KORVEL_MAT.ITEM I WHERE (SELECT U.ATIVO FROM KORVEL_MAT.UNIDADE_%T U WHERE U.CODIGO = I.UNIDADE) = 1"
         " ORDER BY (SELECT U.DESCRICAO FROM KORVEL_MAT.UNIDADE_%T U WHERE U.CODIGO = I.UNIDADE) DESC",
         {"4", "1"}, false},
        {"in a grouped query",
         "SELECT I.UNIDADE, (SELECT U.DESCRICAO FROM KORVEL_MAT.UNIDADE_%T U WHERE U.CODIGO = I.UNIDADE), COUNT(*) FROM KORVEL_MAT.ITEM I"
         " WHERE I.UNIDADE IS NOT NULL GROUP BY I.UNIDADE ORDER BY 1",
         {"CX|Caixa|1", "KG|Quilo|1", "ZZ|<null>|1"}, false},
        {"inside another subquery and an inline view",
         "SELECT X.ID, X.D, (SELECT MAX((SELECT U.DESCRICAO FROM KORVEL_MAT.UNIDADE_%T U WHERE U.CODIGO = J.UNIDADE))"
         " FROM KORVEL_MAT.ITEM J WHERE J.ID <= X.ID) FROM (SELECT I.ID, (SELECT U.DESCRICAO FROM KORVEL_MAT.UNIDADE_%T U"
         " WHERE U.CODIGO = I.UNIDADE) D FROM KORVEL_MAT.ITEM I) X ORDER BY X.ID",
         {"1|Caixa|Caixa", "2|<null>|Caixa", "3|<null>|Caixa", "4|Quilo|Quilo"}, false},
        {"with ROWNUM",
         "SELECT ROWNUM, (SELECT U.DESCRICAO FROM KORVEL_MAT.UNIDADE_%T U WHERE U.CODIGO = I.UNIDADE) FROM KORVEL_MAT.ITEM I WHERE ROWNUM <= 2",
         {"1|Caixa", "2|<null>"}, false},
        {"a union's blocks",
         "SELECT (SELECT U.DESCRICAO FROM KORVEL_MAT.UNIDADE_%T U WHERE U.CODIGO = I.UNIDADE) FROM KORVEL_MAT.ITEM I WHERE I.ID = 1"
         " UNION ALL SELECT (SELECT M.NOME FROM KORVEL_MAT.MARCA_%T M WHERE M.ID_MARCA = I.ID_MARCA) FROM KORVEL_MAT.ITEM I WHERE I.ID = 4",
         {"Caixa", "Boreal"}, true},
        {"a table of the query named as the join would be",
         "SELECT KRV$L1.ID, (SELECT U.DESCRICAO FROM KORVEL_MAT.UNIDADE_%T U WHERE U.CODIGO = KRV$L1.UNIDADE),"
         " (SELECT M.NOME FROM KORVEL_MAT.MARCA_%T M WHERE M.ID_MARCA = KRV$L1.ID_MARCA) FROM KORVEL_MAT.ITEM KRV$L1 ORDER BY 1",
         {"1|Caixa|Acme", "2|<null>|<null>", "3|<null>|<null>", "4|Quilo|Boreal"}, true},
        {"an alias that the query uses too",
         "SELECT U.ID, (SELECT U.DESCRICAO FROM KORVEL_MAT.UNIDADE_%T U WHERE U.CODIGO = 'KG') FROM KORVEL_MAT.ITEM U WHERE U.ID = 1",
         {"1|Quilo"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Binds binds = {{QStringLiteral("PREFIXO"), QStringLiteral("u: ")}, {QStringLiteral("UNIDADE"), QStringLiteral("CX")},
                             {QStringLiteral("DEPOIS"), QStringLiteral("fim")}};
        const QString keyed = over(c.sql, "K"), twin = over(c.sql, "N");
        // Only the case that names :PREFIXO has binds, and it uses all three; the others are run
        // with none.
        const Binds used = keyed.contains(QStringLiteral(":PREFIXO")) ? binds : Binds{};
        // A case that raises is recorded as a failure and the loop goes on with the next one. Its
        // translations are not examined, since preparing the same text could raise again, this
        // time outside the try.
        try {
            EXPECT_EQ(rows(keyed, used), c.rows) << sqlite(keyed).toStdString();
            EXPECT_EQ(rows(twin, used), c.rows);
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
            continue;
        }
        // The twins take the general subquery; the keyed tables the join where it may stand.
        EXPECT_TRUE(sqlite(twin).contains(QStringLiteral("ORA_SINGLE_ROW")));
        // This holds for every case, joined or not: a lookup by a whole unique key never needs the
        // check.
        EXPECT_FALSE(sqlite(keyed).contains(QStringLiteral("ORA_SINGLE_ROW"))) << sqlite(keyed).toStdString();
        // The quoted start of the table name is part of the text searched for, so a LEFT JOIN of
        // anything outside KORVEL_MAT does not count.
        EXPECT_EQ(sqlite(keyed).contains(QStringLiteral("LEFT JOIN \"KORVEL_MAT.")), c.joined) << sqlite(keyed).toStdString();
    }
    // Binds keep the order in which the text names them.
    EXPECT_EQ(s->prepare(over(cases[9].sql, "K"))->parameterNames(), (QStringList{"PREFIXO", "UNIDADE", "DEPOIS"}));
}

// The other side of the rule: all three subqueries read tables that have a key, but their
// conditions do not pin one row of it, so the error for a second row must survive.
TEST_F(UniqueLookups, AKeyThatMayMatchSeveralRowsStillRaises)
{
    // Each case has two matches for item 1. Material 100 is priced for companies 1 and 2. Brand 1,
    // a number, makes the text key compare as a number, and '1' and '01' are both 1. Company 1 has
    // materials 100 and 200, both greater than 1, so the second condition names a key column
    // without fixing its value.
    const struct {
        const char* what;
        const char* sql;
    } cases[] = {
        {"part of a composite key", "SELECT I.ID, (SELECT P.VALOR FROM KORVEL_MAT.PRECO_K P WHERE P.CODIGO_MATERIAL = I.CODIGO_MATERIAL)"
                                    " FROM KORVEL_MAT.ITEM I ORDER BY I.ID"},
        {"a text key met as a number ('1' and '01')",
         "SELECT I.ID, (SELECT C.NOME FROM KORVEL_MAT.CODIGO_K C WHERE C.CODIGO = I.ID_MARCA) FROM KORVEL_MAT.ITEM I WHERE I.ID = 1"},
        {"a key compared with another column of its own row",
         "SELECT I.ID, (SELECT P.VALOR FROM KORVEL_MAT.PRECO_K P WHERE P.CODIGO_EMPRESA = I.CODIGO_EMPRESA AND P.CODIGO_MATERIAL > P.CODIGO_EMPRESA)"
         " FROM KORVEL_MAT.ITEM I WHERE I.ID = 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The streamed message is evaluated only when the check fails, so the query runs a second
        // time only then.
        EXPECT_TRUE(error(QString::fromUtf8(c.sql)).startsWith(QStringLiteral("ORA-01427"))) << error(QString::fromUtf8(c.sql)).toStdString();
    }
}

// A translation kept from before an index changed is not reused: without its unique index the
// lookup may find two rows again, and says so.
TEST_F(UniqueLookups, DroppingTheUniqueIndexBringsBackTheCheck)
{
    // The same text is used from start to end. A translation kept under that text would be found
    // again, which is what makes the change of index matter.
    const QString sql = QStringLiteral("SELECT I.ID, (SELECT C.NOME FROM KORVEL_MAT.CONTA_K C WHERE C.CONTA = I.CONTA) FROM KORVEL_MAT.ITEM I WHERE I.ID = 1");
    EXPECT_EQ(rows(sql), QStringList{"1|Caixa geral"});
    s->execute(QStringLiteral("DROP INDEX KORVEL_MAT.UK_CONTA_K"));
    // The index must be gone before this row can be inserted, because account 1.1.01 is already
    // there. Item 1 now matches two rows.
    s->execute(QStringLiteral("INSERT INTO KORVEL_MAT.CONTA_K VALUES (3, '1.1.01', 'Caixa geral 2')"));
    EXPECT_TRUE(error(sql).startsWith(QStringLiteral("ORA-01427"))) << error(sql).toStdString();
    // The duplicate has to go first: a unique index cannot be created over two equal accounts.
    s->execute(QStringLiteral("DELETE FROM KORVEL_MAT.CONTA_K WHERE ID_CONTA = 3"));
    s->execute(QStringLiteral("CREATE UNIQUE INDEX KORVEL_MAT.UK_CONTA_K ON KORVEL_MAT.CONTA_K (CONTA)"));
    EXPECT_EQ(rows(sql), QStringList{"1|Caixa geral"});
    // The rows alone would be the same with the general subquery, so the translation is read to
    // see that the join has come back with the index.
    EXPECT_TRUE(sqlite(sql).contains(QStringLiteral("LEFT JOIN"))) << sqlite(sql).toStdString();
}

// A view keeps its lookups as subqueries: read on the optional side of an outer join, SQLite
// takes its one table into the query's join instead of computing the view for every row.
TEST_F(UniqueLookups, AViewReadThroughAnOuterJoinStaysOneTable)
{
    // The view's column is a lookup by a whole key, which in a plain query would become a join.
    s->execute(QStringLiteral("CREATE VIEW KORVEL_MAT.V_ITEM_UNIDADE AS SELECT I.ID, (SELECT U.DESCRICAO FROM KORVEL_MAT.UNIDADE_K U"
                              " WHERE U.CODIGO = I.UNIDADE) DESCRICAO FROM KORVEL_MAT.ITEM I"));
    const QString sql = QStringLiteral("SELECT E.CODIGO_EMPRESA, V.DESCRICAO FROM KORVEL_MAT.EMPRESA E, KORVEL_MAT.V_ITEM_UNIDADE V"
                                       " WHERE V.ID(+) = E.CODIGO_EMPRESA ORDER BY 1");
    // The view is matched by item number: company 1 meets item 1, whose unit is CX, and company 2
    // meets item 2, whose unit ZZ finds nothing.
    EXPECT_EQ(rows(sql), (QStringList{"1|Caixa", "2|<null>"}));
    // EXPLAIN QUERY PLAN is a statement of SQLite's, so it is prepared on the database's own
    // handle with the translated text and does not pass through the session.
    sqlite3* h = db->handle();
    sqlite3_stmt* plan = nullptr;
    const QByteArray text = (QStringLiteral("EXPLAIN QUERY PLAN ") + sqlite(sql)).toUtf8();
    // An ASSERT, since the loop below must not step a statement that was not prepared.
    ASSERT_EQ(sqlite3_prepare_v2(h, text.constData(), text.size(), &plan, nullptr), SQLITE_OK);
    QStringList lines;
    while (sqlite3_step(plan) == SQLITE_ROW) lines << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(plan, 3)));
    // SQLite needs each prepared statement finalized before its connection can close, so this
    // comes before the check that ends the test.
    sqlite3_finalize(plan);
    // MATERIALIZE in the plan means that the view is computed into a temporary table, AUTOMATIC
    // that SQLite builds an index for this one run. Neither may appear when the view's table is
    // joined directly.
    EXPECT_TRUE(lines.filter(QStringLiteral("MATERIALIZE")).isEmpty() && lines.filter(QStringLiteral("AUTOMATIC")).isEmpty()) << lines.join('\n').toStdString();
}

// A subquery whose WHERE equates an outer column that is Null finds no row: its value is Null
// without running it, except where no rows still give a value (a count, NVL around a sum).
TEST_F(UniqueLookups, ANullKeySkipsOnlyTheSubqueriesThatGiveNullOverNoRows)
{
    const struct {
        const char* what;
        const char* item;
        const char* rows;   // items 1 to 4
        bool guarded;
    } cases[] = {
        {"MIN", "(SELECT MIN(P.VALOR) FROM KORVEL_MAT.PRECO_N P WHERE P.CODIGO_EMPRESA = I.CODIGO_EMPRESA)", "10,5 10,5 <null> 11", true},
        {"SUM with a filter", "(SELECT SUM(P.VALOR) FROM KORVEL_MAT.PRECO_N P WHERE P.CODIGO_MATERIAL > 0 AND I.CODIGO_EMPRESA = P.CODIGO_EMPRESA)",
         "30,75 30,75 <null> 11", true},
        {"one row of several tables", "(SELECT M.NOME FROM KORVEL_MAT.MARCA_N M, KORVEL_MAT.UNIDADE_N U WHERE M.ID_MARCA = I.ID_MARCA AND U.CODIGO = 'CX')",
         "Acme <null> <null> Boreal", true},
        {"a unique lookup", "NVL((SELECT U.FATOR FROM KORVEL_MAT.UNIDADE_K U WHERE U.CODIGO = I.UNIDADE), -1) + 0", "6 -1 -1 -1", true},
        {"COUNT", "(SELECT COUNT(*) FROM KORVEL_MAT.PRECO_N P WHERE P.CODIGO_EMPRESA = I.CODIGO_EMPRESA)", "2 2 0 1", false},
        {"NVL around SUM", "(SELECT NVL(SUM(P.VALOR), 0) FROM KORVEL_MAT.PRECO_N P WHERE P.CODIGO_EMPRESA = I.CODIGO_EMPRESA)", "30,75 30,75 0 11", false},
        {"an inner column of the outer's name", "(SELECT MIN(I.VALOR) FROM KORVEL_MAT.PRECO_N I WHERE I.CODIGO_EMPRESA = I.CODIGO_MATERIAL)",
         "<null> <null> <null> <null>", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // In an inline view, where a unique lookup stays a subquery.
        const QString sql = QStringLiteral("SELECT * FROM (SELECT I.ID, %1 X FROM KORVEL_MAT.ITEM I) ORDER BY 1").arg(QString::fromUtf8(c.item));
        // Drops the ID and keeps the value of each item, so the four values can be compared as one
        // line: for SUM, company 1 gives 10.5 + 20.25, written 30,75, for items 1 and 2.
        QStringList got;
        for (const QString& r : rows(sql)) got << r.section(QLatin1Char('|'), 1);
        EXPECT_EQ(got.join(QLatin1Char(' ')), QString::fromUtf8(c.rows));
        const QString text = sqlite(sql);
        // The guard is recognised by the CASE that the translation puts before the subquery. The
        // rows are right with or without it, so only the text tells whether it was written.
        EXPECT_EQ(text.contains(QStringLiteral("IS NULL THEN NULL ELSE (SELECT")), c.guarded) << text.toStdString();
    }
}

} // namespace oracle_lookup_test
