/*
 * Checks the comparison of two scans against a model worked out apart from it. Each script builds
 * a small folder tree, scans it and walks it with std::filesystem, changes it, then scans and
 * walks it again. From the two walks Expect and Forced work out what each path should be told as,
 * while EntryPaths and ToldBy read the same from the ScanComparison, and Differences lists where
 * they part. A scan and its walk must see the same tree with the same choices, so they are made as
 * a pair on either side of the change. The later tests use figures written by hand instead, on
 * real folders, saved scans and drives in memory.
 */
#include "engine/ScanComparison.h"

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "AsOrdinaryUser.h"
#include "ScanFixture.h"
#include "TempFolder.h"
#include "engine/ListingPool.h"
#include "engine/TotalsRollup.h"
#include "platform/LinuxFileSystem.h"
#include "platform/LocalClock.h"
#include "scanfile/SavedScanFileSystem.h"
#include "scanfile/ScanFiles.h"

namespace qelm {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;

// ---- What the test itself sees of a tree, by walks of std::filesystem -------------------

/// The mount points the system knows now.
std::set<std::string> MountPoints() {
    std::set<std::string> points;
    std::ifstream in("/proc/self/mountinfo");
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string id, parent, device, root, point;
        // In mountinfo the mount point is the fifth field of a line, so the four before it are
        // read just to step past them. Walk looks its own paths up in this set byte for byte.
        fields >> id >> parent >> device >> root >> point;
        points.insert(point);
    }
    return points;
}

/// One file or folder as a walk saw it; a folder with what its listing would hold.
struct Seen {
    bool folder = false;
    std::int64_t size = 0;     // a file's length
    bool listed = true;        // a folder whose entries a scan would have read
    bool partly = false;       // a folder some of whose entries could not be looked at
    bool dotsSkipped = false;  // a folder some of whose subfolders were passed for their "."
    std::map<std::string, Seen> children;  // by name bytes

    // A folder adds nothing for itself, just what lies below it, and a folder not listed has no
    // children here and so counts 0. In the tree of MakeBase, /docs comes to 100 + 50 + 10 = 160.
    long double total() const {
        long double sum = folder ? 0 : static_cast<long double>(size);
        for (const auto& [name, child] : children) {
            sum += child.total();
        }
        return sum;
    }
};

/// What a scan with `choices` would find at `path`, `depth` levels below its root: a limited
/// scan lists folders down to depth 10 and records those at depth 11.
Seen Walk(const std::string& path, int depth, const ScanChoices& choices,
          const std::set<std::string>& mounts) {
    Seen seen;
    seen.folder = true;
    // The root is exempt, as a scan may well start at a mount point. One further down is kept as a
    // folder with no children, so its parent still holds its name while nothing is known of its
    // contents.
    if (depth > 0 && mounts.contains(path)) {
        seen.listed = false;
        return seen;
    }
    // The root is depth 0, so a folder at depth 11 is still put among its parent's children but
    // marked as not listed, and what lies below it never shows up in a limited walk.
    if (!choices.allLevels && depth > 10) {
        seen.listed = false;
        return seen;
    }
    std::error_code error;
    fs::directory_iterator it(path, error);
    if (error) {
        seen.listed = false;
        return seen;
    }
    for (const fs::directory_entry& entry : it) {
        const std::string name = entry.path().filename().string();
        // Asked anew, not as the folder's listing told it: a folder one may read but not enter
        // tells its names and nothing more.
        const fs::file_status status = fs::symlink_status(entry.path(), error);
        // The name is left out of the children, so Expect cannot find it on this side. The mark on
        // the folder is what keeps such a name from being taken for one that is gone.
        if (error) {
            seen.partly = true;
            continue;
        }
        // The status is that of the entry itself, not of what a link points to, so a link to a
        // folder lands in the file branch and is not followed.
        if (fs::is_directory(status)) {
            // This passes folders alone: a file such as .profile is recorded whatever the choice.
            // The mark is needed later, to tell a folder that was passed from one that was not
            // there.
            if (name.starts_with('.') && !choices.dotFolders) {
                seen.dotsSkipped = true;
                continue;
            }
            seen.children[name] = Walk(entry.path().string(), depth + 1, choices, mounts);
        } else {
            Seen file;
            // What is not a regular file, such as a link or a socket, counts as 0 bytes and is not
            // asked for its size.
            file.size = fs::is_regular_file(status)
                            ? static_cast<std::int64_t>(fs::file_size(entry.path()))
                            : 0;
            seen.children[name] = file;
        }
    }
    return seen;
}

/// What a comparison should tell of one entry.
struct Told {
    ChangeState state = ChangeState::Unchanged;
    std::int64_t change = 0;
    long double then = 0;
    long double now = 0;

