#pragma once

#include <QEvent>
#include <QObject>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace qelm::bench {

/// Posts a probe event to the window thread from a thread of its own whenever the last one has
/// been answered, at most every millisecond, and records how long each waited for its answer:
/// the longest wait is the longest time the window thread did not answer. Made on the window
/// thread.
class Watchdog : public QObject {
  public:
    using Clock = std::chrono::steady_clock;

    /// One wait of the window thread: when the probe was posted and how long it waited.
    struct Wait {
        Clock::time_point posted;
        double milliseconds = 0;

        Clock::time_point answered() const;
    };

    Watchdog();
    ~Watchdog() override;
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

    /// The waits answered since the last call.
    std::vector<Wait> takeWaits() { return std::move(waits_); }

    /// The longest of the waits answered since the last call, in milliseconds.
    double takeLongestWait();

  protected:
    bool event(QEvent* event) override;

  private:
    static constexpr auto ProbeType = static_cast<QEvent::Type>(QEvent::User + 1);

    std::vector<Wait> waits_;
    std::atomic<bool> outstanding_ = false;
    std::atomic<Clock::rep> posted_ = 0;
    std::atomic<bool> stop_ = false;
    std::thread thread_;
};

}  // namespace qelm::bench
