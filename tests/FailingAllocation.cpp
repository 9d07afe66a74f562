#include "FailingAllocation.h"

#include <cstdlib>
#include <new>

namespace {

// The allocations still to succeed before one fails; none fails while it is not armed.
thread_local bool armed = false;
thread_local bool failedOnce = false;
thread_local std::size_t allocationsLeft = 0;

void* Allocate(std::size_t size) {
    if (armed) {
        if (allocationsLeft == 0) {
            armed = false;
            failedOnce = true;
            throw std::bad_alloc();
        }
        --allocationsLeft;
    }
    if (void* memory = std::malloc(size == 0 ? 1 : size)) {
        return memory;
    }
    throw std::bad_alloc();
}

}  // namespace

namespace qelm::testing {

FailingAllocation::FailingAllocation(std::size_t after) {
    failedOnce = false;
    allocationsLeft = after;
    armed = true;
}

FailingAllocation::~FailingAllocation() {
    armed = false;
}

bool FailingAllocation::failed() const {
    return failedOnce;
}

}  // namespace qelm::testing

// The replaceable allocation functions; the aligned and the nothrow forms keep the library's,
// which call these or pair with their own.
void* operator new(std::size_t size) {
    return Allocate(size);
}

void* operator new[](std::size_t size) {
    return Allocate(size);
}

void operator delete(void* memory) noexcept {
    std::free(memory);
}

void operator delete[](void* memory) noexcept {
    std::free(memory);
}

void operator delete(void* memory, std::size_t) noexcept {
    std::free(memory);
}

void operator delete[](void* memory, std::size_t) noexcept {
    std::free(memory);
}
