// The cost distribution of a payable title: the commitment and cost-object searches offer what
// the company and the clerk may use, with the company, commitment and account bound as values;
// the ledger-account rule of the unified chart; and the saved row.
#include "payables_fixture.h"

#include "framework/bases/U_PesquisaGlobal2.h"
#include "payables/U_Titulo_Pagar_Detalhe_Custo.h"
#include "platform/ui/dispatch.h"

using namespace korvel;
using namespace korvel::payables;
using namespace korvel::ui;

namespace {

class Custo : public korvel::test::PayablesFixture {
protected:
    // Opens title 2 and adds a cost row; the callback works the cost window and saves or leaves it.
    void adiciona(const std::function<void(TF_Titulo_Pagar_Detalhe_Custo*, UiScript&)>& trabalha)
    {
        trabalhaNoTitulo(2, [&](TF_Titulo_Pagar_Detalhe* d, UiScript& script) {
            script.ExpectModal(QStringLiteral("F_Titulo_Pagar_Detalhe_Custo"), [&](TForm* janela) {
                trabalha(static_cast<TF_Titulo_Pagar_Detalhe_Custo*>(janela), script);
            });
            QTest::mouseClick(d->b_adiciona, Qt::LeftButton);
        });
    }
    static QStringList coluna(TQuery* q, const char* nome)
    {
        QStringList out;
        for (q->First(); !q->Eof(); q->Next())
            out << q->FieldByName(QString::fromUtf8(nome))->AsString();
        return out;
    }
    // Picks the row whose column holds the value in the search that opens next.
    static void escolhe(UiScript& script, const char* coluna_, const char* valor, QStringList* oferecidos, QString* sql)
    {
        script.ExpectModal(QStringLiteral("F_PesquisaGlobal2"), [=](TForm*) {
            auto* p = framework::F_PesquisaGlobal2;
            *oferecidos = coluna(p->Query, coluna_);
            *sql = p->Query->SQL().Text();
            ASSERT_TRUE(p->Query->Locate(QString::fromUtf8(coluna_), QString::fromLatin1(valor)));
            QTest::mouseClick(p->B_OK, Qt::LeftButton);
        });
    }
    QString custo(const char* coluna_)
    {
        return valor(QStringLiteral("SELECT %1 FROM KORVEL_FIN.CUSTO_TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 2").arg(QString::fromLatin1(coluna_)));
    }
};

TEST_F(Custo, TheSearchesOfferTheCompanysCommitmentsAndTheClerksCostObjects)
{
    run(QStringLiteral("UPDATE KORVEL.CONFIG_KORVEL SET PLANO_CONTAS_UNIFICADO = 0"));
    QStringList empenhos, objetos;
    QString sqlEmpenho, sqlObjeto;
    adiciona([&](TF_Titulo_Pagar_Detalhe_Custo* w, UiScript& script) {
        EXPECT_EQ(w->L_Empenho->Caption(), "Empenho");
        EXPECT_EQ(w->MainTable->FieldByName("VALOR")->AsFloat(), 1830.40) << "nothing distributed yet: the whole title";
        escolhe(script, "Código Empenho", "3102", &empenhos, &sqlEmpenho);
        QTest::mouseClick(w->b_empenho, Qt::LeftButton);
        EXPECT_EQ(w->MainTable->FieldByName("DESCRICAO_EMPENHO")->AsString(), "(3102) Embalagens");
        escolhe(script, "Código", "520", &objetos, &sqlObjeto);
        QTest::mouseClick(w->b_objeto, Qt::LeftButton);
        EXPECT_EQ(w->MainTable->FieldByName("DESCRICAO_OBJETO_CUSTO")->AsString(), "Expedição");
        EXPECT_EQ(w->L_Conta_Contabil->Caption(), "4.1.01.002 - Embalagens da expedição");
        EXPECT_TRUE(w->Panelhistorico->Visible());
        EXPECT_TRUE(SaveScreenshot(w, foto(QStringLiteral("payables_cost_window.png"))));
        QTest::mouseClick(w->B_Grava, Qt::LeftButton);
    });
    // Active financial expense commitments of company 1 the clerk reaches through her objects.
    empenhos.sort();
    EXPECT_EQ(empenhos, (QStringList{"3101", "3102"}));
    // Of the commitment's objects, only those granted to the clerk.
    EXPECT_EQ(objetos, (QStringList{"520"}));
    // The company and the commitment reach the statements as values, never as text.
    EXPECT_TRUE(sqlEmpenho.contains(":codigo_empresa")) << sqlEmpenho.toStdString();
    EXPECT_TRUE(sqlObjeto.contains(":codigo_empenho")) << sqlObjeto.toStdString();
    EXPECT_FALSE(sqlObjeto.contains("3102"));
    EXPECT_EQ(custo("CODIGO_EMPENHO"), "3102");
    EXPECT_EQ(custo("CODIGO_OBJETO_CUSTO"), "520");
    EXPECT_EQ(custo("VALOR"), "1830,4");
}

TEST_F(Custo, TheUnifiedChartFillsLocksOrClearsTheCostObjectByTheAccount)
{
    run(QStringLiteral("UPDATE KORVEL.CONFIG_KORVEL SET PLANO_CONTAS_UNIFICADO = 1"));
    struct Caso {
        const char* conta;
        const char* objeto;  // what the row holds after the account is chosen
        bool editavel;
    };
    const Caso casos[] = {
        {"3101", "510", false}, // one cost object: filled and locked
        {"3102", "", true},     // several: the clerk picks one of them
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.conta);
        QStringList contas;
        QString sql;
        adiciona([&](TF_Titulo_Pagar_Detalhe_Custo* w, UiScript& script) {
            EXPECT_EQ(w->L_Empenho->Caption(), "Conta Contábil");
            escolhe(script, "Conta Contábil", c.conta, &contas, &sql);
            QTest::mouseClick(w->b_empenho, Qt::LeftButton);
            EXPECT_EQ(w->MainTable->FieldByName("CODIGO_OBJETO_CUSTO")->AsString(), c.objeto);
            EXPECT_EQ(w->b_objeto->Enabled(), c.editavel);
            EXPECT_EQ(w->DBEdit2->ReadOnly(), !c.editavel);
            if (c.editavel) {
                QStringList objetos;
                QString sqlObjeto;
                escolhe(script, "Código", "520", &objetos, &sqlObjeto);
                QTest::mouseClick(w->b_objeto, Qt::LeftButton);
                // 530 is the account's too, but not the clerk's.
                EXPECT_EQ(objetos, (QStringList{"520"}));
                EXPECT_TRUE(sqlObjeto.contains(":codigo_conta"));
            }
            QTest::mouseClick(w->B_Grava, Qt::LeftButton);
        });
        contas.sort();
        EXPECT_EQ(contas, (QStringList{"3101", "3102"}));
        EXPECT_TRUE(sql.contains(":codigo_empresa"));
        EXPECT_EQ(custo("CODIGO_EMPENHO"), c.conta);
        EXPECT_EQ(custo("CODIGO_OBJETO_CUSTO"), c.editavel ? "520" : c.objeto);
        run(QStringLiteral("DELETE FROM KORVEL_FIN.CUSTO_TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 2"));
    }
}

