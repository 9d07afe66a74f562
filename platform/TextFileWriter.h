#pragma once

#include <span>
#include <string>
#include <string_view>

namespace qelm {

/// Writes `lines` (UTF-8) to the file `fileName` in code page 932 (see AppendShiftJis), each
/// line followed by CR LF, without a byte-order mark, replacing the file if it exists and
/// keeping its permission bits. The text goes to a temporary file beside the target that
/// replaces it only when complete, so a failure leaves an existing file as it was and no
/// partial file behind. A file that cannot be created or written raises the failure
/// "ﾌｧｲﾙ %s を作成できません" with `fileName`.
void WriteShiftJisTextFile(std::string_view fileName, std::span<const std::string> lines);

}  // namespace qelm
