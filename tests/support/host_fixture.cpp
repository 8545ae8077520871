#include "host_fixture.h"

#include "test_support.h"

#include "database/database.h"
#include "platform/oracle/c_api.h"
#include "platform/oracle/engine.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPixmap>
#include <QTimer>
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

void whenModal(std::function<void(QWidget*)> answer, int waitMs)
{
    auto started = std::make_shared<QElapsedTimer>();
    started->start();
    auto* poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, [poll, started, answer, waitMs] {
        if (QWidget* w = modalWindow()) {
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
