#include "platform/ZoneRules.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "CLibraryClock.h"
#include "GeneratedLocales.h"
#include "TempFolder.h"
#include "TimeZoneFor.h"
#include "platform/CivilTime.h"
#include "platform/LocalZone.h"

namespace qelm {
namespace {

using testing::FirstDisagreement;
using testing::SecondsAroundCClockChanges;

// Times a file's date text cannot hold, down to the ends of 64-bit time, where the C
// library's years end, and where its int of the years from 1900 ends.
std::vector<std::int64_t> FarTimes() {
    const std::int64_t lastIntYear = StartOfYear(std::int64_t{INT32_MAX} + 1);
    const std::int64_t firstCYear = StartOfYear(std::int64_t{INT32_MIN} + 1900);
    std::vector<std::int64_t> far = {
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
    return far;
}

// Around every change of the C library's clock from 1970 to 2107, at the first and last
// second of each year in UTC and on the local clock, and far outside.
std::vector<std::int64_t> TimesToCompare() {
    std::vector<std::int64_t> times = SecondsAroundCClockChanges(0, StartOfYear(2108));
    for (std::int64_t year = 1970; year <= 2108; ++year) {
        const std::int64_t start = StartOfYear(year);
        const std::int64_t localStart = start - testing::CClockLead(start);
        for (const std::int64_t s : {start - 1, start, localStart - 1, localStart}) {
            times.push_back(s);
        }
    }
    for (const std::int64_t s : FarTimes()) {
        times.push_back(s);
    }
    return times;
}

TEST(ZoneRules, GivesTheCLibrarysTimeOnBothSidesOfEveryChangeAndFarOutside) {
    const char* const zones[] = {
        "UTC",
        "Asia/Tokyo",
        "Europe/Berlin",
        "America/New_York",
        "Australia/Lord_Howe",     // a change of half an hour
        "Europe/Dublin",           // daylight time behind standard time
        "Africa/Casablanca",       // changes listed up to 2087
        "Asia/Jerusalem",          // a rule whose change falls at 26:00
        "America/Nuuk",            // ... and at -1:00
        "right/Europe/Berlin",     // leap seconds
        "EST5EDT,M3.2.0,M11.1.0",  // no such file: a POSIX rule
        "<+1030>-10:30<+11>-11,M10.1.0,M4.1.0",
        "ABC-2DEF",         // daylight time without changes: the file posixrules
        "Nowhere/Unknown",  // UTC, as the C library has it
    };
    for (const char* name : zones) {
        const testing::TimeZoneFor inZone(name);
        const std::shared_ptr<const ZoneRules> zone = LoadLocalZone();
        const std::vector<std::int64_t> times = TimesToCompare();
        EXPECT_EQ(FirstDisagreement(*zone, times), "") << name;
    }
}

TEST(ZoneRules, OffsetsLeaveOutTheLeapSecondsThatTheLocalTimeShows) {
    const testing::TimeZoneFor inZone("right/UTC");
    const std::shared_ptr<const ZoneRules> zone = LoadLocalZone();
    // 2016-12-31 23:59:60 UTC, the last leap second so far, and the second after it.
    const std::int64_t leap = 1483228800 + 26;
    EXPECT_EQ(testing::Text(zone->localTimeOf(leap)), "2016-12-31 23:59:60");
    EXPECT_EQ(testing::Text(zone->localTimeOf(leap + 1)), "2017-1-1 0:0:0");
    EXPECT_EQ(zone->offsetAt(leap), 0);
}

}  // namespace
}  // namespace qelm
