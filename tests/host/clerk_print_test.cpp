// Printing an invoice on its company's pre-printed form from the list, as a clerk does through
// korvel-host on the demo the main job makes: the list's "Imprime" with its pre-print dialog, the
// printer set-up where the form asks for it, the print spooler (a stand-in lp on the PATH that
// keeps each job, or refuses it as a printer off line does) and the invoice's number and print
// mark as the database keeps them.
#include "host_fixture.h"
#include "test_support.h"

#include "platform/oracle/engine.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

#include "tests/support/qstring_print.h"

namespace {

using korvel::test::Screenshots;
using korvel::test::StartedModule;
using korvel::test::topLevel;

// What the clerk does with the printer set-up dialog when it comes.
enum class Configuracao { Fecha, Arquivo };

class ClerkPrints : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        home = std::make_unique<QString>(korvel::test::freshTempDir(QStringLiteral("clerk_print_home")));
        homeEnv = std::make_unique<korvel::test::ScopedEnv>("HOME", home->toLocal8Bit().constData());
        const QString data = QDir(*home).filePath(QStringLiteral(".local/share/korvel"));
        QDir().mkpath(data);
        spool = QDir(*home).filePath(QStringLiteral("spool"));
        QDir().mkpath(spool);
        QFile lp(QDir(spool).filePath(QStringLiteral("lp")));
        ASSERT_TRUE(lp.open(QIODevice::WriteOnly));
        lp.write(QStringLiteral("#!/bin/sh\n"
                                "d='%1'\n"
                                "if [ -f \"$d/fora_de_linha\" ]; then cat > /dev/null; echo 'lp: a impressora está fora de linha' >&2; exit 1; fi\n"
                                "n=$(ls \"$d\" | grep -c '^job')\n"
                                "echo \"$*\" >> \"$d/lp.log\"\n"
                                "cat > \"$d/job$n\"\n")
                     .arg(spool).toUtf8());
        lp.close();
        lp.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        pathEnv = std::make_unique<korvel::test::ScopedEnv>("PATH", (spool + QLatin1Char(':') + qEnvironmentVariable("PATH")).toLocal8Bit().constData());

