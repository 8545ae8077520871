#pragma once
// TQuery: SQL text as lines with named parameters, opened as a dataset or executed; TUpdateSQL:
// the statements that write a query's posted rows; TStoredProc: a database procedure with IN and
// OUT parameters.
#include "platform/data/database.h"

#include <memory>

namespace oracle {
class Statement;
}

namespace korvel {

class TUpdateSQL;

// Parameter names of an SQL text, in the order they first appear (":NAME"; "::" stands for a
// plain colon; quoted literals are skipped), and the text with the escapes undone.
struct ParsedSql {
    QString text;
    QStringList names;
};
ParsedSql ParseSqlParams(const QString& sql);

class TQuery : public TDBDataSet {
public:
    explicit TQuery(QObject* owner = nullptr);
    ~TQuery() override;

    // Changing the text closes the query and reads its parameters again; values of parameters
    // whose names stay are kept.
    TStrings& SQL() { return sql_; }
    const TStrings& SQL() const { return sql_; }
    void SetSQL(const TStrings& sql) { sql_ = sql; }
    bool ParamCheck() const { return paramCheck_; }
    void SetParamCheck(bool v) { paramCheck_ = v; }

    TParams& Params() { return parsedParams(); }
    const TParams& Params() const { return parsedParams(); }
    int ParamCount() const { return parsedParams().Count(); }
    TParam* ParamByName(const QString& name) const { return parsedParams().ParamByName(name); }

    void Prepare();
    void UnPrepare();
    bool Prepared() const { return statement_ != nullptr; }
    // Runs a statement that returns no rows (DML, DDL, PL/SQL blocks); OUT parameters of a block
    // receive what it set.
    void ExecSQL();
    int RowsAffected() const { return rowsAffected_; }

    TUpdateSQL* UpdateObject() const { return updateObject_; }
    void SetUpdateObject(TUpdateSQL* update);
    bool RequestLive() const { return requestLive_; }
    void SetRequestLive(bool v) { requestLive_ = v; }
    bool UniDirectional() const { return uniDirectional_; }
    void SetUniDirectional(bool v) { uniDirectional_ = v; }
    // Rows read at Open (0, the default: every row); the others are read as they are needed (see
    // TDataSet::MoreRowsPending), the statement staying open meanwhile.
    int FetchRows() const { return fetchRows_; }
    void SetFetchRows(int rows) { fetchRows_ = std::max(0, rows); }

protected:
    void InternalOpen() override;
    void InternalClose() override;
    bool InternalFetch(int maxRows) override;
    void InternalApply(TUpdateKind kind) override;
    bool CanModifyRows() const override;
    void ConnectionClosing() override { UnPrepare(); }

private:
    void sqlChanged();
    // The text is read for its parameters when they are first needed after it changed, not at
    // each line added to it.
    TParams& parsedParams() const;
    oracle::Statement& statement();
    void bindParams(oracle::Statement& st);
    void readOutParams(oracle::Statement& st);
    // The parameter each of the statement's bind positions takes, resolved by name once per
    // prepared statement and parameter list rather than at every execution.
    const std::vector<TParam*>& boundParams(oracle::Statement& st);

    TStrings sql_;
    mutable TParams params_;
    bool paramCheck_ = true;
    mutable QString parsedText_;
    mutable bool parsed_ = true;
    std::unique_ptr<oracle::Statement> statement_;
    TDatabase* statementDatabase_ = nullptr;
    quint64 statementSerial_ = 0;
    std::vector<TParam*> boundParams_;
    quint64 boundParamsSerial_ = 0;
    quint64 boundParamsRevision_ = 0;
    int rowsAffected_ = 0;
    TUpdateSQL* updateObject_ = nullptr;
    bool requestLive_ = false;
    bool uniDirectional_ = false;
    int fetchRows_ = 0;
    // The statement's next row, read ahead to know whether any is left, while rows are pending.
    std::vector<Variant> aheadRow_;
    bool readRow(oracle::Statement& st, std::vector<Variant>& row);
};

// The update object of a query with cached updates: an INSERT, a MODIFY and a DELETE statement
// whose parameters take the row's new values by field name and its stored values as :OLD_name.
// A statement that is empty or only a comment writes nothing.
class TUpdateSQL : public QObject {
public:
    explicit TUpdateSQL(QObject* owner = nullptr);
    ~TUpdateSQL() override;

    TStrings& ModifySQL() { return modifySQL_; }
    TStrings& InsertSQL() { return insertSQL_; }
    TStrings& DeleteSQL() { return deleteSQL_; }
    TStrings& SQL(TUpdateKind kind);

    TQuery* DataSet() const { return dataSet_; }
    void SetDataSet(TQuery* ds) { dataSet_ = ds; }

    // The query that runs the statement of that kind, on the dataset's connection.
    TQuery* Query(TUpdateKind kind);
    // Binds the current written row's values into the statement's parameters.
    void SetParams(TUpdateKind kind);
    void ExecSQL(TUpdateKind kind);
    void Apply(TUpdateKind kind);

private:
    // What a statement's text says, read again only when its lines change: its leading verb and,
    // for each parameter, the position of the field it takes, found again whenever the dataset's
    // field names are not those they were found among.
    struct Reading {
        QStringList lines;
        bool read = false;
        QString verb;
        struct Binding {
            // The field, held while the field list stays the one it was found in.
            const TField* field = nullptr;
            bool old = false;
        };
        std::vector<Binding> bindings;
        // The field list and the parameter list the bindings were found on.
        quint64 boundFields = 0;
        quint64 boundParams = 0;
        bool bound = false;
    };
    Reading& reading(TUpdateKind kind);
    TStrings modifySQL_, insertSQL_, deleteSQL_;
    TQuery* dataSet_ = nullptr;
    std::unique_ptr<TQuery> queries_[3];
    Reading readings_[3];
};

// A stored procedure (or function, with a ptResult parameter) called with its parameters in the
// order they were created; OUT and IN OUT parameters receive the values it set.
class TStoredProc : public TDBDataSet {
public:
    explicit TStoredProc(QObject* owner = nullptr);
    ~TStoredProc() override;

    QString StoredProcName() const { return procName_; }
    void SetStoredProcName(const QString& name) { procName_ = name; }
    TParams& Params() { return params_; }
    int ParamCount() const { return params_.Count(); }
    TParam* ParamByName(const QString& name) const { return params_.ParamByName(name); }
    void Prepare() {}
    void ExecProc();

protected:
    void InternalOpen() override;

private:
    QString procName_;
    TParams params_;
};

} // namespace korvel
