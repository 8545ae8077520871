// The screen routines on a real engine session: reopening a list keeps the clerk's row, a changed
// row is told from an untouched one, a form's queries close together, and the editing look knows
// the data-aware classes.
#include "db_fixture.h"

#include "framework/forms/screen_helpers.h"
#include "platform/ui/cxgrid.h"
#include "platform/ui/dbcontrols.h"

using namespace korvel;
using namespace korvel::ui;
using namespace korvel::framework;

namespace {

class DatasetRoutines : public korvel::test::DbUiTest {};


TEST_F(DatasetRoutines, ReabreMantendoPosicaoKeepsTheCurrentRecordWhileItExists)
{
    Q_Nota.Open();
    Q_Nota.Next();
    // Rows written elsewhere meanwhile appear after the reopen.
    run("UPDATE KORVEL_MAT.NOTA_ENTRADA SET SERIE = '9' WHERE SEQUENCIAL_NOTA_ENTRADA = 1");
    host->commit();
    TDataSet* ds = &Q_Nota;
    ReabreMantendoPosicao(ds);
    EXPECT_TRUE(Q_Nota.Active());
    EXPECT_EQ(field("SEQUENCIAL_NOTA_ENTRADA"), "2");
    Q_Nota.First();
    EXPECT_EQ(field("SERIE"), "9");

    // The current row deleted elsewhere: the reopened list is on its first row.
    Q_Nota.Last();
    run("DELETE KORVEL_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 3");
    host->commit();
    ReabreMantendoPosicao(ds);
    EXPECT_EQ(Q_Nota.RecordCount(), 2);
    EXPECT_EQ(field("SEQUENCIAL_NOTA_ENTRADA"), "1");

    // Everything deleted: an empty list, no error.
    run("DELETE KORVEL_MAT.NOTA_ENTRADA");
    host->commit();
    ReabreMantendoPosicao(ds);
    EXPECT_TRUE(Q_Nota.IsEmpty());
}

TEST_F(DatasetRoutines, RegistroAlteradoTellsAChangedRowFromAnUntouchedOne)
{
    EXPECT_FALSE(RegistroAlterado(nullptr));
    EXPECT_FALSE(RegistroAlterado(&Q_Nota)) << "closed";
    Q_Nota.Open();
    EXPECT_FALSE(RegistroAlterado(&Q_Nota)) << "browse";
    Q_Nota.Edit();
    EXPECT_FALSE(RegistroAlterado(&Q_Nota)) << "in edit, nothing changed";
    Q_Nota.FieldByName("SERIE")->SetAsString("1");
    EXPECT_FALSE(RegistroAlterado(&Q_Nota)) << "the same value typed again";
    Q_Nota.FieldByName("VALOR_TOTAL")->SetAsFloat(150.51);
    EXPECT_TRUE(RegistroAlterado(&Q_Nota));
    Q_Nota.Cancel();
    // A value typed into a bound edit but not yet written does not count; written, it does.
    TForm f;
    auto* e = new TDBEdit(&f);
    e->SetDataSource(&DS_Nota);
    e->SetDataField("OBSERVACOES");
    e->SetText("Com avaria");
    EXPECT_FALSE(RegistroAlterado(&Q_Nota));
    e->UpdateRecord();
    EXPECT_TRUE(RegistroAlterado(&Q_Nota));
    Q_Nota.Post();
    EXPECT_FALSE(RegistroAlterado(&Q_Nota)) << "posted to the cache: browse again";

    Q_Nota.Append();
    EXPECT_FALSE(RegistroAlterado(&Q_Nota)) << "a new row with every field null";
    Q_Nota.FieldByName("SERIE")->SetAsString("2");
    EXPECT_TRUE(RegistroAlterado(&Q_Nota));
    Q_Nota.Cancel();
}

TEST_F(DatasetRoutines, FechaConsultasFormClosesOnlyTheFormsOwnQueries)
{
    TForm f;
    auto* q1 = new TQuery(&f);
    auto* q2 = new TQuery(&f);
    for (TQuery* q : {q1, q2}) {
        q->SetDatabaseName("Data_Base");
        q->SQL().Add("SELECT * FROM KORVEL_FIS.EMPRESA");
        q->Open();
    }
    q2->Close();
    auto* owned = new TForm(&f);
    auto* other = new TQuery(owned);
    other->SetDatabaseName("Data_Base");
    other->SQL().Add("SELECT * FROM DUAL");
    other->Open();
    Q_Nota.Open();
    FechaConsultasForm(&f);
    EXPECT_FALSE(q1->Active());
    EXPECT_FALSE(q2->Active());
    EXPECT_TRUE(other->Active()) << "a query of a form the form owns belongs to that form";
    EXPECT_TRUE(Q_Nota.Active());
    delete owned;
}

TEST_F(DatasetRoutines, EditingLookOfTheDataAwareClasses)
{
    TForm f;
    auto* dbEdit = new TDBEdit(&f);
    auto* dbMemo = new TDBMemo(&f);
    auto* lookup = new TDBLookupComboBox(&f);
    auto* combo = new TDBComboBox(&f);
    auto* dbDate = new TDBDateEdit(&f);
    auto* cxDate = new TcxDBDateEdit(&f);
    auto* cxCalc = new TcxDBCalcEdit(&f);
    auto* cxCurrency = new TcxDBCurrencyEdit(&f);
    auto* cxMemo = new TcxDBMemo(&f);
    auto* cxText = new TcxDBTextEdit(&f);
    auto readOnly = [](TControl* c) {
        if (auto* e = dynamic_cast<TCustomEdit*>(c))
            return e->ReadOnly();
        if (auto* x = dynamic_cast<TcxCustomEdit*>(c))
            return x->PropertiesReadOnly();
        if (auto* b = dynamic_cast<TCustomComboBox*>(c))
            return b->ReadOnly();
        return false;
    };
    struct Case {
        TControl* control;
        bool readOnly, tabStop;
        QColor color;
    };
    const Case off[] = {
        {dbEdit, true, false, clMenu()},   {dbMemo, true, true, clMenu()},    {lookup, true, false, clMenu()},
        {combo, true, false, clMenu()},    {dbDate, true, false, clMenu()},   {cxDate, true, false, clMenu()},
        {cxCalc, true, false, clMenu()},   {cxMemo, true, true, clMenu()},
        {cxCurrency, false, true, clWindow()}, // not in the table: left alone
        {cxText, false, true, clWindow()},
    };
    for (const Case& c : off) {
        HabilitaCampoEdicao(c.control, 0);
        EXPECT_EQ(readOnly(c.control), c.readOnly) << c.control->ClassName();
        EXPECT_EQ(c.control->TabStop(), c.tabStop) << c.control->ClassName();
        EXPECT_EQ(c.control->Color(), c.color) << c.control->ClassName();
        HabilitaCampoEdicao(c.control, 1);
        EXPECT_FALSE(readOnly(c.control)) << c.control->ClassName();
    }

    // The coarse switch: data-aware edits become read-only, other edits and the listed editors
    // are disabled, and a DevExpress date edit bound to data is not one of them.
    auto* panel = new TPanel(&f);
    auto* e = new TDBEdit(panel);
    auto* m = new TDBMemo(panel);
    auto* chk = new TDBCheckBox(panel);
    auto* rg = new TDBRadioGroup(panel);
    auto* spin = new TcxDBSpinEdit(panel);
    auto* cur = new TcxDBCurrencyEdit(panel);
    auto* cxd = new TcxDBDateEdit(panel);
    auto* lk = new TDBLookupComboBox(panel);
    auto* grid = new TcxGrid(panel);
    HabilitaControles(panel, false);
    EXPECT_TRUE(e->ReadOnly());
    EXPECT_TRUE(e->isEnabled());
    for (QWidget* w : std::initializer_list<QWidget*>{m, chk, rg, spin, cur, lk, grid})
        EXPECT_FALSE(w->isEnabled()) << w->metaObject()->className();
    EXPECT_TRUE(cxd->isEnabled());

    // The editing look: a data-aware radio group is disabled, a DevExpress one only read-only.
    HabilitaControles(panel, true);
    auto* box = new TPanel(&f);
    auto* dbRg = new TDBRadioGroup(box);
    auto* cxRg = new TcxDBRadioGroup(box);
    auto* dbChk = new TDBCheckBox(box);
    HabilitaControlesEdicao(box, 0);
    EXPECT_TRUE(dbRg->isEnabled()) << "a data-aware radio group is not in the list";
    EXPECT_TRUE(cxRg->PropertiesReadOnly());
    EXPECT_TRUE(cxRg->isEnabled());
    EXPECT_FALSE(dbChk->isEnabled());
}

} // namespace
