#pragma once

#include <sys/statvfs.h>

#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/Drives.h"

namespace qelm {

/// The drives of a Linux mount table (the text of /proc/self/mounts). The root file system is
/// always c:, whatever its type; every other real file system, one backed by a block device or
/// a network file system, follows in byte order of its mount point as d:, e:, ... up to z:.
/// Pseudo file systems (proc, sysfs, tmpfs and the like) are no drives, nor is a mount point
/// that `isFolder` rejects; a file system mounted at several places is listed once, at the
/// first of them, and where several mounts lie on one mount point the last one counts. A
/// drive's label is its mount point; a network drive shows its source instead.
std::vector<Drive> DrivesFromMountTable(std::string_view mountTable,
                                        const std::function<bool(std::string_view)>& isFolder);

/// The mounted file systems as drives, with their sizes from statvfs.
class LinuxDrives : public Drives {
  public:
    /// Reads the mount table; the drives stay those that were mounted then.
    LinuxDrives();

    // The drives and their statvfs sizes.
    std::vector<Drive> list() override;
    std::int64_t totalSize(int driveNumber) override;
    std::int64_t freeSpace(int driveNumber) override;

  private:
    /// The file system figures of the drive; nothing when it cannot be queried.
    std::optional<struct statvfs> query(int driveNumber) const;

    std::vector<Drive> drives_;
};

}  // namespace qelm
