/*
 * Composes the SQL that selects the open titles for boleto printing and prepares a query to run
 * it. Selecao joins the column list, the table joins and the conditions into one inner query and
 * wraps it in an outer one for values derived from those columns. The avulso flag runs through the
 * builders and switches table aliases together with the columns that use them, so both sides must
 * change together. The key-list criteria are embedded as disabled SQL comments.
 * PreparaSelecaoBoleto then enables one criterion, adds the matching order and binds the
 * parameters, leaving the query closed for the caller to open.
 */
#include "edoc/boletos/U_SelecaoBoleto.h"

#include "framework/core/U_Rotinas_BD.h"
#include "platform/data/query.h"

#include <QStringList>

namespace korvel::edoc::boletos {

namespace {

// A setting of the title's own account when it has one, else of the bank's default account.
QString Conta(const QString& coluna)
{
    // The test is on the title's link to an account, not on the column. A title with its own
    // account therefore yields CT's value even when that is null, with no fallback to CC.
    // Conta("NOME") gives CASE WHEN TR.SEQUENCIAL_CONTA_CORRENTE IS NOT NULL THEN CT.NOME ELSE
    // CC.NOME END, as arg fills both places of %1.
    return QStringLiteral("CASE WHEN TR.SEQUENCIAL_CONTA_CORRENTE IS NOT NULL THEN CT.%1 ELSE CC.%1 END").arg(coluna);
}

// A setting of the correspondent account when the title has one, else as Conta.
QString Correspondente(const QString& coluna)
{
    // The order of the branches is the precedence: a title with both a correspondent account and
    // its own reads CTC. As in Conta, a null setting in the chosen account stays null.
    return QStringLiteral("CASE WHEN TR.SEQ_CONTA_CORRESPONDENTE IS NOT NULL THEN CTC.%1 "
                          "WHEN TR.SEQUENCIAL_CONTA_CORRENTE IS NOT NULL THEN CT.%1 ELSE CC.%1 END").arg(coluna);
}

// The whole condition lies inside a SQL comment and has no effect until AtivaTrechoSQL enables the
// part named CRITERIO-00. It starts with AND, so it must follow an existing WHERE condition. The
// titles come from the CLAUSULA_IN rows with key 10, which must be filled before the query is
// opened.
const QString kBlocoTitulos = QStringLiteral(
    " /*CRITERIO-00(R) AND TR.SEQUENCIAL_TITULO_RECEBER IN (SELECT CI.NUMERO FROM KORVEL.CLAUSULA_IN CI WHERE CI.CHAVE = 10) CRITERIO-00(R)*/");
// The invoice condition takes its alias as a parameter because the order-linked design uses it
// twice: on N inside the joined subquery and on NS in the outer WHERE. Both copies carry the name
// CRITERIO-01.
QString BlocoNotas(const QString& alias)
{
    return QStringLiteral(" /*CRITERIO-01(R) AND %1.SEQUENCIAL_NOTA_SAIDA IN (SELECT CI.NUMERO FROM KORVEL.CLAUSULA_IN CI WHERE CI.CHAVE = 9) CRITERIO-01(R)*/")
        .arg(alias);
}

// The client's address, district and postal code: its billing ones when it has them.
struct TEnderecoCliente {
    QString cep;
    QString endereco;
    QString bairro;
};
TEnderecoCliente EnderecoCliente(bool avulso)
{
    // One condition governs address, district and postal code, so a boleto does not mix billing
    // and main data. The designs test it differently: avulso needs a billing street, while the
    // other also accepts a number alone. With a null street and number '12', the trimmed text is
    // '12' and the billing data is used; with both null, Oracle trims the lone space to null and
    // the main address is used.
    const QString cobranca = avulso ? QStringLiteral("CLI.ENDERECO_COBRANCA IS NOT NULL")
                                    : QStringLiteral("TRIM(CLI.ENDERECO_COBRANCA || ' ' || CLI.NUMERO_COBRANCA) IS NOT NULL");
    const auto cliente = [&](const QString& cobr, const QString& principal) {
        return QStringLiteral("CASE WHEN %1 THEN %2 ELSE %3 END").arg(cobranca, cobr, principal);
    };
    TEnderecoCliente e;
    e.cep = cliente(QStringLiteral("KORVEL.SO_NUMERO(CLI.CEP_COBRANCA)"), QStringLiteral("KORVEL.SO_NUMERO(CLI.CEP)"));
    e.endereco = cliente(QStringLiteral("CLI.ENDERECO_COBRANCA || ' ' || CLI.NUMERO_COBRANCA"),
                         QStringLiteral("CLI.ENDERECO || ' ' || CLI.NUMERO"));
    e.bairro = cliente(QStringLiteral("CLI.BAIRRO_COBRANCA"), QStringLiteral("CLI.BAIRRO"));
    return e;
}

// The columns of the selection.
QStringList ColunasSelecao(bool avulso)
{
    const TEnderecoCliente cliente = EnderecoCliente(avulso);
    const QString& cepCliente = cliente.cep;
    const QString& enderecoCliente = cliente.endereco;
    const QString& bairroCliente = cliente.bairro;
    // These aliases must match the FROM text of OrigemSelecao for the same flag: avulso joins N
    // and P directly, the other design exposes invoice and order through the NS subquery.
    const QString ns = avulso ? QStringLiteral("N") : QStringLiteral("NS");
    const QString numeroPedido = avulso ? QStringLiteral("P.NUMERO_PEDIDO") : QStringLiteral("NS.NUMERO_PEDIDO");
    const QString representante = avulso ? QStringLiteral("TR.CODIGO_REPRESENTANTE") : QStringLiteral("NS.CODIGO_REPRESENTANTE");
    const QString enderecoEmpresa =
        avulso ? QStringLiteral("EMP.ENDERECO || ', ' || EMP.NUMERO || ' ' || EMP.BAIRRO")
               : QStringLiteral("CASE WHEN EMP_CT.ENDERECO IS NOT NULL THEN EMP_CT.ENDERECO || ', ' || EMP_CT.NUMERO || ' ' || EMP_CT.BAIRRO "
                                "ELSE EMP.ENDERECO || ', ' || EMP.NUMERO || ' ' || EMP.BAIRRO END");
    // Appended inside the abatement subquery further down, where IC is in scope. It leaves out
    // instructions that the title's bank has marked as not to be sent.
    const QString naoEnviar =
        avulso ? QString()
               : QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM KORVEL_FIN.INSTRUCAO_BANCO IB WHERE IB.CODIGO_BANCO = TR.CODIGO_BANCO "
                                "AND IB.ID_INSTRUCAO_COBRANCA = IC.ID_INSTRUCAO_COBRANCA AND IB.NAO_ENVIAR = 1)");
    // In the order-linked design a title of bank code 756 gets the fixed parcel '001'; other
    // titles get the result of the PARCELA function.
    const QString parcela = avulso ? QStringLiteral("KORVEL_FIN.PARCELA(TR.SEQUENCIAL_TITULO_RECEBER)")
                                   : QStringLiteral("CASE WHEN TR.CODIGO_BANCO = 756 THEN '001' ELSE KORVEL_FIN.PARCELA(TR.SEQUENCIAL_TITULO_RECEBER) END");
    // The PC columns exist just in the avulso design, where OrigemSelecao adds the
    // PARAMETROS_COBRANCA join. Here NVL works on the column, so an empty CODIGO_CEDENTE in the
    // title's account does fall back to the bank's default account, unlike in Conta.
    const QString daycoval =
        avulso ? QStringLiteral("PC.CODIGO_OPERACAO OPERACAO_DAYCOVAL, PC.CODIGO_CEDENTE CODIGO_CEDENTE_DAYCOVAL, PC.DIGITO_CEDENTE DIGITO_CEDENTE_DAYCOVAL")
               : QStringLiteral("CT.CODIGO_OPERACAO OPERACAO_DAYCOVAL, NVL(CT.CODIGO_CEDENTE, CC.CODIGO_CEDENTE) CODIGO_CEDENTE_DAYCOVAL, "
                                "NVL(CT.DIGITO_CEDENTE, CC.DIGITO_CEDENTE) DIGITO_CEDENTE_DAYCOVAL");
    const QString vencimento = QStringLiteral("CASE WHEN E.IMPRESSAO_VENCIMENTO_FAT = 'O' THEN TR.DATA_VENCIMENTO_ORIGINAL ELSE TR.DATA_VENCIMENTO END");
    const QString documento = [&] {
        // A title may be related to several orders or invoices, and ROWNUM = 1 keeps each scalar
        // subquery to one row; more than one would raise an Oracle error. When no number is found,
        // the outer NVL falls back to the title's own number.
        return QStringLiteral(
            "NVL(CASE B.NUMERO_DOCUMENTO_BOLETO "
            "  WHEN 'P' THEN (SELECT TO_CHAR(P2.NUMERO_PEDIDO) FROM KORVEL_FIN.RELACIONAMENTO_TITULO_RECEBER R2 "
            "                   JOIN KORVEL_VEN.PEDIDO P2 ON P2.SEQUENCIAL_PEDIDO = R2.SEQUENCIAL_PEDIDO "
            "                  WHERE R2.SEQUENCIAL_TITULO_RECEBER = TR.SEQUENCIAL_TITULO_RECEBER AND ROWNUM = 1) "
            "  WHEN 'N' THEN (SELECT TO_CHAR(N2.NOTA_SAIDA) FROM KORVEL_FIN.RELACIONAMENTO_TITULO_RECEBER R2 "
            "                   JOIN KORVEL_MAT.NOTA_SAIDA N2 ON N2.SEQUENCIAL_NOTA_SAIDA = R2.SEQUENCIAL_NOTA_SAIDA "
            "                  WHERE R2.SEQUENCIAL_TITULO_RECEBER = TR.SEQUENCIAL_TITULO_RECEBER AND ROWNUM = 1) "
            "  ELSE TR.NUMERO_TITULO END, TR.NUMERO_TITULO) NUMERO_DOCUMENTO");
    }();


