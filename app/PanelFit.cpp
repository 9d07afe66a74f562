#include "app/PanelFit.h"

#include <algorithm>

namespace qelm {

namespace {
constexpr int LineLeft = 16;  // left of the drive panel's lines
constexpr int Gap = 6;        // between an amount and its caption
constexpr int RightRoom = 8;  // between the last text and a panel's right edge
constexpr int MemoryLineLeft = 8;
}  // namespace

PanelFit FitPanels(int amountWidth, int captionWidth, int memoryLineWidth) {
    PanelFit fit;
    fit.captionLeft = std::max(fit.captionLeft, LineLeft + amountWidth + Gap);
    fit.drivePanelWidth = std::max(fit.drivePanelWidth, fit.captionLeft + captionWidth + RightRoom);
    fit.shift = fit.drivePanelWidth - PanelFit().drivePanelWidth;
    fit.memoryPanelWidth =
        std::max(fit.memoryPanelWidth, MemoryLineLeft + memoryLineWidth + RightRoom);
    return fit;
}

}  // namespace qelm
