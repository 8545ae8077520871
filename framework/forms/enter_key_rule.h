#pragma once
// Enter moves from field to field. The base forms each implement one of four variants in their
// key-press handler (with key preview on, so the form sees the key before the control):
//   A: Enter is swallowed and the focus moves to the next control, whatever the control;
//   B: in a data grid the selected column moves right (from the last back to the first) and the
//      key goes on to the grid; anywhere else as A;
//   C: as B, and in a memo Enter is left alone so that it breaks the line;
//   D: as B for a grid; elsewhere Enter is swallowed and the focus moves only when the form has an
//      active control, a failure while moving being ignored; memos are not treated apart.
#include <QChar>

namespace korvel::ui {
class TForm;
}

namespace korvel::framework {

enum class EnterKeyVariant { A, B, C, D };

void ApplyEnterKeyRule(ui::TForm* form, QChar& Key, EnterKeyVariant variant);

} // namespace korvel::framework
