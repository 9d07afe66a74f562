/*
 * Checks that a FolderTable gives back what was appended, finds folders by parent and by location,
 * and keeps nothing of an append that fails. Records go in either with whole texts through
 * appendRecord or as a name below a parent through appendChild, and both must read back alike. For
 * the failures, the tests use texts over the size limit and allocations made to fail one after
 * another, and then append once more, because a leftover would show as a shift in the next record.
 */
#include "engine/FolderTable.h"

#include <gtest/gtest.h>

#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "FailingAllocation.h"
#include "engine/FileTable.h"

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
    // Written out by hand in FolderNumbered and read from the table in Records, so a comparison
    // covers the field texts as well as the typed getters.
    std::vector<std::string> fields;
};

Folder FolderNumbered(int number) {
    const std::string n = std::to_string(number);
    // The five "0" fields are the counts and the file range, which an append leaves at zero.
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

// Passes no parent and no stamp, and a Folder has no member for either, so comparisons made
// through Records do not cover them.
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

// This and PrintTo have to stay in the namespace of Folder: the vector comparison and GoogleTest
// find them there by argument-dependent lookup.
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
    // The setters and getters count file records, but the field texts give entry indexes, six for
    // each record: 357913942 × 6 = 2147483652 and 715827883 × 6 = 4294967298. Products kept in 32
    // bits would come out wrong in the texts below.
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
    // RootMark is a number in the table, but its field text is "A".
    EXPECT_EQ(texts(0), "A|A|0|c: [/]|0|0|0|0|0|0|c: [/]|");
    EXPECT_EQ(texts(1),
              "40|8589934591|8589934592|c:\\DEEP|584298656|0|0|0|2147483652|"
              "4294967298|DEEP|");
    // A name that is not the end of its path is kept on its own.
    table.appendRecord({0, 0, 1, "c:\\X", 0, "Y"}, "/x");
    // The third count is written between the first two, and with an exponent: 12, 1E15, 3.
    table.setCounts(2, {12, 3, 1E15L});
    EXPECT_EQ(texts(2), "0|0|1|c:\\X|0|12|1E15|3|0|0|Y|");
    EXPECT_EQ(table.folderName(1), "DEEP");
    // Beside the texts, the folder as its parent's listing saw it.
    const FolderStamp born{FolderStamp::Kind::Birth, 1234567890123456789};
    // The arguments after the location are the identity, the record of the parent and the stamp.
    // The parent is a record index, not a folder id: here it is record 2, whose folder id is 1.
    table.appendRecord({1, 1, 2, "c:\\X\\Z", 0, "Z"}, "/x/z", {7, 9}, 2, born);
    EXPECT_EQ(table.identity(3), (FolderIdentity{7, 9}));
    EXPECT_EQ(table.stamp(3), born);
    EXPECT_EQ(table.parentOf(3), 2U);
    // The root was appended without a stamp, so its stamp counts as not known.
    EXPECT_FALSE(table.stamp(0).known());
}

