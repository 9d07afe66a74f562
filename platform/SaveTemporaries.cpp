#include "platform/SaveTemporaries.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <limits>
#include <memory>

namespace qelm {

namespace {

constexpr std::string_view Prefix = ".qelm-";
constexpr std::string_view Suffix = ".tmp";

struct FolderCloser {
    void operator()(DIR* folder) const { ::closedir(folder); }
};

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

/// Whether `st` is what a save of this user leaves: a regular file of this user, one name.
bool LeftByThisUser(const struct stat& st) {
    return S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && st.st_nlink == 1;
}

/// Removes the entry `name` of `folder` where it is a leftover temporary file.
void RemoveIfLeftover(int folder, const char* name) {
    struct stat seen {};
    if (::fstatat(folder, name, &seen, AT_SYMLINK_NOFOLLOW) != 0 || !LeftByThisUser(seen)) {
        return;
    }
    // Opened to take its lock; not blocking, in case it was swapped for a FIFO meanwhile.
    const Descriptor fd(
        ::openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat opened {};
    if (!fd.valid() || ::fstat(fd.get(), &opened) != 0 || !SameFile(opened, seen) ||
        !LeftByThisUser(opened) || ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
        return;  // gone, changed, or a running save's
    }
    // Held locked while its name is removed: a save that takes its name meanwhile sees it gone.
    struct stat now {};
    if (::fstatat(folder, name, &now, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(now, opened)) {
        ::unlinkat(folder, name, 0);
    }
}

}  // namespace

std::string SaveTemporaryName(std::uint32_t number) {
    return std::string(Prefix) + std::to_string(number) + std::string(Suffix);
}

bool IsSaveTemporaryName(std::string_view name) {
    if (!name.starts_with(Prefix) || !name.ends_with(Suffix) ||
        name.size() <= Prefix.size() + Suffix.size()) {
        return false;
    }
    const std::string_view digits =
        name.substr(Prefix.size(), name.size() - Prefix.size() - Suffix.size());
    std::uint64_t number = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    // The number as SaveTemporaryName writes it, and no other way: no sign, no leading zero.
    return error == std::errc() && end == digits.data() + digits.size() &&
           number <= std::numeric_limits<std::uint32_t>::max() &&
           SaveTemporaryName(static_cast<std::uint32_t>(number)) == name;
}

bool LockAsRunningSave(int fd, Descriptor& held) {
    held.reset(::fcntl(fd, F_DUPFD_CLOEXEC, 0));
    if (!held.valid()) {
        return true;  // out of descriptors: written unlocked, as where there are no locks
    }
    if (::flock(held.get(), LOCK_EX | LOCK_NB) == 0) {
        return true;
    }
    const bool takenByAnother = errno == EWOULDBLOCK;
    held.reset();
    return !takenByAnother;
}

void RemoveLeftoverTemporaries(int folder) {
    const int listed = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listed < 0) {
        return;
    }
    const std::unique_ptr<DIR, FolderCloser> entries(::fdopendir(listed));
    if (!entries) {
        ::close(listed);
        return;
    }
    while (const dirent* entry = ::readdir(entries.get())) {
        if (IsSaveTemporaryName(entry->d_name) &&
            (entry->d_type == DT_REG || entry->d_type == DT_UNKNOWN)) {
            RemoveIfLeftover(folder, entry->d_name);
        }
    }
}

}  // namespace qelm
