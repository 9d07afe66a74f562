/*
 * Draws a CounterCanvas into an image and looks for ink in chosen rectangles, which tests the
 * place of the two counter lines without depending on exact glyphs.
 */
#include "views/widgets/CounterCanvas.h"

#include <gtest/gtest.h>

#include <QImage>

#include "Drawn.h"

namespace qelm {
namespace {

using testing::Drawn;

QImage Render(CounterCanvas& canvas) {
    QImage image(canvas.size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    // DrawChildren without DrawWindowBackground leaves the white fill in place, so whatever
    // differs from it was painted by the canvas.
    canvas.render(&image, {}, {}, QWidget::DrawChildren);
    return image;
}

TEST(CounterCanvas, DrawsTheTwoLines30PixelsApart) {
    CounterCanvas canvas;
    canvas.resize(800, 600);
    canvas.setCounterPlace({630, 528});
    canvas.setCounterText(0, QStringLiteral("12,345"));
    canvas.setCounterText(1, QStringLiteral("678"));
    EXPECT_EQ(canvas.counterText(0), QStringLiteral("12,345"));
    const QImage image = Render(canvas);
    EXPECT_TRUE(Drawn(image, QRect(630, 528, 60, 16)));
    // The second line starts at 528 + 30 = 558. The last check covers the gap between them, y 545
    // to 556.
    EXPECT_TRUE(Drawn(image, QRect(630, 558, 60, 16)));
    EXPECT_FALSE(Drawn(image, QRect(0, 0, 620, 600)));
    EXPECT_FALSE(Drawn(image, QRect(630, 545, 100, 12)));
}

TEST(CounterCanvas, DrawsNothingOnceCleared) {
    CounterCanvas canvas;
    canvas.resize(400, 300);
    canvas.setCounterPlace({100, 100});
    canvas.setCounterText(0, QStringLiteral("1"));
    canvas.setCounterText(1, QStringLiteral("2"));
    canvas.clearCounters();
    EXPECT_EQ(canvas.counterText(0), QString());
    EXPECT_FALSE(Drawn(Render(canvas), QRect(0, 0, 400, 300)));
}

// Child widgets inherit font(), so a fixed-pitch font set there would reach the controls as well.
TEST(CounterCanvas, KeepsItsDrawingFontApartFromItsControls) {
    CounterCanvas canvas;
    QFont fixed = canvas.font();
    fixed.setFixedPitch(true);
    canvas.setDrawingFont(fixed);
    EXPECT_TRUE(canvas.drawingFont().fixedPitch());
    EXPECT_FALSE(canvas.font().fixedPitch());
}

}  // namespace
}  // namespace qelm
