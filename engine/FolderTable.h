#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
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

/// A file of several names, one of which a listing found, with the size it was recorded with.
struct LinkedName {
    std::uint32_t folder = 0;  // the record of the folder the name is in
    FolderIdentity file;
    std::int64_t bytes = 0;
};

/// One record of 11 fields per folder, record 0 the drive root. The level, the ids and the
/// file range are held as numbers, and their texts are formed where a record is shown or
/// written. Beside each record the table keeps the native location its listing found (the name
/// the folder really has on disk), because the upper-cased `Path` need not name it; an empty
/// location is never listed.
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
        std::string_view folderTime;
        std::string_view folderName;
    };

    std::size_t recordCount() const { return numbers_.size(); }

    /// The text of field `f` of record `record` as it is shown and written: the numbers in
    /// decimal ("A" for RootMark), `FirstFile` and `EndFile` as indices of the file table's
    /// entries (6 × a file record number).
    std::string field(std::size_t record, FolderField f) const;

    /// The texts of the record's `Path` and `FolderName`; the views stay valid until the table
    /// is cleared.
    std::string_view path(std::size_t record) const { return texts_.read(TextEntry(record, Path)); }
    std::string_view folderName(std::size_t record) const {
        return texts_.read(TextEntry(record, Name));
    }

    /// The index of the level that found the folder; RootMark for the root.
    std::int64_t level(std::size_t record) const { return numbers_.at(record).level; }
    /// The `FolderId` of the folder's parent; RootMark for the root.
    std::int64_t parentId(std::size_t record) const { return numbers_.at(record).parentId; }
    std::int64_t folderId(std::size_t record) const { return numbers_.at(record).folderId; }
    /// The folder's own files are the file records [firstFile, endFile).
    std::uint64_t firstFile(std::size_t record) const { return numbers_.at(record).firstFile; }
    std::uint64_t endFile(std::size_t record) const { return numbers_.at(record).endFile; }

    void setFirstFile(std::size_t record, std::uint64_t file) {
        numbers_.at(record).firstFile = file;
    }
    void setEndFile(std::size_t record, std::uint64_t file) { numbers_.at(record).endFile = file; }

    std::string_view location(std::size_t record) const { return locations_.read(record); }

    /// The folder as its parent's listing saw it; unknown for the root.
    const FolderIdentity& identity(std::size_t record) const { return identities_.at(record); }

    /// The record of the folder whose listing found this one's; 0 for the root.
    std::size_t parentOf(std::size_t record) const { return parents_[record]; }

    /// The counts the record's texts hold.
    const FolderCounts& counts(std::size_t record) const { return counts_[record]; }

    /// Sets the record's counts and writes its `FileCount`, `ByteCount` and `FolderCount` texts.
    void setCounts(std::size_t record, const FolderCounts& counts);

    /// Appends `record`, a child of record `parent`, with its location and its identity, or,
    /// when one of them cannot be held (a text too long, memory that runs out), raises the
    /// failure and leaves the table as it was.
    void appendRecord(const NewRecord& record, std::string_view location,
                      const FolderIdentity& identity = {}, std::size_t parent = 0);

    void clear();

  private:
    // The texts a record keeps, in this order.
    enum StoredText : std::size_t { Path, Time, Files, Bytes, Folders, Name, StoredTexts };

    static std::size_t TextEntry(std::size_t record, StoredText text) {
        return record * StoredTexts + text;
    }

    struct Numbers {
        std::int64_t level = 0;
        std::int64_t parentId = 0;
        std::int64_t folderId = 0;
        std::uint64_t firstFile = 0;
        std::uint64_t endFile = 0;
    };

    StringTable texts_;
    std::vector<Numbers> numbers_;
    StringTable locations_;
    std::vector<FolderIdentity> identities_;
    std::vector<std::uint32_t> parents_;
    std::vector<FolderCounts> counts_;
};

}  // namespace qelm
