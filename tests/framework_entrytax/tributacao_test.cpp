// The ICMS routines of incoming-invoice items as the item editor and the invoice form call them,
// on the module attached to a fresh KORVEL database.
#include "framework/entrytax/U_Rotinas_BD_Tributacao.h"

#include "module_fixture.h"
#include "platform/data/memtable.h"
#include "platform/oracle/engine.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/forms.h"

#include <optional>

using namespace korvel;
using namespace U_Rotinas_BD;

namespace {

class Tributacao : public korvel::test::ModuleFixture {
protected:
    // Attach and the base SetUp come first because Configura already runs SQL through the session.
    // A test that needs another country or currency calls Configura again.
    void SetUp() override
    {
        ModuleFixture::SetUp();
        Attach();
        Configura(1058, 1);
    }
    // Empties the table before inserting, so one configuration row is left however often a test
    // calls it. Without the delete, a loop over countries would pile up contradictory rows.
    void Configura(std::optional<int> pais, int moeda)
    {
        session->execute("DELETE FROM KORVEL.CONFIG_KORVEL");
        // With no country given the Variant stays empty and a null is stored, which is a separate
        // case from a country with another code.
        Variant codigoPais;
        if (pais)
            codigoPais = Variant(*pais);
        session->execute("INSERT INTO KORVEL.CONFIG_KORVEL (CODIGO_PAIS_EMPRESA, MOEDA_NACIONAL) VALUES (:p, :m)",
                         {{"p", codigoPais}, {"m", moeda}});
    }
    void Nota(double nota, int indice)
    {
        session->execute("INSERT INTO KORVEL_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, CODIGO_INDICE) VALUES (:s, 1, :i)",
                         {{"s", nota}, {"i", indice}});
    }
    // VALOR_MERCADORIA is fixed at 100, so a test chooses the highest item of an invoice through
    // valorTotal alone.
    void Item(double item, double nota, double valorTotal, double desconto, double despesas)
    {
        session->execute("INSERT INTO KORVEL_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, VALOR_MERCADORIA,"
                         " VALOR_TOTAL, DESCONTO_NOTA, DESPESAS_ACESSORIAS) VALUES (:i, :n, 100, :t, :d, :e)",
                         {{"i", item}, {"n", nota}, {"t", valorTotal}, {"d", desconto}, {"e", despesas}});
    }
};

// What the caller has before the call and what it gets back.
struct Resultado {
    // Calcula and the expected values in the tables fill this struct by position. Since its
    // members are all doubles, reordering them would swap numbers without a compile error.
    double aliquota, reducao, base, valor, despesas, desconto;
};

// Rate, reduction and base are changed in place by the routine, so they are copied into the result
// first. The two shares start at -1, which no case expects: a share that is never written then
// fails instead of passing as 0. valorAntes does the same job for the tax value.
Resultado Calcula(double aliquota, double reducao, double base, DadosICMSItemEntrada d, double valorAntes = 0)
{
    Resultado r{aliquota, reducao, base, valorAntes, -1, -1};
    // These pointers lead into the local r. They are stored in the by-value copy of d, so the
    // caller's struct never keeps an address that dies with this call.
    d.ValorICMS = &r.valor;
    d.DespesasRateio = &r.despesas;
    d.DescontoRateio = &r.desconto;
    CalculaICMSItemEntrada(r.aliquota, r.reducao, r.base, d);
    return r;
}

// A taxed item that makes up the whole invoice, because TotalNota equals the goods value. A case
// that wants a partial share has to set a larger TotalNota.
DadosICMSItemEntrada Tributado(double mercadoria)
{
    DadosICMSItemEntrada d;
    d.TipoTributacao = 1;
    d.CalculaValor = 1;
    d.ValorMercadoria = mercadoria;
    d.TotalNota = mercadoria;
    d.DescontoItem = Variant();
    return d;
}

TEST_F(Tributacao, BaseValueAndSharesOfAnItem)
{
    struct Caso {
        const char* nome;
        double aliquota, reducao, base;
        DadosICMSItemEntrada dados;
        double valorAntes;
        Resultado esperado;
    };
    // Edits a copy and hands it back, so a table row states only what differs from Tributado.
    auto com = [](DadosICMSItemEntrada d, auto f) { f(d); return d; };
    // First row: gross 900 + 100 = 1000, discount share 50 * 1000 / 2000 = 25, base 975, tax at
    // 18% 175.50. Second row: expenses share 30 * 500 / 1000 = 15, base 500 + 15 + 20 + 50 = 585,
    // tax at 12% 70.20.
    const Caso casos[] = {
        {"discount share of the gross value", 18, 0, 0,
         com(Tributado(900), [](auto& d) { d.DescontoItem = Variant(100.0); d.TotalNota = 2000; d.DescontoNota = 50; }), 0,
         {18, 0, 975, 175.5, 0, 25}},
        {"expenses share, freight and IPI add to the base", 12, 0, 0,
         com(Tributado(500), [](auto& d) { d.TotalNota = 1000; d.DespesasNota = 30; d.Frete = 20; d.IPIBase = 50; }), 0,
         {12, 0, 585, 70.2, 15, 0}},
        {"a base already set is kept; only the value is recomputed", 18, 0, 500,
         Tributado(1000), 0, {18, 0, 500, 90, 0, 0}},
        {"update-base recomputes it", 18, 0, 500,
         com(Tributado(1000), [](auto& d) { d.AtualizaBase = 1; }), 0, {18, 0, 1000, 180, 0, 0}},
        {"deferral takes half of the value", 18, 0, 1000,
         com(Tributado(1000), [](auto& d) { d.PercentualDiferimento = 50; }), 0, {18, 0, 1000, 90, 0, 0}},
        {"base reduction", 18, 10, 0, Tributado(1000), 0, {18, 10, 900, 162, 0, 0}},
        {"reduction amount rounded half to even", 10, 12.5, 0, Tributado(1), 0, {10, 12.5, 0.88, 0.09, 0, 0}},
        {"tax-table base of modality 1", 18, 0, 0,
         com(Tributado(1000), [](auto& d) { d.ModalidadeICMS = 1; d.ValorPauta = 1200; }), 0, {18, 0, 1200, 216, 0, 0}},
        {"tax-table modality without a table value uses the gross value", 18, 0, 0,
         com(Tributado(1000), [](auto& d) { d.ModalidadeICMS = 1; }), 0, {18, 0, 1000, 180, 0, 0}},
        {"ignore-discount keeps the discount out of the base", 18, 0, 0,
         com(Tributado(1000), [](auto& d) { d.TotalNota = 2000; d.DescontoNota = 100; d.IgnoraDesconto = 1; }), 0,
         {18, 0, 1000, 180, 0, 50}},
        {"share of one cent and a half rounds to even", 0, 0, 0,
         com(Tributado(1), [](auto& d) { d.TotalNota = 8; d.DescontoNota = 1; d.DespesasNota = 3; }), 0,
         {0, 0, 1.26, 0, 0.38, 0.12}},
        {"zero invoice total: shares are 0, not a division by zero", 18, 0, 0,
         com(Tributado(100), [](auto& d) { d.TotalNota = 0; d.DescontoNota = 50; d.DespesasNota = 20; }), 0,
         {18, 0, 100, 18, 0, 0}},
        {"zero total without discount or expenses", 18, 0, 0,
         com(Tributado(100), [](auto& d) { d.TotalNota = 0; }), 0, {18, 0, 100, 18, 0, 0}},
        {"without the compute flag the value is left alone", 18, 0, 0,
         com(Tributado(1000), [](auto& d) { d.CalculaValor = 0; d.PercentualDiferimento = 50; }), 7.77,
         {18, 0, 1000, 7.77, 0, 0}},
        {"taxed item without gross value keeps a zero base", 18, 0, 0, Tributado(0), 0, {18, 0, 0, 0, 0, 0}},
        {"transfer of an untaxed type: value from the given base, deferral applied", 12, 0, 400,
         com(Tributado(1000), [](auto& d) { d.TipoTributacao = 2; d.Transferencia = 1; d.CalculaValor = 0; d.PercentualDiferimento = 25; }), 0,
         {12, 0, 400, 36, 0, 0}},
        {"transfer without a base: no base is computed", 12, 0, 0,
         com(Tributado(1000), [](auto& d) { d.TipoTributacao = 2; d.Transferencia = 1; }), 5, {12, 0, 0, 0, 0, 0}},
        {"untaxed item: rate and reduction 0, value 0, still a base", 18, 10, 0,
         com(Tributado(1000), [](auto& d) { d.TipoTributacao = 3; d.Frete = 10; }), 99, {0, 0, 1010, 0, 0, 0}},
        {"untaxed item keeps a base it had", 18, 10, 300,
         com(Tributado(1000), [](auto& d) { d.TipoTributacao = 3; }), 99, {0, 0, 300, 0, 0, 0}},
        {"untaxed item without the compute flag keeps its value", 18, 0, 0,
         com(Tributado(1000), [](auto& d) { d.TipoTributacao = 3; d.CalculaValor = 0; }), 99, {0, 0, 1000, 99, 0, 0}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const Resultado r = Calcula(c.aliquota, c.reducao, c.base, c.dados, c.valorAntes);
        // Untaxed rows come in with rate 18 and must leave with 0. The transfers are of an untaxed
        // type too, yet keep their rate of 12.
        EXPECT_DOUBLE_EQ(r.aliquota, c.esperado.aliquota);
        EXPECT_DOUBLE_EQ(r.reducao, c.esperado.reducao);
        // Half-to-even shows in the base: 12.5% of 1 is 0.125, rounded down to 0.12, which leaves
        // 0.88. With shares of 1/8 and 3/8 the base is 1 + 0.38 - 0.12 = 1.26.
        EXPECT_DOUBLE_EQ(r.base, c.esperado.base);
        // In the transfer with a base, 12% of 400 is 48 and the 25% deferral leaves 36, although
        // CalculaValor is 0. Outside transfers a flag of 0 keeps the caller's 7.77 or 99.
        EXPECT_DOUBLE_EQ(r.valor, c.esperado.valor);
        EXPECT_DOUBLE_EQ(r.despesas, c.esperado.despesas);
        // The share is reported even when the base ignores it: the ignore-discount row returns 100
        // * 1000 / 2000 = 50 beside a base of 1000.
        EXPECT_DOUBLE_EQ(r.desconto, c.esperado.desconto);
    }
}

// When the price includes the tax, the base is divided by one plus the rate: 110 / 1.10 = 100, and
// the 10 taken out is the tax. Otherwise the tax is 10% of 110 = 11 and the base stays at 110.
TEST_F(Tributacao, PriceIncludedCountryTakesTheTaxOutOfTheBase)
{
    Nota(1, 1);  // national currency
    Nota(2, 7);  // another index
    struct Caso {
        const char* nome;
        std::optional<int> pais;
        double nota, aliquota, base, deferral;
        // 100.5 / 1.1 is 91.3636, with 9.1364 of tax. In the national currency both round to whole
        // units, 91 and 9, which add up to 100 rather than 100.5. At two places, 91.36 and 9.14
        // still add up to the price.
        double valor, baseFinal;
    } casos[] = {
        {"national currency", 5860, 1, 10, 110, 0, 10, 100},
        {"national currency rounds to units, ties to even", 5860, 1, 10, 100.5, 0, 9, 91},
        {"another currency keeps 2 places", 5860, 2, 10, 100.5, 0, 9.14, 91.36},
        {"rate 0", 5860, 1, 0, 110, 0, 0, 110},
        {"deferral after the price-included value", 5860, 1, 10, 110, 50, 5, 100},
        {"another country", 1058, 1, 10, 110, 0, 11, 110},
        {"no country configured", std::nullopt, 1, 10, 110, 0, 11, 110},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Configura(c.pais, 1);
        // The 110 does not reach the base: each row brings its own, and a base already set is kept
        // unless AtualizaBase asks otherwise. The 100.5 rows depend on this.
        DadosICMSItemEntrada d = Tributado(110);
        d.SequencialNota = c.nota;
        // Deferral cuts the tax alone: 10 becomes 5, while the base stays at 100.
        d.PercentualDiferimento = c.deferral;
        const Resultado r = Calcula(c.aliquota, 0, c.base, d);
        EXPECT_NEAR(r.valor, c.valor, 1e-9);
        EXPECT_NEAR(r.base, c.baseFinal, 1e-9);
    }
}

TEST_F(Tributacao, HighestValueItemAbsorbsTheRoundingDifferences)
{
    // Three items of 100 share a discount of 1.00 and expenses of 2.00: 0.33 and 0.67 each.
    Nota(10, 1);
    // Three rounded shares add up to 0.99 and 2.01, so the discount is one cent short and the
    // expenses one cent over. Item 102 must therefore end with 0.34 and 0.66.
    Item(101, 10, 100, 0.33, 0.67);
    Item(102, 10, 101, 0, 0);  // the highest stored value
    Item(103, 10, 99, 0.33, 0.67);
    struct Caso {
        const char* nome;
        double item, descontoNota, despesasNota;
        double desconto, despesas;
    } casos[] = {
        {"highest item takes the differences", 102, 1.00, 2.00, 0.34, 0.66},
        {"another item keeps its shares", 101, 1.00, 2.00, 0.33, 0.67},
        {"nothing to apportion", 102, 0, 0, 0.33, 0.67},
        {"no difference left", 102, 0.99, 2.01, 0.33, 0.67},
    };
    // With totals of 0 the shares must stay as they are; taking the other items' 0.66 from a
    // discount of 0 would give -0.66. Totals of 0.99 and 2.01 already match the shares.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Both are read and overwritten by the call, so they start afresh for each case.
        double desconto = 0.33, despesas = 0.67;
        AjustaRateioDescontoDespesa(desconto, despesas, 100, c.descontoNota, c.despesasNota, c.item, 10);
        EXPECT_NEAR(desconto, c.desconto, 1e-9);
        EXPECT_NEAR(despesas, c.despesas, 1e-9);
    }
    // An invoice with only this item has nothing to adjust.
    Nota(20, 1);
    // Adjusting to the totals 1 and 2 would give 1.00 and 2.00, so unchanged shares prove that a
    // lone item is skipped.
    Item(201, 20, 100, 0, 0);
    double desconto = 0.33, despesas = 0.67;
    AjustaRateioDescontoDespesa(desconto, despesas, 100, 1, 2, 201, 20);
    EXPECT_DOUBLE_EQ(desconto, 0.33);
    EXPECT_DOUBLE_EQ(despesas, 0.67);

    // Through the item calculation: the adjusted shares are the ones in the base.
    DadosICMSItemEntrada d = Tributado(100);
    // 100 of 300 gives shares of 0.33 and 0.67, adjusted to 0.34 and 0.66. The base is 100 + 0.66
    // - 0.34 = 100.32, and 10% of it rounds to 10.03.
    d.TotalNota = 300;
    d.DescontoNota = 1;
    d.DespesasNota = 2;
    d.AjustaRateio = 1;
    // Item and invoice must name rows inserted above, because the adjustment compares stored
    // items.
    d.SequencialItem = 102;
    d.SequencialNota = 10;
    const Resultado r = Calcula(10, 0, 0, d);
    EXPECT_NEAR(r.desconto, 0.34, 1e-9);
    EXPECT_NEAR(r.despesas, 0.66, 1e-9);
    EXPECT_NEAR(r.base, 100.32, 1e-9);
    EXPECT_NEAR(r.valor, 10.03, 1e-9);
}

TEST_F(Tributacao, DeferralFieldFollowsTheTaxSituation)
{
    session->execute("INSERT INTO KORVEL_FIS.SITUACAO_TRIBUTARIA (CODIGO_SITUACAO_TRIBUTARIA, DIFERIMENTO) VALUES ('051', 1)");
    session->execute("INSERT INTO KORVEL_FIS.SITUACAO_TRIBUTARIA (CODIGO_SITUACAO_TRIBUTARIA, DIFERIMENTO) VALUES ('000', 0)");
    TRxMemoryData Q_Item;
    Q_Item.AddFieldDef("ICMS_DIFERIDO", ftFloat);
    Q_Item.Open();
    Q_Item.Append();
    TDataSource DS_Item;
    DS_Item.SetDataSet(&Q_Item);
    // Declared after the dataset and the data source, so the form is destroyed before the objects
    // its edit is bound to.
    ui::TForm form;
    auto* cxDBICMS_Diferido = new ui::TcxDBCurrencyEdit(&form);
    cxDBICMS_Diferido->SetDataSource(&DS_Item);
    cxDBICMS_Diferido->SetDataField("ICMS_DIFERIDO");
    // A flag of 1 enables and 0 disables whatever the code says: '000' with 1 is enabled, '051'
    // with 0 is not. With -1 the DIFERIMENTO column of the code decides, and an empty code counts
    // as no deferral.
    struct Caso {
        const char* codigo;
        int flag;
        bool habilitado;
    } casos[] = {
        {"", 1, true}, {"", 0, false}, {"051", -1, true}, {"000", -1, false}, {"", -1, false}, {"000", 1, true}, {"051", 0, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.codigo) + " " + std::to_string(c.flag));
        // Set again on each pass, because a disabling case clears the field to 0 and the next one
        // could not show that 33.3 is kept.
        Q_Item.FieldByName("ICMS_DIFERIDO")->SetAsFloat(33.3);
        HabilitaCampoDiferimento(QString::fromUtf8(c.codigo), cxDBICMS_Diferido, c.flag);
        EXPECT_EQ(cxDBICMS_Diferido->Enabled(), c.habilitado);
        EXPECT_EQ(cxDBICMS_Diferido->Color(), c.habilitado ? ui::clWindow() : ui::clMenu());
        EXPECT_DOUBLE_EQ(Q_Item.FieldByName("ICMS_DIFERIDO")->AsFloat(), c.habilitado ? 33.3 : 0.0);
    }
    // A code the tax-situation table does not know cannot be converted.
    EXPECT_THROW(HabilitaCampoDiferimento("999", cxDBICMS_Diferido, -1), std::exception);
}