// Folders appended as children keep only their names: their paths and locations are their
// parents' and their names, however deep, and they give them back as the records appended
// with their whole texts do.
TEST(FolderTable, AChildKeepsItsNamesAndGivesItsPathAndLocationFromItsParents) {
    FolderTable joined;
    FolderTable whole;
    // Both tables start with the same three records, so that a record index means the same folder
    // in each. Record 2 has an empty location and serves below as the folder that was not listed.
    for (FolderTable* table : {&joined, &whole}) {
        table->appendRecord(
            {FolderTable::RootMark, FolderTable::RootMark, 0, "c: [/]", 0, "c: [/]"}, "/r");
        table->appendRecord({0, 0, 0, "c:\\TOP", 5, "TOP"}, "/r/Top", {7, 1}, 0);
        table->appendRecord({0, 0, 1, "c:\\M", 0, "M"}, "", {}, 0);
    }
    // A chain 3,000 deep below TOP, each with a sibling, whose texts together pass what one
    // text of the table holds.
    const std::string longName(400, 'n');
    std::size_t parent = 1;
    std::string path = "c:\\TOP";
    std::string location = "/r/Top";
    for (int d = 1; d <= 3000; ++d) {
        for (const std::string& name :
             {"Sub" + std::to_string(d) + longName, std::string("Leaf")}) {
            const std::string upper = UpperCased(name);
            const FolderIdentity identity{7, static_cast<std::uint64_t>(joined.recordCount())};
            const FolderStamp stamp{FolderStamp::Kind::Birth, d};
            joined.appendChild({d, d - 1, d * 2, d, upper, name}, parent, identity, stamp);
            // A whole text repeats all the names above it, so the bytes this table needs grow with
            // the square of the depth.
            if (d <= 300) {  // the table that keeps whole texts, as deep as it quickly goes
                whole.appendRecord({d, d - 1, d * 2, path + "\\" + upper, d, upper},
                                   location + "/" + name, identity, parent, stamp);
            }
        }
        // The Sub folder is appended before its Leaf, so it is the last record but one. The path
        // and location may move on only now, as both siblings needed those of the parent.
        parent = joined.recordCount() - 2;
        path += "\\" + UpperCased("Sub" + std::to_string(d) + longName);
        location += "/Sub" + std::to_string(d) + longName;
    }
    // Makes sure that the chain is deep enough for this test: its path is longer than a single
    // text may be.
    ASSERT_GT(path.size(), StringTable::MaxTextSize);
    ASSERT_LT(whole.recordCount(), joined.recordCount());
    // Compares the 603 records that both tables have: the first three and two for each of 300
    // levels. The deeper ones are checked against the path and location built up in the loop.
    for (std::size_t r = 0; r < whole.recordCount(); ++r) {
        for (std::size_t f = 0; f < FolderTable::RecordSize; ++f) {
            ASSERT_EQ(joined.field(r, static_cast<FolderField>(f)),
                      whole.field(r, static_cast<FolderField>(f)))
                << r << " " << f;
        }
        ASSERT_EQ(joined.location(r), whole.location(r)) << r;
        ASSERT_EQ(joined.nameOnDisk(r), whole.nameOnDisk(r)) << r;
        ASSERT_EQ(joined.unlisted(r), whole.unlisted(r)) << r;
        ASSERT_EQ(joined.identity(r), whole.identity(r)) << r;
        ASSERT_EQ(joined.stamp(r), whole.stamp(r)) << r;
        ASSERT_EQ(joined.parentOf(r), whole.parentOf(r)) << r;
    }
    const std::size_t deepest = joined.recordCount() - 2;
    EXPECT_EQ(joined.path(deepest), path);
    EXPECT_EQ(joined.location(deepest), location);
    EXPECT_EQ(joined.nameOnDisk(deepest), "Sub3000" + longName);
    EXPECT_EQ(joined.folderName(deepest), UpperCased("Sub3000" + longName));
    // Leaf is the sibling of the deepest folder, so its path differs in the last name alone.
    EXPECT_EQ(joined.path(deepest + 1), path.substr(0, path.rfind('\\')) + "\\LEAF");
    EXPECT_EQ(joined.recordAt(location), deepest);
    EXPECT_EQ(joined.recordAt(location.substr(0, location.rfind('/')) + "/Leaf"), deepest + 1);
    // Record 2 has the path c:\M but no location, so no location leads to it.
    EXPECT_EQ(joined.recordAt("/r/M"), std::nullopt);
    EXPECT_FALSE(joined.unlisted(deepest));
    EXPECT_TRUE(joined.unlisted(2));
    // For a record appended with whole texts, the name on disk is the last part of its location,
    // in its own case, not the upper-cased folder name.
    EXPECT_EQ(joined.nameOnDisk(1), "Top");
    // Only a listed folder other than the root can have a child so appended.
    for (const std::size_t noParent : {std::size_t{0}, std::size_t{2}, joined.recordCount()}) {
        const std::size_t records = joined.recordCount();
        EXPECT_THROW(joined.appendChild({1, 0, 9, 0, "X", "x"}, noParent, {}, {}),
                     std::out_of_range);
        EXPECT_EQ(joined.recordCount(), records);
    }
}

