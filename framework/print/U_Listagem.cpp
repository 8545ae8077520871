/*
 * Turns the visible columns of a database grid into a printed listing. The constructor makes the
 * header and detail bands; CriaRelatorio then finds the dataset behind the grid, describes each
 * visible column and passes the list to MontaColunasListagem, which has AddListColumns place them
 * on those bands.
 */
#include "framework/print/U_Listagem.h"

#include "platform/data/db.h"
#include "platform/report/listing.h"
#include "platform/ui/grids.h"

namespace korvel::framework {

using namespace korvel::report;

// A missing field counts as text and goes left. The flag decides ftFMTBcd alone: right when true,
// left when false.
TAlignment AlinhamentoNumerico(TField* f, bool comFMTBcd)
{
    if (!f)
        return taLeftJustify;
    switch (f->DataType()) {
    case ftSmallint: case ftInteger: case ftWord: case ftFloat: case ftCurrency: case ftBCD: case ftLargeint:
        return taRightJustify;
    case ftFMTBcd:
        return comFMTBcd ? taRightJustify : taLeftJustify;
    default:
        return taLeftJustify;
    }
}

void CriaBandasListagem(TQuickRep* r, TQRBand*& ColumnHeaderBand1, TQRBand*& DetailBand1)
{
    ColumnHeaderBand1 = r->CreateBand(rbColumnHeader);
    ColumnHeaderBand1->Name = QStringLiteral("ColumnHeaderBand1");
    ColumnHeaderBand1->Height = 18;
    ColumnHeaderBand1->Color = QColor(192, 192, 192);
    DetailBand1 = r->CreateBand(rbDetail);
    DetailBand1->Name = QStringLiteral("DetailBand1");
    DetailBand1->Height = 14;
    DetailBand1->Color = Qt::white;
}

QStringList MontaColunasListagem(TQuickRep* r, TQRBand* header, TQRBand* detail, TDataSet* dataSet,
                                 const std::vector<TQRListColumn>& columns, const std::vector<TQRPrintable*>& footerItems,
                                 const std::vector<TQRShape*>& lines)
{
    // The callback adapts footer and rules to the wider page. It reads the detail band's width
    // when it is called, so the band must have its new width by then.
    const TQRListingResult result = AddListColumns(*r, header, detail, dataSet, columns, [&] {
        for (TQRPrintable* p : footerItems)
            p->Left += DeslocamentoRodapePaisagem;
        // The frame's rules run the width of the wider page.
        for (TQRShape* s : lines)
            s->Width = detail->Width();
    });
    return result.Dropped;
}

TF_Listagem::TF_Listagem(QObject* owner) : TF_Relatorio_Default(owner)
{
    setObjectName(QStringLiteral("F_Listagem"));
    CriaBandasListagem(this, ColumnHeaderBand1, DetailBand1);
}

void TF_Listagem::CriaRelatorio(ui::TCustomDBGrid* Grid)
{
    // A missing grid, data source or dataset all end as null, and the report is then left without
    // columns.
    DataSet = Grid && Grid->DataSource() ? Grid->DataSource()->DataSet() : nullptr;
    if (!DataSet)
        return;
    std::vector<TQRListColumn> columns;
    for (int i = 0; i < Grid->ColumnCount(); ++i) {
        ui::TColumn* c = Grid->Columns(i);
        // Hidden columns are skipped and the rest keep the grid's order. A column whose field is
        // not found still goes in, aligned left.
        if (!c->Visible())
            continue;
        // The title keeps the grid's default title alignment; the data follows its field.
        columns.push_back({c->TitleCaption(), c->FieldName(), c->Width(), taLeftJustify,
                           AlinhamentoNumerico(DataSet->FindField(c->FieldName()), true)});
    }
    MontaColunasListagem(this, ColumnHeaderBand1, DetailBand1, DataSet, columns,
                         {QRLabel5, QRSysData1, QRLabel6, QRSysData2}, {QRShape1, QRShape2});
}

} // namespace korvel::framework
