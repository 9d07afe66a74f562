/*
 * Runs whole folder scans over in-memory drives and checks what they leave behind: the folder and
 * file tables, the tree nodes, the lists of gaps and the levels reported to the hook. Most tests
 * build a MemoryFileSystem, pass it to ScanDrive with a ScanState, a RecordingTree and a
 * LevelHook, and then read those three objects. The thread comparison flattens each outcome into
 * lines with ScanResult and Exports and lets FirstDifference compare them with the single-threaded
 * run. The last two tests block chosen folders inside their listing and scan on a second thread,
 * so there the order of waiting, releasing and collecting the result matters.
 */
#include "engine/TreeScan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <exception>
#include <future>
#include <iterator>
#include <memory>
#include <new>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "ExclusionFixture.h"
#include "HeldFolders.h"
#include "ScanFixture.h"
#include "engine/TotalsRollup.h"
#include "listing/ListingExport.h"
#include "platform/Failure.h"
#include "testsupport/MemoryFileSystem.h"

namespace qelm {
namespace {

using testing::FolderRecordText;
using testing::LevelHook;
using testing::RecordingTree;
using testing::ScanDrive;

// Each node prints as text(index<-parent record), with the index looked up in NodeIndexStore
// through the node's storeEntry. "SYSTEM(3<2)" is thus the node with index 3 below the folder of
// record 2. A wrong store entry shows up here as a wrong number even when the texts are in order.
std::string NodeList(const RecordingTree& tree, const ScanState& state) {
    std::string text;
    for (const auto& node : tree.nodes) {
        text += node.text + "(" + std::to_string(state.Result.NodeIndexStore[node.storeEntry]) +
                "<" + std::to_string(node.parentRecord) + ") ";
    }
    return text;
}

TEST(TreeMake, ScansTheWorkedExampleLevelByLevel) {
    MemoryFileSystem fs = testing::WorkedExampleDrive();
    ScanState state;
    RecordingTree tree;
    // A leftover node from before the scan. NodeList below expects four nodes without it, so the
    // scan has to empty the tree before it adds its own.
    tree.nodes.push_back({"from an earlier scan", 9, -1});
    LevelHook hook;
    ScanDrive(state, fs, "/", tree, hook);

    EXPECT_EQ(hook.levels, (std::vector<std::int32_t>{0, 1, 2}));
    EXPECT_EQ(state.Result.LastLevel, 2);
    // Five entries for four folders: the root has 2, then DOS 0 and WINDOWS 1, then two zeros for
    // the last level. That fits a childless folder such as DOS keeping a zero in the level below
    // it, next to the one for SYSTEM.
    EXPECT_EQ(state.Run.ChildCountList, (std::vector<std::int32_t>{2, 0, 1, 0, 0}));
    EXPECT_EQ(NodeList(tree, state), "c: [data](0<-1) DOS(1<0) WINDOWS(2<0) SYSTEM(3<2) ");
    EXPECT_EQ(state.Result.NodeIndexCursor, 4U);

    ASSERT_EQ(state.Result.FolderTable.recordCount(), 4U);
    // The two numbers before the final name bound the folder's files in the file table, at six per
    // file. The root's two files take 0 to 12, the one in DOS 12 to 18, the one in WINDOWS 18 to
    // 24, and SYSTEM, which has none, gets the empty range 24 to 24. Each range starts where the
    // previous folder's ends, so the order of listing is part of what is checked.
    EXPECT_EQ(FolderRecordText(state, 0), "A|A|0|c: [data]|0|2|532|2|0|12|c: [data]");
    EXPECT_EQ(FolderRecordText(state, 1), "0|0|1|c:\\DOS|2162688|1|4000|0|12|18|DOS");
    EXPECT_EQ(FolderRecordText(state, 2), "0|0|0|c:\\WINDOWS|2162688|1|1000|1|18|24|WINDOWS");
    EXPECT_EQ(FolderRecordText(state, 3), "1|0|2|c:\\WINDOWS\\SYSTEM|2162688|0|0|0|24|24|SYSTEM");
    ASSERT_EQ(state.Result.FileTable.recordCount(), 4U);
    // Files appear in the order of their folders' records, so the root's come first and those of
    // deeper folders follow. The folder of the root's files is plain "c:", without the label that
    // the root's own record carries.
    const char* names[] = {"AUTOEXEC.BAT", "CONFIG.SYS", "EDIT.COM", "WIN.INI"};
    const char* folders[] = {"c:", "c:", "c:\\DOS", "c:\\WINDOWS"};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(state.Result.FileTable.field(i, FileField::FileName), names[i]);
        EXPECT_EQ(state.Result.FileTable.field(i, FileField::FileFolder), folders[i]);
    }
}

// The same state and tree serve both scans, the second over an empty drive. Anything the scan
// failed to reset, such as the file table, the child counts or the nodes, would survive from the
// first drive and break a count below.
TEST(TreeMake, ARescanReplacesEverything) {
    MemoryFileSystem fs = testing::WorkedExampleDrive();
    MemoryFileSystem empty;
    ScanState state;
    RecordingTree tree;
    LevelHook hook;
    ScanDrive(state, fs, "/", tree, hook);
    ScanDrive(state, empty, "/", tree, hook);

    EXPECT_EQ(state.Result.LastLevel, 0);
    EXPECT_EQ(state.Run.ChildCountList, (std::vector<std::int32_t>{0}));
    EXPECT_EQ(tree.nodes.size(), 1U);
    ASSERT_EQ(state.Result.FolderTable.recordCount(), 1U);
    EXPECT_EQ(FolderRecordText(state, 0), "A|A|0|c: [data]|0|0|0|0|0|0|c: [data]");
    EXPECT_EQ(state.Result.FileTable.recordCount(), 0U);
}

TEST(TreeMake, ARootWithoutSubfoldersIsOneLevel) {
    MemoryFileSystem fs;
    fs.addFile("/", "A.TXT", 10);
    fs.addFile("/", "B.TXT", 20);
    ScanState state;
    RecordingTree tree;
    LevelHook hook;
    ScanDrive(state, fs, "/", tree, hook);

    EXPECT_EQ(hook.levels, (std::vector<std::int32_t>{0}));
    EXPECT_EQ(state.Run.ChildCountList, (std::vector<std::int32_t>{0}));
    EXPECT_EQ(FolderRecordText(state, 0), "A|A|0|c: [data]|0|2|30|0|0|12|c: [data]");
}

// c:\A\B\...\L, each folder holding one file.
MemoryFileSystem Chain(int depth) {
    MemoryFileSystem fs;
    std::string location = "/";
    for (int d = 0; d < depth; ++d) {
        location = fs.addFolder(location, std::string(1, static_cast<char>('A' + d)));
        fs.addFile(location, "F", 1);
    }
    return fs;
}

// SUB holds one readable file and two entries, a file and a folder, whose details fail with the
// case's error. With EACCES the two failures together give a single outcome for SUB, not one per
// entry. With ENOENT the entries count as having vanished and SUB is not reported. In both cases x
// is still counted, and "inner" gets no record.
TEST(TreeMake, AFolderWithEntriesWhoseDetailsCannotBeReadIsUnreadableAndCountsWhatWasRead) {
    const struct {
        const char* name;
        int error;                               // of the entries "locked" and "inner" of SUB
        std::vector<ListingOutcome> unreadable;  // of SUB
    } cases[] = {
        {"no permission", EACCES, {{ListingFault::DetailsUnreadable, EACCES}}},
        {"gone since the folder was read", ENOENT, {}},
    };
    for (const auto& c : cases) {
        MemoryFileSystem fs;
        fs.addFile("/", "a.txt", 10);
        const std::string sub = fs.addFolder("/", "SUB");
        fs.addFile(sub, "x", 5);
        fs.addFile(sub, "locked", 7);
        fs.addFolder(sub, "inner");
        fs.setEntryFault(sub, "locked", c.error);
        fs.setEntryFault(sub, "inner", c.error);
        ScanState state;
        RecordingTree tree;
        LevelHook hook;
        ScanDrive(state, fs, "/", tree, hook);
        // Adds the counts of subfolders to their parents in the table itself. The root's file
        // count becomes 2 only through this step: a.txt of its own and x from SUB.
        SubDirSum(state.Result.FolderTable);

        ASSERT_EQ(state.Result.FolderTable.recordCount(), 2U) << c.name;  // the root and SUB
        const auto field = [&](std::size_t record, FolderField f) {
            return std::string(state.Result.FolderTable.field(record, f));
        };
        EXPECT_EQ(field(1, FolderField::Path), "c:\\SUB") << c.name;
        EXPECT_EQ(field(1, FolderField::FileCount), "1") << c.name;  // x alone
        EXPECT_EQ(field(1, FolderField::ByteCount), "5") << c.name;
        EXPECT_EQ(field(1, FolderField::FolderCount), "0") << c.name;
        EXPECT_EQ(field(0, FolderField::FileCount), "2") << c.name;  // rolled up
        std::vector<ListingOutcome> unreadable;
        for (const UnreadableFolder& u : state.Result.UnreadableFolders) {
            // Record 0 is the root, so 1 is SUB. The fault has to be charged to the folder that
            // contains the entries, as the entries have no records to carry it.
            EXPECT_EQ(u.record, 1U) << c.name;
            unreadable.push_back(u.outcome);
        }
        EXPECT_EQ(unreadable, c.unreadable) << c.name;
        EXPECT_EQ(tree.unreadable.size(), c.unreadable.size()) << c.name;
    }
}

TEST(TreeMake, StopsAfterLevelTenAndRecordsButDoesNotListItsFolders) {
    MemoryFileSystem fs = Chain(12);
    ScanState state;
    RecordingTree tree;
    LevelHook hook;
    ScanDrive(state, fs, "/", tree, hook);

    // Levels 0 to 10 make eleven hook calls. Listing J at level 10 still finds K, which therefore
    // gets a record and a node, but K is not opened and so L is never found.
    EXPECT_EQ(hook.levels.size(), 11U);
    EXPECT_EQ(state.Result.LastLevel, 10);
    ASSERT_EQ(state.Result.FolderTable.recordCount(), 12U);  // root, A to K
    EXPECT_EQ(FolderRecordText(state, 10),
              "9|8|9|c:\\A\\B\\C\\D\\E\\F\\G\\H\\I\\J|2162688|1|1|1|54|60|J");
    // K's file range is 0 to 0 because no listing ever filled it in. A folder that was listed and
    // found empty has a range at the current end of the file table instead, like SYSTEM with 24 to
    // 24 in the worked example.
    EXPECT_EQ(FolderRecordText(state, 11),
              "10|9|10|c:\\A\\B\\C\\D\\E\\F\\G\\H\\I\\J\\K|2162688|0|0|0|0|0|K");
    EXPECT_EQ(tree.nodes.back().text, "K");
    EXPECT_EQ(tree.nodes.back().parentRecord, 10);
    EXPECT_EQ(fs.timesListed("/A/B/C/D/E/F/G/H/I/J/K"), 0);
    // One file each from A to J. K has a file too, but it stays unseen because K is not listed.
    EXPECT_EQ(state.Result.FileTable.recordCount(), 10U);
}

TEST(TreeMake, AStopAtTheEndOfLevelThreeEndsTheScanThere) {
    MemoryFileSystem fs = Chain(8);
    ScanState state;
    RecordingTree tree;
    LevelHook hook;
    // Clearing ContinueFlag from inside the hook is how a stop is requested in mid-scan. When the
    // hook runs for level 3, that level's listing is already in the tables: C has its file count
    // and its subfolder D is recorded. The scan then ends before D is opened.
    hook.onLevel = [&](std::int32_t level) {
        if (level == 3) {
            state.Run.ContinueFlag = 0;
        }
    };
    ScanDrive(state, fs, "/", tree, hook);

    EXPECT_EQ(hook.levels, (std::vector<std::int32_t>{0, 1, 2, 3}));
    EXPECT_EQ(state.Result.LastLevel, 3);
    ASSERT_EQ(state.Result.FolderTable.recordCount(), 5U);  // root, A to D
    EXPECT_EQ(tree.nodes.size(), 5U);
    EXPECT_EQ(state.Result.FolderTable.field(3, FolderField::FileCount), "1");  // C was listed
    EXPECT_EQ(FolderRecordText(state, 4), "3|2|3|c:\\A\\B\\C\\D|2162688|0|0|0|0|0|D");
}

// Two SAME folders and two DEEP folders sit under different parents, so matching nodes by name
// would attach them wrongly. The second DEEP must hang below record 5, the SAME of Y, and not
// below record 3, the SAME of X. ZZ, childless between the two SAME folders, checks that an empty
// folder does not shift the children of those after it.
TEST(TreeMake, NodesFollowTheirOwnParentsAtEveryDepth) {
    MemoryFileSystem fs;
    const std::string x = fs.addFolder("/", "X");
    const std::string y = fs.addFolder("/", "Y");
    const std::string x1 = fs.addFolder(x, "SAME");
    fs.addFolder(x, "ZZ");
    const std::string y1 = fs.addFolder(y, "SAME");
    fs.addFolder(x1, "DEEP");
    fs.addFolder(y1, "DEEP");
    ScanState state;
    RecordingTree tree;
    LevelHook hook;
    ScanDrive(state, fs, "/", tree, hook);

    EXPECT_EQ(NodeList(tree, state),
              "c: [data](0<-1) X(1<0) Y(2<0) SAME(3<1) ZZ(4<1) SAME(5<2) DEEP(6<3) DEEP(7<5) ");
    EXPECT_EQ(state.Result.FolderTable.field(6, FolderField::Path), "c:\\X\\SAME\\DEEP");
    EXPECT_EQ(state.Result.FolderTable.field(7, FolderField::Path), "c:\\Y\\SAME\\DEEP");
    EXPECT_EQ(state.Run.ChildCountList, (std::vector<std::int32_t>{2, 2, 1, 1, 0, 1, 0, 0, 0}));
}

// Each folder is opened with its parent as the parent's own listing saw it, so that a drive
// that holds the parent open opens the folder in it: the root's folders with the root's
// (unknown) identity, every other one with its own parent's.
TEST(TreeMake, OpensEachFolderWithItsParentAsTheParentsListingSawIt) {
    MemoryFileSystem fs;
    const std::string x = fs.addFolder("/", "X");
    const std::string y = fs.addFolder("/", "Y");
    const std::string x1 = fs.addFolder(x, "SAME");
    const std::string y1 = fs.addFolder(y, "SAME");
    const std::string deep = fs.addFolder(x1, "DEEP");
    // The identity handed on has to be right with several threads as well, when listings of one
    // level may finish in a different order from the one in which they were started.
    for (const unsigned threads : {1U, 8U}) {
        ScanState state;
        RecordingTree tree;
        LevelHook hook;
        ScanDrive(state, fs, "/", tree, hook, threads);
        EXPECT_EQ(fs.parentGiven("/"), std::nullopt);
        // The first element spells out its pair type because the element type of the list is
        // deduced from it. The others are bare braces and convert to that type, which also turns
        // the "/" literals into strings.
        for (const auto& [folder, parent] :
             {std::pair{x, std::string("/")}, {y, "/"}, {x1, x}, {y1, y}, {deep, x1}}) {
            const std::optional<FolderIdentity> given = fs.parentGiven(folder);
            ASSERT_TRUE(given.has_value()) << folder;
            EXPECT_EQ(*given, fs.identityAt(parent)) << folder;
            // Only a parent that was itself found by a listing has a known identity. The root was
            // not found in any folder, so its children X and Y receive an identity that is not
            // known.
            EXPECT_EQ(given->known(), parent != "/") << folder;
        }
    }
}

// The limit is tested between levels, so a level that has begun is finished even when it goes far
// past it. With 100 folders of 200 each, level 0 finds 100 and the scan goes on. Level 1 brings
// the total to 20100, and those 20000 subfolders are recorded but not listed.
TEST(TreeMake, TheFolderLimitEndsTheScanAfterItsLevelAndTheStoreGrows) {
    const struct {
        int topFolders;
        int subfoldersEach;
        std::size_t levels;
        int lastListed;
    } cases[] = {
        {16005, 0, 1, 0},  // level 0 alone passes the limit
        {15999, 0, 2, 1},  // one short: level 1 lists them all
        {100, 200, 2, 0},  // level 1 reaches 20100
    };
    for (const auto& c : cases) {
        MemoryFileSystem fs;
        for (int t = 0; t < c.topFolders; ++t) {
            const std::string top = fs.addFolder("/", "T" + std::to_string(t));
            for (int s = 0; s < c.subfoldersEach; ++s) {
                fs.addFolder(top, "S" + std::to_string(s));
            }
        }
        ScanState state;
        RecordingTree tree;
        LevelHook hook;
        ScanDrive(state, fs, "/", tree, hook);

        // Each top folder counts once for itself and once for each of its subfolders: 100 * (1 +
        // 200) = 20100. The root is left out here and added as the + 1 in the checks below.
        const std::size_t folders = static_cast<std::size_t>(c.topFolders) * (1 + c.subfoldersEach);
        EXPECT_EQ(hook.levels.size(), c.levels) << c.topFolders;
        ASSERT_EQ(state.Result.FolderTable.recordCount(), folders + 1);
        ASSERT_EQ(tree.nodes.size(), folders + 1);
        // Node n must still find the value n through its store entry, also for entries written
        // before the store grew. Losing or moving old values while growing would show at a low n.
        for (std::size_t n = 0; n < tree.nodes.size(); ++n) {
            ASSERT_EQ(
                static_cast<std::size_t>(state.Result.NodeIndexStore[tree.nodes[n].storeEntry]), n);
        }
        const std::size_t last = state.Result.FolderTable.recordCount() - 1;
        // The last record lies on the deepest level found, so whether it was listed tells on which
        // side of the limit the scan ended.
        EXPECT_EQ(fs.timesListed(state.Result.FolderTable.location(last)), c.lastListed);
    }
}

// What a scan leaves behind, every table text, working list and hook call, as lines.
std::vector<std::string> ScanResult(const ScanState& state, const RecordingTree& tree,
                                    const LevelHook& hook) {
    std::vector<std::string> lines;
    for (std::size_t r = 0; r < state.Result.FolderTable.recordCount(); ++r) {
        // Device and inode go into the line along with the text, so two folders swapped between
        // equal names are noticed even if their visible fields agree.
        const FolderIdentity& identity = state.Result.FolderTable.identity(r);
        lines.push_back("folder " + FolderRecordText(state, r) + " @" +
                        std::string(state.Result.FolderTable.location(r)) + " #" +
                        std::to_string(identity.device) + "." + std::to_string(identity.inode));
    }
    for (std::size_t r = 0; r < state.Result.FileTable.recordCount(); ++r) {
        lines.push_back("file " + testing::FileRecordText(state, r));
    }
    std::string counts = "counts";
    for (const std::int32_t n : state.Run.ChildCountList) {
        counts += " " + std::to_string(n);
    }
    lines.push_back(counts);
    lines.push_back(NodeList(tree, state));
    // The marks made in the tree and the folders kept in the result are written separately. A run
    // that reports a fault to one but not to the other, or in another order, differs in these
    // lines.
    for (const auto& u : tree.unreadable) {
        lines.push_back("marked " + std::to_string(u.record));
    }
    for (const UnreadableFolder& u : state.Result.UnreadableFolders) {
        lines.push_back("unreadable " + std::to_string(u.record) + " " +
                        std::to_string(static_cast<int>(u.outcome.fault)) + " " +
                        std::to_string(u.outcome.error));
    }
    std::string levels = "levels";
    for (const std::int32_t level : hook.levels) {
        levels += " " + std::to_string(level);
    }
    lines.push_back(levels + " last " + std::to_string(state.Result.LastLevel) + " cursor " +
                    std::to_string(state.Result.NodeIndexCursor));
    return lines;
}

// The export of the scan in every order, rolled up first as the display command does.
std::vector<std::string> Exports(ScanState& state) {
    SubDirSum(state.Result.FolderTable);
    // Sorting requires an observer, but its progress is of no interest here, so every callback
    // does nothing.
    struct : ExportObserver {
        void CounterStarted() override {}
        void PassEnded(PassMode, std::int32_t) override {}
        void ProgressStepped(std::int32_t) override {}
        void PairsCounted(std::size_t) override {}
    } quiet;
    std::vector<std::string> all;
    for (const std::int32_t column : {0, 1, 2, 5}) {
        state.View.SortColumn = column;
        state.View.AttributeMask = 39;
        // Set before every pass, so that no export depends on the value that the scan or the pass
        // before it left in the flag.
        state.Run.ContinueFlag = 1;
        OutputLines lines;
        SortFile(state, lines, quiet);
        all.insert(all.end(), lines.begin(), lines.end());
    }
    return all;
}

// The first line where two results differ, or "same".
std::string FirstDifference(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
        if (a[i] != b[i]) {
            return "line " + std::to_string(i) + ": " + a[i] + " / " + b[i];
        }
    }
    return a.size() == b.size()
               ? "same"
               : "lengths " + std::to_string(a.size()) + " / " + std::to_string(b.size());
}

