#pragma once
// Keeping secrets out of logs and messages: header lines and URLs are written with their secret
// parts replaced, and the secret values a call used are scrubbed from any text it reports.
#include <QByteArray>
#include <QList>
#include <QString>

namespace korvel::net {

inline constexpr char kRedacted[] = "***";

// A name (of a header, a query value, a parameter) that holds a password, a secret or a token.
bool NameLooksSecret(const QString& name);
// Authorization, cookie and token-like headers, whose values are secrets.
bool IsSecretHeader(const QByteArray& name);
// "Name: value" with a secret value written as "Name: ***"; other lines unchanged.
QByteArray RedactHeaderLine(const QByteArray& line);
// The URL without user name and password, and with password- or token-like query values replaced.
QString RedactUrl(const QString& url);

// The secret values of one call, scrubbed from every text the call logs or raises.
class SecretScrubber {
public:
    void Add(const QString& secret);
    void Add(const QByteArray& secret);
    // A Cookie header's value, and its password- or token-like values on their own.
    void AddCookieHeader(const QByteArray& value);
    // The address's password and its password- or token-like query values.
    void AddUrl(const QString& url);
    QString Scrub(QString text) const;
    QByteArray Scrub(QByteArray text) const;

    // The ways a server may echo a secret back: as sent, percent-encoded (either case), base64,
    // inside a JSON string, as HTML entities.
    static QList<QByteArray> EncodedForms(const QByteArray& secret);

private:
    static QByteArray LowerHexEscapes(QByteArray text, char mark);
    static QByteArray UpperHexEscapes(QByteArray text, char mark);
    QList<QByteArray> secrets_;
};

} // namespace korvel::net
