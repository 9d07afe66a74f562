#pragma once

#include <string>
#include <string_view>

namespace qelm {

/// `path`, the file system's bytes, as a UTF-8 text to show and to paste: as it is, but with
/// every control character (below 0x20, 0x7F, and U+0080 to U+009F) written as a visible
/// escape ("\t", "\n" and "\r", any other as "\xNN" for each of its bytes) and each byte that
/// is not part of valid UTF-8 as "\xNN". So a pasted path can neither end a line in a shell
/// nor steer a terminal, and it shows what a path of such a name holds.
std::string VisiblePath(std::string_view path);

}  // namespace qelm
