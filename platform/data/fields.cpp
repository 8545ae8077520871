// Fields and parameters: values by type, conversions and display texts.
#include "platform/data/db.h"

#include <cmath>

namespace korvel {

// The enum value is the index into the table, so the names must stand in the order of TFieldType,
// and a new type needs its name at the same position. The range is not checked here: type has to
// be one the table covers.
const char* FieldTypeName(TFieldType type)
{
    static const char* names[] = {"Unknown", "String", "Smallint", "Integer", "Word", "Boolean", "Float",
                                  "Currency", "BCD", "Date", "Time", "DateTime", "Bytes", "Blob", "Memo",
                                  "Largeint", "FixedChar", "WideString", "OraBlob", "OraClob", "FMTBcd"};
    return names[int(type)];
}

namespace {

// Memo and OraClob count as text here, so their values are held as strings, while TField::IsBlob
// groups the same two with the blobs.
bool isTextType(TFieldType t)
{
    return t == ftString || t == ftFixedChar || t == ftWideString || t == ftMemo || t == ftOraClob;
}
bool isIntegerType(TFieldType t) { return t == ftSmallint || t == ftInteger || t == ftWord || t == ftLargeint; }
bool isFloatType(TFieldType t) { return t == ftFloat || t == ftBCD || t == ftFMTBcd; }
bool isDateType(TFieldType t) { return t == ftDate || t == ftTime || t == ftDateTime; }
bool isBlobType(TFieldType t) { return t == ftBlob || t == ftOraBlob || t == ftBytes; }

[[noreturn]] void conversionError(const QString& text, const char* what)
{
    throw EDatabaseError(QStringLiteral("'%1' is not a valid %2").arg(text, QLatin1String(what)));
}

double textToFloat(const QString& text)
{
    double v = 0;
    if (TryStrToFloat(text, v))
        return v;
    bool ok = false;
    v = text.trimmed().toDouble(&ok);
    if (!ok)
        conversionError(text, "floating point value");
    return v;
}

TDateTime textToDate(const QString& text)
{
    try {
        return Variant(text).AsDateTime();
    } catch (const VariantError&) {
        conversionError(text, "date and time");
    }
}

} // namespace

namespace {

// A value already of the field's own kind is what the conversions would make of it.
bool alreadyStored(TFieldType type, const Variant& value)
{
    switch (value.type()) {
    case Variant::Type::Null: return true;
    // Empty text is excluded because NormalizeFieldValue has to turn it into Null.
    case Variant::Type::String: return isTextType(type) && !value.AsString().isEmpty();
    case Variant::Type::Double: return isFloatType(type);
    case Variant::Type::Integer: return isIntegerType(type);
    default: return false;
    }
}

} // namespace

// Gives the same result as NormalizeFieldValue without copying a value that already fits. Integer
// 5 for an ftFloat field is replaced by a floating 5 right here; integer 5 for a text field leaves
// the switch and goes through the full conversion.
void NormalizeFieldValueInPlace(TFieldType type, Variant& value)
{
    // The kinds a row read brings, told apart once: whole numbers of a floating field are most
    // of what needs changing.
    switch (value.type()) {
    case Variant::Type::Null: return;
    case Variant::Type::Double:
        if (isFloatType(type))
            return;
        break;
    case Variant::Type::Integer:
        if (isIntegerType(type))
            return;
        if (isFloatType(type)) {
            value = Variant(value.AsFloat());
            return;
        }
        break;
    default: break;
    }
    if (!alreadyStored(type, value))
        value = NormalizeFieldValue(type, value);
}

// Brings a value to the kind its field type stores, one branch per group of types. Null stays
// Null, empty text in a text field and empty bytes become Null, and so does blank text for number,
// currency and date types. Text that cannot be read as a number or date throws EDatabaseError.
Variant NormalizeFieldValue(TFieldType type, const Variant& value)
{
    if (alreadyStored(type, value))
        return value;
    if (isTextType(type)) {
        const QString s = value.AsString();
        // The test is for empty, not blank: a text field keeps a value made of spaces.
        return s.isEmpty() ? Variant() : Variant(s);
    }
    if (isIntegerType(type)) {
        if (value.type() == Variant::Type::String) {
            const QString s = value.AsString().trimmed();
            if (s.isEmpty())
                return Variant();
            bool ok = false;
            // Whole numbers are read as 64-bit integers first, since a double holds them all
            // exactly only up to 2 to the 53rd. Other numeric text is rounded by nearbyint, which
            // in the default rounding mode takes halves to the even neighbour: 2.5 gives 2 and 3.5
            // gives 4.
            const qint64 n = s.toLongLong(&ok);
            if (ok)
                return Variant(n);
            return Variant(qint64(std::nearbyint(textToFloat(s))));
        }
        return Variant(value.AsInteger());
    }
    if (isFloatType(type)) {
        if (value.type() == Variant::Type::String) {
            const QString s = value.AsString();
            if (s.trimmed().isEmpty())
                return Variant();
            return Variant(textToFloat(s));
        }
        return Variant(value.AsFloat());
    }
    if (type == ftCurrency) {
        if (value.type() == Variant::Type::String) {
            const QString s = value.AsString();
            if (s.trimmed().isEmpty())
                return Variant();
            return Variant::FromCurrency(textToFloat(s));
        }
        return Variant::FromCurrency(value.AsFloat());
    }
    if (isDateType(type)) {
        if (value.type() == Variant::Type::String) {
            const QString s = value.AsString();
            if (s.trimmed().isEmpty())
                return Variant();
            return Variant::FromDate(textToDate(s));
        }
        return Variant::FromDate(value.AsDateTime());
    }
    if (type == ftBoolean)
        return Variant(value.AsBoolean());
    if (isBlobType(type)) {
        const QByteArray b = value.AsBytes();
        return b.isEmpty() ? Variant() : Variant(b);
    }
    return value;
}

// Format strings of the original: up to three sections (positive;negative;zero), '0' and '#'
// digit places, ',' anywhere before the point asks for thousands separators, '.' the decimal point,
// quoted text kept as it is.
QString FormatFloat(const QString& format, double value)
{
    if (format.isEmpty())
        return FloatToStr(value);
    // Splits at semicolons outside quotes. The quote characters stay in the sections, because the
    // later passes need them to tell literal text from placeholders.
    QStringList sections;
    {
        QString cur;
        QChar quote;
        for (QChar c : format) {
            if (!quote.isNull()) {
                cur += c;
                if (c == quote) quote = QChar();
                continue;
            }
            if (c == QLatin1Char('"') || c == QLatin1Char('\'')) { quote = c; cur += c; continue; }
            if (c == QLatin1Char(';')) { sections.append(cur); cur.clear(); continue; }
            cur += c;
        }
        sections.append(cur);
    }
    QString section = sections[0];
    bool negativeSection = false;
    if (value < 0 && sections.size() > 1 && !sections[1].isEmpty()) {
        section = sections[1];
        // The negative section brings its own sign, so the minus is left out further down: -5 with
        // 0;(0) gives (5).
        negativeSection = true;
    }
    if (value == 0 && sections.size() > 2 && !sections[2].isEmpty())
        section = sections[2];

    // Analyse the digit placeholders.
    int intZeros = 0, intPlaces = 0, decZeros = 0, decPlaces = 0;
    bool thousands = false, seenPoint = false;
    int firstPh = -1, lastPh = -1;
    {
        QChar quote;
        for (int i = 0; i < section.size(); ++i) {
            const QChar c = section[i];
            if (!quote.isNull()) { if (c == quote) quote = QChar(); continue; }
            if (c == QLatin1Char('"') || c == QLatin1Char('\'')) { quote = c; continue; }
            if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
                if (firstPh < 0) firstPh = i;
                lastPh = i;
                // decPlaces is the number of decimals to round to, decZeros the place of the last
                // 0 after the point, up to which trailing zeros are kept. 0.0# gives two places
                // and one kept zero, so 1.5 prints as 1.5 and 2 as 2.0.
                if (seenPoint) { ++decPlaces; if (c == QLatin1Char('0')) decZeros = decPlaces; }
                else { ++intPlaces; if (c == QLatin1Char('0')) ++intZeros; else if (intZeros) ++intZeros; }
            } else if (c == QLatin1Char('.') && !seenPoint) {
                seenPoint = true;
                if (firstPh < 0) firstPh = i;
                lastPh = i;
            } else if (c == QLatin1Char(',') && !seenPoint) {
                thousands = true;
                if (firstPh < 0) firstPh = i;
                lastPh = i;
            }
        }
    }
    // Count the integer zeros properly: zeros from the first '0' before the point to the point.
    {
        // A # after the first 0 counts as a zero as well: 0# asks for two digits, so 5 prints as
        // 05. Commas are passed over, so 0,000 asks for four digits.
        intZeros = 0;
        bool counting = false;
        QChar quote;
        for (int i = 0; i < section.size(); ++i) {
            const QChar c = section[i];
            if (!quote.isNull()) { if (c == quote) quote = QChar(); continue; }
            if (c == QLatin1Char('"') || c == QLatin1Char('\'')) { quote = c; continue; }
            if (c == QLatin1Char('.')) break;
            if (c == QLatin1Char('0')) counting = true;
            if (counting && (c == QLatin1Char('0') || c == QLatin1Char('#'))) ++intZeros;
        }
    }
    const double a = std::fabs(value);
    // Rounding happens here, on the value without its sign. With #,##0.00 the value 1234.5 becomes
    // 1234.50, is split into 1234 and 50, and has its whole part grouped as 1,234 before the
    // decimals are joined on again.
    QString digits = QString::number(a, 'f', decPlaces);
    QString intPart = digits, decPart;
    const int dot = digits.indexOf(QLatin1Char('.'));
    if (dot >= 0) { intPart = digits.left(dot); decPart = digits.mid(dot + 1); }
    // A lone zero before the point is dropped when the format has no 0 there: with #.## the value
    // 0.5 becomes 0.50 and ends as .5, since the trailing zero is removed below as well.
    if (intPart == QLatin1String("0") && intZeros == 0) intPart.clear();
    while (intPart.size() < intZeros) intPart.prepend(QLatin1Char('0'));
    while (decPart.size() > decZeros && decPart.endsWith(QLatin1Char('0'))) decPart.chop(1);
    const FormatSettings& fs = DefaultFormatSettings();
    if (thousands && intPart.size() > 3) {
        QString grouped;
        int n = 0;
        for (int i = intPart.size() - 1; i >= 0; --i) {
            grouped.prepend(intPart[i]);
            if (++n % 3 == 0 && i > 0) grouped.prepend(fs.ThousandSeparator);
        }
        intPart = grouped;
    }
    QString number = intPart;
    if (!decPart.isEmpty()) number += fs.DecimalSeparator + decPart;
    // Tests the rounded digits, not the value, so that -0.004 with 0.00 prints as 0.00 without a
    // minus.
    const bool isZero = digits.count(QLatin1Char('0')) + digits.count(QLatin1Char('.')) == digits.size();
    if (value < 0 && !negativeSection && !isZero) number.prepend(QLatin1Char('-'));

