#include "viewlogic/NameSearch.h"

#include <algorithm>
#include <mutex>

#include "engine/TextFormat.h"
#include "listing/FilePairs.h"
#include "viewlogic/SpaceTotals.h"

namespace qelm {

namespace {

// Names a piece reads before it looks at the stop flag again.
constexpr std::size_t SearchPiece = 16384;
// Records a piece of an order sorts alone before the pieces are merged.
constexpr std::size_t SortPiece = 65536;
// Records a merge moves before it looks at the stop flag again.
constexpr std::size_t MergeStep = 65536;

bool Stopped(const std::atomic<bool>* stop) {
    return stop != nullptr && stop->load(std::memory_order_relaxed);
}

// What one piece of a search found, its folders and files apart so that the result lists
// every folder before every file.
struct SearchPieceResult {
    std::vector<FoundName> folders;
    std::vector<FoundName> files;
    std::uint64_t fileBytes = 0;
    std::uint64_t folderBytes = 0;
};

char Upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// -1, 0 or 1 as `a` comes before, with or after `b` once both are upper-cased as the tables
// show names, by their bytes read unsigned.
int CompareUpperCased(std::string_view a, std::string_view b) {
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i) {
        const auto x = static_cast<unsigned char>(Upper(a[i]));
        const auto y = static_cast<unsigned char>(Upper(b[i]));
        if (x != y) {
            return x < y ? -1 : 1;
        }
    }
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

std::string_view NameOf(const ScanResult& scan, FoundName found) {
    return found.folder ? scan.FolderTable.folderName(found.record)
                        : scan.FileTable.rawName(found.record);
}

template <typename Value>
int Compare(Value a, Value b) {
    return a < b ? -1 : b < a ? 1 : 0;
}

// Merges the ordered runs [begin, middle) and [middle, end) of `from` into `to`; false where
// it stopped.
template <typename Item, typename Less>
bool MergeRuns(const std::vector<Item>& from, std::vector<Item>& to, std::size_t begin,
               std::size_t middle, std::size_t end, const Less& less,
               const std::atomic<bool>* stop) {
    std::size_t left = begin;
    std::size_t right = middle;
    for (std::size_t out = begin; out < end; ++out) {
        if ((out - begin) % MergeStep == 0 && Stopped(stop)) {
            return false;
        }
        if (right == end || (left < middle && !less(from[right], from[left]))) {
            to[out] = from[left++];
        } else {
            to[out] = from[right++];
        }
    }
    return true;
}

// Puts into `found` the first `shown` of `keyed`, whose pieces of SortPiece are each ordered by
// `less`, in that order, taken from the pieces' heads; then the rest in no set order. Leaves
// `found` as it is where it stopped.
template <typename Keyed, typename Less>
void TakeFirst(const std::vector<Keyed>& keyed, std::vector<FoundName>& found, std::size_t shown,
               const Less& less, const std::atomic<bool>* stop) {
    struct Run {
        std::size_t at;
        std::size_t end;
    };
    std::vector<Run> runs;
    for (std::size_t begin = 0; begin < keyed.size(); begin += SortPiece) {
        runs.push_back({begin, std::min(begin + SortPiece, keyed.size())});
    }
    // A heap of the runs whose head comes first on top.
    const auto later = [&](const Run& a, const Run& b) { return less(keyed[b.at], keyed[a.at]); };
    std::make_heap(runs.begin(), runs.end(), later);
    std::vector<FoundName> ordered;
    ordered.reserve(keyed.size());
    while (ordered.size() < shown && !runs.empty()) {
        if (ordered.size() % MergeStep == 0 && Stopped(stop)) {
            return;
        }
        std::pop_heap(runs.begin(), runs.end(), later);
        Run& run = runs.back();
        ordered.push_back(keyed[run.at].second);
        if (++run.at == run.end) {
            runs.pop_back();
        } else {
            std::push_heap(runs.begin(), runs.end(), later);
        }
    }
    for (const Run& run : runs) {
        for (std::size_t i = run.at; i < run.end; ++i) {
            ordered.push_back(keyed[i].second);
        }
    }
    found = std::move(ordered);
}

// Orders `found` by the keys `keyOf` reads for each, compared by `compare` (less than 0: the
// first comes first), the other way where `descending`; those of equal keys as a search gives
// them; only the first `shown` need be in order. The keys are read once, on the pool, then
// pieces are sorted there and merged, on the pool where all are needed.
template <typename KeyOf, typename KeyCompare>
void OrderByKeys(std::vector<FoundName>& found, const KeyOf& keyOf, const KeyCompare& compare,
                 bool descending, std::size_t shown, ListingPool* pool,
                 const std::atomic<bool>* stop) {
    using Keyed = std::pair<decltype(keyOf(FoundName{})), FoundName>;
    const std::size_t count = found.size();
    std::vector<Keyed> keyed(count);
    ParallelFor(pool, count, SortPiece, [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end && !Stopped(stop); ++i) {
            keyed[i] = {keyOf(found[i]), found[i]};
        }
    });
    const auto less = [&](const Keyed& a, const Keyed& b) {
        const int order = compare(a.first, b.first);
        if (order != 0) {
            return descending ? order > 0 : order < 0;
        }
        // As a search gives them: folders first, each kind in record order.
        return a.second.folder != b.second.folder ? a.second.folder > b.second.folder
                                                  : a.second.record < b.second.record;
    };
    ParallelFor(pool, count, SortPiece, [&](std::size_t begin, std::size_t end) {
        if (!Stopped(stop)) {
            std::sort(keyed.begin() + static_cast<std::ptrdiff_t>(begin),
                      keyed.begin() + static_cast<std::ptrdiff_t>(end), less);
        }
    });
    if (shown < count) {
        TakeFirst(keyed, found, shown, less, stop);
        return;
    }
    // Runs of twice the length each round, merged pairwise on the pool.
    std::vector<Keyed> merged(count);
    for (std::size_t run = SortPiece; run < count; run *= 2) {
        std::atomic<bool> whole = true;
        const std::size_t pairs = (count + 2 * run - 1) / (2 * run);
        ParallelFor(pool, pairs, 1, [&](std::size_t begin, std::size_t end) {
            for (std::size_t pair = begin; pair < end; ++pair) {
                const std::size_t first = pair * 2 * run;
                const std::size_t middle = std::min(first + run, count);
                const std::size_t last = std::min(first + 2 * run, count);
                if (!MergeRuns(keyed, merged, first, middle, last, less, stop)) {
                    whole = false;
                }
            }
        });
        if (!whole || Stopped(stop)) {
            return;
        }
        keyed.swap(merged);
    }
    if (Stopped(stop)) {
        return;
    }
    for (std::size_t i = 0; i < count; ++i) {
        found[i] = keyed[i].second;
    }
}

}  // namespace

