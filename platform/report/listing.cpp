/*
 * Builds the columns of a list report: each column gets a title label on the header band and a
 * data text on the detail band, with equal left edge and width. A pair that does not fit, even on
 * a turned page, is taken out again.
 */
#include "platform/report/listing.h"

namespace korvel::report {

TQRListingResult AddListColumns(TQuickRep& report, TQRBand* header, TQRBand* detail, TDataSet* dataSet,
                                const std::vector<TQRListColumn>& columns, const std::function<void()>& onLandscape)
{
    TQRListingResult result;
    for (const TQRListColumn& c : columns) {
        auto* label = header->Add<TQRLabel>();
        label->AutoSize = false;
        label->Caption = c.Title;
        label->Width = c.Width;
        label->Font.setBold(true);
        label->Transparent = true;
        label->Alignment = c.TitleAlignment;
        label->Top = 2;
        label->Height = std::max(1, header->Height - 2);

        auto* text = detail->Add<TQRDBText>();
        text->AutoSize = false;
        text->DataSet = dataSet;
        text->DataField = c.FieldName;
        text->Width = label->Width;
        // The label's place decides for both, so data stays under its title whatever the detail
        // band already holds.
        text->Left = label->Left;
        text->Top = 1;
        text->Height = std::max(1, detail->Height - 1);
        text->Alignment = c.DataAlignment;

        if (text->Right() > detail->Width() && report.Page.Orientation == poPortrait) {
            report.SetOrientation(poLandscape);
            result.TurnedLandscape = true;
            if (onLandscape)
                onLandscape();
        }
        // Tested again because detail->Width() follows the page's orientation and may have just
        // grown.
        if (text->Right() > detail->Width()) {
            header->Remove(label);
            detail->Remove(text);
            result.Dropped << c.FieldName;
            continue;
        }
        ++result.Added;
    }
    return result;
}

} // namespace korvel::report
