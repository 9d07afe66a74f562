// The roll-up on the event loop: its end is told once, whatever fails on the way.

#include "app/RollupDriver.h"

#include <gtest/gtest.h>

#include <QTest>
#include <exception>
#include <functional>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "FailingAllocation.h"
#include "ScanFixture.h"
#include "Signal.h"
#include "engine/TotalsRollup.h"

namespace qelm {
namespace {

// What a pool thread arms for the jobs it runs next.
thread_local std::optional<testing::FailingAllocation> poolThreadFailing;

/// Scans the worked example into `state`, not rolled up, with files of several names counted
/// once: LINK.DAT, 1,000 bytes, has a name in DOS and one in WINDOWS.
void Scan(ScanState& state) {
    MemoryFileSystem drive = testing::WorkedExampleDrive();
    MemoryFileSystem::Entry linked{"LINK.DAT", Attribute::Archive, 1000, {}, {}};
    linked.links = 2;
    linked.fileId = {7, 70};
    drive.addEntry("/DOS", linked);
    drive.addEntry("/WINDOWS", linked);
    testing::RecordingTree tree;
    testing::LevelHook hook;
    state.Run.Choices.linksOnce = true;
    testing::ScanDrive(state, drive, "/", tree, hook, 1);
}

std::vector<std::string> TableText(const ScanState& state) {
    std::vector<std::string> records;
    for (std::size_t r = 0; r < state.Result.FolderTable.recordCount(); ++r) {
        records.push_back(testing::FolderRecordText(state, r));
    }
    return records;
}

/// Runs `job` on the pool's one thread and waits for it.
void OnThePoolThread(ListingPool& pool, const std::function<void()>& job) {
    testing::Signal done;
    pool.post([&] {
        job();
        done.raise();
    });
    ASSERT_TRUE(done.wait());
}

// Each allocation of the roll-up's first steps fails in turn: the failure is raised to the
// caller, and the table is as it was.
TEST(RollupDriver, AFailureOfTheCopyOfTheTableIsRaisedAndLeavesItAsItWas) {
    ListingPool pool(1);
    ScanState scanned;
    Scan(scanned);
    const std::vector<std::string> before = TableText(scanned);
    for (std::size_t after = 0;; ++after) {
        ScanState state;
        Scan(state);
        RollupDriver rollup(state, pool);
        std::optional<std::exception_ptr> ended;
        bool raised = false;
        bool failed = false;
        {
            testing::FailingAllocation failing(after);
            try {
                rollup.start([&](std::exception_ptr failure) { ended = failure; });
            } catch (const std::bad_alloc&) {
                raised = true;
            }
            failed = failing.failed();
        }
        EXPECT_EQ(raised, failed) << after;
        if (!failed) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return ended.has_value(); }));
            EXPECT_FALSE(*ended);
            EXPECT_EQ(state.Result.FolderTable.field(0, FolderField::ByteCount), "6532");
            break;
        }
        OnThePoolThread(pool, [] {});
        QCoreApplication::processEvents();
        EXPECT_FALSE(ended) << after;
        EXPECT_EQ(TableText(state), before) << after;
    }
}

// Each allocation of the sums' job on the pool fails in turn: the roll-up ends, with the
// failure or, where memory ran out only for the hand-off of the sums, with the totals, which
// are handed over once there is memory again.
TEST(RollupDriver, AFailureOfTheSumsOnThePoolEndsTheRollUp) {
    ListingPool pool(1);
    for (std::size_t after = 0;; ++after) {
        ScanState state;
        Scan(state);
        RollupDriver rollup(state, pool);
        std::optional<std::exception_ptr> ended;
        OnThePoolThread(pool, [after] { poolThreadFailing.emplace(after); });
        rollup.start([&](std::exception_ptr failure) { ended = failure; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return ended.has_value(); })) << after;
        bool failed = false;
        OnThePoolThread(pool, [&failed] {
            failed = poolThreadFailing->failed();
            poolThreadFailing.reset();
        });
        if (*ended) {
            EXPECT_TRUE(failed) << after;
            EXPECT_THROW(std::rethrow_exception(*ended), std::bad_alloc) << after;
            continue;
        }
        EXPECT_EQ(state.Result.FolderTable.field(0, FolderField::ByteCount), "6532") << after;
        EXPECT_EQ(state.Result.FolderTable.field(0, FolderField::FolderCount), "3") << after;
        if (!failed) {
            break;
        }
    }
}

}  // namespace
}  // namespace qelm
