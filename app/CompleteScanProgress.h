#pragma once

#include <cstdint>
#include <string>

#include "engine/TreeScan.h"

namespace qelm {

/// The progress bar's maximum during a complete scan, which cannot count its levels in advance.
inline constexpr int CompleteScanMaximum = 1000;

/// The status line of a complete scan: what it has found so far, grouped as every amount.
std::string CompleteScanStatus(const LevelScan::Found& found);

/// The progress bar's position during a complete scan, out of `maximum`: the space on the disk
/// that the files and folders found so far take (each file's once), whatever the sizes shown,
/// against the drive's `usedBytes`, never past the end; the bytes found on a drive that tells
/// no space at all; 0 while the used space is unknown.
int CompleteScanPosition(const LevelScan::Found& found, std::int64_t usedBytes, int maximum);

}  // namespace qelm
