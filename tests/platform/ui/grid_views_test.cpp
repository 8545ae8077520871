// The grid views as the invoice screens use them, on a real engine session: invoices grouped by
// company, items under each invoice, a clerk typing into cells and ticking selection boxes.
#include "db_fixture.h"

#include "platform/ui/cxgrid_db.h"

#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>

using namespace korvel;
using namespace korvel::ui;
using korvel::test::showActive;

namespace {

class GridViews : public korvel::test::DbUiTest {
protected:
    TQuery Q_Item{nullptr};
    TDataSource DS_Item{nullptr};

    GridViews()
    {
        run("CREATE TABLE KORVEL_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA NUMBER(10) PRIMARY KEY,"
            " SEQUENCIAL_NOTA_ENTRADA NUMBER(10), CODIGO_MATERIAL NUMBER(8), QUANTIDADE NUMBER(12,3))");
        run("INSERT INTO KORVEL_MAT.ITEM_ENTRADA VALUES (11, 1, 5001, 10)");
        run("INSERT INTO KORVEL_MAT.ITEM_ENTRADA VALUES (12, 1, 5002, 2.5)");
        run("INSERT INTO KORVEL_MAT.ITEM_ENTRADA VALUES (21, 2, 7007, 1)");
        host->commit();
        Q_Item.SetDatabaseName("Data_Base");
        Q_Item.SQL().Add("SELECT I.* FROM KORVEL_MAT.ITEM_ENTRADA I ORDER BY I.SEQUENCIAL_ITEM_ENTRADA");
        Q_Item.SetCachedUpdates(true);
        DS_Item.SetDataSet(&Q_Item);
    }
    ~GridViews() override
    {
        DS_Item.SetDataSet(nullptr);
        Q_Item.Close();
    }

    static TcxGridColumn* col(TcxGridTableView& view, const char* field, const char* caption, int width = 80)
    {
        TcxGridColumn* c = view.CreateColumn(view.objectName() + field);
        c->SetFieldName(field);
        c->SetCaption(QString::fromUtf8(caption));
        c->SetWidth(width);
        return c;
    }
    // The texts a grid shows, row by row, cells joined by '|' (group rows by their caption).
    static QStringList shown(TcxGrid* grid)
    {
        QAbstractItemModel* m = grid->Table()->model();
        QStringList out;
        for (int r = 0; r < m->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < m->columnCount(); ++c)
                if (!grid->Table()->isColumnHidden(c) && m->index(r, c).data().isValid())
                    cells << m->index(r, c).data().toString();
            out << cells.join('|');
        }
        return out;
    }
};

