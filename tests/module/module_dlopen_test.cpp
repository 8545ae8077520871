// A small host: loads the built module with dlopen, resolves its entry points by name and attaches
// it to a session of its own through korvel-host's own handshake, as the enterprise system does.
#include "host_fixture.h"
#include "test_support.h"

#include "platform/oracle/engine.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <dlfcn.h>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

using korvel::test::StartedModule;
using korvel::test::topLevel;
using korvel::test::whenModal;

// The small host of these tests: the module started on a schema-only database file, as the
// enterprise system's host starts it.
class ModuleLibrary : public ::testing::Test {
protected:
    void TearDown() override
    {
        m.Stop();
        qApp->setProperty("korvelWindowsDriven", QVariant());
    }
    void Start(const QString& folder, const QStringList& rows, int language = 1, const QString& user = QStringLiteral("KORVEL"))
    {
        host::Options o;
        o.database = korvel::test::schemaDatabase(folder, QStringList{QStringLiteral("insert into korvel_fis.empresa (codigo_empresa, razao_social) values (1, 'FRIGORIFICO TESTE LTDA')")} + rows);
        o.language = language;
        o.user = user;
        QString message;
        ASSERT_TRUE(m.Start(o, message)) << message.toStdString();
    }
    StartedModule m;
};

TEST_F(ModuleLibrary, HostLoadsAttachesAndUnloads)
{
    Start(QStringLiteral("dlopen"), {}, 3, QStringLiteral("u1"));
    // Nothing but the entry points is exported under a C name.
    EXPECT_EQ(m.Symbol("InicializaModulo"), nullptr);
    // The manager's purchase-order and romaneio views, by the names the enterprise system calls.
    EXPECT_NE(m.Symbol("gerenciarOrdemCompra"), nullptr);
    EXPECT_NE(m.Symbol("gerenciarRomaneio"), nullptr);
    oracle::Session* hs = m.Session();
    EXPECT_EQ(hs->selectValue("select count(*) from korvel.korvel_session").AsInteger(), 0);
    // A pointer that is no session of this engine reaches the host as an exception.
    int notASession = 0;
    EXPECT_THROW(m.module.DBSync(nullptr, &notASession, nullptr), std::exception);

    void* lib = m.module.library;
    m.module.LibExit();
    EXPECT_EQ(dlclose(lib), 0);
    m.module = host::Module();
}

// The host's road: the library loaded with dlopen builds its search forms at start-up, and a
// search typed into one of them finds what the database holds.
TEST_F(ModuleLibrary, TheLoadedLibrarysSearchFormsOfferTheirOperatorsAndSearch)
{
    qApp->setProperty("korvelWindowsDriven", true);
    Start(QStringLiteral("dlopen_pesquisa"),
          {QStringLiteral("insert into korvel_mat.fornecedor (codigo_fornecedor, razao_social, cgc) values (4711, 'FRIGOMAR EMBALAGENS LTDA', '11222333000181')"),
           QStringLiteral("insert into korvel_mat.fornecedor (codigo_fornecedor, razao_social, cgc) values (4712, 'TRANSPORTES VALE AZUL', '44555666000172')")});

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
    m.module.Ex_F_Nota_Entrada_Novo(nullptr, false);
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

    lista->hide();
}


// The manager's two entry points, called by name as the enterprise system calls them: an order
// with no invoice is refused with the manager's warning, and a romaneio list left empty shows
// nothing; each call releases its form.
TEST_F(ModuleLibrary, TheManagersPurchaseOrderAndRomaneioEntryPointsAnswerByName)
{
    qApp->setProperty("korvelWindowsDriven", true);
    Start(QStringLiteral("dlopen_gerenciador"), {});
    auto ordem = m.Export<void (*)(int)>("gerenciarOrdemCompra");
    auto romaneio = m.Export<void (*)()>("gerenciarRomaneio");
    ASSERT_NE(ordem, nullptr);
    ASSERT_NE(romaneio, nullptr);
    QStringList vistos;
    whenModal([&vistos](QWidget* aviso) {
        auto* texto = aviso->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        vistos << (texto ? texto->text() : aviso->objectName());
        for (auto* b : aviso->findChildren<QAbstractButton*>())
            if (b->text().remove('&') == QStringLiteral("OK"))
                QTest::mouseClick(b, Qt::LeftButton);
        if (!texto)
            aviso->close();
    });
    ordem(4242);
    EXPECT_EQ(vistos, QStringList{QStringLiteral("Nenhum documento eletrônico (Próprio) a ser gerenciado")});
    romaneio();
    EXPECT_EQ(topLevel("F_eDoc"), nullptr) << "the entry points release the manager";
}

} // namespace
