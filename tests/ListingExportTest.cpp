/*
 * Checks the listing export from end to end. Drives are built in memory or as hand-made tables,
 * and a ScanState carries their tables and the options into the export. That runs either held,
 * where SortFile fills OutputLines that are then written, or streamed, where pieces go straight to
 * a writer; both must give the same bytes. The sort column, the attribute mask and the continue
 * flag live in the state and outlast a run, and a stopped run leaves the flag at 0, so it is set
 * to 1 again before the next export. An observer records the reported events as strings, which
 * lets one comparison check their kind, number and order.
 */
#include "listing/ListingExport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "FileSizeLimit.h"
#include "HandMadeTables.h"
#include "ListingExample.h"
#include "LocaleGuard.h"
#include "ScanFixture.h"
#include "TempFolder.h"
#include "engine/ListingPool.h"
#include "engine/TextFormat.h"
#include "engine/TotalsRollup.h"
#include "listing/ExportPaths.h"
#include "listing/FilePairs.h"
#include "platform/Failure.h"
#include "platform/SystemError.h"
#include "platform/TextFileWriter.h"
#include "testsupport/MemoryFileSystem.h"

namespace qelm {
namespace {

using testing::ExampleLines;
using testing::ListingFile;

// The separators of a Japanese locale.
const TextLocale JapaneseSeparators = {",", ":"};

// Records what an export reports; clears the continue flag at a chosen pass of a chosen sort.
class RecordingExport : public ExportObserver {
  public:
    // Keeps a reference to the state whose flag it clears, so the state must outlive the observer
    // and must be the one given to the export.
    explicit RecordingExport(ScanState& state) : state_(state) {}

    // Without this call the observer never stops an export, because the preset pass of -1 matches
    // no pass, and passes are numbered from 1.
    void stopAt(PassMode mode, std::int32_t pass) {
        stopMode_ = mode;
        stopPass_ = pass;
    }

    void CounterStarted() override { events.push_back("start"); }
    void PassEnded(PassMode mode, std::int32_t pass) override {
        // The event is stored before the flag is cleared, so the pass that asks for the stop is
        // itself in the list. With a stop at file pass 1 the list ends in "file pass 1".
        events.push_back((mode == PassMode::Counter ? "file pass " : "folder pass ") +
                         std::to_string(pass));
        if (mode == stopMode_ && pass == stopPass_) {
            state_.Run.ContinueFlag = 0;
        }
    }
    void ProgressStepped(std::int32_t by) override {
        events.push_back("step " + std::to_string(by));
    }
    // Stores the text that TotalLinesText makes of the count, so two pairs appear among the events
    // as "総行数.....  2".
    void PairsCounted(std::size_t pairs) override { events.push_back(TotalLinesText(pairs)); }

    std::vector<std::string> events;

  private:
    ScanState& state_;
    // PassMode::Progress is what the folder sort reports and PassMode::Counter what the file sort
    // reports. The mode has to match as well as the number, since both sorts count their passes
    // from 1.
    PassMode stopMode_ = PassMode::Progress;
    std::int32_t stopPass_ = -1;
};

// One file of a drive built in memory: its path below the root with "/" between the names.
struct FileSpec {
    // Only "/" separates names here, so a backslash in the path belongs to a name.
    std::string path;
    std::int64_t size = 0;
    std::uint32_t attributes = Attribute::Archive;
    // A file given without a time is listed as 80-01-01 00:00. Files that leave it out therefore
    // tie in date order and fall back to folder and name.
    LocalTime written = {};
};

// Copies the lines into strings of their own, so the result can be compared with a plain vector
// and outlives the OutputLines it came from.
std::vector<std::string> Texts(const OutputLines& lines) {
    return {lines.begin(), lines.end()};
}

// The file the streamed export of `state` writes in the order of `sortColumn` of the files
// `attributeMask` lets through, made on `pool` (none: on this thread alone).
std::string StreamedExport(ScanState& state, std::int32_t sortColumn, std::int32_t attributeMask,
                           ListingPool* pool) {
    // The options stay in the state after the call. A caller that needs other ones for its next
    // export must set them again.
    state.View.SortColumn = sortColumn;
    state.View.AttributeMask = attributeMask;
    state.Run.ContinueFlag = 1;
    RecordingExport observer(state);
    const testing::TempFolder folder;
    EXPECT_EQ(ExportListingFile(state, folder / "list.txt", observer, pool),
              ExportOutcome::Completed);
    return testing::FileBytes(folder / "list.txt");
}

// A drive c: built in memory and scanned as the display command scans it.
class Drive {
  public:
    // The listed folders are added first, in the order given, and then the files, whose missing
    // parents are made on the way. A file list alone can therefore describe a whole tree.
    Drive(const std::vector<std::string>& folders, const std::vector<FileSpec>& files) {
        for (const std::string& folder : folders) {
            makeFolder("/" + folder);
        }
        for (const FileSpec& file : files) {
            // For "DOS/EDIT.COM" the slash is at 3, which gives the parent "/DOS" and the name
            // "EDIT.COM". For a file in the root rfind gives npos, and npos + 1 wraps to 0, so the
            // substr below takes the whole path as the name.
            const std::size_t slash = file.path.rfind('/');
            const std::string parent =
                slash == std::string::npos ? "/" : makeFolder("/" + file.path.substr(0, slash));
            fileSystem_.addFile(parent, file.path.substr(slash + 1), file.size, file.attributes,
                                file.written);
        }
        testing::RecordingTree tree;
        testing::LevelHook hook;
        testing::ScanDrive(state, fileSystem_, "/", tree, hook);
        // Works on the folder table that the scan has just filled, so it has to come after the
        // scan and before the first export.
        SubDirSum(state.Result.FolderTable);
    }

    /// The export's lines for the given options, run to its end.
    std::vector<std::string> Export(std::int32_t sortColumn, std::int32_t attributeMask = 39) {
        // Sets all three inputs anew, so one drive can be exported several times in different
        // orders. A run that does not complete is reported as a test failure, but its lines are
        // still returned.
        state.View.SortColumn = sortColumn;
        state.View.AttributeMask = attributeMask;
        state.Run.ContinueFlag = 1;
        RecordingExport observer(state);
        OutputLines lines;
        EXPECT_EQ(SortFile(state, lines, observer), ExportOutcome::Completed);
        return Texts(lines);
    }

    ScanState state;

  private:
    // Makes the missing parents first by calling itself: "/A/B" leads to "/A", whose slash at 0
    // ends the recursion at the root. It returns the location it was given, so the result can
    // serve directly as a parent.
    std::string makeFolder(const std::string& location) {
        if (made_.count(location) == 0) {
            const std::size_t slash = location.rfind('/');
            const std::string parent = slash == 0 ? "/" : makeFolder(location.substr(0, slash));
            fileSystem_.addFolder(parent, location.substr(slash + 1));
            made_.insert(location);
        }
        return location;
    }

