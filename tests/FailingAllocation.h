#pragma once

// Memory that runs out at a chosen moment: a test program that links FailingAllocation.cpp
// has its operator new fail on request, so that a test can make every allocation of a step
// fail in turn and check what the step leaves behind.

#include <cstddef>

namespace qelm::testing {

/// While it lives, the allocation `after` allocations from now (0: the next one) on this
/// thread throws std::bad_alloc; later ones and other threads' succeed.
class FailingAllocation {
  public:
    explicit FailingAllocation(std::size_t after);
    ~FailingAllocation();
    FailingAllocation(const FailingAllocation&) = delete;
    FailingAllocation& operator=(const FailingAllocation&) = delete;

    /// Whether the chosen allocation came and failed.
    bool failed() const;
};

}  // namespace qelm::testing
