#pragma once

#include <cstddef>

#include "engine/FolderTreeSink.h"
#include "engine/ScanState.h"

namespace qelm::bench {

/// The shape of a scan made without a disk: `topFolders` folders in the root, each with
/// `middleFolders` subfolders, each with `leafFolders` subfolders that hold `filesPerLeaf`
/// files each, and a few files in every folder above the leaves.
struct ScanShape {
    std::size_t topFolders = 3;
    std::size_t middleFolders = 100;
    std::size_t leafFolders = 1000;
    std::size_t filesPerLeaf = 10;
};

/// Fills `state`'s tables and `tree` as a completed, rolled-up scan of drive c: of `shape`
/// would: names of mixed length, sizes from a few bytes to gigabytes (most small, as on a real
/// drive), dates over thirty years and some forty extensions.
void BuildSyntheticScan(ScanState& state, FolderTreeSink& tree, const ScanShape& shape);

}  // namespace qelm::bench
