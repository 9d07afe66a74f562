/*
 * Checks how chosen folder and file records become a removal plan, and that carrying out such a
 * plan removes just those entries. The parameterised test fills scan tables by hand, turns names
 * into record numbers through the maps kept beside the tables, calls RemovalPlanOf and compares
 * the plan, written out as text, with the expected text. The last test takes the whole path on a
 * real folder: scan, choice of records, plan, RemoveRecorded, then a look at the disk and the
 * report.
 */
#include "engine/RemovalPlan.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "ScanFixture.h"
#include "TempFolder.h"
#include "engine/TextFormat.h"
#include "platform/LinuxFileSystem.h"

namespace qelm {
namespace {

namespace fs = std::filesystem;

/// Tables of a drive whose root is /drive, made record by record as a scan makes them, with
/// the locations and identities its listings would have found.
class PlanTables {
  public:
    PlanTables() {
        // The root takes record 0, so the first call of folder() makes record 1. It is given no
        // identity, which is why the expected plans show it as "/drive#0".
        result.FolderTable.appendRecord(
            {FolderTable::RootMark, FolderTable::RootMark, 0, "c: [/]", 0, "c: [/]"}, "/drive");
    }

    /// Appends folder `name` (as it is on the disk) below record `parent`, a mount point when
    /// `mounted`, and returns its record; its inode is its record number.
    std::size_t folder(std::size_t parent, const std::string& name, bool mounted = false) {
        FolderTable& folders = result.FolderTable;
        // The count before appending is the number the new record will get.
        const std::size_t record = folders.recordCount();
        // The root's own path is the text "c: [/]", which cannot be extended, so its children
        // start from "c:". Old below Docs gets "c:\DOCS\OLD", while its location keeps the case:
        // "/drive/Docs/Old".
        const std::string path =
            (parent == 0 ? std::string("c:") : std::string(folders.path(parent))) + "\\" +
            UpperCased(name);
        const std::string location = std::string(folders.location(parent)) + "/" + name;
        // Folders directly below the root have level 0, like the root itself; from there each step
        // down adds one, so Docs is 0, Old 1 and Deep 2.
        folders.appendRecord({parent == 0 ? 0 : folders.level(parent) + 1, folders.folderId(parent),
                              static_cast<std::int64_t>(record), path, 0, UpperCased(name)},
                             mounted ? "" : location,
                             mounted ? FolderIdentity{} : FolderIdentity{7, record}, parent);
        // The key is the bare name, so names must be unique in the whole example drive; a repeated
        // one would replace the earlier record.
        byName[name] = record;
        return record;
    }

    /// Appends the files `names` of folder record `folder`, in this order.
    void files(std::size_t folder, const std::vector<std::string>& names) {
        FileTable& table = result.FileTable;
        // A folder owns one unbroken run of file records, from the count before the loop to the
        // count after it. Calling this twice for a folder would move the run and leave the earlier
        // files outside it.
        result.FolderTable.setFirstFile(folder, table.recordCount());
        for (const std::string& name : names) {
            fileByName[std::string(result.FolderTable.location(folder)) + "/" + name] =
                table.recordCount();
            table.appendRecord({name, PackDosDateTime({1980, 1, 1, 0, 0, 0}), 1, 32,
                                result.FolderTable.path(folder)});
        }
        result.FolderTable.setEndFile(folder, table.recordCount());
    }

