// The statements of the NF-e text. Every header column is the text its record writes: amounts
// with a point and two decimals, quantities and unit values with four, a single blank where the
// record wants one for an empty value.
#include "edoc/nfe_text/nfe_consultas.h"
#include "edoc/nfe_text/nfe_consultas_comuns.h"

namespace korvel::edoc::nfe_sql {


// The identification and issuer columns every incoming-invoice kind shares.
QStringList colunasIdentificacao(const QString& letraChave)
{
    // The list opens the SELECT and ends in a comma, so more columns must follow it. Oracle keeps
    // the letter case of the quoted aliases, so a reader has to ask for them exactly as written.
    // The "mod" line, the '0' "tpNF" text and the NE. column names are also search keys for
    // replaceInStrings further down, which silently changes nothing once the wording differs.
    // letraChave goes into both calls of the access key function, because "cDV" is the 44th
    // character of the same key that "id" carries.
    return {
        "SELECT /*PRG #8110*/",
        "       NE.SEQUENCIAL_NOTA_ENTRADA SEQUENCIAL_NOTA, NE.CODIGO_EMPRESA, NE.ID_NOTA_FISCAL,",
        "       NVL(TRIM(P.VERSAO_XML_NFE), ' ') \"versao\",",
        "       'NFe' || KORVEL_MAT.CHAVE_ACESSO_NFE(NE.SEQUENCIAL_NOTA_ENTRADA, '" + letraChave + "') \"id\",",
        "       NVL(KORVEL.CODIGO_UF_IBGE(E.UF), ' ') \"cUF\",",
        "       LPAD(TO_CHAR(NE.SEQUENCIAL_NOTA_ENTRADA), 9, '0') \"cNF\",",
        "       NVL(SUBSTR(KORVEL_MAT.CONCATENA_CFOP_ENTRADA(NE.SEQUENCIAL_NOTA_ENTRADA), 1, 60), ' ') \"natOp\",",
        "       '0' \"indPag\",",
        "       NVL(MD.CODIGO, '55') \"mod\",",
        "       NVL(KORVEL.SO_NUMERO(NE.SERIE), '1') \"serie\",",
        "       TO_CHAR(NE.NOTA_ENTRADA) \"nNF\",",
        "       TO_CHAR(NE.DATA_EMISSAO, 'YYYY-MM-DD') \"dEmi\",",
        "       TO_CHAR(NE.DATA_ENTRADA, 'YYYY-MM-DD') \"dSaiEnt\",",
        "       '0' \"tpNF\",",
        "       NVL(CID.CODIGO_MUNICIPIO_IBGE, ' ') \"cMunFG\",",
        "       NVL(TO_CHAR(P.FORMATO_IMPRESSAO_DANFE), '1') \"tpImp\",",
        "       '1' \"tpEmis\",",
        "       SUBSTR(KORVEL_MAT.CHAVE_ACESSO_NFE(NE.SEQUENCIAL_NOTA_ENTRADA, '" + letraChave + "'), 44, 1) \"cDV\",",
        "       NVL(TO_CHAR(P.IDENTIFICACAO_AMBIENTE_NFE), '2') \"tpAmb\",",
        "       '1' \"finNFe\",",
        "       '3' \"procEmi\",",
        "       NVL(TRIM(P.VERSAO_PROCESSO_EMISSAO_NFE), ' ') \"verProc\",",
        "       TRIM(E.RAZAO_SOCIAL) \"xNome\",",
        "       NVL(TRIM(E.NOME_FANTASIA), ' ') \"xFant\",",
        "       NVL(KORVEL.COMPLETAR_IE(E.INSCRICAO_ESTADUAL, E.UF, E.TIPO_PESSOA), ' ') \"IE\",",
        "       ' ' \"IEST\",",
        "       NVL(TRIM(E.INSCRICAO_MUNICIPAL), ' ') \"IM\",",
        "       CASE WHEN TRIM(E.INSCRICAO_MUNICIPAL) IS NULL THEN ' ' ELSE NVL(TRIM(E.CNAE), ' ') END \"CNAE\",",
        "       LPAD(KORVEL.SO_NUMERO(E.CGC), 14, '0') \"CNPJ\",",
        "       NVL(TRIM(E.ENDERECO), ' ') \"xLgr\",",
        "       NVL(TRIM(E.NUMERO), 'SN') \"nro\",",
        "       ' ' \"xCpl\",",
        "       NVL(TRIM(E.BAIRRO), ' ') \"xBairro\",",
        "       NVL(CID.CODIGO_MUNICIPIO_IBGE, ' ') \"cMun\",",
        "       NVL(INITCAP(TRIM(E.CIDADE)), ' ') \"xMun\",",
        "       NVL(E.UF, ' ') \"UF\",",
        "       NVL(REPLACE(E.CEP, '-', ''), ' ') \"CEP\",",
        "       '1058' \"cPais\",",
        "       'BRASIL' \"xPais\",",
        "       NVL(REPLACE(SUBSTR(LPAD(KORVEL.SO_NUMERO(E.FONE), 11, ' '), 2, 10), ' ', ''), ' ') \"fone\",",
    };
}

// The totals every incoming-invoice kind reads from its entry, with the kind's IPI total.
QStringList colunasTotais(const QString& ipi)
{
    // ipi is pasted as an SQL expression inside TO_CHAR, so a plain column and a bracketed
    // subselect both work. A sum over no tax rows is NULL and becomes a blank, not 0.00. Freight
    // is blanked when the company's parameter is exactly 0; a NULL parameter falls to ELSE and the
    // freight is written. The list ends in a comma, so further columns must follow.
    return {
        "       NVL(TO_CHAR(KORVEL_MAT.F_BASE_ICMS(NE.SEQUENCIAL_NOTA_ENTRADA), 'FM9999999999990.00'), ' ') \"vBC_ICMS\",",
        "       NVL(TO_CHAR(KORVEL_MAT.F_VALOR_ICMS(NE.SEQUENCIAL_NOTA_ENTRADA), 'FM9999999999990.00'), ' ') \"vICMS\",",
        "       NVL(TO_CHAR(KORVEL_FIS.BASE_ICMS_SUBSTITUICAO_ENTR(NE.SEQUENCIAL_NOTA_ENTRADA), 'FM9999999999990.00'), ' ') \"vBCST_ICMS\",",
        "       NVL(TO_CHAR(KORVEL_FIS.VALOR_ICMS_SUBSTITUICAO_ENTR(NE.SEQUENCIAL_NOTA_ENTRADA), 'FM9999999999990.00'), ' ') \"vST\",",
        "       NVL(TO_CHAR(NE.TOTAL_PRODUTOS, 'FM9999999999990.00'), ' ') \"vProd\",",
        "       CASE WHEN P.EXIBE_VALOR_FRETE_NFE = 0 THEN ' ' ELSE NVL(TO_CHAR(NE.FRETE, 'FM9999999999990.00'), ' ') END \"vFrete\",",
        "       ' ' \"vSeg\",",
        "       NVL(TO_CHAR(NE.DESCONTOS, 'FM9999999999990.00'), ' ') \"vDesc\",",
        "       ' ' \"vII\",",
        "       NVL(TO_CHAR(" + ipi + ", 'FM9999999999990.00'), ' ') \"vIPI\",",
        "       NVL(TO_CHAR((SELECT SUM(TE.IMPOSTO_CREDITADO) FROM KORVEL_MAT.TRIBUTACAO_ENTRADA TE",
        "                     WHERE TE.SEQUENCIAL_NOTA_ENTRADA = NE.SEQUENCIAL_NOTA_ENTRADA AND TE.CODIGO_TIPO_IMPOSTO = 3), 'FM9999999999990.00'), ' ') \"vPIS\",",
        "       NVL(TO_CHAR((SELECT SUM(TE.IMPOSTO_CREDITADO) FROM KORVEL_MAT.TRIBUTACAO_ENTRADA TE",
        "                     WHERE TE.SEQUENCIAL_NOTA_ENTRADA = NE.SEQUENCIAL_NOTA_ENTRADA AND TE.CODIGO_TIPO_IMPOSTO = 4), 'FM9999999999990.00'), ' ') \"vCOFINS\",",
        "       NVL(TO_CHAR(NE.DESPESAS_ACESSORIAS, 'FM9999999999990.00'), ' ') \"vOutro\",",
        "       NVL(TO_CHAR(NE.VALOR_TOTAL, 'FM9999999999990.00'), ' ') \"vNF\",",
    };
}

// Transport and additional information of the company's own entries of supplies and milk.
QStringList colunasTransporteEntrada()
{
    // Freight "C" gives '0'; any other value, NULL included, gives '1'. "CPF_CNPJ_TRANS" carries
    // its own record tag in front of the number, and without a transporter it is just 'X05|',
    // since Oracle joins NULL as empty text. Weights are rounded to the company's decimals but
    // printed with three: 12.345 with two decimals set becomes 12.35 and is written 12.350. CR and
    // LF are removed from "infCpl" because a record is a single line; notes 'A' and 'B' give 'A.
    // B'.
    return {
        "       DECODE(NE.TIPO_FRETE, 'C', '0', '1') \"modFrete\",",
        "       NVL(TRIM(TRANS.RAZAO_SOCIAL), ' ') \"xNome_TRANS\",",
        "       CASE WHEN ENT_TRANS.TIPO_ENTIDADE = 'J'",
        "            THEN DECODE(KORVEL.COMPLETAR_IE(TRANS.INSCRICAO_ESTADUAL, TRANS.UF, ENT_TRANS.TIPO_ENTIDADE), 'ISENTO', ' ', NULL, ' ',",
        "                        KORVEL.COMPLETAR_IE(TRANS.INSCRICAO_ESTADUAL, TRANS.UF, ENT_TRANS.TIPO_ENTIDADE))",
        "            ELSE ' ' END \"IE_TRANS\",",
        "       NVL(TRIM(TRANS.ENDERECO || ' ' || TRANS.NUMERO), ' ') \"xEnder_TRANS\",",
        "       NVL(TRANS.UF, ' ') \"UF_TRANS\",",
        "       NVL(TRIM(TRANS.CIDADE), ' ') \"xMun_TRANS\",",
        "       CASE WHEN ENT_TRANS.TIPO_ENTIDADE = 'J' THEN 'X04|' || LPAD(KORVEL.SO_NUMERO(TRANS.CGC), 14, '0')",
        "            ELSE 'X05|' || LPAD(KORVEL.SO_NUMERO(ENT_TRANS.CPF_CNPJ), 11, '0') END \"CPF_CNPJ_TRANS\",",
        "       NVL(REPLACE(REPLACE(REPLACE(NVL(TRANS.PLACA_VEICULO, NE.PLACA_VEICULO), ' ', ''), '-', ''), '.', ''), ' ') \"placa\",",
        "       NVL(NVL(TRANS.UF_PLACA, NE.UF_PLACA), ' ') \"UF_placa\",",
        "       ' ' \"RNTC\",",
        "       NVL(TO_CHAR((SELECT SUM(IV.QUANTIDADE_UND) FROM KORVEL_MAT.ITEM_ENTRADA IV",
        "                     WHERE IV.SEQUENCIAL_NOTA_ENTRADA = NE.SEQUENCIAL_NOTA_ENTRADA), 'FM999999999990'), ' ') \"qVol\",",
        "       NVL(TRIM(NE.ESPECIE_VOLUMES), ' ') \"esp\",",
        "       ' ' \"marca\",",
        "       ' ' \"nVol\",",
        "       CASE WHEN P.EXIBE_PESO_NFE_ENTRADA = 0 THEN ' '",
        "            ELSE NVL(TO_CHAR(ROUND(NE.PESO_LIQUIDO, NVL(P.CASA_DECIMAL_PESO_NFE, 3)), 'FM9999999999990.000'), ' ') END \"pesoL\",",
        "       CASE WHEN P.EXIBE_PESO_NFE_ENTRADA = 0 THEN ' '",
        "            ELSE NVL(TO_CHAR(ROUND(NE.PESO_BRUTO, NVL(P.CASA_DECIMAL_PESO_NFE, 3)), 'FM9999999999990.000'), ' ') END \"pesoB\",",
        "       ' ' \"infAdFisco\",",
        "       TRIM(REPLACE(REPLACE(DECODE(TRIM(NE.OBSERVACOES_ADICIONAIS), NULL, NULL, TRIM(NE.OBSERVACOES_ADICIONAIS) || '. ')",
        "                            || SUBSTR(TRIM(NE.OBSERVACOES), 1, 255), CHR(13), ''), CHR(10), '')) \"infCpl\",",
    };
}

// The columns of the own entries: identification, issuer, totals, transport and additional
// information. The recipient columns come from each kind.
QStringList colunasComuns(const QString& letraChave)
{
    // Here the IPI total is the sum of the entry's tax rows of type 2, whereas the client's return
    // passes the IPI column of the entry. The joined list still ends in a comma, so the caller
    // must add its recipient columns before the FROM.
    return colunasIdentificacao(letraChave)
           + colunasTotais(QStringLiteral("(SELECT SUM(TE.IMPOSTO_CREDITADO) FROM KORVEL_MAT.TRIBUTACAO_ENTRADA TE"
                                          " WHERE TE.SEQUENCIAL_NOTA_ENTRADA = NE.SEQUENCIAL_NOTA_ENTRADA AND TE.CODIGO_TIPO_IMPOSTO = 2)"))
           + colunasTransporteEntrada();
}

// The joins of every incoming-invoice kind: company with its CEP and city, supplier or client
// with its entity, transporter, the company's parameters and the entry category.
QStringList juncoesComuns()
{
    // The table list ends in a comma on purpose: the caller goes on with the tables of its own
    // kind and closes the list without one. ENTIDADE appears twice, as ENT for the other party and
    // ENT_TRANS for the transporter. The aliases here are the ones condicoesComuns joins, so the
    // two functions have to be used together and changed together.
    return {
        "  FROM KORVEL_MAT.NOTA_ENTRADA NE, KORVEL_FIS.EMPRESA E, KORVEL_FIN.CEP CEP, KORVEL_FIN.CIDADE CID,",
        "       KORVEL_MAT.FORNECEDOR F, KORVEL_FIN.CLIENTE CL, KORVEL_VEN.ENTIDADE ENT,",
        "       KORVEL_VEN.TRANSPORTADORA TRANS, KORVEL_VEN.ENTIDADE ENT_TRANS, KORVEL_VEN.PARAMETROS P,",
        "       KORVEL_MAT.CATEGORIA_NOTA_ENTRADA CN, KORVEL_FIS.MODELO_DOCUMENTO_EFD MD,",
    };
}

// The WHERE part that belongs to juncoesComuns. It ends without an ORDER BY, so a caller can add
// more AND lines before its own sort.
QStringList condicoesComuns()
{
    // The invoices come from the rows of CLAUSULA_IN with CHAVE 1, which must be filled before the
    // query is opened. Tables marked (+) may lack a row; the others may not. A company CEP that is
    // not in the CEP table, a missing parameter row or an entry whose supplier and client both
    // lead to no entity takes the whole invoice out of the result. MD is optional, which is why
    // the model column has a default of 55.
    return {
        " WHERE NE.SEQUENCIAL_NOTA_ENTRADA IN (SELECT NUMERO FROM KORVEL.CLAUSULA_IN WHERE CHAVE = 1)",
        "   AND E.CODIGO_EMPRESA = NE.CODIGO_EMPRESA",
        "   AND CEP.CEP = E.CEP",
        "   AND CID.CODIGO_CIDADE = CEP.CODIGO_CIDADE",
        "   AND F.CODIGO_FORNECEDOR(+) = NE.CODIGO_FORNECEDOR",
        "   AND CL.CODIGO_CLIENTE(+) = NE.CODIGO_CLIENTE",
        "   AND ENT.ID_ENTIDADE = NVL(F.ID_ENTIDADE, CL.ID_ENTIDADE)",
        "   AND TRANS.SEQUENCIAL_TRANSPORTADORA(+) = NE.SEQUENCIAL_TRANSPORTADORA",
        "   AND ENT_TRANS.ID_ENTIDADE(+) = TRANS.ID_ENTIDADE",
        "   AND P.CODIGO_EMPRESA = NE.CODIGO_EMPRESA",
        "   AND CN.SEQUENCIAL_CATEGORIA_ENTRADA = NE.SEQUENCIAL_CATEGORIA_ENTRADA",
        "   AND MD.ID_MODELO_DOCUMENTO_EFD(+) = CN.ID_MODELO_DOCUMENTO_EFD",
    };
}

// The phone rule over a text expression: its digits in eleven places, the first dropped.
QString telefone(const QString& expressao)
{
    // LPAD brings the digits to eleven places and SUBSTR skips the first, so a leading trunk zero
    // goes: 01140001234 becomes 1140001234. A ten-digit number gets one blank in front, and that
    // blank is what is skipped. Shorter numbers keep some padding, which the inner REPLACE
    // removes; NULL ends as a single blank.
    return "NVL(REPLACE(SUBSTR(LPAD(KORVEL.SO_NUMERO(" + expressao + "), 11, ' '), 2, 10), ' ', ''), ' ')";
}

// The three situation codes as the records write them: second and third characters of the code
// padded to three, or the default.
QString cst(const QString& coluna, const char* padrao)
{
    // '0' is padded to '000' and gives '00'; '5' gives '05'; '140' gives '40', so the leading
    // origin digit is dropped. A NULL column stays NULL through TRIM, LPAD and SUBSTR and takes
    // the default. The result is always meant for comparison as text, so the leading zero matters
    // to the DECODEs in colunasTags.
    return "NVL(SUBSTR(LPAD(TRIM(" + coluna + "), 3, '0'), 2, 2), '" + QString::fromLatin1(padrao) + "')";
}

// The tags every item query derives from its codes, over an inner query named X.
QStringList colunasTags()
{
    // The bracket opened here must be closed by the caller with ") X", and the inner query has to
    // expose the four code aliases in exactly this spelling, "CST_CONFINS" included. The tag
    // choice works on the codes after their defaults: ICMS '10' gives '03', while '41' is not
    // listed and falls to '06', as '40' does. IPI '52' gives '08', and PIS or COFINS '07' gives
    // '04'. A new code needs an entry here or it takes the default record.
    return {
        "SELECT X.*,",
        "       DECODE(X.\"CST\", '00', '02', '10', '03', '20', '04', '30', '05', '40', '06', '51', '07', '60', '08', '70', '09',",
        "              '90', '10', '06') \"TAG_N\",",
        "       DECODE(X.\"CST_IPI\", '00', '07', '49', '07', '50', '07', '99', '07', '08') \"TAG_O07_O08\",",
        "       DECODE(X.\"CST_PIS\", '01', '02', '02', '02', '03', '03', '99', '05', '04') \"TAG_Q\",",
        "       DECODE(X.\"CST_CONFINS\", '01', '02', '02', '02', '03', '03', '99', '05', '04') \"TAG_S\"",
        "  FROM (",
    };
}

// An amount in the Brazilian form: thousands grouped by ".", "," before the two decimals.
QString brasileiro(const QString& expressao)
{
    // TRANSLATE swaps both characters in one pass: 1234567.5 is first '1,234,567.50' and then
    // '1.234.567,50'. Two REPLACE calls in a row would turn both separators into the same one. The
    // FM prefix removes the leading blanks, so the text can be joined into a sentence.
    return "TRANSLATE(TO_CHAR(" + expressao + ", 'FM999,999,999,990.00'), ',.', '.,')";
}


// Header query for entries of supplies: the shared columns and joins, with the supplier's entity
// as recipient and, where the entry names a rural property, that property's data in front of the
// entity's.
QStringList Q_NF_EntradaSuprimento()
{
    // The letter E asks the access key function for an entry's key; the outgoing kinds pass S.
    QStringList sql = colunasComuns(QStringLiteral("E"));
    // A property, when present, brings the producer's registration, completed as type 'P', and its
    // address takes the place of the entity's. The number then becomes 'SN', since the entity's
    // house number would not fit the property's street. "TAG_E02_03" and "CNPJdest" test the same
    // entity type and must stay in step: 'J' gives '02' with 14 digits, anything else '03' with
    // 11. For the phone the entity comes first. The last column has no comma because the FROM
    // follows.
    sql << "       NVL(TRIM(SUBSTR(ENT.NOME, 1, 60)), ' ') \"xNomedest\","
        << "       NVL(CASE WHEN PR.ID_PROPRIEDADE_RURAL IS NULL"
        << "                THEN KORVEL.COMPLETAR_IE(ENT.RG_INSCRICAO, ENT.UF, ENT.TIPO_ENTIDADE)"
        << "                ELSE KORVEL.COMPLETAR_IE(PR.INSCRICAO_PRODUTOR, NVL(CID2.UF, ENT.UF), 'P') END, ' ') \"IEdest\","
        << "       ' ' \"ISUF\","
        << "       DECODE(ENT.TIPO_ENTIDADE, 'J', '02', '03') \"TAG_E02_03\","
        << "       LPAD(KORVEL.SO_NUMERO(ENT.CPF_CNPJ), DECODE(ENT.TIPO_ENTIDADE, 'J', 14, 11), '0') \"CNPJdest\","
        << "       NVL(TRIM(NVL(PR.ENDERECO, ENT.ENDERECO)), ' ') \"xLgrdest\","
        << "       CASE WHEN TRIM(PR.ENDERECO) IS NULL THEN NVL(TRIM(ENT.NUMERO), 'SN') ELSE 'SN' END \"nrodest\","
        << "       ' ' \"xCpldest\","
        << "       NVL(NVL(PR.BAIRRO, ENT.BAIRRO), ' ') \"xBairrodest\","
        << "       NVL(CID2.CODIGO_MUNICIPIO_IBGE, ' ') \"cMundest\","
        << "       NVL(INITCAP(NVL(CID2.DESCRICAO, ENT.CIDADE)), ' ') \"xMundest\","
        << "       NVL(NVL(CID2.UF, ENT.UF), ' ') \"UFdest\","
        << "       NVL(REPLACE(NVL(PR.CEP, ENT.CEP), '-', ''), ' ') \"CEPdest\","
        << "       '1058' \"cPaisdest\","
        << "       'BRASIL' \"xPaisdest\","
        << "       " + telefone(QStringLiteral("NVL(ENT.FONE, PR.TELEFONE)")) + " \"fonedest\"";
    // The order of the next appends is the order of the SQL text: common tables, own tables,
    // WHERE, own conditions, ORDER BY.
    sql << juncoesComuns();
    // These tables continue the list that juncoesComuns left open with a comma. CEP2 and CID2 are
    // the recipient's, next to the company's CEP and CID.
    sql << "       KORVEL_PEC.PROPRIEDADE_RURAL PR, KORVEL_FIN.CEP CEP2, KORVEL_FIN.CIDADE CID2";
    // The WHERE keyword comes from this call, so conditions of this kind can only be added after
    // it, each starting with AND.
    sql << condicoesComuns();
    // The property is an outer join because an entry may name none. The CEP and city are inner
    // joins: a recipient whose CEP is not registered removes the invoice from the result. The sort
    // by invoice number sets the order of the headers.
    sql << "   AND PR.ID_PROPRIEDADE_RURAL(+) = NE.ID_PROPRIEDADE_RURAL"
        << "   AND CEP2.CEP = ENT.CEP"
        << "   AND CID2.CODIGO_CIDADE = CEP2.CODIGO_CIDADE"
        << " ORDER BY NE.NOTA_ENTRADA";
    return sql;
}

// Item query for one supplies entry, run once per header row with that row's SEQUENCIAL_NOTA as
// its parameter.
QStringList Q_NFItem_EntradaSuprimento()
{
    // The item columns below form the inner query X, so the tags are worked out from the aliases
    // and not from the table columns.
    QStringList sql = colunasTags();
    // The item's own details win over the material's name for "xProd". An NCM of 0201.10.00
    // becomes 02011000. The ICMS base is 0.00 whenever the whole invoice has no ICMS base, even if
    // the item holds one. Codes left empty default to ICMS 40, IPI 52 and PIS and COFINS 07, which
    // lead to the tags 06, 08 and 04. CONFIG_KORVEL is joined without a condition, so it must hold
    // exactly one row: none would give no items, two would write each item twice.
    sql << "SELECT ' ' \"infAdProd\","
        << "       TRIM(TO_CHAR(M.CODIGO_MATERIAL)) \"cProd\","
        << "       ' ' \"cEAN\","
        << "       TRIM(SUBSTR(NVL(I.DETALHES, M.NOME), 1, 120)) \"xProd\","
        << "       NVL(LPAD(TRIM(REPLACE(CL.CODIGO_NCM, '.', '')), 8, '0'), ' ') \"NCM\","
        << "       ' ' \"EX_TIPI\","
        << "       ' ' \"genero\","
        << "       NVL(REPLACE(I.CODIGO_NATUREZA_OPERACAO, '.', ''), ' ') \"CFOP\","
        << "       NVL(TRIM(I.UNIDADE_ENTRADA), ' ') \"uCom\","
        << "       NVL(TO_CHAR(I.QUANTIDADE, 'FM999999999990.0000'), ' ') \"qCom\","
        << "       NVL(TO_CHAR(I.VALOR_UNITARIO, 'FM99999999990.0000'), ' ') \"vUnCom\","
        << "       NVL(TO_CHAR(I.VALOR_TOTAL, 'FM9999999999990.00'), ' ') \"vProd\","
        << "       ' ' \"cEANtrib\","
        << "       NVL(TRIM(I.UNIDADE_ENTRADA), ' ') \"uTrib\","
        << "       NVL(TO_CHAR(I.QUANTIDADE, 'FM999999999990.0000'), ' ') \"qTrib\","
        << "       NVL(TO_CHAR(I.VALOR_UNITARIO, 'FM99999999990.0000'), ' ') \"vUnTrib\","
        << "       ' ' \"vFrete\","
        << "       ' ' \"vSeg\","
        << "       ' ' \"vDesc\","
        << "       '0' \"orig\","
        << "       " + cst(QStringLiteral("I.SITUACAO_TRIBUTARIA_ICMS"), "40") + " \"CST\","
        << "       NVL(TO_CHAR(I.MODALIDADE_ICMS), '3') \"modBC\","
        << "       CASE WHEN NVL(KORVEL_MAT.F_BASE_ICMS(I.SEQUENCIAL_NOTA_ENTRADA), 0) <> 0"
        << "            THEN NVL(TO_CHAR(I.BASE_CALCULO_ICMS, 'FM9999999999990.00'), ' ') ELSE '0.00' END \"vBC\","
        << "       NVL(TO_CHAR(I.ALIQUOTA_ICMS_NFE, 'FM9999999999990.00'), ' ') \"pICMS\","
        << "       NVL(TO_CHAR(I.VALOR_ICMS_NFE, 'FM9999999999990.00'), '0.00') \"vICMS\","
        << "       '3' \"modBCST\","
        << "       ' ' \"pMVast\","
        << "       CASE WHEN NVL(I.ALIQUOTA_REDUCAO_ICMS_ST, 0) <> 0 THEN TO_CHAR(I.ALIQUOTA_REDUCAO_ICMS_ST, 'FM9999999999990.00') ELSE ' ' END \"pRedBCST\","
        << "       NVL(TO_CHAR(I.BASE_CALCULO_ICMS_ST, 'FM9999999999990.00'), ' ') \"vBCST\","
        << "       NVL(TO_CHAR(I.ALIQUOTA_ICMS_ST, 'FM9999999999990.00'), ' ') \"pICMSST\","
        << "       NVL(TO_CHAR(I.VALOR_ICMS_ST, 'FM9999999999990.00'), ' ') \"vICMSST\","
        << "       CASE WHEN NVL(I.REDUCAO_ICMS, 0) <> 0 THEN TO_CHAR(I.REDUCAO_ICMS, 'FM9999999999990.00') ELSE ' ' END \"pRedBC\","
        << "       ' ' \"clEnq\", ' ' \"CNPJProd\", ' ' \"cSelo\", ' ' \"qSelo\", '999' \"cEnq\","
        << "       " + cst(QStringLiteral("I.SITUACAO_TRIBUTARIA_IPI"), "52") + " \"CST_IPI\","
        << "       NVL(TO_CHAR(I.VALOR_IPI_NFE, 'FM9999999999990.00'), ' ') \"vIPI\","
        << "       NVL(TO_CHAR(I.BASE_CALCULO_IPI, 'FM9999999999990.00'), ' ') \"vBCIPI\","
        << "       NVL(TO_CHAR(I.ALIQUOTA_IPI_NFE, 'FM9999999999990.00'), ' ') \"pIPI\","
        << "       " + cst(QStringLiteral("I.SITUACAO_TRIBUTARIA_PIS"), "07") + " \"CST_PIS\","
        << "       NVL(TO_CHAR(I.BASE_CALCULO_PIS, 'FM9999999999990.00'), ' ') \"vBC_PIS\","
        << "       NVL(TO_CHAR(I.ALIQUOTA_PERCENTUAL_PIS, 'FM9999999999990.00'), ' ') \"pPIS\","
        << "       NVL(TO_CHAR(I.VALOR_PIS_NFE, 'FM9999999999990.00'), ' ') \"vPIS\","
        << "       NVL(TO_CHAR(I.QUANTIDADE, 'FM999999999990.0000'), ' ') \"qBCProd\","
        << "       NVL(TO_CHAR(I.VALOR_PIS_NFE, 'FM999999999990.0000'), ' ') \"vAliqProd\","
        << "       " + cst(QStringLiteral("I.SITUACAO_TRIBUTARIA_COFINS"), "07") + " \"CST_CONFINS\","
        << "       NVL(TO_CHAR(I.BASE_CALCULO_COFINS, 'FM9999999999990.00'), ' ') \"vBC_COFINS\","
        << "       NVL(TO_CHAR(I.ALIQUOTA_PERCENTUAL_COFINS, 'FM9999999999990.00'), ' ') \"pCOFINS\","
        << "       NVL(TO_CHAR(I.VALOR_COFINS_NFE, 'FM9999999999990.00'), ' ') \"vCOFINS\","
        << "       NVL(TO_CHAR(I.QUANTIDADE, 'FM999999999990.0000'), ' ') \"qBCProd_COFINS\","
        << "       NVL(TO_CHAR(I.VALOR_COFINS_NFE, 'FM999999999990.0000'), ' ') \"vAliqProd_COFINS\","
        << "       DECODE(C.RECUPERA_IPI, 1, 'SIM', 'NAO') \"CRIA_TAG_O\""
        << "  FROM KORVEL_MAT.ITEM_ENTRADA I, KORVEL_MAT.MATERIAL M, KORVEL_FIS.CLASSIFICACAO_FISCAL CL, KORVEL.CONFIG_KORVEL C"
        << " WHERE I.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA"
        << "   AND M.CODIGO_MATERIAL = I.CODIGO_MATERIAL"
        << "   AND CL.ID_CLASSIFICACAO_FISCAL(+) = M.ID_CLASSIFICACAO_FISCAL"
        // The query gives no order of its own; the items are written in the order they were entered.
        << " ORDER BY I.SEQUENCIAL_ITEM_ENTRADA"
        << ") X";
    return sql;
}

// Header query for the milk entries of cooperative members. It shares the supplies entry's
// columns, but the recipient's property comes from the cooperative's own table, reached through
// the milk receipt and not through the entry.
QStringList Q_NF_Cooperados()
{
    // The shared part is the same as for supplies, down to the key letter E and the IPI summed
    // from the tax rows.
    QStringList sql = colunasComuns(QStringLiteral("E"));
    // A property with its own CNPJ is written as a company even when the member is a person: the
    // tag is '02' and the number has 14 digits. Both CASE expressions test PRC.CNPJ first;
    // changing one alone would pair a CPF tag with a CNPJ or the reverse. Without that CNPJ the
    // entity's type decides. The registration is the property's, completed with the state of its
    // city, and the phone prefers the property, the other way round from the supplies entry.
    sql << "       NVL(TRIM(SUBSTR(ENT.NOME, 1, 60)), ' ') \"xNomedest\","
        << "       NVL(KORVEL.COMPLETAR_IE(PRC.INSCRICAO_ESTADUAL, NVL(CID2.UF, ENT.UF), ENT.TIPO_ENTIDADE), ' ') \"IEdest\","
        << "       ' ' \"ISUF\","
        << "       CASE WHEN TRIM(PRC.CNPJ) IS NOT NULL THEN '02' ELSE DECODE(ENT.TIPO_ENTIDADE, 'J', '02', '03') END \"TAG_E02_03\","
        << "       CASE WHEN TRIM(PRC.CNPJ) IS NOT NULL THEN LPAD(KORVEL.SO_NUMERO(PRC.CNPJ), 14, '0')"
        << "            ELSE LPAD(KORVEL.SO_NUMERO(ENT.CPF_CNPJ), DECODE(ENT.TIPO_ENTIDADE, 'J', 14, 11), '0') END \"CNPJdest\","
        << "       NVL(TRIM(NVL(PRC.ENDERECO, ENT.ENDERECO)), ' ') \"xLgrdest\","
        << "       CASE WHEN TRIM(PRC.ENDERECO) IS NULL THEN NVL(TRIM(ENT.NUMERO), 'SN') ELSE 'SN' END \"nrodest\","
        << "       ' ' \"xCpldest\","
        << "       NVL(NVL(PRC.BAIRRO, ENT.BAIRRO), ' ') \"xBairrodest\","
        << "       NVL(CID2.CODIGO_MUNICIPIO_IBGE, ' ') \"cMundest\","
        << "       NVL(INITCAP(NVL(CID2.DESCRICAO, ENT.CIDADE)), ' ') \"xMundest\","
        << "       NVL(NVL(CID2.UF, ENT.UF), ' ') \"UFdest\","
        << "       NVL(REPLACE(NVL(PRC.CEP, ENT.CEP), '-', ''), ' ') \"CEPdest\","
        << "       '1058' \"cPaisdest\","
        << "       'BRASIL' \"xPaisdest\","
        << "       " + telefone(QStringLiteral("NVL(PRC.TELEFONE, ENT.FONE)")) + " \"fonedest\"";
    // The common FROM list still holds the supplier and client tables, because ENT, the member's
    // entity, is reached through one of them.
    sql << juncoesComuns();
    // RECEBIMENTO_LEITE is an inner join, so an entry without a milk receipt gives no header. It
    // is narrowed below to the lowest receipt id: an invoice with two receipts would otherwise
    // come out as two headers with the same number. PRC stays optional, which is why the recipient
    // columns fall back to ENT.
    sql << "       KORVEL_COOP.RECEBIMENTO_LEITE RL, KORVEL_COOP.PROPRIEDADE_RURAL PRC, KORVEL_FIN.CEP CEP2, KORVEL_FIN.CIDADE CID2";
    // The chosen invoice keys and the company joins come in here. The property's CEP, or the
    // entity's when it has none, must exist in the CEP table for the row to stay.
    sql << condicoesComuns();
    // The member's property is the one of the invoice's milk receipt.
    sql << "   AND RL.SEQUENCIAL_NOTA_ENTRADA = NE.SEQUENCIAL_NOTA_ENTRADA"
        << "   AND RL.ID_RECEBIMENTO_LEITE = (SELECT MIN(R.ID_RECEBIMENTO_LEITE) FROM KORVEL_COOP.RECEBIMENTO_LEITE R"
        << "                                   WHERE R.SEQUENCIAL_NOTA_ENTRADA = NE.SEQUENCIAL_NOTA_ENTRADA)"
        << "   AND PRC.ID_PROPRIEDADE_RURAL(+) = RL.ID_PROPRIEDADE_RURAL"
        << "   AND CEP2.CEP = NVL(PRC.CEP, ENT.CEP)"
        << "   AND CID2.CODIGO_CIDADE = CEP2.CODIGO_CIDADE"
        << " ORDER BY NE.NOTA_ENTRADA";
    return sql;
}

// Item query for one milk entry. It adds up the items of all receipts of the invoice, while the
// header takes the property of the first receipt only.
QStringList Q_NFItem_Cooperados()
{
    // Litres are summed by milk type and price. For one milk, 100 and 50 litres at 1.20 with 30
    // litres at 1.25 give two lines: 150 litres worth 180.00 and 30 litres worth 37.50. "vProd" is
    // priced on the sum rounded to whole litres, while "qCom" keeps its decimals. The tax codes
    // are constants, so the tags are 06, 08 and 04 for each line. RL's key is in the GROUP BY
    // because the nature subselect uses it, and RECUPERA_IPI goes through MAX because it is not
    // grouped.
    QStringList sql = colunasTags();
    // One line per milk type and price. The nature is the invoice's (its highest, should it have
    // several tax rows), so a second tax row does not repeat the milk lines.
    sql << "SELECT ' ' \"infAdProd\","
        << "       TO_CHAR(L.ID_LEITE) \"cProd\","
        << "       ' ' \"cEAN\","
        << "       NVL(TRIM(SUBSTR(L.DESCRICAO_FATURAMENTO, 1, 120)), ' ') \"xProd\","
        << "       ' ' \"NCM\","
        << "       ' ' \"EX_TIPI\","
        << "       ' ' \"genero\","
        << "       NVL((SELECT REPLACE(MAX(TE.CODIGO_NATUREZA_OPERACAO), '.', '') FROM KORVEL_MAT.TRIBUTACAO_ENTRADA TE"
        << "             WHERE TE.SEQUENCIAL_NOTA_ENTRADA = RL.SEQUENCIAL_NOTA_ENTRADA), ' ') \"CFOP\","
        << "       'LT' \"uCom\","
        << "       TO_CHAR(SUM(IR.QUANTIDADE_CONVERTIDA), 'FM999999999990.0000') \"qCom\","
        << "       TO_CHAR(IR.PRECO, 'FM99999999990.0000') \"vUnCom\","
        << "       TO_CHAR(ROUND(ROUND(SUM(IR.QUANTIDADE_CONVERTIDA)) * IR.PRECO, 2), 'FM9999999999990.00') \"vProd\","
        << "       ' ' \"cEANtrib\","
        << "       'LT' \"uTrib\","
        << "       TO_CHAR(SUM(IR.QUANTIDADE_CONVERTIDA), 'FM999999999990.0000') \"qTrib\","
        << "       TO_CHAR(IR.PRECO, 'FM99999999990.0000') \"vUnTrib\","
        << "       ' ' \"vFrete\", ' ' \"vSeg\", ' ' \"vDesc\","
        << "       '0' \"orig\", '40' \"CST\", '3' \"modBC\", ' ' \"vBC\", ' ' \"pICMS\", ' ' \"vICMS\", '3' \"modBCST\","
        << "       ' ' \"pMVast\", ' ' \"pRedBCST\", ' ' \"vBCST\", ' ' \"pICMSST\", ' ' \"vICMSST\", ' ' \"pRedBC\","
        << "       ' ' \"clEnq\", ' ' \"CNPJProd\", ' ' \"cSelo\", ' ' \"qSelo\", '999' \"cEnq\","
        << "       '52' \"CST_IPI\", ' ' \"vIPI\", ' ' \"vBCIPI\", ' ' \"pIPI\","
        << "       '07' \"CST_PIS\", ' ' \"vBC_PIS\", ' ' \"pPIS\", ' ' \"vPIS\","
        << "       TO_CHAR(SUM(IR.QUANTIDADE_CONVERTIDA), 'FM999999999990.0000') \"qBCProd\", ' ' \"vAliqProd\","
        << "       '07' \"CST_CONFINS\", ' ' \"vBC_COFINS\", ' ' \"pCOFINS\", ' ' \"vCOFINS\","
        << "       TO_CHAR(SUM(IR.QUANTIDADE_CONVERTIDA), 'FM999999999990.0000') \"qBCProd_COFINS\", ' ' \"vAliqProd_COFINS\","
        << "       DECODE(MAX(C.RECUPERA_IPI), 1, 'SIM', 'NAO') \"CRIA_TAG_O\""
        << "  FROM KORVEL_COOP.RECEBIMENTO_LEITE RL, KORVEL_COOP.ITEM_RECEBIMENTO IR, KORVEL_COOP.LEITE L, KORVEL.CONFIG_KORVEL C"
        << " WHERE RL.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA"
        << "   AND IR.ID_RECEBIMENTO_LEITE = RL.ID_RECEBIMENTO_LEITE"
        << "   AND IR.QUANTIDADE_CONVERTIDA > 0"
        // A composition row only qualifies the item: several rows must not multiply its litres.
        << "   AND EXISTS (SELECT 1 FROM KORVEL_COOP.ITEM_RECEBIMENTO_COMPOSICAO IRC"
        << "                WHERE IRC.ID_ITEM_RECEBIMENTO = IR.ID_ITEM_RECEBIMENTO AND IRC.QUANTIDADE > 0)"
        << "   AND L.ID_LEITE = IR.ID_LEITE"
        << "   AND L.IMPRIME_NOTA = 1"
        << " GROUP BY L.ID_LEITE, L.DESCRICAO_FATURAMENTO, IR.PRECO, RL.SEQUENCIAL_NOTA_ENTRADA"
        << " ORDER BY L.ID_LEITE, IR.PRECO"
        << ") X";
    return sql;
}

// Header query for goods a client sends back. The document is an entry of the company, but its
// recipient is written from the client table as on a sale, and the carrier and volumes come from
// the return record. It builds its own FROM and WHERE instead of using juncoesComuns, since the
// client is required here and the agricultural property, with its country, is added.
QStringList Q_NF_DevolucaoSaida()
{
    // The transporter of the return; one named without a tax number stands for the client
    // (freight "F") or for the company itself (freight "C").
    const QString semCgc = QStringLiteral("TRIM(KORVEL.SO_NUMERO(TRANS.CGC)) IS NULL");
    // Builds the choice between two SQL expressions, so that name of street, district, city,
    // state, CEP, country and phone all switch on the same test.
    auto agri = [](const QString& propriedade, const QString& cliente) {
        // Both conditions are needed: a company of another branch ignores a property on the
        // invoice, and a farming company without one writes the client's own address. The CASE has
        // no outer brackets, but END closes it, so it can be put inside NVL, TRIM or REPLACE as it
        // stands.
        return "CASE WHEN E.RAMO_ATIVIDADE = 'AGRI' AND AG.ID_PROPRIEDADE_RURAL IS NOT NULL THEN " + propriedade + " ELSE " + cliente + " END";
    };
    // Key letter E, because the return is stored as an entry although it is written like a sale.
    QStringList sql = colunasIdentificacao(QStringLiteral("E"));
    // The IPI total is the entry's own column here, not the sum of its type 2 tax rows that
    // colunasComuns uses.
    sql << colunasTotais(QStringLiteral("NE.VALOR_IPI"));
    // DC supplies the freight type and CL is the party that stands in for a carrier without a tax
    // number. TRANS is an inner join in this query, so a return without a transporter record gives
    // no header. Further down, a client of type 'E' has no tax number, the city code 9999999, the
    // city 'Exterior' and the state 'EX'. A country code of -1 is turned into NULL and so into a
    // blank. An agricultural property is written with the number 'SN' and the district 'Sem
    // bairro'.
    sql << colunasTransportador(QStringLiteral("DC"), QStringLiteral("CL"), semCgc, QString())
        << "       ' ' \"placa\","
        << "       ' ' \"UF_placa\","
        << "       ' ' \"RNTC\","
        << "       NVL(TO_CHAR((SELECT SUM(DI.QUANTIDADE) FROM KORVEL_VEN.DEVOLUCAO_CLIENTE_ITEM DI"
        << "                     WHERE DI.ID_DEVOLUCAO_CLIENTE = DC.ID_DEVOLUCAO_CLIENTE), 'FM999999999990'), ' ') \"qVol\","
        << "       NVL(TRIM(NE.ESPECIE_VOLUMES), ' ') \"esp\","
        << "       ' ' \"marca\","
        << "       ' ' \"nVol\","
        << "       CASE WHEN P.EXIBE_PESO_NFE_ENTRADA = 0 THEN ' '"
        << "            ELSE NVL(TO_CHAR(ROUND(NE.PESO_LIQUIDO, NVL(P.CASA_DECIMAL_PESO_NFE, 3)), 'FM9999999999990.000'), ' ') END \"pesoL\","
        << "       CASE WHEN P.EXIBE_PESO_NFE_ENTRADA = 0 THEN ' '"
        << "            ELSE NVL(TO_CHAR(ROUND(NE.PESO_BRUTO, NVL(P.CASA_DECIMAL_PESO_NFE, 3)), 'FM9999999999990.000'), ' ') END \"pesoB\","
        << "       TRIM(SUBSTR(REPLACE(REPLACE(NE.OBSERVACOES, CHR(13), ''), CHR(10), ''), 1, 255)) \"infAdFisco\","
        << "       TRIM(REPLACE(REPLACE(TRIM(NE.OBSERVACOES_ADICIONAIS), CHR(13), ''), CHR(10), '')) \"infCpl\","
        // The client of the return, as a sale writes its client; a farming company writes the
        // agricultural property the invoice names in place of the client's address.
        << "       NVL(TRIM(SUBSTR(CL.RAZAO_SOCIAL, 1, 60)), ' ') \"xNomedest\","
        << "       NVL(" + agri("KORVEL.COMPLETAR_IE(AG.INSCRICAO_ESTADUAL, CID_AG.UF, 'J')",
                             "KORVEL.COMPLETAR_IE(CL.INSCRICAO_ESTADUAL, CL.UF, CL.TIPO_PESSOA)") + ", ' ') \"IEdest\","
        << "       NVL(SUBSTR(TRIM(CL.SUFRAMA), 1, 9), ' ') \"ISUF\","
        << "       DECODE(CL.TIPO_PESSOA, 'J', '02', '03') \"TAG_E02_03\","
        << "       CASE WHEN CL.TIPO_PESSOA = 'E' THEN NULL"
        << "            ELSE LPAD(KORVEL.SO_NUMERO(CL.CGC), DECODE(CL.TIPO_PESSOA, 'J', 14, 11), '0') END \"CNPJdest\","
        << "       NVL(TRIM(" + agri("AG.ENDERECO", "CL.ENDERECO") + "), ' ') \"xLgrdest\","
        << "       " + agri("'SN'", "NVL(TRIM(CL.NUMERO), 'SN')") + " \"nrodest\","
        << "       ' ' \"xCpldest\","
        << "       " + agri("'Sem bairro'", "NVL(TRIM(CL.BAIRRO), ' ')") + " \"xBairrodest\","
        << "       NVL(" + agri("CID_AG.CODIGO_MUNICIPIO_IBGE", "CASE WHEN CL.TIPO_PESSOA = 'E' THEN '9999999' ELSE CID2.CODIGO_MUNICIPIO_IBGE END")
               + ", ' ') \"cMundest\","
        << "       NVL(" + agri("INITCAP(CID_AG.DESCRICAO)", "CASE WHEN CL.TIPO_PESSOA = 'E' THEN 'Exterior' ELSE INITCAP(TRIM(CL.CIDADE)) END")
               + ", ' ') \"xMundest\","
        << "       NVL(" + agri("CID_AG.UF", "CASE WHEN CL.TIPO_PESSOA = 'E' THEN 'EX' ELSE CL.UF END") + ", ' ') \"UFdest\","
        << "       NVL(REPLACE(" + agri("AG.CEP", "CL.CEP") + ", '-', ''), ' ') \"CEPdest\","
        << "       NVL(DECODE(" + agri("PA_AG.CODIGO_BACEN", "PA.CODIGO_BACEN") + ", -1, NULL, TO_CHAR(" + agri("PA_AG.CODIGO_BACEN", "PA.CODIGO_BACEN")
               + ")), ' ') \"cPaisdest\","
        << "       NVL(UPPER(" + agri("PA_AG.DESCRICAO", "PA.DESCRICAO") + "), ' ') \"xPaisdest\","
        << "       " + telefone(agri("AG.TELEFONE", "CL.FONE")) + " \"fonedest\""
        << "  FROM KORVEL_MAT.NOTA_ENTRADA NE, KORVEL_FIS.EMPRESA E, KORVEL_FIN.CEP CEP, KORVEL_FIN.CIDADE CID,"
        << "       KORVEL_FIN.CLIENTE CL, KORVEL_VEN.ENTIDADE ENT, KORVEL_FIS.PAIS PA, KORVEL_FIN.CEP CEP2, KORVEL_FIN.CIDADE CID2,"
        << "       KORVEL_VEN.DEVOLUCAO_CLIENTE DC, KORVEL_VEN.TRANSPORTADORA TRANS, KORVEL_VEN.ENTIDADE ENT_TRANS,"
        << "       KORVEL_VEN.PARAMETROS P, KORVEL_MAT.CATEGORIA_NOTA_ENTRADA CN, KORVEL_FIS.MODELO_DOCUMENTO_EFD MD,"
        << "       KORVEL_AGR.PROPRIEDADE_RURAL AG, KORVEL_FIN.CEP CEP_AG, KORVEL_FIN.CIDADE CID_AG, KORVEL_VEN.ENTIDADE ENT_AG,"
        << "       KORVEL_FIS.PAIS PA_AG"
        << " WHERE NE.SEQUENCIAL_NOTA_ENTRADA IN (SELECT NUMERO FROM KORVEL.CLAUSULA_IN WHERE CHAVE = 1)"
        << "   AND E.CODIGO_EMPRESA = NE.CODIGO_EMPRESA"
        << "   AND CEP.CEP = E.CEP"
        << "   AND CID.CODIGO_CIDADE = CEP.CODIGO_CIDADE"
        << "   AND CL.CODIGO_CLIENTE = NE.CODIGO_CLIENTE"
        << "   AND ENT.ID_ENTIDADE(+) = CL.ID_ENTIDADE"
        << "   AND PA.ID_PAIS(+) = ENT.ID_PAIS"
        << "   AND CEP2.CEP = REPLACE(CL.CEP, '-', '')"
        << "   AND CID2.CODIGO_CIDADE = CEP2.CODIGO_CIDADE"
        // The return of the invoice (its first, should it have several) with its transporter.
        << "   AND DC.ID_DEVOLUCAO_CLIENTE = (SELECT MIN(D.ID_DEVOLUCAO_CLIENTE) FROM KORVEL_VEN.DEVOLUCAO_CLIENTE D"
        << "                                   WHERE D.SEQUENCIAL_NOTA_ENTRADA = NE.SEQUENCIAL_NOTA_ENTRADA)"
        << "   AND TRANS.SEQUENCIAL_TRANSPORTADORA = DC.SEQUENCIAL_TRANSPORTADORA"
        << "   AND ENT_TRANS.ID_ENTIDADE(+) = TRANS.ID_ENTIDADE"
        << "   AND EXISTS (SELECT 1 FROM KORVEL_MAT.TRIBUTACAO_ENTRADA TE WHERE TE.SEQUENCIAL_NOTA_ENTRADA = NE.SEQUENCIAL_NOTA_ENTRADA)"
        << "   AND P.CODIGO_EMPRESA = NE.CODIGO_EMPRESA"
        << "   AND CN.SEQUENCIAL_CATEGORIA_ENTRADA = NE.SEQUENCIAL_CATEGORIA_ENTRADA"
        << "   AND MD.ID_MODELO_DOCUMENTO_EFD(+) = CN.ID_MODELO_DOCUMENTO_EFD"
        << "   AND AG.ID_PROPRIEDADE_RURAL(+) = NE.ID_PROPRIEDADE_AGRICOLA"
        << "   AND CEP_AG.CEP(+) = AG.CEP"
        << "   AND CID_AG.CODIGO_CIDADE(+) = CEP_AG.CODIGO_CIDADE"
        << "   AND ENT_AG.ID_ENTIDADE(+) = AG.ID_ENTIDADE"
        << "   AND PA_AG.ID_PAIS(+) = ENT_AG.ID_PAIS"
        << " ORDER BY NE.NOTA_ENTRADA";
    // The return's records are those of a sale's NF-e: model 55 whatever the entry category says.
    sql.replaceInStrings(QStringLiteral("NVL(MD.CODIGO, '55') \"mod\""), QStringLiteral("'55' \"mod\""));
    return sql;
}

// The tax columns of a returned item (alias T), as the return writes them: ST fields only for an
// item with an ST modality and no ST base reduction; no base reduction written for code 90
// without one; the ICMS base only when the invoice has one (`baseNota`).
QStringList colunasImpostosDevolucao(const QString& baseNota, const QString& qBCProd, const QString& qBCProdCofins)
{
    // Wraps an ST amount so that the three ST columns follow one rule.
    auto comSt = [](const QString& expressao) {
        // An item without an ST modality gets a blank even if its ST columns hold values. With a
        // modality, a NULL amount is also a blank, while a zero is written 0.00.
        return "CASE WHEN T.MODALIDADE_ICMS_ST IS NULL THEN ' ' ELSE NVL(TO_CHAR(" + expressao + ", 'FM9999999999990.00'), ' ') END";
    };
    // Kept in a variable because the same expression is both the "CST" column and the test for the
    // base reduction; the test must see the code after its default, exactly as it is written.
    const QString icms = cst(QStringLiteral("T.SITUACAO_TRIBUTARIA_ICMS"), "40");
    // The caller's FROM must name the item table T and the configuration table C, and must follow
    // directly, since the last column has no comma. baseNota is an SQL expression for the whole
    // invoice: when it is 0 or NULL, the item's base is written 0.00. A reduction of zero is a
    // blank for code 90 but 0.00 for code 20. The aliases and their order match the other item
    // queries, so the items are read the same way for each kind.
    return {
        "       '0' \"orig\",",
        "       " + icms + " \"CST\",",
        "       NVL(TO_CHAR(T.MODALIDADE_ICMS), '3') \"modBC\",",
        "       CASE WHEN NVL(" + baseNota + ", 0) <> 0",
        "            THEN NVL(TO_CHAR(T.BASE_CALCULO_ICMS, 'FM9999999999990.00'), ' ') ELSE '0.00' END \"vBC\",",
        "       NVL(TO_CHAR(T.ALIQUOTA_ICMS_NFE, 'FM9999999999990.00'), ' ') \"pICMS\",",
        "       NVL(TO_CHAR(T.VALOR_ICMS_NFE, 'FM9999999999990.00'), '0.00') \"vICMS\",",
        "       NVL(TO_CHAR(T.MODALIDADE_ICMS_ST), '3') \"modBCST\",",
        "       ' ' \"pMVast\",",
        "       ' ' \"pRedBCST\",",
        "       " + comSt(QStringLiteral("T.BASE_CALCULO_ICMS_ST")) + " \"vBCST\",",
        "       " + comSt(QStringLiteral("T.ALIQUOTA_ICMS_ST")) + " \"pICMSST\",",
        "       " + comSt(QStringLiteral("T.VALOR_ICMS_ST")) + " \"vICMSST\",",
        "       CASE WHEN " + icms + " = '90' AND NVL(T.REDUCAO_BASE_ICMS, 0) = 0 THEN ' '",
        "            ELSE NVL(TO_CHAR(T.REDUCAO_BASE_ICMS, 'FM9999999999990.00'), ' ') END \"pRedBC\",",
        "       ' ' \"clEnq\", ' ' \"CNPJProd\", ' ' \"cSelo\", ' ' \"qSelo\", '999' \"cEnq\",",
        "       " + cst(QStringLiteral("T.SITUACAO_TRIBUTARIA_IPI"), "52") + " \"CST_IPI\",",
        "       NVL(TO_CHAR(T.VALOR_IPI_NFE, 'FM9999999999990.00'), ' ') \"vIPI\",",
        "       NVL(TO_CHAR(T.BASE_CALCULO_IPI, 'FM9999999999990.00'), ' ') \"vBCIPI\",",
        "       NVL(TO_CHAR(T.ALIQUOTA_IPI_NFE, 'FM9999999999990.00'), ' ') \"pIPI\",",
        "       " + cst(QStringLiteral("T.SITUACAO_TRIBUTARIA_PIS"), "07") + " \"CST_PIS\",",
        "       NVL(TO_CHAR(T.BASE_CALCULO_PIS, 'FM9999999999990.00'), ' ') \"vBC_PIS\",",
        "       NVL(TO_CHAR(T.ALIQUOTA_PERCENTUAL_PIS, 'FM9999999999990.00'), ' ') \"pPIS\",",
        "       NVL(TO_CHAR(T.VALOR_PIS_NFE, 'FM9999999999990.00'), ' ') \"vPIS\",",
        "       NVL(TO_CHAR(" + qBCProd + ", 'FM999999999990.0000'), ' ') \"qBCProd\",",
        "       NVL(TO_CHAR(T.VALOR_PIS_NFE, 'FM999999999990.0000'), ' ') \"vAliqProd\",",
        "       " + cst(QStringLiteral("T.SITUACAO_TRIBUTARIA_COFINS"), "07") + " \"CST_CONFINS\",",
        "       NVL(TO_CHAR(T.BASE_CALCULO_COFINS, 'FM9999999999990.00'), ' ') \"vBC_COFINS\",",
        "       NVL(TO_CHAR(T.ALIQUOTA_PERCENTUAL_COFINS, 'FM9999999999990.00'), ' ') \"pCOFINS\",",
        "       NVL(TO_CHAR(T.VALOR_COFINS_NFE, 'FM9999999999990.00'), ' ') \"vCOFINS\",",
        "       NVL(TO_CHAR(" + qBCProdCofins + ", 'FM999999999990.0000'), ' ') \"qBCProd_COFINS\",",
        "       NVL(TO_CHAR(T.VALOR_COFINS_NFE, 'FM999999999990.0000'), ' ') \"vAliqProd_COFINS\",",
        "       DECODE(C.RECUPERA_IPI, 1, 'SIM', 'NAO') \"CRIA_TAG_O\"",
    };
}

// Item query for a client's return, keyed by the entry that records it. It takes the items of
// every return linked to that entry, where the header uses the first one.
QStringList Q_NFItem_DevolucaoSaida()
{
    // Opens the outer SELECT; the ") X" at the end of this function closes it.
    QStringList sql = colunasTags();
    // The quantity sold back is the weight, and the amount is worked out again from it: 12.5 at
    // 8.40 gives 105.00. The nature comes from the returned item itself, not from the entry, so
    // the lines of one return can carry different CFOPs. This block ends in a comma because the
    // tax columns are appended next.
    sql << "SELECT ' ' \"infAdProd\","
        << "       TRIM(PR.CODIGO_PRODUTO) \"cProd\","
        << "       ' ' \"cEAN\","
        << "       TRIM(SUBSTR(PR.DESCRICAO, 1, 120)) \"xProd\","
        << "       ' ' \"NCM\","
        << "       ' ' \"EX_TIPI\","
        << "       ' ' \"genero\","
        << "       NVL(REPLACE(T.CODIGO_NATUREZA_OPERACAO, '.', ''), ' ') \"CFOP\","
        << "       NVL(TRIM(PR.CODIGO_UNIDADE_MEDIDA), ' ') \"uCom\","
        << "       NVL(TO_CHAR(T.PESO, 'FM999999999990.0000'), ' ') \"qCom\","
        << "       NVL(TO_CHAR(T.VALOR_UNITARIO, 'FM99999999990.0000'), ' ') \"vUnCom\","
        << "       NVL(TO_CHAR(ROUND(T.PESO * T.VALOR_UNITARIO, 2), 'FM9999999999990.00'), ' ') \"vProd\","
        << "       ' ' \"cEANtrib\","
        << "       NVL(TRIM(PR.CODIGO_UNIDADE_MEDIDA), ' ') \"uTrib\","
        << "       NVL(TO_CHAR(T.PESO, 'FM999999999990.0000'), ' ') \"qTrib\","
        << "       NVL(TO_CHAR(T.VALOR_UNITARIO, 'FM99999999990.0000'), ' ') \"vUnTrib\","
        << "       ' ' \"vFrete\","
        << "       ' ' \"vSeg\","
        << "       ' ' \"vDesc\",";
    // The first argument is the ICMS base of the entry that DC points to. It is constant for the
    // invoice, so either all its items may show a base or all show 0.00.
    sql << colunasImpostosDevolucao(QStringLiteral("KORVEL_MAT.F_BASE_ICMS(DC.SEQUENCIAL_NOTA_ENTRADA)"), QStringLiteral("T.PESO"),
                                    QStringLiteral("T.QUANTIDADE"));
    // The alias T is required by the tax columns just appended. Products are an inner join, so an
    // item whose product no longer exists is left out, while a product without a fiscal
    // classification stays.
    sql << "  FROM KORVEL_VEN.DEVOLUCAO_CLIENTE DC, KORVEL_VEN.DEVOLUCAO_CLIENTE_ITEM T, KORVEL_VEN.PRODUTO PR,"
        << "       KORVEL_FIS.CLASSIFICACAO_FISCAL CL, KORVEL.CONFIG_KORVEL C"
        << " WHERE DC.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA"
        << "   AND T.ID_DEVOLUCAO_CLIENTE = DC.ID_DEVOLUCAO_CLIENTE"
        << "   AND PR.CODIGO_PRODUTO = T.CODIGO_PRODUTO"
        << "   AND CL.ID_CLASSIFICACAO_FISCAL(+) = PR.ID_CLASSIFICACAO_FISCAL"
        // The query gives no order of its own; the items are written in the order they were entered.
        << " ORDER BY T.ID_DEVOLUCAO_CLIENTE_ITEM"
        << ") X";
    return sql;
}

// The sales a client's return refers to, read for one entry. Besides the columns of the reference
// records it brings a ready sentence for the additional text.
QStringList Q_NF_ReferenciadasDevSaida()
{
    // "refNFe" has no default, so a sale without an access key gives NULL, and the state, month,
    // number and series columns describe it instead. The month is year first: March 2010 is
    // '1003'. Hyphens and the letter U are taken out of the series before its digits are read, so
    // 'U-1' gives '1', and an empty series also gives '1'. "observacao" starts with a blank, so
    // several sentences can be joined without a separator. The sort fixes the order of the
    // references.
    return {
        "SELECT NS.CHAVE_ACESSO_NFE \"refNFe\",",
        "       NVL(KORVEL.CODIGO_UF_IBGE(NS.UF), ' ') \"cUF\",",
        "       TO_CHAR(NS.DATA_EMISSAO, 'YYMM') \"AAMM\",",
        "       CASE WHEN CL.TIPO_PESSOA = 'J' THEN LPAD(KORVEL.SO_NUMERO(CL.CGC), 14, '0')",
        "            ELSE LPAD(KORVEL.SO_NUMERO(E.CGC), 14, '0') END \"CNPJ\",",
        "       '01' \"mod\",",
        "       NVL(KORVEL.SO_NUMERO(REPLACE(REPLACE(NS.SERIE, '-', ''), 'U', '')), '1') \"serie\",",
        "       TO_CHAR(NS.NOTA_SAIDA) \"nNF\",",
        "       NS.ID_NOTA_FISCAL,",
        "       'D' \"tipo\",",
        "       ' Nota fiscal Nro. ' || TO_CHAR(NS.NOTA_SAIDA) || ' emitida em: ' || TO_CHAR(NS.DATA_EMISSAO, 'DD/MM/YYYY') \"observacao\"",
        "  FROM KORVEL_MAT.NOTA_ENTRADA NE, KORVEL_FIS.EMPRESA E, KORVEL_FIN.CLIENTE CL, KORVEL_VEN.DEVOLUCAO_CLIENTE DC,",
        "       KORVEL_VEN.DEVOLUCAO_CLIENTE_NOTA DN, KORVEL_MAT.NOTA_SAIDA NS",
        " WHERE NE.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA",
        "   AND E.CODIGO_EMPRESA = NE.CODIGO_EMPRESA",
        "   AND CL.CODIGO_CLIENTE(+) = NE.CODIGO_CLIENTE",
        "   AND DC.SEQUENCIAL_NOTA_ENTRADA = NE.SEQUENCIAL_NOTA_ENTRADA",
        "   AND DN.ID_DEVOLUCAO_CLIENTE = DC.ID_DEVOLUCAO_CLIENTE",
        "   AND NS.SEQUENCIAL_NOTA_SAIDA = DN.SEQUENCIAL_NOTA_SAIDA",
        " ORDER BY NS.NOTA_SAIDA",
    };
}

// Collects the note lines for the additional text of an invoice. Each branch of the UNION tests
// :TIPO, so one statement serves several document kinds and only the branches for the given kind
// return rows. :SEQUENCIAL_NOTA is therefore an outgoing invoice for 'F', 'A' and 'DE' but an
// entry for 'DS' and 'FE'. A new branch must test the kind as well, or it would read a key of the
// wrong table, and must return a single text column.
QStringList Q_infCpl()
{
    // The observations of the ICMS groups of an invoice's products, for its order category and
    // the region of its client's state: of the outgoing invoice itself, or, for a client's
    // return, of the sales it returns.
    auto grupos = [](const QString& tipos, const QString& vendas) {
        // tipos is a ready list of quoted kinds and vendas goes inside IN, so it may be one
        // parameter or a whole subselect. A note is found when product group, order category and
        // destination region all match; groups with an empty note are left out. Line breaks are
        // removed because the text ends up in a one-line record.
        return QStringList{
            "SELECT TRIM(REPLACE(REPLACE(IG.OBSERVACAO, CHR(13), ''), CHR(10), '')) OBSERVACAO",
            "  FROM KORVEL_MAT.NOTA_SAIDA NS, KORVEL_VEN.ITEM_SAIDA_PRODUTO ISP, KORVEL_VEN.PRODUTO PR, KORVEL_FIN.CLIENTE CL,",
            "       KORVEL_MAT.ESTADO UF, KORVEL_VEN.ITEM_GRUPO_ICMS IG",
            " WHERE :TIPO IN (" + tipos + ")",
            "   AND NS.SEQUENCIAL_NOTA_SAIDA IN (" + vendas + ")",
            "   AND ISP.SEQUENCIAL_NOTA_SAIDA = NS.SEQUENCIAL_NOTA_SAIDA",
            "   AND PR.CODIGO_PRODUTO = ISP.CODIGO_PRODUTO",
            "   AND CL.CODIGO_CLIENTE = NS.CODIGO_CLIENTE",
            "   AND UF.UF = CL.UF",
            "   AND IG.SEQUENCIAL_GRUPO_ICMS = PR.SEQUENCIAL_GRUPO_ICMS",
            "   AND IG.SEQUENCIAL_CATEGORIA_PEDIDO = NS.SEQUENCIAL_CATEGORIA_PEDIDO",
            "   AND IG.DESTINO = UF.CODIGO_REGIAO_UF",
            "   AND TRIM(IG.OBSERVACAO) IS NOT NULL",
        };
    };
    // For these three kinds the invoice being written is the outgoing invoice, so its key is used
    // directly.
    QStringList sql = grupos(QStringLiteral("'F', 'A', 'DE'"), QStringLiteral(":SEQUENCIAL_NOTA"));
    // UNION instead of UNION ALL matters here: ten products of the same ICMS group yield the same
    // note ten times, and it should be written once.
    sql << " UNION";
    // For a client's return the parameter is the entry, so the notes are looked up through the
    // sales listed on the return. A return of two sales under the same rule still gives the note
    // once.
    sql << grupos(QStringLiteral("'DS'"), QStringLiteral("SELECT DN.SEQUENCIAL_NOTA_SAIDA FROM KORVEL_VEN.DEVOLUCAO_CLIENTE DC, KORVEL_VEN.DEVOLUCAO_CLIENTE_NOTA DN"
                                                         " WHERE DC.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA"
                                                         " AND DN.ID_DEVOLUCAO_CLIENTE = DC.ID_DEVOLUCAO_CLIENTE"));
    // A sale to a public body: the ICMS the client does not pay, over the products' reduced bases.
    sql << " UNION"
        << "SELECT 'VALOR DO ICMS DESCONTADO R$ ' || TRANSLATE(TO_CHAR(ROUND(SUM(ROUND((ROUND(ISP.BASE_CALCULO_ICMS - ISP.BASE_CALCULO_ICMS"
           " * NVL(ISP.REDUCAO_BASE_ICMS, 0) / 100, 2)) * ISP.ALIQUOTA_ICMS_NFE / 100, 2)), 2), '999,999.99'), ',.', '.,') OBSERVACAO"
        << "  FROM KORVEL_MAT.NOTA_SAIDA NS, KORVEL_VEN.CATEGORIA_PEDIDO CP, KORVEL_VEN.ITEM_SAIDA_PRODUTO ISP"
        << " WHERE :TIPO = 'F'"
        << "   AND NS.SEQUENCIAL_NOTA_SAIDA = :SEQUENCIAL_NOTA"
        << "   AND CP.SEQUENCIAL_CATEGORIA_PEDIDO = NS.SEQUENCIAL_CATEGORIA_PEDIDO"
        << "   AND CP.VENDA_ORGAO_PUBLICO = 1"
        << "   AND ISP.SEQUENCIAL_NOTA_SAIDA = NS.SEQUENCIAL_NOTA_SAIDA"
        << "HAVING SUM(ROUND((ROUND(ISP.BASE_CALCULO_ICMS - ISP.BASE_CALCULO_ICMS * NVL(ISP.REDUCAO_BASE_ICMS, 0) / 100, 2))"
           " * ISP.ALIQUOTA_ICMS_NFE / 100, 2)) IS NOT NULL";
    // Where the category neither taxes the freight nor is a casings sale: each ICMS, PIS and
    // COFINS tax row of the products, with its nature, base, tax and rate.
    const QString digitosNatureza = QStringLiteral("REPLACE(TS.CODIGO_NATUREZA_OPERACAO, '.', '')");
    // One line per tax row, for example 'Nat. Op.: 5101 Base Calc. Prod.: 1.000,00 Valor ICMS
    // Prod.: 180,00 Aliq.: 18,00 ; '. Natures longer than four digits get their point back before
    // the fifth: 5.101.1 is first 51011, then 5101.1, while 5.101 is written 5101. COFINS is the
    // DECODE's default, which holds only because the WHERE admits just the types 1, 3 and 4.
    // Another type added there would need its own name in the DECODE.
    sql << " UNION"
        << "SELECT DISTINCT 'Nat. Op.: ' || CASE WHEN LENGTH(" + digitosNatureza + ") > 4 THEN SUBSTR(" + digitosNatureza + ", 1, 4) || '.' || SUBSTR("
               + digitosNatureza + ", 5, 1) ELSE " + digitosNatureza + " END"
        << "       || ' Base Calc. Prod.: ' || " + brasileiro(QStringLiteral("TS.BASE_CALCULO"))
        << "       || ' Valor ' || DECODE(TS.CODIGO_TIPO_IMPOSTO, 1, 'ICMS', 3, 'PIS', 'COFINS') || ' Prod.: ' || " + brasileiro(QStringLiteral("TS.IMPOSTO_DEBITADO"))
        << "       || ' Aliq.: ' || " + brasileiro(QStringLiteral("TS.ALIQUOTA"))
        << "       || ' ' || SUBSTR(REPLACE(REPLACE(TS.OBSERVACOES, CHR(13), ''), CHR(10), ''), 1, 20) || '; ' OBSERVACAO"
        << "  FROM KORVEL_MAT.NOTA_SAIDA NS, KORVEL_VEN.CATEGORIA_PEDIDO CP, KORVEL_FIS.TRIBUTACAO_SAIDA TS"
        << " WHERE :TIPO IN ('F', 'A')"
        << "   AND NS.SEQUENCIAL_NOTA_SAIDA = :SEQUENCIAL_NOTA"
        << "   AND CP.SEQUENCIAL_CATEGORIA_PEDIDO = NS.SEQUENCIAL_CATEGORIA_PEDIDO"
        << "   AND NVL(CP.CALCULA_ICMS_SOBRE_FRETE, 0) = 0"
        << "   AND NVL(CP.CATEGORIA_SEROSA, 0) = 0"
        << "   AND TS.SEQUENCIAL_NOTA_SAIDA = NS.SEQUENCIAL_NOTA_SAIDA"
        << "   AND TS.CODIGO_TIPO_IMPOSTO IN (1, 3, 4)"
        << "   AND TS.TIPO_TRIBUTACAO = 1";
    // A cattle entry: the notes of the ICMS group the company's cattle parameters name, for the
    // entry's operation nature.
    sql << " UNION"
        << "SELECT DISTINCT REPLACE(REPLACE(IG.OBSERVACAO, CHR(13), ''), CHR(10), '') || '; ' OBSERVACAO"
        << "  FROM KORVEL_MAT.NOTA_ENTRADA NE, KORVEL_PEC.PARAMETROS PP, KORVEL_VEN.ITEM_GRUPO_ICMS IG"
        << " WHERE :TIPO = 'FE'"
        << "   AND NE.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA"
        << "   AND PP.CODIGO_EMPRESA = NE.CODIGO_EMPRESA"
        << "   AND IG.SEQUENCIAL_GRUPO_ICMS = PP.SEQUENCIAL_GRUPO_ICMS"
        << "   AND IG.CODIGO_NATUREZA_OPERACAO = KORVEL_MAT.NATUREZA_DEVOLUCAO(NE.SEQUENCIAL_NOTA_ENTRADA)";
    // The sort applies to the whole UNION and must be its last line. It is given by position and
    // orders the notes alphabetically, so the same invoice yields its notes in the same order on
    // each run.
    sql << " ORDER BY 1";
    return sql;
}

// Number, series and counterpart of one entry whose counterpart is a client. The three column
// names are the same in the other selection queries, so their results can be read alike.
QStringList SelecaoNotaEntradaCliente()
{
    // Number 123 becomes '000000123' and series '1' becomes '001'. The client is an outer join, so
    // an entry without one is still found, with just ' - ' as its counterpart. Code and name
    // together are cut at 40 characters.
    return {
        "SELECT TO_CHAR(NE.NOTA_ENTRADA, 'FM000000000') NUMERO, LPAD(NE.SERIE, 3, '0') SERIE,",
        "       SUBSTR(TO_CHAR(CL.CODIGO_CLIENTE) || ' - ' || CL.RAZAO_SOCIAL, 1, 40) DESTINATARIO",
        "  FROM KORVEL_MAT.NOTA_ENTRADA NE, KORVEL_FIN.CLIENTE CL",
        " WHERE NE.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA",
        "   AND CL.CODIGO_CLIENTE(+) = NE.CODIGO_CLIENTE",
    };
}

// Stores the substitute's registration in the NF-e record. It is a PL/SQL block to be executed,
// not a query to be opened.
QStringList AtualizaInscricaoSubstituto()
{
    // MAX keeps the subselect to one value when several entries share the NF-e id; with no such
    // entry it gives NULL, and the column is overwritten with NULL. The COMMIT ends the
    // transaction of the session it runs in, so any other pending change of that session becomes
    // permanent too. The same parameter name serves the lookup and the row to update.
    return {
        "BEGIN",
        "  UPDATE KORVEL_NFE.NOTA_FISCAL",
        "     SET INSCRICAO_SUBST_TRIBUTARIO = (SELECT MAX(KORVEL_MAT.PKG_NOTA_ENTRADA.BUSCA_INSCRICAO(NE.SEQUENCIAL_NOTA_ENTRADA))",
        "                                         FROM KORVEL_MAT.NOTA_ENTRADA NE WHERE NE.ID_NOTA_FISCAL = :ID_NOTA_FISCAL)",
        "   WHERE ID_NOTA_FISCAL = :ID_NOTA_FISCAL;",
        "  COMMIT;",
        "END;",
    };
}

// The identification and issuer columns over an outgoing invoice NS: the entry's, read from the
// outgoing table, issued as an exit.
QStringList colunasIdentificacaoSaida()
{
    // Starts from the entry's columns, with S as the key letter, and turns them into an outgoing
    // invoice's by replacing text. The order of the replacements matters: the special cases must
    // run while the NE. names are still there.
    QStringList sql = colunasIdentificacao(QStringLiteral("S"));
    // This has to come first. Its search text contains NE.SEQUENCIAL_NOTA_ENTRADA, so after the
    // next replacement it would no longer match, and the entry's CFOP function would stay in the
    // statement and be given an outgoing key.
    sql.replaceInStrings(QStringLiteral("KORVEL_MAT.CONCATENA_CFOP_ENTRADA(NE.SEQUENCIAL_NOTA_ENTRADA)"),
                         QStringLiteral("KORVEL_VEN.CONCATENA_CFOP_SAIDA(NS.SEQUENCIAL_NOTA_SAIDA)"));
    // Covers the sequence column itself and both access key calls, while the alias SEQUENCIAL_NOTA
    // after it stays, so header rows of both directions offer the same key name.
    sql.replaceInStrings(QStringLiteral("NE.SEQUENCIAL_NOTA_ENTRADA"), QStringLiteral("NS.SEQUENCIAL_NOTA_SAIDA"));
    // The invoice number column is named differently in the outgoing table, so it cannot be left
    // to the general rename below.
    sql.replaceInStrings(QStringLiteral("NE.NOTA_ENTRADA"), QStringLiteral("NS.NOTA_SAIDA"));
    // The entry date becomes the exit date under the unchanged alias "dSaiEnt"; the issue date has
    // the same name in both tables and waits for the next line.
    sql.replaceInStrings(QStringLiteral("NE.DATA_ENTRADA"), QStringLiteral("NS.DATA_SAIDA"));
    // The catch-all for columns with equal names in both tables: company, NF-e id, series and
    // issue date. It replaces the characters NE. wherever they occur, so a table alias ending in
    // NE added to the shared columns would be damaged by it.
    sql.replaceInStrings(QStringLiteral("NE."), QStringLiteral("NS."));
    // The alias is part of the search text because '0' alone also occurs in other columns, such as
    // "indPag" and the padding of the numbers. An exit is written as '1'.
    sql.replaceInStrings(QStringLiteral("'0' \"tpNF\""), QStringLiteral("'1' \"tpNF\""));
    // The model is fixed because an outgoing query such as Q_NF_DevolucaoEntrada has no MD table
    // in its FROM; leaving the reference would make the statement invalid.
    sql.replaceInStrings(QStringLiteral("NVL(MD.CODIGO, '55') \"mod\""), QStringLiteral("'55' \"mod\""));
    return sql;
}

// The totals of an outgoing invoice, under the same aliases and in the same order as
// colunasTotais, so the totals record does not depend on the direction.
QStringList colunasTotaisSaida()
{
    // The closing half of NVL(TO_CHAR(...)): format, bracket, blank for NULL, bracket. Each use
    // below must have opened both calls before its expression.
    const QString dinheiro = QStringLiteral(", 'FM9999999999990.00'), ' ')");
    // The taxes are those debited on the sale, where an entry adds up those credited. PIS is type
    // 3 and COFINS type 4. IPI comes from the invoice's own column, and the discount is its value,
    // not its rate. As for entries, freight disappears only when the parameter is exactly 0.
    return {
        "       NVL(TO_CHAR(KORVEL_FIS.BASE_ICMS(NS.SEQUENCIAL_NOTA_SAIDA)" + dinheiro + " \"vBC_ICMS\",",
        "       NVL(TO_CHAR(KORVEL_FIS.VALOR_ICMS(NS.SEQUENCIAL_NOTA_SAIDA)" + dinheiro + " \"vICMS\",",
        "       NVL(TO_CHAR(KORVEL_FIS.BASE_ICMS_SUBSTITUICAO(NS.SEQUENCIAL_NOTA_SAIDA)" + dinheiro + " \"vBCST_ICMS\",",
        "       NVL(TO_CHAR(KORVEL_FIS.VALOR_ICMS_SUBSTITUICAO(NS.SEQUENCIAL_NOTA_SAIDA)" + dinheiro + " \"vST\",",
        "       NVL(TO_CHAR(NS.TOTAL_PRODUTOS" + dinheiro + " \"vProd\",",
        "       CASE WHEN P.EXIBE_VALOR_FRETE_NFE = 0 THEN ' ' ELSE NVL(TO_CHAR(NS.FRETE" + dinheiro + " END \"vFrete\",",
        "       ' ' \"vSeg\",",
        "       NVL(TO_CHAR(NS.DESCONTO_VALOR" + dinheiro + " \"vDesc\",",
        "       ' ' \"vII\",",
        "       NVL(TO_CHAR(NS.VALOR_IPI" + dinheiro + " \"vIPI\",",
        "       NVL(TO_CHAR((SELECT SUM(TS.IMPOSTO_DEBITADO) FROM KORVEL_FIS.TRIBUTACAO_SAIDA TS",
        "                     WHERE TS.SEQUENCIAL_NOTA_SAIDA = NS.SEQUENCIAL_NOTA_SAIDA AND TS.CODIGO_TIPO_IMPOSTO = 3)" + dinheiro + " \"vPIS\",",
        "       NVL(TO_CHAR((SELECT SUM(TS.IMPOSTO_DEBITADO) FROM KORVEL_FIS.TRIBUTACAO_SAIDA TS",
        "                     WHERE TS.SEQUENCIAL_NOTA_SAIDA = NS.SEQUENCIAL_NOTA_SAIDA AND TS.CODIGO_TIPO_IMPOSTO = 4)" + dinheiro + " \"vCOFINS\",",
        "       NVL(TO_CHAR(NS.DESPESAS_ACESSORIAS" + dinheiro + " \"vOutro\",",
        "       NVL(TO_CHAR(NS.VALOR_TOTAL" + dinheiro + " \"vNF\",",
    };
}

// Builds the transporter columns for queries where a carrier may be entered by name only. frete is
// the alias that holds TIPO_FRETE, parte the alias of the client or supplier, semCgc the condition
// for a carrier without a tax number, and aposIsento a text set just before the default of the
// registration's DECODE. The query must also offer the aliases E, TRANS and ENT_TRANS.
QStringList colunasTransportador(const QString& frete, const QString& parte, const QString& semCgc, const QString& aposIsento)
{
    // Takes three expressions for the same fact, from the other party, from the company and from
    // the transporter, and returns the CASE that picks one. Using it for each column keeps name,
    // address and tax number from the same source.
    auto transp = [&](const QString& daParte, const QString& empresa, const QString& proprio) {
        // Freight 'F' picks the party and 'C' the company, but only for a carrier without a tax
        // number; with another freight type the transporter's own data stay. semCgc is pasted in
        // without brackets before an AND, so a condition containing OR would have to bring its
        // own.
        return "CASE WHEN " + semCgc + " AND " + frete + ".TIPO_FRETE = 'F' THEN " + daParte + " WHEN " + semCgc + " AND " + frete
               + ".TIPO_FRETE = 'C' THEN " + empresa + " ELSE " + proprio + " END";
    };
    // The dot is added once here. The table behind parte must have the client's column names, such
    // as RAZAO_SOCIAL, TIPO_PESSOA and CGC, as the supplier table does.
    const QString p = parte + QLatin1Char('.');
    // The party's and the transporter's registration is taken only for type 'J'; a DECODE without
    // a default gives NULL for others, which later becomes a blank. The company's is taken without
    // a test.
    const QString ieTransp = transp("DECODE(" + p + "TIPO_PESSOA, 'J', KORVEL.COMPLETAR_IE(" + p + "INSCRICAO_ESTADUAL, " + p + "UF, " + p + "TIPO_PESSOA))",
                                    "KORVEL.COMPLETAR_IE(E.INSCRICAO_ESTADUAL, E.UF, E.TIPO_PESSOA)",
                                    "DECODE(ENT_TRANS.TIPO_ENTIDADE, 'J', KORVEL.COMPLETAR_IE(TRANS.INSCRICAO_ESTADUAL, TRANS.UF, ENT_TRANS.TIPO_ENTIDADE))");
    // The registration expression is pasted twice, once to be compared with 'ISENTO' and once as
    // the result, so an exempt carrier gets a blank and others their number. The tax number
    // carries its record tag. For example, a carrier without a number, freight 'F' and a client of
    // type 'J' gives 'X04|' and the client's 14 digits; a client of another type gives 'X05|' and
    // 11 digits. With freight 'C' it is the company's CNPJ.
    return {
        "       DECODE(" + frete + ".TIPO_FRETE, 'C', '0', '1') \"modFrete\",",
        "       NVL(TRIM(" + transp(p + "RAZAO_SOCIAL", "E.RAZAO_SOCIAL", "TRANS.RAZAO_SOCIAL") + "), ' ') \"xNome_TRANS\",",
        "       NVL(DECODE(" + ieTransp + ", 'ISENTO', ' '," + aposIsento + ieTransp + "), ' ') \"IE_TRANS\",",
        "       NVL(TRIM(" + transp(p + "ENDERECO || ' ' || " + p + "NUMERO", "E.ENDERECO || ' ' || E.NUMERO", "TRANS.ENDERECO || ' ' || TRANS.NUMERO")
            + "), ' ') \"xEnder_TRANS\",",
        "       NVL(" + transp(p + "UF", "E.UF", "TRANS.UF") + ", ' ') \"UF_TRANS\",",
        "       NVL(TRIM(" + transp(p + "CIDADE", "E.CIDADE", "TRANS.CIDADE") + "), ' ') \"xMun_TRANS\",",
        "       "
            + transp("DECODE(" + p + "TIPO_PESSOA, 'J', 'X04|' || LPAD(KORVEL.SO_NUMERO(" + p + "CGC), 14, '0'), 'X05|' || LPAD(KORVEL.SO_NUMERO(" + p
                         + "CGC), 11, '0'))",
                     "'X04|' || LPAD(KORVEL.SO_NUMERO(E.CGC), 14, '0')",
                     "DECODE(ENT_TRANS.TIPO_ENTIDADE, 'J', 'X04|' || LPAD(KORVEL.SO_NUMERO(TRANS.CGC), 14, '0'),"
                     " 'X05|' || LPAD(KORVEL.SO_NUMERO(ENT_TRANS.CPF_CNPJ), 11, '0'))")
            + " \"CPF_CNPJ_TRANS\",",
    };
}

// Net and gross weight for an outgoing document; registro is the alias of the table that holds the
// weights, which can differ from the invoice itself.
QStringList colunasPesoSaida(const QString& registro)
{
    // The exit has its own display parameter, separate from the one for entries. The company's
    // decimals set only the rounding, three when none are given; three places are printed either
    // way, so 4.5 is written 4.500. The list ends in a comma for the columns that follow.
    return {
        "       CASE WHEN P.EXIBE_PESO_NFE_SAIDA = 0 THEN ' '",
        "            ELSE NVL(TO_CHAR(ROUND(" + registro + ".PESO_LIQUIDO, NVL(P.CASA_DECIMAL_PESO_NFE, 3)), 'FM9999999999990.000'), ' ') END \"pesoL\",",
        "       CASE WHEN P.EXIBE_PESO_NFE_SAIDA = 0 THEN ' '",
        "            ELSE NVL(TO_CHAR(ROUND(" + registro + ".PESO_BRUTO, NVL(P.CASA_DECIMAL_PESO_NFE, 3)), 'FM9999999999990.000'), ' ') END \"pesoB\",",
    };
}

// Header query for goods the company returns to a supplier. The document is an outgoing invoice,
// so the identification and totals are the exit versions, while carrier, plate, volumes and
// weights come from the return record ND.
QStringList Q_NF_DevolucaoEntrada()
{
    // The carrier of the return record; one named without a tax number stands for the supplier
    // (freight "F") or for the company itself (freight "C").
    const QString semCgc = QStringLiteral("TRANS.SEQUENCIAL_TRANSPORTADORA IS NOT NULL AND TRIM(KORVEL.SO_NUMERO(TRANS.CGC)) IS NULL");
    // Tests the cattle property's key, because the table is outer-joined and its key is NULL
    // exactly when the invoice names none.
    const QString temPropriedade = QStringLiteral("PR.ID_PROPRIEDADE_RURAL IS NOT NULL");
    // The list opens the SELECT with the NS names, so the FROM below must call the outgoing
    // invoice NS and the company's parameters P.
    QStringList sql = colunasIdentificacaoSaida();
    // The carrier condition also asks for a transporter record, since TRANS is an outer join here:
    // without that test, a return with no carrier would look like one lacking a tax number and
    // would be given the supplier's data. Address and CEP are searched in the same order, cattle
    // property, agricultural property, supplier, and the city is found from that CEP, so the parts
    // belong together. An empty district is written '-'. An invoice without a return record or
    // without tax rows gives no header.
    sql << colunasTotaisSaida()
        << colunasTransportador(QStringLiteral("ND"), QStringLiteral("F"), semCgc, QStringLiteral(" "))
        << "       NVL(REPLACE(REPLACE(ND.PLACA_VEICULO, ' ', ''), '-', ''), ' ') \"placa\","
        << "       NVL(ND.UF_PLACA, ' ') \"UF_placa\","
        << "       ' ' \"RNTC\","
        << "       NVL(TO_CHAR(ND.QUANTIDADE_VOLUME), ' ') \"qVol\","
        << "       NVL(TRIM(ND.ESPECIE_VOLUME), ' ') \"esp\","
        << "       ' ' \"marca\","
        << "       ' ' \"nVol\","
        << colunasPesoSaida(QStringLiteral("ND"))
        << "       TRIM(SUBSTR(REPLACE(REPLACE(NS.OBSERVACOES, CHR(13), ''), CHR(10), ''), 1, 255)) \"infAdFisco\","
        << "       TRIM(REPLACE(REPLACE(TRIM(NS.OBSERVACOES_CORPO) || '. ' || TRIM(NS.OBSERVACOES_ADICIONAIS) || '.', CHR(13), ''), CHR(10), '')) \"infCpl\","
        // The supplier the goods go back to, at its cattle or agricultural property when the
        // invoice names one.
        << "       NVL(TRIM(SUBSTR(F.RAZAO_SOCIAL, 1, 60)), ' ') \"xNomedest\","
        << "       NVL(CASE WHEN " + temPropriedade + " THEN KORVEL.COMPLETAR_IE(PR.INSCRICAO_PRODUTOR, CIDF.UF, 'P')"
        << "                ELSE KORVEL.COMPLETAR_IE(NVL(AG.INSCRICAO_ESTADUAL, F.INSCRICAO_ESTADUAL), CIDF.UF, F.TIPO_PESSOA) END, ' ') \"IEdest\","
        << "       ' ' \"ISUF\","
        << "       DECODE(F.TIPO_PESSOA, 'J', '02', '03') \"TAG_E02_03\","
        << "       LPAD(KORVEL.SO_NUMERO(F.CGC), DECODE(F.TIPO_PESSOA, 'J', 14, 11), '0') \"CNPJdest\","
        << "       NVL(TRIM(NVL(PR.ENDERECO, NVL(AG.ENDERECO, F.ENDERECO))), ' ') \"xLgrdest\","
        << "       CASE WHEN TRIM(NVL(PR.ENDERECO, AG.ENDERECO)) IS NULL THEN NVL(TRIM(F.NUMERO), 'SN') ELSE 'SN' END \"nrodest\","
        << "       ' ' \"xCpldest\","
        << "       NVL(TRIM(NVL(PR.BAIRRO, AG.COMPLEMENTO)), '-') \"xBairrodest\","
        << "       NVL(CIDF.CODIGO_MUNICIPIO_IBGE, ' ') \"cMundest\","
        << "       NVL(INITCAP(TRIM(CASE WHEN " + temPropriedade + " THEN CIDF.DESCRICAO ELSE F.CIDADE END)), ' ') \"xMundest\","
        << "       NVL(NVL(CIDF.UF, F.UF), ' ') \"UFdest\","
        << "       NVL(REPLACE(NVL(PR.CEP, NVL(AG.CEP, F.CEP)), '-', ''), ' ') \"CEPdest\","
        << "       '1058' \"cPaisdest\","
        << "       'BRASIL' \"xPaisdest\","
        << "       " + telefone(QStringLiteral("F.FONE")) + " \"fonedest\""
        << "  FROM KORVEL_MAT.NOTA_SAIDA NS, KORVEL_FIS.EMPRESA E, KORVEL_FIN.CEP CEP, KORVEL_FIN.CIDADE CID,"
        << "       KORVEL_MAT.FORNECEDOR F, KORVEL_PEC.PROPRIEDADE_RURAL PR, KORVEL_AGR.PROPRIEDADE_RURAL AG,"
        << "       KORVEL_FIN.CEP CEPF, KORVEL_FIN.CIDADE CIDF, KORVEL_MAT.NOTA_DEVOLUCAO ND,"
        << "       KORVEL_VEN.TRANSPORTADORA TRANS, KORVEL_VEN.ENTIDADE ENT_TRANS, KORVEL_VEN.PARAMETROS P"
        << " WHERE NS.SEQUENCIAL_NOTA_SAIDA IN (SELECT NUMERO FROM KORVEL.CLAUSULA_IN WHERE CHAVE = 1)"
        << "   AND E.CODIGO_EMPRESA = NS.CODIGO_EMPRESA"
        << "   AND CEP.CEP = E.CEP"
        << "   AND CID.CODIGO_CIDADE = CEP.CODIGO_CIDADE"
        << "   AND F.CODIGO_FORNECEDOR = NS.CODIGO_FORNECEDOR"
        << "   AND PR.ID_PROPRIEDADE_RURAL(+) = NS.ID_PROPRIEDADE_RURAL"
        << "   AND AG.ID_PROPRIEDADE_RURAL(+) = NS.ID_PROPRIEDADE_AGRICOLA"
        << "   AND CEPF.CEP = REPLACE(NVL(PR.CEP, NVL(AG.CEP, F.CEP)), '-', '')"
        << "   AND CIDF.CODIGO_CIDADE = CEPF.CODIGO_CIDADE"
        // The return record of the invoice (its first, should it have several).
        << "   AND ND.ID_NOTA_DEVOLUCAO = (SELECT MIN(D.ID_NOTA_DEVOLUCAO) FROM KORVEL_MAT.NOTA_DEVOLUCAO D"
        << "                                WHERE D.SEQUENCIAL_NOTA_SAIDA = NS.SEQUENCIAL_NOTA_SAIDA)"
        << "   AND TRANS.SEQUENCIAL_TRANSPORTADORA(+) = ND.SEQUENCIAL_TRANSPORTADORA"
        << "   AND ENT_TRANS.ID_ENTIDADE(+) = TRANS.ID_ENTIDADE"
        << "   AND EXISTS (SELECT 1 FROM KORVEL_FIS.TRIBUTACAO_SAIDA TS WHERE TS.SEQUENCIAL_NOTA_SAIDA = NS.SEQUENCIAL_NOTA_SAIDA)"
        << "   AND P.CODIGO_EMPRESA = NS.CODIGO_EMPRESA"
        << " ORDER BY NS.NOTA_SAIDA";
    return sql;
}

// Item query for a return to a supplier. Cattle and materials are kept in two item tables, so it
// joins two halves with the same columns and adds PARTE and ITEM to put them in order.
QStringList Q_NFItem_DevolucaoEntrada()
{
    // Cattle items first, then materials; each part in the order it was entered.
    const QString baseNota = QStringLiteral("KORVEL_FIS.VALOR_ICMS(ND.SEQUENCIAL_NOTA_SAIDA)");
    // The tags are worked out once, over both halves, from the aliases they share.
    QStringList sql = colunasTags();
    // An extra level is needed so that the sort can cover the united rows. Item ids come from two
    // tables and may overlap; sorting by PARTE first keeps the halves apart.
    sql << "SELECT * FROM (";
    // Cattle items have no material code, so one is made from the nature of the return: 5.201
    // gives 'CFOP5201'. The "CFOP" column takes the highest nature of the invoice's tax rows
    // instead, as a subselect, so that several tax rows do not repeat the item. The amount is the
    // stored one, where the material half multiplies quantity by unit value. Column names of the
    // united result come from this half.
    sql << "SELECT 1 PARTE, T.ID_ITEM_NOTA_DEVOLUCAO ITEM, ' ' \"infAdProd\","
        << "       'CFOP' || LPAD(REPLACE(ND.CODIGO_NATUREZA_OPERACAO, '.', ''), 4, '0') \"cProd\","
        << "       ' ' \"cEAN\","
        << "       NVL(TRIM(SUBSTR(REPLACE(REPLACE(T.DESCRICAO, CHR(13), ''), CHR(10), ''), 1, 120)), ' ') \"xProd\","
        << "       ' ' \"NCM\", ' ' \"EX_TIPI\", ' ' \"genero\","
        << "       NVL((SELECT REPLACE(MAX(TS.CODIGO_NATUREZA_OPERACAO), '.', '') FROM KORVEL_FIS.TRIBUTACAO_SAIDA TS"
        << "             WHERE TS.SEQUENCIAL_NOTA_SAIDA = ND.SEQUENCIAL_NOTA_SAIDA), ' ') \"CFOP\","
        << "       NVL(TRIM(T.CODIGO_UNIDADE_MEDIDA), ' ') \"uCom\","
        << "       NVL(TO_CHAR(T.QUANTIDADE, 'FM999999999990.0000'), ' ') \"qCom\","
        << "       NVL(TO_CHAR(T.VALOR_UNITARIO, 'FM99999999990.0000'), ' ') \"vUnCom\","
        << "       NVL(TO_CHAR(T.VALOR_TOTAL, 'FM9999999999990.00'), ' ') \"vProd\","
        << "       ' ' \"cEANtrib\","
        << "       NVL(TRIM(T.CODIGO_UNIDADE_MEDIDA), ' ') \"uTrib\","
        << "       NVL(TO_CHAR(T.QUANTIDADE, 'FM999999999990.0000'), ' ') \"qTrib\","
        << "       NVL(TO_CHAR(T.VALOR_UNITARIO, 'FM99999999990.0000'), ' ') \"vUnTrib\","
        << "       ' ' \"vFrete\", ' ' \"vSeg\", ' ' \"vDesc\",";
    // T is the cattle item table in this half; it needs the same tax column names as the material
    // item table, because both go through this function.
    sql << colunasImpostosDevolucao(baseNota, QStringLiteral("T.QUANTIDADE"), QStringLiteral("T.QUANTIDADE"));
    // An item is tied to its entry by both the return's id and the entry's key. With the id alone,
    // a return covering two entries would list each item twice.
    sql << "  FROM KORVEL_MAT.NOTA_DEVOLUCAO ND, KORVEL_MAT.ENTRADA_NOTA_DEVOLUCAO EN, KORVEL_PEC.ITEM_NOTA_DEVOLUCAO T, KORVEL.CONFIG_KORVEL C"
        << " WHERE ND.SEQUENCIAL_NOTA_SAIDA = :SEQUENCIAL_NOTA"
        << "   AND EN.ID_NOTA_DEVOLUCAO = ND.ID_NOTA_DEVOLUCAO"
        << "   AND T.ID_NOTA_DEVOLUCAO = EN.ID_NOTA_DEVOLUCAO"
        << "   AND T.SEQUENCIAL_NOTA_ENTRADA = EN.SEQUENCIAL_NOTA_ENTRADA"
        << " UNION ALL"
        << " SELECT 2 PARTE, T.ID_ITEM_NOTA_DEVOLUCAO ITEM, ' ' \"infAdProd\","
        << "       TRIM(TO_CHAR(M.CODIGO_MATERIAL)) \"cProd\","
        << "       ' ' \"cEAN\","
        << "       NVL(TRIM(SUBSTR(REPLACE(REPLACE(M.NOME, CHR(13), ''), CHR(10), ''), 1, 120)), ' ') \"xProd\","
        << "       ' ' \"NCM\", ' ' \"EX_TIPI\", ' ' \"genero\","
        << "       NVL(REPLACE(T.CODIGO_NATUREZA_OPERACAO, '.', ''), ' ') \"CFOP\","
        << "       NVL(TRIM(T.CODIGO_UNIDADE_DIGITADA), ' ') \"uCom\","
        << "       NVL(TO_CHAR(T.QUANTIDADE, 'FM999999999990.0000'), ' ') \"qCom\","
        << "       NVL(TO_CHAR(T.VALOR_UNITARIO, 'FM99999999990.0000'), ' ') \"vUnCom\","
        << "       NVL(TO_CHAR(ROUND(T.QUANTIDADE * T.VALOR_UNITARIO, 2), 'FM9999999999990.00'), ' ') \"vProd\","
        << "       ' ' \"cEANtrib\","
        << "       NVL(TRIM(T.CODIGO_UNIDADE_DIGITADA), ' ') \"uTrib\","
        << "       NVL(TO_CHAR(T.QUANTIDADE, 'FM999999999990.0000'), ' ') \"qTrib\","
        << "       NVL(TO_CHAR(T.VALOR_UNITARIO, 'FM99999999990.0000'), ' ') \"vUnTrib\","
        << "       ' ' \"vFrete\", ' ' \"vSeg\", ' ' \"vDesc\",";
    // The same call as in the first half. UNION ALL matches columns by position, so a column added
    // to one half must be added to the other in the same place.
    sql << colunasImpostosDevolucao(baseNota, QStringLiteral("T.QUANTIDADE"), QStringLiteral("T.QUANTIDADE"));
    // The joins repeat those of the cattle half, with the material added for its name and code.
    // Two brackets are closed at the end: the first ends the united rows before the sort, the
    // second ends X for the tags.
    sql << "  FROM KORVEL_MAT.NOTA_DEVOLUCAO ND, KORVEL_MAT.ENTRADA_NOTA_DEVOLUCAO EN, KORVEL_MAT.ITEM_NOTA_DEVOLUCAO T,"
        << "       KORVEL_MAT.MATERIAL M, KORVEL.CONFIG_KORVEL C"
        << " WHERE ND.SEQUENCIAL_NOTA_SAIDA = :SEQUENCIAL_NOTA"
        << "   AND EN.ID_NOTA_DEVOLUCAO = ND.ID_NOTA_DEVOLUCAO"
        << "   AND T.ID_NOTA_DEVOLUCAO = EN.ID_NOTA_DEVOLUCAO"
        << "   AND T.SEQUENCIAL_NOTA_ENTRADA = EN.SEQUENCIAL_NOTA_ENTRADA"
        << "   AND M.CODIGO_MATERIAL = T.CODIGO_MATERIAL"
        << ") ORDER BY PARTE, ITEM"
        << ") X";
    return sql;
}

// The entries a return to a supplier refers to, read for one outgoing invoice. Its reference
// columns carry the names used for the client's return, so both can be read through the same code.
QStringList Q_NF_ReferenciadasDevEntrada()
{
    // There is no "observacao" column here, unlike in the client's return, so code serving both
    // must not expect it. An entry without an access key gives NULL in "refNFe". The supplier is
    // optional and then leaves a blank state code, while the company is required. The year and
    // month come from the issue date of the entry, not of the return.
    return {
        "SELECT NE.CHAVE_ACESSO_NFE \"refNFe\",",
        "       NVL(KORVEL.CODIGO_UF_IBGE(F.UF), ' ') \"cUF\",",
        "       TO_CHAR(NE.DATA_EMISSAO, 'YYMM') \"AAMM\",",
        "       LPAD(KORVEL.SO_NUMERO(E.CGC), 14, '0') \"CNPJ\",",
        "       '01' \"mod\",",
        "       NVL(KORVEL.SO_NUMERO(NE.SERIE), '1') \"serie\",",
        "       TO_CHAR(NE.NOTA_ENTRADA) \"nNF\",",
        "       NE.ID_NOTA_FISCAL,",
        "       'D' \"tipo\"",
        "  FROM KORVEL_MAT.NOTA_DEVOLUCAO ND, KORVEL_MAT.ENTRADA_NOTA_DEVOLUCAO EN, KORVEL_MAT.NOTA_ENTRADA NE,",
        "       KORVEL_MAT.FORNECEDOR F, KORVEL_FIS.EMPRESA E",
        " WHERE ND.SEQUENCIAL_NOTA_SAIDA = :SEQUENCIAL_NOTA",
        "   AND EN.ID_NOTA_DEVOLUCAO = ND.ID_NOTA_DEVOLUCAO",
        "   AND NE.SEQUENCIAL_NOTA_ENTRADA = EN.SEQUENCIAL_NOTA_ENTRADA",
        "   AND F.CODIGO_FORNECEDOR(+) = NE.CODIGO_FORNECEDOR",
        "   AND E.CODIGO_EMPRESA = NE.CODIGO_EMPRESA",
        " ORDER BY NE.NOTA_ENTRADA",
    };
}

// The selection columns for an outgoing invoice whose counterpart is a supplier, as in a return of
// purchased goods.
QStringList SelecaoNotaSaidaFornecedor()
{
    // The zero padding to nine and three places is the same as for entries, so texts from either
    // source line up and compare alike. The outer join keeps an invoice without a supplier in the
    // list.
    return {
        "SELECT TO_CHAR(NS.NOTA_SAIDA, 'FM000000000') NUMERO, LPAD(NS.SERIE, 3, '0') SERIE,",
        "       SUBSTR(TO_CHAR(F.CODIGO_FORNECEDOR) || ' - ' || F.RAZAO_SOCIAL, 1, 40) DESTINATARIO",
        "  FROM KORVEL_MAT.NOTA_SAIDA NS, KORVEL_MAT.FORNECEDOR F",
        " WHERE NS.SEQUENCIAL_NOTA_SAIDA = :SEQUENCIAL_NOTA",
        "   AND F.CODIGO_FORNECEDOR(+) = NS.CODIGO_FORNECEDOR",
    };
}

// The selection columns for an entry that came from a supplier.
QStringList SelecaoNotaEntrada()
{
    // The entity is reached through the supplier, and both are outer joins, so the entry itself is
    // found in any case. The supplier's own code and name are preferred, and the joined text is
    // cut at 40 characters.
    return {
        "SELECT TO_CHAR(NE.NOTA_ENTRADA, 'FM000000000') NUMERO, LPAD(NE.SERIE, 3, '0') SERIE,",
        "       SUBSTR(NVL(TO_CHAR(F.CODIGO_FORNECEDOR), TO_CHAR(ENT.ID_ENTIDADE)) || ' - ' || NVL(F.RAZAO_SOCIAL, ENT.NOME), 1, 40) DESTINATARIO",
        "  FROM KORVEL_MAT.NOTA_ENTRADA NE, KORVEL_MAT.FORNECEDOR F, KORVEL_VEN.ENTIDADE ENT",
        " WHERE NE.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA",
        "   AND F.CODIGO_FORNECEDOR(+) = NE.CODIGO_FORNECEDOR",
        "   AND ENT.ID_ENTIDADE(+) = F.ID_ENTIDADE",
    };
}

// Header rows of the conference copy, read from the NF-e view and not from the invoice tables, so
// the copy shows what the NF-e records hold.
QStringList Q_Relatorio()
{
    // The notes come from CLAUSULA_IN under CHAVE 2, apart from the invoice keys under CHAVE 1,
    // because these are ids of another table. Codes are shifted to the printed ones: document type
    // 0 prints 2 and others 1; freight 0 prints 1 and 1 prints 2. The exit hour is the database's
    // time when the query runs, not a stored value. A payment form other than 0, 1 or 2 leaves the
    // description empty. The dates are texts in the view and are converted with an explicit mask.
    return {
        "SELECT V.*,",
        "       DECODE(V.TIPO_DOCUMENTO, 0, 2, 1) TIPO_NOTA,",
        "       LPAD(TO_CHAR(V.ID_NOTA), 8, '0') NOTA_SAIDA,",
        "       'FONE: ' || V.FONE_EMIT FONE_EMITENTE,",
        "       KORVEL.FORMATA_CNPJ(V.CNPJ_EMIT) CNPJ_EMITENTE,",
        "       KORVEL.FORMATA_CNPJ(V.CNPJ_TRANSP) CNPJ_TRANSPORTADOR,",
        "       KORVEL.FORMATA_CNPJ(V.CNPJ_DEST) CNPJ_DESTINATARIO,",
        "       'CEP: ' || V.CEP_EMIT || ' - ' || V.MUNICIPIO_EMIT || ' - ' || V.UF_EMIT ENDERECO_EMITENTE1,",
        "       V.LOGRADOURO_EMIT || ', ' || V.NUMERO_EMIT || ' - ' || V.BAIRRO_EMIT ENDERECO_EMITENTE2,",
        "       V.LOGRADOURO_DEST || ',' || V.NUMERO_DEST ENDERECO_DESTINATARIO,",
        "       TO_CHAR(SYSDATE, 'HH24:MI') HORA_SAIDA,",
        "       DECODE(V.FORMA_PAGAMENTO, 0, 'PAGAMENTO A VISTA', 1, 'PAGAMENTO A PRAZO', 2, 'OUTROS') DESCRICAO_FATURAMENTO,",
        "       TO_DATE(V.DATA_EMISSAO, 'YYYY-MM-DD') EMISSAO,",
        "       TO_DATE(V.DATA_SAIDA, 'YYYY-MM-DD') SAIDA,",
        "       DECODE(V.MODALIDADE_FRETE, 0, 1, 1, 2, V.MODALIDADE_FRETE) MODALIDADE_FRETES",
        "  FROM KORVEL_NFE.VW_NFE2 V",
        " WHERE V.ID_NOTA IN (SELECT NUMERO FROM KORVEL.CLAUSULA_IN WHERE CHAVE = 2)",
        " ORDER BY V.ID_NOTA",
    };
}

// The items of one note of the conference copy; :nota must be set from the current header before
// it is opened.
QStringList Q_RelatorioItens()
{
    // The unit value is text with a decimal point. It is changed to a comma before TO_NUMBER,
    // which has no mask here, so the session's decimal character must be a comma; with a point,
    // Oracle rejects '1,50' as an invalid number. The text column remains in I.* beside the
    // numeric one.
    return {
        "SELECT I.*, TO_NUMBER(REPLACE(I.VALOR_UNITARIO, '.', ',')) VALOR_UNITARIO_NUM",
        "  FROM KORVEL_NFE.VW_ITEM_NFE2 I",
        " WHERE I.ID_NOTA_FISCAL = :nota",
        " ORDER BY I.NUMERO_ITEM",
    };
}

// The instalments of one note for the conference copy, with the same parameter as the items.
QStringList Q_RelatorioFatura()
{
    // F.DVENC in the sort is the view's text column, not the converted date of the same name.
    // Year, month and day stand in that order, so sorting the text gives the order of the due
    // dates; equal dates are then ordered by NDUP.
    return {
        "SELECT F.NDUP, TO_DATE(F.DVENC, 'YYYY-MM-DD') DVENC, F.VDUP",
        "  FROM KORVEL_NFE.VW_FATURA2 F",
        " WHERE F.ID_NOTA_FISCAL = :nota",
        " ORDER BY F.DVENC, F.NDUP",
    };
}

} // namespace korvel::edoc::nfe_sql
