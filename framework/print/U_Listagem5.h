#pragma once
// The newer listing: a data grid, a table view or a banded view as a printable list on the newer
// frame.
#include "framework/print/U_Relatorio_Default5.h"
#include "platform/report/listing.h"

namespace korvel::ui {
class TCustomDBGrid;
class TcxGridTableView;
class TcxGridBandedTableView;
}

namespace korvel::framework {

class TF_Listagem5 : public TF_Relatorio_Default5 {
    Q_OBJECT
public:
    explicit TF_Listagem5(QObject* owner = nullptr);

    report::TQRBand* ColumnHeaderBand1;
    report::TQRBand* DetailBand1;

    // Every column of the grid, numbers to the right.
    void CriaRelatorio(ui::TCustomDBGrid* Grid);
    // Every column of the view.
    void CriaRelatorio(ui::TcxGridTableView* cxGridTV);
    // The visible columns of the banded view, band by band.
    void CriaRelatorio(ui::TcxGridBandedTableView* cxGridBDTV);

private:
    void criaDasColunas(TDataSet* ds, const std::vector<report::TQRListColumn>& columns);
};

} // namespace korvel::framework