TEST(FolderTable, AChildWhoseNameCannotBeHeldIsLeftOutAndTheNextKeepsItsPlace) {
    FolderTable table;
    table.appendRecord({FolderTable::RootMark, FolderTable::RootMark, 0, "c:", 0, "c:"}, "/r");
    table.appendRecord({0, 0, 0, "c:\\A", 0, "A"}, "/r/a", {}, 0);
    const std::string tooLong(StringTable::MaxTextSize + 1, 'x');
    // The text too long stands once in each of the two names, so the second call fails with a
    // first name that could be held.
    EXPECT_THROW(table.appendChild({1, 0, 1, 0, tooLong, "x"}, 1, {}, {}), std::length_error);
    EXPECT_THROW(table.appendChild({1, 0, 1, 0, "X", tooLong}, 1, {}, {}), std::length_error);
    // Each pass lets a later allocation fail, until the append needs no more of them and succeeds.
    // All passes share one table, which must still have two records after every failure; the last
    // pass leaves B in it.
    for (std::size_t after = 0;; ++after) {
        bool failed = false;
        {
            // The block keeps failing alive for the append alone, so the checks after it can
            // allocate.
            testing::FailingAllocation failing(after);
            try {
                table.appendChild({1, 0, 1, 0, "B", "b"}, 1, {}, {});
            } catch (const std::bad_alloc&) {
            }
            failed = failing.failed();
        }
        if (!failed) {
            break;
        }
        ASSERT_EQ(table.recordCount(), 2U) << after;
    }
    table.appendChild({1, 0, 2, 0, "C", "c"}, 1, {}, {});
    ASSERT_EQ(table.recordCount(), 4U);
    // B and C follow directly on the two first records, so none of the failed appends took up a
    // place or left part of a name behind.
    EXPECT_EQ(table.path(2), "c:\\A\\B");
    EXPECT_EQ(table.path(3), "c:\\A\\C");
    EXPECT_EQ(table.location(3), "/r/a/c");
    EXPECT_EQ(table.folderName(3), "C");
}

TEST(FolderTable, ARecordWithATextTooLongIsLeftOutWholeAndTheNextKeepsItsPlace) {
    const std::string tooLong(StringTable::MaxTextSize + 1, 'x');
    // Where the text too long stands: each of the texts a record is appended with.
    const struct {
        const char* what;
        // A pointer to a member lets one loop put the long text into a different member of Folder
        // each time.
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
        // Folder 2 must now be record 1 with all its own texts; a text left over from the refused
        // record would push them out of step.
        EXPECT_EQ(Records(table), (std::vector<Folder>{FolderNumbered(0), FolderNumbered(2)}))
            << place.what;
    }
}

TEST(FolderTable, MemoryThatRunsOutAnywhereInAnAppendLeavesTheTableAsItWas) {
    // Tables of up to 100 records: every list of the table must grow at some append.
    for (int before = 0; before <= 100; ++before) {
        for (std::size_t after = 0;; ++after) {
            // Each pass builds a new table, so a failure is always tried on exactly `before` whole
            // records.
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
            // Without a failure the append went through, and its record is expected too.
            if (!failed) {
                expected.push_back(FolderNumbered(before));
            }
            // One more append follows in either case: if a failed one had left an entry in just
            // one of the table's lists, this record would read back mixed up.
            expected.push_back(FolderNumbered(before + 1));
            Append(table, expected.back());
            ASSERT_EQ(Records(table), expected)
                << before << " records, allocation " << after << " failed";
            // Leaves the loop after the comparison, so that the pass without a failure is checked
            // as well.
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
    // The location /r/ab begins with the text /r/a, so a search that compares beginnings without
    // regard to the "/" would mix up the two folders.
    table.appendRecord({0, 0, 2, "c:\\AB", 0, "AB"}, "/r/ab", {}, 0);
    table.appendRecord({0, 0, 3, "c:\\M", 0, "M"}, "", {}, 0);
    table.appendRecord({1, 1, 4, "c:\\A\\X", 0, "X"}, "/r/a/x", {}, 1);
    table.appendRecord({1, 1, 5, "c:\\A\\Y", 0, "Y"}, "/r/a/y", {}, 1);
    table.appendRecord({1, 2, 6, "c:\\AB\\Z", 0, "Z"}, "/r/ab/z", {}, 2);

    using Range = std::pair<std::size_t, std::size_t>;
    // A range runs from the first child to one past the last. The root's takes in records 1, 2 and
    // 3, the mount point among them. The children of one parent are appended next to each other,
    // which lets a range describe them.
    EXPECT_EQ(table.childRange(0), (Range{1, 4}));
    EXPECT_EQ(table.childRange(1), (Range{4, 6}));
    EXPECT_EQ(table.childRange(2), (Range{6, 7}));
    // A folder without children has an empty range; where that range lies is left open.
    EXPECT_EQ(table.childRange(4).first, table.childRange(4).second);

    // The locations that must not be found include a missing name in a known folder, one below a
    // folder without children, one that continues the name ab, and the empty text, which must not
    // lead to the mount point although its location is empty.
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
