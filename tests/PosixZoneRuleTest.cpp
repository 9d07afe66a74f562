#include "platform/PosixZoneRule.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "CLibraryClock.h"
#include "TimeZoneFor.h"
#include "platform/CivilTime.h"
#include "platform/LocalZone.h"
#include "platform/ZoneRules.h"

namespace qelm {
namespace {

// Rule texts that name no zone file, as the C library reads them: well formed ones of every
// kind of change, and texts it reads only in part.
TEST(PosixZoneRule, ReadsAndAppliesEveryTextAsTheCLibraryDoes) {
    const char* const texts[] = {
        "JST-9",
        "<+0530>-5:30",
        "<-03>3<-02>,M3.5.0/-2,M10.5.0/-1",
        "EST5EDT4,M3.2.0/2:30:15,M11.1.0/-1:15",
        "EST5EDT,J60/1:30,J300",  // Julian days, February 29th not counted
        "EST5EDT,59,300/-3",      // days from 0, February 29th counted
        "EST5EDT,J1/0,J365/25",   // daylight time all the year
        "EST5EDT,0,365",
        "NZST-12NZDT,M9.5.0,M4.1.0/3",  // daylight time across the new year
        "IST-2IDT,M3.4.4/26,M10.5.0",   // a change at 26:00
        "EST5EDT,M3.2.0/+3,M11.1.0",
        "EST5EDT,M3.2.0",          // the end's rule missing: the United States'
        "EST5EDT,M3.6.0,M11.1.0",  // a sixth week: read up to the week, then given up
        "EST5EDT,M3.2.8,M11.1.0",  // an eighth weekday
        "EST5EDT,M3.2.0,X",
        "EST5EDT,J0,J365",
        "EST5EDT 4,M3.2.0,M11.1.0",  // blanks before a number, as scanf skips them
        "AAA+99:99:99BBB-99",        // parts beyond their range
        "EST5x",                     // no daylight name, then no rule
        "EST5,M3.2.0,M11.1.0",
        "ESTx5",
        "A5",  // a name too short
        "EST5",
        "EST5EDT+",
        "EST5EDT,",
        "<EST5",
        "EST99999EDT,M3.2.0/99999,M11.1.0/-99999",
    };
    for (const char* text : texts) {
        const testing::TimeZoneFor inZone(text);
        const std::shared_ptr<const ZoneRules> zone = LoadLocalZone();
        EXPECT_EQ(testing::FirstDisagreement(*zone, testing::TimesWorthComparing()), "") << text;
    }
}

TEST(PosixZoneRule, CountsTheChangesOfYearsBefore1971FromTheStartOf1970) {
    const PosixZoneRule rule = PosixZoneRule::Parse("CET-1CEST,M3.5.0,M10.5.0/3");
    // In 1969 daylight time began on March 30th and ended on October 26th; the C library counts
    // those days from January 1st, 1970, so 1969 has no daylight time at all.
    const auto [begins, ends] = rule.changesOf(1969);
    EXPECT_EQ(begins, StartOfYear(1970) + 88 * 86400 + 3600);
    EXPECT_EQ(ends, StartOfYear(1970) + 298 * 86400 + 3600);
    EXPECT_EQ(rule.offsetAt(StartOfYear(1969) + 200 * 86400), 3600);
    EXPECT_EQ(rule.offsetAt(StartOfYear(1971) + 200 * 86400), 7200);
    EXPECT_FALSE(rule.lacksChanges());
    EXPECT_TRUE(PosixZoneRule::Parse("ABC5DEF").lacksChanges());
    EXPECT_TRUE(PosixZoneRule::Parse("ABC5DEF4,").lacksChanges());
}

}  // namespace
}  // namespace qelm
