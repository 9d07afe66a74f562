#pragma once

#include <QObject>
#include <deque>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "views/desktop/ThreadHandOff.h"

namespace qelm {

/// What a query asks and of which drive: its kind ("space", "open", ...) and the drive's root
/// (empty for a question of no one drive).
struct QueryTopic {
    std::string kind;
    std::string drive;

    auto operator<=>(const QueryTopic&) const = default;
};

/// Runs queries that may take long or never return, such as a question to a file system that
/// stops answering, on threads of their own, and hands their answers to the thread this object
/// lives on. No thread of the listing pool is held by them and none is ever waited for: a query
/// that never returns keeps nothing from going on, the program's end included. At most one
/// query of a topic runs at a time: one asked while another of its topic runs waits for that
/// one's answer and then runs, so that a drive that does not answer holds one thread of each
/// kind however often it is asked. Once this object is gone, answers that come are dropped; so
/// a query must own copies of all it uses, or use only what lives as long as the program.
class DetachedQueries : public QObject {
    Q_OBJECT

  public:
    /// Queries owned by `parent`, whose answers are handled on the current thread.
    explicit DetachedQueries(QObject* parent = nullptr);

    /// Drops the answers of the queries still running and those of the queries waiting.
    ~DetachedQueries() override;

    /// Runs `query` on a thread of its own, once no other query of `topic` runs; then calls
    /// `answered` on this object's thread with its result, or with a default result and the
    /// failure it raised (a thread that cannot be started for a query that waited is such a
    /// failure). Raises the failure to start the thread of a query that did not wait.
    template <typename Result>
    void ask(const QueryTopic& topic, std::function<Result()> query,
             std::function<void(Result result, std::exception_ptr failure)> answered) {
        auto answer = std::make_shared<Answer<Result>>();
        Request request;
        request.answer = answer;
        request.query = [query = std::move(query), answer] {
            try {
                answer->result = query();
            } catch (...) {
                answer->failure = std::current_exception();
            }
        };
        request.answered = [answered = std::move(answered), answer] {
            answered(std::move(answer->result), answer->failure);
        };
        submit(topic, std::move(request));
    }

  private:
    struct AnswerBase {
        std::exception_ptr failure;
    };
    template <typename Result>
    struct Answer : AnswerBase {
        Result result{};
    };

    /// A query and what is done with its answer, which they share.
    struct Request {
        std::shared_ptr<AnswerBase> answer;
        std::function<void()> query;     // on the query's thread; raises nothing
        std::function<void()> answered;  // on this object's thread
    };

    /// The queries of one topic: the one that runs and those that wait for it.
    struct Flight {
        bool running = false;
        std::function<void()> answered;  // of the running query
        std::deque<Request> waiting;
    };

    void submit(const QueryTopic& topic, Request request);
    /// Starts `request`'s thread as the running query of `flight`; raises what the start
    /// raises, leaving `request` as it was but for its query.
    void launch(const QueryTopic& topic, Flight& flight, Request& request);
    /// The running query of `topic` has answered: the next one waiting runs, then the answer
    /// is handed on.
    void answeredFor(const QueryTopic& topic);

    std::map<QueryTopic, Flight> flights_;
    ThreadHandOff answers_{this};  // where the query threads leave their answers
};

}  // namespace qelm
