#include "engine/JobGroup.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <array>
#include <atomic>
#include <memory>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "AsOrdinaryUser.h"
#include "Signal.h"

namespace qelm {
namespace {

using testing::Signal;

TEST(JobGroup, WaitsForEveryJobAndRaisesTheFirstFailureOnce) {
    ListingPool pool(4);
    JobGroup group(pool);
    std::atomic<int> ran = 0;
    for (int i = 0; i < 100; ++i) {
        group.post([&ran, i] {
            ++ran;
            if (i % 10 == 3) {
                throw std::runtime_error("job " + std::to_string(i));
            }
        });
    }
    EXPECT_THROW(group.wait(), std::runtime_error);
    EXPECT_EQ(ran, 100);
    EXPECT_FALSE(group.busy());
    group.post([&ran] { ++ran; });
    EXPECT_NO_THROW(group.wait()) << "a failure is raised once";
    EXPECT_EQ(ran, 101);
}

TEST(JobGroup, EndsWaitingForTheJobsItPosted) {
    ListingPool pool(2);
    Signal begun;
    Signal release;
    std::atomic<bool> finished = false;
    auto group = std::make_unique<JobGroup>(pool);
    group->post([&] {
        begun.raise();
        release.wait();
        finished = true;
    });
    ASSERT_TRUE(begun.wait());
    std::thread releaser([&] { release.raise(); });
    group.reset();
    EXPECT_TRUE(finished) << "the group went while its job was running";
    releaser.join();
}

// The pool's one thread is held, so the group's jobs have not begun when it is abandoned.
TEST(JobGroup, AbandonedSkipsTheJobsNotBegunAndWaitsForNone) {
    ListingPool pool(1);
    Signal holding;
    Signal release;
    Signal heldJobEnded;
    auto ran = std::make_shared<std::atomic<int>>(0);
    auto group = std::make_unique<JobGroup>(pool);
    group->post([&holding, &release, &heldJobEnded, ran] {
        holding.raise();
        release.wait();
        ++*ran;
        heldJobEnded.raise();
    });
    for (int i = 0; i < 5; ++i) {
        group->post([ran] { ++*ran; });
    }
    ASSERT_TRUE(holding.wait());
    group->abandon();
    group.reset();  // returns although a job still runs
    release.raise();
    Signal drained;
    pool.post([&] { drained.raise(); });
    ASSERT_TRUE(drained.wait());
    // The job under way holds a thread of its own now, which the pool replaced.
    ASSERT_TRUE(heldJobEnded.wait());
    EXPECT_EQ(*ran, 1) << "only the job under way when the group was abandoned ran";
}

// Jobs that never return, as listings of a drive that stopped answering, hold every thread of
// the pool when their group gives them up: the pool goes on at its full strength.
TEST(JobGroup, AbandonedLeavesThePoolItsThreadsWhileItsJobsHang) {
    ListingPool pool(2);
    auto release = std::make_shared<Signal>();
    auto hanging = std::make_shared<std::atomic<int>>(0);
    const auto begun = std::make_shared<std::array<Signal, 2>>();
    auto group = std::make_unique<JobGroup>(pool);
    for (std::size_t i = 0; i < 2; ++i) {
        group->post([release, hanging, begun, i] {
            ++*hanging;
            (*begun)[i].raise();
            release->wait();
            --*hanging;
        });
    }
    ASSERT_TRUE((*begun)[0].wait() && (*begun)[1].wait());
    group->abandon();
    group.reset();

    // Two jobs that each end only once both have begun: they need two threads at once.
    auto running = std::make_shared<std::atomic<int>>(0);
    auto bothRan = std::make_shared<Signal>();
    for (int i = 0; i < 2; ++i) {
        pool.post([running, bothRan] {
            if (++*running == 2) {
                bothRan->raise();
            }
            bothRan->wait();
        });
    }
    EXPECT_TRUE(bothRan->wait()) << "the pool's threads were held by the jobs given up";
    EXPECT_EQ(*hanging, 2);
    release->raise();
}

TEST(JobGroup, AJobPostedThroughAHandleAfterThePoolHasGoneEndsUnrun) {
    auto pool = std::make_unique<ListingPool>(1);
    JobGroup group(*pool);
    const JobGroup::Handle handle = group.handle();
    pool.reset();
    bool ran = false;
    handle.post([&ran] { ran = true; });
    EXPECT_FALSE(group.busy());
    EXPECT_FALSE(ran);
}

TEST(ListingPool, EndsWithoutWaitingLongForAJobThatDoesNotReturn) {
    auto release = std::make_shared<Signal>();
    auto pool = std::make_unique<ListingPool>(2);
    Signal begun;
    pool->post([&begun, release] {
        begun.raise();
        release->wait();  // a folder on a drive that no longer answers
    });
    ASSERT_TRUE(begun.wait());
    pool.reset();  // would wait for the patience of a test if it waited for the job
    release->raise();
}

TEST(ListingPool, AJobThatLetsAFailureOutLeavesThePoolWorking) {
    ListingPool pool(1);
    pool.post([] { throw std::runtime_error("lost"); });
    Signal ran;
    pool.post([&ran] { ran.raise(); });
    EXPECT_TRUE(ran.wait());
}

}  // namespace
}  // namespace qelm

namespace qelm {
namespace {

// A user who may start no more processes or threads: the pool's end of the line is a failure
// its owner can show, not an abort.
TEST(ListingPool, AThreadThatCannotBeStartedIsAFailure) {
    EXPECT_TRUE(testing::AsOrdinaryUser([] {
        const rlimit none{1, 1};
        if (::setrlimit(RLIMIT_NPROC, &none) != 0) {
            return false;
        }
        try {
            ListingPool pool(4);
        } catch (const std::system_error&) {
            return true;
        }
        return false;
    }));
}

}  // namespace
}  // namespace qelm
