/*
 * Picks the listing class for the control a browse form shows, fills it, titles it and opens the
 * preview.
 */
#include "framework/print/listagem_grade.h"

#include "framework/print/U_Listagem.h"
#include "framework/print/U_Listagem5.h"
#include "platform/ui/cxgrid.h"
#include "platform/ui/grids.h"

#include <memory>

namespace korvel::framework {

void ImprimeListagemGrade(const QString& Titulo, ui::TCustomDBGrid* Grid, ui::TcxGridTableView* cxGridTV,
                          ui::TcxGridBandedTableView* cxGridBandTV, bool Listagem5NaGrade)
{
    if (Grid && !Listagem5NaGrade) {
        auto r = std::make_unique<TF_Listagem>();
        r->CriaRelatorio(Grid);
        r->QRLabel1->Caption = Titulo;
        r->Preview();
        return;
    }
    if (!Grid && !cxGridTV && !cxGridBandTV)
        return;
    // A grid gets this far only when Listagem5NaGrade is set; it still goes before the views if
    // several are given.
    auto r = std::make_unique<TF_Listagem5>();
    if (Grid)
        r->CriaRelatorio(Grid);
    else if (cxGridTV)
        r->CriaRelatorio(cxGridTV);
    else
        r->CriaRelatorio(cxGridBandTV);
    // Replaces the frame's placeholder title, so it has to come before Preview. The report is
    // freed when the function returns.
    r->QRLabel1->Caption = Titulo;
    r->Preview();
}

} // namespace korvel::framework
