#include "viewlogic/FileAges.h"

#include <gtest/gtest.h>

#include <random>
#include <tuple>
#include <vector>

#include "TimeZoneFor.h"
#include "engine/TextFormat.h"
#include "platform/LocalClock.h"
#include "viewlogic/SpaceTotals.h"

namespace qelm {
namespace {

using B = AgeBucket;

struct BucketCase {
    LocalTime now;
    LocalTime changed;
    AgeBucket bucket;
};

// A file on an edge is in the older bucket; months less than the day of `now` end on the
// month's last day.
TEST(AgeBucketOf, PutsAFileOnAnEdgeInTheOlderBucket) {
    const LocalTime now{2026, 3, 31, 12, 0, 0};
    const BucketCase cases[] = {
        {now, now, B::Week},
        {now, {2026, 4, 1, 0, 0, 0}, B::Week},  // after now
        {now, {2026, 3, 24, 12, 0, 2}, B::Week},
        {now, {2026, 3, 24, 12, 0, 0}, B::Month},  // exactly a week old
        {now, {2026, 2, 28, 12, 0, 2}, B::Month},
        {now, {2026, 2, 28, 12, 0, 0}, B::ThreeMonths},  // March 31st less a month
        {now, {2025, 12, 31, 12, 0, 2}, B::ThreeMonths},
        {now, {2025, 12, 31, 12, 0, 0}, B::Year},
        {now, {2025, 3, 31, 12, 0, 2}, B::Year},
        {now, {2025, 3, 31, 12, 0, 0}, B::TwoYears},
        {now, {2024, 3, 31, 12, 0, 2}, B::TwoYears},
        {now, {2024, 3, 31, 12, 0, 0}, B::FiveYears},
        {now, {2021, 3, 31, 12, 0, 2}, B::FiveYears},
        {now, {2021, 3, 31, 12, 0, 0}, B::TenYears},
        {now, {2016, 3, 31, 12, 0, 2}, B::TenYears},
        {now, {2016, 3, 31, 12, 0, 0}, B::Older},
        {now, {1980, 1, 1, 0, 0, 0}, B::Older},
        // A week back over the turn of a year, a month back from the first of a month.
        {{2026, 1, 3, 8, 0, 0}, {2025, 12, 27, 8, 0, 0}, B::Month},
        {{2026, 1, 3, 8, 0, 0}, {2025, 12, 27, 8, 0, 2}, B::Week},
        {{2026, 3, 1, 0, 0, 0}, {2026, 2, 1, 0, 0, 0}, B::ThreeMonths},
        // February 29th less a year is February 28th.
        {{2028, 2, 29, 6, 0, 0}, {2027, 2, 28, 6, 0, 2}, B::Year},
        {{2028, 2, 29, 6, 0, 0}, {2027, 2, 28, 6, 0, 0}, B::TwoYears},
    };
    for (const BucketCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.changed.year << '-' << c.changed.month << '-'
                                          << c.changed.day << ' ' << c.changed.second);
        EXPECT_EQ(AgeBucketOf(c.changed, c.now), c.bucket);
    }
}

// Ages follow the local wall clock: a week before a morning after the clocks went forward is
// the same hour seven days earlier, though that is an hour less than 7 x 24 hours.
TEST(AgeBucketOf, MeasuresAWeekOnTheLocalClockOverAChangeOfTheClocks) {
    testing::TimeZoneFor zone("Europe/Berlin");
    // 2026-03-30 10:00 UTC, the day after the clocks went forward: 12:00 in Berlin.
    const LocalTime now = LocalTimeOf(1774864800);
    ASSERT_EQ(now.day, 30);
    ASSERT_EQ(now.hour, 12);
    const LocalTime weekOfSeconds = LocalTimeOf(1774864800 - 7 * 86400);
    EXPECT_EQ(weekOfSeconds.hour, 11);
    EXPECT_EQ(AgeBucketOf(weekOfSeconds, now), B::Month);
    EXPECT_EQ(AgeBucketOf({2026, 3, 23, 12, 0, 0}, now), B::Month);
    EXPECT_EQ(AgeBucketOf({2026, 3, 23, 12, 0, 2}, now), B::Week);
}

bool NotAfter(const LocalTime& a, const LocalTime& b) {
    return std::tie(a.year, a.month, a.day, a.hour, a.minute, a.second) <=
           std::tie(b.year, b.month, b.day, b.hour, b.minute, b.second);
}

// 60,000 files of random times and sizes, some not counted, some filtered out, in more pieces
// than a walk reads at once, against a count made with the edges written out by hand.
TEST(FileAgeTotalsOf, CountsEveryFileThatPassesInItsBucketAndYear) {
    const LocalTime now{2026, 3, 31, 12, 0, 0};
    const LocalTime edges[] = {{2026, 3, 24, 12, 0, 0},  {2026, 2, 28, 12, 0, 0},
                               {2025, 12, 31, 12, 0, 0}, {2025, 3, 31, 12, 0, 0},
                               {2024, 3, 31, 12, 0, 0},  {2021, 3, 31, 12, 0, 0},
                               {2016, 3, 31, 12, 0, 0}};
    std::mt19937 random(11);
    FileTable files;
    FileAgeTotals expected;
    RecordSet uncounted;
    const std::uint32_t attrs[] = {32, 33, 34, 1};
    for (std::size_t i = 0; i < 60000; ++i) {
        // Many files near the edges, the rest anywhere from 1980 to 2030.
        LocalTime changed =
            i % 4 == 0
                ? edges[random() % 7]
                : LocalTime{
                      1980 + static_cast<int>(random() % 51), 1 + static_cast<int>(random() % 12),
                      1 + static_cast<int>(random() % 28),    static_cast<int>(random() % 24),
                      static_cast<int>(random() % 60),        2 * static_cast<int>(random() % 30)};
        if (i % 8 == 0) {
            changed.second += 2;
        }
        const std::int64_t size = static_cast<std::int64_t>(random() % 5'000'000);
        const std::uint32_t attributes = attrs[random() % 4];
        files.appendRecord(
            {"f" + std::to_string(i), PackDosDateTime(changed), size, attributes, "c:"});
        const bool counted = i % 97 != 0;
        if (!counted) {
            uncounted.insert(i);
        }
        if (!counted || attributes == 1) {
            continue;  // the mask below leaves out the read-only bit alone
        }
        std::size_t bucket = 0;
        while (bucket < 7 && NotAfter(changed, edges[bucket])) {
            ++bucket;
        }
        for (AgeTotal* total : {&expected.buckets[bucket], &expected.years[changed.year]}) {
            ++total->files;
            total->bytes += static_cast<std::uint64_t>(size);
        }
    }
    files.setUncounted(std::move(uncounted));
    ListingPool pool{4};
    EXPECT_EQ(FileAgeTotalsOf(files, 38, now, &pool), expected);
    EXPECT_EQ(FileAgeTotalsOf(files, 38, now, nullptr), expected);

    // The largest files of a bucket or a year are every file counted in it.
    const auto sum = [](const std::vector<RankedFile>& ranked) {
        AgeTotal total;
        for (const RankedFile& file : ranked) {
            ++total.files;
            total.bytes += file.bytes;
        }
        return total;
    };
    for (std::size_t b = 0; b < AgeBucketCount; ++b) {
        const FileFilter filter{38, std::nullopt, SpanOfBucket(static_cast<AgeBucket>(b), now)};
        EXPECT_EQ(sum(LargestFiles(files, filter, files.recordCount(), &pool)), expected.buckets[b])
            << b;
    }
    for (const int year : {1980, 2016, 2021, 2026, 2030}) {
        const FileFilter filter{38, std::nullopt, SpanOfYear(year)};
        EXPECT_EQ(sum(LargestFiles(files, filter, files.recordCount(), &pool)),
                  expected.years[year])
            << year;
    }

    std::atomic<bool> stop = true;
    EXPECT_EQ(FileAgeTotalsOf(files, 38, now, &pool, &stop), FileAgeTotals{});
}

}  // namespace
}  // namespace qelm
