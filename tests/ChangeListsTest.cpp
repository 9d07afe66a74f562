/*
 * Checks the two lists drawn from a ScanComparison: TypeChanges, the totals per file extension,
 * and LargestChangeRows, the entries that changed most. The expected values are worked out afresh
 * by plain means, with TypeSums adding up the file tables and a full sort of the changed entries,
 * and then held against the lists. The scans and their comparison come from the ComparedScans
 * fixture, whose entries the tests find by name through entryNamed.
 */
#include "viewlogic/ChangeLists.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "ComparedScans.h"
#include "engine/ListingPool.h"
#include "viewlogic/ChangeOrder.h"
#include "viewlogic/FileRanking.h"

namespace qelm {
namespace {

class ChangeListsTest : public ::testing::Test, public testing::ComparedScans {};

// The files and bytes of each extension of `scan`, summed over its file table, the files of
// the folder at `leftOut` left out.
std::map<std::string, std::pair<std::uint64_t, std::uint64_t>> TypeSums(const ScanResult& scan,
                                                                        std::string_view leftOut) {
    std::map<std::string, std::pair<std::uint64_t, std::uint64_t>> sums;
    const FileFolderIndex folders(scan.FolderTable);
    for (std::size_t r = 0; r < scan.FileTable.recordCount(); ++r) {
        if (scan.FolderTable.path(folders.folderOf(r)) == leftOut) {
            continue;
        }
        // A new extension starts at zero files and bytes, as the map value-initialises the pair,
        // so adding needs no first-time case.
        auto& [files, bytes] = sums[scan.FileTable.field(r, FileField::FileExt)];
        files += 1;
        bytes += static_cast<std::uint64_t>(scan.FileTable.size(r));
    }
    return sums;
}

TEST_F(ChangeListsTest, TotalsEachTypeAsBothScansListedIt) {
    // The unreadable folder's files are not known now: left out of both sides.
    const std::string unknown =
        scanThen->Result.FolderTable.path(comparison->recordThen(entryNamed("g")));
    const auto then = TypeSums(scanThen->Result, unknown);
    const auto now = TypeSums(scanNow->Result, unknown);
    ListingPool pool;
    // Run once without a pool and once on one: both must give the same types, totals and order.
    for (ListingPool* threads : {static_cast<ListingPool*>(nullptr), &pool}) {
        const std::vector<TypeChange> types = TypeChanges(*comparison, threads);
        std::vector<std::string> order;
        for (const TypeChange& type : types) {
            order.push_back(type.fileExt);
            // An extension that only one scan has counts as zero files and bytes in the other.
            const auto sumThen = then.contains(type.fileExt)
                                     ? then.at(type.fileExt)
                                     : std::pair<std::uint64_t, std::uint64_t>{};
            const auto sumNow = now.contains(type.fileExt)
                                    ? now.at(type.fileExt)
                                    : std::pair<std::uint64_t, std::uint64_t>{};
            EXPECT_EQ(type.filesThen, sumThen.first) << type.fileExt;
            EXPECT_EQ(type.bytesThen, sumThen.second) << type.fileExt;
            EXPECT_EQ(type.filesNow, sumNow.first) << type.fileExt;
            EXPECT_EQ(type.bytesNow, sumNow.second) << type.fileExt;
        }
        // The larger of the two counts equals the number of distinct extensions only while one
        // scan's extensions include all of the other's; a new fixture file can end that.
        EXPECT_EQ(types.size(), std::max(then.size(), now.size()));
        // By the size of the change: LOG +300, BIN +20, TXT -10, then no change in byte order.
        EXPECT_EQ(order, (std::vector<std::string>{".LOG", ".BIN", ".TXT", "", ".DAT"}));
    }
}

TEST_F(ChangeListsTest, TheLargestChangesAreThoseOfABruteForceSort) {
    std::vector<std::size_t> all;
    for (std::size_t e = 0; e < comparison->entryCount(); ++e) {
        if (comparison->change(e) != 0) {
            all.push_back(e);
        }
    }
    std::ranges::sort(all, [this](std::size_t a, std::size_t b) {
        const std::uint64_t sa = ChangeSize(comparison->change(a));
        const std::uint64_t sb = ChangeSize(comparison->change(b));
        // Ties go to the lower entry index. The sort does not keep equal elements in their old
        // order, and the comparison below needs one fixed answer.
        return sa != sb ? sa > sb : a < b;
    });
    ASSERT_EQ(all.size(), 8U);  // the root, a, d, d/e, f, x/y, x, c
    // Fewer than there are, exactly as many, and more: asked for 1000, the list stops at the 8
    // that changed.
    for (const std::size_t count : {std::size_t{3}, std::size_t{8}, std::size_t{1000}}) {
        std::vector<std::size_t> entries;
        for (const ChangedEntryRow& row : LargestChangeRows(*comparison, count, "X:")) {
            entries.push_back(row.entry);
        }
        const std::vector<std::size_t> expected(
            all.begin(), all.begin() + static_cast<std::ptrdiff_t>(std::min(count, all.size())));
        EXPECT_EQ(entries, expected) << count;
    }
}

TEST_F(ChangeListsTest, WritesEachRowsFolderBytesAndDates) {
    // 1000 is more than the entries that changed, so rowOf can look up each of them.
    const std::vector<ChangedEntryRow> rows = LargestChangeRows(*comparison, 1000, "X:");
    const auto rowOf = [&rows](std::size_t entry) {
        const auto found = std::ranges::find(rows, entry, &ChangedEntryRow::entry);
        EXPECT_NE(found, rows.end());
        return *found;
    };
    const std::string rootNow(scanNow->Result.FolderTable.path(0));
    const ChangedEntryRow root = rowOf(ScanComparison::Root);
    EXPECT_EQ(root.name, "X:");
    EXPECT_EQ(root.folder, "");
    // The same total as the type changes give: 300 + 20 - 10 = 310.
    EXPECT_EQ(root.change, "+310");
    EXPECT_EQ(root.dateThen, "");  // it has no time of its own
    EXPECT_EQ(root.dateNow, "");

    const ChangedEntryRow grown = rowOf(entryNamed("a.txt"));
    EXPECT_EQ(grown.name, "a.txt");
    EXPECT_EQ(grown.folder, rootNow);
    EXPECT_EQ(grown.then, "100");
    EXPECT_EQ(grown.now, "400");
    EXPECT_EQ(grown.change, "+300");
    EXPECT_EQ(grown.dateThen, "01-02-03 04:05");
    EXPECT_EQ(grown.dateNow, "26-07-08 09:10");
    // Compared by moment, since the texts carry two-digit years and do not sort across a century.
    EXPECT_LT(grown.momentThen, grown.momentNow);

    // Gone now: its folder and date as the scan then has them.
    const ChangedEntryRow deleted = rowOf(entryNamed("c.txt"));
    EXPECT_TRUE(deleted.inThen);
    EXPECT_FALSE(deleted.inNow);
    EXPECT_EQ(deleted.folder, scanThen->Result.FolderTable.path(0));
    EXPECT_EQ(deleted.now, "");
    EXPECT_EQ(deleted.dateNow, "");
    EXPECT_EQ(deleted.dateThen, "80-01-01 00:00");
    EXPECT_EQ(deleted.change, "-10");

    // In the folder that was a file then.
    const std::size_t folder = entryNamed("x.bin");
    // children gives the range of the folder's entries, and first is where it starts, here y.bin.
    const ChangedEntryRow inside = rowOf(comparison->children(folder).first);
    EXPECT_EQ(inside.name, "y.bin");
    EXPECT_EQ(inside.folder, scanNow->Result.FolderTable.path(comparison->recordNow(folder)));
    EXPECT_FALSE(inside.inThen);
    EXPECT_EQ(rowOf(folder).change, "+20");
}

}  // namespace
}  // namespace qelm
