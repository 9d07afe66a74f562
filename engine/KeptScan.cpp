/*
 * Answers a listing request from an earlier scan's tables instead of the disk. The free functions
 * turn changed folders into two lists of locations to read again, and the constructor brings these
 * into the sorted form that the lookups need. listingOf checks a folder against the lists, finds
 * its record through a hash index, compares its identity and then rebuilds the listing from the
 * tables. The index is the only state that changes after construction, and it is filled once, so
 * listing threads can ask at the same time.
 */
#include "engine/KeptScan.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <utility>

#include "engine/FileNameWriter.h"

namespace qelm {

namespace {

/// The hash of the location `text` continues (64-bit FNV-1a): a location's hash is its
/// parent's continued by a "/" and its name.
std::uint64_t LocationHash(std::uint64_t hash, std::string_view text) {
    // The running value after each byte is the whole state, so hashing "/a", then "/", then "b"
    // gives the same as hashing "/a/b" at once. The index hashes in parts and recordAt in one go,
    // and they agree only because of this.
    for (const char c : text) {
        hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211U;
    }
    return hash;
}

/// The hash of no text, where every location's begins.
constexpr std::uint64_t EmptyLocationHash = 14695981039346656037U;

/// The parent of the folder at `location`, none for the root `root`.
std::optional<std::string_view> ParentOf(std::string_view root, std::string_view location) {
    const std::size_t slash = location.rfind('/');
    if (location == root || slash == std::string_view::npos || location.size() <= 1) {
        return std::nullopt;
    }
    // "/a/b" gives "/a", and "/a" gives "/" rather than an empty text. The result is a view into
    // `location` and must not outlive it.
    return slash == 0 ? location.substr(0, 1) : location.substr(0, slash);
}

}  // namespace

bool AtOrBelow(std::string_view location, std::string_view folder) {
    if (!location.starts_with(folder)) {
        return false;
    }
    // A shared beginning is not enough: "/ab" begins with "/a" but lies beside it, since the next
    // character is "b". A folder that ends with "/", as the root does, has already matched the
    // separator.
    return location.size() == folder.size() || folder.ends_with('/') ||
           location[folder.size()] == '/';
}

void ReadFolderAgain(ReadAgain& again, std::string_view root, std::string_view location) {
    again.relist.emplace_back(location);
    // The root has no parent, so it adds only itself.
    if (const std::optional<std::string_view> parent = ParentOf(root, location)) {
        again.reread.emplace_back(*parent);
    }
}

void ReadEntriesAgain(ReadAgain& again, std::string_view root, std::string_view location) {
    again.reread.emplace_back(location);
    if (const std::optional<std::string_view> parent = ParentOf(root, location)) {
        again.reread.emplace_back(*parent);
    }
}

ReadAgain ReadAgainAround(const FolderTable& folders, const std::vector<std::size_t>& changed,
                          const std::vector<std::size_t>& touched) {
    ReadAgain again;
    // Record 0 stands for the root, the one location at which ParentOf stops.
    const std::string root = folders.location(0);
    for (const std::size_t record : changed) {
        ReadFolderAgain(again, root, folders.location(record));
    }
    for (const std::size_t record : touched) {
        ReadEntriesAgain(again, root, folders.location(record));
    }
    return again;
}

KeptScan::KeptScan(std::shared_ptr<const ScanResult> previous, ReadAgain readAgain)
    : previous_(std::move(previous)), readAgain_(std::move(readAgain)) {
    // Sorted and each once, without a trailing "/" but the root's: every folder of the walk
    // looks its location and the locations above it up here, whatever a change named.
    for (std::vector<std::string>* folders : {&readAgain_.relist, &readAgain_.reread}) {
        for (std::string& folder : *folders) {
            // The size check keeps the root "/" from becoming empty; "/a//" becomes "/a".
            while (folder.size() > 1 && folder.ends_with('/')) {
                folder.pop_back();
            }
        }
        std::ranges::sort(*folders);
        // Repeats are common, as each changed folder adds its parent and siblings share one.
        // unique only moves them to the end, so the erase is needed. readAgain also compares the
        // size of relist with a number of parts, which repeats would distort.
        const auto [end, last] = std::ranges::unique(*folders);
        folders->erase(end, last);
    }
}

const KeptScan::Index& KeptScan::index() const {
    // Threads that ask while the index is being filled wait here; afterwards it is only read, so
    // the lookups need no lock.
    std::call_once(indexed_, [this] {
        const FolderTable& folders = previous_->FolderTable;
        index_.reserve(folders.recordCount());
        // Each folder's hash, made from its parent's where its location is its parent's and its
        // name; the parents come first in the table.
        std::vector<std::uint64_t> hashes(folders.recordCount());
        for (std::size_t r = 0; r < folders.recordCount(); ++r) {
            // An unlisted folder stays out of the index, so recordAt finds nothing for it and
            // listingOf leaves it to the disk.
            if (folders.unlisted(r)) {
                continue;
            }
            hashes[r] = folders.appendedAsChild(r)
                            ? LocationHash(LocationHash(hashes[folders.parentOf(r)], "/"),
                                           folders.nameOnDisk(r))
                            : LocationHash(EmptyLocationHash, folders.location(r));
            index_.emplace(hashes[r], static_cast<std::uint32_t>(r));
        }
    });
    return index_;
}

std::optional<std::size_t> KeptScan::recordAt(std::string_view location) const {
    const FolderTable& folders = previous_->FolderTable;
    // Without a "/" rfind gives npos, and adding 1 wraps to 0, so the whole location is the name.
    const std::string_view name = location.substr(location.rfind('/') + 1);
    const auto [first, end] = index().equal_range(LocationHash(EmptyLocationHash, location));
    for (auto candidate = first; candidate != end; ++candidate) {
        // The hash found it; its name, or its whole location where it is kept whole, tells it
        // from another folder of the same hash.
        const std::size_t record = candidate->second;
        // Comparing the name alone spares building the whole location of a deep folder; listingOf
        // still compares the identity of the record found.
        if (folders.appendedAsChild(record) ? folders.nameOnDisk(record) == name
                                            : folders.location(record) == location) {
            return record;
        }
    }
    return std::nullopt;
}

bool KeptScan::readAgain(std::string_view location) const {
    const auto named = [](const std::vector<std::string>& folders, std::string_view folder) {
        return std::ranges::binary_search(folders, folder, std::less<>{});
    };
    // A folder in reread counts only for itself, while one in relist also covers everything below
    // it, which the rest of the method tests.
    if (named(readAgain_.reread, location) || named(readAgain_.relist, location)) {
        return true;
    }
    // The folders above it: each part of its location up to a "/", the root "/" included. Where
    // fewer folders are to be listed again than the location has parts, as deep down, each of
    // those is tried as a part of it instead.
    const std::vector<std::string>& relist = readAgain_.relist;
    std::size_t parts = 0;
    // Counting stops once the parts outnumber relist. "/a/b/c" has three: with two folders in
    // relist those two are tried directly, with three or more each part is searched for. An empty
    // relist ends at the first "/" and gives false.
    for (std::size_t slash = location.find('/');
         slash != std::string_view::npos && parts <= relist.size();
         slash = location.find('/', slash + 1)) {
        ++parts;
    }
    if (parts > relist.size()) {
        return std::ranges::any_of(relist, [location](std::string_view folder) {
            // Only folders strictly above count here, as the location itself was looked up before.
            // "/" is handled apart because no second "/" follows it.
            return location.starts_with(folder) &&
                   (folder == "/"
                        ? location.size() > 1
                        : location.size() > folder.size() && location[folder.size()] == '/');
        });
    }
    for (std::size_t slash = location.find('/'); slash != std::string_view::npos;
         slash = location.find('/', slash + 1)) {
        // For "/a/b/c" this looks up "/", "/a" and "/a/b".
        if (named(readAgain_.relist, location.substr(0, slash == 0 ? 1 : slash))) {
            return true;
        }
    }
    return false;
}

std::optional<ListedFolder> KeptScan::listingOf(const ListingRequest& request) const {
    const std::string_view location = request.place.location;
    // Tested first, so that a folder to be read again costs no index lookup.
    if (readAgain(location)) {
        return std::nullopt;
    }
    const ScanResult& kept = *previous_;
    const std::optional<std::size_t> found = recordAt(location);
    if (!found) {
        return std::nullopt;
    }
    const std::size_t record = *found;
    // The listings may be fewer than the folder records; a record beyond their end counts as not
    // listed.
    if (record >= kept.FolderListings.size() || !kept.FolderListings[record].listed ||
        kept.FolderTable.identity(record) != request.place.identity) {
        return std::nullopt;
    }
    return listingOfRecord(record, request);
}

bool KeptScan::listsAs(std::string_view rootListingPath) const {
    const FolderTable& folders = previous_->FolderTable;
    // With the root alone there is no folder path that could differ.
    if (folders.recordCount() < 2) {
        return true;
    }
    // Record 1 is a folder of the root: the drive's listing path, a backslash and its name.
    const std::string path = folders.path(1);
    const std::string_view name = folders.folderName(1);
    // With the root listed as "c:" and a folder "docs", the path "c:\docs" has 2 + 1 + 4 = 7
    // characters. The size is compared first, which also keeps the index of the backslash in
    // range.
    return path.size() == rootListingPath.size() + 1 + name.size() &&
           path.starts_with(rootListingPath) && path[rootListingPath.size()] == '\\';
}

ListedFolder KeptScan::listingOfRecord(std::size_t record, const ListingRequest& request) const {
    const ScanResult& kept = *previous_;
    const FolderTable& folders = kept.FolderTable;
    const FileTable& files = kept.FileTable;
    const ListingFacts& facts = kept.FolderListings[record];
    ListedFolder listed;
    // Level, parent id and path come from the request, since they belong to the new scan; the rest
    // comes from the kept tables.
    listed.level = request.level;
    listed.parentId = request.parentId;
    listed.folderPath = request.folderPath;
    listed.dotFoldersSkipped = facts.dotFoldersSkipped;
    listed.ownAllocated = facts.ownAllocated;
    listed.blocks = facts.blocks;
    listed.namesLeftOut = facts.namesLeftOut;
    // The search relies on UnreadableFolders being sorted by record. A folder not found there
    // keeps the default outcome.
    const auto unreadable =
        std::ranges::lower_bound(kept.UnreadableFolders, record, {}, &UnreadableFolder::record);
    if (unreadable != kept.UnreadableFolders.end() && unreadable->record == record) {
        listed.outcome = unreadable->outcome;
    }

    const auto [firstChild, endChild] = folders.childRange(record);
    const std::size_t childCount = endChild - firstChild;
    listed.folders.reserve(childCount);
    std::int64_t firstId = 0;
    for (std::size_t c = firstChild; c < endChild; ++c) {
        // The smallest id is searched for, so the children need not stand in id order. Ids 12, 10
        // and 11 give a firstId of 10 and return indexes 2, 0 and 1.
        firstId = c == firstChild ? folders.folderId(c) : std::min(firstId, folders.folderId(c));
    }
    for (std::size_t c = firstChild; c < endChild; ++c) {
        FoundFolder& folder = listed.folders.emplace_back();
        folder.time = folders.folderTime(c);
        folder.name = folders.folderName(c);
        folder.location = folders.location(c);
        folder.identity = folders.identity(c);
        folder.stamp = folders.stamp(c);
        if (c < kept.FolderListings.size()) {
            folder.allocated = kept.FolderListings[c].allocatedSeen;
            folder.excluded = kept.FolderListings[c].excluded;
        }
        folder.returnIndex = static_cast<std::int32_t>(folders.folderId(c) - firstId);
    }

    const std::size_t first = folders.firstFile(record);
    const std::size_t end = folders.endFile(record);
    FileNameWriter names(listed.files, nullptr, end - first);
    long double bytes = 0;
    for (std::size_t f = first; f < end; ++f) {
        names.begin().append(files.rawName(f));
        names.end(files.rawExtension(f).size(), files.time(f), files.size(f), files.attributes(f));
        bytes += static_cast<long double>(files.size(f));
    }
    names.finish();
    // LinkedNames must be sorted by file record, so that this folder's names form one run from
    // `first` up to `end`. The loop reads the rebuilt records and so comes after the writer has
    // finished.
    const auto linked = std::ranges::lower_bound(kept.LinkedNames, std::uint64_t{first}, {},
                                                 &LinkedName::fileRecord);
    for (auto name = linked; name != kept.LinkedNames.end() && name->fileRecord < end; ++name) {
        // Kept record numbers become places in this listing: with `first` at 100, file record 105
        // is entry 5.
        const StoredFiles::Record& stored = listed.files.records[name->fileRecord - first];
        LinkedName found = *name;
        // The copy's record numbers refer to the kept tables, so they are cleared; the block and
        // offset beside it tell where the file is in the rebuilt listing.
        found.fileRecord = 0;
        found.folder = 0;
        listed.linkedFiles.push_back({stored.block, stored.offset, found});
    }
    // The counters cover only the folder's direct subfolders and files, nothing deeper.
    listed.counters.ListedFolders = static_cast<std::int32_t>(childCount);
    listed.counters.ListedFiles = static_cast<std::int32_t>(end - first);
    listed.counters.ListedBytes = bytes;
    return listed;
}

}  // namespace qelm
