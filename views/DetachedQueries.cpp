#include "views/DetachedQueries.h"

#include <QMetaObject>

namespace qelm {

DetachedQueries::DetachedQueries(QObject* parent)
    : QObject(parent), gate_(std::make_shared<Gate>(this)) {}

DetachedQueries::~DetachedQueries() {
    const std::lock_guard lock(gate_->mutex);
    gate_->owner = nullptr;
    gate_->answers.clear();
}

void DetachedQueries::Gate::post(std::function<void()> answer) {
    // Held while telling the owner, so that it cannot go meanwhile; a call queued to an owner
    // that goes before it is handled is dropped with it.
    const std::lock_guard lock(mutex);
    if (owner == nullptr) {
        return;
    }
    answers.push_back(std::move(answer));
    if (answers.size() == 1) {
        QMetaObject::invokeMethod(owner, "deliver", Qt::QueuedConnection);
    }
}

void DetachedQueries::deliver() {
    std::vector<std::function<void()>> answers;
    {
        const std::lock_guard lock(gate_->mutex);
        answers.swap(gate_->answers);
    }
    for (const std::function<void()>& answer : answers) {
        answer();
    }
}

}  // namespace qelm
