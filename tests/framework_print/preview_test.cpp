// The preview window of the newer reports, driven as a clerk does: the report runs when the page
// edit first takes the focus, the page buttons, the typed page, the keys of the page edit, the
// zoom list and the menu.
#include "ui_test_support.h"

#include "framework/print/U_Preview.h"
#include "platform/data/memtable.h"
#include "platform/report/preview.h"
#include "platform/report/report.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace korvel;
using namespace korvel::framework;
using namespace korvel::report;
using namespace korvel::ui;

namespace {

class Preview : public ::testing::Test {
protected:
    void SetUp() override
    {
        UiScript::SetFailureReporter([](const QString& text) { ADD_FAILURE() << text.toStdString(); });
        linhas.AddFieldDef(QStringLiteral("N"), ftInteger);
        linhas.Open();
        for (int i = 1; i <= 150; ++i) {
            linhas.Append();
            linhas.FieldByName(QStringLiteral("N"))->SetAsInteger(i);
            linhas.Post();
        }
        relatorio.DataSet = &linhas;
        relatorio.DeviceType = QStringLiteral("Screen");
        TQRBand* detail = relatorio.CreateBand(rbDetail);
        detail->Height = 20;
        auto* t = detail->Add<TQRDBText>();
        t->DataSet = &linhas;
        t->DataField = QStringLiteral("N");
        relatorio.BeforePrint = [this](TQuickRep*, bool&) { ++execucoes; };
    }
    void TearDown() override { UiScript::SetFailureReporter({}); }

    // A choice in the zoom list, as the clerk makes it.
    static void zoom(TF_Preview* f, const QString& item)
    {
        const int i = f->AdrockComboBox1->Items().indexOf(item);
        f->AdrockComboBox1->setCurrentIndex(i);
        emit f->AdrockComboBox1->activated(i);
    }
    static void tecla(TF_Preview* f, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::keyClick(f->NumEdit1, key, mods);
    }

