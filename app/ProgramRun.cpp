#include "app/ProgramRun.h"

#include <QApplication>
#include <QDir>
#include <QScreen>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

#include "app/ApplicationSetup.h"
#include "app/TForm1.h"
#include "platform/LinuxDrives.h"
#include "platform/LinuxFileSystem.h"
#include "platform/LinuxMemoryStatus.h"
#include "scanfile/ScanHistory.h"

namespace qelm {

int RunProgram(QApplication& application) {
    // The drives and the file system live until the process ends: a query of a drive that
    // stopped answering may return after the windows are gone, and is never waited for.
    static auto* const drives = new LinuxDrives;
    static auto* const files = new LinuxFileSystem;
    return RunProgram(application, *drives, *files);
}

int RunProgram(QApplication& application, Drives& drives, FileSystem& files) {
    SetUpApplication(application);
    LinuxMemoryStatus memory;
    // The windows take the part of the screen that panels and task bars leave free.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    TForm1Services services{drives,
                            memory,
                            files,
                            area.size(),
                            QCoreApplication::applicationFilePath().toStdString(),
                            QDir::currentPath().toStdString(),
                            RunSaveDialog,
                            ListingPool::DefaultThreads(),
                            area.topLeft()};
    services.dataHome = DataHomeOf(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
    TForm1 form1(services);
    form1.show();
    if (qEnvironmentVariableIsSet("QELM_TEST_READY")) {
        // For the tests that start the program: the windows are built and shown, and the
        // message loop has handled what their showing posted.
        QTimer::singleShot(0, [] { std::fputs("qelm: ready\n", stderr); });
    }
    return application.exec();
}

}  // namespace qelm
