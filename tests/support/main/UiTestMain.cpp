// Test main of the views' tests: GoogleTest inside a QApplication on the offscreen platform, with
// the en_US locale, so that grabs and formatted texts do not depend on the machine.
#include <QApplication>
#include <QLocale>

#include <cstdlib>

#include <gtest/gtest.h>

#include "corvane/kit/AppKeyboard.h"
#include "corvane/kit/FieldAccessibility.h"
#include "corvane/kit/FocusBeforeCaret.h"
#include "corvane/kit/MenuAccessibility.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Corvane"));
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // As in the application: Return presses the focused button, and the keyboard outlives the
    // control it was on; a text field is told taking the keyboard before its caret.
    corvane::AppKeyboard::install();
    corvane::FocusBeforeCaret::install();
    corvane::fieldaccess::install();
    corvane::menuaccess::install();
    return RUN_ALL_TESTS();
}
