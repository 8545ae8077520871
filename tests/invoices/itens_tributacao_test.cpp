// The items of an invoice and what follows from them: header totals and weights, the tax lines
// generated from the items beside the typed and withheld ones, and the checks that refuse an
// item or another tax. Invoices are written as the item editor stores them, then the detail
// form's routines run on the browse row as the clerk's actions do.
#include "module_fixture.h"
#include "ui_test_support.h"

#include "invoices/U_Nota_Entrada_Detalhe_Item_Novo.h"
#include "invoices/U_Nota_Entrada_Detalhe_Novo.h"
#include "invoices/U_Nota_Entrada_Novo.h"
#include "platform/core/exceptions.h"
#include "platform/data/query.h"
#include "platform/oracle/engine.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/services.h"

using namespace korvel;
using namespace korvel::invoices;
using namespace korvel::ui;

namespace {

class ItensNota : public korvel::test::ModuleFixture {
protected:
    void SetUp() override
    {
        ModuleFixture::SetUp();
        UiScript::SetFailureReporter([](const QString& text) { ADD_FAILURE() << text.toStdString(); });
        Attach();
        for (const char* s : {
                 "INSERT INTO KORVEL_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (1, 'Frigorífico Araguaia S/A')",
                 "INSERT INTO KORVEL_MAT.FORNECEDOR (CODIGO_FORNECEDOR, RAZAO_SOCIAL, CGC) VALUES (10, 'Embalagens Minuano Ltda', '61590328000108')",
                 "INSERT INTO KORVEL_MAT.CATEGORIA_NOTA_ENTRADA (SEQUENCIAL_CATEGORIA_ENTRADA, DESCRICAO, RESSARCIMENTO_ST) VALUES (5, 'Compras', 0)",
                 "INSERT INTO KORVEL.CONFIG_KORVEL (GERAR_ITEM_ENTRADA, CODIGO_PAIS_EMPRESA) VALUES (1, 55)",
                 "INSERT INTO KORVEL_MAT.ALMOXARIFADO (CODIGO_ALMOXARIFADO, NOME) VALUES (1, 'Central')",
                 "INSERT INTO KORVEL_MAT.MATERIAL (CODIGO_MATERIAL, NOME, CODIGO_UNIDADE_MEDIDA) VALUES (1001, 'Bandeja isopor', 'UN')",
                 "INSERT INTO KORVEL_MAT.MATERIAL (CODIGO_MATERIAL, NOME, CODIGO_UNIDADE_MEDIDA) VALUES (1002, 'Sal grosso', 'KG')",
                 "INSERT INTO KORVEL_MAT.MATERIAL (CODIGO_MATERIAL, NOME, CODIGO_UNIDADE_MEDIDA) VALUES (1003, 'Luvas nitrílicas', 'CX')",
                 "INSERT INTO KORVEL_MAT.MATERIAL_CONVERSAO (CODIGO_MATERIAL, UNIDADE, FATOR) VALUES (1003, 'PCT', 12)",
                 "INSERT INTO KORVEL_VEN.EMBALAGEM (ID_EMBALAGEM, DESCRICAO, PESO) VALUES (1, 'Caixa', 0.2)",
                 "INSERT INTO KORVEL_VEN.PRODUTO (CODIGO_PRODUTO, CODIGO_MATERIAL, APURACAO_QUANTIDADE_EXPEDIDA, PESO_LIQUIDO, "
                 "QUANTIDADE_EMBALAGEM, EMBALAGEM_INDIVIDUAL, EMBALAGEM_COLETIVA, ID_EMBALAGEM) VALUES ('BAND', 1001, 0, 2.5, 10, 0.05, 0.3, 1)",
                 "INSERT INTO KORVEL_VEN.PRODUTO (CODIGO_PRODUTO, CODIGO_MATERIAL, APURACAO_QUANTIDADE_EXPEDIDA, PESO_LIQUIDO) "
                 "VALUES ('SAL', 1002, 0, 1)",
                 "INSERT INTO KORVEL_MAT.NATUREZA_OPERACAO (CODIGO_NATUREZA_OPERACAO, NOME, TIPO_NATUREZA) VALUES ('1.101', 'Compra', 'DE')",
                 "INSERT INTO KORVEL_MAT.NATUREZA_OPERACAO (CODIGO_NATUREZA_OPERACAO, NOME, TIPO_NATUREZA) VALUES ('2.101', 'Compra FE', 'FE')",
                 "INSERT INTO KORVEL_FIS.SITUACAO_TRIBUTARIA (CODIGO_SITUACAO_TRIBUTARIA, DESCRICAO, CODIGO_TIPO_TRIBUTACAO, "
                 "SUBSTITUICAO_TRIBUTARIA) VALUES ('000', 'Tributada', 1, 0)",
                 "INSERT INTO KORVEL_FIS.SITUACAO_TRIBUTARIA (CODIGO_SITUACAO_TRIBUTARIA, DESCRICAO, CODIGO_TIPO_TRIBUTACAO, "
                 "SUBSTITUICAO_TRIBUTARIA) VALUES ('040', 'Isenta', 2, 0)",
                 "INSERT INTO KORVEL_FIS.SITUACAO_TRIBUTARIA (CODIGO_SITUACAO_TRIBUTARIA, DESCRICAO, CODIGO_TIPO_TRIBUTACAO, "
                 "SUBSTITUICAO_TRIBUTARIA) VALUES ('010', 'Com ST', 1, 1)",
                 "INSERT INTO KORVEL_FIS.PAIS (CODIGO_PAIS, NOME, ID_PAIS) VALUES (55, 'Brasil', 1)",
                 "INSERT INTO KORVEL_FIS.TIPO_IMPOSTO (CODIGO_TIPO_IMPOSTO, DESCRICAO, RETENCAO_FONTE, INCLUIR_DIRF, ENTRADA) VALUES (1, 'ICMS', 0, 0, 1)",
                 "INSERT INTO KORVEL_FIS.TIPO_IMPOSTO (CODIGO_TIPO_IMPOSTO, DESCRICAO, RETENCAO_FONTE, INCLUIR_DIRF, ENTRADA) VALUES (20, 'IRRF', 1, 1, 1)",
                 "INSERT INTO KORVEL_FIS.TIPO_IMPOSTO (CODIGO_TIPO_IMPOSTO, DESCRICAO, RETENCAO_FONTE, INCLUIR_DIRF, ENTRADA) VALUES (21, 'Taxa', 0, 0, 1)",
                 "INSERT INTO KORVEL_FIS.TIPO_IMPOSTO (CODIGO_TIPO_IMPOSTO, DESCRICAO, RETENCAO_FONTE, INCLUIR_DIRF, ENTRADA, "
                 "BASE_CALCULO_CUMULATIVA) VALUES (22, 'INSS', 1, 0, 1, 1)",
                 "INSERT INTO KORVEL_FIS.TIPO_IMPOSTO (CODIGO_TIPO_IMPOSTO, DESCRICAO, RETENCAO_FONTE, INCLUIR_DIRF, ENTRADA) VALUES (23, 'Fora', 0, 0, 1)",
                 "INSERT INTO KORVEL_FIS.PAIS_TIPO_IMPOSTO (ID_PAIS, CODIGO_TIPO_IMPOSTO) VALUES (1, 20)",
                 "INSERT INTO KORVEL_FIS.PAIS_TIPO_IMPOSTO (ID_PAIS, CODIGO_TIPO_IMPOSTO) VALUES (1, 21)",
                 "INSERT INTO KORVEL_FIS.PAIS_TIPO_IMPOSTO (ID_PAIS, CODIGO_TIPO_IMPOSTO) VALUES (1, 22)",
                 "INSERT INTO KORVEL_FIS.TIPO_RETENCAO_IRRF (ID_TIPO_RETENCAO_IRRF, CODIGO_RETENCAO, DESCRICAO) VALUES (7, 1708, 'Serviços')",
                 "INSERT INTO KORVEL_FIS.TIPO_RETENCAO_IRRF (ID_TIPO_RETENCAO_IRRF, CODIGO_RETENCAO, DESCRICAO) VALUES (8, 5952, 'CSRF')",
                 "INSERT INTO KORVEL_FIS.TIPO_IMPOSTO_RET_PERMITIDO (CODIGO_TIPO_IMPOSTO, ID_TIPO_RETENCAO_IRRF) VALUES (20, 7)",
                 "COMMIT"})
            run(s);
        dono = std::make_unique<QObject>();
        Q_Nota = new TQuery(dono.get());
        Q_Nota->SetDatabaseName(QStringLiteral("Data_Base"));
        Q_Nota->SQL().Add(QStringLiteral(
            "SELECT N.*, 55 CODIGO_PAIS, C.EH_FRETE FROM KORVEL_MAT.NOTA_ENTRADA N, KORVEL_MAT.CATEGORIA_NOTA_ENTRADA C "
            "WHERE C.SEQUENCIAL_CATEGORIA_ENTRADA(+) = N.SEQUENCIAL_CATEGORIA_ENTRADA ORDER BY N.SEQUENCIAL_NOTA_ENTRADA"));
        Q_Nota->SetCachedUpdates(true);
        auto* upd = new TUpdateSQL(dono.get());
        upd->ModifySQL().Add(QStringLiteral(
            "UPDATE KORVEL_MAT.NOTA_ENTRADA SET VALOR_TOTAL = :VALOR_TOTAL, FRETE = :FRETE, SUBSTITUICAO_ICMS = :SUBSTITUICAO_ICMS, "
            "VALOR_IMPOSTO_IMPORTACAO = :VALOR_IMPOSTO_IMPORTACAO, PESO_BRUTO = :PESO_BRUTO, PESO_LIQUIDO = :PESO_LIQUIDO, "
            "DESCONTOS = :DESCONTOS WHERE SEQUENCIAL_NOTA_ENTRADA = :OLD_SEQUENCIAL_NOTA_ENTRADA"));
        Q_Nota->SetUpdateObject(upd);
        ds = new TDataSource(dono.get());
        ds->SetDataSet(Q_Nota);
        F_Nota_Entrada_Detalhe_Novo = CreateForm<TF_Nota_Entrada_Detalhe_Novo>(nullptr, ds);
        form = F_Nota_Entrada_Detalhe_Novo;
        form->MainTable = Q_Nota;
    }
    void TearDown() override
    {
        vImportacaoMultiCTe = false;
        if (form)
            form->Free();
        dono.reset();
        UiScript::SetFailureReporter({});
        ModuleFixture::TearDown();
    }
    void run(const char* s) { session->execute(QString::fromUtf8(s)); }
    void run(const QString& s) { session->execute(s); }
    QString um(const QString& s)
    {
        const auto r = Rows(s);
        return r.empty() ? QStringLiteral("<none>") : r[0][0];
    }
    // Puts the browse row on the invoice and opens the items for it.
    void naNota(int chave)
    {
        if (Q_Nota->Active())
            Q_Nota->Close();
        Q_Nota->Open();
        ASSERT_TRUE(Q_Nota->Locate(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"), Variant(chave)));
        form->Q_Item_Entrada->Close();
        form->Q_Item_Entrada->ParamByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"))->SetValue(Variant(chave));
        form->Q_Item_Entrada->Open();
    }
    QStringList linhas(int chave)
    {
        QStringList out;
        for (const auto& r : Rows(QStringLiteral("SELECT CODIGO_TIPO_IMPOSTO, CODIGO_NATUREZA_OPERACAO, CODIGO_TIPO_TRIBUTACAO, "
                                                 "TO_CHAR(ALIQUOTA, 'FM990.00'), TO_CHAR(BASE_CALCULO, 'FM999990.00'), "
                                                 "TO_CHAR(IMPOSTO_CREDITADO, 'FM999990.00'), NVL(ORIGEM, 'A') FROM KORVEL_MAT.TRIBUTACAO_ENTRADA "
                                                 "WHERE SEQUENCIAL_NOTA_ENTRADA = %1 ORDER BY 7, 1, 2, 3, 4").arg(chave)))
            out << QStringList(r.begin(), r.end()).join(QLatin1Char(' '));
        return out;
    }
    // Invoice 500: three items in two CFOPs, one exempt, with IPI, PIS, DIFAL, ST, freight and
    // import tax. Invoice 501: one item and a service amount.
    void notasExemplo()
    {
        for (const char* s : {
                 "INSERT INTO KORVEL_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, CODIGO_FORNECEDOR, NOTA_ENTRADA, SERIE, "
                 "DATA_ENTRADA, SEQUENCIAL_CATEGORIA_ENTRADA, SITUACAO, TOTAL_PRODUTOS, VALOR_SERVICO, DESPESAS_ACESSORIAS, VALOR_IPI, "
                 "DESCONTOS, IMPORTADA) VALUES (500, 1, 10, 7001, '1', TRUNC(SYSDATE), 5, 'A', 1750, 0, 10, 50, 30, 0)",
                 "INSERT INTO KORVEL_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL, CODIGO_ALMOXARIFADO, "
                 "CODIGO_UNIDADE_MEDIDA, QUANTIDADE, QUANTIDADE_CAIXA, VALOR_TOTAL, CODIGO_NATUREZA_OPERACAO, CODIGO_SITUACAO_TRIBUTARIA, "
                 "BASE_CALCULO_ICMS, ICMS, VALOR_ICMS_NFE, IPI, BASE_CALCULO_IPI, VALOR_IPI_NFE, VALOR_IPI, VALOR_ICMS_ST, VALOR_FRETE) "
                 "VALUES (1, 500, 1001, 1, 'UN', 100, 10, 1000, '1.101', '000', 1000, 12, 120, 5, 1000, 50, 50, 15, 20)",
                 "INSERT INTO KORVEL_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL, CODIGO_ALMOXARIFADO, "
                 "CODIGO_UNIDADE_MEDIDA, QUANTIDADE, VALOR_TOTAL, CODIGO_NATUREZA_OPERACAO, CODIGO_SITUACAO_TRIBUTARIA, BASE_CALCULO_ICMS, "
                 "ICMS, VALOR_ICMS_NFE, DIFERENCIAL_ALIQUOTA, ALIQUOTA_PERCENTUAL_PIS, BASE_CALCULO_PIS, VALOR_PIS_NFE, VALOR_FRETE) "
                 "VALUES (2, 500, 1002, 1, 'KG', 250.5, 500, '1.101', '000', 500, 12, 60, 6, 1.65, 500, 8.25, 10)",
                 "INSERT INTO KORVEL_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL, CODIGO_ALMOXARIFADO, "
                 "CODIGO_UNIDADE_MEDIDA, QUANTIDADE, VALOR_TOTAL, CODIGO_NATUREZA_OPERACAO, CODIGO_SITUACAO_TRIBUTARIA, ICMS, "
                 "VALOR_FRETE, VALOR_ICMS_ST, VALOR_IMPOSTO_IMPORTACAO) VALUES (3, 500, 1003, 1, 'CX', 5, 250, '2.101', '040', 0, 5.55, 4.45, 12.34)",
                 "INSERT INTO KORVEL_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, CODIGO_FORNECEDOR, NOTA_ENTRADA, SERIE, "
                 "DATA_ENTRADA, SEQUENCIAL_CATEGORIA_ENTRADA, SITUACAO, TOTAL_PRODUTOS, VALOR_SERVICO, DESPESAS_ACESSORIAS, VALOR_IPI, "
                 "DESCONTOS, IMPORTADA) VALUES (501, 1, 10, 7002, '1', TRUNC(SYSDATE), 5, 'A', 80, 20, 0, 0, 0, 1)",
                 "INSERT INTO KORVEL_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL, CODIGO_ALMOXARIFADO, "
                 "CODIGO_UNIDADE_MEDIDA, QUANTIDADE, VALOR_TOTAL, CODIGO_NATUREZA_OPERACAO, CODIGO_SITUACAO_TRIBUTARIA, BASE_CALCULO_ICMS, "
                 "ICMS, VALOR_ICMS_NFE) VALUES (4, 501, 1001, 1, 'UN', 4, 80, '1.101', '000', 80, 7, 5.6)",
                 "INSERT INTO KORVEL_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL, CODIGO_ALMOXARIFADO, "
                 "CODIGO_UNIDADE_MEDIDA, QUANTIDADE, VALOR_TOTAL) VALUES (5, 501, 1002, 1, 'KG', 3, 0)",
                 "COMMIT"})
            run(s);
    }

    std::unique_ptr<QObject> dono;
    TQuery* Q_Nota = nullptr;
    TDataSource* ds = nullptr;
    TF_Nota_Entrada_Detalhe_Novo* form = nullptr;
};

// Worked by hand. 500: ST 15 + 4.45; freight 20 + 10 + 5.55; total 1750 + 35.55 + 10 + 50 +
// 19.45 - 30; net weight 10 boxes x 2.5 + 250.5 KG (the gloves are no sales product), tare
// 10 x 0.05 + 0.2 + 0.3 once for the trays. 501: 4 trays without boxes weigh 4 x 2.5, the
// products and services 80 + 20.
TEST_F(ItensNota, TotalsAndWeightsOfTheInvoicesComeFromTheirStoredItems)
{
    notasExemplo();
    struct Caso {
        int chave;
        const char *st, *frete, *importacao, *total, *liquido, *bruto, *icmsCreditado;
    };
    const Caso casos[] = {
        {500, "19.45", "35.55", "12.34", "1835.00", "275.50", "276.50", "210.00"},
        {501, "0.00", "0.00", "0.00", "100.00", "13.00", "14.00", "5.60"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.chave);
        naNota(c.chave);
        form->AtualizaValorNota();
        form->Valor_Total(nullptr);
        form->PesoNota();
        form->Grava();
        form->b_gera_tributacaoClick(nullptr);
        const auto r = Rows(QStringLiteral("SELECT TO_CHAR(SUBSTITUICAO_ICMS, 'FM99990.00'), TO_CHAR(FRETE, 'FM99990.00'), "
                                           "TO_CHAR(VALOR_IMPOSTO_IMPORTACAO, 'FM99990.00'), TO_CHAR(VALOR_TOTAL, 'FM99990.00'), "
                                           "TO_CHAR(PESO_LIQUIDO, 'FM99990.00'), TO_CHAR(PESO_BRUTO, 'FM99990.00') "
                                           "FROM KORVEL_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = %1").arg(c.chave));
        ASSERT_EQ(r.size(), 1u);
        EXPECT_EQ(r[0], (std::vector<QString>{c.st, c.frete, c.importacao, c.total, c.liquido, c.bruto}));
        EXPECT_EQ(QString::number(form->ValorNotaTransferenciaICMS(c.chave), 'f', 2), QString::fromLatin1(c.icmsCreditado));
    }
    EXPECT_EQ(form->ValorNotaTransferenciaICMS(0), 0.0);
}

// One line per tax, CFOP, taxation type and rate: the exempt item's ICMS line carries its total
// and no tax, the DIFAL line 6 % of its item's ICMS base.
TEST_F(ItensNota, GeneratedTaxLinesGroupTheItemsByTaxCfopTypeAndRate)
{
    notasExemplo();
    naNota(500);
    form->b_gera_tributacaoClick(nullptr);
    EXPECT_EQ(linhas(500), (QStringList{"1 1.101 1 12.00 1500.00 180.00 A", "1 1.101 4 6.00 500.00 30.00 A",
                                        "1 2.101 2 0.00 250.00 0.00 A", "2 1.101 1 5.00 1000.00 50.00 A",
                                        "3 1.101 1 1.65 500.00 8.25 A"}));
    EXPECT_EQ(linhas(501), QStringList());
}

// A typed other tax is stored as a typed line: generating again replaces every generated line,
// changed items included, and keeps it.
TEST_F(ItensNota, RegenerationReplacesGeneratedLinesAndKeepsTypedOnes)
{
    notasExemplo();
    naNota(500);
    form->Valor_Total(nullptr);
    form->Grava();
    form->b_gera_tributacaoClick(nullptr);
    run("INSERT INTO KORVEL_MAT.TRIBUTACAO_ENTRADA (SEQUENCIAL_TRIBUTACAO_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_NATUREZA_OPERACAO, "
        "CODIGO_TIPO_IMPOSTO, CODIGO_TIPO_TRIBUTACAO, BASE_CALCULO, ALIQUOTA, IMPOSTO_CREDITADO, ORIGEM) "
        "VALUES (90, 500, '1.101', 1, 3, 40, 0, 0, 'M')");
    run("COMMIT");
    TQuery* q = form->Q_Outra_Tributacao;
    q->ParamByName(QStringLiteral("sequencial_nota_entrada"))->SetValue(Variant(500));
    q->ParamByName(QStringLiteral("codigo_pais"))->SetValue(Variant(55));
    q->ParamByName(QStringLiteral("frete"))->SetValue(Variant(0));
    q->Open();
    q->Insert();
    q->FieldByName(QStringLiteral("CODIGO_TIPO_IMPOSTO"))->SetValue(Variant(20));
    q->FieldByName(QStringLiteral("CODIGO_RETENCAO"))->SetValue(Variant(1708));
    q->FieldByName(QStringLiteral("BASE_CALCULO"))->SetValue(Variant(1000));
    q->FieldByName(QStringLiteral("ALIQUOTA"))->SetValue(Variant(1.5));
    q->FieldByName(QStringLiteral("IMPOSTO_CREDITADO"))->SetValue(Variant(15));
    q->Post();
    EXPECT_EQ(Rows(QStringLiteral("SELECT DESTACADO, ID_TIPO_RETENCAO_IRRF, ORIGEM, CODIGO_TIPO_TRIBUTACAO FROM KORVEL_MAT.TRIBUTACAO_ENTRADA "
                                  "WHERE CODIGO_TIPO_IMPOSTO = 20")),
              (std::vector<std::vector<QString>>{{"0", "7", "M", "1"}}));
    run("UPDATE KORVEL_MAT.ITEM_ENTRADA SET VALOR_ICMS_NFE = 100, BASE_CALCULO_ICMS = 1000, ICMS = 10 WHERE SEQUENCIAL_ITEM_ENTRADA = 1");
    run("COMMIT");
    form->b_gera_tributacaoClick(nullptr);
    form->b_gera_tributacaoClick(nullptr);
    EXPECT_EQ(linhas(500), (QStringList{"1 1.101 1 10.00 1000.00 100.00 A", "1 1.101 1 12.00 500.00 60.00 A",
                                        "1 1.101 4 6.00 500.00 30.00 A", "1 2.101 2 0.00 250.00 0.00 A",
                                        "2 1.101 1 5.00 1000.00 50.00 A", "3 1.101 1 1.65 500.00 8.25 A",
                                        "1 1.101 3 0.00 40.00 0.00 M", "20  1 1.50 1000.00 15.00 M"}));
}

// A generation that fails leaves the previous lines: the delete and the generation are one step.
TEST_F(ItensNota, FailingGenerationKeepsThePreviousLines)
{
    notasExemplo();
    naNota(500);
    form->b_gera_tributacaoClick(nullptr);
    const QStringList antes = linhas(500);
    ASSERT_EQ(antes.size(), 5);
    run("DROP SEQUENCE KORVEL_MAT.SQ_TRIBUTACAO_ENTRADA");
    EXPECT_THROW(form->b_gera_tributacaoClick(nullptr), std::exception);
    EXPECT_EQ(linhas(500), antes);
}

// Each refusal of another tax, and the base that passes once both amounts are rounded to cents.
TEST_F(ItensNota, OtherTaxChecksRefuseEachFault)
{
    notasExemplo();
    naNota(500);
    form->AtualizaValorNota();
    form->Valor_Total(nullptr);
    form->Grava();
    struct Caso {
        int tipo;
        int retencao;   // 0: none
        double base;
        const char* mensagem;   // nullptr: accepted
    };
    const Caso casos[] = {
        {23, 0, 100, "Tipo imposto inválido !"},
        {1, 0, 100, "Tipo imposto inválido !"},
        {20, 0, 100, "Atenção! É obrigatório informar o Código de Retenção. Por favor verifique."},
        {20, 5952, 100, "Atenção! Este tipo de retenção não é permitido para este imposto! Verifique o cadastro de Tipo Imposto!"},
        {21, 0, 1835.01, "ATENÇÃO: a base de cálculo informada (1835,01) está maior que o total da nota (1835,00)"},
        {21, 0, 1835.004, nullptr},
        {22, 0, 5000, nullptr},
    };
    TQuery* q = form->Q_Outra_Tributacao;
    q->ParamByName(QStringLiteral("sequencial_nota_entrada"))->SetValue(Variant(500));
    q->ParamByName(QStringLiteral("codigo_pais"))->SetValue(Variant(55));
    q->ParamByName(QStringLiteral("frete"))->SetValue(Variant(0));
    q->Open();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.tipo);
        UiScript script;
        if (c.mensagem)
            script.ExpectMessage(QString::fromUtf8(c.mensagem), mrOk);
        q->Insert();
        q->FieldByName(QStringLiteral("CODIGO_TIPO_IMPOSTO"))->SetValue(Variant(c.tipo));
        if (c.retencao)
            q->FieldByName(QStringLiteral("CODIGO_RETENCAO"))->SetValue(Variant(c.retencao));
        q->FieldByName(QStringLiteral("BASE_CALCULO"))->SetValue(Variant(c.base));
        if (c.mensagem) {
            EXPECT_THROW(q->Post(), EAbort);
            EXPECT_EQ(q->State(), dsInsert);
            q->Cancel();
        } else {
            q->Post();
        }
        EXPECT_EQ(script.Pending(), 0);
    }
    EXPECT_EQ(um(QStringLiteral("SELECT COUNT(*) FROM KORVEL_MAT.TRIBUTACAO_ENTRADA WHERE ORIGEM = 'M'")), QStringLiteral("2"));
    // The withheld tax is not part of the supplier's invoice; the other keeps its default.
    EXPECT_EQ(Rows(QStringLiteral("SELECT CODIGO_TIPO_IMPOSTO, DESTACADO FROM KORVEL_MAT.TRIBUTACAO_ENTRADA WHERE ORIGEM = 'M' ORDER BY 1")),
              (std::vector<std::vector<QString>>{{"21", "1"}, {"22", "0"}}));
}

} // namespace
