#pragma once

#include <QColor>
#include <QSize>
#include <QString>
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "engine/ScanComparison.h"
#include "views/widgets/TreemapPicture.h"

// The treemap of a comparison of two scans: tiles sized by the larger of the bytes then and now,
// red where they grew, green where they shrank, deeper the larger the change is against the
// tile's bytes.

namespace qelm {

/// The shade of a tile whose entry is in `state`, gained `change` bytes (less than 0: lost) and
/// held `then` and `now` bytes: red for growth and green for shrinking, from pale for a change
/// small against the larger of `then` and `now` to deep for an entry all new or all gone; grey
/// where nothing changed, and grey with lines across where the change is not known.
TileShade ChangeShade(ChangeState state, std::int64_t change, long double then, long double now);

/// The colours the legend names, in its order: growth and shrinking at their deepest and at
/// their palest, no change, and not known.
struct ChangeLegendShades {
    static TileShade DeepGrowth();
    static TileShade PaleGrowth();
    static TileShade DeepShrinking();
    static TileShade PaleShrinking();
    static TileShade Unchanged();
    static TileShade Unknown();
};

/// The map of the change below the folder entry `entry` of `comparison` in an image of `size`,
/// named on the tiles with the entries' names and their changes. The picture's root is `entry`
/// and its nodes' ids are comparison entries. Runs on any thread; ends early, with a picture
/// that counts for nothing, once `stop` is set.
TreemapPicture DrawChangeMap(const ScanComparison& comparison, std::size_t entry, QSize size,
                             const std::atomic<bool>* stop = nullptr);

/// The path of a comparison entry as the tree window writes it, from the scan now where it has
/// the entry, else from the scan then.
QString ChangeEntryPath(const ScanComparison& comparison, std::size_t entry);

/// What a tile's tip tells of a comparison entry: its path, its bytes then and now, its change
/// and its state, one to a line.
QString ChangeTileTip(const ScanComparison& comparison, std::size_t entry);

}  // namespace qelm
