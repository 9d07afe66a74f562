#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "engine/ListingPool.h"
#include "engine/ScanState.h"
#include "listing/OutputLines.h"
#include "listing/PairSort.h"
#include "platform/TextFileWriter.h"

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

/// Writes the bytes of a file, given piece by piece (WriteTextFileBytes, or a test's writer).
using ListingWriter = std::function<void(const TextPieces& pieces)>;

/// The listing SortFile builds, with the same pauses and stops, given to `write` as the bytes
/// WriteListingFile would write of it, without ever holding its lines or, in any order but by
/// name, a pair a file (its files are put in order by ExportFileOrder): once both sorts
/// have run, the lines are made and converted a piece at a time on the threads of `pool` (or
/// on the calling thread alone without one), at most a few pieces ahead of the one `write`
/// takes, and each piece is freed once the next is taken. After a stop `write` is not called.
/// A failure of `write` or of making a piece ends the export with it.
ExportOutcome ExportListing(const ScanState& state, ExportObserver& observer, ListingPool* pool,
                            const ListingWriter& write);

/// ExportListing written to the file `fileName` by WriteTextFileBytes, with its care for what
/// stands at that name: after a stop nothing is written and that file is as it was; a failure
/// leaves it as WriteTextFileBytes leaves it.
ExportOutcome ExportListingFile(const ScanState& state, std::string_view fileName,
                                ExportObserver& observer, ListingPool* pool);

/// "総行数.....  " and the number of file pairs.
std::string TotalLinesText(std::size_t pairs);

}  // namespace qelm
