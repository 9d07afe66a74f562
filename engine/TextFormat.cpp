/*
 * Turns numbers, amounts and timestamps into text and back, and packs local times into 32-bit DOS
 * form. The parsers scan the text by hand and throw a Failure quoting it whenever any part does
 * not fit, so no partial value is returned. Formatting works on the absolute value's digits and
 * puts the sign in front separately. The one piece of shared state is the locale, which
 * SetTextLocale replaces and the grouping and date functions read on each call; nothing locks it,
 * so set it while no other thread formats.
 */
#include "engine/TextFormat.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "platform/Failure.h"

namespace qelm {

namespace {

// Built on first use, so the default separators are there even for a caller that runs during
// static initialization.
TextLocale& MutableTextLocale() {
    static TextLocale locale;
    return locale;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

std::string Quoted(std::string_view text, const char* rest) {
    std::string message = "'";
    message += text;
    message += "' ";
    message += rest;
    return message;
}

// Expects 0 to 99: higher digits are dropped, so 105 gives "05", and a negative value would not
// give digits.
void AppendTwoDigits(std::string& out, int value) {
    out += static_cast<char>('0' + value / 10 % 10);
    out += static_cast<char>('0' + value % 10);
}

}  // namespace

const TextLocale& CurrentTextLocale() {
    return MutableTextLocale();
}

void SetTextLocale(TextLocale locale) {
    MutableTextLocale() = std::move(locale);
}

void AppendInt(std::string& out, std::int64_t value) {
    // The longest 64-bit value, -9223372036854775808, takes 20 characters, so the conversion
    // cannot run out of room and `error` needs no check.
    char digits[24];
    const auto [end, error] = std::to_chars(std::begin(digits), std::end(digits), value);
    out.append(digits, end);
}

std::string IntToStr(std::int64_t value) {
    return std::to_string(value);
}

std::int32_t StrToInt(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    const std::size_t firstDigit = i;
    std::int64_t magnitude = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i) {
        magnitude = magnitude * 10 + (text[i] - '0');
        // Stopping here keeps a long run of digits from overflowing the 64-bit magnitude. The
        // break leaves `i` on a digit, so the check for unread text below rejects the number.
        // 2147483648 itself passes, because it is valid after a minus sign.
        if (magnitude > 2147483648LL) {
            break;
        }
    }
    const std::int64_t value = negative ? -magnitude : magnitude;
    // No digits at all (empty, blank or a lone sign) and anything after the digits both fail,
    // trailing blanks included, which StrToFloat would accept.
    if (i == firstDigit || i != text.size() || value > 2147483647LL || value < -2147483648LL) {
        throw Failure(Quoted(text, "は整数ではありません"));
    }
    return static_cast<std::int32_t>(value);
}

long double StrToFloat(std::string_view text) {
    const auto fail = [&] { return Failure(Quoted(text, "は浮動小数点数ではありません")); };
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && text[begin] == ' ') {
        ++begin;
    }
    while (end > begin && text[end - 1] == ' ') {
        --end;
    }
    bool negative = false;
    if (begin < end && (text[begin] == '+' || text[begin] == '-')) {
        negative = text[begin] == '-';
        ++begin;
    }
    // Check the form here; from_chars would also take "inf", "nan" and hexadecimal forms.
    std::size_t i = begin;
    std::size_t digits = 0;
    for (; i < end && IsDigit(text[i]); ++i) {
        ++digits;
    }
    if (i < end && text[i] == '.') {
        for (++i; i < end && IsDigit(text[i]); ++i) {
            ++digits;
        }
    }
    // Digits on both sides of the point are counted together, so "5." and ".5" pass while "."
    // fails.
    if (digits == 0) {
        throw fail();
    }
    if (i < end && (text[i] == 'E' || text[i] == 'e')) {
        ++i;
        if (i < end && (text[i] == '+' || text[i] == '-')) {
            ++i;
        }
        const std::size_t exponentStart = i;
        while (i < end && IsDigit(text[i])) {
            ++i;
        }
        if (i == exponentStart) {
            throw fail();
        }
    }
    if (i != end) {
        throw fail();
    }
    std::string plain(text.substr(begin, end - begin));
    if (plain.front() == '+') {
        plain.erase(0, 1);
    }
    long double value = 0;
    const auto [ptr, ec] = std::from_chars(plain.data(), plain.data() + plain.size(), value);
    // A well-formed number can still fail here when its exponent is beyond the range of long
    // double, as in 1E99999.
    if (ec != std::errc() || ptr != plain.data() + plain.size()) {
        throw fail();
    }
    return negative ? -value : value;
}

