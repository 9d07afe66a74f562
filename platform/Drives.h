#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qelm {

/// One drive of the drive selector.
struct Drive {
    char letter = 'c';     // 'a' to 'z', lower case
    std::string itemText;  // the selector's text for it, as in "c: [/]"
    std::string location;  // where the scan lists the drive's root folder from

    bool operator==(const Drive&) const = default;
};

/// The space of a drive, in bytes, from one query. Used and free need not add up to the total:
/// blocks kept for the administrator are neither.
struct DriveSpace {
    std::int64_t total = 0;
    std::int64_t used = 0;  // blocks in use, as df counts them
    std::int64_t free = 0;  // what the user may still write

    /// The blocks that are neither used nor free to the user.
    std::int64_t reserved() const { return total - used - free; }

    bool operator==(const DriveSpace&) const = default;
};

/// A query of one drive's space, holding copies of all it needs, so that it can run on a
/// thread of its own and outlive the Drives that made it; none when the drive cannot be
/// queried. It may take long or never return: a drive that does not answer.
using DriveSpaceQuery = std::function<std::optional<DriveSpace>()>;

/// The drives the machine has and the space query of a drive. Drives are numbered as their
/// letters: 1 for a, 2 for b, ... 26 for z.
class Drives {
  public:
    virtual ~Drives() = default;

    /// The drives there are now, in letter order. A drive keeps its letter from one call to
    /// the next, and a letter names one drive only, for the whole run.
    virtual std::vector<Drive> list() = 0;

    /// The query of `drive`'s space; made at once, run later, on any thread.
    virtual DriveSpaceQuery spaceQuery(const Drive& drive) = 0;
};

/// The number of the drive with the letter `letter` (either case): 1 for a, 26 for z.
constexpr int DriveNumberOf(char letter) {
    return (letter & ~0x20) - 'A' + 1;
}

/// The index in `drives` of the drive that holds `folder` (an absolute path): the one whose
/// location is the longest leading part of it, path element by path element; -1 when none is.
int DriveHoldingFolder(const std::vector<Drive>& drives, std::string_view folder);

}  // namespace qelm