std::uint64_t FoundBytes(const ScanResult& scan, FoundName found) {
    return found.folder ? SubtreeTotalsOf(scan, found.record).bytes
                        : FileBytes(scan.FileTable.size(found.record));
}

std::int32_t FoundTime(const ScanResult& scan, FoundName found) {
    return found.folder ? scan.FolderTable.folderTime(found.record)
                        : scan.FileTable.time(found.record);
}

std::string FoundFolderPath(const ScanResult& scan, FoundName found) {
    return found.folder ? scan.FolderTable.path(scan.FolderTable.parentOf(found.record))
                        : scan.FileTable.fileFolder(found.record);
}

NameSearchResult SearchNames(const ScanResult& scan, NameKinds kinds, std::int32_t attributeMask,
                             const NameMatcherMaker& maker, ListingPool* pool,
                             const std::atomic<bool>* stop) {
    const FolderTable& folderTable = scan.FolderTable;
    const FileTable& fileTable = scan.FileTable;
    // The folders but the drive root, then the files, as one run of items.
    const std::size_t folders =
        kinds == NameKinds::Files ? 0 : std::max<std::size_t>(folderTable.recordCount(), 1) - 1;
    const std::size_t files = kinds == NameKinds::Folders ? 0 : fileTable.recordCount();
    const std::size_t items = folders + files;
    std::vector<SearchPieceResult> pieces((items + SearchPiece - 1) / SearchPiece);
    ParallelFor(pool, items, SearchPiece, [&](std::size_t begin, std::size_t end) {
        if (Stopped(stop)) {
            return;
        }
        SearchPieceResult& piece = pieces[begin / SearchPiece];
        const std::unique_ptr<NameMatcher> matcher = maker();
        for (std::size_t item = begin; item < end; ++item) {
            if (item < folders) {
                const std::size_t record = item + 1;
                if (matcher->Matches(folderTable.folderName(record))) {
                    piece.folders.push_back({record, 1});
                    piece.folderBytes += SubtreeTotalsOf(scan, record).bytes;
                }
                continue;
            }
            const std::size_t record = item - folders;
            if (PassesAttributeFilter(fileTable.attributes(record), attributeMask) &&
                matcher->Matches(fileTable.rawName(record))) {
                piece.files.push_back({record, 0});
                if (fileTable.counted(record)) {
                    piece.fileBytes += FileBytes(fileTable.size(record));
                }
            }
        }
    });
    NameSearchResult result;
    if (Stopped(stop)) {
        return result;
    }
    std::size_t found = 0;
    for (const SearchPieceResult& piece : pieces) {
        found += piece.folders.size() + piece.files.size();
        result.folders += piece.folders.size();
        result.files += piece.files.size();
        result.fileBytes += piece.fileBytes;
        result.folderBytes += piece.folderBytes;
    }
    result.found.reserve(found);
    // The folders' items come before the files': the pieces' folders, then their files, keep
    // both in record order.
    for (const SearchPieceResult& piece : pieces) {
        result.found.insert(result.found.end(), piece.folders.begin(), piece.folders.end());
    }
    for (const SearchPieceResult& piece : pieces) {
        result.found.insert(result.found.end(), piece.files.begin(), piece.files.end());
    }
    return result;
}

