#pragma once

#include <array>

#include "app/MainWindowDesign.h"

namespace qelm {

/// The main window's drive and memory panels sized to the lines they show. The design sizes
/// hold for the narrow digits of the design font and for amounts below 2 GB; with the fonts
/// in use and 64-bit amounts the drive panel's amounts would run into their captions and the
/// memory lines past the panel's edge. Where the widened panels do not fit the window, the
/// layout gives way and never the texts: first the gaps between the three columns (drive
/// panel, options, memory panel) get tighter, then each caption of the drive panel moves above
/// its amount, which makes the panel narrower and taller and the disk pie above it lower.
/// All places are in the main window's client area, or in the panel for the labels.
struct PanelFit {
    bool stacked = false;                    // each caption above its amount
    int amountLeft = Design::DriveLineLeft;  // left of the drive panel's amounts
    std::array<int, 3> amountTops = {Design::DriveLineTops[1], Design::DriveLineTops[2],
                                     Design::DriveLineTops[3]};
    int captionLeft = Design::DriveCaptionLeft;  // left of the drive panel's captions
    std::array<int, 3> captionTops = amountTops;
    int drivePanelWidth = Design::Panel1.width;  // also the disk pie's width
    int drivePanelTop = Design::Panel1.top;
    int drivePanelHeight = Design::Panel1.height;
    int diskPieHeight = Design::Chart1.height;
    int optionsShift = 0;                         // how far the drive selector and the options move
    int memoryShift = 0;                          // how far the memory pie and panel move
    int memoryPanelWidth = Design::Panel3.width;  // also the memory pie's width
};

/// The widths the panels' texts need, in pixels.
struct PanelTextWidths {
    int amount = 0;      // the widest amount line of the drive panel
    int caption = 0;     // its widest caption
    int memoryLine = 0;  // the widest memory line
};

/// The fit of the panels for `widths` in a main window `windowWidth` pixels wide, frame
/// included (the client area is taken as 8 pixels narrower, for a frame of up to 4 pixels a
/// side). Nothing gets larger than it must or smaller than its design size, but for the gaps
/// and the drive panel where the window is too narrow.
PanelFit FitPanels(const PanelTextWidths& widths, int windowWidth);

}  // namespace qelm
