// Test entry point shared by every test binary: a QApplication on the offscreen platform, so that
// forms can be created, shown and grabbed without a display.
#include "platform/ui/services.h"

#include <QApplication>
#include <gtest/gtest.h>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // The test installation's own role password, as an administrator would set it; tests of the
    // setting itself take it away.
    setenv("KORVEL_ROLE_PASSWORD", "TESTE0ROLE0PASSWORD0INSTALACAO", 0);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    // A dialog that no test scripted fails the running test, naming the dialog's text.
    korvel::ui::UiScript::SetFailureReporter([](const QString& text) { ADD_FAILURE() << text.toStdString(); });
    return RUN_ALL_TESTS();
}
