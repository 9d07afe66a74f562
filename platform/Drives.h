#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qelm {

/// One drive of the drive selector.
struct Drive {
    char letter = 'c';     // 'a' to 'z', lower case
    std::string itemText;  // the selector's text for it, as in "c: [/]"
    std::string location;  // where the scan lists the drive's root folder from
};

/// The drives the machine has and the two size queries of a drive. Drives are numbered as
/// their letters: 1 for a, 2 for b, ... 26 for z.
class Drives {
  public:
    virtual ~Drives() = default;

    /// The drives there are now, in letter order. A drive keeps its letter from one call to
    /// the next, and a letter names one drive only, for the whole run.
    virtual std::vector<Drive> list() = 0;

    /// The drive's total size in bytes; -1 when it cannot be queried.
    virtual std::int64_t totalSize(int driveNumber) = 0;

    /// The bytes of the drive that the user may still write; -1 when it cannot be queried.
    virtual std::int64_t freeSpace(int driveNumber) = 0;
};

/// The number of the drive with the letter `letter` (either case): 1 for a, 26 for z.
constexpr int DriveNumberOf(char letter) {
    return (letter & ~0x20) - 'A' + 1;
}

/// The index in `drives` of the drive that holds `folder` (an absolute path): the one whose
/// location is the longest leading part of it, path element by path element; -1 when none is.
int DriveHoldingFolder(const std::vector<Drive>& drives, std::string_view folder);

}  // namespace qelm
