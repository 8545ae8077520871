#pragma once
// What the benchmarks share: the demo data's day, the offscreen application a benchmark's screens
// need, and a raw SQLite statement for seeding rows that are not what is measured.
#include <QApplication>
#include <QString>
#include <sqlite3.h>
#include <stdexcept>
#include <string>

namespace korvel::bench {

// 2026-01-15, the server's day of the demo data.
constexpr double kHoje = 46037;

// One application for the whole run, named after the benchmark program.
inline QApplication& app(const char* programa)
{
    static int argc = 1;
    static std::string nome = programa;
    static char* argv[] = {nome.data(), nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication a(argc, argv);
    return a;
}

inline void exec(sqlite3* db, const QString& sql)
{
    char* err = nullptr;
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &err) != SQLITE_OK) {
        const QString msg = QString::fromUtf8(err ? err : "?");
        sqlite3_free(err);
        throw std::runtime_error(msg.toStdString());
    }
}

} // namespace korvel::bench
