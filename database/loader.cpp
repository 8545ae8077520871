// Building a database from the embedded schema and demo scripts.
#include "database/database.h"

#include "database/embedded_scripts.h"
#include "database/standins/standins.h"
#include "platform/oracle/engine.h"
#include "platform/oracle/plsql.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <list>
#include <map>
#include <mutex>
#include <thread>

namespace korvel::database {

QStringList splitScript(const QString& script) {
    QStringList statements;
    QString current;
    bool meaningful = false;   // the piece holds more than blanks and comments
    const int n = script.size();
    static const QRegularExpression blockStart(QStringLiteral("^(BEGIN|DECLARE)\\b"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression blockEnd(QStringLiteral("\\n[ \\t]*/[ \\t]*(\\r?\\n|$)"));
    for (int i = 0; i < n; ++i) {
        const QChar c = script[i];
        // A PL/SQL block holds ";" of its own: it runs to a line that holds only "/".
        if (!meaningful && c.isLetter() && blockStart.match(QStringView(script).mid(i, 8)).hasMatch()) {
            const QRegularExpressionMatch end = blockEnd.match(script, i);
            const int stop = end.hasMatch() ? end.capturedStart() : n;
            statements << script.mid(i, stop - i).trimmed();
            i = end.hasMatch() ? end.capturedEnd() - 1 : n;
            current.clear();
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // A quoted literal or name runs to its closing quote; a doubled quote stays inside.
            const QChar quote = c;
            current += c;
            meaningful = true;
            for (++i; i < n; ++i) {
                current += script[i];
                if (script[i] == quote) {
                    if (i + 1 < n && script[i + 1] == quote) {
                        current += script[++i];
                        continue;
                    }
                    break;
                }
            }
            continue;
        }
        if (c == QLatin1Char('-') && i + 1 < n && script[i + 1] == QLatin1Char('-')) {
            while (i < n && script[i] != QLatin1Char('\n'))
                ++i;
            current += QLatin1Char('\n');
            continue;
        }
        if (c == QLatin1Char('/') && i + 1 < n && script[i + 1] == QLatin1Char('*')) {
            const int end = script.indexOf(QStringLiteral("*/"), i + 2);
            i = end < 0 ? n : end + 1;
            current += QLatin1Char(' ');
            continue;
        }
        if (c == QLatin1Char(';')) {
            if (meaningful)
                statements << current.trimmed();
            current.clear();
            meaningful = false;
            continue;
        }
        if (!c.isSpace())
            meaningful = true;
        current += c;
    }
    if (meaningful)
        statements << current.trimmed();
    return statements;
}

void runScript(oracle::Session& session, const QString& script, const QString& scriptName) {
    const QStringList statements = splitScript(script);
    for (int i = 0; i < statements.size(); ++i) {
        try {
            session.execute(statements[i]);
        } catch (const oracle::OracleError& e) {
            const QString where = QStringLiteral("%1, statement %2 (%3)")
                                      .arg(scriptName)
                                      .arg(i + 1)
                                      .arg(statements[i].section(QLatin1Char('\n'), 0, 0));
            throw oracle::OracleError(e.code(), e.message() + QStringLiteral("\n") + where);
        }
    }
}

namespace {

// The database side is written for a server that runs PL/SQL blocks.
void prepare(oracle::Database& db) {
    if (!db.blockRunner())
        oracle::installPlsql(db);
    registerStandIns(db);
}

void runEmbedded(oracle::Session& session, const embedded::Script* scripts, int count) {
    for (int i = 0; i < count; ++i)
        runScript(session, QString::fromUtf8(scripts[i].text, scripts[i].size),
                  QString::fromUtf8(scripts[i].name));
}

} // namespace

void createSchema(oracle::Session& session) {
    runEmbedded(session, embedded::schemaScripts, embedded::schemaScriptCount);
    session.commit();
}

namespace {

// The sequences the module draws new keys from, with the column each key goes to. The demo's rows
// carry keys of their own, above where the schema starts these sequences.
struct SequenciaDeChave {
    const char* sequencia;
    const char* tabela;
    const char* chave;
};
constexpr SequenciaDeChave kSequenciasDeChave[] = {
    {"KORVEL_MAT.SQ_NOTA_ENTRADA", "KORVEL_MAT.NOTA_ENTRADA", "SEQUENCIAL_NOTA_ENTRADA"},
    {"KORVEL_MAT.SQ_ITEM_ENTRADA", "KORVEL_MAT.ITEM_ENTRADA", "SEQUENCIAL_ITEM_ENTRADA"},
    {"KORVEL_MAT.SQ_TRIBUTACAO_ENTRADA", "KORVEL_MAT.TRIBUTACAO_ENTRADA", "SEQUENCIAL_TRIBUTACAO_ENTRADA"},
    {"KORVEL_MAT.SQ_ITEM_ENTRADA_ADICAO", "KORVEL_MAT.ITEM_ENTRADA_ADICAO", "ID_ITEM_ENTRADA_ADICAO"},
    {"KORVEL_MAT.SQ_FORNECEDOR", "KORVEL_MAT.FORNECEDOR", "CODIGO_FORNECEDOR"},
    {"KORVEL_MAT.SQ_MATERIAL", "KORVEL_MAT.MATERIAL", "CODIGO_MATERIAL"},
    {"KORVEL_MAT.SQ_INTEGRACAO_API", "KORVEL_MAT.INTEGRACAO_API", "ID_INTEGRACAO_API"},
    {"KORVEL_MAT.SQ_INTEGRACAO_RECURSO", "KORVEL_MAT.INTEGRACAO_RECURSO", "ID_INTEGRACAO_RECURSO"},
    {"KORVEL_FIN.SQ_TITULO_PAGAR", "KORVEL_FIN.TITULO_PAGAR", "SEQUENCIAL_TITULO_PAGAR"},
    {"KORVEL_FIN.SQ_HOMOLOGACAO_BOLETO", "KORVEL_FIN.HOMOLOGACAO_BOLETO", "ID_HOMOLOGACAO_BOLETO"},
    {"KORVEL_VEN.SQ_ENTIDADE", "KORVEL_VEN.ENTIDADE", "ID_ENTIDADE"},
    {"KORVEL_VEN.SQ_ENTIDADE_EMAIL", "KORVEL_VEN.ENTIDADE_EMAIL", "ID_ENTIDADE_EMAIL"},
    {"KORVEL_VEN.SQ_ROMANEIO", "KORVEL_VEN.ROMANEIO", "SEQUENCIAL_ROMANEIO"},
    {"KORVEL_FIS.SQ_MDFE_SEGURO_AVERBACAO", "KORVEL_FIS.MDFE_SEGURO_AVERBACAO", "ID_MDFE_SEGURO_AVERBACAO"},
    {"KORVEL_FIS.SQ_MDFE_MOTORISTA", "KORVEL_FIS.MDFE_MOTORISTA", "ID_MDFE_MOTORISTA"},
};

// Each sequence starts again past the highest key the demo wrote, so a new row never meets one.
void avancaSequenciasDeChave(oracle::Session& session) {
    for (const SequenciaDeChave& s : kSequenciasDeChave) {
        const QString tabela = QString::fromLatin1(s.tabela), chave = QString::fromLatin1(s.chave),
                      sequencia = QString::fromLatin1(s.sequencia);
        const qint64 maior = session.selectValue(QStringLiteral("SELECT NVL(MAX(%1), 0) FROM %2").arg(chave, tabela)).AsInteger();
        const qint64 proximo = session.selectValue(QStringLiteral("SELECT %1.NEXTVAL FROM DUAL").arg(sequencia)).AsInteger();
        if (proximo > maior)
            continue;
        session.execute(QStringLiteral("DROP SEQUENCE %1").arg(sequencia));
        session.execute(QStringLiteral("CREATE SEQUENCE %1 START WITH %2 INCREMENT BY 1 NOCACHE").arg(sequencia).arg(maior + 1));
    }
}

} // namespace

void loadDemo(oracle::Session& session) {
    runEmbedded(session, embedded::demoScripts, embedded::demoScriptCount);
    avancaSequenciasDeChave(session);
    session.commit();
    session.database().analyze();
}

FreshDatabase buildFreshDatabase(const FreshDatabaseOptions& options) {
    FreshDatabase fresh;
    fresh.database = oracle::Database::open(QStringLiteral(":memory:"));
    prepare(*fresh.database);
    fresh.session = fresh.database->openSession(options.user);
    fresh.session->setSysdate(options.sysdate);
    createSchema(*fresh.session);
    if (options.demo)
        loadDemo(*fresh.session);
    return fresh;
}

namespace {

// Images of what the scripts built, by what the build depended on: the schema alone depends on
// nothing, the demo data on its day and its user.
struct ImageKey {
    bool demo = false;
    std::optional<korvel::TDateTime> sysdate;
    QString user;
    bool operator==(const ImageKey&) const = default;
};

// A new in-memory database made from an image, with the engine's side registered on it and a
// session of the user on the given day.
FreshDatabase copyOf(const QByteArray& image, const QString& user, std::optional<korvel::TDateTime> sysdate) {
    FreshDatabase fresh;
    fresh.database = oracle::Database::openImage(image);
    prepare(*fresh.database);
    fresh.session = fresh.database->openSession(user);
    fresh.session->setSysdate(sysdate);
    return fresh;
}

const QByteArray& imageFor(const ImageKey& key) {
    // A list, so that an image handed out stays where it is while others are added.
    static std::recursive_mutex mutex;
    static std::list<std::pair<ImageKey, QByteArray>> images;
    std::lock_guard<std::recursive_mutex> lock(mutex);
    for (const auto& [k, image] : images)
        if (k == key)
            return image;
    FreshDatabase built;
    if (!key.demo) {
        built = buildFreshDatabase();
    } else {
        // The demo data goes on a copy of the schema's image.
        built = copyOf(imageFor(ImageKey{}), key.user, key.sysdate);
        loadDemo(*built.session);
    }
    QByteArray image = built.database->image();
    images.emplace_back(key, std::move(image));
    return images.back().second;
}

} // namespace

namespace {

// Set once the thread below has gone at the program's end: a copy let go later is closed there and then.
std::atomic<bool> copiesAheadGone{false};

// Copies of an image made ahead by a thread of their own: a program that asks for copies of one
// image over and over (a test program's cases) finds the next one made, its schema read and the
// stand-ins registered, while it worked on the last; and the copies it lets go are closed there.
// Only an image asked for again is copied ahead, one copy at a time; a copy is a database no one
// else holds, handed over whole.
class CopiesAhead {
public:
    static CopiesAhead& instance() {
        static CopiesAhead c;
        return c;
    }

    std::shared_ptr<oracle::Database> take(const QByteArray& image) {
        std::unique_lock<std::mutex> lock(mutex_);
        Image& i = images_[&image];
        std::shared_ptr<oracle::Database> db;
        if (i.asked++ > 0) {
            if (!worker_.joinable())
                worker_ = std::thread([this] { run(); });
            done_.wait(lock, [&] { return i.ready || !i.making; });
            db = std::move(i.ready);
            i.wanted = true;
            work_.notify_all();
        }
        lock.unlock();
        // The first copy, or one the thread could not make: made here, where a failure is the caller's.
        return db ? db : made(image);
    }

    // A copy its holders let go of: closed by the thread, unless others still hold it.
    void close(std::shared_ptr<oracle::Database> db) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (worker_.joinable() && !stopping_) {
                closing_.push_back(std::move(db));
                db.reset();
            }
        }
        work_.notify_all();
    }

    ~CopiesAhead() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
        }
        work_.notify_all();
        if (worker_.joinable())
            worker_.join();
        copiesAheadGone = true;
    }

private:
    struct Image {
        int asked = 0;
        bool wanted = false, making = false;
        std::shared_ptr<oracle::Database> ready;
    };