TEST_F(Tributacao, DiefOperationOfANatureByTaxValue)
{
    session->execute("INSERT INTO KORVEL_MAT.NATUREZA_OPERACAO (CODIGO_NATUREZA_OPERACAO, NOME, TIPO_NATUREZA, OPERACAO_ST_DIEF, OPERACAO_ST_DIEF_SEM)"
                     " VALUES ('1102', 'Compra para comercialização', 'DE', '11', '12')");
    session->execute("INSERT INTO KORVEL_MAT.NATUREZA_OPERACAO (CODIGO_NATUREZA_OPERACAO, NOME, TIPO_NATUREZA, OPERACAO_ST_DIEF, OPERACAO_ST_DIEF_SEM)"
                     " VALUES ('2102', 'Compra de fora do estado', 'FE', '21', NULL)");
    session->execute("INSERT INTO KORVEL_MAT.NATUREZA_OPERACAO (CODIGO_NATUREZA_OPERACAO, NOME, TIPO_NATUREZA, OPERACAO_ST_DIEF, OPERACAO_ST_DIEF_SEM)"
                     " VALUES ('5102', 'Venda', 'DS', '51', '52')");
    // A tax of 0 picks OPERACAO_ST_DIEF_SEM and a nonzero one, even -1, picks OPERACAO_ST_DIEF.
    // Null comes from three causes: the chosen column is null (2102), the type is not in the list
    // (5102), or the nature does not exist (9999).
    struct Caso {
        const char* natureza;
        double imposto;
        std::optional<QString> esperado;
    } casos[] = {
        {"1102", 0, "12"}, {"1102", 180, "11"}, {"1102", -1, "11"}, {"2102", 50, "21"},
        {"2102", 0, std::nullopt}, {"5102", 10, std::nullopt}, {"9999", 10, std::nullopt},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.natureza) + " " + std::to_string(c.imposto));
        // A leftover text in the output shows that a search without result overwrites it with null
        // instead of leaving it alone.
        Variant resultado = Variant(QStringLiteral("antes"));
        const Variant v = BuscaOperacaoSTDief("'DE','FE'", resultado, c.imposto, QString::fromUtf8(c.natureza));
        EXPECT_EQ(v, resultado);
        if (c.esperado)
            EXPECT_EQ(resultado.AsString(), *c.esperado);
        else
            EXPECT_TRUE(resultado.IsNull()) << resultado.AsString().toStdString();
    }
}

} // namespace
