// The payment receipt of the list's selected titles: one receipt per creditor, in the layout the
// configuration names, refused when nothing was paid.
#include "payables_fixture.h"

#include "framework/print/U_Preview.h"
#include "payables/U_Titulo_Pagar_DataPagamento.h"
#include "platform/report/report.h"

#include <QProcess>

using namespace korvel;
using namespace korvel::payables;
using namespace korvel::ui;

namespace {

class Recibo : public korvel::test::PayablesFixture {
protected:
    void SetUp() override
    {
        PayablesFixture::SetUp();
        abreLista();
        marca(true, true, true);
        lista->B_Pesquisa->Click();
    }
    void escolhe(std::initializer_list<int> chavesEscolhidas)
    {
        lista->DBGrid1->selectionModel()->clearSelection();
        TQuery* q = lista->Q_TituloPagar;
        int linha = 0;
        for (q->First(); !q->Eof(); q->Next(), ++linha)
            for (int c : chavesEscolhidas)
                if (q->FieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR"))->AsInteger() == c)
                    lista->DBGrid1->selectionModel()->select(lista->DBGrid1->model()->index(linha, 0),
                                                             QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    void layout(const char* nome)
    {
        run(QStringLiteral("UPDATE KORVEL.CONFIG_KORVEL SET IMPRIME_RECIBO_PAGAR = %1")
                .arg(nome ? QStringLiteral("'%1'").arg(QLatin1String(nome)) : QStringLiteral("NULL")));
    }
    // Clicks the receipt button expecting the preview; returns the receipt's text, its pages
    // written as a PDF and an image under the given name.
    QString imprime(const QString& nome, int* paginas = nullptr, const std::function<void(UiScript&)>& antes = {})
    {
        QString pdf = foto(nome + QStringLiteral(".pdf"));
        QFile::remove(pdf);
        UiScript script;
        if (antes)
            antes(script);
        script.ExpectModal(QStringLiteral("F_Preview"), [&](TForm*) {
            report::TppReport* r = nullptr;
            for (report::TppReport* c : {lista->F_DataPagamento->ppReport1, lista->F_DataPagamento->ppReport2, lista->F_DataPagamento->ppReport3,
                                         lista->F_DataPagamento->ppReport4, lista->F_DataPagamento->ppReport5, lista->F_DataPagamento->ppRLayout_F})
                if (c->PageCount() > 0)
                    r = c;
            ASSERT_NE(r, nullptr);
            EXPECT_EQ(r->DeviceType, QStringLiteral("Screen"));
            r->ExportToPDF(pdf);
            r->SavePageImage(1, foto(nome + QStringLiteral(".png")));
            if (paginas)
                *paginas = r->PageCount();
            framework::F_Preview->SetModalResult(mrOk);
        });
        RunHandler(lista, [&] { lista->B_ReciboClick(lista->B_Recibo); });
        EXPECT_EQ(script.Pending(), 0);
        EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
        QProcess t;
        t.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        EXPECT_TRUE(t.waitForFinished(30000));
        return QString::fromUtf8(t.readAllStandardOutput()).simplified();
    }
    // Clicks the receipt button expecting only the message.
    void recusa(const QString& mensagem)
    {
        UiScript script;
        script.ExpectMessage(mensagem, mrOk);
        RunHandler(lista, [&] { lista->B_ReciboClick(lista->B_Recibo); });
        EXPECT_EQ(script.Pending(), 0) << mensagem.toStdString();
    }
};

TEST_F(Recibo, WithoutASelectedTitleItAsksForOne)
{
    lista->DBGrid1->selectionModel()->clearSelection();
    recusa(QStringLiteral("ATENÇÃO: É necessário selecionar o(s) Título(s) !"));
}

TEST_F(Recibo, TheDefaultLayoutPrintsEachSelectedTitleWithItsAmountInWords)
{
    layout(nullptr);
    escolhe({4});
    int paginas = 0;
    const QString texto = imprime(QStringLiteral("payables_receipt_a"), &paginas);
    EXPECT_EQ(paginas, 1);
    EXPECT_TRUE(texto.contains(QStringLiteral("Recebemos de FRIGORÍFICO SERRA DOURADA LTDA"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("912,75"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("novecentos e doze reais e setenta e cinco centavos"), Qt::CaseInsensitive)) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("Referente a: 20931"))) << texto.toStdString();
}

TEST_F(Recibo, LayoutsOfThePaidAmountRefuseACreditorWithoutPayment)
{
    layout("LAYOUT_B");
    escolhe({2});
    recusa(QStringLiteral("Não existe pagamento para o título 88120!"));

    // Two titles of one supplier, one partly paid: a receipt for the open and one for the settled
    // title, each with what the supplier's listed titles were paid and its own title value in words.
    run(QStringLiteral("UPDATE KORVEL_FIN.TITULO_PAGAR SET CODIGO_FORNECEDOR = 15 WHERE SEQUENCIAL_TITULO_PAGAR = 2"));
    run(QStringLiteral("INSERT INTO KORVEL_FIN.PAGAMENTO_TITULO (ID_PAGAMENTO_TITULO, SEQUENCIAL_TITULO_PAGAR, DATA, VALOR_LIQUIDO)"
                       " VALUES (90, 2, TRUNC(SYSDATE) - 1, 100)"));
    lista->B_Pesquisa->Click();
    escolhe({2, 4});
    int paginas = 0;
    const QString texto = imprime(QStringLiteral("payables_receipt_b"), &paginas);
    EXPECT_EQ(paginas, 2);
    EXPECT_EQ(lista->F_DataPagamento->Q_Recibo->RecordCount(), 2) << "the open and the settled title of the supplier";
    EXPECT_EQ(texto.count(QStringLiteral("Título(s): 88120, 20931")), 4) << texto.toStdString();
    EXPECT_EQ(texto.count(QStringLiteral("R$ 1.012,75 (mil oitocentos e trinta reais e quarenta centavos)")), 2) << texto.toStdString();
    EXPECT_EQ(texto.count(QStringLiteral("R$ 1.012,75 (novecentos e doze reais e setenta e cinco centavos)")), 2) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("1ª Via")) && texto.contains(QStringLiteral("2ª Via"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("1.012,75"))) << texto.toStdString();
}

TEST_F(Recibo, ADayLayoutAsksTheDayAndRefusesTitlesNeverPaid)
{
    layout("LAYOUT_C");
    escolhe({2});
    recusa(QStringLiteral("Não existe Pagamento nesta data!"));

    run(QStringLiteral("INSERT INTO KORVEL_FIN.TIPO_BAIXA (CODIGO_TIPO_BAIXA, DESCRICAO, TIPO, PAGAR) VALUES ('DIN', 'Dinheiro', 'B', 1)"));
    run(QStringLiteral("UPDATE KORVEL_FIN.PAGAMENTO_TITULO SET CODIGO_TIPO_BAIXA = 'DIN' WHERE ID_PAGAMENTO_TITULO = 1"));
    const QString dia = valor(QStringLiteral("SELECT TO_CHAR(TRUNC(SYSDATE) - 10, 'DD/MM/YYYY') FROM DUAL"));
    escolhe({4});
    // The dialog offers the latest payment day; cancelling it prints nothing.
    {
        UiScript script;
        script.ExpectModal(QStringLiteral("F_Titulo_Pagar_DataPagamento"), [&](TForm* f) {
            auto* d = static_cast<TF_Titulo_Pagar_DataPagamento*>(f);
            EXPECT_EQ(QDate(1899, 12, 30).addDays(qint64(d->data_pagamento->Date())).toString(QStringLiteral("dd/MM/yyyy")), dia);
            f->SetModalResult(mrCancel);
        });
        RunHandler(lista, [&] { lista->B_ReciboClick(lista->B_Recibo); });
        EXPECT_EQ(script.Pending(), 0);
    }
    const QString texto = imprime(QStringLiteral("payables_receipt_c"), nullptr, [&](UiScript& script) {
        script.ExpectModal(QStringLiteral("F_Titulo_Pagar_DataPagamento"), [&](TForm* f) { f->SetModalResult(mrOk); });
    });
    EXPECT_TRUE(texto.contains(QStringLiteral("referente ao pagamento total do(s):"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("Através das formas de pagamento: Dinheiro"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("912,75"))) << texto.toStdString();
}

} // namespace

namespace {

TEST_F(Recibo, TheDefaultLayoutAddsALateTitlesFineOnceAndItsInterestPerDay)
{
    // 88120 is five days late: a fine of 36,61 once and 1,22 a day.
    layout(nullptr);
    escolhe({2});
    const QString texto = imprime(QStringLiteral("payables_receipt_a_late"));
    TQuery* q = lista->F_DataPagamento->Q_Recibo_layoutA;
    ASSERT_EQ(q->RecordCount(), 1);
    EXPECT_NEAR(q->FieldByName(QStringLiteral("ACRESCIMOS"))->AsFloat(), 36.61 + 5 * 1.22, 0.001);
    EXPECT_NEAR(q->FieldByName(QStringLiteral("VALOR_LIQUIDO"))->AsFloat(), 1830.40 + 36.61 + 5 * 1.22, 0.001);
    EXPECT_TRUE(texto.contains(QStringLiteral("1.873,11"))) << texto.toStdString();
}

} // namespace

namespace {

TEST_F(Recibo, EachPaidAmountLayoutPrintsItsOwnBlocks)
{
    run(QStringLiteral("INSERT INTO KORVEL_FIN.TIPO_BAIXA (CODIGO_TIPO_BAIXA, DESCRICAO, TIPO, PAGAR) VALUES ('DIN', 'Dinheiro', 'B', 1)"));
    run(QStringLiteral("UPDATE KORVEL_FIN.PAGAMENTO_TITULO SET CODIGO_TIPO_BAIXA = 'DIN' WHERE ID_PAGAMENTO_TITULO = 1"));
    struct Caso {
        const char* layout;
        bool perguntaData;
        int vias;  // how often "Via" is printed
        std::vector<const char*> textos;
    };
    const Caso casos[] = {
        {"LAYOUT_D", true, 1, {"1ª Via", "referente ao pagamento total do(s):", "Dinheiro"}},
        {"LAYOUT_E", false, 2, {"Vencimento(s):", "Por ser verdade, firmo o presente recibo"}},
        {"LAYOUT_F", false, 2,
         {"ter recebido da empresa", "Através das formas de Pagamento:", "Observação:", "Tipo: Dinheiro",
          "dando ampla, geral e irrevogável quitação"}},
    };
    escolhe({4});
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.layout);
        layout(c.layout);
        const QString texto = imprime(QStringLiteral("payables_receipt_") + QString::fromLatin1(c.layout).toLower(), nullptr, [&](UiScript& script) {
            if (c.perguntaData)
                script.ExpectModal(QStringLiteral("F_Titulo_Pagar_DataPagamento"), [&](TForm* f) { f->SetModalResult(mrOk); });
        });
        EXPECT_EQ(texto.count(QStringLiteral("ª Via")), c.vias) << texto.toStdString();
        for (const char* t : c.textos)
            EXPECT_TRUE(texto.contains(QString::fromUtf8(t))) << t << "\n" << texto.toStdString();
        EXPECT_TRUE(texto.contains(QStringLiteral("912,75"))) << texto.toStdString();
    }
}

} // namespace
