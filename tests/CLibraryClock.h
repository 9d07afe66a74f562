#pragma once

// The C library's localtime_r as the measure of our own local times: its results as texts,
// the moments where its local clock changes, and a comparison over a list of times.

#include <time.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/CivilTime.h"
#include "platform/LocalTime.h"
#include "platform/ZoneRules.h"

namespace qelm::testing {

inline std::string Text(const LocalTime& t) {
    return std::to_string(t.year) + "-" + std::to_string(t.month) + "-" + std::to_string(t.day) +
           " " + std::to_string(t.hour) + ":" + std::to_string(t.minute) + ":" +
           std::to_string(t.second);
}

/// The C library's local time of `seconds` in the zone of the process; none where it has none.
inline std::optional<LocalTime> CLocalTime(std::int64_t seconds) {
    const auto t = static_cast<time_t>(seconds);
    struct tm local {};
    if (localtime_r(&t, &local) == nullptr || local.tm_year > INT32_MAX - 1900) {
        return std::nullopt;
    }
    return LocalTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                     local.tm_hour,        local.tm_min,     local.tm_sec};
}

/// How far the C library's local clock is from UTC at `seconds`, leap seconds included.
inline std::int64_t CClockLead(std::int64_t seconds) {
    const auto t = static_cast<time_t>(seconds);
    struct tm local {};
    localtime_r(&t, &local);
    return static_cast<std::int64_t>(timegm(&local)) - seconds;
}

/// Every second in [from, to) at which the C library's local clock stands in another relation
/// to UTC than the second before (a leap second shows one second before its change), found by
/// bisection between samples a day apart: no zone changes twice within a day.
inline std::vector<std::int64_t> CClockChanges(std::int64_t from, std::int64_t to) {
    constexpr std::int64_t Day = 86400;
    std::vector<std::int64_t> changes;
    for (std::int64_t lo = from; lo < to; lo += Day) {
        std::int64_t before = lo;
        std::int64_t after = std::min(lo + Day, to);
        const std::int64_t lead = CClockLead(before);
        if (CClockLead(after) == lead) {
            continue;
        }
        while (after - before > 1) {
            const std::int64_t middle = before + (after - before) / 2;
            (CClockLead(middle) == lead ? before : after) = middle;
        }
        changes.push_back(after);
    }
    return changes;
}

/// The seconds next to each change of the C library's local clock in [from, to).
inline std::vector<std::int64_t> SecondsAroundCClockChanges(std::int64_t from, std::int64_t to) {
    std::vector<std::int64_t> seconds;
    for (const std::int64_t change : CClockChanges(from, to)) {
        for (std::int64_t s = change - 2; s <= change + 1; ++s) {
            seconds.push_back(s);
        }
    }
    return seconds;
}

/// Times a file's date text cannot hold, down to the ends of 64-bit time, where the C
/// library's years end, and where its int of the years from 1900 ends.
inline std::vector<std::int64_t> FarTimes() {
    const std::int64_t lastIntYear = StartOfYear(std::int64_t{INT32_MAX} + 1);
    const std::int64_t firstCYear = StartOfYear(std::int64_t{INT32_MIN} + 1900);
    return {
        INT64_MIN,
        INT64_MIN + 1,
        -(std::int64_t{1} << 62),
        firstCYear - 86400,
        firstCYear,
        firstCYear + 86400,
        -1'000'000'000'000,
        StartOfYear(-1),
        StartOfYear(0),
        StartOfYear(1900),
        INT32_MIN,
        StartOfYear(1969) - 1,
        -1,
        0,
        StartOfYear(2108),
        StartOfYear(2200) + 15'000'000,
        StartOfYear(2201),
        StartOfYear(2500),
        StartOfYear(9999) + 1234,
        1'000'000'000'000,
        lastIntYear - 86400,
        lastIntYear - 1,
        lastIntYear,
        lastIntYear + 86400,
        std::int64_t{1} << 62,
        INT64_MAX - 1,
        INT64_MAX,
    };
}

/// The times worth comparing in a zone: around every change of the C library's clock from
/// 1900 to 2201 (the date text holds 1980 to 2107), the first and last second of each of those
/// years in UTC and on the local clock, and far outside.
inline std::vector<std::int64_t> TimesWorthComparing() {
    std::vector<std::int64_t> times =
        SecondsAroundCClockChanges(StartOfYear(1900), StartOfYear(2202));
    for (std::int64_t year = 1900; year <= 2202; ++year) {
        const std::int64_t start = StartOfYear(year);
        const std::int64_t localStart = start - CClockLead(start);
        for (const std::int64_t s : {start - 1, start, localStart - 1, localStart}) {
            times.push_back(s);
        }
    }
    for (const std::int64_t s : FarTimes()) {
        times.push_back(s);
    }
    return times;
}

/// The first of `seconds` at which `zone` gives another local time than the C library, as a
/// text that says both; empty when all agree. Where the C library gives no year that fits an
/// int, the zone must give the nearest end of the date text's range.
inline std::string FirstDisagreement(const ZoneRules& zone,
                                     const std::vector<std::int64_t>& seconds) {
    for (const std::int64_t s : seconds) {
        const std::optional<LocalTime> c = CLocalTime(s);
        const std::string expected = Text(c ? *c : s < 0 ? EarliestDosTime : LatestDosTime);
        const std::string ours = Text(zone.localTimeOf(s));
        if (ours != expected) {
            return "at " + std::to_string(s) + ": " + ours + ", the C library " + expected;
        }
    }
    return {};
}

}  // namespace qelm::testing
