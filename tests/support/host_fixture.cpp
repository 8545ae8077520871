#include "host_fixture.h"

#include "test_support.h"

#include "database/database.h"
#include "platform/oracle/c_api.h"
#include "platform/oracle/engine.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPointer>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QWidget>
#include <dlfcn.h>
#include <memory>

namespace korvel::test {

QString modulePath() { return QStringLiteral(KORVEL_MODULE_PATH); }

QStringList mainJobArguments(const QString& dataDir)
{
    QFile script(QDir(sourceDir()).filePath(QStringLiteral("scripts/run.sh")));
    if (!script.open(QIODevice::ReadOnly))
        return {};
    QStringList args;
    for (const QString& line : QString::fromUtf8(script.readAll()).split(QLatin1Char('\n')))
        if (line.startsWith(QStringLiteral("ARGS=(")))
            args = line.mid(6).chopped(1).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (QString& a : args) {
        a.replace(QStringLiteral("\"$DATA/"), dataDir + QLatin1Char('/'));
        a.remove(QLatin1Char('"'));
    }
    return args;
}

bool StartedModule::Start(host::Options options, QString& message)
{
    Stop();
    if (options.modulePath.isEmpty())
        options.modulePath = modulePath();
    handle = host::OpenHostSession(options, message);
    if (!handle)
        return false;
    if (!host::CheckCompany(handle, options, message) || !host::AttachModule(handle, options, module, message)) {
        Stop();
        return false;
    }
    return true;
}

void StartedModule::Stop()
{
    if (module.library) {
        module.LibExit();
        host::UnloadModule(module);
    }
    if (handle)
        korvel_ora_close(handle);
    handle = nullptr;
}

oracle::Session* StartedModule::Session() const { return handle ? oracle::sessionFromHandle(handle) : nullptr; }

void* StartedModule::Symbol(const char* name) const { return module.library ? dlsym(module.library, name) : nullptr; }

QString schemaDatabase(const QString& folderName, const QStringList& statements)
{
    const QString path = QDir(freshTempDir(folderName)).filePath(QStringLiteral("korvel.db"));
    korvel::database::OpenedDatabase db = korvel::database::openDatabase(path, false);
    std::unique_ptr<oracle::Session> s = db.database->openSession(QStringLiteral("KORVEL"));
    for (const QString& st : statements)
        s->execute(st);
    s->commit();
    return path;
}

QWidget* modalWindow()
{
    QWidget* w = QApplication::activeModalWidget();
    return w && w->isVisible() ? w : nullptr;
}

void whenModal(std::function<void(QWidget*)> answer, int waitMs, QWidget* opener)
{
    auto started = std::make_shared<QElapsedTimer>();
    started->start();
    auto* poll = new QTimer(qApp);
    QPointer<QWidget> besides(opener);
    QObject::connect(poll, &QTimer::timeout, [poll, started, answer, waitMs, besides, opener] {
        if (QWidget* w = modalWindow(); w && !(opener && w == besides.data())) {
            poll->stop();
            poll->deleteLater();
            answer(w);
            return;
        }
        if (started->elapsed() > waitMs) {
            poll->stop();
            poll->deleteLater();
            ADD_FAILURE() << "no modal window came";
        }
    });
    poll->start(10);
}

QWidget* topLevel(const char* objectName)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String(objectName))
            return w;
    return nullptr;
}

namespace {

QString shownText(QString t)
{
    t.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    t.remove(QLatin1Char('&'));
    t.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return t;
}

// The room a control has for its text and the width its text takes; {0, 0} without a text.
std::pair<int, int> roomAndText(const QWidget* w)
{
    const QFontMetrics fm = w->fontMetrics();
    if (const auto* l = qobject_cast<const QLabel*>(w)) {
        if (l->wordWrap() || l->text().isEmpty() || l->textFormat() == Qt::RichText)
            return {0, 0};
        return {l->contentsRect().width(), fm.horizontalAdvance(shownText(l->text()))};
    }
    if (qobject_cast<const QCheckBox*>(w) || qobject_cast<const QRadioButton*>(w)) {
        const auto* b = static_cast<const QAbstractButton*>(w);
        if (b->text().isEmpty())
            return {0, 0};
        const bool check = qobject_cast<const QCheckBox*>(w) != nullptr;
        const int mark = b->style()->pixelMetric(check ? QStyle::PM_IndicatorWidth : QStyle::PM_ExclusiveIndicatorWidth, nullptr, b)
                         + b->style()->pixelMetric(check ? QStyle::PM_CheckBoxLabelSpacing : QStyle::PM_RadioButtonLabelSpacing, nullptr, b);
        return {b->width() - mark, fm.horizontalAdvance(shownText(b->text()))};
    }
    if (const auto* b = qobject_cast<const QAbstractButton*>(w)) {
        if (b->text().isEmpty())
            return {0, 0};
        int icon = 0;
        const auto* tb = qobject_cast<const QToolButton*>(b);
        if (!b->icon().isNull() && (!tb || tb->toolButtonStyle() != Qt::ToolButtonTextOnly))
            icon = b->iconSize().width() + 4;
        return {b->width() - icon - 6, fm.horizontalAdvance(shownText(b->text()))};
    }
    if (const auto* e = qobject_cast<const QLineEdit*>(w)) {
        if (e->displayText().isEmpty() || qobject_cast<const QComboBox*>(e->parentWidget()))
            return {0, 0};
        const QMargins m = e->textMargins();
        return {e->contentsRect().width() - m.left() - m.right() - 4, fm.horizontalAdvance(e->displayText())};
    }
    if (const auto* box = qobject_cast<const QComboBox*>(w)) {
        int widest = 0;
        for (int i = 0; i < box->count(); ++i)
            widest = std::max(widest, fm.horizontalAdvance(box->itemText(i)));
        if (widest == 0)
            return {0, 0};
        QStyleOptionComboBox opt;
        opt.initFrom(box);
        opt.editable = box->isEditable();
        opt.frame = box->hasFrame();
        return {box->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, box).width(), widest};
    }
    return {0, 0};
}

