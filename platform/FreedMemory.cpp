#include "platform/FreedMemory.h"

#include <malloc.h>

namespace qelm {

void ReturnFreedMemory() {
    ::malloc_trim(0);
}

}  // namespace qelm