    // The byte sums are compared exactly. That holds because they are sums of small whole numbers,
    // which a long double keeps without rounding.
    bool operator==(const Told&) const = default;
};

using ToldByPath = std::map<std::string, Told>;

// Gives `path` and everything below it one and the same state. A null side stands for an entry
// that scan does not have and counts as 0 bytes, so a deleted /docs/old with its 10 byte file is
// told as -10, 10 then and 0 now. Expect passes both sides when one of them was not listed.
void Forced(const Seen* then, const Seen* now, const std::string& path, ChangeState state,
            ToldByPath& told) {
    const long double bytesThen = then != nullptr ? then->total() : 0;
    const long double bytesNow = now != nullptr ? now->total() : 0;
    // An unknown entry keeps the bytes of each side but tells no change, as the difference would
    // measure what was read and not what happened on the drive.
    told[path] = {
        state, state == ChangeState::Unknown ? 0 : static_cast<std::int64_t>(bytesNow - bytesThen),
        bytesThen, bytesNow};
    // Each child is passed with the other side null. No path is written twice by this, because
    // when both sides are given at least one was not listed, and Walk leaves such a folder without
    // children.
    for (const Seen* side : {then, now}) {
        if (side == nullptr) {
            continue;
        }
        for (const auto& [name, child] : side->children) {
            Forced(side == then ? &child : nullptr, side == now ? &child : nullptr,
                   path + "/" + name, state, told);
        }
    }
}

/// What a comparison of `then` with `now`, both folders at `path`, should tell of them and of
/// everything below: the expected change of what both listed.
std::int64_t Expect(const Seen& then, const Seen& now, const std::string& path, ToldByPath& told) {
    // One side not listed is enough to make the whole subtree unknown, and the 0 returned keeps it
    // out of the change of the folders above. In LimitedScanThenCompleteNow this happens at depth
    // 11, so the file rewritten at depth 13 moves nothing, while the one at depth 5 adds 555 - 50
    // = 505 up to the root.
    if (!then.listed || !now.listed) {
        Forced(&then, &now, path, ChangeState::Unknown, told);
        return 0;
    }
    std::int64_t change = 0;
    // The union of both sides' names, so that an entry present on one side alone is visited too,
    // and one present on both is visited once.
    std::set<std::string> names;
    for (const Seen* side : {&then, &now}) {
        for (const auto& [name, child] : side->children) {
            names.insert(name);
        }
    }
    for (const std::string& name : names) {
        const std::string at = path + "/" + name;
        const auto a = then.children.find(name);
        const auto b = now.children.find(name);
        const Seen* was = a != then.children.end() ? &a->second : nullptr;
        const Seen* is = b != now.children.end() ? &b->second : nullptr;
        if (was != nullptr && is != nullptr) {
            if (was->folder && is->folder) {
                change += Expect(*was, *is, at, told);
            } else if (was->folder != is->folder) {
                // What the folder holds is gone with it, or new with it.
                const Seen& folder = was->folder ? *was : *is;
                // The children get their own states, but their changes are not added to `change`:
                // the figure of the entry itself already covers them.
                for (const auto& [n, child] : folder.children) {
                    Forced(was->folder ? &child : nullptr, is->folder ? &child : nullptr,
                           at + "/" + n, was->folder ? ChangeState::Deleted : ChangeState::New,
                           told);
                }
                // In FolderTurnedIntoAFileAndBack, /docs/old goes from a folder of 10 bytes to a
                // file of 33 and is told as +23, and /top.txt from a file of 5 to a folder of 8 as
                // +3.
                const std::int64_t d = static_cast<std::int64_t>(is->total() - was->total());
                told[at] = {ChangeState::KindChanged, d, was->total(), is->total()};
                change += d;
            } else {
                // Files are judged by length alone, so one rewritten with the same number of bytes
                // counts as unchanged.
                const std::int64_t d = is->size - was->size;
                told[at] = {d > 0   ? ChangeState::Grown
                            : d < 0 ? ChangeState::Shrunk
                                    : ChangeState::Unchanged,
                            d, static_cast<long double>(was->size),
                            static_cast<long double>(is->size)};
                change += d;
            }
            continue;
        }
        // Gone or new only where the other scan listed the folder whole and did not pass a
        // name with a dot.
        const Seen& other = was != nullptr ? now : then;
        // The name is looked at on the side that lacks it. In DotFoldersSkippedThenListedNow the
        // first walk passed /.cache, so it is unknown in the second and not new. With both scans
        // listing dot folders no such mark is set, and a removed /.config is told as deleted.
        const bool known = !other.partly && !(name.starts_with('.') && other.dotsSkipped);
        const ChangeState state = !known           ? ChangeState::Unknown
                                  : was != nullptr ? ChangeState::Deleted
                                                   : ChangeState::New;
        Forced(was, is, at, state, told);
        // Forced has just filled this entry in. For an unknown one the change is 0, so the
        // folder's figure is moved by known entries alone.
        change += told[at].change;
    }
    // The state follows the net change, so a folder whose gains and losses cancel out is
    // unchanged. The change need not equal the difference of the two totals either: with the dot
    // folders listed in the second scan alone, the root goes from 1177 to 2155 bytes but is told
    // as +18, the growth of .profile.
    told[path] = {change > 0   ? ChangeState::Grown
                  : change < 0 ? ChangeState::Shrunk
                               : ChangeState::Unchanged,
                  change, then.total(), now.total()};
    return change;
}

