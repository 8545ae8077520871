// The data-aware controls and grids on a real engine session: a clerk scrolls an invoice list,
// types into the bound fields, leaves them, and sees the grid follow.
#include "db_fixture.h"

#include "platform/core/exceptions.h"
#include "platform/ui/cxgrid_db.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/grids.h"

#include <QDir>
#include <QHeaderView>
#include <QTableView>

using namespace korvel;
using namespace korvel::ui;
using korvel::test::showActive;

namespace {

class DataControls : public korvel::test::DbUiTest {
protected:
    // A grid of the invoices on a small form, its first column the document's number.
    static TDBGrid* gradeDeNotas(TForm& f)
    {
        f.resize(400, 180);
        auto* grid = new TDBGrid(&f);
        grid->SetBounds(4, 4, 390, 170);
        grid->AddColumn("NOTA_ENTRADA", "Documento", 80);
        return grid;
    }
};

// The header of an invoice as a record-edit form shows it.
struct Cabecalho : TForm {
    TDBEdit* DBEdit_Serie = new TDBEdit(this);
    TDBEdit* DBEdit_Nota = new TDBEdit(this);
    TDBEdit* DBEdit_Valor = new TDBEdit(this);
    TcxDBDateEdit* cxDBDateEmissao = new TcxDBDateEdit(this);
    TDBCheckBox* DBChk_Importada = new TDBCheckBox(this);
    TDBRadioGroup* DBRg_Situacao = new TDBRadioGroup(this);
    TDBLookupComboBox* DBLk_Empresa = new TDBLookupComboBox(this);
    TDBMemo* DBMemo_Obs = new TDBMemo(this);
    TcxDBCurrencyEdit* cxDBValor = new TcxDBCurrencyEdit(this);
    TDBText* DBText_Seq = new TDBText(this);
    QStringList log;

