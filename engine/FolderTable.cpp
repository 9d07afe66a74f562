#include "engine/FolderTable.h"

namespace qelm {

void FolderTable::appendRecord(const RecordTexts& fields, std::string_view location,
                               const FolderIdentity& identity) {
    for (std::string_view text : fields) {
        texts_.append(text);
    }
    locations_.append(location);
    identities_.push_back(identity);
}

void FolderTable::clear() {
    texts_.clear();
    locations_.clear();
    identities_.clear();
}

}  // namespace qelm