/// The path of every entry below the root ("" for the root), by entry, from the children and
/// names the comparison tells; each child's parent is checked on the way.
std::vector<std::string> EntryPaths(const ScanComparison& comparison) {
    std::vector<std::string> paths(comparison.entryCount());
    // A stack in place of recursion. An entry is pushed after its path has been set, so the path
    // of a parent is ready when its children are named. Children come as a range of entry numbers
    // with `end` left out.
    std::vector<std::size_t> open = {ScanComparison::Root};
    while (!open.empty()) {
        const std::size_t entry = open.back();
        open.pop_back();
        const auto [first, end] = comparison.children(entry);
        for (std::size_t c = first; c < end; ++c) {
            EXPECT_EQ(comparison.parent(c), entry);
            paths[c] = paths[entry] + "/" + std::string(comparison.name(c));
            open.push_back(c);
        }
    }
    return paths;
}

/// What the comparison tells of every entry, by its path.
ToldByPath ToldBy(const ScanComparison& comparison) {
    ToldByPath told;
    const std::vector<std::string> paths = EntryPaths(comparison);
    for (std::size_t e = 0; e < comparison.entryCount(); ++e) {
        // Two entries under one path make emplace fail. That also catches an entry no parent leads
        // to: its path was left empty by EntryPaths, and the root has that path already.
        EXPECT_TRUE(told.emplace(paths[e], Told{comparison.state(e), comparison.change(e),
                                                comparison.bytesThen(e), comparison.bytesNow(e)})
                        .second)
            << "two entries " << paths[e];
    }
    return told;
}

/// The differences between what is expected and what is told, one line each; empty when none.
std::string Differences(const ToldByPath& expected, const ToldByPath& told) {
    std::string lines;
    // The sums are turned into doubles for the text alone; whether two entries match is decided on
    // the exact values further down.
    const auto line = [](const std::string& path, const Told* t) {
        return t == nullptr
                   ? std::string("(none)")
                   : std::string(ChangeStateText(t->state)) + " " + std::to_string(t->change) +
                         " " + std::to_string(static_cast<double>(t->then)) + "->" +
                         std::to_string(static_cast<double>(t->now)) + " " + path;
    };
    // Paths from both maps are gathered, so an entry the comparison missed and one it made up are
    // each reported, with (none) on the side that lacks it.
    std::set<std::string> paths;
    for (const auto* map : {&expected, &told}) {
        for (const auto& [path, t] : *map) {
            paths.insert(path);
        }
    }
    for (const std::string& path : paths) {
        const auto e = expected.find(path);
        const auto t = told.find(path);
        const Told* want = e != expected.end() ? &e->second : nullptr;
        const Told* got = t != told.end() ? &t->second : nullptr;
        if (want == nullptr || got == nullptr || !(*want == *got)) {
            lines += "expected " + line(path, want) + "\n     got " + line(path, got) + "\n";
        }
    }
    return lines;
}

// ---- The scripts --------------------------------------------------------------------------

void MakeFile(const std::string& path, std::size_t size) {
    testing::PutFile(path, std::string(size, 'x'));
}

/// The tree every script starts from, below `root`.
void MakeBase(const std::string& root) {
    // The scripts' figures start from these sizes: /docs holds 160 bytes, /src 1000 and the root
    // 1165.
    fs::create_directories(root + "/docs/old");
    fs::create_directories(root + "/src/lib");
    MakeFile(root + "/top.txt", 5);
    MakeFile(root + "/docs/a.txt", 100);
    MakeFile(root + "/docs/b.txt", 50);
    MakeFile(root + "/docs/old/c.txt", 10);
    MakeFile(root + "/src/main.cpp", 700);
    MakeFile(root + "/src/lib/util.cpp", 300);
}

/// A mount made by a script, undone with the test.
struct Mounted {
    // Stays empty until a mount has succeeded, which is how the destructor knows whether there is
    // something to undo.
    std::string point;
    ~Mounted() {
        if (!point.empty()) {
            ::umount(point.c_str());
        }
    }
};

