/*
 * Turns the text of the kernel's mount table into a list of lettered drives and measures the space
 * of each. The table is parsed into mounts, reduced to the visible one per mount point, filtered
 * to real file systems, freed of duplicates and given letters, with the root handled first as c:.
 * The letters live in a DriveLetters object that is passed in and outlasts a listing, so repeated
 * listings share it. Space is measured apart from listing, by a callable that asks the file system
 * only when it is run.
 */
#include "platform/LinuxDrives.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>

#include "platform/DriveText.h"
#include "platform/MountInfo.h"

namespace qelm {

namespace {

// One line of the mount table. The source and point are stored unescaped, the type and options as
// they stand in the table.
struct Mount {
    std::string source;
    std::string point;
    std::string type;
    std::string options;
};

constexpr std::array<std::string_view, 13> NetworkTypes = {
    "nfs",  "nfs4",      "cifs", "smb3",       "smbfs",          "ncpfs", "afs",
    "ceph", "glusterfs", "9p",   "fuse.sshfs", "fuse.glusterfs", "davfs"};

// Checked before the source, so a mount of one of these types is rejected even when its source
// begins with "/dev/".
constexpr std::array<std::string_view, 22> PseudoTypes = {
    "proc",        "sysfs",    "cgroup",     "cgroup2", "devpts",    "devtmpfs",
    "tmpfs",       "ramfs",    "mqueue",     "debugfs", "tracefs",   "securityfs",
    "pstore",      "bpf",      "configfs",   "fusectl", "hugetlbfs", "autofs",
    "binfmt_misc", "efivarfs", "rpc_pipefs", "overlay"};

// Read-only package images, mounted from loop devices in the dozens (snaps, for one).
constexpr std::array<std::string_view, 1> ImageTypes = {"squashfs"};

template <std::size_t N>
bool IsOneOf(const std::array<std::string_view, N>& names, std::string_view name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

bool IsNetwork(const Mount& mount) {
    return IsOneOf(NetworkTypes, mount.type);
}

// ZFS datasets name their pool instead of a device.
bool IsReal(const Mount& mount) {
    if (IsNetwork(mount)) {
        return true;
    }
    if (IsOneOf(PseudoTypes, mount.type) || IsOneOf(ImageTypes, mount.type)) {
        return false;
    }
    return mount.source.starts_with("/dev/") || mount.type == "zfs";
}

std::vector<Mount> ParseMounts(std::string_view table) {
    std::vector<Mount> mounts;
    std::istringstream lines{std::string(table)};
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string source, point, type, options;
        // A line with fewer than three fields is skipped, while missing options just stay empty.
        // Unescaping waits until the fields are split, because a space inside a path is written as
        // \040 and would otherwise end the field early.
        if (fields >> source >> point >> type) {
            fields >> options;
            mounts.push_back(
                {UnescapedMountField(source), UnescapedMountField(point), type, options});
        }
    }
    return mounts;
}

// Btrfs subvolumes share their device but are file systems of their own.
std::string FileSystemKey(const Mount& mount) {
    std::string key = mount.source;
    std::istringstream options(mount.options);
    std::string option;
    while (std::getline(options, option, ',')) {
        // Source "/dev/sda2" with options "rw,subvolid=256,subvol=/@home" gives "/dev/sda2", a
        // newline and "subvol=/@home"; "subvolid=" does not match the prefix.
        if (option.starts_with("subvol=")) {
            key += '\n' + option;
        }
    }
    return key;
}

std::string ItemText(char letter, const Mount& mount) {
    return IsNetwork(mount) ? NetworkDriveItemText(letter, mount.source)
                            : DriveItemText(letter, mount.point);
}

// Takes the first of the two paths that opens. When neither does, the text is empty and the
// listing still holds c:.
std::string ReadMountTable() {
    for (const char* path : {"/proc/self/mounts", "/proc/mounts"}) {
        std::ifstream file(path);
        if (file) {
            return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
        }
    }
    return {};
}

}  // namespace

bool IsMountedFolder(std::string_view path) {
    struct statx st {};
    return ::statx(AT_FDCWD, std::string(path).c_str(),
                   AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT | AT_STATX_DONT_SYNC, STATX_TYPE,
                   &st) == 0 &&
           S_ISDIR(st.stx_mode);
}

std::vector<Drive> DrivesFromMountTable(std::string_view mountTable,
                                        const std::function<bool(std::string_view)>& isFolder,
                                        DriveLetters& letters) {
    // A later mount on the same mount point hides the earlier one; the map keeps byte order.
    std::map<std::string, Mount> visible;
    for (Mount& mount : ParseMounts(mountTable)) {
        // The move happens only in the assignment itself, so the key is still read from an intact
        // mount point.
        visible[mount.point] = std::move(mount);
    }

    std::vector<Drive> drives;
    std::set<std::string> listed;
    const auto root = visible.find("/");
    if (root != visible.end()) {
        // Entered before the loop, so that another mount of the root's file system does not appear
        // as a second drive.
        listed.insert(FileSystemKey(root->second));
        drives.push_back({'c', ItemText('c', root->second), "/"});
    } else {
        drives.push_back({'c', DriveItemText('c', "/"), "/"});
    }

    for (const auto& [point, mount] : visible) {
        // A network mount point is not looked at: a server that does not answer would hold
        // the selector up each time it lists the drives.
        if (point == "/" || !IsReal(mount) || (!IsNetwork(mount) && !isFolder(point))) {
            continue;
        }
        const std::string key = FileSystemKey(mount);
        // Reached only by mounts that passed the checks above, so a rejected mount point does not
        // use up the key, and the same file system can still be listed at a later one.
        if (!listed.insert(key).second) {
            continue;
        }
        const char letter = letters.letterOf(key + '\n' + point + '\n' + mount.type);
        if (letter != '\0') {
            drives.push_back({letter, ItemText(letter, mount), point});
        }
    }
    // The letters need not follow the order of the mount points, since a letter can stem from an
    // earlier listing.
    std::sort(drives.begin(), drives.end(),
              [](const Drive& a, const Drive& b) { return a.letter < b.letter; });
    return drives;
}

// With f_frsize 4096, 1000 blocks, 300 free and 250 available, the total is 4096000 bytes, used
// 2867200 and free 1024000; the 50 reserved blocks count in neither of the last two.
DriveSpace DriveSpaceOf(const struct statvfs& figures) {
    const auto bytes = [&](fsblkcnt_t blocks) {
        return static_cast<std::int64_t>(blocks * figures.f_frsize);
    };
    // Some network file systems count more free blocks than they have; none are used then.
    const fsblkcnt_t used =
        figures.f_blocks > figures.f_bfree ? figures.f_blocks - figures.f_bfree : 0;
    return {bytes(figures.f_blocks), bytes(used), bytes(figures.f_bavail)};
}

std::vector<Drive> LinuxDrives::list() {
    return DrivesFromMountTable(ReadMountTable(), IsMountedFolder, letters_);
}

DriveSpaceQuery LinuxDrives::spaceQuery(const Drive& drive) {
    // The location is captured by value, so the query can run after `drive` is gone.
    return [location = drive.location]() -> std::optional<DriveSpace> {
        struct statvfs figures {};
        if (statvfs(location.c_str(), &figures) != 0) {
            return std::nullopt;
        }
        return DriveSpaceOf(figures);
    };
}

}  // namespace qelm
