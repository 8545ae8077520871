#pragma once
// Lets GoogleTest print QString values, and the title's own texts, as text in failure messages.
#include "boleto/beTitulo.h"

#include <QString>
#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& l, std::ostream* os) { *os << '[' << l.join("|").toStdString() << ']'; }

namespace korvel {
inline void PrintTo(const TTextoTitulo& s, std::ostream* os) { ::PrintTo(s.Texto(), os); }
} // namespace korvel
