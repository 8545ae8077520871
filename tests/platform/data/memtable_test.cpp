// The dataset core on the memory table: what does not need a database.
#include "platform/data/memtable.h"

#include <gtest/gtest.h>

using namespace korvel;

namespace {

// Items of a supplier document as the mapping forms keep them: material, description, value.
struct Items {
    TRxMemoryData t;
    // Fields are defined before Open, then four rows are posted. Tests count on their details:
    // product 10 appears twice, rows 1 and 4 share a date, and only row 4 has no description.
    Items()
    {
        t.setObjectName(QStringLiteral("RxMemoryData"));
        t.AddFieldDef(QStringLiteral("ProdutoPara"), ftInteger);
        t.AddFieldDef(QStringLiteral("Descricao"), ftString, 40);
        t.AddFieldDef(QStringLiteral("Valor"), ftFloat);
        t.AddFieldDef(QStringLiteral("Emissao"), ftDateTime);
        t.Open();
        add(10, "PARAFUSO", 5.5, EncodeDate(2024, 1, 10));
        add(20, "porca sextavada", 2.0, EncodeDate(2024, 2, 1));
        add(10, "Arruela", 1.25, EncodeDate(2024, 3, 5));
        add(30, nullptr, 9.0, EncodeDate(2024, 1, 10));
        // Each Append moves the current row, so this returns to row 1, where the tests expect to
        // start in browse state.
        t.First();
    }
    // Posts one complete row. With index fields set, Post also moves the row to its sorted place.
    void add(int produto, const char* descricao, double valor, TDateTime emissao)
    {
        t.Append();
        t.FieldByName(QStringLiteral("ProdutoPara"))->SetAsInteger(produto);
        // A null pointer leaves the field unassigned, so the row holds Null, which the IS NULL
        // filter and the Null key in Locate need.
        if (descricao)
            t.FieldByName(QStringLiteral("Descricao"))->SetAsString(QString::fromUtf8(descricao));
        t.FieldByName(QStringLiteral("Valor"))->SetAsFloat(valor);
        t.FieldByName(QStringLiteral("Emissao"))->SetAsDateTime(emissao);
        t.Post();
    }
    // Collects the product codes by walking the dataset from First to Eof, so the result reflects
    // the active filter and index order. It leaves the cursor on the last row, so a test that
    // needs another row must move there afterwards.
    QList<int> visible()
    {
        QList<int> out;
        t.First();
        while (!t.Eof()) {
            out.append(int(t.FieldByName(QStringLiteral("ProdutoPara"))->AsInteger()));
            t.Next();
        }
        return out;
    }
};

} // namespace

TEST(DataSetFilter, ExpressionsSelectRows)
{
    struct Case { const char* filter; TFilterOptions options; QList<int> rows; };
    // Expected codes follow row order. For "Valor >= 2" the 2.0 of product 20 passes on the
    // boundary. A trailing asterisk matches by prefix unless foNoPartialCompare is set, when
    // 'porca*' matches no row. The date literal reads day first, so '10/01/2024' is 10 January and
    // selects rows 1 and 4.
    const Case cases[] = {
        {"ProdutoPara = 10", 0, {10, 10}},
        {"ProdutoPara <> 10 AND Valor >= 2", 0, {20, 30}},
        {"(ProdutoPara = 20) OR (Valor < 2)", 0, {20, 10}},
        {"NOT ProdutoPara = 10", 0, {20, 30}},
        {"Descricao IS NULL", 0, {30}},
        {"Descricao = 'PARAFUSO'", 0, {10}},
        {"Descricao = 'parafuso'", 0, {}},
        {"Descricao = 'parafuso'", foCaseInsensitive, {10}},
        {"Descricao = 'porca*'", 0, {20}},
        {"Descricao = 'porca*'", foNoPartialCompare, {}},
        {"Emissao = '10/01/2024'", 0, {10, 30}},
        {"[ProdutoPara] > 15", 0, {20, 30}},
    };
    for (const Case& c : cases) {
        // A new table for each case keeps the options and filter of one from reaching the next.
        Items items;
        items.t.SetFilterOptions(c.options);
        items.t.SetFilter(QString::fromUtf8(c.filter));
        items.t.SetFiltered(true);
        EXPECT_EQ(items.visible(), c.rows) << c.filter;
        // RecordCount counts the rows that pass the filter, not the four stored.
        EXPECT_EQ(items.t.RecordCount(), c.rows.size()) << c.filter;
    }
    Items items;
    // A syntax error is raised as soon as the text is set, while the filter is still off.
    EXPECT_THROW(items.t.SetFilter(QStringLiteral("ProdutoPara = = 1")), EDatabaseError);
    // An unknown field name is accepted here, since the text parses; it is refused only when
    // filtering is turned on.
    items.t.SetFilter(QStringLiteral("Nada = 1"));
    EXPECT_THROW(items.t.SetFiltered(true), EDatabaseError);
}

