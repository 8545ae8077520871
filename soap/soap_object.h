#pragma once
// Accessor conversions for a nested record whose class is declared after the class that holds it
// (two records that nest each other): they are resolved once both classes are complete; and the
// deferral that keeps array accessors from being compiled where they are not called.
namespace korvel::net::soap {
class TRemotable;
}

namespace korvel::soap {

// Names T from within a template of parameter Q, so that what uses it waits for the template's use.
template <class Q, class T>
struct Lazy {
    using type = T;
};

template <class T>
T* AsContract(::korvel::net::soap::TRemotable* p) { return static_cast<T*>(p); }

template <class T>
::korvel::net::soap::TRemotable* AsRemotable(T* p) { return p; }

} // namespace korvel::soap
