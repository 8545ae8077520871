#include "sweep.h"

#include "platform/ui/controls.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QContextMenuEvent>
#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QKeySequence>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <cstdio>

namespace korvel::test::varredura {

namespace {

const QString kNaoDisponivel = QStringLiteral("nesta versão do módulo");
const QString kFaltaDesenvolver = QStringLiteral("Falta Desenvolver");

QString semAtalho(QString t)
{
    t.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    t.remove(QLatin1Char('&'));
    t.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return t.trimmed();
}

QString nomeDe(QWidget* w)
{
    if (!w->objectName().isEmpty())
        return w->objectName();
    if (auto* b = qobject_cast<QAbstractButton*>(w))
        return QLatin1Char('"') + semAtalho(b->text()) + QLatin1Char('"');
    return QString::fromLatin1(w->metaObject()->className());
}

bool ehFormDoModulo(QWidget* w) { return w->inherits("korvel::ui::TForm"); }

QList<QWidget*> janelasVisiveis()
{
    QList<QWidget*> out;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible())
            out << w;
    return out;
}

// The newest visible window that was not up before the press: the modal window, when it is not
// the one that was modal then (a form shown modeless before may be shown modal by the press).
QWidget* janelaNova(const QList<QPointer<QWidget>>& antes, const QPointer<QWidget>& modalAntes)
{
    QWidget* modal = QApplication::activeModalWidget();
    auto novo = [&antes](QWidget* w) {
        return w && w->isVisible() && std::none_of(antes.begin(), antes.end(), [w](const QPointer<QWidget>& p) { return p == w; });
    };
    if (modal && modal->isVisible() && modal != modalAntes.data())
        return modal;
    for (QWidget* w : janelasVisiveis())
        if (novo(w) && (qobject_cast<QDialog*>(w) || ehFormDoModulo(w)))
            return w;
    return nullptr;
}

// Ends a window whatever it is: Esc, then close, then hidden.
void fecha(QWidget* w)
{
    QPointer<QWidget> p(w);
    if (auto* box = qobject_cast<QMessageBox*>(w)) {
        box->reject();
        return;
    }
    // A modal form hidden without its loop ended is shown again to be closed as a clerk would.
    if (!w->isVisible() && w == QApplication::activeModalWidget())
        w->show();
    QWidget* foco = w->focusWidget() ? w->focusWidget() : w;
    QTest::keyClick(foco, Qt::Key_Escape);
    QApplication::processEvents();
    for (const char* sair : {"B_Sair", "b_Sair", "btnSair", "B_Cancela"})
        if (p && p->isVisible())
            if (auto* b = p->findChild<QAbstractButton*>(QLatin1String(sair)); b && b->isVisible() && b->isEnabled()) {
                QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
                QApplication::processEvents();
            }
    if (p && p->isVisible())
        p->close();
    QApplication::processEvents();
    // A window of the platform (no loop of the module's) is simply hidden.
    if (p && p->isVisible() && !ehFormDoModulo(p))
        p->hide();
}

} // namespace

QString KindName(Kind k)
{
    switch (k) {
    case Kind::Nothing: return QStringLiteral("nothing shown");
    case Kind::Message: return QStringLiteral("message");
    case Kind::Question: return QStringLiteral("question answered");
    case Kind::Form: return QStringLiteral("form opened");
    case Kind::Dialog: return QStringLiteral("file or printer dialog cancelled");
    case Kind::Error: return QStringLiteral("error");
    case Kind::Refusal: return QStringLiteral("refusal");
    case Kind::LeftOpen: return QStringLiteral("window left open");
    case Kind::Stuck: return QStringLiteral("window stuck");
    case Kind::Closed: return QStringLiteral("closed its window");
    }
    return {};
}

QString WindowText(QWidget* w)
{
    if (auto* box = qobject_cast<QMessageBox*>(w))
        return box->text();
    QStringList t;
    for (auto* l : w->findChildren<QLabel*>())
        if (l->isVisible() && !l->text().isEmpty())
            t << l->text();
    for (auto* e : w->findChildren<QPlainTextEdit*>())
        if (e->isVisible())
            t << e->toPlainText();
    for (auto* e : w->findChildren<QTextEdit*>())
        if (e->isVisible())
            t << e->toPlainText();
    return t.join(QLatin1Char(' ')).simplified();
}

