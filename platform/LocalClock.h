#pragma once

#include <cstdint>

#include "platform/LocalTime.h"

namespace qelm {

/// The local time of `seconds` since 1970 UTC, as the C library's localtime_r gives it, but
/// without taking the C library's time-zone lock for most calls: each thread remembers the
/// zone's offset for quarters of an hour that hold no change of offset. Safe to call from
/// several threads at once.
LocalTime LocalTimeOf(std::int64_t seconds);

/// Forgets the remembered offsets, so that the next calls follow a changed time zone.
void ForgetLocalOffsets();

/// The calendar date and time of `seconds` counted from 1970-01-01 00:00:00, with no zone.
LocalTime CivilTimeOf(std::int64_t seconds);

}  // namespace qelm
