#pragma once

namespace qelm {

/// The main window's drive and memory panels sized to the lines they show. The design sizes
/// hold for the narrow digits of the design font and for amounts below 2 GB; with the fonts
/// in use and 64-bit amounts the drive panel's amounts would run into their captions and the
/// memory lines past the panel's edge.
struct PanelFit {
    int captionLeft = 110;       // left of the drive panel's captions
    int drivePanelWidth = 240;   // also the disk pie's width
    int shift = 0;               // how far every control right of the drive panel moves right
    int memoryPanelWidth = 205;  // also the memory pie's width
};

/// The fit for the widest amount line of the drive panel, its widest caption and the widest
/// memory line, all in pixels. Nothing gets smaller than its design size.
PanelFit FitPanels(int amountWidth, int captionWidth, int memoryLineWidth);

}  // namespace qelm