QList<QPair<QString, QPointer<QWidget>>> Pressable(QWidget* window)
{
    QList<QPair<QString, QPointer<QWidget>>> out;
    QList<QAbstractButton*> botoes;
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>()) {
        if (b->window() != window || !b->isVisible() || !b->isEnabled())
            continue;
        if (!qobject_cast<QPushButton*>(b) && !qobject_cast<QToolButton*>(b))
            continue;
        // The inner arrows of tab bars and scroll areas, and the buttons of the platform's own
        // parts (a combo box's arrow, a spin box's steps), are not the form's controls.
        if (qobject_cast<QTabBar*>(b->parentWidget()) || b->objectName().startsWith(QLatin1String("qt_")))
            continue;
        botoes << b;
    }
    // In reading order: top to bottom, left to right, as the clerk sees them.
    std::stable_sort(botoes.begin(), botoes.end(), [window](QAbstractButton* a, QAbstractButton* b) {
        const QPoint pa = a->mapTo(window, QPoint(0, 0)), pb = b->mapTo(window, QPoint(0, 0));
        return pa.y() / 8 != pb.y() / 8 ? pa.y() < pb.y() : pa.x() < pb.x();
    });
    QMap<QString, int> vistos;
    for (QAbstractButton* b : botoes) {
        QString nome = nomeDe(b);
        if (const int n = vistos[nome]++; n > 0)
            nome += QStringLiteral("#%1").arg(n + 1);
        out << qMakePair(nome, QPointer<QWidget>(b));
    }
    return out;
}

Sweeper::Sweeper(QList<Answer> answers, QList<Accepted> unfinished, QList<Accepted> pending, QList<Accepted> errors)
    : answers_(std::move(answers)), unfinished_(std::move(unfinished)), pending_(std::move(pending)), errors_(std::move(errors))
{
}

void Sweeper::Sweep(QWidget* window, const QString& view, int depth, const QStringList& last, const QStringList& skip,
                    const std::function<QWidget*()>& reopen)
{
    QPointer<QWidget> janela(window);
    formsSeen_.insert(view);
    QSet<QString> feitos;
    // The window up (opened again when a press closed it); false when it cannot be.
    auto aberta = [&]() {
        if (janela && janela->isVisible())
            return true;
        if (reopen)
            janela = reopen();
        return janela && janela->isVisible();
    };
    // Presses, once each, the controls shown now that were not pressed yet.
    auto passada = [&](bool ultimos) {
        QStringList ordem;
        for (const auto& [nome, b] : Pressable(janela))
            if (!feitos.contains(nome) && !skip.contains(nome) && (ultimos || !last.contains(nome)))
                ordem << nome;
        for (const QString& nome : ordem) {
            if (!aberta())
                return false;
            QPointer<QWidget> botao;
            for (const auto& [n, b] : Pressable(janela))
                if (n == nome)
                    botao = b;
            if (!botao)
                continue;  // hidden or disabled by an earlier press
            feitos.insert(nome);
            QPointer<QWidget> dono = janela;
            Press(view, nome, depth, [botao] {
                if (botao)
                    QTest::mouseClick(botao, Qt::LeftButton, {}, botao->rect().center());
            });
            if (!dono || !dono->isVisible())
                outcomes_ << Outcome{view, nome, Kind::Closed, QString()};
        }
        return true;
    };
    // The context menus of the grids and lists shown now, each once.
    QSet<QString> menus;
    auto menusVistos = [&] {
        if (aberta())
            SweepMenus(janela, view, depth, menus);
    };
    if (!passada(false))
        return;
    menusVistos();
    // Each page of the window's page controls shows its own buttons: the clerk clicks its tab.
    QStringList paginas;
    for (QTabWidget* t : janela->findChildren<QTabWidget*>())
        if (t->window() == janela && !t->objectName().isEmpty())
            paginas << t->objectName();
    for (const QString& nome : paginas) {
        for (int i = 0;; ++i) {
            if (!aberta())
                return;
            auto* t = janela->findChild<QTabWidget*>(nome);
            if (!t || i >= t->count())
                break;
            if (!t->isVisible() || !t->isTabVisible(i) || !t->isTabEnabled(i))
                continue;
            // Changing the page may ask or tell something: under the guard like any press.
            QPointer<QTabBar> barra(t->tabBar());
            const QRect aba = barra->tabRect(i);
            Press(view, QStringLiteral("tab \"%1\"").arg(semAtalho(t->tabText(i))), depth, [barra, aba] {
                if (barra)
                    QTest::mouseClick(barra, Qt::LeftButton, {}, aba.center());
            });
            if (!passada(false))
                return;
            menusVistos();
        }
    }
    if (aberta())
        SweepShortcuts(janela, view, depth);
    if (aberta())
        passada(true);
}

