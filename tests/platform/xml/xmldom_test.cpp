// The document model and the binding frame, through a small binding declared here on the frame.
#include "platform/xml/xmlbinding.h"
#include "test_support.h"

#include <QBuffer>
#include <QFile>
#include <functional>
#include <gtest/gtest.h>
#include "tests/support/qstring_print.h"

#define kxtest_Root(X)             \
    X(Attr, versao)                \
    X(Node, fluxo, Fluxo)          \
    X(TextList, obs, ObsList, FObs)
#define kxtest_Fluxo(X)            \
    X(Text, xOrig)                 \
    X(List, pass, Pass, FPass)     \
    X(Text, xDest)                 \
    X(Text, xRota)
#define kxtest_Pass(X) X(Text, xPass)
#define kxtest_NODES(T, U) T(U, Root) T(U, Fluxo) T(U, Pass)
#define kxtest_LISTS(T, U) T(U, Pass)
#define kxtest_TEXTLISTS(T, U) T(U, ObsList, Text)

namespace kxtest {
KXML_UNIT_INTERFACES(kxtest)
KXML_UNIT_CLASSES(kxtest)
const char* const Ns = "urn:korvel:test";
korvel::Ref<IXMLRoot> GetRoot(const korvel::Ref<korvel::IXMLDocument>& doc) {
    return korvel::IntfCast<IXMLRoot>(
        doc->GetDocBinding("root", &korvel::NodeClassOf<TXMLRoot>, QString::fromLatin1(Ns)));
}
}  // namespace kxtest

using namespace korvel;
using namespace kxtest;

namespace {

Ref<IXMLDocument> Load(const QString& xml, TParseOptions parse = poPreserveWhiteSpace) {
    Ref<IXMLDocument> doc = NewXMLDocument();
    doc->SetParseOptions(parse);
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

const QString kFluxo = QStringLiteral(
    "<root xmlns=\"urn:korvel:test\" versao=\"1.04\"><fluxo><xOrig>SAO</xOrig>"
    "<pass><xPass>CWB</xPass></pass> <pass><xPass>JOI</xPass></pass><xDest>POA</xDest></fluxo></root>");

}  // namespace

TEST(XmlDocument, LoadsTheEncodingsDocumentsArriveIn) {
    const QString name = QStringLiteral("S\u00e3o Jos\u00e9 \u2013 \u20ac");
    struct Case {
        const char* label;
        QByteArray bytes;
    } cases[] = {
        {"utf-8", QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><root xmlns=\"urn:korvel:test\"><fluxo><xOrig>") +
                      name.toUtf8() + "</xOrig></fluxo></root>"},
        {"utf-8 bom", QByteArray("\xEF\xBB\xBF<root xmlns=\"urn:korvel:test\"><fluxo><xOrig>") + name.toUtf8() +
                          "</xOrig></fluxo></root>"},
        {"windows-1252", QByteArray("<?xml version=\"1.0\" encoding=\"windows-1252\"?><root xmlns=\"urn:korvel:test\">"
                                    "<fluxo><xOrig>S\xE3o Jos\xE9 \x96 \x80</xOrig></fluxo></root>")},
    };
    for (const Case& c : cases) {
        Ref<IXMLDocument> doc = NewXMLDocument();
        doc->LoadFromBytes(c.bytes);
        EXPECT_EQ(GetRoot(doc)->Get_fluxo()->Get_xOrig(), name) << c.label;
    }
    // ISO-8859-1 has no en dash or euro sign; UTF-16 comes with its byte-order mark.
    Ref<IXMLDocument> latin = NewXMLDocument();
    latin->LoadFromBytes("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><root xmlns=\"urn:korvel:test\">"
                         "<fluxo><xOrig>S\xE3o Jos\xE9</xOrig></fluxo></root>");
    EXPECT_EQ(GetRoot(latin)->Get_fluxo()->Get_xOrig(), QStringLiteral("S\u00e3o Jos\u00e9"));
    QString text = QStringLiteral("<root xmlns=\"urn:korvel:test\"><fluxo><xOrig>%1</xOrig></fluxo></root>").arg(name);
    QByteArray utf16("\xFF\xFE");
    utf16.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    QBuffer stream(&utf16);
    stream.open(QIODevice::ReadOnly);
    Ref<IXMLDocument> wide = NewXMLDocument();
    wide->LoadFromStream(stream);
    EXPECT_EQ(GetRoot(wide)->Get_fluxo()->Get_xOrig(), name);

    const QString path = test::freshTempDir(QStringLiteral("xmldom")) + QStringLiteral("/doc.xml");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(cases[2].bytes);
    f.close();
    EXPECT_EQ(GetRoot(LoadXMLDocument(path))->Get_fluxo()->Get_xOrig(), name);

    Ref<IXMLDocument> marked = NewXMLDocument();
    marked->LoadFromXML(QChar(0xFEFF) + text);
    EXPECT_EQ(GetRoot(marked)->Get_fluxo()->Get_xOrig(), name);

    Ref<IXMLDocument> bad = NewXMLDocument();
    EXPECT_THROW(bad->LoadFromXML(QStringLiteral("<root><a></root>")), EDOMParseError);
    EXPECT_FALSE(bad->Active());
}

TEST(XmlBinding, RootBindingAndInterfaceCasts) {
    Ref<IXMLRoot> root = GetRoot(Load(kFluxo));
    EXPECT_EQ(root->Get_versao(), QStringLiteral("1.04"));
    EXPECT_EQ(root->NamespaceURI(), QStringLiteral("urn:korvel:test"));

    // Wrong name, no namespace, other namespace: the document element is a plain node.
    for (const char* xml : {"<other xmlns=\"urn:korvel:test\"/>", "<root/>", "<root xmlns=\"urn:other\"/>"}) {
        Ref<IXMLDocument> doc = Load(QString::fromLatin1(xml));
        EXPECT_EQ(ErrorOf([&] { GetRoot(doc); }), QStringLiteral("Interface not supported")) << xml;
    }
    // The namespace name matches without regard to case.
    EXPECT_NO_THROW(GetRoot(Load(QStringLiteral("<root xmlns=\"URN:Korvel:Test\"/>"))));

    // A node answers only to its own type's interface.
    Ref<IXMLNode> fluxo = root->Get_fluxo();
    EXPECT_TRUE(Supports<IXMLFluxo>(fluxo));
    EXPECT_FALSE(Supports<IXMLPass>(fluxo));
    EXPECT_EQ(ErrorOf([&] { IntfCast<IXMLPass>(fluxo); }), QStringLiteral("Interface not supported"));
    EXPECT_FALSE(IntfCast<IXMLPass>(Ref<IXMLNode>()));

    // An empty, inactive document gets the root element in the binding's namespace.
    Ref<IXMLDocument> empty = NewXMLDocument();
    EXPECT_FALSE(empty->Active());
    Ref<IXMLRoot> fresh = GetRoot(empty);
    EXPECT_TRUE(empty->Active());
    EXPECT_EQ(fresh->Get_versao(), QString());
    EXPECT_EQ(empty->XML(), QStringLiteral("<root xmlns=\"urn:korvel:test\" versao=\"\"/>"));
}

TEST(XmlBinding, OneObjectPerNodeForTheTreesLife) {
    Ref<IXMLDocument> doc = Load(kFluxo);
    Ref<IXMLRoot> root = GetRoot(doc);
    Ref<IXMLFluxo> fluxo = root->Get_fluxo();
    EXPECT_EQ(fluxo.get(), root->Get_fluxo().get());
    EXPECT_EQ(fluxo->Get_pass().get(), fluxo->Get_pass().get());
    EXPECT_EQ(fluxo->Get_pass()->Get_Item(1).get(), fluxo->ChildNodes()->Get(3).get());

    // Binding again builds a new tree; objects held from before keep working on the same document.
    Ref<IXMLRoot> again = GetRoot(doc);
    EXPECT_NE(again.get(), root.get());
    fluxo->Set_xDest(QStringLiteral("FLN"));
    EXPECT_EQ(again->Get_fluxo()->Get_xDest(), QStringLiteral("FLN"));
    doc = nullptr;  // the tree keeps the parsed document alive
    EXPECT_EQ(fluxo->Get_pass()->Get_Item(0)->Get_xPass(), QStringLiteral("CWB"));
}