    // Each entry may hold several columns, since the list is simply joined with commas. Column
    // names must stay unique across the entries, because the outer query reads them by name from
    // the subquery T.
    QStringList c;
    // OPCAO_VALOR picks the amount: 0 takes the title's face value; 1 takes the open value, as of
    // today when the index is 1 or null and as of DATA_BASE otherwise; other values take the
    // amount updated to DATA_BASE. With 2, DATA_BASE also replaces the printed due date, but
    // DATA_VENCIMENTO_HSBC keeps the title's own. MORA is a fraction: a client rate of 3 becomes
    // 0.03, used when the client has UTILIZA_MORA_DIARIA = 1, else the collection kind's rate
    // applies.
    c << QStringLiteral("TR.SEQUENCIAL_TITULO_RECEBER, TR.DATA_EMISSAO, TR.NUMERO_TITULO_BANCO, TR.DESCONTO, TR.DATA_DESCONTO, TR.MORA_DIARIA, "
                        "TR.SEQ_CONTA_CORRESPONDENTE, TR.BANCO_CORRESPONDENTE, TR.SUPPLIER_CODIGO_AUTORIZACAO")
      << QStringLiteral("NVL(CASE B.NUMERO_DOCUMENTO_BOLETO WHEN 'P' THEN TO_CHAR(%1) WHEN 'N' THEN TO_CHAR(%2.NOTA_SAIDA) "
                        "ELSE TR.NUMERO_TITULO END, TR.NUMERO_TITULO) NUMERO_TITULO").arg(numeroPedido, ns)
      << QStringLiteral("CASE WHEN :OPCAO_VALOR = 2 THEN :DATA_BASE ELSE %1 END DATA_VENCIMENTO").arg(vencimento)
      << QStringLiteral("TO_CHAR(%1, 'DDMMYY') DATA_VENCIMENTO_HSBC").arg(vencimento)
      << QStringLiteral(
             "NVL(CASE WHEN :OPCAO_VALOR = 0 THEN TR.VALOR "
             "         WHEN :OPCAO_VALOR = 1 THEN KORVEL_FIN.PKG_TITULO_RECEBER.VALOR_ABERTO(TR.SEQUENCIAL_TITULO_RECEBER, "
             "                                    CASE WHEN NVL(TR.CODIGO_INDICE, 1) = 1 THEN SYSDATE ELSE :DATA_BASE END) "
             "         ELSE KORVEL_FIN.PKG_TITULO_RECEBER.VALOR_ATUALIZADO(TR.SEQUENCIAL_TITULO_RECEBER, :DATA_BASE) END, 0) VALOR")
      << QStringLiteral("TR.CODIGO_EMPRESA_LOCAL EMPRESA_LOCAL")
      << QStringLiteral("EMP.CODIGO_EMPRESA, EMP.CGC CNPJ, EMP.RAZAO_SOCIAL NOME_EMPRESA, EMP.EMAIL_FINANCEIRO")
      << QStringLiteral("CLI.RAZAO_SOCIAL, CLI.RAZAO_SOCIAL NOME_CLIENTE, CLI.TIPO_PESSOA TIPO_INSCRICAO, CLI.CODIGO_CLIENTE")
      << (avulso ? QStringLiteral("CLI.CGC CNPJ_CLIENTE")
                 : QStringLiteral("REPLACE(REPLACE(REPLACE(CLI.CGC, '.', ''), '/', ''), '-', '') CNPJ_CLIENTE"))
      << QStringLiteral("%1 ENDERECO, %2 BAIRRO, %3 CEP").arg(enderecoCliente, bairroCliente, cepCliente)
      << QStringLiteral("CIDC.UF, CIDC.NOME CIDADE")
      << QStringLiteral("%1 || ' - ' || %2 ENDERECO_BAIRRO_CLIENTE, %3 || ' - ' || CIDC.NOME || '/' || CIDC.UF CEP_CIDADE_CLIENTE")
             .arg(enderecoCliente, bairroCliente, cepCliente)
      << QStringLiteral("CLI.CODIGO_CLIENTE || '/' || %1 CODIGO_CLIENTE_REPRESENTANTE, %1 CODIGO_REPRESENTANTE").arg(representante)
      << QStringLiteral("CASE WHEN EMP_CT.CEP IS NOT NULL THEN EMP_CT.CEP || ' ' || CIDE.NOME || ' ' || CIDE.UF "
                        "ELSE EMP.CEP || ' ' || CIDT.NOME || ' ' || CIDT.UF END COMPLEMENTO_CEDENTE")
      << QStringLiteral("E.VALOR_MINIMO VALOR_MINIMO_BOLETO, E.TAXA_ADICIONAL, E.MULTA, E.CODIGO_CARTEIRA CARTEIRA, E.ID_ESPECIE_COBRANCA, "
                        "E.IMPRESSAO_VENCIMENTO_FAT, E.PERCENTUAL_MORA_DIARIA")
      << QStringLiteral("NVL(E.NAO_EMITE_BOLETO_FATURAMENTO, 0) NAO_EMITE_BOLETO_FATURAMENTO, "
                        "NVL(E.TIPO_IDENTIFICADOR_BOLETO, 4) TIPO_IDENTIFICADOR_BOLETO, NVL(E.COBRANCA_REGISTRADA, 1) COBRANCA_REGISTRADA")
      << QStringLiteral("' ' INSTRUCAO, ' ' OBSERVACAO_ESPECIE")
      << QStringLiteral("CASE WHEN CLI.UTILIZA_MORA_DIARIA = 1 THEN CLI.PERCENTUAL_MORA_DIARIA ELSE E.PERCENTUAL_MORA_DIARIA END / 100 MORA")
      << QStringLiteral("B.CODIGO_BANCO, B.NUMERO_DOCUMENTO_BOLETO")
      << QStringLiteral("CASE WHEN TR.SEQ_CONTA_CORRESPONDENTE IS NOT NULL THEN "
                        "(SELECT BC.LOCAL_PAGAMENTO FROM KORVEL_FIN.AGENCIA AGC JOIN KORVEL_FIN.BANCO BC ON BC.CODIGO_BANCO = AGC.CODIGO_BANCO "
                        "  WHERE AGC.SEQUENCIAL_AGENCIA = CTC.SEQUENCIAL_AGENCIA) ELSE B.LOCAL_PAGAMENTO END LOCAL_PAGAMENTO")
      << QStringLiteral("CTR.CARTEIRA_IMPRESSAO, CTR.ESPECIE_BOLETO, CTR.DIAS_PROTESTO, NVL(CTR.TIPO_COBRANCA, 0) TIPO_COBRANCA_CARTEIRA");
    const auto conta = [&](const QString& coluna, const QString& nome) { return Conta(coluna) + QLatin1Char(' ') + nome; };
    // These settings keep their column name as the result name; the ones after the loop are
    // renamed or combined with other sources.
    for (const char* col : {"IMPRIME_ENDERECO_CEDENTE", "USO_BANCO_COBRANCA", "IMPRIME_DIGITO_VERIFICADOR", "NOSSO_NUMERO_REGRA_PADRAO",
                            "ACEITE_COBRANCA", "CODIGO_EMPRESA_BANCO", "IDENTIFICACAO_EMPRESA_COBRANCA", "UTILIZA_COBREBEMX",
                            "LINHA_DIGITAVEL_RECIB_PAGADOR", "NOME_BENEFICIARIO", "NOSSO_NUMERO_INI", "NOSSO_NUMERO_FIM", "PREFIXO_BOLETO",
                            "QUANTIDADE_RESTA_MSG", "FLAG_MENSAGEM"})
        c << conta(QString::fromLatin1(col), QString::fromLatin1(col));
    // With numbering type 'B' the assignor code and digit come from the bank, otherwise from the
    // account. DESCONTO_ABATEMENT is built by adding numeric instruction complements and
    // subtracting those with TIPO_MODIFICACAO 'S': '10.50' and an 'S' of '3' give 7.50, and no
    // instruction gives 0. The point is changed to a comma before TO_NUMBER, which relies on a
    // session whose decimal sign is the comma. VALOR_MULTA is a percentage of the face value, so
    // 200 at 2 gives 4.00.
    c << conta(QStringLiteral("NOME"), QStringLiteral("NOME_CEDENTE"))
      << conta(QStringLiteral("SEQUENCIAL_CONTA_CORRENTE"), QStringLiteral("SEQ_CONTA_CORRENTE_DEFAULT"))
      << conta(QStringLiteral("NUMERO_CONTA"), QStringLiteral("CONTA_CORRENTE_DEFAULT"))
      << conta(QStringLiteral("DIGITO"), QStringLiteral("DIGITO_CONTA_CORRENTE_DEFAULT"))
      << conta(QStringLiteral("ID_TIPO_CONTA"), QStringLiteral("TIPO_CONTA"))
      << QStringLiteral("NVL(%1, '000') CIP").arg(Conta(QStringLiteral("CIP")))
      << QStringLiteral("CASE WHEN %1 = 1 THEN %2 || ',' || %3 || ' - ' || %4 || ' - ' || %5 || ' - ' || %6 || ' - CEP: ' || %7 "
                        "ELSE %8 END ENDERECO_CEDENTE")
             .arg(Conta(QStringLiteral("IMPRIME_ENDERECO_CEDENTE")), Conta(QStringLiteral("ENDERECO")), Conta(QStringLiteral("NUMERO")),
                  Conta(QStringLiteral("BAIRRO")), Conta(QStringLiteral("CIDADE")), Conta(QStringLiteral("UF")), Conta(QStringLiteral("CEP")),
                  enderecoEmpresa)
      << Correspondente(QStringLiteral("IMPRIME_SACADOR_AVALISTA")) + QStringLiteral(" IMPRIME_SACADOR_AVALISTA")
      << Correspondente(QStringLiteral("SACADOR_AVALISTA")) + QStringLiteral(" SACADOR_AVALISTA")
      << QStringLiteral("NVL(%1, EMP.CGC) SACADOR_AVALISTA_CNPJ").arg(Correspondente(QStringLiteral("CPF_CNPJ_AVALISTA")))
      << QStringLiteral("CASE WHEN TR.SEQ_CONTA_CORRESPONDENTE IS NOT NULL THEN CTC.BOLETO_RESPONSABILIDADE ELSE NVL(%1, 'B') END BOLETO_RESPONSABILIDADE")
             .arg(Conta(QStringLiteral("BOLETO_RESPONSABILIDADE")))
      << QStringLiteral("CASE WHEN B.TIPO_NUMERACAO_BOLETO = 'B' THEN TO_CHAR(B.CODIGO_EMPRESA_BANCO) ELSE %1 END CODIGO_CEDENTE, "
                        "CASE WHEN B.TIPO_NUMERACAO_BOLETO = 'B' THEN TO_CHAR(B.DIGITO_EMPRESA_BANCO) ELSE %2 END DIGITO_CEDENTE")
             .arg(Conta(QStringLiteral("CODIGO_CEDENTE")), Conta(QStringLiteral("DIGITO_CEDENTE")))
      << QStringLiteral("CT.CODIGO_CONVENIO_PAGAMENTO")
      << daycoval
      << QStringLiteral("%1.NOTA_SAIDA, %1.SEQUENCIAL_NOTA_SAIDA").arg(ns)
      << QStringLiteral("I.COMPLEMENTO")
      << QStringLiteral(
             "NVL((SELECT SUM(CASE WHEN IC.TIPO_MODIFICACAO = 'S' THEN -1 ELSE 1 END * "
             "                TO_NUMBER(NVL(REPLACE(KORVEL.RETIRA_ESPACOS(IT.COMPLEMENTO), '.', ','), '0'))) "
             "       FROM KORVEL_FIN.INSTRUCAO_TITULO IT "
             "       JOIN KORVEL_FIN.INSTRUCAO_COBRANCA IC ON IC.ID_INSTRUCAO_COBRANCA = IT.ID_INSTRUCAO_COBRANCA "
             "      WHERE IT.SEQUENCIAL_TITULO_RECEBER = TR.SEQUENCIAL_TITULO_RECEBER AND IC.CAMPO_MODIFICACAO = 'A' "
             "        AND IC.TIPO_COMPLEMENTO = 'N'%1), 0) DESCONTO_ABATIMENTO").arg(naoEnviar)
      << parcela + QStringLiteral(" PARCELA")
      << documento
      << QStringLiteral("ROUND(TR.VALOR * TR.MULTA / 100, 2) VALOR_MULTA")
      << QStringLiteral("NVL(TR.SITUACAO_APROVACAO, 'A') SITUACAO_APROVACAO");

