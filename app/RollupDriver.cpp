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

RollupDriver::RollupDriver(FolderTable& table, ListingPool& pool) : table_(table), jobs_(pool) {}

RollupDriver::~RollupDriver() {
    // The job holds only its own copy and reaches the driver through the hand-off, which drops
    // what comes once the driver is gone.
    jobs_.abandon();
}

void RollupDriver::start(std::vector<LinkedName> linked,
                         std::function<void(std::exception_ptr failure)> ended) {
    struct Sums {
        RollupInput input;
        std::vector<FolderCounts> totals;
        std::exception_ptr failure;
    };
    auto sums = std::make_shared<Sums>();
    sums->input = RollupInputOf(table_, std::move(linked));
    // Made here, so that the job hands the sums over without making anything.
    std::function<void()> handOff = [this, sums] {
        if (sums->failure) {
            end(sums->failure);
            return;
        }
        totals_ = std::move(sums->totals);
        written_ = 0;
        writeSlice();
    };
    ended_ = std::move(ended);
    jobs_.post([sums, summed = summed_.poster(), handOff = std::move(handOff)]() mutable {
        try {
            sums->totals = SumSubtrees(std::move(sums->input));
        } catch (...) {
            sums->failure = std::current_exception();
        }
        summed.postSurely(std::move(handOff));
    });
}

void RollupDriver::writeSlice() {
    QElapsedTimer clock;
    clock.start();
    try {
        while (written_ < totals_.size()) {
            const std::size_t end = std::min(totals_.size(), written_ + TotalsPerLook);
            WriteTotals(table_, totals_, written_, end);
            written_ = end;
            if (written_ < totals_.size() && clock.elapsed() >= SliceMilliseconds) {
                QTimer::singleShot(0, this, &RollupDriver::writeSlice);
                return;
            }
        }
    } catch (...) {
        end(std::current_exception());
        return;
    }
    end(nullptr);
}

void RollupDriver::end(std::exception_ptr failure) {
    totals_ = {};
    // The driver may be released meanwhile: the call runs on what is taken out of it.
    const std::function<void(std::exception_ptr)> ended = std::move(ended_);
    ended(failure);
}

}  // namespace qelm
