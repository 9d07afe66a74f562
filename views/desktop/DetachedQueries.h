#pragma once

#include <QObject>
#include <exception>
#include <functional>
#include <thread>
#include <utility>

#include "views/desktop/ThreadHandOff.h"

namespace qelm {

/// Runs queries that may take long or never return, such as a question to a file system that
/// stops answering, each on a thread of its own, and hands their answers to the thread this
/// object lives on. No thread of the listing pool is held by them and none is ever waited for:
/// a query that never returns keeps nothing from going on, the program's end included. Once
/// this object is gone, answers that come are dropped; so a query must own copies of all it
/// uses, or use only what lives as long as the program.
class DetachedQueries : public QObject {
    Q_OBJECT

  public:
    /// Queries owned by `parent`, whose answers are handled on the current thread.
    explicit DetachedQueries(QObject* parent = nullptr);

    /// Drops the answers of the queries still running.
    ~DetachedQueries() override;

    /// Starts `query` on a thread of its own; once it returns, `answered` is called on this
    /// object's thread with its result, or with a default result and the failure it raised.
    template <typename Result>
    void ask(std::function<Result()> query,
             std::function<void(Result result, std::exception_ptr failure)> answered) {
        std::thread([answers = answers_.poster(), query = std::move(query),
                     answered = std::move(answered)]() mutable {
            Result result{};
            std::exception_ptr failure;
            try {
                result = query();
            } catch (...) {
                failure = std::current_exception();
            }
            answers.post([answered = std::move(answered), result = std::move(result), failure] {
                answered(result, failure);
            });
        }).detach();
    }

  private:
    ThreadHandOff answers_{this};  // where the query threads leave their answers
};

}  // namespace qelm
