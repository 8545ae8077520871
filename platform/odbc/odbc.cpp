#include "platform/odbc/odbc.h"

#include <sql.h>
#include <sqlext.h>

#include <QDate>

#include <dlfcn.h>
#include <functional>

namespace korvel::odbc {

namespace {

bool ok(SQLRETURN r) { return r == SQL_SUCCESS || r == SQL_SUCCESS_WITH_INFO; }

// The driver manager's and the driver's messages of the last call on a handle.
QString diagnostics(SQLSMALLINT type, SQLHANDLE handle)
{
    QStringList out;
    for (SQLSMALLINT i = 1; handle; ++i) {
        SQLCHAR state[6] = {};
        SQLCHAR text[1024] = {};
        SQLINTEGER native = 0;
        SQLSMALLINT length = 0;
        if (!ok(SQLGetDiagRec(type, handle, i, state, &native, text, SQLSMALLINT(sizeof text), &length)))
            break;
        out << QString::fromUtf8(reinterpret_cast<const char*>(state)) + QLatin1Char(' ') + QString::fromUtf8(reinterpret_cast<const char*>(text));
    }
    return out.join(QStringLiteral("; "));
}

// The SQLite driver loads the installer library at each connection and unloads it at the
// disconnect, losing what that library allocated each time; held loaded once for the process,
// the driver's loads only count on it and nothing is lost.
void retemInstalador()
{
    static void* const instalador = dlopen("libodbcinst.so.2", RTLD_LAZY | RTLD_LOCAL);
    (void)instalador;
}

} // namespace

// One statement with the buffers its bound values live in until it has run.
struct TOdbcConnection::Statement {
    SQLHSTMT handle = SQL_NULL_HSTMT;
    std::vector<QByteArray> texts;
    std::vector<SQL_DATE_STRUCT> dates;
    std::vector<SQLLEN> lengths;
    ~Statement()
    {
        if (handle)
            SQLFreeHandle(SQL_HANDLE_STMT, handle);
    }
};

TOdbcConnection::TOdbcConnection(QString dataSource) : dataSource_(std::move(dataSource)) {}

TOdbcConnection::~TOdbcConnection() { Close(); }

void TOdbcConnection::fail(short handleType, void* handle, const QString& what) const
{
    const QString detail = diagnostics(handleType, handle);
    throw EDatabaseError(dataSource_ + QStringLiteral(": ") + what + (detail.isEmpty() ? QString() : QStringLiteral(" (") + detail + QLatin1Char(')')));
}

void TOdbcConnection::Open()
{
    if (dbc_)
        return;
    retemInstalador();
    SQLHENV env = SQL_NULL_HENV;
    if (!ok(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env)))
        throw EDatabaseError(dataSource_ + QStringLiteral(": o gerenciador de drivers ODBC não está disponível"));
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLHDBC dbc = SQL_NULL_HDBC;
    if (!ok(SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc))) {
        SQLFreeHandle(SQL_HANDLE_ENV, env);
        throw EDatabaseError(dataSource_ + QStringLiteral(": não foi possível criar a conexão ODBC"));
    }
    const QByteArray connect = QStringLiteral("DSN=%1;UID=;PWD=;").arg(dataSource_).toUtf8();
    SQLCHAR out[1024] = {};
    SQLSMALLINT outLength = 0;
    const SQLRETURN r = SQLDriverConnect(dbc, nullptr, reinterpret_cast<SQLCHAR*>(const_cast<char*>(connect.constData())), SQLSMALLINT(connect.size()),
                                         out, SQLSMALLINT(sizeof out), &outLength, SQL_DRIVER_NOPROMPT);
    if (!ok(r)) {
        const QString detail = diagnostics(SQL_HANDLE_DBC, dbc);
        SQLFreeHandle(SQL_HANDLE_DBC, dbc);
        SQLFreeHandle(SQL_HANDLE_ENV, env);
        throw EDatabaseError(dataSource_ + QStringLiteral(": a fonte de dados ODBC não pôde ser aberta") +
                             (detail.isEmpty() ? QString() : QStringLiteral(" (") + detail + QLatin1Char(')')));
    }
    SQLSetConnectAttr(dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
    env_ = env;
    dbc_ = dbc;
}

void TOdbcConnection::Close()
{
    if (dbc_) {
        SQLDisconnect(dbc_);
        SQLFreeHandle(SQL_HANDLE_DBC, dbc_);
        dbc_ = nullptr;
    }
    if (env_) {
        SQLFreeHandle(SQL_HANDLE_ENV, env_);
        env_ = nullptr;
    }
}

