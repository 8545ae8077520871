/*
 * Shows a main window whose menu starts the module's forms, each action leading to openList or
 * open. The window borrows the module and the session: both must outlive it, and main releases
 * them only after it is gone. Exceptions from the module are caught in the two methods and shown
 * as message boxes, because they must not travel through Qt's event handling.
 */
#include "host/host_window.h"

#include "host/host_session.h"
#include "host/openers.h"

#include <QAction>
#include <QInputDialog>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>

namespace host {

HostWindow::HostWindow(const Module& module, korvel_ora_session* session, int company, QWidget* parent)
    : QMainWindow(parent), module_(module), session_(session), company_(company)
{
    setObjectName(QStringLiteral("HostWindow"));
    setWindowTitle(QStringLiteral("Korvel - empresa %1").arg(company));
    QMenu* menu = menuBar()->addMenu(QStringLiteral("&Módulo"));
    menu->setObjectName(QStringLiteral("MenuModulo"));
    QAction* lista = menu->addAction(QStringLiteral("Notas de Entrada"));
    lista->setObjectName(QStringLiteral("Ex_F_Nota_Entrada_Novo"));
    connect(lista, &QAction::triggered, this, [this] { openList(); });
    menu->addSeparator();
    for (const Opener& o : Openers()) {
        QAction* a = menu->addAction(o.caption);
        a->setObjectName(QString::fromLatin1(o.symbol));
        // The lambda keeps a reference to the list's element, not a copy, so the list behind
        // Openers() must stay in place while the window lives.
        connect(a, &QAction::triggered, this, [this, &o] { open(o); });
    }
    menu->addSeparator();
    QAction* sair = menu->addAction(QStringLiteral("Sair"));
    connect(sair, &QAction::triggered, this, &QWidget::close);
    auto* texto = new QLabel(QStringLiteral("Escolha no menu \"Módulo\" o que abrir."), this);
    texto->setAlignment(Qt::AlignCenter);
    setCentralWidget(texto);
    resize(640, 360);
}

void HostWindow::openList()
{
    try {
        module_.Ex_F_Nota_Entrada_Novo(nullptr, true);
    } catch (const std::exception& e) {
        QMessageBox::critical(this, windowTitle(), QString::fromUtf8(e.what()));
    }
}

void HostWindow::open(const Opener& opener)
{
    QList<double> keys;
    QString message;
    if (opener.keys != OpenerKeys::None) {
        bool ok = false;
        const QString text = QInputDialog::getText(this, opener.caption, opener.keysMeaning + QLatin1Char(':'), QLineEdit::Normal,
                                                   lastKeys_, &ok);
        // Cancel leaves without opening anything and keeps the remembered keys.
        if (!ok)
            return;
        if (!ParseKeys(opener, text, keys, message)) {
            QMessageBox::warning(this, opener.caption, message);
            return;
        }
        // Stored only after ParseKeys has accepted the text, so the next dialog, for whichever
        // form, starts from the last valid entry.
        lastKeys_ = text;
    }
    try {
        if (!Open(module_.library, session_, opener, company_, keys, message))
            QMessageBox::warning(this, opener.caption, message);
    } catch (const std::exception& e) {
        QMessageBox::critical(this, opener.caption, QString::fromUtf8(e.what()));
    }
}

} // namespace host
