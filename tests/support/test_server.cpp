#include "test_server.h"

#include "platform/oracle/engine.h"

#include <QCryptographicHash>
#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>
#include <libpq-fe.h>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>
#include <unistd.h>

namespace korvel::test {

namespace {

// A connection to the server's database `postgres` that a thread keeps for its statements: a new
// one costs the server a process of its own (some 8 ms of its time), and a case's copy and drop
// opened three.
struct AdminLink {
    QString uri;
    PGconn* conn = nullptr;
    AdminLink() = default;
    AdminLink(const AdminLink&) = delete;
    AdminLink& operator=(const AdminLink&) = delete;
    ~AdminLink() { close(); }
    void close()
    {
        if (conn) PQfinish(conn);
        conn = nullptr;
    }
};

// Runs `sql` on the server's database `postgres`, which `adminUri` names: on `link`'s connection
// when one is given (opened there the first time), else on one of its own.
void admin(const QString& adminUri, const QString& sql, AdminLink* link = nullptr)
{
    AdminLink own;
    AdminLink& l = link ? *link : own;
    if (l.conn && (l.uri != adminUri || PQstatus(l.conn) != CONNECTION_OK)) l.close();
    if (!l.conn) {
        l.conn = PQconnectdb(adminUri.toUtf8().constData());
        l.uri = adminUri;
        PQsetNoticeProcessor(l.conn, [](void*, const char*) {}, nullptr);
    }
    const bool ok = PQstatus(l.conn) == CONNECTION_OK;
    QString why = QString::fromUtf8(PQerrorMessage(l.conn));
    if (ok) {
        PGresult* r = PQexec(l.conn, sql.toUtf8().constData());
        if (PQresultStatus(r) != PGRES_COMMAND_OK) why = QString::fromUtf8(PQresultErrorMessage(r));
        else why.clear();
        PQclear(r);
    } else {
        l.close();
    }
    if (!why.isEmpty()) throw std::runtime_error(("test server: " + sql + ": " + why).toStdString());
}

void dropDatabase(const QString& adminUri, const QString& name, AdminLink* link = nullptr);
void ownTemplate(const QString& adminUri, const QString& tpl);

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
        const QString adminUri = withDatabase(base, QStringLiteral("postgres"));
        admin(adminUri, QStringLiteral("DROP DATABASE IF EXISTS %1").arg(tpl));
        admin(adminUri, QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8' LC_COLLATE 'C' LC_CTYPE 'C.UTF-8'").arg(tpl));
        ownTemplate(adminUri, tpl);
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

QString nextName()
{
    static std::atomic<int> counter{0};
    return QStringLiteral("korvel_t_%1_%2").arg(getpid()).arg(++counter);
}

QString copyOf(const QString& adminUri, const QString& tpl, AdminLink* link = nullptr)
{
    const QString name = nextName();
    admin(adminUri, QStringLiteral("DROP DATABASE IF EXISTS %1").arg(name), link);
    // A copy of the files (the server's checkpoint costs little next to writing every page of
    // the template into its log, as the default does).
    admin(adminUri, QStringLiteral("CREATE DATABASE %1 TEMPLATE %2 STRATEGY FILE_COPY").arg(name, tpl), link);
    return name;
}

// Set once the copier has gone at the program's end: a database released later is dropped there
// and then.
std::atomic<bool> copierGone{false};

// Copies of a template made ahead, and the databases of finished cases dropped, by threads of
// their own: a case of a program that copies a template over and over finds its copy made while
// the case before it ran, and does not wait for the last one's drop. A program's first copy of a
// template is made as it asks; the copier keeps copies ahead only of a template asked for again.
class Copier {
public:
    static Copier& instance()
    {
        static Copier c;
        return c;
    }

    QString take(const QString& adminUri, const QString& tpl)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        Template& t = templates_[tpl];
        t.base = adminUri;
        if (t.asked++ == 0) {
            lock.unlock();
            return copyOf(adminUri, tpl);
        }
        startWorkers();
        work_.notify_all();
        done_.wait(lock, [&] { return !t.ready.empty() || !t.failure.isEmpty(); });
        if (t.ready.empty()) {
            const QString why = t.failure;
            t.failure.clear();
            throw std::runtime_error(why.toStdString());
        }
        QString name = t.ready.front();
        t.ready.pop_front();
        work_.notify_all();
        return name;
    }

    void release(const QString& adminUri, const QString& name)
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            drops_.push_back({adminUri, name});
            startWorkers();
        }
        work_.notify_all();
    }

