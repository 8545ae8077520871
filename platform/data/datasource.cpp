// The data source between a dataset and the controls that show it.
#include "platform/data/db.h"
#include "platform/data/snapshot.h"

#include <algorithm>

namespace korvel {

TDataLink::~TDataLink()
{
    // The virtual ActiveChanged() this triggers runs the empty base version, because the derived
    // part is already destroyed.
    SetDataSource(nullptr);
}

void TDataLink::SetDataSource(TDataSource* source)
{
    if (dataSource_ == source)
        return;
    if (dataSource_)
        dataSource_->removeLink(this);
    dataSource_ = source;
    if (dataSource_)
        dataSource_->addLink(this);
    // Called last, so an override already sees the new source; it fires on every change of source,
    // even when Active() stays the same.
    ActiveChanged();
}

TDataSet* TDataLink::DataSet() const
{
    return dataSource_ ? dataSource_->DataSet() : nullptr;
}

bool TDataLink::Active() const
{
    TDataSet* ds = DataSet();
    return ds && ds->Active() && dataSource_->Enabled();
}

bool TDataLink::Editing() const
{
    TDataSet* ds = DataSet();
    // Reads the dataset's own state, so unlike Active() it ignores whether the data source is
    // enabled.
    return ds && (ds->State() == dsEdit || ds->State() == dsInsert);
}

bool TDataLink::Edit()
{
    if (dataSource_ && !Editing())
        dataSource_->Edit();
    // The request may be refused (AutoEdit off, source disabled, dataset closed), so the answer
    // comes from the resulting state.
    return Editing();
}

TDataSource::TDataSource(QObject* owner) : QObject(owner) {}

TDataSource::~TDataSource()
{
    const std::vector<TDataLink*> links = links_;
    for (TDataLink* l : links)
        l->dataSource_ = nullptr;
    links_.clear();
    // Going away tells nobody: the handlers may belong to objects already gone.
    OnStateChange = nullptr;
    OnDataChange = nullptr;
    OnUpdateData = nullptr;
    // With links and handlers already gone, this only takes the source off the dataset's list.
    SetDataSet(nullptr);
}

void TDataSource::SetDataSet(TDataSet* dataSet)
{
    if (dataSet_ == dataSet)
        return;
    if (dataSet_) {
        auto& v = dataSet_->dataSources_;
        v.erase(std::remove(v.begin(), v.end(), this), v.end());
    }
    dataSet_ = dataSet;
    if (dataSet_)
        dataSet_->dataSources_.push_back(this);
    dataEvent(deUpdateState, nullptr, 0);
    // Needed besides the state event: swapping one browsing dataset for another leaves the state
    // equal, and only this event makes the links reload.
    dataEvent(deDataSetChange, nullptr, 0);
}

TDataSetState TDataSource::State() const
{
    return dataSet_ && enabled_ ? dataSet_->State() : dsInactive;
}

void TDataSource::SetEnabled(bool v)
{
    if (enabled_ == v)
        return;
    enabled_ = v;
    dataEvent(deUpdateState, nullptr, 0);
    dataEvent(deDataSetChange, nullptr, 0);
}

void TDataSource::Edit()
{
    if (autoEdit_ && dataSet_ && State() == dsBrowse)
        dataSet_->Edit();
}

void TDataSource::addLink(TDataLink* link)
{
    links_.push_back(link);
}

void TDataSource::removeLink(TDataLink* link)
{
    links_.erase(std::remove(links_.begin(), links_.end(), link), links_.end());
}

void TDataSource::dataEvent(TDataEvent event, TField* field, int info)
{
    // Callbacks may attach or detach links, so the loops walk a snapshot instead of links_.
    const detail::ListSnapshot<TDataLink> links(links_);
    if (event == deUpdateState) {
        const TDataSetState s = State();
        if (s == lastState_)
            return;
        // From dsInactive to dsInsert both flags are true; from dsEdit to dsInsert neither is, yet
        // OnStateChange still fires.
        const bool activeChanged = (s == dsInactive) != (lastState_ == dsInactive);
        const bool editingChanged = (s == dsEdit || s == dsInsert) != (lastState_ == dsEdit || lastState_ == dsInsert);
        // Stored before the callbacks, so a nested state event compares against the new state.
        lastState_ = s;
        for (TDataLink* l : links) {
            if (activeChanged) l->ActiveChanged();
            if (editingChanged) l->EditingChanged();
        }
        if (OnStateChange)
            OnStateChange(this);
        return;
    }
    // A disabled source still passes deUpdateRecord, so text typed in controls reaches the fields
    // before a post.
    if (!enabled_ && event != deUpdateRecord)
        return;
    switch (event) {
    case deFieldChange:
    case deRecordChange:
        for (TDataLink* l : links) l->RecordChanged(field);
        if (OnDataChange) OnDataChange(this, field);
        break;
    case deDataSetChange:
        for (TDataLink* l : links) l->DataSetChanged();
        if (OnDataChange) OnDataChange(this, nullptr);
        break;
    case deDataSetScroll:
        for (TDataLink* l : links) l->DataSetScrolled(info);
        if (OnDataChange) OnDataChange(this, nullptr);
        break;
    case deLayoutChange:
        for (TDataLink* l : links) l->LayoutChanged();
        break;
    case deUpdateRecord:
        for (TDataLink* l : links) l->UpdateData();
        // Runs after the links have written their text, so the handler can see or override it.
        if (OnUpdateData) OnUpdateData(this);
        break;
    case deFocusControl:
        for (TDataLink* l : links) l->FocusControl(field);
        break;
    default:
        break;
    }
}

} // namespace korvel
