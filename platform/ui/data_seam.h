#pragma once
// Where the screens meet the datasets. A data-aware control implements IDataAwareControl; the
// focus machinery writes its pending text through UpdateRecord when the focus leaves it (before
// its exit handler runs), and forms reach their data-aware controls only through this interface.
#include <QString>

namespace korvel {
class TDataSource;
}

namespace korvel::ui {

class IDataAwareControl {
public:
    virtual ~IDataAwareControl() = default;
    virtual korvel::TDataSource* DataSource() const = 0;
    virtual QString DataField() const = 0;
    // Writes the control's pending text into its field; raises when the field refuses the value
    // (the focus then stays on the control).
    virtual void UpdateRecord() = 0;
};

} // namespace korvel::ui
