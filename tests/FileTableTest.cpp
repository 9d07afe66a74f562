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

// A file record as texts that own their bytes.
struct File {
    std::string name, date, sizeKey, attr, folder, ext;
    bool operator==(const File&) const = default;
};

void PrintTo(const File& file, std::ostream* out) {
    *out << file.folder << file.name;
}

// The files numbered `number`, two to a folder.
File FileNumbered(int number) {
    const std::string n = std::to_string(number);
    return {"FILE" + n + ".TXT",
            "99-01-02 03:04",
            "0000000" + n,
            "32",
            "C:\\DIR" + std::to_string(number / 2) + "\\",
            ".TXT"};
}

void Append(FileTable& table, const File& f) {
    table.appendRecord({f.name, f.date, f.sizeKey, f.attr, f.folder, f.ext});
}

std::vector<File> Records(const FileTable& table) {
    std::vector<File> records;
    for (std::size_t r = 0; r < table.recordCount(); ++r) {
        const FileTable::RecordTexts t = table.record(r);
        records.push_back({std::string(t.fileName), std::string(t.fileDate), std::string(t.sizeKey),
                           std::string(t.fileAttr), std::string(t.fileFolder),
                           std::string(t.fileExt)});
        EXPECT_EQ(table.field(r, FileField::FileFolder), t.fileFolder);
    }
    return records;
}

/// `files` as texts built away from the table, in one block, as a folder's listing builds them.
StoredFileTexts Stored(const std::vector<File>& files) {
    StoredFileTexts texts;
    std::string bytes;
    for (const File& f : files) {
        texts.records.push_back(
            {0, static_cast<std::uint32_t>(bytes.size()), static_cast<std::uint16_t>(f.name.size()),
             static_cast<std::uint16_t>(f.ext.size()), static_cast<std::uint8_t>(f.date.size()),
             static_cast<std::uint8_t>(f.sizeKey.size()),
             static_cast<std::uint8_t>(f.attr.size())});
        bytes += f.name + f.date + f.sizeKey + f.attr;
    }
    texts.blocks.push_back(std::make_unique<char[]>(bytes.size()));
    std::memcpy(texts.blocks.back().get(), bytes.data(), bytes.size());
    texts.blockSizes.push_back(bytes.size());
    return texts;
}

TEST(FileTable, ARecordThatCannotBeHeldIsLeftOutWholeAndTheNextKeepsItsPlace) {
    const std::string tooLong(StringTable::MaxTextSize + 1, 'x');
    const struct {
        const char* what;
        void (*spoil)(File&);
    } cases[] = {
        {"a name too long for its size field",
         [](File& f) { f.name = std::string(70000, 'N') + f.ext; }},
        {"texts too long together",
         [](File& f) { f.attr = std::string(StringTable::MaxTextSize, 'A'); }},
        {"a folder text too long",
         [](File& f) { f.folder = std::string(StringTable::MaxTextSize + 1, 'F'); }},
        {"an extension that is not the end of the name", [](File& f) { f.ext = ".DOC"; }},
    };
    for (const auto& c : cases) {
        FileTable table;
        Append(table, FileNumbered(0));
        File bad = FileNumbered(2);  // a new folder: its text is appended before the record's
        c.spoil(bad);
        EXPECT_ANY_THROW(Append(table, bad)) << c.what;
        Append(table, FileNumbered(4));
        Append(table, FileNumbered(5));
        EXPECT_EQ(Records(table),
                  (std::vector<File>{FileNumbered(0), FileNumbered(4), FileNumbered(5)}))
            << c.what;
    }
}

TEST(FileTable, AStoredRecordOutsideItsBlockIsLeftOutAndItsFolderWithIt) {
    FileTable table;
    StoredFileTexts texts = Stored({FileNumbered(0), FileNumbered(1)});
    const std::size_t first = table.adoptBlocks(texts);
    StoredFileTexts::Record outside = texts.records[1];
    outside.offset += 1000;
    std::size_t folderEntry = FileTable::NoEntry;
    EXPECT_THROW(table.appendStored(outside, first, "C:\\DIR0\\", folderEntry), std::out_of_range);
    EXPECT_EQ(folderEntry, FileTable::NoEntry);
    for (const StoredFileTexts::Record& r : texts.records) {
        table.appendStored(r, first, "C:\\DIR0\\", folderEntry);
    }
    EXPECT_EQ(Records(table), (std::vector<File>{FileNumbered(0), FileNumbered(1)}));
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
            if (!failed) {
                expected.push_back(FileNumbered(before));
            }
            expected.push_back(FileNumbered(before + 1));
            Append(table, expected.back());
            ASSERT_EQ(Records(table), expected)
                << before << " records, allocation " << after << " failed";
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
        StoredFileTexts texts = Stored({file});
        const std::size_t first = table.adoptBlocks(texts);
        std::size_t folderEntry = FileTable::NoEntry;
        table.appendStored(texts.records[0], first, file.folder, folderEntry);
    });
}

}  // namespace
}  // namespace qelm
