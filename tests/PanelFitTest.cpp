#include "app/PanelFit.h"

#include <gtest/gtest.h>

namespace qelm {
namespace {

TEST(FitPanels, KeepsTheDesignWhereTheLinesFit) {
    const PanelFit fit = FitPanels(80, 100, 170);
    EXPECT_EQ(fit.captionLeft, 110);
    EXPECT_EQ(fit.drivePanelWidth, 240);
    EXPECT_EQ(fit.shift, 0);
    EXPECT_EQ(fit.memoryPanelWidth, 205);
}

TEST(FitPanels, MovesTheCaptionsPastTheWidestAmount) {
    const PanelFit fit = FitPanels(142, 112, 170);
    EXPECT_EQ(fit.captionLeft, 16 + 142 + 6);
    EXPECT_EQ(fit.drivePanelWidth, 164 + 112 + 8);
    EXPECT_EQ(fit.shift, 284 - 240);
}

TEST(FitPanels, WidensTheDrivePanelForALongCaption) {
    const PanelFit fit = FitPanels(80, 130, 170);
    EXPECT_EQ(fit.captionLeft, 110);
    EXPECT_EQ(fit.drivePanelWidth, 248);
    EXPECT_EQ(fit.shift, 8);
}

TEST(FitPanels, WidensTheMemoryPanelForItsWidestLine) {
    EXPECT_EQ(FitPanels(80, 100, 205).memoryPanelWidth, 8 + 205 + 8);
}

}  // namespace
}  // namespace qelm
