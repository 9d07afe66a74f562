/*
 * Runs RemoveRecorded on real folder trees and checks both its report and what is left on disk. A
 * typical test builds a tree with Make, records it as a plan through TargetOf and Recorded,
 * changes the tree, calls the removal and compares the result with TreeBelow. The order matters: a
 * plan holds the device and inode numbers found while recording, so a change made before that
 * would simply become part of the plan. HookedProgress lets a test step in during the removal, to
 * swap a folder or ask for a stop. The deep chain fixture builds its tree and plan together
 * through descriptors, because its paths are too long for the helpers that work by path.
 */
#include "platform/TreeRemover.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "AsOrdinaryUser.h"
#include "TempFolder.h"
#include "platform/SystemError.h"

namespace qelm {
namespace {

namespace fs = std::filesystem;
using testing::PutFile;
using testing::TempFolder;

// Uses lstat, so a link yields its own device and inode and not those of the folder it leads to. A
// failed lstat fails the test but does not end it; the identity is then made of zeros, from the
// empty initializer.
FolderIdentity IdentityOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return {st.st_dev, st.st_ino};
}

/// What is below `path` now, as a scan records it: every entry, links not followed.
RemovalFolder Recorded(const std::string& path) {
    // The name is the last part of `path`, so `path` must not end in a slash: filename() would
    // then be empty. The identity is read here, before the entries, and stays tied to this very
    // folder even if another one later takes its name.
    RemovalFolder folder{fs::path(path).filename().string(), IdentityOf(path), {}, {}};
    std::vector<fs::path> entries;
    for (const fs::directory_entry& entry : fs::directory_iterator(path)) {
        entries.push_back(entry.path());
    }
    // directory_iterator gives entries in no particular order. Sorting makes the plan the same on
    // every run, which the tests that act at a given entry or compare lists of failures rely on.
    std::sort(entries.begin(), entries.end());
    for (const fs::path& entry : entries) {
        // symlink_status does not follow links, so a link to a folder is recorded among the files
        // and the recursion never leaves the tree.
        if (fs::is_directory(fs::symlink_status(entry))) {
            folder.folders.push_back(Recorded(entry.string()));
        } else {
            folder.files.push_back(entry.filename().string());
        }
    }
    return folder;
}

/// The removal of the entries `names` of the folder `parent`, with all that is in them now.
RemovalTarget TargetOf(const std::string& parent, const std::vector<std::string>& names) {
    // Unlike Recorded, this takes just the entries named, in the order given, and leaves the
    // others in `parent` out of the plan. Named folders are recorded whole, down to their deepest
    // entry.
    RemovalTarget target{parent, IdentityOf(parent), {}, {}};
    for (const std::string& name : names) {
        const std::string path = parent + "/" + name;
        if (fs::is_directory(fs::symlink_status(path))) {
            target.folders.push_back(Recorded(path));
        } else {
            target.files.push_back(name);
        }
    }
    return target;
}

/// Every entry below `path`, relative to it, sorted: folders end in "/", links in "@".
std::vector<std::string> TreeBelow(const std::string& path) {
    std::vector<std::string> found;
    // By default the recursive iterator does not enter linked folders, so a link to the outside
    // folder appears as the single entry "Data/Inner@" and nothing behind it is listed.
    for (auto it = fs::recursive_directory_iterator(path); it != fs::recursive_directory_iterator();
         ++it) {
        const fs::file_status status = it->symlink_status();
        found.push_back(it->path().lexically_relative(path).string() + (fs::is_symlink(status) ? "@"
                                                                        : fs::is_directory(status)
                                                                            ? "/"
                                                                            : ""));
    }
    std::sort(found.begin(), found.end());
    return found;
}

/// Makes the folders and files `entries` ("A/", "A/b") below `root`.
void Make(const std::string& root, const std::vector<std::string>& entries) {
    // Each file holds its own relative name as its content. A folder is listed ahead of the files
    // in it, so that it exists when they are written; create_directories accepts one that is
    // already there.
    for (const std::string& entry : entries) {
        if (entry.ends_with('/')) {
            fs::create_directories(root + "/" + entry);
        } else {
            PutFile(root + "/" + entry, entry);
        }
    }
}

/// Progress that calls `hook` before every entry.
class HookedProgress : public RemovalProgress {
  public:
    // May be left empty, which beforeEntry checks because calling an empty std::function throws.
    // The tests' hooks capture local variables by reference, so those must outlive the removal.
    std::function<void(std::string_view folderPath, std::string_view name)> hook;

