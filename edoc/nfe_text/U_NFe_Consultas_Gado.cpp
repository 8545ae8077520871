// The statements of the NF-e of a cattle purchase the company enters itself: the rancher as the
// recipient, the livestock lines and the settlement's ICMS of origin as items, the purchase
// order's receipts and weighings as transport, and the settlement's texts.
#include "edoc/nfe_text/nfe_consultas.h"
#include "edoc/nfe_text/nfe_consultas_comuns.h"

namespace korvel::edoc::nfe_sql {

namespace {

// The invoice's settlement (the first, should it have several) and its purchase order.
const QString kAcerto = QStringLiteral("(SELECT MIN(AN.ID_ACERTO) FROM KORVEL_PEC.ACERTO_NOTA_FISCAL AN"
                                       " WHERE AN.SEQUENCIAL_NOTA_ENTRADA = NE.SEQUENCIAL_NOTA_ENTRADA)");
// Both fragments read the alias NE, so they only work where NOTA_ENTRADA NE is in scope. For an
// invoice with no settlement the comparison with kAcerto is against NULL and matches nothing, so
// this is NULL too, and each filter on the order then finds no rows. The constants are built in
// the order they stand, so this one must stay below kAcerto and above kTransportadora.
const QString kOrdem = QStringLiteral("(SELECT AC.ID_ORDEM_COMPRA_GADO FROM KORVEL_PEC.ACERTO AC WHERE AC.ID_ACERTO = ") + kAcerto
                       + QStringLiteral(")");

// The column name is pasted into the text and not bound, so it has to be a fixed name from this
// code. The result is NULL when there is no settlement, which callers turn into 0 before
// comparing.
QString doAcerto(const QString& coluna)
{
    return "(SELECT AC." + coluna + " FROM KORVEL_PEC.ACERTO AC WHERE AC.ID_ACERTO = " + kAcerto + ")";
}

// A part of a text: its words when the condition holds, nothing otherwise.
QString parte(const QString& condicao, const QString& texto) { return "CASE WHEN " + condicao + " THEN " + texto + " END"; }

// The highest operation nature of the invoice's tax rows, as its digits.
const QString kNatureza = QStringLiteral("(SELECT REPLACE(MAX(TE.CODIGO_NATUREZA_OPERACAO), '.', '') FROM KORVEL_MAT.TRIBUTACAO_ENTRADA TE"
                                         " WHERE TE.SEQUENCIAL_NOTA_ENTRADA = NE.SEQUENCIAL_NOTA_ENTRADA)");

// The carrier of the purchase order's cattle receipts when they all name the same one, or the
// invoice's own carrier when it has no settlement.
const QString kTransportadora = QStringLiteral(
    "CASE WHEN " ) + kAcerto + QStringLiteral(" IS NULL THEN NE.SEQUENCIAL_TRANSPORTADORA"
    " ELSE (SELECT CASE WHEN COUNT(DISTINCT RG.SEQUENCIAL_TRANSPORTADORA) = 1 AND COUNT(*) = COUNT(RG.SEQUENCIAL_TRANSPORTADORA)"
    " THEN MAX(RG.SEQUENCIAL_TRANSPORTADORA) END"
    " FROM KORVEL_PEC.RECEBIMENTO_GADO RG WHERE RG.ID_ORDEM_COMPRA_GADO = ") + kOrdem + QStringLiteral(") END");

// The payment indicator of one set of days: none 2, all at sight 0, else 1.
QString indicador(const QString& dias, const QString& de)
{
    // The count has to be tested first, because SUM over no rows is NULL and would fall through to
    // 1. Two installments of 0 days give 0, days of 0 and 30 sum to 30 and give 1, and no rows
    // give 2. A missing number of days counts as 0. Having no GROUP BY, the query gives exactly
    // one value even over an empty set.
    return "(SELECT CASE WHEN COUNT(*) = 0 THEN 2 WHEN SUM(NVL(" + dias + ", 0)) = 0 THEN 0 ELSE 1 END " + de + ")";
}

} // namespace

// Builds the header statement as a list of text pieces whose order is the order of the SQL. The
// shared columns come first and a few are rewritten in place, then totals, transport, texts and
// recipient are appended, and FROM closes it. The invoice numbers must already be in
// KORVEL.CLAUSULA_IN under CHAVE 1 when the statement runs, otherwise it returns nothing.
QStringList Q_NF_FaturamentoEntrada()
{
    // Each replacement below looks for an exact run of characters within one string of the list.
    // If the shared helper words a column differently or splits it over two strings, nothing is
    // replaced and no error is raised, so both places have to change together. In the new natOp a
    // code such as 1.102 is written 1102 and followed by its name, while the lookup of the name
    // uses the code with its dot. Without tax rows the trimmed text is NULL and becomes a blank.
    QStringList sql = colunasIdentificacao(QStringLiteral("EG"));
    // The nature of the cattle entry is its highest tax row's with that nature's name.
    sql.replaceInStrings(QStringLiteral("NVL(SUBSTR(KORVEL_MAT.CONCATENA_CFOP_ENTRADA(NE.SEQUENCIAL_NOTA_ENTRADA), 1, 60), ' ') \"natOp\""),
                         "NVL(TRIM(" + kNatureza + " || ' ' || (SELECT NO.NOME FROM KORVEL_MAT.NATUREZA_OPERACAO NO"
                         " WHERE NO.CODIGO_NATUREZA_OPERACAO = (SELECT MAX(TE.CODIGO_NATUREZA_OPERACAO) FROM KORVEL_MAT.TRIBUTACAO_ENTRADA TE"
                         " WHERE TE.SEQUENCIAL_NOTA_ENTRADA = NE.SEQUENCIAL_NOTA_ENTRADA))), ' ') \"natOp\"");
    // Per settlement its payment forms' days; without settlement the payment condition's
    // installments. Settlements that disagree, or no carrier at all, make it "other".
    const QString porAcerto = indicador(QStringLiteral("FP.DIAS"),
                                        QStringLiteral("FROM KORVEL_PEC.ACERTO_FORMA_PAGAMENTO AFP, KORVEL_MAT.FORMA_PAGAMENTO FP"
                                                       " WHERE AFP.ID_ACERTO = AN2.ID_ACERTO AND FP.ID_FORMA_PAGAMENTO(+) = AFP.ID_FORMA_PAGAMENTO"));
    // This one depends on NE alone and can stand directly in the outer CASE. The expression before
    // it reads AN2, which exists only inside the subquery over the invoice's settlements, so it
    // cannot be moved out of there.
    const QString porCondicao = indicador(QStringLiteral("PC.QUANTIDADE_DIAS"),
                                          QStringLiteral("FROM KORVEL_VEN.PARCELA_CONDICAO PC"
                                                         " WHERE PC.CODIGO_CONDICAO_PAGAMENTO = NE.SEQUENCIAL_CONDICAO_PAGAMENTO"));
    // The order of the tests matters: a missing carrier decides before any payment is looked at.
    // With a settlement, the carrier is also missing when the receipts disagree or one names none,
    // so receipts naming 7, 7 and nothing give '2'. Unlike kAcerto, which takes the lowest id, the
    // last branch weighs all the invoice's settlements: indicators 1 and 1 give '1', 0 and 1 give
    // '2'. TO_CHAR keeps all branches text, as Oracle wants one type in a CASE.
    sql.replaceInStrings(QStringLiteral("'0' \"indPag\""),
                         "CASE WHEN (" + kTransportadora + ") IS NULL THEN '2'"
                         " WHEN " + kAcerto + " IS NULL THEN TO_CHAR(" + porCondicao + ")"
                         " ELSE (SELECT CASE WHEN COUNT(DISTINCT X.IND) = 1 THEN TO_CHAR(MAX(X.IND)) ELSE '2' END"
                         " FROM (SELECT " + porAcerto + " IND FROM KORVEL_PEC.ACERTO_NOTA_FISCAL AN2"
                         " WHERE AN2.SEQUENCIAL_NOTA_ENTRADA = NE.SEQUENCIAL_NOTA_ENTRADA) X) END \"indPag\"");
    // The FROM of this statement has no MD alias, so the shared expression has to go for the
    // statement to parse.
    sql.replaceInStrings(QStringLiteral("NVL(MD.CODIGO, '55') \"mod\""), QStringLiteral("'55' \"mod\""));
    // The issuer of a cattle entry writes no municipal registration.
    sql.replaceInStrings(QStringLiteral("NVL(TRIM(E.INSCRICAO_MUNICIPAL), ' ') \"IM\""), QStringLiteral("' ' \"IM\""));
    // The shared expression writes the CNAE only beside a municipal registration. As that is now
    // blank, the CNAE must be blank as well to keep the pair consistent.
    sql.replaceInStrings(QStringLiteral("CASE WHEN TRIM(E.INSCRICAO_MUNICIPAL) IS NULL THEN ' ' ELSE NVL(TRIM(E.CNAE), ' ') END \"CNAE\""),
                         QStringLiteral("' ' \"CNAE\""));
    sql << colunasTotais(QStringLiteral("NE.VALOR_IPI"));

    // Transport: the carrier found above, the first weighing with a truck plate, the weighings'
    // weights, the species' quantities and group.
    const QString exterior = QStringLiteral("NE.UF = 'EX'");
    // The first weighing that names a truck, in the order they were taken.
    const QString pesagem = "(SELECT MIN(PG.ID_PESAGEM_GADO) FROM KORVEL_PEC.PESAGEM_GADO PG WHERE PG.ID_ORDEM_COMPRA_GADO = " + kOrdem +
                            " AND TRIM(PG.PLACA_CAMINHAO) IS NOT NULL)";
    // The argument is the tail of a column name that has to exist in both PESAGEM_GADO and
    // NOTA_ENTRADA, so 'LIQUIDO' reads PESO_LIQUIDO from either table.
    auto peso = [&](const char* coluna) {
        const QString c = QString::fromLatin1(coluna);
        // The sum covers all the order's weighings, including those without a plate, and the
        // invoice's own weight is used only when that sum is NULL. Rounding follows the company's
        // setting, 3 places when unset, but the text has three decimals regardless: 1234.5678 with
        // a setting of 2 becomes 1234.570. The weight is hidden only by an explicit 0; a NULL
        // setting shows it.
        return "CASE WHEN P.EXIBE_PESO_NFE_ENTRADA = 0 THEN ' '"
               " ELSE NVL(TO_CHAR(ROUND(NVL((SELECT SUM(PG.PESO_" + c + ") FROM KORVEL_PEC.PESAGEM_GADO PG WHERE PG.ID_ORDEM_COMPRA_GADO = " + kOrdem +
               "), NE.PESO_" + c + "), NVL(P.CASA_DECIMAL_PESO_NFE, 3)), 'FM9999999999990.000'), ' ') END";
    };
    // Empty values are written as one blank because Oracle treats '' as NULL. Any freight type
    // other than 'C', NULL included, gives '1'. The carrier's number carries its tag in front: X04
    // with 14 digits for type 'J', X05 with 11 for the others, and X05 with a blank when there is
    // no carrier. Plates lose hyphens and spaces, so ABC-1234 becomes ABC1234. The volume comes
    // from the species lines, and from the described lines only when the species sum is NULL.
    sql << "       DECODE(NE.TIPO_FRETE, 'C', '0', '1') \"modFrete\","
        << "       NVL(TRIM(TRANS.RAZAO_SOCIAL), ' ') \"xNome_TRANS\","
        << "       CASE WHEN ENT_TRANS.TIPO_ENTIDADE = 'J'"
        << "            THEN DECODE(KORVEL.COMPLETAR_IE(TRANS.INSCRICAO_ESTADUAL, TRANS.UF, ENT_TRANS.TIPO_ENTIDADE), 'ISENTO', ' ', NULL, ' ',"
        << "                        KORVEL.COMPLETAR_IE(TRANS.INSCRICAO_ESTADUAL, TRANS.UF, ENT_TRANS.TIPO_ENTIDADE))"
        << "            ELSE ' ' END \"IE_TRANS\","
        << "       NVL(TRIM(TRANS.ENDERECO || ' ' || TRANS.NUMERO), ' ') \"xEnder_TRANS\","
        << "       NVL(TRANS.UF, ' ') \"UF_TRANS\","
        << "       NVL(TRIM(TRANS.CIDADE), ' ') \"xMun_TRANS\","
        << "       CASE WHEN TRANS.SEQUENCIAL_TRANSPORTADORA IS NULL THEN 'X05| '"
        << "            WHEN ENT_TRANS.TIPO_ENTIDADE = 'J' THEN 'X04|' || LPAD(KORVEL.SO_NUMERO(TRANS.CGC), 14, '0')"
        << "            ELSE 'X05|' || LPAD(KORVEL.SO_NUMERO(TRANS.CGC), 11, '0') END \"CPF_CNPJ_TRANS\","
        << "       NVL(REPLACE(REPLACE(NVL((SELECT PG.PLACA_CAMINHAO FROM KORVEL_PEC.PESAGEM_GADO PG WHERE PG.ID_PESAGEM_GADO = " + pesagem + "),"
           " NE.PLACA_VEICULO), '-', ''), ' ', ''), ' ') \"placa\","
        << "       NVL(NVL((SELECT PG.UF_PLACA FROM KORVEL_PEC.PESAGEM_GADO PG WHERE PG.ID_PESAGEM_GADO = " + pesagem + "), NE.UF_PLACA), ' ') \"UF_placa\","
        << "       ' ' \"RNTC\","
        << "       NVL(TO_CHAR(NVL((SELECT SUM(IE.QUANTIDADE) FROM KORVEL_PEC.ITEM_ESPECIE_NOTA IE WHERE IE.SEQUENCIAL_NOTA_ENTRADA = NE.SEQUENCIAL_NOTA_ENTRADA),"
           " (SELECT SUM(ID.QUANTIDADE) FROM KORVEL_PEC.ITEM_DESCRICAO_NOTA ID WHERE ID.SEQUENCIAL_NOTA_ENTRADA = NE.SEQUENCIAL_NOTA_ENTRADA)),"
           " 'FM999999999990'), ' ') \"qVol\","
        << "       NVL((SELECT MIN(GE.DESCRICAO) FROM KORVEL_PEC.ITEM_ESPECIE_NOTA IE, KORVEL_PEC.ESPECIE_GADO EG, KORVEL_PEC.GRUPO_ESPECIE GE"
           " WHERE IE.SEQUENCIAL_NOTA_ENTRADA = NE.SEQUENCIAL_NOTA_ENTRADA AND EG.ID_ESPECIE_GADO = IE.ID_ESPECIE_GADO"
           " AND GE.ID_GRUPO_ESPECIE = EG.ID_GRUPO_ESPECIE), ' ') \"esp\","
        << "       ' ' \"marca\","
        << "       ' ' \"nVol\","
        << "       " + peso("LIQUIDO") + " \"pesoL\","
        << "       " + peso("BRUTO") + " \"pesoB\","
        << "       NVL(TRIM(SUBSTR(REPLACE(REPLACE(NE.OBSERVACOES, CHR(13), ''), CHR(10), ''), 1, 255)), ' ') \"infAdFisco\",";

    // The settlement's texts, each when it has something to say.
    const QString nfp = QStringLiteral("FROM KORVEL_PEC.NOTA_FISCAL_PRODUTOR NP WHERE NP.ID_ORDEM_COMPRA_GADO = ") + kOrdem
                        + QStringLiteral(" AND NP.ID_PROPRIEDADE_RURAL = NE.ID_PROPRIEDADE_RURAL AND NP.ID_ENTIDADE = F.ID_ENTIDADE");
    // A purchase slaughtered in a single batch that did not take all its cattle.
    const QString parcial = "(SELECT CASE WHEN COUNT(*) = 1 AND MIN(NVL(LA.LOTE_INTEIRO, 1)) = 0 THEN ' ENTRADA PARCIAL' END"
                            " FROM KORVEL_PEC.LOTE_ABATE LA WHERE LA.ID_ORDEM_COMPRA_GADO = " + kOrdem + ")";
    // The result is NULL when the invoice has no row of that tax type. The type is an int and
    // fills the only placeholder in the text.
    auto imposto = [](int tipo) {
        return QStringLiteral("(SELECT SUM(TE.IMPOSTO_CREDITADO) FROM KORVEL_MAT.TRIBUTACAO_ENTRADA TE"
                              " WHERE TE.SEQUENCIAL_NOTA_ENTRADA = NE.SEQUENCIAL_NOTA_ENTRADA AND TE.CODIGO_TIPO_IMPOSTO = %1)")
            .arg(tipo);
    };
    // A NULL, zero or negative value gives NULL, which Oracle concatenates as nothing, so the
    // label disappears together with its amount. The value expression is written twice, in the
    // test and in the text. The label goes between single quotes as it is and must not contain
    // one.
    auto valorPresente = [&](const QString& rotulo, const QString& valor) {
        return parte("NVL(" + valor + ", 0) > 0", "'" + rotulo + "' || " + brasileiro(valor) + " || '. '");
    };
    // The parts are joined into one text, and when none applies the column is NULL. The producer
    // invoices are summed up by lowest and highest number: a single one reads 10, two read 10 e
    // 12, three or more read 10 a 15, followed by the latest issue date. Equal lowest and highest
    // numbers are written once. The FUNRURAL part needs both the rancher's flag and a settlement
    // amount above zero.
    sql << "       " + valorPresente(QStringLiteral("Desconto: "), QStringLiteral("NE.DESCONTOS"))
        << "       || " + parte("PEC.DESTACA_FUNRURAL = 1 AND NVL(" + doAcerto(QStringLiteral("VALOR_FUNRURAL")) + ", 0) > 0",
                            "PP.DESCRICAO_FUNRURAL || ' ' || " + brasileiro(QStringLiteral("PP.FUNRURAL_PESSOA_FISICA")) + " || '% : ' || "
                                + brasileiro(doAcerto(QStringLiteral("VALOR_FUNRURAL"))) + " || '. '")
        << "       || " + valorPresente(QStringLiteral("ICMS rec. na origem: "), doAcerto(QStringLiteral("ICMS_REC_ORIGEM")))
        << "       || " + valorPresente(QStringLiteral("Adiantamento: "), doAcerto(QStringLiteral("VALOR_ADIANTAMENTO")))
        << "       || " + valorPresente(QStringLiteral("IRRF: "), imposto(5))
        << "       || " + valorPresente(QStringLiteral("INSS: "), imposto(6))
        << "       || " + valorPresente(QStringLiteral("CSLL: "), imposto(11))
        << "       || (SELECT CASE WHEN COUNT(*) > 0 THEN 'NFP n. ' || TO_CHAR(MIN(NP.NUMERO_NOTA))"
           " || CASE WHEN MIN(NP.NUMERO_NOTA) <> MAX(NP.NUMERO_NOTA) THEN DECODE(COUNT(*), 2, ' e ', ' a ') || TO_CHAR(MAX(NP.NUMERO_NOTA)) END"
           " || ' de ' || TO_CHAR(MAX(NP.DATA_EMISSAO), 'DD/MM/YYYY') || " + parcial + " || '; ' END " + nfp + ")"
        << "       || " + parte("TRIM(NE.OBSERVACOES_ADICIONAIS) IS NOT NULL",
                            "REPLACE(REPLACE(NE.OBSERVACOES_ADICIONAIS, CHR(13), ''), CHR(10), '') || '. '") + " \"infCpl\",";

    // The rancher, at the cattle property's address; a foreign supplier at its own.
    const QString comCnpj = QStringLiteral("(PEC.POSSUI_CNPJ = 1 OR F.TIPO_PESSOA = 'J')");
    // The same condition chooses the tag and the padding, so '02' goes with 14 digits and '03'
    // with 11. The number itself is the rancher's CNPJ when flagged, then the rancher's general
    // number, then the entity's. City and state follow the property's postal code first and fall
    // back to the entity. A foreign supplier gets the fixed municipality 9999999 and the name
    // Exterior. The last column has no comma because FROM follows.
    sql << "       NVL(TRIM(SUBSTR(ENT.NOME, 1, 60)), ' ') \"xNomedest\","
        << "       NVL(CASE WHEN PR.ID_PROPRIEDADE_RURAL IS NULL"
        << "                THEN KORVEL.COMPLETAR_IE(ENT.RG_INSCRICAO, ENT.UF, ENT.TIPO_ENTIDADE)"
        << "                ELSE KORVEL.COMPLETAR_IE(PR.INSCRICAO_PRODUTOR, NVL(CID2.UF, ENT.UF), 'P') END, ' ') \"IEdest\","
        << "       ' ' \"ISUF\","
        << "       CASE WHEN " + comCnpj + " THEN '02' ELSE '03' END \"TAG_E02_03\","
        << "       LPAD(KORVEL.SO_NUMERO(CASE WHEN PEC.POSSUI_CNPJ = 1 THEN PEC.CNPJ ELSE NVL(PEC.CPF_CNPJ, ENT.CPF_CNPJ) END),"
           " CASE WHEN " + comCnpj + " THEN 14 ELSE 11 END, '0') \"CNPJdest\","
        << "       NVL(TRIM(CASE WHEN " + exterior + " THEN F.ENDERECO ELSE PR.ENDERECO END), ' ') \"xLgrdest\","
        << "       CASE WHEN " + exterior + " THEN 'SN' ELSE NVL(TRIM(PR.NUMERO), 'SN') END \"nrodest\","
        << "       ' ' \"xCpldest\","
        << "       NVL(TRIM(CASE WHEN " + exterior + " THEN F.BAIRRO ELSE NVL(PR.BAIRRO, ENT.BAIRRO) END), ' ') \"xBairrodest\","
        << "       NVL(CASE WHEN " + exterior + " THEN '9999999' ELSE CID2.CODIGO_MUNICIPIO_IBGE END, ' ') \"cMundest\","
        << "       NVL(CASE WHEN " + exterior + " THEN 'Exterior' ELSE INITCAP(NVL(CID2.DESCRICAO, ENT.CIDADE)) END, ' ') \"xMundest\","
        << "       NVL(CASE WHEN " + exterior + " THEN F.UF ELSE NVL(CID2.UF, ENT.UF) END, ' ') \"UFdest\","
        << "       NVL(REPLACE(CASE WHEN " + exterior + " THEN F.CEP ELSE NVL(PR.CEP, ENT.CEP) END, '-', ''), ' ') \"CEPdest\","
        << "       CASE WHEN " + exterior + " THEN NVL(TO_CHAR(PA.CODIGO_BACEN), ' ') ELSE '1058' END \"cPaisdest\","
        << "       CASE WHEN " + exterior + " THEN NVL(UPPER(PA.DESCRICAO), ' ') ELSE 'BRASIL' END \"xPaisdest\","
        << "       " + telefone(QStringLiteral("NVL(ENT.FONE, PR.TELEFONE)")) + " \"fonedest\"";
    // Property, rancher, postal code and city form a chain of outer joins; dropping the (+) from a
    // later link would lose every invoice without a property. The company with its postal code and
    // city, the supplier with its entity, the sales parameters and the entry category are inner
    // joins, so an invoice lacking one of them does not come back.
    sql << "  FROM KORVEL_MAT.NOTA_ENTRADA NE, KORVEL_FIS.EMPRESA E, KORVEL_FIN.CEP CEP, KORVEL_FIN.CIDADE CID,"
        << "       KORVEL_MAT.FORNECEDOR F, KORVEL_VEN.ENTIDADE ENT, KORVEL_FIS.PAIS PA,"
        << "       KORVEL_VEN.TRANSPORTADORA TRANS, KORVEL_VEN.ENTIDADE ENT_TRANS, KORVEL_VEN.PARAMETROS P,"
        << "       KORVEL_MAT.CATEGORIA_NOTA_ENTRADA CN, KORVEL_PEC.PARAMETROS PP,"
        << "       KORVEL_PEC.PROPRIEDADE_RURAL PR, KORVEL_PEC.PECUARISTA PEC, KORVEL_FIN.CEP CEP2, KORVEL_FIN.CIDADE CID2"
        << " WHERE NE.SEQUENCIAL_NOTA_ENTRADA IN (SELECT NUMERO FROM KORVEL.CLAUSULA_IN WHERE CHAVE = 1)"
        << "   AND E.CODIGO_EMPRESA = NE.CODIGO_EMPRESA"
        << "   AND CEP.CEP = E.CEP"
        << "   AND CID.CODIGO_CIDADE = CEP.CODIGO_CIDADE"
        << "   AND F.CODIGO_FORNECEDOR = NE.CODIGO_FORNECEDOR"
        << "   AND ENT.ID_ENTIDADE = F.ID_ENTIDADE"
        << "   AND PA.ID_PAIS(+) = ENT.ID_PAIS"
        << "   AND TRANS.SEQUENCIAL_TRANSPORTADORA(+) = " + kTransportadora
        << "   AND ENT_TRANS.ID_ENTIDADE(+) = TRANS.ID_ENTIDADE"
        << "   AND P.CODIGO_EMPRESA = NE.CODIGO_EMPRESA"
        << "   AND CN.SEQUENCIAL_CATEGORIA_ENTRADA = NE.SEQUENCIAL_CATEGORIA_ENTRADA"
        << "   AND PP.CODIGO_EMPRESA(+) = NE.CODIGO_EMPRESA"
        << "   AND PR.ID_PROPRIEDADE_RURAL(+) = NE.ID_PROPRIEDADE_RURAL"
        << "   AND PEC.ID_PECUARISTA(+) = PR.ID_PECUARISTA"
        << "   AND CEP2.CEP(+) = PR.CEP"
        << "   AND CID2.CODIGO_CIDADE(+) = CEP2.CODIGO_CIDADE"
        << " ORDER BY NE.NOTA_ENTRADA";
    return sql;
}

// Three SELECTs joined by UNION ALL give the items of one invoice: species lines, described lines
// and the ICMS of origin. Columns are matched by position, so a column added, removed or moved in
// one must be changed in the other two as well. UNION ALL also keeps two identical lines apart,
// where UNION would merge them into one.
QStringList Q_NFItem_FaturamentoEntrada()
{
    const QString base = QStringLiteral("KORVEL_MAT.F_BASE_ICMS(T.SEQUENCIAL_NOTA_ENTRADA)");
    // The tax columns are written against the alias T. Both line tables are called T in their
    // SELECTs, which lets one list serve the two.
    QStringList impostos = colunasImpostosDevolucao(base, QStringLiteral("T.QUANTIDADE"), QStringLiteral("T.QUANTIDADE"));
    // A livestock line writes its base reduction whenever it has one.
    const QString icms = cst(QStringLiteral("T.SITUACAO_TRIBUTARIA_ICMS"), "40");
    // The text searched for is rebuilt with the same cst call and must equal the shared column's
    // opening letter for letter. Afterwards a zero or NULL reduction gives a blank whatever the
    // tax situation, and any other value goes on to the remaining branches.
    impostos.replaceInStrings("CASE WHEN " + icms + " = '90' AND NVL(T.REDUCAO_BASE_ICMS, 0) = 0 THEN ' '",
                              QStringLiteral("CASE WHEN NVL(T.REDUCAO_BASE_ICMS, 0) = 0 THEN ' '"));
    // It repeats the lookup of kNatureza with the bind variable because this statement has no NE
    // alias. All items therefore carry the same code, the invoice's highest, with 1.101 written as
    // 1101. The text already ends with its alias and comma.
    const QString natureza = QStringLiteral("NVL((SELECT REPLACE(MAX(TE.CODIGO_NATUREZA_OPERACAO), '.', '') FROM KORVEL_MAT.TRIBUTACAO_ENTRADA TE"
                                            " WHERE TE.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA), ' ') \"CFOP\",");
    // The helper's text has to leave an inline view open, which the closing parenthesis and X at
    // the end of the statement complete.
    QStringList sql = colunasTags();
    // The NCM belongs to the species' group, loses its dots and is padded to 8 digits: 102.21.10
    // becomes 01022110. A species without group or classification gets a blank. Commercial and
    // taxable unit, quantity and price are the same values, and a line without a unit counts in
    // CB.
    sql << "SELECT ' ' \"infAdProd\","
        << "       TO_CHAR(EG.ID_ESPECIE_GADO) \"cProd\","
        << "       ' ' \"cEAN\","
        << "       NVL(TRIM(SUBSTR(EG.DESCRICAO, 1, 120)), ' ') \"xProd\","
        << "       NVL(LPAD(TRIM(REPLACE(CL.CODIGO_NCM, '.', '')), 8, '0'), ' ') \"NCM\","
        << "       ' ' \"EX_TIPI\","
        << "       ' ' \"genero\","
        << "       " + natureza
        << "       NVL(TRIM(T.CODIGO_UNIDADE_MEDIDA), 'CB') \"uCom\","
        << "       NVL(TO_CHAR(T.QUANTIDADE, 'FM999999999990.0000'), ' ') \"qCom\","
        << "       NVL(TO_CHAR(T.VALOR_UNITARIO, 'FM99999999990.0000'), ' ') \"vUnCom\","
        << "       NVL(TO_CHAR(T.VALOR_TOTAL, 'FM9999999999990.00'), ' ') \"vProd\","
        << "       ' ' \"cEANtrib\","
        << "       NVL(TRIM(T.CODIGO_UNIDADE_MEDIDA), 'CB') \"uTrib\","
        << "       NVL(TO_CHAR(T.QUANTIDADE, 'FM999999999990.0000'), ' ') \"qTrib\","
        << "       NVL(TO_CHAR(T.VALOR_UNITARIO, 'FM99999999990.0000'), ' ') \"vUnTrib\","
        << "       ' ' \"vFrete\", ' ' \"vSeg\", ' ' \"vDesc\",";
    sql << impostos;
    // CONFIG_KORVEL is joined without a condition in all three SELECTs, so each item comes once
    // only while that table holds a single row.
    sql << "  FROM KORVEL_PEC.ITEM_ESPECIE_NOTA T, KORVEL_PEC.ESPECIE_GADO EG, KORVEL_PEC.GRUPO_ESPECIE GE,"
        << "       KORVEL_FIS.CLASSIFICACAO_FISCAL CL, KORVEL.CONFIG_KORVEL C"
        << " WHERE T.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA"
        << "   AND EG.ID_ESPECIE_GADO = T.ID_ESPECIE_GADO"
        << "   AND GE.ID_GRUPO_ESPECIE(+) = EG.ID_GRUPO_ESPECIE"
        << "   AND CL.ID_CLASSIFICACAO_FISCAL(+) = GE.ID_CLASSIFICACAO_FISCAL"
        << " UNION ALL";
    // The lines described freely, by quantity or, without one, by weight.
    const QString quantidade = QStringLiteral("CASE WHEN NVL(T.QUANTIDADE, 0) = 0 THEN T.PESO ELSE T.QUANTIDADE END");
    // The list is copied because the weight rule applies to the described lines alone; impostos
    // keeps its wording.
    QStringList impostosDescritos = impostos;
    // Only the quantities formatted through this exact call are exchanged. A line with quantity 0
    // and weight 350.5 thus shows 350.5000 here as well as in qCom and qTrib.
    impostosDescritos.replaceInStrings(QStringLiteral("TO_CHAR(T.QUANTIDADE,"), "TO_CHAR(" + quantidade + ",");
    // The product code is the line's own id, since there is no species behind it. For the same
    // reason the NCM stays blank, and a missing unit is left blank and not replaced by CB.
    sql << "SELECT ' ' \"infAdProd\","
        << "       TO_CHAR(T.ID_ITEM_DESCRICAO_NOTA) \"cProd\","
        << "       ' ' \"cEAN\","
        << "       NVL(TRIM(SUBSTR(T.DESCRICAO, 1, 120)), ' ') \"xProd\","
        << "       ' ' \"NCM\","
        << "       ' ' \"EX_TIPI\","
        << "       ' ' \"genero\","
        << "       " + natureza
        << "       NVL(TRIM(T.CODIGO_UNIDADE_MEDIDA), ' ') \"uCom\","
        << "       NVL(TO_CHAR(" + quantidade + ", 'FM999999999990.0000'), ' ') \"qCom\","
        << "       NVL(TO_CHAR(T.VALOR_UNITARIO, 'FM99999999990.0000'), ' ') \"vUnCom\","
        << "       NVL(TO_CHAR(T.VALOR_TOTAL_ITEM, 'FM9999999999990.00'), ' ') \"vProd\","
        << "       ' ' \"cEANtrib\","
        << "       NVL(TRIM(T.CODIGO_UNIDADE_MEDIDA), ' ') \"uTrib\","
        << "       NVL(TO_CHAR(" + quantidade + ", 'FM999999999990.0000'), ' ') \"qTrib\","
        << "       NVL(TO_CHAR(T.VALOR_UNITARIO, 'FM99999999990.0000'), ' ') \"vUnTrib\","
        << "       ' ' \"vFrete\", ' ' \"vSeg\", ' ' \"vDesc\",";
    sql << impostosDescritos;
    sql << "  FROM KORVEL_PEC.ITEM_DESCRICAO_NOTA T, KORVEL.CONFIG_KORVEL C"
        << " WHERE T.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA"
        << " UNION ALL";
    // The settlement's ICMS of origin as an additional cost, taxed at the producer invoices'
    // highest rate.
    const QString acerto = QStringLiteral("(SELECT MIN(AN.ID_ACERTO) FROM KORVEL_PEC.ACERTO_NOTA_FISCAL AN WHERE AN.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA)");
    // It reads AC and so is valid only in the SELECT below. Without producer invoices the rate is
    // NULL, which leaves pICMS blank and vICMS at 0.00.
    const QString aliquota = "(SELECT MAX(NP.ALIQUOTA_ICMS) FROM KORVEL_PEC.NOTA_FISCAL_PRODUTOR NP WHERE NP.ID_ORDEM_COMPRA_GADO = AC.ID_ORDEM_COMPRA_GADO)";
    // The amount is at once price, total and tax base, with a quantity of one. An ICMS of origin
    // of 1000 with producer rates of 7 and 12 gives a base of 1000.00, a rate of 12.00 and a tax
    // of 120.00. The tax columns are spelled out here and must keep the order of the shared list.
    // No row appears without a settlement or when the amount is NULL, zero or negative.
    sql << "SELECT ' ' \"infAdProd\","
        << "       'CFOP' || REPLACE(KORVEL_MAT.F_NATUREZA_OPERACAO(:SEQUENCIAL_NOTA), '.', '') \"cProd\","
        << "       ' ' \"cEAN\","
        << "       'DESPESAS ACESSORIAS-ADICIONAL DE CUSTO' \"xProd\","
        << "       ' ' \"NCM\","
        << "       ' ' \"EX_TIPI\","
        << "       ' ' \"genero\","
        << "       " + natureza
        << "       'UN' \"uCom\","
        << "       '1.0000' \"qCom\","
        << "       TO_CHAR(AC.ICMS_ORIGEM, 'FM99999999990.0000') \"vUnCom\","
        << "       TO_CHAR(AC.ICMS_ORIGEM, 'FM9999999999990.00') \"vProd\","
        << "       ' ' \"cEANtrib\","
        << "       'UN' \"uTrib\","
        << "       '1.0000' \"qTrib\","
        << "       TO_CHAR(AC.ICMS_ORIGEM, 'FM99999999990.0000') \"vUnTrib\","
        << "       ' ' \"vFrete\", ' ' \"vSeg\", ' ' \"vDesc\","
        << "       '0' \"orig\","
        << "       '00' \"CST\","
        << "       '3' \"modBC\","
        << "       TO_CHAR(AC.ICMS_ORIGEM, 'FM9999999999990.00') \"vBC\","
        << "       NVL(TO_CHAR(" + aliquota + ", 'FM9999999999990.00'), ' ') \"pICMS\","
        << "       NVL(TO_CHAR(ROUND(AC.ICMS_ORIGEM * " + aliquota + " / 100, 2), 'FM9999999999990.00'), '0.00') \"vICMS\","
        << "       '3' \"modBCST\", ' ' \"pMVast\", ' ' \"pRedBCST\", ' ' \"vBCST\", ' ' \"pICMSST\", ' ' \"vICMSST\", ' ' \"pRedBC\","
        << "       ' ' \"clEnq\", ' ' \"CNPJProd\", ' ' \"cSelo\", ' ' \"qSelo\", '999' \"cEnq\","
        << "       '02' \"CST_IPI\", ' ' \"vIPI\", ' ' \"vBCIPI\", ' ' \"pIPI\","
        << "       '07' \"CST_PIS\", ' ' \"vBC_PIS\", ' ' \"pPIS\", ' ' \"vPIS\", ' ' \"qBCProd\", ' ' \"vAliqProd\","
        << "       '07' \"CST_CONFINS\", ' ' \"vBC_COFINS\", ' ' \"pCOFINS\", ' ' \"vCOFINS\", ' ' \"qBCProd_COFINS\", ' ' \"vAliqProd_COFINS\","
        << "       DECODE(C.RECUPERA_IPI, 1, 'SIM', 'NAO') \"CRIA_TAG_O\""
        << "  FROM KORVEL_PEC.ACERTO AC, KORVEL.CONFIG_KORVEL C"
        << " WHERE AC.ID_ACERTO = " + acerto
        << "   AND AC.ICMS_ORIGEM > 0"
        << ") X";
    return sql;
}

// The producer invoices' total of the entry's purchase order and property (`:SEQUENCIAL_NOTA`).
QStringList Q_TotalNFP()
{
    // NE is joined because kOrdem refers to it. One row always comes back, with TOTAL NULL when no
    // producer invoice matches, which includes an entry without settlement or property. The total
    // is given twice, as a number and as formatted text.
    return {
        "SELECT SUM(NP.VALOR_TOTAL) TOTAL,",
        "       " + brasileiro(QStringLiteral("SUM(NP.VALOR_TOTAL)")) + " TOTAL_TEXTO",
        "  FROM KORVEL_PEC.NOTA_FISCAL_PRODUTOR NP, KORVEL_MAT.NOTA_ENTRADA NE",
        " WHERE NE.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA",
        "   AND NP.ID_ORDEM_COMPRA_GADO = " + kOrdem,
        "   AND NP.ID_PROPRIEDADE_RURAL = NE.ID_PROPRIEDADE_RURAL",
    };
}

// The settlement's payments of the entry (`:SEQUENCIAL_NOTA`), by due date.
QStringList Q_NPR()
{
    // Only the payments of the settlement with the lowest id are listed, and an entry without one
    // gives no rows. Sorting uses the date column and not the VENCIMENTO text, which begins with
    // the day and would order wrongly across months. Payments due on the same day follow their
    // title number.
    return {
        "SELECT " + brasileiro(QStringLiteral("AFP.VALOR")) + " VALOR, TO_CHAR(AFP.DATA_VENCIMENTO, 'DD/MM/YYYY') VENCIMENTO",
        "  FROM KORVEL_PEC.ACERTO_FORMA_PAGAMENTO AFP, KORVEL_MAT.NOTA_ENTRADA NE",
        " WHERE NE.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA",
        "   AND AFP.ID_ACERTO = " + kAcerto,
        " ORDER BY AFP.DATA_VENCIMENTO, AFP.SEQUENCIAL_TITULO_PAGAR",
    };
}

} // namespace korvel::edoc::nfe_sql
