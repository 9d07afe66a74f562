#pragma once

#include <initializer_list>

#include "engine/StringTable.h"

namespace qelm::testing {

/// A string table holding `texts` in order.
inline StringTable StringTableOf(std::initializer_list<const char*> texts) {
    StringTable table;
    for (const char* text : texts) {
        table.append(text);
    }
    return table;
}

}  // namespace qelm::testing
