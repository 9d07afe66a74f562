#include "platform/LinuxFileSystem.h"
#include "platform/Descriptor.h"
#include "platform/FolderDescriptorCache.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/LocalClock.h"
#include "platform/LocalZone.h"
#include "platform/MountInfo.h"
#include "platform/OpenBeneath.h"

namespace qelm {

namespace {

constexpr unsigned EntryDetails = STATX_TYPE | STATX_MODE | STATX_SIZE | STATX_MTIME | STATX_INO |
                                  STATX_MNT_ID | STATX_BLOCKS | STATX_NLINK | STATX_BTIME |
                                  STATX_CTIME;

/// The stamp of the folder whose status is `st`: its birth time where the system gives it,
/// else its last change.
FolderStamp StampOf(const struct statx& st) {
    const auto nanoseconds = [](const statx_timestamp& t) {
        return t.tv_sec * std::int64_t{1000000000} + t.tv_nsec;
    };
    if ((st.stx_mask & STATX_BTIME) != 0) {
        return {FolderStamp::Kind::Birth, nanoseconds(st.stx_btime)};
    }
    if ((st.stx_mask & STATX_CTIME) != 0) {
        return {FolderStamp::Kind::Change, nanoseconds(st.stx_ctime)};
    }
    return {};
}

std::uint32_t AttributesOf(const struct statx& st, const char* name) {
    std::uint32_t bits = 0;
    if (S_ISDIR(st.stx_mode)) {
        bits |= Attribute::Directory;
    } else if (S_ISREG(st.stx_mode)) {
        bits |= Attribute::Archive;
    } else {
        bits |= Attribute::System;
    }
    if ((st.stx_mode & S_IWUSR) == 0) {
        bits |= Attribute::ReadOnly;
    }
    if (name[0] == '.') {
        bits |= Attribute::Hidden;
    }
    return bits;
}

/// The names of the entries of the folder at `location` on which something is mounted; none
/// when there are none.
const std::set<std::string>* MountNamesIn(const MountPoints& points, std::string_view location) {
    while (location.size() > 1 && location.back() == '/') {
        location.remove_suffix(1);
    }
    const auto found = points.find(location);
    return found != points.end() ? &found->second : nullptr;
}

/// An entry on which something is mounted, recorded without a look at it: a look would enter
/// the mounted file system, which may never answer. Its type is what the folder's own listing
/// tells (a folder where it tells none); a folder gets no location, so it is not listed. Its
/// size is 0 and its time the earliest a listing shows, 1980-01-01 00:00.
FolderEntry MountPointEntry(const char* name, unsigned char type) {
    FolderEntry entry;
    entry.name = name;
    entry.attributes = type == DT_DIR || type == DT_UNKNOWN ? Attribute::Directory
                       : type == DT_REG                     ? Attribute::Archive
                                                            : Attribute::System;
    if (name[0] == '.') {
        entry.attributes |= Attribute::Hidden;
    }
    return entry;
}

EntryKind KindOf(unsigned char type) {
    switch (type) {
        case DT_DIR:
            return EntryKind::Folder;
        case DT_REG:
            return EntryKind::File;
        case DT_LNK:
            return EntryKind::Link;
        case DT_UNKNOWN:
            return EntryKind::Unknown;
        default:
            return EntryKind::Other;
    }
}

/// Opens the folder `chosen` for reading; sets `error` and gives no descriptor when it cannot.
Descriptor OpenChosen(const ChosenFolder& chosen, int& error) {
    const std::string folder(chosen.folder);
    Descriptor fd(::open(folder.c_str(), FolderOpenFlags));
    if (fd.valid() && !chosen.entry.empty()) {
        const std::string entry(chosen.entry);
        fd.reset(::openat(fd.get(), entry.c_str(),
                          FolderOpenFlags | (chosen.followEntry ? 0 : O_NOFOLLOW)));
    }
    error = fd.valid() ? 0 : errno;
    return fd;
}

class LinuxOpenFolder : public OpenFolder {
  public:
    LinuxOpenFolder(std::string_view location, MountOf mount, std::shared_ptr<const ZoneRules> zone)
        : mount_(mount), zone_(std::move(zone)) {
        // Copied once: a location can be as long as a chain of folders is deep.
        prefix_.reserve(location.size() + 1);
        prefix_.append(location);
        if (prefix_.empty() || prefix_.back() != '/') {
            prefix_ += '/';
        }
    }

