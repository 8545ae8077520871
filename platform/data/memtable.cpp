/*
 * Fills and resets a dataset held in memory. Opening turns the persistent field definitions into
 * columns, so at least one must exist by then, and loading or emptying is built from ordinary
 * dataset calls such as Append, Post, Close and Open.
 */
#include "platform/data/memtable.h"

namespace korvel {

TRxMemoryData::TRxMemoryData(QObject* owner) : TDataSet(owner) {}

void TRxMemoryData::InternalOpen()
{
    if (PersistentColumns().empty())
        throw EDatabaseError(QStringLiteral("%1: Missing data provider or data packet").arg(Name()));
    SetColumns(PersistentColumns());
}

void TRxMemoryData::EmptyTable()
{
    if (!Active())
        return;
    DisableControls();
    try {
        Close();
        Open();
    } catch (...) {
        EnableControls();
        throw;
    }
    EnableControls();
}

void TRxMemoryData::CopyStructure(const TDataSet& source)
{
    CheckInactive();
    // Each removal moves the next field to index 0. CheckInactive comes first, so an open table
    // raises before it loses a field.
    while (FieldCount() > 0)
        RemoveField(Fields(0));
    for (int i = 0; i < source.FieldCount(); ++i) {
        const TField* f = source.Fields(i);
        if (f->FieldKind() == fkLookup)
            continue;
        AddFieldDef(f->FieldName(), f->DataType(), f->Size());
    }
}

int TRxMemoryData::LoadFromDataSet(TDataSet& source)
{
    if (!Active())
        Open();
    int count = 0;
    DisableControls();
    source.DisableControls();
    try {
        source.First();
        while (!source.Eof()) {
            Append();
            for (int i = 0; i < FieldCount(); ++i) {
                TField* f = Fields(i);
                if (f->FieldKind() != fkData)
                    continue;
                // A field without a namesake in the source keeps what Append gave it.
                if (const TField* s = source.FindField(f->FieldName()))
                    f->SetValue(s->Value());
            }
            Post();
            ++count;
            source.Next();
        }
    } catch (...) {
        source.EnableControls();
        EnableControls();
        throw;
    }
    source.EnableControls();
    EnableControls();
    return count;
}

} // namespace korvel
