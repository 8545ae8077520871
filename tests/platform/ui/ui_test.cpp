// The screens platform as a person meets it: forms open, close and answer; the focus moves with
// its enter and exit handlers; keys reach the form first; menus answer their shortcuts; timers fire
// on a clock the test moves; dialogs are answered by a script and an unexpected one fails.
#include "ui_test_support.h"

#include "platform/core/exceptions.h"
#include "platform/lang/silang.h"
#include "platform/ui/dispatch.h"
#include "platform/ui/cxgrid.h"
#include "platform/ui/data_seam.h"
#include "platform/ui/grids.h"
#include "platform/ui/menus.h"
#include "platform/ui/timers.h"

#include <QCalendarWidget>
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTreeView>
#include <QDir>
#include <QTimer>
#include <QElapsedTimer>
#include <functional>
#include <QHeaderView>
#include <QImage>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleFactory>

using namespace korvel;
using namespace korvel::ui;
using korvel::test::showActive;

namespace {

class PlatformUi : public korvel::test::UiTest {};

// A small form with three edits and a button, each with its handlers recording what happened.
struct Entry : TForm {
    // The controls are children of the form, which deletes them. The order they are created in is
    // their tab order, so E_Codigo gets the focus first and Tab goes on to E_Nome.
    TEdit* E_Codigo = new TEdit(this);
    TEdit* E_Nome = new TEdit(this);
    TMemo* M_Obs = new TMemo(this);
    TSpeedButton* B_Busca = new TSpeedButton(this);
    QStringList log;
    // When set, the exit handler of E_Codigo aborts, which stands for a field that refuses to be
    // left.
    bool refuseCodigo = false;

