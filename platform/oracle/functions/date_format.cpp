// Date format models of TO_CHAR and TO_DATE, and TRUNC/ROUND of dates.
#include "platform/oracle/functions/format_internal.h"
#include "platform/oracle/functions/oracle_functions.h"

#include "platform/core/datetime.h"

#include <QHash>
#include <QStringList>
#include <cmath>
#include <optional>
#include <vector>

namespace oracle {
namespace detail {

// Turns date values into text and back under a date format model, and cuts or rounds them to a
// unit. A date is a double: whole days from an epoch, with the time of day as the size of the
// fraction, also below zero. splitDate and composeDate convert between that form and a QDate with
// milliseconds, and hold the year limits. toCharDate and toDate take a token list from dateModel,
// cached per thread; DateWriter then appends text token by token, while DateReader collects fields
// and builds the date once the input is consumed. truncDate and roundDate share dateToUnit, which
// looks up one unit name instead of parsing a model.
constexpr qint64 kMsecPerDay = 86400000;

namespace {
// The days of the first and last dates a DATE holds, -4713-01-01 and 9999-12-31, counted as the
// values count them.
const double kFirstDay = double(QDate(-4713, 1, 1).toJulianDay() - korvel::kDateTimeEpochJulianDay);
// Compared with the day number alone, so any time of day on 9999-12-31 is still in range.
const double kLastDay = double(QDate(9999, 12, 31).toJulianDay() - korvel::kDateTimeEpochJulianDay);

// Shared by both conversion directions, so an out-of-range value and an out-of-range result report
// the same ORA-01841.
[[noreturn]] void yearOutOfRange()
{
    throwError(1841, "(full) year must be between -4713 and +9999, and not be 0");
}
} // namespace

// Takes a stored value apart into its calendar day and the milliseconds since that day's midnight.
// The limits are widened by one day because the fraction points away from zero: a time on the
// first day lies below kFirstDay, one on the last day above kLastDay. The test is written as a
// negated conjunction so that NaN, which fails both comparisons, raises too.
void splitDate(double value, QDate& date, qint64& msecOfDay)
{
    // Checked before any conversion: a value far out of range does not fit the day count.
    if (!(value > kFirstDay - 1.0 && value < kLastDay + 1.0))
        yearOutOfRange();
    // Truncation toward zero, not floor, keeps the day right for negative values: -1.25 is day -1
    // at 06:00, where floor would give day -2.
    const double whole = std::trunc(value);
    qint64 days = qint64(whole);
    // Rounds to the nearest millisecond, because a time such as 15:30 has no exact binary fraction
    // of a day and cutting it off could show 15:29:59.
    qint64 ms = qint64(std::llround(std::fabs(value - whole) * double(kMsecPerDay)));
    if (ms >= kMsecPerDay) {
        ms -= kMsecPerDay;
        days += value < 0 ? -1 : 1;
    }
    date = QDate::fromJulianDay(days + korvel::kDateTimeEpochJulianDay);
    msecOfDay = ms;
}

// Lowers the whole text, then raises the first letter of each run of letters and digits, so
// SEGUNDA-FEIRA becomes Segunda-Feira: the hyphen starts a new word.
QString initCap(const QString& s)
{
    QString out = s.toLower();
    bool wordStart = true;
    for (QChar& c : out) {
        if (c.isLetterOrNumber()) {
            if (wordStart)
                c = c.toUpper();
            wordStart = false;
        } else {
            wordStart = true;
        }
    }
    return out;
}

// Builds the stored value from a day and a time, the reverse of splitDate. The time may reach or
// pass 24 hours, which moves the date on: 23:40 rounded to the hour arrives as 86400000 ms and
// becomes midnight of the next day. Callers pass a time that is not negative.
double composeDate(const QDate& date, qint64 msecOfDay)
{
    QDate d = date.addDays(msecOfDay / kMsecPerDay);
    msecOfDay %= kMsecPerDay;
    const double day = double(d.toJulianDay() - korvel::kDateTimeEpochJulianDay);
    // Checked after the carry, since the extra day can itself step past 9999-12-31.
    if (!d.isValid() || day < kFirstDay || day > kLastDay)
        yearOutOfRange();
    const double t = double(msecOfDay) / double(kMsecPerDay);
    // For days before the epoch the time is subtracted, matching the fabs in splitDate: day -1 at
    // 06:00 is -1.25, not -0.75.
    return day >= 0 ? day + t : day - t;
}

} // namespace detail

namespace {

using detail::throwError;

// The elements a model can hold. HH and HH12 are handled alike, and the PM and BC spellings share
// the kinds AM and AD, because the spelling in the model does not decide which half of the day or
// which era is meant.
enum class E {
    Literal, Quoted, FM, FX,
    SYYYY, YCommaYYY, YYYY, YYY, YY, Y, RRRR, RR, IYYY, IYY, IY, I,
    MONTH, MON, MM, RM, DDD, DD, D, DAY, DY,
    HH, HH12, HH24, MI, SS, SSSSS, Q, WW, W, IW, J,
    AM, AMDots, AD, ADDots, CC, SCC
};

// One piece of a parsed model. For an element, text keeps the spelling of the model because
// withCase later takes the case of the output from it.
struct Token {
    E kind;
    QString text;   // a literal's text, or the element as written (its letters' case matters)
};

// Pairs an upper-case spelling with its kind. Several spellings may map to one kind.
struct ElementName {
    const char* name;
    E kind;
};

// Longest names first, so MONTH is not read as MON followed by TH.
const ElementName kElements[] = {
    {"SYYYY", E::SYYYY}, {"SSSSS", E::SSSSS}, {"Y,YYY", E::YCommaYYY}, {"MONTH", E::MONTH},
    {"YYYY", E::YYYY}, {"RRRR", E::RRRR}, {"IYYY", E::IYYY}, {"HH24", E::HH24}, {"HH12", E::HH12},
    {"A.M.", E::AMDots}, {"P.M.", E::AMDots}, {"A.D.", E::ADDots}, {"B.C.", E::ADDots},
    {"YYY", E::YYY}, {"IYY", E::IYY}, {"MON", E::MON}, {"DDD", E::DDD}, {"DAY", E::DAY}, {"SCC", E::SCC},
    {"YY", E::YY}, {"RR", E::RR}, {"IY", E::IY}, {"MM", E::MM}, {"RM", E::RM}, {"DD", E::DD},
    {"DY", E::DY}, {"HH", E::HH}, {"MI", E::MI}, {"SS", E::SS}, {"CC", E::CC}, {"WW", E::WW},
    {"IW", E::IW}, {"AM", E::AM}, {"PM", E::AM}, {"AD", E::AD}, {"BC", E::AD}, {"FM", E::FM},
    {"FX", E::FX},
    {"Y", E::Y}, {"I", E::I}, {"D", E::D}, {"Q", E::Q}, {"W", E::W}, {"J", E::J},
};

// Raised for a model that cannot be parsed and for a TRUNC or ROUND unit that is not known.
[[noreturn]] void formatNotRecognized()
{
    throwError(1821, "date format not recognized");
}

// Splits a model from left to right into tokens; at each letter or digit the first matching entry
// of kElements wins. DD/MM/YYYY gives DD, a literal slash, MM, a literal slash, YYYY. A letter or
// digit that starts no element raises ORA-01821, so plain words must stand in double quotes.
std::vector<Token> parseDateModel(const QString& fmt)
{
    std::vector<Token> tokens;
    // Matching runs on an upper-case copy, while token text is cut from fmt to keep its case.
    const QString u = fmt.toUpper();
    const int n = int(fmt.size());
    int i = 0;
    while (i < n) {
        const QChar c = fmt[i];
        if (c == QLatin1Char('"')) {
            // An opening quote without a closing one makes the whole model invalid. The quotes
            // themselves are not kept.
            const int end = fmt.indexOf(QLatin1Char('"'), i + 1);
            if (end < 0)
                formatNotRecognized();
            tokens.push_back({E::Quoted, fmt.mid(i + 1, end - i - 1)});
            i = end + 1;
            continue;
        }
        if (!c.isLetterOrNumber()) {
            // Neighbouring punctuation and blanks join into one literal, which DateReader compares
            // as a unit under FX. Quoted text stays a token of its own because it is matched by
            // other rules.
            if (!tokens.empty() && tokens.back().kind == E::Literal)
                tokens.back().text += c;
            else
                tokens.push_back({E::Literal, QString(c)});
            ++i;
            continue;
        }
        bool found = false;
        for (const ElementName& e : kElements) {
            const int len = int(qstrlen(e.name));
            if (u.mid(i, len) == QLatin1String(e.name)) {
                tokens.push_back({e.kind, fmt.mid(i, len)});
                i += len;
                found = true;
                break;
            }
        }
        if (!found)
            formatNotRecognized();
    }
    return tokens;
}

// A statement formats every row with the same few models, so each text is parsed once per thread.
const std::vector<Token>& dateModel(const QString& fmt)
{
    // An empty optional records a model that failed to parse, so a bad model repeated for many
    // rows is not parsed again but raises the same error.
    thread_local QHash<QString, std::optional<std::vector<Token>>> cache;
    auto it = cache.constFind(fmt);
    if (it == cache.constEnd()) {
        // Bounds the memory when models are built at run time: at 256 entries the cache is emptied
        // and fills again.
        if (cache.size() >= 256)
            cache.clear();
        std::optional<std::vector<Token>> parsed;
        try {
            parsed = parseDateModel(fmt);
        } catch (const OracleError&) {
        }
        it = cache.insert(fmt, parsed);
    }
    // The returned reference points into the cache, so it must be used up before the next call on
    // this thread, which may clear or rehash the table.
    if (!it->has_value())
        formatNotRecognized();
    return **it;
}

// The names of one date language, in upper case, with the longest length of each list. TO_CHAR
// pads names to that length so that columns line up.
struct Names {
    QStringList months, monthsShort, days, daysShort;   // days from Sunday
    int monthWidth = 0, monthShortWidth = 0, dayWidth = 0, dayShortWidth = 0;
};

// Splits each list at single blanks, so a name must not contain a blank, and the order of the
// words fixes their index: January and Sunday are 0.
Names makeNames(const char* months, const char* monthsShort, const char* days, const char* daysShort)
{
    Names n;
    n.months = QString::fromUtf8(months).split(QLatin1Char(' '));
    n.monthsShort = QString::fromUtf8(monthsShort).split(QLatin1Char(' '));
    n.days = QString::fromUtf8(days).split(QLatin1Char(' '));
    n.daysShort = QString::fromUtf8(daysShort).split(QLatin1Char(' '));
    // Lengths are counted in characters after decoding the UTF-8, so MARÇO counts as 5. In
    // Portuguese the full day names give 13, from SEGUNDA-FEIRA.
    for (const QString& s : n.months)
        n.monthWidth = std::max(n.monthWidth, int(s.size()));
    for (const QString& s : n.monthsShort)
        n.monthShortWidth = std::max(n.monthShortWidth, int(s.size()));
    for (const QString& s : n.days)
        n.dayWidth = std::max(n.dayWidth, int(s.size()));
    for (const QString& s : n.daysShort)
        n.dayShortWidth = std::max(n.dayShortWidth, int(s.size()));
    return n;
}

// Picks the name table by searching the language setting for PORTUGUESE, so BRAZILIAN PORTUGUESE
// matches too; any other language gets English. Both tables are built once and live until the
// program ends, which lets DateWriter keep a reference.
const Names& namesFor(const NlsSettings& nls)
{
    static const Names english = makeNames(
        "JANUARY FEBRUARY MARCH APRIL MAY JUNE JULY AUGUST SEPTEMBER OCTOBER NOVEMBER DECEMBER",
        "JAN FEB MAR APR MAY JUN JUL AUG SEP OCT NOV DEC",
        "SUNDAY MONDAY TUESDAY WEDNESDAY THURSDAY FRIDAY SATURDAY",
        "SUN MON TUE WED THU FRI SAT");
    static const Names portuguese = makeNames(
        "JANEIRO FEVEREIRO MARÇO ABRIL MAIO JUNHO JULHO AGOSTO SETEMBRO OUTUBRO NOVEMBRO DEZEMBRO",
        "JAN FEV MAR ABR MAI JUN JUL AGO SET OUT NOV DEZ",
        "DOMINGO SEGUNDA-FEIRA TERÇA-FEIRA QUARTA-FEIRA QUINTA-FEIRA SEXTA-FEIRA SÁBADO",
        "DOM SEG TER QUA QUI SEX SÁB");
    if (nls.language.contains(QLatin1String("PORTUGUESE"), Qt::CaseInsensitive))
        return portuguese;
    return english;
}

} // namespace

namespace detail {

// NEXT_DAY's day name: the full name or its abbreviation in the date language; what follows a
// valid abbreviation is ignored, as Oracle reads it.
int weekDayNamed(const QString& name, const NlsSettings& nls)
{
    const Names& n = namesFor(nls);
    const QString upper = name.trimmed().toUpper();
    for (int i = 0; i < 7; ++i) {
        // The result follows Qt's numbering, Monday 1 to Sunday 7, although the lists start with
        // Sunday: index 0 becomes 7 and the other indexes already fit.
        if (upper.startsWith(n.daysShort[i]) || upper == n.days[i])
            return i == 0 ? 7 : i;
    }
    throw OracleError(1846, QStringLiteral("not a valid day of the week"));
}

} // namespace detail

namespace {

// A name takes the case of its element: MONTH gives JANEIRO, Month Janeiro, month janeiro.
QString withCase(const QString& upperName, const QString& element)
{
    if (element.isEmpty() || element[0].isLower())
        return upperName.toLower();
    if (element.size() > 1 && element[1].isLower())
        return detail::initCap(upperName);
    return upperName;
}

// Indexed by month minus one, for reading and for writing RM.
const char* const kRomanMonths[] = {"I", "II", "III", "IV", "V", "VI", "VII", "VIII", "IX", "X", "XI", "XII"};

// Day of the week with Sunday as 1, the first day of the week in the module's territories.
int weekDay(const QDate& d)
{
    // Qt counts Monday as 1 and Sunday as 7, so Sunday gives 7 % 7 + 1 = 1 and Saturday 6 + 1 = 7.
    return d.dayOfWeek() % 7 + 1;
}

// Tells readYear whether digits of another field may follow directly. Elements that read rejects,
// such as Q or IW, need no entry.
bool isNumericElement(E k)
{
    switch (k) {
    case E::SYYYY: case E::YCommaYYY: case E::YYYY: case E::YYY: case E::YY: case E::Y:
    case E::RRRR: case E::RR: case E::MM: case E::DDD: case E::DD: case E::D:
    case E::HH: case E::HH12: case E::HH24: case E::MI: case E::SS: case E::SSSSS: case E::J:
        return true;
    default:
        return false;
    }
}

// ---------------------------------------------------------------------------------------------
// TO_DATE

class DateReader {
public:
    DateReader(const QString& input, const NlsSettings& nls) : s_(input), n_(int(input.size())), nls_(nls) {}

