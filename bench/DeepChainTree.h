#pragma once

#include <cstddef>
#include <string>

namespace qelm::bench {

/// A drive that holds one chain of folders far deeper than any path the system takes in one
/// call, beside a wide tree: a folder "Chain" with `depth` folders one in the other (a file in
/// every tenth), and a folder "Wide" of 100 folders of 100 folders of 10 files each. Built name
/// by name through descriptors in a temporary folder (in `base`, or the system's), and removed
/// so again.
class DeepChainTree {
  public:
    explicit DeepChainTree(std::size_t depth, const std::string& base = "");
    ~DeepChainTree();
    DeepChainTree(const DeepChainTree&) = delete;
    DeepChainTree& operator=(const DeepChainTree&) = delete;

    const std::string& root() const { return root_; }
    std::size_t folders() const { return folders_; }
    std::size_t files() const { return files_; }

  private:
    std::string root_;
    std::size_t folders_ = 0;
    std::size_t files_ = 0;
};

/// Removes everything in the folder `fd`, however deep, and closes it: each subfolder's files
/// are removed and its own subfolders moved up into `fd` before it goes, so that nothing is
/// ever opened by a long path and nothing recurses.
void RemoveFolderContents(int fd);

}  // namespace qelm::bench
