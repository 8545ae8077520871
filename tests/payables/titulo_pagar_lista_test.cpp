// The payables list as a clerk filters it: status boxes, company, the user's own titles, the
// field search, and the amounts of the title view.
#include "payables_fixture.h"

#include <QApplication>
#include <QBrush>
#include <QTest>

using namespace korvel;
using namespace korvel::payables;
using namespace korvel::ui;

namespace {

using Lista = korvel::test::PayablesFixture;

// Chooses the search field, operator and case box, types the text and runs the search.
void pesquisaPor(TF_Titulo_Pagar* f, int campo, const char* operador, TRadioButton* caixa, const QString& texto)
{
    // The steps have an order: ComboBox1Change fills ComboBox2 with the operators that the field
    // offers, so the operator can be looked up only after it has run.
    f->ComboBox1->SetItemIndex(campo);
    f->ComboBox1Change(f->ComboBox1);
    // An operator that the field does not offer makes indexOf return -1. The text check on the
    // next line then reports it, but the search still runs because EXPECT does not stop the
    // helper.
    f->ComboBox2->SetItemIndex(f->ComboBox2->Items().indexOf(QString::fromLatin1(operador)));
    EXPECT_EQ(f->ComboBox2->Text(), QString::fromLatin1(operador));
    caixa->SetChecked(true);
    f->Word_Search->SetText(texto);
    f->B_Pesquisa->Click();
}

// Runs one search for each combination of boxes and compares the keys listed. The expected sets
// add up: open {1, 3, 5, 6, 7}, settled {4} and overdue {2}. Ticking open and settled gives the
// first two together, and ticking no box gives the same seven titles as ticking all three.
TEST_F(Lista, StatusBoxesChooseTheTitlesShown)
{
    auto* f = abreLista();
    // An error while opening would leave the sets below meaningless, so the test stops here.
    ASSERT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    // Shown at once with "Abertos" only: open titles due today or later of every company.
    EXPECT_EQ(chaves(), (std::set<int>{1, 3, 5, 6, 7}));
    // The flags stand for open, settled, overdue and PagFor, in the order marca takes the first
    // three.
    struct Caso { bool a, l, v, pagfor; std::set<int> esperadas; };
    const Caso casos[] = {
        {true, false, false, false, {1, 3, 5, 6, 7}},
        {true, true, false, false, {1, 3, 4, 5, 6, 7}},
        {true, false, true, false, {1, 2, 3, 5, 6, 7}},
        {false, true, false, false, {4}},
        {false, true, true, false, {2, 4}},
        {false, false, true, false, {2}},
        {true, true, true, false, {1, 2, 3, 4, 5, 6, 7}},
        {false, false, false, false, {1, 2, 3, 4, 5, 6, 7}},
        // Awaiting the bank's return, whatever the other boxes say.
        {false, true, false, true, {3}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(testing::Message() << c.a << c.l << c.v << c.pagfor);
        // The three boxes are set before CheckBox4 because they react to each other: ticking
        // PagFor ticks open and overdue and clears settled, and ticking settled clears PagFor. In
        // the reverse order the last row would lose its PagFor tick before the search.
        marca(c.a, c.l, c.v);
        f->CheckBox4->SetChecked(c.pagfor);
        f->B_Pesquisa->Click();
        EXPECT_EQ(chaves(), c.esperadas);
    }
}

// F9 anywhere in the list runs the search with the boxes as they are, as the button does.
TEST_F(Lista, F9PressedInTheListRunsTheSearch)
{
    // The list starts with the open titles and ends with title 4 alone, so the change can come
    // only from a search that read the new boxes.
    auto* f = abreLista();
    ASSERT_EQ(chaves(), (std::set<int>{1, 3, 5, 6, 7}));
    marca(false, true, false);
    f->DBGrid1->SetFocus();
    // Handles the events queued by the focus change, so that the focus is settled before the key
    // is sent.
    QApplication::processEvents();
    // focusWidget is null while no widget of the application holds the focus, and keyClick needs a
    // real target.
    ASSERT_TRUE(QApplication::focusWidget());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F9);
    EXPECT_EQ(chaves(), std::set<int>{4});
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

// Checks both directions of the link between the boxes without running a search. It starts from
// settled alone, so each of the three boxes has to change when PagFor is ticked.
TEST_F(Lista, PagForTicksOpenAndOverdueAndSettledClearsIt)
{
    auto* f = abreLista();
    marca(false, true, false);
    f->CheckBox4->SetChecked(true);
    EXPECT_TRUE(f->CheckBox1->Checked());
    EXPECT_TRUE(f->CheckBox3->Checked());
    EXPECT_FALSE(f->CheckBox2->Checked());
    // Ticking settled again must drop PagFor, because the two are not allowed to stand together.
    f->CheckBox2->SetChecked(true);
    EXPECT_FALSE(f->CheckBox4->Checked());
}

TEST_F(Lista, CompanyChoiceAndUsersWithoutTheViewRight)
{
    // With open and overdue ticked, all companies together would give {1, 2, 3, 5, 6, 7}; company
    // 2 leaves 5 and 7.
    auto* f = abreLista();
    marca(true, false, true);
    f->Combo_Empresa->SetKeyValue(Variant(2));
    // The search button is not pressed here: choosing the company has to refresh the list by
    // itself.
    f->Combo_EmpresaCloseUp(f->Combo_Empresa);
    EXPECT_EQ(chaves(), (std::set<int>{5, 7}));
    // The form is freed and the fixture's pointer cleared, so that nothing reaches the old form.
    // The local f dangles until abreLista gives it the new one, so it must not be used in between.
    lista->Free();
    lista = nullptr;

    // Carlos may not see every title: only those created under his user.
    session->setUser(QStringLiteral("CARLOS.LIMA"));
    // The list is opened again after the change of user, so the new form works under Carlos from
    // the start.
    f = abreLista();
    marca(true, true, true);
    f->B_Pesquisa->Click();
    // With the three boxes ticked the first user gets seven titles, so the cut to 2 and 7 comes
    // from the missing right and not from the status.
    EXPECT_EQ(chaves(), (std::set<int>{2, 7}));
}

// Maria first receives the right to see every title. Otherwise the rule about a user's own titles
// would also shorten the list, and the result would not show the species rule by itself.
TEST_F(Lista, SpeciesTheUserMayNotUseAreNotListed)
{
    session->setUser(QStringLiteral("MARIA.OLIVEIRA"));
    run(QStringLiteral("UPDATE KORVEL_RH.FUNCIONARIO SET VISUALIZAR_TITULO_PAGAR = 1 WHERE USERNAME = 'MARIA.OLIVEIRA'"));
    auto* f = abreLista();
    marca(true, true, true);
    // The titles left are the two that the field search finds for the species "TIT" in the next
    // test.
    f->B_Pesquisa->Click();
    // Maria uses only the species "TIT".
    EXPECT_EQ(chaves(), (std::set<int>{5, 7}));
}

// Follows the typed text into the query parameter. "Contendo" puts % on both sides, "Iniciado"
// after the text and "Finalizado" before it, while the comparisons bind the text bare. The case
// button acts first: "folha" with RadioMaiuscula is bound as "FOLHA%".
TEST_F(Lista, FieldSearchBindsTheTextByOperatorAndCase)
{
    auto* f = abreLista();
    marca(true, true, true);
    // The parameter bears the column's name, and valor is the text expected in it. An empty valor
    // leaves that check out, as the due date's row does. The rows hold radio buttons of f, so the
    // list must be open before the table is built.
    struct Caso { int campo; const char* operador; const char* texto; TRadioButton* caixa; std::set<int> esperadas; const char* parametro; const char* valor; };
    const Caso casos[] = {
        {0, "Contendo", "12", f->RadioMaiuscula, {2, 6}, "NUMERO_TITULO", "%12%"},
        {0, "Iniciado", "folha", f->RadioMaiuscula, {6}, "NUMERO_TITULO", "FOLHA%"},
        {0, "Finalizado", "-1", f->RadioIdentico, {3}, "NUMERO_TITULO", "%-1"},
        {0, "=", "folha-12", f->RadioMinuscula, {}, "NUMERO_TITULO", "folha-12"},
        {2, "=", "tit", f->RadioMaiuscula, {5, 7}, "CODIGO_ESPECIE", "TIT"},
        {9, ">", "2000", f->RadioMaiuscula, {1, 3, 5, 6}, "VALOR", "2000"},
        {7, "<", "10/01/2026", f->RadioMaiuscula, {4}, "DATA_VENCIMENTO", ""},
        {4, "Contendo", "Minuano", f->RadioIdentico, {3}, "FAVORECIDO", "%Minuano%"},
    };
    // The searches share one form, so each row sets the field, operator, case and text again and
    // depends on nothing from the row before.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.texto);
        pesquisaPor(f, c.campo, c.operador, c.caixa, QString::fromUtf8(c.texto));
        EXPECT_EQ(chaves(), c.esperadas);
        if (*c.valor) {
            // This separates a wrong binding from wrong data: "folha-12" in lower case finds
            // nothing, and the check shows that it did reach the parameter in lower case.
            EXPECT_EQ(f->Q_TituloPagar->ParamByName(QString::fromLatin1(c.parametro))->AsString(), QString::fromUtf8(c.valor));
        }
    }
    // "Contendo" compares with LIKE.
    f->ComboBox1->SetItemIndex(0);
    // The loop ended on field 4, so the operators are filled again for field 0, where index 0 is
    // "Contendo".
    f->ComboBox1Change(f->ComboBox1);
    f->ComboBox2->SetItemIndex(0);
    f->Word_Search->SetText(QStringLiteral("12"));
    f->B_Pesquisa->Click();
    // The SQL names a parameter where the typed text would stand; the text itself, with its
    // wildcards, is seen only in the parameter on the next line.
    EXPECT_TRUE(f->Q_TituloPagar->SQL().Text().contains(QStringLiteral("AND T.NUMERO_TITULO LIKE :NUMERO_TITULO")));
    EXPECT_EQ(f->Q_TituloPagar->ParamByName(QStringLiteral("NUMERO_TITULO"))->AsString(), QStringLiteral("%12%"));
}

TEST_F(Lista, NumberAndDateFieldsOfferOnlyComparisons)
{
    auto* f = abreLista();
    // The order counts as well as the content, because operators are picked by index and the first
    // one, "=", must be selected after a change of field.
    const QStringList comparacoes = {"=", "<", "<=", ">", ">=", "<>"};
    for (int campo : {1, 6, 7, 8, 9}) {
        f->ComboBox1->SetItemIndex(campo);
        f->ComboBox1Change(f->ComboBox1);
        EXPECT_EQ(f->ComboBox2->Items(), comparacoes) << campo;
        EXPECT_EQ(f->ComboBox2->ItemIndex(), 0);
    }
    // The loop left the comparisons in ComboBox2. Finding "Contendo" first therefore shows that a
    // change of field replaces the operators instead of adding to them.
    f->ComboBox1->SetItemIndex(3);
    f->ComboBox1Change(f->ComboBox1);
    EXPECT_EQ(f->ComboBox2->Items().first(), QStringLiteral("Contendo"));
}

// Field 9 is the value, a number, so "doze" cannot be bound to it.
TEST_F(Lista, ASearchTextOfTheWrongTypeIsRefusedAndTheListStaysClosed)
{
    auto* f = abreLista();
    f->ComboBox1->SetItemIndex(9);
    f->ComboBox1Change(f->ComboBox1);
    f->Word_Search->SetText(QStringLiteral("doze"));
    EXPECT_THROW(f->B_PesquisaClick(f->B_Pesquisa), Exception);
    // The query was open when the list appeared. It must be closed after the refusal, so that the
    // rows of the earlier search are not taken for the result of this one.
    EXPECT_FALSE(f->Q_TituloPagar->Active());
}

TEST_F(Lista, TheViewComputesAmountsRatesAndTexts)
{
    auto* f = abreLista();
    marca(true, true, true);
    f->B_Pesquisa->Click();
    // Moves the query to the title and returns the field as text, so every call changes the
    // current record. The check inside is an EXPECT because ASSERT cannot be used in a function
    // that returns a value.
    auto v = [f](int chave, const char* campo) {
        EXPECT_TRUE(f->Q_TituloPagar->Locate(QStringLiteral("SEQUENCIAL_TITULO_PAGAR"), Variant(qint64(chave))));
        return f->Q_TituloPagar->FieldByName(QString::fromLatin1(campo))->AsString();
    };
    // National currency: the title value is the value.
    EXPECT_EQ(v(1, "VALOR_TITULO"), v(1, "VALOR"));
    EXPECT_EQ(v(1, "SITUACAO"), QStringLiteral("Aprovado"));
    EXPECT_EQ(v(1, "EXISTE_APROVACAO"), QStringLiteral("1"));
    EXPECT_EQ(v(3, "SITUACAO"), QStringLiteral("Vistado"));
    EXPECT_EQ(v(3, "EXISTE_VISTO"), QStringLiteral("1"));
    EXPECT_EQ(v(3, "RETORNO"), QStringLiteral("1"));
    EXPECT_EQ(v(2, "RETORNO"), QStringLiteral("0"));
    EXPECT_EQ(v(3, "DESCRICAO_MODALIDADE_PAGAMENTO"), QStringLiteral("Pagamento de Títulos de Outros Bancos"));
    // A dollar title at today's rate.
    EXPECT_DOUBLE_EQ(f->Q_TituloPagar->Locate(QStringLiteral("SEQUENCIAL_TITULO_PAGAR"), Variant(qint64(7))) ?
                         f->Q_TituloPagar->FieldByName(QStringLiteral("VALOR_TITULO"))->AsFloat() : 0, 1200 * 5.438);
    // Title 7 keeps its own currency sign although VALOR_TITULO is converted: 1200 at 5.438 gives
    // 6525.60.
    EXPECT_EQ(v(7, "CIFRA"), QStringLiteral("US$"));
    // Settled: nothing open, the payment settled.
    EXPECT_EQ(v(4, "VALOR_ABERTO"), QStringLiteral("0"));
    // Overdue since 5 days: the fine, its 2% and 5 days of daily interest and of 2% a month.
    f->Q_TituloPagar->Locate(QStringLiteral("SEQUENCIAL_TITULO_PAGAR"), Variant(qint64(2)));
    // 2% of 1830.40 is 36.608, taken as 36.61, and a thirtieth of that is 1.22 a day. The sum is
    // 1830.40 + 73.22 + 12.20 = 1915.82. The tolerance is below a cent, so a part left unrounded,
    // such as 36.608, would fail.
    EXPECT_NEAR(f->Q_TituloPagar->FieldByName(QStringLiteral("VALOR_LIQUIDO"))->AsFloat(),
                1830.40 + 36.61 + 36.61 + 5 * (1.22 + 1.22), 0.001);
    // The whole remark, not its first 255 characters.
    const QString longa = QString(300, QLatin1Char('x')) + QStringLiteral("fim");
    // The remark has 303 characters and a different ending, so a cut at any length would show.
    run(QStringLiteral("UPDATE KORVEL_FIN.TITULO_PAGAR SET OBSERVACAO = '") + longa + QStringLiteral("' WHERE SEQUENCIAL_TITULO_PAGAR = 2"));
    // The open query still holds the old remark, so the search has to run again before it is read.
    f->B_Pesquisa->Click();
    EXPECT_EQ(v(2, "OBSERVACAO"), longa);
}

TEST_F(Lista, ColoursOfOverdueOpenAndSettledTitles)
{
    auto* f = abreLista();
    marca(true, true, true);
    f->B_Pesquisa->Click();
    struct Caso { int chave; QColor cor; bool icone; };
    const Caso casos[] = {{2, QColor(Qt::red), false}, {3, QColor(Qt::blue), true}, {4, QColor(), false}};
    for (const Caso& c : casos) {
        // DBGrid1DrawColumnCell takes no title, only a flag, and answers for the query's current
        // record; the position must be set first.
        posiciona(c.chave);
        const TCorTitulo cor = f->DBGrid1DrawColumnCell(false);
        // An invalid QColor means that no colour of its own is set, as for the settled title 4.
        EXPECT_EQ(cor.texto, c.cor) << c.chave;
        EXPECT_EQ(cor.iconeRetorno, c.icone) << c.chave;
        // With true the text is white whatever the title's status, so the red or blue gives way.
        EXPECT_EQ(f->DBGrid1DrawColumnCell(true).texto, QColor(Qt::white));
    }
    f->setGeometry(0, 0, 1100, 560);
    // Lets the new size take effect before the picture is taken.
    QApplication::processEvents();
    EXPECT_TRUE(SaveScreenshot(f, foto(QStringLiteral("payables_browse.png"))));
}

// Asks the grid's model for the colours that the previous test took from the handler, so that the
// path from the handler to the painted cell is covered too.
TEST_F(Lista, TheGridPaintsEachRowsColourAndThePagForIcon)
{
    auto* f = abreLista();
    marca(true, true, true);
    f->B_Pesquisa->Click();
    QAbstractItemModel* m = f->DBGrid1->model();
    // The column is found by its field name, so moving columns does not break the test. If it is
    // not there, pagfor stays -1 and the assertion below stops before an invalid index is used.
    int pagfor = -1;
    for (int c = 0; c < f->DBGrid1->ColumnCount(); ++c)
        if (f->DBGrid1->Columns(c)->FieldName() == QLatin1String("RETORNO"))
            pagfor = c;
    ASSERT_GE(pagfor, 0);
    struct Caso { int chave; QColor cor; };
    const Caso casos[] = {{2, QColor(Qt::red)}, {3, QColor(Qt::blue)}, {4, QColor()}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.chave);
        posiciona(c.chave);
        // The query's row number serves as the model's row, which holds while the grid shows the
        // records in query order.
        const int linha = f->Q_TituloPagar->CurrentRowIndex();
        const QVariant frente = m->data(m->index(linha, 3), Qt::ForegroundRole);
        // The model gives an invalid QVariant where no colour is set; it is turned into an invalid
        // QColor to match the table.
        EXPECT_EQ(frente.isValid() ? frente.value<QBrush>().color() : QColor(), c.cor);
        // Every row's PagFor cell carries its icon, centred.
        EXPECT_FALSE(m->data(m->index(linha, pagfor), Qt::DecorationRole).isNull());
        EXPECT_EQ(m->data(m->index(linha, pagfor), Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
    }
}

TEST_F(Lista, PaymentAndSalesOrderColumnsAndTheirSearches)
{
    // Two sales orders behind title 1's invoice; a second payment of title 4 from another account.
    run(QStringLiteral("INSERT INTO KORVEL_VEN.ORDEM_VENDA (ID_ORDEM_VENDA, NUMERO_ORDEM_VENDA, NUMERO_REFERENCIA_FRIGORIFICO, NUMERO_REFERENCIA_CLIENTE) VALUES (8801, 'OV-8801', 'FR-77', 'CL-5')"));
    // The orders reach the title by a chain: order, invoice, NOTA_ENTRADA_INVOICE and entry note
    // 4. Both invoices hang on the same note, which gives one title two orders.
    run(QStringLiteral("INSERT INTO KORVEL_VEN.ORDEM_VENDA (ID_ORDEM_VENDA, NUMERO_ORDEM_VENDA, NUMERO_REFERENCIA_FRIGORIFICO, NUMERO_REFERENCIA_CLIENTE) VALUES (8802, 'OV-8802', 'FR-78', 'CL-6')"));
    run(QStringLiteral("INSERT INTO KORVEL_VEN.INVOICE (ID_INVOICE, NUMERO_INVOICE, ID_ORDEM_VENDA) VALUES (501, 'INV-501', 8801)"));
    run(QStringLiteral("INSERT INTO KORVEL_VEN.INVOICE (ID_INVOICE, NUMERO_INVOICE, ID_ORDEM_VENDA) VALUES (502, 'INV-502', 8802)"));
    run(QStringLiteral("INSERT INTO KORVEL_MAT.NOTA_ENTRADA_INVOICE (SEQUENCIAL_NOTA_ENTRADA, ID_INVOICE) VALUES (4, 501)"));
    run(QStringLiteral("INSERT INTO KORVEL_MAT.NOTA_ENTRADA_INVOICE (SEQUENCIAL_NOTA_ENTRADA, ID_INVOICE) VALUES (4, 502)"));
    auto* f = abreLista();
    marca(true, true, true);
    f->B_Pesquisa->Click();
    // Positions the query on the title and returns the named fields as text, in the order asked.
    auto linha = [&](int chave, std::initializer_list<const char*> campos) {
        posiciona(chave);
        QStringList out;
        for (const char* c : campos)
            out << f->Q_TituloPagar->FieldByName(QString::fromLatin1(c))->AsString();
        return out;
    };
    const auto pagamento = {"CODIGO_BANCO_PAGAMENTO", "CODIGO_AGENCIA_PAGAMENTO", "NUMERO_CONTA_PAGAMENTO", "DOCUMENTO_PAGAMENTO"};
    EXPECT_EQ(linha(4, pagamento), (QStringList{"237", "3391", "45012-7", "(2) 000512"}));
    // Several orders share one cell, separated by commas. NUMERO_ORDEM_VENDA shows the values
    // inserted as ID_ORDEM_VENDA, without the "OV-" prefix.
    EXPECT_EQ(linha(1, {"NUMERO_ORDEM_VENDA", "NUMERO_REFERENCIA_FRIGORIFICO", "NUMERO_REFERENCIA_CLIENTE"}),
              (QStringList{"8801,8802", "FR-77,FR-78", "CL-5,CL-6"}));
    // A title without payment or order is still listed, with empty cells.
    EXPECT_EQ(linha(2, {"NUMERO_ORDEM_VENDA", "CODIGO_BANCO_PAGAMENTO"}), (QStringList{"", ""}));

    struct Caso { int campo; const char* operador; const char* texto; std::set<int> esperadas; };
    // The search sees the joined text of the cell: "=" needs the whole "8801,8802", while
    // "Contendo" also finds the second reference, FR-78.
    const Caso casos[] = {{11, "=", "8801,8802", {1}}, {12, "Contendo", "FR-78", {1}}, {13, "=", "CL-9", {}}, {13, "Iniciado", "CL", {1}}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.texto);
        pesquisaPor(f, c.campo, c.operador, f->RadioMaiuscula, QString::fromLatin1(c.texto));
        // A query that failed could leave an empty list, which the "CL-9" row would accept; the
        // errors are therefore checked as well.
        EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
        EXPECT_EQ(chaves(), c.esperadas);
    }

    // The movement comes before the payment that points to it by 7002. Its account, 902, differs
    // from that of the first payment.
    run(QStringLiteral("INSERT INTO KORVEL_FIN.MOVIMENTO_BANCARIO (SEQUENCIAL_MOVIMENTO_BANCARIO, SEQUENCIAL_CONTA_CORRENTE, CODIGO_ESPECIE_MOVIMENTO, DOCUMENTO, SITUACAO)"
                       " VALUES (7002, 902, '2', '000513', 'A')"));
    run(QStringLiteral("INSERT INTO KORVEL_FIN.PAGAMENTO_TITULO (ID_PAGAMENTO_TITULO, SEQUENCIAL_TITULO_PAGAR, DATA, VALOR_LIQUIDO, SEQUENCIAL_MOVIMENTO_BANCARIO)"
                       " VALUES (2, 4, TRUNC(SYSDATE) - 9, 1, 7002)"));
    f->ComboBox1->SetItemIndex(0);
    f->ComboBox1Change(f->ComboBox1);
    // The last search left only title 1 in the list. An empty text lifts the filter, so that title
    // 4 can be found again.
    f->Word_Search->SetText(QString());
    f->B_Pesquisa->Click();
    // Once the payments differ, the cells show a word for "several" instead of one payment's data,
    // in the gender of each column.
    EXPECT_EQ(linha(4, pagamento), (QStringList{"DIVERSOS", "DIVERSAS", "DIVERSAS", "DIVERSOS"}));
}

} // namespace

