// The runtime on a small type set of its own that uses every kind of member: the values' forms on
// the wire, what a contract frees and in which order, and a document-style call whose method and
// parameters are registered (return name, parameter namespace and item names).
#include "fake_service.h"
#include "platform/net/soap.h"
#include "soap/soap_object.h"
#include "xml_view.h"

#include <gtest/gtest.h>

#include <iterator>
#include <memory>

namespace fixture {
// The same type list is included three times between these lines, for forward declarations, class
// declarations and definitions, and the soap_undef.h after each pass clears the way for the next
// one. The forward pass comes first so that a class may name another that stands later in the
// list. SOAP_Q must hold the enclosing namespace while the passes run.
#define SOAP_Q ::fixture::
#include "soap/soap_forward.h"
#include "fixture_types.def"
#include "soap/soap_undef.h"
#include "soap/soap_declare.h"
#include "fixture_types.def"
#include "soap/soap_undef.h"
#include "soap/soap_define.h"
#include "fixture_types.def"
#include "soap/soap_undef.h"
#undef SOAP_Q
} // namespace fixture

// Named apart from the other sources of this program, which keep helpers of the same names.
namespace soap_fixture_test {

using namespace korvel::net::soap;
using korvel::test::CannedReply;
using korvel::test::FakeService;

namespace {

// Filled by the destructor of NotedFolha in the order of destruction. It outlives a single test,
// so a test that reads it clears it first.
std::vector<QString> gDestroyed;

// A leaf that notes its destruction, to see the order in which its owner frees it.
class NotedFolha : public fixture::Folha2 {
public:
    explicit NotedFolha(const QString& name) { SetNome(name); }
    // Nome() can still be read here because the body of a derived destructor runs before the base
    // part that holds the name is destroyed.
    ~NotedFolha() override { gDestroyed.push_back(Nome()); }
};

// EXPECT_TRUE is used because the ASSERT macros return without a value and so cannot stand in a
// function that returns a document. load_buffer copies the bytes, so the document does not depend
// on the array.
pugi::xml_document Parse(const QByteArray& xml) {
    pugi::xml_document doc;
    EXPECT_TRUE(doc.load_buffer(xml.constData(), size_t(xml.size()))) << xml.constData();
    return doc;
}

// The pointer leads into the document's own storage and is valid only while that document lives.
// pugixml gives an empty string for a null node, so a missing child and an empty one look the same
// here.
const char* Text(pugi::xml_node root, const char* child) {
    return soaptest::ChildNamed(root, child).text().get();
}

} // namespace

TEST(SoapRuntime, EveryKindOfMemberTravelsInItsXmlForm) {
    fixture::Tudo2 tudo;
    // The contract frees its date-time and decimal members, so neither is deleted here. Both
    // pointers stay usable until tudo leaves the scope, and the comparison with *quando further
    // down relies on that.
    auto* quando = new TXSDateTime;
    quando->XSToNative("2026-12-17T08:30:00Z");
    tudo.SetQuando(quando);
    auto* quanto = new TXSDecimal;
    quanto->XSToNative("-0.50");
    tudo.SetQuanto(quanto);
    // 2^40 is 1099511627776, which does not fit in 32 bits, so a narrowing anywhere on the way out
    // or back would show.
    tudo.SetGrande(qint64(1) << 40);
    tudo.SetFracao(0.1);
    tudo.SetCores({fixture::Cor::Verde, fixture::Cor::Azul});
    tudo.SetNomes({"a", "ç"});
    tudo.SetNumeros({3, -4});
    // The length is given because the first byte is zero and would otherwise end the string at
    // once. The bytes 00 FF 6F 6B become AP9v for the first three and aw== for the last.
    tudo.SetDados(QByteArray("\x00\xffok", 4));
    const QByteArray xml = ContractToXml(tudo, "Tudo", "urn:teste");
    pugi::xml_document doc = Parse(xml);
    pugi::xml_node root = doc.document_element();
    QStringList locals;
    for (pugi::xml_node c : root.children()) locals << soaptest::LocalName(c);
    // Plain members (Fixo, Talvez) are written though never assigned; optional ones only once assigned.
    EXPECT_EQ(locals, (QStringList{"Quando", "Quanto", "Grande", "Fracao", "Cores", "Nomes", "Numeros", "Dados", "Fixo", "Talvez"}));
    EXPECT_STREQ(Text(root, "Quando"), "2026-12-17T08:30:00Z");
    EXPECT_STREQ(Text(root, "Quanto"), "-0.5");
    EXPECT_STREQ(Text(root, "Grande"), "1099511627776");
    EXPECT_STREQ(Text(root, "Fracao"), "0.1");
    EXPECT_STREQ(Text(root, "Dados"), "AP9vaw==");
    // Items of an enumeration list are named after the enumeration and stand in urn:teste, while
    // the string and int items below stand in the serialization arrays namespace.
    EXPECT_EQ(soaptest::ChildNames(soaptest::ChildNamed(root, "Cores")), (QStringList{"{urn:teste}Cor", "{urn:teste}Cor"}));
    EXPECT_STREQ(soaptest::ChildNamed(root, "Cores").first_child().text().get(), "Verde");
    const QString arrays = "{http://schemas.microsoft.com/2003/10/Serialization/Arrays}";
    EXPECT_EQ(soaptest::ChildNames(soaptest::ChildNamed(root, "Nomes")), (QStringList{arrays + "string", arrays + "string"}));
    EXPECT_EQ(soaptest::ChildNames(soaptest::ChildNamed(root, "Numeros")), (QStringList{arrays + "int", arrays + "int"}));

    // The reader hands over a new object, which the unique_ptr frees. The cast on the next line
    // holds because the type description passed in is that of Tudo2.
    std::unique_ptr<TRemotable> back(ContractFromXml(xml, fixture::Tudo2::kInfo));
    auto* t = static_cast<fixture::Tudo2*>(back.get());
    ASSERT_NE(t->Quando(), nullptr);
    EXPECT_EQ(*t->Quando(), *quando);
    EXPECT_EQ(t->Quanto()->NativeToXS(), "-0.5");
    EXPECT_EQ(t->Grande(), qint64(1) << 40);
    // Exact equality is intended: the text 0.1 must read back as the very same double.
    EXPECT_EQ(t->Fracao(), 0.1);
    EXPECT_EQ(t->Cores(), (QList<fixture::Cor>{fixture::Cor::Verde, fixture::Cor::Azul}));
    EXPECT_EQ(t->Nomes(), (QStringList{"a", "ç"}));
    EXPECT_EQ(t->Numeros(), (QList<int>{3, -4}));
    EXPECT_EQ(t->Dados(), QByteArray("\x00\xffok", 4));
    EXPECT_FALSE(t->Folhas_Specified());
    EXPECT_FALSE(t->Filha_Specified());
}

TEST(SoapRuntime, AContractFreesItsArrayOfContractsFirstThenItsObjectMembers) {
    gDestroyed.clear();
    {
        fixture::Tudo2 tudo;
        // Filha is assigned before the list, yet the list's items are expected to go first, so the
        // result cannot come from the order of assignment. The null slot in the middle of the list
        // must be passed over.
        tudo.SetFilha(new NotedFolha("filha"));
        tudo.SetFolhas({new NotedFolha("primeira"), nullptr, new NotedFolha("terceira")});
        tudo.SetQuando(new TXSDateTime);
        tudo.SetQuanto(new TXSDecimal);
    }
    EXPECT_EQ(gDestroyed, (std::vector<QString>{"primeira", "terceira", "filha"}));
    EXPECT_EQ(TXSDateTime::LiveCount(), 0);
    EXPECT_EQ(TXSDecimal::LiveCount(), 0);
}

namespace {
const ParamInfo kEcoarParams[] = {
    {"folha", Kind::Contract, &fixture::Folha2::kInfo, ParamDir::In},
    {"nomes", Kind::Array, &fixture::ArrayOfstring_Info, ParamDir::In},
    {"cor", Kind::Enumeration, &fixture::Cor_Info, ParamDir::In},
};
// The result's name is left empty here. The element name EcoarResult comes from RegisterMethodInfo
// in the test below.
const OperationInfo kEcoOps[] = {
    {"Ecoar", kEcoarParams, int(std::size(kEcoarParams)), true, {"", Kind::Contract, &fixture::Tudo2::kInfo, ParamDir::Out}},
};
const InterfaceInfo kEco{"IEco", "{00000000-0000-0000-0000-000000000001}", kEcoOps, 1};
} // namespace

TEST(SoapRuntime, ADocumentCallUsesTheRegisteredReturnNameNamespacesAndItemNames) {
    TInvokableClassRegistry& inv = InvRegistry();
    inv.RegisterInterface(kEco, "urn:eco", "utf-8");
    inv.RegisterDefaultSOAPAction(kEco, "urn:eco/IEco/%operationName%");
    inv.RegisterInvokeOptions(kEco, ioDocument);
    inv.RegisterMethodInfo(kEco, "Ecoar", {}, "EcoarResult", kOptional | kNillable);
    // The namespace given here applies to what is inside the parameter: folha itself stays in
    // urn:eco and its Nome goes to urn:conteudo. For nomes the items also take the registered name
    // texto instead of string. Nothing is registered for cor, which is sent in urn:eco with the
    // value's name as text.
    inv.RegisterParamInfo(kEco, "Ecoar", "folha", {}, "urn:conteudo", {}, kNillable);
    inv.RegisterParamInfo(kEco, "Ecoar", "nomes", {}, "urn:lista", "texto", kNillable);
    inv.RegisterParamInfo(kEco, "Ecoar", "EcoarResult", {}, "urn:teste", {}, kNillable);

    FakeService service;
    CannedReply reply;
    reply.contentType = "text/xml";
    // The reply carries an element Outro that the operation does not know, placed before the
    // result, and the reader must step over it.
    reply.body = "<e:Envelope xmlns:e='http://schemas.xmlsoap.org/soap/envelope/'><e:Body>"
                 "<EcoarResponse xmlns='urn:eco'><Outro>ignorado</Outro><EcoarResult xmlns:a='urn:teste'>"
                 "<a:Filha><Nome xmlns='urn:teste:folha'>eco</Nome></a:Filha><a:Fixo>f</a:Fixo>"
                 "</EcoarResult></EcoarResponse></e:Body></e:Envelope>";
    service.Reply(reply);
    THTTPRIO rio(service.BaseUrl() + "/eco");
    fixture::Folha2 folha;
    folha.SetNome("olá");
    SoapValue a, b, c, result;
    a.object = &folha;
    b.strings = {"x", "y"};
    c.integer = int(fixture::Cor::Amarelo);
    // The values are matched to kEcoarParams by position, and each one fills the field of
    // SoapValue that suits its kind: object, strings or integer. The contract lives on the stack,
    // so the call may only read it.
    rio.Invoke(kEco, "Ecoar", {{&a}, {&b}, {&c}}, &result);

    const auto request = service.Requests().first();
    EXPECT_EQ(request.Header("SOAPAction"), "\"urn:eco/IEco/Ecoar\"");
    pugi::xml_document doc = Parse(request.body);
    pugi::xml_node op = doc.document_element().first_child().first_child();
    EXPECT_EQ(soaptest::QName(op), "{urn:eco}Ecoar");
    EXPECT_EQ(soaptest::ChildNames(op), (QStringList{"{urn:eco}folha", "{urn:eco}nomes", "{urn:eco}cor"}));
    EXPECT_EQ(soaptest::ChildNames(soaptest::ChildNamed(op, "folha")), QStringList{"{urn:conteudo}Nome"});
    EXPECT_EQ(soaptest::ChildNames(soaptest::ChildNamed(op, "nomes")), (QStringList{"{urn:lista}texto", "{urn:lista}texto"}));
    EXPECT_STREQ(soaptest::ChildNamed(op, "cor").text().get(), "Amarelo");

    // Ownership is taken before the first ASSERT, since a failing ASSERT leaves the test at once
    // and the object would stay allocated.
    std::unique_ptr<TRemotable> owned(result.object);
    auto* tudo = static_cast<fixture::Tudo2*>(result.object);
    ASSERT_NE(tudo, nullptr);
    ASSERT_NE(tudo->Filha(), nullptr);
    EXPECT_EQ(tudo->Filha()->Nome(), "eco");
    EXPECT_EQ(tudo->Fixo(), "f");
    EXPECT_FALSE(tudo->Quando_Specified());
}

namespace {
// A tree whose every node gives both of its children as references to one shared node of the next
// level: `levels` elements in the reply, 2^levels nodes once the references are followed.
QByteArray FannedOutTree(int levels) {
    QByteArray xml = "<No><Nome>0</Nome><Esquerda href='#1'/><Direita href='#1'/>";
    for (int k = 1; k <= levels; ++k) {
        xml += "<n id='" + QByteArray::number(k) + "'><Nome>" + QByteArray::number(k) + "</Nome>";
        // The last level gets no references and so ends the tree. With two levels the root gives 1
        // + 2 + 4 = 7 nodes when read.
        if (k < levels) xml += "<Esquerda href='#" + QByteArray::number(k + 1) + "'/><Direita href='#" + QByteArray::number(k + 1) + "'/>";
        xml += "</n>";
    }
    return xml + "</No>";
}

// Counts the nodes by walking both branches. Each node's name must equal its depth, and names that
// differ are collected in wrong, so a reference resolved to the wrong element is seen as well as a
// wrong count.
int Nodes(const fixture::No2* no, int level, QStringList& wrong) {
    if (!no) return 0;
    if (no->Nome() != QString::number(level)) wrong << no->Nome();
    return 1 + Nodes(no->Esquerda(), level + 1, wrong) + Nodes(no->Direita(), level + 1, wrong);
}
} // namespace

TEST(SoapRuntime, SharedReferencesAreReadOnceAndARepliesCopiesAreBounded) {
    const int live = TRemotable::LiveCount();
    {
        std::unique_ptr<TRemotable> tree(ContractFromXml(FannedOutTree(10), fixture::No2::kInfo));
        QStringList wrong;
        auto* root = static_cast<fixture::No2*>(tree.get());
        // Ten levels below the root give 1 + 2 + 4 + ... + 1024 = 2047 nodes.
        EXPECT_EQ(Nodes(root, 0, wrong), 2047);
        EXPECT_TRUE(wrong.isEmpty()) << wrong.join(' ').toStdString();
        EXPECT_NE(root->Esquerda(), root->Direita()) << "each reference owns its own copy";
        EXPECT_EQ(TRemotable::LiveCount(), live + 2047) << "nothing but the tree is kept";
    }
    EXPECT_EQ(TRemotable::LiveCount(), live);

    // 30 levels in a reply of 2 KB would make 2^31 nodes: refused once its copies pass the bound.
    const QByteArray reply = FannedOutTree(30);
    EXPECT_LT(reply.size(), 2500);
    const qint64 made = TRemotable::MadeCount();
    // The delete matters only if no exception comes, when it frees the tree that was returned. The
    // bound below allows 62 objects beyond the limit, twice the 31 elements of the reply, and the
    // live count then shows that the partly built tree was freed.
    EXPECT_THROW(delete ContractFromXml(reply, fixture::No2::kInfo), ESOAPConvertError);
    EXPECT_LE(TRemotable::MadeCount() - made, kMaxReplyCopies + 2 * 31);
    EXPECT_EQ(TRemotable::LiveCount(), live);
}

TEST(SoapRuntime, AMemberOrListGivenTwiceKeepsTheLastAndFreesTheFirst) {
    const int live = TRemotable::LiveCount(), dates = TXSDateTime::LiveCount(), decimals = TXSDecimal::LiveCount();
    {
        std::unique_ptr<TRemotable> read(ContractFromXml(
            "<Tudo><Filha><Nome>a</Nome></Filha><Filha><Nome>b</Nome></Filha>"
            "<Quando>2026-01-01T00:00:00</Quando><Quando>2026-01-02T00:00:00</Quando><Quanto>1</Quanto><Quanto>2</Quanto>"
            "<Folhas><Folha><Nome>1</Nome></Folha><Folha><Nome>1b</Nome></Folha></Folhas><Folhas><Folha><Nome>2</Nome></Folha></Folhas>"
            "<Nomes><string>x</string></Nomes><Nomes><string>y</string></Nomes></Tudo>",
            fixture::Tudo2::kInfo));
        auto* t = static_cast<fixture::Tudo2*>(read.get());
        ASSERT_NE(t->Filha(), nullptr);
        EXPECT_EQ(t->Filha()->Nome(), "b");
        EXPECT_EQ(t->Quando()->NativeToXS(), "2026-01-02T00:00:00");
        EXPECT_EQ(t->Quanto()->NativeToXS(), "2");
        ASSERT_EQ(t->Folhas().size(), 1);
        EXPECT_EQ(t->Folhas()[0]->Nome(), "2");
        EXPECT_EQ(t->Nomes(), QStringList{"y"});
        // The three are the Tudo2 itself, the second Filha and the one Folha of the second list.
        // Dates and decimals have counters of their own and are not part of this one.
        EXPECT_EQ(TRemotable::LiveCount(), live + 3);
        EXPECT_EQ(TXSDateTime::LiveCount(), dates + 1);
        EXPECT_EQ(TXSDecimal::LiveCount(), decimals + 1);
    }
    EXPECT_EQ(TRemotable::LiveCount(), live);
    EXPECT_EQ(TXSDateTime::LiveCount(), dates);
    EXPECT_EQ(TXSDecimal::LiveCount(), decimals);
}

} // namespace soap_fixture_test
