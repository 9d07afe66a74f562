#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>

namespace qelm {

/// A field of the kernel's mount tables (/proc/self/mounts, /proc/self/mountinfo) as it
/// stands: the kernel writes a space, tab, newline or backslash in a field as a backslash and
/// three octal digits (\040 for a space).
std::string UnescapedMountField(std::string_view field);

/// Mount points grouped by the folder that holds them: for a folder's path ("/" or a path
/// without a trailing "/"), the names of its entries on which something is mounted.
using MountPoints = std::map<std::string, std::set<std::string>, std::less<>>;

/// The mount points a mountinfo text (the format of /proc/self/mountinfo) names, the root "/"
/// left out, since no folder holds it.
MountPoints MountPointsOfMountInfo(std::string_view mountInfo);

/// The mount points of this process now; none when /proc/self/mountinfo cannot be read.
MountPoints CurrentMountPoints();

/// The mount point of the mount that holds the absolute path `path` (without a trailing "/"):
/// `path` itself or the nearest folder above it that `points` names, else "/".
std::string MountPointHolding(const MountPoints& points, std::string_view path);

}  // namespace qelm
