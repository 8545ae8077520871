/*
 * Lets C callers drive engine sessions through opaque handles. Opening registers a handle in a
 * process-wide set behind a mutex; execute, commit and rollback look it up there before touching
 * the session, and closing takes it out. Engine exceptions stop at this boundary and become a
 * failure result, with their text kept per thread for the caller to fetch.
 */
#include "platform/oracle/c_api.h"

#include "platform/oracle/engine.h"

#include <mutex>
#include <set>
#include <string>

struct korvel_ora_session {
    // Checked with the registry of live handles, so a stale or foreign pointer is never read.
    static constexpr unsigned kMagic = 0x4b4f5241u;   // "KORA"
    unsigned magic = kMagic;
    // Declared before the session so that it is destroyed after it: members go in reverse order.
    std::shared_ptr<oracle::Database> db;
    std::unique_ptr<oracle::Session> session;
};

namespace {

std::mutex& handlesMutex()
{
    static std::mutex m;
    return m;
}

std::set<const void*>& handles()
{
    static std::set<const void*> h;
    return h;
}

thread_local std::string lastError;

// Runs f and passes its result through; an exception leaves its text in lastError and gives -1.
// The text is cleared first, so a success also wipes the previous error.
template <typename F>
int guarded(F&& f)
{
    try {
        lastError.clear();
        return f();
    } catch (const oracle::OracleError& e) {
        lastError = e.message().toStdString();
    } catch (const std::exception& e) {
        lastError = e.what();
    }
    return -1;
}

korvel_ora_session* checked(korvel_ora_session* s)
{
    if (!korvel_ora_is_session(s)) {
        lastError = "not a session of this engine";
        return nullptr;
    }
    return s;
}

} // namespace

namespace oracle {

Session* sessionFromHandle(const void* handle)
{
    if (!korvel_ora_is_session(handle)) return nullptr;
    return static_cast<const korvel_ora_session*>(handle)->session.get();
}

korvel_ora_session* handleForSession(std::unique_ptr<Session> session)
{
    auto* h = new korvel_ora_session;
    // Must come before the move below, which leaves the parameter null.
    h->db = session->database().shared_from_this();
    h->session = std::move(session);
    std::lock_guard<std::mutex> g(handlesMutex());
    handles().insert(h);
    return h;
}

} // namespace oracle

extern "C" {

korvel_ora_session* korvel_ora_open(const char* path, const char* user)
{
    korvel_ora_session* result = nullptr;
    guarded([&] {
        auto db = oracle::Database::open(QString::fromUtf8(path ? path : ":memory:"));
        auto session = db->openSession(user ? QString::fromUtf8(user) : QStringLiteral("KORVEL"));
        result = oracle::handleForSession(std::move(session));
        return 0;
    });
    return result;
}

void korvel_ora_close(korvel_ora_session* session)
{
    {
        std::lock_guard<std::mutex> g(handlesMutex());
        // Erasing decides who closes: a second close of the same handle finds nothing and returns
        // without reading it.
        if (!handles().erase(session)) return;
    }
    session->magic = 0;
    guarded([&] {
        session->session.reset();
        return 0;
    });
    delete session;
}

int korvel_ora_is_session(const void* handle)
{
    if (!handle) return 0;
    std::lock_guard<std::mutex> g(handlesMutex());
    // The address is looked up before the magic is read, so an unregistered pointer is never
    // dereferenced.
    if (!handles().count(handle)) return 0;
    return static_cast<const korvel_ora_session*>(handle)->magic == korvel_ora_session::kMagic ? 1 : 0;
}

int korvel_ora_execute(korvel_ora_session* session, const char* sql)
{
    if (!checked(session)) return -1;
    return guarded([&] { return session->session->execute(QString::fromUtf8(sql)); });
}

int korvel_ora_commit(korvel_ora_session* session)
{
    if (!checked(session)) return -1;
    return guarded([&] { session->session->commit(); return 0; });
}

int korvel_ora_rollback(korvel_ora_session* session)
{
    if (!checked(session)) return -1;
    return guarded([&] { session->session->rollback(); return 0; });
}

const char* korvel_ora_last_error(void)
{
    // Points into this thread's string: copy it before the next call here, which may clear or
    // replace it.
    return lastError.c_str();
}

} // extern "C"
