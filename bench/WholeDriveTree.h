#pragma once

#include <cstddef>
#include <string>

namespace qelm::bench {

/// One folder of a WholeDriveTree below its root, WholeDriveTree::HugeFolderName, that holds
/// `files` of the tree's files and `folders` of its folders, empty ones, as its children.
struct HugeFolder {
    std::size_t files = 0;
    std::size_t folders = 0;
};

/// A drive like a real one for a scan of every level: folders breadth first with a varied
/// number of subfolders, a few chains forty deep, files of varied names, sizes spread from
/// bytes to gigabytes (sparse, so the tree stays small on the disk) and times spread over 30
/// years, most folders with a few files and some with thousands.
class WholeDriveTree {
  public:
    /// The name of the huge folder (see HugeFolder).
    static constexpr const char* HugeFolderName = "huge_folder";

    /// Builds the tree in `folder`, kept at the end, unless `folder` exists already, when it is
    /// taken as such a tree; an empty `folder` is a new temporary one, removed at the end.
    WholeDriveTree(std::size_t folders, std::size_t files, std::string folder = {},
                   HugeFolder huge = {});
    ~WholeDriveTree();
    WholeDriveTree(const WholeDriveTree&) = delete;
    WholeDriveTree& operator=(const WholeDriveTree&) = delete;

    const std::string& root() const { return root_; }

  private:
    std::string root_;
    bool made_ = false;
};

}  // namespace qelm::bench