namespace {

// Prepares the statement and binds each value to its marker.
void prepara(SQLHDBC dbc, const QString& sql, const QList<QVariant>& values, SQLHSTMT& handle,
          std::vector<QByteArray>& texts, std::vector<SQL_DATE_STRUCT>& dates, std::vector<SQLLEN>& lengths,
          const std::function<void(SQLSMALLINT, SQLHANDLE, const QString&)>& fail)
{
    if (!ok(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &handle)))
        fail(SQL_HANDLE_DBC, dbc, QStringLiteral("não foi possível criar o comando"));
    const QByteArray text = sql.toUtf8();
    if (!ok(SQLPrepare(handle, reinterpret_cast<SQLCHAR*>(const_cast<char*>(text.constData())), SQL_NTS)))
        fail(SQL_HANDLE_STMT, handle, QStringLiteral("o comando não pôde ser preparado"));
    // The buffers are sized up front: bound addresses must not move.
    texts.resize(values.size());
    dates.resize(values.size());
    lengths.resize(values.size());
    for (int i = 0; i < values.size(); ++i) {
        const QVariant& v = values[i];
        const auto n = SQLUSMALLINT(i + 1);
        SQLRETURN r;
        if (v.isNull()) {
            lengths[i] = SQL_NULL_DATA;
            r = SQLBindParameter(handle, n, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 1, 0, nullptr, 0, &lengths[i]);
        } else if (v.metaType().id() == QMetaType::QDate) {
            const QDate d = v.toDate();
            dates[i] = SQL_DATE_STRUCT{SQLSMALLINT(d.year()), SQLUSMALLINT(d.month()), SQLUSMALLINT(d.day())};
            lengths[i] = sizeof(SQL_DATE_STRUCT);
            r = SQLBindParameter(handle, n, SQL_PARAM_INPUT, SQL_C_TYPE_DATE, SQL_TYPE_DATE, 10, 0, &dates[i], 0, &lengths[i]);
        } else {
            texts[i] = v.toString().toUtf8();
            lengths[i] = texts[i].size();
            r = SQLBindParameter(handle, n, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, SQLULEN(std::max<qsizetype>(1, texts[i].size())), 0,
                                 texts[i].data(), SQLLEN(texts[i].size()), &lengths[i]);
        }
        if (!ok(r))
            fail(SQL_HANDLE_STMT, handle, QStringLiteral("o valor %1 não pôde ser passado ao comando").arg(i + 1));
    }
}

} // namespace

long TOdbcConnection::Execute(const QString& sql, const QList<QVariant>& values)
{
    Open();
    Statement s;
    auto falha = [this](SQLSMALLINT t, SQLHANDLE h, const QString& w) { fail(t, h, w); };
    prepara(dbc_, sql, values, s.handle, s.texts, s.dates, s.lengths, falha);
    const SQLRETURN r = SQLExecute(s.handle);
    if (!ok(r) && r != SQL_NO_DATA)
        fail(SQL_HANDLE_STMT, s.handle, QStringLiteral("o comando falhou"));
    SQLLEN rows = 0;
    SQLRowCount(s.handle, &rows);
    return long(rows);
}

std::vector<QStringList> TOdbcConnection::Select(const QString& sql, const QList<QVariant>& values)
{
    Open();
    Statement s;
    auto falha = [this](SQLSMALLINT t, SQLHANDLE h, const QString& w) { fail(t, h, w); };
    prepara(dbc_, sql, values, s.handle, s.texts, s.dates, s.lengths, falha);
    if (!ok(SQLExecute(s.handle)))
        fail(SQL_HANDLE_STMT, s.handle, QStringLiteral("a consulta falhou"));
    SQLSMALLINT columns = 0;
    SQLNumResultCols(s.handle, &columns);
    std::vector<QStringList> rows;
    for (;;) {
        const SQLRETURN r = SQLFetch(s.handle);
        if (r == SQL_NO_DATA)
            break;
        if (!ok(r))
            fail(SQL_HANDLE_STMT, s.handle, QStringLiteral("a leitura das linhas falhou"));
        QStringList row;
        for (SQLUSMALLINT c = 1; c <= SQLUSMALLINT(columns); ++c) {
            QByteArray value;
            char chunk[512];
            SQLLEN length = 0;
            bool isNull = false;
            // Long texts come in pieces; each piece but the last fills the buffer.
            for (;;) {
                const SQLRETURN g = SQLGetData(s.handle, c, SQL_C_CHAR, chunk, sizeof chunk, &length);
                if (g == SQL_NO_DATA)
                    break;
                if (!ok(g))
                    fail(SQL_HANDLE_STMT, s.handle, QStringLiteral("a coluna %1 não pôde ser lida").arg(c));
                if (length == SQL_NULL_DATA) {
                    isNull = true;
                    break;
                }
                const bool piece = g == SQL_SUCCESS_WITH_INFO && (length == SQL_NO_TOTAL || length >= SQLLEN(sizeof chunk));
                value.append(chunk, piece ? qsizetype(sizeof chunk - 1) : qsizetype(length));
                if (!piece)
                    break;
            }
            row << (isNull ? QString() : value.isEmpty() ? QStringLiteral("") : QString::fromUtf8(value));
        }
        rows.push_back(row);
    }
    return rows;
}

} // namespace korvel::odbc
