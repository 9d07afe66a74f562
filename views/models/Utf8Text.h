#pragma once

#include <QString>
#include <string_view>

namespace qelm {

/// The text of the UTF-8 bytes `text`, as the tables and the rows copied out of them hold it.
inline QString Utf8Text(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace qelm
