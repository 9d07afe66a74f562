#pragma once

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdint>
#include <string_view>

#include "platform/Descriptor.h"

namespace qelm {

/// How folders below a drive's root are opened: in one call that the kernel checks (openat2),
/// or one name at a time with the same checks made here, as on kernels without openat2.
enum class OpenMethod { Resolve, NameByName };

/// How the program opens a folder to read it or to act in it.
inline constexpr int FolderOpenFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY;

/// Which mount a folder lies on: its mount id where the kernel tells it, its device otherwise.
struct MountOf {
    bool hasMountId = false;
    std::uint64_t mountId = 0;
    std::uint64_t device = 0;

    /// Whether the entry `st` (looked at with STATX_MNT_ID) lies on this mount and is not the
    /// root of another one mounted there.
    bool holds(const struct statx& st) const;
};

/// Reads which mount the open folder `fd` lies on into `mount`; false (errno set) when the
/// system does not tell.
bool MountOfDescriptor(int fd, MountOf& mount);

/// Opens the folder at `relative` ("A/B/C") below the open folder `root`, never through a
/// symbolic link and never across a mount, in pieces that the system takes in one call;
/// sets `error` and gives no descriptor when it cannot.
Descriptor OpenBeneath(int root, std::string_view relative, OpenMethod method, const MountOf& mount,
                       int& error);

}  // namespace qelm
