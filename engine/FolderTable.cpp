#include "engine/FolderTable.h"

namespace qelm {

void FolderTable::appendRecord(const RecordTexts& fields, std::string_view location) {
    for (std::string_view text : fields) {
        texts_.append(text);
    }
    locations_.append(location);
}

void FolderTable::reorderTail(std::size_t firstRecord, std::span<const std::uint32_t> order) {
    texts_.reorderRecords(firstRecord * RecordSize, RecordSize, order);
    locations_.reorderRecords(firstRecord, 1, order);
}

void FolderTable::clear() {
    texts_.clear();
    locations_.clear();
}

}  // namespace qelm
