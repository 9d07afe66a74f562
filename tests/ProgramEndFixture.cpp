// The program as it starts, driven as a user would: it opens スキャンを開く in the folder it
// was started in, waits for the dialog's listing, types the path given as its one argument and
// presses Enter, cancels the dialog and closes the main window. It says on its error output
// what the dialog listed and when the windows are closed; the test that runs it then waits for
// its end.

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <cstdio>

#include "app/ProgramRun.h"
#include "app/TForm1.h"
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

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: ProgramEndFixture PATH-TO-TYPE\n", stderr);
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
                    form->close();
                    std::fputs("closed\n", stderr);
                    step = Step::Done;
                    driver.stop();
                }
                break;
            case Step::Done:
                break;
        }
    });
    driver.start(10);
    return qelm::RunProgram(application);
}
