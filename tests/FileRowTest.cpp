/*
 * Checks how DirFileDisp turns one table record into the texts of a list row and adds its size to
 * a running total. Each test appends records to a table, calls the function with an entry index
 * and a fill, and reads the row and the total it was handed.
 */
#include "listing/FileRow.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/TextFormat.h"

namespace qelm {
namespace {

// 1997-06-19 22:05 as a packed DOS date and time.
constexpr std::int32_t Y1997 = 584298656;

FileTable OneFile(std::int64_t size, std::uint32_t attr, std::string_view name = "A.TXT") {
    FileTable files;
    files.appendRecord({name, Y1997, size, attr, "c:"});
    return files;
}

TEST(DirFileDisp, SizeFilledToTwelveCharactersAndAttributeLetters) {
    const struct {
        std::int64_t size;
        std::uint32_t attr;
        // The fill pads on the left up to twelve characters, so 512 gets nine of them. A longer
        // number such as 1234567890123 is kept whole, and the sign of -1294967296 counts as a
        // character, which leaves room for one hyphen of fill before it.
        std::string_view fill;
        const char* sizeText;
        // Each letter has a fixed place: bit 4 gives S, bit 2 gives H and bit 1 gives R, with a
        // space where the bit is clear. Bit 32 shows nothing, so 39 and 7 look alike.
        const char* letters;
        long double added;
    } cases[] = {
        {0, 32, GridFill, "-----------0", "   ", 0},
        {512, 33, GridFill, "---------512", "  R", 512},
        {69886, 6, GridFill, "-------69886", "SH ", 69886},
        {1234567890, 7, GridFill, "--1234567890", "SHR", 1234567890},
        {512, 32, ExportFill, "         512", "   ", 512},
        {0, 39, ExportFill, "           0", "SHR", 0},
        {12345678901, 3, GridFill, "-12345678901", " HR", 12345678901},
        {123456789012, 4, GridFill, "123456789012", "S  ", 123456789012},
        {1234567890123, 1, ExportFill, "1234567890123", "  R", 1234567890123},
        {-1294967296, 32, GridFill, "--1294967296", "   ", -1294967296},
    };
    for (const auto& c : cases) {
        const FileTable files = OneFile(c.size, c.attr);
        RecFileInfo info;
        // Starting at 10 shows that the size is added to the total and does not replace it.
        long double total = 10;
        DirFileDisp(files, 0, c.fill, info, total);
        EXPECT_EQ(info.InfoName, "A.TXT");
        EXPECT_EQ(info.InfoDate, "97-06-19 22:05");
        EXPECT_EQ(info.InfoSize, c.sizeText) << c.size;
        EXPECT_EQ(info.InfoAttr, c.letters) << c.attr;
        EXPECT_EQ(total, 10 + c.added) << c.size;
    }
}

TEST(DirFileDisp, ReadsTheRecordAtItsEntryIndexAndOverwritesTheWholeRow) {
    FileTable files;
    files.appendRecord(
        {"LONGER-NAME.TXT", PackDosDateTime({2001, 2, 3, 4, 5, 0}), 1234567890, 39, "c:"});
    files.appendRecord({"B", PackDosDateTime({1996, 9, 30, 7, 10, 0}), 512, 32, "c:\\DOS"});
    // The row is used twice on purpose: nothing of the longer first name, or of its letters SHR,
    // may remain after the second call.
    RecFileInfo info;
    long double total = 0;
    DirFileDisp(files, 0, GridFill, info, total);
    // The index counts entries, not records: record 1 begins at 1 * RecordSize.
    DirFileDisp(files, FileTable::RecordSize, GridFill, info, total);
    EXPECT_EQ(info.InfoName, "B");
    EXPECT_EQ(info.InfoDate, "96-09-30 07:10");
    EXPECT_EQ(info.InfoSize, "---------512");
    EXPECT_EQ(info.InfoAttr, "   ");
    EXPECT_EQ(total, 1234567890 + 512);
}

TEST(DirFileDisp, ShowsTheNameUpperCasedAsTheTablesCompareIt) {
    // The two bytes c3 a9 are a lower-case letter in UTF-8 and must come through unchanged, as
    // only ASCII letters are raised.
    const FileTable files = OneFile(5, 32, "Read Me.\xc3\xa9t\xc3\xa9.txt");
    RecFileInfo info;
    long double total = 0;
    DirFileDisp(files, 0, GridFill, info, total);
    EXPECT_EQ(info.InfoName, "READ ME.\xc3\xa9T\xc3\xa9.TXT");
}

TEST(DirFileDisp, TheTotalStaysExactBeyondDoublePrecision) {
    // 2^53 + 1 is the first whole number a double cannot hold.
    const FileTable files = OneFile(9007199254740993, 32);
    RecFileInfo info;
    long double total = 0;
    DirFileDisp(files, 0, ExportFill, info, total);
    // Adding the size twice makes 18014398509481986; a size rounded to a double would give
    // 18014398509481984.
    DirFileDisp(files, 0, ExportFill, info, total);
    EXPECT_EQ(total, 18014398509481986.0L);
}

}  // namespace
}  // namespace qelm
