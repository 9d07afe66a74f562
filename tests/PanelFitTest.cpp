#include "app/PanelFit.h"

#include <gtest/gtest.h>

namespace qelm {
namespace {

// The widths of the IPA fonts' widest lines at 12 pixels: 99,999,999,999,999 ﾊﾞｲﾄ, 使用可能ディスク
// 領域 and ﾍﾟｰｼﾞﾌｧｲﾙのｻｲｽﾞ2,147,483,647 Kﾊﾞｲﾄ.
constexpr PanelTextWidths Ipa = {146, 112, 210};

struct SideBySideCase {
    const char* name;
    PanelTextWidths widths;
    int windowWidth;
    int captionLeft;
    int drivePanelWidth;
    int optionsShift;
    int memoryShift;
    int memoryPanelWidth;
};

class SideBySide : public ::testing::TestWithParam<SideBySideCase> {};

TEST_P(SideBySide, KeepsEachCaptionBesideItsAmount) {
    const SideBySideCase& c = GetParam();
    const PanelFit fit = FitPanels(c.widths, c.windowWidth);
    EXPECT_FALSE(fit.stacked);
    EXPECT_EQ(fit.amountLeft, 16);
    EXPECT_EQ(fit.amountTops, (std::array<int, 3>{28, 48, 68}));
    EXPECT_EQ(fit.captionTops, fit.amountTops);
    EXPECT_EQ(fit.captionLeft, c.captionLeft);
    EXPECT_EQ(fit.drivePanelWidth, c.drivePanelWidth);
    EXPECT_EQ(fit.drivePanelTop, 220);
    EXPECT_EQ(fit.drivePanelHeight, 96);
    EXPECT_EQ(fit.diskPieHeight, 200);
    EXPECT_EQ(fit.optionsShift, c.optionsShift);
    EXPECT_EQ(fit.memoryShift, c.memoryShift);
    EXPECT_EQ(fit.memoryPanelWidth, c.memoryPanelWidth);
}

INSTANTIATE_TEST_SUITE_P(
    Fits, SideBySide,
    ::testing::Values(
        SideBySideCase{"TheDesignWhereTheLinesFit", {80, 100, 170}, 640, 110, 240, 0, 0, 205},
        // 16 + 142 + 6 for the captions, 164 + 112 + 8 for the panel.
        SideBySideCase{"CaptionsPastTheWidestAmount", {142, 112, 170}, 800, 164, 284, 44, 44, 205},
        SideBySideCase{"AWiderPanelForALongCaption", {80, 130, 170}, 800, 110, 248, 8, 8, 205},
        SideBySideCase{"AWiderMemoryPanel", {80, 100, 205}, 800, 110, 240, 0, 0, 221},
        SideBySideCase{"TheIpaLinesAt800", Ipa, 800, 168, 288, 48, 48, 226},
        SideBySideCase{"TheIpaLinesAt1024", Ipa, 1024, 168, 288, 48, 48, 226},
        // 8 + 288 + 8 + 140 + 14 + 226 = 684 is too wide for 690 - 12; with gaps of 6: 674.
        SideBySideCase{"TighterGapsWhereTheDesignGapsDoNotFit", Ipa, 690, 168, 288, 46, 38, 226}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FitPanels, StacksTheDrivePanelWhereTheWindowIsTooNarrowForItBesideItsCaptions) {
    const PanelFit fit = FitPanels(Ipa, 640);
    EXPECT_TRUE(fit.stacked);
    EXPECT_EQ(fit.captionLeft, 16);
    EXPECT_EQ(fit.amountLeft, 28);
    EXPECT_EQ(fit.captionTops, (std::array<int, 3>{28, 62, 96}));
    EXPECT_EQ(fit.amountTops, (std::array<int, 3>{43, 77, 111}));
    // The design width, which fits with the tight gaps; the panel keeps its design bottom.
    EXPECT_EQ(fit.drivePanelWidth, 240);
    EXPECT_EQ(fit.drivePanelHeight, 130);
    EXPECT_EQ(fit.drivePanelTop, 316 - 130);
    EXPECT_EQ(fit.diskPieHeight, 186 - 12 - 8);
    EXPECT_EQ(fit.optionsShift, 8 + 240 + 6 - 256);
    EXPECT_EQ(fit.memoryShift, 254 + 140 + 6 - 410);
    EXPECT_EQ(fit.memoryPanelWidth, 226);
    // The memory panel ends inside a client area 8 pixels narrower than the window.
    EXPECT_LE(410 + fit.memoryShift + fit.memoryPanelWidth, 640 - 8 - 4);
}

TEST(FitPanels, NarrowsTheStackedPanelBelowItsDesignWidthOnlyAsFarAsItsLinesAllow) {
    // A wider memory line leaves 628 - (8 + 6 + 140 + 6 + 270) = 198 for the drive panel.
    const PanelFit narrower = FitPanels({146, 112, 254}, 640);
    EXPECT_TRUE(narrower.stacked);
    EXPECT_EQ(narrower.drivePanelWidth, 198);
    // Its lines need 28 + 146 + 8 = 182 at least, even where that does not fit.
    const PanelFit least = FitPanels({146, 112, 320}, 640);
    EXPECT_EQ(least.drivePanelWidth, 182);
}

}  // namespace
}  // namespace qelm
