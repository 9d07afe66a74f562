/*
 * Rewrites a path one UTF-8 character at a time, either copying its bytes or writing an escape.
 * Characters that turn or hide text are tested first, then printable ones, then the controls with
 * short escapes; the rest goes out byte by byte in hex. Whether tag characters are escaped is
 * settled ahead for each name between slashes.
 */
#include "viewlogic/VisiblePath.h"

#include <cstdio>

#include "platform/ShiftJis.h"

namespace qelm {

namespace {

void AppendHexEscape(std::string& out, unsigned char byte) {
    static constexpr char Digits[] = "0123456789ABCDEF";
    out += "\\x";
    out += Digits[byte >> 4];
    out += Digits[byte & 0x0F];
}

void AppendCodeEscape(std::string& out, char32_t code) {
    char escape[16];
    std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(code));
    out += escape;
}

bool IsControl(char32_t code) {
    return code < 0x20 || (code >= 0x7F && code <= 0x9F);
}

bool IsTag(char32_t code) {
    return code >= 0xE0000 && code <= 0xE007F;
}

// Whether `name`, up to the next "/", is made of tag characters alone.
bool TagsAlone(std::string_view name) {
    const std::string_view shown = name.substr(0, name.find('/'));
    for (std::size_t i = 0; i < shown.size();) {
        const Utf8Char c = FirstUtf8Char(shown.substr(i));
        if (c.length == 0 || !IsTag(c.code)) {
            return false;
        }
        i += c.length;
    }
    // An empty name, as between two slashes, passes the loop untested and holds no tags.
    return !shown.empty();
}

}  // namespace

bool TurnsOrHidesText(char32_t code) {
    const bool direction = code == 0x061C || code == 0x200E || code == 0x200F ||
                           (code >= 0x202A && code <= 0x202E) || (code >= 0x2066 && code <= 0x2069);
    const bool noWidth = (code >= 0x200B && code <= 0x200D) || code == 0x2060 || code == 0xFEFF;
    return direction || noWidth;
}

std::string VisiblePath(std::string_view path) {
    std::string visible;
    visible.reserve(path.size());
    bool tagsAlone = TagsAlone(path);  // of the name being written
    for (std::size_t i = 0; i < path.size();) {
        const Utf8Char c = FirstUtf8Char(path.substr(i));
        // An undecodable byte counts as one, so the loop moves on and decoding resumes at the next
        // byte.
        const std::size_t length = c.length == 0 ? 1 : c.length;
        if (c.length != 0 && (TurnsOrHidesText(c.code) || (tagsAlone && IsTag(c.code)))) {
            AppendCodeEscape(visible, c.code);
        } else if (c.length != 0 && !IsControl(c.code)) {
            visible += path.substr(i, length);
        } else if (c.code == '\t' || c.code == '\n' || c.code == '\r') {
            visible += c.code == '\t' ? "\\t" : c.code == '\n' ? "\\n" : "\\r";
        } else {
            // U+0085 is stored as two bytes and comes out as "\xC2\x85".
            for (std::size_t b = i; b < i + length; ++b) {
                AppendHexEscape(visible, static_cast<unsigned char>(path[b]));
            }
        }
        i += length;
        // The index is already past the slash here, so the test covers the name that follows.
        if (c.length != 0 && c.code == '/') {
            tagsAlone = TagsAlone(path.substr(i));
        }
    }
    return visible;
}

}  // namespace qelm
