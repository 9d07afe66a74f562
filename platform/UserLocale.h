#pragma once

#include <string>
#include <string_view>

namespace qelm {

/// The separator between hour and minute that a strftime time format such as "%H:%M:%S" uses:
/// the text between the hour and the minute when it is one ASCII punctuation character, ":"
/// otherwise (a format such as "%H時%M分%S秒" writes words, not a separator).
std::string TimeSeparatorOfFormat(std::string_view timeFormat);

/// `separator` where it is a text that code page 932 holds (it comes back the same from its
/// Shift-JIS form), otherwise `fallback`: the listing file is Shift-JIS, and a separator such as
/// fr_FR's U+202F would be written there as "?". An empty `separator` gives `fallback` too.
std::string SeparatorOrFallback(std::string_view separator, std::string_view fallback);

/// The thousands separator of the user's locale by SeparatorOrFallback with ","; "," also
/// where the locale has none, as the C locale, or where it is no UTF-8 text. The program and
/// qelm-scan both take it from here, so that they write the same listing in every locale.
std::string UserThousandsSeparator();

/// The time separator of the user's locale's time format (TimeSeparatorOfFormat) by
/// SeparatorOrFallback with ":".
std::string UserTimeSeparator();

}  // namespace qelm
