// Stand-ins of the routines the payable detail form calls: the cost distribution an incoming
// invoice hands to one of its titles, the distribution taken from a distribution table, and a
// supplier's situation ("B" while blocked). Shares are computed in SQL, in decimal arithmetic;
// the last row takes what rounding left, so the rows always add up to the title's value.
#include "database/standins/standins.h"
#include "database/standins/numero.h"

#include "platform/oracle/engine.h"

namespace korvel::database::standins {

namespace {

using korvel::Variant;
using oracle::Session;
using Binds = std::vector<std::pair<QString, Variant>>;

struct Parte {
    Variant empenho;
    Variant objeto;
    Variant peso;
};

std::vector<Parte> partes(Session& s, const QString& sql, const Binds& binds)
{
    auto st = s.prepare(sql);
    for (const auto& b : binds)
        st->bind(b.first, b.second);
    st->execute();
    std::vector<Parte> out;
    while (st->next())
        out.push_back({st->value(0), st->value(1), st->value(2)});
    return out;
}

// Replaces the title's cost rows by the parts, each worth its weight's share of the title's value.
void distribui(Session& s, const Variant& titulo, const std::vector<Parte>& lista, const QString& origem)
{
    const Binds chave = {{QStringLiteral("TITULO"), titulo}};
    const Variant valor = s.selectValue(QStringLiteral("SELECT NVL(VALOR, 0) FROM KORVEL_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = :TITULO"), chave);
    if (valor.IsNull())
        return;
    const auto& nls = s.nls();
    Numero pesoTotal = Numero::ouZero(Variant(0), nls);
    for (const Parte& p : lista)
        pesoTotal = pesoTotal + Numero::ouZero(p.peso, nls);
    s.execute(QStringLiteral("DELETE FROM KORVEL_FIN.CUSTO_TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = :TITULO"), chave);
    if (lista.empty() || pesoTotal.valor().AsFloat() == 0)
        return;
    const Numero total = Numero::de(valor, nls);
    Numero distribuido = Numero::ouZero(Variant(0), nls);
    for (size_t i = 0; i < lista.size(); ++i) {
        const bool ultima = i + 1 == lista.size();
        const Numero fatia = ultima ? total - distribuido : (total * Numero::ouZero(lista[i].peso, nls) / pesoTotal).arredondado(2);
        distribuido = distribuido + fatia;
        const Variant parte = fatia.valor();
        s.execute(QStringLiteral("INSERT INTO KORVEL_FIN.CUSTO_TITULO_PAGAR (ID_CUSTO_TITULO_PAGAR, SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPENHO, "
                                 "CODIGO_OBJETO_CUSTO, VALOR, ORIGEM) VALUES (KORVEL_FIN.SQ_CUSTO_TITULO_PAGAR.NEXTVAL, :TITULO, :EMPENHO, :OBJETO, :VALOR, :ORIGEM)"),
                  {{QStringLiteral("TITULO"), titulo}, {QStringLiteral("EMPENHO"), lista[i].empenho}, {QStringLiteral("OBJETO"), lista[i].objeto},
                   {QStringLiteral("VALOR"), parte}, {QStringLiteral("ORIGEM"), origem}});
    }
}

// (table, title): the table's percentages of the title's value.
void incluirCustoTituloPagar(Session& s, std::vector<Variant>& args)
{
    if (args.size() < 2 || args[0].IsNull() || args[1].IsNull())
        return;
    distribui(s, args[1],
              partes(s, QStringLiteral("SELECT CODIGO_EMPENHO, CODIGO_OBJETO_CUSTO, PERCENTUAL FROM KORVEL_GER.TABELA_RATEIO_ITEM "
                                       "WHERE ID_TABELA_RATEIO = :TABELA ORDER BY CODIGO_EMPENHO, CODIGO_OBJETO_CUSTO"),
                     {{QStringLiteral("TABELA"), args[0]}}),
              QStringLiteral("T"));
}

Variant situacaoFornecedor(Session& s, const std::vector<Variant>& args)
{
    if (args.empty() || args[0].IsNull())
        return Variant();
    return s.selectValue(QStringLiteral("SELECT CASE WHEN NVL(BLOQUEADO, 0) = 1 THEN 'B' ELSE SITUACAO END FROM KORVEL_MAT.FORNECEDOR "
                                        "WHERE CODIGO_FORNECEDOR = :F"),
                         {{QStringLiteral("F"), args[0]}});
}

} // namespace

void registerTituloPagarDetalhe(oracle::Registry& registry)
{
    addProcedure(registry, QStringLiteral("KORVEL_GER.PKG_TABELA_RATEIO_ITEM.INCLUIR_CUSTO_TITULO_PAGAR"), incluirCustoTituloPagar, 2);
    addFunction(registry, QStringLiteral("KORVEL_MAT.SITUACAO_FORNECEDOR"), situacaoFornecedor, oracle::ColumnType::Text, 1);
}

} // namespace korvel::database::standins
