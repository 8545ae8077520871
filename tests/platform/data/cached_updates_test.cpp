// Editing a query's rows through cached updates and its update object, as the record-edit
// forms save and delete invoices.
#include "engine_fixture.h"

using namespace korvel;
using korvel::test::EngineFixture;

namespace {

// An open query over three committed invoices, wired to an update object. Post only records a
// change in the query's cache; ApplyUpdates runs the modify, insert or delete statement for each
// pending row, and CommitUpdates then makes the applied values the new old ones. Parameters take
// the field of their name, and those starting with OLD_ take the value the row had before its
// pending changes.
struct Lista : EngineFixture {
    TQuery q;
    TUpdateSQL upd;
    Lista()
    {
        run("CREATE TABLE KORVEL_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA NUMBER(10) NOT NULL PRIMARY KEY,"
            " NOTA_ENTRADA NUMBER(10), SERIE VARCHAR2(5), DATA_ENTRADA DATE, VALOR_TOTAL NUMBER(15,2), SITUACAO VARCHAR2(1))");
        run("INSERT INTO KORVEL_MAT.NOTA_ENTRADA VALUES (1, 100, '1', TO_DATE('10/01/2024','DD/MM/YYYY'), 150.5, 'A')");
        run("INSERT INTO KORVEL_MAT.NOTA_ENTRADA VALUES (2, 101, '1', TO_DATE('11/01/2024','DD/MM/YYYY'), 20, 'F')");
        run("INSERT INTO KORVEL_MAT.NOTA_ENTRADA VALUES (3, 7, 'U', NULL, NULL, 'A')");
        // Committed so that the rows outlast the rollbacks the tests provoke.
        host->commit();
        q.setObjectName(QStringLiteral("Q_Nota_Entrada"));
        q.SetDatabaseName(QStringLiteral("Data_base"));
        // The DECODE column exists only in the result: no update statement names it, so a value
        // typed into it never reaches the table.
        q.SQL().Add(QStringLiteral("SELECT /*PRG #1753*/ N.*, DECODE(N.SITUACAO,'A','ABERTA','FECHADA') DESCRICAO_SITUACAO"));
        q.SQL().Add(QStringLiteral("FROM KORVEL_MAT.NOTA_ENTRADA N ORDER BY N.SEQUENCIAL_NOTA_ENTRADA"));
        q.SetCachedUpdates(true);
        upd.ModifySQL().Add(QStringLiteral("UPDATE /*PRG #1753*/ KORVEL_MAT.NOTA_ENTRADA SET"));
        // A cleared total is stored as 0 by the NVL. The insert below does not name the column, so
        // a new row's total is null in the table whatever the field holds.
        upd.ModifySQL().Add(QStringLiteral("  NOTA_ENTRADA = :NOTA_ENTRADA, SERIE = :SERIE, VALOR_TOTAL = NVL(:VALOR_TOTAL,0),"));
        upd.ModifySQL().Add(QStringLiteral("  SITUACAO = :SITUACAO, DATA_ENTRADA = :DATA_ENTRADA"));
        // The series is both changed and searched for: going from 1 to 2, SET receives 2 while
        // WHERE still looks for 1.
        upd.ModifySQL().Add(QStringLiteral("WHERE SEQUENCIAL_NOTA_ENTRADA = :OLD_SEQUENCIAL_NOTA_ENTRADA AND SERIE = :OLD_SERIE"));
        upd.InsertSQL().Add(QStringLiteral("INSERT INTO KORVEL_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, NOTA_ENTRADA, SERIE, SITUACAO, DATA_ENTRADA)"));
        upd.InsertSQL().Add(QStringLiteral("VALUES (:SEQUENCIAL_NOTA_ENTRADA, :NOTA_ENTRADA, :SERIE, :SITUACAO, :DATA_ENTRADA)"));
        upd.DeleteSQL().Add(QStringLiteral("DELETE KORVEL_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = :OLD_SEQUENCIAL_NOTA_ENTRADA"));
        q.SetUpdateObject(&upd);
        q.Open();
    }
    // Looks the field up on each call, so it also works after the query is reopened with other
    // columns.
    TField* f(const char* name) { return q.FieldByName(QString::fromUtf8(name)); }
    // Reads the table itself and not the query's cache, which is how the tests tell a pending
    // change from a written one.
    QStringList stored() { return rows("SELECT SEQUENCIAL_NOTA_ENTRADA, NOTA_ENTRADA, SERIE, VALOR_TOTAL, SITUACAO FROM KORVEL_MAT.NOTA_ENTRADA ORDER BY 1"); }
    // The record-edit forms' save: post, apply, commit; on failure roll back and back to edit.
    void grava()
    {
        // Joins a transaction that is already open instead of starting a second one.
        if (!db.InTransaction())
            db.StartTransaction();
        try {
            // The post is inside the try as well, so a refusal in BeforePost also ends the
            // transaction that was just started.
            q.Post();
            q.ApplyUpdates();
            if (db.InTransaction())
                db.Commit();
        } catch (...) {
            if (db.InTransaction())
                db.Rollback();
            // A row already posted to the cache is opened for editing again. A row whose post was
            // refused is still in edit or insert, and this call leaves that state and the typed
            // values as they are.
            q.Edit();
            throw;
        }
        // Reached only after the database commit. On a failure the cache stays pending, so the
        // next save sends the same changes again.
        q.CommitUpdates();
    }
};

// Fields joined by a bar, with the decimal comma and a null written as <null>.
const QStringList kInicial{"1|100|1|150,5|A", "2|101|1|20|F", "3|7|U|<null>|A"};


TEST_F(Lista, ModifyAppliedWithOldParameters)
{
    ASSERT_TRUE(q.Locate(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"), Variant(2)));
    q.Edit();
    f("SERIE")->SetAsString(QStringLiteral("2"));       // the key of the WHERE is the old series
    // The null goes through the statement's NVL, so the table shows 0 for this row after the
    // apply.
    f("VALOR_TOTAL")->Clear();
    f("DESCRICAO_SITUACAO")->SetAsString(QStringLiteral("ABERTA")); // derived columns may change too
    f("SITUACAO")->SetAsString(QStringLiteral("A"));
    EXPECT_EQ(f("SERIE")->OldValue(), Variant("1"));
    q.Post();
    EXPECT_TRUE(q.UpdatesPending());
    EXPECT_EQ(q.UpdateStatus(), usModified);
    EXPECT_EQ(stored(), kInicial); // nothing written before ApplyUpdates
    db.StartTransaction();
    q.ApplyUpdates();
    db.Commit();
    q.CommitUpdates();
    EXPECT_FALSE(q.UpdatesPending());
    // Once the updates are committed, the old value moves on to 2; the next change of this row
    // must search for that series.
    EXPECT_EQ(f("SERIE")->OldValue(), Variant("2"));
    EXPECT_EQ(stored(), (QStringList{"1|100|1|150,5|A", "2|101|2|0|A", "3|7|U|<null>|A"}));
    EXPECT_EQ(f("DESCRICAO_SITUACAO")->AsString(), QStringLiteral("ABERTA"));

    // Insert and delete in one cache, applied in order.
    q.Append();
    f("SEQUENCIAL_NOTA_ENTRADA")->SetAsInteger(4);
    f("NOTA_ENTRADA")->SetAsInteger(55);
    f("SERIE")->SetAsString(QStringLiteral("9"));
    f("SITUACAO")->SetAsString(QStringLiteral("A"));
    f("DATA_ENTRADA")->SetAsDateTime(EncodeDate(2024, 5, 2));
    q.Post();
    q.First();
    q.Delete();
    // Three rows, one added and one deleted: the cache counts 3 while the table still has its
    // former rows.
    EXPECT_EQ(q.RecordCount(), 3);
    db.StartTransaction();
    q.ApplyUpdates();
    db.Commit();
    q.CommitUpdates();
    // Row 4 has a null total because the insert statement does not carry that column.
    EXPECT_EQ(stored(), (QStringList{"2|101|2|0|A", "3|7|U|<null>|A", "4|55|9|<null>|A"}));
    EXPECT_EQ(rows("SELECT TO_CHAR(DATA_ENTRADA,'DD/MM/YYYY') FROM KORVEL_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 4"), QStringList{"02/05/2024"});
}

TEST_F(Lista, ARowChangedTwiceKeepsItsFirstOldValues)
{
    // The update's WHERE finds the row by the values it had when it was read, not by the first
    // of its pending changes; a revert brings those values back.
    ASSERT_TRUE(q.Locate(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"), Variant(1)));
    q.Edit();
    f("SERIE")->SetAsString(QStringLiteral("2"));
    q.Post();
    q.Edit();
    f("SERIE")->SetAsString(QStringLiteral("3"));
    q.Post();
    EXPECT_EQ(f("SERIE")->OldValue(), Variant("1"));
    // One revert undoes both posts: the series goes from 3 straight back to 1, not to the 2 in
    // between.
    q.RevertRecord();
    EXPECT_EQ(f("SERIE")->AsString(), QStringLiteral("1"));
    EXPECT_FALSE(q.UpdatesPending());
    q.Edit();
    f("SERIE")->SetAsString(QStringLiteral("2"));
    q.Post();
    q.Edit();
    f("SERIE")->SetAsString(QStringLiteral("3"));
    q.Post();
    db.StartTransaction();
    // The update must search for series 1, the only one the table has ever held for this row.
    // Searching for the intermediate 2 would match no row.
    q.ApplyUpdates();
    db.Commit();
    q.CommitUpdates();
    EXPECT_EQ(stored(), (QStringList{"1|100|3|150,5|A", "2|101|1|20|F", "3|7|U|<null>|A"}));
    EXPECT_EQ(f("SERIE")->OldValue(), Variant("3"));
}

// Holds a modified, a deleted and an inserted row in one cache, then drops all three changes
// without touching the table.
TEST_F(Lista, CancelUpdatesRestoresEveryRow)
{
    q.Edit();
    f("VALOR_TOTAL")->SetAsFloat(1);
    q.Post();
    q.Next();
    q.Delete();
    q.Append();
    f("SEQUENCIAL_NOTA_ENTRADA")->SetAsInteger(9);
    q.Post();
    // 3 - 1 + 1: row 2 is gone and row 9 has been added.
    EXPECT_EQ(q.RecordCount(), 3);
    q.CancelUpdates();
    EXPECT_FALSE(q.UpdatesPending());
    QStringList seen;
    // Walks the rows in the query's order, so the deleted row must come back in its old place and
    // the added one must be gone. A null total reads as empty text, hence the bare bar after 3.
    for (q.First(); !q.Eof(); q.Next())
        seen << f("SEQUENCIAL_NOTA_ENTRADA")->AsString() + QLatin1Char('|') + f("VALOR_TOTAL")->AsString();
    EXPECT_EQ(seen, (QStringList{"1|150,5", "2|20", "3|"}));
    db.StartTransaction();
    q.ApplyUpdates(); // nothing left to write
    db.Commit();
    EXPECT_EQ(stored(), kInicial);
}

TEST_F(Lista, AbortInBeforePostKeepsTheRowInEdit)
{
    int refusals = 0;
    // The exception leaves Post before the row is recorded, so nothing is pending and the row
    // keeps its state.
    q.BeforePost = [&](TDataSet* ds) {
        if (ds->FieldByName(QStringLiteral("VALOR_TOTAL"))->AsFloat() < 0) {
            ++refusals;
            throw EAbort();
        }
    };
    q.Edit();
    f("VALOR_TOTAL")->SetAsFloat(-5);
    EXPECT_THROW(grava(), EAbort);
    EXPECT_EQ(refusals, 1);
    EXPECT_EQ(q.State(), dsEdit);
    EXPECT_DOUBLE_EQ(f("VALOR_TOTAL")->AsFloat(), -5); // the typed value stays
    // The save had opened the transaction before the post was refused; its handler must have
    // closed it.
    EXPECT_FALSE(db.InTransaction());
    f("VALOR_TOTAL")->SetAsFloat(5);
    grava();
    EXPECT_EQ(q.State(), dsBrowse);
    EXPECT_EQ(stored()[0], QStringLiteral("1|100|1|5|A"));

    // A new row refused stays in insert; the save after the correction inserts it.
    q.Append();
    f("SEQUENCIAL_NOTA_ENTRADA")->SetAsInteger(8);
    f("VALOR_TOTAL")->SetAsFloat(-1);
    EXPECT_THROW(grava(), EAbort);
    // Still an insert and not an edit: the corrected save has to run the insert statement, since
    // the table has no such row to update.
    EXPECT_EQ(q.State(), dsInsert);
    f("VALOR_TOTAL")->SetAsFloat(0);
    grava();
    EXPECT_EQ(stored().size(), 4);
}

// Two changes are applied in order: the update of row 1 succeeds, then the insert breaks the
// primary key. Both must be undone in the table and both must remain in the cache.
TEST_F(Lista, FailedApplyRollsBackAndKeepsTheCache)
{
    q.Edit();
    f("SITUACAO")->SetAsString(QStringLiteral("F"));
    q.Post();
    q.Append();
    f("SEQUENCIAL_NOTA_ENTRADA")->SetAsInteger(2); // the key of another invoice
    f("SITUACAO")->SetAsString(QStringLiteral("A"));
    EXPECT_THROW(grava(), EDatabaseError);
    EXPECT_EQ(stored(), kInicial); // the first row's update was rolled back too
    EXPECT_TRUE(q.UpdatesPending());
    // Here the new row did get through Post, so the save's handler reopens it in edit, unlike a
    // row refused in BeforePost. It is still inserted by the next apply, as the corrected key 9
    // shows.
    EXPECT_EQ(q.State(), dsEdit);
    f("SEQUENCIAL_NOTA_ENTRADA")->SetAsInteger(9);
    grava();
    EXPECT_EQ(stored(), (QStringList{"1|100|1|150,5|F", "2|101|1|20|F", "3|7|U|<null>|A", "9|<null>|<null>|<null>|A"}));

    // A row that someone else removed meanwhile is not reported as saved.
    run("DELETE KORVEL_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 3");
    // Committed, so the save's own rollback cannot bring the row back.
    host->commit();
    q.Locate(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"), Variant(3));
    q.Edit();
    f("NOTA_ENTRADA")->SetAsInteger(70);
    // The update runs without an SQL error but matches no row, and ApplyUpdates must treat that as
    // a failure. The change stays pending.
    EXPECT_THROW(grava(), EDatabaseError);
    EXPECT_TRUE(q.UpdatesPending());
}

TEST_F(Lista, CommentStatementsWriteNothing)
{
    // The criteria rows of a filter dialog: an always-empty query used as an in-memory table.
    TQuery crit;
    TUpdateSQL none;
    crit.SetDatabaseName(QStringLiteral("Data_Base"));
    // The false condition returns no rows, but the query still gets its five text columns, which
    // is all the in-memory table needs.
    crit.SQL().Add(QStringLiteral("select  rpad(' ',2) conector, rpad(' ',30) campo, rpad(' ',15) operador, rpad(' ',40) valor1, rpad(' ',40) valor2 from dual where 1 = 0"));
    none.ModifySQL().Add(QStringLiteral("/* inserido para permitir alterar */"));
    none.InsertSQL().Add(QStringLiteral("/* inserido para permitir inserir */"));
    none.DeleteSQL().Add(QStringLiteral("/* inserido para permitir excluir */"));
    crit.SetCachedUpdates(true);
    crit.SetUpdateObject(&none);
    crit.Open();
    EXPECT_TRUE(crit.IsEmpty());
    EXPECT_EQ(crit.FieldCount(), 5);
    crit.Append();
    crit.FieldByName(QStringLiteral("CAMPO"))->SetAsString(QStringLiteral("NOME"));
    crit.FieldByName(QStringLiteral("OPERADOR"))->SetAsString(QStringLiteral("IGUAL"));
    crit.Post();
    crit.Append();
    crit.FieldByName(QStringLiteral("CAMPO"))->SetAsString(QStringLiteral("CODIGO"));
    crit.Post();
    crit.First();
    // Removes the NOME row, which was itself only a pending insert; the CODIGO row remains.
    crit.Delete();
    // A statement made only of a comment counts as applied: it must not fail for having changed no
    // row, as a real update would.
    crit.ApplyUpdates();
    crit.CommitUpdates();
    EXPECT_EQ(crit.RecordCount(), 1);
    // Asked for in small letters here and in capitals above: field names are not case-sensitive.
    EXPECT_EQ(crit.FieldByName(QStringLiteral("campo"))->AsString(), QStringLiteral("CODIGO"));

    // A query without cached updates or update object is read-only.
    TQuery ro;
    ro.SetDatabaseName(QStringLiteral("Data_Base"));
    ro.SQL().Add(QStringLiteral("SELECT * FROM KORVEL_MAT.NOTA_ENTRADA"));
    ro.Open();
    EXPECT_THROW(ro.Edit(), EDatabaseError);
}

TEST_F(Lista, EventOrderOfAppendPostAndScroll)
{
    QStringList log;
    // The handler keeps a copy of the name pointer, because the parameter is gone by the time the
    // event fires, and a reference to the shared log.
    auto ev = [&](const char* name) { return [&log, name](TDataSet*) { log << QString::fromUtf8(name); }; };
    q.BeforeInsert = ev("BeforeInsert");
    q.OnNewRecord = [&](TDataSet* ds) {
        log << QStringLiteral("OnNewRecord");
        ds->FieldByName(QStringLiteral("SITUACAO"))->SetAsString(QStringLiteral("A"));
    };
    q.AfterInsert = ev("AfterInsert");
    q.BeforePost = ev("BeforePost");
    q.AfterPost = ev("AfterPost");
    q.BeforeScroll = ev("BeforeScroll");
    q.AfterScroll = ev("AfterScroll");
    q.BeforeEdit = ev("BeforeEdit");
    q.AfterEdit = ev("AfterEdit");
    q.BeforeCancel = ev("BeforeCancel");
    q.AfterCancel = ev("AfterCancel");
    q.BeforeDelete = ev("BeforeDelete");
    q.AfterDelete = ev("AfterDelete");
    // Hooked although no expected list contains it: a call would show up as an extra entry and
    // fail the comparison.
    q.OnCalcFields = ev("OnCalcFields");
    TField* sit = f("SITUACAO");
    sit->OnValidate = [&](TField*) { log << QStringLiteral("OnValidate"); };
    sit->OnChange = [&](TField*) { log << QStringLiteral("OnChange"); };

    q.Append();
    EXPECT_FALSE(q.Modified()); // values set by OnNewRecord do not count as typed
    EXPECT_EQ(sit->AsString(), QStringLiteral("A"));
    f("SEQUENCIAL_NOTA_ENTRADA")->SetAsInteger(5);
    q.Post();
    // The scroll begins before the new row is filled, as the cursor leaves the old one. OnValidate
    // and OnChange come from the value that OnNewRecord sets; the key typed afterwards has no
    // handlers and leaves no entry.
    EXPECT_EQ(log, (QStringList{"BeforeInsert", "BeforeScroll", "OnNewRecord", "OnValidate", "OnChange", "AfterInsert", "AfterScroll",
                                "BeforePost", "AfterPost"}));
    log.clear();
    q.Edit();
    sit->SetAsString(QStringLiteral("F"));
    q.Cancel();
    // Cancelling stays on the same row, so there is no scroll event.
    EXPECT_EQ(log, (QStringList{"BeforeEdit", "AfterEdit", "OnValidate", "OnChange", "BeforeCancel", "AfterCancel"}));
    log.clear();
    // Moving away from a changed row posts it first.
    q.Edit();
    sit->SetAsString(QStringLiteral("F"));
    q.Prior();
    EXPECT_EQ(log, (QStringList{"BeforeEdit", "AfterEdit", "OnValidate", "OnChange", "BeforePost", "AfterPost", "BeforeScroll", "AfterScroll"}));
    log.clear();
    q.Delete();
    // Deleting moves the cursor to another row, so the scroll events interleave with those of the
    // delete.
    EXPECT_EQ(log, (QStringList{"BeforeDelete", "BeforeScroll", "AfterDelete", "AfterScroll"}));
}

TEST_F(Lista, EventsMayWorkOtherDatasets)
{
    // A before-post rule that draws a number through another query and posts a second dataset.
    run("CREATE SEQUENCE KORVEL_MAT.SQ_NOTA_ENTRADA START WITH 50");
    TQuery seq;
    seq.SetDatabaseName(QStringLiteral("Data_Base"));
    seq.SQL().Add(QStringLiteral("SELECT KORVEL_MAT.SQ_NOTA_ENTRADA.NEXTVAL SEQUENCIAL FROM DUAL"));
    q.BeforePost = [&](TDataSet* ds) {
        // Only a new row draws a number; an edited one must keep the key its update searches for.
        if (ds->State() == dsInsert) {
            // Each opening runs the SELECT again and so draws the next value; without the close,
            // the query would keep the number it already has.
            seq.Close();
            seq.Open();
            ds->FieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"))->SetAsFloat(seq.FieldByName(QStringLiteral("SEQUENCIAL"))->AsFloat());
        }
    };
    q.Append();
    f("SERIE")->SetAsString(QStringLiteral("3"));
    // The number is drawn during the post, before the insert takes its parameters, so the row is
    // stored with 50, the sequence's first value.
    grava();
    EXPECT_EQ(rows("SELECT SEQUENCIAL_NOTA_ENTRADA, SERIE FROM KORVEL_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA > 3"), QStringList{"50|3"});
}

TEST_F(Lista, FilterAndMultiFieldLocateOnTheList)
{
    // Row 2 fails on its situation and row 3 on its series, which leaves row 1.
    q.SetFilter(QStringLiteral("SITUACAO = 'A' AND SERIE <> 'U'"));
    q.SetFiltered(true);
    EXPECT_EQ(q.RecordCount(), 1);
    EXPECT_EQ(f("SEQUENCIAL_NOTA_ENTRADA")->AsInteger(), 1);
    q.SetFiltered(false);
    // The values pair with the field names by position, and the option lets the small u find the
    // series U.
    EXPECT_TRUE(q.Locate(QStringLiteral("SERIE;NOTA_ENTRADA"), {Variant("u"), Variant(7)}, loCaseInsensitive));
    EXPECT_EQ(f("SEQUENCIAL_NOTA_ENTRADA")->AsInteger(), 3);
    // Series 1 and number 7 both exist, but in different rows; all the values must match in the
    // same one.
    EXPECT_FALSE(q.Locate(QStringLiteral("SERIE;NOTA_ENTRADA"), {Variant("1"), Variant(7)}, 0));
    EXPECT_EQ(f("SEQUENCIAL_NOTA_ENTRADA")->AsInteger(), 3); // a failed search stays put

    // Reopening keeps a bookmark good while its row is still there.
    q.Locate(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"), Variant(2));
    const TBookmark bm = q.GetBookmark();
    q.Close();
    run("DELETE KORVEL_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 1");
    q.Open();
    // With row 1 deleted, row 2 is now the first. The bookmark has to follow the row and not its
    // position, since the second position now holds row 3.
    ASSERT_TRUE(q.BookmarkValid(bm));
    q.GotoBookmark(bm);
    EXPECT_EQ(f("SEQUENCIAL_NOTA_ENTRADA")->AsInteger(), 2);
    q.Close();
    run("DELETE KORVEL_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 2");
    q.Open();
    // Now the marked row itself is gone, so the bookmark must be refused even though the list
    // still has a row.
    EXPECT_FALSE(q.BookmarkValid(bm));
}

// The update statements take each row's values by field name: after the list is reopened with
// its columns in another order, or without a column a statement names, or after a statement's
// text changed, each parameter still takes the field of its name (none: Null).
TEST_F(Lista, ParametersFollowTheFieldsOfTheirNamesAcrossReopensAndNewTexts)
{
    // Changes one row and saves it with the statement in force. A failed ASSERT leaves only this
    // lambda, so the checks after the call still run.
    auto altera = [&](int chave, const char* serie, double valor) {
        ASSERT_TRUE(q.Locate(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"), Variant(chave)));
        q.Edit();
        f("SERIE")->SetAsString(QString::fromUtf8(serie));
        // FindField returns null for a column the query does not have, where FieldByName would
        // fail; the same helper thus serves the list without a total.
        if (q.FindField(QStringLiteral("VALOR_TOTAL")))
            f("VALOR_TOTAL")->SetAsFloat(valor);
        grava();
    };
    altera(1, "5", 10);
    EXPECT_EQ(stored(), (QStringList{"1|100|5|10|A", "2|101|1|20|F", "3|7|U|<null>|A"}));
    q.Close();
    q.SQL().SetText(QStringLiteral("SELECT VALOR_TOTAL, SITUACAO, SERIE, DATA_ENTRADA, NOTA_ENTRADA, SEQUENCIAL_NOTA_ENTRADA FROM KORVEL_MAT.NOTA_ENTRADA ORDER BY 6"));
    q.Open();
    // Every column has moved: the total is now first and the key last. Positions remembered from
    // the first opening would send values to the wrong parameters.
    altera(2, "6", 30);
    EXPECT_EQ(stored(), (QStringList{"1|100|5|10|A", "2|101|6|30|F", "3|7|U|<null>|A"}));
    // Without VALOR_TOTAL the statement's parameter is Null: NVL writes 0.
    q.SQL().SetText(QStringLiteral("SELECT SEQUENCIAL_NOTA_ENTRADA, SERIE, NOTA_ENTRADA, SITUACAO, DATA_ENTRADA FROM KORVEL_MAT.NOTA_ENTRADA ORDER BY 1"));
    q.Open();
    // The 0 passed here is not used, as the field is missing; the 0 in the table comes from the
    // NVL.
    altera(3, "7", 0);
    EXPECT_EQ(stored(), (QStringList{"1|100|5|10|A", "2|101|6|30|F", "3|7|7|0|A"}));
    // A new modify text: its own parameters, and a statement of comments only writes nothing.
    upd.ModifySQL().SetText(QStringLiteral("UPDATE KORVEL_MAT.NOTA_ENTRADA SET SITUACAO = :SERIE WHERE SEQUENCIAL_NOTA_ENTRADA = :OLD_SEQUENCIAL_NOTA_ENTRADA"));
    // The new text puts the SERIE field into SITUACAO, so X lands there while the stored series
    // stays 5. Parameters kept from the former text would not fit this one.
    altera(1, "X", 0);
    EXPECT_EQ(stored(), (QStringList{"1|100|5|10|X", "2|101|6|30|F", "3|7|7|0|A"}));
    upd.ModifySQL().SetText(QStringLiteral("/* nada */"));
    // The save succeeds as usual, but Y stays out of the table.
    altera(2, "Y", 0);
    EXPECT_EQ(stored(), (QStringList{"1|100|5|10|X", "2|101|6|30|F", "3|7|7|0|A"}));
}

} // namespace
