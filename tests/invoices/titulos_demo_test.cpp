// The demo's open invoice 48211, delivered against purchase order 2026/3021: on its financial tab
// the clerk distributes the value and presses "Adiciona"; the title is proposed with the due date
// of the order's payment terms (the invoice's emission day moved by the terms' days) and saved
// from the payables form. The same case runs on a plant's database server.
#include "module_fixture.h"
#include "test_support.h"
#include "ui_test_support.h"
#include "database/database.h"
#include "invoices/U_Nota_Entrada_Detalhe_Custo_Novo.h"
#include "invoices/U_Nota_Entrada_Detalhe_Novo.h"
#include "invoices/U_Nota_Entrada_Novo.h"
#include "payables/U_Titulo_Pagar_Detalhe.h"
#include "platform/core/exceptions.h"
#include "platform/data/query.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dispatch.h"
#include "platform/ui/screenshot.h"

#include <QDir>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

using namespace korvel;
using namespace korvel::invoices;
using namespace korvel::ui;

namespace titulos_demo_test {

using korvel::test::kHoje;  // 2026-01-15
using Linhas = std::vector<std::vector<QString>>;

class TitulosDemo : public test::ModuleFixture {
protected:
    // On the test server the demo database the case copies is loaded before it, so that the
    // case does not pay for the load.
    static void SetUpTestSuite()
    {
        if (qgetenv("KORVEL_MODULE_TESTS_ON") != "server" || test::serverTurnedOff())
            return;
        database::FreshDatabaseOptions o;
        o.demo = true;
        o.sysdate = kHoje + 0.4;
        test::ModuleFixture::PrepareServer(o);
    }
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
    static void clica(QWidget* w)
    {
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(w->isVisible() && w->isEnabled()) << w->objectName().toStdString();
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
    }
    static void abreAba(QTabWidget* p, const QString& titulo)
    {
        for (int i = 0; i < p->count(); ++i)
            if (p->tabText(i).remove('&') == titulo) {
                QTest::mouseClick(p->tabBar(), Qt::LeftButton, {}, p->tabBar()->tabRect(i).center());
                return;
            }
        ADD_FAILURE() << "no tab " << titulo.toStdString();
    }
    static void digita(QWidget* w, const QString& texto)
    {
        ASSERT_NE(w, nullptr);
        w->setFocus();
        QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(w, texto);
        QTest::keyClick(w, Qt::Key_Tab);
    }
    // The whole value distributed in the cost form: the packaging account and the shipping cost object.
    static void distribuiValor(TForm* custo)
    {
        digita(custo->findChild<QLineEdit*>(QStringLiteral("DBEdit2")), QStringLiteral("3102"));
        digita(custo->findChild<QLineEdit*>(QStringLiteral("DBEdit1")), QStringLiteral("520"));
        clica(custo->findChild<QWidget*>(QStringLiteral("B_Grava")));
        if (custo->isVisible())
            clica(custo->findChild<QWidget*>(QStringLiteral("B_Sair")));
    }
    QString foto(const QString& nome) { return QDir(test::binaryDir()).filePath(nome); }

    Linhas geraComMudancaDeOutra(const QString& mudanca, const QString& coluna);