    void beforeEntry(std::string_view folderPath, std::string_view name) override {
        if (hook) {
            hook(folderPath, name);
        }
    }
};

// A drive in a temporary folder, with a folder beside it the removal must never reach.
struct Drive {
    // The two are separate folders, not one inside the other, so TreeBelow(root()) never lists
    // what is in `outside`, and a test can check that folder by itself.
    TempFolder drive;
    TempFolder outside;
    std::string root() const { return drive.path(); }
    std::string at(const std::string& relative) const { return drive / relative; }
};

// Two targets in one call, one naming entries inside Docs and one naming a folder of the root. The
// four files are Old/b.txt, Old/Deeper/c.txt, z.bin and Top/t.txt; the four folders are Old,
// Deeper, Empty and Top.
TEST(TreeRemover, RemovesWhatThePlanNamesAndNothingElse) {
    Drive d;
    Make(d.root(), {"keep.txt", "Docs/", "Docs/a.txt", "Docs/keep/", "Docs/keep/k.txt", "Docs/Old/",
                    "Docs/Old/b.txt", "Docs/Old/Deeper/", "Docs/Old/Deeper/c.txt",
                    "Docs/Old/Empty/", "Docs/z.bin", "Top/", "Top/t.txt"});
    std::vector<RemovalTarget> targets = {TargetOf(d.at("Docs"), {"Old", "z.bin"}),
                                          TargetOf(d.root(), {"Top"})};
    // Made after the plan, in a folder the plan does not name whole: not touched.
    PutFile(d.at("Docs/new.txt"), "new");

    RemovalProgress progress;
    const RemovalReport report = RemoveRecorded(d.root(), targets, progress);

    EXPECT_EQ(TreeBelow(d.root()),
              (std::vector<std::string>{"Docs/", "Docs/a.txt", "Docs/keep/", "Docs/keep/k.txt",
                                        "Docs/new.txt", "keep.txt"}));
    EXPECT_EQ(report.filesRemoved, 4);
    EXPECT_EQ(report.foldersRemoved, 4);
    EXPECT_TRUE(report.failures.empty());
    EXPECT_TRUE(report.changedFolders.empty());
    EXPECT_FALSE(report.stopped);
    // The running counters in the progress object must end at the same totals as the report.
    EXPECT_EQ(progress.filesRemoved.load(), 4);
    EXPECT_EQ(progress.foldersRemoved.load(), 4);
}

// Entries that are already gone are neither failures nor counted as removed. Of what was recorded,
// just A/one and A itself are still there, hence one file and one folder.
TEST(TreeRemover, EntriesGoneBeforeTheRemovalAreNoFailure) {
    Drive d;
    Make(d.root(), {"A/", "A/one", "A/two", "A/Sub/", "A/Sub/three", "gone"});
    const std::vector<RemovalTarget> targets = {TargetOf(d.root(), {"A", "gone"})};
    fs::remove(d.at("gone"));
    fs::remove(d.at("A/two"));
    fs::remove_all(d.at("A/Sub"));

    RemovalProgress progress;
    const RemovalReport report = RemoveRecorded(d.root(), targets, progress);

    EXPECT_TRUE(TreeBelow(d.root()).empty());
    EXPECT_TRUE(report.failures.empty());
    EXPECT_TRUE(report.changedFolders.empty());
    EXPECT_EQ(report.filesRemoved, 1);
    EXPECT_EQ(report.foldersRemoved, 1);
}

// Something put in a folder's place while the removal runs, and what the removal must then
// leave: the link and what it leads to, or the folder that is not the one recorded.
struct Swap {
    const char* what;
    bool inData;         // the plan names Data's entries; else Data itself
    const char* when;    // the entry before whose removal the swap is made ("" before the call)
    const char* folder;  // what is swapped, relative to the drive
    bool forLink;        // for a link to the outside folder; else for another folder
    // Written in TreeBelow's notation and order, without the "moved-away" entries, which the test
    // filters out first.
    std::vector<std::string> leftOnDrive;
    std::vector<std::string> changed;  // relative to the drive
    // ENOTDIR comes from removing a folder by its name when a link now has that name. In the
    // "c.txt" case Inner is already open when it is swapped, so its recorded entries still go; the
    // final removal of the name "Inner" then meets the link and fails, and Data stays because it
    // holds that link.
    int failedWith;                    // the error of the one failure listed, or 0 for none
};

// GoogleTest finds this overload by the parameter's type and uses it to describe a failing case;
// without it the struct would be printed as raw bytes.
void PrintTo(const Swap& swap, std::ostream* out) {
    *out << swap.what;
}

class TreeRemoverSwap : public ::testing::TestWithParam<Swap> {};

// One body for all the swaps: build the drive and its look-alike outside, record the plan, swap a
// folder at the chosen moment, then check that the outside folder is as before and that the drive
// and the report match the case.
TEST_P(TreeRemoverSwap, RemovesNothingOutsideTheFolderRecorded) {
    const Swap& swap = GetParam();
    Drive d;
    Make(d.root(), {"Data/", "Data/a.txt", "Data/Inner/", "Data/Inner/b.txt", "Data/Inner/c.txt",
                    "Data/Inner/Low/", "Data/Inner/Low/d.txt", "Data/z.txt"});
    // The same names outside, so that a removal that followed the link would find them.
    Make(d.outside.path(), {"a.txt", "b.txt", "c.txt", "d.txt", "z.txt", "Inner/", "Inner/b.txt",
                            "Inner/c.txt", "Low/", "Low/d.txt"});
    const std::vector<std::string> outsideBefore = TreeBelow(d.outside.path());
    // With inData the target's parent is Data itself, so the removal has to open Data before it
    // can reach any entry. Otherwise the parent is the root and Data is a recorded folder.
    const std::vector<RemovalTarget> targets = {
        swap.inData ? TargetOf(d.at("Data"), {"Inner", "a.txt", "z.txt"})
                    : TargetOf(d.root(), {"Data"})};

    // The folder is renamed, not deleted. It keeps its inode, so the new folder cannot be given
    // the same one and pass for the recorded folder, and a descriptor already open on it goes on
    // working.
    const auto doSwap = [&] {
        const std::string place = d.at(swap.folder);
        fs::rename(place, d.drive / "moved-away");
        if (swap.forLink) {
            fs::create_directory_symlink(d.outside.path(), place);
        } else {
            fs::create_directory(place);
            Make(place, {"b.txt", "c.txt", "d.txt"});
        }
    };
    bool swapped = false;
    HookedProgress progress;
    // For cases that swap before the call. Setting `swapped` here keeps the hook below from doing
    // it a second time.
    if (std::string_view(swap.when).empty()) {
        doSwap();
        swapped = true;
    }
    progress.hook = [&](std::string_view, std::string_view name) {
        // Only the entry's last name is compared, and the swap is made at its first match. A
        // second swap would rename the link or the new folder away.
        if (!swapped && name == swap.when) {
            doSwap();
            swapped = true;
        }
    };
    const RemovalReport report = RemoveRecorded(d.root(), targets, progress);

    // If the hook never saw the expected name, nothing was swapped and the checks below would say
    // nothing about swaps.
    ASSERT_TRUE(swapped);
    EXPECT_EQ(TreeBelow(d.outside.path()), outsideBefore);
    std::vector<std::string> left = TreeBelow(d.root());
    // The folder moved away is still on the drive, and how much of it was emptied depends on the
    // moment of the swap, so its entries are left out of the comparison.
    std::erase_if(left, [](const std::string& p) { return p.starts_with("moved-away"); });
    EXPECT_EQ(left, swap.leftOnDrive);
    std::vector<std::string> changed;
    for (const std::string& c : swap.changed) {
        changed.push_back(d.at(c));
    }
    EXPECT_EQ(report.changedFolders, changed);
    if (swap.failedWith == 0) {
        EXPECT_TRUE(report.failures.empty());
    } else {
        ASSERT_EQ(report.failures.size(), 1U);
        EXPECT_EQ(report.failures[0].error, swap.failedWith);
    }
}

// The cases differ in how a replacement is reported. A recorded folder found to be a link or
// another folder is listed as changed, with no failure. A target's parent replaced by a link is
// instead a failure with ELOOP, while one replaced by another folder is listed as changed. Tests
// are named by index, as in "Case0", because GoogleTest allows no spaces in names and the
// descriptions contain them.
INSTANTIATE_TEST_SUITE_P(
    Swaps, TreeRemoverSwap,
    ::testing::Values(Swap{"the folder for a link before it is opened",
                           false,
                           "Inner",
                           "Data/Inner",
                           true,
                           {"Data/", "Data/Inner@"},
                           {"Data/Inner"},
                           0},
                      Swap{"the folder for another folder before it is opened",
                           false,
                           "Inner",
                           "Data/Inner",
                           false,
                           {"Data/", "Data/Inner/", "Data/Inner/b.txt", "Data/Inner/c.txt",
                            "Data/Inner/d.txt"},
                           {"Data/Inner"},
                           0},
                      // Its descriptor is held: what was recorded in it goes, wherever it now is,
                      // and the link in its place stays.
                      Swap{"the folder for a link while it is emptied",
                           false,
                           "c.txt",
                           "Data/Inner",
                           true,
                           {"Data/", "Data/Inner@"},
                           {},
                           ENOTDIR},
                      Swap{"the folder above for a link while a folder in it is emptied",
                           false,
                           "d.txt",
                           "Data",
                           true,
                           {"Data@"},
                           {},
                           ENOTDIR},
                      Swap{"the plan's folder for a link before the call",
                           false,
                           "",
                           "Data",
                           true,
                           {"Data@"},
                           {"Data"},
                           0},
                      // The folder whose entries the plan names is opened beneath the drive's root.
                      Swap{"the folder of the plan's entries for a link",
                           true,
                           "",
                           "Data",
                           true,
                           {"Data@"},
                           {},
                           ELOOP},
                      Swap{"the folder of the plan's entries for another folder",
                           true,
                           "",
                           "Data",
                           false,
                           {"Data/", "Data/b.txt", "Data/c.txt", "Data/d.txt"},
                           {"Data"},
                           0}),
    [](const ::testing::TestParamInfo<Swap>& info) { return "Case" + std::to_string(info.index); });

// Both folders gain an entry after the plan is made: Deep a file, B an empty folder. All four
// recorded files still go, but a folder with something left in it cannot be removed, so Deep
// stays, and with it the folders above it.
TEST(TreeRemover, AFolderThatGainedEntriesIsLeftAndNamedWithWhatWasRecordedGone) {
    Drive d;
    // A name that is not UTF-8, kept byte for byte in the report.
    const std::string odd = "caf\xe9";
    Make(d.root(), {"A/", "A/one", "A/" + odd + "/", "A/" + odd + "/two", "A/" + odd + "/Deep/",
                    "A/" + odd + "/Deep/three", "B/", "B/four"});
    const std::vector<RemovalTarget> targets = {TargetOf(d.root(), {"A", "B"})};
    PutFile(d.at("A/" + odd + "/Deep/new"), "made after the scan");
    fs::create_directory(d.at("B/New"));

    RemovalProgress progress;
    const RemovalReport report = RemoveRecorded(d.root(), targets, progress);

    EXPECT_EQ(TreeBelow(d.root()),
              (std::vector<std::string>{"A/", "A/" + odd + "/", "A/" + odd + "/Deep/",
                                        "A/" + odd + "/Deep/new", "B/", "B/New/"}));
    // Only the folder that holds the new entry is named, not the ones above it.
    EXPECT_EQ(report.changedFolders,
              (std::vector<std::string>{d.at("A/" + odd + "/Deep"), d.at("B")}));
    EXPECT_TRUE(report.failures.empty());
    EXPECT_EQ(report.filesRemoved, 4);
    // The message says that the folder's contents changed after the scan, with the path put in
    // unaltered.
    EXPECT_EQ(ChangedFolderMessage(d.at("B")),
              "フォルダ " + d.at("B") + " の内容がスキャンの後に変わりました");
}

TEST(TreeRemover, NamesThatAreNotUtf8AreRemovedByTheirBytes) {
    Drive d;
    // The bytes 0xff and 0xfe never occur in UTF-8, and 0x01 is a control character. Any
    // conversion of the name on its way through the plan would give a name that is not on disk.
    // The same name is used at the root and inside the folder, which makes the two files counted
    // below.
    const std::string file = "\xff\xfe name\x01.bin";
    const std::string folder = "\x82\xa0\x82\xa2";  // Shift-JIS bytes
    Make(d.root(), {file, folder + "/", folder + "/" + file, folder + "/\x80/"});
    const std::vector<RemovalTarget> targets = {TargetOf(d.root(), {file, folder})};

    RemovalProgress progress;
    const RemovalReport report = RemoveRecorded(d.root(), targets, progress);

    EXPECT_TRUE(TreeBelow(d.root()).empty());
    EXPECT_EQ(report.filesRemoved, 2);
    EXPECT_EQ(report.foldersRemoved, 2);
}

// The plan has the name as a file, so it is removed as a file only: Linux answers EISDIR, and the
// new folder stays although it is empty. A/other still goes, and A stays because of the entry left
// in it.
TEST(TreeRemover, AFileSwappedForAFolderIsListedAndLeft) {
    Drive d;
    Make(d.root(), {"A/", "A/was-a-file", "A/other"});
    const std::vector<RemovalTarget> targets = {TargetOf(d.root(), {"A"})};
    fs::remove(d.at("A/was-a-file"));
    fs::create_directory(d.at("A/was-a-file"));

    RemovalProgress progress;
    const RemovalReport report = RemoveRecorded(d.root(), targets, progress);

    EXPECT_EQ(TreeBelow(d.root()), (std::vector<std::string>{"A/", "A/was-a-file/"}));
    ASSERT_EQ(report.failures.size(), 1U);
    EXPECT_EQ(report.failures[0],
              (RemovalFailure{d.at("A/was-a-file"), EISDIR, SystemErrorText(EISDIR)}));
    EXPECT_TRUE(report.changedFolders.empty());  // the folder's one entry left is the failure
}

TEST(TreeRemover, AStoppedRemovalTellsWhatItRemovedSoFar) {
    Drive d;
    std::vector<std::string> entries = {"A/"};
    for (int i = 0; i < 20; ++i) {
        entries.push_back("A/f" + std::to_string(i));
    }
    Make(d.root(), entries);
    const std::vector<RemovalTarget> targets = {TargetOf(d.root(), {"A"})};

    HookedProgress progress;
    progress.hook = [&](std::string_view, std::string_view) {
        // The counter reads 7 when the hook runs before the eighth file. The expected total of 7
        // means that the stop must take effect between this call and that file's removal; if it
        // were looked at only afterwards, the total would be 8.
        if (progress.filesRemoved.load() == 7) {
            progress.stop = true;
        }
    };
    const RemovalReport report = RemoveRecorded(d.root(), targets, progress);

    EXPECT_TRUE(report.stopped);
    EXPECT_EQ(report.filesRemoved, 7);
    EXPECT_EQ(progress.filesRemoved.load(), 7);
    EXPECT_EQ(report.foldersRemoved, 0);
    // The folder A itself and the 13 of its 20 files that were not reached.
    EXPECT_EQ(TreeBelow(d.root()).size(), 1U + 13U);
}

// Removing an entry needs write permission on its folder, not on the entry. Locked and Sticky
// therefore keep their root.txt, while Sub, where nothing stands in the way, is the one folder
// removed.
TEST(TreeRemover, AsAnOrdinaryUserWhatOnlyRootMayRemoveIsListedAndTheRestGoes) {
    Drive d;
    testing::LetEveryoneIn(d.root());
    Make(d.root(), {"Mine/", "Mine/a.txt", "Mine/Locked/", "Mine/Locked/root.txt", "Mine/Sticky/",
                    "Mine/Sticky/root.txt", "Mine/Sticky/own.txt", "Mine/Sub/", "Mine/Sub/b.txt"});
    const bool asRoot = ::geteuid() == 0;
    if (asRoot) {
        // The user's own, but the two folders and their root.txt, which stay root's.
        for (const char* own :
             {".", "Mine", "Mine/a.txt", "Mine/Sticky/own.txt", "Mine/Sub", "Mine/Sub/b.txt"}) {
            ASSERT_EQ(::lchown(d.at(own).c_str(), testing::Nobody, testing::Nobody), 0);
        }
        ::chmod(d.at("Mine/Sticky").c_str(), 01777);
    } else {
        ::chmod(d.at("Mine/Sticky").c_str(), 0555);  // only root can make another's file
        fs::remove(d.at("Mine/Sticky/own.txt"));
    }
    ::chmod(d.at("Mine/Locked").c_str(), 0555);
    const std::vector<RemovalTarget> targets = {TargetOf(d.root(), {"Mine"})};

    // A folder without write permission gives EACCES. When the test starts as root, Sticky is
    // writable by everyone but has the sticky bit, under which only the owner of the entry or of
    // the folder may remove it, and the error is EPERM.
    const std::vector<RemovalFailure> expected = {
        {d.at("Mine/Locked/root.txt"), EACCES, SystemErrorText(EACCES)},
        {d.at("Mine/Sticky/root.txt"), asRoot ? EPERM : EACCES,
         SystemErrorText(asRoot ? EPERM : EACCES)}};
    EXPECT_TRUE(testing::AsOrdinaryUser([&] {
        RemovalProgress progress;
        const RemovalReport report = RemoveRecorded(d.root(), targets, progress);
        // The checks are joined into the one bool that the lambda returns. Locked and Sticky count
        // neither as changed nor as failures of their own, since what is left in them is already
        // listed.
        return report.failures == expected && report.changedFolders.empty() &&
               report.foldersRemoved == 1 && !report.stopped;
    }));
    EXPECT_EQ(TreeBelow(d.root()),
              (std::vector<std::string>{"Mine/", "Mine/Locked/", "Mine/Locked/root.txt",
                                        "Mine/Sticky/", "Mine/Sticky/root.txt"}));
}

/// The number of descriptors this process holds open.
std::size_t OpenDescriptors() {
    std::size_t count = 0;
    for ([[maybe_unused]] const fs::directory_entry& entry :
         fs::directory_iterator("/proc/self/fd")) {
        ++count;
    }
    return count;
}

// A chain deeper than the descriptors held and than a path the system takes in one call.
class TreeRemoverDeepChain : public ::testing::Test {
  protected:
    // The names level0 to level4999, each with a slash, add up to 70 + 720 + 8100 + 40000 = 48890
    // bytes, far above the 4096 that Linux takes for one path.
    static constexpr std::size_t Depth = 5000;