// One case of the table below: what to add to the base tree, what to change between the scans, and
// how each scan is made. The entries of Scripts fill the fields by position, so a new field in the
// middle shifts them all.
struct ChangeScript {
    const char* name;
    /// Makes more of the tree before the first scan.
    std::function<void(const std::string& root)> before;
    /// Changes the tree between the two scans; returns false (with a reason) to skip the test.
    std::function<bool(const std::string& root, Mounted& mount, std::string& skip)> change;
    ScanChoices choicesThen;
    ScanChoices choicesNow;
    /// The second scan runs as an ordinary user (as nobody, when the test runs as root).
    bool ordinaryUser = false;
    /// Paths that must not be Deleted or New: what one scan did not list.
    std::vector<std::string> neverGoneOrNew;
};

// GoogleTest finds this overload by the type of its argument and prints a script by its name
// rather than as raw bytes.
void PrintTo(const ChangeScript& script, std::ostream* out) {
    *out << script.name;
}

// These must stay above Scripts, which copies them: within one source file such objects are
// initialised in the order they are written.
const ScanChoices Default{};
const ScanChoices WithDots{false, true, false, false, {}};
const ScanChoices AllLevels{true, false, false, false, {}};

const auto Nothing = [](const std::string&) {};

// Gives a path of `depth` nested folders that starts with a slash, to be put after a root: Deep(2)
// is /deep0/deep1. The last folder of Deep(d) therefore lies at depth d.
std::string Deep(int depth) {
    std::string path;
    for (int d = 0; d < depth; ++d) {
        path += "/deep" + std::to_string(d);
    }
    return path;
}

