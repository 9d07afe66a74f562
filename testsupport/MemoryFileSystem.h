#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/FileSystem.h"

namespace qelm {

/// A file system held in memory, which returns every folder's entries in the order they were
/// added. Locations are texts such as "/", "/WINDOWS" or "/WINDOWS/SYSTEM"; each folder's
/// location has an identity of its own. Safe to list from several threads at once; build it
/// before.
class MemoryFileSystem : public FileSystem {
  public:
    struct Entry {
        std::string name;
        std::uint32_t attributes = Attribute::Archive;
        std::int64_t size = 0;
        LocalTime lastWrite;
        std::string location;         // folders only
        std::int64_t allocated = -1;  // the bytes on the disk; -1: the size rounded up to 4 KiB
        std::uint32_t links = 1;
        FolderIdentity fileId{};  // a file's device and inode; none: one of its own
        int detailsError = 0;     // why its details cannot be read; 0: they can
    };

    /// Adds a subfolder to `parent` and returns its location.
    std::string addFolder(std::string_view parent, std::string_view name,
                          std::uint32_t attributes = Attribute::Directory,
                          LocalTime lastWrite = {});

    /// Adds a file to `parent`.
    void addFile(std::string_view parent, std::string_view name, std::int64_t size,
                 std::uint32_t attributes = Attribute::Archive, LocalTime lastWrite = {});

    /// Adds any entry as it stands (a volume label, a folder with a chosen location).
    void addEntry(std::string_view parent, Entry entry);

    /// The folder at `location` reads as `outcome` says: its first `entriesRead` entries, and
    /// none when it cannot be opened.
    void setFault(std::string_view location, ListingOutcome outcome, std::size_t entriesRead = 0);

    /// The folder at `location` tells that it takes `bytes` on the disk itself (its parent's
    /// entry for it tells its own `allocated`); none tells it unless set.
    void setFolderAllocated(std::string_view location, std::int64_t bytes);

    /// Every file and folder reports that it takes no space on the disk, as some network and
    /// FUSE file systems report it.
    void reportNoBlocks() { noBlocks_ = true; }

    /// The details of the entry `name` of the folder `parent` cannot be read, for the reason
    /// `error` (ENOENT: it is gone since the folder was read).
    void setEntryFault(std::string_view parent, std::string_view name, int error);

    /// Gives the folder at `location` another identity than its parent's listing reports, as
    /// when a folder was replaced between the two.
    void replaceFolder(std::string_view location);

    /// The folder at `location` is removed and made again under the same inode number: its
    /// identity stays, its stamp (a birth time, as every folder here has one) is new.
    void remakeFolder(std::string_view location);

    std::unique_ptr<OpenFolder> openFolder(const FolderPlace& place) override;

    /// How many times each location was opened.
    int timesListed(std::string_view location) const;

    /// The parent that the last opening of `location` was given (see FolderPlace::parent); none
    /// where none was given or it was not opened.
    std::optional<FolderIdentity> parentGiven(std::string_view location) const;

    /// The identity of the folder at `location` as its parent's listing gives it; unknown for
    /// one that was not added.
    FolderIdentity identityAt(std::string_view location) const;

    /// Called with the location of every folder opened, on the thread that opens it, before it
    /// is read: tests hold or slow a listing here.
    std::function<void(std::string_view location)> onOpen;

  private:
    struct Fault {
        ListingOutcome outcome;
        std::size_t entriesRead = 0;
    };

    FolderIdentity identityOf(const std::string& location);
    FolderStamp stampOf(std::string_view location) const;

    std::map<std::string, std::vector<Entry>, std::less<>> folders_;
    std::map<std::string, FolderIdentity, std::less<>> identities_;
    std::map<std::string, FolderIdentity, std::less<>> replaced_;
    std::map<std::string, FolderStamp, std::less<>> remade_;
    std::map<std::string, Fault, std::less<>> faults_;
    std::map<std::string, std::int64_t, std::less<>> folderAllocated_;
    bool noBlocks_ = false;
    // A new lock for a moved file system: only a built one is listed from several threads.
    struct Lock {
        Lock() = default;
        Lock(Lock&&) noexcept {}
        Lock& operator=(Lock&&) noexcept { return *this; }
        std::mutex mutex;
    };
    mutable Lock listedLock_;
    std::map<std::string, int, std::less<>> listed_;
    std::map<std::string, std::optional<FolderIdentity>, std::less<>> parentsGiven_;
};

}  // namespace qelm
