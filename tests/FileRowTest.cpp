/*
 * Checks how DirFileDisp turns one file record into the four texts of a row and adds the file's
 * size to a running total. The caller owns both the row and the total: each call overwrites the
 * row, but only adds to the total. The size text comes from the record's size key without its
 * two-digit length.
 */
#include "listing/FileRow.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/FolderListing.h"

namespace qelm {
namespace {

// The name ends in ".TXT" because the table refuses a record whose extension is not the end of its
// name.
FileTable OneFile(const std::string& sizeKey, const std::string& attr) {
    FileTable files;
    files.appendRecord({"A.TXT", "97-06-19 22:05", sizeKey, attr, "c:", ".TXT"});
    return files;
}

// The letters stand in fixed places, S for bit 4, H for bit 2 and R for bit 1, with a space for a
// clear bit; 32 shows nothing, so 33 gives "  R". Sizes are filled on the left up to twelve
// characters, and a longer one is kept whole, as the thirteen digits of 1234567890123 show.
TEST(DirFileDisp, SizeFilledToTwelveCharactersAndAttributeLetters) {
    const struct {
        std::string sizeKey;
        const char* attr;
        std::string_view fill;
        const char* size;
        const char* letters;
        long double added;
    } cases[] = {
        {"010", "32", GridFill, "-----------0", "   ", 0},
        {"03512", "33", GridFill, "---------512", "  R", 512},
        {"0569886", "6", GridFill, "-------69886", "SH ", 69886},
        {"101234567890", "7", GridFill, "--1234567890", "SHR", 1234567890},
        {"03512", "32", ExportFill, "         512", "   ", 512},
        {"010", "39", ExportFill, "           0", "SHR", 0},
        {SizeKeyOf(12345678901), "3", GridFill, "-12345678901", " HR", 12345678901},
        {SizeKeyOf(123456789012), "4", GridFill, "123456789012", "S  ", 123456789012},
        {SizeKeyOf(1234567890123), "1", ExportFill, "1234567890123", "  R", 1234567890123},
        {"11-1294967296", "32", GridFill, "--1294967296", "   ", -1294967296},
    };
    for (const auto& c : cases) {
        const FileTable files = OneFile(c.sizeKey, c.attr);
        RecFileInfo info;
        // Starting at 10 rather than 0 shows that the size is added to the total and does not
        // replace it.
        long double total = 10;
        DirFileDisp(files, 0, c.fill, info, total);
        EXPECT_EQ(info.InfoName, "A.TXT");
        EXPECT_EQ(info.InfoDate, "97-06-19 22:05");
        EXPECT_EQ(info.InfoSize, c.size) << c.sizeKey;
        EXPECT_EQ(info.InfoAttr, c.letters) << c.attr;
        EXPECT_EQ(total, 10 + c.added) << c.sizeKey;
    }
}

TEST(DirFileDisp, ReadsTheRecordAtItsEntryIndexAndOverwritesTheWholeRow) {
    FileTable files;
    files.appendRecord({"LONGER-NAME.TXT", "01-02-03 04:05", "101234567890", "39", "c:", ".TXT"});
    files.appendRecord({"B", "96-09-30 07:10", "03512", "32", "c:\\DOS", ""});
    RecFileInfo info;
    long double total = 0;
    DirFileDisp(files, 0, GridFill, info, total);
    // The second argument counts table entries, not records, so record 1 begins at RecordSize. Its
    // texts are shorter than those of record 0, which would expose any leftovers in the reused
    // row.
    DirFileDisp(files, FileTable::RecordSize, GridFill, info, total);
    EXPECT_EQ(info.InfoName, "B");
    EXPECT_EQ(info.InfoDate, "96-09-30 07:10");
    EXPECT_EQ(info.InfoSize, "---------512");
    EXPECT_EQ(info.InfoAttr, "   ");
    EXPECT_EQ(total, 1234567890 + 512);
}

TEST(DirFileDisp, TheTotalStaysExactBeyondDoublePrecision) {
    // 2^53 + 1 is the first whole number a double cannot hold.
    const FileTable files = OneFile(SizeKeyOf(9007199254740993), "32");
    RecFileInfo info;
    long double total = 0;
    DirFileDisp(files, 0, ExportFill, info, total);
    DirFileDisp(files, 0, ExportFill, info, total);
    // Rounded to a double, each size would become 2^53 and the sum 18014398509481984.
    EXPECT_EQ(total, 18014398509481986.0L);
}

}  // namespace
}  // namespace qelm
