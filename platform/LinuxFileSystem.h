#pragma once

#include "platform/FileSystem.h"

namespace qelm {

/// Folder listings of the local file systems. Locations are absolute paths.
///
/// Attributes: 16 for a folder, 32 for a regular file, 4 for anything else (a symbolic link,
/// which is never followed, a device, a FIFO, a socket); 1 when the owner may not write,
/// 2 when the name begins with ".". A folder on which another file system is mounted gets an
/// empty location, so the scan stays on one file system.
class LinuxFileSystem : public FileSystem {
  public:
    void listFolder(std::string_view location, const Visitor& visit) override;
};

}  // namespace qelm
