// The program's icon: one drawing, written as the installed SVG file and painted as the
// windows' icon.

#include "app/AppIcon.h"

#include <gtest/gtest.h>

#include <QIcon>
#include <QImage>
#include <QXmlStreamReader>
#include <algorithm>
#include <string>

#include "app/AppIconEngine.h"
#include "engine/ScanState.h"
#include "views/widgets/ColorValue.h"

namespace qelm {
namespace {

// A point well inside a slice: halfway out along its middle.
IconPoint InsideSlice(const AppIconDrawing& drawing, const IconSlice& slice) {
    // For a slice from -90 degrees with a sweep of 90 this is at -45, clear of the strokes along
    // the rim and the sides, which may have another colour.
    return PointOnCircle(drawing.pieCentre, drawing.pieRadius / 2, slice.start + slice.sweep / 2);
}

TEST(QelmIconDrawing, IsAFullPieInTheFirstThreePieColours) {
    const AppIconDrawing drawing = QelmIconDrawing();
    const auto& colours = ScanState{}.PieColors;
    ASSERT_EQ(drawing.slices.size(), 3u);
    // Carries the angle at which the previous slice ended, so each slice must begin exactly there:
    // no gap and no overlap.
    double next = drawing.slices[0].start;
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(drawing.slices[i].fill, colours[i]);
        EXPECT_DOUBLE_EQ(drawing.slices[i].start, next);
        EXPECT_GT(drawing.slices[i].sweep, 0);
        next += drawing.slices[i].sweep;
    }
    // With adjoining slices of positive sweep, a sum of 360 means they go round exactly once.
    EXPECT_DOUBLE_EQ(next - drawing.slices[0].start, 360);
    // The pie lies within the folder's front, the last outline drawn.
    double top = AppIconDrawing::Size;
    // Both start at the opposite end of the drawing, so that the outline's points pull them to its
    // real extent.
    double bottom = 0;
    for (const IconPoint& point : drawing.folder.back().points) {
        top = std::min(top, point.y);
        bottom = std::max(bottom, point.y);
    }
    // y grows downwards, so the top of the pie is the centre less the radius. Only the height is
    // compared, not the width.
    EXPECT_GE(drawing.pieCentre.y - drawing.pieRadius, top);
    EXPECT_LE(drawing.pieCentre.y + drawing.pieRadius, bottom);
}

TEST(PointOnCircle, RunsClockwiseFromThreeOClock) {
    const struct {
        double degrees;
        IconPoint point;
    } cases[] = {{0, {20, 10}}, {90, {10, 20}}, {-90, {10, 0}}, {180, {0, 10}}};
    // At 90 degrees the point is (10, 20), below the centre, because y grows downwards. The
    // comparison allows a tiny difference, since sines and cosines of these angles are not all
    // exact in floating point.
    for (const auto& c : cases) {
        const IconPoint point = PointOnCircle({10, 10}, 10, c.degrees);
        EXPECT_NEAR(point.x, c.point.x, 1e-9) << c.degrees;
        EXPECT_NEAR(point.y, c.point.y, 1e-9) << c.degrees;
    }
}

TEST(IconSvg, DrawsSlicesFromTheCentreAlongTheirArc) {
    AppIconDrawing drawing;
    // Colour values hold red in the lowest byte, the reverse of SVG's order: 0x48C9F7 has to come
    // out as #F7C948.
    drawing.folder = {{{{0, 0}, {128, 0}, {64, 100}}, 0x48C9F7}};
    drawing.folderEdge = 0x0A5A8C;
    drawing.folderEdgeWidth = 3;
    drawing.pieCentre = {64, 64};
    drawing.pieRadius = 20;
    // Around (64, 64) with radius 20, the first slice runs from (64, 44) to (84, 64) and the
    // second from there back to (64, 44). Their fills, 255 and 16711680, are red and blue with red
    // in the lowest byte.
    drawing.slices = {{-90, 90, 255}, {0, 270, 16711680}};
    drawing.sliceEdge = 0xFFFFFF;
    drawing.sliceEdgeWidth = 2.5;
    const std::string svg = IconSvg(drawing);
    EXPECT_NE(svg.find("viewBox=\"0 0 128 128\""), std::string::npos) << svg;
    EXPECT_NE(svg.find("<polygon points=\"0,0 128,0 64,100\" fill=\"#F7C948\" "
                       "stroke=\"#8C5A0A\" stroke-width=\"3\""),
              std::string::npos)
        << svg;
    // A quarter from twelve to three o'clock; then three quarters, the long way round.
    EXPECT_NE(svg.find("d=\"M 64 64 L 64 44 A 20 20 0 0 1 84 64 Z\" fill=\"#FF0000\" "
                       "stroke=\"#FFFFFF\" stroke-width=\"2.5\""),
              std::string::npos)
        << svg;
    // The arc's large flag is 1 here because 270 degrees is more than half a circle; without it
    // the same end points would give the short quarter.
    EXPECT_NE(svg.find("d=\"M 64 64 L 84 64 A 20 20 0 1 1 64 44 Z\" fill=\"#0000FF\""),
              std::string::npos)
        << svg;

    QXmlStreamReader xml(QByteArray::fromStdString(svg));
    int elements = 0;
    // atEnd() also turns true on a parse error, so malformed text ends the loop and shows in
    // hasError().
    while (!xml.atEnd()) {
        elements += xml.readNext() == QXmlStreamReader::StartElement ? 1 : 0;
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    // The root element, one polygon for the folder's only outline, and two paths for the slices.
    EXPECT_EQ(elements, 4);
}

TEST(AppIconEngine, PaintsTheSlicesOnATransparentGround) {
    const AppIconDrawing drawing = QelmIconDrawing();
    // QIcon takes ownership of the engine and deletes it.
    const QIcon icon(new AppIconEngine);
    for (const int size : {32, 64, 256}) {
        const QImage image = icon.pixmap(size, size).toImage();
        // The pixel positions below are worked out from `size`, so an image of another size must
        // end the test here.
        ASSERT_EQ(image.size(), QSize(size, size));
        EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0) << size;
        EXPECT_EQ(image.pixelColor(size - 1, 0).alpha(), 0) << size;
        // Turns drawing units into pixels of this image, so the same point of a slice is looked up
        // at each size.
        const double scale = size / AppIconDrawing::Size;
        for (const IconSlice& slice : drawing.slices) {
            const IconPoint inside = InsideSlice(drawing, slice);
            const QColor painted = image.pixelColor(static_cast<int>(inside.x * scale),
                                                    static_cast<int>(inside.y * scale));
            // Exact equality can be asked for because the point lies away from the smoothed edges,
            // where colours mix.
            EXPECT_EQ(painted, ColorOfValue(slice.fill))
                << size << " px, slice at " << slice.start << " degrees";
        }
    }
}

// Every window that is made asks for the icon at each size offered; they are painted once.
TEST(AppIconEngine, OffersTheDesktopSizesPaintedOnce) {
    const QIcon icon(new AppIconEngine);
    const QList<QSize> sizes = icon.availableSizes();
    ASSERT_FALSE(sizes.isEmpty());
    EXPECT_TRUE(sizes.contains(QSize(16, 16)));
    EXPECT_TRUE(sizes.contains(QSize(128, 128)));
    for (const QSize& size : sizes) {
        const QPixmap first = icon.pixmap(size);
        EXPECT_EQ(first.size(), size);
        // Copies of a pixmap share its cache key, while a newly painted one gets its own; equal
        // keys therefore show that the second request painted nothing.
        EXPECT_EQ(icon.pixmap(size).cacheKey(), first.cacheKey()) << size.width();
    }
    // Guards against a store that ignores the size and hands out one pixmap for all.
    EXPECT_NE(icon.pixmap(QSize(32, 32)).cacheKey(), icon.pixmap(QSize(64, 64)).cacheKey());
}

}  // namespace
}  // namespace qelm
