// The report engine: bands over a memory dataset laid out on pages, written to PDF and images,
// printed to a file, shown in the preview window.
#include "platform/report/listing.h"
#include "platform/report/preview.h"
#include "platform/report/report.h"

#include "platform/data/memtable.h"
#include "platform/ui/services.h"
#include "test_support.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QProcess>
#include <gtest/gtest.h>

using namespace korvel;
using namespace korvel::report;

namespace {

// A shape on the band, at its place and of its size.
TQRShape* AddShape(TQRBand* band, int left, int top, int width, int height)
{
    // Add creates the shape inside the band, and the band keeps it: Printables holds owning
    // pointers. The returned pointer is only for setting Shape, Pen or BrushColor afterwards.
    // Coordinates count from the band's own corner, so on a page image the left margin of 38
    // pixels has to be added.
    auto* shape = band->Add<TQRShape>();
    shape->Left = left;
    shape->Top = top;
    shape->Width = width;
    shape->Height = height;
    return shape;
}

// Google Test builds a new fixture object for each test, so items starts without rows every time.
// Reports are locals of the test body and point at items; they are gone before the fixture's
// members are destroyed.
class ReportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The reporter is static and therefore shared by the whole process. Here it turns a
        // mismatch found by a UiScript into a failure of the running test, and TearDown puts an
        // empty one back so that nothing carries over to the next test.
        ui::UiScript::SetFailureReporter([](const QString& text) { ADD_FAILURE() << text.toStdString(); });
        dir = test::freshTempDir(QStringLiteral("report_test"));
        items.setObjectName(QStringLiteral("Q_Itens"));
        items.AddFieldDef(QStringLiteral("GRUPO"), ftString, 10);
        items.AddFieldDef(QStringLiteral("CODIGO"), ftInteger);
        items.AddFieldDef(QStringLiteral("NOME"), ftString, 40);
        items.AddFieldDef(QStringLiteral("VALOR"), ftFloat);
        items.Open();
    }
    void TearDown() override { ui::UiScript::SetFailureReporter({}); }

    void add(const QString& group, int code, const QString& name, double value)
    {
        // Append opens a new row, the four assignments fill it and Post stores it. The cursor is
        // moved by this, so a test that cares about the current row has to position items itself
        // afterwards.
        items.Append();
        items.FieldByName(QStringLiteral("GRUPO"))->SetAsString(group);
        items.FieldByName(QStringLiteral("CODIGO"))->SetAsInteger(code);
        items.FieldByName(QStringLiteral("NOME"))->SetAsString(name);
        items.FieldByName(QStringLiteral("VALOR"))->SetAsFloat(value);
        items.Post();
    }
    void addMany(int n)
    {
        // The first half of the rows goes to group A and the rest to B, with integer division: for
        // n = 3 only row 1 is in A. Row 8 gets the value 8 * 10.5 = 84, which the listing test
        // looks for. With n = 0 no row is added.
        for (int i = 1; i <= n; ++i)
            add(i <= n / 2 ? QStringLiteral("A") : QStringLiteral("B"), i, QStringLiteral("Item %1").arg(i), i * 10.5);
    }

    QString run(const QString& program, const QStringList& args)
    {
        QProcess p;
        p.start(program, args);
        // EXPECT rather than ASSERT, because a function that returns a value cannot use the fatal
        // macros. After a failure the output read so far is still returned, so the caller's own
        // checks run too.
        EXPECT_TRUE(p.waitForFinished(60000)) << program.toStdString();
        EXPECT_EQ(p.exitCode(), 0) << program.toStdString() << ": " << p.readAllStandardError().toStdString();
        return QString::fromUtf8(p.readAllStandardOutput());
    }
    int pdfPages(const QString& file)
    {
        // The first run of pdfinfo is only for its error text and has no check on the exit code,
        // since a document without pages makes the tool fail by design. Any other file is read
        // again through run, which reports a non-zero exit as a test failure. The result is -1
        // when no "Pages:" line appears.
        QProcess p;
        p.start(QStringLiteral("pdfinfo"), {file});
        p.waitForFinished(60000);
        // The reader names a document without pages as such and ends with an error.
        if (QString::fromUtf8(p.readAllStandardError()).contains(QStringLiteral("Invalid page count 0")))
            return 0;
        const QString info = run(QStringLiteral("pdfinfo"), {file});
        for (const QString& line : info.split(QLatin1Char('\n')))
            if (line.startsWith(QLatin1String("Pages:")))
                return line.mid(6).trimmed().toInt();
        return -1;
    }
    // With -layout the tool keeps columns and rows where they stand on the page, so the order of
    // the text can be compared; the final "-" sends the text to standard output, where run picks
    // it up.
    QString pdfText(const QString& file) { return run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")}); }

    // A listing frame: page header with logo and title, grey column header, detail, footer with
    // issue date and page number, summary with the total.
    void buildListing(TQuickRep& r)
    {
        // The bands take 60 + 18 + 30 = 108 of the 1047 printable pixels. That leaves 939, or 67
        // details of 14 pixels (938). Tests that count pages or look for the row at a page break
        // depend on these heights.
        r.DataSet = &items;
        r.ReportTitle = QStringLiteral("Listagem de Itens");
        TQRBand* ph = r.CreateBand(rbPageHeader);
        ph->Height = 60;
        auto* logo = ph->Add<TQRImage>();
        logo->Width = 146;
        logo->Height = 47;
        logo->Stretch = true;
        QImage img(60, 20, QImage::Format_RGB32);
        img.fill(QColor(30, 90, 160));
        logo->Picture = img;
        auto* title = ph->Add<TQRLabel>();
        title->Caption = QStringLiteral("Listagem de Itens");
        title->Font.setPointSize(14);
        title->Alignment = taRightJustify;
        title->AlignToBand = true;
        title->Top = 12;
        title->Height = 26;
        // The rule starts at 52, below the logo's 47 pixels, and ends at 56, inside the band's 60.
        AddShape(ph, 0, 52, ph->Width(), 4)->Shape = qrsHorLine;

        TQRBand* ch = r.CreateBand(rbColumnHeader);
        ch->Height = 18;
        ch->Color = QColor(192, 192, 192);
        TQRBand* det = r.CreateBand(rbDetail);
        det->Height = 14;
        // The columns start at 1 and are 10 pixels apart, so they sit at 1, 71 and 381 and end at
        // 481. That is well within the portrait width of 718: the page is not turned and no column
        // is dropped.
        AddListColumns(r, ch, det, &items,
                       {{QStringLiteral("Código"), QStringLiteral("CODIGO"), 60, taRightJustify, taRightJustify},
                        {QStringLiteral("Nome"), QStringLiteral("NOME"), 300},
                        {QStringLiteral("Valor"), QStringLiteral("VALOR"), 100, taRightJustify, taRightJustify}});
        // The last printable of the detail band is the VALOR column, because the columns are added
        // in list order and all of them fit. The cast is unchecked: a new column at the end of the
        // list would receive the mask instead.
        static_cast<TQRDBText*>(det->Printables().back().get())->Mask = QStringLiteral("#,##0.00");

        TQRBand* sum = r.CreateBand(rbSummary);
        sum->Height = 24;
        auto* total = sum->Add<TQRLabel>();
        total->Caption = QStringLiteral("Fim da listagem");
        total->Font.setBold(true);
        total->Top = 6;

        TQRBand* pf = r.CreateBand(rbPageFooter);
        pf->Height = 30;
        AddShape(pf, 0, 0, pf->Width(), 4)->Shape = qrsHorLine;
        auto* em = pf->Add<TQRSysData>();
        em->Data = qrsDateTime;
        em->Text = QStringLiteral("Emissão: ");
        em->Left = 0;
        em->Top = 8;
        em->Font.setPointSize(10);
        auto* pg = pf->Add<TQRSysData>();
        pg->Data = qrsPageNumber;
        pg->Text = QStringLiteral("Página: ");
        pg->Top = 8;
        pg->Font.setPointSize(10);
        pg->Alignment = taRightJustify;
        pg->AlignToBand = true;
    }

    TRxMemoryData items;
    QString dir;
};

