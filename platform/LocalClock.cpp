#include "platform/LocalClock.h"

#include <time.h>

#include <array>
#include <atomic>

namespace qelm {

namespace {

constexpr std::int64_t QuarterHour = 900;
constexpr std::int64_t SecondsPerDay = 86400;

// Bumped to make every thread forget its remembered offsets.
std::atomic<std::uint32_t> OffsetGeneration{1};

struct RememberedOffset {
    std::int64_t quarter = 0;
    std::int64_t offset = 0;
    std::uint32_t generation = 0;  // 0: nothing remembered
};

bool ZoneOffset(std::int64_t seconds, std::int64_t& offset) {
    const time_t t = static_cast<time_t>(seconds);
    struct tm local {};
    if (localtime_r(&t, &local) == nullptr) {
        return false;
    }
    offset = local.tm_gmtoff;
    return true;
}

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

}  // namespace

LocalTime CivilTimeOf(std::int64_t seconds) {
    // Days to a proleptic Gregorian date, counting in eras of 400 years from 0000-03-01.
    const std::int64_t days = FloorDiv(seconds, SecondsPerDay);
    const std::int64_t inDay = seconds - days * SecondsPerDay;
    const std::int64_t z = days + 719468;
    const std::int64_t era = FloorDiv(z, 146097);
    const std::int64_t dayOfEra = z - era * 146097;
    const std::int64_t yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const std::int64_t monthFromMarch = (5 * dayOfYear + 2) / 153;
    const std::int64_t day = dayOfYear - (153 * monthFromMarch + 2) / 5 + 1;
    const std::int64_t month = monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9;
    const std::int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
    return LocalTime{static_cast<int>(year),
                     static_cast<int>(month),
                     static_cast<int>(day),
                     static_cast<int>(inDay / 3600),
                     static_cast<int>(inDay / 60 % 60),
                     static_cast<int>(inDay % 60)};
}

LocalTime LocalTimeOf(std::int64_t seconds) {
    thread_local std::array<RememberedOffset, 64> remembered{};
    const std::uint32_t generation = OffsetGeneration.load(std::memory_order_relaxed);
    const std::int64_t quarter = FloorDiv(seconds, QuarterHour);
    RememberedOffset& slot = remembered[static_cast<std::size_t>(quarter) % remembered.size()];
    std::int64_t offset = 0;
    if (slot.generation == generation && slot.quarter == quarter) {
        offset = slot.offset;
    } else {
        // A quarter whose first and last second have the same offset holds no change of it.
        std::int64_t first = 0;
        std::int64_t last = 0;
        const std::int64_t start = quarter * QuarterHour;
        if (!ZoneOffset(start, first) || !ZoneOffset(start + QuarterHour - 1, last)) {
            return LocalTime{};
        }
        if (first == last) {
            slot = {quarter, first, generation};
            offset = first;
        } else if (!ZoneOffset(seconds, offset)) {
            return LocalTime{};
        }
    }
    return CivilTimeOf(seconds + offset);
}

void ForgetLocalOffsets() {
    tzset();
    OffsetGeneration.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace qelm
