#pragma once

#include <cstdint>
#include <string>

namespace qelm::bench {

/// What the floor walk found below its root: its folders, the other entries and the sum of
/// their lengths.
struct FloorCounts {
    std::uint64_t folders = 0;
    std::uint64_t entries = 0;
    std::uint64_t bytes = 0;
};

/// The least a scan of the tree at `root` can cost, the floor every scan figure is measured
/// against: `threads` threads share a stack of open folder descriptors; each takes a folder,
/// reads its entries with getdents64 into a buffer of its own, looks at each with statx (the
/// details the scan asks for), opens each subfolder on the root's device in it, no link
/// followed, and pushes it; nothing is kept but the counts.
FloorCounts FloorWalk(const std::string& root, unsigned threads);

}  // namespace qelm::bench
