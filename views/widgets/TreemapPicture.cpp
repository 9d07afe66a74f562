/*
 * Renders a tree of folders and files into an image of shaded, labelled tiles. DrawTreemap builds
 * the tree from a scan and supplies the colours and texts as callbacks; DrawMap then lays the tree
 * out, shades the tiles in one pass and writes the names in a second. Shading relies on the tiles
 * coming depth first, a folder before its contents, because each tile's surface builds on that of
 * the folder around it. Both passes check for a stop and may return a partly drawn picture.
 */
#include "views/widgets/TreemapPicture.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/ColourValues.h"
#include "engine/TextFormat.h"
#include "viewlogic/SpaceTotals.h"
#include "views/models/Utf8Text.h"
#include "views/widgets/ColorValue.h"
#include "views/widgets/Fonts.h"

namespace qelm {

namespace {

constexpr std::size_t LegendTypes = 10;

// The pixels a tile's shading counts as one item of the drawing's work.
constexpr std::size_t PixelsPerItem = 256;

// The narrowest tile that shows a name shortened to fit.
constexpr double ElidedNameWidth = 60;

// Cushion shading: each level adds a ridge of this height to its tile, lower at each depth.
constexpr double RidgeHeight = 0.5;
// The ridge heights run 0.5, 0.375, 0.28125 and so on, so outer folders shape the surface more
// than the tiles deep inside them.
constexpr double RidgeFalloff = 0.75;
// Ambient and Diffuse add up to 1: a surface facing the light keeps its full colour, and one
// turned away keeps a quarter of it.
constexpr double Ambient = 0.25;
constexpr double Diffuse = 0.75;
// Light from the upper left, in front of the map.
constexpr double LightX = -0.09759;
// The three light components form a vector of length 1, so Shade needs to divide by the length of
// the surface normal only.
constexpr double LightY = -0.19518;
constexpr double LightZ = 0.9759;

// Hatched tiles: a line of two pixels every HatchSpacing pixels, at this share of the light.
constexpr int HatchSpacing = 6;
constexpr double HatchDarkening = 0.7;

// The tile colour of folders, whose frames and name bands show between their contents.
const QColor FolderColour(0xD8, 0xD8, 0xE4);

// The coefficients of a cushion's surface z = a2 x^2 + a1 x + b2 y^2 + b1 y.
struct Cushion {
    double a2 = 0;
    double a1 = 0;
    double b2 = 0;
    double b1 = 0;

