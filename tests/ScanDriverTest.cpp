// The scan on the event loop: what ends it, on a drive held in memory.

#include "app/ScanDriver.h"

#include <gtest/gtest.h>

#include <QTest>
#include <exception>
#include <new>
#include <optional>

#include "FailingAllocation.h"
#include "ScanFixture.h"
#include "views/desktop/DetachedQueries.h"

namespace qelm {
namespace {

// Memory runs out as the scan makes the slots of its next level, in the queued call that
// follows the end of a level: the scan ends with that failure, which reaches its end like any
// other, and the level before stays in the tables.
TEST(ScanDriver, MemoryThatRunsOutForTheNextLevelEndsTheScanWithTheFailure) {
    MemoryFileSystem drive = testing::WorkedExampleDrive();
    ListingPool pool(2);
    DetachedQueries queries;
    // The first allocations of the next level's start; none is reached outside it.
    for (std::size_t after = 0; after < 3; ++after) {
        ScanState state;
        state.Run.CurrentDrive = "c:";
        state.Run.ContinueFlag = 1;
        testing::RecordingTree tree;
        std::optional<testing::FailingAllocation> failing;
        bool failed = false;
        std::optional<std::exception_ptr> ended;
        ScanDriver::Hooks hooks;
        hooks.tablesBusy = [](bool) {};
        // The last call before the next level's slots are made, on the same thread.
        hooks.levelEnded = [&] { failing.emplace(after); };
        hooks.finished = [&](std::exception_ptr failure) {
            failed = failing && failing->failed();
            failing.reset();
            ended = failure;
        };
        hooks.endWanted = [] { return false; };
        ScanDriver scan(state, drive, ScanRoot{testing::DriveText, "/"}, tree, pool, queries,
                        std::move(hooks));
        scan.start();
        ASSERT_TRUE(QTest::qWaitFor([&] { return ended.has_value(); })) << after;
        EXPECT_TRUE(failed) << after;
        ASSERT_TRUE(*ended) << after;
        EXPECT_THROW(std::rethrow_exception(*ended), std::bad_alloc) << after;
        EXPECT_EQ(state.Result.LastLevel, 0) << after;
        EXPECT_EQ(state.Result.FolderTable.recordCount(), 3U)
            << after;  // the root, DOS and WINDOWS
    }
}

}  // namespace
}  // namespace qelm