TEST_F(GridViews, AGroupedViewShowsGroupRowsThatExpandAndCollapse)
{
    Q_Nota.Open();
    TForm f;
    f.resize(480, 260);
    auto* grid = new TcxGrid(&f);
    grid->SetBounds(4, 4, 470, 250);
    TcxGridDBTableView view(&f, "view_Notas");
    TcxGridColumn* empresa = col(view, "CODIGO_EMPRESA", "Empresa", 60);
    col(view, "NOTA_ENTRADA", "Documento");
    TcxGridColumn* situacao = col(view, "SITUACAO", "Situação", 60);
    view.DataController()->SetDataSource(&DS_Nota);
    empresa->SetGroupIndex(0);
    QStringList events;
    view.OnGroupRowExpanded = [&](TcxGridTableView*, const TcxGridRow& g) { events << "+" + g.GroupValue().AsString(); };
    view.OnGroupRowCollapsed = [&](TcxGridTableView*, const TcxGridRow& g) { events << "-" + g.GroupValue().AsString(); };
    grid->SetView(&view);
    showActive(&f);

    // Collapsed, the groups of companies 1 and 2; the grouping column is not repeated in the rows.
    EXPECT_EQ(shown(grid), (QStringList{"Empresa : 1", "Empresa : 2"}));
    ASSERT_EQ(view.ViewData()->RowCount(), 2);
    EXPECT_TRUE(view.ViewData()->Rows(0).IsGroupRow());
    EXPECT_EQ(view.ViewData()->Rows(1).DisplayText(), "Empresa : 2");

    // Opening the first group by its button shows its two invoices, in the dataset's order.
    QTableView* t = grid->Table();
    QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, t->visualRect(t->model()->index(0, 0)).topLeft() + QPoint(7, t->rowHeight(0) / 2));
    EXPECT_EQ(shown(grid), (QStringList{"Empresa : 1", "100|A", "7|D", "Empresa : 2"}));
    EXPECT_EQ(events, QStringList{"+1"});
    // The clerk picks an invoice: the dataset follows; the minus key on a group row closes it.
    QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, t->visualRect(t->model()->index(2, 2)).center());
    EXPECT_EQ(Q_Nota.FieldByName("NOTA_ENTRADA")->AsInteger(), 7);
    t->setCurrentIndex(t->model()->index(0, 1));
    QTest::keyClick(t, Qt::Key_Minus);
    EXPECT_EQ(view.ViewData()->RowCount(), 2);
    EXPECT_EQ(events.last(), "-1");

    // The dataset moves into a closed group: the group opens to show the focused row.
    Q_Nota.Locate("SEQUENCIAL_NOTA_ENTRADA", Variant(2));
    EXPECT_EQ(shown(grid), (QStringList{"Empresa : 1", "Empresa : 2", "101|F"}));
    EXPECT_EQ(t->currentIndex().row(), 2);

    // Two grouping levels, everything open inside one update, then closed again.
    int refreshes = 0;
    QObject::connect(t->model(), &QAbstractItemModel::modelReset, [&] { ++refreshes; });
    view.BeginUpdate();
    situacao->SetGroupIndex(1);
    view.DataController()->Groups().FullExpand();
    EXPECT_EQ(refreshes, 0);
    view.EndUpdate();
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(shown(grid), (QStringList{"Empresa : 1", "Situação : A", "100", "Situação : D", "7", "Empresa : 2", "Situação : F", "101"}));
    EXPECT_EQ(view.DataController()->Groups().GroupingItemCount(), 2);
    view.DataController()->Groups().FullCollapse();
    EXPECT_EQ(view.ViewData()->RowCount(), 2);
    view.ViewData()->Expand(false);
    EXPECT_EQ(shown(grid), (QStringList{"Empresa : 1", "Situação : A", "Situação : D", "Empresa : 2", "Situação : F"}))
        << "a non-recursive expand opens the outer groups only";

    // A changed grouping value moves the row to its new group.
    Q_Nota.Locate("SEQUENCIAL_NOTA_ENTRADA", Variant(3));
    Q_Nota.Edit();
    Q_Nota.FieldByName("CODIGO_EMPRESA")->SetAsInteger(2);
    Q_Nota.Post();
    situacao->SetGroupIndex(-1);
    view.ViewData()->Expand(true);
    EXPECT_EQ(shown(grid), (QStringList{"Empresa : 1", "100|A", "Empresa : 2", "101|F", "7|D"}));

    const QString path = QDir(korvel::test::binaryDir()).filePath("screenshots/platform_ui_grouped_grid.png");
    ASSERT_TRUE(SaveScreenshot(&f, path));
}

// A column the code widens after the rows are shown (to fit a longer text) is widened in the
// table too, also when the rows did not change since; a section the clerk dragged keeps its width
// when the rows are reloaded.
// A handler that edits every row in a loop (a cost walk): the grid is reloaded once when it is
// next read or painted, not at every step, and then shows the edits with the focus on the record.
TEST_F(GridViews, ALoopThatEditsAndMovesTheRowsReloadsTheGridOnceAtTheEnd)
{
    TForm f;
    f.resize(360, 160);
    auto* grid = new TcxGrid(&f);
    grid->SetBounds(4, 4, 350, 150);
    TcxGridDBTableView view(&f, "view_Itens");
    col(view, "SEQUENCIAL_ITEM_ENTRADA", "Item");
    col(view, "QUANTIDADE", "Quantidade");
    view.DataController()->SetDataSource(&DS_Item);
    Q_Item.Open();
    grid->SetView(&view);
    showActive(&f);
    int reloads = 0;
    QObject::connect(grid->Table()->model(), &QAbstractItemModel::modelReset, [&] { ++reloads; });
    QObject::connect(grid->Table()->model(), &QAbstractItemModel::headerDataChanged, [&] { ++reloads; });

    for (Q_Item.First(); !Q_Item.Eof(); Q_Item.Next()) {
        Q_Item.Edit();
        Q_Item.FieldByName("QUANTIDADE")->SetAsFloat(Q_Item.FieldByName("QUANTIDADE")->AsFloat() * 2);
        Q_Item.Post();
    }
    Q_Item.Locate("SEQUENCIAL_ITEM_ENTRADA", Variant(12));
    EXPECT_LE(reloads, 1) << "the walk itself reloads nothing";
    EXPECT_EQ(shown(grid), (QStringList{"11|20", "12|5", "21|2"}));
    EXPECT_EQ(grid->Table()->currentIndex().row(), 1) << "the focus is on the record the dataset stands on";
}