void Sweeper::SweepShortcuts(QWidget* window, const QString& view, int depth)
{
    QPointer<QWidget> janela(window);
    // The items of the window's own menus that its grids' context menus did not show, by their
    // keys; "Sair" and the keys that close the window (Esc, Alt+F4) are its own button's,
    // pressed last.
    const QSet<QString> vistos = menuCaptions_.value(view);
    QMap<QString, QString> teclas;
    for (QObject* o : window->findChildren<QObject*>()) {
        if (!o->inherits("korvel::ui::TMenuItem"))
            continue;
        QObject* menu = o->parent();
        while (menu && menu->inherits("korvel::ui::TMenuItem"))
            menu = menu->parent();
        if (!menu || !menu->inherits("korvel::ui::TMenu") || menu->parent() != window)
            continue;
        const QString tecla = o->property("korvelAtalho").toString();
        const QString legenda = semAtalho(o->property("korvelLegenda").toString());
        if (tecla.isEmpty() || legenda == QLatin1String("Sair") || tecla == QLatin1String("Esc") || tecla == QLatin1String("Alt+F4")
            || vistos.contains(legenda))
            continue;
        if (!teclas.contains(tecla))
            teclas.insert(tecla, legenda);
    }
    for (auto it = teclas.begin(); it != teclas.end(); ++it) {
        if (!janela || !janela->isVisible())
            return;
        const QKeySequence seq(it.key());
        if (seq.isEmpty())
            continue;
        ++keys_;
        const QString controle = QStringLiteral("key %1 (\"%2\")").arg(it.key(), it.value());
        Press(view, controle, depth, [janela, seq] {
            if (janela)
                QTest::keySequence(janela->focusWidget() ? janela->focusWidget() : janela.data(), seq);
        });
        if (!janela || !janela->isVisible()) {
            outcomes_ << Outcome{view, controle, Kind::Closed, QString()};
            return;
        }
    }
}

