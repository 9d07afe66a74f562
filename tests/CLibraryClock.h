#pragma once

// The C library's localtime_r as the measure of our own local times: its results as texts,
// the moments where its local clock changes, and a comparison over a list of times.

#include <time.h>

#include <algorithm>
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
