#include "listing/ExportOrder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <limits>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/ListingPool.h"
#include "listing/FilePairs.h"
#include "listing/PairSort.h"

namespace qelm {
namespace {

class NoPauses : public SortObserver {
  public:
    void CounterStarted() override {}
    void PassEnded(PassMode, std::int32_t) override {}
};

// The order the export's pairs give sorted: what the words must give.
std::vector<std::uint32_t> PairOrder(const FileTable& files, std::int32_t attributeMask,
                                     std::int32_t sortColumn) {
    PairList pairs;
    KeyTexts keys;
    ExportFilePairs(files, attributeMask, sortColumn, pairs, keys);
    const std::atomic<std::uint8_t> going{1};
    NoPauses observer;
    SortFileSort(pairs, PassMode::Counter, going, observer);
    std::vector<std::uint32_t> order;
    for (const Pair& pair : pairs) {
        order.push_back(static_cast<std::uint32_t>(pair.number));
    }
    return order;
}

std::int32_t PackedTime(int year, int month, int day, int hour, int minute, int second) {
    const auto date = static_cast<std::uint32_t>((year - 1980) << 9 | month << 5 | day);
    const auto time = static_cast<std::uint32_t>(hour << 11 | minute << 5 | second / 2);
    return static_cast<std::int32_t>(date << 16 | time);
}

// Files whose keys are equal in every way the words can miss: sizes beyond what a word holds
// and below zero, dates of one minute and of years a century apart, extensions that begin
// alike or begin one another, names code page 932 must convert, and the same folder text in
// runs apart, so that the table numbers it twice. Enough files that the words are sorted in
// runs on a pool and merged. The drive's letter decides whether the folders' first bytes order
// every two extensions (".A" against ".AC" with "c:" folders) or leave some to the folders.
FileTable EdgeFiles(const std::string& drive) {
    constexpr std::int64_t Big = std::int64_t{1} << 48;  // about where 20,000 records' words end
    const std::int64_t sizes[] = {0,
                                  1,
                                  9,
                                  10,
                                  99,
                                  -1,
                                  -9,
                                  -10,
                                  -99999,
                                  Big - 1,
                                  Big,
                                  Big + 1,
                                  2 * Big,
                                  4 * Big,
                                  1 << 20,
                                  std::numeric_limits<std::int64_t>::max(),
                                  std::numeric_limits<std::int64_t>::min()};
    const std::int32_t times[] = {PackedTime(1999, 12, 31, 23, 59, 0),
                                  PackedTime(2000, 1, 1, 0, 0, 0),
                                  PackedTime(2099, 12, 31, 23, 59, 58),
                                  PackedTime(1980, 1, 1, 0, 0, 0),
                                  PackedTime(2000, 1, 1, 0, 0, 30),
                                  PackedTime(2024, 6, 15, 12, 30, 10),
                                  PackedTime(2024, 6, 15, 12, 30, 40),
                                  PackedTime(2107, 15, 31, 31, 63, 62),
                                  0,
                                  -1};
    const char* const names[] = {
        "a",     "b.A", "c.AB", "d.a",        "e.ABCDEFG", "f.ABCDEFH", "g.報告",     "h.txt",
        "i.TXT", "j.",  "k.ｶﾀ", "l.\xff\xfe", "m.c:",      "n.C:\\X",   "報告書.doc", "o.AC"};
    const char* const folders[] = {"",      "\\DOS",  "\\報告書",   "\\ab",   "\\a",
                                   "\\A.B", "\\\xff", "\\DOS\\SUB", "\\ｶﾀｶﾅ", "\\①②"};
    const std::uint32_t attributes[] = {32, 1, 2, 4, 0, 7};
    std::mt19937 random(25);
    const auto pick = [&](std::size_t count) {
        return std::uniform_int_distribution<std::size_t>(0, count - 1)(random);
    };
    FileTable files;
    for (std::size_t i = 0; i < 20000;) {
        // A run of files in one folder.
        const std::string folder = drive + folders[pick(std::size(folders))];
        for (std::size_t n = 1 + pick(40); n > 0 && i < 20000; --n, ++i) {
            files.appendRecord({names[pick(std::size(names))], times[pick(std::size(times))],
                                sizes[pick(std::size(sizes))],
                                attributes[pick(std::size(attributes))], folder});
        }
    }
    return files;
}

TEST(ExportFileOrder, GivesTheOrderOfTheSortedPairsInEveryOrderFilterAndPool) {
    ListingPool one(1);
    ListingPool many(ListingPool::DefaultThreads());
    for (const auto& [drive, sortColumn] : {std::pair{"c:", 1}, {"c:", 2}, {"c:", 5}, {"C:", 5}}) {
        const FileTable files = EdgeFiles(drive);
        ASSERT_LT(files.folderCount() * 5, files.recordCount());
        for (const std::int32_t mask : {39, 32, 6, 1, 0}) {
            const std::vector<std::uint32_t> expected = PairOrder(files, mask, sortColumn);
            for (ListingPool* pool : {static_cast<ListingPool*>(nullptr), &one, &many}) {
                EXPECT_TRUE(ExportFileOrder(files, mask, sortColumn, pool) == expected)
                    << drive << " order " << sortColumn << ", mask " << mask << ", "
                    << ParallelThreads(pool) << " threads";
            }
        }
    }
}

TEST(ExportFileOrder, TakesNoOtherColumnAndAnEmptyTable) {
    const FileTable files;
    EXPECT_TRUE(ExportFileOrder(files, 39, 2).empty());
    EXPECT_THROW(ExportFileOrder(files, 39, 0), std::invalid_argument);
    EXPECT_THROW(ExportFileOrder(files, 39, 3), std::invalid_argument);
}

}  // namespace
}  // namespace qelm
