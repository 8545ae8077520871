/*
 * Keeps secrets out of text in two ways. The redacting functions judge by name: a header or query
 * item whose name looks secret loses its value. SecretScrubber works by value: its Add methods
 * collect known secrets in the many spellings that encoders give them, and Scrub replaces each
 * spelling wherever it occurs. Secrets must therefore be added before the text that may contain
 * them is scrubbed.
 */
#include "platform/net/secrets.h"

#include <QUrl>
#include <QUrlQuery>

#include <algorithm>

namespace korvel::net {

namespace {

// Expects a name already in lower case. The match is on any part of the name, so "access_token"
// and "x-api-key" both count, and so does a harmless "tokenizer".
bool NameLooksSecret(const QByteArray& lowerName)
{
    static const char* const kParts[] = {"password", "passwd", "senha", "secret", "token",
                                         "apikey",   "api-key", "api_key"};
    for (const char* part : kParts)
        if (lowerName.contains(part))
            return true;
    return false;
}

} // namespace

bool NameLooksSecret(const QString& name)
{
    // The UTF-8 conversion selects the QByteArray overload above, so this does not call itself.
    return NameLooksSecret(name.trimmed().toLower().toUtf8());
}

bool IsSecretHeader(const QByteArray& name)
{
    const QByteArray lower = name.trimmed().toLower();
    // These four names contain none of the listed parts and need an exact comparison; a name such
    // as "X-Auth-Token" is caught by the substring test.
    return lower == "authorization" || lower == "proxy-authorization" || lower == "cookie" ||
           lower == "set-cookie" || NameLooksSecret(lower);
}

QByteArray RedactHeaderLine(const QByteArray& line)
{
    const int colon = line.indexOf(':');
    // A line with no colon, or with nothing before it, has no header name to judge and is returned
    // unchanged.
    if (colon <= 0 || !IsSecretHeader(line.left(colon)))
        return line;
    QByteArray out = line.left(colon + 1);
    out += ' ';
    out += kRedacted;
    // "\r\n" is tested first because such a line also ends with "\n"; the original line ending is
    // kept so that surrounding lines stay apart.
    if (line.endsWith("\r\n"))
        out += "\r\n";
    else if (line.endsWith('\n'))
        out += '\n';
    return out;
}

QString RedactUrl(const QString& url)
{
    QUrl parsed(url);
    // An address that cannot be parsed cannot be redacted piece by piece, so none of its text is
    // returned.
    if (!parsed.isValid())
        return QStringLiteral("(invalid URL)");
    parsed.setUserInfo(QString());
    if (parsed.hasQuery()) {
        QUrlQuery query(parsed);
        // Items stay encoded so that an escaped "&" or "=" inside a value does not split it when
        // the query is written back.
        auto items = query.queryItems(QUrl::FullyEncoded);
        // The name is decoded before the test, so "pass%77ord" is recognised as "password".
        for (auto& item : items)
            if (NameLooksSecret(QUrl::fromPercentEncoding(item.first.toUtf8()).toLower().toUtf8()))
                item.second = QString::fromLatin1(kRedacted);
        query.setQueryItems(items);
        parsed.setQuery(query);
    }
    return parsed.toString(QUrl::FullyEncoded);
}

void SecretScrubber::Add(const QString& secret)
{
    Add(secret.toUtf8());
}

void SecretScrubber::Add(const QByteArray& secret)
{
    // However short, a secret is scrubbed: a blanked word in a log costs less than a leaked password.
    if (secret.isEmpty())
        return;
    // Many forms coincide for a plain secret, and some may be empty. The check drops duplicates,
    // and an empty pattern must never reach Scrub's replace.
    for (const QByteArray& form : EncodedForms(secret))
        // A percent escape names the same byte with either case of its hex digits.
        for (const QByteArray& variant : {form, LowerHexEscapes(form, '%'), UpperHexEscapes(form, '%')})
            if (!variant.isEmpty() && !secrets_.contains(variant))
                secrets_.append(variant);
    // Longest first, because Scrub replaces in this order. With "abc" and "abcdef" both stored,
    // replacing "abc" first would break up "abcdef" and leave "def" readable.
    std::sort(secrets_.begin(), secrets_.end(),
              [](const QByteArray& a, const QByteArray& b) { return a.size() > b.size(); });
}

QList<QByteArray> SecretScrubber::EncodedForms(const QByteArray& secret)
{
    QList<QByteArray> forms{secret};
    // Percent-encoded as URLs and forms write it, with either case of hex digits.
    const QByteArray percent = secret.toPercentEncoding();
    // For "a b/c" the first form is "a%20b%2Fc" and the second "a+b%2Fc". The third leaves the
    // listed punctuation unescaped, as some encoders do, so "a!b" stays whole instead of becoming
    // "a%21b".
    forms << percent << secret.toPercentEncoding(" ").replace(' ', '+')
          << QUrl::toPercentEncoding(QString::fromUtf8(secret), "!$&'()*+,;=");
    // Base64 of the secret alone (standard and URL alphabets, with and without padding).
    forms << secret.toBase64() << secret.toBase64(QByteArray::OmitTrailingEquals)
          << secret.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    // Inside a JSON string: quotes, backslashes and controls escaped; some writers also escape
    // the solidus, everything outside ASCII, or the characters HTML gives a meaning.
    const QString text = QString::fromUtf8(secret);
    // The five spellings grow side by side, one character at a time; e holds the ordinary JSON
    // spelling, and the variants replace it only where their writers differ.
    QByteArray json, jsonSolidus, jsonAscii, jsonAsciiUpper, jsonHtmlSafe;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        QByteArray e;
        if (u == '"')
            e = "\\\"";
        else if (u == '\\')
            e = "\\\\";
        else if (u == '\n')
            e = "\\n";
        else if (u == '\r')
            e = "\\r";
        else if (u == '\t')
            e = "\\t";
        else if (u < 0x20)
            e = QByteArray("\\u") + QByteArray::number(u, 16).rightJustified(4, '0');
        else
            e = QString(c).toUtf8();
        json += e;
        jsonSolidus += u == '/' ? QByteArray("\\/") : e;
        jsonAscii += u >= 0x80 ? QByteArray("\\u") + QByteArray::number(u, 16).rightJustified(4, '0') : e;
        jsonAsciiUpper += u >= 0x80 ? QByteArray("\\u") + QByteArray::number(u, 16).toUpper().rightJustified(4, '0') : e;
        jsonHtmlSafe += (u == '<' || u == '>' || u == '&') ? QByteArray("\\u") + QByteArray::number(u, 16).rightJustified(4, '0') : e;
    }
    forms << json << jsonSolidus << jsonAscii << jsonAsciiUpper << jsonHtmlSafe;
    // HTML and XML entities, named and numeric.
    const QByteArray html = text.toHtmlEscaped().toUtf8();
    // Decimal references: "&" becomes "&#38;" and "<" becomes "&#60;", while other ASCII
    // characters stay as they are.
    QByteArray numeric;
    for (const QChar c : text)
        numeric += (c == QLatin1Char('&') || c == QLatin1Char('<') || c == QLatin1Char('>') || c == QLatin1Char('"') ||
                    c == QLatin1Char('\'') || c.unicode() >= 0x80)
                       ? "&#" + QByteArray::number(c.unicode()) + ';'
                       : QString(c).toUtf8();
    // toHtmlEscaped escapes the double quote but not the apostrophe, so the variants cover a bare
    // quote and three spellings of the apostrophe. Each replace works on its own copy, because it
    // changes the array in place.
    forms << html << QByteArray(html).replace("&quot;", "\"") << QByteArray(html).replace("'", "&#39;")
          << QByteArray(html).replace("'", "&apos;") << QByteArray(html).replace("'", "&#x27;") << numeric;
    return forms;
}

