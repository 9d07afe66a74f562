#include "listing/FilePairs.h"

#include <stdexcept>
#include <string>

#include "engine/TextFormat.h"

namespace qelm {

namespace {

/// The record field that a sort column names: 0 name, 1 date, 2 size, 5 extension.
FileField SortField(std::int32_t sortColumn) {
    switch (sortColumn) {
        case 0:
            return FileField::FileName;
        case 1:
            return FileField::FileDate;
        case 2:
            return FileField::SizeKey;
        case 5:
            return FileField::FileExt;
        default:
            throw std::invalid_argument("sort column " + std::to_string(sortColumn));
    }
}

}  // namespace

bool PassesAttributeFilter(std::string_view fileAttr, std::int32_t attributeMask) {
    return (StrToInt(fileAttr) & attributeMask) > 0;
}

PairList FolderPairs(const FolderTable& folders) {
    PairList pairs;
    pairs.reserve(folders.recordCount());
    for (std::size_t r = 1; r < folders.recordCount(); ++r) {
        pairs.push_back({{folders.field(r, FolderField::Path), {}}, r});
    }
    return pairs;
}

PairList ExportFilePairs(const FileTable& files, std::int32_t attributeMask,
                         std::int32_t sortColumn) {
    const FileField field = SortField(sortColumn);
    PairList pairs;
    pairs.reserve(files.recordCount());
    for (std::size_t f = 0; f < files.recordCount(); ++f) {
        if (!PassesAttributeFilter(files.field(f, FileField::FileAttr), attributeMask)) {
            continue;
        }
        const std::string_view folder = files.field(f, FileField::FileFolder);
        pairs.push_back(
            {sortColumn == 0 ? SortKey{folder, {}} : SortKey{files.field(f, field), folder}, f});
    }
    return pairs;
}

PairList ViewFilePairs(const FileTable& files, std::size_t firstEntry, std::size_t endEntry,
                       std::int32_t attributeMask, std::int32_t sortColumn) {
    const FileField field = SortField(sortColumn);
    PairList pairs;
    for (std::size_t p = firstEntry; p < endEntry; p += FileTable::RecordSize) {
        const std::size_t record = p / FileTable::RecordSize;
        if (PassesAttributeFilter(files.field(record, FileField::FileAttr), attributeMask)) {
            pairs.push_back({{files.field(record, field), {}}, p});
        }
    }
    return pairs;
}

}  // namespace qelm
