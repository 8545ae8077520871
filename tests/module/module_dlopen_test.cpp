// A small host: loads the built module with dlopen, resolves its entry points by name and attaches
// it to a session of its own, as the enterprise system does.
#include "test_support.h"

#include "database/database.h"
#include "platform/oracle/c_api.h"
#include "platform/oracle/engine.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <dlfcn.h>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

struct Exports {
    void* lib = nullptr;
    void (*DBSync)(void*, void*, void*) = nullptr;
    void (*Ex_F_Nota_Entrada_Novo)(void*, bool) = nullptr;
    void (*LibExit)() = nullptr;
};

TEST(ModuleLibrary, HostLoadsAttachesAndUnloads)
{
    const QString path = QDir(korvel::test::freshTempDir("dlopen")).filePath("korvel.db");
    auto db = oracle::Database::open(path);
    korvel::database::registerStandIns(*db);
    korvel::database::createSchema(*db->openSession());
    korvel_ora_session* host = korvel_ora_open(path.toUtf8().constData(), "KORVEL");
    ASSERT_NE(host, nullptr) << korvel_ora_last_error();
    oracle::Session* hs = oracle::sessionFromHandle(host);
    hs->execute("insert into korvel.korvel_session (name, c_value, n_value) values ('*BDE*LANGUAGE', '3', 1)");
    hs->execute("insert into korvel.korvel_session (name, c_value, n_value) values ('*BDE*USER NAME', 'u1', 2)");
    hs->commit();

    Exports m;
    m.lib = dlopen(KORVEL_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(m.lib, nullptr) << dlerror();
    m.DBSync = reinterpret_cast<decltype(m.DBSync)>(dlsym(m.lib, "DBSync"));
    m.Ex_F_Nota_Entrada_Novo = reinterpret_cast<decltype(m.Ex_F_Nota_Entrada_Novo)>(dlsym(m.lib, "Ex_F_Nota_Entrada_Novo"));
    m.LibExit = reinterpret_cast<decltype(m.LibExit)>(dlsym(m.lib, "LibExit"));
    ASSERT_TRUE(m.DBSync && m.Ex_F_Nota_Entrada_Novo && m.LibExit);
    // Nothing but the entry points is exported under a C name.
    EXPECT_EQ(dlsym(m.lib, "InicializaModulo"), nullptr);

    m.DBSync(nullptr, host, nullptr);
    EXPECT_EQ(hs->selectValue("select count(*) from korvel.korvel_session").AsInteger(), 0);
    // A pointer that is no session of this engine reaches the host as an exception.
    int notASession = 0;
    EXPECT_THROW(m.DBSync(nullptr, &notASession, nullptr), std::exception);

    m.LibExit();
    EXPECT_EQ(dlclose(m.lib), 0);
    korvel_ora_close(host);
}

} // namespace

namespace {

// Answers the next modal window from inside its loop, as a person would; one that stays open
// past the time given fails the test and is closed.
void whenModal(std::function<void(QWidget*)> answer)
{
    auto started = std::make_shared<QElapsedTimer>();
    started->start();
    auto* poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, [poll, started, answer] {
        QWidget* w = QApplication::activeModalWidget();
        if (w && w->isVisible()) {
            poll->stop();
            poll->deleteLater();
            answer(w);
            return;
        }
        if (started->elapsed() > 1500) {
            poll->stop();
            poll->deleteLater();
            ADD_FAILURE() << "no modal window came";
        }
    });
    poll->start(10);
}

QWidget* topLevel(const char* name)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String(name))
            return w;
    return nullptr;
}

} // namespace

