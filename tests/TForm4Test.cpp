/*
 * Checks the window that shows a folder's capacity: where it is placed on a screen, how its pie
 * and lines share the height, and what its labels show. Each test builds it from
 * ComputeWindowLayout for a screen of 640x480 or 1024x768, under a parent widget that is declared
 * first and so outlives it. Texts arrive through ShowFolder, the coverage line through
 * SetScanCoverage and the slices through ShowPie. The first two depend on each other: the flag
 * given to ShowFolder decides whether the coverage last set is shown.
 */
#include "views/windows/TForm4.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <array>
#include <string>
#include <vector>

#include "views/widgets/PieChart.h"

namespace qelm {
namespace {

TEST(TForm4, IsAHiddenCapacityWindowPlacedByTheLayout) {
    QWidget owner;
    TForm4 form4(ComputeWindowLayout({1024, 768}), &owner);
    EXPECT_EQ(form4.windowTitle(), QStringLiteral("フォールダ\u3000容量"));
    EXPECT_FALSE(form4.isVisible());
    EXPECT_TRUE(form4.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // The rectangle ends at 340 + 450 = 790 across and 378 + 350 = 728 down, inside the 1024x768
    // screen.
    EXPECT_EQ(form4.frameGeometry(), QRect(340, 378, 450, 350));
}

TEST(TForm4, HasThePieAcrossTheTopAndFourLinesBelow) {
    QWidget owner;
    TForm4 form4(ComputeWindowLayout({640, 480}), &owner);
    // Shown before anything is measured: Qt settles the layout of a window's children when it is
    // shown.
    form4.show();
    EXPECT_EQ(form4.Chart1()->objectName(), QStringLiteral("Chart1"));
    EXPECT_EQ(form4.frameGeometry(), QRect(220, 134, 422, 320));
    EXPECT_EQ(form4.Chart1()->geometry(), QRect(0, 0, form4.width(), 180));
    EXPECT_TRUE(form4.Chart1()->slices().empty());
    const QLabel* labels[] = {form4.Label1(), form4.Label2(), form4.Label3(), form4.Label4()};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(labels[i]->objectName(), QStringLiteral("Label%1").arg(i + 1));
        EXPECT_EQ(labels[i]->x(), 16);
        // The lines hang from the bottom edge, 20 apart: Label1 (i = 0) starts 80 above it, Label4
        // (i = 3) starts 20 above it.
        EXPECT_EQ(labels[i]->y(), form4.height() - 80 + 20 * i);
        EXPECT_TRUE(labels[i]->text().isEmpty());
    }
}

TEST(TForm4, FillsAResizedOrMaximisedWindowWithItsPieAboveTheFourLines) {
    QWidget owner;
    TForm4 form4(ComputeWindowLayout({1024, 768}), &owner);
    form4.show();
    PieChart* pie = form4.Chart1();
    ASSERT_EQ(pie->height(), 180);
    // The gap at the design size, which has to stay the same at other sizes so that added height
    // goes to the pie alone. QRect::bottom() is y + height - 1, here 179; both sides of the later
    // comparison use it, so the 1 cancels out.
    const int band = form4.Label1()->y() - pie->geometry().bottom();
    // Pending events run first, so that the new size has reached the layout before any geometry is
    // read.
    const auto showsWholePie = [&](const char* how) {
        QCoreApplication::processEvents();
        EXPECT_EQ(pie->geometry().topLeft(), QPoint(0, 0)) << how;
        EXPECT_EQ(pie->width(), form4.width()) << how;
        EXPECT_EQ(form4.Label1()->y() - pie->geometry().bottom(), band) << how;
        EXPECT_EQ(form4.Label4()->y(), form4.height() - 20) << how;
    };
    form4.resize(700, 600);
    showsWholePie("resized");
    form4.showMaximized();
    showsWholePie("maximised");
    form4.showNormal();
    // The pie's 180 and the 80 of the four lines need at least 260 of height, so 200 is too little
    // for both.
    form4.resize(300, 200);
    QCoreApplication::processEvents();
    EXPECT_EQ(pie->height(), 180);  // never lower than its design
}

TEST(TForm4, GrowsByALineBelowTheFourForTheCoverageOfTheDriveRoot) {
    const struct {
        QSize screen;
        QRect placed;
    } screens[] = {{{640, 480}, QRect(220, 134, 422, 320)},
                   {{1024, 768}, QRect(340, 378, 450, 350)}};
    const std::array<std::string, 4> lines = {"c: [/]", "3 個のﾌｫｰﾙﾀﾞ", "9 個のﾌｧｲﾙ",
                                              "1,234 ﾊﾞｲﾄのﾌｧｲﾙがあります"};
    for (const auto& c : screens) {
        QWidget owner;
        TForm4 form4(ComputeWindowLayout(c.screen), &owner);
        form4.show();
        // The flag alone does not bring up the fifth line; that takes a first coverage as well.
        form4.ShowFolder(lines, true);
        EXPECT_FALSE(form4.Label5()->isVisible());  // no completed scan yet
        // Kept from before the coverage arrives, to show that the window grows at its bottom and
        // moves nothing it already had.
        const QRect pie = form4.Chart1()->geometry();
        std::vector<int> tops;
        for (const QLabel* label :
             {form4.Label1(), form4.Label2(), form4.Label3(), form4.Label4()}) {
            tops.push_back(label->y());
        }

        form4.SetScanCoverage(ScanCoverage{"調べたファイル: 50.0 %", "数えていないもの:"});
        QCoreApplication::processEvents();
        // Only the bottom edge moves: a frame 320 high becomes 340, one of 350 becomes 370, and
        // the top left corner stays.
        EXPECT_EQ(form4.frameGeometry(), c.placed.adjusted(0, 0, 0, 20)) << c.screen.width();
        EXPECT_EQ(form4.Chart1()->geometry(), pie);
        int i = 0;
        for (const QLabel* label :
             {form4.Label1(), form4.Label2(), form4.Label3(), form4.Label4()}) {
            EXPECT_EQ(label->y(), tops[static_cast<std::size_t>(i++)]);
        }
        const QLabel* line = form4.Label5();
        EXPECT_TRUE(line->isVisible());
        EXPECT_EQ(line->objectName(), QStringLiteral("Label5"));
        EXPECT_EQ(line->geometry(), QRect(16, form4.Label4()->y() + 20, form4.width() - 16, 20));
        EXPECT_EQ(line->text(), QStringLiteral("調べたファイル: 50.0 %"));
        EXPECT_EQ(line->toolTip(), QStringLiteral("数えていないもの:"));
        // Without this attribute Qt shows tool tips in the active window only.
        EXPECT_TRUE(form4.testAttribute(Qt::WA_AlwaysShowToolTips));  // the tree is the active one

        // Another folder: the line stays, empty; the next coverage does not grow the window.
        form4.ShowFolder(lines, false);
        EXPECT_EQ(line->text(), QString());
        EXPECT_EQ(line->toolTip(), QString());
        // A coverage that comes while another folder is shown is kept but not displayed; the next
        // ShowFolder with true brings it out.
        form4.SetScanCoverage(ScanCoverage{"調べたファイル: 10.0 %", ""});
        EXPECT_EQ(line->text(), QString());
        form4.ShowFolder(lines, true);
        EXPECT_EQ(line->text(), QStringLiteral("調べたファイル: 10.0 %"));
        // Taking the coverage away empties the line but does not shrink the window again.
        form4.SetScanCoverage(std::nullopt);
        EXPECT_EQ(line->text(), QString());
        EXPECT_EQ(form4.frameGeometry().height(), c.placed.height() + 20);

        // Resized, the line keeps to the bottom with the four lines above it.
        form4.resize(700, 600);
        QCoreApplication::processEvents();
        EXPECT_EQ(line->y(), form4.height() - 20);
        EXPECT_EQ(form4.Label4()->y(), form4.height() - 40);
    }
}

// A folder's name is shown as it is: neither a heading nor a link, nor swallowed as a tag.
TEST(TForm4, ShowsNamesThatLookLikeMarkupAsTheyAre) {
    QWidget owner;
    TForm4 form4(ComputeWindowLayout({1024, 768}), &owner);
    // QLabel's default format, AutoText, takes text that looks like HTML as rich text, and text()
    // returns the source in either format. So the format is compared as well as the text.
    for (const std::string path : {"d:\\D_<h1>HUGE", "d:\\D_<a href='http:x'>click",
                                   "d:\\HOSTILE\\D_<b>\\X</b>", "d:\\&amp;"}) {
        form4.ShowFolder({path, "1 個のﾌｫｰﾙﾀﾞ", "2 個のﾌｧｲﾙ", "3 ﾊﾞｲﾄのﾌｧｲﾙがあります"}, false);
        EXPECT_EQ(form4.Label1()->textFormat(), Qt::PlainText) << path;
        EXPECT_EQ(form4.Label1()->text().toStdString(), path);
    }
}

// The pie's labels, the starts of top-level folders' names, write out what would deceive.
TEST(TForm4, ShowsPieLabelsThatWouldDeceiveWrittenOut) {
    QWidget owner;
    TForm4 form4(ComputeWindowLayout({1024, 768}), &owner);
    // Each raw label with what the pie must show: a direction override and line breaks become
    // escapes, while invisible tag characters and an empty label become "?". Markup stays, as the
    // last pair shows.
    const std::pair<const char*, const char*> labels[] = {
        {"RTL\u202eTX", "RTL\\u202eTX"},
        {"D_NEW\nLI", "D_NEW\\nLI"},
        {"CR\r", "CR\\r"},
        {"\U000E0041\U000E0042", "?"},
        {"", "?"},
        {"<B>BOLD", "<B>BOLD"},
    };
    std::vector<CapacitySlice> slices;
    for (const auto& [label, shown] : labels) {
        slices.push_back({10, label, 255});
    }
    form4.ShowPie(slices);
    const std::vector<PieSlice>& shown = form4.Chart1()->slices();
    // Stops the test on a wrong count, since the loop below uses the same index for `labels`.
    ASSERT_EQ(shown.size(), std::size(labels));
    for (std::size_t i = 0; i < shown.size(); ++i) {
        EXPECT_EQ(shown[i].label.toStdString(), labels[i].second) << labels[i].second;
    }
}

}  // namespace
}  // namespace qelm
