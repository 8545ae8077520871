#pragma once
// The vertical grid: one row per field of the current record of a dataset, a caption column and
// a value column, read-only. Rows are declared with their caption and field; a field the dataset
// lacks, or a closed or empty dataset, shows an empty value.
#include "platform/ui/controls.h"

#include <QTableWidget>
#include <memory>
#include <vector>

namespace korvel {
class TDataSource;
}

namespace korvel::ui {

class TcxDBVerticalGrid : public QTableWidget, public TControl {
    Q_OBJECT
    KORVEL_CONTROL_CLASS(TcxDBVerticalGrid)
public:
    explicit TcxDBVerticalGrid(QWidget* parent);
    ~TcxDBVerticalGrid() override;

    korvel::TDataSource* DataSource() const;
    void SetDataSource(korvel::TDataSource* source);
    // Adds a row showing the field's display text under the caption.
    void AddRow(const QString& caption, const QString& fieldName);
    int RowCount() const { return int(rows_.size()); }
    QString RowCaption(int row) const;
    QString RowFieldName(int row) const;
    // The text the row shows now.
    QString RowText(int row) const;
    // Width of the caption column.
    void SetCaptionWidth(int width);
    // Internal: shows the current record again.
    void Reload();

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    class Link;
    struct Row {
        QString caption;
        QString field;
    };
    std::vector<Row> rows_;
    std::unique_ptr<Link> link_;
    int captionWidth_ = 140;
};

} // namespace korvel::ui