    return c;
}

// The titles' tables and joins: the invoice's, or the orders' invoices of key list 9.
QString OrigemSelecao(bool avulso)
{
    // The same postal code expression as in the column list feeds the city join, so city and state
    // belong to the address that is printed, billing or main.
    const QString cepCliente = EnderecoCliente(avulso).cep;
    QString de;
    if (avulso) {
        // The inner joins drop titles that have no invoice; the order is optional, so P's columns
        // may be null.
        de = QStringLiteral(
            "  FROM KORVEL_FIN.TITULO_RECEBER TR "
            "  JOIN KORVEL_FIN.RELACIONAMENTO_TITULO_RECEBER R ON R.SEQUENCIAL_TITULO_RECEBER = TR.SEQUENCIAL_TITULO_RECEBER "
            "  JOIN KORVEL_MAT.NOTA_SAIDA N ON N.SEQUENCIAL_NOTA_SAIDA = R.SEQUENCIAL_NOTA_SAIDA "
            "  LEFT JOIN KORVEL_VEN.PEDIDO P ON P.SEQUENCIAL_PEDIDO = N.SEQUENCIAL_PEDIDO "
            "  JOIN KORVEL_FIN.BANCO B ON B.CODIGO_BANCO = TR.CODIGO_BANCO ");
    } else {
        // Titles without an order stay in, with NS null, because the subquery is left joined. A
        // relation that names an order but no invoice matches each invoice of that order, so one
        // title can yield several rows. WHERE 1 = 1 gives the criterion something to follow when
        // it is enabled; inside the subquery it narrows the invoices before they are joined to
        // titles.
        de = QStringLiteral(
                 "  FROM KORVEL_FIN.TITULO_RECEBER TR "
                 "  LEFT JOIN (SELECT R.SEQUENCIAL_TITULO_RECEBER, N.SEQUENCIAL_NOTA_SAIDA, N.NOTA_SAIDA, P.NUMERO_PEDIDO, "
                 "                    P.CODIGO_REPRESENTANTE, P.SEQUENCIAL_PEDIDO "
                 "               FROM KORVEL_MAT.NOTA_SAIDA N "
                 "               JOIN KORVEL_VEN.PEDIDO P ON P.SEQUENCIAL_PEDIDO = N.SEQUENCIAL_PEDIDO "
                 "               JOIN KORVEL_FIN.RELACIONAMENTO_TITULO_RECEBER R ON R.SEQUENCIAL_PEDIDO = N.SEQUENCIAL_PEDIDO "
                 "                AND (R.SEQUENCIAL_NOTA_SAIDA = N.SEQUENCIAL_NOTA_SAIDA OR R.SEQUENCIAL_NOTA_SAIDA IS NULL) "
                 "              WHERE 1 = 1%1) NS ON NS.SEQUENCIAL_TITULO_RECEBER = TR.SEQUENCIAL_TITULO_RECEBER "
                 "  LEFT JOIN KORVEL_FIN.BANCO B ON B.CODIGO_BANCO = TR.CODIGO_BANCO ")
                 .arg(BlocoNotas(QStringLiteral("N")));
    }
    // CONTA_CORRENTE is joined three times for the choices made by Conta and Correspondente: CC is
    // the bank's default account, CT the title's own and CTC the correspondent. They are left
    // joins, so a title missing one of them is kept. Client, collection kind and company are
    // required.
    de += QStringLiteral(
        "  JOIN KORVEL_FIN.CLIENTE CLI ON CLI.CODIGO_CLIENTE = TR.CODIGO_CLIENTE "
        "  LEFT JOIN KORVEL_FIN.INSTRUCAO_CLIENTE I ON I.CODIGO_CLIENTE = CLI.CODIGO_CLIENTE "
        "  LEFT JOIN KORVEL_FIN.CEP CEPC ON CEPC.CEP = %1 "
        "  LEFT JOIN KORVEL_FIN.CIDADE CIDC ON CIDC.CODIGO_CIDADE = CEPC.CODIGO_CIDADE "
        "  JOIN KORVEL_FIN.ESPECIE_COBRANCA E ON E.ID_ESPECIE_COBRANCA = TR.ID_ESPECIE_COBRANCA "
        "  JOIN KORVEL_FIS.EMPRESA EMP ON EMP.CODIGO_EMPRESA = TR.CODIGO_EMPRESA "
        "  CROSS JOIN KORVEL.CONFIG_KORVEL CFG "
        "  LEFT JOIN KORVEL_FIN.CONTA_CORRENTE CC ON CC.SEQUENCIAL_CONTA_CORRENTE = B.SEQUENCIAL_CONTA_CORRENTE "
        "  LEFT JOIN KORVEL_FIN.CONTA_CORRENTE CT ON CT.SEQUENCIAL_CONTA_CORRENTE = TR.SEQUENCIAL_CONTA_CORRENTE "
        "  LEFT JOIN KORVEL_FIN.CONTA_CORRENTE CTC ON CTC.SEQUENCIAL_CONTA_CORRENTE = TR.SEQ_CONTA_CORRESPONDENTE "
        "  LEFT JOIN KORVEL_FIS.EMPRESA EMP_CT ON EMP_CT.CODIGO_EMPRESA = CT.CODIGO_EMPRESA "
        "  LEFT JOIN KORVEL_FIN.CEP CEPE ON CEPE.CEP = EMP_CT.CEP "
        "  LEFT JOIN KORVEL_FIN.CIDADE CIDE ON CIDE.CODIGO_CIDADE = CEPE.CODIGO_CIDADE "
        "  LEFT JOIN KORVEL_FIN.CEP CEPT ON CEPT.CEP = EMP.CEP "
        "  LEFT JOIN KORVEL_FIN.CIDADE CIDT ON CIDT.CODIGO_CIDADE = CEPT.CODIGO_CIDADE "
        "  LEFT JOIN KORVEL_FIN.CARTEIRA CTR ON CTR.CODIGO_CARTEIRA = E.CODIGO_CARTEIRA "
        "  LEFT JOIN KORVEL_MAT.ESTADO UFC ON UFC.UF = CIDC.UF "
        "  LEFT JOIN KORVEL_MAT.ESTADO UFE ON UFE.UF = EMP.UF ").arg(cepCliente);
    // Supplies the PC columns that ColunasSelecao asks for in this design, for the title's account
    // or, without one, the bank's default.
    if (avulso)
        de += QStringLiteral("  LEFT JOIN KORVEL_FIN.PARAMETROS_COBRANCA PC ON PC.SEQUENCIAL_CONTA_CORRENTE = "
                             "NVL(TR.SEQUENCIAL_CONTA_CORRENTE, B.SEQUENCIAL_CONTA_CORRENTE) ");
    return de;
}

// avulso: the invoice-linked design; otherwise the order-linked one.
QString Selecao(bool avulso)
{
    const QString ns = avulso ? QStringLiteral("N") : QStringLiteral("NS");
    const QStringList c = ColunasSelecao(avulso);
    const QString de = OrigemSelecao(avulso);
    // With both criteria disabled, this selects each title of kind 'CO' that has no DATA_BAIXA,
    // whatever its number; the key lists take effect once PreparaSelecaoBoleto enables one.
    const QString onde = QStringLiteral(" WHERE E.TIPO = 'CO' AND TR.DATA_BAIXA IS NULL") + kBlocoTitulos + BlocoNotas(ns);

    // The outer level exists because a SELECT cannot use its own aliases: these values build on
    // VALOR, DATA_VENCIMENTO and the assignor code as already chosen inside. A VALOR of 200 with
    // DESCONTO 5 gives 10.00. A due date of 5 February 2025 gives '036' and '5', so '0365'.
    // Without positive protest days DATA_PROTESTO is null. DISTINCT removes rows that the joins
    // repeat in full, but rows that differ in the invoice remain.
    return QStringLiteral(
               "SELECT T.*, "
               "       CASE WHEN T.DIAS_PROTESTO > 0 THEN TO_CHAR(T.DATA_VENCIMENTO + T.DIAS_PROTESTO, 'DD/MM/RRRR') END DATA_PROTESTO, "
               "       ROUND(T.VALOR * T.DESCONTO / 100, 2) VALOR_DESCONTO, "
               "       TO_CHAR(T.DATA_VENCIMENTO, 'DDD') || TO_CHAR(T.DATA_VENCIMENTO, 'Y') VENCIMENTO_JULIANO, "
               "       KORVEL_FIN.PKG_REMESSA.FORMATA_CODIGO_CEDENTE(T.CODIGO_BANCO, T.CODIGO_CEDENTE || T.DIGITO_CEDENTE) CODIGO_CEDENTE_FORMATADO "
               "  FROM (SELECT /*PRG# 9070*/ DISTINCT ") +
           c.join(QStringLiteral(", ")) + de + onde + QStringLiteral(") T");
}

} // namespace