TEST(XmlBinding, ListsAreLiveViewsOverTheOwnersChildren) {
    Ref<IXMLDocument> doc = Load(kFluxo);
    Ref<IXMLFluxo> fluxo = GetRoot(doc)->Get_fluxo();
    Ref<IXMLPassList> pass = fluxo->Get_pass();
    ASSERT_EQ(pass->Count(), 2);
    EXPECT_EQ(pass->Get_Item(0)->Get_xPass(), QStringLiteral("CWB"));
    EXPECT_EQ((*pass)[1]->Get_xPass(), QStringLiteral("JOI"));
    EXPECT_EQ(ErrorOf([&] { pass->Get_Item(2); }), QStringLiteral("List index out of bounds (2)"));
    EXPECT_EQ(ErrorOf([&] { pass->Nodes(-1); }), QStringLiteral("List index out of bounds (-1)"));

    // Children: xOrig, pass, " ", pass, xDest. Insert counts every child node, the blank text too.
    fluxo->ChildNodes();
    ASSERT_EQ(fluxo->ChildNodes()->Count(), 5);
    Ref<IXMLPass> inserted = pass->Insert(3);
    EXPECT_EQ(pass->Count(), 3);
    inserted->Set_xPass(QStringLiteral("ITJ"));
    EXPECT_EQ(pass->Count(), 3);
    EXPECT_EQ(pass->Get_Item(1)->Get_xPass(), QStringLiteral("ITJ"));
    EXPECT_EQ(fluxo->ChildNodes()->Get(2)->NodeType(), TNodeType::ntText);
    EXPECT_EQ(fluxo->ChildNodes()->Get(3).get(), static_cast<IXMLNode*>(inserted.get()));

    // Add appends after every other child, whatever the schema's order.
    pass->Add()->Set_xPass(QStringLiteral("LAG"));
    EXPECT_EQ(fluxo->ChildNodes()->Last()->NodeName(), QStringLiteral("pass"));
    EXPECT_EQ(pass->Get_Item(3)->Get_xPass(), QStringLiteral("LAG"));

    // Insert out of range: the element is added, then the list-index error.
    EXPECT_EQ(ErrorOf([&] { pass->Insert(99); }), QStringLiteral("List index out of bounds (99)"));
    EXPECT_EQ(pass->Count(), 5);

    // Changes through the child list show in the collection at once, and the reverse.
    fluxo->AddChild(QStringLiteral("pass"))->ChildNodes()->Node(QStringLiteral("xPass"))->SetText(QStringLiteral("RIO"));
    EXPECT_EQ(pass->Count(), 6);
    EXPECT_EQ(pass->Get_Item(5)->Get_xPass(), QStringLiteral("RIO"));
    pass->Delete(0);
    EXPECT_EQ(pass->Get_Item(0)->Get_xPass(), QStringLiteral("ITJ"));
    EXPECT_EQ(pass->Remove(pass->Get_Item(1)), 1);
    EXPECT_EQ(pass->Remove(fluxo->ChildNodes()->First()), -1);
    EXPECT_EQ(pass->Count(), 4);
    pass->Clear();
    EXPECT_EQ(pass->Count(), 0);
    EXPECT_EQ(fluxo->ChildNodes()->Count(), 3);  // xOrig, the blank, xDest
    EXPECT_EQ(fluxo->Get_xDest(), QStringLiteral("POA"));

    // A list whose element is absent counts 0 without creating anything; Add makes the first item.
    Ref<IXMLFluxo> bare = GetRoot(Load(QStringLiteral("<root xmlns=\"urn:korvel:test\"><fluxo/></root>")))->Get_fluxo();
    EXPECT_EQ(bare->Get_pass()->Count(), 0);
    EXPECT_FALSE(bare->HasChildNodes());
    bare->Get_pass()->Add();
    EXPECT_EQ(bare->XML(), QStringLiteral("<fluxo><pass/></fluxo>"));
}

TEST(XmlBinding, TextItemLists) {
    Ref<IXMLRoot> root = GetRoot(Load(QStringLiteral("<root xmlns=\"urn:korvel:test\"><obs>a</obs><obs> b </obs></root>")));
    Ref<IXMLObsList> obs = root->Get_obs();
    ASSERT_EQ(obs->Count(), 2);
    EXPECT_EQ(obs->Get_Item(1), QStringLiteral(" b "));
    Ref<IXMLNode> added = obs->Add(QStringLiteral("c"));
    EXPECT_EQ(added->NodeName(), QStringLiteral("obs"));
    EXPECT_EQ(obs->Get_Item(2), QStringLiteral("c"));
    obs->Insert(0, QStringLiteral("z"));
    EXPECT_EQ(obs->Get_Item(0), QStringLiteral("z"));
    EXPECT_EQ(root->XML(), QStringLiteral("<root xmlns=\"urn:korvel:test\"><obs>z</obs><obs>a</obs><obs> b </obs><obs>c</obs></root>"));
}

TEST(XmlBinding, TextOfAnElement) {
    Ref<IXMLDocument> doc = Load(QStringLiteral(
        "<root xmlns=\"urn:korvel:test\"><fluxo><xOrig>  SAO  </xOrig><xDest><![CDATA[P<A]]></xDest>"
        "<xRota><!-- c -->R1</xRota><pass><xPass><b/></xPass></pass></fluxo></root>"));
    Ref<IXMLFluxo> fluxo = GetRoot(doc)->Get_fluxo();
    EXPECT_EQ(fluxo->Get_xOrig(), QStringLiteral("  SAO  "));
    EXPECT_EQ(fluxo->Get_xDest(), QStringLiteral("P<A"));
    EXPECT_EQ(ErrorOf([&] { fluxo->Get_xRota(); }), QStringLiteral("Element \"xRota\" does not contain a single text node"));
    EXPECT_EQ(ErrorOf([&] { fluxo->Set_xRota(QStringLiteral("x")); }),
              QStringLiteral("Element \"xRota\" does not contain a single text node"));
    EXPECT_EQ(ErrorOf([&] { fluxo->Get_pass()->Get_Item(0)->Get_xPass(); }),
              QStringLiteral("Element \"xPass\" does not contain a single text node"));
    // A write followed by a read gives the text written; the CDATA section keeps its kind.
    fluxo->Set_xDest(QStringLiteral("FLN"));
    EXPECT_EQ(fluxo->Get_xDest(), QStringLiteral("FLN"));
    EXPECT_TRUE(fluxo->XML().contains(QStringLiteral("<xDest><![CDATA[FLN]]></xDest>")));

    // An empty element reads empty and gains an empty text node; its node value is Null.
    Ref<IXMLRoot> root = GetRoot(Load(QStringLiteral("<root xmlns=\"urn:korvel:test\"><fluxo><xOrig/></fluxo></root>")));
    Ref<IXMLNode> xOrig = root->Get_fluxo()->ChildNodes()->Get(0);
    EXPECT_TRUE(VarIsNull(xOrig->NodeValue()));
    EXPECT_EQ(root->Get_fluxo()->Get_xOrig(), QString());
    EXPECT_EQ(xOrig->ChildNodes()->Count(), 1);
    EXPECT_EQ(xOrig->ChildNodes()->Get(0)->NodeType(), TNodeType::ntText);
}

TEST(XmlBinding, AbsentMembersWithAndWithoutAutoCreate) {
    Ref<IXMLDocument> doc = Load(QStringLiteral("<root xmlns=\"urn:korvel:test\"><fluxo><xOrig>SAO</xOrig></fluxo></root>"));
    doc->SetOptions(doc->Options() & ~doNodeAutoCreate);
    Ref<IXMLRoot> root = GetRoot(doc);
    EXPECT_EQ(ErrorOf([&] { root->Get_versao(); }), QStringLiteral("Node \"versao\" not found"));
    EXPECT_EQ(ErrorOf([&] { root->Get_fluxo()->Get_xRota(); }), QStringLiteral("Node \"xRota\" not found"));
    EXPECT_EQ(ErrorOf([&] { root->Get_fluxo()->Set_xRota(QStringLiteral("R")); }), QStringLiteral("Node \"xRota\" not found"));
    root->Set_versao(QStringLiteral("2.00"));  // an attribute write creates the attribute
    EXPECT_EQ(root->Get_versao(), QStringLiteral("2.00"));
    EXPECT_EQ(doc->XML(), QStringLiteral("<root xmlns=\"urn:korvel:test\" versao=\"2.00\"><fluxo><xOrig>SAO</xOrig></fluxo></root>"));

    // With the option on, a read down a chain of absent elements creates the chain, empty, each last.
    Ref<IXMLDocument> on = Load(QStringLiteral("<root xmlns=\"urn:korvel:test\"><obs>x</obs></root>"));
    Ref<IXMLRoot> r = GetRoot(on);
    EXPECT_EQ(r->Get_fluxo()->Get_xRota(), QString());
    EXPECT_EQ(r->Get_versao(), QString());
    EXPECT_EQ(on->XML(), QStringLiteral("<root xmlns=\"urn:korvel:test\" versao=\"\"><obs>x</obs><fluxo><xRota></xRota></fluxo></root>"));
    // The created node is bound to its registered class.
    EXPECT_TRUE(Supports<IXMLFluxo>(r->ChildNodes()->Last()));
}

