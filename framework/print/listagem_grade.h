#pragma once
// The listing of a browse form: the grid (or view) it shows, as a report in the preview.
#include <QString>

namespace korvel::ui {
class TCustomDBGrid;
class TcxGridTableView;
class TcxGridBandedTableView;
}

namespace korvel::framework {

// Takes the first of the three that is set: a data grid prints on the older listing (on the
// newer one when Listagem5NaGrade is set), a view on the newer one. The report is titled,
// previewed and freed, also on failure. With none set nothing happens.
void ImprimeListagemGrade(const QString& Titulo, ui::TCustomDBGrid* Grid, ui::TcxGridTableView* cxGridTV,
                          ui::TcxGridBandedTableView* cxGridBandTV, bool Listagem5NaGrade = false);

} // namespace korvel::framework
