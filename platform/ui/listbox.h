#pragma once
// A list of texts with the selected entry, sorted when asked; a double click runs OnDblClick.
#include "platform/ui/controls.h"

#include <QListWidget>

namespace korvel::ui {

class TListBox : public QListWidget, public TControl {
    Q_OBJECT
    KORVEL_CONTROL_CLASS(TListBox)
public:
    explicit TListBox(QWidget* parent);
    QStringList Items() const;
    void SetItems(const QStringList& items);
    void Add(const QString& item);
    void Delete(int index);
    int ItemIndex() const { return currentRow(); }
    void SetItemIndex(int index) { setCurrentRow(index); }
    bool Sorted() const { return sorted_; }
    void SetSorted(bool on);

private:
    bool sorted_ = false;
};

} // namespace korvel::ui
