#include "listing/ListingExport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "ListingExample.h"
#include "ScanFixture.h"
#include "TempFolder.h"
#include "engine/TextFormat.h"
#include "engine/TotalsRollup.h"
#include "listing/FilePairs.h"
#include "platform/MemoryFileSystem.h"
#include "platform/TextFileWriter.h"

namespace qelm {
namespace {

using testing::ExampleLines;
using testing::ListingFile;

// Keeps the separators of a Japanese locale for the test and puts the earlier ones back.
class JapaneseSeparators {
  public:
    JapaneseSeparators() : saved_(CurrentTextLocale()) { SetTextLocale({",", ":"}); }
    ~JapaneseSeparators() { SetTextLocale(saved_); }

  private:
    TextLocale saved_;
};

// Records what an export reports; clears the continue flag at a chosen pass of a chosen sort.
class RecordingExport : public ExportObserver {
  public:
    explicit RecordingExport(ScanState& state) : state_(state) {}

    void stopAt(PassMode mode, std::int32_t pass) {
        stopMode_ = mode;
        stopPass_ = pass;
    }

    void CounterStarted() override { events.push_back("start"); }
    void PassEnded(PassMode mode, std::int32_t pass) override {
        events.push_back((mode == PassMode::Counter ? "file pass " : "folder pass ") +
                         std::to_string(pass));
        if (mode == stopMode_ && pass == stopPass_) {
            state_.ContinueFlag = 0;
        }
    }
    void ProgressStepped(std::int32_t by) override {
        events.push_back("step " + std::to_string(by));
    }
    void PairsCounted(std::size_t pairs) override { events.push_back(TotalLinesText(pairs)); }

    std::vector<std::string> events;

  private:
    ScanState& state_;
    PassMode stopMode_ = PassMode::Progress;
    std::int32_t stopPass_ = -1;
};

// One file of a drive built in memory: its path below the root with "/" between the names.
struct FileSpec {
    std::string path;
    std::int64_t size = 0;
    std::uint32_t attributes = Attribute::Archive;
    LocalTime written = {};
};

// A drive c: built in memory and scanned as the display command scans it.
class Drive {
  public:
    Drive(const std::vector<std::string>& folders, const std::vector<FileSpec>& files) {
        for (const std::string& folder : folders) {
            makeFolder("/" + folder);
        }
        for (const FileSpec& file : files) {
            const std::size_t slash = file.path.rfind('/');
            const std::string parent =
                slash == std::string::npos ? "/" : makeFolder("/" + file.path.substr(0, slash));
            fileSystem_.addFile(parent, file.path.substr(slash + 1), file.size, file.attributes,
                                file.written);
        }
        testing::RecordingTree tree;
        testing::LevelHook hook;
        testing::ScanDrive(state, fileSystem_, "/", tree, hook);
        SubDirSum(state.FolderTable);
    }

    /// The export's lines for the given options, run to its end.
    OutputLines Export(std::int32_t sortColumn, std::int32_t attributeMask = 39) {
        state.SortColumn = sortColumn;
        state.AttributeMask = attributeMask;
        state.ContinueFlag = 1;
        RecordingExport observer(state);
        OutputLines lines;
        EXPECT_EQ(SortFile(state, lines, observer), ExportOutcome::Completed);
        return lines;
    }

    ScanState state;

