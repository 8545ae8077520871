// The base forms as a clerk uses them: Enter moves from field to field (and breaks the line in the
// newer single form's memos), Esc closes, the parameter dialogs answer OK after the field being
// typed was left; and the screen routines switch fields, lay out tool bars and bring a field into
// view.
#include "ui_test_support.h"

#include "framework/forms/C_Filter.h"
#include "framework/forms/C_Filter5.h"
#include "framework/forms/C_Form.h"
#include "framework/forms/C_Form5.h"
#include "framework/forms/enter_key_rule.h"
#include "framework/forms/screen_helpers.h"
#include "platform/core/exceptions.h"
#include "platform/ui/grids.h"

#include <QDir>
#include <QImage>

using namespace korvel;
using namespace korvel::ui;
using namespace korvel::framework;
using korvel::test::showActive;

namespace {

class BaseForms : public korvel::test::UiTest {};

// A derived single form of either generation with a code, a name, a remark memo and a grid.
template <class Base>
struct Cadastro : Base {
    // The form is given as parent to each control, so Qt deletes them with it and the raw pointers
    // need no cleanup.
    TEdit* E_Codigo;
    TEdit* E_Nome;
    TMemo* M_Observacao;
    TDBGrid* Grid;
    // Base is a template parameter, so its inherited members must be reached through this. The
    // edits, the memo and the grid are created in the order in which Enter is expected to visit
    // them, and the object names are what findChild and ExpectModal look up later.
    explicit Cadastro(QWidget* owner = nullptr) : Base(owner)
    {
        this->setObjectName("F_Cadastro");
        this->SetCaption("Cadastro de Fornecedores");
        this->resize(520, 300);
        auto* label = new TLabel(this);
        label->SetCaption("&Código");
        label->SetBounds(12, 52, 60, 16);
        E_Codigo = new TEdit(this);
        E_Codigo->setObjectName("E_Codigo");
        E_Codigo->SetBounds(12, 70, 90, 21);
        auto* l2 = new TLabel(this);
        l2->SetCaption("&Razão social");
        l2->SetBounds(110, 52, 100, 16);
        E_Nome = new TEdit(this);
        E_Nome->setObjectName("E_Nome");
        E_Nome->SetBounds(110, 70, 390, 21);
        auto* l3 = new TLabel(this);
        l3->SetCaption("&Observação");
        l3->SetBounds(12, 100, 100, 16);
        M_Observacao = new TMemo(this);
        M_Observacao->setObjectName("M_Observacao");
        M_Observacao->SetBounds(12, 118, 488, 60);
        Grid = new TDBGrid(this);
        Grid->setObjectName("Grid");
        Grid->SetBounds(12, 188, 488, 100);
        // Three columns give the selected indexes 0 to 2 that the Enter test walks through.
        Grid->AddColumn("NUMERO", "Número", 80);
        Grid->AddColumn("SERIE", "Série", 50);
        Grid->AddColumn("VALOR", "Valor", 100);
    }
};

using Cadastro1 = Cadastro<TF_Single_Form>;
using Cadastro5 = Cadastro<TF_Single_Form5>;

// The new form belongs to the caller; the tests put it straight into a unique_ptr.
template <class F>
F* make()
{
    return CreateForm<F>();
}


TEST_F(BaseForms, EnterMovesToTheNextFieldAndMemosDifferByGeneration)
{
    std::unique_ptr<Cadastro1> older(make<Cadastro1>());
    std::unique_ptr<Cadastro5> newer(make<Cadastro5>());
    // The two instantiations share only TForm as a usable common type, so inside the loop the
    // fields are found by object name instead of through the members.
    for (TForm* f : QList<TForm*>{older.get(), newer.get()}) {
        showActive(f);
        auto* codigo = f->findChild<TEdit*>("E_Codigo");
        auto* nome = f->findChild<TEdit*>("E_Nome");
        // An assertion that stops the test, because the keystrokes that follow make sense only if
        // the first edit received the focus when the form was shown.
        ASSERT_EQ(f->ActiveControl(), codigo);
        QTest::keyClicks(codigo, "42");
        QTest::keyClick(codigo, Qt::Key_Return);
        EXPECT_EQ(f->ActiveControl(), nome) << f->metaObject()->className();
        EXPECT_EQ(codigo->Text(), "42") << "Enter leaves no character behind";
        QTest::keyClick(nome, Qt::Key_Return);
        // Each form leaves the loop with its memo focused, and the typing below relies on that.
        // The newer form was shown last and is still the active one, while the older has to be
        // activated again before it can be typed into.
        EXPECT_TRUE(f->findChild<TMemo*>("M_Observacao")->hasFocus());
    }

    // The newer single form keeps Enter in a memo: it breaks the line.
    QTest::keyClicks(newer->M_Observacao, "linha 1");
    QTest::keyClick(newer->M_Observacao, Qt::Key_Return);
    QTest::keyClicks(newer->M_Observacao, "linha 2");
    EXPECT_EQ(newer->M_Observacao->Lines(), (QStringList{"linha 1", "linha 2"}));
    EXPECT_EQ(newer->ActiveControl(), newer->M_Observacao);

    // The older one moves on.
    showActive(older.get());
    QTest::keyClicks(older->M_Observacao, "linha 1");
    QTest::keyClick(older->M_Observacao, Qt::Key_Return);
    // A single line shows that the Enter was consumed as a move and left no empty second line in
    // the memo.
    EXPECT_EQ(older->M_Observacao->Lines(), QStringList{"linha 1"});
    EXPECT_EQ(older->ActiveControl(), older->Grid);

    // In a data grid Enter walks the columns, from the last back to the first.
    for (int expected : {1, 2, 0}) {
        // The grid starts on column 0, so three presses give 1, 2 and then 0 again. The focus must
        // stay in the grid even on the press that wraps.
        QTest::keyClick(older->Grid, Qt::Key_Return);
        EXPECT_EQ(older->Grid->SelectedIndex(), expected);
        EXPECT_EQ(older->ActiveControl(), older->Grid);
    }
}

TEST_F(BaseForms, EscClosesASingleFormAsItsCloseButtonDoes)
{
    std::unique_ptr<Cadastro5> f(make<Cadastro5>());
    EXPECT_EQ(f->B_Sair->Caption(), "&Sair");
    EXPECT_EQ(f->B_Sair->Hint(), "Fechar a tela");
    EXPECT_EQ(f->Sair1->ShortCut(), int(VK_ESCAPE));
    EXPECT_TRUE(f->KeyPreview());

    int closes = 0;
    // The close action is left as the form proposes it; the handler only counts, which shows that
    // closing ran the event and did not merely hide the window.
    f->OnClose = [&](QObject*, TCloseAction&) { ++closes; };
    showActive(f.get());
    QTest::keyClick(f->E_Nome, Qt::Key_Escape);
    // Closing hides the form without destroying it: f still owns it, and the same object is shown
    // again as a modal dialog below.
    EXPECT_FALSE(f->isVisible());
    EXPECT_EQ(closes, 1);

    // Modal: Esc ends the form with Cancel.
    UiScript script;
    // ShowModal does not return until the form ends, so the key press has to be queued beforehand
    // and is played while the dialog is open. The cast holds because the only form shown under
    // this name here is the Cadastro5 above.
    script.ExpectModal("F_Cadastro", [](TForm* form) {
        QTest::keyClick(static_cast<Cadastro5*>(form)->E_Codigo, Qt::Key_Escape);
    });
    EXPECT_EQ(f->ShowModal(), mrCancel);
    // The count goes from 1 to 2, so a modal end by Esc runs OnClose just as an ordinary close
    // does.
    EXPECT_EQ(closes, 2);

    std::unique_ptr<Cadastro1> older(make<Cadastro1>());
    // The older base has its own texts, in Spanish where the newer one has Portuguese, so the two
    // cannot share one set of expectations.
    EXPECT_EQ(older->B_Sair->Hint(), "Cerra la pantalla");
    EXPECT_EQ(older->Sair1->Caption(), "&Salir");
    showActive(older.get());
    QTest::mouseClick(older->B_Sair, Qt::LeftButton);
    EXPECT_FALSE(older->isVisible());
}


// A parameter dialog whose field is checked when it is left.
struct Parametros : TFilter5 {
    // Member initialisers run after the TFilter5 constructor, so the dialog is already built when
    // it becomes the parent. E_Data is created before E_Serie, and the Enter test expects to move
    // in that order.
    TEdit* E_Data = new TEdit(this);
    TEdit* E_Serie = new TEdit(this);
    QString stored;  // what the exit step wrote, as a field would hold it
    // Read at the moment E_Data is left, so a test can change the answer while the dialog is open.
    bool refuse = false;
    Parametros()
    {
        setObjectName("F_Parametros");
        E_Data->setObjectName("E_Data");
        E_Data->SetBounds(12, 50, 100, 21);
        E_Serie->SetBounds(12, 80, 100, 21);
        // Abort ends the exit step by an exception, so after a refusal stored keeps its earlier
        // value. The warning needs an answer, which is why a test that provokes a refusal queues
        // one ExpectMessage for it.
        E_Data->OnExit = [this](QObject*) {
            if (refuse) {
                MessageDlg("Data inválida.", mtWarning, {mbOK});
                Abort();
            }
            stored = E_Data->Text();
        };
    }
};


TEST_F(BaseForms, Filter5WritesTheFieldBeingTypedBeforeAnsweringOk)
{
    std::unique_ptr<Parametros> d(CreateForm<Parametros>());
    EXPECT_EQ(d->Caption(), "Filter5");
    EXPECT_EQ(d->SpeedButton2->Caption(), "&OK");
    EXPECT_EQ(d->SpeedButton1->Caption(), "&Cancela");

    UiScript script;
    script.ExpectModal("F_Parametros", [](TForm* form) {
        auto* p = static_cast<Parametros*>(form);
        p->E_Data->SetFocus();
        QTest::keyClicks(p->E_Data, "31/02/2024");
        // The exit handler does not parse the date. This flag alone makes it refuse, and the
        // impossible 31 February only illustrates the case.
        p->refuse = true;
        // OK has to leave E_Data first, since the exit handler is the only place that writes
        // stored. When that handler aborts, the modal result must not be set, or the dialog would
        // close with the rejected text.
        QTest::mouseClick(p->SpeedButton2, Qt::LeftButton);
        // The exit check refused: the dialog stays open on the field.
        EXPECT_EQ(p->ModalResult(), mrNone);
        EXPECT_EQ(p->ActiveControl(), p->E_Data);
        p->refuse = false;
        // E_Data is still the active control, so the second click runs its exit step again, this
        // time with refuse cleared.
        p->E_Data->SetText("29/02/2024");
        QTest::mouseClick(p->SpeedButton2, Qt::LeftButton);
    });
    // One warning is queued because only the first of the two clicks is refused.
    script.ExpectMessage("Data inválida.", mrOk);
    // ExpectModal comes first in the queue; the warning is shown inside it.
    EXPECT_EQ(d->ShowModal(), mrOk);
    EXPECT_EQ(d->stored, "29/02/2024");
    // The accepted OK took the focus off the field and gave it to no other control.
    EXPECT_EQ(d->ActiveControl(), nullptr);
}

TEST_F(BaseForms, Filter5EnterWithoutAnActiveControlDoesNothingAndFilterButtonsClose)
{
    std::unique_ptr<Parametros> d(CreateForm<Parametros>());
    showActive(d.get());
    d->SetActiveControl(nullptr);
    QChar key(13);
    // Called directly because, with no active control, there is no field to send a simulated key
    // to. The key is passed by reference, and a value of 0 afterwards means that the form consumed
    // it.
    d->FormKeyPress(d.get(), key);
    EXPECT_EQ(d->ActiveControl(), nullptr);
    EXPECT_EQ(key, QChar(0));
    // With a field active, Enter moves on, and a refusing exit check is ignored.
    d->E_Data->SetFocus();
    QTest::keyClick(d->E_Data, Qt::Key_Return);
    EXPECT_EQ(d->ActiveControl(), d->E_Serie);
    // Setting the flag before the focus moves is harmless: going from E_Serie to E_Data runs no
    // exit step of E_Data, so no warning appears until the next Enter.
    d->refuse = true;
    d->E_Data->SetFocus();
    d->refuse = true;
    {
        UiScript s;
        s.ExpectMessage("Data inválida.", mrOk);
        QChar enter(13);
        // An Abort let through by the form would reach the test as an exception here. Instead the
        // warning is shown once, the call returns normally and the focus stays where it was.
        d->FormKeyPress(d.get(), enter);
        EXPECT_EQ(d->ActiveControl(), d->E_Data);
    }
    // Cleared before another form is activated, so that leaving E_Data from here on cannot raise a
    // warning that no script answers.
    d->refuse = false;

    std::unique_ptr<TFilter> f(CreateForm<TFilter>());
    EXPECT_EQ(f->Caption(), "Filter");
    showActive(f.get());
    // This form was shown without ShowModal, so OK must close the window itself and not merely set
    // a result.
    QTest::mouseClick(f->B_OK, Qt::LeftButton);
    EXPECT_FALSE(f->isVisible());
}

TEST_F(BaseForms, HabilitaCampoEdicaoActsByExactClass)
{
    TForm f;
    auto* edit = new TEdit(&f);
    auto* memo = new TMemo(&f);
    auto* date = new TcxDateEdit(&f);
    auto* mask = new TMaskEdit(&f);
    auto* cxmemo = new TcxMemo(&f);
    // The three properties that switching a field may change, gathered so that a control can be
    // compared before and after.
    struct Look {
        bool readOnly, tabStop;
        QColor color;
    };
    // The plain edits and the cx edits keep their read-only state in unrelated base classes, so
    // both are tried. A control of neither family would report false.
    auto look = [](TControl* c) {
        bool ro = false;
        if (auto* e = dynamic_cast<TCustomEdit*>(c))
            ro = e->ReadOnly();
        else if (auto* x = dynamic_cast<TcxCustomEdit*>(c))
            ro = x->PropertiesReadOnly();
        return Look{ro, c->TabStop(), c->Color()};
    };
    struct Case {
        TControl* control;
        // The expected look after the field is switched off with 0; the look after switching on is
        // the same for each case and is checked directly in the loop.
        Look off;
    };
    const Case cases[] = {
        {edit, {true, false, clMenu()}},
        {memo, {true, true, clMenu()}},      // memos keep their tab stop
        {date, {true, false, clMenu()}},
        {mask, {false, true, clWindow()}},   // a class not in the table changes nothing
        {cxmemo, {false, true, clWindow()}},
    };
    for (const Case& c : cases) {
        HabilitaCampoEdicao(c.control, 0);
        const Look l = look(c.control);
        EXPECT_EQ(l.readOnly, c.off.readOnly) << c.control->ClassName();
        EXPECT_EQ(l.tabStop, c.off.tabStop) << c.control->ClassName();
        EXPECT_EQ(l.color, c.off.color) << c.control->ClassName();
        EXPECT_TRUE(c.control->Enabled()) << "disabling never clears enabled";
        // Switching back on goes through HabilitaCampo, not HabilitaCampoEdicao, so the loop also
        // shows that the one undoes the other. For the mask edit and the cx memo it confirms that
        // nothing changed in either direction.
        HabilitaCampo(c.control, 1);
        const Look on = look(c.control);
        EXPECT_FALSE(on.readOnly);
        EXPECT_TRUE(on.tabStop);
        EXPECT_EQ(on.color, clWindow());
    }
    // A read-only field is skipped by Enter and Tab but can still be clicked into.
    HabilitaCampoEdicao(edit, 0);
    // ClickFocus is Qt's policy for a widget that takes the focus by mouse but is passed over by
    // the Tab key.
    EXPECT_EQ(edit->focusPolicy(), Qt::ClickFocus);
}

TEST_F(BaseForms, HabilitaControlesWalksContainersAndHabilitaControlesEdicaoTreatsSingleChildPanelsAsLeaves)
{
    TForm f;
    // The panel holds a group box with two edits, a memo and a button, so the walk has to go down
    // two levels to reach e1 and e2.
    auto* panel = new TPanel(&f);
    auto* group = new TGroupBox(panel);
    auto* e1 = new TEdit(group);
    auto* e2 = new TEdit(group);
    auto* memo = new TMemo(panel);
    auto* ok = new TButton(panel);
    HabilitaControles(panel, false);
    EXPECT_TRUE(e1->ReadOnly());
    EXPECT_TRUE(e2->ReadOnly());
    // Qt disables the children of a disabled widget, so disabling the group box would also disable
    // the edits that are meant to be read-only only.
    EXPECT_TRUE(group->isEnabled()) << "the group box itself is left alone";
    EXPECT_FALSE(memo->isEnabled()) << "other edit controls are disabled";
    EXPECT_FALSE(ok->isEnabled());
    HabilitaControles(panel, true);
    EXPECT_FALSE(e1->ReadOnly());
    EXPECT_TRUE(memo->isEnabled());

    // With a single child this panel counts as a leaf, unlike the first panel, which has three
    // direct children.
    auto* single = new TPanel(&f);
    auto* inner = new TEdit(single);
    auto* loose = new TEdit(&f);
    HabilitaControlesEdicao(&f, 0);
    EXPECT_FALSE(inner->ReadOnly()) << "a panel with one control is not descended";
    EXPECT_TRUE(loose->ReadOnly());
    EXPECT_EQ(loose->Color(), clMenu());
    EXPECT_TRUE(e1->ReadOnly()) << "panels with several controls are";
    // The two walks differ on memos: HabilitaControles disabled this one above, while
    // HabilitaControlesEdicao makes it read-only. The button is disabled by both.
    EXPECT_TRUE(memo->ReadOnly());
    EXPECT_FALSE(ok->isEnabled());
    HabilitaControlesEdicao(&f, 1);
    EXPECT_FALSE(loose->ReadOnly());
    EXPECT_TRUE(ok->isEnabled());
}

// Classes of the screens' own: a descendant is treated as the class it comes from, and a push
// button that is a control but no TButton is left alone, as a QPushButton-looking widget must be.
struct EditDaTela : TEdit {
    using TEdit::TEdit;
};
struct MemoDaTela : TMemo {
    using TMemo::TMemo;
};
struct BotaoDaTela : TButton {
    using TButton::TButton;
};
struct PainelDaTela : TPanel {
    using TPanel::TPanel;
};
// QPushButton is listed first so that the widget exists by the time it is handed to TControl. The
// class is thus both a push button and a control without having TButton among its bases.
struct BotaoAlheio : QPushButton, TControl {
    explicit BotaoAlheio(QWidget* p) : QPushButton(p), TControl(this) {}
    // Gives the control a name of its own; the three classes above declare none and keep what
    // their bases answer.
    const char* ClassName() const override { return "BotaoAlheio"; }
};

TEST_F(BaseForms, HabilitaControlesTreatsEachClassAsTheClassItComesFrom)
{
    TForm f;
    auto* area = new TPanel(&f);
    auto* edit = new TEdit(area);
    auto* editTela = new EditDaTela(area);
    auto* memoTela = new MemoDaTela(area);
    auto* botao = new TButton(area);
    auto* painel = new PainelDaTela(area);
    // Placed inside the derived panel, so it is reached only if PainelDaTela is recognised as a
    // container like TPanel.
    auto* botaoTela = new BotaoDaTela(painel);
    auto* alheio = new BotaoAlheio(area);
    // Twice each way: the second pass decides from what the first learnt of each class.
    for (int vez = 0; vez < 2; ++vez) {
        // Off comes before on, so each pass ends with the controls switched on and the second
        // starts from the same state as the first.
        for (const bool liga : {false, true}) {
            HabilitaControles(area, liga);
            EXPECT_EQ(edit->ReadOnly(), !liga) << vez;
            EXPECT_TRUE(edit->isEnabled()) << "an edit is made read-only, not disabled";
            EXPECT_EQ(editTela->ReadOnly(), !liga) << vez;
            EXPECT_TRUE(editTela->isEnabled());
            // A memo is disabled where an edit turns read-only, and the derived memo has to follow
            // the memo rule although it too is an edit control.
            EXPECT_EQ(memoTela->isEnabled(), liga) << vez;
            EXPECT_EQ(botao->isEnabled(), liga) << vez;
            EXPECT_EQ(botaoTela->isEnabled(), liga) << "inside a panel of the screen's own class";
            EXPECT_TRUE(painel->isEnabled()) << "a panel is only walked through";
            EXPECT_TRUE(alheio->isEnabled()) << "no class of the list";
        }
    }
}

TEST_F(BaseForms, ReorganizaBotoesToolBarLaysButtonsOutByTagAndSkipsHiddenOnes)
{
    TForm f;
    auto* bar = new TToolBar(&f);
    // Made in another order than their tags; widths 23, 23 and 30.
    auto* b2 = new TSpeedButton(bar);
    auto* b0 = new TSpeedButton(bar);
    auto* b1 = new TSpeedButton(bar);
    auto* stray = new TSpeedButton(bar);
    b0->SetTag(0);
    b1->SetTag(1);
    b2->SetTag(2);
    // With four buttons the valid tags are 0 to 3, so 9 names no place in the row.
    stray->SetTag(9);
    b0->SetWidth(23);
    b1->SetWidth(23);
    b2->SetWidth(30);
    stray->SetWidth(40);
    // The hidden button gives up its 23 pixels: b2 follows b0 at 23, not at 46. The form is never
    // shown, so the button's own hidden flag has to decide and not Qt's isVisible, which is false
    // for children of an unshown window.
    b1->SetVisible(false);
    const int strayLeft = stray->Left();
    ReorganizaBotoesToolBar(bar);
    EXPECT_EQ(b0->Left(), 0);
    EXPECT_EQ(b2->Left(), 23);
    EXPECT_EQ(stray->Left(), strayLeft) << "a tag outside 0..n-1 keeps its place";
}

TEST_F(BaseForms, FocaControleActivatesTheTabSheetsOnTheWay)
{
    std::unique_ptr<Cadastro5> f(make<Cadastro5>());
    auto* pages = new TPageControl(f.get());
    pages->SetBounds(12, 100, 480, 180);
    auto* geral = new TTabSheet(pages);
    geral->SetCaption("Geral");
    auto* fiscal = new TTabSheet(pages);
    fiscal->SetCaption("Fiscal");
    auto* inner = new TPageControl(fiscal);
    inner->SetBounds(0, 0, 400, 140);
    auto* icms = new TTabSheet(inner);
    icms->SetCaption("ICMS");
    auto* ipi = new TTabSheet(inner);
    ipi->SetCaption("IPI");
    // The edit lies behind two inactive sheets, IPI in the inner page control and Fiscal in the
    // outer one.
    auto* aliquota = new TEdit(ipi);
    aliquota->SetBounds(10, 10, 80, 21);
    QStringList entered;
    aliquota->OnEnter = [&](QObject*) { entered << "aliquota"; };
    showActive(f.get());
    // Both first sheets must be in front at the start; otherwise the checks below could pass
    // without any page having been turned.
    ASSERT_EQ(pages->ActivePage(), geral);
    ASSERT_EQ(inner->ActivePage(), icms);

    // A control on a hidden page cannot hold the keyboard focus, so both sheets have to be brought
    // forward for the focus to arrive.
    FocaControle(aliquota);
    EXPECT_EQ(pages->ActivePage(), fiscal);
    EXPECT_EQ(inner->ActivePage(), ipi);
    EXPECT_EQ(f->ActiveControl(), aliquota);
    EXPECT_TRUE(aliquota->hasFocus());
    // Exactly one entry: turning the two pages must not run the field's OnEnter a second time.
    EXPECT_EQ(entered, QStringList{"aliquota"});
}

TEST_F(BaseForms, ScreenshotOfTheNewerSingleForm)
{
    std::unique_ptr<Cadastro5> f(make<Cadastro5>());
    // Widened because the extra controls start at x = 512 and reach 708 (512 + 196), which leaves
    // a margin of 12 pixels.
    f->resize(720, 300);
    f->E_Codigo->SetText("1042");
    f->E_Nome->SetText("Frigorífico Boa Vista Ltda");
    f->M_Observacao->SetLines({"Entrega às terças e quintas.", "Conferir temperatura na recepção."});
    auto* tipo = new TRadioGroup(f.get());
    tipo->SetCaption("Tipo");
    tipo->SetItems({"Produtor rural", "Pessoa jurídica", "Exterior"});
    tipo->SetBounds(512, 52, 196, 84);
    tipo->SetItemIndex(1);
    auto* ativo = new TCheckBox(f.get());
    ativo->SetCaption("&Ativo");
    ativo->SetBounds(512, 142, 120, 20);
    ativo->SetChecked(true);
    auto* uf = new TComboBox(f.get());
    uf->SetStyle(csDropDownList);
    uf->SetItems({"MS", "MT", "GO", "SP"});
    uf->SetItemIndex(0);
    uf->SetBounds(512, 168, 60, 21);
    auto* cadastro = new TcxDateEdit(f.get());
    cadastro->SetDate(45292);
    cadastro->SetBounds(580, 168, 128, 21);
    auto* limite = new TcxCurrencyEdit(f.get());
    limite->SetValue(250000);
    limite->SetBounds(512, 196, 196, 21);
    // Puts the switched-off look of a field into the picture beside ordinary ones.
    HabilitaCampoEdicao(f->E_Codigo, 0);
    const QString path = QDir(korvel::test::binaryDir()).filePath("screenshots/TF_Single_Form5.png");
    ASSERT_TRUE(SaveScreenshot(f.get(), path));
    // Reading the file back shows that it holds a decodable picture; QImage is null for a missing
    // or unreadable file.
    EXPECT_FALSE(QImage(path).isNull());

    std::unique_ptr<Parametros> d(CreateForm<Parametros>());
    d->SetCaption("Período");
    const QString dialog = QDir(korvel::test::binaryDir()).filePath("screenshots/TFilter5.png");
    ASSERT_TRUE(SaveScreenshot(d.get(), dialog));
}

TEST_F(BaseForms, TheFourEnterKeyVariants)
{
    TForm f;
    f.resize(300, 200);
    auto* edit = new TEdit(&f);
    auto* memo = new TMemo(&f);
    auto* grid = new TDBGrid(&f);
    // Two columns are enough to see the wrap: from index 1, the last, Enter must go to 0.
    grid->AddColumn("A", "A");
    grid->AddColumn("B", "B");
    auto* after = new TEdit(&f);
    edit->SetBounds(0, 0, 80, 21);
    memo->SetBounds(0, 30, 80, 40);
    grid->SetBounds(0, 80, 200, 60);
    after->SetBounds(0, 150, 80, 21);
    showActive(&f);

    // Moves means that the key is consumed and the focus leaves; Stays that the key and the focus
    // are both kept; GridWraps that the key is kept and the grid changes column.
    enum Outcome { Moves, Stays, GridWraps };
    struct Case {
        EnterKeyVariant variant;
        TControl* active;
        Outcome outcome;
    };
    using V = EnterKeyVariant;
    // Of the four, A is the one that leaves a grid and C the one that leaves Enter to a memo. B
    // and D behave alike for these three controls.
    const Case cases[] = {
        {V::A, edit, Moves}, {V::A, memo, Moves}, {V::A, grid, Moves},
        {V::B, edit, Moves}, {V::B, memo, Moves}, {V::B, grid, GridWraps},
        {V::C, edit, Moves}, {V::C, memo, Stays}, {V::C, grid, GridWraps},
        {V::D, edit, Moves}, {V::D, memo, Moves}, {V::D, grid, GridWraps},
    };
    for (const Case& c : cases) {
        // The focus and the column are set again for each case, because the case before may have
        // moved either of them.
        f.SetActiveControl(c.active);
        grid->SetSelectedIndex(1);
        QChar key(13);
        ApplyEnterKeyRule(&f, key, c.variant);
        const int v = int(c.variant);
        switch (c.outcome) {
        case Moves:
            EXPECT_EQ(key, QChar(0)) << v << c.active->ClassName();
            // Only the departure is checked here; where Enter leads from the last control is
            // checked after the loop.
            EXPECT_NE(f.ActiveControl(), c.active) << v << c.active->ClassName();
            break;
        case Stays:
            EXPECT_EQ(key, QChar(13)) << v;
            EXPECT_EQ(f.ActiveControl(), c.active) << v;
            break;
        case GridWraps:
            EXPECT_EQ(key, QChar(13)) << v << " the key goes on to the grid";
            EXPECT_EQ(grid->SelectedIndex(), 0) << v;
            EXPECT_EQ(f.ActiveControl(), grid) << v;
            break;
        }
    }
    // Other keys pass untouched; Enter on the last control wraps to the first.
    QChar a('a');
    ApplyEnterKeyRule(&f, a, V::A);
    EXPECT_EQ(a, QChar('a'));
    // This edit was created last, so the next control in the Tab order is the first one again.
    f.SetActiveControl(after);
    QChar enter(13);
    ApplyEnterKeyRule(&f, enter, V::B);
    EXPECT_EQ(f.ActiveControl(), edit);
}

} // namespace
