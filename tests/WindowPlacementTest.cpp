/*
 * Checks that windows are placed by their outer rectangle, frame included, first as plain
 * arithmetic and then on real widgets.
 */
#include "views/desktop/WindowPlacement.h"

#include <gtest/gtest.h>

#include <QWidget>

namespace qelm {
namespace {

struct CentreCase {
    QSize screen;
    QSize outer;
    QPoint topLeft;
};

// Each coordinate is half of what is left over: (1023 - 236) / 2 = 393, and (640 - 701) / 2 = -30
// where rounding down would give -31.
TEST(CentredTopLeft, CentresTheOuterSizeTruncatingTowardZero) {
    const CentreCase cases[] = {
        {{1024, 768}, {236, 195}, {394, 286}},
        {{640, 480}, {240, 200}, {200, 140}},
        {{1023, 767}, {236, 196}, {393, 285}},
        {{640, 480}, {701, 503}, {-30, -11}},  // larger than the screen: truncated toward zero
    };
    for (const CentreCase& c : cases) {
        EXPECT_EQ(CentredTopLeft(c.screen, c.outer), c.topLeft)
            << c.screen.width() << "x" << c.screen.height() << " " << c.outer.width() << "x"
            << c.outer.height();
    }
}

TEST(PlaceWindow, PutsTheOuterRectangleWhereItIsAskedOnceFramed) {
    QWidget window;
    PlaceWindow(window, QRect(20, 30, 300, 200));
    window.show();
    // Makes sure that the platform adds a frame; without one the next check could pass for the
    // inner size too.
    ASSERT_NE(window.frameGeometry().size(), window.size());
    EXPECT_EQ(window.frameGeometry(), QRect(20, 30, 300, 200));
}

TEST(CentreWindow, CentresTheFramedWindow) {
    QWidget window;
    window.resize(232, 171);
    CentreWindow(window, {800, 600});
    window.show();
    const QRect frame = window.frameGeometry();
    ASSERT_NE(frame.size(), window.size());
    EXPECT_EQ(window.size(), QSize(232, 171));
    EXPECT_EQ(frame.topLeft(), CentredTopLeft({800, 600}, frame.size()));
}

}  // namespace
}  // namespace qelm
