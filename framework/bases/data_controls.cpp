#include "framework/bases/data_controls.h"

#include "platform/ui/dispatch.h"
#include "platform/ui/services.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

namespace korvel::framework {

using namespace korvel::ui;

class TDBCtrlGrid::Link : public TDataLink {
public:
    explicit Link(TDBCtrlGrid* grid) : grid_(grid) {}
    void ActiveChanged() override { grid_->Refresh(); }
    void DataSetChanged() override { grid_->Refresh(); }
    void DataSetScrolled(int) override { grid_->Refresh(); }
    void RecordChanged(TField*) override { grid_->update(); }

private:
    TDBCtrlGrid* grid_;
};

TDBCtrlGrid::TDBCtrlGrid(QWidget* parent) : QWidget(parent), TControl(this), link_(std::make_unique<Link>(this))
{
    panel_ = new TPanel(this);
    panel_->setObjectName(QStringLiteral("Panel"));
    panel_->SetCaption(QString());
    panel_->SetBevelOuter(bvNone);
    panel_->setAutoFillBackground(true);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
}

TDBCtrlGrid::~TDBCtrlGrid() { link_->SetDataSource(nullptr); }

TDataSource* TDBCtrlGrid::DataSource() const { return link_->DataSource(); }

void TDBCtrlGrid::SetDataSource(TDataSource* source)
{
    link_->SetDataSource(source);
    Refresh();
}

void TDBCtrlGrid::SetRowCount(int rows)
{
    rowCount_ = qMax(1, rows);
    Refresh();
}

int TDBCtrlGrid::PanelHeight() const { return qMax(1, height() / rowCount_); }

void TDBCtrlGrid::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    Refresh();
}

void TDBCtrlGrid::Refresh()
{
    TDataSet* ds = link_->DataSet();
    const bool rows = ds && ds->Active() && !ds->IsEmpty();
    if (!rows) {
        top_ = 0;
        panel_->setVisible(false);
        update();
        return;
    }
    const int cur = ds->CurrentRowIndex();
    if (cur < top_)
        top_ = cur;
    if (cur >= top_ + rowCount_)
        top_ = cur - rowCount_ + 1;
    top_ = qBound(0, top_, qMax(0, ds->VisibleRowCount() - 1));
    panel_->setGeometry(0, (cur - top_) * PanelHeight(), width(), PanelHeight());
    panel_->setVisible(true);
    update();
}

void TDBCtrlGrid::paintEvent(QPaintEvent* e)
{
    QWidget::paintEvent(e);
    QPainter p(this);
    TDataSet* ds = link_->DataSet();
    const int h = PanelHeight();
    p.setPen(palette().color(QPalette::Mid));
    for (int slot = 1; slot <= rowCount_; ++slot)
        p.drawLine(0, slot * h - 1, width(), slot * h - 1);
    if (!ds || !ds->Active() || ds->IsEmpty())
        return;
    p.setPen(palette().color(QPalette::Text));
    const int cur = ds->CurrentRowIndex();
    for (int slot = 0; slot < rowCount_; ++slot) {
        const int row = top_ + slot;
        if (row >= ds->VisibleRowCount())
            break;
        if (row == cur)
            continue;
        // The other rows show each bound control's value at the control's place.
        for (QWidget* w : panel_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            auto* bound = dynamic_cast<IDataAwareControl*>(ControlOf(w));
            TField* f = bound && !bound->DataField().isEmpty() ? ds->FindField(bound->DataField()) : nullptr;
            if (!f || !w->isVisibleTo(panel_))
                continue;
            const QRect r = w->geometry().translated(0, slot * h).adjusted(4, 0, -2, 0);
            p.drawText(r, Qt::AlignVCenter | Qt::AlignLeft, FieldDisplayText(ds, row, f).trimmed());
        }
    }
}

void TDBCtrlGrid::mousePressEvent(QMouseEvent* e)
{
    TDataSet* ds = link_->DataSet();
    if (!ds || !ds->Active() || ds->IsEmpty())
        return;
    const int row = top_ + int(e->position().y()) / PanelHeight();
    if (row < ds->VisibleRowCount() && row != ds->CurrentRowIndex())
        RunHandler(this, [&] { ds->MoveBy(row - ds->CurrentRowIndex()); });
}

class TDBNavigator::Link : public TDataLink {
public:
    explicit Link(TDBNavigator* nav) : nav_(nav) {}
    void ActiveChanged() override { nav_->refreshButtons(); }
    void DataSetChanged() override { nav_->refreshButtons(); }
    void EditingChanged() override { nav_->refreshButtons(); }

private:
    TDBNavigator* nav_;
};

TDBNavigator::TDBNavigator(QWidget* parent) : QWidget(parent), TControl(this), link_(std::make_unique<Link>(this))
{
    auto botao = [this](const QString& name, const QString& caption, const QString& hint, int x) {
        auto* b = new TSpeedButton(this);
        b->setObjectName(name);
        b->SetCaption(caption);
        b->SetHint(hint);
        b->SetBounds(x, 0, 25, 25);
        return b;
    };
    insert_ = botao(QStringLiteral("nbInsert"), QStringLiteral("+"), QStringLiteral("Insere registro"), 0);
    delete_ = botao(QStringLiteral("nbDelete"), QStringLiteral("-"), QStringLiteral("Exclui registro"), 25);
    insert_->OnClick = [this](QObject*) { BtnClick(nbInsert); };
    delete_->OnClick = [this](QObject*) { BtnClick(nbDelete); };
    refreshButtons();
}

TDBNavigator::~TDBNavigator() { link_->SetDataSource(nullptr); }

TDataSource* TDBNavigator::DataSource() const { return link_->DataSource(); }

void TDBNavigator::SetDataSource(TDataSource* source)
{
    link_->SetDataSource(source);
    refreshButtons();
}

void TDBNavigator::refreshButtons()
{
    TDataSet* ds = link_->DataSet();
    const bool active = ds && ds->Active();
    insert_->SetEnabled(active);
    delete_->SetEnabled(active && !ds->IsEmpty());
}

void TDBNavigator::BtnClick(TNavigateBtn b)
{
    TDataSet* ds = link_->DataSet();
    if (!ds || !ds->Active())
        return;
    if (b == nbInsert) {
        ds->Insert();
        return;
    }
    if (ds->IsEmpty())
        return;
    if (confirmDelete_ && MessageDlg(QStringLiteral("Delete record?"), mtConfirmation, {mbOK, mbCancel}) != mrOk)
        return;
    ds->Delete();
}

} // namespace korvel::framework
