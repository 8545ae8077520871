/*
 * Lists the paper-invoice layouts in a read-only grid and hands adding, changing and deleting to
 * the detail form, which works on the same MainTable through the data source it gets at creation.
 * The detail form lives from FormCreate to FormDestroy, and the button handlers use it without a
 * null check. Separately, the print options are one static list: the two paper-form setters
 * replace it and OpcoesImpressao returns it.
 */
#include "edoc/dialogs/U_LayoutNotaFiscal.h"

#include "edoc/dialogs/U_LayoutNotaFiscalDetalhe.h"

#include "framework/bases/data_controls.h"
#include "framework/core/U_Rotinas_BD.h"
#include "platform/data/db.h"
#include "platform/data/query.h"
#include "platform/ui/grids.h"

#include <QProcess>

namespace korvel::edoc {

using namespace korvel::ui;

TF_LayoutNotaFiscal* F_LayoutNotaFiscal = nullptr;

namespace {
namespace layoutnotafiscal_local {
// The paper form the next invoice jobs ask for; kept for the session like a printer's settings.
QStringList gOpcoes;
} // namespace layoutnotafiscal_local
} // namespace

TF_LayoutNotaFiscal::TF_LayoutNotaFiscal(QWidget* owner) : TF_EntryGrid5(owner)
{
    setObjectName(QStringLiteral("F_LayoutNotaFiscal"));
    SetCaption(QStringLiteral("Layout Nota Fiscal"));
    SetClientSize(520, 360);
    MainTable->SQL().SetText(QStringLiteral("SELECT l.* FROM KORVEL_FIS.layout_nota_fiscal l"));
    // Insert and update write the description but not the LAYOUT column, which the detail form
    // saves with its own UPDATE, so renaming a layout leaves its design alone.
    UPD_MainTable->InsertSQL().SetText(QStringLiteral("INSERT INTO KORVEL_FIS.LAYOUT_NOTA_FISCAL (ID_LAYOUT_NOTA_FISCAL, DESCRICAO)"
                                                      " VALUES (:ID_LAYOUT_NOTA_FISCAL, :DESCRICAO)"));
    UPD_MainTable->ModifySQL().SetText(QStringLiteral("UPDATE KORVEL_FIS.LAYOUT_NOTA_FISCAL SET DESCRICAO = :DESCRICAO"
                                                      " WHERE ID_LAYOUT_NOTA_FISCAL = :OLD_ID_LAYOUT_NOTA_FISCAL"));
    UPD_MainTable->DeleteSQL().SetText(QStringLiteral("DELETE FROM KORVEL_FIS.LAYOUT_NOTA_FISCAL WHERE ID_LAYOUT_NOTA_FISCAL = :OLD_ID_LAYOUT_NOTA_FISCAL"));
    MainTable->AfterInsert = [this](TDataSet* d) { MainTableAfterInsert(d); };

    cxGrid1 = new TDBGrid(this);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1->SetAlign(alClient);
    cxGrid1->AddColumn(QStringLiteral("ID_LAYOUT_NOTA_FISCAL"), QStringLiteral("Código"), 80);
    cxGrid1->AddColumn(QStringLiteral("DESCRICAO"), QStringLiteral("Descrição"), 360);
    cxGrid1->SetReadOnly(true);
    framework::BindGridToDataSource(cxGrid1, DS_MainTable);
    cxGrid1->OnDblClick = [this](QObject*) { B_Altera->Click(); };
    AlignControls();
    Grid = cxGrid1;
    B_Localiza->SetVisible(false);
    B_Print->SetVisible(false);

    B_Novo->OnClick = [this](QObject* s) { B_NovoClick(s); };
    B_Altera->OnClick = [this](QObject* s) { B_AlteraClick(s); };
    B_Exclui->OnClick = [this](QObject* s) { B_ExcluiClick(s); };
    OnCreate = [this](QObject* s) { FormCreate(s); };
    OnShow = [this](QObject* s) { FormShow(s); };
    OnDestroy = [this](QObject* s) { FormDestroy(s); };
}

void TF_LayoutNotaFiscal::FormCreate(QObject* Sender)
{
    TF_EntryGrid5::FormCreate(Sender);
    F_LayoutNotaFiscalDetalhe = CreateForm<TF_LayoutNotaFiscalDetalhe>(this, DS_MainTable);
}

void TF_LayoutNotaFiscal::FormShow(QObject* Sender)
{
    TF_EntryGrid5::FormShow(Sender);
    // Closing first makes Open run the query again, so each showing lists the rows as they are
    // now.
    MainTable->Close();
    MainTable->Open();
    Ativa_Desativa_Botoes();
}

void TF_LayoutNotaFiscal::FormDestroy(QObject* Sender)
{
    TF_EntryGrid5::FormDestroy(Sender);
    if (F_LayoutNotaFiscalDetalhe) {
        F_LayoutNotaFiscalDetalhe->Free();
        F_LayoutNotaFiscalDetalhe = nullptr;
    }
}

void TF_LayoutNotaFiscal::MainTableAfterInsert(TDataSet* DataSet)
{
    // The key is taken at insert, not at save, so the detail form can already show it and the
    // INSERT finds its value in the record.
    DataSet->FieldByName(QStringLiteral("ID_LAYOUT_NOTA_FISCAL"))->SetAsFloat(
        U_Rotinas_BD::ProximoValorSequencia(QStringLiteral("KORVEL_FIS.SQ_LAYOUT_NOTA_FISCAL")));
}

void TF_LayoutNotaFiscal::B_NovoClick(QObject*) { F_LayoutNotaFiscalDetalhe->NovoRegistro(MainTable); }

void TF_LayoutNotaFiscal::B_AlteraClick(QObject* Sender)
{
    TF_EntryGrid5::B_AlteraClick(Sender);
    F_LayoutNotaFiscalDetalhe->AlteraRegistro(MainTable);
}

void TF_LayoutNotaFiscal::B_ExcluiClick(QObject* Sender)
{
    TF_EntryGrid5::B_ExcluiClick(Sender);
    int retorno = 0;
    F_LayoutNotaFiscalDetalhe->ExcluiRegistro(MainTable, true, retorno);
}

QStringList TF_LayoutNotaFiscal::ImpressorasInstaladas()
{
    QProcess lpstat;
    lpstat.start(QStringLiteral("lpstat"), {QStringLiteral("-e")});
    // Blocks the caller for up to 5 s to start and 10 s to finish. A missing lpstat, a timeout and
    // a failing exit code all give the same empty list as having no printers.
    if (!lpstat.waitForStarted(5000) || !lpstat.waitForFinished(10000) || lpstat.exitCode() != 0)
        return {};
    // One name per line: "caixa\nfiscal\n" gives two entries, as the empty part after the last
    // newline is dropped.
    return QString::fromLocal8Bit(lpstat.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

void TF_LayoutNotaFiscal::SetCustomForm(const QString&, double largura, double altura)
{
    // With no printer the options chosen earlier stay as they were.
    if (ImpressorasInstaladas().isEmpty())
        return;
    // A second call replaces the first: the job carries one page size.
    layoutnotafiscal_local::gOpcoes = {QStringLiteral("media=Custom.%1x%2mm").arg(largura * 10, 0, 'g', 6).arg(altura * 10, 0, 'g', 6)};
}

void TF_LayoutNotaFiscal::SetFormToPrinter(const QString& nome)
{
    // Replaces a custom size as well: "A4" leaves just "media=A4". No check for an installed
    // printer is made here.
    layoutnotafiscal_local::gOpcoes = {QStringLiteral("media=") + nome};
}

QStringList TF_LayoutNotaFiscal::OpcoesImpressao() { return layoutnotafiscal_local::gOpcoes; }

} // namespace korvel::edoc
