#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/StringTable.h"
#include "platform/FileSystem.h"

namespace qelm {

/// The fields of a folder record, in record order.
enum class FolderField : std::size_t {
    Level = 0,
    ParentId,
    FolderId,
    Path,
    FolderTime,
    FileCount,
    ByteCount,
    FolderCount,
    FirstFile,
    EndFile,
    FolderName,
};

/// A folder's counts as numbers: what its own listing found after the scan, the counts of its
/// whole subtree after the roll-up. The record's `FileCount`, `ByteCount` and `FolderCount`
/// texts are these numbers written out.
struct FolderCounts {
    std::int64_t files = 0;
    std::int64_t folders = 0;
    long double bytes = 0;  // extended precision keeps sums of sizes exact

    bool operator==(const FolderCounts&) const = default;
};

/// A file of several names, one of which a listing found, with the size it was recorded with
/// and by how much that size passes the space the file takes on the disk (a sparse file
/// counted by its length).
struct LinkedName {
    std::uint64_t fileRecord = 0;  // the record of the name
    std::uint32_t folder = 0;      // the record of the folder the name is in
    FolderIdentity file;
    std::int64_t bytes = 0;
    std::int64_t beyondBlocks = 0;
};

/// One record of 11 fields per folder, record 0 the drive root. Only the `Path` and
/// `FolderName` texts are kept, the name as the end of the path; the level, the ids, the time,
/// the counts and the file range are held as numbers, and their texts are formed where a record
/// is shown or written. Beside each record the table keeps the native location its listing
/// found (the name the folder really has on disk), because the upper-cased `Path` need not name
/// it; an empty location is never listed. A record appended as a child (appendChild) keeps only
/// its names: its `Path` and location are its parent's and its names, made where they are
/// asked for, so that the table grows with its folders however deep they lie.
class FolderTable {
  public:
    static constexpr std::size_t RecordSize = 11;

    /// The root's `Level` and `ParentId`, whose texts are "A": the root lies on no level of
    /// the walk and has no parent.
    static constexpr std::int64_t RootMark = -1;

    /// What a new record holds; its counts start at zero and its file range empty at 0.
    struct NewRecord {
        std::int64_t level = 0;
        std::int64_t parentId = 0;
        std::int64_t folderId = 0;
        std::string_view path;
        std::int32_t folderTime = 0;  // a packed DOS date and time
        std::string_view folderName;
    };

    std::size_t recordCount() const { return records_.size(); }

    /// The text of field `f` of record `record` as it is shown and written: the numbers in
    /// decimal ("A" for RootMark), `ByteCount` as floating-point text, `FirstFile` and `EndFile`
    /// as indices of the file table's entries (6 × a file record number).
    std::string field(std::size_t record, FolderField f) const;

    /// What a record appended as a child holds beside its numbers: its `FolderName` and the
    /// name the folder has on disk.
    struct NewChild {
        std::int64_t level = 0;
        std::int64_t parentId = 0;
        std::int64_t folderId = 0;
        std::int32_t folderTime = 0;  // a packed DOS date and time
        std::string_view folderName;
        std::string_view nameOnDisk;
    };

    /// The text of the record's `Path`.
    std::string path(std::size_t record) const;

    /// Appends the text of the record's `Path` to `out`.
    void appendPath(std::string& out, std::size_t record) const;

    /// The text of the record's `FolderName`; the view stays valid until the table is cleared.
    std::string_view folderName(std::size_t record) const { return texts_.read(record * 2 + 1); }

    /// The index of the level that found the folder; RootMark for the root.
    std::int64_t level(std::size_t record) const { return records_.at(record).level; }
    /// The `FolderId` of the folder's parent; RootMark for the root.
    std::int64_t parentId(std::size_t record) const { return records_.at(record).parentId; }
    std::int64_t folderId(std::size_t record) const { return records_.at(record).folderId; }
    /// The folder's last-write time as a packed DOS date and time.
    std::int32_t folderTime(std::size_t record) const { return records_.at(record).folderTime; }
    /// The folder's own files are the file records [firstFile, endFile).
    std::uint64_t firstFile(std::size_t record) const { return records_.at(record).firstFile; }
    std::uint64_t endFile(std::size_t record) const { return records_.at(record).endFile; }