    void SetUp() override {
        int dir = ::open(d.root().c_str(), O_RDONLY | O_DIRECTORY);
        ASSERT_GE(dir, 0);
        // Starts the plan with one blank folder, which the loop fills in as level0. Recorded
        // cannot be used here, because it passes whole paths to the system.
        target = {d.root(), IdentityOf(d.root()), {}, {RemovalFolder{}}};
        RemovalFolder* folder = &target.folders[0];
        for (std::size_t i = 0; i < Depth; ++i) {
            const std::string name = "level" + std::to_string(i);
            // Each level is made and opened relative to the folder above it, so the system only
            // ever sees a short name, and the parent's descriptor is closed as soon as the next
            // one is open.
            ASSERT_EQ(::mkdirat(dir, name.c_str(), 0755), 0);
            const int next = ::openat(dir, name.c_str(), O_RDONLY | O_DIRECTORY);
            ::close(dir);
            ASSERT_GE(next, 0);
            dir = next;
            const int file = ::openat(dir, "file", O_WRONLY | O_CREAT, 0644);
            ::close(file);
            struct stat st {};
            ::fstat(dir, &st);
            folder->name = name;
            folder->identity = {st.st_dev, st.st_ino};
            folder->files = {"file"};
            // Every folder but the last gets one blank child for the next round to fill. Each list
            // grows just once, before a pointer into it is taken, so `folder` stays valid.
            if (i + 1 < Depth) {
                folder->folders.emplace_back();
                folder = &folder->folders[0];
            }
        }
        ::close(dir);
    }

