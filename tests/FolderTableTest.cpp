#include "engine/FolderTable.h"

#include <gtest/gtest.h>

#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "FailingAllocation.h"

namespace qelm {
namespace {

// A folder record as it is appended, its texts owning their bytes, with its location, and the
// texts of its 11 fields as the table gives them back.
struct Folder {
    std::int64_t level = 0;
    std::int64_t parentId = 0;
    std::int64_t folderId = 0;
    std::string path;
    std::int32_t time = 0;
    std::string name;
    std::string location;
    FolderIdentity identity;
    std::vector<std::string> fields;
};

Folder FolderNumbered(int number) {
    const std::string n = std::to_string(number);
    return {1,
            0,
            number,
            "C:\\DIR" + n,
            584298656,
            "DIR" + n,
            "/dir" + n,
            {7, static_cast<std::uint64_t>(number)},
            {"1", "0", n, "C:\\DIR" + n, "584298656", "0", "0", "0", "0", "0", "DIR" + n}};
}

void Append(FolderTable& table, const Folder& folder) {
    table.appendRecord(
        {folder.level, folder.parentId, folder.folderId, folder.path, folder.time, folder.name},
        folder.location, folder.identity);
}

/// Every record of `table` as a Folder.
std::vector<Folder> Records(const FolderTable& table) {
    std::vector<Folder> records;
    for (std::size_t r = 0; r < table.recordCount(); ++r) {
        Folder folder{table.level(r),
                      table.parentId(r),
                      table.folderId(r),
                      std::string(table.path(r)),
                      table.folderTime(r),
                      std::string(table.folderName(r)),
                      std::string(table.location(r)),
                      table.identity(r),
                      {}};
        for (std::size_t f = 0; f < FolderTable::RecordSize; ++f) {
            folder.fields.push_back(table.field(r, static_cast<FolderField>(f)));
        }
        records.push_back(folder);
    }
    // Nothing is left of a record beyond the last.
    EXPECT_THROW(table.field(records.size(), FolderField::Path), std::out_of_range);
    return records;
}

bool operator==(const Folder& a, const Folder& b) {
    return a.level == b.level && a.parentId == b.parentId && a.folderId == b.folderId &&
           a.path == b.path && a.time == b.time && a.name == b.name && a.fields == b.fields &&
           a.location == b.location && a.identity == b.identity;
}

void PrintTo(const Folder& folder, std::ostream* out) {
    *out << folder.location << " [" << folder.path << "]";
}

TEST(FolderTable, HoldsTheLevelIdsAndFileRangeAsNumbersAndWritesTheirTexts) {
    FolderTable table;
    table.appendRecord({FolderTable::RootMark, FolderTable::RootMark, 0, "c: [/]", 0, "c: [/]"},
                       "/");
    // Ids past 32 bits, and files that start past record 357,913,941, whose entry index
    // (6 × the record) is past 2^31, and end past 2^32 entries.
    constexpr std::int64_t BigId = std::int64_t{1} << 33;
    table.appendRecord({40, BigId - 1, BigId, "c:\\DEEP", 584298656, "DEEP"}, "/deep");
    table.setFirstFile(1, 357913942);
    table.setEndFile(1, 715827883);
    EXPECT_EQ(table.level(0), FolderTable::RootMark);
    EXPECT_EQ(table.parentId(0), FolderTable::RootMark);
    EXPECT_EQ(table.level(1), 40);
    EXPECT_EQ(table.parentId(1), BigId - 1);
    EXPECT_EQ(table.folderId(1), BigId);
    EXPECT_EQ(table.firstFile(1), 357913942U);
    EXPECT_EQ(table.endFile(1), 715827883U);
    EXPECT_EQ(table.firstFile(0), 0U);
    EXPECT_EQ(table.endFile(0), 0U);

    const auto texts = [&table](std::size_t r) {
        std::string joined;
        for (std::size_t f = 0; f < FolderTable::RecordSize; ++f) {
            joined += table.field(r, static_cast<FolderField>(f)) + "|";
        }
        return joined;
    };
    EXPECT_EQ(texts(0), "A|A|0|c: [/]|0|0|0|0|0|0|c: [/]|");
    EXPECT_EQ(texts(1),
              "40|8589934591|8589934592|c:\\DEEP|584298656|0|0|0|2147483652|"
              "4294967298|DEEP|");
    // A name that is not the end of its path is kept on its own.
    table.appendRecord({0, 0, 1, "c:\\X", 0, "Y"}, "/x");
    table.setCounts(2, {12, 3, 1E15L});
    EXPECT_EQ(texts(2), "0|0|1|c:\\X|0|12|1E15|3|0|0|Y|");
    EXPECT_EQ(table.folderName(1), "DEEP");
    // Beside the texts, the folder as its parent's listing saw it.
    const FolderStamp born{FolderStamp::Kind::Birth, 1234567890123456789};
    table.appendRecord({1, 1, 2, "c:\\X\\Z", 0, "Z"}, "/x/z", {7, 9}, 2, born);
    EXPECT_EQ(table.identity(3), (FolderIdentity{7, 9}));
    EXPECT_EQ(table.stamp(3), born);
    EXPECT_EQ(table.parentOf(3), 2U);
    EXPECT_FALSE(table.stamp(0).known());
}

TEST(FolderTable, ARecordWithATextTooLongIsLeftOutWholeAndTheNextKeepsItsPlace) {
    const std::string tooLong(StringTable::MaxTextSize + 1, 'x');
    // Where the text too long stands: each of the texts a record is appended with.
    const struct {
        const char* what;
        std::string Folder::*text;
    } places[] = {
        {"path", &Folder::path}, {"name", &Folder::name}, {"location", &Folder::location}};
    for (const auto& place : places) {
        FolderTable table;
        Append(table, FolderNumbered(0));
        Folder bad = FolderNumbered(1);
        bad.*place.text = tooLong;
        EXPECT_THROW(Append(table, bad), std::length_error) << place.what;
        Append(table, FolderNumbered(2));
        EXPECT_EQ(Records(table), (std::vector<Folder>{FolderNumbered(0), FolderNumbered(2)}))
            << place.what;
    }
}

TEST(FolderTable, MemoryThatRunsOutAnywhereInAnAppendLeavesTheTableAsItWas) {
    // Tables of up to 100 records: every list of the table must grow at some append.
    for (int before = 0; before <= 100; ++before) {
        for (std::size_t after = 0;; ++after) {
            FolderTable table;
            std::vector<Folder> expected;
            for (int i = 0; i < before; ++i) {
                expected.push_back(FolderNumbered(i));
                Append(table, expected.back());
            }
            bool failed = false;
            {
                testing::FailingAllocation failing(after);
                try {
                    Append(table, FolderNumbered(before));
                } catch (const std::bad_alloc&) {
                }
                failed = failing.failed();
            }
            if (!failed) {
                expected.push_back(FolderNumbered(before));
            }
            expected.push_back(FolderNumbered(before + 1));
            Append(table, expected.back());
            ASSERT_EQ(Records(table), expected)
                << before << " records, allocation " << after << " failed";
            if (!failed) {
                break;
            }
        }
    }
}

// A walk's records: the root /r, its folders a and b, a's folders x and y, b's folder z; and
// a mount point beside them, which has no location.
TEST(FolderTable, FindsAFolderBySubfoldersAndByLocation) {
    FolderTable table;
    table.appendRecord({FolderTable::RootMark, FolderTable::RootMark, 0, "c:", 0, "c:"}, "/r");
    table.appendRecord({0, 0, 1, "c:\\A", 0, "A"}, "/r/a", {}, 0);
    table.appendRecord({0, 0, 2, "c:\\AB", 0, "AB"}, "/r/ab", {}, 0);
    table.appendRecord({0, 0, 3, "c:\\M", 0, "M"}, "", {}, 0);
    table.appendRecord({1, 1, 4, "c:\\A\\X", 0, "X"}, "/r/a/x", {}, 1);
    table.appendRecord({1, 1, 5, "c:\\A\\Y", 0, "Y"}, "/r/a/y", {}, 1);
    table.appendRecord({1, 2, 6, "c:\\AB\\Z", 0, "Z"}, "/r/ab/z", {}, 2);

    using Range = std::pair<std::size_t, std::size_t>;
    EXPECT_EQ(table.childRange(0), (Range{1, 4}));
    EXPECT_EQ(table.childRange(1), (Range{4, 6}));
    EXPECT_EQ(table.childRange(2), (Range{6, 7}));
    EXPECT_EQ(table.childRange(4).first, table.childRange(4).second);

    const std::vector<std::pair<std::string, std::optional<std::size_t>>> cases = {
        {"/r", 0},      {"/r/a", 1},           {"/r/ab", 2},   {"/r/a/y", 5},  {"/r/ab/z", 6},
        {"/r/a/z", {}}, {"/r/a/x/deeper", {}}, {"/other", {}}, {"/r/abc", {}}, {"", {}},
    };
    for (const auto& [location, record] : cases) {
        EXPECT_EQ(table.recordAt(location), record) << location;
    }
}

}  // namespace
}  // namespace qelm