    // Put literal text of the section around the number.
    QString out;
    QChar quote;
    bool numberWritten = false;
    for (int i = 0; i < section.size(); ++i) {
        const QChar c = section[i];
        if (!quote.isNull()) {
            if (c == quote) quote = QChar(); else out += c;
            continue;
        }
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) { quote = c; continue; }
        // The whole placeholder span yields the number once, at its first character. Unquoted
        // characters inside the span are dropped; quoted ones have been handled above and are
        // kept.
        if (firstPh >= 0 && i >= firstPh && i <= lastPh) {
            if (!numberWritten) { out += number; numberWritten = true; }
            continue;
        }
        out += c;
    }
    // A section without placeholders still shows the number, after its literal text.
    if (!numberWritten) out += number;
    return out;
}

// ---------------------------------------------------------------------------------------------

void TParam::SetDataType(TFieldType type)
{
    // Changes the type alone: a value already held stays as it is and is converted by BindValue.
    dataType_ = type;
}

void TParam::SetValue(const Variant& value)
{
    SetValue(Variant(value));
}

void TParam::SetValue(Variant&& value)
{
    // An untyped parameter takes its type from the first value that is not Null and then keeps it:
    // after the integer 5, the text 7 is still bound as an integer. The type has to be read before
    // value is moved from.
    if (dataType_ == ftUnknown) {
        switch (value.type()) {
        case Variant::Type::Integer: dataType_ = ftInteger; break;
        case Variant::Type::Double: dataType_ = ftFloat; break;
        case Variant::Type::Currency: dataType_ = ftCurrency; break;
        case Variant::Type::String: dataType_ = ftString; break;
        case Variant::Type::Date: dataType_ = ftDateTime; break;
        case Variant::Type::Boolean: dataType_ = ftBoolean; break;
        case Variant::Type::Bytes: dataType_ = ftBlob; break;
        case Variant::Type::Null: break;
        }
    }
    value_ = std::move(value);
    bound_ = true;
}

