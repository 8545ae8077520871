#include "platform/data/engine_handle.h"

#include <mutex>
#include <unordered_map>

namespace korvel::engine_handle {

namespace {
struct HandleRecord {
    oracle::Session* session;
};
std::mutex& lock()
{
    static std::mutex m;
    return m;
}
// Handles are looked up, never trusted: a pointer that is not in the table is refused.
std::unordered_map<void*, HandleRecord*>& table()
{
    static std::unordered_map<void*, HandleRecord*> t;
    return t;
}
} // namespace

oracle::Session* SessionOf(void* handle)
{
    std::lock_guard<std::mutex> g(lock());
    auto it = table().find(handle);
    return it == table().end() ? nullptr : it->second->session;
}

void* HandleOf(oracle::Session* session)
{
    std::lock_guard<std::mutex> g(lock());
    auto* rec = new HandleRecord{session};
    table()[rec] = rec;
    return rec;
}

void ReleaseHandle(void* handle)
{
    std::lock_guard<std::mutex> g(lock());
    auto it = table().find(handle);
    if (it == table().end())
        return;
    delete it->second;
    table().erase(it);
}

} // namespace korvel::engine_handle
