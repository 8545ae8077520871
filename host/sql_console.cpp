/*
 * Runs a script of SQL statements and PL/SQL blocks on an existing session and prints the results
 * as text. The script is first cut into statements, and each one is then prepared, bound, executed
 * and reported by its kind: query, block or other statement. The test for a block start serves
 * both halves, deciding where a statement ends and how its result is shown. A failing statement is
 * counted and reported without stopping the rest, and nothing here commits or rolls back.
 */
#include "host/sql_console.h"

#include "platform/core/datetime.h"
#include "platform/oracle/engine.h"

#include <QRegularExpression>
#include <QTextStream>
#include <cmath>
#include <memory>

namespace host {

namespace {

bool isBlockStart(const QString& text)
{
    static const QRegularExpression re(QStringLiteral("^\\s*(BEGIN|DECLARE)\\b"), QRegularExpression::CaseInsensitiveOption);
    return re.match(text).hasMatch();
}

// Text of a value as the console prints it: dates with a fixed format, numbers with a point, Null
// as nothing; tabs and line breaks inside text would break the columns, so they become blanks.
QString cellText(const korvel::Variant& v, oracle::ColumnType type)
{
    using T = korvel::Variant::Type;
    if (v.IsNull())
        return QString();
    if (type == oracle::ColumnType::Date || v.type() == T::Date)
        return korvel::ToQDateTime(v.AsFloat()).toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    if (v.type() == T::Integer)
        return QString::number(v.AsInteger());
    if (v.IsNumeric()) {
        // Whole numbers below 1e15 print without a fraction or exponent. Others get 15 significant
        // digits, which hides the binary tail: 0.1 + 0.2 prints as 0.3.
        const double d = v.AsFloat();
        if (std::fabs(d) < 1e15 && d == std::trunc(d))
            return QString::number(qint64(d));
        return QString::number(d, 'g', 15);
    }
    QString s = v.AsString();
    s.replace(QLatin1Char('\t'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' ')).remove(QLatin1Char('\r'));
    return s;
}

QString firstLine(const QString& statement)
{
    return statement.trimmed().section(QLatin1Char('\n'), 0, 0).trimmed();
}

} // namespace

QStringList SplitConsoleScript(const QString& script)
{
    QStringList statements;
    QStringList buffer;
    auto flush = [&] {
        const QString text = buffer.join(QLatin1Char('\n')).trimmed();
        if (!text.isEmpty())
            statements << text;
        buffer.clear();
    };
    for (const QString& line : script.split(QLatin1Char('\n'))) {
        const QString t = line.trimmed();
        // Skipping blank lines ahead of a statement keeps its first real line at the front of the
        // buffer, where the block test looks.
        if (buffer.isEmpty() && t.isEmpty())
            continue;
        if (t == QLatin1String("/")) {
            flush();
            continue;
        }
        buffer << QString(line).remove(QLatin1Char('\r'));
        // Inside a block a semicolon ends only an inner statement, so the buffer keeps growing
        // until a lone slash.
        if (!isBlockStart(buffer.first()) && t.endsWith(QLatin1Char(';'))) {
            QString& last = buffer.last();
            // Drops the terminator and any blanks after it, but not earlier semicolons: "a; b;" on
            // one line goes out as the single statement "a; b".
            last.truncate(last.lastIndexOf(QLatin1Char(';')));
            flush();
        }
    }
    // Accepts a last statement that has no terminator.
    flush();
    return statements;
}

int RunConsole(oracle::Session& session, const QString& script, const QHash<QString, QString>& binds,
               QTextStream& out, QTextStream& err)
{
    int failures = 0;
    for (const QString& text : SplitConsoleScript(script)) {
        try {
            std::unique_ptr<oracle::Statement> st = session.prepare(text);
            for (const QString& name : st->parameterNames()) {
                // The lookup is in upper case, so the keys of binds must be upper case too. A
                // parameter without an entry is bound as Null and does not stop the run.
                const auto it = binds.constFind(name.toUpper());
                st->bind(name, it == binds.constEnd() ? korvel::Variant() : korvel::Variant(it.value()));
            }
            st->execute();
            if (st->isQuery()) {
                QStringList header;
                for (const auto& c : st->columns())
                    header << c.name;
                out << header.join(QLatin1Char('\t')) << '\n';
                int rows = 0;
                while (st->next()) {
                    QStringList cells;
                    for (int i = 0; i < st->columnCount(); ++i)
                        cells << cellText(st->value(i), st->column(i).type);
                    out << cells.join(QLatin1Char('\t')) << '\n';
                    ++rows;
                }
                out << rows << (rows == 1 ? " row selected.\n" : " rows selected.\n");
            } else if (isBlockStart(text)) {
                out << "PL/SQL procedure successfully completed.\n";
                // No column describes a parameter, so Unknown leaves the format to the value's own
                // type.
                for (const QString& name : st->parameterNames())
                    out << ':' << name << " = " << cellText(st->parameterValue(name), oracle::ColumnType::Unknown) << '\n';
            } else {
                const int n = st->rowsAffected();
                out << n << (n == 1 ? " row affected.\n" : " rows affected.\n");
            }
        } catch (const std::exception& e) {
            ++failures;
            // The whole text: a PL/SQL error's first line only says where; the cause follows it.
            err << QString::fromUtf8(e.what()).trimmed() << '\n'
                << "  in: " << firstLine(text) << '\n';
        }
        // Flushing both streams after each statement keeps results and errors in script order when
        // they share a terminal.
        out.flush();
        err.flush();
    }
    return failures;
}

} // namespace host
