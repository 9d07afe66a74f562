#pragma once

#include <sys/statvfs.h>

#include <functional>
#include <string_view>
#include <vector>

#include "platform/DriveLetters.h"
#include "platform/Drives.h"

namespace qelm {

/// The drives of a Linux mount table (the text of /proc/self/mounts). The root file system is
/// always c:, whatever its type; every other real file system, one backed by a block device or
/// a network file system, follows in byte order of its mount point, with the letter `letters`
/// gives it (at the first listing d:, e:, ... up to z:). Pseudo file systems (proc, sysfs,
/// tmpfs and the like) and read-only package images (squashfs, such as the snaps under /snap)
/// are no drives, nor is a local mount point that `isFolder` rejects (a network one is not
/// asked, so that a server that does not answer holds nothing up); a file system mounted at
/// several places is listed once, at the first of them, and where several mounts lie on one
/// mount point the last one counts. A drive is told apart from others by its source, mount
/// point, type and subvolume. Its label is its mount point; a network drive shows its source
/// instead.
std::vector<Drive> DrivesFromMountTable(std::string_view mountTable,
                                        const std::function<bool(std::string_view)>& isFolder,
                                        DriveLetters& letters);

/// Whether the mount point `path` is a folder, from what the system knows of it already: its
/// file system is not asked, so one that does not answer holds nothing up.
bool IsMountedFolder(std::string_view path);

/// The space of a file system from its statvfs figures: used as df counts it (all blocks less
/// the free ones), free what an ordinary user may still write, so that the blocks reserved for
/// the administrator are neither.
DriveSpace DriveSpaceOf(const struct statvfs& figures);

/// The mounted file systems as drives, with their space from statvfs.
class LinuxDrives : public Drives {
  public:
    /// Reads the mount table now: the drives mounted at this moment, each under the letter it
    /// has had in this run (see DrivesFromMountTable).
    std::vector<Drive> list() override;

    /// statvfs of the drive's mount point, which a file system that does not answer holds up.
    DriveSpaceQuery spaceQuery(const Drive& drive) override;

  private:
    DriveLetters letters_;
};

}  // namespace qelm
