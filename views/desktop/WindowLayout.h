#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <cstdint>

namespace qelm {

/// Sizes of the main window's buttons; the layout places them, their sizes never change.
inline constexpr QSize BtnCloseSize{70, 24};
inline constexpr QSize BtnOptionSize{110, 24};
inline constexpr QSize BtnStartSize{120, 24};
inline constexpr QSize BtnFSaveSize{80, 24};
inline constexpr QSize BtnStopSize{80, 24};

/// Where the windows go on a screen, computed once at start-up. Window rectangles are outer
/// rectangles (frame and caption included) in screen pixels; button places are in the main
/// window's client area.
struct WindowLayout {
    std::int32_t ScaleX = 100;  // percent of a 640-pixel-wide screen
    std::int32_t ScaleY = 100;  // percent of a 480-pixel-high screen
    std::int32_t TreeWidth = 0;
    std::int32_t CounterX = 0;  // where the export's first counter line is drawn
    std::int32_t CounterY = 0;

    QRect mainWindow;
    QPoint btnClose;
    QPoint btnOption;
    QPoint btnStart;
    QPoint btnFSave;
    QPoint btnStop;

    QRect treeWindow;
    QRect fileListWindow;
    QRect capacityWindow;

    int gridFontPoints = 9;  // the file grid's font size
};

/// The layout on a screen of `screen` pixels. The scales follow the screen only when it is
/// wider than 660 pixels, and then the width alone decides whether they do; every division
/// truncates toward zero.
WindowLayout ComputeWindowLayout(QSize screen);

/// `layout`, computed for the size of `area`, placed inside `area`: the part of the screen that
/// panels and task bars leave free, in screen pixels. Every window moves by the area's top left
/// corner, is made no larger than the area, and moves back inside it where it would pass its
/// right or bottom edge, so that its caption and close box can be reached. Where the file list
/// window moves left so, the tree window ends where it now begins, so that the tree's scroll
/// bar stays uncovered. The scales, the button places and the counter place do not change.
WindowLayout FitIntoArea(WindowLayout layout, const QRect& area);
/// The places of the space windows "最大ファイル", "ファイルの種類" and "ツリーマップ", outer
/// rectangles in screen pixels.
struct ToolWindowPlaces {
    QRect largestFiles;
    QRect fileTypes;
    QRect treemap;
};

/// Where the space windows go in `area`, the free part of the screen, laid out as `layout`:
/// where the file list window begins, each a little lower and further right than the one
/// before, as large as a share of the area (at least 640 x 400, the treemap 640 x 440) and
/// moved left and up as far as they need to stay inside it.
ToolWindowPlaces ComputeToolWindowPlaces(const QRect& area, const WindowLayout& layout);

/// The size of a part that fills what its window grows by: `designSize` while the window's
/// outer size is `designOuter` or less, and every pixel more of `outer` on top of it. The file
/// list's name column and the capacity pie grow so with a resized or maximised window.
int GrownWithWindow(int designSize, int designOuter, int outer);

}  // namespace qelm
