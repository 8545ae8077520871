/*
 * Evaluates an XPath against an XML text with pugixml, which has no way to bind namespace
 * prefixes. When declarations are given, they are first parsed into a prefix map and a default
 * URI. The path is then rewritten in one left-to-right scan, where names become predicates on
 * local name and URI and the rest is copied nearly verbatim. The rewritten path goes through the
 * same two-argument evaluation as a plain one. Failures at each stage leave as Oracle errors
 * through raiseOra.
 */
#include "platform/oracle/xpath.h"

#include "platform/oracle/errors.h"

#include <QHash>
#include <QRegularExpression>

#include <pugixml.hpp>

namespace oracle {

namespace {

// Being noreturn lets callers end a branch here without a return value, as quotedUri does.
[[noreturn]] void invalidPath(const QString& why) { raiseOra(31013, QStringLiteral("Invalid XPATH expression: %1").arg(why)); }

struct Declarations {
    QHash<QString, QString> prefixes;
    QString defaultUri;   // empty: unprefixed element names are of no namespace
};

// Blank text gives no declarations, and a repeated prefix or default keeps its last URI.
Declarations parseDeclarations(const QString& text)
{
    static const QRegularExpression one(QStringLiteral("\\s*xmlns(?::([A-Za-z_][A-Za-z0-9_.-]*))?\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)')\\s*"));
    Declarations d;
    int at = 0;
    while (at < text.size()) {
        // Anchoring at the offset makes declarations follow one another directly; an unanchored
        // search would skip over junk between them.
        const auto m = one.match(text, at, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption);
        if (!m.hasMatch() || m.capturedLength() == 0) {
            if (text.mid(at).trimmed().isEmpty()) break;
            invalidPath(QStringLiteral("namespace declarations '%1'").arg(text));
        }
        // The start offset, not the text, tells which quote style matched, because xmlns=""
        // captures an empty string.
        const QString uri = m.capturedStart(2) >= 0 ? m.captured(2) : m.captured(3);
        if (m.captured(1).isEmpty()) d.defaultUri = uri;
        else d.prefixes.insert(m.captured(1), uri);
        at = m.capturedEnd(0);
    }
    return d;
}

bool digit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }
bool nameStart(QChar c) { return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || c == QLatin1Char('_'); }
bool nameChar(QChar c) { return nameStart(c) || digit(c) || c == QLatin1Char('.') || c == QLatin1Char('-'); }

// An XPath 1.0 literal has no escape for its own quote, so the delimiter is picked by what the URI
// contains.
QString quotedUri(const QString& uri)
{
    if (!uri.contains(QLatin1Char('\''))) return QLatin1Char('\'') + uri + QLatin1Char('\'');
    if (!uri.contains(QLatin1Char('"'))) return QLatin1Char('"') + uri + QLatin1Char('"');
    invalidPath(QStringLiteral("namespace %1").arg(uri));
}

// The local name holds only nameChar characters, so it can't close the single quotes around it.
QString nameTest(const QString& local, const QString& uri)
{
    return QStringLiteral("*[local-name()='%1' and namespace-uri()=%2]").arg(local, quotedUri(uri));
}

} // namespace

