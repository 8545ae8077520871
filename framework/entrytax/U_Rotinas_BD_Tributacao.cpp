/*
 * Computes the ICMS of an incoming invoice item and supports the screens that edit it.
 * CalculaICMSItemEntrada first gives the item its share of the invoice's discount and expenses,
 * lets AjustaRateioDescontoDespesa settle the rounding remainder if asked, and then derives the
 * base and the tax from those shares. The amounts are worked out in long double and rounded at
 * fixed points, so the order of the steps affects the cents. The other routines enable or clear a
 * deferral field and look up an operation by nature and tax value.
 */
#include "framework/entrytax/U_Rotinas_BD_Tributacao.h"

#include "framework/core/U_Rotinas_BD.h"
#include "platform/data/db.h"
#include "platform/data/query.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"

#include <cmath>
#include <memory>

namespace U_Rotinas_BD {

using namespace korvel;

namespace {

// Country whose ICMS is included in the price: the value is taken out of the base.
constexpr double kPaisImpostoIncluso = 5860;

// To the nearest unit of the given decimal place, ties to even, in extended precision.
long double Arredonda(long double valor, int casas)
{
    // With two places, 0.125 becomes 12.5, rounds to 12 and gives 0.12, while 0.375 becomes 37.5
    // and gives 0.38. The ties follow the default floating-point rounding mode.
    const long double potencia = std::pow(10.0L, casas);
    return std::nearbyint(valor * potencia) / potencia;
}

// The item's share of an invoice amount by its gross value. An invoice without total has nothing
// to apportion by: the share is 0 rather than a division by zero.
long double Rateio(long double bruto, long double totalNota, long double valorNota)
{
    if (totalNota == 0)
        return 0;
    // A gross value of 50 in an invoice of 200 is 25 percent, so a discount of 30 gives this item
    // 7.50.
    return Arredonda(bruto * 100 / totalNota * valorNota / 100, 2);
}

std::unique_ptr<TQuery> NovaConsulta()
{
    auto q = std::make_unique<TQuery>(nullptr);
    q->SetDatabaseName(QStringLiteral("Data_Base"));
    return q;
}

// Decimals of the price-included computation: none for invoices in the national currency.
int CasasDecimaisNota(double sequencialNota)
{
    Variant moeda, indice;
    BuscaConfiguracao(QStringLiteral("moeda_nacional"), moeda);
    BuscaValorCampo(QStringLiteral("KORVEL_MAT.nota_entrada"), QStringLiteral("codigo_indice"),
                    QStringLiteral("sequencial_nota_entrada"), indice, Variant(sequencialNota));
    return indice == moeda ? 0 : 2;
}

} // namespace

// Aliquota, Reducao and Base are both input and output. The three pointers in Dados must be set,
// since they are dereferenced at once, and both shares are cleared even when the invoice has
// nothing to apportion.
void CalculaICMSItemEntrada(double& Aliquota, double& Reducao, double& Base, const DadosICMSItemEntrada& Dados)
{
    double& valor = *Dados.ValorICMS;
    double& despesas = *Dados.DespesasRateio;
    double& desconto = *Dados.DescontoRateio;
    desconto = 0;
    despesas = 0;

    // The item's own discount is added back, so an item of 90 after a discount of 10 takes its
    // share by 100.
    const long double bruto = static_cast<long double>(Dados.ValorMercadoria) + Dados.DescontoItem.AsFloat();
    if (Dados.DescontoNota > 0)
        desconto = double(Rateio(bruto, Dados.TotalNota, Dados.DescontoNota));
    if (Dados.DespesasNota > 0)
        despesas = double(Rateio(bruto, Dados.TotalNota, Dados.DespesasNota));
    // Needs both shares already computed, because it compares them with the invoice's amounts, and
    // must precede the base, which uses them.
    if (Dados.AjustaRateio == 1)
        AjustaRateioDescontoDespesa(desconto, despesas, double(bruto), Dados.DescontoNota, Dados.DespesasNota,
                                    Dados.SequencialItem, Dados.SequencialNota);

    // Gross 100 plus expenses 5 minus discount 10 gives 95; a Reducao of 20 takes off 19 and
    // leaves a Base of 76. ValorPauta replaces the gross value only when it is positive and
    // ModalidadeICMS is 1.
    auto calculaBase = [&] {
        const long double v = Dados.ModalidadeICMS == 1 && Dados.ValorPauta > 0 ? static_cast<long double>(Dados.ValorPauta) : bruto;
        long double s = v + Dados.IPIBase + despesas + Dados.Frete;
        if (Dados.IgnoraDesconto != 1)
            s -= desconto;
        const long double reducao = Arredonda(s * Reducao / 100, 2);
        Base = double(Arredonda(s - reducao, 2));
    };

    if (Dados.TipoTributacao == 1 || Dados.Transferencia != 0) {
        // Here the Base received is used as it stands, and the tax is computed whatever
        // CalculaValor says.
        if (Dados.TipoTributacao != 1 && Dados.Transferencia == 1) {
            valor = double(Arredonda(static_cast<long double>(Base) * Aliquota / 100, 2));
        } else {
            // A base already filled in is kept unless AtualizaBase asks for a new one.
            if ((Base == 0 || Dados.AtualizaBase == 1) && bruto > 0)
                calculaBase();
            // Leaves ValorICMS untouched and also skips the deferral below, which would otherwise
            // reduce an earlier value again.
            if (Dados.CalculaValor != 1)
                return;
            Variant pais;
            BuscaConfiguracao(QStringLiteral("codigo_pais_empresa"), pais);
            if (pais.IsNull() || pais.AsFloat() != kPaisImpostoIncluso) {
                valor = double(Arredonda(static_cast<long double>(Base) * Aliquota / 100, 2));
            } else {
                const int casas = CasasDecimaisNota(Dados.SequencialNota);
                const long double base = Arredonda(Base, casas);
                // Takes the tax out of a price that includes it: a base of 110 at 10 percent is
                // divided by 11, which gives a tax of 10 and leaves a Base of 100. A zero rate is
                // handled apart because it would be a divisor.
                const long double icms = Aliquota == 0 ? 0.0L : Arredonda(base / ((100 + static_cast<long double>(Aliquota)) / Aliquota), casas);
                valor = double(icms);
                Base = double(base - icms);
            }
        }
        // Takes off the deferred part: a tax of 80 with PercentualDiferimento 25 becomes 60.
        valor = double(static_cast<long double>(valor) * (1 - static_cast<long double>(Dados.PercentualDiferimento) / 100));
    } else {
        Aliquota = 0;
        // Cleared before calculaBase, which reads this same variable, so the base comes out
        // without reduction.
        Reducao = 0;
        if (Base == 0 || Dados.AtualizaBase == 1)
            calculaBase();
        if (Dados.CalculaValor == 1)
            valor = 0;
    }
}

// Rounded shares may not add up to the invoice's amount: a discount of 10.00 over three equal
// items gives 3.33 each, 9.99 in all. The missing 0.01 goes to the item of highest value, which
// ends with 3.34. The other items' shares are read from the database, so they must be stored there
// before that item is computed.
void AjustaRateioDescontoDespesa(double& DescontoRateio, double& DespesasRateio, double ValorBruto, double DescontoNota,
                                 double DespesasNota, double SequencialItem, double SequencialNota)
{
    auto outros = NovaConsulta();
    outros->SQL().Add(QStringLiteral("SELECT COUNT(*) QUANTIDADE,"));
    outros->SQL().Add(QStringLiteral("       NVL(SUM(I.DESCONTO_NOTA), 0) DESCONTO_NOTA,"));
    outros->SQL().Add(QStringLiteral("       NVL(SUM(I.DESPESAS_ACESSORIAS), 0) DESPESAS_ACESSORIAS"));
    outros->SQL().Add(QStringLiteral("  FROM KORVEL_MAT.ITEM_ENTRADA I, KORVEL_MAT.NOTA_ENTRADA N"));
    outros->SQL().Add(QStringLiteral(" WHERE N.SEQUENCIAL_NOTA_ENTRADA = I.SEQUENCIAL_NOTA_ENTRADA"));
    outros->SQL().Add(QStringLiteral("   AND I.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA"));
    outros->SQL().Add(QStringLiteral("   AND I.SEQUENCIAL_ITEM_ENTRADA <> :SEQUENCIAL_ITEM_ENTRADA"));
    outros->ParamByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"))->SetAsFloat(SequencialNota);
    outros->ParamByName(QStringLiteral("SEQUENCIAL_ITEM_ENTRADA"))->SetAsFloat(SequencialItem);
    outros->Open();
    if (outros->FieldByName(QStringLiteral("QUANTIDADE"))->AsInteger() == 0 || (DescontoNota <= 0 && DespesasNota <= 0))
        return;
    const double diferencaDesconto = DescontoNota - (outros->FieldByName(QStringLiteral("DESCONTO_NOTA"))->AsFloat() + DescontoRateio);
    const double diferencaDespesas = DespesasNota - (outros->FieldByName(QStringLiteral("DESPESAS_ACESSORIAS"))->AsFloat() + DespesasRateio);
    if (diferencaDesconto == 0 && diferencaDespesas == 0)
        return;

    // The item of highest value; among equal values the first the database returns.
    auto maior = NovaConsulta();
    maior->SQL().Add(QStringLiteral("SELECT I.SEQUENCIAL_ITEM_ENTRADA"));
    maior->SQL().Add(QStringLiteral("  FROM KORVEL_MAT.ITEM_ENTRADA I"));
    maior->SQL().Add(QStringLiteral(" WHERE I.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA"));
    maior->SQL().Add(QStringLiteral("   AND I.VALOR_TOTAL = (SELECT MAX(M.VALOR_TOTAL)"));
    maior->SQL().Add(QStringLiteral("                          FROM KORVEL_MAT.ITEM_ENTRADA M"));
    maior->SQL().Add(QStringLiteral("                         WHERE M.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA)"));
    maior->ParamByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"))->SetAsFloat(SequencialNota);
    maior->Open();
    // When the item being computed is not the chosen one, its shares stay as they are.
    if (!maior->IsEmpty() && maior->Fields(0)->AsFloat() == SequencialItem) {
        DescontoRateio += diferencaDesconto;
        DespesasRateio += diferencaDespesas;
    }
}

// Flag -1 with a code looks the indicator up in the tax situation; otherwise Flag itself decides.
// Only 1 enables the control, so -1 with an empty code disables it.
void HabilitaCampoDiferimento(const QString& Codigo, ui::TControl* Edit, int Flag)
{
    if (Flag == -1 && !Codigo.isEmpty()) {
        Variant diferimento;
        BuscaValorCampo(QStringLiteral("KORVEL_FIS.Situacao_Tributaria"), QStringLiteral("diferimento"),
                        QStringLiteral("codigo_situacao_tributaria"), diferimento, Variant(Codigo));
        if (diferimento.IsNull())
            throw VariantError(QStringLiteral("Could not convert variant of type (Null) into type (Integer)"));
        Flag = int(diferimento.AsInteger());
    }
    if (Flag == 1) {
        Edit->SetEnabled(true);
        Edit->SetColor(ui::clWindow());
        return;
    }
    Edit->SetEnabled(false);
    // Disabling also writes 0 to the bound field, so no earlier value stays in the record behind a
    // control the user cannot edit.
    if (auto* dados = dynamic_cast<ui::TDBControlBinding*>(Edit))
        if (TField* campo = dados->Field())
            campo->SetAsFloat(0);
    Edit->SetColor(ui::clMenu());
}

// A ValorImposto of 0 reads operacao_st_dief_sem and any other value operacao_st_dief. When no
// nature has both the code and one of the listed types, the result is a default Variant.
Variant BuscaOperacaoSTDief(const QString& Tipos, Variant& Resultado, double ValorImposto, const QString& CodigoNatureza)
{
    auto q = NovaConsulta();
    q->SQL().Add(QStringLiteral("SELECT CASE WHEN :p_valorImposto = 0 THEN operacao_st_dief_sem ELSE operacao_st_dief END OPERACAO"));
    q->SQL().Add(QStringLiteral("  FROM KORVEL_MAT.natureza_operacao"));
    // The list of nature types is written by the calling code, never typed by a user.
    q->SQL().Add(QStringLiteral(" WHERE tipo_natureza IN (") + Tipos + QStringLiteral(")"));
    q->SQL().Add(QStringLiteral("   AND codigo_natureza_operacao = :p_codigo_natureza"));
    q->ParamByName(QStringLiteral("p_valorImposto"))->SetAsFloat(ValorImposto);
    q->ParamByName(QStringLiteral("p_codigo_natureza"))->SetAsString(CodigoNatureza);
    q->Open();
    Resultado = q->IsEmpty() ? Variant() : q->Fields(0)->Value();
    return Resultado;
}

} // namespace U_Rotinas_BD
