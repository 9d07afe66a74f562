#include "platform/TextFileWriter.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "platform/Descriptor.h"
#include "platform/Failure.h"
#include "platform/SaveTarget.h"
#include "platform/SaveTemporaries.h"
#include "platform/ShiftJis.h"
#include "platform/SystemError.h"

namespace qelm {

namespace {

/// The failure of a write to `fileName`, with the system's reason for error number `error`.
Failure CannotCreate(const std::string& fileName, int error) {
    return Failure("ﾌｧｲﾙ " + fileName + " を作成できません\n" + SystemErrorText(error));
}

/// Holds the file-size signal (SIGXFSZ) back from this thread while it lives, so that a write
/// past the size limit (RLIMIT_FSIZE) fails with EFBIG, which is reported as any failure,
/// instead of ending the program. The kernel sends that signal to the thread that wrote; the
/// one raised meanwhile is taken before the signal is let through again.
class SizeSignalHeld {
  public:
    SizeSignalHeld() {
        sigemptyset(&signal_);
        sigaddset(&signal_, SIGXFSZ);
        ::pthread_sigmask(SIG_BLOCK, &signal_, &before_);
    }
    ~SizeSignalHeld() {
        if (sigismember(&before_, SIGXFSZ) == 0) {
            const timespec now{};
            while (::sigtimedwait(&signal_, nullptr, &now) == SIGXFSZ) {
            }
        }
        ::pthread_sigmask(SIG_SETMASK, &before_, nullptr);
    }
    SizeSignalHeld(const SizeSignalHeld&) = delete;
    SizeSignalHeld& operator=(const SizeSignalHeld&) = delete;

  private:
    sigset_t signal_{};
    sigset_t before_{};
};

/// Removes the file `name` of the folder `folder` at the end of its life unless kept: a
/// temporary file that no failure may leave behind. It has no name until given one.
class RemovedUnlessKept {
  public:
    explicit RemovedUnlessKept(int folder) : folder_(folder) {}
    ~RemovedUnlessKept() {
        if (!name_.empty()) {
            ::unlinkat(folder_, name_.c_str(), 0);
        }
    }
    RemovedUnlessKept(const RemovedUnlessKept&) = delete;
    RemovedUnlessKept& operator=(const RemovedUnlessKept&) = delete;

    /// The file's name, once it has one.
    void named(std::string name) { name_ = std::move(name); }
    const std::string& name() const { return name_; }

    /// Leaves the file where it is (it took another's place).
    void keep() { name_.clear(); }

  private:
    int folder_;
    std::string name_;
};

constexpr std::size_t ChunkSize = std::size_t{1} << 20;

/// The text file of `lines` (every line in code page 932, followed by CR LF) in pieces of about
/// ChunkSize, each written while it is still in the cache.
class LinePieces {
  public:
    explicit LinePieces(std::span<const std::string> lines) : lines_(lines) {
        chunk_.reserve(ChunkSize + 4096);
    }

    std::string_view next() {
        chunk_.clear();
        while (next_ < lines_.size() && chunk_.size() < ChunkSize) {
            AppendTextLine(chunk_, lines_[next_++]);
        }
        return chunk_;
    }