        host::Options o;
        QString message;
        const QStringList args = QStringList{QStringLiteral("korvel-host")} + korvel::test::mainJobArguments(data);
        ASSERT_TRUE(host::ParseOptions(args, o, message)) << message.toStdString();
        o.modal = false;
        qApp->setProperty("korvelWindowsDriven", true);
        module = std::make_unique<StartedModule>();
        ASSERT_TRUE(module->Start(o, message)) << message.toStdString();
        shots = std::make_unique<Screenshots>(QStringLiteral("clerk_print"));
        module->module.Ex_F_Nota_Entrada_Novo(nullptr, false);
    }
    static void TearDownTestSuite()
    {
        if (QWidget* l = topLevel("F_Nota_Entrada_Novo"))
            l->close();
        module.reset();
        shots.reset();
        qApp->setProperty("korvelWindowsDriven", QVariant());
        pathEnv.reset();
        homeEnv.reset();
    }

    static QWidget* lista() { return topLevel("F_Nota_Entrada_Novo"); }
    static QTableView* grade() { return lista()->findChild<QWidget*>(QStringLiteral("grd_NotasEntrada"))->findChild<QTableView*>(); }
    static QStringList coluna(const QString& titulo)
    {
        QStringList out;
        QAbstractItemModel* m = grade()->model();
        for (int c = 0; c < m->columnCount(); ++c)
            if (m->headerData(c, Qt::Horizontal).toString() == titulo)
                for (int r = 0; r < m->rowCount(); ++r)
                    out << m->index(r, c).data().toString();
        return out;
    }
    // The company chosen in the list's company box with the keyboard, then the invoice of that
    // number (empty for the one not numbered yet) selected with a click.
    static void escolhe(int empresa, const QString& documento)
    {
        auto* combo = lista()->findChild<QComboBox*>(QStringLiteral("Combo_Empresa"));
        ASSERT_NE(combo, nullptr);
        combo->setFocus();
        QTest::keyClick(combo, Qt::Key_Home);
        for (int i = 1; i < empresa; ++i)
            QTest::keyClick(combo, Qt::Key_Down);
        korvel::test::pumpEvents();
        ASSERT_EQ(coluna(QStringLiteral("Emp.")).count(QString::number(empresa)), coluna(QStringLiteral("Emp.")).size());
        const QStringList documentos = coluna(QStringLiteral("Documento"));
        ASSERT_EQ(documentos.count(documento), 1) << documentos.join(' ').toStdString();
        const int linha = int(documentos.indexOf(documento));
        QTest::mouseClick(grade()->viewport(), Qt::LeftButton, {}, grade()->visualRect(grade()->model()->index(linha, 5)).center());
    }
    static void configura(const QString& rotina)
    {
        oracle::Session* s = module->Session();
        s->execute(QStringLiteral("UPDATE KORVEL.CONFIG_KORVEL SET IMPRIME_NOTA_ENTRADA = :R"), {{QStringLiteral("R"), rotina}});
        s->commit();
    }
    static QString valor(const QString& sql)
    {
        return module->Session()->selectValue(sql).AsString();
    }
    static QString nota(int chave, const char* coluna)
    {
        return valor(QStringLiteral("SELECT %1 FROM KORVEL_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = %2").arg(QLatin1String(coluna)).arg(chave));
    }
    static void impressoraForaDeLinha(bool fora)
    {
        const QString marca = QDir(spool).filePath(QStringLiteral("fora_de_linha"));
        if (fora) {
            QFile f(marca);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        } else {
            QFile::remove(marca);
        }
    }
    static QStringList trabalhos()
    {
        QStringList out;
        for (int n = 0; QFile::exists(QDir(spool).filePath(QStringLiteral("job%1").arg(n))); ++n) {
            QFile f(QDir(spool).filePath(QStringLiteral("job%1").arg(n)));
            if (f.open(QIODevice::ReadOnly))
                out << QString::fromLatin1(f.readAll());
        }
        return out;
    }
    static QStringList chamadasLp()
    {
        QFile f(QDir(spool).filePath(QStringLiteral("lp.log")));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // The list's "Imprime" pressed: the pre-print dialog confirmed with its OK, the printer set-up
    // (when the form shows it) closed or given a file, and every message read and closed. Returns
    // the texts of the messages and windows that came, the set-up dialog named "configuração".
    static QStringList imprime(Configuracao configuracao = Configuracao::Fecha, const QString& arquivo = {})
    {
        QStringList vistos;
        QList<QPointer<QWidget>> tratadas;
        auto* poll = new QTimer(lista());
        QObject::connect(poll, &QTimer::timeout, [&] {
            QWidget* q = korvel::test::modalWindow();
            if (!q || tratadas.contains(QPointer<QWidget>(q)))
                return;
            tratadas << q;
            if (q->objectName() == QLatin1String("F_Nota_Entrada_Impressao")) {
                shots->Take(q, QStringLiteral("pre-impressao"));
                QTest::mouseClick(q->findChild<QWidget*>(QStringLiteral("B_OK")), Qt::LeftButton);
                return;
            }
            if (q->inherits("QPrintDialog")) {
                vistos << QStringLiteral("configuração");
                if (configuracao == Configuracao::Arquivo) {
                    auto* impressoras = q->findChild<QComboBox*>(QStringLiteral("printers"));
                    auto* nome = q->findChild<QLineEdit*>(QStringLiteral("filename"));
                    EXPECT_NE(impressoras, nullptr);
                    EXPECT_NE(nome, nullptr);
                    if (impressoras && nome) {
                        impressoras->setFocus();
                        QTest::keyClick(impressoras, Qt::Key_End);
                        nome->setFocus();
                        QTest::keyClick(nome, Qt::Key_A, Qt::ControlModifier);
                        QTest::keyClick(nome, Qt::Key_Delete);
                        QTest::keyClicks(nome, arquivo);
                    }
                    shots->Take(q, QStringLiteral("configuracao-arquivo"));
                    for (auto* b : q->findChildren<QAbstractButton*>())
                        if (b->isVisible() && (b->text().remove('&') == QStringLiteral("Imprimir") || b->text().remove('&') == QStringLiteral("Print"))) {
                            QTest::mouseClick(b, Qt::LeftButton);
                            return;
                        }
                    ADD_FAILURE() << "no print button on the set-up dialog";
                }
                QTest::keyClick(q, Qt::Key_Escape);
                return;
            }
            shots->Take(q, QStringLiteral("mensagem"));
            QStringList t;
            for (auto* l : q->findChildren<QLabel*>())
                if (l->isVisible() && !l->text().isEmpty())
                    t << l->text();
            for (auto* e : q->findChildren<QWidget*>())
                if (e->isVisible() && (e->inherits("QPlainTextEdit") || e->inherits("QTextEdit")))
                    t << e->property("plainText").toString();
            vistos << t.join(' ').simplified();
            for (auto* b : q->findChildren<QAbstractButton*>())
                if (b->text().remove('&') == QStringLiteral("OK")) {
                    QTest::mouseClick(b, Qt::LeftButton);
                    return;
                }
            q->close();
        });
        poll->start(20);
        QWidget* botao = lista()->findChild<QWidget*>(QStringLiteral("b_imprime_nota"));
        EXPECT_TRUE(botao && botao->isVisible() && botao->isEnabled());
        if (botao)
            QTest::mouseClick(botao, Qt::LeftButton, {}, botao->rect().center());
        korvel::test::pumpEvents(100);
        delete poll;
        EXPECT_EQ(korvel::test::modalWindow(), nullptr);
        return vistos;
    }

    static std::unique_ptr<QString> home;
    static QString spool;
    static std::unique_ptr<korvel::test::ScopedEnv> homeEnv;
    static std::unique_ptr<korvel::test::ScopedEnv> pathEnv;
    static std::unique_ptr<StartedModule> module;
    static std::unique_ptr<Screenshots> shots;
};
std::unique_ptr<QString> ClerkPrints::home;
QString ClerkPrints::spool;
std::unique_ptr<korvel::test::ScopedEnv> ClerkPrints::homeEnv;
std::unique_ptr<korvel::test::ScopedEnv> ClerkPrints::pathEnv;
std::unique_ptr<StartedModule> ClerkPrints::module;
std::unique_ptr<Screenshots> ClerkPrints::shots;

