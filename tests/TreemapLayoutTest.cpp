#include "viewlogic/TreemapLayout.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>
#include <vector>

#include "HandMadeTables.h"
#include "engine/FolderListing.h"
#include "engine/TextFormat.h"

namespace qelm {
namespace {

// Slack for rounding where edges are compared, in the units of the rectangles.
constexpr double Tolerance = 1e-6;

bool Inside(const MapRect& inner, const MapRect& outer) {
    return inner.x >= outer.x - Tolerance && inner.y >= outer.y - Tolerance &&
           inner.x + inner.w <= outer.x + outer.w + Tolerance &&
           inner.y + inner.h <= outer.y + outer.h + Tolerance;
}

// The width and height of the shared part come out negative when the two lie apart. Both must
// exceed the tolerance, so neighbours that share an edge pass: spans of 0 to 100 and 100 to 200
// give a width of 0.
bool Overlap(const MapRect& a, const MapRect& b) {
    const double w = std::min(a.x + a.w, b.x + b.w) - std::max(a.x, b.x);
    const double h = std::min(a.y + a.h, b.y + b.h) - std::max(a.y, b.y);
    return w > Tolerance && h > Tolerance;
}

// Every rectangle inside the bounds, none over another, areas in proportion to the sizes,
// the whole of the bounds used.
void ExpectSquarified(const std::vector<std::uint64_t>& sizes, const MapRect& bounds) {
    const std::vector<MapRect> rects = SquarifiedLayout(sizes, bounds);
    // The loop below indexes both lists by the same i, so a wrong count has to end the helper
    // here.
    ASSERT_EQ(rects.size(), sizes.size());
    // The start value 0.0 makes the sum a double, so large sizes cannot wrap an integer.
    const double total = std::accumulate(sizes.begin(), sizes.end(), 0.0);
    double covered = 0;
    for (std::size_t i = 0; i < rects.size(); ++i) {
        EXPECT_TRUE(Inside(rects[i], bounds)) << "rectangle " << i;
        EXPECT_GE(rects[i].w, 0);
        EXPECT_GE(rects[i].h, 0);
        // With a total of 0 the share would be a division by zero, so an area of 0 is expected
        // instead. The sizes 6, 6, 4, 3, 2, 2, 1 add up to 24, the area of a 6 by 4 space, so
        // there each area equals its size.
        const double expected =
            total > 0 ? bounds.area() * static_cast<double>(sizes[i]) / total : 0;
        EXPECT_NEAR(rects[i].area(), expected, bounds.area() * 1e-9 + 1e-9) << "rectangle " << i;
        covered += rects[i].area();
        // Looking only at earlier rectangles takes each pair once; the 1001 sizes of the longest
        // case make 500,500 pairs.
        for (std::size_t j = 0; j < i; ++j) {
            EXPECT_FALSE(Overlap(rects[i], rects[j])) << i << " over " << j;
        }
    }
    // The rectangles lie inside the bounds and apart from each other, so a sum equal to the area
    // of the bounds also means there are no gaps.
    EXPECT_NEAR(covered, total > 0 ? bounds.area() : 0, bounds.area() * 1e-9);
}

TEST(SquarifiedLayout, FillsTheBoundsInProportionWithoutOverlap) {
    // In the 1920 by 1080 space each size of 1 gets about 0.002 square units beside its huge
    // neighbour.
    std::vector<std::uint64_t> oneHugeManyTiny = {1'000'000'000};
    oneHugeManyTiny.insert(oneHugeManyTiny.end(), 1000, 1);
    const struct {
        const char* name;
        std::vector<std::uint64_t> sizes;
        MapRect bounds;
    } cases[] = {
        {"the worked example of the layout", {6, 6, 4, 3, 2, 2, 1}, {0, 0, 6, 4}},
        {"one item", {42}, {10, 20, 300, 100}},
        {"a tall space", {5, 3, 1, 1}, {0, 0, 20, 900}},
        {"unordered sizes", {1, 9, 2, 8, 3, 7}, {3, 4, 640, 480}},
        {"one huge and a thousand tiny", oneHugeManyTiny, {0, 0, 1920, 1080}},
        {"zero sizes among others", {0, 10, 0, 5, 0}, {0, 0, 100, 50}},
        {"sizes beyond 32 bits", {5'000'000'000'000, 3'000'000'000, 1}, {0, 0, 1000, 1000}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectSquarified(c.sizes, c.bounds);
    }
}

TEST(SquarifiedLayout, GivesEmptyRectanglesWhenNothingHasASize) {
    for (const MapRect& r : SquarifiedLayout(std::vector<std::uint64_t>{0, 0, 0}, {0, 0, 10, 10})) {
        EXPECT_EQ(r.area(), 0);
    }
    EXPECT_TRUE(SquarifiedLayout({}, {0, 0, 10, 10}).empty());
}

// The area checks would also accept 16 thin strips. Here each share is 160,000 / 16 = 10,000, and
// both sides must be 100, which leaves a grid of four by four.
TEST(SquarifiedLayout, MakesSquareTilesOfEqualSizes) {
    const std::vector<MapRect> rects =
        SquarifiedLayout(std::vector<std::uint64_t>(16, 7), {0, 0, 400, 400});
    for (const MapRect& r : rects) {
        EXPECT_NEAR(r.w, 100, 1e-6);
        EXPECT_NEAR(r.h, 100, 1e-6);
    }
}

// Checks the order and geometry of a whole tile list. The subtree of tile t fills the places from
// t up to, but not including, its end, so a tile with nothing inside it ends at t + 1.
void ExpectNested(const MapTree& tree, const std::vector<MapTile>& tiles, const MapRect& bounds) {
    ASSERT_FALSE(tiles.empty());
    EXPECT_TRUE(Inside(tiles[0].rect, bounds));
    for (std::size_t t = 0; t < tiles.size(); ++t) {
        ASSERT_LE(tiles[t].end, tiles.size());
        ASSERT_GT(tiles[t].end, t);
        // The tiles directly inside t: inside it, and none over another.
        std::vector<std::size_t> inner;
        // Going on from a tile's end skips all that lies inside it, so c visits only the direct
        // inner tiles of t.
        for (std::size_t c = t + 1; c < tiles[t].end; c = tiles[c].end) {
            inner.push_back(c);
            EXPECT_TRUE(Inside(tiles[c].rect, tiles[t].rect)) << c << " in " << t;
            EXPECT_EQ(tiles[c].depth, tiles[t].depth + 1);
            // The children of a node stand side by side in the tree, so a tile belongs to this
            // parent exactly when its node falls in that range.
            const MapNode& parent = tree.nodes[tiles[t].node];
            EXPECT_GE(tiles[c].node, parent.firstChild);
            EXPECT_LT(tiles[c].node, parent.firstChild + parent.childCount);
        }
        // Only tiles with the same parent are compared, since a tile always overlaps the one that
        // holds it.
        for (std::size_t a = 0; a < inner.size(); ++a) {
            for (std::size_t b = 0; b < a; ++b) {
                EXPECT_FALSE(Overlap(tiles[inner[a]].rect, tiles[inner[b]].rect));
            }
        }
    }
}

TEST(LayOutMap, NestsEachFoldersTilesInsideItsFrameAndBand) {
    // root: folder A (files of 60 and 20), a file of 15, an empty folder, a file of 0 bytes.
    const MapTree tree{{
        {95, 0, true, 1, 4},
        {80, 1, true, 5, 2},
        {15, 0, false, 0, 0},
        {0, 2, true, 0, 0},
        {0, 1, false, 0, 0},
        {60, 2, false, 0, 0},
        {20, 3, false, 0, 0},
    }};
    const MapRect bounds{0, 0, 400, 300};
    const MapStyle style{1, 14, 1};
    const std::vector<MapTile> tiles = LayOutMap(tree, bounds, style);
    ExpectNested(tree, tiles, bounds);
    // The root, A with its two files, and the file of 15: the empty ones have no tile.
    ASSERT_EQ(tiles.size(), 5u);
    EXPECT_TRUE(tiles[0].named);
    // The root's frame takes 1 from each side and its band another 14 from the height, which
    // leaves 398 by 284, or 113,032. A gets 80/95 of that, about 95,185, and the file of 15 gets
    // the other 17,847.
    const double inner = (400 - 2) * (300 - 2 - 14);
    EXPECT_NEAR(tiles[1].rect.area(), inner * 80 / 95, 1e-6);
    EXPECT_EQ(tiles[1].node, 1u);
    // The two files of A take places 2 and 3, so the root's second child comes at place 4.
    EXPECT_EQ(tiles[4].node, 2u);
    EXPECT_NEAR(tiles[4].rect.area(), inner * 15 / 95, 1e-6);
    // The point lies in the root, in A and in A's first file, and the innermost tile is the
    // answer. A point outside the map gives the tile count, which is no valid index.
    EXPECT_EQ(TileAt(tiles, tiles[2].rect.x + 1, tiles[2].rect.y + 1), 2u);
    EXPECT_EQ(TileAt(tiles, 0.5, 0.5), 0u);  // the root's frame
    EXPECT_EQ(TileAt(tiles, 500, 10), tiles.size());
}

TEST(LayOutMap, DrawsASubtreeDeeperThanTheMapAsFarAsItHasRoom) {
    // A chain of 5000 folders, each holding the next one and a file of 1 byte.
    constexpr std::uint32_t Depth = 5000;
    MapTree tree;
    tree.nodes.push_back({Depth, 0, true, 0, 0});
    std::size_t folder = 0;
    for (std::uint32_t d = 0; d < Depth; ++d) {
        const auto first = static_cast<std::uint32_t>(tree.nodes.size());
        const bool deeper = d + 1 < Depth;
        if (deeper) {
            // The next folder holds the files of all the levels below, one byte each: the root has
            // 5000 bytes, its subfolder 4999, and the last folder 1. It is added before the file,
            // which keeps the larger child first.
            tree.nodes.push_back({Depth - d - 1, d + 1, true, 0, 0});
        }
        tree.nodes.push_back({1, d, false, 0, 0});
        // The folder is reached by its index because push_back may move the nodes and would leave
        // a reference dangling.
        tree.nodes[folder].firstChild = first;
        tree.nodes[folder].childCount = deeper ? 2 : 1;
        folder = first;
    }
    const MapRect bounds{0, 0, 200, 150};
    const std::vector<MapTile> tiles = LayOutMap(tree, bounds, MapStyle{1, 0, 1});
    ExpectNested(tree, tiles, bounds);
    std::uint32_t deepest = 0;
    for (const MapTile& tile : tiles) {
        deepest = std::max(deepest, tile.depth);
        EXPECT_GE(tile.rect.w, 1);
        EXPECT_GE(tile.rect.h, 1);
    }
    EXPECT_GT(deepest, 10u);
    // At two pixels a level, the height of 150 is used up after 75 levels at the latest, so the
    // layout has to stop far above the 5000th folder.
    EXPECT_LT(deepest, 100u);  // each level's frame takes two pixels of the 150
}

TEST(BuildMapTree, HoldsTheSubtreesFoldersAndFilesLargestFirst) {
    testing::HandMadeTables tables;
    const std::size_t docs = tables.folder(0, "DOCS");
    const std::size_t work = tables.folder(0, "WORK");
    const std::size_t deep = tables.folder(docs, "DEEP");
    tables.files(0, {"ROOT.TXT"}, 5);
    tables.files(docs, {"A.TXT", "B.TXT"}, 10);
    tables.files(work, {"Z.BIN"}, 100);
    tables.files(deep, {"C.TXT", "D.TXT", "E.TXT"}, 10);
    FolderTable& folders = tables.state.Result.FolderTable;
    const auto totals = [&](std::size_t record, std::int64_t files, std::int64_t bytes) {
        folders.setCounts(record, {files, 0, static_cast<long double>(bytes)});
    };
    totals(0, 7, 155);
    totals(docs, 5, 50);
    totals(work, 1, 100);
    totals(deep, 3, 30);

    const MapTree tree = BuildMapTree(tables.state.Result, 0);
    ASSERT_EQ(tree.nodes.size(), 11u);
    const MapNode& root = tree.nodes[0];
    EXPECT_EQ(root.bytes, 155u);
    ASSERT_EQ(root.childCount, 3u);
    // WORK (100), DOCS (50), ROOT.TXT (5).
    EXPECT_EQ(tree.nodes[root.firstChild].id, work);
    EXPECT_TRUE(tree.nodes[root.firstChild].folder);
    EXPECT_EQ(tree.nodes[root.firstChild + 1].id, docs);
    EXPECT_FALSE(tree.nodes[root.firstChild + 2].folder);
    EXPECT_EQ(tree.nodes[root.firstChild + 2].bytes, 5u);
    // DOCS: DEEP (30), then A.TXT and B.TXT of 10 bytes each in table order.
    const MapNode& docsNode = tree.nodes[root.firstChild + 1];
    ASSERT_EQ(docsNode.childCount, 3u);
    EXPECT_EQ(tree.nodes[docsNode.firstChild].id, deep);
    EXPECT_EQ(tree.nodes[docsNode.firstChild + 1].id, 1u);
    EXPECT_EQ(tree.nodes[docsNode.firstChild + 2].id, 2u);

    const MapTree docsTree = BuildMapTree(tables.state.Result, docs);
    EXPECT_EQ(docsTree.nodes.size(), 7u);  // DOCS, DEEP, two files, DEEP's three
    EXPECT_EQ(docsTree.nodes[0].bytes, 50u);
    EXPECT_FALSE(tree.cut);

    // A limit of nodes keeps the levels at the top: each folder with all its children or none.
    const struct {
        std::size_t limit;
        std::size_t nodes;
        bool cut;
    } limits[] = {
        {1, 1, true},     // the root alone
        {4, 4, true},     // the root's children, WORK without Z.BIN
        {5, 5, true},     // WORK's file too, DOCS without its own
        {6, 5, true},     // DOCS's three would pass the limit: DOCS left unread
        {8, 8, true},     // DOCS's, DEEP without its files
        {11, 11, false},  // the whole tree fits
        {AllMapNodes, 11, false},
    };
    for (const auto& l : limits) {
        SCOPED_TRACE(l.limit);
        const MapTree coarse = BuildMapTree(tables.state.Result, 0, {}, l.limit);
        EXPECT_EQ(coarse.nodes.size(), l.nodes);
        EXPECT_EQ(coarse.cut, l.cut);
        for (std::size_t n = 0; n < coarse.nodes.size(); ++n) {
            const MapNode& node = coarse.nodes[n];
            if (node.childCount > 0) {
                // The whole tree's node of the same place has as many children.
                EXPECT_EQ(node.childCount, tree.nodes[n].childCount) << n;
            }
            EXPECT_EQ(node.id, tree.nodes[n].id) << n;
        }
    }
}

// A stop that counts how often a layout asks it, and ends the layout from look `endAt` on
// (never for 0).
struct CountedStop {
    LayoutStop stop() {
        return LayoutStop([this] { return ++looks == endAt && endAt != 0; });
    }
    std::size_t looks = 0;
    std::size_t endAt = 0;
};

// A drive whose root holds one folder of Files files of 0 to 999 bytes, each size many times
// over: its tree's work is all in that one folder's files and their sort.
class HugeFolder : public ::testing::Test {
  protected:
    static constexpr std::size_t Files = 16 * LayoutStop::ItemsPerLook;
    static constexpr std::size_t PerLook = LayoutStop::ItemsPerLook;

    HugeFolder() {
        const std::size_t huge = tables.folder(0, "HUGE");
        FileTable& table = tables.state.Result.FileTable;
        FolderTable& folders = tables.state.Result.FolderTable;
        folders.setFirstFile(huge, table.recordCount());
        long double bytes = 0;
        for (std::size_t i = 0; i < Files; ++i) {
            const std::string name = "F" + std::to_string(i);
            table.appendRecord({name, PackDosDateTime({1980, 1, 1, 0, 0, 0}),
                                static_cast<std::int64_t>(i % 1000), 32, "c:\\HUGE"});
            bytes += static_cast<long double>(i % 1000);
        }
        folders.setEndFile(huge, table.recordCount());
        folders.setCounts(0, {static_cast<std::int64_t>(Files), 1, bytes});
        folders.setCounts(huge, {static_cast<std::int64_t>(Files), 0, bytes});
    }

    testing::HandMadeTables tables;
};

// The work on the files of one folder, gathering them and sorting them, is looked at all along,
// so a stop is seen within ItemsPerLook items of work wherever it comes.
TEST_F(HugeFolder, BuildingTheTreeLooksAtTheStopAllThroughTheFilesAndTheirSort) {
    CountedStop whole;
    const MapTree tree = BuildMapTree(tables.state.Result, 0, whole.stop());
    ASSERT_EQ(tree.nodes.size(), Files + 2);
    const MapNode& huge = tree.nodes[tree.nodes[0].firstChild];
    ASSERT_EQ(huge.childCount, Files);
    // Largest first, equal sizes in table order.
    for (std::size_t c = huge.firstChild + 1; c < huge.firstChild + Files; ++c) {
        const MapNode& before = tree.nodes[c - 1];
        const MapNode& after = tree.nodes[c];
        ASSERT_TRUE(before.bytes > after.bytes ||
                    (before.bytes == after.bytes && before.id < after.id))
            << c;
    }
    // At least a look per ItemsPerLook files gathered, and again in the sort.
    EXPECT_GE(whole.looks, 2 * Files / PerLook);

    for (const std::size_t endAt : {std::size_t{2}, whole.looks / 2}) {
        SCOPED_TRACE(endAt);
        CountedStop ended{0, endAt};
        const MapTree given = BuildMapTree(tables.state.Result, 0, ended.stop());
        EXPECT_EQ(ended.looks, endAt);  // it asks no more once told to end
        // HUGE is in the tree without its files, which were being gathered or sorted.
        ASSERT_EQ(given.nodes.size(), 2u);
        EXPECT_EQ(given.nodes[1].childCount, 0u);
    }
}

TEST_F(HugeFolder, LayingOutTheMapLooksAtTheStopAllThroughTheFiles) {
    const MapTree tree = BuildMapTree(tables.state.Result, 0);
    const MapRect bounds{0, 0, 1920, 1080};
    const MapStyle style{1, 15, 1};
    CountedStop whole;
    const std::vector<MapTile> tiles = LayOutMap(tree, bounds, style, whole.stop());
    ASSERT_GT(tiles.size(), Files / 2);  // most files have room for a tile
    // At least a look per ItemsPerLook files in taking their sizes, placing them and making
    // their tiles.
    EXPECT_GE(whole.looks, 3 * Files / PerLook);

    for (const std::size_t endAt : {std::size_t{2}, whole.looks / 2}) {
        SCOPED_TRACE(endAt);
        CountedStop ended{0, endAt};
        const std::vector<MapTile> given = LayOutMap(tree, bounds, style, ended.stop());
        EXPECT_EQ(ended.looks, endAt);
        EXPECT_LT(given.size(), tiles.size());
        for (const MapTile& tile : given) {
            EXPECT_LE(tile.end, given.size());
        }
    }
}

}  // namespace
}  // namespace qelm
