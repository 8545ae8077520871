#pragma once
// Reading NF-e 3.10 and 2.00 documents back through their bindings, shared by both units' tests.
//
// Two independent readings of one fixture are compared: the binding's, which reads every member of
// every element type from the root down (FlattenBinding), and a plain XML reading of the file
// (FlattenXml), which knows nothing of the binding but the names of the repeated elements that the
// binding gives as lists. Every text and attribute of the file must come back through its member
// exactly as written, and every member that the file lacks must read empty.
#include "platform/xml/xmldom.h"
#include "test_support.h"

#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

namespace nfeold {

using Values = QMap<QString, QString>;

inline QString FixtureText(const QString& relative) {
    QFile f(korvel::test::fixturePath(relative));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << relative.toStdString();
    return QString::fromUtf8(f.readAll());
}

// The readers' document: auto-create, indentation, prefixes and namespace declarations; white space kept.
inline korvel::Ref<korvel::IXMLDocument> ReaderDocument(const QString& xml, bool autoCreate = true) {
    korvel::Ref<korvel::IXMLDocument> doc = korvel::NewXMLDocument();
    doc->SetOptions((autoCreate ? korvel::doNodeAutoCreate : 0u) | korvel::doNodeAutoIndent | korvel::doAutoPrefix |
                    korvel::doNamespaceDecl);
    doc->SetParseOptions(korvel::poPreserveWhiteSpace);
    doc->LoadFromXML(xml);
    return doc;
}

template <class F>
QString ErrorOf(F&& f) {
    try {
        f();
    } catch (const korvel::Exception& e) {
        return e.Message();
    }
    return QStringLiteral("<no error>");
}

// Names of the element children of a node, in document order.
inline QStringList ElementNames(const korvel::Ref<korvel::IXMLNode>& node) {
    QStringList names;
    korvel::Ref<korvel::IXMLNodeList> kids = node->ChildNodes();
    for (int i = 0; i < kids->Count(); ++i)
        if (kids->Get(i)->NodeType() == korvel::TNodeType::ntElement)
            names << kids->Get(i)->NodeName();
    return names;
}

// The element children of that name, in document order, whatever the binding makes of them.
inline QList<korvel::Ref<korvel::IXMLNode>> ChildrenNamed(const korvel::Ref<korvel::IXMLNode>& node, const QString& name) {
    QList<korvel::Ref<korvel::IXMLNode>> out;
    korvel::Ref<korvel::IXMLNodeList> kids = node->ChildNodes();
    for (int i = 0; i < kids->Count(); ++i)
        if (kids->Get(i)->NodeType() == korvel::TNodeType::ntElement && kids->Get(i)->LocalName() == name)
            out << kids->Get(i);
    return out;
}

// The plain reading: path of every text element and attribute ("NFe/infNFe/det[2]/prod/cProd",
// "NFe/infNFe/@Id"); repeated elements of `lists` carry their index, any other element only its first
// occurrence counts (a single member reaches the first). The signature value's own text is no member.
inline Values FlattenXml(const QString& xml, const QSet<QString>& lists) {
    struct Open {
        QString path;
        QMap<QString, int> seen;
        bool skip = false, hasChild = false, hasAttr = false;
        QString text;
        QString name;
    };
    Values out;
    QList<Open> stack;
    QXmlStreamReader r(xml);
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            const QString name = r.name().toString();
            Open o;
            o.name = name;
            if (stack.isEmpty()) {
                o.path = QString();
            } else {
                Open& parent = stack.last();
                parent.hasChild = true;
                const int n = parent.seen[name]++;
                o.skip = parent.skip || (!lists.contains(name) && n > 0);
                o.path = parent.path + (lists.contains(name) ? QStringLiteral("%1[%2]").arg(name).arg(n) : name) + QLatin1Char('/');
            }
            for (const QXmlStreamAttribute& a : r.attributes()) {
                o.hasAttr = true;
                if (!o.skip)
                    out.insert(o.path + QLatin1Char('@') + a.name().toString(), a.value().toString());
            }
            stack << o;
        } else if (r.isCharacters() && !stack.isEmpty()) {
            stack.last().text += r.text().toString();
        } else if (r.isEndElement()) {
            Open o = stack.takeLast();
            const bool attributeOnly = o.hasAttr && o.text.isEmpty();
            if (!o.skip && !o.hasChild && !attributeOnly && o.name != QLatin1String("SignatureValue"))
                out.insert(o.path.chopped(1), o.text);
        }
    }
    EXPECT_FALSE(r.hasError()) << r.errorString().toStdString();
    return out;
}

