// The statements of the NF-e text of the sales side: billing invoices with their bill, and
// standalone invoices with the invoices they complement or return.
#include "edoc/nfe_text/nfe_consultas.h"
#include "edoc/nfe_text/nfe_consultas_comuns.h"

namespace korvel::edoc::nfe_sql {

// Builds, as lists of SQL text lines, the Oracle statements that read sales invoices for the NF-e
// text: headers, items, receivable titles and referenced invoices. Nothing is run here. The two
// header statements take their invoices from the rows of KORVEL.CLAUSULA_IN with CHAVE 1, which
// must be filled beforehand; the others read one invoice through :SEQUENCIAL_NOTA. The standalone
// header is the billing header with its text edited, and both item statements edit the shared tax
// columns the same way, so the exact wording of a line is an interface between functions. The
// quoted aliases are the names of the result columns and are case-sensitive.
QStringList Q_NF_Faturamento()
{
    // The invoice's carrier; one named without a tax number stands for the client (freight "F")
    // or for the company itself (freight "C").
    const QString semCgc = QStringLiteral("TRANS.SEQUENCIAL_TRANSPORTADORA IS NOT NULL AND TRIM(KORVEL.SO_NUMERO(TRANS.CGC)) IS NULL");
    // Chooses between two SQL expressions, the property's and the client's. AG is outer joined, so
    // its key is null when the invoice names no property, and the client's value is then taken
    // even for an 'AGRI' company. Both arguments are pasted into one CASE and must have the same
    // data type, or Oracle rejects the statement.
    auto agri = [](const QString& propriedade, const QString& cliente) {
        return "CASE WHEN E.RAMO_ATIVIDADE = 'AGRI' AND AG.ID_PROPRIEDADE_RURAL IS NOT NULL THEN " + propriedade + " ELSE " + cliente + " END";
    };
    const QString dinheiro = QStringLiteral(", 'FM9999999999990.00'), ' ')");
    // One test for a foreign client, shared by the address and delivery columns so that they
    // switch together: no tax number, municipality '9999999', city 'Exterior', state 'EX'. In the
    // client's address it sits inside the second argument of agri, so a property named by the
    // invoice wins over it.
    const QString exterior = QStringLiteral("CL.TIPO_PESSOA = 'E'");
    // A null freight counts as zero, so neither freight sentence appears for it. The two sentences
    // have separate switches in P and may both be printed. With a freight of 200 and a rate of 12,
    // the ICMS shown is ROUND(200 * 12 / 100, 2) = 24.
    const QString temFrete = QStringLiteral("NVL(NS.FRETE, 0) > 0");
    // Each part of the complementary text only when its data is there.
    auto parte = [](const QString& condicao, const QString& texto) { return "CASE WHEN " + condicao + " THEN " + texto + " END"; };
    // This list must open the statement: the word SELECT is not written anywhere in this function,
    // and each block appended below continues the same column list, so each has to end with a
    // comma until the FROM.
    QStringList sql = colunasIdentificacaoSaida();
    // Replaces the fixed payment indicator by the type of the order's payment condition. CP hangs
    // on the order through outer joins, so an invoice without an order or condition still gets
    // '0'. replaceInStrings does nothing and reports nothing when the text is not found, so this
    // literal must follow the wording of the shared columns.
    sql.replaceInStrings(QStringLiteral("'0' \"indPag\""), QStringLiteral("NVL(TO_CHAR(CP.TIPO_CONDICAO), '0') \"indPag\""));
    // In infCpl each part is a CASE without ELSE, and Oracle treats a null in a concatenation as
    // empty text, so missing data leaves no stray label: shipment 812 with no driver gives just
    // 'Romaneio: 812. '. The outer REPLACE pair strips line breaks from the whole text, including
    // typed remarks. A country code of -1 counts as no code. Joins marked (+) keep the invoice
    // when the other row is missing, while those without it also filter, so adding or dropping a
    // (+) changes which invoices come out. An invoice without rows in TRIBUTACAO_SAIDA is left
    // out.
    sql << "       NS.SEQUENCIAL_ROMANEIO,"
        << colunasTotaisSaida()
        << colunasTransportador(QStringLiteral("NS"), QStringLiteral("CL"), semCgc, QStringLiteral(" "))
        << "       NVL(REPLACE(REPLACE(REPLACE(ROM.PLACA_VEICULO, '-', ''), ' ', ''), '.', ''), ' ') \"placa\","
        << "       NVL(ROM.UF_PLACA, ' ') \"UF_placa\","
        << "       ' ' \"RNTC\","
        << "       NVL(TO_CHAR(NS.QUANTIDADE_VOLUMES), ' ') \"qVol\","
        << "       NVL(TRIM(NS.ESPECIE_VOLUMES), ' ') \"esp\","
        << "       NVL(TRIM(NS.MARCA), ' ') \"marca\","
        << "       ' ' \"nVol\","
        << colunasPesoSaida(QStringLiteral("NS"))
        << "       NVL(TRIM(ROM.NUMERO_LACRE), ' ') \"nLacre\","
        << "       TRIM(SUBSTR(REPLACE(REPLACE(NS.OBSERVACOES, CHR(13), ''), CHR(10), ''), 1, 255)) \"infAdFisco\","
        << "       REPLACE(REPLACE("
        << "         " + parte("PL.CGC IS NOT NULL AND TRIM(E.SIF) IS NOT NULL",
                               "'MERCADORIA PRODUZIDA POR ' || NVL(TRIM(PL.NOME_PRODUTOR), TRIM(E.RAZAO_SOCIAL)) || ' SIF ' || TRIM(E.SIF) || '. '")
        << "         || " + parte(exterior + " AND PA.DESCRICAO IS NOT NULL", "'País destino: ' || PA.DESCRICAO || '. '")
        << "         || " + parte("NS.SEQUENCIAL_ROMANEIO IS NOT NULL", "'Romaneio: ' || TO_CHAR(NS.SEQUENCIAL_ROMANEIO) || '. '")
        << "         || " + parte("PED.NUMERO_PEDIDO IS NOT NULL", "'Nro pedido: ' || TO_CHAR(PED.NUMERO_PEDIDO) || '. '")
        << "         || " + parte("PED.ORDEM_CARREGAMENTO IS NOT NULL", "'Seq.: ' || TO_CHAR(PED.ORDEM_CARREGAMENTO) || '. '")
        << "         || " + parte("TRIM(MOT.NOME) IS NOT NULL", "'Motorista: ' || TRIM(MOT.NOME) || '. '")
        << "         || " + parte(temFrete + " AND P.EXIBE_VALOR_FRETE_NFE = 1", "'Valor frete: ' || " + brasileiro("NS.FRETE") + " || '. '")
        << "         || " + parte(temFrete + " AND P.IMPRIME_ICMS_FRETE_NOTA = 1",
                               "' Base Cálculo Frete: ' || " + brasileiro("NS.FRETE") + " || ' Valor ICMS frete: ' || "
                                   + brasileiro("ROUND(NS.FRETE * NVL(P.ALIQUOTA_FRETE, 0) / 100, 2)") + " || ' Aliq.: ' || "
                                   + brasileiro("NVL(P.ALIQUOTA_FRETE, 0)") + " || '. '")
        << "         || " + parte("TRIM(ROM.NUMERO_LACRE) IS NOT NULL", "'Nro lacre: ' || TRIM(ROM.NUMERO_LACRE) || '. '")
        << "         || " + parte("TRIM(NS.OBSERVACOES_CORPO) IS NOT NULL", "TRIM(NS.OBSERVACOES_CORPO) || '. '")
        << "         || " + parte("CATP.VALIDA_SUFRAMA = 1 AND TRIM(CL.SUFRAMA) IS NOT NULL AND CL.VALIDADE_SUFRAMA >= TRUNC(NS.DATA_EMISSAO)",
                               "'Cadastro SUFRAMA nro: ' || TRIM(CL.SUFRAMA) || ' Validade: ' || TO_CHAR(CL.VALIDADE_SUFRAMA, 'DD/MM/YYYY') || '. '")
        << "         || " + parte("P.UTILIZA_SELO_FISCAL = 1 AND TRIM(NS.SELO_FISCAL) IS NOT NULL",
                               "'Esta NF-e acompanha selo fiscal nro. ' || TRIM(NS.SELO_FISCAL) || '. '")
        << "         || " + parte("TRIM(NS.OBSERVACOES_ADICIONAIS) IS NOT NULL", "TRIM(NS.OBSERVACOES_ADICIONAIS) || '. '")
        << "       , CHR(13), ''), CHR(10), '') \"infCpl\","
        // The client, at a farming company's agricultural property when the invoice names one;
        // a foreign client has no tax number and lives abroad.
        << "       NVL(TRIM(SUBSTR(CL.RAZAO_SOCIAL, 1, 60)), ' ') \"xNomedest\","
        << "       NVL(" + agri("KORVEL.COMPLETAR_IE(AG.INSCRICAO_ESTADUAL, CID_AG.UF, 'J')",
                             "KORVEL.COMPLETAR_IE(CL.INSCRICAO_ESTADUAL, CL.UF, CL.TIPO_PESSOA)") + ", ' ') \"IEdest\","
        << "       NVL(SUBSTR(TRIM(CL.SUFRAMA), 1, 9), ' ') \"ISUF\","
        << "       DECODE(CL.TIPO_PESSOA, 'J', '02', '03') \"TAG_E02_03\","
        << "       CASE WHEN " + exterior + " THEN NULL"
        << "            ELSE LPAD(KORVEL.SO_NUMERO(CL.CGC), DECODE(CL.TIPO_PESSOA, 'J', 14, 11), '0') END \"CNPJdest\","
        << "       NVL(TRIM(" + agri("AG.ENDERECO", "CL.ENDERECO") + "), ' ') \"xLgrdest\","
        << "       " + agri("'SN'", "NVL(TRIM(CL.NUMERO), 'SN')") + " \"nrodest\","
        << "       ' ' \"xCpldest\","
        << "       " + agri("'Sem bairro'", "NVL(TRIM(CL.BAIRRO), ' ')") + " \"xBairrodest\","
        << "       NVL(" + agri("CID_AG.CODIGO_MUNICIPIO_IBGE", "CASE WHEN " + exterior + " THEN '9999999' ELSE CID2.CODIGO_MUNICIPIO_IBGE END")
               + ", ' ') \"cMundest\","
        << "       NVL(" + agri("INITCAP(CID_AG.DESCRICAO)", "CASE WHEN " + exterior + " THEN 'Exterior' ELSE INITCAP(TRIM(CL.CIDADE)) END")
               + ", ' ') \"xMundest\","
        << "       NVL(" + agri("CID_AG.UF", "CASE WHEN " + exterior + " THEN 'EX' ELSE CL.UF END") + ", ' ') \"UFdest\","
        << "       NVL(REPLACE(" + agri("AG.CEP", "CL.CEP") + ", '-', ''), ' ') \"CEPdest\","
        << "       NVL(DECODE(" + agri("PA_AG.CODIGO_BACEN", "PA.CODIGO_BACEN") + ", -1, NULL, TO_CHAR(" + agri("PA_AG.CODIGO_BACEN", "PA.CODIGO_BACEN")
               + ")), ' ') \"cPaisdest\","
        << "       NVL(UPPER(" + agri("PA_AG.DESCRICAO", "PA.DESCRICAO") + "), ' ') \"xPaisdest\","
        << "       " + telefone(agri("AG.TELEFONE", "CL.FONE")) + " \"fonedest\","
        // The order's delivery place.
        << "       CASE WHEN PED.SEQUENCIAL_LOCAL_ENTREGA IS NULL THEN 'NAO' ELSE 'SIM' END \"CRIA_TAG_G\","
        << "       CASE WHEN " + exterior + " THEN NULL"
        << "            ELSE LPAD(KORVEL.SO_NUMERO(CL.CGC), DECODE(CL.TIPO_PESSOA, 'J', 14, 11), '0') END \"CNPJentr\","
        << "       NVL(TRIM(LE.ENDERECO), ' ') \"xLgrentr\","
        << "       NVL(TRIM(LE.NUMERO), ' ') \"nroentr\","
        << "       ' ' \"xCplentr\","
        << "       NVL(TRIM(LE.BAIRRO), ' ') \"xBairroentr\","
        << "       NVL(CASE WHEN " + exterior + " THEN '9999999' ELSE CID_LE.CODIGO_MUNICIPIO_IBGE END, ' ') \"cMunentr\","
        << "       NVL(CASE WHEN " + exterior + " THEN 'Exterior' ELSE INITCAP(TRIM(LE.CIDADE)) END, ' ') \"xMunentr\","
        << "       NVL(CASE WHEN " + exterior + " THEN 'EX' ELSE LE.UF END, ' ') \"UFentr\""
        << "  FROM KORVEL_MAT.NOTA_SAIDA NS, KORVEL_FIS.EMPRESA E, KORVEL_FIN.CEP CEP, KORVEL_FIN.CIDADE CID,"
        << "       KORVEL_FIN.CLIENTE CL, KORVEL_VEN.ENTIDADE ENT, KORVEL_FIS.PAIS PA, KORVEL_FIN.CEP CEP2, KORVEL_FIN.CIDADE CID2,"
        << "       KORVEL_VEN.ROMANEIO ROM, KORVEL_RH.FUNCIONARIO MOT, KORVEL_VEN.PEDIDO PED, KORVEL_VEN.CONDICAO_PAGAMENTO CP,"
        << "       KORVEL_VEN.CATEGORIA_PEDIDO CATP, KORVEL_FIN.LOCAL_ENTREGA LE, KORVEL_FIN.CIDADE CID_LE,"
        << "       KORVEL_VEN.TRANSPORTADORA TRANS, KORVEL_VEN.ENTIDADE ENT_TRANS, KORVEL_VEN.PARAMETROS P,"
        << "       KORVEL_FIS.PLANTA_PRODUTORA_NFE PL,"
        << "       KORVEL_AGR.PROPRIEDADE_RURAL AG, KORVEL_FIN.CEP CEP_AG, KORVEL_FIN.CIDADE CID_AG, KORVEL_VEN.ENTIDADE ENT_AG,"
        << "       KORVEL_FIS.PAIS PA_AG"
        << " WHERE NS.SEQUENCIAL_NOTA_SAIDA IN (SELECT NUMERO FROM KORVEL.CLAUSULA_IN WHERE CHAVE = 1)"
        << "   AND E.CODIGO_EMPRESA = NS.CODIGO_EMPRESA"
        << "   AND CEP.CEP = E.CEP"
        << "   AND CID.CODIGO_CIDADE = CEP.CODIGO_CIDADE"
        << "   AND CL.CODIGO_CLIENTE = NS.CODIGO_CLIENTE"
        << "   AND ENT.ID_ENTIDADE(+) = CL.ID_ENTIDADE"
        << "   AND PA.ID_PAIS(+) = ENT.ID_PAIS"
        << "   AND CEP2.CEP = REPLACE(CL.CEP, '-', '')"
        << "   AND CID2.CODIGO_CIDADE = CEP2.CODIGO_CIDADE"
        << "   AND ROM.SEQUENCIAL_ROMANEIO = NS.SEQUENCIAL_ROMANEIO"
        << "   AND MOT.CODIGO_FUNCIONARIO(+) = ROM.CODIGO_MOTORISTA"
        << "   AND PED.SEQUENCIAL_PEDIDO(+) = NS.SEQUENCIAL_PEDIDO"
        << "   AND CP.CODIGO_CONDICAO_PAGAMENTO(+) = PED.CODIGO_CONDICAO_PAGAMENTO"
        << "   AND CATP.SEQUENCIAL_CATEGORIA_PEDIDO(+) = NS.SEQUENCIAL_CATEGORIA_PEDIDO"
        << "   AND LE.SEQUENCIAL_LOCAL_ENTREGA(+) = PED.SEQUENCIAL_LOCAL_ENTREGA"
        << "   AND CID_LE.ID_CIDADE(+) = LE.ID_CIDADE"
        << "   AND TRANS.SEQUENCIAL_TRANSPORTADORA(+) = NS.SEQUENCIAL_TRANSPORTADORA"
        << "   AND ENT_TRANS.ID_ENTIDADE(+) = TRANS.ID_ENTIDADE"
        << "   AND P.CODIGO_EMPRESA = NS.CODIGO_EMPRESA"
        << "   AND PL.CGC(+) = KORVEL.SO_NUMERO(E.CGC)"
        << "   AND AG.ID_PROPRIEDADE_RURAL(+) = NS.ID_PROPRIEDADE_AGRICOLA"
        << "   AND CEP_AG.CEP(+) = AG.CEP"
        << "   AND CID_AG.CODIGO_CIDADE(+) = CEP_AG.CODIGO_CIDADE"
        << "   AND ENT_AG.ID_ENTIDADE(+) = AG.ID_ENTIDADE"
        << "   AND PA_AG.ID_PAIS(+) = ENT_AG.ID_PAIS"
        << "   AND EXISTS (SELECT 1 FROM KORVEL_FIS.TRIBUTACAO_SAIDA TS WHERE TS.SEQUENCIAL_NOTA_SAIDA = NS.SEQUENCIAL_NOTA_SAIDA)"
        // In production, documents without fiscal validity are not issued as NF-e.
        << "   AND NOT (P.IDENTIFICACAO_AMBIENTE_NFE = 1 AND NVL(CATP.GERA_DOC_SEM_VALIDADE_FISCAL, 0) = 1)"
        << " ORDER BY NS.NOTA_SAIDA";
    // Q_NF_Avulsa reuses the columns before infCpl with a FROM of its own. A column added up there
    // may use only aliases both statements have, such as NS, E, CL, CP, CATP, TRANS and P; one
    // that reads ROM, PED or another alias known only here needs a matching replacement there.
    return sql;
}

QStringList Q_NFItem_Faturamento()
{
    // One line per item, or per batch row of an item shipped in batches.
    const QString unidade = QStringLiteral("NVL(TRIM(T.CODIGO_UNIDADE_MEDIDA), TRIM(PR.CODIGO_UNIDADE_MEDIDA))");
    // The item's own unit decides, and the product's unit stands in through the join to U. With
    // PESO 250.5, QUANTIDADE 10 and no unit on the item, a product unit of type 'U' gives 10 and
    // another type gives 250.5. The order of the branches matters: type 'U' must be tested before
    // the missing unit.
    const QString qTrib = QStringLiteral("CASE WHEN U.TIPO_UNIDADE = 'U' THEN T.QUANTIDADE WHEN T.CODIGO_UNIDADE_MEDIDA IS NULL THEN T.PESO ELSE T.QUANTIDADE END");
    // The batch test stands after type 'U', so goods counted in units keep the item's quantity
    // even when batches exist. For another type, batches of 120 and 130.5 give two rows with
    // 120.0000 and 130.5000.
    const QString qCom = QStringLiteral("CASE WHEN U.TIPO_UNIDADE = 'U' THEN T.QUANTIDADE WHEN L.ID_ITEM_SAIDA_PRODUTO_LOTE IS NOT NULL THEN L.PESO"
                                        " WHEN T.CODIGO_UNIDADE_MEDIDA IS NULL THEN T.PESO ELSE T.QUANTIDADE END");
    // The highest positive price of the product in the client's reference table. Without a table
    // or price it is null, the comparison with the unit value is not true, and infAdProd stays a
    // space. A unit value of 4.50 against 5.00 gives a note ending in 'Valor Pauta: 5.00.'; a unit
    // value equal to the reference gives none.
    const QString pauta = QStringLiteral("(SELECT MAX(IP.PRECO) FROM KORVEL_VEN.ITEM_PRECO IP WHERE IP.CODIGO_TABELA = CL.TABELA_PAUTA"
                                         " AND IP.CODIGO_PRODUTO = T.CODIGO_PRODUTO AND IP.PRECO > 0)");
    // The arguments are SQL text, not values: they name NS, U and T, which exist only because the
    // FROM further down declares them. Renaming an alias there means changing it here too.
    QStringList impostos = colunasImpostosDevolucao(QStringLiteral("KORVEL_FIS.VALOR_ICMS(NS.SEQUENCIAL_NOTA_SAIDA)"),
                                                    "CASE WHEN U.TIPO_UNIDADE = 'P' THEN T.PESO ELSE T.QUANTIDADE END",
                                                    QStringLiteral("T.QUANTIDADE"));
    // The base's reduction of ST, and the reduction left out where it is zero for CST 90 in
    // production or always in homologation.
    impostos.replaceInStrings(QStringLiteral("' ' \"pRedBCST\""),
                              QStringLiteral("CASE WHEN T.MODALIDADE_ICMS_ST IS NULL THEN ' ' ELSE NVL(TO_CHAR(T.ALIQUOTA_REDUCAO, "
                                             "'FM9999999999990.00'), ' ') END \"pRedBCST\""));
    // The search text is rebuilt with the same cst call and arguments so that it matches the
    // shared column to the letter; a change in that column's wording would leave the old condition
    // in place without an error. The new condition reads P, which is outer joined: with no
    // parameter row both environment tests are unknown and this branch is not taken.
    impostos.replaceInStrings("CASE WHEN " + cst(QStringLiteral("T.SITUACAO_TRIBUTARIA_ICMS"), "40")
                                  + " = '90' AND NVL(T.REDUCAO_BASE_ICMS, 0) = 0 THEN ' '",
                              "CASE WHEN NVL(T.REDUCAO_BASE_ICMS, 0) = 0 AND ((" + cst(QStringLiteral("T.SITUACAO_TRIBUTARIA_ICMS"), "40")
                                  + " = '90' AND P.IDENTIFICACAO_AMBIENTE_NFE = 1) OR P.IDENTIFICACAO_AMBIENTE_NFE = 2) THEN ' '");
    // The shared opening lines come first because the item SELECT below is a subquery: the closing
    // ') X' at the end needs the parenthesis opened here, and X names the result.
    QStringList sql = colunasTags();
    // NCM loses its dots before it is padded, so '201.30.00' becomes '2013000' and then
    // '02013000'; padding first would count the dots. The quantity is added to the product name
    // before the cut at 120 characters, so a very long name loses it. The percentage discount is
    // already taken off vProd, and vDesc stays blank: 10 units at 5.00 with 10 percent give 45.00.
    sql << "SELECT CASE WHEN T.VALOR_UNITARIO < " + pauta
               + " THEN 'Pauta Fiscal: Prod.: ' || TRIM(PR.CODIGO_PRODUTO) || ' Valor Pauta: ' || TO_CHAR(" + pauta
               + ", 'FM9999999999990.00') || '.' ELSE ' ' END \"infAdProd\","
        << "       TRIM(PR.CODIGO_PRODUTO) \"cProd\","
        << "       ' ' \"cEAN\","
        << "       NVL(TRIM(SUBSTR(DECODE(CL.UF, 'EX', PR.DESCRICAO_EXPORTACAO, PR.DESCRICAO_FATURAMENTO) || ' (' || TO_CHAR(T.QUANTIDADE) || ')', 1, 120)), ' ') \"xProd\","
        << "       NVL(LPAD(TRIM(REPLACE(CF.CODIGO_NCM, '.', '')), 8, '0'), ' ') \"NCM\","
        << "       ' ' \"EX_TIPI\","
        << "       ' ' \"genero\","
        << "       NVL(REPLACE(T.CODIGO_NATUREZA_OPERACAO, '.', ''), ' ') \"CFOP\","
        << "       NVL(" + unidade + ", ' ') \"uCom\","
        << "       NVL(TO_CHAR(" + qCom + ", 'FM999999999990.0000'), ' ') \"qCom\","
        << "       NVL(TO_CHAR(T.VALOR_UNITARIO, 'FM99999999990.0000'), ' ') \"vUnCom\","
        << "       NVL(TO_CHAR(ROUND(" + qTrib + " * T.VALOR_UNITARIO * (1 - NVL(T.DESCONTO_PERCENTUAL, 0) / 100), 2), 'FM9999999999990.00'), ' ') \"vProd\","
        << "       ' ' \"cEANtrib\","
        << "       NVL(" + unidade + ", ' ') \"uTrib\","
        << "       NVL(TO_CHAR(" + qTrib + ", 'FM999999999990.0000'), ' ') \"qTrib\","
        << "       NVL(TO_CHAR(T.VALOR_UNITARIO, 'FM99999999990.0000'), ' ') \"vUnTrib\","
        << "       ' ' \"vFrete\","
        << "       ' ' \"vSeg\","
        << "       ' ' \"vDesc\",";
    // The tax columns complete the select list opened above, whose last line ends with a comma,
    // and must come directly before the FROM. The replacements have to be done by this point,
    // since they work on this separate list.
    sql << impostos;
    // The outer join to L makes the rows: an item with three batches gives three, an item without
    // batches gives one with L empty. C has no join condition, so each item row is repeated for
    // every row of CONFIG_KORVEL, and the statement relies on that table holding exactly one. The
    // classification, unit, client and parameters are outer joined, so a gap there does not drop
    // an item.
    sql << "  FROM KORVEL_MAT.NOTA_SAIDA NS, KORVEL_VEN.ITEM_SAIDA_PRODUTO T, KORVEL_VEN.ITEM_SAIDA_PRODUTO_LOTE L, KORVEL_VEN.PRODUTO PR,"
        << "       KORVEL_FIS.CLASSIFICACAO_FISCAL CF, KORVEL_MAT.UNIDADE_MEDIDA U, KORVEL_FIN.CLIENTE CL, KORVEL_VEN.PARAMETROS P,"
        << "       KORVEL.CONFIG_KORVEL C"
        << " WHERE NS.SEQUENCIAL_NOTA_SAIDA = :SEQUENCIAL_NOTA"
        << "   AND T.SEQUENCIAL_NOTA_SAIDA = NS.SEQUENCIAL_NOTA_SAIDA"
        << "   AND L.SEQUENCIAL_ITEM_SAIDA(+) = T.SEQUENCIAL_ITEM_SAIDA"
        << "   AND PR.CODIGO_PRODUTO = T.CODIGO_PRODUTO"
        << "   AND CF.ID_CLASSIFICACAO_FISCAL(+) = PR.ID_CLASSIFICACAO_FISCAL"
        << "   AND U.CODIGO_UNIDADE_MEDIDA(+) = NVL(T.CODIGO_UNIDADE_MEDIDA, PR.CODIGO_UNIDADE_MEDIDA)"
        << "   AND CL.CODIGO_CLIENTE(+) = NS.CODIGO_CLIENTE"
        << "   AND P.CODIGO_EMPRESA(+) = NS.CODIGO_EMPRESA"
        // The query gives no order of its own; items in the order they were entered, batches by key.
        << " ORDER BY T.SEQUENCIAL_ITEM_SAIDA, L.ID_ITEM_SAIDA_PRODUTO_LOTE"
        << ") X";
    return sql;
}

// Returns one row per title, with the bill's totals repeated on each row; an invoice without
// titles gives no rows. The caller binds :NFAT, which is only echoed back, and :SEQUENCIAL_NOTA,
// which occurs several times in the text. A relation row that carries only the order counts for
// each invoice of that order, and when the invoice has no order only rows that name the invoice
// itself match.
QStringList Q_Titulo()
{
    // The receivable titles of the invoice, through its order or itself; relation rows of another
    // invoice belong to that one. The value follows the title's index on the emission day.
    const QString relacionados = QStringLiteral(
        "SELECT DISTINCT R.SEQUENCIAL_TITULO_RECEBER FROM KORVEL_FIN.RELACIONAMENTO_TITULO_RECEBER R, KORVEL_MAT.NOTA_SAIDA NS"
        " WHERE NS.SEQUENCIAL_NOTA_SAIDA = :SEQUENCIAL_NOTA"
        " AND (R.SEQUENCIAL_PEDIDO = NS.SEQUENCIAL_PEDIDO OR R.SEQUENCIAL_NOTA_SAIDA = NS.SEQUENCIAL_NOTA_SAIDA)"
        " AND (R.SEQUENCIAL_NOTA_SAIDA IS NULL OR R.SEQUENCIAL_NOTA_SAIDA = NS.SEQUENCIAL_NOTA_SAIDA)");
    // A title without an index value for that day keeps its own amount, as the factor falls back
    // to 1. A title of 100 with an index of 5.20 is worth 520.
    const QString valor = QStringLiteral("(T.VALOR * NVL(KORVEL_FIN.VALOR_INDICE(T.CODIGO_INDICE, NS.DATA_EMISSAO), 1))");
    // NS.DATA_EMISSAO here belongs to the outer query, which is why this text only works inside a
    // statement that declares NS. The NS inside relacionados is a separate one, local to its own
    // subquery. The factor must stay the same as in valor, or the total and the instalments would
    // be converted differently.
    const QString soma = QStringLiteral("(SELECT SUM(T2.VALOR * NVL(KORVEL_FIN.VALOR_INDICE(T2.CODIGO_INDICE, NS.DATA_EMISSAO), 1))"
                                        " FROM KORVEL_FIN.TITULO_RECEBER T2 WHERE T2.SEQUENCIAL_TITULO_RECEBER IN (") + relacionados + "))";
    const QString desconto = "ROUND(" + soma + " * (SELECT NVL(SUM(T3.DESCONTO), 0) FROM KORVEL_FIN.TITULO_RECEBER T3"
                             " WHERE T3.SEQUENCIAL_TITULO_RECEBER IN (" + relacionados + ")) / 100, 2)";
    // VLiq subtracts amounts already rounded to cents, so the three figures agree on paper:
    // 1000.00 less 50.00 is 950.00. A zero discount is written as a space, not as 0.00. Collection
    // type 'O' prints the original due date, or the current one when no original is stored. NVL on
    // COMPOSICAO is needed because a null compared with 'R' would drop titles whose representative
    // has no commission type.
    return {
        "SELECT TO_CHAR(:NFAT) \"NFAT\",",
        "       NVL(TO_CHAR(ROUND(" + soma + ", 2), 'FM9999999999990.00'), ' ') \"VOrig\",",
        "       CASE WHEN NVL(" + desconto + ", 0) = 0 THEN ' ' ELSE TO_CHAR(" + desconto + ", 'FM9999999999990.00') END \"VDesc\",",
        "       NVL(TO_CHAR(ROUND(" + soma + ", 2) - NVL(" + desconto + ", 0), 'FM9999999999990.00'), ' ') \"VLiq\",",
        "       TRIM(T.NUMERO_TITULO) \"NDup\",",
        "       TO_CHAR(DECODE(EC.IMPRESSAO_VENCIMENTO_FAT, 'O', NVL(T.DATA_VENCIMENTO_ORIGINAL, T.DATA_VENCIMENTO), T.DATA_VENCIMENTO), 'YYYY-MM-DD') \"DVenc\",",
        "       NVL(TO_CHAR(ROUND(" + valor + ", 2), 'FM9999999999990.00'), ' ') \"VDup\"",
        "  FROM KORVEL_MAT.NOTA_SAIDA NS, KORVEL_FIN.TITULO_RECEBER T, KORVEL_FIN.ESPECIE_COBRANCA EC, KORVEL_FIN.REPRESENTANTE RP,",
        "       KORVEL_FIN.TIPO_COMISSAO TC",
        " WHERE NS.SEQUENCIAL_NOTA_SAIDA = :SEQUENCIAL_NOTA",
        "   AND T.SEQUENCIAL_TITULO_RECEBER IN (" + relacionados + ")",
        "   AND EC.ID_ESPECIE_COBRANCA(+) = T.ID_ESPECIE_COBRANCA",
        "   AND RP.CODIGO_REPRESENTANTE = T.CODIGO_REPRESENTANTE",
        "   AND TC.ID_TIPO_COMISSAO(+) = RP.ID_TIPO_COMISSAO",
        "   AND NVL(TC.COMPOSICAO, ' ') <> 'R'",
        // The bill names no order; the titles by due date and number.
        " ORDER BY T.DATA_VENCIMENTO, T.NUMERO_TITULO",
    };
}

// Gives the number, series and recipient that identify one invoice in short form. Number 123
// becomes '000000123' and series '1' becomes '001'. The client is outer joined, so an invoice
// without a client still returns its row, with just the dash as recipient.
QStringList SelecaoNotaSaidaCliente()
{
    return {
        "SELECT TO_CHAR(NS.NOTA_SAIDA, 'FM000000000') NUMERO, LPAD(NS.SERIE, 3, '0') SERIE,",
        "       SUBSTR(TO_CHAR(CL.CODIGO_CLIENTE) || ' - ' || CL.RAZAO_SOCIAL, 1, 40) DESTINATARIO",
        "  FROM KORVEL_MAT.NOTA_SAIDA NS, KORVEL_FIN.CLIENTE CL",
        " WHERE NS.SEQUENCIAL_NOTA_SAIDA = :SEQUENCIAL_NOTA",
        "   AND CL.CODIGO_CLIENTE(+) = NS.CODIGO_CLIENTE",
    };
}

// Works in three steps: take the billing header, keep its columns up to infCpl and patch them,
// then write the remaining columns, the FROM and the WHERE anew. A change to the first columns of
// Q_NF_Faturamento therefore reaches standalone invoices as well, while a change to its recipient
// columns or joins does not.
QStringList Q_NF_Avulsa()
{
    // The billing invoice's columns read for a standalone invoice: its own payment condition,
    // plate and discounts, a complement's purpose, and the client at the cattle property the
    // invoice names.
    QStringList sql = Q_NF_Faturamento();
    // indexOf compares whole list elements, so the line that opens infCpl in the billing statement
    // must stay an element of its own with exactly these spaces. If it were merged or reindented,
    // the index would be -1 and mid would return the complete billing statement, to which a second
    // FROM would then be added.
    const auto infCpl = sql.indexOf(QStringLiteral("       REPLACE(REPLACE("));
    QStringList cabeca = sql.mid(0, infCpl);
    const QString dinheiro = QStringLiteral(", 'FM9999999999990.00'), ' ')");
    // In this statement PR is the rural property; in the item statements PR is the product. It is
    // outer joined, so a null key means the invoice names no property and the client's data is
    // used.
    const QString temPropriedade = QStringLiteral("PR.ID_PROPRIEDADE_RURAL IS NOT NULL");
    auto prop = [&](const QString& propriedade, const QString& cliente) {
        return "CASE WHEN " + temPropriedade + " THEN " + propriedade + " ELSE " + cliente + " END";
    };
    // A category marked as complement gives purpose '2', anything else, null included, gives '1'.
    // The category is joined without (+) in this statement, so a standalone invoice needs one to
    // be returned.
    cabeca.replaceInStrings(QStringLiteral("'1' \"finNFe\""), QStringLiteral("DECODE(CATP.NOTA_COMPLEMENTO, 1, '2', '1') \"finNFe\""));
    // The discount is added up from the invoice's discount rows instead of read from the header.
    // Without rows SUM is null and the column becomes a space. As a scalar subquery it keeps one
    // row per invoice, which a join to the discounts would not.
    cabeca.replaceInStrings("NVL(TO_CHAR(NS.DESCONTO_VALOR" + dinheiro + " \"vDesc\",",
                            "NVL(TO_CHAR((SELECT SUM(D.VALOR) FROM KORVEL_MAT.NOTA_SAIDA_DESCONTO D"
                            " WHERE D.SEQUENCIAL_NOTA_SAIDA = NS.SEQUENCIAL_NOTA_SAIDA)" + dinheiro + " \"vDesc\",");
    // The FROM below has no ROM, so each reference to it in the kept columns must go: plate and
    // its state move to the invoice's own fields, and the seal number becomes a blank. One left
    // behind would make Oracle reject the whole statement.
    cabeca.replaceInStrings(QStringLiteral("ROM.PLACA_VEICULO"), QStringLiteral("NS.PLACA_VEICULO"));
    cabeca.replaceInStrings(QStringLiteral("ROM.UF_PLACA"), QStringLiteral("NS.UF_PLACA"));
    // A missing weight is written as 0.000 instead of a space. The search text stops inside the
    // alias, so it catches each column whose name begins with peso and that ends in this format.
    cabeca.replaceInStrings(QStringLiteral(", 'FM9999999999990.000'), ' ') END \"peso"), QStringLiteral(", 'FM9999999999990.000'), '0.000') END \"peso"));
    cabeca.replaceInStrings(QStringLiteral("NVL(TRIM(ROM.NUMERO_LACRE), ' ') \"nLacre\","), QStringLiteral("' ' \"nLacre\","));
    QStringList r = cabeca;
    // Here infCpl also loses tabs, besides line breaks, and is null when there is neither freight
    // text nor remarks. The recipient's country is fixed, and there is no foreign-client branch as
    // in the billing header. CRIA_TAG_G is 'NAO' throughout and the delivery columns are absent
    // from the result, so a reader must check that flag before asking for them. An empty street
    // number becomes 'SN'. Tax numbers are padded to 14 digits for type 'J' and 11 otherwise,
    // which restores leading zeros.
    r << "       REPLACE(REPLACE(REPLACE("
      << "         CASE WHEN NVL(NS.FRETE, 0) > 0 AND P.EXIBE_VALOR_FRETE_NFE = 1 THEN 'Vlr frete: ' || " + brasileiro("NS.FRETE") + " || '. ' END"
      << "         || CASE WHEN TRIM(NS.OBSERVACOES_CORPO) IS NOT NULL THEN TRIM(NS.OBSERVACOES_CORPO) || '. ' END"
      << "         || CASE WHEN TRIM(NS.OBSERVACOES_ADICIONAIS) IS NOT NULL THEN TRIM(NS.OBSERVACOES_ADICIONAIS) || '. ' END"
      << "       , CHR(13), ''), CHR(10), ''), CHR(9), '') \"infCpl\","
      << "       NVL(TRIM(SUBSTR(CL.RAZAO_SOCIAL, 1, 60)), ' ') \"xNomedest\","
      << "       NVL(" + prop("KORVEL.COMPLETAR_IE(PR.INSCRICAO_PRODUTOR, CID_PR.UF, 'P')",
                            "KORVEL.COMPLETAR_IE(CL.INSCRICAO_ESTADUAL, CL.UF, CL.TIPO_PESSOA)") + ", ' ') \"IEdest\","
      << "       NVL(SUBSTR(TRIM(CL.SUFRAMA), 1, 9), ' ') \"ISUF\","
      << "       DECODE(CL.TIPO_PESSOA, 'J', '02', '03') \"TAG_E02_03\","
      << "       LPAD(KORVEL.SO_NUMERO(CL.CGC), DECODE(CL.TIPO_PESSOA, 'J', 14, 11), '0') \"CNPJdest\","
      << "       NVL(TRIM(" + prop("PR.ENDERECO", "CL.ENDERECO") + "), ' ') \"xLgrdest\","
      << "       NVL(TRIM(" + prop("PR.NUMERO", "CL.NUMERO") + "), 'SN') \"nrodest\","
      << "       ' ' \"xCpldest\","
      << "       NVL(TRIM(" + prop("PR.BAIRRO", "CL.BAIRRO") + "), ' ') \"xBairrodest\","
      << "       NVL(" + prop("CID_PR.CODIGO_MUNICIPIO_IBGE", "CID2.CODIGO_MUNICIPIO_IBGE") + ", ' ') \"cMundest\","
      << "       NVL(" + prop("INITCAP(CID_PR.DESCRICAO)", "INITCAP(TRIM(CL.CIDADE))") + ", ' ') \"xMundest\","
      << "       NVL(" + prop("CID_PR.UF", "CL.UF") + ", ' ') \"UFdest\","
      << "       NVL(REPLACE(" + prop("PR.CEP", "CL.CEP") + ", '-', ''), ' ') \"CEPdest\","
      << "       '1058' \"cPaisdest\","
      << "       'BRASIL' \"xPaisdest\","
      << "       " + telefone(QStringLiteral("CL.FONE")) + " \"fonedest\","
      << "       'NAO' \"CRIA_TAG_G\""
      << "  FROM KORVEL_MAT.NOTA_SAIDA NS, KORVEL_FIS.EMPRESA E, KORVEL_FIN.CEP CEP, KORVEL_FIN.CIDADE CID,"
      << "       KORVEL_FIN.CLIENTE CL, KORVEL_FIN.CEP CEP2, KORVEL_FIN.CIDADE CID2,"
      << "       KORVEL_VEN.CONDICAO_PAGAMENTO CP, KORVEL_VEN.CATEGORIA_PEDIDO CATP,"
      << "       KORVEL_VEN.TRANSPORTADORA TRANS, KORVEL_VEN.ENTIDADE ENT_TRANS, KORVEL_VEN.PARAMETROS P,"
      << "       KORVEL_PEC.PROPRIEDADE_RURAL PR, KORVEL_FIN.CEP CEP_PR, KORVEL_FIN.CIDADE CID_PR"
      << " WHERE NS.SEQUENCIAL_NOTA_SAIDA IN (SELECT NUMERO FROM KORVEL.CLAUSULA_IN WHERE CHAVE = 1)"
      << "   AND E.CODIGO_EMPRESA = NS.CODIGO_EMPRESA"
      << "   AND CEP.CEP = E.CEP"
      << "   AND CID.CODIGO_CIDADE = CEP.CODIGO_CIDADE"
      << "   AND CL.CODIGO_CLIENTE = NS.CODIGO_CLIENTE"
      << "   AND CEP2.CEP = REPLACE(CL.CEP, '-', '')"
      << "   AND CID2.CODIGO_CIDADE = CEP2.CODIGO_CIDADE"
      << "   AND CP.CODIGO_CONDICAO_PAGAMENTO(+) = NS.CODIGO_CONDICAO_PAGAMENTO"
      << "   AND CATP.SEQUENCIAL_CATEGORIA_PEDIDO = NS.SEQUENCIAL_CATEGORIA_PEDIDO"
      << "   AND TRANS.SEQUENCIAL_TRANSPORTADORA(+) = NS.SEQUENCIAL_TRANSPORTADORA"
      << "   AND ENT_TRANS.ID_ENTIDADE(+) = TRANS.ID_ENTIDADE"
      << "   AND P.CODIGO_EMPRESA = NS.CODIGO_EMPRESA"
      << "   AND PR.ID_PROPRIEDADE_RURAL(+) = NS.ID_PROPRIEDADE_RURAL"
      << "   AND CEP_PR.CEP(+) = PR.CEP"
      << "   AND CID_PR.CODIGO_CIDADE(+) = CEP_PR.CODIGO_CIDADE"
      << " ORDER BY NS.NOTA_SAIDA";
    return r;
}

QStringList Q_NFItem_Avulsa()
{
    // The product's weight unit goes before the unit typed on the item, and 'UN' is the last
    // resort. PR is outer joined, so an item without a registered product falls through to its own
    // unit.
    const QString unidade = QStringLiteral("NVL(TRIM(PR.CODIGO_UNIDADE_PESO), NVL(TRIM(T.CODIGO_UNIDADE_MEDIDA), 'UN'))");
    // Depends on the resolved unit, not on the one typed on the item: with 'KG', PESO 250.5 and
    // QUANTIDADE 10 the result is 250.5, with another unit it is 10. The same expression feeds
    // qCom, qTrib and the tax columns, so they stay in step.
    const QString quantidade = "CASE WHEN " + unidade + " = 'KG' THEN T.PESO ELSE T.QUANTIDADE END";
    QStringList impostos = colunasImpostosDevolucao(QStringLiteral("KORVEL_FIS.BASE_ICMS(T.SEQUENCIAL_NOTA_SAIDA)"), quantidade,
                                                    QStringLiteral("T.QUANTIDADE"));
    // The shared columns leave the reduction of the ST base blank. It is filled in from the item
    // only when an ST mode is set; without a mode, or with a null reduction, the space remains.
    impostos.replaceInStrings(QStringLiteral("' ' \"pRedBCST\""),
                              QStringLiteral("CASE WHEN T.MODALIDADE_ICMS_ST IS NULL THEN ' ' ELSE NVL(TO_CHAR(T.REDUCAO_BASE_ICMS_ST, "
                                             "'FM9999999999990.00'), ' ') END \"pRedBCST\""));
    // Same rule for a zero reduction as in Q_NFItem_Faturamento, and the same dependence on the
    // exact shared text. P must stay in the FROM below for it.
    impostos.replaceInStrings("CASE WHEN " + cst(QStringLiteral("T.SITUACAO_TRIBUTARIA_ICMS"), "40")
                                  + " = '90' AND NVL(T.REDUCAO_BASE_ICMS, 0) = 0 THEN ' '",
                              "CASE WHEN NVL(T.REDUCAO_BASE_ICMS, 0) = 0 AND ((" + cst(QStringLiteral("T.SITUACAO_TRIBUTARIA_ICMS"), "40")
                                  + " = '90' AND P.IDENTIFICACAO_AMBIENTE_NFE = 1) OR P.IDENTIFICACAO_AMBIENTE_NFE = 2) THEN ' '");
    QStringList sql = colunasTags();
    // An item without a product code is identified by 'CFOP' and the invoice's operation code, or
    // 'CFOP0' when there is none. vProd is the stored total, not a calculation, and the item's
    // discount goes separately into vDesc, where zero is written as a space; the billing items do
    // the reverse. Line breaks are removed from the description before it is cut to 120
    // characters.
    sql << "SELECT ' ' \"infAdProd\","
        << "       NVL(TRIM(T.CODIGO_PRODUTO), 'CFOP' || NVL(KORVEL_VEN.CODIGO_NATUREZA(T.SEQUENCIAL_NOTA_SAIDA), 0)) \"cProd\","
        << "       ' ' \"cEAN\","
        << "       NVL(TRIM(SUBSTR(REPLACE(REPLACE(T.DESCRICAO || ' (' || TO_CHAR(T.QUANTIDADE) || ')', CHR(13), ''), CHR(10), ''), 1, 120)), ' ') \"xProd\","
        << "       NVL(LPAD(TRIM(REPLACE(CF.CODIGO_NCM, '.', '')), 8, '0'), ' ') \"NCM\","
        << "       ' ' \"EX_TIPI\","
        << "       ' ' \"genero\","
        << "       NVL(REPLACE(T.CODIGO_NATUREZA_OPERACAO, '.', ''), ' ') \"CFOP\","
        << "       " + unidade + " \"uCom\","
        << "       NVL(TO_CHAR(" + quantidade + ", 'FM999999999990.0000'), ' ') \"qCom\","
        << "       NVL(TO_CHAR(T.VALOR_UNITARIO, 'FM9999999999999990.0000'), ' ') \"vUnCom\","
        << "       NVL(TO_CHAR(T.VALOR_TOTAL, 'FM9999999999990.00'), ' ') \"vProd\","
        << "       ' ' \"cEANtrib\","
        << "       " + unidade + " \"uTrib\","
        << "       NVL(TO_CHAR(" + quantidade + ", 'FM999999999990.0000'), ' ') \"qTrib\","
        << "       NVL(TO_CHAR(T.VALOR_UNITARIO, 'FM9999999999999990.0000'), ' ') \"vUnTrib\","
        << "       ' ' \"vFrete\","
        << "       ' ' \"vSeg\","
        << "       CASE WHEN NVL(T.DESCONTO_VALOR, 0) = 0 THEN ' ' ELSE TO_CHAR(T.DESCONTO_VALOR, 'FM9999999999990.00') END \"vDesc\",";
    sql << impostos;
    // Product and classification are outer joined, so a free-text item stays in the list with a
    // blank NCM. C again has no join condition and must hold a single row, or items would be
    // repeated.
    sql << "  FROM KORVEL_MAT.NOTA_SAIDA NS, KORVEL_MAT.ITEM_NOTA_SERVICO T, KORVEL_VEN.PRODUTO PR, KORVEL_FIS.CLASSIFICACAO_FISCAL CF,"
        << "       KORVEL_VEN.PARAMETROS P, KORVEL.CONFIG_KORVEL C"
        << " WHERE NS.SEQUENCIAL_NOTA_SAIDA = :SEQUENCIAL_NOTA"
        << "   AND T.SEQUENCIAL_NOTA_SAIDA = NS.SEQUENCIAL_NOTA_SAIDA"
        << "   AND PR.CODIGO_PRODUTO(+) = T.CODIGO_PRODUTO"
        << "   AND CF.ID_CLASSIFICACAO_FISCAL(+) = PR.ID_CLASSIFICACAO_FISCAL"
        << "   AND P.CODIGO_EMPRESA(+) = NS.CODIGO_EMPRESA"
        << " ORDER BY T.SEQUENCIAL_ITEM_NOTA_SERVICO"
        << ") X";
    return sql;
}

// Joins three SELECTs with UNION ALL inside one outer SELECT, which hides the two sorting columns
// from the result. An invoice that neither complements nor returns anything yields no rows, which
// is a normal outcome.
QStringList Q_NF_ReferenciadasAvulsa()
{
    // First the invoice it complements, then the cattle-purchase entries of the settlements it
    // returns: the settled entry, or the entry named as returned.
    auto entrada = [](const QString& chaveEntrada, const QString& ordem) {
        // Produces one branch of the union, led by its own UNION ALL, so it can only be appended
        // after a complete SELECT. chaveEntrada is pasted after an equals sign and may carry
        // further conditions behind the key. The columns must match the first SELECT in number,
        // order and type. AAMM is year and month in two digits each, so March 2010 gives '1003',
        // and a series without digits becomes '1'.
        return QStringList{
            " UNION ALL",
            "SELECT " + ordem + " ORDEM, NE.NOTA_ENTRADA NUMERO_ORDEM, NE.CHAVE_ACESSO_NFE \"refNFe\",",
            "       NVL(KORVEL.CODIGO_UF_IBGE(F.UF), ' ') \"cUF\",",
            "       TO_CHAR(NE.DATA_EMISSAO, 'YYMM') \"AAMM\",",
            "       LPAD(KORVEL.SO_NUMERO(E.CGC), 14, '0') \"CNPJ\",",
            "       '01' \"mod\",",
            "       NVL(KORVEL.SO_NUMERO(NE.SERIE), '1') \"serie\",",
            "       TO_CHAR(NE.NOTA_ENTRADA) \"nNF\",",
            "       NE.ID_NOTA_FISCAL,",
            "       'D' \"tipo\",",
            "       ' Nota fiscal Nro. ' || TO_CHAR(NE.NOTA_ENTRADA) || ' emitida em: ' || TO_CHAR(NE.DATA_EMISSAO, 'DD/MM/YYYY') \"observacao\"",
            "  FROM KORVEL_PEC.ACERTO A, KORVEL_MAT.NOTA_ENTRADA NE, KORVEL_MAT.FORNECEDOR F, KORVEL_FIS.EMPRESA E",
            " WHERE A.SEQ_NOTA_SAIDA_DEVOLUCAO = :SEQUENCIAL_NOTA",
            "   AND NE.SEQUENCIAL_NOTA_ENTRADA = " + chaveEntrada,
            "   AND F.CODIGO_FORNECEDOR(+) = NE.CODIGO_FORNECEDOR",
            "   AND E.CODIGO_EMPRESA = NE.CODIGO_EMPRESA",
        };
    };
    // The outer SELECT names the quoted aliases exactly as the first branch defines them, since a
    // union takes its column names from there. When the invoice has no ID_NOTA_FISCAL_REFERENCIA
    // the equality matches nothing and this branch is empty.
    QStringList sql = {
        "SELECT \"refNFe\", \"cUF\", \"AAMM\", \"CNPJ\", \"mod\", \"serie\", \"nNF\", ID_NOTA_FISCAL, \"tipo\", \"observacao\" FROM (",
        "SELECT 1 ORDEM, R.NOTA_SAIDA NUMERO_ORDEM, R.CHAVE_ACESSO_NFE \"refNFe\",",
        "       NVL(KORVEL.CODIGO_UF_IBGE(R.UF), ' ') \"cUF\",",
        "       TO_CHAR(R.DATA_EMISSAO, 'YYMM') \"AAMM\",",
        "       LPAD(KORVEL.SO_NUMERO(E.CGC), 14, '0') \"CNPJ\",",
        "       '01' \"mod\",",
        "       NVL(KORVEL.SO_NUMERO(R.SERIE), '1') \"serie\",",
        "       TO_CHAR(R.NOTA_SAIDA) \"nNF\",",
        "       R.ID_NOTA_FISCAL,",
        "       'C' \"tipo\",",
        "       ' Nota fiscal Nro. ' || TO_CHAR(R.NOTA_SAIDA) || ' emitida em: ' || TO_CHAR(R.DATA_EMISSAO, 'DD/MM/YYYY') \"observacao\"",
        "  FROM KORVEL_MAT.NOTA_SAIDA NS, KORVEL_MAT.NOTA_SAIDA R, KORVEL_FIS.EMPRESA E",
        " WHERE NS.SEQUENCIAL_NOTA_SAIDA = :SEQUENCIAL_NOTA",
        "   AND R.ID_NOTA_FISCAL = NS.ID_NOTA_FISCAL_REFERENCIA",
        "   AND E.CODIGO_EMPRESA = R.CODIGO_EMPRESA",
    };
    // The IS NULL test keeps this branch apart from the next one, so a settlement appears in only
    // one of them. MIN reduces several settled entries to one: with entries 71 and 74 and no
    // returned entry named, 71 is referenced. A settlement without entries gives null and no row.
    sql << entrada(QStringLiteral("(SELECT MIN(AN.SEQUENCIAL_NOTA_ENTRADA) FROM KORVEL_PEC.ACERTO_NOTA_FISCAL AN WHERE AN.ID_ACERTO = A.ID_ACERTO)"
                                  " AND A.SEQ_NOTA_ENTRADA_DEVOLUCAO IS NULL"),
                   QStringLiteral("2"));
    // Takes over when the settlement names the returned entry; a null key matches nothing here.
    // Both branches carry order 2, so their entries are sorted together by invoice number, after
    // the complemented invoice with order 1.
    sql << entrada(QStringLiteral("A.SEQ_NOTA_ENTRADA_DEVOLUCAO"), QStringLiteral("2"));
    sql << ") ORDER BY ORDEM, NUMERO_ORDEM";
    return sql;
}

} // namespace korvel::edoc::nfe_sql
