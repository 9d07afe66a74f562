/*
 * Checks that appending to a FolderTable either adds a whole record or leaves the table as it was.
 * FolderNumbered makes a distinct Folder, Append hands it to the table, and Records reads the
 * table back for comparison with the expected list. Two failures are forced: a text over the size
 * limit, and an allocation that fails at one point of an append after another. A further record is
 * appended after each failure, since lists that had come out of step would show there.
 */
#include "engine/FolderTable.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "FailingAllocation.h"

namespace qelm {
namespace {

// A folder record as texts that own their bytes, with its location.
struct Folder {
    // Append reads one text for each of the FolderTable::RecordSize fields, so this must hold at
    // least that many, in FolderField order.
    std::vector<std::string> fields;
    std::string location;
    FolderIdentity identity;
};

Folder FolderNumbered(int number) {
    const std::string n = std::to_string(number);
    return {{"1", "0", n, "C:\\DIR" + n, "99-01-02 03:04", "2", "300", "0", "5", "6", "DIR" + n},
            "/dir" + n,
            {7, static_cast<std::uint64_t>(number)}};
}

void Append(FolderTable& table, const Folder& folder) {
    FolderTable::RecordTexts texts;
    for (std::size_t f = 0; f < FolderTable::RecordSize; ++f) {
        texts[f] = folder.fields[f];
    }
    table.appendRecord(texts, folder.location, folder.identity);
}

/// Every record of `table` as a Folder.
std::vector<Folder> Records(const FolderTable& table) {
    std::vector<Folder> records;
    for (std::size_t r = 0; r < table.recordCount(); ++r) {
        Folder folder;
        for (std::size_t f = 0; f < FolderTable::RecordSize; ++f) {
            folder.fields.emplace_back(table.field(r, static_cast<FolderField>(f)));
        }
        folder.location = table.location(r);
        folder.identity = table.identity(r);
        records.push_back(folder);
    }
    // A failed append could leave texts behind that reading record by record would not reach, so
    // the count of stored texts must match as well.
    EXPECT_EQ(table.entries().count(), records.size() * FolderTable::RecordSize);
    return records;
}

bool operator==(const Folder& a, const Folder& b) {
    return a.fields == b.fields && a.location == b.location && a.identity == b.identity;
}

void PrintTo(const Folder& folder, std::ostream* out) {
    *out << folder.location << " [" << folder.fields[static_cast<std::size_t>(FolderField::Path)]
         << "]";
}

TEST(FolderTable, ARecordWithATextTooLongIsLeftOutWholeAndTheNextKeepsItsPlace) {
    const std::string tooLong(StringTable::MaxTextSize + 1, 'x');
    // Where the text too long stands: a field, counted from 0, or the location (-1).
    for (const int place : {0, 5, 10, -1}) {
        FolderTable table;
        Append(table, FolderNumbered(0));
        Folder bad = FolderNumbered(1);
        (place < 0 ? bad.location : bad.fields[static_cast<std::size_t>(place)]) = tooLong;
        EXPECT_THROW(Append(table, bad), std::length_error) << place;
        Append(table, FolderNumbered(2));
        EXPECT_EQ(Records(table), (std::vector<Folder>{FolderNumbered(0), FolderNumbered(2)}))
            << place;
    }
}

TEST(FolderTable, MemoryThatRunsOutAnywhereInAnAppendLeavesTheTableAsItWas) {
    // Tables of up to 100 records: every list of the table must grow at some append.
    for (int before = 0; before <= 100; ++before) {
        // Each round starts from a new table and lets the failure come one allocation later, until
        // a round goes through without one.
        for (std::size_t after = 0;; ++after) {
            FolderTable table;
            std::vector<Folder> expected;
            for (int i = 0; i < before; ++i) {
                expected.push_back(FolderNumbered(i));
                Append(table, expected.back());
            }
            bool failed = false;
            {
                // The failure is confined to this scope, so that the expected list and the next
                // append can allocate normally. FolderNumbered allocates in here too, so some
                // rounds fail before the table is reached; the flag must be read before the scope
                // ends.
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

}  // namespace
}  // namespace qelm