// Where a label draws its text, in its parent's coordinates: the line as wide as the text.
QRect textRect(const QLabel* l)
{
    if (l->text().isEmpty() || l->wordWrap() || l->textFormat() == Qt::RichText)
        return {};
    const int largura = l->fontMetrics().horizontalAdvance(shownText(l->text()));
    const int alto = l->fontMetrics().height();
    const QRect area = l->contentsRect().translated(l->pos());
    int y = area.top() + (area.height() - alto) / 2;
    if (l->alignment() & Qt::AlignTop)
        y = area.top();
    else if (l->alignment() & Qt::AlignBottom)
        y = area.bottom() - alto;
    int x = area.left();
    if (l->alignment() & Qt::AlignRight)
        x = area.right() - largura;
    else if (l->alignment() & Qt::AlignHCenter)
        x = area.left() + (area.width() - largura) / 2;
    return QRect(x, y, largura, alto);
}

} // namespace

QStringList cutTexts(QWidget* window)
{
    QStringList out;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (w->window() != window || !w->isVisible() || w->width() <= 0)
            continue;
        // The inner parts of a control (a combo box's line, a spin box's buttons) are the control's.
        if (qobject_cast<QComboBox*>(w->parentWidget()))
            continue;
        QString name = w->objectName();
        if (name.isEmpty())
            name = qobject_cast<QLabel*>(w) ? QStringLiteral("\"%1\"").arg(static_cast<QLabel*>(w)->text())
                                            : QString::fromLatin1(w->metaObject()->className());
        const auto [room, text] = roomAndText(w);
        if (text > room)
            out << QStringLiteral("%1: text needs %2 pixels, has %3").arg(name).arg(text).arg(room);
        // A caption that runs into the control beside it reads as one text with it.
        if (auto* l = qobject_cast<QLabel*>(w); l && !l->text().isEmpty() && !l->wordWrap() && l->parentWidget()) {
            const QRect escrito = textRect(l);
            for (QObject* o : l->parentWidget()->children()) {
                auto* irmao = qobject_cast<QWidget*>(o);
                if (!irmao || irmao == l || !irmao->isVisible() || irmao->isWindow())
                    continue;
                auto* outro = qobject_cast<QLabel*>(irmao);
                const QRect ocupado = outro ? textRect(outro) : irmao->geometry();
                if (!ocupado.isEmpty() && escrito.intersects(ocupado) && ocupado.left() > escrito.left())
                    out << QStringLiteral("%1: text runs into %2").arg(name, irmao->objectName().isEmpty() ? QString::fromLatin1(irmao->metaObject()->className()) : irmao->objectName());
            }
        }
        if (auto* t = qobject_cast<QTableView*>(w)) {
            QHeaderView* h = t->horizontalHeader();
            const QFontMetrics fm = h->fontMetrics();
            for (int c = 0; c < t->model()->columnCount(); ++c) {
                const QString title = t->model()->headerData(c, Qt::Horizontal).toString();
                if (h->isSectionHidden(c) || h->sectionSize(c) == 0 || title.isEmpty())
                    continue;
                if (fm.horizontalAdvance(title) + 8 > h->sectionSize(c))
                    out << QStringLiteral("%1: column \"%2\" needs %3 pixels, has %4")
                               .arg(t->parentWidget() ? t->parentWidget()->objectName() : name, title)
                               .arg(fm.horizontalAdvance(title) + 8)
                               .arg(h->sectionSize(c));
            }
            // The row header's labels against its width (a row number in the indicator column).
            QHeaderView* v = t->verticalHeader();
            for (int r = 0; v->isVisible() && r < t->model()->rowCount(); ++r) {
                const QString label = t->model()->headerData(r, Qt::Vertical).toString();
                if (!label.isEmpty() && v->fontMetrics().horizontalAdvance(label) + 8 > v->width())
                    out << QStringLiteral("%1: row header \"%2\" needs %3 pixels, has %4")
                               .arg(t->parentWidget() ? t->parentWidget()->objectName() : name, label)
                               .arg(v->fontMetrics().horizontalAdvance(label) + 8)
                               .arg(v->width());
            }
        }
    }
    return out;
}

void pumpEvents(int ms)
{
    QElapsedTimer t;
    t.start();
    do
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    while (t.elapsed() < ms);
}

Screenshots::Screenshots(const QString& story)
{
    const QByteArray dir = qgetenv("KORVEL_SCREENSHOT_DIR");
    folder_ = dir.isEmpty() ? freshTempDir(story) : QDir(QString::fromLocal8Bit(dir)).filePath(story);
    QDir().mkpath(folder_);
    for (const QString& old : QDir(folder_).entryList({QStringLiteral("*.png")}))
        QFile::remove(QDir(folder_).filePath(old));
}

QString Screenshots::Take(QWidget* w, const QString& name)
{
    if (!w) {
        ADD_FAILURE() << "no window to take a picture of for " << name.toStdString();
        return {};
    }
    pumpEvents();
    const QString file = QDir(folder_).filePath(QStringLiteral("%1-%2.png").arg(next_++, 2, 10, QLatin1Char('0')).arg(name));
    if (!w->window()->grab().save(file, "PNG"))
        ADD_FAILURE() << "could not write " << file.toStdString();
    else if (next_ == 2)
        std::printf("screenshots in %s\n", qPrintable(folder_));
    return file;
}

} // namespace korvel::test
