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

    /// Appends a record, its location and its identity, or, when one of them cannot be held
    /// (a text too long, memory that runs out), raises the failure and leaves the table as it
    /// was.
    void appendRecord(const RecordTexts& fields, std::string_view location,
                      const FolderIdentity& identity = {});

    void clear();

  private:
    StringTable texts_;
    StringTable locations_;
    std::vector<FolderIdentity> identities_;
};

}  // namespace qelm
