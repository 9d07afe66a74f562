#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Conversions between the program's UTF-8 texts and Shift-JIS as code page 932 (glibc's iconv
// "CP932"), the code page of the listing file and of the texts the windows measure in bytes,
// and the program's order of texts, which is the byte order of their code page 932 forms.

namespace qelm {

/// A well-formed UTF-8 character at the start of a text: its length in bytes (0 where the text
/// does not begin with one) and its code point.
struct Utf8Char {
    std::size_t length = 0;
    char32_t code = 0;
};

/// The UTF-8 character at the start of `text`, which must not be empty.
Utf8Char FirstUtf8Char(std::string_view text);

/// Appends the code page 932 form of `utf8` to `out`, each character as glibc's iconv writes it
/// (it writes nothing for the tag characters U+E0000 to U+E007F). A character that code page
/// 932 cannot hold becomes one "?", and so does each byte that is not part of valid UTF-8.
void AppendShiftJis(std::string& out, std::string_view utf8);

/// The code page 932 form of `utf8` (see AppendShiftJis).
std::string Utf8ToShiftJis(std::string_view utf8);

/// The UTF-8 form of the code page 932 text `shiftJis`; each byte that does not belong to a
/// valid character becomes "?".
std::string ShiftJisToUtf8(std::string_view shiftJis);

/// Whether the code page 932 form of `utf8` (see AppendShiftJis) is empty: for a text that is
/// not, whether it is made only of characters that glibc writes as nothing (the tag characters).
/// It looks at no more of the text than up to its first character that has a form.
bool HasEmptyShiftJisForm(std::string_view utf8);

/// Whether every byte of `text` is below 0x80. Such a text is its own code page 932 form: glibc's
/// table keeps every ASCII byte, 0x5C and 0x7E included (it writes U+00A5 and U+203E as those
/// two bytes, too).
bool IsAscii(std::string_view text);

/// The bytes by which the program orders `text`: its code page 932 form exactly as
/// AppendShiftJis writes it ("?" for a character code page 932 cannot hold and for each byte
/// of invalid UTF-8). An ASCII text is its own form and comes back itself, with no copy; any
/// other text is converted into `storage`, which the result then views. A sort converts each
/// key once this way and compares the forms with CompareShiftJisOrder.
std::string_view ShiftJisSortForm(std::string_view text, std::string& storage);

/// The program's order of two texts from their sort forms (ShiftJisSortForm): the forms in
/// unsigned byte order (the first difference decides, a prefix comes first), and where the
/// forms are equal the texts' own bytes in the same order, so that only equal texts are
/// equal. Negative when `textA` comes first, zero when the texts are equal, else positive.
int CompareShiftJisOrder(std::string_view formA, std::string_view textA, std::string_view formB,
                         std::string_view textB);

/// The first `bytes` bytes of the code page 932 form of `utf8`, given back as UTF-8. A
/// double-byte character that the cut would halve is left out whole.
std::string ShiftJisPrefix(std::string_view utf8, std::size_t bytes);

}  // namespace qelm