    explicit Cabecalho(TDataSource* ds, TDataSource* empresas = nullptr)
    {
        setObjectName("F_Cabecalho");
        SetCaption("Detalhes Nota Entrada");
        resize(560, 260);
        struct Place {
            TControl* c;
            const char* name;
            const char* field;
            QRect r;
        };
        const Place places[] = {
            {DBEdit_Serie, "DBEdit_Serie", "SERIE", {90, 12, 60, 22}},
            {DBEdit_Nota, "DBEdit_Nota", "NOTA_ENTRADA", {90, 40, 100, 22}},
            {DBEdit_Valor, "DBEdit_Valor", "VALOR_TOTAL", {90, 68, 100, 22}},
            {cxDBDateEmissao, "cxDBDateEmissao", "DATA_EMISSAO", {90, 96, 110, 22}},
            {DBChk_Importada, "DBChk_Importada", "IMPORTADA", {220, 12, 120, 22}},
            {DBRg_Situacao, "DBRg_Situacao", "SITUACAO", {220, 40, 160, 80}},
            {DBLk_Empresa, "DBLk_Empresa", "CODIGO_EMPRESA", {90, 128, 200, 22}},
            {DBMemo_Obs, "DBMemo_Obs", "OBSERVACOES", {90, 160, 290, 60}},
            {cxDBValor, "cxDBValor", "VALOR_TOTAL", {400, 12, 120, 22}},
            {DBText_Seq, "DBText_Seq", "SEQUENCIAL_NOTA_ENTRADA", {400, 44, 60, 22}},
        };
        for (const Place& p : places) {
            p.c->Widget()->setObjectName(p.name);
            p.c->SetBounds(p.r.x(), p.r.y(), p.r.width(), p.r.height());
            auto* b = dynamic_cast<TDBControlBinding*>(p.c);
            b->SetDataSource(ds);
            b->SetDataField(p.field);
        }
        const char* labels[][2] = {{"Série", "16"}, {"Nota", "44"}, {"Valor Total", "72"}, {"Emissão", "100"}, {"Empresa", "132"}, {"Observação", "164"}};
        for (auto& l : labels) {
            auto* lab = new TLabel(this);
            lab->SetCaption(QString::fromUtf8(l[0]));
            lab->move(10, QByteArray(l[1]).toInt());
        }
        DBChk_Importada->SetCaption("Importada");
        DBChk_Importada->SetValueChecked("1");
        DBChk_Importada->SetValueUnchecked("0");
        DBChk_Importada->OnClick = [this](QObject*) { log << "click importada"; };
        DBRg_Situacao->SetCaption("Situação");
        DBRg_Situacao->SetItems({"Aberta", "Fechada", "Divergente"});
        DBRg_Situacao->SetValues({"A", "F", "D"});
        DBLk_Empresa->SetKeyField("CODIGO_EMPRESA");
        DBLk_Empresa->SetListField("NOME");
        DBLk_Empresa->SetListSource(empresas);
        DBEdit_Serie->OnExit = [this](QObject*) { log << "exit serie"; };
    }
};


TEST_F(DataControls, AnEditShowsItsFieldAndTypingThenLeavingWritesIt)
{
    Q_Nota.Open();
    Q_Nota.FieldByName("VALOR_TOTAL")->SetDisplayFormat(",0.00");
    Cabecalho f(&DS_Nota);
    showActive(&f);
    EXPECT_EQ(f.DBEdit_Serie->Text(), "1");
    EXPECT_EQ(f.DBEdit_Valor->Text(), "150,50") << "display text while the focus is elsewhere";
    EXPECT_EQ(f.DBText_Seq->text(), "1");
    EXPECT_EQ(f.DBMemo_Obs->Text(), "Entrega parcial");
    EXPECT_EQ(f.cxDBValor->Text(), "150,50");

    f.DBEdit_Valor->SetFocus();
    EXPECT_EQ(f.DBEdit_Valor->Text(), "150,5") << "the edit text once entered";
    f.DBEdit_Serie->SetFocus();
    f.DBEdit_Serie->selectAll();
    QTest::keyClicks(f.DBEdit_Serie, "U2");
    EXPECT_EQ(Q_Nota.State(), dsEdit) << "typing puts the dataset into edit";
    EXPECT_EQ(field("SERIE"), "1") << "the field keeps its value until the edit is left";
    f.log.clear();
    QTest::keyClick(f.DBEdit_Serie, Qt::Key_Tab);
    EXPECT_EQ(field("SERIE"), "U2");
    EXPECT_EQ(f.log, QStringList{"exit serie"}) << "the field is written before the exit handler";
    EXPECT_EQ(f.ActiveControl(), f.DBEdit_Nota);

    // Scrolling posts the row to the cache and shows the next one; back again shows the change.
    Q_Nota.Next();
    EXPECT_EQ(Q_Nota.State(), dsBrowse);
    EXPECT_EQ(f.DBEdit_Serie->Text(), "1");
    EXPECT_EQ(f.DBEdit_Nota->Text(), "101");
    EXPECT_EQ(f.DBMemo_Obs->Text(), "");
    Q_Nota.Prior();
    EXPECT_EQ(f.DBEdit_Serie->Text(), "U2");
    // A change made in the dataset by code reaches the control at once.
    Q_Nota.Edit();
    Q_Nota.FieldByName("NOTA_ENTRADA")->SetAsInteger(555);
    EXPECT_EQ(f.DBEdit_Nota->Text(), "555");
    Q_Nota.Cancel();
    EXPECT_EQ(f.DBEdit_Nota->Text(), "100");

    // Written on the explicit update step too, and on a post while the edit still has the focus.
    f.DBEdit_Nota->SetFocus();
    f.DBEdit_Nota->selectAll();
    QTest::keyClicks(f.DBEdit_Nota, "321");
    Q_Nota.Post();
    EXPECT_EQ(Q_Nota.FieldByName("NOTA_ENTRADA")->AsInteger(), 321);
    f.DBEdit_Nota->SetText("322");
    EXPECT_EQ(Q_Nota.State(), dsEdit) << "a change by code puts the dataset into edit as well";
    f.DBEdit_Nota->UpdateRecord();
    EXPECT_EQ(Q_Nota.FieldByName("NOTA_ENTRADA")->AsInteger(), 322);
    Q_Nota.Post();
    Q_Nota.ApplyUpdates();
    Q_Nota.CommitUpdates();
    EXPECT_EQ(stored("SELECT SERIE || '/' || NOTA_ENTRADA FROM KORVEL_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 1"), "U2/322");
}

// The field a bound edit shows is the one its name finds now: after the query is reopened on
// other columns, after the edit is given another field name or another data source, and once
// the name finds no field at all.
// An empty masked date edit takes the digits from its first position wherever the clerk clicks
// into it, and leaving it with Tab writes the date typed.
TEST_F(DataControls, AClickIntoAnEmptyMaskedDateStartsTheDateAtItsFirstPosition)
{
    Q_Nota.Open();
    ASSERT_TRUE(Q_Nota.Locate("SEQUENCIAL_NOTA_ENTRADA", Variant(3)));
    ASSERT_TRUE(Q_Nota.FieldByName("DATA_EMISSAO")->IsNull());
    TForm f;
    f.resize(300, 100);
    auto* data = new TDBDateEdit(&f);
    auto* nota = new TDBEdit(&f);
    data->SetBounds(10, 10, 110, 22);
    nota->SetBounds(10, 40, 110, 22);
    for (auto [c, campo] : {std::pair<TDBControlBinding*, const char*>{data, "DATA_EMISSAO"}, {nota, "NOTA_ENTRADA"}}) {
        c->SetDataSource(&DS_Nota);
        c->SetDataField(campo);
    }
    showActive(&f);
    // Where in the edit the mouse is pressed: the first position, the middle, past the text.
    for (const int x : {3, 55, 105}) {
        SCOPED_TRACE(x);
        nota->SetFocus();
        Q_Nota.Edit();
        Q_Nota.FieldByName("DATA_EMISSAO")->Clear();
        QTest::mouseClick(data, Qt::LeftButton, {}, QPoint(x, 11));
        ASSERT_TRUE(data->hasFocus());
        EXPECT_EQ(data->cursorPosition(), 0);
        QTest::keyClicks(data, "15012026");
        QTest::keyClick(data, Qt::Key_Tab);
        EXPECT_EQ(field("DATA_EMISSAO"), "15/01/2026");
    }
    // A date already there: the click puts the caret where the mouse was, to change a digit.
    QTest::mouseClick(data, Qt::LeftButton, {}, QPoint(105, 11));
    EXPECT_GT(data->cursorPosition(), 0);
}

TEST_F(DataControls, ABoundEditFindsItsFieldAgainWhenTheColumnsOrTheSourceChange)
{
    TForm f;
    auto* e = new TDBEdit(&f);
    e->SetDataSource(&DS_Nota);
    e->SetDataField(QStringLiteral("SERIE"));
    Q_Nota.Open();
    TQuery outra(nullptr);
    outra.SetDatabaseName(QStringLiteral("Data_Base"));
    outra.SQL().Add(QStringLiteral("SELECT 'Z9' SERIE FROM DUAL"));
    TDataSource dsOutra(nullptr);
    dsOutra.SetDataSet(&outra);
    outra.Open();
    struct Passo {
        const char* sql;    // the query reopened on this text, when given
        const char* campo;  // the edit given this field name, when given
        TDataSource* fonte; // the edit moved to this source, when given
        const char* texto;
        bool temCampo;
    };
    const Passo passos[] = {
        {nullptr, nullptr, nullptr, "1", true},
        {"SELECT N.NOTA_ENTRADA, 'X' || N.SERIE SERIE FROM KORVEL_MAT.NOTA_ENTRADA N ORDER BY N.SEQUENCIAL_NOTA_ENTRADA", nullptr, nullptr, "X1", true},
        {nullptr, "NOTA_ENTRADA", nullptr, "100", true},
        {"SELECT N.SERIE FROM KORVEL_MAT.NOTA_ENTRADA N ORDER BY N.SEQUENCIAL_NOTA_ENTRADA", nullptr, nullptr, "", false},
        {nullptr, "SERIE", nullptr, "1", true},
        {nullptr, nullptr, &dsOutra, "Z9", true},
        {nullptr, nullptr, &DS_Nota, "1", true},
    };
    int n = 0;
    for (const Passo& p : passos) {
        SCOPED_TRACE(n++);
        if (p.sql) {
            Q_Nota.Close();
            Q_Nota.SQL().Clear();
            Q_Nota.SQL().Add(QString::fromLatin1(p.sql));
            Q_Nota.Open();
        }
        if (p.campo)
            e->SetDataField(QString::fromLatin1(p.campo));
        if (p.fonte)
            e->SetDataSource(p.fonte);
        EXPECT_EQ(e->Field() != nullptr, p.temCampo);
        if (p.temCampo) {
            EXPECT_EQ(e->Field(), e->Field()->DataSet()->FindField(e->DataField()));
        }
        EXPECT_EQ(e->Text(), QString::fromLatin1(p.texto));
    }
}

TEST_F(DataControls, ANewMaskOnABoundEditIsNoTypedChange)
{
    Q_Nota.Open();
    Cabecalho f(&DS_Nota);
    showActive(&f);
    Q_Nota.Edit();
    // A form that switches the mask of a plate or a series while showing a record.
    f.DBEdit_Serie->SetEditMask(QStringLiteral(">LLL;0; "));
    EXPECT_FALSE(ControlsHoldChange(&Q_Nota)) << "a reshaped text is not a typed one";
    EXPECT_FALSE(f.DBEdit_Serie->FieldModified());
    f.DBEdit_Serie->SetEditMask(QString());
    EXPECT_EQ(f.DBEdit_Serie->Text(), "1");

    // A text the clerk typed is kept through a new mask and still counts.
    f.DBEdit_Serie->SetFocus();
    f.DBEdit_Serie->selectAll();
    QTest::keyClicks(f.DBEdit_Serie, "AB");
    f.DBEdit_Serie->SetEditMask(QStringLiteral(">LL;0; "));
    EXPECT_TRUE(ControlsHoldChange(&Q_Nota));
    EXPECT_EQ(f.DBEdit_Serie->Text(), "AB");
    Q_Nota.Cancel();
}

TEST_F(DataControls, AChoiceNotYetWrittenSurvivesANewFormatOfAnotherField)
{
    Q_Nota.Open();
    Cabecalho f(&DS_Nota);
    showActive(&f);
    f.DBEdit_Nota->SetFocus();
    // A choice made by code, its group never focused: it is written with the record.
    f.DBRg_Situacao->SetItemIndex(2);
    EXPECT_TRUE(f.DBRg_Situacao->FieldModified());
    Q_Nota.FieldByName("VALOR_TOTAL")->SetDisplayFormat(",0.000");
    EXPECT_EQ(f.DBRg_Situacao->ItemIndex(), 2) << "the new format does not drop the choice";
    EXPECT_EQ(f.DBEdit_Valor->Text(), "150,500") << "the other field shows its new format";
    Q_Nota.Post();
    EXPECT_EQ(field("SITUACAO"), "D");
}

// A control shows its own field's format at every change of it, back and forth; the format of
// another field leaves the control as it shows.
TEST_F(DataControls, EachNewFormatOfTheBoundFieldShowsAndAnotherFieldsLeavesTheControl)
{
    Q_Nota.Open();
    Cabecalho f(&DS_Nota);
    showActive(&f);
    const std::pair<const char*, const char*> formatos[] = {{",0.000", "150,500"}, {",0.00", "150,50"}, {",0.000", "150,500"}, {"", "150,5"}};
    for (const auto& [formato, texto] : formatos) {
        Q_Nota.FieldByName("VALOR_TOTAL")->SetDisplayFormat(QString::fromLatin1(formato));
        EXPECT_EQ(f.DBEdit_Valor->Text(), texto) << formato;
        EXPECT_EQ(f.DBEdit_Serie->Text(), "1") << formato;
    }
    Q_Nota.FieldByName("SERIE")->SetDisplayFormat(QStringLiteral("0"));
    EXPECT_EQ(f.DBEdit_Valor->Text(), "150,5");
}

TEST_F(DataControls, ARefusedValueKeepsTheFocusAndStaysInTheEdit)
{
    Q_Nota.Open();
    Q_Nota.FieldByName("SERIE")->OnValidate = [](TField* f) {
        if (f->AsString() == "ZZ")
            throw korvel::Exception("Série inválida.");
    };
    Cabecalho f(&DS_Nota);
    showActive(&f);
    struct Case {
        TDBEdit* edit;
        const char* typed;
        const char* message;
    };
    const Case cases[] = {
        {f.DBEdit_Serie, "ZZ", "Série inválida."},
        {f.DBEdit_Nota, "12a", "is not a valid"},  // a number field refuses the text
    };
    for (const Case& c : cases) {
        c.edit->SetFocus();
        c.edit->selectAll();
        QTest::keyClicks(c.edit, c.typed);
        {
            UiScript script;
            script.ExpectMessage(c.message, mrOk);
            QTest::keyClick(c.edit, Qt::Key_Tab);
        }
        EXPECT_EQ(f.ActiveControl(), c.edit) << c.typed;
        EXPECT_EQ(c.edit->Text(), QString(c.typed)) << "the refused text stays for correction";
        EXPECT_TRUE(c.edit->FieldModified());
        // A post refuses as well and leaves the row in edit.
        EXPECT_THROW(Q_Nota.Post(), std::exception);
        EXPECT_EQ(Q_Nota.State(), dsEdit);
        c.edit->selectAll();
        QTest::keyClicks(c.edit, "9");
        QTest::keyClick(c.edit, Qt::Key_Tab);
        EXPECT_NE(f.ActiveControl(), c.edit);
    }
    EXPECT_EQ(field("SERIE"), "9");
    EXPECT_EQ(field("NOTA_ENTRADA"), "9");

    // A dataset that cannot be edited keeps what it holds.
    Q_Nota.Cancel();
    TQuery ro;
    ro.SetDatabaseName("Data_Base");
    ro.SQL().Add("SELECT SERIE FROM KORVEL_MAT.NOTA_ENTRADA ORDER BY 1");
    ro.Open();
    TDataSource dsRo;
    dsRo.SetDataSet(&ro);
    f.DBEdit_Serie->SetDataSource(&dsRo);
    f.DBEdit_Serie->SetFocus();
    {
        UiScript script;
        script.ExpectMessage("read-only", mrOk);
        QTest::keyClicks(f.DBEdit_Serie, "X");
    }
    EXPECT_EQ(f.DBEdit_Serie->Text(), "1");
    EXPECT_EQ(ro.State(), dsBrowse);
    f.DBEdit_Serie->SetDataSource(nullptr);
}

TEST_F(DataControls, ChoiceControlsAndEditorsWriteTheirValues)
{
    TQuery Q_Empresa;
    Q_Empresa.SetDatabaseName("Data_Base");
    Q_Empresa.SQL().Add("SELECT CODIGO_EMPRESA, NOME FROM KORVEL_FIS.EMPRESA ORDER BY CODIGO_EMPRESA");
    TDataSource DS_Empresa;
    DS_Empresa.SetDataSet(&Q_Empresa);
    Q_Empresa.Open();
    Q_Nota.Open();
    Cabecalho f(&DS_Nota, &DS_Empresa);
    showActive(&f);
    EXPECT_TRUE(f.DBChk_Importada->Checked());
    EXPECT_EQ(f.DBRg_Situacao->ItemIndex(), 0);
    EXPECT_EQ(f.DBLk_Empresa->currentText(), QString::fromUtf8("Frigorífico Matriz"));
    EXPECT_EQ(f.cxDBDateEmissao->Date(), EncodeDate(2024, 1, 10));
    f.log.clear();
    Q_Nota.Next();
    EXPECT_FALSE(f.DBChk_Importada->Checked()) << "'0' is unticked";
    EXPECT_EQ(f.log, QStringList{"click importada"}) << "following the row clicks the box, as a change by code does";
    EXPECT_EQ(f.DBRg_Situacao->ItemIndex(), 1);
    EXPECT_EQ(f.DBLk_Empresa->currentText(), "Filial Oeste");
    Q_Nota.Next();
    EXPECT_FALSE(f.DBChk_Importada->Checked()) << "null is unticked";
    EXPECT_TRUE(f.cxDBDateEmissao->IsEmpty());
    EXPECT_TRUE(f.cxDBValor->Text().isEmpty());

    // On the third row every control changes, and the explicit update step writes them all.
    f.DBChk_Importada->SetChecked(true);
    EXPECT_EQ(Q_Nota.State(), dsEdit);
    f.DBRg_Situacao->SetItemIndex(1);
    f.DBLk_Empresa->SetKeyValue(2);
    f.cxDBDateEmissao->SetDate(EncodeDate(2024, 2, 29));
    f.cxDBValor->SetValue(1234.5);
    f.DBMemo_Obs->SetText("Conferida");
    for (TDBControlBinding* b : std::initializer_list<TDBControlBinding*>{f.DBChk_Importada, f.DBRg_Situacao, f.DBLk_Empresa, f.cxDBDateEmissao, f.cxDBValor, f.DBMemo_Obs})
        b->UpdateRecord();
    EXPECT_EQ(field("IMPORTADA"), "1");
    EXPECT_EQ(field("SITUACAO"), "F");
    EXPECT_EQ(field("CODIGO_EMPRESA"), "2");
    EXPECT_DOUBLE_EQ(Q_Nota.FieldByName("DATA_EMISSAO")->AsDateTime(), EncodeDate(2024, 2, 29));
    EXPECT_DOUBLE_EQ(Q_Nota.FieldByName("VALOR_TOTAL")->AsFloat(), 1234.5);
    EXPECT_EQ(field("OBSERVACOES"), "Conferida");
    f.DBChk_Importada->SetChecked(false);
    f.DBChk_Importada->UpdateRecord();
    EXPECT_EQ(field("IMPORTADA"), "0");
    f.cxDBValor->SetText("");
    f.cxDBValor->UpdateRecord();
    EXPECT_TRUE(Q_Nota.FieldByName("VALOR_TOTAL")->IsNull()) << "an empty number editor is Null";
    Q_Nota.Cancel();
    EXPECT_EQ(f.DBMemo_Obs->Text(), "") << "a cancel shows the stored values again";
    EXPECT_FALSE(f.DBChk_Importada->Checked());
}

// A date typed into a bound date edit reaches its field when Tab leaves it: over a date, into an
// empty one with the slashes, and cleared back to Null.
TEST_F(DataControls, ADateTypedIntoABoundDateEditReachesItsFieldOnTab)
{
    Q_Nota.Open();
    Cabecalho f(&DS_Nota);
    QWidget::setTabOrder(f.cxDBDateEmissao, f.DBEdit_Serie);
    showActive(&f);
    const auto digitaESai = [&](const QString& texto) {
        f.cxDBDateEmissao->SetFocus();
        QApplication::processEvents();
        f.cxDBDateEmissao->selectAll();
        if (texto.isEmpty())
            QTest::keyClick(f.cxDBDateEmissao, Qt::Key_Backspace);
        QTest::keyClicks(f.cxDBDateEmissao, texto);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(f.ActiveControl(), f.DBEdit_Serie) << "Tab leaves the date for the next field";
    };
    EXPECT_EQ(f.cxDBDateEmissao->displayText(), "10/01/2024");
    f.cxDBDateEmissao->SetFocus();
    f.cxDBDateEmissao->selectAll();
    QTest::keyClicks(f.cxDBDateEmissao, "0503");
    EXPECT_EQ(Q_Nota.State(), dsEdit) << "typing puts the dataset into edit";
    EXPECT_DOUBLE_EQ(Q_Nota.FieldByName("DATA_EMISSAO")->AsDateTime(), EncodeDate(2024, 1, 10)) << "written when the edit is left";
    digitaESai("05032024");
    EXPECT_DOUBLE_EQ(Q_Nota.FieldByName("DATA_EMISSAO")->AsDateTime(), EncodeDate(2024, 3, 5));
    Q_Nota.Post();

    Q_Nota.Next();
    Q_Nota.Next();
    ASSERT_TRUE(f.cxDBDateEmissao->IsEmpty());
    digitaESai("19/12/2026");
    EXPECT_DOUBLE_EQ(Q_Nota.FieldByName("DATA_EMISSAO")->AsDateTime(), EncodeDate(2026, 12, 19));
    EXPECT_EQ(f.cxDBDateEmissao->displayText(), "19/12/2026");
    digitaESai(QString());
    EXPECT_TRUE(Q_Nota.FieldByName("DATA_EMISSAO")->IsNull()) << "a date cleared is Null";
    Q_Nota.Cancel();
}

TEST_F(DataControls, BoundViewShowsTheRowsFollowsTheDatasetBothWaysAndSumsItsFooter)
{
    Q_Nota.Open();
    Q_Nota.FieldByName("VALOR_TOTAL")->SetDisplayFormat("###,###,##0.00");
    TForm f;
    f.resize(420, 200);
    auto* grid = new TcxGrid(&f);
    grid->SetBounds(4, 4, 410, 190);
    TcxGridDBBandedTableView view(&f, "view_NotasEntrada");
    view.CreateBand("Nota");
    auto col = [&](const char* name, const char* caption, const char* fieldName) {
        TcxGridColumn* c = view.CreateColumn(name);
        c->SetCaption(caption);
        c->SetFieldName(fieldName);
        return c;
    };
    col("view_NotasEntradaNOTA_ENTRADA", "Documento", "NOTA_ENTRADA");
    col("view_NotasEntradaSERIE", "Série", "SERIE");
    TcxGridColumn* valor = col("view_NotasEntradaVALOR_TOTAL", "Valor Total", "VALOR_TOTAL");
    TcxGridColumn* situacao = col("view_NotasEntradaSITUACAO", "Situação", "SITUACAO");
    situacao->SetVisible(false);
    valor->SetFooterSummary(skSum, ",0.00");
    view.SetShowFooter(true);
    view.DataController()->SetDataSource(&DS_Nota);
    QStringList focusLog;
    view.OnFocusedRecordChanged = [&](TcxGridTableView*, int before, int now) { focusLog << QString("%1>%2").arg(before).arg(now); };
    view.OnGetContentStyle = [&](TcxGridTableView* v, int record, TcxGridColumn*, TcxCellStyle& style) {
        if (v->DataController()->Values(record, situacao->Index()).AsString() == "D")
            style.TextColor = QColor(Qt::red);
    };
    grid->SetView(&view);
    showActive(&f);

    QAbstractItemModel* m = grid->Table()->model();
    ASSERT_EQ(m->rowCount(), 3);
    ASSERT_EQ(m->columnCount(), 3);
    EXPECT_EQ(m->index(0, 2).data().toString(), "150,50") << "the field's display format";
    EXPECT_EQ(m->index(2, 2).data().toString(), "");
    EXPECT_EQ(m->index(2, 0).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::red)) << "a hidden column's value colours the row";
    EXPECT_FALSE(m->index(0, 0).data(Qt::ForegroundRole).isValid());
    EXPECT_EQ(view.FooterSummaryText(valor), "170,50");
    EXPECT_EQ(grid->Table()->currentIndex().row(), 0);

