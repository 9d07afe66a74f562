#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/ScanComparison.h"
#include "viewlogic/LayoutStop.h"
#include "viewlogic/TreemapLayout.h"

namespace qelm {

/// The map of the change below the folder entry `entry` of `comparison`: node 0 is that entry,
/// and every node's id is a comparison entry, sized by the larger of its bytes then and now, so
/// that what shrank or is gone keeps the room it had; each folder's children largest first,
/// equal sizes in the comparison's order. Once `stop` is to end, returns what it has: every folder
/// either with all its children or with none.
MapTree BuildChangeMapTree(const ScanComparison& comparison, std::size_t entry,
                           LayoutStop stop = {});

/// The bytes a comparison entry's tile stands for: the larger of its bytes then and now.
std::uint64_t ChangeTileBytes(const ScanComparison& comparison, std::size_t entry);

}  // namespace qelm
