// The invoice totals kept in step with its items: the invoice total, the ST, freight and
// import-tax totals of the stored items, the weights of sales products, the credited ICMS of
// the tax lines and the re-apportioning of header discounts and expenses.
#include "invoices/U_Nota_Entrada_Detalhe_Novo.h"

#include "framework/text/U_Utilitarios_Texto.h"
#include "platform/core/exceptions.h"
#include "platform/data/query.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/services.h"

#include <memory>

namespace korvel::invoices {

using namespace korvel::ui;

namespace {

std::unique_ptr<TQuery> sql(std::initializer_list<const char*> linhas)
{
    auto q = std::make_unique<TQuery>();
    q->SetDatabaseName(QStringLiteral("Data_Base"));
    for (const char* l : linhas)
        q->SQL().Add(QString::fromUtf8(l));
    return q;
}

void emEdicao(TQuery* t)
{
    if (t->State() != dsEdit && t->State() != dsInsert)
        t->Edit();
}

double valor(TQuery* t, const char* campo)
{
    TField* f = t->FindField(QString::fromLatin1(campo));
    if (!f)
        throw Exception(QStringLiteral("Campo %1 não encontrado na nota.").arg(QString::fromLatin1(campo)));
    return f->IsNull() ? 0.0 : f->AsFloat();
}

} // namespace

void TF_Nota_Entrada_Detalhe_Novo::Valor_Total(QObject*)
{
    if (v_nf_importacao_cat108)
        return;
    // A failing computation is reported: a total of 0 would be saved as if it were right.
    emEdicao(MainTable);
    const double total = valor(MainTable, "TOTAL_PRODUTOS") + valor(MainTable, "VALOR_SERVICO") + valor(MainTable, "FRETE")
                         + valor(MainTable, "DESPESAS_ACESSORIAS") + valor(MainTable, "VALOR_IPI")
                         + valor(MainTable, "SUBSTITUICAO_ICMS") - valor(MainTable, "DESCONTOS");
    MainTable->FieldByName(QStringLiteral("VALOR_TOTAL"))->SetValue(Variant(U_Utilitarios_Texto::ArredondaValor(2, total)));
}

void TF_Nota_Entrada_Detalhe_Novo::AtualizaValorNota()
{
    auto q = sql({" SELECT /*PRG #1754*/ nvl(SUM(t.valor_icms_st),0) valor_total_icms_st, nvl(SUM(t.valor_frete),0) valor_frete, "
                  "nvl(SUM(t.valor_imposto_importacao),0) valor_imposto_importacao FROM KORVEL_MAT.item_entrada t "
                  "WHERE t.sequencial_nota_entrada = :sequencial_nota_entrada"});
    q->ParamByName(QStringLiteral("sequencial_nota_entrada"))
        ->SetValue(MainTable->FieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"))->Value());
    q->Open();
    emEdicao(MainTable);
    MainTable->FieldByName(QStringLiteral("SUBSTITUICAO_ICMS"))->SetValue(q->FieldByName(QStringLiteral("valor_total_icms_st"))->Value());
    MainTable->FieldByName(QStringLiteral("FRETE"))->SetValue(q->FieldByName(QStringLiteral("valor_frete"))->Value());
    MainTable->FieldByName(QStringLiteral("VALOR_IMPOSTO_IMPORTACAO"))
        ->SetValue(q->FieldByName(QStringLiteral("valor_imposto_importacao"))->Value());
    Grava();
    emEdicao(MainTable);
}

void TF_Nota_Entrada_Detalhe_Novo::PesoNota()
{
    auto q = sql({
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
    MainTable->FieldByName(QStringLiteral("PESO_BRUTO"))->SetValue(q->FieldByName(QStringLiteral("PESO_BRUTO_NOTA"))->Value());
    MainTable->FieldByName(QStringLiteral("PESO_LIQUIDO"))->SetValue(q->FieldByName(QStringLiteral("PESO_LIQUIDO_NOTA"))->Value());
}

double TF_Nota_Entrada_Detalhe_Novo::ValorNotaTransferenciaICMS(double sequencial)
{
    if (sequencial <= 0)
        return 0;
    auto q = sql({"select sum(ne.imposto_creditado) imposto_creditado from KORVEL_MAT.tributacao_entrada ne "
                  "where ne.sequencial_nota_entrada = :sequencial and ne.codigo_tipo_imposto = 1 and ne.codigo_tipo_tributacao <> 2 "
                  "and ne.imposto_creditado > 0 group by ne.sequencial_nota_entrada"});
    q->ParamByName(QStringLiteral("sequencial"))->SetValue(Variant(sequencial));
    q->Open();
    return q->IsEmpty() ? 0.0 : q->FieldByName(QStringLiteral("imposto_creditado"))->AsFloat();
}

void TF_Nota_Entrada_Detalhe_Novo::RecalculaImpostoItens()
{
    // 1.
    if (new_despesas_acessorias > 0 && new_total_produtos == 0 && valor(MainTable, "VALOR_SERVICO") == 0) {
        MessageDlg(QStringLiteral("Para informar despesas acessórias o campo Valor Produtos deve ser maior que zero!"), mtError, {mbOK});
        if (DBEdit7->CanFocus())
            DBEdit7->SetFocus();
        Abort();
    }
    // 2.
    if (new_total_produtos == old_total_produtos && new_despesas_acessorias == old_despesas_acessorias
        && new_descontos == old_descontos)
        return;
    if (new_despesas_acessorias <= 0 && old_despesas_acessorias <= 0 && new_descontos <= 0 && old_descontos <= 0)
        return;
    // 3. Only the items whose flag is set are counted: an invoice whose items never had it is
    // left as it is.
    auto q = sql({" SELECT /*PRG #1754*/ MAX(nvl(tributacao_alterada_manual,0)) tributacao_alterada_manual, "
                  "COUNT(tributacao_alterada_manual) qtd_itens FROM KORVEL_MAT.item_entrada "
                  "WHERE sequencial_nota_entrada = :sequencial_nota_entrada"});
    q->ParamByName(QStringLiteral("sequencial_nota_entrada"))
        ->SetValue(MainTable->FieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"))->Value());
    q->Open();
    if (q->FieldByName(QStringLiteral("qtd_itens"))->AsInteger() == 0)
        return;
    // 4.
    if (q->FieldByName(QStringLiteral("tributacao_alterada_manual"))->AsInteger() != 1) {
        ReprocessaImpostoItens();
        return;
    }
    if (MessageDlg(QStringLiteral("Existem tributações que foram alteradas manualmente, devido a essa alteração as tributações serão "
                                  "reprocessadas e as alterações manuais serão perdidas, deseja continuar?"),
                   mtWarning, {mbYes, mbNo}) == mrYes) {
        ReprocessaImpostoItens();
        return;
    }
    emEdicao(MainTable);
    MainTable->FieldByName(QStringLiteral("TOTAL_PRODUTOS"))->SetValue(Variant(old_total_produtos));
    MainTable->FieldByName(QStringLiteral("DESCONTOS"))->SetValue(Variant(old_descontos));
    MainTable->FieldByName(QStringLiteral("DESPESAS_ACESSORIAS"))->SetValue(Variant(old_despesas_acessorias));
    new_total_produtos = old_total_produtos;
    new_descontos = old_descontos;
    new_despesas_acessorias = old_despesas_acessorias;
}

void TF_Nota_Entrada_Detalhe_Novo::ReprocessaImpostoItens()
{
    // The per-item ICMS recomputation needs the item editor's tax rules.
    throw Exception(QStringLiteral("não disponível nesta versão do módulo"));
}

} // namespace korvel::invoices
