/*
 * Checks the pie chart widget both by what it reports of its slices and legend and by what it
 * paints. For the painted checks the widget is rendered into an image, and the pixels that have
 * exactly a given colour are counted, so the tests pick slice and background colours that can be
 * told apart. The counts are held against loose bounds rather than a stored picture.
 */
#include "views/widgets/PieChart.h"

#include <gtest/gtest.h>

#include <QImage>

namespace qelm {
namespace {

// Only an exact match counts, so any pixel blended at the edge of a shape is left out of the area.
int PixelsOf(const QImage& image, const QColor& colour) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            count += image.pixelColor(x, y) == colour ? 1 : 0;
        }
    }
    return count;
}

QImage Render(PieChart& chart, qreal pixelRatio) {
    // The image holds device pixels: a chart of 205 x 165 at ratio 2 needs 410 x 330. The ratio
    // must be set before render() paints, or the chart would fill only a quarter of the image.
    QImage image(chart.size() * pixelRatio, QImage::Format_ARGB32);
    image.setDevicePixelRatio(pixelRatio);
    image.fill(Qt::transparent);
    chart.render(&image);
    return image;
}

TEST(PieChart, KeepsSlicesInTheOrderAdded) {
    PieChart chart;
    chart.addSlice(234567, QStringLiteral("使用中"), Qt::green);
    chart.addSlice(1000000, QStringLiteral("使用可能"), Qt::magenta);
    ASSERT_EQ(chart.slices().size(), 2u);
    EXPECT_EQ(chart.slices()[0].label, QStringLiteral("使用中"));
    EXPECT_EQ(chart.slices()[0].value, 234567);
    EXPECT_EQ(chart.slices()[1].colour, QColor(Qt::magenta));
    chart.clear();
    EXPECT_TRUE(chart.slices().empty());
    EXPECT_TRUE(chart.legendTexts().isEmpty());
}

TEST(PieChart, ListsEachSliceInTheLegendWithItsShareFirst) {
    PieChart chart;
    chart.addSlice(37, QStringLiteral("使用中"), Qt::yellow);
    chart.addSlice(63, QStringLiteral("使用可能"), Qt::cyan);
    chart.addSlice(0, QStringLiteral("その他"), Qt::gray);
    EXPECT_EQ(chart.legendTexts(),
              QStringList({QStringLiteral("37 % 使用中"), QStringLiteral("63 % 使用可能"),
                           QStringLiteral("0 % その他")}));
}

TEST(PieChart, DrawsItsSlicesAndNothingForAZeroSlice) {
    PieChart chart;
    chart.resize(240, 200);
    chart.setBackground(QColor(0x40, 0x80, 0x80));
    chart.setTitle({QString(), QStringLiteral("ディスク情報"), QString()}, chart.font(), Qt::white);
    PieLegend legend;
    legend.place = LegendPlace::Top;
    // Boxes without width add no pixels in the slices' colours to the counts below.
    legend.colourBoxWidth = 0;
    chart.setLegend(legend);
    chart.setDepthPercent(25);
    chart.addSlice(3, QStringLiteral("使用中"), QColor(0, 255, 0));
    chart.addSlice(0, QStringLiteral("空"), QColor(255, 0, 0));
    chart.addSlice(1, QStringLiteral("使用可能"), QColor(255, 0, 255));
    const QImage image = Render(chart, 1);
    // The values are 3 to 1; the bound asks only for more than one and a half times the pixels.
    EXPECT_GT(PixelsOf(image, QColor(0, 255, 0)), 3 * PixelsOf(image, QColor(255, 0, 255)) / 2);
    EXPECT_GT(PixelsOf(image, QColor(255, 0, 255)), 200);
    EXPECT_EQ(PixelsOf(image, QColor(255, 0, 0)), 0);
    EXPECT_GT(PixelsOf(image, QColor(0x40, 0x80, 0x80)), 10000);
}

TEST(PieChart, DrawsAtTheFullResolutionOfTheDevice) {
    PieChart chart;
    chart.resize(205, 165);
    chart.addSlice(1, QStringLiteral("使用中"), QColor(255, 255, 0));
    PieLegend legend;
    // A legend's colour box would add yellow pixels that are not the pie's.
    legend.visible = false;
    chart.setLegend(legend);
    const int single = PixelsOf(Render(chart, 1), QColor(255, 255, 0));
    const int doubled = PixelsOf(Render(chart, 2), QColor(255, 255, 0));
    ASSERT_GT(single, 1000);
    // Twice the ratio gives twice the pixels both ways, so four times the area; 3.7 to 4.3 allows
    // for the edges.
    EXPECT_NEAR(static_cast<double>(doubled) / single, 4.0, 0.3);
}

TEST(PieChart, DrawsALegendOnTheRightWithColourBoxes) {
    PieChart chart;
    chart.resize(412, 180);
    chart.setBackground(QColor(0x80, 0xFF, 0xFF));
    chart.addSlice(20480, QStringLiteral("WINDOWS"), QColor(255, 0, 0));
    chart.addSlice(10240, QStringLiteral("MYDOCUME"), QColor(0, 0, 255));
    chart.addSlice(17920, QStringLiteral("その他"), QColor(0xC0, 0xC0, 0xC0));
    const QImage image = Render(chart, 1);
    // The legend's white box lies in the right part of the chart.
    int whiteRight = 0;
    int whiteLeft = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixelColor(x, y) == QColor(Qt::white)) {
                (x > image.width() / 2 ? whiteRight : whiteLeft) += 1;
            }
        }
    }
    EXPECT_GT(whiteRight, 1000);
    EXPECT_GT(PixelsOf(image, QColor(0, 0, 255)), 500);
}

}  // namespace
}  // namespace qelm
