// The payable detail form's code fields: the species the user may use, the supplier's entity and
// block, the payee's account on the supplier's entity with its tax-number mask, the bank and the
// sales order, the F3 key, and the page change.
#include "payables_fixture.h"

#include "framework/bases/U_PesquisaGlobal.h"
#include "platform/ui/dispatch.h"

using namespace korvel;
using namespace korvel::payables;
using namespace korvel::ui;

namespace {

using Partes = korvel::test::PayablesFixture;

TEST_F(Partes, OnlyTheSpeciesTheUserMayUseAreKept)
{
    run(QStringLiteral("DELETE FROM KORVEL_FIN.ESPECIE_TITULO_USUARIO WHERE ID_ESPECIE_TITULO = 4 AND USUARIO = 'ANA.SOUZA'"));
    trabalhaNoTitulo(2, [&](TF_Titulo_Pagar_Detalhe* d, UiScript& script) {
        TQuery* t = d->MainTable;
        struct Caso { const char* codigo; const char* descricao; };
        const Caso casos[] = {{"TIT", "Título a pagar"}, {"FOL", nullptr}, {"", nullptr}};
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.codigo);
            t->FieldByName(QStringLiteral("CODIGO_ESPECIE"))->SetAsString(QString::fromLatin1(c.codigo));
            if (!c.descricao)
                script.ExpectMessage(QStringLiteral("Espécie de título não permitida para o usuário! Por favor, verifique!"), mrOk);
            EXPECT_EQ(RunHandler(d, [&] { d->DBEdit15Exit(d->DBEdit15); }), c.descricao != nullptr);
            EXPECT_EQ(script.Pending(), 0);
            EXPECT_EQ(t->FieldByName(QStringLiteral("CODIGO_ESPECIE"))->AsString(), c.descricao ? QString::fromLatin1(c.codigo) : QString());
            EXPECT_EQ(t->FieldByName(QStringLiteral("DESCRICAO_ESPECIE_TITULO"))->AsString(), c.descricao ? QString::fromUtf8(c.descricao) : QString());
        }
    });
}

TEST_F(Partes, TheSupplierIsRefusedForItsEntityBeforeItsBlock)
{
    trabalhaNoTitulo(2, [&](TF_Titulo_Pagar_Detalhe* d, UiScript& script) {
        TQuery* t = d->MainTable;
        auto sai = [&](int fornecedor) {
            t->FieldByName(QStringLiteral("CODIGO_FORNECEDOR"))->SetValue(Variant(fornecedor));
            return RunHandler(d, [&] { d->DBEdit2Exit(d->DBEdit2); });
        };
        // An inactive supplier record only loses its name.
        EXPECT_TRUE(sai(16));
        EXPECT_TRUE(t->FieldByName(QStringLiteral("RAZAO_SOCIAL_FORNECEDOR"))->IsNull());
        EXPECT_TRUE(sai(15));
        EXPECT_EQ(t->FieldByName(QStringLiteral("RAZAO_SOCIAL_FORNECEDOR"))->AsString(), QStringLiteral("Sal e Temperos Cerrado Ltda"));
        EXPECT_EQ(t->FieldByName(QStringLiteral("CGC_FORNECEDOR"))->AsString(), QStringLiteral("35419726000148"));
        // Blocked.
        run(QStringLiteral("UPDATE KORVEL_MAT.FORNECEDOR SET BLOQUEADO = 1 WHERE CODIGO_FORNECEDOR = 15"));
        script.ExpectMessage(QStringLiteral("Não é possível realizar esta operação com um fornecedor bloqueado"), mrOk);
        EXPECT_FALSE(sai(15));
        EXPECT_EQ(script.Pending(), 0);
        // Blocked and of an inactive entity: only the entity's message.
        run(QStringLiteral("UPDATE KORVEL_VEN.ENTIDADE SET ATIVA = 0 WHERE ID_ENTIDADE = 6"));
        script.ExpectMessage(QStringLiteral("Atenção! Esse Fornecedor encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! "), mrOk);
        EXPECT_FALSE(sai(15));
        EXPECT_EQ(script.Pending(), 0);
        EXPECT_EQ(t->FieldByName(QStringLiteral("RAZAO_SOCIAL_FORNECEDOR"))->AsString(), QStringLiteral("Sal e Temperos Cerrado Ltda"));
    });
}