namespace {

// Adds two helpers to the fixture: one selects titles in the grid, the other reads from the table
// which titles are marked as requested.
class SolicitacaoCheque : public korvel::test::PayablesFixture {
protected:
    // Walks the query and counts the rows alongside, since the grid selects by row and the test
    // knows only keys. Select without Clear adds each row to the selection. The query is left at
    // its end.
    void escolhe(std::initializer_list<int> chavesEscolhidas)
    {
        TQuery* q = lista->Q_TituloPagar;
        int linha = 0;
        for (q->First(); !q->Eof(); q->Next(), ++linha)
            for (int c : chavesEscolhidas)
                if (q->FieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR"))->AsInteger() == c)
                    lista->DBGrid1->selectionModel()->select(lista->DBGrid1->model()->index(linha, 0),
                                                             QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    // Reads the table and not the open query, so it sees what was really stored. The keys come
    // sorted, as in "2,3", and the text is empty when none is marked.
    QString pedidos()
    {
        QStringList out;
        for (const auto& linha : Rows(QStringLiteral("SELECT SEQUENCIAL_TITULO_PAGAR FROM KORVEL_FIN.TITULO_PAGAR WHERE PEDIDO_CHEQUE = 1 ORDER BY 1")))
            out << linha[0];
        return out.join(QLatin1Char(','));
    }
};

// Tries the request three times with the same selection: cancelled, failed and printed. The mark
// may appear only after the third.
TEST_F(SolicitacaoCheque, TheChosenTitlesAreMarkedOnlyOnceTheirRequestPrinted)
{
    // Title 2 gets a discount of type V, a plain amount of 50, to stand beside title 3, whose
    // discount is a percentage.
    run("UPDATE KORVEL_FIN.TITULO_PAGAR SET DESCONTO = 50, TIPO_DESCONTO = 'V' WHERE SEQUENCIAL_TITULO_PAGAR = 2");
    auto* f = abreLista();
    marca(true, true, true);
    f->B_Pesquisa->Click();
    escolhe({2, 3});

    // A cancelled printer dialog, then a printer that fails: nothing is marked.
    {
        UiScript script;
        script.ExpectPrint(std::nullopt);
        f->b_solicitacao->Click();
        // Nothing pending means that the printer dialog did appear, so the empty result below is
        // not due to a click without effect.
        EXPECT_EQ(script.Pending(), 0);
    }
    {
        UiScript script;
        script.ExpectPrint(QStringLiteral("Impressora Inexistente"), 1);
        EXPECT_THROW(f->b_solicitacao->Click(), Exception);
    }
    // A null QString equals an empty one, so this means that no title is marked.
    EXPECT_EQ(pedidos(), QString());

    // Mora for the days past due, and the discount by its type.
    TQuery* r = f->Q_Relatorio;
    // The report's query is still open after the failed print, which lets its computed amounts be
    // checked.
    ASSERT_TRUE(r->Active());
    ASSERT_EQ(r->RecordCount(), 2);
    ASSERT_TRUE(r->Locate(QStringLiteral("SEQUENCIAL_TITULO_PAGAR"), Variant(qint64(2))));
    // Five days at 1.22 make 6.10. Title 3 is not yet due, so its amount below is 0.
    EXPECT_NEAR(r->FieldByName(QStringLiteral("VALOR_MORA"))->AsFloat(), 5 * 1.22, 1e-9);
    EXPECT_NEAR(r->FieldByName(QStringLiteral("VALOR_DESCONTO"))->AsFloat(), 50, 1e-9);
    ASSERT_TRUE(r->Locate(QStringLiteral("SEQUENCIAL_TITULO_PAGAR"), Variant(qint64(3))));
    EXPECT_NEAR(r->FieldByName(QStringLiteral("VALOR_MORA"))->AsFloat(), 0, 1e-9);
    // The 2 is a percentage here: 2% of 6400 is 128.
    EXPECT_NEAR(r->FieldByName(QStringLiteral("VALOR_DESCONTO"))->AsFloat(), 6400 * 2 / 100.0, 1e-9);

    const QString pdf = foto(QStringLiteral("payables_cheque_request.pdf"));
    // A file left by an earlier run would satisfy the exists check below even if nothing were
    // printed.
    QFile::remove(pdf);
    f->QR_SolicitacaoCheque->PrinterSettings.OutputFileName = pdf;
    {
        UiScript script;
        script.ExpectPrint(QStringLiteral("Laser"), 1);
        // The titles are not chosen again: the selection made at the start has to survive the two
        // failed attempts.
        f->b_solicitacao->Click();
        EXPECT_EQ(script.Pending(), 0);
    }
    EXPECT_TRUE(QFile::exists(pdf));
    EXPECT_EQ(pedidos(), QStringLiteral("2,3"));
}

} // namespace

namespace {

using Listagem = korvel::test::PayablesFixture;

TEST_F(Listagem, TheListingShowsTheListedTitlesWithTheirTotals)
{
    auto* f = abreLista();
    marca(true, false, true);
    f->B_Pesquisa->Click();
    UiScript script;
    int paginas = 0;
    // The preview is modal, so the click returns only once the form is closed. The pages are
    // therefore read, and the picture saved, inside this callback, which must also close the form.
    script.ExpectModal(QStringLiteral("F_Preview"), [&](TForm* form) {
        paginas = f->ppRelatorio->PageCount();
        EXPECT_EQ(f->ppRelatorio->PageTotal(), 1);
        f->ppRelatorio->SavePageImage(1, foto(QStringLiteral("payables_listing.png")));
        form->Close();
    });
    QTest::mouseClick(f->B_Print, Qt::LeftButton);
    EXPECT_EQ(script.Pending(), 0);
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    // The count stays 0 if the preview never opens.
    EXPECT_EQ(paginas, 1);
    EXPECT_EQ(f->ppLabelMarcas->Caption, QStringLiteral("(X) Abertos   ( ) Liquidados   (X) Vencidos   ( ) PagFor"));
    EXPECT_EQ(f->ppLabelEmpresa->Caption, QStringLiteral("Empresa: <Todas>"));
    EXPECT_EQ(f->ppLabelUsuario->Caption, QStringLiteral("Usuário: ANA.SOUZA"));
    // The open titles 1, 2, 3, 5, 6 and 7, in their own currencies.
    EXPECT_EQ(f->ppTotais[0]->Caption, QStringLiteral("31.090,73"));
    EXPECT_EQ(f->ppTotais[3]->Caption, QStringLiteral("0,00"));
    EXPECT_TRUE(f->Q_TituloPagar->Active());
    // The grid must be usable again after printing; with its controls still disabled it would no
    // longer follow the query.
    EXPECT_FALSE(f->Q_TituloPagar->ControlsDisabled());
}

} // namespace