    // Adds a parabola across each axis that is zero at the tile's two edges. The constant term is
    // left out since shading uses slopes only. With x 10, width 20 and height 0.5, a1 grows by 4
    // and a2 falls by 0.1, so the added slope is 2 at the left edge, 0 in the middle and -2 at the
    // right. A side of length 0 adds nothing, which avoids a division by zero.
    Cushion withRidge(const MapRect& r, double height) const {
        Cushion c = *this;
        if (r.w > 0) {
            c.a1 += 4 * height * (2 * r.x + r.w) / r.w;
            c.a2 -= 4 * height / r.w;
        }
        if (r.h > 0) {
            c.b1 += 4 * height * (2 * r.y + r.h) / r.h;
            c.b2 -= 4 * height / r.h;
        }
        return c;
    }
};

struct PixelSpan {
    int x0, y0, x1, y1;
};

// Rounds the edges rather than the widths, so tiles that share an edge at 10.4 both meet at pixel
// 10, without gap or overlap. The ends x1 and y1 are exclusive, and the clamping keeps Shade's
// writes inside the image.
PixelSpan PixelsOf(const MapRect& r, const QSize& size) {
    return {std::clamp(static_cast<int>(std::lround(r.x)), 0, size.width()),
            std::clamp(static_cast<int>(std::lround(r.y)), 0, size.height()),
            std::clamp(static_cast<int>(std::lround(r.x + r.w)), 0, size.width()),
            std::clamp(static_cast<int>(std::lround(r.y + r.h)), 0, size.height())};
}

// Lights each pixel by the angle between the surface normal (-dz/dx, -dz/dy, 1) and the light. The
// span must lie within the image, and the image must have 32-bit pixels, because the scan lines
// are written as QRgb.
void Shade(QImage& image, const PixelSpan& span, const Cushion& c, const TileShade& shade) {
    const QColor& colour = shade.colour;
    const double red = colour.redF() * 255;
    const double green = colour.greenF() * 255;
    const double blue = colour.blueF() * 255;
    for (int y = span.y0; y < span.y1; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        // Slopes are taken at the pixel's centre, half a pixel in from its corner.
        const double py = y + 0.5;
        const double ny = -(2 * c.b2 * py + c.b1);
        for (int x = span.x0; x < span.x1; ++x) {
            const double px = x + 0.5;
            const double nx = -(2 * c.a2 * px + c.a1);
            const double cosine =
                (nx * LightX + ny * LightY + LightZ) / std::sqrt(nx * nx + ny * ny + 1);
            const double light = Ambient + Diffuse * std::max(0.0, cosine);
            // Lines across a tile not known, darker where they run.
            const double mark = shade.hatched && (x + y) % HatchSpacing < 2 ? HatchDarkening : 1;
            line[x] = qRgb(static_cast<int>(std::min(255.0, red * light * mark)),
                           static_cast<int>(std::min(255.0, green * light * mark)),
                           static_cast<int>(std::min(255.0, blue * light * mark)));
        }
    }
}

QColor TextColourOn(const QColor& colour) {
    // Weighs the colour as grey from 0 to 255; FolderColour comes to 217 and so gets black text.
    return qGray(colour.rgb()) < 110 ? Qt::white : Qt::black;
}

}  // namespace

QColor TypeColours::of(std::string_view fileExt) const {
    const auto found = byExt.find(std::string(fileExt));
    // The extension must match exactly, letter case included.
    return found == byExt.end() ? Other() : found->second;
}

QColor TypeColours::Other() {
    return ColorOfValue(ColourValue::Silver);
}

TypeColours TypeColoursOf(const std::vector<FileTypeTotal>& totals,
                          const std::array<std::uint32_t, 11>& pieColors) {
    TypeColours colours;
    for (std::size_t i = 0; i < totals.size() && i < LegendTypes; ++i) {
        // With at most ten entries and eleven colours the remainder changes nothing; it keeps the
        // index in range should LegendTypes grow.
        const QColor colour = ColorOfValue(pieColors[i % pieColors.size()]);
        colours.legend.push_back({std::string(totals[i].fileExt), colour});
        colours.byExt.emplace(std::string(totals[i].fileExt), colour);
    }
    return colours;
}

// The layout and the name bands in DrawMap both use this style, so the bands land where the layout
// left room for them.
MapStyle TreemapStyle() {
    return MapStyle{1, 15, 1};
}

std::string MapNodeName(const ScanResult& result, const MapNode& node) {
    return node.folder ? std::string(result.FolderTable.folderName(node.id))
                       : result.FileTable.field(node.id, FileField::FileName);
}

TreemapPicture DrawMap(MapTree tree, std::size_t root, QSize size, const MapLook& look,
                       const std::atomic<bool>* stop) {
    TreemapPicture picture;
    picture.root = root;
    picture.tree = std::move(tree);
    picture.image = QImage(size, QImage::Format_RGB32);
    picture.image.fill(FolderColour);
    // There is nothing to paint on, so the picture goes back with its tree but without tiles.
    if (size.isEmpty()) {
        return picture;
    }
    const MapStyle style = TreemapStyle();
    picture.tiles = LayOutMap(
        picture.tree, {0, 0, static_cast<double>(size.width()), static_cast<double>(size.height())},
        style, LayoutStop(stop));
    LayoutStop drawing(stop);

    // The cushion of each depth on the way to the tile being drawn.
    std::vector<Cushion> cushions;
    for (std::size_t t = 0; t < picture.tiles.size(); ++t) {
        const MapTile& tile = picture.tiles[t];
        const PixelSpan pixels = PixelsOf(tile.rect, size);
        const auto area = static_cast<std::size_t>(pixels.x1 - pixels.x0) *
                          static_cast<std::size_t>(pixels.y1 - pixels.y0);
        // Work is counted by area, so a tile of 5120 pixels counts as 21 items; the 1 makes tiles
        // without pixels count too.
        if (drawing.after(1 + area / PixelsPerItem)) {
            return picture;
        }
        // Drops the levels left over from a deeper branch. After a tile of depth 3, one of depth 1
        // cuts the list to two entries and builds on the cushion of depth 0.
        cushions.resize(tile.depth + 1);
        const Cushion above = tile.depth == 0 ? Cushion{} : cushions[tile.depth - 1];
        cushions[tile.depth] =
            above.withRidge(tile.rect, RidgeHeight * std::pow(RidgeFalloff, tile.depth));
        // Contents are shaded after their folder and paint over it.
        Shade(picture.image, pixels, cushions[tile.depth],
              look.shadeOf(picture.tree.nodes[tile.node]));
    }

    // Names wait until the last tile is shaded, so no shading can cover them.
    QPainter painter(&picture.image);
    const QFont font = PixelFont(PGothic, 12);
    painter.setFont(font);
    const QFontMetrics metrics(font);
    const int line = metrics.height();
    for (std::size_t t = 0; t < picture.tiles.size(); ++t) {
        if (drawing.after()) {
            return picture;
        }
        const MapTile& tile = picture.tiles[t];
        const MapNode& node = picture.tree.nodes[tile.node];
        const MapRect& r = tile.rect;
        if (r.w < 24 || r.h < line) {
            continue;
        }
        const QString name = look.nameOf(node);
        const QString figure = look.figureOf(node);
        // A folder drawn with what it holds is named in its band; one drawn whole, as a file.
        const bool holdsTiles = tile.end > t + 1;
        // A tile's end is the index after the last tile inside it, so a folder at index 4 with end
        // 5 holds none and is labelled like a file. A folder that holds tiles but has no band
        // stays unnamed, as its text would run over its contents.
        if (node.folder && (tile.named || holdsTiles)) {
            if (!tile.named) {
                continue;
            }
            const QRectF band(r.x + style.frame + 2, r.y + style.frame, r.w - 2 * style.frame - 4,
                              style.header);
            const QString both = name + QStringLiteral("  ") + figure;
            // The figure is dropped before the name, and a name too wide for the band is left out
            // whole.
            const QString shown = metrics.horizontalAdvance(both) <= band.width()   ? both
                                  : metrics.horizontalAdvance(name) <= band.width() ? name
                                                                                    : QString();
            painter.setPen(TextColourOn(look.shadeOf(node).colour));
            painter.drawText(band, Qt::AlignLeft | Qt::AlignVCenter, shown);
            continue;
        }
        const QRectF inside(r.x + 2, r.y + 1, r.w - 4, r.h - 2);
        // A long name is shortened in its middle where the tile has room for a good part of it.
        QString shown = name;
        if (metrics.horizontalAdvance(name) > inside.width()) {
            if (inside.width() < ElidedNameWidth) {
                continue;
            }
            shown = metrics.elidedText(name, Qt::ElideMiddle, static_cast<int>(inside.width()));
        }
        // The figure is not shortened, so it needs both a second line and its full width. With
        // lines of 15 pixels the tile must be at least 32 high, margins included.
        const bool twoLines =
            inside.height() >= 2 * line && metrics.horizontalAdvance(figure) <= inside.width();
        painter.setPen(TextColourOn(look.shadeOf(node).colour));
        painter.drawText(inside, Qt::AlignCenter, twoLines ? shown + QChar('\n') + figure : shown);
    }
    return picture;
}

TreemapPicture DrawTreemap(const ScanResult& result, std::size_t root, QSize size,
                           const TypeColours& colours, const std::atomic<bool>* stop,
                           std::size_t nodeLimit) {
    // The callbacks hold references to the scan result and the colours, so both must stay alive
    // and unchanged until DrawMap returns.
    MapLook look;
    look.shadeOf = [&](const MapNode& node) {
        return TileShade{node.folder
                             ? FolderColour
                             : colours.of(result.FileTable.field(node.id, FileField::FileExt))};
    };
    look.nameOf = [&](const MapNode& node) {
        return ShownName(Utf8Text(MapNodeName(result, node)));
    };
    look.figureOf = [](const MapNode& node) { return Utf8Text(FormatThousandsOrZero(node.bytes)); };
    // DrawMap returns early for an empty size, so building the tree would be wasted work.
    MapTree tree =
        size.isEmpty() ? MapTree{} : BuildMapTree(result, root, LayoutStop(stop), nodeLimit);
    return DrawMap(std::move(tree), root, size, look, stop);
}

}  // namespace qelm