    static std::shared_ptr<oracle::Database> made(const QByteArray& image) {
        auto db = oracle::Database::openImage(image);
        prepare(*db);
        return db;
    }

    void run() {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            const QByteArray* image = nullptr;
            work_.wait(lock, [&] {
                if (!closing_.empty() || stopping_)
                    return true;
                for (auto& [bytes, i] : images_)
                    if (i.wanted && !i.ready) {
                        image = bytes;
                        return true;
                    }
                return false;
            });
            if (!closing_.empty()) {
                std::shared_ptr<oracle::Database> db = std::move(closing_.front());
                closing_.pop_front();
                lock.unlock();
                db.reset();
                lock.lock();
                continue;
            }
            if (stopping_)
                return;
            Image& i = images_[image];
            i.wanted = false;
            i.making = true;
            lock.unlock();
            std::shared_ptr<oracle::Database> db;
            try {
                db = made(*image);
            } catch (...) {
                // The case that asks for it makes it itself, and meets the failure there.
            }
            lock.lock();
            i.making = false;
            i.ready = std::move(db);
            done_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable work_, done_;
    std::map<const QByteArray*, Image> images_;
    std::deque<std::shared_ptr<oracle::Database>> closing_;
    std::thread worker_;
    bool stopping_ = false;
};

} // namespace

