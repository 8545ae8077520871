// The payables of an incoming invoice as the clerk works them on the financial tab: the titles
// generated from a carrier's instalment rule with a withheld tax, a settled advance set against
// the invoice, deleting the generated titles, the cost distribution that must add up before
// titles can be added, its dialog, and the equipment history.
#include "browse_fixture.h"
#include "module_fixture.h"
#include "test_support.h"
#include "ui_test_support.h"

#include "database/database.h"
#include "invoices/U_Nota_Entrada_Detalhe_Custo_Novo.h"
#include "invoices/U_Nota_Entrada_Detalhe_Historico_Equipamento_Novo.h"
#include "invoices/U_Nota_Entrada_Detalhe_Novo.h"
#include "invoices/U_Nota_Entrada_Detalhe_Titulos_Compensacao.h"
#include "invoices/U_Nota_Entrada_Detalhe_Titulo_Adiantamento.h"
#include "invoices/U_Nota_Entrada_Novo.h"
#include "payables/U_Titulo_Pagar_Detalhe.h"
#include "platform/core/exceptions.h"
#include "platform/data/query.h"
#include "platform/ui/controls.h"
#include "platform/ui/cxgrid.h"
#include "platform/ui/cxgrid_db.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dispatch.h"
#include "platform/ui/grids.h"
#include "platform/ui/screenshot.h"

#include <QDir>
#include <QItemSelectionModel>

using namespace korvel;
using namespace korvel::invoices;
using namespace korvel::ui;

