// Stand-ins of the purchasing and cost packages that an invoice's purchase orders call: the
// items generated from the orders an invoice delivers, an order's payment terms as text and the
// commitment of its requisition, and the
// freight cost distribution of a freight invoice over the goods invoices it carried.
#include "database/standins/standins.h"

#include "platform/oracle/engine.h"

#include <cmath>

namespace korvel::database::standins {

namespace ordens_nota {

using korvel::Variant;
using oracle::Session;

double numero(const Variant& v) { return v.IsNull() ? 0.0 : v.AsFloat(); }
double centavos(double v) { return std::round(v * 100.0) / 100.0; }

// Arguments: the invoice, and optionally the year and number of one of its delivered orders.
// Every approved item of the order (of every delivered order without them) with a quantity still
// to receive becomes an item of the invoice, for that balance at the order's unit value.
void geraItemEntrada(Session& s, std::vector<Variant>& args)
{
    if (args.empty() || args[0].IsNull())
        return;
    QString sql = QStringLiteral(
        "SELECT IC.CODIGO_MATERIAL, IC.QUANTIDADE - NVL(IC.QUANTIDADE_RECEBIDA, 0), IC.VALOR_UNITARIO, M.CODIGO_UNIDADE_MEDIDA "
        "  FROM KORVEL_MAT.ORDEM_COMPRA_ENTREGUE E, KORVEL_MAT.ITEM_COMPRA IC, KORVEL_MAT.MATERIAL M "
        " WHERE E.SEQUENCIAL_NOTA_ENTRADA = :N AND IC.ANO_ORDEM_COMPRA = E.ANO_ORDEM_COMPRA "
        "   AND IC.NUMERO_ORDEM_COMPRA = E.NUMERO_ORDEM_COMPRA AND NVL(IC.APROVADO, 0) = 1 "
        "   AND IC.QUANTIDADE - NVL(IC.QUANTIDADE_RECEBIDA, 0) > 0 AND M.CODIGO_MATERIAL(+) = IC.CODIGO_MATERIAL");
    Binds binds{{QStringLiteral("N"), args[0]}};
    // Without an order the invoice's items come from all its orders, once: an invoice that has
    // items keeps them.
    if (args.size() < 3
        && s.selectValue(QStringLiteral("SELECT COUNT(*) FROM KORVEL_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = :N"), binds).AsInteger() > 0)
        return;
    if (args.size() >= 3) {
        sql += QStringLiteral(" AND E.ANO_ORDEM_COMPRA = :A AND E.NUMERO_ORDEM_COMPRA = :O");
        binds.push_back({QStringLiteral("A"), args[1]});
        binds.push_back({QStringLiteral("O"), args[2]});
    }
    sql += QStringLiteral(" ORDER BY IC.ANO_ORDEM_COMPRA, IC.NUMERO_ORDEM_COMPRA, IC.SEQUENCIAL_ITEM");
    // The items enter the first warehouse of the invoice's company.
    const Variant almoxarifado = s.selectValue(
        QStringLiteral("SELECT MIN(A.CODIGO_ALMOXARIFADO) FROM KORVEL_MAT.ALMOXARIFADO A, KORVEL_MAT.NOTA_ENTRADA N "
                       "WHERE N.SEQUENCIAL_NOTA_ENTRADA = :N AND A.CODIGO_EMPRESA = N.CODIGO_EMPRESA"),
        {{QStringLiteral("N"), args[0]}});
    for (const auto& item : linhas(s, sql, binds)) {
        const double quantidade = numero(item[1]);
        const double unitario = numero(item[2]);
        const double total = centavos(quantidade * unitario);
        const Variant chave = s.selectValue(QStringLiteral("SELECT KORVEL_MAT.SQ_ITEM_ENTRADA.NEXTVAL FROM DUAL"));
        s.execute(QStringLiteral("INSERT INTO KORVEL_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL, QUANTIDADE, "
                                 "QUANTIDADE_CONVERSAO, CODIGO_UNIDADE_MEDIDA, VALOR_UNITARIO, VALOR_UNITARIO_ITEM, VALOR_MERCADORIA, "
                                 "VALOR_DESCONTO_ITEM, VALOR_TOTAL, CODIGO_ALMOXARIFADO) VALUES (:I, :N, :M, :Q, :Q, :U, :V, :V, :T, 0, :T, :W)"),
                  {{QStringLiteral("I"), chave}, {QStringLiteral("N"), args[0]}, {QStringLiteral("M"), item[0]},
                   {QStringLiteral("Q"), quantidade}, {QStringLiteral("U"), item[3]}, {QStringLiteral("V"), unitario},
                   {QStringLiteral("T"), total}, {QStringLiteral("W"), almoxarifado}});
    }
}

// Arguments: number and year of an order. The payment schedule of its purchasing process, its
// forms' descriptions joined by " / " in due-date order; Null without a schedule.
Variant concatenaFormaPagamento(Session& s, const std::vector<Variant>& args)
{
    if (args.size() < 2 || args[0].IsNull() || args[1].IsNull())
        return Variant();
    const auto formas = linhas(s,
                               QStringLiteral("SELECT FP.DESCRICAO FROM KORVEL_MAT.ORDEM_COMPRA OC, KORVEL_MAT.PAGAMENTO_COMPRA PC, KORVEL_MAT.FORMA_PAGAMENTO FP "
                                              " WHERE OC.NUMERO_ORDEM_COMPRA = :O AND OC.ANO_ORDEM_COMPRA = :A "
                                              "   AND PC.ANO_PROCESSO = OC.ANO_PROCESSO AND PC.NUMERO_PROCESSO = OC.NUMERO_PROCESSO "
                                              "   AND PC.CODIGO_FORNECEDOR = OC.CODIGO_FORNECEDOR AND FP.ID_FORMA_PAGAMENTO = PC.ID_FORMA_PAGAMENTO "
                                              " ORDER BY PC.DATA_VENCIMENTO, FP.DIAS"),
                               {{QStringLiteral("O"), args[0]}, {QStringLiteral("A"), args[1]}});
    QStringList partes;
    for (const auto& f : formas)
        if (!f[0].IsNull())
            partes << f[0].AsString();
    return partes.isEmpty() ? Variant() : Variant(partes.join(QStringLiteral(" / ")));
}

// Arguments: number and year of an order. The commitment its requisition is charged to, which
// is the order's own commitment here.
Variant empenhoSolicitacao(Session& s, const std::vector<Variant>& args)
{
    if (args.size() < 2 || args[0].IsNull() || args[1].IsNull())
        return Variant();
    return s.selectValue(QStringLiteral("SELECT CODIGO_EMPENHO FROM KORVEL_MAT.ORDEM_COMPRA WHERE NUMERO_ORDEM_COMPRA = :O AND ANO_ORDEM_COMPRA = :A"),
                         {{QStringLiteral("O"), args[0]}, {QStringLiteral("A"), args[1]}});
}

// Argument: a freight invoice. Its generated distribution ('A') is replaced by the distribution
// of the goods invoices it carried, each commitment and cost object taking its share of the
// freight value; the cents left over go to the largest share.
void geraCustoNotaFrete(Session& s, std::vector<Variant>& args)
{
    if (args.empty() || args[0].IsNull())
        return;
    const Binds nota{{QStringLiteral("N"), args[0]}};
    const double frete = numero(s.selectValue(QStringLiteral("SELECT VALOR_TOTAL FROM KORVEL_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = :N"), nota));
    const auto custos = linhas(s,
                               QStringLiteral("SELECT C.CODIGO_EMPENHO, C.CODIGO_OBJETO_CUSTO, SUM(C.VALOR) "
                                              "  FROM KORVEL_MAT.FRETE_NOTA_ENTRADA F, KORVEL_MAT.NOTA_ENTRADA_CUSTO C "
                                              " WHERE F.SEQUENCIAL_NOTA_FRETE = :N AND C.SEQUENCIAL_NOTA_ENTRADA = F.SEQUENCIAL_NOTA_ENTRADA "
                                              " GROUP BY C.CODIGO_EMPENHO, C.CODIGO_OBJETO_CUSTO ORDER BY C.CODIGO_EMPENHO, C.CODIGO_OBJETO_CUSTO"),
                               nota);
    double base = 0;
    for (const auto& c : custos)
        base += numero(c[2]);
    if (custos.empty() || base <= 0 || frete <= 0)
        return;
    s.execute(QStringLiteral("DELETE FROM KORVEL_MAT.NOTA_ENTRADA_CUSTO WHERE SEQUENCIAL_NOTA_ENTRADA = :N AND ORIGEM = 'A'"), nota);
    std::vector<double> partes;
    double soma = 0;
    size_t maior = 0;
    for (size_t i = 0; i < custos.size(); ++i) {
        partes.push_back(centavos(frete * numero(custos[i][2]) / base));
        soma += partes.back();
        if (partes[i] > partes[maior])
            maior = i;
    }
    partes[maior] = centavos(partes[maior] + frete - soma);
    for (size_t i = 0; i < custos.size(); ++i) {
        const Variant id = s.selectValue(QStringLiteral("SELECT KORVEL_MAT.SQ_NOTA_ENTRADA_CUSTO.NEXTVAL FROM DUAL"));
        s.execute(QStringLiteral("INSERT INTO KORVEL_MAT.NOTA_ENTRADA_CUSTO (ID_NOTA_ENTRADA_CUSTO, SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPENHO, "
                                 "CODIGO_OBJETO_CUSTO, VALOR, ORIGEM) VALUES (:I, :N, :E, :O, :V, 'A')"),
                  {{QStringLiteral("I"), id}, {QStringLiteral("N"), args[0]}, {QStringLiteral("E"), custos[i][0]},
                   {QStringLiteral("O"), custos[i][1]}, {QStringLiteral("V"), partes[i]}});
    }
}

} // namespace ordens_nota

void registerOrdensDocumentosNota(oracle::Registry& registry)
{
    addProcedure(registry, QStringLiteral("KORVEL_MAT.PKG_ITEM_ENTRADA.GERA_ITEM_ENTRADA"), ordens_nota::geraItemEntrada, -1);
    addFunction(registry, QStringLiteral("KORVEL_MAT.PKG_ORDEM_COMPRA.CONCATENA_FORMA_PAGAMENTO"), ordens_nota::concatenaFormaPagamento,
                oracle::ColumnType::Text, 2);
    addFunction(registry, QStringLiteral("KORVEL_MAT.F_EMPENHO_SOLICITACAO"), ordens_nota::empenhoSolicitacao, oracle::ColumnType::Number, 2);
    addProcedure(registry, QStringLiteral("KORVEL_MAT.PKG_NOTA_ENTRADA_CUSTO.GERA_CUSTO_NOTA_FRETE"), ordens_nota::geraCustoNotaFrete, 1);
}

} // namespace korvel::database::standins
