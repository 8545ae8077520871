#pragma once
// The opaque session handles that cross the host's boundary, mapped to engine sessions.
namespace oracle {
class Session;
}

namespace korvel::engine_handle {

// The engine session of a handle; nullptr when the handle is not one (never dereferenced then).
oracle::Session* SessionOf(void* handle);
// A handle for a session, valid until released.
void* HandleOf(oracle::Session* session);
void ReleaseHandle(void* handle);

} // namespace korvel::engine_handle
