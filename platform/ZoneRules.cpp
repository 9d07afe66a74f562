#include "platform/ZoneRules.h"

#include <algorithm>

#include "platform/CivilTime.h"

namespace qelm {

namespace {

// The UTC years the table covers; a file's date text shows 1980 to 2107.
constexpr std::int64_t FirstTableYear = 1900;
constexpr std::int64_t LastTableYear = 2200;

// Whether `later` adds one more leap second one second after `earlier`.
bool FollowsOn(const TzifData::LeapSecond& earlier, const TzifData::LeapSecond& later) {
    return earlier.at != INT64_MAX && earlier.at + 1 == later.at &&
           std::int64_t{earlier.correction} + 1 == later.correction;
}

}  // namespace

ZoneRules::ZoneRules() {
    addChange(INT64_MIN, 0);
}

ZoneRules::ZoneRules(const PosixZoneRule& rule)
    : rule_(rule), ruleFrom_(INT64_MIN), ruleTableStart_(StartOfYear(FirstTableYear)) {
    addRuleChanges(rule, ruleTableStart_, FirstTableYear, LastTableYear);
    tableEnd_ = StartOfYear(LastTableYear + 1);
}

ZoneRules::ZoneRules(const TzifData& file) : leapSeconds_(file.leapSeconds) {
    const std::vector<TzifData::Type>& types = file.types;
    std::size_t first = 0;
    while (first < types.size() && types[first].daylight) {
        ++first;
    }
    addChange(INT64_MIN, types.empty() ? 0 : types[first == types.size() ? 0 : first].offset);
    if (file.changes.empty()) {
        return;  // then the C library takes that type for every time, footer or not
    }
    const std::size_t last = file.changes.size() - 1;
    for (std::size_t i = 0; i < last; ++i) {
        addChange(file.changes[i], types[file.typeAfter[i]].offset);
    }
    const std::int64_t lastChange = file.changes[last];
    const std::int32_t lastOffset = types[file.typeAfter[last]].offset;
    if (file.footer.empty()) {
        addChange(lastChange, lastOffset);
        return;
    }
    const PosixZoneRule rule = PosixZoneRule::Parse(file.footer);
    rule_ = rule;
    ruleFallback_ = lastOffset;
    ruleFrom_ = lastChange;
    // The table holds the rule's changes of the years it covers; the rule itself answers for
    // the times from the last change on that lie outside them.
    const std::int64_t tableStart = std::max(lastChange, StartOfYear(FirstTableYear));
    const std::int64_t firstYear = CivilYearOf(tableStart);
    if (firstYear > LastTableYear) {
        ruleTableStart_ = tableEnd_ = lastChange;
        return;
    }
    ruleTableStart_ = tableStart;
    addRuleChanges(rule, tableStart, firstYear, LastTableYear);
    tableEnd_ = StartOfYear(LastTableYear + 1);
}

void ZoneRules::addRuleChanges(const PosixZoneRule& rule, std::int64_t from, std::int64_t firstYear,
                               std::int64_t lastYear) {
    for (std::int64_t year = firstYear; year <= lastYear; ++year) {
        const std::int64_t begin = std::max(StartOfYear(year), from);
        const std::int64_t end = StartOfYear(year + 1);
        if (begin >= end) {
            continue;
        }
        // Within the year the offset changes only at the rule's two moments of the year.
        const auto [one, other] = rule.changesOf(year);
        const std::int64_t cuts[] = {begin, std::min(one, other), std::max(one, other)};
        std::int64_t previous = begin;
        for (const std::int64_t cut : cuts) {
            if (cut == begin || (cut > previous && cut < end)) {
                addChange(cut, rule.offsetAt(cut).value_or(ruleFallback_));
                previous = cut;
            }
        }
    }
}

void ZoneRules::addChange(std::int64_t at, std::int32_t offset) {
    if (!offsetFrom_.empty() && offsetFrom_.back() == offset) {
        return;
    }
    changeAt_.push_back(at);
    offsetFrom_.push_back(offset);
}

std::int32_t ZoneRules::offsetAt(std::int64_t seconds) const {
    if (rule_ && seconds >= ruleFrom_ && (seconds < ruleTableStart_ || seconds >= tableEnd_)) {
        return rule_->offsetAt(seconds).value_or(ruleFallback_);
    }
    const auto after = std::upper_bound(changeAt_.begin(), changeAt_.end(), seconds);
    return offsetFrom_[static_cast<std::size_t>(after - changeAt_.begin()) - 1];
}

std::int64_t ZoneRules::secondsOf(const LocalTime& local) const {
    const std::int64_t wanted = SecondsOfCivilTime(local);
    // The earlier of the two offsets around the moment decides first; a few corrections settle
    // on the moment whose local time is the one wanted (leap seconds shift it by one or two).
    std::int64_t seconds = wanted - std::max(offsetAt(wanted - 86400), offsetAt(wanted + 86400));
    for (int round = 0; round < 4; ++round) {
        const std::int64_t shown = SecondsOfCivilTime(localTimeOf(seconds));
        if (shown == wanted) {
            break;
        }
        seconds += wanted - shown;
    }
    return seconds;
}

LocalTime ZoneRules::localTimeOf(std::int64_t seconds) const {
    std::int64_t correction = 0;
    int inserted = 0;  // leap seconds being inserted at this very second: it shows as :60
    if (!leapSeconds_.empty()) {
        auto after = std::upper_bound(
            leapSeconds_.begin(), leapSeconds_.end(), seconds,
            [](std::int64_t s, const TzifData::LeapSecond& leap) { return s < leap.at; });
        if (after != leapSeconds_.begin()) {
            auto leap = std::prev(after);
            correction = leap->correction;
            const std::int32_t before =
                leap == leapSeconds_.begin() ? 0 : std::prev(leap)->correction;
            if (seconds == leap->at && leap->correction > before) {
                inserted = 1;
                // Several leap seconds in a row are inserted together.
                for (; leap != leapSeconds_.begin() && FollowsOn(*std::prev(leap), *leap); --leap) {
                    ++inserted;
                }
            }
        }
    }
    std::int64_t local = 0;
    if (__builtin_add_overflow(seconds, std::int64_t{offsetAt(seconds)} - correction, &local)) {
        return seconds < 0 ? EarliestDosTime : LatestDosTime;
    }
    LocalTime time = CivilTimeOf(local);
    time.second += inserted;
    return time;
}

}  // namespace qelm
