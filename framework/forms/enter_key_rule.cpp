#include "framework/forms/enter_key_rule.h"

#include "platform/ui/forms.h"
#include "platform/ui/grids.h"

namespace korvel::framework {

using namespace korvel::ui;

namespace {

bool isMemo(TControl* c)
{
    // The editor memo counts too: while typing, the focus is on its inner memo.
    return dynamic_cast<TCustomMemo*>(c) || dynamic_cast<TcxMemoBase*>(c);
}

} // namespace

void ApplyEnterKeyRule(TForm* form, QChar& Key, EnterKeyVariant variant)
{
    if (Key != QChar(13))
        return;
    TControl* active = form->ActiveControl();

    if (variant != EnterKeyVariant::A) {
        if (auto* grid = dynamic_cast<TCustomDBGrid*>(active)) {
            if (grid->SelectedIndex() < grid->ColumnCount() - 1)
                grid->SetSelectedIndex(grid->SelectedIndex() + 1);
            else
                grid->SetSelectedIndex(0);
            return;
        }
    }
    if (variant == EnterKeyVariant::C && isMemo(active))
        return;

    Key = QChar(0);
    if (variant == EnterKeyVariant::D) {
        if (!active)
            return;
        try {
            form->SelectNext(active, true, true);
        } catch (...) {
        }
        return;
    }
    form->SelectNext(active, true, true);
}

} // namespace korvel::framework
