#include "host/host_session.h"

#include "database/database.h"
#include "platform/oracle/c_api.h"
#include "platform/oracle/engine.h"

#include <QFileInfo>
#include <dlfcn.h>

namespace host {

bool ParseOptions(const QStringList& args, Options& o, QString& message)
{
    for (int i = 1; i < args.size(); ++i) {
        const QString a = args[i];
        auto value = [&](QString& out) {
            if (i + 1 >= args.size()) {
                message = QStringLiteral("missing value after %1").arg(a);
                return false;
            }
            out = args[++i];
            return true;
        };
        auto number = [&](int& out) {
            QString v;
            if (!value(v))
                return false;
            bool ok = false;
            out = v.toInt(&ok);
            if (!ok)
                message = QStringLiteral("%1 needs a number, not '%2'").arg(a, v);
            return ok;
        };
        bool ok = true;
        if (a == QLatin1String("--db")) ok = value(o.database);
        else if (a == QLatin1String("--language")) ok = number(o.language);
        else if (a == QLatin1String("--company")) ok = number(o.company);
        else if (a == QLatin1String("--user")) ok = value(o.user);
        else if (a == QLatin1String("--password")) ok = value(o.password);
        else if (a == QLatin1String("--modal")) o.modal = true;
        else if (a == QLatin1String("--modeless")) o.modal = false;
        else if (a == QLatin1String("--screenshot")) ok = value(o.screenshot);
        else if (a == QLatin1String("--module")) ok = value(o.modulePath);
        else if (a == QLatin1String("--sql")) o.sqlConsole = true;
        else if (a == QLatin1String("--bind")) {
            QString b;
            ok = value(b);
            const int eq = b.indexOf(QLatin1Char('='));
            if (ok && eq <= 0) {
                message = QStringLiteral("--bind needs NAME=VALUE, not '%1'").arg(b);
                return false;
            }
            if (ok)
                o.binds.insert(b.left(eq).trimmed().remove(QLatin1Char(':')).toUpper(), b.mid(eq + 1));
        }
        else {
            message = QStringLiteral("unknown option %1").arg(a);
            return false;
        }
        if (!ok)
            return false;
    }
    if (o.database.isEmpty() && o.sqlConsole)
        o.database = QStringLiteral(":memory:");
    if (o.database.isEmpty()) {
        message = QStringLiteral("--db FILE is required");
        return false;
    }
    return true;
}

korvel_ora_session* OpenHostSession(const Options& options, QString& message)
{
    const bool fresh = options.database == QLatin1String(":memory:") || !QFileInfo::exists(options.database);
    try {
        // The database side's packages must be known to the engine before any session uses them.
        std::shared_ptr<oracle::Database> db = oracle::Database::open(options.database);
        korvel::database::registerStandIns(*db);
        korvel_ora_session* s = oracle::handleForSession(db->openSession(options.user.toUpper()));
        if (fresh) {
            try {
                oracle::Session* session = oracle::sessionFromHandle(s);
                korvel::database::createSchema(*session);
                korvel::database::loadDemo(*session);
            } catch (...) {
                korvel_ora_close(s);
                throw;
            }
        }
        return s;
    } catch (const std::exception& e) {
        message = QString::fromUtf8(e.what());
        return nullptr;
    }
}

std::vector<std::pair<QString, QString>> SessionRows(const Options& o)
{
    return {
        {QStringLiteral("*BDE*LANGUAGE"), QString::number(o.language)},
        {QStringLiteral("*BDE*DEFAULT COMPANY"), QString::number(o.company)},
        {QStringLiteral("*BDE*SERVER NAME"), o.database},
        {QStringLiteral("*BDE*USER NAME"), o.user},
        {QStringLiteral("*BDE*PASSWORD"), o.password},
    };
}

bool WriteSessionRows(korvel_ora_session* s, const Options& o, QString& message)
{
    try {
        oracle::Session* session = oracle::sessionFromHandle(s);
        int n = 1;
        for (const auto& [name, value] : SessionRows(o)) {
            session->execute(QStringLiteral("insert into korvel.korvel_session (name, c_value, n_value) values (:name, :value, :n)"),
                             {{QStringLiteral("name"), name}, {QStringLiteral("value"), value}, {QStringLiteral("n"), n++}});
        }
        session->commit();
        return true;
    } catch (const std::exception& e) {
        message = QString::fromUtf8(e.what());
        return false;
    }
}

bool LoadModule(const QString& path, Module& m, QString& message)
{
    m.library = dlopen(path.toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
    if (!m.library) {
        message = QString::fromLocal8Bit(dlerror());
        return false;
    }
    m.DBSync = reinterpret_cast<void (*)(void*, void*, void*)>(dlsym(m.library, "DBSync"));
    m.Ex_F_Nota_Entrada_Novo = reinterpret_cast<void (*)(void*, bool)>(dlsym(m.library, "Ex_F_Nota_Entrada_Novo"));
    m.LibExit = reinterpret_cast<void (*)()>(dlsym(m.library, "LibExit"));
    if (!m.DBSync || !m.Ex_F_Nota_Entrada_Novo || !m.LibExit) {
        message = QStringLiteral("%1 does not export DBSync, Ex_F_Nota_Entrada_Novo and LibExit").arg(path);
        dlclose(m.library);
        m = Module();
        return false;
    }
    return true;
}

void UnloadModule(Module& m)
{
    if (m.library)
        dlclose(m.library);
    m = Module();
}

} // namespace host
