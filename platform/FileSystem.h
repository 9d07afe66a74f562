#pragma once

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/LocalTime.h"

namespace qelm {

/// Attribute bits of a folder entry.
namespace Attribute {
inline constexpr std::uint32_t ReadOnly = 1;
inline constexpr std::uint32_t Hidden = 2;
inline constexpr std::uint32_t System = 4;
inline constexpr std::uint32_t VolumeLabel = 8;
inline constexpr std::uint32_t Directory = 16;
inline constexpr std::uint32_t Archive = 32;
}  // namespace Attribute

/// Which folder a listing of the parent saw (device and inode numbers). A folder is only
/// listed when the folder opened later is still that one; the drive's root has none.
struct FolderIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;

    bool known() const { return device != 0 || inode != 0; }
    bool operator==(const FolderIdentity&) const = default;
};

/// When a folder was made, as far as the file system tells: its birth time where the system
/// gives one, else the last change of its status, which also moves whenever an entry is added
/// to it or taken from it. Beside its identity it tells a folder removed and made again under
/// the same inode number; where only the change is known, a folder changed since counts as
/// another one too.
struct FolderStamp {
    enum class Kind : std::uint8_t { Unknown, Birth, Change };
    Kind kind = Kind::Unknown;
    std::int64_t nanoseconds = 0;  // since 1970 UTC

    bool known() const { return kind != Kind::Unknown; }
    bool operator==(const FolderStamp&) const = default;
};

/// One entry of a folder as the file system returns it. The views live until the next entry
/// is read into the same location buffer, or the folder is closed.
struct FolderEntry {
    std::string_view name;  // the file system's own bytes
    std::uint32_t attributes = 0;
    std::int64_t size = 0;
    LocalTime lastWrite;
    /// For a folder: where its own entries are listed from; empty when it must not be listed
    /// (another file system, or another mount of this one, is mounted on it).
    std::string_view location;
    FolderIdentity identity;      // the device and inode numbers, of a folder and of a file
    std::int64_t allocated = -1;  // the bytes it takes on the disk; -1 when not known
    std::uint32_t links = 1;      // the number of its names
    FolderStamp stamp = {};       // of a folder, where the file system tells it
    /// A folder a saved scan tells was left out by a pattern: recorded, not listed.
    bool excluded = false;
};

/// Why a folder could not be read whole.
enum class ListingFault : std::uint8_t {
    None,
    CannotOpen,         // missing, no permission, a link, beyond a mount, ...
    Replaced,           // not the folder its parent's listing saw
    ReadFailed,         // reading its entries failed part way
    DetailsUnreadable,  // the details of some of its entries could not be read; they are left out
};

/// How reading a folder went: whole, or not, with the system's error number where there is one.
struct ListingOutcome {
    ListingFault fault = ListingFault::None;
    int error = 0;

    bool operator==(const ListingOutcome&) const = default;
};

/// The first failure to read an entry's details in one open folder, for its outcome. Safe to
/// note from several threads at once.
class EntryFaults {
  public:
    /// Notes that an entry's details could not be read, for the reason `error`. An entry gone
    /// since its folder was read (ENOENT) is no fault: it is simply not there any more.
    void note(int error) {
        int none = 0;
        if (error != ENOENT) {
            first_.compare_exchange_strong(none, error);
        }
    }

    /// The outcome of a folder that was read as `read` says, with the entries noted.
    ListingOutcome outcome(const ListingOutcome& read) const {
        const int error = first_.load();
        return read.fault != ListingFault::None || error == 0
                   ? read
                   : ListingOutcome{ListingFault::DetailsUnreadable, error};
    }

  private:
    std::atomic<int> first_{0};
};

/// The kind of a folder's entry as the folder's own listing tells it, without a look at the
/// entry; Unknown where the file system does not tell it there.
enum class EntryKind : std::uint8_t { Folder, File, Link, Other, Unknown };

/// A folder the user chose to look into, anywhere: the folder at the absolute path `folder`,
/// whose links are followed as the user gave them, or its entry `entry` when that is not empty,
/// which is followed where it is a link only when `followEntry` says the user meant a link.
struct ChosenFolder {
    std::string_view folder;
    std::string_view entry;
    bool followEntry = false;
};

/// Where a folder of a drive is: the drive's root folder, the folder's own location (the root's
/// location for the root) and its identity as the parent's listing saw it; where its stamp
/// is given too, the folder opened must have that stamp as well.
struct FolderPlace {
    std::string_view root;
    std::string_view location;
    FolderIdentity identity;
    FolderStamp stamp = {};
    /// Where a scan lists the folder: the identity of its parent as the parent's own parent's
    /// listing saw it (unknown for the drive's root). A drive reader that still holds that
    /// parent open opens the folder in it by its name, the end of its location, alone.
    std::optional<FolderIdentity> parent = {};
};

/// A folder opened for reading: its entry names as read, the details of each on request. The
/// details of different entries may be asked for from several threads at once.
class OpenFolder {
  public:
    virtual ~OpenFolder() = default;

