/*
 * Turns a comparison of two scans into rows for display: the entries that changed most, and the
 * totals of each file type then and now. Both lists go by the comparison's entry numbers, and for
 * each scan they look up the entry's record number and whether it was a folder there, because the
 * two scans can differ in both. The type totals are gathered in pieces that may run on several
 * threads and are joined under a lock.
 */
#include "viewlogic/ChangeLists.h"

#include <algorithm>
#include <functional>
#include <mutex>
#include <unordered_map>

#include "engine/TextFormat.h"
#include "viewlogic/ChangeOrder.h"
#include "viewlogic/SpaceTotals.h"

namespace qelm {

namespace {

// Entries a piece reads before it looks at the stop flag again.
constexpr std::size_t PieceSize = 32768;

/// The packed last-write time of the entry's record in one scan.
std::int32_t TimeOf(const ScanResult& scan, std::uint32_t record, bool folder) {
    // Folders and files have separate tables, so a record number means nothing without the folder
    // flag of the same scan.
    return folder ? scan.FolderTable.folderTime(record) : scan.FileTable.time(record);
}

/// The `Path` of the folder entry `folder`, as the scan now has it, else the scan then.
std::string FolderPath(const ScanComparison& comparison, std::size_t folder) {
    // An entry that is a file now has a record in the file table, which must not be used to index
    // the folder table; its path then comes from the earlier scan.
    if (comparison.recordNow(folder) != ScanComparison::NoRecord && comparison.folderNow(folder)) {
        return comparison.now().FolderTable.path(comparison.recordNow(folder));
    }
    return comparison.then().FolderTable.path(comparison.recordThen(folder));
}

}  // namespace

std::vector<ChangedEntryRow> LargestChangeRows(const ScanComparison& comparison, std::size_t count,
                                               std::string_view rootText) {
    const std::vector<std::size_t> entries =
        LargestChanges(comparison, count, std::less<std::size_t>{});
    std::vector<ChangedEntryRow> rows;
    rows.reserve(entries.size());
    for (const std::size_t entry : entries) {
        ChangeRowTexts texts = ChangeRowTextsOf(comparison, entry);
        ChangedEntryRow row;
        row.entry = entry;
        // The root takes the caller's text as its name, and its folder stays empty because its
        // parent is not asked for.
        row.name = entry == ScanComparison::Root ? std::string(rootText) : std::move(texts.name);
        if (entry != ScanComparison::Root) {
            row.folder = FolderPath(comparison, comparison.parent(entry));
        }
        row.then = std::move(texts.then);
        row.now = std::move(texts.now);
        row.change = std::move(texts.change);
        row.bytesThen = comparison.bytesThen(entry);
        row.bytesNow = comparison.bytesNow(entry);
        row.bytesChange = comparison.change(entry);
        row.inThen = comparison.recordThen(entry) != ScanComparison::NoRecord;
        row.inNow = comparison.recordNow(entry) != ScanComparison::NoRecord;
        // The root has no time of its own.
        const bool dated = entry != ScanComparison::Root;
        // A record number may be used only when the entry is in that scan, so a new entry keeps an
        // empty earlier date and a deleted one an empty present date.
        if (dated && row.inThen) {
            const std::int32_t time = TimeOf(comparison.then(), comparison.recordThen(entry),
                                             comparison.folderThen(entry));
            // Packed times from 2044 on set the top bit and would be negative as signed numbers;
            // unsigned, they still compare in order of time.
            row.momentThen = static_cast<std::uint32_t>(time);
            row.dateThen = FormatFileDate(UnpackDosDateTime(time));
        }
        if (dated && row.inNow) {
            const std::int32_t time =
                TimeOf(comparison.now(), comparison.recordNow(entry), comparison.folderNow(entry));
            row.momentNow = static_cast<std::uint32_t>(time);
            row.dateNow = FormatFileDate(UnpackDosDateTime(time));
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<TypeChange> TypeChanges(const ScanComparison& comparison, ListingPool* pool,
                                    const std::atomic<bool>* stop) {
    using Totals = std::unordered_map<std::string, TypeChange>;
    std::mutex mutex;
    Totals all;
    // Once the stop flag is set, pieces not yet begun return at once, so the result then covers
    // just the pieces that ran.
    ParallelFor(pool, comparison.entryCount(), PieceSize, [&](std::size_t begin, std::size_t end) {
        if (stop != nullptr && stop->load(std::memory_order_relaxed)) {
            return;
        }
        // Each piece sums into its own map and so needs the lock just once, at its end.
        Totals piece;
        std::string fileExt;
        // A file's side of the entry: its type's files and bytes in that scan.
        const auto add = [&](const ScanResult& scan, std::uint32_t record, bool nowSide) {
            if (!scan.FileTable.counted(record)) {
                return;
            }
            // The text is reused from file to file and appendField adds to its end, so it must be
            // emptied first.
            fileExt.clear();
            scan.FileTable.appendField(fileExt, record, FileField::FileExt);
            TypeChange& total = piece[fileExt];  // its extension is set as the pieces join
            const std::uint64_t bytes = FileBytes(scan.FileTable.size(record));
            (nowSide ? total.filesNow : total.filesThen) += 1;
            (nowSide ? total.bytesNow : total.bytesThen) += bytes;
        };
        for (std::size_t e = begin; e < end; ++e) {
            if (comparison.state(e) == ChangeState::Unknown) {
                continue;
            }
            // The two sides are tested separately: a file in both scans adds one to filesThen and
            // one to filesNow, while an entry that turned from a file into a folder counts on the
            // earlier side alone.
            if (comparison.recordThen(e) != ScanComparison::NoRecord && !comparison.folderThen(e)) {
                add(comparison.then(), comparison.recordThen(e), false);
            }
            if (comparison.recordNow(e) != ScanComparison::NoRecord && !comparison.folderNow(e)) {
                add(comparison.now(), comparison.recordNow(e), true);
            }
        }
        const std::lock_guard lock(mutex);
        for (auto& [ext, total] : piece) {
            TypeChange& sum = all[ext];
            sum.fileExt = ext;
            sum.filesThen += total.filesThen;
            sum.filesNow += total.filesNow;
            sum.bytesThen += total.bytesThen;
            sum.bytesNow += total.bytesNow;
        }
    });
    std::vector<TypeChange> totals;
    totals.reserve(all.size());
    for (auto& entry : all) {
        totals.push_back(std::move(entry.second));
    }
    // Extensions are unique here, so breaking ties by them gives the same order whatever the map's
    // order or the order in which pieces finished.
    std::ranges::sort(totals, [](const TypeChange& a, const TypeChange& b) {
        const std::uint64_t sa = ChangeSize(a.change());
        const std::uint64_t sb = ChangeSize(b.change());
        return sa != sb ? sa > sb : a.fileExt < b.fileExt;
    });
    return totals;
}

}  // namespace qelm
