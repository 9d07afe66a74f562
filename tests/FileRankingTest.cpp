/*
 * Compares the ranking of files by size and by type with slow, plain reckonings over the same
 * table. The fixture fills a table with 100,000 generated files; AllPassing filters and sorts them
 * one by one, and both LargestFiles and FileTypeTotals must agree with it. Smaller tests pin the
 * order of ties, the search for the folder that holds a file, and totals too large for a double.
 */
#include "viewlogic/FileRanking.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "HandMadeTables.h"
#include "engine/TextFormat.h"
#include "viewlogic/SpaceTotals.h"

namespace qelm {
namespace {

// 1997-06-19 22:05 as a packed DOS date and time.
constexpr std::int32_t Y1997 = 584298656;

// Changes A to Z and leaves other bytes alone, whatever the locale.
std::string ToLower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    });
    return text;
}

// A size below zero gets 2^32 added: -1294967296 + 4294967296 = 3000000000. Sizes of zero and
// above pass unchanged, even those beyond 32 bits.
TEST(FileBytes, TakesTheSizeAndANegativeOneAsItsLow32Bits) {
    EXPECT_EQ(FileBytes(0), 0u);
    EXPECT_EQ(FileBytes(512), 512u);
    EXPECT_EQ(FileBytes(1234567890), 1234567890u);
    EXPECT_EQ(FileBytes(6'000'000'000'000), 6'000'000'000'000u);
    // The low 32 bits of a file of 3,000,000,000 bytes, as a signed size.
    EXPECT_EQ(FileBytes(-1294967296), 3'000'000'000u);
}

// 100,000 files of sizes with many ties, several extensions and attribute sets, in more pieces
// than a walk reads at once.
class RandomFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        // The fixed seed gives the same files on every run, so a failure can be repeated.
        std::mt19937 random(7);
        const char* exts[] = {"", ".TXT", ".JPG", ".C", ".CPP", ".MP4", ".TAR.GZ"};
        const std::uint32_t attrs[] = {32, 33, 34, 36, 39, 1, 6};
        for (std::size_t i = 0; i < 100000; ++i) {
            const std::string ext = exts[random() % 7];
            // Every third name as a Linux drive may hold it, in lower case: the same type.
            const std::string name =
                i % 3 == 0 ? "f" + std::to_string(i) + ToLower(ext) : "F" + std::to_string(i) + ext;
            // A few sizes repeat often, so ties decide much of the order.
            const std::int64_t size = random() % 4 == 0
                                          ? static_cast<std::int64_t>(random() % 5) * 1000
                                          : static_cast<std::int64_t>(random() % 3'000'000);
            files.appendRecord({name, Y1997, size, attrs[random() % 7], "c:"});
        }
    }

    // Every file that passes, sorted with a stable sort by size alone.
    std::vector<RankedFile> AllPassing(const FileFilter& filter) const {
        std::vector<RankedFile> all;
        for (std::size_t r = 0; r < files.recordCount(); ++r) {
            // No extension in the filter lets every file through, while an empty one asks for
            // files that have no extension.
            const bool extOk =
                !filter.fileExt || files.field(r, FileField::FileExt) == *filter.fileExt;
            // One shared bit is enough to pass: mask 1 takes the attributes 1, 33 and 39 of the
            // set above, and mask 0 takes nothing.
            if (extOk &&
                (StrToInt(files.field(r, FileField::FileAttr)) & filter.attributeMask) > 0) {
                // The size key starts with two digits that give the length of the number, as in
                // 03512 for 512, so the size itself begins at the third character.
                all.push_back(
                    {FileBytes(std::stoll(files.field(r, FileField::SizeKey).substr(2))), r});
            }
        }
        // Files of equal size stay in record order, which makes the lower record number win a tie.
        std::stable_sort(all.begin(), all.end(), [](const RankedFile& a, const RankedFile& b) {
            return a.bytes > b.bytes;
        });
        return all;
    }

    FileTable files;
    ListingPool pool{4};
};

TEST_F(RandomFiles, LargestFilesAreTheFirstOfAStableSortBySize) {
    const struct {
        // The counts cover a list cut short, a filter that nothing passes, and a count of 200000,
        // above the number of files, where the result is simply every passing file.
        FileFilter filter;
        std::size_t count;
    } cases[] = {
        {{39, std::nullopt, std::nullopt}, 1000},
        {{1, std::nullopt, std::nullopt}, 1000},
        {{32, std::string_view(".TXT"), std::nullopt}, 1000},
        {{39, std::string_view(""), std::nullopt}, 50},
        {{39, std::string_view(".NONE"), std::nullopt}, 1000},
        {{6, std::nullopt, std::nullopt}, 200000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.filter.attributeMask) + " " +
                     std::string(c.filter.fileExt.value_or("(any)")));
        std::vector<RankedFile> expected = AllPassing(c.filter);
        expected.resize(std::min(expected.size(), c.count));
        // The walk must give the same list with the pool and without it, so the order of ties may
        // not depend on which piece is finished first.
        EXPECT_EQ(LargestFiles(files, c.filter, c.count, &pool), expected);
        EXPECT_EQ(LargestFiles(files, c.filter, c.count, nullptr), expected);
    }
}

