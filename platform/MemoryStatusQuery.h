#pragma once

#include <cstdint>

namespace qelm {

/// A snapshot of the machine's memory. Sizes are in bytes.
struct MemoryStatus {
    std::uint32_t memoryLoad = 0;  // percentage of memory in use, 0 to 100
    std::uint64_t totalPhysical = 0;
    std::uint64_t availablePhysical = 0;
    std::uint64_t totalPageFile = 0;
    std::uint64_t availablePageFile = 0;
};

/// Where the memory panel gets its snapshot from.
class MemoryStatusQuery {
  public:
    virtual ~MemoryStatusQuery() = default;

    /// The memory status as it is now; the query cannot fail.
    virtual MemoryStatus query() = 0;
};

}  // namespace qelm
