/*
 * Turns the byte totals of a folder table into pie slices in whole kilobytes. Each slice is taken
 * off the drive's total, so folders too small for one end up in the remainder.
 */
#include "viewlogic/CapacityPie.h"

#include <cmath>
#include <limits>

#include "engine/TextFormat.h"
#include "platform/ShiftJis.h"

namespace qelm {

std::int64_t WholeKilobytes(std::string_view byteCount) {
    const long double bytes = std::trunc(StrToFloat(byteCount));
    constexpr long double largest =
        static_cast<long double>(std::numeric_limits<std::int64_t>::max());
    // Casting a value beyond 64 bits would be undefined, so such totals are clamped first.
    if (bytes >= largest) {
        return std::numeric_limits<std::int64_t>::max() / 1024;
    }
    if (bytes <= -largest) {
        return std::numeric_limits<std::int64_t>::min() / 1024;
    }
    return static_cast<std::int64_t>(bytes) / 1024;
}

std::vector<CapacitySlice> CapacitySlices(const FolderTable& folders, std::int32_t threshold,
                                          const std::array<std::uint32_t, 11>& colours) {
    std::vector<CapacitySlice> slices;
    if (folders.recordCount() == 0) {
        return slices;
    }
    std::int64_t total = WholeKilobytes(folders.field(0, FolderField::ByteCount));
    // Dividing first drops the remainder: 250 kilobytes at threshold 10 give 2 * 10 = 20, not 25.
    const std::int64_t limit = total / 100 * threshold;
    std::size_t colour = 0;
    // The loop stops at the first deeper folder, so the top-level records must directly follow
    // record 0.
    for (std::size_t r = 1; r < folders.recordCount() && folders.level(r) == 0; ++r) {
        const std::int64_t size = WholeKilobytes(folders.field(r, FolderField::ByteCount));
        if (size < limit) {
            continue;
        }
        slices.push_back({size, ShiftJisPrefix(folders.folderName(r), 8), colours[colour]});
        total -= size;
        colour = (colour + 1) % colours.size();
    }
    if (total > 0) {
        slices.push_back({total, "その他", OtherSliceColour});
    }
    return slices;
}

}  // namespace qelm