// Names of every kind: mixed case, equal once upper-cased, Japanese, not UTF-8, dot names.
std::string RandomName(std::mt19937& random) {
    static const char* const names[] = {
        "readme",
        "README",
        "Report.TXT",
        "a",
        "B",
        "z.tar.gz",
        ".profile",
        ".cache",
        "書類",
        "報告.doc",
        "ｶﾀｶﾅ",
        "ＡＢＣ",
        "コーヒー",
        "\xff\xfe.bin",
        "name with space",
        "x\\y",
        "quote\"d",
        "line\nfeed",
        "émigré",
        "data_01",
    };
    std::string name = names[random() % std::size(names)];
    // Two names in three get a number from 0 to 49, the rest stay bare. With only twenty stems,
    // repeats and names that differ only in case come up often, which is what puts the ordering of
    // equal names to the test.
    if (random() % 3 != 0) {
        name += std::to_string(random() % 50);
    }
    return name;
}

// A random tree below `parent`, `depth` levels at most, with empty folders, files of every
// size and attribute, and now and then a folder that cannot be read whole.
void RandomTree(MemoryFileSystem& fs, std::mt19937& random, const std::string& parent, int depth) {
    const int files = static_cast<int>(random() % 6);
    for (int f = 0; f < files; ++f) {
        const std::uint32_t attributes[] = {Attribute::Archive, 0, Attribute::ReadOnly | 32,
                                            Attribute::System, Attribute::Hidden | 35};
        // Three of these fit in 32 bits signed, while 3000000000 and 5 GiB do not, so sums and
        // sort keys must cope with both kinds side by side.
        const std::int64_t sizes[] = {0, 512, 3000000000, 5LL << 30, 1000000000};
        // C++ leaves open the order in which these arguments are evaluated, and several of them
        // draw from the generator. A seed may therefore give another tree with another compiler.
        // The comparison does not mind, because all thread counts scan the one drive that was
        // built.
        fs.addFile(
            parent, RandomName(random), sizes[random() % 5], attributes[random() % 5],
            LocalTime{1975 + static_cast<int>(random() % 140), 1 + static_cast<int>(random() % 12),
                      1 + static_cast<int>(random() % 28), static_cast<int>(random() % 24),
                      static_cast<int>(random() % 60), static_cast<int>(random() % 60)});
    }
    if (depth == 0) {
        return;
    }
    const int folders = static_cast<int>(random() % 5);
    for (int d = 0; d < folders; ++d) {
        // The suffix with the loop number keeps siblings apart even when RandomName returns the
        // same stem twice.
        const std::string child =
            fs.addFolder(parent, RandomName(random) + "_" + std::to_string(d));
        // The branches exclude each other, so a folder gets at most one of the three disturbances.
        // The later draws happen only when the earlier ones miss, and the recursion below fills
        // the folder in either case.
        if (random() % 17 == 0) {
            fs.setFault(child, {ListingFault::CannotOpen, 13});
        } else if (random() % 23 == 0) {
            fs.setFault(child, {ListingFault::ReadFailed, 5}, 1);
        } else if (random() % 29 == 0) {
            fs.replaceFolder(child);
        }
        RandomTree(fs, random, child, depth - 1);
    }
}

