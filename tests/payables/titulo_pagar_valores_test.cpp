// The payable detail form's net value as of today, worked out by hand for weekdays, weekends,
// discounts, abatement and boleto fee; the charges derived from their percentages; a new title's
// amounts in the national and in a foreign currency; and the exchange closing panel.
#include "payables_fixture.h"

#include "platform/ui/dispatch.h"

using namespace korvel;
using namespace korvel::payables;
using namespace korvel::ui;

namespace {

using Valores = korvel::test::PayablesFixture;

// Days of January 2026 as dates: Thursday the 15th is the demo's day.
constexpr TDateTime kSabado = 46039, kDomingo = 46040, kSegunda = 46041, kTerca = 46042, kQuinta = 46037;

TEST_F(Valores, TheNetValueOfTheDayByHand)
{
    struct Caso {
        const char* nome;
        TDateTime hoje;
        double valor, abatimento, multa, mora, juros, desconto;
        const char* tipo;
        double dataDesconto, descontoDiario, taxa, vencimento;
        bool baixado;
        double esperado;
    };
    const Caso casos[] = {
        // Monday after a Saturday due date: not late yet.
        {"monday, due saturday", kSegunda, 1000, 0, 10, 1, 0, 0, "$", 0, 0, 0, kSabado, false, 1000},
        // Tuesday: fine 10 and three days of 1 since Saturday.
        {"tuesday, due saturday", kTerca, 1000, 0, 10, 1, 0, 0, "$", 0, 0, 0, kSabado, false, 1013},
        // Sunday after a Saturday due date: fine and one day.
        {"sunday, due saturday", kDomingo, 1000, 0, 10, 1, 0, 0, "$", 0, 0, 0, kSabado, false, 1011},
        {"settled", kTerca, 1000, 0, 10, 1, 5, 0, "$", 0, 0, 0, kSabado, true, 0},
        // 5 % of 200 until today.
        {"percent discount today", kQuinta, 200, 0, 0, 0, 0, 5, "%", kQuinta, 0, 0, kQuinta + 10, false, 190},
        {"percent discount until yesterday", kQuinta, 200, 0, 0, 0, 0, 5, "%", kQuinta - 1, 0, 0, kQuinta + 10, false, 200},
        // 20 off and 2 a day for the 5 days left: both without abatement.
        {"both discounts", kQuinta, 1000, 0, 0, 0, 0, 20, "$", kQuinta, 2, 0, kQuinta + 5, false, 970},
        // With an abatement of 1 only the discount: 999 - 20.
        {"abatement keeps one discount", kQuinta, 1000, 1, 0, 0, 0, 20, "$", kQuinta, 2, 0, kQuinta + 5, false, 979},
        // ... and the daily one when there is no discount: 999 - 10.
        {"abatement and daily discount", kQuinta, 1000, 1, 0, 0, 0, 0, "$", 0, 2, 0, kQuinta + 5, false, 989},
        {"negative boleto fee", kQuinta, 1000, 0, 0, 0, 0, 0, "$", 0, 0, -3.5, kQuinta + 5, false, 996.5},
        // A fixed interest counts on the due day too; the fine only after it.
        {"interest value on the due day", kQuinta, 1000, 0, 10, 0, 7.25, 0, "$", 0, 0, 0, kQuinta, false, 1007.25},
    };
    trabalhaNoTitulo(2, [&](TF_Titulo_Pagar_Detalhe* d, UiScript&) {
        TQuery* t = d->MainTable;
        auto poe = [t](const char* campo, double v) {
            if (v == 0)
                t->FieldByName(QString::fromLatin1(campo))->Clear();
            else
                t->FieldByName(QString::fromLatin1(campo))->SetAsFloat(v);
        };
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.nome);
            relogio->Set(c.hoje + 0.6);
            poe("VALOR", c.valor);
            poe("ABATIMENTO", c.abatimento);
            poe("MULTA", c.multa);
            poe("MORA_DIARIA", c.mora);
            poe("VALOR_JUROS", c.juros);
            poe("DESCONTO", c.desconto);
            poe("DATA_DESCONTO", c.dataDesconto);
            poe("DESCONTO_DIARIO", c.descontoDiario);
            poe("TAXA_BOLETO", c.taxa);
            poe("DATA_VENCIMENTO_ORIGINAL", c.vencimento);
            poe("DATA_BAIXA", c.baixado ? c.hoje - 1 : 0);
            t->FieldByName(QStringLiteral("DESC_TIPO_DESCONTO"))->SetAsString(QString::fromLatin1(c.tipo));
            EXPECT_DOUBLE_EQ(d->CalculaValorLiquidoDia(), c.esperado);
        }
        // The recompute of a charge's exit writes the net value into the title.
        relogio->Set(kTerca + 0.6);
        poe("DATA_BAIXA", 0);
        poe("DESCONTO", 0);
        poe("DESCONTO_DIARIO", 0);
        poe("TAXA_BOLETO", 0);
        poe("VALOR_JUROS", 0);
        poe("ABATIMENTO", 0);
        poe("DATA_VENCIMENTO_ORIGINAL", kSabado);
        poe("MULTA", 10);
        poe("MORA_DIARIA", 1);
        poe("VALOR", 1000);
        d->DBEdit9Exit(d->DBEdit9);
        EXPECT_DOUBLE_EQ(t->FieldByName(QStringLiteral("VALOR_LIQUIDO"))->AsFloat(), 1013);
        // Leaving the fee field with 0 does not recompute.
        poe("MULTA", 20);
        d->dbEdtTaxaBoletoExit(d->dbEdtTaxaBoleto);
        EXPECT_DOUBLE_EQ(t->FieldByName(QStringLiteral("VALOR_LIQUIDO"))->AsFloat(), 1013);
    });
}

