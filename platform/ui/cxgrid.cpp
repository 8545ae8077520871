#include "platform/ui/cxgrid.h"

#include "platform/ui/dispatch.h"

#include <QAbstractTableModel>
#include <QEvent>
#include <QHeaderView>
#include <QPainter>
#include <QRegularExpression>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace korvel::ui {

QString FormatFloat(const QString& format, double value)
{
    static const QRegularExpression pattern(QStringLiteral("[#0,.]+"));
    const FormatSettings& fs = DefaultFormatSettings();
    const QRegularExpressionMatch m = pattern.match(format);
    if (format.isEmpty() || !m.hasMatch())
        return format.isEmpty() ? FloatToStr(value) : format;
    const QString p = m.captured(0);
    const int dot = int(p.indexOf(QLatin1Char('.')));
    const int decimals = dot < 0 ? 0 : int(p.size()) - dot - 1;
    const bool thousands = p.contains(QLatin1Char(','));
    QString digits = QString::number(std::fabs(value), 'f', decimals);
    QString intPart = digits.section(QLatin1Char('.'), 0, 0);
    const QString frac = decimals > 0 ? digits.section(QLatin1Char('.'), 1, 1) : QString();
    if (thousands)
        for (int i = int(intPart.size()) - 3; i > 0; i -= 3)
            intPart.insert(i, fs.ThousandSeparator);
    QString number = intPart;
    if (decimals > 0)
        number += fs.DecimalSeparator + frac;
    const bool negative = value < 0 && number.contains(QRegularExpression(QStringLiteral("[1-9]")));
    if (negative)
        number.prepend(QLatin1Char('-'));
    QString out = format;
    out.replace(m.capturedStart(0), m.capturedLength(0), number);
    return out;
}

// --- data controller ------------------------------------------------------------------------

Variant TcxGridDataController::Values(int record, int item) const
{
    if (record < 0 || record >= int(rows_.size()) || item < 0 || item >= int(rows_[record].size()))
        return Variant();
    return rows_[record][item];
}

void TcxGridDataController::SetValue(int record, int item, const Variant& value)
{
    if (record < 0 || item < 0)
        return;
    if (record >= int(rows_.size()))
        rows_.resize(record + 1);
    if (item >= int(rows_[record].size()))
        rows_[record].resize(item + 1);
    rows_[record][item] = value;
}

QString TcxGridDataController::DisplayText(int record, int item) const
{
    const Variant v = Values(record, item);
    if (v.type() == Variant::Type::Date)
        return FormatDateTime(QStringLiteral("dd/mm/yyyy"), v.AsDateTime());
    return VarToStr(v);
}

void TcxGridDataController::SetRecordCount(int count) { rows_.resize(std::max(0, count)); }

// --- columns and bands ----------------------------------------------------------------------

TcxGridColumn::TcxGridColumn(TcxGridTableView* view, const QString& name) : QObject(view), view_(view)
{
    setObjectName(name);
}

int TcxGridColumn::Index() const
{
    const auto& cols = view_->columns_;
    return int(std::find(cols.begin(), cols.end(), this) - cols.begin());
}

void TcxGridColumn::SetCaption(const QString& c)
{
    caption_ = c;
    view_->Changed();
}

void TcxGridColumn::SetVisible(bool on)
{
    visible_ = on;
    view_->Changed();
}

void TcxGridColumn::SetWidth(int w)
{
    width_ = w;
    view_->Changed();
}

void TcxGridColumn::SetKind(TcxColumnKind k)
{
    kind_ = k;
    view_->Changed();
}

void TcxGridColumn::SetFooterSummary(TcxSummaryKind kind, const QString& format)
{
    footerKind_ = kind;
    footerFormat_ = format;
    view_->Changed();
}

void TcxGridColumn::SetPosition(int bandIndex, int colIndex)
{
    bandIndex_ = bandIndex;
    colIndex_ = colIndex;
    view_->Changed();
}

bool TcxGridColumn::event(QEvent* e)
{
    // Translation tables set the caption as a property.
    if (e->type() == QEvent::DynamicPropertyChange
        && static_cast<QDynamicPropertyChangeEvent*>(e)->propertyName() == "Caption")
        SetCaption(property("Caption").toString());
    return QObject::event(e);
}

TcxGridBand::TcxGridBand(TcxGridTableView* view, const QString& caption) : QObject(view), view_(view), caption_(caption) {}

