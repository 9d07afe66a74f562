#include "engine/FolderTable.h"

#include <algorithm>
#include <stdexcept>

#include "engine/FileTable.h"
#include "engine/TextFormat.h"

namespace qelm {

namespace {

std::string NumberText(std::int64_t value) {
    return value == FolderTable::RootMark ? "A" : IntToStr(value);
}

std::string EntryText(std::uint64_t fileRecord) {
    return IntToStr(static_cast<std::int64_t>(fileRecord * FileTable::RecordSize));
}

}  // namespace

std::string FolderTable::field(std::size_t record, FolderField f) const {
    const Numbers& numbers = numbers_.at(record);
    switch (f) {
        case FolderField::Level:
            return NumberText(numbers.level);
        case FolderField::ParentId:
            return NumberText(numbers.parentId);
        case FolderField::FolderId:
            return IntToStr(numbers.folderId);
        case FolderField::FirstFile:
            return EntryText(numbers.firstFile);
        case FolderField::EndFile:
            return EntryText(numbers.endFile);
        case FolderField::Path:
            return std::string(texts_.read(TextEntry(record, Path)));
        case FolderField::FolderTime:
            return std::string(texts_.read(TextEntry(record, Time)));
        case FolderField::FileCount:
            return std::string(texts_.read(TextEntry(record, Files)));
        case FolderField::ByteCount:
            return std::string(texts_.read(TextEntry(record, Bytes)));
        case FolderField::FolderCount:
            return std::string(texts_.read(TextEntry(record, Folders)));
        case FolderField::FolderName:
            return std::string(texts_.read(TextEntry(record, Name)));
    }
    throw std::out_of_range("no such folder field");
}

void FolderTable::setCounts(std::size_t record, const FolderCounts& counts) {
    texts_.replace(TextEntry(record, Files), IntToStr(counts.files));
    texts_.replace(TextEntry(record, Bytes), FloatToStr(counts.bytes));
    texts_.replace(TextEntry(record, Folders), IntToStr(counts.folders));
    counts_[record] = counts;
}

void FolderTable::appendRecord(const NewRecord& record, std::string_view location,
                               const FolderIdentity& identity, std::size_t parent) {
    const std::size_t records = recordCount();
    try {
        for (std::string_view text :
             {record.path, record.folderTime, std::string_view("0"), std::string_view("0"),
              std::string_view("0"), record.folderName}) {
            texts_.append(text);
        }
        locations_.append(location);
        identities_.push_back(identity);
        parents_.push_back(static_cast<std::uint32_t>(parent));
        counts_.emplace_back();
        numbers_.push_back({record.level, record.parentId, record.folderId, 0, 0});
    } catch (...) {
        // A record is all its texts and numbers or none: every later record keeps its place.
        texts_.truncate(records * StoredTexts);
        locations_.truncate(records);
        identities_.resize(std::min(identities_.size(), records));
        parents_.resize(std::min(parents_.size(), records));
        counts_.resize(std::min(counts_.size(), records));
        throw;
    }
}

void FolderTable::clear() {
    texts_.clear();
    numbers_.clear();
    locations_.clear();
    identities_.clear();
    parents_.clear();
    counts_.clear();
}

}  // namespace qelm
