// Qelm: the folder and file display program.

#include <QApplication>
#include <QDir>
#include <QScreen>
#include <QTimer>
#include <cstdio>
#include <string_view>

#include "app/ApplicationSetup.h"
#include "app/TForm1.h"
#include "platform/LinuxDrives.h"
#include "platform/LinuxFileSystem.h"
#include "platform/LinuxMemoryStatus.h"
#include "platform/Version.h"

int main(int argc, char** argv) {
    // The one argument the program takes; it needs no display.
    if (argc == 2 && std::string_view(argv[1]) == "--version") {
        std::printf("qelm %s\n", qelm::ProgramVersion);
        return 0;
    }
    QApplication application(argc, argv);
    qelm::SetUpApplication(application);

    // The drives and the file system live until the process ends: a query of a drive that
    // stopped answering may return after the windows are gone, and is never waited for.
    static auto* const drives = new qelm::LinuxDrives;
    qelm::LinuxMemoryStatus memory;
    static auto* const files = new qelm::LinuxFileSystem;
    // The windows take the part of the screen that panels and task bars leave free.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    qelm::TForm1 form1({*drives, memory, *files, area.size(),
                        QCoreApplication::applicationFilePath().toStdString(),
                        QDir::currentPath().toStdString(), qelm::RunSaveDialog,
                        qelm::ListingPool::DefaultThreads(), area.topLeft()});
    form1.show();
    if (qEnvironmentVariableIsSet("QELM_TEST_READY")) {
        // For the tests that start the program: the windows are built and shown, and the
        // message loop has handled what their showing posted.
        QTimer::singleShot(0, [] { std::fputs("qelm: ready\n", stderr); });
    }
    return application.exec();
}
