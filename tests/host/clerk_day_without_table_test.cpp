// A clerk's day on an installation that lacks a table the list reads.
#include "clerk_day.h"

namespace clerk_day {

// An installation without a table the list reads: the sales parameters (the list opens with its
// invoices) or the multi-CT-e items its own query joins (the list stays empty, and "Altera" on
// it says there is no invoice to open). Either way the clerk reads in Portuguese what is missing,
// and the multi-CT-e tab, which the parameters would switch on, stays hidden.
struct SemTabela {
    const char* tabela;
    int linhas;
};

void listaSemTabela(const SemTabela& c)
{
    {
        SCOPED_TRACE(c.tabela);
        const QString home = korvel::test::freshTempDir(QStringLiteral("clerk_home_sem_tabela"));
        korvel::test::ScopedEnv homeEnv("HOME", home.toLocal8Bit().constData());
        const QString data = QDir(home).filePath(QStringLiteral(".local/share/korvel"));
        QDir().mkpath(data);
        host::Options o;
        QString message;
        ASSERT_TRUE(host::ParseOptions(QStringList{QStringLiteral("korvel-host")} + korvel::test::mainJobArguments(data), o, message));
        o.modal = false;
        qApp->setProperty("korvelWindowsDriven", true);
        // The demo made as the main job makes it, then the table taken away.
        korvel::database::openDatabase(o.database, true);
        StartedModule m;
        ASSERT_TRUE(m.Start(o, message)) << message.toStdString();
        m.Session()->execute(QStringLiteral("DROP TABLE %1").arg(QString::fromLatin1(c.tabela)));
        m.Session()->commit();
        Screenshots shots(QStringLiteral("clerk_day_sem_") + QString::fromLatin1(c.tabela).section('.', 1).toLower());
        QStringList textos;
        auto anota = [&textos, &shots](QWidget* w) {
            shots.Take(w, QStringLiteral("mensagem"));
            QStringList t;
            for (auto* l : w->findChildren<QLabel*>())
                if (l->isVisible() && !l->text().isEmpty())
                    t << l->text();
            // The exception window shows the message in a memo the clerk can copy from.
            for (auto* e : w->findChildren<QWidget*>())
                if (e->isVisible() && (e->inherits("QPlainTextEdit") || e->inherits("QTextEdit")))
                    t << e->property("plainText").toString();
            textos << t.join(' ').trimmed();
            w->close();
        };
        whenModal(anota);
        m.module.Ex_F_Nota_Entrada_Novo(nullptr, false);
        QWidget* l = topLevel("F_Nota_Entrada_Novo");
        ASSERT_NE(l, nullptr);
        shots.Take(l, QStringLiteral("lista"));
        ASSERT_EQ(textos.size(), 1);
        EXPECT_EQ(textos[0], QStringLiteral("A tabela ou visão %1 não existe neste banco de dados. Verifique a instalação do sistema.")
                                 .arg(QString::fromLatin1(c.tabela)));
        auto* abas = l->findChild<QTabWidget*>(QStringLiteral("pgPrincipal"));
        ASSERT_NE(abas, nullptr);
        QStringList visiveis;
        for (int i = 0; i < abas->count(); ++i)
            if (abas->isTabVisible(i))
                visiveis << abas->tabText(i);
        EXPECT_EQ(visiveis, QStringList({"Notas de Entrada", "Importação XML"}));
        auto* t = l->findChild<QWidget*>(QStringLiteral("grd_NotasEntrada"))->findChild<QTableView*>();
        EXPECT_EQ(t->model()->rowCount(), c.linhas);
        if (c.linhas == 0) {
            textos.clear();
            whenModal(anota);
            auto* altera = l->findChild<QAbstractButton*>(QStringLiteral("B_Altera"));
            ASSERT_NE(altera, nullptr);
            QTest::mouseClick(altera, Qt::LeftButton);
            korvel::test::pumpEvents(50);
            EXPECT_EQ(textos, QStringList()) << "nothing to open, and no failure of a closed list";
            if (QWidget* w = korvel::test::modalWindow())
                w->close();
        }
        l->close();
        m.Stop();
        qApp->setProperty("korvelWindowsDriven", QVariant());
    }
}

class ClerkDayWithoutATable : public ::testing::Test {
protected:
    // The demo as the main job makes it is built once for the process; each case copies it.
    static void SetUpTestSuite()
    {
        korvel::database::openDatabase(QDir(korvel::test::freshTempDir(QStringLiteral("clerk_demo_uma_vez"))).filePath(QStringLiteral("demo.db")), true);
    }
};

TEST_F(ClerkDayWithoutATable, WithoutTheSalesParametersTheListOpensAndSaysWhatIsMissing)
{
    listaSemTabela({"KORVEL_VEN.PARAMETROS", 7});
}

TEST_F(ClerkDayWithoutATable, WithoutTheMultiCteItemsTheListIsEmptyAndSaysWhatIsMissing)
{
    listaSemTabela({"KORVEL_VEN.ITEM_MULTICTE", 0});
}

} // namespace clerk_day