// A grid laid out before its form is shown takes its columns once, and shows them as set; on
// the screen, a column hidden or sorted shows so at once, and the same setting again is kept.
TEST_F(GridViews, AGridBuiltOffTheScreenShowsItsColumnsAsSetAndOnTheScreenEachChangeShowsAtOnce)
{
    TForm f;
    f.resize(360, 160);
    auto* grid = new TcxGrid(&f);
    grid->SetBounds(4, 4, 350, 150);
    TcxGridDBTableView view(&f, "view_Itens");
    view.DataController()->SetDataSource(&DS_Item);
    Q_Item.Open();
    grid->SetView(&view);
    int reloads = 0;
    QObject::connect(grid->Table()->model(), &QAbstractItemModel::modelReset, [&] { ++reloads; });
    TcxGridColumn* item = col(view, "SEQUENCIAL_ITEM_ENTRADA", "Item");
    TcxGridColumn* material = col(view, "CODIGO_MATERIAL", "Material");
    TcxGridColumn* quantidade = col(view, "QUANTIDADE", "Quantidade");
    material->SetVisible(false);
    material->SetVisible(true);
    quantidade->SetSortOrder(soDescending);
    EXPECT_EQ(reloads, 0) << "nothing is laid out while the form is built";
    showActive(&f);
    EXPECT_EQ(reloads, 1);
    EXPECT_EQ(shown(grid), (QStringList{"11|5001|10", "12|5002|2,5", "21|7007|1"}));

    material->SetVisible(false);
    EXPECT_EQ(shown(grid), (QStringList{"11|10", "12|2,5", "21|1"}));
    material->SetVisible(false);
    EXPECT_EQ(shown(grid), (QStringList{"11|10", "12|2,5", "21|1"}));
    quantidade->SetSortOrder(soAscending);
    EXPECT_EQ(shown(grid), (QStringList{"21|1", "12|2,5", "11|10"}));
    // A value changed under the same sort still takes its place.
    Q_Item.Locate("SEQUENCIAL_ITEM_ENTRADA", Variant(21));
    Q_Item.Edit();
    Q_Item.FieldByName("QUANTIDADE")->SetAsFloat(30);
    Q_Item.Post();
    quantidade->SetSortOrder(soAscending);
    EXPECT_EQ(shown(grid), (QStringList{"12|2,5", "11|10", "21|30"}));
    item->SetVisible(true);
    material->SetVisible(true);
    EXPECT_EQ(shown(grid), (QStringList{"12|5002|2,5", "11|5001|10", "21|7007|30"}));
}

// A column shows the field its name finds now: after the query is reopened on other columns
// and after the column is given another field name.
TEST_F(GridViews, AColumnShowsTheFieldItsNameFindsNow)
{
    TForm f;
    f.resize(360, 160);
    auto* grid = new TcxGrid(&f);
    grid->SetBounds(4, 4, 350, 150);
    TcxGridDBTableView view(&f, "view_Itens");
    view.DataController()->SetDataSource(&DS_Item);
    Q_Item.Open();
    grid->SetView(&view);
    col(view, "SEQUENCIAL_ITEM_ENTRADA", "Item");
    TcxGridColumn* material = col(view, "CODIGO_MATERIAL", "Material");
    showActive(&f);
    EXPECT_EQ(shown(grid), (QStringList{"11|5001", "12|5002", "21|7007"}));
    Q_Item.Close();
    Q_Item.SQL().Clear();
    Q_Item.SQL().Add("SELECT I.QUANTIDADE, I.CODIGO_MATERIAL + 1000 CODIGO_MATERIAL, I.SEQUENCIAL_ITEM_ENTRADA"
                     " FROM KORVEL_MAT.ITEM_ENTRADA I ORDER BY I.SEQUENCIAL_ITEM_ENTRADA");
    Q_Item.Open();
    EXPECT_EQ(shown(grid), (QStringList{"11|6001", "12|6002", "21|8007"}));
    material->SetFieldName("QUANTIDADE");
    EXPECT_EQ(shown(grid), (QStringList{"11|10", "12|2,5", "21|1"}));
    EXPECT_EQ(view.DataController()->ItemField(1), Q_Item.FindField("QUANTIDADE"));
}

