#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/LocalTime.h"

namespace qelm {

/// What a move to the trash came to.
struct TrashResult {
    bool moved = false;
    /// The trash chosen for the entry (the absolute path of the folder that holds files/ and
    /// info/); empty where none could be found.
    std::string trashFolder;
    /// The name the entry took in the trash's files/ (its record is info/NAME.trashinfo).
    std::string takenName;
    int error = 0;       // the system's error number of a failure
    std::string reason;  // the failure's text for the user (UTF-8)
    /// Whether the failure is that no trash can be used on the entry's file system (a
    /// read-only drive, a trash that cannot be made or is refused, a trash on another file
    /// system), so that deleting is the way left.
    bool noTrash = false;
};

/// A trash folder of the current user.
struct TrashPlace {
    std::string folder;  // its absolute path; it holds files/ and info/
    bool home = false;   // the home trash, rather than one in the top folder of a mount
};

/// What the entries in a trash's files/ take.
struct TrashSize {
    std::uint64_t lengths = 0;    // the lengths of the files and links
    std::uint64_t allocated = 0;  // the blocks of every entry, folders too (st_blocks × 512)
    bool complete = true;         // false when some entry could not be read
};

/// An entry that could not be removed, with the reason.
struct TrashFailure {
    std::string path;  // its absolute path
    int error = 0;
    std::string reason;  // the text for the user (UTF-8)
};

/// The user's trash cans (the freedesktop trash). Every call may wait on the file system, so
/// none belongs on the window thread.
class Trash {
  public:
    virtual ~Trash() = default;

    /// Moves the entry `name` (one name) of the folder held open as `parentFd`, whose absolute
    /// path is `parentPath`, into the trash of its file system by renaming it: it is never
    /// copied, so where that trash is on another file system the move fails.
    virtual TrashResult moveToTrash(int parentFd, std::string_view parentPath,
                                    std::string_view name) const = 0;

    /// The current user's trash folders that exist on the drive mounted at `drive`: those in
    /// its top folder and the home trash when it lies on that file system.
    virtual std::vector<TrashPlace> trashesOn(std::string_view drive) const = 0;

    /// What the entries in the trash's files/ take, counting a file of several names once.
    virtual TrashSize sizeOf(const TrashPlace& trash) const = 0;

    /// Removes every entry of the trash's files/ and info/; an entry that cannot be removed
    /// is listed, its record in info/ kept, and the rest goes on.
    virtual std::vector<TrashFailure> empty(const TrashPlace& trash) const = 0;
};

/// `path` as a trash record writes it: bytes that are letters, digits, "/" or one of
/// "-_.!~*'()" stand as they are, every other byte (of any encoding) as "%XX" in upper case.
std::string PercentEncodedPath(std::string_view path);

/// The text of a trash record (info/NAME.trashinfo) for an entry that stood at `path`
/// (absolute in the home trash, relative to the top folder in a top-folder trash) and was
/// moved at the local time `deleted`.
std::string TrashInfoText(std::string_view path, const LocalTime& deleted);

/// The `attempt`th name (1, 2, ...) to try in a trash for an entry named `name`: the name
/// itself, then "NAME.2", "NAME.3", ...; a long name is cut at the start of a character so that
/// its record's name "NAME.trashinfo" still fits a file system's 255 bytes.
std::string TrashNameToTry(std::string_view name, int attempt);

}  // namespace qelm
