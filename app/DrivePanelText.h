#pragma once

#include <cstdint>
#include <string>

namespace qelm {

/// A byte amount of the drive panel: the amount with thousands separators and " ﾊﾞｲﾄ", as in
/// "1,234,567 ﾊﾞｲﾄ"; zero is "0 ﾊﾞｲﾄ".
std::string ByteAmountText(std::int64_t bytes);

/// The tip that tells how much of a drive is kept for the administrator, neither used nor free
/// to the user, as in "管理者用の予約領域: 12,345,678 バイト".
std::string ReservedSpaceText(std::int64_t bytes);

}  // namespace qelm