TEST(DataSetFilter, RecordEventAndFilterOff)
{
    Items items;
    // The comparison is strict: 5.5 and 9.0 pass, while 2.0 and 1.25 do not.
    items.t.SetOnFilterRecord([](TDataSet* ds, bool& accept) { accept = ds->FieldByName(QStringLiteral("Valor"))->AsFloat() > 2; });
    items.t.SetFiltered(true);
    EXPECT_EQ(items.visible(), (QList<int>{10, 30}));
    // A row posted while filtered that does not pass leaves the view.
    items.t.First();
    // The first visible row is PARAFUSO with 5.5. Lowering it to 1 makes the event reject it once
    // posted.
    items.t.Edit();
    items.t.FieldByName(QStringLiteral("Valor"))->SetAsFloat(1);
    items.t.Post();
    EXPECT_EQ(items.visible(), (QList<int>{30}));
    // The rejected row was only hidden: without the filter all four return in their original
    // order.
    items.t.SetFiltered(false);
    EXPECT_EQ(items.visible(), (QList<int>{10, 20, 10, 30}));
}

TEST(DataSetLocate, SeveralFieldsCaseAndPartial)
{
    Items items;
    const QString keys = QStringLiteral("ProdutoPara;Descricao");
    // The target is row 3, "Arruela", which differs from "arr" in both case and length. Neither
    // option alone is enough, so the first three searches fail and only the two combined succeed.
    EXPECT_FALSE(items.t.Locate(keys, {Variant(10), Variant("arr")}, 0));
    EXPECT_FALSE(items.t.Locate(keys, {Variant(10), Variant("arr")}, loCaseInsensitive));
    EXPECT_FALSE(items.t.Locate(keys, {Variant(10), Variant("arr")}, loPartialKey));
    ASSERT_TRUE(items.t.Locate(keys, {Variant(10), Variant("arr")}, loCaseInsensitive | loPartialKey));
    EXPECT_EQ(items.t.RecNo(), 3);
    // A number given as text still matches a numeric field; Null matches only Null.
    ASSERT_TRUE(items.t.Locate(keys, {Variant("30"), Variant()}, 0));
    EXPECT_EQ(items.t.RecNo(), 4);
    EXPECT_EQ(items.t.Lookup(QStringLiteral("ProdutoPara"), {Variant(20)}, QStringLiteral("Descricao")).AsString(),
              QStringLiteral("porca sextavada"));
    EXPECT_EQ(items.t.RecNo(), 4); // Lookup does not move
}

// A bookmark follows its row, not a position: "Arruela" moves from third to second when the first
// row is deleted, and the bookmark still leads to it.
TEST(DataSetBookmarks, ReturnToRowAfterChanges)
{
    Items items;
    items.t.Locate(QStringLiteral("Descricao"), Variant("Arruela"));
    const TBookmark bm = items.t.GetBookmark();
    items.t.First();
    items.t.Delete(); // a row before it goes away
    ASSERT_TRUE(items.t.BookmarkValid(bm));
    items.t.GotoBookmark(bm);
    EXPECT_EQ(items.t.FieldByName(QStringLiteral("Descricao"))->AsString(), QStringLiteral("Arruela"));
    // GotoBookmark made the marked row current, so this deletes that very row and the bookmark
    // stops being valid.
    items.t.Delete();
    EXPECT_FALSE(items.t.BookmarkValid(bm));
    EXPECT_THROW(items.t.GotoBookmark(bm), EDatabaseError);
}

