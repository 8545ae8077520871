// A clerk's day, the forms the list opens: an invoice and its item's tax section, the header's
// locked fields, the client and account searches, an attachment's file dialog, a new invoice's
// header, the mapping form of a document to import, an invoice closed from its form, and the
// manager of an invoice's NF-e.
#include "clerk_day.h"

#include <QLibraryInfo>
#include <QTranslator>

namespace clerk_day {

// The clerk opens an invoice with a double click, its item with "Modifica": the item editor shows
// its tax section with the ICMS page on a demo item (the demo's Brazil is country 55); she
// leaves the item with Esc, says she keeps nothing, and closes the invoice with Esc.
TEST_F(ClerkDay, AnInvoiceAndItsItemWithItsTaxSection)
{
    QWidget* l = lista();
    QTableView* t = grade(l, "grd_NotasEntrada");
    QStringList vistos;
    whenModal([&vistos](QWidget* d) {
        vistos << d->objectName();
        shots->Take(d, QStringLiteral("nota"));
        EXPECT_EQ(korvel::test::cutTexts(d), QStringList());
        whenModal([&vistos](QWidget* i) {
            vistos << i->objectName();
            QWidget* tributacao = em(i, "gbTributacao");
            EXPECT_TRUE(tributacao && tributacao->isVisible()) << "the item's tax section";
            auto* paginas = tributacao ? tributacao->findChild<QTabWidget*>() : nullptr;
            ASSERT_NE(paginas, nullptr);
            EXPECT_EQ(paginas->tabText(paginas->currentIndex()).remove('&'), QStringLiteral("ICMS"));
            shots->Take(i, QStringLiteral("item-tributacao"));
            EXPECT_EQ(korvel::test::cutTexts(i), QStringList());
            EXPECT_EQ(colididos(i), QStringList());
            // Leaving an item opened for change asks whether to keep it; she keeps nothing.
            responde(vistos, QStringLiteral("Não"), i);
            QTest::keyClick(foco(i), Qt::Key_Escape);
        });
        clica(em(d, "b_modifica_item"));
        QTest::keyClick(foco(d), Qt::Key_Escape);
    });
    abreLinha(t, 0);
    EXPECT_EQ(vistos, QStringList({"F_Nota_Entrada_Detalhe_Novo", "F_Nota_Entrada_Detalhe_Item_Novo", "Dados alterados. Deseja gravar o registro?"}));
    EXPECT_EQ(korvel::test::modalWindow(), nullptr);
}

// The clerk types a digit into every field of an open invoice's header: each field that takes
// no typing (the entry and emission dates of an invoice already saved among them) shows the
// locked grey, each one that takes it the window's white; the digits typed are taken back.
TEST_F(ClerkDay, TheHeaderFieldsThatTakeNoTypingLookLocked)
{
    QWidget* l = lista();
    QTableView* t = grade(l, "grd_NotasEntrada");
    QStringList travados, abertos, cores, vistos;
    whenModal([&](QWidget* d) {
        QWidget* topo = em(d, "pnTopoEsquerdo");
        ASSERT_NE(topo, nullptr);
        for (auto* e : topo->findChildren<QLineEdit*>()) {
            if (!e->isVisible())
                continue;
            const QString antes = e->text();
            QTest::keyClick(e, Qt::Key_End);
            QTest::keyClick(e, Qt::Key_7);
            const bool digitou = e->text() != antes;
            (digitou ? abertos : travados) << e->objectName();
            // The field's background just inside its frame, as the screen shows it.
            const QImage imagem = e->grab().toImage();
            const QColor fundo = imagem.pixelColor(imagem.width() / 2, 3);
            if ((fundo == QColor(Qt::white)) == !digitou)
                cores << e->objectName() + (digitou ? QStringLiteral(" takes typing, painted ") : QStringLiteral(" takes none, painted ")) + fundo.name();
            if (digitou)
                QTest::keyClick(e, Qt::Key_Backspace);
        }
        shots->Take(d, QStringLiteral("nota-campos-travados"));
        // The digit taken back still leaves the record changed: leaving asks, and keeps nothing.
        responde(vistos, QStringLiteral("Não"), d);
        sai(d);
    });
    abreLinha(t, 0);
    EXPECT_TRUE(travados.contains(QStringLiteral("DBDateEdit1")) && travados.contains(QStringLiteral("dbDataEmissao"))) << travados.join(' ').toStdString();
    EXPECT_FALSE(abertos.isEmpty()) << "some header field takes typing";
    EXPECT_EQ(cores, QStringList());
    EXPECT_EQ(vistos, QStringList{QStringLiteral("Dados alterados. Deseja gravar o registro?")});
    EXPECT_EQ(korvel::test::modalWindow(), nullptr);
}

// On the open return invoice 2001 the clerk looks up the client with the partner's search button
// and, on the financial tab's cost distribution, the accounting account with its search button:
// each search shows every column title whole and no row number in its row header; she leaves
// each with Esc, leaves the new distribution row unsaved and the invoice unchanged.
TEST_F(ClerkDay, TheClientAndAccountSearchesShowTheirTitlesWhole)
{
    QWidget* l = lista();
    QTableView* t = grade(l, "grd_NotasEntrada");
    const int linha = linhaDoDocumento(t, QStringLiteral("2001"));
    ASSERT_GE(linha, 0);
    oracle::Session* s = module->Session();
    const QString custos = QStringLiteral("SELECT COUNT(*) FROM KORVEL_MAT.NOTA_ENTRADA_CUSTO WHERE SEQUENCIAL_NOTA_ENTRADA = 10");
    const QString antes = s->selectValue(custos).AsString();
    QStringList vistos, cortes, titulos;
    // A search form: its picture, what is cut in it, its grid's titles; Esc leaves it.
    auto pesquisa = [&](const QString& foto) {
        return [&, foto](QWidget* p) {
            vistos << p->objectName();
            shots->Take(p, foto);
            cortes << korvel::test::cutTexts(p);
            if (auto* g = p->findChild<QTableView*>()) {
                for (int c = 0; c < g->model()->columnCount(); ++c)
                    if (!g->isColumnHidden(c))
                        titulos << g->model()->headerData(c, Qt::Horizontal).toString();
                EXPECT_GT(g->model()->rowCount(), 0) << foto.toStdString();
            }
            sai(p);
        };
    };
    whenModal([&](QWidget* d) {
        vistos << d->objectName();
        whenModal(pesquisa(QStringLiteral("pesquisa-cliente")), 1500, d);
        clica(em(d, "b_fornecedor"));
        abreAba(d, "PageControl1", QStringLiteral("Financeiro"));
        whenModal([&](QWidget* custo) {
            vistos << custo->objectName();
            whenModal(pesquisa(QStringLiteral("pesquisa-conta")), 1500, custo);
            clica(em(custo, "b_empenho"));
            responde(vistos, QStringLiteral("Não"), custo);
            clica(em(custo, "B_Sair"));
            if (korvel::test::modalWindow() == custo)
                custo->close();
        }, 1500, d);
        clica(em(d, "b_AdicionaCusto"));
        sai(d);
    });
    abreLinha(t, linha);
    EXPECT_EQ(cortes, QStringList());
    EXPECT_TRUE(titulos.contains(QStringLiteral("Razão Social")) && titulos.contains(QStringLiteral("Conta Contábil")))
        << titulos.join(QStringLiteral(", ")).toStdString();
    EXPECT_EQ(vistos, QStringList({"F_Nota_Entrada_Detalhe_Novo", "F_PesquisaGlobal5", "F_Nota_Entrada_Detalhe_Custo_Novo",
                                   "F_PesquisaGlobal2", "Dados alterados. Deseja gravar o registro?"}));
    EXPECT_EQ(korvel::test::modalWindow(), nullptr);
    EXPECT_EQ(s->selectValue(custos).AsString(), antes) << "nothing of the searches is kept";
}

// The clerk adds an attachment to an open invoice and picks its file with "...": the file dialog
// speaks the clerk's language, as Qt's own Portuguese catalogue words it.
TEST_F(ClerkDay, TheFileDialogOfAnAttachmentIsInPortuguese)
{
    QTranslator catalogo;
    ASSERT_TRUE(catalogo.load(QStringLiteral("qtbase_pt_BR"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)));
    QWidget* l = lista();
    QTableView* t = grade(l, "grd_NotasEntrada");
    QStringList vistos, textos;
    whenModal([&](QWidget* d) {
        abreAba(d, "PageControl1", QStringLiteral("Anexos"));
        whenModal([&](QWidget* anexo) {
            vistos << anexo->objectName();
            whenModal([&](QWidget* dialogo) {
                vistos << dialogo->metaObject()->className();
                shots->Take(dialogo, QStringLiteral("anexo-arquivo"));
                for (const char* nome : {"lookInLabel", "fileNameLabel", "fileTypeLabel"})
                    if (auto* r = dialogo->findChild<QLabel*>(QString::fromLatin1(nome)))
                        textos << r->text();
                for (auto* b : dialogo->findChildren<QPushButton*>())
                    if (b->isVisible())
                        textos << b->text();
                QTest::keyClick(dialogo, Qt::Key_Escape);
            }, 1500, anexo);
            clica(em(anexo, "B_Anexo"));
            responde(vistos, QStringLiteral("Não"), anexo);
            sai(anexo);
        }, 1500, d);
        clica(em(d, "B_AdicionaAnexos"));
        sai(d);
    });
    abreLinha(t, 0);
    ASSERT_GE(vistos.size(), 2);
    EXPECT_EQ(vistos.at(1), QStringLiteral("QFileDialog"));
    const QStringList esperados = {catalogo.translate("QFileDialog", "Look in:"), catalogo.translate("QFileDialog", "File &name:"),
                                   catalogo.translate("QFileDialog", "Files of type:"), catalogo.translate("QFileDialog", "&Open"),
                                   catalogo.translate("QPlatformTheme", "Cancel")};
    for (const QString& e : esperados) {
        ASSERT_FALSE(e.isEmpty());
        EXPECT_TRUE(textos.contains(e)) << e.toStdString() << " not in " << textos.join(" | ").toStdString();
    }
    EXPECT_EQ(korvel::test::modalWindow(), nullptr);
}

// The clerk picks the branch (the demo's longest company name) and starts a new invoice with
// "Novo": its header's texts are whole and none runs over another control at the form's size.
TEST_F(ClerkDay, ANewInvoicesHeaderTextsStandApart)
{
    QWidget* l = lista();
    QStringList vistos, sobrepostos;
    whenModal([&](QWidget* d) {
        vistos << d->objectName();
        shots->Take(d, QStringLiteral("nota-nova"));
        EXPECT_EQ(korvel::test::cutTexts(d), QStringList());
        EXPECT_EQ(colididos(d), QStringList());
        QWidget* topo = em(d, "pnTopoEsquerdo");
        ASSERT_NE(topo, nullptr);
        // Each text as drawn (its own width from its left edge) against the controls beside it.
        const QList<QWidget*> filhos = topo->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
        for (auto* r : topo->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (!r->isVisible() || r->text().isEmpty())
                continue;
            const QRect desenho(r->geometry().topLeft(), QSize(r->fontMetrics().horizontalAdvance(r->text()), r->height()));
            for (QWidget* o : filhos)
                if (o != r && o->isVisible() && desenho.intersects(o->geometry()) && !r->geometry().intersects(o->geometry()))
                    sobrepostos << r->text() + QStringLiteral(" over ") + o->objectName();
        }
        // A control pushed along by a longer text still lies whole on its panel.
        for (QWidget* o : filhos)
            if (o->isVisible() && !topo->rect().contains(o->geometry()))
                sobrepostos << o->objectName() + QStringLiteral(" past the panel's edge");
        responde(vistos, QStringLiteral("Não"), d);
        sai(d);
    });
    auto* empresa = em<QComboBox>(l, "Combo_Empresa");
    empresa->setFocus();
    QTest::keyClick(empresa, Qt::Key_Down);
    korvel::test::pumpEvents();
    clica(em(l, "B_Novo"));
    QTest::keyClick(empresa, Qt::Key_Up);
    korvel::test::pumpEvents();
    EXPECT_EQ(sobrepostos, QStringList());
    EXPECT_EQ(korvel::test::modalWindow(), nullptr);
}

// The import tab lists the documents collected for the company; the clerk picks Minuano's NF-e
// and asks for its invoice: the mapping form opens on it, its texts whole; she leaves it with Esc,
// which closes it without a question (nothing of it is saved before "Importar").
TEST_F(ClerkDay, TheMappingFormOfADemoDocumentOpensAndEscClosesIt)
{
    QWidget* l = lista();
    // The tab opens on today's documents; Minuano's NF-e was issued two days ago.
    QTableView* t = abreImportacao(l);
    ASSERT_EQ(em<QTabWidget>(l, "pgPrincipal")->currentWidget()->objectName(), QStringLiteral("tsImportacaoXML"));
    shots->Take(l, QStringLiteral("importacao"));
    EXPECT_EQ(korvel::test::cutTexts(l), QStringList());
    const QStringList documentos = coluna(t, QStringLiteral("Documento"));
    const int linha = int(documentos.indexOf(QStringLiteral("9123")));
    ASSERT_GE(linha, 0) << documentos.join(' ').toStdString();
    marcaImportacao(t, linha);
    shots->Take(l, QStringLiteral("importacao-marcada"));
    QStringList vistos;
    whenModal([&vistos](QWidget* m) {
        vistos << m->objectName();
        shots->Take(m, QStringLiteral("mapeamento"));
        // The clerk's part: the entry date and the category; the items show.
        preencheMapeamento(m, QStringLiteral("2"));
        shots->Take(m, QStringLiteral("mapeamento-itens"));
        EXPECT_EQ(coluna(grade(m, "cxGrid1"), QStringLiteral("Valor Bruto")).size(), 4) << "the NF-e's four items";
        EXPECT_EQ(korvel::test::cutTexts(m), QStringList());
        // Anything asked on the way out is a failure; it is closed so the story goes on.
        QTimer::singleShot(400, [form = QPointer<QWidget>(m)] {
            if (!form || !form->isVisible())
                return;
            if (QWidget* q = korvel::test::modalWindow(); q && q != form.data()) {
                ADD_FAILURE() << "asked on Esc: " << q->objectName().toStdString() << " " << q->windowTitle().toStdString();
                q->close();
            }
            ADD_FAILURE() << "Esc left the mapping form open";
            form->close();
        });
        QTest::keyClick(foco(m), Qt::Key_Escape);
    });
    clica(em(l, "b_importa_nota"));
    EXPECT_EQ(vistos, QStringList{QStringLiteral("F_Nota_Entrada_DE_PARA_Produtos_V3_Novo")});
    EXPECT_EQ(korvel::test::modalWindow(), nullptr);
    abaDaLista(l, 0);
}

// The clerk closes an open invoice from its form ("Fechar Nota"): the closing runs the checks and
// the list shows the invoice's new status.
TEST_F(ClerkDay, AnOpenInvoiceIsClosedFromItsForm)
{
    QWidget* l = lista();
    QTableView* t = grade(l, "grd_NotasEntrada");
    const int linha = linhaDoDocumento(t, QStringLiteral("48211"));
    ASSERT_GE(linha, 0);
    QStringList vistos;
    whenModal([&vistos](QWidget* d) {
        vistos << d->objectName();
        // Every question of the closing is answered yes and every message taken note of.
        QTimer* poll = respondeSim(d, vistos, QStringLiteral("fechamento-pergunta"));
        clica(em(d, "b_conferir_nota"));
        poll->stop();
        shots->Take(d, QStringLiteral("nota-fechada"));
        vistos << em<QLineEdit>(d, "edtDescricaoSituacao")->text();
        sai(d);
    });
    abreLinha(t, linha);
    EXPECT_EQ(vistos, QStringList({"F_Nota_Entrada_Detalhe_Novo", "FECHADA"}));
    EXPECT_EQ(korvel::test::modalWindow(), nullptr);
    // The list of open invoices no longer holds it.
    clica(em(l, "btnLocaliza"));
    EXPECT_FALSE(coluna(t, QStringLiteral("Documento")).contains(QStringLiteral("48211")));
}

// The manager of an invoice's NF-e: the open entry invoice 2001 the company issued itself and its
// "eDoc" button. As the demo comes, no manager is configured: the clerk is told so and the
// manager still shows the NF-e; once the company's manager address is set (a manager on this
// machine), it opens on that NF-e with its key without a word, and Esc leaves it.
TEST_F(ClerkDay, TheManagerOpensOnTheInvoicesNFe)
{
    QWidget* l = lista();
    QTableView* t = grade(l, "grd_NotasEntrada");
    const int linha = linhaDoDocumento(t, QStringLiteral("2001"));
    ASSERT_GE(linha, 0);
    QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, t->visualRect(t->model()->index(linha, 5)).center());

