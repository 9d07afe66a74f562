#include "views/desktop/ThreadHandOff.h"

#include <QMetaObject>

namespace qelm {

ThreadHandOff::ThreadHandOff(QObject* parent)
    : QObject(parent), gate_(std::make_shared<Gate>(this)) {}

ThreadHandOff::~ThreadHandOff() {
    std::vector<std::function<void()>> dropped;
    const std::lock_guard lock(gate_->mutex);
    gate_->owner = nullptr;
    dropped.swap(gate_->work);
}

void ThreadHandOff::Poster::post(std::function<void()> work) const {
    // Held while telling the owner, so that it cannot go meanwhile; a call queued to an owner
    // that goes before it is handled is dropped with it.
    const std::lock_guard lock(gate_->mutex);
    if (gate_->owner == nullptr) {
        return;
    }
    gate_->work.push_back(std::move(work));
    if (gate_->work.size() == 1) {
        QMetaObject::invokeMethod(gate_->owner, "deliver", Qt::QueuedConnection);
    }
}

void ThreadHandOff::deliver() {
    std::vector<std::function<void()>> work;
    {
        const std::lock_guard lock(gate_->mutex);
        work.swap(gate_->work);
    }
    for (const std::function<void()>& w : work) {
        w();
    }
}

}  // namespace qelm
