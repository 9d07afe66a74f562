#include "engine/FolderTable.h"

namespace qelm {

void FolderTable::appendRecord(const RecordTexts& fields, std::string_view location,
                               const FolderIdentity& identity) {
    const std::size_t records = recordCount();
    try {
        for (std::string_view text : fields) {
            texts_.append(text);
        }
        locations_.append(location);
        identities_.push_back(identity);
    } catch (...) {
        // A record is all its texts or none: every later record keeps its place.
        texts_.truncate(records * RecordSize);
        locations_.truncate(records);
        throw;
    }
}

void FolderTable::clear() {
    texts_.clear();
    locations_.clear();
    identities_.clear();
}

}  // namespace qelm
