// The mapping form of the older layouts: an NF-e 3.10 and a CT-e 2.00 loaded and matched from
// what earlier imports taught, the readers of every tax variant the two layouts have, and the
// two ways into the form (the XML dialog, shown modally, and the multi-CT-e import, headless).
#include "documentos_v2.h"
#include "fixture_de_para_v2.h"

#include "xml_import/U_Nota_Entrada_DE_PARA_Produtos_V2_Novo.h"

#include "framework/bases/U_PesquisaGlobal5.h"
#include "platform/ui/screenshot.h"

using namespace korvel;
using namespace korvel::ui;
namespace doc = korvel::test::documentos;
using xml_import::TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo;
using xml_import::TributoLido;

namespace de_para_v2_test {

// The columns that describe an item as the document states it. An expected row lists its values in
// this order, joined with a pipe, so adding or moving a name here shifts the rows compared with
// it.
const QStringList kItem = {"ProdutoDe", "ProdutoDescricao", "ProdutoQtde", "UnidadeMedida", "ProdutoValor", "ProdutoValorLiquido"};
// The seventeen columns that set the document's own codes (the ones ending in De) beside the
// proposed entry codes (Para). The NF-e and the CT-e matching tests both compare against this
// order, so a change here touches the expected rows of both.
const QStringList kProposta = {"ProdutoPara", "DescricaoProdutoPara", "UnidadeMaterial", "QuantidadeConvertida", "CfopDe", "CfopPara",
                               "IcmsDe", "IcmsPara", "AliquotaIcms", "ReducaoIcms", "AliquotaIcmsST", "IpiDe", "IpiPara",
                               "CofinsDe", "CofinsPara", "AliquotaPis", "AliquotaCofins"};

// --- the NF-e 3.10 ------------------------------------------------------------------------------

TEST_F(DeParaV2, AnNFe310IsLoadedWithItsHeaderTitlesAndTransport)
{
    // The document stays in a variable because its access key is compared further down with the
    // one the form read.
    doc::NFe310 nfe;
    carrega(nfe.xml(), QStringLiteral("NFE"));
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    EXPECT_EQ(v2->Caption(), QStringLiteral("Importação de XML CTe 2.00 e NFe 3.10"));
    // A variable of the xml_import namespace, not of the form: the load sets it, to NFe here and
    // to CTe for a freight document, so its value is that of the last document loaded.
    EXPECT_EQ(xml_import::vEspecieXML, QStringLiteral("NFe"));
    EXPECT_EQ(v2->ChaveAcessoNFe, QStringLiteral("NFe") + nfe.chave()) << "an NF-e keeps its Id whole";
    EXPECT_EQ(v2->DataEmissao, QStringLiteral("07/03/2015"));
    EXPECT_FALSE(v2->edt_DataEmi->isEnabled());
    EXPECT_EQ(v2->codFornec, 11);
    EXPECT_EQ(v2->UF, QStringLiteral("RS"));
    EXPECT_EQ(v2->L_Remetente->Caption(), QStringLiteral("Embalagens Plásticas Minuano Ltda"));
    EXPECT_EQ(v2->L_Documento->Caption(), QStringLiteral("8310"));
    // The header keeps the total as the XML writes it, with a decimal point. The titles' amounts
    // below come out of a dataset field and carry a comma.
    EXPECT_EQ(v2->L_Valor->Caption(), QStringLiteral("3852.50"));
    // The last volume stands.
    EXPECT_EQ(QStringList({v2->PesoBruto, v2->PesoLiquido, v2->EspVol, v2->PlacaTransporte, v2->UFTransportadora}),
              QStringList({"90.250", "88.000", "FARDO", "BRA2E19", "PR"}));
    // One title per duplicate, the number cut to the seven characters the title keeps.
    QStringList t;
    // Walks the titles from first to last and turns each into one joined line, so a wrong amount,
    // date or sequence shows up together with its whole row.
    for (v2->RxMTitulos->First(); !v2->RxMTitulos->Eof(); v2->RxMTitulos->Next())
        t << QStringList{v2->RxMTitulos->FieldByName("NumeroDuplicata")->AsString(), v2->RxMTitulos->FieldByName("Valor")->AsString(),
                         v2->RxMTitulos->FieldByName("DataVencimento")->AsString(), v2->RxMTitulos->FieldByName("Fornecedor")->AsString(),
                         v2->RxMTitulos->FieldByName("Sequencial")->AsString()}
                 .join('|');
    // Two duplicates of 1926.25 make up the 3852.50 of the header. The titles of an NF-e are
    // numbered from 1, while those proposed for a CT-e when its category is confirmed start at 0.
    EXPECT_EQ(t, QStringList({"8310-00|1926,25|06/04/2015|11|1", "8310-00|1926,25|06/05/2015|11|2"}));
    EXPECT_TRUE(v2->RxMemoryData->IsEmpty()) << "the items wait for the category";
    // The label is on show while no category has been confirmed; the matching tests expect it
    // hidden afterwards.
    EXPECT_TRUE(v2->lbPreenchimento->Visible());
    EXPECT_TRUE(v2->Confere);
}

// The matching in mapping mode. The category's confirmation fills the grid, and the codes come
// from what aprendidos() put in the tables instead of from the entry tax rules.
TEST_F(DeParaV2, AnNFe310IsMatchedFromTheLearntMappingsAndTheCfopRule)
{
    // Has to come before the load and the confirmation: a test that leaves this call out runs with
    // vImpostoEntradaAutomatico set, and the proposals then come from the tax rules.
    modoMapeamento();
    aprendidos();
    carrega(doc::NFe310().xml(), QStringLiteral("NFE"), true);
    confirma(QStringLiteral("2"));
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    // What the supplier's document says, before any conversion. The second item shows the net
    // value at work: 340 gross becomes 332.5, a difference of 7.5 between its discount and its
    // other expenses.
    EXPECT_EQ(grade(kItem), QStringList({
                                "PLT-0450|Filme stretch 500mm x 25mic|40|CX|2500|2500",
                                // The accented code and unit stay the text the parser read; discount and other expenses
                                // make the net value.
                                "EMB-AÇÚ-01|Embalagem a vácuo 30x40 açougue|8|PÇ|340|332.5",
                                "BND-9999|Bandeja nunca comprada|12|MIL|1020|1020",
                            }));
    // The first item's 40 boxes become 240, six stock units to a box; the second keeps its 8
    // because its unit converts one to one. The third item has no learnt material, so its first
    // four columns stay empty, yet its CFOP and tax codes are proposed all the same: those
    // mappings do not need the material.
    EXPECT_EQ(grade(kProposta), QStringList({
                                    "5301|Filme stretch 500 mm|CX|240|6101|2.101|000|000|12||0|53|03|01|50|1.65|7.6",
                                    "1002|Embalagem a vácuo 30x40 cm|UN|8|6101|2.101|000|000|12||0|53|03|01|50|1.65|7.6",
                                    "||||6101|2.101|000|000|12||0|53|03|01|50|1.65|7.6",
                                }));
    // The category that was confirmed is remembered here once the matching has gone through. After
    // a matching that stops halfway it is still 0, as the Parada cases check.
    EXPECT_EQ(v2->old_Categoria, 2);
    EXPECT_FALSE(v2->lbPreenchimento->Visible());
    EXPECT_FALSE(v2->btnVisualizaRegrasImpostos->Visible());
    EXPECT_TRUE(SaveScreenshot(v2, QStringLiteral("screenshots/de_para_v2_nfe310.png")));
}

// The same document without modoMapeamento(). The codes proposed equal those of the mapping mode,
// so what tells the two apart is the three rule ids recorded on the row and the state of the
// form's controls.
TEST_F(DeParaV2, InTheAutomaticModeTheEntryTaxRulesProposeAndRecordTheirIds)
{
    aprendidos();
    carrega(doc::NFe310().xml(), QStringLiteral("NFE"));
    confirma(QStringLiteral("2"));
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    ASSERT_TRUE(v2->vImpostoEntradaAutomatico);
    // The rule with id 5301 serves all three items for ICMS, IPI and PIS/COFINS alike, even the
    // item without a material. That is why changing a single rule row is enough to stop the whole
    // matching in the cases further down.
    EXPECT_EQ(grade({"ProdutoPara", "CfopPara", "IcmsPara", "AliquotaIcms", "IpiPara", "CofinsPara", "AliquotaPis", "AliquotaCofins",
                     "id_parametro_imp_ent_ICMS", "id_parametro_imp_ent_IPI", "id_parametro_imp_ent_PISCOFINS", "BaseCalculoIcms"}),
              QStringList({"5301|2.101|000|12|03|50|1.65|7.6|5301|5301|5301|", "1002|2.101|000|12|03|50|1.65|7.6|5301|5301|5301|",
                           "|2.101|000|12|03|50|1.65|7.6|5301|5301|5301|"}));
    EXPECT_TRUE(v2->btnVisualizaRegrasImpostos->Visible());
    EXPECT_FALSE(v2->cxGrid1DBBandedTableView1CfopPara->Visible()) << "the rules' columns are not the clerk's";
}

// A rule step that fails stops the matching with its message and leaves no half grid: the clerk
// mends the cause and confirms the category again, and every item is matched anew.
struct CasoParada {
    const char* what;
    // True leaves the form on the entry tax rules; false switches it to the learnt mappings. It
    // has to suit the table that causa changes, or the step meant to fail would never read the
    // altered row.
    bool automatico;
    const char* causa;   // makes the step fail
    // Puts back exactly the value causa replaced. The second half of the test expects the normal
    // proposal, so a cause undone in part would make it fail there.
    const char* conserto;
    // Compared in two ways: for an error it may be just a part of the text collected in erros,
    // while for a warning it is handed to the script as the message to expect.
    const char* mensagem;
    bool dialogo;        // the refusal is a warning the clerk answers, not an error
};

// Joins the form's fixture with a parameter, so that one test body runs for a rule that is missing
// and for a learnt code that is refused.
class Parada : public DeParaV2, public ::testing::WithParamInterface<CasoParada> {};

// Two rounds on one form: the first confirmation has to fail and leave the grid empty, the second,
// after the data is mended, has to match every item. The document is not loaded again in between,
// which shows that a stopped matching does not spoil what was loaded.
TEST_P(Parada, AStepThatFailsStopsTheMatchingAndTheCategoryCanBeConfirmedAgain)
{
    const CasoParada& c = GetParam();
    if (!c.automatico)
        modoMapeamento();
    aprendidos();
    // The cause is an UPDATE, which changes nothing unless its row is already there. It therefore
    // runs after aprendidos() and before the confirmation that reads the row.
    run(QString::fromUtf8(c.causa));
    carrega(doc::NFe310().xml(), QStringLiteral("NFE"));
    // The callback gets the script before the category is confirmed, so the answer to a warning is
    // waiting when the dialog opens. For the cases that end in an error nothing is queued.
    confirma(QStringLiteral("2"), [&](UiScript& s) {
        if (c.dialogo)
            s.ExpectMessage(QString::fromUtf8(c.mensagem), mrOk);
    });
    if (c.dialogo) {
        EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    } else {
        // An ASSERT, because the next line takes the first entry of the list and must not run on
        // an empty one.
        ASSERT_EQ(erros.size(), 1);
        EXPECT_TRUE(erros.first().contains(QString::fromUtf8(c.mensagem))) << erros.first().toStdString();
    }
    // Nothing of the failed round may remain: no rows, not even of items handled before the
    // failing one, and no category taken as confirmed.
    EXPECT_TRUE(v2->RxMemoryData->IsEmpty());
    EXPECT_EQ(v2->old_Categoria, 0);

    // In the error cases the list held one message above, and it is expected empty after this
    // second confirmation, so the earlier failure must not be carried over.
    run(QString::fromUtf8(c.conserto));
    confirma(QStringLiteral("2"));
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    // Exactly three rows, one per item. Had the first round left any behind, they would show up
    // here as extra lines.
    EXPECT_EQ(grade({"ProdutoDe", "CfopPara"}), QStringList({"PLT-0450|2.101", "EMB-AÇÚ-01|2.101", "BND-9999|2.101"}));
    EXPECT_EQ(v2->old_Categoria, 2);
}

// Each case breaks one link. The ICMS rule is moved from origin RS to SC, so none is left for a
// supplier in RS delivering to GO. The PIS/COFINS rule is moved from category 2 to 9. The learnt
// CFOP 1.101 begins with 1, the digit of a purchase inside the state, where one from another state
// needs 2. The CFOP 2.999 has the right digit but is not a registered entry nature. The first two
// end as errors, the last two as warnings the clerk answers.
INSTANTIATE_TEST_SUITE_P(DeParaV2, Parada, ::testing::Values(
    CasoParada{"a missing ICMS rule", true, "UPDATE KORVEL_FIS.PARAMETRO_IMP_ENT_ICMS SET UF_ORIGEM = 'SC' WHERE ID_PARAMETRO_IMP_ENT_ICMS = 5301",
               "UPDATE KORVEL_FIS.PARAMETRO_IMP_ENT_ICMS SET UF_ORIGEM = 'RS' WHERE ID_PARAMETRO_IMP_ENT_ICMS = 5301",
               "Não foi encontrado uma Regra de impostos de ICMS para entrada desse produto: \n Produto: 5301 - Filme stretch 500mm x 25mic\n"
               " Categoria: 2 - Compra de embalagens e insumos\n UF Origem: RS\n UF Destino: GO\n Natureza: 0\n Enquadramento: Nulo",
               false},
    CasoParada{"a missing PIS/COFINS rule", true,
               "UPDATE KORVEL_FIS.PARAMETRO_IMP_ENT_PISCOFINS SET SEQUENCIAL_CATEGORIA_ENTRADA = 9 WHERE ID_PARAMETRO_IMP_ENT_PISCOFINS = 5301",
               "UPDATE KORVEL_FIS.PARAMETRO_IMP_ENT_PISCOFINS SET SEQUENCIAL_CATEGORIA_ENTRADA = 2 WHERE ID_PARAMETRO_IMP_ENT_PISCOFINS = 5301",
               "Não foi encontrado uma Regra de impostos de PISCOFINS para entrada desse produto", false},
    CasoParada{"a learnt CFOP of the wrong direction", false,
               "UPDATE KORVEL_MAT.DEPARA_NATUREZA_OPERACAO SET CODIGO_NATUREZA_OPERACAO_PARA = '1.101' WHERE CODIGO_NATUREZA_OPERACAO_DE = '6101'",
               "UPDATE KORVEL_MAT.DEPARA_NATUREZA_OPERACAO SET CODIGO_NATUREZA_OPERACAO_PARA = '2.101' WHERE CODIGO_NATUREZA_OPERACAO_DE = '6101'",
               "O CFOP informado 1101 está inválido para esta operação! Somente é permitido gravar CFOP de Entrada para utilização Fora do Estado!",
               true},
    CasoParada{"a learnt CFOP that is no entry nature", false,
               "UPDATE KORVEL_MAT.DEPARA_NATUREZA_OPERACAO SET CODIGO_NATUREZA_OPERACAO_PARA = '2.999' WHERE CODIGO_NATUREZA_OPERACAO_DE = '6101'",
               "UPDATE KORVEL_MAT.DEPARA_NATUREZA_OPERACAO SET CODIGO_NATUREZA_OPERACAO_PARA = '2.101' WHERE CODIGO_NATUREZA_OPERACAO_DE = '6101'",
               "CFOP Inválido, ou não cadastrado!", true}));

// --- the CT-e 2.00 ----------------------------------------------------------------------------------

TEST_F(DeParaV2, ACTe200IsLoadedWithItsTitlesAndTheDocumentsItCarries)
{
    // The builder is changed before xml() is called, so the notes and keys set below become part
    // of the document that is loaded.
    doc::CTe200 cte;
    // Each text gives model, series, number, date and value. The first, for instance, becomes note
    // 4410 of series 1, model 01, issued 05/03/2015, worth 1200.00.
    cte.notas = {QStringLiteral("01|1|4410|2015-03-05|1200.00"), QStringLiteral("04|2|77|2015-03-06|300.00"),
                 QStringLiteral("55|1|99|2015-03-06|10.00")};
    // One NF-e the company issued itself, one it did not.
    cte.nfes = {QStringLiteral("52150347382916000117550010000315011000315012"), QStringLiteral("43150361590328000108550010000083101000083107")};
    // Registers the first of the two keys as a note the company issued. The form can then complete
    // that related document with number 31501, series 1 and the date 04/03/2015; the second key
    // has no such record.
    run("INSERT INTO KORVEL_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, CODIGO_EMPRESA, TIPO_DOCUMENTO, CHAVE_ACESSO_NFE, SERIE, NUMERO_DOCUMENTO,"
        " DATA_EMISSAO) VALUES (7301, 1, 1, '52150347382916000117550010000315011000315012', '1', 31501, TO_DATE('04/03/2015', 'DD/MM/YYYY'))");
    carrega(cte.xml(), QStringLiteral("CTE"));
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    EXPECT_EQ(xml_import::vEspecieXML, QStringLiteral("CTe"));
    EXPECT_EQ(v2->ChaveAcessoNFe, cte.chave()) << "the 44 digits without the CTe prefix";
    EXPECT_EQ(v2->DataEmissao, QStringLiteral("09/03/2015"));
    EXPECT_EQ(QStringList({v2->NumeroNota, v2->Especie, v2->ValorTotal, v2->valorServico, v2->cMunicipioOrigem, v2->cMunicipioDestino}),
              QStringList({"2200", "57", "1875.40", "1875.40", "4115200", "5221403"}));
    // The supplier here is the carrier who issued the freight document, number 12, and not the
    // supplier 11 of the NF-e.
    EXPECT_EQ(v2->codFornec, 12);
    // The bill and every element after it in cobr give a title; only the bill carries a value.
    QStringList t;
    for (v2->RxMTitulos->First(); !v2->RxMTitulos->Eof(); v2->RxMTitulos->Next())
        t << v2->RxMTitulos->FieldByName("NumeroDuplicata")->AsString() + '|' + v2->RxMTitulos->FieldByName("Valor")->AsString() + '|'
                 + v2->RxMTitulos->FieldByName("DataVencimento")->AsString();
    EXPECT_EQ(t, QStringList({"2200|1875,4|09/03/2015", "2200||09/03/2015", "2200||09/03/2015"}));
    QStringList r;
    // The related documents have a dataset of their own, separate from the titles and from the
    // items.
    TDataSet* d = v2->RxMemoryDocRelacionados;
    for (d->First(); !d->Eof(); d->Next())
        r << QStringList{d->FieldByName("Nota")->AsString(), d->FieldByName("DataEmissao")->AsString(), d->FieldByName("serie")->AsString(),
                         d->FieldByName("Mod")->AsString(), d->FieldByName("especie")->AsString(), d->FieldByName("Valor")->AsString(),
                         d->FieldByName("chaveacesso")->AsString()}
                 .join('|');
    // The dates are turned round to day first, while the amounts keep the text of the XML. Model
    // 01 gives the kind NF and 04 gives NFP; 55 gives none. Of the documents known by key alone,
    // the one found in the database has number, date and series, and the other leaves them empty
    // but is still listed.
    EXPECT_EQ(r, QStringList({"4410|05/03/2015|1|01|NF|1200.00|", "77|06/03/2015|2|04|NFP|300.00|", "99|06/03/2015|1|55||10.00|",
                              "31501|04/03/2015|1|NFe|NFe||52150347382916000117550010000315011000315012",
                              "|||NFe|NFe||43150361590328000108550010000083101000083107"}));
    EXPECT_TRUE(v2->grpDocReferenciados->Visible());
    EXPECT_FALSE(v2->btnPreview->Visible());
}

// A CT-e has freight components where an NF-e has products. Two of them are known by their
// description in the freight category, and the third is left unknown on purpose of comparison.
TEST_F(DeParaV2, ACTe200IsMatchedFromTheFreightParametersAndTheMappings)
{
    modoMapeamento();
    // What earlier imports taught of Rodosul's components in the freight category: the weight
    // freight and the toll, the latter's name accented.
    run("INSERT INTO KORVEL_MAT.PARAMETRO_IMPORT_XML_CTE (SEQUENCIAL_CATEGORIA_ENTRADA, MATERIAL_DESCRICAO_DE, CODIGO_MATERIAL, UNIDADE_MEDIDA,"
        " CST_ICMS, ALIQUOTA_ICMS, CST_IPI, ALIQUOTA_IPI, CST_PIS_COFINS, ALIQUOTA_PIS, ALIQUOTA_COFINS)"
        " VALUES (3, 'FRETE PESO', 5303, 'UN', '000', 12, '03', 0, '50', 1.65, 7.6)");
    // The toll has its own code 70 and zero PIS and COFINS rates, where the weight freight has 50
    // with 1.65 and 7.6. A mix-up between the two parameters would therefore show in the grid.
    // QStringLiteral keeps the accented name intact.
    run(QStringLiteral("INSERT INTO KORVEL_MAT.PARAMETRO_IMPORT_XML_CTE (SEQUENCIAL_CATEGORIA_ENTRADA, MATERIAL_DESCRICAO_DE, CODIGO_MATERIAL,"
                       " UNIDADE_MEDIDA, CST_ICMS, ALIQUOTA_ICMS, CST_IPI, ALIQUOTA_IPI, CST_PIS_COFINS, ALIQUOTA_PIS, ALIQUOTA_COFINS)"
                       " VALUES (3, 'PEDÁGIO', 5303, 'UN', '000', 12, '03', 0, '70', 0, 0)"));
    // Needed by the component without a parameter: its 00 becomes 000 through this mapping, since
    // there is no parameter row to supply the code.
    run("INSERT INTO KORVEL_MAT.DEPARA_SITUACAO_TRIBUTARIA (SEQUENCIAL_CATEGORIA_ENTRADA, CODIGO_ST_DE, CODIGO_ST_PARA) VALUES (3, '00', '000')");
    doc::CTe200 cte;
    carrega(cte.xml(), QStringLiteral("CTE"), true);
    confirma(QStringLiteral("3"));
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    // Every component is an item of quantity 1, numbered from 0 and without a supplier's code.
    // Their values, 1450.40, 225.00 and 200.00, add up to the 1875.40 of the document. The unit
    // comes from the parameter, so the unknown component has none.
    EXPECT_EQ(grade({"id_item", "ProdutoDe", "ProdutoDescricao", "ProdutoQtde", "ProdutoValor", "ProdutoValorLiquido", "UnidadeMedida"}),
              QStringList({"0||FRETE PESO|1|1450.4|1450.4|UN", "1||PEDÁGIO|1|225|225|UN", "2||Taxa de coleta|1|200|200|"}));
    // All three rows share the CFOP and the ICMS, which belong to the document as a whole. What
    // the parameters add is the material, the unit, the converted quantity and the IPI and
    // PIS/COFINS codes.
    EXPECT_EQ(grade(kProposta), QStringList({
                                    "5303|FRETE PESO|UN|1|6352|2.353|00|000|12||0||03||50|1.65|7.6",
                                    "5303|PEDÁGIO|UN|1|6352|2.353|00|000|12||0||03||70|0|0",
                                    // No parameter: the mappings alone, and the IPI a CT-e never charges.
                                    "||||6352|2.353|00|000|12||0|053||||0|0",
                                }));
    EXPECT_TRUE(SaveScreenshot(v2, QStringLiteral("screenshots/de_para_v2_cte200.png")));
}

// Follows the reduction from the XML to the grid's columns, where the reader's own test further
// down stops at the structure the reader returns.
TEST_F(DeParaV2, ACTeICMS90sBaseReductionIsTheRowsReductionNotAnStRate)
{
    modoMapeamento();
    doc::CTe200 cte;
    // A component no parameter knows: the document's ICMS reaches the row.
    cte.componentes = {QStringLiteral("Taxa de coleta|1875.40")};
    // The figures hang together: 1875.40 less 20 % is 1500.32, and 12 % of that is 180.04. This
    // group has no ST elements at all.
    cte.icms = QStringLiteral("<ICMS90><CST>90</CST><pRedBC>20.00</pRedBC><vBC>1500.32</vBC><pICMS>12.00</pICMS><vICMS>180.04</vICMS>"
                              "<vCred>36.01</vCred></ICMS90>");
    carrega(cte.xml(), QStringLiteral("CTE"));
    confirma(QStringLiteral("3"));
    // The 20 lands in ReducaoIcms. The ST rate stays 0 and the ST base and value stay empty, so a
    // reduction read into the wrong field would change two columns at once.
    EXPECT_EQ(grade({"ProdutoDescricao", "ProdutoValor", "IcmsDe", "AliquotaIcms", "ReducaoIcms", "BaseCalculoIcms", "ValorIcms",
                     "AliquotaIcmsST", "BaseCalculoIcmsST", "ValorIcmsST"}),
              QStringList({"Taxa de coleta|1875.4|90|12|20|1500.32|180.04|0||"}));
}

// --- the payable titles of a CT-e -------------------------------------------------------------------

class TitulosV2 : public DeParaV2 {
protected:
    // Puts the tests of this class in mapping mode, on top of the base fixture's own preparation.
    // The base SetUp has to be called by name, because this override takes its place.
    void SetUp() override
    {
        DeParaV2::SetUp();
        modoMapeamento();
    }
    // Reads all titles in record order as joined lines, from the supplier to the approval mark. It
    // moves the dataset's cursor through to the end, so code that depends on the current title
    // must position it again afterwards.
    QStringList titulos()
    {
        QStringList t;
        TDataSet* d = v2->RxMTitulos;
        for (d->First(); !d->Eof(); d->Next())
            t << QStringList{d->FieldByName("Fornecedor")->AsString(), d->FieldByName("RazaoSocial")->AsString(),
                             d->FieldByName("NumeroDuplicata")->AsString(), d->FieldByName("Valor")->AsString(),
                             d->FieldByName("DataVencimento")->AsString(), d->FieldByName("Sequencial")->AsString(),
                             d->FieldByName("Aprovado")->AsString()}
                     .join('|');
        return t;
    }
    // The carrier's freight plan for the freight category.
    void plano()
    {
        // Switches the freight closing on in the configuration, marks category 3 as freight and
        // gives the carrier rule set 7, with the approval criterion T. The instalments below hang
        // on that same number 7.
        run("UPDATE KORVEL.CONFIG_KORVEL SET UTILIZA_FECHAMENTO_FIN_FRETE = 1");
        run("UPDATE KORVEL_MAT.CATEGORIA_NOTA_ENTRADA SET FRETE = 1 WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 3");
        run("UPDATE KORVEL_VEN.TRANSPORTADORA SET ID_TRANSP_PARAMETROS_REGRAS = 7, CRITERIO_APROVACAO_PARCELAS = 'T'"
            " WHERE SEQUENCIAL_TRANSPORTADORA = 1");
        // The first instalment: 40 % due after 15 days. On 1875.40 issued on 09/03/2015 that makes
        // 750.16 due on 24/03/2015.
        run("INSERT INTO KORVEL_VEN.TRANSP_PARAMETROS_PARCELAS (ID_TRANSP_PARAMETROS_PARCELAS, ID_TRANSP_PARAMETROS_REGRAS, NUMERO,"
            " PERCENTUAL, DIAS_VENCIMENTO) VALUES (81, 7, 1, 40, 15)");
        // The second is due after 30 days, on 08/04/2015. The percentages add up to 95, so the
        // test can tell the two ways of reckoning apart: 55 % would be 1031.47, while the
        // remainder is 1125.24.
        run("INSERT INTO KORVEL_VEN.TRANSP_PARAMETROS_PARCELAS (ID_TRANSP_PARAMETROS_PARCELAS, ID_TRANSP_PARAMETROS_REGRAS, NUMERO,"
            " PERCENTUAL, DIAS_VENCIMENTO) VALUES (82, 7, 2, 55, 30)");
    }
};

// The same document and category twice, first without a plan and then with one, so that the
// difference in the titles comes from plano() alone.
TEST_F(TitulosV2, TheConfirmedCategoryProposesTheBillsTitlesOrThePlansInstalments)
{
    carrega(doc::CTe200().xml(), QStringLiteral("CTE"));
    confirma(QStringLiteral("3"));
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    // From the bill on, each element of cobr a title; the carrier's name, numbered from 0.
    EXPECT_EQ(titulos(), QStringList({"12|Transportadora Rodosul Ltda|2200|1875,4|09/03/2015|0|0",
                                      "12|Transportadora Rodosul Ltda|2200||09/03/2015|1|0",
                                      "12|Transportadora Rodosul Ltda|2200||09/03/2015|2|0"}));
    // Titles taken from the bill may be added to by hand; those of a plan may not, as the end of
    // this test checks.
    EXPECT_TRUE(v2->sbInserirTitulo->isEnabled());

    // The second half starts from a new form instead of one that has already proposed titles. The
    // pointer is cleared at once so that nothing reaches the freed form.
    v2->Free();
    v2 = nullptr;
    // Run between the two halves, since the first one needs the data without a plan in order to
    // propose the bill's titles.
    plano();
    carrega(doc::CTe200().xml(), QStringLiteral("CTE"));
    confirma(QStringLiteral("3"));
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    // 40 % of 1875.40, then the last instalment what is left whatever its percentage; the first of
    // several comes approved.
    EXPECT_EQ(titulos(), QStringList({"12|Transportadora Rodosul Ltda|2200|750,16|24/03/2015|0|1",
                                      "12|Transportadora Rodosul Ltda|2200|1125,24|08/04/2015|1|0"}));
    // With a plan in force the amounts are the plan's, and the button for a title by hand is
    // switched off.
    EXPECT_FALSE(v2->sbInserirTitulo->isEnabled());
}

// Confirming a category again proposes the titles again; titles the clerk changed since are kept
// unless the clerk says otherwise.
TEST_F(TitulosV2, ConfirmingAgainKeepsTheClerksTitlesOrAsks)
{
    carrega(doc::CTe200().xml(), QStringLiteral("CTE"));
    confirma(QStringLiteral("3"));
    // No answer is queued for this confirmation, so it has to pass without a question.
    confirma(QStringLiteral("3"));
    EXPECT_EQ(titulos().size(), 3) << "unchanged titles are proposed again without a question";
    // One title is removed and one added by hand, so the count is three again. What tells the form
    // of the change has to be more than the number of titles.
    RunHandler(v2, [this] { v2->sbExcluirTituloClick(v2->sbExcluirTitulo); });
    RunHandler(v2, [this] { v2->sbInserirTituloClick(v2->sbInserirTitulo); });
    // Kept as a snapshot, to be compared after the clerk's refusal.
    const QStringList doClerk = titulos();
    // Guards the call to last() below, which must not run on an empty list.
    ASSERT_EQ(doClerk.size(), 3);
    // A title by hand: value 0, number "0", due on the emission, the issuer's name.
    EXPECT_EQ(doClerk.last(), QStringLiteral("12|Transportadora Rodosul Ltda|0|0|09/03/2015||"));
    const QString pergunta = QStringLiteral("Os títulos a pagar foram alterados");
    // The refusal comes first because it must leave the changes in place: the same question can
    // then be asked again and answered with yes.
    confirma(QStringLiteral("3"), [&](UiScript& s) { s.ExpectMessage(pergunta, mrNo); });
    EXPECT_EQ(titulos(), doClerk);
    confirma(QStringLiteral("3"), [&](UiScript& s) { s.ExpectMessage(pergunta, mrYes); });
    EXPECT_EQ(titulos().size(), 3);
    // Sequence 2 and approval 0 mark a proposed title. The one added by hand had both fields empty
    // and ended in two bars, so this ending shows that it was replaced.
    EXPECT_TRUE(titulos().last().endsWith(QStringLiteral("|2|0")));
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

// Related documents and titles are two datasets on one form. Posting a change in the first must
// neither alter the rows of the second nor leave it in edit state.
TEST_F(TitulosV2, EditingARelatedDocumentsNumberTouchesNoTitle)
{
    doc::CTe200 cte;
    cte.notas = {QStringLiteral("01|1|4410|2015-03-05|1200.00")};
    carrega(cte.xml(), QStringLiteral("CTE"));
    // No category is confirmed in this test, so these are the titles the load itself made.
    const QStringList antes = titulos();
    v2->RxMemoryDocRelacionados->First();
    // Edit and Post run inside RunHandler, like the clicks in the other tests, so that an error
    // raised by the dataset's events is looked for in erros afterwards.
    RunHandler(v2, [this] {
        v2->RxMemoryDocRelacionados->Edit();
        v2->RxMemoryDocRelacionados->FieldByName("Nota")->SetAsFloat(999999);
        v2->RxMemoryDocRelacionados->Post();
    });
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    EXPECT_EQ(titulos(), antes);
    // The rows alone would not show a title left open for editing, so the state is checked as
    // well.
    EXPECT_EQ(v2->RxMTitulos->State(), dsBrowse);
}

// Neither the category nor the two buttons change the titles of an NF-e. The handlers are called
// directly, although the panel is hidden, so the check covers the handlers themselves and not just
// the panel's visibility.
TEST_F(TitulosV2, AnNFesTitlesStayThoseOfItsLoad)
{
    carrega(doc::NFe310().xml(), QStringLiteral("NFE"));
    const QStringList antes = titulos();
    confirma(QStringLiteral("2"));
    RunHandler(v2, [this] { v2->sbInserirTituloClick(v2->sbInserirTitulo); });
    RunHandler(v2, [this] { v2->sbExcluirTituloClick(v2->sbExcluirTitulo); });
    EXPECT_EQ(titulos(), antes);
    EXPECT_FALSE(v2->pTituloPagar->Visible());
}

// --- the clerk's edits of the item grid ---------------------------------------------------------------

TEST_F(GradeV2, TheClerksEditsOfTheGridAreCheckedAndCompleted)
{
    // The edits below change codes by hand, which calls for the mapping mode; with the automatic
    // rules the code buttons do nothing, as the next test shows.
    modoMapeamento();
    aprendidos();
    carrega(doc::NFe310().xml(), QStringLiteral("NFE"));
    confirma(QStringLiteral("2"));
    ASSERT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();

    // One edit of the grid with what it should leave behind. A refused edit has a message and
    // expects the old value; an accepted one has no message and expects the new values.
    struct Edicao {
        const char* what;
        // The action itself, run while the script with the expected message is alive. Edits that
        // open a search bring a script of their own for the answer.
        std::function<void()> faz;
        const char* campos;    // the row's fields looked at
        const char* esperado;  // their values after the edit
        const char* mensagem;  // the message the clerk is shown, if any
    };
    // The edits run in turn on one grid, so the order matters: the first gives the new item the
    // material 5302, and the last types an unknown code into that same row and expects it emptied.
    // Most refusals work on row 1 and leave its values as they were. The material's factor of 1000
    // turns 12 MIL into 12000 UN; choosing the unit RL with factor 1 brings the first row's 240
    // back to 40.
    const std::vector<Edicao> edicoes = {
        {"the material button on the new item: the material chosen completes the row",
         [&] {
             // The answer to the search is queued before the button's handler runs, because the
             // search window opens inside the handler. The script has to live until the handler
             // returns.
             UiScript s;
             pesquisa(s, Variant(QStringLiteral("5302")));
             // Puts the grid on the row the button is to work on; the button's handler is not told
             // which row it is.
             linha(2);
             RunHandler(v2, [&] { v2->cxGrid1DBBandedTableView1Column2PropertiesButtonClick(v2->cxGrid1); });
         },
         "ProdutoPara DescricaoProdutoPara UnidadeMaterial FatorConversao QuantidadeConvertida UnidadeEstoque",
         "5302|Bandeja EPS 20x15|MIL|1000|12000|UN", nullptr},
        {"the unit button: the unit chosen and its factor", [&] {
             UiScript s;
             pesquisa(s, Variant(QStringLiteral("RL")));
             linha(0);
             RunHandler(v2, [&] { v2->cxGrid1DBBandedTableView1UnidadeMaterialPropertiesButtonClick(v2->cxGrid1); });
         },
         "UnidadeMaterial FatorConversao QuantidadeCompra QuantidadeConvertida", "RL|1|40|40", nullptr},
        {"the ICMS button: the code chosen", [&] {
             UiScript s;
             pesquisa(s, Variant(QStringLiteral("000")));
             linha(0);
             RunHandler(v2, [&] { v2->cxGrid1DBBandedTableView1Column10PropertiesButtonClick(v2->cxGrid1); });
         },
         "IcmsPara", "000", nullptr},
        {"an ICMS code that does not exist is refused", [&] { digita(1, "IcmsPara", QStringLiteral("999")); }, "IcmsPara", "000",
         " - ICMS inválido."},
        {"an IPI code that is no entry code is refused", [&] { digita(1, "IpiPara", QStringLiteral("77")); }, "IpiPara", "03",
         " - IPI inválido."},
        {"a PIS/COFINS code that does not exist is refused", [&] { digita(1, "CofinsPara", QStringLiteral("88")); }, "CofinsPara", "50",
         " - PIS/Cofins inválido."},
        {"an entry CFOP of the wrong direction: the digit's message", [&] { digita(1, "CfopPara", QStringLiteral("1.101")); }, "CfopPara",
         "2.101", "Somente é permitido gravar CFOP de Entrada para utilização Fora do Estado!"},
        {"a CFOP that is no entry nature", [&] { digita(1, "CfopPara", QStringLiteral("2.999")); }, "CfopPara", "2.101",
         "CFOP Inválido, ou não cadastrado!"},
        {"a material that does not exist is cleared", [&] { digita(2, "ProdutoPara", QStringLiteral("98765")); },
         "ProdutoPara DescricaoProdutoPara", "|", " - Material não existe ou está bloqueado!"},
    };
    // Each edit is judged by three things: its message was shown, no error was collected, and the
    // row has the expected values.
    for (const Edicao& e : edicoes) {
        SCOPED_TRACE(e.what);
        // Drops what earlier edits collected, so an error counts against the edit that caused it.
        erros.clear();
        {
            // The script is confined to this block, so its expectations end with the edit.
            // Pending() must be 0: an edit wrongly accepted without its message would leave one
            // waiting.
            UiScript s;
            if (e.mensagem)
                s.ExpectMessage(QString::fromUtf8(e.mensagem), mrOk);
            e.faz();
            EXPECT_EQ(s.Pending(), 0);
        }
        EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
        // The row to look at is worked out from the wording of the case, so rewording a case can
        // change the row that is checked. The order of the tests matters too: the first case
        // contains both "new item" and "button" and belongs to row 2, so "new item" has to be
        // looked for first. A text with none of the three phrases means row 1.
        const int i = QByteArray(e.what).contains("new item") || QByteArray(e.what).contains("does not exist is cleared") ? 2
                      : QByteArray(e.what).contains("button")                                                          ? 0
                                                                                                                       : 1;
        // The field names are separated by blanks and the values by bars, so an expected text of a
        // single bar stands for two empty fields.
        QStringList v;
        for (const QString& c : QString::fromLatin1(e.campos).split(' '))
            v << campo(i, c.toLatin1().constData());
        EXPECT_EQ(v.join('|'), QString::fromUtf8(e.esperado));
    }
}

// In this mode the codes belong to the rules. The button's handler is called directly and must
// return without a search and without touching the row.
TEST_F(GradeV2, InTheAutomaticModeTheCodeButtonsDoNothing)
{
    carrega(doc::NFe310().xml(), QStringLiteral("NFE"));
    confirma(QStringLiteral("2"));
    ASSERT_TRUE(v2->vImpostoEntradaAutomatico);
    const QString antes = campo(0, "CfopPara");
    UiScript s; // no search window may open
    RunHandler(v2, [&] { v2->cxGrid1DBBandedTableView1Column8PropertiesButtonClick(v2->cxGrid1); });
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    EXPECT_EQ(campo(0, "CfopPara"), antes);
}

// The search must do more than fill in the field: the grid is expected to hold the three items
// although the test never confirms the category itself.
TEST_F(GradeV2, TheCategorySearchConfirmsTheCategoryChosen)
{
    modoMapeamento();
    carrega(doc::NFe310().xml(), QStringLiteral("NFE"));
    {
        UiScript s;
        pesquisa(s, Variant(QStringLiteral("2")));
        RunHandler(v2, [&] { v2->b_PesquisaClick(v2->b_Pesquisa); });
        EXPECT_EQ(s.Pending(), 0);
    }
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    EXPECT_EQ(v2->edt_CategoriaEntrada->Text(), QStringLiteral("2"));
    // Three rows are the proof of the confirmation, since the items are not put in the grid before
    // a category is confirmed.
    EXPECT_EQ(v2->RxMemoryData->RecordCount(), 3);
}

// The freight of a CT-e is bought for direct application: its cost is distributed by hand.
TEST_F(GradeV2, TheCostDistributionOfADirectApplicationItemIsCheckedRowByRow)
{
    modoMapeamento();
    doc::CTe200 cte;
    // Without components the CT-e still gives one item, and it arrives matched to material 5303
    // although this test teaches no parameter.
    cte.componentes.clear();
    carrega(cte.xml(), QStringLiteral("CTE"));
    confirma(QStringLiteral("3"));
    ASSERT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    TDataSet* item = linha(0);
    ASSERT_EQ(item->FieldByName("ProdutoPara")->AsString(), QStringLiteral("5303"));
    // The condition for all that follows: the distribution belongs to materials of direct
    // application, so a test material without this mark would make the later checks meaningless.
    ASSERT_EQ(item->FieldByName("AplicacaoDireta")->AsInteger(), 1);
    // The event is called by hand so that the form brings its distribution group in line with the
    // item now current.
    v2->RxMemoryDataAfterScroll(item);
    EXPECT_TRUE(v2->GBDistribuicao->Visible());

    TDataSet* d = v2->RxMDistribuicaoCusto;
    // The new row is tied to the item by its material and its id and starts with a value of 0.
    // That 0 is what the second of the steps below runs into.
    RunHandler(v2, [this] { v2->BIncluirDistribuicaoClick(v2->BIncluirDistribuicao); });
    ASSERT_EQ(d->RecordCount(), 1);
    EXPECT_EQ(d->FieldByName("ProdutoPara")->AsString() + '|' + d->FieldByName("id_item")->AsString() + '|'
                  + d->FieldByName("Valor")->AsString(),
              QStringLiteral("5303|0|0"));
    // One field to change and the message its post should bring.
    struct Passo {
        const char* campo;
        const char* valor;
        const char* mensagem; // nullptr: accepted
    };
    // An unknown account is refused for itself. The account 3102 exists, so the check gets as far
    // as the value, which is still 0. The unknown cost object again brings a message of its own.
    const Passo passos[] = {
        {"CodigoContaContabil", "9999", " - Conta Contábil não existe!"},
        {"CodigoContaContabil", "3102", "É necessário informar o Valor! "},
        {"CodigoObjetoCusto", "777", " - Objeto de Custo não existe!"},
    };
    for (const Passo& p : passos) {
        SCOPED_TRACE(p.valor);
        UiScript s;
        s.ExpectMessage(QString::fromUtf8(p.mensagem), mrOk);
        RunHandler(v2, [&] {
            d->Edit();
            d->FieldByName(QString::fromLatin1(p.campo))->SetAsString(QString::fromLatin1(p.valor));
            d->Post();
        });
        EXPECT_EQ(s.Pending(), 0);
        // A refused post can leave the row in edit. Cancelling throws the bad value away, so the
        // next step starts from the stored row.
        if (d->State() != dsBrowse)
            d->Cancel();
    }
    // Account, cost object and value go in together in one edit, since an account without a value
    // has just been refused.
    RunHandler(v2, [&] {
        d->Edit();
        d->FieldByName("CodigoContaContabil")->SetAsString(QStringLiteral("3102"));
        d->FieldByName("CodigoObjetoCusto")->SetAsString(QStringLiteral("510"));
        d->FieldByName("Valor")->SetAsFloat(1875.40);
        d->Post();
    });
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    // The test sets codes alone; the names beside them are filled in by the form when the codes
    // are accepted.
    EXPECT_EQ(d->FieldByName("ContaContabil")->AsString() + '|' + d->FieldByName("ObjetoCusto")->AsString(), QStringLiteral("Embalagens|Desossa"));
    RunHandler(v2, [this] { v2->BExcluirDistribuicaoClick(v2->BExcluirDistribuicao); });
    EXPECT_TRUE(d->IsEmpty());
}

// --- the tax readers -------------------------------------------------------------------------------

struct CasoTributo {
    const char* what;
    const char* grupo;  // the group handed to the reader
    // code|rate|ST rate|base|ST base|value|ST value|reduction
    const char* esperado;
};

// Puts the eight fields in the order the cases are written in. An empty field leaves nothing
// between its bars, so a tax that was not found reads as seven bars in a row.
QString lido(const TributoLido& t)
{
    return QStringList({t.CST, t.Aliquota, t.AliquotaST, t.Base, t.BaseST, t.Valor, t.ValorST, t.Reducao}).join('|');
}

// Parses the text and returns its root element, which is what the readers are given. The document
// is stored in the caller's variable, so it lives on for as long as the caller uses the node.
Ref<IXMLNode> grupoDe(Ref<IXMLDocument>& d, const char* xml)
{
    d = NewXMLDocument();
    d->LoadFromXML(QString::fromUtf8(xml));
    return d->DocumentElement();
}

// Needs none of the form's fixture: the readers are called without an instance of the form and
// work on the XML node alone.
class LeitorICMSNFe : public ::testing::TestWithParam<CasoTributo> {};

// Runs one group through the NF-e reader and compares all eight fields at once, so a value placed
// in the wrong field fails just as a missing one does.
TEST_P(LeitorICMSNFe, EachVariantGivesItsCodeAndValuesByTheirMeaning)
{
    Ref<IXMLDocument> d;
    EXPECT_EQ(lido(FormV2::RetornaImpostoICMS(grupoDe(d, GetParam().grupo))), QString::fromUtf8(GetParam().esperado));
}

// The code is the origin followed by the CST, so origin 2 with CST 20 gives 220; a CSOSN stands
// alone. ICMS51 gives vICMS, 40.00, and not the 120.00 before the deferral. ICMS40 gives the
// relieved amount as the value. ICMSSN101 and ICMSSN201 give the credit as rate and value. ST
// withheld earlier is given for ICMSST and ICMSSN500 but not for ICMS60. With two variants present
// ICMS00 wins, although ICMS60 comes first in the text.
INSTANTIATE_TEST_SUITE_P(DeParaV2, LeitorICMSNFe, ::testing::Values(
    CasoTributo{"ICMS00", "<ICMS><ICMS00><orig>0</orig><CST>00</CST><modBC>3</modBC><vBC>2257.92</vBC><pICMS>18.00</pICMS><vICMS>406.43</vICMS></ICMS00></ICMS>",
                "000|18.00||2257.92||406.43||"},
    CasoTributo{"ICMS10", "<ICMS><ICMS10><orig>0</orig><CST>10</CST><modBC>3</modBC><vBC>1000.00</vBC><pICMS>12.00</pICMS><vICMS>120.00</vICMS>"
                "<modBCST>4</modBCST><pMVAST>40.00</pMVAST><pRedBCST>10.00</pRedBCST><vBCST>1260.00</vBCST><pICMSST>17.00</pICMSST>"
                "<vICMSST>94.20</vICMSST></ICMS10></ICMS>", "010|12.00|17.00|1000.00|1260.00|120.00|94.20|"},
    CasoTributo{"ICMS20: the reduction is not given", "<ICMS><ICMS20><orig>2</orig><CST>20</CST><modBC>3</modBC><pRedBC>33.33</pRedBC><vBC>666.70</vBC>"
                "<pICMS>12.00</pICMS><vICMS>80.00</vICMS></ICMS20></ICMS>", "220|12.00||666.70||80.00||"},
    CasoTributo{"ICMS30", "<ICMS><ICMS30><orig>1</orig><CST>30</CST><modBCST>4</modBCST><vBCST>1120.00</vBCST><pICMSST>17.00</pICMSST>"
                "<vICMSST>190.40</vICMSST></ICMS30></ICMS>", "130||17.00||1120.00||190.40|"},
    CasoTributo{"ICMS40: the relieved ICMS", "<ICMS><ICMS40><orig>0</orig><CST>40</CST><vICMSDeson>120.00</vICMSDeson><motDesICMS>9</motDesICMS>"
                "</ICMS40></ICMS>", "040|||||120.00||"},
    CasoTributo{"ICMS51: vICMS after the deferral's elements", "<ICMS><ICMS51><orig>0</orig><CST>51</CST><modBC>3</modBC><vBC>1000.00</vBC>"
                "<pICMS>12.00</pICMS><vICMSOp>120.00</vICMSOp><pDif>66.67</pDif><vICMSDif>80.00</vICMSDif><vICMS>40.00</vICMS></ICMS51></ICMS>",
                "051|12.00||1000.00||40.00||"},
    CasoTributo{"ICMS60", "<ICMS><ICMS60><orig>0</orig><CST>60</CST><vBCSTRet>900.00</vBCSTRet><vICMSSTRet>62.00</vICMSSTRet></ICMS60></ICMS>",
                "060|||||||"},
    CasoTributo{"ICMS70", "<ICMS><ICMS70><orig>0</orig><CST>70</CST><modBC>3</modBC><pRedBC>20.00</pRedBC><vBC>800.00</vBC><pICMS>12.00</pICMS>"
                "<vICMS>96.00</vICMS><modBCST>4</modBCST><vBCST>1008.00</vBCST><pICMSST>17.00</pICMSST><vICMSST>75.36</vICMSST></ICMS70></ICMS>",
                "070|12.00|17.00|800.00|1008.00|96.00|75.36|"},
    CasoTributo{"ICMS90", "<ICMS><ICMS90><orig>2</orig><CST>90</CST><modBC>3</modBC><vBC>500.00</vBC><pICMS>12.00</pICMS><vICMS>60.00</vICMS>"
                "<modBCST>4</modBCST><vBCST>600.00</vBCST><pICMSST>17.00</pICMSST><vICMSST>42.00</vICMSST></ICMS90></ICMS>",
                "290|12.00|17.00|500.00|600.00|60.00|42.00|"},
    CasoTributo{"ICMSPart: the item's and the ST's values", "<ICMS><ICMSPart><orig>0</orig><CST>10</CST><modBC>3</modBC><vBC>1000.00</vBC>"
                "<pICMS>12.00</pICMS><vICMS>120.00</vICMS><modBCST>4</modBCST><vBCST>1300.00</vBCST><pICMSST>18.00</pICMSST>"
                "<vICMSST>114.00</vICMSST><pBCOp>100.00</pBCOp><UFST>GO</UFST></ICMSPart></ICMS>", "010|12.00|18.00|1000.00|1300.00|120.00|114.00|"},
    CasoTributo{"ICMSST: the ST withheld earlier", "<ICMS><ICMSST><orig>0</orig><CST>41</CST><vBCSTRet>900.00</vBCSTRet><vICMSSTRet>62.00</vICMSSTRet>"
                "<vBCSTDest>0.00</vBCSTDest><vICMSSTDest>0.00</vICMSSTDest></ICMSST></ICMS>", "041||||900.00||62.00|"},
    CasoTributo{"ICMSSN101: the credit granted", "<ICMS><ICMSSN101><orig>0</orig><CSOSN>101</CSOSN><pCredSN>2.56</pCredSN><vCredICMSSN>25.60</vCredICMSSN>"
                "</ICMSSN101></ICMS>", "101|2.56||||25.60||"},
    CasoTributo{"ICMSSN102", "<ICMS><ICMSSN102><orig>0</orig><CSOSN>102</CSOSN></ICMSSN102></ICMS>", "102|||||||"},
    CasoTributo{"ICMSSN201", "<ICMS><ICMSSN201><orig>0</orig><CSOSN>201</CSOSN><modBCST>4</modBCST><vBCST>1400.00</vBCST><pICMSST>17.00</pICMSST>"
                "<vICMSST>118.00</vICMSST><pCredSN>3.10</pCredSN><vCredICMSSN>31.00</vCredICMSSN></ICMSSN201></ICMS>", "201|3.10||||31.00||"},
    CasoTributo{"ICMSSN202", "<ICMS><ICMSSN202><orig>0</orig><CSOSN>202</CSOSN><vBCST>1400.00</vBCST></ICMSSN202></ICMS>", "202|||||||"},
    CasoTributo{"ICMSSN500: the ST withheld earlier", "<ICMS><ICMSSN500><orig>0</orig><CSOSN>500</CSOSN><vBCSTRet>900.00</vBCSTRet>"
                "<vICMSSTRet>62.00</vICMSSTRet></ICMSSN500></ICMS>", "500||||900.00||62.00|"},
    CasoTributo{"ICMSSN900", "<ICMS><ICMSSN900><orig>0</orig><CSOSN>900</CSOSN><modBC>3</modBC><vBC>1000.00</vBC><pICMS>7.00</pICMS><vICMS>70.00</vICMS>"
                "<modBCST>4</modBCST><vBCST>1200.00</vBCST><pICMSST>17.00</pICMSST><vICMSST>134.00</vICMSST><pCredSN>1.00</pCredSN></ICMSSN900></ICMS>",
                "900|7.00|17.00|1000.00|1200.00|70.00|134.00|"},
    CasoTributo{"two variants: the first in the layout's order", "<ICMS><ICMS60><orig>0</orig><CST>60</CST></ICMS60><ICMS00><orig>0</orig>"
                "<CST>00</CST><vBC>10.00</vBC><pICMS>7.00</pICMS><vICMS>0.70</vICMS></ICMS00></ICMS>", "000|7.00||10.00||0.70||"},
    CasoTributo{"no ICMS at all", "<imposto/>", "|||||||"}));

// Kept apart from the NF-e cases because the CT-e has its own reader, with other variants and
// another starting element.
class LeitorICMSCTe : public ::testing::TestWithParam<CasoTributo> {};

TEST_P(LeitorICMSCTe, EachVariantGivesItsCodeAndValuesByTheirMeaning)
{
    Ref<IXMLDocument> d;
    // This reader is handed the imp element that encloses ICMS, one level above what the NF-e
    // reader gets.
    EXPECT_EQ(lido(FormV2::RetornaImpostoICMSCTe(grupoDe(d, GetParam().grupo))), QString::fromUtf8(GetParam().esperado));
}

// A CT-e has no origin, so the code keeps its two digits. The base reduction is given here, unlike
// for the NF-e: 20.00 next to 1500.32. ICMS45 gives zeros for rate, base and value, where ICMS60
// leaves them empty. The elements of ICMSOutraUF have names of their own but fill the same fields.
// ICMSSN gives 90 whether the group has a CST or just indSN.
INSTANTIATE_TEST_SUITE_P(DeParaV2, LeitorICMSCTe, ::testing::Values(
    CasoTributo{"ICMS00", "<imp><ICMS><ICMS00><CST>00</CST><vBC>1875.40</vBC><pICMS>12.00</pICMS><vICMS>225.05</vICMS></ICMS00></ICMS></imp>",
                "00|12.00||1875.40||225.05||"},
    CasoTributo{"ICMS20: its base reduction", "<imp><ICMS><ICMS20><CST>20</CST><pRedBC>20.00</pRedBC><vBC>1500.32</vBC><pICMS>12.00</pICMS>"
                "<vICMS>180.04</vICMS></ICMS20></ICMS></imp>", "20|12.00||1500.32||180.04||20.00"},
    CasoTributo{"ICMS45: nothing due", "<imp><ICMS><ICMS45><CST>40</CST></ICMS45></ICMS></imp>", "40|0||0||0||"},
    CasoTributo{"ICMS60", "<imp><ICMS><ICMS60><CST>60</CST><vBCSTRet>1000.00</vBCSTRet><vICMSSTRet>120.00</vICMSSTRet><pICMSSTRet>12.00</pICMSSTRet>"
                "</ICMS60></ICMS></imp>", "60|||||||"},
    CasoTributo{"ICMS90: a reduction, no ST", "<imp><ICMS><ICMS90><CST>90</CST><pRedBC>20.00</pRedBC><vBC>1500.32</vBC><pICMS>12.00</pICMS>"
                "<vICMS>180.04</vICMS><vCred>36.01</vCred></ICMS90></ICMS></imp>", "90|12.00||1500.32||180.04||20.00"},
    CasoTributo{"ICMSOutraUF: the other state's ICMS", "<imp><ICMS><ICMSOutraUF><CST>90</CST><pRedBCOutraUF>10.00</pRedBCOutraUF>"
                "<vBCOutraUF>900.00</vBCOutraUF><pICMSOutraUF>7.00</pICMSOutraUF><vICMSOutraUF>63.00</vICMSOutraUF></ICMSOutraUF></ICMS></imp>",
                "90|7.00||900.00||63.00||10.00"},
    CasoTributo{"ICMSSN of layout 2.00: indSN alone", "<imp><ICMS><ICMSSN><indSN>1</indSN></ICMSSN></ICMS></imp>", "90|||||||"},
    CasoTributo{"ICMSSN of the later layouts: its CST", "<imp><ICMS><ICMSSN><CST>90</CST><indSN>1</indSN></ICMSSN></ICMS></imp>", "90|||||||"},
    CasoTributo{"no ICMS", "<imp><vTotTrib>0.00</vTotTrib></imp>", "|||||||"}));

// A smaller case than the ICMS one: these taxes are compared by code, rate, base and value,
// without ST or reduction.
struct CasoContribuicao {
    const char* what;
    const char* grupo;
    const char* esperado; // code|rate|base|value
    int tributo;          // 0 IPI, 1 PIS, 2 COFINS
};

class LeitorContribuicao : public ::testing::TestWithParam<CasoContribuicao> {};

// One body for three readers, since all of them return the same structure; the case says which
// reader its group belongs to.
TEST_P(LeitorContribuicao, EachVariantGivesItsCodeRateBaseAndValue)
{
    const CasoContribuicao& c = GetParam();
    Ref<IXMLDocument> d;
    const Ref<IXMLNode> g = grupoDe(d, c.grupo);
    // 0 and 1 are tested for, and any other number goes to the COFINS reader.
    const TributoLido t = c.tributo == 0   ? FormV2::RetornaImpostoIPI(g)
                          : c.tributo == 1 ? FormV2::RetornaImpostoPIS(g)
                                           : FormV2::RetornaImpostoCOFINS(g);
    EXPECT_EQ(QStringList({t.CST, t.Aliquota, t.Base, t.Valor}).join('|'), QString::fromUtf8(c.esperado));
}

// The variants without taxation, IPINT and PISNT, give the code and nothing else. Those charged by
// quantity give the code and the value: for 10 units at 0.1234 the value is 1.23, but neither the
// amount per unit nor the quantity is passed off as a rate or a base. A missing group gives four
// empty fields instead of an error.
INSTANTIATE_TEST_SUITE_P(DeParaV2, LeitorContribuicao, ::testing::Values(
    CasoContribuicao{"IPINT", "<IPI><cEnq>999</cEnq><IPINT><CST>53</CST></IPINT></IPI>", "53|||", 0},
    CasoContribuicao{"IPITrib", "<IPI><cEnq>999</cEnq><IPITrib><CST>50</CST><vBC>1000.00</vBC><pIPI>5.00</pIPI><vIPI>50.00</vIPI></IPITrib></IPI>",
                     "50|5.00|1000.00|50.00", 0},
    CasoContribuicao{"no IPI group", "<imposto/>", "|||", 0},
    CasoContribuicao{"PISAliq", "<PIS><PISAliq><CST>01</CST><vBC>1000.00</vBC><pPIS>1.65</pPIS><vPIS>16.50</vPIS></PISAliq></PIS>",
                     "01|1.65|1000.00|16.50", 1},
    CasoContribuicao{"PISNT", "<PIS><PISNT><CST>04</CST></PISNT></PIS>", "04|||", 1},
    CasoContribuicao{"PISOutr", "<PIS><PISOutr><CST>99</CST><vBC>1000.00</vBC><pPIS>0.65</pPIS><vPIS>6.50</vPIS></PISOutr></PIS>",
                     "99|0.65|1000.00|6.50", 1},
    CasoContribuicao{"PISQtde: the value alone", "<PIS><PISQtde><CST>03</CST><qBCProd>10.0000</qBCProd><vAliqProd>0.1234</vAliqProd>"
                     "<vPIS>1.23</vPIS></PISQtde></PIS>", "03|||1.23", 1},
    CasoContribuicao{"COFINSQtde: the value alone", "<COFINS><COFINSQtde><CST>03</CST><qBCProd>10.0000</qBCProd><vAliqProd>0.5678</vAliqProd>"
                     "<vCOFINS>5.68</vCOFINS></COFINSQtde></COFINS>", "03|||5.68", 2},
    CasoContribuicao{"COFINSAliq", "<COFINS><COFINSAliq><CST>01</CST><vBC>1000.00</vBC><pCOFINS>7.60</pCOFINS><vCOFINS>76.00</vCOFINS>"
                     "</COFINSAliq></COFINS>", "01|7.60|1000.00|76.00", 2}));

} // namespace de_para_v2_test
