#include "engine/ListingPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <future>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "Signal.h"
#include "engine/ParallelWork.h"

namespace qelm {
namespace {

using testing::Patience;
using testing::Signal;

// The pools a parallel-for must work with: none, one thread, several.
struct Pools {
    ListingPool one{1};
    ListingPool four{4};
    std::vector<ListingPool*> all() { return {nullptr, &one, &four}; }
};

std::string NameOf(const ListingPool* pool) {
    return pool == nullptr ? "no pool" : std::to_string(pool->threads()) + " threads";
}

TEST(ParallelFor, DoesEveryItemOnceInPiecesOfTheGivenSize) {
    Pools pools;
    const struct {
        std::size_t count;
        std::size_t pieceSize;
    } cases[] = {{0, 4}, {1, 4}, {7, 1}, {10, 3}, {12, 4}, {5, 0}, {1000, 7}, {3, 100}};
    for (ListingPool* pool : pools.all()) {
        for (const auto& c : cases) {
            std::vector<std::atomic<int>> done(c.count);
            std::atomic<bool> piecesFit = true;
            ParallelFor(pool, c.count, c.pieceSize, [&](std::size_t begin, std::size_t end) {
                const std::size_t size = c.pieceSize == 0 ? 1 : c.pieceSize;
                piecesFit = piecesFit && begin % size == 0 && end > begin && end - begin <= size &&
                            (end - begin == size || end == c.count);
                for (std::size_t i = begin; i < end; ++i) {
                    ++done[i];
                }
            });
            EXPECT_TRUE(piecesFit) << NameOf(pool) << ", " << c.count << " by " << c.pieceSize;
            for (std::size_t i = 0; i < c.count; ++i) {
                ASSERT_EQ(done[i], 1) << NameOf(pool) << ", item " << i << " of " << c.count;
            }
        }
    }
}

TEST(ParallelFor, WithoutAPoolDoesThePiecesInOrderOnTheCallingThread) {
    std::vector<std::size_t> begins;
    const auto caller = std::this_thread::get_id();
    bool onCaller = true;
    ParallelFor(nullptr, 10, 3, [&](std::size_t begin, std::size_t) {
        begins.push_back(begin);
        onCaller = onCaller && std::this_thread::get_id() == caller;
    });
    EXPECT_EQ(begins, (std::vector<std::size_t>{0, 3, 6, 9}));
    EXPECT_TRUE(onCaller);
}

// A parallel-for called by a job of the pool it uses, which with one thread has no other
// thread to help it, and one nested in a piece of another.
TEST(ParallelFor, EndsWhenCalledFromAJobOfItsOwnPoolAndWhenNested) {
    for (const unsigned threads : {1U, 2U, 4U}) {
        ListingPool pool(threads);
        std::promise<std::size_t> result;
        pool.post([&] {
            std::atomic<std::size_t> sum = 0;
            ParallelFor(&pool, 8, 1, [&](std::size_t outer, std::size_t) {
                ParallelFor(&pool, 100, 10, [&](std::size_t begin, std::size_t end) {
                    for (std::size_t i = begin; i < end; ++i) {
                        sum += outer * 100 + i;
                    }
                });
            });
            result.set_value(sum);
        });
        std::size_t expected = 0;
        for (std::size_t outer = 0; outer < 8; ++outer) {
            for (std::size_t i = 0; i < 100; ++i) {
                expected += outer * 100 + i;
            }
        }
        std::future<std::size_t> sum = result.get_future();
        ASSERT_EQ(sum.wait_for(Patience), std::future_status::ready) << threads << " threads";
        EXPECT_EQ(sum.get(), expected) << threads << " threads";
    }
}

struct PieceFailure : std::runtime_error {
    explicit PieceFailure(std::size_t piece)
        : std::runtime_error("piece " + std::to_string(piece)) {}
};

// Piece 1 fails only once piece 5 has failed, so on any pool the later piece fails first.
TEST(ParallelFor, RaisesTheFailureOfTheFirstFailedPieceInPieceOrder) {
    ListingPool pool(4);
    Signal laterFailed;
    try {
        ParallelFor(&pool, 8, 1, [&](std::size_t piece, std::size_t) {
            if (piece == 5) {
                laterFailed.raise();
                throw PieceFailure(5);
            }
            if (piece == 1) {
                laterFailed.wait();
                throw PieceFailure(1);
            }
        });
        ADD_FAILURE() << "no failure raised";
    } catch (const PieceFailure& failure) {
        EXPECT_STREQ(failure.what(), "piece 1");
    }
}

// The caller alone takes the pieces, in order, when there is no pool and when the pool's
// one thread is busy: then none after the failed one begins. (Where the pool's thread takes
// pieces too, it may begin later pieces while the failed one runs.) The job left on the busy
// pool begins after the call has returned, finds no piece and touches nothing of it.
TEST(ParallelFor, SkipsThePiecesAfterAFailedOneThatHaveNotBegun) {
    ListingPool busyPool(1);
    Signal released;
    busyPool.post([&] { released.wait(); });
    for (ListingPool* pool : {static_cast<ListingPool*>(nullptr), &busyPool}) {
        std::mutex mutex;
        std::vector<std::size_t> begun;
        EXPECT_THROW(ParallelFor(pool, 10, 1,
                                 [&](std::size_t piece, std::size_t) {
                                     {
                                         const std::lock_guard lock(mutex);
                                         begun.push_back(piece);
                                     }
                                     if (piece == 2) {
                                         throw PieceFailure(2);
                                     }
                                 }),
                     PieceFailure)
            << NameOf(pool);
        const std::lock_guard lock(mutex);
        EXPECT_EQ(begun, (std::vector<std::size_t>{0, 1, 2})) << NameOf(pool);
    }
    released.raise();
}

TEST(ParallelWork, RunsOnThePoolWhileTheCallerGoesOnAndJoinsWithThePiecesLeft) {
    ListingPool pool(2);
    Signal firstBegun;
    Signal callerWent;
    std::vector<int> done(4);
    ParallelWork work(&pool, 4, 1, [&](std::size_t piece, std::size_t) {
        if (piece == 0) {
            firstBegun.raise();
            callerWent.wait();
        }
        done[piece] = 1;
    });
    // A piece begins on the pool before the caller joins.
    ASSERT_TRUE(firstBegun.wait());
    callerWent.raise();
    work.join();
    EXPECT_EQ(done, (std::vector<int>{1, 1, 1, 1}));
}

TEST(ParallelWork, LeftUnjoinedWaitsForThePieceUnderWay) {
    ListingPool pool(1);
    Signal begun;
    Signal released;
    std::atomic<bool> finished = false;
    auto work = std::make_unique<ParallelWork>(&pool, 1, 1, [&](std::size_t, std::size_t) {
        begun.raise();
        released.wait();
        finished = true;
    });
    ASSERT_TRUE(begun.wait());
    std::thread releaser([&] { released.raise(); });
    work.reset();
    EXPECT_TRUE(finished) << "the piece was still running when the work was gone";
    releaser.join();
}

// The pool's one thread is busy, so the work's job begins only after the work is gone.
TEST(ParallelWork, LeftUnjoinedSkipsThePiecesNotBegunAndItsLateJobDoesNothing) {
    ListingPool pool(1);
    std::promise<void> unblock;
    std::shared_future<void> unblocked = unblock.get_future().share();
    pool.post([unblocked] { unblocked.wait(); });
    std::atomic<int> pieces = 0;
    {
        ParallelWork work(&pool, 5, 1, [&](std::size_t, std::size_t) { ++pieces; });
    }
    unblock.set_value();
    std::promise<void> drained;
    pool.post([&] { drained.set_value(); });
    ASSERT_EQ(drained.get_future().wait_for(Patience), std::future_status::ready);
    EXPECT_EQ(pieces, 0);
}

TEST(ParallelWork, WithoutAPoolDoesEverythingInTheJoin) {
    std::vector<std::size_t> begins;
    ParallelWork work(nullptr, 3, 1,
                      [&](std::size_t begin, std::size_t) { begins.push_back(begin); });
    EXPECT_TRUE(begins.empty());
    work.join();
    EXPECT_EQ(begins, (std::vector<std::size_t>{0, 1, 2}));
}

}  // namespace
}  // namespace qelm
