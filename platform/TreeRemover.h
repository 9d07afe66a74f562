#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/FileSystem.h"

namespace qelm {

/// A folder to remove with what a scan found in it: its name in its parent (the file system's
/// own bytes), its identity as the scan saw it, and the names of its files and folders.
struct RemovalFolder {
    std::string name;
    FolderIdentity identity;
    std::vector<std::string> files;
    std::vector<RemovalFolder> folders;
};

/// Files and folders of one folder to remove: the folder's absolute location beneath the
/// drive's root (the root itself included) and its identity, unknown for the root.
struct RemovalTarget {
    std::string parentLocation;
    FolderIdentity parentIdentity;
    std::vector<std::string> files;
    std::vector<RemovalFolder> folders;
    /// What its files and folders count, as the scan counted them: to tell the user.
    long double bytes = 0;
};

/// An entry that could not be removed: its absolute path (raw bytes), the system's error
/// number and its text in the user's language.
struct RemovalFailure {
    std::string path;
    int error = 0;
    std::string reason;

    bool operator==(const RemovalFailure&) const = default;
};

/// What a removal did.
struct RemovalReport {
    std::int64_t filesRemoved = 0;
    std::int64_t foldersRemoved = 0;
    std::vector<RemovalFailure> failures;
    /// Folders left in place (absolute paths, raw bytes) because they hold entries the scan did
    /// not record, or are no longer the folders it recorded.
    std::vector<std::string> changedFolders;
    bool stopped = false;
};

/// The path of the entry `name` of the folder at `folder`.
std::string PathIn(std::string_view folder, std::string_view name);

/// The failure of the entry at `path` for the system's error `error`, with its text.
RemovalFailure FailureAt(std::string path, int error);

/// The message for a folder of `changedFolders`.
std::string ChangedFolderMessage(std::string_view path);

/// How far a removal has gone, read by another thread while it runs, and its stop.
class RemovalProgress {
  public:
    virtual ~RemovalProgress() = default;

    std::atomic<std::int64_t> filesRemoved{0};
    std::atomic<std::int64_t> foldersRemoved{0};
    /// Set by any thread: the removal ends before its next entry.
    std::atomic<bool> stop{false};

    /// Called on the removing thread just before the entry `name` of the folder at
    /// `folderPath` is removed or opened; nothing here. Whatever happens on the disk meanwhile
    /// is what the removal must stand against.
    virtual void beforeEntry(std::string_view folderPath, std::string_view name) {
        (void)folderPath;
        (void)name;
    }
};

/// Removes what `targets` name on the drive whose root folder is `root`, and nothing else.
/// Each target's folder is opened beneath the root as a scan opens it (no link followed, no
/// mount crossed) and must be the folder recorded; its files are unlinked by name, its
/// folders opened by name without following a link, checked to be the folders recorded, and
/// emptied of what was recorded in them, deepest first, every step relative to a descriptor
/// held, so that a folder swapped for a link or for another folder meanwhile removes nothing
/// outside it. A folder still holding anything is left in place: among the changed folders
/// when it holds what the scan did not record, else for the failures listed. A failure on
/// one entry is listed and the rest goes on. Trees of any depth are walked with a bounded
/// stack and a bounded number of descriptors.
RemovalReport RemoveRecorded(std::string_view root, const std::vector<RemovalTarget>& targets,
                             RemovalProgress& progress);

/// The deepest folders of a removal whose descriptors it holds open; of the folders above them,
/// one in so many (at most so many) stays open too, and the others are opened again from the
/// nearest one held, by their recorded names and identities, when the walk comes back to them.
inline constexpr std::size_t HeldFolderDescriptors = 256;

}  // namespace qelm
