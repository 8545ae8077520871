/*
 * Turns reply bytes into text and offers the one-call verbs of the client. Decoding runs from the
 * Content-Type header through CharsetOf to DecodeText, and both HttpResponse::Text and the error
 * text of a failed call rely on it. The verbs only fill an HttpRequest and pass it to Send, where
 * validation, transfer and status checks happen.
 */
#include "platform/net/http.h"

#include <QStringDecoder>

namespace korvel::net {

QByteArray HeaderValue(const HttpHeaders& headers, const QByteArray& name)
{
    for (const auto& header : headers)
        if (header.first.compare(name, Qt::CaseInsensitive) == 0)
            return header.second;
    return {};
}

// Parameter names match in any case, but the value keeps its own: text/html; Charset="UTF-8" gives
// UTF-8. If the parameter is repeated, the last one wins.
QByteArray CharsetOf(const QByteArray& contentType)
{
    QByteArray charset;
    for (QByteArray part : contentType.split(';')) {
        part = part.trimmed();
        if (part.toLower().startsWith("charset=")) {
            charset = part.mid(8).trimmed();
            if (charset.size() >= 2 && charset.startsWith('"') && charset.endsWith('"'))
                charset = charset.mid(1, charset.size() - 2);
        }
    }
    return charset;
}

namespace {

// windows-1252's 0x80-0x9F; the five it leaves unassigned stay the control characters they are in Latin-1.
constexpr char16_t kWindows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

} // namespace

QString DecodeText(const QByteArray& bytes, const QByteArray& charset)
{
    const QByteArray lower = charset.trimmed().toLower();
    if (lower == "windows-1252" || lower == "cp1252" || lower == "x-cp1252") {
        // One byte becomes exactly one UTF-16 unit, so the size is known and the loop fills every
        // uninitialized slot.
        QString out(bytes.size(), Qt::Uninitialized);
        for (qsizetype i = 0; i < bytes.size(); ++i) {
            // Without the unsigned cast, bytes from 0x80 up could be negative and miss the table.
            // Byte 0x93 reads entry 0x13, which is 0x201C; bytes outside 0x80-0x9F keep their
            // value.
            const uchar c = uchar(bytes[i]);
            out[i] = QChar(c >= 0x80 && c <= 0x9F ? kWindows1252High[c - 0x80] : char16_t(c));
        }
        return out;
    }
    if (lower == "iso-8859-1" || lower == "iso8859-1" || lower == "latin1" || lower == "latin-1" || lower == "us-ascii")
        return QString::fromLatin1(bytes);
    if (!lower.isEmpty() && lower != "utf-8" && lower != "utf8") {
        // A name Qt does not know gives an invalid decoder, and the bytes are then read as UTF-8
        // below.
        QStringDecoder decoder(charset.trimmed().constData());
        if (decoder.isValid())
            return decoder.decode(bytes);
    }
    return QString::fromUtf8(bytes);
}

QString HttpResponse::Text() const
{
    return DecodeText(body, CharsetOf(ContentType()));
}

QByteArray HttpResponse::Utf8Body() const
{
    const QByteArray type = ContentType().toLower();
    // A body that is already UTF-8, or declares no charset, is returned byte for byte, without a
    // decoding round trip that would replace malformed sequences.
    if (!type.contains("charset=") || type.contains("charset=utf-8") || type.contains("charset=\"utf-8\""))
        return body;
    return Text().toUtf8();
}

// The base class is initialized before response_, so the status line is read before the response
// is moved away. With an empty status line, status 404 gives the text "HTTP/1.1 404".
EHttpProtocolError::EHttpProtocolError(HttpResponse response)
    : EHttpError(QString::fromLatin1(response.statusLine.isEmpty()
                                         ? "HTTP/1.1 " + QByteArray::number(response.statusCode)
                                         : response.statusLine)),
      response_(std::move(response))
{
}

ESocketError::ESocketError(int lastError, const QString& text) : EHttpError(text), lastError_(lastError) {}

HttpResponse HttpClient::Get(const QString& url)
{
    HttpRequest request;
    request.url = url;
    return Send(request);
}

namespace {
// Credentials and extra headers stay at their defaults, so these calls carry only what the client
// itself was given.
HttpRequest WithBody(const char* method, const QString& url, const QByteArray& body, const QString& contentType)
{
    HttpRequest request;
    request.method = QString::fromLatin1(method);
    request.url = url;
    request.body = body;
    request.contentType = contentType;
    return request;
}
} // namespace

HttpResponse HttpClient::Post(const QString& url, const QByteArray& body, const QString& contentType)
{
    return Send(WithBody("POST", url, body, contentType));
}

HttpResponse HttpClient::Put(const QString& url, const QByteArray& body, const QString& contentType)
{
    return Send(WithBody("PUT", url, body, contentType));
}

HttpResponse HttpClient::Patch(const QString& url, const QByteArray& body, const QString& contentType)
{
    return Send(WithBody("PATCH", url, body, contentType));
}

// Even with an empty body the transfer treats this as a call that sends one, because the method is
// neither GET nor HEAD.
HttpResponse HttpClient::Delete(const QString& url, const QByteArray& body, const QString& contentType)
{
    return Send(WithBody("DELETE", url, body, contentType));
}

} // namespace korvel::net
