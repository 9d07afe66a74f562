#pragma once

#include <cstdint>
#include <memory>

#include "platform/CivilTime.h"
#include "platform/LocalTime.h"
#include "platform/ZoneRules.h"

namespace qelm {

/// The local time of `seconds` since 1970 UTC, as the C library's localtime_r gives it, in
/// the zone of CurrentLocalZone(). A time whose year does not fit an int is the nearest of
/// EarliestDosTime and LatestDosTime. Safe to call from several threads at once; it takes no
/// lock once the thread has the zone.
LocalTime LocalTimeOf(std::int64_t seconds);

/// The zone LocalTimeOf follows: the environment's zone, read when it is first asked for
/// and again after ForgetLocalOffsets. Each thread keeps the zone it was given, so asking takes
/// no lock once the thread has it.
std::shared_ptr<const ZoneRules> CurrentLocalZone();

/// Forgets the zone read for LocalTimeOf, so that the next calls follow a changed time zone.
void ForgetLocalOffsets();

}  // namespace qelm