void TParam::Assign(const TParam& other)
{
    name_ = other.name_;
    dataType_ = other.dataType_;
    paramType_ = other.paramType_;
    value_ = other.value_;
    bound_ = other.bound_;
}

// Converts on the way out and leaves value_ as it was given, so after a change of type the
// conversion starts from the given value again. Text that does not fit a number or date type
// throws here, not in SetValue.
Variant TParam::BindValue() const
{
    if (value_.IsNull() || dataType_ == ftUnknown)
        return value_;
    return NormalizeFieldValue(dataType_, value_);
}

TParam* TParams::Items(int index) const
{
    if (index < 0 || index >= Count())
        throw EDatabaseError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return items_[index].get();
}

bool SameName(const QString& a, const QString& b)
{
    if (a.size() != b.size())
        return false;
    // Most names are compared with themselves as written: that compare is a block compare.
    if (a == b)
        return true;
    for (qsizetype i = 0; i < a.size(); ++i) {
        const char16_t x = a[i].unicode(), y = b[i].unicode();
        if (x == y)
            continue;
        if (x >= 128 || y >= 128)
            return a.compare(b, Qt::CaseInsensitive) == 0;
        // Setting bit 0x20 turns A (0x41) into a (0x61). The range test is needed because other
        // pairs differ in that bit as well, such as @ (0x40) and the backquote (0x60), and those
        // are different characters.
        const char16_t lx = x | 0x20;
        if (lx != (y | 0x20) || lx < u'a' || lx > u'z')
            return false;
    }
    return true;
}

