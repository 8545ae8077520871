/*
 * Runs SQL with named parameters against the engine and feeds the results to datasets. A query's
 * text is parsed on first need, prepared for the connected database, bound and executed; opening
 * then reads rows into the dataset, while ExecSQL collects output values. A change of text
 * discards both parse and statement, and later calls rebuild them. Update objects hold one text
 * per kind of change and run it through helper queries, filled from the dataset's old and new
 * values. Stored procedures are called through a generated block.
 */
#include "platform/data/query.h"

#include "platform/oracle/engine.h"

#include <QHash>
#include <mutex>

namespace korvel {

namespace {

// Digits count as a start, so ':1' is a parameter, while the ':=' of a PL/SQL assignment is not
// and stays in the text. A double quote opens a quoted name.
bool isNameStart(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('"');
}

bool isNameDelimiter(QChar c)
{
    static const QString delimiters = QStringLiteral(" ,;)(*/+-=<>|:'\"%!&^~[]{}");
    return c.isSpace() || delimiters.contains(c);
}

// The first `count` characters of a statement that are neither blank nor inside a comment: empty
// for a statement of comments only. Only the head is read, however long the statement.
QString leadingText(const QString& sql, int count)
{
    QString out;
    const int n = int(sql.size());
    for (int i = 0; i < n && out.size() < count;) {
        const QChar c = sql[i];
        if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
            const int end = int(sql.indexOf(QLatin1String("*/"), i + 2));
            i = end < 0 ? n : end + 2;
        } else if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            const int end = int(sql.indexOf(QLatin1Char('\n'), i));
            i = end < 0 ? n : end + 1;
        } else {
            // Blanks are dropped, not kept as separators, so words run together: 'begin p;' with a
            // count of 6 gives 'beginp'.
            if (!c.isSpace())
                out += c;
            ++i;
        }
    }
    return out;
}

// The declared type wins, and only an Unknown column looks at the rows. Values of null, then 5,
// then 'x' give ftFloat, since the search stops at the first one that is not null; no rows or only
// nulls give ftString.
TFieldType typeOfColumn(const oracle::ColumnInfo& c, const std::vector<std::vector<Variant>>& rows, int index)
{
    switch (c.type) {
    case oracle::ColumnType::Text: return ftString;
    case oracle::ColumnType::Number: return ftFloat;
    case oracle::ColumnType::Date: return ftDateTime;
    case oracle::ColumnType::Clob: return ftMemo;
    case oracle::ColumnType::Blob: return ftBlob;
    case oracle::ColumnType::Unknown: break;
    }
    // An expression without a declared type takes the type of its first value.
    for (const auto& r : rows) {
        const Variant& v = r[index];
        switch (v.type()) {
        case Variant::Type::Null: continue;
        case Variant::Type::Integer:
        case Variant::Type::Double:
        case Variant::Type::Boolean: return ftFloat;
        case Variant::Type::Currency: return ftCurrency;
        case Variant::Type::Date: return ftDateTime;
        case Variant::Type::Bytes: return ftBlob;
        case Variant::Type::String: return ftString;
        }
    }
    return ftString;
}

TParamType paramTypeOr(TParamType t) { return t == ptUnknown ? ptInput : t; }

// Forms build the same texts again for every row they look up: each is read once. The texts are
// the program's own, so the store stays small; it starts over should it ever grow past its bound.
ParsedSql parsedOnce(const QString& sql)
{
    static std::mutex guard;
    static QHash<QString, ParsedSql> read;
    std::lock_guard<std::mutex> lock(guard);
    auto it = read.constFind(sql);
    if (it != read.constEnd())
        return *it;
    if (read.size() >= 4096)
        read.clear();
    return *read.insert(sql, ParseSqlParams(sql));
}

// The statement names its parameters in the order the text was read in, so the one at the same
// place is tried before a search: a statement of many parameters is bound in one pass.
TParam* paramAt(const TParams& params, int index, const QString& name)
{
    if (index < params.Count()) {
        TParam* p = params.Items(index);
        if (SameName(p->Name(), name))
            return p;
    }
    return params.FindParam(name);
}

} // namespace

