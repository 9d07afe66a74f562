#include "views/desktop/DialogsOnTop.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <memory>

namespace qelm {
namespace {

bool OnTop(const QWidget& window) {
    return window.windowFlags().testFlag(Qt::WindowStaysOnTopHint) &&
           window.windowHandle() != nullptr &&
           window.windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint);
}

// Opens a modal message box over `owner` as the toolkit's dialogs do; whether it was on top
// while shown.
bool MessageBoxOnTop(QWidget& owner) {
    bool onTop = false;
    QTimer::singleShot(0, [&onTop] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            onTop = OnTop(*box);
            box->done(QMessageBox::Ok);
        }
    });
    QMessageBox::warning(&owner, QStringLiteral("Qelm"), QStringLiteral("既に存在します"));
    return onTop;
}

TEST(DialogsOnTop, PutsTheWindowsOpenedOverTheProgramsWindowsOnTopBeforeTheirFirstShow) {
    QWidget owner;
    auto* control = new QPushButton(&owner);
    owner.show();
    const auto onTop = std::make_unique<DialogsOnTop>(nullptr);
    EXPECT_TRUE(MessageBoxOnTop(owner));
    // A box over a box, as the save dialog's overwrite question.
    QMessageBox outer(&owner);
    outer.show();
    EXPECT_TRUE(OnTop(outer));
    EXPECT_TRUE(MessageBoxOnTop(outer));
    QWidget window(&owner, Qt::Window);
    window.show();
    EXPECT_TRUE(OnTop(window));
    // Neither the program's own first window, nor its controls, nor its menus.
    EXPECT_FALSE(owner.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_FALSE(control->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QMenu menu(&owner);
    menu.addAction(QStringLiteral("ﾍﾙﾌﾟ"));
    menu.popup(QPoint(10, 10));
    EXPECT_FALSE(menu.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
}

TEST(DialogsOnTop, LeavesWindowsAloneOnceGone) {
    QWidget owner;
    owner.show();
    std::make_unique<DialogsOnTop>(nullptr).reset();
    EXPECT_FALSE(MessageBoxOnTop(owner));
}

TEST(DialogFlags, AreADialogsAboveOrdinaryWindows) {
    QWidget owner;
    QDialog dialog(&owner, DialogFlags());
    EXPECT_EQ(dialog.windowType(), Qt::Dialog);
    EXPECT_TRUE(dialog.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // The toolkit adds the usual caption.
    EXPECT_TRUE(dialog.windowFlags().testFlag(Qt::WindowTitleHint));
    EXPECT_TRUE(dialog.windowFlags().testFlag(Qt::WindowCloseButtonHint));
}

}  // namespace
}  // namespace qelm
