/*
 * Runs SubDirFind over in-memory file systems and checks what one listing leaves behind. The
 * listing reads one folder, upper-cases and sorts its entries, appends them to the folder and file
 * tables of a ScanState, sets the listing counters, and returns how many folders it appended.
 * Tests that list the root first put a root record in the folder table, and the record texts are
 * then compared as a whole or field by field.
 */
#include "engine/FolderListing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "JapaneseOrder.h"
#include "ScanFixture.h"
#include "testsupport/MemoryFileSystem.h"

namespace qelm {
namespace {

using testing::FileRecordText;
using testing::FolderRecordText;

constexpr std::uint32_t Dir = Attribute::Directory;

// A state whose folder table holds the root record, ready for the root's listing.
struct WithRootRecord : ScanState {
    // The root takes record 0, so the folders that a listing appends begin at record 1.
    WithRootRecord() {
        Result.FolderTable.appendRecord(
            {FolderTable::RootMark, FolderTable::RootMark, 0, "c: [data]", 0, "c: [data]"}, "/");
    }
};

FolderPlace At(std::string_view location) {
    return {"/", location, {}};
}

// The three zeros are the level, the id for the first folder returned, and the parent's id, in
// that order.
std::int32_t ListRoot(ScanState& state, MemoryFileSystem& fs) {
    return SubDirFind(state, fs, 0, 0, 0, "c:", At("/"));
}

TEST(SubDirFind, ListsAndOrdersTheRootOfTheWorkedExample) {
    MemoryFileSystem fs;
    fs.addFolder("/", "WINDOWS");
    fs.addFile("/", "config.sys", 120, Attribute::Archive);
    fs.addFolder("/", "DOS");
    fs.addFile("/", "AUTOEXEC.BAT", 412, 0);
    WithRootRecord state;

    EXPECT_EQ(ListRoot(state, fs), 2);

    EXPECT_EQ(state.Run.ListingCounters.ListedFolders, 2);
    EXPECT_EQ(state.Run.ListingCounters.ListedFiles, 2);
    // 120 + 412 bytes; folders add nothing.
    EXPECT_EQ(state.Run.ListingCounters.ListedBytes, 532);
    ASSERT_EQ(state.Result.FolderTable.recordCount(), 3U);
    // Ids follow the order in which the file system returns the folders, records the order of the
    // names: WINDOWS came first and has id 0, but DOS, with id 1, gets the earlier record.
    EXPECT_EQ(FolderRecordText(state, 1), "0|0|1|c:\\DOS|2162688|0|0|0|0|0|DOS");
    EXPECT_EQ(FolderRecordText(state, 2), "0|0|0|c:\\WINDOWS|2162688|0|0|0|0|0|WINDOWS");
    EXPECT_EQ(state.Result.FolderTable.location(1), "/DOS");
    EXPECT_EQ(state.Result.FolderTable.location(2), "/WINDOWS");
    ASSERT_EQ(state.Result.FileTable.recordCount(), 2U);
    // The size key is the number of digits, written with two digits, and then the size: 412 gives
    // 03 and 412. An entry with no attributes is recorded with 32.
    EXPECT_EQ(FileRecordText(state, 0), "AUTOEXEC.BAT|80-01-01 00:00|03412|32|c:|.BAT");
    EXPECT_EQ(FileRecordText(state, 1), "CONFIG.SYS|80-01-01 00:00|03120|32|c:|.SYS");
}

TEST(SubDirFind, SkipsDotFoldersAndVolumeLabelsButKeepsDotFiles) {
    MemoryFileSystem fs;
    const std::string cache = fs.addFolder("/", ".cache");
    fs.addFile(cache, "inside", 5);
    fs.addFolder("/", "..");
    fs.addFolder("/", "Hidden", Dir | Attribute::Hidden | Attribute::System);
    fs.addFile("/", ".profile", 7, Attribute::Hidden | Attribute::Archive);
    // The entry has the label flag and no directory flag, so the single file record expected below
    // shows that it is not taken for a file.
    fs.addEntry("/", {"VOLUME", Attribute::VolumeLabel, 0, {}, ""});
    WithRootRecord state;

    EXPECT_EQ(ListRoot(state, fs), 1);

    EXPECT_EQ(state.Result.FolderTable.field(1, FolderField::FolderName), "HIDDEN");
    ASSERT_EQ(state.Result.FileTable.recordCount(), 1U);
    EXPECT_EQ(FileRecordText(state, 0), ".PROFILE|80-01-01 00:00|017|34|c:|.PROFILE");
    EXPECT_EQ(state.Run.ListingCounters.ListedBytes, 7);
    EXPECT_EQ(fs.timesListed(cache), 0);
}

TEST(SubDirFind, AnEmptyOrMissingFolderAppendsNothing) {
    MemoryFileSystem fs;
    WithRootRecord state;
    // Old counts are put in first, so the zeros below show that a listing replaces the counters
    // and does not add to them.
    state.Run.ListingCounters = {3, 4, 5};
    EXPECT_EQ(SubDirFind(state, fs, 2, 7, 3, "c:\\NOWHERE", At("/nowhere")), 0);
    EXPECT_EQ(state.Result.FolderTable.recordCount(), 1U);
    EXPECT_EQ(state.Result.FileTable.recordCount(), 0U);
    EXPECT_EQ(state.Run.ListingCounters.ListedFolders, 0);
    EXPECT_EQ(state.Run.ListingCounters.ListedFiles, 0);
    EXPECT_EQ(state.Run.ListingCounters.ListedBytes, 0);
}

TEST(SubDirFind, OrdersByNameAndKeepsTheIdsInReturnOrder) {
    MemoryFileSystem fs;
    fs.addFolder("/", "b");
    fs.addFolder("/", "A");
    fs.addFolder("/", "a_b");
    fs.addFolder("/", "ab");
    WithRootRecord state;

    EXPECT_EQ(SubDirFind(state, fs, 3, 10, 4, "c:\\X", At("/")), 4);

    // The folders were returned as b, A, a_b, ab and got the ids 10, 11, 12, 13. The order is that
    // of the upper-cased names: "_" comes after "B" but before "b", so sorting the lower-case
    // names would put a_b ahead of ab.
    const std::vector<std::string> expected = {"3|4|11|c:\\X\\A", "3|4|13|c:\\X\\AB",
                                               "3|4|12|c:\\X\\A_B", "3|4|10|c:\\X\\B"};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // Compares the level, parent id, folder id and path; the rest of the record is cut off.
        EXPECT_EQ(FolderRecordText(state, i + 1).substr(0, expected[i].size()), expected[i]);
    }
}

TEST(SubDirFind, EqualNamesKeepTheirReturnOrder) {
    // The sizes 1 to 5 number the files in return order, so the size keys tell files apart whose
    // names become equal.
    MemoryFileSystem fs;
    fs.addFile("/", "read.me", 1);
    fs.addFile("/", "README", 2);
    fs.addFile("/", "Read.Me", 3);
    fs.addFile("/", "\xc3\xa9t\xc3\xa9.txt", 4);  // é stays as it is; it orders as "?"
    fs.addFile("/", "README", 5);
    WithRootRecord state;
    ListRoot(state, fs);

    // "?" sorts before "R", and "." before "E". The two READ.ME keep the order 1, 3 and the two
    // README the order 2, 5, which an unstable sort could swap.
    const std::vector<std::string> expected = {"\xc3\xa9T\xc3\xa9.TXT|014", "READ.ME|011",
                                               "READ.ME|013", "README|012", "README|015"};
    ASSERT_EQ(state.Result.FileTable.recordCount(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const std::string name(state.Result.FileTable.field(i, FileField::FileName));
        EXPECT_EQ(name + "|" + std::string(state.Result.FileTable.field(i, FileField::SizeKey)),
                  expected[i]);
    }
    EXPECT_EQ(state.Result.FileTable.field(3, FileField::FileExt), "");
    // Each record keeps the name as the file system returned it.
    std::vector<std::string> raw;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        raw.emplace_back(state.Result.FileTable.rawName(i));
    }
    EXPECT_EQ(raw, (std::vector<std::string>{"\xc3\xa9t\xc3\xa9.txt", "read.me", "Read.Me",
                                             "README", "README"}));
}

TEST(SubDirFind, OrdersFoldersAndFilesByTheirShiftJisBytes) {
    // The names that upper-casing leaves as they are, returned in reverse order.
    std::vector<std::string> names;
    for (const testing::OrderedName& name : testing::NamesInOrder) {
        // A name that upper-casing changes would come back different from its text here, and could
        // sort elsewhere.
        if (!name.text.empty() && UpperCased(name.text) == name.text) {
            names.push_back(name.text);
        }
    }
    MemoryFileSystem fs;
    // Adding the names backwards makes a listing that does not sort fail.
    for (auto name = names.rbegin(); name != names.rend(); ++name) {
        fs.addFile("/", *name, 1);
        fs.addFolder("/", *name);
    }
    WithRootRecord state;
    ListRoot(state, fs);

    std::vector<std::string> files;
    for (std::size_t r = 0; r < state.Result.FileTable.recordCount(); ++r) {
        files.emplace_back(state.Result.FileTable.field(r, FileField::FileName));
    }
    std::vector<std::string> folders;
    // Starts at 1 to pass over the root record.
    for (std::size_t r = 1; r < state.Result.FolderTable.recordCount(); ++r) {
        folders.emplace_back(state.Result.FolderTable.field(r, FolderField::FolderName));
    }
    EXPECT_EQ(files, names);
    EXPECT_EQ(folders, names);
}

TEST(SubDirFind, WritesSizeKeysAttributesAndDates) {
    // Times are held to the range of a DOS date: 1970 and an unset time become 1980-01-01 00:00,
    // and 2200 becomes the end of 2107, the last year it can hold (1980 + 127). Seconds are
    // dropped. The sizes go past 32 bits, and the step from 999999999 to 1000000000 moves the
    // digit count from 09 to 10, so that keys compared as text still order as the numbers do.
    const struct {
        const char* name;
        std::int64_t size;
        std::uint32_t attributes;
        LocalTime time;
        const char* record;
    } cases[] = {
        {"A0", 0, 0, {1997, 6, 19, 22, 5, 0}, "A0|97-06-19 22:05|010|32|c:\\D|"},
        {"A1", 512, 33, {2001, 1, 2, 3, 4, 5}, "A1|01-01-02 03:04|03512|33|c:\\D|"},
        {"A2", 999999999, 35, {1970, 1, 1, 0, 0, 0}, "A2|80-01-01 00:00|09999999999|35|c:\\D|"},
        {"A3", 1000000000, 3, {2200, 1, 1, 0, 0, 0}, "A3|07-12-31 23:59|101000000000|3|c:\\D|"},
        {"A4", 1234567890, 32, {}, "A4|80-01-01 00:00|101234567890|32|c:\\D|"},
        {"A5", 3000000000, 32, {}, "A5|80-01-01 00:00|103000000000|32|c:\\D|"},
        {"A6", 5368709120, 32, {}, "A6|80-01-01 00:00|105368709120|32|c:\\D|"},
        {"A7", 123456789012, 32, {}, "A7|80-01-01 00:00|12123456789012|32|c:\\D|"},
    };
    MemoryFileSystem fs;
    long double total = 0;
    for (const auto& c : cases) {
        fs.addFile("/d", c.name, c.size, c.attributes, c.time);
        total += static_cast<long double>(c.size);
    }
    // No root record is needed here, since the folder has files alone.
    ScanState state;
    EXPECT_EQ(SubDirFind(state, fs, 0, 0, 0, "c:\\D", At("/d")), 0);
    ASSERT_EQ(state.Result.FileTable.recordCount(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(FileRecordText(state, i), cases[i].record);
    }
    EXPECT_EQ(state.Run.ListingCounters.ListedBytes, total);
}

// About 2.2 MiB of file texts, more than one block holds: the records that start a new block
// keep their texts whole, and so do the ones after them.
TEST(SubDirFind, KeepsEveryFileTextWholeWhenTheTextsFillSeveralBlocks) {
    constexpr int Files = 10000;
    const auto nameOf = [](int i) {
        std::string digits = std::to_string(i);
        // Padding to five digits makes the order of the texts that of the numbers, so record i
        // must be file i.
        return std::string(5 - digits.size(), '0') + digits + std::string(200, 'X') + ".DAT";
    };
    MemoryFileSystem fs;
    // Added from the last to the first, so the records have to be put in order while their texts
    // fill the blocks.
    for (int i = Files - 1; i >= 0; --i) {
        fs.addFile("/d", nameOf(i), i, Attribute::Archive, {1997, 6, 19, 22, 5, 0});
    }
    ScanState state;
    SubDirFind(state, fs, 0, 0, 0, "c:\\D", At("/d"));

    ASSERT_EQ(state.Result.FileTable.recordCount(), std::size_t{Files});
    for (int i = 0; i < Files; ++i) {
        const std::string expected =
            nameOf(i) + "|97-06-19 22:05|" + SizeKeyOf(i) + "|32|c:\\D|.DAT";
        ASSERT_EQ(FileRecordText(state, static_cast<std::size_t>(i)), expected) << "record " << i;
    }
}

TEST(SubDirFind, RecordsTheFolderTime) {
    MemoryFileSystem fs;
    fs.addFolder("/", "W", Dir, {1997, 6, 19, 22, 5, 0});
    WithRootRecord state;
    ListRoot(state, fs);
    // The time is packed as in DOS, with the date in the upper 16 bits: (1997 - 1980) × 512 + 6 ×
    // 32 + 19 = 8915, and 22 × 2048 + 5 × 32 = 45216 for the time. 8915 × 65536 + 45216 =
    // 584298656.
    EXPECT_EQ(state.Result.FolderTable.field(1, FolderField::FolderTime), "584298656");
}

TEST(NameHelpers, UpperCaseAsciiOnlyAndTheLastDotExtension) {
    // The two bytes of é are outside ASCII and stay, while the z right after them is still
    // changed.
    EXPECT_EQ(UpperCased("readme \xc3\xa9z"), "README \xc3\xa9Z");
    const struct {
        const char* name;
        const char* extension;
    } cases[] = {{"README", ""}, {"ARCHIVE.TAR.GZ", ".GZ"}, {".PROFILE", ".PROFILE"}, {"A.", "."}};
    for (const auto& c : cases) {
        EXPECT_EQ(FileExtension(c.name), c.extension) << c.name;
    }
}

}  // namespace
}  // namespace qelm
