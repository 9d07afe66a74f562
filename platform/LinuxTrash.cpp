/*
 * Moves an entry into a trash by writing a record in info/ and then renaming the entry into
 * files/, and lists, measures and empties such trashes. A move picks the home trash when it shares
 * the entry's file system, else a trash under the top folder of the entry's mount. The Open...
 * helpers walk down by descriptor, check each trash folder and fill an OpenedTrash, or leave the
 * grounds in a Refusal. Later steps act through the held files and info descriptors, and the
 * stored paths mainly serve messages and results. Moving may create folders, whereas listing,
 * measuring and emptying open only what exists.
 */
#include "platform/LinuxTrash.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/Descriptor.h"
#include "platform/LocalClock.h"
#include "platform/MountInfo.h"
#include "platform/SystemError.h"

namespace qelm {

namespace {

/// A folder held only to reach what it holds: it needs no right to read it.
constexpr int HeldFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;

/// The most names tried for one entry before the trash is given up for it.
constexpr int MostAttempts = 100000;

/// Why a trash folder cannot be used.
struct Refusal {
    // A system error number; callers copy it into the TrashResult or TrashFailure they return.
    int error = 0;
    std::string reason;
};

/// A trash opened for a move, a measure or an emptying.
struct OpenedTrash {
    std::string folder;  // its absolute path
    std::string top;  // the top folder of its mount for a top-folder trash; empty for the home one
    // Held open on files/, so renames, measuring and removals stay with the folder that was
    // checked even if its path is renamed or replaced meanwhile.
    Descriptor files;
    // Held open on info/ likewise; a record and its entry share a name, so files/a.txt belongs to
    // info/a.txt.trashinfo.
    Descriptor info;
};

// Adds the slash only where it is missing: "/" and "a" give "/a", "/mnt" and "a" give "/mnt/a".
std::string Joined(std::string_view folder, std::string_view name) {
    std::string path(folder);
    if (!path.ends_with('/')) {
        path += '/';
    }
    path += name;
    return path;
}

/// `path` without the "/" at its end, unless it is "/".
std::string_view Trimmed(std::string_view path) {
    // The size test stops at one character, so "/mnt/usb//" becomes "/mnt/usb" and "//" becomes
    // "/", never an empty path.
    while (path.size() > 1 && path.ends_with('/')) {
        path.remove_suffix(1);
    }
    return path;
}

/// The folder that holds the last name of the absolute path `path`, and that name.
std::pair<std::string, std::string> SplitLast(std::string_view path) {
    // Trimming first keeps the last name from coming out empty: "/mnt/usb/.Trash-1000/" splits
    // into "/mnt/usb" and ".Trash-1000", and "/Trash" into "/" and "Trash". Only "/" itself yields
    // an empty name.
    path = Trimmed(path);
    const std::size_t slash = path.rfind('/');
    if (slash == std::string_view::npos) {
        return {".", std::string(path)};
    }
    return {slash == 0 ? std::string("/") : std::string(path.substr(0, slash)),
            std::string(path.substr(slash + 1))};
}

// The view is given its length, 2, so that the NUL counts as a forbidden character. A name holding
// one would be cut short by c_str() and denote another entry, and one holding a slash would leave
// the parent folder.
bool IsOneName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

Refusal CannotUse(const std::string& trash, int error) {
    if (error == EROFS) {
        return {error, "ドライブが読み取り専用のため、ゴミ箱 " + trash + " を使えません"};
    }
    return {error, "ゴミ箱 " + trash + " を使えません: " + SystemErrorText(error)};
}

/// Opens the absolute path `path` one name at a time from "/", following a link only with
/// `followLinks`; with `make`, a missing folder is made with mode 0700.
Descriptor OpenFolderPath(std::string_view path, bool followLinks, bool make) {
    Descriptor folder(::open("/", HeldFlags));
    std::size_t begin = 0;
    while (folder.valid() && begin < path.size()) {
        // Without a further slash find gives npos, and min turns that into the path's length. For
        // "/mnt" the first round yields an empty name that is skipped, the second "mnt" with begin
        // at 5, which ends the loop.
        const std::size_t end = std::min(path.find('/', begin), path.size());
        const std::string name(path.substr(begin, end - begin));
        begin = end + 1;
        if (name.empty() || name == ".") {
            continue;
        }
        // O_NOFOLLOW concerns only the last part of a path. Since each call opens a single name,
        // it covers every step of the walk.
        const int flags = HeldFlags | (followLinks ? 0 : O_NOFOLLOW);
        int next = ::openat(folder.get(), name.c_str(), flags);
        // EEXIST after mkdirat means that someone else made the folder between the two calls, so
        // the open is simply tried again with the same flags.
        if (next < 0 && errno == ENOENT && make &&
            (::mkdirat(folder.get(), name.c_str(), 0700) == 0 || errno == EEXIST)) {
            next = ::openat(folder.get(), name.c_str(), flags);
        }
        // Each step replaces the held parent with its child. A failed open stores an invalid
        // descriptor, which ends the loop and is what the caller gets back.
        folder.reset(next);
    }
    return folder;
}

/// Opens the trash folder `name` in `folder` (shown to the user as `shown`), made with mode
/// 0700 where it is missing when `make`. A link, anything but a folder, a folder of another
/// user and, with `privateOnly`, one that others may enter are refused.
Descriptor TrashFolder(int folder, const std::string& name, const std::string& shown, uid_t user,
                       bool make, bool privateOnly, Refusal& refusal) {
    // Making the folder first and accepting EEXIST avoids a separate test for existence. Whatever
    // already stands under the name still has to pass the checks below.
    if (make && ::mkdirat(folder, name.c_str(), 0700) != 0 && errno != EEXIST) {
        refusal = CannotUse(shown, errno);
        return Descriptor();
    }
    // Opened as itself whatever it is, so that what is checked is what is used.
    Descriptor opened(::openat(folder, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    // The status comes from the open descriptor, not from the name, so replacing the name
    // afterwards cannot change what was checked. With O_PATH and O_NOFOLLOW a link is opened as
    // the link itself, which lets it be told apart here.
    struct stat st {};
    if (!opened.valid() || ::fstat(opened.get(), &st) != 0) {
        refusal = CannotUse(shown, errno);
        return Descriptor();
    }
    if (S_ISLNK(st.st_mode)) {
        refusal = {ELOOP, "ゴミ箱 " + shown + " はシンボリックリンクのため使えません"};
    } else if (!S_ISDIR(st.st_mode)) {
        refusal = {ENOTDIR, "ゴミ箱 " + shown + " はフォルダではないため使えません"};
    } else if (st.st_uid != user) {
        // The mask covers all group and other bits: mode 0700 passes, while 0750 leaves 050 and is
        // refused.
        refusal = {EPERM, "ゴミ箱 " + shown + " は他のユーザーのものなので使えません"};
    } else if (privateOnly && (st.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        refusal = {EPERM, "ゴミ箱 " + shown + " は他のユーザーも開けるため使えません"};
    } else {
        return opened;
    }
    return Descriptor();
}

/// Opens files/ and info/ of the trash folder held as `trash`.
bool OpenInside(Descriptor trash, uid_t user, bool make, OpenedTrash& opened, Refusal& refusal) {
    // Neither subfolder is held to the private-mode test; only the owner and the kind of file are
    // checked. The descriptor of the trash folder closes on return, and the two opened through it
    // stay usable by themselves.
    opened.files = TrashFolder(trash.get(), "files", Joined(opened.folder, "files"), user, make,
                               false, refusal);
    if (!opened.files.valid()) {
        return false;
    }
    opened.info =
        TrashFolder(trash.get(), "info", Joined(opened.folder, "info"), user, make, false, refusal);
    return opened.info.valid();
}

bool OpenHomeTrash(const TrashSettings& settings, bool make, OpenedTrash& opened,
                   Refusal& refusal) {
    const auto [above, name] = SplitLast(settings.homeTrash);
    // Set before anything is opened, so that a refusal can already name the folder; moveToTrash
    // returns it in its result as well.
    opened.folder = std::string(Trimmed(settings.homeTrash));
    opened.top.clear();
    // Only the part above the trash folder is walked with links followed, and made where missing
    // if asked. The trash folder itself goes through TrashFolder, which refuses a link.
    const Descriptor parent = OpenFolderPath(above, true, make);
    if (!parent.valid()) {
        refusal = CannotUse(opened.folder, errno);
        return false;
    }
    Descriptor trash =
        TrashFolder(parent.get(), name, opened.folder, settings.user, make, false, refusal);
    return trash.valid() && OpenInside(std::move(trash), settings.user, make, opened, refusal);
}

/// $topdir/.Trash/$uid, where $topdir/.Trash is a sticky folder and no link.
bool OpenSharedTrash(int top, std::string_view topPath, uid_t user, bool make, OpenedTrash& opened,
                     Refusal& refusal) {
    const std::string sharedPath = Joined(topPath, ".Trash");
    const Descriptor shared(::openat(top, ".Trash", O_PATH | O_NOFOLLOW | O_CLOEXEC));
    struct stat st {};
    // A missing .Trash, a link, a plain file and a folder without the sticky bit all end alike,
    // before anything is created. moveToTrash then goes on to OpenOwnTrash.
    if (!shared.valid() || ::fstat(shared.get(), &st) != 0 || !S_ISDIR(st.st_mode) ||
        (st.st_mode & S_ISVTX) == 0) {
        refusal = {ENOENT, "ゴミ箱 " + sharedPath + " はありません"};
        return false;
    }
    const std::string uid = std::to_string(user);
    // For user 1000 under "/mnt/usb" this gives "/mnt/usb/.Trash/1000".
    opened.folder = Joined(sharedPath, uid);
    opened.top = std::string(topPath);
    Descriptor trash = TrashFolder(shared.get(), uid, opened.folder, user, make, false, refusal);
    return trash.valid() && OpenInside(std::move(trash), user, make, opened, refusal);
}

/// $topdir/.Trash-$uid.
bool OpenOwnTrash(int top, std::string_view topPath, uid_t user, bool make, OpenedTrash& opened,
                  Refusal& refusal) {
    const std::string name = ".Trash-" + std::to_string(user);
    opened.folder = Joined(topPath, name);
    opened.top = std::string(topPath);
    // This folder lies directly in the top folder, and it is the one kind opened with the
    // private-mode test: an existing .Trash-1000 with mode 0755 is refused.
    Descriptor trash = TrashFolder(top, name, opened.folder, user, make, true, refusal);
    return trash.valid() && OpenInside(std::move(trash), user, make, opened, refusal);
}

/// Opens a trash that trashesOn found.
bool OpenPlace(const TrashSettings& settings, const TrashPlace& place, OpenedTrash& opened,
               Refusal& refusal) {
    if (place.home) {
        // A place marked as home is accepted only if it names the configured home trash; slashes
        // at the end do not matter.
        return Trimmed(place.folder) == Trimmed(settings.homeTrash) &&
               OpenHomeTrash(settings, false, opened, refusal);
    }
    const auto [above, name] = SplitLast(place.folder);
    opened.folder = std::string(Trimmed(place.folder));
    const Descriptor parent = OpenFolderPath(above, false, false);
    if (!parent.valid()) {
        refusal = CannotUse(opened.folder, errno);
        return false;
    }
    // The private-mode test is chosen by name, so that reopening matches OpenOwnTrash for
    // ".Trash-1000" and OpenSharedTrash for ".Trash/1000". Nothing is made here.
    Descriptor trash = TrashFolder(parent.get(), name, opened.folder, settings.user, false,
                                   name == ".Trash-" + std::to_string(settings.user), refusal);
    return trash.valid() && OpenInside(std::move(trash), settings.user, false, opened, refusal);
}

/// The file system of the home trash, or of the nearest folder above it that exists.
std::optional<dev_t> HomeDevice(const TrashSettings& settings) {
    if (settings.homeDevice) {
        return settings.homeDevice;
    }
    // Climbs until something exists: with /home/u/.local/share/Trash and its parent missing,
    // /home/u/.local is asked next. Folders made later below it would lie on that same file
    // system. stat follows links, as OpenHomeTrash does for these folders.
    std::string path(Trimmed(settings.homeTrash));
    while (path.starts_with('/')) {
        struct stat st {};
        if (::stat(path.c_str(), &st) == 0) {
            return st.st_dev;
        }
        // "/" is its own parent in SplitLast, so without this break a failing stat on it would
        // loop forever.
        if (path == "/") {
            break;
        }
        path = SplitLast(path).first;
    }
    return std::nullopt;
}

/// Renames `name` of `from` to `to` in `into` unless something stands there; the system's error
/// number, 0 when it was renamed.
int RenameWithoutReplacing(int from, const std::string& name, int into, const std::string& to) {
    if (::renameat2(from, name.c_str(), into, to.c_str(), RENAME_NOREPLACE) == 0) {
        return 0;
    }
    // Only these two errors suggest that the flag or the call is unsupported. Any other one,
    // EEXIST and EXDEV included, is the real outcome and goes to the caller.
    if (errno != EINVAL && errno != ENOSYS) {
        return errno;
    }
    // A file system that does not know the flag: the record taken keeps others from the name.
    struct stat st {};
    if (::fstatat(into, to.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        return EEXIST;
    }
    return ::renameat(from, name.c_str(), into, to.c_str()) == 0 ? 0 : errno;
}

/// Writes `text` to a new file `name` in `folder`: 0, EEXIST when the name is taken, or the
/// system's error number (the file removed again).
int WriteNewFile(int folder, const std::string& name, const std::string& text) {
    // O_EXCL makes creating the file and claiming its name one step, so two movers cannot both get
    // the same name.
    Descriptor file(
        ::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!file.valid()) {
        return errno;
    }
    std::size_t written = 0;
    int error = 0;
    while (written < text.size() && error == 0) {
        // write may take only part of the text, so the loop goes on from what was written. An
        // EINTR matches neither branch below and leads to another try.
        const ssize_t n = ::write(file.get(), text.data() + written, text.size() - written);
        if (n < 0 && errno != EINTR) {
            error = errno;
        } else if (n > 0) {
            written += static_cast<std::size_t>(n);
        }
    }
    // Some file systems report a failed write only at close, so its error counts too, unless an
    // earlier one is already held. The removal below can only hit the file made here, since a
    // taken name returned before.
    if (!file.close() && error == 0) {
        error = errno;
    }
    if (error != 0) {
        ::unlinkat(folder, name.c_str(), 0);
    }
    return error;
}

/// The names in the folder held as `folder`, or none (errno set).
std::optional<std::vector<std::string>> NamesIn(int folder) {
    // The held descriptor may be an O_PATH one, which cannot be listed. Opening "." through it
    // gives a readable one for the same folder, with a reading position of its own.
    const int listed = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listed < 0) {
        return std::nullopt;
    }
    // On success the stream owns the descriptor and closedir closes it; on failure it still has to
    // be closed by hand, with errno kept across that call.
    DIR* const dir = ::fdopendir(listed);
    if (dir == nullptr) {
        const int error = errno;
        ::close(listed);
        errno = error;
        return std::nullopt;
    }
    std::vector<std::string> names;
    // readdir returns null both at the end and on an error, and only errno tells them apart, so it
    // must be 0 beforehand. All names are gathered before returning, so RemoveEntry never deletes
    // while a listing is in progress.
    errno = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") {
            names.emplace_back(name);
        }
    }
    const int error = errno;
    ::closedir(dir);
    if (error != 0) {
        errno = error;
        return std::nullopt;
    }
    return names;
}

/// Opens the folder `name` of `folder`, of status `expected`, without following a link; none
/// when it is no longer that folder.
Descriptor OpenSubfolder(int folder, const std::string& name, const struct stat& expected) {
    // The name may have been given to another folder since its status was read. Device and inode
    // numbers must both match, or the caller would enter something it never examined.
    Descriptor sub(::openat(folder, name.c_str(), HeldFlags | O_NOFOLLOW));
    struct stat st {};
    if (sub.valid() && (::fstat(sub.get(), &st) != 0 || st.st_dev != expected.st_dev ||
                        st.st_ino != expected.st_ino)) {
        errno = EAGAIN;
        sub.reset();
    }
    return sub;
}

/// Counts what the entries of the folder held as `folder` take, on the file system `device`.
void Measure(int folder, dev_t device, TrashSize& size, std::set<std::pair<dev_t, ino_t>>& seen) {
    const auto names = NamesIn(folder);
    if (!names) {
        size.complete = false;
        return;
    }
    for (const std::string& name : *names) {
        struct stat st {};
        if (::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            size.complete = false;
            continue;
        }
        const bool isFolder = S_ISDIR(st.st_mode);
        // A file with several hard links occupies its blocks once. The first link met is put in
        // the set and counted; later ones fail to insert and are skipped, so two links to an
        // 8-block file add 4096 bytes, not 8192.
        if (!isFolder && st.st_nlink > 1 && !seen.emplace(st.st_dev, st.st_ino).second) {
            continue;
        }
        // st_blocks counts units of 512 bytes whatever the file system's block size. Folders add
        // their own blocks here but nothing to the lengths.
        size.allocated += static_cast<std::uint64_t>(st.st_blocks) * 512;
        if (!isFolder) {
            size.lengths += static_cast<std::uint64_t>(st.st_size);
        } else if (st.st_dev == device) {
            const Descriptor sub = OpenSubfolder(folder, name, st);
            if (sub.valid()) {
                Measure(sub.get(), device, size, seen);
            } else {
                size.complete = false;
            }
        }
    }
}

void ListFailure(std::vector<TrashFailure>& failures, const std::string& path, int error) {
    failures.push_back({path, error, path + " を削除できません: " + SystemErrorText(error)});
}

/// Removes the entry `name` of the folder held as `folder`, whose path is `path`, a folder with
/// everything in it; false, with the failures listed, when something of it stays.
bool RemoveEntry(int folder, const std::string& name, const std::string& path, dev_t device,
                 std::vector<TrashFailure>& failures) {
    struct stat st {};
    if (::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        // An entry that vanished meanwhile is in the wanted state already, so it counts as
        // removed.
        if (errno == ENOENT) {
            return true;
        }
        ListFailure(failures, path, errno);
        return false;
    }
    if (S_ISDIR(st.st_mode)) {
        // Without this test the recursion would delete the contents of a drive mounted inside the
        // trash.
        if (st.st_dev != device) {
            failures.push_back(
                {path, EXDEV, path + " には別のドライブがつながっているため削除しません"});
            return false;
        }
        const Descriptor sub = OpenSubfolder(folder, name, st);
        const auto names = sub.valid() ? NamesIn(sub.get()) : std::nullopt;
        if (!names) {
            ListFailure(failures, path, errno);
            return false;
        }
        bool removedAll = true;
        for (const std::string& inner : *names) {
            // The call stands left of &&, so the remaining entries are still tried after one has
            // failed. With the operands swapped, the first failure would stop all further
            // removals.
            removedAll =
                RemoveEntry(sub.get(), inner, Joined(path, inner), device, failures) && removedAll;
        }
        // The folder cannot be empty now, so removing it would only add a second failure to those
        // already listed for its contents.
        if (!removedAll) {
            return false;
        }
    }
    if (::unlinkat(folder, name.c_str(), S_ISDIR(st.st_mode) ? AT_REMOVEDIR : 0) != 0 &&
        errno != ENOENT) {
        ListFailure(failures, path, errno);
        return false;
    }
    return true;
}

TrashResult Failed(int error, std::string reason, bool noTrash, std::string trashFolder = {}) {
    TrashResult result;
    result.error = error;
    result.reason = std::move(reason);
    result.noTrash = noTrash;
    result.trashFolder = std::move(trashFolder);
    return result;
}

// Sets noTrash, which marks failures where the trash could not take the entry, as opposed to
// errors of the entry or the arguments.
TrashResult Refused(const Refusal& refusal, std::string trashFolder) {
    return Failed(refusal.error, refusal.reason, true, std::move(trashFolder));
}

}  // namespace

TrashSettings TrashSettingsOfThisProcess() {
    TrashSettings settings;
    // The effective user is the one who comes to own the folders this process makes, and
    // TrashFolder compares owners with it.
    settings.user = ::geteuid();
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    if (dataHome != nullptr && dataHome[0] == '/') {
        settings.homeTrash = Joined(dataHome, "Trash");
    } else {
        const char* home = std::getenv("HOME");
        std::string homePath = home != nullptr ? home : "";
        if (!homePath.starts_with('/')) {
            passwd entry{};
            passwd* found = nullptr;
            std::vector<char> buffer(16384);
            // A return of 0 with a null `found` means there is no such user. pw_dir points into
            // `buffer`, so it is copied into homePath before the buffer goes away.
            if (::getpwuid_r(settings.user, &entry, buffer.data(), buffer.size(), &found) == 0 &&
                found != nullptr && entry.pw_dir != nullptr) {
                homePath = entry.pw_dir;
            }
        }
        // With no absolute home folder homeTrash stays empty, and moveToTrash and trashesOn then
        // leave the home trash out.
        if (homePath.starts_with('/')) {
            settings.homeTrash = Joined(homePath, ".local/share/Trash");
        }
    }
    settings.mountTop = [](std::string_view path) {
        return MountPointHolding(CurrentMountPoints(), path);
    };
    settings.now = [] { return LocalTimeOf(std::time(nullptr)); };
    return settings;
}

LinuxTrash::LinuxTrash(TrashSettings settings) : settings_(std::move(settings)) {}

TrashResult LinuxTrash::moveToTrash(int parentFd, std::string_view parentPath,
                                    std::string_view name) const {
    parentPath = Trimmed(parentPath);
    if (!IsOneName(name) || !parentPath.starts_with('/')) {
        return Failed(EINVAL, "ゴミ箱へ移動できません: " + SystemErrorText(EINVAL), false);
    }
    const std::string entryName(name);
    struct stat parent {};
    struct stat entry {};
    // The folder's device decides which trash is used, since the rename starts from that folder.
    // The entry is looked up only to report a missing one before any trash folder is made.
    if (::fstat(parentFd, &parent) != 0 ||
        ::fstatat(parentFd, entryName.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0) {
        const int error = errno;
        return Failed(error, "ゴミ箱へ移動できません: " + SystemErrorText(error), false);
    }
    const std::string entryPath = Joined(parentPath, name);

    OpenedTrash trash;
    Refusal refusal;
    // An unknown home device compares unequal and leads to the top-folder trashes. A refused home
    // trash ends the move here, with no fallback to them.
    if (!settings_.homeTrash.empty() && HomeDevice(settings_) == parent.st_dev) {
        if (!OpenHomeTrash(settings_, true, trash, refusal)) {
            return Refused(refusal, trash.folder);
        }
    } else {
        const std::string top(Trimmed(settings_.mountTop(parentPath)));
        // The slash test keeps "/mnt/usb2" from counting as inside "/mnt/usb". The index is in
        // range, because equal paths were accepted just before and a longer path remains.
        const bool within = top == "/" || parentPath == top ||
                            (parentPath.starts_with(top) && parentPath[top.size()] == '/');
        const Descriptor topFolder = within ? OpenFolderPath(top, false, false) : Descriptor();
        struct stat topStatus {};
        // The mount table is read apart from the parent's descriptor, so the two could disagree;
        // comparing devices makes sure that the trash lies on the entry's file system.
        if (!topFolder.valid() || ::fstat(topFolder.get(), &topStatus) != 0 ||
            topStatus.st_dev != parent.st_dev) {
            return Failed(ENOENT, "ドライブの最上位フォルダ " + top + " が見つかりません", true);
        }
        // The shared trash comes first. If it fails for whatever reason, the user's own is tried
        // and overwrites both the folder and the refusal, so the caller hears about the last one
        // tried.
        if (!OpenSharedTrash(topFolder.get(), top, settings_.user, true, trash, refusal) &&
            !OpenOwnTrash(topFolder.get(), top, settings_.user, true, trash, refusal)) {
            return Refused(refusal, trash.folder);
        }
    }

    // A top-folder trash records the path from its top folder, so that it holds wherever the
    // drive is mounted next.
    const std::string recordedPath =
        trash.top.empty() ? entryPath
                          : entryPath.substr(trash.top == "/" ? 1 : trash.top.size() + 1);
    const std::string record = TrashInfoText(recordedPath, settings_.now());
    for (int attempt = 1; attempt <= MostAttempts; ++attempt) {
        const std::string taken = TrashNameToTry(name, attempt);
        const std::string recordName = taken + ".trashinfo";
        // The record goes first because creating it reserves the name; the rename follows only
        // once the whole text is written.
        const int written = WriteNewFile(trash.info.get(), recordName, record);
        if (written == EEXIST) {
            continue;
        }
        if (written != 0) {
            return Refused(CannotUse(trash.folder, written), trash.folder);
        }
        const int renamed = RenameWithoutReplacing(parentFd, entryName, trash.files.get(), taken);
        if (renamed == 0) {
            TrashResult result;
            result.moved = true;
            result.trashFolder = trash.folder;
            result.takenName = taken;
            return result;
        }
        ::unlinkat(trash.info.get(), recordName.c_str(), 0);
        if (renamed == EEXIST) {
            continue;  // an entry without its record holds the name
        }
        // Equal device numbers do not rule this out: rename also refuses to cross between two
        // mounts of one file system, such as a bind mount.
        if (renamed == EXDEV) {
            return Failed(
                renamed,
                "ゴミ箱 " + trash.folder + " は別のファイルシステムにあるため移動できません", true,
                trash.folder);
        }
        if (renamed == EROFS) {
            return Refused(CannotUse(trash.folder, renamed), trash.folder);
        }
        return Failed(renamed, "ゴミ箱へ移動できません: " + SystemErrorText(renamed), false,
                      trash.folder);
    }
    return Failed(EEXIST, "ゴミ箱 " + trash.folder + " にこの名前の空きがありません", true,
                  trash.folder);
}

std::vector<TrashPlace> LinuxTrash::trashesOn(std::string_view drive) const {
    std::vector<TrashPlace> places;
    const std::string top(Trimmed(drive));
    const Descriptor topFolder = OpenFolderPath(top, false, false);
    struct stat st {};
    if (!topFolder.valid() || ::fstat(topFolder.get(), &st) != 0) {
        return places;
    }
    OpenedTrash opened;
    Refusal refusal;
    // Opening with make off proves that the trash exists and passes the checks, so a drive without
    // one yields an empty list and stays unchanged.
    if (!settings_.homeTrash.empty() && HomeDevice(settings_) == st.st_dev &&
        OpenHomeTrash(settings_, false, opened, refusal)) {
        places.push_back({opened.folder, true});
    }
    if (OpenSharedTrash(topFolder.get(), top, settings_.user, false, opened, refusal)) {
        places.push_back({opened.folder, false});
    }
    // Both kinds of top-folder trash can be listed for one drive, as moves at different times may
    // have used either.
    if (OpenOwnTrash(topFolder.get(), top, settings_.user, false, opened, refusal)) {
        places.push_back({opened.folder, false});
    }
    return places;
}

TrashSize LinuxTrash::sizeOf(const TrashPlace& trash) const {
    TrashSize size;
    OpenedTrash opened;
    Refusal refusal;
    struct stat st {};
    if (!OpenPlace(settings_, trash, opened, refusal) || ::fstat(opened.files.get(), &st) != 0) {
        size.complete = false;
        return size;
    }
    std::set<std::pair<dev_t, ino_t>> seen;
    // Only files/ is measured, starting from its own device; the records in info/ do not count.
    Measure(opened.files.get(), st.st_dev, size, seen);
    return size;
}

std::vector<TrashFailure> LinuxTrash::empty(const TrashPlace& trash) const {
    std::vector<TrashFailure> failures;
    OpenedTrash opened;
    Refusal refusal;
    struct stat st {};
    if (!OpenPlace(settings_, trash, opened, refusal) || ::fstat(opened.files.get(), &st) != 0) {
        failures.push_back({trash.folder, refusal.error, refusal.reason});
        return failures;
    }
    const std::string filesPath = Joined(opened.folder, "files");
    const std::string infoPath = Joined(opened.folder, "info");
    // Names whose entry could not be removed completely; the loop over the records consults it,
    // which is why the entries have to go first.
    std::set<std::string> stayed;
    const auto items = NamesIn(opened.files.get());
    if (!items) {
        ListFailure(failures, filesPath, errno);
        return failures;
    }
    for (const std::string& name : *items) {
        if (!RemoveEntry(opened.files.get(), name, Joined(filesPath, name), st.st_dev, failures)) {
            stayed.insert(name);
        }
    }
    const auto records = NamesIn(opened.info.get());
    if (!records) {
        ListFailure(failures, infoPath, errno);
        return failures;
    }
    // Cutting these 10 characters off "a.txt.trashinfo" gives "a.txt", the name to look up among
    // those that stayed. Records without any entry, and files lacking the suffix, are removed as
    // well.
    constexpr std::string_view Suffix = ".trashinfo";
    for (const std::string& name : *records) {
        // The record of an entry that stayed stays with it.
        if (name.ends_with(Suffix) &&
            stayed.contains(name.substr(0, name.size() - Suffix.size()))) {
            continue;
        }
        RemoveEntry(opened.info.get(), name, Joined(infoPath, name), st.st_dev, failures);
    }
    return failures;
}

}  // namespace qelm
