#pragma once
// The rows a statement gives, each as "v1|v2|...", for comparing with the rows a case expects.
#include "platform/oracle/engine.h"

#include <QStringList>
#include <utility>
#include <vector>

namespace oracle::test {

using Binds = std::vector<std::pair<QString, korvel::Variant>>;

// A value as its text, Null as <null>.
inline QString plainCell(const korvel::Variant& v) { return v.IsNull() ? QStringLiteral("<null>") : v.AsString(); }

template <class Cell = QString (*)(const korvel::Variant&)>
QStringList rowsOf(Session& s, const QString& sql, const Binds& binds = {}, Cell cell = plainCell)
{
    auto st = s.prepare(sql);
    for (const auto& [n, v] : binds) st->bind(n, v);
    st->execute();
    QStringList out;
    while (st->next()) {
        QStringList line;
        for (int i = 0; i < st->columnCount(); ++i) line << cell(st->value(i));
        out << line.join(QLatin1Char('|'));
    }
    return out;
}

} // namespace oracle::test
