#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "engine/StringTable.h"

namespace qelm {

/// The fields of a file record, in record order.
enum class FileField : std::size_t {
    FileName = 0,
    FileDate,
    SizeKey,
    FileAttr,
    FileFolder,
    FileExt,
};

/// One record of 6 texts per file. A folder's path is stored once for all its files and the
/// extension shares the bytes of the name, which keeps a record near 90 bytes.
class FileTable {
  public:
    static constexpr std::size_t RecordSize = 6;

    struct RecordTexts {
        std::string_view fileName;
        std::string_view fileDate;
        std::string_view sizeKey;
        std::string_view fileAttr;
        std::string_view fileFolder;
        std::string_view fileExt;
    };

    /// The list of texts, field f of record r at entry 6r + f.
    const StringTable& entries() const { return texts_; }

    std::size_t recordCount() const { return texts_.count() / RecordSize; }

    std::string_view field(std::size_t record, FileField f) const {
        return texts_.read(record * RecordSize + static_cast<std::size_t>(f));
    }

    void appendRecord(const RecordTexts& record);

    /// Reorders the records from `firstRecord` to the end (see StringTable::reorderRecords).
    void reorderTail(std::size_t firstRecord, std::span<const std::uint32_t> order) {
        texts_.reorderRecords(firstRecord * RecordSize, RecordSize, order);
    }

    void clear() { texts_.clear(); }

  private:
    StringTable texts_;
};

}  // namespace qelm
