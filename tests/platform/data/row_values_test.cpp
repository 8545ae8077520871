// A query's rows as the data set keeps them: wide rows read again, fields found by name as the
// list stands after each reopening, a posted row in its place in the view, a write that fails.
#include "engine_fixture.h"

#include "platform/data/memtable.h"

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

// Items of a mapping form in a memory table: a posted row takes its place in the view, as the
// filter and the order the view is made by say.
TEST(DataSetView, APostedRowTakesItsPlaceInTheView)
{
    const struct {
        const char* caso;
        QString filtro, ordem;
        int linha, novo;
        QList<int> vistos;
        int recNo;
    } casos[] = {
        {"in the order read", QString(), QString(), 2, 5, {10, 5, 10, 30}, 2},
        {"filtered out", QStringLiteral("ProdutoPara >= 10"), QString(), 2, 5, {10, 10, 30}, 2},
        {"still passing the filter", QStringLiteral("ProdutoPara >= 10"), QString(), 2, 15, {10, 15, 10, 30}, 2},
        {"ordered", QString(), QStringLiteral("ProdutoPara"), 1, 25, {10, 20, 25, 30}, 3},
    };
    for (const auto& c : casos) {
        TRxMemoryData t;
        t.AddFieldDef(QStringLiteral("ProdutoPara"), ftInteger);
        t.AddFieldDef(QStringLiteral("Descricao"), ftString, 40);
        t.Open();
        for (int p : {10, 20, 10, 30}) {
            t.Append();
            t.FieldByName(QStringLiteral("ProdutoPara"))->SetAsInteger(p);
            t.FieldByName(QStringLiteral("Descricao"))->SetAsString(QStringLiteral("item %1").arg(p));
            t.Post();
        }
        if (!c.filtro.isEmpty()) {
            t.SetFilter(c.filtro);
            t.SetFiltered(true);
        }
        if (!c.ordem.isEmpty())
            t.SetIndexFieldNames(c.ordem);
        t.SetRecNo(c.linha);
        const QString descricao = t.FieldByName(QStringLiteral("Descricao"))->AsString();
        t.Edit();
        t.FieldByName(QStringLiteral("ProdutoPara"))->SetAsInteger(c.novo);
        t.Post();
        EXPECT_EQ(t.RecNo(), c.recNo) << c.caso;
        // A row filtered out leaves the one after it current.
        EXPECT_EQ(t.FieldByName(QStringLiteral("Descricao"))->AsString() == descricao, c.filtro.isEmpty() || c.novo >= 10) << c.caso;
        QList<int> vistos;
        for (int i = 0; i < t.VisibleRowCount(); ++i)
            vistos << int(t.RowValue(i, t.FieldByName(QStringLiteral("ProdutoPara"))).AsInteger());
        EXPECT_EQ(vistos, c.vistos) << c.caso;
    }
}

// Every observer hears each change, however many observe a dataset through however many
// sources, and one that leaves while it is told goes only after that notification.
TEST(DataSource, EveryObserverHearsEachChangeHoweverMany)
{
    struct Contador : TDataLink {
        int mudancas = 0, campos = 0;
        std::function<void()> aoMudar;
        void DataSetChanged() override
        {
            ++mudancas;
            if (aoMudar)
                aoMudar();
        }
        void RecordChanged(TField* field) override { campos += field != nullptr; }
    };
    const struct {
        int fontes, links;
    } casos[] = {{1, 1}, {1, 8}, {1, 9}, {2, 20}, {9, 1}, {9, 9}};
    for (const auto& c : casos) {
        TRxMemoryData t;
        t.AddFieldDef(QStringLiteral("Valor"), ftInteger);
        t.Open();
        std::vector<std::unique_ptr<TDataSource>> fontes;
        std::vector<std::unique_ptr<Contador>> links;
        for (int i = 0; i < c.fontes; ++i) {
            fontes.push_back(std::make_unique<TDataSource>());
            fontes.back()->SetDataSet(&t);
            for (int j = 0; j < c.links; ++j) {
                links.push_back(std::make_unique<Contador>());
                links.back()->SetDataSource(fontes.back().get());
            }
        }
        // The first observer of the last source drops that source's last one (itself, when it is
        // alone) at the first change it hears.
        Contador* ultimo = links.back().get();
        Contador* primeiro = links[links.size() - size_t(c.links)].get();
        primeiro->aoMudar = [&] {
            ultimo->SetDataSource(nullptr);
            primeiro->aoMudar = nullptr;
        };
        t.Append();
        t.FieldByName(QStringLiteral("Valor"))->SetAsInteger(1);
        t.Post();
        for (size_t i = 0; i < links.size(); ++i) {
            const Contador& l = *links[i];
            const bool saiu = &l == ultimo;
            EXPECT_EQ(l.mudancas, saiu ? 1 : 2) << c.fontes << "x" << c.links << " #" << i;
            EXPECT_EQ(l.campos, saiu ? 0 : 1) << c.fontes << "x" << c.links << " #" << i;
        }
    }
}

