// A clerk exports a grid of invoices to a spreadsheet and the file is read back from its sheet XML.
#include "framework/files/U_Rotinas_BD_Exportacao.h"

#include "platform/core/datetime.h"
#include "platform/core/exceptions.h"
#include "platform/data/memtable.h"
#include "platform/ui/cxgrid.h"
#include "platform/ui/cxgrid_db.h"
#include "platform/ui/forms.h"
#include "platform/ui/services.h"
#include "test_support.h"
#include "xlsx_readback.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <gtest/gtest.h>

using namespace korvel;
using namespace korvel::ui;

namespace {

using korvel::test::xlsxCells;
using korvel::test::zipMember;

// The invoice list of a browse form: a memory table bound to a grid view with one hidden column.
struct GradeNotas : ::testing::Test {
    // Members are destroyed in reverse order, so the view goes before the form, and both go before
    // the data source and table that feed them. Keep the table first if members are added or
    // moved. The grid has no delete here because it is created with the form as its owner.
    TRxMemoryData Q_Notas;
    TDataSource DS_Notas;
    TForm form;
    TcxGrid* cxGrid = new TcxGrid(&form);
    TcxGridDBTableView view{&form, QStringLiteral("cxGridNotasTV")};
    QString pasta = korvel::test::freshTempDir(QStringLiteral("exportacao"));

