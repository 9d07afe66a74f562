#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "engine/ScanState.h"
#include "viewlogic/LayoutStop.h"

// The treemap of a folder's subtree, as pure layout: the tree of folders and files with their
// sizes, and the rectangles a squarified layout gives them.

namespace qelm {

/// A rectangle of the map, in pixels.
struct MapRect {
    double x = 0;
    double y = 0;
    double w = 0;
    double h = 0;

    double area() const { return w * h; }
    bool contains(double px, double py) const {
        return px >= x && px < x + w && py >= y && py < y + h;
    }
};

/// Rectangles for `sizes` in their order, filling `bounds` without overlapping, each of an
/// area proportional to its size (the squarified layout: rows along the shorter side, each
/// row grown while that makes its rectangles squarer). Sizes in descending order give the
/// squarest tiles. Zero sizes get empty rectangles; when all are zero, all are empty. Counts
/// its work in `stop`, when given, and ends early once that is to end, with rectangles that
/// count for nothing.
std::vector<MapRect> SquarifiedLayout(std::span<const std::uint64_t> sizes, const MapRect& bounds,
                                      LayoutStop* stop = nullptr);

/// A folder or file of the map.
struct MapNode {
    std::uint64_t bytes = 0;
    std::size_t id = 0;  // folder record, or file record
    bool folder = false;
    std::uint32_t firstChild = 0;  // children lie side by side, largest first
    std::uint32_t childCount = 0;
    std::uint32_t parent = 0;  // the node of the folder that holds it; 0 for node 0
};

/// The subtree of one folder: node 0 is that folder.
struct MapTree {
    std::vector<MapNode> nodes;
    /// Some folders were left without their children: the growth was told to end, or it
    /// reached the number of nodes it was given.
    bool cut = false;
};

/// No limit to the nodes of a map's tree.
inline constexpr std::size_t AllMapNodes = static_cast<std::size_t>(-1);

/// What a double click on node `node` of `tree` zooms into: the id of the node's folder, its
/// own for a folder and its parent's for a file; none where that is node 0, shown already.
std::optional<std::size_t> FolderToZoomInto(const MapTree& tree, std::size_t node);

/// Puts the children of the folder node `node`, the tree's node `index`, into `children`, each
/// with `index` as its parent, counting its work in `stop`; false once the layout is to end.
using MapChildren = std::function<bool(const MapNode& node, std::uint32_t index,
                                       std::vector<MapNode>& children, LayoutStop& stop)>;

/// The number of children `gather` would give a folder node, or more.
using MapChildCount = std::function<std::size_t(const MapNode& node)>;

/// The tree grown from `root` as node 0: each folder node's children as `gather` gives them,
/// largest first, equal sizes in the order given, level by level. Once `stop` is to end, or the
/// tree holds `nodeLimit` nodes, returns what it has: every folder either with all its children
/// or with none, a coarse map of the levels at the top. Where `count` is given, a folder whose
/// children would take the tree past `nodeLimit` is left without them, unread, and the growth
/// goes on with the others.
MapTree GrowMapTree(const MapNode& root, const MapChildren& gather, LayoutStop stop = {},
                    std::size_t nodeLimit = AllMapNodes, const MapChildCount& count = {});

/// The subtree of folder record `root` of `state`'s last completed scan: its subfolders (by
/// their subtree bytes) and its own files (by their bytes; the further names of a file counted
/// once are left out), each folder's children largest first, equal sizes in table order,
/// folders before files. Once `stop` is to end, or the tree holds `nodeLimit` nodes, returns
/// what it has: every folder either with all its children or with none.
MapTree BuildMapTree(const ScanResult& result, std::size_t root, LayoutStop stop = {},
                     std::size_t nodeLimit = AllMapNodes);

/// The folder records of `state`'s last completed scan that are the subfolders of each
/// folder record: they lie side by side, from `first[r]` up to `end[r]`. Counts its work in
/// `stop`, when given, and ends early once that is to end, with ranges that count for nothing.
struct SubfolderRanges {
    std::vector<std::size_t> first;
    std::vector<std::size_t> end;
};
SubfolderRanges SubfoldersOf(const FolderTable& folders, LayoutStop* stop = nullptr);

/// How folder tiles are drawn: a frame around what they hold, a band at the top for their
/// name where there is room, and no tile for what is smaller than `minSide`.
struct MapStyle {
    double frame = 1;
    double header = 0;  // height of the name band; 0 for none
    double minSide = 2;
};

/// One drawn tile: its node, its rectangle, its depth below the map's folder, and the index
/// just past the tiles inside it (they follow it, in order).
struct MapTile {
    MapRect rect;
    std::uint32_t node = 0;
    std::uint32_t depth = 0;
    std::uint32_t end = 0;
    bool named = false;  // a folder tile with room for its name band
};

/// The tiles of `tree` in `bounds`: the root's tile first, each tile followed by the tiles
/// inside it. A folder's children share what is left inside its frame and band; a folder too
/// small to hold any is drawn as one tile, and a child whose rectangle is thinner than
/// `minSide` gets no tile of its own. Once `stop` is to end, returns the tiles made, each
/// ending with them.
std::vector<MapTile> LayOutMap(const MapTree& tree, const MapRect& bounds, const MapStyle& style,
                               LayoutStop stop = {});

/// The innermost tile of `tiles` at (`x`, `y`); none (tiles.size()) outside the map.
std::size_t TileAt(const std::vector<MapTile>& tiles, double x, double y);

}  // namespace qelm