TEST_F(GridViews, AColumnWidenedByTheCodeIsWidenedOnTheScreenAndADraggedOneStays)
{
    Q_Nota.Open();
    TForm f;
    f.resize(480, 260);
    auto* grid = new TcxGrid(&f);
    grid->SetBounds(4, 4, 470, 250);
    TcxGridDBTableView view(&f, "view_Notas");
    TcxGridColumn* documento = col(view, "NOTA_ENTRADA", "Documento", 60);
    col(view, "SITUACAO", "Situação", 60);
    view.DataController()->SetDataSource(&DS_Nota);
    grid->SetView(&view);
    showActive(&f);
    QTableView* t = grid->Table();
    ASSERT_EQ(t->horizontalHeader()->sectionSize(0), 60);

    // The reload, then the widening: the rows are the same as the refresh the reload made.
    Q_Nota.Close();
    Q_Nota.Open();
    view.Changed();
    documento->SetWidth(130);
    QCoreApplication::processEvents();
    EXPECT_EQ(t->horizontalHeader()->sectionSize(0), 130);

    t->horizontalHeader()->resizeSection(1, 95);
    Q_Nota.Close();
    Q_Nota.Open();
    view.Changed();
    QCoreApplication::processEvents();
    EXPECT_EQ(t->horizontalHeader()->sectionSize(1), 95);
    EXPECT_EQ(t->horizontalHeader()->sectionSize(0), 130);
}

