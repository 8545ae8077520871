#pragma once
// What the CT-e binding tests share: the readers' document, fixtures as text, and a second, independent
// reading of each fixture (pugixml) that tells what every member must return.
#include "platform/xml/xmldom.h"
#include "test_support.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <functional>
#include <gtest/gtest.h>
#include <pugixml.hpp>
#include <string>

#include "tests/support/qstring_print.h"

namespace ctetest {

using namespace korvel;

inline QString FixtureText(const QString& name) {
    QFile f(test::fixturePath(name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
    return QString::fromUtf8(f.readAll());
}

// The readers' document: auto-create, indentation, prefixes and namespace declarations; white space kept.
inline Ref<IXMLDocument> ReaderDocument(const QString& xml) {
    Ref<IXMLDocument> doc = NewXMLDocument();
    doc->SetOptions(doNodeAutoCreate | doNodeAutoIndent | doAutoPrefix | doNamespaceDecl);
    doc->SetParseOptions(poPreserveWhiteSpace);
    doc->LoadFromXML(xml);
    return doc;
}

template <class F>
QString ErrorOf(F&& f) {
    try {
        f();
    } catch (const Exception& e) {
        return e.Message();
    }
    return QStringLiteral("<no error>");
}

// Names of the element children of a node, in document order.
inline QStringList ElementNames(const Ref<IXMLNode>& node) {
    QStringList names;
    Ref<IXMLNodeList> kids = node->ChildNodes();
    for (int i = 0; i < kids->Count(); ++i)
        if (kids->Get(i)->NodeType() == TNodeType::ntElement)
            names << kids->Get(i)->NodeName();
    return names;
}

// The text of a child element found by name through the generic node access, as the readers do.
inline QString GenericText(const Ref<IXMLNode>& node, const char* name) {
    Ref<IXMLNode> child = node->ChildNodes()->FindNode(QString::fromLatin1(name));
    return child ? child->Text() : QStringLiteral("<absent>");
}

// One member read: its element or attribute name and the typed read.
struct Read {
    const char* name;
    bool attribute;
    std::function<QString()> get;
};
#define T_(n) Read{#n, false, [=] { return node->Get_##n(); }}
#define A_(n) Read{#n, true, [=] { return node->Get_##n(); }}

// The fixture as an independent pugixml tree, to tell what each member must read.
class Source {
public:
    explicit Source(const QString& fixture) : name_(fixture) {
        const QByteArray bytes = FixtureText(fixture).toUtf8();
        doc_.load_buffer(bytes.constData(), bytes.size(), pugi::parse_default | pugi::parse_ws_pcdata_single);
    }
    bool Has(const std::string& xpath) const { return static_cast<bool>(doc_.select_node(xpath.c_str())); }
    QString Value(const std::string& parent, const Read& r) const {
        pugi::xpath_node n = doc_.select_node(parent.c_str());
        if (r.attribute)
            return QString::fromUtf8(n.node().attribute(r.name).value());
        return QString::fromUtf8(n.node().child(r.name).text().get());
    }
    int Count(const std::string& xpath) const { return static_cast<int>(doc_.select_nodes(xpath.c_str()).size()); }

    // Every read returns the document's text of that member; with present set, the fixture must
    // carry each member, so that an empty read cannot pass for a right one.
    void Check(const std::string& parent, std::initializer_list<Read> reads, bool present = true) const {
        ASSERT_TRUE(Has(parent)) << name_.toStdString() << ": no " << parent;
        for (const Read& r : reads) {
            const QString expected = Value(parent, r);
            if (present)
                EXPECT_FALSE(expected.isEmpty()) << "fixture lacks " << parent << "/" << r.name;
            else
                EXPECT_TRUE(expected.isEmpty()) << "fixture has " << parent << "/" << r.name;
            EXPECT_EQ(r.get(), expected) << parent << "/" << (r.attribute ? "@" : "") << r.name;
        }
    }

private:
    QString name_;
    pugi::xml_document doc_;
};

// A fixture with one group exchanged for another text: the alternatives of the layout, each on a
// realistic document.
inline QString Replaced(const QString& fixture, const QString& pattern, const QString& replacement) {
    QString text = FixtureText(fixture);
    const QRegularExpression re(pattern, QRegularExpression::DotMatchesEverythingOption);
    EXPECT_TRUE(re.match(text).hasMatch()) << pattern.toStdString();
    return text.replace(re, replacement);
}

const std::string kInf = "/cteProc/CTe/infCte";

}  // namespace ctetest
