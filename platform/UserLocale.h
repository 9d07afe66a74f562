#pragma once

#include <string>
#include <string_view>

namespace qelm {

/// The separator between hour and minute that a strftime time format such as "%H:%M:%S" uses:
/// the text between the hour and the minute when it is one ASCII punctuation character, ":"
/// otherwise (a format such as "%H時%M分%S秒" writes words, not a separator).
std::string TimeSeparatorOfFormat(std::string_view timeFormat);

/// The thousands separator of the user's locale; "," where the locale has none, as the C
/// locale, or where it is no UTF-8 text.
std::string UserThousandsSeparator();

/// The time separator of the user's locale's time format; ":" where it has none.
std::string UserTimeSeparator();

}  // namespace qelm
