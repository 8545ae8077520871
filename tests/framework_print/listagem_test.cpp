// Listings of browse forms: a supplier list printed from its grid, read back from the PDF, and
// the listing's column rules (landscape switch, dropped and hidden columns, alignment) over the
// grid kinds the browse forms use.
#include "module_fixture.h"
#include "ui_test_support.h"

#include "framework/bases/C_EntryGrid2.h"
#include "framework/bases/data_controls.h"
#include "framework/print/U_Listagem.h"
#include "framework/print/U_Listagem5.h"
#include "platform/data/memtable.h"
#include "platform/data/query.h"
#include "platform/oracle/engine.h"
#include "platform/report/preview.h"
#include "platform/ui/cxgrid_db.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>

using namespace korvel;
using namespace korvel::framework;
using namespace korvel::report;
using namespace korvel::ui;

namespace {

// A supplier list on the older browse base, as a derived screen builds it.
class TF_TesteFornecedores : public TF_EntryGrid2 {
public:
    // Builds the query, the data source and the grid, then hands the query and the grid to the
    // base through MainTable and Grid. Printing starts from Grid, as the test that clears it
    // shows.
    TF_TesteFornecedores() : TF_EntryGrid2(nullptr)
    {
        setObjectName(QStringLiteral("F_TesteFornecedores"));
        SetCaption(QStringLiteral("Fornecedores"));
        Q_Fornecedor = new TQuery(this);
        Q_Fornecedor->SetDatabaseName(QStringLiteral("Data_Base"));
        Q_Fornecedor->SQL().Add(QStringLiteral("SELECT CODIGO_FORNECEDOR, RAZAO_SOCIAL, CGC, CIDADE, UF"));
        Q_Fornecedor->SQL().Add(QStringLiteral("  FROM KORVEL_MAT.FORNECEDOR"));
        Q_Fornecedor->SQL().Add(QStringLiteral(" ORDER BY CODIGO_FORNECEDOR"));
        DS_Fornecedor = new TDataSource(this);
        DS_Fornecedor->SetDataSet(Q_Fornecedor);
        DBGrid1 = new TDBGrid(this);
        DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
        DBGrid1->SetAlign(alClient);
        DBGrid1->AddColumn(QStringLiteral("CODIGO_FORNECEDOR"), QStringLiteral("Código"), 60);
        DBGrid1->AddColumn(QStringLiteral("RAZAO_SOCIAL"), QStringLiteral("Razão social"), 290);
        // Hidden on purpose, so that the printed listing can be checked for leaving out both the
        // title and the values of this column.
        DBGrid1->AddColumn(QStringLiteral("CGC"), QStringLiteral("CNPJ"), 110)->SetVisible(false);
        DBGrid1->AddColumn(QStringLiteral("CIDADE"), QStringLiteral("Cidade"), 180);
        DBGrid1->AddColumn(QStringLiteral("UF"), QStringLiteral("UF"), 40);
        BindGridToDataSource(DBGrid1, DS_Fornecedor);
        AlignControls();
        MainTable = Q_Fornecedor;
        Grid = DBGrid1;
        B_Print->SetEnabled(true);
    }
    TQuery* Q_Fornecedor;
    TDataSource* DS_Fornecedor;
    TDBGrid* DBGrid1;
};

// Runs an external program for at most 60 seconds and returns what it wrote to standard output. A
// timeout or a non-zero exit code is recorded as a failure but does not stop the test, so the
// caller may receive an empty or partial text.
QString run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    EXPECT_TRUE(p.waitForFinished(60000)) << program.toStdString();
    EXPECT_EQ(p.exitCode(), 0) << program.toStdString() << ": " << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

class Listagem : public test::ModuleFixture {
protected:
    void SetUp() override
    {
        ModuleFixture::SetUp();
        // Turns complaints of a UiScript, such as a dialog that was not announced, into failures
        // of the running test.
        UiScript::SetFailureReporter([](const QString& text) { ADD_FAILURE() << text.toStdString(); });
        Attach();
        dir = test::freshTempDir(QStringLiteral("framework_print_listagem"));
    }
    void TearDown() override
    {
        // The reporter is set on the class and not on one script, so it would otherwise stay in
        // force after this test.
        UiScript::SetFailureReporter({});
        ModuleFixture::TearDown();
    }
    // Inserts suppliers 1 to n. The cities and states are parallel lists indexed by i % 5, so
    // supplier 1 is in Cuiabá, MT, and supplier 5 in Goiânia, GO. The CGC is 10000000000000 + i,
    // which gives supplier 1 the 10000000000001 searched for in the printed text.
    void fornecedores(int n)
    {
        const char* cidades[] = {"Goiânia", "Cuiabá", "Campo Grande", "Uberlândia", "Rio Verde"};
        const char* ufs[] = {"GO", "MT", "MS", "MG", "GO"};
        for (int i = 1; i <= n; ++i)
            session->execute(QStringLiteral("INSERT INTO KORVEL_MAT.FORNECEDOR (CODIGO_FORNECEDOR, RAZAO_SOCIAL, CGC, CIDADE, UF) "
                                            "VALUES (%1, 'Frigorífico Fornecedor %1 Ltda', '%2', '%3', '%4')")
                                 .arg(i)
                                 .arg(10000000000000LL + i)
                                 .arg(QString::fromUtf8(cidades[i % 5]), QString::fromUtf8(ufs[i % 5])));
        // Committed so that the rows can also be seen by queries that run in another session.
        session->execute(QStringLiteral("COMMIT"));
    }
    QString dir;
};

TEST_F(Listagem, BrowseGridPrintsAsATitledListingWithPageNumbers)
{
    // Enough rows to spill onto a second page, so that the repeated title and the page numbers can
    // be checked.
    fornecedores(80);
    std::unique_ptr<TF_TesteFornecedores> lista(CreateForm<TF_TesteFornecedores>());
    test::showActive(lista.get());

    const QString pdf = dir + QStringLiteral("/listagem.pdf");
    int pages = 0;
    UiScript script;
    // Queued before the click, because the preview is modal and the click returns only once it has
    // been closed. The page count and the PDF are taken inside the callback, while the preview and
    // its report are still open.
    script.ExpectModal(QStringLiteral("QRPreview"), [&](TForm* f) {
        auto* preview = static_cast<TQRPreviewForm*>(f);
        pages = preview->Viewer->PageCount();
        preview->Viewer->Report()->ExportToPDF(pdf);
        preview->B_Sair->Click();
    });
    lista->Imprime1->Click();
    EXPECT_EQ(pages, 2);

    // The final dash makes pdftotext write to standard output, and -layout keeps the columns side
    // by side as they are printed.
    const QString text = run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    // Once on each of the two pages.
    EXPECT_EQ(text.count(QStringLiteral("Listagem Fornecedores")), 2) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Código")));
    EXPECT_TRUE(text.contains(QStringLiteral("Razão social")));
    EXPECT_TRUE(text.contains(QStringLiteral("Cidade")));
    // The hidden column stays out of the older listing.
    EXPECT_FALSE(text.contains(QStringLiteral("CNPJ")));
    EXPECT_FALSE(text.contains(QStringLiteral("10000000000001")));
    EXPECT_TRUE(text.contains(QStringLiteral("Frigorífico Fornecedor 1 Ltda")));
    EXPECT_TRUE(text.contains(QStringLiteral("Frigorífico Fornecedor 80 Ltda")));
    EXPECT_EQ(text.count(QStringLiteral("Emissão:")), 2);
    // The word boundary keeps a page number such as 10 from passing for page 1.
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Página:\\s+1\\b"))));
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Página:\\s+2\\b"))));

    // The first page as a picture, for a person to look at.
    run(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("80"), QStringLiteral("-f"),
                                     QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"), QStringLiteral("-singlefile"),
                                     pdf, dir + QStringLiteral("/listagem")});
    QImage page(dir + QStringLiteral("/listagem.png"));
    ASSERT_FALSE(page.isNull());
    EXPECT_LT(page.width(), page.height());  // portrait: the columns fit
    QDir().mkpath(test::binaryDir() + QStringLiteral("/screenshots"));
    // QFile::copy does not overwrite, so a picture left by an earlier run has to be removed first.
    QFile::remove(test::binaryDir() + QStringLiteral("/screenshots/listagem_fornecedores.png"));
    QFile::copy(dir + QStringLiteral("/listagem.png"), test::binaryDir() + QStringLiteral("/screenshots/listagem_fornecedores.png"));
}