    ~LinuxOpenFolder() override {
        if (dir_ != nullptr) {
            ::closedir(dir_);
        }
    }

    /// Takes the opened folder `fd` and reads its names; those in `mountNames` are mount points.
    void read(Descriptor fd, const std::set<std::string>* mountNames) {
        dir_ = ::fdopendir(fd.get());
        if (dir_ == nullptr) {
            fail(ListingFault::CannotOpen, errno);
            return;
        }
        fd.release();
        for (;;) {
            errno = 0;
            const dirent* d = ::readdir(dir_);
            if (d == nullptr) {
                if (errno != 0) {
                    fail(ListingFault::ReadFailed, errno);
                }
                break;
            }
            const char* name = d->d_name;
            if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) {
                continue;
            }
            if (mountNames != nullptr && mountNames->contains(name)) {
                mountEntries_.push_back({static_cast<std::uint32_t>(starts_.size()), d->d_type});
            }
            starts_.push_back(static_cast<std::uint32_t>(names_.size()));
            names_.append(name).push_back('\0');
            types_.push_back(d->d_type);
        }
    }

    /// Calls `visit` with each entry's name and whether it is a folder, as the listing gives
    /// its kind; an entry it gives no kind is looked at, one gone meanwhile left out.
    void visitNames(const FileSystem::NameVisitor& visit) const {
        for (std::size_t i = 0; i < starts_.size(); ++i) {
            const char* name = names_.data() + starts_[i];
            bool isFolder = types_[i] == DT_DIR;
            if (types_[i] == DT_UNKNOWN) {
                struct stat st {};
                if (::fstatat(::dirfd(dir_), name, &st, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT) !=
                    0) {
                    entryFaults_.note(errno);
                    continue;
                }
                isFolder = S_ISDIR(st.st_mode);
            }
            visit(name, isFolder);
        }
    }

    /// Whether some entry may be a folder, as the listing gives their kinds.
    bool mayHoldFolders() const {
        return std::any_of(types_.begin(), types_.end(),
                           [](unsigned char type) { return type == DT_DIR || type == DT_UNKNOWN; });
    }

    /// The folder's descriptor, while it is open; -1 when it could not be opened.
    int descriptor() const { return dir_ != nullptr ? ::dirfd(dir_) : -1; }

    /// Calls `visit` with each entry's name and its kind as the listing gives it.
    void visitKinds(const FileSystem::KindVisitor& visit) const {
        for (std::size_t i = 0; i < starts_.size(); ++i) {
            visit(names_.data() + starts_[i], KindOf(types_[i]));
        }
    }

    void fail(ListingFault fault, int error) { outcome_ = {fault, error}; }

    std::size_t entryCount() const override { return starts_.size(); }

    std::optional<FolderEntry> entry(std::size_t index,
                                     std::string& locationBuffer) const override {
        const char* name = names_.data() + starts_.at(index);
        if (const std::optional<unsigned char> type = MountPointType(index)) {
            return MountPointEntry(name, *type);
        }
        struct statx st {};
        if (::statx(::dirfd(dir_), name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, EntryDetails,
                    &st) != 0) {
            entryFaults_.note(errno);
            return std::nullopt;  // gone since the folder was read, or not ours to see
        }
        FolderEntry entry;
        entry.name = name;
        entry.attributes = AttributesOf(st, name);
        entry.size = S_ISREG(st.stx_mode) || S_ISLNK(st.stx_mode)
                         ? static_cast<std::int64_t>(st.stx_size)
                         : 0;
        entry.lastWrite = zone_->localTimeOf(st.stx_mtime.tv_sec);
        entry.identity = {makedev(st.stx_dev_major, st.stx_dev_minor), st.stx_ino};
        entry.links = st.stx_nlink;
        if ((st.stx_mask & STATX_BLOCKS) != 0) {
            entry.allocated = static_cast<std::int64_t>(st.stx_blocks) * 512;
        }
        if (S_ISDIR(st.stx_mode)) {
            entry.stamp = StampOf(st);
            if (mount_.holds(st)) {
                locationBuffer.reserve(prefix_.size() + std::strlen(name));
                locationBuffer.assign(prefix_).append(name);
                entry.location = locationBuffer;
            }
        }
        return entry;
    }

