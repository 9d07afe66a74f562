/*
 * Times events by overriding notify(), through which Qt delivers them. depth_ is above zero while
 * a handler runs, so an event sent from inside it passes straight through, and its time counts
 * towards the outer one. Events at or over the threshold gather in long_ until takeLongEvents()
 * hands them over.
 */
#include "bench/EventTimingApplication.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QMetaEnum>
#include <algorithm>

namespace qelm::bench {

EventTimingApplication::EventTimingApplication(int& argc, char** argv, double thresholdMilliseconds)
    : QApplication(argc, argv), threshold_(thresholdMilliseconds) {}

bool EventTimingApplication::notify(QObject* receiver, QEvent* event) {
    // A handler of 30 ms that spends 25 ms in an event it sends gives one entry, of 30 ms.
    if (depth_ > 0) {
        return QApplication::notify(receiver, event);
    }
    // Read before the event is handled: a handler may delete its receiver.
    const QEvent::Type type = event->type();
    const char* const className = receiver->metaObject()->className();
    const QString name = receiver->objectName();
    QElapsedTimer clock;
    clock.start();
    ++depth_;
    const bool handled = QApplication::notify(receiver, event);
    --depth_;
    const double milliseconds = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    if (milliseconds >= threshold_) {
        const QString what =
            QString("%1 to %2 \"%3\"")
                .arg(QString::fromLatin1(QMetaEnum::fromType<QEvent::Type>().valueToKey(type)),
                     QString::fromLatin1(className), name);
        long_.push_back({what, milliseconds});
    }
    return handled;
}

std::vector<EventTimingApplication::LongEvent> EventTimingApplication::takeLongEvents() {
    std::vector<LongEvent> taken = std::move(long_);
    // A moved-from vector has no promised content, so it is emptied explicitly.
    long_.clear();
    std::sort(taken.begin(), taken.end(), [](const LongEvent& a, const LongEvent& b) {
        return a.milliseconds > b.milliseconds;
    });
    return taken;
}

}  // namespace qelm::bench