TEST(DataSetFields, CalculatedAndLookupFields)
{
    // The lookup field below is given this table's address. Declared before t, it is destroyed
    // after it, so the pointer stays good for the whole life of t.
    TRxMemoryData materials;
    materials.AddFieldDef(QStringLiteral("CODIGO"), ftInteger);
    materials.AddFieldDef(QStringLiteral("NOME"), ftString, 30);
    materials.Open();
    for (auto [c, n] : {std::pair{10, "Parafuso M6"}, std::pair{20, "Porca M6"}}) {
        materials.Append();
        materials.FieldByName(QStringLiteral("CODIGO"))->SetAsInteger(c);
        materials.FieldByName(QStringLiteral("NOME"))->SetAsString(QString::fromUtf8(n));
        materials.Post();
    }

    TRxMemoryData t;
    t.AddFieldDef(QStringLiteral("ProdutoPara"), ftInteger);
    t.AddFieldDef(QStringLiteral("Quantidade"), ftFloat);
    t.AddFieldDef(QStringLiteral("Preco"), ftFloat);
    TField* total = t.AddCalcField(QStringLiteral("Total"), ftFloat);
    TField* nome = t.AddLookupField(QStringLiteral("NomeMaterial"), ftString, &materials, QStringLiteral("ProdutoPara"),
                                    QStringLiteral("CODIGO"), QStringLiteral("NOME"), 30);
    int calcs = 0;
    // The handler computes Total from the current row through the dataset it receives. Writing to
    // the calculated field is allowed here because the calculation is running.
    t.OnCalcFields = [&](TDataSet* ds) {
        ++calcs;
        ds->FieldByName(QStringLiteral("Total"))->SetAsFloat(ds->FieldByName(QStringLiteral("Quantidade"))->AsFloat()
                                                               * ds->FieldByName(QStringLiteral("Preco"))->AsFloat());
    };
    t.Open();
    t.Append();
    t.FieldByName(QStringLiteral("ProdutoPara"))->SetAsInteger(20);
    t.FieldByName(QStringLiteral("Quantidade"))->SetAsFloat(3);
    t.FieldByName(QStringLiteral("Preco"))->SetAsFloat(2.5);
    // Recalculated as the fields change, before the post.
    EXPECT_DOUBLE_EQ(total->AsFloat(), 7.5);
    EXPECT_EQ(nome->AsString(), QStringLiteral("Porca M6"));
    t.Post();
    EXPECT_DOUBLE_EQ(total->AsFloat(), 7.5);
    // How often the handler runs is left open; the test only requires that it ran.
    EXPECT_GT(calcs, 0);
    // Calculated fields may not be written outside the calculation, nor lookups at all.
    t.Edit();
    EXPECT_THROW(nome->SetAsString(QStringLiteral("x")), EDatabaseError);
    t.Cancel();
    // A filter can use a calculated field.
    t.SetFilter(QStringLiteral("Total > 7"));
    t.SetFiltered(true);
    // The single row has 3 * 2.5 = 7.5, which passes the filter.
    EXPECT_EQ(t.RecordCount(), 1);
}