    double read(const std::vector<Token>& tokens);

private:
    void skipBlanks()
    {
        while (pos_ < n_ && s_[pos_].isSpace())
            ++pos_;
    }
    int number(int maxWidth, bool fm);
    // A number of at most `width` digits inside its range, else the error Oracle names the field by.
    int field(int width, int low, int high, int code, const char* text)
    {
        // The current FM state is passed on, as it relaxes the exact digit count that FX demands.
        const int v = number(width, fm_);
        if (v < low || v > high)
            throwError(code, text);
        return v;
    }
    // A name of the input read outside FX after the blanks before it.
    int matchNameAfterBlanks(const QStringList& names)
    {
        // Under FX a blank in the input must be covered by the model, so it is not skipped here.
        if (!fx_)
            skipBlanks();
        return matchName(names);
    }
    // The month by its name or its short name (ORA-01843 for neither).
    int monthByName();
    // A two-digit year under the RR rule: the century of today's year, or the one beside it.
    int rrYear(int twoDigits) const;
    // The longest of `names` that the input starts with (case-insensitive); -1 if none.
    int matchName(const QStringList& names);

    void readLiteral(const Token& t);
    void readYear(const Token& t, bool nextNumeric);
    void readMonth(const Token& t);
    void readDay(const Token& t);
    void readTime(const Token& t);
    void readIndicator(const Token& t);
    double dateOfFields();
    // Counts an element of a group and raises on the second one. YYYY and RR share yearSeen_, so a
    // model with both is rejected.
    static void seen(int& counter, int code, const char* text)
    {
        if (++counter > 1)
            throwError(code, text);
    }

