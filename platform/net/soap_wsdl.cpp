// A SOAP client bound by the service's WSDL description: the description is fetched once and the
// address of the named service's port, as its soap:address (or soap12:address) gives it, is
// where the calls go. Only the address is read: the operations and their messages are the ones
// registered for the interface.
#include "platform/net/http.h"
#include "platform/net/soap.h"

#include <QUrl>

#include <pugixml.hpp>

#include <cstring>

namespace korvel::net::soap {

namespace {

// The element's name without its prefix.
const char* LocalName(const pugi::xml_node& n)
{
    const char* name = n.name();
    const char* colon = std::strrchr(name, ':');
    return colon ? colon + 1 : name;
}

bool Is(const pugi::xml_node& n, const char* local) { return n.type() == pugi::node_element && std::strcmp(LocalName(n), local) == 0; }

QString DescriptionFault(const QString& location, const QString& why)
{
    return QStringLiteral("A descrição WSDL do serviço em %1 não pôde ser usada: %2").arg(location, why);
}

// The address of the port of that service, or empty when the description has none.
QString PortAddress(const pugi::xml_node& definitions, const QString& service, const QString& port)
{
    const std::string s = service.toStdString();
    const std::string p = port.toStdString();
    for (pugi::xml_node sv : definitions.children()) {
        if (!Is(sv, "service") || s != sv.attribute("name").value())
            continue;
        for (pugi::xml_node pt : sv.children()) {
            if (!Is(pt, "port") || p != pt.attribute("name").value())
                continue;
            for (pugi::xml_node a : pt.children())
                if (Is(a, "address"))
                    return QString::fromUtf8(a.attribute("location").value()).trimmed();
        }
    }
    return {};
}

} // namespace

void THTTPRIO::BindByDescription(const QString& location, const QString& service, const QString& port)
{
    wsdlLocation_ = location;
    service_ = service;
    port_ = port;
    URL.clear();
}

QString THTTPRIO::Endpoint()
{
    if (!URL.isEmpty() || wsdlLocation_.isEmpty())
        return URL;
    const HttpResponse reply = http_->Get(wsdlLocation_);
    // The client leaves error statuses to the SOAP reader; a description must come whole.
    if (reply.statusCode >= 400)
        throw EHttpProtocolError(reply);
    pugi::xml_document doc;
    const pugi::xml_parse_result parsed = doc.load_buffer(reply.body.constData(), size_t(reply.body.size()));
    if (!parsed)
        throw korvel::Exception(DescriptionFault(wsdlLocation_, QStringLiteral("não é um documento XML (%1)").arg(QString::fromUtf8(parsed.description()))));
    const pugi::xml_node root = doc.document_element();
    if (!Is(root, "definitions"))
        throw korvel::Exception(DescriptionFault(wsdlLocation_, QStringLiteral("o documento não é uma descrição WSDL")));
    const QString address = PortAddress(root, service_, port_);
    if (address.isEmpty())
        throw korvel::Exception(DescriptionFault(
            wsdlLocation_, QStringLiteral("não há nela o serviço \"%1\" com a porta \"%2\" e o seu endereço").arg(service_, port_)));
    // Calls go only over http or https, to an address named in full.
    const QUrl url(address);
    if (!url.isValid() || url.host().isEmpty()
        || (url.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) != 0
            && url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0))
        throw korvel::Exception(DescriptionFault(wsdlLocation_, QStringLiteral("o endereço da porta \"%1\" não é http nem https: %2").arg(port_, address.left(200))));
    URL = address;
    return URL;
}

} // namespace korvel::net::soap
