/*
 * Checks how items go to the trash, where each trash lies, what its records say, and how it is
 * measured and emptied. Most tests build a drive in a temporary folder, describe it with
 * PretendedSettings, call Move or another LinuxTrash method, and then inspect the disk itself. The
 * table of moves crosses each Place with each Item: RunTable starts a child with InChild, the
 * child runs CheckEveryMove, and CheckMove returns its faults as text. That text comes back
 * through a pipe, because a gtest expectation failing in the child would not reach the parent;
 * empty text means success. The child also keeps changes of user and of mounts away from the test
 * process.
 */
#include "platform/LinuxTrash.h"
#include "platform/Trash.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "AsOrdinaryUser.h"
#include "RunShell.h"
#include "TempFolder.h"
#include "platform/Descriptor.h"

namespace qelm {
namespace {

namespace fs = std::filesystem;
using testing::FileBytes;
using testing::FolderNames;
using testing::PutFile;
using testing::TempFolder;

// The fixed clock of the pretended trash. Month, day, hour, minute and second all differ, so two
// swapped fields would show in DeletedText, which must spell the same moment.
constexpr LocalTime Deleted{2027, 1, 2, 3, 4, 5};
constexpr const char* DeletedText = "DeletionDate=2027-01-02T03:04:05\n";

// The whole text expected of a record, compared byte for byte. The path must already be
// percent-encoded, since it goes in as given.
std::string Record(const std::string& path) {
    return "[Trash Info]\nPath=" + path + "\n" + DeletedText;
}

// Uses lstat, so a link is reported as itself and not as what it points to. Any failure gives
// nullopt, not only a missing path; callers that dereference the result at once must be sure the
// path exists.
std::optional<struct stat> StatusOf(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
        return std::nullopt;
    }
    return st;
}

// The effective id, worked out anew at each call, so code run after a change of user gets the new
// user's id. The names of the top-folder trashes are built from it.
std::string Uid() {
    return std::to_string(::geteuid());
}

/// Settings for a trash whose home trash is `homeTrash` and whose other drives all have their
/// top folder at `top`, on a file system other than the home one whatever the disk says.
TrashSettings PretendedSettings(const std::string& homeTrash, const std::string& top, bool onHome) {
    // The folder at `top` must exist already, because its status is dereferenced without a check.
    // If its device were 42, the home device would be given as 42 with `onHome` and as 43 without,
    // so the drive looks foreign though both share one disk.
    TrashSettings settings;
    settings.homeTrash = homeTrash;
    settings.homeDevice = StatusOf(top)->st_dev + (onHome ? 0 : 1);
    settings.user = ::geteuid();
    // Holds its own copy of `top`, since the settings outlive this call. It answers the same
    // folder for whatever path is asked about.
    settings.mountTop = [top](std::string_view) { return top; };
    settings.now = [] { return Deleted; };
    return settings;
}

/// Moves `name` of the folder at `folder` with `trash`.
TrashResult Move(const Trash& trash, const std::string& folder, const std::string& name) {
    // O_PATH opens the folder only as a place to resolve names from, which needs no read
    // permission on it. The descriptor stays open until moveToTrash has returned.
    const Descriptor held(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    return trash.moveToTrash(held.get(), folder, name);
}

// Paths are encoded byte by byte with two upper-case hex digits, whether or not they are valid
// UTF-8. The slash stays plain because it separates folders.
TEST(PercentEncodedPath, KeepsPlainCharactersAndEncodesEveryOtherByte) {
    const struct {
        const char* path;
        const char* text;
    } cases[] = {
        {"/home/u/a-b_c.d!~*'()", "/home/u/a-b_c.d!~*'()"},
        {"my file%#?+&=:;@,$[]", "my%20file%25%23%3F%2B%26%3D%3A%3B%40%2C%24%5B%5D"},
        {"\xe6\x97\xa5\xe8\xa8\x98.txt", "%E6%97%A5%E8%A8%98.txt"},  // UTF-8
        {"caf\xe9\xff\x01", "caf%E9%FF%01"},                         // not UTF-8
        {"tab\tnew\nline\\", "tab%09new%0Aline%5C"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PercentEncodedPath(c.path), c.text) << c.path;
    }
}

// The first attempt keeps the name and later ones add a dot and the number. The result with its
// suffix may have at most 245 bytes, which leaves room for the ten of ".trashinfo" in a 255-byte
// file name. At attempt 3 the suffix ".3" takes two bytes, so 243 of the name remain.
TEST(TrashNameToTry, NumbersLaterNamesAndCutsALongNameAtACharacter) {
    const std::string kana = "\xe3\x81\x82";  // one character of three bytes
    std::string kanaName;
    // 83 characters of three bytes make 249 bytes, over the limit of 245. 81 characters take 243
    // bytes and an 82nd would need 246, so the cut falls at 243.
    for (int i = 0; i < 83; ++i) {
        kanaName += kana;
    }
    const struct {
        std::string name;
        int attempt;
        std::string taken;
    } cases[] = {
        {"notes.txt", 1, "notes.txt"},
        {"notes.txt", 2, "notes.txt.2"},
        {"notes.txt", 12, "notes.txt.12"},
        {std::string(245, 'a'), 1, std::string(245, 'a')},  // with ".trashinfo" just 255
        {std::string(250, 'a'), 1, std::string(245, 'a')},
        {std::string(250, 'a'), 3, std::string(243, 'a') + ".3"},
        {kanaName, 1, kanaName.substr(0, 81 * 3)},  // 245 bytes would split a character
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TrashNameToTry(c.name, c.attempt), c.taken) << c.name << " " << c.attempt;
    }
}

// The drives of the table of moves.
enum class Place {
    Home,           // the home trash's file system
    StickyTrash,    // a drive whose top folder holds a sticky .Trash
    NoTrash,        // a drive with no trash yet: .Trash-$uid is made
    PlantedLink,    // a drive whose .Trash is another user's link to a sticky folder
    NoTrashUsable,  // a read-only drive (with real mounts) or one where .Trash-$uid cannot be made
};

// The kinds of item differ in what they test: a name with a space, a folder with a file in it, a
// name of bytes that are not UTF-8, and a name that an earlier item already has in the trash.
enum class Item { File, Folder, NotUtf8Name, NameInTrash };

const char* PlaceName(Place place) {
    switch (place) {
        case Place::Home:
            return "home";
        case Place::StickyTrash:
            return "sticky .Trash";
        case Place::NoTrash:
            return "no trash";
        case Place::PlantedLink:
            return "planted link";
        case Place::NoTrashUsable:
            return "no trash usable";
    }
    return "";
}

// The name on the disk, which is also used to label faults.
const char* ItemName(Item item) {
    switch (item) {
        case Item::File:
            return "report 2027.txt";
        case Item::Folder:
            return "photos";
        case Item::NotUtf8Name:
            return "caf\xe9 \xff.txt";
        case Item::NameInTrash:
            return "notes.txt";
    }
    return "";
}

// The same names as in ItemName, percent-encoded by hand, so that the expected record does not
// depend on the encoder under test. Change both functions together.
const char* ItemRecordName(Item item) {
    switch (item) {
        case Item::File:
            return "report%202027.txt";
        case Item::Folder:
            return "photos";
        case Item::NotUtf8Name:
            return "caf%E9%20%FF.txt";
        case Item::NameInTrash:
            return "notes.txt";
    }
    return "";
}

/// A tmpfs mounted for a test, given up at the end.
class TestMount {
  public:
    // Failing to mount does not throw: the reason is kept in why() and callers must ask mounted()
    // first. Mounting needs root or a user namespace of the process's own, which InChild provides.
    explicit TestMount(const std::string& point) : point_(point) {
        mounted_ = ::mount("qelm-test", point.c_str(), "tmpfs", 0, "mode=0755") == 0;
        why_ = mounted_ ? "" : "no tmpfs can be mounted: " + std::string(std::strerror(errno));
    }
    ~TestMount() {
        // Unmounts only what this object mounted. The detaching form works even while something on
        // the file system is still in use.
        if (mounted_) {
            ::umount2(point_.c_str(), MNT_DETACH);
        }
    }
    // A copy would unmount the same point a second time.
    TestMount(const TestMount&) = delete;
    TestMount& operator=(const TestMount&) = delete;

