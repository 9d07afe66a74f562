/*
 * Wraps an atomic flag, which must outlive the object, as its stop query.
 */
#include "viewlogic/LayoutStop.h"

namespace qelm {

LayoutStop::LayoutStop(const std::atomic<bool>* flag) {
    if (flag != nullptr) {
        wanted_ = [flag] { return flag->load(std::memory_order_relaxed); };
    }
}

}  // namespace qelm