TEST_F(RandomFiles, TypeTotalsCountEveryPassingFileOnce) {
    // Mask 0 passes no file, so the totals must then be empty.
    for (const std::int32_t mask : {39, 32, 1, 0}) {
        SCOPED_TRACE(mask);
        std::map<std::string, FileTypeTotal> expected;
        for (const RankedFile& file : AllPassing({mask, std::nullopt, std::nullopt})) {
            // The field gives the extension in upper case, so .txt and .TXT add to one total.
            const std::string ext = files.field(file.record, FileField::FileExt);
            FileTypeTotal& total = expected[ext];
            total.fileExt = ext;
            ++total.files;
            total.bytes += file.bytes;
        }
        const std::vector<FileTypeTotal> totals = FileTypeTotals(files, mask, &pool);
        ASSERT_EQ(totals.size(), expected.size());
        for (std::size_t i = 0; i < totals.size(); ++i) {
            // Totals are looked up by extension because types of equal bytes may come in another
            // order than the map's; at() throws if a type was not expected.
            EXPECT_EQ(totals[i], expected.at(std::string(totals[i].fileExt)));
            if (i > 0) {
                EXPECT_GE(totals[i - 1].bytes, totals[i].bytes);
            }
        }
    }
}

TEST_F(RandomFiles, AStoppedWalkEndsEarly) {
    // The flag is set before the walk begins, and a stopped walk must return nothing rather than a
    // partial ranking.
    std::atomic<bool> stop = true;
    EXPECT_TRUE(LargestFiles(files, {39, std::nullopt, std::nullopt}, 1000, &pool, &stop).empty());
    EXPECT_TRUE(FileTypeTotals(files, 39, &pool, &stop).empty());
}

TEST(FileTypeTotals, OrdersEqualBytesByFilesThenByExtension) {
    FileTable files;
    const auto add = [&](const std::string& name, std::int64_t size) {
        files.appendRecord({name, Y1997, size, 32, "c:"});
    };
    // Three types tie at 10 bytes. .C reaches it with two files of 5 and goes first; .A and .B
    // have one file each, so the extension decides between them. README counts under the empty
    // extension.
    add("A.B", 10);
    add("A.A", 10);
    add("X.C", 5);
    add("Y.C", 5);
    add("README", 0);
    const std::vector<FileTypeTotal> totals = FileTypeTotals(files, 39, nullptr);
    ASSERT_EQ(totals.size(), 4u);
    EXPECT_EQ(totals[0], (FileTypeTotal{".C", 2, 10}));
    EXPECT_EQ(totals[1], (FileTypeTotal{".A", 1, 10}));
    EXPECT_EQ(totals[2], (FileTypeTotal{".B", 1, 10}));
    EXPECT_EQ(totals[3], (FileTypeTotal{"", 1, 0}));
}

TEST(FileFolderIndex, FindsTheFolderWhoseRangeHoldsAFile) {
    testing::HandMadeTables tables;
    const std::size_t docs = tables.folder(0, "DOCS");
    // A folder without files has an empty range, so no file may be found in it although it stands
    // between two that have some.
    const std::size_t empty = tables.folder(0, "EMPTY");
    const std::size_t work = tables.folder(docs, "WORK");
    tables.files(0, {"A", "B"});
    tables.files(docs, {"C"});
    tables.files(work, {"D", "E", "F"});
    const FileFolderIndex index(tables.state.Result.FolderTable);
    const std::size_t expected[] = {0, 0, docs, work, work, work};
    for (std::size_t f = 0; f < 6; ++f) {
        EXPECT_EQ(index.folderOf(f), expected[f]) << f;
    }
    (void)empty;
}

TEST(FileFolderIndex, FindsFoldersWhoseRangesLiePastTwoToThe32Records) {
    testing::HandMadeTables tables;
    FolderTable& folders = tables.state.Result.FolderTable;
    const std::size_t low = tables.folder(0, "LOW");
    const std::size_t high = tables.folder(0, "HIGH");
    // The low 32 bits of this number are all zero: cut to 32 bits, Far + 2 would become 2 and miss
    // the range of HIGH.
    constexpr std::uint64_t Far = std::uint64_t{5} << 32;
    folders.setFirstFile(low, 357913941);
    folders.setEndFile(low, 357913943);
    folders.setFirstFile(high, Far);
    folders.setEndFile(high, Far + 3);
    const FileFolderIndex index(folders);
    // The end of a range is exclusive: 357913942 is the last file of LOW, and 357913943 falls back
    // to folder 0, as does the record just before the range.
    EXPECT_EQ(index.folderOf(357913940), 0U);
    EXPECT_EQ(index.folderOf(357913942), low);
    EXPECT_EQ(index.folderOf(357913943), 0U);
    EXPECT_EQ(index.folderOf(Far + 2), high);
    EXPECT_EQ(index.folderOf(Far + 3), 0U);
}

TEST(SubtreeTotalsOf, ReadsTheRolledUpTotals) {
    testing::HandMadeTables tables;
    FolderTable& folders = tables.state.Result.FolderTable;
    // Beyond what the 15 digits of the byte text hold exactly.
    folders.setCounts(0, {12, 3, 123456789012345678.0L});
    // A double would round this byte count to 123456789012345680, so the total must come from the
    // long double itself.
    const SubtreeTotals totals = SubtreeTotalsOf(tables.state.Result, 0);
    EXPECT_EQ(totals.files, 12u);
    EXPECT_EQ(totals.folders, 3u);
    EXPECT_EQ(totals.bytes, 123456789012345678u);
}

}  // namespace
}  // namespace qelm