std::string FloatToStr(long double value) {
    if (std::isnan(value)) {
        return "NAN";
    }
    if (std::isinf(value)) {
        return value < 0 ? "-INF" : "INF";
    }
    if (value == 0) {
        return "0";
    }
    // to_chars, unlike printf, writes "." whatever the process's locale.
    char buffer[64];
    // One digit before the point and 14 after make the 15 significant digits. The last byte of the
    // buffer is held back for the terminator that atoi needs to stop at.
    const auto written = std::to_chars(buffer, buffer + sizeof buffer - 1, std::fabs(value),
                                       std::chars_format::scientific, 14);
    *written.ptr = '\0';
    // buffer: d.dddddddddddddde[+-]x..
    std::string digits;
    const char* p = buffer;
    for (; *p != 'e'; ++p) {
        if (*p != '.') {
            digits += *p;
        }
    }
    const int exponent = std::atoi(p + 1);
    while (digits.size() > 1 && digits.back() == '0') {
        digits.pop_back();
    }

    std::string result = value < 0 ? "-" : "";
    // The exponent is read after rounding, so 999999999999999.9, which rounds up to
    // 1.00000000000000e+15, correctly takes the exponent form and becomes "1E15".
    if (exponent >= 15 || exponent < -5) {
        result += digits[0];
        if (digits.size() > 1) {
            result += '.';
            result += digits.substr(1);
        }
        result += 'E';
        result += std::to_string(exponent);
    } else if (exponent >= 0) {
        // 1500 has digits "15" and exponent 3, so four integer digits are due and two zeros are
        // padded on; 123.45 has "12345" and exponent 2, so the point goes after the third digit.
        const std::size_t integerDigits = static_cast<std::size_t>(exponent) + 1;
        if (digits.size() <= integerDigits) {
            result += digits;
            result.append(integerDigits - digits.size(), '0');
        } else {
            result += digits.substr(0, integerDigits);
            result += '.';
            result += digits.substr(integerDigits);
        }
    } else {
        result += "0.";
        // For 0.00123 the exponent is -3, which puts two zeros between the point and "123".
        result.append(static_cast<std::size_t>(-exponent - 1), '0');
        result += digits;
    }
    return result;
}

std::string FormatThousands(long double value) {
    const long double rounded = std::round(value);
    // Negative zero compares equal to 0, so -0.4 gives the empty text too and never a lone "-".
    if (rounded == 0 || std::isnan(rounded)) {
        return "";
    }
    char buffer[5000];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(rounded),
                                       std::chars_format::fixed, 0);
    const std::string digits(buffer, written.ptr);
    const std::string& separator = CurrentTextLocale().thousandsSeparator;

    std::string result = rounded < 0 ? "-" : "";
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A separator goes before a digit when the digits left, this one included, are a multiple
        // of three: 1234567 gets one at i = 1 (six left) and at i = 4 (three left).
        if (i > 0 && (digits.size() - i) % 3 == 0) {
            result += separator;
        }
        result += digits[i];
    }
    return result;
}

std::string FormatThousandsOrZero(long double value) {
    std::string text = FormatThousands(value);
    return text.empty() ? "0" : text;
}

std::int32_t PackDosDateTime(const LocalTime& t) {
    if (t.year < 1980) {
        return PackDosDateTime(LocalTime{1980, 1, 1, 0, 0, 0});
    }
    if (t.year > 2107) {
        return PackDosDateTime(LocalTime{2107, 12, 31, 23, 59, 58});
    }
    // Seven bits of years since 1980, four of month and five of day: 1997-06-19 is 17 << 9 | 6 <<
    // 5 | 19 = 8915. Only the year is clamped; the other fields must be in range, or their bits
    // would run into their neighbours.
    const std::uint32_t date =
        static_cast<std::uint32_t>((t.year - 1980) << 9 | t.month << 5 | t.day);
    const std::uint32_t time =
        static_cast<std::uint32_t>(t.hour << 11 | t.minute << 5 | t.second / 2);
    // From 2044 on the top bit is set and the result is negative, so packed values do not sort by
    // time as signed integers.
    return static_cast<std::int32_t>(date << 16 | time);
}

LocalTime UnpackDosDateTime(std::int32_t packed) {
    // Made unsigned first, so that the shift brings in zeros rather than copies of the sign bit
    // for years from 2044 on.
    const auto bits = static_cast<std::uint32_t>(packed);
    const std::uint32_t date = bits >> 16;
    const std::uint32_t time = bits & 0xFFFF;
    // The fields are not checked: a packed 0 comes back as month 0 and day 0 of 1980.
    return LocalTime{static_cast<int>(1980 + (date >> 9)), static_cast<int>(date >> 5 & 15),
                     static_cast<int>(date & 31),          static_cast<int>(time >> 11),
                     static_cast<int>(time >> 5 & 63),     static_cast<int>((time & 31) * 2)};
}

void AppendFileDate(std::string& out, const LocalTime& t) {
    AppendTwoDigits(out, t.year % 100);
    out += '-';
    AppendTwoDigits(out, t.month);
    out += '-';
    AppendTwoDigits(out, t.day);
    out += ' ';
    AppendTwoDigits(out, t.hour);
    out += CurrentTextLocale().timeSeparator;
    AppendTwoDigits(out, t.minute);
}

std::string FormatFileDate(const LocalTime& t) {
    std::string date;
    AppendFileDate(date, t);
    return date;
}

}  // namespace qelm