TEST(DataSetFields, ConversionsAndDisplayFormats)
{
    Items items;
    TField* valor = items.t.FieldByName(QStringLiteral("valor"));
    // Assigning a field needs an edit state. This one edit stays open through all the conversions
    // and is never posted, so the Cancel near the end can restore the row.
    items.t.Edit();
    valor->SetAsFloat(1234567.5);
    // The pattern always uses a comma for grouping and a point for decimals; the text shown uses
    // the opposite signs, so 1234567.5 becomes 1.234.567,50.
    valor->SetDisplayFormat(QStringLiteral("###,###,##0.00"));
    EXPECT_EQ(valor->DisplayText(), QStringLiteral("1.234.567,50"));
    // A single comma before the digits is enough to turn grouping on.
    valor->SetDisplayFormat(QStringLiteral(",0.00"));
    EXPECT_EQ(valor->DisplayText(), QStringLiteral("1.234.567,50"));
    // Text is read with a decimal comma, as it is shown.
    valor->SetAsString(QStringLiteral("0,5"));
    valor->SetDisplayFormat(QStringLiteral("###,###,##0.00"));
    EXPECT_EQ(valor->DisplayText(), QStringLiteral("0,50"));
    // AsString ignores the display format: it gives 0,5 where DisplayText gives 0,50.
    EXPECT_EQ(valor->AsString(), QStringLiteral("0,5"));
    // Empty text clears a numeric field to Null instead of setting zero, and a Null shows as empty
    // text whatever the format.
    valor->SetAsString(QString());
    EXPECT_TRUE(valor->IsNull());
    EXPECT_EQ(valor->DisplayText(), QString());
    EXPECT_THROW(valor->SetAsString(QStringLiteral("abc")), EDatabaseError);
    TField* d = items.t.FieldByName(QStringLiteral("Descricao"));
    d->SetAsString(QString());
    EXPECT_TRUE(d->IsNull()); // empty text is Null, as on the server
    TField* e = items.t.FieldByName(QStringLiteral("Emissao"));
    e->SetAsString(QStringLiteral("31/12/2024"));
    EXPECT_EQ(e->Value().type(), Variant::Type::Date);
    EXPECT_DOUBLE_EQ(e->AsDateTime(), EncodeDate(2024, 12, 31));
    EXPECT_TRUE(e->Modified());
    // Modified is kept per field, so a field not assigned during this edit stays unmodified.
    EXPECT_FALSE(items.t.FieldByName(QStringLiteral("ProdutoPara"))->Modified());
    // Cancel brings back the stored 5.5 of row 1 and clears the modified marks.
    items.t.Cancel();
    EXPECT_DOUBLE_EQ(valor->AsFloat(), 5.5);
    EXPECT_FALSE(e->Modified());
}

TEST(DataSetFields, ValidateRefusesAndChangeFollows)
{
    Items items;
    TField* valor = items.t.FieldByName(QStringLiteral("Valor"));
    QStringList log;
    // During validation the field already reads as the new value, so the handler can test it
    // through AsFloat. Throwing refuses the assignment and the earlier value comes back.
    valor->OnValidate = [&](TField* f) {
        log << QStringLiteral("validate %1").arg(f->AsFloat());
        if (f->AsFloat() < 0) throw EAbort();
    };
    valor->OnChange = [&](TField* f) { log << QStringLiteral("change %1").arg(f->AsFloat()); };
    items.t.Edit();
    valor->SetAsFloat(7);
    EXPECT_THROW(valor->SetAsFloat(-1), EAbort);
    EXPECT_DOUBLE_EQ(valor->AsFloat(), 7);
    // The refused -1 was validated but has no "change" entry: OnChange runs only after validation
    // passes.
    EXPECT_EQ(log, (QStringList{"validate 7", "change 7", "validate -1"}));
    items.t.Post();
    items.t.FieldByName(QStringLiteral("Valor"))->SetReadOnly(true);
    // A read-only field does not stop the dataset from entering edit; the refusal comes when the
    // field is assigned.
    items.t.Edit();
    EXPECT_THROW(valor->SetAsFloat(1), EDatabaseError);
    items.t.Cancel();
    EXPECT_THROW(valor->SetAsFloat(1), EDatabaseError); // not in edit
}

