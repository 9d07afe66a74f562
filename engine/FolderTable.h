#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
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

/// One record of 11 texts per folder, record 0 the drive root. Beside each record the table
/// keeps the native location its listing found (the name the folder really has on disk),
/// because the upper-cased `Path` need not name it; an empty location is never listed.
class FolderTable {
  public:
    static constexpr std::size_t RecordSize = 11;
    using RecordTexts = std::array<std::string_view, RecordSize>;

    /// The list of texts, field f of record r at entry 11r + f.
    const StringTable& entries() const { return texts_; }

    std::size_t recordCount() const { return texts_.count() / RecordSize; }

    std::string_view field(std::size_t record, FolderField f) const {
        return texts_.read(record * RecordSize + static_cast<std::size_t>(f));
    }

    void setField(std::size_t record, FolderField f, std::string_view text) {
        texts_.replace(record * RecordSize + static_cast<std::size_t>(f), text);
    }

    std::string_view location(std::size_t record) const { return locations_.read(record); }

    /// The folder as its parent's listing saw it; unknown for the root.
    const FolderIdentity& identity(std::size_t record) const { return identities_.at(record); }

    /// The record of the folder whose listing found this one's; 0 for the root.
    std::size_t parentOf(std::size_t record) const { return parents_[record]; }

    /// The counts the record's texts hold.
    const FolderCounts& counts(std::size_t record) const { return counts_[record]; }

    /// Sets the record's counts and writes its `FileCount`, `ByteCount` and `FolderCount` texts.
    void setCounts(std::size_t record, const FolderCounts& counts);

    /// Appends a record with zero counts, a child of record `parent`, its location and its
    /// identity, or, when one of them cannot be held (a text too long, memory that runs out),
    /// raises the failure and leaves the table as it was.
    void appendRecord(const RecordTexts& fields, std::string_view location,
                      const FolderIdentity& identity = {}, std::size_t parent = 0);

    void clear();

  private:
    StringTable texts_;
    StringTable locations_;
    std::vector<FolderIdentity> identities_;
    std::vector<std::uint32_t> parents_;
    std::vector<FolderCounts> counts_;
};

}  // namespace qelm
