// One clerk's workstation for the load test of a server database: the module started as
// korvel-host starts it, its windows driven offscreen with key and mouse events, for a bounded time.
//
//   load_clerk --db URI --seconds S [--import N,N,...] [--close N,N,...] [--send ID,ID,...] [--pay N,N,...] [--generate N,N,...] [--first K]
//
// In turn it imports the collected NF-e of the numbers given from the list's import tab (the
// mapping form filled with the clerk's part and "Grava"), and closes the open invoices given from
// their form ("Fechar Nota"), from the line it reads once it has said READY until its time is over
// or nothing is left to do. It sends the outgoing NF-e of the ids given to the e-document manager
// from the manager's window ("Envia"), opened as the enterprise system's menu opens it, and pays
// the first title of the invoices of the numbers given (a payment modality added to it), and
// generates the payable titles of the invoices of the numbers given.
// Each operation is one line on standard output:
//
//   OP kind number ms outcome [text]
//
// outcome: OK (done), GONE (not there to do any more: another clerk did it), MSG (a message of the
// module ended it; text), ERR code (the error window, or the manager's progress, showed a database
// error; its ORA- code and text). At the end: "DONE n".
#include "host/host_session.h"
#include "host/openers.h"
#include "platform/oracle/c_api.h"
#include "platform/oracle/engine.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDateTime>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QThread>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <functional>
#include <iostream>
#include <string>
#include <map>

namespace {

QWidget* modalWindow()
{
    QWidget* w = QApplication::activeModalWidget();
    return w && w->isVisible() ? w : nullptr;
}

QWidget* topLevel(const char* name)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String(name))
            return w;
    return nullptr;
}

void pumpEvents(int ms)
{
    QElapsedTimer t;
    t.start();
    do
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    while (t.elapsed() < ms);
}

void say(const QString& line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

template <typename T = QWidget>
T* child(QWidget* w, const char* name)
{
    return w ? w->findChild<T*>(QString::fromLatin1(name)) : nullptr;
}

QStringList column(QTableView* t, const QString& title)
{
    QStringList out;
    QAbstractItemModel* m = t ? t->model() : nullptr;
    for (int c = 0; m && c < m->columnCount(); ++c)
        if (m->headerData(c, Qt::Horizontal).toString() == title)
            for (int r = 0; r < m->rowCount(); ++r)
                out << m->index(r, c).data().toString();
    return out;
}

int columnIndex(QTableView* t, const QString& title)
{
    for (int c = 0; t && c < t->model()->columnCount(); ++c)
        if (t->model()->headerData(c, Qt::Horizontal).toString() == title)
            return c;
    return -1;
}

void click(QWidget* w)
{
    if (w && w->isVisible() && w->isEnabled())
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
}

void clickCell(QTableView* t, int row, int col)
{
    QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, t->visualRect(t->model()->index(row, col)).center());
}

void openTab(QWidget* w, const char* pages, const QString& title)
{
    auto* p = child<QTabWidget>(w, pages);
    for (int i = 0; p && i < p->count(); ++i)
        if (p->tabText(i).remove(QLatin1Char('&')) == title)
            QTest::mouseClick(p->tabBar(), Qt::LeftButton, {}, p->tabBar()->tabRect(i).center());
}

void typeInto(QWidget* e, const QString& text)
{
    e->setFocus();
    QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(e, text);
    QTest::keyClick(e, Qt::Key_Tab);
}

QWidget* focusOf(QWidget* w)
{
    QWidget* f = w->focusWidget();
    return f ? f : w;
}

void leave(QWidget* w)
{
    QTest::keyClick(focusOf(w), Qt::Key_Escape);
    if (modalWindow() == w)
        w->close();
}

// What one operation met: the texts of the messages and error windows, in order.
struct Seen {
    QStringList messages;
    QStringList errors;
    QString status;
    bool saved = false;
};

class Clerk {
public:
    enum class Mode { Import, Close, Send, Pay, Generate };

