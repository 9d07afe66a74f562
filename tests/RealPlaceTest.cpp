/*
 * Checks that the tables of a scan, which hold names in upper case, still lead back to the real
 * entries on the disk. Tests on the fixture build a folder tree, call Scan, which fills the shared
 * scan state, and only then change the disk or look places up. A place made from table records
 * goes through RealPath, which gives the path or nothing, and through FolderToOpen, which gives a
 * folder with a slash at its end. The last test does the same on a file system in memory, for
 * folders without a location in the table.
 */
#include "viewlogic/RealPlace.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "ScanFixture.h"
#include "TempFolder.h"
#include "engine/FolderListing.h"
#include "engine/TextFormat.h"
#include "platform/LinuxFileSystem.h"
#include "viewlogic/FolderToOpen.h"

namespace qelm {
namespace {

using testing::FolderRecordOf;
using testing::LevelHook;
using testing::RecordingTree;
using testing::TempFolder;

// The root already ends in a slash, so "/" and "etc" must not become "//etc".
TEST(JoinedPath, PutsOneSlashBetween) {
    EXPECT_EQ(JoinedPath("/", "etc"), "/etc");
    EXPECT_EQ(JoinedPath("/home/user", "Docs"), "/home/user/Docs");
}

// A drive whose root is a temporary folder tree, scanned with the real folder listing.
class ScannedFolderTree : public ::testing::Test {
  protected:
    void Folder(const std::string& path) const {
        std::filesystem::create_directories(drive / path);
    }
    void File(const std::string& path) const { testing::PutFile(drive / path, "x"); }

    void Scan() {
        RecordingTree tree;
        LevelHook hook;
        testing::ScanDrive(state, files, drive.path(), tree, hook);
    }

    /// The real paths of the own files of the folder whose `Path` is `path`, in table order.
    std::vector<std::string> RealFilePaths(const std::string& path) {
        const std::size_t record = FolderRecordOf(state, path);
        const FolderTable& folders = state.Result.FolderTable;
        // The table keeps both bounds as text in multiples of RecordSize, so dividing gives record
        // numbers. The range is half open: equal bounds mean a folder without files of its own.
        const auto first =
            static_cast<std::size_t>(StrToInt(folders.field(record, FolderField::FirstFile))) /
            FileTable::RecordSize;
        const auto end =
            static_cast<std::size_t>(StrToInt(folders.field(record, FolderField::EndFile))) /
            FileTable::RecordSize;
        std::vector<std::string> paths;
        for (std::size_t f = first; f < end; ++f) {
            // The stored name may fit several files of the folder, so the place also carries the
            // rank of record f among the records from first on that share its name.
            const PlaceOnDisk place =
                FilePlace(FolderOnDiskOf(folders, record),
                          state.Result.FileTable.field(f, FileField::FileName),
                          SameNameRank(state.Result.FileTable, first, f));
            const std::optional<std::string> real = RealPath(files, place);
            if (real) {
                // For a file, the folder to open is the one that holds it. This is checked only
                // for files that were found.
                EXPECT_EQ(FolderToOpen(files, place), std::string(folders.location(record)) + "/");
            }
            // A missing file still takes an entry, so that positions in the result match the
            // table.
            paths.push_back(real.value_or("(none)"));
        }
        return paths;
    }