namespace titulos_pagar_test {

using korvel::test::kHoje;  // 2026-01-15

using Linhas = std::vector<std::vector<QString>>;

// The carrier's instalments of a remaining value with the withheld value taken once, from the
// last instalments backward; the cents of the shares go to the last one.
TEST(ParcelasTransportador, SharesRoundedAndTheWithheldValueDeductedOnce)
{
    struct Caso {
        const char* nome;
        std::vector<double> percentuais;
        double restante, retido;
        std::vector<double> esperado;
    };
    const Caso casos[] = {
        {"30/30/40 of 1000.01 less 15", {30, 30, 40}, 1000.01, 15, {300.00, 300.00, 385.01}},
        {"thirds of 100", {33.33, 33.33, 33.34}, 100, 0, {33.33, 33.33, 33.34}},
        {"withheld above the last share", {90, 10}, 100, 15, {85, 0}},
        {"withheld equal to all", {100}, 50, 50, {0}},
        {"cents left go to the last", {33.33, 33.33, 33.34}, 0.10, 0, {0.03, 0.03, 0.04}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const std::vector<double> v = parcelasComRetencao(c.percentuais, c.restante, c.retido);
        ASSERT_EQ(v.size(), c.esperado.size());
        double soma = 0;
        for (size_t i = 0; i < v.size(); ++i) {
            EXPECT_NEAR(v[i], c.esperado[i], 0.001) << "instalment " << i + 1;
            soma += v[i];
        }
        EXPECT_NEAR(soma, std::max(0.0, c.restante - c.retido), 0.001);
    }
}

class TitulosNota : public test::ModuleFixture {
protected:
    void SetUp() override
    {
        freshOptions.demo = true;
        freshOptions.sysdate = kHoje + 0.4;
        ModuleFixture::SetUp();
        ApplyDesktopLook();
        session->execute(QStringLiteral("BEGIN KORVEL.PKG_KORVEL.SET_EMPRESA(1); END;"));
        session->commit();
        session->setUser(QStringLiteral("ANA.SOUZA"));
        Attach();
        UiScript::SetFailureReporter([](const QString& text) { ADD_FAILURE() << text.toStdString(); });
        SetApplicationExceptionHandler([this](QObject*, const std::exception& e) { erros << ExceptionMessage(e); });
        // Invoice 901 of company 1 from supplier 10, worth 1000.01, entered yesterday, open; one
        // item; the value wholly distributed to commitment 3101 / cost object 510.
        run("INSERT INTO KORVEL_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, NOTA_ENTRADA, SERIE, ESPECIE, CODIGO_FORNECEDOR, "
            "DATA_EMISSAO, DATA_ENTRADA, TOTAL_PRODUTOS, VALOR_TOTAL, ORIGEM, SITUACAO, SEQUENCIAL_CATEGORIA_ENTRADA, CODIGO_INDICE, "
            "ID_MODELO_DOCUMENTO_EFD, IMPORTADA) VALUES (901, 1, 8812, '1', 'NF', 10, TRUNC(SYSDATE) - 2, TRUNC(SYSDATE) - 1, 1000.01, 1000.01, "
            "'M', 'A', 3, 1, 3, 0)");
        run("INSERT INTO KORVEL_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL, QUANTIDADE, "
            "VALOR_UNITARIO, VALOR_MERCADORIA, VALOR_DESCONTO_ITEM, VALOR_TOTAL) VALUES (9011, 901, 1001, 1, 1000.01, 1000.01, 0, 1000.01)");
        run("INSERT INTO KORVEL_MAT.NOTA_ENTRADA_CUSTO (ID_NOTA_ENTRADA_CUSTO, SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPENHO, CODIGO_OBJETO_CUSTO, "
            "VALOR, ORIGEM) VALUES (90101, 901, 3101, 510, 1000.01, 'M')");
        // The category is a freight one with its own title kind the clerk may use; titles are
        // numbered with the invoice's number and their position.
        run("UPDATE KORVEL_MAT.CATEGORIA_NOTA_ENTRADA SET FRETE = 1, SEQUENCIAL_ESPECIE_TITULO = 3 WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 3");
        run("UPDATE KORVEL_MAT.PARAMETRO_MATERIAIS SET COMPLEMENTO_TITULO = '1', SEQUENCIAL_ESPECIE_DEFAULT = 3 WHERE CODIGO_EMPRESA = 1");
    }
    void TearDown() override
    {
        if (lista)
            lista->Free();
        lista = nullptr;
        SetApplicationExceptionHandler({});
        UiScript::SetFailureReporter({});
        ModuleFixture::TearDown();
    }
    void run(const char* sql)
    {
        session->execute(QString::fromUtf8(sql));
        session->commit();
    }
    QString valor(const char* sql) { return Rows(QString::fromUtf8(sql)).at(0).at(0); }
    // Supplier 10 is a carrier whose rule pays 30% at 30 days, 30% at 60 and 40% at 90, and the
    // system generates its instalments.
    void transportador()
    {
        run("UPDATE KORVEL.CONFIG_KORVEL SET UTILIZA_FECHAMENTO_FIN_FRETE = 1");
        run("INSERT INTO KORVEL_VEN.TRANSPORTADORA (SEQUENCIAL_TRANSPORTADORA, ID_ENTIDADE, RAZAO_SOCIAL, ID_TRANSP_PARAMETROS_REGRAS) "
            "VALUES (77, 1, 'Vale do Araguaia', 5)");
        run("INSERT INTO KORVEL_VEN.TRANSP_PARAMETROS_PARCELAS (ID_TRANSP_PARAMETROS_PARCELAS, ID_TRANSP_PARAMETROS_REGRAS, NUMERO, PERCENTUAL, "
            "DIAS_VENCIMENTO) SELECT 51, 5, 1, 30, 30 FROM DUAL UNION ALL SELECT 52, 5, 2, 30, 60 FROM DUAL UNION ALL SELECT 53, 5, 3, 40, 90 FROM DUAL");
    }
    // IRRF of 15.00 withheld at source on the invoice; it makes no title of its own.
    void retencao()
    {
        run("UPDATE KORVEL_FIS.TIPO_IMPOSTO SET GERA_TITULO_PAGAR = 0 WHERE CODIGO_TIPO_IMPOSTO = 10");
        run("INSERT INTO KORVEL_MAT.TRIBUTACAO_ENTRADA (SEQUENCIAL_TRIBUTACAO_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_TIPO_IMPOSTO, BASE_CALCULO, "
            "ALIQUOTA, IMPOSTO_CREDITADO) VALUES (9901, 901, 10, 1000.01, 1.5, 15)");
    }
    // Commitments and accounts kept apart: the accounts numbered as the commitments go.
    void semPlanoUnificado()
    {
        run("UPDATE KORVEL.CONFIG_KORVEL SET PLANO_CONTAS_UNIFICADO = 0");
        run("DELETE KORVEL_FIS.CONTA_CONTABIL WHERE CONTA IN ('3101', '3102')");
    }
    static void clica(TSpeedButton* b) { RunHandler(b, [b] { b->Click(); }); }
    // The payables form opened on the generated title: left without changing it.
    static void fechaTitulo(UiScript& s)
    {
        s.ExpectModal(QStringLiteral("F_Titulo_Pagar_Detalhe"), [](TForm* f) {
            auto* t = static_cast<payables::TF_Titulo_Pagar_Detalhe*>(f);
            if (t->MainTable->State() != dsBrowse)
                t->MainTable->Cancel();
            f->Close();
        });
    }
    // Opens the list on the invoice and runs the clerk's steps on its detail form, on the
    // financial tab; what the steps are asked comes after the form in the script.
    void naNota(const std::function<void(TF_Nota_Entrada_Detalhe_Novo*)>& passos, const std::function<void(UiScript&)>& pedidos = {})
    {
        if (!lista) {
            lista = CreateForm<TF_Nota_Entrada_Novo>(nullptr);
            lista->Show();
        }
        lista->btnLocaliza->Click();
        ASSERT_TRUE(lista->Q_Nota_Entrada->Locate("SEQUENCIAL_NOTA_ENTRADA", Variant(qint64(901))));
        UiScript script;
        script.ExpectModal(QStringLiteral("F_Nota_Entrada_Detalhe_Novo"), [&](TForm* f) {
            auto* d = static_cast<TF_Nota_Entrada_Detalhe_Novo*>(f);
            d->PageControl1->SetActivePage(d->TabSheetCusto);
            passos(d);
            if (d->isVisible()) {
                d->MainTable->Cancel();
                clica(d->B_Sair);
            }
        });
        if (pedidos)
            pedidos(script);
        lista->B_Altera->Click();
        EXPECT_EQ(script.Pending(), 0);
    }
    Linhas titulos()
    {
        return Rows(QStringLiteral("SELECT NUMERO_TITULO, TO_CHAR(VALOR, 'FM9990D00'), TO_CHAR(DATA_VENCIMENTO, 'DD/MM/YYYY') FROM KORVEL_FIN.TITULO_PAGAR "
                                   "WHERE SEQUENCIAL_NOTA_ENTRADA = 901 AND NVL(ORIGEM, 'M') NOT IN ('A', 'T') ORDER BY DATA_VENCIMENTO"));
    }
    QString foto(const QString& nome) { return QDir(test::binaryDir()).filePath(nome); }

    TF_Nota_Entrada_Novo* lista = nullptr;
    QStringList erros;
};

// Worked by hand: the invoice is worth 1000.01 and 15.00 is withheld; nothing is paid yet.
//   instalment  share  of 1000.01           withheld  title    due (entry 14/01/2026 + days)
//   1           30%    300.003 -> 300.00    -         300.00   13/02/2026 (+30)
//   2           30%    300.003 -> 300.00    -         300.00   15/03/2026 (+60)
//   3           40%    the rest    400.01   15.00     385.01   14/04/2026 (+90)
// The titles add up to 985.01 = 1000.01 - 15.00; each takes the invoice's distribution whole.
TEST_F(TitulosNota, ACarrierInvoiceGetsItsThreeInstalmentsLessTheWithheldTax)
{
    transportador();
    retencao();
    naNota([&](TF_Nota_Entrada_Detalhe_Novo* d) {
        ASSERT_TRUE(d->b_add_vencimento->Enabled());
        clica(d->b_add_vencimento);
        EXPECT_EQ(d->Q_Titulo_Pagar->RecordCount(), 3);
        // As entering the tab does: the distribution and its totals reopened over the titles.
        for (TQuery* q : {d->Q_DistribuicaoCusto, d->Q_Total_Custo}) {
            q->Close();
            q->Open();
        }
        EXPECT_EQ(d->lblADistribuir->Caption(), QStringLiteral("A Distribuir: 0,00"));
        ASSERT_TRUE(SaveScreenshot(d, foto(QStringLiteral("titulos_nota_transportador.png"))));
    });
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    EXPECT_EQ(titulos(), (Linhas{{"8812/1", "300,00", "13/02/2026"}, {"8812/2", "300,00", "15/03/2026"}, {"8812/3", "385,01", "14/04/2026"}}));
    EXPECT_EQ(Rows("SELECT TO_CHAR(C.VALOR, 'FM9990D00'), C.CODIGO_EMPENHO, C.CODIGO_OBJETO_CUSTO FROM KORVEL_FIN.CUSTO_TITULO_PAGAR C, "
                   "KORVEL_FIN.TITULO_PAGAR T WHERE T.SEQUENCIAL_TITULO_PAGAR = C.SEQUENCIAL_TITULO_PAGAR AND T.SEQUENCIAL_NOTA_ENTRADA = 901 "
                   "ORDER BY T.DATA_VENCIMENTO"),
              (Linhas{{"300,00", "3101", "510"}, {"300,00", "3101", "510"}, {"385,01", "3101", "510"}}));
}

// A settled advance of 400.00 set against the invoice leaves 600.01 for the instalments:
//   180.00 (30%), 180.00 (30%), 240.01 (the rest); the advance's settlement row holds 400.00.
TEST_F(TitulosNota, ASettledAdvanceIsSetAgainstTheInvoiceBeforeTheInstalments)
{
    transportador();
    run("INSERT INTO KORVEL_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, NUMERO_TITULO, VALOR_TITULO, VALOR, CODIGO_EMPRESA, CODIGO_FORNECEDOR, "
        "DATA_EMISSAO, DATA_VENCIMENTO, DATA_BAIXA, ORIGEM, SITUACAO) VALUES (7001, 'AD-1', 400, 400, 1, 10, TRUNC(SYSDATE) - 20, "
        "TRUNC(SYSDATE) - 10, TRUNC(SYSDATE) - 10, 'A', 'L')");
    naNota([&](TF_Nota_Entrada_Detalhe_Novo* d) { clica(d->b_add_vencimento); },
           [&](UiScript& s) {
               s.ExpectModal(QStringLiteral("F_Nota_Entrada_Detalhe_Titulo_Adiantamento"), [](TForm* f) {
                   auto* p = static_cast<TF_Nota_Entrada_Detalhe_Titulo_Adiantamento*>(f);
                   ASSERT_EQ(p->Q_Titulo_Adiantamento->RecordCount(), 1);
                   p->DBGrid1->selectionModel()->select(p->DBGrid1->model()->index(0, 0),
                                                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
                   clica(p->SpeedButton1);
                   // Linked, it is no longer offered.
                   EXPECT_TRUE(p->Q_Titulo_Adiantamento->IsEmpty());
                   f->Close();
               });
           });
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    EXPECT_EQ(Rows("SELECT SEQUENCIAL_TITULO_PAGAR, TIPO, TO_CHAR(VALOR_PAGO, 'FM9990D00'), CODIGO_FORNECEDOR FROM KORVEL_MAT.VENCIMENTOS_NOTA "
                   "WHERE SEQUENCIAL_NOTA_ENTRADA = 901"),
              (Linhas{{"7001", "A", "400,00", "10"}}));
    EXPECT_EQ(valor("SELECT SEQUENCIAL_NOTA_ENTRADA FROM KORVEL_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 7001"), QStringLiteral("901"));
    EXPECT_EQ(titulos(), (Linhas{{"8812/1", "180,00", "13/02/2026"}, {"8812/2", "180,00", "15/03/2026"}, {"8812/3", "240,01", "14/04/2026"}}));
}

// A paid advance of a delivered purchase order is set against the invoice by the order link's
// own year and number, also for a link the clerk has just added and not saved yet; the advance
// of the same order number in another year is left alone.
TEST_F(TitulosNota, AnOrdersPaidAdvanceIsLinkedByTheLinksOwnYear)
{
    for (const char* s : {
             "INSERT INTO KORVEL_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, NUMERO_TITULO, VALOR_TITULO, VALOR, CODIGO_EMPRESA, "
             "CODIGO_FORNECEDOR, DATA_EMISSAO, DATA_VENCIMENTO, DATA_BAIXA, ORIGEM, SITUACAO) VALUES (7101, 'AD-25', 300, 300, 1, 10, "
             "TRUNC(SYSDATE) - 20, TRUNC(SYSDATE) - 10, TRUNC(SYSDATE) - 10, 'A', 'L')",
             "INSERT INTO KORVEL_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, NUMERO_TITULO, VALOR_TITULO, VALOR, CODIGO_EMPRESA, "
             "CODIGO_FORNECEDOR, DATA_EMISSAO, DATA_VENCIMENTO, DATA_BAIXA, ORIGEM, SITUACAO) VALUES (7102, 'AD-26', 200, 200, 1, 10, "
             "TRUNC(SYSDATE) - 20, TRUNC(SYSDATE) - 10, TRUNC(SYSDATE) - 10, 'A', 'L')",
             "INSERT INTO KORVEL_FIN.ADIANTAMENTO_FORNECEDOR (ID_ADIANTAMENTO_FORNECEDOR, SEQUENCIAL_TITULO_PAGAR, ANO_ORDEM_COMPRA, "
             "NUMERO_ORDEM_COMPRA) VALUES (81, 7101, 2025, 15)",
             "INSERT INTO KORVEL_FIN.ADIANTAMENTO_FORNECEDOR (ID_ADIANTAMENTO_FORNECEDOR, SEQUENCIAL_TITULO_PAGAR, ANO_ORDEM_COMPRA, "
             "NUMERO_ORDEM_COMPRA) VALUES (82, 7102, 2026, 15)"})
        run(s);
    naNota([&](TF_Nota_Entrada_Detalhe_Novo* d) {
        // The invoice's order links as the orders tab keeps them, the new one not yet stored.
        TQuery links(nullptr);
        links.SetDatabaseName(QStringLiteral("Data_Base"));
        links.SQL().Add(QStringLiteral("SELECT SEQUENCIAL_NOTA_ENTRADA, ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA FROM KORVEL_MAT.ORDEM_COMPRA_ENTREGUE "
                                       "WHERE SEQUENCIAL_NOTA_ENTRADA = 901"));
        links.SetCachedUpdates(true);
        links.Open();
        TQuery* ordens = &links;
        ordens->Append();
        ordens->FieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"))->SetValue(Variant(901));
        ordens->FieldByName(QStringLiteral("ANO_ORDEM_COMPRA"))->SetValue(Variant(2025));
        ordens->FieldByName(QStringLiteral("NUMERO_ORDEM_COMPRA"))->SetValue(Variant(15));
        ordens->Post();
        TQuery adiantamentos(nullptr);
        adiantamentos.SetDatabaseName(QStringLiteral("Data_Base"));
        adiantamentos.SQL().Add(QStringLiteral(
            "SELECT T.SEQUENCIAL_TITULO_PAGAR, T.NUMERO_TITULO, T.DATA_BAIXA, A.ANO_ORDEM_COMPRA, A.NUMERO_ORDEM_COMPRA FROM "
            "KORVEL_FIN.TITULO_PAGAR T, KORVEL_FIN.ADIANTAMENTO_FORNECEDOR A WHERE A.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR "
            "AND T.SEQUENCIAL_NOTA_ENTRADA IS NULL ORDER BY A.ANO_ORDEM_COMPRA"));
        adiantamentos.Open();
        UiScript s;
        s.ExpectMessage(QStringLiteral("Atenção! Adiantamento gerado a partir da Ordem de Compra 2025/15 incluído automaticamente.\rTítulo: AD-25"),
                        mrOk);
        d->VinculaAdiantamentoOrdemCompra(&adiantamentos, ordens, 1000.01, 901);
        EXPECT_EQ(s.Pending(), 0);
        ordens->CancelUpdates();
    });
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    EXPECT_EQ(Rows("SELECT SEQUENCIAL_TITULO_PAGAR, NVL(TO_CHAR(SEQUENCIAL_NOTA_ENTRADA), '-') FROM KORVEL_FIN.TITULO_PAGAR WHERE "
                   "SEQUENCIAL_TITULO_PAGAR IN (7101, 7102) ORDER BY 1"),
              (Linhas{{"7101", "901"}, {"7102", "-"}}));
}

// An advance still unpaid is refused among others chosen with it: none of them is linked, and
// the instalments are then generated over the whole value.
TEST_F(TitulosNota, AnUnsettledAdvanceAmongTheChosenLinksNone)
{
    transportador();
    run("INSERT INTO KORVEL_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, NUMERO_TITULO, VALOR_TITULO, VALOR, CODIGO_EMPRESA, CODIGO_FORNECEDOR, "
        "DATA_EMISSAO, DATA_VENCIMENTO, DATA_BAIXA, ORIGEM, SITUACAO) SELECT 7001, 'AD-1', 100, 100, 1, 10, TRUNC(SYSDATE) - 20, TRUNC(SYSDATE) - 12, "
        "TRUNC(SYSDATE) - 10, 'A', 'L' FROM DUAL UNION ALL SELECT 7002, 'AD-2', 200, 200, 1, 10, TRUNC(SYSDATE) - 20, TRUNC(SYSDATE) - 11, NULL, 'A', 'A' "
        "FROM DUAL");
    naNota([&](TF_Nota_Entrada_Detalhe_Novo* d) {
        clica(d->b_add_vencimento);
    },
           [&](UiScript& s) {
               s.ExpectModal(QStringLiteral("F_Nota_Entrada_Detalhe_Titulo_Adiantamento"), [&s](TForm* f) {
                   auto* p = static_cast<TF_Nota_Entrada_Detalhe_Titulo_Adiantamento*>(f);
                   ASSERT_EQ(p->Q_Titulo_Adiantamento->RecordCount(), 2);
                   for (int r = 0; r < 2; ++r)
                       p->DBGrid1->selectionModel()->select(p->DBGrid1->model()->index(r, 0),
                                                            QItemSelectionModel::Select | QItemSelectionModel::Rows);
                   s.ExpectMessage(QStringLiteral("O adiantamento não está liquidado! Efetue a liquidação deste título (AD-2)"), mrOk);
                   clica(p->SpeedButton1);
                   EXPECT_EQ(p->Q_Titulo_Adiantamento->RecordCount(), 2);
                   f->Close();
               });
           });
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    EXPECT_EQ(valor("SELECT COUNT(*) FROM KORVEL_MAT.VENCIMENTOS_NOTA WHERE SEQUENCIAL_NOTA_ENTRADA = 901"), QStringLiteral("0"));
    EXPECT_EQ(valor("SELECT COUNT(*) FROM KORVEL_FIN.TITULO_PAGAR WHERE SEQUENCIAL_NOTA_ENTRADA = 901"), QStringLiteral("3"));
}

// Deleting a carrier's instalment deletes all of them: the clerk is told which titles go and
// which advances are unlinked first, and No keeps everything.
TEST_F(TitulosNota, DeletingCarrierInstalmentsAsksWithTheTitlesFirst)
{
    transportador();
    run("INSERT INTO KORVEL_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, NUMERO_TITULO, VALOR_TITULO, VALOR, CODIGO_EMPRESA, CODIGO_FORNECEDOR, "
        "DATA_EMISSAO, DATA_VENCIMENTO, DATA_BAIXA, ORIGEM, SITUACAO) VALUES (7001, 'AD-1', 400, 400, 1, 10, TRUNC(SYSDATE) - 20, "
        "TRUNC(SYSDATE) - 10, TRUNC(SYSDATE) - 10, 'A', 'L')");
    naNota([&](TF_Nota_Entrada_Detalhe_Novo* d) { clica(d->b_add_vencimento); },
           [&](UiScript& s) {
               s.ExpectModal(QStringLiteral("F_Nota_Entrada_Detalhe_Titulo_Adiantamento"), [](TForm* f) {
                   auto* p = static_cast<TF_Nota_Entrada_Detalhe_Titulo_Adiantamento*>(f);
                   p->DBGrid1->selectionModel()->select(p->DBGrid1->model()->index(0, 0),
                                                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
                   clica(p->SpeedButton1);
                   f->Close();
               });
           });
    ASSERT_EQ(valor("SELECT COUNT(*) FROM KORVEL_FIN.TITULO_PAGAR WHERE SEQUENCIAL_NOTA_ENTRADA = 901"), QStringLiteral("4"));
    const QString pergunta = QStringLiteral("todos os títulos gerados para a nota serão excluídos (8812/1, 8812/2, 8812/3) e os adiantamentos e "
                                            "contratos vinculados serão desvinculados (AD-1)");
    for (const int resposta : {mrNo, mrYes}) {
        SCOPED_TRACE(resposta == mrYes ? "Yes" : "No");
        naNota([&](TF_Nota_Entrada_Detalhe_Novo* d) {
            ASSERT_TRUE(d->b_exclui_vencimento->Enabled());
            clica(d->b_exclui_vencimento);
        },
               [&](UiScript& s) { s.ExpectMessage(pergunta, resposta); });
        EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
        const bool apagou = resposta == mrYes;
        EXPECT_EQ(valor("SELECT COUNT(*) FROM KORVEL_FIN.TITULO_PAGAR WHERE SEQUENCIAL_NOTA_ENTRADA = 901"), QString::number(apagou ? 0 : 4));
        EXPECT_EQ(valor("SELECT COUNT(*) FROM KORVEL_MAT.VENCIMENTOS_NOTA WHERE SEQUENCIAL_NOTA_ENTRADA = 901"), QString::number(apagou ? 0 : 1));
        // The advance itself stays, free for another invoice.
        EXPECT_EQ(valor("SELECT COUNT(*) FROM KORVEL_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 7001"), QStringLiteral("1"));
    }
}

// Titles linked to the invoice are unlinked, not deleted: a contract title at once, an advance
// only after Yes to its question; both stay in the payables, free for another invoice.
TEST_F(TitulosNota, LinkedAdvanceAndContractTitlesAreUnlinkedNotDeleted)
{
    run("INSERT INTO KORVEL_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, NUMERO_TITULO, VALOR_TITULO, VALOR, CODIGO_EMPRESA, CODIGO_FORNECEDOR, "
        "DATA_EMISSAO, DATA_VENCIMENTO, DATA_BAIXA, ORIGEM, SITUACAO) "
        "SELECT 7001, 'AD-1', 400, 400, 1, 10, TRUNC(SYSDATE) - 20, TRUNC(SYSDATE) - 10, TRUNC(SYSDATE) - 10, 'A', 'L' FROM DUAL UNION ALL "
        "SELECT 7002, 'CT-1', 300, 300, 1, 10, TRUNC(SYSDATE) - 20, TRUNC(SYSDATE) + 10, TRUNC(SYSDATE) - 10, 'T', 'L' FROM DUAL");
    VinculaTituloNotaEntrada(Variant(qint64(901)), Variant(qint64(7001)));
    VinculaTituloNotaEntrada(Variant(qint64(901)), Variant(qint64(7002)));
    session->commit();
    auto ligados = [this] {
        return Rows(QStringLiteral("SELECT TO_CHAR(SEQUENCIAL_TITULO_PAGAR) FROM KORVEL_FIN.TITULO_PAGAR WHERE SEQUENCIAL_NOTA_ENTRADA = 901 "
                                   "ORDER BY 1"));
    };
    ASSERT_EQ(ligados(), (Linhas{{"7001"}, {"7002"}}));
    auto exclui = [](TF_Nota_Entrada_Detalhe_Novo* d, int titulo) {
        ASSERT_TRUE(d->Q_Titulo_Pagar->Locate(QStringLiteral("SEQUENCIAL_TITULO_PAGAR"), Variant(titulo)));
        ASSERT_TRUE(d->b_exclui_vencimento->Enabled());
        clica(d->b_exclui_vencimento);
    };
    naNota([&](TF_Nota_Entrada_Detalhe_Novo* d) { exclui(d, 7002); });
    EXPECT_EQ(ligados(), (Linhas{{"7001"}})) << "a contract title goes without a question";
    for (const int resposta : {mrNo, mrYes}) {
        SCOPED_TRACE(resposta == mrYes ? "Yes" : "No");
        naNota([&](TF_Nota_Entrada_Detalhe_Novo* d) { exclui(d, 7001); },
               [&](UiScript& s) { s.ExpectMessage(QStringLiteral("Deseja DESVINCULAR o título de adiantamento da Nota?"), resposta); });
        EXPECT_EQ(ligados(), resposta == mrYes ? Linhas{} : (Linhas{{"7001"}}));
    }
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    EXPECT_EQ(valor("SELECT COUNT(*) FROM KORVEL_MAT.VENCIMENTOS_NOTA WHERE SEQUENCIAL_NOTA_ENTRADA = 901"), QStringLiteral("0"));
    EXPECT_EQ(valor("SELECT COUNT(*) FROM KORVEL_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR IN (7001, 7002)"), QStringLiteral("2"));
}

// A category that demands titles checks that they add up to the invoice: 985.01 of 1000.01 is
// refused with both totals, the full 1000.01 passes.
TEST_F(TitulosNota, TheTitlesMustAddUpToTheInvoiceWhereTheCategoryDemandsThem)
{
    run("UPDATE KORVEL_MAT.CATEGORIA_NOTA_ENTRADA SET OBRIGATORIO_TITULO_PAGAR = 1 WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 3");
    run("INSERT INTO KORVEL_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, NUMERO_TITULO, VALOR_TITULO, VALOR, CODIGO_EMPRESA, CODIGO_FORNECEDOR, "
        "DATA_EMISSAO, DATA_VENCIMENTO, ORIGEM, SITUACAO, SEQUENCIAL_NOTA_ENTRADA) VALUES (7301, '8812/1', 985.01, 985.01, 1, 10, TRUNC(SYSDATE), "
        "TRUNC(SYSDATE) + 30, 'M', 'A', 901)");
    bool passou = false;
    naNota([&](TF_Nota_Entrada_Detalhe_Novo* d) {
        RunHandler(d, [d] { d->Verifica_Vencimento(); });
        run("UPDATE KORVEL_FIN.TITULO_PAGAR SET VALOR = 1000.01 WHERE SEQUENCIAL_TITULO_PAGAR = 7301");
        RunHandler(d, [d, &passou] {
            d->Verifica_Vencimento();
            passou = true;
        });
    },
           [&](UiScript& s) {
               s.ExpectMessage(QStringLiteral("O total dos vencimentos ( 985,01 ) não confere com o \r\nvalor total da nota ( 1.000,01 ) !"), mrOk);
           });
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    EXPECT_TRUE(passou);
}

// With the cost system in use the titles wait for the distribution: 600.00 of 1000.01 leaves
// 400.01 to distribute and the add button off; the dialog proposes the 400.01, and once saved
// the title buttons come back and a further row is refused.
TEST_F(TitulosNota, TitlesWaitUntilTheDistributionAddsUpToTheInvoice)
{
    semPlanoUnificado();
    run("UPDATE KORVEL_MAT.NOTA_ENTRADA_CUSTO SET VALOR = 600 WHERE ID_NOTA_ENTRADA_CUSTO = 90101");
    run("UPDATE KORVEL_RH.FUNCIONARIO SET PERMITE_EXCLUIR_DISTRIB_FIN = 1 WHERE USERNAME = 'ANA.SOUZA'");
    naNota([&](TF_Nota_Entrada_Detalhe_Novo* d) {
        // Entering the financial tab reopens the totals, which drive the title buttons.
        d->Q_Total_Custo->Close();
        d->Q_Total_Custo->Open();
        EXPECT_EQ(d->Q_Total_Custo->FieldByName("A_DISTRIBUIR")->AsFloat(), 400.01);
        EXPECT_EQ(d->Q_Total_Custo->FieldByName("VALOR_DISTRIBUIDO")->AsFloat(), 600.0);
        EXPECT_FALSE(d->b_add_vencimento->Enabled());
        EXPECT_FALSE(d->AdicionaTitulo1->Enabled());
        EXPECT_EQ(d->lblADistribuir->Caption(), QStringLiteral("A Distribuir: 400,01"));
        clica(d->b_AdicionaCusto);
        EXPECT_EQ(d->Q_Total_Custo->FieldByName("A_DISTRIBUIR")->AsFloat(), 0.0);
        EXPECT_TRUE(d->b_add_vencimento->Enabled());
        EXPECT_TRUE(d->b_exclui_vencimento->Enabled() || d->Q_Titulo_Pagar->IsEmpty());
        clica(d->b_AdicionaCusto);
    },
           [&](UiScript& s) {
               s.ExpectModal(QStringLiteral("F_Nota_Entrada_Detalhe_Custo_Novo"), [&](TForm* f) {
                   auto* c = static_cast<TF_Nota_Entrada_Detalhe_Custo_Novo*>(f);
                   TQuery* q = c->MainTable;
                   EXPECT_EQ(q->FieldByName("VALOR")->AsFloat(), 400.01);
                   EXPECT_TRUE(c->Panel1->isVisible());
                   EXPECT_EQ(c->Label2->Caption(), QStringLiteral("Empenho"));
                   q->FieldByName("CODIGO_EMPENHO")->SetValue(Variant(qint64(3102)));
                   RunHandler(c->DBEdit2, [c] { c->DBEdit2Exit(c->DBEdit2); });
                   q->FieldByName("CODIGO_OBJETO_CUSTO")->SetValue(Variant(qint64(520)));
                   RunHandler(c->DBEdit1, [c] { c->DBEdit1Exit(c->DBEdit1); });
                   EXPECT_EQ(q->FieldByName("DESCRICAO_EMPENHO")->AsString(), QStringLiteral("Embalagens"));
                   EXPECT_EQ(q->FieldByName("CONTA")->AsString(), QStringLiteral("4.1.01.002"));
                   ASSERT_TRUE(SaveScreenshot(c, foto(QStringLiteral("titulos_nota_distribuicao.png"))));
                   clica(c->B_Grava);
               });
               s.ExpectMessage(QStringLiteral("Não há mais Saldo a ser Distribuído!!!"), mrOk);
           });
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    EXPECT_EQ(Rows("SELECT CODIGO_EMPENHO, CODIGO_OBJETO_CUSTO, CODIGO_CONTA_CONTABIL, TO_CHAR(VALOR, 'FM9990D00'), ORIGEM FROM "
                   "KORVEL_MAT.NOTA_ENTRADA_CUSTO WHERE SEQUENCIAL_NOTA_ENTRADA = 901 ORDER BY VALOR DESC"),
              (Linhas{{"3101", "510", "", "600,00", "M"}, {"3102", "520", "9105", "400,01", "M"}}));
}

// A row whose cost object is not the commitment's for the company, or not one the user may
// use, is refused before it is stored; so is a commitment outside the expense groups.
TEST_F(TitulosNota, ADistributionRowIsCheckedBeforeItIsStored)
{
    semPlanoUnificado();
    run("DELETE KORVEL_MAT.NOTA_ENTRADA_CUSTO WHERE SEQUENCIAL_NOTA_ENTRADA = 901");
    struct Caso {
        const char* nome;
        qint64 empenho, objeto;
        const char* mensagem;
    };
    const Caso casos[] = {
        {"object not the commitment's", 3102, 510, "Objeto Custo e Empenho não cadastrados ou não permitido para o usuário!"},
        {"object of another user", 3102, 530, "Objeto Custo e Empenho não cadastrados ou não permitido para o usuário!"},
        {"revenue commitment", 4101, 0, "O empenho deve pertencer a um grupo de empenho do tipo 'Despesas' ou 'Não Operacionais' !"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        naNota([&](TF_Nota_Entrada_Detalhe_Novo* d) { clica(d->b_AdicionaCusto); },
               [&](UiScript& s) {
                   s.ExpectModal(QStringLiteral("F_Nota_Entrada_Detalhe_Custo_Novo"), [&](TForm* f) {
                       auto* c = static_cast<TF_Nota_Entrada_Detalhe_Custo_Novo*>(f);
                       TQuery* q = c->MainTable;
                       q->FieldByName("CODIGO_EMPENHO")->SetValue(Variant(caso.empenho));
                       if (caso.objeto)
                           q->FieldByName("CODIGO_OBJETO_CUSTO")->SetValue(Variant(caso.objeto));
                       s.ExpectMessage(QString::fromUtf8(caso.mensagem), mrOk);
                       clica(c->B_Grava);
                       // Refused, the row stays in the dialog for correction.
                       EXPECT_NE(q->State(), dsBrowse);
                       q->Cancel();
                       f->Close();
                   });
               });
        EXPECT_EQ(valor("SELECT COUNT(*) FROM KORVEL_MAT.NOTA_ENTRADA_CUSTO WHERE SEQUENCIAL_NOTA_ENTRADA = 901"), QStringLiteral("0"));
        erros.clear();
    }
}

// An invoice that refers only to outgoing invoices takes, with the unified chart, no account but
// the stock expense account of its items' group; without such references any account goes.
TEST_F(TitulosNota, ReferencesToOutgoingInvoicesLimitTheAccountToTheItemsStockExpense)
{
    run("DELETE KORVEL_MAT.NOTA_ENTRADA_CUSTO WHERE SEQUENCIAL_NOTA_ENTRADA = 901");
    run("UPDATE KORVEL_MAT.MATERIAL SET CODIGO_FAMILIA = 7, CODIGO_GRUPO = 3 WHERE CODIGO_MATERIAL = 1001");
    struct Caso {
        const char* nome;
        bool referencia;
        int contaEstoque;
        bool grava;
    };
    const Caso casos[] = {
        {"no reference: any account", false, 9102, true},
        {"outgoing reference, the group's account", true, 9101, true},
        {"outgoing reference, another account", true, 9102, false},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        run("DELETE KORVEL_MAT.NOTA_ENTRADA_CUSTO WHERE SEQUENCIAL_NOTA_ENTRADA = 901");
        run("DELETE KORVEL_MAT.NOTA_ENTRADA_DOCUMENTOS WHERE SEQUENCIAL_NOTA_ENTRADA = 901");
        run("DELETE KORVEL_MAT.GRUPO_CONTA_CONTABIL WHERE CODIGO_FAMILIA = 7");
        session->execute(QStringLiteral("INSERT INTO KORVEL_MAT.GRUPO_CONTA_CONTABIL (CODIGO_FAMILIA, CODIGO_GRUPO, CODIGO_EMPRESA, CONTA_DESPESA_ESTOQUE) "
                                        "VALUES (7, 3, 1, %1)").arg(caso.contaEstoque));
        if (caso.referencia)
            session->execute(QStringLiteral("INSERT INTO KORVEL_MAT.NOTA_ENTRADA_DOCUMENTOS (ID_NOTA_ENTRADA_DOCUMENTOS, SEQUENCIAL_NOTA_ENTRADA, TIPO, "
                                            "NOTA_SAIDA_RELACIONADA) VALUES (77, 901, 'S', 5001)"));
        session->commit();
        naNota([&](TF_Nota_Entrada_Detalhe_Novo* d) { clica(d->b_AdicionaCusto); },
               [&](UiScript& s) {
                   s.ExpectModal(QStringLiteral("F_Nota_Entrada_Detalhe_Custo_Novo"), [&](TForm* f) {
                       auto* c = static_cast<TF_Nota_Entrada_Detalhe_Custo_Novo*>(f);
                       TQuery* q = c->MainTable;
                       q->FieldByName("CODIGO_EMPENHO")->SetValue(Variant(3101));
                       q->FieldByName("CODIGO_OBJETO_CUSTO")->SetValue(Variant(510));
                       q->FieldByName("VALOR")->SetAsFloat(1000.01);
                       if (!caso.grava)
                           s.ExpectMessage(QStringLiteral("Conta Contábil inválida, não pertencente á empresa ou não visível no Módulo Financeiro!"), mrOk);
                       clica(c->B_Grava);
                       if (q->State() != dsBrowse)
                           q->Cancel();
                       if (f->isVisible())
                           f->Close();
                   });
               });
        EXPECT_EQ(valor("SELECT COUNT(*) FROM KORVEL_MAT.NOTA_ENTRADA_CUSTO WHERE SEQUENCIAL_NOTA_ENTRADA = 901"),
                  QString::fromLatin1(caso.grava ? "1" : "0"));
        EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
        erros.clear();
    }
}

// An asset may be recorded only when the invoice's items name it in their cost distribution.
TEST_F(TitulosNota, EquipmentHistoryTakesOnlyTheAssetsOfTheInvoicesItems)
{
    run("INSERT INTO KORVEL_FIS.BEM (ID_BEM, CODIGO_BEM, DESCRICAO) SELECT 61, 610, 'Câmara fria 1' FROM DUAL UNION ALL "
        "SELECT 62, 620, 'Empilhadeira' FROM DUAL");
    run("INSERT INTO KORVEL_MAT.OBJETO_CUSTO_ITEM_ENTRADA (ID_OBJETO_CUSTO_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL, VALOR, ID_BEM) "
        "VALUES (1, 901, 1001, 1000.01, 61)");
    const QString longa = QStringLiteral("Troca do compressor e da válvula de expansão da câmara");
    for (const qint64 bem : {620, 610}) {
        naNota([&](TF_Nota_Entrada_Detalhe_Novo* d) { clica(d->b_add_historico); },
               [&](UiScript& s) {
                   s.ExpectModal(QStringLiteral("F_Nota_Entrada_Detalhe_Historico_Equipamento_Novo"), [&](TForm* f) {
                       auto* h = static_cast<TF_Nota_Entrada_Detalhe_Historico_Equipamento_Novo*>(f);
                       TQuery* q = h->MainTable;
                       q->FieldByName("CODIGO_BEM")->SetValue(Variant(bem));
                       if (bem == 620)
                           s.ExpectMessage(QStringLiteral("Bem Inválido! Não existe lançamento para o mesmo nesta nota !"), mrOk);
                       RunHandler(h->DBEdit4, [h] { h->DBEdit4Exit(h->DBEdit4); });
                       if (bem == 620) {
                           q->Cancel();
                           f->Close();
                           return;
                       }
                       EXPECT_EQ(q->FieldByName("DESCRICAO")->AsString(), QStringLiteral("Câmara fria 1"));
                       q->FieldByName("OBSERVACOES")->SetAsString(longa);
                       clica(h->B_Grava);
                   });
               });
        EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    }
    // Stored whole; the list cuts it for display only.
    EXPECT_EQ(Rows("SELECT ID_BEM, OBSERVACOES FROM KORVEL_MAT.HISTORICO_NOTA_EQUIPAMENTO WHERE SEQUENCIAL_NOTA_ENTRADA = 901"),
              (Linhas{{"61", longa}}));
}

// An allocation table of 60% / 40% replaces the typed distribution with its shares of 1000.01:
// 600.006 -> 600.01 and 400.004 -> 400.00, which add up to the invoice.
TEST_F(TitulosNota, AnAllocationTableDistributesTheInvoicesValue)
{
    run("INSERT INTO KORVEL_GER.TABELA_RATEIO (ID_TABELA_RATEIO, DESCRICAO) VALUES (4, 'Limpeza e embalagens')");
    run("INSERT INTO KORVEL_GER.TABELA_RATEIO_ITEM (ID_TABELA_RATEIO_ITEM, ID_TABELA_RATEIO, CODIGO_EMPENHO, CODIGO_OBJETO_CUSTO, PERCENTUAL) "
        "SELECT 41, 4, 3101, 510, 60 FROM DUAL UNION ALL SELECT 42, 4, 3102, 520, 40 FROM DUAL");
    naNota([&](TF_Nota_Entrada_Detalhe_Novo* d) {
        d->Edit2->SetText(QStringLiteral("4"));
        d->Edit2Exit(d->Edit2);
        EXPECT_EQ(d->Label39->Caption(), QStringLiteral("Limpeza e embalagens"));
        clica(d->SpeedButton3);
        EXPECT_EQ(d->Q_DistribuicaoCusto->RecordCount(), 2);
        EXPECT_EQ(d->Q_Total_Custo->FieldByName("A_DISTRIBUIR")->AsFloat(), 0.0);
    },
           [&](UiScript& s) { s.ExpectMessage(QStringLiteral("Deseja incluir a Distribuição Financeira com base na Tabela Limpeza e embalagens?"), mrYes); });
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    EXPECT_EQ(Rows("SELECT CODIGO_EMPENHO, CODIGO_OBJETO_CUSTO, TO_CHAR(VALOR, 'FM9990D00') FROM KORVEL_MAT.NOTA_ENTRADA_CUSTO "
                   "WHERE SEQUENCIAL_NOTA_ENTRADA = 901 ORDER BY VALOR DESC"),
              (Linhas{{"3101", "510", "600,01"}, {"3102", "520", "400,00"}}));
}

// The instalment typed for an expense contract is the earliest free one of that number: a paid
// one, or one another invoice points to, never qualifies and fills nothing.
TEST_F(TitulosNota, TheContractInstalmentIsTheEarliestFreeOneOfItsNumber)
{
    run("INSERT INTO KORVEL_FIN.CONTRATO (ID_CONTRATO, DESCRICAO, ID_TIPO_CONTRATO, CODIGO_FORNECEDOR) VALUES (31, 'Manutenção das câmaras', NULL, 10)");
    run("INSERT INTO KORVEL_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, NUMERO_TITULO, VALOR_TITULO, VALOR, CODIGO_EMPRESA, CODIGO_FORNECEDOR, "
        "DATA_EMISSAO, DATA_VENCIMENTO, DATA_BAIXA, ORIGEM, SITUACAO, ID_CONTRATO) "
        "SELECT 8001, '1', 250, 250, 1, 10, TRUNC(SYSDATE), TRUNC(SYSDATE) + 40, NULL, 'T', 'A', 31 FROM DUAL UNION ALL "
        "SELECT 8002, '1', 260, 260, 1, 10, TRUNC(SYSDATE), TRUNC(SYSDATE) + 10, NULL, 'T', 'A', 31 FROM DUAL UNION ALL "
        "SELECT 8003, '2', 270, 270, 1, 10, TRUNC(SYSDATE), TRUNC(SYSDATE) + 70, TRUNC(SYSDATE), 'T', 'L', 31 FROM DUAL UNION ALL "
        "SELECT 8004, '3', 280, 280, 1, 10, TRUNC(SYSDATE), TRUNC(SYSDATE) + 100, NULL, 'T', 'A', 31 FROM DUAL");
    run("INSERT INTO KORVEL_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, NOTA_ENTRADA, SERIE, ESPECIE, CODIGO_FORNECEDOR, "
        "DATA_EMISSAO, DATA_ENTRADA, VALOR_TOTAL, ORIGEM, SITUACAO, SEQUENCIAL_CATEGORIA_ENTRADA, SEQUENCIAL_TITULO_PAGAR, ID_CONTRATO) "
        "VALUES (902, 1, 8813, '1', 'NF', 10, TRUNC(SYSDATE), TRUNC(SYSDATE), 280, 'M', 'F', 3, 8004, 31)");
    struct Caso {
        const char* numero;
        const char* titulo;
        const char* valor;
    };
    const Caso casos[] = {{"1", "8002", "260"}, {"2", "", ""}, {"3", "", ""}};
    naNota([&](TF_Nota_Entrada_Detalhe_Novo* d) {
        TDataSet* n = d->MainTable;
        n->Edit();
        n->FieldByName("ID_CONTRATO")->SetValue(Variant(qint64(31)));
        d->edtContratoExit(d->edtContrato);
        EXPECT_EQ(n->FieldByName("DESCRICAO_CONTRATO")->AsString(), QStringLiteral("Manutenção das câmaras"));
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.numero);
            n->FieldByName("SEQUENCIAL_TITULO_PAGAR")->Clear();
            n->FieldByName("VALOR_TITULO")->Clear();
            n->FieldByName("NUMERO_TITULO")->SetAsString(QString::fromLatin1(c.numero));
            d->edtParcelaExit(d->edtParcela);
            EXPECT_EQ(n->FieldByName("SEQUENCIAL_TITULO_PAGAR")->AsString(), QString::fromLatin1(c.titulo));
            EXPECT_EQ(n->FieldByName("VALOR_TITULO")->AsString(), QString::fromLatin1(c.valor));
        }
    });
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

// The contract box's refusals: an instalment falling due before the invoice's entry is refused
// (the entry day itself is accepted), a contract without a supplier on the invoice is cleared
// with its warning, and an instalment without a contract is cleared with its own.
TEST_F(TitulosNota, TheContractBoxRefusesWhatCannotPayTheInvoice)
{
    run("INSERT INTO KORVEL_FIN.CONTRATO (ID_CONTRATO, DESCRICAO, ID_TIPO_CONTRATO, CODIGO_FORNECEDOR) VALUES (31, 'Manutenção das câmaras', NULL, 10)");
    naNota([&](TF_Nota_Entrada_Detalhe_Novo* d) {
        TDataSet* n = d->MainTable;
        n->Edit();
        d->contrato_despesa = 1;
        const TDateTime entrada = n->FieldByName("DATA_ENTRADA")->AsDateTime();
        n->FieldByName("VENCIMENTO_PARCELA")->SetAsDateTime(entrada);
        RunHandler(d, [d] { d->edtDataVencimentoExit(d->edtDataVencimento); });
        n->FieldByName("VENCIMENTO_PARCELA")->SetAsDateTime(entrada - 1);
        RunHandler(d, [d] { d->edtDataVencimentoExit(d->edtDataVencimento); });
        n->FieldByName("NUMERO_TITULO")->SetAsString(QStringLiteral("1"));
        n->FieldByName("ID_CONTRATO")->Clear();
        RunHandler(d, [d] { d->edtParcelaExit(d->edtParcela); });
        EXPECT_TRUE(n->FieldByName("NUMERO_TITULO")->IsNull());
        n->FieldByName("ID_CONTRATO")->SetValue(Variant(qint64(31)));
        n->FieldByName("CODIGO_FORNECEDOR")->Clear();
        RunHandler(d, [d] { d->edtContratoExit(d->edtContrato); });
        EXPECT_TRUE(n->FieldByName("ID_CONTRATO")->IsNull());
        n->Cancel();
    },
           [&](UiScript& s) {
               s.ExpectMessage(QStringLiteral("Atenção! A data de entrada da nota não pode ser maior que a data de vencimento da parcela do título do contrato!"),
                               mrOk);
               s.ExpectMessage(QStringLiteral("É necessário informar o contrato!"), mrOk);
               s.ExpectMessage(QStringLiteral("É necessário informar o fornecedor!"), mrOk);
           });
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

// Without a carrier rule one title takes what is left less the withheld tax, 1000.01 - 15.00 =
// 985.01, due on the entry day (no minimum term); the installation posts it at once and the
// clerk completes it in the payables form. (An installation without the cost system: the title's
// own cost rows are the payables form's business.)
TEST_F(TitulosNota, WithoutACarrierRuleOneTitleIsPostedAndShownToTheClerk)
{
    run("UPDATE KORVEL.CONFIG_KORVEL SET DATA_SISTEMA_CUSTO_NE = NULL");
    retencao();
    double valorNoForm = 0;
    naNota([&](TF_Nota_Entrada_Detalhe_Novo* d) { clica(d->b_add_vencimento); },
           [&](UiScript& s) {
               s.ExpectModal(QStringLiteral("F_Titulo_Pagar_Detalhe"), [&](TForm* f) {
                   auto* t = static_cast<payables::TF_Titulo_Pagar_Detalhe*>(f);
                   valorNoForm = t->MainTable->FieldByName("VALOR")->AsFloat();
                   if (t->MainTable->State() != dsBrowse)
                       t->MainTable->Cancel();
                   f->Close();
               });
           });
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    EXPECT_NEAR(valorNoForm, 985.01, 0.001);
    EXPECT_EQ(titulos(), (Linhas{{"8812/1", "985,01", "14/01/2026"}}));
}

// Compensation in use: of the supplier's receivables (as client 10) the open ones of the
// company are offered, neither another client's nor a settled one; the one kept marked is
// recorded for the invoice and then points at the title just generated.
TEST_F(TitulosNota, AReceivableChosenForCompensationPointsAtTheNewTitle)
{
    run("UPDATE KORVEL.CONFIG_KORVEL SET DATA_SISTEMA_CUSTO_NE = NULL");
    retencao();
    run("UPDATE KORVEL_FIN.PARAMETROS SET UTILIZA_COMPENSACAO_FINANCEIRA = 1 WHERE CODIGO_EMPRESA = 1");
    run("INSERT INTO KORVEL_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, NUMERO_TITULO, VALOR_TITULO, VALOR, VALOR_RECEBIDO, CODIGO_CLIENTE, "
        "CODIGO_EMPRESA, CODIGO_INDICE, DATA_EMISSAO, DATA_VENCIMENTO) "
        "SELECT 9601, 'R-1', 200, 200, 0, 10, 1, 1, TRUNC(SYSDATE) - 20, TRUNC(SYSDATE) + 5 FROM DUAL UNION ALL "
        "SELECT 9602, 'R-2', 150, 150, 0, 10, 1, 1, TRUNC(SYSDATE) - 20, TRUNC(SYSDATE) + 10 FROM DUAL UNION ALL "
        "SELECT 9603, 'R-3', 90, 90, 0, 11, 1, 1, TRUNC(SYSDATE) - 20, TRUNC(SYSDATE) + 10 FROM DUAL UNION ALL "
        "SELECT 9604, 'R-4', 80, 80, 80, 10, 1, 1, TRUNC(SYSDATE) - 20, TRUNC(SYSDATE) + 10 FROM DUAL");
    std::vector<QString> oferecidos;
    naNota([&](TF_Nota_Entrada_Detalhe_Novo* d) { clica(d->b_add_vencimento); },
           [&](UiScript& s) {
               s.ExpectMessage(QStringLiteral("Existem Títulos a Receber abertos a compensar. Deseja utiliza-los?"), mrYes);
               s.ExpectModal(QStringLiteral("F_Nota_Entrada_Detalhe_Titulos_Compensacao"), [&](TForm* f) {
                   auto* c = static_cast<TF_Nota_Entrada_Detalhe_Titulos_Compensacao*>(f);
                   TQuery* q = c->Q_Titulo_Compensacao;
                   for (q->First(); !q->Eof(); q->Next())
                       oferecidos.push_back(q->FieldByName("SEQUENCIAL_TITULO_RECEBER")->AsString());
                   clica(c->b_MarcarTodos);
                   ASSERT_TRUE(q->Locate(QStringLiteral("SEQUENCIAL_TITULO_RECEBER"), Variant(9602)));
                   q->Edit();
                   q->FieldByName("SELECIONADO")->SetAsString(QStringLiteral("0"));
                   q->Post();
                   clica(c->btnAdiciona);
               });
               fechaTitulo(s);
           });
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    EXPECT_EQ(oferecidos, (std::vector<QString>{QStringLiteral("9601"), QStringLiteral("9602")}));
    EXPECT_EQ(Rows(QStringLiteral("SELECT TO_CHAR(C.SEQUENCIAL_TITULO_RECEBER), T.NUMERO_TITULO FROM KORVEL_MAT.NOTA_ENTRADA_COMPENSACAO C, "
                                  "KORVEL_FIN.TITULO_PAGAR T WHERE C.SEQUENCIAL_NOTA_ENTRADA = 901 "
                                  "AND T.SEQUENCIAL_TITULO_PAGAR(+) = C.SEQUENCIAL_TITULO_PAGAR")),
              (Linhas{{"9601", "8812/1"}}));
}

// The compensated receivables of the invoice on the financial tab: what each one compensated
// is what the liquidations that settled it against the invoice's title effected, each receipt
// once. Receivable R-1 (9601): liquidation 71 effected receipts 81 (60.00, set against the
// title twice) and 82 (40.00); receipt 83 (25.00) was set against the title but not effected
// (reversed), so it counts for nothing: 100.00. R-2 (9602): receipt 86 (70.00) of liquidation
// 73 counts; receipt 85 (50.00) was set against another supplier's title: 70.00. R-3 (9603)
// has a receipt effected by liquidation 74, which settled another receivable: 0.00.
TEST_F(TitulosNota, ACompensatedReceivableShowsWhatItsLiquidationsEffected)
{
    run("UPDATE KORVEL_FIN.PARAMETROS SET UTILIZA_COMPENSACAO_FINANCEIRA = 1 WHERE CODIGO_EMPRESA = 1");
    run("INSERT INTO KORVEL_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, NUMERO_TITULO, VALOR_TITULO, VALOR, CODIGO_EMPRESA, CODIGO_FORNECEDOR, "
        "DATA_EMISSAO, DATA_VENCIMENTO, ORIGEM, SEQUENCIAL_NOTA_ENTRADA) "
        "SELECT 5501, '8812/1', 1000.01, 1000.01, 1, 10, TRUNC(SYSDATE) - 1, TRUNC(SYSDATE) + 30, 'M', 901 FROM DUAL UNION ALL "
        "SELECT 5502, 'X-1', 50, 50, 1, 11, TRUNC(SYSDATE) - 1, TRUNC(SYSDATE) + 30, 'M', NULL FROM DUAL");
    run("INSERT INTO KORVEL_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, NUMERO_TITULO, VALOR_TITULO, VALOR, VALOR_RECEBIDO, CODIGO_CLIENTE, "
        "CODIGO_EMPRESA, CODIGO_INDICE, DATA_EMISSAO, DATA_VENCIMENTO) "
        "SELECT 9601, 'R-1', 200, 200, 0, 10, 1, 1, TRUNC(SYSDATE) - 20, TRUNC(SYSDATE) + 5 FROM DUAL UNION ALL "
        "SELECT 9602, 'R-2', 150, 150, 0, 10, 1, 1, TRUNC(SYSDATE) - 20, TRUNC(SYSDATE) + 10 FROM DUAL UNION ALL "
        "SELECT 9603, 'R-3', 90, 90, 0, 10, 1, 1, TRUNC(SYSDATE) - 20, TRUNC(SYSDATE) + 15 FROM DUAL UNION ALL "
        "SELECT 9604, 'R-4', 30, 30, 0, 12, 1, 1, TRUNC(SYSDATE) - 20, TRUNC(SYSDATE) + 15 FROM DUAL");
    run("INSERT INTO KORVEL_MAT.NOTA_ENTRADA_COMPENSACAO (ID_NOTA_ENTRADA_COMPENSACAO, SEQUENCIAL_NOTA_ENTRADA, SEQUENCIAL_TITULO_RECEBER, "
        "SEQUENCIAL_TITULO_PAGAR) SELECT NULL, 901, 9601, 5501 FROM DUAL UNION ALL SELECT NULL, 901, 9602, 5501 FROM DUAL "
        "UNION ALL SELECT NULL, 901, 9603, 5501 FROM DUAL");
    run("INSERT INTO KORVEL_FIN.RECEBIMENTO_FATURA (SEQUENCIAL_RECEBIMENTO_FATURA, SEQUENCIAL_TITULO_RECEBER, VALOR_LIQUIDO) "
        "SELECT 81, 9601, 60 FROM DUAL UNION ALL SELECT 82, 9601, 40 FROM DUAL UNION ALL SELECT 83, 9601, 25 FROM DUAL UNION ALL "
        "SELECT 85, 9602, 50 FROM DUAL UNION ALL SELECT 86, 9602, 70 FROM DUAL UNION ALL SELECT 87, 9603, 33 FROM DUAL");
    run("INSERT INTO KORVEL_FIN.TRANSACAO_TITULO_RECEBER (ID_TRANSACAO_LIQUIDACAO, SEQUENCIAL_TITULO_RECEBER) "
        "SELECT 71, 9601 FROM DUAL UNION ALL SELECT 73, 9602 FROM DUAL UNION ALL SELECT 74, 9604 FROM DUAL");
    run("INSERT INTO KORVEL_FIN.TRANSACAO_RECEBER_PAGAR (SEQUENCIAL_RECEBIMENTO_FATURA, SEQUENCIAL_TITULO_PAGAR, ID_TRANSACAO_LIQUIDACAO) "
        "SELECT 81, 5501, 71 FROM DUAL UNION ALL SELECT 81, 5501, 71 FROM DUAL UNION ALL SELECT 82, 5501, 71 FROM DUAL UNION ALL "
        "SELECT 83, 5501, 71 FROM DUAL UNION ALL SELECT 85, 5502, 73 FROM DUAL UNION ALL SELECT 86, 5501, 73 FROM DUAL UNION ALL "
        "SELECT 87, 5501, 74 FROM DUAL");
    run("INSERT INTO KORVEL_FIN.TRANSACAO_BAIXAS_EFETUADAS (ID_TRANSACAO_LIQUIDACAO, SEQUENCIAL_RECEBIMENTO_FATURA) "
        "SELECT 71, 81 FROM DUAL UNION ALL SELECT 71, 82 FROM DUAL UNION ALL SELECT 73, 85 FROM DUAL UNION ALL "
        "SELECT 73, 86 FROM DUAL UNION ALL SELECT 74, 87 FROM DUAL");
    Linhas vistos;
    QString rodape;
    naNota([&](TF_Nota_Entrada_Detalhe_Novo* d) {
        ASSERT_TRUE(d->tbsTituloReceber->TabVisible());
        d->pgcTitulos->SetActivePage(d->tbsTituloReceber);
        TcxGridDBTableView* v = d->view_Titulo_Compensacao;
        TcxGridColumn* titulo = v->GetColumnByFieldName(QStringLiteral("NUMERO_TITULO"));
        TcxGridColumn* compensado = v->GetColumnByFieldName(QStringLiteral("VALOR_COMPENSADO"));
        ASSERT_TRUE(titulo && compensado);
        for (int r = 0; r < v->DataController()->RecordCount(); ++r)
            vistos.push_back({v->DataController()->DisplayText(r, titulo->Index()), v->DataController()->DisplayText(r, compensado->Index())});
        rodape = v->FooterSummaryText(compensado);
        ASSERT_TRUE(SaveScreenshot(d, foto(QStringLiteral("titulos_nota_compensados.png"))));
    });
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    EXPECT_EQ(vistos, (Linhas{{"R-1", "100,00"}, {"R-2", "70,00"}, {"R-3", "0,00"}}));
    EXPECT_EQ(rodape, QStringLiteral("170,00"));
}

// A return bulletin's item sold under a commercial agreement of 2.5 %: with the company's sales
// parameter on, the title carries the percentage as its discount, from the later of its due
// date (the entry day, 14/01) and today (15/01); with it off, no discount (the payables form's
// own kind, a percentage, stays).
TEST_F(TitulosNota, ACommercialAgreementPutsItsDiscountOnTheTitle)
{
    run("UPDATE KORVEL.CONFIG_KORVEL SET DATA_SISTEMA_CUSTO_NE = NULL");
    retencao();
    run("INSERT INTO KORVEL_VEN.ITEM_PEDIDO (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO, CODIGO_PRODUTO, QUANTIDADE, DESCONTO_CONTRATUAL) "
        "VALUES (88001, 8800, 'B01', 10, 2.5)");
    run("INSERT INTO KORVEL_VEN.BOLETIM_OCORRENCIA_DEV (ID_BOLETIM_OCORRENCIA_DEV, SEQUENCIAL_NOTA_ENTRADA, SEQUENCIAL_PEDIDO) VALUES (7701, 901, 8800)");
    run("INSERT INTO KORVEL_VEN.BOLETIM_OCORRENCIA_DEV_ITEM (ID_BOLETIM_OCORRENCIA_DEV_ITEM, ID_BOLETIM_OCORRENCIA_DEV, SEQUENCIAL_ITEM_PEDIDO, "
        "QUANTIDADE) VALUES (77011, 7701, 88001, 10)");
    for (int acordo : {0, 1}) {
        SCOPED_TRACE(acordo);
        run("DELETE FROM KORVEL_FIN.TITULO_PAGAR WHERE SEQUENCIAL_NOTA_ENTRADA = 901 AND NVL(ORIGEM, 'M') = 'M'");
        session->execute(QStringLiteral("UPDATE KORVEL_VEN.PARAMETROS SET GERA_DESC_TIT_ACORDO_COMERCIAL = %1 WHERE CODIGO_EMPRESA = 1").arg(acordo));
        session->commit();
        naNota([&](TF_Nota_Entrada_Detalhe_Novo* d) { clica(d->b_add_vencimento); },
               [&](UiScript& s) {
                   fechaTitulo(s);
               });
        EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
        EXPECT_EQ(Rows(QStringLiteral("SELECT TO_CHAR(VALOR, 'FM9990D00'), NVL(TO_CHAR(DESCONTO, 'FM990D00'), '-'), NVL(TIPO_DESCONTO, '-'), "
                                      "NVL(TO_CHAR(DATA_DESCONTO, 'DD/MM/YYYY'), '-') FROM KORVEL_FIN.TITULO_PAGAR WHERE SEQUENCIAL_NOTA_ENTRADA = 901 "
                                      "AND NVL(ORIGEM, 'M') = 'M'")),
                  acordo ? (Linhas{{"985,01", "2,50", "P", "15/01/2026"}}) : (Linhas{{"985,01", "0,00", "P", "-"}}));
    }
}

// An invoice delivering a purchase order: the title falls due by the order's payment schedule
// (emission 13/01/2026 + 45 days) and its cost row comes from the order's commitment, with the
// company's cost object, for the title's share of the order's value (the whole 985.01 here).
TEST_F(TitulosNota, APurchaseOrdersScheduleAndCommitmentGoToTheTitle)
{
    retencao();
    run("UPDATE KORVEL_FIS.EMPRESA SET CODIGO_OBJETO_CUSTO = 510 WHERE CODIGO_EMPRESA = 1");
    run("INSERT INTO KORVEL_MAT.ORDEM_COMPRA (ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA, NUMERO_ORDEM, VALOR_TOTAL, CODIGO_INDICE, CODIGO_FORNECEDOR, "
        "CODIGO_EMPRESA, ANO_PROCESSO, NUMERO_PROCESSO, CODIGO_EMPENHO) VALUES (2026, 78, 'OC-78', 1000.01, 1, 10, 1, 2026, 9, 3102)");
    run("INSERT INTO KORVEL_MAT.ORDEM_COMPRA_ENTREGUE (SEQUENCIAL_NOTA_ENTRADA, ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA) VALUES (901, 2026, 78)");
    run("INSERT INTO KORVEL_MAT.FORMA_PAGAMENTO (ID_FORMA_PAGAMENTO, DESCRICAO, DIAS) VALUES (1, '45 dias', 45)");
    run("INSERT INTO KORVEL_MAT.PAGAMENTO_COMPRA (ID_PAGAMENTO_COMPRA, ANO_PROCESSO, NUMERO_PROCESSO, CODIGO_FORNECEDOR, ID_FORMA_PAGAMENTO, "
        "DATA_VENCIMENTO) VALUES (1, 2026, 9, 10, 1, TRUNC(SYSDATE) + 43)");
    naNota([&](TF_Nota_Entrada_Detalhe_Novo* d) { clica(d->b_add_vencimento); },
           [&](UiScript& s) {
               fechaTitulo(s);
           });
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    EXPECT_EQ(titulos(), (Linhas{{"8812/1", "985,01", "27/02/2026"}}));
    EXPECT_EQ(Rows(QStringLiteral("SELECT TO_CHAR(C.CODIGO_EMPENHO), TO_CHAR(C.CODIGO_OBJETO_CUSTO), TO_CHAR(C.VALOR, 'FM9990D00') "
                                  "FROM KORVEL_FIN.CUSTO_TITULO_PAGAR C, KORVEL_FIN.TITULO_PAGAR T WHERE T.SEQUENCIAL_NOTA_ENTRADA = 901 "
                                  "AND C.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR AND C.CODIGO_EMPENHO = 3102")),
              (Linhas{{"3102", "510", "985,01"}}));
}

// The cost row of an order kept in dollars takes the order's value at the dollar of the
// invoice's emission day (5.12, the quotation of 13/12/2025 still in force on 13/01/2026):
// 100.00 x 5.12 = 512.00 of the invoice's 1000.01, so 512.00 / 1000.01 x 985.01 = 504.32.
TEST_F(TitulosNota, AForeignCurrencyOrdersCostRowTakesTheQuotationOfTheInvoicesDay)
{
    retencao();
    run("UPDATE KORVEL_FIS.EMPRESA SET CODIGO_OBJETO_CUSTO = 510 WHERE CODIGO_EMPRESA = 1");
    run("INSERT INTO KORVEL_MAT.ORDEM_COMPRA (ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA, NUMERO_ORDEM, VALOR_TOTAL, CODIGO_INDICE, CODIGO_FORNECEDOR, "
        "CODIGO_EMPRESA, CODIGO_EMPENHO) VALUES (2026, 79, 'OC-79', 100, 2, 10, 1, 3102)");
    run("INSERT INTO KORVEL_MAT.ORDEM_COMPRA_ENTREGUE (SEQUENCIAL_NOTA_ENTRADA, ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA) VALUES (901, 2026, 79)");
    naNota([&](TF_Nota_Entrada_Detalhe_Novo* d) { clica(d->b_add_vencimento); },
           [&](UiScript& s) {
               fechaTitulo(s);
           });
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    EXPECT_EQ(Rows(QStringLiteral("SELECT TO_CHAR(C.VALOR, 'FM9990D00') FROM KORVEL_FIN.CUSTO_TITULO_PAGAR C, KORVEL_FIN.TITULO_PAGAR T "
                                  "WHERE T.SEQUENCIAL_NOTA_ENTRADA = 901 AND C.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR "
                                  "AND C.CODIGO_EMPENHO = 3102")),
              (Linhas{{"504,32"}}));
}

// A refusal on the way undoes the whole generation: the advance linked in the picker comes
// loose again when the carrier's title kind turns out not to be the clerk's.
TEST_F(TitulosNota, ARefusalAfterTheAdvanceWasLinkedUndoesTheLink)
{
    transportador();
    run("DELETE KORVEL_FIN.ESPECIE_TITULO_USUARIO WHERE USUARIO = 'ANA.SOUZA' AND ID_ESPECIE_TITULO = 3");
    run("INSERT INTO KORVEL_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, NUMERO_TITULO, VALOR_TITULO, VALOR, CODIGO_EMPRESA, CODIGO_FORNECEDOR, "
        "DATA_EMISSAO, DATA_VENCIMENTO, DATA_BAIXA, ORIGEM, SITUACAO) VALUES (7001, 'AD-1', 400, 400, 1, 10, TRUNC(SYSDATE) - 20, "
        "TRUNC(SYSDATE) - 10, TRUNC(SYSDATE) - 10, 'A', 'L')");
    naNota([&](TF_Nota_Entrada_Detalhe_Novo* d) {
        clica(d->b_add_vencimento);
        EXPECT_EQ(d->Q_Titulo_Pagar->RecordCount(), 0);
    },
           [&](UiScript& s) {
               s.ExpectModal(QStringLiteral("F_Nota_Entrada_Detalhe_Titulo_Adiantamento"), [](TForm* f) {
                   auto* p = static_cast<TF_Nota_Entrada_Detalhe_Titulo_Adiantamento*>(f);
                   p->DBGrid1->selectionModel()->select(p->DBGrid1->model()->index(0, 0),
                                                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
                   clica(p->SpeedButton1);
                   f->Close();
               });
               s.ExpectMessage(QStringLiteral("Espécie de Título não permitida para o usuário! Por favor, verifique!"), mrOk);
           });
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    EXPECT_EQ(valor("SELECT COUNT(*) FROM KORVEL_MAT.VENCIMENTOS_NOTA WHERE SEQUENCIAL_NOTA_ENTRADA = 901"), QStringLiteral("0"));
    EXPECT_EQ(valor("SELECT NVL(TO_CHAR(SEQUENCIAL_NOTA_ENTRADA), '-') FROM KORVEL_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 7001"),
              QStringLiteral("-"));
    EXPECT_EQ(valor("SELECT COUNT(*) FROM KORVEL_FIN.TITULO_PAGAR WHERE SEQUENCIAL_NOTA_ENTRADA = 901"), QStringLiteral("0"));
}

} // namespace titulos_pagar_test