    /// The number of entries, "." and ".." not counted, in the order the file system returned
    /// them.
    virtual std::size_t entryCount() const = 0;

    /// The details of entry `index`; none when it vanished since the folder was read or its
    /// details cannot be read, which outcome() then tells. A folder's location is built in
    /// `locationBuffer`.
    virtual std::optional<FolderEntry> entry(std::size_t index,
                                             std::string& locationBuffer) const = 0;

    /// Whether the folder was opened and its names and their details read whole. What was read
    /// is listed all the same. Asked once every entry wanted has been read.
    virtual ListingOutcome outcome() const = 0;

    /// The bytes the folder itself takes on the disk; -1 when not known. Its parent's listing
    /// tells it for every other folder: the scan asks only where there is none, at the root.
    virtual std::int64_t allocated() const { return -1; }

    /// Whether the folder holds entries it does not give, as a saved scan tells of the entries
    /// the program that saved it excluded by their names.
    virtual bool namesLeftOut() const { return false; }
};

/// How opening a recorded folder or file to read its contents went: open; not what the scan
/// recorded (another folder, a link, no regular file, on another mount); or it could not be
/// opened at all, with the system's error number.
enum class ContentOpening : std::uint8_t { Open, Changed, Failed };

/// What a file opened to read its contents is now.
struct ContentFacts {
    std::int64_t length = 0;
    std::int64_t allocated = -1;  // the bytes it takes on the disk; -1 when not known
    LocalTime lastWrite;          // in the drive's zone, as its listings give times
};

/// A regular file opened to read what it holds, from its start to its end.
class ContentFile {
  public:
    virtual ~ContentFile() = default;

    /// What the file was when it was opened.
    virtual const ContentFacts& facts() const = 0;

    /// Reads the next bytes into `buffer`: how many were read, 0 at the end; -1 with `error`
    /// set when reading fails.
    virtual std::int64_t read(std::span<std::byte> buffer, int& error) = 0;
};

/// A folder of a drive opened to read the contents of its files.
class ContentFolder {
  public:
    virtual ~ContentFolder() = default;

    /// Opens its regular file `name` (the file system's own bytes) for reading, no link
    /// followed, no mount crossed; none with `found` Changed when it is no longer a regular
    /// file of this folder, or Failed with `error` set.
    virtual std::unique_ptr<ContentFile> openFile(std::string_view name, ContentOpening& found,
                                                  int& error) = 0;
};

/// The folders of one drive, opened for reading many of them, as a scan does. Safe to use from
/// several threads at once.
class DriveReader {
  public:
    virtual ~DriveReader() = default;

    /// Opens the folder at `place`, a place on this drive (see FileSystem::openFolder).
    virtual std::unique_ptr<OpenFolder> openFolder(const FolderPlace& place) = 0;

    /// Opens the folder at `place` to read its files' contents, as openFolder opens it to read
    /// its entries; none with `found` Changed when it is not the folder `place` names, or
    /// Failed with `error` set. This one reads no contents (ENOTSUP).
    virtual std::unique_ptr<ContentFolder> openContents(const FolderPlace& place,
                                                        ContentOpening& found, int& error);
};

/// Read-only access to folder listings. Safe to use from several threads at once.
class FileSystem {
  public:
    using Visitor = std::function<void(const FolderEntry&)>;
    using NameVisitor = std::function<void(std::string_view name, bool isFolder)>;
    using KindVisitor = std::function<void(std::string_view name, EntryKind kind)>;

    virtual ~FileSystem() = default;

    /// Opens the folder at `place` for reading. A folder that cannot be opened, or is not the
    /// one the parent's listing saw, is an open folder without entries whose outcome says why.
    virtual std::unique_ptr<OpenFolder> openFolder(const FolderPlace& place) = 0;

    /// Opens the drive whose root folder is `root` for reading many of its folders; what the
    /// drive needs for that (its root, held open) is kept until the reader is released. This
    /// one opens each folder through openFolder.
    virtual std::unique_ptr<DriveReader> openDrive(std::string_view root);

    /// Calls `visit` for each entry of the folder at `place`, in the order the file system
    /// returns them, and tells how reading it went.
    ListingOutcome listFolder(const FolderPlace& place, const Visitor& visit);

    /// Calls `visit` with the name of each entry of the folder at `place` (volume labels left
    /// out) and whether it is a folder, in the order the file system returns them, and tells
    /// how reading it went. Where the folder's own listing tells each entry's kind, no entry is
    /// looked at. This one takes the kind from each entry's details.
    virtual ListingOutcome listNames(const FolderPlace& place, const NameVisitor& visit);

    /// Calls `visit` with the name and kind of each entry of the folder `chosen` (volume labels
    /// left out), in the order the file system returns them, and tells how reading it went
    /// (CannotOpen with ENOTDIR: it is no folder). No entry is looked at where the folder's own
    /// listing tells the kinds. This one lists the folder as a drive's root and takes the kinds
    /// from the entries' details.
    virtual ListingOutcome listKinds(const ChosenFolder& chosen, const KindVisitor& visit);
};

}  // namespace qelm
