/*
 * Checks the conversion of a count of seconds since 1970 into civil and local time. Both the
 * results and the C library's struct tm are turned into text of one form, so a mismatch prints as
 * two readable dates. Ordinary times are compared with gmtime_r and localtime_r, and the extremes
 * with fixed texts. The local tests hold a TimeZoneFor while they convert, as the expected side
 * depends on the same zone.
 */
#include "platform/LocalClock.h"

#include <gtest/gtest.h>
#include <time.h>

#include <climits>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "TimeZoneFor.h"

namespace qelm {
namespace {

// Numbers are not padded, so expected texts read "1997-6-20 7:5:0".
std::string Text(const LocalTime& t) {
    return std::to_string(t.year) + "-" + std::to_string(t.month) + "-" + std::to_string(t.day) +
           " " + std::to_string(t.hour) + ":" + std::to_string(t.minute) + ":" +
           std::to_string(t.second);
}

std::string TextOf(const struct tm& t) {
    // The C library counts years from 1900 and months from 0.
    return Text({t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec});
}

std::string CLocalTime(std::int64_t seconds) {
    const auto t = static_cast<time_t>(seconds);
    struct tm local {};
    localtime_r(&t, &local);
    return TextOf(local);
}

std::int64_t COffset(std::int64_t seconds) {
    const auto t = static_cast<time_t>(seconds);
    struct tm local {};
    localtime_r(&t, &local);
    // Seconds east of UTC with summer time included: 3600 for CET, 7200 for CEST.
    return local.tm_gmtoff;
}

// Zones with changes of offset on the hour, with none, with a half-hour change, and with
// changes that fall inside a quarter of an hour.
TEST(LocalClock, GivesWhatTheCLibraryGivesAroundEveryChangeOfOffset) {
    // In these rule strings a positive offset lies west of UTC, so "CET-1" is one hour ahead.
    const char* const zones[] = {
        "UTC0",
        "CET-1CEST,M3.5.0,M10.5.0/3",
        "<+0530>-5:30",
        "<+1030>-10:30<+11>-11,M10.1.0,M4.1.0",
        "XST3XDT,M3.2.0/2:07:13,M11.1.0/1:53:41",
    };
    // Shorter than a quarter of an hour, so each quarter is sampled, and prime, so the samples
    // drift through its seconds.
    constexpr std::int64_t Step = 599;
    const std::int64_t ranges[][2] = {
        {-86400 * 400, 0},         // 1968 and 1969
        {1609459200, 1640995200},  // 2021
        {4102444800, 4133980800},  // 2100
    };
    for (const char* zone : zones) {
        const testing::TimeZoneFor inZone(zone);
        for (const auto& range : ranges) {
            for (std::int64_t s = range[0]; s < range[1]; s += Step) {
                ASSERT_EQ(Text(LocalTimeOf(s)), CLocalTime(s)) << zone << " at " << s;
                // Equal offsets at both ends mean no change between them, since these zones'
                // changes lie months apart.
                if (COffset(s) == COffset(s + Step)) {
                    continue;
                }
                // The offset changes within the step: every second of it.
                for (std::int64_t t = s + 1; t < s + Step; ++t) {
                    ASSERT_EQ(Text(LocalTimeOf(t)), CLocalTime(t)) << zone << " at " << t;
                }
            }
        }
    }
}

TEST(LocalClock, FollowsAChangedZoneOnceTheOffsetsAreForgotten) {
    testing::TimeZoneFor inZone("UTC0");
    // The same second is converted under both zones, so an offset kept from UTC0 would show: 22:05
    // plus nine hours is 7:05 the next day.
    EXPECT_EQ(Text(LocalTimeOf(866757900)), "1997-6-19 22:5:0");
    inZone.set("JST-9");
    EXPECT_EQ(Text(LocalTimeOf(866757900)), "1997-6-20 7:5:0");
}

TEST(LocalClock, CivilTimeIsTheCLibrarysTimeInUtc) {
    // About 1653 to 2286, which takes in century years with and without a leap day.
    for (std::int64_t s = -10'000'000'000; s < 10'000'000'000; s += 9'876'541) {
        const auto t = static_cast<time_t>(s);
        struct tm utc {};
        gmtime_r(&t, &utc);
        ASSERT_EQ(Text(CivilTimeOf(s)), TextOf(utc)) << s;
    }
    EXPECT_EQ(Text(CivilTimeOf(951782400)), "2000-2-29 0:0:0");
    // Division must round down before 1970: rounding towards zero would put this second on the
    // wrong day.
    EXPECT_EQ(Text(CivilTimeOf(-1)), "1969-12-31 23:59:59");
}

// The ends of 64-bit time, and the years just beyond an int, are the ends of the date text's
// range; the last second whose year fits an int is still exact.
TEST(LocalClock, ClampsTimesBeyondAnIntsYearsToTheEndsOfTheDateTextsRange) {
    // Widened before the addition, which would overflow an int.
    const std::int64_t pastLastIntYear = StartOfYear(std::int64_t{INT32_MAX} + 1);
    // tm_year holds the year less 1900, so this is the earliest year a struct tm can express.
    const std::int64_t firstCYear = StartOfYear(std::int64_t{INT32_MIN} + 1900);
    const struct {
        std::int64_t seconds;
        const char* civil;
    } cases[] = {
        {INT64_MIN, "1980-1-1 0:0:0"},
        {INT64_MIN + 1, "1980-1-1 0:0:0"},
        {firstCYear - 1, "1980-1-1 0:0:0"},
        {firstCYear, "-2147481748-1-1 0:0:0"},
        {pastLastIntYear - 1, "2147483647-12-31 23:59:59"},
        {pastLastIntYear, "2107-12-31 23:59:58"},
        {INT64_MAX - 1, "2107-12-31 23:59:58"},
        {INT64_MAX, "2107-12-31 23:59:58"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Text(CivilTimeOf(c.seconds)), c.civil) << c.seconds;
    }
    // The ends come out the same in each zone: no offset is applied to the clamped time.
    for (const char* zone : {"UTC0", "JST-9", "America/New_York"}) {
        const testing::TimeZoneFor inZone(zone);
        EXPECT_EQ(Text(LocalTimeOf(INT64_MIN)), "1980-1-1 0:0:0") << zone;
        EXPECT_EQ(Text(LocalTimeOf(INT64_MAX)), "2107-12-31 23:59:58") << zone;
    }
    const testing::TimeZoneFor inTokyo("JST-9");
    // The local year decides: nine hours before the UTC year ends, Tokyo's has already ended.
    EXPECT_EQ(Text(LocalTimeOf(pastLastIntYear - 9 * 3600 - 1)), "2147483647-12-31 23:59:59");
    EXPECT_EQ(Text(LocalTimeOf(pastLastIntYear - 9 * 3600)), "2107-12-31 23:59:58");
}

// Threads that convert at once, each with the zone it took, give what one thread gives.
TEST(LocalClock, GivesEachThreadTheSameTimes) {
    const testing::TimeZoneFor inZone("Europe/Berlin");
    std::vector<std::int64_t> seconds;
    for (std::int64_t s = 300'000'000; s < 4'000'000'000; s += 3'700'001) {
        seconds.push_back(s);
    }
    std::vector<std::string> expected;
    for (const std::int64_t s : seconds) {
        expected.push_back(CLocalTime(s));
    }
    // Sized before the threads start and never resized, so each thread's reference to its own list
    // stays valid.
    std::vector<std::vector<std::string>> got(4);
    std::vector<std::thread> threads;
    for (auto& mine : got) {
        threads.emplace_back([&seconds, &mine] {
            for (const std::int64_t s : seconds) {
                mine.push_back(Text(LocalTimeOf(s)));
            }
        });
    }
    // The lists may be read only once their writers have ended.
    for (std::thread& thread : threads) {
        thread.join();
    }
    for (const auto& mine : got) {
        EXPECT_EQ(mine, expected);
    }
}

}  // namespace
}  // namespace qelm
