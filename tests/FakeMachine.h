#pragma once

// Drives and a memory status that tests set up as they need them.

#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Gate.h"
#include "platform/DeletedOpenFiles.h"
#include "platform/Drives.h"
#include "platform/Failure.h"
#include "platform/MemoryStatusQuery.h"

namespace qelm::testing {

/// Drives whose space the test sets; their queries and listings can be held until the test
/// releases them, as a drive that does not answer holds them.
class FakeDrives : public Drives {
  public:
    std::vector<Drive> list() override {
        listGate_->wait();
        return drives;
    }

    DriveSpaceQuery spaceQuery(const Drive& drive) override {
        const int number = DriveNumberOf(drive.letter);
        asked.push_back("space " + std::to_string(number));
        std::optional<DriveSpace> space;
        if (const auto total = totals.find(number); total != totals.end()) {
            const std::int64_t free = frees.contains(number) ? frees.at(number) : 0;
            const std::int64_t kept = reserved.contains(number) ? reserved.at(number) : 0;
            space = DriveSpace{total->second, total->second - free - kept, free};
        }
        return [space, failure = failure, gate = gate_]() -> std::optional<DriveSpace> {
            gate->wait();
            if (failure != nullptr) {
                throw Failure(failure);
            }
            return space;
        };
    }

    /// Holds the space queries made from now on until release().
    void hold() {
        gate_ = std::make_shared<Gate>();
        held_.push_back(gate_);
    }
    /// Holds the listings of the drives made from now on until release().
    void holdListing() {
        listGate_ = std::make_shared<Gate>();
        held_.push_back(listGate_);
    }
    /// Lets the queries made from now on answer at once; those held stay held.
    void holdNoMore() { gate_ = OpenGate(); }
    /// Lets the held queries and listings answer.
    void release() {
        for (const std::shared_ptr<Gate>& gate : held_) {
            gate->open();
        }
        held_.clear();
    }

    std::vector<Drive> drives = {{'c', "c: [/]", "/"}, {'d', "d: [/data]", "/data"}};
    std::map<int, std::int64_t> totals = {{3, 1234567}, {4, 1000}};
    std::map<int, std::int64_t> frees = {{3, 1000000}, {4, 999}};
    std::map<int, std::int64_t> reserved;  // neither used nor free
    std::vector<std::string> asked;        // "space N" for each query made of drive N
    const char* failure = nullptr;

  private:
    using Gate = testing::Gate;

    static std::shared_ptr<Gate> OpenGate() {
        auto gate = std::make_shared<Gate>();
        gate->open();
        return gate;
    }

    std::shared_ptr<Gate> gate_ = OpenGate();
    std::shared_ptr<Gate> listGate_ = OpenGate();
    std::vector<std::shared_ptr<Gate>> held_;
};

class FakeMemory : public MemoryStatusQuery {
  public:
    MemoryStatus query() override {
        ++queries;
        return status;
    }
    MemoryStatus status = {37, 67108864, 512, 0, 0};
    int queries = 0;
};

/// Deleted files held open, as the test says; asked on a thread of the program's own.
class FakeDeletedOpenFiles : public DeletedOpenFiles {
  public:
    DeletedOpenCount count(const std::string& driveRoot) override {
        const std::lock_guard lock(mutex);
        asked.push_back(driveRoot);
        return answer;
    }
    std::vector<std::string> roots() {
        const std::lock_guard lock(mutex);
        return asked;
    }

    std::mutex mutex;
    DeletedOpenCount answer = {2, 300};
    std::vector<std::string> asked;
};

}  // namespace qelm::testing
