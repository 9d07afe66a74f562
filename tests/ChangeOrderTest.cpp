/*
 * Checks the row order of a table of changes and the texts in its rows. A ChangeOrder is made over
 * a ScanComparison, SetOrder picks the sort and whether unchanged entries are hidden, and entryAt
 * and rowOf then map between the rows below a parent and the entries. Written-out rows check the
 * order of a small fixture, and a folder of 40000 files checks that a pool gives the same order as
 * one thread.
 */
#include "viewlogic/ChangeOrder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "MapScans.h"
#include "engine/ListingPool.h"
#include "engine/TotalsRollup.h"
#include "testsupport/MemoryFileSystem.h"

namespace qelm {
namespace {

// The order of the comparison of the two scans of MapScans.
class ChangeOrderTest : public ::testing::Test {
  protected:
    // Sets the order first, since the rows read after it depend on it, and checks for each row
    // that rowOf undoes entryAt. It can be const because the pointer is const and the ChangeOrder
    // behind it is not.
    std::vector<std::string> rows(std::size_t parent, bool hide, ChangeSort sort = {}) const {
        order->SetOrder(sort, hide);
        std::vector<std::string> names;
        for (std::size_t row = 0; row < order->rowCount(parent); ++row) {
            const std::size_t entry = order->entryAt(parent, row);
            EXPECT_EQ(order->rowOf(entry), row);
            names.emplace_back(comparison->name(entry));
        }
        return names;
    }

    std::size_t entryNamed(const std::string& name) const { return scans.entry(name); }

