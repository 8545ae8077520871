// The payable detail form's payment history: the title's payments with their bank movement, the
// invoice-style payments (approved and awaiting approval), the reversed payments and the reversal
// entries, with what is open and settled of the title; and the amounts settled per currency.
#include "payables/U_Titulo_Pagar_Detalhe.h"

#include <QStringList>

namespace korvel::payables {

namespace {

// The movement's bank, agency and account of a history row, 0 when the row has none.
const char* const kContaMovimento =
    "NVL(A.CODIGO_BANCO, 0) CODIGO_BANCO, NVL(A.CODIGO_AGENCIA, '0') CODIGO_AGENCIA, NVL(CC.NUMERO_CONTA, '0') NUMERO_CONTA,"
    " '(' || NVL(M.CODIGO_ESPECIE_MOVIMENTO, '0') || ') ' || NVL(M.DOCUMENTO, '0') DOCUMENTO,";
const char* const kJuncaoMovimento =
    " LEFT JOIN KORVEL_FIN.CONTA_CORRENTE CC ON CC.SEQUENCIAL_CONTA_CORRENTE = M.SEQUENCIAL_CONTA_CORRENTE"
    " LEFT JOIN KORVEL_FIN.AGENCIA A ON A.SEQUENCIAL_AGENCIA = CC.SEQUENCIAL_AGENCIA";

// A reversal seen from one of its two movements: the reversed payment (added) or the reversal
// entry itself (subtracted, drawn red).
QString ramoEstorno(bool entrada)
{
    const QString movimento = entrada ? QStringLiteral("EP.ID_MOVIMENTO_GERADO") : QStringLiteral("EP.ID_MOVIMENTO_ESTORNADO");
    const QString quando = entrada ? QStringLiteral("EP.DATA DATA, EPT.CODIGO_TIPO_BAIXA, EP.USUARIO_CRIACAO USUARIO, EP.DATA_CRIACAO DATA_CRIACAO,")
                                   : QStringLiteral("M.DATA DATA, EPT.CODIGO_TIPO_BAIXA, M.USUARIO_CRIACAO USUARIO, M.DATA DATA_CRIACAO,");
    return QStringLiteral(" UNION ALL SELECT ") + (entrada ? QStringLiteral("1") : QStringLiteral("0")) +
           QStringLiteral(" ESTORNO, 'Aprovado' SITUACAO, ") + quando + QString::fromLatin1(kContaMovimento) +
           QStringLiteral(" NVL(EPT.ACRESCIMOS, 0) ACRESCIMOS, NVL(EPT.DESCONTOS, 0) DESCONTOS, EPT.VALOR_LIQUIDO,"
                          " NVL(EPT.VALOR_BRUTO, EPT.VALOR_LIQUIDO) VALOR_BRUTO, 0 DESCONTO_DIARIO,"
                          " CASE WHEN M.SITUACAO = 'C' THEN '*' END CONCILIADO, I.CIFRA, 0 VALOR_COTACAO, EPT.OBSERVACAO,"
                          " CAST(NULL AS VARCHAR2(3)) ORIGEM_LANCAMENTO, 'Pagar' DESCRICAO_ORIGEM_LANCAMENTO"
                          " FROM KORVEL_FIN.ESTORNO_PAGAMENTO_TITULO EPT"
                          " JOIN KORVEL_FIN.ESTORNO_PAGAMENTO EP ON EP.ID_ESTORNO_PAGAMENTO = EPT.ID_ESTORNO_PAGAMENTO"
                          " LEFT JOIN KORVEL_FIN.MOVIMENTO_BANCARIO M ON M.SEQUENCIAL_MOVIMENTO_BANCARIO = ") +
           movimento + QString::fromLatin1(kJuncaoMovimento) +
           QStringLiteral(" LEFT JOIN KORVEL_FIN.INDICE I ON I.CODIGO_INDICE = EPT.MOEDA_PAGAMENTO"
                          " WHERE EPT.SEQUENCIAL_TITULO_PAGAR = :sequencial");
}

// An invoice-style payment, approved or still awaiting approval: it names the title's species
// and number, or the return invoice that abated it, in the title's own currency.
QString ramoFatura(bool aguardando)
{
    const QString tabela = aguardando ? QStringLiteral("KORVEL_GER.PAGAMENTO_FATURA_WF") : QStringLiteral("KORVEL_FIN.PAGAMENTO_FATURA");
    const QString documento =
        aguardando ? QStringLiteral("'(' || E.CODIGO_ESPECIE || ') ' || TF.NUMERO_TITULO DOCUMENTO,")
                   : QStringLiteral("CASE WHEN ND.NUMERO_NOTA_SAIDA IS NOT NULL THEN '(DEV-NF: ' || ND.NUMERO_NOTA_SAIDA || ')'"
                                    " ELSE '(' || E.CODIGO_ESPECIE || ') ' || TF.NUMERO_TITULO END DOCUMENTO,");
    const QString origem = aguardando ? QStringLiteral("CAST(NULL AS VARCHAR2(3)) ORIGEM_LANCAMENTO, 'Pagar' DESCRICAO_ORIGEM_LANCAMENTO")
                                      : QStringLiteral("PF.ORIGEM_LANCAMENTO, CASE WHEN PF.ORIGEM_LANCAMENTO = 'LTR' THEN 'Receber' ELSE 'Pagar' END"
                                                       " DESCRICAO_ORIGEM_LANCAMENTO");
    QString sql = QStringLiteral(" UNION ALL SELECT 0 ESTORNO, ") +
                  (aguardando ? QStringLiteral("'Aguardando Aprovação'") : QStringLiteral("'Aprovado'")) +
                  QStringLiteral(" SITUACAO, PF.DATA, PF.CODIGO_TIPO_BAIXA, PF.USUARIO, PF.DATA_CRIACAO, 0 CODIGO_BANCO,"
                                 " CAST(NULL AS VARCHAR2(10)) CODIGO_AGENCIA, '0' NUMERO_CONTA, ") +
                  documento +
                  QStringLiteral(" NVL(PF.ACRESCIMO1, 0) + NVL(PF.ACRESCIMO2, 0) ACRESCIMOS, NVL(PF.DESCONTO1, 0) + NVL(PF.DESCONTO2, 0) DESCONTOS,"
                                 " PF.VALOR_LIQUIDO, NVL(PF.VALOR_BRUTO, PF.VALOR_LIQUIDO) VALOR_BRUTO, 0 DESCONTO_DIARIO,"
                                 " CAST(NULL AS VARCHAR2(1)) CONCILIADO, I.CIFRA, 0 VALOR_COTACAO, PF.OBSERVACAO, ") +
                  origem + QStringLiteral(" FROM ") + tabela +
                  QStringLiteral(" PF JOIN KORVEL_FIN.TITULO_PAGAR TF ON TF.SEQUENCIAL_TITULO_PAGAR = PF.SEQUENCIAL_TITULO_PAGAR"
                                 " CROSS JOIN KORVEL.CONFIG_KORVEL CF"
                                 " LEFT JOIN KORVEL_FIN.ESPECIE_TITULO E ON E.SEQUENCIAL_ESPECIE_TITULO = TF.SEQUENCIAL_ESPECIE_TITULO"
                                 " LEFT JOIN KORVEL_FIN.INDICE I ON I.CODIGO_INDICE ="
                                 "   CASE WHEN TF.CODIGO_INDICE = CF.MOEDA_ESTRANGEIRA1 THEN CF.MOEDA_ESTRANGEIRA1 ELSE CF.MOEDA_NACIONAL END");
    if (!aguardando)
        sql += QStringLiteral(" LEFT JOIN KORVEL_MAT.NOTA_DEVOLUCAO_ABATIMENTO NDA ON NDA.ID_PAGAMENTO_FATURA = PF.ID_PAGAMENTO_FATURA"
                              " LEFT JOIN KORVEL_MAT.NOTA_DEVOLUCAO ND ON ND.ID_NOTA_DEVOLUCAO = NDA.ID_NOTA_DEVOLUCAO");
    sql += QStringLiteral(" WHERE PF.SEQUENCIAL_TITULO_PAGAR = :sequencial");
    if (aguardando)
        sql += QStringLiteral(" AND PF.SITUACAO = 'P'");
    return sql;
}

} // namespace

QString TF_Titulo_Pagar_Detalhe::SqlHistoricoPagamento()
{
    // What was settled counts the approved payments of both kinds; a reversal and the payment it
    // reversed cancel out, so they are left out of it.
    return QStringLiteral(
               "SELECT /*PRG #4044*/ B.*,\n"
               "       CASE WHEN T.CODIGO_INDICE <> CFG.MOEDA_NACIONAL\n"
               "            THEN ROUND(T.VALOR - KORVEL_FIN.PKG_TITULO_PAGAR.VALOR_LIQUIDADO(T.SEQUENCIAL_TITULO_PAGAR, :HOJE, T.CODIGO_INDICE), 2)\n"
               "                 * KORVEL_FIN.VALOR_INDICE(T.CODIGO_INDICE, :HOJE)\n"
               "            ELSE KORVEL_FIN.PKG_TITULO_PAGAR.VALOR_ABERTO(T.SEQUENCIAL_TITULO_PAGAR) END VALOR_ABERTO,\n"
               "       (SELECT NVL(SUM(P2.VALOR_LIQUIDO), 0) FROM KORVEL_FIN.PAGAMENTO_TITULO P2 WHERE P2.SEQUENCIAL_TITULO_PAGAR = :sequencial)\n"
               "       + (SELECT NVL(SUM(F2.VALOR_LIQUIDO), 0) FROM KORVEL_FIN.PAGAMENTO_FATURA F2 WHERE F2.SEQUENCIAL_TITULO_PAGAR = :sequencial) VALOR_LIQUIDADO\n"
               "  FROM (SELECT 0 ESTORNO, 'Aprovado' SITUACAO, PAGAMENTO_TITULO.DATA, PAGAMENTO_TITULO.CODIGO_TIPO_BAIXA, PAGAMENTO_TITULO.USUARIO,\n"
               "               PAGAMENTO_TITULO.DATA_CRIACAO, ") +
           QString::fromLatin1(kContaMovimento) +
           QStringLiteral(
               "\n"
               "               NVL(PAGAMENTO_TITULO.ACRESCIMO1, 0) + NVL(PAGAMENTO_TITULO.ACRESCIMO2, 0) ACRESCIMOS,\n"
               "               NVL(PAGAMENTO_TITULO.DESCONTO1, 0) + NVL(PAGAMENTO_TITULO.DESCONTO2, 0) DESCONTOS,\n"
               "               PAGAMENTO_TITULO.VALOR_LIQUIDO, NVL(PAGAMENTO_TITULO.VALOR_BRUTO, PAGAMENTO_TITULO.VALOR_LIQUIDO) VALOR_BRUTO,\n"
               "               0 DESCONTO_DIARIO, CASE WHEN M.SITUACAO = 'C' THEN '*' END CONCILIADO, I.CIFRA,\n"
               "               NVL(PAGAMENTO_TITULO.VALOR_COTACAO, 0) VALOR_COTACAO, PAGAMENTO_TITULO.OBSERVACAO,\n"
               "               CAST(NULL AS VARCHAR2(3)) ORIGEM_LANCAMENTO, 'Pagar' DESCRICAO_ORIGEM_LANCAMENTO\n"
               "          FROM KORVEL_FIN.PAGAMENTO_TITULO PAGAMENTO_TITULO\n"
               "          LEFT JOIN KORVEL_FIN.MOVIMENTO_BANCARIO M ON M.SEQUENCIAL_MOVIMENTO_BANCARIO = PAGAMENTO_TITULO.SEQUENCIAL_MOVIMENTO_BANCARIO\n"
               "         ") +
           QString::fromLatin1(kJuncaoMovimento) +
           QStringLiteral(
               "\n"
               "          LEFT JOIN KORVEL_FIN.INDICE I ON I.CODIGO_INDICE = PAGAMENTO_TITULO.MOEDA_PAGAMENTO\n"
               "         WHERE PAGAMENTO_TITULO.SEQUENCIAL_TITULO_PAGAR = :sequencial /*FILTRO*/\n") +
           ramoFatura(false) + QLatin1Char('\n') + ramoFatura(true) + QLatin1Char('\n') + ramoEstorno(false) + QLatin1Char('\n') +
           ramoEstorno(true) +
           QStringLiteral(
               ") B,\n"
               "       KORVEL_FIN.TITULO_PAGAR T, KORVEL.CONFIG_KORVEL CFG\n"
               " WHERE T.SEQUENCIAL_TITULO_PAGAR = :sequencial\n"
               " ORDER BY B.DATA, B.DATA_CRIACAO");
}

QString TF_Titulo_Pagar_Detalhe::SqlResumoLiquidado()
{
    // Title payments count by the currency they were paid in, invoice-style payments by the
    // title's own currency: national unless the title is in the first foreign currency.
    auto soma = [](const QString& condicao) {
        return QStringLiteral("SUM(CASE WHEN ") + condicao + QStringLiteral(" THEN X.VALOR_LIQUIDO ELSE 0 END)");
    };
    const QString nacional = soma(QStringLiteral("(X.TIPO = 'P' AND NVL(X.MOEDA, C.MOEDA_NACIONAL) = C.MOEDA_NACIONAL)"
                                                 " OR (X.TIPO = 'F' AND NVL(X.MOEDA, -1) <> NVL(C.MOEDA_ESTRANGEIRA1, 0))"));
    auto estrangeira = [&](const QString& configurada, const QString& parametro, const QString& nome) {
        const QString e = soma(QStringLiteral("X.MOEDA = NVL(C.") + configurada + QStringLiteral(", 0)"));
        const QString i = soma(QStringLiteral("X.MOEDA = NVL(:") + parametro + QStringLiteral(", 0)"));
        return QStringLiteral("CASE WHEN NVL(C.CONTA_MOEDA_INTERNACIONAL, 0) = 0 AND ") + e + QStringLiteral(" <> 0 THEN ") + e +
               QStringLiteral(" ELSE ") + i + QStringLiteral(" END ") + nome;
    };
    return QStringLiteral("SELECT /*PRG #4044*/ ") + nacional + QStringLiteral(" VALOR_LIQUIDADO_N,\n       ") +
           estrangeira(QStringLiteral("MOEDA_ESTRANGEIRA1"), QStringLiteral("moeda_internacional1"), QStringLiteral("VALOR_LIQUIDADO1_E")) +
           QStringLiteral(",\n       ") +
           estrangeira(QStringLiteral("MOEDA_ESTRANGEIRA2"), QStringLiteral("moeda_internacional2"), QStringLiteral("VALOR_LIQUIDADO2_E")) +
           QStringLiteral(
               "\n  FROM (SELECT 'P' TIPO, P.MOEDA_PAGAMENTO MOEDA, P.VALOR_LIQUIDO FROM KORVEL_FIN.PAGAMENTO_TITULO P"
               " WHERE P.SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR"
               " UNION ALL SELECT 'F', T.CODIGO_INDICE, PF.VALOR_LIQUIDO FROM KORVEL_FIN.PAGAMENTO_FATURA PF"
               " JOIN KORVEL_FIN.TITULO_PAGAR T ON T.SEQUENCIAL_TITULO_PAGAR = PF.SEQUENCIAL_TITULO_PAGAR"
               " WHERE PF.SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR) X, KORVEL.CONFIG_KORVEL C\n"
               " GROUP BY C.MOEDA_NACIONAL, C.MOEDA_ESTRANGEIRA1, C.MOEDA_ESTRANGEIRA2, C.CONTA_MOEDA_INTERNACIONAL");
}

} // namespace korvel::payables