// Splits a statement into the text for the engine and the distinct parameter names in order of
// first appearance. Text before a colon is copied only when that colon needs rewriting, and copied
// marks how far the source has been used. 'a=:id' copies 'a=', appends ':id' and sets copied to 5,
// which leaves nothing for the last copy.
ParsedSql ParseSqlParams(const QString& sql)
{
    ParsedSql out;
    const int n = int(sql.size());
    out.text.reserve(n);
    // The text between the parameters is copied a stretch at a time.
    int copied = 0;
    auto copyTo = [&](int end) {
        if (end > copied)
            out.text += QStringView(sql).mid(copied, end - copied);
    };
    QChar quote;
    for (int i = 0; i < n; ++i) {
        const QChar c = sql[i];
        // Inside quotes a colon is plain text. A doubled quote closes and reopens at once, so the
        // :x in 'it''s :x' is no parameter.
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
            continue;
        }
        if (c != QLatin1Char(':'))
            continue;
        if (i + 1 < n && sql[i + 1] == QLatin1Char(':')) {
            // "::" is a plain colon.
            copyTo(i + 1);
            // 'a::b' copies 'a:' and resumes after the second colon, giving 'a:b'.
            copied = i + 2;
            ++i;
            continue;
        }
        if (i + 1 >= n || !isNameStart(sql[i + 1]))
            continue;
        QString name;
        int j = i + 1;
        if (sql[j] == QLatin1Char('"')) {
            const int end = int(sql.indexOf(QLatin1Char('"'), j + 1));
            // Without a closing quote there is no name; the scan goes on, and the quote character
            // then opens a quoted stretch that lasts to the end.
            if (end < 0)
                continue;
            name = sql.mid(j + 1, end - j - 1);
            j = end + 1;
        } else {
            while (j < n && !isNameDelimiter(sql[j]))
                ++j;
            name = sql.mid(i + 1, j - i - 1);
        }
        // Names are compared without case, so ':Id' and ':ID' make one entry under the first
        // spelling, while the text keeps each spelling as written.
        bool seen = false;
        for (const QString& nm : out.names)
            if (nm.compare(name, Qt::CaseInsensitive) == 0) seen = true;
        if (!seen)
            out.names.append(name);
        copyTo(i);
        out.text += QLatin1Char(':') + name;
        copied = j;
        i = j - 1;
    }
    copyTo(n);
    return out;
}

// ---------------------------------------------------------------------------------------------

TQuery::TQuery(QObject* owner) : TDBDataSet(owner)
{
    sql_.OnChange = [this] { sqlChanged(); };
}

TQuery::~TQuery()
{
    // Query and update object point at each other. The link is undone only if the update object
    // still points here, as it may serve another query by now.
    if (updateObject_ && updateObject_->DataSet() == this)
        updateObject_->SetDataSet(nullptr);
    sql_.OnChange = nullptr;
    statement_.reset();
}

void TQuery::sqlChanged()
{
    // A new text closes the query; parameters of the same names keep their values.
    Close();
    statement_.reset();
    statementDatabase_ = nullptr;
    // The new text is not read here but at the next parsedParams call, so several changes in a row
    // cost one parse.
    parsed_ = false;
}

// Brings parsedText_ and params_ in step with the text on first use. With paramCheck_ off the text
// goes to the engine unchanged and params_ is left as it is.
TParams& TQuery::parsedParams() const
{
    if (!parsed_) {
        parsed_ = true;
        if (paramCheck_) {
            const ParsedSql parsed = parsedOnce(sql_.Text());
            parsedText_ = parsed.text;
            params_.Rebuild(parsed.names);
        } else {
            parsedText_ = sql_.Text();
        }
    }
    return params_;
}

void TQuery::SetUpdateObject(TUpdateSQL* update)
{
    if (updateObject_ && updateObject_->DataSet() == this)
        updateObject_->SetDataSet(nullptr);
    updateObject_ = update;
    if (update)
        update->SetDataSet(this);
}

