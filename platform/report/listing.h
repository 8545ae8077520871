#pragma once
// Reports built at run time from a list of columns: each column puts a title label on the
// column-header band and a data text on the detail band, side by side from the left.
#include "platform/report/report.h"

namespace korvel::report {

struct TQRListColumn {
    QString Title;
    QString FieldName;
    int Width = 65;
    TAlignment TitleAlignment = taLeftJustify;
    TAlignment DataAlignment = taLeftJustify;
};

struct TQRListingResult {
    bool TurnedLandscape = false;
    QStringList Dropped;  // field names of the columns left out
    int Added = 0;
};

// Adds the columns in order. A column whose data text would end beyond the detail band turns a
// portrait page to landscape (onLandscape runs then, once); a column that still does not fit is
// left out and the next ones are still tried.
TQRListingResult AddListColumns(TQuickRep& report, TQRBand* header, TQRBand* detail, TDataSet* dataSet,
                                const std::vector<TQRListColumn>& columns, const std::function<void()>& onLandscape = {});

} // namespace korvel::report
