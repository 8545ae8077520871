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

#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

using namespace korvel;
using namespace korvel::ui;

namespace {

QByteArray ZipMember(const QString& arquivo, const QString& membro)
{
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), arquivo, membro});
    EXPECT_TRUE(unzip.waitForFinished(20000));
    return unzip.readAllStandardOutput();
}

// The cells of the first sheet, by reference ("A1"), shared strings resolved; Booleans as 0/1.
QMap<QString, QString> LeCelulas(const QString& arquivo)
{
    QStringList compartilhadas;
    QXmlStreamReader ss(ZipMember(arquivo, QStringLiteral("xl/sharedStrings.xml")));
    QString atual;
    bool dentro = false;
    while (!ss.atEnd()) {
        ss.readNext();
        if (ss.isStartElement() && ss.name() == QLatin1String("si")) {
            atual.clear();
            dentro = true;
        } else if (ss.isStartElement() && ss.name() == QLatin1String("t") && dentro) {
            atual += ss.readElementText();
        } else if (ss.isEndElement() && ss.name() == QLatin1String("si")) {
            compartilhadas << atual;
            dentro = false;
        }
    }
    QMap<QString, QString> celulas;
    QXmlStreamReader sh(ZipMember(arquivo, QStringLiteral("xl/worksheets/sheet1.xml")));
    QString ref, tipo;
    while (!sh.atEnd()) {
        sh.readNext();
        if (sh.isStartElement() && sh.name() == QLatin1String("c")) {
            ref = sh.attributes().value(QLatin1String("r")).toString();
            tipo = sh.attributes().value(QLatin1String("t")).toString();
        } else if (sh.isStartElement() && sh.name() == QLatin1String("v")) {
            const QString v = sh.readElementText();
            celulas[ref] = tipo == QLatin1String("s") ? compartilhadas.value(v.toInt()) : v;
        }
    }
    return celulas;
}

// The invoice list of a browse form: a memory table bound to a grid view with one hidden column.
struct GradeNotas : ::testing::Test {
    TRxMemoryData Q_Notas;
    TDataSource DS_Notas;
    TForm form;
    TcxGrid* cxGrid = new TcxGrid(&form);
    TcxGridDBTableView view{&form, QStringLiteral("cxGridNotasTV")};
    QString pasta = korvel::test::freshTempDir(QStringLiteral("exportacao"));

    GradeNotas()
    {
        Q_Notas.AddFieldDef(QStringLiteral("NOTA_ENTRADA"), ftInteger);
        Q_Notas.AddFieldDef(QStringLiteral("FORNECEDOR"), ftString, 60);
        Q_Notas.AddFieldDef(QStringLiteral("EMISSAO"), ftDate);
        Q_Notas.AddFieldDef(QStringLiteral("VALOR_TOTAL"), ftFloat);
        Q_Notas.AddFieldDef(QStringLiteral("SITUACAO"), ftString, 1);
        Q_Notas.Open();
        Q_Notas.FieldByName(QStringLiteral("VALOR_TOTAL"))->SetDisplayFormat(QStringLiteral("###,###,##0.00"));
        add(1520, QString::fromUtf8("Frigorífico São João"), EncodeDate(2024, 3, 5), 1234.5, "F");
        add(1521, QStringLiteral("Transportes Lima"), EncodeDate(2024, 3, 6), 80.25, "A");
        Q_Notas.First();
        DS_Notas.SetDataSet(&Q_Notas);
        const char* colunas[][2] = {{"Documento", "NOTA_ENTRADA"}, {"Fornecedor", "FORNECEDOR"}, {"Situação", "SITUACAO"},
                                    {"Emissão", "EMISSAO"}, {"Valor Total", "VALOR_TOTAL"}};
        for (auto& c : colunas) {
            TcxGridColumn* col = view.CreateColumn(QStringLiteral("cx") + QString::fromUtf8(c[1]));
            col->SetCaption(QString::fromUtf8(c[0]));
            col->SetFieldName(QString::fromUtf8(c[1]));
        }
        view.GetColumnByFieldName(QStringLiteral("SITUACAO"))->SetVisible(false);
        view.GetColumnByFieldName(QStringLiteral("VALOR_TOTAL"))->SetFooterSummary(skSum, QStringLiteral(",0.00"));
        view.SetShowFooter(true);
        view.DataController()->SetDataSource(&DS_Notas);
        cxGrid->SetView(&view);
        UiScript::SetFailureReporter([](const QString& text) { ADD_FAILURE() << text.toStdString(); });
    }
    ~GradeNotas() override { UiScript::SetFailureReporter({}); }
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
        script.ExpectSaveFile(pasta + QStringLiteral("/dados"));
        script.ExpectMessage(QStringLiteral("Exportação do grid concluída."), mrOk);
        U_Rotinas_BD::ExportaGridExcel(cxGrid);
        ASSERT_EQ(script.Shown().size(), 2);
        EXPECT_EQ(script.Shown()[0].caption, QStringLiteral("Exportar dados do grid"));
        EXPECT_EQ(script.Shown()[0].filter, QStringLiteral("Excel XLSX (*.xlsx)|*.XLSX|Excel XLS (*.xls)|*.XLS"));
    }
    const QString arquivo = pasta + QStringLiteral("/dados.xlsx");
    ASSERT_TRUE(QFile::exists(arquivo));
    const auto c = LeCelulas(arquivo);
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
    EXPECT_FALSE(c.value("D4").isEmpty());
    // The value column keeps the field's display format.
    EXPECT_TRUE(ZipMember(arquivo, QStringLiteral("xl/styles.xml")).contains("formatCode=\"#,##0.00\""));
}