TEST(XmlBinding, ChildLookupKeepsToTheParentsNamespace) {
    Ref<IXMLDocument> doc = Load(QStringLiteral(
        "<t:root xmlns:t=\"urn:korvel:test\" xmlns:o=\"urn:other\">"
        "<o:fluxo><xOrig>OTHER</xOrig></o:fluxo>"
        "<fluxo xmlns=\"urn:korvel:test\"><xOrig>NOPREFIX</xOrig></fluxo>"
        "<t:fluxo><t:xOrig>PREFIXED</t:xOrig></t:fluxo></t:root>"));
    Ref<IXMLRoot> root = GetRoot(doc);
    // The o:fluxo is in another namespace; the first match is the unprefixed one in the right namespace.
    EXPECT_EQ(root->Get_fluxo()->Get_xOrig(), QStringLiteral("NOPREFIX"));
    EXPECT_EQ(root->ChildNodes()->FindNode(QStringLiteral("fluxo"), QStringLiteral("urn:other"))->NodeName(), QStringLiteral("o:fluxo"));

    // A child without a namespace does not match an owner that has one; created nodes take the
    // owner's prefix and namespace.
    Ref<IXMLDocument> doc2 = Load(QStringLiteral("<t:root xmlns:t=\"urn:korvel:test\"><fluxo><xOrig>X</xOrig></fluxo></t:root>"));
    Ref<IXMLRoot> root2 = GetRoot(doc2);
    EXPECT_EQ(root2->Get_fluxo()->Get_xOrig(), QString());
    EXPECT_EQ(doc2->XML(), QStringLiteral(
        "<t:root xmlns:t=\"urn:korvel:test\"><fluxo><xOrig>X</xOrig></fluxo><t:fluxo><t:xOrig></t:xOrig></t:fluxo></t:root>"));

    // Attributes match by name alone, whatever their namespace.
    Ref<IXMLDocument> doc3 = Load(QStringLiteral("<root xmlns=\"urn:korvel:test\" xmlns:o=\"urn:o\" o:versao=\"9\"/>"));
    EXPECT_EQ(GetRoot(doc3)->Get_versao(), QStringLiteral("9"));
}

TEST(XmlDocument, GenericNodeOperations) {
    Ref<IXMLDocument> doc = Load(QStringLiteral(
        "<root xmlns=\"urn:korvel:test\" versao=\"1\"><dup><n>1</n></dup><dup><n>2</n></dup><x/><dup><n>3</n></dup></root>"),
        0);
    Ref<IXMLNode> root = doc->DocumentElement();
    QStringList seen;
    for (Ref<IXMLNode> n = root->ChildNodes()->FindNode(QStringLiteral("dup")); n; n = n->NextSibling())
        if (n->NodeName() == QLatin1String("dup"))
            seen << n->ChildNodes()->Node(QStringLiteral("n"))->Text();
    EXPECT_EQ(seen, QStringList({"1", "2", "3"}));
    EXPECT_EQ(root->ChildNodes()->IndexOf(QStringLiteral("x")), 2);
    EXPECT_EQ(root->ChildNodes()->Get(3)->PreviousSibling()->NodeName(), QStringLiteral("x"));
    EXPECT_EQ(root->ChildNodes()->Get(0)->ParentNode().get(), root.get());
    EXPECT_FALSE(root->ChildNodes()->FindNode(QStringLiteral("absent")));
    EXPECT_EQ(root->AttributeNodes()->Count(), 2);
    EXPECT_EQ(root->AttributeNodes()->FindNode(QStringLiteral("versao"))->Text(), QStringLiteral("1"));
    EXPECT_EQ(root->GetAttribute(QStringLiteral("versao")), QStringLiteral("1"));
    EXPECT_FALSE(root->HasAttribute(QStringLiteral("Id")));
    root->SetAttribute(QStringLiteral("Id"), QStringLiteral("K"));
    EXPECT_EQ(root->AttributeNodes()->Count(), 3);
    EXPECT_EQ(root->AttributeNodes()->Get(2)->NodeName(), QStringLiteral("Id"));
    EXPECT_EQ(ErrorOf([&] { root->ChildNodes()->Get(4); }), QStringLiteral("List index out of bounds (4)"));
    // A node removed from the document stays a harmless object.
    Ref<IXMLNode> first = root->ChildNodes()->Get(0);
    root->ChildNodes()->Delete(0);
    EXPECT_EQ(first->Text(), QString());
    EXPECT_EQ(root->ChildNodes()->Count(), 3);
}

TEST(XmlDocument, LookupsByNameStayExactAsTheChildrenChange) {
    Ref<IXMLDocument> doc = Load(QStringLiteral(
        "<root xmlns=\"urn:korvel:test\"><a>1</a><b>2</b><a>3</a><c>4</c></root>"), 0);
    Ref<IXMLNode> root = doc->DocumentElement();
    Ref<IXMLNodeList> kids = root->ChildNodes();
    // A later name read first does not hide the first occurrence of an earlier one.
    EXPECT_EQ(kids->Node(QStringLiteral("c"))->Text(), QStringLiteral("4"));
    EXPECT_EQ(kids->Node(QStringLiteral("a"))->Text(), QStringLiteral("1"));
    EXPECT_EQ(kids->Node(QStringLiteral("a")).get(), kids->Get(0).get());
    kids->Delete(0);
    EXPECT_EQ(kids->Node(QStringLiteral("a"))->Text(), QStringLiteral("3"));
    Ref<IXMLNode> added = root->AddChild(QStringLiteral("a"), 0);
    EXPECT_EQ(kids->FindNode(QStringLiteral("a")).get(), added.get());
    EXPECT_EQ(kids->IndexOf(QStringLiteral("c")), 3);
    EXPECT_FALSE(kids->FindNode(QStringLiteral("d")));

    // Children listed before a registration keep their class; those created after it take the new one.
    Ref<IXMLNode> other = Load(QStringLiteral("<root xmlns=\"urn:korvel:test\"><fluxo/></root>"))->DocumentElement();
    EXPECT_EQ(other->ChildNodes()->Count(), 1);
    other->RegisterChildNode(QStringLiteral("fluxo"), &NodeClassOf<TXMLFluxo>);
    EXPECT_EQ(dynamic_cast<IXMLFluxo*>(other->ChildNodes()->Get(0).get()), nullptr);
    EXPECT_NE(dynamic_cast<IXMLFluxo*>(other->AddChild(QStringLiteral("fluxo")).get()), nullptr);
}

TEST(XmlBinding, TextReadsLeaveTheChildsObjectToItsFirstUse) {
    Ref<IXMLDocument> doc = Load(kFluxo);
    Ref<IXMLFluxo> fluxo = GetRoot(doc)->Get_fluxo();
    EXPECT_EQ(fluxo->Get_xDest(), QStringLiteral("POA"));
    EXPECT_EQ(fluxo->Get_xRota(), QString());  // created, with its empty text child
    Ref<IXMLNode> rota = fluxo->ChildNodes()->FindNode(QStringLiteral("xRota"));
    ASSERT_TRUE(rota);
    EXPECT_EQ(rota.get(), fluxo->ChildNodes()->Last().get());
    EXPECT_TRUE(rota->HasChildNodes());
    EXPECT_EQ(rota->ChildNodes()->Get(0)->NodeType(), TNodeType::ntText);
    fluxo->Set_xRota(QStringLiteral("BR-101"));
    EXPECT_EQ(rota->Text(), QStringLiteral("BR-101"));
    EXPECT_EQ(fluxo->ChildNodes()->FindNode(QStringLiteral("xRota")).get(), rota.get());
}

