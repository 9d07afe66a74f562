/*
 * Keeps parallel lists in step, so that one record number finds a folder's texts, location,
 * identity, parent and counts; an append extends all of them or undoes itself.
 */
#include "engine/FolderTable.h"

#include <algorithm>

#include "engine/TextFormat.h"

namespace qelm {

void FolderTable::setCounts(std::size_t record, const FolderCounts& counts) {
    setField(record, FolderField::FileCount, IntToStr(counts.files));
    setField(record, FolderField::ByteCount, FloatToStr(counts.bytes));
    setField(record, FolderField::FolderCount, IntToStr(counts.folders));
    counts_[record] = counts;
}

void FolderTable::appendRecord(const RecordTexts& fields, std::string_view location,
                               const FolderIdentity& identity, std::size_t parent) {
    // Taken before the first append: if the location fails after 2 records, 33 texts are already
    // in and recordCount() would say 3.
    const std::size_t records = recordCount();
    try {
        for (std::string_view text : fields) {
            texts_.append(text);
        }
        locations_.append(location);
        identities_.push_back(identity);
        parents_.push_back(static_cast<std::uint32_t>(parent));
        // Comes last because a failed emplace_back leaves the vector unchanged, so the handler has
        // no counts to undo.
        counts_.emplace_back();
    } catch (...) {
        // A record is all its texts or none: every later record keeps its place.
        texts_.truncate(records * RecordSize);
        locations_.truncate(records);
        identities_.resize(std::min(identities_.size(), records));
        parents_.resize(std::min(parents_.size(), records));
        throw;
    }
}

void FolderTable::clear() {
    texts_.clear();
    locations_.clear();
    identities_.clear();
    parents_.clear();
    counts_.clear();
}

}  // namespace qelm
