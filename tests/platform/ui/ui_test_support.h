#pragma once
// Shared by the screen tests: script failures become test failures, forms get the desktop look,
// and a shown form is made the active window so that focus moves as it does for a person.
#include "platform/ui/dispatch.h"
#include "platform/ui/forms.h"
#include "platform/ui/screenshot.h"
#include "platform/ui/services.h"

#include <QApplication>
#include <QtTest/QTest>
#include <gtest/gtest.h>
#include "test_support.h"

#include "tests/support/qstring_print.h"

namespace korvel::test {

class UiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        korvel::ui::ApplyDesktopLook();
        korvel::ui::UiScript::SetFailureReporter([](const QString& text) { ADD_FAILURE() << text.toStdString(); });
        korvel::ui::SetApplicationExceptionHandler({});
    }
    void TearDown() override
    {
        korvel::ui::UiScript::SetFailureReporter({});
        korvel::ui::SetApplicationExceptionHandler({});
        for (QWidget* w : QApplication::topLevelWidgets())
            if (dynamic_cast<korvel::ui::TForm*>(w))
                w->hide();
        QApplication::processEvents();
    }
};

inline void showActive(korvel::ui::TForm* form)
{
    form->Show();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
}

// Runs f while collecting the script failures instead of failing the test; returns them.
template <class F>
QStringList collectScriptFailures(F&& f)
{
    QStringList failures;
    korvel::ui::UiScript::SetFailureReporter([&](const QString& t) { failures << t; });
    f();
    korvel::ui::UiScript::SetFailureReporter([](const QString& text) { ADD_FAILURE() << text.toStdString(); });
    return failures;
}

} // namespace korvel::test