    GradeNotas()
    {
        // The fields are defined before Open, and the display format and rows below come after it,
        // when the fields can be looked up by name.
        Q_Notas.AddFieldDef(QStringLiteral("NOTA_ENTRADA"), ftInteger);
        Q_Notas.AddFieldDef(QStringLiteral("FORNECEDOR"), ftString, 60);
        Q_Notas.AddFieldDef(QStringLiteral("EMISSAO"), ftDate);
        Q_Notas.AddFieldDef(QStringLiteral("VALOR_TOTAL"), ftFloat);
        Q_Notas.AddFieldDef(QStringLiteral("SITUACAO"), ftString, 1);
        Q_Notas.Open();
        Q_Notas.FieldByName(QStringLiteral("VALOR_TOTAL"))->SetDisplayFormat(QStringLiteral("###,###,##0.00"));
        // The two rows differ in every field, so a swapped row or column shows up in the cell
        // checks. Their totals, 1234.5 and 80.25, add up to 1314.75 for the footer sum.
        add(1520, QString::fromUtf8("Frigorífico São João"), EncodeDate(2024, 3, 5), 1234.5, "F");
        add(1521, QStringLiteral("Transportes Lima"), EncodeDate(2024, 3, 6), 80.25, "A");
        // Appending leaves the cursor on the last row, so the table is put back on its first one
        // before the view is bound to it.
        Q_Notas.First();
        DS_Notas.SetDataSet(&Q_Notas);
        // Each pair is a caption and a field name. The hidden column sits in the middle, not at
        // the end: leaving it out must move "Emissão" from fourth place to sheet column C, with no
        // gap.
        const char* colunas[][2] = {{"Documento", "NOTA_ENTRADA"}, {"Fornecedor", "FORNECEDOR"}, {"Situação", "SITUACAO"},
                                    {"Emissão", "EMISSAO"}, {"Valor Total", "VALOR_TOTAL"}};
        for (auto& c : colunas) {
            TcxGridColumn* col = view.CreateColumn(QStringLiteral("cx") + QString::fromUtf8(c[1]));
            col->SetCaption(QString::fromUtf8(c[0]));
            col->SetFieldName(QString::fromUtf8(c[1]));
        }
        view.GetColumnByFieldName(QStringLiteral("SITUACAO"))->SetVisible(false);
        // The footer has a format of its own, separate from the display format set on the field,
        // so the tests compare the footer cell with the view's text and not with a number.
        view.GetColumnByFieldName(QStringLiteral("VALOR_TOTAL"))->SetFooterSummary(skSum, QStringLiteral(",0.00"));
        view.SetShowFooter(true);
        view.DataController()->SetDataSource(&DS_Notas);
        cxGrid->SetView(&view);
        // The reporter turns a mismatch between scripted and real dialogs into a test failure. It
        // is set through the class, not through one script, so it covers every script a test
        // creates.
        UiScript::SetFailureReporter([](const QString& text) { ADD_FAILURE() << text.toStdString(); });
    }
    // The reporter is shared beyond this fixture, so it is cleared here; otherwise it would stay
    // in place for later tests.
    ~GradeNotas() override { UiScript::SetFailureReporter({}); }
    // Adds one posted row. The table must already be open, and the cursor ends up on the new row.
    void add(int nota, const QString& fornecedor, TDateTime emissao, double valor, const char* situacao)
    {
        Q_Notas.Append();
        Q_Notas.FieldByName(QStringLiteral("NOTA_ENTRADA"))->SetAsInteger(nota);
        Q_Notas.FieldByName(QStringLiteral("FORNECEDOR"))->SetAsString(fornecedor);
        Q_Notas.FieldByName(QStringLiteral("EMISSAO"))->SetAsDateTime(emissao);
        Q_Notas.FieldByName(QStringLiteral("VALOR_TOTAL"))->SetAsFloat(valor);
        Q_Notas.FieldByName(QStringLiteral("SITUACAO"))->SetAsString(QString::fromUtf8(situacao));
        Q_Notas.Post();
    }
};

TEST_F(GradeNotas, NameWithoutExtensionBecomesWorkbookWithVisibleColumnsTitlesAndValues)
{
    {
        UiScript script;
        // The answers are queued before the export starts, because the export opens its dialogs
        // inside the call. The scripted name has no extension, yet the file is looked for below as
        // dados.xlsx.
        script.ExpectSaveFile(pasta + QStringLiteral("/dados"));
        script.ExpectMessage(QStringLiteral("Exportação do grid concluída."), mrOk);
        U_Rotinas_BD::ExportaGridExcel(cxGrid);
        // This stops the test on a wrong count, since the next lines index into the list. The two
        // entries are the save dialog and the completion message.
        ASSERT_EQ(script.Shown().size(), 2);
        EXPECT_EQ(script.Shown()[0].caption, QStringLiteral("Exportar dados do grid"));
        EXPECT_EQ(script.Shown()[0].filter, QStringLiteral("Excel XLSX (*.xlsx)|*.XLSX|Excel XLS (*.xls)|*.XLS"));
    }
    const QString arquivo = pasta + QStringLiteral("/dados.xlsx");
    ASSERT_TRUE(QFile::exists(arquivo));
    // The cells are keyed by their reference, such as "B2". A lookup of an absent cell gives an
    // empty string, so absence is tested with contains and not by comparing values.
    const auto c = xlsxCells(arquivo);
    // Titles of the visible columns in order; the hidden "Situação" is not exported.
    EXPECT_EQ(c.value("A1"), QStringLiteral("Documento"));
    EXPECT_EQ(c.value("B1"), QStringLiteral("Fornecedor"));
    EXPECT_EQ(c.value("C1"), QString::fromUtf8("Emissão"));
    EXPECT_EQ(c.value("D1"), QStringLiteral("Valor Total"));
    EXPECT_FALSE(c.contains("E1"));
    // Values: numbers and dates as native cells, text as shown.
    EXPECT_EQ(c.value("A2"), QStringLiteral("1520"));
    EXPECT_EQ(c.value("B2"), QString::fromUtf8("Frigorífico São João"));
    EXPECT_EQ(c.value("C2").toDouble(), EncodeDate(2024, 3, 5));
    EXPECT_EQ(c.value("D2").toDouble(), 1234.5);
    EXPECT_EQ(c.value("B3"), QStringLiteral("Transportes Lima"));
    EXPECT_EQ(c.value("D3").toDouble(), 80.25);
    // The footer row as the grid shows it.
    EXPECT_EQ(c.value("D4"), view.FooterSummaryText(view.GetColumnByFieldName(QStringLiteral("VALOR_TOTAL"))));
    // Without this check, an empty footer text in the view and an empty cell would compare as
    // equal and the line above would prove nothing.
    EXPECT_FALSE(c.value("D4").isEmpty());
    // The value column keeps the field's display format.
    EXPECT_TRUE(zipMember(arquivo, QStringLiteral("xl/styles.xml")).contains("formatCode=\"#,##0.00\""));
}

TEST_F(GradeNotas, OtherExtensionsRaiseAndWriteNothing)
{
    struct Caso {
        const char* nome;
        const char* mensagem;
    } casos[] = {
        {"dados.csv", "Extensão de arquivo não suportada!"},
        {"dados.Null", "Extensão de arquivo não suportada!"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        const QString arquivo = pasta + QLatin1Char('/') + QString::fromUtf8(caso.nome);
        UiScript script;
        script.ExpectSaveFile(arquivo);
        try {
            U_Rotinas_BD::ExportaGridExcel(cxGrid);
            // Reached only if the export returns normally. ADD_FAILURE records the failure without
            // throwing, so the handler below does not run for it.
            ADD_FAILURE() << "no exception";
        } catch (const korvel::Exception& e) {
            EXPECT_TRUE(e.Message().contains(QString::fromUtf8(caso.mensagem))) << e.what();
        }
        EXPECT_FALSE(QFile::exists(arquivo));
    }
}

TEST_F(GradeNotas, ExistingFileIsReplacedOnlyWhenConfirmed)
{
    const QString arquivo = pasta + QStringLiteral("/notas.xlsx");
    {
        // The inner scope closes the file, so its text is on disk before the export looks at it.
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("antigo");
    }
    {
        UiScript script;
        script.ExpectSaveFile(arquivo);
        script.ExpectMessage(QStringLiteral("Arquivo já existe. Deseja substituí-lo?"), mrNo);
        U_Rotinas_BD::ExportaGridExcel(cxGrid);
        // The two dialogs are the save dialog and the question; answering No ends the export
        // there.
        EXPECT_EQ(script.Shown().size(), 2);  // no completion message
    }
    {
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), QByteArray("antigo"));
    }
    {
        UiScript script;
        script.ExpectSaveFile(arquivo);
        script.ExpectMessage(QStringLiteral("Arquivo já existe. Deseja substituí-lo?"), mrYes);
        script.ExpectMessage(QStringLiteral("Exportação do grid concluída."), mrOk);
        U_Rotinas_BD::ExportaGridExcel(cxGrid);
    }
    // The old content was plain text and not a workbook, so finding a title in A1 shows that the
    // file was really replaced.
    EXPECT_EQ(xlsxCells(arquivo).value("A1"), QStringLiteral("Documento"));
    // Cancelling the dialog exports nothing and asks nothing more.
    UiScript script;
    script.ExpectSaveFile(QString());
    U_Rotinas_BD::ExportaGridExcel(cxGrid);
    EXPECT_EQ(script.Shown().size(), 1);
}