    ScanResult result;
    std::map<std::string, std::size_t> byName;
    std::map<std::string, std::size_t> fileByName;  // by location
};

/// The plan as text: "LOCATION#INODE: files, Folder#INODE{...}" per target, joined by "; ".
std::string FolderText(const RemovalFolder& folder) {
    // Files come before subfolders, each in the order of the plan, so the comparison also checks
    // order and inodes. Old, for example, reads "Old#4{o1 Deep#6{d1}}", and a folder with nothing
    // in it would end in "{}".
    std::string text = folder.name + "#" + std::to_string(folder.identity.inode) + "{";
    std::string inner;
    for (const std::string& file : folder.files) {
        inner += (inner.empty() ? "" : " ") + file;
    }
    for (const RemovalFolder& below : folder.folders) {
        inner += (inner.empty() ? "" : " ") + FolderText(below);
    }
    return text + inner + "}";
}

std::string PlanText(const std::vector<RemovalTarget>& targets) {
    std::string text;
    for (const RemovalTarget& target : targets) {
        text += (text.empty() ? "" : "; ") + target.parentLocation + "#" +
                std::to_string(target.parentIdentity.inode) + ":";
        for (const std::string& file : target.files) {
            text += " " + file;
        }
        for (const RemovalFolder& folder : target.folders) {
            text += " " + FolderText(folder);
        }
    }
    return text;
}

// /drive: readme.txt b.bin, Docs (a.txt Z.txt, Old (o1, Deep (d1)), mnt mounted), Music
// (m.mp3), Media mounted.
PlanTables ExampleDrive() {
    // The order of the calls fixes the record numbers, which return as inodes in the expected
    // plans: Docs 1, Music 2, Media 3, Old 4, mnt 5, Deep 6. Moving or inserting a folder call
    // changes those texts.
    PlanTables t;
    t.files(0, {"b.bin", "readme.txt"});
    const std::size_t docs = t.folder(0, "Docs");
    const std::size_t music = t.folder(0, "Music");
    t.folder(0, "Media", true);
    t.files(docs, {"Z.txt", "a.txt"});
    const std::size_t old = t.folder(docs, "Old");
    t.folder(docs, "mnt", true);
    t.files(music, {"m.mp3"});
    t.files(old, {"o1"});
    const std::size_t deep = t.folder(old, "Deep");
    t.files(deep, {"d1"});
    return t;
}

struct PlanCase {
    const char* what;
    std::vector<std::string> folders;  // by name
    std::vector<std::string> files;    // by location
    std::string plan;
    std::vector<std::string> refused;  // by name, "root" for the root
};

// GoogleTest finds this by argument-dependent lookup and names the case by its description in its
// messages, instead of dumping the bytes of the struct.
void PrintTo(const PlanCase& c, std::ostream* out) {
    *out << c.what;
}

class RemovalPlan : public ::testing::TestWithParam<PlanCase> {};

TEST_P(RemovalPlan, GroupsWhatIsChosenByFolderAndRemovesEachEntryOnce) {
    const PlanCase& c = GetParam();
    PlanTables t = ExampleDrive();
    // The constructor leaves the root out of the map; the cases choose it by this name.
    t.byName["root"] = 0;
    std::vector<std::size_t> folders;
    for (const std::string& name : c.folders) {
        // With at(), a misspelt name throws; operator[] would quietly add it as record 0, the
        // root.
        folders.push_back(t.byName.at(name));
    }
    std::vector<std::size_t> files;
    for (const std::string& location : c.files) {
        files.push_back(t.fileByName.at(location));
    }
    // The stale entry shows that RemovalPlanOf empties the list before filling it, since no case
    // expects this number.
    std::vector<std::size_t> refused = {12345};
    const std::vector<RemovalTarget> plan = RemovalPlanOf(t.result, folders, files, &refused);

    EXPECT_EQ(PlanText(plan), c.plan);
    std::vector<std::size_t> expected;
    for (const std::string& name : c.refused) {
        expected.push_back(t.byName.at(name));
    }
    EXPECT_EQ(refused, expected);
}

// Expected texts follow record order, not the order of choice: readme.txt and b.bin come out as
// "b.bin readme.txt". What lies inside a chosen folder appears just once, within that folder, even
// when chosen too. A mount point below a chosen folder, such as mnt in Docs, is missing from the
// tree and listed as refused. Choosing the root gives an empty plan, not one of its contents.
INSTANTIATE_TEST_SUITE_P(
    Choices, RemovalPlan,
    ::testing::Values(PlanCase{"files of the root",
                               {},
                               {"/drive/readme.txt", "/drive/b.bin"},
                               "/drive#0: b.bin readme.txt",
                               {}},
                      PlanCase{"a folder, with its names as they are on the disk",
                               {"Docs"},
                               {},
                               "/drive#0: Docs#1{Z.txt a.txt Old#4{o1 Deep#6{d1}}}",
                               {"mnt"}},
                      PlanCase{"a folder chosen with what is inside it",
                               {"Deep", "Docs", "Old"},
                               {"/drive/Docs/a.txt", "/drive/Docs/Old/Deep/d1"},
                               "/drive#0: Docs#1{Z.txt a.txt Old#4{o1 Deep#6{d1}}}",
                               {"mnt"}},
                      PlanCase{"entries of several folders, one target each in record order",
                               {"Old"},
                               {"/drive/Music/m.mp3", "/drive/readme.txt", "/drive/Docs/a.txt"},
                               "/drive#0: readme.txt; /drive/Docs#1: a.txt Old#4{o1 Deep#6{d1}}; "
                               "/drive/Music#2: m.mp3",
                               {}},
                      PlanCase{"the root and a mount point are never removed",
                               {"Media", "root"},
                               {},
                               "",
                               {"root", "Media"}},
                      PlanCase{"an entry chosen twice",
                               {"Old", "Old"},
                               {"/drive/Music/m.mp3", "/drive/Music/m.mp3"},
                               "/drive/Docs#1: Old#4{o1 Deep#6{d1}}; /drive/Music#2: m.mp3",
                               {}}));

// A scan of a real folder, its plan and the removal: the plan names what is on the disk.
TEST(RemovalPlanOfAScan, RemovesWhatWasChosenFromTheDisk) {
    testing::TempFolder drive;
    const std::string odd = "\x82\xa0 caf\xe9";  // not UTF-8
    // Parents stand before their children because create_directory makes a single level. Foo and
    // FOO need a file system that tells case apart.
    for (const char* folder : {"Foo", "FOO", "Foo/Sub", "Keep", "Tools", "Tools/.git"}) {
        fs::create_directory(drive / folder);
    }
    fs::create_directory(drive / ("Foo/Sub/" + odd));
    // The odd name is used twice, for a folder inside Foo/Sub and for a file at the top, and each
    // file holds its own path as content.
    for (const std::string& file :
         {std::string("Foo/a"), std::string("Foo/Sub/b"), "Foo/Sub/" + odd + "/x",
          std::string("FOO/c"), std::string("Keep/d"), std::string("Tools/e"),
          std::string("Tools/.git/config"), std::string("top"), odd}) {
        testing::PutFile(drive / file, file);
    }
    ScanState state;
    testing::RecordingTree tree;
    testing::LevelHook hook;
    LinuxFileSystem fileSystem;
    testing::ScanDrive(state, fileSystem, drive.path(), tree, hook);
    const FileTable& files = state.Result.FileTable;
    std::vector<std::size_t> fileRecords;
    for (std::size_t f = 0; f < files.recordCount(); ++f) {
        // Raw names keep the bytes of the disk, so they can be compared with the odd name. Just
        // two files match: the one at the top and FOO/c; the odd folder has no file record.
        if (files.rawName(f) == odd || files.rawName(f) == "c") {
            fileRecords.push_back(f);
        }
    }
    ASSERT_EQ(fileRecords.size(), 2U);

    // Foo and FOO have the same path in the tables; their locations tell them apart.
    std::vector<std::size_t> folderRecords;
    for (std::size_t r = 0; r < state.Result.FolderTable.recordCount(); ++r) {
        const std::string location = state.Result.FolderTable.location(r);
        if (location == drive / "Foo" || location == drive / "Tools") {
            folderRecords.push_back(r);
        }
    }
    ASSERT_EQ(folderRecords.size(), 2U);
    std::vector<std::size_t> refused;
    const std::vector<RemovalTarget> plan =
        RemovalPlanOf(state.Result, folderRecords, fileRecords, &refused);
    RemovalProgress progress;
    const RemovalReport report = RemoveRecorded(drive.path(), plan, progress);

    EXPECT_FALSE(fs::exists(drive / "Foo"));
    // Of FOO only its file was chosen, so the folder itself stays, empty.
    EXPECT_EQ(testing::FolderNames(drive / "FOO"), std::vector<std::string>{});
    EXPECT_TRUE(refused.empty());
    EXPECT_TRUE(fs::exists(drive / "Keep/d"));
    EXPECT_TRUE(fs::exists(drive / "top"));
    EXPECT_FALSE(fs::exists(drive / odd));
    EXPECT_FALSE(fs::exists(drive / "Tools/e"));
    // The scan left out the dot folder, so its folder stays, named.
    EXPECT_TRUE(fs::exists(drive / "Tools/.git/config"));
    // A folder kept because of an entry the scan did not record is reported as changed and does
    // not count as a failure.
    EXPECT_EQ(report.changedFolders, std::vector<std::string>{drive / "Tools"});
    EXPECT_TRUE(report.failures.empty());
}

}  // namespace
}  // namespace qelm
