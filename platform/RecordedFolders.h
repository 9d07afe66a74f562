#pragma once

#include <string>
#include <string_view>

#include "platform/Descriptor.h"
#include "platform/FileSystem.h"
#include "platform/OpenBeneath.h"

namespace qelm {

/// The folders of a drive that a scan recorded, opened to act in them: the drive's root held
/// open, each folder opened beneath it by its location as the scan opens folders (no link
/// followed, no mount crossed) and checked to be the folder the scan recorded.
class RecordedFolders {
  public:
    /// Opens the root of the drive at `root`; where it cannot, error() tells why.
    explicit RecordedFolders(std::string_view root);

    bool valid() const { return rootFd_.valid(); }
    int error() const { return error_; }
    const MountOf& mount() const { return mount_; }

    /// How an opening went.
    enum class Found { Open, Changed, Failed };

    /// Opens the folder at `location` (the root or a location beneath it) and checks that it is
    /// the folder `identity` on the drive's mount (unknown for the root: not checked). Changed
    /// when it is another folder now, Failed with `error` set when it cannot be opened.
    Descriptor open(std::string_view location, const FolderIdentity& identity, Found& found,
                    int& error) const;

    /// Whether the open folder `fd` lies on the drive's mount and is the folder `identity`;
    /// false with `error` set when it cannot be looked at, with `error` 0 when it is not.
    bool isRecorded(int fd, const FolderIdentity& identity, int& error) const;

  private:
    std::string root_;
    Descriptor rootFd_;
    MountOf mount_;
    int error_ = 0;
};

}  // namespace qelm
