#pragma once

#include "platform/FileSystem.h"
#include "platform/OpenBeneath.h"

namespace qelm {

/// Folder listings of the local file systems. Locations are absolute paths; a folder's location
/// is its parent's, a "/" and its name.
///
/// A folder is opened beneath its drive's root, piece by piece where its path is longer than
/// the system allows in one call, never through a symbolic link and never across a mount; it
/// is read only when it is still the folder that its parent's listing saw. A folder on which a
/// file system is mounted, another mount of the same one included, gets an empty location, so
/// the scan stays on the drive's own file system.
///
/// Attributes: 16 for a folder, 32 for a regular file, 4 for anything else (a symbolic link,
/// which is never followed, a device, a FIFO, a socket); 1 when the owner may not write,
/// 2 when the name begins with ".".
class LinuxFileSystem : public FileSystem {
  public:
    /// How folders below the root are opened (see OpenBeneath).
    using OpenMethod = qelm::OpenMethod;

    explicit LinuxFileSystem(OpenMethod method = OpenMethod::Resolve) : method_(method) {}

    std::unique_ptr<OpenFolder> openFolder(const FolderPlace& place) override;

    /// Each entry's kind as the folder's listing gives it; only an entry whose kind the file
    /// system does not tell there is looked at.
    ListingOutcome listNames(const FolderPlace& place, const NameVisitor& visit) override;

    /// Each entry's kind as the folder's listing gives it, Unknown where it gives none; no
    /// entry is looked at, so a mount among them that does not answer holds nothing. The
    /// folder is opened anywhere, across mounts: its entry through a link only when asked.
    ListingOutcome listKinds(const ChosenFolder& chosen, const KindVisitor& visit) override;

    /// Holds the drive's root open, so that each folder is opened beneath it in one step, and
    /// reads the time zone afresh for the times of the drive's entries. (A folder opened on
    /// its own gives its times in the zone of LocalTimeOf.)
    std::unique_ptr<DriveReader> openDrive(std::string_view root) override;

  private:
    OpenMethod method_;
};

}  // namespace qelm