// The older format read back by an outside reader of it (xls2csv), with its cells as it prints them.
TEST_F(GradeNotas, OlderFormatHoldsTheSameSheet)
{
    // The extension is in upper case, so this also checks that the format is chosen without regard
    // to case and that the file keeps the name as typed.
    const QString arquivo = pasta + QStringLiteral("/dados.XLS");
    {
        UiScript script;
        script.ExpectSaveFile(arquivo);
        script.ExpectMessage(QStringLiteral("Exportação do grid concluída."), mrOk);
        U_Rotinas_BD::ExportaGridExcel(cxGrid);
    }
    ASSERT_TRUE(QFile::exists(arquivo));
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.read(8) == QByteArray::fromHex("D0CF11E0A1B11AE1"));
    f.close();
    QProcess leitor;
    leitor.start(QStringLiteral("xls2csv"), {QStringLiteral("-d"), QStringLiteral("utf-8"), QStringLiteral("-c"), QStringLiteral(";"), arquivo});
    // The wait also fails when xls2csv cannot be started, so this test needs that program
    // installed.
    ASSERT_TRUE(leitor.waitForFinished(20000));
    const QStringList linhas = QString::fromUtf8(leitor.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_GE(linhas.size(), 3) << leitor.readAllStandardError().toStdString();
    EXPECT_EQ(linhas[0].trimmed(), QString::fromUtf8("\"Documento\";\"Fornecedor\";\"Emissão\";\"Valor Total\""));
    // The reader prints numbers and dates as their plain values.
    EXPECT_EQ(linhas[1].trimmed(), QString::fromUtf8("\"1520\";\"Frigorífico São João\";\"45356\";\"1234.5\""));
    EXPECT_EQ(linhas[2].trimmed(), QStringLiteral("\"1521\";\"Transportes Lima\";\"45357\";\"80.25\""));
    ASSERT_GE(linhas.size(), 4);
    // The opening quote is part of the match, so the last cell must equal the footer text in full
    // and not merely end with it.
    EXPECT_TRUE(linhas[3].endsWith(QLatin1Char('"') + view.FooterSummaryText(view.GetColumnByFieldName(QStringLiteral("VALOR_TOTAL"))) + QLatin1Char('"')))
        << linhas[3].toStdString();
}

