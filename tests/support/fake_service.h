#pragma once
// A fake outside service for tests: an HTTP (or HTTPS) server on 127.0.0.1 on a free port that
// records every request and answers from a script of canned replies, in order.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace korvel::test {

struct RecordedRequest {
    QString method;
    QString path;    // without the query
    QString target;  // path and query as sent
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    // First header of that name, compared without regard to case; empty when missing.
    QByteArray Header(const QByteArray& name) const;
    bool HasHeader(const QByteArray& name) const;
};

struct CannedReply {
    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/json";
    QList<QPair<QByteArray, QByteArray>> headers{};
    int delayMs = 0;  // the reply waits this long before it is sent
    // The connection drops once the request was read: the status line and headers go out, the
    // body never does, and the client is left with a reply cut short at once.
    bool connectionLost = false;
};

// A certificate authority made for one test run and a server certificate it signed for
// 127.0.0.1 and localhost, as PEM files in a folder.
struct TestCertificates {
    QString caFile;
    QString certFile;
    QString keyFile;
};
// What the server certificate says of itself: the names it is valid for and its validity window,
// in seconds from now; the default is a good certificate for this machine.
struct CertificateShape {
    QByteArray altNames = "IP:127.0.0.1,DNS:localhost";
    long validFromSeconds = -24L * 3600;
    long validToSeconds = 7L * 24 * 3600;
};
TestCertificates MakeTestCertificates(const QString& folder, const QString& authorityName = QStringLiteral("Korvel Test CA"),
                                      const CertificateShape& shape = {});

class FakeService {
public:
    enum class Transport { Http, Https };
    explicit FakeService(Transport transport = Transport::Http);
    // The TLS variant with a server certificate of that shape.
    explicit FakeService(const CertificateShape& shape);
    ~FakeService();
    FakeService(const FakeService&) = delete;
    FakeService& operator=(const FakeService&) = delete;

    int Port() const;
    // "http://127.0.0.1:<port>" (https for the TLS variant), without a trailing "/".
    QString BaseUrl() const;
    // The test authority's certificate file that a client must trust (TLS variant).
    QString CaFile() const;

    // Queues a reply; requests are answered in the order the replies were queued.
    void Reply(const CannedReply& reply);
    void Reply(int status, const QByteArray& body = {}, const QByteArray& contentType = "application/json");
    // The reply once the queue is empty; without one such a request gets a 599 and counts as unexpected.
    void SetDefaultReply(const CannedReply& reply);

    // A service that answers by what is asked: called (on the server's thread) for each request
    // before the queue; a reply it gives is sent, an empty one leaves the request to the queue.
    using Responder = std::function<std::optional<CannedReply>(const RecordedRequest&)>;
    void SetResponder(Responder responder);

    QList<RecordedRequest> Requests() const;
    int RequestCount() const;
    int UnexpectedCount() const;

    struct Impl;

private:
    FakeService(Transport transport, const CertificateShape& shape);
    std::unique_ptr<Impl> d;
};

// A port on 127.0.0.1 where nothing listens, so that connecting to it is refused.
int RefusingPort();

} // namespace korvel::test
