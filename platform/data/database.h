#pragma once
// TDatabase: one connection to the database engine, found by its database name. It opens an
// engine session of its own, or adopts one that the host opened and passes as an opaque handle.
#include "platform/data/db.h"

#include <QObject>
#include <memory>

namespace oracle {
class Database;
class Session;
}

namespace korvel {

class TDBDataSet;

class TDatabase : public QObject {
public:
    explicit TDatabase(QObject* owner = nullptr);
    ~TDatabase() override;

    // Queries name their connection by this name, compared without regard to case.
    QString DatabaseName() const { return databaseName_; }
    void SetDatabaseName(const QString& name);
    // The connection of that name, or nullptr.
    static TDatabase* FindDatabase(const QString& name);

    QString DriverName() const { return driverName_; }
    void SetDriverName(const QString& name) { driverName_ = name; }
    bool LoginPrompt() const { return loginPrompt_; }
    void SetLoginPrompt(bool v) { loginPrompt_ = v; }
    QString SessionName() const { return sessionName_; }
    void SetSessionName(const QString& v) { sessionName_ = v; }

    // Connection parameters, name=value lines (SERVER NAME, USER NAME, PASSWORD, ...). They can
    // be changed only while the connection is closed.
    TStrings& Params() { return params_; }
    const TStrings& Params() const { return params_; }
    void SetParams(const TStrings& params);

    bool Connected() const { return session_ != nullptr; }
    void SetConnected(bool on);
    // Opens an engine session on the database the parameter SERVER NAME names (a database file
    // or ":memory:") as the user USER NAME, then runs AfterConnect.
    void Open();
    // Opens a session of its own, as the other connection's user, on the database the other
    // connection is on (for work that must commit apart from it), then runs AfterConnect.
    void OpenBeside(const TDatabase& other);
    // Closes every dataset on this connection, then the connection; an adopted session is
    // released without being closed.
    void Close();
    void CloseDataSets();

    // The engine session handle of the connection (the engine's C API handle). SetHandle adopts a
    // session the host opened, without running AfterConnect; nullptr releases it.
    void* Handle() const;
    void SetHandle(void* handle);

    void StartTransaction();
    void Commit();
    void Rollback();
    // True from StartTransaction to Commit or Rollback, and while the session holds changes of
    // its own; a COMMIT or ROLLBACK run by a block ends it too.
    bool InTransaction() const;
    // The open transaction holds changes of temporary tables only (key lists, session rows), or
    // none: committing it commits nothing of a caller's business data.
    bool TransactionHoldsTemporaryRowsOnly() const;

    int DataSetCount() const { return int(dataSets_.size()); }
    TDBDataSet* DataSets(int index) const { return dataSets_.at(index); }

    std::function<void(TDatabase*)> BeforeConnect, AfterConnect, BeforeDisconnect, AfterDisconnect;

    // The engine session, for the datasets of this layer; nullptr while closed.
    oracle::Session* EngineSession() const { return session_; }
    // Told by the datasets after each statement, to follow the session's transaction.
    void StatementExecuted();

private:
    int installationLockTimeoutMs() const;
    friend class TDBDataSet;
    void attach(TDBDataSet* ds);
    void detach(TDBDataSet* ds);
    void release();
    void conectado();

    QString databaseName_;
    QString driverName_ = QStringLiteral("ORACLE");
    QString sessionName_ = QStringLiteral("Default");
    bool loginPrompt_ = false;
    TStrings params_;
    oracle::Session* session_ = nullptr;
    void* handle_ = nullptr;
    void* ownHandle_ = nullptr;
    bool explicitTransaction_ = false;
    bool sawChanges_ = false;
    std::vector<TDBDataSet*> dataSets_;
};

// A dataset on a connection named by DatabaseName; it connects the database when it opens.
class TDBDataSet : public TDataSet {
public:
    explicit TDBDataSet(QObject* owner = nullptr);
    ~TDBDataSet() override;

    QString DatabaseName() const { return databaseName_; }
    void SetDatabaseName(const QString& name);
    // The connection of that name; raises when there is none.
    TDatabase* Database() const;

protected:
    // The connection is going away: drop what belongs to its engine session.
    virtual void ConnectionClosing() {}
    // The connected database, opened when needed.
    TDatabase* ConnectedDatabase();
    oracle::Session& Session();

private:
    friend class TDatabase;
    QString databaseName_;
    TDatabase* attached_ = nullptr;
};

} // namespace korvel