namespace {

// The grid or list a view belongs to, named by its nearest named ancestor in the window.
QString nomeDaGrade(QWidget* v, QWidget* window)
{
    for (QWidget* w = v; w && w != window; w = w->parentWidget())
        if (!w->objectName().isEmpty() && !w->objectName().startsWith(QLatin1String("qt_")))
            return w->objectName();
    return QString::fromLatin1(v->metaObject()->className());
}

// A right click on the view's first row (its middle when it has none): the press selects the
// row, the context event asks for its menu.
void botaoDireito(QAbstractItemView* v)
{
    QWidget* vp = v->viewport();
    QPoint p = vp->rect().center();
    if (QAbstractItemModel* m = v->model(); m && m->rowCount() > 0 && m->columnCount() > 0) {
        for (int c = 0; c < m->columnCount(); ++c) {
            const QRect r = v->visualRect(m->index(0, c));
            if (r.isValid() && vp->rect().contains(r.center())) {
                p = r.center();
                break;
            }
        }
    }
    QTest::mousePress(vp, Qt::RightButton, {}, p);
    QTest::mouseRelease(vp, Qt::RightButton, {}, p);
    QContextMenuEvent e(QContextMenuEvent::Mouse, p, vp->mapToGlobal(p));
    QApplication::sendEvent(vp, &e);
}

// A right click in the middle of any other control that has a menu of its own (an edit's, a
// label's): its own menu, not the edit's standard one.
void botaoDireito(QWidget* w)
{
    if (auto* v = qobject_cast<QAbstractItemView*>(w))
        return botaoDireito(v);
    const QPoint p = w->rect().center();
    QTest::mousePress(w, Qt::RightButton, {}, p);
    QTest::mouseRelease(w, Qt::RightButton, {}, p);
    QContextMenuEvent e(QContextMenuEvent::Mouse, p, w->mapToGlobal(p));
    QApplication::sendEvent(w, &e);
}

// The items of a shown menu a clerk can choose: visible, not separators, not submenus.
QList<QAction*> itensDoMenu(QMenu* m)
{
    QList<QAction*> out;
    for (QAction* a : m->actions())
        if (a->isVisible() && !a->isSeparator() && !a->menu())
            out << a;
    return out;
}

// The module's own context menu up now (not an edit's standard one).
QMenu* menuAberto()
{
    auto* m = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    return m && m->isVisible() && m->objectName() != QLatin1String("qt_edit_menu") ? m : nullptr;
}

} // namespace

void Sweeper::SweepMenus(QWidget* window, const QString& view, int depth, QSet<QString>& done)
{
    QPointer<QWidget> janela(window);
    // The grids and lists, and every other control given a menu of its own.
    QList<QPair<QString, QPointer<QWidget>>> grades;
    for (QWidget* v : window->findChildren<QWidget*>()) {
        const bool lista = qobject_cast<QAbstractItemView*>(v) != nullptr;
        const korvel::ui::TControl* c = lista ? nullptr : korvel::ui::ControlOf(v);
        if (!lista && !(c && c->Widget() == v && c->PopupMenu()))
            continue;
        if (v->window() == window && v->isVisible() && v->isEnabled() && !qobject_cast<QMenu*>(v->parentWidget())) {
            const QString nome = nomeDaGrade(v, window);
            if (!done.contains(nome)) {
                done.insert(nome);
                grades << qMakePair(nome, QPointer<QWidget>(v));
            }
        }
    }
    for (const auto& [nome, grade] : grades) {
        if (!janela || !janela->isVisible() || !grade || !grade->isVisible())
            continue;
        // First the menu is opened and read, then closed; each enabled item is then chosen from a
        // menu opened again, the choice made from a timer of its own once the menu is up.
        QStringList itens;
        QSet<QString>& vistosNoMenu = menuCaptions_[view];
        bool veio = false;
        auto escolhe = [&itens, &veio, &vistosNoMenu](int indice) {
            auto* t = new QTimer;
            t->setInterval(1);   // the choice made as soon as the menu is up
            QObject::connect(t, &QTimer::timeout, [t, indice, &itens, &veio, &vistosNoMenu] {
                QMenu* m = menuAberto();
                if (!m)
                    return;
                t->stop();
                t->deleteLater();
                veio = true;
                const QList<QAction*> lista = itensDoMenu(m);
                if (indice < 0) {
                    for (QAction* a : lista)
                        itens << (a->isEnabled() ? QString() : QStringLiteral("-")) + semAtalho(a->text().section(QLatin1Char('\t'), 0, 0));
                    for (QAction* a : m->actions())
                        vistosNoMenu << semAtalho(a->text().section(QLatin1Char('\t'), 0, 0));
                    m->close();
                    return;
                }
                if (indice >= lista.size() || !lista[indice]->isEnabled()) {
                    m->close();
                    return;
                }
                QTest::mouseClick(m, Qt::LeftButton, {}, m->actionGeometry(lista[indice]).center());
            });
            t->start();
            return QPointer<QTimer>(t);
        };
        // A menu that never came leaves no chooser behind to act on the next one.
        QPointer<QTimer> escolhendo;
        Press(view, QStringLiteral("menu of %1").arg(nome), 0, [&] {
            escolhendo = escolhe(-1);
            if (grade)
                botaoDireito(grade);
        });
        delete escolhendo.data();
        if (!veio)
            continue;
        ++menus_;
        for (int i = 0; i < itens.size(); ++i) {
            // Disabled items are not pressed; "Sair" is the window's own button's, pressed last.
            if (itens[i].startsWith(QLatin1Char('-')) || itens[i] == QLatin1String("Sair"))
                continue;
            if (!janela || !janela->isVisible() || !grade || !grade->isVisible())
                break;
            ++menuItems_;
            const QString controle = QStringLiteral("menu %1: \"%2\"").arg(nome, itens[i]);
            QPointer<QWidget> dono = janela;
            Press(view, controle, depth, [&, i] {
                escolhendo = escolhe(i);
                if (grade)
                    botaoDireito(grade);
            });
            delete escolhendo.data();
            if (!dono || !dono->isVisible()) {
                outcomes_ << Outcome{view, controle, Kind::Closed, QString()};
                return;
            }
        }
    }
}