    // What the clerk meets after the button: each message's text (answered with its OK) and the
    // manager's name, its page and whether the NF-e's key is on it (left with Esc).
    auto percorre = [l](bool documentos) {
        QStringList vistos;
        QList<QPointer<QWidget>> tratadas;
        auto* poll = new QTimer(l);
        QObject::connect(poll, &QTimer::timeout, [&vistos, &tratadas, documentos] {
            QWidget* q = korvel::test::modalWindow();
            if (!q || tratadas.contains(QPointer<QWidget>(q)))
                return;
            tratadas << q;
            if (q->objectName() != QLatin1String("F_eDoc")) {
                auto* texto = q->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
                vistos << (texto ? texto->text() : q->objectName());
                shots->Take(q, QStringLiteral("gerenciador-mensagem"));
                for (auto* b : q->findChildren<QAbstractButton*>())
                    if (b->text().remove('&') == QStringLiteral("OK")) {
                        QTest::mouseClick(b, Qt::LeftButton);
                        return;
                    }
                q->close();
                return;
            }
            vistos << q->objectName();
            shots->Take(q, QStringLiteral("gerenciador-nfe"));
            EXPECT_EQ(korvel::test::cutTexts(q), QStringList());
            if (auto* paginas = q->findChild<QTabWidget*>(QStringLiteral("PageControl1")))
                vistos << paginas->tabText(paginas->currentIndex()).remove('&').trimmed();
            bool chave = false;
            for (QLabel* r : q->findChildren<QLabel*>())
                chave = chave || (r->isVisible() && r->text() == QStringLiteral("52261247382916000117550010000020011000020015"));
            vistos << (chave ? QStringLiteral("chave") : QStringLiteral("sem chave"));
            if (documentos) {
                // Without the manager only the document buttons work; "Documentos" leaves them so.
                auto habilitados = [q] {
                    QStringList h;
                    for (const char* n : {"btnEnvia", "btnResolve", "btnCancela", "btnImprime", "btnPreview", "btnReenvia", "btnExporta",
                                          "btnInutiliza", "btnDocumentos"})
                        if (auto* b = q->findChild<QWidget*>(QString::fromLatin1(n)); b && b->isVisible() && b->isEnabled())
                            h << QString::fromLatin1(n);
                    return h;
                };
                const QStringList antes = habilitados();
                EXPECT_EQ(antes, QStringList({"btnDocumentos"}));
                clica(em(q, "btnDocumentos"));
                korvel::test::pumpEvents(50);
                EXPECT_EQ(habilitados(), antes);
                shots->Take(q, QStringLiteral("gerenciador-documentos"));
            }
            sai(q);
        });
        poll->start(20);
        clica(em(l, "BtneDoc"));
        korvel::test::pumpEvents(100);
        delete poll;
        return vistos;
    };

