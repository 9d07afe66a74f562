/*
 * Runs each query on a detached thread and brings its answer back to the thread of this object.
 * The map of flights is used without a lock, so queries must be asked on that thread too; it holds
 * a topic from its first query until none runs or waits. A query is either launched or queued
 * behind the running one, and each answer launches the next before it is passed on.
 */
#include "views/desktop/DetachedQueries.h"

#include <thread>
#include <vector>

namespace qelm {

DetachedQueries::DetachedQueries(QObject* parent) : QObject(parent) {}

DetachedQueries::~DetachedQueries() = default;

void DetachedQueries::submit(const QueryTopic& topic, Request request) {
    Flight& flight = flights_[topic];
    if (flight.running) {
        flight.waiting.push_back(std::move(request));
        return;
    }
    try {
        launch(topic, flight, request);
    } catch (...) {
        // An entry made just for this query would otherwise stay in the map with nothing running.
        if (!flight.running && flight.waiting.empty()) {
            flights_.erase(topic);
        }
        throw;
    }
}

void DetachedQueries::launch(const QueryTopic& topic, Flight& flight, Request& request) {
    // Made here, so that the query's thread hands its answer over without making anything.
    std::function<void()> handOff = [this, topic] { answeredFor(topic); };
    std::thread([query = std::move(request.query), handOff = std::move(handOff),
                 answers = answers_.poster()]() mutable {
        query();
        answers.postSurely(std::move(handOff));
    }).detach();
    // Set only once the thread has started, so a failed start leaves `answered` in the request for
    // answeredFor() to call.
    flight.running = true;
    flight.answered = std::move(request.answered);
}

void DetachedQueries::answeredFor(const QueryTopic& topic) {
    const auto found = flights_.find(topic);
    if (found == flights_.end() || !found->second.running) {
        return;
    }
    Flight& flight = found->second;
    // Moved out first, since launch() overwrites it and erasing the flight destroys it.
    const std::function<void()> answered = std::move(flight.answered);
    flight.running = false;
    // The next query waiting runs; one whose thread cannot be started answers with that
    // failure, and the one after it is tried.
    std::vector<std::function<void()>> failed;
    while (!flight.running && !flight.waiting.empty()) {
        Request next = std::move(flight.waiting.front());
        flight.waiting.pop_front();
        try {
            launch(topic, flight, next);
        } catch (...) {
            next.answer->failure = std::current_exception();
            failed.push_back(std::move(next.answered));
        }
    }
    if (!flight.running) {
        flights_.erase(found);
    }
    // Called once the map is settled, because a callback may ask about the same topic again.
    answered();
    for (const std::function<void()>& failure : failed) {
        failure();
    }
}

}  // namespace qelm
