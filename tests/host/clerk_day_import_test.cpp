// A clerk's day, the import: an NF-e and the CT-e that carries it, from the import tab to closed
// invoices.
#include "clerk_day.h"

namespace clerk_day {

// Minuano's NF-e 9123 and then Rodosul's CT-e 4567 that carries it, from the import tab to closed
// invoices: each ticked, its mapping form filled with the clerk's part (the entry date, the category:
// 2 for the NF-e, 3 for the CT-e; the materials of the two items Minuano never sold before, 5302 for
// the trays and 5304 for the corner boards, typed into the item grid) and imported.
TEST_F(ClerkDay, MinuanosNFeAndRodosulsCTeAreImportedToClosedInvoices)
{
    QWidget* l = lista();
    using Materiais = std::vector<std::pair<const char*, const char*>>;
    // What the clerk met on the way: the windows and each message's text.
    auto importa = [l](const QString& numero, const QString& categoriaEntrada, const Materiais& materiais) {
        QTableView* t = abreImportacao(l);
        const int linha = linhaDoDocumento(t, numero);
        EXPECT_GE(linha, 0) << numero.toStdString();
        if (linha < 0)
            return QStringList();
        marcaImportacao(t, linha);
        QStringList vistos;
        whenModal([&vistos, categoriaEntrada, materiais](QWidget* m) {
            vistos << m->objectName();
            korvel::test::pumpEvents(50);
            preencheMapeamento(m, categoriaEntrada);
            // The codes never sold before get their materials typed in their rows.
            QTableView* itens = grade(m, "cxGrid1");
            ASSERT_NE(itens, nullptr);
            for (const auto& [codigo, material] : materiais) {
                const int r = int(coluna(itens, QStringLiteral("Código")).indexOf(QString::fromLatin1(codigo)));
                ASSERT_GE(r, 0) << codigo;
                const QRect celula = itens->visualRect(itens->model()->index(r, 7));
                QTest::mouseClick(itens->viewport(), Qt::LeftButton, {}, celula.center());
                for (const QChar c : QString::fromLatin1(material)) {
                    QWidget* editor = QApplication::focusWidget() ? QApplication::focusWidget() : itens;
                    QTest::keyClick(editor, c.toLatin1());
                }
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
                korvel::test::pumpEvents(20);
            }
            shots->Take(m, QStringLiteral("importacao-materiais"));
            clica(em(m, "B_Grava"));
            // The form stays on the imported document; the clerk leaves it.
            if (korvel::test::modalWindow() == m)
                clica(em(m, "B_Sair"));
        });
        // Every message of the import is answered and taken note of; the invoice's form it opens is
        // left with Esc.
        auto* poll = new QTimer(l);
        QList<QPointer<QWidget>> tratadas;
        QObject::connect(poll, &QTimer::timeout, [&vistos, &tratadas] {
            QWidget* q = korvel::test::modalWindow();
            if (!q || tratadas.contains(QPointer<QWidget>(q)))
                return;
            if (auto* texto = q->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
                tratadas << q;
                vistos << texto->text();
                shots->Take(q, QStringLiteral("importacao-mensagem"));
                simOuOk(q);
            } else if (q->objectName() == QLatin1String("F_Nota_Entrada_Detalhe_Novo")) {
                tratadas << q;
                vistos << q->objectName();
                shots->Take(q, QStringLiteral("importacao-nota"));
                QTest::keyClick(foco(q), Qt::Key_Escape);
            } else if (!q->objectName().startsWith(QLatin1String("F_Nota_Entrada_DE_PARA"))) {
                tratadas << q;
                QStringList textos;
                for (QWidget* w : q->findChildren<QWidget*>())
                    if (w->isVisible() && w->metaObject()->indexOfProperty("text") >= 0 && !w->property("text").toString().isEmpty())
                        textos << w->property("text").toString();
                vistos << q->objectName() + QStringLiteral(": ") + textos.join(QStringLiteral(" | "));
                shots->Take(q, QStringLiteral("importacao-outra"));
                q->close();
            }
        });
        poll->start(20);
        clica(em(l, "b_importa_nota"));
        delete poll;
        abaDaLista(l, 0);
        return vistos;
    };
    oracle::Session* s = module->Session();
    auto nota = [s](const char* numero) {
        return s->selectValue(QStringLiteral("SELECT N.SITUACAO || ' ' || N.SEQUENCIAL_CATEGORIA_ENTRADA || ' ' || TO_CHAR(N.VALOR_TOTAL) FROM KORVEL_MAT.NOTA_ENTRADA N"
                                             " WHERE N.NOTA_ENTRADA = :N AND N.CODIGO_EMPRESA = 1"),
                              {{QStringLiteral("N"), QString::fromLatin1(numero)}})
            .AsString();
    };
    auto importada = [](const char* numero) {
        return QStringList({"F_Nota_Entrada_DE_PARA_Produtos_V3_Novo", QStringLiteral("Documento %1 - Dados Importados com sucesso.").arg(QString::fromLatin1(numero)),
                            "F_Nota_Entrada_Detalhe_Novo"});
    };

    EXPECT_EQ(importa(QStringLiteral("9123"), QStringLiteral("2"), {{"BND-1120", "5302"}, {"CNT-2010", "5304"}}), importada("9123"));
    EXPECT_EQ(korvel::test::modalWindow(), nullptr);
    EXPECT_EQ(nota("9123"), QStringLiteral("F 2 4860"));
    EXPECT_EQ(s->selectValue(QStringLiteral("SELECT LISTAGG(I.CODIGO_MATERIAL, ' ') WITHIN GROUP (ORDER BY I.CODIGO_MATERIAL) FROM KORVEL_MAT.ITEM_ENTRADA I, KORVEL_MAT.NOTA_ENTRADA N"
                                            " WHERE I.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA AND N.NOTA_ENTRADA = 9123 AND N.CODIGO_EMPRESA = 1")).AsString(),
              QStringLiteral("1002 5301 5302 5304"));

    // The CT-e's freight, once the NF-e it carries is closed.
    EXPECT_EQ(importa(QStringLiteral("4567"), QStringLiteral("3"), {}), importada("4567"));
    EXPECT_EQ(korvel::test::modalWindow(), nullptr);
    EXPECT_EQ(nota("4567"), QStringLiteral("F 3 1875,4"));
}

} // namespace clerk_day
