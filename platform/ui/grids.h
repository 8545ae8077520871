#pragma once
// The data grid's non-data parts: columns with titles, the selected column, title clicks,
// read-only and multi-select. Rows come from a dataset through the data source that the dataset
// layer binds (SetDataSource); without one the grid shows its columns and no rows.
#include "platform/ui/controls.h"

#include <QIcon>
#include <QTableView>
#include <memory>
#include <vector>

class QStandardItemModel;

namespace korvel {
class TDataSource;
}

namespace korvel::ui {

class TCustomDBGrid;

class TColumn {
public:
    explicit TColumn(TCustomDBGrid* grid) : grid_(grid) {}
    QString FieldName() const { return fieldName_; }
    void SetFieldName(const QString& f) { fieldName_ = f; }
    QString TitleCaption() const { return title_; }
    void SetTitleCaption(const QString& t);
    int Width() const { return width_; }
    void SetWidth(int w);
    bool Visible() const { return visible_; }
    void SetVisible(bool on);
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool on) { readOnly_ = on; }
    int Index() const;
    TCustomDBGrid* Grid() const { return grid_; }

private:
    TCustomDBGrid* grid_;
    QString fieldName_;
    QString title_;
    int width_ = 64;
    bool visible_ = true;
    bool readOnly_ = false;
};

class TCustomDBGrid : public QTableView, public TControl {
    Q_OBJECT
public:
    explicit TCustomDBGrid(QWidget* parent);
    ~TCustomDBGrid() override;

    TColumn* AddColumn(const QString& fieldName, const QString& title, int width = 64);
    int ColumnCount() const { return int(columns_.size()); }
    TColumn* Columns(int index) const;

    // The column the grid's cursor is in (an index into Columns).
    int SelectedIndex() const { return selectedIndex_; }
    void SetSelectedIndex(int index);

    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool on) { readOnly_ = on; }
    bool MultiSelect() const { return multiSelect_; }
    void SetMultiSelect(bool on);

    // The grid shows the rows of the data source's dataset and follows its current row; a row
    // the user clicks becomes the current one. A grid without columns shows every field.
    korvel::TDataSource* DataSource() const;
    void SetDataSource(korvel::TDataSource* source);
    // With multi-select: the rows chosen (dataset rows, in order), and a move to one of them.
    int SelectedRowsCount() const;
    QList<int> SelectedRows() const;
    void GotoSelectedRow(int index);

    std::function<void(TColumn* Column)> OnTitleClick;
    // How one cell of a dataset row is drawn: asked for every cell whenever the rows are shown
    // again. A selected cell keeps the selection's colours.
    struct TCellStyle {
        QColor TextColor;
        QIcon Icon;
        bool Centered = false;
        bool Bold = false;
    };
    std::function<void(int Row, TColumn* Column, TCellStyle& Style)> OnDrawColumnCell;
    TNotifyEvent OnColEnter;

    // Internal: a column changed its title, width or visibility.
    void ColumnChanged(TColumn* column);
    // Internal: shows the dataset's rows again.
    void Reload();

private:
    class Link;
    void followCurrent();
    std::vector<std::unique_ptr<TColumn>> columns_;
    QStandardItemModel* model_;
    int selectedIndex_ = 0;
    bool readOnly_ = false;
    bool multiSelect_ = false;
    bool autoColumns_ = false;
    bool syncing_ = false;
    std::unique_ptr<Link> link_;
};

class TDBGrid : public TCustomDBGrid {
    Q_OBJECT
    KORVEL_CONTROL_CLASS(TDBGrid)
public:
    explicit TDBGrid(QWidget* parent) : TCustomDBGrid(parent) {}
};

} // namespace korvel::ui
