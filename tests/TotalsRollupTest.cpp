/*
 * Checks how folder totals are summed up the tree after a scan. Each test builds a drive in
 * memory, sets any choices on a fresh ScanState, lets ScanDrive fill the tables and then calls
 * SubDirSum or RollUpScan, which update the totals in place. Records lie breadth first with the
 * root at 0, which settles both the record numbers used here and which name of a file comes first.
 * The totals are stored as text, so they are compared as strings.
 */
#include "engine/TotalsRollup.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "ScanFixture.h"
#include "testsupport/MemoryFileSystem.h"

namespace qelm {
namespace {

using testing::LevelHook;
using testing::RecordingTree;
using testing::ScanDrive;

// Joins files, bytes and folders in the table's own text, so a comparison covers the number format
// as well as the sum.
std::string Totals(const ScanState& state, std::size_t record) {
    const FolderTable& t = state.Result.FolderTable;
    return std::string(t.field(record, FolderField::FileCount)) + ", " +
           std::string(t.field(record, FolderField::ByteCount)) + ", " +
           std::string(t.field(record, FolderField::FolderCount));
}

// Suits tests that look at nothing between the scan and the roll-up: the tree and hook end with
// the call, and the totals stay in the state.
void ScanAndRollUp(ScanState& state, MemoryFileSystem& fs) {
    RecordingTree tree;
    LevelHook hook;
    ScanDrive(state, fs, "/", tree, hook);
    SubDirSum(state.Result.FolderTable);
}

TEST(SubDirSum, RollsUpTheWorkedExample) {
    MemoryFileSystem fs = testing::WorkedExampleDrive();
    ScanState state;
    RecordingTree tree;
    LevelHook hook;
    ScanDrive(state, fs, "/", tree, hook);
    // Ids are not record numbers: record 3 has folder id 2, and its parent id 0 does not mean the
    // root, since the totals below show it lying under record 2.
    ASSERT_EQ(state.Result.FolderTable.field(3, FolderField::ParentId), "0");
    ASSERT_EQ(state.Result.FolderTable.field(3, FolderField::FolderId), "2");

    SubDirSum(state.Result.FolderTable);

    // The subfolders bring 4000 + 1000 bytes in two files, and the root's own two files the other
    // 532. Its 3 folders are all those below it, not just its direct children.
    EXPECT_EQ(Totals(state, 0), "4, 5532, 3");
    EXPECT_EQ(Totals(state, 1), "1, 4000, 0");
    EXPECT_EQ(Totals(state, 2), "1, 1000, 1");
    EXPECT_EQ(Totals(state, 3), "0, 0, 0");
}

TEST(SubDirSum, ATableWithOnlyTheRootStaysAsItIs) {
    MemoryFileSystem fs;
    fs.addFile("/", "A", 7);
    ScanState state;
    ScanAndRollUp(state, fs);
    // With no folder below there is nothing to add, so the root keeps the count and bytes of its
    // own file.
    EXPECT_EQ(Totals(state, 0), "1, 7, 0");
}

TEST(SubDirSum, CountsTheUnlistedFoldersOfLevelTen) {
    MemoryFileSystem fs;
    std::string location = "/";
    for (int d = 0; d < 12; ++d) {
        // Each new folder becomes the parent of the next, so A to L form a single chain, twelve
        // deep, with one file of 2 bytes in each.
        location = fs.addFolder(location, std::string(1, static_cast<char>('A' + d)));
        fs.addFile(location, "F", 2);
    }
    ScanState state;
    ScanAndRollUp(state, fs);
    // Folders A to J are listed and give 10 files of 2 bytes. K, below level ten, still counts as
    // a folder, hence 11, but its file does not, and L is not seen at all.
    EXPECT_EQ(Totals(state, 0), "10, 20, 11");
    EXPECT_EQ(Totals(state, 1), "10, 20, 10");
    // Record 10 is J: its own file, and K as its one folder.
    EXPECT_EQ(Totals(state, 10), "1, 2, 1");
}

TEST(SubDirSum, WritesHugeTotalsInExponentForm) {
    MemoryFileSystem fs;
    fs.addFile("/", "ROOT", 1);
    const std::string x = fs.addFolder("/", "X");
    fs.addFile(fs.addFolder(x, "Y"), "HUGE", 123456789012345678);
    fs.addFile(fs.addFolder("/", "Z"), "P", 999999999999999);
    ScanState state;
    ScanAndRollUp(state, fs);
    // The file lies in Y, so X shows this only through the roll-up; 123456789012345678 is cut to
    // fifteen significant digits.
    EXPECT_EQ(Totals(state, 1), "1, 1.23456789012346E17, 1");  // X
    EXPECT_EQ(Totals(state, 2), "1, 999999999999999, 0");      // Z
    // 1 + 123456789012345678 + 999999999999999 = 124456789012345678, again written with fifteen
    // digits. The folders are X, Y and Z.
    EXPECT_EQ(Totals(state, 0), "3, 1.24456789012346E17, 3");
}

// Every folder ends with the totals of its whole subtree, whatever order the file system
// returns the entries in; checked against a tree walked independently.
TEST(SubDirSum, EveryFolderHoldsItsSubtreeTotals) {
    struct Subtree {
        int files = 0;
        long long bytes = 0;
        int folders = 0;
    };
    // The seed is fixed and the output of mt19937 is set by the standard, so a failure comes back
    // with the same tree on each run.
    std::mt19937 random(20261220);
    MemoryFileSystem fs;
    std::map<std::string, Subtree> expected;
    int made = 0;  // keeps names unique while their first letter shuffles the order
    const auto name = [&] {
        return std::string(1, static_cast<char>('A' + random() % 26)) + std::to_string(made++);
    };
    // Builds the folder at the given location and returns its totals, adding up the children as
    // the recursion unwinds. It is a std::function because the lambda has to call itself by name.
    const std::function<Subtree(const std::string&, int)> build = [&](const std::string& at,
                                                                      int depth) {
        Subtree total;
        const int files = static_cast<int>(random() % 4);
        for (int f = 0; f < files; ++f) {
            const long long size = random() % 5000;
            fs.addFile(at, name(), size);
            total.files += 1;
            total.bytes += size;
        }
        // Folders end five levels down, well above the level where the scan stops listing them, so
        // each one has a record to compare.
        const int folders = depth < 5 ? static_cast<int>(random() % 5) : 0;
        for (int d = 0; d < folders; ++d) {
            const Subtree child = build(fs.addFolder(at, name()), depth + 1);
            total.files += child.files;
            total.bytes += child.bytes;
            // The child's count leaves out the child itself, hence the 1.
            total.folders += child.folders + 1;
        }
        expected[at] = total;
        return total;
    };
    build("/", 0);
    ScanState state;
    ScanAndRollUp(state, fs);

    // The root has a record but is not in its own folder count. This is an ASSERT because the loop
    // below relies on the two trees having the same folders.
    ASSERT_EQ(state.Result.FolderTable.recordCount(),
              static_cast<std::size_t>(expected["/"].folders) + 1);
    for (std::size_t r = 0; r < state.Result.FolderTable.recordCount(); ++r) {
        // Looking up by location makes the check independent of record order, and at() throws for
        // a folder that was never built. The totals stay far below 1E15, so to_string writes the
        // same plain digits as the table.
        const Subtree& e = expected.at(std::string(state.Result.FolderTable.location(r)));
        EXPECT_EQ(Totals(state, r), std::to_string(e.files) + ", " + std::to_string(e.bytes) +
                                        ", " + std::to_string(e.folders))
            << state.Result.FolderTable.field(r, FolderField::Path);
    }
}

// Files of several names, each (device, inode) counted at its first name in table order when
// the choice is on, in its folder and those above, at every name when it is off; the totals
// checked at every level, and the names not counted are those after each file's first.
TEST(RollUpScan, CountsAFileOfSeveralNamesAtItsFirstNameWhenAsked) {
    struct Name {
        const char* folder;
        const char* file;
        FolderIdentity id;
    };
    struct Case {
        const char* what;
        std::vector<Name> names;
        // Totals by folder path, files and bytes, counted at the first name and at each name.
        std::map<std::string, std::pair<std::string, std::string>> totals;
        std::vector<std::string> uncounted;  // "folder path|name" of the names not counted
    };
    // Device 1, inode 5. The cases that need a different file change one of the two numbers: {2,
    // 5} is another device, {1, 6} another inode.
    const FolderIdentity first{1, 5};
    // Each count from A\C upward includes the empty file OWN. For two names in one folder, the
    // root therefore has OWN and X, "2, 100", when a file counts once, and OWN, X and Y, "3, 200",
    // when each name counts.
    const Case cases[] = {
        {"two names in one folder",
         {{"/A", "X", first}, {"/A", "Y", first}},
         {{"c: [data]", {"2, 100", "3, 200"}},
          {"c:\\A", {"2, 100", "3, 200"}},
          {"c:\\B", {"0, 0", "0, 0"}}},
         {"c:\\A|Y"}},
        {"names in two sibling folders",
         {{"/A", "X", first}, {"/B", "X", first}},
         {{"c: [data]", {"2, 100", "3, 200"}},
          {"c:\\A", {"2, 100", "2, 100"}},
          {"c:\\B", {"0, 0", "1, 100"}}},
         {"c:\\B|X"}},
        {"a name in a folder and one below it",
         {{"/A", "X", first}, {"/A/C", "X", first}},
         {{"c: [data]", {"2, 100", "3, 200"}},
          {"c:\\A", {"2, 100", "3, 200"}},
          {"c:\\A\\C", {"1, 0", "2, 100"}}},
         {"c:\\A\\C|X"}},
        // Breadth first: B is listed before A\C, which is deeper.
        {"a name deep below, the other in a folder listed before it",
         {{"/A/C", "X", first}, {"/B", "X", first}},
         {{"c: [data]", {"2, 100", "3, 200"}},
          {"c:\\A", {"1, 0", "2, 100"}},
          {"c:\\B", {"1, 100", "1, 100"}},
          {"c:\\A\\C", {"1, 0", "2, 100"}}},
         {"c:\\A\\C|X"}},
        {"one name inside the drive, the other outside",
         {{"/A", "X", first}},
         {{"c: [data]", {"2, 100", "2, 100"}},
          {"c:\\A", {"2, 100", "2, 100"}},
          {"c:\\B", {"0, 0", "0, 0"}}},
         {}},
        {"equal inode numbers on two file systems",
         {{"/A", "X", first}, {"/B", "X", {2, 5}}},
         {{"c: [data]", {"3, 200", "3, 200"}},
          {"c:\\A", {"2, 100", "2, 100"}},
          {"c:\\B", {"1, 100", "1, 100"}}},
         {}},
        {"two files of two names each",
         {{"/A", "X", first}, {"/B", "X", first}, {"/B", "Y", {1, 6}}, {"/A/C", "Y", {1, 6}}},
         {{"c: [data]", {"3, 200", "5, 400"}},
          {"c:\\A", {"2, 100", "3, 200"}},
          {"c:\\B", {"1, 100", "2, 200"}},
          {"c:\\A\\C", {"1, 0", "2, 100"}}},
         {"c:\\B|X", "c:\\A\\C|Y"}},
    };
    for (const Case& c : cases) {
        for (const bool once : {true, false}) {
            // The drive and the state are built anew for each setting, so no counted mark or total
            // carries over.
            MemoryFileSystem fs;
            fs.addFile(fs.addFolder(fs.addFolder("/", "A"), "C"), "OWN", 0);
            fs.addFolder("/", "B");
            for (const Name& name : c.names) {
                MemoryFileSystem::Entry entry{name.file, Attribute::Archive, 100, {}, {}};
                // Both the link count and the identity are set: the count says that there are two
                // names even when the scan meets one, as in the case with a name outside the
                // drive, where that one name must still count.
                entry.links = 2;
                entry.fileId = name.id;
                fs.addEntry(name.folder, entry);
            }
            ScanState state;
            state.Run.Choices.linksOnce = once;
            RecordingTree tree;
            LevelHook hook;
            ScanDrive(state, fs, "/", tree, hook);
            RollUpScan(state);
            const std::string how = once ? ", once" : ", per name";
            for (const auto& [path, expected] : c.totals) {
                // Found by path, because the number of a record depends on which folders the scan
                // lists before it.
                const std::size_t r = testing::FolderRecordOf(state, path);
                EXPECT_EQ(
                    std::string(state.Result.FolderTable.field(r, FolderField::FileCount)) + ", " +
                        std::string(state.Result.FolderTable.field(r, FolderField::ByteCount)),
                    once ? expected.first : expected.second)
                    << c.what << ", " << path << how;
            }
            // The files themselves keep their sizes and are all listed, whatever counts.
            std::vector<std::string> uncounted;
            // The extra record is OWN, which is not among the names of the case.
            ASSERT_EQ(state.Result.FileTable.recordCount(), c.names.size() + 1) << c.what;
            for (std::size_t r = 0; r < state.Result.FileTable.recordCount(); ++r) {
                // The sizes on this drive are 100 and 0, and their keys put the number of digits
                // before the digits: 03100 and 010.
                const std::string_view key = state.Result.FileTable.field(r, FileField::SizeKey);
                EXPECT_TRUE(key == "03100" || key == "010") << key;
                // Collected in table order, which the expected lists follow: in the last case B|X
                // comes before A\C|Y, as B is the shallower folder.
                if (!state.Result.FileTable.counted(r)) {
                    uncounted.push_back(
                        std::string(state.Result.FileTable.field(r, FileField::FileFolder)) + "|" +
                        std::string(state.Result.FileTable.field(r, FileField::FileName)));
                }
            }
            EXPECT_EQ(uncounted, once ? c.uncounted : std::vector<std::string>{}) << c.what << how;
        }
    }
}

// With sizes on disk a folder's own blocks count in its total and its parents', as du counts
// them; with lengths, or on a drive that tells no blocks, they are only noted. A mount point's
// blocks are another file system's.
TEST(RollUpScan, CountsTheFoldersOwnBlocksWithSizesOnDisk) {
    // Builds the same drive with or without block counts. The folders' own blocks are 4096 for the
    // root, 8192 for A and 4096 for B, 16384 in all.
    const auto drive = [](bool reportsBlocks) {
        MemoryFileSystem fs;
        fs.setFolderAllocated("/", 4096);  // the root tells its own, no listing shows it
        MemoryFileSystem::Entry a{"A", Attribute::Directory, 0, {}, "/A"};
        a.allocated = 8192;
        fs.addEntry("/", a);
        MemoryFileSystem::Entry b{"B", Attribute::Directory, 0, {}, "/A/B"};
        b.allocated = 4096;
        fs.addEntry("/A", b);
        fs.addFile("/A/B", "F", 10);  // one block of 4 KiB
        fs.addFile("/", "R", 5000);   // two
        // Unlike A and B it is given no location to descend into. It still counts as a folder,
        // which makes the root's 3, but its 4096 bytes must stay out of the sums.
        MemoryFileSystem::Entry mount{"MNT", Attribute::Directory, 0, {}, {}};
        mount.allocated = 4096;
        fs.addEntry("/", mount);
        if (!reportsBlocks) {
            fs.reportNoBlocks();
        }
        return fs;
    };
    // On disk, B has 4096 of its own and 4096 for F, 8192; A adds its 8192 to make 16384; the root
    // adds 4096 and the 8192 of R to make 28672. With lengths the root has 10 + 5000. When no
    // blocks are told, the choice of sizes on disk falls back to lengths.
    const struct {
        bool onDisk;
        bool reportsBlocks;
        const char* root;
        const char* a;
        const char* b;
        long double folderBytes;
    } cases[] = {
        {true, true, "28672", "16384", "8192", 16384},
        {false, true, "5010", "10", "10", 16384},
        {true, false, "5010", "10", "10", 0},
    };
    for (const auto& c : cases) {
        MemoryFileSystem fs = drive(c.reportsBlocks);
        ScanState state;
        state.Run.Choices.diskUsage = c.onDisk;
        RecordingTree tree;
        LevelHook hook;
        ScanDrive(state, fs, "/", tree, hook);
        RollUpScan(state);
        const std::string what = std::string(c.onDisk ? "on disk" : "lengths") +
                                 (c.reportsBlocks ? "" : ", no blocks told");
        EXPECT_EQ(Totals(state, 0), std::string("2, ") + c.root + ", 3") << what;
        EXPECT_EQ(Totals(state, testing::FolderRecordOf(state, "c:\\A")),
                  std::string("1, ") + c.a + ", 1")
            << what;
        EXPECT_EQ(Totals(state, testing::FolderRecordOf(state, "c:\\A\\B")),
                  std::string("1, ") + c.b + ", 0")
            << what;
        // The folders' blocks are noted even when the totals are lengths and leave them out; a
        // drive that tells no blocks gives 0, still marked as known.
        EXPECT_EQ(state.Result.Gaps.folderBytes, c.folderBytes) << what;
        EXPECT_TRUE(state.Result.Gaps.folderBytesKnown) << what;
        EXPECT_EQ(state.Result.Gaps.blocksReported, c.reportsBlocks) << what;
    }
}

// What makes the totals pass the space the files take: a sparse file counted by its length,
// and a file of two names counted at each; a sparse file of two names passes its blocks once.
TEST(RollUpScan, NotesWhatTheTotalsCountBeyondTheSpaceTheFilesTake) {
    MemoryFileSystem fs;
    MemoryFileSystem::Entry sparse{"IMAGE.RAW", Attribute::Archive, 1LL << 30, {}, {}};
    sparse.allocated = 4096;
    fs.addEntry("/", sparse);
    fs.addFile("/", "PLAIN", 100);  // within its block
    for (const char* folder : {"A", "B"}) {
        // The same file under A and under B: equal identity, 10000 bytes long but only 4096 on
        // disk.
        MemoryFileSystem::Entry name{"X", Attribute::Archive, 10000, {}, {}};
        name.allocated = 4096;
        name.links = 2;
        name.fileId = {1, 77};
        fs.addEntry(fs.addFolder("/", folder), name);
    }
    // With lengths, two files pass their blocks: IMAGE.RAW by 2^30 - 4096 and X by 10000 - 4096 =
    // 5904, the latter once even when both names count. With sizes on disk nothing passes. A
    // repeated name adds what the totals count for it, 10000 by length or 4096 on disk, and
    // nothing when files count once.
    const struct {
        bool once;
        bool onDisk;
        std::int64_t longerFiles;
        long double beyondBlocks;
        std::int64_t repeatedNames;
        long double repeatedBytes;
    } cases[] = {
        {false, false, 2, (1LL << 30) - 4096 + 5904, 1, 10000},
        {true, false, 2, (1LL << 30) - 4096 + 5904, 0, 0},
        {false, true, 0, 0, 1, 4096},
        {true, true, 0, 0, 0, 0},
    };
    // One drive serves all the cases, while the state is new in each, so the notes of one scan do
    // not add to those of the next.
    for (const auto& c : cases) {
        ScanState state;
        state.Run.Choices.linksOnce = c.once;
        state.Run.Choices.diskUsage = c.onDisk;
        RecordingTree tree;
        LevelHook hook;
        ScanDrive(state, fs, "/", tree, hook);
        RollUpScan(state);
        const std::string what =
            std::string(c.once ? "once" : "per name") + (c.onDisk ? ", on disk" : ", lengths");
        const ScanGaps& gaps = state.Result.Gaps;
        EXPECT_EQ(gaps.longerFiles, c.longerFiles) << what;
        EXPECT_EQ(gaps.beyondBlocks, c.beyondBlocks) << what;
        EXPECT_EQ(gaps.repeatedNames, c.repeatedNames) << what;
        EXPECT_EQ(gaps.repeatedBytes, c.repeatedBytes) << what;
        EXPECT_TRUE(gaps.blocksReported) << what;
    }
}

}  // namespace
}  // namespace qelm