void Sweeper::Press(const QString& window, const QString& control, int depth, const std::function<void()>& press)
{
    ++pressed_;
    QList<QPointer<QWidget>> antes;
    for (QWidget* w : janelasVisiveis())
        antes << w;
    const QPointer<QWidget> modalAntes(QApplication::activeModalWidget());
    QList<Outcome> found;
    QPointer<QWidget> vista;
    QElapsedTimer desde;
    bool ocupado = false;
    QElapsedTimer relogio;
    relogio.start();
    // A window the press opened modal runs its own event loop, one level below this one; its
    // showing (and a request to the manager it makes, which pumps events without a loop of its
    // own) runs before that loop starts.
    const int nivel = QThread::currentThread()->loopLevel();
    QTimer guarda;
    // Looked at every millisecond: a window is gone through as soon as it is up, the sweep's
    // ~500 windows no longer waiting out a coarser tick each (what a press gives is the same).
    guarda.setInterval(1);
    QObject::connect(&guarda, &QTimer::timeout, [&] {
        if (ocupado)
            return;
        QWidget* w = janelaNova(antes, modalAntes);
        if (!w && relogio.elapsed() > pressLimitMs) {
            // The watchdog: a press that waits this long in a window the sweep did not see
            // has that window closed and counted.
            QWidget* m = QApplication::activeModalWidget();
            const bool jaVisivel = std::any_of(antes.begin(), antes.end(), [m](const QPointer<QWidget>& p) { return p == m; });
            std::fprintf(stderr, "sweep: %s / %s waits for %lld ms; modal window: %s (visible %d, modal before %d, up before %d)\n",
                         qPrintable(window), qPrintable(control), static_cast<long long>(relogio.elapsed()), m ? qPrintable(nomeDe(m)) : "none",
                         m ? int(m->isVisible()) : -1, int(m && m == modalAntes.data()), int(jaVisivel));
            if (m) {
                found << Outcome{window, control, Kind::Stuck, nomeDe(m) + QStringLiteral(" (not seen as new)")};
                fecha(m);
            }
            relogio.restart();
            return;
        }
        if (!w)
            return;
        // The module waits for the manager under the wait pointer: its window is gone through
        // once the answer is in, as a clerk waits for it.
        if (const QCursor* c = QApplication::overrideCursor(); c && c->shape() == Qt::WaitCursor) {
            vista = nullptr;
            return;
        }
        // A window is gone through once what its showing started has ended: seen again from
        // within its own loop, or (a window without a loop of its own) once up a little while.
        if (w != vista) {
            vista = w;
            desde.start();
            return;
        }
        if (QThread::currentThread()->loopLevel() <= nivel && desde.elapsed() < 40)
            return;
        vista = nullptr;
        ocupado = true;
        handleWindow(w, window, control, depth, found);
        ocupado = false;
    });
    guarda.start();
    static const bool rastro = qEnvironmentVariableIsSet("KORVEL_SWEEP_TRACE");
    if (rastro)
        std::fprintf(stderr, "sweep: %s / %s ...\n", qPrintable(window), qPrintable(control));
    press();
    if (rastro)
        std::fprintf(stderr, "sweep: %s / %s %lld ms\n", qPrintable(window), qPrintable(control), static_cast<long long>(relogio.elapsed()));
    // What the press left behind once it returned: windows shown without a loop of their own.
    QApplication::processEvents();
    guarda.stop();
    for (int i = 0; i < 5; ++i) {
        QWidget* w = janelaNova(antes, modalAntes);
        if (!w)
            break;
        if (ehFormDoModulo(w) || qobject_cast<QMessageBox*>(w))
            found << Outcome{window, control, Kind::LeftOpen, nomeDe(w) + QStringLiteral(": ") + WindowText(w).left(200)};
        // Closing it may ask or fail in turn: under a guard of its own.
        QPointer<QWidget> p(w);
        Press(nomeDe(w), QStringLiteral("(Esc)"), 0, [p] {
            if (p)
                fecha(p);
        });
        if (p && p->isVisible())
            p->hide();
    }
    if (found.isEmpty())
        found << Outcome{window, control, Kind::Nothing, QString()};
    if (rastro)
        for (const Outcome& o : found)
            std::fprintf(stderr, "sweep:   -> %s: %s\n", qPrintable(KindName(o.kind)), qPrintable(o.text.left(160)));
    outcomes_ << found;
}