  private:
    std::span<const std::string> lines_;
    std::size_t next_ = 0;
    std::string chunk_;
};

/// Writes all of `bytes` at `offset` on; false (errno set) when the system refuses any of it.
bool WriteAll(int fd, std::string_view bytes, off_t offset) {
    while (!bytes.empty()) {
        const ssize_t written = ::pwrite(fd, bytes.data(), bytes.size(), offset);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            errno = written == 0 ? ENOSPC : errno;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
        offset += written;
    }
    return true;
}

/// Whether a file that replaced the open file `fd` of status `existing` could be made to keep
/// everything of it: the same owner, no other names (hard links) and no extended attributes
/// (access lists among them).
bool MayReplace(int fd, const struct stat& existing) {
    if (existing.st_uid != ::geteuid() || existing.st_nlink != 1) {
        return false;
    }
    const ssize_t attributes = ::flistxattr(fd, nullptr, 0);
    return attributes == 0 || (attributes < 0 && errno == ENOTSUP);
}

/// Refuses anything but a regular file, as the status `st` of `fileName` describes it: a folder,
/// a device or a pipe.
void RefuseUnlessRegular(const std::string& fileName, const struct stat& st) {
    if (!S_ISREG(st.st_mode)) {
        throw CannotCreate(fileName, S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
    }
}

/// Writes the bytes of `pieces` into the open regular file `fd` of `oldSize` bytes itself, which
/// keeps its owner, permissions, links and attributes. Its content changes only once all the
/// bytes are ready and the room for them is sure.
void WriteInPlace(const std::string& fileName, int fd, off_t oldSize, const TextPieces& pieces) {
    std::vector<std::string> chunks;
    off_t size = 0;
    for (std::string_view chunk = pieces(); !chunk.empty(); chunk = pieces()) {
        chunks.emplace_back(chunk);
        size += static_cast<off_t>(chunk.size());
    }
    rlimit limit{};
    if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
        static_cast<rlim_t>(size) > limit.rlim_cur) {
        throw CannotCreate(fileName, EFBIG);
    }
    if (size > oldSize && ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, size) != 0) {
        const int error = errno;
        if (error != EOPNOTSUPP && error != ENOSYS) {
            ::ftruncate(fd, oldSize);  // gives back what was reserved past the end
            throw CannotCreate(fileName, error);
        }
        struct statvfs fs {};
        if (::fstatvfs(fd, &fs) == 0 && static_cast<unsigned long long>(fs.f_bavail) * fs.f_frsize <
                                            static_cast<unsigned long long>(size - oldSize)) {
            throw CannotCreate(fileName, ENOSPC);
        }
    }
    off_t offset = 0;
    for (const std::string& chunk : chunks) {
        if (!WriteAll(fd, chunk, offset)) {
            throw CannotCreate(fileName, errno);
        }
        offset += static_cast<off_t>(chunk.size());
    }
    if (::ftruncate(fd, size) != 0 || ::fdatasync(fd) != 0) {
        throw CannotCreate(fileName, errno);
    }
}

/// Whether an unnamed file, once written, can be given a name: through its entry in
/// /proc/self/fd, which needs no privilege.
bool UnnamedFilesLinkable() {
    return ::access("/proc/self/fd", X_OK) == 0;
}

/// The name under which `fd` is found in /proc/self/fd.
std::string ProcPath(int fd) {
    return "/proc/self/fd/" + std::to_string(fd);
}

/// A name of a save's temporary file (SaveTemporaryName) that `make(name)` made a file under:
/// it returns false, errno set, where it could not, EEXIST where the name is taken, so another
/// is tried. Empty, errno set, where none could be made.
template <typename Make>
std::string UnusedName(Make make) {
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = SaveTemporaryName(random());
        if (make(name)) {
            return name;
        }
        if (errno != EEXIST) {
            break;
        }
    }
    return {};
}

/// Locks the file `fd` just made under `name` in `folder` as a running save's, in `lock`. A
/// sweep of another save may have found it in the moment before and removed it, or hold its
/// lock to do so: the file is then given up (its name removed where it still is this file)
/// and false returned with errno EEXIST, so that another name is tried.
bool LockedUnderItsName(int folder, const std::string& name, Descriptor& fd, Descriptor& lock) {
    struct stat st {};
    if (LockAsRunningSave(fd.get(), lock) && ::fstat(fd.get(), &st) == 0 && st.st_nlink > 0) {
        return true;
    }
    struct stat named {};
    if (::fstat(fd.get(), &st) == 0 &&
        ::fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        named.st_dev == st.st_dev && named.st_ino == st.st_ino) {
        ::unlinkat(folder, name.c_str(), 0);
    }
    lock.reset();
    fd.reset();
    errno = EEXIST;
    return false;
}

