#include "platform/CivilTime.h"

#include <climits>

namespace qelm {

namespace {

constexpr std::int64_t SecondsPerDay = 86400;
constexpr std::int64_t DaysPerEra = 146097;  // 400 years
// From 0000-03-01, where the eras begin, to 1970-01-01.
constexpr std::int64_t EpochFromEraStart = 719468;

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

struct CivilDate {
    std::int64_t year;
    int month;
    int day;
};

// Days since 1970-01-01 to a date, counting in eras of 400 years from 0000-03-01. Every day
// count of a 64-bit second count fits the arithmetic.
CivilDate DateOfDay(std::int64_t days) {
    const std::int64_t z = days + EpochFromEraStart;
    const std::int64_t era = FloorDiv(z, DaysPerEra);
    const std::int64_t dayOfEra = z - era * DaysPerEra;
    const std::int64_t yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const std::int64_t monthFromMarch = (5 * dayOfYear + 2) / 153;
    const auto day = static_cast<int>(dayOfYear - (153 * monthFromMarch + 2) / 5 + 1);
    const auto month =
        static_cast<int>(monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9);
    return {yearOfEra + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

}  // namespace

LocalTime CivilTimeOf(std::int64_t seconds) {
    const std::int64_t days = FloorDiv(seconds, SecondsPerDay);
    const std::int64_t inDay =
        seconds % SecondsPerDay + (seconds % SecondsPerDay < 0 ? SecondsPerDay : 0);
    const CivilDate date = DateOfDay(days);
    // The C library counts years from 1900 in an int.
    if (date.year < std::int64_t{INT_MIN} + 1900) {
        return EarliestDosTime;
    }
    if (date.year > INT_MAX) {
        return LatestDosTime;
    }
    return LocalTime{static_cast<int>(date.year),
                     date.month,
                     date.day,
                     static_cast<int>(inDay / 3600),
                     static_cast<int>(inDay / 60 % 60),
                     static_cast<int>(inDay % 60)};
}

std::int64_t CivilYearOf(std::int64_t seconds) {
    return DateOfDay(FloorDiv(seconds, SecondsPerDay)).year;
}

std::int64_t StartOfYear(std::int64_t year) {
    // Days from 1970 to January 1st of `year`: 365 a year and the leap days between.
    const std::int64_t before = year - 1;
    const std::int64_t leapDays =
        (FloorDiv(before, 4) - FloorDiv(before, 100) + FloorDiv(before, 400)) -
        (1969 / 4 - 1969 / 100 + 1969 / 400);
    return ((year - 1970) * 365 + leapDays) * SecondsPerDay;
}

std::int64_t SecondsOfCivilTime(const LocalTime& time) {
    // Days of the months before each month of a year that is not a leap year.
    static constexpr int DaysBefore[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    const std::int64_t month0 = time.month - 1;
    const std::int64_t year = time.year + FloorDiv(month0, 12);
    const auto month = static_cast<int>(month0 - FloorDiv(month0, 12) * 12);
    std::int64_t days = DaysBefore[month] + (month >= 2 && IsLeapYear(year) ? 1 : 0);
    days += time.day - 1;
    return StartOfYear(year) + days * SecondsPerDay + std::int64_t{time.hour} * 3600 +
           std::int64_t{time.minute} * 60 + time.second;
}

}  // namespace qelm