    Clerk(oracle::Session* s) : session_(s)
    {
        // The error window shows the message table's text; its code is the row it came from.
        auto st = s->prepare(QStringLiteral("SELECT CODIGO_ERRO, MENSAGEM FROM KORVEL.MENSAGEM_ERRO"));
        st->execute();
        while (st->next())
            codes_[st->value(1).AsString().simplified()] = int(st->value(0).AsInteger());
    }

    QWidget* list() const { return topLevel("F_Nota_Entrada_Novo"); }

    // Every modal window is answered in its own turn of a chain of single-shot timers: the next
    // turn is armed before a window is handled, so that what the window opens is handled too.
    void watch()
    {
        QTimer::singleShot(10, qApp, [this] {
            watch();
            // The module keeps some windows for the next time (the error window, the invoice's
            // form): one hidden since is a new one when it shows again.
            handled_.removeIf([](const QPointer<QWidget>& h) { return !h || !h->isVisible(); });
            QWidget* w = modalWindow();
            if (!w || handled_.contains(QPointer<QWidget>(w)))
                return;
            handled_ << w;
            handle(w);
        });
    }

    QString importDocument(const QString& number)
    {
        QWidget* l = list();
        auto* tabs = child<QTabWidget>(l, "pgPrincipal");
        QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(1).center());
        QTableView* t = child<QWidget>(l, "grd_ImportacaoXml")->findChild<QTableView*>();
        typeInto(child<QLineEdit>(l, "edtEmissaoInicial"), QDate::currentDate().addDays(-7).toString(QStringLiteral("ddMMyyyy")));
        click(child<QWidget>(l, "btnLocaliza"));
        const int row = int(column(t, QStringLiteral("Documento")).indexOf(number));
        QString outcome = QStringLiteral("GONE");
        if (row >= 0) {
            clickCell(t, row, 3);
            clickCell(t, row, 0);
            seen_ = {};
            mode_ = Mode::Import;
            click(child<QWidget>(l, "b_importa_nota"));
            pumpEvents(20);
            // The list's own checks before the mapping form (a document another clerk's import
            // saved meanwhile among them) answer in its result pane, with no window of their own.
            if (auto* pane = child<QTextEdit>(l, "redtResultado"); pane && !seen_.saved) {
                const QString text = pane->toPlainText().simplified();
                if (!text.isEmpty())
                    seen_.messages << text;
            }
            outcome = outcomeOf(seen_.saved);
        }
        QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(0).center());
        return outcome;
    }

    QString closeInvoice(const QString& number)
    {
        QWidget* l = list();
        click(child<QWidget>(l, "btnLocaliza"));
        QTableView* t = child<QWidget>(l, "grd_NotasEntrada")->findChild<QTableView*>();
        const int row = int(column(t, QStringLiteral("Documento")).indexOf(number));
        if (row < 0)
            return QStringLiteral("GONE");
        seen_ = {};
        mode_ = Mode::Close;
        const QPoint p = t->visualRect(t->model()->index(row, 5)).center();
        QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, p);
        QTest::mouseDClick(t->viewport(), Qt::LeftButton, {}, p);
        pumpEvents(20);
        // A closing that found warnings or divergences is saved too, in that state (the module
        // shows the divergences first).
        const bool done = seen_.status == QLatin1String("FECHADA") || seen_.status == QLatin1String("AVISOS")
                          || seen_.status.startsWith(QLatin1String("ADVERT")) || seen_.status.startsWith(QLatin1String("DIVERG"));
        if (!done && !seen_.status.isEmpty())
            seen_.messages << seen_.status;
        return outcomeOf(done);
    }

    // The payment of the invoice's first title: the invoice opened from the list, its financial
    // tab, the title changed ("Modifica"), a payment modality added on the title's modality tab (a
    // credit into the supplier's Banco do Brasil account) and saved, the title saved. Done when
    // the modality window saved without a warning.
    QString payTitle(const QString& number)
    {
        if (!openFromList(number, Mode::Pay))
            return QStringLiteral("GONE");
        return outcomeOf(seen_.status == QLatin1String("PAGO"));
    }

    // The invoice of that number opened from the list with a double click, the clerk's steps of
    // the mode run on the windows it brings; false when the list no longer shows it or nothing
    // came of the opening.
    bool openFromList(const QString& number, Mode mode)
    {
        QWidget* l = list();
        click(child<QWidget>(l, "btnLocaliza"));
        QTableView* t = child<QWidget>(l, "grd_NotasEntrada")->findChild<QTableView*>();
        const int row = int(column(t, QStringLiteral("Documento")).indexOf(number));
        if (row < 0)
            return false;
        seen_ = {};
        mode_ = mode;
        const QPoint p = t->visualRect(t->model()->index(row, 5)).center();
        QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, p);
        QTest::mouseDClick(t->viewport(), Qt::LeftButton, {}, p);
        pumpEvents(20);
        return !(seen_.status.isEmpty() && seen_.messages.isEmpty() && seen_.errors.isEmpty());
    }

    // The generation of the invoice's payable titles: the invoice opened from the list, its
    // financial tab, "Adiciona" on its titles, the title the payables form proposes saved. Done
    // when the proposed title saved without a warning.
    QString generateTitles(const QString& number)
    {
        if (!openFromList(number, Mode::Generate))
            return QStringLiteral("GONE");
        // "Adiciona" pressed and no title proposed: nothing was left of the invoice to generate.
        if (seen_.status == QLatin1String("ADICIONA") && seen_.messages.isEmpty() && seen_.errors.isEmpty())
            return QStringLiteral("NONE");
        return outcomeOf(seen_.status == QLatin1String("GERADO"));
    }

    // The manager on the NF-e of that id, opened as the enterprise system's menu opens it, its
    // "Envia" pressed; done when its progress tells the document authorised.
    QString sendDocument(korvel_ora_session* handle, host::Module& module, const QString& id)
    {
        const host::Opener* opener = host::FindOpener(QStringLiteral("nfe"));
        seen_ = {};
        mode_ = Mode::Send;
        sent_ = false;
        QString message;
        if (!opener || !host::Open(module.library, handle, *opener, 1, {id.toDouble()}, message))
            return QStringLiteral("MSG ") + message.simplified();
        return outcomeOf(seen_.status == QLatin1String("AUTORIZADA"));
    }

    // What the operation under way met so far: for a report of a step that did not end.
    QString seenSoFar() const
    {
        return (QStringList{seen_.status} + seen_.messages + seen_.errors).join(QStringLiteral(" | ")).simplified();
    }