    ListingOutcome outcome() const override { return entryFaults_.outcome(outcome_); }

    std::int64_t allocated() const override {
        struct statx st {};
        if (dir_ == nullptr || ::statx(::dirfd(dir_), "", AT_EMPTY_PATH, STATX_BLOCKS, &st) != 0 ||
            (st.stx_mask & STATX_BLOCKS) == 0) {
            return -1;
        }
        return static_cast<std::int64_t>(st.stx_blocks) * 512;
    }

  private:
    /// The type the listing gave entry `index` when it is a mount point; none otherwise.
    std::optional<unsigned char> MountPointType(std::size_t index) const {
        if (mountEntries_.empty()) {
            return std::nullopt;
        }
        const auto found =
            std::lower_bound(mountEntries_.begin(), mountEntries_.end(), index,
                             [](const MountEntry& e, std::size_t i) { return e.index < i; });
        return found != mountEntries_.end() && found->index == index
                   ? std::optional<unsigned char>(found->type)
                   : std::nullopt;
    }

    struct MountEntry {
        std::uint32_t index;  // in the order of the listing
        unsigned char type;   // as the listing gave it (DT_DIR, DT_REG, ...)
    };

    std::string prefix_;  // the folder's location and a "/": the start of its subfolders' locations
    MountOf mount_;
    std::shared_ptr<const ZoneRules> zone_;  // for the entries' times
    DIR* dir_ = nullptr;
    std::string names_;
    std::vector<std::uint32_t> starts_;
    std::vector<unsigned char> types_;      // each entry's kind as the listing gives it
    std::vector<MountEntry> mountEntries_;  // the mount points among the entries, by index
    ListingOutcome outcome_;
    mutable EntryFaults entryFaults_;
};

/// A regular file opened to read its contents from the start, read sequentially.
class LinuxContentFile : public ContentFile {
  public:
    LinuxContentFile(Descriptor fd, const ContentFacts& facts) : fd_(std::move(fd)), facts_(facts) {
        ::posix_fadvise(fd_.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
    }

    const ContentFacts& facts() const override { return facts_; }

    std::int64_t read(std::span<std::byte> buffer, int& error) override {
        for (;;) {
            const ssize_t got = ::read(fd_.get(), buffer.data(), buffer.size());
            if (got >= 0) {
                return got;
            }
            if (errno != EINTR) {
                error = errno;
                return -1;
            }
        }
    }

  private:
    Descriptor fd_;
    ContentFacts facts_;
};

/// A folder held open to read its files: each is opened relative to it, no link followed, and
/// looked at through the descriptor it was opened as.
class LinuxContentFolder : public ContentFolder {
  public:
    LinuxContentFolder(Descriptor fd, const MountOf& mount, std::shared_ptr<const ZoneRules> zone)
        : fd_(std::move(fd)), mount_(mount), zone_(std::move(zone)) {}