bool TQuery::CanModifyRows() const
{
    return CachedUpdates() || updateObject_ || requestLive_;
}

// Returns the prepared statement, preparing it when there is none or when the connected database
// is not the one it was made for. A failed prepare leaves no statement behind, so the next call
// tries again.
oracle::Statement& TQuery::statement()
{
    TDatabase* db = ConnectedDatabase();
    if (!statement_ || statementDatabase_ != db) {
        statement_.reset();
        parsedParams();
        if (parsedText_.trimmed().isEmpty())
            throw EDatabaseError(QStringLiteral("%1: No SQL statement available").arg(Name()));
        try {
            statement_ = db->EngineSession()->prepare(parsedText_);
            // Lets boundParams tell a new statement from the old one even when it lands at the
            // same address.
            ++statementSerial_;
        } catch (const oracle::OracleError& e) {
            throw EDBEngineError(e.code(), e.message());
        }
        statementDatabase_ = db;
    }
    return *statement_;
}

void TQuery::Prepare()
{
    statement();
}

void TQuery::UnPrepare()
{
    statement_.reset();
    statementDatabase_ = nullptr;
}

// Lists the parameter for each name the statement reports, null where none matches. The list holds
// pointers to parameters, so it is reused only while the statement, the number of names and the
// parameter list's Revision() are those it was made for.
const std::vector<TParam*>& TQuery::boundParams(oracle::Statement& st)
{
    const TParams& params = parsedParams();
    const QStringList& names = st.parameterNames();
    if (&st != statement_.get() || boundParamsSerial_ != statementSerial_ || boundParamsRevision_ != params.Revision()
        || boundParams_.size() != size_t(names.size())) {
        boundParams_.clear();
        boundParams_.reserve(size_t(names.size()));
        int i = 0;
        for (const QString& name : names)
            boundParams_.push_back(paramAt(params, i++, name));
        // A statement not our own is resolved for this call only.
        boundParamsSerial_ = &st == statement_.get() ? statementSerial_ : 0;
        boundParamsRevision_ = params.Revision();
    }
    return boundParams_;
}

void TQuery::bindParams(oracle::Statement& st)
{
    st.clearBindings();
    const std::vector<TParam*>& bound = boundParams(st);
    for (size_t at = 0; at < bound.size(); ++at) {
        TParam* p = bound[at];
        if (!p) {
            // A name with no parameter gets an empty value and does not raise; an input parameter
            // with neither value nor type raises below.
            st.bind(int(at), Variant());
            continue;
        }
        const TParamType t = paramTypeOr(p->ParamType());
        if ((t == ptInput) && !p->Bound() && p->DataType() == ftUnknown)
            throw EDatabaseError(QStringLiteral("%1: No value for parameter '%2'").arg(Name(), p->Name()));
        st.bind(int(at), p->BindValue());
    }
}

void TQuery::readOutParams(oracle::Statement& st)
{
    const TParams& params = parsedParams();
    // Most statements take values only: nothing comes back to look up by name.
    bool devolve = false;
    for (int k = 0; k < params.Count() && !devolve; ++k) {
        const TParamType t = params.Items(k)->ParamType();
        devolve = t == ptOutput || t == ptInputOutput || t == ptResult;
    }
    if (!devolve)
        return;
    const std::vector<TParam*>& bound = boundParams(st);
    const QStringList& names = st.parameterNames();
    for (size_t at = 0; at < bound.size(); ++at) {
        TParam* p = bound[at];
        if (!p)
            continue;
        const TParamType t = p->ParamType();
        if (t == ptOutput || t == ptInputOutput || t == ptResult) {
            const Variant v = st.parameterValue(names[int(at)]);
            const TFieldType keep = p->DataType();
            p->SetValue(keep == ftUnknown ? v : NormalizeFieldValue(keep, v));
        }
    }
}

