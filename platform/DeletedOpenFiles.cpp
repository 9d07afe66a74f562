#include "platform/DeletedOpenFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <set>
#include <string_view>
#include <utility>

#include "platform/Failure.h"
#include "platform/SystemError.h"

namespace qelm {

namespace {

// What the kernel appends to the target of a descriptor's link once its file is deleted.
constexpr std::string_view DeletedMark = " (deleted)";

struct FolderCloser {
    void operator()(DIR* folder) const { ::closedir(folder); }
};
using Folder = std::unique_ptr<DIR, FolderCloser>;

// The folder `name` beneath the open folder `at`, opened without following a link; none when
// it is gone or closed to this process.
Folder OpenFolderAt(int at, const char* name) {
    const int fd = ::openat(at, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        return nullptr;
    }
    DIR* folder = ::fdopendir(fd);
    if (folder == nullptr) {
        ::close(fd);
    }
    return Folder(folder);
}

bool IsProcessNumber(const char* name) {
    if (*name == '\0') {
        return false;
    }
    for (const char* c = name; *c != '\0'; ++c) {
        if (*c < '0' || *c > '9') {
            return false;
        }
    }
    return true;
}

// Whether the link `name` in the descriptor folder `fds` names a deleted file.
bool LinksToDeleted(int fds, const char* name) {
    char target[4096];
    const ssize_t length = ::readlinkat(fds, name, target, sizeof target);
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof target) {
        return false;  // gone, or a path too long to end in the mark within the buffer
    }
    return std::string_view(target, static_cast<std::size_t>(length)).ends_with(DeletedMark);
}

}  // namespace

std::vector<DeletedOpenFile> FindDeletedOpenFiles(const std::string& procRoot,
                                                  std::uint64_t device) {
    std::vector<DeletedOpenFile> found;
    const Folder proc = OpenFolderAt(AT_FDCWD, procRoot.c_str());
    if (!proc) {
        return found;
    }
    std::set<std::pair<std::uint64_t, std::uint64_t>> seen;
    while (const dirent* process = ::readdir(proc.get())) {
        if (!IsProcessNumber(process->d_name)) {
            continue;
        }
        const Folder processFolder = OpenFolderAt(::dirfd(proc.get()), process->d_name);
        // Another user's descriptors are closed to this process: passed over.
        const Folder fds =
            processFolder ? OpenFolderAt(::dirfd(processFolder.get()), "fd") : nullptr;
        if (!fds) {
            continue;
        }
        const int fdsFd = ::dirfd(fds.get());
        while (const dirent* entry = ::readdir(fds.get())) {
            if (entry->d_name[0] == '.' || !LinksToDeleted(fdsFd, entry->d_name)) {
                continue;
            }
            // Through the link to the open file itself. A name that merely ends in the mark
            // still has a link count; a deleted file has none.
            struct stat st {};
            if (::fstatat(fdsFd, entry->d_name, &st, 0) != 0 || !S_ISREG(st.st_mode) ||
                st.st_nlink != 0 || st.st_dev != device) {
                continue;
            }
            if (seen.emplace(st.st_dev, st.st_ino).second) {
                found.push_back({st.st_dev, st.st_ino, st.st_size,
                                 static_cast<std::int64_t>(st.st_blocks) * 512});
            }
        }
    }
    return found;
}

DeletedOpenCount CountOf(const std::vector<DeletedOpenFile>& files) {
    DeletedOpenCount count;
    for (const DeletedOpenFile& file : files) {
        ++count.files;
        count.bytes += file.size;
        count.allocated += file.allocated;
    }
    return count;
}

DeletedOpenCount LinuxDeletedOpenFiles::count(const std::string& driveRoot) {
    struct statx st {};
    // The drive's own device, without asking a network file system to bring its figures up to
    // date.
    if (::statx(AT_FDCWD, driveRoot.c_str(), AT_STATX_DONT_SYNC, STATX_INO, &st) != 0) {
        throw Failure(driveRoot + ": " + SystemErrorText(errno));
    }
    return CountOf(FindDeletedOpenFiles("/proc", makedev(st.stx_dev_major, st.stx_dev_minor)));
}

}  // namespace qelm