bool algumContem(const QStringList& textos, const QString& parte)
{
    for (const QString& t : textos)
        if (t.contains(parte))
            return true;
    return false;
}

// The forms with no port of their own reach the spooler; a printer that refuses the job leaves
// the invoice as it was: no number drawn from the company's series, no print mark; the next
// print, on a printer that takes it, numbers and marks it. Companies that issue no NF-e are not
// told about one; Rio Verde, which does, is told that the category prints none.
TEST_F(ClerkPrints, EachFormReachesTheSpoolerAndAFailedPrintChangesNothing)
{
    struct Caso {
        const char* rotina;
        int empresa;
        const char* documento;  // as the list shows it before the print
        int chave;
        const char* numero;     // the invoice's number once printed
        const char* naFolha;    // the number as the form prints it
        bool configuracao;      // the form shows the printer set-up (the first print of the list's printer)
    } casos[] = {
        {"ex_imprime_nota_entrada_sondrel_varelda", 3, "50211", 9106, "50211", "050211", true},
        {"ex_imprime_nota_entrada_trovila", 5, "", 9403, "1000001", "000001", false},
        {"ex_ImprimeNotaEntradaTrovilaNovo", 2, "", 9401, "1235", "1235", false},
        {"ex_imprime_nota_entrada_brestovaCP", 4, "880", 9303, "", "", false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.rotina);
        configura(QString::fromLatin1(c.rotina));
        escolhe(c.empresa, QString::fromLatin1(c.documento));
        const QString serie = valor(QStringLiteral("SELECT MAX(SEQUENCIA_NOTA) FROM KORVEL_MAT.NOTA_SAIDA_SEQUENCIA WHERE CODIGO_EMPRESA = %1").arg(c.empresa));
        const QString numeroAntes = nota(c.chave, "NOTA_ENTRADA");
        const int antes = int(trabalhos().size());

        impressoraForaDeLinha(true);
        const QStringList falha = imprime();
        shots->Take(lista(), QStringLiteral("falhou"));
        EXPECT_TRUE(algumContem(falha, QStringLiteral("fora de linha"))) << falha.join('|').toStdString();
        EXPECT_FALSE(algumContem(falha, QStringLiteral("Porta de impressão"))) << falha.join('|').toStdString();
        EXPECT_EQ(falha.contains(QStringLiteral("configuração")), c.configuracao);
        EXPECT_EQ(nota(c.chave, "USO_INTERNO"), QString());
        EXPECT_EQ(nota(c.chave, "NOTA_ENTRADA"), numeroAntes);
        EXPECT_EQ(valor(QStringLiteral("SELECT MAX(SEQUENCIA_NOTA) FROM KORVEL_MAT.NOTA_SAIDA_SEQUENCIA WHERE CODIGO_EMPRESA = %1").arg(c.empresa)), serie);
        EXPECT_EQ(int(trabalhos().size()), antes);

        impressoraForaDeLinha(false);
        escolhe(c.empresa, QString::fromLatin1(c.documento));
        const QStringList vistos = imprime();
        // A set-up that ended in a failure is asked again.
        EXPECT_EQ(vistos.contains(QStringLiteral("configuração")), c.configuracao);
        EXPECT_EQ(algumContem(vistos, QStringLiteral("Não foi possível gerar o arquivo NF-e")), c.empresa == 2) << vistos.join('|').toStdString();
        EXPECT_EQ(vistos.size(), int(c.configuracao) + int(c.empresa == 2)) << vistos.join('|').toStdString();
        ASSERT_EQ(int(trabalhos().size()), antes + 1);
        EXPECT_TRUE(chamadasLp().last().contains(QStringLiteral("-o raw"))) << chamadasLp().last().toStdString();
        EXPECT_EQ(nota(c.chave, "USO_INTERNO"), QStringLiteral("I"));
        const QString numero = nota(c.chave, "NOTA_ENTRADA");
        if (*c.numero)
            EXPECT_EQ(numero, QString::fromLatin1(c.numero));
        else
            EXPECT_NE(numero, numeroAntes) << "the company numbers its invoices at the first print";
        EXPECT_TRUE(trabalhos().last().contains(*c.naFolha ? QString::fromLatin1(c.naFolha) : QStringLiteral("%1").arg(numero, 6, QLatin1Char('0'))));
    }
}

