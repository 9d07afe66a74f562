#include "engine/TreeScan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScanFixture.h"
#include "platform/MemoryFileSystem.h"

namespace qelm {
namespace {

using testing::FolderRecordText;
using testing::LevelHook;
using testing::RecordingTree;
using testing::ScanDrive;

std::string NodeList(const RecordingTree& tree, const ScanState& state) {
    std::string text;
    for (const auto& node : tree.nodes) {
        text += node.text + "(" + std::to_string(state.NodeIndexStore[node.storeEntry]) + "<" +
                std::to_string(node.parentRecord) + ") ";
    }
    return text;
}

TEST(TreeMake, ScansTheWorkedExampleLevelByLevel) {
    MemoryFileSystem fs = testing::WorkedExampleDrive();
    ScanState state;
    RecordingTree tree;
    tree.nodes.push_back({"from an earlier scan", 9, -1});
    LevelHook hook;
    ScanDrive(state, fs, "/", tree, hook);

    EXPECT_EQ(hook.levels, (std::vector<std::int32_t>{0, 1, 2}));
    EXPECT_EQ(state.LastLevel, 2);
    EXPECT_EQ(state.ChildCountList, (std::vector<std::int32_t>{2, 0, 1, 0, 0}));
    EXPECT_EQ(NodeList(tree, state), "c: [data](0<-1) DOS(1<0) WINDOWS(2<0) SYSTEM(3<2) ");
    EXPECT_EQ(state.NodeIndexCursor, 4U);

    ASSERT_EQ(state.FolderTable.recordCount(), 4U);
    EXPECT_EQ(FolderRecordText(state, 0), "A|A|0|c: [data]|0|2|532|2|0|12|c: [data]");
    EXPECT_EQ(FolderRecordText(state, 1), "0|0|1|c:\\DOS|2162688|1|4000|0|12|18|DOS");
    EXPECT_EQ(FolderRecordText(state, 2), "0|0|0|c:\\WINDOWS|2162688|1|1000|1|18|24|WINDOWS");
    EXPECT_EQ(FolderRecordText(state, 3), "1|0|2|c:\\WINDOWS\\SYSTEM|2162688|0|0|0|24|24|SYSTEM");
    ASSERT_EQ(state.FileTable.recordCount(), 4U);
    const char* names[] = {"AUTOEXEC.BAT", "CONFIG.SYS", "EDIT.COM", "WIN.INI"};
    const char* folders[] = {"c:", "c:", "c:\\DOS", "c:\\WINDOWS"};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(state.FileTable.field(i, FileField::FileName), names[i]);
        EXPECT_EQ(state.FileTable.field(i, FileField::FileFolder), folders[i]);
    }
}

TEST(TreeMake, ARescanReplacesEverything) {
    MemoryFileSystem fs = testing::WorkedExampleDrive();
    MemoryFileSystem empty;
    ScanState state;
    RecordingTree tree;
    LevelHook hook;
    ScanDrive(state, fs, "/", tree, hook);
    ScanDrive(state, empty, "/", tree, hook);

    EXPECT_EQ(state.LastLevel, 0);
    EXPECT_EQ(state.ChildCountList, (std::vector<std::int32_t>{0}));
    EXPECT_EQ(tree.nodes.size(), 1U);
    ASSERT_EQ(state.FolderTable.recordCount(), 1U);
    EXPECT_EQ(FolderRecordText(state, 0), "A|A|0|c: [data]|0|0|0|0|0|0|c: [data]");
    EXPECT_EQ(state.FileTable.recordCount(), 0U);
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
    EXPECT_EQ(state.ChildCountList, (std::vector<std::int32_t>{0}));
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

TEST(TreeMake, StopsAfterLevelTenAndRecordsButDoesNotListItsFolders) {
    MemoryFileSystem fs = Chain(12);
    ScanState state;
    RecordingTree tree;
    LevelHook hook;
    ScanDrive(state, fs, "/", tree, hook);

    EXPECT_EQ(hook.levels.size(), 11U);
    EXPECT_EQ(state.LastLevel, 10);
    ASSERT_EQ(state.FolderTable.recordCount(), 12U);  // root, A to K
    EXPECT_EQ(FolderRecordText(state, 10),
              "9|8|9|c:\\A\\B\\C\\D\\E\\F\\G\\H\\I\\J|2162688|1|1|1|54|60|J");
    EXPECT_EQ(FolderRecordText(state, 11),
              "10|9|10|c:\\A\\B\\C\\D\\E\\F\\G\\H\\I\\J\\K|2162688|0|0|0|0|0|K");
    EXPECT_EQ(tree.nodes.back().text, "K");
    EXPECT_EQ(tree.nodes.back().parentRecord, 10);
    EXPECT_EQ(fs.timesListed("/A/B/C/D/E/F/G/H/I/J/K"), 0);
    EXPECT_EQ(state.FileTable.recordCount(), 10U);
}

TEST(TreeMake, AStopAtTheEndOfLevelThreeEndsTheScanThere) {
    MemoryFileSystem fs = Chain(8);
    ScanState state;
    RecordingTree tree;
    LevelHook hook;
    hook.onLevel = [&](std::int32_t level) {
        if (level == 3) {
            state.ContinueFlag = 0;
        }
    };
    ScanDrive(state, fs, "/", tree, hook);

    EXPECT_EQ(hook.levels, (std::vector<std::int32_t>{0, 1, 2, 3}));
    EXPECT_EQ(state.LastLevel, 3);
    ASSERT_EQ(state.FolderTable.recordCount(), 5U);  // root, A to D
    EXPECT_EQ(tree.nodes.size(), 5U);
    EXPECT_EQ(state.FolderTable.field(3, FolderField::FileCount), "1");  // C was listed
    EXPECT_EQ(FolderRecordText(state, 4), "3|2|3|c:\\A\\B\\C\\D|2162688|0|0|0|0|0|D");
}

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
    EXPECT_EQ(state.FolderTable.field(6, FolderField::Path), "c:\\X\\SAME\\DEEP");
    EXPECT_EQ(state.FolderTable.field(7, FolderField::Path), "c:\\Y\\SAME\\DEEP");
    EXPECT_EQ(state.ChildCountList, (std::vector<std::int32_t>{2, 2, 1, 1, 0, 1, 0, 0, 0}));
}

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

        const std::size_t folders = static_cast<std::size_t>(c.topFolders) * (1 + c.subfoldersEach);
        EXPECT_EQ(hook.levels.size(), c.levels) << c.topFolders;
        ASSERT_EQ(state.FolderTable.recordCount(), folders + 1);
        ASSERT_EQ(tree.nodes.size(), folders + 1);
        for (std::size_t n = 0; n < tree.nodes.size(); ++n) {
            ASSERT_EQ(static_cast<std::size_t>(state.NodeIndexStore[tree.nodes[n].storeEntry]), n);
        }
        const std::size_t last = state.FolderTable.recordCount() - 1;
        EXPECT_EQ(fs.timesListed(state.FolderTable.location(last)), c.lastListed);
    }
}

}  // namespace
}  // namespace qelm