    const QString& s_;
    int pos_ = 0;
    int n_;
    const NlsSettings& nls_;
    bool fx_ = false;
    bool fm_ = false;
    int lastDigits_ = 0;   // how many digits the last number() read
    // Taken once at the start of read, so the default year, the default month and the century
    // rules agree even if midnight passes meanwhile.
    QDate today_;
    // The fields read so far, and how often each was given.
    int year_ = 0, month_ = 0, day_ = 0, hour_ = -1, minute_ = 0, second_ = 0;
    // Zero means not given for the date fields, whose range checks start at 1 where they have one.
    // Hour and seconds of the day use -1 instead, because 0 is a valid value there.
    int dayOfYear_ = 0, julian_ = 0, secondsOfDay_ = -1;
    bool yearSet_ = false, hour12_ = false, meridianSet_ = false, pm_ = false, bc_ = false;
    int yearSeen_ = 0, monthSeen_ = 0, daySeen_ = 0, hourSeen_ = 0, minuteSeen_ = 0, secondSeen_ = 0;
};

// Reads up to maxWidth ASCII digits and stops there, which is what splits 20240115 under YYYYMMDD
// into 2024, 01 and 15. At least one digit is required, and no sign is accepted. The widths passed
// in are at most 7, so toInt cannot overflow.
int DateReader::number(int maxWidth, bool fm)
{
    if (!fx_)
        skipBlanks();
    const int start = pos_;
    while (pos_ < n_ && pos_ - start < maxWidth && s_[pos_].unicode() >= '0' && s_[pos_].unicode() <= '9')
        ++pos_;
    if (pos_ == start)
        throwError(1858, "a non-numeric character was found where a numeric was expected");
    // FX demands the full width, so 5 for DD raises unless FM is also on.
    if (fx_ && !fm && pos_ - start < maxWidth)
        throwError(1862, "the numeric value does not match the length of the format item");
    // Lets readYear tell 24 from 0024, which have the same value but mean different years under
    // RRRR.
    lastDigits_ = pos_ - start;
    return s_.mid(start, pos_ - start).toInt();
}

// Tries all names at the current position and keeps the longest hit, so VIII is not taken as V.
// The position moves only on a match, which lets callers try another list afterwards.
int DateReader::matchName(const QStringList& names)
{
    int best = -1;
    int bestLen = 0;
    for (int i = 0; i < names.size(); ++i) {
        const int len = int(names[i].size());
        if (len > bestLen && s_.mid(pos_, len).compare(names[i], Qt::CaseInsensitive) == 0) {
            best = i;
            bestLen = len;
        }
    }
    if (best >= 0)
        pos_ += bestLen;
    return best;
}

int DateReader::monthByName()
{
    const Names& names = namesFor(nls_);
    // Full names go first. With the short ones first, JANEIRO would match JAN and leave EIRO in
    // the input to fail later.
    int m = matchName(names.months);
    if (m < 0)
        m = matchName(names.monthsShort);
    if (m < 0)
        throwError(1843, "not a valid month");
    return m + 1;
}

int DateReader::rrYear(int twoDigits) const
{
    const int cy = today_.year();
    const int century = cy / 100;
    // In 2024, 49 gives 2049 and 50 gives 1950. From the second half of a century it shifts
    // forward: in 2060, 24 gives 2124 and 75 gives 2075.
    if (twoDigits < 50)
        return (cy % 100 < 50 ? century : century + 1) * 100 + twoDigits;
    return (cy % 100 < 50 ? century - 1 : century) * 100 + twoDigits;
}

// Walks the model and the input together. FM and FX are switches that act from their place on and
// toggle back when repeated, so they are handled before the test for the end of the input.
double DateReader::read(const std::vector<Token>& tokens)
{
    today_ = QDate::currentDate();
    for (size_t k = 0; k < tokens.size(); ++k) {
        const Token& t = tokens[k];
        if (t.kind == E::FM) {
            fm_ = !fm_;
            continue;
        }
        if (t.kind == E::FX) {
            fx_ = !fx_;
            continue;
        }
        // Oracle leaves out the rest of the model when the input ends (trailing time fields, mostly).
        if (pos_ >= n_)
            break;
        bool nextNumeric = false;
        // Looks past FM and FX, which consume no input, to the next real token. In YYMMDD the YY
        // has a numeric neighbour; in YY/MM the slash comes first, so it has none.
        for (size_t j = k + 1; j < tokens.size(); ++j) {
            if (tokens[j].kind == E::FM || tokens[j].kind == E::FX)
                continue;
            nextNumeric = isNumericElement(tokens[j].kind);
            break;
        }
        switch (t.kind) {
        case E::Literal: case E::Quoted:
            readLiteral(t);
            break;
        case E::YYYY: case E::RRRR: case E::SYYYY: case E::YCommaYYY: case E::YYY: case E::YY: case E::Y: case E::RR:
            readYear(t, nextNumeric);
            break;
        case E::MM: case E::MON: case E::MONTH: case E::RM:
            readMonth(t);
            break;
        case E::DD: case E::DDD: case E::D: case E::DAY: case E::DY:
            readDay(t);
            break;
        case E::HH: case E::HH12: case E::HH24: case E::MI: case E::SS: case E::SSSSS: case E::J:
            readTime(t);
            break;
        case E::AM: case E::AMDots: case E::AD: case E::ADDots:
            readIndicator(t);
            break;
        // Elements that TO_CHAR can write but that fix no date here, such as Q, WW, IW or CC, end
        // up in this branch.
        default:
            throwError(1820, "format code cannot appear in date input format");
        }
    }
    // Blanks at the end of the input are accepted, also under FX; anything else left over raises.
    skipBlanks();
    if (pos_ < n_)
        throwError(1830, "date format picture ends before converting entire input string");

    return dateOfFields();
}

// A literal of the model: matched exactly under FX, else any punctuation for any other.
void DateReader::readLiteral(const Token& t)
{
    switch (t.kind) {
    case E::Literal:
        if (fx_) {
            if (s_.mid(pos_, t.text.size()) != t.text)
                throwError(1861, "literal does not match format string");
            pos_ += int(t.text.size());
        } else {
            // Any punctuation stands for any other, and punctuation may be left out.
            while (pos_ < n_ && !s_[pos_].isLetterOrNumber())
                ++pos_;
        }
        break;
    // Quoted text must be present even without FX, though letter case is ignored. Blanks before it
    // are not skipped.
    case E::Quoted:
        if (s_.mid(pos_, t.text.size()).compare(t.text, Qt::CaseInsensitive) != 0)
            throwError(1861, "literal does not match format string");
        pos_ += int(t.text.size());
        break;
    default:
        break;
    }
}

void DateReader::readYear(const Token& t, bool nextNumeric)
{
    switch (t.kind) {
    case E::YYYY:
    case E::RRRR:
    case E::SYYYY: {
        seen(yearSeen_, 1812, "year may only be specified once");
        // The minus is only noted here; year_ stays positive until dateOfFields applies the era,
        // so that a sign and a BC indicator go through the same step.
        if (t.kind == E::SYYYY && pos_ < n_ && s_[pos_] == QLatin1Char('-')) {
            bc_ = true;
            ++pos_;
        }
        year_ = number(4, fm_);
        // RRRR given two digits follows the RR rule.
        if (t.kind == E::RRRR && lastDigits_ <= 2)
            year_ = rrYear(year_);
        yearSet_ = true;
        break;
    }
    case E::YCommaYYY: {
        seen(yearSeen_, 1812, "year may only be specified once");
        year_ = number(1, fm_);
        if (pos_ < n_ && s_[pos_] == QLatin1Char(','))
            ++pos_;
        // The part after the comma must have all three digits, since it is added to the thousands:
        // 2,024 is 2 * 1000 + 24.
        const int rest = number(3, fm_);
        if (lastDigits_ == 3)
            year_ = year_ * 1000 + rest;
        else
            throwError(1858, "a non-numeric character was found where a numeric was expected");
        yearSet_ = true;
        break;
    }
    case E::YYY:
    case E::YY:
    case E::Y:
    case E::RR: {
        seen(yearSeen_, 1812, "year may only be specified once");
        const int width = t.kind == E::YYY ? 3 : t.kind == E::Y ? 1 : 2;
        // YY and RR also take a four-digit year when nothing numeric follows at once.
        const bool wide = (t.kind == E::YY || t.kind == E::RR) && !nextNumeric && !fx_;
        const int v = number(wide ? 4 : width, fm_);
        // More digits than the element's width mean the year was written out, so it is used as it
        // stands with no century added.
        if (lastDigits_ > width) {
            year_ = v;
        } else if (t.kind == E::RR) {
            year_ = rrYear(v);
        } else {
            // The missing leading digits come from the current year. In 2024, YY turns 85 into
            // 2000 + 85 = 2085, where RR would give 1985, and Y turns 7 into 2027.
            int modulus = 1;
            for (int i = 0; i < width; ++i)
                modulus *= 10;
            year_ = today_.year() - today_.year() % modulus + v;
        }
        yearSet_ = true;
        break;
    }
    default:
        break;
    }
}

void DateReader::readMonth(const Token& t)
{
    switch (t.kind) {
    case E::MM:
        seen(monthSeen_, 1816, "month may only be specified once");
        if (!fx_)
            skipBlanks();
        // MM also accepts a month name when a letter stands here, which is why blanks are skipped
        // before looking. A number is not range-checked yet: 13 passes and raises ORA-01843 in
        // dateOfFields.
        month_ = pos_ < n_ && s_[pos_].isLetter() ? monthByName() : number(2, fm_);
        break;
    case E::MON:
    case E::MONTH: {
        seen(monthSeen_, 1816, "month may only be specified once");
        if (!fx_)
            skipBlanks();
        month_ = monthByName();
        break;
    }
    case E::RM: {
        seen(monthSeen_, 1816, "month may only be specified once");
        QStringList roman;
        for (const char* r : kRomanMonths)
            roman << QLatin1String(r);
        const int m = matchNameAfterBlanks(roman);
        if (m < 0)
            throwError(1843, "not a valid month");
        month_ = m + 1;
        break;
    }
    default:
        break;
    }
}

// The day of the month or of the year; a day of the week is checked and read past.
void DateReader::readDay(const Token& t)
{
    switch (t.kind) {
    case E::DD:
        seen(daySeen_, 1810, "format code appears twice");
        // Only the outer range is checked here, since month and year may come later in the model;
        // dateOfFields rejects 31 April.
        day_ = field(2, 1, 31, 1847, "day of month must be between 1 and last day of month");
        break;
    case E::DDD:
        dayOfYear_ = field(3, 1, 366, 1848, "day of year must be between 1 and 365 (366 for leap year)");
        break;
    case E::D:
        // The number is discarded: a weekday must be valid in itself but is not compared with the
        // resulting date.
        field(1, 1, 7, 1846, "not a valid day of the week");
        break;
    case E::DAY:
    case E::DY: {
        const Names& names = namesFor(nls_);
        // The full names are tried first so that MONDAY is consumed whole. A failed first try
        // leaves the position after the blanks, so the second need not skip them again.
        if (matchNameAfterBlanks(names.days) < 0 && matchName(names.daysShort) < 0)
            throwError(1846, "not a valid day of the week");
        break;
    }
    default:
        break;
    }
}

void DateReader::readTime(const Token& t)
{
    switch (t.kind) {
    case E::HH:
    case E::HH12:
        seen(hourSeen_, 1813, "hour may only be specified once");
        hour_ = field(2, 1, 12, 1849, "hour must be between 1 and 12");
        // Tells dateOfFields to convert from the 12-hour clock and to allow a meridian indicator.
        hour12_ = true;
        break;
    case E::HH24:
        seen(hourSeen_, 1813, "hour may only be specified once");
        hour_ = field(2, 0, 23, 1850, "hour must be between 0 and 23");
        break;
    case E::MI:
        seen(minuteSeen_, 1810, "format code appears twice");
        minute_ = field(2, 0, 59, 1851, "minutes must be between 0 and 59");
        break;
    case E::SS:
        seen(secondSeen_, 1810, "format code appears twice");
        second_ = field(2, 0, 59, 1852, "seconds must be between 0 and 59");
        break;
    case E::SSSSS:
        // Kept apart from hour, minute and second, which it overrides when the model gives both.
        secondsOfDay_ = field(5, 0, 86399, 1853, "seconds in day must be between 0 and 86399");
        break;
    case E::J:
        julian_ = field(7, 1, 5373484, 1854, "julian date must be between 1 and 5373484");
        break;
    default:
        break;
    }
}

// AM/PM and AD/BC.
void DateReader::readIndicator(const Token& t)
{
    switch (t.kind) {
    case E::AM:
    case E::AMDots: {
        // Dotted and plain spellings are both accepted whichever the model uses. The order of the
        // list matters: the odd indexes 1 and 3 are the PM forms, and the BC forms below.
        const int m = matchNameAfterBlanks({QStringLiteral("A.M."), QStringLiteral("P.M."), QStringLiteral("AM"), QStringLiteral("PM")});
        if (m < 0)
            throwError(1855, "AM/A.M. or PM/P.M. required");
        meridianSet_ = true;
        pm_ = m == 1 || m == 3;
        break;
    }
    case E::AD:
    case E::ADDots: {
        const int m = matchNameAfterBlanks({QStringLiteral("A.D."), QStringLiteral("B.C."), QStringLiteral("AD"), QStringLiteral("BC")});
        if (m < 0)
            throwError(1856, "BC/B.C. or AD/A.D. required");
        bc_ = m == 1 || m == 3;
        break;
    }
    default:
        break;
    }
}

// The date the fields read make: today's year and month where none was read.
double DateReader::dateOfFields()
{
    // Can be decided only after the whole model is read, because the indicator may stand before or
    // after the hour.
    if (meridianSet_ && hour_ >= 0 && !hour12_)
        throwError(1818, "'HH24' precludes use of meridian indicator");

    QDate date;
    // A Julian day fixes the date alone, so year, month and day fields read beside it are ignored.
    if (julian_ > 0) {
        date = QDate::fromJulianDay(julian_);
    } else {
        if (!yearSet_)
            year_ = today_.year();
        if (year_ == 0 || year_ > 9999)
            throwError(1841, "(full) year must be between -4713 and +9999, and not be 0");
        // QDate has no year 0 and takes 1 BC as -1, so negating is enough. The lower limit is left
        // to composeDate.
        if (bc_)
            year_ = -year_;
        // The day of the year wins over month and day. The field check let 366 through, so it is
        // tested again for this year. Day 60 is 29 February in 2024 but 1 March in 2023.
        if (dayOfYear_ > 0) {
            if (dayOfYear_ > QDate(year_, 1, 1).daysInYear())
                throwError(1848, "day of year must be between 1 and 365 (366 for leap year)");
            date = QDate(year_, 1, 1).addDays(dayOfYear_ - 1);
        } else {
            if (month_ == 0)
                month_ = today_.month();
            if (month_ < 1 || month_ > 12)
                throwError(1843, "not a valid month");
            if (day_ == 0)
                day_ = 1;
            // Compared with the length of the actual month, so 29 February passes only in leap
            // years and QDate never gets an impossible day.
            if (day_ > QDate(year_, month_, 1).daysInMonth())
                throwError(1839, "date not valid for month specified");
            date = QDate(year_, month_, day_);
        }
    }
    qint64 seconds;
    if (secondsOfDay_ >= 0) {
        seconds = secondsOfDay_;
    } else {
        int h = hour_ < 0 ? 0 : hour_;
        // 12 % 12 is 0, so 12 AM becomes hour 0, 12 PM hour 12 and 1 PM hour 13. Without an
        // indicator the hour counts as AM.
        if (hour12_)
            h = h % 12 + (pm_ ? 12 : 0);
        seconds = (h * 60 + minute_) * 60 + second_;
    }
    return detail::composeDate(date, seconds * 1000);
}

// ---------------------------------------------------------------------------------------------
// TO_CHAR

// One date written by TO_CHAR: its fields taken apart once, then each element of the model in turn.
class DateWriter {
public:
    DateWriter(double value, const NlsSettings& nls) : names(namesFor(nls))
    {
        detail::splitDate(value, date, ms);
        if (!date.isValid())
            throwError(1841, "(full) year must be between -4713 and +9999, and not be 0");
        year = date.year();
        absYear = std::abs(year);
        month = date.month();
        dayOfMonth = date.day();
        // The time fields are cut, not rounded: milliseconds beyond the full second are dropped,
        // so 59.9 seconds shows as 59 and never as 60.
        hour = int(ms / 3600000);
        minute = int(ms / 60000 % 60);
        second = int(ms / 1000 % 60);
    }

