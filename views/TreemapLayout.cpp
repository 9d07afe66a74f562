/*
 * Turns a scanned folder into nested rectangles whose areas follow byte sizes, and finds the one
 * under a point. `BuildMapTree` copies folders and files into a flat list of nodes, `LayOutMap`
 * walks it from the root and has `SquarifiedLayout` divide each folder's inside, and `TileAt`
 * searches the tiles that result. Nodes lie level by level with siblings side by side, while tiles
 * lie depth first, each with the position where its subtree ends. Building and laying out look at
 * an optional stop flag and, once it is set, return what they have so far.
 */
#include "views/TreemapLayout.h"

#include <algorithm>
#include <limits>

#include "views/SpaceTotals.h"

namespace qelm {

namespace {

// Items handled between two looks at the stop flag.
constexpr std::size_t ItemsPerLook = 4096;

// Without a flag the work runs to its end. Relaxed order is enough, since only the flag's own
// value matters here.
bool Stopped(const std::atomic<bool>* stop) {
    return stop != nullptr && stop->load(std::memory_order_relaxed);
}

// The worst aspect ratio of a row of items of total `rowArea`, with the largest and smallest
// item areas given, laid along a side of length `side`.
double WorstAspect(double rowArea, double largest, double smallest, double side) {
    // The row is `rowArea / side` thick, so an item's aspect is `side2 * area / row2` or the
    // inverse, and only the largest or smallest item can be the worst. Two items of 6 along a side
    // of 4 make a row 3 thick with lengths of 2: the terms are 0.67 and 1.5, so the result is 1.5.
    const double side2 = side * side;
    const double row2 = rowArea * rowArea;
    return std::max(side2 * largest / row2, row2 / (side2 * smallest));
}

}  // namespace

// Fills the free part row by row, adding items to a row while its worst aspect does not grow. The
// results keep the order of `sizes`. Largest first, as `BuildMapTree` sorts them, gives shapes
// closest to squares.
std::vector<MapRect> SquarifiedLayout(std::span<const std::uint64_t> sizes, const MapRect& bounds) {
    std::vector<MapRect> rects(sizes.size(), MapRect{bounds.x, bounds.y, 0, 0});
    long double remaining = 0;
    for (const std::uint64_t size : sizes) {
        remaining += static_cast<long double>(size);
    }
    MapRect free = bounds;
    std::size_t i = 0;
    while (i < sizes.size() && remaining > 0 && free.w > 0 && free.h > 0) {
        // Area per byte of what is left, so that the rows fill the free part exactly.
        const double scale = static_cast<double>(static_cast<long double>(free.area()) / remaining);
        const bool columns = free.w >= free.h;  // rows run along the shorter side
        const double side = columns ? free.h : free.w;
        double rowArea = 0;
        double largest = 0;
        double smallest = std::numeric_limits<double>::infinity();
        double worst = std::numeric_limits<double>::infinity();
        std::size_t end = i;
        long double rowBytes = 0;
        while (end < sizes.size()) {
            const double area = static_cast<double>(sizes[end]) * scale;
            if (area <= 0) {
                ++end;  // an empty item takes no room and changes no aspect
                continue;
            }
            const double grownArea = rowArea + area;
            const double grownWorst =
                WorstAspect(grownArea, std::max(largest, area), std::min(smallest, area), side);
            // The first item with bytes is taken whatever its aspect, so each pass places
            // something. For sizes 8, 8, 4, 4 in a 6 by 4 area, the first 8 gives 2, the second
            // gives 2 again and joins, and a 4 would give 6.25, so it starts the next row.
            if (rowArea > 0 && grownWorst > worst) {
                break;
            }
            rowArea = grownArea;
            largest = std::max(largest, area);
            smallest = std::min(smallest, area);
            worst = grownWorst;
            rowBytes += static_cast<long double>(sizes[end]);
            ++end;
        }
        remaining -= rowBytes;
        const bool last = end == sizes.size() || remaining <= 0;
        // The last row takes all the free part, so rounding leaves no gap at the far side.
        const double thickness = last ? (columns ? free.w : free.h) : rowArea / side;
        double along = columns ? free.y : free.x;
        const double alongEnd = along + side;
        // The last item with bytes is stretched to the end of the row, so rounding leaves no gap
        // there either.
        std::size_t lastPlaced = end;
        for (std::size_t k = i; k < end; ++k) {
            if (sizes[k] > 0) {
                lastPlaced = k;
            }
        }
        for (std::size_t k = i; k < end; ++k) {
            if (sizes[k] == 0) {
                continue;
            }
            const double length = k == lastPlaced
                                      ? alongEnd - along
                                      : static_cast<double>(sizes[k]) * scale / thickness;
            rects[k] = columns ? MapRect{free.x, along, thickness, length}
                               : MapRect{along, free.y, length, thickness};
            along += length;
        }
        if (columns) {
            free.x += thickness;
            free.w = last ? 0 : free.w - thickness;
        } else {
            free.y += thickness;
            free.h = last ? 0 : free.h - thickness;
        }
        for (std::size_t k = i; k < end; ++k) {
            if (sizes[k] == 0) {
                rects[k] = MapRect{free.x, free.y, 0, 0};
            }
        }
        i = end;
    }
    // Items are left here only when no bytes or no room remain; they get rectangles without area.
    for (; i < sizes.size(); ++i) {
        rects[i] = MapRect{free.x, free.y, 0, 0};
    }
    return rects;
}

// Finds each folder's direct subfolders in one pass, as a range from `first` up to but not
// including `end`. Both start at 0, and equal values mean no subfolder. If records 1 and 2 have
// parent 0 and record 3 has parent 1, record 0 gets 1 to 3 and record 1 gets 3 to 4.
SubfolderRanges SubfoldersOf(const FolderTable& folders) {
    const std::size_t count = folders.recordCount();
    SubfolderRanges ranges{std::vector<std::size_t>(count, 0), std::vector<std::size_t>(count, 0)};
    // The records of one folder's subfolders follow each other (the scan appends a folder's
    // finds together).
    for (std::size_t r = 1; r < count; ++r) {
        const std::size_t parent = folders.parentOf(r);
        if (ranges.first[parent] == ranges.end[parent]) {
            ranges.first[parent] = r;
        }
        ranges.end[parent] = r + 1;
    }
    return ranges;
}

MapTree BuildMapTree(const ScanState& state, std::size_t root, const std::atomic<bool>* stop) {
    const FolderTable& folders = state.FolderTable;
    const FileTable& files = state.FileTable;
    const SubfolderRanges subfolders = SubfoldersOf(folders);
    MapTree tree;
    tree.nodes.push_back({SubtreeTotalsOf(state, root).bytes, root, true, 0, 0});
    std::vector<MapNode> children;
    // The list is also the queue: children go to its end and are reached later by the same loop.
    // Nodes are addressed by position because the insertion may move the vector's contents. After
    // a stop, folders not yet reached keep a `childCount` of 0 and are laid out as if empty.
    for (std::size_t n = 0; n < tree.nodes.size(); ++n) {
        if (!tree.nodes[n].folder) {
            continue;
        }
        if (n % ItemsPerLook == 0 && Stopped(stop)) {
            break;
        }
        const std::size_t record = tree.nodes[n].id;
        children.clear();
        for (std::size_t c = subfolders.first[record]; c < subfolders.end[record]; ++c) {
            children.push_back(
                {SubtreeTotalsOf(state, c).bytes, c, true, 0, 0, static_cast<std::uint32_t>(n)});
        }
        for (std::uint64_t f = folders.firstFile(record); f < folders.endFile(record); ++f) {
            children.push_back(
                {FileBytes(files.size(f)), f, false, 0, 0, static_cast<std::uint32_t>(n)});
        }
        // The stable sort keeps equal sizes in table order, folders before files.
        std::stable_sort(children.begin(), children.end(),
                         [](const MapNode& a, const MapNode& b) { return a.bytes > b.bytes; });
        tree.nodes[n].firstChild = static_cast<std::uint32_t>(tree.nodes.size());
        tree.nodes[n].childCount = static_cast<std::uint32_t>(children.size());
        tree.nodes.insert(tree.nodes.end(), children.begin(), children.end());
    }
    return tree;
}

std::vector<MapTile> LayOutMap(const MapTree& tree, const MapRect& bounds, const MapStyle& style,
                               const std::atomic<bool>* stop) {
    std::vector<MapTile> tiles;
    if (tree.nodes.empty() || bounds.w <= 0 || bounds.h <= 0) {
        return tiles;
    }
    // Entering a node, or (with `tile` set) leaving the tile made for it.
    struct Step {
        std::uint32_t node;
        MapRect rect;
        std::uint32_t depth;
        std::size_t tile;
    };
    constexpr std::size_t Entering = std::numeric_limits<std::size_t>::max();
    std::vector<Step> steps = {{0, bounds, 0, Entering}};
    std::vector<std::uint64_t> sizes;
    while (!steps.empty()) {
        const Step step = steps.back();
        steps.pop_back();
        if (step.tile != Entering) {
            tiles[step.tile].end = static_cast<std::uint32_t>(tiles.size());
            continue;
        }
        if (tiles.size() % ItemsPerLook == 0 && Stopped(stop)) {
            break;
        }
        const std::size_t tile = tiles.size();
        tiles.push_back(
            {step.rect, step.node, step.depth, static_cast<std::uint32_t>(tile + 1), false});
        // Pushed before the children, so it comes off the stack after all of them, when the number
        // of tiles is where this subtree ends.
        steps.push_back({step.node, step.rect, step.depth, tile});
        const MapNode& node = tree.nodes[step.node];
        if (!node.folder || node.childCount == 0) {
            continue;
        }
        MapRect inner{step.rect.x + style.frame, step.rect.y + style.frame,
                      step.rect.w - 2 * style.frame, step.rect.h - 2 * style.frame};
        // The header is given room only if it takes at most a third of the inside. A 100 by 60
        // tile with a frame of 2 has 96 by 56 inside; a header of 14 needs 42, so it fits and
        // leaves a height of 42.
        if (style.header > 0 && inner.h >= 3 * style.header && inner.w >= 3 * style.header) {
            tiles[tile].named = true;
            inner.y += style.header;
            inner.h -= style.header;
        }
        if (inner.w < style.minSide || inner.h < style.minSide) {
            continue;
        }
        sizes.clear();
        for (std::uint32_t c = 0; c < node.childCount; ++c) {
            sizes.push_back(tree.nodes[node.firstChild + c].bytes);
        }
        const std::vector<MapRect> rects = SquarifiedLayout(sizes, inner);
        // Pushed last to first, so that the first child comes off the stack first and tiles follow
        // the order of the nodes. A child too small on either side gets no tile, and neither does
        // anything within it.
        for (std::size_t c = rects.size(); c-- > 0;) {
            if (rects[c].w >= style.minSide && rects[c].h >= style.minSide) {
                steps.push_back({static_cast<std::uint32_t>(node.firstChild + c), rects[c],
                                 step.depth + 1, Entering});
            }
        }
    }
    // A stopped layout leaves tiles open; they end with the tiles made.
    for (const Step& step : steps) {
        if (step.tile != Entering) {
            tiles[step.tile].end = static_cast<std::uint32_t>(tiles.size());
        }
    }
    return tiles;
}

// Gives the deepest tile that holds the point, or `tiles.size()` if the point is outside the map.
// A hit goes on to the tile's first child, a miss jumps over its whole subtree. With ends 4, 3, 3,
// 4, a point in tile 3 misses tile 1, skips tile 2 and is found.
std::size_t TileAt(const std::vector<MapTile>& tiles, double x, double y) {
    if (tiles.empty() || !tiles[0].rect.contains(x, y)) {
        return tiles.size();
    }
    std::size_t found = 0;
    std::size_t next = 1;
    while (next < tiles[found].end) {
        if (tiles[next].rect.contains(x, y)) {
            found = next;
            ++next;
        } else {
            next = tiles[next].end;
        }
    }
    return found;
}

}  // namespace qelm
