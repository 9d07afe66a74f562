#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Conversions between the program's UTF-8 texts and Shift-JIS as code page 932 (glibc's iconv
// "CP932"), the code page of the listing file and of the texts the windows measure in bytes.

namespace qelm {

/// Appends the code page 932 form of `utf8` to `out`. A character that code page 932 cannot
/// hold becomes one "?", and so does each byte that is not part of valid UTF-8.
void AppendShiftJis(std::string& out, std::string_view utf8);

/// The code page 932 form of `utf8` (see AppendShiftJis).
std::string Utf8ToShiftJis(std::string_view utf8);

/// The UTF-8 form of the code page 932 text `shiftJis`; each byte that does not belong to a
/// valid character becomes "?".
std::string ShiftJisToUtf8(std::string_view shiftJis);

/// The first `bytes` bytes of the code page 932 form of `utf8`, given back as UTF-8. A
/// double-byte character that the cut would halve is left out whole.
std::string ShiftJisPrefix(std::string_view utf8, std::size_t bytes);

}  // namespace qelm