QString SqlBoletoLaser() { return Selecao(false); }
QString SqlBoletoAvulso() { return Selecao(true); }

// Prepares one of the two designs for a criterion: Notas selects by invoice keys, any other value
// by title keys. The matching CLAUSULA_IN list must hold the keys by the time the caller opens the
// query.
void PreparaSelecaoBoleto(TQuery& q, const QString& desenho, TCriterioBoleto criterio, int opcaoValor, TDateTime dataBase)
{
    q.Close();
    q.SQL().SetText(desenho);
    // Both criteria are switched off first, so the result does not depend on the state in which
    // desenho arrives, and exactly one is enabled afterwards.
    U_Rotinas_BD::AtivaTrechoSQL(q, {QStringLiteral("CRITERIO-00"), QStringLiteral("CRITERIO-01")}, false);
    if (criterio == TCriterioBoleto::Notas) {
        U_Rotinas_BD::AtivaTrechoSQL(q, {QStringLiteral("CRITERIO-01")}, true);
        // The text is read back from the query so that the criterion just enabled is kept. The
        // order goes at the very end, after the subquery alias T, and puts the titles of one
        // invoice together.
        q.SQL().SetText(q.SQL().Text() + QStringLiteral(" ORDER BY t.nota_saida, t.sequencial_titulo_receber "));
    } else {
        U_Rotinas_BD::AtivaTrechoSQL(q, {QStringLiteral("CRITERIO-00")}, true);
        q.SQL().SetText(q.SQL().Text() + QStringLiteral(" ORDER BY t.sequencial_titulo_receber "));
    }
    // Bound once the text is final. DATA_BASE needs a value even with option 0, because the SQL
    // names it in branches that this option does not take.
    q.ParamByName(QStringLiteral("DATA_BASE"))->SetValue(Variant::FromDate(dataBase));
    q.ParamByName(QStringLiteral("OPCAO_VALOR"))->SetValue(double(opcaoValor));
}

} // namespace korvel::edoc::boletos