    Entry()
    {
        // The object names matter to the tests: the log lines are built from the control names,
        // and dialog scripts find this form as F_Entry.
        setObjectName("F_Entry");
        SetCaption("Entrada");
        resize(300, 200);
        E_Codigo->setObjectName("E_Codigo");
        E_Nome->setObjectName("E_Nome");
        M_Obs->setObjectName("M_Obs");
        B_Busca->setObjectName("B_Busca");
        E_Codigo->SetBounds(10, 10, 100, 22);
        E_Nome->SetBounds(10, 40, 200, 22);
        M_Obs->SetBounds(10, 70, 200, 60);
        B_Busca->SetBounds(120, 10, 60, 22);
        B_Busca->SetCaption("&Busca");
        // The loop variable is captured by value, so each handler keeps its own control after the
        // loop has ended.
        for (TControl* c : QList<TControl*>{E_Codigo, E_Nome, M_Obs}) {
            c->OnEnter = [this, c](QObject*) { log << "enter " + c->Name(); };
            c->OnExit = [this, c](QObject*) {
                log << "exit " + c->Name();
                if (c == E_Codigo && refuseCodigo) {
                    // Logged before Abort, because Abort throws and nothing after it in the
                    // handler would run.
                    log << "refused";
                    Abort();
                }
            };
        }
        B_Busca->OnClick = [this](QObject*) { log << "busca"; };
    }
};


// Controls whose control part sits at different places in the object: after a plain panel, a
// class with another base before its control part, and a widget of the same Qt class that is no
// control at all (its children count for the container).
struct OutraBase {
    virtual ~OutraBase() = default;
    // With the virtual destructor above, this field takes up room ahead of the control part of
    // Deslocado, so that part sits at another offset than in a class without this base.
    long long marca = 7;
};
// It has no Q_OBJECT, so its meta object is that of QWidget, the same one SemControle reports.
// Whoever remembers by Qt class where the control part sits cannot tell the two apart by the meta
// object alone.
struct Deslocado : QWidget, OutraBase, TControl {
    explicit Deslocado(QWidget* p) : QWidget(p), TControl(this) {}
    const char* ClassName() const override { return "Deslocado"; }
};
struct SemControle : QWidget {
    using QWidget::QWidget;
};

TEST_F(PlatformUi, ControlListFindsEachControlWhereverItsControlPartSits)
{
    TForm f;
    auto* area = new TPanel(&f);
    auto* p1 = new TPanel(area);
    auto* d1 = new Deslocado(area);
    auto* meio = new SemControle(area);
    auto* dentro = new TPanel(meio);
    auto* d2 = new Deslocado(meio);
    auto* p2 = new TPanel(area);
    auto* solto = new QWidget(area);
    // This edit has no variable of its own, which is why the expected list below has to take it
    // from the answer.
    new TEdit(solto);
    auto* e = new TEdit(area);
    // Asked twice: the second answer comes from what the first learnt about each class.
    for (int vez = 0; vez < 2; ++vez) {
        const QList<TControl*> lista = area->ControlList();
        // Depth first, in order of creation: the children of meio take its place between d1 and
        // p2. Position 5 is compared with itself and checked by its parent further down. value()
        // gives null past the end, so this line can stand before the size check.
        const QList<TControl*> esperada{p1, d1, dentro, d2, p2, lista.value(5), e};
        ASSERT_EQ(lista.size(), 7) << vez;
        EXPECT_EQ(lista, esperada) << vez;
        EXPECT_EQ(lista.value(5)->Widget()->parentWidget(), solto) << vez;
        EXPECT_EQ(area->ControlCount(), 7) << vez;
        EXPECT_EQ(area->Controls(3), d2) << vez;
        EXPECT_EQ(d2->Parent(), area) << "a plain widget between is passed through";
        // Asked about a widget that is no control, ControlOf answers with the control around it.
        EXPECT_EQ(ControlOf(meio), area);
        EXPECT_EQ(ControlOf(d1->Widget()), d1);
    }
}

// A style that draws its icons in one colour and counts how often it is asked for one.
struct EstiloDeCor : QProxyStyle {
    explicit EstiloDeCor(QColor c) : cor(c) {}
    QIcon standardIcon(StandardPixmap, const QStyleOption* = nullptr, const QWidget* = nullptr) const override
    {
        // The counter is mutable because standardIcon is const. It tells an icon made by the style
        // from one that was kept from an earlier request.
        ++pedidos;
        QPixmap p(16, 16);
        p.fill(cor);
        return QIcon(p);
    }
    QColor cor;
    mutable int pedidos = 0;
};

// Samples a pixel in the middle of the icon. The test style fills the whole pixmap with one
// colour, so one pixel is enough.
QColor corDoIcone(const QIcon& icone) { return icone.pixmap(16, 16).toImage().pixelColor(8, 8); }

TEST_F(PlatformUi, StandardIconIsThatOfTheWidgetsStyleAsItIsNow)
{
    TForm f;
    auto* botao = new TSpeedButton(&f);
    auto* vermelho = new EstiloDeCor(Qt::red);
    // A widget does not take ownership of a style set on it, so the test deletes both styles
    // itself, each after the button has let go of it.
    botao->setStyle(vermelho);
    EXPECT_EQ(corDoIcone(StandardIcon(botao, QStyle::SP_FileIcon)), QColor(Qt::red));
    EXPECT_EQ(corDoIcone(StandardIcon(botao, QStyle::SP_FileIcon)), QColor(Qt::red));
    EXPECT_EQ(vermelho->pedidos, 1) << "the style makes the icon once";
    // Another style, even one made where the first one was, gives its own icon.
    botao->setStyle(nullptr);
    // Deleting the red style before the blue one is made lets the allocator hand out the same
    // address again. An icon kept under the style's address alone would then come back red.
    delete vermelho;
    auto* azul = new EstiloDeCor(Qt::blue);
    botao->setStyle(azul);
    EXPECT_EQ(corDoIcone(StandardIcon(botao, QStyle::SP_FileIcon)), QColor(Qt::blue));
    EXPECT_EQ(corDoIcone(StandardIcon(botao, QStyle::SP_DialogCloseButton)), QColor(Qt::blue));
    // Two different icons were asked for, so two requests are right here. With a single one, the
    // close button would have been given the file icon.
    EXPECT_EQ(azul->pedidos, 2) << "each icon of the style is its own";
    botao->setStyle(nullptr);
    delete azul;
}

// The desktop look comes back whole whichever of its parts a program changed since, and applying
// it again over itself keeps the style it has.
TEST_F(PlatformUi, TheDesktopLookRestoresEachPartThatWasChanged)
{
    const QColor janela(240, 240, 240);
    // Each entry spoils one part of the look, and the last spoils all three. Restoring must
    // therefore look at each part by itself and not take an unchanged style as a sign that the
    // rest is unchanged.
    const std::pair<const char*, std::function<void()>> mudancas[] = {
        {"style", [] { QApplication::setStyle(QStyleFactory::create(QStringLiteral("Windows"))); }},
        {"font", [] { QApplication::setFont(QFont(QStringLiteral("DejaVu Serif"), 14)); }},
        {"palette", [] {
             QPalette p = QApplication::palette();
             p.setColor(QPalette::Window, Qt::red);
             QApplication::setPalette(p);
         }},
        {"all three", [] {
             QApplication::setStyle(QStyleFactory::create(QStringLiteral("Windows")));
             QApplication::setFont(QFont(QStringLiteral("DejaVu Serif"), 14));
             QApplication::setPalette(QPalette(Qt::darkGreen));
         }},
    };
    TForm f;
    // The label sets no font or palette of its own and exists before the changes, so it shows
    // whether the restored look reaches widgets already made.
    auto* rotulo = new TLabel(&f);
    for (const auto& [nome, muda] : mudancas) {
        SCOPED_TRACE(nome);
        muda();
        ApplyDesktopLook();
        EXPECT_EQ(QApplication::style()->name().toLower(), QStringLiteral("fusion"));
        EXPECT_EQ(QApplication::font(), DesignFont());
        EXPECT_EQ(QApplication::palette().color(QPalette::Window), janela);
        EXPECT_EQ(QApplication::palette().color(QPalette::Highlight), QColor(0, 120, 215));
        EXPECT_EQ(rotulo->font(), DesignFont()) << "a widget follows the font";
        EXPECT_EQ(rotulo->palette().color(QPalette::Window), janela) << "and the colours";
    }
    // QApplication::setStyle replaces and deletes the current style, so an unchanged pointer tells
    // that the second call did not set one.
    const QStyle* estilo = QApplication::style();
    ApplyDesktopLook();
    EXPECT_EQ(QApplication::style(), estilo);
}

TEST_F(PlatformUi, FocusMovesWithEnterAndExitHandlersAndAnAbortingExitKeepsIt)
{
    Entry f;
    showActive(&f);
    EXPECT_EQ(f.ActiveControl(), f.E_Codigo) << "the first control in tab order takes the focus";
    EXPECT_EQ(f.log, QStringList{"enter E_Codigo"});

    QTest::keyClick(f.E_Codigo, Qt::Key_Tab);
    EXPECT_EQ(f.ActiveControl(), f.E_Nome);
    EXPECT_TRUE(f.E_Nome->hasFocus());
    EXPECT_EQ(f.log, (QStringList{"enter E_Codigo", "exit E_Codigo", "enter E_Nome"}));

    // Code moving the focus runs the same handlers.
    f.log.clear();
    // The handlers have already run when SetFocus returns: the log is read right after it, without
    // processing events.
    f.E_Codigo->SetFocus();
    EXPECT_EQ(f.log, (QStringList{"exit E_Nome", "enter E_Codigo"}));

    // An exit handler that aborts keeps the focus, whether the user or the code moves it.
    f.refuseCodigo = true;
    f.log.clear();
    QTest::keyClick(f.E_Codigo, Qt::Key_Tab);
    EXPECT_EQ(f.ActiveControl(), f.E_Codigo);
    EXPECT_TRUE(f.E_Codigo->hasFocus());
    EXPECT_EQ(f.log, (QStringList{"exit E_Codigo", "refused"}));
    // The same refusal ends differently by route. The Tab key above swallowed the abort, while
    // code that moves the focus receives it as an exception and must expect it.
    EXPECT_THROW(f.SetActiveControl(f.M_Obs), EAbort);
    EXPECT_EQ(f.ActiveControl(), f.E_Codigo);

    // A speed button never takes the focus.
    f.refuseCodigo = false;
    f.log.clear();
    // The click runs the button's handler without an exit from E_Codigo, so a value still being
    // typed there has not been through its exit handler when the click arrives.
    QTest::mouseClick(f.B_Busca, Qt::LeftButton);
    EXPECT_EQ(f.log, QStringList{"busca"});
    EXPECT_EQ(f.ActiveControl(), f.E_Codigo);
    EXPECT_FALSE(f.B_Busca->CanFocus());

    // A hidden form only remembers the control it is given; it enters it when shown.
    Entry g;
    g.SetActiveControl(g.E_Nome);
    EXPECT_TRUE(g.log.isEmpty());
    // Only E_Nome is entered. A form that first focused its first control and then moved on would
    // also log an enter and an exit of E_Codigo.
    showActive(&g);
    EXPECT_EQ(g.log, QStringList{"enter E_Nome"});
    EXPECT_EQ(g.ActiveControl(), g.E_Nome);
    // Showing g took the activation away, so f is made the active window again before its focus is
    // tested.
    showActive(&f);

    // Taking the focus off every control runs the exit handler and leaves no active control.
    f.log.clear();
    // A null control is a valid request and goes through the same exit step as a move to another
    // control.
    f.SetActiveControl(nullptr);
    EXPECT_EQ(f.log, QStringList{"exit E_Codigo"});
    EXPECT_EQ(f.ActiveControl(), nullptr);
}

// Setting an edit's text by code leaves it as setting it always did (caret at the end, nothing
// selected, nothing to undo, not modified, no change event for the same text), whatever the
// clerk left in it; an edit already in that state is left alone.
TEST_F(PlatformUi, TheSameTextSetByCodeLeavesTheEditAsSettingItAlwaysDid)
{
    Entry f;
    showActive(&f);
    TEdit* e = f.E_Nome;
    int mudancas = 0;
    e->OnChange = [&](QObject*) { ++mudancas; };
    e->SetText(QStringLiteral("Frigorífico"));
    EXPECT_EQ(mudancas, 1);
    // Four states to start from: 0 leaves the edit as it was just set, 1 moves the caret, 2
    // selects text, and 3 types a letter and removes it again.
    for (int caso = 0; caso < 4; ++caso) {
        switch (caso) {
        case 1: e->setCursorPosition(2); break;
        case 2: e->setSelection(1, 3); break;
        case 3:
            // Case 3 ends with the same text as before but with an undo history and the modified
            // flag set. A shortcut that compares the text alone would leave both behind.
            e->SetFocus();
            QTest::keyClick(e, Qt::Key_End);
            QTest::keyClicks(e, "x");
            QTest::keyClick(e, Qt::Key_Backspace);
            f.E_Codigo->SetFocus();
            break;
        default: break;
        }
        // Reset after the disturbance, because typing and deleting the letter are changes of their
        // own.
        mudancas = 0;
        e->SetText(QStringLiteral("Frigorífico"));
        EXPECT_EQ(e->text(), QStringLiteral("Frigorífico")) << caso;
        // In case 1 the caret stood at 2 and must be back behind the last of the eleven letters.
        EXPECT_EQ(e->cursorPosition(), e->text().size()) << caso;
        EXPECT_FALSE(e->hasSelectedText()) << caso;
        EXPECT_FALSE(e->isUndoAvailable()) << caso;
        EXPECT_FALSE(e->isModified()) << caso;
        EXPECT_EQ(mudancas, 0) << caso;
    }
}

TEST_F(PlatformUi, KeyPreviewSeesKeysFirstAndCanChangeOrSwallowThem)
{
    Entry f;
    f.SetKeyPreview(true);
    QStringList seen;
    // The key arrives by reference. Setting it to VK_NONE swallows it, so neither the control nor
    // a later step sees it.
    f.OnKeyDown = [&](QObject*, TKey& key, Qt::KeyboardModifiers) {
        seen << QString("form down %1").arg(int(key));
        if (key == VK_F3)
            key = VK_NONE;
    };
    f.OnKeyPress = [&](QObject*, QChar& key) {
        seen << QString("form press %1").arg(key);
        if (key == QChar('a'))
            key = QChar('b');
    };
    f.E_Codigo->OnKeyDown = [&](QObject*, TKey& key, Qt::KeyboardModifiers) { seen << QString("edit down %1").arg(int(key)); };
    showActive(&f);

    QTest::keyClick(f.E_Codigo, Qt::Key_A);
    EXPECT_EQ(f.E_Codigo->Text(), "b");
    // The order of one keystroke: the form sees the key, then the edit, then the form gets the
    // character, which it turns from a into b before it reaches the text. Key codes are virtual
    // keys, so A is 65 although the typed letter is small.
    EXPECT_EQ(seen, (QStringList{"form down 65", "edit down 65", "form press a"}));

    seen.clear();
    QTest::keyClick(f.E_Codigo, Qt::Key_F3);
    EXPECT_EQ(seen, QStringList{"form down 114"}) << "a swallowed key reaches no control";

    // Without key preview the form hears nothing of a control's keys.
    f.SetKeyPreview(false);
    seen.clear();
    QTest::keyClick(f.E_Codigo, Qt::Key_C);
    EXPECT_EQ(seen, QStringList{"edit down 67"});
    // The b is from the first keystroke. The c arrives as typed because the form's handlers no
    // longer run.
    EXPECT_EQ(f.E_Codigo->Text(), "bc");
}

TEST_F(PlatformUi, MenuShortcutsWorkWhereTheirMenuApplies)
{
    Entry f;
    TPopupMenu form(&f, "PopupForm");
    TPopupMenu memo(&f, "PopupMemo");
    int sair = 0, exclui = 0, disabled = 0;
    form.Add("Sair1", "&Sair", TextToShortCut("Esc"))->OnClick = [&](QObject*) { ++sair; };
    TMenuItem* off = form.Add("Novo1", "&Novo", TextToShortCut("Ins"));
    off->OnClick = [&](QObject*) { ++disabled; };
    // Disabled although it has a shortcut and a handler, to show that pressing Ins further down
    // does not run it.
    off->SetEnabled(false);
    memo.Add("Exclui1", "&Exclui", TextToShortCut("Ctrl+Del"))->OnClick = [&](QObject*) { ++exclui; };
    // The menu on the form covers all its controls, while the one on the memo counts only while
    // the memo has the key.
    f.SetPopupMenu(&form);
    f.M_Obs->SetPopupMenu(&memo);
    showActive(&f);

    QTest::keyClick(f.E_Codigo, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(exclui, 0) << "the memo's menu is not in reach from another control";
    QTest::keyClick(f.M_Obs, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(exclui, 1);
    // The memo has a menu of its own without Esc, and the search goes on to the form's menu.
    QTest::keyClick(f.M_Obs, Qt::Key_Escape);
    EXPECT_EQ(sair, 1) << "the form's menu is reached from any control";
    QTest::keyClick(f.E_Codigo, Qt::Key_Insert);
    EXPECT_EQ(disabled, 0);
    // A menu key whose item is disabled (or that no menu has) types nothing into the control;
    // the letter alone still does.
    TMenuItem* vencimentos = form.Add("Vencimentos1", "&Vencimentos", TextToShortCut("Alt+V"));
    vencimentos->SetEnabled(false);
    // The item also publishes its shortcut and its caption, ampersand included, as dynamic
    // properties under these names. Code that reads them by name breaks silently if they are
    // renamed.
    EXPECT_EQ(vencimentos->property("korvelAtalho").toString(), QStringLiteral("Alt+V"));
    EXPECT_EQ(vencimentos->property("korvelLegenda").toString(), QStringLiteral("&Vencimentos"));
    // Alt+V belongs to a disabled item and Alt+X to none. Neither may leave a letter behind, so
    // the text stays 12 until V is pressed alone.
    f.E_Codigo->SetText(QStringLiteral("12"));
    QTest::keyClick(f.E_Codigo, Qt::Key_End);
    QTest::keyClick(f.E_Codigo, Qt::Key_V, Qt::AltModifier);
    QTest::keyClick(f.E_Codigo, Qt::Key_X, Qt::AltModifier);
    EXPECT_EQ(f.E_Codigo->Text(), QStringLiteral("12"));
    QTest::keyClick(f.E_Codigo, Qt::Key_V);
    EXPECT_EQ(f.E_Codigo->Text(), QStringLiteral("12v"));

    // A shortcut is one integer: the virtual-key code with the modifier flags joined to it by a
    // bitwise or.
    EXPECT_EQ(TextToShortCut("Alt+Enter"), int(VK_RETURN) | int(scAlt));
    // Key names are read without regard to case and written back in one fixed spelling.
    EXPECT_EQ(ShortCutToText(TextToShortCut("ctrl+f")), "Ctrl+F");
    EXPECT_EQ(ShortCutToText(int(VK_F3)), "F3");
}

TEST_F(PlatformUi, HandlersAbortSilentlyAndOtherErrorsReachTheApplicationHandler)
{
    Entry f;
    showActive(&f);
    {
        // Each script lives in its own block, because an expected dialog that did not come is
        // reported when the script ends.
        UiScript script;  // no dialog may come
        f.B_Busca->OnClick = [](QObject*) { Abort(); };
        QTest::mouseClick(f.B_Busca, Qt::LeftButton);
        EXPECT_TRUE(script.Shown().isEmpty());
    }
    {
        // Without an installed handler the error is shown in an error dialog.
        UiScript script;
        // The expected text needs to be only a part of what is shown: the message raised below has
        // a code in front of it.
        script.ExpectMessage("Tabela inexistente", mrOk);
        f.B_Busca->OnClick = [](QObject*) { throw korvel::Exception("ORA-00942: Tabela inexistente"); };
        QTest::mouseClick(f.B_Busca, Qt::LeftButton);
        ASSERT_EQ(script.Shown().size(), 1);
        EXPECT_EQ(script.Shown()[0].icon, mtError);
        EXPECT_EQ(script.Shown()[0].caption, "Erro");
    }
    QString reported;
    QObject* sender = nullptr;
    // From here on the errors go to this handler, which gets the control whose event failed and
    // the exception. No script is active, so an error dialog would fail the test.
    SetApplicationExceptionHandler([&](QObject* s, const std::exception& e) {
        sender = s;
        reported = ExceptionMessage(e);
    });
    // A standard exception, not the platform's own class, to show that both kinds are caught
    // around an event handler.
    f.B_Busca->OnClick = [](QObject*) { throw std::runtime_error("falhou"); };
    QTest::mouseClick(f.B_Busca, Qt::LeftButton);
    EXPECT_EQ(reported, "falhou");
    EXPECT_EQ(sender, f.B_Busca);
    // Called from code, a click lets the exception through to the caller.
    EXPECT_THROW(f.B_Busca->Click(), std::runtime_error);
}

TEST_F(PlatformUi, ScriptedDialogsAreAnsweredAndAnUnexpectedOneFailsWithItsText)
{
    {
        UiScript script;
        // Answers are used up in the order they are given here, and each one names a part of the
        // text it belongs to. An input answered with nullopt counts as cancelled.
        script.ExpectMessage("Deseja excluir", mrYes).ExpectInput("Número", QString("123")).ExpectInput("Série", std::nullopt);
        EXPECT_EQ(MessageDlg("Deseja excluir registro?", mtConfirmation, {mbYes, mbNo}), mrYes);
        QString v = "1";
        EXPECT_TRUE(InputQuery("Nota", "Número da nota", v));
        EXPECT_EQ(v, "123");
        // When cancelled, InputBox returns the default it was given, so the caller cannot tell
        // this from a user who accepted U.
        EXPECT_EQ(InputBox("Nota", "Série", "U"), "U");
        ASSERT_EQ(script.Shown().size(), 3);
        EXPECT_EQ(script.Shown()[0].caption, "Confirmação");
        EXPECT_EQ(script.Shown()[0].buttons, (TMsgDlgButtons{mbYes, mbNo}));
    }
    {
        UiScript script;
        script.ExpectSaveFile("/tmp/x").ExpectOpenFile({"/tmp/a.xml", "/tmp/b.xml"}).ExpectFolder("").ExpectPrint("HP", 2);
        FileDialogOptions o;
        o.DefaultExt = "xml";
        QString file;
        EXPECT_TRUE(SaveDialog(o, file));
        // The script answers /tmp/x without an extension, and the default extension is added to
        // it.
        EXPECT_EQ(file, "/tmp/x.xml");
        QStringList files;
        EXPECT_TRUE(OpenDialog(o, files));
        EXPECT_EQ(files, QStringList{"/tmp/a.xml"}) << "a single-file dialog returns one file";
        QString dir = "/home";
        EXPECT_FALSE(SelectDirectory("Pasta", "", dir));
        // A cancelled choice returns false and leaves the caller's folder untouched.
        EXPECT_EQ(dir, "/home");
        QString printer;
        int copies = 1;
        EXPECT_TRUE(PrintDialog(printer, copies));
        EXPECT_EQ(printer, "HP");
        EXPECT_EQ(copies, 2);
    }
    // Runs the body and hands back the failures a script raised, so that the test can check them
    // instead of failing.
    QStringList failures = korvel::test::collectScriptFailures([] {
        UiScript script;
        script.ExpectMessage("Gravado", mrOk);
        // Nobody expected this one: it is answered with its cancel button and named in the failure.
        EXPECT_EQ(MessageBox("Confirma cancelamento da nota?", "Atenção", MB_YESNOCANCEL | MB_ICONQUESTION), IDCANCEL);
    });
    // The unexpected dialog is reported when it opens and the missing one when the script ends,
    // which fixes the order of the two lines.
    ASSERT_EQ(failures.size(), 2);
    EXPECT_TRUE(failures[0].contains("Confirma cancelamento da nota?")) << failures[0].toStdString();
    EXPECT_TRUE(failures[1].contains("Gravado")) << "an expected dialog that never came is reported too";
    failures = korvel::test::collectScriptFailures([] {
        UiScript script;
        ShowMessage("Processo concluído");
    });
    ASSERT_EQ(failures.size(), 1);
    EXPECT_TRUE(failures[0].contains("Processo concluído"));

    // Without any script a headless run never blocks: the dialog fails the test and is cancelled.
    Entry f;
    failures = korvel::test::collectScriptFailures([&] {
        // Without a Cancel button the cancelling answer is No.
        EXPECT_EQ(MessageDlg("Deseja gravar?", mtConfirmation, {mbYes, mbNo}), mrNo);
        EXPECT_EQ(f.ShowModal(), mrCancel);
    });
    ASSERT_EQ(failures.size(), 2);
    EXPECT_TRUE(failures[0].contains("Deseja gravar?"));
    EXPECT_TRUE(failures[1].contains("F_Entry"));
}

TEST_F(PlatformUi, ModalFormsEndWithTheirResultAndTheCloseQueryDecides)
{
    Entry f;
    auto* ok = new TButton(&f);
    ok->setObjectName("B_OK");
    // Clicking a button that has a modal result passes the result to the form and asks it to
    // close, so no click handler is needed here.
    ok->SetModalResult(mrOk);
    bool allowClose = false;
    QStringList events;
    f.OnShow = [&](QObject*) { events << "show"; };
    f.OnCloseQuery = [&](QObject*, bool& can) {
        events << "query";
        can = allowClose;
    };
    f.OnClose = [&](QObject*, TCloseAction&) { events << "close"; };

    UiScript script;
    // The function runs while the form is shown modally, in place of a person. ShowModal returns
    // after it has run.
    script.ExpectModal("F_Entry", [&](TForm* form) {
        // The cast holds because the form passed in is f, the one whose ShowModal is called below.
        QTest::keyClicks(static_cast<Entry*>(form)->E_Nome, "Frigorifico");
        ok->Click();
        // The close query refused: the form is still open, without a result.
        EXPECT_EQ(form->EndModalLoop(), mrNone);
        EXPECT_TRUE(form->isVisible());
        // The second click must go through the whole question again: the refused one left no
        // result behind that could end the form by itself.
        allowClose = true;
        ok->Click();
    });
    EXPECT_EQ(f.ShowModal(), mrOk);
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(f.E_Nome->Text(), "Frigorifico");
    // Two queries but one close: the close handler does not run when the query refuses.
    EXPECT_EQ(events, (QStringList{"show", "query", "query", "close"}));

    // A form that the script leaves open fails the test and is closed with Cancel.
    QStringList failures = korvel::test::collectScriptFailures([&] {
        // A second script is opened inside the first, whose one expectation has already been used
        // up. It does nothing with the form, so the form is still open when its function returns.
        UiScript s2;
        s2.ExpectModal("F_Entry", [](TForm*) {});
        EXPECT_EQ(f.ShowModal(), mrCancel);
    });
    ASSERT_EQ(failures.size(), 1);
    EXPECT_TRUE(failures[0].contains("left open"));
}

// A form whose show handler already ends it (a result set, or its close asked for) closes as it
// shows, through its close query, without waiting for some other event; one whose close query
// refuses then stays open for the clerk, whose OK ends it. Each window runs the real modal loop.
TEST_F(PlatformUi, AResultSetWhileTheModalFormShowsEndsItAtOnce)
{
    struct Case {
        const char* name;
        std::function<void(TForm&)> onShow;
        bool refuseFirstQuery;
        int result;
        QStringList events;
        bool clerkClicks;  // the form waited for the clerk's OK
    };
    const Case cases[] = {
        {"result_set", [](TForm& f) { f.SetModalResult(mrOk); }, false, mrOk, {"show", "query", "close"}, false},
        {"close_asked", [](TForm& f) { f.Close(); }, false, mrCancel, {"show", "query", "close"}, false},
        {"close_query_refuses", [](TForm& f) { f.SetModalResult(mrOk); }, true, mrOk, {"show", "query", "query", "close"}, true},
    };
    // A modal form without a script is otherwise cancelled and reported as a failure. With this
    // property set on the application the real loop runs, and it is cleared at the end so that
    // later tests are scripted again.
    qApp->setProperty("korvelWindowsDriven", true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Entry f;
        auto* ok = new TButton(&f);
        ok->setObjectName("B_OK");
        ok->SetBounds(200, 150, 80, 25);
        ok->SetModalResult(mrOk);
        QStringList events;
        int queries = 0;
        f.OnShow = [&](QObject*) {
            events << "show";
            c.onShow(f);
        };
        f.OnCloseQuery = [&](QObject*, bool& can) {
            events << "query";
            // The counter moves only where the first query is to be refused. On the first query 0
            // == 0 holds and closing is refused; on the second the counter is 1 and closing is
            // allowed.
            can = !(c.refuseFirstQuery && queries++ == 0);
        };
        f.OnClose = [&](QObject*, TCloseAction&) { events << "close"; };
        // The clerk, a little later: OK with the mouse where the form is still open.
        bool clicked = false;
        QTimer clerk;
        clerk.setSingleShot(true);
        QObject::connect(&clerk, &QTimer::timeout, [&] {
            clicked = true;
            // Reaching this at all means the loop was still running after the delay. The visible
            // form gets the mouse click, while the other branch hides a form that has closed
            // without its loop ending.
            if (f.isVisible())
                QTest::mouseClick(ok, Qt::LeftButton, {}, ok->rect().center());
            else
                f.hide();
        });
        // Started before ShowModal, because that call blocks. The timer is local, so in the cases
        // that end at once it is destroyed before its 300 ms are over.
        clerk.start(300);
        QElapsedTimer t;
        t.start();
        EXPECT_EQ(f.ShowModal(), c.result);
        // In the first two cases this must be false: the form ended by itself, not because the
        // clerk came by.
        EXPECT_EQ(clicked, c.clerkClicks) << t.elapsed() << " ms";
        EXPECT_FALSE(f.isVisible());
        EXPECT_EQ(events, c.events);
    }
    qApp->setProperty("korvelWindowsDriven", QVariant());
}

TEST_F(PlatformUi, CloseActionsHideFreeOrKeepTheForm)
{
    struct Case {
        TCloseAction action;
        bool visible;
        bool freed;
    };
    for (const Case& c : {Case{caNone, true, false}, Case{caHide, false, false}, Case{caFree, false, true}}) {
        // Made on the heap because caFree deletes it. The QPointer turns null when that happens,
        // which is how the test sees it.
        QPointer<Entry> f = new Entry;
        bool destroyed = false;
        f->OnClose = [&](QObject*, TCloseAction& a) { a = c.action; };
        f->OnDestroy = [&](QObject*) { destroyed = true; };
        f->Show();
        f->Close();
        // Runs deletions that were posted for later. No event loop is running here, and without
        // one such an event would stay in the queue and the freed form would still exist.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(f.isNull(), c.freed) << int(c.action);
        EXPECT_EQ(destroyed, c.freed);
        if (f) {
            EXPECT_EQ(f->isVisible(), c.visible) << int(c.action);
            // The forms that were kept or hidden still belong to the test.
            delete f.data();
        }
    }
}

TEST_F(PlatformUi, PageControlHidesTabsAtRunTimeAndAsksBeforeTheUserLeavesAPage)
{
    TForm f;
    auto* pc = new TPageControl(&f);
    pc->SetBounds(0, 0, 300, 200);
    auto* a = new TTabSheet(pc);
    auto* b = new TTabSheet(pc);
    auto* c = new TTabSheet(pc);
    a->SetCaption("Notas");
    b->SetCaption("Importação XML");
    c->SetCaption("Multi CTe");
    bool allow = false;
    int changes = 0;
    // The changing handler gets a flag it can clear to keep the user on the page. It starts out
    // refusing, which also shows that SetActivePage below does not ask it.
    pc->OnChanging = [&](QObject*, bool& ok) { ok = allow; };
    pc->OnChange = [&](QObject*) { ++changes; };
    f.Show();

    c->SetTabVisible(false);
    EXPECT_FALSE(pc->isTabVisible(2));
    EXPECT_FALSE(c->TabVisible());
    c->SetTabVisible(true);
    EXPECT_TRUE(pc->isTabVisible(2));

    // Code changes the page without asking.
    pc->SetActivePage(b);
    EXPECT_EQ(pc->ActivePage(), b);
    // A change made by code runs neither of the two handlers.
    EXPECT_EQ(changes, 0);

    // The user's click on a tab is refused by the changing handler, then allowed.
    pc->tabBar()->setCurrentIndex(0);
    // The tab bar has already moved to the first tab when the handler refuses, so the control has
    // to put the old page back.
    EXPECT_EQ(pc->ActivePage(), b);
    allow = true;
    pc->tabBar()->setCurrentIndex(0);
    EXPECT_EQ(pc->ActivePage(), a);
    // Counts the one allowed change. The refused one ran no change handler.
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(b->PageIndex(), 1);
}

TEST_F(PlatformUi, ChoiceControlsRunTheirClickHandlerWhenCodeChangesThem)
{
    TForm f;
    auto* chk = new TCheckBox(&f);
    auto* rg = new TRadioGroup(&f);
    rg->SetItems({"Entrada", "Saída", "Ambas"});
    rg->SetBounds(0, 30, 200, 90);
    int chkClicks = 0, rgClicks = 0;
    chk->OnClick = [&](QObject*) { ++chkClicks; };
    rg->OnClick = [&](QObject*) { ++rgClicks; };

    chk->SetChecked(true);
    chk->SetChecked(true);
    EXPECT_EQ(chkClicks, 1) << "only a change of value clicks";
    rg->SetItemIndex(2);
    EXPECT_EQ(rgClicks, 1);
    EXPECT_EQ(rg->ItemIndex(), 2);
    EXPECT_TRUE(rg->Buttons(2)->isChecked());

    // Disabled before the form is shown, to check that showing it does not enable the buttons of
    // the group again.
    rg->Buttons(1)->setEnabled(false);
    f.Show();
    EXPECT_FALSE(rg->Buttons(1)->isEnabled());
    EXPECT_TRUE(rg->Buttons(0)->isEnabled());
    // Now the button is clicked, not the index set. The handler runs once for it, which brings the
    // count to 2.
    rg->Buttons(0)->click();
    EXPECT_EQ(rg->ItemIndex(), 0);
    EXPECT_EQ(rgClicks, 2);
}

TEST_F(PlatformUi, EditorsKeepTheirValues)
{
    TForm f;
    auto* cnpj = new TMaskEdit(&f);
    // The mask has three parts: the pattern, whether its literals are part of the saved text (0
    // leaves them out), and the character shown for a blank.
    cnpj->SetEditMask("99.999.999/9999-99;0;_");
    f.Show();
    cnpj->SetFocus();
    QTest::keyClicks(cnpj, "12345678000195");
    EXPECT_EQ(cnpj->Text(), "12345678000195") << "the mask's literals are not saved";
    EXPECT_EQ(cnpj->displayText(), "12.345.678/0001-95");
    // A required-digit mask that saves its literals: complete only when every digit is typed.
    auto* emissao = new TMaskEdit(&f);
    emissao->SetEditMask("!00/00/0000;1;_");
    emissao->SetFocus();
    // Four of the eight digits are typed, which is not enough because each 0 in this mask demands
    // a digit. The slashes are filled in by the mask and, with 1 in the second part, belong to the
    // text.
    QTest::keyClicks(emissao, "0102");
    EXPECT_FALSE(emissao->hasAcceptableInput());
    QTest::keyClicks(emissao, "2024");
    EXPECT_TRUE(emissao->hasAcceptableInput());
    EXPECT_EQ(emissao->Text(), "01/02/2024");

    auto* data = new TcxDateEdit(&f);
    EXPECT_TRUE(data->EditValue().IsNull());
    // A date is a count of days from 30 December 1899, so 45000 is 15 March 2023.
    data->SetDate(45000);
    EXPECT_EQ(data->Date(), 45000);
    EXPECT_EQ(data->date(), QDate(2023, 3, 15));
    data->SetEditValue(Variant());
    EXPECT_TRUE(data->IsEmpty());

    auto* valor = new TcxCurrencyEdit(&f);
    valor->SetValue(1234.5);
    // Two decimals behind a comma and no thousands separator, while the value stays 1234.5.
    EXPECT_EQ(valor->Text(), "1234,50");
    EXPECT_DOUBLE_EQ(valor->EditValue().AsFloat(), 1234.5);
    valor->SetEditValue(Variant());
    EXPECT_TRUE(valor->EditValue().IsNull());

    auto* upper = new TEdit(&f);
    upper->SetCharCase(ecUpperCase);
    upper->SetFocus();
    QTest::keyClicks(upper, "sp");
    EXPECT_EQ(upper->Text(), "SP");
}

// A clerk types dates all day: the digits alone or with their slashes, then Tab to the next field.
struct DateTyping {
    const char* name;
    const char* typed;
    const char* shown;
    QDate date;  // invalid: the edit keeps what it held (empty)
};

class DateEditTyping : public korvel::test::UiTest, public ::testing::WithParamInterface<DateTyping> {};

TEST_P(DateEditTyping, TypedThenTabbedOut)
{
    const DateTyping& c = GetParam();
    Entry f;
    auto* data = new TcxDateEdit(&f);
    data->setObjectName("cxData");
    data->SetBounds(10, 140, 110, 22);
    QStringList changes;
    // Records the date held at the moment of each change event, so an event that fires too early
    // shows up with a wrong or missing date.
    data->OnChange = [&](QObject*) { changes << data->date().toString("dd/MM/yyyy"); };
    data->OnExit = [&](QObject*) { f.log << "exit cxData"; };
    // The date edit is created after the other controls, so the tab order is set by hand to have
    // E_Nome come next.
    QWidget::setTabOrder(data, f.E_Nome);
    showActive(&f);
    data->SetFocus();
    QApplication::processEvents();
    QTest::keyClicks(data, QString::fromLatin1(c.typed));
    // Before Tab, only complete dates have a settled text. Half a date or an impossible one is
    // still as it was typed and is dropped when the edit is left.
    if (c.date.isValid()) {
        EXPECT_EQ(data->displayText(), QString::fromLatin1(c.shown)) << "while the focus is still in it";
    }
    // Sent to whichever widget has the focus, which in a composite editor may be an inner one and
    // not the date edit itself.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(f.ActiveControl(), f.E_Nome) << "Tab leaves the date";
    EXPECT_TRUE(f.log.contains("exit cxData"));
    EXPECT_EQ(data->date(), c.date);
    EXPECT_EQ(data->displayText(), QString::fromLatin1(c.shown));
    EXPECT_EQ(data->EditValue().IsNull(), !c.date.isValid());
    // A valid date gives exactly one change event although it took several keystrokes. A rejected
    // one gives none, since the edit was empty before and after.
    EXPECT_EQ(changes, c.date.isValid() ? QStringList{c.date.toString("dd/MM/yyyy")} : QStringList{});
}

// The last three cases must leave the blank mask: 31 February does not exist, 1912 stops after the
// month, and one types nothing. In oneDigitDay the typed slash closes the day, so 1 becomes 01.
// The function at the end uses each case's name as its test name.
INSTANTIATE_TEST_SUITE_P(PlatformUi, DateEditTyping, ::testing::Values(
    DateTyping{"digits", "19122026", "19/12/2026", QDate(2026, 12, 19)},
    DateTyping{"slashes", "19/12/2026", "19/12/2026", QDate(2026, 12, 19)},
    DateTyping{"oneDigitDay", "1/02/2024", "01/02/2024", QDate(2024, 2, 1)},
    DateTyping{"leapDay", "29022024", "29/02/2024", QDate(2024, 2, 29)},
    DateTyping{"notADay", "31022024", "  /  /    ", QDate()},
    DateTyping{"halfTyped", "1912", "  /  /    ", QDate()},
    DateTyping{"nothing", "", "  /  /    ", QDate()}),
    [](const auto& info) { return std::string(info.param.name); });

// The calendar of an empty date opens on today; Esc leaves it empty, Enter takes today. A date
// held opens the calendar on its own month.
TEST_F(PlatformUi, AnEmptyDatesCalendarOpensOnToday)
{
    // Today comes from this clock and not from the machine, so the test gives the same result on
    // any day. The fraction 0.4 is 09:36 and must not disturb the date.
    FakeClock clock(EncodeDate(2026, 12, 19) + 0.4);
    Entry f;
    auto* data = new TcxDateEdit(&f);
    data->SetBounds(10, 140, 110, 22);
    showActive(&f);
    data->SetFocus();
    QTest::keyClick(data, Qt::Key_Down, Qt::AltModifier);
    QCalendarWidget* cal = data->calendarWidget();
    ASSERT_TRUE(cal->isVisible());
    EXPECT_EQ(cal->yearShown(), 2026);
    EXPECT_EQ(cal->monthShown(), 12);
    EXPECT_EQ(cal->selectedDate(), QDate(2026, 12, 19));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(cal->isVisible());
    EXPECT_TRUE(data->IsEmpty()) << "closing the calendar chooses nothing";

    // The drop-down button at the right of the box.
    QTest::mouseClick(data, Qt::LeftButton, Qt::NoModifier, QPoint(data->width() - 8, data->height() / 2));
    ASSERT_TRUE(cal->isVisible());
    // The calendar opened on the 19th once more, as the edit is still empty. One step to the right
    // is the 20th, which Enter takes.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_FALSE(cal->isVisible());
    EXPECT_EQ(data->date(), QDate(2026, 12, 20));
    EXPECT_EQ(data->displayText(), "20/12/2026");

    data->SetDate(EncodeDate(2023, 3, 15));
    QTest::keyClick(data, Qt::Key_F4);
    EXPECT_EQ(cal->monthShown(), 3);
    EXPECT_EQ(cal->selectedDate(), QDate(2023, 3, 15));
    // The calendar sits in a window of its own, which is closed here so that it does not stay open
    // over the next test.
    cal->window()->hide();
}

// Comparing a key with a Qt key code or a bare number does not compile: a handler can only test
// the virtual-key codes it is given.
template <class A, class B>
concept Comparable = requires(A a, B b) { a == b; };

TEST_F(PlatformUi, KeyHandlersCompareOnlyVirtualKeyCodes)
{
    static_assert(Comparable<TKey, TKey>);
    static_assert(!Comparable<TKey, Qt::Key>);
    static_assert(!Comparable<TKey, int>);
    static_assert(!std::is_assignable_v<TKey&, int>);
    static_assert(!std::is_assignable_v<TKey&, Qt::Key>);
    static_assert(!Comparable<QChar, Qt::Key>, "the typed character is no key code either");
    // A handler is called with a TKey reference. One that took a plain int would bring Qt key
    // codes back, where Escape and the function keys have other numbers.
    static_assert(!std::is_invocable_v<TKeyEvent, QObject*, int&, Qt::KeyboardModifiers>);
    struct Case {
        Qt::Key qt;
        TKey vk;
    };
    // Both Enter keys give the same code, and a key without a virtual code, such as the comma,
    // gives VK_NONE.
    for (const Case& c : {Case{Qt::Key_Return, VK_RETURN}, Case{Qt::Key_Enter, VK_RETURN}, Case{Qt::Key_Escape, VK_ESCAPE},
                          Case{Qt::Key_F3, VK_F3}, Case{Qt::Key_F9, VK_F9}, Case{Qt::Key_A, TKey('A')},
                          Case{Qt::Key_Comma, VK_NONE}})
        EXPECT_EQ(VirtualKey(c.qt), c.vk) << c.qt;
}

TEST_F(PlatformUi, TimersFireWhenTheTestMovesTheClock)
{
    // Half past a whole day number is noon. Timers and Now both follow this clock, so minutes pass
    // without waiting.
    FakeClock clock(45000.5);
    TForm f;
    auto* status = new TTimer(&f);
    status->SetInterval(180000);
    auto* hide = new TTimer(&f);
    hide->SetInterval(6000);
    QStringList fired;
    status->OnTimer = [&](QObject*) { fired << QString("status %1").arg(Now(), 0, 'f', 6); };
    hide->OnTimer = [&](QObject*) {
        fired << "hide";
        // The timer switches itself off and so fires once. Left on, it would fire at each further
        // 6 seconds of the long advance below.
        hide->SetEnabled(false);
    };
    EXPECT_DOUBLE_EQ(Now(), 45000.5);
    // One millisecond short of the interval nothing may fire, and the next one completes the 6000.
    clock.Advance(5999);
    EXPECT_TRUE(fired.isEmpty());
    clock.Advance(1);
    EXPECT_EQ(fired, QStringList{"hide"});
    clock.Advance(400000);
    // The clock now stands at 406 seconds, and the status timer was due at 180 and 360. Each
    // firing sees the moment it was due as Now, not the end of the advance.
    EXPECT_EQ(fired, (QStringList{"hide", QString("status %1").arg(45000.5 + 180000 / 86400000.0, 0, 'f', 6),
                                  QString("status %1").arg(45000.5 + 360000 / 86400000.0, 0, 'f', 6)}));
    // A sleep moves the clock without firing; pumping messages fires what fell due.
    fired.clear();
    Sleep(200000);
    EXPECT_TRUE(fired.isEmpty());
    ProcessMessages();
    // The sleep took the clock from 406 to 606 seconds, past the one due time at 540.
    EXPECT_EQ(fired.size(), 1);
    EXPECT_NEAR(Now(), 45000.5 + 606000 / 86400000.0, 1e-9);
}

TEST_F(PlatformUi, LanguageDispatcherSwitchesALinkedFormsCaptions)
{
    lang::TsiLangDispatcher dispatcher;
    TForm f;
    f.setObjectName("F_Teste");
    auto* bar = new TToolBar(&f);
    auto* sair = new TSpeedButton(bar);
    sair->setObjectName("B_Sair");
    sair->SetCaption("&Sair");
    TPopupMenu menu(&f, "PopupMenu1");
    TMenuItem* sair1 = menu.Add("Sair1", "&Sair");
    // The table belongs to the form and listens to the dispatcher. Each property has one text per
    // language, in the order of the language numbers, which start at 1.
    auto* table = new lang::TsiLang(&f, &dispatcher);
    table->AddProperty("F_Teste", "Caption", {"Notas de Entrada", "Notas de Entrada ES", "Incoming invoices"});
    table->AddProperty("B_Sair", "Caption", {"&Sair", "&Salir", "E&xit"});
    table->AddProperty("B_Sair", "Hint", {"Fechar a janela", "", ""});
    table->AddProperty("Sair1", "Caption", {"&Sair", "&Salir", "E&xit"});
    // Called after the table is filled, because this is the step that applies the active language
    // to the form. The caption checked next was set nowhere else.
    f.AfterConstruction();
    EXPECT_EQ(f.Caption(), "Notas de Entrada");

    dispatcher.SetActiveLanguage(3);
    EXPECT_EQ(f.Caption(), "Incoming invoices");
    EXPECT_EQ(sair->Caption(), "E&xit");
    // Checks the text Qt paints as well as the stored caption, so that the two cannot drift apart.
    EXPECT_EQ(sair->text(), "E&xit");
    EXPECT_EQ(sair->Hint(), "Fechar a janela");
    EXPECT_EQ(sair1->Caption(), "E&xit");
    dispatcher.SetActiveLanguage(2);
    EXPECT_EQ(sair->Caption(), "&Salir");
}

TEST_F(PlatformUi, ToolBarPacksItsVisibleButtonsAndGridsMoveTheirSelectedColumn)
{
    TForm f;
    auto* bar = new TToolBar(&f);
    bar->SetButtonSize(70, 26);
    auto* a = new TSpeedButton(bar);
    auto* b = new TSpeedButton(bar);
    auto* c = new TSpeedButton(bar);
    EXPECT_EQ(b->Left(), 70);
    EXPECT_EQ(c->Left(), 140);
    b->SetVisible(false);
    f.Show();
    EXPECT_EQ(a->Left(), 0);
    // The bar closes the gap of the hidden button: c moves from 140 to 70, one button width.
    EXPECT_EQ(c->Left(), 70);

    auto* grid = new TDBGrid(&f);
    grid->AddColumn("NUMERO", "Número", 80);
    grid->AddColumn("SERIE", "Série", 40);
    TColumn* clicked = nullptr;
    grid->OnTitleClick = [&](TColumn* col) { clicked = col; };
    grid->SetSelectedIndex(1);
    EXPECT_EQ(grid->SelectedIndex(), 1);
    // Emits the header's signal in place of a mouse click. Section 0 must lead to the first column
    // although the selected one is 1.
    emit grid->horizontalHeader()->sectionClicked(0);
    EXPECT_EQ(clicked, grid->Columns(0));
    EXPECT_EQ(grid->model()->headerData(1, Qt::Horizontal).toString(), "Série");
}

TEST_F(PlatformUi, ScreenshotOfAFormIsAPng)
{
    Entry f;
    const QString path = QDir(korvel::test::binaryDir()).filePath("screenshots/platform_ui_entry.png");
    ASSERT_TRUE(SaveScreenshot(&f, path));
    // Reading the file back proves that it is a real image and gives its size for the checks.
    QImage img(path);
    // The window with a frame and its caption bar around the client area.
    EXPECT_EQ(img.width(), f.width() + 2);
    // At its size of 300 by 200 the form gives a picture of 302 by 229.
    EXPECT_EQ(img.height(), f.height() + 29);
}

TEST_F(PlatformUi, FormatFloatFollowsTheFloatFormats)
{
    struct Case {
        const char* format;
        double value;
        const char* text;
    };
    // In the format the comma asks for grouping and the point marks the decimals, whereas the
    // result uses the Brazilian signs the other way round. Halves round away from zero: 2.5 gives
    // 3 and 0.005 gives 0,01. Other text in the format is copied.
    for (const Case& c : {Case{",0.00", 1234567.891, "1.234.567,89"}, Case{"#,##0.00", 0.005, "0,01"},
                          Case{"0", 2.5, "3"}, Case{"Total: ,0.00", 10, "Total: 10,00"}, Case{"0.000", -1.5, "-1,500"}})
        EXPECT_EQ(FormatFloat(c.format, c.value), c.text) << c.format;
}

TEST_F(PlatformUi, BandedViewShowsBandsFootersCheckBoxesAndRowColours)
{
    TForm f;
    f.resize(520, 240);
    f.SetCaption("Itens da nota");
    auto* grid = new TcxGrid(&f);
    grid->SetBounds(8, 8, 500, 220);
    TcxGridBandedTableView view(&f, "cxGridBandTV");
    TcxGridBand* item = view.CreateBand("Item");
    TcxGridBand* impostos = view.CreateBand("Impostos");
    TcxGridColumn* produto = view.CreateColumn("cxProduto");
    produto->SetCaption("Produto");
    produto->SetWidth(160);
    TcxGridColumn* valor = view.CreateColumn("cxValor");
    valor->SetCaption("Valor");
    valor->SetWidth(90);
    valor->SetFooterSummary(skSum, ",0.00");
    TcxGridColumn* icms = view.CreateColumn("cxIcms");
    icms->SetCaption("ICMS");
    // The first number is the band and the second the place within it. This column goes into
    // Impostos, while those without a position stand in the first band.
    icms->SetPosition(1, 0);
    icms->SetFooterSummary(skSum, ",0.00");
    TcxGridColumn* conferido = view.CreateColumn("cxConferido");
    conferido->SetCaption("Conf.");
    conferido->SetKind(ckCheckBox);
    // Place 5 only sorts the column behind the others of its band. It leaves no gap: the model
    // still has four columns and this one is at index 2.
    conferido->SetPosition(0, 5);
    (void)item;
    view.SetShowFooter(true);
    auto* data = view.DataController();
    data->SetRecordCount(3);
    const char* produtos[] = {"Carcaça bovina", "Sal grosso", "Embalagem"};
    const double valores[] = {15230.5, 820, 1100.25};
    for (int r = 0; r < 3; ++r) {
        // Values are addressed by the order in which the columns were created, so ICMS is 2 and
        // the check box 3 here, although the screen shows them the other way round.
        data->SetValue(r, 0, QString::fromUtf8(produtos[r]));
        data->SetValue(r, 1, valores[r]);
        data->SetValue(r, 2, valores[r] * 0.12);
        data->SetValue(r, 3, r != 1);
    }
    // Asked for each cell as it is painted. A row whose check box is off is tinted, which is the
    // middle one, and a cell whose colour is left alone reports none.
    view.OnGetContentStyle = [](TcxGridTableView* v, int record, TcxGridColumn*, TcxCellStyle& style) {
        if (!v->DataController()->Values(record, 3).AsBoolean())
            style.Color = QColor(255, 220, 220);
    };
    grid->SetView(&view);

    QAbstractItemModel* m = grid->Table()->model();
    ASSERT_EQ(m->columnCount(), 4);
    EXPECT_EQ(m->headerData(1, Qt::Horizontal).toString(), "Valor");
    EXPECT_EQ(m->headerData(2, Qt::Horizontal).toString(), "Conf.") << "band by band, by column index";
    EXPECT_EQ(m->index(0, 2).data(Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_EQ(m->index(1, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(255, 220, 220));
    EXPECT_FALSE(m->index(0, 0).data(Qt::BackgroundRole).isValid());
    // The sum is 15230.5 + 820 + 1100.25 = 17150.75, and 12 percent of it gives the 2058.09 below.
    EXPECT_EQ(view.FooterSummaryText(valor), "17.150,75");
    EXPECT_EQ(view.FooterSummaryText(icms), "2.058,09");
    SaveScreenshot(&f, QDir(korvel::test::binaryDir()).filePath("screenshots/platform_ui_banded_grid.png"));

    impostos->SetVisible(false);
    EXPECT_EQ(m->columnCount(), 3) << "a hidden band hides its columns";
    valor->SetVisible(false);
    EXPECT_EQ(m->columnCount(), 2);
    icms->SetFooterSummary(skCount);
    // A summary needs no visible column: the band is hidden, yet its three records are still
    // counted.
    EXPECT_EQ(view.FooterSummaryValue(icms).AsInteger(), 3);
}


// The smallest control on the data seam: it holds a pending text and "writes" it into a field
// variable, refusing an empty text as a required field would.
struct BoundEdit : TEdit, IDataAwareControl {
    // Both pointers belong to the test and are not owned, so the field and the log must outlive
    // the control.
    QString* field;
    QStringList* log;
    BoundEdit(QWidget* parent, QString* f, QStringList* l) : TEdit(parent), field(f), log(l) {}
    korvel::TDataSource* DataSource() const override { return nullptr; }
    QString DataField() const override { return "SERIE"; }
    void UpdateRecord() override
    {
        *log << "update";
        if (Text().isEmpty())
            throw korvel::Exception("Campo SERIE deve ter um valor");
        *field = Text();
    }
};


TEST_F(PlatformUi, LeavingADataAwareControlWritesItsFieldBeforeItsExitHandler)
{
    Entry f;
    QString field;
    auto* serie = new BoundEdit(&f, &field, &f.log);
    serie->SetBounds(200, 40, 60, 22);
    serie->OnExit = [&](QObject*) { f.log << "exit serie"; };
    showActive(&f);
    serie->SetFocus();
    // Drops what moving the focus here has logged, so that the log holds the attempt to leave and
    // nothing else.
    f.log.clear();
    {
        UiScript script;
        script.ExpectMessage("deve ter um valor", mrOk);
        QTest::keyClick(serie, Qt::Key_Tab);
    }
    EXPECT_EQ(f.ActiveControl(), serie) << "a refused value keeps the focus";
    // The exit handler did not run: writing the field comes first, and its failure ends the move.
    EXPECT_EQ(f.log, QStringList{"update"});
    QTest::keyClicks(serie, "U");
    f.log.clear();
    // Taking the focus away by code writes the field too, not just the Tab key.
    f.SetActiveControl(nullptr);
    EXPECT_EQ(field, "U");
    EXPECT_EQ(f.log, (QStringList{"update", "exit serie"}));
}

TEST_F(PlatformUi, OwnedFormsRunTheirDestroyHandlerWhenTheOwnerGoes)
{
    auto* owner = new TForm;
    TForm* child = new TForm(owner);
    int destroyed = 0;
    child->OnDestroy = [&](QObject* s) {
        // The handler still gets the form itself as sender while its owner is being destroyed.
        EXPECT_EQ(s, child);
        ++destroyed;
    };
    delete owner;
    EXPECT_EQ(destroyed, 1);

    auto* freed = new TForm;
    freed->OnDestroy = [&](QObject*) { ++destroyed; };
    // Free deletes at once: the count is checked next without any posted events being processed.
    freed->Free();
    EXPECT_EQ(destroyed, 2);
}

TEST_F(PlatformUi, KeysReachTheFormOnceAlsoInsideCompositeEditors)
{
    TForm f;
    f.resize(300, 120);
    f.SetKeyPreview(true);
    auto* combo = new TComboBox(&f);
    combo->SetBounds(0, 0, 120, 22);
    auto* date = new TcxDateEdit(&f);
    date->SetBounds(0, 30, 120, 22);
    auto* calc = new TcxCalcEdit(&f);
    calc->SetBounds(0, 60, 120, 22);
    int presses = 0;
    f.OnKeyPress = [&](QObject*, QChar&) { ++presses; };
    showActive(&f);
    int changes = 0;
    combo->OnChange = [&](QObject*) { ++changes; };
    combo->SetItems({"GO", "MS"});
    combo->SetItemIndex(0);
    EXPECT_EQ(changes, 0) << "code changing a combo box is not a change";
    combo->SetText("");
    combo->SetFocus();
    // The focus may be on an edit inside the combo box, and keys go to where the focus is. Two
    // letters must count as two presses, where a key that also climbed from the inner edit to its
    // container would count twice.
    QTest::keyClicks(QApplication::focusWidget(), "MS");
    EXPECT_EQ(presses, 2);
    EXPECT_EQ(combo->Text(), "MS");
    EXPECT_GE(changes, 2) << "typing is";
    date->SetFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_1);
    EXPECT_EQ(presses, 3);
    calc->SetFocus();
    QTest::keyClicks(QApplication::focusWidget(), "12,5");
    // Four more characters, the comma included, take the count from 3 to 7. The comma is read as
    // the decimal sign.
    EXPECT_EQ(presses, 7);
    EXPECT_DOUBLE_EQ(calc->Value(), 12.5);
}

// A colour given to an edit, an editor or a combo box paints its text area too.
TEST_F(PlatformUi, ColouredEditsAndComboBoxesPaintTheirTextArea)
{
    TForm form;
    const QColor yellow(255, 255, 180);
    TEdit* edit = new TEdit(&form);
    TcxTextEdit* editor = new TcxTextEdit(&form);
    TComboBox* combo = new TComboBox(&form);
    // The three classes share no other handy base for this, so the list is typed as TControl
    // pointers.
    for (TControl* c : std::initializer_list<TControl*>{edit, editor, combo}) {
        c->SetColor(yellow);
        EXPECT_EQ(c->Color(), yellow) << c->Widget()->metaObject()->className();
        // Qt paints the text area with Base and the rest of a widget with Window, so a colour set
        // on one of them alone would leave part of the control in the old colour.
        EXPECT_EQ(c->Widget()->palette().color(QPalette::Base), yellow) << c->Widget()->metaObject()->className();
        EXPECT_EQ(c->Widget()->palette().color(QPalette::Window), yellow) << c->Widget()->metaObject()->className();
    }
}


// The message dialog on a screen: Esc answers with the cancelling button (Cancel, else No), Enter
// with the first; a dialog whose buttons carry no standard role still reacts to both keys.
TEST_F(PlatformUi, TheMessageDialogAnswersEscWithItsCancellingButton)
{
    struct Caso {
        TMsgDlgButtons botoes;
        int tecla;
        int resultado;
    } casos[] = {
        {{mbYes, mbNo, mbCancel}, Qt::Key_Escape, mrCancel},
        {{mbYes, mbNo}, Qt::Key_Escape, mrNo},
        {{mbOK}, Qt::Key_Escape, mrOk},
        {{mbYes, mbNo, mbCancel}, Qt::Key_Return, mrYes},
    };
    for (const Caso& c : casos) {
        DialogRequest r;
        r.kind = DialogRequest::Message;
        r.text = QStringLiteral("Dados alterados. Deseja gravar o registro?");
        r.icon = mtConfirmation;
        r.buttons = c.botoes;
        bool respondido = false, ignorou = false;
        QTimer timer;
        timer.setInterval(20);
        // The message box blocks in a loop of its own, so the timer has to be connected and
        // started beforehand. Its first tick that finds a box presses the key.
        QObject::connect(&timer, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!box)
                return;
            if (!respondido) {
                // Set before the key is sent, so that a further tick does not press it a second
                // time.
                respondido = true;
                QTest::keyClick(box, Qt::Key(c.tecla));
            } else {
                // The key was ignored: the box is still up.
                ignorou = true;
                // Closes a box that ignored the key. The case then fails with a message instead of
                // waiting forever.
                box->done(0);
            }
        });
        timer.start();
        const int resultado = RunMessageBox(r);
        timer.stop();
        EXPECT_TRUE(respondido);
        EXPECT_FALSE(ignorou) << "key " << c.tecla << ", " << c.botoes.size() << " buttons";
        EXPECT_EQ(resultado, c.resultado) << "key " << c.tecla << ", " << c.botoes.size() << " buttons";
    }
}



// The file dialog lists a file's date as the program's user reads dates, whatever the system's
// own language (an unset one writes English month names).
TEST_F(PlatformUi, TheFileDialogShowsDatesInTheProgramsLanguage)
{
    const QString dir = korvel::test::freshTempDir("ui_file_dialog");
    {
        // The block closes the file before the dialog lists the folder, so its content and date
        // are written by then.
        QFile f(QDir(dir).filePath("nota.xml"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<nfeProc/>");
    }
    FileDialogOptions o;
    o.Title = QStringLiteral("Abrir XML");
    o.InitialDir = dir;
    o.Filter = QStringLiteral("XML (*.xml)|*.xml");
    std::unique_ptr<QFileDialog> dlg(CreateFileDialog(o, false));
    dlg->show();
    // This is the name Qt gives the detailed list in its own file dialog. A native system dialog
    // has no such child, so the check also fails if one is used.
    auto* lista = dlg->findChild<QTreeView*>(QStringLiteral("treeView"));
    ASSERT_NE(lista, nullptr);
    QAbstractItemModel* m = lista->model();
    QString data;
    // Qt reads the folder in the background, so the row turns up some time after show. The loop
    // looks every 10 ms and gives up after about 2 seconds.
    for (int i = 0; i < 200 && data.isEmpty(); ++i) {
        QTest::qWait(10);
        const QModelIndex raiz = lista->rootIndex();
        // In Qt's file system model column 0 is the name and column 3 the date of last change.
        for (int r = 0; r < m->rowCount(raiz); ++r)
            if (m->index(r, 0, raiz).data().toString() == QLatin1String("nota.xml"))
                data = m->index(r, 3, raiz).data().toString();
    }
    // Taken from the file itself and not from the current time, so a minute passing in between
    // does no harm.
    const QString esperado = QFileInfo(QDir(dir).filePath("nota.xml")).lastModified().toString(QStringLiteral("dd/MM/yyyy HH:mm"));
    EXPECT_EQ(data, esperado);
    // Any letter would mean a month name or an AM/PM mark, both signs of another language's
    // format.
    EXPECT_FALSE(data.contains(QRegularExpression(QStringLiteral("[A-Za-z]")))) << data.toStdString();
}

} // namespace
