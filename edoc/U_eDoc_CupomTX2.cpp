// The tx2 block of one sales-point coupon, issued as an NFC-e or as the NF-e a buyer asked for:
// header and totals, the items, the payment parts with the intermediary's, the printer line and
// the buyer's e-mail lines. Each query's column aliases are the layout's field ids.
#include "edoc/U_eDoc_LinhaCampo.h"
#include "edoc/U_eDoc_Cupom.h"
#include "edoc/U_eDoc_Cupom_Interno.h"
#include "edoc/U_eDoc_GrupoTX2.h"
#include "edoc/U_eDoc_Textos.h"

#include "framework/core/U_Rotinas_BD.h"
#include "platform/core/exceptions.h"
#include "platform/ui/controls.h"
#include "platform/ui/dispatch.h"
#include "platform/ui/services.h"

#include <algorithm>
#include <vector>

namespace korvel::edoc {

using namespace korvel::ui;
using cupom::consulta;

namespace {

// The ICMS situations (3 digits) each field is written for.
QString lista(std::initializer_list<const char*> cst)
{
    // Yields the inside of an SQL IN: 101 and 102 give '101', '102'. The quotes keep the codes
    // text, so leading zeros count in the comparison.
    QStringList l;
    for (const char* c : cst)
        l << QStringLiteral("'%1'").arg(QLatin1String(c));
    return l.join(QStringLiteral(", "));
}
// Situations that write the origin, ORIG_N11. This list is kListaBCupom and kListaS put together,
// and those two share no code, so an item in it gets either CST_N12 or CSOSN_N12A, not both. A new
// situation has to go into this list and into one of those two.
const QString kListaACupom = lista({"000", "010", "020", "030", "040", "041", "050", "051", "060", "070", "090", "100", "101", "102",
                               "110", "120", "130", "140", "141", "150", "151", "160", "170", "190", "200", "201", "202", "210",
                               "220", "230", "240", "241", "250", "251", "260", "270", "290", "500", "900"});
// Written as CST_N12 from the last two digits: '060' gives 60 and '160' gives 60 too, as SUBSTR
// drops the first digit.
const QString kListaBCupom = lista({"000", "010", "020", "030", "040", "041", "050", "051", "060", "070", "090", "100", "110", "120",
                               "130", "140", "141", "150", "151", "160", "170", "190", "200", "210", "220", "230", "240", "241",
                               "250", "251", "260", "270", "290"});
// Situations with a base, rate and value of their own ICMS. The items and the totals use the same
// list, so the header sums the items that show these fields; a separate copy in either query would
// let the two drift apart.
const QString kListaCCupom = lista({"000", "010", "020", "051", "070", "090", "100", "110", "120", "151", "170", "190", "200", "210",
                               "220", "251", "270", "290", "900"});
const QString kListaD = lista({"010", "030", "070", "110", "130", "170", "190", "201", "202", "210", "230", "270", "290", "900"});
// The total of the ST base also counts '090', which the items' own list leaves out. This must stay
// below kListaD: objects of one file are initialised in order of definition, and above it kListaD
// would not be built yet.
const QString kListaDTotais = kListaD + QStringLiteral(", '090'");
const QString kListaE = lista({"020", "051", "070", "090", "120", "151", "170", "190", "220", "251", "270", "290", "900"});
// Situations in which a relief value above zero writes VICMSDESON_N28A; layouts whose version
// starts with 3 skip the field.
const QString kListaF = lista({"020", "030", "040", "041", "050", "070", "090", "120", "130", "140", "141", "150", "170", "190",
                               "220", "230", "240", "241", "250", "270", "290"});
// Four endings with nine origins, 0 to 8, give 36 codes, from '030' and '130' up to '851'. The
// list is one of two ways to the relief reason MOTDESICMS_N28, the other being an item with its
// own benefit code.
const QString kListaG = [] {
    QStringList l;
    for (const char* cst : {"30", "40", "41", "51"})
        for (int origem = 0; origem <= 8; ++origem)
            l << QStringLiteral("'%1%2'").arg(origem).arg(QLatin1String(cst));
    return l.join(QStringLiteral(", "));
}();
// These go out whole, three digits in CSOSN_N12A, unlike the two digits of CST_N12.
const QString kListaS = lista({"101", "102", "201", "202", "500", "900"});

QString fmt(const QString& valor, int casas)
{
    // The second arg scans the text again after valor is in it, so valor must not hold a marker
    // such as %1; the callers fill theirs first. I.ST_VALOR with 2 gives
    // KORVEL_PDV.FORMAT_VALOR_NFCE(I.ST_VALOR, 2).
    return QStringLiteral("KORVEL_PDV.FORMAT_VALOR_NFCE(%1, %2)").arg(valor).arg(casas);
}

// The buyer's address: the rural property's when the coupon names one, else the customer's;
// nothing for an anonymous coupon.
QString destino(const QString& coluna)
{
    // One arg call fills both %1, so PR and CLI must have a column of the same name. The branch is
    // chosen by the property's id alone: a property without an address gives NULL and not the
    // customer's.
    return QStringLiteral("CASE WHEN C.CPF = '00000000000' THEN NULL WHEN C.ID_PROPRIEDADE_RURAL IS NOT NULL THEN PR.%1 ELSE CLI.%1 END")
        .arg(coluna);
}

// One row for the coupon, built for an NFC-e or an NF-e according to :PTIPO_ENVIO. The two
// versions are easy to confuse: :PVERSAO_XML is the NFC-e layout and :PVERSAO_XML_NFE that of the
// NF-e, as montarTX2NFCe binds them.
QString sqlCabecalhoCupom()
{
    // The brackets are needed: the query also puts NOT in front of this text, and without them the
    // NOT would reach just the first half of the OR. True gives DHEMI_B09 with its formatted date,
    // false the plain DEMI_B09.
    const QString nfceOuLayout = QStringLiteral("(:PTIPO_ENVIO = 'NFCE' OR :PVERSAO_XML_NFE IN ('3.10', '4.00'))");
    const QString ie = QStringLiteral("NVL(C.INSCRICAO_ESTADUAL, CLI.INSCRICAO_ESTADUAL)");
    // The words ISENTO and ISENTA can stand in the registration in place of a number. On layouts
    // 3.10 and 4.00 of the NF-e they leave IE_E17 NULL and give 2 in INDIEDEST_E16A, unless the
    // buyer already got a 9 there.
    const QString isento = QStringLiteral("UPPER(TRIM(%1)) IN ('ISENTO', 'ISENTA')").arg(ie);
    const QString anonimo = QStringLiteral("C.CPF = '00000000000'");
    // The buyer's document is placed by length: 14 characters in C.CPF fill CNPJ_E02, fewer fill
    // CPF_E03; a rural property's own CNPJ takes CNPJ_E02 instead and leaves CPF_E03 NULL. Phones
    // are padded to 12 digits and lose the first: 1234567890 becomes 001234567890, then
    // 01234567890. The joins on PARAMETROS and EMPRESA are inner, so a coupon lacking either row
    // gives no header, while a missing customer or city leaves NULLs. The marker %10 survives the
    // first arg call, which has nine texts, and is filled by the second.
    return QStringLiteral(
               "SELECT :PTIPO_ENVIO || C.CHAVE_ACESSO ID_A03,\n"
               "       CASE WHEN :PTIPO_ENVIO = 'NFE' THEN :PVERSAO_XML_NFE ELSE :PVERSAO_XML END VERSAO_A02,\n"
               "       SUBSTR(CE.CODIGO_IBGE, 1, 2) CUF_B02,\n"
               "       NVL(C.SENHA_CHAVE_ACESSO, TO_CHAR(C.ID_CUPOM)) CNF_B03,\n"
               "       (SELECT SUBSTR(N.CODIGO_NATUREZA || ' ' || N.DESCRICAO, 1, 60) FROM KORVEL_PDV.NATUREZA_OPERACAO N\n"
               "         WHERE N.CODIGO_NATUREZA = :PNATUREZA) NATOP_B04,\n"
               "       CASE WHEN :PVERSAO_XML_NFE = '3.10' THEN KORVEL_PDV.RETORNA_FORMA_PGTO_NFCE(C.ID_CUPOM) END INDPAG_B05,\n"
               "       C.CODIGO_MODELO_DOCUMENTO MOD_B06,\n"
               "       CASE WHEN :PTIPO_ENVIO = 'NFCE' THEN C.SERIE ELSE C.SERIE_NFE END SERIE_B07,\n"
               "       CASE WHEN :PTIPO_ENVIO = 'NFCE' THEN C.NUMERO_CUPOM ELSE C.NUMERO_DOCUMENTO END NNF_B08,\n"
               "       CASE WHEN %1 THEN KORVEL_PDV.FORMAT_DATE_NFCE(C.DATA_EMISSAO) END DHEMI_B09,\n"
               "       CASE WHEN NOT %1 THEN TO_CHAR(C.DATA_EMISSAO, 'YYYY-MM-DD\"T\"HH24:MI:SS') END DEMI_B09,\n"
               "       1 TPNF_B11,\n"
               "       CASE WHEN %1 THEN 1 END IDDEST_B11A,\n"
               "       CE.CODIGO_IBGE CMUNFG_B12,\n"
               "       CASE WHEN :PTIPO_ENVIO = 'NFCE' THEN 4 ELSE 1 END TPIMP_B21,\n"
               "       C.TIPO_EMISSAO_NFCE TPEMIS_B22,\n"
               "       SUBSTR(C.CHAVE_ACESSO, 44, 1) CDV_B23,\n"
               "       P.IDENTIFICACAO_AMBIENTE_NFCE TPAMB_B24,\n"
               "       1 FINNFE_B25,\n"
               "       CASE WHEN %1 THEN 1 END INDFINAL_B25A,\n"
               "       CASE WHEN %1 THEN 1 END INDPRES_B25B,\n"
               // The presence indicator is always 1: only the rule of version 1.10 can give a value.
               "       CASE WHEN SYSDATE >= KORVEL_PDV.DATAVIGENCIANOTATECNICA('2020.006', :EMPRESA, NVL(:MODELO_DOC, '65'), '1.10', :AMBIENTE)\n"
               "            THEN NVL(CP.UTILIZA_INTERMEDIADOR, 0) END INDINTERMED_B25C,\n"
               "       0 PROCEMI_B26, 0 VERPROC_B27,\n"
               "       LPAD(KORVEL_PDV.SO_NUMERO(E.CGC), 14, '0') CNPJ_C02,\n"
               "       E.RAZAO_SOCIAL XNOME_C03, E.NOME_FANTASIA XFANT_C04, TRIM(E.ENDERECO) XLGR_C06,\n"
               "       NVL(TRIM(E.NUMERO), 'SN') NRO_C07, E.BAIRRO XBAIRRO_C09, CE.CODIGO_IBGE CMUN_C10, CE.NOME XMUN_C11, CE.UF UF_C12,\n"
               "       REPLACE(E.CEP, '-', '') CEP_C13, '1058' CPAIS_C14, 'BRASIL' XPAIS_C15,\n"
               "       SUBSTR(LPAD(KORVEL_PDV.SO_NUMERO(E.TELEFONE), 12, '0'), 2, 11) FONE_C16,\n"
               "       KORVEL_PDV.SO_NUMERO(E.INSCRICAO_ESTADUAL) IE_C17, E.REGIME_TRIBUTARIO CRT_C21,\n"
               "       CASE WHEN PR.CNPJ IS NULL THEN\n"
               "              CASE WHEN LENGTH(C.CPF) = 14 AND C.CPF <> '00000000000' AND NVL(CD.UF, '-') <> 'EX' THEN C.CPF END\n"
               "            WHEN C.CPF IS NOT NULL THEN KORVEL_PDV.SO_NUMERO(PR.CNPJ) END CNPJ_E02,\n"
               "       CASE WHEN PR.CNPJ IS NULL AND LENGTH(C.CPF) < 14 AND C.CPF <> '00000000000' AND NVL(CD.UF, '-') <> 'EX'\n"
               "            THEN C.CPF END CPF_E03,\n"
               "       CASE WHEN %2 THEN NULL\n"
               "            WHEN P.IDENTIFICACAO_AMBIENTE_NFCE = 2 AND :PTIPO_ENVIO = 'NFCE' THEN 'NFC-E EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL'\n"
               "            WHEN P.IDENTIFICACAO_AMBIENTE_NFCE = 2 THEN 'NF-E EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL'\n"
               "            ELSE CLI.RAZAO_SOCIAL END XNOME_E04,\n"
               "       TRIM(%3) XLGR_E06,\n"
               "       CASE WHEN %2 THEN NULL ELSE NVL(TRIM(%4), 'S/N') END NRO_E07,\n"
               "       %5 XBAIRRO_E09,\n"
               "       CASE WHEN %2 THEN NULL ELSE CD.CODIGO_IBGE END CMUN_E10,\n"
               "       CASE WHEN %2 THEN NULL ELSE INITCAP(CD.NOME) END XMUN_E11,\n"
               "       CASE WHEN %2 THEN NULL ELSE CD.UF END UF_E12,\n"
               "       REPLACE(%6, '-', '') CEP_E13,\n"
               "       CASE WHEN %2 THEN NULL ELSE '1058' END CPAIS_E14,\n"
               "       CASE WHEN %2 THEN NULL ELSE 'BRASIL' END XPAIS_E15,\n"
               "       SUBSTR(LPAD(KORVEL_PDV.SO_NUMERO(%7), 12, '0'), 2, 11) FONE_E16,\n"
               "       CASE WHEN :PTIPO_ENVIO = 'NFCE' THEN NULL\n"
               "            WHEN :PVERSAO_XML_NFE IN ('3.10', '4.00') THEN CASE WHEN %8 THEN NULL ELSE KORVEL_PDV.SO_NUMERO(%9) END\n"
               "            ELSE KORVEL_PDV.SO_NUMERO(%9) END IE_E17,\n"
               "       CASE WHEN :PTIPO_ENVIO = 'NFCE' THEN CASE WHEN :PVERSAO_XML = '3.00' THEN NULL ELSE '9' END\n"
               "            WHEN :PVERSAO_XML_NFE IN ('3.10', '4.00') THEN\n"
               "              CASE WHEN CLI.TIPO_PESSOA IN ('E', 'F') OR ENT.NAO_CONTRIBUINTE_ICMS = 1 THEN '9'\n"
               "                   WHEN KORVEL_PDV.SO_NUMERO(%9) IS NULL OR %8 THEN '2' ELSE '1' END END INDIEDEST_E16A,\n"
               "       CASE WHEN %2 THEN NULL ELSE CLI.SUFRAMA END ISUF_E18,\n"
               "       C.OBSERVACOES INFCPL_Z03,\n"
               "       CASE WHEN :PTIPO_ENVIO = 'NFCE' AND :PVERSAO_XML <> '3.10' THEN\n"
               "         %10 END VICMSDESON_W04A,\n"
               "       CASE WHEN :PVERSAO_XML = '3.10' THEN NULL ELSE '0.00' END VFCP_W04H,\n"
               "       P.CNPJ_RESP_TECNICO CNPJ_ZD02, P.NOME_RESP_TECNICO XCONTATO_ZD04, P.EMAIL_RESP_TECNICO EMAIL_ZD05,\n"
               "       P.FONE_RESP_TECNICO FONE_ZD06,\n"
               "       C.ID_CUPOM\n"
               "  FROM KORVEL_PDV.CUPOM C\n"
               "  JOIN KORVEL_PDV.PARAMETROS P ON P.CODIGO_EMPRESA = C.CODIGO_EMPRESA\n"
               "  JOIN KORVEL_PDV.EMPRESA E ON E.CODIGO_EMPRESA = C.CODIGO_EMPRESA\n"
               "  LEFT JOIN KORVEL_PDV.CEP CEPE ON CEPE.CEP = E.CEP\n"
               "  LEFT JOIN KORVEL_PDV.CIDADE CE ON CE.CODIGO_CIDADE = CEPE.CODIGO_CIDADE\n"
               "  LEFT JOIN KORVEL_PDV.CATEGORIA_PEDIDO CP ON CP.SEQUENCIAL_CATEGORIA_PEDIDO = C.SEQUENCIAL_CATEGORIA_PEDIDO\n"
               "  LEFT JOIN KORVEL_PDV.CLIENTE CLI ON CLI.CODIGO_CLIENTE = C.CODIGO_CLIENTE\n"
               "  LEFT JOIN KORVEL_PDV.ENTIDADE ENT ON ENT.ID_ENTIDADE = CLI.ID_ENTIDADE\n"
               "  LEFT JOIN KORVEL_PDV.PROPRIEDADE_RURAL PR ON PR.ID_PROPRIEDADE_RURAL = C.ID_PROPRIEDADE_RURAL\n"
               "  LEFT JOIN KORVEL_PDV.CEP CEPD ON CEPD.CEP = CASE WHEN C.ID_PROPRIEDADE_RURAL IS NOT NULL THEN PR.CEP ELSE CLI.CEP END\n"
               "  LEFT JOIN KORVEL_PDV.CIDADE CD ON CD.CODIGO_CIDADE = CEPD.CODIGO_CIDADE\n"
               " WHERE C.ID_CUPOM = :P_ID_CUPOM")
        .arg(nfceOuLayout, anonimo, destino(QStringLiteral("ENDERECO")), destino(QStringLiteral("NUMERO")),
             destino(QStringLiteral("BAIRRO")), destino(QStringLiteral("CEP")), destino(QStringLiteral("TELEFONE")), isento, ie)
        .arg(fmt(QStringLiteral("(SELECT NVL(SUM(I.VALOR_DESONERACAO_BENEFICIO), 0) FROM KORVEL_PDV.CUPOM_ITEM I WHERE I.ID_CUPOM = C.ID_CUPOM)"),
                 2));
}

// No GROUP BY, so one row comes back even for a coupon without items; the sums under NVL are then
// zero.
QString sqlTotais()
{
    const QString so310 = QStringLiteral("CASE WHEN :PVERSAO_XML_NFE = '3.10' THEN NULL ELSE '0.00' END");
    const QString descontos = QStringLiteral("NVL(SUM(NVL(I.VALOR_DESCONTO, 0) + NVL(I.VALOR_DESCONTO_VENDA, 0)), 0)");
    const QString acrescimos = QStringLiteral("NVL(SUM(NVL(I.VALOR_ACRESCIMO, 0) + NVL(I.VALOR_ACRESCIMO_VENDA, 0)), 0)");
    // Under regime 1 the base is 0.00 unless some item has '900': an item '000' with base 50.00
    // gives 0.00 when :PEXISTECST900 is 0 and 50.00 when it is 1. VNF_W16 is gross less discounts
    // plus ST, surcharges and IPI: 200.00 - 10.00 + 5.00 + 2.00 + 4.00 gives 201.00. Both halves
    // of the text fill their own markers before they are joined, so %1 is the base in the first
    // and the surcharges in the second.
    return QStringLiteral(
               "SELECT CASE WHEN NVL(SUM(I.ICMS_BASE), 0) = 0 OR (MAX(E.REGIME_TRIBUTARIO) = 1 AND :PEXISTECST900 = 0) THEN '0.00'\n"
               "            ELSE %1 END VBC_W03,\n"
               "       %2 VICMS_W04,\n"
               "       %3 VBCST_W05,\n"
               "       %4 VST_W06,\n"
               "       %5 VFCPST_W06A, %5 VFCPSTRET_W06B, %5 VFCP_W04H,\n"
               "       %6 VPROD_W07,\n"
               // No import tax on a sales point's coupon: the IPI goes in its own field only,
               // or the document's total would count it twice.
               "       '0.00' VII_W11,\n"
               "       %7 VIPI_W12,\n"
               "       %5 VIPIDEVOL_W12A,\n"
               "       %8 VPIS_W13, %9 VCOFINS_W14,\n")
               .arg(fmt(QStringLiteral("NVL(SUM(CASE WHEN I.ICMS_CST IN (%1) THEN I.ICMS_BASE END), 0)").arg(kListaCCupom), 2),
                    fmt(QStringLiteral("NVL(SUM(CASE WHEN I.ICMS_CST IN (%1) THEN I.ICMS_VALOR END), 0)").arg(kListaCCupom), 2),
                    fmt(QStringLiteral("NVL(SUM(CASE WHEN I.ICMS_CST IN (%1) THEN I.ST_BASE END), 0)").arg(kListaDTotais), 2),
                    fmt(QStringLiteral("NVL(SUM(I.ST_VALOR), 0)"), 2), so310, fmt(QStringLiteral("NVL(SUM(I.VALOR_BRUTO), 0)"), 2),
                    fmt(QStringLiteral("NVL(SUM(I.IPI_VALOR), 0)"), 2), fmt(QStringLiteral("NVL(SUM(I.PIS_VALOR), 0)"), 2),
                    fmt(QStringLiteral("NVL(SUM(I.COFINS_VALOR), 0)"), 2))
           + QStringLiteral("       %1 VOUTRO_W15,\n"
                            "       %2 VDESC_W10,\n"
                            "       %3 VNF_W16,\n"
                            "       %4 VTOTTRIB_W16A,\n"
                            "       %5 VICMSDESON_W04A,\n"
                            "       '0.00' VFRETE_W08, '0.00' VSEG_W09, 9 MODFRETE_X02,\n"
                            "       MAX(I.ID_CUPOM) ID_CUPOM\n"
                            "  FROM KORVEL_PDV.CUPOM_ITEM I, KORVEL_PDV.CUPOM C, KORVEL_PDV.EMPRESA E\n"
                            " WHERE I.ID_CUPOM = :P_ID_CUPOM AND C.ID_CUPOM = I.ID_CUPOM AND E.CODIGO_EMPRESA = C.CODIGO_EMPRESA")
                 .arg(fmt(acrescimos, 2), fmt(descontos, 2),
                      fmt(QStringLiteral("NVL(SUM(I.VALOR_BRUTO), 0) - %1 + NVL(SUM(I.ST_VALOR), 0) + %2 + NVL(SUM(I.IPI_VALOR), 0)")
                              .arg(descontos, acrescimos),
                          2),
                      fmt(QStringLiteral("SUM(CASE WHEN I.VALOR_APROXIMADO_TRIBUTOS > 0 THEN I.VALOR_APROXIMADO_TRIBUTOS"
                                         " ELSE I.VALOR_TOTAL_TRIBUTOS END)"),
                          2),
                      fmt(QStringLiteral("NVL(SUM(I.VALOR_DESONERACAO_BENEFICIO), 0)"), 2));
}

// One row for an item, with fields left NULL where its situation does not use them. The text needs
// far more replacements than numbered markers could carry in one readable call, so it uses names
// in braces that the loop at the end swaps.
QString sqlItens()
{
    // The layout follows the coupon's own TIPO_NOTA, not the type of the send: 'NFE' reads
    // VERSAO_XML, other values and NULL read VERSAO_XML_NFCE. Versions 3.00 and 3.10 both start
    // with 3 and count as true.
    const QString v3 = QStringLiteral("SUBSTR(CASE WHEN C.TIPO_NOTA = 'NFE' THEN P.VERSAO_XML ELSE P.VERSAO_XML_NFCE END, 1, 1) = '3'");
    const QString em = QStringLiteral("I.ICMS_CST IN (%1)");
    const QString descontos = QStringLiteral("(NVL(I.VALOR_DESCONTO, 0) + NVL(I.VALOR_DESCONTO_VENDA, 0))");
    const QString acrescimos = QStringLiteral("(NVL(I.VALOR_ACRESCIMO, 0) + NVL(I.VALOR_ACRESCIMO_VENDA, 0))");
    // A NULL TIPO_NOTA counts as NFC-e, which gets no IPI value fields here; an NF-e needs an IPI
    // value above zero.
    const QString ipi = QStringLiteral("NVL(C.TIPO_NOTA, 'NFCE') <> 'NFCE' AND NVL(I.IPI_VALOR, 0) > 0");
    // Both lists serve PIS and COFINS. They differ by '03' alone: that situation writes no
    // percentage base or rate, but still its value, along with the quantity fields.
    const QString pisSemBase = QStringLiteral("('03', '04', '06', '07', '08', '09')");
    const QString pisSemValor = QStringLiteral("('04', '06', '07', '08', '09')");
    // ROW_NUMBER uses the same order as the closing ORDER BY, so NITEM_H02 runs 1, 2, 3 as the
    // rows arrive; change both together. ICMS_CST '060' writes CST_N12 60, while '102' writes
    // CSOSN_N12A 102. An NCM loses its dots and is padded to eight digits, so 101.21.00 becomes
    // 01012100, while 99 is kept as it is. In environment 2 the item with the lowest
    // SEQUENCIAL_INS carries a fixed text instead of its description. Products are left-joined, so
    // an item whose product is gone still gets its row.
    QString s = QStringLiteral(
        "SELECT ROW_NUMBER() OVER (ORDER BY I.SEQUENCIAL_INS, I.ID_CUPOM_ITEM) NITEM_H02,\n"
        "       I.CODIGO_PRODUTO CPROD_I02,\n"
        "       CASE WHEN {V3} THEN ' ' ELSE I.CODIGO_BARRA END CEAN_I03,\n"
        "       CASE WHEN P.IDENTIFICACAO_AMBIENTE_NFCE = 2 AND I.SEQUENCIAL_INS =\n"
        "                 (SELECT MIN(I2.SEQUENCIAL_INS) FROM KORVEL_PDV.CUPOM_ITEM I2 WHERE I2.ID_CUPOM = I.ID_CUPOM)\n"
        "            THEN 'NOTA FISCAL EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL' ELSE PR.DESCRICAO END XPROD_I04,\n"
        "       CASE WHEN TRIM(CF.NCM) = '99' THEN '99' ELSE LPAD(TRIM(REPLACE(CF.NCM, '.', '')), 8, '0') END NCM_I05,\n"
        "       LPAD(REPLACE(CF.CEST, '.', ''), 7, '0') CEST_I05C,\n"
        "       NULL INDESCALA_I05D, NULL CNPJFAB_I05E,\n"
        "       CASE WHEN {V3} THEN NULL ELSE I.CODIGO_BENEFICIO_ICMS END CBENEF_I05F,\n"
        "       NULL EXTIPI_I06,\n"
        "       I.CODIGO_NATUREZA CFOP_I08,\n"
        "       PR.UNIDADE UCOM_I09,\n"
        "       {QTD} QCOM_I10, {VUN} VUNCOM_I10A, {VPROD} VPROD_I11,\n"
        "       CASE WHEN {V3} THEN NULL ELSE I.CODIGO_BARRA END CEANTRIB_I12,\n"
        "       PR.UNIDADE UTRIB_I13, {QTD} QTRIB_I14, {VUN} VUNTRIB_I14A,\n"
        "       CASE WHEN {DESC} = 0 THEN NULL ELSE {FDESC} END VDESC_I17,\n"
        "       CASE WHEN {ACR} = 0 THEN NULL ELSE {FACR} END VOUTRO_I17A,\n"
        "       1 INDTOT_I17B,\n"
        "       {TRIB} VTOTTRIB_M02,\n"
        "       CASE WHEN {A} THEN CASE WHEN I.ORIGEM = 9 THEN 0 ELSE I.ORIGEM END END ORIG_N11,\n"
        "       CASE WHEN {B} THEN SUBSTR(I.ICMS_CST, 2, 2) END CST_N12,\n"
        "       CASE WHEN {S} THEN I.ICMS_CST END CSOSN_N12A,\n"
        "       CASE WHEN {C} THEN I.ORIGEM END MODBC_N13,\n"
        "       CASE WHEN {E} AND NVL(I.ICMS_REDUCAO_BASE, 0) <> 0 THEN {FRED} END PREDBC_N14,\n"
        "       CASE WHEN {C} THEN {FBASE} END VBC_N15,\n"
        "       CASE WHEN {C} THEN {FALIQ} END PICMS_N16,\n"
        "       CASE WHEN {C} THEN {FICMS} END VICMS_N17,\n"
        "       CASE WHEN {D} THEN I.ICMS_MODALIDADE END MODBCST_N18,\n"
        "       CASE WHEN I.ICMS_CST IN ('201', '202') THEN {FMVA} END PMVAST_N19,\n"
        "       CASE WHEN {D} THEN {FSTBASE} END VBCST_N21,\n"
        "       CASE WHEN {D} THEN {FALIQ} END PICMSST_N22,\n"
        "       CASE WHEN {D} THEN {FST} END VICMSST_N23,\n"
        "       CASE WHEN NOT {V3} AND {F} AND NVL(I.VALOR_DESONERACAO_BENEFICIO, 0) > 0 THEN {FDESON} END VICMSDESON_N28A,\n"
        "       CASE WHEN NOT {V3} AND (({G} AND NVL(I.VALOR_DESONERACAO_BENEFICIO, 0) > 0)\n"
        "                 OR (I.CODIGO_BENEFICIO_ICMS IS NOT NULL AND NVL(I.VALOR_DESONERACAO_BENEFICIO, 0) > 0\n"
        "                     AND I.ICMS_MODALIDADE IS NOT NULL)) THEN I.ICMS_MODALIDADE END MOTDESICMS_N28,\n"
        "       CASE WHEN I.ICMS_CST IN ('101', '201', '900') AND NVL(I.ICMS_ALIQUOTA, 0) <> 0 THEN {FALIQ} END PCREDSN_N29,\n"
        "       CASE WHEN I.ICMS_CST IN ('101', '201', '900') AND NVL(I.ICMS_VALOR, 0) <> 0 THEN {FICMS} END VCREDICMSSN_N30,\n"
        "       CASE WHEN NVL(C.TIPO_NOTA, 'NFCE') <> 'NFCE' THEN '999' END CENQ_O06,\n"
        "       CASE WHEN {IPI} THEN SUBSTR(I.IPI_CST, 2, 2) END CST_O09,\n"
        "       CASE WHEN {IPI} THEN {FIPIBASE} END VBC_O10,\n"
        "       CASE WHEN {IPI} THEN {FIPIALIQ} END PIPI_O13,\n"
        "       CASE WHEN {IPI} THEN {FIPI} END VIPI_O14,\n"
        "       I.PIS_CST CST_Q06,\n"
        "       CASE WHEN I.PIS_CST NOT IN {SEMBASE} THEN {FPISBASE} END VBC_Q07,\n"
        "       CASE WHEN I.PIS_CST NOT IN {SEMBASE} THEN {FPISALIQ} END PPIS_Q08,\n"
        "       CASE WHEN I.PIS_CST NOT IN {SEMVALOR} THEN {FPIS} END VPIS_Q09,\n"
        "       CASE WHEN I.PIS_CST = '03' THEN TO_CHAR(I.QUANTIDADE) END QBCPROD_Q10,\n"
        "       CASE WHEN I.PIS_CST = '03' THEN {FPIS} END VALIQPROD_Q11,\n"
        "       I.COFINS_CST CST_S06,\n"
        "       CASE WHEN I.COFINS_CST NOT IN {SEMBASE} THEN {FCOFBASE} END VBC_S07,\n"
        "       CASE WHEN I.COFINS_CST NOT IN {SEMBASE} THEN {FCOFALIQ} END PCOFINS_S08,\n"
        "       CASE WHEN I.COFINS_CST NOT IN {SEMVALOR} THEN {FCOF} END VCOFINS_S11,\n"
        "       CASE WHEN I.COFINS_CST = '03' THEN {FQTD2} END QBCPROD_S09,\n"
        "       CASE WHEN I.COFINS_CST = '03' THEN {FCOF} END VALIQPROD_S10,\n"
        "       I.ID_CUPOM\n"
        "  FROM KORVEL_PDV.CUPOM_ITEM I\n"
        "  JOIN KORVEL_PDV.CUPOM C ON C.ID_CUPOM = I.ID_CUPOM\n"
        "  JOIN KORVEL_PDV.PARAMETROS P ON P.CODIGO_EMPRESA = C.CODIGO_EMPRESA\n"
        "  LEFT JOIN KORVEL_PDV.PRODUTO PR ON PR.CODIGO_PRODUTO = I.CODIGO_PRODUTO\n"
        "  LEFT JOIN KORVEL_PDV.CLASSIFICACAO_FISCAL CF ON CF.ID_CLASSIFICACAO_FISCAL = PR.ID_CLASSIFICACAO_FISCAL\n"
        " WHERE I.ID_CUPOM = :P_ID_CUPOM\n"
        " ORDER BY I.SEQUENCIAL_INS, I.ID_CUPOM_ITEM");
    // Marker to SQL. The replacements hold no braces themselves, so the order of the rows is free.
    // Quantities are formatted with 4 decimals by {QTD} and with 2 by {FQTD2}.
    const std::pair<const char*, QString> trocas[] = {
        {"{V3}", v3},
        {"{A}", em.arg(kListaACupom)},
        {"{B}", em.arg(kListaBCupom)},
        {"{C}", em.arg(kListaCCupom)},
        {"{D}", em.arg(kListaD)},
        {"{E}", em.arg(kListaE)},
        {"{F}", em.arg(kListaF)},
        {"{G}", em.arg(kListaG)},
        {"{S}", em.arg(kListaS)},
        {"{IPI}", ipi},
        {"{SEMBASE}", pisSemBase},
        {"{SEMVALOR}", pisSemValor},
        {"{DESC}", descontos},
        {"{ACR}", acrescimos},
        {"{FDESC}", fmt(descontos, 2)},
        {"{FACR}", fmt(acrescimos, 2)},
        {"{QTD}", fmt(QStringLiteral("I.QUANTIDADE"), 4)},
        {"{FQTD2}", fmt(QStringLiteral("I.QUANTIDADE"), 2)},
        {"{VUN}", fmt(QStringLiteral("I.VALOR_UNITARIO"), 2)},
        {"{VPROD}", fmt(QStringLiteral("I.VALOR_BRUTO"), 2)},
        {"{TRIB}", fmt(QStringLiteral("CASE WHEN I.VALOR_APROXIMADO_TRIBUTOS > 0 THEN I.VALOR_APROXIMADO_TRIBUTOS ELSE I.VALOR_TOTAL_TRIBUTOS END"), 2)},
        {"{FRED}", fmt(QStringLiteral("I.ICMS_REDUCAO_BASE"), 2)},
        {"{FBASE}", fmt(QStringLiteral("I.ICMS_BASE"), 2)},
        {"{FALIQ}", fmt(QStringLiteral("I.ICMS_ALIQUOTA"), 2)},
        {"{FICMS}", fmt(QStringLiteral("I.ICMS_VALOR"), 2)},
        {"{FMVA}", fmt(QStringLiteral("I.ST_MARGEM"), 2)},
        {"{FSTBASE}", fmt(QStringLiteral("I.ST_BASE"), 2)},
        {"{FST}", fmt(QStringLiteral("I.ST_VALOR"), 2)},
        {"{FDESON}", fmt(QStringLiteral("I.VALOR_DESONERACAO_BENEFICIO"), 2)},
        {"{FIPIBASE}", fmt(QStringLiteral("I.IPI_BASE"), 2)},
        {"{FIPIALIQ}", fmt(QStringLiteral("I.IPI_ALIQUOTA"), 2)},
        {"{FIPI}", fmt(QStringLiteral("I.IPI_VALOR"), 2)},
        {"{FPISBASE}", fmt(QStringLiteral("I.PIS_BASE"), 2)},
        {"{FPISALIQ}", fmt(QStringLiteral("I.PIS_ALIQUOTA"), 2)},
        {"{FPIS}", fmt(QStringLiteral("I.PIS_VALOR"), 2)},
        {"{FCOFBASE}", fmt(QStringLiteral("I.COFINS_BASE"), 2)},
        {"{FCOFALIQ}", fmt(QStringLiteral("I.COFINS_ALIQUOTA"), 2)},
        {"{FCOF}", fmt(QStringLiteral("I.COFINS_VALOR"), 2)},
    };
    // A marker without a row in the table would stay in the text and make the query fail when it
    // is opened.
    for (const auto& [marca, texto] : trocas)
        s.replace(QLatin1String(marca), texto);
    return s;
}

// The card brand of a TEF receipt by its operator's (or card administrator's) name.
QString sqlBandeira(const QString& nome)
{
    static const std::pair<const char*, const char*> bandeiras[] = {
        {"%VISA%", "01"},       {"%MASTERCARD%", "02"}, {"%AMERICAN%EXPRESS%", "03"}, {"%SOROCRED%", "04"},
        {"%DINERS%CLUB%", "05"}, {"%ELO%", "06"},       {"%HIPERCARD%", "07"},         {"%AURA%", "08"},
        {"%CABAL%", "09"},      {"%ALELO%", "10"},      {"%BANES CARD%", "11"},        {"%CALCARD%", "12"},
        {"%CREDZ%", "13"},      {"%DISCOVER%", "14"},   {"%GOODCARD%", "15"},          {"%GREENCARD%", "16"},
        {"%HIPER%", "17"},      {"%JCB%", "18"},        {"%MAIS%", "19"},              {"%MAXVAN%", "20"},
        {"%POLICARD%", "21"},   {"%REDECOMPRAS%", "22"}, {"%SODEXO%", "23"},           {"%VALECARD%", "24"},
        {"%VEROCHEQUE%", "25"}, {"%VR%", "26"},         {"%TICKET%", "27"},
    };
    // The longer names are tried first: a short one is often part of another brand's name
    // (ELO of ALELO, HIPER of HIPERCARD, AURA of "Ticket Restaurante").
    std::vector<std::pair<QString, QString>> ordem;
    for (const auto& [padrao, codigo] : bandeiras)
        ordem.emplace_back(QString::fromLatin1(padrao), QString::fromLatin1(codigo));
    // Lengths leave out the % signs, which stand for no letter of the name. The sort is stable, so
    // names of equal length keep the table's order, as CABAL, ALELO and HIPER do.
    std::stable_sort(ordem.begin(), ordem.end(), [](const auto& a, const auto& b) {
        return QString(a.first).remove(QLatin1Char('%')).size() > QString(b.first).remove(QLatin1Char('%')).size();
    });
    QString s = QStringLiteral("CASE");
    // CASE stops at the first match, which is what makes the sorted order count: HIPERCARD is
    // tested for 07 before HIPER can answer 17. A name that is NULL or matches nothing gives 99.
    for (const auto& [padrao, codigo] : ordem)
        s += QStringLiteral(" WHEN %1 LIKE '%2' THEN '%3'").arg(nome, padrao, codigo);
    return s + QStringLiteral(" ELSE '99' END");
}

// One row for a receipt, TEF receipts first. :ENVIOU_B25C and :CNPJ_INTERMED depend on the
// header's intermediary line, so adicionarPagamentosTX2NFCe must settle that line before it binds
// them.
QString sqlPagamentos()
{
    // The rule counts as in force from its date in the database. A NULL date makes the comparison
    // unknown, and the CASE then treats the rule as not in force.
    auto vigente = [](const char* nota, const char* versao) {
        return QStringLiteral("SYSDATE >= KORVEL_PDV.DATAVIGENCIANOTATECNICA('%1', :EMPRESA, :MODELO_DOC, '%2', :AMBIENTE)")
            .arg(QLatin1String(nota), QLatin1String(versao));
    };
    const QString v3 = QStringLiteral("SUBSTR(:PVERSAO_XML, 1, 1) = '3'");
    // Origin 'T' marks the TEF receipts, which fill the brand and authorisation fields. Among them
    // the query takes those with a 'CRT' operation and without a 'CNC' one; other receipts come in
    // with origin 'M' or none.
    const QString tef = QStringLiteral("R.ORIGEM = 'T'");
    // Cash ('01') outside version 3 layouts includes the change: VALOR 47.00 with a change of 3.00
    // gives VPAG_YA03 50.00 and VTROCO_YA09 3.00; version 3 writes 47.00 and no change. The last
    // fallback for the operator's entity compares padded text: operators 7 and 12 with entities
    // 300 and 45 give 0000000007300 and 000000001245, the second is greater, and its text from
    // position 11 is 45. In CNPJ_YA05 an intermediary that was sent goes before the operator.
    return QStringLiteral(
               "SELECT F.CODIGO_FORMA_PGTO_SEFAZ TPAG_YA02,\n"
               "       CASE WHEN F.CODIGO_FORMA_PGTO_SEFAZ = '99' AND %1 THEN C.DESC_MEIO_PAGAMENTO_SEFAZ ELSE F.DESCRICAO END XPAG_YA02A,\n"
               "       CASE WHEN NOT %2 AND F.CODIGO_FORMA_PGTO_SEFAZ = '01' THEN %3 ELSE %4 END VPAG_YA03,\n"
               "       CASE WHEN %5 THEN 1 WHEN F.CODIGO_FORMA_PGTO_SEFAZ IN ('03', '04') THEN 2 END TPINTEGRA_YA04A,\n"
               "       CASE WHEN %6 THEN CASE WHEN :ENVIOU_B25C = '1' THEN :CNPJ_INTERMED\n"
               "                              WHEN %5 THEN KORVEL_PDV.SO_NUMERO(EOP.CPF_CNPJ) END END CNPJ_YA05,\n"
               "       CASE WHEN %5 THEN %7 END TBAND_YA06,\n"
               "       CASE WHEN %5 THEN R.PROTOCOLO_AUTORIZACAO END CAUT_YA07,\n"
               "       CASE WHEN NOT %2 AND F.CODIGO_FORMA_PGTO_SEFAZ = '01' THEN %8 END VTROCO_YA09,\n"
               "       CASE WHEN %9 AND EOP.ID_ENTIDADE IS NOT NULL THEN KORVEL_PDV.SO_NUMERO(EOP.CPF_CNPJ) END CNPJPAG_YA03C,\n"
               "       CASE WHEN %9 AND EOP.ID_ENTIDADE IS NOT NULL THEN EOP.UF END UFPAG_YA03D,\n"
               "       CASE WHEN %9 AND NVL(E.TIPO_PESSOA, 'J') <> 'F' THEN LPAD(KORVEL_PDV.SO_NUMERO(E.CGC), 14, '0') END CNPJRECEB_YA07A,\n"
               "       R.ID_CUPOM\n"
               "  FROM (SELECT R.*, OP.DESCRICAO DESCRICAO_OPERADORA,\n"
               // The operator's own entity, else the entity of the network's operator named like
               // the card administrator, else of the network's last operator.
               "               NVL(OP.ID_ENTIDADE,\n"
               "                   NVL((SELECT MAX(O2.ID_ENTIDADE) FROM KORVEL_PDV.OPERADORA_CARTAO O2\n"
               "                         WHERE O2.ID_REDE = R.ID_REDE AND UPPER(O2.DESCRICAO) LIKE '%' || UPPER(R.NOME_ADMINISTRADORA) || '%'),\n"
               "                       (SELECT TO_NUMBER(SUBSTR(MAX(LPAD(O3.ID_OPERADORA_CARTAO, 10, '0') || O3.ID_ENTIDADE), 11))\n"
               "                          FROM KORVEL_PDV.OPERADORA_CARTAO O3 WHERE O3.ID_REDE = R.ID_REDE))) ID_ENTIDADE_OPERADORA\n"
               "          FROM KORVEL_PDV.CUPOM_RECEBIMENTO R\n"
               "          LEFT JOIN KORVEL_PDV.OPERADORA_CARTAO OP ON OP.ID_OPERADORA_CARTAO = R.ID_OPERADORA_CARTAO\n"
               "         WHERE R.ID_CUPOM = :P_ID_CUPOM\n"
               "           AND ((R.ORIGEM = 'T'\n"
               "                 AND EXISTS (SELECT 1 FROM KORVEL_PDV.TEF_OPERACAO T WHERE T.ID_CUPOM_RECEBIMENTO = R.ID_CUPOM_RECEBIMENTO AND T.TIPO = 'CRT')\n"
               "                 AND NOT EXISTS (SELECT 1 FROM KORVEL_PDV.TEF_OPERACAO T WHERE T.ID_CUPOM_RECEBIMENTO = R.ID_CUPOM_RECEBIMENTO AND T.TIPO = 'CNC'))\n"
               "                OR R.ORIGEM IS NULL OR R.ORIGEM = 'M')) R\n"
               "  JOIN KORVEL_PDV.FORMA_PAGAMENTO F ON F.CODIGO_FORMA_PAGAMENTO = R.CODIGO_FORMA_PAGAMENTO\n"
               "  JOIN KORVEL_PDV.CUPOM C ON C.ID_CUPOM = R.ID_CUPOM\n"
               "  JOIN KORVEL_PDV.EMPRESA E ON E.CODIGO_EMPRESA = C.CODIGO_EMPRESA\n"
               "  LEFT JOIN KORVEL_PDV.ENTIDADE EOP ON EOP.ID_ENTIDADE = R.ID_ENTIDADE_OPERADORA\n"
               " ORDER BY CASE WHEN R.ORIGEM = 'T' THEN 1 ELSE 2 END, R.ID_CUPOM_RECEBIMENTO")
        .arg(vigente("2020.006", "1.20"), v3, fmt(QStringLiteral("R.VALOR + NVL(C.VALOR_TROCO, 0)"), 2), fmt(QStringLiteral("R.VALOR"), 2), tef,
             vigente("2020.006", "1.10"), sqlBandeira(QStringLiteral("UPPER(NVL(R.DESCRICAO_OPERADORA, R.NOME_ADMINISTRADORA))")),
             fmt(QStringLiteral("C.VALOR_TROCO"), 2), vigente("2023.004", "1.11"));
}

} // namespace

// The label on f answers when it has a text; otherwise the manager is asked, and its exceptions
// reach the caller. The result is the first letter, H for "Homologação", with the full word in
// *texto when a pointer is given.
QString TVisaoCupom::ambienteNFCe(QString* texto)
{
    QString ambiente = f.lblAmbiente->Caption().trimmed();
    if (ambiente.isEmpty())
        ambiente = ValidarStatusNFCe(f.requisicaoGet(QStringLiteral("/ManagerAPIWeb/nfce/status"))).Ambiente;
    // With this default the method returns one letter even when neither source has an answer.
    if (ambiente.isEmpty())
        ambiente = QStringLiteral("P");
    if (texto)
        *texto = ambiente;
    return ambiente.left(1);
}

Variant TVisaoCupom::retornaDataVigenciaNotaTecnicaPDV(const QString& nota, const QString& modelo, const QString& ambiente, const QString& versao,
                                                   double empresa)
{
    auto q = consulta(QStringLiteral("SELECT KORVEL_PDV.DATAVIGENCIANOTATECNICA(:CODTECNICO, :EMPRESA, :MODELO_DOCUMENTO, :VERSAO, :AMBIENTE) DATA"
                                     " FROM DUAL"));
    q->ParamByName(QStringLiteral("CODTECNICO"))->SetAsString(nota);
    q->ParamByName(QStringLiteral("EMPRESA"))->SetAsFloat(empresa);
    q->ParamByName(QStringLiteral("MODELO_DOCUMENTO"))->SetAsString(modelo);
    q->ParamByName(QStringLiteral("VERSAO"))->SetAsString(versao);
    q->ParamByName(QStringLiteral("AMBIENTE"))->SetAsString(ambiente);
    q->Open();
    // A SELECT from DUAL gives one row, so the field is read without an IsEmpty test. The value
    // itself can be NULL, and the caller has to test for that before using it as a date.
    return q->Fields(0)->AsVariant();
}

void TVisaoCupom::adicionarCamposTX2NFCe(QStringList& lista, TQuery* q) { f.adicionarCamposTX2(lista, q); }

// Builds the block anew on each call, and the order of the steps is part of the result: the
// payments step looks for a line that the header step wrote and may delete it, and the e-mail
// lines go in ahead of SALVAR. If a step throws, nfce.NFCe keeps what was added so far and is
// incomplete.
void TVisaoCupom::montarTX2NFCe(TNFCe& nfce, ui::TRichEdit* mmFita)
{
    // Taken before the list is touched: the call may go to the manager and throw, and the old
    // lines then survive.
    const QString ambiente = ambienteNFCe();
    // Replaces earlier lines, so that building twice does not double the block.
    nfce.NFCe = QStringList{QStringLiteral("INCLUIR")};
    QStringList& lista = nfce.NFCe;
    const double id = nfce.id_NFCe;

    auto cupomQ = consulta(QStringLiteral("SELECT CODIGO_EMPRESA FROM KORVEL_PDV.CUPOM WHERE ID_CUPOM = :P_ID_CUPOM"));
    cupomQ->ParamByName(QStringLiteral("P_ID_CUPOM"))->SetAsFloat(id);
    cupomQ->Open();
    const double empresa = cupomQ->IsEmpty() ? 0 : cupomQ->Fields(0)->AsFloat();
    const QString modelo = retornaModeloCupom(id);

    auto cst900 = consulta(QStringLiteral("SELECT MAX(ID_CUPOM) EXISTE FROM KORVEL_PDV.CUPOM_ITEM WHERE ID_CUPOM = :P_ID_CUPOM AND ICMS_CST = '900'"));
    cst900->ParamByName(QStringLiteral("P_ID_CUPOM"))->SetAsFloat(id);
    cst900->Open();
    // The query returns a row in both cases; a NULL in it means no '900' item. The result decides
    // in sqlTotais whether regime 1 shows a base.
    const int existeCST900 = !cst900->IsEmpty() && !cst900->Fields(0)->IsNull() ? 1 : 0;

    // The parameters' query is left open on purpose of what follows: adicionarPagamentosTX2NFCe
    // reads it later without opening it.
    TQuery* parametros = parametrosNFCe();
    if (!parametros->Active())
        parametros->Open();
    // Mind the names: the column VERSAO_XML holds the NF-e layout, while the parameter
    // :PVERSAO_XML further down receives the NFC-e one.
    const QString versaoNFCe = parametros->IsEmpty() ? QString() : parametros->FieldByName(QStringLiteral("VERSAO_XML_NFCE"))->AsString();
    const QString versaoNFe = parametros->IsEmpty() ? QString() : parametros->FieldByName(QStringLiteral("VERSAO_XML"))->AsString();

    // The operation nature of the coupon is the one of its items with the greatest total.
    auto natureza = consulta(QStringLiteral("SELECT CODIGO_NATUREZA, SUM(VALOR_BRUTO) TOTAL FROM KORVEL_PDV.CUPOM_ITEM WHERE ID_CUPOM = :P_ID_CUPOM"
                                            " GROUP BY CODIGO_NATUREZA ORDER BY 2 DESC, 1"));
    // Equal totals are settled by the lower code, so the choice is the same on each run.
    natureza->ParamByName(QStringLiteral("P_ID_CUPOM"))->SetAsFloat(id);
    natureza->Open();

    auto cabecalho = consulta(sqlCabecalhoCupom());
    cabecalho->ParamByName(QStringLiteral("PTIPO_ENVIO"))->SetAsString(nfce.TipoEnvio == teNFCE ? QStringLiteral("NFCE") : QStringLiteral("NFE"));
    cabecalho->ParamByName(QStringLiteral("P_ID_CUPOM"))->SetAsFloat(id);
    cabecalho->ParamByName(QStringLiteral("PVERSAO_XML"))->SetAsString(versaoNFCe);
    cabecalho->ParamByName(QStringLiteral("PVERSAO_XML_NFE"))->SetAsString(versaoNFe);
    cabecalho->ParamByName(QStringLiteral("EMPRESA"))->SetAsFloat(empresa);
    cabecalho->ParamByName(QStringLiteral("MODELO_DOC"))->SetAsString(modelo);
    cabecalho->ParamByName(QStringLiteral("AMBIENTE"))->SetAsString(ambiente);
    cabecalho->ParamByName(QStringLiteral("PNATUREZA"))->SetAsString(natureza->IsEmpty() ? QString() : natureza->Fields(0)->AsString());
    auto totais = consulta(sqlTotais());
    totais->ParamByName(QStringLiteral("P_ID_CUPOM"))->SetAsFloat(id);
    totais->ParamByName(QStringLiteral("PVERSAO_XML_NFE"))->SetAsString(versaoNFe);
    totais->ParamByName(QStringLiteral("PEXISTECST900"))->SetAsInteger(existeCST900);
    std::unique_ptr<TQuery> extra;
    try {
        cabecalho->Open();
        totais->Open();
        if (versaoNFe == QLatin1String("3.10")) {
            extra = consulta(QStringLiteral("SELECT KORVEL_PDV.FORMAT_VALOR_NFCE(VALOR_TROCO, 2) VALORTROCO, ID_CUPOM FROM KORVEL_PDV.CUPOM"
                                            " WHERE ID_CUPOM = :P_ID_CUPOM"));
            extra->ParamByName(QStringLiteral("P_ID_CUPOM"))->SetAsFloat(id);
            extra->Open();
        }
        if (!cabecalho->IsEmpty())
            adicionarCamposTX2NFCe(lista, cabecalho.get());
        if (!totais->IsEmpty())
            adicionarCamposTX2NFCe(lista, totais.get());
        adicionarItensTX2NFCe(lista, mmFita, id);
        // The payments go with an NFC-e in whatever layout, and with an NF-e on layout 4.00 alone.
        if (nfce.TipoEnvio == teNFCE || (nfce.TipoEnvio == TeNFE && versaoNFe == QLatin1String("4.00")))
            adicionarPagamentosTX2NFCe(lista, id);
        const QString impressora = parametros->IsEmpty() ? QString() : parametros->FieldByName(QStringLiteral("NFCE_IMPRESSORA"))->AsString();
        // The printer line needs three things at once: print form "E", an NFC-e and a printer
        // named in the parameters.
        if (!parametros->IsEmpty() && parametros->FieldByName(QStringLiteral("FORMA_IMPRESSAO"))->AsString() == QLatin1String("E")
            && nfce.TipoEnvio == teNFCE && !impressora.isEmpty())
            lista << QStringLiteral("Impressora=") + impressora;
        adicionarEmailTX2NFCe(lista, mmFita, nfce.TipoEnvio, id);
        lista << QStringLiteral("SALVAR");
        if (extra && !extra->IsEmpty())
            adicionarCamposTX2NFCe(lista, extra.get());
    } catch (...) {
        // The bare throw keeps the exception's type, so an Abort from the payments step still
        // arrives as EAbort.
        cabecalho->Close();
        throw;
    }
    cabecalho->Close();
}

void TVisaoCupom::adicionarItensTX2NFCe(QStringList& lista, ui::TRichEdit* mmFita, double idCupom)
{
    Q_UNUSED(mmFita);
    auto itens = consulta(sqlItens());
    itens->ParamByName(QStringLiteral("P_ID_CUPOM"))->SetAsFloat(idCupom);
    itens->Open();
    // The rows go to GruposTX2 in the query's order, which is the order NITEM_H02 was numbered in.
    GruposTX2(lista, *itens, QStringLiteral("INCLUIRITEM"), QStringLiteral("SALVARITEM"));
    itens->Close();
}

// Works on the list the header has already filled. It first settles whether an intermediary is
// sent, deleting the header's line when its rule is not in force, and then passes that one answer,
// enviou, to both queries, so that header, payments and the YB part agree.
void TVisaoCupom::adicionarPagamentosTX2NFCe(QStringList& lista, double idCupom)
{
    // Finds the header's indicator by its field name, in upper or lower case; -1 means the header
    // wrote no such line.
    auto linhaIntermediador = [&lista]() -> int {
        for (int i = 0; i < lista.size(); ++i)
            if (lista.at(i).startsWith(QLatin1String("INDINTERMED_B25C="), Qt::CaseInsensitive))
                return i;
        return -1;
    };
    int indice = linhaIntermediador();
    bool ok = false;
    // The field name and its equals sign are 17 characters, so mid(17) is the value:
    // INDINTERMED_B25C=1 gives "1", while 0, an empty value, other text or a missing line give
    // "0".
    QString enviou = indice >= 0 && lista.at(indice).mid(17).trimmed().toInt(&ok) == 1 && ok ? QStringLiteral("1") : QStringLiteral("0");

    // The left join keeps the coupon's row when it has no order category, so the company is still
    // read; the two intermediary fields are then NULL.
    auto categoria = consulta(QStringLiteral("SELECT CP.CNPJ_INTERMEDIADOR, CP.IDENTIFICACAO_PERFIL, C.CODIGO_EMPRESA\n"
                                             "  FROM KORVEL_PDV.CUPOM C LEFT JOIN KORVEL_PDV.CATEGORIA_PEDIDO CP\n"
                                             "    ON CP.SEQUENCIAL_CATEGORIA_PEDIDO = C.SEQUENCIAL_CATEGORIA_PEDIDO\n"
                                             " WHERE C.ID_CUPOM = :P_ID_CUPOM"));
    categoria->ParamByName(QStringLiteral("P_ID_CUPOM"))->SetAsFloat(idCupom);
    categoria->Open();
    const QString cnpjIntermediador = categoria->IsEmpty() ? QString() : categoria->Fields(0)->AsString();
    const QString perfil = categoria->IsEmpty() ? QString() : categoria->Fields(1)->AsString();
    const double empresa = categoria->IsEmpty() ? 0 : categoria->Fields(2)->AsFloat();

    QString textoAmbiente;
    const QString ambiente = ambienteNFCe(&textoAmbiente);
    const QString modelo = retornaModeloCupom(idCupom);
    const Variant vigencia = retornaDataVigenciaNotaTecnicaPDV(QStringLiteral("2020.006"), modelo, ambiente, QStringLiteral("1.00"), empresa);
    const TDateTime servidor = fDataServidor();
    // A date must exist, be later than the start of 1 January 2021 and have been reached by the
    // server's clock. An earlier or missing one counts as not in force.
    const bool vigente = !vigencia.IsNull() && vigencia.AsDateTime() > EncodeDate(2021, 1, 1) && servidor >= vigencia.AsDateTime();
    // The index still fits because nothing was added to or taken from the list since the search.
    // Setting enviou to "0" with it keeps the intermediary out of the queries below as well.
    if (!vigente && indice >= 0) {
        lista.removeAt(indice);
        enviou = QStringLiteral("0");
    }

    TQuery* parametros = parametrosNFCe();
    // The query is read only if it is already open, as montarTX2NFCe leaves it; otherwise the
    // version stays empty.
    const QString versaoNFCe = parametros->Active() && !parametros->IsEmpty()
                                   ? parametros->FieldByName(QStringLiteral("VERSAO_XML_NFCE"))->AsString()
                                   : QString();
    auto pagamentos = consulta(sqlPagamentos());
    pagamentos->ParamByName(QStringLiteral("EMPRESA"))->SetAsFloat(empresa);
    pagamentos->ParamByName(QStringLiteral("MODELO_DOC"))->SetAsString(modelo);
    pagamentos->ParamByName(QStringLiteral("AMBIENTE"))->SetAsString(ambiente);
    pagamentos->ParamByName(QStringLiteral("PVERSAO_XML"))->SetAsString(versaoNFCe);
    pagamentos->ParamByName(QStringLiteral("ENVIOU_B25C"))->SetAsString(enviou);
    pagamentos->ParamByName(QStringLiteral("CNPJ_INTERMED"))->SetAsString(cnpjIntermediador);
    pagamentos->ParamByName(QStringLiteral("P_ID_CUPOM"))->SetAsFloat(idCupom);
    pagamentos->Open();
    if (!pagamentos->IsEmpty() && !vigencia.IsNull()) {
        const int codigo = pagamentos->FieldByName(QStringLiteral("TPAG_YA02"))->AsString().toInt();
        // Before the rule's date a code from 16 to 19 in the current row is reported and Abort
        // ends the whole build: 17 stops it, 01 or 20 passes. Text that is not a number became 0
        // above and passes too. Without a date there is nothing to compare, so the outer test
        // skips the check.
        if (codigo >= 16 && codigo <= 19 && Now() < vigencia.AsDateTime()) {
            f.exibirLog(QStringLiteral("Atenção! Os Códigos de Meio de Pagamento (16, 17, 18 e 19) só estarão válidos a partir do dia ")
                          + ToQDateTime(vigencia.AsDateTime()).toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")) + QStringLiteral(" para o ambiente de ")
                          + textoAmbiente + QLatin1Char('.'),
                      cupom::vermelho());
            Abort();
        }
    }

    auto yb = consulta(QStringLiteral("SELECT CASE WHEN :ENVIOU_B25C = '1' THEN :CNPJ_INTERMED END CNPJ_YB02,\n"
                                      "       CASE WHEN :ENVIOU_B25C = '1' THEN :ID_PERFIL END IDCADINTTRAN_YB03, 'FIXO' CHAVE FROM DUAL"),
                       QStringLiteral("Data_Base"));
    yb->ParamByName(QStringLiteral("ENVIOU_B25C"))->SetAsString(enviou);
    yb->ParamByName(QStringLiteral("CNPJ_INTERMED"))->SetAsString(cnpjIntermediador);
    yb->ParamByName(QStringLiteral("ID_PERFIL"))->SetAsString(perfil);
    yb->Open();
    // The payment parts go in before the intermediary's, and the latter only with an indicator of
    // 1 still standing in the header.
    PartesTX2(lista, *pagamentos, QStringLiteral("YA"));
    if (enviou == QLatin1String("1") && !yb->IsEmpty())
        ParteTX2(lista, *yb, QStringLiteral("YB"));
}

// Writes nothing without an address; otherwise the address, then subject and text for the kind of
// document, and the PDF option. A type other than teNFCE gets the NF-e wording.
void TVisaoCupom::adicionarEmailTX2NFCe(QStringList& lista, ui::TRichEdit* mmFita, TTipoEnvioNFCe tipo, double idCupom)
{
    Q_UNUSED(mmFita);
    auto q = consulta(QStringLiteral("SELECT EMAIL FROM KORVEL_PDV.CUPOM WHERE ID_CUPOM = :P_ID_CUPOM"));
    q->ParamByName(QStringLiteral("P_ID_CUPOM"))->SetAsFloat(idCupom);
    q->Open();
    const QString email = q->IsEmpty() ? QString() : q->Fields(0)->AsString();
    if (email.trimmed().isEmpty())
        return;
    lista << LinhaCampo(QStringLiteral("EmailDestinatario"), email);
    if (tipo == teNFCE)
        lista << QStringLiteral("Assunto= Você recebeu uma NFC-e!") << QStringLiteral("Texto=Segue em anexo o XML e o PDF da NFC-e");
    else
        lista << QStringLiteral("Assunto= Você recebeu uma NF-e!") << QStringLiteral("Texto=Segue em anexo o XML e o PDF da NF-e");
    lista << QStringLiteral("AnexaPDF=1");
}

// Stores the block in the coupon's TXT2 as one text with CR LF after each line, the last one too.
// A failed update is not reported, so a caller cannot take the copy's presence for granted.
void TVisaoCupom::gravarTX2NFCe(const TNFCe& nfce)
{
    try {
        auto q = consulta(QStringLiteral("UPDATE KORVEL_PDV.CUPOM SET KORVEL_PDV.CUPOM.TXT2 = :PTXT2 WHERE KORVEL_PDV.CUPOM.ID_CUPOM = :PID_CUPOM"));
        q->ParamByName(QStringLiteral("PTXT2"))->SetAsMemo(nfce.NFCe.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
        q->ParamByName(QStringLiteral("PID_CUPOM"))->SetAsFloat(nfce.id_NFCe);
        cupom::executa(*q);
    } catch (const EAbort&) {
        throw;
    } catch (const std::exception&) {
        // The stored copy is for reference only: a send goes on without it.
    }
}

} // namespace korvel::edoc