// The shape picks a structure that strains one part of the scan, and the seed fixes the random
// choices within it. A shape outside 0 to 4 gives an empty drive.
MemoryFileSystem GeneratedDrive(int shape, unsigned seed) {
    MemoryFileSystem fs;
    std::mt19937 random(seed);
    switch (shape) {
        case 0:  // random shapes
            RandomTree(fs, random, "/", 7);
            break;
        // Twelve levels go past the point where a scan without allLevels stops, so the chain ends
        // early under one set of choices and is followed to the bottom under the other.
        case 1: {  // a twelve-deep chain beside random folders
            std::string chain = "/";
            for (int i = 0; i < 12; ++i) {
                chain = fs.addFolder(chain, std::string(1, static_cast<char>('a' + i)));
                fs.addFile(chain, RandomName(random), i);
            }
            RandomTree(fs, random, "/", 4);
            break;
        }
        // The first level has about 90 folders, well below the limit, and the next adds 200 for
        // each of them, some 18,000 in all. The limit is thus passed in the middle of a level
        // whose listings are shared among threads.
        case 2:  // a level that crosses 16,000 folders
            for (int t = 0; t < 90; ++t) {
                const std::string top = fs.addFolder("/", RandomName(random) + std::to_string(t));
                for (int s = 0; s < 200; ++s) {
                    fs.addFolder(top, "S" + std::to_string(s));
                }
            }
            break;
        case 3: {  // a folder of 100,000 files beside small ones
            const std::string big = fs.addFolder("/", "Big");
            // The numbers run downward, so the files are not added in ascending order of their
            // numbers.
            for (int f = 100000; f > 0; --f) {
                fs.addFile(big, RandomName(random) + std::to_string(f), f % 7000);
            }
            RandomTree(fs, random, "/", 3);
            break;
        }
        case 4: {  // a folder read in parts whose names are equal once upper-cased across parts
            const std::string big = fs.addFolder("/", "Mixed");
            // Large enough for its merge to be shared by several threads.
            for (int i = 0; i < 40000; ++i) {
                fs.addFile(big, "dup" + std::to_string(i % 5000) + RandomName(random), i);
                if (i % 3000 == 0) {
                    RandomTree(fs, random, fs.addFolder(big, "sub" + std::to_string(i)), 1);
                }
            }
            // Repeats the names of the first loop in capitals, 40,000 files later. "dup7..." and
            // "DUP7..." can then be equal once upper-cased while lying far apart in the folder, so
            // the order of equal names depends on how the parts are merged. The same holds for
            // sub3000 and SUB3000.
            for (int i = 0; i < 40000; ++i) {
                fs.addFile(big, "DUP" + std::to_string(i % 5000) + RandomName(random), i);
                if (i % 3000 == 0) {
                    fs.addFolder(big, "SUB" + std::to_string(i));
                }
            }
            break;
        }
    }
    return fs;
}