TEST_F(Valores, PercentagesBecomeAmountsAndTheInterestKindsExcludeEachOther)
{
    trabalhaNoTitulo(2, [&](TF_Titulo_Pagar_Detalhe* d, UiScript&) {
        TQuery* t = d->MainTable;
        auto f = [t](const char* n) { return t->FieldByName(QString::fromLatin1(n)); };
        f("VALOR")->SetAsFloat(1500);
        f("JUROS_MULTA")->SetAsFloat(2);
        d->dbMultaPercExit(d->dbMultaPerc);
        EXPECT_DOUBLE_EQ(f("MULTA")->AsFloat(), 30);
        // With 0 the typed fine stays.
        f("JUROS_MULTA")->SetAsFloat(0);
        f("MULTA")->SetAsFloat(12.5);
        d->dbMultaPercExit(d->dbMultaPerc);
        EXPECT_DOUBLE_EQ(f("MULTA")->AsFloat(), 12.5);
        // A daily rate clears the fixed interest, and a fixed interest clears the daily one.
        f("VALOR_JUROS")->SetAsFloat(40);
        f("JUROS_MORA")->SetAsFloat(0.1);
        d->dbMoraPercExit(d->dbMoraPerc);
        EXPECT_DOUBLE_EQ(f("MORA_DIARIA")->AsFloat(), 1.5);
        EXPECT_DOUBLE_EQ(f("VALOR_JUROS")->AsFloat(), 0);
        f("VALOR_JUROS")->SetAsFloat(40);
        d->DBEdit12Exit(d->DBEdit12);
        EXPECT_DOUBLE_EQ(f("MORA_DIARIA")->AsFloat(), 0);
        EXPECT_DOUBLE_EQ(f("JUROS_MORA")->AsFloat(), 0);
        // The two discounts exclude each other too.
        f("DESCONTO")->SetAsFloat(10);
        f("DATA_DESCONTO")->SetAsDateTime(kQuinta);
        f("DESCONTO_DIARIO")->SetAsFloat(1);
        d->DBEdit16Exit(d->DBEdit16);
        EXPECT_DOUBLE_EQ(f("DESCONTO")->AsFloat(), 0);
        EXPECT_TRUE(f("DATA_DESCONTO")->IsNull());
        f("DESCONTO")->SetAsFloat(10);
        d->AdrockDBCalcEdit4Exit(d->AdrockDBCalcEdit4);
        EXPECT_DOUBLE_EQ(f("DESCONTO_DIARIO")->AsFloat(), 0);
        EXPECT_TRUE(d->DBComboBox1->Enabled());
    });
}