    // A template of this program, dropped at its end after the copies.
    void own(const QString& adminUri, const QString& tpl)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        owned_.push_back({adminUri, tpl});
    }

    ~Copier()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
            // What was made ahead and never taken goes with what the cases released.
            for (auto& [tpl, t] : templates_)
                for (const QString& name : t.ready) drops_.push_back({t.base, name});
            for (auto& t : templates_) t.second.ready.clear();
            drops_.insert(drops_.end(), owned_.rbegin(), owned_.rend());
            if (!drops_.empty()) startWorkers();
        }
        work_.notify_all();
        for (auto& w : workers_) w.join();
        copierGone = true;
    }

private:
    struct Template {
        QString base, failure;
        std::deque<QString> ready;
        int asked = 0, making = 0;
    };
    struct Drop {
        QString base, name;
    };

    // How many copies of a template are kept ahead: enough for cases that run faster than a copy.
    static constexpr int kAhead = 3;

    void startWorkers()
    {
        if (!workers_.empty()) return;
        for (int i = 0; i < kAhead; ++i) workers_.emplace_back([this] { run(); });
    }

    // A template that wants one more copy made ahead, or null.
    Template* wanting(QString* tpl)
    {
        for (auto& [name, t] : templates_)
            if (t.asked > 1 && t.failure.isEmpty() && int(t.ready.size()) + t.making < kAhead) {
                *tpl = name;
                return &t;
            }
        return nullptr;
    }

    void run()
    {
        AdminLink link;
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            QString tpl;
            Template* t = nullptr;
            work_.wait(lock, [&] { return !drops_.empty() || stopping_ || (t = wanting(&tpl)) != nullptr; });
            if (!drops_.empty()) {
                const Drop d = drops_.front();
                drops_.pop_front();
                lock.unlock();
                dropDatabase(d.base, d.name, &link);
                lock.lock();
                continue;
            }
            if (stopping_) return;
            ++t->making;
            const QString base = t->base;
            lock.unlock();
            QString name, why;
            try {
                name = copyOf(base, tpl, &link);
            } catch (const std::exception& e) {
                why = QString::fromUtf8(e.what());
            }
            lock.lock();
            --t->making;
            if (!why.isEmpty()) t->failure = why;
            else if (stopping_) drops_.push_back({base, name});
            else t->ready.push_back(name);
            done_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable work_, done_;
    std::map<QString, Template> templates_;
    std::deque<Drop> drops_;
    std::vector<Drop> owned_;
    std::vector<std::thread> workers_;
    bool stopping_ = false;
};

void ownTemplate(const QString& adminUri, const QString& tpl) { Copier::instance().own(adminUri, tpl); }

void dropDatabase(const QString& adminUri, const QString& name, AdminLink* link)
{
    try {
        admin(adminUri, QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name), link);
    } catch (const std::exception&) {
        // The cluster goes at the end of the run anyway.
    }
}

// Template `key` kept by the server for every program of the run: the first program that asks
// fills it under a name of its own and renames it when filled, the others wait for it (a lock of
// the server's, which a program that dies lets go); a program never drops it. Templates of the same
// key's first part (what precedes its last '|') made for other builds are dropped when one is made.
QString serversTemplate(const QString& base, const QString& adminUri, const QString& key, const std::function<void(const QString& uri)>& fill)
{
    const auto hash = [](const QString& text) {
        return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha1).toHex().left(12));
    };
    const QString family = QStringLiteral("korvel_kept_") + hash(key.section(QLatin1Char('|'), 0, -2));
    const QString name = family + QLatin1Char('_') + hash(key);
    PGconn* c = PQconnectdb(adminUri.toUtf8().constData());
    struct Finish { PGconn* c; ~Finish() { PQfinish(c); } } finish{c};
    PQsetNoticeProcessor(c, [](void*, const char*) {}, nullptr);
    const auto query = [c](const QString& sql, const QStringList& params = {}) {
        std::vector<QByteArray> bytes;
        std::vector<const char*> values;
        for (const auto& p : params) bytes.push_back(p.toUtf8());
        for (const auto& b : bytes) values.push_back(b.constData());
        PGresult* r = PQexecParams(c, sql.toUtf8().constData(), int(values.size()), nullptr, values.data(), nullptr, nullptr, 0);
        QStringList out;
        const bool ok = PQresultStatus(r) == PGRES_TUPLES_OK || PQresultStatus(r) == PGRES_COMMAND_OK;
        const QString why = QString::fromUtf8(PQresultErrorMessage(r));
        for (int i = 0; ok && i < PQntuples(r); ++i) out << QString::fromUtf8(PQgetvalue(r, i, 0));
        PQclear(r);
        if (!ok) throw std::runtime_error(("test server: " + sql + ": " + why).toStdString());
        return out;
    };
    if (PQstatus(c) != CONNECTION_OK) throw std::runtime_error(("test server: " + QString::fromUtf8(PQerrorMessage(c))).toStdString());
    query(QStringLiteral("SELECT pg_advisory_lock(hashtext($1))::text"), {family});
    if (query(QStringLiteral("SELECT datname FROM pg_database WHERE datname = $1"), {name}).isEmpty()) {
        for (const QString& old : query(QStringLiteral("SELECT datname FROM pg_database WHERE starts_with(datname, $1) AND datname <> $2"), {family, name}))
            dropDatabase(adminUri, old);
        const QString filling = copyOf(adminUri, engineTemplate(base));
        try {
            fill(withDatabase(base, filling));
            query(QStringLiteral("ALTER DATABASE %1 RENAME TO %2").arg(filling, name));
        } catch (...) {
            dropDatabase(adminUri, filling);
            throw;
        }
    }
    query(QStringLiteral("SELECT pg_advisory_unlock(hashtext($1))::text"), {family});
    return name;
}

} // namespace