TEST(TreeMake, ListsOnAnyNumberOfThreadsWithTheResultOfOneThread) {
    ScanChoices everything;
    everything.allLevels = everything.dotFolders = everything.linksOnce = everything.diskUsage =
        true;
    for (int shape = 0; shape < 5; ++shape) {
        // Only the random shape gains from more seeds and gets six; the other four get one each.
        // That makes ten drives, each scanned with two sets of choices and four thread counts.
        for (unsigned seed = 1; seed <= (shape == 0 ? 6U : 1U); ++seed) {
            for (const ScanChoices& choices : {ScanChoices{}, everything}) {
                // Built once for each set of choices and shared by all thread counts, so that any
                // difference comes from the scan and not from the drive.
                MemoryFileSystem fs = GeneratedDrive(shape, seed);
                std::vector<std::string> expected;
                std::vector<std::string> expectedExports;
                // One thread must stay first in this list: its run fills the expected lines that
                // the later runs are compared with.
                for (const unsigned threads : {1U, 2U, 8U, 16U}) {
                    ScanState state;
                    state.Run.Choices = choices;
                    RecordingTree tree;
                    LevelHook hook;
                    ScanDrive(state, fs, "/", tree, hook, threads);
                    // Taken before Exports, which rolls the folder counts up in place. In the
                    // other order the counts of single folders as scanned would never be compared.
                    const std::vector<std::string> result = ScanResult(state, tree, hook);
                    const std::vector<std::string> exports = Exports(state);
                    if (threads == 1) {
                        expected = result;
                        expectedExports = exports;
                        continue;
                    }
                    EXPECT_EQ(FirstDifference(result, expected), "same")
                        << "shape " << shape << " seed " << seed << " threads " << threads;
                    EXPECT_EQ(FirstDifference(exports, expectedExports), "same")
                        << "shape " << shape << " seed " << seed << " threads " << threads;
                }
            }
        }
    }
}