TParam* TParams::FindParam(const QString& name) const
{
    // Names are unique without regard to case, so the name as written, when it is there, is the
    // one a case-blind search finds; it is looked for first, the cheap way.
    for (const auto& p : items_)
        if (p->name_ == name)
            return p.get();
    for (const auto& p : items_)
        if (SameName(p->name_, name))
            return p.get();
    return nullptr;
}

TParam* TParams::ParamByName(const QString& name) const
{
    TParam* p = FindParam(name);
    if (!p)
        throw EDatabaseError(QStringLiteral("Parameter '%1' not found").arg(name));
    return p;
}

TParam* TParams::CreateParam(TFieldType type, const QString& name, TParamType paramType)
{
    auto p = std::make_unique<TParam>(name, paramType);
    p->SetDataType(type);
    items_.push_back(std::move(p));
    // revision_ rises when the list itself changes, as in Assign and Rebuild, but not when
    // AssignValues copies into existing parameters.
    ++revision_;
    return items_.back().get();
}

// Matches by name without regard to case and copies type and bound state along with the value.
// Parameters the other list lacks keep what they have, and those found only in the other list are
// not added.
void TParams::AssignValues(const TParams& other)
{
    for (const auto& p : items_)
        if (TParam* o = other.FindParam(p->Name()))
            p->Assign(*o);
}

// Builds new TParam objects, so the two lists share none, and pointers to the old parameters are
// no longer valid.
void TParams::Assign(const TParams& other)
{
    items_.clear();
    ++revision_;
    for (const auto& o : other.items_) {
        auto p = std::make_unique<TParam>();
        p->Assign(*o);
        items_.push_back(std::move(p));
    }
}

// Makes the list follow names in their order, carrying over the old parameter of the same name
// with its type and value. With A and B in the list and the names b and C, B is moved over and
// renamed b, C is created as an input parameter, and A is destroyed.
void TParams::Rebuild(const QStringList& names)
{
    std::vector<std::unique_ptr<TParam>> next;
    for (const QString& n : names) {
        std::unique_ptr<TParam> p;
        // A slot already moved from is empty and is skipped, so one old parameter cannot serve two
        // names.
        for (auto& old : items_)
            if (old && old->Name().compare(n, Qt::CaseInsensitive) == 0) {
                p = std::move(old);
                break;
            }
        if (!p)
            p = std::make_unique<TParam>(n, ptInput);
        p->SetName(n);
        next.push_back(std::move(p));
    }
    items_ = std::move(next);
    ++revision_;
}

// ---------------------------------------------------------------------------------------------

TField::TField(TDataSet* dataSet, const QString& fieldName, TFieldType type, TFieldKind kind, int size)
    : dataSet_(dataSet), fieldName_(fieldName), dataType_(type), kind_(kind), size_(size)
{
    setObjectName(fieldName);
}

TField::~TField() = default;

int TField::Index() const { return slot_; }

