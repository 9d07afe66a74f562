#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ListingPool.h"
#include "engine/ScanComparison.h"

// The lists of a comparison of two scans beside its tree: the largest changes among files and
// folders, and the change of each file type. Made on the pool, off the window thread.

namespace qelm {

/// A row of the list of the largest changes, its texts copied out of the two scans' tables.
struct ChangedEntryRow {
    std::size_t entry = 0;
    std::string name;    // the drive's text for the root
    std::string folder;  // the `Path` of its folder, as the scan now has it, else the scan then
    std::string then;    // as the tree shows them
    std::string now;
    std::string change;
    // "yy-mm-dd hh:nn" as the tables show it; empty where it was not there, and for the root
    std::string dateThen;
    std::string dateNow;
    // What the rows are ordered by: the bytes, the signed change, and the packed last-write
    // times read unsigned, as moments order (the texts have two-digit years).
    long double bytesThen = 0;
    long double bytesNow = 0;
    std::int64_t bytesChange = 0;
    std::uint32_t momentThen = 0;
    std::uint32_t momentNow = 0;
    bool inThen = false;
    bool inNow = false;
};

/// The `count` entries of `comparison` of the largest changes, largest first and equal ones in
/// the comparison's order (LargestChanges), as rows; the root named `rootText`.
std::vector<ChangedEntryRow> LargestChangeRows(const ScanComparison& comparison, std::size_t count,
                                               std::string_view rootText);

/// The files of one `FileExt` in each scan.
struct TypeChange {
    std::string fileExt;
    std::uint64_t filesThen = 0;
    std::uint64_t filesNow = 0;
    std::uint64_t bytesThen = 0;
    std::uint64_t bytesNow = 0;

    std::int64_t change() const {
        return static_cast<std::int64_t>(bytesNow) - static_cast<std::int64_t>(bytesThen);
    }
    friend bool operator==(const TypeChange&, const TypeChange&) = default;
};

/// One total per `FileExt` of the files of both scans, as the tree compares them: a file where
/// a scan has it, at its first name alone where the scan counts a file of several names once,
/// and nothing of what is not known (what one of the scans did not list). By the size of the
/// change, largest first, then the extensions in byte order. Stops early, with a result that
/// counts for nothing, once `stop` is set.
std::vector<TypeChange> TypeChanges(const ScanComparison& comparison, ListingPool* pool,
                                    const std::atomic<bool>* stop = nullptr);

}  // namespace qelm
