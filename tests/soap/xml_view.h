#pragma once
// Reading written XML in the tests by namespace and local name, independently of the prefixes used.
#include <QString>
#include <QStringList>

#include <pugixml.hpp>

namespace soaptest {

QString LocalName(pugi::xml_node node);
QString NamespaceOf(pugi::xml_node node);
// "{namespace}local" of every element child, in order.
QStringList ChildNames(pugi::xml_node node);
QString QName(pugi::xml_node node);
pugi::xml_node ChildNamed(pugi::xml_node node, const QString& local);
// The value of an attribute whose prefix resolves to `ns`.
QString AttributeNs(pugi::xml_node node, const QString& ns, const QString& local);

} // namespace soaptest
