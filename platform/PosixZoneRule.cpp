#include "platform/PosixZoneRule.h"

#include <climits>

#include "platform/CivilTime.h"

namespace qelm {

namespace {

constexpr std::int64_t SecondsPerDay = 86400;

// Days before each month, in common and in leap years, and the year's length at the end.
constexpr std::uint16_t DaysBeforeMonth[2][13] = {
    {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365},
    {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335, 366},
};

/// `value` as a C int holds it after arithmetic that wraps.
std::int32_t Wrapped(std::int64_t value) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(value)));
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
bool IsLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool IsSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

}  // namespace

/// Reads a rule text step by step as the C library does; each step that fails leaves what it
/// has written, and the text's end reads as a NUL.
class PosixZoneRule::Reader {
  public:
    Reader(std::string_view text, PosixZoneRule& rule) : text_(text), rule_(rule) {}

    char at(std::size_t i) const { return i < text_.size() ? text_[i] : '\0'; }
    char here() const { return at(pos_); }
    bool atEnd() const { return here() == '\0'; }
    bool atLoneComma() const { return here() == ',' && at(pos_ + 1) == '\0'; }

    /// A zone name: three letters or more, or "<" three or more letters, digits and signs ">".
    bool name() {
        std::size_t p = pos_;
        while (IsLetter(at(p))) {
            ++p;
        }
        if (p - pos_ < 3) {
            p = pos_;
            if (at(p++) != '<') {
                return false;
            }
            const std::size_t start = p;
            while (IsLetter(at(p)) || IsDigit(at(p)) || at(p) == '+' || at(p) == '-') {
                ++p;
            }
            if (at(p++) != '>' || p - 1 - start < 3) {
                return false;
            }
        }
        pos_ = p;
        return true;
    }

    /// An offset [+|-]hh[:mm[:ss]], west of UTC unless "-"; a daylight time without one is an
    /// hour ahead of standard time.
    bool offset(std::size_t which) {
        std::size_t p = pos_;
        const char c = at(p);
        if (which == 0 && (c == '\0' || (c != '+' && c != '-' && !IsDigit(c)))) {
            return false;
        }
        std::int64_t sign = -1;
        if (c == '+' || c == '-') {
            sign = c == '-' ? 1 : -1;
            ++p;
        }
        pos_ = p;
        std::uint16_t parts[3] = {0, 0, 0};
        const std::size_t used = hoursMinutesSeconds(p, parts);
        Time& time = rule_.times_[which];
        if (used > 0) {
            time.offset = sign * (std::min<std::int64_t>(parts[2], 59) +
                                  std::min<std::int64_t>(parts[1], 59) * 60 +
                                  std::min<std::int64_t>(parts[0], 24) * 3600);
        } else if (which == 0) {
            time.offset = 0;
            return false;
        } else {
            time.offset = rule_.times_[0].offset + 3600;
        }
        pos_ = p + used;
        return true;
    }

    /// A change into time `which`: ",date[/time]", the date Jn, n or Mm.w.d; a missing one is
    /// the United States' rule.
    bool change(std::size_t which) {
        std::size_t p = pos_;
        if (at(p) == ',') {
            ++p;
        }
        Time& time = rule_.times_[which];
        if (at(p) == 'J' || IsDigit(at(p))) {
            time.kind = at(p) == 'J' ? Kind::JulianDay : Kind::DayFromZero;
            if (time.kind == Kind::JulianDay && !IsDigit(at(++p))) {
                return false;
            }
            std::uint64_t day = 0;
            while (IsDigit(at(p))) {
                day = day > 1000 ? day : day * 10 + static_cast<std::uint64_t>(at(p) - '0');
                ++p;
            }
            if (day > 365 || (time.kind == Kind::JulianDay && day == 0)) {
                return false;
            }
            time.day = static_cast<std::uint16_t>(day);
        } else if (at(p) == 'M') {
            time.kind = Kind::MonthWeekDay;
            std::uint16_t* const fields[3] = {&time.month, &time.week, &time.day};
            ++p;
            for (int i = 0; i < 3; ++i) {
                if (i > 0 && at(p++) != '.') {
                    return false;
                }
                const std::optional<std::uint16_t> value = number(p);
                if (!value) {
                    return false;
                }
                *fields[i] = *value;
            }
            if (time.month < 1 || time.month > 12 || time.week < 1 || time.week > 5 ||
                time.day > 6) {
                return false;
            }
        } else if (at(p) == '\0') {
            time.kind = Kind::MonthWeekDay;
            time.month = which == 0 ? 3 : 11;
            time.week = which == 0 ? 2 : 1;
            time.day = 0;
        } else {
            return false;
        }

        if (at(p) != '\0' && at(p) != '/' && at(p) != ',') {
            return false;
        }
        if (at(p) == '/') {
            ++p;
            if (at(p) == '\0') {
                return false;
            }
            const bool negative = at(p) == '-';
            p += negative ? 1 : 0;
            std::uint16_t parts[3] = {2, 0, 0};
            p += hoursMinutesSeconds(p, parts);
            time.secondOfDay = (negative ? -1 : 1) * (std::int64_t{parts[0]} * 3600 +
                                                      std::int64_t{parts[1]} * 60 + parts[2]);
        } else {
            time.secondOfDay = 2 * 3600;
        }
        pos_ = p;
        return true;
    }

