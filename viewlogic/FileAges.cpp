/*
 * Sorts the files of a scan into age buckets and calendar years, and gives the span of last-write
 * times that each bucket or year covers. Everything rests on the edges from AgeEdges, computed
 * from one `now`, so totals and spans agree only when given the same `now`. The totals are counted
 * piece by piece on the pool and added up under a lock.
 */
#include "viewlogic/FileAges.h"

#include <algorithm>
#include <limits>
#include <mutex>

#include "engine/TextFormat.h"
#include "listing/FilePairs.h"
#include "platform/CivilTime.h"
#include "viewlogic/SpaceTotals.h"

namespace qelm {

namespace {

// Files a piece reads before it looks at the stop flag again.
constexpr std::size_t PieceSize = 32768;

// `now` less some days; the carry over a month's start is left to SecondsOfCivilTime.
LocalTime DaysBefore(LocalTime now, int days) {
    now.day -= days;
    return now;
}

// `now` less some months, on the same day of the month or, past the end of a shorter month
// (May 31st less three months), on its last day.
LocalTime MonthsBefore(const LocalTime& now, int months) {
    static constexpr int Days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Months are counted from year 0 with January as 0, so that division gives the year and the
    // remainder the month. May 31st 2024 less three months is 24289, which is year 2024, remainder
    // 1: February, where the day is cut to 29.
    const int monthNumber = now.year * 12 + (now.month - 1) - months;
    LocalTime then = now;
    then.year = monthNumber / 12;
    then.month = monthNumber % 12 + 1;
    const int last = Days[then.month - 1] + (then.month == 2 && IsLeapYear(then.year) ? 1 : 0);
    then.day = std::min(now.day, last);
    return then;
}

// The edges run from the latest moment to the earliest. Each one at or after `changed` moves the
// file one bucket older, so a time later than them all stays in bucket 0 and one past the last
// edge lands in bucket 7.
std::size_t BucketOfSeconds(std::int64_t changed,
                            const std::array<std::int64_t, AgeBucketCount - 1>& edges) {
    std::size_t bucket = 0;
    while (bucket < edges.size() && changed <= edges[bucket]) {
        ++bucket;
    }
    return bucket;
}

}  // namespace

std::array<std::int64_t, AgeBucketCount - 1> AgeEdges(const LocalTime& now) {
    return {
        SecondsOfCivilTime(DaysBefore(now, 7)),     SecondsOfCivilTime(MonthsBefore(now, 1)),
        SecondsOfCivilTime(MonthsBefore(now, 3)),   SecondsOfCivilTime(MonthsBefore(now, 12)),
        SecondsOfCivilTime(MonthsBefore(now, 24)),  SecondsOfCivilTime(MonthsBefore(now, 60)),
        SecondsOfCivilTime(MonthsBefore(now, 120)),
    };
}

ChangeSpan SpanOfBucket(AgeBucket bucket, const LocalTime& now) {
    const auto edges = AgeEdges(now);
    const auto b = static_cast<std::size_t>(bucket);
    // The lower bound is exclusive and the upper inclusive, matching the `<=` in BucketOfSeconds.
    // The oldest bucket has no lower edge and the youngest no upper one, so these take the limits
    // of the type.
    return {b < edges.size() ? edges[b] : std::numeric_limits<std::int64_t>::min(),
            b > 0 ? edges[b - 1] : std::numeric_limits<std::int64_t>::max()};
}

ChangeSpan SpanOfYear(int year) {
    // One second is taken off both ends because the lower bound is exclusive: the year's first
    // second is in, and the next year's first is out.
    return {StartOfYear(year) - 1, StartOfYear(year + 1) - 1};
}

AgeBucket AgeBucketOf(const LocalTime& changed, const LocalTime& now) {
    return static_cast<AgeBucket>(BucketOfSeconds(SecondsOfCivilTime(changed), AgeEdges(now)));
}

FileAgeTotals FileAgeTotalsOf(const FileTable& files, std::int32_t attributeMask,
                              const LocalTime& now, ListingPool* pool,
                              const std::atomic<bool>* stop) {
    const auto edges = AgeEdges(now);
    std::mutex mutex;
    FileAgeTotals all;
    ParallelFor(pool, files.recordCount(), PieceSize, [&](std::size_t begin, std::size_t end) {
        if (stop != nullptr && stop->load(std::memory_order_relaxed)) {
            return;
        }
        // Counted apart from the shared totals, so the lock is taken once per piece instead of
        // once per file.
        FileAgeTotals piece;
        for (std::size_t r = begin; r < end; ++r) {
            if (!files.counted(r) || !PassesAttributeFilter(files.attributes(r), attributeMask)) {
                continue;
            }
            const LocalTime changed = UnpackDosDateTime(files.time(r));
            const std::uint64_t bytes = FileBytes(files.size(r));
            AgeTotal& bucket = piece.buckets[BucketOfSeconds(SecondsOfCivilTime(changed), edges)];
            ++bucket.files;
            bucket.bytes += bytes;
            AgeTotal& year = piece.years[changed.year];
            ++year.files;
            year.bytes += bytes;
        }
        const std::lock_guard lock(mutex);
        // Sums do not depend on the order in which pieces finish, so the result is the same for
        // any number of threads.
        for (std::size_t b = 0; b < AgeBucketCount; ++b) {
            all.buckets[b].files += piece.buckets[b].files;
            all.buckets[b].bytes += piece.buckets[b].bytes;
        }
        for (const auto& [year, total] : piece.years) {
            all.years[year].files += total.files;
            all.years[year].bytes += total.bytes;
        }
    });
    return all;
}

}  // namespace qelm
