#pragma once
// The data-aware pieces the base forms use: the platform's controls, plus the grid of record
// panels and the record navigator of the criteria filter, which the platform does not offer.
#include "platform/data/db.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/grids.h"
#include "platform/ui/listbox.h"

#include <memory>

namespace korvel::framework {

// The data source of a grid.
inline TDataSource* GridSource(const ui::TCustomDBGrid* g) { return g->DataSource(); }

// Makes the grid show the rows of the data source's dataset and follow its current row.
inline void BindGridToDataSource(ui::TCustomDBGrid* grid, TDataSource* source) { grid->SetDataSource(source); }

// A grid of record panels: the controls placed on Panel() edit the current row; the other rows
// of the window show their values where the panel's data-aware controls stand. Clicking a row
// makes it current.
class TDBCtrlGrid : public QWidget, public ui::TControl {
    Q_OBJECT
    KORVEL_CONTROL_CLASS(TDBCtrlGrid)
public:
    explicit TDBCtrlGrid(QWidget* parent);
    ~TDBCtrlGrid() override;
    TDataSource* DataSource() const;
    void SetDataSource(TDataSource* source);
    // Rows shown at once; the panel height follows the control's height.
    int RowCount() const { return rowCount_; }
    void SetRowCount(int rows);
    int PanelHeight() const;
    QWidget* Panel() const { return panel_; }
    // The dataset row shown in the window's first slot.
    int TopRow() const { return top_; }
    // Lays the panel on the current row's slot again.
    void Refresh();

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    class Link;
    std::unique_ptr<Link> link_;
    ui::TPanel* panel_;
    int rowCount_ = 3;
    int top_ = 0;
};

enum TNavigateBtn { nbInsert, nbDelete };

// The record navigator with its insert and delete buttons; delete asks only with ConfirmDelete.
class TDBNavigator : public QWidget, public ui::TControl {
    Q_OBJECT
    KORVEL_CONTROL_CLASS(TDBNavigator)
public:
    explicit TDBNavigator(QWidget* parent);
    ~TDBNavigator() override;
    TDataSource* DataSource() const;
    void SetDataSource(TDataSource* source);
    bool ConfirmDelete() const { return confirmDelete_; }
    void SetConfirmDelete(bool on) { confirmDelete_ = on; }
    ui::TSpeedButton* Button(TNavigateBtn b) const { return b == nbInsert ? insert_ : delete_; }
    // As a click on the button.
    void BtnClick(TNavigateBtn b);

private:
    class Link;
    void refreshButtons();
    std::unique_ptr<Link> link_;
    ui::TSpeedButton* insert_;
    ui::TSpeedButton* delete_;
    bool confirmDelete_ = true;
};

} // namespace korvel::framework
