#pragma once

// Counts the events of one type that reach an object, before the object handles them.

#include <QEvent>
#include <QObject>

namespace qelm::testing {

/// While it lives, adds one to `count` for each event of type `type` that reaches `watched`.
class EventCounter : public QObject {
  public:
    EventCounter(QObject& watched, QEvent::Type type, int& count)
        : watched_(watched), type_(type), count_(count) {
        watched_.installEventFilter(this);
    }
    ~EventCounter() override { watched_.removeEventFilter(this); }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &watched_ && event->type() == type_) {
            ++count_;
        }
        return false;
    }

  private:
    QObject& watched_;
    QEvent::Type type_;
    int& count_;
};

}  // namespace qelm::testing