TEST_F(Listagem, AWideGridPrintsOnALandscapePage)
{
    fornecedores(5);
    std::unique_ptr<TF_TesteFornecedores> lista(CreateForm<TF_TesteFornecedores>());
    // Columns 1 and 3 are the supplier's name and the city. The visible widths become 60 + 450 +
    // 300 + 40 = 850, or 880 with three gaps of 10, where the form's own widths came to 600. That
    // is more than a portrait page holds.
    lista->DBGrid1->Columns(1)->SetWidth(450);
    lista->DBGrid1->Columns(3)->SetWidth(300);
    test::showActive(lista.get());
    const QString pdf = dir + QStringLiteral("/paisagem.pdf");
    UiScript script;
    script.ExpectModal(QStringLiteral("QRPreview"), [&](TForm* f) {
        static_cast<TQRPreviewForm*>(f)->Viewer->Report()->ExportToPDF(pdf);
        // Sets the result directly, which ends the modal preview without going through its close
        // button.
        f->SetModalResult(mrOk);
    });
    lista->B_Print->Click();
    const QString text = run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    EXPECT_TRUE(text.contains(QStringLiteral("Cidade")));
    EXPECT_TRUE(text.contains(QStringLiteral("UF")));
    run(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("80"), QStringLiteral("-singlefile"),
                                     pdf, dir + QStringLiteral("/paisagem")});
    QImage page(dir + QStringLiteral("/paisagem.png"));
    ASSERT_FALSE(page.isNull());
    EXPECT_GT(page.width(), page.height());
    QFile::remove(test::binaryDir() + QStringLiteral("/screenshots/listagem_paisagem.png"));
    QFile::copy(dir + QStringLiteral("/paisagem.png"), test::binaryDir() + QStringLiteral("/screenshots/listagem_paisagem.png"));
}

