// Qelm: the folder and file display program.

#include <QApplication>
#include <QDir>
#include <QScreen>

#include "app/TForm1.h"
#include "engine/TextFormat.h"
#include "platform/LinuxDrives.h"
#include "platform/LinuxFileSystem.h"
#include "platform/LinuxMemoryStatus.h"
#include "platform/UserLocale.h"
#include "views/Fonts.h"
#include "views/GuardedHandler.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    // Amounts take the user's separators; the tables' number texts are the same in every locale.
    qelm::SetTextLocale({qelm::UserThousandsSeparator(), qelm::UserTimeSeparator()});
    QApplication::setApplicationName(qelm::ProgramTitle);
    qelm::InstallFonts();

    qelm::LinuxDrives drives;
    qelm::LinuxMemoryStatus memory;
    qelm::LinuxFileSystem files;
    qelm::TForm1 form1({drives, memory, files, QGuiApplication::primaryScreen()->size(),
                        QCoreApplication::applicationFilePath().toStdString(),
                        QDir::currentPath().toStdString()});
    form1.show();
    return application.exec();
}
