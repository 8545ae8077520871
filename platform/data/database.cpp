#include "platform/data/database.h"

#include "platform/core/settings.h"

#include "platform/oracle/c_api.h"
#include "platform/oracle/engine.h"

#include <algorithm>

namespace korvel {

namespace {
std::vector<TDatabase*>& registry()
{
    static std::vector<TDatabase*> list;
    return list;
}
} // namespace

TDatabase::TDatabase(QObject* owner) : QObject(owner)
{
    registry().push_back(this);
    params_.OnChanging = [this] {
        if (Connected())
            throw EDatabaseError(QStringLiteral("Cannot perform this operation on an open database"));
    };
}

TDatabase::~TDatabase()
{
    try {
        Close();
    } catch (...) {
    }
    for (TDBDataSet* ds : dataSets_)
        ds->attached_ = nullptr;
    auto& r = registry();
    r.erase(std::remove(r.begin(), r.end(), this), r.end());
}

void TDatabase::SetDatabaseName(const QString& name)
{
    if (Connected())
        throw EDatabaseError(QStringLiteral("Cannot perform this operation on an open database"));
    databaseName_ = name;
}

TDatabase* TDatabase::FindDatabase(const QString& name)
{
    for (TDatabase* db : registry())
        if (!db->databaseName_.isEmpty() && db->databaseName_.compare(name, Qt::CaseInsensitive) == 0)
            return db;
    return nullptr;
}

void TDatabase::SetParams(const TStrings& params)
{
    params_ = params; // the changing hook refuses this while connected
}

void TDatabase::SetConnected(bool on)
{
    if (on)
        Open();
    else
        Close();
}

// How long a change waits for a row or table that another workstation holds before ORA-00054:
// the installation's LOCK_TIMEOUT_MS, or -1 for the engine's own bound.
int TDatabase::installationLockTimeoutMs() const
{
    const QString text = korvel::InstallationSetting(QStringLiteral("LOCK_TIMEOUT_MS")).trimmed();
    if (text.isEmpty())
        return -1;
    bool ok = false;
    const int ms = text.toInt(&ok);
    if (!ok || ms < 0)
        throw EDatabaseError(QStringLiteral("%1: LOCK_TIMEOUT_MS da instalação deve ser um número inteiro de milissegundos (0 ou mais), não \"%2\"")
                                 .arg(databaseName_, text));
    return ms;
}

void TDatabase::Open()
{
    if (Connected())
        return;
    if (BeforeConnect)
        BeforeConnect(this);
    const QString server = params_.Values(QStringLiteral("SERVER NAME")).trimmed();
    if (server.isEmpty())
        throw EDatabaseError(QStringLiteral("%1: the parameter SERVER NAME names no database").arg(databaseName_));
    QString user = params_.Values(QStringLiteral("USER NAME")).trimmed();
    const int lockTimeoutMs = installationLockTimeoutMs();
    try {
        auto database = oracle::Database::open(server);
        if (lockTimeoutMs >= 0) database->setLockTimeoutMs(lockTimeoutMs);
        ownHandle_ = oracle::handleForSession(user.isEmpty() ? database->openSession() : database->openSession(user.toUpper()));
    } catch (const std::exception& e) {
        throw EDatabaseError(QStringLiteral("Unable to open database %1: %2").arg(server, QString::fromUtf8(e.what())));
    }
    conectado();
}

void TDatabase::OpenBeside(const TDatabase& other)
{
    if (Connected())
        return;
    oracle::Session* outra = other.EngineSession();
    if (!outra)
        throw EDatabaseError(QStringLiteral("%1: the connection %2 is not open").arg(databaseName_, other.DatabaseName()));
    if (BeforeConnect)
        BeforeConnect(this);
    ownHandle_ = oracle::handleForSession(outra->database().openSession(outra->user()));
    conectado();
}

void TDatabase::conectado()
{
    session_ = oracle::sessionFromHandle(ownHandle_);
    handle_ = ownHandle_;
    explicitTransaction_ = false;
    sawChanges_ = false;
    // The connection's own log-in steps; a failure leaves the connection closed.
    if (AfterConnect) {
        try {
            AfterConnect(this);
        } catch (...) {
            release();
            throw;
        }
    }
}

void TDatabase::release()
{
    const std::vector<TDBDataSet*> sets = dataSets_;
    for (TDBDataSet* ds : sets)
        ds->ConnectionClosing();
    // Our own session ends with its handle; an adopted one stays the host's.
    if (ownHandle_)
        korvel_ora_close(static_cast<korvel_ora_session*>(ownHandle_));
    ownHandle_ = nullptr;
    handle_ = nullptr;
    session_ = nullptr;
    explicitTransaction_ = false;
    sawChanges_ = false;
}

void TDatabase::Close()
{
    if (!Connected())
        return;
    CloseDataSets();
    if (BeforeDisconnect)
        BeforeDisconnect(this);
    release();
    if (AfterDisconnect)
        AfterDisconnect(this);
}

void TDatabase::CloseDataSets()
{
    const std::vector<TDBDataSet*> sets = dataSets_;
    for (TDBDataSet* ds : sets)
        ds->Close();
}

void* TDatabase::Handle() const
{
    return handle_;
}

void TDatabase::SetHandle(void* handle)
{
    if (handle == handle_ && handle)
        return;
    if (Connected())
        Close();
    if (!handle)
        return; // released; the host's session stays open
    oracle::Session* session = oracle::sessionFromHandle(handle);
    if (!session)
        throw EDatabaseError(QStringLiteral("%1: the handle is not a session of the database engine").arg(databaseName_));
    session_ = session;
    handle_ = handle;
    explicitTransaction_ = false;
    sawChanges_ = false;
}

void TDatabase::StartTransaction()
{
    if (!Connected())
        Open();
    if (explicitTransaction_ && InTransaction())
        throw EDatabaseError(QStringLiteral("%1: A transaction is already active").arg(databaseName_));
    explicitTransaction_ = true;
    sawChanges_ = session_->inTransaction();
}

void TDatabase::Commit()
{
    if (!Connected())
        throw EDatabaseError(QStringLiteral("%1: Cannot perform this operation on a closed database").arg(databaseName_));
    session_->commit();
    explicitTransaction_ = false;
    sawChanges_ = false;
}

void TDatabase::Rollback()
{
    if (!Connected())
        throw EDatabaseError(QStringLiteral("%1: Cannot perform this operation on a closed database").arg(databaseName_));
    session_->rollback();
    explicitTransaction_ = false;
    sawChanges_ = false;
}

bool TDatabase::InTransaction() const
{
    if (!session_)
        return false;
    if (session_->inTransaction())
        return true;
    // Started and not yet written to; once it had changes and the session holds none any more,
    // a block committed or rolled it back.
    return explicitTransaction_ && !sawChanges_;
}

bool TDatabase::TransactionHoldsTemporaryRowsOnly() const { return !session_ || session_->changesTemporaryRowsOnly(); }

void TDatabase::StatementExecuted()
{
    if (!session_)
        return;
    if (session_->inTransaction())
        sawChanges_ = true;
    else if (sawChanges_)
        explicitTransaction_ = false;
}

void TDatabase::attach(TDBDataSet* ds)
{
    if (std::find(dataSets_.begin(), dataSets_.end(), ds) == dataSets_.end())
        dataSets_.push_back(ds);
}

void TDatabase::detach(TDBDataSet* ds)
{
    dataSets_.erase(std::remove(dataSets_.begin(), dataSets_.end(), ds), dataSets_.end());
}

// ---------------------------------------------------------------------------------------------

TDBDataSet::TDBDataSet(QObject* owner) : TDataSet(owner) {}

TDBDataSet::~TDBDataSet()
{
    if (attached_)
        attached_->detach(this);
}

void TDBDataSet::SetDatabaseName(const QString& name)
{
    CheckInactive();
    databaseName_ = name;
}

TDatabase* TDBDataSet::Database() const
{
    TDatabase* db = TDatabase::FindDatabase(databaseName_);
    if (!db)
        throw EDatabaseError(QStringLiteral("%1: Unknown database: %2").arg(Name(), databaseName_));
    return db;
}

TDatabase* TDBDataSet::ConnectedDatabase()
{
    TDatabase* db = Database();
    if (!db->Connected())
        db->Open();
    if (attached_ != db) {
        if (attached_)
            attached_->detach(this);
        attached_ = db;
        db->attach(this);
    }
    return db;
}

oracle::Session& TDBDataSet::Session()
{
    return *ConnectedDatabase()->EngineSession();
}

} // namespace korvel
