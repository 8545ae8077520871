// Statements: translation, binds, execution and rows.
#include "platform/oracle/engine_impl.h"

#include <set>

namespace oracle {

// ------------------------------------------------------------------ Statement

struct Statement::Impl final : OpenQuery {
    Session* session = nullptr;
    QString sql;
    std::shared_ptr<Translation> tr;
    std::shared_ptr<Session::Impl::Cached> entry;
    sqlite3_stmt* stmt = nullptr;
    // While a variant with folded conditions runs, stmt is its statement and mainStmt waits.
    sqlite3_stmt* mainStmt = nullptr;
    std::shared_ptr<Translation> variant;
    QString variantSig;
    std::vector<Variant> values;
    std::vector<Variant> row;          // the current row of a query
    std::vector<Held*> writeHeld;      // the tables a DML statement writes
    Held* writtenHeld = nullptr;       // the table of the entry's written columns
    std::vector<Variant> bound;        // the values as SQLite gets them
    std::vector<std::string> texts;    // the UTF-8 of the text binds, read by SQLite in place
    // What `boundTo` holds bound from its last run, position by position (SQLite keeps the binds
    // across a reset; clearing them forgets the statement).
    sqlite3_stmt* boundTo = nullptr;
    std::vector<Variant> lastBound;
    std::unique_ptr<server::Result> serverRows;   // on a database server: the rows of the last run
    int fetchRows = 0;                            // rows the caller reads at a time (0: all)
    void bindAll(const std::vector<Variant>& bound, const QStringList* byName);
    void bindTexts(const NlsSettings& nls, const QStringList* byName);
    QStringList blockParams;
    bool executed = false;
    bool atEnd = true;
    korvel::TDateTime clock = 0;      // SYSDATE of the last run
    // While the statement makes rows, SYSDATE is the one it took when it ran.
    struct Clock {
        Session::Impl& s;
        std::optional<korvel::TDateTime> outer;
        Clock(Session::Impl& session, korvel::TDateTime value) : s(session), outer(session.clock) { s.clock = value; }
        ~Clock() { s.clock = outer; }
    };
    int rows = 0;
    static const std::vector<ColumnInfo> noColumns;
    void restoreMain();
    void chooseVariant(Session::Impl& s, Database::Impl& di, const std::vector<Variant>& bound);
    // Runs the text without the columns' conversions when every checked bind surely fits.
    void choosePlain(Database::Impl& di, const std::vector<Variant>& bound);
    void switchTo(Database::Impl& di, std::shared_ptr<Translation> vt, const QString& sig);
    // What runs apart from the rows' path, kept out of its way: the statements that are no query
    // and no DML, the wait for other sessions' table locks, the binds' conversions.
    [[gnu::noinline]] void runControl(Session::Impl& s, Database::Impl& di);
    [[gnu::noinline]] void runOnServer(Session::Impl& s, Database::Impl& di);
    [[gnu::noinline]] void waitForTableLocks(Session::Impl& s, Database::Impl& di);
    [[gnu::noinline]] void convertBinds(Session::Impl& s, int from);
    [[gnu::noinline]] void afterTroubledStep(Session::Impl& s, Database::Impl& di, int rc, size_t mark);
    // The next row from SQLite, under the statement's session; false at the end.
    bool step(Session::Impl& s, Database::Impl& di, std::vector<Variant>& row);
    // The rows read ahead before a statement changed a table the query reads, with the error
    // reading them raised, if any, in the place of the row it stopped at.
    bool listed = false;
    bool restRead = false;
    std::deque<std::vector<Variant>> rest;
    std::exception_ptr restError;
    void list(Database::Impl& di)
    {
        rest.clear();
        restRead = false;
        restError = nullptr;
        reads = &entry->reads;
        if (!listed) di.openQueries.push_back(this);
        listed = true;
    }
    void unlist(Database::Impl& di)
    {
        if (!listed) return;
        auto& open = di.openQueries;
        open.erase(std::find(open.begin(), open.end(), this));
        listed = false;
    }
    void readRest() override;
    bool nextRead(std::vector<Variant>& row);
};
const std::vector<ColumnInfo> Statement::Impl::noColumns;

namespace {

// Copies only what differs: each statement takes its session's settings up, and they seldom change.
void takeUp(QString& to, const QString& from)
{
    // The same characters in the same place are the same text (a literal's too, which shares no data).
    if (to.constData() != from.constData() || to.size() != from.size()) to = from;
}
// Whether the row a trigger's condition names has its column set: read where the statement did
// not give it back.
bool newValueSet(Session& session, const RowTrigger& trigger, const QString& rowid)
{
    return !session
                .selectValue(QStringLiteral("SELECT 1 FROM %1 WHERE ROWID = :R AND %2 IS NOT NULL").arg(trigger.table, trigger.whenNewSet),
                             {{QStringLiteral("R"), korvel::Variant(rowid)}})
                .IsNull();
}

[[gnu::noinline]] void takeUpChanged(NlsSettings& to, const NlsSettings& from)
{
    to.decimalChar = from.decimalChar;
    to.groupChar = from.groupChar;
    takeUp(to.dateFormat, from.dateFormat);
    takeUp(to.language, from.language);
    takeUp(to.currency, from.currency);
    takeUp(to.isoCurrency, from.isoCurrency);
    takeUp(to.timeZone, from.timeZone);
}
bool sameText(const QString& a, const QString& b) { return a.constData() == b.constData() && a.size() == b.size(); }
// Most statements find the settings as the last one left them: checked in place, copied aside.
void takeUp(NlsSettings& to, const NlsSettings& from)
{
    if (to.decimalChar == from.decimalChar && to.groupChar == from.groupChar && sameText(to.dateFormat, from.dateFormat) && sameText(to.language, from.language)
        && sameText(to.currency, from.currency) && sameText(to.isoCurrency, from.isoCurrency) && sameText(to.timeZone, from.timeZone)) [[likely]]
        return;
    takeUpChanged(to, from);
}

struct CurrentSession {
    Database::Impl& d;
    Session::Impl* prev;
    QString prevSchema;
    bool schemaTaken = false;
    CurrentSession(Database::Impl& db, Session::Impl* s) : d(db), prev(db.current)
    {
        d.current = s;
        if (d.currentSchemaName.constData() != s->user.constData() || d.currentSchemaName.size() != s->user.size()) {
            prevSchema = std::exchange(d.currentSchemaName, s->user);
            schemaTaken = true;
        }
        takeUp(d.activeNls, s->nls);
        d.nlsFrom = s;
    }
    ~CurrentSession()
    {
        d.current = prev;
        if (schemaTaken) d.currentSchemaName = std::move(prevSchema);
        if (prev) {
            takeUp(d.activeNls, prev->nls);
            d.nlsFrom = prev;
        }
    }
};

} // namespace

// A bind converts to the type of what it meets, by the session's NLS settings: text to a number
// or a date (ORA-01722 and the date errors when it is neither, never a comparison that lets every
// row through), and numbers and dates to text.
Variant convertBind(const Variant& v, ColumnType hint, const NlsSettings& nls)
{
    if (hint == ColumnType::Text && (v.IsNumeric() || v.type() == Variant::Type::Date)) {
        if (v.type() == Variant::Type::Date) return Variant(toCharDate(v.AsDateTime(), QString(), nls));
        if (v.type() == Variant::Type::Integer) return Variant(QString::number(v.AsInteger()));
        return Variant(toCharNumber(v.AsFloat(), QString(), nls));
    }
    // Clob: the operand of ||, where a number bind stays a number (its text is Oracle's) and a
    // date bind becomes its text.
    if (hint == ColumnType::Clob) return v.type() == Variant::Type::Date ? Variant(toCharDate(v.AsDateTime(), QString(), nls)) : v;
    if (v.type() != Variant::Type::String) return v;
    const QString s = v.AsString().trimmed();
    if (s.isEmpty()) return v;
    if (hint == ColumnType::Number) {
        const double d = toNumber(s, QString(), nls);
        const bool whole = !s.contains(nls.decimalChar) && !s.contains(QLatin1Char('e'), Qt::CaseInsensitive);
        if (whole && std::fabs(d) < 9.0e15) return Variant(qint64(d));
        return Variant(d);
    }
    if (hint == ColumnType::Date) return Variant::FromDate(toDate(s, QString(), nls));
    return v;
}

namespace {

// The UTF-8 of a text into `out`, whose room is kept from one execution to the next.
void utf8Into(const QString& s, std::string& out)
{
    const qsizetype n = s.size();
    // Read in place: utf16() would copy a literal's characters to end them with a zero.
    const char16_t* p = reinterpret_cast<const char16_t*>(s.constData());
    char16_t any = 0;
    for (qsizetype k = 0; k < n; ++k) any |= p[k];
    if (any < 0x80) {
        // Plain ASCII, the most of what is written: its UTF-8 is the same characters.
        out.resize(size_t(n));
        for (qsizetype k = 0; k < n; ++k) out[size_t(k)] = char(p[k]);
        return;
    }
    // Accented Portuguese text: one to three bytes a character, written in place; a character
    // outside the basic plane (a surrogate pair) goes through Qt's conversion.
    out.resize(size_t(n) * 3);
    char* o = out.data();
    for (qsizetype k = 0; k < n; ++k) {
        const char16_t c = p[k];
        if (c < 0x80) {
            *o++ = char(c);
        } else if (c < 0x800) {
            *o++ = char(0xC0 | (c >> 6));
            *o++ = char(0x80 | (c & 0x3F));
        } else if (c < 0xD800 || c > 0xDFFF) {
            *o++ = char(0xE0 | (c >> 12));
            *o++ = char(0x80 | ((c >> 6) & 0x3F));
            *o++ = char(0x80 | (c & 0x3F));
        } else {
            const QByteArray u = s.toUtf8();
            out.assign(u.constData(), size_t(u.size()));
            return;
        }
    }
    out.resize(size_t(o - out.data()));
}

// `texts` keeps the UTF-8 of text binds: SQLite reads it in place (no copy of its own) until the
// parameter is bound again or the statement is reset for another user.
int bindValue(sqlite3_stmt* st, int i, const Variant& v, std::vector<std::string>& texts)
{
    switch (v.type()) {
    case Variant::Type::Null: return sqlite3_bind_null(st, i);
    case Variant::Type::Integer: return sqlite3_bind_int64(st, i, v.AsInteger());
    case Variant::Type::Boolean: return sqlite3_bind_int(st, i, v.AsBoolean() ? 1 : 0);
    case Variant::Type::Double:
    case Variant::Type::Currency:
    case Variant::Type::Date: return sqlite3_bind_double(st, i, v.AsFloat());
    case Variant::Type::String: {
        const QString s = v.AsString();
        if (s.isEmpty()) return sqlite3_bind_null(st, i);
        // The database keeps UTF-8: text handed over in it is stored without SQLite converting it.
        std::string& u = texts[size_t(i - 1)];
        utf8Into(s, u);
        return sqlite3_bind_text(st, i, u.data(), int(u.size()), SQLITE_STATIC);
    }
    case Variant::Type::Bytes: {
        const QByteArray b = v.AsBytes();
        if (b.isEmpty()) return sqlite3_bind_null(st, i);
        return sqlite3_bind_blob(st, i, b.constData(), b.size(), SQLITE_TRANSIENT);
    }
    }
    return SQLITE_MISUSE;
}

// True when binding `b` gives what binding `a` gave: the same type and the same value, a
// number's bits included (0.0 and -0.0 are two values to the database).
bool sameBinding(const Variant& a, const Variant& b)
{
    if (a.type() != b.type()) return false;
    switch (a.type()) {
    case Variant::Type::Null: return true;
    case Variant::Type::Integer: return a.AsInteger() == b.AsInteger();
    case Variant::Type::Boolean: return a.AsBoolean() == b.AsBoolean();
    case Variant::Type::Double:
    case Variant::Type::Currency:
    case Variant::Type::Date: {
        const double x = a.AsFloat(), y = b.AsFloat();
        return std::memcmp(&x, &y, sizeof x) == 0;
    }
    case Variant::Type::String: return a.AsString() == b.AsString();
    case Variant::Type::Bytes: return a.AsBytes() == b.AsBytes();
    }
    return false;
}

// Only what convertBind changes converts: a text met as a number or a date, a number or a date
// met as text, a date met as a Clob operand. Anything else is bound as it is.
bool bindConverts(const Variant& v, ColumnType hint)
{
    switch (hint) {
    case ColumnType::Number:
    case ColumnType::Date: return v.type() == Variant::Type::String;
    case ColumnType::Text: return v.IsNumeric() || v.type() == Variant::Type::Date;
    case ColumnType::Clob: return v.type() == Variant::Type::Date;
    default: return false;
    }
}

// Whether SQLite's parser refuses the text as too deeply nested: tried only on a text whose
// parentheses nest deep, the others are far from the parser's bound.
bool tooDeepForSqlite(Database::Impl& di, const Translation& tr)
{
    if (tr.kind != Translation::Kind::Query && tr.kind != Translation::Kind::Dml) return false;
    int depth = 0, deepest = 0;
    bool quoted = false;
    for (QChar c : tr.sql) {
        if (c == QLatin1Char('\'')) quoted = !quoted;
        else if (!quoted && c == QLatin1Char('(')) deepest = std::max(deepest, ++depth);
        else if (!quoted && c == QLatin1Char(')')) --depth;
    }
    if (deepest < 16 && tr.sql.count(QLatin1String("CASE ")) < 10) return false;
    const QByteArray u = tr.sql.toUtf8();
    sqlite3_stmt* st = nullptr;
    const int rc = sqlite3_prepare_v3(di.db, u.constData(), int(u.size()), 0, &st, nullptr);
    const bool deep = rc != SQLITE_OK && QByteArray(sqlite3_errmsg(di.db)).contains("parser stack overflow");
    sqlite3_finalize(st);
    return deep;
}

QStringList blockBindNames(const QString& text)
{
    QStringList names;
    for (const auto& t : sql::tokenize(text))
        if (t.t == sql::Token::T::Bind && !names.contains(t.text)) names << t.text;
    return names;
}

// A value computed from binds, written into a NUMBER or a DATE column, of the other type by the
// values bound: ORA-00932, as Oracle refuses it (a text or a Null bound leaves it to the column).
[[gnu::noinline]] void refuseMixedValues(const Translation& tr, const std::vector<Variant>& values)
{
    using Op = Translation::RunTimeType::Op;
    constexpr ColumnType U = ColumnType::Unknown, N = ColumnType::Number, D = ColumnType::Date;
    std::vector<ColumnType> stack;
    for (const auto& w : tr.valueWrites) {
        stack.clear();
        for (const auto& step : w.steps) {
            if (step.op == Op::Bind || step.op == Op::Known) {
                const Variant* v = step.op == Op::Bind ? &values[size_t(step.param)] : nullptr;
                stack.push_back(!v ? (step.type == D || step.type == N ? step.type : U) : v->type() == Variant::Type::Date ? D : v->IsNumeric() ? N : U);
                continue;
            }
            if (step.op == Op::Neg) {
                if (stack.back() != N) stack.back() = U;
                continue;
            }
            const ColumnType b = stack.back();
            stack.pop_back();
            ColumnType& a = stack.back();
            if (a == U || b == U) a = U;
            else if (step.op == Op::Mul) a = a == N && b == N ? N : U;
            else if (step.op == Op::Add && a == D && b == D) raiseOra(975, QStringLiteral("date + date not allowed"));
            else if (step.op == Op::Add) a = a == D || b == D ? D : N;
            else a = a == D ? (b == D ? N : D) : (b == D ? U : N);
        }
        const ColumnType got = stack.empty() ? U : stack.back();
        if (w.column == D && got == N) raiseOra(932, QStringLiteral("inconsistent datatypes: expected DATE got NUMBER"));
        if (w.column == N && got == D) raiseOra(932, QStringLiteral("inconsistent datatypes: expected NUMBER got DATE"));
    }
}

} // namespace

Statement::Statement(Session& session, const QString& sql) : d(std::make_unique<Impl>())
{
    d->session = &session;
    d->sql = sql;
    Session::Impl& s = session.impl();
    Database::Impl& di = s.db->impl();
    std::lock_guard<std::recursive_mutex> g(di.mutex);
    // The text prepared last, by its characters in place (a literal prepared again and again):
    // found without hashing it.
    const bool again = s.lastEntry && s.lastSql.constData() == sql.constData() && s.lastSql.size() == sql.size();
    auto cached = again ? s.translations.end() : s.translations.find(sql);
    if (again && s.lastEntry->tr->catalogVersion == di.catalogVersion) {
        d->entry = s.lastEntry;
        d->tr = d->entry->tr;
    } else if (cached != s.translations.end() && (*cached)->tr->catalogVersion == di.catalogVersion) {
        d->entry = *cached;
        d->tr = d->entry->tr;
        s.lastSql = sql;
        s.lastEntry = d->entry;
    } else {
        // Sessions of one user share translations: a second connection does not parse again.
        const QString sharedKey = s.user + QLatin1Char('\x1f') + sql;
        auto shared = di.translations.find(sharedKey);
        if (shared != di.translations.end() && (*shared)->catalogVersion == di.catalogVersion) {
            d->tr = *shared;
        } else {
        CurrentSession cs(di, &s);
        if (sql::isPlsqlBlock(sql)) {
            d->tr = std::make_shared<Translation>();
            d->tr->kind = Translation::Kind::Block;
            d->tr->params = blockBindNames(sql);
            d->tr->paramHints.assign(d->tr->params.size(), ColumnType::Unknown);
        } else {
            auto ast = sql::parseStatement(sql);
            d->tr = translate(sql, ast, di);
            if (!di.server && tooDeepForSqlite(di, *d->tr)) d->tr = translate(sql, ast, di, true);
            if (d->tr->kind == Translation::Kind::Query && d->tr->ast) d->tr->foldable = foldablePredicates(*d->tr->ast);
        }
        d->tr->catalogVersion = di.catalogVersion;
        if (di.translations.size() > 5000) di.translations.clear();
        di.translations.insert(sharedKey, d->tr);
        }
        if (s.translations.size() > 2000) s.translations.clear();
        d->entry = std::make_shared<Session::Impl::Cached>();
        d->entry->tr = d->tr;
        s.translations.insert(sql, d->entry);
        s.lastSql = sql;
        s.lastEntry = d->entry;
    }
    d->values.assign(d->tr->params.size(), Variant());
    if (di.server) return;
    di.registerPipelined();
    if (d->tr->kind == Translation::Kind::Query || d->tr->kind == Translation::Kind::Dml) {
        if (!d->entry->idle.empty()) {
            d->stmt = d->entry->idle.back();
            d->entry->idle.pop_back();
        } else {
            const QByteArray u = d->tr->sql.toUtf8();
            const int rc = d->tr->kind == Translation::Kind::Dml ? prepareNotingWrites(di, u, &d->stmt, &d->entry->written)
                                                                  : prepareNotingReads(di, u, &d->stmt, &d->entry->reads);
            if (rc != SQLITE_OK) {
                sqlite3_finalize(d->stmt);
                d->stmt = nullptr;
                di.raiseSqlite(rc, d->tr->sql, d->sql);
            }
        }
    }
}

void Statement::Impl::convertBinds(Session::Impl& s, int from)
{
    bound.assign(values.begin(), values.end());
    for (int i = from; i < tr->params.size(); ++i)
        if (bindConverts(values[size_t(i)], tr->paramHints[size_t(i)])) bound[size_t(i)] = convertBind(values[size_t(i)], tr->paramHints[size_t(i)], s.nls);
}

// Binds the statement's parameters; a value its statement holds bound from the run before is left
// as it is.
namespace {
constexpr size_t kBindsAlwaysBound = 7;
}

void Statement::Impl::bindAll(const std::vector<Variant>& values, const QStringList* byName)
{
    const size_t n = byName ? size_t(byName->size()) : size_t(tr->params.size());
    // Grows only before the first binds of a statement, which binds every parameter before it steps.
    // Room for the places that read a bind as text too (the statement as written has the most).
    const size_t room = std::max(n, size_t(tr->params.size())) + tr->textBinds.size();
    if (texts.size() < room) texts.resize(room);
    // A few binds are bound again as fast as they are compared and kept: a loop's INSERT of new
    // values each time would only pay for the comparison. More are compared with the last run's.
    const bool track = n > kBindsAlwaysBound;
    const bool known = track && boundTo == stmt;
    if (!track) {
        boundTo = nullptr;
    } else if (!known) {
        boundTo = stmt;
        lastBound.assign(n, Variant());
    }
    for (size_t k = 0; k < n; ++k) {
        const Variant& v = byName ? values[size_t(tr->params.indexOf((*byName)[qsizetype(k)]))] : values[k];
        if (known && sameBinding(lastBound[k], v)) continue;
        if (bindValue(stmt, int(k) + 1, v, texts) != SQLITE_OK) {
            // What the statement holds is not known now: the next run binds every value.
            boundTo = nullptr;
            continue;
        }
        if (track) lastBound[k] = v;
    }
}

// The values of the places where a bind is read as text, after the statement's own binds.
void Statement::Impl::bindTexts(const NlsSettings& nls, const QStringList* byName)
{
    const Translation& run = variant ? *variant : *tr;
    const size_t n = size_t(run.params.size());
    for (size_t k = 0; k < run.textBinds.size(); ++k) {
        const int p = run.textBinds[k];
        const Variant& v = byName ? values[size_t(tr->params.indexOf(run.params[p]))] : values[size_t(p)];
        // A date's text by the session's date format, a RAW's its hexadecimal digits.
        const Variant text = v.type() == Variant::Type::Date    ? convertBind(v, ColumnType::Clob, nls)
                             : v.type() == Variant::Type::Bytes ? Variant(QString::fromLatin1(v.AsBytes().toHex().toUpper()))
                                                                : v;
        bindValue(stmt, int(n + k) + 1, text, texts);
    }
}

// Gives a variant's statement back to its pool and takes up the statement of the text as written.
void Statement::Impl::restoreMain()
{
    if (!variant) return;
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    if (boundTo == stmt) boundTo = nullptr;
    auto& pool = entry->variantIdle[variantSig];
    if (pool.size() < 4) pool.push_back(stmt);
    else sqlite3_finalize(stmt);
    stmt = mainStmt;
    mainStmt = nullptr;
    variant.reset();
    variantSig.clear();
}

namespace {
constexpr double kFitPow10[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18};

// True when the value, bound as bindValue binds it, is what the column's conversion
// (ORA_FIT_NUMBER, ORA_FIT_TEXT) would give back unchanged; false when it must run.
bool fitsAsBound(const Variant& v, const Translation::BindFit& f)
{
    if (f.type == ColumnType::Text) return v.type() != Variant::Type::String || v.AsString().size() <= f.size;
    const int whole = f.precision - f.scale;
    if (f.scale < 0 || f.scale > 15 || whole < 0 || whole > 18) return false;
    switch (v.type()) {
    case Variant::Type::Null:
        return true;
    case Variant::Type::Integer:
    case Variant::Type::Boolean: {
        const qint64 i = v.type() == Variant::Type::Integer ? v.AsInteger() : (v.AsBoolean() ? 1 : 0);
        return whole == 18 || (i < qint64(kFitPow10[whole]) && i > -qint64(kFitPow10[whole]));
    }
    case Variant::Type::Double:
    case Variant::Type::Currency: {
        const double x = v.AsFloat();
        const double product = x * kFitPow10[f.scale];
        if (!(std::fabs(product) < 1e15)) return false;
        // Rounded to the nearest whole number by the FPU's own rounding (|product| < 2^51), as
        // nearbyint rounds it but without that library call.
        const double scaled = (product + 6755399441055744.0) - 6755399441055744.0;
        return std::fabs(scaled) < 1e15 && scaled / kFitPow10[f.scale] == x && std::fabs(x) < kFitPow10[whole];
    }
    default:
        return false;
    }
}
} // namespace

// Runs the variant from here on: an idle statement of its pool, or a fresh one; a variant that does
// not prepare leaves the main statement in place.
void Statement::Impl::switchTo(Database::Impl& di, std::shared_ptr<Translation> vt, const QString& sig)
{
    sqlite3_stmt* st = nullptr;
    auto& pool = entry->variantIdle[sig];
    if (!pool.empty()) {
        st = pool.back();
        pool.pop_back();
    } else {
        // A variant of an UPDATE writes the columns its text as written does, and keeps their
        // old values the same way.
        const int rc = vt->kind == Translation::Kind::Dml && entry->written ? prepareWriting(di, vt->sql, *entry->written, &st) : [&] {
            const QByteArray u = vt->sql.toUtf8();
            return sqlite3_prepare_v3(di.db, u.constData(), u.size(), SQLITE_PREPARE_PERSISTENT, &st, nullptr);
        }();
        if (rc != SQLITE_OK) {
            sqlite3_finalize(st);
            return;
        }
    }
    mainStmt = stmt;
    stmt = st;
    variant = std::move(vt);
    variantSig = sig;
}

void Statement::Impl::choosePlain(Database::Impl& di, const std::vector<Variant>& bound)
{
    bool plain = true;
    for (const auto& f : tr->bindFits) {
        if (!fitsAsBound(bound[size_t(f.param)], f)) {
            plain = false;
            break;
        }
    }
    static const QString sig = QStringLiteral("\x01plain");
    if (!plain) return restoreMain();
    if (variant) return;
    auto& vt = tr->variants[sig];
    if (!vt) {
        vt = std::make_shared<Translation>(*tr);
        vt->sql = tr->plainSql;
        vt->runsNoFunction = vt->oneRowInsert && !vt->sql.contains(QLatin1String("ORA_"));
        vt->bindFits.clear();
        vt->plainSql.clear();
        vt->variants.clear();
    }
    switchTo(di, vt, sig);
}

// Runs the query with its bind-only conditions folded for these values, when any is known.
void Statement::Impl::chooseVariant(Session::Impl& s, Database::Impl& di, const std::vector<Variant>& bound)
{
    QString sig;
    QHash<const sql::Expr*, bool> known;
    for (const sql::Expr* p : tr->foldable) {
        const int v = foldedValue(*p, tr->params, bound);
        sig += v < 0 ? QLatin1Char('?') : QLatin1Char(char('0' + v));
        if (v >= 0) known.insert(p, v == 1);
    }
    if (variant && variantSig == sig) return;
    restoreMain();
    if (known.isEmpty()) return;
    auto& vt = tr->variants[sig];
    if (!vt) {
        try {
            CurrentSession cs(di, &s);
            vt = translate(sql, foldStatement(*tr->ast, known), di, tr->splitDeep);
        } catch (const std::exception&) {
            // The text as written still runs; only its plan is not helped.
            tr->variants.erase(sig);
            return;
        }
        vt->catalogVersion = tr->catalogVersion;
    }
    switchTo(di, vt, sig);
}

void Statement::setFetchRows(int rows) { d->fetchRows = std::max(0, rows); }

Statement::~Statement()
{
    if (!d->stmt) return;
    Session::Impl& s = d->session->impl();
    std::lock_guard<std::recursive_mutex> g(s.db->impl().mutex);
    d->unlist(s.db->impl());
    d->restoreMain();
    sqlite3_reset(d->stmt);
    try {
        s.db->impl().flushDrawnSequences();
    } catch (const OracleError&) {
        // The value stays stored in the open group, made durable by the next COMMIT.
    }
    sqlite3_clear_bindings(d->stmt);
    if (d->entry->idle.size() < 4) d->entry->idle.push_back(d->stmt);
    else sqlite3_finalize(d->stmt);
    d->entry.reset();
}

const QStringList& Statement::parameterNames() const { return d->tr->params; }
ColumnType Statement::parameterHint(int i) const { return d->tr->paramHints[size_t(i)]; }

void Statement::bind(const QString& name, const Variant& value)
{
    const QStringView n = name.startsWith(QLatin1Char(':')) ? QStringView(name).mid(1) : QStringView(name);
    const QStringList& params = d->tr->params;
    for (int k = 0; k < params.size(); ++k) {
        if (params[k] == n) {
            d->values[k] = value;
            return;
        }
    }
    // A name written in lower case (":form") is the upper-case bind of the text: an ASCII name is
    // compared so without making its upper-case copy.
    if (std::all_of(n.begin(), n.end(), [](QChar c) { return c.unicode() < 0x80; })) {
        auto upperIs = [&n](const QString& p) {
            if (p.size() != n.size()) return false;
            for (qsizetype j = 0; j < n.size(); ++j) {
                const char16_t c = n[j].unicode();
                if (p[j].unicode() != (c >= u'a' && c <= u'z' ? char16_t(c - 32) : c)) return false;
            }
            return true;
        };
        for (int k = 0; k < params.size(); ++k) {
            if (upperIs(params[k])) {
                d->values[k] = value;
                return;
            }
        }
    }
    const int i = params.indexOf(n.toString().toUpper());
    if (i < 0) {
        const int exact = d->tr->params.indexOf(n.toString());
        if (exact < 0) raiseOra(1006, QStringLiteral("bind variable does not exist: %1").arg(name));
        bind(exact, value);
        return;
    }
    bind(i, value);
}

void Statement::bind(int index, const Variant& value)
{
    if (index < 0 || index >= int(d->values.size())) raiseOra(1006, QStringLiteral("bind variable does not exist"));
    d->values[index] = value;
}

void Statement::clearBindings()
{
    for (auto& v : d->values) v = Variant();
}

Variant Statement::parameterValue(const QString& name) const
{
    QString n = name.startsWith(QLatin1Char(':')) ? name.mid(1) : name;
    const int i = d->tr->params.indexOf(n.toUpper());
    return i < 0 ? Variant() : d->values[i];
}

void Statement::Impl::runControl(Session::Impl& s, Database::Impl& di)
{
    const Translation& tr = *this->tr;
    switch (tr.kind) {
    case Translation::Kind::Commit:
        session->commit();
        return;
    case Translation::Kind::Rollback:
        session->rollback();
        return;
    case Translation::Kind::Savepoint: {
        std::lock_guard<std::recursive_mutex> g(di.mutex);
        // A name used again moves the savepoint, as on Oracle.
        auto& sp = s.savepoints;
        sp.erase(std::remove_if(sp.begin(), sp.end(), [&](const auto& p) { return p.first == tr.savepoint; }), sp.end());
        sp.emplace_back(tr.savepoint, s.undo.size());
        if (s.server) server::savepoint(s, tr.savepoint);
        return;
    }
    case Translation::Kind::RollbackTo: {
        std::lock_guard<std::recursive_mutex> g(di.mutex);
        if (!s.lost.isEmpty()) raiseOra(2091, s.lost);
        auto it = std::find_if(s.savepoints.begin(), s.savepoints.end(), [&](const auto& p) { return p.first == tr.savepoint; });
        if (it == s.savepoints.end())
            raiseOra(1086, QStringLiteral("savepoint '%1' never established in this session or is invalid").arg(tr.savepoint));
        const size_t mark = it->second;
        if (s.server) server::rollbackTo(s, tr.savepoint);
        else di.rollbackTo(s, mark);
        // The savepoint itself stays, so the same ROLLBACK TO can run again.
        s.savepoints.erase(it + 1, s.savepoints.end());
        return;
    }
    case Translation::Kind::SetRole:
        // The embedded engine has no database roles: what a user may do is kept in the
        // database side's own tables, so enabling the application role changes nothing.
        return;
    case Translation::Kind::Lock:
        if (!s.lost.isEmpty()) raiseOra(2091, s.lost);
        if (s.server) return server::lockTables(s, *tr.ast, tr.writeTables);
        di.acquireLocks(s, tr.writeTables, tr.ast->lockWaitSeconds);
        s.dirty = true;
        return;
    case Translation::Kind::Ddl: {
        // DDL commits the session's transaction first, as on Oracle.
        session->commit();
        std::lock_guard<std::recursive_mutex> g(di.mutex);
        if (s.server) {
            CurrentSession cs(di, &s);
            return server::runDdl(di, s, *tr.ast, sql);
        }
        // A block's shared transaction in memory ends first: some DDL cannot run inside one.
        di.closeMemoryGroup();
        CurrentSession cs(di, &s);
        di.runDdl(s, *tr.ast, sql);
        return;
    }
    case Translation::Kind::Block: {
        if (!di.runner) raiseOra(6550, QStringLiteral("PL/SQL blocks are not available in this engine: \"%1\"").arg(sql.simplified()));
        std::vector<std::pair<QString, Variant>> binds;
        binds.reserve(size_t(tr.params.size()));
        for (int i = 0; i < tr.params.size(); ++i) binds.emplace_back(tr.params[i], values[i]);
        if (s.server) {
            server::runBlock(s, [&] { di.runner(*session, sql, binds); });
            for (int i = 0; i < tr.params.size() && i < int(binds.size()); ++i) values[i] = binds[i].second;
            return;
        }
        // A block is atomic: one that ends with an unhandled exception leaves nothing it changed
        // (since its last COMMIT), and the work done before it stays pending.
        const size_t mark = s.undo.size();
        const quint64 transaction = s.transactionNo;
        // In memory the block's statements share one SQLite transaction, as a file's group does,
        // rather than each being one. The engine's undo log keeps the sessions' transactions, so
        // ending that SQLite transaction changes nothing anyone sees.
        MemoryGroup group(di);
        try {
            di.runner(*session, sql, binds);
        } catch (...) {
            di.rollbackTo(s, s.transactionNo == transaction ? mark : 0);
            throw;
        }
        for (int i = 0; i < tr.params.size() && i < int(binds.size()); ++i) values[i] = binds[i].second;
        return;
    }
    case Translation::Kind::Query:
    case Translation::Kind::Dml:
        break;
    }
}

void Statement::Impl::runOnServer(Session::Impl& s, Database::Impl& di)
{
    std::vector<const RowTrigger*> triggers;
    if (tr->kind == Translation::Kind::Dml && di.reg.hasTriggers())
        for (const auto& t : tr->writeTables)
            for (const RowTrigger* trigger : di.reg.triggersOn(t.toUpper())) triggers.push_back(trigger);
    if (triggers.empty()) {
        serverRows.reset();
        serverRows = server::execute(s, *tr, values, sql, fetchRows);
        rows = serverRows->changed;
        executed = true;
        atEnd = tr->kind != Translation::Kind::Query;
        return;
    }
    // The database side's row triggers run in this program, on each row the statement gave back;
    // one that fails undoes the statement with them.
    const TriggerEvent event = tr->ast->k == sql::Statement::K::Insert ? TriggerEvent::Insert
                             : tr->ast->k == sql::Statement::K::Delete ? TriggerEvent::Delete : TriggerEvent::Update;
    server::runAtomically(s, [&] {
        serverRows = server::execute(s, *tr, values, sql);
        rows = serverRows->changed;
        // Each row's ROWID, then whether it has each column of the conditions set.
        std::vector<std::vector<Variant>> changed;
        std::vector<Variant> row;
        while (server::next(*serverRows, *tr, s.nls, row)) changed.push_back(row);
        for (const auto& r : changed) {
            const QString rowid = r.empty() ? QString() : r[0].AsString();
            for (const RowTrigger* trigger : triggers) {
                if (!trigger->whenNewSet.isEmpty()) {
                    if (event == TriggerEvent::Delete) continue;
                    const qsizetype at = tr->triggerWhen.indexOf(trigger->whenNewSet);
                    // A translation made before the trigger was added does not say: the row does.
                    const bool set = at >= 0 && size_t(at + 1) < r.size() ? r[size_t(at + 1)].AsInteger() != 0 : newValueSet(*session, *trigger, rowid);
                    if (!set) continue;
                }
                trigger->run(*session, event, rowid);
            }
        }
    });
    executed = true;
    atEnd = true;
}

// DML waits for another session's table lock, as Oracle's row locks would make it wait.
void Statement::Impl::waitForTableLocks(Session::Impl& s, Database::Impl& di)
{
    std::unique_lock<std::mutex> lg(di.lockMutex);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(di.lockTimeoutMs);
    for (const auto& t : tr->writeTables) {
        for (;;) {
            auto it = di.lockOwner.find(t);
            if (it == di.lockOwner.end() || *it == s.id) break;
            if (di.lockCv.wait_until(lg, deadline) == std::cv_status::timeout) {
                it = di.lockOwner.find(t);
                if (it == di.lockOwner.end() || *it == s.id) break;
                raiseOra(54, QStringLiteral("resource busy and acquire with NOWAIT specified or timeout expired"));
            }
        }
    }
}

namespace {
void releaseClaimed(Database::Impl& di)
{
    for (const auto& [h, rowid] : di.claimed) h->rows.release(rowid);
    di.claimed.clear();
    for (const auto& [h, value] : di.claimedKeys) h->keys.remove(value);
    di.claimedKeys.clear();
    di.reusedRowids.clear();
}

// The statement's changes stay (or its undo could not run): so do the claims that cover them.
void keepClaimed(Database::Impl& di, Session::Impl& s)
{
    Held* last = nullptr;
    for (const auto& [h, rowid] : di.claimed) {
        if (h == last) continue;
        last = h;
        if (std::find(s.rowTables.begin(), s.rowTables.end(), h) == s.rowTables.end()) s.rowTables.push_back(h);
    }
    di.claimed.clear();
    if (di.claimedKeys.empty()) return;
    s.ownedKeys.insert(s.ownedKeys.end(), di.claimedKeys.begin(), di.claimedKeys.end());
    di.claimedKeys.clear();
}
} // namespace

// A DML step that failed, met another session's row, or took a rowid another session's undo
// still refers to: raises, or gives the rows fresh rowids.
void Statement::Impl::afterTroubledStep(Session::Impl& s, Database::Impl& di, int rc, size_t mark)
{
    if (rc != SQLITE_DONE && rc != SQLITE_ROW) {
        // SQLite undid the failed statement itself; its rows leave the undo log too (entries past
        // the mark were never written: the group is not made durable while a statement writes).
        s.undo.truncate(mark);
        releaseClaimed(di);
        sqlite3_reset(stmt);
        const int ext = sqlite3_extended_errcode(di.db);
        const QString msg = QString::fromUtf8(sqlite3_errmsg(di.db));
        di.saveSequences();
        di.raiseSqlite(rc, ext, msg, tr->sql, sql);
    }
    if (di.rowConflict) {
        // A row another session's open transaction holds: the statement is undone, as Oracle's
        // NOWAIT would refuse it, rather than overwrite a change that may still be rolled back.
        sqlite3_reset(stmt);
        try {
            di.applyUndo(s.undo, mark);
        } catch (...) {
            keepClaimed(di, s);
            di.reusedRowids.clear();
            throw;
        }
        releaseClaimed(di);
        di.saveSequences();
        raiseOra(54, QStringLiteral("resource busy and acquire with NOWAIT specified or timeout expired"));
    }
    if (!di.reusedRowids.empty()) {
        try {
            di.moveReusedRowids(s);
        } catch (...) {
            sqlite3_reset(stmt);
            keepClaimed(di, s);
            throw;
        }
    }
}

namespace {
// What the hook and KRV_KEEP_OLD read of the UPDATE stepping now, set for its step and put back.
struct Updating {
    Database::Impl& d;
    const WrittenColumns* columns;
    Held* held;
    const Database::Impl::Keeping* keeping;
    Updating(Database::Impl& db, const WrittenColumns* c, Held* h, const Database::Impl::Keeping* k)
        : d(db), columns(db.updating), held(db.updatingHeld), keeping(db.keeping)
    {
        d.updating = c;
        d.updatingHeld = c ? h : nullptr;
        d.keeping = k;
    }
    ~Updating()
    {
        d.updating = columns;
        d.updatingHeld = held;
        d.keeping = keeping;
    }
};
} // namespace

void Statement::execute()
{
    Session::Impl& s = d->session->impl();
    Database::Impl& di = s.db->impl();
    const Translation& tr = *d->tr;
    d->rows = 0;
    d->atEnd = true;
    if (tr.kind != Translation::Kind::Query && tr.kind != Translation::Kind::Dml) [[unlikely]]
        return d->runControl(s, di);
    // Dates are bound as dates: a date bound for a NUMBER column, or a number for a DATE column,
    // is refused as Oracle refuses it.
    for (const auto& [i, column] : tr.bindWrites) {
        const Variant& v = d->values[size_t(i)];
        if (column == ColumnType::Number && v.type() == Variant::Type::Date)
            raiseOra(932, QStringLiteral("inconsistent datatypes: expected NUMBER got DATE"));
        if (column == ColumnType::Date && v.IsNumeric())
            raiseOra(932, QStringLiteral("inconsistent datatypes: expected DATE got NUMBER"));
    }
    if (!tr.valueWrites.empty()) [[unlikely]]
        refuseMixedValues(tr, d->values);
    if (s.server) [[unlikely]]
        return d->runOnServer(s, di);
    if (tr.kind == Translation::Kind::Dml) {
        if (!s.lost.isEmpty()) [[unlikely]] raiseOra(2091, s.lost);
        if (di.anyTableLock.load(std::memory_order_acquire)) [[unlikely]] d->waitForTableLocks(s, di);
    }
    std::lock_guard<std::recursive_mutex> g(di.mutex);
    auto converts = [&](int i) { return bindConverts(d->values[size_t(i)], tr.paramHints[size_t(i)]); };
    int firstConverted = 0;
    while (firstConverted < tr.params.size() && !converts(firstConverted)) ++firstConverted;
    const bool anyConverts = firstConverted < tr.params.size();
    if (anyConverts) [[unlikely]] d->convertBinds(s, firstConverted);
    const std::vector<Variant>& bound = anyConverts ? d->bound : d->values;
    if (!tr.foldable.empty()) d->chooseVariant(s, di, bound);
    else if (!tr.bindFits.empty()) d->choosePlain(di, bound);
    sqlite3_reset(d->stmt);
    // The variant of folded conditions binds the values by name: they took some binds away.
    d->bindAll(bound, d->variant && tr.bindFits.empty() ? &d->variant->params : nullptr);
    if (!(d->variant ? *d->variant : tr).textBinds.empty()) [[unlikely]]
        d->bindTexts(s.nls, d->variant && tr.bindFits.empty() ? &d->variant->params : nullptr);
    d->executed = true;
    d->clock = s.sysdate ? *s.sysdate : wallClock();
    if (tr.kind == Translation::Kind::Query) {
        di.activeNls = s.nls;
        di.nlsFrom = &s;
        d->atEnd = false;
        d->list(di);
        return;
    }
    if (!di.openQueries.empty()) [[unlikely]] di.beforeWriting(&tr.writeTables);
    const size_t mark = s.undo.size();
    if (d->writeHeld.empty())
        for (const auto& t : tr.writeTables) d->writeHeld.push_back(&di.heldFor(QStringLiteral("main:") + t));
    for (size_t i = 0; i < d->writeHeld.size(); ++i)
        if (!d->writeHeld[i]->uniqueKnown) di.loadUniqueKeys(tr.writeTables[int(i)]);
    // A statement run from inside another (a registered function doing DML) keeps the outer one's
    // row claims apart from its own.
    struct OuterClaims {
        Database::Impl& d;
        std::vector<std::pair<Held*, qint64>> claimed;
        std::vector<std::pair<Held*, KeyValue>> claimedKeys;
        std::vector<std::pair<Held*, size_t>> reused;
        bool conflict;
        explicit OuterClaims(Database::Impl& db)
            : d(db), claimed(std::move(db.claimed)), claimedKeys(std::move(db.claimedKeys)), reused(std::move(db.reusedRowids)), conflict(db.rowConflict)
        {
            d.claimed.clear();
            d.claimedKeys.clear();
            d.reusedRowids.clear();
            d.rowConflict = false;
        }
        ~OuterClaims()
        {
            d.claimed = std::move(claimed);
            d.claimedKeys = std::move(claimedKeys);
            d.reusedRowids = std::move(reused);
            d.rowConflict = conflict;
        }
    };
    // Only a statement run inside another finds claims there; the others keep the lists' room.
    // (On the heap: kept in place, its room would be cleared for every statement.)
    std::unique_ptr<OuterClaims> outer;
    if (!di.claimed.empty() || !di.claimedKeys.empty() || !di.reusedRowids.empty() || di.rowConflict) [[unlikely]]
        outer = std::make_unique<OuterClaims>(di);
    // SQLite makes the statement atomic by itself; on a file it joins the open group, in memory
    // the shared transaction. In memory a session's first change of its transaction runs as a
    // transaction of its own: inside one, a statement that calls functions would copy every page
    // it changes into a statement journal first. The shared transaction opens with its next.
    di.openGroup();
    if (!s.undo.empty()) di.openMemoryGroup();
    if (di.persistUndo && s.groupEpochListed != di.groupEpoch) {
        di.groupSessions.insert(s.id);
        s.groupEpochListed = di.groupEpoch;
    }
    // One row of binds and constants into a table no one holds taken-away key values of: the row
    // is recorded here after the step, without SQLite's pre-update pass.
    Held* recordsItself = nullptr;
    if (d->writeHeld.size() == 1 && di.capture && !di.undoingFor) {
        const Translation& running = d->variant ? *d->variant : tr;
        Held* h = d->writeHeld[0];
        if (running.oneRowInsert && !h->dual && h->uniqueKnown && h->keys.isEmpty() && !h->internal) recordsItself = h;
    }
    // The statement runs under its session, whose settings its functions read; a row of plain
    // values recorded here runs none, and nothing reads them.
    std::optional<CurrentSession> cs;
    if (!recordsItself || !(d->variant ? *d->variant : tr).runsNoFunction) cs.emplace(di, &s);
    // An UPDATE whose written columns are known: the hook keeps only those of its rows' old values
    // (its variants write the same columns). A statement run inside it sets its own.
    // Held for the step: a statement run inside it may prepare the same text again and note anew.
    const std::shared_ptr<const WrittenColumns> writtenHold = d->entry->written;
    const WrittenColumns* written = writtenHold.get();
    if (written && written->catalogVersion != di.catalogVersion.load(std::memory_order_relaxed)) written = nullptr;
    if (written && (!d->writtenHeld || d->writtenHeld->db != written->db || d->writtenHeld->table != written->table))
        d->writtenHeld = &di.heldFor(written->db + QLatin1Char(':') + written->table);
    // Such an UPDATE of its one table may keep its rows' old values itself, without the hook.
    std::optional<Database::Impl::Keeping> keeping;
    if (written && written->keepsOld && !recordsItself && di.capture && !di.undoingFor && d->writeHeld.size() == 1
        && d->writeHeld[0] == d->writtenHeld && keepsOldValues(d->stmt)) [[unlikely]]
        keeping = Database::Impl::Keeping{written, d->writtenHeld, &s};
    int rc;
    {
        Impl::Clock clock(s, d->clock);
        struct Writing { int& n; explicit Writing(int& w) : n(++w) {} ~Writing() { --n; } } writing(di.writing);
        Updating updating(di, written, d->writtenHeld, keeping ? &*keeping : nullptr);
        HookSwitch hook(di, !recordsItself && !keeping);
        rc = sqlite3_step(d->stmt);
    }
    const int changes = sqlite3_changes(di.db);
    if (recordsItself && rc == SQLITE_DONE) {
        if (changes != 1) [[unlikely]] {
            sqlite3_reset(d->stmt);
            raiseOra(600, QStringLiteral("internal error: a one-row INSERT changed %1 rows: \"%2\"").arg(changes).arg(d->sql.simplified()));
        }
        recordInsert(di, s, *recordsItself, sqlite3_last_insert_rowid(di.db));
    }
    if ((rc != SQLITE_DONE && rc != SQLITE_ROW) || di.rowConflict || !di.reusedRowids.empty()) [[unlikely]]
        d->afterTroubledStep(s, di, rc, mark);
    keepClaimed(di, s);
    d->rows = changes;
    s.dirty = true;
    sqlite3_reset(d->stmt);
    di.flushDrawnSequences();
    if (di.reg.hasTriggers()) fireTriggers(s, di, mark);
}

// The row triggers of the tables the statement changed, row by row in the order of the changes.
// Their own statements come after the statement's in the undo log, so a failure undoes both.
void Statement::fireTriggers(Session::Impl& s, Database::Impl& di, size_t mark)
{
    struct Firing {
        const RowTrigger* trigger;
        TriggerEvent event;
        sqlite3_int64 rowid;
    };
    std::vector<Firing> firings;
    std::set<std::pair<const Held*, sqlite3_int64>> seen;
    // The triggers of a table are looked up again only where the entries pass to another table.
    const Held* table = nullptr;
    std::vector<const RowTrigger*> triggers;
    for (size_t i = mark; i < s.undo.size(); ++i) {
        const UndoEntry& e = s.undo[i];
        if (!e.held) continue;
        if (e.held != table) {
            table = e.held;
            triggers = e.held->db == QLatin1String("main") ? di.reg.triggersOn(e.held->table.toUpper()) : std::vector<const RowTrigger*>();
        }
        if (triggers.empty()) continue;
        const TriggerEvent ev = e.op == SQLITE_INSERT ? TriggerEvent::Insert : e.op == SQLITE_DELETE ? TriggerEvent::Delete : TriggerEvent::Update;
        const sqlite3_int64 rowid = e.op == SQLITE_DELETE ? e.oldKey : e.newKey;
        // A row changed twice by the statement fires once, for its first change.
        if (!seen.emplace(e.held, rowid).second) continue;
        for (const RowTrigger* t : triggers)
            if (t->whenNewSet.isEmpty() || ev != TriggerEvent::Delete) firings.push_back({t, ev, rowid});
    }
    if (firings.empty()) return;
    const quint64 transaction = s.transactionNo;
    try {
        for (const Firing& x : firings) {
            const QString rowid = QString::number(x.rowid);
            if (!x.trigger->whenNewSet.isEmpty() && !newValueSet(*d->session, *x.trigger, rowid)) continue;
            x.trigger->run(*d->session, x.event, rowid);
        }
    } catch (...) {
        di.rollbackTo(s, s.transactionNo == transaction ? mark : 0);
        d->rows = 0;
        throw;
    }
}

namespace {
void appendColumnValue(std::vector<Variant>& row, sqlite3_stmt* st, int i, ColumnType t, const NlsSettings& nls);
}

bool Statement::next()
{
    return next(d->row);
}

bool Statement::next(std::vector<Variant>& row)
{
    // A row handed over is no longer the statement's to give.
    if (&row != &d->row && !d->row.empty()) d->row.clear();
    if (d->serverRows) {
        if (d->atEnd || !server::next(*d->serverRows, *d->tr, d->session->impl().nls, row)) {
            d->atEnd = true;
            return false;
        }
        return true;
    }
    if (d->atEnd || !d->stmt || d->tr->kind != Translation::Kind::Query) return false;
    Session::Impl& s = d->session->impl();
    Database::Impl& di = s.db->impl();
    std::lock_guard<std::recursive_mutex> g(di.mutex);
    if (d->restRead) [[unlikely]]
        return d->nextRead(row);
    if (d->step(s, di, row)) return true;
    d->unlist(di);
    return false;
}

bool Statement::Impl::nextRead(std::vector<Variant>& row)
{
    if (!rest.empty()) {
        row = std::move(rest.front());
        rest.pop_front();
        return true;
    }
    atEnd = true;
    if (restError) std::rethrow_exception(std::exchange(restError, nullptr));
    return false;
}

void Statement::Impl::readRest()
{
    Session::Impl& s = session->impl();
    Database::Impl& di = s.db->impl();
    unlist(di);
    restRead = true;
    try {
        std::vector<Variant> r;
        while (step(s, di, r)) rest.push_back(std::move(r));
    } catch (...) {
        restError = std::current_exception();
    }
    atEnd = false;
}

bool Statement::Impl::step(Session::Impl& s, Database::Impl& di, std::vector<Variant>& row)
{
    // Rows are fetched under the session whose statement it is; the NLS settings were taken at
    // execute and are taken again only when another session stepped in between.
    Session::Impl* prev = di.current;
    di.current = &s;
    if (di.nlsFrom != &s) {
        di.activeNls = s.nls;
        di.nlsFrom = &s;
    }
    // A query fetched from inside an UPDATE (a routine of its SET list) is not that UPDATE.
    const WrittenColumns* updating = std::exchange(di.updating, nullptr);
    Held* updatingHeld = std::exchange(di.updatingHeld, nullptr);
    const Database::Impl::Keeping* keeping = std::exchange(di.keeping, nullptr);
    int rc;
    {
        Impl::Clock clk(s, clock);
        struct Stepping { bool& b; explicit Stepping(bool& f) : b(f) { b = true; } ~Stepping() { b = false; } } stepping(OpenQuery::stepping);
        rc = sqlite3_step(stmt);
    }
    di.updating = updating;
    di.updatingHeld = updatingHeld;
    di.keeping = keeping;
    di.current = prev;
    if (rc == SQLITE_ROW) {
        // The row is read here, under the connection's lock, so values can be taken from any thread.
        // Each value is made where it stays, in the caller's row.
        const auto& cols = tr->columns;
        row.clear();
        row.reserve(cols.size());
        for (size_t i = 0; i < cols.size(); ++i) appendColumnValue(row, stmt, int(i), cols[i].type, s.nls);
        return true;
    }
    atEnd = true;
    if (rc != SQLITE_DONE) {
        unlist(di);
        sqlite3_reset(stmt);
        try {
            di.flushDrawnSequences();
        } catch (const OracleError&) {
            // The statement's own error is the one to report.
        }
        di.raiseSqlite(rc, tr->sql, sql);
    }
    sqlite3_reset(stmt);
    di.flushDrawnSequences();
    return false;
}

bool Statement::reusable() const
{
    if (!d->stmt || d->tr->kind != Translation::Kind::Dml) return false;
    return d->tr->catalogVersion == d->session->impl().db->impl().catalogVersion.load(std::memory_order_acquire);
}

bool Statement::isQuery() const { return d->tr->kind == Translation::Kind::Query; }
int Statement::columnCount() const { return int(d->tr->columns.size()); }
const ColumnInfo& Statement::column(int i) const { return d->tr->columns.at(i); }
const std::vector<ColumnInfo>& Statement::columns() const { return d->tr->columns; }

int Statement::columnIndex(const QString& name) const
{
    const auto& cols = d->tr->columns;
    for (size_t i = 0; i < cols.size(); ++i)
        if (cols[i].name.compare(name, Qt::CaseInsensitive) == 0) return int(i);
    return -1;
}

const Variant& Statement::value(int i) const
{
    static const Variant null;
    if (d->atEnd || i < 0 || i >= int(d->row.size())) return null;
    return d->row[i];
}

namespace {

// One column of the current row as the declared type wants it, added at the row's end.
void appendColumnValue(std::vector<Variant>& row, sqlite3_stmt* st, int i, ColumnType t, const NlsSettings& nls)
{
    switch (sqlite3_column_type(st, i)) {
    case SQLITE_NULL:
        break;
    case SQLITE_INTEGER:
        if (t == ColumnType::Date) {
            row.emplace_back(Variant::Date{double(sqlite3_column_int64(st, i))});
            return;
        }
        row.emplace_back(qint64(sqlite3_column_int64(st, i)));
        return;
    case SQLITE_FLOAT:
        if (t == ColumnType::Date) {
            row.emplace_back(Variant::Date{sqlite3_column_double(st, i)});
            return;
        }
        row.emplace_back(sqlite3_column_double(st, i));
        return;
    case SQLITE_TEXT: {
        const QString s = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)), sqlite3_column_bytes(st, i));
        if (s.isEmpty()) break;
        if (t == ColumnType::Date) {
            try {
                row.push_back(convertBind(Variant(s), ColumnType::Date, nls));
                return;
            } catch (const OracleError&) {
                // Text kept in a date's place is shown as it is.
            }
        }
        row.emplace_back(s);
        return;
    }
    case SQLITE_BLOB:
        row.emplace_back(QByteArray(static_cast<const char*>(sqlite3_column_blob(st, i)), sqlite3_column_bytes(st, i)));
        return;
    }
    row.emplace_back();
}

} // namespace

int Statement::rowsAffected() const { return d->rows; }
QString Statement::translatedSql() const { return d->tr->sql; }
QString Statement::executedSql() const { return d->variant ? d->variant->sql : d->tr->sql; }
const QString& Statement::sql() const { return d->sql; }

} // namespace oracle