    // The dataset scrolls: the grid follows; the user picks a row: the dataset follows.
    Q_Nota.Last();
    EXPECT_EQ(grid->Table()->currentIndex().row(), 2);
    const QRect cell = grid->Table()->visualRect(m->index(1, 1));
    QTest::mouseClick(grid->Table()->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(Q_Nota.RecNo(), 2);
    EXPECT_EQ(view.DataController()->FocusedRecordIndex(), 1);
    EXPECT_EQ(focusLog.last(), "2>1");

    // A changed value refreshes the rows and the footer.
    Q_Nota.Edit();
    Q_Nota.FieldByName("VALOR_TOTAL")->SetAsFloat(1000);
    EXPECT_EQ(m->index(1, 2).data().toString(), "1.000,00");
    Q_Nota.Post();
    EXPECT_EQ(view.FooterSummaryText(valor), "1.150,50");
    // A row that cannot be posted keeps the focus on it.
    Q_Nota.FieldByName("SERIE")->SetRequired(true);
    Q_Nota.Edit();
    Q_Nota.FieldByName("SERIE")->Clear();
    {
        UiScript script;
        script.ExpectMessage("must have a value", mrOk);
        QTest::mouseClick(grid->Table()->viewport(), Qt::LeftButton, {}, grid->Table()->visualRect(m->index(0, 0)).center());
    }
    EXPECT_EQ(Q_Nota.RecNo(), 2);
    EXPECT_EQ(grid->Table()->currentIndex().row(), 1);
    Q_Nota.Cancel();
    Q_Nota.Close();
    EXPECT_EQ(m->rowCount(), 0);
    EXPECT_EQ(view.FooterSummaryText(valor), "0,00");
}

// The burst of changes of one reopen (closed, opened, fields given their formats, as a list's
// after-open handler does) reloads the grid's rows once; whoever looks first, a paint or a reader
// of its rows, sees them as they are now.
TEST_F(DataControls, AReopenWithItsFormatsReloadsTheGridOnce)
{
    TForm f;
    f.resize(420, 200);
    auto* grid = new TcxGrid(&f);
    grid->SetBounds(4, 4, 410, 190);
    TcxGridDBTableView view(&f, "view_Notas");
    for (const char* field : {"NOTA_ENTRADA", "SERIE", "VALOR_TOTAL"})
        view.CreateColumn(QStringLiteral("col") + field)->SetFieldName(field);
    view.DataController()->SetDataSource(&DS_Nota);
    grid->SetView(&view);
    Q_Nota.Open();
    showActive(&f);
    QAbstractItemModel* m = grid->Table()->model();
    int reloads = 0;
    QObject::connect(m, &QAbstractItemModel::modelReset, [&] { ++reloads; });
    QObject::connect(m, &QAbstractItemModel::headerDataChanged, [&] { ++reloads; });
    const struct {
        const char* what;
        std::function<void()> look;   // the first look at the grid after the reopen
        int rows;
    } cases[] = {
        {"painted", [&] { grid->grab(); }, 3},
        {"rows read", [&] { EXPECT_EQ(m->rowCount(), 3); }, 3},
        {"after the events", [&] { QApplication::processEvents(); }, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        reloads = 0;
        Q_Nota.Close();
        Q_Nota.Open();
        for (const char* field : {"NOTA_ENTRADA", "SERIE", "VALOR_TOTAL"})
            Q_Nota.FieldByName(field)->SetDisplayFormat(field == QLatin1String("VALOR_TOTAL") ? "###,##0.00" : "0");
        c.look();
        EXPECT_EQ(reloads, 1);
        EXPECT_EQ(m->rowCount(), c.rows);
        EXPECT_EQ(m->index(0, 2).data().toString(), "150,50") << "the format set after the open shows";
        QApplication::processEvents();
        grid->grab();
        EXPECT_EQ(reloads, 1) << "nothing reloads again once shown";
    }
    // A change after the rows were read is seen by the next reader.
    Q_Nota.Close();
    EXPECT_EQ(m->rowCount(), 0);
}

TEST_F(DataControls, DataGridShowsItsDataSourceAndKeepsColumnAndSelection)
{
    Q_Nota.Open();
    TForm f;
    auto* grid = gradeDeNotas(f);
    grid->AddColumn("SERIE", "Série", 50);
    grid->AddColumn("DATA_EMISSAO", "Emissão", 90);
    QStringList titles;
    grid->OnTitleClick = [&](TColumn* c) { titles << c->FieldName(); };
    grid->SetDataSource(&DS_Nota);
    showActive(&f);
    QAbstractItemModel* m = grid->model();
    ASSERT_EQ(m->rowCount(), 3);
    EXPECT_EQ(m->index(0, 2).data().toString(), "10/01/2024");
    EXPECT_EQ(m->index(2, 1).data().toString(), "U");

    grid->SetSelectedIndex(2);
    Q_Nota.Next();
    EXPECT_EQ(grid->currentIndex().row(), 1);
    EXPECT_EQ(grid->currentIndex().column(), 2) << "the selected column stays as the rows move";
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(m->index(2, 1)).center());
    EXPECT_EQ(Q_Nota.RecNo(), 3);
    EXPECT_EQ(grid->SelectedIndex(), 1);
    QTest::mouseClick(grid->horizontalHeader()->viewport(), Qt::LeftButton, {},
                      QPoint(grid->horizontalHeader()->sectionViewportPosition(0) + 10, 5));
    EXPECT_EQ(titles, QStringList{"NOTA_ENTRADA"});
    EXPECT_EQ(Q_Nota.RecNo(), 3) << "a title click does not move the row";

    grid->SetMultiSelect(true);
    grid->selectionModel()->select(m->index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    grid->selectionModel()->select(m->index(2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    EXPECT_EQ(grid->SelectedRows(), (QList<int>{0, 2}));
    grid->GotoSelectedRow(0);
    EXPECT_EQ(Q_Nota.RecNo(), 1);

    // A grid without columns shows every field, and follows a reopened dataset with other fields.
    auto* all = new TDBGrid(&f);
    all->SetDataSource(&DS_Nota);
    EXPECT_EQ(all->ColumnCount(), Q_Nota.FieldCount());
    Q_Nota.Close();
    Q_Nota.SQL().Clear();
    Q_Nota.SQL().Add("SELECT SERIE, COUNT(*) QTDE FROM KORVEL_MAT.NOTA_ENTRADA GROUP BY SERIE ORDER BY SERIE");
    Q_Nota.SetUpdateObject(nullptr);
    Q_Nota.Open();
    EXPECT_EQ(all->ColumnCount(), 2);
    EXPECT_EQ(all->model()->index(0, 1).data().toString(), "2");
}

// A reload rewrites every cell: a row that no longer qualifies for its colour, its bold font, its
// icon or its centring loses them, a changed value is read, and a number stays right-aligned.
TEST_F(DataControls, ADataGridReloadLeavesNoCellWithTheLookOfItsLastValue)
{
    Q_Nota.Open();
    TForm f;
    auto* grid = gradeDeNotas(f);
    grid->AddColumn("SITUACAO", "Situação", 60);
    grid->AddColumn("VALOR_TOTAL", "Valor", 90);
    korvel::TField* situacao = Q_Nota.FieldByName("SITUACAO");
    QPixmap marca(8, 8);
    marca.fill(Qt::red);
    grid->OnDrawColumnCell = [&](int linha, TColumn* coluna, TCustomDBGrid::TCellStyle& estilo) {
        if (Q_Nota.RowValue(linha, situacao).AsString() != "D")
            return;
        estilo.TextColor = Qt::red;
        estilo.Bold = true;
        estilo.Centered = coluna->FieldName() == "SITUACAO";
        estilo.Icon = QIcon(marca);
    };
    grid->SetDataSource(&DS_Nota);
    showActive(&f);
    QAbstractItemModel* m = grid->model();
    ASSERT_EQ(m->rowCount(), 3);
    const auto look = [&](int r, int c) {
        const QModelIndex i = m->index(r, c);
        return QStringList{i.data().toString(), i.data(Qt::ForegroundRole).value<QBrush>().color().name(),
                           QString::number(i.data(Qt::FontRole).value<QFont>().bold()),
                           QString::number(i.data(Qt::TextAlignmentRole).toInt()), QString::number(!i.data(Qt::DecorationRole).isNull())};
    };
    const QString direita = QString::number(int(Qt::AlignRight | Qt::AlignVCenter));
    const QString centro = QString::number(int(Qt::AlignCenter));
    EXPECT_EQ(look(2, 1), (QStringList{"D", "#ff0000", "1", centro, "1"}));
    EXPECT_EQ(look(0, 1), (QStringList{"A", "#000000", "0", "0", "0"}));
    EXPECT_EQ(look(0, 2)[3], direita);

    // The third invoice is settled and the first one becomes the divergent one.
    Q_Nota.Last();
    Q_Nota.Edit();
    situacao->SetAsString("F");
    Q_Nota.FieldByName("VALOR_TOTAL")->SetAsFloat(99);
    Q_Nota.Post();
    Q_Nota.First();
    Q_Nota.Edit();
    situacao->SetAsString("D");
    Q_Nota.Post();
    EXPECT_EQ(look(2, 1), (QStringList{"F", "#000000", "0", "0", "0"}));
    EXPECT_EQ(look(2, 2)[0], "99");
    EXPECT_EQ(look(2, 2)[3], direita) << "a number keeps its alignment without a style";
    EXPECT_EQ(look(0, 1), (QStringList{"D", "#ff0000", "1", centro, "1"}));
    EXPECT_EQ(look(0, 0)[3], direita) << "only the column the style centres";
}

TEST_F(DataControls, ScreenshotOfABoundHeaderAndGrid)
{
    TQuery Q_Empresa;
    Q_Empresa.SetDatabaseName("Data_Base");
    Q_Empresa.SQL().Add("SELECT CODIGO_EMPRESA, NOME FROM KORVEL_FIS.EMPRESA ORDER BY CODIGO_EMPRESA");
    TDataSource DS_Empresa;
    DS_Empresa.SetDataSet(&Q_Empresa);
    Q_Empresa.Open();
    Q_Nota.Open();
    Q_Nota.FieldByName("VALOR_TOTAL")->SetDisplayFormat("###,###,##0.00");
    Cabecalho f(&DS_Nota, &DS_Empresa);
    f.resize(560, 420);
    auto* grid = new TcxGrid(&f);
    grid->SetBounds(8, 236, 544, 176);
    TcxGridDBTableView view(&f, "cxGridNotasTV");
    const char* cols[][3] = {{"Documento", "NOTA_ENTRADA", "80"}, {"Série", "SERIE", "50"}, {"Emissão", "DATA_EMISSAO", "90"},
                             {"Valor Total", "VALOR_TOTAL", "110"}, {"Situação", "SITUACAO", "70"}};
    for (auto& c : cols) {
        TcxGridColumn* col = view.CreateColumn(QString("cx") + c[1]);
        col->SetCaption(QString::fromUtf8(c[0]));
        col->SetFieldName(c[1]);
        col->SetWidth(QByteArray(c[2]).toInt());
        if (QByteArray(c[1]) == "VALOR_TOTAL")
            col->SetFooterSummary(skSum, ",0.00");
    }
    view.SetShowFooter(true);
    view.DataController()->SetDataSource(&DS_Nota);
    grid->SetView(&view);
    Q_Nota.Next();
    const QString path = QDir(korvel::test::binaryDir()).filePath("screenshots/platform_ui_bound_form.png");
    ASSERT_TRUE(SaveScreenshot(&f, path));
    QImage shot(path);
    EXPECT_GE(shot.width(), 560);
}

// The plain and the Properties-style lookup combo boxes share their list and key handling; each
// is driven through its own names.

struct PlainLookup {
    using Box = TDBLookupComboBox;
    static void fields(Box* b, const char* key, const char* list)
    {
        b->SetKeyField(key);
        b->SetListField(list);
    }
    static Variant key(Box* b) { return b->KeyValue(); }
    static void setKey(Box* b, const Variant& k) { b->SetKeyValue(k); }
};

struct EditorLookup {
    using Box = TcxDBLookupComboBox;
    static void fields(Box* b, const char* key, const char* list)
    {
        b->SetKeyFieldNames(key);
        b->SetListFieldNames(list);
    }
    static Variant key(Box* b) { return b->EditValue(); }
    static void setKey(Box* b, const Variant& k) { b->SetEditValue(k); }
};

template <class T>
class LookupCombos : public korvel::test::DbUiTest {};
using LookupKinds = ::testing::Types<PlainLookup, EditorLookup>;
TYPED_TEST_SUITE(LookupCombos, LookupKinds);


TYPED_TEST(LookupCombos, KeepTheirKeyAcrossAListRefreshAndWriteItIntoTheField)
{
    TQuery Q_Empresa;
    Q_Empresa.SetDatabaseName("Data_Base");
    Q_Empresa.SQL().Add("SELECT CODIGO_EMPRESA, NOME FROM KORVEL_FIS.EMPRESA ORDER BY CODIGO_EMPRESA");
    TDataSource DS_Empresa;
    DS_Empresa.SetDataSet(&Q_Empresa);
    Q_Empresa.Open();
    TForm form;
    auto* box = new typename TypeParam::Box(&form);
    TypeParam::fields(box, "CODIGO_EMPRESA", "NOME");
    box->SetListSource(&DS_Empresa);
    ASSERT_EQ(box->count(), 2);

    // Unbound, the box keeps its own key, also when the list is read again.
    EXPECT_TRUE(TypeParam::key(box).IsNull());
    TypeParam::setKey(box, 2);
    EXPECT_EQ(box->currentText(), "Filial Oeste");
    TypeParam::fields(box, "CODIGO_EMPRESA", "CODIGO_EMPRESA");
    EXPECT_EQ(box->currentText(), "2") << "a new list field shows the same row by its new text";
    EXPECT_EQ(TypeParam::key(box).AsString(), "2");
    TypeParam::fields(box, "CODIGO_EMPRESA", "NOME");
    TypeParam::setKey(box, 99);
    EXPECT_TRUE(TypeParam::key(box).IsNull()) << "a key not in the list shows no row";
    EXPECT_EQ(box->currentIndex(), -1);

    // Bound, it follows the row and a chosen key reaches the field on the update step.
    this->Q_Nota.Open();
    box->SetDataSource(&this->DS_Nota);
    box->SetDataField("CODIGO_EMPRESA");
    EXPECT_EQ(box->currentText(), QString::fromUtf8("Frigorífico Matriz"));
    this->Q_Nota.Next();
    EXPECT_EQ(box->currentText(), "Filial Oeste");
    EXPECT_EQ(TypeParam::key(box).AsString(), "2");
    TypeParam::setKey(box, 1);
    EXPECT_EQ(this->Q_Nota.State(), dsEdit);
    EXPECT_EQ(this->field("CODIGO_EMPRESA"), "2") << "the field changes on the update step only";
    EXPECT_EQ(TypeParam::key(box).AsString(), "1") << "the pending key is the box's";
    box->UpdateRecord();
    EXPECT_EQ(this->field("CODIGO_EMPRESA"), "1");
    Q_Empresa.Close();
    Q_Empresa.Open();
    EXPECT_EQ(box->currentText(), QString::fromUtf8("Frigorífico Matriz")) << "a refreshed list shows the field's key";
    this->Q_Nota.Cancel();
    EXPECT_EQ(box->currentText(), "Filial Oeste");
    box->SetDataSource(nullptr);
}

// Both data-aware radio groups pick the item by its value, or by its caption where it has none.
TEST_F(DataControls, RadioGroupsShowTheItemWhoseValueIsTheField)
{
    Q_Nota.Open();
    TForm form;
    auto* plain = new TDBRadioGroup(&form);
    auto* editor = new TcxDBRadioGroup(&form);
    plain->SetItems({"A", "Fechada", "Divergente"});
    editor->SetItems({"A", "Fechada", "Divergente"});
    // The first item has no value of its own: its caption "A" is its value.
    plain->SetValues({});
    editor->SetValues({});
    for (TDBControlBinding* b : std::initializer_list<TDBControlBinding*>{plain, editor}) {
        b->SetDataSource(&DS_Nota);
        b->SetDataField("SITUACAO");
    }
    EXPECT_EQ(plain->ItemIndex(), 0);
    EXPECT_EQ(editor->ItemIndex(), 0);
    plain->SetValues({"X", "F"});
    editor->SetValues({"X", "F"});
    EXPECT_EQ(plain->ItemIndex(), -1) << "'A' is no item's value once the first has its own";
    EXPECT_EQ(editor->ItemIndex(), -1);
    Q_Nota.Next();
    EXPECT_EQ(plain->ItemIndex(), 1);
    EXPECT_EQ(editor->ItemIndex(), 1);
    plain->SetItemIndex(0);
    plain->UpdateRecord();
    EXPECT_EQ(field("SITUACAO"), "X");
    EXPECT_EQ(editor->ItemIndex(), 0) << "the other group follows the written field";
    Q_Nota.Cancel();
    plain->SetReadOnly(true);
    editor->SetPropertiesReadOnly(true);
    for (TCustomRadioGroup* g : std::initializer_list<TCustomRadioGroup*>{plain, editor})
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(g->Buttons(i)->testAttribute(Qt::WA_TransparentForMouseEvents)) << "a read-only group takes no click";
    plain->SetReadOnly(false);
    editor->SetPropertiesReadOnly(false);
    EXPECT_FALSE(plain->Buttons(2)->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_FALSE(editor->Buttons(2)->testAttribute(Qt::WA_TransparentForMouseEvents));
    for (TDBControlBinding* b : std::initializer_list<TDBControlBinding*>{plain, editor})
        b->SetDataSource(nullptr);
}

// A read-only combo box or lookup editor keeps its row under the keys; writable, Down moves it.
TEST_F(DataControls, ReadOnlyComboBoxesDropTheKeysThatWouldChangeTheirRow)
{
    TQuery Q_Empresa;
    Q_Empresa.SetDatabaseName("Data_Base");
    Q_Empresa.SQL().Add("SELECT CODIGO_EMPRESA, NOME FROM KORVEL_FIS.EMPRESA ORDER BY CODIGO_EMPRESA");
    TDataSource DS_Empresa;
    DS_Empresa.SetDataSet(&Q_Empresa);
    Q_Empresa.Open();
    TForm form;
    auto* combo = new TComboBox(&form);
    combo->SetItems({"Aberta", "Fechada"});
    combo->SetItemIndex(0);
    auto* lookup = new TcxDBLookupComboBox(&form);
    lookup->SetKeyFieldNames("CODIGO_EMPRESA");
    lookup->SetListFieldNames("NOME");
    lookup->SetListSource(&DS_Empresa);
    lookup->SetEditValue(1);
    const auto press = [](QWidget* w, int key) {
        QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    };
    combo->SetReadOnly(true);
    lookup->SetPropertiesReadOnly(true);
    for (QComboBox* box : std::initializer_list<QComboBox*>{combo, lookup}) {
        press(box, Qt::Key_Down);
        EXPECT_EQ(box->currentIndex(), 0);
    }
    combo->SetReadOnly(false);
    lookup->SetPropertiesReadOnly(false);
    for (QComboBox* box : std::initializer_list<QComboBox*>{combo, lookup}) {
        press(box, Qt::Key_Down);
        EXPECT_EQ(box->currentIndex(), 1);
    }
}

} // namespace
