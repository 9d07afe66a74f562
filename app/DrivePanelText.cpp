/*
 * Joins a byte count, grouped in thousands, with its unit: half-width for the amounts, full-width
 * for the tip.
 */
#include "app/DrivePanelText.h"

#include "engine/TextFormat.h"

namespace qelm {

std::string ByteAmountText(std::int64_t bytes) {
    return FormatThousandsOrZero(static_cast<long double>(bytes)) + " ﾊﾞｲﾄ";
}

std::string ReservedSpaceText(std::int64_t bytes) {
    return "管理者用の予約領域: " + FormatThousandsOrZero(static_cast<long double>(bytes)) +
           " バイト";
}

}  // namespace qelm
