/*
 * Checks the window positions worked out for a screen against calculated values.
 * ComputeWindowLayout turns a screen size into a layout as if the screen began at 0,0; FitIntoArea
 * moves that layout's windows into the free part of the screen; ComputeToolWindowPlaces then
 * places three more windows from the area and the layout. GrownWithWindow is tested apart from
 * this chain. The expected numbers come from integer arithmetic that drops fractions, so
 * multiplying and dividing in another order can shift them.
 */
#include "views/desktop/WindowLayout.h"

#include <gtest/gtest.h>

#include <string>

namespace qelm {
namespace {

// Rows fill this by position, so the fields must keep the order of the braces below; two swapped
// fields of one type would still compile.
struct LayoutRow {
    QSize screen;
    int scaleX, scaleY;
    QRect mainWindow;
    int treeWidth;
    QPoint btnClose, btnOption, btnStart, btnFSave, btnStop;
    int counterX, counterY;
    QRect treeWindow, fileListWindow;
    int gridFontPoints;
    QRect capacityWindow;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in LayoutRow's namespace.
// Without it a failure would print the row as raw bytes.
void PrintTo(const LayoutRow& row, std::ostream* out) {
    *out << row.screen.width() << "x" << row.screen.height();
}

class WindowLayoutTable : public testing::TestWithParam<LayoutRow> {};

TEST_P(WindowLayoutTable, GivesTheWorkedValues) {
    const LayoutRow& row = GetParam();
    const WindowLayout layout = ComputeWindowLayout(row.screen);
    EXPECT_EQ(layout.ScaleX, row.scaleX);
    EXPECT_EQ(layout.ScaleY, row.scaleY);
    EXPECT_EQ(layout.mainWindow, row.mainWindow);
    EXPECT_EQ(layout.TreeWidth, row.treeWidth);
    EXPECT_EQ(layout.btnClose, row.btnClose);
    EXPECT_EQ(layout.btnOption, row.btnOption);
    EXPECT_EQ(layout.btnStart, row.btnStart);
    EXPECT_EQ(layout.btnFSave, row.btnFSave);
    EXPECT_EQ(layout.btnStop, row.btnStop);
    EXPECT_EQ(layout.CounterX, row.counterX);
    EXPECT_EQ(layout.CounterY, row.counterY);
    EXPECT_EQ(layout.treeWindow, row.treeWindow);
    EXPECT_EQ(layout.fileListWindow, row.fileListWindow);
    EXPECT_EQ(layout.gridFontPoints, row.gridFontPoints);
    EXPECT_EQ(layout.capacityWindow, row.capacityWindow);
}

// The 800 x 600 row, worked: 800 * 100 / 640 and 600 * 100 / 480 both give a scale of 125. The
// main window is 600 - 24 = 576 high and the tree 2 * 125 + 20 = 270 wide. btnStart, btnFSave and
// CounterX lie 20, 190 and 290 past the tree width, at 290, 460 and 560. CounterY is 125 * 330 /
// 100 = 412, fraction dropped.
INSTANTIATE_TEST_SUITE_P(Screens, WindowLayoutTable,
                         testing::Values(LayoutRow{{640, 480},
                                                   100,
                                                   100,
                                                   {0, 0, 640, 456},
                                                   220,
                                                   {2, 386},
                                                   {80, 386},
                                                   {240, 386},
                                                   {410, 386},
                                                   {410, 350},
                                                   510,
                                                   330,
                                                   {0, 0, 220, 416},
                                                   {220, 0, 440, 356},
                                                   9,
                                                   {220, 134, 422, 320}},
                                         LayoutRow{{800, 600},
                                                   125,
                                                   125,
                                                   {0, 0, 800, 576},
                                                   270,
                                                   {2, 476},
                                                   {100, 476},
                                                   {290, 476},
                                                   {460, 476},
                                                   {460, 350},
                                                   560,
                                                   412,
                                                   {0, 0, 270, 506},
                                                   {270, 0, 440, 476},
                                                   8,
                                                   {270, 218, 450, 350}},
                                         LayoutRow{{1024, 768},
                                                   160,
                                                   160,
                                                   {0, 0, 1024, 744},
                                                   340,
                                                   {3, 644},
                                                   {128, 644},
                                                   {360, 644},
                                                   {530, 644},
                                                   {530, 350},
                                                   630,
                                                   528,
                                                   {0, 0, 340, 674},
                                                   {340, 0, 440, 644},
                                                   8,
                                                   {340, 378, 450, 350}}),
                         [](const testing::TestParamInfo<LayoutRow>& info) {
                             // GoogleTest needs unique names made of letters, digits and
                             // underscores, so two rows for one screen size would clash.
                             return std::to_string(info.param.screen.width()) + "x" +
                                    std::to_string(info.param.screen.height());
                         });

// The widest screen that keeps a scale of 100, though 660 * 100 / 640 would give 103. Its height
// does not count either: 900 would give 187.
TEST(WindowLayout, AScreen660WideKeepsTheDesignScale) {
    const WindowLayout layout = ComputeWindowLayout({660, 900});
    EXPECT_EQ(layout.ScaleX, 100);
    EXPECT_EQ(layout.ScaleY, 100);
    EXPECT_EQ(layout.mainWindow, QRect(10, 0, 640, 876));
    EXPECT_EQ(layout.gridFontPoints, 9);
    EXPECT_EQ(layout.btnClose, QPoint(2, 806));  // 70 above the bottom on the design scale
}

// One pixel more switches to scaling: 661 * 100 / 640 = 103. The button row then stands 100 above
// the main window's bottom instead of 70, even though ScaleY is still 100.
TEST(WindowLayout, AScreen661WideScalesByWidthAndHeight) {
    const WindowLayout layout = ComputeWindowLayout({661, 480});
    EXPECT_EQ(layout.ScaleX, 103);
    EXPECT_EQ(layout.ScaleY, 100);
    EXPECT_EQ(layout.gridFontPoints, 8);
    EXPECT_EQ(layout.btnClose.y(), 456 - 100);
}

// Once scaling applies, the height's scale has no lower bound of 100: 400 * 100 / 480 = 83, which
// puts CounterY at 273, above its design value of 330.
TEST(WindowLayout, AWideLowScreenCanScaleBelowTheDesignHeight) {
    const WindowLayout layout = ComputeWindowLayout({1024, 400});
    EXPECT_EQ(layout.ScaleX, 160);
    EXPECT_EQ(layout.ScaleY, 83);
    EXPECT_EQ(layout.CounterY, 83 * 330 / 100);
}

// 1366 * 100 / 640 = 213, so the main window is 640 * 213 / 100 = 1363 wide and the 3 pixels left
// over put it at 3 / 2 = 1. The tree is 2 * 213 + 20 = 446 wide.
TEST(WindowLayout, A1366By768Screen) {
    const WindowLayout layout = ComputeWindowLayout({1366, 768});
    EXPECT_EQ(layout.ScaleX, 213);
    EXPECT_EQ(layout.mainWindow, QRect(1, 0, 1363, 744));
    EXPECT_EQ(layout.TreeWidth, 446);
    EXPECT_EQ(layout.treeWindow, QRect(1, 0, 446, 674));
    EXPECT_EQ(layout.fileListWindow.left(), 447);
}

TEST(WindowLayout, TheFileListAndCapacityWindowsBeginWhereTheTreeWindowEnds) {
    for (const QSize screen : {QSize(640, 480), QSize(1024, 768), QSize(1366, 768)}) {
        const WindowLayout layout = ComputeWindowLayout(screen);
        EXPECT_EQ(layout.treeWindow.left(), layout.mainWindow.left());
        // QRect::right() is left + width - 1, the last column inside, so + 1 gives the first free
        // column, with no gap and no overlap.
        EXPECT_EQ(layout.fileListWindow.left(), layout.treeWindow.right() + 1);
        EXPECT_EQ(layout.capacityWindow.left(), layout.treeWindow.right() + 1);
    }
}

// The list starts at 220 and is 440 wide, 20 more than the screen has. The computed layout keeps
// this overhang; FitIntoArea is what pulls it in.
TEST(WindowLayout, TheFileListReachesPastTheDesignScreensEdge) {
    const WindowLayout layout = ComputeWindowLayout({640, 480});
    EXPECT_EQ(layout.fileListWindow.left() + layout.fileListWindow.width(), 660);
}

TEST(WindowLayout, TheStopButtonStaysBesideTheProgressBar) {
    for (const QSize screen : {QSize(640, 480), QSize(1920, 1080), QSize(3840, 2160)}) {
        const WindowLayout layout = ComputeWindowLayout(screen);
        EXPECT_EQ(layout.btnStop.y(), 350);
        EXPECT_EQ(layout.btnStop.x(), layout.btnFSave.x());
    }
}

// The parts of screens from 640 x 480 to 1920 x 1080 that panels and task bars leave free.
class FitIntoAreaTable : public testing::TestWithParam<QRect> {};

// The layout is computed from the area's size alone, so FitIntoArea has to add the corner, such as
// 1920,32 in the last row, and pull in what sticks out.
TEST_P(FitIntoAreaTable, PutsEveryWindowInsideTheArea) {
    const QRect area = GetParam();
    const WindowLayout computed = ComputeWindowLayout(area.size());
    const WindowLayout fitted = FitIntoArea(computed, area);
    const std::pair<const char*, QRect> windows[] = {{"main", fitted.mainWindow},
                                                     {"tree", fitted.treeWindow},
                                                     {"file list", fitted.fileListWindow},
                                                     {"capacity", fitted.capacityWindow}};
    for (const auto& [name, window] : windows) {
        EXPECT_TRUE(area.contains(window)) << name;
        EXPECT_FALSE(window.isEmpty()) << name;
    }
    // Only the windows move; the tree window ends where the file list window begins.
    EXPECT_EQ(fitted.mainWindow.size(), computed.mainWindow.size());
    EXPECT_EQ(fitted.fileListWindow.size(), computed.fileListWindow.size());
    EXPECT_EQ(fitted.capacityWindow.size(), computed.capacityWindow.size());
    EXPECT_EQ(fitted.treeWindow.topLeft(), fitted.mainWindow.topLeft());
    EXPECT_EQ(fitted.treeWindow.right() + 1, fitted.fileListWindow.left());
    EXPECT_EQ(fitted.btnClose, computed.btnClose);
    EXPECT_EQ(fitted.CounterX, computed.CounterX);
    // TreeWidth stays as computed even where the tree window is narrowed: for 640 x 480 it is
    // still 220 while the window is 200 wide.
    EXPECT_EQ(fitted.TreeWidth, computed.TreeWidth);
}

INSTANTIATE_TEST_SUITE_P(Areas, FitIntoAreaTable,
                         testing::Values(QRect(0, 0, 640, 480), QRect(0, 0, 661, 480),
                                         QRect(0, 0, 700, 500), QRect(0, 0, 800, 600),
                                         QRect(0, 0, 1024, 768), QRect(0, 0, 1366, 768),
                                         QRect(0, 0, 1920, 1080), QRect(0, 27, 640, 453),
                                         QRect(0, 0, 1024, 728), QRect(48, 0, 1872, 1080),
                                         QRect(1920, 32, 1280, 992)),
                         [](const testing::TestParamInfo<QRect>& info) {
                             // The corner is part of the name, so areas of one size at different
                             // places stay distinct. A negative x or y would add a minus sign,
                             // which GoogleTest does not accept.
                             const QRect& area = info.param;
                             return std::to_string(area.width()) + "x" +
                                    std::to_string(area.height()) + "at" +
                                    std::to_string(area.x()) + "_" + std::to_string(area.y());
                         });

// The list moves left to 640 - 440 = 200 and the tree shrinks to end there. The capacity window
// moves on its own, to 640 - 422 = 218, so it no longer begins at the tree's end.
TEST(FitIntoArea, MovesTheFileListInsideA640By480ScreenAndEndsTheTreeThere) {
    const WindowLayout layout = FitIntoArea(ComputeWindowLayout({640, 480}), {0, 0, 640, 480});
    EXPECT_EQ(layout.mainWindow, QRect(0, 0, 640, 456));
    EXPECT_EQ(layout.fileListWindow, QRect(200, 0, 440, 356));
    EXPECT_EQ(layout.treeWindow, QRect(0, 0, 200, 416));
    EXPECT_EQ(layout.capacityWindow, QRect(218, 134, 422, 320));
}

// The list ends at 340 + 440 = 780, well within 1024, so nothing is pulled in and the windows only
// move down by 27.
TEST(FitIntoArea, LeavesALayoutThatFitsWhereItIsButForTheAreasCorner) {
    const WindowLayout computed = ComputeWindowLayout({1024, 741});
    const WindowLayout layout = FitIntoArea(computed, {0, 27, 1024, 741});
    EXPECT_EQ(layout.mainWindow, computed.mainWindow.translated(0, 27));
    EXPECT_EQ(layout.treeWindow, computed.treeWindow.translated(0, 27));
    EXPECT_EQ(layout.fileListWindow, computed.fileListWindow.translated(0, 27));
    EXPECT_EQ(layout.capacityWindow, computed.capacityWindow.translated(0, 27));
}

// Growth is added one to one: 180 + (744 - 350) = 574. An outer size of 200 would give 30, so the
// result stays at 180.
TEST(GrownWithWindow, AddsWhatTheWindowGrewByAndNeverLessThanTheDesign) {
    struct Case {
        int designSize, designOuter, outer, size;
    };
    const Case cases[] = {
        {180, 350, 350, 180},
        {180, 350, 351, 181},
        {180, 350, 744, 574},
        {180, 350, 200, 180},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GrownWithWindow(c.designSize, c.designOuter, c.outer), c.size) << c.outer;
    }
}

// The windows start 24, 48 and 72 right of and below the file list's corner, then move left or up
// to fit. At 1024 x 768 the list begins at 340, so the first stands at 364; the second would run
// from 388 to 1028 and moves to 1024 - 640 = 384.
TEST(ToolWindowPlaces, StandBesideTheTreeAndStayOnTheScreen) {
    const struct {
        QSize screen;
        QRect largestFiles, fileTypes, treemap;
    } rows[] = {
        // The small screen has no room beside the tree: the windows move left to fit.
        {{640, 480}, {0, 24, 640, 400}, {0, 48, 640, 400}, {0, 40, 640, 440}},
        {{1024, 768}, {364, 24, 640, 422}, {384, 48, 640, 422}, {384, 72, 640, 537}},
        {{1920, 1080}, {644, 24, 960, 594}, {668, 48, 960, 594}, {692, 72, 1152, 756}},
        {{1366, 768}, {471, 24, 683, 422}, {495, 48, 683, 422}, {519, 72, 819, 537}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.screen.width()) + "x" +
                     std::to_string(row.screen.height()));
        const ToolWindowPlaces places = ComputeToolWindowPlaces(QRect(QPoint(0, 0), row.screen),
                                                                ComputeWindowLayout(row.screen));
        EXPECT_EQ(places.largestFiles, row.largestFiles);
        EXPECT_EQ(places.fileTypes, row.fileTypes);
        EXPECT_EQ(places.treemap, row.treemap);
        for (const QRect& place : {places.largestFiles, places.fileTypes, places.treemap}) {
            EXPECT_TRUE(QRect(QPoint(0, 0), row.screen).contains(place));
        }
    }
}

TEST(ToolWindowPlaces, StayInsideTheFreePartOfTheScreen) {
    // A panel of 30 pixels across the top of a 1024 x 768 screen, one of 40 on its left.
    const QRect area(40, 30, 984, 738);
    const WindowLayout layout = FitIntoArea(ComputeWindowLayout(area.size()), area);
    const ToolWindowPlaces places = ComputeToolWindowPlaces(area, layout);
    // Below the file list window's top, and moved left to end at the area's right edge.
    EXPECT_EQ(places.largestFiles.top(), layout.fileListWindow.top() + 24);
    // The file list begins at 368 here, so from 368 + 24 = 392 a width of 640 would reach 1032,
    // past the area's end at 1024.
    EXPECT_EQ(places.largestFiles.right(), area.right());
    for (const QRect& place : {places.largestFiles, places.fileTypes, places.treemap}) {
        EXPECT_TRUE(area.contains(place));
    }
    EXPECT_EQ(places.treemap.right(), area.right());
}

}  // namespace
}  // namespace qelm
