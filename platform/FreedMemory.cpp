#include "platform/FreedMemory.h"

#include <malloc.h>

namespace qelm {

void ReturnFreedMemory() {
    ::malloc_trim(0);
}

void KeepFreedMemoryUntilReturned() {
    // A fixed trim threshold also keeps the threshold of mapped blocks where it is, at 128 KiB,
    // so the tables' blocks of names stay mapped blocks of their own.
    ::mallopt(M_TRIM_THRESHOLD, 1 << 30);
}

}  // namespace qelm