TEST_F(Listagem, ABrowseFormWithoutAGridPrintsNothing)
{
    std::unique_ptr<TF_TesteFornecedores> lista(CreateForm<TF_TesteFornecedores>());
    test::showActive(lista.get());
    lista->Grid = nullptr;
    UiScript script;  // no preview may open
    // The handler is called directly, so it meets the missing grid whatever state the button is
    // in.
    lista->B_PrintClick(lista->B_Print);
    // Nothing was announced to the script, and its record must show that nothing opened.
    EXPECT_TRUE(script.Shown().isEmpty());
}

// --- column rules over a memory dataset -----------------------------------------------------

struct Coluna {
    const char* field;
    int width;
    bool visible = true;
};

struct CasoLargura {
    // Names the case and, with other characters replaced, also becomes part of the test's name.
    const char* what;
    std::vector<Coluna> columns;
    // Whether the report is expected to turn the page to landscape.
    bool landscape;
    QStringList printed;  // field names on the detail band, in order
};

class Larguras : public ::testing::TestWithParam<CasoLargura> {};

// One field for each type that the alignment rules tell apart, plus a second text field. The
// fields are defined before Open, and a single row is posted with only A filled, since these tests
// look at the columns and not at the data.
TRxMemoryData* dadosTeste(QObject* owner)
{
    auto* t = new TRxMemoryData(owner);
    t->AddFieldDef(QStringLiteral("A"), ftString, 20);
    t->AddFieldDef(QStringLiteral("B"), ftInteger);
    t->AddFieldDef(QStringLiteral("C"), ftFloat);
    t->AddFieldDef(QStringLiteral("D"), ftDateTime);
    t->AddFieldDef(QStringLiteral("E"), ftString, 20);
    t->Open();
    t->Append();
    t->FieldByName(QStringLiteral("A"))->SetAsString(QStringLiteral("x"));
    t->Post();
    return t;
}

// A data source over the test rows, both owned by owner.
TDataSource* fonteTeste(QObject* owner)
{
    auto* ds = new TDataSource(owner);
    ds->SetDataSet(dadosTeste(owner));
    return ds;
}

