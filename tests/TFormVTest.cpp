/*
 * Checks the version window: its texts, fonts, colours and places, and where it appears. It is
 * built for a screen size and starts hidden; ShowInFront shows it, while its button and its close
 * box only hide it, so one object serves every showing and remembers its place. The tests reach
 * its children by object name.
 */
#include "views/windows/TFormV.h"

#include <gtest/gtest.h>

#include <QFontInfo>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace qelm {
namespace {

TEST(TFormV, ShowsTheProgramsNameAndVersion) {
    QWidget owner;
    TFormV formV({1024, 768}, &owner);
    EXPECT_EQ(formV.windowTitle(), QStringLiteral("バージョン情報"));
    EXPECT_FALSE(formV.isVisible());
    EXPECT_EQ(formV.size(), QSize(232, 171));
    EXPECT_TRUE(formV.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(formV.windowFlags().testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(formV.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(formV.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    const auto* label1 = formV.findChild<QLabel*>(QStringLiteral("Label1"));
    const auto* label4 = formV.findChild<QLabel*>(QStringLiteral("Label4"));
    const auto* button1 = formV.findChild<QPushButton*>(QStringLiteral("Button1"));
    // findChild gives null for a name it does not find, so this must hold before the pointers are
    // used.
    ASSERT_TRUE(label1 && label4 && button1);
    EXPECT_EQ(label1->text(), QStringLiteral("Qelm "));
    EXPECT_EQ(label1->pos(), QPoint(24, 20));
    // QFontInfo tells the font really in use, while font().family() would only repeat the one
    // asked for; the check needs that font to be installed.
    EXPECT_EQ(QFontInfo(label1->font()).family(), QStringLiteral("IPAPMincho"));
    EXPECT_EQ(label1->font().pixelSize(), 27);
    EXPECT_TRUE(label1->font().bold());
    EXPECT_TRUE(label1->font().italic());
    EXPECT_EQ(label1->palette().color(QPalette::WindowText), QColor(0, 0, 0x80));
    EXPECT_EQ(label4->text(), QStringLiteral("Ver 1.00"));
    EXPECT_EQ(label4->pos(), QPoint(144, 30));
    EXPECT_EQ(label4->font().pixelSize(), 13);
    EXPECT_EQ(label4->palette().color(QPalette::WindowText), QColor(0, 0, 0xFF));
    EXPECT_EQ(button1->text(), QStringLiteral("O.K"));
    EXPECT_EQ(button1->geometry(), QRect(80, 120, 60, 25));
}

TEST(TFormV, ShowsCentredTheFirstTimeAndOnceWhenAskedTwice) {
    QWidget owner;
    TFormV formV({1024, 768}, &owner);
    formV.ShowInFront();
    formV.ShowInFront();
    EXPECT_TRUE(formV.isVisible());
    EXPECT_EQ(owner.findChildren<TFormV*>().size(), 1);
    // Its frame, caption included, is centred, not its client area.
    const QRect frame = formV.frameGeometry();
    // Shows that there is a caption. Without one, centring the frame and centring the client area
    // would give the same place, and the next check could not tell them apart.
    ASSERT_GT(frame.height(), formV.height());
    EXPECT_EQ(frame.topLeft(), QPoint((1024 - frame.width()) / 2, (768 - frame.height()) / 2));
}

TEST(TFormV, ReappearsWhereItWasMovedTo) {
    QWidget owner;
    TFormV formV({1024, 768}, &owner);
    formV.ShowInFront();
    // Away from the centre, so that centring a second time would be noticed.
    formV.move(100, 120);
    formV.findChild<QPushButton*>(QStringLiteral("Button1"))->click();
    EXPECT_FALSE(formV.isVisible());
    formV.ShowInFront();
    EXPECT_TRUE(formV.isVisible());
    EXPECT_EQ(formV.pos(), QPoint(100, 120));
}

TEST(TFormV, ClosesWithItsCloseBoxAndKeepsItsPlace) {
    QWidget owner;
    TFormV formV({1024, 768}, &owner);
    formV.ShowInFront();
    formV.move(50, 60);
    formV.close();
    EXPECT_FALSE(formV.isVisible());
    formV.ShowInFront();
    EXPECT_EQ(formV.pos(), QPoint(50, 60));
}

}  // namespace
}  // namespace qelm