const ChangeScript Scripts[] = {
    {"FileGrown",
     Nothing,
     [](const std::string& root, Mounted&, std::string&) {
         MakeFile(root + "/docs/a.txt", 400);
         return true;
     },
     Default,
     Default,
     false,
     {}},
    {"FileShrunk",
     Nothing,
     [](const std::string& root, Mounted&, std::string&) {
         MakeFile(root + "/src/lib/util.cpp", 20);
         return true;
     },
     Default,
     Default,
     false,
     {}},
    {"FileMadeAndRemoved",
     Nothing,
     [](const std::string& root, Mounted&, std::string&) {
         // In /docs 77 bytes come and 50 go, so the folder is expected to grow by 27 while its two
         // entries are told as new and deleted.
         MakeFile(root + "/docs/new.txt", 77);
         fs::remove(root + "/docs/b.txt");
         return true;
     },
     Default,
     Default,
     false,
     {}},
    {"FolderMadeAndRemoved",
     Nothing,
     [](const std::string& root, Mounted&, std::string&) {
         fs::create_directories(root + "/music/2026");
         MakeFile(root + "/music/2026/song.ogg", 4000);
         fs::remove_all(root + "/docs/old");
         return true;
     },
     Default,
     Default,
     false,
     {}},
    {"FolderRenamed",
     Nothing,
     [](const std::string& root, Mounted&, std::string&) {
         // Entries are matched by path, so a rename shows as /src deleted with -1000 and /source
         // new with +1000, each with all it holds. The root comes out unchanged.
         fs::rename(root + "/src", root + "/source");
         return true;
     },
     Default,
     Default,
     false,
     {}},
    {"FolderTurnedIntoAFileAndBack",
     Nothing,
     [](const std::string& root, Mounted&, std::string&) {
         fs::remove_all(root + "/docs/old");
         MakeFile(root + "/docs/old", 33);
         fs::remove(root + "/top.txt");
         fs::create_directory(root + "/top.txt");
         MakeFile(root + "/top.txt/inside", 8);
         return true;
     },
     Default,
     Default,
     false,
     {}},
    {"DotFoldersSkippedThenListedNow",
     [](const std::string& root) {
         fs::create_directories(root + "/.cache/thumbs");
         MakeFile(root + "/.cache/thumbs/t.png", 900);
         MakeFile(root + "/.profile", 12);
     },
     [](const std::string& root, Mounted&, std::string&) {
         MakeFile(root + "/.cache/more", 60);
         // The file is recorded by both scans, dot or not, so its growth from 12 to 30 is known,
         // unlike what lies in /.cache.
         MakeFile(root + "/.profile", 30);
         return true;
     },
     Default,
     WithDots,
     false,
     {"/.cache", "/.cache/thumbs/t.png"}},
    {"DotFolderRemovedWithBothListingDots",
     [](const std::string& root) {
         fs::create_directories(root + "/.config/app");
         MakeFile(root + "/.config/app/rc", 90);
     },
     [](const std::string& root, Mounted&, std::string&) {
         fs::remove_all(root + "/.config");
         return true;
     },
     WithDots,
     WithDots,
     false,
     {}},
    {"FolderMadeUnreadable",
     [](const std::string& root) {
         fs::create_directories(root + "/private/inner");
         MakeFile(root + "/private/secret", 2048);
         MakeFile(root + "/private/inner/key", 64);
     },
     [](const std::string& root, Mounted&, std::string&) {
         MakeFile(root + "/docs/a.txt", 130);
         // Without any permission the folder cannot be listed by an ordinary user, though root
         // would still read it; hence the `true` below. /private becomes unknown with all it held,
         // and the root's change is just the +30 of a.txt.
         fs::permissions(root + "/private", fs::perms::none);
         return true;
     },
     Default,
     Default,
     true,
     {"/private/secret", "/private/inner", "/private/inner/key"}},
    {"FolderMadeReadableButNotEnterable",
     [](const std::string& root) {
         fs::create_directories(root + "/half/sub");
         MakeFile(root + "/half/one", 10);
         MakeFile(root + "/half/sub/two", 20);
     },
     [](const std::string& root, Mounted&, std::string&) {
         MakeFile(root + "/src/main.cpp", 650);
         // Read permission without execute lets the names be listed but nothing be asked about
         // them. /half therefore counts as listed in part: its three entries are unknown, and the
         // folder itself is told as unchanged though its bytes go from 30 to 0.
         fs::permissions(root + "/half",
                         fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
         return true;
     },
     Default,
     Default,
     true,
     {"/half/one", "/half/sub", "/half/sub/two"}},
    {"MountPointNotCrossed",
     [](const std::string& root) {
         fs::create_directories(root + "/mnt");
         MakeFile(root + "/mnt/local.txt", 500);
         fs::create_directories(root + "/elsewhere");
         MakeFile(root + "/elsewhere/far.txt", 1500);
     },
     [](const std::string& root, Mounted& mount, std::string& skip) {
         const std::string point = root + "/mnt";
         // A bind mount keeps the device number of the folder it shows, so comparing devices would
         // not reveal it; that is why the walk goes by the list of mount points. Mounting needs
         // privileges, and where it is refused the script is skipped.
         if (::mount((root + "/elsewhere").c_str(), point.c_str(), nullptr, MS_BIND, nullptr) !=
             0) {
             skip = std::string("no bind mounts here: ") + std::strerror(errno);
             return false;
         }
         mount.point = point;
         // Changed through its real place once the mount stands. The +200 must be counted once, at
         // /elsewhere, and not again below /mnt.
         MakeFile(root + "/elsewhere/far.txt", 1700);
         return true;
     },
     Default,
     Default,
     false,
     {"/mnt", "/mnt/local.txt"}},
    {"LimitedScanThenCompleteNow",
     [](const std::string& root) {
         fs::create_directories(root + Deep(14));
         for (int d = 1; d <= 14; ++d) {
             MakeFile(root + Deep(d) + "/level.dat", static_cast<std::size_t>(10 * d));
         }
     },
     [](const std::string& root, Mounted&, std::string&) {
         MakeFile(root + Deep(13) + "/level.dat", 999);
         MakeFile(root + Deep(5) + "/level.dat", 555);
         return true;
     },
     Default,
     AllLevels,
     false,
     {Deep(12), Deep(12) + "/level.dat", Deep(13) + "/level.dat"}},
    {"NamesThatAreNotUtf8",
     [](const std::string& root) { MakeFile(root + "/docs/caf\xe9.txt", 40); },
     [](const std::string& root, Mounted&, std::string&) {
         // A lone byte e9 is not valid UTF-8. The file must be matched by its bytes and told as
         // grown by 5; a name altered on the way would show up as a different path.
         MakeFile(root + "/docs/caf\xe9.txt", 45);
         fs::create_directory(root + "/\xff\xfe");
         MakeFile(root + "/\xff\xfe/x\x80", 6);
         return true;
     },
     Default,
     Default,
     false,
     {}},
};

/// A completed scan of the folder `root` with `choices`.
std::unique_ptr<ScanState> ScanOf(const std::string& root, const ScanChoices& choices) {
    auto state = std::make_unique<ScanState>();
    // The scan takes its choices from Run, so they are set before it starts. A comparison is
    // handed the Result alone, so they are put there as well once the scan is rolled up.
    state->Run.Choices = choices;
    LinuxFileSystem fileSystem;
    testing::RecordingTree tree;
    testing::LevelHook hook;
    testing::ScanDrive(*state, fileSystem, root, tree, hook, 2);
    RollUpScan(*state);
    state->Result.Choices = choices;
    return state;
}

/// The differences between what comparing the scans of `root` then and now tells and what the
/// walks `then` and `now` lead one to expect, and any entry that must not be gone or new but is.
std::string CheckComparison(const ScanResult& scanThen, const ScanResult& scanNow, const Seen& then,
                            const Seen& now, const std::vector<std::string>& neverGoneOrNew) {
    ListingPool pool(3);
    // Compared with a pool here, while the tests further down leave it out, so both ways of
    // building a comparison are run.
    const ScanComparison comparison(scanThen, scanNow, &pool);
    ToldByPath expected;
    Expect(then, now, "", expected);
    const ToldByPath told = ToldBy(comparison);
    std::string differences = Differences(expected, told);
    // Tested on what was told, without the expected map, so a mistake shared by the model and the
    // comparison would still be caught. A path that is missing altogether counts as a difference
    // too.
    for (const std::string& path : neverGoneOrNew) {
        const auto t = told.find(path);
        if (t == told.end()) {
            differences += "no entry " + path + "\n";
        } else if (t->second.state == ChangeState::Deleted || t->second.state == ChangeState::New) {
            differences += std::string(ChangeStateText(t->second.state)) + " " + path + "\n";
        }
    }
    return differences;
}

// Holds nothing itself; it ties the tests below to a ChangeScript as their parameter.
class ScanComparisonScript : public ::testing::TestWithParam<ChangeScript> {};

TEST_P(ScanComparisonScript, TellsEveryEntryAsTheWalksOfTheTreeDo) {
    const ChangeScript& script = GetParam();
    TempFolder folder;
    const std::string root = folder / "drive";
    fs::create_directory(root);
    MakeBase(root);
    script.before(root);
    if (script.ordinaryUser) {
        // The second scan runs as nobody: let it into every folder, and its files be read.
        testing::LetEveryoneIn(folder.path());
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
            if (entry.is_directory()) {
                testing::LetEveryoneIn(entry.path().string());
            }
        }
        testing::LetEveryoneIn(root);
    }
    const std::unique_ptr<ScanState> scanThen = ScanOf(root, script.choicesThen);
    const Seen then = Walk(root, 0, script.choicesThen, MountPoints());

    // Declared after the TempFolder so that it is destroyed before it: the mount is undone while
    // the folder is still there.
    Mounted mount;
    std::string skip;
    if (!script.change(root, mount, skip)) {
        GTEST_SKIP() << skip;
    }
    // Scan, walk and check are kept in one piece so that all of it can run as the ordinary user. A
    // walk made as root would see folders the scan could not, and expect the wrong states.
    const auto scanNowAndCheck = [&] {
        const std::unique_ptr<ScanState> scanNow = ScanOf(root, script.choicesNow);
        const Seen now = Walk(root, 0, script.choicesNow, MountPoints());
        return CheckComparison(scanThen->Result, scanNow->Result, then, now, script.neverGoneOrNew);
    };
    if (script.ordinaryUser) {
        EXPECT_TRUE(testing::AsOrdinaryUser([&] {
            const std::string differences = scanNowAndCheck();
            // The callback answers with a bool alone, so the differences have to be printed here
            // or a failure would not say what was wrong.
            std::fputs(differences.c_str(), stderr);
            return differences.empty();
        }));
    } else {
        EXPECT_EQ(scanNowAndCheck(), "");
    }
}

