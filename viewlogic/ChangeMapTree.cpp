/*
 * Turns a comparison of two scans into a treemap by giving GrowMapTree a root node and a callback
 * that lists the children of a node. Each node carries its comparison entry as its id, which the
 * callback uses to find the next range of children.
 */
#include "viewlogic/ChangeMapTree.h"

#include <algorithm>
#include <utility>

namespace qelm {

std::uint64_t ChangeTileBytes(const ScanComparison& comparison, std::size_t entry) {
    const long double larger = std::max(comparison.bytesThen(entry), comparison.bytesNow(entry));
    // Converting a negative floating value to an unsigned integer is undefined, so such a size
    // becomes 0.
    return larger > 0 ? static_cast<std::uint64_t>(larger) : 0;
}

MapTree BuildChangeMapTree(const ScanComparison& comparison, std::size_t entry, LayoutStop stop) {
    const auto gather = [&comparison](const MapNode& node, std::uint32_t index,
                                      std::vector<MapNode>& children, LayoutStop& work) {
        const auto [first, end] = comparison.children(node.id);
        for (std::size_t child = first; child < end; ++child) {
            children.push_back({ChangeTileBytes(comparison, child), child,
                                comparison.isFolder(child), 0, 0, index});
            if (work.after()) {
                return false;
            }
        }
        return true;
    };
    return GrowMapTree(
        {ChangeTileBytes(comparison, entry), entry, comparison.isFolder(entry), 0, 0}, gather,
        std::move(stop));
}

}  // namespace qelm
