// Test main of the views' tests: GoogleTest inside a QApplication on the offscreen platform, with
// the en_US locale, so that grabs and formatted texts do not depend on the machine.
#include <QApplication>
#include <QLocale>

#include <cstdlib>

#include <gtest/gtest.h>

#include "corvane/kit/access/Install.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Corvane"));
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // As in the application: the keyboard and what a screen reader hears, in the same order.
    corvane::access::install();
    return RUN_ALL_TESTS();
}
