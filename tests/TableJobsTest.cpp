#include "views/tools/TableJobs.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QWidget>
#include <atomic>
#include <optional>
#include <stdexcept>
#include <thread>

#include "FailingAllocation.h"
#include "ModalBoxCatcher.h"
#include "Signal.h"

namespace qelm {
namespace {

TEST(TableJobs, DeliversAResultOnTheWindowThread) {
    ListingPool pool(2);
    QWidget owner;
    TableJobs jobs(pool, &owner);
    const QThread* windowThread = QThread::currentThread();
    int delivered = 0;
    const QThread* deliveredOn = nullptr;
    jobs.run<int>([](const std::atomic<bool>&) { return 42; },
                  [&](int& result) {
                      delivered = result;
                      deliveredOn = QThread::currentThread();
                  });
    ASSERT_TRUE(QTest::qWaitFor([&] { return jobs.idle(); }, 60000));
    EXPECT_EQ(delivered, 42);
    EXPECT_EQ(deliveredOn, windowThread);
}

TEST(TableJobs, StopAndWaitEndsTheRunningJobsAndDropsTheirResults) {
    ListingPool pool(2);
    QWidget owner;
    TableJobs jobs(pool, &owner);
    testing::Signal started;
    std::atomic<bool> sawStop = false;
    bool delivered = false;
    // A job that runs until it is told to stop, as a long walk over the tables does.
    jobs.run<int>(
        [&](const std::atomic<bool>& stop) {
            started.raise();
            while (!stop) {
                std::this_thread::yield();
            }
            sawStop = true;
            return 1;
        },
        [&](int&) { delivered = true; });
    // Without this wait the stop could come before the job has begun, and its loop would go
    // untested.
    ASSERT_TRUE(started.wait());
    jobs.stopAndWait();
    EXPECT_TRUE(sawStop);  // it has ended when the wait returns
    // Gives a result that was posted in spite of the stop its chance to arrive before the check.
    QCoreApplication::processEvents();
    EXPECT_TRUE(QTest::qWaitFor([&] { return jobs.idle(); }, 60000));
    EXPECT_FALSE(delivered);

    // Jobs after the stop run and deliver as before.
    int later = 0;
    // A stop flag still set from before would give 0 here, so 7 shows that the new job found it
    // clear.
    jobs.run<int>([](const std::atomic<bool>& stop) { return stop ? 0 : 7; },
                  [&](int& result) { later = result; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return jobs.idle(); }, 60000));
    EXPECT_EQ(later, 7);
}

TEST(TableJobs, ShowsAFailureInsteadOfTheResult) {
    ListingPool pool(1);
    QWidget owner;
    TableJobs jobs(pool, &owner);
    testing::ModalBoxCatcher catcher;
    bool delivered = false;
    jobs.run<int>([](const std::atomic<bool>&) -> int { throw std::runtime_error("読めません"); },
                  [&](int&) { delivered = true; });
    // Waiting for the box as well keeps boxes[0] below from reading an empty list.
    ASSERT_TRUE(QTest::qWaitFor([&] { return jobs.idle() && !catcher.boxes.empty(); }, 60000));
    EXPECT_EQ(catcher.boxes[0].text, QStringLiteral("読めません"));
    EXPECT_FALSE(delivered);
}

// Memory runs out on the pool's thread as the job hands its result over: the result comes once
// there is memory again, and the jobs end as ever.
TEST(TableJobs, AResultForWhichMemoryRanOutIsDeliveredLater) {
    ListingPool pool(1);
    QWidget owner;
    TableJobs jobs(pool, &owner);
    int delivered = 0;
    jobs.run<int>(
        [](const std::atomic<bool>&) {
            // Armed until the thread ends: the thread's next allocation fails.
            static thread_local std::optional<testing::FailingAllocation> failing;
            failing.emplace(0);
            return 42;
        },
        [&](int& result) { delivered = result; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return jobs.idle(); }, 60000));
    EXPECT_EQ(delivered, 42);
    jobs.stopAndWait();
}

}  // namespace
}  // namespace qelm
