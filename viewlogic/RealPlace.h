#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "engine/FileTable.h"
#include "engine/FolderTable.h"
#include "platform/FileSystem.h"

// Where a folder or file that the windows show really is. The tables hold upper-cased,
// Windows-form paths that no shell or file manager can use; the folder table keeps each
// folder's native location, and the real name of a file is read back from its folder when it
// is asked for, so that the tables spend no memory on it.

namespace qelm {

/// A listed folder of the scanned drive, copied out of the tables: where the file system finds
/// it, and which folder the scan saw there (its identity and its stamp).
struct FolderOnDisk {
    std::string root;      // the drive's root location
    std::string location;  // the folder's own location; empty when it was not listed
    FolderIdentity identity;
    FolderStamp stamp;
};

/// Folder record `record` as its listing found it.
FolderOnDisk FolderOnDiskOf(const FolderTable& folders, std::size_t record);

/// `folder` and `name` joined by one "/".
std::string JoinedPath(std::string_view folder, std::string_view name);

/// How many file records of a folder, from `firstRecord` up to `record` (not included), have
/// the `FileName` of `record`. A folder's records of equal `FileName` lie side by side in the
/// order its listing returned the files, so this is the file's place among the folder's files
/// whose names upper-case alike.
std::uint32_t SameNameRank(const FileTable& files, std::size_t firstRecord, std::size_t record);

/// A folder or file that a window shows, as the tables place it on disk, copied out of them so
/// that it holds while a later scan rebuilds them.
struct PlaceOnDisk {
    FolderOnDisk folder;     // the folder itself, or the folder that holds the entry
    std::string tableName;   // the entry's name as the tables hold it; empty: the folder itself
    std::uint32_t rank = 0;  // its place among the folder's entries whose names upper-case alike
    bool isFolder = false;   // whether the entry is a subfolder
};

/// The place of the file `tableName` at `rank` (see SameNameRank) of `folder`.
PlaceOnDisk FilePlace(FolderOnDisk folder, std::string_view tableName, std::uint32_t rank);

/// The place of the folder of tree node `record`, whose parent node is folder record
/// `parentRecord` and whose parent's child nodes are the folder records `siblings` in their
/// order, `record` among them (no siblings for the drive root). A folder that was not listed,
/// because a file system is mounted on it, is placed by its name in its parent.
PlaceOnDisk FolderNodePlace(const FolderTable& folders, std::size_t record,
                            std::size_t parentRecord, std::span<const std::size_t> siblings);

/// The real path of `place`, with the entry's own name read back from its folder; none when
/// the folder holds no such entry any more (the entry at the place's rank among those whose
/// names upper-case to its table name, in the order the folder lists them now).
std::optional<std::string> RealPath(FileSystem& fileSystem, const PlaceOnDisk& place);

}  // namespace qelm
