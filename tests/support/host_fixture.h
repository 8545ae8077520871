#pragma once
// The module as korvel-host starts it: loaded with dlopen from the built library and attached
// through the host's own handshake, on a database file; and the helpers that drive its windows
// with real key and mouse events.
#include "host/host_session.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <gtest/gtest.h>

class QWidget;
struct korvel_ora_session;
namespace oracle {
class Session;
}

namespace korvel::test {

// The built module library (libkorvel_module.so of the build tree).
QString modulePath();

// The arguments the main job (scripts/run.sh) gives korvel-host, with $DATA the data folder.
QStringList mainJobArguments(const QString& dataDir);

// A module started as the host starts it; Stop (or the destructor) calls LibExit and unloads it.
class StartedModule {
public:
    StartedModule() = default;
    ~StartedModule() { Stop(); }
    StartedModule(const StartedModule&) = delete;
    StartedModule& operator=(const StartedModule&) = delete;

    // Opens the host's session on options.database (creating the demo when options.demo asks
    // for it), checks the company and attaches the module; false with the reason on failure.
    bool Start(host::Options options, QString& message);
    void Stop();

    korvel_ora_session* handle = nullptr;
    host::Module module;
    oracle::Session* Session() const;
    template <typename F>
    F Export(const char* name) const { return reinterpret_cast<F>(Symbol(name)); }
    void* Symbol(const char* name) const;
};

// A database file with the schema only, made as the loader makes a new one, and the rows of the
// statements given (committed).
QString schemaDatabase(const QString& folderName, const QStringList& statements = {});

// Answers the next modal window from inside its own loop, as a person would; one that does not
// come within waitMs fails the test. The window `opener` (the one the answer's question comes
// from, modal itself) is not taken for it.
void whenModal(std::function<void(QWidget*)> answer, int waitMs = 1500, QWidget* opener = nullptr);
// The visible modal window now, if any.
QWidget* modalWindow();
// The top-level window of that object name, if any.
QWidget* topLevel(const char* objectName);
// The texts of a shown window that do not fit their controls at the window's size, a line each
// naming the control: labels, check boxes, radio buttons, buttons, combo boxes' items, the values
// of edits and the column titles of its grids (the windows the window opens are not part of it).
QStringList cutTexts(QWidget* window);
// Lets posted events and timers run for ms milliseconds.
void pumpEvents(int ms = 0);

// Screenshots of a story: each saved as NN-name.png in one folder (KORVEL_SCREENSHOT_DIR, or a
// folder under the temporary one), whose path the first one prints.
class Screenshots {
public:
    explicit Screenshots(const QString& story);
    // Grabs the window (its top-level one) and returns the file written; fails the test when the
    // picture could not be written.
    QString Take(QWidget* w, const QString& name);
    const QString& Folder() const { return folder_; }

private:
    QString folder_;
    int next_ = 1;
};

} // namespace korvel::test