// A sheet large enough for the container's extended sector table (beyond 109 table sectors).
TEST(ExportaViewXLS, LargeSheetStaysReadable)
{
    TForm form;
    TcxGridTableView view(&form, QStringLiteral("cxGrande"));
    constexpr int colunas = 8, registros = 60000;
    for (int c = 0; c < colunas; ++c)
        view.CreateColumn(QStringLiteral("c%1").arg(c))->SetCaption(QStringLiteral("C%1").arg(c));
    view.DataController()->SetRecordCount(registros);
    // Each cell gets a distinct number, row times 8 plus column. The last row starts at 59999 * 8
    // = 479992 and ends at 479999, which is the line expected at the end.
    for (int r = 0; r < registros; ++r)
        for (int c = 0; c < colunas; ++c)
            view.DataController()->SetValue(r, c, Variant(double(r * colunas + c)));
    const QString arquivo = korvel::test::freshTempDir(QStringLiteral("exportacao_grande")) + QStringLiteral("/grande.xls");
    U_Rotinas_BD::ExportaViewXLS(&view, arquivo);
    // One table sector of 512 bytes holds 128 four-byte entries, each standing for a 512-byte
    // sector. 109 of them cover 7,143,424 bytes, so a smaller file would not reach the extended
    // table.
    EXPECT_GT(QFileInfo(arquivo).size(), 109LL * 128 * 512);
    QProcess leitor;
    leitor.start(QStringLiteral("xls2csv"), {QStringLiteral("-c"), QStringLiteral(";"), arquivo});
    ASSERT_TRUE(leitor.waitForFinished(60000));
    QStringList linhas = QString::fromUtf8(leitor.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    linhas.removeIf([](const QString& l) { return l.trimmed().isEmpty(); });  // the reader's page break
    // One title line plus 60000 records.
    ASSERT_EQ(linhas.size(), registros + 1);
    EXPECT_EQ(linhas.last().trimmed(), QStringLiteral("\"479992\";\"479993\";\"479994\";\"479995\";\"479996\";\"479997\";\"479998\";\"479999\""));
}

TEST(ExportaViewXLSX, BandedUnboundViewWritesBandCaptionsAboveColumnTitles)
{
    TForm form;
    TcxGridBandedTableView view(&form, QStringLiteral("cxBanded"));
    TcxGridBand* nota = view.CreateBand(QStringLiteral("Nota"));
    TcxGridBand* valores = view.CreateBand(QStringLiteral("Valores"));
    const char* nomes[] = {"Numero", "Serie", "Base", "ICMS", "Pago", "Obs"};
    for (int i = 0; i < 6; ++i) {
        TcxGridColumn* col = view.CreateColumn(QString::fromUtf8(nomes[i]));
        col->SetCaption(QString::fromUtf8(nomes[i]));
        // Positions count from zero within each band. For i = 3, "ICMS" lands in the second band
        // at position 1, which becomes sheet column D.
        col->SetPosition(i < 2 ? nota->Index() : valores->Index(), i < 2 ? i : i - 2);
    }
    view.Columns(4)->SetKind(ckCheckBox);
    view.DataController()->SetRecordCount(1);
    // The view has no data source, so values are set by record and column index. Column 5, "Obs",
    // gets none, and the check on F3 depends on that.
    view.DataController()->SetValue(0, 0, Variant(77));
    view.DataController()->SetValue(0, 1, Variant(QStringLiteral("1")));
    view.DataController()->SetValue(0, 2, Variant(1000.0));
    view.DataController()->SetValue(0, 3, Variant(180.0));
    view.DataController()->SetValue(0, 4, Variant(true));
    const QString arquivo = korvel::test::freshTempDir(QStringLiteral("exportacao_bandas")) + QStringLiteral("/bandas.xlsx");
    U_Rotinas_BD::ExportaViewXLSX(&view, arquivo);
    const auto c = xlsxCells(arquivo);
    EXPECT_EQ(c.value("A1"), QStringLiteral("Nota"));
    EXPECT_EQ(c.value("C1"), QStringLiteral("Valores"));
    EXPECT_EQ(c.value("A2"), QStringLiteral("Numero"));
    EXPECT_EQ(c.value("D2"), QStringLiteral("ICMS"));
    EXPECT_EQ(c.value("B3"), QStringLiteral("1"));
    EXPECT_EQ(c.value("D3").toDouble(), 180.0);
    EXPECT_EQ(c.value("E3"), QStringLiteral("1"));  // a ticked check box is a Boolean cell
    EXPECT_EQ(c.value("F2"), QStringLiteral("Obs"));
    EXPECT_FALSE(c.contains("F3"));  // Null leaves the cell empty
    const QByteArray folha = zipMember(arquivo, QStringLiteral("xl/worksheets/sheet1.xml"));
    // The merged ranges follow the band widths: two columns give A1:B1 and the remaining four give
    // C1:F1. The captions take row 1, so titles move to row 2 and records start at row 3.
    EXPECT_TRUE(folha.contains("<mergeCell ref=\"A1:B1\""));
    EXPECT_TRUE(folha.contains("<mergeCell ref=\"C1:F1\""));
    EXPECT_TRUE(folha.contains("<c r=\"E3\" t=\"b\">"));

    // The older format holds the same rows.
    const QString antigo = QFileInfo(arquivo).absolutePath() + QStringLiteral("/bandas.xls");
    U_Rotinas_BD::ExportaViewXLS(&view, antigo);
    QProcess leitor;
    leitor.start(QStringLiteral("xls2csv"), {QStringLiteral("-c"), QStringLiteral(";"), antigo});
    ASSERT_TRUE(leitor.waitForFinished(20000));
    const QStringList linhas = QString::fromUtf8(leitor.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_GE(linhas.size(), 3);
    // The empty place between the captions is B1, covered by the first band's merge.
    EXPECT_EQ(linhas[0].trimmed(), QStringLiteral("\"Nota\";;\"Valores\""));
    EXPECT_EQ(linhas[1].trimmed(), QStringLiteral("\"Numero\";\"Serie\";\"Base\";\"ICMS\";\"Pago\";\"Obs\""));
    // This reader prints no Boolean cells.
    EXPECT_EQ(linhas[2].trimmed(), QStringLiteral("\"77\";\"1\";\"1000\";\"180\""));
}

} // namespace