// The values read must be exactly the expected ones; every other member reads empty.
inline void ExpectExactly(const Values& actual, const Values& expected, const std::string& label) {
    for (auto it = expected.begin(); it != expected.end(); ++it) {
        ASSERT_TRUE(actual.contains(it.key())) << label << ": no member " << it.key().toStdString();
        EXPECT_EQ(actual.value(it.key()).toStdString(), it.value().toStdString()) << label << ": " << it.key().toStdString();
    }
    for (auto it = actual.begin(); it != actual.end(); ++it) {
        if (!expected.contains(it.key())) {
            EXPECT_EQ(it.value().toStdString(), "") << label << ": " << it.key().toStdString() << " should read empty";
        }
    }
}

// The groups under which members were read, without list positions ("NFe/infNFe/det/prod/med").
inline QSet<QString> Groups(const Values& values, bool nonEmptyOnly) {
    static const QRegularExpression index(QStringLiteral("\\[\\d+\\]"));
    QSet<QString> out;
    for (auto it = values.begin(); it != values.end(); ++it) {
        if (nonEmptyOnly && it.value().isEmpty())
            continue;
        QString path = it.key();
        path.remove(index);
        const int slash = path.lastIndexOf(QLatin1Char('/'));
        out.insert(slash < 0 ? QString() : path.left(slash));
    }
    return out;
}

}  // namespace nfeold

// The binding's reading: FlattenBinding(node) gives every member below node by path, reading each
// member through its getter (list members item by item). Expand NFEOLD_FLATTEN(unit) inside the
// unit's namespace scope of a test file.
#define NFEOLD_FL(kind, ...) NFEOLD_FL_##kind(__VA_ARGS__)
#define NFEOLD_FL_Attr(n) out.insert(prefix + QStringLiteral("@" #n), x->Get_##n());
#define NFEOLD_FL_Text(n) out.insert(prefix + QStringLiteral(#n), x->Get_##n());
#define NFEOLD_FL_Node(n, T) FlattenBinding(x->Get_##n(), prefix + QStringLiteral(#n "/"), out);
#define NFEOLD_FL_NodeNS(n, T, ns) FlattenBinding(x->Get_##n(), prefix + QStringLiteral(#n "/"), out);
#define NFEOLD_FL_List(n, Item, F)                                                                \
    {                                                                                             \
        auto list = x->Get_##n();                                                                 \
        for (int i = 0; i < list->Count(); ++i)                                                   \
            FlattenBinding(list->Get_Item(i), prefix + QStringLiteral(#n "[%1]/").arg(i), out);   \
    }
#define NFEOLD_FL_TextList(n, L, F)                                                               \
    {                                                                                             \
        auto list = x->Get_##n();                                                                 \
        for (int i = 0; i < list->Count(); ++i)                                                   \
            out.insert(prefix + QStringLiteral(#n "[%1]").arg(i), list->Get_Item(i));             \
    }
#define NFEOLD_FL_DECLARE(U, Name) \
    [[maybe_unused]] void FlattenBinding(const Ref<IXML##Name>& x, const QString& prefix, ::nfeold::Values& out);
#define NFEOLD_FL_DEFINE(U, Name)                                                                      \
    void FlattenBinding(const Ref<IXML##Name>& x, const QString& prefix, ::nfeold::Values& out) {     \
        U##_##Name(NFEOLD_FL)                                                                          \
    }
#define NFEOLD_FLATTEN(U)                                                                                   \
    U##_NODES(NFEOLD_FL_DECLARE, U)                                                                         \
    KXMLSIG_NODES(NFEOLD_FL_DECLARE, KXMLSIG)                                                               \
    void FlattenBinding(const Ref<IXMLTransformsType>& x, const QString& prefix, ::nfeold::Values& out) {   \
        for (int i = 0; i < x->Count(); ++i) {                                                              \
            Ref<IXMLTransformType> t = x->Get_Transform(i);                                                 \
            out.insert(prefix + QStringLiteral("Transform[%1]/@Algorithm").arg(i), t->Get_Algorithm());     \
            for (int j = 0; j < t->Count(); ++j)                                                            \
                out.insert(prefix + QStringLiteral("Transform[%1]/XPath[%2]").arg(i).arg(j), t->Get_XPath(j)); \
        }                                                                                                   \
    }                                                                                                       \
    U##_NODES(NFEOLD_FL_DEFINE, U)                                                                          \
    KXMLSIG_NODES(NFEOLD_FL_DEFINE, KXMLSIG)                                                                \
    template <class I>                                                                                      \
    ::nfeold::Values ReadAll(const Ref<I>& node) {                                                          \
        ::nfeold::Values out;                                                                               \
        FlattenBinding(node, QString(), out);                                                               \
        return out;                                                                                         \
    }
