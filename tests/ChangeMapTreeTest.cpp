/*
 * Checks the tree of tiles that BuildChangeMapTree makes from a comparison for a chosen entry.
 * Nodes lie in one vector with the chosen entry at index 0, and a folder reaches its children
 * through firstChild and childCount. ChildrenOf copies one such run into Tile values that can be
 * compared and printed.
 */
#include "viewlogic/ChangeMapTree.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "MapScans.h"

namespace qelm {
namespace {

struct Tile {
    std::string name;
    std::uint64_t bytes;
    bool folder;

    bool operator==(const Tile&) const = default;
};

void PrintTo(const Tile& tile, std::ostream* out) {
    *out << tile.name << " " << tile.bytes << (tile.folder ? " folder" : "");
}

std::vector<Tile> ChildrenOf(const MapTree& tree, const ScanComparison& comparison,
                             std::size_t node) {
    std::vector<Tile> tiles;
    const MapNode& folder = tree.nodes[node];
    // Children lie side by side in tile order, and each must point back to the folder by its index
    // in this tree.
    for (std::uint32_t c = 0; c < folder.childCount; ++c) {
        const MapNode& child = tree.nodes[folder.firstChild + c];
        EXPECT_EQ(child.parent, node);
        tiles.push_back({std::string(comparison.name(child.id)), child.bytes, child.folder});
    }
    return tiles;
}

TEST(ChangeMapTree, SizesEachTileByTheLargerOfThenAndNowLargestFirst) {
    const testing::MapScans scans;
    const MapTree tree = BuildChangeMapTree(*scans.comparison, ScanComparison::Root);
    ASSERT_FALSE(tree.nodes.empty());
    EXPECT_EQ(tree.nodes[0].id, ScanComparison::Root);
    // The root: 1,165 then, 1,450 now.
    EXPECT_EQ(tree.nodes[0].bytes, 1450u);
    // d shrank from 1,000 and keeps its room; c is gone and keeps its 10; f is new with 300; g,
    // not read now, keeps the 5 it had.
    EXPECT_EQ(ChildrenOf(tree, *scans.comparison, 0), (std::vector<Tile>{{"d", 1000, true},
                                                                         {"a", 400, false},
                                                                         {"f", 300, false},
                                                                         {"b", 50, false},
                                                                         {"c", 10, false},
                                                                         {"g", 5, true}}));
    for (const MapNode& node : tree.nodes) {
        EXPECT_EQ(node.bytes, ChangeTileBytes(*scans.comparison, node.id));
    }
}

TEST(ChangeMapTree, ZoomedIntoAFolderHoldsOnlyWhatLiesInIt) {
    const testing::MapScans scans;
    const std::size_t d = scans.entry("d");
    const MapTree tree = BuildChangeMapTree(*scans.comparison, d);
    // d and its one file. Ids stay those of the whole comparison, while node indices start over at
    // 0.
    ASSERT_EQ(tree.nodes.size(), 2u);
    EXPECT_EQ(tree.nodes[0].id, d);
    EXPECT_EQ(ChildrenOf(tree, *scans.comparison, 0), (std::vector<Tile>{{"e", 1000, false}}));
    EXPECT_EQ(tree.nodes[1].id, scans.entry("d/e"));
}

}  // namespace
}  // namespace qelm