    void write(const Token& t);
    QString out;

private:
    // Pads with zeros to the width unless FM is on. The width is a minimum and cuts nothing, so
    // callers reduce the value first, as YY does with % 100.
    void num(qint64 v, int width)
    {
        out += fm ? QString::number(v) : QStringLiteral("%1").arg(v, width, 10, QLatin1Char('0'));
    }
    // Pads with blanks to the longest name of the language unless FM is on: MAY under MONTH takes
    // 9 characters in English.
    void name(const QString& upper, const QString& element, int width)
    {
        QString text = withCase(upper, element);
        if (!fm && text.size() < width)
            text += QString(width - text.size(), QLatin1Char(' '));
        out += text;
    }

    QDate date;
    qint64 ms = 0;
    int year = 0, absYear = 0, month = 0, dayOfMonth = 0, hour = 0, minute = 0, second = 0;
    const Names& names;
    bool fm = false;
};

void DateWriter::write(const Token& t)
{
    switch (t.kind) {
    case E::Literal:
    case E::Quoted:
        out += t.text;
        break;
    case E::FM:
        fm = !fm;
        break;
    // FX only concerns reading, so it writes nothing.
    case E::FX:
        break;
    case E::SYYYY:
        out += year < 0 ? QLatin1Char('-') : QLatin1Char(' ');
        num(absYear, 4);
        break;
    case E::YYYY:
    case E::RRRR:
        // Written without a sign, so a year BC looks like one AD unless the model also has an era
        // or uses SYYYY.
        num(absYear, 4);
        break;
    case E::YCommaYYY:
        // The last three digits keep their zeros even under FM, as the comma needs them: 2024
        // gives 2,024.
        out += QStringLiteral("%1,%2").arg(absYear / 1000).arg(absYear % 1000, 3, 10, QLatin1Char('0'));
        break;
    case E::YYY:
        num(absYear % 1000, 3);
        break;
    case E::YY:
    case E::RR:
        num(absYear % 100, 2);
        break;
    case E::Y:
        num(absYear % 10, 1);
        break;
    case E::IYYY:
    case E::IYY:
    case E::IY:
    case E::I: {
        int isoYear = 0;
        // The ISO year differs from the calendar year around New Year: 2024-12-30 lies in week 1
        // of 2025, so IYYY writes 2025 and IY 25.
        date.weekNumber(&isoYear);
        const int width = t.kind == E::IYYY ? 4 : t.kind == E::IYY ? 3 : t.kind == E::IY ? 2 : 1;
        int modulus = 1;
        for (int i = 0; i < width; ++i)
            modulus *= 10;
        num(std::abs(isoYear) % modulus, width);
        break;
    }
    case E::MM:
        num(month, 2);
        break;
    case E::MON:
        name(names.monthsShort[month - 1], t.text, names.monthShortWidth);
        break;
    case E::MONTH:
        name(names.months[month - 1], t.text, names.monthWidth);
        break;
    case E::RM:
        // The width 4 is the length of VIII, the longest numeral.
        name(QLatin1String(kRomanMonths[month - 1]), t.text, 4);
        break;
    case E::DD:
        num(dayOfMonth, 2);
        break;
    case E::DDD:
        num(date.dayOfYear(), 3);
        break;
    case E::D:
        num(weekDay(date), 1);
        break;
    case E::DAY:
        name(names.days[weekDay(date) - 1], t.text, names.dayWidth);
        break;
    case E::DY:
        name(names.daysShort[weekDay(date) - 1], t.text, names.dayShortWidth);
        break;
    case E::HH:
    case E::HH12:
        // Hours 0 and 12 both show as 12, and 13 as 01.
        num(hour % 12 == 0 ? 12 : hour % 12, 2);
        break;
    case E::HH24:
        num(hour, 2);
        break;
    case E::MI:
        num(minute, 2);
        break;
    case E::SS:
        num(second, 2);
        break;
    case E::SSSSS:
        num(ms / 1000, 5);
        break;
    case E::Q:
        num((month - 1) / 3 + 1, 1);
        break;
    case E::WW:
        // These weeks are runs of seven days from 1 January whatever its weekday, so 8 January
        // opens week 2. W counts the same way from the first of the month, while IW uses ISO weeks
        // starting on Monday.
        num((date.dayOfYear() - 1) / 7 + 1, 2);
        break;
    case E::W:
        num((dayOfMonth - 1) / 7 + 1, 1);
        break;
    case E::IW:
        num(date.weekNumber(), 2);
        break;
    case E::J:
        num(date.toJulianDay(), 7);
        break;
    case E::AM:
        out += withCase(hour < 12 ? QStringLiteral("AM") : QStringLiteral("PM"), t.text);
        break;
    case E::AMDots:
        out += withCase(hour < 12 ? QStringLiteral("A.M.") : QStringLiteral("P.M."), t.text);
        break;
    case E::AD:
        out += withCase(year > 0 ? QStringLiteral("AD") : QStringLiteral("BC"), t.text);
        break;
    case E::ADDots:
        out += withCase(year > 0 ? QStringLiteral("A.D.") : QStringLiteral("B.C."), t.text);
        break;
    case E::CC:
        // A century ends with its hundredth year: 2000 gives 2099 / 100 = 20 and 2001 gives 21.
        num((absYear + 99) / 100, 2);
        break;
    case E::SCC:
        out += year < 0 ? QLatin1Char('-') : QLatin1Char(' ');
        num((absYear + 99) / 100, 2);
        break;
    }
}

QString formatDate(double value, const std::vector<Token>& tokens, const NlsSettings& nls)
{
    DateWriter w(value, nls);
    for (const Token& t : tokens)
        w.write(t);
    return w.out;
}

// ---------------------------------------------------------------------------------------------
// TRUNC and ROUND of dates

enum class Unit { Century, Year, IsoYear, Quarter, Month, Week, IsoWeek, MonthWeek, Day, WeekStart, Hour, Minute };

// Maps the whole text to one unit, ignoring case and outer blanks. It has its own table because
// YEAR and SYEAR are valid here but are no elements of a model. Combinations such as HH:MI match
// nothing and raise ORA-01821.
Unit dateUnit(const QString& fmt)
{
    static const struct { const char* name; Unit unit; } table[] = {
        {"CC", Unit::Century}, {"SCC", Unit::Century},
        {"SYYYY", Unit::Year}, {"YYYY", Unit::Year}, {"YEAR", Unit::Year}, {"SYEAR", Unit::Year},
        {"YYY", Unit::Year}, {"YY", Unit::Year}, {"Y", Unit::Year}, {"RRRR", Unit::Year}, {"RR", Unit::Year},
        {"IYYY", Unit::IsoYear}, {"IYY", Unit::IsoYear}, {"IY", Unit::IsoYear}, {"I", Unit::IsoYear},
        {"Q", Unit::Quarter},
        {"MONTH", Unit::Month}, {"MON", Unit::Month}, {"MM", Unit::Month}, {"RM", Unit::Month},
        {"WW", Unit::Week}, {"IW", Unit::IsoWeek}, {"W", Unit::MonthWeek},
        {"DDD", Unit::Day}, {"DD", Unit::Day}, {"J", Unit::Day},
        {"DAY", Unit::WeekStart}, {"DY", Unit::WeekStart}, {"D", Unit::WeekStart},
        {"HH", Unit::Hour}, {"HH12", Unit::Hour}, {"HH24", Unit::Hour},
        {"MI", Unit::Minute},
    };
    const QString u = fmt.trimmed().toUpper();
    for (const auto& e : table) {
        if (u == QLatin1String(e.name))
            return e.unit;
    }
    formatNotRecognized();
}

// 4 January always lies in ISO week 1, so its Monday opens the ISO year. For 2025 it is a
// Saturday, and five days back gives 2024-12-30.
QDate isoYearStart(int isoYear)
{
    const QDate jan4(isoYear, 1, 4);
    return jan4.addDays(1 - jan4.dayOfWeek());
}

// Finds the start of the unit that holds the date and, when rounding, moves to the next start from
// the middle of the unit on. Results go through composeDate, so rounding up past 9999-12-31 raises
// ORA-01841.
double dateToUnit(double value, const QString& fmt, bool round)
{
    QDate d;
    qint64 ms;
    detail::splitDate(value, d, ms);
    const int y = d.year();
    const double elapsedOfDay = double(ms) / double(detail::kMsecPerDay);
    // Weeks round up from their middle, Wednesday noon for a week that starts on Sunday.
    auto weekFrom = [&](const QDate& start) {
        const double elapsed = double(start.daysTo(d)) + elapsedOfDay;
        return detail::composeDate(round && elapsed >= 3.5 ? start.addDays(7) : start, 0);
    };
    switch (dateUnit(fmt)) {
    case Unit::Century: {
        // Centuries start in years ending in 01: 2024 gives 2001. Rounding goes up from the 51st
        // year, so 2051 gives 2101.
        const int start = ((y - 1) / 100) * 100 + 1;
        const bool up = round && (y - 1) % 100 >= 50;
        return detail::composeDate(QDate(up ? start + 100 : start, 1, 1), 0);
    }
    case Unit::Year:
        return detail::composeDate(QDate(round && d.month() >= 7 ? y + 1 : y, 1, 1), 0);
    case Unit::IsoYear: {
        int isoYear = 0;
        d.weekNumber(&isoYear);
        // The turning point is 1 July of the ISO year, not of the calendar year of d, which can
        // differ around New Year.
        const bool up = round && d >= QDate(isoYear, 7, 1);
        return detail::composeDate(isoYearStart(up ? isoYear + 1 : isoYear), 0);
    }
    case Unit::Quarter: {
        const int first = ((d.month() - 1) / 3) * 3 + 1;
        const int inQuarter = d.month() - first;
        // Goes up from the 16th of the quarter's second month: 16 May gives 1 July, 15 May gives 1
        // April. addMonths carries the year, so 16 November gives 1 January.
        const bool up = round && (inQuarter == 2 || (inQuarter == 1 && d.day() >= 16));
        return detail::composeDate(QDate(y, first, 1).addMonths(up ? 3 : 0), 0);
    }
    case Unit::Month:
        return detail::composeDate(QDate(y, d.month(), 1).addMonths(round && d.day() >= 16 ? 1 : 0), 0);
    case Unit::Week:
        // The week starts on the weekday of 1 January: 10 January has (10 - 1) / 7 * 7 = 7, so it
        // goes back to 8 January.
        return weekFrom(QDate(y, 1, 1).addDays(((d.dayOfYear() - 1) / 7) * 7));
    case Unit::IsoWeek:
        return weekFrom(d.addDays(1 - d.dayOfWeek()));
    case Unit::MonthWeek:
        // The same from the first of the month: the 20th goes back to the 15th.
        return weekFrom(QDate(y, d.month(), 1).addDays(((d.day() - 1) / 7) * 7));
    case Unit::WeekStart:
        return weekFrom(d.addDays(-(weekDay(d) - 1)));
    case Unit::Day:
        return detail::composeDate(round && ms >= detail::kMsecPerDay / 2 ? d.addDays(1) : d, 0);
    case Unit::Hour: {
        qint64 start = ms - ms % 3600000;
        // From half past the hour the start moves on, and at 23:30 it reaches 24 hours, which
        // composeDate turns into the next day.
        if (round && ms % 3600000 >= 1800000)
            start += 3600000;
        return detail::composeDate(d, start);
    }
    case Unit::Minute: {
        qint64 start = ms - ms % 60000;
        if (round && ms % 60000 >= 30000)
            start += 60000;
        return detail::composeDate(d, start);
    }
    }
    // Each unit has a case that returns, so this only closes the function for the compiler.
    formatNotRecognized();
}

} // namespace

namespace detail {

double truncDate(double value, const QString& fmt)
{
    return dateToUnit(value, fmt, false);
}

double roundDate(double value, const QString& fmt)
{
    return dateToUnit(value, fmt, true);
}

} // namespace detail

// Writes a value under the given model, or under the session's date format when fmt is empty.
QString toCharDate(double tdatetime, const QString& fmt, const NlsSettings& nls)
{
    // The text of the last date written, by its model and settings: SYSDATE's text is asked again
    // by every row and statement of its second (an audit column written from a loop).
    struct Last {
        bool set = false;
        double value = 0;
        QString model, language;
        QChar decimalChar, groupChar;
        QString text;
    };
    thread_local Last last;
    const QString& model = fmt.isEmpty() ? nls.dateFormat : fmt;
    // Everything that can change the text must be part of this comparison; a setting left out
    // would bring back stale text. The set flag keeps the initial value 0 from passing as a real
    // entry.
    if (last.set && last.value == tdatetime && last.model == model && last.language == nls.language && last.decimalChar == nls.decimalChar
        && last.groupChar == nls.groupChar)
        return last.text;
    QString text = formatDate(tdatetime, dateModel(model), nls);
    // Stored only after formatting succeeded, so a call that raises leaves the previous entry
    // intact.
    last = {true, tdatetime, model, nls.language, nls.decimalChar, nls.groupChar, text};
    return text;
}

double toDate(const QString& text, const QString& fmt, const NlsSettings& nls)
{
    // The reader is a temporary that lives to the end of this expression, as do the references it
    // holds and the cached model, since nothing in read asks dateModel for another.
    return DateReader(text, nls).read(dateModel(fmt.isEmpty() ? nls.dateFormat : fmt));
}

} // namespace oracle
