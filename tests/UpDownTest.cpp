/*
 * Checks how an UpDown steps its position and keeps the QLineEdit tied to it in line. Each test
 * makes its own BoundUpDown, at 5 in a range of 1 to 20 with wrap on, and steps it by call, by the
 * edit's arrow keys or by clicks on its arrows. The changing and changed signals are counted or
 * recorded to show when a step takes place.
 */
#include "views/widgets/UpDown.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

namespace qelm {
namespace {

struct BoundUpDown {
    BoundUpDown() {
        upDown.setRange(1, 20);
        upDown.setWrap(true);
        upDown.setAssociate(&edit);
        upDown.setPosition(5);
    }
    // Declared before upDown, so it is destroyed after it and the associate outlives the control
    // tied to it.
    QLineEdit edit;
    UpDown upDown;
};

TEST(UpDown, ShowsItsPositionInTheEdit) {
    BoundUpDown bound;
    EXPECT_EQ(bound.edit.text(), QStringLiteral("5"));
    bound.upDown.step(1);
    EXPECT_EQ(bound.upDown.position(), 6);
    EXPECT_EQ(bound.edit.text(), QStringLiteral("6"));
}

TEST(UpDown, WrapsAtBothEnds) {
    BoundUpDown bound;
    bound.upDown.setPosition(20);
    bound.upDown.step(1);
    EXPECT_EQ(bound.upDown.position(), 1);
    bound.upDown.step(-1);
    EXPECT_EQ(bound.upDown.position(), 20);
}

TEST(UpDown, StopsAtTheEndsWithoutWrap) {
    BoundUpDown bound;
    bound.upDown.setWrap(false);
    // Set before the signal is connected, so only the step below can be counted. A step that
    // cannot move sends no changing.
    bound.upDown.setPosition(20);
    int changes = 0;
    QObject::connect(&bound.upDown, &UpDown::changing, [&] { ++changes; });
    bound.upDown.step(1);
    EXPECT_EQ(bound.upDown.position(), 20);
    EXPECT_EQ(changes, 0);
}

TEST(UpDown, TellsOfAStepBeforeTheChange) {
    BoundUpDown bound;
    std::vector<int> seen;
    // The position is read inside the handler: still 5 while changing is sent, then 4 comes with
    // changed.
    QObject::connect(&bound.upDown, &UpDown::changing,
                     [&] { seen.push_back(bound.upDown.position()); });
    QObject::connect(&bound.upDown, &UpDown::changed,
                     [&](int position) { seen.push_back(position); });
    bound.upDown.step(-1);
    EXPECT_EQ(seen, (std::vector<int>{5, 4}));
}

TEST(UpDown, StepsWithTheEditsArrowKeys) {
    BoundUpDown bound;
    QTest::keyClick(&bound.edit, Qt::Key_Up);
    EXPECT_EQ(bound.upDown.position(), 6);
    QTest::keyClick(&bound.edit, Qt::Key_Down);
    // Two steps down after one up end at 4, not at the starting 5, which keys without effect would
    // leave too.
    QTest::keyClick(&bound.edit, Qt::Key_Down);
    EXPECT_EQ(bound.upDown.position(), 4);
}

TEST(UpDown, StepsNeitherByTheEditsKeysNorByItsArrowsWhileDisabled) {
    BoundUpDown bound;
    // childAt finds only visible children, so the control needs a size and must be shown before
    // its arrows can be clicked.
    bound.upDown.resize(15, 20);
    bound.upDown.show();
    int changes = 0;
    QObject::connect(&bound.upDown, &UpDown::changing, [&] { ++changes; });
    bound.upDown.setEnabled(false);
    // The edit itself stays enabled. Had all five steps here worked, the position would be 6 and
    // the count 5.
    QTest::keyClick(&bound.edit, Qt::Key_Up);
    QTest::keyClick(&bound.edit, Qt::Key_Down);
    QTest::keyClick(&bound.edit, Qt::Key_Down);
    QTest::mouseClick(bound.upDown.childAt(7, 3), Qt::LeftButton);
    bound.upDown.step(1);
    EXPECT_EQ(bound.upDown.position(), 5);
    EXPECT_EQ(bound.edit.text(), QStringLiteral("5"));
    EXPECT_EQ(changes, 0);
    bound.upDown.setEnabled(true);
    QTest::keyClick(&bound.edit, Qt::Key_Up);
    EXPECT_EQ(bound.upDown.position(), 6);
    // Just the one step after enabling is counted; those tried before it are not made up for.
    EXPECT_EQ(changes, 1);
}

TEST(UpDown, StepsWithItsArrows) {
    BoundUpDown bound;
    bound.upDown.resize(15, 20);
    bound.upDown.show();
    // In a height of 20, y = 3 falls on the upper arrow and y = 16 on the lower.
    QTest::mouseClick(bound.upDown.childAt(7, 3), Qt::LeftButton);
    EXPECT_EQ(bound.upDown.position(), 6);
    QTest::mouseClick(bound.upDown.childAt(7, 16), Qt::LeftButton);
    EXPECT_EQ(bound.upDown.position(), 5);
}

}  // namespace
}  // namespace qelm