TEST_F(GradeNotas, OtherExtensionsRaiseAndWriteNothing)
{
    struct Caso {
        const char* nome;
        const char* mensagem;
    } casos[] = {
        {"dados.csv", "Extensão de arquivo não suportada!"},
        {"dados.Null", "Extensão de arquivo não suportada!"},
        {"dados.xls", "XLS"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        const QString arquivo = pasta + QLatin1Char('/') + QString::fromUtf8(caso.nome);
        UiScript script;
        script.ExpectSaveFile(arquivo);
        try {
            U_Rotinas_BD::ExportaGridExcel(cxGrid);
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
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("antigo");
    }
    {
        UiScript script;
        script.ExpectSaveFile(arquivo);
        script.ExpectMessage(QStringLiteral("Arquivo já existe. Deseja substituí-lo?"), mrNo);
        U_Rotinas_BD::ExportaGridExcel(cxGrid);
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
    EXPECT_EQ(LeCelulas(arquivo).value("A1"), QStringLiteral("Documento"));
    // Cancelling the dialog exports nothing and asks nothing more.
    UiScript script;
    script.ExpectSaveFile(QString());
    U_Rotinas_BD::ExportaGridExcel(cxGrid);
    EXPECT_EQ(script.Shown().size(), 1);
}

TEST(ExportaViewXLSX, BandedUnboundViewWritesBandCaptionsAboveColumnTitles)
{
    TForm form;
    TcxGridBandedTableView view(&form, QStringLiteral("cxBanded"));
    TcxGridBand* nota = view.CreateBand(QStringLiteral("Nota"));
    TcxGridBand* valores = view.CreateBand(QStringLiteral("Valores"));
    const char* nomes[] = {"Numero", "Serie", "Base", "ICMS"};
    for (int i = 0; i < 4; ++i) {
        TcxGridColumn* col = view.CreateColumn(QString::fromUtf8(nomes[i]));
        col->SetCaption(QString::fromUtf8(nomes[i]));
        col->SetPosition(i < 2 ? nota->Index() : valores->Index(), i % 2);
    }
    view.DataController()->SetRecordCount(1);
    view.DataController()->SetValue(0, 0, Variant(77));
    view.DataController()->SetValue(0, 1, Variant(QStringLiteral("1")));
    view.DataController()->SetValue(0, 2, Variant(1000.0));
    view.DataController()->SetValue(0, 3, Variant(180.0));
    const QString arquivo = korvel::test::freshTempDir(QStringLiteral("exportacao_bandas")) + QStringLiteral("/bandas.xlsx");
    U_Rotinas_BD::ExportaViewXLSX(&view, arquivo);
    const auto c = LeCelulas(arquivo);
    EXPECT_EQ(c.value("A1"), QStringLiteral("Nota"));
    EXPECT_EQ(c.value("C1"), QStringLiteral("Valores"));
    EXPECT_EQ(c.value("A2"), QStringLiteral("Numero"));
    EXPECT_EQ(c.value("D2"), QStringLiteral("ICMS"));
    EXPECT_EQ(c.value("B3"), QStringLiteral("1"));
    EXPECT_EQ(c.value("D3").toDouble(), 180.0);
    EXPECT_TRUE(ZipMember(arquivo, QStringLiteral("xl/worksheets/sheet1.xml")).contains("<mergeCell ref=\"A1:B1\""));
}

} // namespace
