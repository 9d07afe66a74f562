#include "app/DrivePanelText.h"

#include "engine/TextFormat.h"

namespace qelm {

std::string ByteAmountText(std::int64_t bytes) {
    // The "#,##" pattern writes nothing for zero.
    const std::string amount = bytes == 0 ? "0" : FormatThousands(static_cast<long double>(bytes));
    return amount + " ﾊﾞｲﾄ";
}

}  // namespace qelm
