#include "platform/oracle/engine.h"

#include <gtest/gtest.h>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

using korvel::Variant;
using namespace oracle;

namespace {

struct Engine : ::testing::Test {
    std::shared_ptr<Database> db = Database::open(QStringLiteral(":memory:"));
    std::unique_ptr<Session> s = db->openSession();

    void run(const QString& sql, const std::vector<std::pair<QString, Variant>>& binds = {}) { s->execute(sql, binds); }

    // All rows of a query as text lines "v1|v2|..." (Null as <null>), for compact expectations.
    QStringList rows(const QString& sql, const std::vector<std::pair<QString, Variant>>& binds = {})
    {
        auto st = s->prepare(sql);
        for (const auto& [n, v] : binds) st->bind(n, v);
        st->execute();
        QStringList out;
        while (st->next()) {
            QStringList line;
            for (int i = 0; i < st->columnCount(); ++i) {
                const Variant v = st->value(i);
                line << (v.IsNull() ? QStringLiteral("<null>") : v.AsString());
            }
            out << line.join(QLatin1Char('|'));
        }
        return out;
    }
};

} // namespace

TEST_F(Engine, CreateInsertSelectWithBindsAndTypedColumns)
{
    run("CREATE TABLE KORVEL_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA NUMBER(10) NOT NULL PRIMARY KEY,"
        " NUMERO_NOTA VARCHAR2(20), DATA_EMISSAO DATE, VALOR_TOTAL NUMBER(15,2), OBS CLOB)");
    run("INSERT INTO KORVEL_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, NUMERO_NOTA, DATA_EMISSAO, VALOR_TOTAL)"
        " VALUES (:SEQ, :NUM, :DT, :VALOR)",
        {{"SEQ", 1}, {"NUM", "123"}, {"DT", Variant::FromDate(korvel::EncodeDate(2026, 2, 1))}, {"VALOR", 10.5}});
    run("insert into korvel_mat.nota_entrada values (2, '456', null, 7, 'x')");

    auto st = s->prepare("SELECT n.numero_nota, N.DATA_EMISSAO dt, n.valor_total + 1 AS \"Soma\", OBS, SEQUENCIAL_NOTA_ENTRADA"
                         " FROM KORVEL_MAT.NOTA_ENTRADA n WHERE n.SEQUENCIAL_NOTA_ENTRADA = :seq");
    ASSERT_EQ(st->columnCount(), 5);
    EXPECT_EQ(st->column(0).name, "NUMERO_NOTA");
    EXPECT_EQ(st->column(0).type, ColumnType::Text);
    EXPECT_EQ(st->column(0).size, 20);
    EXPECT_EQ(st->column(1).name, "DT");
    EXPECT_EQ(st->column(1).type, ColumnType::Date);
    EXPECT_EQ(st->column(2).name, "Soma");
    EXPECT_EQ(st->column(2).type, ColumnType::Number);
    EXPECT_EQ(st->column(3).type, ColumnType::Clob);
    st->bind(":SEQ", 1);
    st->execute();
    ASSERT_TRUE(st->next());
    EXPECT_EQ(st->value(0), Variant("123"));
    EXPECT_EQ(st->value(1).type(), Variant::Type::Date);
    EXPECT_EQ(st->value(1).AsDateTime(), korvel::EncodeDate(2026, 2, 1));
    EXPECT_EQ(st->value(2).AsFloat(), 11.5);
    EXPECT_TRUE(st->value(3).IsNull());
    EXPECT_FALSE(st->next());

    EXPECT_EQ(s->execute("UPDATE KORVEL_MAT.NOTA_ENTRADA N SET N.VALOR_TOTAL = :V WHERE N.NUMERO_NOTA = :NUM", {{"V", 3}, {"NUM", "456"}}), 1);
    EXPECT_EQ(rows("SELECT VALOR_TOTAL FROM KORVEL_MAT.NOTA_ENTRADA ORDER BY 1"), QStringList({"3", "10,5"}));
    EXPECT_EQ(s->execute("DELETE KORVEL_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 2"), 1);
    EXPECT_EQ(s->execute("DELETE FROM /*PRG #1754*/ KORVEL_MAT.NOTA_ENTRADA"), 1);
}
