#include "app/RollupDriver.h"

#include <QElapsedTimer>
#include <QTimer>
#include <memory>
#include <utility>

#include "engine/TotalsRollup.h"

namespace qelm {

namespace {

// Totals written between two looks at the clock.
constexpr std::size_t TotalsPerLook = 256;

}  // namespace

RollupDriver::RollupDriver(ScanState& state, ListingPool& pool) : state_(state), jobs_(pool) {}

RollupDriver::~RollupDriver() {
    // The job holds only its own copy and reaches the driver through the hand-off, which drops
    // what comes once the driver is gone.
    jobs_.abandon();
}

void RollupDriver::start(std::function<void(std::exception_ptr failure)> ended) {
    struct Sums {
        RollupInput input;
        RolledUp sums;
        std::exception_ptr failure;
    };
    auto sums = std::make_shared<Sums>();
    sums->input = RollupInputOf(state_);
    // Made here, so that the job hands the sums over without making anything.
    std::function<void()> handOff = [this, sums] {
        if (sums->failure) {
            end(sums->failure);
            return;
        }
        sums_ = std::move(sums->sums);
        written_ = 0;
        writeSlice();
    };
    ended_ = std::move(ended);
    jobs_.post([sums, summed = summed_.poster(), handOff = std::move(handOff)]() mutable {
        try {
            sums->sums = SumSubtrees(std::move(sums->input));
        } catch (...) {
            sums->failure = std::current_exception();
        }
        summed.postSurely(std::move(handOff));
    });
}

void RollupDriver::writeSlice() {
    QElapsedTimer clock;
    clock.start();
    const std::vector<FolderCounts>& totals = sums_.totals;
    try {
        while (written_ < totals.size()) {
            const std::size_t end = std::min(totals.size(), written_ + TotalsPerLook);
            WriteTotals(state_.Result.FolderTable, totals, written_, end);
            written_ = end;
            if (written_ < totals.size() && clock.elapsed() >= SliceMilliseconds) {
                QTimer::singleShot(0, this, &RollupDriver::writeSlice);
                return;
            }
        }
        NoteLinkedFiles(state_, sums_);
    } catch (...) {
        end(std::current_exception());
        return;
    }
    end(nullptr);
}

void RollupDriver::end(std::exception_ptr failure) {
    sums_ = {};
    // The driver may be released meanwhile: the call runs on what is taken out of it.
    const std::function<void(std::exception_ptr)> ended = std::move(ended_);
    ended(failure);
}

}  // namespace qelm