TEST_F(GridViews, AMasterRowShowsItsOwnDetailRowsWhenExpanded)
{
    Q_Nota.Open();
    Q_Item.Open();
    TForm f;
    f.resize(520, 320);
    auto* grid = new TcxGrid(&f);
    grid->SetBounds(4, 4, 510, 310);
    TcxGridDBTableView master(&f, "view_RecepcaoFisica");
    col(master, "NOTA_ENTRADA", "Documento");
    col(master, "SERIE", "Série", 50);
    col(master, "VALOR_TOTAL", "Valor Total", 100);
    master.DataController()->SetDataSource(&DS_Nota);
    master.DataController()->SetKeyFieldNames("SEQUENCIAL_NOTA_ENTRADA");
    TcxGridDBTableView detail(&f, "view_RecepcaoFisicaDet");
    col(detail, "CODIGO_MATERIAL", "Material");
    col(detail, "QUANTIDADE", "Quantidade");
    detail.DataController()->SetDataSource(&DS_Item);
    detail.DataController()->SetDetailKeyFieldNames("SEQUENCIAL_NOTA_ENTRADA");
    QStringList styled;
    detail.OnGetContentStyle = [&](TcxGridTableView* v, int record, TcxGridColumn* item, TcxCellStyle& style) {
        if (item == v->Columns(0) && v->DataController()->Values(record, 0).AsInteger() == 5002)
            style.TextColor = QColor(Qt::red);
    };
    grid->SetView(&master);
    grid->Levels()->Items(0)->Add()->SetGridView(&detail);
    showActive(&f);

    ASSERT_EQ(master.ViewData()->RowCount(), 3);
    EXPECT_TRUE(master.ViewData()->Rows(0).IsMaster());
    EXPECT_TRUE(master.ViewData()->Rows(0).Expandable());
    EXPECT_FALSE(master.ViewData()->Rows(2).Expandable()) << "an invoice without items has nothing to expand";

    // After the items open, every master row with items is expanded in turn, as the screen does.
    Q_Nota.First();
    while (!Q_Nota.Eof()) {
        master.FocusedRow().SetExpanded(true);
        Q_Nota.Next();
    }
    Q_Nota.First();
    EXPECT_TRUE(master.ViewData()->Rows(0).Expanded());
    EXPECT_TRUE(master.ViewData()->Rows(1).Expanded());
    EXPECT_FALSE(master.ViewData()->Rows(2).Expanded()) << "a row without detail rows stays collapsed";

    QTableView* t = grid->Table();
    ASSERT_EQ(t->model()->rowCount(), 5);
    auto detailAt = [&](int row) { return qobject_cast<TcxGrid*>(t->indexWidget(t->model()->index(row, 1))); };
    ASSERT_TRUE(detailAt(1));
    ASSERT_TRUE(detailAt(3));
    EXPECT_EQ(shown(detailAt(1)), (QStringList{"5001|10", "5002|2,5"}));
    EXPECT_EQ(shown(detailAt(3)), QStringList{"7007|1"});
    EXPECT_EQ(detailAt(1)->Table()->model()->index(1, 0).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::red))
        << "the detail view's style handler sees its own records";
    EXPECT_GT(t->rowHeight(1), 2 * t->rowHeight(0));

    // The master row's focus follows the invoice list; a click in a detail moves the item list.
    Q_Nota.Next();
    EXPECT_EQ(t->currentIndex().row(), 2);
    QTableView* items = detailAt(1)->Table();
    QTest::mouseClick(items->viewport(), Qt::LeftButton, {}, items->visualRect(items->model()->index(1, 1)).center());
    EXPECT_EQ(Q_Item.FieldByName("CODIGO_MATERIAL")->AsInteger(), 5002);
    Q_Item.First();
    EXPECT_EQ(items->currentIndex().row(), 0) << "the detail's focus follows the item list";

    const QString path = QDir(korvel::test::binaryDir()).filePath("screenshots/platform_ui_master_detail_grid.png");
    ASSERT_TRUE(SaveScreenshot(&f, path));

    // A new item of the third invoice gives it a detail; the expand button opens it.
    Q_Item.Append();
    Q_Item.FieldByName("SEQUENCIAL_ITEM_ENTRADA")->SetAsInteger(31);
    Q_Item.FieldByName("SEQUENCIAL_NOTA_ENTRADA")->SetAsInteger(3);
    Q_Item.FieldByName("CODIGO_MATERIAL")->SetAsInteger(9009);
    Q_Item.Post();
    EXPECT_TRUE(master.ViewData()->Rows(2).Expandable());
    QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, t->visualRect(t->model()->index(4, 0)).center());
    ASSERT_EQ(t->model()->rowCount(), 6);
    EXPECT_EQ(shown(detailAt(5)), QStringList{"9009|"});

    // Everything closes at once, as the item list does before it scrolls.
    master.ViewData()->Collapse(true);
    EXPECT_EQ(t->model()->rowCount(), 3);
    EXPECT_FALSE(master.ViewData()->Rows(0).Expanded());
}