QString namespaceFreePath(const QString& path, const QString& namespaces)
{
    const Declarations d = parseDeclarations(namespaces);
    auto uriOf = [&](const QString& prefix) {
        const auto it = d.prefixes.constFind(prefix);
        if (it == d.prefixes.constEnd()) invalidPath(QStringLiteral("namespace prefix %1 is not declared").arg(prefix));
        return *it;
    };
    QString out;
    // After a value (a name test, a literal, `)` or `]`) a name is an operator and `*` multiplies.
    bool afterValue = false, attribute = false;
    const int n = int(path.size());
    for (int i = 0; i < n;) {
        const QChar c = path[i];
        auto peek = [&](int k) {
            while (k < n && path[k].isSpace()) ++k;
            return k;
        };
        // Literals are copied whole so that words inside them aren't rewritten as names.
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const int end = int(path.indexOf(c, i + 1));
            if (end < 0) invalidPath(path);
            out += path.mid(i, end + 1 - i);
            i = end + 1;
            afterValue = true;
        } else if (c == QLatin1Char('$')) {
            int k = i + 1;
            while (k < n && (nameChar(path[k]) || path[k] == QLatin1Char(':'))) ++k;
            out += path.mid(i, k - i);
            i = k;
            afterValue = true;
        } else if (nameStart(c)) {
            int k = i;
            while (k < n && nameChar(path[k])) ++k;
            QString prefix, local = path.mid(i, k - i);
            bool anyLocal = false;
            // A single colon ends a prefix; a double one ends an axis name and is left for the
            // axis branch below.
            if (k + 1 < n && path[k] == QLatin1Char(':') && path[k + 1] != QLatin1Char(':')) {
                prefix = local;
                if (path[k + 1] == QLatin1Char('*')) {
                    anyLocal = true;
                    k += 2;
                } else {
                    int j = k + 1;
                    while (j < n && nameChar(path[j])) ++j;
                    local = path.mid(k + 1, j - k - 1);
                    k = j;
                }
            }
            // XPath allows spaces before ( and ::, so this looks past them without moving k.
            const int next = peek(k);
            static const QStringList operators = {QStringLiteral("and"), QStringLiteral("or"), QStringLiteral("div"), QStringLiteral("mod")};
            // Must precede the function test: in "a and (b)" the word is followed by a parenthesis
            // but is an operator.
            if (afterValue && prefix.isEmpty() && operators.contains(local)) {
                out += local;
                afterValue = false;
            } else if (next < n && path[next] == QLatin1Char('(')) {
                out += path.mid(i, k - i);   // a function or a node type test
                afterValue = false;
            } else if (next + 1 < n && path[next] == QLatin1Char(':') && path[next + 1] == QLatin1Char(':')) {
                // The continue skips the reset of attribute below, so in attribute::b the flag is
                // still set when b is read.
                out += local + QStringLiteral("::");
                attribute = local == QLatin1String("attribute");
                k = next + 2;
                afterValue = false;
                i = k;
                continue;
            } else {
                // The default namespace applies to elements only, so an unprefixed attribute name
                // is copied unchanged.
                if (anyLocal) out += QStringLiteral("*[namespace-uri()=%1]").arg(quotedUri(uriOf(prefix)));
                else if (attribute) out += prefix.isEmpty() ? local : nameTest(local, uriOf(prefix));
                else out += nameTest(local, prefix.isEmpty() ? d.defaultUri : uriOf(prefix));
                afterValue = true;
            }
            attribute = false;
            i = k;
        } else if (c == QLatin1Char('@')) {
            out += c;
            attribute = true;
            afterValue = false;
            ++i;
        } else if (c == QLatin1Char('*')) {
            out += c;
            // A wildcard name test: any element (or attribute) whatever its namespace.
            afterValue = !afterValue;
            attribute = false;
            ++i;
        } else if (digit(c) || c == QLatin1Char('.') || c == QLatin1Char(')') || c == QLatin1Char(']')) {
            int k = i + 1;
            // Numbers and the steps . and .. are taken as one run, while a closing bracket is a
            // single character.
            if (digit(c) || c == QLatin1Char('.'))
                while (k < n && (digit(path[k]) || path[k] == QLatin1Char('.'))) ++k;
            out += path.mid(i, k - i);
            i = k;
            afterValue = true;
        } else {
            out += c;
            // Spaces keep the state, otherwise the "and" in "a and b" would be taken for an
            // element name.
            if (!c.isSpace()) afterValue = false;
            ++i;
        }
    }
    return out;
}

QString xpathValue(const QString& xml, const QString& path)
{
    // The document owns the tree that the selected nodes point into, so it must outlive them.
    pugi::xml_document doc;
    const QByteArray u = xml.toUtf8();
    if (!doc.load_buffer(u.constData(), size_t(u.size())))
        raiseOra(31011, QStringLiteral("XML parsing failed"));
    pugi::xpath_node_set nodes;
    try {
        // Throws on a syntax error and also when the expression yields no node set, such as
        // count(a).
        nodes = doc.select_nodes(path.toUtf8().constData());
    } catch (const pugi::xpath_exception& e) {
        raiseOra(31013, QStringLiteral("Invalid XPATH expression: %1").arg(QString::fromUtf8(e.what())));
    }
    if (nodes.empty()) return QString();
    if (nodes.size() > 1) raiseOra(19025, QStringLiteral("EXTRACTVALUE returns value of only one node"));
    const pugi::xpath_node node = nodes.first();
    // An xpath_node holds either an attribute or a node, so the attribute is tested before node()
    // is used.
    if (node.attribute()) return QString::fromUtf8(node.attribute().value());
    if (node.node().type() == pugi::node_pcdata || node.node().type() == pugi::node_cdata) return QString::fromUtf8(node.node().value());
    // Takes the first direct text child only: <a>x<b/>y</a> gives x, and an element without one
    // gives an empty string.
    return QString::fromUtf8(node.node().text().get());
}

// Empty declarations aren't the same as the two-argument call: unprefixed element names then match
// only elements in no namespace.
QString xpathValue(const QString& xml, const QString& path, const QString& namespaces)
{
    return xpathValue(xml, namespaceFreePath(path, namespaces));
}

} // namespace oracle