    bool mounted() const { return mounted_; }
    const std::string& why() const { return why_; }
    // Remounts in place, so what was put on the drive before stays there and can still be read.
    // Files the case needs must therefore be made before this call.
    bool makeReadOnly() const {
        return ::mount(nullptr, point_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }

  private:
    std::string point_;
    bool mounted_ = false;
    std::string why_;
};

/// How the table's drives are made: with real mounts of their own, or as folders of one file
/// system whose device the trash is told differs from the home one.
struct Variant {
    bool realMounts = false;
};

/// Moves one item from one kind of drive and tells every way the result differs from the
/// expected; empty when none does. Runs in a folder of its own under `base`.
std::string CheckMove(const std::string& base, Place place, Item item, const Variant& variant) {
    std::string faults;
    // Each fault starts with the place and the item, so one failing run of the table names every
    // case that went wrong.
    const auto fault = [&](const std::string& what) {
        faults += std::string(PlaceName(place)) + " / " + ItemName(item) + ": " + what + "\n";
    };
    const std::string homeTrash = base + "/home/.local/share/Trash";
    const std::string drive = base + "/drive";
    fs::create_directories(base + "/home");
    fs::create_directories(drive);
    // Being local, the mount is given up on each way out of this function, the early returns
    // included. It stays empty for the home place and for pretended drives.
    std::optional<TestMount> mount;
    if (variant.realMounts && place != Place::Home) {
        // Must come before anything is put on the drive, because the new file system hides what
        // the folder held until then.
        mount.emplace(drive);
        if (!mount->mounted()) {
            fault(mount->why());
            return faults;
        }
    }
    const std::string uid = Uid();
    const bool asRoot = ::geteuid() == 0;
    // Another user's sticky folder, and the link to it in the drive's top folder.
    const std::string elsewhere = drive + "/elsewhere";
    // A .Trash that anyone may write to is only acceptable with the sticky bit, which keeps users
    // from removing or renaming each other's entries.
    if (place == Place::StickyTrash) {
        fs::create_directory(drive + "/.Trash");
        fs::permissions(drive + "/.Trash", fs::perms::all | fs::perms::sticky_bit);
    }
    // The link's target is itself a proper sticky folder, so the link is the only thing wrong with
    // this .Trash. The move is expected to pass it by and use .Trash-$uid instead.
    if (place == Place::PlantedLink) {
        fs::create_directory(elsewhere);
        fs::permissions(elsewhere, fs::perms::all | fs::perms::sticky_bit);
        fs::create_directory_symlink("elsewhere", drive + "/.Trash");
        // Only root can give files away. For an ordinary user the link stays his own, and it must
        // be refused all the same.
        if (asRoot) {
            ::lchown((drive + "/.Trash").c_str(), testing::Nobody, testing::Nobody);
            ::chown(elsewhere.c_str(), testing::Nobody, testing::Nobody);
        }
    }
    if (place == Place::NoTrashUsable && !variant.realMounts) {
        // A plain file under the name of the trash folder keeps that folder from being made, which
        // stands in for a read-only drive where none can be mounted.
        PutFile(drive + "/.Trash-" + uid, "in the way");
    }
    // The space in the folder's name makes the record's path need encoding in its folder part too,
    // as "sub%20dir".
    const std::string folder = drive + "/sub dir";
    const std::string name = ItemName(item);
    fs::create_directory(folder);
    if (item == Item::Folder) {
        fs::create_directory(folder + "/" + name);
        PutFile(folder + "/" + name + "/a.jpg", "jpeg bytes");
    } else {
        PutFile(folder + "/" + name, "twelve bytes");
    }

    TrashSettings settings = PretendedSettings(homeTrash, drive, place == Place::Home);
    if (variant.realMounts) {
        settings.homeDevice.reset();  // the disk tells
        // The real lookup replaces the pretended one, so finding the top folder of a mounted drive
        // is tested as well.
        settings.mountTop = TrashSettingsOfThisProcess().mountTop;
    }
    const LinuxTrash trash(settings);
    const bool home = place == Place::Home;
    // Where the item must end up. The planted link and the drive with no trash both lead to
    // .Trash-$uid; for an unusable drive this value is not looked at.
    const std::string trashFolder = home                          ? homeTrash
                                    : place == Place::StickyTrash ? drive + "/.Trash/" + uid
                                                                  : drive + "/.Trash-" + uid;
    // The home trash records the full path, while a top-folder trash records it relative to the
    // top folder. An item of the home place has "<drive>/sub%20dir/photos", one on a mounted drive
    // just "sub%20dir/photos".
    const std::string recordedFolder = (home ? PercentEncodedPath(drive) + "/" : "") + "sub%20dir";
    // The same name goes to the trash first; on the read-only drive, before it is read-only.
    if (item == Item::NameInTrash) {
        fs::create_directory(drive + "/older");
        PutFile(drive + "/older/" + name, "older");
        // On the pretended unusable drive this first move cannot succeed either, so its result is
        // only checked for the other places.
        const TrashResult first = Move(trash, drive + "/older", name);
        if (place != Place::NoTrashUsable && first.takenName != name) {
            fault("the first of the same name was taken as \"" + first.takenName + "\"");
        }
    }
    // Done after every file is in place and after the first move, since nothing can be written to
    // the drive from here on.
    if (mount && place == Place::NoTrashUsable && !mount->makeReadOnly()) {
        fault("the drive cannot be made read-only");
        return faults;
    }

    // Taken right before the move. The inode and device number noted here tell later whether an
    // item is the very same one or a copy.
    const auto before = StatusOf(folder + "/" + name);
    const TrashResult result = Move(trash, folder, name);
    const auto left = StatusOf(folder + "/" + name);

    // An unusable drive must leave the item alone and say so: noTrash sets this outcome apart from
    // other failures, and there must be a reason to show.
    if (place == Place::NoTrashUsable) {
        if (result.moved || !result.noTrash || result.reason.empty()) {
            fault("moved or not told that no trash can be used: " + result.reason);
        }
        if (!left || left->st_ino != before->st_ino) {
            fault("the item left its place");
        }
        // Not checked on a pretended drive, where the file in the way has this name, nor for a
        // name already in the trash, where the first move made the folder while the drive could
        // still be written to.
        if (variant.realMounts && item != Item::NameInTrash &&
            fs::exists(drive + "/.Trash-" + uid)) {
            fault("a trash was made");
        }
        return faults;
    }
    // The earlier item holds "notes.txt", so the second attempt takes "notes.txt.2". The record is
    // named after the taken name but still holds the original one.
    const std::string taken = item == Item::NameInTrash ? name + ".2" : name;
    if (!result.moved) {
        fault("not moved: " + result.reason);
        return faults;
    }
    if (result.trashFolder != trashFolder || result.takenName != taken) {
        fault("went to " + result.trashFolder + " as " + result.takenName);
    }
    const auto moved = StatusOf(trashFolder + "/files/" + taken);
    if (left) {
        fault("the item is still in its folder");
    }
    // A rename keeps inode and device, while copying and deleting would give a new inode. Equal
    // numbers thus prove that the item was moved and not copied.
    if (!moved || moved->st_ino != before->st_ino || moved->st_dev != before->st_dev) {
        fault("what is in the trash is not the item itself");
    }
    if (item == Item::Folder &&
        FileBytes(trashFolder + "/files/" + taken + "/a.jpg") != "jpeg bytes") {
        fault("the folder's file did not go with it");
    }
    const std::string recordPath = trashFolder + "/info/" + taken + ".trashinfo";
    const std::string expectedRecord = Record(recordedFolder + "/" + ItemRecordName(item));
    if (FileBytes(recordPath) != expectedRecord) {
        fault("the record reads \"" + FileBytes(recordPath) + "\"");
    }
    const auto recordStatus = StatusOf(recordPath);
    // The mask keeps the permission bits along with setuid, setgid and sticky, so an extra bit of
    // any of these fails the check too.
    if (!recordStatus || (recordStatus->st_mode & 07777) != 0600) {
        fault("the record is not the user's alone");
    }
    // Taking the second name must not overwrite the first record, which still has to point to
    // "older/notes.txt".
    if (item == Item::NameInTrash && FileBytes(trashFolder + "/info/" + name + ".trashinfo") !=
                                         Record((home ? PercentEncodedPath(drive) : std::string()) +
                                                (home ? "/" : "") + "older/" + name)) {
        fault("the record of the first of the same name changed");
    }
    // The trash folder and both folders in it must have mode 0700 exactly and belong to the
    // current user, in the home trash as well as on a drive.
    for (const std::string& made : {trashFolder, trashFolder + "/files", trashFolder + "/info"}) {
        const auto status = StatusOf(made);
        if (!status || (status->st_mode & 07777) != 0700 || status->st_uid != ::geteuid()) {
            fault(made + " is not a folder of the user's alone");
        }
    }
    // The link's target began empty, so any entry in it now came through the link.
    if (place == Place::PlantedLink && !FolderNames(elsewhere).empty()) {
        fault("something was written through the planted link");
    }
    return faults;
}

/// Every case of the table, each in a folder of its own under `base`.
std::string CheckEveryMove(const std::string& base, const Variant& variant) {
    std::string faults;
    int number = 0;
    for (const Place place : {Place::Home, Place::StickyTrash, Place::NoTrash, Place::PlantedLink,
                              Place::NoTrashUsable}) {
        for (const Item item : {Item::File, Item::Folder, Item::NotUtf8Name, Item::NameInTrash}) {
            // Five places and four items give case-1 to case-20. The separate folders keep the
            // trash of one case from changing the names taken in the next.
            faults += CheckMove(base + "/case-" + std::to_string(++number), place, item, variant);
        }
    }
    return faults;
}

/// Writes `text` to the file `name` of /proc/self; false (errno set) when it cannot.
bool WriteProcFile(const std::string& name, const std::string& text) {
    // The text goes out in a single write, as the kernel takes an id map only whole and only once.
    // A short write counts as failure.
    const Descriptor file(::open(("/proc/self/" + name).c_str(), O_WRONLY | O_CLOEXEC));
    return file.valid() &&
           ::write(file.get(), text.data(), text.size()) == static_cast<ssize_t>(text.size());
}

/// A map of user or group ids that maps `id` to itself alone.
std::string OneIdMap(unsigned id) {
    // The three fields are the first id inside, the first id outside and the length of the range:
    // for 1000 the line is "1000 1000 1". The user so keeps his own id in the new namespace.
    return std::to_string(id) + " " + std::to_string(id) + " 1";
}

/// What a check run in a child process came to.
struct ChildRun {
    bool ran = false;  // false: the child could not set itself up; `text` says why
    std::string text;
};

/// Runs `check` in a child process, as nobody when `ordinaryUser` and this process is root,
/// with mount namespace of its own when `ownMounts` (with a user namespace too when it is no
/// root there), and gives what it returned.
ChildRun InChild(bool ordinaryUser, bool ownMounts, const std::function<std::string()>& check) {
    int pipe[2];
    if (::pipe(pipe) != 0) {
        return {false, "no pipe"};
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipe[0]);
        // Sends the text and ends the child, so nothing after a call of it runs. The loop is
        // needed because one write may take only part of a long text.
        const auto finish = [&](const std::string& text, int status) {
            std::size_t written = 0;
            while (written < text.size()) {
                const ssize_t n = ::write(pipe[1], text.data() + written, text.size() - written);
                if (n <= 0) {
                    break;
                }
                written += static_cast<std::size_t>(n);
            }
            // Leaves without running exit handlers or flushing buffers inherited from the parent,
            // which would otherwise repeat the test program's own output and cleanup in the child.
            std::_Exit(status);
        };
        if (ordinaryUser && ::geteuid() == 0) {
            // The group must change first: once the user is no longer root, the process may not
            // change its group any more.
            if (::setgid(testing::Nobody) != 0 || ::setuid(testing::Nobody) != 0) {
                finish("cannot become nobody", 2);
            }
            // Changing the user made the process's own /proc files root's.
            ::prctl(PR_SET_DUMPABLE, 1);
        }
        if (ownMounts) {
            // Both ids are read before the namespace changes. In a new user namespace they have no
            // mapping yet and would be reported as the overflow id.
            const uid_t uid = ::geteuid();
            const gid_t gid = ::getegid();
            const bool root = uid == 0;
            // Root may make a mount namespace directly. Another user needs a user namespace with
            // it, in which he holds the right to mount.
            if (::unshare(CLONE_NEWNS | (root ? 0 : CLONE_NEWUSER)) != 0) {
                finish("no mount namespace of its own: " + std::string(std::strerror(errno)), 2);
            }
            // The order matters: without privileges the kernel accepts a group map only after
            // setgroups has been denied.
            if (!root &&
                (!WriteProcFile("setgroups", "deny") || !WriteProcFile("uid_map", OneIdMap(uid)) ||
                 !WriteProcFile("gid_map", OneIdMap(gid)))) {
                finish("no ids in a user namespace: " + std::string(std::strerror(errno)), 2);
            }
            // A new mount namespace inherits shared propagation, so without this step the test's
            // mounts could appear outside the child too.
            if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
                finish(
                    "the mounts cannot be kept to the child: " + std::string(std::strerror(errno)),
                    2);
            }
        }
        try {
            // The check has returned before finish is called, so its temporary folders and mounts
            // are already cleaned up when the process ends without running destructors.
            finish(check(), 0);
        } catch (const std::exception& error) {
            finish(std::string("the check failed: ") + error.what(), 1);
        }
    }
    ::close(pipe[1]);
    std::string text;
    char buffer[4096];
    // Reads until the end of the pipe, which comes once the child has ended, as the parent's own
    // writing end is closed. Waiting for the child first could hang, because a child with more
    // text than the pipe holds would block in its write.
    for (ssize_t n; (n = ::read(pipe[0], buffer, sizeof buffer)) > 0;) {
        text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(pipe[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child killed by a signal still counts as run, with text that is not empty, so a crash
    // fails the test and does not skip it.
    if (!WIFEXITED(status)) {
        return {true, "the child ended abnormally\n" + text};
    }
    return {WEXITSTATUS(status) == 0, text};
}

/// The table run in a child process of its own: on real mounts when `realMounts`, as nobody
/// when `ordinaryUser`.
void RunTable(bool realMounts, bool ordinaryUser) {
    const ChildRun run = InChild(ordinaryUser, realMounts, [&] {
        // Made in the child, after any change of user, so the folder belongs to the user who runs
        // the table and can remove it again.
        const TempFolder temp;
        if (realMounts) {
            fs::create_directory(temp / "probe");
            // Tries one mount before the table, so a system that forbids mounting leads to a skip
            // and not to a fault in every case. The probe is unmounted at the end of this block.
            const TestMount probe(temp / "probe");
            if (!probe.mounted()) {
                return "skip: " + probe.why();
            }
        }
        Variant variant;
        variant.realMounts = realMounts;
        return CheckEveryMove(temp.path(), variant);
    });
    // The "skip: " prefix is how the check reports from the child that the system lacks what it
    // needs. Any other text that is not empty is a fault.
    if (!run.ran || run.text.starts_with("skip: ")) {
        GTEST_SKIP() << "no second file system can be made here (" << run.text
                     << "); the pretended drives cover the moves to a top-folder trash";
    }
    EXPECT_EQ(run.text, "");
}

TEST(LinuxTrash, MovesEachKindOfItemFromEachKindOfPretendedDrive) {
    RunTable(false, false);
}

TEST(LinuxTrash, MovesEachKindOfItemFromEachKindOfPretendedDriveAsAnOrdinaryUser) {
    RunTable(false, true);
}

TEST(LinuxTrash, MovesEachKindOfItemFromEachKindOfMountedDrive) {
    RunTable(true, false);
}

TEST(LinuxTrash, MovesEachKindOfItemFromEachKindOfMountedDriveAsAnOrdinaryUser) {
    RunTable(true, true);
}

// Gives the trash a wrong home device to provoke a rename across file systems. It must then fail
// with EXDEV and leave the item where it was, and not fall back on copying.
TEST(LinuxTrash, NeverCopiesAnItemToATrashOnAnotherFileSystem) {
    const ChildRun run = InChild(false, true, [] {
        const TempFolder temp;
        const std::string drive = temp / "drive";
        fs::create_directory(drive);
        const TestMount mount(drive);
        if (!mount.mounted()) {
            return "skip: " + mount.why();
        }
        PutFile(drive + "/big", std::string(100000, 'x'));
        // The home trash is told to be on the drive, but it lies on the temporary folder's.
        TrashSettings settings = PretendedSettings(temp / "Trash", drive, true);
        const auto before = StatusOf(drive + "/big");
        const TrashResult result = Move(LinuxTrash(settings), drive, "big");
        std::string faults;
        if (result.moved || !result.noTrash || result.error != EXDEV) {
            faults += "moved, or not told that no trash can be used: " + result.reason + "\n";
        }
        const auto left = StatusOf(drive + "/big");
        if (!left || left->st_ino != before->st_ino) {
            faults += "the item left its place\n";
        }
        // A record written before the failed rename must be gone as well, not only the item.
        if (!FolderNames(temp / "Trash/files").empty() ||
            !FolderNames(temp / "Trash/info").empty()) {
            faults += "the trash holds something\n";
        }
        return faults;
    });
    if (!run.ran || run.text.starts_with("skip: ")) {
        GTEST_SKIP() << "no second file system can be made here: " << run.text;
    }
    EXPECT_EQ(run.text, "");
}

// Each case plants one flaw. A flawed .Trash-$uid leaves no trash to use, so the move is refused;
// a flawed .Trash is only passed over, and .Trash-$uid is made and used.
TEST(LinuxTrash, RefusesATopFolderTrashThatIsNotTheUsersAlone) {
    const std::string uid = Uid();
    const std::string own = ".Trash-" + uid;
    const struct {
        const char* what;
        std::function<void(const std::string& drive)> plant;
        std::string usedTrash;  // relative to the drive; empty: none is used
        bool rootOnly;
    } cases[] = {
        {"a link for .Trash-$uid",
         [&](const std::string& drive) {
             fs::create_directory(drive + "/target");
             fs::create_directory_symlink("target", drive + "/" + own);
         },
         "", false},
        {"a file for .Trash-$uid",
         [&](const std::string& drive) { PutFile(drive + "/" + own, ""); }, "", false},
        {"a .Trash-$uid that others may enter",
         [&](const std::string& drive) {
             fs::create_directory(drive + "/" + own);
             // Even the mere right to enter, mode 0711, is enough for the trash to be refused.
             fs::permissions(drive + "/" + own,
                             fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
         },
         "", false},
        {"another user's .Trash-$uid",
         [&](const std::string& drive) {
             fs::create_directory(drive + "/" + own);
             // The mode is right here, so the owner is the only thing that can lead to a refusal.
             fs::permissions(drive + "/" + own, fs::perms::owner_all);
             ::chown((drive + "/" + own).c_str(), testing::Nobody, testing::Nobody);
         },
         "", true},
        {"a link for files/ in .Trash-$uid",
         [&](const std::string& drive) {
             fs::create_directory(drive + "/target");
             fs::create_directory(drive + "/" + own);
             fs::permissions(drive + "/" + own, fs::perms::owner_all);
             // The trash folder itself is in order and only its files/ is a link, so the folders
             // inside must be checked as well.
             fs::create_directory_symlink("../target", drive + "/" + own + "/files");
         },
         "", false},
        {"a sticky .Trash with a link for $uid",
         [&](const std::string& drive) {
             fs::create_directory(drive + "/target");
             fs::create_directory(drive + "/.Trash");
             fs::permissions(drive + "/.Trash", fs::perms::all | fs::perms::sticky_bit);
             fs::create_directory_symlink("../target", drive + "/.Trash/" + uid);
         },
         own, false},
        {"a sticky .Trash with another user's $uid",
         [&](const std::string& drive) {
             fs::create_directory(drive + "/.Trash");
             fs::permissions(drive + "/.Trash", fs::perms::all | fs::perms::sticky_bit);
             fs::create_directory(drive + "/.Trash/" + uid);
             ::chown((drive + "/.Trash/" + uid).c_str(), testing::Nobody, testing::Nobody);
         },
         own, true},
        {"a .Trash without the sticky bit",
         [&](const std::string& drive) {
             fs::create_directory(drive + "/.Trash");
             fs::permissions(drive + "/.Trash", fs::perms::all);
         },
         own, false},
    };
    for (const auto& c : cases) {
        // These cases give a folder to another user, which only root can do.
        if (c.rootOnly && ::geteuid() != 0) {
            continue;
        }
        const TempFolder temp;
        const std::string drive = temp / "drive";
        fs::create_directory(drive);
        c.plant(drive);
        PutFile(drive + "/item", "x");
        const TrashResult result =
            Move(LinuxTrash(PretendedSettings(temp / "Trash", drive, false)), drive, "item");
        if (c.usedTrash.empty()) {
            EXPECT_FALSE(result.moved) << c.what;
            EXPECT_TRUE(result.noTrash) << c.what;
            EXPECT_FALSE(result.reason.empty()) << c.what;
            EXPECT_TRUE(fs::exists(drive + "/item")) << c.what;
        } else {
            EXPECT_TRUE(result.moved) << c.what << ": " << result.reason;
            EXPECT_EQ(result.trashFolder, drive + "/" + c.usedTrash) << c.what;
        }
        // Whatever the outcome, nothing may be written through a planted link into the folder it
        // points to.
        EXPECT_TRUE(FolderNames(drive + "/target").empty()) << c.what;
    }
}

// The record is written before the item is renamed, so a failed rename must remove it again;
// otherwise the trash would list an item it does not hold.
TEST(LinuxTrash, TakesItsRecordBackWhenTheItemCannotBeMoved) {
    const TempFolder temp;
    const std::string drive = temp / "drive";
    fs::create_directories(drive + "/locked");
    PutFile(drive + "/locked/item", "x");
    // Without write permission on its folder the item cannot be renamed out of it. The drive above
    // stays writable, so the trash itself can be made and only the move fails.
    fs::permissions(drive + "/locked", fs::perms::owner_read | fs::perms::owner_exec);
    testing::LetEveryoneIn(temp.path());
    ::chown(drive.c_str(), testing::Nobody, testing::Nobody);
    ::chown((drive + "/locked").c_str(), testing::Nobody, testing::Nobody);
    // Must not run as root, whom the missing write permission would not stop. The user's id is
    // read inside for the same reason: the trash is named after the user who moves the item.
    EXPECT_TRUE(testing::AsOrdinaryUser([&] {
        const TrashResult result = Move(LinuxTrash(PretendedSettings(temp / "Trash", drive, false)),
                                        drive + "/locked", "item");
        const std::string trash = drive + "/.Trash-" + Uid();
        return !result.moved && !result.noTrash && result.error == EACCES &&
               result.trashFolder == trash && FolderNames(trash + "/info").empty() &&
               FolderNames(trash + "/files").empty();
    }));
    EXPECT_TRUE(fs::exists(drive + "/locked/item"));
}

// The name taken in the trash may be cut, but the record must hold all 249 bytes, or the item
// could not be restored under its own name.
TEST(LinuxTrash, KeepsTheWholeOfALongNameInItsRecord) {
    const TempFolder temp;
    std::string name;
    for (int i = 0; i < 83; ++i) {
        name += "\xe3\x81\x82";
    }
    std::string recorded;
    for (int i = 0; i < 83; ++i) {
        recorded += "%E3%81%82";
    }
    const LinuxTrash trash(PretendedSettings(temp / "Trash", temp.path(), true));
    // The first move takes 243 bytes. The second finds that name in use and adds ".2", which gives
    // exactly the 245 bytes allowed, so nothing more is cut.
    for (const std::string& taken : {name.substr(0, 243), name.substr(0, 243) + ".2"}) {
        PutFile(temp / name, "x");
        const TrashResult result = Move(trash, temp.path(), name);
        ASSERT_TRUE(result.moved) << result.reason;
        EXPECT_EQ(result.takenName, taken);
        EXPECT_EQ(FileBytes(temp / "Trash/info/" + taken + ".trashinfo"),
                  Record(PercentEncodedPath(temp.path()) + "/" + recorded));
    }
}

// A name must be one existing entry of the folder. The failure is not reported as noTrash, since
// the fault lies with the name and not with the drive.
TEST(LinuxTrash, RefusesWhatIsNoOneNameOfItsFolder) {
    const TempFolder temp;
    fs::create_directory(temp / "sub");
    const LinuxTrash trash(PretendedSettings(temp / "Trash", temp.path(), true));
    for (const std::string name : {"", ".", "..", "sub/..", "missing"}) {
        const TrashResult result = Move(trash, temp.path(), name);
        EXPECT_FALSE(result.moved) << name;
        EXPECT_FALSE(result.noTrash) << name;
        EXPECT_FALSE(result.reason.empty()) << name;
    }
    EXPECT_TRUE(fs::exists(temp / "sub"));
    // The refusal has to come before the trash is prepared, so a bad name leaves no folders
    // behind.
    EXPECT_FALSE(fs::exists(temp / "Trash/info"));
}

/// A drive with the three trash cans of the user, each holding something.
struct FilledDrive {
    // Declared first because the two paths below are built from it, and members are initialised in
    // the order of their declaration.
    TempFolder temp;
    std::string drive = temp / "drive";
    std::string homeTrash = temp / "home/Trash";

    FilledDrive() {
        const std::string uid = Uid();
        fs::create_directories(drive + "/.Trash");
        fs::permissions(drive + "/.Trash", fs::perms::all | fs::perms::sticky_bit);
        for (const std::string& folder :
             {homeTrash, drive + "/.Trash/" + uid, drive + "/.Trash-" + uid}) {
            fs::create_directories(folder + "/files");
            fs::create_directories(folder + "/info");
            for (const std::string& made : {folder, folder + "/files", folder + "/info"}) {
                // Set explicitly, since the usual umask would let others enter and the trash
                // accepts only folders that are the user's alone.
                fs::permissions(made, fs::perms::owner_all);
            }
            PutFile(folder + "/files/kept", "kept");
            PutFile(folder + "/info/kept.trashinfo", Record("kept"));
        }
    }

    // The drive is told to be the home one, so all three trash cans count as lying on it.
    LinuxTrash trash() const { return LinuxTrash(PretendedSettings(homeTrash, drive, true)); }
};

TEST(LinuxTrash, FindsTheUsersTrashCansOnADrive) {
    const FilledDrive filled;
    const std::string uid = Uid();
    const std::vector<TrashPlace> places = filled.trash().trashesOn(filled.drive);
    // The order is part of what is expected: home trash, then .Trash/$uid, then .Trash-$uid. The
    // size is asserted first because the lines below index the list.
    ASSERT_EQ(places.size(), 3U);
    EXPECT_EQ(places[0].folder, filled.homeTrash);
    EXPECT_TRUE(places[0].home);
    EXPECT_EQ(places[1].folder, filled.drive + "/.Trash/" + uid);
    EXPECT_EQ(places[2].folder, filled.drive + "/.Trash-" + uid);
    EXPECT_FALSE(places[1].home || places[2].home);

    // Elsewhere the home trash is not on the drive, and a link is no trash.
    const TempFolder other;
    fs::create_directory_symlink(filled.drive + "/.Trash-" + uid, other / (".Trash-" + uid));
    const LinuxTrash elsewhere(PretendedSettings(filled.homeTrash, other.path(), false));
    EXPECT_TRUE(elsewhere.trashesOn(other.path()).empty());
}

TEST(LinuxTrash, MeasuresAndEmptiesATrashWithoutFollowingLinks) {
    const FilledDrive filled;
    const std::string trash = filled.drive + "/.Trash-" + Uid();
    const std::string files = trash + "/files";
    fs::remove(files + "/kept");
    fs::remove(trash + "/info/kept.trashinfo");
    PutFile(files + "/one", std::string(5000, 'a'));
    fs::create_directories(files + "/tree/inner");
    PutFile(files + "/tree/inner/two", std::string(300, 'b'));
    PutFile(files + "/tree/three", std::string(7000, 'c'));
    // Two names for one file: its 7000 bytes must count once.
    fs::create_hard_link(files + "/tree/three", files + "/tree/three again");
    // A link to a folder outside, which neither counts nor loses what it holds.
    fs::create_directories(filled.drive + "/outside");
    PutFile(filled.drive + "/outside/big", std::string(100000, 'd'));
    fs::create_directory_symlink("../../outside", files + "/link");
    for (const std::string name : {"one", "tree", "link"}) {
        PutFile(trash + "/info/" + name + ".trashinfo", Record(name));
    }
    // A record without an item; emptying must remove it too.
    PutFile(trash + "/info/orphan.trashinfo", Record("orphan"));
    const TrashPlace place{trash, false};

    const TrashSize size = filled.trash().sizeOf(place);
    EXPECT_TRUE(size.complete);
    // The link counts with the 13 bytes of its own target text and not with the 100000 bytes
    // behind it, which makes 12313 in all. The records in info/ do not count.
    EXPECT_EQ(size.lengths, 5000U + 300 + 7000 + std::string("../../outside").size());
    // du counts each file once and follows no link, and counts files/ itself, which the trash
    // does not.
    const auto du = testing::RunShell("du -s -B1 '" + files + "'");
    struct stat filesStatus {};
    ASSERT_EQ(::lstat(files.c_str(), &filesStatus), 0);
    // st_blocks counts units of 512 bytes, and du prints bytes because of -B1. The number comes
    // first in its output, and stoull stops at the tab after it.
    EXPECT_EQ(size.allocated + static_cast<std::uint64_t>(filesStatus.st_blocks) * 512,
              std::stoull(du.out))
        << du.out;

    const std::vector<TrashFailure> failures = filled.trash().empty(place);
    // The message is built only when the expectation fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(failures.empty()) << failures.front().reason;
    EXPECT_TRUE(FolderNames(files).empty());
    EXPECT_TRUE(FolderNames(trash + "/info").empty());
    EXPECT_EQ(FileBytes(filled.drive + "/outside/big"), std::string(100000, 'd'));
    // The user's other trash cans keep what they hold.
    EXPECT_EQ(FolderNames(filled.homeTrash + "/files"), std::vector<std::string>{"kept"});
    EXPECT_EQ(FolderNames(filled.drive + "/.Trash/" + Uid() + "/files"),
              std::vector<std::string>{"kept"});
}

// Nobody's trash holds a folder that belongs to root with a file in it. Emptying must go on past
// what it cannot remove and report just that.
TEST(LinuxTrash, EmptiesWhatItMayAndListsWhatItMayNot) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root to plant a file an ordinary user may not remove";
    }
    const TempFolder temp;
    const std::string drive = temp / "drive";
    const std::string trash = drive + "/.Trash-" + std::to_string(testing::Nobody);
    fs::create_directories(trash + "/files/locked");
    fs::create_directories(trash + "/info");
    PutFile(trash + "/files/locked/root's", "x");
    PutFile(trash + "/files/mine", "x");
    PutFile(trash + "/info/locked.trashinfo", Record("locked"));
    PutFile(trash + "/info/mine.trashinfo", Record("mine"));
    testing::LetEveryoneIn(temp.path());
    // files/locked and the file in it are left out on purpose: they stay root's, so nobody may not
    // remove anything from that folder.
    for (const std::string& path :
         {drive, trash, trash + "/files", trash + "/info", trash + "/files/mine",
          trash + "/info/locked.trashinfo", trash + "/info/mine.trashinfo"}) {
        ::chown(path.c_str(), testing::Nobody, testing::Nobody);
    }
    fs::permissions(trash, fs::perms::owner_all);
    EXPECT_TRUE(testing::AsOrdinaryUser([&] {
        TrashSettings settings = PretendedSettings(temp / "Trash", drive, false);
        const std::vector<TrashFailure> failures = LinuxTrash(settings).empty({trash, false});
        // Just one failure is expected, for the file itself. The folder that had to stay because
        // of it is not listed as a second one.
        return failures.size() == 1 && failures[0].path == trash + "/files/locked/root's" &&
               failures[0].error == EACCES && !failures[0].reason.empty();
    }));
    EXPECT_EQ(FolderNames(trash + "/files"), std::vector<std::string>{"locked"});
    // The record stays with the item that stayed, while the record of the removed item is gone.
    EXPECT_EQ(FolderNames(trash + "/info"), std::vector<std::string>{"locked.trashinfo"});
}

TEST(TrashSettingsOfThisProcess, PutsTheHomeTrashInTheDataFolder) {
    const char* const savedData = std::getenv("XDG_DATA_HOME");
    // Copied into a string, because the pointer from getenv may no longer be valid once the
    // variable is set or unset below.
    const std::optional<std::string> saved =
        savedData != nullptr ? std::optional<std::string>(savedData) : std::nullopt;
    const char* const home = std::getenv("HOME");
    ASSERT_NE(home, nullptr);
    const struct {
        const char* dataHome;  // null: unset
        std::string homeTrash;
    } cases[] = {
        {"/data/u", "/data/u/Trash"},
        {"relative/data", std::string(home) + "/.local/share/Trash"},
        {nullptr, std::string(home) + "/.local/share/Trash"},
    };
    for (const auto& c : cases) {
        if (c.dataHome != nullptr) {
            ::setenv("XDG_DATA_HOME", c.dataHome, 1);
        } else {
            ::unsetenv("XDG_DATA_HOME");
        }
        const TrashSettings settings = TrashSettingsOfThisProcess();
        EXPECT_EQ(settings.homeTrash, c.homeTrash) << (c.dataHome ? c.dataHome : "unset");
        EXPECT_EQ(settings.user, ::geteuid());
        EXPECT_FALSE(settings.homeDevice.has_value());
    }
    // Put back as it was, unset included, since the environment is shared with the tests that run
    // later in this process.
    if (saved) {
        ::setenv("XDG_DATA_HOME", saved->c_str(), 1);
    } else {
        ::unsetenv("XDG_DATA_HOME");
    }
}

}  // namespace
}  // namespace qelm
