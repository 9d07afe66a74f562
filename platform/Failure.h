#pragma once

#include <stdexcept>
#include <string>

namespace qelm {

/// The one failure type of the program. A failure ends the command that raised it; the windows
/// show its message (UTF-8) in an error box and the program goes on.
class Failure : public std::runtime_error {
  public:
    explicit Failure(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace qelm