// With every level scanned, a folder without subfolders adds nothing more to the walk's list:
// it grows with the folders, not with the folders times the levels.
TEST(TreeMake, AScanOfEveryLevelKeepsItsWalkAsLongAsItsFolders) {
    MemoryFileSystem fs;
    for (int f = 0; f < 100000; ++f) {
        fs.addFolder("/", "leaf" + std::to_string(f));
    }
    std::string chain = "/";
    // The chain gives the walk many levels after the 100,000 leaves were seen at level 1. If each
    // leaf kept an entry at every later level, the list would pass four million entries, against
    // 101,041 folder records.
    for (int d = 0; d < 40; ++d) {
        chain = fs.addFolder(chain, "d" + std::to_string(d));
    }
    for (int f = 0; f < 1000; ++f) {
        fs.addFolder(chain, "bottom" + std::to_string(f));
    }
    ScanState state;
    state.Run.Choices.allLevels = true;
    RecordingTree tree;
    LevelHook hook;
    ScanDrive(state, fs, "/", tree, hook);
    EXPECT_EQ(state.Result.FolderTable.recordCount(), 1U + 100000 + 40 + 1000);
    // The chain's folders lie on levels 1 to 40 and the bottom ones on 41, which is listed too
    // although nothing is below it. Here allLevels lifts both the level limit and the folder
    // limit, as level 1 alone has over 100,000 folders.
    EXPECT_EQ(state.Result.LastLevel, 41);
    EXPECT_LE(state.Run.ChildCountList.size(), state.Result.FolderTable.recordCount());
    EXPECT_EQ(tree.nodes.size(), state.Result.FolderTable.recordCount());
}