  private:
    /// An unsigned short as scanf's "%hu" reads it: blanks, a sign, digits, kept modulo 2^16.
    std::optional<std::uint16_t> number(std::size_t& p) const {
        std::size_t q = p;
        while (IsSpace(at(q))) {
            ++q;
        }
        bool negative = false;
        if (at(q) == '+' || at(q) == '-') {
            negative = at(q++) == '-';
        }
        if (!IsDigit(at(q))) {
            return std::nullopt;
        }
        std::uint64_t value = 0;
        bool overflow = false;
        for (; IsDigit(at(q)); ++q) {
            const auto digit = static_cast<std::uint64_t>(at(q) - '0');
            overflow = overflow || value > (UINT64_MAX - digit) / 10;
            value = value * 10 + digit;
        }
        p = q;
        if (overflow) {
            return static_cast<std::uint16_t>(UINT64_MAX);
        }
        return static_cast<std::uint16_t>(negative ? 0 - value : value);
    }

    /// "hh[:mm[:ss]]" as scanf's "%hu%n:%hu%n:%hu%n" reads it into `parts`, as far as it
    /// goes: the number of characters read up to the last part read, 0 for none.
    std::size_t hoursMinutesSeconds(std::size_t start, std::uint16_t (&parts)[3]) const {
        std::size_t p = start;
        std::size_t used = 0;
        for (int i = 0; i < 3; ++i) {
            if (i > 0 && at(p++) != ':') {
                break;
            }
            const std::optional<std::uint16_t> value = number(p);
            if (!value) {
                break;
            }
            parts[i] = *value;
            used = p - start;
        }
        return used;
    }

    std::string_view text_;
    std::size_t pos_ = 0;
    PosixZoneRule& rule_;
};

PosixZoneRule PosixZoneRule::Parse(std::string_view text) {
    PosixZoneRule rule;
    Reader reader(text, rule);
    if (!reader.name() || !reader.offset(0)) {
        return rule;
    }
    if (reader.atEnd()) {
        rule.times_[1].offset = rule.times_[0].offset;  // no daylight time
        return rule;
    }
    if (reader.name()) {
        reader.offset(1);
        rule.lacksChanges_ = reader.atEnd() || reader.atLoneComma();
    }
    if (reader.change(0)) {
        reader.change(1);
    }
    return rule;
}

std::int64_t PosixZoneRule::changeOf(const Time& time, std::int64_t calendarYear) const {
    // The C library counts the year, and the days to its start, in an int, which wraps for
    // years beyond an int's reach; and it counts from January 1st of the year only after 1970.
    const std::int32_t year = Wrapped(calendarYear);
    std::int64_t t = 0;
    if (year > 1970) {
        const std::int32_t before = year - 1;
        const std::int32_t days =
            Wrapped((std::int64_t{year} - 1970) * 365 + (before / 4 - 1970 / 4) -
                    (before / 100 - 1970 / 100) + (before / 400 - 1970 / 400));
        t = std::int64_t{days} * SecondsPerDay;
    }
    const int leap = IsLeapYear(year) ? 1 : 0;
    switch (time.kind) {
        case Kind::JulianDay:
            t += (std::int64_t{time.day} - 1) * SecondsPerDay;
            if (time.day >= 60 && leap == 1) {
                t += SecondsPerDay;
            }
            break;
        case Kind::DayFromZero:
            t += std::int64_t{time.day} * SecondsPerDay;
            break;
        case Kind::MonthWeekDay: {
            // Only a text the C library cannot read leaves a month outside 1 to 12; that
            // counts as January here.
            const int month = time.month >= 1 && time.month <= 12 ? time.month : 1;
            const std::int64_t monthStart = DaysBeforeMonth[leap][month - 1];
            const std::int64_t monthLength = DaysBeforeMonth[leap][month] - monthStart;
            t += monthStart * SecondsPerDay;
            // Zeller's congruence for the weekday of the month's first day, with C's
            // truncating division as the C library has it.
            const std::int64_t m1 = (month + 9) % 12 + 1;
            const std::int32_t y0 = month <= 2 ? Wrapped(std::int64_t{year} - 1) : year;
            const std::int64_t century = y0 / 100;
            const std::int64_t inCentury = y0 % 100;
            std::int64_t weekday =
                ((26 * m1 - 2) / 10 + 1 + inCentury + inCentury / 4 + century / 4 - 2 * century) %
                7;
            if (weekday < 0) {
                weekday += 7;
            }
            std::int64_t day = std::int64_t{time.day} - weekday;
            if (day < 0) {
                day += 7;
            }
            for (unsigned i = 1; i < time.week; ++i) {
                if (day + 7 >= monthLength) {
                    break;
                }
                day += 7;
            }
            t += day * SecondsPerDay;
            break;
        }
    }
    return t - time.offset + time.secondOfDay;
}

std::array<std::int64_t, 2> PosixZoneRule::changesOf(std::int64_t year) const {
    return {changeOf(times_[0], year), changeOf(times_[1], year)};
}

std::optional<std::int32_t> PosixZoneRule::offsetAt(std::int64_t seconds) const {
    const std::int64_t year = CivilYearOf(seconds);
    if (year - 1900 < INT_MIN || year - 1900 > INT_MAX) {
        return std::nullopt;
    }
    const auto [begins, ends] = changesOf(year);
    // Where daylight time begins later in the year than it ends, it spans the year's end.
    const bool daylight = begins > ends ? (seconds < ends || seconds >= begins)
                                        : (seconds >= begins && seconds < ends);
    return static_cast<std::int32_t>(times_[daylight ? 1 : 0].offset);
}

}  // namespace qelm