INSTANTIATE_TEST_SUITE_P(ChangeScripts, ScanComparisonScript, ::testing::ValuesIn(Scripts),
                         [](const ::testing::TestParamInfo<ChangeScript>& info) {
                             // Becomes part of the test's name, so a script's name must be unique
                             // and made of letters, digits and underscores.
                             return std::string(info.param.name);
                         });

TEST(ScanComparison, CountsTheFilesOfEachStateAndNamesTheLargestChanges) {
    TempFolder folder;
    const std::string root = folder / "drive";
    fs::create_directory(root);
    MakeBase(root);
    const std::unique_ptr<ScanState> then = ScanOf(root, Default);
    MakeFile(root + "/docs/a.txt", 400);      // +300
    MakeFile(root + "/src/lib/util.cpp", 0);  // -300
    MakeFile(root + "/docs/new.txt", 1);      // +1
    fs::remove(root + "/top.txt");            // -5
    const std::unique_ptr<ScanState> now = ScanOf(root, Default);
    const ScanComparison comparison(then->Result, now->Result);
    // Files alone are counted, seven in all: one each grown, shrunk, new and deleted, and b.txt,
    // c.txt and main.cpp unchanged.
    EXPECT_EQ(comparison.fileCounts(), (FileChangeCounts{1, 1, 1, 1, 3, 0}));

    const std::vector<std::string> paths = EntryPaths(comparison);
    // Changes are ranked by size whatever their sign, and the function passed decides between
    // equal ones. Ordering those by path makes the result exact: /src/lib/util.cpp, also -300, is
    // the one that falls outside the four.
    const std::vector<std::size_t> largest = LargestChanges(
        comparison, 4, [&](std::size_t a, std::size_t b) { return paths[a] < paths[b]; });
    std::vector<std::string> named;
    for (const std::size_t e : largest) {
        named.push_back(std::to_string(comparison.change(e)) + " " + paths[e]);
    }
    // /docs (+301) first, then of the four of 300 the first three by path; the root's -4 and
    // the new file's +1 are not among them.
    EXPECT_EQ(named, (std::vector<std::string>{"301 /docs", "300 /docs/a.txt", "-300 /src",
                                               "-300 /src/lib"}));
}

