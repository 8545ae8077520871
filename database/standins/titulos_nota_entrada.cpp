// Stand-ins of the routines an incoming invoice's payables call: the title number with its
// complement, the cost rows a new title takes from the invoice's distribution, the withheld-tax
// titles' payment dates, an allocation table applied to the invoice, and the row an advance linked
// to an invoice writes into the invoice's settlements.
#include "database/standins/standins.h"

#include "platform/oracle/engine.h"

#include <algorithm>
#include <cmath>

namespace korvel::database::standins {

namespace {

using korvel::Variant;
using oracle::Session;

double numero(const Variant& v) { return v.IsNull() ? 0.0 : v.AsFloat(); }
double centavos(double v) { return std::round(v * 100.0) / 100.0; }

// Arguments: invoice, complement flag, complement number, out: the title number. The invoice number,
// followed by "/" and the title's position among the titles generated for the invoice (advances and
// contract instalments linked to it do not count) when the flag is "1"; the
// complement number, when given, takes the invoice number's place.
void complementoTitulo(Session& s, std::vector<Variant>& args)
{
    if (args.size() < 4)
        return;
    const Binds nota{{QStringLiteral("N"), args[0]}};
    QString numeroNota = s.selectValue(QStringLiteral("SELECT TO_CHAR(NOTA_ENTRADA) FROM KORVEL_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = :N"),
                                       nota)
                             .AsString();
    if (!args[2].IsNull() && !args[2].AsString().trimmed().isEmpty())
        numeroNota = args[2].AsString().trimmed();
    if (args[1].AsString().trimmed() == QLatin1String("1")) {
        const int ja = s.selectValue(QStringLiteral("SELECT COUNT(*) FROM KORVEL_FIN.TITULO_PAGAR WHERE SEQUENCIAL_NOTA_ENTRADA = :N AND NVL(ORIGEM, 'M') NOT IN ('A', 'T')"), nota).AsInteger();
        numeroNota += QLatin1Char('/') + QString::number(ja + 1);
    }
    args[3] = numeroNota;
}

// Arguments: invoice, title (and the due date the payables form passes, which changes nothing). The title's cost rows: the invoice's distribution in the share of the
// title's value in the invoice's distributed value, the cents left over on the largest row.
void geraCustoTituloPagar(Session& s, std::vector<Variant>& args)
{
    if (args.size() < 2 || args[0].IsNull() || args[1].IsNull())
        return;
    const Binds titulo{{QStringLiteral("T"), args[1]}};
    s.execute(QStringLiteral("DELETE FROM KORVEL_FIN.CUSTO_TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = :T"), titulo);
    const double valorTitulo =
        numero(s.selectValue(QStringLiteral("SELECT NVL(VALOR, VALOR_TITULO) FROM KORVEL_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = :T"), titulo));
    const auto custos = linhas(s,
                               QStringLiteral("SELECT CODIGO_EMPENHO, CODIGO_OBJETO_CUSTO, VALOR FROM KORVEL_MAT.NOTA_ENTRADA_CUSTO "
                                              " WHERE SEQUENCIAL_NOTA_ENTRADA = :N ORDER BY VALOR DESC, ID_NOTA_ENTRADA_CUSTO"),
                               {{QStringLiteral("N"), args[0]}});
    double total = 0;
    for (const auto& c : custos)
        total += numero(c[2]);
    if (custos.empty() || total <= 0)
        return;
    std::vector<double> partes;
    double soma = 0;
    for (const auto& c : custos) {
        partes.push_back(centavos(valorTitulo * numero(c[2]) / total));
        soma += partes.back();
    }
    partes[0] = centavos(partes[0] + valorTitulo - soma);
    for (size_t i = 0; i < custos.size(); ++i) {
        const Variant id = s.selectValue(QStringLiteral("SELECT KORVEL_FIN.SQ_CUSTO_TITULO_PAGAR.NEXTVAL FROM DUAL"));
        s.execute(QStringLiteral("INSERT INTO KORVEL_FIN.CUSTO_TITULO_PAGAR (ID_CUSTO_TITULO_PAGAR, SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPENHO, "
                                 "CODIGO_OBJETO_CUSTO, VALOR, ORIGEM) VALUES (:I, :T, :E, :O, :V, 'N')"),
                  {{QStringLiteral("I"), id}, {QStringLiteral("T"), args[1]}, {QStringLiteral("E"), custos[i][0]},
                   {QStringLiteral("O"), custos[i][1]}, {QStringLiteral("V"), partes[i]}});
    }
}

// Arguments: invoice, tax line, company. The withheld-tax titles of the invoice (those tied to a tax
// line) fall due with the invoice's earliest remaining title; with no title left they stay as they are.
void atualizaImpostoTituloDataPgto(Session& s, std::vector<Variant>& args)
{
    if (args.empty() || args[0].IsNull())
        return;
    const Variant primeiro = s.selectValue(QStringLiteral("SELECT MIN(DATA_VENCIMENTO) FROM KORVEL_FIN.TITULO_PAGAR WHERE SEQUENCIAL_NOTA_ENTRADA = :N "
                                                          "AND SEQUENCIAL_TRIBUTACAO_ENTRADA IS NULL"),
                                           {{QStringLiteral("N"), args[0]}});
    if (primeiro.IsNull())
        return;
    s.execute(QStringLiteral("UPDATE KORVEL_FIN.TITULO_PAGAR SET DATA_VENCIMENTO = :D WHERE SEQUENCIAL_NOTA_ENTRADA = :N "
                             "AND SEQUENCIAL_TRIBUTACAO_ENTRADA IS NOT NULL AND DATA_BAIXA IS NULL"),
              {{QStringLiteral("D"), primeiro}, {QStringLiteral("N"), args[0]}});
}

// Arguments: allocation table, invoice. The invoice's typed distribution is replaced by the table's
// shares of the invoice's value, the cents left over on the first row.
void incluirNotaEntradaCusto(Session& s, std::vector<Variant>& args)
{
    if (args.size() < 2 || args[0].IsNull() || args[1].IsNull())
        return;
    const Binds nota{{QStringLiteral("N"), args[1]}};
    const double valor = numero(s.selectValue(QStringLiteral("SELECT VALOR_TOTAL FROM KORVEL_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = :N"), nota));
    const auto itens = linhas(s,
                              QStringLiteral("SELECT CODIGO_EMPENHO, CODIGO_OBJETO_CUSTO, CODIGO_CONTA_CONTABIL, PERCENTUAL FROM KORVEL_GER.TABELA_RATEIO_ITEM "
                                             " WHERE ID_TABELA_RATEIO = :T ORDER BY ID_TABELA_RATEIO_ITEM"),
                              {{QStringLiteral("T"), args[0]}});
    if (itens.empty())
        return;
    s.execute(QStringLiteral("DELETE FROM KORVEL_MAT.NOTA_ENTRADA_CUSTO WHERE SEQUENCIAL_NOTA_ENTRADA = :N AND NVL(ORIGEM, 'M') = 'M'"), nota);
    std::vector<double> partes;
    double soma = 0;
    for (const auto& i : itens) {
        partes.push_back(centavos(valor * numero(i[3]) / 100.0));
        soma += partes.back();
    }
    partes[0] = centavos(partes[0] + valor - soma);
    for (size_t k = 0; k < itens.size(); ++k) {
        const Variant id = s.selectValue(QStringLiteral("SELECT KORVEL_MAT.SQ_NOTA_ENTRADA_CUSTO.NEXTVAL FROM DUAL"));
        s.execute(QStringLiteral("INSERT INTO KORVEL_MAT.NOTA_ENTRADA_CUSTO (ID_NOTA_ENTRADA_CUSTO, SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPENHO, "
                                 "CODIGO_OBJETO_CUSTO, CODIGO_CONTA_CONTABIL, VALOR, ORIGEM) VALUES (:I, :N, :E, :O, :C, :V, 'M')"),
                  {{QStringLiteral("I"), id}, {QStringLiteral("N"), args[1]}, {QStringLiteral("E"), itens[k][0]},
                   {QStringLiteral("O"), itens[k][1]}, {QStringLiteral("C"), itens[k][2]}, {QStringLiteral("V"), partes[k]}});
    }
}

// Argument: a title just linked to an invoice. For an advance (origin "A" or "T") the invoice's
// settlements get one row: the smaller of what the advance has left and what the invoice still owes.
void vencimentosTituloPagar(Session& s, std::vector<Variant>& args)
{
    if (args.empty() || args[0].IsNull())
        return;
    const Binds titulo{{QStringLiteral("T"), args[0]}};
    const auto t = linhas(s,
                          QStringLiteral("SELECT SEQUENCIAL_NOTA_ENTRADA, NVL(VALOR, VALOR_TITULO), ORIGEM, CODIGO_FORNECEDOR "
                                         "  FROM KORVEL_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = :T"),
                          titulo);
    if (t.empty() || t[0][0].IsNull())
        return;
    const QString origem = t[0][2].AsString();
    if (origem != QLatin1String("A") && origem != QLatin1String("T"))
        return;
    const Binds nota{{QStringLiteral("N"), t[0][0]}, {QStringLiteral("T"), args[0]}};
    if (s.selectValue(QStringLiteral("SELECT COUNT(*) FROM KORVEL_MAT.VENCIMENTOS_NOTA WHERE SEQUENCIAL_NOTA_ENTRADA = :N AND SEQUENCIAL_TITULO_PAGAR = :T"), nota)
            .AsInteger()
        > 0)
        return;
    const double usado = numero(s.selectValue(QStringLiteral("SELECT NVL(SUM(VALOR_PAGO), 0) FROM KORVEL_MAT.VENCIMENTOS_NOTA WHERE SEQUENCIAL_TITULO_PAGAR = :T"),
                                              titulo));
    const double restaAdiantamento = numero(t[0][1]) - usado;
    const double valorNota = numero(s.selectValue(QStringLiteral("SELECT VALOR_TOTAL FROM KORVEL_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = :N"),
                                                  {{QStringLiteral("N"), t[0][0]}}));
    const double pago = numero(s.selectValue(QStringLiteral("SELECT NVL(SUM(VALOR_PAGO), 0) FROM KORVEL_MAT.VENCIMENTOS_NOTA WHERE SEQUENCIAL_NOTA_ENTRADA = :N"),
                                             {{QStringLiteral("N"), t[0][0]}}));
    const double valor = centavos(std::max(0.0, std::min(restaAdiantamento, valorNota - pago)));
    s.execute(QStringLiteral("INSERT INTO KORVEL_MAT.VENCIMENTOS_NOTA (SEQUENCIAL_NOTA_ENTRADA, SEQUENCIAL_TITULO_PAGAR, TIPO, VALOR_PAGO, CODIGO_FORNECEDOR) "
                             "VALUES (:N, :T, 'A', :V, :F)"),
              {{QStringLiteral("N"), t[0][0]}, {QStringLiteral("T"), args[0]}, {QStringLiteral("V"), valor}, {QStringLiteral("F"), t[0][3]}});
}

} // namespace

void registerTitulosNotaEntrada(oracle::Registry& registry)
{
    addProcedure(registry, QStringLiteral("KORVEL_FIN.COMPLEMENTO_TITULO"), complementoTitulo, 4);
    addProcedure(registry, QStringLiteral("KORVEL_MAT.PKG_NOTA_ENTRADA_CUSTO.GERA_CUSTO_TITULO_PAGAR"), geraCustoTituloPagar, -1);
    addProcedure(registry, QStringLiteral("KORVEL_FIN.PKG_TITULO_PAGAR.ATUALIZAIMPOSTOTITULODATAPGTO"), atualizaImpostoTituloDataPgto, 3);
    addProcedure(registry, QStringLiteral("KORVEL_GER.PKG_TABELA_RATEIO_ITEM.INCLUIR_NOTA_ENTRADA_CUSTO"), incluirNotaEntradaCusto, 2);
    addProcedure(registry, QStringLiteral("KORVEL_MAT.TRG_TITULO_PAGAR_VENCIMENTOS"), vencimentosTituloPagar, 1);
}

} // namespace korvel::database::standins