std::string FindingsLine(const NameSearchResult& result, NameKinds kinds, std::size_t shown) {
    const auto part = [](const char* kind, std::uint64_t count, std::uint64_t bytes) {
        return std::string(kind) + " " + FormatThousandsOrZero(static_cast<long double>(count)) +
               " 個 (" + FormatThousandsOrZero(static_cast<long double>(bytes)) + " バイト)";
    };
    std::string line;
    if (kinds != NameKinds::Folders) {
        line = part("ファイル", result.files, result.fileBytes);
    }
    if (kinds != NameKinds::Files) {
        line += (line.empty() ? "" : "、") + part("フォルダ", result.folders, result.folderBytes);
    }
    if (result.found.size() > shown) {
        line += "。最初の " + FormatThousandsOrZero(static_cast<long double>(shown)) +
                " 件を表示しています";
    }
    return line;
}

void OrderFound(const ScanResult& scan, std::vector<FoundName>& found, FoundColumn column,
                bool descending, std::size_t shown, ListingPool* pool,
                const std::atomic<bool>* stop) {
    switch (column) {
        case FoundColumn::Name:
            OrderByKeys(
                found, [&scan](FoundName f) { return NameOf(scan, f); }, CompareUpperCased,
                descending, shown, pool, stop);
            return;
        case FoundColumn::Size:
            OrderByKeys(
                found, [&scan](FoundName f) { return FoundBytes(scan, f); }, Compare<std::uint64_t>,
                descending, shown, pool, stop);
            return;
        case FoundColumn::Date:
            // Read unsigned, the packed times order as the moments they stand for.
            OrderByKeys(
                found,
                [&scan](FoundName f) { return static_cast<std::uint32_t>(FoundTime(scan, f)); },
                Compare<std::uint32_t>, descending, shown, pool, stop);
            return;
        case FoundColumn::Folder:
            OrderByKeys(
                found, [&scan](FoundName f) { return FoundFolderPath(scan, f); },
                [](std::string_view a, std::string_view b) { return a.compare(b); }, descending,
                shown, pool, stop);
            return;
    }
}

}  // namespace qelm