/// The scan of a saved scan written by another program, as the program shows it.
std::unique_ptr<ScanState> ScanOfSaved(const std::string& file) {
    const std::shared_ptr<const SavedScan> saved = LoadScanFile(file);
    auto state = std::make_unique<ScanState>();
    state->Run.Choices = saved->facts.choices;
    // The saved scan is replayed as if it were a file system, so it goes through the same scan and
    // roll-up as a real drive. The root is the one named in the file.
    SavedScanFileSystem fileSystem(saved, CurrentLocalZone());
    testing::RecordingTree tree;
    testing::LevelHook hook;
    testing::ScanDrive(*state, fileSystem, saved->facts.origin.root, tree, hook, 1);
    RollUpScan(*state);
    state->Result.Choices = saved->facts.choices;
    return state;
}

TEST(ScanComparison, WhatAnotherProgramExcludedByNameIsNotNew) {
    TempFolder folder;
    // The start both files share. A folder is an array whose first element describes the folder
    // itself, so the three brackets at the end of each file close src, /data and the whole
    // document.
    const std::string head =
        "[1,2,{\"progname\":\"ncdu\",\"progver\":\"1.19\"},\n[{\"name\":\"/data\"},";
    testing::PutFile(folder / "then.json",
                     head +
                         "[{\"name\":\"docs\"},{\"name\":\"a.txt\",\"asize\":100},"
                         "{\"name\":\"skip.tmp\",\"asize\":5,\"excluded\":\"pattern\"}],"
                         "[{\"name\":\"src\"},{\"name\":\"main.c\",\"asize\":10}]]]");
    testing::PutFile(folder / "now.json",
                     head +
                         "[{\"name\":\"docs\"},{\"name\":\"a.txt\",\"asize\":150},"
                         "{\"name\":\"skip.tmp\",\"asize\":7},{\"name\":\"new.txt\",\"asize\":1}],"
                         "[{\"name\":\"src\"},{\"name\":\"main.c\",\"asize\":10},"
                         "{\"name\":\"util.c\",\"asize\":3}]]]");
    const std::unique_ptr<ScanState> then = ScanOfSaved(folder / "then.json");
    const std::unique_ptr<ScanState> now = ScanOfSaved(folder / "now.json");
    const ScanComparison comparison(then->Result, now->Result);
    const ToldByPath told = ToldBy(comparison);
    // The root's 53 is the 50 of a.txt and the 3 of util.c. The 7 bytes of skip.tmp and the 1 of
    // new.txt are unknown and add nothing. In src no name was left out, so util.c can be told as
    // new.
    const std::map<std::string, std::pair<ChangeState, std::int64_t>> expected = {
        {"", {ChangeState::Grown, 53}},
        {"/docs", {ChangeState::Grown, 50}},
        {"/docs/a.txt", {ChangeState::Grown, 50}},
        // The folder's scan then left names out: what only the scan now has may be one of them.
        {"/docs/skip.tmp", {ChangeState::Unknown, 0}},
        {"/docs/new.txt", {ChangeState::Unknown, 0}},
        {"/src", {ChangeState::Grown, 3}},
        {"/src/main.c", {ChangeState::Unchanged, 0}},
        {"/src/util.c", {ChangeState::New, 3}},
    };
    // Equal sizes together with each expected path being found mean there are no further entries
    // either.
    ASSERT_EQ(told.size(), expected.size());
    for (const auto& [path, want] : expected) {
        ASSERT_TRUE(told.contains(path)) << path;
        EXPECT_EQ(told.at(path).state, want.first) << path;
        EXPECT_EQ(told.at(path).change, want.second) << path;
    }
}

/// A completed scan of `drive` with `choices`.
std::unique_ptr<ScanState> ScanOfMemory(MemoryFileSystem& drive, const ScanChoices& choices) {
    auto state = std::make_unique<ScanState>();
    state->Run.Choices = choices;
    testing::RecordingTree tree;
    testing::LevelHook hook;
    testing::ScanDrive(*state, drive, "/", tree, hook, 2);
    RollUpScan(*state);
    state->Result.Choices = choices;
    return state;
}

