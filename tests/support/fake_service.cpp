#include "fake_service.h"

#include <httplib.h>

#include <QDir>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <stdexcept>
#include <thread>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace korvel::test {

QByteArray RecordedRequest::Header(const QByteArray& name) const
{
    for (const auto& header : headers)
        if (header.first.compare(name, Qt::CaseInsensitive) == 0)
            return header.second;
    return {};
}

bool RecordedRequest::HasHeader(const QByteArray& name) const
{
    for (const auto& header : headers)
        if (header.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

struct FakeService::Impl {
    Transport transport = Transport::Http;
    std::unique_ptr<QTemporaryDir> certificateDir;
    TestCertificates certificates;
    std::unique_ptr<httplib::Server> server;
    std::thread thread;
    int port = 0;

    mutable std::mutex mutex;
    std::condition_variable stopping;
    bool stopped = false;
    std::deque<CannedReply> script;
    bool hasDefault = false;
    CannedReply defaultReply;
    Responder responder;
    QList<RecordedRequest> requests;
    int unexpected = 0;

    void Handle(const httplib::Request& request, httplib::Response& response)
    {
        RecordedRequest recorded;
        recorded.method = QString::fromStdString(request.method);
        recorded.path = QString::fromStdString(request.path);
        recorded.target = QString::fromStdString(request.target);
        for (const auto& [name, value] : request.headers)
            recorded.headers.append({QByteArray::fromStdString(name), QByteArray::fromStdString(value)});
        recorded.body = QByteArray::fromStdString(request.body);

        CannedReply reply;
        bool found = true;
        Responder answer;
        {
            std::lock_guard lock(mutex);
            answer = responder;
        }
        const std::optional<CannedReply> answered = answer ? answer(recorded) : std::nullopt;
        {
            std::lock_guard lock(mutex);
            requests.append(recorded);
            if (answered) {
                reply = *answered;
            } else if (!script.empty()) {
                reply = script.front();
                script.pop_front();
            } else if (hasDefault) {
                reply = defaultReply;
            } else {
                found = false;
                ++unexpected;
            }
        }
        if (!found) {
            reply.status = 599;
            reply.body = "no reply was scripted for this request";
            reply.contentType = "text/plain";
        }
        if (reply.delayMs > 0) {
            std::unique_lock lock(mutex);
            stopping.wait_for(lock, std::chrono::milliseconds(reply.delayMs), [this] { return stopped; });
        }
        response.status = reply.status;
        for (const auto& header : reply.headers)
            response.set_header(header.first.toStdString(), header.second.toStdString());
        if (reply.connectionLost) {
            // A body whose writer fails at its first byte: the server closes the connection there.
            response.set_content_provider(
                size_t(std::max<qsizetype>(1, reply.body.size())), reply.contentType.toStdString(),
                [](size_t, size_t, httplib::DataSink&) { return false; });
            return;
        }
        if (!reply.body.isEmpty() || !reply.contentType.isEmpty())
            response.set_content(reply.body.toStdString(), reply.contentType.toStdString());
    }
};

FakeService::FakeService(Transport transport) : FakeService(transport, CertificateShape{}) {}

FakeService::FakeService(const CertificateShape& shape) : FakeService(Transport::Https, shape) {}

FakeService::FakeService(Transport transport, const CertificateShape& shape) : d(std::make_unique<Impl>())
{
    d->transport = transport;
    if (transport == Transport::Https) {
        d->certificateDir = std::make_unique<QTemporaryDir>();
        d->certificates = MakeTestCertificates(d->certificateDir->path(), QStringLiteral("Korvel Test CA"), shape);
        d->server = std::make_unique<httplib::SSLServer>(d->certificates.certFile.toLocal8Bit().constData(),
                                                         d->certificates.keyFile.toLocal8Bit().constData());
    } else {
        d->server = std::make_unique<httplib::Server>();
    }
    if (!d->server->is_valid())
        throw std::runtime_error("the fake service could not be set up");
    // One request per connection: stopping the service then never waits for an idle connection
    // the client keeps open (a keep-alive wait cost up to a second at each test's end).
    d->server->set_keep_alive_max_count(1);
    d->server->set_keep_alive_timeout(1);
    // Headers and body leave at once instead of waiting on the client's delayed acknowledgement.
    d->server->set_tcp_nodelay(true);
    // Every path of every method; the handlers run after the body was read.
    const httplib::Server::Handler handler = [impl = d.get()](const httplib::Request& request,
                                                               httplib::Response& response) {
        impl->Handle(request, response);
    };
    const std::string anyPath = ".*";
    d->server->Get(anyPath, handler);
    d->server->Post(anyPath, handler);
    d->server->Put(anyPath, handler);
    d->server->Patch(anyPath, handler);
    d->server->Delete(anyPath, handler);
    d->server->Options(anyPath, handler);
    d->port = d->server->bind_to_any_port("127.0.0.1");
    if (d->port <= 0)
        throw std::runtime_error("the fake service found no free port");
    d->thread = std::thread([server = d->server.get()] { server->listen_after_bind(); });
    while (!d->server->is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

FakeService::~FakeService()
{
    {
        std::lock_guard lock(d->mutex);
        d->stopped = true;
    }
    d->stopping.notify_all();
    d->server->stop();
    if (d->thread.joinable())
        d->thread.join();
}

int FakeService::Port() const
{
    return d->port;
}

QString FakeService::BaseUrl() const
{
    return QStringLiteral("%1://127.0.0.1:%2")
        .arg(d->transport == Transport::Https ? QStringLiteral("https") : QStringLiteral("http"))
        .arg(d->port);
}

QString FakeService::CaFile() const
{
    return d->certificates.caFile;
}

void FakeService::Reply(const CannedReply& reply)
{
    std::lock_guard lock(d->mutex);
    d->script.push_back(reply);
}

void FakeService::Reply(int status, const QByteArray& body, const QByteArray& contentType)
{
    CannedReply reply;
    reply.status = status;
    reply.body = body;
    reply.contentType = contentType;
    Reply(reply);
}

void FakeService::SetResponder(Responder responder)
{
    std::lock_guard lock(d->mutex);
    d->responder = std::move(responder);
}

void FakeService::SetDefaultReply(const CannedReply& reply)
{
    std::lock_guard lock(d->mutex);
    d->hasDefault = true;
    d->defaultReply = reply;
}

QList<RecordedRequest> FakeService::Requests() const
{
    std::lock_guard lock(d->mutex);
    return d->requests;
}

int FakeService::RequestCount() const
{
    std::lock_guard lock(d->mutex);
    return int(d->requests.size());
}

int FakeService::UnexpectedCount() const
{
    std::lock_guard lock(d->mutex);
    return d->unexpected;
}

int RefusingPort()
{
    // Bind a free port and close it without listening: connecting there is refused.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        throw std::runtime_error("no socket for a refusing port");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof(address);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(fd);
        throw std::runtime_error("no free port for a refusing port");
    }
    ::close(fd);
    return ntohs(address.sin_port);
}

} // namespace korvel::test
