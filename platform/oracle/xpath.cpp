#include "platform/oracle/xpath.h"

#include "platform/oracle/errors.h"

#include <pugixml.hpp>

namespace oracle {

QString xpathValue(const QString& xml, const QString& path)
{
    pugi::xml_document doc;
    const QByteArray u = xml.toUtf8();
    if (!doc.load_buffer(u.constData(), size_t(u.size())))
        raiseOra(31011, QStringLiteral("XML parsing failed"));
    pugi::xpath_node node;
    try {
        node = doc.select_node(path.toUtf8().constData());
    } catch (const pugi::xpath_exception& e) {
        raiseOra(31013, QStringLiteral("Invalid XPATH expression: %1").arg(QString::fromUtf8(e.what())));
    }
    if (!node) return QString();
    if (node.attribute()) return QString::fromUtf8(node.attribute().value());
    return QString::fromUtf8(node.node().text().get());
}

} // namespace oracle
