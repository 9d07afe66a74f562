/*
 * Tests the search of a scan's names, the line that sums up its findings and the ordering of those
 * findings by column. One fixture scans a small drive in memory whose counts and bytes can be
 * added up by hand. The other writes 300,000 random names straight into the tables and compares
 * the threaded results with plain loops and a stable sort. A finding is only a record number and a
 * folder mark, so names, sizes, times and paths are read back through the ScanResult it was found
 * in.
 */
#include "viewlogic/NameSearch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "engine/FolderTreeSink.h"
#include "engine/TextFormat.h"
#include "engine/TotalsRollup.h"
#include "engine/TreeScan.h"
#include "testsupport/MemoryFileSystem.h"

namespace qelm {
namespace {

// Takes the names that hold `part`, ASCII letters compared in upper case, as a matcher may.
class PartMatcher : public NameMatcher {
  public:
    // The part is put in upper case once here, so each call of Matches has only the name left to
    // convert. An empty part is found at position 0 of any name, which is how Part("") below takes
    // every record.
    explicit PartMatcher(std::string part) : part_(UpperCased(part)) {}
    bool Matches(std::string_view name) override {
        return UpperCased(name).find(part_) != std::string::npos;
    }

  private:
    std::string part_;
};

// The maker keeps its own copy of the part, so it does not depend on the caller's string. Each
// call gives a new matcher that shares nothing with the others, so several threads can each use
// their own.
NameMatcherMaker Part(const std::string& part) {
    return [part] { return std::make_unique<PartMatcher>(part); };
}

// A scanned and rolled-up drive, hard links counted once:
//   ROOT.TXT 10; DOCS: A.TXT 300, B.JPG 5000, report.txt 7 (hidden), OLD: D.JPG 7000,
//   TXT-OLD (a folder); 写真: 夏.txt 40, caf\xe9.txt 50; WORK: e.bin 20000, link.txt 900;
//   MUSIC: link.txt 900, another name of WORK's, which counts here, as MUSIC comes first.
class NameSearchTest : public ::testing::Test {
  protected:
    NameSearchTest() {
        drive.addFile("/", "root.txt", 10);
        const std::string docs = drive.addFolder("/", "docs");
        drive.addFile(docs, "a.txt", 300);
        drive.addFile(docs, "b.jpg", 5000);
        drive.addFile(docs, "report.txt", 7, Attribute::Hidden);
        drive.addFile(drive.addFolder(docs, "old"), "d.jpg", 7000);
        drive.addFolder(docs, "txt-old");
        const std::string photos = drive.addFolder("/", "写真");
        drive.addFile(photos, "夏.txt", 40);
        drive.addFile(photos, "caf\xe9.txt", 50);
        const std::string work = drive.addFolder("/", "work");
        drive.addFile(work, "e.bin", 20000);
        const std::string music = drive.addFolder("/", "music");
        // Both entries carry the same file id and a link count of 2, which makes them two names of
        // one file. With linksOnce set below, its 900 bytes count in MUSIC only, and WORK's total
        // stays at 20000.
        for (const std::string& folder : {music, work}) {
            MemoryFileSystem::Entry name{"link.txt", Attribute::Archive, 900, {}, {}};
            name.links = 2;
            name.fileId = {9, 1};
            drive.addEntry(folder, name);
        }
        state.Run.CurrentDrive = "c:";
        state.Run.ContinueFlag = 1;
        state.Run.Choices.linksOnce = true;
        DiscardedTree tree;
        NoLevelPause pause;
        // The choices in the state must be set before the scan reads them, and the folder totals
        // are rolled up only once the scan has written its records.
        TreeMake(state, drive, ScanRoot{"c: [/]", "/"}, tree, pause, &pool);
        RollUpScan(state);
    }