    /// The chain's folder at `depth` (0 the first), found from the top by descriptors.
    RemovalFolder& recorded(std::size_t depth) {
        // `depth` must be below Depth: the deepest folder has no child, and a further step would
        // index an empty list.
        RemovalFolder* folder = &target.folders[0];
        for (std::size_t i = 0; i < depth; ++i) {
            folder = &folder->folders[0];
        }
        return *folder;
    }

    /// What a failed test leaves, removed by descriptors: the paths are too long for a call.
    void TearDown() override {
        const int dir = ::open(d.root().c_str(), O_RDONLY | O_DIRECTORY);
        RemoveBelow(dir);
        ::close(dir);
    }

    static void RemoveBelow(int dir) {
        // closedir also closes the descriptor given to fdopendir. Handing over a duplicate keeps
        // `dir` open for the unlinkat and openat calls below.
        DIR* listing = ::fdopendir(::dup(dir));
        std::vector<std::string> names;
        // All names are read and the listing closed before anything is removed, so the folder does
        // not change while it is being read and no listing stays open during the recursion.
        while (const dirent* entry = listing != nullptr ? ::readdir(listing) : nullptr) {
            if (std::string_view(entry->d_name) != "." && std::string_view(entry->d_name) != "..") {
                names.emplace_back(entry->d_name);
            }
        }
        if (listing != nullptr) {
            ::closedir(listing);
        }
        for (const std::string& name : names) {
            // A plain unlinkat removes files and links, a link without touching what it leads to.
            // It fails for a folder, which is then opened, emptied and removed with AT_REMOVEDIR.
            if (::unlinkat(dir, name.c_str(), 0) != 0) {
                const int below = ::openat(dir, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
                if (below >= 0) {
                    RemoveBelow(below);
                    ::close(below);
                }
                ::unlinkat(dir, name.c_str(), AT_REMOVEDIR);
            }
        }
    }

    Drive d;
    RemovalTarget target;
};

TEST_F(TreeRemoverDeepChain, IsRemovedWholeWithABoundedNumberOfDescriptors) {
    const std::size_t before = OpenDescriptors();
    std::size_t most = 0;
    std::size_t entries = 0;
    HookedProgress progress;
    progress.hook = [&](std::string_view, std::string_view) {
        // Counting lists a whole folder, so it is done at every 97th entry only. The 5000 files
        // alone give 51 samples, spread along the walk.
        if (++entries % 97 == 0) {
            most = std::max(most, OpenDescriptors());
        }
    };
    const RemovalReport report = RemoveRecorded(d.root(), {target}, progress);

    EXPECT_TRUE(TreeBelow(d.root()).empty());
    EXPECT_EQ(report.filesRemoved, static_cast<std::int64_t>(Depth));
    EXPECT_EQ(report.foldersRemoved, static_cast<std::int64_t>(Depth));
    EXPECT_TRUE(report.failures.empty());
    EXPECT_TRUE(report.changedFolders.empty());
    // The limit does not depend on Depth. A walk that kept one descriptor open for each level
    // would need about 5000 and go far past it.
    EXPECT_LE(most, before + 2 * HeldFolderDescriptors + 4);
}

TEST_F(TreeRemoverDeepChain, AFolderSwappedForALinkAboveTheDescriptorsHeldStopsTheWalkThere) {
    // Level 9 swapped for a link to the outside folder while the deepest folder is emptied:
    // the walk back up opens the folders above again by name and meets the link.
    const std::string outsideChain = d.outside / "level10";
    fs::create_directory(outsideChain);
    PutFile(outsideChain + "/file", "outside");
    PutFile(d.outside / "file", "outside");
    std::string level9 = d.root();
    for (std::size_t i = 0; i <= 9; ++i) {
        level9 += "/level" + std::to_string(i);
    }
    const std::string deepestName = recorded(Depth - 1).name;
    bool swapped = false;
    HookedProgress progress;
    progress.hook = [&](std::string_view, std::string_view name) {
        // Files go on the way down, one per level, so 4999 files and no folders removed means that
        // the next file is the one in level4999. The name is checked as well because the hook is
        // also called for folders.
        if (!swapped && name == "file" && progress.foldersRemoved.load() == 0 &&
            progress.filesRemoved.load() == static_cast<std::int64_t>(Depth) - 1) {
            // A failed assertion in here leaves only the lambda, not the test. `swapped` then
            // stays false, and the ASSERT_TRUE after the removal ends the test.
            ASSERT_EQ(::rename(level9.c_str(), (d.drive / "moved-away").c_str()), 0);
            fs::create_directory_symlink(d.outside.path(), level9);
            swapped = true;
        }
    };
    const RemovalReport report = RemoveRecorded(d.root(), {target}, progress);

    ASSERT_TRUE(swapped);
    EXPECT_EQ(testing::FolderNames(d.outside.path()),
              (std::vector<std::string>{"file", "level10"}));
    EXPECT_EQ(testing::FileBytes(outsideChain + "/file"), "outside");
    // The link is reported by the path at which level 9 was recorded. It counts as a changed
    // folder and not as a failure.
    EXPECT_EQ(report.changedFolders, std::vector<std::string>{level9});
    EXPECT_TRUE(report.failures.empty());
    // Every file went (they were removed on the way down); of the folders, those that could be
    // reached again through the descriptors held, and nothing from level 9 up.
    EXPECT_EQ(report.filesRemoved, static_cast<std::int64_t>(Depth));
    EXPECT_GE(report.foldersRemoved, static_cast<std::int64_t>(HeldFolderDescriptors) - 1);
    // Levels 10 to 4999 are 4990 folders. Fewer than that must be gone, so the walk up ended
    // before it had removed everything below level 9.
    EXPECT_LT(report.foldersRemoved, static_cast<std::int64_t>(Depth - 10));
    EXPECT_TRUE(fs::is_symlink(level9));
    EXPECT_EQ(deepestName, "level" + std::to_string(Depth - 1));
}

}  // namespace
}  // namespace qelm