TEST_F(Valores, ANewTitlesAmountsFollowTheNationalCurrencyOfTheConfiguration)
{
    run(QStringLiteral("UPDATE KORVEL_FIN.COTACAO_INDICE SET VALOR = 5.2 WHERE CODIGO_INDICE = 2 AND DATA = TRUNC(SYSDATE)"));
    struct Caso { const char* nome; const char* nacional; int indice; double titulo, total; };
    const Caso casos[] = {{"national", "1", 1, 100, 100},
                          {"foreign", "1", 2, 520, 100},
                          // An installation whose national currency is code 2: the dollar title is national.
                          {"national code 2", "2", 2, 100, 520}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        run(QStringLiteral("UPDATE KORVEL.CONFIG_KORVEL SET MOEDA_NACIONAL = %1").arg(QString::fromLatin1(c.nacional)));
        if (lista)
            lista->Free();
        abreLista();
        UiScript script;
        script.ExpectModal(QStringLiteral("F_Titulo_Pagar_Detalhe"), [&](TForm* form) {
            auto* d = static_cast<TF_Titulo_Pagar_Detalhe*>(form);
            TQuery* t = d->MainTable;
            ASSERT_EQ(t->State(), dsInsert);
            t->FieldByName(QStringLiteral("CODIGO_INDICE"))->SetValue(Variant(c.indice));
            t->FieldByName(QStringLiteral("VALOR"))->SetAsFloat(100);
            d->DBEdit7Exit(d->DBEdit7);
            EXPECT_DOUBLE_EQ(t->FieldByName(QStringLiteral("VALOR_TITULO"))->AsFloat(), c.titulo);
            EXPECT_DOUBLE_EQ(t->FieldByName(QStringLiteral("VALOR_TOTAL"))->AsFloat(), c.total);
            EXPECT_DOUBLE_EQ(t->FieldByName(QStringLiteral("VALOR_ABERTO"))->AsFloat(), 100);
            t->Cancel();
            QTest::mouseClick(d->B_Sair, Qt::LeftButton);
        });
        QTest::mouseClick(lista->B_Novo, Qt::LeftButton);
        EXPECT_EQ(script.Pending(), 0);
        EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
        // The value's exit writes no cost row.
        EXPECT_EQ(valor("SELECT COUNT(*) FROM KORVEL_FIN.CUSTO_TITULO_PAGAR"), QStringLiteral("0"));
    }
}

TEST_F(Valores, BackToTheNationalCurrencyTheExchangeClosingIsCleared)
{
    run(QStringLiteral("UPDATE KORVEL_FIN.TITULO_PAGAR SET DATA_FECHAMENTO_CAMBIO = TRUNC(SYSDATE) - 1, VALOR_FECHAMENTO_CAMBIO = 5.31 WHERE SEQUENCIAL_TITULO_PAGAR = 7"));
    trabalhaNoTitulo(7, [&](TF_Titulo_Pagar_Detalhe* d, UiScript&) {
        TQuery* t = d->MainTable;
        ASSERT_EQ(t->State(), dsEdit);
        EXPECT_TRUE(d->pnlFechamentoCambio->Visible());
        EXPECT_EQ(d->DBEdit3->Text(), QStringLiteral("5,3100"));
        // The first foreign currency shows no quotation of the day.
        EXPECT_FALSE(d->Label45->Visible());
        t->FieldByName(QStringLiteral("CODIGO_INDICE"))->SetValue(Variant(1));
        d->DBEdit4Exit(d->DBEdit4);
        EXPECT_FALSE(d->pnlFechamentoCambio->Visible());
        EXPECT_TRUE(t->FieldByName(QStringLiteral("DATA_FECHAMENTO_CAMBIO"))->IsNull());
        EXPECT_DOUBLE_EQ(t->FieldByName(QStringLiteral("VALOR_FECHAMENTO_CAMBIO"))->AsFloat(), 0);
        EXPECT_EQ(t->FieldByName(QStringLiteral("DESCRICAO_INDICE"))->AsString(), QStringLiteral("Real"));
        EXPECT_FALSE(d->Label45->Visible());
    });
}

} // namespace
