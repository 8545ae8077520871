// The invoice totals kept in step with its items: the invoice total, the ST, freight and
// import-tax totals of the stored items, the weights of sales products, the credited ICMS of
// the tax lines and the re-apportioning of header discounts and expenses.
#include "invoices/U_Nota_Entrada_Detalhe_Novo.h"

#include "framework/entrytax/U_Rotinas_BD_Tributacao.h"
#include "framework/text/U_Utilitarios_Texto.h"
#include "platform/core/exceptions.h"
#include "platform/data/query.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/services.h"

#include <memory>

namespace korvel::invoices {

using namespace korvel::ui;

namespace {
namespace nota_entrada_detalhe_novo_totais_local {

// Each array element becomes its own line of the statement, while adjacent literals without a
// comma are joined with nothing between them and so need their own space. The caller owns the
// returned query, which is still closed: parameters have to be bound before Open or ExecSQL.
std::unique_ptr<TQuery> sql(std::initializer_list<const char*> linhas)
{
    auto q = std::make_unique<TQuery>();
    q->SetDatabaseName(QStringLiteral("Data_Base"));
    for (const char* l : linhas)
        q->SQL().Add(QString::fromUtf8(l));
    return q;
}

// Edit is requested only when the record is in neither edit nor insert state, so a pending insert
// stays an insert. Methods that write header fields call this first.
void emEdicao(TQuery* t)
{
    if (t->State() != dsEdit && t->State() != dsInsert)
        t->Edit();
}

// A null field counts as 0, so an amount nobody filled in does not spoil a sum. A column that is
// absent from the dataset raises an exception with its name instead, so it cannot pass for a zero
// amount.
double valor(TQuery* t, const char* campo)
{
    TField* f = t->FindField(QString::fromLatin1(campo));
    if (!f)
        throw Exception(QStringLiteral("Campo %1 não encontrado na nota.").arg(QString::fromLatin1(campo)));
    return f->IsNull() ? 0.0 : f->AsFloat();
}

} // namespace nota_entrada_detalhe_novo_totais_local
} // namespace

// Adds products, services, freight, expenses, IPI and ST and takes the discount off. With products
// 1000, freight 50, expenses 20, IPI 100, ST 80, discount 30 and no services the total is 1220.
// VALOR_IMPOSTO_IMPORTACAO is not one of the terms.
void TF_Nota_Entrada_Detalhe_Novo::Valor_Total(QObject*)
{
    // The exit comes before emEdicao, so with this flag set the record is neither put in edit
    // state nor given a new total.
    if (v_nf_importacao_cat108)
        return;
    // A failing computation is reported: a total of 0 would be saved as if it were right.
    nota_entrada_detalhe_novo_totais_local::emEdicao(MainTable);
    const double total = nota_entrada_detalhe_novo_totais_local::valor(MainTable, "TOTAL_PRODUTOS") + nota_entrada_detalhe_novo_totais_local::valor(MainTable, "VALOR_SERVICO") + nota_entrada_detalhe_novo_totais_local::valor(MainTable, "FRETE")
                         + nota_entrada_detalhe_novo_totais_local::valor(MainTable, "DESPESAS_ACESSORIAS") + nota_entrada_detalhe_novo_totais_local::valor(MainTable, "VALOR_IPI")
                         + nota_entrada_detalhe_novo_totais_local::valor(MainTable, "SUBSTITUICAO_ICMS") - nota_entrada_detalhe_novo_totais_local::valor(MainTable, "DESCONTOS");
    // Only the finished sum is rounded to two places. Two terms of 10.004 give 20.008 and so
    // 20.01, while rounding each term first would give 20.00.
    MainTable->FieldByName(QStringLiteral("VALOR_TOTAL"))->SetValue(Variant(U_Utilitarios_Texto::ArredondaValor(2, total)));
}

// Overwrites three header totals with the sums over the stored items, so item changes have to be
// in the database before this runs. VALOR_TOTAL is not written by this method, although ST and
// freight are terms of the sum in Valor_Total.
void TF_Nota_Entrada_Detalhe_Novo::AtualizaValorNota()
{
    // An aggregate without GROUP BY returns one row even when the invoice has no items, and nvl
    // turns its null sums into 0. The fields can therefore be read without an IsEmpty check, and
    // an invoice without items gets zeros.
    auto q = nota_entrada_detalhe_novo_totais_local::sql({" SELECT /*PRG #1754*/ nvl(SUM(t.valor_icms_st),0) valor_total_icms_st, nvl(SUM(t.valor_frete),0) valor_frete, "
                  "nvl(SUM(t.valor_imposto_importacao),0) valor_imposto_importacao FROM KORVEL_MAT.item_entrada t "
                  "WHERE t.sequencial_nota_entrada = :sequencial_nota_entrada"});
    q->ParamByName(QStringLiteral("sequencial_nota_entrada"))
        ->SetValue(MainTable->FieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"))->Value());
    q->Open();
    nota_entrada_detalhe_novo_totais_local::emEdicao(MainTable);
    MainTable->FieldByName(QStringLiteral("SUBSTITUICAO_ICMS"))->SetValue(q->FieldByName(QStringLiteral("valor_total_icms_st"))->Value());
    MainTable->FieldByName(QStringLiteral("FRETE"))->SetValue(q->FieldByName(QStringLiteral("valor_frete"))->Value());
    MainTable->FieldByName(QStringLiteral("VALOR_IMPOSTO_IMPORTACAO"))
        ->SetValue(q->FieldByName(QStringLiteral("valor_imposto_importacao"))->Value());
    Grava();
    // The record is put back in edit state if the save has left it, so the caller can go on
    // writing header fields.
    nota_entrada_detalhe_novo_totais_local::emEdicao(MainTable);
}

// Sums net and gross weight over the items and writes both to the header without saving. Unlike
// the other methods that write the header, it does not call emEdicao, so MainTable has to be in
// edit or insert state already.
void TF_Nota_Entrada_Detalhe_Novo::PesoNota()
{
    // An item measured in KG weighs its own quantity. Otherwise, when APURACAO_QUANTIDADE_EXPEDIDA
    // is 0 or null, the box quantity, or the plain quantity if that is null, is multiplied by the
    // product's net weight: 10 boxes of 2.5 give 25. The inner join leaves out items that have no
    // sales product, while the outer join keeps products without a packaging record, whose weight
    // then counts as 0.
    auto q = nota_entrada_detalhe_novo_totais_local::sql({
        "SELECT /*PRG #1754*/ SUM(X.PESO_LIQUIDO) PESO_LIQUIDO_NOTA, SUM(X.PESO_LIQUIDO + X.TARA) PESO_BRUTO_NOTA FROM (",
        "  SELECT CASE WHEN I.CODIGO_UNIDADE_MEDIDA = 'KG' THEN I.QUANTIDADE",
        "              WHEN NVL(P.APURACAO_QUANTIDADE_EXPEDIDA, 0) = 0 THEN NVL(I.QUANTIDADE_CAIXA, I.QUANTIDADE) * P.PESO_LIQUIDO",
        "              ELSE I.QUANTIDADE END PESO_LIQUIDO,",
        "         NVL(P.QUANTIDADE_EMBALAGEM, 1) * NVL(P.EMBALAGEM_INDIVIDUAL, 0) + NVL(EM.PESO, 0) + NVL(P.EMBALAGEM_COLETIVA, 0) TARA",
        "    FROM KORVEL_MAT.ITEM_ENTRADA I, KORVEL_VEN.PRODUTO P, KORVEL_VEN.EMBALAGEM EM",
        "   WHERE I.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA",
        "     AND P.CODIGO_MATERIAL = I.CODIGO_MATERIAL",
        "     AND EM.ID_EMBALAGEM(+) = P.ID_EMBALAGEM) X"});
    q->ParamByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"))
        ->SetValue(MainTable->FieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"))->Value());
    q->Open();
    // SUM over no rows is null and there is no NVL around it, so an invoice without sales products
    // gets null weights here, not zeros.
    MainTable->FieldByName(QStringLiteral("PESO_BRUTO"))->SetValue(q->FieldByName(QStringLiteral("PESO_BRUTO_NOTA"))->Value());
    MainTable->FieldByName(QStringLiteral("PESO_LIQUIDO"))->SetValue(q->FieldByName(QStringLiteral("PESO_LIQUIDO_NOTA"))->Value());
}

// Adds up the positive credited amounts of the invoice's tax lines with tax type 1, leaving out
// taxation type 2. A line whose taxation type is null drops out too, because a comparison with
// null is not true in SQL.
double TF_Nota_Entrada_Detalhe_Novo::ValorNotaTransferenciaICMS(double sequencial)
{
    // An invoice that has no number yet is answered with 0 without going to the database.
    if (sequencial <= 0)
        return 0;
    auto q = nota_entrada_detalhe_novo_totais_local::sql({"select sum(ne.imposto_creditado) imposto_creditado from KORVEL_MAT.tributacao_entrada ne "
                  "where ne.sequencial_nota_entrada = :sequencial and ne.codigo_tipo_imposto = 1 and ne.codigo_tipo_tributacao <> 2 "
                  "and ne.imposto_creditado > 0 group by ne.sequencial_nota_entrada"});
    q->ParamByName(QStringLiteral("sequencial"))->SetValue(Variant(sequencial));
    q->Open();
    // Because of the GROUP BY, an invoice with no matching line gives no row at all instead of a
    // null sum, and this is where that case becomes 0.
    return q->IsEmpty() ? 0.0 : q->FieldByName(QStringLiteral("imposto_creditado"))->AsFloat();
}

// Compares the new_ and old_ copies of product total, expenses and discount to decide whether the
// shares held by the items are out of date. It ends in one of three ways: nothing to do, a full
// reprocessing, or the header put back to the old amounts when the user declines.
void TF_Nota_Entrada_Detalhe_Novo::RecalculaImpostoItens()
{
    // 1.
    if (new_despesas_acessorias > 0 && new_total_produtos == 0 && nota_entrada_detalhe_novo_totais_local::valor(MainTable, "VALOR_SERVICO") == 0) {
        MessageDlg(QStringLiteral("Para informar despesas acessórias o campo Valor Produtos deve ser maior que zero!"), mtError, {mbOK});
        if (DBEdit7->CanFocus())
            DBEdit7->SetFocus();
        Abort();
    }
    // 2.
    if (new_total_produtos == old_total_produtos && new_despesas_acessorias == old_despesas_acessorias
        && new_descontos == old_descontos)
        return;
    // The old amounts are tested as well as the new ones. A discount going from 50 to 0 still has
    // to be reprocessed, since the items keep their shares of the 50; only when expenses and
    // discount were and are zero does a new product total change nothing.
    if (new_despesas_acessorias <= 0 && old_despesas_acessorias <= 0 && new_descontos <= 0 && old_descontos <= 0)
        return;
    // 3. Every item counts, whether its manual-change flag was ever written or not: only an
    // invoice without items is left as it is.
    auto q = nota_entrada_detalhe_novo_totais_local::sql({" SELECT /*PRG #1754*/ MAX(nvl(tributacao_alterada_manual,0)) tributacao_alterada_manual, "
                  "COUNT(*) qtd_itens FROM KORVEL_MAT.item_entrada "
                  "WHERE sequencial_nota_entrada = :sequencial_nota_entrada"});
    q->ParamByName(QStringLiteral("sequencial_nota_entrada"))
        ->SetValue(MainTable->FieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"))->Value());
    q->Open();
    // COUNT(*) tells an invoice without items from one whose flags are all 0, because MAX alone
    // cannot separate these cases once it is read as an integer.
    if (q->FieldByName(QStringLiteral("qtd_itens"))->AsInteger() == 0)
        return;
    // 4.
    if (q->FieldByName(QStringLiteral("tributacao_alterada_manual"))->AsInteger() != 1) {
        // MAX is 1 as soon as one item carries the manual flag, so the question below is put only
        // if there is manual work to lose.
        ReprocessaImpostoItens();
        return;
    }
    if (MessageDlg(QStringLiteral("Existem tributações que foram alteradas manualmente, devido a essa alteração as tributações serão "
                                  "reprocessadas e as alterações manuais serão perdidas, deseja continuar?"),
                   mtWarning, {mbYes, mbNo}) == mrYes) {
        ReprocessaImpostoItens();
        return;
    }
    // On a refusal the header returns to the amounts that the stored shares were calculated from.
    // If the discount went from 50 to 80, it shows 50 again and header and items still agree.
    nota_entrada_detalhe_novo_totais_local::emEdicao(MainTable);
    MainTable->FieldByName(QStringLiteral("TOTAL_PRODUTOS"))->SetValue(Variant(old_total_produtos));
    MainTable->FieldByName(QStringLiteral("DESCONTOS"))->SetValue(Variant(old_descontos));
    MainTable->FieldByName(QStringLiteral("DESPESAS_ACESSORIAS"))->SetValue(Variant(old_despesas_acessorias));
    // The new_ copies are reset too. Left at the refused amounts, they would still differ from the
    // old_ ones and the next call would ask the same question again.
    new_total_produtos = old_total_produtos;
    new_descontos = old_descontos;
    new_despesas_acessorias = old_despesas_acessorias;
}

// Recalculates ICMS and the shares of discount and expenses item by item, stores them, settles the
// rounding remainder and then regenerates the tax lines. The order matters: the remainder is known
// only when every item has its share, and the tax lines are generated from the corrected items.
void TF_Nota_Entrada_Detalhe_Novo::ReprocessaImpostoItens()
{
    const Variant nota = MainTable->FieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"))->Value();
    TQuery* q = Q_Item_Entrada;
    // Closing and reopening loads the items as they are stored now, so the earlier shares read in
    // the loop are the current ones.
    q->Close();
    q->ParamByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"))->SetValue(nota);
    q->Open();
    auto campo = [q](const char* nome) {
        TField* f = q->FieldByName(QString::fromLatin1(nome));
        return f->IsNull() ? 0.0 : f->AsFloat();
    };
    for (q->First(); !q->Eof(); q->Next()) {
        // 1.
        const double despesasAntes = campo("DESPESAS_ACESSORIAS");
        // The earlier shares are kept in constants because the calculation writes the new ones
        // into despesas and desconto. Step 5 needs both versions side by side.
        const double descontoAntes = campo("DESCONTO_NOTA");
        double aliquota = campo("ICMS"), reducao = campo("REDUCAO_ICMS"), base = campo("BASE_CALCULO_ICMS");
        double valorIcms = campo("VALOR_ICMS_NFE"), despesas = despesasAntes, desconto = descontoAntes;
        // IPI enters the ICMS base only for items flagged to include it; for the others 0 is
        // passed whatever their VALOR_IPI.
        const double ipi = campo("DESTACA_IPI_BASE_CALCULO_ICMS") == 1 ? campo("VALOR_IPI") : 0.0;
        // 2. The header discount is shared out only while no item has its own.
        auto descItem = nota_entrada_detalhe_novo_totais_local::sql({"select nvl(sum(valor_desconto_item),0) desc_item from KORVEL_MAT.item_entrada where "
                             "sequencial_nota_entrada = :sequencial_nota_entrada"});
        descItem->ParamByName(QStringLiteral("sequencial_nota_entrada"))->SetValue(nota);
        descItem->Open();
        const double descontoNota = descItem->FieldByName(QStringLiteral("desc_item"))->AsFloat() == 0 ? nota_entrada_detalhe_novo_totais_local::valor(MainTable, "DESCONTOS") : 0.0;
        // 3.
        U_Rotinas_BD::DadosICMSItemEntrada dados;
        dados.ValorMercadoria = campo("VALOR_MERCADORIA");
        // Products plus services is the whole against which the item's value is measured.
        // AjustaArredondamentoRateio compares the item totals with the same sum.
        dados.TotalNota = nota_entrada_detalhe_novo_totais_local::valor(MainTable, "TOTAL_PRODUTOS") + nota_entrada_detalhe_novo_totais_local::valor(MainTable, "VALOR_SERVICO");
        dados.DespesasNota = nota_entrada_detalhe_novo_totais_local::valor(MainTable, "DESPESAS_ACESSORIAS");
        dados.Frete = campo("VALOR_FRETE");
        dados.IPIBase = ipi;
        dados.TipoTributacao = campo("CODIGO_TIPO_TRIBUTACAO");
        dados.DescontoNota = descontoNota;
        dados.AtualizaBase = 1;
        dados.CalculaValor = 1;
        dados.SequencialNota = nota.AsFloat();
        dados.SequencialItem = campo("SEQUENCIAL_ITEM_ENTRADA");
        dados.IgnoraDesconto = int(campo("NAO_CONSIDERA_DESCONTO"));
        dados.PercentualDiferimento = campo("ICMS_DIFERIDO");
        // These three pointers lead to locals of this pass of the loop, so they are valid only for
        // the call below. They start with the item's stored values.
        dados.ValorICMS = &valorIcms;
        dados.DespesasRateio = &despesas;
        dados.DescontoRateio = &desconto;
        U_Rotinas_BD::CalculaICMSItemEntrada(aliquota, reducao, base, dados);
        // 4. Manual changes are dropped and every release flag cleared.
        auto atualiza = nota_entrada_detalhe_novo_totais_local::sql({"BEGIN UPDATE KORVEL_MAT.item_entrada SET despesas_acessorias = :despesas_acessorias, acrescimo_nota = "
                             ":despesas_acessorias, icms = :icms, reducao_icms = :reducao_icms, base_calculo_icms = :base_calculo_icms, "
                             "valor_icms_nfe = :valor_icms_nfe, tributacao_alterada_manual = :tributacao_alterada_manual, desconto_nota = "
                             ":desconto_nota, liberado_valor_icms_nfe = 0, liberado_valor_ipi_nfe = 0, liberado_valor_pis_nfe = 0, "
                             "liberado_valor_cofins_nfe = 0, liberado_valor_iss = 0 WHERE sequencial_item_entrada = "
                             ":sequencial_item_entrada; COMMIT; END;"});
        // One value feeds both despesas_acessorias and acrescimo_nota, so the two columns leave
        // here equal. The later correction adds the same difference to both and keeps them so.
        atualiza->ParamByName(QStringLiteral("despesas_acessorias"))->SetValue(Variant(despesas));
        atualiza->ParamByName(QStringLiteral("icms"))->SetValue(Variant(aliquota));
        atualiza->ParamByName(QStringLiteral("reducao_icms"))->SetValue(Variant(reducao));
        atualiza->ParamByName(QStringLiteral("base_calculo_icms"))->SetValue(Variant(base));
        atualiza->ParamByName(QStringLiteral("valor_icms_nfe"))->SetValue(Variant(valorIcms));
        atualiza->ParamByName(QStringLiteral("tributacao_alterada_manual"))->SetValue(Variant(0));
        atualiza->ParamByName(QStringLiteral("desconto_nota"))->SetValue(Variant(desconto));
        atualiza->ParamByName(QStringLiteral("sequencial_item_entrada"))->SetValue(q->FieldByName(QStringLiteral("SEQUENCIAL_ITEM_ENTRADA"))->Value());
        // The block has its own COMMIT, so an item's new amounts are permanent before its
        // financial distribution is updated and before the next item starts.
        atualiza->ExecSQL();
        // 5.
        auto distribuicao = nota_entrada_detalhe_novo_totais_local::sql({"BEGIN KORVEL_MAT.PKG_ITEM_ENTRADA.atualizar_distribuicao_financ(:SEQUENCIAL_ITEM_ENTRADA, "
                                 ":OLD_DESCONTO_NOTA, :OLD_DESPESAS_ACESSORIAS, :NEW_DESCONTO_NOTA, :NEW_DESPESAS_ACESSORIAS); COMMIT; END;"});
        distribuicao->ParamByName(QStringLiteral("SEQUENCIAL_ITEM_ENTRADA"))->SetValue(q->FieldByName(QStringLiteral("SEQUENCIAL_ITEM_ENTRADA"))->Value());
        // The package receives the shares before and after the calculation, which is why the item
        // update above must not be used as the source of the old ones.
        distribuicao->ParamByName(QStringLiteral("OLD_DESCONTO_NOTA"))->SetValue(Variant(descontoAntes));
        distribuicao->ParamByName(QStringLiteral("OLD_DESPESAS_ACESSORIAS"))->SetValue(Variant(despesasAntes));
        distribuicao->ParamByName(QStringLiteral("NEW_DESCONTO_NOTA"))->SetValue(Variant(desconto));
        distribuicao->ParamByName(QStringLiteral("NEW_DESPESAS_ACESSORIAS"))->SetValue(Variant(despesas));
        distribuicao->ExecSQL();
    }
    AjustaArredondamentoRateio(nota_entrada_detalhe_novo_totais_local::valor(MainTable, "DESCONTOS"), nota_entrada_detalhe_novo_totais_local::valor(MainTable, "DESPESAS_ACESSORIAS"), nota.AsFloat());
    q->Close();
    q->Open();
    // The regeneration comes after the item queries have been reopened and also reloads the tax
    // grids.
    b_gera_tributacaoClick(this);
    // From here on the old_ copies describe what the items hold, so another call of
    // RecalculaImpostoItens without further changes returns at its comparison.
    old_total_produtos = new_total_produtos;
    old_descontos = new_descontos;
    old_despesas_acessorias = new_despesas_acessorias;
}

// Shares rounded per item may miss the header amount. A discount of 10 stored as 3.33 on each of
// three items adds up to 9.99, and the missing 0.01 goes to the item with the highest total, which
// the inner ORDER BY places first for ROWNUM = 1. No row comes back unless the item totals equal
// the stored header's products plus services and there is a discount or an expense.
void TF_Nota_Entrada_Detalhe_Novo::AjustaArredondamentoRateio(double desconto, double despesas, double sequencial)
{
    // 1.
    auto item = nota_entrada_detalhe_novo_totais_local::sql({"SELECT nvl(t.descontos,0) - nvl(t.desconto_nota,0) diferenca_desconto, nvl(t.despesas_acessorias,0) - "
                     "nvl(t.acrescimo_nota,0) diferenca_despesas_acessorias, t.sequencial_item_entrada, t.codigo_material, "
                     "t.total_produtos_item, t.total_produtos_nota FROM ( SELECT SUM(ie.acrescimo_nota) over() acrescimo_nota, "
                     "SUM(ie.desconto_nota) over() desconto_nota, SUM(ie.valor_total) over() total_produtos_item, ie.valor_total, "
                     "ie.sequencial_item_entrada, ie.codigo_material, nvl(:p_desconto_nota,0) descontos, nvl(:p_acrescimo_nota,0) "
                     "despesas_acessorias, nvl(ne.total_produtos,0) + nvl(ne.valor_servico,0) total_produtos_nota FROM "
                     "KORVEL_MAT.nota_entrada ne, KORVEL_MAT.item_entrada ie WHERE ne.sequencial_nota_entrada = "
                     "ie.sequencial_nota_entrada AND ne.sequencial_nota_entrada = :p_sequencial_nota_entrada ORDER BY ie.valor_total "
                     "DESC )t WHERE t.total_produtos_nota = t.total_produtos_item AND ((t.descontos > 0) OR (t.despesas_acessorias > 0)) "
                     "AND ROWNUM = 1"});
    item->ParamByName(QStringLiteral("p_desconto_nota"))->SetValue(Variant(desconto));
    item->ParamByName(QStringLiteral("p_acrescimo_nota"))->SetValue(Variant(despesas));
    item->ParamByName(QStringLiteral("p_sequencial_nota_entrada"))->SetValue(Variant(sequencial));
    item->Open();
    // 2.
    Variant corrigido;
    // With no row, corrigido stays null and step 3 is skipped as well, since no item was touched.
    if (!item->IsEmpty()) {
        const Variant difDesconto = item->FieldByName(QStringLiteral("diferenca_desconto"))->Value();
        const Variant difDespesas = item->FieldByName(QStringLiteral("diferenca_despesas_acessorias"))->Value();
        // The difference may be negative when the shares add up to more than the header amount;
        // adding it then lowers the item's share.
        if (difDesconto.AsFloat() != 0 || difDespesas.AsFloat() != 0) {
            corrigido = item->FieldByName(QStringLiteral("sequencial_item_entrada"))->Value();
            auto upd = nota_entrada_detalhe_novo_totais_local::sql({"Begin Update KORVEL_MAT.item_entrada set desconto_nota = desconto_nota + :diferenca_desconto, acrescimo_nota "
                            "= acrescimo_nota + :diferenca_acrescimo, despesas_acessorias = despesas_acessorias + :diferenca_acrescimo "
                            "where sequencial_item_entrada = :sequencial_item_entrada and sequencial_nota_entrada = "
                            ":sequencial_nota_entrada; COMMIT; End;"});
            upd->ParamByName(QStringLiteral("diferenca_desconto"))->SetValue(difDesconto);
            upd->ParamByName(QStringLiteral("diferenca_acrescimo"))->SetValue(difDespesas);
            upd->ParamByName(QStringLiteral("sequencial_item_entrada"))->SetValue(corrigido);
            upd->ParamByName(QStringLiteral("sequencial_nota_entrada"))->SetValue(Variant(sequencial));
            upd->ExecSQL();
        }
    }
    // 3.
    if (!corrigido.IsNull()) {
        // Changing the item's share also changes what its cost objects must add up to. With an
        // item of 100, expenses of 5, a discount of 3.34 and no retained ST the target is 101.66;
        // if the stored split gives 101.67, DIFERENCA is -0.01. MAX picks a single row to take it.
        auto rateio = nota_entrada_detalhe_novo_totais_local::sql({"SELECT (I.VALOR_TOTAL + NVL(I.DESPESAS_ACESSORIAS, 0) - NVL(I.DESCONTO_NOTA, 0) + NVL(I.VALOR_ICMS_ST_RETIDO, 0)) "
                           "- SUM(O.VALOR) DIFERENCA, MAX(O.ID_OBJETO_CUSTO_ITEM_ENTRADA) ID_OBJETO_CUSTO_ITEM_ENTRADA, I.VALOR_TOTAL, "
                           "I.DESPESAS_ACESSORIAS, I.DESCONTO_NOTA FROM KORVEL_MAT.OBJETO_CUSTO_ITEM_ENTRADA O, KORVEL_MAT.ITEM_ENTRADA I "
                           "WHERE O.CODIGO_MATERIAL = I.CODIGO_MATERIAL AND O.SEQUENCIAL_NOTA_ENTRADA = I.SEQUENCIAL_NOTA_ENTRADA AND "
                           "O.CODIGO_ALMOXARIFADO = I.CODIGO_ALMOXARIFADO AND I.SEQUENCIAL_ITEM_ENTRADA = :P_SEQUENCIAL_ITEM_ENTRADA "
                           "GROUP BY I.SEQUENCIAL_ITEM_ENTRADA, I.VALOR_TOTAL, I.DESPESAS_ACESSORIAS, I.DESCONTO_NOTA, "
                           "I.VALOR_ICMS_ST_RETIDO HAVING(I.VALOR_TOTAL + NVL(I.DESPESAS_ACESSORIAS, 0) - NVL(I.DESCONTO_NOTA, 0)) <> "
                           "SUM(O.VALOR)"});
        rateio->ParamByName(QStringLiteral("P_SEQUENCIAL_ITEM_ENTRADA"))->SetValue(corrigido);
        rateio->Open();
        if (!rateio->IsEmpty() && rateio->FieldByName(QStringLiteral("DIFERENCA"))->AsFloat() != 0) {
            auto upd = nota_entrada_detalhe_novo_totais_local::sql({"Begin UPDATE KORVEL_MAT.OBJETO_CUSTO_ITEM_ENTRADA o SET o.valor = o.valor + :diferenca WHERE "
                            "o.id_objeto_custo_item_entrada = :id_objeto_custo_item_entrada; Commit; END;"});
            upd->ParamByName(QStringLiteral("diferenca"))->SetValue(rateio->FieldByName(QStringLiteral("DIFERENCA"))->Value());
            upd->ParamByName(QStringLiteral("id_objeto_custo_item_entrada"))
                ->SetValue(rateio->FieldByName(QStringLiteral("ID_OBJETO_CUSTO_ITEM_ENTRADA"))->Value());
            upd->ExecSQL();
        }
    }
    // 4. Unit costs after the discount (made permanent by the next commit).
    if (nota_entrada_detalhe_novo_totais_local::valor(MainTable, "DESCONTOS") > 0) {
        // DECODE divides by 1 when the unit quantity is null or 0, which avoids a division by
        // zero. If the function gives 120 for an item with 12 units, the new unit value is 10.
        auto itens = nota_entrada_detalhe_novo_totais_local::sql({"SELECT I.SEQUENCIAL_ITEM_ENTRADA, KORVEL_MAT.CALCULA_VALOR_UNITARIO(I.SEQUENCIAL_NOTA_ENTRADA,I.CODIGO_MATERIAL,"
                          ":DESCONTO_NOTA, :TOTAL_PRODUTOS)/DECODE(NVL(I.QUANTIDADE_UND,0),0,1,I.QUANTIDADE_UND) VALOR_UNITARIO_CORRIGIDO "
                          "FROM KORVEL_MAT.ITEM_ENTRADA I WHERE SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA"});
        itens->ParamByName(QStringLiteral("DESCONTO_NOTA"))->SetValue(Variant(nota_entrada_detalhe_novo_totais_local::valor(MainTable, "DESCONTOS")));
        itens->ParamByName(QStringLiteral("TOTAL_PRODUTOS"))->SetValue(Variant(nota_entrada_detalhe_novo_totais_local::valor(MainTable, "TOTAL_PRODUTOS")));
        itens->ParamByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"))->SetValue(Variant(sequencial));
        itens->Open();
        for (itens->First(); !itens->Eof(); itens->Next()) {
            // Each row is addressed by its own key, so two items with the same material still
            // receive their own values.
            auto upd = nota_entrada_detalhe_novo_totais_local::sql({" UPDATE KORVEL_MAT.ITEM_ENTRADA SET VALOR_UNITARIO = :VALOR_UNITARIO WHERE SEQUENCIAL_ITEM_ENTRADA = "
                            ":SEQUENCIAL_ITEM_ENTRADA "});
            upd->ParamByName(QStringLiteral("VALOR_UNITARIO"))->SetValue(itens->FieldByName(QStringLiteral("VALOR_UNITARIO_CORRIGIDO"))->Value());
            upd->ParamByName(QStringLiteral("SEQUENCIAL_ITEM_ENTRADA"))->SetValue(itens->FieldByName(QStringLiteral("SEQUENCIAL_ITEM_ENTRADA"))->Value());
            upd->ExecSQL();
        }
    }
}

} // namespace korvel::invoices
