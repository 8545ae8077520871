// The payables browse form: components, the list statement with its switchable condition blocks,
// the search, the company and status filters, and the new, change and delete buttons.
#include "payables/U_Titulo_Pagar.h"

#include "framework/core/U_Rotinas_BD.h"
#include "framework/forms/cursor_espera.h"
#include "payables/U_Titulo_Pagar_Detalhe.h"
#include "payables/titulo_pagar_comum.h"
#include "platform/core/exceptions.h"
#include "platform/data/database.h"
#include "platform/data/query.h"
#include "platform/report/report.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/grids.h"
#include "platform/ui/services.h"

#include <QDate>
#include <QLocale>
#include <QPainter>
#include <QPixmap>
#include <cmath>

namespace korvel::payables {

using namespace korvel::ui;
using namespace comum;

TF_Titulo_Pagar* F_Titulo_Pagar = nullptr;

namespace {

// The blocks that the list switches, by name.
const QStringList& blocosCriterio()
{
    static const QStringList b = [] {
        QStringList l;
        for (const char* n : {"A", "B", "C", "D", "F", "E", "U", "U2", "R"})
            l << QStringLiteral("CRITERIO-") + QString::fromLatin1(n);
        for (int i = 0; i <= 13; ++i)
            l << QStringLiteral("CRITERIO-%1").arg(i, 2, 10, QLatin1Char('0'));
        return l;
    }();
    return b;
}

// The conditions the list switches on and off, over the title T, its species ES and its
// supplier F; they filter the title rows and the order-reference rows alike.
QStringList criteriosTitulo(const QString& recuo)
{
    const QStringList blocos = {
        QStringLiteral("/*CRITERIO-A(I)*/ AND T.DATA_BAIXA IS NULL /*CRITERIO-A(F)*/"),
        QStringLiteral("/*CRITERIO-B(I)*/ AND T.DATA_VENCIMENTO >= :HOJE /*CRITERIO-B(F)*/"),
        QStringLiteral("/*CRITERIO-C(I)*/ AND T.DATA_VENCIMENTO < :HOJE /*CRITERIO-C(F)*/"),
        QStringLiteral("/*CRITERIO-D(I)*/ AND T.DATA_BAIXA > TO_DATE('01/01/1500') /*CRITERIO-D(F)*/"),
        QStringLiteral("/*CRITERIO-F(I)*/ AND (T.DATA_VENCIMENTO >= :HOJE OR T.DATA_BAIXA > TO_DATE('01/01/1500')) /*CRITERIO-F(F)*/"),
        QStringLiteral("/*CRITERIO-E(I)*/ AND T.CODIGO_EMPRESA = :EMPRESA /*CRITERIO-E(F)*/"),
        QStringLiteral("/*CRITERIO-U(I)*/ AND T.USUARIO_CRIACAO = :USUARIO /*CRITERIO-U(F)*/"),
        QStringLiteral("/*CRITERIO-U2(I)*/ AND T.SEQUENCIAL_ESPECIE_TITULO IN (SELECT EU.ID_ESPECIE_TITULO FROM KORVEL_FIN.ESPECIE_TITULO_USUARIO EU WHERE UPPER(TRIM(EU.USUARIO)) = :USUARIO) /*CRITERIO-U2(F)*/"),
        QStringLiteral("/*CRITERIO-R(I)*/ AND T.DATA_BAIXA IS NULL AND EXISTS (SELECT 1 FROM KORVEL_FIN.ITEM_PAGAMENTO_ELETRONICO IR WHERE IR.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR AND IR.RETORNO IS NULL) /*CRITERIO-R(F)*/"),
        QStringLiteral("/*CRITERIO-00(I)*/ AND T.NUMERO_TITULO = :NUMERO_TITULO /*CRITERIO-00(F)*/"),
        QStringLiteral("/*CRITERIO-01(I)*/ AND T.SEQUENCIAL_TITULO_PAGAR = :CHAVE /*CRITERIO-01(F)*/"),
        QStringLiteral("/*CRITERIO-02(I)*/ AND ES.CODIGO_ESPECIE = :CODIGO_ESPECIE /*CRITERIO-02(F)*/"),
        QStringLiteral("/*CRITERIO-03(I)*/ AND T.NUMERO_TITULO_BANCO = :NUMERO_TITULO_BANCO /*CRITERIO-03(F)*/"),
        QStringLiteral("/*CRITERIO-04(I)*/ AND F.RAZAO_SOCIAL = :FAVORECIDO /*CRITERIO-04(F)*/"),
        QStringLiteral("/*CRITERIO-05(I)*/ AND F.NOME_FANTASIA = :NOME_FANTASIA /*CRITERIO-05(F)*/"),
        QStringLiteral("/*CRITERIO-06(I)*/ AND T.DATA_EMISSAO = :DATA_EMISSAO /*CRITERIO-06(F)*/"),
        QStringLiteral("/*CRITERIO-07(I)*/ AND T.DATA_VENCIMENTO = :DATA_VENCIMENTO /*CRITERIO-07(F)*/"),
        QStringLiteral("/*CRITERIO-08(I)*/ AND T.DATA_BAIXA = :DATA_BAIXA /*CRITERIO-08(F)*/"),
        QStringLiteral("/*CRITERIO-09(I)*/ AND T.VALOR = :VALOR /*CRITERIO-09(F)*/"),
        QStringLiteral("/*CRITERIO-10(I)*/ AND T.CODIGO_FORNECEDOR = :CODIGO_FORNECEDOR /*CRITERIO-10(F)*/"),
    };
    QStringList out;
    for (const QString& b : blocos)
        out << recuo + b;
    return out;
}

// The sales orders behind a title, by its own invoice or by the invoices whose due dates it
// covers, each branch limited by the list's conditions.
QStringList ordensDoTitulo()
{
    QStringList l = {QStringLiteral("          LEFT JOIN (SELECT OV.SEQUENCIAL_TITULO_PAGAR,"),
                     QStringLiteral("                            SUBSTR(LISTAGG(OV.ID_ORDEM_VENDA, ',') WITHIN GROUP (ORDER BY OV.ID_ORDEM_VENDA), 1, 100) NUMERO_ORDEM_VENDA,"),
                     QStringLiteral("                            SUBSTR(LISTAGG(OV.REF_FRIGORIFICO, ',') WITHIN GROUP (ORDER BY OV.ID_ORDEM_VENDA), 1, 100) NUMERO_REFERENCIA_FRIGORIFICO,"),
                     QStringLiteral("                            SUBSTR(LISTAGG(OV.REF_CLIENTE, ',') WITHIN GROUP (ORDER BY OV.ID_ORDEM_VENDA), 1, 100) NUMERO_REFERENCIA_CLIENTE"),
                     QStringLiteral("                       FROM (")};
    const QStringList ligacoes = {QStringLiteral("NI.SEQUENCIAL_NOTA_ENTRADA = T.SEQUENCIAL_NOTA_ENTRADA"),
                                  QStringLiteral("NI.SEQUENCIAL_NOTA_ENTRADA IN (SELECT VN.SEQUENCIAL_NOTA_ENTRADA FROM KORVEL_MAT.VENCIMENTOS_NOTA VN "
                                                 "WHERE VN.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR)")};
    for (int i = 0; i < ligacoes.size(); ++i) {
        if (i > 0)
            l << QStringLiteral("                             UNION");
        l << QStringLiteral("                             SELECT T.SEQUENCIAL_TITULO_PAGAR, O.ID_ORDEM_VENDA, O.NUMERO_REFERENCIA_FRIGORIFICO REF_FRIGORIFICO,")
          << QStringLiteral("                                    O.NUMERO_REFERENCIA_CLIENTE REF_CLIENTE")
          << QStringLiteral("                               FROM KORVEL_FIN.TITULO_PAGAR T")
          << QStringLiteral("                               JOIN KORVEL_FIN.ESPECIE_TITULO ES ON ES.SEQUENCIAL_ESPECIE_TITULO = T.SEQUENCIAL_ESPECIE_TITULO")
          << QStringLiteral("                               LEFT JOIN KORVEL_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = T.CODIGO_FORNECEDOR")
          << QStringLiteral("                               JOIN KORVEL_MAT.NOTA_ENTRADA_INVOICE NI ON ") + ligacoes[i]
          << QStringLiteral("                               JOIN KORVEL_VEN.INVOICE IV ON IV.ID_INVOICE = NI.ID_INVOICE")
          << QStringLiteral("                               JOIN KORVEL_VEN.ORDEM_VENDA O ON O.ID_ORDEM_VENDA = IV.ID_ORDEM_VENDA")
          << QStringLiteral("                              WHERE 1 = 1")
          << criteriosTitulo(QStringLiteral("                                "));
    }
    l << QStringLiteral("                            ) OV GROUP BY OV.SEQUENCIAL_TITULO_PAGAR) ORD ON ORD.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR");
    return l;
}

// The list statement: every stored column of the title (alias T) and the derived columns the
// desk reads with it; the derived ones that combine others are computed over the inner rows.
QStringList sqlTituloPagar()
{
    QStringList l = {
        QStringLiteral("SELECT /*PRG #4043*/ X.*,"),
        QStringLiteral("       CASE WHEN X.MOEDA_ESTRANGEIRA = 1 THEN X.VALOR * X.VALOR_CAMBIO ELSE X.VALOR END VALOR_TITULO,"),
        QStringLiteral("       TO_CHAR(:HOJE, 'DD/MM/YYYY') || ' - ' || TO_CHAR(X.COTACAO_HOJE, 'FM9990D000') COTACAO_DIA,"),
        QStringLiteral("       CASE WHEN X.MOEDA_ESTRANGEIRA = 1 THEN (X.VALOR - X.VALOR_LIQUIDO_DOLAR) * X.COTACAO_HOJE ELSE X.VALOR_LIQUIDO END VALOR_ATUALIZADO,"),
        QStringLiteral("       CASE WHEN X.MOEDA_ESTRANGEIRA = 1 THEN X.VALOR - X.VALOR_LIQUIDO_DOLAR ELSE X.VALOR_LIQUIDO / NULLIF(X.COTACAO_HOJE, 0) END VALOR_ATUALIZADO_DOLAR,"),
        QStringLiteral("       X.VALOR VALOR_TOTAL"),
        QStringLiteral("  FROM (SELECT T.SEQUENCIAL_TITULO_PAGAR, T.CODIGO_EMPRESA, T.CODIGO_EMPRESA_LOCAL, T.CODIGO_FORNECEDOR, T.CODIGO_CLIENTE,"),
        QStringLiteral("               T.CODIGO_FAVORECIDO, T.ID_CONTA_CORRENTE_ENTIDADE, T.SEQUENCIAL_ESPECIE_TITULO, T.NUMERO_TITULO, T.NUMERO_TITULO_BANCO,"),
        QStringLiteral("               T.DOCUMENTO, T.ORIGEM, T.SEQUENCIAL_NOTA_ENTRADA, T.ID_CONTRATO, T.ID_CONTRATO_CAMBIO, T.ID_ORDEM_VENDA,"),
        QStringLiteral("               T.ID_ADIANTAMENTO_FORNECEDOR, T.SEQUENCIAL_ROMANEIO, T.ID_CTE_VIAGEM, T.SEQUENCIAL_TRIBUTACAO_ENTRADA,"),
        QStringLiteral("               T.ID_BOLETIM_OCORRENCIA_DEV, T.ID_BOLETIM_OCORRENCIA_GNRE, T.CODIGO_OBJETO_CUSTO, T.CODIGO_EMPENHO,"),
        QStringLiteral("               T.COMPRA_GADO_APROVADA, T.CODIGO_REPRESENTANTE, T.TITULO_ICMS_FRETE, T.DATA_EMISSAO, T.DATA_VENCIMENTO_ORIGINAL,"),
        QStringLiteral("               T.DATA_VENCIMENTO, T.DATA_DESCONTO, T.DATA_BAIXA, T.CODIGO_TIPO_BAIXA, T.VALOR, T.CODIGO_INDICE, T.MULTA,"),
        QStringLiteral("               T.JUROS_MULTA, T.MORA_DIARIA, T.JUROS_MORA, T.VALOR_JUROS, T.DESCONTO, T.TIPO_DESCONTO, T.DESCONTO_DIARIO,"),
        QStringLiteral("               T.ABATIMENTO, T.DESPESAS, T.TAXA_BOLETO, T.VALOR_CARTEIRA, T.VALOR_DOCUMENTO, T.VALOR_PAGO,"),
        QStringLiteral("               T.DATA_FECHAMENTO_CAMBIO, T.VALOR_FECHAMENTO_CAMBIO, T.MODALIDADE_PAGAMENTO, T.CODIGO_BANCO,"),
        QStringLiteral("               T.CODIGO_BANCO_FORNECEDOR, T.CODIGO_AGENCIA_FORNECEDOR, T.DIGITO_AGENCIA_FORNECEDOR, T.CONTA_CORRENTE_FORNECEDOR,"),
        QStringLiteral("               T.DIGITO_CONTA_FORNECEDOR, T.TIPO_CONTA, T.TIPO_DOCUMENTO, T.FINALIDADE_DOC, T.INSTRUCAO, T.CARTEIRA,"),
        QStringLiteral("               T.NOSSO_NUMERO, T.FATOR_VENCIMENTO, T.DIGITO_CODIGO_BARRA, T.CAMPO_LIVRE, T.ANO_NOSSO_NUMERO,"),
        QStringLiteral("               T.RAZAO_SOCIAL_FAVORECIDO, T.TIPO_PESSOA_FAVORECIDO, T.CNPJ_CPF_FAVORECIDO, T.OBSERVACAO_PAGFOR, T.STATUS_PAGFOR,"),
        QStringLiteral("               T.DATA_BAIXA_PAGFOR, T.PEDIDO_CHEQUE, T.FINALIDADE_CHEQUE, T.FINALIDADE_TITULO, T.OBSERVACAO, T.JUSTIFICATIVA,"),
        QStringLiteral("               T.SITUACAO_APROVACAO, T.USUARIO_CRIACAO, T.CODIGO_USUARIO, T.DATA_CRIACAO, T.USUARIO_BAIXA,"),
        QStringLiteral("               T.USUARIO_APROVACAO_PAGTO, T.DATA_APROVACAO_PAGTO, T.USUARIO_REDIRECIONAMENTO, T.DATA_REDIRECIONAMENTO,"),
        QStringLiteral("               T.DATA_INTEGRACAO, T.DATA_ENVIO, T.ID_INTEGRACAO_CONTABIL, T.EXCLUIR_FLUXO_CAIXA, T.PAGAMENTO_ANTECIPADO_LIBERADO,"),
        QStringLiteral("               T.NUMERO_RECNO_DATAFLEX,"),
        QStringLiteral("               CASE WHEN T.CODIGO_INDICE <> CK.MOEDA_NACIONAL THEN 1 ELSE 0 END MOEDA_ESTRANGEIRA,"),
        QStringLiteral("               CASE WHEN T.CODIGO_INDICE <> CK.MOEDA_NACIONAL AND T.ORIGEM = 'T' AND CC.VALOR_CAMBIO IS NOT NULL THEN CC.VALOR_CAMBIO"),
        QStringLiteral("                    ELSE KORVEL_FIN.VALOR_INDICE(T.CODIGO_INDICE, :HOJE) END VALOR_CAMBIO,"),
        QStringLiteral("               KORVEL_FIN.VALOR_INDICE(T.CODIGO_INDICE, :HOJE) COTACAO_HOJE,"),
        QStringLiteral("               KORVEL_FIN.PKG_TITULO_PAGAR.VALOR_ATUALIZADO(T.SEQUENCIAL_TITULO_PAGAR, :HOJE) VALOR_LIQUIDO,"),
        QStringLiteral("               ROUND(KORVEL_FIN.PKG_TITULO_PAGAR.VALOR_LIQUIDADO(T.SEQUENCIAL_TITULO_PAGAR, :HOJE, T.CODIGO_INDICE), 2) VALOR_LIQUIDO_DOLAR,"),
        QStringLiteral("               KORVEL_FIN.PKG_TITULO_PAGAR.VALOR_ABERTO(T.SEQUENCIAL_TITULO_PAGAR, :HOJE) VALOR_ABERTO,"),
        QStringLiteral("               ES.CODIGO_ESPECIE, ES.DESCRICAO DESCRICAO_ESPECIE_TITULO, I.MASCARA, I.CIFRA, I.DESCRICAO DESCRICAO_INDICE,"),
        QStringLiteral("               F.RAZAO_SOCIAL FAVORECIDO, F.NOME_FANTASIA NOME_FANTASIA_FORNECEDOR,"),
        QStringLiteral("               CASE WHEN T.CODIGO_CLIENTE IS NOT NULL THEN CL.CGC ELSE F.CGC END CGC_FORNECEDOR,"),
        QStringLiteral("               CASE WHEN T.CODIGO_CLIENTE IS NOT NULL THEN CL.RAZAO_SOCIAL ELSE F.RAZAO_SOCIAL END RAZAO_SOCIAL_FORNECEDOR,"),
        QStringLiteral("               CASE WHEN T.CODIGO_CLIENTE IS NOT NULL THEN CL.TIPO_PESSOA ELSE F.TIPO_PESSOA END TIPO_PESSOA_FORNECEDOR,"),
        QStringLiteral("               NVL(T.CODIGO_CLIENTE, T.CODIGO_FORNECEDOR) CODIGO_CLIENTE_FORNECEDOR,"),
        QStringLiteral("               FV.RAZAO_SOCIAL RAZAO_FAVORECIDO, EM.RAZAO_SOCIAL RAZAO_SOCIAL_EMPRESA, EL.RAZAO_SOCIAL RAZAO_SOCIAL_LOCAL,"),
        QStringLiteral("               B.NOME NOME_BANCO,"),
        QStringLiteral("               DECODE(T.SITUACAO_APROVACAO, 'N', 'Pendente', 'V', 'Vistado', 'A', 'Aprovado', 'R', 'Não Aprovado') SITUACAO,"),
        QStringLiteral("               (SELECT MAX(AV.USUARIO) FROM KORVEL_FIN.TITULO_PAGAR_APROVACAO AV WHERE AV.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR AND AV.TIPO = 'V'"),
        QStringLiteral("                   AND AV.DATA = (SELECT MAX(AV2.DATA) FROM KORVEL_FIN.TITULO_PAGAR_APROVACAO AV2 WHERE AV2.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR AND AV2.TIPO = 'V')) USUARIO_VISTO,"),
        QStringLiteral("               (SELECT TO_CHAR(MAX(AV.DATA), 'DD/MM/YYYY HH24:MI:SS') FROM KORVEL_FIN.TITULO_PAGAR_APROVACAO AV WHERE AV.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR AND AV.TIPO = 'V') DATA_VISTO,"),
        QStringLiteral("               (SELECT MAX(AA.USUARIO) FROM KORVEL_FIN.TITULO_PAGAR_APROVACAO AA WHERE AA.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR AND AA.TIPO = 'A'"),
        QStringLiteral("                   AND AA.DATA = (SELECT MAX(AA2.DATA) FROM KORVEL_FIN.TITULO_PAGAR_APROVACAO AA2 WHERE AA2.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR AND AA2.TIPO = 'A')) USUARIO_APROVACAO,"),
        QStringLiteral("               (SELECT TO_CHAR(MAX(AA.DATA), 'DD/MM/YYYY HH24:MI:SS') FROM KORVEL_FIN.TITULO_PAGAR_APROVACAO AA WHERE AA.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR AND AA.TIPO = 'A') DATA_APROVACAO,"),
        QStringLiteral("               (SELECT COUNT(*) FROM KORVEL_FIN.TITULO_PAGAR_APROVACAO AA WHERE AA.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR AND AA.TIPO = 'A') EXISTE_APROVACAO,"),
        QStringLiteral("               (SELECT COUNT(*) FROM KORVEL_FIN.TITULO_PAGAR_APROVACAO AV WHERE AV.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR AND AV.TIPO = 'V') EXISTE_VISTO,"),
        QStringLiteral("               TO_CHAR(T.DATA_REDIRECIONAMENTO, 'DD/MM/YYYY HH24:MI:SS') DATA_HORA_REDIRECIONAMENTO,"),
        QStringLiteral("               DECODE(T.TIPO_DESCONTO, 'P', '%', 'V', '$') DESC_TIPO_DESCONTO,"),
        QStringLiteral("               CASE WHEN T.DATA_BAIXA IS NULL AND EXISTS (SELECT 1 FROM KORVEL_FIN.ITEM_PAGAMENTO_ELETRONICO IP"),
        QStringLiteral("                    WHERE IP.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR AND IP.RETORNO IS NULL) THEN 1 ELSE 0 END RETORNO,"),
        QStringLiteral("               CASE WHEN (SELECT COUNT(DISTINCT M.DESCRICAO_MODALIDADE) FROM KORVEL_FIN.TITULO_PAGAR_MODALIDADE M"),
        QStringLiteral("                          WHERE M.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR) > 1 THEN 'DIVERSAS'"),
        QStringLiteral("                    ELSE (SELECT MAX(M.DESCRICAO_MODALIDADE) FROM KORVEL_FIN.TITULO_PAGAR_MODALIDADE M"),
        QStringLiteral("                          WHERE M.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR) END DESCRICAO_MODALIDADE_PAGAMENTO,"),
        QStringLiteral("               (SELECT COUNT(*) FROM KORVEL_FIN.CONTRATO_CAMBIO C2 WHERE C2.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR) CONTRATO_CAMBIO,"),
        QStringLiteral("               NVL(CCE.CNPJ_CPF_FAVORECIDO, FV.CGC) CGC_FAVORECIDO,"),
        QStringLiteral("               CASE WHEN CCE.CODIGO_BANCO IS NOT NULL THEN CCE.CODIGO_BANCO || '-' || BF.NOME END BANCO_FAV,"),
        QStringLiteral("               CASE WHEN CCE.AGENCIA IS NOT NULL THEN CCE.AGENCIA || '-' || CCE.DIGITO_AGENCIA END CODIGO_AGENCIA_FAV,"),
        QStringLiteral("               CASE WHEN CCE.CONTA IS NOT NULL THEN CCE.CONTA || '-' || CCE.DIGITO_CONTA END CONTA_CORRENTE_FAV,"),
        QStringLiteral("               NVL(CCE.TIPO_PESSOA_FAVORECIDO, FV.TIPO_PESSOA) TIPO_PESSOA_FAVORECIDO_CCE, CCE.CODIGO_BANCO CODIGO_BANCO_FAVORECIDO_CCE,"),
        QStringLiteral("               CCE.CONTA CONTA_FAVORECIDO_CCE, CCE.DIGITO_CONTA DIGITO_CONTA_FAVORECIDO_CCE, CCE.AGENCIA AGENCIA_FAVORECIDO_CCE,"),
        QStringLiteral("               CCE.DIGITO_AGENCIA DIGITO_AGENCIA_CCE,"),
        QStringLiteral("               PG.CODIGO_BANCO_PAGAMENTO, PG.CODIGO_AGENCIA_PAGAMENTO, PG.NUMERO_CONTA_PAGAMENTO, PG.DOCUMENTO_PAGAMENTO,"),
        QStringLiteral("               ORD.NUMERO_ORDEM_VENDA, ORD.NUMERO_REFERENCIA_FRIGORIFICO, ORD.NUMERO_REFERENCIA_CLIENTE,"),
        QStringLiteral("               :ABERTO P_ABERTO, :VENCIDO P_VENCIDO, :LIQUIDADO P_LIQUIDADO, :CHAVE P_CHAVE, :HOJE P_HOJE, :USUARIO USUARIO,"),
        QStringLiteral("               :EMPRESA P_EMPRESA, :NUMERO_TITULO P_NUMERO_TITULO, :CODIGO_ESPECIE P_CODIGO_ESPECIE,"),
        QStringLiteral("               :NUMERO_TITULO_BANCO P_NUMERO_TITULO_BANCO, :FAVORECIDO P_FAVORECIDO, :NOME_FANTASIA P_NOME_FANTASIA,"),
        QStringLiteral("               :DATA_EMISSAO P_DATA_EMISSAO, :DATA_VENCIMENTO P_DATA_VENCIMENTO, :DATA_BAIXA P_DATA_BAIXA, :VALOR P_VALOR,"),
        QStringLiteral("               :RETORNO_PAGFOR P_RETORNO_PAGFOR, :CODIGO_FORNECEDOR P_CODIGO_FORNECEDOR, :NUMERO_ORDEM_VENDA P_NUMERO_ORDEM_VENDA,"),
        QStringLiteral("               :NUMERO_REFERENCIA_FRIGORIFICO P_NUMERO_REF_FRIGORIFICO, :NUMERO_REFERENCIA_CLIENTE P_NUMERO_REFERENCIA_CLIENTE"),
        QStringLiteral("          FROM KORVEL_FIN.TITULO_PAGAR T"),
        QStringLiteral("          JOIN KORVEL_FIN.ESPECIE_TITULO ES ON ES.SEQUENCIAL_ESPECIE_TITULO = T.SEQUENCIAL_ESPECIE_TITULO"),
        QStringLiteral("          JOIN KORVEL_FIN.INDICE I ON I.CODIGO_INDICE = T.CODIGO_INDICE"),
        QStringLiteral("          JOIN KORVEL_FIS.EMPRESA EM ON EM.CODIGO_EMPRESA = T.CODIGO_EMPRESA"),
        QStringLiteral("          JOIN KORVEL_FIS.EMPRESA EL ON EL.CODIGO_EMPRESA = T.CODIGO_EMPRESA_LOCAL"),
        QStringLiteral("          LEFT JOIN KORVEL_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = T.CODIGO_FORNECEDOR"),
        QStringLiteral("          LEFT JOIN KORVEL_FIN.CLIENTE CL ON CL.CODIGO_CLIENTE = T.CODIGO_CLIENTE"),
        QStringLiteral("          LEFT JOIN KORVEL_FIN.BANCO B ON B.CODIGO_BANCO = T.CODIGO_BANCO"),
        QStringLiteral("          LEFT JOIN KORVEL_MAT.FORNECEDOR FV ON FV.CODIGO_FORNECEDOR = T.CODIGO_FAVORECIDO"),
        QStringLiteral("          LEFT JOIN KORVEL_FIN.CONTRATO_CAMBIO CC ON CC.ID_CONTRATO_CAMBIO = T.ID_CONTRATO_CAMBIO"),
        QStringLiteral("          LEFT JOIN KORVEL_FIN.CONTA_CORRENTE_ENTIDADE CCE ON CCE.ID_CONTA_CORRENTE_ENTIDADE = T.ID_CONTA_CORRENTE_ENTIDADE"),
        QStringLiteral("          LEFT JOIN KORVEL_FIN.BANCO BF ON BF.CODIGO_BANCO = CCE.CODIGO_BANCO"),
        QStringLiteral("          LEFT JOIN (SELECT P.SEQUENCIAL_TITULO_PAGAR,"),
        QStringLiteral("                            CASE WHEN COUNT(DISTINCT NVL(AG.CODIGO_BANCO, 0)) > 1 THEN 'DIVERSOS' ELSE TO_CHAR(MAX(NVL(AG.CODIGO_BANCO, 0))) END CODIGO_BANCO_PAGAMENTO,"),
        QStringLiteral("                            CASE WHEN COUNT(DISTINCT NVL(AG.CODIGO_AGENCIA, '0')) > 1 THEN 'DIVERSAS' ELSE MAX(NVL(AG.CODIGO_AGENCIA, '0')) END CODIGO_AGENCIA_PAGAMENTO,"),
        QStringLiteral("                            CASE WHEN COUNT(DISTINCT NVL(CC.NUMERO_CONTA, '0')) > 1 THEN 'DIVERSAS' ELSE MAX(NVL(CC.NUMERO_CONTA, '0')) END NUMERO_CONTA_PAGAMENTO,"),
        QStringLiteral("                            CASE WHEN COUNT(DISTINCT '(' || NVL(MB.CODIGO_ESPECIE_MOVIMENTO, '0') || ') ' || NVL(MB.DOCUMENTO, '0')) > 1 THEN 'DIVERSOS'"),
        QStringLiteral("                                 ELSE MAX('(' || NVL(MB.CODIGO_ESPECIE_MOVIMENTO, '0') || ') ' || NVL(MB.DOCUMENTO, '0')) END DOCUMENTO_PAGAMENTO"),
        QStringLiteral("                       FROM KORVEL_FIN.PAGAMENTO_TITULO P"),
        QStringLiteral("                       LEFT JOIN KORVEL_FIN.MOVIMENTO_BANCARIO MB ON MB.SEQUENCIAL_MOVIMENTO_BANCARIO = P.SEQUENCIAL_MOVIMENTO_BANCARIO"),
        QStringLiteral("                       LEFT JOIN KORVEL_FIN.CONTA_CORRENTE CC ON CC.SEQUENCIAL_CONTA_CORRENTE = MB.SEQUENCIAL_CONTA_CORRENTE"),
        QStringLiteral("                       LEFT JOIN KORVEL_FIN.AGENCIA AG ON AG.SEQUENCIAL_AGENCIA = CC.SEQUENCIAL_AGENCIA"),
        QStringLiteral("                      GROUP BY P.SEQUENCIAL_TITULO_PAGAR) PG ON PG.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR"),
    };
    l << ordensDoTitulo();
    l << QStringList{
        QStringLiteral("          CROSS JOIN (SELECT MAX(MOEDA_NACIONAL) MOEDA_NACIONAL FROM KORVEL.CONFIG_KORVEL) CK"),
        QStringLiteral("         WHERE T.CODIGO_EMPRESA IN (SELECT EP.CODIGO_EMPRESA FROM TABLE(KORVEL.EMPRESAS_PERMITIDAS()) EP)"),
        QStringLiteral("           AND T.CODIGO_EMPRESA_LOCAL IN (SELECT EP.CODIGO_EMPRESA FROM TABLE(KORVEL.EMPRESAS_PERMITIDAS()) EP)"),
    };
    l << criteriosTitulo(QStringLiteral("           "));
    l << QStringList{
        QStringLiteral("       ) X"),
        QStringLiteral(" WHERE 1 = 1"),
        QStringLiteral("   /*CRITERIO-11(I)*/ AND X.NUMERO_ORDEM_VENDA = :NUMERO_ORDEM_VENDA /*CRITERIO-11(F)*/"),
        QStringLiteral("   /*CRITERIO-12(I)*/ AND X.NUMERO_REFERENCIA_FRIGORIFICO = :NUMERO_REFERENCIA_FRIGORIFICO /*CRITERIO-12(F)*/"),
        QStringLiteral("   /*CRITERIO-13(I)*/ AND X.NUMERO_REFERENCIA_CLIENTE = :NUMERO_REFERENCIA_CLIENTE /*CRITERIO-13(F)*/"),
        QStringLiteral(" ORDER BY X.DATA_VENCIMENTO, X.SEQUENCIAL_TITULO_PAGAR"),
    };
    return l;
}

QStringList sqlInsere()
{
    return {
        QStringLiteral("INSERT /*PRG #4043*/ INTO KORVEL_FIN.TITULO_PAGAR"),
        QStringLiteral("  (SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPRESA, CODIGO_EMPRESA_LOCAL, CODIGO_FORNECEDOR, CODIGO_FAVORECIDO, ID_CONTA_CORRENTE_ENTIDADE,"),
        QStringLiteral("   SEQUENCIAL_ESPECIE_TITULO, NUMERO_TITULO, NUMERO_TITULO_BANCO, DOCUMENTO, ORIGEM, SEQUENCIAL_NOTA_ENTRADA, ID_CONTRATO,"),
        QStringLiteral("   ID_CONTRATO_CAMBIO, ID_ORDEM_VENDA, ID_ADIANTAMENTO_FORNECEDOR, SEQUENCIAL_ROMANEIO, ID_CTE_VIAGEM, SEQUENCIAL_TRIBUTACAO_ENTRADA,"),
        QStringLiteral("   ID_BOLETIM_OCORRENCIA_DEV, ID_BOLETIM_OCORRENCIA_GNRE, CODIGO_OBJETO_CUSTO, CODIGO_EMPENHO, COMPRA_GADO_APROVADA,"),
        QStringLiteral("   DATA_EMISSAO, DATA_VENCIMENTO_ORIGINAL, DATA_VENCIMENTO, DATA_DESCONTO, VALOR, CODIGO_INDICE, MULTA, JUROS_MULTA, MORA_DIARIA,"),
        QStringLiteral("   JUROS_MORA, VALOR_JUROS, DESCONTO, TIPO_DESCONTO, DESCONTO_DIARIO, ABATIMENTO, DESPESAS, TAXA_BOLETO, VALOR_CARTEIRA,"),
        QStringLiteral("   VALOR_DOCUMENTO, DATA_FECHAMENTO_CAMBIO, VALOR_FECHAMENTO_CAMBIO, MODALIDADE_PAGAMENTO, CODIGO_BANCO, CODIGO_BANCO_FORNECEDOR,"),
        QStringLiteral("   CODIGO_AGENCIA_FORNECEDOR, DIGITO_AGENCIA_FORNECEDOR, CONTA_CORRENTE_FORNECEDOR, DIGITO_CONTA_FORNECEDOR, TIPO_CONTA,"),
        QStringLiteral("   TIPO_DOCUMENTO, FINALIDADE_DOC, INSTRUCAO, CARTEIRA, NOSSO_NUMERO, FATOR_VENCIMENTO, DIGITO_CODIGO_BARRA, CAMPO_LIVRE,"),
        QStringLiteral("   RAZAO_SOCIAL_FAVORECIDO, TIPO_PESSOA_FAVORECIDO, CNPJ_CPF_FAVORECIDO, OBSERVACAO_PAGFOR, OBSERVACAO, USUARIO_CRIACAO, CODIGO_USUARIO)"),
        QStringLiteral("VALUES"),
        QStringLiteral("  (:SEQUENCIAL_TITULO_PAGAR, :CODIGO_EMPRESA, :CODIGO_EMPRESA_LOCAL, :CODIGO_FORNECEDOR, :CODIGO_FAVORECIDO, :ID_CONTA_CORRENTE_ENTIDADE,"),
        QStringLiteral("   :SEQUENCIAL_ESPECIE_TITULO, :NUMERO_TITULO, NVL(:NUMERO_TITULO_BANCO, '.'), :DOCUMENTO, :ORIGEM, :SEQUENCIAL_NOTA_ENTRADA, :ID_CONTRATO,"),
        QStringLiteral("   :ID_CONTRATO_CAMBIO, :ID_ORDEM_VENDA, :ID_ADIANTAMENTO_FORNECEDOR, :SEQUENCIAL_ROMANEIO, :ID_CTE_VIAGEM, :SEQUENCIAL_TRIBUTACAO_ENTRADA,"),
        QStringLiteral("   :ID_BOLETIM_OCORRENCIA_DEV, :ID_BOLETIM_OCORRENCIA_GNRE, :CODIGO_OBJETO_CUSTO, :CODIGO_EMPENHO, :COMPRA_GADO_APROVADA,"),
        QStringLiteral("   TRUNC(:DATA_EMISSAO), TRUNC(:DATA_VENCIMENTO_ORIGINAL), TRUNC(:DATA_VENCIMENTO), TRUNC(:DATA_DESCONTO), :VALOR, :CODIGO_INDICE,"),
        QStringLiteral("   NVL(:MULTA, 0), NVL(:JUROS_MULTA, 0), NVL(:MORA_DIARIA, 0), NVL(:JUROS_MORA, 0), NVL(:VALOR_JUROS, 0), :DESCONTO, :TIPO_DESCONTO,"),
        QStringLiteral("   NVL(:DESCONTO_DIARIO, 0), NVL(:ABATIMENTO, 0), NVL(:DESPESAS, 0), :TAXA_BOLETO, :VALOR_CARTEIRA, NVL(:VALOR_DOCUMENTO, 0),"),
        QStringLiteral("   :DATA_FECHAMENTO_CAMBIO, :VALOR_FECHAMENTO_CAMBIO, :MODALIDADE_PAGAMENTO, :CODIGO_BANCO, :CODIGO_BANCO_FORNECEDOR,"),
        QStringLiteral("   :CODIGO_AGENCIA_FORNECEDOR, :DIGITO_AGENCIA_FORNECEDOR, :CONTA_CORRENTE_FORNECEDOR, :DIGITO_CONTA_FORNECEDOR, :TIPO_CONTA,"),
        QStringLiteral("   :TIPO_DOCUMENTO, :FINALIDADE_DOC, :INSTRUCAO, :CARTEIRA, :NOSSO_NUMERO, :FATOR_VENCIMENTO, :DIGITO_CODIGO_BARRA, :CAMPO_LIVRE,"),
        QStringLiteral("   :RAZAO_SOCIAL_FAVORECIDO, :TIPO_PESSOA_FAVORECIDO, :CNPJ_CPF_FAVORECIDO, :OBSERVACAO_PAGFOR, :OBSERVACAO, :USUARIO_CRIACAO, :CODIGO_USUARIO)"),
    };
}

QStringList sqlAltera()
{
    return {
        QStringLiteral("UPDATE /*PRG #4043*/ KORVEL_FIN.TITULO_PAGAR SET"),
        QStringLiteral("  CODIGO_EMPRESA = :CODIGO_EMPRESA, CODIGO_EMPRESA_LOCAL = :CODIGO_EMPRESA_LOCAL, CODIGO_FORNECEDOR = :CODIGO_FORNECEDOR,"),
        QStringLiteral("  CODIGO_FAVORECIDO = :CODIGO_FAVORECIDO, ID_CONTA_CORRENTE_ENTIDADE = :ID_CONTA_CORRENTE_ENTIDADE,"),
        QStringLiteral("  SEQUENCIAL_ESPECIE_TITULO = :SEQUENCIAL_ESPECIE_TITULO, NUMERO_TITULO = :NUMERO_TITULO,"),
        QStringLiteral("  NUMERO_TITULO_BANCO = NVL(:NUMERO_TITULO_BANCO, '.'), DOCUMENTO = :DOCUMENTO, ORIGEM = :ORIGEM, ID_CONTRATO = :ID_CONTRATO,"),
        QStringLiteral("  ID_CONTRATO_CAMBIO = :ID_CONTRATO_CAMBIO, ID_ORDEM_VENDA = :ID_ORDEM_VENDA, ID_CTE_VIAGEM = :ID_CTE_VIAGEM,"),
        QStringLiteral("  SEQUENCIAL_TRIBUTACAO_ENTRADA = :SEQUENCIAL_TRIBUTACAO_ENTRADA, ID_BOLETIM_OCORRENCIA_DEV = :ID_BOLETIM_OCORRENCIA_DEV,"),
        QStringLiteral("  ID_BOLETIM_OCORRENCIA_GNRE = :ID_BOLETIM_OCORRENCIA_GNRE, CODIGO_OBJETO_CUSTO = :CODIGO_OBJETO_CUSTO,"),
        QStringLiteral("  CODIGO_EMPENHO = :CODIGO_EMPENHO, COMPRA_GADO_APROVADA = :COMPRA_GADO_APROVADA, DATA_EMISSAO = TRUNC(:DATA_EMISSAO),"),
        QStringLiteral("  DATA_VENCIMENTO_ORIGINAL = TRUNC(:DATA_VENCIMENTO_ORIGINAL), DATA_VENCIMENTO = TRUNC(:DATA_VENCIMENTO),"),
        QStringLiteral("  DATA_DESCONTO = TRUNC(:DATA_DESCONTO), VALOR = :VALOR, CODIGO_INDICE = :CODIGO_INDICE, MULTA = NVL(:MULTA, 0),"),
        QStringLiteral("  JUROS_MULTA = NVL(:JUROS_MULTA, 0), MORA_DIARIA = NVL(:MORA_DIARIA, 0), JUROS_MORA = NVL(:JUROS_MORA, 0),"),
        QStringLiteral("  VALOR_JUROS = NVL(:VALOR_JUROS, 0), DESCONTO = :DESCONTO, TIPO_DESCONTO = :TIPO_DESCONTO, DESCONTO_DIARIO = NVL(:DESCONTO_DIARIO, 0),"),
        QStringLiteral("  ABATIMENTO = NVL(:ABATIMENTO, 0), DESPESAS = NVL(:DESPESAS, 0), TAXA_BOLETO = :TAXA_BOLETO, VALOR_CARTEIRA = :VALOR_CARTEIRA,"),
        QStringLiteral("  VALOR_DOCUMENTO = NVL(:VALOR_DOCUMENTO, 0), DATA_FECHAMENTO_CAMBIO = :DATA_FECHAMENTO_CAMBIO,"),
        QStringLiteral("  VALOR_FECHAMENTO_CAMBIO = NVL(:VALOR_FECHAMENTO_CAMBIO, 0), MODALIDADE_PAGAMENTO = :MODALIDADE_PAGAMENTO, CODIGO_BANCO = :CODIGO_BANCO,"),
        QStringLiteral("  CODIGO_BANCO_FORNECEDOR = :CODIGO_BANCO_FORNECEDOR, CODIGO_AGENCIA_FORNECEDOR = :CODIGO_AGENCIA_FORNECEDOR,"),
        QStringLiteral("  DIGITO_AGENCIA_FORNECEDOR = :DIGITO_AGENCIA_FORNECEDOR, CONTA_CORRENTE_FORNECEDOR = :CONTA_CORRENTE_FORNECEDOR,"),
        QStringLiteral("  DIGITO_CONTA_FORNECEDOR = :DIGITO_CONTA_FORNECEDOR, TIPO_CONTA = :TIPO_CONTA, TIPO_DOCUMENTO = :TIPO_DOCUMENTO,"),
        QStringLiteral("  FINALIDADE_DOC = :FINALIDADE_DOC, INSTRUCAO = :INSTRUCAO, CARTEIRA = :CARTEIRA, NOSSO_NUMERO = :NOSSO_NUMERO,"),
        QStringLiteral("  FATOR_VENCIMENTO = :FATOR_VENCIMENTO, DIGITO_CODIGO_BARRA = :DIGITO_CODIGO_BARRA, CAMPO_LIVRE = :CAMPO_LIVRE,"),
        QStringLiteral("  RAZAO_SOCIAL_FAVORECIDO = :RAZAO_SOCIAL_FAVORECIDO, TIPO_PESSOA_FAVORECIDO = :TIPO_PESSOA_FAVORECIDO,"),
        QStringLiteral("  CNPJ_CPF_FAVORECIDO = :CNPJ_CPF_FAVORECIDO, OBSERVACAO_PAGFOR = :OBSERVACAO_PAGFOR, OBSERVACAO = :OBSERVACAO,"),
        QStringLiteral("  USUARIO_CRIACAO = :USUARIO_CRIACAO"),
        QStringLiteral(" WHERE SEQUENCIAL_TITULO_PAGAR = :OLD_SEQUENCIAL_TITULO_PAGAR"),
    };
}

// The "PagFor" cell's pictures (17 by 16): a grey ring, or an amber disc while the bank's return
// is awaited.
QIcon iconeRetorno(bool aguardando)
{
    QPixmap p(17, 16);
    p.fill(Qt::transparent);
    QPainter pintor(&p);
    pintor.setRenderHint(QPainter::Antialiasing);
    pintor.setPen(QPen(aguardando ? QColor(176, 112, 0) : QColor(150, 150, 150), 1.5));
    pintor.setBrush(aguardando ? QColor(255, 176, 32) : Qt::transparent);
    pintor.drawEllipse(QRectF(3.5, 3, 10, 10));
    return QIcon(p);
}

QString formataValor(const Variant& v)
{
    // "###,###,##0.00" in the session's Brazilian notation.
    static const QLocale br(QLocale::Portuguese, QLocale::Brazil);
    return br.toString(v.IsNull() ? 0.0 : v.AsFloat(), 'f', 2);
}

QString formataData(TField* f)
{
    if (f->IsNull())
        return QString();
    return QDate(1899, 12, 30).addDays(qint64(std::floor(f->AsDateTime()))).toString(QStringLiteral("dd/MM/yyyy"));
}

} // namespace

TF_Titulo_Pagar::TF_Titulo_Pagar(QWidget* owner) : TF_EntryGrid2(owner)
{
    setObjectName(QStringLiteral("F_Titulo_Pagar"));
    SetCaption(QStringLiteral("Título a Pagar"));
    SetClientSize(1100, 560);
    SetKeyPreview(true);

    criaConsultas();

    // The cheque request of the chosen titles: mora for the days past due, and the discount as a
    // percentage or as a value by its type.
    criaRelatorioCheque();

    montaFiltros();

    B_Recibo = new TSpeedButton(ToolBar1);
    B_Recibo->setObjectName(QStringLiteral("B_Recibo"));
    B_Recibo->SetCaption(QStringLiteral("&Recibo"));
    B_Recibo->SetHint(QStringLiteral("Imprime o recibo de pagamento"));
    b_solicitacao = new TSpeedButton(ToolBar1);
    b_solicitacao->setObjectName(QStringLiteral("b_solicitacao"));
    b_solicitacao->SetCaption(QStringLiteral("Solicitação de C&heque"));
    b_solicitacao->SetWidth(2);
    b_solicitacao->SetVisible(false);

    montaGrade();

    AlignControls();
    MainTable = Q_TituloPagar;

    Q_TituloPagar->BeforeOpen = [this](TDataSet* d) { Q_TituloPagarBeforeOpen(d); };
    Q_TituloPagar->AfterOpen = [this](TDataSet* d) { Q_TituloPagarAfterOpen(d); };
    Q_TituloPagar->AfterInsert = [this](TDataSet* d) { Q_TituloPagarAfterInsert(d); };
    Q_TituloPagar->BeforePost = [this](TDataSet* d) { Q_TituloPagarBeforePost(d); };
    Q_TituloPagar->AfterPost = [this](TDataSet* d) { Q_TituloPagarAfterPost(d); };
    Q_TituloPagar->AfterEdit = [this](TDataSet* d) { Q_TituloPagarAfterEdit(d); };
    Q_TituloPagar->AfterScroll = [this](TDataSet* d) { Q_TituloPagarAfterScroll(d); };
    Q_TituloPagar->BeforeDelete = [this](TDataSet* d) { Q_TituloPagarBeforeDelete(d); };
    B_Novo->OnClick = [this](QObject* s) { B_NovoClick(s); };
    B_Altera->OnClick = [this](QObject* s) { B_AlteraClick(s); };
    B_Exclui->OnClick = [this](QObject* s) { B_ExcluiClick(s); };
    // The list prints its own listing.
    B_Print->SetEnabled(true);
    B_Print->OnClick = [this](QObject* s) { B_PrintClick(s); };
    B_Recibo->OnClick = [this](QObject* s) { B_ReciboClick(s); };
    b_solicitacao->OnClick = [this](QObject* s) { b_solicitacaoClick(s); };
    B_Pesquisa->OnClick = [this](QObject* s) { B_PesquisaClick(s); };
    CheckBox4->OnClick = [this](QObject* s) { CheckBox4Click(s); };
    CheckBox2->OnClick = [this](QObject* s) { CheckBox2Click(s); };
    ComboBox1->OnChange = [this](QObject* s) { ComboBox1Change(s); };
    Combo_Empresa->OnSelect = [this](QObject* s) { Combo_EmpresaCloseUp(s); };
    DBGrid1->OnDblClick = [this](QObject* s) { B_AlteraClick(s); };
    OnCreate = [this](QObject* s) { FormCreate(s); };
    OnShow = [this](QObject* s) { FormShow(s); };
    OnDestroy = [this](QObject* s) { FormDestroy(s); };
    OnKeyPress = [this](QObject* s, QChar& k) { FormKeyPress(s, k); };
    OnKeyDown = [this](QObject* s, TKey& k, Qt::KeyboardModifiers m) { FormKeyDown(s, k, m); };
}

// The list's query and the look-ups it runs for a title.
void TF_Titulo_Pagar::criaConsultas()
{
    Q_TituloPagar = new TQuery(this);
    Q_TituloPagar->setObjectName(QStringLiteral("Q_TituloPagar"));
    Q_TituloPagar->SetDatabaseName(QStringLiteral("Data_Base"));
    for (const QString& l : sqlTituloPagar())
        Q_TituloPagar->SQL().Add(l);
    Q_TituloPagar->SetCachedUpdates(true);
    Q_TituloPagar->SetRequestLive(true);
    UpdateSQL1 = new TUpdateSQL(this);
    UpdateSQL1->setObjectName(QStringLiteral("UpdateSQL1"));
    for (const QString& l : sqlInsere())
        UpdateSQL1->InsertSQL().Add(l);
    for (const QString& l : sqlAltera())
        UpdateSQL1->ModifySQL().Add(l);
    UpdateSQL1->DeleteSQL().Add(QStringLiteral("DELETE /*PRG #4043*/ FROM KORVEL_FIN.TITULO_PAGAR"));
    UpdateSQL1->DeleteSQL().Add(QStringLiteral(" WHERE SEQUENCIAL_TITULO_PAGAR = :OLD_SEQUENCIAL_TITULO_PAGAR"));
    Q_TituloPagar->SetUpdateObject(UpdateSQL1);
    criaRelatorio();
    DS_TituloPagar = new TDataSource(this);
    DS_TituloPagar->setObjectName(QStringLiteral("DS_TituloPagar"));
    DS_TituloPagar->SetDataSet(Q_TituloPagar);

    Q_Empresa = new TQuery(this);
    Q_Empresa->setObjectName(QStringLiteral("Q_Empresa"));
    Q_Empresa->SetDatabaseName(QStringLiteral("Data_Base"));
    Q_Empresa->SQL().Add(QStringLiteral("SELECT /*PRG #4043*/ CODIGO_EMPRESA, RAZAO_SOCIAL FROM ("));
    Q_Empresa->SQL().Add(QStringLiteral("  SELECT E.CODIGO_EMPRESA, '(' || TRIM(TO_CHAR(E.CODIGO_EMPRESA, '09')) || ') ' || E.RAZAO_SOCIAL RAZAO_SOCIAL"));
    Q_Empresa->SQL().Add(QStringLiteral("    FROM KORVEL_FIS.EMPRESA E WHERE KORVEL.PERMISSAO_EMPRESA(E.CODIGO_EMPRESA) = 1"));
    Q_Empresa->SQL().Add(QStringLiteral("  UNION ALL SELECT 0, '<Todas>' FROM DUAL)"));
    Q_Empresa->SQL().Add(QStringLiteral(" ORDER BY RAZAO_SOCIAL"));
    DS_Empresa = new TDataSource(this);
    DS_Empresa->setObjectName(QStringLiteral("DS_Empresa"));
    DS_Empresa->SetDataSet(Q_Empresa);

    Q_BloqueiaAlteracaoTitulo = new TQuery(this);
    Q_BloqueiaAlteracaoTitulo->setObjectName(QStringLiteral("Q_BloqueiaAlteracaoTitulo"));
    Q_BloqueiaAlteracaoTitulo->SetDatabaseName(QStringLiteral("Data_Base"));
    Q_BloqueiaAlteracaoTitulo->SQL().Add(
        QStringLiteral("SELECT /*PRG #4043*/ ALTERA_TITULO_PAGAR FROM KORVEL_FIN.PARAMETROS WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA"));

    Q_Ocorrencias = new TQuery(this);
    Q_Ocorrencias->setObjectName(QStringLiteral("Q_Ocorrencias"));
    Q_Ocorrencias->SetDatabaseName(QStringLiteral("Data_Base"));
    Q_Ocorrencias->SQL().Add(QStringLiteral("SELECT /*PRG #4043*/ NVL(SUM(TO_NUMBER(H.COMPLEMENTO)), 0) VALOR"));
    Q_Ocorrencias->SQL().Add(QStringLiteral("  FROM KORVEL_FIN.HISTORICO_OCORRENCIA H, KORVEL_FIN.OCORRENCIA_PAGAR O"));
    Q_Ocorrencias->SQL().Add(QStringLiteral(" WHERE O.ID_OCORRENCIA_PAGAR = H.ID_OCORRENCIA_PAGAR AND H.SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR"));
    Q_Ocorrencias->SQL().Add(QStringLiteral("   AND O.TIPO_COMPLEMENTO = 'N' AND O.CAMPO_MODIFICACAO = 'A' AND O.TIPO_MODIFICACAO = 'A' AND O.ATUALIZA_TITULO = 1"));

    Q_ValidaEmpresa = new TQuery(this);
    Q_ValidaEmpresa->setObjectName(QStringLiteral("Q_ValidaEmpresa"));
    Q_ValidaEmpresa->SetDatabaseName(QStringLiteral("Data_Base"));
    Q_ValidaEmpresa->SQL().Add(QStringLiteral("SELECT /*PRG #4043*/ COUNT(*) QTDE FROM TABLE(KORVEL.EMPRESAS_PERMITIDAS()) EP WHERE EP.CODIGO_EMPRESA = :CODIGO_EMPRESA"));
}

// The cheque request's dataset and the fields of its report.
void TF_Titulo_Pagar::criaRelatorioCheque()
{
    Q_Relatorio = new TQuery(this);
    Q_Relatorio->setObjectName(QStringLiteral("Q_Relatorio"));
    Q_Relatorio->SetDatabaseName(QStringLiteral("Data_Base"));
    for (const char* l : {"SELECT /*PRG #4043*/ V.SEQUENCIAL_TITULO_PAGAR, V.NUMERO_TITULO, F.RAZAO_SOCIAL, V.DATA_VENCIMENTO, T.VALOR,",
                          "       NVL(T.MORA_DIARIA, 0) * GREATEST(TRUNC(SYSDATE) - TRUNC(V.DATA_VENCIMENTO), 0) VALOR_MORA,",
                          "       CASE WHEN T.TIPO_DESCONTO = 'V' THEN NVL(T.DESCONTO, 0) ELSE T.VALOR * NVL(T.DESCONTO, 0) / 100 END VALOR_DESCONTO",
                          "  FROM KORVEL_FIN.V_TITULO_PAGAR V",
                          "  JOIN KORVEL_FIN.TITULO_PAGAR T ON T.SEQUENCIAL_TITULO_PAGAR = V.SEQUENCIAL_TITULO_PAGAR",
                          "  LEFT JOIN KORVEL_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = V.CODIGO_FORNECEDOR",
                          " WHERE V.SEQUENCIAL_TITULO_PAGAR IN (SELECT C.NUMERO FROM KORVEL.CLAUSULA_IN C WHERE C.CHAVE = :CHAVE)",
                          " ORDER BY V.DATA_VENCIMENTO, V.SEQUENCIAL_TITULO_PAGAR"})
        Q_Relatorio->SQL().Add(QString::fromUtf8(l));
    QR_SolicitacaoCheque = new report::TQuickRep(this);
    QR_SolicitacaoCheque->setObjectName(QStringLiteral("QR_SolicitacaoCheque"));
    QR_SolicitacaoCheque->DataSet = Q_Relatorio;
    QR_SolicitacaoCheque->PrintIfEmpty = false;
    QR_SolicitacaoCheque->Page.TopMargin = QR_SolicitacaoCheque->Page.BottomMargin = 10;
    QR_SolicitacaoCheque->Page.LeftMargin = QR_SolicitacaoCheque->Page.RightMargin = 10;
    auto* detalhe = QR_SolicitacaoCheque->CreateBand(report::rbDetail);
    detalhe->Height = 20;
    const std::pair<const char*, int> camposCheque[] = {{"SEQUENCIAL_TITULO_PAGAR", 60}, {"NUMERO_TITULO", 90}, {"RAZAO_SOCIAL", 250},
                                                        {"DATA_VENCIMENTO", 80}, {"VALOR", 80}, {"VALOR_MORA", 70}, {"VALOR_DESCONTO", 70}};
    for (const auto& [nome, largura] : camposCheque) {
        auto* t = detalhe->Add<report::TQRDBText>();
        t->DataSet = Q_Relatorio;
        t->DataField = QString::fromLatin1(nome);
        t->Width = largura;
    }
}

// Filters above the grid.
void TF_Titulo_Pagar::montaFiltros()
{
    Panel1 = new TPanel(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->SetAlign(alTop);
    Panel1->SetHeight(70);
    Label1 = new TLabel(Panel1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->SetCaption(QStringLiteral("Empresa"));
    Label1->SetBounds(8, 4, 80, 16);
    Combo_Empresa = new TDBLookupComboBox(Panel1);
    Combo_Empresa->setObjectName(QStringLiteral("Combo_Empresa"));
    Combo_Empresa->SetListSource(DS_Empresa);
    Combo_Empresa->SetKeyField(QStringLiteral("CODIGO_EMPRESA"));
    Combo_Empresa->SetListField(QStringLiteral("RAZAO_SOCIAL"));
    Combo_Empresa->SetBounds(8, 20, 300, 24);
    auto caixa = [this](TCheckBox*& c, const char* nome, const QString& legenda, int x) {
        c = new TCheckBox(Panel1);
        c->setObjectName(QString::fromLatin1(nome));
        c->SetCaption(legenda);
        c->SetBounds(x, 22, 86, 20);
    };
    caixa(CheckBox1, "CheckBox1", QStringLiteral("Abertos"), 320);
    caixa(CheckBox2, "CheckBox2", QStringLiteral("Liquidados"), 410);
    caixa(CheckBox3, "CheckBox3", QStringLiteral("Vencidos"), 500);
    caixa(CheckBox4, "CheckBox4", QStringLiteral("PagFor"), 590);
    CheckBox1->SetChecked(true);
    ComboBox1 = new TComboBox(Panel1);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->SetStyle(csDropDownList);
    ComboBox1->SetItems({QStringLiteral("Numero_Titulo"), QStringLiteral("Sequencial_Titulo_Pagar"), QStringLiteral("Codigo_Especie"),
                         QStringLiteral("Numero_Titulo_Banco"), QStringLiteral("Favorecido"), QStringLiteral("Nome_Fantasia_Fornecedor"),
                         QStringLiteral("Data_Emissao"), QStringLiteral("Data_Vencimento"), QStringLiteral("Data_Baixa"), QStringLiteral("Valor"),
                         QStringLiteral("Código Fornecedor"), QStringLiteral("No. Ordem Venda"), QStringLiteral("No. Referência Frigorifico"),
                         QStringLiteral("No. Referência Cliente")});
    ComboBox1->SetBounds(8, 46, 170, 22);
    ComboBox2 = new TComboBox(Panel1);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    ComboBox2->SetStyle(csDropDownList);
    ComboBox2->SetBounds(182, 46, 90, 22);
    Word_Search = new TEdit(Panel1);
    Word_Search->setObjectName(QStringLiteral("Word_Search"));
    Word_Search->SetBounds(276, 46, 220, 22);
    auto radio = [this](TRadioButton*& r, const char* nome, const QString& legenda, int x) {
        r = new TRadioButton(Panel1);
        r->setObjectName(QString::fromLatin1(nome));
        r->SetCaption(legenda);
        r->SetBounds(x, 47, 96, 20);
    };
    radio(RadioMaiuscula, "RadioMaiuscula", QStringLiteral("&Maiúsculas"), 502);
    radio(RadioMinuscula, "RadioMinuscula", QStringLiteral("Mi&núsculas"), 600);
    radio(RadioIdentico, "RadioIdentico", QStringLiteral("&Idêntico"), 698);
    RadioMaiuscula->SetChecked(true);
    B_Pesquisa = new TSpeedButton(Panel1);
    B_Pesquisa->setObjectName(QStringLiteral("B_Pesquisa"));
    B_Pesquisa->SetCaption(QStringLiteral("&Pesquisa"));
    B_Pesquisa->SetBounds(792, 44, 90, 24);
}

// The grid of titles, coloured by their state.
void TF_Titulo_Pagar::montaGrade()
{
    DBGrid1 = new TDBGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->SetAlign(alClient);
    DBGrid1->SetReadOnly(true);
    DBGrid1->SetMultiSelect(true);
    const std::pair<const char*, const char*> colunas[] = {
        {"CODIGO_EMPRESA", "Empresa"}, {"SEQUENCIAL_TITULO_PAGAR", "Chave"}, {"CODIGO_ESPECIE", "Espécie"},
        {"NUMERO_TITULO", "Número"}, {"CODIGO_FORNECEDOR", "Fornecedor"}, {"RAZAO_SOCIAL_FORNECEDOR", "Favorecido"},
        {"DATA_VENCIMENTO", "Vencimento"}, {"CIFRA", "Moeda"}, {"VALOR", "Valor"}, {"SITUACAO", "Situação"},
        {"RETORNO", "PagFor"}, {"VALOR_ATUALIZADO", "Valor Atualizado"}, {"VALOR_PAGO", "Valor Pago"},
        {"NUMERO_TITULO_BANCO", "Nº Título Banco"}, {"DATA_VENCIMENTO_ORIGINAL", "Vencto Original"},
        {"DATA_BAIXA", "Liquidação"}, {"CODIGO_TIPO_BAIXA", "Tipo Baixa"},
        {"DESCRICAO_MODALIDADE_PAGAMENTO", "Modalidade Pagamento"}, {"CODIGO_BANCO_PAGAMENTO", "Banco Pagamento"},
        {"CODIGO_AGENCIA_PAGAMENTO", "Agência Pagamento"}, {"NUMERO_CONTA_PAGAMENTO", "Conta Corrente Pagamento"},
        {"DOCUMENTO_PAGAMENTO", "Documento Pagamento"}, {"NUMERO_ORDEM_VENDA", "No. Ordem Venda"},
        {"NUMERO_REFERENCIA_FRIGORIFICO", "No. Referência Frigorífico"}, {"NUMERO_REFERENCIA_CLIENTE", "No. Frigorífico Cliente"}};
    for (const auto& [campo, legenda] : colunas)
        DBGrid1->AddColumn(QString::fromLatin1(campo), QString::fromUtf8(legenda), 90);
    DBGrid1->SetDataSource(DS_TituloPagar);
    Grid = DBGrid1;
    Image1 = iconeRetorno(false);
    Image2 = iconeRetorno(true);
    DBGrid1->OnDrawColumnCell = [this](int linha, TColumn* coluna, TCustomDBGrid::TCellStyle& estilo) {
        const TCorTitulo cor = CorDaLinha(linha, false);
        estilo.TextColor = cor.texto;
        if (coluna->FieldName() == QLatin1String("RETORNO")) {
            estilo.Centered = true;
            estilo.Icon = cor.iconeRetorno ? Image2 : Image1;
        }
    };
}

TF_Titulo_Pagar::~TF_Titulo_Pagar()
{
    if (F_Titulo_Pagar == this)
        F_Titulo_Pagar = nullptr;
}

void TF_Titulo_Pagar::FormCreate(QObject* Sender)
{
    TF_EntryGrid2::FormCreate(Sender);
    F_Detalhe = ui::CreateForm<TF_Titulo_Pagar_Detalhe>(this);
    F_Titulo_Pagar_Detalhe = F_Detalhe;
    F_Detalhe->Browse = this;
    MainTable = Q_TituloPagar;
    F_Detalhe->MainTable = Q_TituloPagar;
    F_Detalhe->OnCommit = [this](bool exclusao) {
        if (!exclusao) {
            F_Detalhe->DesvinculaNotasNaGravacao();
            F_Detalhe->RegeneraCustoNaGravacao();
        }
        if (!Log_Korvel.isEmpty())
            Registra_Log_Korvel(Log_Korvel, exclusao ? QStringLiteral("Exclusão") : QStringLiteral("Alteração"), objectName());
    };
    v_origem = QStringLiteral("O");
    vCapitalGiro = 0;
    sql_titulo_pagar = Q_TituloPagar->SQL().Text();
    Variant empresa;
    U_Rotinas_BD::RetornaEmpresaAtual(empresa);
    Q_BloqueiaAlteracaoTitulo->Close();
    Q_BloqueiaAlteracaoTitulo->ParamByName(QStringLiteral("CODIGO_EMPRESA"))->SetValue(empresa);
    Q_BloqueiaAlteracaoTitulo->Open();
    ComboBox1Change(ComboBox1);
}

void TF_Titulo_Pagar::FormShow(QObject* Sender)
{
    Q_Empresa->Close();
    Q_Empresa->Open();
    Combo_Empresa->SetKeyValue(Variant(0));
    ComboBox1->SetItemIndex(0);
    ComboBox1Change(ComboBox1);
    ComboBox2->SetItemIndex(0);
    B_PesquisaClick(B_Pesquisa);
    B_Recibo->SetVisible(configuracaoIgual(QStringLiteral("Recibo_Titulo_Pagar"), 1));
    titulo = 0;
    utiliza_devolucao = 0;
    v_CadastroContrato = 0;
    v_origem = QStringLiteral("T");
    TF_EntryGrid2::FormShow(Sender);
}

void TF_Titulo_Pagar::FormDestroy(QObject* Sender)
{
    TF_EntryGrid2::FormDestroy(Sender);
    if (F_Detalhe) {
        if (F_Titulo_Pagar_Detalhe == F_Detalhe)
            F_Titulo_Pagar_Detalhe = nullptr;
        F_Detalhe->Free();
        F_Detalhe = nullptr;
    }
}

void TF_Titulo_Pagar::FormKeyPress(QObject* Sender, QChar& Key)
{
    if (Key == QChar(13) && DBGrid1->Focused()) {
        // In the grid Enter walks the columns, wrapping after the last.
        Key = QChar();
        DBGrid1->SetSelectedIndex((DBGrid1->SelectedIndex() + 1) % std::max(1, DBGrid1->ColumnCount()));
        return;
    }
    TF_EntryGrid2::FormKeyPress(Sender, Key);
}

void TF_Titulo_Pagar::FormKeyDown(QObject*, TKey& Key, Qt::KeyboardModifiers)
{
    if (Key == VK_F9)
        B_PesquisaClick(B_Pesquisa);
}

void TF_Titulo_Pagar::AbreTitulos(const Variant& Empresa, const Variant& Chave)
{
    Q_TituloPagar->Close();
    Q_TituloPagar->ParamByName(QStringLiteral("empresa"))->SetValue(Empresa);
    QString usuario;
    U_Rotinas_BD::RetornaUsuario(usuario);
    Q_TituloPagar->ParamByName(QStringLiteral("Usuario"))->SetAsString(usuario);
    Q_TituloPagar->ParamByName(QStringLiteral("Chave"))->SetValue(Chave);
    const auto sn = [](TCheckBox* c) { return c->Checked() ? QStringLiteral("S") : QStringLiteral("N"); };
    Q_TituloPagar->ParamByName(QStringLiteral("aberto"))->SetAsString(sn(CheckBox1));
    Q_TituloPagar->ParamByName(QStringLiteral("liquidado"))->SetAsString(sn(CheckBox2));
    Q_TituloPagar->ParamByName(QStringLiteral("vencido"))->SetAsString(sn(CheckBox3));
    Q_TituloPagar->Open();
}

void TF_Titulo_Pagar::Combo_EmpresaCloseUp(QObject*)
{
    const Variant empresa = Combo_Empresa->KeyValue();
    AbreTitulos(empresa.IsNull() ? Variant(0) : empresa, Variant(0));
}

void TF_Titulo_Pagar::B_PesquisaClick(QObject*)
{
    framework::CursorEspera cursor;
    Q_TituloPagar->Close();
    Q_TituloPagar->SQL().SetText(sql_titulo_pagar);
    Q_TituloPagar->ParamByName(QStringLiteral("RETORNO_PAGFOR"))->SetValue(Variant(CheckBox4->Checked() ? 1 : 0));
    const Variant empresa = Combo_Empresa->KeyValue();
    AbreTitulos(empresa.IsNull() ? Variant(0) : empresa, Variant(0));
}

void TF_Titulo_Pagar::CheckBox4Click(QObject*)
{
    if (!CheckBox4->Checked())
        return;
    marcandoPagFor_ = true;
    CheckBox1->SetChecked(true);
    CheckBox3->SetChecked(true);
    CheckBox2->SetChecked(false);
    marcandoPagFor_ = false;
}

void TF_Titulo_Pagar::CheckBox2Click(QObject*)
{
    if (!marcandoPagFor_)
        CheckBox4->SetChecked(false);
}

void TF_Titulo_Pagar::ComboBox1Change(QObject*)
{
    static const QStringList comparacoes = {QStringLiteral("="), QStringLiteral("<"), QStringLiteral("<="),
                                            QStringLiteral(">"), QStringLiteral(">="), QStringLiteral("<>")};
    static const QStringList todos = {QStringLiteral("Contendo"), QStringLiteral("Iniciado"), QStringLiteral("Finalizado"),
                                      QStringLiteral("="), QStringLiteral("<"), QStringLiteral("<="),
                                      QStringLiteral(">"), QStringLiteral(">="), QStringLiteral("<>")};
    static const QStringList soComparacao = {QStringLiteral("Sequencial_Titulo_Pagar"), QStringLiteral("Data_Emissao"),
                                             QStringLiteral("Data_Vencimento"), QStringLiteral("Data_Baixa"), QStringLiteral("Valor")};
    ComboBox2->SetItems(soComparacao.contains(ComboBox1->Text()) ? comparacoes : todos);
    ComboBox2->SetItemIndex(0);
}

void TF_Titulo_Pagar::Q_TituloPagarBeforeOpen(TDataSet*)
{
    TQuery& q = *Q_TituloPagar;
    U_Rotinas_BD::AtivaTrechoSQL(q, blocosCriterio(), false);
    // Parameters of the blocks not in use are bound as Null.
    for (int i = 0; i < q.Params().Count(); ++i)
        if (!q.Params()[i]->Bound())
            q.Params()[i]->SetValue(Variant());
    const TDateTime hoje = std::floor(U_Rotinas_BD::RetornaDataServidor());
    hojeLista_ = hoje;
    q.ParamByName(QStringLiteral("HOJE"))->SetAsDateTime(hoje);
    QString usuario;
    U_Rotinas_BD::RetornaUsuario(usuario);
    usuario = usuario.trimmed();
    q.ParamByName(QStringLiteral("USUARIO"))->SetAsString(usuario);

    auto funcionario = abreConsulta({QStringLiteral("SELECT /*PRG #4043*/ NVL(VISUALIZAR_TITULO_PAGAR, 0) VISUALIZAR FROM KORVEL_RH.FUNCIONARIO WHERE USERNAME = TRIM(USER)")});
    QStringList ligar;
    if (funcionario->IsEmpty() || funcionario->Fields(0)->AsInteger() == 0)
        ligar << QStringLiteral("CRITERIO-U");
    ligar << QStringLiteral("CRITERIO-U2");
    if (inteiro(q.ParamByName(QStringLiteral("EMPRESA"))->Value()) != 0)
        ligar << QStringLiteral("CRITERIO-E");
    if (inteiro(q.ParamByName(QStringLiteral("RETORNO_PAGFOR"))->Value()) == 1)
        ligar << QStringLiteral("CRITERIO-R");

    if (inteiro(q.ParamByName(QStringLiteral("CHAVE"))->Value()) != 0) {
        ligar << QStringLiteral("CRITERIO-01");
    } else {
        const QString a = q.ParamByName(QStringLiteral("ABERTO"))->AsString();
        const QString l = q.ParamByName(QStringLiteral("LIQUIDADO"))->AsString();
        const QString v = q.ParamByName(QStringLiteral("VENCIDO"))->AsString();
        const QString chave = a + l + v;
        if (chave == QLatin1String("SNN"))
            ligar << QStringLiteral("CRITERIO-A") << QStringLiteral("CRITERIO-B");
        else if (chave == QLatin1String("SSN"))
            ligar << QStringLiteral("CRITERIO-F");
        else if (chave == QLatin1String("SNS"))
            ligar << QStringLiteral("CRITERIO-A");
        else if (chave == QLatin1String("NSN"))
            ligar << QStringLiteral("CRITERIO-D");
        else if (chave == QLatin1String("NSS"))
            ligar << QStringLiteral("CRITERIO-C");
        else if (chave == QLatin1String("NNS"))
            ligar << QStringLiteral("CRITERIO-A") << QStringLiteral("CRITERIO-C");
    }
    U_Rotinas_BD::AtivaTrechoSQL(q, ligar, true);

    const QString texto = Word_Search->Text();
    if (texto.isEmpty())
        return;
    const int indice = ComboBox1->ItemIndex();
    const QString marca = QStringLiteral("CRITERIO-%1").arg(indice, 2, 10, QLatin1Char('0'));
    U_Rotinas_BD::AtivaTrechoSQL(q, {marca}, true);
    const QString operador = ComboBox2->Text();
    const bool semelhanca = operador == QLatin1String("Contendo") || operador == QLatin1String("Iniciado") ||
                            operador == QLatin1String("Finalizado");
    TStrings linhas;
    linhas.SetText(q.SQL().Text());
    for (int i = 0; i < linhas.Count(); ++i)
        if (linhas[i].contains(QStringLiteral("/*") + marca + QStringLiteral("(I)*/")))
            linhas.Set(i, QString(linhas[i]).replace(QLatin1Char('='), semelhanca ? QStringLiteral("LIKE") : operador));
    q.SQL().SetText(linhas.Text());

    QString valor = RadioMaiuscula->Checked() ? texto.toUpper().trimmed()
                    : RadioMinuscula->Checked() ? texto.toLower().trimmed()
                                                : texto.trimmed();
    if (operador == QLatin1String("Contendo"))
        valor = QStringLiteral("%") + valor + QStringLiteral("%");
    else if (operador == QLatin1String("Iniciado"))
        valor += QStringLiteral("%");
    else if (operador == QLatin1String("Finalizado"))
        valor = QStringLiteral("%") + valor;

    static const char* const parametros[] = {"NUMERO_TITULO", "CHAVE", "CODIGO_ESPECIE", "NUMERO_TITULO_BANCO", "FAVORECIDO",
                                             "NOME_FANTASIA", "DATA_EMISSAO", "DATA_VENCIMENTO", "DATA_BAIXA", "VALOR",
                                             "CODIGO_FORNECEDOR", "NUMERO_ORDEM_VENDA", "NUMERO_REFERENCIA_FRIGORIFICO",
                                             "NUMERO_REFERENCIA_CLIENTE"};
    TParam* p = q.ParamByName(QString::fromLatin1(parametros[indice]));
    if (indice == 1 || indice == 9) {
        // A text that is no number is refused before the list opens.
        bool ok = false;
        const double n = QLocale(QLocale::Portuguese, QLocale::Brazil).toDouble(valor, &ok);
        if (!ok)
            throw Exception(QStringLiteral("'") + valor + QStringLiteral("' is not a valid floating point value"));
        p->SetAsFloat(n);
    } else if (indice >= 6 && indice <= 8) {
        const QDate d = QDate::fromString(valor, QStringLiteral("dd/MM/yyyy"));
        if (!d.isValid())
            throw Exception(QStringLiteral("'") + valor + QStringLiteral("' is not a valid date"));
        p->SetAsDateTime(double(QDate(1899, 12, 30).daysTo(d)));
    } else {
        p->SetAsString(valor);
    }
}

void TF_Titulo_Pagar::Q_TituloPagarAfterOpen(TDataSet* DataSet)
{
    for (const char* nome : {"VALOR", "VALOR_TITULO", "Valor_Pago", "VALOR_LIQUIDO", "DESPESAS", "ABATIMENTO", "DESCONTO", "MULTA",
                             "MORA_DIARIA", "JUROS_MULTA", "JUROS_MORA", "DESCONTO_DIARIO", "VALOR_JUROS", "VALOR_CARTEIRA",
                             "TAXA_BOLETO", "VALOR_ATUALIZADO", "VALOR_TOTAL", "VALOR_ATUALIZADO_DOLAR", "VALOR_LIQUIDO_DOLAR"})
        if (TField* f = DataSet->FindField(QString::fromLatin1(nome)))
            f->SetDisplayFormat(QStringLiteral(",0.00"));
    for (const char* nome : {"VALOR_FECHAMENTO_CAMBIO", "VALOR_CAMBIO", "COTACAO_HOJE"})
        if (TField* f = DataSet->FindField(QString::fromLatin1(nome)))
            f->SetDisplayFormat(QStringLiteral(",0.0000"));
}

void TF_Titulo_Pagar::B_NovoClick(QObject*)
{
    F_Detalhe->AtivaOuDesativa = true;
    F_Detalhe->b_parcela->SetEnabled(true);
    TQuery* tabela = MainTable;
    F_Detalhe->NovoRegistro(tabela);
}

void TF_Titulo_Pagar::composLog(bool exclusao)
{
    TQuery* q = Q_TituloPagar;
    auto campo = [q](const char* n) { return q->FieldByName(QString::fromLatin1(n)); };
    QString t;
    if (exclusao)
        t = QStringLiteral("Número: ") + campo("NUMERO_TITULO")->AsString() + QStringLiteral("; ");
    t += QStringLiteral("Chave: ") + campo("SEQUENCIAL_TITULO_PAGAR")->AsString() + QStringLiteral("; Emissao: ") +
         formataData(campo("DATA_EMISSAO")) + QStringLiteral("; Vencimento: ") + formataData(campo("DATA_VENCIMENTO")) +
         QStringLiteral("; Valor: ") + formataValor(campo("VALOR")->Value()) + QStringLiteral("; Baixa: ") +
         formataData(campo("DATA_BAIXA")) + QStringLiteral("; Valor Pago: ") + formataValor(campo("VALOR_PAGO")->Value());
    if (!exclusao)
        t += QStringLiteral("; Local de cobrança: ") + campo("CODIGO_EMPRESA_LOCAL")->AsString();
    Log_Korvel = t;
}

void TF_Titulo_Pagar::B_AlteraClick(QObject* Sender)
{
    TQuery* q = Q_TituloPagar;
    if (!q->Active() || q->IsEmpty())
        return;
    Q_BloqueiaAlteracaoTitulo->Close();
    Q_BloqueiaAlteracaoTitulo->ParamByName(QStringLiteral("CODIGO_EMPRESA"))->SetValue(q->FieldByName(QStringLiteral("CODIGO_EMPRESA"))->Value());
    Q_BloqueiaAlteracaoTitulo->Open();
    const bool semAprovacao = inteiro(q->FieldByName(QStringLiteral("EXISTE_APROVACAO"))->Value()) <= 0 &&
                              inteiro(q->FieldByName(QStringLiteral("EXISTE_VISTO"))->Value()) <= 0;
    const bool liberado = !Q_BloqueiaAlteracaoTitulo->IsEmpty() && inteiro(Q_BloqueiaAlteracaoTitulo->Fields(0)->Value()) != 0;
    const Variant chave = q->FieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR"))->Value();
    if (semAprovacao || liberado) {
        F_Detalhe->AtivaOuDesativa = true;
        composLog(false);
        TF_EntryGrid2::B_AlteraClick(Sender);
        F_Detalhe->b_parcela->SetEnabled(false);
        TQuery* tabela = MainTable;
        F_Detalhe->AlteraRegistro(tabela);
    } else {
        F_Detalhe->AtivaOuDesativa = false;
        F_Detalhe->ShowModal();
    }
    F_Detalhe->ReabreTotal(chave);
}

void TF_Titulo_Pagar::B_ExcluiClick(QObject* Sender)
{
    if (!Q_TituloPagar->Active() || Q_TituloPagar->IsEmpty())
        return;
    F_Detalhe->AtivaOuDesativa = true;
    composLog(true);
    TF_EntryGrid2::B_ExcluiClick(Sender);
    TQuery* tabela = MainTable;
    F_Detalhe->ExcluiRegistro(tabela);
}

void TF_Titulo_Pagar::b_solicitacaoClick(QObject*)
{
    if (!Q_TituloPagar->Active() || Q_TituloPagar->IsEmpty())
        return;
    QString impressora = QR_SolicitacaoCheque->PrinterSettings.PrinterName;
    int copias = QR_SolicitacaoCheque->PrinterSettings.Copies;
    if (!PrintDialog(impressora, copias))
        return;
    QR_SolicitacaoCheque->PrinterSettings.PrinterName = impressora;
    QR_SolicitacaoCheque->PrinterSettings.Copies = copias;

    std::vector<Variant> chaves;
    Q_TituloPagar->DisableControls();
    try {
        const TBookmark marca = Q_TituloPagar->GetBookmark();
        for (int i = 0; i < DBGrid1->SelectedRowsCount(); ++i) {
            DBGrid1->GotoSelectedRow(i);
            chaves.push_back(Q_TituloPagar->FieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR"))->Value());
        }
        Q_TituloPagar->GotoBookmark(marca);
    } catch (...) {
        Q_TituloPagar->EnableControls();
        throw;
    }
    Q_TituloPagar->EnableControls();
    if (chaves.empty())
        return;

    // The key list lives in the session's private rows.
    constexpr int kChaveSolicitacao = 4043;
    U_Rotinas_BD::LimpaClausulaIn(kChaveSolicitacao);
    for (const Variant& c : chaves)
        U_Rotinas_BD::InsereClausulaIn(kChaveSolicitacao, c);
    Q_Relatorio->Close();
    Q_Relatorio->ParamByName(QStringLiteral("CHAVE"))->SetValue(Variant(kChaveSolicitacao));
    Q_Relatorio->Open();
    // A print that fails marks nothing: the request is recorded only for what was printed.
    if (!QR_SolicitacaoCheque->Print())
        return;
    TDatabase* db = TDatabase::FindDatabase(QStringLiteral("Data_Base"));
    if (!db)
        throw Exception(QStringLiteral("Conexão Data_Base não encontrada."));
    db->StartTransaction();
    try {
        for (const Variant& c : chaves)
            executa({QStringLiteral("UPDATE /*PRG #4043*/ KORVEL_FIN.TITULO_PAGAR SET PEDIDO_CHEQUE = 1 WHERE SEQUENCIAL_TITULO_PAGAR = :CHAVE")},
                    {{QStringLiteral("CHAVE"), c}});
        db->Commit();
    } catch (...) {
        if (db->InTransaction())
            db->Rollback();
        throw;
    }
}

void TF_Titulo_Pagar::DBGrid1MouseUp(QObject*)
{
    if (DBGrid1->ColumnCount() > 10)
        DBGrid1->Columns(10)->SetWidth(40);
}

TCorTitulo TF_Titulo_Pagar::CorDaLinha(int Linha, bool selecionada) const
{
    TCorTitulo cor;
    TQuery* q = Q_TituloPagar;
    if (!q->Active() || q->IsEmpty() || Linha < 0)
        return cor;
    const auto valor = [q, Linha](const char* n) { return q->RowValue(Linha, q->FieldByName(QString::fromLatin1(n))); };
    cor.iconeRetorno = inteiro(valor("RETORNO")) != 0;
    if (selecionada) {
        cor.texto = QColor(Qt::white);
        return cor;
    }
    if (!valor("DATA_BAIXA").IsNull())
        return cor;
    const Variant vencimento = valor("DATA_VENCIMENTO");
    cor.texto = !vencimento.IsNull() && vencimento.AsDateTime() < hojeLista_ ? QColor(Qt::red) : QColor(Qt::blue);
    return cor;
}

TCorTitulo TF_Titulo_Pagar::DBGrid1DrawColumnCell(bool selecionada) const
{
    return CorDaLinha(Q_TituloPagar->CurrentRowIndex(), selecionada);
}

void TF_Titulo_Pagar::Registra_Log_Korvel(QString& Texto, const QString& Acao, const QString& NomeForm)
{
    // In the transaction of the save or deletion that it records; a failure reaches the caller,
    // which rolls the change back with it.
    if (configuracaoIgual(QStringLiteral("ativa_log_auditoria"), 0)) {
        executa({QStringLiteral("INSERT /*PRG #4043*/ INTO KORVEL.LOG_KORVEL (USUARIO, DATA, FORM, ACTION, OBSERVACAO)"),
                 QStringLiteral("VALUES (USER, SYSDATE, :FORM, :ACTION, :OBSERVACAO)")},
                {{QStringLiteral("FORM"), NomeForm}, {QStringLiteral("ACTION"), Acao}, {QStringLiteral("OBSERVACAO"), Texto}});
    }
    Texto.clear();
}

} // namespace korvel::payables