// A text member read while absent joins the document when anything other than a lookup by name
// looks at it: the document's and a node's XML text, the child list, the owner's own text, later
// children, removals, and the trees of a later binding all see it where an immediate creation
// would have put it.
TEST(XmlBinding, AbsentTextMembersReadAppearWhereverTheDocumentIsLookedAt) {
    const QString xml = QStringLiteral("<root xmlns=\"urn:korvel:test\"><fluxo/></root>");
    const QString withRota =
        QStringLiteral("<root xmlns=\"urn:korvel:test\"><fluxo><xDest></xDest><xRota></xRota></fluxo></root>");
    auto readAbsent = [](const Ref<IXMLRoot>& root) {
        Ref<IXMLFluxo> fluxo = root->Get_fluxo();
        EXPECT_TRUE(fluxo->Get_xDest().isNull());
        EXPECT_TRUE(fluxo->Get_xRota().isEmpty());
        // Read again: the created element's empty text, as for any element with an empty text.
        EXPECT_FALSE(fluxo->Get_xDest().isNull());
        EXPECT_EQ(fluxo->Get_xDest(), QString());
        return fluxo;
    };
    struct Case {
        const char* label;
        std::function<QString(const Ref<IXMLDocument>&, const Ref<IXMLFluxo>&)> look;
        QString expected;
    } cases[] = {
        {"document text", [](auto& doc, auto&) { return doc->XML(); }, withRota},
        {"node text", [](auto&, auto& fluxo) { return fluxo->XML(); },
         QStringLiteral("<fluxo><xDest></xDest><xRota></xRota></fluxo>")},
        {"child list", [](auto& doc, auto& fluxo) {
             EXPECT_EQ(fluxo->ChildNodes()->Count(), 2);
             EXPECT_EQ(fluxo->ChildNodes()->Last()->NodeName(), QStringLiteral("xRota"));
             EXPECT_TRUE(fluxo->ChildNodes()->Get(0)->HasChildNodes());
             return doc->XML();
         }, withRota},
        {"a later child", [](auto& doc, auto& fluxo) {
             fluxo->Get_pass()->Add()->Set_xPass(QStringLiteral("CWB"));
             return doc->XML();
         }, QStringLiteral("<root xmlns=\"urn:korvel:test\"><fluxo><xDest></xDest><xRota></xRota>"
                           "<pass><xPass>CWB</xPass></pass></fluxo></root>")},
        {"a write", [](auto& doc, auto& fluxo) {
             fluxo->Set_xRota(QStringLiteral("BR-101"));
             return doc->XML();
         }, QStringLiteral("<root xmlns=\"urn:korvel:test\"><fluxo><xDest></xDest><xRota>BR-101</xRota></fluxo></root>")},
        {"the owner's text", [](auto&, auto& fluxo) { return ErrorOf([&] { fluxo->Text(); }); },
         QStringLiteral("Element \"fluxo\" does not contain a single text node")},
        {"removal of the owner", [](auto& doc, auto&) {
             doc->DocumentElement()->ChildNodes()->Delete(0);
             return doc->XML();
         }, QStringLiteral("<root xmlns=\"urn:korvel:test\"/>")},
        {"a later binding", [](auto& doc, auto&) {
             Ref<IXMLRoot> again = GetRoot(doc);
             EXPECT_EQ(again->Get_fluxo()->ChildNodes()->Count(), 2);
             return again->Get_fluxo()->ChildNodes()->Get(1)->NodeName();
         }, QStringLiteral("xRota")},
        {"a saved file", [](auto& doc, auto&) {
             const QString path = test::freshTempDir(QStringLiteral("xmldom_lazy")) + QStringLiteral("/doc.xml");
             doc->SaveToFile(path);
             QFile f(path);
             f.open(QIODevice::ReadOnly);
             return QString::fromUtf8(f.readAll());
         }, withRota},
    };
    for (const Case& c : cases) {
        Ref<IXMLDocument> doc = Load(xml, 0);
        Ref<IXMLFluxo> fluxo = readAbsent(GetRoot(doc));
        EXPECT_EQ(c.look(doc, fluxo), c.expected) << c.label;
    }

    // A node held after its document is gone still shows what was read.
    Ref<IXMLFluxo> kept = readAbsent(GetRoot(Load(xml, 0)));
    EXPECT_EQ(kept->XML(), QStringLiteral("<fluxo><xDest></xDest><xRota></xRota></fluxo>"));
    // Objects from an earlier binding create at once, where the current tree sees them.
    Ref<IXMLDocument> doc = Load(QStringLiteral("<root xmlns=\"urn:korvel:test\"><fluxo><xOrig>SAO</xOrig></fluxo></root>"), 0);
    Ref<IXMLFluxo> old = GetRoot(doc)->Get_fluxo();
    old->Get_xDest();
    Ref<IXMLFluxo> current = GetRoot(doc)->Get_fluxo();
    old->Get_xRota();
    EXPECT_EQ(current->ChildNodes()->Count(), 3);
    EXPECT_EQ(current->ChildNodes()->Get(2)->NodeName(), QStringLiteral("xRota"));
    EXPECT_EQ(old->XML(), QStringLiteral("<fluxo><xOrig>SAO</xOrig><xDest></xDest><xRota></xRota></fluxo>"));
}

// Texts are strings of their own: they outlive the document, a change to one leaves the others and
// the document alone, and every length and script reads whole.
TEST(XmlBinding, TextsOutliveTheirDocument) {
    QString items;
    for (int i = 0; i < 600; ++i)
        items += QStringLiteral("<pass><xPass>P%1-%2</xPass></pass>").arg(i).arg(QString(i % 97, QLatin1Char('x')));
    const QString longText(5000, QLatin1Char('L'));
    Ref<IXMLDocument> doc = Load(QStringLiteral("<root xmlns=\"urn:korvel:test\"><fluxo><xOrig>S\u00e3o</xOrig>%1"
                                                "<xDest>%2</xDest></fluxo></root>").arg(items, longText), 0);
    Ref<IXMLFluxo> fluxo = GetRoot(doc)->Get_fluxo();
    QStringList read;
    for (int i = 0; i < fluxo->Get_pass()->Count(); ++i)
        read << fluxo->Get_pass()->Get_Item(i)->Get_xPass();
    const QString origin = fluxo->Get_xOrig();
    const QString dest = fluxo->Get_xDest();
    QString changed = read[1];
    changed += QStringLiteral("!");
    read[2].replace(0, 1, QLatin1Char('Q'));
    fluxo = nullptr;
    doc = nullptr;
    ASSERT_EQ(read.size(), 600);
    for (int i = 0; i < 600; ++i) {
        QString expected = QStringLiteral("P%1-%2").arg(i).arg(QString(i % 97, QLatin1Char('x')));
        if (i == 2)
            expected[0] = QLatin1Char('Q');
        EXPECT_EQ(read[i], expected) << i;
    }
    EXPECT_EQ(changed, QStringLiteral("P1-x!"));
    EXPECT_EQ(origin, QStringLiteral("S\u00e3o"));
    EXPECT_EQ(dest, longText);
    EXPECT_EQ(read[0].utf16()[read[0].size()], 0);
}

// ---- the read index -------------------------------------------------------------------------------

namespace {

// Everything the binding gives of a document, read member by member (absent members too, which the
// reads create), then the document's text: the same whether the index or the full model answers.
QStringList ReadAll(const Ref<IXMLDocument>& doc) {
    QStringList out;
    Ref<IXMLRoot> root = GetRoot(doc);
    out << root->Get_versao();
    Ref<IXMLFluxo> fluxo = root->Get_fluxo();
    out << fluxo->NodeName() << fluxo->LocalName() << fluxo->Prefix() << fluxo->NamespaceURI()
        << QString::number(int(fluxo->NodeType())) << fluxo->Get_xOrig() << QString::number(fluxo->Get_pass()->Count());
    for (int i = 0; i < fluxo->Get_pass()->Count(); ++i)
        out << fluxo->Get_pass()->Get_Item(i)->Get_xPass();
    out << fluxo->Get_xDest() << fluxo->Get_xRota();
    for (int i = 0; i < root->Get_obs()->Count(); ++i)
        out << root->Get_obs()->Get_Item(i);
    out << (root->ChildNodes()->FindNode(QStringLiteral("fluxo")) ? "found" : "none")
        << QString::number(fluxo->HasChildNodes()) << QString::number(fluxo->IsTextElement())
        << fluxo->GetAttribute(QStringLiteral("id")) << QString::number(fluxo->HasAttribute(QStringLiteral("id")));
    out << doc->XML();
    return out;
}

Ref<IXMLDocument> LoadParsed(const QString& xml, TParseOptions parse) {
    Ref<IXMLDocument> doc = Load(xml, parse);
    doc->DocumentElement()->ChildNodes()->Count();  // anything but a read by name parses the model
    EXPECT_FALSE(XMLReadThroughIndex(doc));
    return doc;
}

}  // namespace

TEST(XmlIndex, ReadsAgreeWithTheFullModel) {
    const QString documents[] = {
        kFluxo,
        // Escapes, character references, line ends, character data and white space in texts.
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<!-- issuer's note -->\r\n"
                       "<root xmlns=\"urn:korvel:test\" versao=\"4.00\">\r\n  <fluxo id=\"F1\">\r\n"
                       "    <xOrig>A &amp; B &lt;C&gt; &quot;D&quot; &apos;E&apos; &#233;&#xE9;&#x20AC;</xOrig>\r\n"
                       "    <pass><xPass>  CWB\r\nJOI  </xPass></pass>\r\n    <pass><xPass><![CDATA[<a&b>]]></xPass></pass>\r\n"
                       "    <xDest>   </xDest>\r\n  </fluxo>\r\n  <obs>um</obs><obs/><obs>tr\u00eas</obs>\r\n</root>\r\n"),
        // Prefixes, an element of another namespace, empty elements and an element holding elements.
        QStringLiteral("<k:root xmlns:k=\"urn:korvel:test\" versao=\"1\"><k:fluxo><xOrig xmlns=\"urn:other\">X</xOrig>"
                       "<k:xOrig>SAO</k:xOrig><k:pass/><k:pass><k:xPass>CWB</k:xPass></k:pass>"
                       "<k:xDest><k:a/></k:xDest></k:fluxo></k:root>"),
        // Upper-case namespace names are the same namespace; a child in a namespace of its own is not.
        QStringLiteral("<root xmlns=\"URN:KORVEL:TEST\"><fluxo><pass xmlns=\"urn:other\"><xPass>no</xPass></pass>"
                       "<pass><xPass>yes</xPass></pass><xRota/></fluxo></root>"),
    };
    for (const QString& xml : documents)
        for (TParseOptions parse : {TParseOptions(0), TParseOptions(poPreserveWhiteSpace)}) {
            Ref<IXMLDocument> indexed = Load(xml, parse);
            ASSERT_TRUE(XMLReadThroughIndex(indexed)) << xml.toStdString();
            QStringList viaIndex, viaModel;
            QString indexError = ErrorOf([&] { viaIndex = ReadAll(indexed); });
            QString modelError = ErrorOf([&] { viaModel = ReadAll(LoadParsed(xml, parse)); });
            EXPECT_EQ(indexError, modelError) << xml.toStdString();
            EXPECT_EQ(viaIndex, viaModel) << xml.toStdString() << " parse " << parse;
        }
}

