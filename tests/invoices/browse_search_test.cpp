// The search line above the tabs: each field and operator narrows the reloaded tab, a typed
// number is checked, and the issuer's code shows the issuer's name.
#include "browse_fixture.h"

#include "platform/ui/services.h"

#include <QApplication>
#include <QTest>

using namespace korvel;
using namespace korvel::ui;
using korvel::test::kHoje;

namespace pesquisa_test {

// Drives the search line of the invoice browse form through its own controls and checks what the
// reload leaves in the list. The tests open the form with abreLista, then choose a field by index
// and enter the text. The reload comes from btnLocaliza or from a key press, and the keys read by
// chaves() or the rows of Q_ImportaXML are compared with the expected ones. Messages gathered in
// erros must stay empty where a search should succeed; the refused number is caught by a UiScript
// instead.
class BrowseSearch : public test::BrowseFixture {};

struct PesquisaCase {
    const char* what;
    // Index into ComboCampo; the cases and tests here use 0 for the document, 1 for the key, 2 for
    // the issuer code, 3 for the tax number and 4 for the issuer name.
    int campo;
    int operador;
    const char* texto;
    // Keys the list must hold after the reload; being a set, it ignores row order.
    std::set<int> esperadas;
};

// Takes WithParamInterface rather than TestWithParam, because the fixture already brings in the
// gtest base class and a second one would make it ambiguous.
class ListSearch : public BrowseSearch, public ::testing::WithParamInterface<PesquisaCase> {};

TEST_P(ListSearch, NarrowsTheInvoiceList)
{
    const PesquisaCase& c = GetParam();
    auto* f = abreLista();
    f->ComboCampo->SetItemIndex(c.campo);
    f->ComboCampoCloseUp(f->ComboCampo);
    // Must follow the close-up handler, which picks an operator of its own for some fields ("="
    // for the issuer code, "Contendo" for the name) and would overwrite the case's choice.
    f->ComboOperador->SetItemIndex(c.operador);
    f->Word_Search->SetText(QString::fromUtf8(c.texto));
    clica(f->btnLocaliza);
    EXPECT_EQ(chaves(), c.esperadas);
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

// Company 1 lists 1, 2, 3, 7, 8, 9 and 10 with the default boxes; 1 and 7 are of supplier 10,
// 2 and 8 of supplier 11 (Minuano).
INSTANTIATE_TEST_SUITE_P(Browse, ListSearch, ::testing::Values(
    PesquisaCase{"document equal", 0, 3, "48211", {1}},
    PesquisaCase{"document greater", 0, 6, "10000", {1, 2, 7, 8}},
    PesquisaCase{"document starting with", 0, 1, "48", {1, 7}},
    PesquisaCase{"issuer code", 2, 3, "10", {1, 7}},
    PesquisaCase{"issuer tax number typed with punctuation", 3, 3, "08.152.437/0001-52", {1, 7}},
    PesquisaCase{"issuer name containing", 4, 0, "minuano", {2, 8}},
    PesquisaCase{"issuer name ending with", 4, 2, "LTDA", {1, 2, 3, 7, 8, 9, 10}},
    PesquisaCase{"an empty text lists as before", 0, 3, "  ", {1, 2, 3, 7, 8, 9, 10}}));

// The clerk types the number into the search line and presses Enter: the list is reloaded with it.
TEST_F(BrowseSearch, EnterInTheSearchTextReloadsTheList)
{
    auto* f = abreLista();
    f->ComboCampo->SetItemIndex(0);
    f->ComboCampoCloseUp(f->ComboCampo);
    f->ComboOperador->SetItemIndex(3);
    f->Word_Search->SetFocus();
    // Lets pending focus events run before the keys are sent.
    QApplication::processEvents();
    QTest::keyClicks(f->Word_Search, QStringLiteral("48211"));
    QTest::keyClick(f->Word_Search, Qt::Key_Return);
    EXPECT_EQ(chaves(), std::set<int>{1});
    QTest::keyClick(f->Word_Search, Qt::Key_Backspace);
    QTest::keyClick(f->Word_Search, Qt::Key_Backspace);
    // The two backspaces turn 48211 into 482, so this makes 48299, which no listed invoice has;
    // the empty result proves the second key press reloaded too.
    QTest::keyClicks(f->Word_Search, QStringLiteral("99"));
    // Key_Enter is the keypad key, Key_Return the main one; both must start the search.
    QTest::keyClick(f->Word_Search, Qt::Key_Enter);
    EXPECT_EQ(chaves(), std::set<int>{});
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

TEST_F(BrowseSearch, ADocumentWithALetterIsRefusedNamingTheField)
{
    auto* f = abreLista();
    f->ComboCampo->SetItemIndex(0);
    f->Word_Search->SetText(QStringLiteral("48A11"));
    UiScript script;
    // Registered before the click, since the message comes up while the click is being handled.
    script.ExpectMessage(QStringLiteral("Conteúdo digitado é inválido para pesquisar o campo \"Documento\"."), IDOK);
    clica(f->btnLocaliza);
    EXPECT_EQ(script.Pending(), 0);
    // Stops the test here if nothing was shown, as first() needs a non-empty list.
    ASSERT_FALSE(script.Shown().isEmpty());
    EXPECT_EQ(script.Shown().first().caption, QStringLiteral("Informação"));
}

TEST_F(BrowseSearch, TheIssuerCodeShowsTheIssuersNameBesideTheText)
{
    auto* f = abreLista();
    f->ComboCampo->SetItemIndex(2);
    f->ComboCampoCloseUp(f->ComboCampo);
    // isVisibleTo asks about visibility relative to the form, so the answer doesn't depend on the
    // form itself being on screen.
    EXPECT_TRUE(f->lblEmitente->isVisibleTo(f));
    EXPECT_TRUE(f->btnPesquisaEmitente->isVisibleTo(f));
    EXPECT_EQ(f->Word_Search->Width(), 50);
    EXPECT_EQ(f->ComboOperador->Text(), QStringLiteral("="));
    f->Word_Search->SetText(QStringLiteral("11"));
    f->Word_SearchExit(f->Word_Search);
    EXPECT_EQ(f->lblEmitente->Caption(), QStringLiteral("Embalagens Plásticas Minuano Ltda"));
    f->ComboCampo->SetItemIndex(4);
    f->ComboCampoCloseUp(f->ComboCampo);
    // Changing the field clears the old text, so code 11 is not carried over as a name to search.
    EXPECT_EQ(f->Word_Search->Text(), QString());
    EXPECT_FALSE(f->lblEmitente->isVisibleTo(f));
    EXPECT_EQ(f->Word_Search->Width(), 280);
    EXPECT_EQ(f->ComboOperador->Text(), QStringLiteral("Contendo"));
}

TEST_F(BrowseSearch, TheSearchAppliesToTheImportTab)
{
    auto* f = abreLista();
    f->pgPrincipal->setCurrentWidget(f->tsImportacaoXML);
    f->edtEmissaoInicial->SetDate(kHoje - 5);
    f->ComboCampo->SetItemIndex(3);
    f->Word_Search->SetText(QStringLiteral("23.947.615/0001-25"));
    clica(f->btnLocaliza);
    // An assertion rather than an expectation, because the next line reads a field of the current
    // row.
    ASSERT_EQ(f->Q_ImportaXML->RecordCount(), 1);
    EXPECT_EQ(f->Q_ImportaXML->FieldByName("ESPECIE")->AsString(), QStringLiteral("CTE"));
    // A key search finds a collected document whatever its emission date.
    f->edtEmissaoInicial->SetDate(kHoje);
    f->ComboCampo->SetItemIndex(1);
    f->Word_Search->SetText(QStringLiteral("43260161590328000108550010000091231000091232"));
    clica(f->btnLocaliza);
    ASSERT_EQ(f->Q_ImportaXML->RecordCount(), 1);
    // Searching by key leaves the initial emission date disabled, in line with the date not
    // limiting the result.
    EXPECT_FALSE(f->edtEmissaoInicial->isEnabled());
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

} // namespace
