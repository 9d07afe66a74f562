#include "views/desktop/DetachedQueries.h"

#include <gtest/gtest.h>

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

namespace qelm {
namespace {

// A query's hold, opened by the test; shared with the query, which may outlive the test's
// objects.
struct Hold {
    void wait() {
        std::unique_lock lock(mutex);
        opened.wait(lock, [this] { return open; });
    }
    void release() {
        {
            const std::lock_guard lock(mutex);
            open = true;
        }
        opened.notify_all();
    }
    std::mutex mutex;
    std::condition_variable opened;
    bool open = false;
};

TEST(DetachedQueries, TheWindowThreadGoesOnWhileAQueryIsHeldAndTakesItsAnswerAfter) {
    DetachedQueries queries;
    const auto hold = std::make_shared<Hold>();
    std::optional<int> answer;
    std::thread::id answeredOn;
    queries.ask<int>(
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
    hold->release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }));
    EXPECT_EQ(*answer, 42);
    EXPECT_EQ(answeredOn, std::this_thread::get_id());
}

TEST(DetachedQueries, HandsOnTheFailureOfAQuery) {
    DetachedQueries queries;
    std::string message;
    queries.ask<std::string>([]() -> std::string { throw std::runtime_error("応答しません"); },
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
            [hold, token = std::move(token)] {
                hold->wait();
                return 1;
            },
            [&answered](int, std::exception_ptr) { answered = true; });
    }  // gone while their query is held, as at the program's end
    hold->release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return threadAlive.expired(); }));
    QTest::qWait(0);  // an answer posted before the thread ended would be handled here
    EXPECT_FALSE(answered);
}

}  // namespace
}  // namespace qelm
