#pragma once

#include <string>

namespace qelm {

/// The system's text for the error number `error`, in the language of the user's locale where
/// the system has it.
std::string SystemErrorText(int error);

}  // namespace qelm