void TcxGridBand::SetCaption(const QString& c)
{
    caption_ = c;
    view_->Changed();
}

void TcxGridBand::SetVisible(bool on)
{
    visible_ = on;
    view_->Changed();
}

int TcxGridBand::Index() const
{
    auto* banded = static_cast<TcxGridBandedTableView*>(view_);
    for (int i = 0; i < banded->BandCount(); ++i)
        if (banded->Bands(i) == this)
            return i;
    return -1;
}

// --- views ----------------------------------------------------------------------------------

TcxGridTableView::TcxGridTableView(QObject* owner, const QString& name)
    : QObject(owner), controller_(new TcxGridDataController())
{
    setObjectName(name);
}

TcxGridTableView::~TcxGridTableView() { delete controller_; }

TcxGridColumn* TcxGridTableView::CreateColumn(const QString& name)
{
    auto* c = new TcxGridColumn(this, name);
    columns_.push_back(c);
    Changed();
    return c;
}

TcxGridColumn* TcxGridTableView::Columns(int index) const
{
    return index >= 0 && index < ColumnCount() ? columns_[index] : nullptr;
}

TcxGridColumn* TcxGridTableView::GetColumnByFieldName(const QString& field) const
{
    for (TcxGridColumn* c : columns_)
        if (c->FieldName().compare(field, Qt::CaseInsensitive) == 0)
            return c;
    return nullptr;
}

QList<TcxGridColumn*> TcxGridTableView::VisibleColumns() const
{
    QList<TcxGridColumn*> out;
    for (TcxGridColumn* c : columns_)
        if (c->Visible())
            out.append(c);
    return out;
}

void TcxGridTableView::SetDataController(TcxGridDataController* controller)
{
    if (!controller || controller == controller_)
        return;
    delete controller_;
    controller_ = controller;
    Changed();
}

void TcxGridTableView::SetShowFooter(bool on)
{
    footer_ = on;
    Changed();
}

void TcxGridTableView::SetMultiSelect(bool on)
{
    multiSelect_ = on;
    Changed();
}

Variant TcxGridTableView::FooterSummaryValue(const TcxGridColumn* column) const
{
    const int item = column->Index();
    const int n = controller_->RecordCount();
    int count = 0;
    double sum = 0, best = 0;
    for (int r = 0; r < n; ++r) {
        const Variant v = controller_->Values(r, item);
        if (v.IsNull())
            continue;
        ++count;
        if (column->FooterKind() == skCount)
            continue;
        const double d = v.AsFloat();
        if (count == 1)
            best = d;
        else if (column->FooterKind() == skMin)
            best = std::min(best, d);
        else if (column->FooterKind() == skMax)
            best = std::max(best, d);
        sum += d;
    }
    switch (column->FooterKind()) {
    case skNone: return Variant();
    case skCount: return Variant(count);
    case skSum: return count ? Variant(sum) : Variant();
    case skAverage: return count ? Variant(sum / count) : Variant();
    case skMin:
    case skMax: return count ? Variant(best) : Variant();
    }
    return Variant();
}

QString TcxGridTableView::FooterSummaryText(const TcxGridColumn* column) const
{
    const Variant v = FooterSummaryValue(column);
    if (v.IsNull())
        return column->FooterKind() == skNone ? QString() : FormatFloat(column->FooterFormat(), 0);
    return FormatFloat(column->FooterFormat(), v.AsFloat());
}

void TcxGridTableView::Changed()
{
    if (OnStructureChanged)
        OnStructureChanged();
}

void TcxGridTableView::FocusMoved()
{
    if (OnFocusMoved)
        OnFocusMoved();
}

TcxGridBand* TcxGridBandedTableView::CreateBand(const QString& caption)
{
    auto* b = new TcxGridBand(this, caption);
    bands_.append(b);
    Changed();
    return b;
}

QList<TcxGridColumn*> TcxGridBandedTableView::VisibleColumns() const
{
    QList<TcxGridColumn*> out;
    for (int b = 0; b < BandCount(); ++b) {
        if (!bands_[b]->Visible())
            continue;
        QList<TcxGridColumn*> inBand;
        for (int i = 0; i < ColumnCount(); ++i)
            if (Columns(i)->Visible() && Columns(i)->BandIndex() == b)
                inBand.append(Columns(i));
        std::stable_sort(inBand.begin(), inBand.end(), [](auto* a, auto* c) { return a->ColIndex() < c->ColIndex(); });
        out += inBand;
    }
    return out;
}

