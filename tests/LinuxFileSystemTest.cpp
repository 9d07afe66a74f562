/*
 * Runs the Linux file system code against real folders, links, FIFOs and mounts made under a
 * temporary folder, then compares the scan's folder and file tables with what was put there. A
 * test builds a tree, scans it into a fresh Scan, and reads the records back as text through the
 * small helpers at the top. Races are staged with a hook that runs just before a folder is opened,
 * and permission checks run as an ordinary user. The tests of large trees compare the scan with a
 * separate walk written with plain system calls. Tests that need a mount skip themselves where it
 * cannot be made.
 */
#include "platform/LinuxFileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sys/mount.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <deque>
#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "AsOrdinaryUser.h"
#include "HookedFileSystem.h"
#include "ScanFixture.h"
#include "StalledMount.h"
#include "TempFolder.h"
#include "TimeZoneFor.h"
#include "engine/TotalsRollup.h"
#include "listing/ListingExport.h"

namespace qelm {
namespace {

namespace fs = std::filesystem;
using testing::FileRecordText;
using testing::FolderRecordOf;
using testing::HookedFileSystem;
using testing::LevelHook;
using testing::RecordingTree;
using testing::ScanDrive;

// A temporary folder tree, made readable for every user so a test can scan it as nobody.
class TempTree {
  public:
    explicit TempTree(const fs::path& base = fs::temp_directory_path()) : folder_(base) {
        testing::LetEveryoneIn(folder_.path());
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

// What one scan writes to. The tests make a new one for each scan, so that records and unreadable
// folders counted in one run cannot be mistaken for those of another.
struct Scan {
    ScanState state;
    RecordingTree tree;
    LevelHook hook;
};

// Scans with the default way of opening folders. Whatever the location, the tables show it as
// "c:", so a folder src in the tree is found as "c:\SRC". Choices such as allLevels have to be set
// in the scan's state before this is called.
void ScanFolder(Scan& scan, const std::string& location) {
    LinuxFileSystem fileSystem;
    ScanDrive(scan.state, fileSystem, location, scan.tree, scan.hook);
}

// The two ways of opening a folder. The tests on swapped links, replaced folders and mounts run
// once with each, because both have to give the same result.
constexpr LinuxFileSystem::OpenMethod OpenMethods[] = {LinuxFileSystem::OpenMethod::Resolve,
                                                       LinuxFileSystem::OpenMethod::NameByName};

// The file records whose name is `name`, as "name|date|key|attr|folder|ext".
std::vector<std::string> FilesNamed(const ScanState& state, std::string_view name) {
    std::vector<std::string> found;
    for (std::size_t r = 0; r < state.Result.FileTable.recordCount(); ++r) {
        // This field gives the name upper-cased, so a file made as "kept" has to be asked for as
        // "KEPT"; asked for in its own case it would not be found.
        if (state.Result.FileTable.field(r, FileField::FileName) == name) {
            found.push_back(FileRecordText(state, r));
        }
    }
    return found;
}

// The one file record named `name` without its name and date: "key|attr|folder|ext".
std::string FileFacts(const ScanState& state, std::string_view name) {
    const std::vector<std::string> found = FilesNamed(state, name);
    // A missing or doubled record is returned as text, so that the caller's comparison fails and
    // its message tells how many were found.
    if (found.size() != 1) {
        return "found " + std::to_string(found.size()) + " times";
    }
    // Cuts the name, a bar, the 14 characters of a date such as "97-06-19 22:05", and another bar:
    // 1 + 14 + 1 = 16. Leaving the date out lets tests compare files whose time they did not set.
    return found[0].substr(name.size() + 16);
}

std::vector<std::string> FolderPaths(const ScanState& state) {
    std::vector<std::string> paths;
    // Record 0 is the scanned root itself, so the folders found in it start at 1.
    for (std::size_t r = 1; r < state.Result.FolderTable.recordCount(); ++r) {
        paths.emplace_back(state.Result.FolderTable.field(r, FolderField::Path));
    }
    return paths;
}

// Fields come as text, numbers too, which is why the tests compare counts with strings such as
// "0".
std::string Field(const ScanState& state, std::size_t record, FolderField f) {
    return std::string(state.Result.FolderTable.field(record, f));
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
    // The size key is two digits telling how many digits the size has, then the size: 5 bytes give
    // "01" and "5". The attribute is a plain file's 32 with 2 added for hidden. The name's one dot
    // is its first character, so the whole name counts as the extension.
    EXPECT_EQ(FileFacts(scan.state, ".BASHRC"), "015|34|c:|.BASHRC");
    EXPECT_TRUE(FilesNamed(scan.state, "HEAD").empty());
}

// Foo and FOO are two folders on Linux but have the same upper-cased path in the table. Their
// files must not be mixed up, so the test tells the two records apart by their real location.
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
        // FirstFile and EndFile are offsets that grow by 6 for each file record, so dividing by 6
        // gives record numbers. The end is one past the last file, and equal values mean a folder
        // without files.
        const std::size_t first = std::stoul(Field(scan.state, r, FolderField::FirstFile)) / 6;
        const std::size_t end = std::stoul(Field(scan.state, r, FolderField::EndFile)) / 6;
        for (std::size_t f = first; f < end; ++f) {
            files += std::string(scan.state.Result.FileTable.field(f, FileField::FileName)) + " ";
        }
        // The location keeps the case of the file system. With the root's path cut off it leaves
        // "/Foo" or "/FOO", which the table's path cannot tell apart.
        seen.push_back(
            std::string(scan.state.Result.FolderTable.location(r)).substr(tree.root().size()) +
            ": " + files);
    }
    // Which of the two folders is recorded first is not part of the test, so the texts are sorted;
    // capitals come first, so "/FOO" precedes "/Foo".
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, (std::vector<std::string>{"/FOO: B.TXT C.TXT ", "/Foo: A.TXT "}));
}

TEST(LinuxFileSystem, NeverFollowsSymbolicLinks) {
    TempTree tree;
    tree.folder("a/b");
    // Both links lead back into the tree, up to a and self to a as well. A scan that followed them
    // would find the same folders again at deeper and deeper levels.
    ASSERT_EQ(::symlink("..", tree.path("a/b/up").c_str()), 0);
    ASSERT_EQ(::symlink(".", tree.path("a/self").c_str()), 0);
    ASSERT_EQ(::mkfifo(tree.path("a/pipe").c_str(), 0644), 0);
    Scan scan;
    ScanFolder(scan, tree.root());

    EXPECT_EQ(FolderPaths(scan.state), (std::vector<std::string>{"c:\\A", "c:\\A\\B"}));
    // A link is recorded as a file whose size is the length of its target's text: ".." gives "012"
    // and "." gives "011". Links and the FIFO carry attribute 4 in place of a plain file's 32.
    EXPECT_EQ(FileFacts(scan.state, "UP"), "012|4|c:\\A\\B|");
    EXPECT_EQ(FileFacts(scan.state, "SELF"), "011|4|c:\\A|");
    EXPECT_EQ(FileFacts(scan.state, "PIPE"), "010|4|c:\\A|");
    EXPECT_EQ(scan.state.Result.LastLevel, 2);
}

TEST(LinuxFileSystem, MarksReadOnlyFiles) {
    TempTree tree;
    tree.file("locked", "x");
    ::chmod(tree.path("locked").c_str(), 0444);
    tree.file("open", "x");
    Scan scan;
    ScanFolder(scan, tree.root());
    // Both files hold one byte. Without any write permission, mode 0444, the attribute is 33,
    // which is 32 with 1 added for read-only.
    EXPECT_EQ(FileFacts(scan.state, "LOCKED"), "011|33|c:|");
    EXPECT_EQ(FileFacts(scan.state, "OPEN"), "011|32|c:|");
}

TEST(LinuxFileSystem, AnUnreadableFolderCountsAsEmptyAndIsReportedWithItsReason) {
    TempTree tree;
    tree.folder("closed");
    tree.file("closed/secret", "abc");
    tree.folder("open");
    tree.file("open/visible", "abc");
    ::chmod(tree.path("closed").c_str(), 0);

    // Root may read a folder whatever its mode says, so the scan has to run as an ordinary user
    // for mode 0 to have an effect. The checks are joined into one bool, which is what the helper
    // hands back. The closed folder keeps its record with no files, and the scan goes on to the
    // open one.
    EXPECT_TRUE(testing::AsOrdinaryUser([&] {
        Scan scan;
        ScanFolder(scan, tree.root());
        return FolderPaths(scan.state) == std::vector<std::string>{"c:\\CLOSED", "c:\\OPEN"} &&
               Field(scan.state, 1, FolderField::FileCount) == "0" &&
               Field(scan.state, 2, FolderField::FileCount) == "1" &&
               scan.state.Result.UnreadableFolders.size() == 1 &&
               scan.state.Result.UnreadableFolders[0].record == 1 &&
               scan.state.Result.UnreadableFolders[0].outcome ==
                   ListingOutcome{ListingFault::CannotOpen, EACCES} &&
               scan.tree.unreadable.size() == 1;
    }));
}

TEST(LinuxFileSystem, AFolderWhoseEntriesCannotBeLookedAtIsReportedWithItsReason) {
    TempTree tree;
    tree.folder("names only");
    for (const char* name : {"one", "two", "three"}) {
        tree.file(std::string("names only/") + name, "abc");
    }
    tree.folder("open");
    tree.file("open/visible", "abc");
    // Its names can be read, but not one entry looked at.
    ::chmod(tree.path("names only").c_str(), 0444);

    // Reading names needs the read permission, looking at an entry needs the search permission,
    // which 0444 does not give. Three entries fail here, yet the folder is reported once, and with
    // DetailsUnreadable rather than CannotOpen since opening it worked.
    EXPECT_TRUE(testing::AsOrdinaryUser([&] {
        Scan scan;
        ScanFolder(scan, tree.root());
        return FolderPaths(scan.state) == std::vector<std::string>{"c:\\NAMES ONLY", "c:\\OPEN"} &&
               Field(scan.state, 1, FolderField::FileCount) == "0" &&
               Field(scan.state, 2, FolderField::FileCount) == "1" &&
               scan.state.Result.UnreadableFolders.size() == 1 &&
               scan.state.Result.UnreadableFolders[0].record == 1 &&
               scan.state.Result.UnreadableFolders[0].outcome ==
                   ListingOutcome{ListingFault::DetailsUnreadable, EACCES} &&
               scan.tree.unreadable.size() == 1;
    }));
}

TEST(LinuxFileSystem, AnEntryGoneBeforeItIsLookedAtIsNoFault) {
    TempTree tree;
    tree.file("stays", "a");
    tree.file("goes", "b");
    LinuxFileSystem fileSystem;
    const std::unique_ptr<OpenFolder> folder =
        fileSystem.openFolder({tree.root(), tree.root(), {}});
    // Opening the folder has already read both names; an entry is looked at only when it is asked
    // for. The removal has to fall between the two, or the lost entry would not be among the names
    // at all.
    ASSERT_EQ(folder->entryCount(), 2U);
    fs::remove(tree.path("goes"));
    std::string location;
    int found = 0;
    for (std::size_t i = 0; i < folder->entryCount(); ++i) {
        found += folder->entry(i, location) ? 1 : 0;
    }
    EXPECT_EQ(found, 1);
    // An entry that is gone gives no value and leaves the outcome without a fault. Otherwise
    // ordinary changes in a folder during a scan would mark it unreadable.
    EXPECT_EQ(folder->outcome(), ListingOutcome{});
}

TEST(LinuxFileSystem, ReadsAFoldersNamesAndKindsWithoutLookingAtAnyEntry) {
    TempTree tree;
    tree.folder("names only/Sub");
    tree.file("names only/one", "abc");
    tree.file("names only/.two", "abc");
    ::chmod(tree.path("names only").c_str(), 0444);  // names can be read, entries not looked at

    EXPECT_TRUE(testing::AsOrdinaryUser([&] {
        LinuxFileSystem fileSystem;
        std::set<std::string> names;
        const std::string folder = tree.path("names only");
        // Without search permission a lookup of any entry would fail, so a clean outcome shows
        // that names and kinds came from reading the folder alone. The dot file is passed on too:
        // leaving out dot names is not done at this step.
        const ListingOutcome outcome = fileSystem.listNames(
            {tree.root(), folder, {}}, [&](std::string_view name, bool isFolder) {
                names.insert(std::string(name) + (isFolder ? "/" : ""));
            });
        return outcome == ListingOutcome{} && names == std::set<std::string>{".two", "Sub/", "one"};
    }));

    // Nor is a mount point entered to tell its kind.
    TempTree mounts;
    mounts.folder("stalled");
    testing::StalledMount stalled(mounts.path("stalled"));
    // The checks above have already run when this skips, so a system without such mounts still
    // tests the first half.
    if (!stalled.mounted()) {
        GTEST_SKIP() << stalled.why();
    }
    auto named = std::async(std::launch::async, [&] {
        std::vector<std::string> names;
        LinuxFileSystem().listNames({mounts.root(), mounts.root(), {}},
                                    [&](std::string_view name, bool isFolder) {
                                        names.push_back(std::string(name) + (isFolder ? "/" : ""));
                                    });
        return names;
    });
    // On a timeout the mount is given up first, so that the blocked reader can end, and then
    // waited for. The order matters: waiting first would hang, and leaving without waiting would
    // still block in the destructor of the future that std::async returned.
    if (named.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
        stalled.giveUp();
        named.wait();
        FAIL() << "the names' reading entered the stalled mount";
    }
    EXPECT_EQ(named.get(), std::vector<std::string>{"stalled/"});
}

// The kinds as "name/" for a folder, "name@" a link, "name|" anything else but a file.
std::set<std::string> KindsIn(FileSystem& fileSystem, const ChosenFolder& chosen,
                              ListingOutcome& outcome) {
    std::set<std::string> kinds;
    // The callback gets every name with its kind, and the set drops the order in which the folder
    // gave them. A kind outside the four shows as "?", so that the comparison fails instead of
    // passing it off as a file.
    outcome = fileSystem.listKinds(chosen, [&](std::string_view name, EntryKind kind) {
        const char* mark = kind == EntryKind::Folder  ? "/"
                           : kind == EntryKind::Link  ? "@"
                           : kind == EntryKind::File  ? ""
                           : kind == EntryKind::Other ? "|"
                                                      : "?";
        kinds.insert(std::string(name) + mark);
    });
    return kinds;
}

TEST(LinuxFileSystem, ListsTheKindsOfAChosenFolderAnywhereFollowingOnlyTheLinksMeant) {
    TempTree tree;
    tree.folder("chosen/Sub");
    tree.file("chosen/one", "abc");
    ASSERT_EQ(::mkfifo(tree.path("chosen/pipe").c_str(), 0600), 0);
    fs::create_directory_symlink(tree.path("chosen/Sub"), tree.path("chosen/to sub"));
    fs::create_directory_symlink(tree.path("chosen"), tree.path("link to chosen"));
    // A link is reported as a link even when it leads to a folder, and the FIFO as something other
    // than a file. These are the kinds as the folder itself holds them.
    const std::set<std::string> chosenKinds{"Sub/", "one", "pipe|", "to sub@"};
    // A folder to list is given as a path and, optionally, the name of an entry in it. The two are
    // treated differently: links in the path are followed, while a link as the entry is followed
    // only with followEntry.
    struct Case {
        const char* folder;
        const char* entry;
        bool followEntry;
        std::set<std::string> kinds;
        ListingOutcome outcome;
    };
    // The same folder can be named by its path or as an entry of the folder above it, with the
    // same result. An entry that is a link not meant to be followed fails with ENOTDIR, just as a
    // plain file does, while a missing one gives ENOENT.
    const Case cases[] = {
        {"chosen", "", false, chosenKinds, {}},
        {"", "chosen", false, chosenKinds, {}},
        {"chosen", "Sub", false, {}, {}},
        // The links of the folder's own path are the user's; its entry's only when meant.
        {"link to chosen", "", false, chosenKinds, {}},
        {"chosen", "to sub", true, {}, {}},
        {"chosen", "to sub", false, {}, {ListingFault::CannotOpen, ENOTDIR}},
        {"", "link to chosen", false, {}, {ListingFault::CannotOpen, ENOTDIR}},
        {"chosen", "one", false, {}, {ListingFault::CannotOpen, ENOTDIR}},
        {"chosen", "gone", false, {}, {ListingFault::CannotOpen, ENOENT}},
    };
    LinuxFileSystem fileSystem;
    for (const Case& c : cases) {
        const std::string folder = tree.path(c.folder);
        ListingOutcome outcome;
        EXPECT_EQ(KindsIn(fileSystem, {folder, c.entry, c.followEntry}, outcome), c.kinds)
            << c.folder << " " << c.entry;
        EXPECT_EQ(outcome, c.outcome) << c.folder << " " << c.entry;
    }

    // A folder of another file system is listed, and a mount in it that does not answer is
    // not entered to tell its kind.
    TempTree mounts;
    mounts.folder("stalled");
    mounts.file("beside");
    testing::StalledMount stalled(mounts.path("stalled"));
    if (!stalled.mounted()) {
        GTEST_SKIP() << stalled.why();
    }
    // The reader belongs to the task and nothing else uses it. The wait below has the same order
    // as for the names: give the mount up, wait for the task, then fail.
    auto listed = std::async(std::launch::async, [&] {
        LinuxFileSystem reader;
        ListingOutcome outcome;
        return KindsIn(reader, {mounts.root(), "", false}, outcome);
    });
    if (listed.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
        stalled.giveUp();
        listed.wait();
        FAIL() << "the kinds' reading entered the stalled mount";
    }
    EXPECT_EQ(listed.get(), (std::set<std::string>{"beside", "stalled/"}));
}

TEST(LinuxFileSystem, KeepsTheFullSizeOfA5GiBFile) {
    TempTree tree;
    tree.folder("big");
    tree.file("big/sparse");
    // Sets the length without writing data, so 5 << 30 = 5368709120 bytes need next to no disk.
    // The number is above what 32 bits hold, so a size cut short anywhere on the way would show.
    ASSERT_EQ(::truncate(tree.path("big/sparse").c_str(), 5LL << 30), 0);
    tree.file("small", "12");
    Scan scan;
    ScanFolder(scan, tree.root());
    // Adds the subfolders' sizes to the folders above them. Without it the root would hold just
    // the 2 bytes of its own file, not 5368709120 + 2 = 5368709122.
    SubDirSum(scan.state.Result.FolderTable);

    // The size has ten digits, so its key begins with "10", followed by the digits themselves.
    EXPECT_EQ(FileFacts(scan.state, "SPARSE"), "105368709120|32|c:\\BIG|");
    EXPECT_EQ(Field(scan.state, 1, FolderField::ByteCount), "5368709120");
    EXPECT_EQ(Field(scan.state, 0, FolderField::ByteCount), "5368709122");
}

TEST(LinuxFileSystem, KeepsNamesThatAreNotUtf8AsBytes) {
    TempTree tree;
    // The literal is split because a hex escape takes in every hex digit that follows: written in
    // one piece, the d of "dir" would be read as part of the escape. The same holds for the other
    // names here.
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

    // Upper-casing changes the ASCII letters and leaves a byte such as 0xff as it is, so the name
    // stays findable.
    EXPECT_EQ(FolderPaths(scan.state), (std::vector<std::string>{"c:\\\xff"
                                                                 "DIR"}));
    EXPECT_EQ(Field(scan.state, 1, FolderField::FileCount), "1");
    EXPECT_EQ(FileFacts(scan.state,
                        "\xfe\xfe"
                        "AB.TXT"),
              "010|32|c:|.TXT");
    // The file table keeps each name as the file system's own bytes, case and all.
    std::vector<std::string> raw;
    for (std::size_t r = 0; r < scan.state.Result.FileTable.recordCount(); ++r) {
        raw.emplace_back(scan.state.Result.FileTable.rawName(r));
    }
    // The root's own file comes before the one inside the folder, since the root is listed first.
    EXPECT_EQ(raw, (std::vector<std::string>{"\xfe\xfe"
                                             "ab.txt",
                                             "inside"}));
}

TEST(LinuxFileSystem, ATwelveDeepChainIsCutAfterLevelTen) {
    TempTree tree;
    std::string chain;
    // Builds "a/b/c" and so on to l, twelve folders each inside the one before.
    for (char c = 'a'; c <= 'l'; ++c) {
        chain += std::string(chain.empty() ? "" : "/") + c;
    }
    tree.folder(chain);
    Scan scan;
    ScanFolder(scan, tree.root());

    // The levels run from 0 for the root's listing to 10, eleven in all, so the folders A to K are
    // recorded. K's Level field is 10 because that field counts from 0 for a folder directly in
    // the root.
    EXPECT_EQ(scan.hook.levels.size(), 11U);
    const std::vector<std::string> paths = FolderPaths(scan.state);
    ASSERT_EQ(paths.size(), 11U);
    EXPECT_EQ(paths.back(), "c:\\A\\B\\C\\D\\E\\F\\G\\H\\I\\J\\K");
    EXPECT_EQ(Field(scan.state, 11, FolderField::Level), "10");
    EXPECT_EQ(Field(scan.state, 11, FolderField::FolderCount), "0");  // L is never seen
}

TEST(LinuxFileSystem, DatesAreLocalTimeClampedToWhatADosTimeHolds) {
    const testing::TimeZoneFor utc("UTC");
    TempTree tree;
    tree.folder("dated");
    tree.file("dated/old");
    tree.file("dated/new");
    // A failed assertion returns from this lambda alone, not from the test; the test is still
    // marked as failed.
    const auto touch = [&](const std::string& relative, time_t when) {
        ASSERT_TRUE(testing::SetLastWrite(tree.path(relative), when)) << relative;
    };
    // Time 0 is 1970, earlier than a DOS time can tell, so it has to show as the first moment of
    // 1980. The folder is dated after its files were made, because making an entry in a folder
    // moves the folder's time.
    touch("dated/old", 0);
    touch("dated/new", 866757900);  // 1997-06-19 22:05:00 UTC
    touch("dated", 866757900);
    Scan scan;
    ScanFolder(scan, tree.root());

    EXPECT_EQ(FilesNamed(scan.state, "OLD").at(0).substr(0, 18), "OLD|80-01-01 00:00");
    EXPECT_EQ(FilesNamed(scan.state, "NEW").at(0).substr(0, 18), "NEW|97-06-19 22:05");
    // The DOS time packs the date and time into one number: (17 << 25) + (6 << 21) + (19 << 16) +
    // (22 << 11) + (5 << 5) = 584298656, with 17 for the years from 1980 to 1997, then month, day,
    // hour and minute. Seconds are 0.
    EXPECT_EQ(Field(scan.state, 1, FolderField::FolderTime), "584298656");
}

// The zone is read when a drive is opened: a scan started after TZ changed shows the new
// zone's times, though nothing told the clock to forget its zone, and a drive opened before
// keeps the zone it was opened in.
TEST(LinuxFileSystem, EachScanTakesTheTimeZoneOfTheMomentItStarts) {
    TempTree tree;
    tree.file("new");
    ASSERT_TRUE(testing::SetLastWrite(tree.path("new"), 866757900));  // 1997-06-19 22:05:00 UTC
    // Gives day and hour as one number, so that a change of zone that crosses midnight shows in
    // both: the 19th at 22 is 1922, the 20th at 7 is 2007. An entry that cannot be looked at gives
    // -1.
    const auto hourOf = [&](DriveReader& drive) {
        std::string location;
        const auto folder = drive.openFolder({tree.root(), tree.root(), {}});
        const std::optional<FolderEntry> entry = folder->entry(0, location);
        return entry ? entry->lastWrite.day * 100 + entry->lastWrite.hour : -1;
    };
    LinuxFileSystem fileSystem;
    const testing::ScopedEnvironment utc("TZ", "UTC0");
    Scan before;
    ScanFolder(before, tree.root());
    EXPECT_EQ(FilesNamed(before.state, "NEW").at(0).substr(0, 18), "NEW|97-06-19 22:05");
    // Opened while the zone is still UTC, but asked for the entry's time only after the change
    // below. This order is what shows that the zone belongs to the opened drive and not to the
    // moment of reading.
    const std::unique_ptr<DriveReader> openedBefore = fileSystem.openDrive(tree.root());

    // In TZ the sign counts hours west of Greenwich, so "JST-9" is nine hours ahead of UTC and
    // 22:05 on the 19th becomes 07:05 on the 20th.
    const testing::ScopedEnvironment tokyo("TZ", "JST-9");
    Scan after;
    ScanFolder(after, tree.root());
    EXPECT_EQ(FilesNamed(after.state, "NEW").at(0).substr(0, 18), "NEW|97-06-20 07:05");
    EXPECT_EQ(hourOf(*fileSystem.openDrive(tree.root())), 2007);
    EXPECT_EQ(hourOf(*openedBefore), 1922);
}

TEST(LinuxFileSystem, SkipsEntriesThatVanishWhileTheFolderIsRead) {
    TempTree tree;
    for (int i = 0; i < 40; ++i) {
        tree.file("f" + std::to_string(i));
    }
    LinuxFileSystem fileSystem;
    int visited = 0;
    fileSystem.listFolder({tree.root(), tree.root(), {}}, [&](const FolderEntry&) {
        // The first visit removes all 40 files while the listing is still going on. Files looked
        // at before that may still be reported, so the test asks for fewer than 40 visits rather
        // than exactly one.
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
    // The test needs /proc on a device other than the root's. Where both are the same, or either
    // cannot be looked at, there is no boundary to check.
    if (::stat("/", &root) != 0 || ::stat("/proc", &proc) != 0 || root.st_dev == proc.st_dev) {
        GTEST_SKIP() << "/proc is not a file system of its own here";
    }
    LinuxFileSystem fileSystem;
    bool sawProc = false;
    fileSystem.listFolder({"/", "/", {}}, [&](const FolderEntry& entry) {
        if (entry.name == "proc") {
            sawProc = true;
            EXPECT_EQ(entry.attributes & Attribute::Directory, Attribute::Directory);
            // A mount point stays in its parent's listing as a folder, but with an empty location.
            // The later tests on mounts look for the same mark in the folder table.
            EXPECT_TRUE(entry.location.empty());
        }
    });
    // Guards the checks in the callback, which would pass unnoticed if "proc" had not been listed
    // at all.
    EXPECT_TRUE(sawProc);
}

TEST(LinuxFileSystem, NeverFollowsAFolderSwappedForALinkBeforeItIsOpened) {
    TempTree outside;
    outside.file("secret", "do not list");
    for (const LinuxFileSystem::OpenMethod method : OpenMethods) {
        // The folder itself, and a folder above it, each swapped for a link to another place.
        for (const std::string swapped : {"a/b", "a"}) {
            TempTree tree;
            tree.folder("a/b/c");
            tree.file("a/b/c/inside", "x");
            HookedFileSystem fileSystem(method);
            // Runs when a/b is about to be opened, after a's listing has already recorded it. With
            // "a/b" the folder itself becomes a link; with "a" its path now passes through one. In
            // both cases the real folder is kept under the name with ".old".
            fileSystem.beforeOpen = [&](std::string_view location) {
                if (location == tree.path("a/b")) {
                    fs::rename(tree.path(swapped), tree.path(swapped + ".old"));
                    fs::create_directory_symlink(outside.root(), tree.path(swapped));
                }
            };
            Scan scan;
            ScanDrive(scan.state, fileSystem, tree.root(), scan.tree, scan.hook);

            const std::size_t b = FolderRecordOf(scan.state, "c:\\A\\B");
            // Record 0 is the root, so 0 would not be the folder meant, and the checks below would
            // look at the wrong record.
            ASSERT_NE(b, 0U);
            EXPECT_TRUE(FilesNamed(scan.state, "SECRET").empty()) << swapped;
            EXPECT_EQ(Field(scan.state, b, FolderField::FolderCount), "0") << swapped;
            ASSERT_EQ(scan.state.Result.UnreadableFolders.size(), 1U) << swapped;
            EXPECT_EQ(scan.state.Result.UnreadableFolders[0].record, b);
            // Only the kind of fault is compared; the error number that comes with it is left open
            // here.
            EXPECT_EQ(scan.state.Result.UnreadableFolders[0].outcome.fault,
                      ListingFault::CannotOpen);
        }
    }
}

// A folder's files opened to read what they hold: only regular files of the folder the scan
// recorded, on its mount, without following a link, waiting on a FIFO or touching the access
// time.
TEST(LinuxFileSystem, OpensARecordedFoldersRegularFilesToReadThem) {
    for (const LinuxFileSystem::OpenMethod method : OpenMethods) {
        TempTree tree;
        tree.folder("a");
        tree.file("a/file", "contents");
        ASSERT_EQ(::symlink(tree.path("a/file").c_str(), tree.path("a/link").c_str()), 0);
        ASSERT_EQ(::mkfifo(tree.path("a/fifo").c_str(), 0644), 0);
        tree.folder("a/sub");
        tree.file("mounted", "other");
        tree.file("a/bound", "");
        // Binding one file over another needs a privilege the test may not have. The result is
        // kept, and the bound file joins the names to be refused only where the mount worked.
        const bool bound = ::mount(tree.path("mounted").c_str(), tree.path("a/bound").c_str(),
                                   nullptr, MS_BIND, nullptr) == 0;
        // An access time before the last change, which reading would move.
        const struct timespec times[2] = {{1000000000, 0}, {UTIME_OMIT, 0}};
        // Sets the access time alone; UTIME_OMIT leaves the time of the last change as it is. An
        // ordinary read would then bring the older access time up to date, which the check further
        // down would notice.
        ASSERT_EQ(::utimensat(AT_FDCWD, tree.path("a/file").c_str(), times, 0), 0);
        struct stat st {};
        ASSERT_EQ(::stat(tree.path("a").c_str(), &st), 0);
        // Device and inode name the folder itself, whatever stands at its path later. The openings
        // below are given this pair and must refuse another folder found there.
        const FolderIdentity identity{st.st_dev, st.st_ino};

        LinuxFileSystem fileSystem(method);
        const std::unique_ptr<DriveReader> drive = fileSystem.openDrive(tree.root());
        // Starts as a failure, so that the check for Open holds only if the call has set it.
        ContentOpening found = ContentOpening::Failed;
        int error = 0;
        const std::string location = tree.path("a");
        std::unique_ptr<ContentFolder> folder =
            drive->openContents({tree.root(), location, identity}, found, error);
        ASSERT_NE(folder, nullptr);
        EXPECT_EQ(found, ContentOpening::Open);

        std::unique_ptr<ContentFile> file = folder->openFile("file", found, error);
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(file->facts().length, 8);
        std::vector<std::byte> buffer(64);
        // The buffer is larger than the file, so the first read gives its 8 bytes and the second
        // gives 0, the end of the file.
        EXPECT_EQ(file->read(buffer, error), 8);
        EXPECT_EQ(std::memcmp(buffer.data(), "contents", 8), 0);
        EXPECT_EQ(file->read(buffer, error), 0);
        // Closes the file before its times are looked at, so that nothing of the reading is still
        // to come.
        file.reset();
        ASSERT_EQ(::stat(tree.path("a/file").c_str(), &st), 0);
        EXPECT_EQ(st.st_atim.tv_sec, 1000000000) << "the access time is left alone";

        std::vector<std::string> names = {"link", "fifo", "sub", "gone"};
        if (bound) {
            names.push_back("bound");
        }
        for (const std::string& name : names) {
            // Set to the opposite of what is expected, so that a value left over from the name
            // before cannot satisfy the check. Link, FIFO, subfolder and missing file all have to
            // come back as Changed, not as Failed.
            found = ContentOpening::Open;
            EXPECT_EQ(folder->openFile(name, found, error), nullptr) << name;
            EXPECT_EQ(found, ContentOpening::Changed) << name;
        }
        if (bound) {
            ::umount(tree.path("a/bound").c_str());
        }

        // Another folder in the place of the one recorded has no files of it.
        fs::rename(tree.path("a"), tree.path("old"));
        // The recorded folder was renamed and not removed, so its inode is still in use and the
        // new folder cannot have been given the same one. Same path, same file name, yet the
        // identity differs.
        fs::create_directories(tree.path("a"));
        tree.file("a/file", "contents");
        EXPECT_EQ(drive->openContents({tree.root(), location, identity}, found, error), nullptr);
        EXPECT_EQ(found, ContentOpening::Changed);
        // And none beneath a link in the place of a folder.
        fs::remove_all(tree.path("a"));
        // This link leads to the very folder that was recorded, so its identity would match if the
        // link were followed. The result is therefore Failed, from the opening itself, and not
        // Changed as for a different folder.
        fs::create_directory_symlink(tree.path("old"), tree.path("a"));
        EXPECT_EQ(drive->openContents({tree.root(), location, identity}, found, error), nullptr);
        EXPECT_EQ(found, ContentOpening::Failed);
    }
}

// The scan's drive reader opens a folder in its parent, held open since the parent was listed:
// a link swapped in for the folder is not followed there either, and a parent moved away
// meanwhile still gives the very folder its listing saw, never what took the parent's place.
TEST(LinuxFileSystem, OpensAFolderInItsParentHeldOpenWithoutFollowingALinkSwappedIn) {
    TempTree outside;
    outside.file("secret", "do not list");
    for (const LinuxFileSystem::OpenMethod method : OpenMethods) {
        for (const std::string swapped : {"a/b", "a"}) {
            TempTree tree;
            tree.folder("a/b/c");
            tree.file("a/b/c/inside", "x");
            HookedFileSystem fileSystem(method);
            // Opens folders through the real drive reader, which goes by the parent it holds open.
            // The test above leaves this unset and gets CannotOpen for both swaps; here the swap
            // of "a" has another result.
            fileSystem.realDrive = true;
            fileSystem.beforeOpen = [&](std::string_view location) {
                if (location == tree.path("a/b")) {
                    fs::rename(tree.path(swapped), tree.path(swapped + ".old"));
                    fs::create_directory_symlink(outside.root(), tree.path(swapped));
                }
            };
            Scan scan;
            ScanDrive(scan.state, fileSystem, tree.root(), scan.tree, scan.hook);

            const std::size_t b = FolderRecordOf(scan.state, "c:\\A\\B");
            ASSERT_NE(b, 0U);
            EXPECT_TRUE(FilesNamed(scan.state, "SECRET").empty()) << swapped;
            // The swapped link stands where the parent would look for b, so b cannot be opened and
            // is reported.
            if (swapped == "a/b") {
                EXPECT_EQ(Field(scan.state, b, FolderField::FolderCount), "0");
                ASSERT_EQ(scan.state.Result.UnreadableFolders.size(), 1U);
                EXPECT_EQ(scan.state.Result.UnreadableFolders[0].record, b);
                EXPECT_EQ(scan.state.Result.UnreadableFolders[0].outcome.fault,
                          ListingFault::CannotOpen);
            } else {
                // Its parent's path leads elsewhere now; the parent held open does not.
                EXPECT_EQ(Field(scan.state, b, FolderField::FolderCount), "1");
                // The file lies one folder further down, in a/b/c, so the scan has to go on
                // beneath the moved parent and not just list b.
                EXPECT_EQ(FilesNamed(scan.state, "INSIDE").size(), 1U);
                EXPECT_TRUE(scan.state.Result.UnreadableFolders.empty());
            }
        }
    }
}

TEST(LinuxFileSystem, AFolderReplacedByAnotherAfterItsParentsListingIsNotRead) {
    for (const LinuxFileSystem::OpenMethod method : OpenMethods) {
        TempTree tree;
        tree.folder("a/b");
        TempTree outside;
        outside.folder("elsewhere");
        outside.file("elsewhere/stranger", "x");
        HookedFileSystem fileSystem(method);
        fileSystem.beforeOpen = [&](std::string_view location) {
            if (location == tree.path("a/b")) {
                fs::remove(tree.path("a/b"));
                // The replacement was made while a/b still existed, so it cannot have b's inode.
                // It is a real folder and no link, which means that just the comparison with the
                // identity from the parent's listing can tell it apart.
                fs::rename(outside.path("elsewhere"), tree.path("a/b"));
            }
        };
        Scan scan;
        ScanDrive(scan.state, fileSystem, tree.root(), scan.tree, scan.hook);

        EXPECT_TRUE(FilesNamed(scan.state, "STRANGER").empty());
        ASSERT_EQ(scan.state.Result.UnreadableFolders.size(), 1U);
        EXPECT_EQ(scan.state.Result.UnreadableFolders[0].record,
                  FolderRecordOf(scan.state, "c:\\A\\B"));
        // The error number is 0 because no system call failed: the folder was opened and then
        // found to be another one.
        EXPECT_EQ(scan.state.Result.UnreadableFolders[0].outcome,
                  (ListingOutcome{ListingFault::Replaced, 0}));
    }
}

// The stamp of a folder as `statx` gives it now: its birth time where there is one, else its
// last change.
FolderStamp StampNow(const std::string& path) {
    struct statx st {};
    EXPECT_EQ(::statx(AT_FDCWD, path.c_str(), 0, STATX_BTIME | STATX_CTIME, &st), 0) << path;
    const auto nanoseconds = [](const statx_timestamp& t) {
        // Seconds and nanoseconds become one 64-bit count, so 2 seconds and 5 nanoseconds give
        // 2000000005.
        return t.tv_sec * std::int64_t{1000000000} + t.tv_nsec;
    };
    // statx tells in stx_mask which of the requested times it filled in. A file system without
    // birth times leaves that bit clear, and the field must then not be used.
    return (st.stx_mask & STATX_BTIME) != 0
               ? FolderStamp{FolderStamp::Kind::Birth, nanoseconds(st.stx_btime)}
               : FolderStamp{FolderStamp::Kind::Change, nanoseconds(st.stx_ctime)};
}

// The listing records each folder's stamp, and a folder opened with a stamp given is read only
// where it still has that stamp (not, say, one made again under the inode of one removed).
TEST(LinuxFileSystem, RecordsEachFoldersStampAndReadsAFolderOnlyWhereItStillHasIt) {
    for (const LinuxFileSystem::OpenMethod method : OpenMethods) {
        TempTree tree;
        tree.folder("a/b");
        tree.file("a/x", "x");
        Scan scan;
        LinuxFileSystem fileSystem(method);
        ScanDrive(scan.state, fileSystem, tree.root(), scan.tree, scan.hook);
        const FolderTable& folders = scan.state.Result.FolderTable;
        const std::size_t a = FolderRecordOf(scan.state, "c:\\A");
        // Taken after the scan and still equal to what the scan recorded, because listing a folder
        // changes neither its birth time nor its last change.
        const FolderStamp stamp = StampNow(tree.path("a"));
        EXPECT_EQ(folders.stamp(a), stamp);
        EXPECT_EQ(folders.stamp(FolderRecordOf(scan.state, "c:\\A\\B")),
                  StampNow(tree.path("a/b")));
        EXPECT_FALSE(folders.stamp(0).known());  // the root has no parent's listing

        // Opens a with its recorded location and identity, so that the given stamp is the one
        // thing that differs between the calls below.
        const auto outcome = [&](const FolderStamp& given) {
            std::vector<std::string> names;
            const ListingOutcome read = fileSystem.listFolder(
                {tree.root(), folders.location(a), folders.identity(a), given},
                [&](const FolderEntry& entry) { names.emplace_back(entry.name); });
            // The folder holds b and x, so an empty list means that nothing was read. A replaced
            // folder must not pass on a single name, and a matching one must pass some.
            EXPECT_EQ(names.empty(), read.fault == ListingFault::Replaced);
            return read;
        };
        // The kind that was not recorded. With the same number but this kind the stamp must not
        // match, since a birth time and a change time are not comparable.
        const FolderStamp::Kind otherKind = stamp.kind == FolderStamp::Kind::Birth
                                                ? FolderStamp::Kind::Change
                                                : FolderStamp::Kind::Birth;
        // A stamp with nothing known in it is not compared, so the folder is read. One nanosecond
        // more than the recorded stamp is already enough to refuse it.
        EXPECT_EQ(outcome({}), ListingOutcome{});  // as the scan opens it
        EXPECT_EQ(outcome(stamp), ListingOutcome{});
        EXPECT_EQ(outcome({stamp.kind, stamp.nanoseconds + 1}),
                  (ListingOutcome{ListingFault::Replaced, 0}));
        EXPECT_EQ(outcome({otherKind, stamp.nanoseconds}),
                  (ListingOutcome{ListingFault::Replaced, 0}));
    }
}

TEST(LinuxFileSystem, AFolderThatVanishesBeforeItIsOpenedIsUnreadable) {
    TempTree tree;
    tree.folder("gone");
    tree.file("kept", "x");
    HookedFileSystem fileSystem(LinuxFileSystem::OpenMethod::Resolve);
    fileSystem.beforeOpen = [&](std::string_view location) {
        // The folder is removed between its parent's listing and its own opening. Its record
        // therefore exists, with ENOENT as the reason, and the rest of the scan is not disturbed.
        if (location == tree.path("gone")) {
            fs::remove(tree.path("gone"));
        }
    };
    Scan scan;
    ScanDrive(scan.state, fileSystem, tree.root(), scan.tree, scan.hook);

    ASSERT_EQ(scan.state.Result.UnreadableFolders.size(), 1U);
    EXPECT_EQ(scan.state.Result.UnreadableFolders[0].outcome,
              (ListingOutcome{ListingFault::CannotOpen, ENOENT}));
    EXPECT_EQ(FileFacts(scan.state, "KEPT"), "011|32|c:|");
}

TEST(LinuxFileSystem, ABindMountOfTheSameFileSystemIsRecordedButNotListed) {
    TempTree tree;
    tree.folder("real");
    tree.file("real/once", "x");
    tree.folder("bound");
    // Both names then show the same folder on the same device, so comparing device numbers, as for
    // /proc, would not reveal the mount.
    if (::mount(tree.path("real").c_str(), tree.path("bound").c_str(), nullptr, MS_BIND, nullptr) !=
        0) {
        GTEST_SKIP() << "no bind mounts here: " << std::strerror(errno);
    }
    for (const LinuxFileSystem::OpenMethod method : OpenMethods) {
        HookedFileSystem fileSystem(method);
        Scan scan;
        ScanDrive(scan.state, fileSystem, tree.root(), scan.tree, scan.hook);
        EXPECT_EQ(FolderPaths(scan.state), (std::vector<std::string>{"c:\\BOUND", "c:\\REAL"}));
        EXPECT_TRUE(scan.state.Result.FolderTable.location(1).empty());
        // The file is reachable through both names. Listing the bound folder as well would record
        // it twice and count its size double.
        EXPECT_EQ(FilesNamed(scan.state, "ONCE").size(), 1U);
        EXPECT_TRUE(scan.state.Result.UnreadableFolders.empty());
    }
    ::umount(tree.path("bound").c_str());
}

TEST(LinuxFileSystem, AMountThatNeverAnswersIsRecordedWithoutEnteringIt) {
    TempTree tree;
    tree.folder("stalled");
    tree.file("kept", "x");
    testing::StalledMount stalled(tree.path("stalled"));
    if (!stalled.mounted()) {
        GTEST_SKIP() << stalled.why();
    }
    for (const LinuxFileSystem::OpenMethod method : OpenMethods) {
        Scan scan;
        // Run beside the test, so that a scan that enters the mount is seen to fail rather
        // than hang: giving the mount up lets it end.
        auto scanned = std::async(std::launch::async, [&] {
            LinuxFileSystem fileSystem(method);
            ScanDrive(scan.state, fileSystem, tree.root(), scan.tree, scan.hook);
        });
        if (scanned.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
            // Giving the mount up lets the blocked scan end. The wait has to follow before this
            // block is left, because the task still writes to the Scan declared in it.
            stalled.giveUp();
            scanned.wait();
            FAIL() << "the scan entered the stalled mount";
        }
        EXPECT_EQ(FolderPaths(scan.state), std::vector<std::string>{"c:\\STALLED"});
        EXPECT_TRUE(scan.state.Result.FolderTable.location(1).empty());
        // Nothing of it is known: the earliest time a listing shows, 1980-01-01 00:00.
        EXPECT_EQ(Field(scan.state, 1, FolderField::FolderTime), "2162688");
        EXPECT_EQ(FilesNamed(scan.state, "KEPT").size(), 1U);
        EXPECT_TRUE(scan.state.Result.UnreadableFolders.empty());
    }
}

TEST(LinuxFileSystem, ListsFoldersWhosePathIsLongerThanTheSystemTakesInOneCall) {
    TempTree tree;
    // 250 characters are within the limit for one name. Twenty of them with their separators make
    // 5019, more than PATH_MAX, so it is the path as a whole that is too long and no single name.
    const std::string longName(250, 'n');
    std::string relative;
    for (int i = 0; i < 20; ++i) {
        relative += (relative.empty() ? "" : "/") + longName;
    }
    // Made name by name, since no single call takes the whole path.
    int dir = ::open(tree.root().c_str(), O_RDONLY | O_DIRECTORY);
    for (int i = 0; i < 20; ++i) {
        ASSERT_EQ(::mkdirat(dir, longName.c_str(), 0755), 0);
        // Opened relative to the folder above, so the system sees one short name at a time. The
        // parent can be closed once its child is open, which keeps a single descriptor in use.
        const int next = ::openat(dir, longName.c_str(), O_RDONLY | O_DIRECTORY);
        ::close(dir);
        dir = next;
    }
    const int file = ::openat(dir, "deep.txt", O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(file, 0);
    ::close(file);
    ::close(dir);
    const std::string location = tree.root() + "/" + relative;
    ASSERT_GT(location.size(), std::size_t{PATH_MAX});

    for (const LinuxFileSystem::OpenMethod method : OpenMethods) {
        LinuxFileSystem fileSystem(method);
        std::vector<std::string> names;
        const ListingOutcome outcome = fileSystem.listFolder(
            {tree.root(), location, {}},
            [&](const FolderEntry& entry) { names.emplace_back(entry.name); });
        EXPECT_EQ(outcome, ListingOutcome{});
        EXPECT_EQ(names, std::vector<std::string>{"deep.txt"});
    }
    // Removed name by name as well.
    const std::function<void(int, const std::string&)> remove = [&](int parent,
                                                                    const std::string& name) {
        const int folder = ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY);
        if (::unlinkat(folder, "deep.txt", 0) != 0) {
            remove(folder, longName);
        }
        ::close(folder);
        ::unlinkat(parent, name.c_str(), AT_REMOVEDIR);
    };
    const int root = ::open(tree.root().c_str(), O_RDONLY | O_DIRECTORY);
    remove(root, longName);
    ::close(root);
}

}  // namespace
}  // namespace qelm

namespace qelm {
namespace {

// What an independent walk of a tree finds, as the scan of every level is to find it: every
// folder but those whose names begin with "." (and what is in them), every other entry, on
// the tree's own file system, no link followed.
struct Walked {
    std::set<std::string> folders;  // as the tables' paths: "c:\A\B", upper-cased
    std::size_t files = 0;
    long long lengths = 0;
    long long lengthsOnce = 0;  // each (device, inode) once
    long long allocated = 0;    // blocks of 512 bytes, the folders' own with the files'
};

Walked WalkTree(const std::string& root) {
    Walked walked;
    struct stat top {};
    ::lstat(root.c_str(), &top);
    // The device and inode pairs already counted. A file with several names has one such pair.
    std::set<std::pair<dev_t, ino_t>> seen;
    const std::function<void(const std::string&, const std::string&)> walk =
        [&](const std::string& folder, const std::string& path) {
            for (const auto& entry : fs::directory_iterator(folder)) {
                const std::string name = entry.path().filename().string();
                struct stat st {};
                ASSERT_EQ(::lstat(entry.path().c_str(), &st), 0);
                if (S_ISDIR(st.st_mode)) {
                    // Skipped before it is counted, so neither the folder nor what it holds enters
                    // the sums. Files whose names begin with a dot do not come this way and are
                    // counted like others.
                    if (name[0] == '.' || st.st_dev != top.st_dev) {
                        continue;
                    }
                    const std::string child = path + "\\" + UpperCased(name);
                    walked.folders.insert(child);
                    walked.allocated += static_cast<long long>(st.st_blocks) * 512;
                    walk(entry.path().string(), child);
                    continue;
                }
                // A regular file has its size and a link the length of its target; whatever else
                // is found counts as a file of length 0.
                const long long length =
                    S_ISREG(st.st_mode) || S_ISLNK(st.st_mode) ? st.st_size : 0;
                ++walked.files;
                walked.lengths += length;
                walked.allocated += static_cast<long long>(st.st_blocks) * 512;
                // The insertion succeeds only for the first name of a file, so the second and
                // third names add to lengths but not to lengthsOnce.
                if (seen.emplace(st.st_dev, st.st_ino).second) {
                    walked.lengthsOnce += length;
                }
            }
        };
    // The walk adds a folder's blocks when it meets the folder in its parent, which does not
    // happen for the root, so the root's are added here.
    walked.allocated += static_cast<long long>(top.st_blocks) * 512;
    walk(root, "c:");
    return walked;
}

// A tree deeper than eleven levels and wider than 16,000 folders, with files of two names,
// a sparse file, a link, and a folder whose name begins with a dot.
TEST(LinuxFileSystem, AScanOfEveryLevelFindsWhatAWalkOfTheWholeTreeFinds) {
    TempTree tree(testing::FolderForLargeTrees());
    std::string chain = "deep";
    // With "deep" itself this makes 15 folders, one inside the other, which is the last level
    // expected below. The files hold 0, 37, 74 and so on up to 481 bytes, so that a missing one
    // changes the sum.
    for (int d = 0; d < 14; ++d) {
        chain += "/level" + std::to_string(d);
        tree.folder(chain);
        tree.file(chain + "/notes.txt", std::string(static_cast<std::size_t>(d * 37), 'x'));
    }
    for (int w = 0; w < 16100; ++w) {
        tree.folder("wide/f" + std::to_string(w));
    }
    tree.file("wide/f7/photo.jpg", std::string(9000, 'p'));
    // Together with the link made next, one file of 9000 bytes has three names in two distant
    // folders. Counted by name it adds 27000 bytes, counted once 9000.
    ASSERT_EQ(::link(tree.path("wide/f7/photo.jpg").c_str(),
                     tree.path("deep/level0/level1/same.jpg").c_str()),
              0);
    ASSERT_EQ(
        ::link(tree.path("wide/f7/photo.jpg").c_str(), tree.path("wide/f7/again.jpg").c_str()), 0);
    tree.file("image.raw");
    // A length of 1 GiB with hardly a block behind it, so that sizes by length and sizes on disk
    // differ widely.
    ASSERT_EQ(::truncate(tree.path("image.raw").c_str(), 1LL << 30), 0);
    ASSERT_EQ(::symlink("deep", tree.path("shortcut").c_str()), 0);
    tree.folder(".cache/big");
    tree.file(".cache/big/blob", std::string(5000, 'b'));
    tree.file(".profile", "export X=1");
    const Walked walked = WalkTree(tree.root());

    // One scan with neither choice, one counting linked files once, and one with sizes on disk.
    // The folders and files found must be the same in all three, while the root's sum has to
    // follow the choice.
    for (const auto& [once, onDisk] : {std::pair{false, false}, {true, false}, {false, true}}) {
        Scan scan;
        scan.state.Run.Choices.allLevels = true;
        scan.state.Run.Choices.linksOnce = once;
        scan.state.Run.Choices.diskUsage = onDisk;
        ScanFolder(scan, tree.root());
        RollUpScan(scan.state);

        const std::vector<std::string> paths = FolderPaths(scan.state);
        EXPECT_EQ(std::set<std::string>(paths.begin(), paths.end()), walked.folders);
        // The set above would hide a folder recorded twice, so the number of records is compared
        // too.
        EXPECT_EQ(paths.size(), walked.folders.size());
        EXPECT_EQ(scan.state.Result.FileTable.recordCount(), walked.files);
        EXPECT_EQ(scan.state.Result.LastLevel, 15);
        EXPECT_EQ(Field(scan.state, 0, FolderField::FolderCount),
                  std::to_string(walked.folders.size()));
        const long long expected = onDisk ? walked.allocated
                                   : once ? walked.lengthsOnce
                                          : walked.lengths;
        EXPECT_EQ(Field(scan.state, 0, FolderField::ByteCount), std::to_string(expected))
            << "links once " << once << ", on disk " << onDisk;
        // One, for .cache. The folder big inside it is not seen and so not counted as skipped.
        EXPECT_EQ(scan.state.Result.Gaps.dotFoldersSkipped, 1);
        EXPECT_EQ(scan.state.Result.Gaps.foldersNotListed, 0);
    }
}

// What a walk of the tree at `root` finds, folder by folder through descriptors, so that it
// goes as deep as the tree does: the tables' path of every folder, and for every file its
// folder's path and name as the export's file line ends ("c:\A\B\NAME") with its length.
struct DeepWalk {
    std::set<std::string> folders;
    std::map<std::string, long long> files;
    long long bytes = 0;
};

DeepWalk WalkByDescriptors(const std::string& root) {
    DeepWalk walked;
    // The folders still to be read, each with a descriptor already open, taken from the front so
    // that the walk goes level by level. The longest queue, about 300 for the folders in "wide",
    // has to fit the process's limit of open files.
    std::deque<std::pair<int, std::string>> folders;
    folders.emplace_back(::open(root.c_str(), O_RDONLY | O_DIRECTORY), "c:");
    while (!folders.empty()) {
        auto [fd, path] = std::move(folders.front());
        folders.pop_front();
        EXPECT_GE(fd, 0) << path.substr(0, 80);
        // From here on the descriptor belongs to the directory stream, and closing the stream
        // closes it. That is why there is no separate close, and why subfolders are opened before
        // the stream ends.
        DIR* dir = ::fdopendir(fd);
        while (const dirent* d = dir != nullptr ? ::readdir(dir) : nullptr) {
            const std::string name = d->d_name;
            struct stat st {};
            if (name == "." || name == ".." ||
                ::fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
                continue;
            }
            const std::string child = path + "\\" + UpperCased(name);
            if (S_ISDIR(st.st_mode)) {
                walked.folders.insert(child);
                // Opened by its one name from the folder being read, so the length of the whole
                // path does not matter.
                folders.emplace_back(::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY), child);
            } else {
                walked.files.emplace(child, st.st_size);
                walked.bytes += st.st_size;
            }
        }
        if (dir != nullptr) {
            ::closedir(dir);
        }
    }
    return walked;
}

// Removes everything in the folder `fd` and closes it, folder by folder through descriptors.
void RemoveContents(int fd) {
    // The names are collected before anything is removed, since a folder that changes while it is
    // being read may give its remaining names unreliably. Each subfolder is emptied before its own
    // removal.
    std::vector<std::pair<std::string, bool>> entries;
    DIR* dir = ::fdopendir(fd);
    while (const dirent* d = ::readdir(dir)) {
        const std::string name = d->d_name;
        if (name != "." && name != "..") {
            entries.emplace_back(name, d->d_type == DT_DIR);
        }
    }
    for (const auto& [name, isFolder] : entries) {
        if (isFolder) {
            RemoveContents(::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY));
        }
        ::unlinkat(fd, name.c_str(), isFolder ? AT_REMOVEDIR : 0);
    }
    ::closedir(dir);
}

// The export has to be given an observer. This test looks at the lines and the outcome, so the
// calls do nothing.
struct QuietExport : ExportObserver {
    void CounterStarted() override {}
    void PassEnded(PassMode, std::int32_t) override {}
    void ProgressStepped(std::int32_t) override {}
    void PairsCounted(std::size_t) override {}
};

// A chain of folders far deeper than a path the system takes in one call, beside folders more
// than the drive reader holds open, each with a folder of its own: a scan of every level on
// one and on several threads finds what the walk finds, and the export writes it.
TEST(LinuxFileSystem, AScanOfEveryLevelListsAChainFarDeeperThanAPathTheSystemTakes) {
    constexpr int Depth = 1200;
    TempTree tree(testing::FolderForLargeTrees());
    for (int w = 0; w < 300; ++w) {
        const std::string sub = "wide/f" + std::to_string(w) + "/sub";
        tree.folder(sub);
        tree.file(sub + "/leaf", std::string(static_cast<std::size_t>(w % 7), 'w'));
    }
    // Made name by name, since no single call takes the whole path.
    int dir = ::open(tree.root().c_str(), O_RDONLY | O_DIRECTORY);
    std::size_t length = tree.root().size();
    // A name has 12 characters, 13 with its separator, so 1200 of them add 15600 to the root's
    // path. That is above the three times PATH_MAX, 12288, asserted below.
    for (int d = 0; d < Depth; ++d) {
        char name[16];
        std::snprintf(name, sizeof name, "Level%06dx", d);
        length += 1 + std::strlen(name);
        ASSERT_EQ(::mkdirat(dir, name, 0755), 0);
        // One folder in 40 gets a file, starting with the root, so sizes must come right from the
        // top of the chain to near its end. The content is the first d % 11 characters of the
        // name, at most 10 of its 12.
        if (d % 40 == 0) {
            const int file = ::openat(dir, "Notes.txt", O_WRONLY | O_CREAT, 0644);
            ASSERT_EQ(::write(file, name, static_cast<std::size_t>(d % 11)), d % 11);
            ::close(file);
        }
        const int next = ::openat(dir, name, O_RDONLY | O_DIRECTORY);
        ::close(dir);
        dir = next;
    }
    ::close(dir);
    ASSERT_GT(length, 3U * PATH_MAX);
    const DeepWalk walked = WalkByDescriptors(tree.root());
    // The chain's 1200, then "wide" with its 300 folders, then the 300 called sub: 1801. This
    // checks the walk itself before the scans are measured against it.
    ASSERT_EQ(walked.folders.size(), Depth + 301U + 300U);

    // The result must not depend on how many threads share the work, so both runs are compared
    // with the same walk.
    for (const unsigned threads : {1U, 8U}) {
        Scan scan;
        scan.state.Run.Choices.allLevels = true;
        LinuxFileSystem fileSystem;
        ScanDrive(scan.state, fileSystem, tree.root(), scan.tree, scan.hook, threads);
        RollUpScan(scan.state);

        const std::vector<std::string> paths = FolderPaths(scan.state);
        EXPECT_EQ(std::set<std::string>(paths.begin(), paths.end()), walked.folders);
        EXPECT_EQ(paths.size(), walked.folders.size());
        EXPECT_TRUE(scan.state.Result.UnreadableFolders.empty());
        EXPECT_EQ(scan.state.Result.LastLevel, Depth);
        EXPECT_EQ(Field(scan.state, 0, FolderField::FolderCount),
                  std::to_string(walked.folders.size()));
        EXPECT_EQ(Field(scan.state, 0, FolderField::FileCount),
                  std::to_string(walked.files.size()));
        EXPECT_EQ(Field(scan.state, 0, FolderField::ByteCount), std::to_string(walked.bytes));

        // The folder lines in path order, then the count and two empty lines, then a line for
        // each file that ends with its folder's path and its name.
        scan.state.View.SortColumn = 0;
        scan.state.View.AttributeMask = 39;
        scan.state.Run.ContinueFlag = 1;
        QuietExport observer;
        OutputLines lines;
        ASSERT_EQ(SortFile(scan.state, lines, observer), ExportOutcome::Completed);
        std::vector<std::string> folderLines;
        std::map<std::string, long long> fileLines;
        std::size_t line = 0;
        for (const std::string_view text : lines) {
            if (line < walked.folders.size()) {
                folderLines.emplace_back(text);
            } else if (line >= walked.folders.size() + 3 &&
                       line < walked.folders.size() + 3 + walked.files.size()) {
                // A file's line ends with its size and its quoted path, as in ,4,"c:\A\NAME". The
                // last comma followed by a quote begins the path, and the comma before that begins
                // the size. Taking 3 off the remaining length drops the comma and both quotes.
                const std::size_t folder = text.rfind(",\"");
                const std::size_t size = text.rfind(',', folder - 1);
                ASSERT_NE(size, std::string_view::npos) << text;
                fileLines.emplace(
                    text.substr(folder + 2, text.size() - folder - 3),
                    std::stoll(std::string(text.substr(size + 1, folder - size - 1))));
            }
            ++line;
        }
        std::vector<std::string> expectedFolderLines;
        for (const std::string& path : walked.folders) {
            // The set is already in byte order, which is the path order the export is to give, so
            // the lines can be compared one by one.
            expectedFolderLines.push_back('"' + path + '"');
        }
        EXPECT_EQ(folderLines, expectedFolderLines) << threads << " threads";
        EXPECT_EQ(fileLines, walked.files) << threads << " threads";
        // Three lines stand between the folders and the files, and two more follow the files; the
        // content of these five is not looked at.
        EXPECT_EQ(lines.size(), walked.folders.size() + 3 + walked.files.size() + 2);
    }
    // The chain is too deep to be removed by its path, so it is taken down through descriptors
    // too. The root folder itself stays.
    RemoveContents(::open(tree.root().c_str(), O_RDONLY | O_DIRECTORY));
}

TEST(LinuxFileSystem, SizesOnDiskAreTheBlocksAFileTakes) {
    TempTree tree;
    tree.file("sparse");
    ASSERT_EQ(::truncate(tree.path("sparse").c_str(), 1LL << 30), 0);
    tree.file("small", "1");
    struct stat small {};
    ASSERT_EQ(::stat(tree.path("small").c_str(), &small), 0);
    Scan scan;
    scan.state.Run.Choices.diskUsage = true;
    ScanFolder(scan, tree.root());
    // A file of 1 GiB without data takes no blocks, so its size key is that of 0.
    EXPECT_EQ(FileFacts(scan.state, "SPARSE"), "010|32|c:|");
    // What a one-byte file takes depends on the file system, so the expected key is made from
    // stat. st_blocks counts units of 512 bytes whatever block size the file system uses.
    EXPECT_EQ(FileFacts(scan.state, "SMALL"),
              SizeKeyOf(static_cast<std::int64_t>(small.st_blocks) * 512) + "|32|c:|");
    // Were this 0, the comparison above would also pass for a scan that reported no size at all.
    EXPECT_GT(small.st_blocks, 0);
}

// A folder's own blocks: its parent's listing tells them for its subfolders, the folder itself
// for the root; with sizes on disk they count in the totals as du counts them.
TEST(LinuxFileSystem, FoldersTellTheSpaceTheyTakeThemselves) {
    TempTree tree;
    tree.folder("sub");
    // Names enough for the folder to take more than the least it can.
    for (int i = 0; i < 300; ++i) {
        tree.file("sub/a-rather-long-name-of-an-empty-file-" + std::to_string(i));
    }
    struct stat root {};
    struct stat sub {};
    ASSERT_EQ(::stat(tree.root().c_str(), &root), 0);
    ASSERT_EQ(::stat(tree.path("sub").c_str(), &sub), 0);
    LinuxFileSystem fileSystem;
    // The root is in no listing of the scan, so its space has to come from the opened folder
    // itself.
    EXPECT_EQ(fileSystem.openFolder({tree.root(), tree.root(), {}})->allocated(),
              static_cast<std::int64_t>(root.st_blocks) * 512);
    // The 300 files are empty and add nothing, so the total on disk is just what the two folders
    // take.
    const long long folders = static_cast<long long>(root.st_blocks + sub.st_blocks) * 512;
    for (const bool onDisk : {true, false}) {
        Scan scan;
        scan.state.Run.Choices.diskUsage = onDisk;
        ScanFolder(scan, tree.root());
        RollUpScan(scan.state);
        EXPECT_EQ(Field(scan.state, 0, FolderField::ByteCount),
                  std::to_string(onDisk ? folders : 0));
        // The folders' own space is recorded with either choice. With sizes by length it is known
        // but left out of the total, which is then 0.
        EXPECT_EQ(scan.state.Result.Gaps.folderBytes, static_cast<long double>(folders));
        EXPECT_TRUE(scan.state.Result.Gaps.folderBytesKnown);
    }
}

TEST(LinuxFileSystem, WithTheChoiceListsFoldersWhoseNamesBeginWithADot) {
    TempTree tree;
    tree.folder(".cache/fonts");
    tree.file(".cache/fonts/list", "abc");
    tree.file(".cache/.hidden", "ab");
    Scan scan;
    scan.state.Run.Choices.dotFolders = true;
    ScanFolder(scan, tree.root());
    // With the choice on, .cache is listed like another folder, and so is the folder inside it;
    // with it off, the first test here shows such a folder missing.
    EXPECT_EQ(FolderPaths(scan.state),
              (std::vector<std::string>{"c:\\.CACHE", "c:\\.CACHE\\FONTS"}));
    EXPECT_EQ(FileFacts(scan.state, "LIST"), "013|32|c:\\.CACHE\\FONTS|");
    // The choice concerns folders alone: a dot file keeps the hidden attribute, 32 + 2 = 34, and
    // its whole name as extension. The folder's name does not make the plain file "list" hidden,
    // which stays at 32.
    EXPECT_EQ(FileFacts(scan.state, ".HIDDEN"), "012|34|c:\\.CACHE|.HIDDEN");
    EXPECT_EQ(scan.state.Result.Gaps.dotFoldersSkipped, 0);
}

}  // namespace
}  // namespace qelm
