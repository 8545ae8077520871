// Stand-ins of the item routines of an incoming invoice: the tax lines generated from its items,
// a material's average cost, an item's unit cost after the invoice discount and the stock
// quantity of a purchase quantity.
#include "database/standins/standins.h"

#include "platform/oracle/engine.h"

namespace korvel::database::standins {

namespace {

using korvel::Variant;
using oracle::Session;
using Binds = std::vector<std::pair<QString, Variant>>;

Variant arg(const std::vector<Variant>& args, size_t i) { return i < args.size() ? args[i] : Variant(); }

// One family of generated lines: the grouped rows of the items give CFOP, rate, base, value.
struct Grupo {
    int tipoImposto;
    const char* sql;
};

// The generated lines (ORIGEM 'A') of an invoice are replaced by lines grouped from its stored
// items; lines typed by hand ('M') are left as they are. It runs inside the caller's
// transaction, so a caller that rolls back keeps the previous lines.
void geraTributacaoItem(Session& session, std::vector<Variant>& args)
{
    const Variant nota = arg(args, 0);
    if (nota.IsNull())
        return;
    const Binds chave = {{QStringLiteral("NOTA"), nota}};
    session.execute(QStringLiteral("DELETE FROM KORVEL_MAT.TRIBUTACAO_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = :NOTA "
                                   "AND NVL(ORIGEM, 'A') = 'A'"),
                    chave);
    // ICMS by CFOP, taxation type of the item's tax code (taxed when it has none) and rate: a
    // taxed line carries the ICMS base and value, an exempt or other line the items' total.
    static const Grupo grupos[] = {
        {1, "SELECT I.CODIGO_NATUREZA_OPERACAO, NVL(ST.CODIGO_TIPO_TRIBUTACAO, 1) TIPO, NVL(I.ICMS, 0) ALIQUOTA, "
            "SUM(CASE WHEN NVL(ST.CODIGO_TIPO_TRIBUTACAO, 1) = 1 THEN NVL(I.BASE_CALCULO_ICMS, 0) ELSE NVL(I.VALOR_TOTAL, 0) END) BASE, "
            "SUM(CASE WHEN NVL(ST.CODIGO_TIPO_TRIBUTACAO, 1) = 1 THEN NVL(I.VALOR_ICMS_NFE, 0) ELSE 0 END) VALOR "
            "FROM KORVEL_MAT.ITEM_ENTRADA I, KORVEL_FIS.SITUACAO_TRIBUTARIA ST "
            "WHERE I.SEQUENCIAL_NOTA_ENTRADA = :NOTA AND ST.CODIGO_SITUACAO_TRIBUTARIA(+) = I.CODIGO_SITUACAO_TRIBUTARIA "
            "GROUP BY I.CODIGO_NATUREZA_OPERACAO, NVL(ST.CODIGO_TIPO_TRIBUTACAO, 1), NVL(I.ICMS, 0) "
            "ORDER BY 1, 2, 3"},
        // IPI, PIS and COFINS: taxed lines of the items that carry the tax.
        {2, "SELECT I.CODIGO_NATUREZA_OPERACAO, 1 TIPO, NVL(I.IPI, 0) ALIQUOTA, SUM(NVL(I.BASE_CALCULO_IPI, 0)) BASE, "
            "SUM(NVL(I.VALOR_IPI_NFE, 0)) VALOR FROM KORVEL_MAT.ITEM_ENTRADA I "
            "WHERE I.SEQUENCIAL_NOTA_ENTRADA = :NOTA AND (NVL(I.IPI, 0) > 0 OR NVL(I.VALOR_IPI_NFE, 0) > 0) "
            "GROUP BY I.CODIGO_NATUREZA_OPERACAO, NVL(I.IPI, 0) ORDER BY 1, 3"},
        {3, "SELECT I.CODIGO_NATUREZA_OPERACAO, 1 TIPO, NVL(I.ALIQUOTA_PERCENTUAL_PIS, 0) ALIQUOTA, SUM(NVL(I.BASE_CALCULO_PIS, 0)) BASE, "
            "SUM(NVL(I.VALOR_PIS_NFE, 0)) VALOR FROM KORVEL_MAT.ITEM_ENTRADA I "
            "WHERE I.SEQUENCIAL_NOTA_ENTRADA = :NOTA AND (NVL(I.ALIQUOTA_PERCENTUAL_PIS, 0) > 0 OR NVL(I.VALOR_PIS_NFE, 0) > 0) "
            "GROUP BY I.CODIGO_NATUREZA_OPERACAO, NVL(I.ALIQUOTA_PERCENTUAL_PIS, 0) ORDER BY 1, 3"},
        {4, "SELECT I.CODIGO_NATUREZA_OPERACAO, 1 TIPO, NVL(I.ALIQUOTA_PERCENTUAL_COFINS, 0) ALIQUOTA, SUM(NVL(I.BASE_CALCULO_COFINS, 0)) BASE, "
            "SUM(NVL(I.VALOR_COFINS_NFE, 0)) VALOR FROM KORVEL_MAT.ITEM_ENTRADA I "
            "WHERE I.SEQUENCIAL_NOTA_ENTRADA = :NOTA AND (NVL(I.ALIQUOTA_PERCENTUAL_COFINS, 0) > 0 OR NVL(I.VALOR_COFINS_NFE, 0) > 0) "
            "GROUP BY I.CODIGO_NATUREZA_OPERACAO, NVL(I.ALIQUOTA_PERCENTUAL_COFINS, 0) ORDER BY 1, 3"},
        // DIFAL: the rate difference over the ICMS base, a "difference" line of ICMS.
        {1, "SELECT I.CODIGO_NATUREZA_OPERACAO, 4 TIPO, I.DIFERENCIAL_ALIQUOTA ALIQUOTA, SUM(NVL(I.BASE_CALCULO_ICMS, 0)) BASE, "
            "ROUND(SUM(NVL(I.BASE_CALCULO_ICMS, 0)) * I.DIFERENCIAL_ALIQUOTA / 100, 2) VALOR FROM KORVEL_MAT.ITEM_ENTRADA I "
            "WHERE I.SEQUENCIAL_NOTA_ENTRADA = :NOTA AND NVL(I.DIFERENCIAL_ALIQUOTA, 0) > 0 "
            "GROUP BY I.CODIGO_NATUREZA_OPERACAO, I.DIFERENCIAL_ALIQUOTA ORDER BY 1, 3"},
    };
    for (const Grupo& g : grupos) {
        struct Linha {
            Variant cfop, tipo, aliquota, base, valor;
        };
        std::vector<Linha> linhas;
        {
            auto st = session.prepare(QString::fromLatin1(g.sql));
            st->bind(QStringLiteral("NOTA"), nota);
            st->execute();
            while (st->next())
                linhas.push_back({st->value(0), st->value(1), st->value(2), st->value(3), st->value(4)});
        }
        for (const Linha& l : linhas) {
            const bool difal = l.tipo.AsInteger() == 4;
            session.execute(
                QStringLiteral("INSERT INTO KORVEL_MAT.TRIBUTACAO_ENTRADA (SEQUENCIAL_TRIBUTACAO_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, "
                               "CODIGO_NATUREZA_OPERACAO, CODIGO_TIPO_IMPOSTO, CODIGO_TIPO_TRIBUTACAO, BASE_CALCULO, ALIQUOTA, "
                               "IMPOSTO_CREDITADO, IMPOSTO_CALCULADO, DIFERENCIAL_ALIQUOTA, DESTACADO, ORIGEM) "
                               "VALUES (KORVEL_MAT.SQ_TRIBUTACAO_ENTRADA.NEXTVAL, :NOTA, :CFOP, :IMPOSTO, :TIPO, :BASE, :ALIQUOTA, "
                               ":VALOR, :VALOR, :DIFAL, 1, 'A')"),
                {{QStringLiteral("NOTA"), nota}, {QStringLiteral("CFOP"), l.cfop}, {QStringLiteral("IMPOSTO"), g.tipoImposto},
                 {QStringLiteral("TIPO"), l.tipo}, {QStringLiteral("BASE"), l.base}, {QStringLiteral("ALIQUOTA"), l.aliquota},
                 {QStringLiteral("VALOR"), l.valor}, {QStringLiteral("DIFAL"), difal ? l.aliquota : Variant()}});
        }
    }
}

// Average cost of a material at a date in a company: the quantity-weighted unit cost of its
// items on the company's closed invoices entered up to that date; Null when it has none.
Variant custoMedio(Session& session, const std::vector<Variant>& args)
{
    return session.selectValue(
        QStringLiteral("SELECT ROUND(SUM(I.VALOR_UNITARIO * I.QUANTIDADE) / SUM(I.QUANTIDADE), 6) "
                       "FROM KORVEL_MAT.ITEM_ENTRADA I, KORVEL_MAT.NOTA_ENTRADA N "
                       "WHERE N.SEQUENCIAL_NOTA_ENTRADA = I.SEQUENCIAL_NOTA_ENTRADA AND N.SITUACAO = 'F' "
                       "AND I.CODIGO_MATERIAL = :MATERIAL AND N.CODIGO_EMPRESA = :EMPRESA AND N.DATA_ENTRADA <= :DATA "
                       "AND NVL(I.QUANTIDADE, 0) > 0 HAVING SUM(I.QUANTIDADE) > 0"),
        {{QStringLiteral("MATERIAL"), arg(args, 0)}, {QStringLiteral("DATA"), arg(args, 1)}, {QStringLiteral("EMPRESA"), arg(args, 2)}});
}

// Cost of the items of a material on an invoice: their total with freight, expenses, ST and
// IPI, less their share of the invoice discount (by value over the products total).
Variant calculaValorUnitario(Session& session, const std::vector<Variant>& args)
{
    return session.selectValue(
        QStringLiteral("SELECT SUM(NVL(I.VALOR_TOTAL, 0) + NVL(I.VALOR_FRETE, 0) + NVL(I.DESPESAS_ACESSORIAS, 0) "
                       "+ NVL(I.VALOR_ICMS_ST, 0) + NVL(I.VALOR_IPI, 0) "
                       "- CASE WHEN NVL(:TOTAL, 0) > 0 THEN NVL(:DESCONTO, 0) * NVL(I.VALOR_TOTAL, 0) / :TOTAL ELSE 0 END) "
                       "FROM KORVEL_MAT.ITEM_ENTRADA I WHERE I.SEQUENCIAL_NOTA_ENTRADA = :NOTA AND I.CODIGO_MATERIAL = :MATERIAL"),
        {{QStringLiteral("NOTA"), arg(args, 0)}, {QStringLiteral("MATERIAL"), arg(args, 1)},
         {QStringLiteral("DESCONTO"), arg(args, 2)}, {QStringLiteral("TOTAL"), arg(args, 3)}});
}

// Stock quantity of a purchase quantity: as is in the material's stock unit, times the
// material's factor for another unit, 0 when the unit has no factor.
Variant quantidadeConvertida(Session& session, const std::vector<Variant>& args)
{
    const Variant quantidade = arg(args, 1);
    if (quantidade.IsNull())
        return 0;
    const Binds binds = {{QStringLiteral("MATERIAL"), arg(args, 0)}, {QStringLiteral("UNIDADE"), arg(args, 2)},
                         {QStringLiteral("QTDE"), quantidade}};
    const Variant estoque = session.selectValue(
        QStringLiteral("SELECT :QTDE FROM KORVEL_MAT.MATERIAL WHERE CODIGO_MATERIAL = :MATERIAL "
                       "AND UPPER(CODIGO_UNIDADE_MEDIDA) = UPPER(:UNIDADE)"),
        binds);
    if (!estoque.IsNull())
        return estoque;
    const Variant convertida = session.selectValue(
        QStringLiteral("SELECT :QTDE * FATOR FROM KORVEL_MAT.MATERIAL_CONVERSAO WHERE CODIGO_MATERIAL = :MATERIAL "
                       "AND UPPER(UNIDADE) = UPPER(:UNIDADE)"),
        binds);
    return convertida.IsNull() ? Variant(0) : convertida;
}

// After an item's share of the header discount or expenses changed, its cost distribution
// follows: the row with the highest id takes the change of the amount to distribute.
void atualizarDistribuicaoFinanc(Session& session, std::vector<Variant>& args)
{
    // Called with the item alone, the lines follow the item's own value: the row with the
    // highest id takes what the lines miss or exceed.
    if (args.size() == 1) {
        session.execute(
            QStringLiteral("UPDATE KORVEL_MAT.OBJETO_CUSTO_ITEM_ENTRADA SET VALOR = ROUND(VALOR + (SELECT NVL(I.VALOR_TOTAL, 0) "
                           "- NVL(I.DESCONTO_NOTA, 0) + NVL(I.VALOR_FRETE, 0) + NVL(I.DESPESAS_ACESSORIAS, 0) - (SELECT NVL(SUM(O.VALOR), 0) "
                           "FROM KORVEL_MAT.OBJETO_CUSTO_ITEM_ENTRADA O WHERE O.SEQUENCIAL_NOTA_ENTRADA = I.SEQUENCIAL_NOTA_ENTRADA "
                           "AND O.CODIGO_MATERIAL = I.CODIGO_MATERIAL AND O.CODIGO_ALMOXARIFADO = I.CODIGO_ALMOXARIFADO) "
                           "FROM KORVEL_MAT.ITEM_ENTRADA I WHERE I.SEQUENCIAL_ITEM_ENTRADA = :ITEM), 2) WHERE ID_OBJETO_CUSTO_ITEM_ENTRADA = "
                           "(SELECT MAX(O.ID_OBJETO_CUSTO_ITEM_ENTRADA) FROM KORVEL_MAT.OBJETO_CUSTO_ITEM_ENTRADA O, KORVEL_MAT.ITEM_ENTRADA I "
                           "WHERE I.SEQUENCIAL_ITEM_ENTRADA = :ITEM AND O.SEQUENCIAL_NOTA_ENTRADA = I.SEQUENCIAL_NOTA_ENTRADA "
                           "AND O.CODIGO_MATERIAL = I.CODIGO_MATERIAL AND O.CODIGO_ALMOXARIFADO = I.CODIGO_ALMOXARIFADO)"),
            {{QStringLiteral("ITEM"), arg(args, 0)}});
        return;
    }
    const double diferenca = (arg(args, 4).IsNull() ? 0.0 : arg(args, 4).AsFloat()) - (arg(args, 2).IsNull() ? 0.0 : arg(args, 2).AsFloat())
                             - ((arg(args, 3).IsNull() ? 0.0 : arg(args, 3).AsFloat()) - (arg(args, 1).IsNull() ? 0.0 : arg(args, 1).AsFloat()));
    if (diferenca == 0)
        return;
    session.execute(
        QStringLiteral("UPDATE KORVEL_MAT.OBJETO_CUSTO_ITEM_ENTRADA SET VALOR = ROUND(VALOR + :DIF, 2) WHERE ID_OBJETO_CUSTO_ITEM_ENTRADA = "
                       "(SELECT MAX(O.ID_OBJETO_CUSTO_ITEM_ENTRADA) FROM KORVEL_MAT.OBJETO_CUSTO_ITEM_ENTRADA O, KORVEL_MAT.ITEM_ENTRADA I "
                       "WHERE I.SEQUENCIAL_ITEM_ENTRADA = :ITEM AND O.SEQUENCIAL_NOTA_ENTRADA = I.SEQUENCIAL_NOTA_ENTRADA "
                       "AND O.CODIGO_MATERIAL = I.CODIGO_MATERIAL AND O.CODIGO_ALMOXARIFADO = I.CODIGO_ALMOXARIFADO)"),
        {{QStringLiteral("DIF"), diferenca}, {QStringLiteral("ITEM"), arg(args, 0)}});
}

} // namespace

void registerItensNotaEntrada(oracle::Registry& registry) {
    addProcedure(registry, QStringLiteral("KORVEL_MAT.PKG_TRIBUTACAO_ENTRADA.GERA_TRIBUTACAO_ITEM"), geraTributacaoItem, 1);
    addFunction(registry, QStringLiteral("KORVEL_MAT.CUSTO_MEDIO"), custoMedio, oracle::ColumnType::Number, 3);
    addFunction(registry, QStringLiteral("KORVEL_MAT.CALCULA_VALOR_UNITARIO"), calculaValorUnitario, oracle::ColumnType::Number, 4);
    addFunction(registry, QStringLiteral("KORVEL_MAT.PKG_CONTA_CORRENTE_ESTOQUE.QUANTIDADE_CONVERTIDA"), quantidadeConvertida,
                oracle::ColumnType::Number, 3);
    addProcedure(registry, QStringLiteral("KORVEL_MAT.PKG_ITEM_ENTRADA.ATUALIZAR_DISTRIBUICAO_FINANC"), atualizarDistribuicaoFinanc, -1);
}

} // namespace korvel::database::standins
