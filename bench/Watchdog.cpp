/*
 * Measures how long the window thread takes to answer, with one probe event in flight at a time.
 * The Watchdog's own thread notes the time and posts the probe; event() runs on the window thread
 * and records the wait. outstanding_ passes the turn between them and so guards posted_.
 */
#include "bench/Watchdog.h"

#include <QCoreApplication>
#include <QEvent>
#include <algorithm>

namespace qelm::bench {

namespace {

double MillisecondsBetween(Watchdog::Clock::time_point from, Watchdog::Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

}  // namespace

Watchdog::Clock::time_point Watchdog::Wait::answered() const {
    return posted + std::chrono::duration_cast<Clock::duration>(
                        std::chrono::duration<double, std::milli>(milliseconds));
}

Watchdog::Watchdog() {
    thread_ = std::thread([this] {
        while (!stop_) {
            if (!outstanding_.exchange(true)) {
                // Stored before the post, as the window thread may handle the probe at once.
                posted_ = Clock::now().time_since_epoch().count();
                QCoreApplication::postEvent(this, new QEvent(ProbeType));
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
}

Watchdog::~Watchdog() {
    stop_ = true;
    // The thread must have ended before the leftover probe is removed, or it could post another.
    thread_.join();
    QCoreApplication::removePostedEvents(this);
}

double Watchdog::takeLongestWait() {
    double longest = 0;
    for (const Wait& wait : takeWaits()) {
        longest = std::max(longest, wait.milliseconds);
    }
    return longest;
}

bool Watchdog::event(QEvent* event) {
    if (event->type() != ProbeType) {
        return QObject::event(event);
    }
    const Clock::time_point posted{Clock::duration(posted_.load())};
    waits_.push_back({posted, MillisecondsBetween(posted, Clock::now())});
    // Comes last: once this is false, the other thread may overwrite posted_.
    outstanding_ = false;
    return true;
}

}  // namespace qelm::bench