struct Escrita : EngineFixture {
    TQuery q;
    TUpdateSQL upd;
    Escrita()
    {
        run("CREATE TABLE KORVEL_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA NUMBER(10) NOT NULL PRIMARY KEY,"
            " SERIE VARCHAR2(5), VALOR_TOTAL NUMBER(15,2))");
        run("INSERT INTO KORVEL_MAT.NOTA_ENTRADA VALUES (1, '1', 150.5)");
        run("INSERT INTO KORVEL_MAT.NOTA_ENTRADA VALUES (2, '1', 20)");
        host->commit();
        q.SetDatabaseName(QStringLiteral("Data_Base"));
        q.SQL().SetText(QStringLiteral("SELECT N.* FROM KORVEL_MAT.NOTA_ENTRADA N ORDER BY 1"));
        upd.ModifySQL().SetText(QStringLiteral("UPDATE KORVEL_MAT.NOTA_ENTRADA SET SERIE = :SERIE, VALOR_TOTAL = :VALOR_TOTAL"
                                               " WHERE SEQUENCIAL_NOTA_ENTRADA = :OLD_SEQUENCIAL_NOTA_ENTRADA AND SERIE = :OLD_SERIE"));
        upd.InsertSQL().SetText(QStringLiteral("INSERT INTO KORVEL_MAT.NOTA_ENTRADA VALUES (:SEQUENCIAL_NOTA_ENTRADA, :SERIE, :VALOR_TOTAL)"));
        q.SetUpdateObject(&upd);
        q.Open();
    }
    TField* f(const char* name) { return q.FieldByName(QString::fromUtf8(name)); }
    QStringList stored() { return rows("SELECT SEQUENCIAL_NOTA_ENTRADA, SERIE, VALOR_TOTAL FROM KORVEL_MAT.NOTA_ENTRADA ORDER BY 1"); }
};

// Without cached updates a post writes the row at once, finding it by the values it had; a
// write that fails leaves the edit and the row as they were, so that a cancel brings the row back.
TEST_F(Escrita, APostWrittenAtOnceFindsTheRowByItsOldValuesAndAFailureChangesNothing)
{
    ASSERT_TRUE(q.Locate(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"), Variant(2)));
    run("DELETE FROM KORVEL_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 2"); // gone meanwhile
    q.Edit();
    f("SERIE")->SetAsString(QStringLiteral("7"));
    EXPECT_THROW(q.Post(), EDatabaseError);
    EXPECT_EQ(q.State(), dsEdit);
    EXPECT_EQ(f("SERIE")->AsString(), QStringLiteral("7"));
    EXPECT_EQ(f("SERIE")->OldValue(), Variant("1"));
    EXPECT_TRUE(f("SERIE")->Modified());
    q.Cancel();
    EXPECT_EQ(f("SERIE")->AsString(), QStringLiteral("1"));
    EXPECT_DOUBLE_EQ(f("VALOR_TOTAL")->AsFloat(), 20);

    ASSERT_TRUE(q.Locate(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"), Variant(1)));
    q.Edit();
    f("SERIE")->SetAsString(QStringLiteral("3"));
    f("VALOR_TOTAL")->SetAsFloat(99);
    q.Post();
    EXPECT_EQ(q.State(), dsBrowse);
    EXPECT_EQ(stored(), QStringList{"1|3|99"});
    EXPECT_EQ(f("SERIE")->OldValue(), Variant("3"));
    EXPECT_EQ(q.UpdateStatus(), usUnmodified);
    EXPECT_FALSE(q.UpdatesPending());

    q.Append();
    f("SEQUENCIAL_NOTA_ENTRADA")->SetAsInteger(4);
    f("SERIE")->SetAsString(QStringLiteral("9"));
    q.Post();
    EXPECT_EQ(stored(), (QStringList{"1|3|99", "4|9|<null>"}));
    EXPECT_EQ(f("SERIE")->OldValue(), Variant("9"));
    EXPECT_EQ(q.RecordCount(), 3);
}

} // namespace
