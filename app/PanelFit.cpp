#include "app/PanelFit.h"

#include <algorithm>

namespace qelm {

namespace {

constexpr int FrameAllowance = 8;  // a frame of up to 4 pixels on each side
constexpr int RightRoom = 4;       // between the memory panel and the client area's right edge

constexpr int DriveLeft = Design::Panel1.left;  // left of the disk pie and the drive panel
constexpr int OptionsLeft = Design::Panel2.left;
constexpr int OptionsWidth = Design::Panel2.width;  // the drive selector, the sort order panel
constexpr int MemoryLeft = Design::Panel3.left;
constexpr int TightGap = 6;

constexpr int LineLeft = Design::DriveLineLeft;  // left of the drive panel's lines
constexpr int Gap = 6;                           // between an amount and its caption
constexpr int TextRoom = 8;                      // between the last text and a panel's right edge
constexpr int MemoryLineLeft = Design::MemoryLineLeft;

// Stacked drive panel: the drive's name, then each caption with its amount below it.
constexpr int FirstCaptionTop = Design::DriveLineTops[1];
constexpr int AmountBelowCaption = 15;
constexpr int CaptionPitch = 34;
constexpr int AmountIndent = 12;
constexpr int LineHeight = 13;
constexpr int BottomRoom = 6;
constexpr int PieToPanel = 12;  // between the disk pie and the drive panel

// How wide the three columns and their gaps are, from the drive panel's left edge.
int Span(int driveWidth, int gap, int optionsToMemory, int memoryWidth) {
    return DriveLeft + driveWidth + gap + OptionsWidth + optionsToMemory + memoryWidth;
}

}  // namespace

PanelFit FitPanels(const PanelTextWidths& widths, int windowWidth) {
    const PanelFit design;
    const int designGap = OptionsLeft - (DriveLeft + design.drivePanelWidth);
    const int designOptionsToMemory = MemoryLeft - (OptionsLeft + OptionsWidth);
    const int room = windowWidth - FrameAllowance - RightRoom;

    PanelFit fit;
    fit.memoryPanelWidth =
        std::max(design.memoryPanelWidth, MemoryLineLeft + widths.memoryLine + TextRoom);
    fit.captionLeft = std::max(design.captionLeft, LineLeft + widths.amount + Gap);
    fit.drivePanelWidth =
        std::max(design.drivePanelWidth, fit.captionLeft + widths.caption + TextRoom);

    int gap = designGap;
    int optionsToMemory = designOptionsToMemory;
    if (Span(fit.drivePanelWidth, gap, optionsToMemory, fit.memoryPanelWidth) > room) {
        gap = TightGap;
        optionsToMemory = TightGap;
    }
    if (Span(fit.drivePanelWidth, gap, optionsToMemory, fit.memoryPanelWidth) > room) {
        fit.stacked = true;
        fit.captionLeft = LineLeft;
        fit.amountLeft = LineLeft + AmountIndent;
        for (int i = 0; i < 3; ++i) {
            fit.captionTops[i] = FirstCaptionTop + i * CaptionPitch;
            fit.amountTops[i] = fit.captionTops[i] + AmountBelowCaption;
        }
        const int needed =
            std::max(fit.captionLeft + widths.caption, fit.amountLeft + widths.amount) + TextRoom;
        const int left = room - Span(0, gap, optionsToMemory, fit.memoryPanelWidth);
        fit.drivePanelWidth = std::max(needed, std::min(design.drivePanelWidth, left));
        // The panel grows upwards from its design bottom; the pie above it gets lower.
        const int bottom = design.drivePanelTop + design.drivePanelHeight;
        fit.drivePanelHeight = fit.amountTops[2] + LineHeight + BottomRoom;
        fit.drivePanelTop = bottom - fit.drivePanelHeight;
        fit.diskPieHeight = fit.drivePanelTop - PieToPanel - DriveLeft;
    }
    const int optionsLeft = DriveLeft + fit.drivePanelWidth + gap;
    fit.optionsShift = optionsLeft - OptionsLeft;
    fit.memoryShift = optionsLeft + OptionsWidth + optionsToMemory - MemoryLeft;
    return fit;
}

}  // namespace qelm
