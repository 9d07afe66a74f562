#include "platform/SystemError.h"

#include <string.h>

namespace qelm {

std::string SystemErrorText(int error) {
    char buffer[256];
    // The GNU strerror_r returns its text, in the buffer or elsewhere.
    return ::strerror_r(error, buffer, sizeof buffer);
}

}  // namespace qelm
