#pragma once

#include <time.h>

#include <cstdlib>
#include <optional>

#include "GeneratedLocales.h"
#include "platform/LocalClock.h"

namespace qelm::testing {

/// Puts the process in the time zone `zone` (a TZ value) for the life of this object, for the C
/// library and LocalTimeOf alike, and then puts the zone before it back.
class TimeZoneFor {
  public:
    explicit TimeZoneFor(const char* zone) {
        zone_.emplace("TZ", zone);
        Follow();
    }
    ~TimeZoneFor() {
        zone_.reset();
        Follow();
    }
    TimeZoneFor(const TimeZoneFor&) = delete;
    TimeZoneFor& operator=(const TimeZoneFor&) = delete;

    /// Moves to the zone `zone`; the zone put back stays the one before this object.
    void set(const char* zone) {
        ::setenv("TZ", zone, 1);
        Follow();
    }

  private:
    static void Follow() {
        ::tzset();
        ForgetLocalOffsets();
    }

    std::optional<ScopedEnvironment> zone_;
};

}  // namespace qelm::testing
