// The readers of an item's tax groups: each ICMS group of an NF-e 4.00 item and of a CT-e, the
// IPI groups and the PIS/COFINS groups, read into the texts the document writes.
#include "xml_import/U_Nota_Entrada_DE_PARA_Produtos_V3_Novo.h"

#include "platform/xml/xmldom.h"

#include <gtest/gtest.h>

using namespace korvel;
using Form = korvel::xml_import::TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo;

namespace de_para_tributos_test {

// Parses the text and returns its root element, so the outermost tag of each test string decides
// which node the reader receives.
Ref<IXMLNode> no(const QString& xml)
{
    Ref<IXMLDocument> d = NewXMLDocument();
    d->LoadFromXML(xml);
    return d->DocumentElement();
}

// Every element any ICMS group can carry, each with its own value: a reader that takes an element
// its group does not name shows it.
const QString kTodosICMS = QStringLiteral(
    "<modBC>3</modBC><vBC>1000.00</vBC><pICMS>18.00</pICMS><vICMS>180.00</vICMS><pRedBC>33.33</pRedBC>"
    "<modBCST>4</modBCST><pMVAST>40.00</pMVAST><pRedBCST>10.00</pRedBCST><vBCST>1500.00</vBCST><pICMSST>17.00</pICMSST>"
    "<vICMSST>75.00</vICMSST><vICMSDeson>41.00</vICMSDeson><pCredSN>2.56</pCredSN><vCredICMSSN>25.60</vCredICMSSN>"
    "<vBCSTRet>900.00</vBCSTRet><vICMSSTRet>62.00</vICMSSTRet>");

struct CasoICMS {
    // An empty name makes the test build a bare ICMS element with no group inside.
    const char* grupo;
    // For CST groups the expected code is the origin digit followed by the CST: origin 1 with CST
    // 30 gives 130, and 2 with 41 gives 241. For CSOSN groups the code stands alone, so origin 0
    // with 101 gives 101.
    const char* cabeca;  // origin and CST or CSOSN
    // rate, ST rate, base, ST base, value, ST value, base reduction, ST base reduction, CST
    const char* saida[9];
};

class LeituraICMS : public ::testing::TestWithParam<CasoICMS> {};

// Each group is filled with the whole of kTodosICMS, so an empty expected output means the reader
// must pass over an element that is present. ICMS60, for example, holds a base of 1000.00 and a
// retained base of 900.00, yet gives only its CST, 060.
TEST_P(LeituraICMS, EachGroupFillsTheOutputsItNamesAndLeavesTheOthersEmpty)
{
    const CasoICMS& c = GetParam();
    // Starting from a leftover text proves that the reader clears what it does not fill: an output
    // it never touched would still read "sobra" and fail against the empty text.
    QString s[9] = {QStringLiteral("sobra"), QStringLiteral("sobra"), QStringLiteral("sobra"), QStringLiteral("sobra"),
                    QStringLiteral("sobra"), QStringLiteral("sobra"), QStringLiteral("sobra"), QStringLiteral("sobra"),
                    QStringLiteral("sobra")};
    const QString grupo = QString::fromLatin1(c.grupo);
    // The group name fills both the opening and the closing tag, and the origin and code come
    // before the shared elements.
    const QString xml = grupo.isEmpty() ? QStringLiteral("<ICMS/>")
                                        : QStringLiteral("<ICMS><%1>%2%3</%1></ICMS>").arg(grupo, QString::fromLatin1(c.cabeca), kTodosICMS);
    // All nine outputs are QString references, so the compiler cannot catch a swapped pair. The
    // order here has to match saida and nomes.
    Form::RetornaImpostoICMS(no(xml), s[0], s[1], s[2], s[3], s[4], s[5], s[6], s[7], s[8]);
    const char* nomes[9] = {"rate", "ST rate", "base", "ST base", "value", "ST value", "reduction", "ST reduction", "CST"};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(s[i], QString::fromLatin1(c.saida[i])) << c.grupo << " " << nomes[i];
}

// Some outputs come from a different element than usual. ICMS40 takes its value from vICMSDeson,
// 41.00, and not from vICMS, 180.00. ICMSSN101 and ICMSSN201 take the rate from pCredSN, 2.56, and
// the value from vCredICMSSN, 25.60. The base reduction of 33.33 is expected only for ICMS20 and
// ICMS70; ICMS51, ICMS90 and ICMSSN900 leave it empty although the element is there.
INSTANTIATE_TEST_SUITE_P(Tributos, LeituraICMS, ::testing::Values(
    CasoICMS{"ICMS00", "<orig>0</orig><CST>00</CST>", {"18.00", "", "1000.00", "", "180.00", "", "", "", "000"}},
    CasoICMS{"ICMS10", "<orig>0</orig><CST>10</CST>", {"18.00", "17.00", "1000.00", "1500.00", "180.00", "75.00", "", "10.00", "010"}},
    CasoICMS{"ICMS20", "<orig>0</orig><CST>20</CST>", {"18.00", "", "1000.00", "", "180.00", "", "33.33", "", "020"}},
    CasoICMS{"ICMS30", "<orig>1</orig><CST>30</CST>", {"", "17.00", "", "1500.00", "", "75.00", "", "10.00", "130"}},
    CasoICMS{"ICMS40", "<orig>0</orig><CST>40</CST>", {"", "", "", "", "41.00", "", "", "", "040"}},
    CasoICMS{"ICMS40", "<orig>2</orig><CST>41</CST>", {"", "", "", "", "41.00", "", "", "", "241"}},
    CasoICMS{"ICMS40", "<orig>0</orig><CST>50</CST>", {"", "", "", "", "41.00", "", "", "", "050"}},
    CasoICMS{"ICMS51", "<orig>0</orig><CST>51</CST>", {"18.00", "", "1000.00", "", "180.00", "", "", "", "051"}},
    CasoICMS{"ICMS60", "<orig>0</orig><CST>60</CST>", {"", "", "", "", "", "", "", "", "060"}},
    CasoICMS{"ICMS70", "<orig>0</orig><CST>70</CST>", {"18.00", "17.00", "1000.00", "1500.00", "180.00", "75.00", "33.33", "10.00", "070"}},
    CasoICMS{"ICMS90", "<orig>0</orig><CST>90</CST>", {"18.00", "17.00", "1000.00", "1500.00", "180.00", "75.00", "", "10.00", "090"}},
    CasoICMS{"ICMSSN101", "<orig>0</orig><CSOSN>101</CSOSN>", {"2.56", "", "", "", "25.60", "", "", "", "101"}},
    CasoICMS{"ICMSSN102", "<orig>0</orig><CSOSN>102</CSOSN>", {"", "", "", "", "", "", "", "", "102"}},
    CasoICMS{"ICMSSN102", "<orig>0</orig><CSOSN>103</CSOSN>", {"", "", "", "", "", "", "", "", "103"}},
    CasoICMS{"ICMSSN201", "<orig>0</orig><CSOSN>201</CSOSN>", {"2.56", "", "", "", "25.60", "", "", "", "201"}},
    CasoICMS{"ICMSSN202", "<orig>0</orig><CSOSN>202</CSOSN>", {"", "", "", "", "", "", "", "", "202"}},
    // The retained base goes to the ICMS base, the retained value to the ST base.
    CasoICMS{"ICMSSN500", "<orig>0</orig><CSOSN>500</CSOSN>", {"", "", "900.00", "62.00", "", "", "", "", "500"}},
    CasoICMS{"ICMSSN900", "<orig>0</orig><CSOSN>900</CSOSN>", {"18.00", "17.00", "1000.00", "1500.00", "180.00", "75.00", "", "10.00", "900"}},
    // Groups that are not read, and no group at all: every output empty.
    CasoICMS{"ICMSPart", "<orig>0</orig><CST>10</CST>", {"", "", "", "", "", "", "", "", ""}},
    CasoICMS{"ICMSST", "<orig>0</orig><CST>41</CST>", {"", "", "", "", "", "", "", "", ""}},
    CasoICMS{"", "", {"", "", "", "", "", "", "", "", ""}}));

// Passes the same nine strings to two calls in a row, as a loop over items might, without
// resetting them in between.
TEST(Tributos, ASecondItemKeepsNothingOfTheFirstOnesICMS)
{
    QString s[9];
    Form::RetornaImpostoICMS(no(QStringLiteral("<ICMS><ICMS20><orig>0</orig><CST>20</CST><pRedBC>33.33</pRedBC><vBC>1000.00</vBC>"
                                               "<pICMS>12.00</pICMS><vICMS>80.00</vICMS></ICMS20></ICMS>")),
                             s[0], s[1], s[2], s[3], s[4], s[5], s[6], s[7], s[8]);
    // Confirms that the first call really wrote the reduction; otherwise the later check for an
    // empty one would prove nothing.
    EXPECT_EQ(s[6], QStringLiteral("33.33"));
    Form::RetornaImpostoICMS(no(QStringLiteral("<ICMS><ICMS00><orig>0</orig><CST>00</CST><vBC>500.00</vBC><pICMS>12.00</pICMS>"
                                               "<vICMS>60.00</vICMS></ICMS00></ICMS>")),
                             s[0], s[1], s[2], s[3], s[4], s[5], s[6], s[7], s[8]);
    // ICMS00 has no reduction, so 33.33 must be gone. QString compares a null and an empty string
    // as equal, so either one passes.
    EXPECT_EQ(s[6], QString());
    EXPECT_EQ(s[2], QStringLiteral("500.00"));
    EXPECT_EQ(s[8], QStringLiteral("000"));
}

// Has seven outputs where the item reader has nine: there is no place for the two base reductions.
struct CasoCTe {
    // Holds the complete group, so each case carries its own elements and does not share one full
    // set.
    const char* icms;  // the child of imp/ICMS
    // rate, ST rate, base, ST base, value, ST value, CST
    const char* saida[7];
};

class LeituraICMSCTe : public ::testing::TestWithParam<CasoCTe> {};

// The CST is expected as written, 00 and not 000, because these groups carry no origin element to
// put before it.
TEST_P(LeituraICMSCTe, TheCTesGroupsGiveTheirCSTWithoutOrigin)
{
    const CasoCTe& c = GetParam();
    QString s[7];
    for (QString& t : s)
        t = QStringLiteral("sobra");
    // The reader gets the imp element, one level above ICMS, while the item reader gets ICMS
    // itself. The vTotTrib sibling must not reach any output.
    Form::RetornaImpostoICMSCTe(no(QStringLiteral("<imp><ICMS>%1</ICMS><vTotTrib>10.00</vTotTrib></imp>").arg(QString::fromLatin1(c.icms))),
                                s[0], s[1], s[2], s[3], s[4], s[5], s[6]);
    const char* nomes[7] = {"rate", "ST rate", "base", "ST base", "value", "ST value", "CST"};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(s[i], QString::fromLatin1(c.saida[i])) << c.icms << " " << nomes[i];
}

// ICMS45 gives the text 0 for rate, base and value, while ICMS60 leaves them empty even though its
// retained amounts are present. In ICMS90 the reduction 10.00 lands in the ST rate, the credit
// 15.00 in the ST value, and the base 1687.86 is repeated as ST base. The reduction of 20.00 in
// ICMS20 appears nowhere. ICMSOutraUF and ICMSSN give nothing, not even their CST.
INSTANTIATE_TEST_SUITE_P(Tributos, LeituraICMSCTe, ::testing::Values(
    CasoCTe{"<ICMS00><CST>00</CST><vBC>1875.40</vBC><pICMS>12.00</pICMS><vICMS>225.05</vICMS></ICMS00>",
            {"12.00", "", "1875.40", "", "225.05", "", "00"}},
    CasoCTe{"<ICMS20><CST>20</CST><pRedBC>20.00</pRedBC><vBC>1500.32</vBC><pICMS>12.00</pICMS><vICMS>180.04</vICMS></ICMS20>",
            {"12.00", "", "1500.32", "", "180.04", "", "20"}},
    CasoCTe{"<ICMS45><CST>45</CST></ICMS45>", {"0", "", "0", "", "0", "", "45"}},
    CasoCTe{"<ICMS60><CST>60</CST><vBCSTRet>1875.40</vBCSTRet><vICMSSTRet>225.05</vICMSSTRet><pICMSSTRet>12.00</pICMSSTRet></ICMS60>",
            {"", "", "", "", "", "", "60"}},
    // The reduction and the credit ride in the ST outputs.
    CasoCTe{"<ICMS90><CST>90</CST><pRedBC>10.00</pRedBC><vBC>1687.86</vBC><pICMS>12.00</pICMS><vICMS>202.54</vICMS>"
            "<vCred>15.00</vCred></ICMS90>",
            {"12.00", "10.00", "1687.86", "1687.86", "202.54", "15.00", "90"}},
    CasoCTe{"<ICMSOutraUF><CST>90</CST><vBCOutraUF>1875.40</vBCOutraUF><pICMSOutraUF>7.00</pICMSOutraUF>"
            "<vICMSOutraUF>131.28</vICMSOutraUF></ICMSOutraUF>",
            {"", "", "", "", "", "", ""}},
    CasoCTe{"<ICMSSN><CST>90</CST><indSN>1</indSN></ICMSSN>", {"", "", "", "", "", "", ""}}));

// Shared by the IPI and the PIS/COFINS tests, whose readers return the same four outputs in the
// same order.
struct CasoContribuicao {
    const char* xml;
    // rate, base, value, CST
    const char* saida[4];
};

class LeituraIPI : public ::testing::TestWithParam<CasoContribuicao> {};

// The group found decides the result: IPITrib fills all four outputs, IPINT only the CST, and an
// IPI element with just cEnq must clear all four.
TEST_P(LeituraIPI, TaxedIPIGivesItsRateBaseAndValueAndUntaxedOnlyItsCST)
{
    const CasoContribuicao& c = GetParam();
    QString s[4] = {QStringLiteral("sobra"), QStringLiteral("sobra"), QStringLiteral("sobra"), QStringLiteral("sobra")};
    Form::RetornaImpostoIPI(no(QString::fromLatin1(c.xml)), s[0], s[1], s[2], s[3]);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(s[i], QString::fromLatin1(c.saida[i])) << c.xml << " output " << i;
}

// With both groups present, the 5.00, 1000.00 and 50.00 of IPITrib must not show up beside CST 52,
// so the two groups are never mixed.
INSTANTIATE_TEST_SUITE_P(Tributos, LeituraIPI, ::testing::Values(
    CasoContribuicao{"<IPI><cEnq>999</cEnq><IPITrib><CST>50</CST><vBC>1000.00</vBC><pIPI>5.00</pIPI><vIPI>50.00</vIPI></IPITrib></IPI>",
                     {"5.00", "1000.00", "50.00", "50"}},
    CasoContribuicao{"<IPI><cEnq>999</cEnq><IPINT><CST>53</CST></IPINT></IPI>", {"", "", "", "53"}},
    // Both groups (the layout forbids it): the untaxed one wins.
    CasoContribuicao{"<IPI><IPINT><CST>52</CST></IPINT><IPITrib><CST>50</CST><vBC>1000.00</vBC><pIPI>5.00</pIPI><vIPI>50.00</vIPI>"
                     "</IPITrib></IPI>",
                     {"", "", "", "52"}},
    CasoContribuicao{"<IPI><cEnq>999</cEnq></IPI>", {"", "", "", ""}}));

class LeituraPisCofins : public ::testing::TestWithParam<CasoContribuicao> {};

// The same groups under each tax's names: the PIS case is the COFINS one with the names swapped.
TEST_P(LeituraPisCofins, PISAndCOFINSReadTheirGroupsAlike)
{
    const CasoContribuicao& c = GetParam();
    const QString cofins = QString::fromLatin1(c.xml);
    QString pis = cofins;
    // Replaces every occurrence, inside longer tags too: COFINSAliq becomes PISAliq and vCOFINS
    // becomes vPIS. Tags without the tax's name, such as CST and qBCProd, stay as they are, so one
    // expected row serves both readers.
    pis.replace(QStringLiteral("COFINS"), QStringLiteral("PIS"));
    QString s[4] = {QStringLiteral("sobra"), QStringLiteral("sobra"), QStringLiteral("sobra"), QStringLiteral("sobra")};
    Form::RetornaImpostoCOFINS(no(cofins), s[0], s[1], s[2], s[3]);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(s[i], QString::fromLatin1(c.saida[i])) << "COFINS " << c.xml << " output " << i;
    // Both readers are held to the same expected texts, so the COFINS results must be wiped first;
    // otherwise a PIS reader that wrote nothing would pass on them.
    for (QString& t : s)
        t = QStringLiteral("sobra");
    Form::RetornaImpostoPIS(no(pis), s[0], s[1], s[2], s[3]);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(s[i], QString::fromLatin1(c.saida[i])) << "PIS " << pis.toStdString() << " output " << i;
}

INSTANTIATE_TEST_SUITE_P(Tributos, LeituraPisCofins, ::testing::Values(
    CasoContribuicao{"<COFINS><COFINSAliq><CST>01</CST><vBC>1000.00</vBC><pCOFINS>7.60</pCOFINS><vCOFINS>76.00</vCOFINS></COFINSAliq></COFINS>",
                     {"7.60", "1000.00", "76.00", "01"}},
    CasoContribuicao{"<COFINS><COFINSNT><CST>06</CST></COFINSNT></COFINS>", {"", "", "", "06"}},
    CasoContribuicao{"<COFINS><COFINSOutr><CST>99</CST><vBC>250.00</vBC><pCOFINS>3.00</pCOFINS><vCOFINS>7.50</vCOFINS></COFINSOutr></COFINS>",
                     {"3.00", "250.00", "7.50", "99"}},
    // By quantity: only the value is read, not the quantity nor the rate per unit.
    CasoContribuicao{"<COFINS><COFINSQtde><CST>03</CST><qBCProd>100.0000</qBCProd><vAliqProd>0.0123</vAliqProd><vCOFINS>1.23</vCOFINS>"
                     "</COFINSQtde></COFINS>",
                     {"", "", "1.23", "03"}},
    CasoContribuicao{"<COFINS/>", {"", "", "", ""}}));

} // namespace de_para_tributos_test