    TF_Nota_Entrada_Novo* lista = nullptr;
    QStringList erros;
};

// Order 2026/3021's purchasing process pays at 45 days: the title is due on the invoice's
// emission day (13/01/2026) moved by them, 27/02/2026, and is worth the invoice's 184.250,00.
TEST_F(TitulosDemo, AddingOnTheFinancialTabProposesTheTitleByThePurchaseOrdersTerms)
{
    // The order's purchasing process pays at 45 days: the invoice was issued on 13/01/2026.
    for (const char* sql : {"INSERT INTO KORVEL_MAT.ORDEM_COMPRA (ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA, NUMERO_ORDEM, VALOR_TOTAL, CODIGO_INDICE,"
                            " CODIGO_FORNECEDOR, CODIGO_EMPRESA, ANO_PROCESSO, NUMERO_PROCESSO, CODIGO_EMPENHO) VALUES (2026, 3021, 'OC-3021', 184250, 1, 10, 1, 2026, 9, 3102)",
                            "INSERT INTO KORVEL_MAT.FORMA_PAGAMENTO (ID_FORMA_PAGAMENTO, DESCRICAO, DIAS) VALUES (91, '45 dias', 45)",
                            "INSERT INTO KORVEL_MAT.PAGAMENTO_COMPRA (ID_PAGAMENTO_COMPRA, ANO_PROCESSO, NUMERO_PROCESSO, CODIGO_FORNECEDOR, ID_FORMA_PAGAMENTO,"
                            " DATA_VENCIMENTO) VALUES (91, 2026, 9, 10, 91, TRUNC(SYSDATE) + 43)"})
        session->execute(QString::fromUtf8(sql));
    session->commit();
    lista = CreateForm<TF_Nota_Entrada_Novo>(nullptr);
    lista->Show();
    lista->btnLocaliza->Click();
    ASSERT_TRUE(lista->Q_Nota_Entrada->Locate("SEQUENCIAL_NOTA_ENTRADA", Variant(qint64(1))));
    QString proposto;
    QStringList vistos;
    UiScript script;
    script.ExpectModal(QStringLiteral("F_Nota_Entrada_Detalhe_Novo"), [&](TForm* f) {
        auto* d = static_cast<TF_Nota_Entrada_Detalhe_Novo*>(f);
        abreAba(d->PageControl1, QStringLiteral("Financeiro"));
        // With the cost system in use the titles wait for the invoice's value to be distributed:
        // the whole value to the packaging account and the shipping cost object.
        if (!d->b_add_vencimento->Enabled()) {
            script.ExpectModal(QStringLiteral("F_Nota_Entrada_Detalhe_Custo_Novo"), [&](TForm* custo) {
                vistos << custo->objectName();
                distribuiValor(custo);
            });
            clica(d->b_AdicionaCusto);
        }
        script.ExpectModal(QStringLiteral("F_Titulo_Pagar_Detalhe"), [&](TForm* t) {
            vistos << t->objectName();
            auto* titulo = static_cast<payables::TF_Titulo_Pagar_Detalhe*>(t);
            proposto = titulo->MainTable->FieldByName(QStringLiteral("DATA_VENCIMENTO"))->AsString();
            ASSERT_TRUE(SaveScreenshot(t, foto(QStringLiteral("titulos_demo_proposto.png"))));
            clica(t->findChild<QWidget*>(QStringLiteral("B_Grava")));
            if (t->isVisible())
                t->Close();
        });
        clica(d->b_add_vencimento);
        ASSERT_TRUE(SaveScreenshot(d, foto(QStringLiteral("titulos_demo_financeiro.png"))));
        if (d->isVisible()) {
            d->MainTable->Cancel();
            clica(d->B_Sair);
        }
    });
    lista->B_Altera->Click();
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    EXPECT_EQ(vistos, QStringList({"F_Nota_Entrada_Detalhe_Custo_Novo", "F_Titulo_Pagar_Detalhe"}));
    EXPECT_EQ(proposto.left(10), QStringLiteral("27/02/2026"));
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*), TO_CHAR(SUM(VALOR), 'FM999G990D00'), MIN(TO_CHAR(DATA_VENCIMENTO, 'DD/MM/YYYY')) FROM KORVEL_FIN.TITULO_PAGAR"
                                  " WHERE SEQUENCIAL_NOTA_ENTRADA = 1")),
              (Linhas{{"1", "184.250,00", "27/02/2026"}}));
}

// Another workstation generated the invoice's title while this clerk's form still showed none: her
// "Adiciona" finds it under the invoice's row lock and refuses a second one past the invoice's value.
TEST_F(TitulosDemo, ATitleAnotherWorkstationGeneratedMeanwhileIsNotGeneratedAgain)
{
    lista = CreateForm<TF_Nota_Entrada_Novo>(nullptr);
    lista->Show();
    lista->btnLocaliza->Click();
    ASSERT_TRUE(lista->Q_Nota_Entrada->Locate("SEQUENCIAL_NOTA_ENTRADA", Variant(qint64(1))));
    UiScript script;
    script.ExpectModal(QStringLiteral("F_Nota_Entrada_Detalhe_Novo"), [&](TForm* f) {
        auto* d = static_cast<TF_Nota_Entrada_Detalhe_Novo*>(f);
        abreAba(d->PageControl1, QStringLiteral("Financeiro"));
        ASSERT_EQ(d->Q_Titulo_Pagar->RecordCount(), 0);
        // The clerk distributes the value, as the first case does.
        script.ExpectModal(QStringLiteral("F_Nota_Entrada_Detalhe_Custo_Novo"), [&](TForm* custo) {
            distribuiValor(custo);
        });
        clica(d->b_AdicionaCusto);
        ASSERT_EQ(d->Q_Titulo_Pagar->RecordCount(), 0);
        // Meanwhile the other workstation saves its title of the whole value.
        auto outra = database->openSession(QStringLiteral("KORVEL"));
        outra->execute(QStringLiteral("INSERT INTO KORVEL_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, CODIGO_FORNECEDOR,"
                                      " NUMERO_TITULO, DATA_EMISSAO, DATA_VENCIMENTO, VALOR_TITULO, VALOR, SITUACAO, SEQUENCIAL_ESPECIE_TITULO, CODIGO_INDICE,"
                                      " CODIGO_EMPRESA_LOCAL, SITUACAO_APROVACAO, ORIGEM, USUARIO_CRIACAO) VALUES (KORVEL_FIN.SQ_TITULO_PAGAR.NEXTVAL, 1, 1, 10,"
                                      " '48211', TRUNC(SYSDATE), TRUNC(SYSDATE) + 30, 184250, 184250, 'A', 3, 1, 1, 'A', 'M', 'BETO.LIMA')"));
        outra->commit();
        outra.reset();
        script.ExpectMessage(QStringLiteral("a somatória dos títulos é superior ao valor total da nota"), mrOk);
        // No payables form opens after it: the script refuses any form it does not expect.
        clica(d->b_add_vencimento);
        if (d->isVisible()) {
            d->MainTable->Cancel();
            clica(d->B_Sair);
        }
    });
    lista->B_Altera->Click();
    EXPECT_EQ(script.Pending(), 0);
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*), TO_CHAR(SUM(VALOR), 'FM999G990D00'), MAX(USUARIO_CRIACAO) FROM KORVEL_FIN.TITULO_PAGAR WHERE SEQUENCIAL_NOTA_ENTRADA = 1")),
              (Linhas{{"1", "184.250,00", "BETO.LIMA"}}));
}

