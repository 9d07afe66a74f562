#include "app/ApplicationSetup.h"

#include <QApplication>
#include <QIcon>

#include "app/AppIconEngine.h"
#include "app/QtJapanese.h"
#include "engine/TextFormat.h"
#include "platform/FreedMemory.h"
#include "platform/UserLocale.h"
#include "platform/Version.h"
#include "views/desktop/GuardedHandler.h"
#include "views/widgets/Fonts.h"

namespace qelm {

void SetUpApplication(QApplication& application) {
    KeepFreedMemoryUntilReturned();
    InstallQtJapanese(application);
    // Amounts take the user's separators; the tables' number texts are the same in every locale.
    SetTextLocale({UserThousandsSeparator(), UserTimeSeparator()});
    QApplication::setApplicationName(ProgramTitle);
    QGuiApplication::setDesktopFileName(QString::fromLatin1(ApplicationId));
    QApplication::setWindowIcon(QIcon(new AppIconEngine));
    InstallFonts();
}

}  // namespace qelm
