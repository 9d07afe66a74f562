/*
 * Turns a chosen sort item and ticked attribute boxes into the numbers a scan uses.
 */
#include "engine/ScanOptions.h"

namespace qelm {

std::int32_t SortColumnOfItem(int index) {
    return index >= 0 && static_cast<std::size_t>(index) < SortOrders.size()
               ? SortOrders[static_cast<std::size_t>(index)].sortColumn
               : 0;
}

std::int32_t AttributeMaskOf(const std::array<bool, AttributeBoxes.size()>& ticked) {
    std::int32_t mask = 0;
    for (std::size_t i = 0; i < AttributeBoxes.size(); ++i) {
        // First and third boxes ticked: 32 + 2 = 34.
        mask += ticked[i] ? AttributeBoxes[i].bit : 0;
    }
    return mask;
}

}  // namespace qelm
