#include "platform/TextFileWriter.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <random>
#include <vector>

#include "platform/Failure.h"
#include "platform/ShiftJis.h"
#include "platform/SystemError.h"

namespace qelm {

namespace {

/// The failure of a write to `fileName`, with the system's reason for error number `error`.
Failure CannotCreate(const std::string& fileName, int error) {
    return Failure("ﾌｧｲﾙ " + fileName + " を作成できません\n" + SystemErrorText(error));
}

/// An open file descriptor, closed at the end of its life unless closed before.
class Descriptor {
  public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }

    /// Closes the descriptor; false (errno set) when the close reports an error, as a network
    /// file system may for a write it delayed.
    bool close() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

  private:
    int fd_;
};

/// Removes the file `path` at the end of its life unless kept: a temporary file that no
/// failure may leave behind.
class RemovedUnlessKept {
  public:
    explicit RemovedUnlessKept(const std::string& path) : path_(path) {}
    ~RemovedUnlessKept() {
        if (!kept_) {
            ::unlink(path_.c_str());
        }
    }
    RemovedUnlessKept(const RemovedUnlessKept&) = delete;
    RemovedUnlessKept& operator=(const RemovedUnlessKept&) = delete;

    /// Leaves the file where it is (it took another's place).
    void keep() { kept_ = true; }

  private:
    const std::string& path_;
    bool kept_ = false;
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

/// The folder that holds `fileName`, as a path to open.
std::string FolderOf(const std::string& fileName) {
    const std::size_t slash = fileName.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : fileName.substr(0, slash);
}

/// Whether the system's protection of links (fs.protected_symlinks) lets a link with the
/// status `link` in the folder of `fileName` be followed: outside a sticky folder that anyone
/// may write always, inside one only when the link belongs to this user or to the folder's
/// owner. The kernel's own setting is not asked: it may be off, and the rule holds anyway.
bool MayFollowLink(const std::string& fileName, const struct stat& link) {
    struct stat folder {};
    if (::stat(FolderOf(fileName).c_str(), &folder) != 0) {
        return false;
    }
    const bool shared = (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
    return !shared || link.st_uid == ::geteuid() || link.st_uid == folder.st_uid;
}

/// Whether a file that replaced `existing` could be made to keep everything of it: the same
/// owner, no other names (hard links) and no extended attributes (access lists among them).
bool MayReplace(const std::string& fileName, const struct stat& existing) {
    if (existing.st_uid != ::geteuid() || existing.st_nlink != 1) {
        return false;
    }
    const ssize_t attributes = ::llistxattr(fileName.c_str(), nullptr, 0);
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

/// Writes the bytes of `pieces` into `fileName` itself (WriteInPlace), opened with `flags`. It
/// must be a regular file (a folder, a device or a pipe is refused) and, where `expected` is
/// given, still the one that status describes.
void WriteIntoFile(const std::string& fileName, int flags, const struct stat* expected,
                   const TextPieces& pieces) {
    // Not blocking: a pipe put in the file's place must not hold the program.
    Descriptor fd(::open(fileName.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK | flags, 0666));
    struct stat st {};
    if (!fd.valid() || ::fstat(fd.get(), &st) != 0) {
        throw CannotCreate(fileName, errno);
    }
    RefuseUnlessRegular(fileName, st);
    if (expected != nullptr && (st.st_dev != expected->st_dev || st.st_ino != expected->st_ino)) {
        throw CannotCreate(fileName, EINVAL);
    }
    WriteInPlace(fileName, fd.get(), st.st_size, pieces);
    if (!fd.close()) {
        throw CannotCreate(fileName, errno);
    }
}

/// Writes the bytes of `pieces` to a new file beside `fileName` and renames it over `fileName`
/// when it is complete, so that a failure leaves whatever was there. The new file gets the
/// permission bits and group of `existing` where one is given; false (nothing written, no
/// piece asked for, nothing left behind) where the folder takes no new file or that group
/// cannot be given, so that the caller writes into the existing file instead.
bool ReplaceAtomically(const std::string& fileName, const TextPieces& pieces,
                       const struct stat* existing) {
    const std::string folder = FolderOf(fileName);
    std::random_device random;
    std::string temporary;
    int opened = -1;
    for (int attempt = 0; attempt < 100 && opened < 0; ++attempt) {
        temporary = folder + "/.qelm-" + std::to_string(random()) + ".tmp";
        opened = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (opened < 0 && errno != EEXIST) {
            break;
        }
    }
    Descriptor fd(opened);
    if (!fd.valid()) {
        const int error = errno;
        if (existing != nullptr && (error == EACCES || error == EPERM)) {
            return false;
        }
        throw CannotCreate(fileName, error);
    }
    // From here on any way out but the rename leaves no file behind.
    RemovedUnlessKept removal(temporary);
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
    if (::fdatasync(fd.get()) != 0 || !fd.close() ||
        ::rename(temporary.c_str(), fileName.c_str()) != 0) {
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

void WriteTextFileBytes(std::string_view fileName, const TextPieces& pieces) {
    const std::string name(fileName);
    struct stat st {};
    if (::lstat(name.c_str(), &st) != 0) {
        if (errno != ENOENT) {
            throw CannotCreate(name, errno);
        }
        ReplaceAtomically(name, pieces, nullptr);
        return;
    }
    if (S_ISLNK(st.st_mode)) {
        if (!MayFollowLink(name, st)) {
            throw CannotCreate(name, EACCES);
        }
        WriteIntoFile(name, O_CREAT, nullptr, pieces);
        return;
    }
    RefuseUnlessRegular(name, st);
    // A file the user may not write stays as it is, also where a new one could replace it.
    if (::faccessat(AT_FDCWD, name.c_str(), W_OK, AT_EACCESS) != 0) {
        throw CannotCreate(name, errno);
    }
    if (MayReplace(name, st) && ReplaceAtomically(name, pieces, &st)) {
        return;
    }
    WriteIntoFile(name, O_NOFOLLOW, &st, pieces);
}

}  // namespace qelm
