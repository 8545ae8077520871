// Reading authorized NF-e 2.00 documents through the procNFe_v200 binding, as the version-1 mapping
// form reads them, and the binding's relation to the NF-e 3.10 one on a shared document.
#include "bindings/procNFe_v200.h"
#include "bindings/procNFe_v310.h"
#include "nfe310_nfe200_reading.h"

using namespace korvel;
using namespace nfeold;

namespace procNFe_v200 {
namespace {
#pragma push_macro("emit")
#undef emit
// Qt defines emit as an empty macro, and the layout has an element of that name. NFEOLD_FL passes
// member names on through __VA_ARGS__, which expands them first, so with the macro in force the
// name would vanish before it is pasted to Get_. The expansion must therefore stay between the
// #undef and the pop_macro, and inside the unit's namespace, where the IXML names it writes
// resolve to the 2.00 types.
NFEOLD_FLATTEN(procNFe_v200)
#pragma pop_macro("emit")
}  // namespace
}  // namespace procNFe_v200

// Named apart from the other sources of this program, which keep helpers of the same names.
namespace bindings_nfe200_test {

using namespace procNFe_v200;
namespace v310 = procNFe_v310;

namespace {

// The two 2.00 fixtures complement each other: this one has the ICMS groups of the regular regime,
// imports and export data, the rural one the ICMSSN groups, ISSQN, cana and avulsa.
// TheFixturesCoverEveryGroup needs both, so a group dropped from one must have a value in the
// other.
const QString kGoods = QStringLiteral("nfe200/nfe200_goods_regular_icms.xml");
const QString kRural = QStringLiteral("nfe200/nfe200_rural_simples_cane.xml");
// Used only to read a 3.10 document through the 2.00 binding; it takes no part in the coverage
// count.
const QString kGoods310 = QStringLiteral("nfe310/nfe310_goods_regular_icms.xml");

// The repeated elements that this binding gives as lists.
const QSet<QString> kLists = {"NFref", "det", "med", "arma", "reboque", "vol", "lacres", "procRef", "forDia",
                              "Transform", "XPath"};

// Parses the fixture anew at each call, so elements that one check appends, by Add or by reading
// an absent member, are not seen through another call's result.
Ref<IXMLInfNFe> Inf(const QString& fixture) {
    return GetnfeProc(ReaderDocument(FixtureText(fixture)))->Get_NFe()->Get_infNFe();
}

// The getter really runs: on these auto-creating documents, checking an absent member for "" also
// appends that member as an empty element. The ElementNames checks below rely on this, so the
// order of the lines matters.
#define EXPECT_MEMBER(obj, member, value) EXPECT_EQ((obj)->Get_##member().toStdString(), std::string(value)) << #member

}  // namespace

// The comparison runs both ways: a value in the file must come back at the same path, and a member
// that the file does not have must read empty. A member bound to the wrong element name therefore
// fails at least one side.
TEST(NFe200Binding, EveryMemberOfEveryDocumentReadsBackExactly) {
    for (const QString& fixture : {kGoods, kRural}) {
        const QString xml = FixtureText(fixture);
        // ReadAll adds empty elements to its document as it probes absent members. FlattenXml
        // parses the untouched text instead, so those additions cannot leak into the expected
        // values.
        ExpectExactly(ReadAll(GetnfeProc(ReaderDocument(xml))), FlattenXml(xml, kLists), fixture.toStdString());
    }
}

// A group is a member's path without list positions and without its last step:
// "NFe/infNFe/cana/forDia[0]/@dia" counts for "NFe/infNFe/cana/forDia". The binding's side takes
// groups even when all their members read empty, the file's side only those with some text, so the
// difference is what no fixture exercises.
TEST(NFe200Binding, TheFixturesCoverEveryGroup) {
    QSet<QString> bound, filled;
    for (const QString& fixture : {kGoods, kRural}) {
        const QString xml = FixtureText(fixture);
        bound += Groups(ReadAll(GetnfeProc(ReaderDocument(xml))), false);
        filled += Groups(FlattenXml(xml, kLists), true);
    }
    QStringList missing = QStringList(bound.begin(), bound.end());
    missing.removeIf([&](const QString& g) { return filled.contains(g); });
    // QSet has no fixed order; sorting keeps the failure message the same from run to run.
    missing.sort();
    // Comparing the joined names with "" instead of testing for emptiness makes a failure print
    // the groups that need fixture data.
    EXPECT_EQ(missing.join(QStringLiteral(", ")).toStdString(), "") << "groups without a value in any fixture";
    // Guards against a hollow pass: if the flattening reached few or no groups, the missing list
    // would be empty as well.
    EXPECT_GT(bound.size(), 90);
}

// A table of members, one or more per group and every member that layout 2.00 has of its own.
TEST(NFe200Binding, SelectedMembersOfEachGroup) {
    // Paths are written as FlattenBinding builds them: the root nfeProc is not named, attributes
    // carry "@", and list positions start at 0, so det[2] is the third item. Values are compared
    // as text, so "10.0000" and "10.00" differ.
    struct Case {
        QString fixture;
        const char* path;
        const char* value;
    } cases[] = {
        {kGoods, "@versao", "2.00"},
        {kGoods, "NFe/infNFe/@versao", "2.00"},
        {kGoods, "NFe/infNFe/ide/dEmi", "2012-05-22"},
        {kGoods, "NFe/infNFe/ide/dSaiEnt", "2012-05-22"},
        {kGoods, "NFe/infNFe/ide/hSaiEnt", "11:00:00"},
        {kGoods, "NFe/infNFe/ide/NFref[2]/refNFP/IE", "0104567890"},
        {kGoods, "NFe/infNFe/ide/NFref[4]/refECF/nECF", "003"},
        {kGoods, "NFe/infNFe/ide/dhCont", "2012-05-22T08:50:00-03:00"},
        {kGoods, "NFe/infNFe/emit/CRT", "3"},
        {kGoods, "NFe/infNFe/dest/ISUF", "123456789"},
        {kGoods, "NFe/infNFe/dest/email", "fiscal@frigovale.com.br"},
        {kGoods, "NFe/infNFe/retirada/CNPJ", "61245789000220"},
        {kGoods, "NFe/infNFe/det[0]/prod/DI/cExportador", "SALINAS DEL NORTE SA"},
        {kGoods, "NFe/infNFe/det[0]/prod/DI/adi/vDescDI", "0.00"},
        {kGoods, "NFe/infNFe/det[0]/prod/nItemPed", "1"},
        {kGoods, "NFe/infNFe/det[0]/imposto/IPI/cSelo", "971001"},
        {kGoods, "NFe/infNFe/det[0]/imposto/IPI/IPITrib/vIPI", "114.25"},
        {kGoods, "NFe/infNFe/det[1]/prod/veicProd/tpRest", "0"},
        {kGoods, "NFe/infNFe/det[1]/imposto/IPI/IPINT/CST", "52"},
        {kGoods, "NFe/infNFe/det[1]/imposto/II/vII", "53900.00"},
        {kGoods, "NFe/infNFe/det[2]/prod/med[1]/nLote", "L1702"},
        {kGoods, "NFe/infNFe/det[2]/imposto/ICMS/ICMS20/pRedBC", "33.33"},
        {kGoods, "NFe/infNFe/det[3]/prod/arma[0]/descr", "PISTOLA PNEUMATICA DE DARDO CATIVO"},
        {kGoods, "NFe/infNFe/det[3]/imposto/ICMS/ICMS30/vICMSST", "602.00"},
        {kGoods, "NFe/infNFe/det[3]/imposto/COFINSST/vAliqProd", "10.0000"},
        {kGoods, "NFe/infNFe/det[4]/prod/comb/CODIF", "12345678901"},
        {kGoods, "NFe/infNFe/det[4]/imposto/ICMS/ICMS40/vICMS", "1895.40"},
        {kGoods, "NFe/infNFe/det[5]/imposto/ICMS/ICMS51/vICMS", "504.00"},
        {kGoods, "NFe/infNFe/det[6]/imposto/ICMS/ICMS60/vBCSTRet", "2102.11"},
        {kGoods, "NFe/infNFe/det[7]/imposto/ICMS/ICMS70/vICMSST", "396.48"},
        {kGoods, "NFe/infNFe/det[8]/imposto/ICMS/ICMS90/pRedBC", "10.00"},
        {kGoods, "NFe/infNFe/det[9]/imposto/ICMS/ICMSPart/pBCOp", "100.00"},
        {kGoods, "NFe/infNFe/det[10]/imposto/ICMS/ICMSST/vBCSTDest", "8920.00"},
        {kGoods, "NFe/infNFe/total/ICMSTot/vNF", "572924.82"},
        {kGoods, "NFe/infNFe/total/retTrib/vBCIRRF", "1200.00"},
        {kGoods, "NFe/infNFe/transp/transporta/UF", "GO"},
        {kGoods, "NFe/infNFe/transp/vol[1]/pesoL", "161.000"},
        {kGoods, "NFe/infNFe/cobr/fat/vLiq", "572924.82"},
        {kGoods, "NFe/infNFe/infAdic/obsFisco/xTexto", "DIFERIMENTO PARCIAL"},
        {kGoods, "NFe/infNFe/infAdic/procRef[1]/nProc", "0099999-11.2015.4.03.6100"},
        {kGoods, "NFe/infNFe/exporta/UFEmbarq", "SP"},
        {kGoods, "NFe/infNFe/exporta/xLocEmbarq", "PORTO DE SANTOS"},
        {kGoods, "NFe/infNFe/compra/xNEmp", "2017NE000412"},
        {kGoods, "protNFe/@versao", "2.00"},
        {kGoods, "protNFe/infProt/chNFe", "35120561245789000140550010000315271004315276"},
        {kGoods, "protNFe/Signature/SignedInfo/Reference/@Type", "http://www.w3.org/2000/09/xmldsig#Object"},
        {kRural, "NFe/infNFe/avulsa/repEmi", "DELEGACIA FISCAL DE RIO VERDE"},
        {kRural, "NFe/infNFe/dest/CNPJ", ""},
        {kRural, "NFe/infNFe/det[1]/imposto/ICMS/ICMSSN102/CSOSN", "102"},
        {kRural, "NFe/infNFe/det[2]/imposto/ICMS/ICMSSN201/pCredSN", "1.25"},
        {kRural, "NFe/infNFe/det[3]/imposto/ICMS/ICMSSN202/pMVAST", "30.00"},
        {kRural, "NFe/infNFe/det[4]/imposto/ICMS/ICMSSN500/vICMSSTRet", "10.44"},
        {kRural, "NFe/infNFe/det[6]/imposto/ISSQN/cListServ", "16.02"},
        {kRural, "NFe/infNFe/det[6]/imposto/ISSQN/cSitTrib", "N"},
        {kRural, "NFe/infNFe/total/ISSQNtot/vISS", "75.00"},
        {kRural, "NFe/infNFe/transp/vagao", "VG-774512"},
        {kRural, "NFe/infNFe/cana/forDia[0]/@dia", "01"},
        {kRural, "NFe/infNFe/cana/qTotGer", "1906.7500000000"},
        {kRural, "NFe/Signature/KeyInfo/@Id", "KI-NFE"},
        {kRural, "protNFe/infProt/xMotivo", "Autorizado o uso da NF-e"},
    };
    // Each fixture is parsed and flattened once, at its first case, and the later cases look up
    // the stored values.
    QMap<QString, Values> read;
    for (const Case& c : cases) {
        if (!read.contains(c.fixture))
            read.insert(c.fixture, ReadAll(GetnfeProc(ReaderDocument(FixtureText(c.fixture)))));
        const Values& v = read[c.fixture];
        // Must come before the comparison: value() gives an empty string for an unknown key, so a
        // misspelled path whose expected value is "", as for dest/CNPJ, would otherwise pass.
        ASSERT_TRUE(v.contains(QString::fromUtf8(c.path))) << c.path;
        EXPECT_EQ(v.value(QString::fromUtf8(c.path)).toStdString(), std::string(c.value)) << c.path;
    }
}

TEST(NFe200Binding, ListsOfTheLayout) {
    Ref<IXMLInfNFe> inf = Inf(kGoods);
    Ref<IXMLDetList> det = inf->Get_det();
    // The items used below go up to position 3, so a wrong count stops the test here.
    ASSERT_EQ(det->Count(), 11);
    det->Add();
    EXPECT_EQ(det->Count(), 12);
    // Add appends at the very end of infNFe, behind whatever followed the det items, and does not
    // insert beside them. The list still counts the new item.
    EXPECT_EQ(ElementNames(inf).last(), QStringLiteral("det"));
    EXPECT_EQ(det->Get_Item(2)->Get_prod()->Get_med()->Count(), 3);
    // Compares addresses: repeated calls to the getter must return the same list object, not a new
    // one each time.
    EXPECT_EQ(det->Get_Item(2)->Get_prod()->Get_med().get(), det->Get_Item(2)->Get_prod()->Get_med().get());
    EXPECT_EQ(det->Get_Item(3)->Get_prod()->Get_arma()->Count(), 2);
    // An item without med still gives a list object, with a count of 0, so callers can loop over
    // it without a null check.
    EXPECT_EQ(det->Get_Item(3)->Get_prod()->Get_med()->Count(), 0);
    // NFref items are the NFref children of ide, wherever they stand among its other children.
    Ref<IXMLNFrefList> refs = inf->Get_ide()->Get_NFref();
    ASSERT_EQ(refs->Count(), 5);
    EXPECT_MEMBER(refs->Get_Item(0), refNFe, "35120461245789000140550010000310021003100210");
    // The first NFref is the thirteenth element of ide, yet it is Get_Item(0): list positions
    // count only the NFref elements.
    EXPECT_EQ(ElementNames(inf->Get_ide()).indexOf(QStringLiteral("NFref")), 12);

    // procRef is a list here: Add appends one after the other children of infAdic.
    Ref<IXMLInfAdic> adic = inf->Get_infAdic();
    ASSERT_EQ(adic->Get_procRef()->Count(), 2);
    EXPECT_MEMBER(adic->Get_procRef()->Get_Item(0), indProc, "1");
    Ref<IXMLInfAdic> ruralAdic = Inf(kRural)->Get_infAdic();
    EXPECT_EQ(ruralAdic->Get_procRef()->Count(), 0);
    ruralAdic->Get_procRef()->Add()->Set_nProc(QStringLiteral("001"));
    EXPECT_EQ(ruralAdic->Get_procRef()->Count(), 1);
    // The full list of names shows that the earlier Count() on the empty list added nothing and
    // that Add made exactly one element.
    EXPECT_EQ(ElementNames(ruralAdic), QStringList({"infCpl", "obsFisco", "procRef"}));
    // With one item only index 0 is valid. ErrorOf returns "<no error>" when nothing is thrown, so
    // a silent return fails here too.
    EXPECT_EQ(ErrorOf([&] { ruralAdic->Get_procRef()->Get_Item(1); }), QStringLiteral("List index out of bounds (1)"));

    // A transport without volumes counts none and appends nothing; the absent vehicle is added empty.
    Ref<IXMLTransp> transp = Inf(kRural)->Get_transp();
    EXPECT_EQ(transp->Get_vol()->Count(), 0);
    EXPECT_EQ(transp->Get_reboque()->Count(), 0);
    // Has to be checked before Get_veicTransp is called, because that getter, unlike the two list
    // getters, changes the children.
    EXPECT_EQ(ElementNames(transp), QStringList({"modFrete", "vagao", "balsa"}));
    EXPECT_MEMBER(transp->Get_veicTransp(), placa, "");
    EXPECT_EQ(ElementNames(transp).last(), QStringLiteral("veicTransp"));
    EXPECT_MEMBER(Inf(kRural)->Get_cana()->Get_forDia()->Get_Item(3), qtde, "87.0000000000");
}

// The readers probe the alternatives of a group; each absent one is appended empty.
TEST(NFe200Binding, ProbingAlternatives) {
    Ref<IXMLDetList> det = Inf(kGoods)->Get_det();
    Ref<IXMLIPI> ipi = det->Get_Item(0)->Get_imposto()->Get_IPI();
    EXPECT_MEMBER(ipi->Get_IPINT(), CST, "");
    EXPECT_MEMBER(ipi->Get_IPITrib(), CST, "50");
    // IPITrib stays where the file has it; IPINT, though read first, comes last because the read
    // created it.
    EXPECT_EQ(ElementNames(ipi), QStringList({"clEnq", "CNPJProd", "cSelo", "qSelo", "cEnq", "IPITrib", "IPINT"}));

    Ref<IXMLICMS> icms = det->Get_Item(6)->Get_imposto()->Get_ICMS();
    EXPECT_MEMBER(icms->Get_ICMS10(), CST, "");
    EXPECT_MEMBER(icms->Get_ICMS60(), CST, "60");
    // Only one ICMS60 may appear: reading a group that is present must find it and not append a
    // second.
    EXPECT_EQ(ElementNames(icms), QStringList({"ICMS60", "ICMS10"}));

    Ref<IXMLCOFINS> cofins = det->Get_Item(3)->Get_imposto()->Get_COFINS();
    EXPECT_MEMBER(cofins->Get_COFINSOutr(), vBC, "");
    EXPECT_MEMBER(cofins->Get_COFINSOutr(), qBCProd, "2.0000");
    // This COFINSOutr is given by quantity and has no vBC, so the read above appended one. Calling
    // the group's getter again reaches the same element, with the empty vBC still at its end.
    EXPECT_EQ(ElementNames(cofins->Get_COFINSOutr()).last(), QStringLiteral("vBC"));

    // Names are compared with their case; a group in another namespace is not the group.
    QString xml = FixtureText(kGoods);
    xml.replace(QStringLiteral("<CST>00</CST>"), QStringLiteral("<cst>00</cst>"));
    // The default namespace declared on the start tag also covers the children of ICMS60, so the
    // whole group leaves the layout's namespace while its local names stay the same.
    xml.replace(QStringLiteral("<ICMS60>"), QStringLiteral("<ICMS60 xmlns=\"urn:other\">"));
    Ref<IXMLDetList> altered = GetnfeProc(ReaderDocument(xml))->Get_NFe()->Get_infNFe()->Get_det();
    Ref<IXMLICMS00> group = altered->Get_Item(0)->Get_imposto()->Get_ICMS()->Get_ICMS00();
    EXPECT_MEMBER(group, CST, "");
    // The lower-case cst from the file is left alone, and the getter appends its own empty CST at
    // the end.
    EXPECT_EQ(ElementNames(group), QStringList({"orig", "cst", "modBC", "vBC", "pICMS", "vICMS", "CST"}));
    Ref<IXMLICMS> other = altered->Get_Item(6)->Get_imposto()->Get_ICMS();
    EXPECT_MEMBER(other->Get_ICMS60(), CST, "");
    // The first ICMS60 is the file's, in urn:other; the second is the empty one that the getter
    // created.
    EXPECT_EQ(ElementNames(other), QStringList({"ICMS60", "ICMS60"}));
}

// A document of layout 3.10 is accepted by this binding: what 2.00 lacks is out of reach of the
// members, and what 3.10 lacks reads empty.
TEST(NFe200Binding, ADocumentOfLayout310) {
    Ref<IXMLInfNFe> inf = Inf(kGoods310);
    // The version is read like any other attribute; binding does not depend on its value.
    EXPECT_MEMBER(inf, versao, "3.10");
    EXPECT_MEMBER(inf->Get_ide(), nNF, "31527");
    EXPECT_MEMBER(inf->Get_ide(), dEmi, "");
    EXPECT_MEMBER(inf->Get_dest(), xNome, "FRIGORIFICO VALE DO RIO CLARO S.A.");
    // The 2.00 types have no getter for these elements, so they are collected from the plain child
    // nodes.
    QList<Ref<IXMLNode>> aut = ChildrenNamed(inf, QStringLiteral("autXML"));
    QList<Ref<IXMLNode>> pag = ChildrenNamed(inf, QStringLiteral("pag"));
    ASSERT_EQ(aut.size(), 2);
    ASSERT_EQ(pag.size(), 2);
    // Because the document was bound through the 2.00 root, its autXML and pag nodes get no 3.10
    // interface either. Their content can still be read with the generic node calls, as the CNPJ
    // below shows.
    EXPECT_FALSE(Supports<v310::IXMLAutXML>(aut[0]));
    EXPECT_FALSE(Supports<IXMLTLocal>(aut[0]));
    EXPECT_FALSE(Supports<v310::IXMLPag>(pag[0]));
    EXPECT_EQ(aut[0]->ChildNodes()->FindNode(QStringLiteral("CNPJ"))->Text(), QStringLiteral("11222333000181"));
    EXPECT_EQ(inf->Get_det()->Count(), 11);
}

// The two bindings' types are distinct, and on one document the later root accessor wins for the
// objects built from then on; objects obtained before keep their own binding's classes.
TEST(NFe200Binding, DistinctFromTheNFe310Binding) {
    Ref<IXMLDocument> doc = ReaderDocument(FixtureText(kGoods));
    Ref<IXMLTNfeProc> old = GetnfeProc(doc);
    // Must follow the 2.00 call on the same document: the test is about the second binding taking
    // over while old is still held.
    Ref<v310::IXMLTNfeProc> newer = v310::GetnfeProc(doc);
    EXPECT_TRUE(Supports<v310::IXMLTNfeProc>(Ref<IXMLNode>(newer)));
    EXPECT_FALSE(Supports<IXMLTNfeProc>(Ref<IXMLNode>(newer)));
    // Fetched after the 3.10 binding took over, yet reached from old, so it is still a 2.00
    // object.
    Ref<IXMLIde> ide = old->Get_NFe()->Get_infNFe()->Get_ide();
    Ref<v310::IXMLIde> ide310 = newer->Get_NFe()->Get_infNFe()->Get_ide();
    EXPECT_MEMBER(ide, dEmi, "2012-05-22");
    // Where Supports answers false, IntfCast throws; both directions are tried, since neither
    // IXMLIde stands in for the other.
    EXPECT_EQ(ErrorOf([&] { IntfCast<v310::IXMLIde>(Ref<IXMLNode>(ide)); }), QStringLiteral("Interface not supported"));
    EXPECT_EQ(ErrorOf([&] { IntfCast<IXMLIde>(Ref<IXMLNode>(ide310)); }), QStringLiteral("Interface not supported"));
    Ref<IXMLNode> sig(old->Get_NFe()->Get_Signature());
    // Both units have a type called IXMLSignatureType; the equal names do not make them
    // interchangeable.
    EXPECT_TRUE(Supports<IXMLSignatureType>(sig));
    EXPECT_FALSE(Supports<v310::IXMLSignatureType>(sig));
    EXPECT_FALSE(Supports<IXMLSignatureType>(Ref<IXMLNode>(newer->Get_NFe()->Get_Signature())));
    // Both read the same document: a write through one shows through the other.
    ide->Set_nNF(QStringLiteral("99"));
    EXPECT_MEMBER(ide310, nNF, "99");
    // Binding with 2.00 again makes the next objects 2.00 ones.
    EXPECT_TRUE(Supports<IXMLInfNFe>(Ref<IXMLNode>(GetnfeProc(doc)->Get_NFe()->Get_infNFe())));
}

TEST(NFe200Binding, SignatureAndProtocol) {
    Ref<IXMLTNfeProc> proc = GetnfeProc(ReaderDocument(FixtureText(kGoods)));
    Ref<IXMLSignatureType> sig = proc->Get_protNFe()->Get_Signature();
    EXPECT_MEMBER(sig, Id, "SIG-PROT");
    Ref<IXMLTransformType> t = sig->Get_SignedInfo()->Get_Reference()->Get_Transforms()->Get_Transform(0);
    EXPECT_MEMBER(t, Algorithm, "http://www.w3.org/TR/1999/REC-xpath-19991116");
    ASSERT_EQ(t->Count(), 2);
    EXPECT_EQ(t->Get_XPath(0), QStringLiteral("not(ancestor-or-self::ds:Signature)"));
    // Insert at 0 shifts the existing expressions up by one, so the count goes from 2 to 3.
    t->Insert(0, QStringLiteral("self::protNFe"));
    EXPECT_EQ(t->Get_XPath(0), QStringLiteral("self::protNFe"));
    EXPECT_EQ(t->Count(), 3);
    // Checked here because FlattenXml leaves out the text of SignatureValue, so the comparison of
    // whole documents does not cover it.
    EXPECT_EQ(proc->Get_NFe()->Get_Signature()->Get_SignatureValue()->Text(),
              QStringLiteral("Zr8XwQ3pLk5Vb2nTg7HcYe1sAm4dFj6uK9oI0qP2rW3tE5yU8iO1pA7sD4fG6hJ9kL2zX5cV="));
    // A single child's getter must also give the same object at each call, as the list getters do.
    EXPECT_EQ(proc->Get_protNFe()->Get_infProt().get(), proc->Get_protNFe()->Get_infProt().get());
    EXPECT_MEMBER(proc->Get_protNFe()->Get_infProt(), cStat, "100");
}

#undef EXPECT_MEMBER

} // namespace bindings_nfe200_test