// --- the grid control -----------------------------------------------------------------------

class TcxGrid::Model : public QAbstractTableModel {
public:
    explicit Model(TcxGrid* grid) : QAbstractTableModel(grid), grid_(grid) {}
    QList<TcxGridColumn*> columns;

    void reload()
    {
        beginResetModel();
        columns = grid_->view_ ? grid_->view_->VisibleColumns() : QList<TcxGridColumn*>();
        endResetModel();
    }
    int rowCount(const QModelIndex& parent) const override
    {
        return parent.isValid() || !grid_->view_ ? 0 : grid_->view_->DataController()->RecordCount();
    }
    int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : int(columns.size()); }
    QVariant headerData(int section, Qt::Orientation o, int role) const override
    {
        if (o == Qt::Horizontal && role == Qt::DisplayRole && section < columns.size())
            return columns[section]->Caption();
        return {};
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        TcxGridTableView* view = grid_->view_.data();
        TcxGridColumn* col = columns.value(index.column());
        if (!view || !col)
            return {};
        const Variant v = view->DataController()->Values(index.row(), col->Index());
        switch (role) {
        case Qt::DisplayRole:
            if (col->Kind() == ckCheckBox)
                return {};
            if (col->Kind() == ckButton)
                return QStringLiteral("...");
            return view->DataController()->DisplayText(index.row(), col->Index());
        case Qt::CheckStateRole:
            if (col->Kind() == ckCheckBox)
                return !v.IsNull() && v.AsBoolean() ? Qt::Checked : Qt::Unchecked;
            return {};
        case Qt::TextAlignmentRole:
            if (v.IsNumeric())
                return int(Qt::AlignRight | Qt::AlignVCenter);
            if (col->Kind() != ckText)
                return int(Qt::AlignCenter);
            return {};
        case Qt::BackgroundRole:
        case Qt::ForegroundRole:
        case Qt::FontRole: {
            if (!view->OnGetContentStyle)
                return {};
            TcxCellStyle style;
            view->OnGetContentStyle(view, index.row(), col, style);
            if (role == Qt::BackgroundRole && style.Color.isValid())
                return style.Color;
            if (role == Qt::ForegroundRole && style.TextColor.isValid())
                return style.TextColor;
            if (role == Qt::FontRole && style.Bold) {
                QFont f = grid_->font();
                f.setBold(true);
                return f;
            }
            return {};
        }
        default:
            return {};
        }
    }

private:
    TcxGrid* grid_;
};

// Band captions above the column headers, each spanning its columns.
class TcxGrid::BandHeader : public QWidget {
public:
    explicit BandHeader(TcxGrid* grid) : QWidget(grid), grid_(grid) { setFixedHeight(fontMetrics().height() + 6); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        auto* banded = dynamic_cast<TcxGridBandedTableView*>(grid_->view_.data());
        if (!banded)
            return;
        QPainter p(this);
        QHeaderView* h = grid_->table_->horizontalHeader();
        const int offset = grid_->table_->verticalHeader()->width() + grid_->table_->frameWidth();
        const QList<TcxGridColumn*>& cols = grid_->model_->columns;
        for (int b = 0; b < banded->BandCount(); ++b) {
            int left = -1, right = -1;
            for (int i = 0; i < cols.size(); ++i) {
                if (cols[i]->BandIndex() != b)
                    continue;
                const int x = h->sectionViewportPosition(i);
                left = left < 0 ? x : std::min(left, x);
                right = std::max(right, x + h->sectionSize(i));
            }
            if (left < 0)
                continue;
            const QRect r(offset + left, 0, right - left - 1, height() - 1);
            p.fillRect(r, palette().color(QPalette::Button));
            p.setPen(palette().color(QPalette::Mid));
            p.drawRect(r);
            p.setPen(palette().color(QPalette::ButtonText));
            p.drawText(r, Qt::AlignCenter, banded->Bands(b)->Caption());
        }
    }

private:
    TcxGrid* grid_;
};