    TempFolder drive;
    LinuxFileSystem files;
    ScanState state;
};

TEST_F(ScannedFolderTree, FindsTheRealNameAndCaseOfEachFile) {
    Folder("Docs/Old Letters");
    File("Docs/ReadMe.Txt");
    File("Docs/Old Letters/Brief an Ämter.odt");
    File("Docs/caf\xE9.txt");  // not UTF-8: kept byte for byte
    Scan();
    // ReadMe.Txt was made first but comes second: the expected order is that of the table.
    EXPECT_EQ(RealFilePaths("c:\\DOCS"),
              (std::vector<std::string>{drive / "Docs/caf\xE9.txt", drive / "Docs/ReadMe.Txt"}));
    EXPECT_EQ(RealFilePaths("c:\\DOCS\\OLD LETTERS"),
              (std::vector<std::string>{drive / "Docs/Old Letters/Brief an Ämter.odt"}));
}

TEST_F(ScannedFolderTree, TellsFilesWhoseNamesUpperCaseAlikeApartByTheirPlace) {
    for (const char* name : {"note.txt", "Note.txt", "NOTE.TXT", "other.txt", "nOtE.txt"}) {
        File(name);
    }
    Scan();
    const std::vector<std::string> paths = RealFilePaths(std::string(testing::DriveText));
    // The four NOTE.TXT records, each naming another of the four files, in the order the folder
    // lists them, as the scan stored them.
    std::vector<std::string> listed;
    // The ranks rest on the listing order, so nothing may be added to or removed from the drive
    // between Scan and this second listing.
    files.listFolder({drive.path(), drive.path(), {}}, [&](const FolderEntry& entry) {
        if (UpperCased(entry.name) == "NOTE.TXT") {
            listed.push_back(drive / std::string(entry.name));
        }
    });
    ASSERT_EQ(listed.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(paths.begin(), paths.begin() + 4), listed);
    EXPECT_EQ(paths[4], drive / "other.txt");
}

TEST_F(ScannedFolderTree, FindsNoFileThatIsGoneOrWhoseFolderWasReplaced) {
    Folder("a");
    File("a/Gone.txt");
    File("a/Kept.txt");
    Folder("b");
    File("b/Kept.txt");
    Scan();
    std::filesystem::remove(drive / "a/Gone.txt");
    EXPECT_EQ(RealFilePaths("c:\\A"), (std::vector<std::string>{"(none)", drive / "a/Kept.txt"}));
    // Another folder under the same name is not the one the scan saw.
    std::filesystem::rename(drive / "b", drive / "old b");
    // The old folder was renamed, not deleted, so its inode stays in use and the new "b" cannot be
    // given the same one.
    Folder("b");
    // The file name exists again, so "(none)" can only come from the folder being another one.
    File("b/Kept.txt");
    EXPECT_EQ(RealFilePaths("c:\\B"), (std::vector<std::string>{"(none)"}));
}

TEST_F(ScannedFolderTree, GivesAListedFolderItsLocation) {
    Folder("Projects/Qelm");
    Scan();
    const std::size_t projects = FolderRecordOf(state, "c:\\PROJECTS");
    const std::size_t qelm = FolderRecordOf(state, "c:\\PROJECTS\\QELM");
    const std::size_t siblings[] = {qelm};
    const PlaceOnDisk place = FolderNodePlace(state.Result.FolderTable, qelm, projects, siblings);
    EXPECT_EQ(RealPath(files, place), drive / "Projects/Qelm");
    EXPECT_EQ(FolderToOpen(files, place), drive / "Projects/Qelm/");
    // The root, record 0, is passed as its own parent and needs no siblings.
    EXPECT_EQ(RealPath(files, FolderNodePlace(state.Result.FolderTable, 0, 0, {})), drive.path());
}

TEST(FolderNodePlace, FindsAFolderThatWasNotListedByItsNameInItsParent) {
    // Folders on which another file system is mounted are recorded but not listed.
    MemoryFileSystem fs;
    // Both names upper-case to HOME and neither folder gets a location, so only the name and the
    // order within the parent can tell them apart.
    fs.addEntry("/", {"home", Attribute::Directory, 0, {}, ""});
    fs.addEntry("/", {"Home", Attribute::Directory, 0, {}, ""});
    fs.addFolder("/", "usr");
    ScanState state;
    RecordingTree tree;
    LevelHook hook;
    testing::ScanDrive(state, fs, "/", tree, hook);
    const FolderTable& folders = state.Result.FolderTable;
    ASSERT_EQ(folders.recordCount(), 4u);
    const std::size_t siblings[] = {1, 2, 3};
    std::set<std::string> homes;
    for (const std::size_t record : {1, 2}) {
        ASSERT_EQ(folders.field(record, FolderField::FolderName), "HOME");
        ASSERT_TRUE(folders.location(record).empty());
        const PlaceOnDisk place = FolderNodePlace(folders, record, 0, siblings);
        // A set shows that the two records find different folders: if both led to "/home", it
        // would hold one path.
        homes.insert(RealPath(fs, place).value_or("(none)"));
        EXPECT_EQ(FolderToOpen(fs, place), RealPath(fs, place).value_or("(none)") + "/");
    }
    EXPECT_EQ(homes, (std::set<std::string>{"/home", "/Home"}));
    // In the order listed.
    EXPECT_EQ(RealPath(fs, FolderNodePlace(folders, 1, 0, siblings)), "/home");
    // Record 3 is "usr", which was listed, so its stored location is the answer.
    EXPECT_EQ(RealPath(fs, FolderNodePlace(folders, 3, 0, siblings)), folders.location(3));
}

}  // namespace
}  // namespace qelm