    // One message, naming the setting that is missing; the certificate is not blamed for it.
    const QStringList semManager = percorre(true);
    ASSERT_EQ(semManager.size(), 4) << semManager.join('|').toStdString();
    EXPECT_TRUE(semManager[0].contains(QStringLiteral("Host não configurado"))) << semManager[0].toStdString();
    EXPECT_FALSE(semManager[0].contains(QStringLiteral("certificado"))) << semManager[0].toStdString();
    EXPECT_EQ(semManager.mid(1), QStringList({"F_eDoc", "NFe", "chave"}));
    EXPECT_EQ(korvel::test::modalWindow(), nullptr);

    korvel::test::FakeService manager;
    manager.SetDefaultReply(korvel::test::CannedReply{200, "", "text/plain"});
    oracle::Session* s = module->Session();
    s->execute(korvel::test::FakeManager::ParametrosEmpresa(), {{QStringLiteral("PORTA"), QString::number(manager.Port())}});
    s->commit();
    // The list was read again after the manager: the clerk selects the invoice once more.
    const int again = linhaDoDocumento(t, QStringLiteral("2001"));
    ASSERT_GE(again, 0);
    QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, t->visualRect(t->model()->index(again, 5)).center());
    const QStringList comManager = percorre(false);
    EXPECT_EQ(comManager, QStringList({"F_eDoc", "NFe", "chave"}));
    // It asked the manager on this machine for the certificate's validity and its mode.
    EXPECT_GE(manager.RequestCount(), 1);
    EXPECT_EQ(korvel::test::modalWindow(), nullptr);
    // The list is read again and still holds the open invoice.
    EXPECT_TRUE(coluna(t, QStringLiteral("Documento")).contains(QStringLiteral("2001")));
    s->execute(QStringLiteral("DELETE FROM KORVEL_NFE.PARAMETROS WHERE CODIGO_EMPRESA = 1"));
    s->commit();
}

} // namespace clerk_day