    // The names of what was found, folders as their paths, in their order.
    std::vector<std::string> Names(const std::vector<FoundName>& found) const {
        // Folders and files are numbered separately, each from 0 in its own table, so the folder
        // mark has to pick the table before the record number means anything.
        std::vector<std::string> names;
        for (const FoundName& f : found) {
            names.push_back(f.folder ? std::string(scan().FolderTable.path(f.record))
                                     : scan().FileTable.field(f.record, FileField::FileName));
        }
        return names;
    }

    const ScanResult& scan() const { return state.Result; }

    MemoryFileSystem drive;
    ScanState state;
    // Serves the scan and the searches alike. Declared after the drive and the state, it is
    // destroyed before them.
    ListingPool pool{3};
};

TEST_F(NameSearchTest, FindsWhatTheKindsAndTheFilterAskForWithItsCountsAndBytes) {
    struct Case {
        NameKinds kinds;
        // The attribute bits a file may have: 39 is 32 + 4 + 2 + 1, and 37 lacks the 2 of hidden
        // files, which drops REPORT.TXT and its 7 bytes in the second case.
        std::int32_t mask;
        std::string part;
        std::vector<std::string> names;
        std::uint64_t files, fileBytes, folders, folderBytes;
    };
    // Folder bytes are whole totals, so nested findings overlap. For "o", DOCS gives 300 + 5000 +
    // 7 + 7000 = 12307, the hidden file included, and OLD adds its 7000 again.
    const Case cases[] = {
        // Both kinds: the folders first, then the files in the tables' order (breadth first, by
        // name). The second name of the linked file, WORK's, adds no bytes.
        {NameKinds::FilesAndFolders,
         39,
         "txt",
         {"c:\\DOCS\\TXT-OLD", "ROOT.TXT", "A.TXT", "REPORT.TXT", "LINK.TXT", "LINK.TXT",
          "CAF\xe9.TXT", "夏.TXT"},
         7,
         10 + 300 + 7 + 900 + 50 + 40,
         1,
         0},
        // Without hidden files, and without folders.
        {NameKinds::Files,
         37,
         "TXT",
         {"ROOT.TXT", "A.TXT", "LINK.TXT", "LINK.TXT", "CAF\xe9.TXT", "夏.TXT"},
         6,
         10 + 300 + 900 + 50 + 40,
         0,
         0},
        {NameKinds::Folders,
         39,
         "o",
         {"c:\\DOCS", "c:\\WORK", "c:\\DOCS\\OLD", "c:\\DOCS\\TXT-OLD"},
         0,
         0,
         4,
         12307 + 20000 + 7000 + 0},
        {NameKinds::FilesAndFolders, 39, "写", {"c:\\写真"}, 0, 0, 1, 90},
        // The drive root has no name to find.
        {NameKinds::Folders, 39, "c:", {}, 0, 0, 0, 0},
        {NameKinds::FilesAndFolders, 39, "nothing", {}, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.part + " " + std::to_string(static_cast<int>(c.kinds)));
        const NameSearchResult result = SearchNames(scan(), c.kinds, c.mask, Part(c.part), &pool);
        // Compares the order as well as the names, so a result put together from its pieces in the
        // wrong order fails here.
        EXPECT_EQ(Names(result.found), c.names);
        EXPECT_EQ(result.files, c.files);
        EXPECT_EQ(result.fileBytes, c.fileBytes);
        EXPECT_EQ(result.folders, c.folders);
        EXPECT_EQ(result.folderBytes, c.folderBytes);
    }
}

TEST_F(NameSearchTest, TellsTheSizeTimeAndFolderOfWhatItFinds) {
    const NameSearchResult result =
        SearchNames(scan(), NameKinds::FilesAndFolders, 39, Part("old"), &pool);
    // Asserted rather than expected, because the lines below index into the findings.
    ASSERT_EQ(Names(result.found),
              (std::vector<std::string>{"c:\\DOCS\\OLD", "c:\\DOCS\\TXT-OLD"}));
    EXPECT_EQ(FoundBytes(scan(), result.found[0]), 7000u);
    // For a folder this is the path of its parent, not its own; for a file, as below, it is the
    // path of the folder that holds it.
    EXPECT_EQ(FoundFolderPath(scan(), result.found[0]), "c:\\DOCS");
    EXPECT_EQ(FoundTime(scan(), result.found[0]),
              scan().FolderTable.folderTime(result.found[0].record));
    const NameSearchResult jpg = SearchNames(scan(), NameKinds::Files, 39, Part("d.jpg"), &pool);
    ASSERT_EQ(jpg.found.size(), 1u);
    EXPECT_EQ(FoundBytes(scan(), jpg.found[0]), 7000u);
    EXPECT_EQ(FoundFolderPath(scan(), jpg.found[0]), "c:\\DOCS\\OLD");
    EXPECT_EQ(FoundTime(scan(), jpg.found[0]), scan().FileTable.time(jpg.found[0].record));
}

TEST(FindingsLine, TellsTheCountsAndBytesOfTheKindsAskedForAndHowManyAreShown) {
    NameSearchResult result;
    // 1,234 files and 266 folders make the 1,500 findings. The records themselves do not matter
    // here, as the line tells only counts and bytes.
    result.found.resize(1500, FoundName{0, 0});
    result.files = 1234;
    result.fileBytes = 5678901;
    result.folders = 266;
    result.folderBytes = 0;
    EXPECT_EQ(FindingsLine(result, NameKinds::FilesAndFolders, 2000),
              "ファイル 1,234 個 (5,678,901 バイト)、フォルダ 266 個 (0 バイト)");
    // A limit equal to the number of findings hides none, so no note follows. The next call has a
    // limit of 1,000 against 1,500 findings and gets the note, though its 266 folders alone would
    // fit.
    EXPECT_EQ(FindingsLine(result, NameKinds::Files, 1500), "ファイル 1,234 個 (5,678,901 バイト)");
    EXPECT_EQ(FindingsLine(result, NameKinds::Folders, 1000),
              "フォルダ 266 個 (0 バイト)。最初の 1,000 件を表示しています");
    EXPECT_EQ(FindingsLine({}, NameKinds::Files, 1000), "ファイル 0 個 (0 バイト)");
}

// A matcher that counts its calls and sets the stop flag at the first.
class StoppingMatcher : public NameMatcher {
  public:
    // Each thread may get a matcher of its own, so the flag and the counter live in the test and
    // are held by reference. They are atomic because matchers on different threads write them at
    // once.
    StoppingMatcher(std::atomic<bool>& stop, std::atomic<int>& calls)
        : stop_(stop), calls_(calls) {}
    bool Matches(std::string_view) override {
        ++calls_;
        stop_ = true;
        // Takes every name, so that an empty result can only come from the stop and not from names
        // that failed to match.
        return true;
    }

