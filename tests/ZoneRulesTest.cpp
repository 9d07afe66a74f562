#include "platform/ZoneRules.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "CLibraryClock.h"
#include "TimeZoneFor.h"
#include "platform/LocalZone.h"

namespace qelm {
namespace {

using testing::FirstDisagreement;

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
        const std::vector<std::int64_t> times = testing::TimesWorthComparing();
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
