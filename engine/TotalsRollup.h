#pragma once

#include "engine/FolderTable.h"

namespace qelm {

/// Turns each folder's own counts into the counts of its whole subtree, walking the levels
/// from the deepest up and adding every folder's `FileCount`, `ByteCount` and `FolderCount`
/// into its parent's; the root ends with the drive's totals. Run once after a completed scan.
void SubDirSum(FolderTable& table);

}  // namespace qelm
