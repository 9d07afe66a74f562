#pragma once

// Drives and a memory status that tests set up as they need them.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/Drives.h"
#include "platform/Failure.h"
#include "platform/MemoryStatusQuery.h"

namespace qelm::testing {

class FakeDrives : public Drives {
  public:
    std::vector<Drive> list() override { return drives; }
    std::int64_t totalSize(int driveNumber) override {
        asked.push_back("total " + std::to_string(driveNumber));
        if (failure) {
            throw Failure(failure);
        }
        const auto found = totals.find(driveNumber);
        return found != totals.end() ? found->second : -1;
    }
    std::int64_t freeSpace(int driveNumber) override {
        asked.push_back("free " + std::to_string(driveNumber));
        const auto found = frees.find(driveNumber);
        return found != frees.end() ? found->second : -1;
    }

    std::vector<Drive> drives = {{'c', "c: [/]", "/"}, {'d', "d: [/data]", "/data"}};
    std::map<int, std::int64_t> totals = {{3, 1234567}, {4, 1000}};
    std::map<int, std::int64_t> frees = {{3, 1000000}, {4, 999}};
    std::vector<std::string> asked;
    const char* failure = nullptr;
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

}  // namespace qelm::testing
