// The documents linked to a payable title on its detail form: the invoices of a cattle settlement
// the title pays, the due dates of an invoice with the titles that pay it through due-date links,
// and the attachments of an invoice and of its titles.
#include "payables_fixture.h"

#include "payables/U_Titulo_Pagar_Detalhe_Anexos.h"
#include "payables/U_Titulo_Pagar_Vencimentos_Notas_Entrada.h"
#include "platform/ui/grids.h"

using namespace korvel;
using namespace korvel::payables;
using namespace korvel::ui;

namespace {

class Documentos : public korvel::test::PayablesFixture {
protected:
    static QStringList coluna(TDataSet* q, const char* campo)
    {
        QStringList out;
        for (q->First(); !q->Eof(); q->Next())
            out << q->FieldByName(QString::fromLatin1(campo))->DisplayText();
        q->First();
        return out;
    }
};

TEST_F(Documentos, ACattleSettlementListsItsInvoicesWithItsAdvanceOnceAndNeverTheDirectLink)
{
    run(QStringLiteral("UPDATE KORVEL_FIN.TITULO_PAGAR SET ORIGEM = 'M', SEQUENCIAL_NOTA_ENTRADA = 9 WHERE SEQUENCIAL_TITULO_PAGAR = 3"));
    trabalhaNoTitulo(3, [&](TF_Titulo_Pagar_Detalhe* d, UiScript&) {
        EXPECT_EQ(coluna(d->Q_NotaEntrada, "SEQUENCIAL_NOTA_ENTRADA"), QStringList{"9"}) << "the title's own invoice";
    });
    // The title is the payment form of a settlement of invoices 4 and 5 with an advance of 500.
    run(QStringLiteral("INSERT INTO KORVEL_PEC.ACERTO (ID_ACERTO, DATA, VALOR_ADIANTAMENTO, ID_ORDEM_COMPRA_GADO) VALUES (70, DATE '2026-01-05', 500, 33)"));
    run(QStringLiteral("INSERT INTO KORVEL_PEC.ACERTO_NOTA_FISCAL (ID_ACERTO, SEQUENCIAL_NOTA_ENTRADA) VALUES (70, 4)"));
    run(QStringLiteral("INSERT INTO KORVEL_PEC.ACERTO_NOTA_FISCAL (ID_ACERTO, SEQUENCIAL_NOTA_ENTRADA) VALUES (70, 5)"));
    run(QStringLiteral("INSERT INTO KORVEL_PEC.ACERTO_FORMA_PAGAMENTO (ID_ACERTO, SEQUENCIAL_TITULO_PAGAR) VALUES (70, 3)"));
    trabalhaNoTitulo(3, [&](TF_Titulo_Pagar_Detalhe* d, UiScript&) {
        TQuery* n = d->Q_NotaEntrada;
        QStringList notas;
        double adiantamento = 0;
        for (n->First(); !n->Eof(); n->Next()) {
            notas << n->FieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"))->AsString() + QLatin1Char(' ') +
                         n->FieldByName(QStringLiteral("ORDEM_COMPRA"))->AsString();
            adiantamento += n->FieldByName(QStringLiteral("ADIANTAMENTO"))->AsFloat();
            // Each invoice of the settlement is paid in full.
            EXPECT_EQ(n->FieldByName(QStringLiteral("VALOR_PAGO"))->AsFloat(), n->FieldByName(QStringLiteral("VALOR_TOTAL"))->AsFloat());
        }
        notas.sort();
        EXPECT_EQ(notas, (QStringList{"4 33 - 05/01/2026", "5 33 - 05/01/2026"}));
        EXPECT_EQ(adiantamento, 500.0) << "the settlement's advance counts once";
        d->PageControl1->SetActivePage(d->TabSheet6);
        EXPECT_TRUE(SaveScreenshot(d, foto(QStringLiteral("payables_linked_invoices.png"))));
    });
}

TEST_F(Documentos, TheDueDatesOfAnInvoiceListItsTitlesAndThoseLinkedToIt)
{
    run(QStringLiteral("UPDATE KORVEL_FIN.TITULO_PAGAR SET ORIGEM = 'M', SEQUENCIAL_NOTA_ENTRADA = 4 WHERE SEQUENCIAL_TITULO_PAGAR = 3"));
    // Title 2 pays part of invoice 4 through a due-date link; title 5 carries the invoice's key but
    // pays it through another invoice's link, so it is not one of its due dates.
    run(QStringLiteral("INSERT INTO KORVEL_MAT.VENCIMENTOS_NOTA (SEQUENCIAL_NOTA_ENTRADA, SEQUENCIAL_TITULO_PAGAR, VALOR_PAGO) VALUES (4, 2, 300)"));
    run(QStringLiteral("UPDATE KORVEL_FIN.TITULO_PAGAR SET SEQUENCIAL_NOTA_ENTRADA = 4 WHERE SEQUENCIAL_TITULO_PAGAR = 5"));
    run(QStringLiteral("INSERT INTO KORVEL_MAT.VENCIMENTOS_NOTA (SEQUENCIAL_NOTA_ENTRADA, SEQUENCIAL_TITULO_PAGAR, VALOR_PAGO) VALUES (5, 5, 100)"));
    const QString diretos = valor(QStringLiteral("SELECT COUNT(*) FROM KORVEL_FIN.TITULO_PAGAR T WHERE T.SEQUENCIAL_NOTA_ENTRADA = 4"
                                                 " AND NOT EXISTS (SELECT 1 FROM KORVEL_MAT.VENCIMENTOS_NOTA V WHERE V.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR)"));
    // Opened from the linked title's list of invoices.
    trabalhaNoTitulo(2, [&](TF_Titulo_Pagar_Detalhe* d, UiScript& script) {
        ASSERT_TRUE(d->Q_NotaEntrada->Locate(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"), Variant(qint64(4))));
        QStringList chaves;
        script.ExpectModal(QStringLiteral("F_Titulo_Pagar_Vencimentos_Notas_Entrada"), [&](TForm* f) {
            auto* v = static_cast<TF_Titulo_Pagar_Vencimentos_Notas_Entrada*>(f);
            EXPECT_EQ(v->Caption(), QStringLiteral("Vencimentos da Nota de Entrada"));
            chaves = coluna(v->Q_VencimentosNotaEntrada, "SEQUENCIAL_TITULO_PAGAR");
            EXPECT_TRUE(SaveScreenshot(f, foto(QStringLiteral("payables_invoice_due_dates.png"))));
            f->Close();
        });
        QTest::mouseClick(d->SpeedButton6, Qt::LeftButton);
        EXPECT_EQ(script.Pending(), 0);
        EXPECT_TRUE(chaves.contains(QStringLiteral("3")));
        EXPECT_TRUE(chaves.contains(QStringLiteral("2"))) << "linked through its due date";
        EXPECT_FALSE(chaves.contains(QStringLiteral("5")));
        EXPECT_EQ(chaves.size(), diretos.toInt() + 1);
    });
}

TEST_F(Documentos, AnInvoicesAttachmentsComeWithThoseOfTheTitlesThatPayIt)
{
    run(QStringLiteral("UPDATE KORVEL_FIN.TITULO_PAGAR SET ORIGEM = 'M', SEQUENCIAL_NOTA_ENTRADA = 4 WHERE SEQUENCIAL_TITULO_PAGAR = 3"));
    trabalhaNoTitulo(3, [&](TF_Titulo_Pagar_Detalhe* d, UiScript& script) {
        ASSERT_TRUE(d->B_AnexosNotaEntrada->Enabled());
        script.ExpectMessage(QStringLiteral("ATENÇÃO! A Nota Fiscal selecionada não possue anexos."), mrOk);
        QTest::mouseClick(d->B_AnexosNotaEntrada, Qt::LeftButton);
        EXPECT_EQ(script.Pending(), 0);
    });
    run(QStringLiteral("INSERT INTO KORVEL_MAT.NOTA_ENTRADA_ANEXOS (ID_NOTA_ENTRADA_ANEXOS, SEQUENCIAL_NOTA_ENTRADA, DESCRICAO, NOME_ARQUIVO)"
                       " VALUES (61, 4, 'DANFE assinado', 'danfe.pdf')"));
    run(QStringLiteral("INSERT INTO KORVEL_FIN.TITULO_PAGAR_ANEXOS (ID_TITULO_PAGAR_ANEXOS, SEQUENCIAL_TITULO_PAGAR, DESCRICAO, NOME_ARQUIVO)"
                       " VALUES (62, 3, 'Boleto', 'boleto.pdf')"));
    run(QStringLiteral("INSERT INTO KORVEL_FIN.TITULO_PAGAR_ANEXOS (ID_TITULO_PAGAR_ANEXOS, SEQUENCIAL_TITULO_PAGAR, DESCRICAO, NOME_ARQUIVO)"
                       " VALUES (63, 2, 'Contrato', 'contrato.pdf')"));
    auto origens = [&](int chave, const char* foto_) {
        QStringList out;
        trabalhaNoTitulo(chave, [&](TF_Titulo_Pagar_Detalhe* d, UiScript& script) {
            script.ExpectModal(QStringLiteral("F_Titulo_Pagar_Detalhe_Anexos_Nota_Entrada"), [&](TForm* f) {
                auto* v = static_cast<TF_Titulo_Pagar_Detalhe_Anexos_Nota_Entrada*>(f);
                out = coluna(v->Q_Anexos, "ORIGEM");
                if (foto_) {
                    EXPECT_TRUE(SaveScreenshot(f, foto(QString::fromLatin1(foto_))));
                }
                f->Close();
            });
            QTest::mouseClick(d->B_AnexosNotaEntrada, Qt::LeftButton);
            EXPECT_EQ(script.Pending(), 0);
        });
        out.sort();
        return out;
    };
    // The invoice's own file and those of the title that carries its key.
    EXPECT_EQ(origens(3, "payables_invoice_attachments.png"), (QStringList{"Nota Entrada", "Título - 4471-1"}));
    // Once the invoice is paid through due-date links, the linked titles' files are shown instead.
    run(QStringLiteral("INSERT INTO KORVEL_MAT.VENCIMENTOS_NOTA (SEQUENCIAL_NOTA_ENTRADA, SEQUENCIAL_TITULO_PAGAR, VALOR_PAGO) VALUES (4, 2, 300)"));
    run(QStringLiteral("INSERT INTO KORVEL_MAT.VENCIMENTOS_NOTA (SEQUENCIAL_NOTA_ENTRADA, SEQUENCIAL_TITULO_PAGAR, VALOR_PAGO) VALUES (4, 3, 300)"));
    EXPECT_EQ(origens(3, nullptr), (QStringList{"Nota Entrada", "Título - 4471-1", "Título - 88120"}));
    run(QStringLiteral("DELETE FROM KORVEL_MAT.VENCIMENTOS_NOTA WHERE SEQUENCIAL_TITULO_PAGAR = 3"));
    EXPECT_EQ(origens(2, nullptr), (QStringList{"Nota Entrada", "Título - 88120"}));
}

} // namespace
