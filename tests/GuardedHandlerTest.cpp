/*
 * Checks that an exception leaving a button handler or a guarded call ends as a message box and
 * not in Qt's event code. A catcher, made before anything can fail, collects the title and text of
 * each box for the tests to compare.
 */
#include "views/desktop/GuardedHandler.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <initializer_list>
#include <new>
#include <stdexcept>

#include "ModalBoxCatcher.h"
#include "platform/Failure.h"

namespace qelm {
namespace {

// A widget whose handlers count a run before they throw, so that failed runs are counted too.
class Handlers : public QWidget {
  public:
    void Fail() {
        ++runs;
        throw Failure("'abc' は整数ではありません");
    }
    void FailInTheLibrary() {
        ++runs;
        throw std::out_of_range("out of range");
    }
    void Succeed() { ++runs; }
    int runs = 0;
};

TEST(ConnectGuarded, ShowsAFailureInABoxTitledQelmAndGoesOn) {
    testing::ModalBoxCatcher catcher;
    Handlers handlers;
    QPushButton failing;
    QPushButton succeeding;
    ConnectGuarded(&failing, &QPushButton::clicked, &handlers, &Handlers::Fail);
    ConnectGuarded(&succeeding, &QPushButton::clicked, &handlers, &Handlers::Succeed);

    failing.click();
    ASSERT_EQ(catcher.boxes.size(), 1u);
    EXPECT_EQ(catcher.boxes[0].title, QStringLiteral("Qelm"));
    EXPECT_EQ(catcher.boxes[0].text, QStringLiteral("'abc' は整数ではありません"));

    succeeding.click();
    failing.click();
    // Two failing clicks and one good one: the connection still works after a failure.
    EXPECT_EQ(handlers.runs, 3);
    EXPECT_EQ(catcher.boxes.size(), 2u);
}

TEST(ConnectGuarded, ShowsAFailureOfTheStandardLibraryAsWell) {
    testing::ModalBoxCatcher catcher;
    Handlers handlers;
    QPushButton button;
    ConnectGuarded(&button, &QPushButton::clicked, &handlers, &Handlers::FailInTheLibrary);
    button.click();
    ASSERT_EQ(catcher.boxes.size(), 1u);
    // The box carries the exception's own what() text.
    EXPECT_EQ(catcher.boxes[0].text, QStringLiteral("out of range"));
}

TEST(RunGuarded, SaysInJapaneseThatMemoryRanOut) {
    testing::ModalBoxCatcher catcher;
    Handlers handlers;
    // bad_array_new_length derives from bad_alloc, so both must give the same Japanese text
    // instead of what(). The lambdas capture nothing and thus convert to the list's plain function
    // pointers.
    for (const auto& fail : std::initializer_list<void (*)()>{
             [] { throw std::bad_alloc(); }, [] { throw std::bad_array_new_length(); }}) {
        RunGuarded(&handlers, fail);
    }
    ASSERT_EQ(catcher.boxes.size(), 2u);
    for (const auto& box : catcher.boxes) {
        EXPECT_EQ(box.title, QStringLiteral("Qelm"));
        EXPECT_EQ(box.text, QStringLiteral("メモリが足りません"));
    }
}

TEST(RunGuarded, ShowsNothingWhenTheHandlerSucceeds) {
    testing::ModalBoxCatcher catcher;
    Handlers handlers;
    RunGuarded(&handlers, [&] { handlers.Succeed(); });
    EXPECT_EQ(handlers.runs, 1);
    EXPECT_TRUE(catcher.boxes.empty());
}

}  // namespace
}  // namespace qelm
