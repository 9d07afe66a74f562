#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/Trash.h"
#include "platform/TreeRemover.h"

namespace qelm {

/// What a move to the trash did.
struct TrashMoveReport {
    /// The files and folders moved (each folder counted once, with what it holds), and what
    /// could not be moved with its reason.
    RemovalReport report;
    /// What no trash could take (see TrashResult::noTrash), as a plan to delete it instead.
    std::vector<RemovalTarget> withoutTrash;
    /// The trash folders that the items went to, each once.
    std::vector<std::string> trashFolders;
};

/// Moves the files and folders that `targets` name (their contents go with them) to the user's
/// trash `trash`, on the drive whose root folder is `root`: each target's folder opened
/// beneath the root and checked to be the folder recorded, each entry renamed into the trash of
/// its own file system, never copied. An entry gone since the scan is simply gone; a failure on
/// one is listed and the rest goes on; `progress` counts and stops it as a removal's.
TrashMoveReport MoveRecordedToTrash(std::string_view root,
                                    const std::vector<RemovalTarget>& targets, const Trash& trash,
                                    RemovalProgress& progress);

}  // namespace qelm