QByteArray SecretScrubber::UpperHexEscapes(QByteArray text, char mark)
{
    // The bound guarantees two characters after the mark. Only those two change, so "ab%2f"
    // becomes "ab%2F", and the jump of 2 moves past the escape just handled.
    for (qsizetype i = 0; i + 2 < text.size(); ++i)
        if (text[i] == mark) {
            text[i + 1] = char(QChar::toUpper(char16_t(uchar(text[i + 1]))));
            text[i + 2] = char(QChar::toUpper(char16_t(uchar(text[i + 2]))));
            i += 2;
        }
    return text;
}

QByteArray SecretScrubber::LowerHexEscapes(QByteArray text, char mark)
{
    for (qsizetype i = 0; i + 2 < text.size(); ++i)
        if (text[i] == mark) {
            text[i + 1] = char(QChar::toLower(char16_t(uchar(text[i + 1]))));
            text[i + 2] = char(QChar::toLower(char16_t(uchar(text[i + 2]))));
            i += 2;
        }
    return text;
}

void SecretScrubber::AddCookieHeader(const QByteArray& value)
{
    // The whole header value is added too, so an exact copy of it is blanked even when no piece
    // has a secret-looking name.
    Add(value);
    // Values may nest ("ManagerAPIWeb=cnpj=1&senha=x"): each piece's name is the text just
    // before its last "=".
    for (const QByteArray& cookie : value.split(';'))
        for (const QByteArray& piece : cookie.split('&')) {
            const int equals = piece.lastIndexOf('=');
            if (equals <= 0)
                continue;
            QByteArray name = piece.left(equals);
            // In the nested example the first piece yields the name "cnpj", which is passed over,
            // and the second yields "senha", so "x" is added. Without an inner "=", lastIndexOf
            // gives -1 and the whole name is kept.
            name = name.mid(name.lastIndexOf('=') + 1).trimmed().toLower();
            if (NameLooksSecret(name))
                Add(piece.mid(equals + 1).trimmed());
        }
}

void SecretScrubber::AddUrl(const QString& url)
{
    const QUrl parsed(url);
    Add(parsed.password());
    // Values are taken decoded because Add derives the encoded spellings itself. The stored secret
    // then also matches outside the URL, for instance in a JSON body.
    for (const auto& item : QUrlQuery(parsed).queryItems(QUrl::FullyDecoded))
        if (NameLooksSecret(item.first.toLower().toUtf8()))
            Add(item.second);
}

QByteArray SecretScrubber::Scrub(QByteArray text) const
{
    // Relies on the longest-first order that Add maintains; text is a by-value copy, so the
    // caller's array is untouched.
    for (const QByteArray& secret : secrets_)
        text.replace(secret, kRedacted);
    return text;
}

QString SecretScrubber::Scrub(QString text) const
{
    // The stored spellings are UTF-8 bytes, so each is decoded before it is compared with the
    // QString.
    for (const QByteArray& secret : secrets_)
        text.replace(QString::fromUtf8(secret), QString::fromLatin1(kRedacted));
    return text;
}

} // namespace korvel::net