TEST(XmlIndex, DocumentsItLeavesToTheFullModelReadAsBefore) {
    const QString taken[] = {
        QStringLiteral("<root xmlns=\"urn:korvel:test\"><fluxo><!-- c --><xOrig>SAO</xOrig></fluxo></root>"),
        QStringLiteral("<root xmlns=\"urn:korvel:test\"><fluxo><?pi x?><xOrig>SAO</xOrig></fluxo></root>"),
        QStringLiteral("<root xmlns=\"urn:korvel:test\"><fluxo>solto<xOrig>SAO</xOrig></fluxo></root>"),
        QStringLiteral("<!DOCTYPE root><root xmlns=\"urn:korvel:test\"><fluxo><xOrig>SAO</xOrig></fluxo></root>"),
        QStringLiteral("<root xmlns=\"urn:korvel:test\"><fluxo><xOrig>SAO</xOrig><xDest><![CDATA[a]]>b</xDest></fluxo></root>"),
    };
    for (const QString& xml : taken) {
        Ref<IXMLDocument> doc = Load(xml, 0);
        EXPECT_FALSE(XMLReadThroughIndex(doc)) << xml.toStdString();
        QStringList plain, parsed;
        EXPECT_EQ(ErrorOf([&] { plain = ReadAll(doc); }), ErrorOf([&] { parsed = ReadAll(LoadParsed(xml, 0)); }));
        EXPECT_EQ(plain, parsed) << xml.toStdString();
    }
    // Escapes in attributes and references the parser keeps as written: the index reads the parsed values.
    const QString parsedValues[] = {
        QStringLiteral("<root xmlns=\"urn:korvel:test\" versao=\"a&amp;b\"><fluxo><xOrig>SAO</xOrig></fluxo></root>"),
        QStringLiteral("<root xmlns=\"urn:korvel:test\"><fluxo><xOrig>S&nbsp;O</xOrig></fluxo></root>"),
    };
    for (const QString& xml : parsedValues) {
        Ref<IXMLDocument> doc = Load(xml, 0);
        EXPECT_TRUE(XMLReadThroughIndex(doc)) << xml.toStdString();
        QStringList viaIndex, viaModel;
        EXPECT_EQ(ErrorOf([&] { viaIndex = ReadAll(doc); }), ErrorOf([&] { viaModel = ReadAll(LoadParsed(xml, 0)); }));
        EXPECT_EQ(viaIndex, viaModel) << xml.toStdString();
    }
    // Malformed texts fail with the parser's own words, wherever the index stopped.
    for (const char* bad : {"<root><a></root>", "<root><a></a>", "<root x=1/>", "<root></roo>", "<root><a b=\"1></a></root>"}) {
        Ref<IXMLDocument> doc = NewXMLDocument();
        const QString error = ErrorOf([&] { doc->LoadFromXML(QString::fromLatin1(bad)); });
        EXPECT_TRUE(error.contains(QStringLiteral("(offset "))) << bad << ": " << error.toStdString();
        EXPECT_FALSE(doc->Active()) << bad;
    }
}

TEST(XmlIndex, ObjectsReadThroughItStayWhenTheModelIsParsed) {
    for (TParseOptions parse : {TParseOptions(0), TParseOptions(poPreserveWhiteSpace)}) {
        // Reads (creating an absent member and an absent attribute), then a look that needs the model,
        // then writes: the document ends the same as when the model answered from the start.
        auto steps = [&](const Ref<IXMLDocument>& doc, bool indexed) {
            Ref<IXMLRoot> root = GetRoot(doc);
            Ref<IXMLFluxo> fluxo = root->Get_fluxo();
            Ref<IXMLPass> second = fluxo->Get_pass()->Get_Item(1);
            EXPECT_EQ(second->Get_xPass(), QStringLiteral("JOI"));
            EXPECT_TRUE(fluxo->Get_xRota().isNull());
            EXPECT_TRUE(second->Get_xPass().size() == 3);
            EXPECT_TRUE(root->Get_versao() == QStringLiteral("1.04"));
            EXPECT_TRUE(fluxo->Get_pass()->Get_Item(0)->Get_xPass() == QStringLiteral("CWB"));
            EXPECT_EQ(XMLReadThroughIndex(doc), indexed);
            const int at = parse ? 3 : 2;  // white space between the items is a child node when kept
            EXPECT_EQ(fluxo->ChildNodes()->Get(at).get(), static_cast<IXMLNode*>(second.get()));
            EXPECT_FALSE(XMLReadThroughIndex(doc));
            EXPECT_EQ(root->Get_fluxo().get(), fluxo.get());
            EXPECT_EQ(second->ParentNode().get(), static_cast<IXMLNode*>(fluxo.get()));
            EXPECT_EQ(fluxo->ChildNodes()->Last()->NodeName(), QStringLiteral("xRota"));
            second->Set_xPass(QStringLiteral("ITJ"));
            fluxo->Set_xOrig(QStringLiteral("GRU"));
            EXPECT_EQ(fluxo->Get_pass()->Get_Item(1)->Get_xPass(), QStringLiteral("ITJ"));
            return doc->XML();
        };
        const QString viaIndex = steps(Load(kFluxo, parse), true);
        EXPECT_EQ(viaIndex, steps(LoadParsed(kFluxo, parse), false));
        EXPECT_TRUE(viaIndex.contains(QStringLiteral("<xPass>ITJ</xPass>")));
        EXPECT_TRUE(viaIndex.contains(QStringLiteral("<xDest>POA</xDest><xRota></xRota></fluxo>")));
    }
}

// Thousands of members created by reads through the index, one on each of many elements and three
// on one, in an order of the reads' own: read again, each is found and not made a second time, and
// the document ends as it does when the model answers from the start.
TEST(XmlIndex, MembersCreatedByReadsEndInTheDocumentAsTheModelPutsThem) {
    QString xml = QStringLiteral("<root xmlns=\"urn:korvel:test\" versao=\"1\"><fluxo>");
    for (int i = 0; i < 3000; ++i)
        xml += i % 7 ? QStringLiteral("<pass/>") : QStringLiteral("<pass><xPass>%1</xPass></pass>").arg(i);
    xml += QStringLiteral("</fluxo></root>");
    auto steps = [](const Ref<IXMLDocument>& doc) {
        Ref<IXMLFluxo> fluxo = GetRoot(doc)->Get_fluxo();
        auto pass = fluxo->Get_pass();
        QStringList read;
        read << fluxo->Get_xRota();
        for (int i = 0; i < pass->Count(); ++i) {
            read << pass->Get_Item(i)->Get_xPass();
            if (i == 1500)
                read << fluxo->Get_xDest() << fluxo->Get_xOrig();
        }
        for (int i = pass->Count() - 1; i >= 0; i -= 3)
            read << pass->Get_Item(i)->Get_xPass();
        read << fluxo->Get_xOrig() << fluxo->Get_xRota() << fluxo->Get_xDest();
        read << QString::number(pass->Count());
        read << (fluxo->ChildNodes()->FindNode(QStringLiteral("xDest")) ? "found" : "none");
        return read;
    };
    for (TParseOptions parse : {TParseOptions(0), TParseOptions(poPreserveWhiteSpace)}) {
        Ref<IXMLDocument> indexed = Load(xml, parse);
        ASSERT_TRUE(XMLReadThroughIndex(indexed));
        Ref<IXMLDocument> parsed = LoadParsed(xml, parse);
        EXPECT_EQ(steps(indexed), steps(parsed));
        const QString text = indexed->XML();
        EXPECT_EQ(text, parsed->XML());
        EXPECT_EQ(text.count(QStringLiteral("<xPass")), 3000);
        // After the parsed children, in the order the reads made them.
        const qsizetype lastPass = text.lastIndexOf(QStringLiteral("</pass>"));
        const qsizetype rota = text.indexOf(QStringLiteral("<xRota")), dest = text.indexOf(QStringLiteral("<xDest")),
                        orig = text.indexOf(QStringLiteral("<xOrig"));
        EXPECT_TRUE(lastPass < rota && rota < dest && dest < orig) << text.right(200).toStdString();
    }
}

