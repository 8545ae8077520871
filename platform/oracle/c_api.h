#pragma once
// C interface of the engine, for a host that is not C++: it opens a session on a database file (or
// in memory) and passes the opaque handle to the module, which recognises it and adopts it.
#ifdef __cplusplus
extern "C" {
#endif

typedef struct korvel_ora_session korvel_ora_session;

// Opens a session as `user` (NULL: KORVEL) on the database file at `path` (UTF-8; ":memory:" for
// a private in-memory database). Returns NULL on failure; korvel_ora_last_error tells why (a file
// that is no database, or that another process holds, is named in that text).
korvel_ora_session* korvel_ora_open(const char* path, const char* user);
// Ends the session (its open transaction is rolled back) and releases the handle.
void korvel_ora_close(korvel_ora_session* session);
// 1 when `handle` is a live session of this engine, else 0 (any pointer may be passed).
int korvel_ora_is_session(const void* handle);
// Runs one statement without binds; returns the rows affected, or -1 on error.
int korvel_ora_execute(korvel_ora_session* session, const char* sql);
// Commits or rolls back the session's transaction; 0 on success, -1 on error.
int korvel_ora_commit(korvel_ora_session* session);
int korvel_ora_rollback(korvel_ora_session* session);
// The text of the last error on this thread ("ORA-00942: ..."), empty when none.
const char* korvel_ora_last_error(void);

#ifdef __cplusplus
}

#include <memory>

namespace oracle {
class Session;
// The engine session behind a handle, or null when the handle is not one of this engine's.
Session* sessionFromHandle(const void* handle);
// A handle for a session opened in C++; the handle owns the session until korvel_ora_close.
korvel_ora_session* handleForSession(std::unique_ptr<Session> session);
} // namespace oracle
#endif
