// Reading processed CT-e documents of layouts 2.00, 3.00 and 4.00 through the procCTe_v200 binding,
// as the import and the product mappings read them: documents with node auto-creation on and white
// space preserved. Expected values come from the fixture itself, looked up with pugixml on its own,
// so that every member is checked against what the document really holds.
#include "bindings/procCTe_v200.h"
#include "bindings/procNFe_v400.h"
#include "cte_test_support.h"

// Named apart from the other sources of this program, which keep helpers of the same names.
namespace bindings_cte_procCTe_v200_test {

using namespace korvel;
using namespace procCTe_v200;
using namespace ctetest;

namespace {

// The four fixtures cover layouts 2.00, 3.00 and 4.00. Several tests rewrite their text by
// pattern, such as "<exped><CPF>12345678909</CPF>" in the road document, so an edit to a fixture
// has to keep those exact runs of tags and values, with no white space between them.
const QString kRodo200 = QStringLiteral("cte/cte200_rodoviario_nfe.xml");
const QString kComp200 = QStringLiteral("cte/cte200_complementar.xml");
const QString kOutraUF300 = QStringLiteral("cte/cte300_outra_uf.xml");
const QString kComp400 = QStringLiteral("cte/cte400_complementar.xml");

// Keeps the document beside its bound root, so that a test can both read members and look at the
// resulting text through doc->XML(). The tests need both because a read can change the document.
struct Opened {
    Ref<IXMLDocument> doc;
    Ref<IXMLCteProc> proc;
    // Walks down from the root on each call instead of holding a node. With auto-creation on, the
    // walk itself adds CTe or infCte if the document lacks them, so it is no way to find out
    // whether they are there.
    Ref<IXMLInfCte> inf() const { return proc->Get_CTe()->Get_infCte(); }
};
// The root function refuses a document whose root is not a cteProc in the CT-e namespace by
// raising "Interface not supported". Open lets that error through, which is why the test of
// foreign roots calls GetcteProc by itself.
Opened Open(const QString& xml) {
    Opened o;
    o.doc = ReaderDocument(xml);
    o.proc = GetcteProc(o.doc);
    return o;
}
Opened OpenFixture(const QString& fixture) { return Open(FixtureText(fixture)); }

}  // namespace

// ---- every member of the header, parties and values of a road CT-e 2.00 ----------------------------

TEST(CTe200Binding, HeaderPartiesAndValuesReadAsTheDocumentHoldsThem) {
    // Source is built from the fixture's name and not from the bound document. Reads through the
    // binding can append empty elements to the bound document, and the expected values must not be
    // affected by that.
    const Source src(kRodo200);
    Opened o = OpenFixture(kRodo200);
    {
        // The variable has to be called node in every block that calls Check: A_ and T_ are given
        // only a member's name and pick up the object to read from this variable. That is also why
        // each group sits in braces of its own.
        auto node = o.proc;
        src.Check("/cteProc", {A_(versao)});
    }
    {
        auto node = o.inf();
        src.Check(kInf, {A_(versao), A_(Id)});
    }
    {
        auto node = o.inf()->Get_ide();
        // The simple elements of ide are checked in one call against one path. The taker group is
        // an element with children, so it is bound as a node of its own and checked separately
        // under its longer path.
        src.Check(kInf + "/ide",
                  {T_(cUF), T_(cCT), T_(CFOP), T_(natOp), T_(forPag), T_(mod), T_(serie), T_(nCT), T_(dhEmi),
                   T_(tpImp), T_(tpEmis), T_(cDV), T_(tpAmb), T_(tpCTe), T_(procEmi), T_(verProc), T_(refCTE),
                   T_(cMunEnv), T_(xMunEnv), T_(UFEnv), T_(modal), T_(tpServ), T_(cMunIni), T_(xMunIni),
                   T_(UFIni), T_(cMunFim), T_(xMunFim), T_(UFFim), T_(retira), T_(xDetRetira), T_(dhCont),
                   T_(xJust)});
    }
    {
        auto node = o.inf()->Get_ide()->Get_toma03();
        src.Check(kInf + "/ide/toma03", {T_(toma)});
    }
    {
        auto node = o.inf()->Get_compl();
        src.Check(kInf + "/compl",
                  {T_(xCaracAd), T_(xCaracSer), T_(xEmi), T_(origCalc), T_(destCalc), T_(xObs)});
    }
    {
        auto node = o.inf()->Get_compl()->Get_fluxo();
        src.Check(kInf + "/compl/fluxo", {T_(xOrig), T_(xDest), T_(xRota)});
        // ASSERT_EQ rather than EXPECT_EQ, because it leaves the test when the count is wrong. The
        // loop that follows indexes three items, and an index past the end raises "List index out
        // of bounds".
        ASSERT_EQ(node->Get_pass()->Count(), 3);
    }
    // The binding counts from 0 and XPath from 1, hence the i + 1: item 0 is compared with pass[1]
    // and item 2 with pass[3].
    for (int i = 0; i < 3; ++i) {
        auto node = o.inf()->Get_compl()->Get_fluxo()->Get_pass()->Get_Item(i);
        src.Check(kInf + "/compl/fluxo/pass[" + std::to_string(i + 1) + "]", {T_(xPass)});
    }
    {
        auto node = o.inf()->Get_compl()->Get_Entrega()->Get_comData();
        src.Check(kInf + "/compl/Entrega/comData", {T_(tpPer), T_(dProg)});
    }
    {
        auto node = o.inf()->Get_compl()->Get_Entrega()->Get_noInter();
        src.Check(kInf + "/compl/Entrega/noInter", {T_(tpHor), T_(hIni), T_(hFim)});
    }
    {
        // The member reaches the first ObsCont; the second only through the generic child nodes.
        auto node = o.inf()->Get_compl()->Get_ObsCont();
        // The path names position 1 because the document holds two ObsCont. The second is then
        // taken as the very next sibling, which holds only while nothing stands between them:
        // white space is preserved, so an indented fixture would put a text node there.
        src.Check(kInf + "/compl/ObsCont[1]", {A_(xCampo), T_(xTexto)});
        Ref<IXMLNode> second = node->NextSibling();
        EXPECT_EQ(second->NodeName(), QStringLiteral("ObsCont"));
        EXPECT_EQ(second->GetAttribute(QStringLiteral("xCampo")), QStringLiteral("MOTORISTA"));
        EXPECT_EQ(GenericText(second, "xTexto"), QStringLiteral("JOAO PEREIRA"));
    }
    {
        auto node = o.inf()->Get_compl()->Get_ObsFisco();
        src.Check(kInf + "/compl/ObsFisco", {A_(xCampo), T_(xTexto)});
    }
    {
        auto node = o.inf()->Get_emit();
        src.Check(kInf + "/emit", {T_(CNPJ), T_(IE), T_(xNome), T_(xFant)});
    }
    {
        auto node = o.inf()->Get_emit()->Get_enderEmit();
        // The emitter's address is checked by itself because its members differ from those of the
        // shared address type: it has fone, and no cPais or xPais is read from it.
        src.Check(kInf + "/emit/enderEmit",
                  {T_(xLgr), T_(nro), T_(xCpl), T_(xBairro), T_(cMun), T_(xMun), T_(CEP), T_(UF), T_(fone)});
    }
    {
        auto node = o.inf()->Get_rem();
        src.Check(kInf + "/rem", {T_(CNPJ), T_(IE), T_(xNome), T_(xFant), T_(fone), T_(email)});
    }
    // The five addresses of type TEndereco share one interface and read the same ten members.
    const std::vector<std::pair<std::string, std::function<Ref<IXMLTEndereco>()>>> enderecos = {
        {"/rem/enderReme", [&] { return o.inf()->Get_rem()->Get_enderReme(); }},
        {"/exped/enderExped", [&] { return o.inf()->Get_exped()->Get_enderExped(); }},
        {"/receb/enderReceb", [&] { return o.inf()->Get_receb()->Get_enderReceb(); }},
        {"/dest/enderDest", [&] { return o.inf()->Get_dest()->Get_enderDest(); }},
    };
    // The table has four of the five addresses; the fifth, enderToma, is read from the 3.00
    // fixture, whose taker is given in toma4. The getters capture o by reference and run only
    // here, so each address is reached at its own turn of the loop.
    for (const auto& [path, get] : enderecos) {
        auto node = get();
        src.Check(kInf + path, {T_(xLgr), T_(nro), T_(xCpl), T_(xBairro), T_(cMun), T_(xMun), T_(CEP), T_(UF),
                                T_(cPais), T_(xPais)});
    }
    {
        // locColeta and locEnt: the place's own document numbers and name, not the party's.
        auto node = o.inf()->Get_rem()->Get_locColeta();
        src.Check(kInf + "/rem/locColeta",
                  {T_(CNPJ), T_(xNome), T_(xLgr), T_(nro), T_(xCpl), T_(xBairro), T_(cMun), T_(xMun), T_(UF)});
        // The check above would also pass if both elements held the same number. This line makes
        // sure that the fixture gives the pickup place a number different from the sender's, so
        // that a member reading the wrong level would show up.
        EXPECT_NE(node->Get_CNPJ(), o.inf()->Get_rem()->Get_CNPJ());
    }
    {
        auto node = o.inf()->Get_dest()->Get_locEnt();
        src.Check(kInf + "/dest/locEnt",
                  {T_(CPF), T_(xNome), T_(xLgr), T_(nro), T_(xCpl), T_(xBairro), T_(cMun), T_(xMun), T_(UF)});
    }
    {
        auto node = o.inf()->Get_exped();
        // The dispatcher and the delivery place are identified by CPF in this fixture, the others
        // here by CNPJ. Only the number that is present is listed; the opposite choice is made by
        // rewriting the text in PartiesIdentifiedByTheOtherNumber.
        src.Check(kInf + "/exped", {T_(CPF), T_(IE), T_(xNome), T_(fone), T_(email)});
    }
    {
        auto node = o.inf()->Get_receb();
        src.Check(kInf + "/receb", {T_(CNPJ), T_(IE), T_(xNome), T_(fone), T_(email)});
    }
    {
        auto node = o.inf()->Get_dest();
        src.Check(kInf + "/dest", {T_(CNPJ), T_(IE), T_(xNome), T_(fone), T_(ISUF), T_(email)});
    }
    {
        auto node = o.inf()->Get_vPrest();
        src.Check(kInf + "/vPrest", {T_(vTPrest), T_(vRec)});
        // Comp is a list under vPrest, next to the two totals. The fatal check on its size
        // protects the loop over three items below.
        ASSERT_EQ(node->Get_Comp()->Count(), 3);
    }
    for (int i = 0; i < 3; ++i) {
        auto node = o.inf()->Get_vPrest()->Get_Comp()->Get_Item(i);
        src.Check(kInf + "/vPrest/Comp[" + std::to_string(i + 1) + "]", {T_(xNome), T_(vComp)});
    }
    {
        // autXML is a single node: the first one; the second only through the generic child nodes.
        auto node = o.inf()->Get_autXML();
        src.Check(kInf + "/autXML[1]", {T_(CNPJ)});
        // The member yields one node although the layout lets autXML repeat, so a caller who needs
        // the second authorised party has to step through siblings. Here the first is a CNPJ and
        // the second a CPF, which tells the two apart.
        Ref<IXMLNode> second = node->NextSibling();
        EXPECT_EQ(second->NodeName(), QStringLiteral("autXML"));
        EXPECT_EQ(GenericText(second, "CPF"), QStringLiteral("01234567890"));
    }
}

// ---- every member of taxes, cargo, documents and the rest of the normal group ---------------------

TEST(CTe200Binding, TaxesCargoDocumentsAndBillingReadAsTheDocumentHoldsThem) {
    // The document is opened again instead of being shared between tests, since reads and writes
    // alter the bound tree and one test's additions would otherwise appear in another.
    const Source src(kRodo200);
    Opened o = OpenFixture(kRodo200);
    const std::string norm = kInf + "/infCTeNorm";
    // Each call walks from the root again, which keeps the blocks below independent of one
    // another. The group exists in this fixture, so the walk adds nothing.
    auto infNorm = [&] { return o.inf()->Get_infCTeNorm(); };
    {
        auto node = o.inf()->Get_imp();
        src.Check(kInf + "/imp", {T_(vTotTrib), T_(infAdFisco)});
    }
    {
        // ICMS holds one element per tax situation, and the situation is chosen by the element's
        // name. The path therefore goes through ICMS00, and its CST is a value to be read, not
        // what selects the group.
        auto node = o.inf()->Get_imp()->Get_ICMS()->Get_ICMS00();
        src.Check(kInf + "/imp/ICMS/ICMS00", {T_(CST), T_(vBC), T_(pICMS), T_(vICMS)});
    }
    {
        auto node = infNorm()->Get_infCarga();
        src.Check(norm + "/infCarga", {T_(vCarga), T_(proPred), T_(xOutCat)});
        ASSERT_EQ(node->Get_infQ()->Count(), 2);
    }
    for (int i = 0; i < 2; ++i) {
        auto node = infNorm()->Get_infCarga()->Get_infQ()->Get_Item(i);
        src.Check(norm + "/infCarga/infQ[" + std::to_string(i + 1) + "]", {T_(cUnid), T_(tpMed), T_(qCarga)});
    }
    {
        auto doc = infNorm()->Get_infDoc();
        // The three kinds of carried document are separate lists under infDoc. A kind that the
        // document does not have gives a list with Count 0, so a caller can loop over each of them
        // without first testing for presence.
        ASSERT_EQ(doc->Get_infNFe()->Count(), 2);
        EXPECT_EQ(doc->Get_infNF()->Count(), 0);
        EXPECT_EQ(doc->Get_infOutros()->Count(), 0);
        for (int i = 0; i < 2; ++i) {
            auto node = doc->Get_infNFe()->Get_Item(i);
            src.Check(norm + "/infDoc/infNFe[" + std::to_string(i + 1) + "]", {T_(chave), T_(PIN), T_(dPrev)});
        }
        // First NF-e: two transport units, the first with one seal and two cargo units of its own;
        // the NF-e's own cargo-unit list is a separate collection.
        auto nfe1 = doc->Get_infNFe()->Get_Item(0);
        ASSERT_EQ(nfe1->Get_infUnidTransp()->Count(), 2);
        EXPECT_EQ(nfe1->Get_infUnidCarga()->Count(), 0);
        const std::string ut = norm + "/infDoc/infNFe[1]/infUnidTransp";
        for (int i = 0; i < 2; ++i) {
            auto node = nfe1->Get_infUnidTransp()->Get_Item(i);
            src.Check(ut + "[" + std::to_string(i + 1) + "]", {T_(tpUnidTransp), T_(idUnidTransp), T_(qtdRat)});
        }
        // Four levels deep: document, transport unit, cargo unit, seal. Each level asks its own
        // parent for the list, and the paths below repeat the same nesting, so a list that
        // collected elements from a deeper or neighbouring level would give a wrong count or
        // value.
        auto unit = nfe1->Get_infUnidTransp()->Get_Item(0);
        ASSERT_EQ(unit->Get_lacUnidTransp()->Count(), 1);
        {
            auto node = unit->Get_lacUnidTransp()->Get_Item(0);
            src.Check(ut + "[1]/lacUnidTransp", {T_(nLacre)});
        }
        ASSERT_EQ(unit->Get_infUnidCarga()->Count(), 2);
        for (int i = 0; i < 2; ++i) {
            auto node = unit->Get_infUnidCarga()->Get_Item(i);
            src.Check(ut + "[1]/infUnidCarga[" + std::to_string(i + 1) + "]",
                      {T_(tpUnidCarga), T_(idUnidCarga), T_(qtdRat)});
        }
        // The two cargo units differ in their seals, one against none, and the second transport
        // unit has none either. A list that searched beyond its own parent would find the
        // neighbour's seal and give a count above 0 here.
        EXPECT_EQ(unit->Get_infUnidCarga()->Get_Item(0)->Get_lacUnidCarga()->Count(), 1);
        EXPECT_EQ(unit->Get_infUnidCarga()->Get_Item(1)->Get_lacUnidCarga()->Count(), 0);
        EXPECT_EQ(nfe1->Get_infUnidTransp()->Get_Item(1)->Get_lacUnidTransp()->Count(), 0);
        // Second NF-e: a cargo unit directly under the document, with two seals.
        auto nfe2 = doc->Get_infNFe()->Get_Item(1);
        EXPECT_EQ(nfe2->Get_infUnidTransp()->Count(), 0);
        ASSERT_EQ(nfe2->Get_infUnidCarga()->Count(), 1);
        auto cargo = nfe2->Get_infUnidCarga()->Get_Item(0);
        ASSERT_EQ(cargo->Get_lacUnidCarga()->Count(), 2);
        for (int i = 0; i < 2; ++i) {
            auto node = cargo->Get_lacUnidCarga()->Get_Item(i);
            // The path needs an index on infNFe and on lacUnidCarga, which repeat, but not on
            // infUnidCarga: the second NF-e has just one, as asserted above.
            src.Check(norm + "/infDoc/infNFe[2]/infUnidCarga/lacUnidCarga[" + std::to_string(i + 1) + "]",
                      {T_(nLacre)});
        }
    }
    {
        // docAnt is itself the collection of its issuers; each issuer lists only its own idDocAnt.
        Ref<IXMLDocAnt> docAnt = infNorm()->Get_docAnt();
        // Unlike the other groups there is no separate list member: Count, the index and
        // Get_emiDocAnt are called on docAnt itself. The paths accordingly address the issuers as
        // docAnt/emiDocAnt[n].
        ASSERT_EQ(docAnt->Count(), 2);
        {
            auto node = docAnt->Get_emiDocAnt(0);
            src.Check(norm + "/docAnt/emiDocAnt[1]", {T_(CNPJ), T_(IE), T_(UF), T_(xNome)});
            ASSERT_EQ(node->Get_idDocAnt()->Count(), 1);
            auto id = node->Get_idDocAnt()->Get_Item(0);
            // The two issuers are opposites: the first has two paper documents and no electronic
            // key, the second two electronic keys and no paper. If either list took in the other
            // kind or the other issuer's elements, one of the zero counts would fail.
            EXPECT_EQ(id->Get_idDocAntEle()->Count(), 0);
            ASSERT_EQ(id->Get_idDocAntPap()->Count(), 2);
        }
        for (int i = 0; i < 2; ++i) {
            // Uses the index operator where the lines around it use Get_emiDocAnt, so that both
            // ways of reaching an issuer are exercised. Get_emiDocAnt(0) above reached the same
            // issuer.
            auto node = (*docAnt)[0]->Get_idDocAnt()->Get_Item(0)->Get_idDocAntPap()->Get_Item(i);
            src.Check(norm + "/docAnt/emiDocAnt[1]/idDocAnt/idDocAntPap[" + std::to_string(i + 1) + "]",
                      {T_(tpDoc), T_(serie), T_(subser), T_(nDoc), T_(dEmi)});
        }
        {
            auto node = docAnt->Get_emiDocAnt(1);
            src.Check(norm + "/docAnt/emiDocAnt[2]", {T_(CPF), T_(IE), T_(UF), T_(xNome)});
            auto id = node->Get_idDocAnt()->Get_Item(0);
            EXPECT_EQ(id->Get_idDocAntPap()->Count(), 0);
            ASSERT_EQ(id->Get_idDocAntEle()->Count(), 2);
        }
        for (int i = 0; i < 2; ++i) {
            auto node = docAnt->Get_emiDocAnt(1)->Get_idDocAnt()->Get_Item(0)->Get_idDocAntEle()->Get_Item(i);
            src.Check(norm + "/docAnt/emiDocAnt[2]/idDocAnt/idDocAntEle[" + std::to_string(i + 1) + "]",
                      {T_(chave)});
        }
    }
    {
        // Two insurance lines: each seg's vCarga is its own, not the cargo group's.
        ASSERT_EQ(infNorm()->Get_seg()->Count(), 2);
        for (int i = 0; i < 2; ++i) {
            auto node = infNorm()->Get_seg()->Get_Item(i);
            src.Check(norm + "/seg[" + std::to_string(i + 1) + "]",
                      {T_(respSeg), T_(xSeg), T_(nApol), T_(nAver), T_(vCarga)});
        }
        // The fixture insures the cargo in parts, and the second line's 92700.00 is half of the
        // cargo group's 185400.00. Because the two differ, a lookup that strayed from seg into
        // infCarga, or the other way round, cannot pass.
        EXPECT_EQ(infNorm()->Get_seg()->Get_Item(1)->Get_vCarga(), QStringLiteral("92700.00"));
        EXPECT_EQ(infNorm()->Get_infCarga()->Get_vCarga(), QStringLiteral("185400.00"));
    }
    {
        // The modal group has only versaoModal; the road group inside is reached generically.
        auto node = infNorm()->Get_infModal();
        src.Check(norm + "/infModal", {A_(versaoModal)});
        // FindNode gives an empty reference when the name is missing and adds nothing, even with
        // auto-creation on. Hence the assertion before the node is used, which the typed members
        // do not need in these documents.
        Ref<IXMLNode> rodo = node->ChildNodes()->FindNode(QStringLiteral("rodo"));
        ASSERT_TRUE(rodo);
        EXPECT_EQ(GenericText(rodo, "RNTRC"), QStringLiteral("12345678"));
    }
    {
        ASSERT_EQ(infNorm()->Get_peri()->Count(), 1);
        auto node = infNorm()->Get_peri()->Get_Item(0);
        src.Check(norm + "/peri",
                  {T_(nONU), T_(xNomeAE), T_(xClaRisco), T_(grEmb), T_(qTotProd), T_(qVolTipo), T_(pontoFulgor)});
    }
    {
        ASSERT_EQ(infNorm()->Get_veicNovos()->Count(), 1);
        auto node = infNorm()->Get_veicNovos()->Get_Item(0);
        src.Check(norm + "/veicNovos", {T_(chassi), T_(cCor), T_(xCor), T_(cMod), T_(vUnit), T_(vFrete)});
    }
    {
        auto cobr = infNorm()->Get_cobr();
        {
            auto node = cobr->Get_fat();
            src.Check(norm + "/cobr/fat", {T_(nFat), T_(vOrig), T_(vDesc), T_(vLiq)});
        }
        // The instalments are a list while fat is a single group, so fat is read without a count
        // and dup only after its size is confirmed.
        ASSERT_EQ(cobr->Get_dup()->Count(), 3);
        for (int i = 0; i < 3; ++i) {
            auto node = cobr->Get_dup()->Get_Item(i);
            src.Check(norm + "/cobr/dup[" + std::to_string(i + 1) + "]", {T_(nDup), T_(dVenc), T_(vDup)});
        }
        // The readers' way: fat and its vOrig by name through the generic access of the cobr node.
        Ref<IXMLNode> fat = cobr->ChildNodes()->FindNode(QStringLiteral("fat"));
        ASSERT_TRUE(fat);
        // Compares the generic and the typed way with each other rather than with a literal. Both
        // must arrive at the same element, since code that mixes the two on one document depends
        // on it.
        EXPECT_EQ(GenericText(fat, "vOrig"), cobr->Get_fat()->Get_vOrig());
    }
}

// ---- signature and protocol -----------------------------------------------------------------------

TEST(CTe200Binding, SignaturesOfTheCTeAndOfTheProtocolAndTheProtocolItself) {
    const Source src(kRodo200);
    Opened o = OpenFixture(kRodo200);
    {
        auto node = o.proc->Get_protCTe();
        src.Check("/cteProc/protCTe", {A_(versao)});
    }
    {
        auto node = o.proc->Get_protCTe()->Get_infProt();
        // The protocol is a sibling of CTe under the root, so its path starts at /cteProc and not
        // at kInf. Id is an attribute here and the others are elements, hence A_ for the one and
        // T_ for the rest.
        src.Check("/cteProc/protCTe/infProt", {A_(Id), T_(tpAmb), T_(verAplic), T_(chCTe), T_(dhRecbto), T_(nProt),
                                               T_(digVal), T_(cStat), T_(xMotivo)});
    }
    // The CT-e's signature, in the XML Signature namespace.
    Ref<IXMLSignatureType> sig = o.proc->Get_CTe()->Get_Signature();
    // Signature belongs to another namespace than the elements around it. The member has to look
    // it up and create it under the XML Signature URI; the test of misplaced elements shows what
    // happens when the document has it under the CT-e URI.
    EXPECT_EQ(sig->NamespaceURI(), QStringLiteral("http://www.w3.org/2000/09/xmldsig#"));
    Ref<IXMLReferenceType> ref = sig->Get_SignedInfo()->Get_Reference();
    // The reference points to the signed element by its Id with "#" in front. The value after the
    // sign is the Id of infCte in this fixture, the same one that the test of the three layouts
    // expects.
    EXPECT_EQ(ref->Get_URI(), QStringLiteral("#CTe35140312345678000195570010000045215000123457"));
    EXPECT_EQ(ref->Get_DigestValue(), QStringLiteral("q2sUjQ0S8a1bPqv1k0cJ3fX5wJk="));
    ASSERT_EQ(ref->Get_Transforms()->Count(), 2);
    EXPECT_EQ(ref->Get_Transforms()->Get_Transform(1)->Get_Algorithm(),
              QStringLiteral("http://www.w3.org/TR/2001/REC-xml-c14n-20010315"));
    EXPECT_EQ(sig->Get_SignatureValue()->Text(), QStringLiteral("ZmFrZS1zaWduYXR1cmUtdmFsdWUtZm9yLXRlc3RzLW9ubHk="));
    EXPECT_EQ(sig->Get_KeyInfo()->Get_X509Data()->Get_X509Certificate(),
              QStringLiteral("MIIFakeCertificateForTestsOnlyAAAA"));
    // The protocol's signature: the same unit's classes under protCTe.
    Ref<IXMLSignatureType> psig = o.proc->Get_protCTe()->Get_Signature();
    EXPECT_EQ(psig->Get_Id(), QStringLiteral("SigProt"));
    Ref<IXMLReferenceType> pref = psig->Get_SignedInfo()->Get_Reference();
    EXPECT_EQ(pref->Get_Id(), QStringLiteral("Ref1"));
    EXPECT_EQ(pref->Get_Type(), QStringLiteral("http://www.w3.org/2000/09/xmldsig#Object"));
    Ref<IXMLTransformType> xpath = pref->Get_Transforms()->Get_Transform(0);
    // A transform is itself the collection of its XPath expressions, so Count and the index apply
    // to the transform. Index 1 is the second expression.
    ASSERT_EQ(xpath->Count(), 2);
    EXPECT_EQ(xpath->Get_XPath(1), QStringLiteral("self::infProt"));
    EXPECT_EQ(psig->Get_KeyInfo()->Get_Id(), QStringLiteral("KI1"));
    EXPECT_EQ(psig->Get_SignatureValue()->Get_Id(), QStringLiteral("SV1"));
    // This unit's signature set is its own: the node does not answer to the NF-e unit's interface.
    EXPECT_FALSE(Supports<procNFe_v400::IXMLSignatureType>(sig));
    EXPECT_EQ(ErrorOf([&] { IntfCast<procNFe_v400::IXMLSignatureType>(sig); }), QStringLiteral("Interface not supported"));
}

// ---- the alternatives of the layout, each in a document of its own -------------------------------

TEST(CTe200Binding, AlternativeGroupsOfTheOtherFixturesReadTheirOwnMembers) {
    {
        // 3.00: the taker in toma4 with its address, a delivery without date and time, autXML by CPF.
        const Source src(kOutraUF300);
        Opened o = OpenFixture(kOutraUF300);
        {
            auto node = o.inf()->Get_ide()->Get_toma4();
            src.Check(kInf + "/ide/toma4", {T_(toma), T_(CNPJ), T_(IE), T_(xNome), T_(xFant), T_(fone), T_(email)});
            // CPF is checked in a call of its own, with false as the last argument, because the
            // taker of this fixture has a CNPJ and no CPF element. The call above covers the
            // members that are present.
            src.Check(kInf + "/ide/toma4", {T_(CPF)}, false);
        }
        {
            auto node = o.inf()->Get_ide()->Get_toma4()->Get_enderToma();
            src.Check(kInf + "/ide/toma4/enderToma", {T_(xLgr), T_(nro), T_(xCpl), T_(xBairro), T_(cMun), T_(xMun),
                                                      T_(CEP), T_(UF), T_(cPais), T_(xPais)});
        }
        {
            // The delivery's date and its time are chosen independently, and each choice is an
            // element with its own name. Across the three fixtures the tests read comData, semData
            // and noPeriodo for the date, and noInter, semHora and comHora for the time.
            auto node = o.inf()->Get_compl()->Get_Entrega()->Get_semData();
            src.Check(kInf + "/compl/Entrega/semData", {T_(tpPer)});
        }
        {
            auto node = o.inf()->Get_compl()->Get_Entrega()->Get_semHora();
            src.Check(kInf + "/compl/Entrega/semHora", {T_(tpHor)});
        }
        {
            auto node = o.inf()->Get_rem();
            src.Check(kInf + "/rem", {T_(CPF)});
        }
        {
            auto node = o.inf()->Get_autXML();
            src.Check(kInf + "/autXML", {T_(CPF)});
        }
        {
            auto node = o.inf()->Get_imp()->Get_ICMS()->Get_ICMSOutraUF();
            // The names end in OutraUF apart from CST, so this group shares no member set with
            // ICMS90, although both can carry the same CST.
            src.Check(kInf + "/imp/ICMS/ICMSOutraUF",
                      {T_(CST), T_(pRedBCOutraUF), T_(vBCOutraUF), T_(pICMSOutraUF), T_(vICMSOutraUF)});
        }
    }
    {
        // 2.00 complement: a delivery within a period at a set time, a recipient by CPF, ICMS90.
        const Source src(kComp200);
        Opened o = OpenFixture(kComp200);
        {
            auto node = o.inf()->Get_compl()->Get_Entrega()->Get_noPeriodo();
            src.Check(kInf + "/compl/Entrega/noPeriodo", {T_(tpPer), T_(dIni), T_(dFim)});
        }
        {
            auto node = o.inf()->Get_compl()->Get_Entrega()->Get_comHora();
            src.Check(kInf + "/compl/Entrega/comHora", {T_(tpHor), T_(hProg)});
        }
        {
            auto node = o.inf()->Get_dest();
            src.Check(kInf + "/dest", {T_(CPF)});
        }
        {
            auto node = o.inf()->Get_imp()->Get_ICMS()->Get_ICMS90();
            // ICMS90 has vCred in addition to the base, its reduction, the rate and the tax. The
            // same group with all six members written out is read again in the test of the tax
            // situations.
            src.Check(kInf + "/imp/ICMS/ICMS90", {T_(CST), T_(pRedBC), T_(vBC), T_(pICMS), T_(vICMS), T_(vCred)});
        }
        {
            auto node = o.inf()->Get_infCteComp();
            // Only 2.00 names the complemented key chave. The other fixtures with this group need
            // the generic access, as the test of the three layouts shows.
            src.Check(kInf + "/infCteComp", {T_(chave)});
        }
    }
}

// CNPJ or CPF: the two numbers of a party are members side by side; each reads its own element.
TEST(CTe200Binding, PartiesIdentifiedByTheOtherNumber) {
    // A case rewrites one number in a fixture and reads both numbers of that party. Expecting the
    // second one to be empty proves that the CNPJ member does not fall back on CPF, nor the
    // reverse.
    struct Case {
        const char* name;
        QString fixture;
        const char* pattern;
        const char* replacement;
        std::function<QStringList(const Opened&)> read;  // the number present, then the other one
        QStringList expected;
    };
    // Each pattern starts with the party's opening tag, because the same number tags occur under
    // many parents. "<exped><CPF>12345678909</CPF>" can match only the dispatcher, while "<CPF>"
    // alone would also match the delivery place and others.
    const std::vector<Case> cases = {
        {"dispatcher by CNPJ", kRodo200, "<exped><CPF>12345678909</CPF>", "<exped><CNPJ>77665544000133</CNPJ>",
         [](const Opened& o) { return QStringList{o.inf()->Get_exped()->Get_CNPJ(), o.inf()->Get_exped()->Get_CPF()}; },
         {"77665544000133", ""}},
        {"receiver by CPF", kRodo200, "<receb><CNPJ>55443322000107</CNPJ>", "<receb><CPF>10120230344</CPF>",
         [](const Opened& o) { return QStringList{o.inf()->Get_receb()->Get_CPF(), o.inf()->Get_receb()->Get_CNPJ()}; },
         {"10120230344", ""}},
        {"taker by CPF", kOutraUF300, "<toma>4</toma><CNPJ>66777888000140</CNPJ>", "<toma>4</toma><CPF>20230340455</CPF>",
         [](const Opened& o) {
             auto t = o.inf()->Get_ide()->Get_toma4();
             return QStringList{t->Get_CPF(), t->Get_CNPJ()};
         },
         {"20230340455", ""}},
        {"pickup place by CPF", kRodo200, "<locColeta><CNPJ>98765432000291</CNPJ>", "<locColeta><CPF>30340450566</CPF>",
         [](const Opened& o) {
             auto l = o.inf()->Get_rem()->Get_locColeta();
             return QStringList{l->Get_CPF(), l->Get_CNPJ()};
         },
         {"30340450566", ""}},
        {"delivery place by CNPJ", kRodo200, "<locEnt><CPF>98765432100</CPF>", "<locEnt><CNPJ>11222333000343</CNPJ>",
         [](const Opened& o) {
             auto l = o.inf()->Get_dest()->Get_locEnt();
             return QStringList{l->Get_CNPJ(), l->Get_CPF()};
         },
         {"11222333000343", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh document per case, since reading the missing number appends an empty element for
        // it. Should a pattern stop matching and leave the text as it was, the first case would
        // read "" and 12345678909, so it would fail rather than pass unnoticed.
        Opened o = Open(Replaced(c.fixture, QString::fromLatin1(c.pattern), QString::fromLatin1(c.replacement)));
        EXPECT_EQ(c.read(o), c.expected);
    }
    // refNF by CNPJ, beside the CPF case of the substitution test.
    Opened o = Open(Replaced(kRodo200, QStringLiteral("</infCTeNorm>"),
                             QStringLiteral("<infCteSub><chCte>1</chCte><tomaICMS><refNF><CNPJ>11222333000181</CNPJ>"
                                            "<mod>01</mod></refNF></tomaICMS></infCteSub></infCTeNorm>")));
    Ref<IXMLRefNF> ref = o.inf()->Get_infCTeNorm()->Get_infCteSub()->Get_tomaICMS()->Get_refNF();
    // The lists are compared whole, so a failure prints the three values side by side. CPF is not
    // in the inserted text and reads empty, and a null string equals "" in Qt.
    EXPECT_EQ((QStringList{ref->Get_CNPJ(), ref->Get_CPF(), ref->Get_mod()}), (QStringList{"11222333000181", "", "01"}));
}

// The ICMS situations: each document carries one; the readers test CST of ICMS00, ICMS20, ICMS45,
// ICMS60 and ICMS90 in this order, and every empty test leaves its group, empty, in the document.
TEST(CTe200Binding, EachIcmsSituationAndTheReadersSearchForIt) {
    // The same text serves two checks: read takes the members of the group directly, and found is
    // the answer of the search that tries five groups in a fixed order. For ICMSOutraUF and ICMSSN
    // the two part ways: the members are readable, but the search finds nothing.
    struct Case {
        const char* group;
        const char* xml;
        std::function<QStringList(const Ref<IXMLTImp>&)> read;
        QStringList expected;
        const char* found;  // the situation the readers' search stops at, "" when none of the five
    };
    const std::vector<Case> cases = {
        {"ICMS00", "<ICMS00><CST>00</CST><vBC>3850.00</vBC><pICMS>12.00</pICMS><vICMS>462.00</vICMS></ICMS00>",
         [](const Ref<IXMLTImp>& i) {
             auto g = i->Get_ICMS00();
             return QStringList{g->Get_CST(), g->Get_vBC(), g->Get_pICMS(), g->Get_vICMS()};
         },
         {"00", "3850.00", "12.00", "462.00"}, "ICMS00"},
        {"ICMS20",
         "<ICMS20><CST>20</CST><pRedBC>33.33</pRedBC><vBC>2566.80</vBC><pICMS>12.00</pICMS><vICMS>308.02</vICMS>"
         "</ICMS20>",
         [](const Ref<IXMLTImp>& i) {
             auto g = i->Get_ICMS20();
             return QStringList{g->Get_CST(), g->Get_pRedBC(), g->Get_vBC(), g->Get_pICMS(), g->Get_vICMS()};
         },
         {"20", "33.33", "2566.80", "12.00", "308.02"}, "ICMS20"},
        {"ICMS45", "<ICMS45><CST>41</CST></ICMS45>",
         [](const Ref<IXMLTImp>& i) { return QStringList{i->Get_ICMS45()->Get_CST()}; }, {"41"}, "ICMS45"},
        {"ICMS60",
         "<ICMS60><CST>60</CST><vBCSTRet>3850.00</vBCSTRet><vICMSSTRet>462.00</vICMSSTRet>"
         "<pICMSSTRet>12.00</pICMSSTRet><vCred>92.40</vCred></ICMS60>",
         [](const Ref<IXMLTImp>& i) {
             auto g = i->Get_ICMS60();
             return QStringList{g->Get_CST(), g->Get_vBCSTRet(), g->Get_vICMSSTRet(), g->Get_pICMSSTRet(),
                                g->Get_vCred()};
         },
         {"60", "3850.00", "462.00", "12.00", "92.40"}, "ICMS60"},
        {"ICMS90",
         "<ICMS90><CST>90</CST><pRedBC>20.00</pRedBC><vBC>3080.00</vBC><pICMS>12.00</pICMS><vICMS>369.60</vICMS>"
         "<vCred>73.92</vCred></ICMS90>",
         [](const Ref<IXMLTImp>& i) {
             auto g = i->Get_ICMS90();
             return QStringList{g->Get_CST(), g->Get_pRedBC(), g->Get_vBC(), g->Get_pICMS(), g->Get_vICMS(),
                                g->Get_vCred()};
         },
         {"90", "20.00", "3080.00", "12.00", "369.60", "73.92"}, "ICMS90"},
        {"ICMSOutraUF",
         "<ICMSOutraUF><CST>90</CST><pRedBCOutraUF>10.00</pRedBCOutraUF><vBCOutraUF>3465.00</vBCOutraUF>"
         "<pICMSOutraUF>7.00</pICMSOutraUF><vICMSOutraUF>242.55</vICMSOutraUF></ICMSOutraUF>",
         [](const Ref<IXMLTImp>& i) {
             // CST is 90 here, the value that the ICMS90 case has too. The search still ends with
             // "", because it asks for CST inside particular elements and does not compare its
             // value.
             auto g = i->Get_ICMSOutraUF();
             return QStringList{g->Get_CST(), g->Get_pRedBCOutraUF(), g->Get_vBCOutraUF(), g->Get_pICMSOutraUF(),
                                g->Get_vICMSOutraUF()};
         },
         {"90", "10.00", "3465.00", "7.00", "242.55"}, ""},
        {"ICMSSN", "<ICMSSN><indSN>1</indSN></ICMSSN>",
         [](const Ref<IXMLTImp>& i) { return QStringList{i->Get_ICMSSN()->Get_indSN()}; }, {"1"}, ""},
    };
    // Runs parallel to csts below: one index serves both, so the order of the two lists has to
    // stay the same. The order also decides which empty groups are left behind in the document.
    const QStringList searched = {"ICMS00", "ICMS20", "ICMS45", "ICMS60", "ICMS90"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.group);
        // The greedy pattern replaces the fixture's whole ICMS group, so the document carries just
        // the situation of the case. With two ICMS groups in the fixture it would swallow
        // everything between the first and the last.
        Opened o = Open(Replaced(kRodo200, QStringLiteral("<ICMS>.*</ICMS>"),
                                 QStringLiteral("<ICMS>%1</ICMS>").arg(QString::fromLatin1(c.xml))));
        EXPECT_EQ(c.read(o.inf()->Get_imp()->Get_ICMS()), c.expected);

        // The readers' search, on a fresh binding of the same text.
        Opened r = Open(Replaced(kRodo200, QStringLiteral("<ICMS>.*</ICMS>"),
                                 QStringLiteral("<ICMS>%1</ICMS>").arg(QString::fromLatin1(c.xml))));
        // Taken once and kept, so that the groups added by the search can be listed afterwards
        // from the same node.
        Ref<IXMLTImp> icms = r.inf()->Get_imp()->Get_ICMS();
        // The tests are kept as functions because calling a getter is what adds a missing group.
        // If the five values were read in advance, every absent group would be added and the place
        // where the search stops would leave no trace.
        const std::vector<std::function<QString()>> csts = {
            [&] { return icms->Get_ICMS00()->Get_CST(); }, [&] { return icms->Get_ICMS20()->Get_CST(); },
            [&] { return icms->Get_ICMS45()->Get_CST(); }, [&] { return icms->Get_ICMS60()->Get_CST(); },
            [&] { return icms->Get_ICMS90()->Get_CST(); }};
        QString found;
        int tested = 0;
        // tested ends as the number of groups asked, including the one that answered, since the
        // increment runs before the condition is looked at again. For ICMS45 the groups 00, 20 and
        // 45 are asked and tested is 3; for ICMSSN all five are asked and tested is 5.
        for (; tested < 5 && found.isEmpty(); ++tested)
            if (!csts[tested]().isEmpty())
                found = searched[tested];
        EXPECT_EQ(found, QString::fromLatin1(c.found));
        // The document's own group first, then the groups that the empty tests added, in test order.
        QStringList groups{QString::fromLatin1(c.group)};
        // Skips the group that the document already had, because asking for it adds nothing. The
        // ICMS45 case thus expects ICMS45, ICMS00, ICMS20, and the ICMSOutraUF case its own group
        // followed by the five searched ones.
        for (int i = 0; i < tested; ++i)
            if (searched[i] != QLatin1String(c.group))
                groups << searched[i];
        EXPECT_EQ(ElementNames(icms), groups);
    }
}

// Documents carried, substitution and cancellation: the other bodies of a 2.00 document.
TEST(CTe200Binding, PaperAndOtherDocumentsSubstitutionAndCancellationReferences) {
    {
        // One infNF and one infOutros, each with units of its own with different identifiers:
        // BRA2E19 and GAI-01 under the first, TGHU8877661 under the second. A unit list that
        // reached into the other document would return the wrong one.
        const QString infDoc = QStringLiteral(
            "<infDoc><infNF><nRoma>R-55</nRoma><nPed>PED-901</nPed><mod>01</mod><serie>3</serie><nDoc>11872</nDoc>"
            "<dEmi>2014-03-10</dEmi><vBC>10000.00</vBC><vICMS>1200.00</vICMS><vBCST>0.00</vBCST><vST>0.00</vST>"
            "<vProd>10000.00</vProd><vNF>10350.00</vNF><nCFOP>5101</nCFOP><nPeso>8500.000</nPeso><PIN>55667</PIN>"
            "<dPrev>2014-03-12</dPrev><infUnidTransp><tpUnidTransp>1</tpUnidTransp><idUnidTransp>BRA2E19</idUnidTransp>"
            "<qtdRat>1.00</qtdRat></infUnidTransp><infUnidCarga><tpUnidCarga>4</tpUnidCarga>"
            "<idUnidCarga>GAI-01</idUnidCarga><qtdRat>1.00</qtdRat></infUnidCarga></infNF>"
            "<infOutros><tpDoc>99</tpDoc><descOutros>DECLARACAO DE CONTEUDO</descOutros><nDoc>DC-14</nDoc>"
            "<dEmi>2014-03-09</dEmi><vDocFisc>1500.00</vDocFisc><dPrev>2014-03-13</dPrev><infUnidCarga>"
            "<tpUnidCarga>1</tpUnidCarga><idUnidCarga>TGHU8877661</idUnidCarga><qtdRat>1.00</qtdRat>"
            "</infUnidCarga></infOutros></infDoc>");
        const QString xml = Replaced(kRodo200, QStringLiteral("<infDoc>.*</infDoc>"), infDoc);
        Opened o = Open(xml);
        Ref<IXMLInfDoc> doc = o.inf()->Get_infCTeNorm()->Get_infDoc();
        // The replacement removed the fixture's two infNFe, so the zero here also confirms that
        // the new text took effect.
        EXPECT_EQ(doc->Get_infNFe()->Count(), 0);
        ASSERT_EQ(doc->Get_infNF()->Count(), 1);
        ASSERT_EQ(doc->Get_infOutros()->Count(), 1);
        auto nf = doc->Get_infNF()->Get_Item(0);
        // The members are listed in document order on both sides. Several amounts are equal, such
        // as vBC and vProd with 10000.00, so a failing position has to be matched by counting
        // along the list.
        EXPECT_EQ((QStringList{nf->Get_nRoma(), nf->Get_nPed(), nf->Get_mod(), nf->Get_serie(), nf->Get_nDoc(),
                               nf->Get_dEmi(), nf->Get_vBC(), nf->Get_vICMS(), nf->Get_vBCST(), nf->Get_vST(),
                               nf->Get_vProd(), nf->Get_vNF(), nf->Get_nCFOP(), nf->Get_nPeso(), nf->Get_PIN(),
                               nf->Get_dPrev()}),
                  (QStringList{"R-55", "PED-901", "01", "3", "11872", "2014-03-10", "10000.00", "1200.00", "0.00",
                               "0.00", "10000.00", "10350.00", "5101", "8500.000", "55667", "2014-03-12"}));
        EXPECT_EQ(nf->Get_infUnidTransp()->Get_Item(0)->Get_idUnidTransp(), QStringLiteral("BRA2E19"));
        EXPECT_EQ(nf->Get_infUnidCarga()->Get_Item(0)->Get_idUnidCarga(), QStringLiteral("GAI-01"));
        auto outros = doc->Get_infOutros()->Get_Item(0);
        EXPECT_EQ((QStringList{outros->Get_tpDoc(), outros->Get_descOutros(), outros->Get_nDoc(), outros->Get_dEmi(),
                               outros->Get_vDocFisc(), outros->Get_dPrev()}),
                  (QStringList{"99", "DECLARACAO DE CONTEUDO", "DC-14", "2014-03-09", "1500.00", "2014-03-13"}));
        // This document has a cargo unit without a transport unit, unlike the infNF above, which
        // has both directly under it.
        EXPECT_EQ(outros->Get_infUnidTransp()->Count(), 0);
        EXPECT_EQ(outros->Get_infUnidCarga()->Get_Item(0)->Get_idUnidCarga(), QStringLiteral("TGHU8877661"));
    }
    {
        // A substitute CT-e whose taker is an ICMS payer, referring to the taker's paper invoice by CPF.
        const QString sub = QStringLiteral(
            "<infCteSub><chCte>35140312345678000195570010000044001000044003</chCte><tomaICMS><refNF><CPF>44455566677"
            "</CPF><mod>01</mod><serie>1</serie><subserie>0</subserie><nro>3321</nro><valor>3850.00</valor>"
            "<dEmi>2014-03-15</dEmi></refNF></tomaICMS></infCteSub></infCTeNorm>");
        // The pattern matches the closing tag of the normal group and uses it up, which is why the
        // inserted text ends with that tag again. Without it the document would no longer be well
        // formed.
        Opened o = Open(Replaced(kRodo200, QStringLiteral("</infCTeNorm>"), sub));
        Ref<IXMLInfCteSub> s = o.inf()->Get_infCTeNorm()->Get_infCteSub();
        EXPECT_EQ(s->Get_chCte(), QStringLiteral("35140312345678000195570010000044001000044003"));
        Ref<IXMLRefNF> ref = s->Get_tomaICMS()->Get_refNF();
        EXPECT_EQ((QStringList{ref->Get_CPF(), ref->Get_mod(), ref->Get_serie(), ref->Get_subserie(), ref->Get_nro(),
                               ref->Get_valor(), ref->Get_dEmi()}),
                  (QStringList{"44455566677", "01", "1", "0", "3321", "3850.00", "2014-03-15"}));
        // The reference has one identifying number and the taker one kind of reference; the
        // alternatives read as empty strings. A caller chooses between them by testing for empty,
        // not by catching an error.
        EXPECT_EQ(ref->Get_CNPJ(), QString());
        EXPECT_EQ(s->Get_tomaICMS()->Get_refNFe(), QString());
        EXPECT_EQ(s->Get_tomaICMS()->Get_refCte(), QString());
        // refNF's dEmi is its own, not the cancellation reference's.
        EXPECT_EQ(o.inf()->Get_infCteAnu()->Get_dEmi(), QString());
    }
    {
        // The taker's own documents as keys, and a taker that is not an ICMS payer.
        const QString sub = QStringLiteral(
            "<infCteSub><chCte>35140312345678000195570010000044001000044003</chCte><tomaICMS><refNFe>"
            "35140311222333000181550010000098761000098765</refNFe><refCte>35140311222333000181570010000000121000000125"
            "</refCte></tomaICMS><tomaNaoICMS><refCteAnu>35140312345678000195570010000045001000045006</refCteAnu>"
            "</tomaNaoICMS></infCteSub></infCTeNorm>");
        Opened o = Open(Replaced(kRodo200, QStringLiteral("</infCTeNorm>"), sub));
        // Both taker groups stand in one document here. The binding does not treat them as
        // excluding each other: each member finds its own element, whatever else is present.
        Ref<IXMLInfCteSub> s = o.inf()->Get_infCTeNorm()->Get_infCteSub();
        EXPECT_EQ(s->Get_tomaICMS()->Get_refNFe(), QStringLiteral("35140311222333000181550010000098761000098765"));
        EXPECT_EQ(s->Get_tomaICMS()->Get_refCte(), QStringLiteral("35140311222333000181570010000000121000000125"));
        EXPECT_EQ(s->Get_tomaNaoICMS()->Get_refCteAnu(), QStringLiteral("35140312345678000195570010000045001000045006"));
    }
    {
        // A CT-e that cancels the value of an earlier one: infCteAnu in place of the normal group.
        const QString anu = QStringLiteral(
            "<infCteAnu><chCte>35140312345678000195570010000044981000119870</chCte><dEmi>2014-03-10</dEmi>"
            "</infCteAnu>");
        // Replaces the whole normal group, opening and closing tags included, so infCteAnu becomes
        // a direct child of infCte. The member is therefore read from infCte and not from the
        // normal group.
        Opened o = Open(Replaced(kRodo200, QStringLiteral("<infCTeNorm>.*</infCTeNorm>"), anu));
        Ref<IXMLInfCteAnu> a = o.inf()->Get_infCteAnu();
        EXPECT_EQ(a->Get_chCte(), QStringLiteral("35140312345678000195570010000044981000119870"));
        EXPECT_EQ(a->Get_dEmi(), QStringLiteral("2014-03-10"));
    }
}

// ---- what the readers take from 2.00, 3.00 and 4.00 documents alike ------------------------------

TEST(CTe200Binding, TheReadersPathsOnDocumentsOfTheThreeLayouts) {
    // One row holds what each fixture must yield through the same sequence of reads. Empty values
    // carry meaning: no tax group found, no NF-e keys or no complemented CT-e; "<absent>" keeps a
    // missing fat apart from one with an empty vOrig.
    struct Case {
        QString fixture;
        QString versao, id, serie, nCT, dhEmi, cMunIni, UFIni, cMunFim, UFFim, CFOP, vTPrest;
        QStringList comps;  // xNome=vComp of each component
        QString destDoc, emitCNPJ;
        QString icms;        // "group CST" where the readers' search stops, "" when at none of the five
        QStringList nfeKeys; // infNFe/chave under infDoc, by the generic walk
        QString vOrig;       // cobr/fat/vOrig by the generic lookup, "<absent>" without one
        QString complemented;  // the complemented CT-e's key: chave member, else generic chCTe
    };
    const std::vector<Case> cases = {
        {kRodo200, "2.00", "CTe35140312345678000195570010000045215000123457", "1", "4521", "2014-03-11T08:42:17",
         "3548500", "SP", "4106902", "PR", "6353", "3850.00",
         {"FRETE PESO=3200.00", "PEDAGIO=412.50", "GRIS=237.50"}, "11222333000181", "12345678000195", "ICMS00 00",
         {"35140398765432000110550010000123451000123456", "35140398765432000110550010000123461000123467"},
         "3850.00", ""},
        {kComp200, "2.00", "CTe35140412345678000195570010000046021000460219", "1", "4602", "2014-04-02T14:05:00",
         "3548500", "SP", "3509502", "SP", "5353", "187.30", {"PEDAGIO=187.30"}, "33344455506", "12345678000195",
         "ICMS90 90", {}, "<absent>", "35140312345678000195570010000045215000123457"},
        {kOutraUF300, "3.00", "CTe35190512345678000195570020000189901001899015", "2", "18990",
         "2019-05-20T10:15:30-03:00", "3170206", "MG", "3543402", "SP", "6932", "6420.00",
         {"FRETE VALOR=6100.00", "PEDAGIO=320.00"}, "66777888000140", "12345678000195", "",
         {"31190545678912300000550010000075121000075129", "31190545678912300000550010000075131000075130",
          "31190545678912300000550010000075141000075141"},
         "6420.00", ""},
        {kComp400, "4.00", "CTe41240387654321000144570010000312051003120554", "1", "31205",
         "2024-03-18T16:40:12-03:00", "4113700", "PR", "4115200", "PR", "5352", "540.00",
         {"DIARIA=450.00", "TAXA DESCARGA=60.00", "ADICIONAL NOTURNO=30.00"}, "99000111000133", "87654321000144",
         "ICMS45 40", {}, "<absent>", "41240387654321000144570010000311981003119810"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture.toStdString());
        Opened o = OpenFixture(c.fixture);
        EXPECT_EQ(o.proc->Get_versao(), c.versao);
        Ref<IXMLInfCte> inf = o.inf();
        EXPECT_EQ(inf->Get_Id(), c.id);
        Ref<IXMLIde> ide = inf->Get_ide();
        // Values come back as the text in the document, with no conversion. The emission time
        // shows it: the 2.00 rows have no offset, the later ones end in -03:00, and a caller who
        // parses the time has to accept both forms.
        EXPECT_EQ((QStringList{ide->Get_serie(), ide->Get_nCT(), ide->Get_dhEmi(), ide->Get_cMunIni(), ide->Get_UFIni(),
                               ide->Get_cMunFim(), ide->Get_UFFim(), ide->Get_CFOP()}),
                  (QStringList{c.serie, c.nCT, c.dhEmi, c.cMunIni, c.UFIni, c.cMunFim, c.UFFim, c.CFOP}));
        EXPECT_EQ(inf->Get_vPrest()->Get_vTPrest(), c.vTPrest);
        QStringList comps;
        Ref<IXMLCompList> list = inf->Get_vPrest()->Get_Comp();
        // Joins name and value so that order, pairing and number are checked by one comparison,
        // for example "PEDAGIO=412.50" as the second entry of the road document.
        for (int i = 0; i < list->Count(); ++i)
            comps << list->Get_Item(i)->Get_xNome() + "=" + list->Get_Item(i)->Get_vComp();
        EXPECT_EQ(comps, c.comps);
        QString destDoc = inf->Get_dest()->Get_CNPJ();
        // An absent CNPJ and an empty one both read as "", so the test for empty covers both. The
        // 2.00 complement takes this branch: its recipient gives 33344455506 by CPF, while the
        // first read leaves an empty CNPJ behind.
        if (destDoc.isEmpty())
            destDoc = inf->Get_dest()->Get_CPF();
        EXPECT_EQ(destDoc, c.destDoc);
        EXPECT_EQ(inf->Get_emit()->Get_CNPJ(), c.emitCNPJ);

        Ref<IXMLTImp> icms = inf->Get_imp()->Get_ICMS();
        QString found;
        // cst is declared in the first condition and stays in scope through the whole chain, so
        // each branch assigns it and tests it anew. The chain stops at the first non-empty CST and
        // later groups are not asked for. The 3.00 document has only ICMSOutraUF, so it falls
        // through all five and found stays empty.
        if (QString cst = icms->Get_ICMS00()->Get_CST(); !cst.isEmpty())
            found = "ICMS00 " + cst;
        else if (cst = icms->Get_ICMS20()->Get_CST(); !cst.isEmpty())
            found = "ICMS20 " + cst;
        else if (cst = icms->Get_ICMS45()->Get_CST(); !cst.isEmpty())
            found = "ICMS45 " + cst;
        else if (cst = icms->Get_ICMS60()->Get_CST(); !cst.isEmpty())
            found = "ICMS60 " + cst;
        else if (cst = icms->Get_ICMS90()->Get_CST(); !cst.isEmpty())
            found = "ICMS90 " + cst;
        EXPECT_EQ(found, c.icms);

        // Documents and billing as the import walks them: the first infNFe, then its following siblings.
        QStringList keys;
        // The typed members above FindNode add infCTeNorm and infDoc where a complement has none.
        // FindNode then returns an empty reference, the loop does not start and keys stays empty,
        // as those two rows expect.
        Ref<IXMLNode> nfe = inf->Get_infCTeNorm()->Get_infDoc()->ChildNodes()->FindNode(QStringLiteral("infNFe"));
        // The walk ends at the first sibling with another name, so it collects one unbroken run.
        // White space kept between two infNFe elements would be such a sibling and would cut the
        // list short.
        for (; nfe && nfe->NodeName() == QLatin1String("infNFe"); nfe = nfe->NextSibling())
            keys << GenericText(nfe, "chave");
        EXPECT_EQ(keys, c.nfeKeys);
        // cobr is reached through its member and so may be newly added, but fat is looked up by
        // FindNode, which does not create it. That is how a missing invoice stays recognisable and
        // gives "<absent>".
        Ref<IXMLNode> fat = inf->Get_infCTeNorm()->Get_cobr()->ChildNodes()->FindNode(QStringLiteral("fat"));
        EXPECT_EQ(fat ? GenericText(fat, "vOrig") : QStringLiteral("<absent>"), c.vOrig);

        // The complemented key: 2.00 names it chave, 3.00 and 4.00 chCTe, which only the generic lookup finds.
        if (!c.complemented.isEmpty()) {
            // Has to come before Get_infCteComp, because that getter would add the group and the
            // lookup would then succeed on any document.
            ASSERT_TRUE(inf->ChildNodes()->FindNode(QStringLiteral("infCteComp")));
            Ref<IXMLInfCteComp> comp = inf->Get_infCteComp();
            // In the 4.00 complement chave is absent and reads empty, so the key
            // 41240387654321000144570010000311981003119810 comes from chCTe. In the 2.00
            // complement chave answers at once and the generic lookup is not used.
            QString key = comp->Get_chave();
            if (key.isEmpty())
                key = GenericText(comp, "chCTe");
            EXPECT_EQ(key, c.complemented);
            // Reads chave a second time, after the first read may have added the element. It is
            // still empty for 3.00 and 4.00, since the added element has no text.
            EXPECT_EQ(comp->Get_chave().isEmpty(), c.versao != QLatin1String("2.00"));
        }
    }
}

// A 3.00 or 4.00 document is accepted by the root function like a 2.00 one. Elements that kept
// their name and place are read by members, dropped ones read empty and new ones need the generic
// access. None of the differences raises an error, so a caller has to expect empty values.
TEST(CTe200Binding, WhatLaterLayoutsYieldThroughThe200Interfaces) {
    {
        Opened o = OpenFixture(kOutraUF300);
        Ref<IXMLIde> ide = o.inf()->Get_ide();
        // toma03 of 2.00 is absent from this document: it reads empty and is appended, empty.
        EXPECT_EQ(ide->Get_toma03()->Get_toma(), QString());
        EXPECT_EQ(ElementNames(ide).last(), QStringLiteral("toma03"));
        // forPag left the layout in 3.00: empty; indIEToma came with it: only through the generic access.
        EXPECT_EQ(ide->Get_forPag(), QString());
        EXPECT_EQ(GenericText(ide, "indIEToma"), QStringLiteral("1"));
        Ref<IXMLInfCTeNorm> norm = o.inf()->Get_infCTeNorm();
        // The 3.00 document has no insurance lines, so the list is empty. Its modal group and its
        // quantities kept their places and still answer through their members.
        EXPECT_EQ(norm->Get_seg()->Count(), 0);
        EXPECT_EQ(norm->Get_infModal()->Get_versaoModal(), QStringLiteral("3.00"));
        EXPECT_EQ(GenericText(norm->Get_infCarga(), "vCargaAverb"), QStringLiteral("412000.00"));
        EXPECT_EQ(norm->Get_infCarga()->Get_infQ()->Get_Item(0)->Get_tpMed(), QStringLiteral("CABECAS"));
        EXPECT_EQ(o.proc->Get_protCTe()->Get_infProt()->Get_dhRecbto(), QStringLiteral("2019-05-20T10:16:02-03:00"));
    }
    {
        Opened o = OpenFixture(kComp400);
        Ref<IXMLInfCte> inf = o.inf();
        EXPECT_EQ(inf->Get_versao(), QStringLiteral("4.00"));
        EXPECT_EQ(inf->Get_ide()->Get_toma03()->Get_toma(), QString());
        // The taker group is toma3 in this document and toma03 in 2.00. The read on the line above
        // has just added an empty toma03, yet the lookup by exact name still reaches the
        // document's own toma3 with its value 3.
        Ref<IXMLNode> toma3 = inf->Get_ide()->ChildNodes()->FindNode(QStringLiteral("toma3"));
        ASSERT_TRUE(toma3);
        EXPECT_EQ(GenericText(toma3, "toma"), QStringLiteral("3"));
        EXPECT_EQ(GenericText(inf->Get_emit(), "CRT"), QStringLiteral("3"));
        Ref<IXMLNode> resp = inf->ChildNodes()->FindNode(QStringLiteral("infRespTec"));
        ASSERT_TRUE(resp);
        EXPECT_EQ(GenericText(resp, "xContato"), QStringLiteral("SUPORTE FROTA"));
        ASSERT_TRUE(o.proc->Get_CTe()->ChildNodes()->FindNode(QStringLiteral("infCTeSupl")));
        // The signature still follows infCte (after infCTeSupl) and is reached by its member.
        EXPECT_EQ(o.proc->Get_CTe()->Get_Signature()->Get_KeyInfo()->Get_X509Data()->Get_X509Certificate(),
                  QStringLiteral("MIICert400"));
        // A complement has no normal group: the readers' groups read empty and the generic fat search finds nothing.
        EXPECT_FALSE(inf->ChildNodes()->FindNode(QStringLiteral("infCTeNorm")));
        EXPECT_EQ(inf->Get_infCTeNorm()->Get_infDoc()->Get_infNFe()->Count(), 0);
        EXPECT_FALSE(inf->Get_infCTeNorm()->Get_cobr()->ChildNodes()->FindNode(QStringLiteral("fat")));
        EXPECT_EQ(o.proc->Get_protCTe()->Get_infProt()->Get_nProt(), QStringLiteral("141240000987654"));
    }
}

// Members match an element by its exact spelling, its parent and its namespace. Where one of them
// differs, the member reads empty without an error and the document's own element stays available
// to the generic access.
TEST(CTe200Binding, ElementsSpelledOtherwiseOrPlacedElsewhereAreOutOfTheMembersReach) {
    // The key of a referenced CT-e is refCTE; a document spelling it refCte is not reached.
    Opened o = Open(Replaced(kRodo200, QStringLiteral("<refCTE>(\\d+)</refCTE>"), QStringLiteral("<refCte>\\1</refCte>")));
    EXPECT_EQ(o.inf()->Get_ide()->Get_refCTE(), QString());
    EXPECT_EQ(GenericText(o.inf()->Get_ide(), "refCte"), QStringLiteral("35140212345678000195570010000044981000119870"));
    // A 1.04 document keeps its documents under rem: no member of this unit reaches them there.
    Opened v104 = OpenFixture(QStringLiteral("cte/cte104_substituto.xml"));
    // The 1.04 document opens with the same root function and its rem can be bound. The typed list
    // looks under infCTeNorm/infDoc only and so counts 0, while the key is found under rem by
    // name.
    Ref<IXMLRem> rem = v104.inf()->Get_rem();
    Ref<IXMLNode> nfe = rem->ChildNodes()->FindNode(QStringLiteral("infNFe"));
    ASSERT_TRUE(nfe);
    EXPECT_EQ(GenericText(nfe, "chave"), QStringLiteral("41100930405060000171550010000123451000123452"));
    EXPECT_EQ(v104.inf()->Get_infCTeNorm()->Get_infDoc()->Get_infNFe()->Count(), 0);
    // A Signature in the CT-e namespace instead of the XML Signature namespace is not the member's.
    Opened wrong = Open(Replaced(kComp400, QStringLiteral("<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\">"),
                                 QStringLiteral("<Signature>")));
    Ref<IXMLSignatureType> sig = wrong.proc->Get_CTe()->Get_Signature();
    EXPECT_EQ(sig->NamespaceURI(), QStringLiteral("http://www.w3.org/2000/09/xmldsig#"));
    EXPECT_EQ(sig->Get_KeyInfo()->Get_X509Data()->Get_X509Certificate(), QString());
    // The names alone look like a duplicate: the first Signature is the document's, in the CT-e
    // namespace, and the second is the empty one that the member added in the XML Signature
    // namespace. The list has to be taken after the reads above, as they cause the addition.
    EXPECT_EQ(ElementNames(wrong.proc->Get_CTe()), (QStringList{"infCte", "infCTeSupl", "Signature", "Signature"}));
}

// ---- the frame's rules as the CT-e documents meet them -------------------------------------------

TEST(CTe200Binding, AbsentElementsAreAddedEmptyWhereTheReadersLookForThem) {
    // The 2.00 complement suits this test because it lacks a CNPJ in dest, the normal group and
    // the dispatcher, so three missing places can be watched as they are added.
    Opened o = OpenFixture(kComp200);
    Ref<IXMLDest> dest = o.inf()->Get_dest();
    // The recipient has a CPF only: CNPJ reads empty and an empty CNPJ is appended to dest.
    EXPECT_EQ(dest->Get_CNPJ(), QString());
    // Only valid after the read above, which appended the element. It goes to the end of dest and
    // not to where the layout would place it, so text written out after such reads contains extra
    // empty elements in an unusual order.
    EXPECT_EQ(ElementNames(dest).last(), QStringLiteral("CNPJ"));
    EXPECT_EQ(dest->Get_CPF(), QStringLiteral("33344455506"));
    // A whole absent branch reads empty and ends up in the document.
    EXPECT_EQ(o.inf()->Get_infCTeNorm()->Get_docAnt()->Count(), 0);
    EXPECT_EQ(o.inf()->Get_exped()->Get_enderExped()->Get_xPais(), QString());
    EXPECT_TRUE(o.doc->XML().contains(QStringLiteral("<exped>")));
    // The comparison starts at infCteComp, so the untouched part before it does not matter. The
    // groups follow in the order in which they were asked for: infCTeNorm by the docAnt read, then
    // exped, although a document that has both puts exped earlier.
    EXPECT_EQ(ElementNames(o.inf()).mid(ElementNames(o.inf()).indexOf(QStringLiteral("infCteComp"))),
              (QStringList{"infCteComp", "infCTeNorm", "exped"}));

    // Without auto-creation an absent element is an error naming it.
    Ref<IXMLDocument> strict = NewXMLDocument();
    // Leaves out doNodeAutoCreate, which is the only option whose effect is tested here. The same
    // chain of getters that reads "" elsewhere now raises an error, at the first member that is
    // missing: dest exists, CNPJ does not.
    strict->SetOptions(doNamespaceDecl);
    strict->LoadFromXML(FixtureText(kComp200));
    Ref<IXMLCteProc> proc = GetcteProc(strict);
    EXPECT_EQ(ErrorOf([&] { proc->Get_CTe()->Get_infCte()->Get_dest()->Get_CNPJ(); }),
              QStringLiteral("Node \"CNPJ\" not found"));

    // A text member over an element with element content fails, for a read and for a write.
    Opened mixed = Open(Replaced(kComp200, QStringLiteral("<xObs>[^<]*</xObs>"),
                                 QStringLiteral("<xObs><p>pedagio</p></xObs>")));
    Ref<IXMLCompl> complement = mixed.inf()->Get_compl();
    EXPECT_EQ(ErrorOf([&] { complement->Get_xObs(); }), QStringLiteral("Element \"xObs\" does not contain a single text node"));
    // The write fails just like the read, so a setter cannot be used to overwrite nested content
    // with text. Both messages name the element.
    EXPECT_EQ(ErrorOf([&] { complement->Set_xObs(QStringLiteral("x")); }),
              QStringLiteral("Element \"xObs\" does not contain a single text node"));
}

// Walks the root function through documents that are not a plain CT-e: a foreign or missing root,
// a missing namespace, an empty document and one that does not parse. The function either binds,
// creates the root or raises; it does not return an empty reference in these cases.
TEST(CTe200Binding, RootFunctionOnOtherDocuments) {
    struct Case {
        const char* name;
        QString xml;
        QString error;
    };
    // Keeps only the part captured from the CTe start tag to its end tag. This leaves a
    // well-formed document whose root has the right namespace and the wrong name, so the refusal
    // is due to the name alone.
    const QString bareCTe = Replaced(kRodo200, QStringLiteral("^.*(<CTe xmlns.*</CTe>).*$"), QStringLiteral("\\1"));
    // QString::replace changes all occurrences, so no element is left in the CT-e namespace. The
    // root is still named cteProc, which makes this the counterpart of the case above: right name,
    // wrong namespace.
    const QString noNamespace = FixtureText(kComp200).replace(
        QStringLiteral(" xmlns=\"http://www.portalfiscal.inf.br/cte\""), QString());
    const QString upperNs = FixtureText(kComp200).replace(QStringLiteral("http://www.portalfiscal.inf.br/cte"),
                                                          QStringLiteral("HTTP://WWW.PORTALFISCAL.INF.BR/CTE"));
    // The last row is the exception: a namespace that differs only in letter case is accepted at
    // the root, whereas element names elsewhere are told apart by case.
    const std::vector<Case> cases = {
        {"bare CTe without cteProc", bareCTe, QStringLiteral("Interface not supported")},
        {"CT-e without namespace", noNamespace, QStringLiteral("Interface not supported")},
        {"an NF-e", QStringLiteral("<nfeProc xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"/>"),
         QStringLiteral("Interface not supported")},
        {"namespace in other letter case", upperNs, QStringLiteral("<no error>")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ref<IXMLDocument> doc = ReaderDocument(c.xml);
        // Loading takes place outside ErrorOf and must succeed for each case. The refusal comes
        // from the root function, so a caller who guards only the loading would miss it.
        EXPECT_EQ(ErrorOf([&] { GetcteProc(doc); }), c.error);
    }
    // An empty document gets a cteProc root in the CT-e namespace, and everything reads empty.
    Ref<IXMLDocument> empty = NewXMLDocument();
    // Auto-creation is needed for the reads further down: each getter in the chain to nCT finds
    // nothing and adds its element. The root itself comes from GetcteProc.
    empty->SetOptions(doNodeAutoCreate | doNamespaceDecl);
    Ref<IXMLCteProc> proc = GetcteProc(empty);
    EXPECT_EQ(proc->NodeName(), QStringLiteral("cteProc"));
    EXPECT_EQ(proc->NamespaceURI(), QStringLiteral("http://www.portalfiscal.inf.br/cte"));
    EXPECT_EQ(proc->Get_versao(), QString());
    EXPECT_EQ(proc->Get_CTe()->Get_infCte()->Get_ide()->Get_nCT(), QString());
    // A parse error surfaces from the root function's activation.
    Ref<IXMLDocument> broken = NewXMLDocument();
    // Setting the text raises nothing, although two elements are left open; the parser runs when
    // the root function activates the document. The check accepts any error, because the wording
    // is the parser's.
    broken->SetXML(QStringLiteral("<cteProc xmlns=\"http://www.portalfiscal.inf.br/cte\"><CTe>"));
    EXPECT_NE(ErrorOf([&] { GetcteProc(broken); }), QStringLiteral("<no error>"));
}

// Two kinds of collection are changed here: lists such as Comp and pass, which share their parent
// with other elements, and docAnt, which is the parent node itself. The position given to Insert
// refers to child nodes, while Get_Item counts only the items.
TEST(CTe200Binding, ListsAndCollectionsAddInsertAndIndex) {
    Opened o = OpenFixture(kRodo200);
    Ref<IXMLCompList> comps = o.inf()->Get_vPrest()->Get_Comp();
    // The fixture has three components, so the valid indexes are 0 to 2. A list index past the end
    // raises an error even with auto-creation on; only members add what is missing.
    EXPECT_EQ(ErrorOf([&] { comps->Get_Item(3); }), QStringLiteral("List index out of bounds (3)"));
    // The list member gives the same collection every time: an Add shows in a list taken before.
    Ref<IXMLComp> added = o.inf()->Get_vPrest()->Get_Comp()->Add();
    added->Set_xNome(QStringLiteral("SEC/CAT"));
    added->Set_vComp(QStringLiteral("15.00"));
    // comps was taken before the Add and grows from 3 to 4 without being fetched again. The new
    // item is also the last child of vPrest, as the check on the element names confirms.
    ASSERT_EQ(comps->Count(), 4);
    EXPECT_EQ(comps->Get_Item(3)->Get_xNome(), QStringLiteral("SEC/CAT"));
    EXPECT_EQ(ElementNames(o.inf()->Get_vPrest()).last(), QStringLiteral("Comp"));

    // docAnt: Add appends an issuer as the last child, Insert(0) puts one before the first child;
    // each new issuer comes with its own empty idDocAnt list.
    Ref<IXMLDocAnt> docAnt = o.inf()->Get_infCTeNorm()->Get_docAnt();
    Ref<IXMLEmiDocAnt> last = docAnt->Add();
    last->Set_xNome(QStringLiteral("ULTIMO"));
    Ref<IXMLEmiDocAnt> first = docAnt->Insert(0);
    first->Set_xNome(QStringLiteral("PRIMEIRO"));
    // Two issuers from the fixture plus one added and one inserted make four. The insert moves the
    // others up by one, so the added issuer is at index 3 and no longer at 2.
    ASSERT_EQ(docAnt->Count(), 4);
    EXPECT_EQ(docAnt->Get_emiDocAnt(0)->Get_xNome(), QStringLiteral("PRIMEIRO"));
    EXPECT_EQ(docAnt->Get_emiDocAnt(3)->Get_xNome(), QStringLiteral("ULTIMO"));
    EXPECT_EQ(first->Get_idDocAnt()->Count(), 0);
    // Builds a chain of new levels on an issuer that started empty. Reading the key back through
    // docAnt by index, not through first, shows that the new nodes are in the document and in its
    // lists.
    first->Get_idDocAnt()->Add()->Get_idDocAntEle()->Add()->Set_chave(QStringLiteral("K"));
    EXPECT_EQ(docAnt->Get_emiDocAnt(0)->Get_idDocAnt()->Get_Item(0)->Get_idDocAntEle()->Get_Item(0)->Get_chave(),
              QStringLiteral("K"));

    // pass: Insert by position among all child nodes of fluxo (xOrig is child 0).
    Ref<IXMLPassList> pass = o.inf()->Get_compl()->Get_fluxo()->Get_pass();
    // Position 1 is right after xOrig, child 0, and before the existing first pass. The new
    // element therefore becomes item 0 of the list although it was inserted at 1, and the count
    // goes from 3 to 4.
    pass->Insert(1)->Set_xPass(QStringLiteral("SSZ2"));
    EXPECT_EQ(pass->Get_Item(0)->Get_xPass(), QStringLiteral("SSZ2"));
    EXPECT_EQ(pass->Count(), 4);
}

// Setters are checked by reading back and, where it matters, in the text that the document
// produces. Attributes and element texts are written through the same style of member, with
// existing and missing targets.
TEST(CTe200Binding, WritesSetAttributesAndTextsAndReadBack) {
    Opened o = OpenFixture(kRodo200);
    Ref<IXMLObsCont> obs = o.inf()->Get_compl()->Get_ObsCont();
    obs->Set_xCampo(QStringLiteral("PEDIDO2"));
    // The blanks at both ends are deliberate: the value must come back unchanged, so a setter or
    // getter that trimmed text would fail here.
    obs->Set_xTexto(QStringLiteral("  PC 1  "));
    EXPECT_EQ(obs->Get_xCampo(), QStringLiteral("PEDIDO2"));
    EXPECT_EQ(obs->Get_xTexto(), QStringLiteral("  PC 1  "));
    Ref<IXMLInfModal> modal = o.inf()->Get_infCTeNorm()->Get_infModal();
    modal->Set_versaoModal(QStringLiteral("3.00"));
    EXPECT_EQ(modal->Get_versaoModal(), QStringLiteral("3.00"));
    o.inf()->Get_ide()->Set_nCT(QStringLiteral("4522"));
    // Looks at the output text and not only at the getter, to show that the write reached the
    // document itself.
    EXPECT_TRUE(o.doc->XML().contains(QStringLiteral("<nCT>4522</nCT>")));

    // On a document without ObsCont: the read adds the group, and the attribute write creates xCampo.
    Opened c = OpenFixture(kComp200);
    Ref<IXMLObsCont> added = c.inf()->Get_compl()->Get_ObsCont();
    // This read already appends an empty xTexto. The later write fills that same element, so the
    // expected text has one xTexto and not an empty one followed by a filled one.
    EXPECT_EQ(added->Get_xTexto(), QString());
    added->Set_xCampo(QStringLiteral("PLACA"));
    added->Set_xTexto(QStringLiteral("ABC1D23"));
    // The exact string also fixes that xCampo is an attribute and that nothing else was added to
    // the group. On failure the whole document is printed, since the check itself would only say
    // false.
    EXPECT_TRUE(c.doc->XML().contains(QStringLiteral("<ObsCont xCampo=\"PLACA\"><xTexto>ABC1D23</xTexto></ObsCont>")))
        << c.doc->XML().toStdString();
}

} // namespace bindings_cte_procCTe_v200_test
