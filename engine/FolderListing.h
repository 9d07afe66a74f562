#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ExclusionPatterns.h"
#include "engine/FileTable.h"
#include "engine/ListingPool.h"
#include "engine/ScanState.h"
#include "platform/FileSystem.h"

// Listing one folder has two halves: reading the folder and building its records and
// order, which touches no table and so runs on any thread, and appending the result to the
// tables, which the scan does in the order of its walk.

namespace qelm {

/// What listing a folder needs: the level index, the folder's `FolderId` (the parent id of
/// the records it appends), its listing path (`CurrentDrive` for the root, its `Path`
/// otherwise; a scan gives it for the root alone, and its append takes the others' from the
/// table) and where the file system finds it.
struct ListingRequest {
    std::int32_t level = 0;
    std::int64_t parentId = 0;
    std::string_view folderPath;
    FolderPlace place;
    /// How entries are taken: folders whose names begin with "." recorded too, and sizes as
    /// the space taken on the disk (where the drive reports it).
    bool dotFolders = false;
    bool allocatedSizes = false;
    /// The space the folder itself takes on the disk as its parent's listing saw it; -1 when
    /// that is not known (the root), and the folder is asked.
    std::int64_t ownAllocated = -1;
    /// The patterns of the entries left out; none when there are none.
    const ExclusionPatterns* exclusions = nullptr;
};

/// A subfolder a listing found: what its record holds but the id and the path (its folder's
/// path, a backslash and its name), and where it is.
struct FoundFolder {
    std::int32_t time = 0;  // a packed DOS date and time
    std::string name;
    std::string location;
    FolderIdentity identity;
    std::int64_t allocated = -1;   // the space it takes itself on the disk; -1 when not known
    std::int32_t returnIndex = 0;  // its place among the folders as the file system returned them
    FolderStamp stamp;
    bool excluded = false;  // left out by a pattern: recorded, not listed
};

/// A file of several names as a listing found it: where its record's texts lie among the
/// listing's, which finds its record once the records are ordered, and what is known of it.
struct LinkedFile {
    std::uint32_t block = 0;
    std::uint32_t offset = 0;
    LinkedName name;  // its records not yet known
};

/// What listing one folder found, ready to be appended: its new folder and file records in
/// table order, its counts and how reading it went. The level, parent id and folder path are
/// those of the request, whose path text must outlive the append.
struct ListedFolder {
    std::int32_t level = 0;
    std::int64_t parentId = 0;
    std::string_view folderPath;
    std::vector<FoundFolder> folders;
    StoredFiles files;
    ListingCounters counters;
    ListingOutcome outcome;
    std::int32_t dotFoldersSkipped = 0;
    std::vector<LinkedFile> linkedFiles;  // in the order of their texts
    ListedBlocks blocks;
    /// The space the folder itself takes on the disk (see ListingRequest::ownAllocated); -1
    /// when not known.
    std::int64_t ownAllocated = -1;
    /// Whether the folder holds entries it did not give (see OpenFolder::namesLeftOut).
    bool namesLeftOut = false;
};

/// What some of an open folder's entries give: a record for each subfolder and file, the folders
/// numbered in the order the file system returned them.
struct ListingPart {
    std::vector<FoundFolder> folders;
    StoredFiles files;
    // The files' names upper-cased, block for block as `files` holds them, to order them by.
    std::vector<std::unique_ptr<char[]>> upperNames;
    long double bytes = 0;
    std::int32_t dotFoldersSkipped = 0;
    std::vector<LinkedFile> linkedFiles;  // in the order of their texts
    ListedBlocks blocks;
};

/// Reads the entries `begin` to `end` of `folder`: a record for each subfolder (but those whose
/// name begins with ".") and each file (but those the request's patterns leave out), in the
/// order the file system returned them, and puts them in order (see OrderPart). Safe on any
/// thread.
ListingPart ReadEntries(const OpenFolder& folder, const ListingRequest& request, std::size_t begin,
                        std::size_t end);

/// Orders a part's folders and files by name, stable, in the program's order of texts (their
/// Shift-JIS bytes, then their own).
void OrderPart(ListingPart& part);

/// Joins the ordered parts of one folder's entries, given in entry order, into its listing:
/// the folders numbered in return order across the parts, folders and files merged by name
/// (equal names in entry order). `folder` is the folder they were read from, which tells how
/// reading it went; none for a folder not listed. With a pool, large folders are merged on its
/// threads.
ListedFolder JoinParts(const ListingRequest& request, std::vector<ListingPart> parts,
                       const OpenFolder* folder, const ListingPool::Poster* poster = nullptr);

/// Reads all of `folder`, opened as `request` says, and builds its listing. Safe on any thread.
ListedFolder ListFolder(const OpenFolder& folder, const ListingRequest& request);

/// Whether the drive at `root` tells how much of the disk its files take. Some network and FUSE
/// file systems report no space at all for any file: when the first files of non-zero length
/// found breadth first from the root (a few folders' worth) all take none, the drive does not.
bool ReportsAllocation(DriveReader& drive, std::string_view root);

/// Appends a listing to the tables piece by piece, the folder records (ids from `firstId` on,
/// in return order, children of record `parentRecord`) first, then the file records. The
/// listed folder's path is the listing's for the root (record 0, as every listing on its own
/// is appended), the table's `Path` of `parentRecord` otherwise.
class ListingAppend {
  public:
    ListingAppend(ListedFolder& listed, std::int64_t firstId, std::size_t parentRecord = 0)
        : listed_(listed), firstId_(firstId), parentRecord_(parentRecord) {}

    /// Appends records until all are appended or `budget` is used up, each record taking one
    /// from it, and notes the names of files of several names in `LinkedNames`. When all are
    /// appended, `ListingCounters` holds the listing's counts and this returns true.
    bool appendSome(ScanState& state, std::size_t& budget);

  private:
    /// The listed folder's path, made for the first record that needs it.
    std::string_view folderPath(const ScanState& state);
    /// Sets the text of the files' folder: below the nearest folder above this one that has
    /// files of its own, where there is one, so that no file table keeps a deep path whole.
    void placeFolderText(const ScanState& state);

    ListedFolder& listed_;
    std::int64_t firstId_;
    std::size_t parentRecord_;
    std::size_t nextFolder_ = 0;
    std::size_t nextFile_ = 0;
    std::size_t firstBlock_ = 0;
    std::size_t folderEntry_ = FileTable::NoEntry;
    bool blocksAdopted_ = false;
    std::optional<std::string> folderPath_;
    std::string_view folderText_;
    std::string folderTextBelow_;
    std::size_t folderTextBase_ = FileTable::NoEntry;
};

/// Lists one folder: appends a folder record for each subfolder (skipping those whose name
/// begins with ".") and a file record for each file, counts them in `ListingCounters`, the
/// folder records ordered by `Level` and `Path` and the file records by `FileName`, both
/// stable in the program's order of texts. Returns the number of folder records appended.
std::int32_t SubDirFind(ScanState& state, FileSystem& fileSystem, std::int32_t level,
                        std::int64_t firstId, std::int64_t parentId, std::string_view folderPath,
                        const FolderPlace& place);

}  // namespace qelm
