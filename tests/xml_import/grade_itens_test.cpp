// The item grid as the clerk edits it after the matching: codes typed into the cells and refused
// when the company's tables do not know them, the searches behind the buttons and F3, the unit
// conversion, the CFOP's first digit for an NF-e and a CT-e, and what the tax columns allow.
#include "itens_de_para.h"

#include "framework/bases/U_PesquisaGlobal5.h"
#include "platform/ui/screenshot.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

using namespace korvel;
using namespace korvel::ui;
namespace doc = korvel::test::documentos;

namespace de_para_grade_test {

// Drives the shown form as a clerk does. naTela loads a document and matches its items, the
// helpers type through the cell editors or call the column button handlers, and the checks read
// the result back from RxMemoryData. Message boxes and search windows are answered by a UiScript,
// which must be told of them before the key or click that opens them, while raised exceptions end
// up in `erros`. A grid cell is addressed by the item's description and a field name, because the
// grid's row order differs from the dataset's. The parameterized suites below derive from this
// fixture and differ in the rows they prepare first.
class Grade : public test::ItensFixture {
protected:
    void SetUp() override
    {
        // The base fixture comes first because the mode change and the commit need its session. A
        // test that wants the other mode must switch it before calling naTela, as the
        // automatic-mode test does.
        ItensFixture::SetUp();
        modoMapeamento();
        session->commit();
    }

    // The form on the screen with the document loaded (showing it loads it), then the items
    // matched under the category the clerk confirms.
    void naTela(const QString& xml = doc::NFe().xml(), const QString& especie = QStringLiteral("NFE"),
                const QString& categoria = QStringLiteral("2"))
    {
        // The document and its kind are handed over before Show, since showing is what loads them.
        // The date and category follow, because the matching that confirma starts needs the loaded
        // rows.
        criaForm(xml, especie);
        form->Show();
        QApplication::processEvents();
        form->edt_Data->SetEditValue(Variant::FromDate(test::kHoje));
        confirma(categoria);
        // An ASSERT in a helper leaves only the helper, and it needs a void return type. This one
        // keeps a failed matching from being taken for a fault of the edit under test.
        ASSERT_TRUE(semErros(erros)) << erros.join('\n').toStdString();
        ASSERT_GT(form->RxMemoryData->RecordCount(), 0);
        // The tests compare `erros` with exact lists or demand that it is empty, so whatever
        // loading and matching left there must not carry over into the edit.
        erros.clear();
    }

