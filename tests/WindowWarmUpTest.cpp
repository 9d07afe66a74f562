/*
 * Checks that hidden windows are created, laid out and painted once ahead of their first showing.
 * start() only queues the work, which runs as the event loop turns until done() is true; the
 * label's paint count shows what was drawn.
 */
#include "views/desktop/WindowWarmUp.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPaintEvent>
#include <QTest>
#include <QVBoxLayout>
#include <memory>

namespace qelm {
namespace {

// A hidden window with a label that counts its paints.
class CountingLabel : public QLabel {
  public:
    using QLabel::QLabel;
    int paints = 0;

  protected:
    void paintEvent(QPaintEvent* event) override {
        ++paints;
        QLabel::paintEvent(event);
    }
};

// The layout hands the label to the widget, so resetting window deletes the label too and leaves
// the pointer dangling.
struct Window {
    Window() : window(std::make_unique<QWidget>()), label(new CountingLabel("フォールダ")) {
        auto* layout = new QVBoxLayout(window.get());
        layout->addWidget(label);
        window->resize(200, 100);
    }
    std::unique_ptr<QWidget> window;
    CountingLabel* label;
};

// Turns the event loop while waiting. A timeout fails the test but returns only from this helper,
// not from the test.
void RunToTheEnd(const WindowWarmUp& warmUp) {
    ASSERT_TRUE(QTest::qWaitFor([&warmUp] { return warmUp.done(); }));
}

TEST(WindowWarmUp, MakesTheNativeWindowsAndPaintsThemOnceLeavingThemHidden) {
    Window first;
    Window second;
    QObject owner;
    WindowWarmUp warmUp({first.window.get(), second.window.get()}, &owner);
    EXPECT_FALSE(warmUp.done());
    warmUp.start();
    // Nothing runs before the event loop turns.
    EXPECT_FALSE(first.window->testAttribute(Qt::WA_WState_Created));
    RunToTheEnd(warmUp);
    for (const Window* window : {&first, &second}) {
        EXPECT_TRUE(window->window->testAttribute(Qt::WA_WState_Created));
        EXPECT_TRUE(window->window->testAttribute(Qt::WA_WState_Polished));
        EXPECT_FALSE(window->window->isVisible());
        EXPECT_EQ(window->label->paints, 1);
        // Laid out as it will be shown, wider than a child's first 100 pixels.
        EXPECT_GT(window->label->width(), 150);
    }
    // Once done, a new start does nothing.
    warmUp.start();
    // Gives a step queued by the second start the chance to run.
    QTest::qWait(0);
    EXPECT_EQ(first.label->paints, 1);
}

TEST(WindowWarmUp, LeavesOutWindowsShownOrGoneBeforeTheirStep) {
    Window shown;
    Window gone;
    Window hidden;
    QObject owner;
    WindowWarmUp warmUp({shown.window.get(), gone.window.get(), hidden.window.get()}, &owner);
    shown.window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(shown.window.get()));
    // Showing may already have painted the label, so the later check compares with this count
    // rather than 0.
    const int shownPaints = shown.label->paints;
    // Destroyed after warmUp was given its pointer.
    gone.window.reset();
    warmUp.start();
    RunToTheEnd(warmUp);
    EXPECT_EQ(shown.label->paints, shownPaints);
    EXPECT_EQ(hidden.label->paints, 1);
}

}  // namespace
}  // namespace qelm
