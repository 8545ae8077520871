#pragma once
// Reads one value out of an XML text by an XPath, for EXTRACTVALUE over a stored document.
#include <QString>

namespace oracle {

// The text of the node the path selects (an element's text, an attribute's value), or an empty
// string when nothing matches; ORA-19025 when it selects several. Names match as the document
// writes them: the stored fiscal documents use a default namespace, so their paths need no
// prefix. ORA-31011 on unparsable XML, ORA-31013 on an invalid path.
QString xpathValue(const QString& xml, const QString& path);

// The same with namespace declarations (`xmlns="uri" xmlns:p="uri"`, EXTRACTVALUE's third
// argument): a prefixed name matches its namespace's node of that local name, an element's name
// without one the default namespace (or none, where none is declared), as Oracle reads them.
QString xpathValue(const QString& xml, const QString& path, const QString& namespaces);

// The path with each name matched by its local name and namespace (local-name() and
// namespace-uri() tests), so that an XPath engine without namespace bindings reads it as the
// declarations say. ORA-31013 on a malformed declaration or a prefix not declared.
QString namespaceFreePath(const QString& path, const QString& namespaces);

} // namespace oracle
