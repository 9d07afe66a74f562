#include "views/desktop/ThreadHandOff.h"

#include <QMetaObject>
#include <new>
#include <thread>

namespace qelm {

ThreadHandOff::ThreadHandOff(QObject* parent)
    : QObject(parent), gate_(std::make_shared<Gate>(this)) {}

ThreadHandOff::~ThreadHandOff() {
    std::vector<std::function<void()>> dropped;
    const std::lock_guard lock(gate_->mutex);
    gate_->owner = nullptr;
    dropped.swap(gate_->work);
}

void ThreadHandOff::Poster::post(std::function<void()>&& work) const {
    // Held while telling the owner, so that it cannot go meanwhile; a call queued to an owner
    // that goes before it is handled is dropped with it.
    const std::lock_guard lock(gate_->mutex);
    if (gate_->owner == nullptr) {
        return;
    }
    gate_->work.push_back(std::move(work));
    if (!gate_->told) {
        try {
            QMetaObject::invokeMethod(gate_->owner, "deliver", Qt::QueuedConnection);
        } catch (...) {
            // Memory ran out: the work goes back to the caller, and the next post tells again.
            work = std::move(gate_->work.back());
            gate_->work.pop_back();
            throw;
        }
        gate_->told = true;
    }
}

void ThreadHandOff::Poster::postSurely(std::function<void()>&& work) const {
    for (;;) {
        try {
            post(std::move(work));
            return;
        } catch (const std::bad_alloc&) {
            std::this_thread::sleep_for(PostRetry);
        }
    }
}

void ThreadHandOff::deliver() {
    std::vector<std::function<void()>> work;
    {
        const std::lock_guard lock(gate_->mutex);
        work.swap(gate_->work);
        gate_->told = false;
    }
    for (const std::function<void()>& w : work) {
        try {
            w();
        } catch (...) {
            // Work reports its own failures; one let out here has nobody to go to.
        }
    }
}

}  // namespace qelm
