#pragma once

#include <QApplication>
#include <QString>
#include <vector>

namespace qelm::bench {

/// The application of a benchmark that times each event the window thread handles at the
/// outermost level and keeps the long ones, to tell where a long wait went.
class EventTimingApplication : public QApplication {
  public:
    /// An event that took at least the threshold.
    struct LongEvent {
        QString what;  // the event's type and its receiver's class and object name
        double milliseconds = 0;
    };

    /// Keeps the events of at least `thresholdMilliseconds`.
    EventTimingApplication(int& argc, char** argv, double thresholdMilliseconds);

    bool notify(QObject* receiver, QEvent* event) override;

    /// The long events since the last call, longest first.
    std::vector<LongEvent> takeLongEvents();

  private:
    const double threshold_;
    int depth_ = 0;
    std::vector<LongEvent> long_;
};

}  // namespace qelm::bench