  private:
    std::atomic<bool>& stop_;
    std::atomic<int>& calls_;
};

// 300,000 files of random names, sizes and times in 200 folders, in many pieces of a search and
// more runs than one merge.
class ManyNames : public ::testing::Test {
  protected:
    void SetUp() override {
        // A fixed seed gives the same names, sizes and times in every run, so a failure can be
        // repeated.
        std::mt19937 random(11);
        FolderTable& folders = scan.FolderTable;
        folders.appendRecord({FolderTable::RootMark, FolderTable::RootMark, 0, "c:", 0, "c:"}, "/");
        for (int f = 1; f <= 200; ++f) {
            // Every third folder, 66 of the 200, holds "AB". The numbers run only from 0 to 49, so
            // some folders share a name and a path, which gives the sort by folder ties to keep in
            // order.
            const std::string name = (f % 3 == 0 ? "XAB" : "CD") + std::to_string(random() % 50);
            folders.appendRecord(
                {0, 0, f, "c:\\" + name, static_cast<std::int32_t>(random()), name}, "", {}, 0);
        }
        const char* letters = "abcXYZ";
        for (std::size_t i = 0; i < 300000; ++i) {
            std::string name;
            // Names have one to six letters out of six, so about 50,000 of them are a single
            // letter. Such ties are what shows whether an order is stable.
            for (std::size_t n = 1 + random() % 6; n > 0; --n) {
                name += letters[random() % 6];
            }
            // Files are added folder by folder, 1,500 to each: file 0 goes to folder 1 and file
            // 299,999 to folder 1 + 199 = 200.
            const std::size_t folder = 1 + i / 1500;
            // About a third of the times are negative, as packed DOS times from 2044 on are. They
            // must sort as the latest, which a signed comparison would get wrong.
            const std::int32_t time =
                random() % 3 == 0 ? -5 : static_cast<std::int32_t>(random() % 1000);
            scan.FileTable.appendRecord(
                {name, time, static_cast<std::int64_t>(random() % 100), 32, folders.path(folder)});
        }
    }