void Sweeper::handleWindow(QWidget* w, const QString& window, const QString& control, int depth, QList<Outcome>& found)
{
    QPointer<QWidget> p(w);
    const QString texto = WindowText(w);
    // A refusal is a refusal whichever window says it: a message box or the exception window.
    if (texto.contains(kNaoDisponivel) || texto.contains(kFaltaDesenvolver)) {
        found << Outcome{window, control, Kind::Refusal, texto.left(300)};
        fecha(w);
        return;
    }
    if (auto* box = qobject_cast<QMessageBox*>(w)) {
        Kind kind = box->icon() == QMessageBox::Critical ? Kind::Error
                    : box->icon() == QMessageBox::Question ? Kind::Question : Kind::Message;
        QStringList botoes;
        for (QAbstractButton* b : box->buttons())
            botoes << semAtalho(b->text());
        QString resposta;
        for (const Answer& a : answers_)
            if (texto.contains(a.fragment) && botoes.contains(a.button)) {
                resposta = a.button;
                break;
            }
        // Unlisted questions are answered no (or cancelled): a sweep does not confirm what it
        // was not told to.
        for (const char* padrao : {"Não", "Cancelar", "Cancel", "OK", "Ok", "Sim"})
            if (resposta.isEmpty() && botoes.contains(QString::fromUtf8(padrao)))
                resposta = QString::fromUtf8(padrao);
        if (kind == Kind::Question)
            found << Outcome{window, control, kind, texto.left(200) + QStringLiteral(" -> ") + resposta};
        else
            found << Outcome{window, control, kind, texto.left(300)};
        for (QAbstractButton* b : box->buttons())
            if (semAtalho(b->text()) == resposta) {
                QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
                break;
            }
        QApplication::processEvents();
        if (p && p->isVisible())
            fecha(p);
        return;
    }
    if (w->objectName() == QLatin1String("F_Erro")) {
        found << Outcome{window, control, Kind::Error, QStringLiteral("exception window: ") + texto.left(300)};
        fecha(w);
        return;
    }
    if (!ehFormDoModulo(w)) {
        found << Outcome{window, control, Kind::Dialog, QString::fromLatin1(w->metaObject()->className()) + QStringLiteral(" ") + w->windowTitle()};
        if (auto* d = qobject_cast<QDialog*>(w))
            d->reject();
        else
            fecha(w);
        return;
    }
    QString nome = nomeDe(w);
    // The manager is one form of many views: each is named by its shown tab.
    if (auto* paginas = w->findChild<QTabWidget*>(QStringLiteral("PageControl1")); paginas && nome == QLatin1String("F_eDoc"))
        nome += QLatin1Char(':') + semAtalho(paginas->tabText(paginas->currentIndex()));
    found << Outcome{window, control, Kind::Form, nome};
    if (!formsSeen_.contains(nome) && onNewForm)
        onNewForm(w, nome);
    formsSeen_.insert(nome);
    if (depth > 0)
        // What leaves the record shown (a new one, its deletion) or the form comes last, so that
        // the other buttons act on the document the form was opened on.
        Sweep(w, nome, depth - 1, {QStringLiteral("B_Novo"), QStringLiteral("B_Exclui"), QStringLiteral("B_Sair"), QStringLiteral("b_Sair"),
                                   QStringLiteral("btnSair"), QStringLiteral("B_OK"), QStringLiteral("B_Cancela"), QStringLiteral("B_Cancelar")});
    // Its closing may ask (changes not saved): answered under a guard of its own.
    if (p && p->isVisible())
        Press(nome, QStringLiteral("(Esc)"), 0, [p] {
            if (p)
                fecha(p);
        });
    // Its loop ends once this handler returns; one that does not is the watchdog's.
}