ServerDatabase::ServerDatabase()
{
    const QString base = serverBase();
    admin_ = withDatabase(base, QStringLiteral("postgres"));
    name_ = Copier::instance().take(admin_, engineTemplate(base));
    uri_ = withDatabase(base, name_);
}

namespace {

// The templates this program made or found, by key; `make` makes one the first time its key is
// asked for (it may ask for other templates itself).
QString filledTemplate(const QString& key, const std::function<QString()>& make)
{
    static std::recursive_mutex mutex;
    static std::map<QString, QString> filled;
    std::lock_guard<std::recursive_mutex> lock(mutex);
    auto it = filled.find(key);
    if (it == filled.end()) it = filled.emplace(key, make()).first;
    return it->second;
}

} // namespace

ServerDatabase::ServerDatabase(const QString& key, const std::function<void(const QString& uri)>& fill, Kept kept)
{
    const QString base = serverBase();
    admin_ = withDatabase(base, QStringLiteral("postgres"));
    const QString tpl = filledTemplate(key, [&] {
        if (kept == Kept::ByTheServer) return serversTemplate(base, admin_, key, fill);
        // A database is copied only while nobody is connected to it: `fill` lets go of its own.
        const QString made = copyOf(admin_, engineTemplate(base));
        ownTemplate(admin_, made);
        fill(withDatabase(base, made));
        return made;
    });
    name_ = Copier::instance().take(admin_, tpl);
    uri_ = withDatabase(base, name_);
}

ServerDatabase::ServerDatabase(const QString& key, const std::function<std::unique_ptr<ServerDatabase>()>& from,
                               const std::function<void(const QString& uri)>& fill)
{
    const QString base = serverBase();
    admin_ = withDatabase(base, QStringLiteral("postgres"));
    const QString tpl = filledTemplate(key, [&] {
        const std::unique_ptr<ServerDatabase> source = from();
        const QString made = copyOf(admin_, source->name_);
        ownTemplate(admin_, made);
        fill(withDatabase(base, made));
        return made;
    });
    name_ = Copier::instance().take(admin_, tpl);
    uri_ = withDatabase(base, name_);
}

QString librariesStamp()
{
    QStringList parts;
    for (const QString& file : QStringLiteral(KORVEL_KEPT_LIBRARIES).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QFileInfo info(file);
        // A library not where the build put it: no other program can tell it is the same.
        if (!info.exists()) return QStringLiteral("program %1").arg(getpid());
        parts << QStringLiteral("%1 %2 %3").arg(file).arg(info.size()).arg(info.lastModified().toMSecsSinceEpoch());
    }
    return QString::fromLatin1(QCryptographicHash::hash(parts.join(QLatin1Char('\n')).toUtf8(), QCryptographicHash::Sha1).toHex());
}

QString demoKey(const std::optional<double>& sysdate)
{
    const QString day = sysdate ? QString::number(*sysdate, 'f', 6) : QStringLiteral("clock ") + QDate::currentDate().toString(Qt::ISODate);
    return QStringLiteral("demo ") + day + QLatin1Char('|') + librariesStamp();
}

QString schemaKey() { return QStringLiteral("schema|") + librariesStamp(); }

ServerDatabase::~ServerDatabase()
{
    if (copierGone) dropDatabase(admin_, name_);
    else Copier::instance().release(admin_, name_);
}

} // namespace korvel::test