// Picks the data texts out of the band and lists their fields in the order in which the band holds
// them. Other kinds of printable are passed over.
QStringList camposImpressos(TQRBand* detail)
{
    QStringList out;
    for (const auto& p : detail->Printables())
        if (auto* t = dynamic_cast<TQRDBText*>(p.get()))
            out << t->DataField;
    return out;
}

TEST_P(Larguras, ColumnsTurnThePageAndAreLeftOutWhenEvenLandscapeIsTooNarrow)
{
    const CasoLargura& c = GetParam();
    // The locals are destroyed in reverse order, so the report and the grid go before the data
    // source that they read.
    QObject owner;
    auto* ds = fonteTeste(&owner);
    QWidget host;
    auto* grid = new TDBGrid(&host);
    for (const Coluna& col : c.columns)
        grid->AddColumn(QLatin1String(col.field), QLatin1String(col.field), col.width)->SetVisible(col.visible);
    grid->SetDataSource(ds);

    TF_Listagem r;
    // Taken before CriaRelatorio, which moves these four items of the frame when it turns the
    // page.
    const int dataLeft = r.QRSysData1->Left, pageLeft = r.QRSysData2->Left;
    const int issueLeft = r.QRLabel5->Left, pageLabelLeft = r.QRLabel6->Left;
    r.CriaRelatorio(grid);
    EXPECT_EQ(r.Page.Orientation == poLandscape, c.landscape);
    EXPECT_EQ(camposImpressos(r.DetailBand1), c.printed);
    // Each printed column has exactly one title, so a dropped or hidden column must not leave its
    // heading behind.
    EXPECT_EQ(r.ColumnHeaderBand1->Printables().size(), size_t(c.printed.size()));
    // The issue date and the page number, with their labels, move 328 pixels to the right on a
    // landscape page and stay where they are on a portrait one.
    const int shift = c.landscape ? 328 : 0;
    EXPECT_EQ(r.QRLabel5->Left, issueLeft + shift);
    EXPECT_EQ(r.QRSysData1->Left, dataLeft + shift);
    EXPECT_EQ(r.QRLabel6->Left, pageLabelLeft + shift);
    EXPECT_EQ(r.QRSysData2->Left, pageLeft + shift);
    // Every printed column lies inside the band, 10 pixels after the one before.
    int right = -9;
    for (const auto& p : r.DetailBand1->Printables()) {
        EXPECT_EQ(p->Left, right + 10);
        right = p->Right();
        EXPECT_LE(right, r.DetailBand1->Width());
    }
}

// With 10 pixels between columns, 350 + 10 + 357 = 717 still fits portrait, while 400 + 10 + 400 =
// 810 turns the page. A third column of 400 would reach 1220 and is dropped, but one of 100 brings
// the total to only 920 and is kept. The column of 1200 is dropped even from landscape, and the
// page stays turned although the remaining 100 would fit portrait. Without its hidden column, the
// last case needs just 400 + 10 + 300 = 710.
INSTANTIATE_TEST_SUITE_P(
    Listagem, Larguras,
    ::testing::Values(
        CasoLargura{"fits portrait", {{"A", 300}, {"B", 300}}, false, {"A", "B"}},
        CasoLargura{"exactly the portrait width", {{"A", 350}, {"B", 357}}, false, {"A", "B"}},
        CasoLargura{"second column turns the page", {{"A", 400}, {"B", 400}}, true, {"A", "B"}},
        CasoLargura{"third too wide even landscape, fourth still fits",
                    {{"A", 400}, {"B", 400}, {"C", 400}, {"D", 100}}, true, {"A", "B", "D"}},
        CasoLargura{"a column wider than any page is dropped alone", {{"A", 1200}, {"B", 100}}, true, {"B"}},
        CasoLargura{"hidden columns take no room", {{"A", 400}, {"B", 400, false}, {"C", 300}}, false, {"A", "C"}}),
    [](const ::testing::TestParamInfo<CasoLargura>& i) {
        // GoogleTest accepts only letters, digits and underscores in a test name, so "fits
        // portrait" becomes "fits_portrait".
        QString n = QString::fromLatin1(i.param.what);
        n.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]")), QStringLiteral("_"));
        return n.toStdString();
    });

