#pragma once
// Accessor conversions for a nested record whose class is declared after the class that holds it
// (two records that nest each other): they are resolved once both classes are complete.
namespace korvel::net::soap {
class TRemotable;
}

namespace korvel::soap {

template <class T>
T* AsContract(::korvel::net::soap::TRemotable* p) { return static_cast<T*>(p); }

template <class T>
::korvel::net::soap::TRemotable* AsRemotable(T* p) { return p; }

} // namespace korvel::soap