// A child list keeps its tree, and the document under it, alive like any node does.
TEST(XmlBinding, AListHeldAloneKeepsItsTree) {
    for (TParseOptions parse : {TParseOptions(0), TParseOptions(poPreserveWhiteSpace)}) {
        Ref<IXMLNodeList> kids = GetRoot(Load(kFluxo, parse))->Get_fluxo()->ChildNodes();
        // Other documents take the memory a released tree would have given back.
        for (int i = 0; i < 20; ++i)
            ReadAll(Load(kFluxo, parse));
        ASSERT_EQ(kids->FindNode(QStringLiteral("xDest"))->Text(), QStringLiteral("POA"));
        EXPECT_EQ(kids->Count(), parse ? 5 : 4);
        EXPECT_EQ(kids->Get(0)->NodeName(), QStringLiteral("xOrig"));
    }
}

// Thousands of differently named siblings: each found by its name, as the full model finds it.
TEST(XmlIndex, ManySiblingsOfDifferentNames) {
    QString xml = QStringLiteral("<root xmlns=\"urn:korvel:test\">");
    for (int i = 0; i < 3000; ++i)
        xml += QStringLiteral("<n%1>%1</n%1>").arg(i);
    xml += QStringLiteral("<n7>again</n7></root>");
    Ref<IXMLDocument> indexed = Load(xml, 0);
    ASSERT_TRUE(XMLReadThroughIndex(indexed));
    Ref<IXMLDocument> parsed = LoadParsed(xml, 0);
    for (int i : {0, 1, 7, 63, 64, 65, 1000, 2999}) {
        const QString name = QStringLiteral("n%1").arg(i);
        EXPECT_EQ(indexed->DocumentElement()->ChildNodes()->FindNode(name)->Text(), QString::number(i)) << i;
        EXPECT_EQ(parsed->DocumentElement()->ChildNodes()->FindNode(name)->Text(), QString::number(i)) << i;
    }
    EXPECT_TRUE(XMLReadThroughIndex(indexed));
}

// Names around the lengths the lookups compare in words, with twins that differ in one byte only,
// and twins whose keys agree: seventeen bytes that differ in the middle, and two names of fourteen
// found to share a key. Only the compare of the names tells those apart.
TEST(XmlIndex, NamesThatDifferInOneByte) {
    const QStringList names = {QStringLiteral("abcdefg"),           QStringLiteral("abcdefX"),
                               QStringLiteral("abcdefgh"),          QStringLiteral("abcdefgX"),
                               QStringLiteral("abcdefghi"),         QStringLiteral("abcdXfghi"),
                               QStringLiteral("abcdefghijklmnop"),  QStringLiteral("abcdefghiXklmnop"),
                               QStringLiteral("abcdefghXjklmnopq"), QStringLiteral("abcdefghYjklmnopq"),
                               QStringLiteral("vNameKeyinRNaa"),    QStringLiteral("vNameKeyAAaaca")};
    ASSERT_EQ(XMLNameKey("vNameKeyinRNaa", 14), XMLNameKey("vNameKeyAAaaca", 14));
    QString xml = QStringLiteral("<root xmlns=\"urn:korvel:test\">");
    for (int i = 0; i < names.size(); ++i)
        xml += QStringLiteral("<%1>%2</%1>").arg(names[i]).arg(i);
    xml += QStringLiteral("</root>");
    for (const Ref<IXMLDocument>& doc : {Load(xml, 0), LoadParsed(xml, 0)}) {
        Ref<IXMLNodeList> kids = doc->DocumentElement()->ChildNodes();
        // Looked up last to first, so that no lookup finds its child right after the one before.
        for (int i = int(names.size()) - 1; i >= 0; --i) {
            Ref<IXMLNode> n = kids->FindNode(names[i]);
            ASSERT_TRUE(n) << names[i].toStdString();
            EXPECT_EQ(n->Text(), QString::number(i)) << names[i].toStdString();
        }
        for (const char* absent : {"abcdefZ", "abcdefgZ", "abcdefghZjklmnopq", "abcdefghijklmnoZ"})
            EXPECT_FALSE(kids->FindNode(QString::fromLatin1(absent))) << absent;
    }
}

// Names of every length up to twenty, looked up by the text of a QString: short names are taken
// from the string in a few wide steps, where a fault mixes up the first, middle or last characters,
// misplaces a colon or lets a character beyond ASCII through. Each name has a twin that differs in
// its last character only, and one that differs in its first and is absent.
TEST(XmlIndex, NamesOfEveryLengthAreFoundByTheirText) {
    const QString letters = QStringLiteral("abcdefghijklmnopqrst");
    QStringList present, absent;
    for (int n = 1; n <= letters.size(); ++n) {
        const QString name = letters.left(n);
        present << name << name.left(n - 1) + QLatin1Char('Z') << QStringLiteral("p:") + name;
        absent << QLatin1Char('Y') + name.mid(1) << QStringLiteral("q:") + name;
        if (n % 4 == 0)
            present << QString(QChar(0xE9)) + name.mid(1) << name.left(n - 1) + QChar(0xE9);
        // Colons among the last characters of the short names.
        if (n <= 5)
            present << QStringLiteral("longprefix:") + name;
        if (n <= 2)
            present << QStringLiteral("abcd:") + name;
    }
    QString xml = QStringLiteral("<root xmlns=\"urn:korvel:test\" xmlns:p=\"urn:korvel:test\" "
                                 "xmlns:longprefix=\"urn:korvel:test\" xmlns:abcd=\"urn:korvel:test\">");
    for (int i = 0; i < present.size(); ++i)
        xml += QStringLiteral("<%1>%2</%1>").arg(present[i]).arg(i);
    xml += QStringLiteral("</root>");
    for (const Ref<IXMLDocument>& doc : {Load(xml, 0), LoadParsed(xml, 0)}) {
        Ref<IXMLNodeList> kids = doc->DocumentElement()->ChildNodes();
        for (int i = int(present.size()) - 1; i >= 0; --i) {
            Ref<IXMLNode> n = kids->FindNode(present[i]);
            ASSERT_TRUE(n) << present[i].toStdString();
            EXPECT_EQ(n->Text(), QString::number(i)) << present[i].toStdString();
        }
        for (const QString& name : absent)
            EXPECT_FALSE(kids->FindNode(name)) << name.toStdString();
        // A local name finds the first element of that name in the namespace, prefixed or not.
        EXPECT_EQ(kids->FindNode(QStringLiteral("abcdefghij"))->NodeName(), QStringLiteral("abcdefghij"));
    }
}

// Texts of lengths around the steps in which they are widened, with a character beyond ASCII at
// the first, a middle or the last place, with references the parser shortens in place, and the last
// ones close to the end of the document: each reads as written, whether the index or the model answers.
TEST(XmlIndex, TextsOfEveryShapeReadAsWritten) {
    QStringList texts;
    for (int length : {1, 2, 7, 8, 15, 16, 17, 31, 32, 33, 119, 120, 121, 122, 127, 128, 129, 200}) {
        QString plain;
        for (int i = 0; i < length; ++i)
            plain += QChar(u'A' + i % 26);
        texts << plain;
        for (int at : {0, length / 2, length - 1}) {
            QString wide = plain;
            wide[at] = QChar(0x20AC);
            texts << wide;
        }
        texts << plain.left(length / 2) + QStringLiteral("&<>") + plain.mid(length / 2);
    }
    QString xml = QStringLiteral("<root xmlns=\"urn:korvel:test\">");
    for (const QString& t : texts)
        xml += QStringLiteral("<obs>%1</obs>").arg(t.toHtmlEscaped());
    xml += QStringLiteral("<obs>x</obs><obs>0123456789</obs></root>");
    texts << QStringLiteral("x") << QStringLiteral("0123456789");
    for (const Ref<IXMLDocument>& doc : {Load(xml, 0), LoadParsed(xml, 0)}) {
        Ref<IXMLObsList> obs = GetRoot(doc)->Get_obs();
        ASSERT_EQ(obs->Count(), texts.size());
        for (int i = 0; i < texts.size(); ++i)
            EXPECT_EQ(obs->Get_Item(i), texts[i]) << i;
    }
}

// Texts the parser refuses are refused at load, whatever their shape: cut short after a long name,
// a NUL byte inside a text or a name, a close tag of another name. The document stays inactive.
TEST(XmlDocument, MalformedTextsAreRefusedAtLoad) {
    const QByteArray bad[] = {
        QByteArray("<r><aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa></"),
        QByteArray("<r><aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa>"),
        QByteArray("<r><a>"),
        QByteArray("<r><a>x\0y</a></r>", 17),
        QByteArray("<r><a\0b>x</a\0b></r>", 19),
        QByteArray("<r xmlns=\"urn:korvel:test\"><fluxo><xOrig>x</xOrig>\0</fluxo></r>", 63),
        QByteArray("<r><abcdefghijklmnopq>1</abcdefghijklmnopX></r>"),
    };
    for (const QByteArray& bytes : bad) {
        for (TParseOptions parse : {TParseOptions(0), TParseOptions(poPreserveWhiteSpace)}) {
            Ref<IXMLDocument> doc = NewXMLDocument();
            doc->SetParseOptions(parse);
            const QString error = ErrorOf([&] { doc->LoadFromBytes(bytes); });
            EXPECT_TRUE(error.contains(QStringLiteral("(offset "))) << bytes.toStdString() << ": " << error.toStdString();
            EXPECT_FALSE(doc->Active()) << bytes.toStdString();
        }
    }
}