// Needs no database: the columns come from the memory dataset, whose field types decide the
// alignment in a data grid.
TEST(ListagemGrades, EachGridKindTakesItsColumnsAndAlignments)
{
    QObject owner;
    auto* ds = fonteTeste(&owner);
    QWidget host;
    auto* grid = new TDBGrid(&host);
    grid->AddColumn(QStringLiteral("A"), QStringLiteral("Texto"), 80);
    grid->AddColumn(QStringLiteral("B"), QStringLiteral("Inteiro"), 60)->SetVisible(false);
    grid->AddColumn(QStringLiteral("C"), QStringLiteral("Valor"), 60);
    grid->AddColumn(QStringLiteral("D"), QStringLiteral("Data"), 80);
    grid->SetDataSource(ds);

    // Writes one letter for each printable, R for right-justified and L for anything else, so a
    // whole band compares as a short string.
    auto alinhamentos = [](TQRBand* band) {
        QString out;
        for (const auto& p : band->Printables())
            out += p->Alignment == taRightJustify ? QLatin1Char('R') : QLatin1Char('L');
        return out;
    };
    {
        // The older listing leaves the hidden column out; numbers go to the right.
        TF_Listagem r;
        r.CriaRelatorio(grid);
        EXPECT_EQ(camposImpressos(r.DetailBand1), QStringList({"A", "C", "D"}));
        EXPECT_EQ(alinhamentos(r.DetailBand1), QStringLiteral("LRL"));
        // In the older listing the titles stay on the left even above a number column; in the
        // newer one they follow their column.
        EXPECT_EQ(alinhamentos(r.ColumnHeaderBand1), QStringLiteral("LLL"));
    }
    {
        // The newer one prints every column of a data grid.
        TF_Listagem5 r;
        r.CriaRelatorio(grid);
        EXPECT_EQ(camposImpressos(r.DetailBand1), QStringList({"A", "B", "C", "D"}));
        EXPECT_EQ(alinhamentos(r.DetailBand1), QStringLiteral("LRRL"));
        EXPECT_EQ(alinhamentos(r.ColumnHeaderBand1), QStringLiteral("LRRL"));
    }
    TcxGridDBTableView tv(&owner, QStringLiteral("cxGridTV"));
    tv.DataController()->SetDataSource(ds);
    TcxGridDBBandedTableView btv(&owner, QStringLiteral("cxGridBandTV"));
    btv.DataController()->SetDataSource(ds);
    btv.CreateBand(QStringLiteral("Dados"));
    // This second band has index 1 and is hidden; column B is put into it below.
    btv.CreateBand(QStringLiteral("Oculta"))->SetVisible(false);
    // Places a column by band and position, so the order on the page can differ from the order of
    // creation.
    auto coluna = [](TcxGridTableView& v, const char* field, int band, int pos, bool visible = true) {
        TcxGridColumn* c = v.CreateColumn(QStringLiteral("col") + QLatin1String(field));
        c->SetFieldName(QLatin1String(field));
        c->SetCaption(QStringLiteral("Col ") + QLatin1String(field));
        c->SetWidth(70);
        c->SetPosition(band, pos);
        c->SetVisible(visible);
    };
    coluna(tv, "A", 0, 0);
    coluna(tv, "D", 0, 1, false);
    coluna(tv, "E", 0, 2);
    // E is created before A but stands after it, so the listing has to sort by position. B is left
    // out because its band is hidden, and C because the column itself is, although its band is
    // visible.
    coluna(btv, "E", 0, 1);
    coluna(btv, "A", 0, 0);
    coluna(btv, "B", 1, 0);
    coluna(btv, "C", 0, 2, false);
    {
        // A table view: every column; text and dates to the right as well as numbers.
        TF_Listagem5 r;
        r.CriaRelatorio(&tv);
        // D is hidden in this view and is printed all the same, unlike in the banded view.
        EXPECT_EQ(camposImpressos(r.DetailBand1), QStringList({"A", "D", "E"}));
        EXPECT_EQ(alinhamentos(r.DetailBand1), QStringLiteral("RRR"));
        auto* title = dynamic_cast<TQRLabel*>(r.ColumnHeaderBand1->Printables().front().get());
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->Caption, QStringLiteral("Col A"));
        EXPECT_TRUE(title->Font.bold());
    }
    {
        // A banded view: the visible columns of the visible bands, in their places.
        TF_Listagem5 r;
        // The cast hands the view over by its banded base type, under which the rules about bands
        // apply.
        r.CriaRelatorio(static_cast<TcxGridBandedTableView*>(&btv));
        EXPECT_EQ(camposImpressos(r.DetailBand1), QStringList({"A", "E"}));
    }
    {
        // A view without a dataset builds nothing.
        TcxGridDBTableView solta(&owner, QStringLiteral("solta"));
        // The view has a column but was never given a data source, so it is the missing data and
        // not a lack of columns that leaves the report empty.
        coluna(solta, "A", 0, 0);
        TF_Listagem5 r;
        r.CriaRelatorio(&solta);
        EXPECT_EQ(r.DataSet, nullptr);
        EXPECT_TRUE(r.DetailBand1->Printables().empty());
    }
}

