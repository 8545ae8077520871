#pragma once
// A connection to one of the workstation's ODBC data sources, by its name, in autocommit: each
// statement is committed by the data source as it runs. Values are bound to "?" markers in
// order, never pasted into the statement. Every failure is an EDatabaseError naming the data
// source and carrying the driver manager's diagnostics.
#include "platform/data/db.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

namespace korvel::odbc {

class TOdbcConnection {
public:
    explicit TOdbcConnection(QString dataSource);
    ~TOdbcConnection();
    TOdbcConnection(const TOdbcConnection&) = delete;
    TOdbcConnection& operator=(const TOdbcConnection&) = delete;

    const QString& DataSource() const { return dataSource_; }
    // Connects with empty user and password, never prompting.
    void Open();
    void Close();
    bool Connected() const { return dbc_ != nullptr; }

    // Runs one statement; the values (texts, dates, or null QVariants) go to its markers in order.
    // Gives the rows it changed.
    long Execute(const QString& sql, const QList<QVariant>& values = {});
    // The rows of a query, each column as text; a null column is a null QString.
    std::vector<QStringList> Select(const QString& sql, const QList<QVariant>& values = {});

private:
    struct Statement;
    [[noreturn]] void fail(short handleType, void* handle, const QString& what) const;
    QString dataSource_;
    void* env_ = nullptr;
    void* dbc_ = nullptr;
};

} // namespace korvel::odbc
