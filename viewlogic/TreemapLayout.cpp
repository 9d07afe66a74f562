#include "viewlogic/TreemapLayout.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "viewlogic/SpaceTotals.h"

namespace qelm {

namespace {

// Counts one item of work in `stop`, when given; whether the work is to end.
bool Stop(LayoutStop* stop) {
    return stop != nullptr && stop->after();
}

// The worst aspect ratio of a row of items of total `rowArea`, with the largest and smallest
// item areas given, laid along a side of length `side`.
double WorstAspect(double rowArea, double largest, double smallest, double side) {
    const double side2 = side * side;
    const double row2 = rowArea * rowArea;
    return std::max(side2 * largest / row2, row2 / (side2 * smallest));
}

// Orders `items` largest first, equal ones in the order they came, with `spare` as room to
// merge in; false when `stop` ended the sort first, `items` then in no useful order. Runs of
// ItemsPerLook items are sorted whole, then merged pass after pass, an item at a time, so that
// no step of the sort of a huge folder does more than a look's worth of work.
bool SortLargestFirst(std::vector<MapNode>& items, std::vector<MapNode>& spare, LayoutStop& stop) {
    const auto larger = [](const MapNode& a, const MapNode& b) { return a.bytes > b.bytes; };
    constexpr std::size_t Run = LayoutStop::ItemsPerLook;
    const std::size_t count = items.size();
    for (std::size_t first = 0; first < count; first += Run) {
        const std::size_t end = std::min(count, first + Run);
        const auto begin = items.begin() + static_cast<std::ptrdiff_t>(first);
        std::stable_sort(begin, begin + static_cast<std::ptrdiff_t>(end - first), larger);
        if (stop.after(end - first)) {
            return false;
        }
    }
    for (std::size_t width = Run; width < count; width *= 2) {
        spare.resize(count);
        for (std::size_t first = 0; first < count; first += 2 * width) {
            const std::size_t middle = std::min(count, first + width);
            const std::size_t end = std::min(count, first + 2 * width);
            std::size_t left = first;
            std::size_t right = middle;
            for (std::size_t out = first; out < end; ++out) {
                // The right run's item goes first only when larger, so equal ones keep their order.
                const bool takeRight =
                    right < end && (left == middle || larger(items[right], items[left]));
                spare[out] = takeRight ? items[right++] : items[left++];
                if (stop.after()) {
                    return false;
                }
            }
        }
        items.swap(spare);
    }
    return true;
}

}  // namespace

std::vector<MapRect> SquarifiedLayout(std::span<const std::uint64_t> sizes, const MapRect& bounds,
                                      LayoutStop* stop) {
    std::vector<MapRect> rects(sizes.size(), MapRect{bounds.x, bounds.y, 0, 0});
    long double remaining = 0;
    for (const std::uint64_t size : sizes) {
        remaining += static_cast<long double>(size);
        if (Stop(stop)) {
            return rects;
        }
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
        std::size_t lastPlaced = sizes.size();  // the row's last item with a size
        long double rowBytes = 0;
        while (end < sizes.size()) {
            if (Stop(stop)) {
                return rects;
            }
            const double area = static_cast<double>(sizes[end]) * scale;
            if (area <= 0) {
                if (sizes[end] > 0) {
                    lastPlaced = end;
                }
                ++end;  // an empty item takes no room and changes no aspect
                continue;
            }
            const double grownArea = rowArea + area;
            const double grownWorst =
                WorstAspect(grownArea, std::max(largest, area), std::min(smallest, area), side);
            if (rowArea > 0 && grownWorst > worst) {
                break;
            }
            rowArea = grownArea;
            largest = std::max(largest, area);
            smallest = std::min(smallest, area);
            worst = grownWorst;
            rowBytes += static_cast<long double>(sizes[end]);
            lastPlaced = end;
            ++end;
        }
        remaining -= rowBytes;
        const bool last = end == sizes.size() || remaining <= 0;
        // The last row takes all the free part, so rounding leaves no gap at the far side.
        const double thickness = last ? (columns ? free.w : free.h) : rowArea / side;
        double along = columns ? free.y : free.x;
        const double alongEnd = along + side;
        for (std::size_t k = i; k < end; ++k) {
            if (Stop(stop)) {
                return rects;
            }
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
            if (Stop(stop)) {
                return rects;
            }
            if (sizes[k] == 0) {
                rects[k] = MapRect{free.x, free.y, 0, 0};
            }
        }
        i = end;
    }
    for (; i < sizes.size(); ++i) {
        if (Stop(stop)) {
            return rects;
        }
        rects[i] = MapRect{free.x, free.y, 0, 0};
    }
    return rects;
}

SubfolderRanges SubfoldersOf(const FolderTable& folders, LayoutStop* stop) {
    const std::size_t count = folders.recordCount();
    SubfolderRanges ranges{std::vector<std::size_t>(count, 0), std::vector<std::size_t>(count, 0)};
    // The records of one folder's subfolders follow each other (the scan appends a folder's
    // finds together).
    for (std::size_t r = 1; r < count; ++r) {
        if (Stop(stop)) {
            return ranges;
        }
        const std::size_t parent = folders.parentOf(r);
        if (ranges.first[parent] == ranges.end[parent]) {
            ranges.first[parent] = r;
        }
        ranges.end[parent] = r + 1;
    }
    return ranges;
}

std::optional<std::size_t> FolderToZoomInto(const MapTree& tree, std::size_t node) {
    const MapNode& clicked = tree.nodes[node];
    const std::size_t folder = clicked.folder ? node : clicked.parent;
    if (folder == 0) {
        return std::nullopt;
    }
    return tree.nodes[folder].id;
}

MapTree GrowMapTree(const MapNode& root, const MapChildren& gather, LayoutStop stop,
                    std::size_t nodeLimit, const MapChildCount& count) {
    MapTree tree;
    tree.nodes.push_back(root);
    std::vector<MapNode> children;
    std::vector<MapNode> spare;
    // A folder's children are put in the tree only whole, after their sort.
    for (std::size_t n = 0; n < tree.nodes.size(); ++n) {
        if (stop.after()) {
            tree.cut = true;
            return tree;
        }
        if (!tree.nodes[n].folder) {
            continue;
        }
        if (count && nodeLimit != AllMapNodes &&
            tree.nodes.size() + count(tree.nodes[n]) > nodeLimit) {
            tree.cut = true;  // a folder too large for the map: one tile
            continue;
        }
        children.clear();
        if (tree.nodes.size() >= nodeLimit ||
            !gather(tree.nodes[n], static_cast<std::uint32_t>(n), children, stop) ||
            !SortLargestFirst(children, spare, stop)) {
            tree.cut = true;
            return tree;
        }
        tree.nodes[n].firstChild = static_cast<std::uint32_t>(tree.nodes.size());
        tree.nodes[n].childCount = static_cast<std::uint32_t>(children.size());
        tree.nodes.insert(tree.nodes.end(), children.begin(), children.end());
        stop.after(children.size());
    }
    return tree;
}

MapTree BuildMapTree(const ScanResult& result, std::size_t root, LayoutStop stop,
                     std::size_t nodeLimit) {
    const FolderTable& folders = result.FolderTable;
    const FileTable& files = result.FileTable;
    const SubfolderRanges subfolders = SubfoldersOf(folders, &stop);
    const auto gather = [&](const MapNode& node, std::uint32_t index,
                            std::vector<MapNode>& children, LayoutStop& work) {
        const std::size_t record = node.id;
        for (std::size_t c = subfolders.first[record]; c < subfolders.end[record]; ++c) {
            children.push_back({SubtreeTotalsOf(result, c).bytes, c, true, 0, 0, index});
            if (work.after()) {
                return false;
            }
        }
        for (std::uint64_t f = folders.firstFile(record); f < folders.endFile(record); ++f) {
            if (!files.counted(f)) {
                continue;  // a further name of a file the map shows at its first
            }
            children.push_back({FileBytes(files.size(f)), f, false, 0, 0, index});
            if (work.after()) {
                return false;
            }
        }
        return true;
    };
    const auto count = [&](const MapNode& node) {
        const std::size_t record = node.id;
        return subfolders.end[record] - subfolders.first[record] +
               static_cast<std::size_t>(folders.endFile(record) - folders.firstFile(record));
    };
    return GrowMapTree({SubtreeTotalsOf(result, root).bytes, root, true, 0, 0}, gather,
                       std::move(stop), nodeLimit, count);
}

std::vector<MapTile> LayOutMap(const MapTree& tree, const MapRect& bounds, const MapStyle& style,
                               LayoutStop stop) {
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
    // Makes the tile of `step` and puts the steps of its children's tiles after it; false
    // once the layout is to end.
    const auto enter = [&](const Step& step) {
        if (stop.after()) {
            return false;
        }
        const std::size_t tile = tiles.size();
        tiles.push_back(
            {step.rect, step.node, step.depth, static_cast<std::uint32_t>(tile + 1), false});
        steps.push_back({step.node, step.rect, step.depth, tile});
        const MapNode& node = tree.nodes[step.node];
        if (!node.folder || node.childCount == 0) {
            return true;
        }
        MapRect inner{step.rect.x + style.frame, step.rect.y + style.frame,
                      step.rect.w - 2 * style.frame, step.rect.h - 2 * style.frame};
        if (style.header > 0 && inner.h >= 3 * style.header && inner.w >= 3 * style.header) {
            tiles[tile].named = true;
            inner.y += style.header;
            inner.h -= style.header;
        }
        if (inner.w < style.minSide || inner.h < style.minSide) {
            return true;
        }
        sizes.clear();
        for (std::uint32_t c = 0; c < node.childCount; ++c) {
            sizes.push_back(tree.nodes[node.firstChild + c].bytes);
            if (stop.after()) {
                return false;
            }
        }
        const std::vector<MapRect> rects = SquarifiedLayout(sizes, inner, &stop);
        for (std::size_t c = rects.size(); c-- > 0 && !stop.after();) {
            if (rects[c].w >= style.minSide && rects[c].h >= style.minSide) {
                steps.push_back({static_cast<std::uint32_t>(node.firstChild + c), rects[c],
                                 step.depth + 1, Entering});
            }
        }
        return !stop.stopped();
    };
    while (!steps.empty()) {
        const Step step = steps.back();
        steps.pop_back();
        if (step.tile != Entering) {
            tiles[step.tile].end = static_cast<std::uint32_t>(tiles.size());
            continue;
        }
        if (!enter(step)) {
            break;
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