bool TQuery::readRow(oracle::Statement& st, std::vector<Variant>& row)
{
    // The row is made once, by the statement, with room for the calculated fields after its
    // columns: the data set keeps it as it is.
    row.reserve(size_t(std::max(st.columnCount(), FieldCount())));
    return st.next(row);
}

// Reads the first rows before setting the columns, since a column's type may depend on the values.
// With fetchRows_ at 50 it stores 50 rows and tries for a 51st in aheadRow_, whose presence tells
// that more are pending; zero or less reads everything.
void TQuery::InternalOpen()
{
    oracle::Statement& st = statement();
    TDatabase* db = Database();
    std::vector<std::vector<Variant>> rows;
    bool more = false;
    aheadRow_.clear();
    try {
        bindParams(st);
        st.setFetchRows(fetchRows_);
        st.execute();
        db->StatementExecuted();
        if (!st.isQuery())
            throw EDatabaseError(QStringLiteral("%1: Error creating cursor handle").arg(Name()));
        std::vector<Variant> row;
        while (readRow(st, row)) {
            rows.push_back(std::move(row));
            if (fetchRows_ > 0 && int(rows.size()) == fetchRows_) {
                more = readRow(st, aheadRow_);
                break;
            }
        }
    } catch (const oracle::OracleError& e) {
        db->StatementExecuted();
        throw EDBEngineError(e.code(), e.message());
    }
    std::vector<ColumnDef> columns;
    bool undecided = false;
    for (int i = 0; i < st.columnCount(); ++i) {
        const oracle::ColumnInfo& c = st.column(i);
        if (more && c.type == oracle::ColumnType::Unknown) {
            bool anyValue = false;
            for (const auto& r : rows)
                anyValue = anyValue || !r[size_t(i)].IsNull();
            undecided = undecided || !anyValue;
        }
    }
    // An expression without a declared type takes the type of its first value: while the first
    // rows have none, the type is the rest's to say.
    if (undecided) {
        try {
            // The row read ahead precedes the rest of the result, so it has to be added before
            // reading on.
            rows.push_back(std::move(aheadRow_));
            std::vector<Variant> row;
            while (readRow(st, row))
                rows.push_back(std::move(row));
        } catch (const oracle::OracleError& e) {
            throw EDBEngineError(e.code(), e.message());
        }
        aheadRow_.clear();
        more = false;
    }
    for (int i = 0; i < st.columnCount(); ++i) {
        const oracle::ColumnInfo& c = st.column(i);
        const TFieldType type = typeOfColumn(c, rows, i);
        columns.push_back({c.name, type, type == ftString ? c.size : 0});
    }
    SetColumns(columns);
    for (auto& r : rows)
        AppendRow(std::move(r));
    SetMoreRowsPending(more);
}

// Hands over the waiting row, reads up to maxRows - 1 more and then one ahead again, returning
// whether that one exists. With maxRows at 3 and enough rows left, the dataset gains three and a
// fourth waits in aheadRow_. An empty aheadRow_ means nothing is pending.
bool TQuery::InternalFetch(int maxRows)
{
    if (!statement_ || aheadRow_.empty())
        return false;
    try {
        AppendRow(std::move(aheadRow_));
        aheadRow_.clear();
        std::vector<Variant> row;
        for (int n = 1; n < maxRows; ++n) {
            if (!readRow(*statement_, row))
                return false;
            AppendRow(std::move(row));
        }
        return readRow(*statement_, aheadRow_);
    } catch (const oracle::OracleError& e) {
        // After a failed fetch nothing counts as pending, so a later call returns false and does
        // not read on.
        aheadRow_.clear();
        throw EDBEngineError(e.code(), e.message());
    }
}

void TQuery::InternalClose()
{
    // A statement left between two rows holds its read of the database: it goes.
    if (!aheadRow_.empty()) {
        aheadRow_.clear();
        // The next call of statement() prepares it anew. A statement with no row waiting is kept
        // for reuse.
        statement_.reset();
    }
}