// --- the company logo ---------------------------------------------------------------------

TEST_F(Listagem, TheCompanysLogoReplacesTheFramesPictureAndNoLogoIsNoError)
{
    fornecedores(3);
    TQuery q;
    q.SetDatabaseName(QStringLiteral("Data_Base"));
    q.SQL().Add(QStringLiteral("SELECT * FROM KORVEL_MAT.FORNECEDOR"));
    q.Open();

    // The newer frame's built-in picture, kept for comparison with what the report shows when
    // there is no logo.
    const QImage padrao = TF_Relatorio_Default5::ImagemPadrao();
    {
        // No company row at all: the older frame stays empty, the newer keeps its picture.
        TF_Relatorio_Default antigo;
        antigo.DataSet = &q;
        antigo.Prepare();
        EXPECT_TRUE(antigo.QRImage1->Picture.isNull());
        TF_Relatorio_Default5 novo;
        novo.DataSet = &q;
        novo.Prepare();
        EXPECT_EQ(novo.QRImage1->Picture, padrao);
    }
    // The odd size is what identifies the logo later, since the checks compare the picture's
    // dimensions and not its pixels.
    QImage logo(120, 40, QImage::Format_RGB32);
    logo.fill(QColor(200, 30, 30));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    logo.save(&buffer, "PNG");
    const int empresa = 3;
    // The logo is looked up for the session's current company, so this number must match that of
    // the row inserted below.
    session->setCurrentCompany(Variant(empresa));
    TQuery ins;
    ins.SetDatabaseName(QStringLiteral("Data_Base"));
    ins.SQL().Add(QStringLiteral("INSERT INTO KORVEL_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, LOGOTIPO) VALUES (:E, 'Frigorífico', :L)"));
    ins.ParamByName(QStringLiteral("E"))->SetAsInteger(empresa);
    // The PNG bytes are binary and go in as a parameter, not as part of the SQL text.
    ins.ParamByName(QStringLiteral("L"))->SetAsBlob(png);
    ins.ExecSQL();
    // Checks the preparation itself: without a logo row for the current company, the checks below
    // would fail for a reason that has nothing to do with the report.
    ASSERT_EQ(session->selectValue(QStringLiteral("SELECT COUNT(*) FROM KORVEL_FIS.EMPRESA WHERE LOGOTIPO IS NOT NULL AND CODIGO_EMPRESA = KORVEL.PKG_KORVEL.GET_EMPRESA")).AsInteger(), 1);
    TF_Relatorio_Default5 novo;
    novo.DataSet = &q;
    novo.Prepare();
    EXPECT_EQ(novo.QRImage1->Picture.size(), logo.size());
    EXPECT_EQ(novo.QRImage1->Tag, 1);
    // The logo is read once per report.
    ins.SQL().Clear();
    ins.SQL().Add(QStringLiteral("UPDATE KORVEL_FIS.EMPRESA SET LOGOTIPO = NULL"));
    ins.ExecSQL();
    // The same report is prepared again after the column was emptied. Reading the logo a second
    // time would find nothing, so the unchanged size shows that the first reading was kept.
    novo.Prepare();
    EXPECT_EQ(novo.QRImage1->Picture.size(), logo.size());
}

} // namespace
