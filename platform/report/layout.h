#pragma once
// Report layouts kept as data: the pipelines through which a stored layout reaches its datasets
// by name, and the engine's own layout format, an XML text of the report's page, its bands and
// their printables. A layout names pipelines by their user names, so the same layout prints
// wherever pipelines of those names are offered.
#include "platform/report/report.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <vector>

namespace korvel {
class TDataSource;
}

namespace korvel::report {

// A named way to a dataset for stored layouts (the report tool's data pipeline).
class TppDBPipeline : public QObject {
    Q_OBJECT
public:
    explicit TppDBPipeline(QObject* owner = nullptr);
    QString UserName;
    TDataSource* DataSource = nullptr;
    bool Visible = true;
    // The pipeline opens a closed dataset when a report needs it.
    bool OpenDataSource = true;
    TDataSet* DataSet() const;
};

// The pipelines owned by owner (its direct children), in creation order.
std::vector<TppDBPipeline*> PipelinesOf(const QObject* owner);

// A bar code whose text is a field of a dataset, read when it prints.
class TQRDBBarcode : public TQRBarcode {
public:
    using TQRBarcode::TQRBarcode;
    TDataSet* DataSet = nullptr;
    QString DataField;
    void Print(QPainter& painter, const QRectF& box, TQuickRep& report) override;
};

// True when the bytes hold a layout of this engine's format.
bool IsLayout(const QByteArray& bytes);

// The report's page, bands and printables as a layout; datasets are written as the user name of
// the pipeline over them (a dataset no pipeline offers is written without one).
QByteArray SaveLayout(const TQuickRep& report, const std::vector<TppDBPipeline*>& pipelines);

// Replaces the report's bands and page by the layout's. Empty bytes give an empty report; bytes
// of another format, or a layout naming a pipeline that is not offered, are refused with a
// message that says so. The pipelines' closed datasets are opened when they ask for it.
void LoadLayout(TQuickRep& report, const QByteArray& layout, const std::vector<TppDBPipeline*>& pipelines);

// Texts used by the designer's lists.
QString BandTypeName(TQRBandType type);
QString PrintableKind(const TQRPrintable* p);

} // namespace korvel::report
