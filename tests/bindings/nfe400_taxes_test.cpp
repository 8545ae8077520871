// The item taxes, totals, transport, billing, payment, additional information and protocol of
// NF-e 4.00 documents, read back through the binding as a table of cases: each case reads every
// member of a group (and of every group below it) and states the texts the document holds; every
// other member must read empty.
#include "bindings/procNFe_v400.h"
#include "test_support.h"

#include <QFile>
#include <QMap>
#include <functional>
#include <gtest/gtest.h>

// Named apart from the other sources of this program, which keep helpers of the same names.
namespace bindings_nfe400_taxes_test {

using namespace korvel;
using namespace procNFe_v400;

namespace {

using Values = QMap<QString, QString>;

// Every member below a node, by path ("ICMS/ICMS00/vBC", "vol[1]/lacres[0]/nLacre", "@versao").
#define FL(kind, ...) FL_##kind(__VA_ARGS__)
// The "@" keeps an attribute apart from a child element of the same name. For n = versao the
// literals join to the key "@versao" behind the prefix. QMap::insert replaces the value of an
// equal key, so two members with one path would leave a single entry.
#define FL_Attr(n) out.insert(prefix + QStringLiteral("@" #n), x->Get_##n());
// An absent text member still gets an entry, with an empty value. ExpectExactly relies on that: a
// key missing from the map means that the binding has no such member, while an empty value means
// that the document holds no text for it.
#define FL_Text(n) out.insert(prefix + QStringLiteral(#n), x->Get_##n());
// There is no test for presence here, unlike in a walk that looks for the child first: an absent
// group is read too, which creates it, and its members come out empty. The recursion ends only
// because no group type reaches itself through such single members.
#define FL_Node(n, T) Flatten(x->Get_##n(), prefix + QStringLiteral(#n "/"), out);
// The namespace argument is dropped. The getter finds the child by itself, and the key carries the
// bare name, so a path looks the same whatever namespace the element is in.
#define FL_NodeNS(n, T, ns) Flatten(x->Get_##n(), prefix + QStringLiteral(#n "/"), out);
// Each item gets its zero-based position in the path, so nested lists give keys such as
// "vol[1]/lacres[0]/nLacre". An empty list adds no key at all, in contrast to an absent text
// member. The arg() call binds to the literal before the +, so it never touches a percent sign in
// the prefix.
#define FL_List(n, Item, F)                                                                       \
    {                                                                                             \
        auto list = x->Get_##n();                                                                 \
        for (int i = 0; i < list->Count(); ++i)                                                   \
            Flatten(list->Get_Item(i), prefix + QStringLiteral(#n "[%1]/").arg(i), out);          \
    }
// The items are plain texts with nothing below them, so the key ends at the index, without a
// slash, and the value goes straight into the map instead of through another Flatten.
#define FL_TextList(n, L, F)                                                                      \
    {                                                                                             \
        auto list = x->Get_##n();                                                                 \
        for (int i = 0; i < list->Count(); ++i)                                                   \
            out.insert(prefix + QStringLiteral(#n "[%1]").arg(i), list->Get_Item(i));            \
    }
// Every overload is declared before the first body, because the bodies call each other by the type
// of the child and a group may come before the groups it holds. An overload that nothing calls
// would raise an unused-function warning in this unnamed namespace, hence maybe_unused.
#define FL_DECLARE(U, Name) [[maybe_unused]] void Flatten(const Ref<IXML##Name>& x, const QString& prefix, Values& out);
#define FL_DEFINE(U, Name) \
    void Flatten(const Ref<IXML##Name>& x, const QString& prefix, Values& out) { U##_##Name(FL) }

#pragma push_macro("emit")
#undef emit
// Both schemas are declared before either is defined, as a body of the first may call an overload
// of the second. Qt defines emit as an empty macro, so it must stay undefined while the node lists
// expand: a member of that name would otherwise lose its name when passed on as a macro argument.
procNFe_v400_NODES(FL_DECLARE, procNFe_v400)
KXMLSIG_NODES(FL_DECLARE, KXMLSIG)
void Flatten(const Ref<IXMLTransformsType>& x, const QString& prefix, Values& out) {
    // Transforms gets a hand-written overload because it is itself the collection: its own Count
    // and Get_Transform take the place of a list member that the macros could walk. The keys keep
    // the same form as theirs, for example "Transform[0]/@Algorithm".
    for (int i = 0; i < x->Count(); ++i) {
        // Here t is one transform, and its own Count is the number of its XPath texts, not of
        // transforms.
        Ref<IXMLTransformType> t = x->Get_Transform(i);
        out.insert(prefix + QStringLiteral("Transform[%1]/@Algorithm").arg(i), t->Get_Algorithm());
        // A transform without XPath adds only its Algorithm key, so a table of expected values
        // needs no XPath entry for it.
        for (int j = 0; j < t->Count(); ++j)
            out.insert(prefix + QStringLiteral("Transform[%1]/XPath[%2]").arg(i).arg(j), t->Get_XPath(j));
    }
}
// U##_##Name(FL) pastes the name of the member list of one type and passes FL to it, which turns
// each member into one of the statements above. A member added to a node list is therefore read
// here without any change to this code.
procNFe_v400_NODES(FL_DEFINE, procNFe_v400)
KXMLSIG_NODES(FL_DEFINE, KXMLSIG)
#pragma pop_macro("emit")

template <class I>
Values Read(const Ref<I>& node) {
    // Paths start at the given node, not at the document root: reading imposto gives
    // "ICMS/ICMS00/vBC". The read also changes the document, since absent members are created on
    // the way, so a check of the child elements as loaded has to come before it.
    Values out;
    Flatten(node, QString(), out);
    return out;
}

// The text is returned decoded, so that a test can replace parts of it before binding.
QString FixtureText(const QString& name) {
    // The name is relative to the nfe folder of the fixtures.
    QFile f(test::fixturePath(QStringLiteral("nfe/") + name));
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and so compiles
    // only in a void function. When the file can't be opened, the failure is recorded and the test
    // goes on with an empty text.
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return QString::fromUtf8(f.readAll());
}

// Parses a whole nfeProc text and returns its root binding. Callers keep only that binding or a
// node below it and let go of the document reference.
Ref<IXMLTNfeProc> Bind(const QString& xml) {
    Ref<IXMLDocument> doc = NewXMLDocument();
    // doNodeAutoCreate is what lets a getter on an absent member answer with a new empty element.
    // The chained reads of whole paths in these tests depend on it.
    doc->SetOptions(doNodeAutoCreate | doNodeAutoIndent | doAutoPrefix | doNamespaceDecl);
    // White space between elements stays in the tree as text nodes. Code that goes by child
    // position has to count them, and code that walks siblings has to pass over them.
    doc->SetParseOptions(poPreserveWhiteSpace);
    doc->LoadFromXML(xml);
    return GetnfeProc(doc);
}

// Every call loads the file again, so each caller has a document of its own. Elements created by
// reads and values written in one place do not show up after the next call.
Ref<IXMLInfNFe> Inf(const QString& fixture) { return Bind(FixtureText(fixture))->Get_NFe()->Get_infNFe(); }

// The values read must be exactly the expected ones; every other member reads empty.
void ExpectExactly(const Values& actual, const Values& expected, const std::string& label) {
    // The key is checked apart from the value because value() answers an empty string for an
    // unknown key, which would let a misspelled path with an empty expected text pass. ASSERT
    // leaves only this helper, and the calling test carries on with its next check.
    for (auto it = expected.begin(); it != expected.end(); ++it) {
        ASSERT_TRUE(actual.contains(it.key())) << label << ": no member " << it.key().toStdString();
        EXPECT_EQ(actual.value(it.key()).toStdString(), it.value().toStdString()) << label << ": " << it.key().toStdString();
    }
    // The opposite direction catches texts that turn up under the wrong member. If the vBC of
    // ICMS00 were also read through ICMS10, for instance, "ICMS/ICMS10/vBC" would hold 1840.00
    // without being listed, and the check would fail.
    for (auto it = actual.begin(); it != actual.end(); ++it) {
        if (!expected.contains(it.key())) {
            EXPECT_EQ(it.value().toStdString(), "") << label << ": " << it.key().toStdString() << " should read empty";
        }
    }
}

// Gives the direct child elements in document order, repeated names included. Text nodes are left
// out, so preserved white space does not disturb a comparison. As absent members are appended when
// read, the result shows which ones have been read so far.
QStringList ElementNames(const Ref<IXMLNode>& node) {
    QStringList names;
    Ref<IXMLNodeList> kids = node->ChildNodes();
    for (int i = 0; i < kids->Count(); ++i)
        if (kids->Get(i)->NodeType() == TNodeType::ntElement)
            names << kids->Get(i)->NodeName();
    return names;
}

// Its items 0 to 10 cover the CST forms of ICMS. The same document also serves the transport,
// billing and payment checks.
const QString kGoods = QStringLiteral("nfe400_goods_icms.xml");
// Carries an impostoDevol beside the imposto of its first item, which gives two different groups
// that are both called IPI.
const QString kDevolution = QStringLiteral("nfe400_devolution_references.xml");
// Supplies the authorization protocol, and is also the base text into which exporta and cana are
// inserted.
const QString kRural = QStringLiteral("nfe400_rural_producer_cpf.xml");
// Its items 0 to 5 use the CSOSN forms of ICMS, and item 6 is a service with ISSQN in place of
// ICMS.
const QString kSimples = QStringLiteral("nfe400_simples_nacional_service.xml");

// The item index counts from zero, while the failure label prints it plus one, so the case with
// item 0 is reported as "item 1".
struct TaxCase {
    QString fixture;
    int item;
    Values expected;  // every non-empty member of the item's imposto
};

}  // namespace

// One Read covers every alternative group of imposto at once, so a case also proves that the
// groups it does not list came out empty.
TEST(NFe400Taxes, EveryTaxGroupOfEveryItemReadsBackExactly) {
    // Values are compared as text, so the decimals count: "5.0000" is not "5.00". Nothing is
    // calculated here, but the figures of a case belong together and should be changed together.
    // In the first one 12% of 1840.00 gives the vICMS of 220.80, 5% gives the vIPI of 92.00, and
    // 1.65% gives the vPIS of 30.36.
    const TaxCase cases[] = {
        {kGoods, 0, {{"vTotTrib", "401.22"},
                     {"ICMS/ICMS00/orig", "0"}, {"ICMS/ICMS00/CST", "00"}, {"ICMS/ICMS00/modBC", "3"},
                     {"ICMS/ICMS00/vBC", "1840.00"}, {"ICMS/ICMS00/pICMS", "12.00"}, {"ICMS/ICMS00/vICMS", "220.80"},
                     {"IPI/cEnq", "999"}, {"IPI/IPITrib/CST", "50"}, {"IPI/IPITrib/vBC", "1840.00"},
                     {"IPI/IPITrib/pIPI", "5.0000"}, {"IPI/IPITrib/vIPI", "92.00"},
                     {"PIS/PISAliq/CST", "01"}, {"PIS/PISAliq/vBC", "1840.00"}, {"PIS/PISAliq/pPIS", "1.6500"},
                     {"PIS/PISAliq/vPIS", "30.36"}, {"COFINS/COFINSAliq/CST", "01"}, {"COFINS/COFINSAliq/vBC", "1840.00"},
                     {"COFINS/COFINSAliq/pCOFINS", "7.6000"}, {"COFINS/COFINSAliq/vCOFINS", "139.84"}}},
        {kGoods, 1, {{"vTotTrib", "0.00"},
                     {"ICMS/ICMS10/orig", "0"}, {"ICMS/ICMS10/CST", "10"}, {"ICMS/ICMS10/modBC", "3"},
                     {"ICMS/ICMS10/vBC", "2685.00"}, {"ICMS/ICMS10/pICMS", "12.00"}, {"ICMS/ICMS10/vICMS", "322.20"},
                     {"ICMS/ICMS10/modBCST", "4"}, {"ICMS/ICMS10/pMVAST", "39.00"}, {"ICMS/ICMS10/vBCST", "3732.15"},
                     {"ICMS/ICMS10/pICMSST", "17.00"}, {"ICMS/ICMS10/vICMSST", "312.27"},
                     {"IPI/cEnq", "301"}, {"IPI/IPINT/CST", "53"}, {"PIS/PISNT/CST", "06"}, {"COFINS/COFINSNT/CST", "06"}}},
        {kGoods, 2, {{"vTotTrib", "0.00"},
                     {"ICMS/ICMS20/orig", "0"}, {"ICMS/ICMS20/CST", "20"}, {"ICMS/ICMS20/modBC", "3"},
                     {"ICMS/ICMS20/pRedBC", "33.33"}, {"ICMS/ICMS20/vBC", "466.65"}, {"ICMS/ICMS20/pICMS", "12.00"},
                     {"ICMS/ICMS20/vICMS", "56.00"}, {"ICMS/ICMS20/vICMSDeson", "27.99"}, {"ICMS/ICMS20/motDesICMS", "9"},
                     {"IPI/cEnq", "999"}, {"IPI/IPITrib/CST", "50"}, {"IPI/IPITrib/qUnid", "12.0000"},
                     {"IPI/IPITrib/vUnid", "1.5000"}, {"IPI/IPITrib/vIPI", "18.00"},
                     {"PIS/PISQtde/CST", "03"}, {"PIS/PISQtde/qBCProd", "12.0000"}, {"PIS/PISQtde/vAliqProd", "0.8200"},
                     {"PIS/PISQtde/vPIS", "9.84"}, {"COFINS/COFINSQtde/CST", "03"}, {"COFINS/COFINSQtde/qBCProd", "12.0000"},
                     {"COFINS/COFINSQtde/vAliqProd", "3.7800"}, {"COFINS/COFINSQtde/vCOFINS", "45.36"}}},
        {kGoods, 3, {{"vTotTrib", "0.00"},
                     {"ICMS/ICMS30/orig", "1"}, {"ICMS/ICMS30/CST", "30"}, {"ICMS/ICMS30/modBCST", "4"},
                     {"ICMS/ICMS30/pMVAST", "30.00"}, {"ICMS/ICMS30/vBCST", "546.00"}, {"ICMS/ICMS30/pICMSST", "17.00"},
                     {"ICMS/ICMS30/vICMSST", "92.82"},
                     {"PIS/PISOutr/CST", "99"}, {"PIS/PISOutr/vBC", "420.00"}, {"PIS/PISOutr/pPIS", "0.6500"},
                     {"PIS/PISOutr/vPIS", "2.73"}, {"PISST/vBC", "420.00"}, {"PISST/pPIS", "0.6500"}, {"PISST/vPIS", "2.73"},
                     {"COFINS/COFINSOutr/CST", "99"}, {"COFINS/COFINSOutr/qBCProd", "10.0000"},
                     {"COFINS/COFINSOutr/vAliqProd", "1.1000"}, {"COFINS/COFINSOutr/vCOFINS", "11.00"},
                     {"COFINSST/qBCProd", "10.0000"}, {"COFINSST/vAliqProd", "1.1000"}, {"COFINSST/vCOFINS", "11.00"}}},
        {kGoods, 4, {{"vTotTrib", "0.00"}, {"ICMS/ICMS40/orig", "0"}, {"ICMS/ICMS40/CST", "41"},
                     {"PIS/PISNT/CST", "08"}, {"COFINS/COFINSNT/CST", "08"}}},
        {kGoods, 5, {{"vTotTrib", "0.00"},
                     {"ICMS/ICMS51/orig", "0"}, {"ICMS/ICMS51/CST", "51"}, {"ICMS/ICMS51/modBC", "3"},
                     {"ICMS/ICMS51/pRedBC", "0.00"}, {"ICMS/ICMS51/vBC", "2480.00"}, {"ICMS/ICMS51/pICMS", "12.00"},
                     {"ICMS/ICMS51/vICMSOp", "297.60"}, {"ICMS/ICMS51/pDif", "100.0000"}, {"ICMS/ICMS51/vICMSDif", "297.60"},
                     {"ICMS/ICMS51/vICMS", "0.00"},
                     {"PIS/PISAliq/CST", "01"}, {"PIS/PISAliq/vBC", "0.00"}, {"PIS/PISAliq/pPIS", "1.6500"},
                     {"PIS/PISAliq/vPIS", "0.00"}, {"COFINS/COFINSAliq/CST", "01"}, {"COFINS/COFINSAliq/vBC", "0.00"},
                     {"COFINS/COFINSAliq/pCOFINS", "7.6000"}, {"COFINS/COFINSAliq/vCOFINS", "0.00"}}},
        {kGoods, 6, {{"vTotTrib", "0.00"},
                     {"ICMS/ICMS60/orig", "0"}, {"ICMS/ICMS60/CST", "60"}, {"ICMS/ICMS60/vBCSTRet", "2950.00"},
                     {"ICMS/ICMS60/pST", "17.0000"}, {"ICMS/ICMS60/vICMSSTRet", "206.50"},
                     {"ICMS/ICMS60/vBCFCPSTRet", "2950.00"}, {"ICMS/ICMS60/pFCPSTRet", "2.0000"},
                     {"ICMS/ICMS60/vFCPSTRet", "59.00"},
                     {"PIS/PISAliq/CST", "01"}, {"PIS/PISAliq/vBC", "0.00"}, {"PIS/PISAliq/pPIS", "1.6500"},
                     {"PIS/PISAliq/vPIS", "0.00"}, {"COFINS/COFINSAliq/CST", "01"}, {"COFINS/COFINSAliq/vBC", "0.00"},
                     {"COFINS/COFINSAliq/pCOFINS", "7.6000"}, {"COFINS/COFINSAliq/vCOFINS", "0.00"}}},
        {kGoods, 7, {{"vTotTrib", "0.00"},
                     {"ICMS/ICMS70/orig", "0"}, {"ICMS/ICMS70/CST", "70"}, {"ICMS/ICMS70/modBC", "3"},
                     {"ICMS/ICMS70/pRedBC", "10.00"}, {"ICMS/ICMS70/vBC", "810.00"}, {"ICMS/ICMS70/pICMS", "12.00"},
                     {"ICMS/ICMS70/vICMS", "97.20"}, {"ICMS/ICMS70/modBCST", "4"}, {"ICMS/ICMS70/pMVAST", "40.00"},
                     {"ICMS/ICMS70/pRedBCST", "10.00"}, {"ICMS/ICMS70/vBCST", "1134.00"}, {"ICMS/ICMS70/pICMSST", "17.00"},
                     {"ICMS/ICMS70/vICMSST", "95.58"}, {"ICMS/ICMS70/vBCFCPST", "1134.00"}, {"ICMS/ICMS70/pFCPST", "2.00"},
                     {"ICMS/ICMS70/vFCPST", "22.68"},
                     {"PIS/PISAliq/CST", "01"}, {"PIS/PISAliq/vBC", "0.00"}, {"PIS/PISAliq/pPIS", "1.6500"},
                     {"PIS/PISAliq/vPIS", "0.00"}, {"COFINS/COFINSAliq/CST", "01"}, {"COFINS/COFINSAliq/vBC", "0.00"},
                     {"COFINS/COFINSAliq/pCOFINS", "7.6000"}, {"COFINS/COFINSAliq/vCOFINS", "0.00"},
                     {"ICMSUFDest/vBCUFDest", "900.00"}, {"ICMSUFDest/vBCFCPUFDest", "900.00"},
                     {"ICMSUFDest/pFCPUFDest", "2.0000"}, {"ICMSUFDest/pICMSUFDest", "17.0000"},
                     {"ICMSUFDest/pICMSInter", "12.00"}, {"ICMSUFDest/pICMSInterPart", "100.0000"},
                     {"ICMSUFDest/vFCPUFDest", "18.00"}, {"ICMSUFDest/vICMSUFDest", "45.00"},
                     {"ICMSUFDest/vICMSUFRemet", "0.00"}}},
        {kGoods, 8, {{"vTotTrib", "0.00"},
                     {"ICMS/ICMS90/orig", "1"}, {"ICMS/ICMS90/CST", "90"}, {"ICMS/ICMS90/modBC", "3"},
                     {"ICMS/ICMS90/vBC", "2100.00"}, {"ICMS/ICMS90/pRedBC", "0.00"}, {"ICMS/ICMS90/pICMS", "4.00"},
                     {"ICMS/ICMS90/vICMS", "84.00"},
                     {"II/vBC", "1750.00"}, {"II/vDespAdu", "85.00"}, {"II/vII", "245.00"}, {"II/vIOF", "0.00"},
                     {"PIS/PISAliq/CST", "01"}, {"PIS/PISAliq/vBC", "0.00"}, {"PIS/PISAliq/pPIS", "1.6500"},
                     {"PIS/PISAliq/vPIS", "0.00"}, {"COFINS/COFINSAliq/CST", "01"}, {"COFINS/COFINSAliq/vBC", "0.00"},
                     {"COFINS/COFINSAliq/pCOFINS", "7.6000"}, {"COFINS/COFINSAliq/vCOFINS", "0.00"}}},
        {kGoods, 9, {{"vTotTrib", "0.00"},
                     {"ICMS/ICMSPart/orig", "0"}, {"ICMS/ICMSPart/CST", "10"}, {"ICMS/ICMSPart/modBC", "3"},
                     {"ICMS/ICMSPart/vBC", "960.00"}, {"ICMS/ICMSPart/pRedBC", "0.00"}, {"ICMS/ICMSPart/pICMS", "12.00"},
                     {"ICMS/ICMSPart/vICMS", "115.20"}, {"ICMS/ICMSPart/modBCST", "4"}, {"ICMS/ICMSPart/pMVAST", "35.00"},
                     {"ICMS/ICMSPart/vBCST", "1296.00"}, {"ICMS/ICMSPart/pICMSST", "17.00"},
                     {"ICMS/ICMSPart/vICMSST", "105.12"}, {"ICMS/ICMSPart/pBCOp", "100.00"}, {"ICMS/ICMSPart/UFST", "RS"},
                     {"PIS/PISAliq/CST", "01"}, {"PIS/PISAliq/vBC", "0.00"}, {"PIS/PISAliq/pPIS", "1.6500"},
                     {"PIS/PISAliq/vPIS", "0.00"}, {"COFINS/COFINSAliq/CST", "01"}, {"COFINS/COFINSAliq/vBC", "0.00"},
                     {"COFINS/COFINSAliq/pCOFINS", "7.6000"}, {"COFINS/COFINSAliq/vCOFINS", "0.00"}}},
        {kGoods, 10, {{"vTotTrib", "0.00"},
                      {"ICMS/ICMSST/orig", "0"}, {"ICMS/ICMSST/CST", "41"}, {"ICMS/ICMSST/vBCSTRet", "5520.00"},
                      {"ICMS/ICMSST/vICMSSTRet", "386.40"}, {"ICMS/ICMSST/vBCSTDest", "5520.00"},
                      {"ICMS/ICMSST/vICMSSTDest", "331.20"},
                      {"PIS/PISAliq/CST", "01"}, {"PIS/PISAliq/vBC", "0.00"}, {"PIS/PISAliq/pPIS", "1.6500"},
                      {"PIS/PISAliq/vPIS", "0.00"}, {"COFINS/COFINSAliq/CST", "01"}, {"COFINS/COFINSAliq/vBC", "0.00"},
                      {"COFINS/COFINSAliq/pCOFINS", "7.6000"}, {"COFINS/COFINSAliq/vCOFINS", "0.00"}}},
        {kSimples, 0, {{"ICMS/ICMSSN101/orig", "0"}, {"ICMS/ICMSSN101/CSOSN", "101"}, {"ICMS/ICMSSN101/pCredSN", "2.5600"},
                       {"ICMS/ICMSSN101/vCredICMSSN", "7.68"}, {"PIS/PISNT/CST", "07"}, {"COFINS/COFINSNT/CST", "07"}}},
        {kSimples, 1, {{"ICMS/ICMSSN102/orig", "0"}, {"ICMS/ICMSSN102/CSOSN", "103"},
                       {"PIS/PISNT/CST", "07"}, {"COFINS/COFINSNT/CST", "07"}}},
        {kSimples, 2, {{"ICMS/ICMSSN201/orig", "0"}, {"ICMS/ICMSSN201/CSOSN", "201"}, {"ICMS/ICMSSN201/modBCST", "4"},
                       {"ICMS/ICMSSN201/pMVAST", "38.00"}, {"ICMS/ICMSSN201/vBCST", "414.00"},
                       {"ICMS/ICMSSN201/pICMSST", "17.00"}, {"ICMS/ICMSSN201/vICMSST", "34.38"},
                       {"ICMS/ICMSSN201/pCredSN", "2.5600"}, {"ICMS/ICMSSN201/vCredICMSSN", "7.68"},
                       {"PIS/PISNT/CST", "07"}, {"COFINS/COFINSNT/CST", "07"}}},
        {kSimples, 3, {{"ICMS/ICMSSN202/orig", "2"}, {"ICMS/ICMSSN202/CSOSN", "203"}, {"ICMS/ICMSSN202/modBCST", "4"},
                       {"ICMS/ICMSSN202/pMVAST", "38.00"}, {"ICMS/ICMSSN202/vBCST", "414.00"},
                       {"ICMS/ICMSSN202/pICMSST", "17.00"}, {"ICMS/ICMSSN202/vICMSST", "34.38"},
                       {"ICMS/ICMSSN202/vBCFCPST", "414.00"}, {"ICMS/ICMSSN202/pFCPST", "1.00"},
                       {"ICMS/ICMSSN202/vFCPST", "4.14"}, {"PIS/PISNT/CST", "07"}, {"COFINS/COFINSNT/CST", "07"}}},
        {kSimples, 4, {{"ICMS/ICMSSN500/orig", "0"}, {"ICMS/ICMSSN500/CSOSN", "500"}, {"ICMS/ICMSSN500/vBCSTRet", "380.00"},
                       {"ICMS/ICMSSN500/pST", "17.0000"}, {"ICMS/ICMSSN500/vICMSSTRet", "26.60"},
                       {"PIS/PISNT/CST", "07"}, {"COFINS/COFINSNT/CST", "07"}}},
        {kSimples, 5, {{"ICMS/ICMSSN900/orig", "0"}, {"ICMS/ICMSSN900/CSOSN", "900"}, {"ICMS/ICMSSN900/modBC", "3"},
                       {"ICMS/ICMSSN900/vBC", "300.00"}, {"ICMS/ICMSSN900/pRedBC", "10.00"}, {"ICMS/ICMSSN900/pICMS", "12.00"},
                       {"ICMS/ICMSSN900/vICMS", "32.40"}, {"ICMS/ICMSSN900/pCredSN", "2.5600"},
                       {"ICMS/ICMSSN900/vCredICMSSN", "7.68"}, {"PIS/PISNT/CST", "07"}, {"COFINS/COFINSNT/CST", "07"}}},
        {kSimples, 6, {{"ISSQN/vBC", "1800.00"}, {"ISSQN/vAliq", "3.00"}, {"ISSQN/vISSQN", "54.00"},
                       {"ISSQN/cMunFG", "4311403"}, {"ISSQN/cListServ", "14.01"}, {"ISSQN/vDeducao", "0.00"},
                       {"ISSQN/vOutro", "0.00"}, {"ISSQN/vDescIncond", "0.00"}, {"ISSQN/vDescCond", "0.00"},
                       {"ISSQN/vISSRet", "54.00"}, {"ISSQN/indISS", "1"}, {"ISSQN/cServico", "1401"},
                       {"ISSQN/cMun", "4311403"}, {"ISSQN/cPais", "1058"}, {"ISSQN/nProcesso", "PR-22/2024"},
                       {"ISSQN/indIncentivo", "2"}, {"PIS/PISNT/CST", "07"}, {"COFINS/COFINSNT/CST", "07"}}},
        {kDevolution, 1, {{"ICMS/ICMS90/orig", "0"}, {"ICMS/ICMS90/CST", "90"}, {"ICMS/ICMS90/modBC", "3"},
                          {"ICMS/ICMS90/vBC", "179.00"}, {"ICMS/ICMS90/pICMS", "12.00"}, {"ICMS/ICMS90/vICMS", "21.48"},
                          {"IPI/cEnq", "999"}, {"IPI/IPITrib/CST", "00"}, {"IPI/IPITrib/vBC", "179.00"},
                          {"IPI/IPITrib/pIPI", "5.0000"}, {"IPI/IPITrib/vIPI", "0.00"},
                          {"PIS/PISOutr/CST", "98"}, {"PIS/PISOutr/vBC", "0.00"}, {"PIS/PISOutr/pPIS", "0.0000"},
                          {"PIS/PISOutr/vPIS", "0.00"}, {"COFINS/COFINSOutr/CST", "98"}, {"COFINS/COFINSOutr/vBC", "0.00"},
                          {"COFINS/COFINSOutr/pCOFINS", "0.0000"}, {"COFINS/COFINSOutr/vCOFINS", "0.00"}}},
    };
    // The fixture is loaded anew for each case, because the Read of one case leaves empty groups
    // behind in its document.
    for (const TaxCase& c : cases) {
        Ref<IXMLDet> det = Inf(c.fixture)->Get_det()->Get_Item(c.item);
        // The label names fixture and item, since the same paths occur in many cases and a failing
        // key alone would not tell which one it belongs to.
        ExpectExactly(Read(det->Get_imposto()), c.expected,
                      c.fixture.toStdString() + " item " + std::to_string(c.item + 1));
    }
}

// Covers what a read does to the document when a member has no element, which the table of cases
// above cannot show because it compares only values.
TEST(NFe400Taxes, AbsentAlternativesAreAppendedEmpty) {
    // Specific rates only: vBC and pIPI read empty and are appended at the end of IPITrib.
    Ref<IXMLIPITrib> trib = Inf(kGoods)->Get_det()->Get_Item(2)->Get_imposto()->Get_IPI()->Get_IPITrib();
    // These two reads have an effect that the name check after them depends on: each appends its
    // element, so vBC, read first, comes before pIPI. Swapping the lines would change the expected
    // list.
    EXPECT_EQ(trib->Get_vBC(), QString());
    EXPECT_EQ(trib->Get_pIPI(), QString());
    // The first four names are the elements loaded from the file, in file order. The last two
    // exist only because of the reads above.
    EXPECT_EQ(ElementNames(trib), QStringList({"CST", "qUnid", "vUnid", "vIPI", "vBC", "pIPI"}));
    // A service item without ICMS: the member reads as a new empty group, last in imposto.
    Ref<IXMLImposto> service = Inf(kSimples)->Get_det()->Get_Item(6)->Get_imposto();
    // The chain creates three levels: ICMS in imposto, ICMS00 in it, and CST in that.
    EXPECT_EQ(service->Get_ICMS()->Get_ICMS00()->Get_CST(), QString());
    // Only ICMS is new at this level. Other absent members, such as IPI, are not in the list
    // because nothing has read them yet: an element is created by its own getter, not by binding
    // its parent.
    EXPECT_EQ(ElementNames(service), QStringList({"ISSQN", "PIS", "COFINS", "ICMS"}));
    // A group of a later schema revision is out of every member's reach.
    QString xml = FixtureText(kGoods).replace(QStringLiteral("<ICMS00>"), QStringLiteral("<ICMS61>"))
                      .replace(QStringLiteral("</ICMS00>"), QStringLiteral("</ICMS61>"));
    // Opening and closing tags were both renamed, so the text is still well formed. The
    // replacement touches every ICMS00 in the document, but only the group of the first item is
    // looked at.
    Ref<IXMLICMS> icms = Bind(xml)->Get_NFe()->Get_infNFe()->Get_det()->Get_Item(0)->Get_imposto()->Get_ICMS();
    // This read creates the groups that the binding knows, such as ICMS00, next to the unknown
    // ICMS61.
    Values all = Read(icms);
    // The texts inside ICMS61 have the same names as members of the known groups, orig and CST
    // among them. All values being empty shows that a group is matched by its own element name and
    // not by what it contains.
    for (auto it = all.begin(); it != all.end(); ++it)
        EXPECT_EQ(it.value(), QString()) << it.key().toStdString();
    // The unknown group is still there and still first, so reading around it neither removes nor
    // moves it.
    EXPECT_EQ(ElementNames(icms).first(), QStringLiteral("ICMS61"));
    // Writing one member leaves its neighbours alone.
    Ref<IXMLICMS10> g10 = Inf(kGoods)->Get_det()->Get_Item(1)->Get_imposto()->Get_ICMS()->Get_ICMS10();
    // The element already holds 312.27, so this replaces a text and does not create a member.
    g10->Set_vICMSST(QStringLiteral("1.00"));
    EXPECT_EQ(g10->Get_vICMSST(), QStringLiteral("1.00"));
    // The name vICMS is the beginning of vICMSST, so a match on part of a name would show up here
    // as a changed value.
    EXPECT_EQ(g10->Get_vICMS(), QStringLiteral("322.20"));
    EXPECT_EQ(g10->Get_vBCST(), QStringLiteral("3732.15"));
}

// Both elements are named IPI, and the parent decides which interface a node gets: IXMLIPI below
// impostoDevol, IXMLTIpi below imposto.
TEST(NFe400Taxes, DevolutionIpiIsItsOwnGroup) {
    Ref<IXMLDet> det = Inf(kDevolution)->Get_det()->Get_Item(0);
    // "IPI/vIPIDevol" is the only text expected under this IPI. The members of the item's own IPI
    // group are no part of this path.
    ExpectExactly(Read(det->Get_impostoDevol()), {{"pDevol", "100.00"}, {"IPI/vIPIDevol", "10.00"}}, "impostoDevol");
    Ref<IXMLIPI> devolIpi = det->Get_impostoDevol()->Get_IPI();
    Ref<IXMLTIpi> itemIpi = det->Get_imposto()->Get_IPI();
    // The references are first turned into plain IXMLNode, so that the question goes to the node
    // itself and not to the static type of the variable.
    EXPECT_FALSE(Supports<IXMLTIpi>(Ref<IXMLNode>(devolIpi)));
    EXPECT_FALSE(Supports<IXMLIPI>(Ref<IXMLNode>(itemIpi)));
    // Both groups hold 10.00 at first, so a write that reached the wrong one would show as 9.99 in
    // the next check.
    devolIpi->Set_vIPIDevol(QStringLiteral("9.99"));
    EXPECT_EQ(itemIpi->Get_IPITrib()->Get_vIPI(), QStringLiteral("10.00"));
    // infAdProd lies beside the two tax groups in det and must come through the reads and the
    // write unchanged.
    EXPECT_EQ(det->Get_infAdProd(), QStringLiteral("DEVOLUCAO REF. NF 48213 ITEM 1"));
}

// Each case brings its own function to pick the node, so a table can begin at any depth, and its
// paths are relative to that node.
TEST(NFe400Totals, TotalsAndTransportReadBackExactly) {
    // The parameter i of the read functions is the infNFe, not an index. The service case starts
    // at ISSQNtot, so its keys have no group name in front, and it says nothing about the ICMSTot
    // of that document.
    struct Case {
        const char* label;
        QString fixture;
        std::function<Values(const Ref<IXMLInfNFe>&)> read;
        Values expected;
    } cases[] = {
        {"goods total", kGoods, [](const Ref<IXMLInfNFe>& i) { return Read(i->Get_total()); },
         {{"ICMSTot/vBC", "11136.65"}, {"ICMSTot/vICMS", "1195.40"}, {"ICMSTot/vICMSDeson", "27.99"},
          {"ICMSTot/vFCPUFDest", "18.00"}, {"ICMSTot/vICMSUFDest", "45.00"}, {"ICMSTot/vICMSUFRemet", "0.00"},
          {"ICMSTot/vFCP", "0.00"}, {"ICMSTot/vBCST", "6708.15"}, {"ICMSTot/vST", "605.79"}, {"ICMSTot/vFCPST", "22.68"},
          {"ICMSTot/vFCPSTRet", "59.00"}, {"ICMSTot/vProd", "19145.16"}, {"ICMSTot/vFrete", "0.00"},
          {"ICMSTot/vSeg", "0.00"}, {"ICMSTot/vDesc", "0.00"}, {"ICMSTot/vII", "245.00"}, {"ICMSTot/vIPI", "110.00"},
          {"ICMSTot/vIPIDevol", "0.00"}, {"ICMSTot/vPIS", "42.93"}, {"ICMSTot/vCOFINS", "196.20"},
          {"ICMSTot/vOutro", "0.00"}, {"ICMSTot/vNF", "19860.95"}, {"ICMSTot/vTotTrib", "401.22"},
          {"retTrib/vRetPIS", "0.00"}, {"retTrib/vRetCOFINS", "0.00"}, {"retTrib/vRetCSLL", "0.00"},
          {"retTrib/vBCIRRF", "0.00"}, {"retTrib/vIRRF", "0.00"}}},
        {"service totals", kSimples, [](const Ref<IXMLInfNFe>& i) { return Read(i->Get_total()->Get_ISSQNtot()); },
         {{"vServ", "1800.00"}, {"vBC", "1800.00"}, {"vISS", "54.00"}, {"vPIS", "0.00"}, {"vCOFINS", "0.00"},
          {"dCompet", "2024-11-21"}, {"vDeducao", "0.00"}, {"vOutro", "0.00"}, {"vDescIncond", "0.00"},
          {"vDescCond", "0.00"}, {"vISSRet", "54.00"}, {"cRegTrib", "6"}}},
        {"goods transport", kGoods, [](const Ref<IXMLInfNFe>& i) { return Read(i->Get_transp()); },
         {{"modFrete", "0"}, {"transporta/CNPJ", "08765432000190"}, {"transporta/xNome", "TRANSPORTES RODOSUL LTDA"},
          {"transporta/IE", "9012345670"}, {"transporta/xEnder", "AV. MARECHAL FLORIANO 4400"},
          {"transporta/xMun", "Curitiba"}, {"transporta/UF", "PR"},
          {"veicTransp/placa", "BEE4R22"}, {"veicTransp/UF", "PR"}, {"veicTransp/RNTC", "045871234"},
          {"reboque[0]/placa", "AXZ1J09"}, {"reboque[0]/UF", "PR"}, {"reboque[0]/RNTC", "045871234"},
          {"reboque[1]/placa", "AXZ1J10"}, {"reboque[1]/UF", "SC"},
          {"vol[0]/qVol", "120"}, {"vol[0]/esp", "CAIXA"}, {"vol[0]/marca", "SERRA AZUL"}, {"vol[0]/nVol", "1-120"},
          {"vol[0]/pesoL", "1436.500"}, {"vol[0]/pesoB", "1510.250"},
          {"vol[1]/qVol", "30"}, {"vol[1]/esp", "ROLO"}, {"vol[1]/pesoL", "540.000"}, {"vol[1]/pesoB", "555.000"},
          {"vol[1]/lacres[0]/nLacre", "LAC-0091"}, {"vol[1]/lacres[1]/nLacre", "LAC-0092"},
          {"vol[2]/qVol", "4"}, {"vol[2]/esp", "CILINDRO"}, {"vol[2]/pesoL", "43.600"}, {"vol[2]/pesoB", "88.000"}}},
        {"retained transport ICMS, wagon and ferry", kSimples, [](const Ref<IXMLInfNFe>& i) { return Read(i->Get_transp()); },
         {{"modFrete", "0"}, {"retTransp/vServ", "350.00"}, {"retTransp/vBCRet", "350.00"},
          {"retTransp/pICMSRet", "12.00"}, {"retTransp/vICMSRet", "42.00"}, {"retTransp/CFOP", "5352"},
          {"retTransp/cMunFG", "4209102"}, {"vagao", "VG-77812"}, {"balsa", "BALSA SAO FRANCISCO II"}}},
        {"carrier with CPF", kRural, [](const Ref<IXMLInfNFe>& i) { return Read(i->Get_transp()); },
         {{"modFrete", "1"}, {"transporta/CPF", "77788899900"}, {"transporta/xNome", "PEDRO ANTUNES"},
          {"transporta/xMun", "Lajeado"}, {"transporta/UF", "RS"}, {"veicTransp/placa", "IQK7C31"},
          {"veicTransp/UF", "RS"}, {"vol[0]/qVol", "25"}, {"vol[0]/esp", "CABECAS"}, {"vol[0]/pesoL", "12850.000"},
          {"vol[0]/pesoB", "12850.000"}}},
    };
    // Every case gets a freshly loaded document, so two cases on the same fixture do not see each
    // other's created members.
    for (const Case& c : cases)
        ExpectExactly(c.read(Inf(c.fixture)), c.expected, c.label);

    // The lists: Add on reboque adds a trailer last in transp, and vol does not see it.
    Ref<IXMLTransp> transp = Inf(kGoods)->Get_transp();
    // The starting count is fixed first, as the count and the index checked after Add are derived
    // from it: 2 + 1 = 3, with the new trailer at index 2.
    EXPECT_EQ(transp->Get_reboque()->Count(), 2);
    Ref<IXMLTVeiculo> added = transp->Get_reboque()->Add();
    EXPECT_EQ(transp->Get_reboque()->Count(), 3);
    // Compares addresses, not contents: the list must hand out the very object that Add returned,
    // so that a caller can go on filling it through either reference.
    EXPECT_EQ(transp->Get_reboque()->Get_Item(2).get(), added.get());
    // reboque and vol elements are children of the same transp. Each list counts only the elements
    // of its own name.
    EXPECT_EQ(transp->Get_vol()->Count(), 3);
    // The new element goes behind the vol elements, not beside the two trailers already there, so
    // Add does not keep equal names together.
    EXPECT_EQ(ElementNames(transp).last(), QStringLiteral("reboque"));
    // The seals belong to one volume. The second volume has two of them, while the first and the
    // third must report none instead of picking up those of their neighbour.
    EXPECT_EQ(transp->Get_vol()->Get_Item(0)->Get_lacres()->Count(), 0);
    EXPECT_EQ(transp->Get_vol()->Get_Item(2)->Get_lacres()->Count(), 0);
    // The same element name in two groups: writing one vBC leaves the other alone.
    Ref<IXMLTotal> total = Inf(kSimples)->Get_total();
    // vBC exists in ICMSTot and in ISSQNtot, so a search by name that was not limited to the group
    // could hit the wrong one.
    total->Get_ICMSTot()->Set_vBC(QStringLiteral("1.00"));
    EXPECT_EQ(total->Get_ISSQNtot()->Get_vBC(), QStringLiteral("1800.00"));
}

// One document is used through most of this test, so elements created by an earlier Read are still
// present in the later steps. The order of the steps matters wherever children are reached by
// position.
TEST(NFe400Billing, BillingPaymentAndAdditionalInformation) {
    // The NVE check near the end goes back to this same reference, after the separate document for
    // exporta and cana.
    Ref<IXMLInfNFe> inf = Inf(kGoods);
    // The keys say "dup/" without an index because dup is bound as a single member. It answers
    // with the first instalment only, although the document holds three.
    ExpectExactly(Read(inf->Get_cobr()),
                  {{"fat/nFat", "48213"}, {"fat/vOrig", "19860.95"}, {"fat/vDesc", "0.00"}, {"fat/vLiq", "19860.95"},
                   {"dup/nDup", "001"}, {"dup/dVenc", "2024-10-17"}, {"dup/vDup", "6620.32"}},
                  "cobr");
    // The other instalments are reached by walking the children of cobr by name, as the import does.
    QStringList dups;
    // NextSibling also returns white space and other elements, so the name is tested at every
    // step. The loop ends at the null reference after the last child.
    for (Ref<IXMLNode> n = inf->Get_cobr()->ChildNodes()->FindNode(QStringLiteral("dup")); n; n = n->NextSibling())
        if (n->NodeName() == QLatin1String("dup"))
            dups << n->ChildNodes()->Node(QStringLiteral("nDup"))->Text() + QLatin1Char(' ') +
                        n->ChildNodes()->Node(QStringLiteral("dVenc"))->Text() + QLatin1Char(' ') +
                        n->ChildNodes()->Node(QStringLiteral("vDup"))->Text();
    // The three amounts add up to the vLiq of the invoice: 6620.32 + 6620.32 + 6620.31 = 19860.95.
    // The odd cent is in the last one.
    EXPECT_EQ(dups, QStringList({"001 2024-10-17 6620.32", "002 2024-11-16 6620.32", "003 2024-12-16 6620.31"}));

    // detPag is a single member as well and gives the first payment detail. The second one does
    // not appear in these values.
    ExpectExactly(Read(inf->Get_pag()),
                  {{"detPag/indPag", "1"}, {"detPag/tPag", "15"}, {"detPag/vPag", "19860.95"}, {"vTroco", "0.00"}}, "pag");
    // An attribute and a text of the same group sit side by side in the map, as in
    // "obsCont/@xCampo" and "obsCont/xTexto".
    ExpectExactly(Read(inf->Get_infAdic()),
                  {{"infAdFisco", "ICMS-ST RETIDO CONFORME PROTOCOLO ICMS 41/08"},
                   {"infCpl", "PEDIDO PC-88412; ENTREGA NA DOCA 7. Documento emitido por ME ou EPP? NAO."},
                   {"obsCont/@xCampo", "PEDIDO"}, {"obsCont/xTexto", "PC-88412"},
                   {"obsFisco/@xCampo", "REGIME"}, {"obsFisco/xTexto", "ST PR-RS"},
                   {"procRef/nProc", "0012345-67.2023.8.16.0001"}, {"procRef/indProc", "1"}},
                  "infAdic");
    ExpectExactly(Read(inf->Get_compra()), {{"xNEmp", "EMP-2024-311"}, {"xPed", "PC-88412"}, {"xCont", "CT-07/2024"}},
                  "compra");
    // The attribute of obsCont is written apart from its text.
    Ref<IXMLObsCont> obs = inf->Get_infAdic()->Get_obsCont();
    // The new value differs from the old one only by its ending, so the check of xTexto next to it
    // shows that the text of the element was not rewritten along with the attribute.
    obs->Set_xCampo(QStringLiteral("PEDIDO-2"));
    EXPECT_EQ(obs->Get_xTexto(), QStringLiteral("PC-88412"));
    // Read back through the generic access by name, which shows that the typed setter wrote to the
    // attribute of the node and not to a copy held by the binding.
    EXPECT_EQ(obs->GetAttribute(QStringLiteral("xCampo")), QStringLiteral("PEDIDO-2"));
    // The second payment detail, with its card, through the generic child access.
    Ref<IXMLNode> second = inf->Get_pag()->ChildNodes()->Get(inf->Get_pag()->ChildNodes()->IndexOf(Ref<IXMLNode>(inf->Get_pag()->Get_detPag())) + 2);
    // The position is that of the first detPag plus 2: plus 1 is the white space kept between the
    // two elements. Changing the parse options or the layout of the fixture would shift it, so the
    // type is asserted before the cast below.
    ASSERT_TRUE(Supports<IXMLDetPag>(second));
    // The node was reached through the generic list but still answers as IXMLDetPag, so every item
    // has the typed interface even though the binding has no list for it. Paths start at this
    // detPag and so lack the "detPag/" prefix.
    ExpectExactly(Read(IntfCast<IXMLDetPag>(second)),
                  {{"indPag", "0"}, {"tPag", "03"}, {"vPag", "0.00"}, {"card/tpIntegra", "2"},
                   {"card/CNPJ", "01425787000104"}, {"card/tBand", "01"}, {"card/cAut", "A91X22"}},
                  "second detPag");

    // Export and sugar-cane supply, in a document that carries them.
    QString xml = FixtureText(kRural).replace(
        QStringLiteral("<infAdic>"),
        QStringLiteral("<exporta><UFSaidaPais>RS</UFSaidaPais><xLocExporta>PORTO DE RIO GRANDE</xLocExporta>"
                       "<xLocDespacho>RECINTO ALFANDEGADO TECON</xLocDespacho></exporta>"
                       "<cana><safra>2024/2025</safra><ref>11/2024</ref><forDia dia=\"1\"><qtde>120.5000000000</qtde></forDia>"
                       "<forDia dia=\"2\"><qtde>98.0000000000</qtde></forDia><forDia dia=\"3\"><qtde>101.2500000000</qtde></forDia>"
                       "<qTotMes>319.7500000000</qTotMes><qTotAnt>1200.0000000000</qTotAnt><qTotGer>1519.7500000000</qTotGer>"
                       "<deduc><xDed>TAXA DE ARMAZENAGEM</xDed><vDed>150.00</vDed></deduc><vFor>31975.00</vFor>"
                       "<vTotDed>150.00</vTotDed><vLiqFor>31825.00</vLiqFor></cana><infAdic>"));
    // The inserted text ends with the <infAdic> tag that it replaced, which puts both groups
    // directly before that element. If the fixture lost this tag, nothing would be inserted and
    // the checks below would find empty values.
    Ref<IXMLInfNFe> rural = Bind(xml)->Get_NFe()->Get_infNFe();
    // Even if the base document has neither group, Get_exporta would answer with an empty one. It
    // is the texts that prove the inserted element was found.
    ExpectExactly(Read(rural->Get_exporta()),
                  {{"UFSaidaPais", "RS"}, {"xLocExporta", "PORTO DE RIO GRANDE"}, {"xLocDespacho", "RECINTO ALFANDEGADO TECON"}},
                  "exporta");
    // forDia is a real list, so its keys have an index, which counts from zero while the dia
    // attribute counts from one. The amounts fit together: 120.5 + 98 + 101.25 = 319.75 for
    // qTotMes, plus 1200 gives the qTotGer of 1519.75, and 31975.00 less 150.00 gives the vLiqFor
    // of 31825.00.
    ExpectExactly(Read(rural->Get_cana()),
                  {{"safra", "2024/2025"}, {"ref", "11/2024"}, {"forDia[0]/@dia", "1"}, {"forDia[0]/qtde", "120.5000000000"},
                   {"forDia[1]/@dia", "2"}, {"forDia[1]/qtde", "98.0000000000"}, {"forDia[2]/@dia", "3"},
                   {"forDia[2]/qtde", "101.2500000000"}, {"qTotMes", "319.7500000000"}, {"qTotAnt", "1200.0000000000"},
                   {"qTotGer", "1519.7500000000"}, {"deduc/xDed", "TAXA DE ARMAZENAGEM"}, {"deduc/vDed", "150.00"},
                   {"vFor", "31975.00"}, {"vTotDed", "150.00"}, {"vLiqFor", "31825.00"}},
                  "cana");

    // NVE codes: Add appends one holding exactly the text.
    Ref<IXMLNVEList> nve = inf->Get_det()->Get_Item(0)->Get_prod()->Get_NVE();
    // An item of this list is a bare text, so Add takes the text and returns a general node
    // instead of a typed one.
    Ref<IXMLNode> code = nve->Add(QStringLiteral("AC0003"));
    EXPECT_EQ(code->NodeName(), QStringLiteral("NVE"));
    // The item comes with two codes, so the new one makes three and is found at index 2.
    EXPECT_EQ(nve->Count(), 3);
    EXPECT_EQ(nve->Get_Item(2), QStringLiteral("AC0003"));
    // The list looks only inside its own prod: the code added to the first item must not be
    // counted for the second.
    EXPECT_EQ(inf->Get_det()->Get_Item(1)->Get_prod()->Get_NVE()->Count(), 0);
}

// Checks the protocol and the signature beside it, then shows that writing the Id of infProt
// leaves the rest as it was. The steps share one document, so the signature is read after that
// write.
TEST(NFe400Protocol, AuthorizationProtocolReadsBackExactly) {
    // protNFe is a child of the root next to NFe, so the path does not go through infNFe.
    Ref<IXMLTProtNFe> prot = Bind(FixtureText(kRural))->Get_protNFe();
    // This attribute sits on protNFe itself. The table below starts one level lower and would not
    // cover it.
    EXPECT_EQ(prot->Get_versao(), QStringLiteral("4.00"));
    ExpectExactly(Read(prot->Get_infProt()),
                  {{"@Id", "ID143240045678901"}, {"tpAmb", "1"}, {"verAplic", "RS20241101093000"},
                   {"chNFe", "43241100000412345678558900000012041317708152"}, {"dhRecbto", "2024-11-05T06:30:41-03:00"},
                   {"nProt", "143240045678901"}, {"digVal", "UlVSQUwtQ1BGLUdBRE8tMjAyNA=="}, {"cStat", "100"},
                   {"xMotivo", "Autorizado o uso da NF-e"}},
                  "infProt");
    Ref<IXMLInfProt> inf = prot->Get_infProt();
    // A second call of the getter must return the same object and not a new wrapper, so that
    // references taken at different times stay interchangeable.
    EXPECT_EQ(prot->Get_infProt().get(), inf.get());
    // Id is an attribute, and its old value was "ID" followed by the number that nProt holds as
    // text. The two are stored apart, so nProt keeps its number.
    inf->Set_Id(QStringLiteral("ID0"));
    EXPECT_EQ(inf->Get_Id(), QStringLiteral("ID0"));
    EXPECT_EQ(inf->Get_nProt(), QStringLiteral("143240045678901"));
    // The eight are the element members listed above. Id is an attribute and does not count, and
    // the Read before this added no element, because the document already had every one of them.
    EXPECT_EQ(ElementNames(inf).size(), 8);
    // The Reference URI still names the old Id, "#ID143240045678901", although Id is now "ID0":
    // the binding does not carry a change of Id over to the signature. Only texts are compared
    // here, and no digest is calculated. The two Transform entries come from the hand-written
    // overload, and neither has an XPath.
    ExpectExactly(Read(prot->Get_Signature()),
                  {{"SignedInfo/CanonicalizationMethod/@Algorithm", "http://www.w3.org/TR/2001/REC-xml-c14n-20010315"},
                   {"SignedInfo/SignatureMethod/@Algorithm", "http://www.w3.org/2000/09/xmldsig#rsa-sha1"},
                   {"SignedInfo/Reference/@URI", "#ID143240045678901"},
                   {"SignedInfo/Reference/Transforms/Transform[0]/@Algorithm",
                    "http://www.w3.org/2000/09/xmldsig#enveloped-signature"},
                   {"SignedInfo/Reference/Transforms/Transform[1]/@Algorithm",
                    "http://www.w3.org/TR/2001/REC-xml-c14n-20010315"},
                   {"SignedInfo/Reference/DigestMethod/@Algorithm", "http://www.w3.org/2000/09/xmldsig#sha1"},
                   {"SignedInfo/Reference/DigestValue", "UFJPVE9DT0xPLVJTLVJVUkFM"},
                   {"KeyInfo/X509Data/X509Certificate",
                    "MIIF8DCCA9igAwIBAgIQU0VGQVotUFJPVE9DT0xPMA0GCSqGSIb3DQEBCwUAMF4xCzAJBgNV"}},
                  "protocol signature");
}

} // namespace bindings_nfe400_taxes_test
