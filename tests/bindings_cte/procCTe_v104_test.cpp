// Reading processed CT-e 1.04 documents through the procCTe_v104 binding: a substitute road CT-e whose
// sender carries its paper, electronic and other documents, and a complement CT-e with its own values
// and taxes. Each member is checked against the fixture's own text, read independently with pugixml.
#include "bindings/procCTe_v104.h"
#include "bindings/procCTe_v200.h"
#include "cte_test_support.h"

// Named apart from the other sources of this program, which keep helpers of the same names.
namespace bindings_cte_procCTe_v104_test {

using namespace korvel;
using namespace procCTe_v104;
using namespace ctetest;

namespace {

// Each name goes both to the binding, through FixtureText, and to Source, so the two readings
// start from the same file text.
const QString kSub104 = QStringLiteral("cte/cte104_substituto.xml");
const QString kComp104 = QStringLiteral("cte/cte104_complementar.xml");

// Keeps the document next to its root binding. inf() walks down from proc on each call and stores
// nothing, so it also sees what a test has written in between.
struct Opened {
    Ref<IXMLDocument> doc;
    Ref<IXMLCteProc> proc;
    Ref<IXMLInfCte> inf() const { return proc->Get_CTe()->Get_infCte(); }
};
// Takes XML text rather than a fixture name, so that a variant made by Replaced can be opened as
// well. The root must be a cteProc: for a bare CTe, GetcteProc throws, and the exception would
// leave this function.
Opened Open(const QString& xml) {
    Opened o;
    o.doc = ReaderDocument(xml);
    o.proc = GetcteProc(o.doc);
    return o;
}
Opened OpenFixture(const QString& fixture) { return Open(FixtureText(fixture)); }

// Turns a list index counted from 0 into an XPath position counted from 1: index 0 of a path
// ending in /dup gives /dup[1], index 1 gives /dup[2]. The same i can then go to Get_Item and to
// Source.
std::string At(const std::string& path, int i) { return path + "[" + std::to_string(i + 1) + "]"; }

}  // namespace

// Each group is read in a block of its own because T_ and A_ expand to lambdas that capture a
// variable called node. The braces let the next group declare that name again with another type.
TEST(CTe104Binding, RootIdentificationComplementAndPartiesOfASubstituteCTe) {
    const Source src(kSub104);
    Opened o = OpenFixture(kSub104);
    {
        // The name node is fixed by the A_ and T_ macros. Under another name the reads would not
        // compile, or would pick up a node of an enclosing scope.
        auto node = o.proc;
        src.Check("/cteProc", {A_(versao)});
    }
    {
        auto node = o.inf();
        src.Check(kInf, {A_(versao), A_(Id)});
    }
    {
        auto node = o.inf()->Get_ide();
        // Check runs here with present left at true, so each listed member must have text in the
        // fixture. A member that the fixture loses makes the test fail instead of comparing two
        // empty strings.
        src.Check(kInf + "/ide",
                  {T_(cUF), T_(cCT), T_(CFOP), T_(natOp), T_(forPag), T_(mod), T_(serie), T_(nCT), T_(dhEmi),
                   T_(tpImp), T_(tpEmis), T_(cDV), T_(tpAmb), T_(tpCTe), T_(procEmi), T_(verProc), T_(refCTE),
                   T_(cMunEnv), T_(xMunEnv), T_(UFEnv), T_(modal), T_(tpServ), T_(cMunIni), T_(xMunIni),
                   T_(UFIni), T_(cMunFim), T_(xMunFim), T_(UFFim), T_(retira), T_(xDetRetira), T_(dhCont),
                   T_(xJust)});
        // Leading zeros stay as written.
        EXPECT_EQ(node->Get_nCT(), QStringLiteral("000000701"));
        EXPECT_EQ(node->Get_serie(), QStringLiteral("001"));
    }
    {
        auto node = o.inf()->Get_ide()->Get_toma4();
        src.Check(kInf + "/ide/toma4", {T_(toma), T_(CNPJ), T_(IE), T_(xNome), T_(xFant), T_(fone), T_(email)});
        // With present set to false the roles turn round: the fixture must have no CPF here and
        // the binding must return an empty string for it. The case with toma4 identified by CPF is
        // in the test of the alternatives.
        src.Check(kInf + "/ide/toma4", {T_(CPF)}, false);
    }
    // The paths and the getters below are paired by position alone. A new address needs an entry
    // in both, at the same place; a path without its getter would index past the end of the
    // vector.
    const auto endereco = {"/ide/toma4/enderToma", "/rem/enderReme", "/exped/enderExped", "/receb/enderReceb",
                           "/dest/enderDest"};
    // One vector can hold all five getters because these addresses share the type IXMLTEndereco.
    // The address of emit is checked on its own further down, with a fone and without cPais and
    // xPais.
    const std::vector<std::function<Ref<IXMLTEndereco>()>> enderecos = {
        [&] { return o.inf()->Get_ide()->Get_toma4()->Get_enderToma(); },
        [&] { return o.inf()->Get_rem()->Get_enderReme(); },
        [&] { return o.inf()->Get_exped()->Get_enderExped(); },
        [&] { return o.inf()->Get_receb()->Get_enderReceb(); },
        [&] { return o.inf()->Get_dest()->Get_enderDest(); }};
    int e = 0;
    for (const char* path : endereco) {
        // The post-increment moves to the next getter in step with the path, so the loop body must
        // use e exactly once.
        auto node = enderecos[e++]();
        src.Check(kInf + path, {T_(xLgr), T_(nro), T_(xCpl), T_(xBairro), T_(cMun), T_(xMun), T_(CEP), T_(UF),
                                T_(cPais), T_(xPais)});
    }
    {
        auto node = o.inf()->Get_compl();
        src.Check(kInf + "/compl", {T_(xCaracAd), T_(xCaracSer), T_(xEmi), T_(origCalc), T_(destCalc), T_(xObs)});
    }
    {
        auto node = o.inf()->Get_compl()->Get_fluxo();
        src.Check(kInf + "/compl/fluxo", {T_(xOrig), T_(xDest), T_(xRota)});
        // ASSERT leaves the test on a wrong count, so that the loop does not ask for items that
        // are not there.
        ASSERT_EQ(node->Get_pass()->Count(), 2);
        for (int i = 0; i < 2; ++i) {
            // This node hides the outer one, and T_ then reads the list item. The walk starts
            // again at o because the new name is already in scope inside its own initializer, so
            // the outer node cannot be used there.
            auto node = o.inf()->Get_compl()->Get_fluxo()->Get_pass()->Get_Item(i);
            src.Check(At(kInf + "/compl/fluxo/pass", i), {T_(xPass)});
        }
    }
    {
        // Entrega carries one form of date and one form of time. This fixture has comData and
        // comHora, the complement CT-e has noPeriodo and noInter, and semData and semHora come
        // from a replaced text in the test of the alternatives.
        auto node = o.inf()->Get_compl()->Get_Entrega()->Get_comData();
        src.Check(kInf + "/compl/Entrega/comData", {T_(tpPer), T_(dProg)});
    }
    {
        auto node = o.inf()->Get_compl()->Get_Entrega()->Get_comHora();
        src.Check(kInf + "/compl/Entrega/comHora", {T_(tpHor), T_(hProg)});
    }
    {
        auto node = o.inf()->Get_compl()->Get_ObsCont();
        // Get_ObsCont returns a single node, not a list, and the position [1] ties the comparison
        // to the first ObsCont of the document.
        src.Check(kInf + "/compl/ObsCont[1]", {A_(xCampo), T_(xTexto)});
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
        src.Check(kInf + "/emit/enderEmit",
                  {T_(xLgr), T_(nro), T_(xCpl), T_(xBairro), T_(cMun), T_(xMun), T_(CEP), T_(UF), T_(fone)});
    }
    {
        auto node = o.inf()->Get_rem();
        src.Check(kInf + "/rem", {T_(CNPJ), T_(IE), T_(xNome), T_(xFant), T_(fone), T_(email)});
        // The sender's documents: one list per kind, each counting only its own element name.
        ASSERT_EQ(node->Get_infNF()->Count(), 1);
        ASSERT_EQ(node->Get_infNFe()->Count(), 2);
        ASSERT_EQ(node->Get_infOutros()->Count(), 1);
    }
    {
        auto node = o.inf()->Get_rem()->Get_infNF()->Get_Item(0);
        // The path has no position: select_node takes the first match in document order, which is
        // what Get_Item(0) stands for.
        src.Check(kInf + "/rem/infNF", {T_(nRoma), T_(nPed), T_(mod), T_(serie), T_(nDoc), T_(dEmi), T_(vBC),
                                        T_(vICMS), T_(vBCST), T_(vST), T_(vProd), T_(vNF), T_(nCFOP), T_(nPeso),
                                        T_(PIN)});
    }
    {
        auto node = o.inf()->Get_rem()->Get_infNF()->Get_Item(0)->Get_locRet();
        src.Check(kInf + "/rem/infNF/locRet",
                  {T_(CNPJ), T_(xNome), T_(xLgr), T_(nro), T_(xCpl), T_(xBairro), T_(cMun), T_(xMun), T_(UF)});
    }
    for (int i = 0; i < 2; ++i) {
        auto node = o.inf()->Get_rem()->Get_infNFe()->Get_Item(i);
        // Each infNFe is compared with the element at its own position, so a list that returned
        // the same item twice, or the two in reverse order, would fail when their keys differ.
        src.Check(At(kInf + "/rem/infNFe", i), {T_(chave), T_(PIN)});
    }
    {
        auto node = o.inf()->Get_rem()->Get_infOutros()->Get_Item(0);
        src.Check(kInf + "/rem/infOutros", {T_(tpDoc), T_(descOutros), T_(nDoc), T_(dEmi), T_(vDocFisc)});
    }
    {
        auto node = o.inf()->Get_exped();
        src.Check(kInf + "/exped", {T_(CNPJ), T_(IE), T_(xNome), T_(fone), T_(email)});
    }
    {
        auto node = o.inf()->Get_receb();
        // The receiver is identified by CPF here while the dispatcher has a CNPJ. The test of the
        // alternatives exchanges the two, so that each party is read both ways.
        src.Check(kInf + "/receb", {T_(CPF), T_(IE), T_(xNome), T_(fone), T_(email)});
    }
    {
        auto node = o.inf()->Get_dest();
        src.Check(kInf + "/dest", {T_(CNPJ), T_(IE), T_(xNome), T_(fone), T_(ISUF), T_(email)});
    }
    {
        auto node = o.inf()->Get_dest()->Get_locEnt();
        src.Check(kInf + "/dest/locEnt",
                  {T_(CNPJ), T_(xNome), T_(xLgr), T_(nro), T_(xCpl), T_(xBairro), T_(cMun), T_(xMun), T_(UF)});
    }
}

TEST(CTe104Binding, ValuesTaxesCargoContainersBillingSubstitutionAndProtocol) {
    const Source src(kSub104);
    Opened o = OpenFixture(kSub104);
    const std::string norm = kInf + "/infCTeNorm";
    // Fetches the group anew at each call, from o held by reference. Blocks below that declare
    // their own node can therefore start from it without touching an outer node.
    auto infNorm = [&] { return o.inf()->Get_infCTeNorm(); };
    {
        auto node = o.inf()->Get_vPrest();
        src.Check(kInf + "/vPrest", {T_(vTPrest), T_(vRec)});
        ASSERT_EQ(node->Get_Comp()->Count(), 3);
        for (int i = 0; i < 3; ++i) {
            auto node = o.inf()->Get_vPrest()->Get_Comp()->Get_Item(i);
            src.Check(At(kInf + "/vPrest/Comp", i), {T_(xNome), T_(vComp)});
        }
    }
    {
        auto node = o.inf()->Get_imp();
        src.Check(kInf + "/imp", {T_(vTotTrib), T_(infAdFisco)});
    }
    {
        auto node = o.inf()->Get_imp()->Get_ICMS()->Get_ICMS20();
        // ICMS20 is the variant this fixture carries. ICMS00 and ICMS90 are read from the
        // complement CT-e, and the remaining ones from replaced texts in the test of the
        // alternatives.
        src.Check(kInf + "/imp/ICMS/ICMS20", {T_(CST), T_(pRedBC), T_(vBC), T_(pICMS), T_(vICMS)});
    }
    {
        auto node = infNorm()->Get_infCarga();
        src.Check(norm + "/infCarga", {T_(vCarga), T_(proPred), T_(xOutCat)});
        ASSERT_EQ(node->Get_infQ()->Count(), 2);
        for (int i = 0; i < 2; ++i) {
            auto node = infNorm()->Get_infCarga()->Get_infQ()->Get_Item(i);
            src.Check(At(norm + "/infCarga/infQ", i), {T_(cUnid), T_(tpMed), T_(qCarga)});
        }
    }
    {
        // Two containers, each with its own seal list; the second has none.
        ASSERT_EQ(infNorm()->Get_contQt()->Count(), 2);
        for (int i = 0; i < 2; ++i) {
            auto node = infNorm()->Get_contQt()->Get_Item(i);
            src.Check(At(norm + "/contQt", i), {T_(nCont), T_(dPrev)});
        }
        // The list belongs to the first container: Get_Item(0) here is contQt[1] in the path
        // below.
        auto seals = infNorm()->Get_contQt()->Get_Item(0)->Get_lacContQt();
        ASSERT_EQ(seals->Count(), 2);
        for (int i = 0; i < 2; ++i) {
            auto node = seals->Get_Item(i);
            src.Check(At(norm + "/contQt[1]/lacContQt", i), {T_(nLacre)});
        }
        EXPECT_EQ(infNorm()->Get_contQt()->Get_Item(1)->Get_lacContQt()->Count(), 0);
        // Writing a seal of one container changes that seal only.
        seals->Get_Item(1)->Set_nLacre(QStringLiteral("PR-000399"));
        EXPECT_EQ(seals->Get_Item(0)->Get_nLacre(), QStringLiteral("PR-000311"));
        EXPECT_EQ(seals->Get_Item(1)->Get_nLacre(), QStringLiteral("PR-000399"));
    }
    {
        // docAnt is a node and a list at once: Count and Get_emiDocAnt(i) are called on it
        // directly, with no list member in between as there is for contQt or seg.
        Ref<IXMLDocAnt> docAnt = infNorm()->Get_docAnt();
        ASSERT_EQ(docAnt->Count(), 1);
        {
            auto node = docAnt->Get_emiDocAnt(0);
            src.Check(norm + "/docAnt/emiDocAnt", {T_(CNPJ), T_(IE), T_(UF), T_(xNome)});
            ASSERT_EQ(node->Get_idDocAnt()->Count(), 2);
            // The first idDocAnt holds paper documents only and the second electronic ones only.
            // Asking each for the other kind shows that the two lists do not mix and that a
            // missing kind is an empty list, not an error.
            EXPECT_EQ(node->Get_idDocAnt()->Get_Item(0)->Get_idDocAntEle()->Count(), 0);
            EXPECT_EQ(node->Get_idDocAnt()->Get_Item(1)->Get_idDocAntPap()->Count(), 0);
        }
        {
            auto node = docAnt->Get_emiDocAnt(0)->Get_idDocAnt()->Get_Item(0)->Get_idDocAntPap()->Get_Item(0);
            src.Check(norm + "/docAnt/emiDocAnt/idDocAnt[1]/idDocAntPap",
                      {T_(tpDoc), T_(serie), T_(subser), T_(nDoc), T_(dEmi)});
        }
        {
            auto node = docAnt->Get_emiDocAnt(0)->Get_idDocAnt()->Get_Item(1)->Get_idDocAntEle()->Get_Item(0);
            src.Check(norm + "/docAnt/emiDocAnt/idDocAnt[2]/idDocAntEle", {T_(chave)});
        }
    }
    {
        ASSERT_EQ(infNorm()->Get_seg()->Count(), 1);
        auto node = infNorm()->Get_seg()->Get_Item(0);
        src.Check(norm + "/seg", {T_(respSeg), T_(xSeg), T_(nApol), T_(nAver), T_(vCarga)});
    }
    {
        auto node = infNorm()->Get_infModal();
        src.Check(norm + "/infModal", {A_(versaoModal)});
        Ref<IXMLNode> rodo = node->ChildNodes()->FindNode(QStringLiteral("rodo"));
        // GenericText calls into the node it is given without testing it, so a missing rodo has to
        // stop the test here.
        ASSERT_TRUE(rodo);
        EXPECT_EQ(GenericText(rodo, "RNTRC"), QStringLiteral("87654321"));
    }
    {
        // Only the first item is compared. The count is not asserted, and the path without a
        // position also selects the first match.
        auto node = infNorm()->Get_peri()->Get_Item(0);
        src.Check(norm + "/peri",
                  {T_(nONU), T_(xNomeAE), T_(xClaRisco), T_(grEmb), T_(qTotProd), T_(qVolTipo), T_(pontoFulgor)});
    }
    {
        auto node = infNorm()->Get_veicNovos()->Get_Item(0);
        src.Check(norm + "/veicNovos", {T_(chassi), T_(cCor), T_(xCor), T_(cMod), T_(vUnit), T_(vFrete)});
    }
    {
        auto cobr = infNorm()->Get_cobr();
        {
            auto node = cobr->Get_fat();
            src.Check(norm + "/cobr/fat", {T_(nFat), T_(vOrig), T_(vDesc), T_(vLiq)});
        }
        // The bills are siblings of fat under cobr, so the count of two also shows that the list
        // leaves fat out.
        ASSERT_EQ(cobr->Get_dup()->Count(), 2);
        for (int i = 0; i < 2; ++i) {
            auto node = cobr->Get_dup()->Get_Item(i);
            src.Check(At(norm + "/cobr/dup", i), {T_(nDup), T_(dVenc), T_(vDup)});
        }
        // The older mapping's way: fat and its vOrig by name through the generic access of cobr.
        EXPECT_EQ(GenericText(cobr->ChildNodes()->FindNode(QStringLiteral("fat")), "vOrig"), QStringLiteral("5230.00"));
    }
    {
        auto node = infNorm()->Get_infCteSub();
        src.Check(norm + "/infCteSub", {T_(chCte)});
    }
    {
        auto node = infNorm()->Get_infCteSub()->Get_tomaICMS()->Get_refNF();
        // The substituted document is given here as refNF with its single fields. The other forms,
        // refNFe and refCte by key and tomaNaoICMS, are read in the test of the alternatives.
        src.Check(norm + "/infCteSub/tomaICMS/refNF",
                  {T_(CNPJ), T_(mod), T_(serie), T_(subserie), T_(nro), T_(valor), T_(dEmi)});
    }
    {
        auto node = o.proc->Get_protCTe();
        src.Check("/cteProc/protCTe", {A_(versao)});
    }
    {
        auto node = o.proc->Get_protCTe()->Get_infProt();
        src.Check("/cteProc/protCTe/infProt", {A_(Id), T_(tpAmb), T_(verAplic), T_(chCTe), T_(dhRecbto), T_(nProt),
                                               T_(digVal), T_(cStat), T_(xMotivo)});
    }
    // Both signatures, in the XML Signature namespace, through this unit's own signature classes.
    Ref<IXMLSignatureType> sig = o.proc->Get_CTe()->Get_Signature();
    // The signatures are compared with literal text instead of through Source.
    EXPECT_EQ(sig->Get_SignedInfo()->Get_Reference()->Get_DigestValue(), QStringLiteral("dmVyc2FvMTA0ZGlnZXN0"));
    EXPECT_EQ(sig->Get_SignedInfo()->Get_Reference()->Get_Transforms()->Count(), 2);
    Ref<IXMLSignatureType> psig = o.proc->Get_protCTe()->Get_Signature();
    // The Id and the certificate text name the protocol, so reading the signature of the CT-e in
    // place of this one would fail.
    EXPECT_EQ(psig->Get_Id(), QStringLiteral("SigProt104"));
    EXPECT_EQ(psig->Get_KeyInfo()->Get_X509Data()->Get_X509Certificate(), QStringLiteral("MIIProt104"));
    // Both bindings declare an IXMLSignatureType, each in its own namespace. The equal names do
    // not make them one interface: a node of this unit does not answer to that of procCTe_v200.
    EXPECT_FALSE(Supports<procCTe_v200::IXMLSignatureType>(sig));
}

TEST(CTe104Binding, ComplementCTeWithItsOwnValuesAndTaxes) {
    const Source src(kComp104);
    Opened o = OpenFixture(kComp104);
    {
        auto node = o.inf()->Get_ide()->Get_toma03();
        // The taker is a bare code here, naming one of the parties, where the substitute CT-e
        // spells the taker out in toma4.
        src.Check(kInf + "/ide/toma03", {T_(toma)});
    }
    {
        auto node = o.inf()->Get_compl()->Get_Entrega()->Get_noPeriodo();
        src.Check(kInf + "/compl/Entrega/noPeriodo", {T_(tpPer), T_(dIni), T_(dFim)});
    }
    {
        auto node = o.inf()->Get_compl()->Get_Entrega()->Get_noInter();
        src.Check(kInf + "/compl/Entrega/noInter", {T_(tpHor), T_(hIni), T_(hFim)});
    }
    {
        auto node = o.inf()->Get_rem();
        src.Check(kInf + "/rem", {T_(CPF)});
        // A sender without electronic invoices gives a list with a count of 0. Callers can loop
        // over it without first testing for null.
        EXPECT_EQ(node->Get_infNFe()->Count(), 0);
    }
    {
        auto node = o.inf()->Get_dest()->Get_locEnt();
        // The delivery place is identified by CPF here and by CNPJ in the substitute CT-e, so the
        // two tests together cover both members.
        src.Check(kInf + "/dest/locEnt", {T_(CPF), T_(xNome)});
    }
    {
        auto node = o.inf()->Get_imp()->Get_ICMS()->Get_ICMS00();
        src.Check(kInf + "/imp/ICMS/ICMS00", {T_(CST), T_(vBC), T_(pICMS), T_(vICMS)});
    }
    // No value components: the list is empty and vTPrest is what the older mapping takes instead.
    EXPECT_EQ(o.inf()->Get_vPrest()->Get_Comp()->Count(), 0);
    // This total is also the single entry expected for the complement in the test of the older
    // mapping's paths, where it stands in for the missing components.
    EXPECT_EQ(o.inf()->Get_vPrest()->Get_vTPrest(), QStringLiteral("320.00"));
    const std::string comp = kInf + "/infCteComp";
    {
        auto node = o.inf()->Get_infCteComp();
        src.Check(comp, {T_(chave)});
    }
    {
        auto node = o.inf()->Get_infCteComp()->Get_vPresComp();
        src.Check(comp + "/vPresComp", {T_(vTPrest)});
        // compComp is the counterpart of Comp under vPrest. The count is asserted first because
        // the loop fetches both items by index.
        ASSERT_EQ(node->Get_compComp()->Count(), 2);
        for (int i = 0; i < 2; ++i) {
            auto node = o.inf()->Get_infCteComp()->Get_vPresComp()->Get_compComp()->Get_Item(i);
            src.Check(At(comp + "/vPresComp/compComp", i), {T_(xNome), T_(vComp)});
        }
    }
    {
        auto node = o.inf()->Get_infCteComp()->Get_impComp();
        src.Check(comp + "/impComp", {T_(vTotTrib), T_(infAdFisco)});
    }
    {
        // ICMSComp is bound by the ICMS choice class, the same as imp/ICMS.
        auto node = o.inf()->Get_infCteComp()->Get_impComp()->Get_ICMSComp()->Get_ICMS90();
        src.Check(comp + "/impComp/ICMSComp/ICMS90", {T_(CST), T_(pRedBC), T_(vBC), T_(pICMS), T_(vICMS), T_(vCred)});
    }
    // The complement has no normal group: reading it adds an empty one, whose lists are empty.
    EXPECT_EQ(o.inf()->Get_infCTeNorm()->Get_contQt()->Count(), 0);
    EXPECT_EQ(o.inf()->Get_infCTeNorm()->Get_docAnt()->Count(), 0);
    EXPECT_EQ(o.inf()->Get_infCTeNorm()->Get_infModal()->Get_versaoModal(), QString());
    // The result depends on the three reads above. Asking for the contQt list adds no element,
    // while Get_docAnt and Get_infModal each add theirs, in the order of the calls. Removing or
    // swapping one of those lines changes the names expected here.
    EXPECT_EQ(ElementNames(o.inf()->Get_infCTeNorm()), (QStringList{"docAnt", "infModal"}));
}

// The groups a document carries one of: each read from a variant of the substitute CT-e.
TEST(CTe104Binding, AlternativesOfTheLayoutEachInADocumentOfItsOwn) {
    // pattern is a regular expression run over the text of the substitute CT-e, and replacement
    // may put captured text back with \1 and \2. The strings returned by read must come in the
    // order of expected; an empty string there stands for the alternative that the variant does
    // not carry.
    struct Case {
        const char* name;
        const char* pattern;
        const char* replacement;
        std::function<QStringList(const Opened&)> read;
        QStringList expected;
    };
    // Replaced lets the dot match line ends, and .* is greedy, so a pattern reaches from its first
    // opening tag to the last closing one. That suits groups that occur once. <ICMS> with its
    // closing bracket does not match the start of <ICMS20>. A pattern that finds nothing is
    // reported by Replaced.
    const std::vector<Case> cases = {
        {"delivery without date and time", "<Entrega>.*</Entrega>",
         "<Entrega><semData><tpPer>0</tpPer></semData><semHora><tpHor>0</tpHor></semHora></Entrega>",
         [](const Opened& o) {
             // comData is asked for although the variant has none: the typed access still gives a
             // node, and its dProg is empty.
             auto e = o.inf()->Get_compl()->Get_Entrega();
             return QStringList{e->Get_semData()->Get_tpPer(), e->Get_semHora()->Get_tpHor(),
                                e->Get_comData()->Get_dProg()};
         },
         {"0", "0", ""}},
        {"ICMS45", "<ICMS>.*</ICMS>", "<ICMS><ICMS45><CST>41</CST></ICMS45></ICMS>",
         [](const Opened& o) { return QStringList{o.inf()->Get_imp()->Get_ICMS()->Get_ICMS45()->Get_CST()}; }, {"41"}},
        {"ICMS60", "<ICMS>.*</ICMS>",
         "<ICMS><ICMS60><CST>60</CST><vBCSTRet>5230.00</vBCSTRet><vICMSSTRet>627.60</vICMSSTRet>"
         "<pICMSSTRet>12.00</pICMSSTRet><vCred>104.60</vCred></ICMS60></ICMS>",
         [](const Opened& o) {
             // The figures agree with each other, 12.00 percent of 5230.00 being 627.60, but
             // nothing is calculated: each member has to come back as the text written above.
             auto g = o.inf()->Get_imp()->Get_ICMS()->Get_ICMS60();
             return QStringList{g->Get_CST(), g->Get_vBCSTRet(), g->Get_vICMSSTRet(), g->Get_pICMSSTRet(),
                                g->Get_vCred()};
         },
         {"60", "5230.00", "627.60", "12.00", "104.60"}},
        {"ICMSOutraUF", "<ICMS>.*</ICMS>",
         "<ICMS><ICMSOutraUF><CST>90</CST><pRedBCOutraUF>0.00</pRedBCOutraUF><vBCOutraUF>5230.00</vBCOutraUF>"
         "<pICMSOutraUF>7.00</pICMSOutraUF><vICMSOutraUF>366.10</vICMSOutraUF></ICMSOutraUF></ICMS>",
         [](const Opened& o) {
             // Each member of this group except CST carries the suffix OutraUF in its element
             // name, so its values cannot be read through the members of the other variants. Here
             // 7.00 percent of 5230.00 is 366.10.
             auto g = o.inf()->Get_imp()->Get_ICMS()->Get_ICMSOutraUF();
             return QStringList{g->Get_CST(), g->Get_pRedBCOutraUF(), g->Get_vBCOutraUF(), g->Get_pICMSOutraUF(),
                                g->Get_vICMSOutraUF()};
         },
         {"90", "0.00", "5230.00", "7.00", "366.10"}},
        {"ICMSSN", "<ICMS>.*</ICMS>", "<ICMS><ICMSSN><indSN>1</indSN></ICMSSN></ICMS>",
         [](const Opened& o) {
             // Get_ICMS00 on a document with ICMSSN returns a node whose CST is empty. The older
             // mapping's search for the variant in use relies on this.
             auto i = o.inf()->Get_imp()->Get_ICMS();
             return QStringList{i->Get_ICMSSN()->Get_indSN(), i->Get_ICMS00()->Get_CST()};
         },
         {"1", ""}},
        {"taker not an ICMS payer", "<tomaICMS>.*</tomaICMS>",
         "<tomaNaoICMS><refCteAnu>41100912345678000195570010000006981000006987</refCteAnu></tomaNaoICMS>",
         [](const Opened& o) {
             // chCte lies outside the replaced text, so its expected value is that of the fixture
             // itself. It shows that the exchange left the rest of infCteSub alone.
             auto s = o.inf()->Get_infCTeNorm()->Get_infCteSub();
             return QStringList{s->Get_chCte(), s->Get_tomaNaoICMS()->Get_refCteAnu(),
                                s->Get_tomaICMS()->Get_refNFe()};
         },
         {"41100912345678000195570010000006991000006994", "41100912345678000195570010000006981000006987", ""}},
        {"taker's documents by key", "<refNF>.*</refNF>",
         "<refNFe>41100920304050000160550020000088121000088127</refNFe>"
         "<refCte>41100920304050000160570010000000051000000050</refCte>",
         [](const Opened& o) {
             // One variant carries both keys side by side, which lets a single document test the
             // two members.
             auto t = o.inf()->Get_infCTeNorm()->Get_infCteSub()->Get_tomaICMS();
             return QStringList{t->Get_refNFe(), t->Get_refCte()};
         },
         {"41100920304050000160550020000088121000088127", "41100920304050000160570010000000051000000050"}},
        {"dispatcher by CPF, receiver by CNPJ", "<exped><CNPJ>40506070000182</CNPJ>(.*)<receb><CPF>55566677788</CPF>",
         "<exped><CPF>40450560677</CPF>\\1<receb><CNPJ>55566677000188</CNPJ>",
         [](const Opened& o) {
             // One pattern covers both parties: it runs from the CNPJ of exped to the CPF of
             // receb, and \1 puts the text between them back unchanged. It needs exped before
             // receb, and exactly these numbers in the fixture. The empty results show that the
             // former identifiers are gone.
             return QStringList{o.inf()->Get_exped()->Get_CPF(), o.inf()->Get_exped()->Get_CNPJ(),
                                o.inf()->Get_receb()->Get_CNPJ(), o.inf()->Get_receb()->Get_CPF()};
         },
         {"40450560677", "", "55566677000188", ""}},
        {"taker, pickup place and previous issuer by CPF",
         "<toma>4</toma><CNPJ>20304050000160</CNPJ>(.*)<locRet><CNPJ>30405060000252</CNPJ>(.*)"
         "<emiDocAnt><CNPJ>60708090000104</CNPJ>",
         "<toma>4</toma><CPF>50560670788</CPF>\\1<locRet><CPF>60670780899</CPF>\\2<emiDocAnt><CPF>70780890900</CPF>",
         [](const Opened& o) {
             // The three identifiers are exchanged in one pass, with \1 and \2 keeping what lies
             // between them. The pattern needs toma4, locRet and emiDocAnt in this order, and no
             // white space between the adjoining tags it names.
             return QStringList{o.inf()->Get_ide()->Get_toma4()->Get_CPF(),
                                o.inf()->Get_rem()->Get_infNF()->Get_Item(0)->Get_locRet()->Get_CPF(),
                                o.inf()->Get_infCTeNorm()->Get_docAnt()->Get_emiDocAnt(0)->Get_CPF(),
                                o.inf()->Get_ide()->Get_toma4()->Get_CNPJ()};
         },
         {"50560670788", "60670780899", "70780890900", ""}},
        {"annulment CT-e", "<infCTeNorm>.*</infCTeNorm>",
         "<infCteAnu><chCte>41100912345678000195570010000006991000006994</chCte><dEmi>2010-09-14</dEmi></infCteAnu>",
         [](const Opened& o) {
             // infCteAnu takes the place of infCTeNorm, directly under infCte, so it is read from
             // there.
             auto a = o.inf()->Get_infCteAnu();
             return QStringList{a->Get_chCte(), a->Get_dEmi()};
         },
         {"41100912345678000195570010000006991000006994", "2010-09-14"}},
    };
    // Each case starts from the unchanged fixture text and opens a document of its own, so no case
    // sees the replacement or the added nodes of another. EXPECT lets the remaining cases run
    // after a failure, and the trace tells which one it was.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Opened o = Open(Replaced(kSub104, QString::fromLatin1(c.pattern), QString::fromLatin1(c.replacement)));
        EXPECT_EQ(c.read(o), c.expected);
    }
}

