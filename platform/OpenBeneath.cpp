/*
 * Opens a folder below a root while keeping to one mount and following no symbolic link.
 * MountOfDescriptor records the mount, and OpenBeneath cuts the path into pieces, each opened from
 * the folder the previous one gave. A piece goes to openat2 in one call or, by choice or where the
 * kernel lacks that call, is walked name by name with MountOf checking each step.
 */
#include "platform/OpenBeneath.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <string>

namespace qelm {

bool MountOf::holds(const struct statx& st) const {
    // This test comes first because a bind mount of the same file system has the same device
    // number, so the device comparison below could not tell it apart.
    if ((st.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0) {
        return false;
    }
    if (hasMountId && (st.stx_mask & STATX_MNT_ID) != 0) {
        return st.stx_mnt_id == mountId;
    }
    return makedev(st.stx_dev_major, st.stx_dev_minor) == device;
}

bool MountOfDescriptor(int fd, MountOf& mount) {
    struct statx st {};
    // With AT_EMPTY_PATH and an empty name, statx describes the descriptor itself.
    if (::statx(fd, "", AT_EMPTY_PATH, STATX_INO | STATX_MNT_ID, &st) != 0) {
        return false;
    }
    mount.hasMountId = (st.stx_mask & STATX_MNT_ID) != 0;
    mount.mountId = st.stx_mnt_id;
    mount.device = makedev(st.stx_dev_major, st.stx_dev_minor);
    return true;
}

namespace {

// The longest path one call takes, its terminating NUL not counted.
constexpr std::size_t LongestPath = PATH_MAX - 1;

// Set once a kernel without openat2 has been met; from then on folders are opened name by name.
std::atomic<bool> NoOpenat2{false};

/// Opens the folder `name` of the folder `dir` without following a link, and only when it lies
/// on `mount`; sets `error` otherwise.
Descriptor OpenOneName(int dir, const std::string& name, const MountOf& mount, int& error) {
    Descriptor fd(::openat(dir, name.c_str(), FolderOpenFlags | O_NOFOLLOW));
    if (!fd.valid()) {
        error = errno;
        return fd;
    }
    struct statx st {};
    if (::statx(fd.get(), "", AT_EMPTY_PATH, STATX_MNT_ID, &st) != 0) {
        error = errno;
        return Descriptor();
    }
    // The check looks at the folder already opened, not at its name again, so a rename in between
    // cannot swap what was checked.
    if (!mount.holds(st)) {
        error = EXDEV;
        return Descriptor();
    }
    return fd;
}

/// Opens `piece`, a relative path of at most LongestPath bytes, below the folder `dir`.
Descriptor OpenPiece(int dir, const std::string& piece, OpenMethod method, const MountOf& mount,
                     int& error) {
    if (method == OpenMethod::Resolve && !NoOpenat2.load()) {
        struct open_how how {};
        how.flags = FolderOpenFlags;
        how.resolve =
            RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_XDEV | RESOLVE_NO_MAGICLINKS;
        const long fd = ::syscall(SYS_openat2, dir, piece.c_str(), &how, sizeof how);
        if (fd >= 0) {
            return Descriptor(static_cast<int>(fd));
        }
        // Only ENOSYS leads to the walk by name. Any other error, such as a refused link or mount
        // crossing, is the final answer.
        if (errno != ENOSYS) {
            error = errno;
            return Descriptor();
        }
        NoOpenat2.store(true);
    }
    Descriptor current;
    std::size_t start = 0;
    // For "A/B" the first round opens "A" from dir and sets start to 2; the second opens "B" from
    // "A".
    while (start < piece.size()) {
        std::size_t end = piece.find('/', start);
        if (end == std::string::npos) {
            end = piece.size();
        }
        Descriptor next = OpenOneName(current.valid() ? current.get() : dir,
                                      piece.substr(start, end - start), mount, error);
        if (!next.valid()) {
            return next;
        }
        current = std::move(next);
        start = end + 1;
    }
    return current;
}

}  // namespace

Descriptor OpenBeneath(int root, std::string_view relative, OpenMethod method, const MountOf& mount,
                       int& error) {
    Descriptor current;
    while (!relative.empty()) {
        std::size_t length = relative.size();
        if (length > LongestPath) {
            // The search may hit a slash at index LongestPath itself, since the piece before it is
            // then exactly LongestPath bytes long. Without a slash in reach, a single name is too
            // long to be cut.
            length = relative.rfind('/', LongestPath);
            if (length == std::string_view::npos || length == 0) {
                error = ENAMETOOLONG;
                return Descriptor();
            }
        }
        Descriptor next = OpenPiece(current.valid() ? current.get() : root,
                                    std::string(relative.substr(0, length)), method, mount, error);
        if (!next.valid()) {
            return next;
        }
        current = std::move(next);
        // Drops the piece and the slash after it. The last piece has no such slash, so the count
        // is capped at what remains.
        relative.remove_prefix(std::min(relative.size(), length + 1));
    }
    return current;
}

}  // namespace qelm