namespace {
// An entry's control is a name, or a pattern with "*" (a menu item of whichever grid).
bool controlMatches(const QString& entry, const QString& control)
{
    if (!entry.contains(QLatin1Char('*')))
        return entry == control;
    return QRegularExpression(QRegularExpression::wildcardToRegularExpression(entry, QRegularExpression::UnanchoredWildcardConversion)
                                  .prepend(QLatin1Char('^'))
                                  .append(QLatin1Char('$')))
        .match(control)
        .hasMatch();
}
} // namespace

bool Sweeper::accepted(const QList<Accepted>& list, const Outcome& o, QSet<int>* used) const
{
    for (int i = 0; i < list.size(); ++i)
        if (o.window == list[i].window && controlMatches(list[i].control, o.control) && o.text.contains(list[i].text)) {
            used->insert(i);
            return true;
        }
    return false;
}

QStringList Sweeper::Failures(int from) const
{
    QStringList out;
    for (const Outcome& o : outcomes_.mid(from)) {
        const QString linha = QStringLiteral("%1 / %2: %3: %4").arg(o.window, o.control, KindName(o.kind), o.text);
        switch (o.kind) {
        case Kind::Refusal:
            if (!accepted(unfinished_, o, &unfinishedUsed_) && !accepted(pending_, o, &pendingUsed_))
                out << linha;
            break;
        case Kind::Error:
            if (!accepted(errors_, o, &errorsUsed_))
                out << linha;
            break;
        case Kind::LeftOpen:
        case Kind::Stuck:
            out << linha;
            break;
        default: break;
        }
    }
    return out;
}

QStringList Sweeper::UnusedEntries() const
{
    Failures();
    QStringList out;
    auto nao = [&out](const QList<Accepted>& l, const QSet<int>& used, const char* lista) {
        for (int i = 0; i < l.size(); ++i)
            if (!used.contains(i))
                out << QStringLiteral("%1: %2 / %3 (%4)").arg(QLatin1String(lista), l[i].window, l[i].control, l[i].reason);
    };
    nao(unfinished_, unfinishedUsed_, "unfinished");
    nao(pending_, pendingUsed_, "pending");
    nao(errors_, errorsUsed_, "errors");
    return out;
}

QStringList Sweeper::Figures() const
{
    QMap<QString, int> porTipo;
    for (const Outcome& o : outcomes_)
        ++porTipo[KindName(o.kind)];
    QStringList out;
    out << QStringLiteral("forms opened: %1").arg(formsSeen_.size());
    out << QStringLiteral("controls pressed: %1").arg(pressed_);
    out << QStringLiteral("context menus opened: %1, their items pressed: %2").arg(menus_).arg(menuItems_);
    out << QStringLiteral("keys of menu items no context menu showed, pressed: %1").arg(keys_);
    for (auto it = porTipo.begin(); it != porTipo.end(); ++it)
        out << QStringLiteral("  %1: %2").arg(it.key()).arg(it.value());
    return out;
}

} // namespace korvel::test::varredura
