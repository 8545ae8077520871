#pragma once
// The memory table: a dataset whose rows live only in memory, defined by its field definitions.
// Posting keeps the row; closing empties the table.
#include "platform/data/db.h"

namespace korvel {

class TRxMemoryData : public TDataSet {
public:
    explicit TRxMemoryData(QObject* owner = nullptr);

    // Field definitions: the table's columns, added while it is closed.
    TField* AddFieldDef(const QString& name, TFieldType type, int size = 0) { return AddField(name, type, fkData, size); }
    // Rows in the order of these fields (names separated by ';'), kept as rows are posted.
    QString IndexFieldNames() const { return IndexFieldNamesImpl(); }
    void SetIndexFieldNames(const QString& names) { SetIndexFieldNamesImpl(names); }
    // Removes every row and stays open.
    void EmptyTable();
    // Copies the field definitions of another dataset (its data and calculated fields as data).
    void CopyStructure(const TDataSet& source);
    // Appends a copy of every row of another dataset, fields matched by name; returns the count.
    int LoadFromDataSet(TDataSet& source);

protected:
    void InternalOpen() override;
};

// The same memory table under the name the newer data-access components give it.
class TFDMemTable : public TRxMemoryData {
public:
    using TRxMemoryData::TRxMemoryData;
};

} // namespace korvel