TEST_F(ReportTest, ListingToPdfGivesATidyPageWithColumnsTitleAndPageNumbers)
{
    // The clock has to be in place before the report is prepared, since the footer prints date and
    // time and the test compares them to the second.
    ui::FakeClock clock(EncodeDate(2024, 5, 17) + EncodeTime(14, 30, 0, 0));
    addMany(8);
    TQuickRep r;
    buildListing(r);
    r.Prepare();
    ASSERT_EQ(r.PageCount(), 1);
    const QString pdf = dir + QStringLiteral("/listagem.pdf");
    r.ExportToPDF(pdf);
    EXPECT_EQ(pdfPages(pdf), 1);
    const QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("Listagem de Itens")));
    EXPECT_TRUE(text.contains(QStringLiteral("Código")));
    EXPECT_TRUE(text.contains(QStringLiteral("Item 8")));
    // Row 8 holds 84; the mask gives it two decimals, and the expected text has a comma as the
    // decimal separator.
    EXPECT_TRUE(text.contains(QStringLiteral("84,00")));
    EXPECT_TRUE(text.contains(QStringLiteral("Emissão: 17/05/2024 14:30:00")));
    EXPECT_TRUE(text.contains(QStringLiteral("Página: 1")));
    EXPECT_TRUE(text.contains(QStringLiteral("Fim da listagem")));
    // Rows in dataset order, each on its own line.
    EXPECT_LT(text.indexOf(QStringLiteral("Item 1 ")), text.indexOf(QStringLiteral("Item 2 ")));

    // At 96 dots per inch one image pixel equals one report pixel, so band positions can be used
    // directly as coordinates. The -singlefile option keeps the page number out of the file name,
    // which makes it listagem.png.
    run(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("96"), QStringLiteral("-f"),
                                     QStringLiteral("1"), QStringLiteral("-singlefile"), pdf, dir + QStringLiteral("/listagem")});
    QImage page(dir + QStringLiteral("/listagem.png"));
    ASSERT_FALSE(page.isNull());
    EXPECT_NEAR(page.width(), 794, 1);
    EXPECT_NEAR(page.height(), 1123, 1);
    // The grey column header sits right below the 60-pixel page header, from the left margin.
    EXPECT_EQ(QColor(page.pixel(38 + 500, 38 + 60 + 9)), QColor(192, 192, 192));
    // Column 20 lies inside the 38-pixel margin: the grey must stop at the band's edge and not run
    // to the edge of the paper.
    EXPECT_EQ(QColor(page.pixel(20, 38 + 60 + 9)), QColor(Qt::white));
    // The logo's colour at the top left.
    EXPECT_EQ(QColor(page.pixel(38 + 70, 38 + 20)), QColor(30, 90, 160));
    QFile::copy(dir + QStringLiteral("/listagem.png"), QDir::tempPath() + QStringLiteral("/korvel_report_listing.png"));

    // The page image drawn from the picture puts the text where the PDF has it.
    const QImage own = r.PageImage(1);
    // Gives the smallest rectangle around all dark pixels; uniting with an empty QRect simply
    // yields the other one. The limit of 100 leaves out the grey header (192) but keeps the logo,
    // whose colour has a grey value of 80.
    auto inkBox = [](const QImage& img) {
        QRect box;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (qGray(img.pixel(x, y)) < 100)
                    box |= QRect(x, y, 1, 1);
        return box;
    };
    const QRect a = inkBox(page), b = inkBox(own);
    // Two different renderers draw the same page, so each edge may differ by up to two pixels.
    EXPECT_NEAR(a.left(), b.left(), 2);
    EXPECT_NEAR(a.top(), b.top(), 2);
    EXPECT_NEAR(a.right(), b.right(), 2);
    EXPECT_NEAR(a.bottom(), b.bottom(), 2);
    own.save(QDir::tempPath() + QStringLiteral("/korvel_report_listing_own.png"));
}