    TcxGridColumn* coluna(const char* campo) { return form->cxGrid1DBBandedTableView1->GetColumnByFieldName(QString::fromLatin1(campo)); }
    QTableView* tabela() { return form->cxGrid1->Table(); }
    // The grid shows the rows by material: a row is found by the item's description.
    int naGrade(const char* item)
    {
        // Two numberings meet here: the loop counts rows as the grid displays them, while Values()
        // wants the record index behind that row and the column's own index. The number returned
        // is the display row, which is what the table model takes.
        TcxGridViewData* dados = form->cxGrid1DBBandedTableView1->ViewData();
        TcxGridColumn* descricao = coluna("ProdutoDescricao");
        for (int i = 0; i < dados->RowCount(); ++i)
            if (VarToStr(form->cxGrid1DBBandedTableView1->DataController()->Values(dados->Rows(i).RecordIndex(), descricao->Index()))
                    .startsWith(QString::fromUtf8(item)))
                return i;
        // ASSERT cannot be used in a function that returns a value, so the failure is recorded and
        // -1 is returned, which names no row.
        ADD_FAILURE() << "no row of " << item;
        return -1;
    }
    QModelIndex celula(const char* item, const char* campo)
    {
        // The table's section is the column's position among the visible ones, not its Index(). A
        // hidden column gives -1 and so no cell, which is why tests on NotaRemessa and ReducaoIcms
        // make those columns visible first.
        const int secao = int(form->cxGrid1DBBandedTableView1->VisibleColumns().indexOf(coluna(campo)));
        return tabela()->model()->index(naGrade(item), secao);
    }
    // The clerk stands on the cell and opens its editor (F2).
    QLineEdit* abreEditor(const char* item, const char* campo)
    {
        // The cell has to be current before F2, as the key goes to the table and opens the editor
        // of its current index.
        QTableView* t = tabela();
        const QModelIndex i = celula(item, campo);
        t->scrollTo(i);
        t->setCurrentIndex(i);
        QTest::keyClick(t, Qt::Key_F2);
        // The open editor is found as the widget that holds the focus. The result is null when the
        // cell opened no editor or one that is no line edit, so callers check it before sending
        // keys.
        return qobject_cast<QLineEdit*>(QApplication::focusWidget());
    }
    // Types the value over the cell's text and presses Enter; an empty value clears the cell.
    void digita(const char* item, const char* campo, const QString& valor)
    {
        QLineEdit* editor = abreEditor(item, campo);
        ASSERT_NE(editor, nullptr) << campo;
        // Selecting the old text makes the typed keys replace it. Typing an empty string would
        // send no key at all and leave the old text, hence the Delete key for an empty value.
        editor->selectAll();
        if (valor.isEmpty())
            QTest::keyClick(editor, Qt::Key_Delete);
        else
            QTest::keyClicks(editor, valor);
        // Enter commits the cell and so runs the column's checks; dialogs they open are answered
        // within this call. The editor pointer should not be used afterwards, as the commit closes
        // the editor.
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents();
    }
    // The clerk stands on the cell and presses its button, as the grid hands the press over.
    void clicaBotao(const char* item, const char* campo)
    {
        QTableView* t = tabela();
        const QModelIndex i = celula(item, campo);
        t->scrollTo(i);
        t->setCurrentIndex(i);
        TcxGridColumn* c = coluna(campo);
        // Without this check a column that has lost its handler would fail on calling an empty
        // function instead of naming the field.
        ASSERT_TRUE(c->OnButtonClick) << campo;
        // The handler expects the record index, so the display row found by celula is translated
        // first.
        const int registro = form->cxGrid1DBBandedTableView1->ViewData()->Rows(i.row()).RecordIndex();
        RunHandler(form->cxGrid1, [&] { c->OnButtonClick(c, registro); });
        QApplication::processEvents();
    }
    // Answers the search form: the codes it offers go to `oferecidos`; `escolha` is located in
    // the column and confirmed, an empty one cancels.
    static void pesquisa(UiScript& script, const char* colunaCodigo, const Variant& escolha, QStringList* oferecidos = nullptr)
    {
        // The answer runs later, when the window opens, and everything is captured by value. The
        // column name and the `oferecidos` list are captured as pointers, so both must outlive the
        // script; the form's global is read inside because the window exists only then.
        script.ExpectModal(QStringLiteral("F_PesquisaGlobal5"), [=](TForm*) {
            auto* p = framework::F_PesquisaGlobal5;
            const QString c = QString::fromUtf8(colunaCodigo);
            // Codes are appended, never cleared, so a test that reuses the list for a second
            // search empties it in between.
            if (oferecidos)
                for (p->Query->First(); !p->Query->Eof(); p->Query->Next())
                    *oferecidos << p->Query->FieldByName(c)->AsString();
            // A default Variant() counts as null here and presses cancel. Codes in numeric columns
            // are passed as doubles, such as 5302.0, and unit or CFOP codes as strings.
            if (escolha.IsNull()) {
                p->B_Cancela->Click();
                return;
            }
            ASSERT_TRUE(p->Query->Locate(c, escolha)) << VarToStr(escolha).toStdString();
            p->B_OK->Click();
        });
    }
    // The item's row as the clerk left it (the grid posts it when the focus goes elsewhere).
    TDataSet* item(const char* descricao)
    {
        TDataSet* t = form->RxMemoryData;
        // A row still being edited is posted before the search, so the values read are the
        // committed ones. A check on the dataset's state must therefore come before a call to
        // item, valor or numeroDe.
        if (t->State() != dsBrowse)
            t->Post();
        // The match leaves the shared dataset standing on the row, and the pointer returned is
        // that dataset, not a copy of the row. A later call for another item moves what the
        // earlier pointer reads.
        for (t->First(); !t->Eof(); t->Next())
            if (t->FieldByName("ProdutoDescricao")->AsString().startsWith(QString::fromUtf8(descricao)))
                return t;
        QStringList havia;
        for (t->First(); !t->Eof(); t->Next())
            havia << t->FieldByName("ProdutoDescricao")->AsString();
        // The descriptions present and the dataset state go into the message, as the cause may be
        // a row never loaded or one not posted. The dataset is still returned, standing past its
        // last row.
        ADD_FAILURE() << "no row of " << descricao << ": " << havia.join('|').toStdString() << " state " << int(t->State());
        return t;
    }
    QString valor(const char* descricao, const char* campo) { return item(descricao)->FieldByName(QString::fromLatin1(campo))->AsString(); }
    double numeroDe(const char* descricao, const char* campo) { return item(descricao)->FieldByName(QString::fromLatin1(campo))->AsFloat(); }
};

// --- codes typed into the cells ----------------------------------------------------------------

struct CasoDigitado {
    // A label for the reader of the table; the test body does not use it.
    const char* what;
    const char* item;
    const char* campo;
    const char* valor;
    // A refusal reaches the clerk in one of two ways, a message box that the script must answer or
    // an exception collected in `erros`. Each case names at most one of them, and both null means
    // the value is accepted silently.
    const char* mensagem;  // the dialog the clerk gets, or nullptr
    const char* erro;      // the exception window's text, or nullptr
    // Compared as the field's text. For a refused code this is the value from before the typing,
    // and for an accepted one the typed value itself.
    const char* fica;      // what the field holds afterwards
};

class Digitado : public Grade, public ::testing::WithParamInterface<CasoDigitado> {};

// Each case types one value into one cell and checks three things: the expected message box was
// used up, the exception list matches exactly, and the field holds the expected text.
TEST_P(Digitado, ACodeTheCompanysTablesDoNotKnowIsRefusedAndAKnownOneOrAnEmptyOneIsKept)
{
    const CasoDigitado& c = GetParam();
    // ATIVO 0 makes 5399 the blocked material of the cases. It has to exist, or its case would
    // only repeat the one of the unknown material 9999.
    run("INSERT INTO KORVEL_MAT.MATERIAL (CODIGO_MATERIAL, NOME, DESCRICAO, TIPO_MATERIAL, CODIGO_UNIDADE_MEDIDA, UTILIZA_LOTE_VALIDADE,"
        " APLICACAO_DIRETA, ATIVO) VALUES (5399, 'Bandeja EPS antiga', 'Fora de linha', 'EM', 'UN', 0, 0, 0)");
    // Sold by the kilo, and no unit it is bought in.
    run("INSERT INTO KORVEL_MAT.MATERIAL (CODIGO_MATERIAL, NOME, DESCRICAO, TIPO_MATERIAL, CODIGO_UNIDADE_MEDIDA, UTILIZA_LOTE_VALIDADE,"
        " APLICACAO_DIRETA, ATIVO) VALUES (5398, 'Cola a granel', 'A granel', 'EM', 'KG', 0, 0, 1)");
    naTela();
    // celula finds visible columns only, so the remittance case could not reach its cell while
    // this column is hidden.
    form->cxGrid1DBBandedTableView1NotaRemessa->SetVisible(true);
    {
        // The refusal is a real window: it takes the focus from the cell's editor while the
        // editor's commit is still running.
        UiScript script;
        script.ShowDialogs();
        if (c.mensagem)
            script.ExpectMessage(QString::fromUtf8(c.mensagem), mrOk);
        digita(c.item, c.campo, QString::fromUtf8(c.valor));
        // A message that was expected but never shown stays pending, so this line fails when a
        // check keeps silent.
        EXPECT_EQ(script.Pending(), 0);
    }
    // The whole list is compared, so an exception raised besides the expected one fails the case
    // too.
    EXPECT_EQ(erros, c.erro ? QStringList{QString::fromUtf8(c.erro)} : QStringList());
    EXPECT_EQ(valor(c.item, c.campo), QString::fromUtf8(c.fica));
}

// The CFOP cases separate two checks: 1.101 fails on its first digit, since the film needs a 2,
// while 2.999 passes the digit and fails the lookup; both leave 2.101. Material 5398 is the
// exception among the refusals: the message about its missing unit appears, yet the code stays.
// The trays start without a material, so their refused codes leave the field empty.
INSTANTIATE_TEST_SUITE_P(Grade, Digitado, ::testing::Values(
    // The film came with CFOP 6101: an entry from another state.
    CasoDigitado{"an entry CFOP of the company's state", "Filme", "CfopPara", "1.101", nullptr,
                 " - O CFOP informado 1.101 está inválido para esta operação! Somente é permitido gravar CFOP de Entrada para"
                 " utilização Fora do Estado! Por favor, verifique!",
                 "2.101"},
    CasoDigitado{"a CFOP of the right digit that is no entry nature", "Filme", "CfopPara", "2.999", "CFOP Inválido, ou não cadastrado!",
                 nullptr, "2.101"},
    CasoDigitado{"another entry nature from outside the state", "Filme", "CfopPara", "2.556", nullptr, nullptr, "2.556"},
    CasoDigitado{"the CFOP cleared", "Filme", "CfopPara", "", nullptr, nullptr, ""},
    CasoDigitado{"an unknown ICMS code", "Filme", "IcmsPara", "999", "ICMS inválido.", nullptr, "000"},
    CasoDigitado{"a known ICMS code", "Filme", "IcmsPara", "020", nullptr, nullptr, "020"},
    CasoDigitado{"the ICMS code cleared", "Filme", "IcmsPara", "", nullptr, nullptr, ""},
    CasoDigitado{"an IPI code that is no entry code", "Filme", "IpiPara", "77", "IPI inválido.", nullptr, "03"},
    CasoDigitado{"the IPI code cleared", "Filme", "IpiPara", "", nullptr, nullptr, ""},
    CasoDigitado{"an unknown PIS/COFINS code", "Filme", "CofinsPara", "88", "PIS/Cofins inválido.", nullptr, "50"},
    CasoDigitado{"a unit the film is not bought in", "Filme", "UnidadeMaterial", "KG", "Unidade de Medida não cadastrada para este material!",
                 nullptr, "CX"},
    CasoDigitado{"a unit the film is bought in", "Filme", "UnidadeMaterial", "RL", nullptr, nullptr, "RL"},
    CasoDigitado{"a material code with letters", "Bandeja", "ProdutoPara", "5x02", nullptr, "'5x02' is not a valid floating point value", ""},
    CasoDigitado{"a material that does not exist", "Bandeja", "ProdutoPara", "9999", nullptr, "Material não existe ou está bloqueado!", ""},
    CasoDigitado{"a blocked material", "Bandeja", "ProdutoPara", "5399", nullptr, "Material não existe ou está bloqueado!", ""},
    CasoDigitado{"a material bought in no unit", "Bandeja", "ProdutoPara", "5398", "Unidade de Medida não cadastrada para este material!",
                 nullptr, "5398"},
    CasoDigitado{"a remittance note the supplier never got", "Filme", "NotaRemessa", "123", "Nota Remessa inválido ou não localizada.",
                 nullptr, ""}));

// The ICMS base reduction belongs to the codes that reduce it.
struct CasoReducao {
    const char* icms;
    const char* valor;
    // Tells whether the typed reduction stays; when false, a message is expected and the field
    // must end up empty.
    bool aceito;
};

class Reducao : public Grade, public ::testing::WithParamInterface<CasoReducao> {};

// Types the ICMS code first and the reduction second, since the reduction is judged against the
// code the row holds at that moment.
TEST_P(Reducao, TheBaseReductionIsTypedOnlyForACodeThatReducesIt)
{
    const CasoReducao& c = GetParam();
    // The code 070 is added before the form opens, because the ICMS cell refuses a code its table
    // does not know and the case would then test the wrong check.
    run("INSERT INTO KORVEL_FIS.SITUACAO_TRIBUTARIA (CODIGO_SITUACAO_TRIBUTARIA, DESCRICAO, DIFERIMENTO)"
        " VALUES ('070', 'Com redução de base e ST', 0)");
    naTela();
    // The column shows for codes of a reducing taxation; the check holds whatever the column.
    form->cxGrid1DBBandedTableView1ReducaoIcms->SetVisible(true);
    digita("Filme", "IcmsPara", QString::fromLatin1(c.icms));
    {
        UiScript script;
        script.ShowDialogs();
        if (!c.aceito)
            script.ExpectMessage(QStringLiteral("Não é possível informar o % Redução para o ICMS Informado. Por Favor, Verifique!"), mrOk);
        // The script is created after the ICMS code was typed, so the one message it may expect
        // belongs to the reduction alone.
        digita("Filme", "ReducaoIcms", QString::fromLatin1(c.valor));
        EXPECT_EQ(script.Pending(), 0);
    }
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    // The row had no reduction before, so a refusal shows as empty text rather than as an older
    // value.
    EXPECT_EQ(valor("Filme", "ReducaoIcms"), c.aceito ? QString::fromLatin1(c.valor) : QString());
    if (!c.aceito) {
        // After a refusal the focus moves to the ICMS code, the cell the clerk would have to
        // correct for the reduction to be accepted.
        EXPECT_EQ(form->cxGrid1DBBandedTableView1->FocusedColumn(), form->cxGrid1DBBandedTableView1IcmsPara);
    }
}

// The last case clears the reduction under 000, the same code that refuses 10: an empty value is
// accepted whatever the code.
INSTANTIATE_TEST_SUITE_P(Grade, Reducao, ::testing::Values(
    CasoReducao{"000", "10", false},
    CasoReducao{"020", "15", true},
    CasoReducao{"070", "20", true},
    CasoReducao{"000", "", true}));

// --- searches ----------------------------------------------------------------------------------

TEST_F(Grade, TheClerkSearchesAMaterialForARowAndItsUnitAndTheQuantitiesFollow)
{
    // A blocked material is not offered.
    run("UPDATE KORVEL_MAT.MATERIAL SET ATIVO = 0 WHERE CODIGO_MATERIAL = 5303");
    naTela();
    // The trays were never bought from Minuano: no material yet.
    ASSERT_EQ(valor("Bandeja", "ProdutoPara"), QString());
    QStringList oferecidos;
    {
        UiScript script;
        // The expectation is registered before the click, because clicaBotao returns only after
        // the search window has been answered.
        pesquisa(script, "Código Material", Variant(5302.0), &oferecidos);
        clicaBotao("Bandeja", "ProdutoPara");
        EXPECT_EQ(script.Pending(), 0);
    }
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    // Both halves matter: 5303 missing from an empty list would prove nothing, so the list must
    // also hold 5302.
    EXPECT_TRUE(oferecidos.contains("5302"));
    EXPECT_FALSE(oferecidos.contains("5303"));
    // The document's thousand trays: bought by the thousand, stocked one by one.
    TDataSet* t = item("Bandeja");
    EXPECT_EQ(t->FieldByName("ProdutoPara")->AsString(), QStringLiteral("5302"));
    EXPECT_EQ(t->FieldByName("DescricaoProdutoPara")->AsString(), QStringLiteral("Bandeja EPS 20x15"));
    EXPECT_EQ(t->FieldByName("UnidadeEstoque")->AsString(), QStringLiteral("UN"));
    EXPECT_EQ(t->FieldByName("UnidadeMaterial")->AsString(), QStringLiteral("MIL"));
    // The purchase unit MIL carries the factor 1000, so the 12 bought become 12 x 1000 = 12000 in
    // the stock unit UN.
    EXPECT_DOUBLE_EQ(t->FieldByName("FatorConversao")->AsFloat(), 1000);
    EXPECT_DOUBLE_EQ(t->FieldByName("QuantidadeCompra")->AsFloat(), 12);
    EXPECT_DOUBLE_EQ(t->FieldByName("QuantidadeConvertida")->AsFloat(), 12000);
    EXPECT_EQ(t->FieldByName("CodigoAlmoxarifado")->AsInteger(), 1);
    EXPECT_EQ(t->FieldByName("AplicacaoDireta")->AsInteger(), 0);

    // The unit button offers the units the trays are bought in; one by one, factor 1.
    oferecidos.clear();
    {
        UiScript script;
        pesquisa(script, "Código", Variant(QStringLiteral("UN")), &oferecidos);
        clicaBotao("Bandeja", "UnidadeMaterial");
        EXPECT_EQ(script.Pending(), 0);
    }
    // Sorted because the order in which the window lists the units is not what is checked here.
    oferecidos.sort();
    EXPECT_EQ(oferecidos, (QStringList{"MIL", "UN"}));
    // The row is looked up again so that edits made by the button are posted and the dataset
    // stands on the trays once more.
    t = item("Bandeja");
    EXPECT_EQ(t->FieldByName("UnidadeMaterial")->AsString(), QStringLiteral("UN"));
    EXPECT_DOUBLE_EQ(t->FieldByName("FatorConversao")->AsFloat(), 1);
    // With UN as the purchase unit the factor drops to 1, and the same 12 bought give 12 in stock;
    // the converted quantity is recomputed, not kept at 12000.
    EXPECT_DOUBLE_EQ(t->FieldByName("QuantidadeConvertida")->AsFloat(), 12);

    // A cancelled search changes nothing.
    {
        UiScript script;
        pesquisa(script, "Código Material", Variant());
        clicaBotao("Bandeja", "ProdutoPara");
        EXPECT_EQ(script.Pending(), 0);
    }
    EXPECT_EQ(item("Bandeja")->FieldByName("ProdutoPara")->AsString(), QStringLiteral("5302"));
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();

    // The folder is created first, as saving an image does not create missing directories. The
    // second picture needs the scroll because the tax columns lie further along the grid.
    QDir().mkpath(QStringLiteral("screenshots"));
    EXPECT_TRUE(SaveScreenshot(form, QStringLiteral("screenshots/de_para_grade_itens.png")));
    tabela()->scrollTo(celula("Bandeja", "CofinsPara"));
    EXPECT_TRUE(SaveScreenshot(form, QStringLiteral("screenshots/de_para_grade_impostos.png")));
}

TEST_F(Grade, AConversionFactorGivesTheStockQuantityToThreeDecimals)
{
    // The factor must be stored before naTela, as the matching of the film, material 5301, reads
    // it.
    run("INSERT INTO KORVEL_MAT.CONVERSAO_UNIDADE (CODIGO_MATERIAL, UNIDADE_MEDIDA_CONVERSAO, FATOR_CONVERSAO) VALUES (5301, 'PCT', 2.5)");
    doc::NFe nfe;
    // The unit is written in lower case on purpose: the row must still find the PCT conversion and
    // show the unit in capitals.
    nfe.itens = {{"PLT-0450", "Filme stretch 500mm x 25mic", "39201099", "6101", "pct", "3.3333", "750.0000000000", "2499.98"}};
    naTela(nfe.xml());
    EXPECT_EQ(valor("Filme", "UnidadeMaterial"), QStringLiteral("PCT"));
    EXPECT_DOUBLE_EQ(numeroDe("Filme", "FatorConversao"), 2.5);
    EXPECT_DOUBLE_EQ(numeroDe("Filme", "QuantidadeCompra"), 3.3333);
    // 3.3333 x 2.5 = 8.33325, which is kept as 8.333, while the purchase quantity keeps its four
    // decimals.
    EXPECT_DOUBLE_EQ(numeroDe("Filme", "QuantidadeConvertida"), 8.333);
}

TEST_F(Grade, F3InAnEditedCellOpensThatColumnsSearchOnce)
{
    naTela();
    // The CFOP list of a supplier CFOP 6101: the entry natures from outside the state.
    QStringList oferecidos;
    {
        UiScript script;
        pesquisa(script, "Código", Variant(QStringLiteral("2.556")), &oferecidos);
        QLineEdit* editor = abreEditor("Filme", "CfopPara");
        ASSERT_NE(editor, nullptr);
        // The key goes to the open editor, not to the table, so this covers F3 pressed in the
        // middle of an edit.
        QTest::keyClick(editor, Qt::Key_F3);
        QApplication::processEvents();
        EXPECT_EQ(script.Pending(), 0);
        // Pending() shows only that the expected search was answered. A key that both the editor
        // and the grid act on would open a second window, and this count catches it.
        EXPECT_EQ(script.Shown().size(), 1) << "one press, one search";
    }
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    for (const QString& c : oferecidos)
        EXPECT_TRUE(c.startsWith('2')) << c.toStdString();
    // The loop above passes on an empty list, so this line proves that the search offered
    // something.
    EXPECT_TRUE(oferecidos.contains("2.101"));
    EXPECT_EQ(item("Filme")->FieldByName("CfopPara")->AsString(), QStringLiteral("2.556"));

    // A column without a search: F3 does nothing.
    {
        UiScript script;
        // Here the table itself gets the key with no editor open, the other way F3 can arrive.
        tabela()->setCurrentIndex(celula("Filme", "ProdutoDescricao"));
        QTest::keyClick(tabela(), Qt::Key_F3);
        EXPECT_TRUE(script.Shown().isEmpty());
    }
}

TEST_F(Grade, InTheAutomaticModeTheTaxSearchesStayClosed)
{
    // Overrides the mapping mode set in SetUp. It has to happen before naTela, because the form
    // takes the mode while it loads.
    run("UPDATE KORVEL.CONFIG_KORVEL SET INICIO_IMPOSTO_ENTRADA_AUTO = TO_DATE('01/07/2024', 'DD/MM/YYYY')");
    naTela();
    // Stops the test if the mode is not on, since the closed searches below would otherwise be
    // blamed on the wrong cause.
    ASSERT_TRUE(form->vImpostoEntradaAutomatico);
    UiScript script;
    // No window is expected yet, so the script stays empty if the buttons do nothing, and Shown()
    // is checked before the material search is registered.
    clicaBotao("Filme", "CfopPara");
    clicaBotao("Filme", "IcmsPara");
    QLineEdit* editor = abreEditor("Filme", "ProdutoPara");
    // The cell may open no editor in this mode, which is as good as a closed search; F3 is pressed
    // only when there is one.
    if (editor)
        QTest::keyClick(editor, Qt::Key_F3);
    EXPECT_TRUE(script.Shown().isEmpty());
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    // The material's own button still searches.
    pesquisa(script, "Código Material", Variant());
    clicaBotao("Bandeja", "ProdutoPara");
    EXPECT_EQ(script.Pending(), 0);
}

// --- a CT-e's CFOP follows the carrier's state ---------------------------------------------------

struct CasoFreteCfop {
    const char* what;
    const char* ufTransportadora;
    // When true, the test sets both the category's flag and an exception row for GO, the state of
    // the company.
    bool excecao;  // the category allows interstate transport and is exempted for GO
    const char* valor;
    const char* erro;
};

class CfopFrete : public Grade, public ::testing::WithParamInterface<CasoFreteCfop> {};

TEST_P(CfopFrete, TheFreightRowsCfopStartsWithTheDigitOfTheCarriersState)
{
    const CasoFreteCfop& c = GetParam();
    // The freight mapping is of a carrier from outside the state; without it the row starts empty.
    run("DELETE FROM KORVEL_MAT.DEPARA_NATUREZA_OPERACAO WHERE CODIGO_NATUREZA_OPERACAO_DE = '6352'");
    // The carrier is stored both as supplier 12 and as entity 3, and both get the same state so
    // that the form finds one answer whichever it reads.
    session->execute("UPDATE KORVEL_MAT.FORNECEDOR SET UF = :U WHERE CODIGO_FORNECEDOR = 12", {{"U", QString::fromLatin1(c.ufTransportadora)}});
    session->execute("UPDATE KORVEL_VEN.ENTIDADE SET UF = :U WHERE ID_ENTIDADE = 3", {{"U", QString::fromLatin1(c.ufTransportadora)}});
    if (c.excecao) {
        run("UPDATE KORVEL_MAT.CATEGORIA_NOTA_ENTRADA SET PERMITIR_TRANSP_INTERESTADUAL = 1 WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 3");
        run("INSERT INTO KORVEL_MAT.CATEGORIA_EXCECAO_UF_CFOP (UF, SEQUENCIAL_CATEGORIA_ENTRADA) VALUES ('GO', 3)");
    }
    session->commit();
    naTela(doc::CTe().xml(), QStringLiteral("CTE"), QStringLiteral("3"));
    // Confirms that the form took over the prepared state, on which the expected first digit
    // depends.
    ASSERT_EQ(form->UF, QString::fromLatin1(c.ufTransportadora));
    digita("FRETE", "CfopPara", QString::fromLatin1(c.valor));
    EXPECT_EQ(erros, c.erro ? QStringList{QString::fromUtf8(c.erro)} : QStringList());
    // The row started without a CFOP because its mapping was deleted, so a refused code leaves it
    // empty.
    EXPECT_EQ(valor("FRETE", "CfopPara"), c.erro ? QString() : QString::fromLatin1(c.valor));
}

INSTANTIATE_TEST_SUITE_P(Grade, CfopFrete, ::testing::Values(
    CasoFreteCfop{"a carrier from PR, a CFOP of the state", "PR", false, "1.353",
                  " - O CFOP informado 1.353 está inválido para esta operação! Somente é permitido gravar CFOP de Entrada para"
                  " utilização Fora do Estado! Por favor, verifique!"},
    CasoFreteCfop{"a carrier from PR, a CFOP from outside", "PR", false, "2.353", nullptr},
    CasoFreteCfop{"a carrier from GO, a CFOP from outside", "GO", false, "2.353",
                  " - O CFOP informado 2.353 está inválido para esta operação! Somente é permitido gravar CFOP de Entrada para"
                  " utilização Dentro do Estado! Por favor, verifique!"},
    CasoFreteCfop{"a carrier from GO, a CFOP of the state", "GO", false, "1.353", nullptr},
    CasoFreteCfop{"an exempted category takes any entry nature", "PR", true, "1.353", nullptr}));

// --- the tax columns of a CT-e open with the taxation type of the code ---------------------------

struct CasoTipo {
    // Names the cell to type into and also decides which rate columns the test looks at.
    const char* campo;
    const char* codigo;
    bool tributado;
};

class TipoTributacao : public Grade, public ::testing::WithParamInterface<CasoTipo> {};

// The code typed must do two things at once: lock or open the rate columns and set the row's rates
// to the standard value or to zero.
TEST_P(TipoTributacao, ACTesRateColumnsOpenOnlyForATaxedCode)
{
    const CasoTipo& c = GetParam();
    // Gives code 000 the taxation type that makes it the taxed ICMS code of the cases.
    run("UPDATE KORVEL_FIS.SITUACAO_TRIBUTARIA SET CODIGO_TIPO_TRIBUTACAO = 1 WHERE CODIGO_SITUACAO_TRIBUTARIA = '000'");
    naTela(doc::CTe().xml(), QStringLiteral("CTE"), QStringLiteral("3"));
    // The freight parameter's standard rates were applied by the matching: clear that, as a new
    // category does.
    form->permiteAlterarAliqPISCOFINS = false;
    // Wrapping the pointer in a QByteArray compares the text; comparing the two char pointers
    // directly would compare addresses.
    const bool icms = QByteArray(c.campo) == "IcmsPara";
    digita("FRETE", c.campo, QString::fromLatin1(c.codigo));
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    TDataSet* t = item("FRETE");
    EXPECT_EQ(t->FieldByName(QString::fromLatin1(c.campo))->AsString(), QString::fromLatin1(c.codigo));
    if (icms) {
        EXPECT_EQ(form->cxGrid1DBBandedTableViewAliqICMS->ReadOnly(), !c.tributado);
        EXPECT_DOUBLE_EQ(t->FieldByName("AliquotaIcms")->AsFloat(), c.tributado ? 12 : 0);
    } else {
        // One cell governs two taxes: the code typed in CofinsPara decides the lock and the rate
        // of both PIS and COFINS, 1.65 and 7.6 when taxed, 0 and 0 when not.
        EXPECT_EQ(form->cxGrid1DBBandedTableViewAliqPIS->ReadOnly(), !c.tributado);
        EXPECT_EQ(form->cxGrid1DBBandedTableView1ColumnALQCOFINS->ReadOnly(), !c.tributado);
        EXPECT_DOUBLE_EQ(t->FieldByName("AliquotaPis")->AsFloat(), c.tributado ? 1.65 : 0);
        EXPECT_DOUBLE_EQ(t->FieldByName("AliquotaCofins")->AsFloat(), c.tributado ? 7.6 : 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Grade, TipoTributacao, ::testing::Values(
    CasoTipo{"IcmsPara", "000", true},
    CasoTipo{"IcmsPara", "040", false},
    CasoTipo{"CofinsPara", "50", true},
    CasoTipo{"CofinsPara", "70", false}));

// The counterpart of the CT-e cases: on an NF-e a change of code is accepted, but the rate columns
// stay read-only.
TEST_F(Grade, AnNFesRateColumnsStayLockedWhateverTheCode)
{
    naTela();
    digita("Filme", "IcmsPara", QStringLiteral("020"));
    digita("Filme", "IpiPara", QStringLiteral("49"));
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    EXPECT_TRUE(form->cxGrid1DBBandedTableViewAliqICMS->ReadOnly());
    EXPECT_TRUE(form->cxGrid1DBBandedTableViewALIQIPI->ReadOnly());
    // A non-taxed PIS/COFINS code without rates: both rates 0, the bases as they were.
    const double base = numeroDe("Filme", "BaseCalculoPIS");
    // The base was read before this line because typing the code is what could change it;
    // comparing with a fixed number would tie the test to the document's values.
    digita("Filme", "CofinsPara", QStringLiteral("70"));
    TDataSet* t = item("Filme");
    EXPECT_DOUBLE_EQ(t->FieldByName("AliquotaPis")->AsFloat(), 0);
    EXPECT_DOUBLE_EQ(t->FieldByName("AliquotaCofins")->AsFloat(), 0);
    EXPECT_DOUBLE_EQ(t->FieldByName("BaseCalculoPIS")->AsFloat(), base);
}

// --- the warehouse of a material the clerk types ---------------------------------------------------

struct CasoAlmoxarifado {
    const char* what;
    // Statements separated by semicolons, run before the form opens, so no statement may contain a
    // semicolon in its text. An empty string changes nothing.
    const char* sql;
    int almoxarifado;
};

class Almoxarifado : public Grade, public ::testing::WithParamInterface<CasoAlmoxarifado> {};

TEST_P(Almoxarifado, ATypedMaterialTakesItsWarehouseOfTheCompanyOrTheLowestWithItsStock)
{
    const CasoAlmoxarifado& c = GetParam();
    // Warehouses 7 and 12 both belong to company 1, so that the choice between two candidates can
    // be seen.
    run("INSERT INTO KORVEL_MAT.ALMOXARIFADO (CODIGO_ALMOXARIFADO, CODIGO_EMPRESA, NOME) VALUES (7, 1, 'Embalagens')");
    run("INSERT INTO KORVEL_MAT.ALMOXARIFADO (CODIGO_ALMOXARIFADO, CODIGO_EMPRESA, NOME) VALUES (12, 1, 'Expedição')");
    // Splitting an empty string would give one empty part; skipping it keeps the first case from
    // running a blank statement.
    for (const QString& s : QString::fromLatin1(c.sql).split(';', Qt::SkipEmptyParts))
        run(s);
    naTela();
    digita("Bandeja", "ProdutoPara", QStringLiteral("5302"));
    // The refresh of every matched item that a typed material starts comes with a later version.
    EXPECT_TRUE(semErros(erros)) << erros.join('\n').toStdString();
    EXPECT_EQ(item("Bandeja")->FieldByName("CodigoAlmoxarifado")->AsInteger(), c.almoxarifado);
}

// In the second case stock exists in 12, 7 and 3, inserted in that order. Warehouse 3 is the
// lowest but belongs to another company, and 12 came first, so 7 proves both the company filter
// and the ordering. In the third no stock is left, and the material's own warehouse 3 is kept
// although it is another company's.
INSTANTIATE_TEST_SUITE_P(Grade, Almoxarifado, ::testing::Values(
    CasoAlmoxarifado{"its own warehouse of the company", "", 1},
    CasoAlmoxarifado{"its warehouse is another company's: the lowest with stock",
                     "UPDATE KORVEL_MAT.MATERIAL SET CODIGO_ALMOXARIFADO = 3 WHERE CODIGO_MATERIAL = 5302;"
                     "DELETE FROM KORVEL_MAT.ESTOQUE WHERE CODIGO_MATERIAL = 5302;"
                     "INSERT INTO KORVEL_MAT.ESTOQUE (CODIGO_ALMOXARIFADO, CODIGO_MATERIAL, ATIVO) VALUES (12, 5302, 1);"
                     "INSERT INTO KORVEL_MAT.ESTOQUE (CODIGO_ALMOXARIFADO, CODIGO_MATERIAL, ATIVO) VALUES (7, 5302, 1);"
                     "INSERT INTO KORVEL_MAT.ESTOQUE (CODIGO_ALMOXARIFADO, CODIGO_MATERIAL, ATIVO) VALUES (3, 5302, 1)",
                     7},
    CasoAlmoxarifado{"another company's warehouse and no stock: its own",
                     "UPDATE KORVEL_MAT.MATERIAL SET CODIGO_ALMOXARIFADO = 3 WHERE CODIGO_MATERIAL = 5302;"
                     "DELETE FROM KORVEL_MAT.ESTOQUE WHERE CODIGO_MATERIAL = 5302", 3}));

TEST_F(Grade, ACTesStockLocationIsSearchedByItsButtonOnlyNotByF3)
{
    naTela(doc::CTe().xml(), QStringLiteral("CTE"), QStringLiteral("3"));
    {
        UiScript script;
        QLineEdit* editor = abreEditor("FRETE", "CodigoAlmoxarifado");
        ASSERT_NE(editor, nullptr);
        QTest::keyClick(editor, Qt::Key_F3);
        EXPECT_TRUE(script.Shown().isEmpty());
        // Escape closes the editor without committing, so the button press below starts from an
        // unchanged row.
        QTest::keyClick(editor, Qt::Key_Escape);
    }
    // The freight material has stock in the central warehouse only (the demo's).
    QStringList oferecidos;
    {
        UiScript script;
        pesquisa(script, "Código", Variant(1.0), &oferecidos);
        clicaBotao("FRETE", "CodigoAlmoxarifado");
        EXPECT_EQ(script.Pending(), 0);
    }
    EXPECT_EQ(oferecidos, QStringList{"1"});
    // This check must stay before the call to valor, which posts the row and would end the edit
    // state.
    EXPECT_EQ(form->RxMemoryData->State(), dsEdit) << "the chosen location leaves the row in edit";
    EXPECT_EQ(valor("FRETE", "CodigoAlmoxarifado"), QStringLiteral("1"));
}

// --- a CT-e's related documents in colour ----------------------------------------------------------

struct CasoRelacionado {
    int naoEncontrada;
    const char* tipo;
    const char* situacao;
    // An invalid QColor() means the handler leaves the text colour of the style untouched.
    QColor cor;
    const char* aviso;  // the not-found panel's text, or "" when it stays hidden
    bool saida;         // the outgoing-invoice panel shows
};

class Relacionado : public Grade, public ::testing::WithParamInterface<CasoRelacionado> {};

// Replaces the related documents with one prepared row and calls the grid's style handler
// directly. That handler both colours the row and shows the explaining panels, so the two are
// checked together.
TEST_P(Relacionado, ARelatedDocumentNotFoundOrNotSettledIsPaintedAndExplained)
{
    const CasoRelacionado& c = GetParam();
    naTela(doc::CTe().xml(), QStringLiteral("CTE"), QStringLiteral("3"));
    TDataSet* d = form->RxMemoryDocRelacionados;
    // The rows that came with the document are removed, so the prepared one is row 0 and no other
    // can influence the panels.
    while (!d->IsEmpty())
        d->Delete();
    // Both panels start hidden, so one found visible afterwards was shown by the handler and not
    // by the loading.
    form->pnlDocRefNaoEncontrado->SetVisible(false);
    form->pnlDocRefNaoEncontradoSaida->SetVisible(false);
    d->Append();
    d->FieldByName("Nota")->SetAsFloat(4410);
    d->FieldByName("NotaNaoEncontrada")->SetAsInteger(c.naoEncontrada);
    d->FieldByName("tipo_doc")->SetAsString(QString::fromUtf8(c.tipo));
    d->FieldByName("situacao")->SetAsString(QString::fromLatin1(c.situacao));
    d->Post();
    TcxCellStyle estilo;
    ASSERT_TRUE(form->cxGridDBTableView1->OnGetContentStyle);
    form->cxGridDBTableView1->OnGetContentStyle(form->cxGridDBTableView1, 0, form->cxGridDBTableView1->Columns(0), estilo);
    EXPECT_EQ(estilo.TextColor, c.cor);
    // isVisibleTo reports whether the panel would show along with the form, so the check does not
    // depend on the window being exposed on the screen.
    EXPECT_EQ(form->pnlDocRefNaoEncontrado->isVisibleTo(form), *c.aviso != 0);
    if (*c.aviso) {
        EXPECT_EQ(form->lbDocRefNaoEncontrado->Caption(), QString::fromUtf8(c.aviso));
    }
    EXPECT_EQ(form->pnlDocRefNaoEncontradoSaida->isVisibleTo(form), c.saida);
}

INSTANTIATE_TEST_SUITE_P(Grade, Relacionado, ::testing::Values(
    CasoRelacionado{1, "Não Encon.", "", QColor(Qt::red), "Documento Referenciado não encontrado", false},
    CasoRelacionado{1, "Entrada", "F", QColor(Qt::red),
                    "Documento referenciado não encontrado em Notas Entrada ou a Nota de Entrada não está fechada", false},
    CasoRelacionado{0, "Entrada", "A", QColor(Qt::red),
                    "Documento referenciado não encontrado em Notas Entrada ou a Nota de Entrada não está fechada", false},
    CasoRelacionado{0, "Entrada", "F", QColor(), "", false},
    CasoRelacionado{0, "Saída", "C", QColor(Qt::blue), "", true},
    CasoRelacionado{0, "Saída", "I", QColor(), "", false}));

// --- a material of the purchase orders tied to the import ----------------------------------------

class OrdemCompra : public Grade {
protected:
    // Order 2026/15 of Minuano buys the trays through two requisitions for direct application,
    // each of its own account: 600.00 and 400.00.
    void SetUp() override
    {
        // The base prepares the session and the mode; the order's rows must then be in place
        // before a test calls naTela.
        Grade::SetUp();
        run("INSERT INTO KORVEL_GER.EMPENHO (CODIGO_EMPENHO, DESCRICAO) VALUES (71, 'Manutenção')");
        run("INSERT INTO KORVEL_GER.EMPENHO (CODIGO_EMPENHO, DESCRICAO) VALUES (72, 'Embalagem')");
        // Only the first requisition names this cost object, so the shares cover one with a cost
        // object and one without.
        run("INSERT INTO KORVEL_GER.OBJETO_CUSTO (CODIGO_OBJETO_CUSTO, DESCRICAO) VALUES (81, 'Desossa')");
        // The company's ledger knows both accounts, so the shares' account checks pass.
        run("INSERT INTO KORVEL_FIS.CONTA_CONTABIL (ID_CONTA_CONTABIL, CONTA, DESCRICAO, CODIGO_EMPRESA) VALUES (971, '71', 'Manutenção', 1)");
        run("INSERT INTO KORVEL_FIS.CONTA_CONTABIL (ID_CONTA_CONTABIL, CONTA, DESCRICAO, CODIGO_EMPRESA) VALUES (972, '72', 'Embalagem', 1)");
        run("INSERT INTO KORVEL_MAT.ORDEM_COMPRA (ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA, CODIGO_EMPRESA, CODIGO_FORNECEDOR, DIRETA,"
            " ANO_PROCESSO, NUMERO_PROCESSO) VALUES (2026, 15, 1, 11, 0, 2026, 5)");
        // Both items buy the same material 5302, so the search lists it twice and the shares have
        // two values to be weighed by.
        run("INSERT INTO KORVEL_MAT.ITEM_COMPRA (ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA, SEQUENCIAL_ITEM, ID_ITEM_COMPRA, CODIGO_MATERIAL,"
            " TIPO_APLICACAO, VALOR_TOTAL) VALUES (2026, 15, 1, 901, 5302, 'E', 600)");
        run("INSERT INTO KORVEL_MAT.ITEM_COMPRA (ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA, SEQUENCIAL_ITEM, ID_ITEM_COMPRA, CODIGO_MATERIAL,"
            " TIPO_APLICACAO, VALOR_TOTAL) VALUES (2026, 15, 2, 902, 5302, 'E', 400)");
        // ID_ITEM_COMPRA ties each requisition to its order item, and with it the account to the
        // item's value. Warehouse 2 differs from the material's own warehouse 1, so a test can
        // tell which was taken.
        run("INSERT INTO KORVEL_MAT.SOLICITACAO_COMPRA (ID_SOLICITACAO_COMPRA, ID_ITEM_COMPRA, CODIGO_MATERIAL, TIPO, CODIGO_ALMOXARIFADO,"
            " CODIGO_EMPENHO, CODIGO_OBJETO_CUSTO, ANO_PROCESSO, NUMERO_PROCESSO) VALUES (1, 901, 5302, 2, 2, 71, 81, 2026, 5)");
        run("INSERT INTO KORVEL_MAT.SOLICITACAO_COMPRA (ID_SOLICITACAO_COMPRA, ID_ITEM_COMPRA, CODIGO_MATERIAL, TIPO, CODIGO_ALMOXARIFADO,"
            " CODIGO_EMPENHO, ANO_PROCESSO, NUMERO_PROCESSO) VALUES (2, 902, 5302, 2, 2, 72, 2026, 5)");
    }
    // The order listed for the import, as the order panel lists it.
    void listaOrdem()
    {
        // To be called after naTela, since it fills the form. The order is put in two places, the
        // list's dataset and the memo, and both must name the same order.
        form->RxMemoryOrdemCompra->Append();
        form->RxMemoryOrdemCompra->FieldByName("ANO_ORDEM_COMPRA")->SetAsFloat(2026);
        form->RxMemoryOrdemCompra->FieldByName("NUMERO_ORDEM_COMPRA")->SetAsString("15");
        form->RxMemoryOrdemCompra->Post();
        form->Memo_OrdemCompra->SetLines({QStringLiteral("2026/15")});
    }
};

TEST_F(OrdemCompra, AMaterialOfTheOrdersRequisitionsIsADirectApplicationSharedByItsAccounts)
{
    naTela();
    listaOrdem();
    QStringList ordens;
    {
        UiScript script;
        // The search lists the order's materials first, with their order.
        script.ExpectModal(QStringLiteral("F_PesquisaGlobal5"), [&](TForm*) {
            auto* p = framework::F_PesquisaGlobal5;
            // Materials outside the listed orders have an empty order column and are skipped, so
            // `ordens` holds just the rows that come from an order, in the window's sequence.
            for (p->Query->First(); !p->Query->Eof(); p->Query->Next())
                if (!p->Query->FieldByName(QStringLiteral("Ordem Compra"))->AsString().isEmpty())
                    ordens << p->Query->FieldByName(QStringLiteral("Código"))->AsString() + QLatin1Char(' ')
                                  + p->Query->FieldByName(QStringLiteral("Ordem Compra"))->AsString();
            ASSERT_TRUE(p->Query->Locate(QStringLiteral("Código"), Variant(5302.0)));
            p->B_OK->Click();
        });
        clicaBotao("Bandeja", "ProdutoPara");
        EXPECT_EQ(script.Pending(), 0);
    }
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    // The same line twice is right: one for each of the order items 901 and 902.
    EXPECT_EQ(ordens, (QStringList{"5302 2026/15", "5302 2026/15"}));
    TDataSet* t = item("Bandeja");
    // The order itself has DIRETA 0 and the material is not marked for direct application, so the
    // 1 comes from the requisitions.
    EXPECT_EQ(t->FieldByName("AplicacaoDireta")->AsInteger(), 1);
    EXPECT_EQ(t->FieldByName("CodigoAlmoxarifado")->AsInteger(), 2) << "the requisition's warehouse";
    EXPECT_TRUE(form->grpDistribuicaoFinanceira->isVisibleTo(form));
    // The trays' 1,020.00 by each account's part of the orders: 60 % and 40 %.
    EXPECT_EQ(linhas(form->RxMDistribuicaoCusto, {"ProdutoPara", "CodigoContaContabil", "ContaContabil", "CodigoObjetoCusto", "ObjetoCusto",
                                                  "Valor", "CodigoAlmoxarifado"}),
              (QStringList{QStringLiteral("5302|71|Manutenção|81|Desossa|612|2"), QStringLiteral("5302|72|Embalagem|||408|2")}));

    // Chosen again, the material keeps the shares it has.
    form->RxMDistribuicaoCusto->First();
    form->RxMDistribuicaoCusto->Edit();
    // 700 differs from the computed 612, so shares that were worked out again would be noticed.
    form->RxMDistribuicaoCusto->FieldByName("Valor")->SetAsFloat(700);
    form->RxMDistribuicaoCusto->Post();
    {
        UiScript script;
        pesquisa(script, "Código", Variant(5302.0));
        clicaBotao("Bandeja", "ProdutoPara");
    }
    // The edited 700 and the untouched 408 both remain, with no second pair of shares added.
    EXPECT_EQ(linhas(form->RxMDistribuicaoCusto, {"CodigoContaContabil", "Valor"}), (QStringList{"71|700", "72|408"}));
}

TEST_F(OrdemCompra, ADirectOrdersStockedItemIsNoDirectApplication)
{
    // Order and material are both switched to direct application here, so nothing but the order
    // item's own type 'E' is left to make it a stocked one.
    run("UPDATE KORVEL_MAT.ORDEM_COMPRA SET DIRETA = 1");
    run("UPDATE KORVEL_MAT.MATERIAL SET APLICACAO_DIRETA = 1 WHERE CODIGO_MATERIAL = 5302");
    naTela();
    listaOrdem();
    // The material is typed instead of searched, so the rule is also covered on the path through
    // the cell's editor.
    digita("Bandeja", "ProdutoPara", QStringLiteral("5302"));
    EXPECT_TRUE(semErros(erros)) << erros.join('\n').toStdString();
    // Shows that the form did read the order as a direct one, so the 0 below is not the result of
    // an order that was overlooked.
    EXPECT_EQ(form->ordemCompraDireta, 1);
    TDataSet* t = item("Bandeja");
    EXPECT_EQ(t->FieldByName("AplicacaoDireta")->AsInteger(), 0) << "the order item is stocked ('E')";
    EXPECT_EQ(t->FieldByName("CodigoAlmoxarifado")->AsInteger(), 1) << "the material's own warehouse";
}

} // namespace de_para_grade_test