// An element is found by its local name and namespace however long its prefix is.
TEST(XmlIndex, LongPrefixesAreFoundLikeShortOnes) {
    for (int length : {1, 254, 255, 256, 300, 70000}) {
        const QString p(length, QLatin1Char('p'));
        const QString xml = QStringLiteral("<%1:root xmlns:%1=\"urn:korvel:test\" versao=\"2\"><%1:fluxo><%1:xOrig>SAO</%1:xOrig>"
                                           "<%1:pass><%1:xPass>CWB</%1:xPass></%1:pass></%1:fluxo></%1:root>")
                                .arg(p);
        for (const Ref<IXMLDocument>& doc : {Load(xml, 0), LoadParsed(xml, 0)}) {
            Ref<IXMLRoot> root = GetRoot(doc);
            ASSERT_TRUE(root->ChildNodes()->FindNode(QStringLiteral("fluxo"))) << length;
            EXPECT_EQ(root->Get_fluxo()->Get_xOrig(), QStringLiteral("SAO")) << length;
            ASSERT_EQ(root->Get_fluxo()->Get_pass()->Count(), 1) << length;
            EXPECT_EQ(root->Get_fluxo()->Get_pass()->Get_Item(0)->Get_xPass(), QStringLiteral("CWB")) << length;
            EXPECT_EQ(root->Get_fluxo()->LocalName(), QStringLiteral("fluxo")) << length;
            EXPECT_EQ(root->Get_fluxo()->Prefix(), p) << length;
            EXPECT_EQ(root->Get_versao(), QStringLiteral("2")) << length;
        }
    }
}

// Elements of names of every length up to seventeen, prefixed or not, written with no attributes, with
// attributes after a space, a tab or a line end, with a namespace declaration as their first
// attribute, empty or with a text, beside character data and escaped texts: what the index tells of
// each (its attributes, its namespace, its text) is what the model tells.
TEST(XmlIndex, WhatFollowsAnElementsNameIsReadAsTheModelReadsIt) {
    // Each shape in a parent of its own, so that every element is found by its name.
    const QStringList shapes = {
        QStringLiteral("<%1>t</%1>"), QStringLiteral("<%1/>"), QStringLiteral("<%1 a=\"1\">t</%1>"),
        QStringLiteral("<%1\ta='2'/>"), QStringLiteral("<%1\r\n a=\"3\" b=\"x\">t</%1>"), QStringLiteral("<%1 >t</%1>"),
        QStringLiteral("<%1 xmlns=\"urn:other\" a=\"4\">t</%1>"), QStringLiteral("<%1 a=\"&gt;\"/>"),
        QStringLiteral("<%1>&lt;&amp;</%1>"), QStringLiteral("<%1 a=\"5\"><![CDATA[c]]></%1>"),
        QStringLiteral("<%1 a=\"6\">  </%1>")};
    const QString letters = QStringLiteral("abcdefghijklmnopq");
    QStringList names;
    for (int n = 1; n <= letters.size(); ++n)
        names << letters.left(n) << QStringLiteral("p:") + letters.left(n);
    QString xml = QStringLiteral("<root xmlns=\"urn:korvel:test\" xmlns:p=\"urn:korvel:p\">");
    for (int k = 0; k < shapes.size(); ++k) {
        xml += QStringLiteral("<s%1>").arg(k);
        for (const QString& name : names)
            xml += shapes[k].arg(name);
        xml += QStringLiteral("</s%1>").arg(k);
    }
    xml += QStringLiteral("</root>");
    // Each element read from a document of its own: its attributes first, which the index answers,
    // then its namespace and text, which may have the model parsed.
    for (TParseOptions parse : {TParseOptions(0), TParseOptions(poPreserveWhiteSpace)}) {
        auto describe = [&](bool indexed) {
            QStringList out;
            for (int k = 0; k < shapes.size(); ++k)
                for (const QString& name : names) {
                    Ref<IXMLDocument> doc = indexed ? Load(xml, parse) : LoadParsed(xml, parse);
                    EXPECT_EQ(XMLReadThroughIndex(doc), indexed);
                    Ref<IXMLNodeList> kids =
                        doc->DocumentElement()->ChildNodes()->FindNode(QStringLiteral("s%1").arg(k))->ChildNodes();
                    const bool prefixed = name.startsWith(QLatin1String("p:"));
                    Ref<IXMLNode> n = prefixed ? kids->FindNode(name.mid(2), QStringLiteral("urn:korvel:p"))
                                      : k == 6 ? kids->FindNode(name, QStringLiteral("urn:other"))
                                               : kids->FindNode(name);
                    if (!n) {
                        out << name + QStringLiteral(" absent");
                        continue;
                    }
                    QString line = n->GetAttribute(QStringLiteral("a")) + QLatin1Char('|') +
                                   QString::number(n->HasAttribute(QStringLiteral("a"))) + QLatin1Char('|') +
                                   QString::number(n->HasAttribute(QStringLiteral("b")));
                    EXPECT_EQ(XMLReadThroughIndex(doc), indexed) << name.toStdString() << " in shape " << k;
                    out << n->NodeName() + QLatin1Char('|') + n->NamespaceURI() + QLatin1Char('|') + line +
                               QLatin1Char('|') + n->Text();
                }
            return out;
        };
        const QStringList viaIndex = describe(true);
        EXPECT_EQ(viaIndex, describe(false)) << parse;
        ASSERT_EQ(viaIndex.size(), names.size() * shapes.size());
        EXPECT_EQ(viaIndex[2 * names.size()], QStringLiteral("a|urn:korvel:test|1|1|0|t"));
        EXPECT_EQ(viaIndex[4 * names.size() + 1], QStringLiteral("p:a|urn:korvel:p|3|1|1|t"));
        EXPECT_EQ(viaIndex[6 * names.size() + 2], QStringLiteral("ab|urn:other|4|1|0|t"));
    }
    // Character data of spaces beside an element is content the index does not take when spaces are kept.
    const QString spaced = QStringLiteral("<root xmlns=\"urn:korvel:test\"><fluxo><![CDATA[  ]]><xOrig>SAO</xOrig></fluxo></root>");
    Ref<IXMLDocument> doc = Load(spaced, poPreserveWhiteSpace);
    EXPECT_FALSE(XMLReadThroughIndex(doc));
    EXPECT_EQ(GetRoot(doc)->Get_fluxo()->Get_xOrig(), QStringLiteral("SAO"));
}

namespace {

// The element at a path of local names below the document element ("" for the element itself).
Ref<IXMLNode> AtPath(const Ref<IXMLDocument>& doc, const QString& path) {
    Ref<IXMLNode> node = doc->DocumentElement();
    for (const QString& name : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        node = node->ChildNodes()->FindNode(name);
        if (!node)
            return {};
    }
    return node;
}

}  // namespace

// Node objects made anywhere in the tree while it is read through the index (after deep subtrees,
// at the last place of a level, under a prefix, beside attributes) are the same elements once the
// model is parsed: their text, their XML and a write through them land where the model alone puts them.
TEST(XmlIndex, ObjectsKeepTheirElementsWhereverTheyAreInTheTree) {
    struct Case {
        QString xml;
        QStringList paths;  // every element of the document, in document order
        QStringList leaves;  // the elements written to
    };
    const Case cases[] = {
        {QStringLiteral("<r><a><b><c>C</c><d>D</d></b><e>E</e></a><f><g><h><i>I</i></h></g></f><j>J</j></r>"),
         {"", "a", "a/b", "a/b/c", "a/b/d", "a/e", "f", "f/g", "f/g/h", "f/g/h/i", "j"},
         {"a/b/c", "a/b/d", "a/e", "f/g/h/i", "j"}},
        {QStringLiteral("<k:r xmlns:k=\"urn:k\" v=\"1\"><k:a n=\"1\"><k:b>B</k:b></k:a><k:a n=\"2\"><k:c/><k:b>B2</k:b>"
                        "</k:a><q:z xmlns:q=\"URN:K\"><q:y>Y</q:y></q:z><k:w>W</k:w></k:r>"),
         {"", "a", "a/b", "z", "z/y", "w"},
         {"a/b", "z/y", "w"}},
        {QStringLiteral("<r>\n  <a>\n    <b>B &amp; C</b>\n    <c><![CDATA[<x>]]></c>\n  </a>\n  <d/>\n  <e>E</e>\n</r>"),
         {"", "a", "a/b", "a/c", "d", "e"},
         {"a/b", "a/c", "d", "e"}},
    };
    for (const Case& c : cases)
        for (TParseOptions parse : {TParseOptions(0), TParseOptions(poPreserveWhiteSpace)}) {
            const std::string what = c.xml.toStdString() + " parse " + std::to_string(parse);
            Ref<IXMLDocument> indexed = Load(c.xml, parse);
            Ref<IXMLDocument> model = LoadParsed(c.xml, parse);
            std::vector<Ref<IXMLNode>> held;
            for (const QString& path : c.paths) {
                held.push_back(AtPath(indexed, path));
                ASSERT_TRUE(held.back()) << what << " " << path.toStdString();
            }
            ASSERT_TRUE(XMLReadThroughIndex(indexed)) << what;
            EXPECT_EQ(indexed->DocumentElement()->ChildNodes()->Count(), model->DocumentElement()->ChildNodes()->Count());
            ASSERT_FALSE(XMLReadThroughIndex(indexed)) << what;
            for (std::size_t i = 0; i < held.size(); ++i) {
                Ref<IXMLNode> same = AtPath(model, c.paths[int(i)]);
                EXPECT_EQ(held[i]->NodeName(), same->NodeName()) << what << " " << c.paths[int(i)].toStdString();
                EXPECT_EQ(held[i]->XML(), same->XML()) << what << " " << c.paths[int(i)].toStdString();
                EXPECT_EQ(held[i].get(), AtPath(indexed, c.paths[int(i)]).get()) << what;
            }
            for (const QString& leaf : c.leaves) {
                const QString text = QStringLiteral("novo ") + leaf;
                held[std::size_t(c.paths.indexOf(leaf))]->SetText(text);
                AtPath(model, leaf)->SetText(text);
            }
            EXPECT_EQ(indexed->XML(), model->XML()) << what;
        }
}