void TQuery::ExecSQL()
{
    oracle::Statement& st = statement();
    TDatabase* db = Database();
    try {
        bindParams(st);
        st.execute();
        rowsAffected_ = st.rowsAffected();
        db->StatementExecuted();
        readOutParams(st);
    } catch (const oracle::OracleError& e) {
        db->StatementExecuted();
        throw EDBEngineError(e.code(), e.message());
    }
}

void TQuery::InternalApply(TUpdateKind kind)
{
    if (!updateObject_)
        throw EDatabaseError(QStringLiteral("%1: Cannot modify a read-only dataset").arg(Name()));
    updateObject_->Apply(kind);
}

// ---------------------------------------------------------------------------------------------

TUpdateSQL::TUpdateSQL(QObject* owner) : QObject(owner) {}

TUpdateSQL::~TUpdateSQL()
{
    // Makes the query let go of this object, which it would otherwise consult on its own
    // destruction and when rows are applied.
    if (dataSet_ && dataSet_->UpdateObject() == this)
        dataSet_->SetUpdateObject(nullptr);
}

TStrings& TUpdateSQL::SQL(TUpdateKind kind)
{
    switch (kind) {
    case ukModify: return modifySQL_;
    case ukInsert: return insertSQL_;
    case ukDelete: return deleteSQL_;
    }
    return modifySQL_;
}

// Creates the helper query for a kind on first use and brings its database name and text up to
// date on each call. The text is set only when it differs, because a change runs sqlChanged and
// would throw away the prepared statement for every row.
TQuery* TUpdateSQL::Query(TUpdateKind kind)
{
    std::unique_ptr<TQuery>& q = queries_[int(kind)];
    if (!q)
        q = std::make_unique<TQuery>();
    if (dataSet_)
        q->SetDatabaseName(dataSet_->DatabaseName());
    if (q->SQL().Lines() != SQL(kind).Lines())
        q->SQL().SetLines(SQL(kind).Lines());
    return q.get();
}

TUpdateSQL::Reading& TUpdateSQL::reading(TUpdateKind kind)
{
    Reading& r = readings_[int(kind)];
    const TStrings& sql = SQL(kind);
    if (!r.read || r.lines != sql.Lines()) {
        r.lines = sql.Lines();
        r.verb = leadingText(sql.Text(), 6).toUpper();
        r.bindings.clear();
        r.bound = false;
        r.read = true;
    }
    return r;
}

// Fills the helper query's parameters from the dataset's row. Names are matched to fields once,
// and the match is kept until the text, the parameter count or either revision changes; the kept
// field pointers may be used only that long. The values are copied on every call.
void TUpdateSQL::SetParams(TUpdateKind kind)
{
    if (!dataSet_)
        throw EDatabaseError(QStringLiteral("%1: the update object has no dataset").arg(objectName()));
    TQuery* q = Query(kind);
    Reading& r = reading(kind);
    const int count = q->ParamCount();
    TParams& params = q->Params();
    const bool same = r.bound && int(r.bindings.size()) == count && r.boundFields == dataSet_->FieldsRevision()
                      && r.boundParams == params.Revision();
    if (!same) {
        r.bindings.assign(size_t(count), {});
        for (int i = 0; i < count; ++i) {
            QString name = q->Params()[i]->Name();
            Reading::Binding& b = r.bindings[size_t(i)];
            b.old = name.startsWith(QLatin1String("OLD_"), Qt::CaseInsensitive);
            // The prefix is four characters long: ':OLD_ID' takes the old value of field ID, ':ID'
            // its new one.
            if (b.old)
                name = name.mid(4);
            b.field = dataSet_->FindField(name);
        }
        r.boundFields = dataSet_->FieldsRevision();
        r.boundParams = params.Revision();
        r.bound = true;
    }
    for (int i = 0; i < count; ++i) {
        TParam* p = params.Items(i);
        const Reading::Binding& b = r.bindings[size_t(i)];
        const TField* f = b.field;
        if (!f) {
            // A parameter without a field is cleared but still given a type, as bindParams raises
            // for an unset input of type ftUnknown.
            p->SetDataType(ftString);
            p->Clear();
            continue;
        }
        p->SetDataType(f->DataType() == ftUnknown ? ftString : f->DataType());
        p->SetValue(b.old ? dataSet_->OldValueOf(f) : dataSet_->NewValueOf(f));
    }
}

