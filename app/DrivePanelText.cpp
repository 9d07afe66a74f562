/*
 * Formats byte counts for the drive panel: both public functions pass the count through one shared
 * helper and add their own wording and unit.
 */
#include "app/DrivePanelText.h"

#include "engine/TextFormat.h"

namespace qelm {

namespace {

std::string AmountText(std::int64_t bytes) {
    // The "#,##" pattern writes nothing for zero.
    return bytes == 0 ? "0" : FormatThousands(static_cast<long double>(bytes));
}

}  // namespace

std::string ByteAmountText(std::int64_t bytes) {
    return AmountText(bytes) + " ﾊﾞｲﾄ";
}

std::string ReservedSpaceText(std::int64_t bytes) {
    return "管理者用の予約領域: " + AmountText(bytes) + " バイト";
}

}  // namespace qelm
