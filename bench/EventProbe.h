#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <algorithm>

namespace qelm::bench {

// Measures the gaps between the turns of the window thread's event loop.
class EventProbe {
  public:
    EventProbe() {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (clock_.isValid()) {
                longest_ = std::max(longest_, clock_.nsecsElapsed());
            }
            clock_.start();
        });
        timer_.start(1);
    }
    void reset() {
        longest_ = 0;
        clock_.invalidate();
    }
    double longestMilliseconds() const { return static_cast<double>(longest_) / 1e6; }

  private:
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 longest_ = 0;
};

}  // namespace qelm::bench
