#pragma once

#include <QColor>
#include <QImage>
#include <QSize>
#include <QString>
#include <atomic>
#include <cstddef>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/ScanState.h"
#include "viewlogic/FileRanking.h"
#include "viewlogic/TreemapLayout.h"

namespace qelm {

/// The colours of the map's files: the ten largest types of the scan in the capacity pie's
/// colours, in its order, and every other type silver.
struct TypeColours {
    struct Entry {
        std::string fileExt;
        QColor colour;
    };
    std::vector<Entry> legend;  // largest type first
    std::unordered_map<std::string, QColor> byExt;

    /// The colour of files of `fileExt`.
    QColor of(std::string_view fileExt) const;

    /// The colour of the types outside the legend, and the text the legend gives them.
    static QColor Other();
    static inline const std::string OtherText = "その他";
};

/// The colours of the types of `totals`, largest first, drawn from `pieColors`.
TypeColours TypeColoursOf(const std::vector<FileTypeTotal>& totals,
                          const std::array<std::uint32_t, 11>& pieColors);

/// A drawn treemap of one folder's subtree, at one size.
struct TreemapPicture {
    std::size_t root = 0;  // the folder record the map shows
    MapTree tree;
    std::vector<MapTile> tiles;
    QImage image;
};

/// How the map draws its tiles.
MapStyle TreemapStyle();

/// The colour a tile is shaded in, and whether lines across it mark it as not known.
struct TileShade {
    QColor colour;
    bool hatched = false;

    bool operator==(const TileShade&) const = default;
};

/// What a map's tiles show of their nodes: the shade of each, its name as the map writes it,
/// and the figure written after or below the name. Called on the drawing's thread.
struct MapLook {
    std::function<TileShade(const MapNode& node)> shadeOf;
    std::function<QString(const MapNode& node)> nameOf;
    std::function<QString(const MapNode& node)> figureOf;
};

/// The tiles of `tree`, whose node 0 is the map's folder `root`, in an image of `size`: laid
/// out, shaded as cushions in the colours `look` gives, named where the tiles have room. Runs on
/// any thread, and ends early, with a picture that counts for nothing, once `stop` is set.
TreemapPicture DrawMap(MapTree tree, std::size_t root, QSize size, const MapLook& look,
                       const std::atomic<bool>* stop = nullptr);

/// The treemap of folder record `root` of `state`'s last completed scan in an image of `size`:
/// laid out, shaded as cushions, named where the tiles have room. Runs on any thread; reads
/// the tables only, and ends early, with a picture that counts for nothing, once `stop` is set.
/// With a limit of nodes it draws the coarse map of the levels at the top that fit in it (see
/// BuildMapTree), whose tree is then cut.
TreemapPicture DrawTreemap(const ScanResult& result, std::size_t root, QSize size,
                           const TypeColours& colours, const std::atomic<bool>* stop = nullptr,
                           std::size_t nodeLimit = AllMapNodes);

/// The name of a node of the map: the folder's `FolderName` or the file's `FileName`.
std::string MapNodeName(const ScanResult& result, const MapNode& node);

}  // namespace qelm
