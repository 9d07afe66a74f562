/*
 * Checks that a table gives back the records appended to it, and that an append which fails leaves
 * no trace. Records come in two ways: appendRecord takes the texts themselves, while adoptBlocks
 * first takes over blocks of names and appendStored then adds the records that point into them.
 * The helpers build numbered files and read a table back as plain structs, so whole tables can be
 * compared. The tests on memory let one allocation after another fail and then append once more,
 * since a leftover may only show in the next record.
 */
#include "engine/FileTable.h"

#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "FailingAllocation.h"

namespace qelm {
namespace {

// A file record as it is appended, its texts owning their bytes.
struct File {
    std::string name;
    std::int32_t time = 0;
    std::int64_t size = 0;
    std::uint32_t attributes = 0;
    std::string folder;
    // Compares every field, so a record that mixes parts of two files is noticed.
    bool operator==(const File&) const = default;
};

// GoogleTest finds this overload by argument lookup and prints files by path in its messages,
// where it would otherwise dump their bytes.
void PrintTo(const File& file, std::ostream* out) {
    *out << file.folder << file.name;
}

// The files numbered `number`, two to a folder, in lower case and upper case in turn.
File FileNumbered(int number) {
    // 0 gives file0.txt and 1 gives FILE1.txt, both in C:\DIR0\; 2 gives file2.TxT in C:\DIR1\. An
    // even number is thus the first file of a new folder, and an odd one shares the folder of the
    // file before it.
    const std::string n = std::to_string(number);
    return {(number % 2 == 0 ? "file" : "FILE") + n + (number % 4 < 2 ? ".txt" : ".TxT"),
            584298656 + number, 1000000 + number, 32,
            "C:\\DIR" + std::to_string(number / 2) + "\\"};
}

void Append(FileTable& table, const File& f) {
    table.appendRecord({f.name, f.time, f.size, f.attributes, f.folder});
}

std::vector<File> Records(const FileTable& table) {
    std::vector<File> records;
    for (std::size_t r = 0; r < table.recordCount(); ++r) {
        // The raw name is read, not the FileName field, which is in upper case and would hide a
        // change of case.
        records.push_back({std::string(table.rawName(r)), table.time(r), table.size(r),
                           table.attributes(r), std::string(table.fileFolder(r))});
    }
    return records;
}

/// `files` as records built away from the table, their names in one block, as a folder's
/// listing builds them.
StoredFiles Stored(const std::vector<File>& files) {
    StoredFiles stored;
    std::string bytes;
    for (const File& f : files) {
        // The names lie end to end, so the offset of a name is the length of the block before that
        // name is added. The lengths are cut to 16 bits here, so names must stay below 65536
        // bytes.
        stored.records.push_back({0, static_cast<std::uint32_t>(bytes.size()),
                                  static_cast<std::uint16_t>(f.name.size()),
                                  static_cast<std::uint16_t>(FileExtension(f.name).size()), f.time,
                                  f.size, f.attributes});
        bytes += f.name;
    }
    stored.blocks.push_back(std::make_unique<char[]>(bytes.size()));
    std::memcpy(stored.blocks.back().get(), bytes.data(), bytes.size());
    // Blocks and their sizes are parallel lists and must grow together.
    stored.blockSizes.push_back(bytes.size());
    return stored;
}

TEST(FileTable, KeepsTheRawNameAndMakesTheTextsOfEveryField) {
    FileTable table;
    // A name that is not UTF-8, with lower-case letters in its extension.
    const std::string raw = "Read Me.\xff\xfe.tXt";
    table.appendRecord({raw, 584298656, 3000000000, 0x27, "c:\\DOCS"});
    table.appendRecord({"noext", 2162688, 0, 32, "c:\\DOCS"});
    table.appendRecord({".profile", 2162688, 512, 2, "c:"});
    EXPECT_EQ(table.rawName(0), raw);
    EXPECT_EQ(table.rawExtension(0), ".tXt");
    const auto texts = [&table](std::size_t r) {
        std::string joined;
        for (std::size_t f = 0; f < FileTable::RecordSize; ++f) {
            joined += table.field(r, static_cast<FileField>(f)) + "|";
        }
        return joined;
    };
    // The size field is the count of digits in two places, then the digits: 3000000000 has ten,
    // giving 103000000000, and 0 gives 010. Attributes are decimal, so 0x27 reads 39. Bytes that
    // are not ASCII letters pass through unchanged.
    EXPECT_EQ(texts(0), "READ ME.\xff\xfe.TXT|97-06-19 22:05|103000000000|39|c:\\DOCS|.TXT|");
    EXPECT_EQ(texts(1), "NOEXT|80-01-01 00:00|010|32|c:\\DOCS||");
    // A name that starts with its only dot is all extension.
    EXPECT_EQ(texts(2), ".PROFILE|80-01-01 00:00|03512|2|c:|.PROFILE|");
    // appendField adds to what the text already holds, so the x must survive.
    std::string appended = "x";
    table.appendField(appended, 0, FileField::FileName);
    EXPECT_EQ(appended, "xREAD ME.\xff\xfe.TXT");
    EXPECT_EQ(table.size(0), 3000000000);
    EXPECT_EQ(table.time(1), 2162688);
    EXPECT_EQ(table.attributes(2), 2U);
}

TEST(FileTable, ARecordThatCannotBeHeldIsLeftOutWholeAndTheNextKeepsItsPlace) {
    const struct {
        const char* what;
        // Damages one part of an otherwise good file, so that each case fails for a single reason.
        void (*spoil)(File&);
    } cases[] = {
        {"a name too long for its size field",
         [](File& f) { f.name = std::string(70000, 'N') + f.name; }},
        {"attribute bits beyond those a record holds", [](File& f) { f.attributes = 256; }},
        {"a folder text too long",
         [](File& f) { f.folder = std::string(StringTable::MaxTextSize + 1, 'F'); }},
    };
    for (const auto& c : cases) {
        FileTable table;
        Append(table, FileNumbered(0));
        File bad = FileNumbered(2);  // a new folder: its text is appended before the record's
        c.spoil(bad);
        EXPECT_ANY_THROW(Append(table, bad)) << c.what;
        // File 4 opens a folder of its own and file 5 shares it, so a name or folder text left
        // behind by the failed append would show up in one of them.
        Append(table, FileNumbered(4));
        Append(table, FileNumbered(5));
        EXPECT_EQ(Records(table),
                  (std::vector<File>{FileNumbered(0), FileNumbered(4), FileNumbered(5)}))
            << c.what;
    }
}

TEST(FileTable, AStoredRecordOutsideItsBlockIsLeftOutAndItsFolderWithIt) {
    FileTable table;
    StoredFiles stored = Stored({FileNumbered(0), FileNumbered(1)});
    // The blocks must be handed over before any of their records, and the number returned goes
    // along with each record.
    const std::size_t first = table.adoptBlocks(stored);
    // A copy is moved out of the block; the stored record stays good for the loop below.
    StoredFiles::Record outside = stored.records[1];
    outside.offset += 1000;
    // NoEntry says that the folder's text is not in the table yet. The first append that succeeds
    // writes the text and sets the entry, and later files of the folder pass the same variable to
    // share it.
    std::size_t folderEntry = FileTable::NoEntry;
    EXPECT_THROW(table.appendStored(outside, first, "C:\\DIR0\\", folderEntry), std::out_of_range);
    // Had the failed append set the entry, the next file would point at a folder text that was not
    // kept.
    EXPECT_EQ(folderEntry, FileTable::NoEntry);
    for (const StoredFiles::Record& r : stored.records) {
        table.appendStored(r, first, "C:\\DIR0\\", folderEntry);
    }
    EXPECT_EQ(Records(table), (std::vector<File>{FileNumbered(0), FileNumbered(1)}));
    EXPECT_EQ(table.field(1, FileField::FileName), "FILE1.TXT");
    EXPECT_EQ(table.field(1, FileField::FileExt), ".TXT");
}

// A folder's text may follow that of a folder above it: the table keeps only what follows,
// and gives the whole text back however long the chain of folders is.
TEST(FileTable, AFolderTextThatFollowsAnotherGivesTheWholePath) {
    FileTable table;
    std::vector<File> files;
    for (int i = 0; i < 2000; ++i) {
        files.push_back(FileNumbered(i));
    }
    StoredFiles stored = Stored(files);
    const std::size_t first = table.adoptBlocks(stored);
    std::size_t entry = FileTable::NoEntry;
    table.appendStored(stored.records[0], first, "c:", entry);
    std::string path = "c:";
    const std::string longName(600, 'n');
    for (std::size_t i = 1; i < stored.records.size(); ++i) {
        // Each folder hangs below that of the record before it, so the last path is a chain of
        // 2000 texts.
        const std::size_t base = table.folderEntryOf(i - 1);
        const std::string below = "\\" + longName + std::to_string(i);
        // A fresh entry on every turn makes each record open a new folder, which is why entry
        // numbers and record numbers stay equal.
        std::size_t next = FileTable::NoEntry;
        table.appendStored(stored.records[i], first, below, next, base);
        EXPECT_EQ(next, i);
        path += below;
    }
    // The path grows to about 1.2 million characters, and this makes sure that it is longer than a
    // single text may be; otherwise the test would not show that the chain is joined.
    ASSERT_GT(path.size(), StringTable::MaxTextSize);
    const std::size_t last = stored.records.size() - 1;
    EXPECT_EQ(table.fileFolder(last), path);
    EXPECT_EQ(table.field(last, FileField::FileFolder), path);
    EXPECT_EQ(table.field(last, FileField::FileName), "FILE1999.TXT");
    EXPECT_EQ(table.fileFolder(1), "c:\\" + longName + "1");
    std::string text = "[";
    // The path is added after the bracket, from the topmost folder down, and does not replace the
    // text.
    table.appendFolderText(text, table.folderEntryOf(2));
    EXPECT_EQ(text, "[c:\\" + longName + "1\\" + longName + "2");
    EXPECT_EQ(table.folderCount(), stored.records.size());

    // A text can only follow one the table holds; the table stays as it was.
    FileTable other;
    StoredFiles more = Stored({FileNumbered(0), FileNumbered(1)});
    const std::size_t start = other.adoptBlocks(more);
    std::size_t none = FileTable::NoEntry;
    // The table has no folder yet, so entry 0 is not a valid base.
    EXPECT_THROW(other.appendStored(more.records[0], start, "\\X", none, 0), std::out_of_range);
    EXPECT_EQ(other.recordCount(), 0U);
    EXPECT_EQ(none, FileTable::NoEntry);
    other.appendStored(more.records[0], start, "c:\\DIR0", none);
    std::size_t below = FileTable::NoEntry;
    // After the append above, none holds the entry of c:\DIR0 and serves as the base here.
    other.appendStored(more.records[1], start, "\\SUB", below, none);
    EXPECT_EQ(other.fileFolder(1), "c:\\DIR0\\SUB");
}

TEST(FileTable, MemoryThatRunsOutInAnAppendFollowingAnotherFolderLeavesTheTableAsItWas) {
    // Each turn lets one more allocation succeed before the failure, until the append gets through
    // without meeting one.
    for (std::size_t after = 0;; ++after) {
        FileTable table;
        StoredFiles stored = Stored({FileNumbered(0), FileNumbered(1), FileNumbered(2)});
        const std::size_t first = table.adoptBlocks(stored);
        std::size_t top = FileTable::NoEntry;
        table.appendStored(stored.records[0], first, "c:\\TOP", top);
        bool failed = false;
        {
            // The guard lives in a block of its own, so that the append after it can allocate as
            // usual; failed() has to be read before the block ends.
            testing::FailingAllocation failing(after);
            try {
                std::size_t entry = FileTable::NoEntry;
                table.appendStored(stored.records[1], first, "\\A", entry, top);
            } catch (const std::bad_alloc&) {
            }
            failed = failing.failed();
        }
        std::size_t entry = FileTable::NoEntry;
        table.appendStored(stored.records[2], first, "\\B", entry, top);
        ASSERT_EQ(table.recordCount(), failed ? 2U : 3U) << after;
        EXPECT_EQ(table.fileFolder(table.recordCount() - 1), "c:\\TOP\\B") << after;
        // Every record here has its own folder, so a folder left over from the failed append would
        // make the counts differ.
        EXPECT_EQ(table.folderCount(), table.recordCount()) << after;
        if (!failed) {
            EXPECT_EQ(table.fileFolder(1), "c:\\TOP\\A");
            break;
        }
    }
}

// Tables of this many records and fewer: enough that every list of the table must grow at
// some append.
constexpr int MostRecordsBefore = 100;

// For tables of up to MostRecordsBefore files, runs `append` with each of its allocations
// failing in turn. The step appends FileNumbered(n) to a table of n records; afterwards the
// table must hold that record whole or not at all, and take the next record as usual.
template <typename Step>
void EachAllocationFailing(Step append) {
    for (int before = 0; before <= MostRecordsBefore; ++before) {
        for (std::size_t after = 0;; ++after) {
            // The table is built anew for every allocation tried, so that each failure strikes the
            // same state.
            FileTable table;
            std::vector<File> expected;
            for (int i = 0; i < before; ++i) {
                expected.push_back(FileNumbered(i));
                Append(table, expected.back());
            }
            bool failed = false;
            {
                testing::FailingAllocation failing(after);
                try {
                    append(table, FileNumbered(before));
                } catch (const std::bad_alloc&) {
                }
                failed = failing.failed();
            }
            // A failed allocation must leave the file out altogether, even where the table had
            // already stored part of it.
            if (!failed) {
                expected.push_back(FileNumbered(before));
            }
            expected.push_back(FileNumbered(before + 1));
            Append(table, expected.back());
            ASSERT_EQ(Records(table), expected)
                << before << " records, allocation " << after << " failed";
            // No allocation was left to fail, so every one made at this table size has had its
            // turn.
            if (!failed) {
                break;
            }
        }
    }
}

TEST(FileTable, MemoryThatRunsOutAnywhereInAnAppendLeavesTheTableAsItWas) {
    // Every other file is the first of a new folder.
    EachAllocationFailing([](FileTable& table, const File& file) { Append(table, file); });
}

TEST(FileTable, MemoryThatRunsOutAnywhereInAStoredAppendLeavesTheTableAsItWas) {
    EachAllocationFailing([](FileTable& table, const File& file) {
        // Building the block and handing it over belong to the step, so their allocations fail in
        // turn too. The table is read after this local is gone, so it must own the names by then.
        StoredFiles stored = Stored({file});
        const std::size_t first = table.adoptBlocks(stored);
        std::size_t folderEntry = FileTable::NoEntry;
        table.appendStored(stored.records[0], first, file.folder, folderEntry);
    });
}

}  // namespace
}  // namespace qelm