namespace {
// Logs each notification as a word, so that a test can compare their exact order. RecordChanged
// gets a null field when the whole record is meant, and a field when only that one changed.
struct Recorder : TDataLink {
    QStringList events;
    void ActiveChanged() override { events << QStringLiteral("active"); }
    void DataSetChanged() override { events << QStringLiteral("changed"); }
    void DataSetScrolled(int) override { events << QStringLiteral("scrolled"); }
    void RecordChanged(TField* f) override { events << (f ? QStringLiteral("field ") + f->FieldName() : QStringLiteral("record")); }
    void EditingChanged() override { events << QStringLiteral("editing"); }
    void UpdateData() override { events << QStringLiteral("update"); }
};
} // namespace

TEST(DataSource, ObserversAndDisabledControls)
{
    Items items;
    TDataSource source;
    source.SetDataSet(&items.t);
    EXPECT_EQ(source.State(), dsBrowse);
    QStringList states;
    source.OnStateChange = [&](TDataSource* s) { states << QString::number(int(s->State())); };
    int dataChanges = 0;
    source.OnDataChange = [&](TDataSource*, TField*) { ++dataChanges; };
    Recorder link;
    link.SetDataSource(&source);
    // Drops whatever attaching the link has logged, so the list starts at the Next below.
    link.events.clear();

    items.t.Next();
    items.t.Edit();
    items.t.FieldByName(QStringLiteral("Valor"))->SetAsFloat(3);
    // Post first asks the links for their pending data ("update"), then leaves the edit state
    // ("editing"), and last reports the new contents ("changed").
    items.t.Post();
    EXPECT_EQ(link.events, (QStringList{"scrolled", "editing", "record", "field Valor", "update", "editing", "changed"}));
    // The numbers are the state values: 2 is dsEdit, entered by Edit, and 1 is dsBrowse, restored
    // by Post. Next changes no state, so it adds no entry.
    EXPECT_EQ(states, (QStringList{"2", "1"}));
    EXPECT_GT(dataChanges, 0);

    // Disabled controls hear nothing until they are enabled, then one change; events still run.
    link.events.clear();
    int scrolls = 0;
    items.t.AfterScroll = [&](TDataSet*) { ++scrolls; };
    // Disabling nests: two calls need two EnableControls, and after the first one the link must
    // still have heard nothing.
    items.t.DisableControls();
    items.t.DisableControls();
    items.t.First();
    items.t.Next();
    items.t.EnableControls();
    EXPECT_TRUE(link.events.isEmpty());
    items.t.EnableControls();
    EXPECT_EQ(link.events, (QStringList{"changed"}));
    // First and Next each moved the row, so AfterScroll ran twice even though the controls were
    // told only once.
    EXPECT_EQ(scrolls, 2);

    // AutoEdit: a control's edit puts the dataset into edit.
    link.Edit();
    EXPECT_EQ(items.t.State(), dsEdit);
    items.t.Cancel();
    // Without AutoEdit, an edit request from a control is ignored and the dataset stays in browse.
    source.SetAutoEdit(false);
    link.Edit();
    EXPECT_EQ(items.t.State(), dsBrowse);
}

TEST(MemoryTable, IndexFieldsKeepOrderAndCloseEmpties)
{
    Items items;
    // Rows sort by product and then by value, so of the two rows with product 10 the one with 1.25
    // comes before the one with 5.5.
    items.t.SetIndexFieldNames(QStringLiteral("ProdutoPara;Valor"));
    EXPECT_EQ(items.visible(), (QList<int>{10, 10, 20, 30}));
    items.t.First();
    EXPECT_DOUBLE_EQ(items.t.FieldByName(QStringLiteral("Valor"))->AsFloat(), 1.25);
    // The row is appended, yet posting places 15 between 10 and 20.
    items.add(15, "x", 1, 0);
    EXPECT_EQ(items.visible(), (QList<int>{10, 10, 15, 20, 30}));
    TRxMemoryData copy;
    // The copy needs the field definitions before it can take rows.
    copy.CopyStructure(items.t);
    // The walk in visible() left the source at its end, but all five rows are still copied; the
    // result is the number of rows loaded.
    EXPECT_EQ(copy.LoadFromDataSet(items.t), 5);
    EXPECT_EQ(copy.RecordCount(), 5);
    // Closing discards the rows: the table reopens empty, with both Bof and Eof set.
    items.t.Close();
    items.t.Open();
    EXPECT_TRUE(items.t.IsEmpty());
    EXPECT_TRUE(items.t.Eof() && items.t.Bof());
}

