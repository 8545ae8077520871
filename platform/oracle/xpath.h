#pragma once
// Reads one value out of an XML text by an XPath, for EXTRACTVALUE over a stored document.
#include <QString>

namespace oracle {

// The text of the first node the path selects (an element's text, an attribute's value), or an
// empty string when nothing matches. Names match as the document writes them: the stored fiscal
// documents use a default namespace, so their paths need no prefix. ORA-31011 on unparsable XML.
QString xpathValue(const QString& xml, const QString& path);

} // namespace oracle
