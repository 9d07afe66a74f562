#pragma once

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/LocalTime.h"
#include "platform/Trash.h"

namespace qelm {

/// Where LinuxTrash finds the trash cans and what it writes in them.
struct TrashSettings {
    /// The home trash (absolute). The folders above it are the user's own and are followed as
    /// they stand, links too; nothing from the trash folder on is.
    std::string homeTrash;
    /// The file system of the home trash; none: that of the home trash, or of the nearest
    /// folder above it that exists, asked at each move.
    std::optional<dev_t> homeDevice;
    uid_t user = 0;  // whose trash cans
    /// The mount point of the mount that holds an absolute path.
    std::function<std::string(std::string_view path)> mountTop;
    /// The local time now, the time a record gives for a move.
    std::function<LocalTime()> now;
};

/// The settings of this process: the home trash $XDG_DATA_HOME/Trash ($HOME/.local/share/Trash
/// where that is unset or not absolute), the effective user, the kernel's mount table and the
/// local clock.
TrashSettings TrashSettingsOfThisProcess();

/// The freedesktop.org trash (its version 1.0) on Linux. An entry on the home trash's file
/// system goes to the home trash; any other to its mount's top folder: $topdir/.Trash/$uid where
/// $topdir/.Trash is a sticky folder, not a link, else $topdir/.Trash-$uid, made with mode 0700.
/// A trash folder that is a link, another user's, or (.Trash-$uid) open to others is refused.
/// Every folder is opened relative to one held open, and no link is followed from the trash
/// folder on, nor in what a move, a measure or an emptying meets.
class LinuxTrash : public Trash {
  public:
    explicit LinuxTrash(TrashSettings settings = TrashSettingsOfThisProcess());

    /// Takes the record's name first (info/NAME.trashinfo made with O_EXCL, "NAME.2", ... while
    /// taken), then renames the entry to files/NAME; a rename that fails takes the record back.
    TrashResult moveToTrash(int parentFd, std::string_view parentPath,
                            std::string_view name) const override;
    std::vector<TrashPlace> trashesOn(std::string_view drive) const override;
    /// A folder on another file system (a mount inside the trash) is not entered.
    TrashSize sizeOf(const TrashPlace& trash) const override;
    /// A folder on another file system (a mount inside the trash) is listed, not entered.
    std::vector<TrashFailure> empty(const TrashPlace& trash) const override;

  private:
    TrashSettings settings_;
};

}  // namespace qelm
