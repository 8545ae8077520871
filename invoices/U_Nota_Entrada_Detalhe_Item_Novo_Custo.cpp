// The item's values and its cost per stock unit: the goods value from quantity and price, the
// item total, and the value net of the taxes the company recovers, summed over the chain of
// complement invoices and spread over the stock quantity of the first invoice that carries the
// material.
#include "invoices/U_Nota_Entrada_Detalhe_Item_Novo.h"

#include "framework/core/U_Rotinas_BD.h"
#include "invoices/U_Nota_Entrada_Detalhe_Novo.h"
#include "invoices/U_Nota_Entrada_Detalhe_Novo_Comum.h"
#include "invoices/tributacao_item_entrada.h"
#include "platform/core/exceptions.h"
#include "platform/data/query.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/services.h"

#include <QSet>
#include <array>
#include <memory>

namespace korvel::invoices {

using namespace korvel::ui;

namespace {
namespace nota_entrada_detalhe_item_novo_custo_local {

// Builds a query from lines of SQL held as UTF-8 literals. The caller owns the returned query, so
// it lives only as long as the pointer that receives it.
std::unique_ptr<TQuery> consulta(std::initializer_list<const char*> linhas)
{
    QStringList texto;
    for (const char* l : linhas)
        texto << QString::fromUtf8(l);
    return detalhe::consulta(texto);
}

// Every name given here is a literal of this file.
TField* campo(TDataSet* ds, const char* nome) { return detalhe::campoLiteral(ds, nome); }
Valor valor(TDataSet* ds, const char* nome) { return Valor::De(campo(ds, nome)); }
// A column the row lacks reads as Null, the same as a column that is present but empty, so callers
// cannot tell the two apart.
Variant bruto(TDataSet* ds, const char* nome)
{
    TField* c = campo(ds, nome);
    return c ? c->Value() : Variant();
}
// True only for the amount 1. Null is unmarked, and so is any other number, such as 2.
bool marcado(TDataSet* ds, const char* nome)
{
    // A box holds 0 or 1: those are read as they are, anything else as the amount it is.
    const Variant v = bruto(ds, nome);
    if (v.IsNull())
        return false;
    if (v.type() == Variant::Type::Double && (v.AsFloat() == 1.0 || v.AsFloat() == 0.0))
        return v.AsFloat() == 1.0;
    if (v.type() == Variant::Type::Integer)
        return v.AsInteger() == 1;
    return Valor::De(v) == Valor(1);
}
// A field the row lacks is skipped without an error, so a mistyped name here shows up only as a
// value that does not change.
void grava(TDataSet* ds, const char* nome, const Variant& v)
{
    if (TField* c = campo(ds, nome))
        c->SetValue(v);
}
using detalhe::emEdicao;

// The open invoice: the detail form's main row, which is the browse form's current invoice.
TDataSet* notaAberta()
{
    return F_Nota_Entrada_Detalhe_Novo ? F_Nota_Entrada_Detalhe_Novo->MainTable : nullptr;
}

// One step of a complement chain: the next invoice's key, company, partner and return flag.
struct Elo {
    // The flag decides what the partner is: with 0 it holds the supplier's code, with anything
    // else the client's. The two have to change together.
    Variant nota, empresa, parceiro, devolucao;
};

// Moves elo one invoice along the chain, in the direction of the statement given. Both statements
// take the same four parameters and return the same four key columns, which is what lets one
// function serve both. When no invoice is found it returns false and leaves elo as it was.
bool proximoElo(const char* const* texto, size_t linhas, Elo& elo)
{
    QStringList sql;
    for (size_t i = 0; i < linhas; ++i)
        sql << QString::fromUtf8(texto[i]);
    auto q = detalhe::consulta(sql);
    // All four parameters come from the link still held in elo, so they are bound before the
    // result overwrites it.
    q->ParamByName(QStringLiteral("empresa"))->SetValue(elo.empresa);
    q->ParamByName(QStringLiteral("sequencial_nota_entrada"))->SetValue(elo.nota);
    q->ParamByName(QStringLiteral("devolucao"))->SetValue(elo.devolucao);
    q->ParamByName(QStringLiteral("cli_for"))->SetValue(elo.parceiro);
    q->Open();
    if (q->IsEmpty())
        return false;
    // Only the first row is taken. Both statements order by the invoice key, so when several
    // invoices match, the lowest key continues the chain.
    elo.nota = q->FieldByName(QStringLiteral("sequencial_nota_entrada"))->Value();
    elo.empresa = q->FieldByName(QStringLiteral("codigo_empresa"))->Value();
    // The partner comes from the category flag of the invoice just found, so it may turn from
    // supplier to client when the chain crosses between an ordinary entry and a return.
    elo.parceiro = q->FieldByName(QStringLiteral("cod_cli_for"))->Value();
    elo.devolucao = q->FieldByName(QStringLiteral("devolucao"))->Value();
    return true;
}

// Q_NF_Complementar: the invoices that complement the current one (the lowest key first).
const char* const kComplementar[] = {
    "select /*PRG #1757*/ ne2.sequencial_nota_entrada, ne2.codigo_empresa, ne2.nota_entrada, ne2.serie, ne2.codigo_fornecedor,",
    "       ne2.codigo_cliente, decode(c.devolucao,0,ne2.codigo_fornecedor,ne2.codigo_cliente) cod_cli_for, c.devolucao",
    "  from KORVEL_MAT.nota_entrada ne, KORVEL_MAT.nota_entrada ne2, KORVEL_MAT.categoria_nota_entrada c",
    " where ne.nota_entrada = ne2.nota_complemento AND ne.serie = ne2.serie_complemento",
    "   AND :cli_for = decode(:devolucao,0,ne2.codigo_fornecedor,ne2.codigo_cliente)",
    "   AND ne.sequencial_nota_entrada = :sequencial_nota_entrada AND ne.codigo_empresa = :empresa",
    "   AND c.sequencial_categoria_entrada = ne2.sequencial_categoria_entrada",
    " order by ne2.sequencial_nota_entrada"};

// Q_NF_Origem: the invoice the current one complements.
const char* const kOrigem[] = {
    "select /*PRG #1757*/ ne.sequencial_nota_entrada, ne.codigo_empresa, ne.nota_entrada, ne.serie,",
    "       decode(c.devolucao,0,ne.codigo_fornecedor,ne.codigo_cliente) cod_cli_for, c.devolucao",
    "  from KORVEL_MAT.nota_entrada ne, KORVEL_MAT.nota_entrada ne2, KORVEL_MAT.categoria_nota_entrada c",
    " where ne2.nota_complemento = ne.nota_entrada AND ne2.serie_complemento = ne.serie",
    "   AND :cli_for = decode(:devolucao,0,ne.codigo_fornecedor,ne.codigo_cliente)",
    "   AND ne2.sequencial_nota_entrada = :sequencial_nota_entrada AND ne2.codigo_empresa = :empresa",
    "   AND c.sequencial_categoria_entrada = ne.sequencial_categoria_entrada",
    " order by ne.sequencial_nota_entrada"};

// The invoices of the open invoice's complement chain, from the last complement back to the
// first invoice, as the close's refresh of the items' unit costs last read them: the chain is
// the invoice's, the same for each of its items.
struct CadeiaLida {
    // Number of the refresh that read the chain. 0 stands for no refresh, and Valor_Unitario does
    // not reuse a chain stored under it.
    quint64 refresco = 0;
    // The invoice's key, company, category, client and supplier the chain was read for.
    std::array<Variant, 5> chave;
    // The order matters: the last complement comes first and the first invoice last, and the
    // quantity that divides the cost is the one left by the last invoice valued.
    std::vector<Elo> notas;
};

// Null becomes an empty text, so two Null keys compare as equal. An invoice that has no key yet is
// recognised as the open one this way.
QString textoChave(const Variant& v) { return v.IsNull() ? QString() : VarToStr(v); }
// Two keys are the same when they read the same; equal values of one type are that without
// writing them out.
bool mesmaChave(const Variant& a, const Variant& b)
{
    if (a.type() == b.type() && a == b)
        return true;
    return textoChave(a) == textoChave(b);
}
// One chain for the whole program, shared by every instance of the form. It outlives the form, so
// its contents count only after the refresh number and the key have been checked.
CadeiaLida& cadeiaLida()
{
    static CadeiaLida c;
    return c;
}

// Without the detail form the number is 0, which makes Valor_Unitario read the chain afresh.
quint64 refrescoCustoItens()
{
    return F_Nota_Entrada_Detalhe_Novo ? F_Nota_Entrada_Detalhe_Novo->RefrescoCustoItens() : 0;
}

} // namespace nota_entrada_detalhe_item_novo_custo_local
} // namespace

// Leaves the rounding to the database, at the price of one query per call. The amount travels as a
// floating point parameter. Callers that need no database rounding use r2 instead.
Valor TF_Nota_Entrada_Detalhe_Item_Novo::Redonda(const Valor& VR, int casasDecimais)
{
    auto q = nota_entrada_detalhe_item_novo_custo_local::consulta({"select /*PRG #1757*/ round(:valor,:casas_decimais) valor from dual"});
    q->ParamByName(QStringLiteral("valor"))->SetAsFloat(VR.AsFloat());
    q->ParamByName(QStringLiteral("casas_decimais"))->SetAsInteger(casasDecimais);
    q->Open();
    return Valor::De(q->Fields(0));
}

// Works through Trunca and not through round, so its result can differ from Redonda's for the same
// amount, and no query is run.
Valor TF_Nota_Entrada_Detalhe_Item_Novo::RedondaValores(const Valor& Vr, int Casas) { return Vr.Trunca(Casas); }

// Values one item row net of the recovered taxes. The row is either the item being edited or a
// query row from another invoice of the chain, so both must offer the invoice totals under the
// same names ending in _NOTA. Each part is rounded to cents before the sum, and the result is
// rounded again.
Valor TF_Nota_Entrada_Detalhe_Item_Novo::CalculaValorLiquidoItem(TDataSet* linha, Valor& quantidadeCadeia)
{
    const Valor cem(100);
    // 1.
    quantidadeCadeia = nota_entrada_detalhe_item_novo_custo_local::valor(linha, "QUANTIDADE_UND");
    const Valor mercadoria = nota_entrada_detalhe_item_novo_custo_local::valor(linha, "VALOR_MERCADORIA");
    // 2.-5.
    const Valor totalNota = nota_entrada_detalhe_item_novo_custo_local::valor(linha, "TOTAL_PRODUTOS_NOTA");
    // The item's percentage of the invoice's goods, by which invoice discounts and expenses are
    // shared out. Goods of 200 in a total of 1000 give 20, so a discount of 50 becomes 10 and
    // expenses of 30 become 6. A total of zero gives a share of 0 and avoids the division.
    const Valor participacao = totalNota.Zero() ? Valor() : mercadoria * cem / totalNota;
    const Valor desconto = r2(nota_entrada_detalhe_item_novo_custo_local::valor(linha, "DESCONTOS_NOTA") * participacao / cem);
    const Valor despesas = r2(nota_entrada_detalhe_item_novo_custo_local::valor(linha, "DESPESAS_ACESSORIAS_NOTA") * participacao / cem);
    // Freight is the item's own amount and is not shared out by the percentage above.
    const Valor frete = r2(nota_entrada_detalhe_item_novo_custo_local::valor(linha, "VALOR_FRETE"));
    // 6.
    const Valor creditoIpi = nota_entrada_detalhe_item_novo_custo_local::marcado(linha, "CREDITA_IPI") ? r2(nota_entrada_detalhe_item_novo_custo_local::valor(linha, "IPI") * mercadoria / cem) : Valor();
    // 7. A base reduced to nothing still credits the rate on the unreduced base.
    Valor creditoIcms;
    if (nota_entrada_detalhe_item_novo_custo_local::marcado(linha, "CREDITA_ICMS")) {
        // The base is the goods less the item's share of the invoice discount: 200 less 10 gives
        // 190.
        const Valor base = r2(mercadoria) - desconto;
        // The reduction is a percentage taken off the base: 50 on a base of 190 leaves 95, and a
        // rate of 18 then credits 17.10. A reduction of 100 leaves 0, so the rate falls on the
        // full 190 and credits 34.20.
        const Valor reduzida = r2(base - base * r2(nota_entrada_detalhe_item_novo_custo_local::valor(linha, "REDUCAO_ICMS")) / cem);
        creditoIcms = !reduzida.Zero() ? r2(r2(nota_entrada_detalhe_item_novo_custo_local::valor(linha, "ICMS")) * reduzida / cem) : r2(base * r2(nota_entrada_detalhe_item_novo_custo_local::valor(linha, "ICMS")) / cem);
    }
    // 8.-9.
    const Valor creditoPis = nota_entrada_detalhe_item_novo_custo_local::marcado(linha, "CREDITA_PIS") ? r2(nota_entrada_detalhe_item_novo_custo_local::valor(linha, "VALOR_PIS_NFE")) : Valor();
    const Valor creditoCofins = nota_entrada_detalhe_item_novo_custo_local::marcado(linha, "CREDITA_COFINS") ? r2(nota_entrada_detalhe_item_novo_custo_local::valor(linha, "VALOR_COFINS_NFE")) : Valor();
    // 10.
    Valor st, stRetido;
    if (nota_entrada_detalhe_item_novo_custo_local::marcado(linha, "CREDITA_ICMS_ST")) {
        st = r2(nota_entrada_detalhe_item_novo_custo_local::valor(linha, "VALOR_ICMS_ST"));
        // The retained amount counts only while VALOR_ICMS_ST is zero, so at most one of the two
        // enters the sum.
        if (nota_entrada_detalhe_item_novo_custo_local::valor(linha, "VALOR_ICMS_ST_RETIDO") > Valor() && nota_entrada_detalhe_item_novo_custo_local::valor(linha, "VALOR_ICMS_ST").Zero())
            stRetido = r2(nota_entrada_detalhe_item_novo_custo_local::valor(linha, "VALOR_ICMS_ST_RETIDO"));
    }
    // 11. The DIFAL is added whatever its credit box holds.
    if (nota_entrada_detalhe_item_novo_custo_local::valor(MainTable, "VALOR_MERCADORIA") > Valor())
        CalculaDifalMercadoria();
    const Valor difal = r2(nota_entrada_detalhe_item_novo_custo_local::valor(linha, "VALOR_DIFERENCIAL_ALIQUOTA"));
    // 12.
    return r2(r2(mercadoria) + r2(nota_entrada_detalhe_item_novo_custo_local::valor(linha, "VALOR_IPI")) - creditoIpi - creditoIcms - creditoPis - creditoCofins - desconto
              + despesas + frete + st + stRetido + difal);
}

// Refreshes the DIFAL form, amount and base on the edited item from the item's and the invoice's
// current fields. It does nothing when the item is not in edit or no invoice is open, since it
// writes to the row.
void TF_Nota_Entrada_Detalhe_Item_Novo::CalculaDifalMercadoria()
{
    TDataSet* item = MainTable;
    TDataSet* nota = nota_entrada_detalhe_item_novo_custo_local::notaAberta();
    if (!nota_entrada_detalhe_item_novo_custo_local::emEdicao(item) || !nota)
        return;
    // An open invoice row exists only through the detail form, so past the check above this
    // pointer is set. The same kept lookups serve both the choice of the form and the calculation.
    detalhe::ConsultasMantidas* consultas = F_Nota_Entrada_Detalhe_Novo ? &F_Nota_Entrada_Detalhe_Novo->consultasItem() : nullptr;
    QString forma;
    // With this flag at 1 the form already on the item is used as it stands. Otherwise it is
    // worked out again and overwrites the field.
    if (F_Nota_Entrada_Detalhe_Novo && F_Nota_Entrada_Detalhe_Novo->solicita_boletim_ocorrencia == 1) {
        forma = nota_entrada_detalhe_item_novo_custo_local::bruto(item, "FORMA_CALCULO_DIFAL").AsString();
    } else {
        forma = RetornaFormaCalculoDifal(nota_entrada_detalhe_item_novo_custo_local::bruto(item, "CODIGO_SITUACAO_TRIBUTARIA").AsString(), nota_entrada_detalhe_item_novo_custo_local::bruto(nota, "UF_CLIENTE_FORNECEDOR").AsString(),
                                         nota_entrada_detalhe_item_novo_custo_local::bruto(nota, "UF_EMPRESA").AsString(), nota_entrada_detalhe_item_novo_custo_local::bruto(nota, "CODIGO_FORNECEDOR"),
                                         nota_entrada_detalhe_item_novo_custo_local::bruto(item, "CODIGO_MATERIAL"), nota_entrada_detalhe_item_novo_custo_local::bruto(nota, "SEQUENCIAL_CATEGORIA_ENTRADA"),
                                         nota_entrada_detalhe_item_novo_custo_local::bruto(nota, "NATUREZA_ESTABELECIMENTO"), nota_entrada_detalhe_item_novo_custo_local::bruto(nota, "ENQUADRAMENTO"),
                                         nota_entrada_detalhe_item_novo_custo_local::bruto(item, "ID_CLASSIFICACAO_FISCAL"), nota_entrada_detalhe_item_novo_custo_local::bruto(item, "CODIGO_NATUREZA_OPERACAO"),
                                         nota_entrada_detalhe_item_novo_custo_local::bruto(nota, "DATA_ENTRADA").AsDateTime(), consultas);
        // Stored before the goods value is tested, so an item without goods still gets its form.
        // An empty form is saved as Null.
        nota_entrada_detalhe_item_novo_custo_local::grava(item, "FORMA_CALCULO_DIFAL", forma.isEmpty() ? Variant() : Variant(forma));
    }
    // Without a positive goods value the method stops here, and the DIFAL amount and base keep
    // what they held.
    if (!(nota_entrada_detalhe_item_novo_custo_local::valor(item, "VALOR_MERCADORIA") > Valor()))
        return;
    // The DIFAL is figured on the item's ICMS base, not on its goods value.
    Valor valorDifal, baseDifal;
    // The base already on the item goes in together with its release flag, and the field is then
    // overwritten with the base that comes back.
    CalculaDifalItem(forma, valorDifal, baseDifal, nota_entrada_detalhe_item_novo_custo_local::valor(item, "BASE_CALCULO_ICMS"), nota_entrada_detalhe_item_novo_custo_local::valor(item, "DIFERENCIAL_ALIQUOTA"),
                     nota_entrada_detalhe_item_novo_custo_local::valor(item, "ALIQUOTA_ESTADO_ORIGEM"), nota_entrada_detalhe_item_novo_custo_local::valor(item, "ALIQUOTA_ICMS_INTERNO"),
                     nota_entrada_detalhe_item_novo_custo_local::marcado(item, "LIBERA_BASE_DIF_ALIQUOTA") ? 1 : 0, nota_entrada_detalhe_item_novo_custo_local::valor(item, "BASE_DIFERENCIAL_ALIQUOTA"), consultas);
    nota_entrada_detalhe_item_novo_custo_local::grava(item, "VALOR_DIFERENCIAL_ALIQUOTA", valorDifal.AsVariant());
    nota_entrada_detalhe_item_novo_custo_local::grava(item, "BASE_DIFERENCIAL_ALIQUOTA", baseDifal.AsVariant());
}

// Sums the item's net value over the complement chain and divides it by the stock quantity. If a
// complement adds 50.00 and the first invoice gives 160.40 for 10 units, the cost is 210.40 / 10 =
// 21.04. It writes to the item, so it runs only while the item is in edit.
void TF_Nota_Entrada_Detalhe_Item_Novo::Valor_Unitario(QObject*)
{
    // 1.
    TDataSet* item = MainTable;
    if (!nota_entrada_detalhe_item_novo_custo_local::emEdicao(item))
        return;
    TDataSet* nota = nota_entrada_detalhe_item_novo_custo_local::notaAberta();
    const Variant origem = nota_entrada_detalhe_item_novo_custo_local::bruto(nota, "SEQUENCIAL_NOTA_ENTRADA");
    auto chave = nota_entrada_detalhe_item_novo_custo_local::textoChave;
    // 2.-6. The chain: read once per refresh of the close, else for every item.
    const quint64 refresco = nota_entrada_detalhe_item_novo_custo_local::refrescoCustoItens();
    const std::array<Variant, 5> chaveCadeia{origem, nota_entrada_detalhe_item_novo_custo_local::bruto(nota, "CODIGO_EMPRESA"), nota_entrada_detalhe_item_novo_custo_local::bruto(nota, "SEQUENCIAL_CATEGORIA_ENTRADA"),
                                             nota_entrada_detalhe_item_novo_custo_local::bruto(nota, "CODIGO_CLIENTE"), nota_entrada_detalhe_item_novo_custo_local::bruto(nota, "CODIGO_FORNECEDOR")};
    nota_entrada_detalhe_item_novo_custo_local::CadeiaLida& lida = nota_entrada_detalhe_item_novo_custo_local::cadeiaLida();
    // The chain is reused only inside the same non-zero refresh and for the same five key values.
    // Category, client and supplier are part of the key because they decide the partner by which
    // the chain is followed.
    bool mesma = refresco != 0 && lida.refresco == refresco;
    for (size_t i = 0; mesma && i < chaveCadeia.size(); ++i)
        mesma = nota_entrada_detalhe_item_novo_custo_local::mesmaChave(lida.chave[i], chaveCadeia[i]);
    if (!mesma) {
        // Emptied first, because the walk back appends to the list: links left from an earlier
        // invoice would be summed again.
        lida = nota_entrada_detalhe_item_novo_custo_local::CadeiaLida{};
        nota_entrada_detalhe_item_novo_custo_local::Elo atual{origem, nota_entrada_detalhe_item_novo_custo_local::bruto(nota, "CODIGO_EMPRESA"), Variant(), Variant(0)};
        // An invoice without a key has no category lookup. Its flag stays 0, so the partner is the
        // supplier.
        if (!origem.IsNull() && origem.AsFloat() != 0) {
            Variant devolucao;
            U_Rotinas_BD::BuscaValorCampo(QStringLiteral("Korvel_Mat.Categoria_Nota_Entrada"), QStringLiteral("nvl(Devolucao,0)"),
                                          QStringLiteral("Sequencial_Categoria_Entrada"), devolucao,
                                          nota_entrada_detalhe_item_novo_custo_local::bruto(nota, "SEQUENCIAL_CATEGORIA_ENTRADA"));
            atual.devolucao = devolucao.IsNull() ? Variant(0) : devolucao;
        }
        // Same rule as the decode in the two statements: 0 takes the supplier, anything else the
        // client.
        atual.parceiro = atual.devolucao.AsFloat() != 0 ? nota_entrada_detalhe_item_novo_custo_local::bruto(nota, "CODIGO_CLIENTE") : nota_entrada_detalhe_item_novo_custo_local::bruto(nota, "CODIGO_FORNECEDOR");
        // 5. Forward to the last complement; an invoice met again ends the walk (a chain that loops).
        QSet<QString> vistas{chave(atual.nota)};
        // The step is tried on a copy, and atual moves only once the invoice found proves new. In
        // a loop from A to B to C and back to A, the walk ends with atual on C.
        for (nota_entrada_detalhe_item_novo_custo_local::Elo proximo = atual; nota_entrada_detalhe_item_novo_custo_local::proximoElo(nota_entrada_detalhe_item_novo_custo_local::kComplementar, std::size(nota_entrada_detalhe_item_novo_custo_local::kComplementar), proximo);) {
            if (vistas.contains(chave(proximo.nota)))
                break;
            vistas.insert(chave(proximo.nota));
            atual = proximo;
        }
        // 6. Back to the first invoice.
        vistas.clear();
        for (;;) {
            vistas.insert(chave(atual.nota));
            // Stored before the previous invoice is looked up, so the list has at least one link.
            // An invoice that neither complements another nor is complemented is a chain of itself
            // alone.
            lida.notas.push_back(atual);
            nota_entrada_detalhe_item_novo_custo_local::Elo anterior = atual;
            if (!nota_entrada_detalhe_item_novo_custo_local::proximoElo(nota_entrada_detalhe_item_novo_custo_local::kOrigem, std::size(nota_entrada_detalhe_item_novo_custo_local::kOrigem), anterior) || vistas.contains(chave(anterior.nota)))
                break;
            atual = anterior;
        }
        // Stamped only after the whole walk. If a query throws midway, the number is still the 0
        // set by the reset, and the partial list is not reused.
        lida.refresco = refresco;
        lida.chave = chaveCadeia;
    }
    // The material valued on each invoice of the chain.
    Valor soma, quantidade;
    for (const nota_entrada_detalhe_item_novo_custo_local::Elo& atual : lida.notas) {
        // Other invoices are read from the database. The open one is valued from the row in edit,
        // so changes not yet saved count in the cost.
        if (!nota_entrada_detalhe_item_novo_custo_local::mesmaChave(atual.nota, origem)) {
            // The aliases ending in _nota give the invoice's totals the names
            // CalculaValorLiquidoItem reads. Renaming one on either side would break the sharing
            // of discounts and expenses.
            auto itens = nota_entrada_detalhe_item_novo_custo_local::consulta({"select /*PRG #1757*/ i.*, n.codigo_indice, n.data_emissao, n.codigo_empresa,",
                                   "       n.total_produtos total_produtos_nota, n.descontos descontos_nota,",
                                   "       n.despesas_acessorias despesas_acessorias_nota, n.frete frete_nota",
                                   "  from KORVEL_MAT.item_entrada i, KORVEL_MAT.nota_entrada n",
                                   " where n.sequencial_nota_entrada = i.sequencial_nota_entrada",
                                   "   and i.sequencial_nota_entrada = :sequencial_nota_entrada",
                                   "   and i.codigo_material = :codigo_material",
                                   " order by i.sequencial_item_entrada"});
            itens->ParamByName(QStringLiteral("sequencial_nota_entrada"))->SetValue(atual.nota);
            itens->ParamByName(QStringLiteral("codigo_material"))->SetAsFloat(nota_entrada_detalhe_item_novo_custo_local::valor(item, "CODIGO_MATERIAL").AsFloat());
            itens->Open();
            // An invoice without the material adds nothing and leaves the quantity of the previous
            // one in place. Where there are several rows, the one with the lowest item key is
            // valued.
            if (!itens->IsEmpty())
                soma = r2(CalculaValorLiquidoItem(itens.get(), quantidade) + soma);
        } else {
            // The edited item gets the invoice's current totals under the same names as the
            // query's aliases. This must come before the valuation below, which would otherwise
            // share out old totals.
            nota_entrada_detalhe_item_novo_custo_local::grava(item, "CODIGO_EMPRESA", nota_entrada_detalhe_item_novo_custo_local::bruto(nota, "CODIGO_EMPRESA"));
            nota_entrada_detalhe_item_novo_custo_local::grava(item, "TOTAL_PRODUTOS_NOTA", nota_entrada_detalhe_item_novo_custo_local::bruto(nota, "TOTAL_PRODUTOS"));
            nota_entrada_detalhe_item_novo_custo_local::grava(item, "DESCONTOS_NOTA", nota_entrada_detalhe_item_novo_custo_local::bruto(nota, "DESCONTOS"));
            nota_entrada_detalhe_item_novo_custo_local::grava(item, "DESPESAS_ACESSORIAS_NOTA", nota_entrada_detalhe_item_novo_custo_local::bruto(nota, "DESPESAS_ACESSORIAS"));
            nota_entrada_detalhe_item_novo_custo_local::grava(item, "FRETE_NOTA", nota_entrada_detalhe_item_novo_custo_local::bruto(nota, "FRETE"));
            soma = r2(CalculaValorLiquidoItem(item, quantidade) + soma);
        }
    }
    // 7.-8.
    if (quantidade.Zero())
        quantidade = Valor(1);
    // Taken before the field is overwritten, so the old and new members hold the cost on either
    // side of this calculation.
    Custo_medio_unit_old = nota_entrada_detalhe_item_novo_custo_local::valor(item, "VALOR_UNITARIO");
    const Valor custo = soma / quantidade;
    nota_entrada_detalhe_item_novo_custo_local::grava(item, "VALOR_UNITARIO", custo.AsVariant());
    Custo_medio_unit_new = custo;
    // 9.
    if (custo > Valor())
        Base_Depreciacao_Bem();
}

// Works the unit price back from the goods value, the reverse of Valor_Total_Item. It only fills a
// gap: a price already above zero is kept, and without a positive goods value there is nothing to
// derive.
void TF_Nota_Entrada_Detalhe_Item_Novo::Valor_Unitario_Item(QObject*)
{
    TDataSet* item = MainTable;
    const Valor mercadoria = nota_entrada_detalhe_item_novo_custo_local::valor(item, "VALOR_MERCADORIA");
    if (!(mercadoria > Valor()) || nota_entrada_detalhe_item_novo_custo_local::valor(item, "VALOR_UNITARIO_ITEM") > Valor())
        return;
    // A purchase quantity of 0 gives no unit price: the field stays as it is.
    const Valor quantidade = nota_entrada_detalhe_item_novo_custo_local::valor(item, "QUANTIDADE_CONVERSAO");
    if (quantidade.Zero())
        return;
    const Valor cem(100);
    const Valor percentual = nota_entrada_detalhe_item_novo_custo_local::valor(item, "PERCENTUAL_DESCONTO_ITEM");
    // Undoes the discount to recover the gross value. Goods of 90 with 10 percent off give 90 /
    // 0.9 = 100, as do goods of 90 with a discount value of 10. For 4 units the price is 25. A
    // positive percentage takes precedence over the discount value.
    const Valor bruto = percentual > Valor() ? mercadoria / ((cem - percentual) / cem) : mercadoria + nota_entrada_detalhe_item_novo_custo_local::valor(item, "VALOR_DESCONTO_ITEM");
    nota_entrada_detalhe_item_novo_custo_local::grava(item, "VALOR_UNITARIO_ITEM", (bruto / quantidade).AsVariant());
}

// Sets the goods value to quantity times unit price, rounded to cents by the database, less the
// item discount. 4 units at 25 give 100, and 10 percent off leaves 90.
void TF_Nota_Entrada_Detalhe_Item_Novo::Valor_Total_Item(QObject*)
{
    TDataSet* item = MainTable;
    const Valor bruto = Redonda(nota_entrada_detalhe_item_novo_custo_local::valor(item, "QUANTIDADE_CONVERSAO") * nota_entrada_detalhe_item_novo_custo_local::valor(item, "VALOR_UNITARIO_ITEM"), 2);
    if (nota_entrada_detalhe_item_novo_custo_local::valor(item, "VALOR_DESCONTO_ITEM") > bruto) {
        MessageDlg(QStringLiteral("O Valor do Desconto não pode ser maior que o Total de Produtos/Serviços."), mtWarning, {mbOK});
        // Cleared before the discount is read again below, so that, without a percentage, the
        // goods value becomes the full gross amount.
        nota_entrada_detalhe_item_novo_custo_local::grava(item, "VALOR_DESCONTO_ITEM", Variant(0));
        // The focus goes to the edit of the discount value, whichever control shows it.
        for (QWidget* w : findChildren<QWidget*>()) {
            // A widget qualifies only if it is both bound to data and a control. The search stops
            // at the first one bound to this field that can take the focus, and if there is none
            // the focus stays where it was.
            auto* dados = dynamic_cast<TDBControlBinding*>(w);
            auto* controle = dynamic_cast<TControl*>(w);
            if (dados && controle && dados->DataField().compare(QLatin1String("VALOR_DESCONTO_ITEM"), Qt::CaseInsensitive) == 0
                && controle->CanFocus()) {
                controle->SetFocus();
                break;
            }
        }
    }
    const Valor percentual = nota_entrada_detalhe_item_novo_custo_local::valor(item, "PERCENTUAL_DESCONTO_ITEM");
    // Any percentage other than zero decides the discount, and the discount value is then ignored.
    const Valor desconto = !percentual.Zero() ? bruto * percentual / Valor(100) : nota_entrada_detalhe_item_novo_custo_local::valor(item, "VALOR_DESCONTO_ITEM");
    // With no quantity or no price the gross is zero and the goods value is left alone. A value
    // entered directly survives, and Valor_Unitario_Item can derive the price from it.
    if (!bruto.Zero())
        nota_entrada_detalhe_item_novo_custo_local::grava(item, "VALOR_MERCADORIA", (bruto - desconto).AsVariant());
}

// Adds IPI and ICMS ST to the goods value as stored, so it needs VALOR_MERCADORIA to be up to
// date. Freight, expenses and the invoice discount do not enter this total, though they do enter
// the cost.
void TF_Nota_Entrada_Detalhe_Item_Novo::Valor_Total(QObject*)
{
    TDataSet* item = MainTable;
    const Valor total = nota_entrada_detalhe_item_novo_custo_local::valor(item, "VALOR_MERCADORIA") + nota_entrada_detalhe_item_novo_custo_local::valor(item, "VALOR_IPI") + nota_entrada_detalhe_item_novo_custo_local::valor(item, "VALOR_ICMS_ST");
    nota_entrada_detalhe_item_novo_custo_local::grava(item, "VALOR_TOTAL", total.AsVariant());
    // The previous total moves to old_total_item before the new one replaces it. Going from 100 to
    // 120 leaves 100 and 120, but a second call with nothing changed leaves 120 in both, so the
    // difference has to be used before then.
    old_total_item = new_total_item;
    new_total_item = total;
}

} // namespace korvel::invoices
