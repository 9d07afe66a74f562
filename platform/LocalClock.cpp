#include "platform/LocalClock.h"

#include <atomic>
#include <mutex>

#include "platform/LocalZone.h"

namespace qelm {

namespace {

// Bumped to make every thread read the zone again.
std::atomic<std::uint64_t> ZoneGeneration{1};

/// The zone read for one generation, shared by the threads that ask for it.
struct SharedZone {
    std::mutex mutex;
    std::uint64_t generation = 0;  // 0: not read yet
    std::shared_ptr<const ZoneRules> zone;
};

SharedZone& TheSharedZone() {
    static SharedZone shared;
    return shared;
}

/// The zone of `generation`, read by the first thread that asks for it.
std::shared_ptr<const ZoneRules> ZoneOf(std::uint64_t generation) {
    SharedZone& shared = TheSharedZone();
    const std::lock_guard lock(shared.mutex);
    if (shared.generation != generation) {
        shared.zone = LoadLocalZone();
        shared.generation = generation;
    }
    return shared.zone;
}

/// The zone this thread was given; it asks again only after the zone was forgotten.
const std::shared_ptr<const ZoneRules>& ThisThreadsZone() {
    struct ThreadZone {
        std::uint64_t generation = 0;
        std::shared_ptr<const ZoneRules> zone;
    };
    thread_local ThreadZone mine;
    const std::uint64_t generation = ZoneGeneration.load(std::memory_order_acquire);
    if (mine.generation != generation) {
        mine.zone = ZoneOf(generation);
        mine.generation = generation;
    }
    return mine.zone;
}

}  // namespace

std::shared_ptr<const ZoneRules> CurrentLocalZone() {
    return ThisThreadsZone();
}

LocalTime LocalTimeOf(std::int64_t seconds) {
    return ThisThreadsZone()->localTimeOf(seconds);
}

void ForgetLocalOffsets() {
    ZoneGeneration.fetch_add(1, std::memory_order_acq_rel);
}

}  // namespace qelm
