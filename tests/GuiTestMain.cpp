// The main of the window tests: Qt runs offscreen unless told otherwise (ctest also lists the
// tests at build time, without the tests' environment), with the program's fonts.

#include <gtest/gtest.h>

#include <QApplication>

#include "views/widgets/Fonts.h"

namespace {

QtMessageHandler defaultHandler = nullptr;

// The offscreen platform warns of every window operation it cannot do, such as raising one.
void QuietAboutTheOffscreenPlatform(QtMsgType type, const QMessageLogContext& context,
                                    const QString& message) {
    if (!message.startsWith(QStringLiteral("This plugin does not support"))) {
        defaultHandler(type, context, message);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    defaultHandler = qInstallMessageHandler(QuietAboutTheOffscreenPlatform);
    QApplication application(argc, argv);
    qelm::InstallFonts();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
