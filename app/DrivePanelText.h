#pragma once

#include <cstdint>
#include <string>

namespace qelm {

/// A byte amount of the drive panel: the amount with thousands separators and " ﾊﾞｲﾄ", as in
/// "1,234,567 ﾊﾞｲﾄ"; zero is "0 ﾊﾞｲﾄ".
std::string ByteAmountText(std::int64_t bytes);

}  // namespace qelm