TEST(DataSetNavigation, BofEofAndPositions)
{
    Items items;
    TDataSet& t = items.t;
    EXPECT_TRUE(t.Bof());
    EXPECT_FALSE(t.Eof());
    EXPECT_EQ(t.RecNo(), 1);
    t.Prior(); // already first: stays, Bof
    EXPECT_TRUE(t.Bof());
    EXPECT_EQ(t.RecNo(), 1);
    t.Next();
    EXPECT_FALSE(t.Bof());
    EXPECT_EQ(t.RecNo(), 2);
    // MoveBy returns the distance really moved. From row 2 of 4 only two steps remain, so asking
    // for 10 gives 2, and overshooting sets Eof.
    EXPECT_EQ(t.MoveBy(10), 2); // clipped to the last row
    EXPECT_TRUE(t.Eof());
    EXPECT_EQ(t.RecNo(), 4);
    t.Next(); // past the end: stays on the last row
    EXPECT_TRUE(t.Eof());
    EXPECT_EQ(t.RecNo(), 4);
    t.First();
    // Last sets Eof at once, without a further Next, unlike a walk that merely arrives at the last
    // row.
    t.Last();
    EXPECT_TRUE(t.Eof());
    EXPECT_FALSE(t.Bof());
    t.SetRecNo(2);
    EXPECT_EQ(t.FieldByName(QStringLiteral("Descricao"))->AsString(), QStringLiteral("porca sextavada"));
    // Insert places the new row before the current one; cancelling returns to that row.
    t.Insert();
    // The row being inserted does not count until it is posted.
    EXPECT_EQ(t.RecordCount(), 4);
    t.Cancel();
    EXPECT_EQ(t.RecNo(), 2);
    // The current row is again row 2, so the posted 99 lands between the first 10 and the 20.
    t.Insert();
    t.FieldByName(QStringLiteral("ProdutoPara"))->SetAsInteger(99);
    t.Post();
    EXPECT_EQ(items.visible(), (QList<int>{10, 99, 20, 10, 30}));
    // Deleting every row leaves an empty dataset with Bof and Eof.
    while (!t.IsEmpty())
        t.Delete();
    EXPECT_TRUE(t.Bof() && t.Eof());
    // Row numbers start at 1, so 0 means there is no current row.
    EXPECT_EQ(t.RecNo(), 0);
    EXPECT_THROW(t.Delete(), EDatabaseError);
    t.Edit(); // editing an empty dataset appends
    EXPECT_EQ(t.State(), dsInsert);
}

