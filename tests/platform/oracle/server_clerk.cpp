// One clerk's program on the server database, driven line by line by the tests that run several
// of them at once: each process is a workstation of its own, with its own connection.
//
//   server_clerk URI
//
// It opens the database as the module does (the installation's settings apply: LOCK_TIMEOUT_MS
// from korvel.ini or KORVEL_LOCK_TIMEOUT_MS).
// Each line read is one request, answered by one line:
//   EXEC sql      -> "OK rows"              a statement
//   ROWS sql      -> "ROWS a,b;c,d"         a query's rows (Null as "-"); "ROWS" when none
//   COMMIT / ROLLBACK -> "OK 0"
// A refusal answers "ERR code text" (code -1 for anything that is not an ORA- error).
#include "platform/data/database.h"
#include "platform/oracle/engine.h"

#include <cstdio>
#include <iostream>
#include <string>

namespace {

QString rowsOf(oracle::Session& s, const QString& sql)
{
    auto st = s.prepare(sql);
    st->execute();
    QStringList rows;
    while (st->next()) {
        QStringList cols;
        for (int i = 0; i < st->columnCount(); ++i) cols << (st->value(i).IsNull() ? QStringLiteral("-") : st->value(i).AsString());
        rows << cols.join(QLatin1Char(','));
    }
    return rows.isEmpty() ? QStringLiteral("ROWS") : QStringLiteral("ROWS ") + rows.join(QLatin1Char(';'));
}

QString answer(oracle::Session& s, const QString& line)
{
    try {
        if (line == QLatin1String("COMMIT")) {
            s.commit();
            return QStringLiteral("OK 0");
        }
        if (line == QLatin1String("ROLLBACK")) {
            s.rollback();
            return QStringLiteral("OK 0");
        }
        if (line.startsWith(QLatin1String("EXEC "))) return QStringLiteral("OK %1").arg(s.execute(line.mid(5)));
        if (line.startsWith(QLatin1String("ROWS "))) return rowsOf(s, line.mid(5));
        return QStringLiteral("ERR -1 unknown request");
    } catch (const oracle::OracleError& e) {
        return QStringLiteral("ERR %1 %2").arg(e.code()).arg(QString::fromUtf8(e.what()).simplified());
    } catch (const std::exception& e) {
        return QStringLiteral("ERR -1 %1").arg(QString::fromUtf8(e.what()).simplified());
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: server_clerk URI\n");
        return 2;
    }
    korvel::TDatabase db(nullptr);
    db.SetDatabaseName(QStringLiteral("Data_Base"));
    db.Params().SetText(QStringLiteral("SERVER NAME=%1\nUSER NAME=KORVEL").arg(QString::fromUtf8(argv[1])));
    try {
        db.Open();
    } catch (const std::exception& e) {
        std::printf("ERR -1 %s\n", QString::fromUtf8(e.what()).simplified().toUtf8().constData());
        return 1;
    }
    std::printf("READY\n");
    std::fflush(stdout);
    std::string line;
    while (std::getline(std::cin, line)) {
        const QString reply = answer(*db.EngineSession(), QString::fromStdString(line).trimmed());
        std::printf("%s\n", reply.toUtf8().constData());
        std::fflush(stdout);
    }
    return 0;
}