// Runs the text with the parameters as they stand; Apply fills them first through SetParams.
// Finding no row is an error only for the three verbs tested: a block such as 'begin p; end;' has
// the verb 'BEGINP' and may report zero rows.
void TUpdateSQL::ExecSQL(TUpdateKind kind)
{
    // A statement of comments only is there to let rows change without writing anything.
    const QString verb = reading(kind).verb;
    if (verb.isEmpty())
        return;
    TQuery* q = Query(kind);
    q->ExecSQL();
    // A row that the statement did not find was changed or removed by someone else: saying the
    // update worked would lose the user's change.
    if (q->RowsAffected() == 0 && (verb == QLatin1String("UPDATE") || verb == QLatin1String("DELETE") || verb.startsWith(QLatin1String("INSERT"))))
        throw EDatabaseError(QStringLiteral("Update failed"));
}

// An empty verb ends it before SetParams, so a text of comments only needs no dataset.
void TUpdateSQL::Apply(TUpdateKind kind)
{
    if (reading(kind).verb.isEmpty())
        return;
    SetParams(kind);
    ExecSQL(kind);
}

// ---------------------------------------------------------------------------------------------

TStoredProc::TStoredProc(QObject* owner) : TDBDataSet(owner) {}

TStoredProc::~TStoredProc() = default;

void TStoredProc::InternalOpen()
{
    throw EDatabaseError(QStringLiteral("%1: Error creating cursor handle").arg(Name()));
}

// Builds an anonymous block from the parameter list and runs it. The result parameter becomes the
// assignment target and the others become arguments in list order: procedure P with result R and
// parameters A and B gives 'BEGIN :R := P(:A, :B); END;'.
void TStoredProc::ExecProc()
{
    if (procName_.trimmed().isEmpty())
        throw EDatabaseError(QStringLiteral("%1: no stored procedure name").arg(Name()));
    QStringList args;
    QString result;
    for (int i = 0; i < params_.Count(); ++i) {
        TParam* p = params_[i];
        if (p->ParamType() == ptResult)
            result = p->Name();
        else
            args.append(QLatin1Char(':') + p->Name());
    }
    QString text = QStringLiteral("BEGIN ");
    if (!result.isEmpty())
        text += QLatin1Char(':') + result + QLatin1String(" := ");
    text += procName_.trimmed();
    if (!args.isEmpty())
        text += QLatin1Char('(') + args.join(QLatin1String(", ")) + QLatin1Char(')');
    text += QLatin1String("; END;");
    oracle::Session& session = Session();
    TDatabase* db = Database();
    try {
        std::unique_ptr<oracle::Statement> st = session.prepare(text);
        for (int i = 0; i < params_.Count(); ++i) {
            TParam* p = params_[i];
            // Output and result parameters are bound too, with an empty value, so that each
            // placeholder in the block has a binding.
            st->bind(p->Name(), p->ParamType() == ptOutput || p->ParamType() == ptResult ? Variant() : p->BindValue());
        }
        st->execute();
        db->StatementExecuted();
        for (int i = 0; i < params_.Count(); ++i) {
            TParam* p = params_[i];
            if (p->ParamType() == ptOutput || p->ParamType() == ptInputOutput || p->ParamType() == ptResult) {
                // Values are read by name while st still exists; it lives for this one call,
                // unlike the statement a query keeps.
                const Variant v = st->parameterValue(p->Name());
                p->SetValue(p->DataType() == ftUnknown ? v : NormalizeFieldValue(p->DataType(), v));
            }
        }
    } catch (const oracle::OracleError& e) {
        db->StatementExecuted();
        throw EDBEngineError(e.code(), e.message());
    }
}

} // namespace korvel
