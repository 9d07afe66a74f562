#pragma once

#include <string>
#include <string_view>

namespace qelm {

/// The folder that holds the program file `programFile`, a full path: the text before its
/// last "/", or "/" itself when the program lies in the root folder ("/usr/bin" for
/// "/usr/bin/qelm", "/" for "/qelm"); empty for a name without a folder.
std::string ExeFolderOf(std::string_view programFile);

}  // namespace qelm
