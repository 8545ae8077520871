// The oldest import's own copy of the item cost: the same chain walk as the item editor's unit
// cost, the goods value taken before the item's discount and the invoice share cut to cents.
#include "invoices/U_Custo_Medio_Importacao.h"

#include "framework/core/U_Rotinas_BD.h"
#include "invoices/tributacao_item_entrada.h"
#include "platform/data/query.h"

#include <QSet>
#include <cmath>
#include <cstdint>

namespace korvel::invoices::custo_importacao {

namespace {
namespace custo_medio_importacao_local {

// A null dataset and an absent column both give nullptr, so the helpers below work on rows that
// lack some of the columns.
TField* campo(TDataSet* ds, const char* nome) { return ds ? ds->FindField(QString::fromLatin1(nome)) : nullptr; }
Valor valor(TDataSet* ds, const char* nome) { return Valor::De(campo(ds, nome)); }
// An absent column reads as an empty Variant, the same as a null one.
Variant bruto(TDataSet* ds, const char* nome)
{
    TField* c = campo(ds, nome);
    return c ? c->Value() : Variant();
}
// Only the value 1 counts as ticked; other values, such as 2, do not.
bool marcado(TDataSet* ds, const char* nome) { return valor(ds, nome) == Valor(1); }
// Writing to a column the dataset lacks does nothing and raises nothing, so a misspelt name here
// goes unnoticed.
void grava(TDataSet* ds, const char* nome, const Variant& v)
{
    if (TField* c = campo(ds, nome))
        c->SetValue(v);
}

// Builds a query on Data_Base from its lines, one SQL line each, and hands ownership to the
// caller. It is not opened; parameters are set at each use.
std::unique_ptr<TQuery> consulta(std::initializer_list<const char*> linhas)
{
    auto q = std::make_unique<TQuery>();
    q->SetDatabaseName(QStringLiteral("Data_Base"));
    for (const char* l : linhas)
        q->SQL().Add(QString::fromUtf8(l));
    return q;
}

// One step of the invoice chain: the invoice, its company, its partner and the return flag that
// tells whether the partner is a client or a supplier. These are exactly the four values needed to
// look for the next step.
struct Elo {
    Variant nota, empresa, parceiro, devolucao;
};

// Moves elo one invoice along the chain, in the direction given by the query. Both chain queries
// share parameter names and result columns, so either can be passed. When several invoices match,
// the ORDER BY makes the lowest sequencial_nota_entrada the one taken.
bool proximoElo(TQuery* q, Elo& elo)
{
    q->Close();
    q->ParamByName(QStringLiteral("empresa"))->SetValue(elo.empresa);
    q->ParamByName(QStringLiteral("sequencial_nota_entrada"))->SetValue(elo.nota);
    q->ParamByName(QStringLiteral("devolucao"))->SetValue(elo.devolucao);
    q->ParamByName(QStringLiteral("cli_for"))->SetValue(elo.parceiro);
    q->Open();
    // On an empty result elo keeps its old values, so the caller still holds the last invoice
    // found.
    if (q->IsEmpty())
        return false;
    elo.nota = q->FieldByName(QStringLiteral("sequencial_nota_entrada"))->Value();
    elo.empresa = q->FieldByName(QStringLiteral("codigo_empresa"))->Value();
    elo.parceiro = q->FieldByName(QStringLiteral("cod_cli_for"))->Value();
    elo.devolucao = q->FieldByName(QStringLiteral("devolucao"))->Value();
    return true;
}

} // namespace custo_medio_importacao_local
} // namespace

// The first two statements are mirror images: complementar starts from ne and returns the invoice
// ne2 whose nota_complemento and serie_complemento name it, while origem starts from ne2 and
// returns ne. Number and series alone could match another partner's invoice, hence the cli_for
// test. The third gives header totals aliases ending in _nota, the names
// CalculaValorItemCustoMedio reads.
CadeiaPadrao::CadeiaPadrao()
    : complementar(custo_medio_importacao_local::consulta({"select /*PRG #1757*/ ne2.sequencial_nota_entrada, ne2.codigo_empresa, ne2.nota_entrada, ne2.serie,",
                             "       ne2.codigo_fornecedor, ne2.codigo_cliente,",
                             "       decode(c.devolucao,0,ne2.codigo_fornecedor,ne2.codigo_cliente) cod_cli_for, c.devolucao",
                             "  from KORVEL_MAT.nota_entrada ne, KORVEL_MAT.nota_entrada ne2, KORVEL_MAT.categoria_nota_entrada c",
                             " where ne.nota_entrada = ne2.nota_complemento AND ne.serie = ne2.serie_complemento",
                             "   AND :cli_for = decode(:devolucao,0,ne2.codigo_fornecedor,ne2.codigo_cliente)",
                             "   AND ne.sequencial_nota_entrada = :sequencial_nota_entrada AND ne.codigo_empresa = :empresa",
                             "   AND c.sequencial_categoria_entrada = ne2.sequencial_categoria_entrada",
                             " order by ne2.sequencial_nota_entrada"})),
      origem(custo_medio_importacao_local::consulta({"select /*PRG #1757*/ ne.sequencial_nota_entrada, ne.codigo_empresa, ne.nota_entrada, ne.serie,",
                       "       decode(c.devolucao,0,ne.codigo_fornecedor,ne.codigo_cliente) cod_cli_for, c.devolucao",
                       "  from KORVEL_MAT.nota_entrada ne, KORVEL_MAT.nota_entrada ne2, KORVEL_MAT.categoria_nota_entrada c",
                       " where ne2.nota_complemento = ne.nota_entrada AND ne2.serie_complemento = ne.serie",
                       "   AND :cli_for = decode(:devolucao,0,ne.codigo_fornecedor,ne.codigo_cliente)",
                       "   AND ne2.sequencial_nota_entrada = :sequencial_nota_entrada AND ne2.codigo_empresa = :empresa",
                       "   AND c.sequencial_categoria_entrada = ne.sequencial_categoria_entrada",
                       " order by ne.sequencial_nota_entrada"})),
      itens(custo_medio_importacao_local::consulta({"select /*PRG #1757*/ i.*, n.codigo_indice, n.data_emissao, n.codigo_empresa,",
                      "       n.total_produtos total_produtos_nota, n.descontos descontos_nota,",
                      "       n.despesas_acessorias despesas_acessorias_nota, n.frete frete_nota",
                      "  from KORVEL_MAT.item_entrada i, KORVEL_MAT.nota_entrada n",
                      " where n.sequencial_nota_entrada = i.sequencial_nota_entrada",
                      "   and i.sequencial_nota_entrada = :sequencial_nota_entrada",
                      "   and i.codigo_material = :codigo_material",
                      " order by i.sequencial_item_entrada"}))
{
}

// Defined here because unique_ptr needs the complete TQuery type to delete it, and the header only
// declares that class.
CadeiaPadrao::~CadeiaPadrao() = default;

// Only the fraction is scaled, so the cents fit the 16-bit integer however large the whole part
// is. 33.3333 gives 33 cents and returns 33.33.
double TruncaValorCentavos(double x)
{
    const double fracao = x - std::trunc(x);
    // The 0.0001 offsets binary error before the cut: the fraction of 4.35 is stored slightly
    // under 0.35 and would otherwise give 34 cents instead of 35.
    const auto centavos = static_cast<std::int16_t>(std::trunc(fracao * 100 + 0.0001));
    return (x - fracao) + double(centavos) / 100;
}

// Works on whichever row it is given, a row of the itens query or the item being edited, as long
// as the header totals are present under their _NOTA names. quantidadeCadeia is overwritten, not
// added to, so after several calls it holds the quantity of the last row valued. The IPI credit is
// taken on VALOR_MERCADORIA, without the item's discount added back.
Valor CalculaValorItemCustoMedio(Entrada& e, TDataSet* linha, Valor& quantidadeCadeia)
{
    const Valor cem(100);
    // 1.
    quantidadeCadeia = custo_medio_importacao_local::valor(linha, "QUANTIDADE_UND");
    // The goods before the item's own discount.
    const Valor mercadoria = custo_medio_importacao_local::valor(linha, "VALOR_MERCADORIA") + custo_medio_importacao_local::valor(linha, "VALOR_DESCONTO_ITEM");
    // 2.
    const Valor totalNota = custo_medio_importacao_local::valor(linha, "TOTAL_PRODUTOS_NOTA");
    // The item's share of the invoice in percent, cut and not rounded. Goods of 200 in a total of
    // 600 give 33.33, so an invoice discount of 90 puts 29.997 on the item before r2. A zero total
    // gives a zero share instead of a division by zero.
    const Valor participacao = totalNota.Zero() ? Valor() : Valor::De(TruncaValorCentavos((mercadoria * cem / totalNota).AsFloat()));
    // 3.
    const Valor desconto = r2(custo_medio_importacao_local::valor(linha, "DESCONTOS_NOTA") * participacao / cem);
    const Valor despesas = r2(custo_medio_importacao_local::valor(linha, "DESPESAS_ACESSORIAS_NOTA") * participacao / cem);
    // Freight is the amount already on the row; it is not apportioned by the share as discount and
    // expenses are.
    const Valor frete = r2(custo_medio_importacao_local::valor(linha, "VALOR_FRETE"));
    // 4.
    const Valor creditoIpi = custo_medio_importacao_local::marcado(linha, "CREDITA_IPI") ? r2(custo_medio_importacao_local::valor(linha, "IPI") * custo_medio_importacao_local::valor(linha, "VALOR_MERCADORIA") / cem) : Valor();
    // 5. A base reduced to nothing still credits the rate on the unreduced base.
    Valor creditoIcms;
    if (custo_medio_importacao_local::marcado(linha, "CREDITA_ICMS")) {
        // The base is net of the invoice discount's share, so that discount lowers the credit as
        // well as the cost.
        const Valor base = r2(mercadoria) - desconto;
        // REDUCAO_ICMS is the percentage taken off: a base of 1000 with 40 leaves 600, and a rate
        // of 18 then credits 108. With 100 the reduced base is zero and the credit is 180, on the
        // full 1000.
        const Valor reduzida = r2(base - base * r2(custo_medio_importacao_local::valor(linha, "REDUCAO_ICMS")) / cem);
        creditoIcms = !reduzida.Zero() ? r2(r2(custo_medio_importacao_local::valor(linha, "ICMS")) * reduzida / cem) : r2(base * r2(custo_medio_importacao_local::valor(linha, "ICMS")) / cem);
    }
    // 6.
    const Valor creditoPis = custo_medio_importacao_local::marcado(linha, "CREDITA_PIS") ? r2(custo_medio_importacao_local::valor(linha, "VALOR_PIS_NFE")) : Valor();
    const Valor creditoCofins = custo_medio_importacao_local::marcado(linha, "CREDITA_COFINS") ? r2(custo_medio_importacao_local::valor(linha, "VALOR_COFINS_NFE")) : Valor();
    // 7.
    Valor st, stRetido;
    if (custo_medio_importacao_local::marcado(linha, "CREDITA_ICMS_ST")) {
        st = r2(custo_medio_importacao_local::valor(linha, "VALOR_ICMS_ST"));
        // The withheld amount counts only where VALOR_ICMS_ST is zero, so at most one of the two
        // enters the sum.
        if (custo_medio_importacao_local::valor(linha, "VALOR_ICMS_ST_RETIDO") > Valor() && custo_medio_importacao_local::valor(linha, "VALOR_ICMS_ST").Zero())
            stRetido = r2(custo_medio_importacao_local::valor(linha, "VALOR_ICMS_ST_RETIDO"));
    }
    // 8. The DIFAL of the item being valued is refreshed; the row's own is added whatever its
    // credit box holds.
    CalculaDifalCustoMedio(e, e.item);
    // Read after the refresh because linha can be e.item itself, whose value has just been
    // rewritten. Another invoice's row contributes the amount it was stored with.
    const Valor difal = r2(custo_medio_importacao_local::valor(linha, "VALOR_DIFERENCIAL_ALIQUOTA"));
    // 9.
    return r2(r2(mercadoria) + r2(custo_medio_importacao_local::valor(linha, "VALOR_IPI")) - creditoIpi - creditoIcms - creditoPis - creditoCofins - desconto + despesas
              + frete + st + stRetido + difal);
}

// Writes the calculation form, the value and the base back to the row. The form comes first
// because CalculaDifalItem depends on it.
void CalculaDifalCustoMedio(Entrada& e, TDataSet* linha)
{
    TDataSet* nota = e.nota;
    // 1.
    QString forma;
    // With 1 the row's own form is used and left untouched; otherwise it is looked up from the
    // item and the invoice header and replaces what the row held.
    if (e.manterFormaDifal == 1) {
        forma = custo_medio_importacao_local::bruto(linha, "FORMA_CALCULO_DIFAL").AsString();
    } else {
        forma = RetornaFormaCalculoDifal(custo_medio_importacao_local::bruto(linha, "CODIGO_SITUACAO_TRIBUTARIA").AsString(), custo_medio_importacao_local::bruto(nota, "UF_CLIENTE_FORNECEDOR").AsString(),
                                         custo_medio_importacao_local::bruto(nota, "UF_EMPRESA").AsString(), custo_medio_importacao_local::bruto(nota, "CODIGO_FORNECEDOR"), custo_medio_importacao_local::bruto(linha, "CODIGO_MATERIAL"),
                                         custo_medio_importacao_local::bruto(nota, "SEQUENCIAL_CATEGORIA_ENTRADA"), custo_medio_importacao_local::bruto(nota, "NATUREZA_ESTABELECIMENTO"),
                                         custo_medio_importacao_local::bruto(nota, "ENQUADRAMENTO"), custo_medio_importacao_local::bruto(linha, "ID_CLASSIFICACAO_FISCAL"),
                                         custo_medio_importacao_local::bruto(linha, "CODIGO_NATUREZA_OPERACAO"), custo_medio_importacao_local::bruto(nota, "DATA_ENTRADA").AsDateTime());
        // An empty form is stored as null. This happens before the goods test below, so a row
        // without goods still gets its form refreshed.
        custo_medio_importacao_local::grava(linha, "FORMA_CALCULO_DIFAL", forma.isEmpty() ? Variant() : Variant(forma));
    }
    // 2. The DIFAL is figured on the item's ICMS base.
    if (!(custo_medio_importacao_local::valor(linha, "VALOR_MERCADORIA") > Valor()))
        return;
    // Reached only with a positive VALOR_MERCADORIA; otherwise the row keeps the DIFAL value and
    // base it had.
    Valor valorDifal, baseDifal;
    CalculaDifalItem(forma, valorDifal, baseDifal, custo_medio_importacao_local::valor(linha, "BASE_CALCULO_ICMS"), custo_medio_importacao_local::valor(linha, "DIFERENCIAL_ALIQUOTA"),
                     custo_medio_importacao_local::valor(linha, "ALIQUOTA_ESTADO_ORIGEM"), custo_medio_importacao_local::valor(linha, "ALIQUOTA_ICMS_INTERNO"), e.liberaBaseDifal,
                     custo_medio_importacao_local::valor(linha, "BASE_DIFERENCIAL_ALIQUOTA"));
    // Both results are written after the call because BASE_DIFERENCIAL_ALIQUOTA is also an input.
    // The routine runs once for each chain row valued, so the base written by one pass is what the
    // next one passes in.
    custo_medio_importacao_local::grava(linha, "VALOR_DIFERENCIAL_ALIQUOTA", valorDifal.AsVariant());
    custo_medio_importacao_local::grava(linha, "BASE_DIFERENCIAL_ALIQUOTA", baseDifal.AsVariant());
}

// Does its work only for a category that controls assets. It reads VALOR_UNITARIO from the row, so
// the new cost must already be written there.
void CalculaBaseDepreciacaoBem(Entrada& e, TDataSet* linha)
{
    if (e.controlePatrimonial != 1)
        return;
    TField* base = custo_medio_importacao_local::campo(linha, "VALOR_BASE_DEPRECIACAO_BEM");
    // A null or zero base counts as not yet calculated and is computed even when nothing changed.
    const bool calculada = base && !base->IsNull() && !Valor::De(base).Zero();
    // An existing base is kept only if all four pairs are unchanged; one difference is enough to
    // recompute it.
    if (calculada && !e.valorUnitario.mudou() && !e.quantidade.mudou() && !e.baseCiap.mudou() && !e.custoMedio.mudou())
        return;
    // A unit cost of 15.00 with a CIAP base of 2.70 leaves 12.30.
    custo_medio_importacao_local::grava(linha, "VALOR_BASE_DEPRECIACAO_BEM", (custo_medio_importacao_local::valor(linha, "VALOR_UNITARIO") - custo_medio_importacao_local::valor(linha, "VALOR_BASE_CIAP_BEM")).AsVariant());
}

// Walks forward to the last complement and then back to the first invoice, adding the item's value
// on each invoice that carries the material. An original worth 120 for 10 units with a complement
// worth 30 gives 150 / 10 = 15. Going back last matters: the quantity that remains is then the
// earliest invoice's.
void CalculaCustoMedioUnitarioItem(Entrada& e)
{
    TDataSet* item = e.item;
    TDataSet* nota = e.nota;
    // The guard: only a row being written is valued.
    if (!item || (item->State() != dsEdit && item->State() != dsInsert))
        return;
    const Variant origem = custo_medio_importacao_local::bruto(nota, "SEQUENCIAL_NOTA_ENTRADA");
    custo_medio_importacao_local::Elo atual{origem, custo_medio_importacao_local::bruto(nota, "CODIGO_EMPRESA"), Variant(), Variant(0)};
    // Without an invoice number there is no category lookup, and the return flag stays 0, which
    // selects the supplier.
    if (!origem.IsNull() && origem.AsFloat() != 0) {
        Variant devolucao;
        U_Rotinas_BD::BuscaValorCampo(QStringLiteral("Korvel_Mat.Categoria_Nota_Entrada"), QStringLiteral("nvl(Devolucao,0)"),
                                      QStringLiteral("Sequencial_Categoria_Entrada"), devolucao, custo_medio_importacao_local::bruto(nota, "SEQUENCIAL_CATEGORIA_ENTRADA"));
        // Null becomes 0, since DECODE in the chain queries would not match a null with 0 and
        // would pick the client column.
        atual.devolucao = devolucao.IsNull() ? Variant(0) : devolucao;
    }
    // The partner must follow the same rule as the DECODE in the queries, or the first step would
    // find nothing.
    atual.parceiro = atual.devolucao.AsFloat() != 0 ? custo_medio_importacao_local::bruto(nota, "CODIGO_CLIENTE") : custo_medio_importacao_local::bruto(nota, "CODIGO_FORNECEDOR");
    // Variants become text so that a set can hold them; a null invoice number becomes the empty
    // key.
    auto chave = [](const Variant& v) { return v.IsNull() ? QString() : VarToStr(v); };
    // Forward to the last complement; an invoice met again ends the walk.
    QSet<QString> vistas{chave(atual.nota)};
    // atual advances only after the repeat test, so on a cycle it stays on the last new invoice.
    // If there is no complement it stays on the starting one.
    for (custo_medio_importacao_local::Elo proximo = atual; custo_medio_importacao_local::proximoElo(e.cadeia.complementar, proximo);) {
        if (vistas.contains(chave(proximo.nota)))
            break;
        vistas.insert(chave(proximo.nota));
        atual = proximo;
    }
    // Back to the first invoice, valuing the material on each.
    Valor soma, quantidade;
    // The way back passes through the invoices just recorded, so without clearing the set the
    // first step back would end the walk.
    vistas.clear();
    for (;;) {
        vistas.insert(chave(atual.nota));
        // Other invoices are read from the database. The starting one is valued from the item row
        // itself, whose values are still being edited and so not yet stored.
        if (chave(atual.nota) != chave(origem)) {
            TQuery* itens = e.cadeia.itens;
            itens->Close();
            itens->ParamByName(QStringLiteral("sequencial_nota_entrada"))->SetValue(atual.nota);
            itens->ParamByName(QStringLiteral("codigo_material"))->SetAsFloat(custo_medio_importacao_local::valor(item, "CODIGO_MATERIAL").AsFloat());
            itens->Open();
            // An invoice without the material adds nothing and leaves the quantity found so far as
            // it is.
            if (!itens->IsEmpty())
                soma = r2(CalculaValorItemCustoMedio(e, itens, quantidade) + soma);
        } else {
            // The header values are copied onto the item row under the names the itens query uses,
            // so that the valuation can read both kinds of row alike. They must be in place before
            // the call.
            custo_medio_importacao_local::grava(item, "CODIGO_EMPRESA", custo_medio_importacao_local::bruto(nota, "CODIGO_EMPRESA"));
            custo_medio_importacao_local::grava(item, "TOTAL_PRODUTOS_NOTA", custo_medio_importacao_local::bruto(nota, "TOTAL_PRODUTOS"));
            custo_medio_importacao_local::grava(item, "DESCONTOS_NOTA", custo_medio_importacao_local::bruto(nota, "DESCONTOS"));
            custo_medio_importacao_local::grava(item, "DESPESAS_ACESSORIAS_NOTA", custo_medio_importacao_local::bruto(nota, "DESPESAS_ACESSORIAS"));
            custo_medio_importacao_local::grava(item, "FRETE_NOTA", custo_medio_importacao_local::bruto(nota, "FRETE"));
            soma = r2(CalculaValorItemCustoMedio(e, item, quantidade) + soma);
        }
        // The search works on a copy, so atual is not moved onto an invoice already visited.
        custo_medio_importacao_local::Elo anterior = atual;
        if (!custo_medio_importacao_local::proximoElo(e.cadeia.origem, anterior) || vistas.contains(chave(anterior.nota)))
            break;
        atual = anterior;
    }
    // With no quantity the divisor becomes 1, which avoids dividing by zero and makes the unit
    // cost the whole sum.
    if (quantidade.Zero())
        quantidade = Valor(1);
    // The old cost has to be saved before VALOR_UNITARIO is overwritten, as the comparison in
    // CalculaBaseDepreciacaoBem depends on it.
    e.custoMedio.anterior = custo_medio_importacao_local::valor(item, "VALOR_UNITARIO");
    const Valor custo = soma / quantidade;
    custo_medio_importacao_local::grava(item, "VALOR_UNITARIO", custo.AsVariant());
    e.custoMedio.novo = custo;
    // Runs last because it needs both the written cost and the completed custoMedio pair. A zero
    // or negative cost leaves the depreciation base alone.
    if (custo > Valor())
        CalculaBaseDepreciacaoBem(e, item);
}

} // namespace korvel::invoices::custo_importacao
