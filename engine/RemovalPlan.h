#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "engine/KeptScan.h"
#include "engine/ScanState.h"
#include "platform/TreeRemover.h"

namespace qelm {

/// What removes the folder records `folderRecords` and the file records `fileRecords` of
/// `scan` with everything the scan recorded in those folders: one target for each folder that
/// holds some of them, by its record order, with their names as they are on the disk. A
/// folder or file chosen together with a folder above it is removed once, as part of that
/// folder. The drive's root, folders on which something is mounted (an empty location) and
/// folders whose identity the scan did not see are never removed: they are left out, and so
/// are those inside a chosen folder, which then stays; their records go to `refused` where
/// given, by record order.
std::vector<RemovalTarget> RemovalPlanOf(const ScanResult& scan,
                                         const std::vector<std::size_t>& folderRecords,
                                         const std::vector<std::size_t>& fileRecords,
                                         std::vector<std::size_t>* refused = nullptr);

/// What a scan reads again after `plan` was carried out on the drive whose root is `root`,
/// wholly or in part: the folders it names with everything below them (what is left of them),
/// the folders that held what it names, and their parents, whose entries of them changed.
ReadAgain ReadAgainAfter(std::string_view root, const std::vector<RemovalTarget>& plan);

}  // namespace qelm