TEST_F(ReportTest, BandThatDoesNotFitMovesWholeToTheNextPage)
{
    addMany(25);
    TQuickRep r;
    r.DataSet = &items;
    TQRBand* pf = r.CreateBand(rbPageFooter);
    pf->Height = 47;
    TQRBand* det = r.CreateBand(rbDetail);
    det->Height = 100;
    // The block is 90 pixels high in a band of 100. The 10 white pixels left over separate one row
    // from the next, so each band shows up as a run of its own in the scan below.
    auto* block = AddShape(det, 0, 0, 200, 90);
    block->Pen = QPen(Qt::black, 1);
    block->BrushColor = Qt::black;
    r.Prepare();
    // 1047 printable pixels less the footer leave 1000: ten whole bands a page.
    ASSERT_EQ(r.PageCount(), 3);
    int seen = 0;
    for (int p = 1; p <= r.PageCount(); ++p) {
        const QImage img = r.PageImage(p);
        QList<int> runs;
        int len = 0;
        for (int y = 0; y < img.height(); ++y) {
            // Column 138 runs through the 200-pixel-wide blocks. A run is stored when the first
            // non-black pixel follows it; the white bottom margin therefore closes the last run of
            // a page as well.
            if (QColor(img.pixel(38 + 100, y)) == QColor(Qt::black))
                ++len;
            else if (len) {
                runs << len;
                len = 0;
            }
        }
        for (int l : runs)
            EXPECT_EQ(l, 90) << "page " << p;  // no band is cut at the page's foot
        seen += int(runs.size());
        // 25 rows at ten a page give 10, 10 and 5.
        EXPECT_EQ(runs.size(), p < 3 ? 10 : 5);
    }
    EXPECT_EQ(seen, 25);
}

