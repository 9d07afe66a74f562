#include "viewlogic/VisiblePath.h"

#include "platform/ShiftJis.h"

namespace qelm {

namespace {

void AppendHexEscape(std::string& out, unsigned char byte) {
    static constexpr char Digits[] = "0123456789ABCDEF";
    out += "\\x";
    out += Digits[byte >> 4];
    out += Digits[byte & 0x0F];
}

bool IsControl(char32_t code) {
    return code < 0x20 || (code >= 0x7F && code <= 0x9F);
}

}  // namespace

std::string VisiblePath(std::string_view path) {
    std::string visible;
    visible.reserve(path.size());
    for (std::size_t i = 0; i < path.size();) {
        const Utf8Char c = FirstUtf8Char(path.substr(i));
        const std::size_t length = c.length == 0 ? 1 : c.length;
        if (c.length != 0 && !IsControl(c.code)) {
            visible += path.substr(i, length);
        } else if (c.code == '\t' || c.code == '\n' || c.code == '\r') {
            visible += c.code == '\t' ? "\\t" : c.code == '\n' ? "\\n" : "\\r";
        } else {
            for (std::size_t b = i; b < i + length; ++b) {
                AppendHexEscape(visible, static_cast<unsigned char>(path[b]));
            }
        }
        i += length;
    }
    return visible;
}

}  // namespace qelm
