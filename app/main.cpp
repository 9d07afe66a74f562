// Qelm: the folder and file display program.

#include <QApplication>
#include <QDir>
#include <QScreen>
#include <clocale>

#include "app/TForm1.h"
#include "engine/TextFormat.h"
#include "platform/LinuxDrives.h"
#include "platform/LinuxMemoryStatus.h"
#include "platform/UserLocale.h"
#include "views/Fonts.h"
#include "views/GuardedHandler.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    // Qt gives the process the user's locale; the tables' number texts keep the C locale's
    // decimal point, and amounts take the user's separators from the text conventions.
    std::setlocale(LC_NUMERIC, "C");
    qelm::SetTextLocale({qelm::UserThousandsSeparator(), qelm::UserTimeSeparator()});
    QApplication::setApplicationName(qelm::ProgramTitle);
    qelm::InstallFonts();

    qelm::LinuxDrives drives;
    qelm::LinuxMemoryStatus memory;
    qelm::TForm1 form1({drives, memory, QGuiApplication::primaryScreen()->size(),
                        QCoreApplication::applicationFilePath().toStdString(),
                        QDir::currentPath().toStdString()});
    form1.show();
    return application.exec();
}
