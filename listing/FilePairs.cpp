#include "listing/FilePairs.h"

#include <stdexcept>
#include <string>
#include <vector>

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

bool PassesAttributeFilter(std::uint32_t attributes, std::int32_t attributeMask) {
    return (static_cast<std::int32_t>(attributes) & attributeMask) > 0;
}

PairList FolderPairs(const FolderTable& folders, KeyTexts& keys) {
    std::string texts;
    std::vector<std::size_t> ends;
    ends.reserve(folders.recordCount());
    for (std::size_t r = 1; r < folders.recordCount(); ++r) {
        texts += folders.path(r);
        ends.push_back(texts.size());
    }
    // The keys point into the string where it stays.
    keys.assign(1, std::move(texts));
    const std::string_view kept = keys.front();
    PairList pairs;
    pairs.reserve(ends.size());
    for (std::size_t i = 0, start = 0; i < ends.size(); start = ends[i++]) {
        pairs.push_back({{kept.substr(start, ends[i] - start), {}}, i + 1});
    }
    return pairs;
}

void ExportFilePairs(const FileTable& files, std::int32_t attributeMask, std::int32_t sortColumn,
                     PairList& pairs, KeyTexts& keys, ListingPool* pool) {
    // Many pieces a thread, so that a thread the machine holds up holds up little.
    constexpr std::size_t PieceSize = 1 << 12;
    const FileField field = SortField(sortColumn);
    // First which records pass and how many in each piece, then the pairs of each piece at
    // its place, with the texts of its keys.
    const std::size_t records = files.recordCount();
    const std::size_t pieces = (records + PieceSize - 1) / PieceSize;
    std::vector<std::uint8_t> passes(records);
    std::vector<std::size_t> placeOfPiece(pieces + 1);
    ParallelFor(pool, records, PieceSize, [&](std::size_t begin, std::size_t end) {
        std::size_t count = 0;
        for (std::size_t f = begin; f < end; ++f) {
            passes[f] = PassesAttributeFilter(files.attributes(f), attributeMask);
            count += passes[f];
        }
        placeOfPiece[begin / PieceSize + 1] = count;
    });
    for (std::size_t i = 1; i < placeOfPiece.size(); ++i) {
        placeOfPiece[i] += placeOfPiece[i - 1];
    }
    pairs.resize(placeOfPiece.back());
    // The texts of the files' folders first, then those of the pieces' keys.
    const std::size_t folderTexts = files.folderCount();
    keys.assign(folderTexts + (sortColumn == 0 ? 0 : pieces), {});
    for (std::size_t e = 0; e < folderTexts; ++e) {
        files.appendFolderText(keys[e], e);
    }
    ParallelFor(pool, records, PieceSize, [&](std::size_t begin, std::size_t end) {
        const std::size_t first = placeOfPiece[begin / PieceSize];
        std::size_t place = first;
        for (std::size_t f = begin; f < end; ++f) {
            if (passes[f] != 0) {
                pairs[place++] = {{keys[files.folderEntryOf(f)], {}}, f};
            }
        }
        if (sortColumn == 0) {
            return;
        }
        // The texts of the piece's keys lie end to end in one string, which is made whole
        // before the keys point into it.
        std::string& texts = keys[folderTexts + begin / PieceSize];
        std::vector<std::size_t> ends;
        ends.reserve(place - first);
        for (std::size_t p = first; p < place; ++p) {
            files.appendField(texts, pairs[p].number, field);
            ends.push_back(texts.size());
        }
        std::size_t start = 0;
        for (std::size_t p = first; p < place; ++p) {
            const std::size_t stop = ends[p - first];
            pairs[p].key = {std::string_view(texts).substr(start, stop - start), pairs[p].key.head};
            start = stop;
        }
    });
}

PairList ExportFolderRuns(const FileTable& files, std::int32_t attributeMask, KeyTexts& keys,
                          std::vector<RecordRun>& runs, std::size_t& passing) {
    PairList pairs;
    runs.clear();
    passing = 0;
    // The table keeps a folder's text as what follows another's: each is made whole once.
    keys.assign(files.folderCount(), {});
    for (std::size_t e = 0; e < keys.size(); ++e) {
        files.appendFolderText(keys[e], e);
    }
    for (std::size_t f = 0; f < files.recordCount(); ++f) {
        if (!PassesAttributeFilter(files.attributes(f), attributeMask)) {
            continue;
        }
        ++passing;
        const std::string_view folder = keys[files.folderEntryOf(f)];
        if (!runs.empty() && pairs.back().key.head == folder) {
            runs.back().end = static_cast<std::uint32_t>(f + 1);
            continue;
        }
        pairs.push_back({{folder, {}}, runs.size()});
        runs.push_back({static_cast<std::uint32_t>(f), static_cast<std::uint32_t>(f + 1)});
    }
    return pairs;
}

PairList ViewFilePairs(const FileTable& files, std::size_t firstEntry, std::size_t endEntry,
                       std::int32_t attributeMask, std::int32_t sortColumn, KeyTexts& keys,
                       const std::atomic<bool>* stop) {
    const FileField field = SortField(sortColumn);
    PairList pairs;
    std::string texts;
    std::vector<std::size_t> ends;
    for (std::size_t p = firstEntry; p < endEntry; p += FileTable::RecordSize) {
        const std::size_t record = p / FileTable::RecordSize;
        if (stop != nullptr && (record - firstEntry / FileTable::RecordSize) % 1024 == 0 &&
            stop->load(std::memory_order_relaxed)) {
            break;
        }
        if (PassesAttributeFilter(files.attributes(record), attributeMask)) {
            files.appendField(texts, record, field);
            ends.push_back(texts.size());
            pairs.push_back({{}, p});
        }
    }
    // The keys point into the string where it stays.
    keys.assign(1, std::move(texts));
    const std::string_view kept = keys.front();
    std::size_t start = 0;
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        pairs[i].key = {kept.substr(start, ends[i] - start), {}};
        start = ends[i];
    }
    return pairs;
}

}  // namespace qelm
