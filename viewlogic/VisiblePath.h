#pragma once

#include <string>
#include <string_view>

namespace qelm {

/// Whether `code` turns the direction of the text or has no width, so that a text holding it
/// shows something else than it holds (U+202E shows "RTL\u202eTXT.EXE" as "RTLEXE.TXT").
bool TurnsOrHidesText(char32_t code);

/// `path`, the file system's bytes, as a UTF-8 text to show and to paste: as it is, but with
/// every control character (below 0x20, 0x7F, and U+0080 to U+009F) written as a visible
/// escape ("\t", "\n" and "\r", any other as "\xNN" for each of its bytes), each byte that
/// is not part of valid UTF-8 as "\xNN", and as "\uNNNN" each character that turns or hides
/// text (TurnsOrHidesText) and the tag characters of a name made of them alone, which would
/// show as nothing. So a pasted path can neither end a line in a shell nor steer a terminal,
/// and it shows what a path of such a name holds.
std::string VisiblePath(std::string_view path);

}  // namespace qelm
