// The language dispatcher: three languages, the active one switches every linked table, an empty
// translation keeps the first language's text, and windows without a table are left alone.
#include "platform/lang/silang.h"

#include <gtest/gtest.h>
#include <QVariant>

using namespace korvel::lang;

namespace {

struct Window {
    QObject form;
    QObject* button = new QObject(&form);
    TsiLang* table = nullptr;
    explicit Window(TsiLangDispatcher* d)
    {
        form.setObjectName("F_Teste");
        button->setObjectName("B_Sair");
        table = new TsiLang(&form, d);
        table->AddProperty("F_Teste", "Caption", {"Notas", "Notas ES", "Invoices"});
        table->AddProperty("B_Sair", "Caption", {"&Sair", "&Salir", "E&xit"});
        table->AddProperty("B_Sair", "Hint", {"Fechar a janela", "", ""});
        table->AddString("IDS_0", {"Deseja excluir registro?", "Desea borrar el registro?", "Do you delete record?"});
        table->Apply();
    }
    QString caption(QObject* o) const { return o->property("Caption").toString(); }
};

} // namespace

TEST(LanguageDispatcher, SwitchesEveryLinkedWindow)
{
    TsiLangDispatcher d;
    ASSERT_EQ(d.NumOfLanguages(), 3);
    EXPECT_EQ(d.LangNames().at(1), "Spanish");
    EXPECT_EQ(d.ActiveLanguage(), 1);

    Window a(&d), b(&d);
    QObject plain;
    plain.setProperty("Caption", "Sem tabela");

    EXPECT_EQ(a.caption(a.button), "&Sair");
    d.SetActiveLanguage(2);
    EXPECT_EQ(a.caption(a.button), "&Salir");
    EXPECT_EQ(b.caption(&b.form), "Notas ES");
    EXPECT_EQ(b.table->GetText("IDS_0"), "Desea borrar el registro?");
    // An empty cell keeps the Portuguese text.
    EXPECT_EQ(a.button->property("Hint").toString(), "Fechar a janela");
    EXPECT_EQ(plain.property("Caption").toString(), "Sem tabela");

    d.SetActiveLanguage(3);
    EXPECT_EQ(a.caption(a.button), "E&xit");
    EXPECT_EQ(a.table->GetText("IDS_0"), "Do you delete record?");
    EXPECT_EQ(a.table->GetText("IDS_9"), "IDS_9");
}

TEST(LanguageDispatcher, RefusesUnknownLanguageAndForgetsFreedTables)
{
    TsiLangDispatcher d;
    d.SetActiveLanguage(3);
    d.SetActiveLanguage(0);
    EXPECT_EQ(d.ActiveLanguage(), 3);
    d.SetActiveLanguage(4);
    EXPECT_EQ(d.ActiveLanguage(), 3);

    {
        Window gone(&d);
        // A window created while English is active shows English at once.
        EXPECT_EQ(gone.caption(gone.button), "E&xit");
        EXPECT_EQ(d.Linked().size(), 1);
    }
    EXPECT_TRUE(d.Linked().isEmpty());
    d.SetActiveLanguage(1);  // no dangling table to touch
    Window back(&d);
    EXPECT_EQ(back.caption(back.button), "&Sair");
}