// A text clips itself to its box; the lines and boxes printed after it keep their whole extent.
TEST_F(ReportTest, LinesAndBoxesAfterATextKeepTheirWholeExtent)
{
    TQuickRep r;
    TQRBand* sum = r.CreateBand(rbSummary);
    sum->Height = 60;
    auto* code = sum->Add<TQRLabel>();
    // Without automatic sizing the label keeps its box of 80 by 14 pixels. The shapes that follow
    // all reach outside that box, so a clip left over from the text would cut them visibly.
    code->AutoSize = false;
    code->Left = 0;
    code->Width = 80;
    code->Height = 14;
    code->Caption = QStringLiteral("104-0");
    AddShape(sum, 0, 20, 300, 1)->Shape = qrsHorLine;
    AddShape(sum, 100, 0, 1, 40)->Shape = qrsVertLine;
    AddShape(sum, 150, 30, 100, 20)->BrushColor = Qt::black;
    r.Prepare();
    const QImage img = r.PageImage(1);
    // Counts the dark pixels of a rectangle given in band coordinates, with the upper bounds
    // excluded. The summary is the first band on the page, so adding the margin of 38 both ways is
    // enough.
    auto dark = [&](int x0, int x1, int y0, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                n += qGray(img.pixel(38 + x, 38 + y)) < 128;
        return n;
    };
    EXPECT_GT(dark(0, 80, 0, 14), 0);
    // The area is exactly 300 by 1 pixels, so 300 is also the highest possible count: one missing
    // pixel fails the check. The same holds for the 40 pixels of the vertical line.
    EXPECT_GE(dark(0, 300, 20, 21), 300);
    EXPECT_GE(dark(100, 101, 0, 40), 40);
    EXPECT_EQ(dark(150, 250, 30, 50), 100 * 20);
}

// A report without a dataset: a title band, two sub-details printed after it and a summary,
// measured in millimetres; a disabled band takes no room and the last band that no longer fits
// starts the next page.
TEST_F(ReportTest, SectionsWithoutDataFollowTheTitleAndMoveWholeToTheNextPage)
{
    // Rounds to the nearest whole pixel for positive values. At 96 pixels per inch 49.5 mm become
    // 187, 97.1 mm 367, 89.7 mm 339 and 100 mm 378.
    auto mm = [](double v) { return int(v * PxPerMm + 0.5); };
    // lastTop is where the summary must start, counted from the top of the paper; 19 is the 5 mm
    // top margin. With all bands 19 + 187 + 367 + 339 = 912, and 378 more pass the 1123 pixels of
    // the page, so the summary starts page 2 at 19. Without the title it starts at 725 and ends at
    // 1103, which still fits.
    struct Case { bool first; bool third; int pages; int lastTop; } cases[] = {
        {true, true, 2, 19}, {true, false, 1, 19 + mm(49.5) + mm(97.1)}, {false, true, 1, 19 + mm(97.1) + mm(89.7)},
        {false, false, 1, 19 + mm(97.1)},
    };
    for (const Case& c : cases) {
        TQuickRep r;
        r.Page.TopMargin = 5;
        // The third case needs this zero: its summary ends at 1103, beyond the 1085 that the usual
        // 38-pixel margin would leave.
        r.Page.BottomMargin = 0;
        TQRBand* entrega = r.CreateBand(rbTitle);
        entrega->Height = mm(49.5);
        entrega->Enabled = c.first;
        TQRSubDetail* recibo = r.CreateSubDetail();
        // The title is the master of both sub-details, yet they print when it is disabled: in the
        // last two cases the first sub-detail is expected right at the top margin.
        recibo->Master = entrega;
        recibo->Height = mm(97.1);
        TQRSubDetail* ficha = r.CreateSubDetail();
        ficha->Master = entrega;
        ficha->Height = mm(89.7);
        ficha->Enabled = c.third;
        TQRBand* compensacao = r.CreateBand(rbSummary);
        compensacao->Height = mm(100.0);
        AddShape(compensacao, 0, 0, 50, 10)->BrushColor = Qt::black;
        r.Prepare();
        ASSERT_EQ(r.PageCount(), c.pages) << c.first << c.third;
        const QImage img = r.PageImage(c.pages);
        // Looks for the first black pixel in the middle of the 50-pixel-wide mark at the summary's
        // left corner. It stays -1 if the mark is not on the last page.
        int top = -1;
        for (int y = 0; y < img.height() && top < 0; ++y)
            if (QColor(img.pixel(38 + 25, y)) == QColor(Qt::black))
                top = y;
        EXPECT_EQ(top, c.lastTop) << c.first << c.third;
    }
}

