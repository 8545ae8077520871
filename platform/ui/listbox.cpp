#include "platform/ui/listbox.h"

#include "platform/ui/dispatch.h"

namespace korvel::ui {

TListBox::TListBox(QWidget* parent) : QListWidget(parent), TControl(this)
{
    connect(this, &QListWidget::itemDoubleClicked, this, [this] {
        if (OnDblClick)
            RunHandler(this, [this] { OnDblClick(this); });
    });
}

QStringList TListBox::Items() const
{
    QStringList out;
    for (int i = 0; i < count(); ++i)
        out << item(i)->text();
    return out;
}

void TListBox::SetItems(const QStringList& items)
{
    clear();
    addItems(items);
    if (sorted_)
        sortItems();
}

void TListBox::Add(const QString& text)
{
    addItem(text);
    if (sorted_)
        sortItems();
}

void TListBox::Delete(int index) { delete takeItem(index); }

void TListBox::SetSorted(bool on)
{
    sorted_ = on;
    setSortingEnabled(on);
    if (on)
        sortItems();
}

} // namespace korvel::ui
