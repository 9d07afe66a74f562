#pragma once

#include <QObject>
#include <cstddef>
#include <exception>
#include <functional>
#include <vector>

#include "engine/JobGroup.h"
#include "engine/ListingPool.h"
#include "engine/ScanState.h"
#include "engine/TotalsRollup.h"
#include "views/desktop/ThreadHandOff.h"

namespace qelm {

/// The roll-up of a completed scan while the windows stay live: the sums are made on a thread
/// of the pool from a copy of what they need, then written into the table on the window thread
/// in slices short enough that no event waits long, so that nothing reads the table while it
/// changes. Its end is told once, also when memory runs out for the sums, for their hand-off to
/// the window thread or for a slice.
class RollupDriver : public QObject {
    Q_OBJECT

  public:
    /// Longest time the window thread writes totals at a stretch, in milliseconds.
    static constexpr int SliceMilliseconds = 5;

    /// A roll-up of the scan `state` holds, summed on `pool`.
    RollupDriver(ScanState& state, ListingPool& pool);

    /// Gives the sums up: a job that has not begun is skipped, one under way is not waited for.
    ~RollupDriver() override;

    /// Copies what the sums need out of the tables, with the files of several names and the
    /// choice they were scanned with (see SumSubtrees), and sums it on the pool; `ended` is told
    /// on this thread once the tables hold the totals and the names not counted, or with the
    /// failure that ended the roll-up, which leaves part of the totals written. Raises a failure
    /// of the copy, which leaves the tables as they were and tells `ended` nothing.
    void start(std::function<void(std::exception_ptr failure)> ended);

  private:
    /// Writes the next slice of the sums into the table.
    void writeSlice();
    void end(std::exception_ptr failure);

    ScanState& state_;
    std::function<void(std::exception_ptr)> ended_;
    RolledUp sums_;  // while they are written
    std::size_t written_ = 0;
    ThreadHandOff summed_;  // where the job leaves its sums
    JobGroup jobs_;
};

}  // namespace qelm