    ScanResult scan;
    ListingPool pool{4};
};

TEST_F(ManyNames, FindsWhatAWalkOverTheTablesFinds) {
    const NameSearchResult result =
        SearchNames(scan, NameKinds::FilesAndFolders, 39, Part("Ab"), &pool);
    std::vector<FoundName> expected;
    std::uint64_t bytes = 0;
    // Starts at 1, as the root is no finding. Folders come before files and both go in record
    // order, which is the order the search must give.
    for (std::size_t r = 1; r < scan.FolderTable.recordCount(); ++r) {
        if (scan.FolderTable.field(r, FolderField::FolderName).find("AB") != std::string::npos) {
            expected.push_back({r, 1});
        }
    }
    for (std::size_t r = 0; r < scan.FileTable.recordCount(); ++r) {
        if (scan.FileTable.field(r, FileField::FileName).find("AB") != std::string::npos) {
            expected.push_back({r, 0});
            // The digits of the size begin at the third character of the key, so the first two are
            // cut off before the number is read.
            bytes += std::stoull(scan.FileTable.field(r, FileField::SizeKey).substr(2));
        }
    }
    EXPECT_EQ(result.found, expected);
    EXPECT_EQ(result.files + result.folders, expected.size());
    EXPECT_EQ(result.fileBytes, bytes);
    // Keeps the comparison from passing on next to nothing. A name has 2.5 neighbouring pairs of
    // letters on average and each is "AB" once in 36, so some 20,000 files are expected.
    EXPECT_GT(result.files, 10000u);
}

TEST_F(ManyNames, EndsSoonOnceStopped) {
    std::atomic<bool> stop = false;
    std::atomic<int> calls = 0;
    const NameSearchResult result = SearchNames(
        scan, NameKinds::Files, 39, [&] { return std::make_unique<StoppingMatcher>(stop, calls); },
        &pool, &stop);
    // Each piece begun may finish, no other begins.
    EXPECT_LE(calls, 5 * 16384);  // four threads of the pool and the caller
    // Every name asked about matched, yet a stopped search gives no findings rather than a part of
    // them.
    EXPECT_TRUE(result.found.empty());
}

TEST_F(ManyNames, OrdersByEachColumnBothWaysAsAStableSortOfTheSearchsOrder) {
    const std::vector<FoundName> found =
        SearchNames(scan, NameKinds::FilesAndFolders, 39, Part(""), &pool).found;
    // All 300,000 files and the 200 folders, without the root.
    ASSERT_EQ(found.size(), 300200u);
    // Each column's key read from the records' texts.
    const auto key = [&](FoundColumn column,
                         FoundName f) -> std::tuple<std::string, std::uint64_t> {
        const bool folder = f.folder;
        switch (column) {
            case FoundColumn::Name:
                return {folder ? scan.FolderTable.field(f.record, FolderField::FolderName)
                               : scan.FileTable.field(f.record, FileField::FileName),
                        0};
            case FoundColumn::Size:
                // No totals are rolled up in this fixture, so a folder's size counts as 0 and ties
                // with the empty files.
                return {"",
                        folder ? 0
                               : std::stoull(
                                     scan.FileTable.field(f.record, FileField::SizeKey).substr(2))};
            case FoundColumn::Date:
                // Read as unsigned, -5 becomes 4294967291 and comes after the times from 0 to 999.
                return {"",
                        static_cast<std::uint32_t>(folder ? scan.FolderTable.folderTime(f.record)
                                                          : scan.FileTable.time(f.record))};
            case FoundColumn::Folder:
                // Each folder of this fixture lies directly in the root, so "c:" is the folder
                // shown for all of them.
                return {folder ? "c:" : scan.FileTable.field(f.record, FileField::FileFolder), 0};
        }
        return {};
    };
    for (const FoundColumn column :
         {FoundColumn::Name, FoundColumn::Size, FoundColumn::Date, FoundColumn::Folder}) {
        for (const bool descending : {false, true}) {
            SCOPED_TRACE(std::to_string(static_cast<int>(column)) + (descending ? " down" : " up"));
            using Keyed = std::pair<std::tuple<std::string, std::uint64_t>, FoundName>;
            // Keys are built once for each record, as reading them from the tables within the
            // comparison would repeat that work many times over.
            std::vector<Keyed> keyed;
            for (const FoundName f : found) {
                keyed.emplace_back(key(column, f), f);
            }
            std::stable_sort(keyed.begin(), keyed.end(), [&](const Keyed& a, const Keyed& b) {
                // Descending swaps the operands instead of reversing the result, so records with
                // equal keys keep the search's order both ways: of two files of size 5, the one
                // found first stays first.
                return descending ? b.first < a.first : a.first < b.first;
            });
            std::vector<FoundName> expected;
            for (const Keyed& k : keyed) {
                expected.push_back(k.second);
            }
            std::vector<FoundName> ordered = found;
            OrderFound(scan, ordered, column, descending, ordered.size(), &pool);
            EXPECT_TRUE(ordered == expected);
            // The first of the order alone, and every other after them.
            std::vector<FoundName> first = found;
            // Only the first 1,000 places have to be in order; what follows them may come in any
            // order.
            OrderFound(scan, first, column, descending, 1000, &pool);
            ASSERT_EQ(first.size(), expected.size());
            EXPECT_TRUE(std::equal(first.begin(), first.begin() + 1000, expected.begin()));
            const auto byRecord = [](FoundName a, FoundName b) {
                return a.folder != b.folder ? a.folder > b.folder : a.record < b.record;
            };
            // Sorting by folder mark and record brings back the search's own order, so equality
            // with it shows that no finding was lost or doubled by the partial ordering.
            std::sort(first.begin(), first.end(), byRecord);
            EXPECT_TRUE(first == found);
        }
    }
}

TEST_F(ManyNames, AnOrderStoppedLeavesEveryRecordFound) {
    std::vector<FoundName> found = SearchNames(scan, NameKinds::Files, 39, Part(""), &pool).found;
    // Set before the ordering begins. The order may then be left undone, but the findings must
    // still be there, as the list is rearranged in place.
    std::atomic<bool> stop = true;
    OrderFound(scan, found, FoundColumn::Name, false, found.size(), &pool, &stop);
    std::sort(found.begin(), found.end(),
              [](FoundName a, FoundName b) { return a.record < b.record; });
    ASSERT_EQ(found.size(), 300000u);
    EXPECT_EQ(found.back().record, 299999u);
    // The same with a limit far below the number of findings, where only the first 10 would be put
    // in order.
    OrderFound(scan, found, FoundColumn::Name, false, 10, &pool, &stop);
    std::sort(found.begin(), found.end(),
              [](FoundName a, FoundName b) { return a.record < b.record; });
    ASSERT_EQ(found.size(), 300000u);
    EXPECT_EQ(found.back().record, 299999u);
}

}  // namespace
}  // namespace qelm
