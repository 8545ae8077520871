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

QString HttpResponse::Text() const
{
    QByteArray charset;
    for (QByteArray part : ContentType().split(';')) {
        part = part.trimmed();
        if (part.toLower().startsWith("charset=")) {
            charset = part.mid(8).trimmed();
            if (charset.size() >= 2 && charset.startsWith('"') && charset.endsWith('"'))
                charset = charset.mid(1, charset.size() - 2);
        }
    }
    const QByteArray lower = charset.toLower();
    if (lower == "iso-8859-1" || lower == "latin1" || lower == "windows-1252" || lower == "us-ascii")
        return QString::fromLatin1(body);
    if (!charset.isEmpty()) {
        QStringDecoder decoder(charset.constData());
        if (decoder.isValid())
            return decoder.decode(body);
    }
    return QString::fromUtf8(body);
}

QByteArray HttpResponse::Utf8Body() const
{
    const QByteArray type = ContentType().toLower();
    if (!type.contains("charset=") || type.contains("charset=utf-8") || type.contains("charset=\"utf-8\""))
        return body;
    return Text().toUtf8();
}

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

HttpResponse HttpClient::Delete(const QString& url, const QByteArray& body, const QString& contentType)
{
    return Send(WithBody("DELETE", url, body, contentType));
}

} // namespace korvel::net