FreshDatabase createFreshDatabase(const FreshDatabaseOptions& options) {
    // The demo's rows name the day they were loaded and its user; the schema names neither.
    const ImageKey key = options.demo ? ImageKey{true, options.sysdate, options.user.toUpper()} : ImageKey{};
    const QByteArray& image = imageFor(key);
    FreshDatabase fresh;
    std::shared_ptr<oracle::Database> copy = CopiesAhead::instance().take(image);
    oracle::Database* const database = copy.get();
    // The caller's handle: once the caller lets go of it, the copy goes to the thread to be closed.
    fresh.database = std::shared_ptr<oracle::Database>(database, [copy = std::move(copy)](oracle::Database*) mutable {
        if (!copiesAheadGone)
            CopiesAhead::instance().close(std::move(copy));
    });
    fresh.session = fresh.database->openSession(options.user);
    fresh.session->setSysdate(options.sysdate);
    return fresh;
}

OpenedDatabase openDatabase(const QString& path, bool demo, std::optional<korvel::TDateTime> demoDay) {
    OpenedDatabase opened;
    if (oracle::Database::namesServer(path)) {
        // A server's database is created by its administrator; the module's schema goes in once,
        // with the demo data, or with the schema scripts alone.
        opened.database = oracle::Database::open(path);
        prepare(*opened.database);
        standins::installServerTwins(*opened.database);
        if (opened.database->hasSchema())
            return opened;
        if (!demo)
            throw std::runtime_error("the database server's database has no schema of the module; load it once with --demo, "
                                     "or with the schema scripts of database/schema");
        auto session = opened.database->openSession();
        session->setSysdate(demoDay);
        createSchema(*session);
        loadDemo(*session);
        opened.created = true;
        return opened;
    }
    const bool isNew = !QFileInfo::exists(path);
    auto removeFiles = [&path] {
        for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
            QFile::remove(path + suffix);
    };
    // A new file is written whole from the image (an image is a database file's bytes); where it
    // cannot be written, the open below says why.
    if (isNew && QFileInfo(QFileInfo(path).absolutePath()).isDir()) {
        const QByteArray& image = imageFor(demo ? ImageKey{true, demoDay, QStringLiteral("KORVEL")} : ImageKey{});
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly) || file.write(image) != image.size() || !file.flush()) {
            const bool ours = file.isOpen();
            file.close();
            if (ours)
                removeFiles();
        }
    }
    try {
        opened.database = oracle::Database::open(path);
        prepare(*opened.database);
    } catch (...) {
        // Half a database would pass for one on the next open.
        opened.database.reset();
        if (isNew)
            removeFiles();
        throw;
    }
    opened.created = isNew;
    return opened;
}

void insertRow(oracle::Session& session, const QString& table, const Row& row) {
    QStringList columns;
    QStringList params;
    std::vector<std::pair<QString, korvel::Variant>> binds;
    for (int i = 0; i < int(row.size()); ++i) {
        columns << row[i].first;
        params << QStringLiteral(":P%1").arg(i + 1);
        binds.emplace_back(QStringLiteral("P%1").arg(i + 1), row[i].second);
    }
    session.execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                        .arg(table, columns.join(QStringLiteral(", ")), params.join(QStringLiteral(", "))),
                    binds);
}

} // namespace korvel::database
