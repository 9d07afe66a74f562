/*
 * Checks a table of texts that live in memory blocks and are read as views into them. The tests
 * add entries by copying, by adopting a ready block and by sharing part of an earlier entry, then
 * compare the whole contents through All(). They also fix the limits: out_of_range for bad
 * positions, length_error for oversized texts and blocks, and unchanged contents when memory runs
 * out.
 */
#include "engine/StringTable.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>

#include <stdexcept>
#include <string>
#include <vector>

#include "FailingAllocation.h"
#include "StringTableOf.h"

namespace qelm {
namespace {

std::vector<std::string> All(const StringTable& table) {
    std::vector<std::string> texts;
    for (std::size_t i = 0; i < table.count(); ++i) {
        texts.emplace_back(table.read(i));
    }
    return texts;
}

TEST(StringTable, AppendReadReplaceClear) {
    StringTable table = testing::StringTableOf({"A", "", "c:\\WINDOWS"});
    EXPECT_EQ(All(table), (std::vector<std::string>{"A", "", "c:\\WINDOWS"}));
    const std::string_view kept = table.read(2);
    table.replace(0, "0");
    // The new text is longer than the empty one it replaces, so writing over the old bytes could
    // not work.
    table.replace(1, "a longer text than before");
    EXPECT_EQ(All(table),
              (std::vector<std::string>{"0", "a longer text than before", "c:\\WINDOWS"}));
    EXPECT_EQ(kept, "c:\\WINDOWS");  // views of other entries survive a replace
    table.clear();
    EXPECT_EQ(table.count(), 0U);
    table.append("again");
    EXPECT_EQ(All(table), (std::vector<std::string>{"again"}));
}

// `to` counts in the list as it is after the removal: moving 0 to 3 takes "a" out, leaves b, c, d,
// and puts "a" at index 3, the end.
TEST(StringTable, MoveRemovesThenInsertsAfterTheRemoval) {
    const struct {
        std::size_t from, to;
        std::vector<std::string> result;
    } cases[] = {
        {3, 0, {"d", "a", "b", "c"}},
        {0, 3, {"b", "c", "d", "a"}},
        {1, 2, {"a", "c", "b", "d"}},
        {2, 2, {"a", "b", "c", "d"}},
    };
    for (const auto& c : cases) {
        StringTable table = testing::StringTableOf({"a", "b", "c", "d"});
        table.move(c.from, c.to);
        EXPECT_EQ(All(table), c.result) << c.from << " to " << c.to;
    }
}

TEST(StringTable, AMoveOutsideTheTableChangesNothing) {
    // With four entries the last valid index is 3, so 4 is refused for `to` as well as for `from`.
    const struct { std::size_t from, to; } cases[] = {{4, 0}, {0, 4}, {9, 9}};
    for (const auto& c : cases) {
        StringTable table = testing::StringTableOf({"a", "b", "c", "d"});
        EXPECT_THROW(table.move(c.from, c.to), std::out_of_range) << c.from << " to " << c.to;
        EXPECT_EQ(All(table), (std::vector<std::string>{"a", "b", "c", "d"}));
    }
}

// Each way of appending is run again and again with a growing `after`, so that the failure moves
// on through its allocations, until a run gets by without one.
TEST(StringTable, MemoryThatRunsOutAnywhereInAnAppendLeavesTheTableAsItWas) {
    const std::string big(StringTable::MaxTextSize, 'x');  // needs a block of its own
    // Each way in, and the entry it appends to a table holding "first".
    const struct {
        const char* way;
        std::function<void(StringTable&)> append;
        std::string appended;
    } cases[] = {
        {"a copied text", [&](StringTable& table) { table.append(big); }, big},
        {"an adopted block",
         [](StringTable& table) {
             // Built inside the callback, so that the block's own allocation falls under the
             // failing scope too.
             auto bytes = std::make_unique<char[]>(3);
             std::memcpy(bytes.get(), "NEW", 3);
             // If this append fails after the block was adopted, the table owns a block that no
             // entry uses, which must not upset the blocks added later.
             table.appendStored(table.adoptBlock(std::move(bytes), 3), 0, 3);
         },
         "NEW"},
        {"a part of an entry", [](StringTable& table) { table.appendPart(0, 1, 2); }, "ir"},
    };
    for (const auto& c : cases) {
        for (std::size_t after = 0;; ++after) {
            // Filled before the failing scope begins, so that only the append under test can fail.
            StringTable table = testing::StringTableOf({"first"});
            std::vector<std::string> expected = {"first"};
            bool failed = false;
            {
                // This scope ends before the checks below, which allocate themselves; failed() has
                // to be read while the object still lives.
                testing::FailingAllocation failing(after);
                try {
                    c.append(table);
                } catch (const std::bad_alloc&) {
                }
                failed = failing.failed();
            }
            if (!failed) {
                expected.push_back(c.appended);
            }
            // The blocks and their sizes still agree: an adopted block is found by its number.
            auto bytes = std::make_unique<char[]>(4);
            std::memcpy(bytes.get(), "LAST", 4);
            table.appendStored(table.adoptBlock(std::move(bytes), 4), 0, 4);
            table.append("end");
            expected.insert(expected.end(), {"LAST", "end"});
            ASSERT_EQ(All(table), expected) << c.way << ", allocation " << after;
            // A run without a failure is past the last allocation, so a larger `after` would only
            // repeat it.
            if (!failed) {
                break;
            }
        }
    }
}

TEST(StringTable, PartsShareTheBytesOfTheirEntry) {
    StringTable table = testing::StringTableOf({"ARCHIVE.TAR.GZ"});
    // The entry has 14 bytes, and 11 + 3 reaches exactly its end.
    table.appendPart(0, 11, 3);
    // Offset 14 is just past the last byte, which is allowed for a length of 0.
    table.appendPart(0, 14, 0);
    EXPECT_EQ(table.read(1), ".GZ");
    EXPECT_EQ(table.read(2), "");
    // Compares addresses, not texts: the part points 11 bytes into entry 0, and nothing was
    // copied.
    EXPECT_EQ(table.read(1).data(), table.read(0).data() + 11);
    // 12 + 3 = 15, one byte more than the entry has.
    EXPECT_THROW(table.appendPart(0, 12, 3), std::out_of_range);
}

TEST(StringTable, AdoptsBlocksBuiltElsewhereAndKeepsCopyingIntoItsOwn) {
    StringTable table = testing::StringTableOf({"own"});
    auto bytes = std::make_unique<char[]>(7);
    std::memcpy(bytes.get(), "NAMEEXT", 7);
    // Noted before the move, to show later that entries point into this very memory.
    const char* adopted = bytes.get();
    const std::size_t block = table.adoptBlock(std::move(bytes), 7);
    table.appendStored(block, 0, 4);
    table.appendStored(block, 4, 3);
    table.append("after");
    EXPECT_EQ(All(table), (std::vector<std::string>{"own", "NAME", "EXT", "after"}));
    EXPECT_EQ(table.read(2).data(), adopted + 4);
    // 5 + 3 = 8 is past the block's 7 bytes.
    EXPECT_THROW(table.appendStored(block, 5, 3), std::out_of_range);
    EXPECT_THROW(table.adoptBlock(std::make_unique<char[]>(1), StringTable::BlockSize + 1),
                 std::length_error);
}

// Largest and one-digit texts alternate, so entry 2i is the big text and entry 2i + 1 its number:
// "1" is at index 3.
TEST(StringTable, HoldsManyTextsAcrossBlocks) {
    StringTable table;
    const std::string big(StringTable::MaxTextSize, 'x');
    for (int i = 0; i < 3; ++i) {
        table.append(big);
        table.append(std::to_string(i));
    }
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(table.read(2 * i), big);
        EXPECT_EQ(table.read(2 * i + 1), std::to_string(i));
    }
    EXPECT_THROW(table.append(big + "y"), std::length_error);
}

}  // namespace
}  // namespace qelm