  private:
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
    std::set<std::string> made_;
};

Drive ExampleDrive() {
    return Drive({"WINDOWS", "DOS"},
                 {{"AUTOEXEC.BAT", 512, Attribute::Archive, {1997, 6, 19, 22, 5, 0}},
                  {"DOS/EDIT.COM",
                   69886,
                   Attribute::ReadOnly | Attribute::Archive,
                   {1996, 9, 30, 7, 10, 0}}});
}

// The paths of the file lines: what stands between the last `,"` and the closing quote.
std::vector<std::string> FilePaths(const OutputLines& lines) {
    std::vector<std::string> paths;
    for (const std::string& line : lines) {
        if (line.size() > 16 && line.compare(15, 3, "\",\"") == 0) {
            const std::size_t start = line.rfind(",\"") + 2;
            paths.push_back(line.substr(start, line.size() - start - 1));
        }
    }
    return paths;
}

TEST(ListingExport, WritesTheExampleByteForByte) {
    const JapaneseSeparators separators;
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
        const OutputLines lines = drive.Export(c.sortColumn);
        const testing::TempFolder folder;
        WriteShiftJisTextFile(folder / "list.txt", lines);
        const std::string bytes = testing::FileBytes(folder / "list.txt");
        EXPECT_EQ(bytes, ListingFile(c.lines)) << "sort column " << c.sortColumn;
        if (c.sortColumn == 0) {
            EXPECT_EQ(bytes.size(), 215u);
            EXPECT_EQ(lines.size(), 9u);
        }
    }
}

TEST(ListingExport, ReportsFixedStepsPassesAndTheFilePairCount) {
    Drive drive = ExampleDrive();
    drive.state.SortColumn = 0;
    drive.state.AttributeMask = 39;
    drive.state.ContinueFlag = 1;
    RecordingExport observer(drive.state);
    OutputLines lines;
    EXPECT_EQ(SortFile(drive.state, lines, observer), ExportOutcome::Completed);
    EXPECT_EQ(observer.events, (std::vector<std::string>{"step 5", "folder pass 1", "folder pass 2",
                                                         "step 5", "step 5", "総行数.....  2",
                                                         "start", "file pass 1", "file pass 2"}));
}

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
        {"bytes of 0x80 and above after ASCII",
         {},
         {{"\xc3\x89/X"}, {"Z/X"}},
         0,
         {"c:\\Z\\X", "c:\\\xc3\x89\\X"}},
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
    Drive drive({"A_B", "A/B", "AB", "Z", "\xc3\x89"}, {});
    const OutputLines lines = drive.Export(0);
    const std::vector<std::string> folderLines(lines.begin(), lines.begin() + 7);
    EXPECT_EQ(folderLines, (std::vector<std::string>{"\"c:\\A\"", "\"c:\\AB\"", "\"c:\\A\\B\"",
                                                     "\"c:\\A_B\"", "\"c:\\Z\"", "\"c:\\\xc3\x89\"",
                                                     "\"6 個のフォールダーがあります\""}));
}

TEST(ViewFilePairs, ExtensionAloneGivesTheOppositeOrderOfTheExport) {
    Drive drive({}, {{"A.C"}, {"B.CPP"}, {"C"}});
    const FileTable& files = drive.state.FileTable;
    PairList pairs = ViewFilePairs(files, 0, files.entries().count(), 39, 5);
    SortPairs(pairs);
    std::vector<std::string> names;
    for (const Pair& pair : pairs) {
        names.emplace_back(files.field(pair.number / FileTable::RecordSize, FileField::FileName));
    }
    EXPECT_EQ(names, (std::vector<std::string>{"C", "A.C", "B.CPP"}));
}

TEST(ViewFilePairs, KeepsTheFolderRangeAndTheFilterAndNumbersByEntryIndex) {
    Drive drive({}, {{"A/X", 1, Attribute::Hidden}, {"A/Y", 2}, {"B/Z", 3}, {"R", 4}});
    const FolderTable& folders = drive.state.FolderTable;
    const std::size_t a = 1;
    ASSERT_EQ(folders.field(a, FolderField::Path), "c:\\A");
    const std::size_t first = std::stoul(std::string(folders.field(a, FolderField::FirstFile)));
    const std::size_t end = std::stoul(std::string(folders.field(a, FolderField::EndFile)));
    const PairList pairs = ViewFilePairs(drive.state.FileTable, first, end, 32, 2);
    ASSERT_EQ(pairs.size(), 1u);
    EXPECT_EQ(pairs[0].key.head, "012");
    EXPECT_EQ(pairs[0].number, first + FileTable::RecordSize);
}

TEST(ListingExport, EdgeCasesOfCountsAndTotals) {
    const JapaneseSeparators separators;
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

TEST(ListingExport, AStopDuringTheFolderSortBuildsNoFilePairs) {
    Drive drive({"A", "B", "C"}, {{"A/X"}, {"Y"}});
    drive.state.ContinueFlag = 1;
    RecordingExport observer(drive.state);
    observer.stopAt(PassMode::Progress, 2);
    OutputLines lines;
    EXPECT_EQ(SortFile(drive.state, lines, observer), ExportOutcome::Stopped);
    EXPECT_EQ(observer.events, (std::vector<std::string>{"step 5", "folder pass 1", "folder pass 2",
                                                         "総行数.....  3", "start"}));
    for (const std::string& line : lines) {
        EXPECT_EQ(line.find("c:\\"), std::string::npos) << line;
    }
}

TEST(ListingExport, AStopDuringTheFileSortEndsAfterThatPass) {
    Drive drive({"A"}, {{"A/X"}, {"Y"}, {"Z"}});
    drive.state.AttributeMask = 39;
    drive.state.ContinueFlag = 1;
    RecordingExport observer(drive.state);
    observer.stopAt(PassMode::Counter, 1);
    OutputLines lines;
    EXPECT_EQ(SortFile(drive.state, lines, observer), ExportOutcome::Stopped);
    EXPECT_EQ(observer.events,
              (std::vector<std::string>{"step 5", "step 5", "step 5", "総行数.....  3", "start",
                                        "file pass 1"}));
    EXPECT_TRUE(FilePaths(lines).empty());
}

}  // namespace
}  // namespace qelm
