#include "listing/FilePairs.h"

#include <stdexcept>
#include <string>
#include <vector>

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
        pairs.push_back({{folders.path(r), {}}, r});
    }
    return pairs;
}

void ExportFilePairs(const FileTable& files, std::int32_t attributeMask, std::int32_t sortColumn,
                     PairList& pairs, ListingPool* pool) {
    // Many pieces a thread, so that a thread the machine holds up holds up little.
    constexpr std::size_t PieceSize = 1 << 12;
    const FileField field = SortField(sortColumn);
    // First which records pass and how many in each piece, then the pairs of each piece at
    // its place.
    const std::size_t records = files.recordCount();
    std::vector<std::uint8_t> passes(records);
    std::vector<std::size_t> placeOfPiece((records + PieceSize - 1) / PieceSize + 1);
    ParallelFor(pool, records, PieceSize, [&](std::size_t begin, std::size_t end) {
        std::size_t count = 0;
        for (std::size_t f = begin; f < end; ++f) {
            passes[f] = PassesAttributeFilter(files.field(f, FileField::FileAttr), attributeMask);
            count += passes[f];
        }
        placeOfPiece[begin / PieceSize + 1] = count;
    });
    for (std::size_t i = 1; i < placeOfPiece.size(); ++i) {
        placeOfPiece[i] += placeOfPiece[i - 1];
    }
    pairs.resize(placeOfPiece.back());
    ParallelFor(pool, records, PieceSize, [&](std::size_t begin, std::size_t end) {
        std::size_t place = placeOfPiece[begin / PieceSize];
        for (std::size_t f = begin; f < end; ++f) {
            if (passes[f] != 0) {
                const std::string_view folder = files.field(f, FileField::FileFolder);
                pairs[place++] = {
                    sortColumn == 0 ? SortKey{folder, {}} : SortKey{files.field(f, field), folder},
                    f};
            }
        }
    });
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
