// The program as it starts, driven as a user would, for the tests of its end. With a path as
// its one argument it opens スキャンを開く in the folder it was started in, waits for the
// dialog's listing, types the path and presses Enter, cancels the dialog and closes the main
// window. With "--scan-held FOLDER" it shows FOLDER as drive c:, presses 表示, and once the
// scan has listed FOLDER/held, where a file system that never answers is then mounted on the
// folder "stalled", closes the main window. It says on its error output what the dialog listed
// and when the windows are closed; the test that runs it then waits for its end.

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <cstdio>

#include <atomic>
#include <memory>
#include <string>

#include "FakeMachine.h"
#include "HookedFileSystem.h"
#include "StalledMount.h"
#include "app/ProgramRun.h"
#include "app/TForm1.h"
#include "platform/DriveText.h"
#include "views/desktop/FileChooserDialog.h"

namespace {

qelm::TForm1* MainWindow() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* form = qobject_cast<qelm::TForm1*>(window);
            form != nullptr && form->isVisible()) {
            return form;
        }
    }
    return nullptr;
}

QPushButton* DefaultButton(const QWidget& dialog) {
    for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
        if (button->isDefault()) {
            return button;
        }
    }
    return nullptr;
}

/// Closes `form`'s main window, says so and stops `driver`.
void CloseWindows(qelm::TForm1& form, QTimer& driver) {
    form.close();
    std::fputs("closed\n", stderr);
    driver.stop();
}

}  // namespace

// Shows `folder` as drive c: and closes the main window while the scan waits on the mount made
// in FOLDER/held.
int ScanHeld(QApplication& application, const std::string& folder) {
    // Both live until the process ends, as the program's own do; so does the mount, whose
    // connection ends with the process.
    auto* drives = new qelm::testing::FakeDrives;
    drives->drives = {{'c', qelm::DriveItemText('c', folder), folder}};
    drives->totals = {{3, 10000000000}};
    drives->frees = {{3, 4000000000}};
    auto* files = new qelm::testing::HookedFileSystem;
    static std::atomic<bool> mounted = false;
    files->afterOpen = [held = folder + "/held"](std::string_view location) {
        if (location == held && !mounted.exchange(true)) {
            new qelm::testing::StalledMount(held + "/stalled");
        }
    };
    enum class Step { Start, Close, Done } step = Step::Start;
    QTimer driver;
    QObject::connect(&driver, &QTimer::timeout, [&] {
        qelm::TForm1* form = MainWindow();
        if (form == nullptr || form->driveAnswerPending()) {
            return;
        }
        switch (step) {
            case Step::Start:
                form->findChild<QPushButton*>(QStringLiteral("BtnStart"))->click();
                step = Step::Close;
                break;
            case Step::Close:
                if (mounted) {
                    // Put off by the scan until it gives the listing that waits up.
                    CloseWindows(*form, driver);
                    step = Step::Done;
                }
                break;
            case Step::Done:
                break;
        }
    });
    driver.start(10);
    return qelm::RunProgram(application, *drives, *files);
}

int main(int argc, char** argv) {
    if (argc == 3 && std::string_view(argv[1]) == "--scan-held") {
        QApplication application(argc, argv);
        return ScanHeld(application, argv[2]);
    }
    if (argc != 2) {
        std::fputs("usage: ProgramEndFixture PATH-TO-TYPE | --scan-held FOLDER\n", stderr);
        return 2;
    }
    QApplication application(argc, argv);
    const QString typed = QString::fromLocal8Bit(argv[1]);
    enum class Step { Open, Type, Cancel, Close, Done } step = Step::Open;
    QTimer driver;
    QObject::connect(&driver, &QTimer::timeout, [&] {
        qelm::TForm1* form = MainWindow();
        if (form == nullptr || form->driveAnswerPending()) {
            return;
        }
        auto* dialog = form->findChild<qelm::FileChooserDialog*>(QStringLiteral("ScanDialog"));
        switch (step) {
            case Step::Open:
                step = Step::Type;
                // Triggered from a call of its own, as the click below: the dialog's loop runs
                // inside it, and a timer is not called again while its call runs.
                QTimer::singleShot(0, form->findChild<QAction*>(QStringLiteral("MenuFO")),
                                   &QAction::trigger);
                break;
            case Step::Type:
                if (dialog->isVisible() && dialog->listed()) {
                    std::fprintf(stderr, "listed: %s\n",
                                 dialog->shownNames().join(u'|').toLocal8Bit().constData());
                    dialog->findChild<QLineEdit*>(QStringLiteral("fileName"))->setText(typed);
                    QTimer::singleShot(0, DefaultButton(*dialog), &QPushButton::click);
                    step = Step::Cancel;
                }
                break;
            case Step::Cancel:
                dialog->reject();
                step = Step::Close;
                break;
            case Step::Close:
                if (!form->commands().Running()) {
                    CloseWindows(*form, driver);
                    step = Step::Done;
                }
                break;
            case Step::Done:
                break;
        }
    });
    driver.start(10);
    return qelm::RunProgram(application);
}
