// Reading authorized NF-e 4.00 documents through the procNFe_v400 binding, as the import reads them:
// documents with node auto-creation on and white space preserved.
#include "bindings/procNFe_v400.h"
#include "test_support.h"

#include <QFile>
#include <gtest/gtest.h>
#include "tests/support/qstring_print.h"

// Named apart from the other sources of this program, which keep helpers of the same names.
namespace bindings_nfe400_test {

using namespace korvel;
using namespace procNFe_v400;

namespace othersig {
// A second signature set, as another unit declares it: a type of its own.
KXML_SIGNATURE_INTERFACES()
KXML_SIGNATURE_CLASSES()
}  // namespace othersig

namespace {

// Fixture paths are relative to what test::fixturePath resolves. Several tests edit the goods text
// by exact string matches such as "<emit>" or "<nItemPed>10</nItemPed>" before parsing, so
// reformatting that file can break them even when its data stays the same.
const QString kGoods = QStringLiteral("nfe/nfe400_goods_icms.xml");
const QString kDevolution = QStringLiteral("nfe/nfe400_devolution_references.xml");
const QString kRural = QStringLiteral("nfe/nfe400_rural_producer_cpf.xml");

// A failed open is recorded as a non-fatal failure. The function then still returns, with an empty
// string, so later failures in the same test may only be consequences of the missing file.
QString FixtureText(const QString& name) {
    QFile f(test::fixturePath(name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
    // The bytes are decoded as UTF-8 here, so the parser receives a QString and the tests can
    // search and replace in the text before it is parsed.
    return QString::fromUtf8(f.readAll());
}

// The readers' document: auto-create, indentation, prefixes and namespace declarations; white space kept.
Ref<IXMLDocument> ReaderDocument(const QString& xml) {
    Ref<IXMLDocument> doc = NewXMLDocument();
    doc->SetOptions(doNodeAutoCreate | doNodeAutoIndent | doAutoPrefix | doNamespaceDecl);
    // Set before the load, because white space is kept or dropped while parsing.
    // InsertCountsEveryChildNodeOfTheOwner computes child indexes that include the indentation
    // text nodes this option keeps.
    doc->SetParseOptions(poPreserveWhiteSpace);
    doc->LoadFromXML(xml);
    return doc;
}

// Each call parses the fixture afresh, so a test may write to its tree, or have reads add nodes to
// it, without affecting another test. The caller gets just the root binding. The local reference
// to the document ends here, and the tests rely on the bindings keeping the tree usable.
Ref<IXMLTNfeProc> Open(const QString& fixture) { return GetnfeProc(ReaderDocument(FixtureText(fixture))); }

// Runs the callable once and turns the outcome into text, so that one EXPECT_EQ checks both that
// an error was raised and its exact message. An exception not derived from Exception passes
// through to the test framework.
template <class F>
QString ErrorOf(F&& f) {
    try {
        f();
    } catch (const Exception& e) {
        return e.Message();
    }
    // A marker instead of an empty string, so a call that wrongly succeeds shows up in the failure
    // output and cannot be confused with an exception whose message is empty.
    return QStringLiteral("<no error>");
}

// Names of the element children of a node, in document order.
QStringList ElementNames(const Ref<IXMLNode>& node) {
    // Skips text nodes, so positions in the result count elements alone and differ from indexes
    // into ChildNodes. The tests use it to see which elements a read has added and where, since
    // looking at the list adds none itself.
    QStringList names;
    Ref<IXMLNodeList> kids = node->ChildNodes();
    for (int i = 0; i < kids->Count(); ++i)
        if (kids->Get(i)->NodeType() == TNodeType::ntElement)
            names << kids->Get(i)->NodeName();
    return names;
}

// Pastes the member name onto Get_ and prints it on failure. The getter really runs: with
// auto-create on, checking an absent element against "" also adds that element to the tree, so the
// order of such checks decides the order of the added nodes. The expected value is taken as UTF-8.
#define EXPECT_MEMBER(obj, member, value) EXPECT_EQ((obj)->Get_##member(), QString::fromUtf8(value)) << #member

}  // namespace

// Covers attributes of the envelope and of infNFe, plus a sibling group of infNFe. The later lines
// check object identity and that a write stays confined to its target.
TEST(NFe400Binding, RootEnvelopeAndSupplementaryInformation) {
    Ref<IXMLTNfeProc> proc = Open(kGoods);
    EXPECT_MEMBER(proc, versao, "4.00");
    Ref<IXMLInfNFe> inf = proc->Get_NFe()->Get_infNFe();
    EXPECT_MEMBER(inf, versao, "4.00");
    EXPECT_MEMBER(inf, Id, "NFe41240907392814000163550010000482131039172544");
    Ref<IXMLInfNFeSupl> supl = proc->Get_NFe()->Get_infNFeSupl();
    EXPECT_MEMBER(supl, qrCode,
                  "https://www.fazenda.pr.gov.br/nfce/qrcode?p=41240907392814000163550010000482131039172544|2|1|1|A1B2C3");
    EXPECT_MEMBER(supl, urlChave, "http://www.fazenda.pr.gov.br/nfce/consulta");
    // The same element gives the same object; writing an attribute changes only the attribute.
    EXPECT_EQ(proc->Get_NFe()->Get_infNFe().get(), inf.get());
    inf->Set_Id(QStringLiteral("NFe0"));
    EXPECT_MEMBER(inf, Id, "NFe0");
    EXPECT_MEMBER(inf, versao, "4.00");
    // Reads a child element after the attribute write, to show that the content of infNFe is still
    // reachable through the same object.
    EXPECT_MEMBER(inf->Get_ide(), nNF, "48213");
}

// Binding the root requires both the right element name and the right namespace. Each case breaks
// one or both of these, and all must fail with the same message.
TEST(NFe400Binding, WrongRootFailsWithTheInterfaceError) {
    const QString goods = FixtureText(kGoods);
    // The search is case-sensitive and includes the trailing space, so it finds the NFe start tag
    // and not nfeProc or a longer name that begins with NFe.
    const int nfeStart = goods.indexOf(QStringLiteral("<NFe "));
    // The 6 is the length of "</NFe>", which moves the end past the closing tag. The slice taken
    // below is therefore the whole NFe element, without its envelope.
    const int nfeEnd = goods.indexOf(QStringLiteral("</NFe>")) + 6;
    struct Case {
        const char* label;
        QString xml;
    } cases[] = {
        {"a bare NFe", goods.mid(nfeStart, nfeEnd - nfeStart)},
        {"nfeProc without namespace",
         QString(goods).replace(QStringLiteral("<nfeProc xmlns=\"http://www.portalfiscal.inf.br/nfe\""), QStringLiteral("<nfeProc"))},
        {"another document", QStringLiteral("<cteProc xmlns=\"http://www.portalfiscal.inf.br/cte\" versao=\"3.00\"/>")},
    };
    // The label is printed on failure, since all cases expect the same message and could not be
    // told apart otherwise.
    for (const Case& c : cases) {
        // Parsed outside the checked lambda, so the expected error can come from the binding call
        // alone and not from loading the text.
        Ref<IXMLDocument> doc = ReaderDocument(c.xml);
        EXPECT_EQ(ErrorOf([&] { GetnfeProc(doc); }), QStringLiteral("Interface not supported")) << c.label;
    }
    // The namespace name matches without regard to case.
    QString upper = QString(goods).replace(QStringLiteral("<nfeProc xmlns=\"http://www.portalfiscal.inf.br/nfe\""),
                                           QStringLiteral("<nfeProc xmlns=\"HTTP://WWW.PORTALFISCAL.INF.BR/NFE\""));
    EXPECT_MEMBER(GetnfeProc(ReaderDocument(upper)), versao, "4.00");

    // An empty, inactive document gets a new nfeProc root in the NF-e namespace.
    Ref<IXMLDocument> empty = NewXMLDocument();
    // This document is made without ReaderDocument, so it has neither its options nor any text
    // loaded. Binding must create the root here, whereas a loaded document with a wrong root was
    // refused above.
    Ref<IXMLTNfeProc> root = GetnfeProc(empty);
    EXPECT_MEMBER(root, versao, "");
    EXPECT_EQ(root->NamespaceURI(), QString::fromLatin1(TargetNamespace));
    // Binding again builds new objects; the earlier ones still read the same document.
    Ref<IXMLTNfeProc> again = GetnfeProc(empty);
    // Contrast this with the child getters, which return the same object for the same element.
    // Code that compares root bindings by pointer cannot rely on that when GetnfeProc is called
    // twice.
    EXPECT_NE(again.get(), root.get());
    // Written through the first root and read through the second, which proves that both stand on
    // one element and that neither holds a copy of the attribute.
    root->Set_versao(QStringLiteral("4.00"));
    EXPECT_MEMBER(again, versao, "4.00");
}

// Values are compared as the text in the file, with no conversion to numbers or dates, so
// "03917254" keeps its leading zero and the times keep their offset.
TEST(NFe400Binding, Identification) {
    Ref<IXMLIde> ide = Open(kGoods)->Get_NFe()->Get_infNFe()->Get_ide();
    EXPECT_MEMBER(ide, cUF, "41");
    EXPECT_MEMBER(ide, cNF, "03917254");
    EXPECT_MEMBER(ide, natOp, "VENDA DE MERCADORIA ADQUIRIDA DE TERCEIROS");
    EXPECT_MEMBER(ide, mod, "55");
    EXPECT_MEMBER(ide, serie, "1");
    EXPECT_MEMBER(ide, nNF, "48213");
    EXPECT_MEMBER(ide, dhEmi, "2024-09-17T08:41:05-03:00");
    EXPECT_MEMBER(ide, dhSaiEnt, "2024-09-17T10:00:00-03:00");
    EXPECT_MEMBER(ide, tpNF, "1");
    EXPECT_MEMBER(ide, idDest, "2");
    EXPECT_MEMBER(ide, cMunFG, "4106902");
    EXPECT_MEMBER(ide, tpImp, "1");
    EXPECT_MEMBER(ide, tpEmis, "1");
    EXPECT_MEMBER(ide, cDV, "4");
    EXPECT_MEMBER(ide, tpAmb, "1");
    EXPECT_MEMBER(ide, finNFe, "1");
    EXPECT_MEMBER(ide, indFinal, "0");
    EXPECT_MEMBER(ide, indPres, "9");
    EXPECT_MEMBER(ide, procEmi, "0");
    EXPECT_MEMBER(ide, verProc, "SisFat 5.12.3");
    // No references: the count creates nothing; the absent contingency members read empty, added last.
    const int children = ide->ChildNodes()->Count();
    // Repeating members return a list, and an empty list is a normal answer. Single members behave
    // differently: reading an absent one adds it, as the next checks show.
    EXPECT_EQ(ide->Get_NFref()->Count(), 0);
    EXPECT_EQ(ide->ChildNodes()->Count(), children);
    EXPECT_MEMBER(ide, dhCont, "");
    EXPECT_MEMBER(ide, xJust, "");
    // The fixture's ide has 20 child elements, the ones read above, at positions 0 to 19. The two
    // created by reading follow at 20 and 21, in the order in which they were read.
    EXPECT_EQ(ElementNames(ide).mid(20), QStringList({"dhCont", "xJust"}));

    // Leading zeros and the contingency pair as written.
    Ref<IXMLIde> dev = Open(kDevolution)->Get_NFe()->Get_infNFe()->Get_ide();
    EXPECT_MEMBER(dev, serie, "003");
    EXPECT_MEMBER(dev, nNF, "0007711");
    EXPECT_MEMBER(dev, cNF, "00420013");
    EXPECT_MEMBER(dev, finNFe, "4");
    EXPECT_MEMBER(dev, dhCont, "2024-10-03T13:55:00-03:00");
    EXPECT_MEMBER(dev, xJust, "SEFAZ AUTORIZADORA INDISPONIVEL - CONTINGENCIA SVC");
}

// Each entry of the list carries a different kind of reference, in the order NF-e key, refNF,
// refNFP, refCTe, refECF. The test reads the matching member of each entry.
TEST(NFe400Binding, ReferencedDocuments) {
    Ref<IXMLNFrefList> refs = Open(kDevolution)->Get_NFe()->Get_infNFe()->Get_ide()->Get_NFref();
    // Fatal on purpose: with a shorter list the indexed reads below would throw and hide the real
    // cause.
    ASSERT_EQ(refs->Count(), 5);
    EXPECT_MEMBER(refs->Get_Item(0), refNFe, "41240907392814000163550010000482131039172544");
    Ref<IXMLRefNF> nf = refs->Get_Item(1)->Get_refNF();
    EXPECT_MEMBER(nf, cUF, "35");
    EXPECT_MEMBER(nf, AAMM, "2312");
    EXPECT_MEMBER(nf, CNPJ, "00123456000191");
    EXPECT_MEMBER(nf, mod, "01");
    EXPECT_MEMBER(nf, serie, "0");
    EXPECT_MEMBER(nf, nNF, "000912");
    Ref<IXMLRefNFP> nfp = refs->Get_Item(2)->Get_refNFP();
    EXPECT_MEMBER(nfp, cUF, "43");
    EXPECT_MEMBER(nfp, AAMM, "2409");
    // The producer is identified by CPF here, so CNPJ is absent. Reading it gives "" and leaves an
    // empty CNPJ element in this entry of the tree.
    EXPECT_MEMBER(nfp, CNPJ, "");
    EXPECT_MEMBER(nfp, CPF, "00412345678");
    EXPECT_MEMBER(nfp, IE, "1230004567");
    EXPECT_MEMBER(nfp, mod, "04");
    EXPECT_MEMBER(nfp, serie, "0");
    EXPECT_MEMBER(nfp, nNF, "004412");
    EXPECT_MEMBER(refs->Get_Item(3), refCTe, "43241008765432000190570010000123451000123456");
    Ref<IXMLRefECF> ecf = refs->Get_Item(4)->Get_refECF();
    EXPECT_MEMBER(ecf, mod, "2D");
    EXPECT_MEMBER(ecf, nECF, "004");
    EXPECT_MEMBER(ecf, nCOO, "018832");
    // Valid indexes are 0 to 4, so 5, equal to the count, is the first one refused. The message
    // carries the index that was asked for.
    EXPECT_EQ(ErrorOf([&] { refs->Get_Item(5); }), QStringLiteral("List index out of bounds (5)"));

    // Another alternative of a reference reads empty and is added to that reference, no error.
    Ref<IXMLNFref> first = refs->Get_Item(0);
    EXPECT_MEMBER(first->Get_refNF(), nNF, "");
    EXPECT_MEMBER(first->Get_refECF(), nCOO, "");
    // refNF and refECF were appended by the two reads above, after the refNFe that was already
    // there. The nNF and nCOO elements sit one level deeper and so are not listed.
    EXPECT_EQ(ElementNames(first), QStringList({"refNFe", "refNF", "refECF"}));
    // The count stays at 5 because the new elements were added inside the first NFref, not beside
    // it under ide.
    EXPECT_EQ(refs->Count(), 5);
}

// Walks the parties and addresses of one invoice. Only infNFe is held, as the bindings above it in
// the chain are temporaries that end with the first statement.
TEST(NFe400Binding, EmitterRecipientAndPlaces) {
    Ref<IXMLInfNFe> inf = Open(kGoods)->Get_NFe()->Get_infNFe();
    Ref<IXMLEmit> emitter = inf->Get_emit();
    EXPECT_MEMBER(emitter, CNPJ, "07392814000163");
    EXPECT_MEMBER(emitter, xNome, "EMBALAGENS E INSUMOS SERRA AZUL LTDA");
    // The trailing space is part of the expected value: text is handed over untrimmed, so a caller
    // that wants trimmed names must do it itself.
    EXPECT_MEMBER(emitter, xFant, "SERRA AZUL ");
    EXPECT_MEMBER(emitter, IE, "9044016688");
    EXPECT_MEMBER(emitter, IEST, "0123456789");
    EXPECT_MEMBER(emitter, IM, "00417");
    EXPECT_MEMBER(emitter, CNAE, "2222600");
    EXPECT_MEMBER(emitter, CRT, "3");
    Ref<IXMLTEnderEmi> ender = emitter->Get_enderEmit();
    EXPECT_MEMBER(ender, xLgr, "RODOVIA BR 277");
    EXPECT_MEMBER(ender, nro, "KM 112");
    EXPECT_MEMBER(ender, xCpl, "GALPAO 3");
    EXPECT_MEMBER(ender, xBairro, "CIDADE INDUSTRIAL");
    EXPECT_MEMBER(ender, cMun, "4106902");
    EXPECT_MEMBER(ender, xMun, "Curitiba");
    EXPECT_MEMBER(ender, UF, "PR");
    EXPECT_MEMBER(ender, CEP, "81460000");
    EXPECT_MEMBER(ender, cPais, "1058");
    EXPECT_MEMBER(ender, xPais, "BRASIL");
    EXPECT_MEMBER(ender, fone, "4133344455");
    // The two address types are types of their own.
    EXPECT_FALSE(Supports<IXMLTEndereco>(Ref<IXMLNode>(ender)));

    Ref<IXMLDest> dest = inf->Get_dest();
    EXPECT_MEMBER(dest, CNPJ, "02917443000130");
    EXPECT_MEMBER(dest, xNome, "FRIGORIFICO VALE DO TAQUARI S.A.");
    EXPECT_MEMBER(dest, indIEDest, "1");
    EXPECT_MEMBER(dest, IE, "0960012345");
    EXPECT_MEMBER(dest, email, "nfe.entrada@valetaquari.com.br");
    Ref<IXMLTEndereco> enderDest = dest->Get_enderDest();
    EXPECT_MEMBER(enderDest, xLgr, "ESTRADA MUNICIPAL LINHA SAO JOAO");
    EXPECT_MEMBER(enderDest, nro, "S/N");
    EXPECT_MEMBER(enderDest, xMun, "Lajeado");
    EXPECT_MEMBER(enderDest, UF, "RS");
    EXPECT_MEMBER(enderDest, CEP, "95900000");
    EXPECT_MEMBER(enderDest, fone, "5137141000");
    // Checks the other direction as well. Both addresses have members of the same names, but a
    // node bound as one type cannot be queried as the other.
    EXPECT_FALSE(Supports<IXMLTEnderEmi>(Ref<IXMLNode>(enderDest)));

    // Pick-up and delivery: one type, two nodes, each its own element.
    Ref<IXMLTLocal> retirada = inf->Get_retirada();
    Ref<IXMLTLocal> entrega = inf->Get_entrega();
    // Two different objects of the same type. If both getters matched the same element, the CNPJ
    // values below, which differ between pick-up and delivery, would come out equal.
    EXPECT_NE(retirada.get(), entrega.get());
    EXPECT_MEMBER(retirada, CNPJ, "07392814000163");
    EXPECT_MEMBER(retirada, xLgr, "RUA DAS INDUSTRIAS");
    EXPECT_MEMBER(retirada, nro, "900");
    EXPECT_MEMBER(retirada, xBairro, "CIC");
    EXPECT_MEMBER(retirada, cMun, "4106902");
    EXPECT_MEMBER(entrega, CNPJ, "02917443000211");
    EXPECT_MEMBER(entrega, xCpl, "DOCA 7");
    EXPECT_MEMBER(entrega, xMun, "Lajeado");
    EXPECT_MEMBER(entrega, UF, "RS");
    // autXML repeats; the member reaches the first.
    EXPECT_MEMBER(inf->Get_autXML(), CNPJ, "11223344000155");

    // No avulsa in this invoice: an empty bound node is appended as the last child of infNFe.
    Ref<IXMLAvulsa> avulsa = inf->Get_avulsa();
    EXPECT_MEMBER(avulsa, xOrgao, "");
    EXPECT_MEMBER(avulsa, dPag, "");
    EXPECT_EQ(ElementNames(inf).last(), QStringLiteral("avulsa"));
    // Just the members that were read exist in the new node, in the order of reading. Creating
    // avulsa does not fill it with its other members.
    EXPECT_EQ(ElementNames(avulsa), QStringList({"xOrgao", "dPag"}));
}

// Same structure as the goods invoice, but with the CPF alternative for the parties and a filled
// avulsa group, which the goods fixture lacks.
TEST(NFe400Binding, RuralProducerWithCpf) {
    Ref<IXMLInfNFe> inf = Open(kRural)->Get_NFe()->Get_infNFe();
    Ref<IXMLEmit> emitter = inf->Get_emit();
    EXPECT_MEMBER(emitter, CPF, "00412345678");
    EXPECT_MEMBER(emitter, CNPJ, "");
    // Relies on the CNPJ read just above, which appended the empty element at the end of emit and
    // not next to CPF. Reading another absent member of emit in between would make that one the
    // last.
    EXPECT_EQ(ElementNames(emitter).last(), QStringLiteral("CNPJ"));
    EXPECT_MEMBER(emitter, xNome, "JOAO CARLOS WEBER E OUTRO");
    EXPECT_MEMBER(emitter->Get_enderEmit(), xMun, "S\u00e3o Louren\u00e7o do Sul");
    EXPECT_MEMBER(emitter->Get_enderEmit(), fone, "53991234567");
    Ref<IXMLAvulsa> avulsa = inf->Get_avulsa();
    EXPECT_MEMBER(avulsa, CNPJ, "87958674000181");
    EXPECT_MEMBER(avulsa, xOrgao, "SECRETARIA DA FAZENDA RS");
    EXPECT_MEMBER(avulsa, matr, "0031415");
    EXPECT_MEMBER(avulsa, xAgente, "ANA PAULA KLEIN");
    EXPECT_MEMBER(avulsa, fone, "5132141000");
    EXPECT_MEMBER(avulsa, UF, "RS");
    EXPECT_MEMBER(avulsa, nDAR, "0004412");
    EXPECT_MEMBER(avulsa, dEmi, "2024-11-05");
    EXPECT_MEMBER(avulsa, vDAR, "0.00");
    EXPECT_MEMBER(avulsa, repEmi, "AGENCIA FAZENDARIA PELOTAS");
    EXPECT_MEMBER(avulsa, dPag, "2024-11-05");
    EXPECT_MEMBER(inf->Get_retirada(), CPF, "00412345678");
    EXPECT_MEMBER(inf->Get_retirada(), CNPJ, "");
    EXPECT_MEMBER(inf->Get_autXML(), CPF, "98765432100");
    EXPECT_MEMBER(inf->Get_autXML(), CNPJ, "");
    // No enderDest fone in this document: the address reads it empty.
    EXPECT_MEMBER(inf->Get_dest()->Get_enderDest(), fone, "");
    EXPECT_EQ(inf->Get_det()->Count(), 2);
    // List indexes start at 0, so Get_Item(1) is the second of the two items.
    EXPECT_MEMBER(inf->Get_det()->Get_Item(1)->Get_prod(), qCom, "7.0000");
    EXPECT_MEMBER(inf->Get_det()->Get_Item(1), infAdProd, "GTA SERIE D N. 00123452 - BRINCOS SISBOV NO ANEXO");
}

// Covers the item list and its nested lists: indexing, identity of the list objects, appending,
// and reading groups that an item does not have.
TEST(NFe400Binding, ItemsAndProductData) {
    Ref<IXMLInfNFe> inf = Open(kGoods)->Get_NFe()->Get_infNFe();
    Ref<IXMLDetList> det = inf->Get_det();
    ASSERT_EQ(det->Count(), 11);
    // The nItem attribute counts from 1 while the list counts from 0, so item i must carry i + 1.
    // This also shows that the list keeps document order.
    for (int i = 0; i < det->Count(); ++i)
        EXPECT_EQ(det->Get_Item(i)->Get_nItem(), QString::number(i + 1));
    EXPECT_EQ(ErrorOf([&] { det->Get_Item(11); }), QStringLiteral("List index out of bounds (11)"));
    // Asking again returns the same list object, so a list may be held or fetched anew with the
    // same effect. The NVE and rastro lists are checked for the same below.
    EXPECT_EQ(inf->Get_det().get(), det.get());

    Ref<IXMLDet> item = det->Get_Item(0);
    EXPECT_MEMBER(item, infAdProd, "LOTE CONFORME RASTRO  ");
    Ref<IXMLProd> prod = item->Get_prod();
    EXPECT_MEMBER(prod, cProd, "000120");
    EXPECT_MEMBER(prod, cEAN, "7891234500017");
    EXPECT_MEMBER(prod, xProd, "BANDEJA EPS 22X15 BRANCA");
    EXPECT_MEMBER(prod, NCM, "39241000");
    EXPECT_MEMBER(prod, CEST, "2802500");
    EXPECT_MEMBER(prod, indEscala, "S");
    EXPECT_MEMBER(prod, CFOP, "6101");
    EXPECT_MEMBER(prod, uCom, "CX");
    EXPECT_MEMBER(prod, qCom, "46.0000");
    EXPECT_MEMBER(prod, vUnCom, "40.0000000000");
    EXPECT_MEMBER(prod, vProd, "1840.00");
    EXPECT_MEMBER(prod, cEANTrib, "7891234500017");
    EXPECT_MEMBER(prod, uTrib, "CX");
    EXPECT_MEMBER(prod, qTrib, "46.0000");
    EXPECT_MEMBER(prod, vUnTrib, "40.0000000000");
    EXPECT_MEMBER(prod, indTot, "1");
    EXPECT_MEMBER(prod, xPed, "PC-88412");
    EXPECT_MEMBER(prod, nItemPed, "10");

    Ref<IXMLNVEList> nve = prod->Get_NVE();
    ASSERT_EQ(nve->Count(), 2);
    // NVE is a repeating element of plain text, so its list yields the string itself, where the
    // other lists yield a bound node.
    EXPECT_EQ(nve->Get_Item(1), QStringLiteral("AB0002"));
    EXPECT_EQ(prod->Get_NVE().get(), nve.get());
    Ref<IXMLRastroList> rastro = prod->Get_rastro();
    ASSERT_EQ(rastro->Count(), 2);
    Ref<IXMLRastro> second = rastro->Get_Item(1);
    EXPECT_MEMBER(second, nLote, "L2409-02");
    EXPECT_MEMBER(second, qLote, "26.000");
    EXPECT_MEMBER(second, dFab, "2024-09-05");
    EXPECT_MEMBER(second, dVal, "2026-09-05");
    EXPECT_MEMBER(second, cAgreg, "77");
    EXPECT_EQ(prod->Get_rastro().get(), rastro.get());
    // Add creates the element, binds it and returns it. The list held since before the call sees
    // the new entry at once, hence the count of 3 next.
    rastro->Add()->Set_nLote(QStringLiteral("L2409-03"));
    EXPECT_EQ(rastro->Count(), 3);
    // The new rastro stands after every other child of prod rather than beside the two existing
    // ones, because Add appends at the end of the owner. Code that needs a certain element order
    // has to use a position instead.
    EXPECT_EQ(ElementNames(prod).last(), QStringLiteral("rastro"));
    EXPECT_EQ(prod->Get_detExport()->Count(), 0);
    EXPECT_EQ(prod->Get_arma()->Count(), 0);
    // Writing one of several same-named members leaves the others alone.
    second->Set_nLote(QStringLiteral("L-X"));
    EXPECT_MEMBER(rastro->Get_Item(0), nLote, "L2409-01");

    // The import item: the first DI with its first adi; the other groups of the choice read empty.
    Ref<IXMLProd> imported = det->Get_Item(8)->Get_prod();
    Ref<IXMLDI> di = imported->Get_DI();
    EXPECT_MEMBER(di, nDI, "2412345678");
    EXPECT_MEMBER(di, dDI, "2024-08-20");
    EXPECT_MEMBER(di, xLocDesemb, "PARANAGUA");
    EXPECT_MEMBER(di, UFDesemb, "PR");
    EXPECT_MEMBER(di, dDesemb, "2024-08-26");
    EXPECT_MEMBER(di, tpViaTransp, "1");
    EXPECT_MEMBER(di, vAFRMM, "118.40");
    EXPECT_MEMBER(di, tpIntermedio, "1");
    EXPECT_MEMBER(di, cExportador, "SOLINGEN-44");
    Ref<IXMLAdi> adi = di->Get_adi();
    EXPECT_MEMBER(adi, nAdicao, "1");
    EXPECT_MEMBER(adi, nSeqAdic, "1");
    EXPECT_MEMBER(adi, cFabricante, "FAB-DE-0091");
    EXPECT_MEMBER(adi, vDescDI, "0.00");
    EXPECT_MEMBER(adi, nDraw, "");
    EXPECT_MEMBER(imported->Get_veicProd(), chassi, "");
    EXPECT_MEMBER(imported->Get_med(), vPMC, "");
    // Two levels are created by one expression: comb under prod, then CIDE under comb. That is why
    // CIDE does not appear in the list checked next.
    EXPECT_MEMBER(imported->Get_comb()->Get_CIDE(), vCIDE, "");
    // The three reads above appended these groups, in that order, as the last children of prod. A
    // read of another absent prod member placed before this line would shift the tail.
    EXPECT_EQ(ElementNames(imported).mid(ElementNames(imported).size() - 3), QStringList({"veicProd", "med", "comb"}));
}

// Since auto-create turns a wrong element name into an empty string and not an error, the
// non-empty expected values are what prove that each member is bound to its element.
TEST(NFe400Binding, ProductDetailGroups) {
    // A product carrying every detail group once, written into the first item of a real document.
    QString xml = FixtureText(kGoods).replace(
        QStringLiteral("<nItemPed>10</nItemPed>"),
        QStringLiteral("<nItemPed>10</nItemPed><nFCI>B01F70AF-10BF-4B1F-848C-65FF57F616FE</nFCI>"
                       "<detExport><nDraw>20241234567</nDraw><exportInd><nRE>240012345678</nRE>"
                       "<chNFe>41240907392814000163550010000482131039172544</chNFe><qExport>46.0000</qExport></exportInd></detExport>"
                       "<veicProd><tpOp>1</tpOp><chassi>9BWZZZ377VT004251</chassi><cCor>0042</cCor><xCor>BRANCO</xCor>"
                       "<pot>120</pot><cilin>1998</cilin><pesoL>1.5000</pesoL><pesoB>1.8000</pesoB><nSerie>VT004251</nSerie>"
                       "<tpComb>16</tpComb><nMotor>CFZ123456</nMotor><CMT>3.5000</CMT><dist>2650</dist><anoMod>2025</anoMod>"
                       "<anoFab>2024</anoFab><tpPint>M</tpPint><tpVeic>06</tpVeic><espVeic>1</espVeic><VIN>N</VIN>"
                       "<condVeic>1</condVeic><cMod>123456</cMod><cCorDENATRAN>03</cCorDENATRAN><lota>3</lota><tpRest>0</tpRest></veicProd>"
                       "<med><cProdANVISA>1234567890123</cProdANVISA><vPMC>19.90</vPMC></med>"
                       "<arma><tpArma>0</tpArma><nSerie>ARM-991</nSerie><nCano>CN-1</nCano><descr>PISTOLA DE ABATE</descr></arma>"
                       "<comb><cProdANP>820101001</cProdANP><descANP>OLEO DIESEL B S10</descANP><pGLP>0.0000</pGLP><pGNn>0.0000</pGNn>"
                       "<pGNi>0.0000</pGNi><vPart>0.00</vPart><CODIF>1234</CODIF><qTemp>500.0000</qTemp><UFCons>RS</UFCons>"
                       "<CIDE><qBCProd>500.0000</qBCProd><vAliqProd>0.0000</vAliqProd><vCIDE>0.00</vCIDE></CIDE>"
                       "<encerrante><nBico>1</nBico><nBomba>2</nBomba><nTanque>3</nTanque><vEncIni>1000.000</vEncIni>"
                       "<vEncFin>1500.000</vEncFin></encerrante></comb><nRECOPI>20240000000000000001</nRECOPI>"));
    Ref<IXMLProd> prod = GetnfeProc(ReaderDocument(xml))->Get_NFe()->Get_infNFe()->Get_det()->Get_Item(0)->Get_prod();
    EXPECT_MEMBER(prod, nFCI, "B01F70AF-10BF-4B1F-848C-65FF57F616FE");
    EXPECT_MEMBER(prod, nRECOPI, "20240000000000000001");
    // Stops the test if the insertion did not take effect, as Get_Item(0) would then throw.
    ASSERT_EQ(prod->Get_detExport()->Count(), 1);
    Ref<IXMLDetExport> exp = prod->Get_detExport()->Get_Item(0);
    EXPECT_MEMBER(exp, nDraw, "20241234567");
    EXPECT_MEMBER(exp->Get_exportInd(), nRE, "240012345678");
    EXPECT_MEMBER(exp->Get_exportInd(), chNFe, "41240907392814000163550010000482131039172544");
    EXPECT_MEMBER(exp->Get_exportInd(), qExport, "46.0000");
    Ref<IXMLVeicProd> v = prod->Get_veicProd();
    EXPECT_MEMBER(v, tpOp, "1");
    EXPECT_MEMBER(v, chassi, "9BWZZZ377VT004251");
    EXPECT_MEMBER(v, cCor, "0042");
    EXPECT_MEMBER(v, xCor, "BRANCO");
    EXPECT_MEMBER(v, pot, "120");
    EXPECT_MEMBER(v, cilin, "1998");
    EXPECT_MEMBER(v, pesoL, "1.5000");
    EXPECT_MEMBER(v, pesoB, "1.8000");
    EXPECT_MEMBER(v, nSerie, "VT004251");
    EXPECT_MEMBER(v, tpComb, "16");
    EXPECT_MEMBER(v, nMotor, "CFZ123456");
    EXPECT_MEMBER(v, CMT, "3.5000");
    EXPECT_MEMBER(v, dist, "2650");
    EXPECT_MEMBER(v, anoMod, "2025");
    EXPECT_MEMBER(v, anoFab, "2024");
    EXPECT_MEMBER(v, tpPint, "M");
    EXPECT_MEMBER(v, tpVeic, "06");
    EXPECT_MEMBER(v, espVeic, "1");
    EXPECT_MEMBER(v, VIN, "N");
    EXPECT_MEMBER(v, condVeic, "1");
    EXPECT_MEMBER(v, cMod, "123456");
    EXPECT_MEMBER(v, cCorDENATRAN, "03");
    EXPECT_MEMBER(v, lota, "3");
    EXPECT_MEMBER(v, tpRest, "0");
    EXPECT_MEMBER(prod->Get_med(), cProdANVISA, "1234567890123");
    EXPECT_MEMBER(prod->Get_med(), vPMC, "19.90");
    ASSERT_EQ(prod->Get_arma()->Count(), 1);
    Ref<IXMLArma> arma = prod->Get_arma()->Get_Item(0);
    EXPECT_MEMBER(arma, tpArma, "0");
    EXPECT_MEMBER(arma, nSerie, "ARM-991");
    EXPECT_MEMBER(arma, nCano, "CN-1");
    EXPECT_MEMBER(arma, descr, "PISTOLA DE ABATE");
    Ref<IXMLComb> comb = prod->Get_comb();
    EXPECT_MEMBER(comb, cProdANP, "820101001");
    EXPECT_MEMBER(comb, descANP, "OLEO DIESEL B S10");
    EXPECT_MEMBER(comb, pGLP, "0.0000");
    EXPECT_MEMBER(comb, pGNn, "0.0000");
    EXPECT_MEMBER(comb, pGNi, "0.0000");
    EXPECT_MEMBER(comb, vPart, "0.00");
    EXPECT_MEMBER(comb, CODIF, "1234");
    EXPECT_MEMBER(comb, qTemp, "500.0000");
    EXPECT_MEMBER(comb, UFCons, "RS");
    EXPECT_MEMBER(comb->Get_CIDE(), qBCProd, "500.0000");
    EXPECT_MEMBER(comb->Get_CIDE(), vAliqProd, "0.0000");
    EXPECT_MEMBER(comb->Get_CIDE(), vCIDE, "0.00");
    Ref<IXMLEncerrante> enc = comb->Get_encerrante();
    EXPECT_MEMBER(enc, nBico, "1");
    EXPECT_MEMBER(enc, nBomba, "2");
    EXPECT_MEMBER(enc, nTanque, "3");
    EXPECT_MEMBER(enc, vEncIni, "1000.000");
    EXPECT_MEMBER(enc, vEncFin, "1500.000");
    // Same names in other groups are other members.
    EXPECT_MEMBER(arma, nSerie, "ARM-991");
    // nSerie occurs in both veicProd and arma. The write goes through the vehicle, and the weapon
    // must keep ARM-991, so the lookup is confined to the children of its own node.
    v->Set_nSerie(QStringLiteral("CHANGED"));
    EXPECT_MEMBER(arma, nSerie, "ARM-991");
}

// The position given to Insert is an index among all child nodes of infNFe, not among the items.
// Passing an item index would put the new det somewhere before the intended place.
TEST(NFe400Binding, InsertCountsEveryChildNodeOfTheOwner) {
    Ref<IXMLInfNFe> inf = Open(kGoods)->Get_NFe()->Get_infNFe();
    Ref<IXMLDetList> det = inf->Get_det();
    // Held for the whole test: this list follows the insertions made through det, so the positions
    // looked up below are current ones.
    Ref<IXMLNodeList> kids = inf->ChildNodes();
    // With white space kept, the indentation text nodes are children too.
    const int firstDet = kids->IndexOf(Ref<IXMLNode>(det->Get_Item(0)));
    ASSERT_GT(firstDet, 0);
    EXPECT_EQ(kids->Get(firstDet - 1)->NodeType(), TNodeType::ntText);
    // Seven elements precede the items, a repeated autXML counting each time, and each has a text
    // node before it. Elements thus stand at 1, 3, up to 13, the text before the first det at 14,
    // and the det itself at 15.
    EXPECT_EQ(firstDet, 2 * 7 + 1);  // text, ide, text, emit, ..., text, autXML, text, the first det
    // The new det takes the position of the old first item and pushes it back. The count goes from
    // 11 to 12, and the item with nItem 1 moves from index 0 to 1.
    Ref<IXMLDet> before = det->Insert(firstDet);
    EXPECT_EQ(det->Count(), 12);
    EXPECT_EQ(det->Get_Item(0).get(), before.get());
    EXPECT_MEMBER(det->Get_Item(1), nItem, "1");
    // Inserting at the text node before the second item puts the new item between the first two.
    const int secondDet = kids->IndexOf(Ref<IXMLNode>(det->Get_Item(2)));
    Ref<IXMLDet> between = det->Insert(secondDet - 1);
    EXPECT_EQ(det->Get_Item(2).get(), between.get());
    // The text node that stood at secondDet - 1 has moved up by one, so the new item directly
    // occupies its old place, ahead of that indentation.
    EXPECT_EQ(kids->Get(secondDet)->NodeType(), TNodeType::ntText);
    EXPECT_EQ(det->Count(), 13);
    // Add goes after every other child of infNFe, after compra.
    Ref<IXMLDet> last = det->Add();
    // The cast converts the det pointer to its node base, so that both sides of the comparison are
    // pointers to the same type.
    EXPECT_EQ(kids->Last().get(), static_cast<IXMLNode*>(last.get()));
    EXPECT_EQ(det->Get_Item(13).get(), last.get());
    // The number is not assigned by Add. It is set through the typed member and read back through
    // the generic call, which shows that nItem is stored as an attribute.
    last->Set_nItem(QStringLiteral("99"));
    EXPECT_EQ(last->GetAttribute(QStringLiteral("nItem")), QStringLiteral("99"));
}

// A default namespace declared on emit also applies to its unprefixed children, so the whole
// emitter leaves the NF-e namespace while its names stay the same.
TEST(NFe400Binding, AChildInAnotherNamespaceIsNotMatched) {
    QString xml = FixtureText(kGoods).replace(QStringLiteral("<emit>"), QStringLiteral("<emit xmlns=\"http://example.com/other\">"));
    Ref<IXMLTNfeProc> proc = GetnfeProc(ReaderDocument(xml));
    Ref<IXMLInfNFe> inf = proc->Get_NFe()->Get_infNFe();
    // The lookup compares name and namespace, finds no match and so creates a second, empty emit
    // in the NF-e namespace. That explains the empty CNPJ although the document contains one.
    Ref<IXMLEmit> emitter = inf->Get_emit();
    EXPECT_MEMBER(emitter, CNPJ, "");
    EXPECT_EQ(emitter->NamespaceURI(), QString::fromLatin1(TargetNamespace));
    EXPECT_EQ(ElementNames(inf).last(), QStringLiteral("emit"));
    EXPECT_EQ(ElementNames(inf).count(QStringLiteral("emit")), 2);
    // The foreign element stays a plain node, reachable by the generic lookup in its namespace.
    Ref<IXMLNode> foreign = inf->ChildNodes()->FindNode(QStringLiteral("emit"), QStringLiteral("http://example.com/other"));
    // Fatal, so that the type query below is made on a node that was really found.
    ASSERT_TRUE(foreign);
    EXPECT_FALSE(Supports<IXMLEmit>(foreign));
}

TEST(NFe400Binding, AbsentMembersWithAutoCreateOff) {
    Ref<IXMLDocument> doc = ReaderDocument(FixtureText(kGoods));
    // Clears this one flag and keeps the others as ReaderDocument set them.
    doc->SetOptions(doc->Options() & ~doNodeAutoCreate);
    Ref<IXMLInfNFe> inf = GetnfeProc(doc)->Get_NFe()->Get_infNFe();
    // Snapshot of the whole text, compared after the three failing calls to prove that a refused
    // access leaves nothing half-created behind.
    const QString before = doc->XML();
    EXPECT_EQ(ErrorOf([&] { inf->Get_avulsa(); }), QStringLiteral("Node \"avulsa\" not found"));
    EXPECT_EQ(ErrorOf([&] { inf->Get_ide()->Get_dhCont(); }), QStringLiteral("Node \"dhCont\" not found"));
    // Writing needs the element just as reading does. With creation off, a setter fails on an
    // absent element too, so it cannot be used to add an optional field in this mode.
    EXPECT_EQ(ErrorOf([&] { inf->Get_det()->Get_Item(0)->Get_prod()->Set_EXTIPI(QStringLiteral("01")); }),
              QStringLiteral("Node \"EXTIPI\" not found"));
    EXPECT_EQ(doc->XML(), before);
    // A repeating member with no entries is still not an error in this mode: the list is simply
    // empty, so code may count first without knowing the option.
    EXPECT_EQ(inf->Get_ide()->Get_NFref()->Count(), 0);
}

// Signature is looked up in the XML signature namespace and not in the one of its NF-e parent. The
// test follows it from the signature down to a single transform, then compares it with the
// protocol's own signature.
TEST(NFe400Binding, SignaturesInTheXmlSignatureNamespace) {
    Ref<IXMLTNfeProc> proc = Open(kGoods);
    Ref<IXMLSignatureType> sig = proc->Get_NFe()->Get_Signature();
    EXPECT_EQ(sig->NamespaceURI(), QStringLiteral(KXML_DSIG_NAMESPACE));
    EXPECT_MEMBER(sig, Id, "");
    Ref<IXMLSignedInfoType> info = sig->Get_SignedInfo();
    EXPECT_MEMBER(info->Get_CanonicalizationMethod(), Algorithm, "http://www.w3.org/TR/2001/REC-xml-c14n-20010315");
    EXPECT_MEMBER(info->Get_SignatureMethod(), Algorithm, "http://www.w3.org/2000/09/xmldsig#rsa-sha1");
    Ref<IXMLReferenceType> ref = info->Get_Reference();
    EXPECT_MEMBER(ref, URI, "#NFe41240907392814000163550010000482131039172544");
    EXPECT_MEMBER(ref->Get_DigestMethod(), Algorithm, "http://www.w3.org/2000/09/xmldsig#sha1");
    EXPECT_MEMBER(ref, DigestValue, "b0R6ZgUp0A2lQm0tC6Y7cXH4tUk=");
    Ref<IXMLTransformsType> transforms = ref->Get_Transforms();
    // Fatal, since both transforms are indexed next: 0 through the named getter, 1 through the
    // index operator.
    ASSERT_EQ(transforms->Count(), 2);
    EXPECT_MEMBER(transforms->Get_Transform(0), Algorithm, "http://www.w3.org/2000/09/xmldsig#enveloped-signature");
    EXPECT_MEMBER((*transforms)[1], Algorithm, "http://www.w3.org/TR/2001/REC-xml-c14n-20010315");
    EXPECT_EQ(sig->Get_SignatureValue()->Text(),
              QStringLiteral("kQ3Gx8v0pL2mZ7cR9tYwB4nH1sA6dF5jK0eU3iO8qW2rT7yP4lM9xC1vB6nZ3aS5dG8hJ2kL4="));
    EXPECT_MEMBER(sig->Get_KeyInfo()->Get_X509Data(), X509Certificate,
                  "MIIHNjCCBR6gAwIBAgIIQk9SVkVMQUJDREVGMA0GCSqGSIb3DQEBCwUAMHUxCzAJBgNVBAYTAkJS");
    // The three attributes of Reference are separate.
    ref->Set_Type(QStringLiteral("urn:t"));
    ref->Set_Id(QStringLiteral("r1"));
    EXPECT_MEMBER(ref, URI, "#NFe41240907392814000163550010000482131039172544");
    EXPECT_MEMBER(ref, Type, "urn:t");
    EXPECT_MEMBER(ref, Id, "r1");

    // A transform's XPath items: none here; Add appends one holding exactly the text.
    Ref<IXMLTransformType> t = transforms->Get_Transform(1);
    EXPECT_EQ(t->Count(), 0);
    // Add takes the text of the new element and returns a plain node, not a typed one. The text is
    // then read back by index through Get_XPath.
    Ref<IXMLNode> xp = t->Add(QStringLiteral("not(ancestor-or-self::ds:Signature)"));
    EXPECT_EQ(xp->NodeName(), QStringLiteral("XPath"));
    EXPECT_EQ(t->Get_XPath(0), QStringLiteral("not(ancestor-or-self::ds:Signature)"));
    // A freshly added transform has no Algorithm yet. An absent attribute reads as an empty
    // string, and a null QString compares equal to an empty one.
    EXPECT_EQ(transforms->Add()->Get_Algorithm(), QString());
    EXPECT_EQ(transforms->Count(), 3);

    // The protocol's signature is another node with its own values.
    Ref<IXMLSignatureType> protSig = proc->Get_protNFe()->Get_Signature();
    EXPECT_NE(protSig.get(), sig.get());
    EXPECT_MEMBER(protSig->Get_SignedInfo()->Get_Reference(), URI, "#ID141240001234567");
    EXPECT_MEMBER(protSig->Get_SignedInfo()->Get_Reference(), DigestValue, "dF9wcm90b2NvbG9EaWdlc3RWYWw=");

    // Each unit's signature types are its own.
    EXPECT_FALSE(Supports<othersig::IXMLSignatureType>(Ref<IXMLNode>(sig)));
    // The same mismatch through the other kind of query: Supports answers false, while IntfCast
    // raises the error. The two sets of types are separate even though the same macros declare
    // them with the same names.
    EXPECT_EQ(ErrorOf([&] { IntfCast<othersig::IXMLSignatureType>(Ref<IXMLNode>(sig)); }), QStringLiteral("Interface not supported"));
}

// The mirror image of the foreign emitter: here the element has the namespace of its parent, where
// the binding expects the signature one.
TEST(NFe400Binding, ASignatureInTheParentsNamespaceIsOutOfReach) {
    QString xml = FixtureText(kGoods);
    // Finds the first occurrence, which is the signature inside NFe. The replacement below works
    // by position and so leaves the protocol's signature as it is.
    const int at = xml.indexOf(QStringLiteral("<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\">"));
    // Without its own declaration, the element and its unprefixed children fall into the default
    // namespace of the enclosing NF-e.
    xml.replace(at, int(strlen("<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\">")), QStringLiteral("<Signature>"));
    Ref<IXMLTNFe> nfe = GetnfeProc(ReaderDocument(xml))->Get_NFe();
    Ref<IXMLSignatureType> sig = nfe->Get_Signature();
    // The signature in the file does have a digest. The empty value shows that the getter has
    // created a new Signature and that this read fills in the missing levels below it.
    EXPECT_MEMBER(sig->Get_SignedInfo()->Get_Reference(), DigestValue, "");
    // Both elements have the same name. The first Signature comes from the file, the second was
    // appended by Get_Signature, so the names alone do not tell them apart.
    EXPECT_EQ(ElementNames(nfe), QStringList({"infNFe", "infNFeSupl", "Signature", "Signature"}));
    EXPECT_EQ(sig->NamespaceURI(), QStringLiteral(KXML_DSIG_NAMESPACE));
    // The new element writes its own namespace declaration, because the default namespace it would
    // inherit from NFe is a different one.
    EXPECT_TRUE(sig->XML().startsWith(QStringLiteral("<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\">")));
}

#undef EXPECT_MEMBER

} // namespace bindings_nfe400_test
