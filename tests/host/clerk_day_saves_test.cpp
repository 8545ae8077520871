// A clerk's day, what she types and saves on an invoice: a closed invoice's payable title, a date
// and a value saved and shown again, a title generated and its payment modality.
#include "clerk_day.h"

namespace clerk_day {

// The payables of a closed invoice: "Fechadas" ticked, the invoice opened, its financial tab, its
// title changed through the payables' title form, whose texts are whole; left without saving.
TEST_F(ClerkDay, ThePayableTitleOfAClosedInvoice)
{
    QWidget* l = lista();
    QTableView* t = grade(l, "grd_NotasEntrada");
    alternaFechadas(l);
    const int linha = linhaDoDocumento(t, QStringLiteral("3310"));
    ASSERT_GE(linha, 0);
    QStringList vistos;
    whenModal([&vistos](QWidget* d) {
        vistos << d->objectName();
        abreAba(d, "PageControl1", QStringLiteral("Financeiro"));
        QTableView* titulos = grade(d, "grd_Titulo_Pagar");
        ASSERT_NE(titulos, nullptr);
        ASSERT_EQ(titulos->model()->rowCount(), 1);
        shots->Take(d, QStringLiteral("nota-financeiro"));
        EXPECT_EQ(korvel::test::cutTexts(d), QStringList());
        QTest::mouseClick(titulos->viewport(), Qt::LeftButton, {}, titulos->visualRect(titulos->model()->index(0, 2)).center());
        whenModal([&vistos](QWidget* titulo) {
            vistos << titulo->objectName();
            shots->Take(titulo, QStringLiteral("titulo"));
            EXPECT_EQ(korvel::test::cutTexts(titulo), QStringList());
            // Every tab of the title shows in its strip at the window's size, none scrolled away.
            auto* paginas = em<QTabWidget>(titulo, "PageControl1");
            ASSERT_NE(paginas, nullptr);
            QStringList foraDaFaixa;
            for (int k = 0; k < paginas->count(); ++k)
                if (paginas->isTabVisible(k) && !paginas->tabBar()->rect().contains(paginas->tabBar()->tabRect(k)))
                    foraDaFaixa << paginas->tabText(k);
            EXPECT_EQ(foraDaFaixa, QStringList());
            sai(titulo);
        }, 1500, d);
        clica(em(d, "b_modifica_vencimento"));
        QTest::keyClick(foco(d), Qt::Key_Escape);
    });
    abreLinha(t, linha);
    EXPECT_EQ(vistos, QStringList({"F_Nota_Entrada_Detalhe_Novo", "F_Titulo_Pagar_Detalhe"}));
    EXPECT_EQ(korvel::test::modalWindow(), nullptr);
    alternaFechadas(l);
}

// The clerk types an entry date and the gross weight into an invoice's form, saves it with
// "Grava" and leaves; the database holds both, and the form opened again shows them.
TEST_F(ClerkDay, ADateAndAValueTypedAndSavedAreThereWhenTheInvoiceIsOpenedAgain)
{
    QWidget* l = lista();
    QTableView* t = grade(l, "grd_NotasEntrada");
    const int linha = linhaDoDocumento(t, QStringLiteral("7731"));
    ASSERT_GE(linha, 0);
    const QDate entrada = QDate::currentDate().addDays(-1);
    QStringList vistos;
    // Types into a bound edit of the form as the clerk does: its page shown, the text replaced.
    auto digitaNaPagina = [](QWidget* d, const char* nome, const QString& texto) {
        auto* e = em<QLineEdit>(d, nome);
        ASSERT_NE(e, nullptr);
        for (QWidget* p = e->parentWidget(); p && p != d; p = p->parentWidget())
            if (auto* paginas = qobject_cast<QTabWidget*>(p->parentWidget() ? p->parentWidget()->parentWidget() : nullptr))
                if (paginas->indexOf(p) >= 0)
                    QTest::mouseClick(paginas->tabBar(), Qt::LeftButton, {}, paginas->tabBar()->tabRect(paginas->indexOf(p)).center());
        ASSERT_TRUE(e->isVisible()) << nome;
        digita(e, texto);
    };
    whenModal([&](QWidget* d) {
        digitaNaPagina(d, "DBDateEdit1", entrada.toString(QStringLiteral("ddMMyyyy")));
        digitaNaPagina(d, "edtPesoBruto", QStringLiteral("1234,5"));
        shots->Take(d, QStringLiteral("nota-digitada"));
        // Every question of the save answered yes and every message taken note of.
        QTimer* poll = respondeSim(d, vistos);
        clica(em(d, "B_Grava"));
        poll->stop();
        sai(d);
    });
    abreLinha(t, linha);
    EXPECT_EQ(vistos, QStringList());
    EXPECT_EQ(korvel::test::modalWindow(), nullptr);
    oracle::Session* s = module->Session();
    EXPECT_EQ(s->selectValue(QStringLiteral("SELECT TO_CHAR(DATA_ENTRADA, 'DD/MM/YYYY') || ' ' || TO_CHAR(PESO_BRUTO * 10)"
                                            " FROM KORVEL_MAT.NOTA_ENTRADA WHERE CODIGO_EMPRESA = 1 AND NOTA_ENTRADA = 7731")).AsString(),
              entrada.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" 12345"));