TEST(TreeMake, SizesOnDiskAreTheSpaceTakenOrTheLengthWhereTheDriveReportsNone) {
    for (const bool reported : {true, false}) {
        MemoryFileSystem fs;
        MemoryFileSystem::Entry sparse{"IMAGE.RAW", Attribute::Archive, 1LL << 30, {}, {}};
        // A file of 1 GiB that takes no space at all. Zero is a real answer here and has to be
        // told apart from a drive that reports nothing, where the length is used.
        sparse.allocated = 0;
        fs.addEntry("/", sparse);
        fs.addFile(fs.addFolder("/", "DOCS"), "A.TXT", 1);  // one block of 4 KiB
        if (!reported) {
            fs.reportNoBlocks();
        }
        ScanState state;
        state.Run.Choices.diskUsage = true;
        RecordingTree tree;
        LevelHook hook;
        ScanDrive(state, fs, "/", tree, hook);
        RollUpScan(state);
        EXPECT_EQ(testing::FileRecordText(state, 0).substr(0, 9), "IMAGE.RAW");
        // The size key starts with the number of digits in two places, so that keys compared as
        // text sort by value: 0 gives "01" and "0", 4096 gives "04" and "4096", and 1073741824
        // gives "10" and its ten digits.
        EXPECT_EQ(state.Result.FileTable.field(0, FileField::SizeKey),
                  reported ? "010" : "101073741824");
        EXPECT_EQ(state.Result.FileTable.field(1, FileField::SizeKey), reported ? "044096" : "011");
        // The rollup adds the same sizes that the keys show: 0 + 4096 where blocks are reported,
        // and 1073741824 + 1 where lengths stand in for them.
        EXPECT_EQ(state.Result.FolderTable.field(0, FolderField::ByteCount),
                  reported ? "4096" : "1073741825");
    }
}

TEST(TreeMake, CountsWhatItDidNotSee) {
    MemoryFileSystem fs;
    std::string chain = "/";
    for (int d = 0; d < 12; ++d) {
        chain = fs.addFolder(chain, std::string(1, static_cast<char>('A' + d)));
    }
    fs.addFolder("/", ".cache");
    fs.addFolder("/", ".local");
    // Added as a bare entry with the directory attribute rather than through addFolder, which is
    // what makes it count as a mount point.
    fs.addEntry("/", {"MNT", Attribute::Directory, 0, {}, {}});  // a mount point: not listed
    for (const bool all : {false, true}) {
        ScanState state;
        state.Run.Choices.allLevels = all;
        RecordingTree tree;
        LevelHook hook;
        ScanDrive(state, fs, "/", tree, hook);
        // Two under both choices, since allLevels lifts the depth limit but leaves dotFolders off.
        // Both skipped folders are in the root, so the depth reached has no effect on the number.
        EXPECT_EQ(state.Result.Gaps.dotFoldersSkipped, 2);
        EXPECT_EQ(state.Result.Gaps.mountPointsNotCrossed, 1);
        EXPECT_EQ(state.Result.Gaps.foldersNotListed, all ? 0 : 1) << "the twelfth folder, L";
    }
}

