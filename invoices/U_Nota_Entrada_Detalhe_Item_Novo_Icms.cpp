// The item's tax situation and its ICMS: the one recomputation every tax edit runs
// (verifica_situacao), the ICMS page with its CST, rate, reduction, base, value, deferral and the
// ICMS highlighted on the supplier's document, the release boxes of typed values and the
// observation printed in the fiscal books.
#include "invoices/U_Nota_Entrada_Detalhe_Item_Novo.h"
#include "invoices/U_Nota_Entrada_Detalhe_Item_Novo_Comum.h"

#include "framework/core/U_Rotinas_BD.h"
#include "framework/entrytax/U_Rotinas_BD_Tributacao.h"
#include "invoices/tributacao_item_entrada.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/services.h"

namespace korvel::invoices {

using namespace korvel::ui;
using namespace item;
using detalhe::emEdicao;

namespace {
namespace nota_entrada_detalhe_item_novo_icms_local {

// The zero defaults are also the answer for a CST absent from the table: not type 1, no
// substitution, no reduction and no deferral, so verifica_situacao then takes its non-taxed
// branches.
struct PerfilIcms {
    int tipo = 0, substituicao = 0, reducao = 0, diferimento = 0;
};

// Reads the four traits of an ICMS CST by exact match on its code, once per run of
// verifica_situacao, which bases its reduction, ST and deferral steps on them.
PerfilIcms perfilIcms(const QString& cst)
{
    PerfilIcms p;
    auto q = detalhe::abre({QStringLiteral("SELECT /*PRG #1757*/ CODIGO_TIPO_TRIBUTACAO, SUBSTITUICAO_TRIBUTARIA, CODIGO_TIPO_REDUCAO, "
                                           "DIFERIMENTO FROM KORVEL_FIS.SITUACAO_TRIBUTARIA WHERE CODIGO_SITUACAO_TRIBUTARIA = :cst")},
                           {{QStringLiteral("cst"), Variant(cst)}});
    if (!q->IsEmpty()) {
        p.tipo = inteiro(q.get(), "CODIGO_TIPO_TRIBUTACAO");
        p.substituicao = inteiro(q.get(), "SUBSTITUICAO_TRIBUTARIA");
        p.reducao = inteiro(q.get(), "CODIGO_TIPO_REDUCAO");
        p.diferimento = inteiro(q.get(), "DIFERIMENTO");
    }
    return p;
}

// Returns 0 for an unknown or empty-result code. Only type 1 counts as taxed in step 10, so 0
// leads to a zero IPI rate.
int tipoIpi(const QString& cst)
{
    auto q = detalhe::abre({QStringLiteral("SELECT /*PRG #1757*/ CODIGO_TIPO_TRIBUTACAO FROM KORVEL_FIS.SITUACAO_TRIBUTARIA_IPI WHERE "
                                           "CODIGO_SITUACAO_IPI = :cst")},
                           {{QStringLiteral("cst"), Variant(cst)}});
    return q->IsEmpty() ? 0 : inteiro(q.get(), "CODIGO_TIPO_TRIBUTACAO");
}

// Fills both outputs on each call, with 0 when no row matches, so the caller never sees a
// leftover. The single code stands for PIS and COFINS alike.
void perfilPisCofins(const QString& cst, int& tipo, int& custoMedio)
{
    auto q = detalhe::abre({QStringLiteral("SELECT /*PRG #1757*/ STPC.CODIGO_TIPO_TRIBUTACAO, NVL(STPC.INCIDE_CUSTO_MEDIO,0) INCIDE_CUSTO_MEDIO "
                                           "FROM KORVEL_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS STPC WHERE STPC.CODIGO_SITUACAO_PIS_COFINS = :cst")},
                           {{QStringLiteral("cst"), Variant(cst)}});
    tipo = q->IsEmpty() ? 0 : inteiro(q.get(), "CODIGO_TIPO_TRIBUTACAO");
    custoMedio = q->IsEmpty() ? 0 : inteiro(q.get(), "INCIDE_CUSTO_MEDIO");
}

// Open: enabled on the window colour; locked: disabled on the inactive-border colour.
void abre(TControl* c, bool on)
{
    if (!c)
        return;
    c->SetEnabled(on);
    c->SetColor(on ? clWindow() : QColor(0xF4, 0xF7, 0xFC));
}

// Only edit controls have a read-only state, hence the cast; the button-face colour is applied to
// whatever control is passed. Unlike abre, this requires a non-null control.
void somenteLeituraValor(TControl* c)
{
    if (auto* e = dynamic_cast<TCustomEdit*>(c))
        e->SetReadOnly(true);
    c->SetColor(clBtnFace());
}

// Returns the type as text so that callers can tell "no type" (empty) from a number. DBEdit20Exit
// compares it with "1" and converts it with a success flag. An empty CST skips the lookup.
QString tipoTributacaoDe(const QString& cst)
{
    if (cst.isEmpty())
        return QString();
    Variant tipo;
    U_Rotinas_BD::BuscaValorCampo(QStringLiteral("KORVEL_FIS.SITUACAO_TRIBUTARIA"), QStringLiteral("codigo_tipo_tributacao"),
                                  QStringLiteral("codigo_situacao_tributaria"), tipo, Variant(cst));
    return VarToStr(tipo).trimmed();
}

} // namespace nota_entrada_detalhe_item_novo_icms_local
} // namespace

// The transfer CST case: an ICMS-transfer or special-regime category with the item's CST "090".
bool TF_Nota_Entrada_Detalhe_Item_Novo::casoTransferencia() const
{
    // Either category flag is enough, but the CST is read from the record as it stands now, so the
    // answer can change as soon as a new code is written to the item.
    const bool categoria = inteiro(Q_Categoria, "NOTA_TRANSFERENCIA_ICMS") == 1 || inteiro(Q_Categoria, "POSSUI_REGIME_ESPECIAL") == 1;
    return categoria && texto(MainTable, "CODIGO_SITUACAO_TRIBUTARIA") == QLatin1String("090");
}

// Runs the recomputation with the codes the item currently holds. Each flag says whether one base
// or value may be overwritten; false keeps what is stored, for example an amount released for
// typing.
void TF_Nota_Entrada_Detalhe_Item_Novo::verificaSituacaoItem(bool atualiza_base, bool atualiza_valor_imposto, bool atualiza_base_ipi,
                                                             bool atualiza_valor_ipi, bool atualiza_base_pis_cofins, bool atualiza_base_iss,
                                                             bool atualiza_valor_pis, bool atualiza_valor_cofins, bool atualiza_valor_iss,
                                                             bool atualiza_valor_desoneracao, bool pergunta)
{
    // The argument order differs between the two methods: pergunta is last here and comes right
    // after the three codes there. The PIS code is passed for both PIS and COFINS.
    verifica_situacao(texto(MainTable, "CODIGO_SITUACAO_TRIBUTARIA"), texto(MainTable, "SITUACAO_TRIBUTARIA_IPI"),
                      texto(MainTable, "SITUACAO_TRIBUTARIA_PIS"), pergunta, atualiza_base, atualiza_valor_imposto, atualiza_base_ipi,
                      atualiza_valor_ipi, atualiza_base_pis_cofins, atualiza_base_iss, atualiza_valor_pis, atualiza_valor_cofins,
                      atualiza_valor_iss, atualiza_valor_desoneracao);
}

// The steps run in a fixed order because later ones read back what earlier ones wrote: ICMS yields
// the expense and discount shares E and D, these build the other taxes' bases, and the bases are
// multiplied by the rates. The unnamed bool is not used.
void TF_Nota_Entrada_Detalhe_Item_Novo::verifica_situacao(const QString& situacao_icms, const QString& situacao_ipi,
                                                          const QString& situacao_pis_cofins, bool, bool atualiza_base,
                                                          bool atualiza_valor_imposto, bool atualiza_base_ipi, bool atualiza_valor_ipi,
                                                          bool atualiza_base_pis_cofins, bool atualiza_base_iss, bool atualiza_valor_pis,
                                                          bool atualiza_valor_cofins, bool atualiza_valor_iss,
                                                          bool atualiza_valor_desoneracao)
{
    TDataSet* item = MainTable;
    TDataSet* nota = notaAberta();
    // 1.
    if (!executaVerificaSituacao || texto(nota, "SITUACAO") == QLatin1String("F"))
        return;
    // Outside edit mode the run still refreshes controls and member state, but poe drops each
    // write, so the steps below then calculate from the stored amounts.
    const bool editando = emEdicao(item);
    auto poe = [&](const char* coluna, const Variant& v) {
        if (editando)
            grava(item, coluna, v);
    };
    // 2.
    const bool transferencia = casoTransferencia();
    // In the transfer case a non-taxed type would otherwise wipe the typed rate. With aliq_New at
    // 12, step 6 writes 12 back to ICMS; in other cases it writes 0.
    const Valor r0 = transferencia ? aliq_New : Valor();
    // 3.
    const nota_entrada_detalhe_item_novo_icms_local::PerfilIcms icms = nota_entrada_detalhe_item_novo_icms_local::perfilIcms(situacao_icms);
    const int tIpi = nota_entrada_detalhe_item_novo_icms_local::tipoIpi(situacao_ipi);
    int tPisCofins = 0, custoMedio = 0;
    nota_entrada_detalhe_item_novo_icms_local::perfilPisCofins(situacao_pis_cofins, tPisCofins, custoMedio);
    // V_Codigo_TipoTributacao is a separate field from V_CodigoTipoTributacao, which DBEdit20Exit
    // sets and atualizaValorIcmsDestacado tests. Setting one does not update the other.
    V_Codigo_TipoTributacao = icms.tipo;
    V_Diferimento = icms.diferimento;
    V_CodigoTipoReducao = icms.reducao;
    V_CodigoSituacaoTributaria = situacao_icms;
    // 4.-5.
    HabilitaCamposDifalIcms();
    // 6. Reduction, by hand only.
    if (!vImpostoEntradaAutomatico) {
        // Three cases: a type other than 1 locks the reduction and resets rate and reduction; type
        // 1 with a reduction type opens the field and keeps its value; type 1 without one locks it
        // and zeroes the reduction. The rate is left alone for type 1.
        if (icms.tipo != 1) {
            nota_entrada_detalhe_item_novo_icms_local::abre(DBEdit16, false);
            poe("ICMS", r0.AsVariant());
            poe("REDUCAO_ICMS", Variant(0));
        } else if (icms.reducao != 0) {
            nota_entrada_detalhe_item_novo_icms_local::abre(DBEdit16, true);
        } else {
            nota_entrada_detalhe_item_novo_icms_local::abre(DBEdit16, false);
            poe("REDUCAO_ICMS", Variant(0));
        }
    }
    // 7. The ICMS-ST groups: with substitution the credited ST, without it the retained one.
    HabilitaGruposIcmsSt(icms.substituicao);
    if (icms.substituicao == 1) {
        // The format becomes null rather than 0, so no retained format remains chosen, while the
        // retained base and rates become zero.
        poe("FORMATO_ICMS_ST_RETIDO", Variant());
        for (const char* c : {"BASE_CALCULO_ICMS_ST_RETIDO", "ALIQUOTA_ICMS_ST_RETIDO", "ALIQUOTA_RED_ICMS_ST_RETIDO"})
            poe(c, Variant(0));
    } else {
        // In the automatic mode the entry tax rule owns the ST rate and its reduction.
        poe("BASE_CALCULO_ICMS_ST", Variant(0));
        if (!vImpostoEntradaAutomatico)
            for (const char* c : {"ALIQUOTA_ICMS_ST", "ALIQUOTA_REDUCAO_ICMS_ST"})
                poe(c, Variant(0));
        // For formats 1 and 2 the ST value is cleared only when no retained ST value exists. With
        // format 1 and a retained value of 40, VALOR_ICMS_ST stays as it is.
        const int formato = inteiro(item, "FORMATO_ICMS_ST_RETIDO");
        if ((formato == 1 || formato == 2) && valor(item, "VALOR_ICMS_ST_RETIDO").Zero())
            poe("VALOR_ICMS_ST", Variant(0));
    }
    // 8.
    if (editando)
        U_Rotinas_BD::HabilitaCampoDiferimento(texto(item, "CODIGO_SITUACAO_TRIBUTARIA"), edtIcmsDiferido, icms.diferimento);
    // 9.
    Valor E, D;
    // An invoice with a CIAP credit skips the ICMS calculation, so E and D stay at zero and the
    // bases below are built without expenses or discount, whatever the item has stored.
    if (valor(nota, "CREDITO_CIAP").Zero())
        calculaIcmsSituacao(icms.tipo, transferencia, atualiza_base, atualiza_valor_imposto, E, D);
    const bool semDesconto = cbNaoConsideraDesconto->Checked();
    const Valor mercadoria = valor(item, "VALOR_MERCADORIA"), frete = valor(item, "VALOR_FRETE"), cem(100);
    // 10.
    if (tIpi == 1) {
        // With goods 1000, E 50, freight 30 and D 80 the base is 1000; with the box that ignores
        // the discount ticked it is 1080.
        if (atualiza_base_ipi)
            poe("BASE_CALCULO_IPI", (mercadoria + E + frete - (semDesconto ? Valor() : D)).AsVariant());
        // The base is read back from the item, so a base just written above is used, and a kept
        // one otherwise. A rate of 10 on a base of 1000 gives 100.
        if (atualiza_valor_ipi)
            poe("VALOR_IPI_NFE", (valor(item, "IPI") * valor(item, "BASE_CALCULO_IPI") / cem).AsVariant());
    } else {
        poe("IPI", Variant(0));
        // For a non-taxed IPI the item's VALOR_IPI joins the base: goods 1000, E 50, VALOR_IPI 20,
        // freight 30 and D 80 give 1020. The rate is zeroed whatever the flags say, but base and
        // VALOR_IPI_NFE follow theirs.
        if (atualiza_base_ipi)
            poe("BASE_CALCULO_IPI", (E + mercadoria + valor(item, "VALOR_IPI") + frete - (semDesconto ? Valor() : D)).AsVariant());
        if (atualiza_valor_ipi)
            poe("VALOR_IPI_NFE", Variant(0));
    }
    // 11.
    if (atualiza_base_pis_cofins && valor(nota, "CATEGORIA_NOTA_COMPLEMENTO").Zero()) {
        const Variant b = (mercadoria + E - D + frete).AsVariant();
        poe("BASE_CALCULO_PIS", b);
        poe("BASE_CALCULO_COFINS", b);
    }
    // 12.
    if (valor(item, "VALOR_ICMS_DESTACADO_NFE") > Valor())
        CalculaBasePisCofinsLiminar(mercadoria, E, D, frete);
    // 13.
    if (tPisCofins == 1 || tPisCofins == 3) {
        if (atualiza_valor_pis)
            poe("VALOR_PIS_NFE", (valor(item, "ALIQUOTA_PERCENTUAL_PIS") * valor(item, "BASE_CALCULO_PIS") / cem).AsVariant());
        if (atualiza_valor_cofins) {
            // Without a highlighted ICMS the COFINS base follows the PIS base, so a correction to
            // the PIS base reaches both taxes. With one, COFINS keeps its own base, which may come
            // from step 12.
            if (valor(item, "VALOR_ICMS_DESTACADO_NFE").Zero())
                poe("BASE_CALCULO_COFINS", bruto(item, "BASE_CALCULO_PIS"));
            poe("VALOR_COFINS_NFE", (valor(item, "ALIQUOTA_PERCENTUAL_COFINS") * valor(item, "BASE_CALCULO_COFINS") / cem).AsVariant());
        }
    } else {
        for (const char* c : {"ALIQUOTA_PERCENTUAL_PIS", "VALOR_PIS_NFE", "ALIQUOTA_PERCENTUAL_COFINS", "VALOR_COFINS_NFE"})
            poe(c, Variant(0));
    }
    // 14.
    if (atualiza_base_iss)
        poe("BASE_CALCULO_ISS", (E + mercadoria - (semDesconto ? Valor() : D)).AsVariant());
    if (atualiza_valor_iss)
        poe("VALOR_ISS", (valor(item, "ALIQUOTA_ISS") * valor(item, "BASE_CALCULO_ISS") / cem).AsVariant());
    // 15.
    if (sit_trib_Old != sit_trib_New || sit_trib_pis_cofins_old != sit_trib_pis_cofins_new || sitTribIPIOld != sitTribIPINew)
        MarcaCreditosImpostos(icms.tipo, icms.substituicao, custoMedio, tPisCofins, tIpi);
    // Levels old and new so that a second run in the same edit does not set the credit marks
    // again. A handler that needs the earlier CST or the fact of a change must save it before
    // calling this method, as DBEdit20Exit does.
    sit_trib_Old = sit_trib_New;
    sit_trib_pis_cofins_old = sit_trib_pis_cofins_new;
    sitTribIPIOld = sitTribIPINew;
    // 16.
    if (atualiza_valor_desoneracao && inteiro(Q_Categoria, "POSSUI_REGIME_ESPECIAL") == 1 && editando) {
        // Both members are passed to CalculaICMSDesonerado to receive its results, and are reset
        // first so that no amount from an earlier item remains.
        V_Valor_ICMS = Valor();
        V_Valor_Desonerado = Valor();
        if (valor(item, "ALIQUOTA_DESONERACAO") > Valor()) {
            CalculaICMSDesonerado(V_Valor_ICMS, V_Valor_Desonerado, valor(item, "BASE_CALCULO_ICMS"), valor(item, "ICMS"),
                                  valor(item, "ALIQUOTA_DESONERACAO"));
            poe("VALOR_ICMS_NFE", V_Valor_ICMS.AsVariant());
            poe("VALOR_DESONERACAO", V_Valor_Desonerado.AsVariant());
        } else if (valor(item, "VALOR_DESONERACAO") > Valor()) {
            // With no relief rate, a leftover relief value is cleared; the ICMS value is not
            // touched in this case.
            poe("VALOR_DESONERACAO", Variant(0));
        }
    }
}

// Step 9 of verifica_situacao: the item's ICMS through the entry calculation, and the expenses and
// discount shares it leaves for the other taxes' bases.
void TF_Nota_Entrada_Detalhe_Item_Novo::calculaIcmsSituacao(int tipoTributacao, bool transferencia, bool atualiza_base,
                                                            bool atualiza_valor_imposto, Valor& E, Valor& D)
{
    TDataSet* item = MainTable;
    TDataSet* nota = notaAberta();
    const bool editando = emEdicao(item);
    auto poe = [&](const char* coluna, const Variant& v) {
        if (editando)
            grava(item, coluna, v);
    };
    // The calculation works on plain doubles, so the item's amounts are copied to locals, changed
    // there by the call, and written back below as the flags allow.
    double aliquota = valor(item, "ICMS").AsFloat(), reducao = valor(item, "REDUCAO_ICMS").AsFloat(),
           base = valor(item, "BASE_CALCULO_ICMS").AsFloat();
    double valorIcms = valor(item, "VALOR_ICMS_NFE").AsFloat(), despesas = valor(item, "DESPESAS_ACESSORIAS").AsFloat(),
           desconto = valor(item, "DESCONTO_NOTA").AsFloat();
    U_Rotinas_BD::DadosICMSItemEntrada d;
    const Valor pauta = valor(item, "VALOR_UNITARIO_PAUTA");
    // A unit price floor counts only when positive and is turned into a line total rounded to
    // cents: 3 units at 2.347 give 7.041, passed as 7.04. Zero means no floor.
    d.ValorPauta = pauta > Valor() ? Redonda(valor(item, "QUANTIDADE_CONVERSAO") * pauta, 2).AsFloat() : 0;
    d.ModalidadeICMS = valor(item, "MODALIDADE_ICMS").AsFloat();
    d.DescontoItem = bruto(item, "VALOR_DESCONTO_ITEM");
    d.PercentualDiferimento = valor(item, "ICMS_DIFERIDO").AsFloat();
    d.Transferencia = transferencia ? 1 : 0;
    d.IgnoraDesconto = cbNaoConsideraDesconto->Checked() ? 1 : 0;
    d.SequencialItem = valor(item, "SEQUENCIAL_ITEM_ENTRADA").AsFloat();
    d.SequencialNota = valor(item, "SEQUENCIAL_NOTA_ENTRADA").AsFloat();
    d.CalculaValor = 1;
    d.AtualizaBase = atualiza_base ? 1 : 0;
    // These three pointers refer to locals of this method, so d is usable only until it returns.
    // Through them the call can hand back the tax and the item's shares of expenses and discount.
    d.ValorICMS = &valorIcms;
    d.DespesasRateio = &despesas;
    d.DescontoRateio = &desconto;
    d.AjustaRateio = 1;
    // The taxation type of the CST the item has now, also on the first run after a change.
    d.TipoTributacao = tipoTributacao;
    // The IPI enters the ICMS base only when the item is marked for it; otherwise 0 is passed,
    // even if the item has an IPI value.
    d.IPIBase = marcado(item, "DESTACA_IPI_BASE_CALCULO_ICMS") ? valor(item, "VALOR_IPI").AsFloat() : 0;
    d.Frete = valor(item, "VALOR_FRETE").AsFloat();
    d.DespesasNota = valor(nota, "DESPESAS_ACESSORIAS").AsFloat();
    d.TotalNota = (valor(nota, "TOTAL_PRODUTOS") + valor(nota, "VALOR_SERVICO")).AsFloat();
    d.ValorMercadoria = valor(item, "VALOR_MERCADORIA").AsFloat();
    TF_Nota_Entrada_Detalhe_Novo* det = detalheNota();
    // The invoice discount takes part only while the discount field on the detail form is enabled.
    // With no detail form, or with the field locked, the call gets 0.
    d.DescontoNota = det && det->DBEdit8->Enabled() ? valor(nota, "DESCONTOS").AsFloat() : 0;
    // An IVA base holds what is left after the tax, so a rerun starts from base + tax and
    // leaves it as it was; only a base the clerk has just typed is taken as the full amount.
    const bool iva = paisIva() && !atualiza_base && base > 0;
    // Example: a stored base of 100 with tax 20 is passed as 120, so the same 100 can come out
    // again. A freshly typed 120 is passed unchanged. Without the addition, each rerun would take
    // the tax out of the base once more.
    if (iva && !baseIvaDigitada)
        base += valorIcms;
    U_Rotinas_BD::CalculaICMSItemEntrada(aliquota, reducao, base, d);
    poe("ICMS", Variant(aliquota));
    poe("REDUCAO_ICMS", Variant(reducao));
    // A non-zero base of an import or complement note is kept: 500 stays 500, while 0 is filled
    // with the calculated base. An IVA base is also kept when the tax is not being updated, since
    // base and tax must change together.
    if ((BuscaBaseICMS() || valor(item, "BASE_CALCULO_ICMS").Zero()) && !(iva && !atualiza_valor_imposto))
        poe("BASE_CALCULO_ICMS", Variant(base));
    // With the flag off, a tax value released for typing survives, although rate, reduction and
    // shares are still written.
    if (atualiza_valor_imposto)
        poe("VALOR_ICMS_NFE", Variant(valorIcms));
    poe("DESPESAS_ACESSORIAS", Variant(despesas));
    poe("DESCONTO_NOTA", Variant(desconto));
    poe("CODIGO_TIPO_TRIBUTACAO", Variant(tipoTributacao));
    // Comes after the writes above so that it sees the new rate, base and value on the item.
    RecalculaDifal();
    // The shares are read back from the item rather than taken from the locals, so outside edit
    // mode, where nothing was written, E and D are the stored amounts.
    E = valor(item, "DESPESAS_ACESSORIAS");
    D = valor(item, "DESCONTO_NOTA");
}

// Tells whether the invoice's category lets the calculation replace a filled ICMS base: true only
// if it is neither import nor complement. Null flags count as 0, and an invoice not found gives
// false.
bool TF_Nota_Entrada_Detalhe_Item_Novo::BuscaBaseICMS()
{
    auto q = detalhe::abre({QStringLiteral("SELECT /*PRG #1757*/ CASE WHEN NVL(C.IMPORTACAO,0) <> 1 AND NVL(C.NOTA_COMPLEMENTO,0) <> 1 THEN 1 "
                                           "ELSE 0 END BUSCA_BASE_ICMS FROM KORVEL_MAT.NOTA_ENTRADA N, KORVEL_MAT.CATEGORIA_NOTA_ENTRADA C "
                                           "WHERE C.SEQUENCIAL_CATEGORIA_ENTRADA = N.SEQUENCIAL_CATEGORIA_ENTRADA AND "
                                           "N.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA")},
                           {{QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"), bruto(MainTable, "SEQUENCIAL_NOTA_ENTRADA")}});
    return !q->IsEmpty() && inteiro(q.get(), "BUSCA_BASE_ICMS") == 1;
}

// --- the ICMS page -----------------------------------------------------------------------------

void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit20Enter(QObject*) { sit_trib_Old = texto(MainTable, "CODIGO_SITUACAO_TRIBUTARIA"); }

void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit20KeyPress(QObject*, QChar& Key)
{
    // Character 8 is Backspace; without this exception the user could not delete digits. Replacing
    // the key with 0 discards it.
    if (!Key.isDigit() && Key != QChar(8))
        Key = QChar(0);
}

// Validates the new CST, then refreshes the description, the type and the observation box, and
// only then recomputes, so that a refused code changes no tax amount.
void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit20Exit(QObject*)
{
    TDataSet* item = MainTable;
    // 1.
    if (DBEdit20->Text().trimmed().isEmpty()) {
        // An emptied CST loses only its description; validation and recomputation are skipped, so
        // the amounts stay.
        if (emEdicao(item))
            grava(item, "DESCRICAO_SITUACAO_TRIBUTARIA", Variant());
        return;
    }
    // 2.
    sit_trib_New = texto(item, "CODIGO_SITUACAO_TRIBUTARIA");
    // The previous CST and the change flag are saved now because verifica_situacao makes
    // sit_trib_Old equal to sit_trib_New, while the steps after it still need to know whether the
    // code changed.
    const QString anterior = sit_trib_Old;
    const bool mudou = sit_trib_New != sit_trib_Old;
    if (mudou)
        limpaCaixa(chkLiberadoICMS);
    // 3.
    if (casoTransferencia()) {
        // The transfer case skips validation. Rate and base are opened for typing only in the
        // manual mode; the automatic mode leaves both fields as they are.
        if (!vImpostoEntradaAutomatico) {
            vHabilitaCheck = true;
            nota_entrada_detalhe_item_novo_icms_local::abre(DBEdit4, true);
            nota_entrada_detalhe_item_novo_icms_local::abre(DBEdit43, true);
        }
    } else if (!ValidaSituacaoTributariaICMS(sit_trib_New, false, DBEdit4, valor(Q_Categoria, "NOTA_TRANSFERENCIA_ICMS").AsFloat(), DBEdit44,
                                             chkLiberadoICMS, VarToStr(bruto(notaAberta(), "SEQUENCIAL_CATEGORIA_ENTRADA")),
                                             valor(Q_Categoria, "POSSUI_REGIME_ESPECIAL").AsFloat())) {
        // A refused CST brings the user back to the field, and Abort ends the handler before
        // anything is recomputed. In an IVA country the refusal only clears vHabilitaCheck and the
        // handler goes on.
        vHabilitaCheck = false;
        if (!paisIva()) {
            PageControl4->SetActivePage(tsICMS);
            if (DBEdit20->CanFocus())
                DBEdit20->SetFocus();
            Abort();
        }
    }
    // 4.
    HabilitaCamposDesoneracao();
    // 5.
    Variant descricao;
    U_Rotinas_BD::BuscaValorCampo(QStringLiteral("KORVEL_FIS.SITUACAO_TRIBUTARIA"), QStringLiteral("descricao"),
                                  QStringLiteral("codigo_situacao_tributaria"), descricao, Variant(sit_trib_New));
    if (emEdicao(item))
        grava(item, "DESCRICAO_SITUACAO_TRIBUTARIA", descricao);
    bool numero = false;
    const int tipo = nota_entrada_detalhe_item_novo_icms_local::tipoTributacaoDe(sit_trib_New).toInt(&numero);
    // A missing or non-numeric type becomes 0, which is not the taxed type 1. This must be set
    // before step 8, where HabilitaIcmsDestacado receives it.
    V_CodigoTipoTributacao = numero ? tipo : 0;
    // 6.
    if (texto(notaAberta(), "SITUACAO") != QLatin1String("F")) {
        if (!vHabilitaCheck)
            cbImprimeObsLivros->SetEnabled(true);
        // Moving from another type to type 1 sets the box to the opposite of vHabilitaCheck.
        // Leaving type 1, or entering a first CST, keeps the box and only applies its state to the
        // observation fields. A change within the same group does nothing.
        if (mudou && !anterior.isEmpty()) {
            const QString tipoAnterior = nota_entrada_detalhe_item_novo_icms_local::tipoTributacaoDe(anterior), tipoNovo = nota_entrada_detalhe_item_novo_icms_local::tipoTributacaoDe(sit_trib_New);
            if (tipoAnterior != QLatin1String("1") && tipoNovo == QLatin1String("1"))
                cbImprimeObsLivros->SetChecked(!vHabilitaCheck);
            else if (tipoAnterior == QLatin1String("1") && tipoNovo != QLatin1String("1"))
                cbImprimeObsLivrosClick(cbImprimeObsLivros);
        } else if (anterior.isEmpty()) {
            cbImprimeObsLivrosClick(cbImprimeObsLivros);
        }
    } else {
        cbImprimeObsLivros->SetEnabled(false);
    }
    // 7.
    if (mudou && emEdicao(item))
        grava(item, "VALOR_ICMS_DESTACADO_NFE", Variant(0));
    // 8.
    verificaSituacaoItem(false, !marcado(item, "LIBERADO_VALOR_ICMS_NFE1"), false, false, false, false, false, false, false, false);
    Valor_Unitario(DBEdit20);
    CalculaDifalMercadoria();
    HabilitaIcmsDestacado(V_CodigoTipoTributacao);
    // 9.
    if (mudou && VerificaLiminarExclusaoIcms() == 1)
        verificaSituacaoItem(false, false, false, false, true, false, !marcado(item, "LIBERADO_VALOR_PIS_NFE1"),
                             !marcado(item, "LIBERADO_VALOR_COFINS_NFE1"), false, false);
    if (mudou)
        CalculaDesoneracaoICMS();
}

void TF_Nota_Entrada_Detalhe_Item_Novo::b_STributariaClick(QObject*)
{
    // Focus goes to the field before the search so that its enter handler can record the old CST
    // while the item still holds it; the exit handler depends on that to detect the change.
    if (DBEdit20->CanFocus())
        DBEdit20->SetFocus();
    const Variant r = PesquisaSituacaoTributaria();
    if (r.IsNull() || !emEdicao(MainTable))
        return;
    grava(MainTable, "CODIGO_SITUACAO_TRIBUTARIA", r);
    // Called directly so that a code picked from the search goes through the same validation and
    // recomputation as a typed one.
    DBEdit20Exit(b_STributaria);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit4Enter(QObject*) { aliq_Old = valor(MainTable, "ICMS"); }

void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit4Exit(QObject*)
{
    Valor_Unitario(DBEdit4);
    // Must be set before the recomputation: in the transfer case step 2 takes the rate to preserve
    // from aliq_New, so a stale value there would replace the one just typed.
    aliq_New = valor(MainTable, "ICMS");
    if (aliq_New != aliq_Old)
        limpaCaixa(chkLiberadoICMS);
    verificaSituacaoItem(false, !marcado(MainTable, "LIBERADO_VALOR_ICMS_NFE1"), false, false, false, false, false, false, false, false);
    // Applied after the recomputation so that the transfer case ends with base and release box
    // usable in both modes; the rate is opened only in the manual one.
    if (casoTransferencia()) {
        if (!vImpostoEntradaAutomatico)
            nota_entrada_detalhe_item_novo_icms_local::abre(DBEdit4, true);
        nota_entrada_detalhe_item_novo_icms_local::abre(DBEdit43, true);
        chkLiberadoICMS->SetEnabled(true);
    }
    HabilitaCamposDesoneracao();
}

void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit16Enter(QObject*) { aliq_red_Old = valor(MainTable, "REDUCAO_ICMS"); }

void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit16Exit(QObject*)
{
    aliq_red_New = valor(MainTable, "REDUCAO_ICMS");
    const bool mudou = aliq_red_New != aliq_red_Old;
    if (mudou)
        limpaCaixa(chkLiberadoICMS);
    // A reduction acts on the base, so this handler lets the ICMS base be replaced, unlike the
    // exits of the CST, rate and base fields. An item marked as manually changed keeps its base.
    verificaSituacaoItem(!marcado(MainTable, "TRIBUTACAO_ALTERADA_MANUAL"), !marcado(MainTable, "LIBERADO_VALOR_ICMS_NFE1"), false, false,
                         false, false, false, false, false, false);
    if (mudou)
        CalculaDesoneracaoICMS();
}

void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit43Enter(QObject*) { base_Old = valor(MainTable, "BASE_CALCULO_ICMS"); }

void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit43Exit(QObject*)
{
    base_New = valor(MainTable, "BASE_CALCULO_ICMS");
    const bool mudou = base_New != base_Old;
    // A new base invalidates the typed ICMS, PIS and COFINS values, so their releases are dropped
    // before the recomputation reads the flags.
    if (mudou) {
        limpaCaixa(chkLiberadoICMS);
        for (auto [caixa, coluna] : {std::pair{chkLiberadoPIS, "LIBERADO_VALOR_PIS_NFE1"}, std::pair{chkLiberadoCOFINS, "LIBERADO_VALOR_COFINS_NFE1"}}) {
            // The control may not be a data-bound check box; the release is then cleared directly
            // in its column, and only if it was set.
            if (auto* c = dynamic_cast<TDBCheckBox*>(caixa))
                limpaCaixa(c);
            else if (emEdicao(MainTable) && marcado(MainTable, coluna))
                grava(MainTable, coluna, Variant(0));
        }
    }
    // The typed ICMS base is kept. PIS and COFINS are recalculated only after a real change, so
    // merely passing through the field leaves them alone.
    verificaSituacaoItem(false, !marcado(MainTable, "LIBERADO_VALOR_ICMS_NFE1"), false, false, mudou, false, mudou, mudou, false, false);
    if (emEdicao(MainTable))
        CalculaDifalMercadoria();
}

void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit44Enter(QObject*) { valor_icms_old = valor(MainTable, "VALOR_ICMS_NFE"); }

void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit44Exit(QObject*)
{
    valor_icms_new = valor(MainTable, "VALOR_ICMS_NFE");
    // A value that did not change must not overwrite a highlighted ICMS entered separately.
    if (valor_icms_new != valor_icms_old)
        atualizaValorIcmsDestacado();
}

void TF_Nota_Entrada_Detalhe_Item_Novo::edtIcmsDiferidoExit(QObject*)
{
    verificaSituacaoItem(false, !marcado(MainTable, "LIBERADO_VALOR_ICMS_NFE1"), false, false, false, false, false, false, false, false);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::Edt_ValorIcmsDestacadoNfeEnter(QObject*)
{
    Valor_Icms_Destacado_Nfe_Old = valor(MainTable, "VALOR_ICMS_DESTACADO_NFE");
}

void TF_Nota_Entrada_Detalhe_Item_Novo::Edt_ValorIcmsDestacadoNfeExit(QObject*)
{
    Valor_Icms_Destacado_Nfe_New = valor(MainTable, "VALOR_ICMS_DESTACADO_NFE");
    // The highlighted ICMS affects only PIS and COFINS, so ICMS, IPI and ISS amounts are kept, and
    // PIS or COFINS values released for typing are too.
    if (Valor_Icms_Destacado_Nfe_New != Valor_Icms_Destacado_Nfe_Old)
        verificaSituacaoItem(false, false, false, false, true, false, !marcado(MainTable, "LIBERADO_VALOR_PIS_NFE1"),
                             !marcado(MainTable, "LIBERADO_VALOR_COFINS_NFE1"), false, false);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::atualizaValorIcmsDestacado()
{
    // Being static, the flag is shared by all instances of the form. It stops the writes and the
    // recomputation below from entering this method again.
    static bool emCurso = false;
    if (emCurso || !emEdicao(MainTable) || !executaVerificaSituacao)
        return;
    detalhe::Reentrada guarda(emCurso);
    // Only the taxed type 1 copies the item's ICMS to the highlighted amount; for other types the
    // amount stays, but PIS and COFINS are still recalculated.
    if (V_CodigoTipoTributacao == 1)
        grava(MainTable, "VALOR_ICMS_DESTACADO_NFE", bruto(MainTable, "VALOR_ICMS_NFE"));
    // The PIS and COFINS bases are rebuilt only when the check returns 1. Otherwise the values are
    // recalculated on the existing bases, unless released.
    verificaSituacaoItem(false, false, false, false, VerificaLiminarExclusaoIcms() == 1, false, !marcado(MainTable, "LIBERADO_VALOR_PIS_NFE1"),
                         !marcado(MainTable, "LIBERADO_VALOR_COFINS_NFE1"), false, false);
}

// --- release boxes ------------------------------------------------------------------------------

void TF_Nota_Entrada_Detalhe_Item_Novo::chkLiberadoICMSClick(QObject* Sender)
{
    TDataSet* item = MainTable;
    if (!emEdicao(item))
        return;
    auto* caixa = dynamic_cast<TDBCheckBox*>(Sender);
    if (!caixa)
        return;
    const bool marcada = caixa->Checked();
    // Focus separates a click by the user from a SetChecked made by code, which can also arrive
    // here. Only the user's click starts a recomputation in the two ICMS branches.
    const bool peloUsuario = ActiveControl() == caixa;
    // The column is written at once, through the box's own field name, so that the calls below
    // read the new release state from the item.
    grava(item, caixa->DataField().toLatin1().constData(), Variant(marcada ? 1 : 0));
    if (caixa == chkLiberadaBaseICMS) {
        HabilitaCampoLiberado(DBEdit43, caixa);
        if (marcada && DBEdit43->CanFocus())
            DBEdit43->SetFocus();
        if (peloUsuario) {
            // A base released or locked again makes a typed tax value obsolete, so its release is
            // removed before the tax is recalculated.
            if (chkLiberadoICMS->Checked())
                chkLiberadoICMS->SetChecked(false);
            // Unticking gives the base back to the calculation, with PIS and COFINS following.
            // Ticking keeps the current base as the starting point for typing and recalculates
            // only the ICMS value.
            const bool base = !marcada;
            verificaSituacaoItem(base, true, false, false, base, false, base, base, false, false);
        }
    } else if (caixa == chkLiberadoICMS) {
        // Without a CST there is nothing to validate the value against, so the release is undone
        // and the value field becomes read-only.
        if (texto(item, "CODIGO_SITUACAO_TRIBUTARIA").isEmpty()) {
            if (caixa->Checked())
                caixa->SetChecked(false);
            nota_entrada_detalhe_item_novo_icms_local::somenteLeituraValor(DBEdit44);
        } else {
            // Read-only is lifted before validation, which receives the field and the box, so that
            // any state it sets is the final one.
            DBEdit44->SetReadOnly(false);
            ValidaSituacaoTributariaICMS(texto(item, "CODIGO_SITUACAO_TRIBUTARIA"), false, DBEdit4,
                                         valor(Q_Categoria, "NOTA_TRANSFERENCIA_ICMS").AsFloat(), DBEdit44, caixa,
                                         VarToStr(bruto(notaAberta(), "SEQUENCIAL_CATEGORIA_ENTRADA")),
                                         valor(Q_Categoria, "POSSUI_REGIME_ESPECIAL").AsFloat(), consultasDoDetalhe());
            if (caixa->Checked() && DBEdit44->CanFocus())
                DBEdit44->SetFocus();
            // When the user withdraws the release, the typed value is replaced by the calculated
            // one; the base stays.
            if (!caixa->Checked() && peloUsuario)
                verificaSituacaoItem(false, true, false, false, false, false, false, false, false, false);
        }
    } else if (caixa == chkLiberadaValorDesoneracao) {
        LiberaValorDesoneracao(marcada, peloUsuario);
    } else {
        LiberaValorTributo(caixa, marcada, peloUsuario);
    }
    // Runs last, after each branch, so that the automatic mode's settings are applied over the
    // field states set above.
    ConfiguraImpostoEntradaAutomatico();
}

// --- observation in the fiscal books ------------------------------------------------------------

void TF_Nota_Entrada_Detalhe_Item_Novo::habilitaObservacaoLivros(bool habilita)
{
    // Turning the observation off both locks its fields and erases what they held, so nothing
    // hidden remains to be printed. Turning it on only opens them.
    for (TControl* c : std::initializer_list<TControl*>{edtObsCst, edtObsAliquota, edtObsReducao, edtObsBase, edtObsValor, b_ObsCst}) {
        c->SetEnabled(habilita);
        c->SetColor(habilita ? clWindow() : clMenu());
    }
    if (habilita)
        return;
    TDataSet* item = MainTable;
    if (!emEdicao(item))
        return;
    grava(item, "DESC_CST_OBS_ICMS", Variant(QString()));
    for (const char* c : {"IMPRIME_OBS_ALIQUOTA_ICMS", "IMPRIME_OBS_VALOR_ICMS", "IMPRIME_OBS_BASE_CALCULO_ICMS", "IMPRIME_OBS_ALIQUOTA_REDUCAO",
                          "IMPRIME_OBS_LIVROS"})
        grava(item, c, Variant(0));
    grava(item, "IMPRIME_OBS_CST_ICMS_NOTA", Variant());
}

void TF_Nota_Entrada_Detalhe_Item_Novo::cbImprimeObsLivrosClick(QObject*)
{
    // While the form is not visible the click is ignored; otherwise an unticked box changed during
    // loading would erase the item's observation data.
    if (isVisible())
        habilitaObservacaoLivros(cbImprimeObsLivros->Checked());
}

void TF_Nota_Entrada_Detalhe_Item_Novo::b_ObsCstClick(QObject*)
{
    if (edtObsCst->CanFocus())
        edtObsCst->SetFocus();
    const Variant r = PesquisaSituacaoTributaria();
    if (r.IsNull() || !emEdicao(MainTable))
        return;
    grava(MainTable, "IMPRIME_OBS_CST_ICMS_NOTA", r);
    // Writing the column by code does not look up the description, so the exit handler is called
    // to do it.
    edtObsCstExit(b_ObsCst);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::edtObsCstExit(QObject*)
{
    if (!emEdicao(MainTable))
        return;
    // The old description is removed first, so an empty or unknown code cannot keep the text of
    // the previous one. With an empty code, Abort then ends the handler before the lookup.
    grava(MainTable, "DESC_CST_OBS_ICMS", Variant());
    const QString cst = texto(MainTable, "IMPRIME_OBS_CST_ICMS_NOTA");
    if (cst.isEmpty())
        Abort();
    Variant descricao;
    U_Rotinas_BD::BuscaValorCampo(QStringLiteral("KORVEL_FIS.SITUACAO_TRIBUTARIA"), QStringLiteral("descricao"),
                                  QStringLiteral("codigo_situacao_tributaria"), descricao, Variant(cst));
    grava(MainTable, "DESC_CST_OBS_ICMS", descricao);
}

} // namespace korvel::invoices
