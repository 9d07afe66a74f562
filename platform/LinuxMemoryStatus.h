#pragma once

#include <string_view>

#include "platform/MemoryStatusQuery.h"

namespace qelm {

/// The memory status of a /proc/meminfo text: physical memory MemTotal and MemAvailable, the
/// swap space SwapTotal and SwapFree in place of the page file, and the memory load
/// (MemTotal - MemAvailable) * 100 / MemTotal. A missing line counts as 0.
MemoryStatus MemoryStatusFromMeminfo(std::string_view meminfo);

/// The memory status of the running Linux system, read from /proc/meminfo.
class LinuxMemoryStatus : public MemoryStatusQuery {
  public:
    MemoryStatus query() override;
};

}  // namespace qelm
