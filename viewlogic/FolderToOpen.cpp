#include "viewlogic/FolderToOpen.h"

#include <cerrno>

#include "platform/Failure.h"
#include "platform/SystemError.h"
#include "viewlogic/VisiblePath.h"

namespace qelm {

namespace {

/// The failure for the folder at `path` that is not the one the scan listed any more.
Failure NoLongerScanned(std::string_view path) {
    return Failure("フォルダー " + VisiblePath(path) +
                   " はスキャンしたときのフォルダーではなくなりました");
}

std::string WithTrailingSlash(std::string path) {
    if (!path.ends_with('/')) {
        path += '/';
    }
    return path;
}

}  // namespace

std::string FolderToOpen(FileSystem& fileSystem, const PlaceOnDisk& place) {
    const FolderOnDisk& folder = place.folder;
    if (place.isFolder && !place.tableName.empty()) {
        // Not listed: the parent's listing finds it by its name, as a folder.
        const std::optional<std::string> path = RealPath(fileSystem, place);
        if (!path) {
            throw NoLongerScanned(JoinedPath(folder.location, place.tableName));
        }
        return WithTrailingSlash(*path);
    }
    if (folder.location.empty()) {
        throw NoLongerScanned(folder.root);
    }
    const ListingOutcome outcome =
        fileSystem.openFolder({folder.root, folder.location, folder.identity, folder.stamp})
            ->outcome();
    if (outcome.fault == ListingFault::Replaced) {
        throw NoLongerScanned(folder.location);
    }
    if (outcome.fault != ListingFault::CannotOpen) {
        return WithTrailingSlash(folder.location);  // opened, and the folder that was scanned
    }
    // Gone, or another thing in its place: a file, a link, a mount.
    const int error = outcome.error;
    if (error == ENOENT || error == ENOTDIR || error == ELOOP || error == EXDEV) {
        throw NoLongerScanned(folder.location);
    }
    throw Failure("フォルダー " + VisiblePath(folder.location) + " を開けません\n" +
                  SystemErrorText(error));
}

}  // namespace qelm