    const testing::MapScans scans;
    // Members are initialised in the order they are declared: comparison refers into scans and
    // order is made from comparison, so the three must stay in this sequence.
    const std::unique_ptr<ScanComparison>& comparison = scans.comparison;
    const std::unique_ptr<ChangeOrder> order = std::make_unique<ChangeOrder>(*comparison);
};

TEST_F(ChangeOrderTest, PutsTheLargestChangesFirstAndWhatDidNotChangeLast) {
    // Three of 300 by name, then 10, then what is not known, then what did not change.
    EXPECT_EQ(rows(ScanComparison::Root, false),
              (std::vector<std::string>{"a", "d", "f", "c", "g", "b"}));
    EXPECT_EQ(rows(ScanComparison::Root, true),
              (std::vector<std::string>{"a", "d", "f", "c", "g"}));
    EXPECT_EQ(rows(entryNamed("d"), false), std::vector<std::string>{"e"});
    EXPECT_EQ(rows(entryNamed("a"), false), std::vector<std::string>{});
}

TEST_F(ChangeOrderTest, OrdersTheRowsByEachColumnEitherWay) {
    using Rows = std::vector<std::string>;
    // The bytes then and now: a 100 and 400, b 50 and 50, c 10 and gone, d 1000 and 700, f new
    // with 300, g 5 and not known. Equal changes go by name whichever way the column runs: a, d, f
    // keep that order under Change up and in the default order alike.
    const struct {
        ChangeSort sort;
        bool hide;
        Rows rows;
    } cases[] = {
        {{ChangeKey::Name, false}, false, {"a", "b", "c", "d", "f", "g"}},
        {{ChangeKey::Name, true}, false, {"g", "f", "d", "c", "b", "a"}},
        // f was not there then, c is not there now: last either way.
        {{ChangeKey::Then, true}, false, {"d", "a", "b", "c", "g", "f"}},
        {{ChangeKey::Then, false}, false, {"g", "c", "b", "a", "d", "f"}},
        {{ChangeKey::Now, true}, false, {"d", "a", "f", "b", "g", "c"}},
        {{ChangeKey::Now, false}, false, {"g", "b", "f", "a", "d", "c"}},
        // By the size of the change; of equal size, what did change first.
        {{ChangeKey::Change, false}, false, {"g", "b", "c", "a", "d", "f"}},
        // Without a share (f new, g not known) last, by the size of their change.
        {{ChangeKey::Rate, true}, false, {"a", "b", "d", "c", "f", "g"}},
        {{ChangeKey::Rate, false}, false, {"c", "d", "b", "a", "f", "g"}},
        {{ChangeKey::State, false}, false, {"f", "a", "d", "c", "g", "b"}},
        {{ChangeKey::State, true}, false, {"b", "g", "c", "d", "a", "f"}},
        // What did not change hidden in any order.
        {{ChangeKey::Name, false}, true, {"a", "c", "d", "f", "g"}},
        {{ChangeKey::State, true}, true, {"g", "c", "d", "a", "f"}},
        {{ChangeKey::Then, false}, true, {"g", "c", "a", "d", "f"}},
    };
    // The cases share one ChangeOrder, so they also show that SetOrder leaves nothing of the sort
    // or hiding before it.
    for (const auto& c : cases) {
        EXPECT_EQ(rows(ScanComparison::Root, c.hide, c.sort), c.rows)
            << "key " << static_cast<int>(c.sort.key) << (c.sort.descending ? " down" : " up")
            << (c.hide ? " hiding" : "");
    }
    // Back to the first order, rows as they were.
    EXPECT_EQ(rows(ScanComparison::Root, false), (Rows{"a", "d", "f", "c", "g", "b"}));
}

// A folder of many entries, ordered in pieces on the pool, is ordered as on one thread.
TEST(ChangeOrderOfALargeFolder, IsTheSameOnThePool) {
    MemoryFileSystem then;
    MemoryFileSystem now;
    constexpr int Files = 40000;
    for (int i = 0; i < Files; ++i) {
        char name[16];
        // 7919 shares no factor with 40000, so each name comes up exactly once, but out of name
        // order. The largest product, 39999 * 7919, still fits a 32-bit int.
        std::snprintf(name, sizeof name, "f%05d", (i * 7919) % Files);
        // Sizes below 97 and 101 leave at most 101 different sizes of change among 40000 files, so
        // ties abound and the pieces must settle them as one thread does.
        then.addFile("/", name, i % 97);
        now.addFile("/", name, (i * 7) % 101);
    }
    const std::unique_ptr<ScanState> scanThen = testing::ScanOf(then);
    const std::unique_ptr<ScanState> scanNow = testing::ScanOf(now);
    const ScanComparison comparison(scanThen->Result, scanNow->Result);
    // Declared before onPool, which is given its address, so the pool is destroyed after it.
    ListingPool pool(4);
    ChangeOrder alone(comparison);
    ChangeOrder onPool(comparison, &pool);
    for (const ChangeSort sort :
         {ChangeSort{}, ChangeSort{ChangeKey::Name, false}, ChangeSort{ChangeKey::Rate, true}}) {
        alone.SetOrder(sort, false);
        onPool.SetOrder(sort, false);
        ASSERT_EQ(onPool.rowCount(ScanComparison::Root), static_cast<std::size_t>(Files));
        std::vector<std::size_t> rows;
        for (std::size_t row = 0; row < static_cast<std::size_t>(Files); ++row) {
            rows.push_back(onPool.entryAt(ScanComparison::Root, row));
            ASSERT_EQ(rows.back(), alone.entryAt(ScanComparison::Root, row)) << row;
            ASSERT_EQ(onPool.rowOf(rows.back()), row);
        }
        for (std::size_t row = 1; row < rows.size(); ++row) {
            if (sort.key == ChangeKey::Name) {
                // Strictly less, as no two files share a name; sizes of change may repeat and only
                // must not rise. The order by Rate is held against the single thread alone.
                ASSERT_LT(comparison.name(rows[row - 1]), comparison.name(rows[row]));
            } else if (sort.key == ChangeKey::Change) {
                ASSERT_GE(ChangeSize(comparison.change(rows[row - 1])),
                          ChangeSize(comparison.change(rows[row])));
            }
        }
    }
}

TEST_F(ChangeOrderTest, WritesEachRowsBytesChangeShareAndState) {
    // An empty cell and a 0 differ: c has no bytes now because it is gone, while g shows 0 but no
    // change, as its content is not known. f has no share, with nothing then to measure it
    // against.
    const struct {
        const char* name;
        ChangeRowTexts texts;
    } cases[] = {
        {"a", {"a", "100", "400", "+300", "+300.0 %", "増加"}},
        {"b", {"b", "50", "50", "0", "0.0 %", "変化なし"}},
        {"c", {"c", "10", "", "-10", "-100.0 %", "削除"}},
        {"d", {"d", "1,000", "700", "-300", "-30.0 %", "減少"}},
        {"f", {"f", "", "300", "+300", "", "新規"}},
        {"g", {"g", "5", "0", "", "", "不明"}},
    };
    for (const auto& c : cases) {
        const ChangeRowTexts texts = ChangeRowTextsOf(*comparison, entryNamed(c.name));
        EXPECT_EQ(texts.name, c.texts.name);
        EXPECT_EQ(texts.then, c.texts.then) << c.name;
        EXPECT_EQ(texts.now, c.texts.now) << c.name;
        EXPECT_EQ(texts.change, c.texts.change) << c.name;
        EXPECT_EQ(texts.rate, c.texts.rate) << c.name;
        EXPECT_EQ(texts.state, c.texts.state) << c.name;
    }
    // The root: what both listed, the unreadable folder's 5 bytes left out.
    const ChangeRowTexts root = ChangeRowTextsOf(*comparison, ScanComparison::Root);
    // 300 for a, -10 for c, -300 for d and 300 for f. The share is of the full 1165 then: 290 /
    // 1165 = 24.9 %, where 1160 without g would give 25.0 %.
    EXPECT_EQ(root.change, "+290");
    EXPECT_EQ(root.rate, "+24.9 %");  // of 1,165 then
}

}  // namespace
}  // namespace qelm
