#pragma once
// The fixture of the conformance tables: a statement (or a script), Oracle's documented answer
// and the engine's answer before, run on the embedded file and on the database server.
#include "platform/oracle/engine.h"

#include <gtest/gtest.h>

#include "tests/support/qstring_print.h"
#include "tests/platform/oracle/backends.h"

namespace oracle::test {

using korvel::Variant;

using Binds = std::vector<std::pair<QString, Variant>>;

inline const char* const kSchema[] = {
    "CREATE TABLE KORVEL_MAT.TITULO (ID NUMBER(10) PRIMARY KEY, VALOR NUMBER(15,2), CODIGO NUMBER(3), TAXA NUMBER(5,-2),"
    " PESO NUMBER(7,3), QTD INTEGER, LIVRE NUMBER, SIGLA VARCHAR2(5), NOME VARCHAR2(20), UF CHAR(2))",
    "CREATE TABLE KORVEL_MAT.ORIGEM (ID NUMBER(10), VALOR NUMBER, SIGLA VARCHAR2(40))",
    "INSERT INTO KORVEL_MAT.ORIGEM VALUES (1, 100, 'curta')",
    "INSERT INTO KORVEL_MAT.ORIGEM VALUES (2, 1300.004, 'bem mais longa que cinco')",
    "INSERT INTO KORVEL_MAT.ORIGEM VALUES (3, 200, 'meio')",
};

// A value as the dataset layer shows it: numbers with the decimal comma.
inline QString cell(const Variant& v)
{
    if (v.IsNull()) return QStringLiteral("<null>");
    if (v.type() == Variant::Type::Date) return korvel::ToQDateTime(v.AsDateTime()).toString(QStringLiteral("dd/MM/yyyy"));
    return v.AsString();
}

// One statement (or a script of statements split by ";\n", the last one answering), Oracle's
// documented answer (rows joined by "|" and ";", or the start of its error) and the engine's
// answer before the fix, kept to show what the case guards against.
// `server`, where set, says why the database server cannot give Oracle's answer: the case runs
// on the embedded engine only.
struct Case {
    const char* sql;
    const char* oracle;
    const char* before;
    Binds binds = {};
    const char* server = nullptr;
};


// Every case runs on the embedded file and on the database server.
struct Conformance : OnBackend {
    void SetUp() override
    {
        openBackend();
        if (!s) return;
        for (const char* sql : kSchema) s->execute(QString::fromUtf8(sql));
        s->commit();
    }

    QString answer(const QString& script, const Binds& binds)
    {
        try {
            QStringList parts = script.split(QStringLiteral(";\n"));
            const QString last = parts.takeLast();
            for (const auto& p : parts) {
                auto st = s->prepare(p);
                for (const auto& [n, v] : binds)
                    if (st->parameterNames().contains(n, Qt::CaseInsensitive)) st->bind(n, v);
                st->execute();
            }
            auto st = s->prepare(last);
            for (const auto& [n, v] : binds)
                if (st->parameterNames().contains(n, Qt::CaseInsensitive)) st->bind(n, v);
            st->execute();
            if (!st->isQuery()) {
                QStringList out;
                for (const auto& n : st->parameterNames()) out << cell(st->parameterValue(n));
                return out.isEmpty() ? QStringLiteral("ok") : out.join(QLatin1Char(';'));
            }
            QStringList rows;
            while (st->next()) {
                QStringList line;
                for (int i = 0; i < st->columnCount(); ++i) line << cell(st->value(i));
                rows << line.join(QLatin1Char('|'));
            }
            return rows.join(QLatin1Char(';'));
        } catch (const OracleError& e) {
            return e.message();
        }
    }

    void run(const std::vector<Case>& cases)
    {
        for (const auto& c : cases) {
            if (c.server && GetParam() == Backend::Server) continue;
            const QString got = answer(QString::fromUtf8(c.sql), c.binds);
            const QString want = QString::fromUtf8(c.oracle);
            const bool ok = want.startsWith(QLatin1String("ORA-")) ? got.startsWith(want) : got == want;
            EXPECT_TRUE(ok) << c.sql << "\n  Oracle: " << c.oracle << "\n  engine: " << got.toStdString() << "\n  (before: " << c.before << ")";
            s->rollback();
        }
    }
};


} // namespace oracle::test