    std::unique_ptr<ContentFile> openFile(std::string_view name, ContentOpening& found,
                                          int& error) override {
        const std::string path(name);
        // Not blocking, so that a FIFO put in the file's place does not hold the reader; the
        // last access time is left alone where the user may (the owner, or with the right).
        constexpr int flags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
        Descriptor fd(::openat(fd_.get(), path.c_str(), flags | O_NOATIME));
        if (!fd.valid() && errno == EPERM) {
            fd.reset(::openat(fd_.get(), path.c_str(), flags));
        }
        if (!fd.valid()) {
            error = errno;
            found = error == ELOOP || error == ENOENT ? ContentOpening::Changed
                                                      : ContentOpening::Failed;
            return nullptr;
        }
        struct statx st {};
        if (::statx(fd.get(), "", AT_EMPTY_PATH,
                    STATX_TYPE | STATX_SIZE | STATX_MTIME | STATX_BLOCKS | STATX_MNT_ID,
                    &st) != 0) {
            error = errno;
            found = ContentOpening::Failed;
            return nullptr;
        }
        if (!S_ISREG(st.stx_mode) || !mount_.holds(st)) {
            error = 0;
            found = ContentOpening::Changed;
            return nullptr;
        }
        ContentFacts facts;
        facts.length = static_cast<std::int64_t>(st.stx_size);
        if ((st.stx_mask & STATX_BLOCKS) != 0) {
            facts.allocated = static_cast<std::int64_t>(st.stx_blocks) * 512;
        }
        facts.lastWrite = zone_->localTimeOf(st.stx_mtime.tv_sec);
        found = ContentOpening::Open;
        return std::make_unique<LinuxContentFile>(std::move(fd), facts);
    }

  private:
    Descriptor fd_;
    MountOf mount_;
    std::shared_ptr<const ZoneRules> zone_;
};

/// A drive whose root is held open while its folders are read, and the time zone in which
/// their entries' times are given. The system's mount points are read once, when it is opened:
/// they are recorded without a look, so that a file system that stopped answering, mounted
/// inside the drive, holds nothing up.
class LinuxDriveReader : public DriveReader {
  public:
    LinuxDriveReader(std::string_view root, OpenMethod method,
                     std::shared_ptr<const ZoneRules> zone)
        : root_(root),
          method_(method),
          zone_(std::move(zone)),
          rootFd_(::open(root_.c_str(), FolderOpenFlags)),
          mountPoints_(CurrentMountPoints()) {
        if (!rootFd_.valid() || !MountOfDescriptor(rootFd_.get(), mount_)) {
            error_ = errno;
            rootFd_.reset();
        }
    }

    std::unique_ptr<OpenFolder> openFolder(const FolderPlace& place) override {
        return open(place);
    }

    /// Opens the folder at `place` and reads its names.
    std::unique_ptr<LinuxOpenFolder> open(const FolderPlace& place) const {
        auto folder = std::make_unique<LinuxOpenFolder>(place.location, mount_, zone_);
        ListingFault fault = ListingFault::None;
        int error = 0;
        Descriptor fd = OpenPlace(place, fault, error);
        if (!fd.valid()) {
            folder->fail(fault, error);
            return folder;
        }
        folder->read(std::move(fd), MountNamesIn(mountPoints_, place.location));
        if (place.identity.known() && folder->mayHoldFolders()) {
            Descriptor held(::fcntl(folder->descriptor(), F_DUPFD_CLOEXEC, 0));
            if (held.valid()) {
                held_.keep(place.identity, std::move(held));
            }
        }
        return folder;
    }

    std::unique_ptr<ContentFolder> openContents(const FolderPlace& place, ContentOpening& found,
                                                int& error) override {
        ListingFault fault = ListingFault::None;
        Descriptor fd = OpenPlace(place, fault, error);
        if (!fd.valid()) {
            found =
                fault == ListingFault::Replaced ? ContentOpening::Changed : ContentOpening::Failed;
            return nullptr;
        }
        found = ContentOpening::Open;
        return std::make_unique<LinuxContentFolder>(std::move(fd), mount_, zone_);
    }

  private:
    /// How many folders the reader holds open for their subfolders to be opened in.
    static constexpr std::size_t FoldersHeld = 128;

