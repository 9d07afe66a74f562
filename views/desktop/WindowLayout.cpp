/*
 * Computes where the program's windows and buttons go, from sizes alone and with integer
 * arithmetic. ComputeWindowLayout scales a 640 by 480 design to the screen, in percent, as if the
 * screen began at 0,0. FitIntoArea then moves that layout to a real area and shrinks what does not
 * fit, and ComputeToolWindowPlaces cascades further windows from the file list's corner.
 */
#include "views/desktop/WindowLayout.h"

#include <algorithm>

namespace qelm {

namespace {

constexpr std::int32_t DesignWidth = 640;
constexpr std::int32_t DesignHeight = 480;
constexpr std::int32_t ProgressBarTop = 350;  // BtnStop stays beside the progress bar

}  // namespace

WindowLayout ComputeWindowLayout(QSize screen) {
    const std::int32_t width = screen.width();
    const std::int32_t height = screen.height();
    WindowLayout layout;
    // Up to a width of 660 the default scales stay. An 800 by 600 screen gives 125 for both, and
    // so a main window 800 wide and a TreeWidth of 270.
    if (width > DesignWidth + 20) {
        layout.ScaleX = width * 100 / DesignWidth;
        layout.ScaleY = height * 100 / DesignHeight;
    }
    // The smallest scale computed above is 103, at width 661, so 100 can only be the default that
    // was kept.
    const bool designScale = layout.ScaleX == 100;

    const std::int32_t mainWidth = DesignWidth * layout.ScaleX / 100;
    const std::int32_t mainHeight = height - 24;
    // The percent is rounded down, so the scaled width can fall short of the screen: 1366 gives
    // 213 percent and 1363 pixels, and centring starts the window at 1.
    layout.mainWindow = QRect((width - mainWidth) / 2, 0, mainWidth, mainHeight);
    layout.TreeWidth = layout.ScaleX * 200 / 100 + 20;

    const std::int32_t rowTop = designScale ? mainHeight - 70 : mainHeight - 100;
    layout.btnClose = QPoint(layout.ScaleX * 2 / 100, rowTop);
    layout.btnOption = QPoint(layout.ScaleX * 80 / 100, rowTop);
    layout.btnStart = QPoint(layout.TreeWidth + 20, rowTop);
    layout.btnFSave = QPoint(layout.btnStart.x() + BtnStartSize.width() + 50, rowTop);
    layout.btnStop = QPoint(layout.btnFSave.x(), ProgressBarTop);
    layout.CounterX = layout.btnStop.x() + BtnStopSize.width() + 20;
    layout.CounterY = layout.ScaleY * 330 / 100;

    const QPoint mainPlace = layout.mainWindow.topLeft();
    // The file list and capacity windows begin where the tree window ends; a tree window further
    // right would cover the first letters of the file names.
    layout.treeWindow = QRect(mainPlace, QSize(layout.TreeWidth, rowTop + 30));
    layout.fileListWindow =
        QRect(mainPlace.x() + layout.TreeWidth, mainPlace.y(), 440, height - 124);
    const QSize capacitySize = designScale ? QSize(422, 320) : QSize(450, 350);
    // Placed up from the screen's bottom edge: at 800 by 600 the top is 600 - 30 - 350 - 2 = 218.
    layout.capacityWindow =
        QRect(QPoint(mainPlace.x() + layout.TreeWidth,
                     height - layout.ScaleY * 24 / 100 - capacitySize.height() - 2),
              capacitySize);
    layout.gridFontPoints = designScale ? 9 : 8;
    return layout;
}

WindowLayout FitIntoArea(WindowLayout layout, const QRect& area) {
    const auto fit = [&area](QRect& window) {
        window.translate(area.topLeft());
        // The size is cut before the window is moved. A window larger than the area would give
        // std::clamp an upper bound below its lower one, which is undefined. The + 1 below is
        // there because QRect's right() and bottom() are the last pixels inside.
        window.setSize(window.size().boundedTo(area.size()));
        window.moveLeft(std::clamp(window.left(), area.left(), area.right() - window.width() + 1));
        window.moveTop(std::clamp(window.top(), area.top(), area.bottom() - window.height() + 1));
    };
    // Taken before fitting, in the area's coordinates, to tell afterwards how far the list was
    // pushed left.
    const int fileListLeft = layout.fileListWindow.left() + area.left();
    for (QRect* window :
         {&layout.mainWindow, &layout.treeWindow, &layout.fileListWindow, &layout.capacityWindow}) {
        fit(*window);
    }
    const int movedBy = fileListLeft - layout.fileListWindow.left();
    // The tree gives up the width the list moved over it. With a list 440 wide at 270 in an area
    // 700 wide from 0, the list moves to 260 and a tree of 270 shrinks to 260.
    if (movedBy > 0) {
        layout.treeWindow.setWidth(std::max(1, layout.treeWindow.width() - movedBy));
    }
    return layout;
}

namespace {

// The outer rectangle of `wanted` at `topLeft`, moved left and up to stay inside `area` and no
// larger than it.
QRect InsideArea(const QRect& area, QPoint topLeft, QSize wanted) {
    // Bounding the size first keeps the clamps' bounds in order here too.
    const QSize size = wanted.boundedTo(area.size());
    return QRect(QPoint(std::clamp(topLeft.x(), area.left(), area.right() + 1 - size.width()),
                        std::clamp(topLeft.y(), area.top(), area.bottom() + 1 - size.height())),
                 size);
}

// `percent` of `length`, at least `least`.
int ShareOfScreen(int length, int percent, int least) {
    // Half of 1366 is 683 and is kept, while half of 1000 is raised to a least of 640. InsideArea
    // cuts the result again where the area is smaller than that.
    return std::max(least, length * percent / 100);
}

}  // namespace

ToolWindowPlaces ComputeToolWindowPlaces(const QRect& area, const WindowLayout& layout) {
    constexpr int Step = 24;  // each window this much further right and lower
    const QPoint first = layout.fileListWindow.topLeft() + QPoint(Step, Step);
    const QSize list(ShareOfScreen(area.width(), 50, 640), ShareOfScreen(area.height(), 55, 400));
    const QSize map(ShareOfScreen(area.width(), 60, 640), ShareOfScreen(area.height(), 70, 440));
    return {InsideArea(area, first, list), InsideArea(area, first + QPoint(Step, Step), list),
            InsideArea(area, first + QPoint(2 * Step, 2 * Step), map)};
}

// Only growth beyond the design counts: a size of 300 designed for an outer 640 becomes 460 at 800
// and stays 300 at 500.
int GrownWithWindow(int designSize, int designOuter, int outer) {
    return designSize + std::max(0, outer - designOuter);
}

}  // namespace qelm