// A row of many fields, as an invoice item's: each field is found by its name in any case, and
// a field removed or added is no longer found, or found, from then on.
TEST(DataSetFields, AWideRowFindsEachFieldByNameInAnyCase)
{
    TRxMemoryData t;
    std::vector<TField*> campos;
    for (int i = 0; i < 40; ++i)
        campos.push_back(t.AddFieldDef(QStringLiteral("Campo_%1").arg(i, 2, 10, QLatin1Char('0')), ftInteger));
    t.Open();
    EXPECT_EQ(t.FindField(QStringLiteral("Campo_07")), campos[7]);
    EXPECT_EQ(t.FindField(QStringLiteral("CAMPO_07")), campos[7]);
    EXPECT_EQ(t.FindField(QStringLiteral("campo_39")), campos[39]);
    EXPECT_EQ(t.FindField(QStringLiteral("Campo_40")), nullptr);
    // The names are padded to two digits, so the number without its zero is a different name.
    EXPECT_EQ(t.FindField(QStringLiteral("Campo_7")), nullptr);
    t.Close();
    // Fields are removed while the table is closed. The other fields keep their objects, so
    // campos[8] still compares equal afterwards.
    t.RemoveField(campos[7]);
    EXPECT_EQ(t.FindField(QStringLiteral("CAMPO_07")), nullptr);
    EXPECT_EQ(t.FindField(QStringLiteral("campo_08")), campos[8]);
    TField* novo = t.AddFieldDef(QStringLiteral("Valor_Unitario"), ftFloat);
    EXPECT_EQ(t.FindField(QStringLiteral("VALOR_UNITARIO")), novo);
    // One of the 40 fields was removed and one added.
    EXPECT_EQ(t.FieldCount(), 40);

    // Names beyond ASCII are found in any case too, and a name that only looks like another's
    // (a letter more, an accent less) is not that field.
    TField* descricao = t.AddFieldDef(QStringLiteral("Descrição"), ftString, 20);
    TField* acao = t.AddFieldDef(QStringLiteral("AÇÃO"), ftString, 20);
    const struct { const char* nome; TField* campo; } casos[] = {
        {"DESCRIÇÃO", descricao}, {"descrição", descricao}, {"Descricao", nullptr}, {"ação", acao}, {"AÇÃ", nullptr},
        {"valor_unitario", novo}, {"VALOR_UNITARIO_", nullptr}, {"", nullptr},
    };
    for (const auto& c : casos)
        EXPECT_EQ(t.FindField(QString::fromUtf8(c.nome)), c.campo) << c.nome;
}

// A form's table is built field by field: a name already there, in any case, is refused as a
// duplicate, in a short list and in a wide one alike.
TEST(DataSetFields, ANameAddedTwiceInAnyCaseIsADuplicate)
{
    // Runs the same checks on 3 and on 40 fields, so that finding duplicates does not depend on
    // the length of the list.
    for (int largura : {3, 40}) {
        TRxMemoryData t;
        for (int i = 0; i < largura; ++i)
            t.AddFieldDef(QStringLiteral("Campo_%1").arg(i), ftInteger);
        // The type differs from the existing field's on purpose: the name alone makes a duplicate.
        EXPECT_THROW(t.AddFieldDef(QStringLiteral("CAMPO_1"), ftString, 10), EDatabaseError) << largura;
        EXPECT_THROW(t.AddFieldDef(QStringLiteral("campo_%1").arg(largura - 1), ftFloat), EDatabaseError) << largura;
        // A refused definition leaves the list as it was, and the existing field keeps its integer
        // type.
        EXPECT_EQ(t.FieldCount(), largura);
        EXPECT_EQ(t.FindField(QStringLiteral("campo_1"))->DataType(), ftInteger);
        // A longer name that only begins like an existing one is accepted.
        EXPECT_NE(t.AddFieldDef(QStringLiteral("Campo_1x"), ftInteger), nullptr);
        EXPECT_EQ(t.FieldCount(), largura + 1);
    }
}

// A display format tells the bound controls of the new layout once; setting the format it
// already has tells them nothing.
TEST(DataSetFields, TheSameDisplayFormatAgainIsNoLayoutChange)
{
    struct Contador : TDataLink {
        int vezes = 0;
        void LayoutChanged() override { ++vezes; }
    };
    TRxMemoryData t;
    t.AddFieldDef(QStringLiteral("Valor"), ftFloat);
    t.Open();
    TDataSource fonte;
    fonte.SetDataSet(&t);
    Contador link;
    link.SetDataSource(&fonte);
    TField* valor = t.FieldByName(QStringLiteral("Valor"));
    valor->SetDisplayFormat(QStringLiteral("#,##0.00"));
    // Exactly 1 also shows that attaching the link did not itself count as a layout change.
    EXPECT_EQ(link.vezes, 1);
    valor->SetDisplayFormat(QStringLiteral("#,##0.00"));
    EXPECT_EQ(link.vezes, 1);
    valor->SetDisplayFormat(QStringLiteral("#,##0.000"));
    EXPECT_EQ(link.vezes, 2);
    EXPECT_EQ(valor->DisplayFormat(), QStringLiteral("#,##0.000"));
    // Detaches the link while the source and the table still exist.
    link.SetDataSource(nullptr);
}
