/*
 * Finds the largest files of a scan, totals files by extension and maps a file record back to its
 * folder. Both walks split the table into pieces for the pool; each piece gathers into locals and
 * takes a mutex only to merge them, and the merged result is sorted at the end. A set stop flag
 * skips the pieces not yet begun, so the caller has to check the flag before using a result. The
 * folder index is built once and then answers by binary search.
 */
#include "viewlogic/FileRanking.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <unordered_map>

#include "engine/TextFormat.h"
#include "listing/FilePairs.h"
#include "platform/CivilTime.h"
#include "viewlogic/SpaceTotals.h"

namespace qelm {

namespace {

// Files a piece reads before it looks at the stop flag again.
constexpr std::size_t PieceSize = 32768;

bool Stopped(const std::atomic<bool>* stop) {
    // Relaxed order is enough because the flag only says to quit and no other data is read on the
    // strength of it.
    return stop != nullptr && stop->load(std::memory_order_relaxed);
}

// Larger first; of equal size, the earlier record first.
bool Before(const RankedFile& a, const RankedFile& b) {
    // Record numbers differ, so no two files tie and the result does not depend on the order in
    // which pieces are merged.
    return a.bytes != b.bytes ? a.bytes > b.bytes : a.record < b.record;
}

// Keeps the `count` first of `files` in order.
void KeepFirst(std::vector<RankedFile>& files, std::size_t count) {
    if (files.size() > count) {
        // Moves the `count` best to the front without ordering the rest, so only the files kept
        // are sorted.
        std::nth_element(files.begin(), files.begin() + static_cast<std::ptrdiff_t>(count),
                         files.end(), Before);
        files.resize(count);
    }
    std::sort(files.begin(), files.end(), Before);
}

}  // namespace

std::vector<RankedFile> LargestFiles(const FileTable& files, const FileFilter& filter,
                                     std::size_t count, ListingPool* pool,
                                     const std::atomic<bool>* stop) {
    std::mutex mutex;
    std::vector<RankedFile> best;
    // With a count of 0 the trimming test below would hold after each file, for a result that is
    // empty anyway.
    if (count == 0) {
        return best;
    }
    ParallelFor(pool, files.recordCount(), PieceSize, [&](std::size_t begin, std::size_t end) {
        if (Stopped(stop)) {
            return;
        }
        std::vector<RankedFile> piece;
        std::string fileExt;
        for (std::size_t r = begin; r < end; ++r) {
            if (!files.counted(r)) {
                continue;
            }
            if (filter.fileExt) {
                // appendField adds to the text, so the buffer, reused to spare allocations, has to
                // be emptied for each file.
                fileExt.clear();
                files.appendField(fileExt, r, FileField::FileExt);
                if (fileExt != *filter.fileExt) {
                    continue;
                }
            }
            if (!PassesAttributeFilter(files.attributes(r), filter.attributeMask)) {
                continue;
            }
            if (filter.changed) {
                const std::int64_t changed = SecondsOfCivilTime(UnpackDosDateTime(files.time(r)));
                // Open at `after` and closed at `upTo`, so adjoining spans share no file: for 100
                // to 200, a time of 100 fails and 200 passes.
                if (changed <= filter.changed->after || changed > filter.changed->upTo) {
                    continue;
                }
            }
            piece.push_back({FileBytes(files.size(r)), r});
            // Trimmed as it goes, so a piece holds at most twice the count.
            if (piece.size() >= 2 * count) {
                // With a count of 100, the piece is cut back to 100 each time it reaches 200. A
                // file dropped here already has 100 files ahead of it in its own piece, so it
                // cannot be in the final result.
                KeepFirst(piece, count);
            }
        }
        KeepFirst(piece, count);
        // Taken only after the piece is trimmed, so at most `count` entries are copied under the
        // lock.
        const std::lock_guard lock(mutex);
        best.insert(best.end(), piece.begin(), piece.end());
    });
    // The pieces are each in order but simply joined end to end, so the whole is ranked and cut
    // once more.
    KeepFirst(best, count);
    return best;
}

std::vector<FileTypeTotal> FileTypeTotals(const FileTable& files, std::int32_t attributeMask,
                                          ListingPool* pool, const std::atomic<bool>* stop) {
    std::mutex mutex;
    std::unordered_map<std::string, FileTypeTotal> all;
    ParallelFor(pool, files.recordCount(), PieceSize, [&](std::size_t begin, std::size_t end) {
        if (Stopped(stop)) {
            return;
        }
        std::unordered_map<std::string, FileTypeTotal> piece;
        std::string fileExt;
        for (std::size_t r = begin; r < end; ++r) {
            if (!files.counted(r)) {
                continue;
            }
            if (!PassesAttributeFilter(files.attributes(r), attributeMask)) {
                continue;
            }
            fileExt.clear();
            files.appendField(fileExt, r, FileField::FileExt);
            // A new extension starts with zeroed totals, and a file count of 0 is what marks it as
            // new below.
            FileTypeTotal& total = piece[fileExt];
            if (total.files == 0) {
                total.fileExt = fileExt;
            }
            ++total.files;
            total.bytes += FileBytes(files.size(r));
        }
        const std::lock_guard lock(mutex);
        // The same extension may turn up in several pieces, so the sums are added to what is
        // already there.
        for (const auto& [ext, total] : piece) {
            FileTypeTotal& sum = all[ext];
            sum.fileExt = total.fileExt;
            sum.files += total.files;
            sum.bytes += total.bytes;
        }
    });
    std::vector<FileTypeTotal> totals;
    totals.reserve(all.size());
    for (const auto& entry : all) {
        totals.push_back(entry.second);
    }
    // The hash map has no set order. Extensions are unique, so the last comparison settles every
    // tie and the order is repeatable.
    std::sort(totals.begin(), totals.end(), [](const FileTypeTotal& a, const FileTypeTotal& b) {
        if (a.bytes != b.bytes) {
            return a.bytes > b.bytes;
        }
        if (a.files != b.files) {
            return a.files > b.files;
        }
        return a.fileExt < b.fileExt;
    });
    return totals;
}

FileFolderIndex::FileFolderIndex(const FolderTable& folders) {
    for (std::size_t r = 0; r < folders.recordCount(); ++r) {
        const std::uint64_t first = folders.firstFile(r);
        const std::uint64_t end = folders.endFile(r);
        // Folders without files of their own are left out. An empty range [5, 5) beside [5, 9)
        // could be the one the search for record 5 lands on, and the root would be returned
        // wrongly.
        if (end > first) {
            ranges_.push_back({first, end, r});
        }
    }
    // folderOf searches by halves and needs the ranges ascending by first record, whatever order
    // the folder records have.
    std::sort(ranges_.begin(), ranges_.end(),
              [](const Range& a, const Range& b) { return a.firstRecord < b.firstRecord; });
}

std::size_t FileFolderIndex::folderOf(std::size_t fileRecord) const {
    // Finds the first range that starts after the record, so the range before it is the only one
    // that can hold it. With [0, 3) and [5, 9), record 6 falls in the second; record 4 is past the
    // end of the first and gives 0.
    const auto after = std::upper_bound(
        ranges_.begin(), ranges_.end(), fileRecord,
        [](std::size_t record, const Range& range) { return record < range.firstRecord; });
    // The first test also covers an index without ranges, where there is no previous element to
    // read.
    if (after == ranges_.begin() || fileRecord >= std::prev(after)->endRecord) {
        return 0;
    }
    return std::prev(after)->folder;
}

}  // namespace qelm
