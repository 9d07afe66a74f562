#pragma once

#include <QMetaObject>
#include <QObject>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

namespace qelm {

/// Runs queries that may take long or never return, such as a question to a file system that
/// stops answering, each on a thread of its own, and hands their answers to the window thread.
/// No thread of the listing pool is held by them and none is ever waited for: a query that
/// never returns keeps nothing from going on, the program's end included. Once this object is
/// gone, answers that come are dropped; so a query must own copies of all it uses, and only the
/// answer's handler may use the receiver.
class DetachedQueries {
  public:
    /// Queries whose answers are handled on the thread of `receiver`, which outlives this object.
    explicit DetachedQueries(QObject& receiver) : gate_(std::make_shared<Gate>(&receiver)) {}

    /// Drops the answers of the queries still running.
    ~DetachedQueries() {
        const std::lock_guard lock(gate_->mutex);
        gate_->receiver = nullptr;
    }

    DetachedQueries(const DetachedQueries&) = delete;
    DetachedQueries& operator=(const DetachedQueries&) = delete;

    /// Starts `query` on a thread of its own; once it returns, `answered` is called on the
    /// receiver's thread with its result, or with a default result and the failure it raised.
    template <typename Result>
    void ask(std::function<Result()> query,
             std::function<void(Result result, std::exception_ptr failure)> answered) {
        std::thread([gate = gate_, query = std::move(query),
                     answered = std::move(answered)]() mutable {
            Result result{};
            std::exception_ptr failure;
            try {
                result = query();
            } catch (...) {
                failure = std::current_exception();
            }
            // Held while posting, so that the receiver cannot go meanwhile; an answer posted
            // to a receiver that goes before it is handled is dropped with it.
            const std::lock_guard lock(gate->mutex);
            if (gate->receiver != nullptr) {
                QMetaObject::invokeMethod(
                    gate->receiver,
                    [answered = std::move(answered), result = std::move(result), failure] {
                        answered(result, failure);
                    },
                    Qt::QueuedConnection);
            }
        }).detach();
    }

  private:
    struct Gate {
        explicit Gate(QObject* r) : receiver(r) {}
        std::mutex mutex;
        QObject* receiver;
    };

    std::shared_ptr<Gate> gate_;
};

}  // namespace qelm
