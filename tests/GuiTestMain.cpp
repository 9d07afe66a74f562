// The main of the window tests: Qt runs offscreen unless told otherwise (ctest also lists the
// tests at build time, without the tests' environment), with the program's fonts.

#include <gtest/gtest.h>

#include <QApplication>

#include "views/Fonts.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    qelm::InstallFonts();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
