#pragma once

#include <memory>
#include <string>

#include "platform/FileSystem.h"
#include "platform/ZoneRules.h"
#include "scanfile/SavedScan.h"

namespace qelm {

/// A saved scan seen as a drive: its folders list what the scan found in them, so that a scan
/// of it gives the tables the saved scan was made from. Folders are found by the identity their
/// parent's listing gives them; nothing touches the disk. Locations are the paths the folders
/// had where the scan was made. Safe to list from several threads at once.
class SavedScanFileSystem : public FileSystem {
  public:
    /// Lists `scan`, whose times are shown as local times in `zone`.
    SavedScanFileSystem(std::shared_ptr<const SavedScan> scan,
                        std::shared_ptr<const ZoneRules> zone);

    /// Where the drive's root folder is: the saved root's path.
    const std::string& rootLocation() const { return root_; }

    std::unique_ptr<OpenFolder> openFolder(const FolderPlace& place) override;

  private:
    std::shared_ptr<const SavedScan> scan_;
    std::shared_ptr<const ZoneRules> zone_;
    std::string root_;
};

}  // namespace qelm
