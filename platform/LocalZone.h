#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ZoneRules.h"

namespace qelm {

/// Reads a compiled zone file whole; none when it is missing, unreadable or no regular file.
using ZoneFileReader = std::function<std::optional<std::string>(const std::string& path)>;

/// Reads the zone file at `path` from the local file systems, without waiting on a FIFO or
/// device planted there.
std::optional<std::string> ReadZoneFile(const std::string& path);

/// The zone that the GNU C library's localtime_r takes for the TZ value `tz` (null when TZ is
/// unset) and the TZDIR value `zoneFolder` (null when unset): unset, the file /etc/localtime;
/// empty, UTC; a name, with or without a leading ":", the file of that name in the zone folder
/// (/usr/share/zoneinfo by default) or at that absolute path; where there is no such file, the
/// name read as a POSIX rule text. What has no file and no readable offset is UTC.
ZoneRules LoadZone(const char* tz, const char* zoneFolder,
                   const ZoneFileReader& read = ReadZoneFile);

/// The zone of this process's environment now (TZ and TZDIR), read afresh.
std::shared_ptr<const ZoneRules> LoadLocalZone();

}  // namespace qelm
