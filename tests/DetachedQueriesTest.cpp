#include "views/desktop/DetachedQueries.h"

#include <gtest/gtest.h>

#include "FailingAllocation.h"

#include <QObject>
#include <QTest>
#include <QTimer>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "Gate.h"

namespace qelm {
namespace {

using Hold = testing::Gate;

TEST(DetachedQueries, TheWindowThreadGoesOnWhileAQueryIsHeldAndTakesItsAnswerAfter) {
    DetachedQueries queries;
    const auto hold = std::make_shared<Hold>();
    std::optional<int> answer;
    std::thread::id answeredOn;
    queries.ask<int>(
        {"test", "/"},
        [hold] {
            hold->wait();
            return 42;
        },
        [&](int result, std::exception_ptr failure) {
            EXPECT_FALSE(failure);
            answer = result;
            answeredOn = std::this_thread::get_id();
        });
    bool fired = false;
    QTimer::singleShot(0, [&] { fired = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return fired; }));
    EXPECT_FALSE(answer);
    hold->open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }));
    EXPECT_EQ(*answer, 42);
    EXPECT_EQ(answeredOn, std::this_thread::get_id());
}

TEST(DetachedQueries, HandsOnTheFailureOfAQuery) {
    DetachedQueries queries;
    std::string message;
    queries.ask<std::string>(
        {"test", "/"}, []() -> std::string { throw std::runtime_error("応答しません"); },
        [&](std::string result, std::exception_ptr failure) {
            EXPECT_EQ(result, "");
            try {
                std::rethrow_exception(failure);
            } catch (const std::runtime_error& error) {
                message = error.what();
            }
        });
    ASSERT_TRUE(QTest::qWaitFor([&] { return !message.empty(); }));
    EXPECT_EQ(message, "応答しません");
}

TEST(DetachedQueries, DropsTheAnswersThatComeWhenTheyAreGone) {
    const auto hold = std::make_shared<Hold>();
    auto token = std::make_shared<int>(0);  // lives as long as the query's thread holds it
    const std::weak_ptr<int> threadAlive = token;
    bool answered = false;
    {
        DetachedQueries queries;
        queries.ask<int>(
            {"test", "/"},
            [hold, token = std::move(token)] {
                hold->wait();
                return 1;
            },
            [&answered](int, std::exception_ptr) { answered = true; });
    }  // gone while their query is held, as at the program's end
    hold->open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return threadAlive.expired(); }));
    QTest::qWait(0);  // an answer posted before the thread ended would be handled here
    EXPECT_FALSE(answered);
}

// On a drive that does not answer, every further question of the same kind waits for the one
// asked first instead of holding a thread of its own; a question to another drive is answered
// meanwhile; once the drive answers, the questions that waited run, one after the other.
TEST(DetachedQueries, RunsOneQueryOfAKindForADriveAtATime) {
    DetachedQueries queries;
    const auto hold = std::make_shared<Hold>();
    struct Runs {
        std::atomic<int> started = 0;
        std::atomic<int> running = 0;
        std::atomic<int> mostAtOnce = 0;
    };
    const auto runs = std::make_shared<Runs>();
    std::vector<int> answers;
    for (int asked = 1; asked <= 3; ++asked) {
        queries.ask<int>(
            {"space", "/stalled"},
            [hold, runs, asked] {
                ++runs->started;
                const int atOnce = ++runs->running;
                runs->mostAtOnce = std::max(runs->mostAtOnce.load(), atOnce);
                hold->wait();
                --runs->running;
                return asked;
            },
            [&answers](int result, std::exception_ptr) { answers.push_back(result); });
        if (asked == 1) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return runs->started == 1; }));
        }
    }
    bool otherDrive = false;
    queries.ask<int>(
        {"space", "/other"}, [] { return 0; },
        [&otherDrive](int, std::exception_ptr) { otherDrive = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return otherDrive; }));
    EXPECT_EQ(runs->started, 1);
    EXPECT_TRUE(answers.empty());

    hold->open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return answers.size() == 3; }));
    EXPECT_EQ(answers, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(runs->mostAtOnce, 1);
}

// Memory runs out on the query's thread as its answer is handed over: the thread hands it
// over once memory is there again, and the queries of its kind that waited run after it.
TEST(DetachedQueries, AnAnswerForWhichMemoryRanOutIsHandedOverLater) {
    DetachedQueries queries;
    std::vector<int> answers;
    for (int asked = 1; asked <= 2; ++asked) {
        queries.ask<int>(
            {"deleted open files", "/"},
            [asked] {
                // Armed until the thread ends: the thread's next allocation fails.
                static thread_local std::optional<testing::FailingAllocation> failing;
                failing.emplace(0);
                return asked;
            },
            [&answers](int result, std::exception_ptr failure) {
                EXPECT_FALSE(failure);
                answers.push_back(result);
            });
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return answers.size() == 2; }));
    EXPECT_EQ(answers, (std::vector<int>{1, 2}));
}

}  // namespace
}  // namespace qelm
