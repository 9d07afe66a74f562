#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <cstddef>
#include <vector>

namespace qelm {

/// Makes hidden windows ready for their first show ahead of it, so that showing them holds
/// the window thread only briefly: first each window's native window is made, then each is
/// painted once off the screen, which polishes its controls and loads the fonts and glyphs it
/// shows. One step runs per turn of the event loop, so the window thread is never held long.
/// A window that is shown or gone by its step is left out.
class WindowWarmUp : public QObject {
    Q_OBJECT

  public:
    /// The warm-up of `windows`, which must outlive it or be released before their steps.
    WindowWarmUp(const std::vector<QWidget*>& windows, QObject* parent);

    /// Starts the steps in the next turn of the event loop, unless they have started before.
    void start();

    /// Whether every step has run.
    bool done() const { return next_ == 2 * windows_.size(); }

  private:
    void step();

    std::vector<QPointer<QWidget>> windows_;
    std::size_t next_ = 0;  // the native windows first, then the paints
    bool started_ = false;
};

}  // namespace qelm
