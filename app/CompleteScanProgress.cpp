#include "app/CompleteScanProgress.h"

#include <algorithm>
#include <cmath>

#include "engine/TextFormat.h"

namespace qelm {

std::string CompleteScanStatus(const LevelScan::Found& found) {
    return "ディスクを調べています (フォルダ " +
           FormatThousandsOrZero(static_cast<long double>(found.folders)) + " 個、ファイル " +
           FormatThousandsOrZero(static_cast<long double>(found.files)) + " 個)";
}

int CompleteScanPosition(const LevelScan::Found& found, std::int64_t usedBytes, int maximum) {
    // Lengths run ahead of the used space where files are sparse or have several names; a
    // drive that tells no blocks at all leaves only them.
    const long double done = found.blocks > 0 ? found.blocks : found.bytes;
    if (usedBytes <= 0 || !(done > 0)) {
        return 0;
    }
    const long double position = done * maximum / static_cast<long double>(usedBytes);
    return static_cast<int>(std::min<long double>(std::floor(position), maximum));
}

}  // namespace qelm
