// The matching of a document's items once the clerk confirms the category: one row per NF-e
// item or the single freight row of a CT-e, with the material, CFOP and tax codes proposed from
// the mappings earlier imports taught, or from the entry-tax rules in the automatic mode.
#include "itens_de_para.h"

#include "invoices/valores_decimais.h"

#include <map>

using namespace korvel;
using namespace korvel::ui;
using korvel::test::comImpostos;
namespace doc = korvel::test::documentos;

namespace de_para_associacao_test {

class Associacao : public test::ItensFixture {};

// --- the document's tax values reach the rows as written ---------------------------------------

struct CasoICMS {
    const char* grupo;
    // the ICMS fields the row gets, "field=value" separated by spaces; the others stay 0
    const char* esperado;
};

// One item per ICMS group, each with its group's own elements only.
const std::vector<std::pair<const char*, CasoICMS>> kItensICMS = {
    {"<ICMS00><orig>0</orig><CST>00</CST><modBC>3</modBC><vBC>1000.00</vBC><pICMS>12.00</pICMS><vICMS>120.00</vICMS></ICMS00>",
     {"ICMS00", "IcmsDe=000 IcmsPara=000 AliquotaIcms=12 BaseCalculoIcms=1000 ValorIcms=120"}},
    {"<ICMS10><orig>0</orig><CST>10</CST><modBC>3</modBC><vBC>1000.00</vBC><pICMS>12.00</pICMS><vICMS>120.00</vICMS><modBCST>4</modBCST>"
     "<pMVAST>40.00</pMVAST><pRedBCST>10.00</pRedBCST><vBCST>1260.00</vBCST><pICMSST>17.00</pICMSST><vICMSST>94.20</vICMSST></ICMS10>",
     {"ICMS10", "IcmsDe=010 AliquotaIcms=12 BaseCalculoIcms=1000 ValorIcms=120 AliquotaIcmsST=17 BaseCalculoIcmsST=1260 ValorIcmsST=94.2"
                " ALIQUOTA_ICMS_ST_RETIDO=17 BASE_CALCULO_ICMS_ST_RETIDO=1260 ALIQUOTA_RED_ICMS_ST_RETIDO=10 VALOR_ICMS_ST_RETIDO=94.2"
                " FORMATO_ICMS_ST_RETIDO=1"}},
    {"<ICMS20><orig>0</orig><CST>20</CST><modBC>3</modBC><pRedBC>33.33</pRedBC><vBC>666.70</vBC><pICMS>12.00</pICMS><vICMS>80.00</vICMS></ICMS20>",
     {"ICMS20", "IcmsDe=020 AliquotaIcms=12 BaseCalculoIcms=666.7 ValorIcms=80 ReducaoIcms=33.33"}},
    {"<ICMS30><orig>1</orig><CST>30</CST><modBCST>4</modBCST><pMVAST>40.00</pMVAST><pRedBCST>20.00</pRedBCST><vBCST>1120.00</vBCST>"
     "<pICMSST>17.00</pICMSST><vICMSST>190.40</vICMSST></ICMS30>",
     {"ICMS30", "IcmsDe=130 AliquotaIcmsST=17 BaseCalculoIcmsST=1120 ValorIcmsST=190.4 ALIQUOTA_ICMS_ST_RETIDO=17"
                " BASE_CALCULO_ICMS_ST_RETIDO=1120 ALIQUOTA_RED_ICMS_ST_RETIDO=20 VALOR_ICMS_ST_RETIDO=190.4 FORMATO_ICMS_ST_RETIDO=1"}},
    {"<ICMS40><orig>0</orig><CST>40</CST><vICMSDeson>120.00</vICMSDeson><motDesICMS>9</motDesICMS></ICMS40>",
     {"ICMS40", "IcmsDe=040 ValorIcms=120"}},
    {"<ICMS51><orig>0</orig><CST>51</CST><modBC>3</modBC><vBC>1000.00</vBC><pICMS>12.00</pICMS><vICMSOp>120.00</vICMSOp><pDif>66.67</pDif>"
     "<vICMSDif>80.00</vICMSDif><vICMS>40.00</vICMS></ICMS51>",
     {"ICMS51", "IcmsDe=051 AliquotaIcms=12 BaseCalculoIcms=1000 ValorIcms=40"}},
    {"<ICMS60><orig>0</orig><CST>60</CST><vBCSTRet>900.00</vBCSTRet><pST>18.00</pST><vICMSSTRet>62.00</vICMSSTRet></ICMS60>",
     {"ICMS60", "IcmsDe=060"}},
    {"<ICMS70><orig>0</orig><CST>70</CST><modBC>3</modBC><pRedBC>20.00</pRedBC><vBC>800.00</vBC><pICMS>12.00</pICMS><vICMS>96.00</vICMS>"
     "<modBCST>4</modBCST><pRedBCST>20.00</pRedBCST><vBCST>1008.00</vBCST><pICMSST>17.00</pICMSST><vICMSST>75.36</vICMSST></ICMS70>",
     {"ICMS70", "IcmsDe=070 AliquotaIcms=12 BaseCalculoIcms=800 ValorIcms=96 ReducaoIcms=20 AliquotaIcmsST=17 BaseCalculoIcmsST=1008"
                " ValorIcmsST=75.36 ALIQUOTA_ICMS_ST_RETIDO=17 BASE_CALCULO_ICMS_ST_RETIDO=1008 ALIQUOTA_RED_ICMS_ST_RETIDO=20"
                " VALOR_ICMS_ST_RETIDO=75.36 FORMATO_ICMS_ST_RETIDO=1"}},
    {"<ICMS90><orig>0</orig><CST>90</CST><modBC>3</modBC><vBC>500.00</vBC><pICMS>12.00</pICMS><vICMS>60.00</vICMS><modBCST>4</modBCST>"
     "<pRedBCST>5.00</pRedBCST><vBCST>600.00</vBCST><pICMSST>17.00</pICMSST><vICMSST>42.00</vICMSST></ICMS90>",
     {"ICMS90", "IcmsDe=090 AliquotaIcms=12 BaseCalculoIcms=500 ValorIcms=60 AliquotaIcmsST=17 BaseCalculoIcmsST=600 ValorIcmsST=42"
                " ALIQUOTA_ICMS_ST_RETIDO=17 BASE_CALCULO_ICMS_ST_RETIDO=600 ALIQUOTA_RED_ICMS_ST_RETIDO=5 VALOR_ICMS_ST_RETIDO=42"
                " FORMATO_ICMS_ST_RETIDO=1"}},
    {"<ICMSSN101><orig>0</orig><CSOSN>101</CSOSN><pCredSN>2.56</pCredSN><vCredICMSSN>25.60</vCredICMSSN></ICMSSN101>",
     {"ICMSSN101", "IcmsDe=101 AliquotaIcms=2.56 ValorIcms=25.6"}},
    {"<ICMSSN102><orig>0</orig><CSOSN>102</CSOSN></ICMSSN102>", {"ICMSSN102", "IcmsDe=102"}},
    {"<ICMSSN201><orig>0</orig><CSOSN>201</CSOSN><modBCST>4</modBCST><pMVAST>40.00</pMVAST><vBCST>1400.00</vBCST><pICMSST>17.00</pICMSST>"
     "<vICMSST>118.00</vICMSST><pCredSN>3.10</pCredSN><vCredICMSSN>31.00</vCredICMSSN></ICMSSN201>",
     {"ICMSSN201", "IcmsDe=201 AliquotaIcms=3.1 ValorIcms=31"}},
    {"<ICMSSN202><orig>0</orig><CSOSN>202</CSOSN><modBCST>4</modBCST><vBCST>1400.00</vBCST><pICMSST>17.00</pICMSST><vICMSST>118.00</vICMSST>"
     "</ICMSSN202>",
     {"ICMSSN202", "IcmsDe=202"}},
    // The retained base is the row's ICMS base and the retained value its ST base.
    {"<ICMSSN500><orig>0</orig><CSOSN>500</CSOSN><vBCSTRet>900.00</vBCSTRet><pST>18.00</pST><vICMSSTRet>62.00</vICMSSTRet></ICMSSN500>",
     {"ICMSSN500", "IcmsDe=500 BaseCalculoIcms=900 BaseCalculoIcmsST=62 BASE_CALCULO_ICMS_ST_RETIDO=62"}},
    {"<ICMSSN900><orig>0</orig><CSOSN>900</CSOSN><modBC>3</modBC><vBC>1000.00</vBC><pICMS>7.00</pICMS><vICMS>70.00</vICMS><modBCST>4</modBCST>"
     "<pRedBCST>10.00</pRedBCST><vBCST>1200.00</vBCST><pICMSST>17.00</pICMSST><vICMSST>134.00</vICMSST></ICMSSN900>",
     {"ICMSSN900", "IcmsDe=900 AliquotaIcms=7 BaseCalculoIcms=1000 ValorIcms=70 AliquotaIcmsST=17 BaseCalculoIcmsST=1200 ValorIcmsST=134"
                   " ALIQUOTA_ICMS_ST_RETIDO=17 BASE_CALCULO_ICMS_ST_RETIDO=1200 ALIQUOTA_RED_ICMS_ST_RETIDO=10 VALOR_ICMS_ST_RETIDO=134"
                   " FORMATO_ICMS_ST_RETIDO=1"}},
};

struct CasoContribuicao {
    const char* xml;       // the IPI group, or the PIS and COFINS groups
    const char* esperado;  // as above, with the net value the row ends with
};

// Taxed and untaxed IPI in turn: a taxed item's IPI value goes into its net value and its PIS
// base (never the COFINS base).
const CasoContribuicao kIPI[] = {
    {"<IPI><cEnq>999</cEnq><IPITrib><CST>50</CST><vBC>1000.00</vBC><pIPI>5.00</pIPI><vIPI>50.00</vIPI></IPITrib></IPI>",
     "IpiDe=50 AliquotaIPI=5 BaseCalculoIPI=1000 ValorIPI=50 ProdutoValorLiquido=1050"},
    {"<IPI><cEnq>999</cEnq><IPINT><CST>53</CST></IPINT></IPI>", "IpiDe=53 IpiPara=03 ProdutoValorLiquido=1000"},
};

// PIS and COFINS by rate, by quantity, not taxed and other; the codes have no mapping, so the
// document's values stand.
const CasoContribuicao kPisCofins[] = {
    {"<PIS><PISAliq><CST>02</CST><vBC>1000.00</vBC><pPIS>2.00</pPIS><vPIS>20.00</vPIS></PISAliq></PIS>"
     "<COFINS><COFINSAliq><CST>02</CST><vBC>1000.00</vBC><pCOFINS>9.60</pCOFINS><vCOFINS>96.00</vCOFINS></COFINSAliq></COFINS>",
     "CofinsDe=02 AliquotaPis=2 BaseCalculoPIS=1000 ValorPIS=20 AliquotaCofins=9.6 BaseCalculoCofins=1000 ValorCofins=96"},
    {"<PIS><PISQtde><CST>03</CST><qBCProd>10.0000</qBCProd><vAliqProd>0.1234</vAliqProd><vPIS>1.23</vPIS></PISQtde></PIS>"
     "<COFINS><COFINSQtde><CST>03</CST><qBCProd>10.0000</qBCProd><vAliqProd>0.5678</vAliqProd><vCOFINS>5.68</vCOFINS></COFINSQtde></COFINS>",
     "CofinsDe=03 ValorPIS=1.23 ValorCofins=5.68"},
    {"<PIS><PISNT><CST>04</CST></PISNT></PIS><COFINS><COFINSNT><CST>04</CST></COFINSNT></COFINS>", "CofinsDe=04"},
    {"<PIS><PISOutr><CST>99</CST><vBC>1000.00</vBC><pPIS>0.65</pPIS><vPIS>6.50</vPIS></PISOutr></PIS>"
     "<COFINS><COFINSOutr><CST>99</CST><vBC>1000.00</vBC><pCOFINS>3.00</pCOFINS><vCOFINS>30.00</vCOFINS></COFINSOutr></COFINS>",
     "CofinsDe=99 AliquotaPis=0.65 BaseCalculoPIS=1000 ValorPIS=6.5 AliquotaCofins=3 BaseCalculoCofins=1000 ValorCofins=30"},
};

const QStringList kCamposTexto = {"IcmsDe", "IcmsPara", "IpiDe", "IpiPara", "CofinsDe", "CofinsPara"};
const QStringList kCamposVistos = {
    "IcmsDe", "IcmsPara", "AliquotaIcms", "BaseCalculoIcms", "ValorIcms", "AliquotaIcmsST", "BaseCalculoIcmsST", "ValorIcmsST",
    "ReducaoIcms", "ALIQUOTA_ICMS_ST_RETIDO", "BASE_CALCULO_ICMS_ST_RETIDO", "ALIQUOTA_RED_ICMS_ST_RETIDO", "VALOR_ICMS_ST_RETIDO",
    "FORMATO_ICMS_ST_RETIDO", "IpiDe", "IpiPara", "AliquotaIPI", "BaseCalculoIPI", "ValorIPI", "CofinsDe", "CofinsPara", "AliquotaPis",
    "BaseCalculoPIS", "ValorPIS", "AliquotaCofins", "BaseCalculoCofins", "ValorCofins", "ProdutoValorLiquido"};

std::map<QString, QString> campos(const QString& esperado)
{
    std::map<QString, QString> m;
    for (const QString& par : esperado.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        m[par.section(QLatin1Char('='), 0, 0)] = par.section(QLatin1Char('='), 1);
    return m;
}

TEST_F(Associacao, EveryTaxGroupOfTheItemsReachesItsRowAsTheDocumentWritesIt)
{
    modoMapeamento();
    doc::NFe nfe;
    nfe.itens.clear();
    QStringList impostos;
    std::vector<std::map<QString, QString>> esperados;
    for (size_t i = 0; i < kItensICMS.size(); ++i) {
        // Codes the supplier never sold before: no material, so only the taxes are proposed.
        nfe.itens.push_back({QStringLiteral("NOVO-%1").arg(i), QStringLiteral("Item %1").arg(i), "39201099", "6101", "UN", "10.0000",
                             "100.0000000000", "1000.00"});
        const CasoContribuicao& ipi = kIPI[i % 2];
        const CasoContribuicao& pis = kPisCofins[i % 4];
        impostos << QStringLiteral("<ICMS>%1</ICMS>%2%3").arg(QString::fromLatin1(kItensICMS[i].first), QString::fromLatin1(ipi.xml),
                                                              QString::fromLatin1(pis.xml));
        auto e = campos(QString::fromLatin1(kItensICMS[i].second.esperado));
        for (const auto& [c, v] : campos(QString::fromLatin1(ipi.esperado)))
            e[c] = v;
        for (const auto& [c, v] : campos(QString::fromLatin1(pis.esperado)))
            e[c] = v;
        // A taxed IPI's value is added to a PIS base the document gives.
        if (i % 2 == 0 && e.count("BaseCalculoPIS"))
            e["BaseCalculoPIS"] = QStringLiteral("1050");
        esperados.push_back(e);
    }
    carregado(comImpostos(nfe.xml(), impostos));
    confirma(QStringLiteral("2"));
    EXPECT_TRUE(semErros(erros)) << erros.join('\n').toStdString();
    ASSERT_EQ(form->RxMemoryData->RecordCount(), int(kItensICMS.size()));
    for (size_t i = 0; i < kItensICMS.size(); ++i) {
        SCOPED_TRACE(kItensICMS[i].second.grupo);
        EXPECT_EQ(texto(int(i), "ProdutoDe"), QStringLiteral("NOVO-%1").arg(i));
        EXPECT_EQ(texto(int(i), "CfopPara"), QStringLiteral("2.101"));
        for (const QString& c : kCamposVistos) {
            const auto it = esperados[i].find(c);
            const QString v = it == esperados[i].end() ? QString() : it->second;
            if (kCamposTexto.contains(c))
                EXPECT_EQ(texto(int(i), c.toLatin1().constData()), v) << c.toStdString();
            else
                EXPECT_DOUBLE_EQ(numero(int(i), c.toLatin1().constData()), v.toDouble()) << c.toStdString();
        }
    }
}

// --- where the proposals come from -------------------------------------------------------------

// The demo's three items from Minuano: the film and the vacuum bags were bought before (their
// codes learnt as digits), the trays never; a fourth item carries codes no mapping knows.
QString notaComItemDesconhecido()
{
    doc::NFe nfe;
    nfe.itens.push_back({"CNT-2010", "Cantoneira papelão", "48191000", "5102", "PC", "20.0000", "50.0000000000", "1000.00"});
    QStringList impostos;
    for (int i = 0; i < 3; ++i)
        impostos << QStringLiteral("<ICMS><ICMS00><orig>0</orig><CST>00</CST><modBC>3</modBC><vBC>1000.00</vBC><pICMS>12.00</pICMS>"
                                   "<vICMS>120.00</vICMS></ICMS00></ICMS><IPI><cEnq>999</cEnq><IPINT><CST>53</CST></IPINT></IPI>"
                                   "<PIS><PISAliq><CST>01</CST><vBC>1000.00</vBC><pPIS>1.65</pPIS><vPIS>16.50</vPIS></PISAliq></PIS>"
                                   "<COFINS><COFINSAliq><CST>01</CST><vBC>1000.00</vBC><pCOFINS>7.60</pCOFINS><vCOFINS>76.00</vCOFINS>"
                                   "</COFINSAliq></COFINS>");
    impostos << QStringLiteral("<ICMS><ICMS90><orig>0</orig><CST>90</CST></ICMS90></ICMS><IPI><cEnq>999</cEnq><IPINT><CST>52</CST></IPINT>"
                               "</IPI><PIS><PISNT><CST>08</CST></PISNT></PIS><COFINS><COFINSNT><CST>08</CST></COFINSNT></COFINS>");
    return comImpostos(nfe.xml(), impostos);
}

const char* const kColunasProposta[] = {"ProdutoPara", "DescricaoProdutoPara", "CfopPara", "IcmsPara", "IpiPara", "CofinsPara",
                                        "AliquotaIcms", "ReducaoIcms", "AliquotaIPI", "AliquotaPis", "AliquotaCofins"};

// The proposal of the row the table stands on.
QString proposta(TDataSet* t)
{
    QStringList r;
    for (const char* c : kColunasProposta) {
        TField* campo = t->FieldByName(QString::fromLatin1(c));
        r << (campo->DataType() == ftFloat ? (campo->IsNull() ? QString() : QString::number(campo->AsFloat())) : campo->AsString());
    }
    return r.join(QLatin1Char('|'));
}

TEST_F(Associacao, InTheMappingModeTheLearntMappingsProposeAndAnUnknownItemGetsNothing)
{
    modoMapeamento();
    carregado(notaComItemDesconhecido());
    confirma(QStringLiteral("2"));
    EXPECT_TRUE(semErros(erros)) << erros.join('\n').toStdString();
    ASSERT_EQ(form->RxMemoryData->RecordCount(), 4);
    // material | its name | CFOP | ICMS | IPI | PIS/COFINS | ICMS % | reduction | IPI % | PIS % | COFINS %
    const QStringList esperado = {
        "5301|Filme stretch 500 mm|2.101|000|03|50|12||0|1.65|7.6",
        "||2.101|000|03|50|12||0|1.65|7.6",
        "1002|Embalagem a vácuo 30x40 cm|2.101|000|03|50|12||0|1.65|7.6",
        "||||||0||0|0|0",
    };
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(proposta(linha(i)), esperado[i]) << i;
    EXPECT_FALSE(form->btnVisualizaRegrasImpostos->Visible());
}

// The code tables the rows' checks read are read once per matching: a change made after one
// matching reaches the clerk's next edit and the next document's matching.
TEST_F(Associacao, ACodeTableChangedAfterAMatchingIsReadAnewByTheNextEditAndTheNextMatching)
{
    modoMapeamento();
    auto aliquotaPis = [this](const char* valor) {
        run(QStringLiteral("UPDATE KORVEL_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS SET ALIQ_PIS_NAO_CUMULATIVO = %1"
                           " WHERE CODIGO_SITUACAO_PIS_COFINS = '50'")
                .arg(QString::fromLatin1(valor)));
    };
    carregado(notaComItemDesconhecido());
    confirma(QStringLiteral("2"));
    ASSERT_TRUE(semErros(erros)) << erros.join('\n').toStdString();
    EXPECT_DOUBLE_EQ(numero(0, "AliquotaPis"), 1.65);
    EXPECT_DOUBLE_EQ(numero(2, "AliquotaPis"), 1.65);

    aliquotaPis("2.5");
    TDataSet* t = linha(0);
    t->Edit();
    t->FieldByName(QStringLiteral("CofinsPara"))->SetAsString(QStringLiteral("50"));
    t->Post();
    EXPECT_DOUBLE_EQ(numero(0, "AliquotaPis"), 2.5);

    aliquotaPis("2.1");
    form->Free();
    form = nullptr;
    carregado(notaComItemDesconhecido());
    confirma(QStringLiteral("2"));
    ASSERT_TRUE(semErros(erros)) << erros.join('\n').toStdString();
    EXPECT_DOUBLE_EQ(numero(0, "AliquotaPis"), 2.1);
    EXPECT_DOUBLE_EQ(numero(2, "AliquotaPis"), 2.1);
}

TEST_F(Associacao, InTheAutomaticModeTheEntryTaxRulesProposeTheCodesAndRates)
{
    // The demo's start of the automatic taxes lies before today's entry.
    carregado(doc::NFe().xml());
    // A rule of the film's own fiscal class wins over the category's general one.
    run("UPDATE KORVEL_MAT.MATERIAL SET ID_CLASSIFICACAO_FISCAL = 77 WHERE CODIGO_MATERIAL = 5301");
    run("INSERT INTO KORVEL_FIS.PARAMETRO_IMP_ENT_ICMS (ID_PARAMETRO_IMP_ENT_ICMS, SEQUENCIAL_CATEGORIA_ENTRADA, UF_ORIGEM, UF_DESTINO,"
        " ID_CLASSIFICACAO_FISCAL, CODIGO_NATUREZA_OPERACAO, CODIGO_SITUACAO_TRIBUTARIA, ALIQUOTA, ALIQUOTA_REDUCAO)"
        " VALUES (5399, 2, 'RS', 'GO', 77, '2.101', '020', 12, 33.33)");
    confirma(QStringLiteral("2"));
    EXPECT_TRUE(semErros(erros)) << erros.join('\n').toStdString();
    ASSERT_TRUE(form->vImpostoEntradaAutomatico);
    ASSERT_EQ(form->RxMemoryData->RecordCount(), 3);
    const QStringList esperado = {
        "5301|Filme stretch 500 mm|2.101|020|03|50|12|33.33|0|1.65|7.6",
        "||2.101|000|03|50|12|0|0|1.65|7.6",
        "1002|Embalagem a vácuo 30x40 cm|2.101|000|03|50|12|0|0|1.65|7.6",
    };
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(proposta(linha(i)), esperado[i]) << i;
        EXPECT_EQ(linha(i)->FieldByName("id_parametro_imp_ent_IPI")->AsInteger(), 5301);
        EXPECT_EQ(linha(i)->FieldByName("id_parametro_imp_ent_PISCOFINS")->AsInteger(), 5301);
        // The rules give codes and rates only: the document's bases and values are not taken;
        // the PIS/COFINS code's check fills the empty bases with the net value.
        for (const char* c : {"BaseCalculoIcms", "ValorIcms", "ValorPIS", "ValorCofins"})
            EXPECT_EQ(numero(i, c), 0) << i << " " << c;
        EXPECT_EQ(numero(i, "BaseCalculoPIS"), numero(i, "ProdutoValorLiquido")) << i;
        EXPECT_EQ(numero(i, "BaseCalculoCofins"), numero(i, "ProdutoValorLiquido")) << i;
    }
    EXPECT_EQ(linha(0)->FieldByName("id_parametro_imp_ent_ICMS")->AsInteger(), 5399);
    EXPECT_EQ(linha(1)->FieldByName("id_parametro_imp_ent_ICMS")->AsInteger(), 5301);
    EXPECT_TRUE(form->btnVisualizaRegrasImpostos->Visible());
}

// The rules give the codes and rates; what the supplier charged of IPI and ST is the document's
// and stays on the row, as it does in the mapping mode.
TEST_F(Associacao, InTheAutomaticModeTheDocumentsIpiAndStStayOnTheRow)
{
    const QString comIpiESt = QStringLiteral(
        "<ICMS><ICMS10><orig>0</orig><CST>10</CST><modBC>3</modBC><vBC>2500.00</vBC><pICMS>12.00</pICMS><vICMS>300.00</vICMS>"
        "<modBCST>4</modBCST><pMVAST>40.00</pMVAST><vBCST>3500.00</vBCST><pICMSST>17.00</pICMSST><vICMSST>295.00</vICMSST></ICMS10></ICMS>"
        "<IPI><cEnq>999</cEnq><IPITrib><CST>50</CST><vBC>2500.00</vBC><pIPI>5.00</pIPI><vIPI>125.00</vIPI></IPITrib></IPI>"
        "<PIS><PISAliq><CST>01</CST><vBC>2500.00</vBC><pPIS>1.65</pPIS><vPIS>41.25</vPIS></PISAliq></PIS>"
        "<COFINS><COFINSAliq><CST>01</CST><vBC>2500.00</vBC><pCOFINS>7.60</pCOFINS><vCOFINS>190.00</vCOFINS></COFINSAliq></COFINS>");
    carregado(test::comImpostos(doc::NFe().xml(), {comIpiESt}));
    confirma(QStringLiteral("2"));
    EXPECT_TRUE(semErros(erros)) << erros.join('\n').toStdString();
    ASSERT_TRUE(form->vImpostoEntradaAutomatico);
    EXPECT_EQ(texto(0, "ProdutoDe"), QStringLiteral("PLT-0450"));
    EXPECT_EQ(texto(0, "IpiPara"), QStringLiteral("03")) << "the rule's code";
    for (const auto& [campo, esperado] : {std::pair<const char*, double>{"BaseCalculoIPI", 2500}, {"ValorIPI", 125},
                                          {"AliquotaIcmsST", 17}, {"BaseCalculoIcmsST", 3500}, {"ValorIcmsST", 295}})
        EXPECT_DOUBLE_EQ(numero(0, campo), esperado) << campo;
    // The second item charged neither.
    for (const char* campo : {"ValorIPI", "ValorIcmsST"})
        EXPECT_DOUBLE_EQ(numero(1, campo), 0) << campo;
}

struct CasoSemRegra {
    const char* what;
    const char* sql;
    const char* mensagem;
};

class SemRegra : public Associacao, public ::testing::WithParamInterface<CasoSemRegra> {};

TEST_P(SemRegra, AMissingRuleStopsTheMatchingWithTheWrappedMessage)
{
    const CasoSemRegra& c = GetParam();
    run(QString::fromLatin1(c.sql));
    carregado(doc::NFe().xml());
    confirma(QStringLiteral("2"));
    EXPECT_EQ(erros, QStringList{QString::fromUtf8(c.mensagem)});
    // The matching stopped at the first item: it is the only row, still being built.
    EXPECT_EQ(form->RxMemoryData->RecordCount(), 1);
    EXPECT_EQ(form->old_Categoria, 2);
}

INSTANTIATE_TEST_SUITE_P(Associacao, SemRegra, ::testing::Values(
    CasoSemRegra{"ICMS", "DELETE FROM KORVEL_FIS.PARAMETRO_IMP_ENT_ICMS WHERE ID_PARAMETRO_IMP_ENT_ICMS = 5301",
                 "Ocorreu um erro ao buscar as Regras de Impostos de ICMS: \n"
                 "Não foi encontrado uma Regra de impostos de ICMS para entrada desse produto: \n"
                 " Produto: 5301 - Filme stretch 500mm x 25mic\n Categoria: 2 - Compra de embalagens e insumos\n UF Origem: RS\n"
                 " UF Destino: GO\n Natureza: 0\n Enquadramento: Nulo\n Data Entrada: 15/01/2026"},
    CasoSemRegra{"IPI", "DELETE FROM KORVEL_FIS.PARAMETRO_IMP_ENT_IPI WHERE ID_PARAMETRO_IMP_ENT_IPI = 5301",
                 "Ocorreu um erro ao buscar as Regras de Impostos de IPI: \n"
                 "Não foi encontrado uma Regra de impostos de IPI para entrada desse produto: \n"
                 " Produto: 5301 - Filme stretch 500mm x 25mic\n Categoria: 2 - Compra de embalagens e insumos\n"
                 " Fornecedor: 2 - Embalagens Plásticas Minuano Ltda\n Data Entrada: 15/01/2026\nClassificação Fiscal: 0"},
    CasoSemRegra{"PIS/COFINS", "DELETE FROM KORVEL_FIS.PARAMETRO_IMP_ENT_PISCOFINS WHERE ID_PARAMETRO_IMP_ENT_PISCOFINS = 5301",
                 "Ocorreu um erro ao buscar as Regras de Impostos de PISCOFINS: \n"
                 "Não foi encontrado uma Regra de impostos de PISCOFINS para entrada desse produto: \n"
                 " Produto: 5301 - Filme stretch 500mm x 25mic\n Categoria: 2 - Compra de embalagens e insumos\n UF Origem: RS\n"
                 " UF Destino: GO\n Natureza: 0\n Enquadramento: Nulo"}));

// --- the standard PIS/COFINS rates of a mapped code ---------------------------------------------

struct CasoPadrao {
    const char* what;
    double aliquotaPis, aliquotaCofins;
    const char* vProd;
    const char* pis;  // the item's PIS group
    double basePis, valorPis, baseCofins, valorCofins;
};

class TaxaPadrao : public Associacao, public ::testing::WithParamInterface<CasoPadrao> {};

TEST_P(TaxaPadrao, AMappedCodesStandardRatesGiveValuesRoundedHalfToEven)
{
    const CasoPadrao& c = GetParam();
    modoMapeamento();
    session->execute("UPDATE KORVEL_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS SET ALIQ_PIS_NAO_CUMULATIVO = :P, ALIQ_COFINS_NAO_CUMULATIVO = :C"
                     " WHERE CODIGO_SITUACAO_PIS_COFINS = '50'",
                     {{"P", c.aliquotaPis}, {"C", c.aliquotaCofins}});
    session->commit();
    doc::NFe nfe;
    nfe.itens = {{"BND-1120", "Bandeja EPS 20x15 branca", "39211300", "6101", "MIL", "1.0000", c.vProd, c.vProd}};
    carregado(comImpostos(nfe.xml(), {QStringLiteral("<ICMS><ICMS00><orig>0</orig><CST>00</CST></ICMS00></ICMS>%1"
                                                     "<COFINS><COFINSNT><CST>01</CST></COFINSNT></COFINS>")
                                          .arg(QString::fromLatin1(c.pis))}));
    confirma(QStringLiteral("2"));
    EXPECT_TRUE(semErros(erros)) << erros.join('\n').toStdString();
    EXPECT_EQ(texto(0, "CofinsPara"), QStringLiteral("50"));
    EXPECT_DOUBLE_EQ(numero(0, "BaseCalculoPIS"), c.basePis);
    EXPECT_DOUBLE_EQ(numero(0, "ValorPIS"), c.valorPis);
    EXPECT_DOUBLE_EQ(numero(0, "BaseCalculoCofins"), c.baseCofins);
    EXPECT_DOUBLE_EQ(numero(0, "ValorCofins"), c.valorCofins);
    EXPECT_EQ(form->permiteAlterarAliqPISCOFINS, c.aliquotaPis > 0 || c.aliquotaCofins > 0);
}

INSTANTIATE_TEST_SUITE_P(Associacao, TaxaPadrao, ::testing::Values(
    CasoPadrao{"no base in the document: the net value", 1.65, 7.6, "1000.00", "<PIS><PISNT><CST>01</CST></PISNT></PIS>",
               1000, 16.5, 1000, 76},
    // 0.5 % of 5.00 is 0.025 and of 7.00 0.035: the half goes to the even cent.
    CasoPadrao{"a half cent down to the even digit", 0.5, 0.5, "5.00", "<PIS><PISNT><CST>01</CST></PISNT></PIS>", 5, 0.02, 5, 0.02},
    CasoPadrao{"a half cent up to the even digit", 0.5, 0.5, "7.00", "<PIS><PISNT><CST>01</CST></PISNT></PIS>", 7, 0.04, 7, 0.04},
    CasoPadrao{"the document's base is kept", 1.65, 7.6, "1000.00",
               "<PIS><PISAliq><CST>01</CST><vBC>800.00</vBC><pPIS>1.65</pPIS><vPIS>13.20</vPIS></PISAliq></PIS>", 800, 13.2, 1000, 76},
    CasoPadrao{"no standard rate: the document's values stand", 0, 0, "1000.00",
               "<PIS><PISAliq><CST>01</CST><vBC>800.00</vBC><pPIS>1.65</pPIS><vPIS>13.20</vPIS></PISAliq></PIS>", 800, 13.2, 0, 0}));

// --- the code of an item without IPI comes from its newest earlier entry -------------------------

TEST_F(Associacao, AnItemWithoutIPITakesTheCodeOfItsNewestEarlierEntry)
{
    modoMapeamento();
    // Two earlier entries of the film from Minuano under the mapped CFOP, the older one first in
    // the table; and a newer one under another CFOP, which does not count.
    struct Entrada {
        int seq;
        int dias;
        const char* cfop;
        const char* ipi;
    };
    for (const Entrada& e : {Entrada{9501, 60, "2.101", "49"}, Entrada{9502, 10, "2.101", "03"}, Entrada{9503, 2, "2.556", "02"}}) {
        session->execute("INSERT INTO KORVEL_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, NOTA_ENTRADA, SERIE, CODIGO_FORNECEDOR,"
                         " DATA_EMISSAO, DATA_ENTRADA) VALUES (:S, 1, :S, '1', 11, TRUNC(SYSDATE) - :D, TRUNC(SYSDATE) - :D)",
                         {{"S", e.seq}, {"D", e.dias}});
        session->execute("INSERT INTO KORVEL_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL, QUANTIDADE,"
                         " CODIGO_NATUREZA_OPERACAO, SITUACAO_TRIBUTARIA_IPI) VALUES (:S, :S, 5301, 10, :C, :I)",
                         {{"S", e.seq}, {"C", QString::fromLatin1(e.cfop)}, {"I", QString::fromLatin1(e.ipi)}});
    }
    // The bags were never entered: the demo's own entry of them (invoice 2, under the same CFOP)
    // is set aside.
    run("DELETE FROM KORVEL_MAT.ITEM_ENTRADA WHERE CODIGO_MATERIAL = 1002");
    session->commit();
    // The film and the bags without an IPI group; the bags were never entered.
    const QString semIpi = QStringLiteral("<ICMS><ICMS00><orig>0</orig><CST>00</CST></ICMS00></ICMS>"
                                          "<PIS><PISNT><CST>04</CST></PISNT></PIS><COFINS><COFINSNT><CST>04</CST></COFINSNT></COFINS>");
    doc::NFe nfe;
    carregado(comImpostos(nfe.xml(), {semIpi, semIpi, semIpi}));
    confirma(QStringLiteral("2"));
    EXPECT_TRUE(semErros(erros)) << erros.join('\n').toStdString();
    EXPECT_EQ(texto(0, "IpiDe"), QString());
    EXPECT_EQ(texto(0, "IpiPara"), QStringLiteral("03"));
    // No earlier entry, no material: the "000" mapping, which the category does not have.
    EXPECT_EQ(texto(1, "IpiPara"), QString());
    EXPECT_EQ(texto(2, "IpiPara"), QString());
    run("INSERT INTO KORVEL_MAT.DEPARA_SITUACAO_TRIBUTARIA_IPI (SEQUENCIAL_CATEGORIA_ENTRADA, CODIGO_SITUACAO_IPI_DE,"
        " CODIGO_SITUACAO_IPI_PARA) VALUES (2, '000', '49')");
    form->Free();
    form = nullptr;
    carregado(comImpostos(nfe.xml(), {semIpi, semIpi, semIpi}));
    confirma(QStringLiteral("2"));
    EXPECT_EQ(texto(0, "IpiPara"), QStringLiteral("03"));
    EXPECT_EQ(texto(2, "IpiPara"), QStringLiteral("49"));
}

// --- supplier codes are compared trimmed and in upper case ---------------------------------------

struct CasoCodigo {
    const char* guardado;  // the learnt code
    int fornecedor;
    const char* documento;  // the item's code
    bool achado;
};

class CodigoFornecedor : public Associacao, public ::testing::WithParamInterface<CasoCodigo> {};

TEST_P(CodigoFornecedor, ALearntCodeIsFoundAgainTrimmedAndInUpperCase)
{
    const CasoCodigo& c = GetParam();
    modoMapeamento();
    run("DELETE FROM KORVEL_MAT.MATERIAL_FORNECEDOR");
    session->execute("INSERT INTO KORVEL_MAT.MATERIAL_FORNECEDOR (CODIGO_MATERIAL, CODIGO_FORNECEDOR, CODIGO_MATERIAL_FORNECEDOR)"
                     " VALUES (5302, :F, :C)",
                     {{"F", c.fornecedor}, {"C", QString::fromLatin1(c.guardado)}});
    session->commit();
    doc::NFe nfe;
    nfe.itens = {{c.documento, "Bandeja EPS 20x15 branca", "39211300", "6101", "MIL", "12.0000", "85.0000000000", "1020.00"}};
    carregado(nfe.xml());
    confirma(QStringLiteral("2"));
    EXPECT_TRUE(semErros(erros)) << erros.join('\n').toStdString();
    EXPECT_EQ(texto(0, "ProdutoPara"), c.achado ? QStringLiteral("5302") : QString());
}

// Codes are compared trimmed and in upper case with their letters: codes that differ only in
// letters are two products; a code learnt earlier as its digits alone matches only those digits.
INSTANTIATE_TEST_SUITE_P(Associacao, CodigoFornecedor, ::testing::Values(
    CasoCodigo{"BND-1120", 11, "BND-1120", true},
    CasoCodigo{" bnd-1120 ", 11, "BND-1120", true},
    CasoCodigo{"BND-1120", 11, " Bnd-1120", true},
    CasoCodigo{"BANDEJA", 11, "BANDEJA", true},
    CasoCodigo{"1120", 11, "1120", true},
    CasoCodigo{"1120", 11, "BND-1120", false},
    CasoCodigo{"CX-100", 11, "KG-100", false},
    CasoCodigo{"BND-1121", 11, "BND-1120", false},
    CasoCodigo{"BND-1120", 12, "BND-1120", false}));    // another supplier's code

// --- the CFOP a rule proposes is checked like a typed one ----------------------------------------

TEST_F(Associacao, ARuleCfopOfTheWrongDirectionIsRefusedAndStopsTheMatching)
{
    run("UPDATE KORVEL_FIS.PARAMETRO_IMP_ENT_ICMS SET CODIGO_NATUREZA_OPERACAO = '1.101' WHERE ID_PARAMETRO_IMP_ENT_ICMS = 5301");
    carregado(doc::NFe().xml());
    confirma(QStringLiteral("2"));
    EXPECT_EQ(erros, QStringList{QStringLiteral("Ocorreu um erro ao buscar as Regras de Impostos de ICMS: \n - O CFOP informado 1.101 está"
                                                " inválido para esta operação! Somente é permitido gravar CFOP de Entrada para utilização"
                                                " Fora do Estado! Por favor, verifique!")});
    EXPECT_EQ(texto(0, "CfopPara"), QString());
}

// --- the freight row of a CT-e --------------------------------------------------------------------

struct CasoFrete {
    const char* what;
    bool automatico;
    bool parametro;
    const char* esperado;  // material|name|CFOP|ICMS|IPI|PIS/COFINS|ICMS %|reduction|IPI %|PIS %|COFINS %
    const char* icms;      // ICMS base|value of the row
};

class Frete : public Associacao, public ::testing::WithParamInterface<CasoFrete> {};

TEST_P(Frete, ACTeGivesOneFreightRowValuedAtItsTotal)
{
    const CasoFrete& c = GetParam();
    if (!c.automatico)
        modoMapeamento();
    if (!c.parametro)
        run("DELETE FROM KORVEL_MAT.PARAMETRO_IMPORT_XML_CTE");
    doc::CTe cte;  // two components, one total
    carregado(cte.xml(), QStringLiteral("CTE"));
    confirma(QStringLiteral("3"));
    // The titles of a CT-e come with a later version.
    EXPECT_TRUE(semErros(erros)) << erros.join('\n').toStdString();
    ASSERT_EQ(form->RxMemoryData->RecordCount(), 1);
    EXPECT_EQ(texto(0, "ProdutoDescricao"), QStringLiteral("FRETE"));
    EXPECT_EQ(texto(0, "ProdutoDe"), QString());
    EXPECT_DOUBLE_EQ(numero(0, "ProdutoValor"), 1875.40);
    EXPECT_DOUBLE_EQ(numero(0, "ProdutoValorLiquido"), 1875.40);
    EXPECT_DOUBLE_EQ(numero(0, "ProdutoQtde"), 1);
    EXPECT_EQ(texto(0, "CfopDe"), QStringLiteral("6352"));
    EXPECT_EQ(texto(0, "IcmsDe"), QStringLiteral("00"));
    EXPECT_EQ(texto(0, "UnidadeMedida"), QString());
    EXPECT_EQ(proposta(linha(0)), QString::fromUtf8(c.esperado));
    EXPECT_EQ(QStringLiteral("%1|%2").arg(numero(0, "BaseCalculoIcms")).arg(numero(0, "ValorIcms")), QString::fromLatin1(c.icms));
    EXPECT_EQ(form->btnVisualizaRegrasImpostos->Visible(), c.automatico);
}

INSTANTIATE_TEST_SUITE_P(Associacao, Frete, ::testing::Values(
    // The parameter or the rule gives the codes and the rate; the ICMS charged is the CT-e's own
    // in every mode.
    CasoFrete{"mapping mode, the freight parameter", false, true, "5303|FRETE|2.353|000|03|50|12||0|1.65|7.6", "1875.4|225.05"},
    // Without a parameter: no material, untaxed IPI and no rates.
    CasoFrete{"mapping mode, no parameter", false, false, "||2.353||||12||0|0|0", "1875.4|225.05"},
    CasoFrete{"automatic mode", true, true, "5303|FRETE|2.353|000|03|50|12|0|0|1.65|7.6", "1875.4|225.05"}));

} // namespace de_para_associacao_test
