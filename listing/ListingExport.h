#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/ListingPool.h"
#include "engine/ScanState.h"
#include "listing/OutputLines.h"
#include "listing/PairSort.h"

namespace qelm {

/// Receives the pause points and the fixed progress points of an export.
class ExportObserver : public SortObserver {
  public:
    /// Step the progress bar by `by`: 5 after the folder pairs, 5 after the folder lines and 5
    /// after the file pairs.
    virtual void ProgressStepped(std::int32_t by) = 0;

    /// Once, when the file pairs are built (after a stop during the folder sort: then): show
    /// TotalLinesText(pairs) below the pass counter.
    virtual void PairsCounted(std::size_t pairs) = 0;
};

/// How an export ended: every line built, or stopped in one of its two sorts.
enum class ExportOutcome { Completed, Stopped };

/// Builds the listing of the last scan into `lines` (emptied first): every folder but the root
/// in path order, the folder count, two empty lines, the files that pass `AttributeMask` in the
/// order of `SortColumn` (0 name, 1 date, 2 size, 5 extension), the byte total and the file
/// count (which count a file of several names at its first name alone, when the scan counts
/// it once). Both sorts run through `observer` and end early when `ContinueFlag` is 0 after a
/// pass; the caller sets it to 1 before and writes `lines` only when this returns Completed.
/// The tables must not change while it runs. With a `pool` the pairs, the sorts and the lines
/// are made on its threads as well (ParallelFor), with the same lines; the observer is called
/// on the calling thread only, as without one.
ExportOutcome SortFile(const ScanState& state, OutputLines& lines, ExportObserver& observer,
                       ListingPool* pool = nullptr);

/// Writes `lines` to the file `fileName` as WriteShiftJisTextFile writes them, byte for byte and
/// with the same care for what stands at that name, converting them a few pieces at a time on
/// the threads of `pool` as well (or on the calling thread alone without one) and writing each
/// piece in file order.
void WriteListingFile(std::string_view fileName, const OutputLines& lines, ListingPool* pool);

/// "総行数.....  " and the number of file pairs.
std::string TotalLinesText(std::size_t pairs);

}  // namespace qelm
