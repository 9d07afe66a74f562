#pragma once

#include <string>

#include "platform/FileSystem.h"
#include "viewlogic/RealPlace.h"

namespace qelm {

/// The address that "フォルダーを開く" hands to the desktop for `place`: the path of its folder (a
/// file's folder, or the folder itself) with a trailing "/", so that the desktop's opener takes
/// nothing but a folder there. The folder is first opened beneath the drive's root as the scan
/// opens it (no link followed, no mount crossed) and must still be the folder the scan listed,
/// of the same identity and the same stamp (not one removed and made again under its inode);
/// a folder that was not listed, because a file system is mounted on it, must still be a
/// folder of that name in its parent as the scan saw it. Where it is not, or cannot be opened,
/// a failure with the reason is raised. It asks the file system, so it may take as long as the
/// drive takes to answer.
std::string FolderToOpen(FileSystem& fileSystem, const PlaceOnDisk& place);

}  // namespace qelm