// The walk of the drive that leaves out what the patterns match, under every choice.
TEST(TreeMake, LeavesOutWhatThePatternsMatchUnderEveryChoice) {
    MemoryFileSystem fs = testing::ExclusionDrive();
    for (const ScanChoices& choices : testing::EveryChoiceExcluding()) {
        for (const unsigned threads : {1U, 4U}) {
            // The expected totals and sets come from a separate walk of the same drive under the
            // same choices, not from the scan being tested.
            const testing::ExclusionWalk walk = testing::WalkExclusionDrive(choices);
            ScanState state;
            state.Run.Choices = choices;
            RecordingTree tree;
            LevelHook hook;
            ScanDrive(state, fs, "/", tree, hook, threads);
            RollUpScan(state);
            // The qualified name is needed because the function ScanResult in the unnamed
            // namespace hides the type of the same name.
            const qelm::ScanResult& result = state.Result;
            const FolderTable& folders = result.FolderTable;
            SCOPED_TRACE(std::to_string(choices.allLevels) + std::to_string(choices.dotFolders) +
                         std::to_string(choices.linksOnce) + std::to_string(choices.diskUsage) +
                         " on " + std::to_string(threads));
            EXPECT_EQ(folders.counts(0).files, walk.files);
            EXPECT_EQ(folders.counts(0).folders, walk.folders);
            EXPECT_EQ(folders.counts(0).bytes, walk.bytes);

            // The excluded folders are recorded, empty, marked and counted; no other is.
            std::set<std::string> excluded;
            std::set<std::size_t> marked(tree.excluded.begin(), tree.excluded.end());
            // Starts at 1 because record 0 is the root, which the patterns are not expected to
            // exclude.
            for (std::size_t r = 1; r < folders.recordCount(); ++r) {
                const bool left = result.FolderListings[r].excluded;
                EXPECT_EQ(marked.contains(r), left) << folders.location(r);
                if (left) {
                    excluded.insert(std::string(folders.location(r)));
                    EXPECT_EQ(folders.counts(r), FolderCounts{}) << folders.location(r);
                }
            }
            EXPECT_EQ(excluded, walk.excludedFolders);
            // The set built from the marks hides repeats, so the length of the original list is
            // compared as well: a folder marked twice fails here.
            EXPECT_EQ(tree.excluded.size(), walk.excludedFolders.size());
            EXPECT_EQ(result.Gaps.excludedFolders,
                      static_cast<std::int64_t>(walk.excludedFolders.size()));
            EXPECT_EQ(result.Gaps.mountPointsNotCrossed, walk.mountPoints);
            EXPECT_TRUE(tree.unreadable.empty());

            // The files left out are not recorded at all.
            std::set<std::string> files;
            for (std::size_t r = 0; r < folders.recordCount(); ++r) {
                const std::string location(folders.location(r));
                for (std::size_t f = folders.firstFile(r); f < folders.endFile(r); ++f) {
                    // The root's location already ends in a slash. Joining it like the others
                    // would give "//name", which is not in the expected set.
                    files.insert((location == "/" ? "/" : location + "/") +
                                 std::string(result.FileTable.rawName(f)));
                }
            }
            EXPECT_EQ(files, walk.filesSeen);
        }
    }
}

TEST(TreeMake, PathPatternsTakeThePathFromTheDrivesRoot) {
    MemoryFileSystem fs = testing::ExclusionDrive();
    // Scanned as a drive whose root is /src, its build/tmp is /build/tmp and /src is no part.
    for (const char* pattern : {"/build/tmp", "/src/build/tmp"}) {
        ScanState state;
        state.Run.Choices.exclusions = ExclusionPatterns({pattern});
        RecordingTree tree;
        LevelHook hook;
        ScanDrive(state, fs, "/src", tree, hook);
        // The same folder is /src/build/tmp on the file system but /build/tmp seen from the scan's
        // root. Only the second form may match, so the count is 1 for one pattern and 0 for the
        // other.
        const bool anchored = std::string_view(pattern) == "/build/tmp";
        EXPECT_EQ(state.Result.Gaps.excludedFolders, anchored ? 1 : 0) << pattern;
        const std::size_t tmp = testing::FolderRecordOf(state, "c:\\BUILD\\TMP");
        EXPECT_EQ(state.Result.FolderListings[tmp].excluded, anchored) << pattern;
    }
}

TEST(TreeMake, WithoutPatternsNothingIsLeftOut) {
    MemoryFileSystem fs = testing::ExclusionDrive();
    ScanState state;
    // The files in dot folders are among the entries counted below, so the scan must enter those
    // folders for the totals to agree.
    state.Run.Choices.dotFolders = true;
    RecordingTree tree;
    LevelHook hook;
    ScanDrive(state, fs, "/", tree, hook);
    RollUpScan(state);
    std::int64_t files = 0;
    for (const testing::ExclusionEntry& e : testing::ExclusionDriveEntries()) {
        files += e.folder ? 0 : 1;
    }
    EXPECT_EQ(state.Result.FolderTable.counts(0).files, files);
    EXPECT_EQ(state.Result.Gaps.excludedFolders, 0);
    EXPECT_TRUE(tree.excluded.empty());
}