private:

    QString outcomeOf(bool done) const
    {
        // A check that told the clerk why in a message box ends the save silently; the error window
        // that follows only names the document.
        const bool silentEnd = !seen_.errors.isEmpty() && seen_.errors.first().contains(QLatin1String("Operation aborted"));
        if (!seen_.errors.isEmpty() && !(silentEnd && !seen_.messages.isEmpty())) {
            const QString text = seen_.errors.first().simplified();
            const auto c = codes_.find(text);
            // A text of the database itself (the manager's progress shows it so) carries its code.
            static const QRegularExpression ora(QStringLiteral("^ORA-(\\d{5})"));
            const auto m = ora.match(text);
            const int code = c != codes_.end() ? c->second : m.hasMatch() ? m.captured(1).toInt() : -1;
            QString out = QStringLiteral("ERR %1 %2").arg(code).arg(text);
            if (!seen_.messages.isEmpty())
                out += QStringLiteral(" | ") + seen_.messages.join(QStringLiteral(" | ")).simplified();
            return out;
        }
        if (done)
            return seen_.status.isEmpty() ? QStringLiteral("OK") : QStringLiteral("OK ") + seen_.status;
        return QStringLiteral("MSG ") + seen_.messages.join(QStringLiteral(" | ")).simplified();
    }

    void handle(QWidget* w)
    {
        const QString name = w->objectName();
        if (auto* text = w->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
            seen_.messages << text->text();
            if (text->text().contains(QLatin1String("Importados com sucesso")))
                seen_.saved = true;
            // A window left after a refused save asks whether to save again: the clerk does not (nor
            // after the invoice's row was found held by another: she tries again later).
            if ((mode_ == Mode::Pay || mode_ == Mode::Generate || !seen_.errors.isEmpty()) && text->text().contains(QLatin1String("Deseja gravar o registro?")))
                answer(w, QStringLiteral("Não"));
            else
                answerYes(w);
        } else if (name == QLatin1String("F_Erro")) {
            QWidget* memo = child<QWidget>(w, "Memo1");
            QString t = memo ? memo->property("plainText").toString() : QString();
            seen_.errors << t;
            click(child<QWidget>(w, "SpeedButton1"));
            if (modalWindow() == w)
                w->close();
            // The module shows the same error window again for the next error, at times before a
            // turn saw it hidden: it is answered again whenever it is up.
            handled_.removeAll(QPointer<QWidget>(w));
        } else if (name == QLatin1String("F_eDoc") && mode_ == Mode::Send && sent_) {
            // Still there after the send (its close met an error the clerk was shown): Esc again.
            handled_.removeAll(QPointer<QWidget>(w));
            leave(w);
        } else if (name == QLatin1String("F_eDoc") && mode_ == Mode::Send) {
            // The window is the clerk's once its own loop runs: while its show still waits for the
            // manager's answers it is looked at again in a later turn.
            if (QThread::currentThread()->loopLevel() == 0) {
                handled_.removeAll(QPointer<QWidget>(w));
                return;
            }
            click(child<QWidget>(w, "btnEnvia"));
            sent_ = true;
            // Its progress tells how the send ended: authorised, or the database's refusal in red.
            if (auto* progress = child<QTextEdit>(w, "RichProgresso")) {
                const QString text = progress->toPlainText();
                static const QRegularExpression ora(QStringLiteral("ORA-\\d{5}.*"));
                if (text.contains(QLatin1String("Autorizado o uso da NF-e")))
                    seen_.status = QStringLiteral("AUTORIZADA");
                else if (const auto m = ora.match(text); m.hasMatch())
                    seen_.errors << m.captured(0);
                else if (!text.trimmed().isEmpty())
                    seen_.messages << text.trimmed().section(QLatin1Char('\n'), -1);
            }
            // Looked at again in a later turn: closed by then, or Esc once more.
            handled_.removeAll(QPointer<QWidget>(w));
            leave(w);
        } else if (name.startsWith(QLatin1String("F_Nota_Entrada_DE_PARA"))) {
            fillMapping(w);
        } else if (name == QLatin1String("F_Nota_Entrada_Detalhe_Novo") && mode_ == Mode::Pay) {
            openTab(w, "PageControl1", QStringLiteral("Financeiro"));
            QTableView* titles = child<QWidget>(w, "grd_Titulo_Pagar") ? child<QWidget>(w, "grd_Titulo_Pagar")->findChild<QTableView*>() : nullptr;
            if (titles && titles->model()->rowCount() > 0) {
                clickCell(titles, 0, 2);
                click(child<QWidget>(w, "b_modifica_vencimento"));
            }
            leave(w);
        } else if (name == QLatin1String("F_Nota_Entrada_Detalhe_Novo") && mode_ == Mode::Generate) {
            openTab(w, "PageControl1", QStringLiteral("Financeiro"));
            QWidget* add = child<QWidget>(w, "b_add_vencimento");
            // With the cost system in use the titles wait for the invoice's value to be distributed.
            QWidget* cost = child<QWidget>(w, "b_AdicionaCusto");
            if (add && !add->isEnabled() && cost && cost->isEnabled())
                click(cost);
            // Titles already on the tab: another clerk generated them, nothing is left to add.
            QWidget* grid = child<QWidget>(w, "grd_Titulo_Pagar");
            QTableView* titles = grid ? grid->findChild<QTableView*>() : nullptr;
            if (titles && titles->model() && titles->model()->rowCount() > 0)
                seen_.status = QStringLiteral("ADICIONA");
            else if (add && add->isEnabled()) {
                seen_.status = QStringLiteral("ADICIONA");
                click(add);
            } else
                seen_.messages << QStringLiteral("Adiciona disabled");
            leave(w);
        } else if (name == QLatin1String("F_Nota_Entrada_Detalhe_Custo_Novo") && mode_ == Mode::Generate) {
            // The whole value to the packaging account and the shipping cost object.
            for (const auto& [edit, code] : {std::pair{"DBEdit2", "3102"}, std::pair{"DBEdit1", "520"}})
                if (auto* e = child<QLineEdit>(w, edit)) {
                    e->setFocus();
                    QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
                    QTest::keyClicks(e, QString::fromLatin1(code));
                    QTest::keyClick(e, Qt::Key_Tab);
                }
            click(child<QWidget>(w, "B_Grava"));
            if (modalWindow() == w)
                click(child<QWidget>(w, "B_Sair"));
            if (modalWindow() == w)
                w->close();
        } else if (name == QLatin1String("F_Titulo_Pagar_Detalhe") && mode_ == Mode::Generate) {
            // The form waits on the due date: the clerk types hers over whatever it proposed.
            if (QWidget* due = w->focusWidget()) {
                QTest::keyClick(due, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(due, QDate::currentDate().addDays(30).toString(QStringLiteral("ddMMyyyy")));
                QTest::keyClick(due, Qt::Key_Tab);
            }
            const int before = int(seen_.messages.size() + seen_.errors.size());
            click(child<QWidget>(w, "B_Grava"));
            if (int(seen_.messages.size() + seen_.errors.size()) == before)
                seen_.status = QStringLiteral("GERADO");
            leave(w);
        } else if (name == QLatin1String("F_Titulo_Pagar_Detalhe") && mode_ == Mode::Pay) {
            openTab(w, "PageControl1", QStringLiteral("Modalidade Pagamento"));
            QWidget* add = child<QWidget>(w, "SpeedButton1");
            if (add && add->isEnabled()) {
                click(add);
                click(child<QWidget>(w, "B_Grava"));
            } else {
                seen_.messages << QStringLiteral("modality Adiciona disabled");
            }
            leave(w);
        } else if (name == QLatin1String("F_Titulo_Pagar_Detalhe_Modalidade") && mode_ == Mode::Pay) {
            auto* bank = child<QLineEdit>(w, "DBEdit2");
            if (bank) {
                bank->setFocus();
                QTest::keyClicks(bank, QStringLiteral("1"));
                QTest::keyClick(bank, Qt::Key_Tab);
            }
            // The bank's first way of posting: a credit into the supplier's account.
            if (auto* way = child<QComboBox>(w, "dbFormaLancamento")) {
                way->setFocus();
                QTest::keyClick(way, Qt::Key_Down);
                QTest::keyClick(way, Qt::Key_Tab);
            }
            const int before = int(seen_.messages.size() + seen_.errors.size());
            click(child<QWidget>(w, "B_Grava"));
            if (int(seen_.messages.size() + seen_.errors.size()) == before)
                seen_.status = QStringLiteral("PAGO");
            if (modalWindow() == w)
                click(child<QWidget>(w, "B_Sair"));
            if (modalWindow() == w)
                w->close();
        } else if (name == QLatin1String("F_Nota_Entrada_Detalhe_Novo")) {
            if (mode_ == Mode::Close) {
                click(child<QWidget>(w, "b_conferir_nota"));
                if (auto* e = child<QLineEdit>(w, "edtDescricaoSituacao"))
                    seen_.status = e->text();
            }
            leave(w);
        } else {
            seen_.messages << name;
            w->close();
        }
    }

    static void answer(QWidget* q, const QString& caption)
    {
        for (auto* b : q->findChildren<QAbstractButton*>())
            if (b->text().remove('&') == caption) {
                QTest::mouseClick(b, Qt::LeftButton);
                return;
            }
        q->close();
    }

    static void answerYes(QWidget* q)
    {
        for (auto* b : q->findChildren<QAbstractButton*>())
            if (b->text().remove('&') == QStringLiteral("Sim") || b->text().remove('&') == QStringLiteral("OK")) {
                QTest::mouseClick(b, Qt::LeftButton);
                return;
            }
        q->close();
    }

    // The clerk's part of the mapping form: the entry date, the category and the materials of the
    // codes the supplier never sold before (those the form could not match).
    void fillMapping(QWidget* m)
    {
        pumpEvents(50);
        auto* entry = child<QLineEdit>(m, "edt_Data");
        entry->setFocus();
        QTest::keyClicks(entry, QDate::currentDate().toString(QStringLiteral("ddMMyyyy")));
        QTest::keyClick(entry, Qt::Key_Tab);
        QWidget* category = focusOf(m);
        QTest::keyClicks(category, QStringLiteral("2"));
        QTest::keyClick(category, Qt::Key_Tab);
        pumpEvents(50);
        static const std::map<QString, QString> materials = {{QStringLiteral("BND-1120"), QStringLiteral("5302")},
                                                             {QStringLiteral("CNT-2010"), QStringLiteral("5304")}};
        QWidget* grid = child<QWidget>(m, "cxGrid1");
        QTableView* items = grid ? grid->findChild<QTableView*>() : nullptr;
        // A row given its material moves in the grid: the rows are read again after each.
        for (int typed = 0; items && typed < int(materials.size()); ++typed) {
            const QStringList codes = column(items, QStringLiteral("Código"));
            int r = 0;
            while (r < items->model()->rowCount()
                   && (!materials.count(codes.value(r)) || !items->model()->index(r, 7).data().toString().trimmed().isEmpty()))
                ++r;
            if (r == items->model()->rowCount())
                break;
            clickCell(items, r, 7);
            for (const QChar c : materials.at(codes[r]))
                QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : items, c.toLatin1());
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : items, Qt::Key_Return);
            pumpEvents(20);
        }
        click(child<QWidget>(m, "B_Grava"));
        if (modalWindow() == m)
            click(child<QWidget>(m, "B_Sair"));
        if (modalWindow() == m)
            m->close();
    }

    oracle::Session* session_;
    std::map<QString, int> codes_;
    QList<QPointer<QWidget>> handled_;
    Seen seen_;
    Mode mode_ = Mode::Import;
    bool sent_ = false;
};