TEST_F(ReportTest, PageCountFollowsRowsBandHeightsAndOptions)
{
    // Each row count sits on a limit: 70 details of 14 pixels fill one page and the 71st opens a
    // second; 98 of 20 pixels fill two pages and the 99th opens a third. Without rows,
    // PrintIfEmpty decides between one page and none.
    struct Case { int rows; int detail; bool printIfEmpty; int pages; } cases[] = {
        {0, 14, true, 1}, {0, 14, false, 0}, {1, 14, true, 1}, {70, 14, true, 1}, {71, 14, true, 2},
        {98, 20, true, 2}, {99, 20, true, 3},
    };
    for (const Case& c : cases) {
        // The dataset is shared by all cases, so the rows of the previous case must go before new
        // ones are added.
        items.EmptyTable();
        addMany(c.rows);
        TQuickRep r;
        r.DataSet = &items;
        r.PrintIfEmpty = c.printIfEmpty;
        // 1047 - 47 - 13 = 987 for detail bands (70 of 14 pixels, 49 of 20).
        r.CreateBand(rbPageHeader)->Height = 47;
        r.CreateBand(rbColumnHeader)->Height = 13;
        r.CreateBand(rbDetail)->Height = c.detail;
        r.Prepare();
        EXPECT_EQ(r.PageCount(), c.pages) << c.rows << " rows of " << c.detail;
        // Only the small cases are exported, among them the report with no pages at all, for which
        // pdfPages has its special answer of 0.
        if (c.pages < 2) {
            const QString pdf = dir + QStringLiteral("/contagem.pdf");
            r.ExportToPDF(pdf);
            EXPECT_EQ(pdfPages(pdf), c.pages);
        }
    }
}