TDataSet* TField::LookupDataSet() const
{
    return static_cast<TDataSet*>(lookupDataSet_.data());
}

void TField::SetLookupDataSet(TDataSet* ds)
{
    lookupDataSet_ = ds;
}

bool TField::IsBlob() const
{
    return dataType_ == ftBlob || dataType_ == ftMemo || dataType_ == ftOraBlob || dataType_ == ftOraClob;
}

void TField::SetDisplayFormat(const QString& v)
{
    // The same format again changes nothing the controls show.
    if (displayFormat_ == v)
        return;
    displayFormat_ = v;
    if (dataSet_)
        dataSet_->DataEvent(deLayoutChange);
}

// The value comes from the dataset, which looks it up for this field; a field without a dataset
// reads as Null.
Variant TField::Value() const
{
    return dataSet_ ? dataSet_->fieldValue(this) : Variant();
}

// The SetAs methods end here. The value is normalized before setFieldValue is called, so a failed
// conversion throws before the dataset is given anything.
void TField::SetValue(const Variant& value)
{
    if (!dataSet_)
        throw EDatabaseError(QStringLiteral("Field '%1' has no dataset").arg(fieldName_));
    dataSet_->setFieldValue(this, NormalizeFieldValue(dataType_, value));
}

bool TField::Modified() const
{
    return dataSet_ && dataSet_->fieldModified(this);
}

Variant TField::OldValue() const
{
    return dataSet_ ? dataSet_->OldValueOf(this) : Variant();
}

// Leaves the display format and OnGetText to DisplayText. Null gives an empty string, bytes are
// read as UTF-8, and a date-time gets the Variant's own text.
QString TField::AsString() const
{
    const Variant v = Value();
    if (v.IsNull())
        return QString();
    if (dataType_ == ftDate)
        return FormatDateTime(DefaultFormatSettings().ShortDateFormat, v.AsFloat());
    if (dataType_ == ftTime)
        return FormatDateTime(DefaultFormatSettings().LongTimeFormat, v.AsFloat());
    if (dataType_ == ftBoolean)
        return v.AsBoolean() ? QStringLiteral("True") : QStringLiteral("False");
    if (isBlobType(dataType_))
        return QString::fromUtf8(v.AsBytes());
    return v.AsString();
}

void TField::SetAsString(const QString& v)
{
    // Spaces are a value for text and blob fields, whereas the test below makes blank input Null
    // for the other types.
    if (isTextType(dataType_) || isBlobType(dataType_)) {
        SetValue(v.isEmpty() ? Variant() : Variant(v));
        return;
    }
    if (v.trimmed().isEmpty()) {
        SetValue(Variant());
        return;
    }
    // Takes true, t, false and f in either case. Digits and other words are refused, though
    // AsBoolean accepts more when it reads text.
    if (dataType_ == ftBoolean) {
        const QString t = v.trimmed();
        if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || t.compare(QLatin1String("t"), Qt::CaseInsensitive) == 0)
            SetValue(true);
        else if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0 || t.compare(QLatin1String("f"), Qt::CaseInsensitive) == 0)
            SetValue(false);
        else
            conversionError(v, "boolean value");
        return;
    }
    // Stricter than SetValue with a string: 2.5 is refused here, while NormalizeFieldValue would
    // round it.
    if (isIntegerType(dataType_)) {
        bool ok = false;
        const qint64 n = v.trimmed().toLongLong(&ok);
        if (!ok)
            conversionError(v, "integer value");
        SetValue(n);
        return;
    }
    if (isDateType(dataType_)) {
        SetValue(Variant::FromDate(textToDate(v)));
        return;
    }
    SetValue(textToFloat(v));
}

// Null reads as 0.0, so a caller that must tell the two apart has to look at Value().
double TField::AsFloat() const
{
    const Variant v = Value();
    if (v.IsNull())
        return 0.0;
    if (v.type() == Variant::Type::String)
        return textToFloat(v.AsString());
    return v.AsFloat();
}

// Shapes the number to the field before SetValue; for integer fields it is rounded to the nearest
// whole number, halves going to the even one by default.
void TField::SetAsFloat(double v)
{
    if (isTextType(dataType_))
        SetValue(FloatToStr(v));
    else if (isIntegerType(dataType_))
        SetValue(qint64(std::nearbyint(v)));
    else if (isDateType(dataType_))
        SetValue(Variant::FromDate(v));
    else
        SetValue(v);
}