TEST_F(Partes, ThePayeeIsPaidOnTheAccountTheSupplierRegisteredForIt)
{
    trabalhaNoTitulo(2, [&](TF_Titulo_Pagar_Detalhe* d, UiScript& script) {
        TQuery* t = d->MainTable;
        auto f = [t](const char* n) { return t->FieldByName(QString::fromLatin1(n)); };
        // Payee 0 leaves everything as it was.
        f("CODIGO_FAVORECIDO")->SetValue(Variant(0));
        f("RAZAO_FAVORECIDO")->SetAsString(QStringLiteral("antes"));
        EXPECT_TRUE(RunHandler(d, [&] { d->edtFavorecidoExit(d->edtFavorecido); }));
        EXPECT_EQ(f("RAZAO_FAVORECIDO")->AsString(), QStringLiteral("antes"));
        // José Carlos Pereira, on the account Química Bandeirantes registered for him.
        f("CODIGO_FAVORECIDO")->SetValue(Variant(14));
        EXPECT_TRUE(RunHandler(d, [&] { d->edtFavorecidoExit(d->edtFavorecido); }));
        QStringList lidos;
        for (const char* n : {"RAZAO_FAVORECIDO", "CGC_FAVORECIDO", "BANCO_FAV", "CODIGO_AGENCIA_FAV", "CONTA_CORRENTE_FAV", "CODIGO_BANCO_FAVORECIDO_CCE",
                              "TIPO_PESSOA_FAVORECIDO_CCE", "AGENCIA_FAVORECIDO_CCE", "DIGITO_AGENCIA_CCE", "CONTA_FAVORECIDO_CCE", "DIGITO_CONTA_FAVORECIDO_CCE"})
            lidos << f(n)->AsString();
        EXPECT_EQ(lidos, (QStringList{"José Carlos Pereira", "31874602590", "1-Banco do Brasil", "2231-X", "15520-1", "1", "F", "2231", "X", "15520", "1"}));
        EXPECT_EQ(d->lblCNPJ->Caption(), QStringLiteral("CPF"));
        EXPECT_EQ(f("CGC_FAVORECIDO")->EditMask(), QStringLiteral("000.000.000-00;0;_"));
        // A person type other than J or F: CPF without a mask.
        d->MascaraFavorecido(QString());
        EXPECT_EQ(d->lblCNPJ->Caption(), QStringLiteral("CPF"));
        EXPECT_EQ(f("CGC_FAVORECIDO")->EditMask(), QString());
        d->MascaraFavorecido(QStringLiteral("J"));
        EXPECT_EQ(d->lblCNPJ->Caption(), QStringLiteral("CNPJ"));
        EXPECT_EQ(f("CGC_FAVORECIDO")->EditMask(), QStringLiteral("00.000.000/0000-00;0;_"));
        // A payee without an account on the supplier's entity.
        f("CODIGO_FAVORECIDO")->SetValue(Variant(12));
        script.ExpectMessage(QStringLiteral("Favorecido inválido, ou não ativo no Sistema!"), mrOk);
        EXPECT_FALSE(RunHandler(d, [&] { d->edtFavorecidoExit(d->edtFavorecido); }));
        EXPECT_EQ(script.Pending(), 0);
        for (const char* n : {"RAZAO_FAVORECIDO", "CGC_FAVORECIDO", "BANCO_FAV", "CODIGO_AGENCIA_FAV", "CONTA_CORRENTE_FAV"})
            EXPECT_TRUE(f(n)->IsNull()) << n;
        // Searching payees needs the supplier.
        f("CODIGO_FORNECEDOR")->Clear();
        script.ExpectMessage(QStringLiteral("Informe o Fornecedor!"), mrOk);
        EXPECT_FALSE(RunHandler(d, [&] { d->btnFavorecidoClick(d->btnFavorecido); }));
        EXPECT_EQ(script.Pending(), 0);
    });
}

