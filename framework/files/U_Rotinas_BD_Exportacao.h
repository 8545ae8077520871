#pragma once
// Grid export to a spreadsheet file, a routine of the global-routines unit.
//
// ExportaViewXLSX writes one grid view (a plain or bound korvel::ui table or banded view) to an
// .xlsx workbook with one sheet: the band captions of a banded view (when any is set), then one
// title row with the captions of the visible columns in display order, then every record of the
// view, then the footer summaries when the view shows its footer. Numbers, dates and Booleans are
// written as native cells (numbers keep the bound field's display format); everything else as the
// text the grid shows. Raises korvel::Exception when the file cannot be written. The print and
// export forms reuse it for their own export.
//
// ExportaGridExcel is the screens' entry: it asks for the file and writes the grid's view to it.
#include <QString>

namespace korvel::ui {
class TcxGrid;
class TcxGridTableView;
} // namespace korvel::ui

namespace U_Rotinas_BD {

// Asks for the export file; empty when cancelled or when the user refuses to replace a file.
QString EscolheArquivoExportacao(QString& Arquivo);

// Asks for a file and exports the grid's view to it; ".XLSX" only (see the source for ".XLS").
void ExportaGridExcel(korvel::ui::TcxGrid* Grid);

// Writes the view to Arquivo in the newer spreadsheet format, whatever the file's extension.
void ExportaViewXLSX(korvel::ui::TcxGridTableView* View, const QString& Arquivo);

} // namespace U_Rotinas_BD