// A form that asks for the printer on every print, given the set-up's print to a file: the
// pages go to the PDF the clerk named, nothing to the spooler, and the invoice is marked.
TEST_F(ClerkPrints, APrintToAFileChosenInTheSetUpWritesThePdf)
{
    configura(QStringLiteral("ex_imprime_nota_entrada_tusquel"));
    escolhe(5, QStringLiteral("3377"));
    const int antes = int(trabalhos().size());
    const QString arquivo = QDir(*home).filePath(QStringLiteral("nota-3377.pdf"));
    const QStringList vistos = imprime(Configuracao::Arquivo, arquivo);
    EXPECT_EQ(vistos, QStringList({"configuração"}));
    EXPECT_EQ(int(trabalhos().size()), antes);
    ASSERT_TRUE(QFile::exists(arquivo));
    QProcess texto;
    texto.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), arquivo, QStringLiteral("-")});
    ASSERT_TRUE(texto.waitForFinished(10000));
    EXPECT_TRUE(QString::fromUtf8(texto.readAllStandardOutput()).contains(QStringLiteral("003377")));
    EXPECT_EQ(nota(9304, "USO_INTERNO"), QStringLiteral("I"));
}

// The head office's own entry, closed ten weeks ago, printed from the list: the company issues its
// NF-e through the emitter's import text, which is written into the folder the demo gives it under
// the host's data folder and kept in the invoice's log row; the clerk is told the file and the
// folder. In homologation the form is printed as well.
TEST_F(ClerkPrints, TheHeadOfficesOwnEntryIsIssuedThroughTheEmittersText)
{
    configura(QStringLiteral("ex_imprime_nota_entrada_sondrel"));
    auto* combo = lista()->findChild<QComboBox*>(QStringLiteral("Combo_Empresa"));
    ASSERT_NE(combo, nullptr);
    combo->setFocus();
    QTest::keyClick(combo, Qt::Key_Home);
    korvel::test::pumpEvents();
    auto* fechadas = lista()->findChild<QWidget*>(QStringLiteral("CkbFechadas"));
    ASSERT_NE(fechadas, nullptr);
    QTest::mouseClick(fechadas, Qt::LeftButton, {}, fechadas->rect().center());
    auto* inicio = lista()->findChild<QLineEdit*>(QStringLiteral("edtDataInicial"));
    ASSERT_NE(inicio, nullptr);
    inicio->setFocus();
    QTest::keyClick(inicio, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(inicio, QDate::currentDate().addDays(-100).toString(QStringLiteral("ddMMyyyy")));
    QTest::keyClick(inicio, Qt::Key_Tab);
    QWidget* localiza = lista()->findChild<QWidget*>(QStringLiteral("btnLocaliza"));
    QTest::mouseClick(localiza, Qt::LeftButton, {}, localiza->rect().center());
    korvel::test::pumpEvents();
    escolhe(1, QStringLiteral("7101"));
    shots->Take(lista(), QStringLiteral("entrada-propria"));

    const QString pasta = QDir(*home).filePath(QStringLiteral(".local/share/korvel/nfe"));
    const QStringList vistos = imprime();
    const QStringList avisos = vistos.filter(pasta);
    ASSERT_EQ(avisos.size(), 1) << vistos.join('|').toStdString();
    const QStringList arquivos = QDir(pasta).entryList(QDir::Files);
    ASSERT_EQ(arquivos.size(), 1) << arquivos.join(' ').toStdString();
    EXPECT_TRUE(avisos[0].contains(arquivos[0])) << avisos[0].toStdString();
    // Homologation: the form is printed as well (where the list's printer was last sent).
    EXPECT_EQ(nota(9701, "USO_INTERNO"), QStringLiteral("I"));
    QFile texto(QDir(pasta).filePath(arquivos[0]));
    ASSERT_TRUE(texto.open(QIODevice::ReadOnly));
    const QString conteudo = QString::fromLatin1(texto.readAll());
    EXPECT_TRUE(conteudo.startsWith(QStringLiteral("NOTA FISCAL|1|"))) << conteudo.left(80).toStdString();
    EXPECT_TRUE(conteudo.contains(QStringLiteral("7101"))) << conteudo.left(400).toStdString();
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM KORVEL_MAT.ARQUIVO_TEXTO_NFE_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 9701")), QStringLiteral("1"));
}

} // namespace