// When the operation in hand began (ms since the epoch), 0 once none is: the watchdog thread
// reads it until the program's very end, after main's own variables are gone.
std::atomic<qint64> operationStarted{0};

QStringList listArg(const QStringList& args, const QString& name)
{
    const int i = int(args.indexOf(name));
    return i >= 0 && i + 1 < args.size() ? args[i + 1].split(QLatin1Char(','), Qt::SkipEmptyParts) : QStringList();
}

} // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // The installation's role password as the tests' installation sets it, unless given.
    setenv("KORVEL_ROLE_PASSWORD", "TESTE0ROLE0PASSWORD0INSTALACAO", 0);
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QStringList db = listArg(args, QStringLiteral("--db"));
    const QStringList seconds = listArg(args, QStringLiteral("--seconds"));
    if (db.size() != 1 || seconds.size() != 1) {
        std::fprintf(stderr, "usage: load_clerk --db URI --seconds S [--import N,...] [--close N,...] [--send ID,...] [--pay N,...] [--generate N,...] [--first K]\n");
        return 2;
    }
    QStringList imports = listArg(args, QStringLiteral("--import"));
    QStringList closes = listArg(args, QStringLiteral("--close"));
    QStringList sends = listArg(args, QStringLiteral("--send"));
    QStringList pays = listArg(args, QStringLiteral("--pay"));
    QStringList generates = listArg(args, QStringLiteral("--generate"));
    // The kind of operation the clerk begins with (0 import, 1 close, 2 send, 3 pay, 4 generate).
    const int first = listArg(args, QStringLiteral("--first")).value(0).toInt() % 5;

    host::Options o;
    o.database = db.first();
    o.user = QStringLiteral("ANA.SOUZA");
    o.modal = false;
    qApp->setProperty("korvelWindowsDriven", true);
    o.modulePath = QStringLiteral(KORVEL_MODULE_PATH);
    // The host's handshake, as korvel-host makes it: its session, the company, the module attached.
    QString message;
    korvel_ora_session* handle = host::OpenHostSession(o, message);
    host::Module module;
    if (!handle || !host::CheckCompany(handle, o, message) || !host::AttachModule(handle, o, module, message)) {
        say(QStringLiteral("FAILED ") + message.simplified());
        return 1;
    }
    module.Ex_F_Nota_Entrada_Novo(nullptr, false);
    Clerk clerk(oracle::sessionFromHandle(handle));
    if (!clerk.list()) {
        say(QStringLiteral("FAILED the list did not open"));
        return 1;
    }
    say(QStringLiteral("READY"));
    // Every clerk starts at once: at the line the load test sends when all are ready.
    std::string go;
    std::getline(std::cin, go);
    clerk.watch();
    // A step that a window nobody answers holds is reported with the windows shown, and the
    // program ends instead of waiting for ever.
    QElapsedTimer op;
    QTimer watchdog;
    QObject::connect(&watchdog, &QTimer::timeout, [&op, &clerk] {
        if (op.isValid() && op.elapsed() > 30000) {
            QStringList shown;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->isVisible())
                    shown << w->objectName() + QLatin1Char('/') + QString::fromLatin1(w->metaObject()->className());
            say(QStringLiteral("STUCK ") + shown.join(QLatin1Char(' ')) + QStringLiteral(" modal=") + (modalWindow() ? modalWindow()->objectName() : QStringLiteral("none"))
                + QStringLiteral(" seen: ") + clerk.seenSoFar());
            std::_Exit(3);
        }
    });
    watchdog.start(1000);
    // A step held in a call that never returns (no window loop runs to report it) is told by a
    // thread of its own, which ends the program.
    std::thread([] {
        for (;;) {
            std::this_thread::sleep_for(std::chrono::seconds(1));
            const qint64 since = operationStarted.load();
            if (since && QDateTime::currentMSecsSinceEpoch() - since > 45000) {
                std::printf("STUCK in a call that did not return for 45 s\n");
                std::fflush(stdout);
                std::_Exit(4);
            }
        }
    }).detach();
    QElapsedTimer clock;
    clock.start();
    const qint64 end = qint64(seconds.first().toDouble() * 1000);
    int done = 0;
    // Imports, closings, sends, payments and generations take turns from the kind given first, each list in its
    // order.
    while (clock.elapsed() < end && (!imports.isEmpty() || !closes.isEmpty() || !sends.isEmpty() || !pays.isEmpty() || !generates.isEmpty())) {
        QStringList* lists[] = {&imports, &closes, &sends, &pays, &generates};
        static const char* kinds[] = {"import", "close", "send", "pay", "generate"};
        int k = (first + done) % 5;
        while (lists[k]->isEmpty())
            k = (k + 1) % 5;
        const QString number = lists[k]->takeFirst();
        op.start();
        operationStarted = QDateTime::currentMSecsSinceEpoch();
        const QString outcome = k == 0   ? clerk.importDocument(number)
                                : k == 1 ? clerk.closeInvoice(number)
                                : k == 2 ? clerk.sendDocument(handle, module, number)
                                : k == 3 ? clerk.payTitle(number)
                                         : clerk.generateTitles(number);
        say(QStringLiteral("OP %1 %2 %3 %4").arg(QString::fromLatin1(kinds[k]), number).arg(op.elapsed()).arg(outcome));
        ++done;
    }
    operationStarted = 0;
    op.invalidate();
    say(QStringLiteral("DONE %1").arg(done));
    if (QWidget* l = clerk.list())
        l->close();
    module.LibExit();
    host::UnloadModule(module);
    korvel_ora_close(handle);
    return 0;
}