/// Writes the bytes of `pieces` to a new file in the target's folder and renames it over the
/// target's name when it is complete, so that a failure leaves whatever was there. The new
/// file has no name while it is written, where the file system allows (`kind`), so that
/// nothing is left of it when the program ends meanwhile. It gets the permission bits and
/// group of `existing` where one is given; false (nothing written, no piece asked for,
/// nothing left behind) where the folder takes no new file or that group cannot be given, so
/// that the caller writes into the existing file instead.
bool ReplaceAtomically(const std::string& fileName, const SaveTarget& target,
                       const TextPieces& pieces, const struct stat* existing, NewFileKind kind) {
    const int folder = target.folder.get();
    // Locked until the file has taken the target's place, so that no other save takes it for
    // one left behind (see RemoveLeftoverTemporaries); released last, once a failure has
    // removed the file.
    Descriptor lock;
    RemovedUnlessKept removal(folder);
    Descriptor fd;
    const bool unnamed = kind == NewFileKind::UnnamedWherePossible && UnnamedFilesLinkable();
    if (unnamed) {
        fd.reset(::openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
        if (fd.valid()) {
            LockAsRunningSave(fd.get(), lock);  // nobody else can reach a file without a name
        }
    }
    // A file system without unnamed files refuses them with one of these.
    if (!fd.valid() && (!unnamed || errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
        removal.named(UnusedName([&](const std::string& name) {
            fd.reset(::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
            return fd.valid() && LockedUnderItsName(folder, name, fd, lock);
        }));
    }
    if (!fd.valid()) {
        const int error = errno;
        if (existing != nullptr && (error == EACCES || error == EPERM)) {
            return false;
        }
        throw CannotCreate(fileName, error);
    }
    // From here on any way out but the rename leaves no file behind.
    if (existing != nullptr) {
        const bool sameGroup = ::fchown(fd.get(), static_cast<uid_t>(-1), existing->st_gid) == 0;
        if (!sameGroup || ::fchmod(fd.get(), existing->st_mode & 07777) != 0) {
            return false;
        }
    }
    off_t offset = 0;
    for (std::string_view chunk = pieces(); !chunk.empty(); chunk = pieces()) {
        if (!WriteAll(fd.get(), chunk, offset)) {
            throw CannotCreate(fileName, errno);
        }
        // Sets the disk to work on this piece while the next is written, so that less is left
        // for the wait below.
        ::sync_file_range(fd.get(), offset, static_cast<off_t>(chunk.size()),
                          SYNC_FILE_RANGE_WRITE);
        offset += static_cast<off_t>(chunk.size());
    }
    if (::fdatasync(fd.get()) != 0) {
        throw CannotCreate(fileName, errno);
    }
    if (removal.name().empty()) {
        // Named only now, just before it takes the target's place.
        removal.named(UnusedName([&](const std::string& name) {
            return ::linkat(AT_FDCWD, ProcPath(fd.get()).c_str(), folder, name.c_str(),
                            AT_SYMLINK_FOLLOW) == 0;
        }));
        if (removal.name().empty()) {
            throw CannotCreate(fileName, errno);
        }
    }
    if (!fd.close() ||
        ::renameat(folder, removal.name().c_str(), folder, target.name.c_str()) != 0) {
        throw CannotCreate(fileName, errno);
    }
    removal.keep();
    return true;
}

}  // namespace

void AppendTextLine(std::string& out, std::string_view line) {
    AppendShiftJis(out, line);
    out += "\r\n";
}

void WriteShiftJisTextFile(std::string_view fileName, std::span<const std::string> lines) {
    LinePieces pieces(lines);
    WriteTextFileBytes(fileName, [&pieces] { return pieces.next(); });
}

void WriteTextFileBytes(std::string_view fileName, const TextPieces& pieces, NewFileKind kind) {
    const std::string name(fileName);
    const SaveTarget target = FindSaveTarget(name);
    if (target.error != 0) {
        throw CannotCreate(name, target.error);
    }
    RemoveLeftoverTemporaries(target.folder.get());
    const SizeSignalHeld sizeSignal;
    if (!target.exists) {
        ReplaceAtomically(name, target, pieces, nullptr, kind);
        return;
    }
    RefuseUnlessRegular(name, target.status);
    // Opened for writing first, so that a file the user may not write stays as it is, also
    // where a new one could replace it. Not blocking: a pipe put in the file's place meanwhile
    // must not hold the program.
    Descriptor fd(::openat(target.folder.get(), target.name.c_str(),
                           O_WRONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY));
    struct stat st {};
    if (!fd.valid() || ::fstat(fd.get(), &st) != 0) {
        throw CannotCreate(name, errno);
    }
    RefuseUnlessRegular(name, st);
    if (st.st_dev != target.status.st_dev || st.st_ino != target.status.st_ino) {
        throw CannotCreate(name, EINVAL);
    }
    if (MayReplace(fd.get(), st) && ReplaceAtomically(name, target, pieces, &st, kind)) {
        return;
    }
    WriteInPlace(name, fd.get(), st.st_size, pieces);
    if (!fd.close()) {
        throw CannotCreate(name, errno);
    }
}

}  // namespace qelm
