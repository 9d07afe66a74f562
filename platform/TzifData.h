#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qelm {

/// What the GNU C library takes from a compiled time-zone file (TZif, as in
/// /usr/share/zoneinfo): the 64-bit data where the file has it, the 32-bit data otherwise.
struct TzifData {
    /// A kind of local time the zone's changes lead to.
    struct Type {
        std::int32_t offset = 0;  // seconds east of UTC
        bool daylight = false;
        bool standardClock = false;  // the changes into it were given in standard time
        bool utcClock = false;       // ... or in UTC
    };
    /// From `at` on, the local clock lags UTC by `correction` leap seconds.
    struct LeapSecond {
        std::int64_t at = 0;
        std::int32_t correction = 0;
    };

    std::vector<std::int64_t> changes;    // UTC, in the file's order
    std::vector<std::uint8_t> typeAfter;  // the type from each change on
    std::vector<Type> types;
    std::vector<LeapSecond> leapSeconds;
    /// The POSIX rule for the times from the last change on; empty for none.
    std::string footer;

    /// Reads the file's bytes; none when the C library would not take them.
    static std::optional<TzifData> Parse(std::string_view bytes);

    /// This file as the rules of a zone named by a POSIX text without its own changes
    /// (the "posixrules" file): two types, standard and daylight time at the given offsets,
    /// and the changes moved by the difference to the file's own offsets, as the C library
    /// moves them. None when the file has fewer than two types.
    std::optional<TzifData> withOffsets(std::int32_t standardOffset,
                                        std::int32_t daylightOffset) const;
};

}  // namespace qelm