// An element whose text comes before other content (a second text, character data, a comment, an
// instruction or an element) or after an element. Such documents are read as the model reads them, and go out as they came.
TEST(XmlIndex, TextsBesideOtherContentReadAsTheModelReadsThem) {
    struct Case {
        const char* xml;
        int children;  // of x
    };
    const Case cases[] = {
        {"<r><x>b<![CDATA[a]]></x></r>", 2}, {"<r><x>b<!--c--></x></r>", 2}, {"<r><x>b<?p q?></x></r>", 2},
        {"<r><x>b<y/></x></r>", 2},          {"<r><x>b<y>c</y>d</x></r>", 3}, {"<r><x><![CDATA[a]]>b</x></r>", 2},
        {"<r><x><y/>b</x></r>", 2},          {"<r><x>b</x><x>c<y/></x></r>", 1},
    };
    for (const Case& c : cases) {
        const QString xml = QString::fromLatin1(c.xml);
        Ref<IXMLDocument> doc = Load(xml, 0);
        EXPECT_FALSE(XMLReadThroughIndex(doc)) << c.xml;
        Ref<IXMLNode> x = AtPath(doc, QStringLiteral("x"));
        ASSERT_TRUE(x) << c.xml;
        EXPECT_EQ(x->ChildNodes()->Count(), c.children) << c.xml;
        if (c.children > 1)
            EXPECT_EQ(ErrorOf([&] { x->Text(); }), QStringLiteral("Element \"x\" does not contain a single text node")) << c.xml;
        else
            EXPECT_EQ(x->Text(), QStringLiteral("b")) << c.xml;
        EXPECT_EQ(doc->XML(), xml) << c.xml;
    }
}

// The text of a document read through its index and changed by nothing: the same as the model
// writes, before and after reads that create nothing, and the index stays; the first read that
// creates a member has the text carry it, as the model's does.
TEST(XmlIndex, TheTextOfAnUnchangedDocumentIsTheModelsText) {
    const QString documents[] = {
        kFluxo,
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<!-- issuer's note -->\r\n<?pi x?>"
                       "<root xmlns=\"urn:korvel:test\" versao=\"a&amp;b\">\r\n  <fluxo id=\"F1\">\r\n"
                       "    <xOrig>A &amp; B &lt;C&gt; &quot;D&quot; &#233;&#x20AC;</xOrig>\r\n"
                       "    <pass><xPass>  CWB\r\nJOI  </xPass></pass>\r\n    <pass><xPass><![CDATA[<a&b>]]></xPass></pass>\r\n"
                       "    <xDest>   </xDest>\r\n  </fluxo>\r\n  <obs>um</obs><obs/><obs>tr\u00eas</obs>\r\n</root>\r\n<!-- fim -->"),
        QStringLiteral("<k:root xmlns:k=\"urn:korvel:test\" versao=\"1\"><k:fluxo><xOrig xmlns=\"urn:other\">X</xOrig>"
                       "<k:xOrig>SAO</k:xOrig><k:pass/><k:pass><k:xPass>CWB</k:xPass></k:pass>"
                       "<k:xDest><k:a/></k:xDest></k:fluxo></k:root>"),
    };
    for (const QString& xml : documents)
        for (TParseOptions parse : {TParseOptions(0), TParseOptions(poPreserveWhiteSpace)}) {
            const QString model = LoadParsed(xml, parse)->XML();
            Ref<IXMLDocument> doc = Load(xml, parse);
            ASSERT_TRUE(XMLReadThroughIndex(doc)) << xml.toStdString();
            EXPECT_EQ(doc->XML(), model) << xml.toStdString() << " parse " << parse;
            Ref<IXMLRoot> root = GetRoot(doc);
            EXPECT_FALSE(root->Get_versao().isEmpty());
            Ref<IXMLPassList> passes = root->Get_fluxo()->Get_pass();
            EXPECT_FALSE(passes->Get_Item(passes->Count() - 1)->Get_xPass().isEmpty());
            EXPECT_EQ(doc->XML(), model) << xml.toStdString() << " parse " << parse;
            EXPECT_TRUE(XMLReadThroughIndex(doc)) << xml.toStdString();
            EXPECT_TRUE(root->Get_fluxo()->Get_xRota().isEmpty());  // absent: created by the read
            const QString created = doc->XML();
            EXPECT_NE(created, model);
            EXPECT_TRUE(created.contains(QStringLiteral("xRota"))) << created.toStdString();
            Ref<IXMLDocument> viaModel = LoadParsed(xml, parse);
            GetRoot(viaModel)->Get_fluxo()->Get_xRota();
            EXPECT_EQ(created, viaModel->XML()) << xml.toStdString();
        }
}

// Siblings stepped through one after the other: the same nodes, in the same order and as the same
// objects, whether the index or the model answers; the index answers while the model would list
// nothing else between them (no white space kept between them, no member created after the last).
TEST(XmlIndex, SiblingsFollowEachOtherAsTheModelListsThem) {
    const QString xml = QStringLiteral(
        "<root xmlns=\"urn:korvel:test\" versao=\"1\"><fluxo><xOrig>SAO</xOrig><pass><xPass>CWB</xPass></pass>"
        "<pass><xPass>JOI</xPass></pass>\n  <xDest>POA</xDest></fluxo><obs>um</obs><obs>dois</obs></root>");
    for (TParseOptions parse : {TParseOptions(0), TParseOptions(poPreserveWhiteSpace)})
        for (bool createFirst : {false, true}) {
            auto steps = [&](const Ref<IXMLDocument>& doc) {
                QStringList out;
                Ref<IXMLRoot> root = GetRoot(doc);
                if (createFirst)
                    root->Get_fluxo()->Get_xRota();  // an absent member, created after the parsed ones
                for (Ref<IXMLNode> n = root->ChildNodes()->FindNode(QStringLiteral("fluxo")); n; n = n->NextSibling())
                    out << n->NodeName() + QLatin1Char('=') + (n->NodeName() == QLatin1String("obs") ? n->Text() : QString());
                Ref<IXMLNode> first = root->Get_fluxo()->ChildNodes()->FindNode(QStringLiteral("xOrig"));
                for (Ref<IXMLNode> n = first; n; n = n->NextSibling())
                    out << QString::number(int(n->NodeType())) + n->NodeName();
                Ref<IXMLNode> second = first->NextSibling();
                EXPECT_EQ(second.get(), static_cast<IXMLNode*>(root->Get_fluxo()->Get_pass()->Get_Item(0).get()));
                EXPECT_EQ(second->NextSibling().get(), static_cast<IXMLNode*>(root->Get_fluxo()->Get_pass()->Get_Item(1).get()));
                return out;
            };
            Ref<IXMLDocument> indexed = Load(xml, parse);
            const QStringList viaIndex = steps(indexed);
            // Spaces kept between the items are nodes of their own, and a created member follows the
            // last parsed one: both only the model lists.
            EXPECT_EQ(XMLReadThroughIndex(indexed), !parse && !createFirst) << parse << createFirst;
            EXPECT_EQ(viaIndex, steps(LoadParsed(xml, parse))) << parse << createFirst;
            EXPECT_EQ(viaIndex.mid(0, 3), (QStringList{"fluxo=", "obs=um", "obs=dois"})) << parse << createFirst;
        }
}
