#pragma once
// The module's forms that the enterprise system opens from its own menus, each through the
// module's export of that name: the manager on each of its views, the XML dialog, the boleto
// dialog, the payables list and the trip-monitoring form.
#include <QList>
#include <QString>
#include <QStringList>

struct korvel_ora_session;

namespace host {

// What an opener is given besides the session's company.
enum class OpenerKeys {
    None,      // nothing
    One,       // one key
    List,      // one or more keys
};

// How the export is called.
enum class OpenerCall {
    Key,          // (int key)
    Keys,         // (const double* keys, int count)
    Company,      // (int company)
    CompanyKeys,  // (int company, const double* keys, int count)
    CompanyKey,   // (int company, double key)
    Nothing,      // ()
    ListedKeys,   // () over the keys the host put under key 14 of KORVEL.CLAUSULA_IN
};

struct Opener {
    QString name;         // the value of --open
    QString caption;      // the host menu's item
    const char* symbol;   // the module's export
    OpenerKeys keys;
    OpenerCall call;
    QString keysMeaning;  // what the keys are, for --help and the menu's question
};

const QList<Opener>& Openers();
const Opener* FindOpener(const QString& name);
// The openers' lines of the usage text.
QString OpenersUsage();

// "9601,9602" (commas or blanks between keys) as keys; false with the message when a key is not
// a number or the count does not fit the opener.
bool ParseKeys(const Opener& opener, const QString& text, QList<double>& keys, QString& message);

// Calls the opener's export in the loaded module; it returns when the clerk closed the form.
// False with the message when the module does not export it. The module's own failures reach
// the caller as its exceptions.
// `session` is the host's session, the one the module adopted: the keys of a ListedKeys export are
// written there before the call and taken away after it.
bool Open(void* library, korvel_ora_session* session, const Opener& opener, int company, const QList<double>& keys, QString& message);

} // namespace host
