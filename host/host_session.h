#pragma once
// The host's side of the handshake: its own engine session on the database file, the session rows
// it leaves for the module, and the module library it loads.
#include <QHash>
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

struct korvel_ora_session;

namespace host {

struct Options {
    QString database;           // database file; it must exist unless demo is set
    bool demo = false;          // --demo: create the file with the schema and demo data when absent
    bool help = false;          // --help: print the usage and stop
    int language = 1;
    int company = 1;
    bool companyGiven = false;  // --company was on the command line
    QString user = QStringLiteral("KORVEL");
    QString password;           // passed on to the module, never printed
    bool passwordGiven = false; // --password TEXT was on the command line
    bool passwordFromStdin = false; // --password-stdin: the first line of standard input
    bool modal = true;
    QString screenshot;         // headless: write the shown window here
    QString modulePath;         // the module library; beside the host by default
    bool sqlConsole = false;    // --sql: run statements from standard input instead
    QHash<QString, QString> binds; // --bind NAME=VALUE, names upper case
    QString open;               // --open VIEW: open that form of the module instead of the list
    QString keys;               // --key LIST: the keys the opened form is given
    bool menu = false;          // --menu: the host's window, whose menu opens every form
};

// The usage text that --help prints and a bad command line recalls.
QString Usage();
// Parses the command line; on a bad option returns false with the message.
bool ParseOptions(const QStringList& args, Options& options, QString& message);
// Fills the password: from the command line, from standard input's first line (--password-stdin)
// or from the KORVEL_PASSWORD environment variable, which is removed from the environment.
bool TakePassword(Options& options, QString& message);
// Whether `output` may be written: never the database file or its journals, by whatever name.
bool CheckOutputFile(const QString& output, const QString& database, QString& message);
// The language's name as the attach message says it ("Portuguese").
QString LanguageName(int language);

// Opens the host's session on the database file. A file that does not exist is an error unless
// the demo was asked for (and the console never creates one); then the schema and the demo data
// are created first. Returns null with the message on failure.
korvel_ora_session* OpenHostSession(const Options& options, QString& message);
// Whether the company of the options is one of the database's; false with the message if not.
// The console checks only a company it was given: it also serves databases without companies.
bool CheckCompany(korvel_ora_session* session, const Options& options, QString& message);

// The session rows of the handshake: name (with the *BDE* marker) and value, in N_VALUE order.
std::vector<std::pair<QString, QString>> SessionRows(const Options& options);
// Writes them into KORVEL.KORVEL_SESSION and commits.
bool WriteSessionRows(korvel_ora_session* session, const Options& options, QString& message);

// The module's three entry points, resolved by name.
struct Module {
    void* library = nullptr;
    void (*DBSync)(void*, void*, void*) = nullptr;
    void (*Ex_F_Nota_Entrada_Novo)(void*, bool) = nullptr;
    void (*LibExit)() = nullptr;
};
bool LoadModule(const QString& path, Module& module, QString& message);
void UnloadModule(Module& module);

// The handshake as the enterprise system makes it on an open host session: the session rows
// written, the session set to its company, the module loaded from modulePath and DBSync called.
// False with the message when a step fails (the module stays unloaded then); a failure inside
// DBSync reaches the caller as its exception.
bool AttachModule(korvel_ora_session* session, const Options& options, Module& module, QString& message);

} // namespace host
