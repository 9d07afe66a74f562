#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "engine/ScanState.h"

// When anything below a folder last changed: the tree's column "最終更新".

namespace qelm {

/// The later of two packed DOS dates and times. The packed value is read as signed, so
/// times from 2044 on are negative; their order is that of the unsigned bits.
std::int32_t LaterDosTime(std::int32_t a, std::int32_t b);

/// Entry r: the newest last-write time, as a packed DOS date and time, of folder record r
/// and of every folder and file recorded below it. One pass over the files and one over the
/// folders, children before their parents (records follow the walk, so a parent's record is
/// always smaller). Empty when `stop` was set before it ended.
std::vector<std::int32_t> NewestChangeByFolder(const ScanResult& result,
                                               const std::atomic<bool>& stop);

}  // namespace qelm
