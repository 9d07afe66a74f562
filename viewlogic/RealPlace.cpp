/*
 * Leads from a record of the tables back to a path the file system knows. FolderNodePlace and
 * FilePlace put a folder's location, an entry's table name and its rank into a PlaceOnDisk, and
 * RealPath later lists that folder and takes the match at that rank. The rank tells apart names
 * that differ only in case, so it has to be counted in listing order on both sides.
 */
#include "viewlogic/RealPlace.h"

#include <utility>

#include "engine/FolderListing.h"

namespace qelm {

FolderOnDisk FolderOnDiskOf(const FolderTable& folders, std::size_t record) {
    return {std::string(folders.location(0)), std::string(folders.location(record)),
            folders.identity(record), folders.stamp(record)};
}

std::string JoinedPath(std::string_view folder, std::string_view name) {
    std::string path(folder);
    // A root location such as "/" already ends in the slash.
    if (!path.ends_with('/')) {
        path += '/';
    }
    path += name;
    return path;
}

std::uint32_t SameNameRank(const FileTable& files, std::size_t firstRecord, std::size_t record) {
    const std::string_view name = files.rawName(record);
    std::uint32_t rank = 0;
    while (record > firstRecord && SameUpperCased(files.rawName(record - 1), name)) {
        --record;
        ++rank;
    }
    return rank;
}

PlaceOnDisk FilePlace(FolderOnDisk folder, std::string_view tableName, std::uint32_t rank) {
    return {std::move(folder), std::string(tableName), rank, false};
}

PlaceOnDisk FolderNodePlace(const FolderTable& folders, std::size_t record,
                            std::size_t parentRecord, std::span<const std::size_t> siblings) {
    // The empty table name makes RealPath return the folder's own location without listing
    // anything.
    if (!folders.unlisted(record) || siblings.empty()) {
        return {FolderOnDiskOf(folders, record), {}, 0, true};
    }
    // Records of one parent with the same name lie in the order the parent listed them.
    const std::string_view name = folders.folderName(record);
    std::uint32_t rank = 0;
    for (const std::size_t sibling : siblings) {
        if (sibling == record) {
            break;
        }
        rank += folders.folderName(sibling) == name ? 1 : 0;
    }
    return {FolderOnDiskOf(folders, parentRecord), std::string(name), rank, true};
}

std::optional<std::string> RealPath(FileSystem& fileSystem, const PlaceOnDisk& place) {
    const std::string& location = place.folder.location;
    if (location.empty()) {
        return std::nullopt;
    }
    if (place.tableName.empty()) {
        return location;
    }
    std::optional<std::string> found;
    std::uint32_t seen = 0;
    const FolderOnDisk& folder = place.folder;
    fileSystem.listNames({folder.root, folder.location, folder.identity},
                         [&](std::string_view name, bool isFolder) {
                             // The order of the tests matters: `seen` goes up only for an entry of
                             // the right kind and name. With rank 1 the first such entry compares
                             // 0 and is passed over, the second compares 1 and is taken.
                             if (!found && isFolder == place.isFolder &&
                                 UpperCased(name) == place.tableName && seen++ == place.rank) {
                                 found = JoinedPath(location, name);
                             }
                         });
    return found;
}

}  // namespace qelm