    void setFirstFile(std::size_t record, std::uint64_t file) {
        records_.at(record).firstFile = file;
    }
    void setEndFile(std::size_t record, std::uint64_t file) { records_.at(record).endFile = file; }

    /// The folder's native location; empty for a folder that is not listed.
    std::string location(std::size_t record) const;

    /// Whether the folder has no location: it is not listed.
    bool unlisted(std::size_t record) const {
        return !records_.at(record).joined && locations_.read(record).empty();
    }

    /// The name the folder has on disk: the end of its location, after the last "/"; empty
    /// where it has no location. The view stays valid until the table is cleared.
    std::string_view nameOnDisk(std::size_t record) const;

    /// Whether the record was appended as a child (appendChild): its location is its parent's,
    /// a "/" and its name on disk.
    bool appendedAsChild(std::size_t record) const { return records_.at(record).joined; }

    /// The folder as its parent's listing saw it; unknown for the root.
    const FolderIdentity& identity(std::size_t record) const {
        return records_.at(record).identity;
    }
    /// When the folder was made, as its parent's listing saw it; unknown for the root and
    /// where the file system does not tell it.
    const FolderStamp& stamp(std::size_t record) const { return records_.at(record).stamp; }

    /// The record of the folder whose listing found this one's; 0 for the root.
    std::size_t parentOf(std::size_t record) const { return records_[record].parent; }

    /// The records of the folder's subfolders, [first, second): the records follow the walk, so
    /// that a folder's subfolders lie side by side and the parents of all records only ever
    /// grow from record 1 on.
    std::pair<std::size_t, std::size_t> childRange(std::size_t record) const;

    /// The record of the folder at `location` (its native location, as listed); none where
    /// the table holds no such folder. Found from the root down, name by name.
    std::optional<std::size_t> recordAt(std::string_view location) const;

    /// The counts the record's `FileCount`, `ByteCount` and `FolderCount` fields give.
    const FolderCounts& counts(std::size_t record) const { return records_[record].counts; }

    void setCounts(std::size_t record, const FolderCounts& counts) {
        records_.at(record).counts = counts;
    }

    /// Appends `record`, a child of record `parent`, with its location, its identity and its
    /// stamp, or, when one of them cannot be held (a text too long, memory that runs out),
    /// raises the failure and leaves the table as it was.
    void appendRecord(const NewRecord& record, std::string_view location,
                      const FolderIdentity& identity = {}, std::size_t parent = 0,
                      const FolderStamp& stamp = {});

    /// Appends `record`, a child of record `parent` (not the root, whose children's paths begin
    /// with the drive's listing path instead of its `Path`, and which has a location): its
    /// `Path` is the parent's, a backslash and its `FolderName`, its location the parent's, a
    /// "/" and its name on disk. Raises as appendRecord does, leaving the table as it was.
    void appendChild(const NewChild& record, std::size_t parent, const FolderIdentity& identity,
                     const FolderStamp& stamp);

    void clear();

  private:
    struct Record {
        FolderCounts counts;
        std::int64_t level = 0;
        std::int64_t parentId = 0;
        std::int64_t folderId = 0;
        std::uint64_t firstFile = 0;
        std::uint64_t endFile = 0;
        FolderIdentity identity;
        FolderStamp stamp;
        std::uint32_t parent = 0;
        std::int32_t folderTime = 0;
        bool joined = false;  // appended as a child: its path and location are its parent's
    };

    /// Appends `record` after its texts, which `appendTexts(records)` appends for the record
    /// number `records`: all of them or, when one fails, none.
    template <typename AppendTexts>
    void appendWhole(const AppendTexts& appendTexts, const Record& record);

    /// The records from `record` up to the first that is not joined, that one last.
    void chainUp(std::size_t record, std::vector<std::size_t>& chain) const;

    // Each record's `Path` and `FolderName`, entries 2r and 2r + 1; a joined record's `Path`
    // entry is empty.
    StringTable texts_;
    // Each record's location; a joined record's name on disk.
    StringTable locations_;
    std::deque<Record> records_;
};

}  // namespace qelm
