#include "platform/LinuxFileSystem.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "AsOrdinaryUser.h"
#include "ScanFixture.h"
#include "TempFolder.h"
#include "engine/TotalsRollup.h"

namespace qelm {
namespace {

namespace fs = std::filesystem;
using testing::FileRecordText;
using testing::LevelHook;
using testing::RecordingTree;
using testing::ScanDrive;

// A temporary folder tree, made readable for every user so a test can scan it as nobody.
class TempTree {
  public:
    TempTree() {
        fs::permissions(folder_.path(),
                        fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                            fs::perms::others_exec,
                        fs::perm_options::add);
    }

    const std::string& root() const { return folder_.path(); }
    std::string path(const std::string& relative) const { return folder_ / relative; }

    void folder(const std::string& relative) const { fs::create_directories(path(relative)); }
    void file(const std::string& relative, const std::string& content = "") const {
        testing::PutFile(path(relative), content);
    }

  private:
    testing::TempFolder folder_;
};

struct Scan {
    ScanState state;
    RecordingTree tree;
    LevelHook hook;
};

void ScanFolder(Scan& scan, const std::string& location) {
    LinuxFileSystem fileSystem;
    ScanDrive(scan.state, fileSystem, location, scan.tree, scan.hook);
}

// The file records whose name is `name`, as "name|date|key|attr|folder|ext".
std::vector<std::string> FilesNamed(const ScanState& state, std::string_view name) {
    std::vector<std::string> found;
    for (std::size_t r = 0; r < state.FileTable.recordCount(); ++r) {
        if (state.FileTable.field(r, FileField::FileName) == name) {
            found.push_back(FileRecordText(state, r));
        }
    }
    return found;
}

// The one file record named `name` without its name and date: "key|attr|folder|ext".
std::string FileFacts(const ScanState& state, std::string_view name) {
    const std::vector<std::string> found = FilesNamed(state, name);
    if (found.size() != 1) {
        return "found " + std::to_string(found.size()) + " times";
    }
    return found[0].substr(name.size() + 16);
}

std::vector<std::string> FolderPaths(const ScanState& state) {
    std::vector<std::string> paths;
    for (std::size_t r = 1; r < state.FolderTable.recordCount(); ++r) {
        paths.emplace_back(state.FolderTable.field(r, FolderField::Path));
    }
    return paths;
}

std::string Field(const ScanState& state, std::size_t record, FolderField f) {
    return std::string(state.FolderTable.field(record, f));
}

TEST(LinuxFileSystem, SkipsDotFoldersAndRecordsDotFilesAsHidden) {
    TempTree tree;
    tree.folder(".git/objects");
    tree.file(".git/HEAD", "ref");
    tree.file(".bashrc", "12345");
    tree.folder("src");
    Scan scan;
    ScanFolder(scan, tree.root());

    EXPECT_EQ(FolderPaths(scan.state), (std::vector<std::string>{"c:\\SRC"}));
    EXPECT_EQ(FileFacts(scan.state, ".BASHRC"), "015|34|c:|.BASHRC");
    EXPECT_TRUE(FilesNamed(scan.state, "HEAD").empty());
}

TEST(LinuxFileSystem, ListsCaseDifferentSiblingsFromTheirOwnContent) {
    TempTree tree;
    tree.folder("Foo");
    tree.file("Foo/a.txt");
    tree.folder("FOO");
    tree.file("FOO/b.txt");
    tree.file("FOO/c.txt");
    Scan scan;
    ScanFolder(scan, tree.root());

    ASSERT_EQ(FolderPaths(scan.state), (std::vector<std::string>{"c:\\FOO", "c:\\FOO"}));
    std::vector<std::string> seen;
    for (std::size_t r : {1U, 2U}) {
        std::string files;
        const std::size_t first = std::stoul(Field(scan.state, r, FolderField::FirstFile)) / 6;
        const std::size_t end = std::stoul(Field(scan.state, r, FolderField::EndFile)) / 6;
        for (std::size_t f = first; f < end; ++f) {
            files += std::string(scan.state.FileTable.field(f, FileField::FileName)) + " ";
        }
        seen.push_back(std::string(scan.state.FolderTable.location(r)).substr(tree.root().size()) +
                       ": " + files);
    }
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, (std::vector<std::string>{"/FOO: B.TXT C.TXT ", "/Foo: A.TXT "}));
}

TEST(LinuxFileSystem, NeverFollowsSymbolicLinks) {
    TempTree tree;
    tree.folder("a/b");
    ASSERT_EQ(::symlink("..", tree.path("a/b/up").c_str()), 0);
    ASSERT_EQ(::symlink(".", tree.path("a/self").c_str()), 0);
    ASSERT_EQ(::mkfifo(tree.path("a/pipe").c_str(), 0644), 0);
    Scan scan;
    ScanFolder(scan, tree.root());

    EXPECT_EQ(FolderPaths(scan.state), (std::vector<std::string>{"c:\\A", "c:\\A\\B"}));
    EXPECT_EQ(FileFacts(scan.state, "UP"), "012|4|c:\\A\\B|");
    EXPECT_EQ(FileFacts(scan.state, "SELF"), "011|4|c:\\A|");
    EXPECT_EQ(FileFacts(scan.state, "PIPE"), "010|4|c:\\A|");
    EXPECT_EQ(scan.state.LastLevel, 2);
}

TEST(LinuxFileSystem, MarksReadOnlyFiles) {
    TempTree tree;
    tree.file("locked", "x");
    ::chmod(tree.path("locked").c_str(), 0444);
    tree.file("open", "x");
    Scan scan;
    ScanFolder(scan, tree.root());
    EXPECT_EQ(FileFacts(scan.state, "LOCKED"), "011|33|c:|");
    EXPECT_EQ(FileFacts(scan.state, "OPEN"), "011|32|c:|");
}

TEST(LinuxFileSystem, AnUnreadableFolderCountsAsEmpty) {
    TempTree tree;
    tree.folder("closed");
    tree.file("closed/secret", "abc");
    tree.folder("open");
    tree.file("open/visible", "abc");
    ::chmod(tree.path("closed").c_str(), 0);

    EXPECT_TRUE(testing::AsOrdinaryUser([&] {
        Scan scan;
        ScanFolder(scan, tree.root());
        return FolderPaths(scan.state) == std::vector<std::string>{"c:\\CLOSED", "c:\\OPEN"} &&
               Field(scan.state, 1, FolderField::FileCount) == "0" &&
               Field(scan.state, 2, FolderField::FileCount) == "1";
    }));
}

TEST(LinuxFileSystem, KeepsTheFullSizeOfA5GiBFile) {
    TempTree tree;
    tree.folder("big");
    tree.file("big/sparse");
    ASSERT_EQ(::truncate(tree.path("big/sparse").c_str(), 5LL << 30), 0);
    tree.file("small", "12");
    Scan scan;
    ScanFolder(scan, tree.root());
    SubDirSum(scan.state.FolderTable);

    EXPECT_EQ(FileFacts(scan.state, "SPARSE"), "105368709120|32|c:\\BIG|");
    EXPECT_EQ(Field(scan.state, 1, FolderField::ByteCount), "5368709120");
    EXPECT_EQ(Field(scan.state, 0, FolderField::ByteCount), "5368709122");
}

TEST(LinuxFileSystem, KeepsNamesThatAreNotUtf8AsBytes) {
    TempTree tree;
    tree.folder(
        "\xff"
        "dir");
    tree.file(
        "\xff"
        "dir/inside");
    tree.file(
        "\xfe\xfe"
        "ab.txt");
    Scan scan;
    ScanFolder(scan, tree.root());

    EXPECT_EQ(FolderPaths(scan.state), (std::vector<std::string>{"c:\\\xff"
                                                                 "DIR"}));
    EXPECT_EQ(Field(scan.state, 1, FolderField::FileCount), "1");
    EXPECT_EQ(FileFacts(scan.state,
                        "\xfe\xfe"
                        "AB.TXT"),
              "010|32|c:|.TXT");
}

TEST(LinuxFileSystem, ATwelveDeepChainIsCutAfterLevelTen) {
    TempTree tree;
    std::string chain;
    for (char c = 'a'; c <= 'l'; ++c) {
        chain += std::string(chain.empty() ? "" : "/") + c;
    }
    tree.folder(chain);
    Scan scan;
    ScanFolder(scan, tree.root());

    EXPECT_EQ(scan.hook.levels.size(), 11U);
    const std::vector<std::string> paths = FolderPaths(scan.state);
    ASSERT_EQ(paths.size(), 11U);
    EXPECT_EQ(paths.back(), "c:\\A\\B\\C\\D\\E\\F\\G\\H\\I\\J\\K");
    EXPECT_EQ(Field(scan.state, 11, FolderField::Level), "10");
    EXPECT_EQ(Field(scan.state, 11, FolderField::FolderCount), "0");  // L is never seen
}

TEST(LinuxFileSystem, DatesAreLocalTimeClampedToWhatADosTimeHolds) {
    const char* savedZone = std::getenv("TZ");
    const std::string saved = savedZone ? savedZone : "";
    ::setenv("TZ", "UTC", 1);
    ::tzset();

    TempTree tree;
    tree.folder("dated");
    tree.file("dated/old");
    tree.file("dated/new");
    const auto touch = [&](const std::string& relative, time_t when) {
        ASSERT_TRUE(testing::SetLastWrite(tree.path(relative), when)) << relative;
    };
    touch("dated/old", 0);
    touch("dated/new", 866757900);  // 1997-06-19 22:05:00 UTC
    touch("dated", 866757900);
    Scan scan;
    ScanFolder(scan, tree.root());

    EXPECT_EQ(FilesNamed(scan.state, "OLD").at(0).substr(0, 18), "OLD|80-01-01 00:00");
    EXPECT_EQ(FilesNamed(scan.state, "NEW").at(0).substr(0, 18), "NEW|97-06-19 22:05");
    EXPECT_EQ(Field(scan.state, 1, FolderField::FolderTime), "584298656");

    if (savedZone) {
        ::setenv("TZ", saved.c_str(), 1);
    } else {
        ::unsetenv("TZ");
    }
    ::tzset();
}

TEST(LinuxFileSystem, SkipsEntriesThatVanishWhileTheFolderIsRead) {
    TempTree tree;
    for (int i = 0; i < 40; ++i) {
        tree.file("f" + std::to_string(i));
    }
    LinuxFileSystem fileSystem;
    int visited = 0;
    fileSystem.listFolder({tree.root(), tree.root(), {}}, [&](const FolderEntry&) {
        if (visited++ == 0) {
            for (int i = 0; i < 40; ++i) {
                ::unlink(tree.path("f" + std::to_string(i)).c_str());
            }
        }
    });
    EXPECT_LT(visited, 40);
}

TEST(LinuxFileSystem, DoesNotListFoldersOfAnotherFileSystem) {
    struct stat root {
    }, proc{};
    if (::stat("/", &root) != 0 || ::stat("/proc", &proc) != 0 || root.st_dev == proc.st_dev) {
        GTEST_SKIP() << "/proc is not a file system of its own here";
    }
    LinuxFileSystem fileSystem;
    bool sawProc = false;
    fileSystem.listFolder({"/", "/", {}}, [&](const FolderEntry& entry) {
        if (entry.name == "proc") {
            sawProc = true;
            EXPECT_EQ(entry.attributes & Attribute::Directory, Attribute::Directory);
            EXPECT_TRUE(entry.location.empty());
        }
    });
    EXPECT_TRUE(sawProc);
}

}  // namespace
}  // namespace qelm
