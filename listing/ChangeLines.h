#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ScanComparison.h"

// What qelm-scan prints of a comparison of two scans: a line of the root's change and the
// counts of files, and the largest changes, each with its path as the listing export writes it.

namespace qelm {

/// "compare: delta=BYTES grown=N shrunk=N new=N deleted=N unknown=N": the root's total now less
/// its total then, signed ("+5", "-5", "0"), and the number of files in each state.
std::string CompareSummaryLine(const ScanComparison& comparison);

/// Up to `count` lines "+BYTES PATH" or "-BYTES PATH" of the largest changes of files and
/// folders (see ScanComparison::change), largest first, equal ones by path. The path is the
/// entry's in the scan now where it has it, else in the scan then, as the listing export writes
/// it; the root's is the drive (`driveNow`, `driveThen`: "c:").
std::vector<std::string> LargestChangeLines(const ScanComparison& comparison, std::size_t count,
                                            std::string_view driveThen, std::string_view driveNow);

}  // namespace qelm
