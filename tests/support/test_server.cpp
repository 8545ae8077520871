#include "test_server.h"

#include "platform/oracle/engine.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <libpq-fe.h>
#include <map>
#include <mutex>
#include <stdexcept>
#include <unistd.h>

namespace korvel::test {

namespace {

void admin(const QString& uri, const QString& sql)
{
    PGconn* c = PQconnectdb(withDatabase(uri, QStringLiteral("postgres")).toUtf8().constData());
    const bool ok = PQstatus(c) == CONNECTION_OK;
    PQsetNoticeProcessor(c, [](void*, const char*) {}, nullptr);
    QString why = QString::fromUtf8(PQerrorMessage(c));
    if (ok) {
        PGresult* r = PQexec(c, sql.toUtf8().constData());
        if (PQresultStatus(r) != PGRES_COMMAND_OK) why = QString::fromUtf8(PQresultErrorMessage(r));
        else why.clear();
        PQclear(r);
    }
    PQfinish(c);
    if (!why.isEmpty()) throw std::runtime_error(("test server: " + sql + ": " + why).toStdString());
}

int counter = 0;

} // namespace

bool serverTurnedOff() { return qgetenv("KORVEL_TEST_PG") == "off"; }

QString serverUri(QString* why)
{
    const QByteArray env = qgetenv("KORVEL_TEST_PG");
    if (env == "off") {
        if (why) *why = QStringLiteral("KORVEL_TEST_PG=off: the tests run without the database server");
        return QString();
    }
    if (!env.isEmpty()) return QString::fromUtf8(env);
    const QString dir = qEnvironmentVariable("KORVEL_BINARY_DIR", QStringLiteral(KORVEL_DEFAULT_BINARY_DIR));
    QFile f(dir + QStringLiteral("/pg/uri"));
    if (f.open(QIODevice::ReadOnly)) {
        const QString uri = QString::fromUtf8(f.readAll()).trimmed();
        if (!uri.isEmpty()) return uri;
    }
    if (why)
        *why = QStringLiteral("no database server for the tests: run them through ctest (which starts one), or "
                              "scripts/pg_cluster.sh start %1 first, or set KORVEL_TEST_PG to a server's URI (or to off)").arg(dir);
    return QString();
}

QString withDatabase(const QString& base, const QString& name)
{
    static const QRegularExpression uri(QStringLiteral("^(postgres(?:ql)?://[^/?]*)(/[^?]*)?(\\?.*)?$"));
    const auto m = uri.match(base);
    if (m.hasMatch()) return m.captured(1) + QLatin1Char('/') + name + m.captured(3);
    return base + QStringLiteral(" dbname=") + name;
}

namespace {

// One template per test program, holding the engine's own objects.
QString engineTemplate(const QString& base)
{
    const QString tpl = QStringLiteral("korvel_tpl_%1").arg(getpid());
    static std::once_flag made;
    std::call_once(made, [&] {
        admin(base, QStringLiteral("DROP DATABASE IF EXISTS %1").arg(tpl));
        admin(base, QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8' LC_COLLATE 'C' LC_CTYPE 'C.UTF-8'").arg(tpl));
        oracle::Database::open(withDatabase(base, tpl));
    });
    return tpl;
}

QString serverBase()
{
    QString why;
    const QString base = serverUri(&why);
    if (base.isEmpty()) throw std::runtime_error(why.toStdString());
    return base;
}

QString copyOf(const QString& base, const QString& tpl)
{
    const QString name = QStringLiteral("korvel_t_%1_%2").arg(getpid()).arg(++counter);
    admin(base, QStringLiteral("DROP DATABASE IF EXISTS %1").arg(name));
    admin(base, QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(name, tpl));
    return name;
}

} // namespace

ServerDatabase::ServerDatabase()
{
    const QString base = serverBase();
    name_ = copyOf(base, engineTemplate(base));
    uri_ = withDatabase(base, name_);
}

ServerDatabase::ServerDatabase(const QString& key, const std::function<void(const QString& uri)>& fill)
{
    const QString base = serverBase();
    static std::mutex mutex;
    static std::map<QString, QString> filled;
    std::lock_guard<std::mutex> lock(mutex);
    auto it = filled.find(key);
    if (it == filled.end()) {
        // A database is copied only while nobody is connected to it: `fill` lets go of its own.
        const QString tpl = copyOf(base, engineTemplate(base));
        fill(withDatabase(base, tpl));
        it = filled.emplace(key, tpl).first;
    }
    name_ = copyOf(base, it->second);
    uri_ = withDatabase(base, name_);
}

ServerDatabase::~ServerDatabase()
{
    try {
        admin(serverUri(), QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name_));
    } catch (const std::exception&) {
        // The cluster goes at the end of the run anyway.
    }
}

} // namespace korvel::test
