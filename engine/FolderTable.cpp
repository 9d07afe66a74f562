#include "engine/FolderTable.h"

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
    for (std::string_view text : fields) {
        texts_.append(text);
    }
    locations_.append(location);
    identities_.push_back(identity);
    parents_.push_back(static_cast<std::uint32_t>(parent));
    counts_.emplace_back();
}

void FolderTable::clear() {
    texts_.clear();
    locations_.clear();
    identities_.clear();
    parents_.clear();
    counts_.clear();
}

}  // namespace qelm
