// Reading authorized NF-e 3.10 documents through the procNFe_v310 binding, as the version-2 mapping
// form reads them: documents with node auto-creation on and white space preserved.
#include "bindings/procNFe_v310.h"
#include "nfe310_nfe200_reading.h"

using namespace korvel;
using namespace nfeold;

namespace procNFe_v310 {
namespace {
#pragma push_macro("emit")
#undef emit
// Qt defines emit as a macro that expands to nothing, so it is set aside while this line expands
// and put back afterwards; otherwise an identifier emit in the expansion would vanish. Expanding
// inside an unnamed namespace within procNFe_v310 lets the generated code name the binding's types
// directly and keeps its definitions local to this source.
NFEOLD_FLATTEN(procNFe_v310)
#pragma pop_macro("emit")
}  // namespace
}  // namespace procNFe_v310

// Named apart from the other sources of this program, which keep helpers of the same names.
namespace bindings_nfe310_test {

using namespace procNFe_v310;

namespace {

const QString kGoods = QStringLiteral("nfe310/nfe310_goods_regular_icms.xml");
const QString kRural = QStringLiteral("nfe310/nfe310_rural_simples_cane.xml");

// The repeated elements that this binding gives as lists.
const QSet<QString> kLists = {"NFref", "det", "NVE", "detExport", "med", "arma", "reboque", "vol", "lacres",
                              "forDia", "Transform", "XPath"};

// Builds a document from the fixture text on each call, so a test can write to its own document.
// With autoCreate off, reading an absent member raises an error instead of adding the node.
Ref<IXMLTNfeProc> Open(const QString& fixture, bool autoCreate = true) {
    return GetnfeProc(ReaderDocument(FixtureText(fixture), autoCreate));
}
// The root object is released when this expression ends, so the tests built on it rely on the
// returned infNFe alone to keep its document usable.
Ref<IXMLInfNFe> Inf(const QString& fixture) { return Open(fixture)->Get_NFe()->Get_infNFe(); }

// Pastes the member name onto Get_ and also prints it on failure. Both sides become std::string,
// so a null and an empty QString both match "". The read itself can add an empty node when
// auto-creation is on, which is why checks for absence have to come before it.
#define EXPECT_MEMBER(obj, member, value) EXPECT_EQ((obj)->Get_##member().toStdString(), std::string(value)) << #member

}  // namespace

// Every text and attribute of both documents comes back through its member exactly as written, and
// every member the document lacks reads empty.
TEST(NFe310Binding, EveryMemberOfEveryDocumentReadsBackExactly) {
    for (const QString& fixture : {kGoods, kRural}) {
        const QString xml = FixtureText(fixture);
        // The expected side is flattened from the text and not from the document, because ReadAll
        // adds empty nodes for the absent members it visits. kLists names the elements whose paths
        // carry an index, so both sides write det[0] but plain DI.
        ExpectExactly(ReadAll(GetnfeProc(ReaderDocument(xml))), FlattenXml(xml, kLists), fixture.toStdString());
    }
}

// Between them the two documents give a value to at least one member of every group the binding reads.
TEST(NFe310Binding, TheFixturesCoverEveryGroup) {
    // Collects over both fixtures: bound takes the groups that the getters reach, filled those
    // that hold a value in the XML. One fixture filling a group is enough.
    QSet<QString> bound, filled;
    for (const QString& fixture : {kGoods, kRural}) {
        const QString xml = FixtureText(fixture);
        bound += Groups(ReadAll(GetnfeProc(ReaderDocument(xml))), false);
        filled += Groups(FlattenXml(xml, kLists), true);
    }
    // A QSet has no fixed order, so the names left after the removal are sorted to keep the
    // failure message the same from run to run.
    QStringList missing = QStringList(bound.begin(), bound.end());
    missing.removeIf([&](const QString& g) { return filled.contains(g); });
    missing.sort();
    EXPECT_EQ(missing.join(QStringLiteral(", ")).toStdString(), "") << "groups without a value in any fixture";
    // Guards against an empty pass: if no groups were collected, missing would be empty too and
    // the check above would succeed without having compared anything.
    EXPECT_GT(bound.size(), 100);
}

// A table of members, one or more per group, read through the typed getters.
TEST(NFe310Binding, SelectedMembersOfEachGroup) {
    // Paths start below nfeProc, mark attributes with @ and count list items from 0. The index is
    // the position, not the item number: det[10] is the eleventh det and its nItem is 12. Names
    // without an index, such as DI or dup, mean the single member, which reaches the first such
    // element. Values are compared unchanged, so infCpl keeps its two leading and trailing spaces,
    // while entities are decoded, as in the & of infAdProd.
    struct Case {
        QString fixture;
        const char* path;
        const char* value;
    } cases[] = {
        {kGoods, "@versao", "3.10"},
        {kGoods, "NFe/infNFe/@Id", "NFe35170561245789000140550010000315271004315276"},
        {kGoods, "NFe/infNFe/ide/dhEmi", "2017-05-22T09:14:33-03:00"},
        {kGoods, "NFe/infNFe/ide/indPres", "9"},
        {kGoods, "NFe/infNFe/ide/xJust", "CONTINGENCIA POR FALHA NA COMUNICACAO COM A SEFAZ"},
        {kGoods, "NFe/infNFe/ide/NFref[1]/refNF/nNF", "000417"},
        {kGoods, "NFe/infNFe/ide/NFref[2]/refNFP/CPF", "00987654321"},
        {kGoods, "NFe/infNFe/ide/NFref[3]/refCTe", "52170508765432000111570010000045611000456113"},
        {kGoods, "NFe/infNFe/ide/NFref[4]/refECF/nCOO", "004512"},
        {kGoods, "NFe/infNFe/emit/enderEmit/CEP", "04578000"},
        {kGoods, "NFe/infNFe/dest/indIEDest", "1"},
        {kGoods, "NFe/infNFe/dest/enderDest/xMun", "Goiania"},
        {kGoods, "NFe/infNFe/entrega/CPF", "00412345678"},
        {kGoods, "NFe/infNFe/autXML/CNPJ", "11222333000181"},
        {kGoods, "NFe/infNFe/det[0]/prod/NVE[1]", "BB0002"},
        {kGoods, "NFe/infNFe/det[0]/prod/DI/tpIntermedio", "2"},
        {kGoods, "NFe/infNFe/det[0]/prod/DI/adi/nDraw", "20170000012"},
        {kGoods, "NFe/infNFe/det[0]/prod/detExport[1]/exportInd/qExport", "60.0000"},
        {kGoods, "NFe/infNFe/det[0]/prod/nFCI", "12232531-74B2-4FDD-87A6-CF0AD3E55C10"},
        {kGoods, "NFe/infNFe/det[0]/imposto/IPI/clEnq", "00"},
        {kGoods, "NFe/infNFe/det[0]/imposto/IPI/IPITrib/pIPI", "5.00"},
        {kGoods, "NFe/infNFe/det[1]/prod/veicProd/chassi", "9BM958074HB123456"},
        {kGoods, "NFe/infNFe/det[1]/imposto/ICMS/ICMS10/pRedBCST", "10.00"},
        {kGoods, "NFe/infNFe/det[1]/imposto/II/vDespAdu", "1200.00"},
        {kGoods, "NFe/infNFe/det[1]/imposto/PIS/PISQtde/vAliqProd", "125.5000"},
        {kGoods, "NFe/infNFe/det[2]/prod/med[2]/vPMC", "131.50"},
        {kGoods, "NFe/infNFe/det[2]/imposto/ICMS/ICMS20/motDesICMS", "9"},
        {kGoods, "NFe/infNFe/det[2]/impostoDevol/IPI/vIPIDevol", "31.40"},
        {kGoods, "NFe/infNFe/det[3]/prod/arma[1]/nSerie", "PA1701-002"},
        {kGoods, "NFe/infNFe/det[3]/imposto/COFINS/COFINSOutr/vAliqProd", "150.0000"},
        {kGoods, "NFe/infNFe/det[3]/imposto/PISST/vPIS", "86.00"},
        {kGoods, "NFe/infNFe/det[4]/prod/comb/pMixGN", "0.0000"},
        {kGoods, "NFe/infNFe/det[4]/prod/comb/CIDE/vCIDE", "250.00"},
        {kGoods, "NFe/infNFe/det[4]/imposto/ICMS/ICMS40/vICMSDeson", "1895.40"},
        {kGoods, "NFe/infNFe/det[5]/imposto/ICMS/ICMS51/vICMSDif", "252.00"},
        {kGoods, "NFe/infNFe/det[9]/imposto/ICMS/ICMSPart/UFST", "GO"},
        {kGoods, "NFe/infNFe/det[10]/@nItem", "12"},
        {kGoods, "NFe/infNFe/det[10]/imposto/ICMS/ICMSST/vICMSSTDest", "446.00"},
        {kGoods, "NFe/infNFe/total/ICMSTot/vICMSDeson", "2155.80"},
        {kGoods, "NFe/infNFe/total/retTrib/vRetPrev", "132.00"},
        {kGoods, "NFe/infNFe/transp/retTransp/cMunFG", "5201108"},
        {kGoods, "NFe/infNFe/transp/reboque[1]/placa", "NLB7C45"},
        {kGoods, "NFe/infNFe/transp/vol[0]/lacres[2]/nLacre", "000125"},
        {kGoods, "NFe/infNFe/cobr/dup/nDup", "31527/1"},
        {kGoods, "NFe/infNFe/pag/card/tBand", "02"},
        {kGoods, "NFe/infNFe/infAdic/infCpl", "  PEDIDO PC-88412 / ENTREGA NA DOCA 4  "},
        {kGoods, "NFe/infNFe/infAdic/obsCont/@xCampo", "Pedido"},
        {kGoods, "NFe/infNFe/infAdic/procRef/indProc", "1"},
        {kGoods, "NFe/infNFe/exporta/xLocDespacho", "RECINTO ALFANDEGADO SANTOS BRASIL"},
        {kGoods, "NFe/infNFe/compra/xCont", "CT-2017/019"},
        {kGoods, "protNFe/infProt/nProt", "135170412345678"},
        {kGoods, "protNFe/Signature/SignedInfo/Reference/Transforms/Transform[0]/XPath[1]", "self::infProt"},
        {kRural, "NFe/infNFe/emit/CPF", "00412345678"},
        {kRural, "NFe/infNFe/avulsa/nDAR", "2016090012345"},
        {kRural, "NFe/infNFe/dest/idEstrangeiro", ""},
        {kRural, "NFe/infNFe/det[0]/imposto/ICMS/ICMSSN101/vCredICMSSN", "1075.00"},
        {kRural, "NFe/infNFe/det[5]/imposto/ICMS/ICMSSN900/pRedBC", "80.00"},
        {kRural, "NFe/infNFe/det[6]/imposto/ISSQN/indIncentivo", "2"},
        {kRural, "NFe/infNFe/det[6]/infAdProd", "PESAGEM NA BALANCA DA FAZENDA & EMBARQUE"},
        {kRural, "NFe/infNFe/total/ISSQNtot/cRegTrib", "6"},
        {kRural, "NFe/infNFe/transp/balsa", "BALSA RIO PARANA 03"},
        {kRural, "NFe/infNFe/cana/forDia[3]/@dia", "30"},
        {kRural, "NFe/infNFe/cana/deduc/xDed", "TAXA DE ARMAZENAGEM"},
        {kRural, "NFe/infNFe/cana/vLiqFor", "40445.00"},
    };
    // Holds the flattened members by fixture, so each document is opened and walked once however
    // many rows refer to it.
    QMap<QString, Values> read;
    for (const Case& c : cases) {
        if (!read.contains(c.fixture))
            read.insert(c.fixture, ReadAll(Open(c.fixture)));
        const Values& v = read[c.fixture];
        // QMap::value gives an empty string for an unknown key, so without this check a mistyped
        // path would pass in a row that expects "", such as dest/idEstrangeiro. A failure here
        // ends the test and leaves the remaining rows unchecked.
        ASSERT_TRUE(v.contains(QString::fromUtf8(c.path))) << c.path;
        EXPECT_EQ(v.value(QString::fromUtf8(c.path)).toStdString(), std::string(c.value)) << c.path;
    }
}

// GetnfeProc takes a root only when both its name and its namespace fit. The rows below vary one
// or the other, then the test turns to an empty document and to two bindings of one document.
TEST(NFe310Binding, RootAccessor) {
    const QString goods = FixtureText(kGoods);
    // The start of the root tag up to the end of its xmlns value. Replacing just this piece
    // changes the root and leaves the version attribute and the content alone.
    const QString ns = QStringLiteral("<nfeProc xmlns=\"http://www.portalfiscal.inf.br/nfe\"");
    // The bare NFe is cut from the first "<NFe " through its end tag; the 6 is the length of
    // "</NFe>", so the tag itself is included. The lower-case row renames the end tag as well,
    // because otherwise the document would not be well formed and would fail for another reason.
    struct Case {
        const char* label;
        QString xml;
    } cases[] = {
        {"a bare NFe", goods.mid(goods.indexOf(QStringLiteral("<NFe ")),
                                 goods.indexOf(QStringLiteral("</NFe>")) + 6 - goods.indexOf(QStringLiteral("<NFe ")))},
        {"nfeProc without namespace", QString(goods).replace(ns, QStringLiteral("<nfeProc"))},
        {"nfeproc in other letter case",
         QString(goods).replace(ns, QStringLiteral("<nfeproc xmlns=\"http://www.portalfiscal.inf.br/nfe\""))
             .replace(QStringLiteral("</nfeProc>"), QStringLiteral("</nfeproc>"))},
        {"another document", QStringLiteral("<cteProc xmlns=\"http://www.portalfiscal.inf.br/cte\" versao=\"2.00\"/>")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ErrorOf([&] { GetnfeProc(ReaderDocument(c.xml)); }), QStringLiteral("Interface not supported")) << c.label;
    // The namespace name matches without regard to case.
    QString upper = QString(goods).replace(ns, QStringLiteral("<nfeProc xmlns=\"HTTP://WWW.PORTALFISCAL.INF.BR/NFE\""));
    // The element name was just refused for its letter case, while the namespace is accepted in
    // capitals, so the two comparisons follow different rules.
    EXPECT_MEMBER(GetnfeProc(ReaderDocument(upper)), versao, "3.10");

    // A document without an element gets nfeProc in the NF-e namespace, and an empty versao once read.
    Ref<IXMLDocument> empty = NewXMLDocument();
    // This document does not come from ReaderDocument, so auto-creation is switched on here.
    // Or-ing the flag in keeps the options the document already has.
    empty->SetOptions(empty->Options() | doNodeAutoCreate);
    Ref<IXMLTNfeProc> root = GetnfeProc(empty);
    EXPECT_EQ(root->NamespaceURI(), QString::fromLatin1(TargetNamespace));
    // Has to come before the read below, which adds the attribute: false here, an empty text from
    // the getter, then true.
    EXPECT_FALSE(root->HasAttribute(QStringLiteral("versao")));
    EXPECT_MEMBER(root, versao, "");
    EXPECT_TRUE(root->HasAttribute(QStringLiteral("versao")));

    // The same element gives the same object; binding again gives new objects over the same document.
    Ref<IXMLDocument> doc = ReaderDocument(goods);
    Ref<IXMLTNfeProc> first = GetnfeProc(doc);
    // Both temporary references live until the comparison is done, so equal addresses mean one
    // shared object and cannot come from memory freed and used again.
    EXPECT_EQ(first->Get_NFe().get(), first->Get_NFe().get());
    Ref<IXMLTNfeProc> second = GetnfeProc(doc);
    EXPECT_NE(second.get(), first.get());
    // A null string empties the attribute but does not remove it. The write goes through the first
    // binding and is looked up through the second, with HasAttribute ahead of the getter because
    // the getter would create a missing attribute and hide the difference.
    first->Get_NFe()->Get_infNFe()->Set_versao(QString());
    EXPECT_TRUE(second->Get_NFe()->Get_infNFe()->HasAttribute(QStringLiteral("versao")));
    EXPECT_MEMBER(second->Get_NFe()->Get_infNFe(), versao, "");
}

// Walks the same absent branch twice. With auto-creation each step down adds an element, and
// without it the first step fails.
TEST(NFe310Binding, AbsentProtocolWithAndWithoutAutoCreate) {
    QString xml = FixtureText(kRural);
    // The end tag "</protNFe>" has 10 characters; the 11 also takes the one after it. Together
    // with the two leading spaces in the start pattern this removes the whole indented block.
    xml.remove(xml.indexOf(QStringLiteral("  <protNFe")), xml.indexOf(QStringLiteral("</protNFe>")) + 11 - xml.indexOf(QStringLiteral("  <protNFe")));
    Ref<IXMLTNfeProc> proc = GetnfeProc(ReaderDocument(xml));
    Ref<IXMLInfProt> inf = proc->Get_protNFe()->Get_infProt();
    EXPECT_MEMBER(inf, cStat, "");
    EXPECT_MEMBER(inf, nProt, "");
    EXPECT_MEMBER(inf, Id, "");
    // Getting to infProt was enough to append protNFe to the root. Below it only what was read
    // exists, in the order of reading: cStat, then nProt. Id was read too but is an attribute, so
    // it does not show among the element names.
    EXPECT_EQ(ElementNames(proc), QStringList({"NFe", "protNFe"}));
    EXPECT_EQ(ElementNames(inf), QStringList({"cStat", "nProt"}));
    EXPECT_TRUE(inf->HasAttribute(QStringLiteral("Id")));

    Ref<IXMLTNfeProc> strict = GetnfeProc(ReaderDocument(xml, false));
    EXPECT_EQ(ErrorOf([&] { strict->Get_protNFe(); }), QStringLiteral("Node \"protNFe\" not found"));
    // The failed read left nothing behind, so the root still has its one element.
    EXPECT_EQ(ElementNames(strict), QStringList({"NFe"}));
    // An infProt without Id fails the same way for the attribute.
    Ref<IXMLInfProt> noId = Open(kRural, false)->Get_protNFe()->Get_infProt();
    EXPECT_EQ(ErrorOf([&] { noId->Get_Id(); }), QStringLiteral("Node \"Id\" not found"));
    // The error for the missing attribute concerns that attribute alone; the same object goes on
    // reading the members it has.
    EXPECT_MEMBER(noId, cStat, "100");
}

// Positions mean two things here: Get_Item counts only the det elements, while Insert places the
// new element among all the children of infNFe.
TEST(NFe310Binding, ItemListAddAndInsert) {
    Ref<IXMLInfNFe> inf = Inf(kGoods);
    Ref<IXMLDetList> det = inf->Get_det();
    ASSERT_EQ(det->Count(), 11);
    // Asking again gives the same list object, so a list held in a variable and one fetched anew
    // show the same items.
    EXPECT_EQ(inf->Get_det().get(), det.get());
    EXPECT_MEMBER(det->Get_Item(3)->Get_prod(), cProd, "ARM-0009");
    // Eleven items have the indexes 0 to 10. Auto-creation is on in this document, yet an index
    // past the end raises an error and adds no item; growing the list takes Add or Insert.
    EXPECT_EQ(ErrorOf([&] { det->Get_Item(11); }), QStringLiteral("List index out of bounds (11)"));

    Ref<IXMLDet> added = det->Add();
    // The new det goes after the last child of infNFe, not next to the other det elements, so the
    // order that the layout asks for is not kept by Add.
    EXPECT_EQ(ElementNames(inf).last(), QStringLiteral("det"));
    EXPECT_EQ(det->Count(), 12);
    EXPECT_EQ(det->Get_Item(11).get(), added.get());
    Ref<IXMLDet> front = det->Insert(0);
    // Position 0 is the first child of infNFe, ahead of ide, and so also the first det of the
    // list. The reference is converted to IXMLNode so that both pointers are of the same interface
    // before their addresses are compared.
    EXPECT_EQ(inf->ChildNodes()->Get(0).get(), Ref<IXMLNode>(front).get());
    EXPECT_EQ(ElementNames(inf).mid(0, 2), QStringList({"det", "ide"}));
    EXPECT_EQ(det->Get_Item(0).get(), front.get());
    // An index of -1 appends. The count runs 11, 12 with Add, 13 with Insert(0) and 14 here, so
    // the last item has index 13.
    det->Insert(-1)->Set_nItem(QStringLiteral("99"));
    EXPECT_EQ(det->Count(), 14);
    EXPECT_MEMBER(det->Get_Item(13), nItem, "99");

    // A list of a document without that element counts 0 and creates nothing until Add.
    Ref<IXMLIde> ide = Inf(kRural)->Get_ide();
    const QStringList before = ElementNames(ide);
    EXPECT_EQ(ide->Get_NFref()->Count(), 0);
    EXPECT_EQ(ElementNames(ide), before);
    // Add creates the NFref, and Get_refNF then creates the missing refNF inside it, so the chain
    // writes a value three levels below ide without preparing any node.
    ide->Get_NFref()->Add()->Get_refNF()->Set_nNF(QStringLiteral("000001"));
    EXPECT_EQ(ide->Get_NFref()->Count(), 1);
    EXPECT_EQ(ElementNames(ide).last(), QStringLiteral("NFref"));
    EXPECT_MEMBER(ide->Get_NFref()->Get_Item(0)->Get_refNF(), nNF, "000001");
}

// Elements that the layout repeats but the binding gives as single members: the member reaches the
// first; the others are reached through the node operations and still answer to their interface.
TEST(NFe310Binding, RepeatedElementsBoundAsSingleMembers) {
    Ref<IXMLInfNFe> inf = Inf(kGoods);
    // Each row wraps its typed calls in closures, because every element has its own interface and
    // getters. The closures go through inf anew on each call, so they show the current state of
    // the document, and inf has to outlive the array. answers and readOther take a plain node and
    // cast it.
    struct Case {
        const char* label;
        Ref<IXMLNode> owner;
        QString name;
        std::function<QString()> read;
        std::function<void()> write;
        std::function<bool(const Ref<IXMLNode>&)> answers;
        std::function<QString(const Ref<IXMLNode>&)> readOther;
    } cases[] = {
        {"autXML", inf, "autXML", [&] { return inf->Get_autXML()->Get_CNPJ(); },
         [&] { inf->Get_autXML()->Set_CNPJ(QStringLiteral("X")); },
         [](const Ref<IXMLNode>& n) { return bool(Supports<IXMLAutXML>(n)); },
         [](const Ref<IXMLNode>& n) { return IntfCast<IXMLAutXML>(n)->Get_CPF(); }},
        {"pag", inf, "pag", [&] { return inf->Get_pag()->Get_tPag(); },
         [&] { inf->Get_pag()->Set_tPag(QStringLiteral("X")); },
         [](const Ref<IXMLNode>& n) { return bool(Supports<IXMLPag>(n)); },
         [](const Ref<IXMLNode>& n) { return IntfCast<IXMLPag>(n)->Get_tPag(); }},
        {"dup", inf->Get_cobr(), "dup", [&] { return inf->Get_cobr()->Get_dup()->Get_nDup(); },
         [&] { inf->Get_cobr()->Get_dup()->Set_nDup(QStringLiteral("X")); },
         [](const Ref<IXMLNode>& n) { return bool(Supports<IXMLDup>(n)); },
         [](const Ref<IXMLNode>& n) { return IntfCast<IXMLDup>(n)->Get_nDup(); }},
        {"obsCont", inf->Get_infAdic(), "obsCont", [&] { return inf->Get_infAdic()->Get_obsCont()->Get_xTexto(); },
         [&] { inf->Get_infAdic()->Get_obsCont()->Set_xTexto(QStringLiteral("X")); },
         [](const Ref<IXMLNode>& n) { return bool(Supports<IXMLObsCont>(n)); },
         [](const Ref<IXMLNode>& n) { return IntfCast<IXMLObsCont>(n)->Get_xTexto(); }},
        {"procRef", inf->Get_infAdic(), "procRef", [&] { return inf->Get_infAdic()->Get_procRef()->Get_indProc(); },
         [&] { inf->Get_infAdic()->Get_procRef()->Set_indProc(QStringLiteral("X")); },
         [](const Ref<IXMLNode>& n) { return bool(Supports<IXMLProcRef>(n)); },
         [](const Ref<IXMLNode>& n) { return IntfCast<IXMLProcRef>(n)->Get_indProc(); }},
        {"DI", inf->Get_det()->Get_Item(0)->Get_prod(), "DI",
         [&] { return inf->Get_det()->Get_Item(0)->Get_prod()->Get_DI()->Get_nDI(); },
         [&] { inf->Get_det()->Get_Item(0)->Get_prod()->Get_DI()->Set_nDI(QStringLiteral("X")); },
         [](const Ref<IXMLNode>& n) { return bool(Supports<IXMLDI>(n)); },
         // The later DI's own adi member reaches that DI's first adi.
         [](const Ref<IXMLNode>& n) { return IntfCast<IXMLDI>(n)->Get_nDI() + "/" + IntfCast<IXMLDI>(n)->Get_adi()->Get_cFabricante(); }},
    };
    // These two arrays run in step with cases by index, and the loop takes its bound from cases
    // alone. A new case needs an entry at the same position in both. The second autXML is read by
    // its CPF, and the second DI gives its number and manufacturer joined by a slash.
    const char* firsts[] = {"11222333000181", "15", "31527/1", "PC-88412", "1", "1705123456"};
    const char* seconds[] = {"22233344405", "01", "31527/2", "MARCIA", "2", "1705654321/SALSUR"};
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        EXPECT_EQ(c.read(), QString::fromUtf8(firsts[i])) << c.label;
        QList<Ref<IXMLNode>> all = ChildrenNamed(c.owner, c.name);
        // Stops the test before all[1] is used on a list too short for it.
        ASSERT_GE(all.size(), 2) << c.label;
        EXPECT_TRUE(c.answers(all[1])) << c.label;
        EXPECT_EQ(c.readOther(all[1]), QString::fromUtf8(seconds[i])) << c.label;
        c.write();
        EXPECT_EQ(c.read(), QStringLiteral("X")) << c.label;
        // The write changed the first element only. Reading the second again through its node
        // would show a member that had moved on to, or written, the wrong one.
        EXPECT_EQ(c.readOther(all[1]), QString::fromUtf8(seconds[i])) << c.label << " (second unchanged)";
    }
    // Single members chain: the first adi of the first DI is reached, whatever the number of
    // either.
    EXPECT_MEMBER(inf->Get_det()->Get_Item(0)->Get_prod()->Get_DI()->Get_adi(), nAdicao, "1");
    // A cana with two deduc gives the first.
    EXPECT_MEMBER(Inf(kRural)->Get_cana()->Get_deduc(), vDed, "150.00");
}

// One element type serves several elements, and elements of the same members stay distinct types.
TEST(NFe310Binding, SharedAndDistinctElementTypes) {
    Ref<IXMLInfNFe> inf = Inf(kGoods);
    Ref<IXMLTLocal> pickup = inf->Get_retirada();
    Ref<IXMLTLocal> delivery = inf->Get_entrega();
    // One interface serves both elements, but each element has its own object, so the street set
    // on the pickup place below does not appear at the delivery place.
    EXPECT_NE(pickup.get(), delivery.get());
    pickup->Set_xLgr(QStringLiteral("RUA NOVA"));
    EXPECT_MEMBER(pickup, xLgr, "RUA NOVA");
    EXPECT_MEMBER(delivery, xLgr, "ESTRADA VICINAL 12");

    // Both addresses are taken as plain nodes first, so that the casts below are decided at run
    // time by the element's own type and not by the compiler.
    Ref<IXMLNode> issuerAddress(inf->Get_emit()->Get_enderEmit());
    Ref<IXMLNode> recipientAddress(inf->Get_dest()->Get_enderDest());
    EXPECT_EQ(ErrorOf([&] { IntfCast<IXMLTEndereco>(issuerAddress); }), QStringLiteral("Interface not supported"));
    EXPECT_EQ(ErrorOf([&] { IntfCast<IXMLTEnderEmi>(recipientAddress); }), QStringLiteral("Interface not supported"));

    // veicTransp and every reboque are vehicles; the vehicle is no item of the trailer list.
    Ref<IXMLTransp> transp = inf->Get_transp();
    EXPECT_MEMBER(transp->Get_veicTransp(), placa, "KFG4J12");
    ASSERT_EQ(transp->Get_reboque()->Count(), 2);
    EXPECT_MEMBER(transp->Get_reboque()->Get_Item(0), placa, "KFH1A23");
    EXPECT_EQ(transp->Get_vol()->Get_Item(0)->Get_lacres()->Count(), 3);
    // Every vol has its own lacres list: the first holds three seals and the second, without any,
    // counts 0.
    EXPECT_EQ(transp->Get_vol()->Get_Item(1)->Get_lacres()->Count(), 0);

    // IPI of imposto is the item's IPI group; IPI of impostoDevol is the returned IPI.
    Ref<IXMLDet> returned = inf->Get_det()->Get_Item(2);
    // Both elements are named IPI, so the interface depends on the parent. Each of these checks
    // asks for the interface that belongs to the other parent and has to be refused.
    EXPECT_FALSE(Supports<IXMLIPI>(Ref<IXMLNode>(inf->Get_det()->Get_Item(0)->Get_imposto()->Get_IPI())));
    EXPECT_FALSE(Supports<IXMLTIpi>(Ref<IXMLNode>(returned->Get_impostoDevol()->Get_IPI())));
    EXPECT_MEMBER(returned->Get_impostoDevol(), pDevol, "25.00");

    // obsCont never reaches an obsFisco: an infAdic with only obsFisco gains an empty obsCont.
    Ref<IXMLInfAdic> adic = Inf(kRural)->Get_infAdic();
    EXPECT_MEMBER(adic->Get_obsCont(), xTexto, "");
    EXPECT_MEMBER(adic->Get_obsFisco(), xTexto, "52-0123456-A");
    EXPECT_EQ(ElementNames(adic), QStringList({"infCpl", "obsFisco", "obsCont"}));
}

// The readers tell which alternative a document holds by reading each one in turn: each absent one
// reads empty and is appended, empty, after the one present.
TEST(NFe310Binding, ProbingAlternativesAppendsThemEmpty) {
    Ref<IXMLDetList> det = Inf(kGoods)->Get_det();
    Ref<IXMLICMS> icms = det->Get_Item(4)->Get_imposto()->Get_ICMS();
    // ICMS00 is probed although ICMS40 is present, and it lands behind it. From then on both
    // elements exist, so a reader has to go by a non-empty CST and not by the presence of the
    // group. The group name does not settle the code either: ICMS40 carries 41 here.
    EXPECT_MEMBER(icms->Get_ICMS00(), CST, "");
    EXPECT_MEMBER(icms->Get_ICMS40(), CST, "41");
    EXPECT_EQ(ElementNames(icms), QStringList({"ICMS40", "ICMS00"}));

    Ref<IXMLPIS> pis = det->Get_Item(2)->Get_imposto()->Get_PIS();
    EXPECT_MEMBER(pis->Get_PISAliq(), CST, "");
    EXPECT_MEMBER(pis->Get_PISNT(), CST, "06");
    EXPECT_EQ(ElementNames(pis), QStringList({"PISNT", "PISAliq"}));

    Ref<IXMLTIpi> ipi = det->Get_Item(0)->Get_imposto()->Get_IPI();
    EXPECT_MEMBER(ipi->Get_IPINT(), CST, "");
    // Skips the first five child names of the IPI group, which come before the alternatives.
    // IPITrib was in the document and IPINT was appended by the read above.
    EXPECT_EQ(ElementNames(ipi).mid(5), QStringList({"IPITrib", "IPINT"}));

    // CNPJ of an issuer identified by CPF reads empty and leaves an empty CNPJ last.
    Ref<IXMLEmit> emitter = Inf(kRural)->Get_emit();
    EXPECT_MEMBER(emitter, CNPJ, "");
    EXPECT_MEMBER(emitter, CPF, "00412345678");
    EXPECT_EQ(ElementNames(emitter).last(), QStringLiteral("CNPJ"));

    // A product that is no vehicle gains an empty veicProd; its med list is untouched.
    Ref<IXMLProd> medicine = det->Get_Item(2)->Get_prod();
    EXPECT_MEMBER(medicine->Get_veicProd(), chassi, "");
    // Counting a list leaves its items as they are, so med keeps its three entries and arma gives
    // 0, whereas the single member veicProd had to be created to be read.
    EXPECT_EQ(medicine->Get_med()->Count(), 3);
    EXPECT_EQ(medicine->Get_arma()->Count(), 0);
}

// The NVE list hands out text, not element objects: Get_Item gives a string, and Add and Insert
// take the code to write. Add returns the new node, which lands at the end of prod.
TEST(NFe310Binding, NveCodes) {
    Ref<IXMLProd> prod = Inf(kGoods)->Get_det()->Get_Item(0)->Get_prod();
    Ref<IXMLNVEList> nve = prod->Get_NVE();
    ASSERT_EQ(nve->Count(), 2);
    EXPECT_EQ(nve->Get_Item(0), QStringLiteral("AA0001"));
    Ref<IXMLNode> added = nve->Add(QStringLiteral("CC0003"));
    EXPECT_EQ(added->NodeName(), QStringLiteral("NVE"));
    EXPECT_EQ(ElementNames(prod).last(), QStringLiteral("NVE"));
    EXPECT_EQ(nve->Get_Item(2), QStringLiteral("CC0003"));
    // An empty code is still an item and reads as empty text.
    nve->Insert(0, QString());
    // Two codes from the fixture, one added and one inserted make 4, and AA0001 moves from index 0
    // to 1. A null and an empty QString compare equal, so the check of item 0 accepts either.
    EXPECT_EQ(nve->Count(), 4);
    EXPECT_EQ(nve->Get_Item(0), QString());
    EXPECT_EQ(nve->Get_Item(1), QStringLiteral("AA0001"));
}

TEST(NFe310Binding, TextRules) {
    QString xml = FixtureText(kRural);
    // Prepares two special texts: a cStat with nothing inside, and an xMotivo whose text has a
    // comment beside it.
    xml.replace(QStringLiteral("<cStat>100</cStat>"), QStringLiteral("<cStat></cStat>"));
    xml.replace(QStringLiteral("<xMotivo>Autorizado o uso da NF-e</xMotivo>"),
                QStringLiteral("<xMotivo><!-- resposta -->Autorizado</xMotivo>"));
    Ref<IXMLInfProt> inf = GetnfeProc(ReaderDocument(xml))->Get_protNFe()->Get_infProt();
    // Fetches the node by name and not through the getter, because the getter changes it: cStat
    // has no child before the read and has one afterwards, though its text is empty both times.
    Ref<IXMLNode> cStat = inf->ChildNodes()->FindNode(QStringLiteral("cStat"));
    EXPECT_FALSE(cStat->HasChildNodes());
    EXPECT_MEMBER(inf, cStat, "");
    EXPECT_TRUE(cStat->HasChildNodes());
    // The comment and the text make two child nodes, so the member has no single text to give. The
    // setter refuses for the same reason and does not overwrite the comment.
    EXPECT_EQ(ErrorOf([&] { inf->Get_xMotivo(); }), QStringLiteral("Element \"xMotivo\" does not contain a single text node"));
    EXPECT_EQ(ErrorOf([&] { inf->Set_xMotivo(QStringLiteral("x")); }),
              QStringLiteral("Element \"xMotivo\" does not contain a single text node"));
    // A setter writes the text exactly; an empty value leaves an empty element.
    inf->Set_nProt(QStringLiteral(" 0252 "));
    EXPECT_MEMBER(inf, nProt, " 0252 ");
    inf->Set_nProt(QString());
    EXPECT_MEMBER(inf, nProt, "");
    // Two writes and two reads still leave one nProt, so the setter reuses the existing element
    // and does not append another.
    EXPECT_EQ(ElementNames(inf).count(QStringLiteral("nProt")), 1);
    // An attribute written where there was none is added.
    inf->Set_Id(QStringLiteral("ID252160000098765"));
    EXPECT_MEMBER(inf, Id, "ID252160000098765");
}

// The signature lies in the XML Signature namespace and is read through the shared signature binding.
TEST(NFe310Binding, SignatureInTheXmlSignatureNamespace) {
    Ref<IXMLTNfeProc> proc = Open(kGoods);
    Ref<IXMLSignatureType> sig = proc->Get_NFe()->Get_Signature();
    EXPECT_EQ(sig->NamespaceURI(), QStringLiteral("http://www.w3.org/2000/09/xmldsig#"));
    EXPECT_EQ(sig->Get_SignatureValue()->Text(),
              QStringLiteral("Zr8XwQ3pLk5Vb2nTg7HcYe1sAm4dFj6uK9oI0qP2rW3tE5yU8iO1pA7sD4fG6hJ9kL2zX5cV="));
    Ref<IXMLTransformsType> transforms = sig->Get_SignedInfo()->Get_Reference()->Get_Transforms();
    // Transforms is itself the list of its Transform elements, and each Transform in turn is the
    // list of its XPath texts. The first Transform starts without any, so the added expression
    // gets index 0.
    ASSERT_EQ(transforms->Count(), 2);
    EXPECT_MEMBER(transforms->Get_Transform(1), Algorithm, "http://www.w3.org/TR/2001/REC-xml-c14n-20010315");
    Ref<IXMLTransformType> t = transforms->Get_Transform(0);
    EXPECT_EQ(t->Count(), 0);
    t->Add(QStringLiteral("not(ancestor-or-self::ds:Signature)"));
    EXPECT_EQ(t->Count(), 1);
    EXPECT_EQ(t->Get_XPath(0), QStringLiteral("not(ancestor-or-self::ds:Signature)"));
    EXPECT_EQ(ErrorOf([&] { transforms->Get_Transform(2); }), QStringLiteral("List index out of bounds (2)"));
    Ref<IXMLSignatureValueType> protValue = proc->Get_protNFe()->Get_Signature()->Get_SignatureValue();
    EXPECT_MEMBER(protValue, Id, "SV-PROT");

    // A Signature written in the NF-e namespace is not the signature: the member appends its own.
    QString xml = FixtureText(kGoods);
    // indexOf finds the first signature, the one in NFe, and replacing by position changes that
    // one alone; replacing by text would change every equal tag. Without its own xmlns the element
    // falls into the NF-e namespace around it.
    xml.replace(xml.indexOf(QStringLiteral("<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\">")),
                int(strlen("<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\">")), QStringLiteral("<Signature>"));
    Ref<IXMLTNFe> nfe = GetnfeProc(ReaderDocument(xml))->Get_NFe();
    EXPECT_MEMBER(nfe->Get_Signature()->Get_SignedInfo()->Get_Reference(), DigestValue, "");
    // The names are equal and only the namespaces differ: first the rewritten element, then the
    // one that reading the member appended.
    EXPECT_EQ(ElementNames(nfe), QStringList({"infNFe", "Signature", "Signature"}));
}

// An attribute member reads the element's attributes only: a child element of that name is no value.
TEST(NFe310Binding, AttributeMembersReadOnlyAttributes) {
    QString xml = FixtureText(kGoods);
    // Turns the attribute into a child element of the same name, as the next line does for the
    // second item.
    xml.replace(QStringLiteral("<obsCont xCampo=\"Pedido\">"), QStringLiteral("<obsCont><xCampo>Pedido</xCampo>"));
    xml.replace(QStringLiteral("<det nItem=\"2\">"), QStringLiteral("<det><nItem>2</nItem>"));
    Ref<IXMLInfNFe> inf = GetnfeProc(ReaderDocument(xml))->Get_NFe()->Get_infNFe();
    Ref<IXMLObsCont> obs = inf->Get_infAdic()->Get_obsCont();
    EXPECT_MEMBER(obs, xCampo, "");
    // The read added an empty attribute although a child xCampo holds a value, so the two stand
    // side by side.
    EXPECT_TRUE(obs->HasAttribute(QStringLiteral("xCampo")));
    EXPECT_MEMBER(obs, xTexto, "PC-88412");
    EXPECT_MEMBER(inf->Get_det()->Get_Item(1), nItem, "");
    // Only the tag with nItem 2, at index 1, was rewritten; the item after it still has its
    // attribute.
    EXPECT_MEMBER(inf->Get_det()->Get_Item(2), nItem, "3");
    obs->Set_xCampo(QStringLiteral("Pedido"));
    EXPECT_EQ(obs->GetAttribute(QStringLiteral("xCampo")), QStringLiteral("Pedido"));
    // The setter wrote the attribute and left the child elements as they were, with no second
    // xCampo.
    EXPECT_EQ(ElementNames(obs), QStringList({"xCampo", "xTexto"}));
}

#undef EXPECT_MEMBER

} // namespace bindings_nfe310_test