// A level where one folder fails while another one hangs, as on a drive that stopped
// answering: the failure ends the scan at once, the folder that hangs is not waited for.
TEST(TreeMake, AFailureEndsTheScanWithoutWaitingForTheRestOfItsLevel) {
    const struct {
        const char* name;
        void (*fail)();
    } cases[] = {
        {"memory runs out", [] { throw std::bad_alloc(); }},
        {"a failure of the listing", [] { throw Failure("パスが長すぎます"); }},
    };
    for (const auto& c : cases) {
        MemoryFileSystem fs;
        const std::string failing = fs.addFolder("/", "A");
        const std::string hanging = fs.addFolder("/", "B");
        fs.addFile(hanging, "F", 1);
        auto held =
            std::make_shared<testing::HeldFolders>(std::set<std::string, std::less<>>{hanging});
        fs.onOpen = [held, failing, fail = c.fail](std::string_view location) {
            // A fails once B hangs, so that the scan has a listing to wait for.
            if (location == failing) {
                // Gives up after a while instead of waiting forever. If B never hangs, A is listed
                // without failing, and the missing exception is then reported by the check further
                // down.
                if (held->waitHeld(1)) {
                    fail();
                }
                return;
            }
            // The last the listing of B does here: once it returns, the test goes on to free
            // what this reads.
            (*held)(location);
        };
        // Two threads, so that A and B can be open at once. With a single one, A could wait for B
        // while occupying the thread that B needs.
        ListingPool pool(2);
        ScanState state;
        RecordingTree tree;
        LevelHook hook;
        // The exception is returned as a value instead of being thrown again by get, so that a
        // failing scan does not leave the test before it has waited for B's listing to return.
        auto scanned = std::async(std::launch::async, [&]() -> std::exception_ptr {
            try {
                ScanDrive(state, fs, "/", tree, hook, pool);
            } catch (...) {
                return std::current_exception();
            }
            return nullptr;
        });
        const bool ended = scanned.wait_for(testing::Patience) == std::future_status::ready;
        // Read before the release, while B is still held: the scan has ended and one folder is
        // holding, so it cannot have waited for B. It must not become an ASSERT, because leaving
        // here would skip the release, and the future's destructor would wait for a scan that may
        // be stuck on B.
        EXPECT_TRUE(ended && held->holding() == 1) << c.name << ": the scan waited for B";
        // Has to come before get. If the scan did wait for B, get would otherwise block forever
        // instead of letting the test report the failure.
        held->release();
        const std::exception_ptr failure = scanned.get();
        EXPECT_TRUE(failure) << c.name;
        // Only the root's level was completed. The level with A and B failed, so the hook was not
        // called for it.
        EXPECT_EQ(hook.levels, std::vector<std::int32_t>{0}) << c.name;
        ASSERT_TRUE(held->waitReturned(1)) << c.name;
    }
}

// As many folders that never answer as the pool has threads, given up by a stop: a scan of
// another drive afterwards has the pool's full strength and completes.
TEST(LevelScan, ListingsGivenUpHoldUpNoLaterScan) {
    MemoryFileSystem stalled;
    const std::string first = stalled.addFolder("/", "A");
    const std::string second = stalled.addFolder("/", "B");
    auto held =
        std::make_shared<testing::HeldFolders>(std::set<std::string, std::less<>>{first, second});
    stalled.onOpen = [held](std::string_view location) { (*held)(location); };
    // Exactly as many threads as folders that hang, so the given-up listings occupy the whole pool
    // when the second scan begins.
    ListingPool pool(2);
    {
        ScanState state;
        // The scan is driven step by step here without ScanDrive, so the drive and the flag are
        // set by hand. The steps are start, then for each level listLevel, appendSome until it
        // returns Level, endLevel and nextLevel.
        state.Run.CurrentDrive = "c:";
        state.Run.ContinueFlag = 1;
        RecordingTree tree;
        LevelScan scan(state, stalled, ScanRoot{testing::DriveText, "/"}, tree, &pool);
        scan.start();
        // The root, which finds A and B.
        auto listed = std::make_shared<testing::Signal>();
        scan.listLevel([listed] { listed->raise(); });
        // Any answer other than Level means that the level is not finished, so the loop sleeps
        // until the callback reports something new and then tries again.
        while (scan.appendSome(1000) != LevelScan::Appended::Level) {
            ASSERT_TRUE(listed->wait());
        }
        scan.endLevel();
        ASSERT_TRUE(scan.nextLevel());
        scan.listLevel([] {});
        // Abandoning only makes sense once both folders are really stuck. Earlier, a listing might
        // not have begun yet, and its thread would not be taken.
        ASSERT_TRUE(held->waitHeld(2));
        // The block ends right after this, so the scan, its state and its tree are destroyed while
        // A and B are still held inside the pool. The listings given up must therefore not depend
        // on them.
        scan.abandon();
    }

    MemoryFileSystem other = testing::WorkedExampleDrive();
    ScanState state;
    RecordingTree tree;
    LevelHook hook;
    auto scanned =
        std::async(std::launch::async, [&] { ScanDrive(state, other, "/", tree, hook, pool); });
    const bool completed = scanned.wait_for(testing::Patience) == std::future_status::ready;
    EXPECT_TRUE(completed) << "the listings given up hold the pool's threads";
    // Comes before get for the same reason as in the test above: a scan still waiting for a pool
    // thread can then finish, and the failure is reported instead of a hang.
    held->release();
    scanned.get();
    EXPECT_EQ(hook.levels, (std::vector<std::int32_t>{0, 1, 2}));
    EXPECT_EQ(state.Result.FolderTable.recordCount(), 4U);
    // The held listings read the hook of the stalled drive, which is destroyed when the test
    // returns, so both have to be out of it first.
    ASSERT_TRUE(held->waitReturned(2));
}

}  // namespace
}  // namespace qelm
