/*
 * Turns a data grid, a table view or a banded view into a printable column list. Each
 * CriaRelatorio overload finds the dataset behind its source, keeps it in DataSet and gathers one
 * column description per grid column. The three paths meet in criaDasColunas, which lays the
 * columns out on the two bands the constructor created. A source without a dataset ends the call
 * before any column is laid out.
 */
#include "framework/print/U_Listagem5.h"

#include "framework/print/U_Listagem.h"
#include "platform/data/db.h"
#include "platform/report/listing.h"
#include "platform/ui/cxgrid_db.h"
#include "platform/ui/grids.h"

namespace korvel::framework {

using namespace korvel::report;

namespace {

// The views right-justify text and dates as well as numbers.
TAlignment alinhamentoVisao(TField* f)
{
    // A column whose name matches no field of the dataset still gets an entry, justified left.
    if (!f)
        return taLeftJustify;
    switch (f->DataType()) {
    case ftString: case ftSmallint: case ftInteger: case ftWord: case ftFloat: case ftCurrency: case ftBCD:
    case ftDateTime: case ftLargeint:
        return taRightJustify;
    default:
        return taLeftJustify;
    }
}

TDataSet* dataSetDaVisao(ui::TcxGridTableView* v)
{
    // A null view and a view whose controller is not a dataset-bound one both give null here,
    // which makes the callers stop.
    auto* c = v ? dynamic_cast<ui::TcxGridDBDataController*>(v->DataController()) : nullptr;
    return c ? c->DataSet() : nullptr;
}

TQRListColumn colunaDaVisao(ui::TcxGridColumn* c, TDataSet* ds)
{
    const TAlignment a = alinhamentoVisao(ds->FindField(c->FieldName()));
    return {c->Caption(), c->FieldName(), c->Width(), a, a};
}

} // namespace

TF_Listagem5::TF_Listagem5(QObject* owner) : TF_Relatorio_Default5(owner)
{
    setObjectName(QStringLiteral("F_Listagem5"));
    CriaBandasListagem(this, ColumnHeaderBand1, DetailBand1);
}

void TF_Listagem5::criaDasColunas(TDataSet* ds, const std::vector<TQRListColumn>& columns)
{
    // The first list holds the issue date and page number with their captions, which move when the
    // page turns to landscape. QRLabel4, at the left edge, is not in it and stays put.
    MontaColunasListagem(this, ColumnHeaderBand1, DetailBand1, ds, columns, {QRLabel5, QRSysData1, QRLabel6, QRSysData2},
                         {QRShape1, QRShape2, ShapeRodape});
}

void TF_Listagem5::CriaRelatorio(ui::TCustomDBGrid* Grid)
{
    DataSet = Grid && Grid->DataSource() ? Grid->DataSource()->DataSet() : nullptr;
    if (!DataSet)
        return;
    std::vector<TQRListColumn> columns;
    for (int i = 0; i < Grid->ColumnCount(); ++i) {
        ui::TColumn* c = Grid->Columns(i);
        // With false, FMTBCD fields do not count as numeric, so they stay on the left here.
        const TAlignment a = AlinhamentoNumerico(DataSet->FindField(c->FieldName()), false);
        columns.push_back({c->TitleCaption(), c->FieldName(), c->Width(), a, a});
    }
    criaDasColunas(DataSet, columns);
}

void TF_Listagem5::CriaRelatorio(ui::TcxGridTableView* cxGridTV)
{
    DataSet = dataSetDaVisao(cxGridTV);
    if (!DataSet)
        return;
    std::vector<TQRListColumn> columns;
    for (int i = 0; i < cxGridTV->ColumnCount(); ++i)
        columns.push_back(colunaDaVisao(cxGridTV->Columns(i), DataSet));
    criaDasColunas(DataSet, columns);
}

void TF_Listagem5::CriaRelatorio(ui::TcxGridBandedTableView* cxGridBDTV)
{
    DataSet = dataSetDaVisao(cxGridBDTV);
    if (!DataSet)
        return;
    std::vector<TQRListColumn> columns;
    for (ui::TcxGridColumn* c : cxGridBDTV->VisibleColumns())
        columns.push_back(colunaDaVisao(c, DataSet));
    criaDasColunas(DataSet, columns);
}

} // namespace korvel::framework