TEST_F(GridViews, CellEditorsWriteTheirFieldAndPostAsTheViewAsks)
{
    Q_Nota.Open();
    TForm f;
    f.resize(480, 200);
    auto* grid = new TcxGrid(&f);
    grid->SetBounds(4, 4, 470, 190);
    TcxGridDBTableView view(&f, "view_Notas");
    col(view, "NOTA_ENTRADA", "Documento")->SetEditing(false);
    col(view, "SERIE", "Série", 60);
    TcxGridColumn* importada = col(view, "IMPORTADA", "Importada", 60);
    importada->SetKind(ckCheckBox);
    importada->SetCheckValues(Variant("1"), Variant("0"));
    importada->SetImmediatePost(true);
    TcxGridColumn* valor = col(view, "VALOR_TOTAL", "Valor", 80);
    view.DataController()->SetDataSource(&DS_Nota);
    QStringList log;
    Q_Nota.BeforeEdit = [&](TDataSet*) { log << "edit"; };
    Q_Nota.AfterPost = [&](TDataSet*) { log << "post"; };
    importada->OnEditValueChanged = [&](TcxGridColumn*) { log << "changed " + Q_Nota.FieldByName("IMPORTADA")->AsString(); };
    grid->SetView(&view);
    showActive(&f);
    QTableView* t = grid->Table();
    QAbstractItemModel* m = t->model();

    // Typing into the series cell: the text is in the field when the editor closes; the row stays
    // in edit until the clerk moves to another row, which posts it.
    EXPECT_FALSE(m->flags(m->index(0, 0)) & Qt::ItemIsEditable) << "a column without editing";
    t->setCurrentIndex(m->index(0, 1));
    QTest::keyClick(t, Qt::Key_F2);
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->text(), "1");
    editor->selectAll();
    QTest::keyClicks(editor, "9B");
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();  // the editor closes from the event loop
    EXPECT_EQ(field("SERIE"), "9B");
    EXPECT_EQ(Q_Nota.State(), dsEdit);
    EXPECT_EQ(log, QStringList{"edit"});
    t->setCurrentIndex(m->index(1, 1));
    EXPECT_EQ(Q_Nota.RecNo(), 2);
    EXPECT_EQ(log, (QStringList{"edit", "post"}));
    // A number is edited as an edit shows it, not with the grid's display format.
    Q_Nota.FieldByName("VALOR_TOTAL")->SetDisplayFormat("###,###,##0.00");
    t->setCurrentIndex(m->index(0, 3));
    EXPECT_EQ(m->index(0, 3).data().toString(), "150,50");
    QTest::keyClick(t, Qt::Key_F2);
    editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->text(), "150,5");
    editor->selectAll();
    QTest::keyClicks(editor, "1234,75");
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_DOUBLE_EQ(Q_Nota.FieldByName("VALOR_TOTAL")->AsFloat(), 1234.75);
    EXPECT_EQ(m->index(0, 3).data().toString(), "1.234,75");
    Q_Nota.Post();
    Q_Nota.ApplyUpdates();
    Q_Nota.CommitUpdates();
    EXPECT_EQ(stored("SELECT SERIE FROM KORVEL_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 1"), "9B");
    EXPECT_EQ(stored("SELECT VALOR_TOTAL FROM KORVEL_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 1"), "1234,75");
    Q_Nota.Locate("SEQUENCIAL_NOTA_ENTRADA", Variant(2));

    // Ticking the selection box: edit, the change handler with the new value in the field, then
    // the immediate post; a second click clears it again.
    log.clear();
    EXPECT_EQ(view.DataController()->DisplayText(1, importada->Index()), "False");
    const QPoint box = t->visualRect(m->index(1, 2)).center();
    QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, box);
    EXPECT_EQ(field("IMPORTADA"), "1");
    EXPECT_EQ(Q_Nota.State(), dsBrowse);
    EXPECT_EQ(log, (QStringList{"edit", "changed 1", "post"}));
    EXPECT_EQ(view.DataController()->DisplayText(1, importada->Index()), "True");
    EXPECT_EQ(m->index(1, 2).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, box);
    EXPECT_EQ(field("IMPORTADA"), "0");
    // A Null box reads as cleared, and Space ticks the focused one.
    t->setCurrentIndex(m->index(2, 2));
    EXPECT_EQ(m->index(2, 2).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    QTest::keyClick(t, Qt::Key_Space);
    EXPECT_EQ(field("IMPORTADA"), "1");

    // Boxes of other values write those values.
    TcxGridColumn* situacao = col(view, "SITUACAO", "Aberta", 60);
    situacao->SetKind(ckCheckBox);
    situacao->SetCheckValues(Variant("A"), Variant("F"));
    situacao->SetImmediatePost(true);
    const int sc = m->columnCount() - 1;
    QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, t->visualRect(m->index(2, sc)).center());
    EXPECT_EQ(field("SITUACAO"), "A") << "'D' is not the ticked value, so the click ticks it";

    // A read-only box and a read-only field take no change; neither does a view without editing.
    log.clear();
    importada->SetReadOnly(true);
    QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, t->visualRect(m->index(2, 2)).center());
    EXPECT_EQ(field("IMPORTADA"), "1");
    EXPECT_TRUE(log.isEmpty());
    Q_Nota.FieldByName("VALOR_TOTAL")->SetReadOnly(true);
    EXPECT_FALSE(m->flags(m->index(0, 3)) & Qt::ItemIsEditable);
    view.SetEditing(false);
    EXPECT_FALSE(m->flags(m->index(0, 1)) & Qt::ItemIsEditable);
    (void)valor;
}

