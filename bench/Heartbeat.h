#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>

namespace qelm::bench {

// The longest time the window thread went without handling its events, from start() on: a
// timer of no interval fires whenever the event loop turns.
class Heartbeat {
  public:
    Heartbeat() {
        timer_.setInterval(0);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            longest_ = std::max(longest_, static_cast<double>(clock_.nsecsElapsed()) / 1e9);
            clock_.restart();
        });
    }
    void start() {
        longest_ = 0;
        clock_.start();
        timer_.start();
    }
    // Turns the event loop until `done`, then the longest gap in seconds.
    template <typename Done>
    double runUntil(Done done) {
        while (!done()) {
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        }
        timer_.stop();
        return std::max(longest_, static_cast<double>(clock_.nsecsElapsed()) / 1e9);
    }

  private:
    QTimer timer_;
    QElapsedTimer clock_;
    double longest_ = 0;
};

}  // namespace qelm::bench
