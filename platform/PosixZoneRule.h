#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace qelm {

/// A time zone given by a POSIX rule text, such as "EST5EDT,M3.2.0,M11.1.0" or "JST-9", read
/// and applied as the GNU C library's localtime_r reads and applies it. That includes what the
/// C library does with texts it cannot read whole (it keeps what it has read, and a text
/// without a readable standard offset is UTC) and with times before 1971 (it counts the day of
/// each change from 1970-01-01, so the changes of those years fall in 1970).
class PosixZoneRule {
  public:
    /// UTC: no daylight time, offset 0.
    PosixZoneRule() = default;

    /// Reads the rule text `text`.
    static PosixZoneRule Parse(std::string_view text);

    /// Whether the text names a daylight time without saying when it begins and ends; the C
    /// library then takes the changes from the zone file "posixrules" where there is one, and
    /// else those of the United States since 2007, which this rule holds.
    bool lacksChanges() const { return lacksChanges_; }

    /// The offsets from UTC, in seconds east, of standard and of daylight time.
    std::int32_t standardOffset() const { return static_cast<std::int32_t>(times_[0].offset); }
    std::int32_t daylightOffset() const { return static_cast<std::int32_t>(times_[1].offset); }

    /// The offset from UTC at `seconds` (UTC); none where the C library has no calendar year
    /// for it.
    std::optional<std::int32_t> offsetAt(std::int64_t seconds) const;

    /// The two moments (UTC) that decide the offsets of the UTC year `year`: daylight time
    /// begins at the first and ends at the second (the rule reaches into the next year when
    /// the first comes later).
    std::array<std::int64_t, 2> changesOf(std::int64_t year) const;

  private:
    enum class Kind : std::uint8_t { DayFromZero, JulianDay, MonthWeekDay };

    /// One of the two kinds of time: its offset, and the change into it.
    struct Time {
        std::int64_t offset = 0;
        Kind kind = Kind::DayFromZero;
        std::uint16_t month = 0;
        std::uint16_t week = 0;
        std::uint16_t day = 0;  // day of the year, or day of the week for MonthWeekDay
        std::int64_t secondOfDay = 0;
    };

    class Reader;

    std::int64_t changeOf(const Time& time, std::int64_t year) const;

    std::array<Time, 2> times_{};  // standard, daylight
    bool lacksChanges_ = false;
};

}  // namespace qelm