TEST_F(GridViews, AChangeHandlerThatUndoesTheTickIsNotOverwrittenByThePost)
{
    Q_Nota.Open();
    TForm f;
    f.resize(300, 150);
    auto* grid = new TcxGrid(&f);
    grid->SetBounds(4, 4, 290, 140);
    TcxGridDBTableView view(&f, "view_ImportacaoXml");
    TcxGridColumn* check = col(view, "IMPORTADA", "Check", 50);
    check->SetKind(ckCheckBox);
    check->SetCheckValues(Variant(1), Variant(0));
    check->SetImmediatePost(true);
    col(view, "SERIE", "Série", 50);
    view.DataController()->SetDataSource(&DS_Nota);
    // Only rows of series "1" may be marked: another mark is reset and posted by the handler.
    check->OnEditValueChanged = [&](TcxGridColumn*) {
        if (field("SERIE") != "1") {
            if (Q_Nota.State() != dsEdit)
                Q_Nota.Edit();
            Q_Nota.FieldByName("IMPORTADA")->SetAsInteger(0);
            Q_Nota.Post();
        }
    };
    grid->SetView(&view);
    showActive(&f);
    QTableView* t = grid->Table();
    QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, t->visualRect(t->model()->index(2, 0)).center());
    EXPECT_EQ(Q_Nota.RecNo(), 3);
    EXPECT_EQ(field("IMPORTADA"), "0");
    EXPECT_EQ(Q_Nota.State(), dsBrowse);
    QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, t->visualRect(t->model()->index(1, 0)).center());
    EXPECT_EQ(field("IMPORTADA"), "1");
}

TEST_F(GridViews, CellsTakeTheButtonsHintsColoursAndOrderTheHandlersGive)
{
    Q_Nota.Open();
    TForm f;
    f.resize(420, 180);
    auto* grid = new TcxGrid(&f);
    grid->SetBounds(4, 4, 410, 170);
    TcxGridDBTableView view(&f, "view_NotasEntrada");
    TcxGridColumn* doc = col(view, "NOTA_ENTRADA", "Documento");
    TcxGridColumn* situacao = col(view, "SITUACAO", "MDe", 90);
    TcxGridColumn* valor = col(view, "VALOR_TOTAL", "Valor", 90);
    TcxGridColumn* obs = col(view, "OBSERVACOES", "Arquivo", 90);
    obs->SetKind(ckHyperLink);
    QList<int> opened;
    obs->OnStartClick = [&](TcxGridColumn*, int record) { opened << record; };
    TcxGridColumn* seq = col(view, "SEQUENCIAL_NOTA_ENTRADA", "Seq");
    seq->SetVisible(false);
    view.SetEditing(false);
    view.DataController()->SetDataSource(&DS_Nota);
    // The history button only on the rows that have one; a hint on every such cell.
    situacao->SetKind(ckButton);
    situacao->OnGetProperties = [&](TcxGridColumn* c, int record, TcxColumnKind& kind) {
        if (c->GridView()->DataController()->Values(record, c->Index()).AsString() != "A")
            kind = ckText;
    };
    situacao->OnGetCellHint = [](TcxGridColumn*, int, QString& hint) { hint = QString::fromUtf8("Clique aqui para visualizar os Detalhes da Manifestação"); };
    QList<int> clicked;
    situacao->OnButtonClick = [&](TcxGridColumn*, int record) { clicked << record; };
    valor->SetFooterSummary(skSum, ",0.00");
    valor->OnFooterSummaryGetText = [](TcxGridColumn*, const Variant&, QString& text) { text = "Total " + text; };
    (void)doc;
    // Rows not authorized are struck through; the selected row is white on navy.
    const QColor navy(10, 36, 106);  // the colour value 6956042
    view.OnGetContentStyle = [&](TcxGridTableView* v, int record, TcxGridColumn*, TcxCellStyle& style) {
        style.StrikeOut = v->DataController()->Values(record, situacao->Index()).AsString() != "A";
        if (style.Selected) {
            style.Color = navy;
            style.TextColor = Qt::white;
        }
    };
    QStringList headers;
    view.OnColumnHeaderClick = [&](TcxGridTableView*, TcxGridColumn* c) { headers << c->Caption(); };
    grid->SetView(&view);
    showActive(&f);
    QTableView* t = grid->Table();
    QAbstractItemModel* m = t->model();

    EXPECT_EQ(m->index(0, 1).data().toString(), "A") << "a button cell shows its text";
    EXPECT_TRUE(m->index(1, 1).data(Qt::FontRole).value<QFont>().strikeOut());
    EXPECT_FALSE(m->index(0, 1).data(Qt::FontRole).isValid());
    EXPECT_EQ(m->index(1, 1).data(Qt::ToolTipRole).toString(), QString::fromUtf8("Clique aqui para visualizar os Detalhes da Manifestação"));
    const QRect a = t->visualRect(m->index(0, 1)), d = t->visualRect(m->index(1, 1));
    QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, QPoint(a.left() + 5, a.center().y()));
    QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, QPoint(d.right() - 5, d.center().y()));
    EXPECT_TRUE(clicked.isEmpty()) << "the text of a button cell and a cell without button are no button";
    QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, QPoint(a.right() - 5, a.center().y()));
    EXPECT_EQ(clicked, QList<int>{0});
    EXPECT_TRUE(m->index(0, 3).data(Qt::FontRole).value<QFont>().underline()) << "a link looks like one";
    QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, t->visualRect(m->index(1, 3)).center());
    QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, t->visualRect(m->index(0, 3)).center());
    EXPECT_EQ(opened, QList<int>{0}) << "an empty link opens nothing";
    const QImage shot = t->viewport()->grab().toImage();
    EXPECT_EQ(shot.pixelColor(t->visualRect(m->index(0, 0)).topLeft() + QPoint(3, 3)), navy) << "the selected row's colour";
    EXPECT_NE(shot.pixelColor(t->visualRect(m->index(1, 0)).topLeft() + QPoint(3, 3)), navy);

    // The grid orders the rows by a sorted column, hidden or not; the focused row stays the record.
    EXPECT_EQ(view.FocusedColumn(), obs);
    seq->SetSortOrder(soDescending);
    EXPECT_EQ(m->index(0, 0).data().toString(), "7");
    EXPECT_EQ(t->currentIndex().row(), 2) << "the first invoice is the last row now";
    QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, t->visualRect(m->index(0, 0)).center());
    EXPECT_EQ(Q_Nota.RecNo(), 3);
    QHeaderView* h = t->horizontalHeader();
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(2) + 10, 5));
    EXPECT_EQ(headers, QStringList{"Valor"});
    EXPECT_EQ(view.FooterSummaryText(valor), "Total 170,50");
}

