/*
 * Lists the rows of INCONSISTENCIA_CONTABILIZACAO in a read-only grid and prints them as a report.
 * One query, Q_Inconsistencia, feeds both: through a data source for the grid, and directly for
 * the report. The constructor builds everything but leaves the query closed, so the code that
 * shows the window must open it first. FormCreate fetches the company name and period, which reach
 * the report header only when printing starts.
 */
#include "framework/erro/U_ProcessarContabilizacaoInconsistencia.h"

#include "framework/core/U_Rotinas_BD.h"
#include "framework/forms/toolbar_strip.h"
#include "platform/core/exceptions.h"
#include "platform/data/query.h"
#include "platform/report/listing.h"
#include "platform/report/report.h"
#include "platform/ui/cxgrid_db.h"

#include <QFontMetricsF>


namespace korvel::framework {

using namespace korvel::ui;

TF_ProcessarContabilizacaoInconsistencia::TF_ProcessarContabilizacaoInconsistencia(QWidget* owner)
    : TF_Single_Form5(owner)
{
    setObjectName(QStringLiteral("F_ProcessarContabilizacaoInconsistencia"));
    SetCaption(QStringLiteral("Inconsistências Contábeis"));
    SetClientSize(760, 420);

    Q_Inconsistencia = new TQuery(this);
    Q_Inconsistencia->setObjectName(QStringLiteral("Q_Inconsistencia"));
    Q_Inconsistencia->SetDatabaseName(QStringLiteral("Data_Base"));
    // The grid shows DESCRICAO, the first 250 characters, while the report prints the full
    // DESCRICAO_ERRO; both come from this one select.
    Q_Inconsistencia->SQL().Add(QStringLiteral("SELECT I.*, SUBSTR(I.DESCRICAO_ERRO, 1, 250) DESCRICAO"));
    Q_Inconsistencia->SQL().Add(QStringLiteral("  FROM KORVEL_FIS.INCONSISTENCIA_CONTABILIZACAO I"));
    Q_Inconsistencia->SQL().Add(QStringLiteral(" ORDER BY I.DATA, I.ESPECIE"));
    DS_Inconsistencia = new TDataSource(this);
    DS_Inconsistencia->setObjectName(QStringLiteral("DS_Inconsistencia"));
    DS_Inconsistencia->SetDataSet(Q_Inconsistencia);

    B_Imprime = AddToolbarButton(ToolBar1, QStringLiteral("B_Imprime"), QStringLiteral("&Imprime"),
                                 QStringLiteral("Imprimir as inconsistências"));

    cxGrid1 = new TcxGrid(this);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1DBTableView1 = new TcxGridDBTableView(this, QStringLiteral("cxGrid1DBTableView1"));
    // Field names are plain ASCII, but captions carry accents, hence the UTF-8 conversion for
    // captions in the loop below. The widths add up to 740 of the 760 units of client width.
    const struct { const char* field; const char* caption; int width; } columns[] = {
        {"CODIGO_EMPRESA", "Empresa", 60}, {"DATA", "Data", 80}, {"CHAVE", "Chave", 90},
        {"ESPECIE", "Espécie", 80}, {"DOCUMENTO", "Documento", 90}, {"DESCRICAO", "Descrição", 340}};
    for (const auto& c : columns) {
        TcxGridColumn* col = cxGrid1DBTableView1->CreateColumn(QStringLiteral("cxGrid1DBTableView1") + QString::fromLatin1(c.field));
        col->SetFieldName(QString::fromLatin1(c.field));
        col->SetCaption(QString::fromUtf8(c.caption));
        col->SetWidth(c.width);
        col->SetEditing(false);
    }
    // Editing is off for the view as well as for each column, so the list only displays what the
    // posting recorded.
    cxGrid1DBTableView1->SetEditing(false);
    cxGrid1DBTableView1->DataController()->SetDataSource(DS_Inconsistencia);
    cxGrid1->SetView(cxGrid1DBTableView1);
    cxGrid1->SetAlign(alClient);

    // Must follow the creation of the query, because the report and its fields take the
    // Q_Inconsistencia pointer here.
    buildRelatorio();

    B_Imprime->OnClick = [this](QObject* s) { B_ImprimeClick(s); };
    // Assigned at the end of construction, so FormCreate finds the query and the report labels
    // already in place.
    OnCreate = [this](QObject* s) { FormCreate(s); };
    OnShow = [this](QObject* s) { FormShow(s); };
}

void TF_ProcessarContabilizacaoInconsistencia::FormCreate(QObject* Sender)
{
    TF_Single_Form5::FormCreate(Sender);
    Variant empresa;
    U_Rotinas_BD::RetornaEmpresaAtual(empresa);
    sEmpresaContabil = U_Rotinas_BD::RetornaNomeEmpresa(empresa.AsFloat());
    // DateOf drops the time of day, so the period text holds dates only. Both ends are the same
    // day: the list covers a single posting, not a range chosen by the user.
    const QString hoje = DateTimeToStr(DateOf(U_Rotinas_BD::RetornaDataServidor()));
    sPeriodoContabil = hoje + QStringLiteral(" a ") + hoje;
}

void TF_ProcessarContabilizacaoInconsistencia::FormShow(QObject* Sender)
{
    TF_Single_Form5::FormShow(Sender);
}

void TF_ProcessarContabilizacaoInconsistencia::buildRelatorio()
{
    using namespace korvel::report;
    Relatorio = new TppReport(this);
    Relatorio->setObjectName(QStringLiteral("Relatorio"));
    Relatorio->DeviceType = QStringLiteral("Printer");
    Relatorio->ReportTitle = QStringLiteral("Relação Inconsistências Contabilização");
    Relatorio->DataSet = Q_Inconsistencia;
    Relatorio->SetOrientation(poPortrait);
    // The header values are not known yet while the report is being built, so they are filled in
    // by this handler.
    Relatorio->BeforePrint = [this](TQuickRep* r, bool&) { RelatorioBeforePrint(r); };
    QFont bold = font();
    bold.setPointSize(9);
    bold.setBold(true);
    // Copied from bold after its size is set, so both fonts are 9 points and differ only in
    // weight.
    QFont plain = bold;
    plain.setBold(false);
    // Places a fixed text on a band. The result is returned so that callers can keep or adjust the
    // label, as the title and the two header values do.
    auto label = [&](TQRBand* band, const QString& caption, int left, int top, const QFont& f) {
        auto* l = band->Add<TQRLabel>();
        l->Font = f;
        l->Left = left;
        l->Top = top;
        l->SetCaption(caption);
        return l;
    };

    TQRBand* header = Relatorio->CreateBand(rbPageHeader);
    header->Height = 74;
    QFont title = bold;
    title.setPointSize(12);
    TQRLabel* titulo = label(header, Relatorio->ReportTitle, 0, 4, title);
    titulo->AlignToBand = true;
    titulo->Alignment = taCenter;
    label(header, QStringLiteral("Empresa:"), 0, 34, bold);
    // Created without text; RelatorioBeforePrint supplies the company name. The period label below
    // works the same way.
    pplbEmpresa = label(header, QString(), 70, 34, plain);
    pplbEmpresa->Name = QStringLiteral("pplbEmpresa");
    label(header, QStringLiteral("Período:"), 0, 52, bold);
    pplbPeriodo = label(header, QString(), 70, 52, plain);
    pplbPeriodo->Name = QStringLiteral("pplbPeriodo");

    TQRBand* titles = Relatorio->CreateBand(rbColumnHeader);
    titles->Height = 20;
    TQRBand* detail = Relatorio->CreateBand(rbDetail);
    detail->Height = 18;
    const std::vector<TQRListColumn> columns = {
        {QStringLiteral("Empresa"), QStringLiteral("CODIGO_EMPRESA"), 60, taRightJustify, taRightJustify},
        {QStringLiteral("Data"), QStringLiteral("DATA"), 70},
        {QStringLiteral("Chave"), QStringLiteral("CHAVE"), 90},
        {QStringLiteral("Espécie"), QStringLiteral("ESPECIE"), 60},
        {QStringLiteral("Documento"), QStringLiteral("DOCUMENTO"), 80}};
    // Adds a heading and a data field for each of the five short columns. The description is left
    // out because it needs wrapping and a variable height, and is added by hand further down.
    AddListColumns(*Relatorio, titles, detail, Q_Inconsistencia, columns);
    for (const auto& p : titles->Printables())
        p->Font = bold;
    for (const auto& p : detail->Printables()) {
        p->Font = plain;
        // The texts of a row are cut to their column, as the list shows them.
        p->AutoSize = false;
    }
    // Derived from the last field placed, so the description starts 10 units after Documento even
    // if the columns above change. It has to be read before the description itself joins the band,
    // or it would measure the wrong field.
    const int descLeft = detail->Printables().back()->Right() + 10;
    label(titles, QStringLiteral("Descrição"), descLeft, 0, bold);
    auto* descricao = detail->Add<TQRDBText>();
    descricao->DataSet = Q_Inconsistencia;
    descricao->DataField = QStringLiteral("DESCRICAO_ERRO");
    descricao->Font = plain;
    descricao->Left = descLeft;
    descricao->Top = 0;
    // Takes all the width left on the band; the wrapping calculation below depends on this value.
    descricao->Width = detail->Width() - descLeft;
    descricao->AutoSize = false;
    descricao->WordWrap = true;
    // The whole description prints: the line grows to hold every wrapped line of it.
    detail->BeforePrint = [descricao](TQRBand* band, bool&) {
        // Measures the current row's text wrapped to the field's width. The 10000 is only a
        // generous height limit that leaves room for the lines. The handler captures the field
        // pointer by value because it runs long after this method has returned.
        const QRectF need = QFontMetricsF(descricao->Font).boundingRect(QRectF(0, 0, descricao->Width, 10000),
                                                                         Qt::TextWordWrap, descricao->Text());
        // Two units of slack are added and 16 is the minimum. A measured height of 40 gives a
        // field of 42 and a band of 44; a measured height of 12 gives 16 and 18, the band's
        // initial height. Since this is recomputed for each row, a long description does not leave
        // the next row tall.
        descricao->Height = std::max(16, int(need.height()) + 2);
        band->Height = descricao->Height + 2;
    };

    TQRBand* footer = Relatorio->CreateBand(rbPageFooter);
    footer->Height = 22;
    auto* line = footer->Add<TQRShape>();
    line->Shape = qrsHorLine;
    line->Left = 0;
    line->Top = 0;
    line->Width = footer->Width();
    line->Height = 2;
    label(footer, QStringLiteral("Emissão:"), 0, 4, plain);
    auto* emissao = footer->Add<TQRSysData>();
    emissao->Data = qrsDate;
    emissao->Font = plain;
    emissao->Left = 62;
    emissao->Top = 4;
    auto* pagina = footer->Add<TQRSysData>();
    pagina->Data = qrsPageNumber;
    pagina->Text = QStringLiteral("Pag.: ");
    pagina->Font = plain;
    pagina->Width = 80;
    // Uses the width set just above, so the field ends exactly at the right edge of the footer.
    pagina->Left = footer->Width() - pagina->Width;
    pagina->Top = 4;
    pagina->Alignment = taRightJustify;
}

void TF_ProcessarContabilizacaoInconsistencia::RelatorioBeforePrint(QObject*)
{
    // Requires FormCreate to have run; before that both strings are still empty.
    pplbEmpresa->SetCaption(sEmpresaContabil);
    pplbPeriodo->SetCaption(sPeriodoContabil);
}

void TF_ProcessarContabilizacaoInconsistencia::B_ImprimeClick(QObject*)
{
    // Prints from the same query the grid displays, and triggers RelatorioBeforePrint through the
    // report's own event.
    Relatorio->Print();
}

} // namespace korvel::framework