// What the patterns of one scan left out is not known there: never gone nor new, whichever of
// the two scans had the patterns.
TEST(ScanComparison, WhatOneScanExcludedIsNotKnownThere) {
    // Builds the same drive at an earlier or a later time. Each kind of change occurs both among
    // names the patterns match and among names they do not, so the two can be told apart in the
    // result.
    const auto drive = [](bool later) {
        MemoryFileSystem fs;
        fs.addFile("/", "a.iso", later ? 70 : 60);
        fs.addFile("/", "keep.txt", later ? 20 : 10);
        fs.addFile("/", later ? "new.txt" : "gone.txt", 5);
        const std::string modules = fs.addFolder("/", "node_modules");
        fs.addFile(modules, "x.js", later ? 300 : 200);
        const std::string src = fs.addFolder("/", "src");
        fs.addFile(src, later ? "new.o" : "old.o", 7);
        fs.addFile(src, later ? "new.c" : "old.c", 3);
        return fs;
    };
    MemoryFileSystem before = drive(false);
    MemoryFileSystem after = drive(true);
    ScanChoices patterns;
    // Three forms of pattern: an ending, the bare name of a folder, and a path from the root that
    // reaches just the .o files directly in /src.
    patterns.exclusions = ExclusionPatterns({"*.iso", "node_modules", "/src/*.o"});
    // The second round gives the patterns to the later scan. What is expected is the same but for
    // the .o file: the one listed is new.o when the earlier scan had the patterns, and old.o when
    // the later one did.
    for (const bool patternsThen : {true, false}) {
        const std::unique_ptr<ScanState> then =
            ScanOfMemory(before, patternsThen ? patterns : Default);
        const std::unique_ptr<ScanState> now =
            ScanOfMemory(after, patternsThen ? Default : patterns);
        const ScanComparison comparison(then->Result, now->Result);
        const ToldByPath told = ToldBy(comparison);
        const ChangeState unknown = ChangeState::Unknown;
        std::map<std::string, ChangeState> expected = {
            {"", ChangeState::Grown},
            {"/a.iso", unknown},
            {"/keep.txt", ChangeState::Grown},
            {"/new.txt", ChangeState::New},
            {"/gone.txt", ChangeState::Deleted},
            {"/node_modules", unknown},
            {"/node_modules/x.js", unknown},
            {"/src", ChangeState::Unchanged},
            {"/src/old.c", ChangeState::Deleted},
            {"/src/new.c", ChangeState::New},
        };
        // The scan with the patterns has no record of its .o file at all.
        expected[patternsThen ? "/src/new.o" : "/src/old.o"] = unknown;
        // Whole maps are compared, so a path that should not be there fails the test as much as a
        // wrong state does.
        std::map<std::string, ChangeState> states;
        for (const auto& [path, t] : told) {
            states[path] = t.state;
        }
        EXPECT_EQ(states, expected) << "patterns " << (patternsThen ? "then" : "now");
        // The root's change is that of what both listed: keep.txt, new.txt and gone.txt, and the
        // files of src the patterns did not leave out either time.
        EXPECT_EQ(told.at("").change, 10 + 5 - 5 + 3 - 3) << patternsThen;
    }
}

TEST(ScanComparison, NamesTheChoicesThatDifferInTheMenusWords) {
    // A choice is named whichever of the two scans has it: the second differing pair turns some on
    // and others off. The names come in a fixed order, with the patterns last, and equal patterns
    // held in separate objects do not count as a difference.
    const struct {
        ScanChoices then;
        ScanChoices now;
        const char* note;
    } cases[] = {
        {Default, Default, ""},
        {Default, WithDots, "比べる2つのスキャンは選択が違います: ドットで始まるフォルダも調べる"},
        {ScanChoices{true, false, true, false, {}}, ScanChoices{false, false, false, true, {}},
         "比べる2つのスキャンは選択が違います: 全階層を調べる、ハードリンクは一度だけ数える、"
         "ディスク上のサイズ"},
        {Default, ScanChoices{false, true, false, false, ExclusionPatterns({"*.iso"})},
         "比べる2つのスキャンは選択が違います: ドットで始まるフォルダも調べる、除外するパターン"},
        {ScanChoices{false, false, false, false, ExclusionPatterns({"*.iso"})},
         ScanChoices{false, false, false, false, ExclusionPatterns({"*.iso"})}, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DifferingChoicesNote(c.then, c.now), c.note);
    }
}

}  // namespace
}  // namespace qelm
