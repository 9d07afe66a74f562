#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/LocalTime.h"
#include "platform/PosixZoneRule.h"
#include "platform/TzifData.h"

namespace qelm {

/// A time zone's offsets from UTC and the moments they change, read once and never changed,
/// so that many threads convert times with it at once without a lock: each conversion is a
/// binary search in a table that covers the years 1900 to 2200, and a rule applied directly
/// beyond them. Every conversion gives what the GNU C library's localtime_r gives for the same
/// zone.
class ZoneRules {
  public:
    /// UTC.
    ZoneRules();

    /// The zone of a POSIX rule text.
    explicit ZoneRules(const PosixZoneRule& rule);

    /// The zone of a compiled zone file: before its first change the first standard-time type
    /// of the file (or its first type), from its last change on the rule of its footer, else
    /// the last change's type.
    explicit ZoneRules(const TzifData& file);

    /// The offset from UTC, in seconds east, at `seconds` (UTC), leap seconds not counted.
    std::int32_t offsetAt(std::int64_t seconds) const;

    /// The seconds since 1970 UTC at which the local time is `local`: of two such moments (a
    /// clock turned back) the earlier, and for a local time that never was (a clock turned on)
    /// the moment the same distance past the change.
    std::int64_t secondsOf(const LocalTime& local) const;

    /// The local time at `seconds` since 1970 UTC. A time whose year does not fit an int is
    /// the nearest of EarliestDosTime and LatestDosTime.
    LocalTime localTimeOf(std::int64_t seconds) const;

  private:
    /// Adds the changes of `rule` in the UTC years `firstYear` to `lastYear`, from `from` on.
    void addRuleChanges(const PosixZoneRule& rule, std::int64_t from, std::int64_t firstYear,
                        std::int64_t lastYear);
    void addChange(std::int64_t at, std::int32_t offset);

    // From changeAt_[i] on (up to the next) the offset is offsetFrom_[i]; changeAt_[0] begins
    // the table.
    std::vector<std::int64_t> changeAt_;
    std::vector<std::int32_t> offsetFrom_;
    // From ruleFrom_ on, when there is a rule, outside [ruleTableStart_, tableEnd_): the rule's
    // offset, or ruleFallback_ where the rule has no year for the time.
    std::optional<PosixZoneRule> rule_;
    std::int64_t ruleFrom_ = INT64_MAX;
    std::int64_t ruleTableStart_ = INT64_MAX;
    std::int64_t tableEnd_ = INT64_MAX;
    std::int32_t ruleFallback_ = 0;
    std::vector<TzifData::LeapSecond> leapSeconds_;
};

}  // namespace qelm
