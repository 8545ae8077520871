// A query's rows as the data set keeps them: wide rows read again, fields found by name as the
// list stands after each reopening.
#include "engine_fixture.h"

using namespace korvel;
using korvel::test::EngineFixture;

namespace {

// A row as wide as an invoice item's: more fields than a short list is searched for by name.
constexpr int kLargura = 39;

QString coluna(int i) { return QStringLiteral("C%1").arg(i, 2, 10, QLatin1Char('0')); }

struct Larga : EngineFixture {
    Larga()
    {
        QStringList defs{QStringLiteral("ID NUMBER(10)")};
        for (int i = 1; i <= kLargura; ++i)
            defs << coluna(i) + QStringLiteral(" NUMBER(10)");
        defs << QStringLiteral("T VARCHAR2(10)");
        run(QStringLiteral("CREATE TABLE KORVEL_MAT.LARGA (%1)").arg(defs.join(QStringLiteral(", "))));
        for (int id : {1, 2}) {
            QStringList vals{QString::number(id)};
            for (int i = 1; i <= kLargura; ++i)
                vals << QString::number(id * 100 + i);
            vals << QStringLiteral("'linha %1'").arg(id);
            run(QStringLiteral("INSERT INTO KORVEL_MAT.LARGA VALUES (%1)").arg(vals.join(QStringLiteral(", "))));
        }
        host->commit();
    }
};

// Each reopening is read as the list it makes: the same text with another row, the columns in
// another order, and a text where a column is gone, one is new and one has another type. Every
// column is found by its name in any case at its place, with the value the engine gives it, and
// a name gone is not found.
TEST_F(Larga, AReopenedWideQueryFindsEachFieldAsTheListStandsNow)
{
    QStringList direta{QStringLiteral("ID")}, inversa{QStringLiteral("T")}, outra{QStringLiteral("ID")};
    for (int i = 1; i <= kLargura; ++i)
        direta << coluna(i);
    direta << QStringLiteral("T");
    for (int i = kLargura; i >= 1; --i)
        inversa << coluna(i);
    inversa << QStringLiteral("ID");
    for (int i = 1; i < kLargura; ++i)
        outra << coluna(i);
    outra << QStringLiteral("TO_CHAR(%1) %1").arg(coluna(kLargura)) << QStringLiteral("'x' NOVA");
    const struct {
        const char* caso;
        QStringList colunas;
        int id;
        QStringList ausentes;
    } casos[] = {
        {"first row", direta, 1, {QStringLiteral("NOVA")}},
        {"same text, other row", direta, 2, {QStringLiteral("NOVA")}},
        {"columns the other way round", inversa, 1, {QStringLiteral("NOVA")}},
        {"a column gone, one new, one text", outra, 2, {QStringLiteral("T")}},
        {"back to the first list", direta, 1, {QStringLiteral("NOVA")}},
    };
    TQuery q;
    q.SetDatabaseName(QStringLiteral("Data_Base"));
    std::vector<TField*> primeira;
    for (const auto& c : casos) {
        const QString texto = QStringLiteral("SELECT %1 FROM KORVEL_MAT.LARGA WHERE ID = ").arg(c.colunas.join(QStringLiteral(", ")));
        q.Close();
        q.SQL().SetText(texto + QStringLiteral(":ID"));
        q.ParamByName(QStringLiteral("ID"))->SetAsInteger(c.id);
        q.Open();
        const QStringList linha = rows(texto + QString::number(c.id));
        ASSERT_EQ(linha.size(), 1) << c.caso;
        const QStringList valores = linha[0].split(QLatin1Char('|'));
        ASSERT_EQ(q.FieldCount(), c.colunas.size()) << c.caso;
        for (int i = 0; i < c.colunas.size(); ++i) {
            const QString nome = c.colunas[i].section(QLatin1Char(' '), -1);
            for (const QString& escrito : {nome, nome.toLower()}) {
                TField* f = q.FindField(escrito);
                ASSERT_NE(f, nullptr) << c.caso << " " << escrito.toStdString();
                EXPECT_EQ(f->Index(), i) << c.caso << " " << escrito.toStdString();
                EXPECT_EQ(f->AsString(), valores[i]) << c.caso << " " << escrito.toStdString();
            }
        }
        for (const QString& nome : c.ausentes) {
            EXPECT_EQ(q.FindField(nome), nullptr) << c.caso << " " << nome.toStdString();
        }
        // Numbers are kept as floating values, whatever the engine read them as.
        EXPECT_EQ(q.FieldByName(QStringLiteral("C01"))->Value(), Variant(double(c.id * 100 + 1))) << c.caso;
        EXPECT_EQ(q.FieldByName(QStringLiteral("C01"))->Value().type(), Variant::Type::Double) << c.caso;
        if (primeira.empty()) {
            for (int i = 0; i < q.FieldCount(); ++i)
                primeira.push_back(q.Fields(i));
        } else if (c.colunas == direta && c.id == 2) {
            // The same list again: the same field objects.
            for (int i = 0; i < q.FieldCount(); ++i)
                EXPECT_EQ(q.Fields(i), primeira[size_t(i)]) << coluna(i).toStdString();
        }
        if (c.colunas == outra) {
            EXPECT_NE(dynamic_cast<TStringField*>(q.FieldByName(coluna(kLargura))), nullptr);
        }
    }
}

// The statement hands a row's values over as value() would have given them; the statement then
// gives Null for that row.
TEST_F(Larga, ARowHandedOverIsTheRowValueGives)
{
    auto lido = host->prepare(QStringLiteral("SELECT ID, C01, T, NULL N FROM KORVEL_MAT.LARGA ORDER BY ID"));
    lido->execute();
    auto entregue = host->prepare(QStringLiteral("SELECT ID, C01, T, NULL N FROM KORVEL_MAT.LARGA ORDER BY ID"));
    entregue->execute();
    std::vector<Variant> linha{Variant(QStringLiteral("antes"))};
    while (lido->next()) {
        ASSERT_TRUE(entregue->next(linha));
        ASSERT_EQ(int(linha.size()), lido->columnCount());
        for (int i = 0; i < lido->columnCount(); ++i) {
            EXPECT_EQ(linha[size_t(i)], lido->value(i)) << i;
            EXPECT_EQ(linha[size_t(i)].type(), lido->value(i).type()) << i;
            EXPECT_TRUE(entregue->value(i).IsNull()) << i;
        }
    }
    EXPECT_FALSE(entregue->next(linha));
}

} // namespace