// Another workstation commits `mudanca` of invoice 48211 while this clerk's form still shows it as
// it was, her value distributed: her title saves the invoice's row from the form first, and does
// not write back what the form read of it. Answers the column's value afterwards and the invoice's titles.
Linhas TitulosDemo::geraComMudancaDeOutra(const QString& mudanca, const QString& coluna)
{
    lista = CreateForm<TF_Nota_Entrada_Novo>(nullptr);
    lista->Show();
    lista->btnLocaliza->Click();
    EXPECT_TRUE(lista->Q_Nota_Entrada->Locate("SEQUENCIAL_NOTA_ENTRADA", Variant(qint64(1))));
    UiScript script;
    script.ExpectModal(QStringLiteral("F_Nota_Entrada_Detalhe_Novo"), [&](TForm* f) {
        auto* d = static_cast<TF_Nota_Entrada_Detalhe_Novo*>(f);
        EXPECT_EQ(d->MainTable->FieldByName(QStringLiteral("SITUACAO"))->AsString(), QStringLiteral("A"));
        abreAba(d->PageControl1, QStringLiteral("Financeiro"));
        script.ExpectModal(QStringLiteral("F_Nota_Entrada_Detalhe_Custo_Novo"), [&](TForm* custo) {
            distribuiValor(custo);
        });
        clica(d->b_AdicionaCusto);
        // The other workstation commits its change as the clerk turns to the titles.
        auto outra = database->openSession(QStringLiteral("KORVEL"));
        outra->execute(QStringLiteral("UPDATE KORVEL_MAT.NOTA_ENTRADA SET %1 WHERE SEQUENCIAL_NOTA_ENTRADA = 1").arg(mudanca));
        outra->commit();
        outra.reset();
        script.ExpectModal(QStringLiteral("F_Titulo_Pagar_Detalhe"), [&](TForm* titulo) {
            digita(titulo->focusWidget(), QStringLiteral("14022026"));
            clica(titulo->findChild<QWidget*>(QStringLiteral("B_Grava")));
            if (titulo->isVisible())
                titulo->Close();
        });
        clica(d->b_add_vencimento);
        if (d->isVisible()) {
            d->MainTable->Cancel();
            clica(d->B_Sair);
        }
    });
    lista->B_Altera->Click();
    EXPECT_EQ(script.Pending(), 0);
    Linhas r = Rows(QStringLiteral("SELECT %1 FROM KORVEL_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 1").arg(coluna));
    const Linhas titulos = Rows(QStringLiteral("SELECT COUNT(*), TO_CHAR(SUM(VALOR), 'FM999G990D00') FROM KORVEL_FIN.TITULO_PAGAR WHERE SEQUENCIAL_NOTA_ENTRADA = 1"));
    r.insert(r.end(), titulos.begin(), titulos.end());
    return r;
}

// The other workstation closed the invoice: it stays closed, with the clerk's one title.
TEST_F(TitulosDemo, AnInvoiceAnotherWorkstationClosedMeanwhileStaysClosedWhenATitleIsGenerated)
{
    EXPECT_EQ(geraComMudancaDeOutra(QStringLiteral("SITUACAO = 'F'"), QStringLiteral("SITUACAO")),
              (Linhas{{"F"}, {"1", "184.250,00"}}));
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

// Any column the form left as it read it keeps the other's change: the remarks typed elsewhere.
TEST_F(TitulosDemo, RemarksAnotherWorkstationSavedMeanwhileStayWhenATitleIsGenerated)
{
    EXPECT_EQ(geraComMudancaDeOutra(QStringLiteral("OBSERVACOES = 'conferida na portaria'"), QStringLiteral("OBSERVACOES")),
              (Linhas{{"conferida na portaria"}, {"1", "184.250,00"}}));
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

} // namespace titulos_demo_test
