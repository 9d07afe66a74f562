#pragma once

#include <cstdint>

#include "platform/LocalTime.h"

namespace qelm {

/// The earliest and the latest time a file's date text can show (a packed DOS date and time).
inline constexpr LocalTime EarliestDosTime{1980, 1, 1, 0, 0, 0};
inline constexpr LocalTime LatestDosTime{2107, 12, 31, 23, 59, 58};

/// The calendar date and time of `seconds` counted from 1970-01-01 00:00:00, with no zone, in
/// the proleptic Gregorian calendar. A time whose year does not fit an int, nor the C
/// library's int of the years from 1900, is the nearest of EarliestDosTime and LatestDosTime.
LocalTime CivilTimeOf(std::int64_t seconds);

/// The calendar year of `seconds` counted from 1970-01-01 00:00:00 (as CivilTimeOf, not
/// clamped).
std::int64_t CivilYearOf(std::int64_t seconds);

/// The seconds from 1970-01-01 00:00:00 to January 1st, 00:00:00, of `year`.
std::int64_t StartOfYear(std::int64_t year);

/// The seconds from 1970-01-01 00:00:00 to `time`, read with no zone in the proleptic Gregorian
/// calendar; the inverse of CivilTimeOf. Months and days out of their range carry over.
std::int64_t SecondsOfCivilTime(const LocalTime& time);

/// Whether `year` has a February 29th.
constexpr bool IsLeapYear(std::int64_t year) {
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

}  // namespace qelm