TEST_F(Partes, F3SearchesTheBankAndAnUnknownCodeOnlyEmptiesItsName)
{
    trabalhaNoTitulo(2, [&](TF_Titulo_Pagar_Detalhe* d, UiScript& script) {
        TQuery* t = d->MainTable;
        QString sql;
        script.ExpectModal(QStringLiteral("F_PesquisaGlobal"), [&](TForm*) {
            auto* p = framework::F_PesquisaGlobal;
            sql = p->Query->SQL().Text();
            ASSERT_TRUE(p->Query->Locate(QStringLiteral("Código"), Variant(237)));
            QTest::mouseClick(p->B_OK, Qt::LeftButton);
        });
        TKey tecla = VK_F3;
        d->TeclaPesquisa(d->DBEdit10, tecla);
        EXPECT_EQ(script.Pending(), 0);
        EXPECT_TRUE(sql.contains(QStringLiteral(":wordsearch"))) << sql.toStdString();
        EXPECT_EQ(t->FieldByName(QStringLiteral("CODIGO_BANCO"))->AsInteger(), 237);
        EXPECT_FALSE(t->FieldByName(QStringLiteral("NOME_BANCO"))->AsString().isEmpty());
        // Other keys do nothing.
        tecla = VK_F2;
        d->TeclaPesquisa(d->DBEdit10, tecla);
        t->FieldByName(QStringLiteral("CODIGO_BANCO"))->SetValue(Variant(999));
        d->DBEdit10->SetText(QStringLiteral("999"));
        EXPECT_TRUE(RunHandler(d, [&] { d->DBEdit10Exit(d->DBEdit10); }));
        EXPECT_EQ(t->FieldByName(QStringLiteral("NOME_BANCO"))->AsString(), QString());
        // The sales order's description, whatever the state.
        run(QStringLiteral("INSERT INTO KORVEL_VEN.ORDEM_VENDA (ID_ORDEM_VENDA, DESCRICAO) VALUES (8801, 'Exportação cortes Hong Kong')"));
        d->edtOrdemExp->SetText(QStringLiteral("8801"));
        d->edtOrdemExpExit(d->edtOrdemExp);
        EXPECT_EQ(d->lblOrdemVenda->Caption(), QStringLiteral("Exportação cortes Hong Kong"));
        d->edtOrdemExp->SetText(QStringLiteral("8802"));
        d->edtOrdemExpExit(d->edtOrdemExp);
        EXPECT_EQ(d->lblOrdemVenda->Caption(), QString());
    });
}

TEST_F(Partes, ThePaymentPageOfAForeignTitleShowsItsCurrency)
{
    trabalhaNoTitulo(7, [&](TF_Titulo_Pagar_Detalhe* d, UiScript&) {
        d->PageControl1->SetActivePage(d->TabSheet4);
        d->PageControl1Change(d->PageControl1);
        EXPECT_TRUE(d->pMoedaEstrangeira->Visible());
        EXPECT_EQ(d->lbMoedaEstrangeira->Caption(), QStringLiteral("US$"));
        EXPECT_TRUE(SaveScreenshot(d, foto(QStringLiteral("payables_detail_payments.png"))));
    });
    trabalhaNoTitulo(2, [&](TF_Titulo_Pagar_Detalhe* d, UiScript&) {
        d->PageControl1->SetActivePage(d->TabSheet4);
        d->PageControl1Change(d->PageControl1);
        EXPECT_FALSE(d->pMoedaEstrangeira->Visible());
    });
}

} // namespace
