#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Descriptor.h"

namespace qelm {

/// A folder that this user alone may change, held open: the folders `names` below the folder
/// `base`, one in the other, each made where it is missing (mode 0700) and opened without
/// following a link. `base` itself is made where missing and may be reached through links.
/// Whatever stands in it was put there by this user, so that a file written there by its path
/// cannot be one another user planted.
class PrivateFolder {
  public:
    /// Makes and opens the folders. Raises "フォルダ %s を作れません" with the path and the
    /// system's reason where one cannot be made or opened, and "フォルダ %s は自分だけのフォルダ
    /// ではありません" where one of `names` is a link, not a folder, another user's, or one others
    /// may write into.
    PrivateFolder(const std::string& base, const std::vector<std::string>& names);

    /// The folders as above where they all exist already; none where one is missing or is not
    /// this user's alone. Makes nothing.
    static std::optional<PrivateFolder> Existing(const std::string& base,
                                                 const std::vector<std::string>& names);

    /// The folder's path: `base` and the names, joined by "/".
    const std::string& path() const { return path_; }

    /// The names of the regular files of this user in the folder, in byte order.
    std::vector<std::string> ownFiles() const;

    /// Whether `name` (one name, no "/") is free for a file of this user: nothing stands there,
    /// or a regular file of this user's with no other name.
    bool freeForOwnFile(std::string_view name) const;

    /// Removes the file `name` where it is a regular file of this user's; raises "ﾌｧｲﾙ %s を削除
    /// できません" with its path and the system's reason where the system refuses.
    void removeOwnFile(std::string_view name) const;

  private:
    PrivateFolder(const std::string& base, const std::vector<std::string>& names, bool make);

    Descriptor folder_;
    std::string path_;
};

}  // namespace qelm