TEST_F(ReportTest, GroupsSubDetailsAndSummaryPrintInOrder)
{
    add(QStringLiteral("A"), 1, QStringLiteral("um"), 1);
    add(QStringLiteral("A"), 2, QStringLiteral("dois"), 2);
    add(QStringLiteral("B"), 3, QStringLiteral("tres"), 3);
    // This dataset has no link to items, so its two rows print again in full below each item. It
    // is declared before the report that points to it and so outlives it.
    TRxMemoryData lines;
    lines.AddFieldDef(QStringLiteral("L"), ftString, 10);
    lines.Open();
    for (const char* l : {"x1", "x2"}) {
        lines.Append();
        lines.FieldByName(QStringLiteral("L"))->SetAsString(QString::fromLatin1(l));
        lines.Post();
    }
    items.First();
    // The cursor now stands on the second row, CODIGO 2. Preparing the report walks through all
    // rows, and the last check of the test expects to find the cursor here again.
    items.Next();  // the report must leave the row where it was

    TQuickRep r;
    r.DataSet = &items;
    TQRBand* title = r.CreateBand(rbTitle);
    title->Add<TQRLabel>()->SetCaption(QStringLiteral("TITULO"));
    TQRGroup* g = r.CreateGroup();
    g->Expression = QStringLiteral("GRUPO");
    g->Height = 20;
    auto* gl = g->Add<TQRDBText>();
    gl->DataSet = &items;
    gl->DataField = QStringLiteral("GRUPO");
    TQRBand* gf = r.CreateBand(rbGroupFooter);
    gf->Height = 20;
    gf->Add<TQRLabel>()->SetCaption(QStringLiteral("FIMGRUPO"));
    g->FooterBand = gf;
    TQRBand* det = r.CreateBand(rbDetail);
    det->Height = 20;
    auto* name = det->Add<TQRDBText>();
    name->DataSet = &items;
    name->DataField = QStringLiteral("NOME");
    TQRSubDetail* sub = r.CreateSubDetail();
    sub->DataSet = &lines;
    sub->Height = 20;
    auto* sl = sub->Add<TQRDBText>();
    sl->DataSet = &lines;
    sl->DataField = QStringLiteral("L");
    // A detail band that asks not to print leaves no room; its sub-detail still follows.
    det->BeforePrint = [&](TQRBand*, bool& print) { print = items.FieldByName(QStringLiteral("CODIGO"))->AsInteger() != 2; };
    r.CreateBand(rbSummary)->Add<TQRLabel>()->SetCaption(QStringLiteral("RESUMO"));

    const QString pdf = dir + QStringLiteral("/grupos.pdf");
    r.Prepare();
    r.ExportToPDF(pdf);
    QStringList words;
    // Splitting at any white space removes the layout, so only the order of the printed words is
    // compared.
    for (const QString& w : pdfText(pdf).split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
        words << w;
    EXPECT_EQ(words.join(QLatin1Char(' ')),
              QStringLiteral("TITULO A um x1 x2 x1 x2 FIMGRUPO B tres x1 x2 FIMGRUPO RESUMO"));
    EXPECT_EQ(items.FieldByName(QStringLiteral("CODIGO"))->AsInteger(), 2);
}

TEST_F(ReportTest, ListingColumnsTurnLandscapeThenDropWhatStillDoesNotFit)
{
    addMany(3);
    TQuickRep r;
    r.DataSet = &items;
    TQRBand* ch = r.CreateBand(rbColumnHeader);
    TQRBand* det = r.CreateBand(rbDetail);
    EXPECT_EQ(det->Width(), 718);
    int moved = 0;
    // In portrait the second column would end at 311 + 500 = 811, past 718, so the page turns to a
    // width of 1047. The third would then run from 821 to 1221 and is dropped; the fourth takes
    // its place at 821 and ends at 921. The callback has to run once, for the single turn.
    const auto res = AddListColumns(r, ch, det, &items,
                                    {{QStringLiteral("Código"), QStringLiteral("CODIGO"), 300},
                                     {QStringLiteral("Nome"), QStringLiteral("NOME"), 500},
                                     {QStringLiteral("Grupo"), QStringLiteral("GRUPO"), 400},
                                     {QStringLiteral("Valor"), QStringLiteral("VALOR"), 100}},
                                    [&] { ++moved; });
    EXPECT_TRUE(res.TurnedLandscape);
    EXPECT_EQ(moved, 1);
    EXPECT_EQ(det->Width(), 1047);
    // Dropped columns are reported by field name, not by their title "Grupo".
    EXPECT_EQ(res.Dropped, QStringList{QStringLiteral("GRUPO")});
    ASSERT_EQ(det->Printables().size(), 3u);
    // Each column 10 pixels right of the previous one, titles above their data.
    EXPECT_EQ(ch->Printables()[0]->Left, 1);
    EXPECT_EQ(ch->Printables()[1]->Left, 311);
    EXPECT_EQ(ch->Printables()[2]->Left, 821);
    EXPECT_EQ(det->Printables()[2]->Left, 821);
    r.Prepare();
    EXPECT_EQ(r.PageWidthPx(), 1123);
    EXPECT_EQ(r.PageImage(1).width(), 1123);
}

TEST_F(ReportTest, BarCodeReadsBackAtItsFixedSize)
{
    // Interleaved 2 of 5 encodes digits in pairs, so the text needs an even number of them; this
    // one has 44.
    const QString code = QStringLiteral("23791123400000123452380260000000000612345670");
    TQuickRep r;
    TQRBand* sum = r.CreateBand(rbSummary);
    sum->Height = 80;
    auto* bc = sum->Add<TQRBarcode>();
    bc->Text = code;
    bc->Left = 21;  // 5.6 mm
    bc->Width = 413;  // 109.3 mm
    bc->Height = 50;  // 13.2 mm
    r.Prepare();
    ASSERT_EQ(r.PageCount(), 1);
    // Rendered at 300 dots per inch so that the narrow bars get enough pixels to be read back.
    // Report pixels have to be multiplied by k = 3.125 to find them in this image.
    const QImage img = r.PageImage(1, 300);
    const double k = 300.0 / 96.0;
    // The bars fill the box: the first and the last bar sit on its edges.
    const int y = int((38 + 25) * k);
    auto black = [&](double x) { return qGray(img.pixel(int(x * k), y)) < 128; };
    // The probes lie 0.3 pixels inside the box and 2 pixels outside it. On the left, 59.3 * 3.125
    // falls on image column 185, just right of the edge at 184.4.
    EXPECT_TRUE(black(38 + 21 + 0.3));
    EXPECT_TRUE(black(38 + 21 + 413 - 0.3));
    EXPECT_FALSE(black(38 + 21 - 2));
    EXPECT_FALSE(black(38 + 21 + 413 + 2));
    const QString png = dir + QStringLiteral("/barcode.png");
    // The reader needs white space on both sides of the code, so the page gets 100 more pixels
    // left and right. The fill is required because a new QImage has undefined contents, and the
    // painter's own block ends the painting before the image is saved.
    QImage framed(img.width() + 200, img.height(), QImage::Format_RGB32);
    framed.fill(Qt::white);
    { QPainter p(&framed); p.drawImage(100, 0, img); }
    ASSERT_TRUE(framed.save(png));
    // With --raw the tool prints the bare data without the name of the code type; the line break
    // at its end is trimmed before comparing.
    const QString read = run(QStringLiteral("zbarimg"), {QStringLiteral("--quiet"), QStringLiteral("--raw"), png});
    EXPECT_EQ(read.trimmed(), code);

    double width = 0;
    // Letters cannot be encoded in this type, so the call must throw instead of returning bars.
    EXPECT_THROW(TQRBarcode::Bars(bcInterleaved2of5, QStringLiteral("12AB"), width), Exception);
}

TEST_F(ReportTest, PrintToFileRepeatsCopiesAndHonoursThePrintDialog)
{
    addMany(80);  // two pages
    TQuickRep r;
    buildListing(r);
    r.PrinterSettings.OutputFileName = dir + QStringLiteral("/impresso.pdf");
    r.PrinterSettings.Copies = 2;
    ASSERT_TRUE(r.Print());
    // Copies are not part of the page count: the report has two pages (67 rows, then 13 and the
    // summary), while the file holds 2 * 2 = 4.
    EXPECT_EQ(r.PageCount(), 2);
    EXPECT_EQ(pdfPages(r.PrinterSettings.OutputFileName), 4);
    // Every page has its header, column titles and its own number; the summary ends the last.
    const QString text = pdfText(r.PrinterSettings.OutputFileName);
    EXPECT_EQ(text.count(QStringLiteral("Listagem de Itens")), 4);
    EXPECT_EQ(text.count(QStringLiteral("Código")), 4);
    EXPECT_EQ(text.count(QStringLiteral("Página: 1")), 2);
    EXPECT_EQ(text.count(QStringLiteral("Página: 2")), 2);
    EXPECT_EQ(text.count(QStringLiteral("Fim da listagem")), 2);
    // Row 67 is the last that fits on the first page and row 68 opens the second. The first page's
    // footer must therefore come between them in the text.
    EXPECT_LT(text.indexOf(QStringLiteral("Item 67 ")), text.indexOf(QStringLiteral("Página: 1")));
    EXPECT_GT(text.indexOf(QStringLiteral("Item 68 ")), text.indexOf(QStringLiteral("Página: 1")));

    // The dialog's answer sets the copies; a cancelled dialog prints nothing.
    QFile::remove(r.PrinterSettings.OutputFileName);
    r.ShowPrintDialog = true;
    {
        ui::UiScript script;
        // The dialog answers with three copies, which replace the two set above: 3 * 2 pages make
        // the 6 expected below.
        script.ExpectPrint(QStringLiteral("Laser"), 3);
        ASSERT_TRUE(r.Print());
    }
    EXPECT_EQ(r.PrinterSettings.PrinterName, QStringLiteral("Laser"));
    EXPECT_EQ(pdfPages(r.PrinterSettings.OutputFileName), 6);
    QFile::remove(r.PrinterSettings.OutputFileName);
    {
        ui::UiScript script;
        script.ExpectPrint(std::nullopt);
        EXPECT_FALSE(r.Print());
    }
    EXPECT_FALSE(QFile::exists(r.PrinterSettings.OutputFileName));
}

TEST_F(ReportTest, ReportBuilderDevicesWriteAPdfFile)
{
    addMany(3);
    TppReport r;
    r.DataSet = &items;
    auto* d = r.CreateBand(rbDetail);
    auto* t = d->Add<TQRDBText>();
    t->DataSet = &items;
    t->DataField = QStringLiteral("NOME");
    // Here the output is chosen by the report's own properties: DeviceType selects PDF, and
    // TextFileName is the path even though the file is not text.
    r.DeviceType = QStringLiteral("PDFFile");
    r.TextFileName = dir + QStringLiteral("/rb.pdf");
    r.Print();
    EXPECT_EQ(pdfPages(r.TextFileName), 1);
    EXPECT_TRUE(pdfText(r.TextFileName).contains(QStringLiteral("Item 3")));
}

TEST_F(ReportTest, PreviewWindowNavigatesZoomsAndPrints)
{
    addMany(190);  // three pages of the listing (67 rows a page, then the summary)
    TQuickRep r;
    buildListing(r);
    r.PrinterSettings.OutputFileName = dir + QStringLiteral("/preview.pdf");
    ui::UiScript script;
    // The lambda runs while Preview below is showing the window, so the expectation has to be
    // registered first. The form is cast without a check, on the strength of the name QRPreview.
    script.ExpectModal(QStringLiteral("QRPreview"), [&](ui::TForm* f) {
        auto* form = static_cast<TQRPreviewForm*>(f);
        TQRPreview* v = form->Viewer;
        EXPECT_EQ(v->PageCount(), 3);
        EXPECT_EQ(form->NumEdit->Text(), QStringLiteral("1"));
        EXPECT_EQ(form->ZoomBox->Text(), QStringLiteral("Largura da Página"));
        form->B_Ultima->Click();
        EXPECT_EQ(form->NumEdit->Text(), QStringLiteral("3"));
        EXPECT_EQ(form->L_Status->text(), QStringLiteral("Página 3 de 3"));
        // The clerk picks the third zoom of the list (a change by code would not zoom).
        form->ZoomBox->setCurrentIndex(2);
        // In Qt, setCurrentIndex does not emit activated, which is reserved for a choice by the
        // user, so the signal is sent by hand.
        emit form->ZoomBox->activated(2);
        EXPECT_EQ(v->Zoom(), 100);
        // sendEvent delivers the key at once, so its effect can be checked on the next line. The
        // keys go to the page number field, which shows that page navigation works from there too.
        auto press = [&](Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
            QKeyEvent ev(QEvent::KeyPress, key, mods);
            QApplication::sendEvent(form->NumEdit, &ev);
        };
        // Page Down at the bottom of the last page changes nothing.
        v->ScrollToBottom();
        press(Qt::Key_PageDown);
        EXPECT_EQ(v->PageNumber(), 3);
        EXPECT_TRUE(v->AtBottom());
        // Page Up scrolls first; at the top it goes to the previous page, shown from its bottom.
        press(Qt::Key_PageUp);
        EXPECT_EQ(v->PageNumber(), 3);
        EXPECT_FALSE(v->AtBottom());
        // Scrolling to the top first makes the next Page Up cross to the previous page, whatever
        // distance the last one scrolled.
        v->ScrollToTop();
        press(Qt::Key_PageUp);
        EXPECT_EQ(v->PageNumber(), 2);
        EXPECT_TRUE(v->AtBottom());
        press(Qt::Key_Home, Qt::ControlModifier);
        EXPECT_EQ(v->PageNumber(), 1);
        press(Qt::Key_End);  // without Ctrl: to the bottom of the same page
        EXPECT_EQ(v->PageNumber(), 1);
        EXPECT_TRUE(v->AtBottom());
        press(Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier);  // Ctrl not alone
        EXPECT_EQ(v->PageNumber(), 1);
        form->NumEdit->SetText(QStringLiteral("2"));
        press(Qt::Key_Return);
        EXPECT_EQ(v->PageNumber(), 2);
        // A number past the end is brought down to the last page, so 9 becomes 3 and the field
        // shows the corrected value.
        form->NumEdit->SetText(QStringLiteral("9"));
        form->GoToTypedPage();
        EXPECT_EQ(form->NumEdit->Text(), QStringLiteral("3"));
        // The print dialog opens from inside the preview, so it gets a script of its own, nested
        // in the one that is still handling the window.
        ui::UiScript inner;
        inner.ExpectPrint(QStringLiteral("Laser"), 1);
        form->B_Imprime->Click();
        form->B_Sair->Click();
    });
    r.Preview();
    EXPECT_EQ(pdfPages(r.PrinterSettings.OutputFileName), 3);
}

} // namespace

