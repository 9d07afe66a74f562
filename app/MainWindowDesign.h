#pragma once

#include <QRect>
#include <array>

// Where the main window's controls lie at design, in its client area (the labels and the
// controls of a panel or group box in that panel): left, top, width and height in pixels at 96
// pixels per inch. The panel fit (PanelFit) moves and widens some of them for the fonts in use.

namespace qelm {

struct DesignPlace {
    int left;
    int top;
    int width;
    int height;
};

/// `place` as the rectangle a control is placed at.
inline QRect RectOf(const DesignPlace& place) {
    return {place.left, place.top, place.width, place.height};
}

namespace Design {

inline constexpr DesignPlace Chart1{8, 8, 240, 200};
inline constexpr DesignPlace DriveComboBox1{256, 8, 140, 18};
inline constexpr DesignPlace GroupBox1{266, 40, 120, 112};
inline constexpr DesignPlace Panel2{256, 165, 140, 120};
inline constexpr DesignPlace Panel1{8, 220, 240, 96};
inline constexpr DesignPlace Chart2{410, 8, 205, 165};
inline constexpr DesignPlace Panel3{410, 185, 205, 110};
inline constexpr DesignPlace ProgressBar1{20, 350, 250, 16};

/// The drive panel's lines: Label1 to Label4 at the left, the captions Label13 to Label15 beside
/// the last three.
inline constexpr int DriveLineLeft = 16;
inline constexpr int DriveCaptionLeft = 110;
inline constexpr std::array<int, 4> DriveLineTops = {8, 28, 48, 68};

/// The memory panel's lines, Label7 to Label11.
inline constexpr int MemoryLineLeft = 8;
inline constexpr std::array<int, 5> MemoryLineTops = {8, 28, 48, 68, 88};

}  // namespace Design

}  // namespace qelm
