#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qelm {

/// A file that has been deleted but that a running process still holds open: its blocks stay
/// in use until the last process closes it.
struct DeletedOpenFile {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;       // bytes
    std::int64_t allocated = 0;  // the space it takes on the disk (blocks × 512)
};

/// How many such files there are, their lengths and the space they take on the disk.
struct DeletedOpenCount {
    std::int64_t files = 0;
    std::int64_t bytes = 0;
    std::int64_t allocated = 0;
};

/// Where the program learns of the deleted files still held open on a drive.
class DeletedOpenFiles {
  public:
    virtual ~DeletedOpenFiles() = default;

    /// The deleted files still held open, by the processes the user may look into, on the file
    /// system whose root folder is `driveRoot`; each file once, however many descriptors hold
    /// it. May take long (a process's descriptors on a drive that does not answer); raises a
    /// Failure when `driveRoot` cannot be looked at.
    virtual DeletedOpenCount count(const std::string& driveRoot) = 0;
};

/// The machine's: the descriptors of /proc/PID/fd whose links end in " (deleted)".
class LinuxDeletedOpenFiles final : public DeletedOpenFiles {
  public:
    DeletedOpenCount count(const std::string& driveRoot) override;
};

/// The deleted regular files on `device` held open by the processes under `procRoot` (a
/// folder laid out as /proc) whose descriptors this process may read, each (device, inode)
/// once, in the order first found. Processes that end meanwhile or keep their descriptors to
/// themselves are passed over.
std::vector<DeletedOpenFile> FindDeletedOpenFiles(const std::string& procRoot,
                                                  std::uint64_t device);

/// The number of `files`, the sum of their sizes and that of the space they take.
DeletedOpenCount CountOf(const std::vector<DeletedOpenFile>& files);

}  // namespace qelm