    /// Opens the folder at `place` beneath the root, in its parent where the reader still holds
    /// that open, and checks that it is the folder `place` names; gives no descriptor, with
    /// `fault` and `error` set, when it is not or cannot.
    Descriptor OpenPlace(const FolderPlace& place, ListingFault& fault, int& error) const {
        fault = ListingFault::CannotOpen;
        if (!rootFd_.valid()) {
            error = error_;
            return Descriptor();
        }
        Descriptor fd;
        error = 0;
        const std::string_view location = place.location;
        std::shared_ptr<const Descriptor> parentHolder;
        const std::size_t nameStart = location.rfind('/') + 1;
        const std::string_view name = location.substr(nameStart);
        const int parent = nameStart == 0 || name.empty() || name == "." || name == ".."
                               ? -1
                               : heldParent(place, parentHolder);
        if (location == place.root) {
            // A descriptor of its own: a duplicate would share the reading position with the
            // root held open, so a second listing of the root would read nothing.
            fd.reset(::openat(rootFd_.get(), ".", FolderOpenFlags));
            error = errno;
        } else if (parent >= 0) {
            // In the parent held open: one name for the system to look up, however deep.
            fd = OpenBeneath(parent, name, method_, mount_, error);
        } else {
            const std::string_view prefix = std::string_view(root_).substr(
                0, root_.ends_with('/') ? root_.size() - 1 : root_.size());
            if (!location.starts_with(prefix) || location.size() <= prefix.size() + 1 ||
                location[prefix.size()] != '/') {
                error = ENOENT;
                return Descriptor();
            }
            fd = OpenBeneath(rootFd_.get(), location.substr(prefix.size() + 1), method_, mount_,
                             error);
        }
        if (!fd.valid()) {
            return fd;
        }
        if (place.identity.known()) {
            struct stat st {};
            if (::fstat(fd.get(), &st) != 0) {
                error = errno;
                return Descriptor();
            }
            if (FolderIdentity{st.st_dev, st.st_ino} != place.identity) {
                fault = ListingFault::Replaced;
                error = 0;
                return Descriptor();
            }
        }
        if (place.stamp.known()) {
            struct statx st {};
            if (::statx(fd.get(), "", AT_EMPTY_PATH, STATX_BTIME | STATX_CTIME, &st) != 0) {
                error = errno;
                return Descriptor();
            }
            if (StampOf(st) != place.stamp) {
                fault = ListingFault::Replaced;
                error = 0;
                return Descriptor();
            }
        }
        fault = ListingFault::None;
        return fd;
    }

    /// The descriptor of the parent of the folder at `place` where the reader still holds it
    /// open (the root always); -1 otherwise. `holder` keeps it open meanwhile.
    int heldParent(const FolderPlace& place, std::shared_ptr<const Descriptor>& holder) const {
        if (!place.parent) {
            return -1;
        }
        if (!place.parent->known()) {
            return rootFd_.get();
        }
        holder = held_.find(*place.parent);
        return holder ? holder->get() : -1;
    }

    const std::string root_;
    const OpenMethod method_;
    const std::shared_ptr<const ZoneRules> zone_;
    Descriptor rootFd_;
    const MountPoints mountPoints_;
    MountOf mount_;
    int error_ = 0;
    mutable FolderDescriptorCache held_{FoldersHeld};
};

}  // namespace

std::unique_ptr<OpenFolder> LinuxFileSystem::openFolder(const FolderPlace& place) {
    return LinuxDriveReader(place.root, method_, CurrentLocalZone()).openFolder(place);
}

ListingOutcome LinuxFileSystem::listNames(const FolderPlace& place, const NameVisitor& visit) {
    const std::unique_ptr<LinuxOpenFolder> folder =
        LinuxDriveReader(place.root, method_, CurrentLocalZone()).open(place);
    folder->visitNames(visit);
    return folder->outcome();
}

ListingOutcome LinuxFileSystem::listKinds(const ChosenFolder& chosen, const KindVisitor& visit) {
    LinuxOpenFolder folder(chosen.folder, MountOf{}, nullptr);
    int error = 0;
    Descriptor fd = OpenChosen(chosen, error);
    if (!fd.valid()) {
        folder.fail(ListingFault::CannotOpen, error);
        return folder.outcome();
    }
    folder.read(std::move(fd), nullptr);
    folder.visitKinds(visit);
    return folder.outcome();
}

std::unique_ptr<DriveReader> LinuxFileSystem::openDrive(std::string_view root) {
    // The zone is read again for each drive opened, so that a scan follows a changed zone.
    return std::make_unique<LinuxDriveReader>(root, method_, LoadLocalZone());
}

}  // namespace qelm