namespace {

TEST_F(ReportTest, PreviewOpensAsTheReportAsksAndSavesPdfFirst)
{
    addMany(3);
    TQuickRep r;
    buildListing(r);
    r.PreviewOptions.Maximized = false;
    r.PreviewOptions.Zoom = zmWholePage;
    const QString pdf = dir + QStringLiteral("/salvo.pdf");
    const QString png = dir + QStringLiteral("/salvo.png");
    ui::UiScript script;
    script.ExpectModal(QStringLiteral("QRPreview"), [&](ui::TForm* f) {
        auto* form = static_cast<TQRPreviewForm*>(f);
        EXPECT_FALSE(form->windowState() & Qt::WindowMaximized);
        EXPECT_EQ(form->ZoomBox->Text(), QStringLiteral("Página Inteira"));
        EXPECT_EQ(form->Viewer->ZoomMode(), zmWholePage);
        ui::UiScript inner;
        // Three answers for three calls of SaveReport: a PDF name, a PNG name and an empty name
        // for a cancelled dialog, which must make the call return false.
        inner.ExpectSaveFile(pdf).ExpectSaveFile(png).ExpectSaveFile(QString());
        EXPECT_TRUE(form->SaveReport());
        EXPECT_TRUE(form->SaveReport());
        EXPECT_FALSE(form->SaveReport());
        ASSERT_GE(inner.Shown().size(), 1);
        EXPECT_TRUE(inner.Shown()[0].filter.startsWith(QStringLiteral("Arquivo PDF")));
        form->B_Sair->Click();
    });
    r.Preview();
    EXPECT_EQ(pdfPages(pdf), 1);
    // The saved image has the size of an A4 page at 96 dots per inch, whatever zoom the window
    // shows.
    EXPECT_EQ(QImage(png).size(), QSize(794, 1123));
}

} // namespace