// What the product mapping for the oldest layouts reads, on both fixtures.
TEST(CTe104Binding, TheOlderMappingsPaths) {
    // One row for each fixture, with the values that the steps of the loop must arrive at.
    // takerCNPJ may be empty when the party named by the code has no CNPJ.
    struct Case {
        QString fixture;
        QString id, cfop, serie, nCT, dhEmi;
        QString tomaCode;   // toma of toma03, or of toma4
        QString takerCNPJ;  // the party the code names, or toma4's own CNPJ
        QString emitCNPJ, destDoc;
        QStringList comps;  // xNome=vComp, or the total when there are no components
        QString icms;       // the variant whose first member is not empty
        QString vOrig;
    };
    // In the second row the code 3 leads to dest, which is identified by the CPF 77788899900. The
    // CNPJ of the taker is therefore expected to be empty while destDoc has the CPF.
    const std::vector<Case> cases = {
        {kSub104, "CTe41100912345678000195570010000007013000007012", "6352", "001", "000000701",
         "2010-09-14T09:12:45", "4", "20304050000160", "12345678000195", "50607080000193",
         {"FRETE PESO=4600.00", "PEDAGIO=380.00", "AD VALOREM=250.00"}, "ICMS20", "5230.00"},
        {kComp104, "CTe41101012345678000195570010000007221000007228", "6352", "001", "000000722",
         "2010-10-02T16:20:00", "3", "", "12345678000195", "77788899900", {"320.00"}, "ICMS00", "<absent>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture.toStdString());
        Opened o = OpenFixture(c.fixture);
        Ref<IXMLInfCte> inf = o.inf();
        Ref<IXMLIde> ide = inf->Get_ide();
        EXPECT_EQ((QStringList{inf->Get_Id(), ide->Get_CFOP(), ide->Get_serie(), ide->Get_nCT(), ide->Get_dhEmi()}),
                  (QStringList{c.id, c.cfop, c.serie, c.nCT, c.dhEmi}));
        // toma03 is tried first, and an empty code means that the taker is in toma4. The
        // substitute CT-e takes that way and gets code 4 with the CNPJ 20304050000160; the
        // complement has code 3 in toma03 and ends in the last branch, at dest.
        QString code = ide->Get_toma03()->Get_toma();
        QString taker;
        if (code.isEmpty()) {
            code = ide->Get_toma4()->Get_toma();
            taker = ide->Get_toma4()->Get_CNPJ();
        } else if (code == QLatin1String("0")) {
            taker = inf->Get_rem()->Get_CNPJ();
        } else if (code == QLatin1String("1")) {
            taker = inf->Get_exped()->Get_CNPJ();
        } else if (code == QLatin1String("2")) {
            taker = inf->Get_receb()->Get_CNPJ();
        } else {
            // This branch takes every code other than 0, 1 and 2, not just 3.
            taker = inf->Get_dest()->Get_CNPJ();
        }
        EXPECT_EQ(code, c.tomaCode);
        EXPECT_EQ(taker, c.takerCNPJ);
        EXPECT_EQ(inf->Get_emit()->Get_CNPJ(), c.emitCNPJ);
        QString dest = inf->Get_dest()->Get_CNPJ();
        // Falls back to the CPF when there is no CNPJ: 50607080000193 for the substitute CT-e,
        // 77788899900 for the complement.
        if (dest.isEmpty())
            dest = inf->Get_dest()->Get_CPF();
        EXPECT_EQ(dest, c.destDoc);
        QStringList comps;
        Ref<IXMLCompList> list = inf->Get_vPrest()->Get_Comp();
        // Gives entries such as FRETE PESO=4600.00, in document order, since QStringList compares
        // position by position. The three amounts of the substitute CT-e, 4600.00, 380.00 and
        // 250.00, add up to the 5230.00 expected for vOrig.
        for (int i = 0; i < list->Count(); ++i)
            comps << list->Get_Item(i)->Get_xNome() + "=" + list->Get_Item(i)->Get_vComp();
        if (comps.isEmpty())
            comps << inf->Get_vPrest()->Get_vTPrest();
        EXPECT_EQ(comps, c.comps);
        Ref<IXMLTImp> icms = inf->Get_imp()->Get_ICMS();
        QString variant;
        // The test is for an empty CST, not for a null node, because the getter returns a node for
        // an absent variant too. Only the two variants that the fixtures use are tried; another
        // one would leave the name empty.
        if (!icms->Get_ICMS00()->Get_CST().isEmpty())
            variant = "ICMS00";
        else if (!icms->Get_ICMS20()->Get_CST().isEmpty())
            variant = "ICMS20";
        EXPECT_EQ(variant, c.icms);
        Ref<IXMLNode> fat = inf->Get_infCTeNorm()->Get_cobr()->ChildNodes()->FindNode(QStringLiteral("fat"));
        // GenericText must not be given a null node, so a missing fat is turned into the same text
        // that it returns for a missing vOrig. The complement, which has no billing, ends in this
        // text either way.
        EXPECT_EQ(fat ? GenericText(fat, "vOrig") : QStringLiteral("<absent>"), c.vOrig);
    }
    // The mapping writes the taker code back; the read returns the written text.
    Opened o = OpenFixture(kComp104);
    // The fixture has 3 here. The next line walks down from the root again, so the new text must
    // have reached the document and not just the object that was written to.
    o.inf()->Get_ide()->Get_toma03()->Set_toma(QStringLiteral("0"));
    EXPECT_EQ(o.inf()->Get_ide()->Get_toma03()->Get_toma(), QStringLiteral("0"));
}

TEST(CTe104Binding, ListsOfTheSenderAndOtherLayoutsThroughThisUnit) {
    Opened o = OpenFixture(kSub104);
    Ref<IXMLRem> rem = o.inf()->Get_rem();
    // A list taken before the Add. The counts below are read through lists fetched again from rem,
    // which shows that the new item went into the document: 2 infNFe become 3 while the other
    // kinds keep theirs.
    Ref<IXMLInfNFeList> nfes = rem->Get_infNFe();
    Ref<IXMLInfNFe> added = nfes->Add();
    added->Set_chave(QStringLiteral("41100930405060000171550010000123471000123474"));
    EXPECT_EQ(rem->Get_infNFe()->Count(), 3);
    EXPECT_EQ(rem->Get_infNF()->Count(), 1);
    EXPECT_EQ(rem->Get_infOutros()->Count(), 1);
    // Looks at the element children of rem across all kinds, where the typed lists show just one
    // kind each.
    EXPECT_EQ(ElementNames(rem).last(), QStringLiteral("infNFe"));
    // locRet of a paper invoice and locEnt of dest are two places: a write through one changes that one.
    rem->Get_infNF()->Get_Item(0)->Get_locRet()->Set_xNome(QStringLiteral("ARMAZEM 15"));
    // The two places have element names in common, such as xNome, so the text of the fixture must
    // still be found here after the write to locRet.
    EXPECT_EQ(o.inf()->Get_dest()->Get_locEnt()->Get_xNome(), QStringLiteral("ENTREPOSTO PAULISTA - CAMARA 5"));
    // This unit's nodes are its own types.
    EXPECT_FALSE(Supports<procCTe_v200::IXMLInfCte>(o.inf()));
    // Supports answers with false for a foreign interface, while IntfCast throws. The cast
    // therefore runs inside ErrorOf, which returns the message of the exception.
    EXPECT_EQ(ErrorOf([&] { IntfCast<procCTe_v200::IXMLRem>(rem); }), QStringLiteral("Interface not supported"));

    // A CT-e 2.00 read through this unit: its documents under infCTeNorm/infDoc have no member here,
    // and the sender's lists are empty.
    Opened v2 = OpenFixture(QStringLiteral("cte/cte200_rodoviario_nfe.xml"));
    // Opening succeeds although the layout is another one: the value of versao is not checked,
    // only handed on.
    EXPECT_EQ(v2.proc->Get_versao(), QStringLiteral("2.00"));
    EXPECT_EQ(v2.inf()->Get_rem()->Get_infNFe()->Count(), 0);
    EXPECT_EQ(v2.inf()->Get_infCTeNorm()->Get_contQt()->Count(), 0);
    // What this unit has no member for stays in the tree and can be reached by name.
    EXPECT_TRUE(v2.inf()->Get_infCTeNorm()->ChildNodes()->FindNode(QStringLiteral("infDoc")));

    // A bare CTe without the processing wrapper is not a cteProc.
    Ref<IXMLDocument> bare = ReaderDocument(
        Replaced(kSub104, QStringLiteral("^.*(<CTe xmlns.*</CTe>).*$"), QStringLiteral("\\1")));
    // The pattern above keeps the CTe element alone, so the root is no longer cteProc. GetcteProc
    // is called inside the lambda, not through Open, so that ErrorOf can catch what it throws.
    EXPECT_EQ(ErrorOf([&] { GetcteProc(bare); }), QStringLiteral("Interface not supported"));
}

} // namespace bindings_cte_procCTe_v104_test
