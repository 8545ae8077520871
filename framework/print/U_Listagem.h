#pragma once
// The older listing: a browse form's data grid as a printable list, one column per visible grid
// column, the titles in bold on a grey band and one line per row of the grid's dataset.
#include "framework/print/U_Relatorio_Default.h"
#include "platform/report/listing.h"

namespace korvel {
class TField;
}
namespace korvel::ui {
class TCustomDBGrid;
}

namespace korvel::framework {

class TF_Listagem : public TF_Relatorio_Default {
    Q_OBJECT
public:
    explicit TF_Listagem(QObject* owner = nullptr);

    report::TQRBand* ColumnHeaderBand1;
    report::TQRBand* DetailBand1;

    void CriaRelatorio(ui::TCustomDBGrid* Grid);
};

// The column-header and detail bands both listings add to their frame.
void CriaBandasListagem(report::TQuickRep* r, report::TQRBand*& ColumnHeaderBand1, report::TQRBand*& DetailBand1);

// A grid column's data is right-justified for a numeric field; the older listing also counts
// FMTBCD, as its grid's columns do.
report::TAlignment AlinhamentoNumerico(TField* f, bool comFMTBcd);

// Lays the columns out on a listing's bands; a column that does not fit a portrait page turns
// the page to landscape and moves the footer's issue date and page number along with the page's
// right edge; the field names of the columns left out are returned.
QStringList MontaColunasListagem(report::TQuickRep* r, report::TQRBand* header, report::TQRBand* detail, TDataSet* dataSet,
                                 const std::vector<report::TQRListColumn>& columns,
                                 const std::vector<report::TQRPrintable*>& footerItems,
                                 const std::vector<report::TQRShape*>& lines);

} // namespace korvel::framework