    MemoryFileSystem fileSystem_;
    // The locations already added. Without it a folder that is both listed and the parent of a
    // file, such as DOS in the example, would be added twice.
    std::set<std::string> made_;
};

// The drive behind ExampleLines. WINDOWS is given before DOS while the listing expects DOS first,
// so the order given here would not pass as name order. The object is built directly in the
// caller's variable, without a copy or move.
Drive ExampleDrive() {
    return Drive({"WINDOWS", "DOS"},
                 {{"AUTOEXEC.BAT", 512, Attribute::Archive, {1997, 6, 19, 22, 5, 0}},
                  {"DOS/EDIT.COM",
                   69886,
                   Attribute::ReadOnly | Attribute::Archive,
                   {1996, 9, 30, 7, 10, 0}}});
}

// The paths of the file lines: what stands between the last `,"` and the closing quote.
std::vector<std::string> FilePaths(const std::vector<std::string>& lines) {
    std::vector<std::string> paths;
    for (const std::string& line : lines) {
        // A file line starts with a quoted date of 14 characters, so the quote that closes it is
        // at index 15 and the next field opens at 17. Folder lines, blank lines and the closing
        // count lines do not have this pattern there. The size test comes first because compare
        // throws when its position lies beyond the end.
        if (line.size() > 16 && line.compare(15, 3, "\",\"") == 0) {
            // Searching from the end skips the date and attribute fields, which also open with a
            // quote. This needs names that do not hold a comma followed by a quote themselves.
            const std::size_t start = line.rfind(",\"") + 2;
            paths.push_back(line.substr(start, line.size() - start - 1));
        }
    }
    return paths;
}

// Name order and size order agree here, because AUTOEXEC.BAT lies in the root and also has the
// smaller size (512 against 69886). Only date order swaps the two, as 96-09-30 comes before
// 97-06-19. The separators are fixed by the guard because the total, 512 + 69886 = 70398, is
// written with a comma.
TEST(ListingExport, WritesTheExampleByteForByte) {
    const testing::LocaleGuard separators(JapaneseSeparators);
    const struct {
        std::int32_t sortColumn;
        std::vector<std::string> lines;
    } cases[] = {
        {0, ExampleLines},
        {1, testing::ExampleLinesInDateOrder()},
        {2, ExampleLines},
    };
    for (const auto& c : cases) {
        Drive drive = ExampleDrive();
        const std::vector<std::string> lines = drive.Export(c.sortColumn);
        const testing::TempFolder folder;
        WriteShiftJisTextFile(folder / "list.txt", lines);
        const std::string bytes = testing::FileBytes(folder / "list.txt");
        EXPECT_EQ(bytes, ListingFile(c.lines)) << "sort column " << c.sortColumn;
        EXPECT_EQ(StreamedExport(drive.state, c.sortColumn, 39, nullptr), ListingFile(c.lines))
            << "sort column " << c.sortColumn;
        if (c.sortColumn == 0) {
            // The nine lines come to 10 + 14 + 32 bytes for the folders and their count, 2 + 2 for
            // the blank lines, 55 + 55 for the files and 17 + 28 for the total and the file count.
            // Each figure includes CR LF, and a Japanese full-width character takes two bytes.
            EXPECT_EQ(bytes.size(), 215u);
            EXPECT_EQ(lines.size(), 9u);
        }
    }
}

// Calls SortFile directly because Drive::Export keeps its observer to itself. The order of the
// events is part of what is checked: the pair count comes after the last step and before the
// counter starts, and the file passes follow both.
TEST(ListingExport, ReportsFixedStepsPassesAndTheFilePairCount) {
    Drive drive = ExampleDrive();
    drive.state.View.SortColumn = 0;
    drive.state.View.AttributeMask = 39;
    drive.state.Run.ContinueFlag = 1;
    RecordingExport observer(drive.state);
    OutputLines lines;
    EXPECT_EQ(SortFile(drive.state, lines, observer), ExportOutcome::Completed);
    EXPECT_EQ(observer.events, (std::vector<std::string>{"step 5", "folder pass 1", "folder pass 2",
                                                         "step 5", "step 5", "総行数.....  2",
                                                         "start", "file pass 1", "file pass 2"}));
}

// The expected paths pin down the tie rules and key forms. 書類 stands before 報告 because 書 begins
// with 8F and 報 with 95 in Shift-JIS, although their UTF-8 bytes sort the other way. By digits
// alone 512 would come before 70, and the digit count turns that round. For .CPP and .C the folder
// path follows the extension: after the common C, the P of CPP is below the small c of "c:", so
// .CPP comes first, and a file without an extension comes last.
TEST(ListingExport, OrdersFilesByTheChosenColumn) {
    const struct {
        const char* what;
        std::vector<std::string> folders;
        std::vector<FileSpec> files;
        std::int32_t sortColumn;
        std::vector<std::string> paths;
    } cases[] = {
        {"name order lists the root's files first",
         {},
         {{"A/A.TXT"}, {"Z.TXT"}, {"A/B.TXT"}},
         0,
         {"c:\\Z.TXT", "c:\\A\\A.TXT", "c:\\A\\B.TXT"}},
        {"paths in plain byte order",
         {},
         {{"A_B/X"}, {"A/B/X"}, {"AB/X"}},
         0,
         {"c:\\AB\\X", "c:\\A\\B\\X", "c:\\A_B\\X"}},
        {"folders in the order of their Shift-JIS bytes, after ASCII",
         {},
         {{"報告/X"}, {"書類/X"}, {"Z/X"}, {"ｶﾀｶﾅ/X"}, {"\xc3\x89/X"}},
         0,
         {"c:\\\xc3\x89\\X", "c:\\Z\\X", "c:\\書類\\X", "c:\\報告\\X", "c:\\ｶﾀｶﾅ\\X"}},
        {"two-digit years: 2001 before 1997",
         {},
         {{"OLD", 1, Attribute::Archive, {1997, 1, 1, 0, 0, 0}},
          {"NEW", 1, Attribute::Archive, {2001, 1, 1, 0, 0, 0}}},
         1,
         {"c:\\NEW", "c:\\OLD"}},
        {"equal dates by folder, then by name",
         {},
         {{"B/X"}, {"A/Y"}, {"A/X"}, {"Z"}},
         1,
         {"c:\\Z", "c:\\A\\X", "c:\\A\\Y", "c:\\B\\X"}},
        {"sizes by digit count, then digits",
         {},
         {{"A", 99999999999},
          {"B", 9999999999},
          {"C", 1000000000},
          {"D", 0},
          {"E", 512},
          {"F", 70}},
         2,
         {"c:\\D", "c:\\F", "c:\\E", "c:\\C", "c:\\B", "c:\\A"}},
        {"extension and folder together: .CPP before .C, no extension last",
         {},
         {{"A.C"}, {"B.CPP"}, {"C"}, {"SUB/D.C"}, {"SUB/E.CPP"}},
         5,
         {"c:\\B.CPP", "c:\\SUB\\E.CPP", "c:\\A.C", "c:\\SUB\\D.C", "c:\\C"}},
    };
    for (const auto& c : cases) {
        Drive drive(c.folders, c.files);
        EXPECT_EQ(FilePaths(drive.Export(c.sortColumn)), c.paths) << c.what;
    }
}

TEST(ListingExport, ListsFoldersInPathOrder) {
    // Seven paths give eight folders, because "A/B" brings its parent A with it. The nine lines
    // taken below are those eight and their count. In bytes B (42) is below the backslash (5C),
    // which is below the underscore (5F), hence AB, A\B, A_B.
    Drive drive({"A_B", "A/B", "AB", "Z", "報告", "書類", "ｶﾀｶﾅ"}, {});
    const std::vector<std::string> lines = drive.Export(0);
    const std::vector<std::string> folderLines(lines.begin(), lines.begin() + 9);
    EXPECT_EQ(folderLines,
              (std::vector<std::string>{"\"c:\\A\"", "\"c:\\AB\"", "\"c:\\A\\B\"", "\"c:\\A_B\"",
                                        "\"c:\\Z\"", "\"c:\\書類\"", "\"c:\\報告\"", "\"c:\\ｶﾀｶﾅ\"",
                                        "\"8 個のフォールダーがあります\""}));
}

// The lines of a listing file, split at its CR LF line ends.
std::vector<std::string> FileLines(const std::string& bytes) {
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < bytes.size();) {
        // The last line must end in CR LF like the others, because the next start is reckoned from
        // the position found here.
        const std::size_t end = bytes.find("\r\n", start);
        lines.push_back(bytes.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

// The export of `state` in the order of `sortColumn`, written and read back as bytes.
std::string WrittenExport(ScanState& state, std::int32_t sortColumn) {
    state.View.SortColumn = sortColumn;
    state.View.AttributeMask = 39;
    state.Run.ContinueFlag = 1;
    RecordingExport observer(state);
    OutputLines lines;
    EXPECT_EQ(SortFile(state, lines, observer), ExportOutcome::Completed);
    const testing::TempFolder folder;
    WriteListingFile(folder / "list.txt", lines, nullptr);
    return testing::FileBytes(folder / "list.txt");
}

// The order is checked on the written bytes, not on the UTF-8 names. Eleven folders lie in the
// root and four below folder 1, and every folder, the root included, holds the same 13 files. That
// makes 15 folder lines and 16 * 13 = 208 file lines. The expected order is the same for all three
// sort columns, so files equal in date or size must fall back to folder and name.
TEST(ListingExport, WritesFolderAndFileLinesInTheByteOrderOfTheirShiftJisPaths) {
    // In the program's order, as the listing of one folder puts them.
    const std::vector<std::string> names = {
        "ABC", "CAF?", "CAF\xc3\x89", "CAFE", "ＡＢＣ", "コーヒー", "コンピュータ",
        "亜",  "書類", "報告",        "腕",   "ｶﾀｶﾅ",   "熙"};
    // The folders come in another order, as a scan's levels and listings give them. Their
    // names have forms of their own (CAF? and CAFÉ would be ordered by their own bytes).
    testing::HandMadeTables tables;
    tables.files(0, names);
    for (const std::size_t i : {8, 0, 11, 5, 12, 9, 6, 3, 10, 4, 7}) {
        const std::size_t folder = tables.folder(0, names[i]);
        tables.files(folder, names);
    }
    for (const std::size_t i : {12, 3, 8, 0}) {
        const std::size_t folder = tables.folder(1, names[i]);
        tables.files(folder, names);
    }
    const std::size_t folderCount = 15;
    const std::size_t fileCount = 16 * names.size();

    for (const std::int32_t sortColumn : {0, 1, 2}) {
        const std::vector<std::string> lines = FileLines(WrittenExport(tables.state, sortColumn));
        // Between the folder lines and the file lines stand the folder count and two blank lines,
        // and after the files come the total and the file count: 15 + 3 + 208 + 2 = 228. The
        // assertion ends the test early if this fails, because the loops below index by these
        // positions.
        ASSERT_EQ(lines.size(), folderCount + 3 + fileCount + 2);
        std::vector<std::string> folderPaths;
        for (std::size_t i = 0; i < folderCount; ++i) {
            folderPaths.push_back(lines[i].substr(1, lines[i].size() - 2));
        }
        // Each file as its folder's path and its name, split at the last backslash (no
        // character of these names ends in 0x5C).
        std::vector<std::pair<std::string, std::string>> filePaths;
        // Folder and name are compared as a pair because whole paths would sort differently. As a
        // pair, all files of "c:" come before those of "c:\ABC", while as plain text "c:\ABC\CAFE"
        // would come before the root's "c:\CAFE".
        for (std::size_t i = folderCount + 3; i < folderCount + 3 + fileCount; ++i) {
            const std::size_t start = lines[i].rfind(",\"") + 2;
            const std::string path = lines[i].substr(start, lines[i].size() - start - 1);
            const std::size_t slash = path.rfind('\\');
            filePaths.emplace_back(path.substr(0, slash), path.substr(slash + 1));
        }
        // is_sorted accepts equal neighbours, so two different names that are written with the
        // same bytes do not fail the check.
        EXPECT_TRUE(std::is_sorted(folderPaths.begin(), folderPaths.end())) << sortColumn;
        EXPECT_TRUE(std::is_sorted(filePaths.begin(), filePaths.end())) << sortColumn;
        EXPECT_EQ(folderPaths.front(), "c:\\ABC");
        EXPECT_EQ(folderPaths.back(), "c:\\\xea\xa4");  // 熙
        EXPECT_EQ(filePaths.front(), std::make_pair(std::string("c:"), std::string("ABC")));
        EXPECT_EQ(filePaths.back(),
                  std::make_pair(std::string("c:\\\xea\xa4"), std::string("\xea\xa4")));
    }
}

// Splits a file the way a CSV reader does: records end at CR LF outside quotes, fields at
// commas outside quotes, and two double quotes inside quotes stand for one.
std::vector<std::vector<std::string>> CsvRecords(const std::string& bytes) {
    std::vector<std::vector<std::string>> records;
    // A record has at least one field, so a blank line comes back as a record with a single empty
    // field. The counts in the tests rely on that.
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        // The doubled quote has to be tested before the single one. Otherwise the first quote of
        // the pair would close the field, and the text "Q""T" would lose its inner quote instead
        // of giving Q"T.
        if (quoted && c == '"' && i + 1 < bytes.size() && bytes[i + 1] == '"') {
            fields.back() += '"';
            ++i;
        } else if (c == '"') {
            quoted = !quoted;
        } else if (!quoted && c == ',') {
            fields.emplace_back();
        } else if (!quoted && c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
            // Bytes after the last CR LF are not returned as a record, so a file whose last line
            // is not closed comes out one record short.
            records.push_back(fields);
            fields.assign(1, "");
            ++i;
        } else {
            fields.back() += c;
        }
    }
    return records;
}

// The names of a Shift-JIS path, split at its backslashes; the second byte of a double-byte
// character (ソ is 83 5C) is no backslash.
std::vector<std::string> PathNames(const std::string& shiftJis) {
    std::vector<std::string> names(1);
    for (std::size_t i = 0; i < shiftJis.size(); ++i) {
        // The unsigned value is needed because plain char may be signed, and a lead byte such as
        // 0x83 would then be negative and fall outside both ranges.
        const auto c = static_cast<unsigned char>(shiftJis[i]);
        if (c == '\\') {
            names.emplace_back();
        } else if (((c >= 0x81 && c <= 0x9f) || (c >= 0xe0 && c <= 0xfc)) &&
                   i + 1 < shiftJis.size()) {
            // Takes the lead byte with the byte after it, and the i++ together with the loop's own
            // step moves past both. In 83 5C 95 5C neither 5C is therefore seen as a separator and
            // the four bytes stay one name. A lead byte at the very end is kept as a single byte.
            names.back() += shiftJis.substr(i++, 2);
        } else {
            names.back() += shiftJis[i];
        }
    }
    return names;
}

// A name could break the format with a line end, a quote or a backslash. The file is read back as
// CSV and its paths are split again, so a folder really named A\B must come out as one name, A?B,
// and remain distinct from B inside A.
TEST(ListingExport, EveryLineStaysOneRecordWhateverTheNamesHold) {
    // "A\B" is one folder in the root, "A" a folder whose subfolder is "B": both have the
    // path c:\A\B in the tables. X holds another "A\B", and that one C.
    Drive drive({"A\\B", "A/B", "Q\"T", "X/A\\B/C"}, {{"A\\B/LINE\nFEED"},
                                                      {"X/A\\B/C/F"},
                                                      {"A/B/CR\rTAB\t"},
                                                      {"Q\"T/\"QUOTED\""},
                                                      {"DEL\x7f\x01"},
                                                      {"\xc2\xa5"
                                                       "EN\\X"},
                                                      {"ソ表"}});
    const std::string bytes = WrittenExport(drive.state, 0);
    const std::vector<std::vector<std::string>> records = CsvRecords(bytes);
    using Names = std::vector<std::string>;
    const std::vector<Names> folders = {
        {"c:", "A"}, {"c:", "A?B"},      {"c:", "A", "B"},       {"c:", "Q\"T"},
        {"c:", "X"}, {"c:", "X", "A?B"}, {"c:", "X", "A?B", "C"}};
    const std::vector<Names> files = {{"c:", "DEL??"},
                                      {"c:", "?EN?X"},
                                      {"c:", "\x83\x5c\x95\x5c"},
                                      {"c:", "A?B", "LINE?FEED"},
                                      {"c:", "A", "B", "CR?TAB?"},
                                      {"c:", "Q\"T", "\"QUOTED\""},
                                      {"c:", "X", "A?B", "C", "F"}};
    ASSERT_EQ(records.size(), folders.size() + 3 + files.size() + 2) << bytes;
    for (std::size_t i = 0; i < folders.size(); ++i) {
        // A folder line has one field and a file line four. A stray quote or comma from a name
        // would change the count, and the assertion stops before a missing field is read.
        ASSERT_EQ(records[i].size(), 1u) << i;
        EXPECT_EQ(PathNames(records[i][0]), folders[i]) << i;
    }
    for (std::size_t i = 0; i < files.size(); ++i) {
        const std::vector<std::string>& record = records[folders.size() + 3 + i];
        ASSERT_EQ(record.size(), 4u) << i;
        EXPECT_EQ(PathNames(record[3]), files[i]) << i;
    }
}

// A name made only of characters that code page 932 writes as nothing (tag characters) is
// written as "?": as a folder, as a folder on the way to others and as a file; a name with
// more in it keeps what it has.
TEST(ListingExport, ANameThatConvertsToNothingIsWrittenAsAQuestionMark) {
    // Two characters of four UTF-8 bytes each, U+E0001 and U+E007F.
    const std::string tags = "\xf3\xa0\x80\x81\xf3\xa0\x81\xbf";
    Drive drive({tags + "/SUB"}, {{tags + "/F"}, {tags}, {"A" + tags}});
    const std::vector<std::vector<std::string>> records = CsvRecords(WrittenExport(drive.state, 0));
    using Names = std::vector<std::string>;
    std::vector<Names> folders;
    std::vector<Names> files;
    for (const std::vector<std::string>& record : records) {
        // The blank lines and the folder and file counts also have a single field, so the start of
        // the text tells a folder line from them. Both lists are sorted afterwards, so this test
        // makes no claim about order.
        if (record.size() == 1 && record[0].starts_with("c:")) {
            folders.push_back(PathNames(record[0]));
        } else if (record.size() == 4) {
            files.push_back(PathNames(record[3]));
        }
    }
    std::sort(folders.begin(), folders.end());
    std::sort(files.begin(), files.end());
    EXPECT_EQ(folders, (std::vector<Names>{{"c:", "?"}, {"c:", "?", "SUB"}}));
    EXPECT_EQ(files, (std::vector<Names>{{"c:", "?"}, {"c:", "?", "F"}, {"c:", "A"}}));
}

// The function works on UTF-8 before the conversion to Shift-JIS, so "A" followed by a tag
// character is kept unchanged here and loses the tag only when the file is written. An incomplete
// sequence stays as it is, but a backslash right after one is still replaced. The name with a null
// inside gives its length of 8 explicitly, since a plain literal would end at the null.
TEST(AppendExportName, RewritesOnlyWhatWouldBreakALine) {
    const struct {
        std::string name;
        std::string written;
    } cases[] = {
        {"PLAIN.TXT", "PLAIN.TXT"},
        {"日本語 ｶﾅ~", "日本語 ｶﾅ~"},
        {"A\\B", "A?B"},
        {"\"Q\"", "\"\"Q\"\""},
        {std::string("N\0L\n\r\t\x1f\x7f", 8), "N?L?????"},
        {"\xc2\xa5", "?"},
        {"\xc2", "\xc2"},
        {"\xe6\x97\\", "\xe6\x97?"},
        {" \x20", "  "},
        // Tag characters, which code page 932 writes as nothing: alone, and beside a letter.
        {"\xf3\xa0\x80\x81\xf3\xa0\x81\xbf", "?"},
        {"A\xf3\xa0\x80\x81", "A\xf3\xa0\x80\x81"},
        {"\xf3\xa0\x80\x81\\", "\xf3\xa0\x80\x81?"},
    };
    for (const auto& c : cases) {
        // Starting from "c:\" shows that the name is appended and that a backslash already in the
        // text is left alone.
        std::string out = "c:\\";
        AppendExportName(out, c.name);
        EXPECT_EQ(out, "c:\\" + c.written) << c.name;
    }
}

// With the extension alone as the key, an empty extension sorts first and "C" before "CPP". For
// the same three files the export in column 5 gives B.CPP, A.C, C.
TEST(ViewFilePairs, ExtensionAloneGivesTheOppositeOrderOfTheExport) {
    Drive drive({}, {{"A.C"}, {"B.CPP"}, {"C"}});
    const FileTable& files = drive.state.Result.FileTable;
    KeyTexts keys;
    PairList pairs = ViewFilePairs(files, 0, files.entryCount(), 39, 5, keys);
    SortPairs(pairs);
    std::vector<std::string> names;
    for (const Pair& pair : pairs) {
        // A pair made for the view is numbered by entry, and a record takes up RecordSize entries,
        // so the division leads back to the record.
        names.emplace_back(files.field(pair.number / FileTable::RecordSize, FileField::FileName));
    }
    EXPECT_EQ(names, (std::vector<std::string>{"C", "A.C", "B.CPP"}));
}

TEST(ViewFilePairs, KeepsTheFolderRangeAndTheFilterAndNumbersByEntryIndex) {
    Drive drive({}, {{"A/X", 1, Attribute::Hidden}, {"A/Y", 2}, {"B/Z", 3}, {"R", 4}});
    const FolderTable& folders = drive.state.Result.FolderTable;
    const std::size_t a = 1;
    ASSERT_EQ(folders.field(a, FolderField::Path), "c:\\A");
    // The folder table holds the range as text, and it counts entries just as the pair numbers do.
    // That is why both values go to ViewFilePairs without conversion.
    const std::size_t first = std::stoul(std::string(folders.field(a, FolderField::FirstFile)));
    const std::size_t end = std::stoul(std::string(folders.field(a, FolderField::EndFile)));
    KeyTexts keys;
    const PairList pairs = ViewFilePairs(drive.state.Result.FileTable, first, end, 32, 2, keys);
    ASSERT_EQ(pairs.size(), 1u);
    // The size key is the number of digits in two places followed by the digits: size 2 has one
    // digit, so "01" and "2". X is hidden and left out by mask 32, while Z and R lie outside the
    // folder's range. Y is the second file of A, hence one RecordSize past the first.
    EXPECT_EQ(pairs[0].key.head, "012");
    EXPECT_EQ(pairs[0].number, first + FileTable::RecordSize);
}

// The filter acts on the file lines, the total and the file count, but not on the folders: with
// mask 0 the folder DOS is still listed. The archive attribute has no letter in the listing, while
// S, H and R each have a fixed place. In the last case mask 1 leaves only the read-only file of
// 4,000,000,000 bytes, which is more than a signed 32-bit number can hold.
TEST(ListingExport, EdgeCasesOfCountsAndTotals) {
    const testing::LocaleGuard separators(JapaneseSeparators);
    const struct {
        const char* what;
        std::vector<std::string> folders;
        std::vector<FileSpec> files;
        std::int32_t mask;
        std::vector<std::string> lines;
    } cases[] = {
        {"no file passes the filter",
         {"DOS"},
         {{"DOS/A", 10}, {"B", 20}},
         0,
         {"\"c:\\DOS\"", "\"1 個のフォールダーがあります\"", "", "", "\"0 バイト\"",
          "\"0 個のファイルがあります\""}},
        {"only archive files and the system bit asked",
         {},
         {{"A", 10}},
         4,
         {"\"0 個のフォールダーがあります\"", "", "", "\"0 バイト\"",
          "\"0 個のファイルがあります\""}},
        {"a drive without folders",
         {},
         {{"A", 1234, Attribute::System | Attribute::Hidden, {2001, 2, 3, 4, 5, 0}}},
         39,
         {"\"0 個のフォールダーがあります\"", "", "",
          "\"01-02-03 04:05\",\"SH \",        1234,\"c:\\A\"", "\"1,234 バイト\"",
          "\"1 個のファイルがあります\""}},
        {"only empty files",
         {},
         {{"A", 0}, {"B", 0}},
         39,
         {"\"0 個のフォールダーがあります\"", "", "",
          "\"80-01-01 00:00\",\"   \",           0,\"c:\\A\"",
          "\"80-01-01 00:00\",\"   \",           0,\"c:\\B\"", "\"0 バイト\"",
          "\"2 個のファイルがあります\""}},
        {"a total beyond 32 bits",
         {},
         {{"A", 3000000000}, {"B", 4000000000, Attribute::ReadOnly}},
         1,
         {"\"0 個のフォールダーがあります\"", "", "",
          "\"80-01-01 00:00\",\"  R\",  4000000000,\"c:\\B\"", "\"4,000,000,000 バイト\"",
          "\"1 個のファイルがあります\""}},
    };
    for (const auto& c : cases) {
        Drive drive(c.folders, c.files);
        EXPECT_EQ(drive.Export(0, c.mask), c.lines) << c.what;
    }
}

// Every name of a file of several names has its line; when hard links count once, the total
// and the count take the file at its first name alone.
TEST(ListingExport, ListsEveryNameAndCountsAFileOfSeveralNamesOnceWhenAsked) {
    // Built without Drive because the entries need a link count and a file id. Both names carry
    // the same id and two links, which makes them one file of 1000 bytes.
    const testing::LocaleGuard separators(JapaneseSeparators);
    MemoryFileSystem fs;
    for (const char* folder : {"A", "B"}) {
        MemoryFileSystem::Entry name{"X", Attribute::Archive, 1000, {}, {}};
        name.links = 2;
        name.fileId = {3, 3};
        fs.addEntry(fs.addFolder("/", folder), name);
    }
    fs.addFile("/", "C", 5);
    for (const bool once : {true, false}) {
        ScanState state;
        // The choice has to be in the state before the scan and the roll-up run on it, so each
        // round starts with a fresh state.
        state.Run.Choices.linksOnce = once;
        testing::RecordingTree tree;
        testing::LevelHook hook;
        testing::ScanDrive(state, fs, "/", tree, hook);
        RollUpScan(state);
        state.View.AttributeMask = 39;
        state.Run.ContinueFlag = 1;
        RecordingExport observer(state);
        OutputLines lines;
        ASSERT_EQ(SortFile(state, lines, observer), ExportOutcome::Completed);
        const std::vector<std::string> texts = Texts(lines);
        EXPECT_EQ(FilePaths(texts), (std::vector<std::string>{"c:\\C", "c:\\A\\X", "c:\\B\\X"}));
        ASSERT_GE(texts.size(), 2U);
        // With links counted once the total is 1000 + 5 for two files, and otherwise 1000 + 1000 +
        // 5 for three. The path check above is the same for both rounds, since the choice does not
        // remove a line.
        EXPECT_EQ(texts[texts.size() - 2], once ? "\"1,005 バイト\"" : "\"2,005 バイト\"");
        EXPECT_EQ(texts.back(),
                  once ? "\"2 個のファイルがあります\"" : "\"3 個のファイルがあります\"");
    }
}

TEST(ListingExport, AStopDuringTheFolderSortBuildsNoFilePairs) {
    Drive drive({"A", "B", "C"}, {{"A/X"}, {"Y"}});
    drive.state.Run.ContinueFlag = 1;
    RecordingExport observer(drive.state);
    observer.stopAt(PassMode::Progress, 2);
    OutputLines lines;
    EXPECT_EQ(SortFile(drive.state, lines, observer), ExportOutcome::Stopped);
    // The count reported after the stop is 3, the number of folder pairs and not of the two files.
    // The two later steps are absent as well, but the counter start is still reported.
    EXPECT_EQ(observer.events, (std::vector<std::string>{"step 5", "folder pass 1", "folder pass 2",
                                                         "総行数.....  3", "start"}));
    for (const std::string_view line : lines) {
        EXPECT_EQ(line.find("c:\\"), std::string::npos) << line;
    }
}

TEST(ListingExport, AStopDuringTheFileSortEndsAfterThatPass) {
    Drive drive({"A"}, {{"A/X"}, {"Y"}, {"Z"}});
    drive.state.View.AttributeMask = 39;
    drive.state.Run.ContinueFlag = 1;
    RecordingExport observer(drive.state);
    observer.stopAt(PassMode::Counter, 1);
    OutputLines lines;
    EXPECT_EQ(SortFile(drive.state, lines, observer), ExportOutcome::Stopped);
    // A drive with a single folder reports no folder passes, so the three steps follow one another
    // directly. The stop comes after the pairs were counted, and still no file line is put out.
    EXPECT_EQ(observer.events,
              (std::vector<std::string>{"step 5", "step 5", "step 5", "総行数.....  3", "start",
                                        "file pass 1"}));
    EXPECT_TRUE(FilePaths(Texts(lines)).empty());
}

// A drive as a scan leaves it, large enough that the export's pieces and sorts are cut into
// parts on a pool: 1,500 folders over four levels, a folder of 100,000 files, names of every
// kind (Japanese, not UTF-8, characters code page 932 cannot hold or only beyond its plane,
// backslashes, quotes, control characters), sizes from 0 to beyond 32 bits, dates over two
// centuries and every attribute.
class GeneratedDrive {
  public:
    GeneratedDrive() {
        // The fixed seed gives the same drive in each run of one build. Another standard library
        // may draw other numbers, so the tests compare exports of the drive with each other and
        // not with stored text.
        std::mt19937 random(8);
        // Gives an index from 0 to count - 1, so the count must not be 0.
        const auto pick = [&](std::size_t count) {
            return std::uniform_int_distribution<std::size_t>(0, count - 1)(random);
        };
        std::vector<std::string> folders = {"/"};
        for (std::size_t i = 0; i < 1500; ++i) {
            // Parents are drawn from the first 400 locations at most, the root being the first.
            // Later folders thus get no subfolders, and the tree stays shallow while it grows
            // wide.
            const std::string parent = folders[pick(std::min<std::size_t>(folders.size(), 400))];
            folders.push_back(fileSystem_.addFolder(parent, nameOf(pick, i)));
        }
        for (std::size_t i = 0; i < 40000; ++i) {
            addFile(folders[pick(folders.size())], pick, i);
        }
        // Added after the scattered files and not put into the list of folders, so it receives
        // exactly the 100,000 files below.
        const std::string big = fileSystem_.addFolder("/", "BIG");
        for (std::size_t i = 0; i < 100000; ++i) {
            addFile(big, pick, i);
        }
        testing::RecordingTree tree;
        testing::LevelHook hook;
        testing::ScanDrive(state, fileSystem_, "/", tree, hook);
        SubDirSum(state.Result.FolderTable);
    }

    /// The lines of an export in the order of `sortColumn` of the files `attributeMask` lets
    /// through, made on `pool` (none: on this thread alone), run to its end.
    OutputLines Export(std::int32_t sortColumn, std::int32_t attributeMask, ListingPool* pool) {
        state.View.SortColumn = sortColumn;
        state.View.AttributeMask = attributeMask;
        state.Run.ContinueFlag = 1;
        RecordingExport observer(state);
        OutputLines lines;
        EXPECT_EQ(SortFile(state, lines, observer, pool), ExportOutcome::Completed);
        return lines;
    }

    ScanState state;

  private:
    template <typename Pick>
    std::string nameOf(Pick& pick, std::size_t i) {
        // Three times out of four the index is appended to the name. It goes behind the extension,
        // so "Report.TXT" becomes "Report.TXT_7" and the extensions differ too.
        static const char* const names[] = {
            "readme", "Report.TXT",  "報告書.doc", "ｶﾀｶﾅ.TXT", "\xff\xfe.bin", "a\\b",  "q\"t",
            "tab\tx", "caf\xc3\xa9", "①②.txt",     "😀.png",    "x.C",          "y.CPP", "\xc2\xa5"};
        // Some names appear many times in a folder's siblings, so that keys are often equal.
        return std::string(names[pick(std::size(names))]) +
               (pick(4) == 0 ? "" : "_" + std::to_string(i));
    }

    template <typename Pick>
    void addFile(const std::string& folder, Pick& pick, std::size_t i) {
        static const std::int64_t sizes[] = {0, 1, 512, 69886, 1234567890, 3000000000, 99999999999};
        static const std::uint32_t attributes[] = {
            Attribute::Archive,
            Attribute::ReadOnly | Attribute::Archive,
            Attribute::Hidden,
            Attribute::System,
            0,
            Attribute::System | Attribute::Hidden | Attribute::ReadOnly};
        // Days stop at 28 so that the date exists in each month. Minutes take only the values 0 to
        // 2, which makes equal dates more frequent, and the years from 1980 to 2029 cover both
        // sides of the two-digit turn.
        const LocalTime written = {
            1980 + static_cast<int>(pick(50)), 1 + static_cast<int>(pick(12)),
            1 + static_cast<int>(pick(28)),    static_cast<int>(pick(24)),
            static_cast<int>(pick(3)),         0};
        fileSystem_.addFile(folder, nameOf(pick, i), sizes[pick(std::size(sizes))],
                            attributes[pick(std::size(attributes))], written);
    }

    MemoryFileSystem fileSystem_;
};

// In name order the export sorts a pair for each folder's run of files; taken run by run they
// give the order of a pair for each file, sorted, whatever the filter leaves out of a run.
TEST(ExportFolderRuns, GiveTheOrderOfThePairsOfEveryFileInNameOrder) {
    GeneratedDrive drive;
    const FileTable& files = drive.state.Result.FileTable;
    for (const std::int32_t mask : {39, 32, 6, 1, 0}) {
        PairList pairs;
        KeyTexts keys;
        ExportFilePairs(files, mask, 0, pairs, keys);
        SortPairs(pairs);
        std::vector<std::size_t> expected;
        // Pairs of the export are numbered by record and not by entry as in the view, so they can
        // be compared with the record index f below.
        for (const Pair& pair : pairs) {
            expected.push_back(pair.number);
        }
        std::vector<RecordRun> runs;
        std::size_t passing = 0;
        KeyTexts runKeys;
        PairList runPairs = ExportFolderRuns(files, mask, runKeys, runs, passing);
        EXPECT_EQ(passing, expected.size()) << mask;
        EXPECT_EQ(runPairs.size(), runs.size()) << mask;
        if (mask == 39) {
            // The runs are worth having only if they are far fewer than the files. This is asked
            // for the widest mask alone, as with mask 0 there may be no file at all and the strict
            // comparison would fail.
            EXPECT_LT(runPairs.size() * 20, passing);
        }
        SortPairs(runPairs);
        std::vector<std::size_t> records;
        for (const Pair& pair : runPairs) {
            // The number of a run's pair is its index in `runs`, which still holds after the sort.
            // A run spans records that the filter rejects too, so the filter is applied again
            // here.
            for (std::size_t f = runs[pair.number].first; f < runs[pair.number].end; ++f) {
                if (PassesAttributeFilter(files.attributes(f), mask)) {
                    records.push_back(f);
                }
            }
        }
        EXPECT_TRUE(records == expected) << mask;
    }
}

TEST(ListingExport, OnAPoolWritesTheFileOfOneThreadByteForByte) {
    const testing::LocaleGuard separators(JapaneseSeparators);
    GeneratedDrive drive;
    // Makes sure the drive is large enough to be cut into parts, without which the comparison with
    // the pool would show nothing.
    ASSERT_GT(drive.state.Result.FileTable.recordCount(), 140000u);
    ListingPool one(1);
    ListingPool many(ListingPool::DefaultThreads());
    const struct {
        std::int32_t sortColumn;
        std::int32_t attributeMask;
    } cases[] = {{0, 39}, {1, 39}, {2, 39}, {5, 39}, {0, 6}, {2, 1},
                 {5, 32}, {1, 0},  {1, 6},  {5, 1},  {2, 36}};
    for (const auto& c : cases) {
        const OutputLines alone = drive.Export(c.sortColumn, c.attributeMask, nullptr);
        for (ListingPool* pool : {&one, &many}) {
            // `alone`, made without a pool, is the reference. A pool of one thread and one of the
            // default size must both reproduce it line by line.
            EXPECT_TRUE(drive.Export(c.sortColumn, c.attributeMask, pool) == alone)
                << "order " << c.sortColumn << ", mask " << c.attributeMask << ", "
                << pool->threads() << " threads";
        }
        const testing::TempFolder folder;
        WriteShiftJisTextFile(folder / "alone.txt", Texts(alone));
        if (c.attributeMask == 39) {
            WriteListingFile(folder / "pool.txt", alone, &many);
            EXPECT_TRUE(testing::FileBytes(folder / "pool.txt") ==
                        testing::FileBytes(folder / "alone.txt"))
                << "order " << c.sortColumn;
        }
        // Streamed, the same bytes.
        for (ListingPool* pool : {static_cast<ListingPool*>(nullptr), &one, &many}) {
            // The first round has no pool, which is why the thread count in the message comes from
            // ParallelThreads and not from the pool itself.
            EXPECT_TRUE(StreamedExport(drive.state, c.sortColumn, c.attributeMask, pool) ==
                        testing::FileBytes(folder / "alone.txt"))
                << "order " << c.sortColumn << ", mask " << c.attributeMask << ", "
                << ParallelThreads(pool) << " threads, streamed";
        }
    }
}

TEST(ListingExport, OnAPoolAStopInEitherSortEndsAsOnOneThread) {
    GeneratedDrive drive;
    ListingPool pool(ListingPool::DefaultThreads());
    // The root has no pair in the folder sort, hence one less than the records. A stop at this
    // number falls on the last folder pass and must still end the export as stopped.
    const std::size_t folderPairs = drive.state.Result.FolderTable.recordCount() - 1;
    const struct {
        PassMode mode;
        std::int32_t pass;
    } cases[] = {{PassMode::Progress, 1},
                 {PassMode::Progress, static_cast<std::int32_t>(folderPairs)},
                 {PassMode::Counter, 1},
                 {PassMode::Counter, 77777}};
    for (const auto& c : cases) {
        // Slot 0 takes the run without a pool and slot 1 the run on the pool. Both must report the
        // same events and leave the same lines, even for a stop deep inside the file sort.
        std::vector<std::string> events[2];
        OutputLines lines[2];
        for (int run = 0; run < 2; ++run) {
            drive.state.View.SortColumn = 2;
            drive.state.View.AttributeMask = 39;
            drive.state.Run.ContinueFlag = 1;
            RecordingExport observer(drive.state);
            observer.stopAt(c.mode, c.pass);
            EXPECT_EQ(SortFile(drive.state, lines[run], observer, run == 0 ? nullptr : &pool),
                      ExportOutcome::Stopped);
            events[run] = std::move(observer.events);
        }
        EXPECT_EQ(events[1].size(), events[0].size()) << c.pass;
        EXPECT_TRUE(events[1] == events[0]) << c.pass;
        EXPECT_EQ(lines[1], lines[0]) << c.pass;
    }
}

// The streamed export gives its file in pieces of at most a few thousand lines, in order, each
// as soon as it is made: never the whole listing at once.
TEST(ExportListing, GivesTheFileInPiecesOfAFewThousandLines) {
    const testing::LocaleGuard separators(JapaneseSeparators);
    GeneratedDrive drive;
    ListingPool pool(ListingPool::DefaultThreads());
    const OutputLines whole = drive.Export(2, 39, &pool);
    std::string expected;
    for (const std::string_view line : whole) {
        AppendTextLine(expected, line);
    }
    std::string joined;
    std::size_t pieces = 0;
    std::size_t longest = 0;  // in lines
    // Only the flag is set here. The column 2 and the mask 39 are still in the state from the
    // export above, and `expected` matches the streamed file only because of that.
    drive.state.Run.ContinueFlag = 1;
    RecordingExport observer(drive.state);
    EXPECT_EQ(
        ExportListing(drive.state, observer, &pool,
                      [&](const TextPieces& next) {
                          // An empty piece marks the end. Each piece is counted and copied into
                          // `joined` before the next one is asked for.
                          for (std::string_view piece = next(); !piece.empty(); piece = next()) {
                              std::size_t lines = 0;
                              for (std::size_t at = piece.find("\r\n");
                                   at != std::string_view::npos; at = piece.find("\r\n", at + 2)) {
                                  ++lines;
                              }
                              longest = std::max(longest, lines);
                              joined += piece;
                              ++pieces;
                          }
                      }),
        ExportOutcome::Completed);
    EXPECT_TRUE(joined == expected);
    // With more than 140,000 lines this asks for at least 34 pieces, so a writer handed the whole
    // listing at once would fail both this check and the next.
    EXPECT_GE(pieces, whole.size() / 4096);
    EXPECT_LE(longest, 4096u);
}

// A stop in either sort writes nothing: the writer is never asked, the file of that name keeps
// what it holds and nothing is left beside it; the export reports as SortFile does.
TEST(ExportListing, AStopInEitherSortWritesNothing) {
    GeneratedDrive drive;
    ListingPool pool(4);
    const struct {
        PassMode mode;
        std::int32_t pass;
    } cases[] = {{PassMode::Progress, 1}, {PassMode::Counter, 1}, {PassMode::Counter, 77777}};
    for (const auto& c : cases) {
        drive.state.View.SortColumn = 1;
        drive.state.View.AttributeMask = 39;
        drive.state.Run.ContinueFlag = 1;
        RecordingExport held(drive.state);
        held.stopAt(c.mode, c.pass);
        OutputLines lines;
        ASSERT_EQ(SortFile(drive.state, lines, held, &pool), ExportOutcome::Stopped);

        // The stopped run before left the flag at 0. Unless it is set again, this export would not
        // start from the same state and its events could not be compared.
        drive.state.Run.ContinueFlag = 1;
        RecordingExport streamed(drive.state);
        streamed.stopAt(c.mode, c.pass);
        bool written = false;
        EXPECT_EQ(
            ExportListing(drive.state, streamed, &pool, [&](const TextPieces&) { written = true; }),
            ExportOutcome::Stopped);
        EXPECT_FALSE(written) << c.pass;
        EXPECT_TRUE(streamed.events == held.events) << c.pass;

        const testing::TempFolder folder;
        testing::PutFile(folder / "list.txt", "old\r\n");
        drive.state.Run.ContinueFlag = 1;
        RecordingExport toFile(drive.state);
        toFile.stopAt(c.mode, c.pass);
        EXPECT_EQ(ExportListingFile(drive.state, folder / "list.txt", toFile, &pool),
                  ExportOutcome::Stopped);
        // The old text shows that the target was not replaced, and the folder's single name that
        // no partial file was left beside it.
        EXPECT_EQ(testing::FileBytes(folder / "list.txt"), "old\r\n") << c.pass;
        EXPECT_EQ(testing::FolderNames(folder.path()), std::vector<std::string>{"list.txt"});
    }
}

// A write that fails part way (the disk full, or any other failure of the writer) ends the
// export with that failure: the file of that name keeps what it holds, nothing is left beside
// it, and the pool is free for the next export.
TEST(ExportListing, AWriteThatFailsPartWayEndsTheExportAndLeavesTheOldFile) {
    GeneratedDrive drive;
    ListingPool pool(ListingPool::DefaultThreads());
    drive.state.View.SortColumn = 0;
    drive.state.View.AttributeMask = 39;
    for (const bool diskFull : {true, false}) {
        const testing::TempFolder folder;
        const std::string target = folder / "list.txt";
        testing::PutFile(target, "old\r\n");
        drive.state.Run.ContinueFlag = 1;
        RecordingExport observer(drive.state);
        if (diskFull) {
            // Caps files at 1,048,576 bytes, which the listing exceeds. The limit ends with this
            // block, before the later export writes its complete file.
            const testing::FileSizeLimit limit(1 << 20);
            try {
                ExportListingFile(drive.state, target, observer, &pool);
                ADD_FAILURE() << "written past the limit";
            } catch (const Failure& failure) {
                // The message names the target the caller asked for and carries the system's text
                // for EFBIG, the error for a file grown beyond its limit.
                EXPECT_EQ(std::string(failure.what()),
                          "ﾌｧｲﾙ " + target + " を作成できません\n" + SystemErrorText(EFBIG));
            }
        } else {
            std::size_t taken = 0;
            EXPECT_THROW(ExportListing(drive.state, observer, &pool,
                                       [&](const TextPieces& next) {
                                           WriteTextFileBytes(target, [&] {
                                               // The fifth request throws, so four pieces have been
                                               // handed over by then. The exception has to come out
                                               // through both the file writer and the export
                                               // unchanged in type.
                                               if (++taken == 5) {
                                                   throw std::runtime_error("no more");
                                               }
                                               return next();
                                           });
                                       }),
                         std::runtime_error);
        }
        EXPECT_EQ(testing::FileBytes(target), "old\r\n") << diskFull;
        EXPECT_EQ(testing::FolderNames(folder.path()), std::vector<std::string>{"list.txt"});
    }
    // Uses the same state and pool again, so a failed export that left the pool busy or broken
    // would show here.
    EXPECT_FALSE(StreamedExport(drive.state, 0, 39, &pool).empty());
}

TEST(WriteListingFile, WritesWhatWriteShiftJisTextFileWrites) {
    // Lines of every kind, several megabytes of them, so that the file is given in pieces.
    std::vector<std::string> lines;
    const char* const kinds[] = {"", "\"c:\\DOS\"", "日本語①", "ｶﾀｶﾅ", "caf\xc3\xa9 \xff", "😀"};
    for (std::size_t i = 0; i < 300000; ++i) {
        lines.push_back(std::string(kinds[i % std::size(kinds)]) + std::to_string(i));
    }
    // Besides the long list there is a file without lines, one with a single empty line, which
    // must still give its CR LF, and one with a single short line.
    const std::vector<std::vector<std::string>> cases = {lines, {}, {""}, {"x"}};
    ListingPool pool(4);
    for (const auto& c : cases) {
        const testing::TempFolder folder;
        WriteShiftJisTextFile(folder / "expected.txt", c);
        OutputLines output;
        for (const std::string& line : c) {
            output.push_back(line);
        }
        for (ListingPool* p : {static_cast<ListingPool*>(nullptr), &pool}) {
            // The second round writes over the file of the first, so replacing an existing listing
            // is covered as well.
            WriteListingFile(folder / "list.txt", output, p);
            EXPECT_TRUE(testing::FileBytes(folder / "list.txt") ==
                        testing::FileBytes(folder / "expected.txt"))
                << c.size() << " lines";
        }
    }
}

}  // namespace
}  // namespace qelm