    TRxMemoryData linhas;
    TppReport relatorio;
    int execucoes = 0;
};

TEST_F(Preview, PagesAreReachedByButtonsTypedNumbersAndKeys)
{
    F_Preview = CreateForm<TF_Preview>();
    UiScript script;
    script.ExpectModal(QStringLiteral("F_Preview"), [&](TForm* form) {
        auto* f = static_cast<TF_Preview*>(form);
        // Shown: the zoom list reads page width, the page edit has the focus and the report ran once.
        EXPECT_EQ(f->AdrockComboBox1->Text(), QStringLiteral("Largura da Página"));
        EXPECT_EQ(f->ppViewer1->ZoomMode(), zmPageWidth);
        EXPECT_TRUE(f->Executed);
        EXPECT_EQ(execucoes, 1);
        const int count = f->ppViewer1->PageCount();
        ASSERT_EQ(count, 3);
        EXPECT_EQ(f->NumEdit1->Text(), QStringLiteral("1"));
        EXPECT_EQ(f->L_Status->Caption(), QStringLiteral("Página 1 de 3"));

        f->SpeedButton6->Click();
        EXPECT_EQ(f->NumEdit1->Text(), QStringLiteral("3"));
        EXPECT_EQ(f->L_Status->Caption(), QStringLiteral("Página 3 de 3"));
        f->SpeedButton4->Click();
        EXPECT_EQ(f->ppViewer1->PageNumber(), 2);
        f->SpeedButton3->Click();
        EXPECT_EQ(f->ppViewer1->PageNumber(), 1);
        f->SpeedButton5->Click();
        EXPECT_EQ(f->ppViewer1->PageNumber(), 2);

        // A typed page and Enter; a page beyond the last shows the last one.
        f->NumEdit1->SetFocus();
        f->NumEdit1->SetText(QStringLiteral("3"));
        tecla(f, Qt::Key_Return);
        EXPECT_EQ(f->ppViewer1->PageNumber(), 3);
        f->NumEdit1->SetText(QStringLiteral("9"));
        tecla(f, Qt::Key_Return);
        EXPECT_EQ(f->ppViewer1->PageNumber(), 3);
        EXPECT_EQ(f->NumEdit1->Text(), QStringLiteral("3"));
        // Entering the edit again does not run the report again.
        EXPECT_EQ(execucoes, 1);

        tecla(f, Qt::Key_Home, Qt::ControlModifier);
        EXPECT_EQ(f->ppViewer1->PageNumber(), 1);
        tecla(f, Qt::Key_End, Qt::ControlModifier);
        EXPECT_EQ(f->ppViewer1->PageNumber(), 3);

        // At a zoom where the page is taller than the window, Page Down scrolls before it turns.
        f->AdrockComboBox1->SetFocus();  // the choice itself sends the focus back to the page edit
        zoom(f, QStringLiteral("150%"));
        EXPECT_EQ(f->ppViewer1->Zoom(), 150);
        EXPECT_EQ(f->ActiveControl(), f->NumEdit1);
        tecla(f, Qt::Key_Home, Qt::ControlModifier);
        tecla(f, Qt::Key_Home);
        ASSERT_FALSE(f->ppViewer1->AtBottom());
        tecla(f, Qt::Key_PageDown);
        EXPECT_EQ(f->ppViewer1->PageNumber(), 1);
        tecla(f, Qt::Key_End);
        EXPECT_TRUE(f->ppViewer1->AtBottom());
        tecla(f, Qt::Key_PageDown);
        EXPECT_EQ(f->ppViewer1->PageNumber(), 2);
        EXPECT_TRUE(f->ppViewer1->AtTop());
        tecla(f, Qt::Key_PageUp);
        EXPECT_EQ(f->ppViewer1->PageNumber(), 1);
        EXPECT_TRUE(f->ppViewer1->AtBottom());
        // On the last page, at its bottom, Page Down changes nothing.
        tecla(f, Qt::Key_End, Qt::ControlModifier);
        tecla(f, Qt::Key_End);
        tecla(f, Qt::Key_PageDown);
        EXPECT_EQ(f->ppViewer1->PageNumber(), 3);
        EXPECT_TRUE(f->ppViewer1->AtBottom());

        zoom(f, QStringLiteral("Página Inteira"));
        EXPECT_EQ(f->ppViewer1->ZoomMode(), zmWholePage);
        zoom(f, QStringLiteral("Tamanho Normal"));
        EXPECT_EQ(f->ppViewer1->Zoom(), 100);

        // The menu: Ctrl+Z to the zoom list, Ctrl+G back to the page edit, Esc closes.
        EXPECT_TRUE(f->PopupMenu1->IsShortCut(TextToShortCut(QStringLiteral("Ctrl+Z"))));
        EXPECT_EQ(f->ActiveControl(), f->AdrockComboBox1);
        EXPECT_TRUE(f->PopupMenu1->IsShortCut(TextToShortCut(QStringLiteral("Ctrl+G"))));
        EXPECT_EQ(f->ActiveControl(), f->NumEdit1);
        EXPECT_TRUE(f->PopupMenu1->IsShortCut(TextToShortCut(QStringLiteral("Esc"))));
    });
    F_Preview->Execute(&relatorio);
    EXPECT_EQ(script.Pending(), 0);
    F_Preview->Free();
    F_Preview = nullptr;
}

TEST_F(Preview, EachShowingRunsTheReportOnceAndPrintsThroughThePrinterDialog)
{
    F_Preview = CreateForm<TF_Preview>();
    const QString pdf = test::freshTempDir(QStringLiteral("framework_print_preview")) + QStringLiteral("/impresso.pdf");
    relatorio.PrinterSettings.OutputFileName = pdf;
    UiScript script;
    script.ExpectModal(QStringLiteral("F_Preview"), [&](TForm* form) {
        auto* f = static_cast<TF_Preview*>(form);
        EXPECT_EQ(execucoes, 1);
        f->B_Imprime->Click();
        f->B_Sair->Click();
    });
    script.ExpectPrint(QString(), 1);
    script.ExpectModal(QStringLiteral("F_Preview"), [&](TForm* form) {
        auto* f = static_cast<TF_Preview*>(form);
        EXPECT_TRUE(f->Executed);
        EXPECT_EQ(execucoes, 2);
        f->Sair1->Click();
    });
    F_Preview->Execute(&relatorio);
    EXPECT_TRUE(QFile::exists(pdf));
    F_Preview->Execute(&relatorio);
    F_Preview->Free();
    F_Preview = nullptr;
}

} // namespace
