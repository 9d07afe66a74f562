#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>

#include "engine/FileTable.h"
#include "engine/ListingPool.h"
#include "platform/LocalTime.h"
#include "viewlogic/FileRanking.h"

// How old the files of a scan are: their bytes and counts by the time since their last change
// and by the calendar year of it. Last-write times are local wall-clock times, so ages are
// measured on the wall clock too: a week is seven calendar days, a month a calendar month.

namespace qelm {

/// The spans of time since a file's last change, youngest first.
enum class AgeBucket : std::size_t {
    Week,         // less than a week
    Month,        // a week or more, less than a month
    ThreeMonths,  // a month or more, less than three months
    Year,
    TwoYears,
    FiveYears,
    TenYears,
    Older,  // ten years or more
};

inline constexpr std::size_t AgeBucketCount = 8;

/// Some files and their bytes.
struct AgeTotal {
    std::uint64_t files = 0;
    std::uint64_t bytes = 0;

    friend bool operator==(const AgeTotal&, const AgeTotal&) = default;
};

struct FileAgeTotals {
    std::array<AgeTotal, AgeBucketCount> buckets{};
    std::map<int, AgeTotal> years;  // by the calendar year of the last change

    friend bool operator==(const FileAgeTotals&, const FileAgeTotals&) = default;
};

/// The bucket of a file last changed at `changed` when it is `now`. An edge belongs to the
/// older bucket: a file exactly a week old is in Month, one exactly ten years old in Older.
/// A time after `now` counts as less than a week.
AgeBucket AgeBucketOf(const LocalTime& changed, const LocalTime& now);

/// The moments between the buckets, in seconds of the wall clock (as SecondsOfCivilTime):
/// a file of bucket `b` was changed after `edges[b]` and at or before `edges[b - 1]`.
std::array<std::int64_t, AgeBucketCount - 1> AgeEdges(const LocalTime& now);

/// The last-write times of bucket `bucket` when it is `now`.
ChangeSpan SpanOfBucket(AgeBucket bucket, const LocalTime& now);

/// The last-write times of the calendar year `year`.
ChangeSpan SpanOfYear(int year);

/// The totals of the files of `files` that pass `attributeMask`, a file of several names at its
/// first name alone when the scan counts it once. Read on `pool`; ends early with a result that
/// counts for nothing when `stop` is set.
FileAgeTotals FileAgeTotalsOf(const FileTable& files, std::int32_t attributeMask,
                              const LocalTime& now, ListingPool* pool,
                              const std::atomic<bool>* stop = nullptr);

}  // namespace qelm