    // Opened again, the form shows what was saved (its save closed it: the list shows it with the
    // closed ones).
    alternaFechadas(l);
    const int denovo = linhaDoDocumento(t, QStringLiteral("7731"));
    ASSERT_GE(denovo, 0) << coluna(t, QStringLiteral("Documento")).join(' ').toStdString();
    QStringList mostrados;
    whenModal([&](QWidget* d) {
        mostrados << em<QLineEdit>(d, "DBDateEdit1")->text() << em<QLineEdit>(d, "edtPesoBruto")->text();
        sai(d);
    });
    abreLinha(t, denovo);
    alternaFechadas(l);
    ASSERT_EQ(mostrados.size(), 2);
    EXPECT_TRUE(mostrados[0].startsWith(entrada.toString(QStringLiteral("dd/MM/yyyy")))) << mostrados[0].toStdString();
    EXPECT_TRUE(mostrados[1].startsWith(QStringLiteral("1.234,5"))) << mostrados[1].toStdString();
}

// The payables of an open invoice: its financial tab's "Adiciona" generates the title and opens it
// in the payables' title form; there the clerk adds a payment modality ("Adiciona" of the title's
// modality page), a credit into the supplier's Banco do Brasil account, saves it and the title.
TEST_F(ClerkDay, TheInvoicesTitleIsGeneratedAndItsPaymentModalitySet)
{
    QWidget* l = lista();
    QTableView* t = grade(l, "grd_NotasEntrada");
    const int linha = linhaDoDocumento(t, QStringLiteral("7790"));
    ASSERT_GE(linha, 0);
    const QDate vence = QDate::currentDate().addDays(30);
    QStringList vistos;
    whenModal([&](QWidget* d) {
        vistos << d->objectName();
        abreAba(d, "PageControl1", QStringLiteral("Financeiro"));
        shots->Take(d, QStringLiteral("nota-financeiro-aberta"));
        // With the cost system in use the titles wait for the invoice's value to be distributed:
        // the whole value to the packaging account and the shipping cost object.
        whenModal([&](QWidget* custo) {
            vistos << custo->objectName();
            for (const auto& [nome, codigo] : {std::pair{"DBEdit2", "3102"}, std::pair{"DBEdit1", "520"}}) {
                auto* e = em<QLineEdit>(custo, nome);
                digita(e, QString::fromLatin1(codigo));
            }
            shots->Take(custo, QStringLiteral("nota-distribuicao"));
            clica(em(custo, "B_Grava"));
            // The form stays on the saved row; the clerk leaves it.
            if (korvel::test::modalWindow() == custo)
                clica(em(custo, "B_Sair"));
        }, 1500, d);
        clica(em(d, "b_AdicionaCusto"));
        whenModal([&](QWidget* titulo) {
            vistos << titulo->objectName();
            shots->Take(titulo, QStringLiteral("titulo-gerado"));
            // Without a purchase order to propose it, the due date is the clerk's: the form waits
            // on it.
            QWidget* vencimento = foco(titulo);
            QTest::keyClicks(vencimento, vence.toString(QStringLiteral("ddMMyyyy")));
            QTest::keyClick(vencimento, Qt::Key_Tab);
            abreAba(titulo, "PageControl1", QStringLiteral("Modalidade Pagamento"));
            whenModal([&](QWidget* modalidade) {
                vistos << modalidade->objectName();
                auto* banco = em<QLineEdit>(modalidade, "DBEdit2");
                banco->setFocus();
                QTest::keyClicks(banco, QStringLiteral("1"));
                QTest::keyClick(banco, Qt::Key_Tab);
                // The bank's first way of posting: a credit into the supplier's account.
                auto* forma = em<QComboBox>(modalidade, "dbFormaLancamento");
                ASSERT_NE(forma, nullptr);
                forma->setFocus();
                QTest::keyClick(forma, Qt::Key_Down);
                QTest::keyClick(forma, Qt::Key_Tab);
                shots->Take(modalidade, QStringLiteral("titulo-modalidade"));
                clica(em(modalidade, "B_Grava"));
                if (korvel::test::modalWindow() == modalidade)
                    clica(em(modalidade, "B_Sair"));
            }, 1500, titulo);
            clica(em(titulo, "SpeedButton1"));
            clica(em(titulo, "B_Grava"));
            shots->Take(titulo, QStringLiteral("titulo-gravado"));
            sai(titulo);
        }, 1500, d);
        clica(em(d, "b_add_vencimento"));
        shots->Take(d, QStringLiteral("nota-titulo-gerado"));
        sai(d);
    });
    // Every question on the way is answered yes and taken note of.
    QTimer* respostas = respondeSim(l, vistos, QStringLiteral("titulo-mensagem"), true);
    abreLinha(t, linha);
    delete respostas;
    EXPECT_EQ(vistos, QStringList({"F_Nota_Entrada_Detalhe_Novo", "F_Nota_Entrada_Detalhe_Custo_Novo", "F_Titulo_Pagar_Detalhe",
                                   "F_Titulo_Pagar_Detalhe_Modalidade", "Ainda possue(m) divergência(s) para esta nota. Deseja realmente sair?"}));
    EXPECT_EQ(korvel::test::modalWindow(), nullptr);
    oracle::Session* s = module->Session();
    EXPECT_EQ(s->selectValue(QStringLiteral("SELECT COUNT(*) || ' ' || TO_CHAR(SUM(VALOR)) || ' ' || MAX(TO_CHAR(DATA_VENCIMENTO, 'DD/MM/YYYY')) FROM KORVEL_FIN.TITULO_PAGAR WHERE SEQUENCIAL_NOTA_ENTRADA = 9")).AsString(),
              QStringLiteral("1 1744,5 ") + vence.toString(QStringLiteral("dd/MM/yyyy")));
    EXPECT_EQ(s->selectValue(QStringLiteral("SELECT M.MODALIDADE_PAGAMENTO || ' ' || M.CODIGO_BANCO_MODALIDADE FROM KORVEL_FIN.TITULO_PAGAR_MODALIDADE M, KORVEL_FIN.TITULO_PAGAR T"
                                            " WHERE M.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR AND T.SEQUENCIAL_NOTA_ENTRADA = 9")).AsString(),
              QStringLiteral("01 1"));
}

} // namespace clerk_day