TEST_F(Custo, ACommitmentTheClerkMayNotUseIsRefused)
{
    run(QStringLiteral("UPDATE KORVEL.CONFIG_KORVEL SET PLANO_CONTAS_UNIFICADO = 0"));
    struct Caso {
        const char* empenho;
        const char* nome;
    };
    const Caso casos[] = {{"3199", "inactive"}, {"4101", "a revenue group"}, {"9999", "unknown"}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        adiciona([&](TF_Titulo_Pagar_Detalhe_Custo* w, UiScript& script) {
            w->DBEdit3->SetFocus();
            w->DBEdit3->SetText(QString::fromLatin1(c.empenho));
            script.ExpectMessage(QStringLiteral("Este empenho pode não estar cadastrado ou então não permitido para o usuário"), mrOk);
            RunHandler(w, [&] { w->SetActiveControl(nullptr); });
            EXPECT_EQ(w->MainTable->FieldByName("DESCRICAO_EMPENHO")->AsString(), "");
            // Saving without a commitment is refused too.
            w->MainTable->FieldByName("CODIGO_EMPENHO")->Clear();
            script.ExpectMessage(QStringLiteral("Cadastre um empenho válido!"), mrOk);
            QTest::mouseClick(w->B_Grava, Qt::LeftButton);
            script.ExpectMessage(QStringLiteral("Dados alterados. Deseja gravar o registro?"), mrNo);
            QTest::mouseClick(w->B_Sair, Qt::LeftButton);
        });
        EXPECT_EQ(custo("COUNT(*)"), "0");
    }
}

} // namespace
