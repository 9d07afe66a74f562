/*
 * Builds the icon as plain data (points, angles and colour values) and turns such data into SVG
 * text. QelmIconDrawing fills in the drawing, and IconSvg walks it from back to front, the
 * folder's polygons first and the slices over them, taking the ends of each arc from
 * PointOnCircle. Numbers and colours pass through small formatters that fix how they are written.
 * Nothing is kept between calls.
 */
#include "app/AppIcon.h"

#include <cmath>
#include <cstdio>
#include <numbers>

#include "engine/ScanState.h"

namespace qelm {

namespace {

/// A colour value (red in the low byte) as an SVG colour, "#RRGGBB".
std::string SvgColour(std::uint32_t value) {
    // Seven characters and the terminating null fill the buffer exactly; the masks below keep each
    // part to two digits.
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", value & 0xFF, (value >> 8) & 0xFF,
                  (value >> 16) & 0xFF);
    return text;
}

/// A coordinate with at most two decimals and no trailing zeros.
std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    std::string number = text;
    // "%.2f" leaves a point before the last two digits, so the trimming stops there at the latest:
    // "2.50" becomes "2.5", and "100.00" becomes "100." and then "100".
    number.erase(number.find_last_not_of('0') + 1);
    if (number.back() == '.') {
        number.pop_back();
    }
    // A tiny negative value such as -0.001 prints as "-0.00" and is trimmed to "-0".
    return number == "-0" ? "0" : number;
}

std::string Coordinates(IconPoint point) {
    return Number(point.x) + " " + Number(point.y);
}

}  // namespace

AppIconDrawing QelmIconDrawing() {
    // Binding the reference to a member keeps the whole temporary ScanState alive until the
    // function returns. The colours are those of a fresh state, not of a scan under way.
    const auto& pieColors = ScanState{}.PieColors;
    AppIconDrawing drawing;
    drawing.folder = {
        {{{12, 24}, {50, 24}, {58, 34}, {116, 34}, {116, 104}, {12, 104}}, 0x1E9BD8},  // #D89B1E
        {{{22, 40}, {106, 40}, {106, 64}, {22, 64}}, 0xF8F8F8},                        // a sheet
        {{{8, 50}, {120, 50}, {114, 110}, {14, 110}}, 0x48C9F7},                       // #F7C948
    };
    drawing.folderEdge = 0x0A5A8C;  // #8C5A0A
    drawing.folderEdgeWidth = 3;
    drawing.pieCentre = {64, 80};
    drawing.pieRadius = 25;
    // Each start is the previous start plus its sweep: -90 + 160 = 70, 70 + 120 = 190, and 190 +
    // 80 = 270, which is -90 again. A changed sweep must move the starts after it.
    drawing.slices = {
        {-90, 160, pieColors[0]},
        {70, 120, pieColors[1]},
        {190, 80, pieColors[2]},
    };
    drawing.sliceEdge = 0xFFFFFF;
    drawing.sliceEdgeWidth = 2.5;
    return drawing;
}

IconPoint PointOnCircle(IconPoint centre, double radius, double degrees) {
    const double radians = degrees * std::numbers::pi / 180;
    // With y downwards a positive sine goes down, which makes the angles run clockwise: 90 degrees
    // around (64, 80) with radius 25 gives (64, 105).
    return {centre.x + radius * std::cos(radians), centre.y + radius * std::sin(radians)};
}

std::string IconSvg(const AppIconDrawing& drawing) {
    const std::string size = Number(AppIconDrawing::Size);
    std::string svg =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
        size + "\" height=\"" + size + "\" viewBox=\"0 0 " + size + " " + size + "\">\n";
    // Starts with the quote that closes the fill attribute and ends the element, so it must
    // directly follow the fill colour.
    const std::string folderStroke = "\" stroke=\"" + SvgColour(drawing.folderEdge) +
                                     "\" stroke-width=\"" + Number(drawing.folderEdgeWidth) +
                                     "\" stroke-linejoin=\"round\"/>\n";
    for (const IconPolygon& polygon : drawing.folder) {
        svg += "  <polygon points=\"";
        for (std::size_t i = 0; i < polygon.points.size(); ++i) {
            svg += (i == 0 ? "" : " ") + Number(polygon.points[i].x) + "," +
                   Number(polygon.points[i].y);
        }
        svg += "\" fill=\"" + SvgColour(polygon.fill) + folderStroke;
    }
    const std::string radius = Number(drawing.pieRadius);
    for (const IconSlice& slice : drawing.slices) {
        // The first slice, -90 with sweep 160, runs from (64, 55) to (72.55, 103.49). Two arcs of
        // this radius join such points, so the large-arc flag below picks the longer one for
        // sweeps over 180. A single slice of 360 degrees cannot be written this way, as both ends
        // would coincide.
        const IconPoint from = PointOnCircle(drawing.pieCentre, drawing.pieRadius, slice.start);
        const IconPoint to =
            PointOnCircle(drawing.pieCentre, drawing.pieRadius, slice.start + slice.sweep);
        // Sweep flag 1: clockwise on the screen, as the angles run.
        svg += "  <path d=\"M " + Coordinates(drawing.pieCentre) + " L " + Coordinates(from) +
               " A " + radius + " " + radius + " 0 " + (slice.sweep > 180 ? "1" : "0") + " 1 " +
               Coordinates(to) + " Z\" fill=\"" + SvgColour(slice.fill) + "\" stroke=\"" +
               SvgColour(drawing.sliceEdge) + "\" stroke-width=\"" +
               Number(drawing.sliceEdgeWidth) + "\" stroke-linejoin=\"round\"/>\n";
    }
    return svg + "</svg>\n";
}

}  // namespace qelm
