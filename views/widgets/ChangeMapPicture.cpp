/*
 * Draws the comparison of two scans as a treemap and words the tips for its tiles. DrawChangeMap
 * builds a tree of entries and hands it to DrawMap with three callbacks, which look a node's id up
 * in the comparison to answer its shade, name and figure. ChangeShade turns bytes into a colour,
 * and the legend's shades mix the same constants at the same least depth, so a change to either
 * has to keep both in step. No state is kept between calls.
 */
#include "views/widgets/ChangeMapPicture.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "viewlogic/ChangeMapTree.h"
#include "viewlogic/ChangeOrder.h"
#include "views/models/Utf8Text.h"

namespace qelm {

namespace {

const QColor PaleRed(0xFF, 0xD6, 0xD6);
const QColor DeepRed(0xC0, 0x00, 0x00);
const QColor PaleGreen(0xD6, 0xF2, 0xD6);
const QColor DeepGreen(0x00, 0x8C, 0x00);
const QColor UnchangedGrey(0xC8, 0xC8, 0xC8);
const QColor UnknownGrey(0xB4, 0xB4, 0xB4);

// The least depth of a change, so that the smallest is still told from none.
constexpr double LeastDepth = 0.15;

// Mixes each channel on a straight line from `pale` at depth 0 to `deep` at depth 1 and rounds it
// to the nearest whole number. At depth 0.15 the two reds give (246, 182, 182).
QColor Between(const QColor& pale, const QColor& deep, double depth) {
    const auto mix = [depth](int a, int b) {
        return static_cast<int>(std::lround(a + (b - a) * depth));
    };
    return QColor(mix(pale.red(), deep.red()), mix(pale.green(), deep.green()),
                  mix(pale.blue(), deep.blue()));
}

}  // namespace

TileShade ChangeShade(ChangeState state, std::int64_t change, long double then, long double now) {
    if (state == ChangeState::Unknown) {
        return {UnknownGrey, true};
    }
    const long double larger = std::max(then, now);
    // An entry with no bytes on either side ends here too, which keeps a zero out of the divisor
    // below.
    if (change == 0 || larger <= 0) {
        return {UnchangedGrey};
    }
    // The change is widened before its absolute value is taken, because the least 64-bit integer
    // has no positive counterpart. A gain of 25 against a larger of 100 gives a share of 0.25, a
    // root of 0.5 and a depth of 0.575, which is the red (219, 91, 91).
    const double share =
        std::min(1.0, static_cast<double>(std::abs(static_cast<long double>(change)) / larger));
    // The square root spreads the small changes, which are the most, over more of the shades.
    const double depth = LeastDepth + (1 - LeastDepth) * std::sqrt(share);
    return change > 0 ? TileShade{Between(PaleRed, DeepRed, depth)}
                      : TileShade{Between(PaleGreen, DeepGreen, depth)};
}

TileShade ChangeLegendShades::DeepGrowth() {
    return {DeepRed};
}
TileShade ChangeLegendShades::PaleGrowth() {
    return {Between(PaleRed, DeepRed, LeastDepth)};
}
TileShade ChangeLegendShades::DeepShrinking() {
    return {DeepGreen};
}
TileShade ChangeLegendShades::PaleShrinking() {
    return {Between(PaleGreen, DeepGreen, LeastDepth)};
}
TileShade ChangeLegendShades::Unchanged() {
    return {UnchangedGrey};
}
TileShade ChangeLegendShades::Unknown() {
    return {UnknownGrey, true};
}

TreemapPicture DrawChangeMap(const ScanComparison& comparison, std::size_t entry, QSize size,
                             const std::atomic<bool>* stop) {
    // The callbacks hold `comparison` by reference, so it must stay alive and unchanged while the
    // map is drawn.
    MapLook look;
    look.shadeOf = [&comparison](const MapNode& node) {
        return ChangeShade(comparison.state(node.id), comparison.change(node.id),
                           comparison.bytesThen(node.id), comparison.bytesNow(node.id));
    };
    look.nameOf = [&comparison](const MapNode& node) {
        // The root has no name of its own: it is named by its drive.
        return node.id == ScanComparison::Root ? ChangeEntryPath(comparison, node.id)
                                               : ShownName(Utf8Text(comparison.name(node.id)));
    };
    look.figureOf = [&comparison](const MapNode& node) {
        const ChangeRowTexts texts = ChangeRowTextsOf(comparison, node.id);
        return Utf8Text(texts.change.empty() ? texts.state : texts.change);
    };
    // With an empty size there is nothing to see, so the tree is not built at all.
    MapTree tree =
        size.isEmpty() ? MapTree{} : BuildChangeMapTree(comparison, entry, LayoutStop(stop));
    return DrawMap(std::move(tree), entry, size, look, stop);
}

QString ChangeEntryPath(const ScanComparison& comparison, std::size_t entry) {
    // A record number counts within the tables of one scan, so the scan and the record must be
    // taken from the same side.
    const bool nowSide = comparison.recordNow(entry) != ScanComparison::NoRecord;
    const ScanResult& scan = nowSide ? comparison.now() : comparison.then();
    const std::uint32_t record =
        nowSide ? comparison.recordNow(entry) : comparison.recordThen(entry);
    // Neither scan has a record of the entry, and a lookup with NoRecord would point at no row.
    if (record == ScanComparison::NoRecord) {
        return {};
    }
    if (nowSide ? comparison.folderNow(entry) : comparison.folderThen(entry)) {
        return ShownName(Utf8Text(scan.FolderTable.path(record)));
    }
    return ShownName(Utf8Text(scan.FileTable.fileFolder(record)) + QChar('\\') +
                     Utf8Text(scan.FileTable.field(record, FileField::FileName)));
}

QString ChangeTileTip(const ScanComparison& comparison, std::size_t entry) {
    const ChangeRowTexts texts = ChangeRowTextsOf(comparison, entry);
    QStringList lines{ChangeEntryPath(comparison, entry)};
    // An empty figure becomes the word for none and takes no unit.
    const auto bytes = [](const std::string& figure) {
        return figure.empty() ? QStringLiteral("なし")
                              : Utf8Text(figure) + QStringLiteral(" バイト");
    };
    lines << QStringLiteral("前: ") + bytes(texts.then)
          << QStringLiteral("今: ") + bytes(texts.now);
    if (!texts.change.empty()) {
        QString change =
            QStringLiteral("増減: ") + Utf8Text(texts.change) + QStringLiteral(" バイト");
        if (!texts.rate.empty()) {
            change += QStringLiteral(" (") + Utf8Text(texts.rate) + QChar(')');
        }
        lines << change;
    }
    lines << QStringLiteral("状態: ") + Utf8Text(texts.state);
    return lines.join(QChar('\n'));
}

}  // namespace qelm