// A form whose own part is destroyed before the dialog under it hides, as every form's is.
class FormaDeGrade final : public TForm {
public:
    FormaDeGrade(TDataSource* ds, bool* gone) : gone_(gone)
    {
        resize(360, 160);
        grid = new TcxGrid(this);
        grid->SetBounds(4, 4, 350, 150);
        view = new TcxGridDBTableView(this, "view_Grade");
        TcxGridColumn* c = view->CreateColumn("view_GradeSERIE");
        c->SetFieldName("SERIE");
        view->DataController()->SetDataSource(ds);
        grid->SetView(view);
    }
    ~FormaDeGrade() override { *gone_ = true; }
    TcxGrid* grid;
    TcxGridDBTableView* view;

private:
    bool* gone_;
};

TEST_F(GridViews, AFormBeingDestroyedNoLongerAsksItsHandlersWhileItsDialogHides)
{
    Q_Nota.Open();
    bool gone = false;
    int askedAfterGone = 0, asked = 0;
    TForm lista;  // the window the clerk came from, active again when the form goes
    lista.resize(200, 100);
    showActive(&lista);
    auto* f = new FormaDeGrade(&DS_Nota, &gone);
    f->view->OnEditing = [&](TcxGridTableView*, int, TcxGridColumn*, bool&) { ++(gone ? askedAfterGone : asked); };
    showActive(f);
    QTableView* t = f->grid->Table();
    t->setFocus();
    t->setCurrentIndex(t->model()->index(1, t->model()->columnCount() - 1));
    EXPECT_GT(asked, 0) << "the handler is asked while the form is whole";
    // A change the grid has not shown yet, then the form goes: hiding the active dialog moves the
    // focus away from the table, which must not reload the rows through the handler.
    Q_Nota.Close();
    Q_Nota.Open();
    delete f;
    EXPECT_TRUE(gone);
    EXPECT_EQ(askedAfterGone, 0);
}

} // namespace
