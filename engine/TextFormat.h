#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/LocalTime.h"

// The text conventions of the tables and of every amount shown to the user: numbers are stored
// as decimal texts and converted where they are used.

namespace qelm {

/// The two separators that come from the user's locale.
struct TextLocale {
    std::string thousandsSeparator = ",";
    std::string timeSeparator = ":";
};

/// The separators in use; "," and ":" until the program sets the user's.
const TextLocale& CurrentTextLocale();
void SetTextLocale(TextLocale locale);

/// Plain decimal with a leading "-" for negatives.
std::string IntToStr(std::int64_t value);

/// Appends IntToStr(value) to `out`.
void AppendInt(std::string& out, std::int64_t value);

/// Accepts leading blanks, an optional sign and digits within the 32-bit signed range.
/// Anything else raises the failure "'%s' は整数ではありません".
std::int32_t StrToInt(std::string_view text);

/// Accepts blanks around an optional sign, digits, a "." and an exponent.
/// Anything else raises the failure "'%s' は浮動小数点数ではありません".
long double StrToFloat(std::string_view text);

/// At most 15 significant digits, trailing zeros dropped; exponent form such as 1E15 or
/// 1.23456789012346E17 from 10^15 on and below 0.00001.
std::string FloatToStr(long double value);

/// The "#,##" pattern: whole number, halves rounded away from zero, digits grouped in threes
/// with the locale's thousands separator; the empty text for anything that rounds to zero.
std::string FormatThousands(long double value);

/// An amount as the program shows amounts: FormatThousands(value), and "0" where that is
/// empty.
std::string FormatThousandsOrZero(long double value);

/// The packed DOS date and time, read as a signed 32-bit integer (1997-06-19 22:05:00 is
/// 584298656). Moments a packed time cannot hold are clamped to 1980-01-01 00:00:00 or
/// 2107-12-31 23:59:58.
std::int32_t PackDosDateTime(const LocalTime& time);

/// The moment a packed DOS date and time stands for (seconds are even).
LocalTime UnpackDosDateTime(std::int32_t packed);

/// "yy-mm-dd hh:nn" with the locale's time separator.
std::string FormatFileDate(const LocalTime& time);

/// Appends FormatFileDate(time) to `out`.
void AppendFileDate(std::string& out, const LocalTime& time);

}  // namespace qelm