void TField::SetAsCurrency(double v)
{
    if (dataType_ == ftCurrency)
        SetValue(Variant::FromCurrency(v));
    else
        SetAsFloat(v);
}

// Null reads as 0. Text has to be a whole number, so 12.5 held in a text field throws instead of
// being rounded.
qint64 TField::AsInteger() const
{
    const Variant v = Value();
    if (v.IsNull())
        return 0;
    if (v.type() == Variant::Type::String) {
        bool ok = false;
        const qint64 n = v.AsString().trimmed().toLongLong(&ok);
        if (!ok)
            conversionError(v.AsString(), "integer value");
        return n;
    }
    return v.AsInteger();
}

void TField::SetAsInteger(qint64 v)
{
    if (isTextType(dataType_))
        SetValue(QString::number(v));
    else
        SetValue(Variant(v));
}

TDateTime TField::AsDateTime() const
{
    const Variant v = Value();
    if (v.IsNull())
        return 0.0;
    if (v.type() == Variant::Type::String)
        return textToDate(v.AsString());
    return v.AsFloat();
}

void TField::SetAsDateTime(TDateTime v)
{
    if (isTextType(dataType_))
        SetValue(DateTimeToStr(v));
    else
        SetValue(Variant::FromDate(v));
}

// Text is judged by its first letter, T, Y or S for true and F or N for false, and otherwise as a
// number: Yes is true, 0 is false, 2 is true, and text that is no number throws. Null and blank
// text are false.
bool TField::AsBoolean() const
{
    const Variant v = Value();
    if (v.IsNull())
        return false;
    if (v.type() == Variant::Type::String) {
        const QString s = v.AsString().trimmed();
        if (s.isEmpty()) return false;
        const QChar c = s[0].toUpper();
        if (c == QLatin1Char('T') || c == QLatin1Char('Y') || c == QLatin1Char('S')) return true;
        if (c == QLatin1Char('F') || c == QLatin1Char('N')) return false;
        return textToFloat(s) != 0;
    }
    return v.AsBoolean();
}

// The words written for text fields start with T and F, so AsBoolean reads the same value back.
void TField::SetAsBoolean(bool v)
{
    if (isTextType(dataType_))
        SetValue(v ? QStringLiteral("True") : QStringLiteral("False"));
    else if (dataType_ == ftBoolean)
        SetValue(v);
    else
        SetValue(Variant(qint64(v ? 1 : 0)));
}

// The field's own format comes first, then #,##0.00 for currency, then AsString. A currency value
// of 1234.5 without a format of its own is shown with grouping and two decimals.
QString TField::DisplayText() const
{
    QString text;
    const Variant v = Value();
    if (!v.IsNull()) {
        if (!displayFormat_.isEmpty() && (isFloatType(dataType_) || isIntegerType(dataType_) || dataType_ == ftCurrency))
            text = FormatFloat(displayFormat_, v.AsFloat());
        else if (!displayFormat_.isEmpty() && isDateType(dataType_))
            text = FormatDateTime(displayFormat_, v.AsFloat());
        else if (dataType_ == ftCurrency)
            text = FormatFloat(QStringLiteral("#,##0.00"), v.AsFloat());
        else
            text = AsString();
    }
    // The handler runs last, and for Null too, with text still empty. The flag is true here and
    // false in Text, which lets one handler tell display from editing.
    if (OnGetText)
        OnGetText(const_cast<TField*>(this), text, true);
    return text;
}

// The editing counterpart of DisplayText: editFormat_ applies to numbers but not to dates, and
// currency without an edit format falls to AsString instead of #,##0.00.
QString TField::Text() const
{
    QString text;
    const Variant v = Value();
    if (!v.IsNull()) {
        if (!editFormat_.isEmpty() && (isFloatType(dataType_) || isIntegerType(dataType_) || dataType_ == ftCurrency))
            text = FormatFloat(editFormat_, v.AsFloat());
        else
            text = AsString();
    }
    if (OnGetText)
        OnGetText(const_cast<TField*>(this), text, false);
    return text;
}

void TField::SetText(const QString& v)
{
    // A handler takes the place of SetAsString, so with one set the text is stored only if the
    // handler does it.
    if (OnSetText)
        OnSetText(this, v);
    else
        SetAsString(v);
}

// The request goes out as a dataset event that carries this field; without a dataset nothing
// happens.
void TField::FocusControl()
{
    if (dataSet_)
        dataSet_->DataEvent(deFocusControl, this);
}

} // namespace korvel