// The host's road: the library loaded with dlopen builds its search forms at start-up, and a
// search typed into one of them finds what the database holds.
TEST(ModuleLibrary, TheLoadedLibrarysSearchFormsOfferTheirOperatorsAndSearch)
{
    const QString path = QDir(korvel::test::freshTempDir("dlopen_pesquisa")).filePath("korvel.db");
    auto db = oracle::Database::open(path);
    korvel::database::registerStandIns(*db);
    korvel::database::createSchema(*db->openSession());
    korvel_ora_session* host = korvel_ora_open(path.toUtf8().constData(), "KORVEL");
    ASSERT_NE(host, nullptr) << korvel_ora_last_error();
    oracle::Session* hs = oracle::sessionFromHandle(host);
    hs->execute("insert into korvel_mat.fornecedor (codigo_fornecedor, razao_social, cgc) values (4711, 'FRIGOMAR EMBALAGENS LTDA', '11222333000181')");
    hs->execute("insert into korvel_mat.fornecedor (codigo_fornecedor, razao_social, cgc) values (4712, 'TRANSPORTES VALE AZUL', '44555666000172')");
    hs->commit();

    qApp->setProperty("korvelWindowsDriven", true);
    Exports m;
    m.lib = dlopen(KORVEL_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(m.lib, nullptr) << dlerror();
    m.DBSync = reinterpret_cast<decltype(m.DBSync)>(dlsym(m.lib, "DBSync"));
    m.Ex_F_Nota_Entrada_Novo = reinterpret_cast<decltype(m.Ex_F_Nota_Entrada_Novo)>(dlsym(m.lib, "Ex_F_Nota_Entrada_Novo"));
    m.LibExit = reinterpret_cast<decltype(m.LibExit)>(dlsym(m.lib, "LibExit"));
    ASSERT_TRUE(m.DBSync && m.Ex_F_Nota_Entrada_Novo && m.LibExit);
    m.DBSync(nullptr, host, nullptr);

    struct Forma {
        const char* nome;
        const char* primeiro;
    };
    for (const Forma& f : {Forma{"F_PesquisaGlobal2", "Contendo"}, Forma{"F_PesquisaGlobal5", "Iniciado"},
                           Forma{"F_PesquisaGlobal5Report", "Iniciado"}}) {
        QWidget* form = topLevel(f.nome);
        ASSERT_NE(form, nullptr) << f.nome;
        auto* operador = form->findChild<QComboBox*>(QStringLiteral("CB_Operador"));
        ASSERT_NE(operador, nullptr) << f.nome;
        EXPECT_EQ(operador->count(), 9) << f.nome;
        EXPECT_EQ(operador->itemText(0), QString::fromLatin1(f.primeiro)) << f.nome;
    }

    // The issuer search of the invoice list: the clerk types part of a name and presses Enter;
    // the one supplier found is taken at once.
    m.Ex_F_Nota_Entrada_Novo(nullptr, false);
    QWidget* lista = topLevel("F_Nota_Entrada_Novo");
    ASSERT_NE(lista, nullptr);
    auto* campo = lista->findChild<QComboBox*>(QStringLiteral("ComboCampo"));
    auto* texto = lista->findChild<QLineEdit*>(QStringLiteral("Word_Search"));
    auto* botao = lista->findChild<QAbstractButton*>(QStringLiteral("btnPesquisaEmitente"));
    ASSERT_TRUE(campo && texto && botao);
    campo->setFocus();
    QTest::keyClick(campo, Qt::Key_Down);
    QTest::keyClick(campo, Qt::Key_Down);
    ASSERT_EQ(campo->currentText(), QStringLiteral("Código Emitente"));
    ASSERT_TRUE(botao->isVisible());
    QStringList vistos;
    whenModal([&vistos](QWidget* pesquisa) {
        vistos << pesquisa->objectName();
        auto* e = pesquisa->findChild<QLineEdit*>(QStringLiteral("E_Pesquisa"));
        if (!e) {
            pesquisa->close();
            return;
        }
        QTest::keyClicks(e, QStringLiteral("FRIGO"));
        QTest::keyClick(e, Qt::Key_Return);
        // A search that failed leaves the form open (or shows the failure): it is closed here.
        QTimer::singleShot(300, [] {
            if (QWidget* w = QApplication::activeModalWidget()) {
                ADD_FAILURE() << "still open: " << w->objectName().toStdString() << " " << w->windowTitle().toStdString();
                QTest::keyClick(w, Qt::Key_Escape);
                w->hide();
            }
        });
    });
    QTest::mouseClick(botao, Qt::LeftButton);
    EXPECT_EQ(vistos, QStringList{QStringLiteral("F_PesquisaGlobal5Report")});
    EXPECT_EQ(texto->text(), QStringLiteral("4711"));

    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("F_Nota_Entrada_Novo"))
            w->hide();
    qApp->setProperty("korvelWindowsDriven", QVariant());
    m.LibExit();
    EXPECT_EQ(dlclose(m.lib), 0);
    korvel_ora_close(host);
}
