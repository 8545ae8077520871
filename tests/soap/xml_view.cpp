#include "xml_view.h"

#include <cstring>

namespace soaptest {

namespace {
QString Prefix(const char* name) {
    const char* colon = std::strchr(name, ':');
    return colon ? QString::fromUtf8(name, int(colon - name)) : QString();
}
QString Resolve(pugi::xml_node node, const QString& prefix) {
    const std::string attr = prefix.isEmpty() ? std::string("xmlns") : "xmlns:" + prefix.toStdString();
    for (pugi::xml_node n = node; n && n.type() == pugi::node_element; n = n.parent())
        if (pugi::xml_attribute a = n.attribute(attr.c_str())) return QString::fromUtf8(a.value());
    return {};
}
} // namespace

QString LocalName(pugi::xml_node node) {
    const char* colon = std::strchr(node.name(), ':');
    return QString::fromUtf8(colon ? colon + 1 : node.name());
}

QString NamespaceOf(pugi::xml_node node) { return Resolve(node, Prefix(node.name())); }

QString QName(pugi::xml_node node) { return QStringLiteral("{%1}%2").arg(NamespaceOf(node), LocalName(node)); }

QStringList ChildNames(pugi::xml_node node) {
    QStringList out;
    for (pugi::xml_node c : node.children())
        if (c.type() == pugi::node_element) out << QName(c);
    return out;
}

pugi::xml_node ChildNamed(pugi::xml_node node, const QString& local) {
    for (pugi::xml_node c : node.children())
        if (c.type() == pugi::node_element && LocalName(c) == local) return c;
    return {};
}

QString AttributeNs(pugi::xml_node node, const QString& ns, const QString& local) {
    for (pugi::xml_attribute a : node.attributes()) {
        const QString prefix = Prefix(a.name());
        const char* colon = std::strchr(a.name(), ':');
        if (prefix.isEmpty() || prefix == QLatin1String("xmlns")) continue;
        if (QString::fromUtf8(colon + 1) == local && Resolve(node, prefix) == ns) return QString::fromUtf8(a.value());
    }
    return {};
}

} // namespace soaptest