// The footer row with each column's summary under it.
class TcxGrid::Footer : public QWidget {
public:
    explicit Footer(TcxGrid* grid) : QWidget(grid), grid_(grid) { setFixedHeight(fontMetrics().height() + 8); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!grid_->view_)
            return;
        QPainter p(this);
        p.fillRect(rect(), palette().color(QPalette::Button));
        QHeaderView* h = grid_->table_->horizontalHeader();
        const int offset = grid_->table_->verticalHeader()->width() + grid_->table_->frameWidth();
        const QList<TcxGridColumn*>& cols = grid_->model_->columns;
        for (int i = 0; i < cols.size(); ++i) {
            if (cols[i]->FooterKind() == skNone)
                continue;
            const QRect r(offset + h->sectionViewportPosition(i) + 1, 2, h->sectionSize(i) - 3, height() - 5);
            p.fillRect(r, palette().color(QPalette::Base));
            p.setPen(palette().color(QPalette::Mid));
            p.drawRect(r);
            p.setPen(palette().color(QPalette::Text));
            p.drawText(r.adjusted(2, 0, -3, 0), Qt::AlignRight | Qt::AlignVCenter, grid_->view_->FooterSummaryText(cols[i]));
        }
    }

private:
    TcxGrid* grid_;
};

TcxGrid::TcxGrid(QWidget* parent) : QWidget(parent), TControl(this)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    bandHeader_ = new BandHeader(this);
    table_ = new QTableView(this);
    model_ = new Model(this);
    table_->setModel(model_);
    table_->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 5);
    table_->verticalHeader()->setFixedWidth(12);
    table_->horizontalHeader()->setHighlightSections(false);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    footer_ = new Footer(this);
    layout->addWidget(bandHeader_);
    layout->addWidget(table_);
    layout->addWidget(footer_);
    bandHeader_->hide();
    footer_->hide();
    setFocusProxy(table_);
    setFocusPolicy(Qt::StrongFocus);
    connect(table_->horizontalHeader(), &QHeaderView::sectionResized, this, [this] {
        bandHeader_->update();
        footer_->update();
    });
    connect(table_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& now, const QModelIndex&) {
                if (!view_)
                    return;
                if (!syncing_) {
                    // The user moved: a bound dataset follows, and a row it cannot leave keeps the focus.
                    const bool ok = RunHandler(this, [&] { view_->DataController()->SetFocusedRecordIndex(now.row()); });
                    if (!ok || view_->DataController()->FocusedRecordIndex() != now.row()) {
                        followFocus();
                        return;
                    }
                }
                const int before = lastFocused_;
                lastFocused_ = now.row();
                if (before != now.row() && view_->OnFocusedRecordChanged)
                    RunHandler(this, [&] { view_->OnFocusedRecordChanged(view_, before, now.row()); });
            });
    connect(table_, &QTableView::doubleClicked, this, [this](const QModelIndex& i) {
        if (view_ && view_->OnCellDblClick)
            RunHandler(this, [&] { view_->OnCellDblClick(view_, i.row(), model_->columns.value(i.column())); });
    });
    connect(table_, &QTableView::clicked, this, [this](const QModelIndex& i) {
        TcxGridColumn* col = model_->columns.value(i.column());
        if (col && col->Kind() == ckButton && col->OnButtonClick)
            RunHandler(this, [&] { col->OnButtonClick(col, i.row()); });
    });
}

void TcxGrid::SetView(TcxGridTableView* view)
{
    if (view_) {
        view_->OnStructureChanged = nullptr;
        view_->OnFocusMoved = nullptr;
    }
    view_ = view;
    lastFocused_ = -1;
    if (view_) {
        view_->OnStructureChanged = [this] { Refresh(); };
        view_->OnFocusMoved = [this] { followFocus(); };
    }
    Refresh();
}

void TcxGrid::followFocus()
{
    if (!view_)
        return;
    const int focused = view_->DataController()->FocusedRecordIndex();
    const QModelIndex cur = table_->currentIndex();
    if (focused == (cur.isValid() ? cur.row() : -1))
        return;
    syncing_ = true;
    if (focused >= 0 && focused < model_->rowCount({}))
        table_->setCurrentIndex(model_->index(focused, std::max(0, cur.column())));
    else
        table_->setCurrentIndex({});
    syncing_ = false;
}

void TcxGrid::Refresh()
{
    model_->reload();
    if (!view_)
        return;
    for (int i = 0; i < model_->columns.size(); ++i)
        table_->setColumnWidth(i, model_->columns[i]->Width());
    table_->setSelectionMode(view_->MultiSelect() ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
    bandHeader_->setVisible(dynamic_cast<TcxGridBandedTableView*>(view_.data()) != nullptr);
    footer_->setVisible(view_->ShowFooter());
    bandHeader_->update();
    footer_->update();
    // The reset lost the current row: the focused record is shown again.
    followFocus();
}

} // namespace korvel::ui
