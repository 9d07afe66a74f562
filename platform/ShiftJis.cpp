#include "platform/ShiftJis.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace qelm {

namespace {

/// One iconv conversion descriptor, opened once per thread and direction.
class Converter {
  public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {
        if (cd_ == reinterpret_cast<iconv_t>(-1)) {
            throw std::runtime_error(std::string("iconv cannot convert from ") + from + " to " +
                                     to);
        }
    }
    ~Converter() { iconv_close(cd_); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    /// Appends the conversion of `in` to `out`. Where iconv stops at bytes it cannot convert,
    /// `skip(rest)` tells how many bytes one "?" stands for.
    template <typename Skip>
    void append(std::string& out, std::string_view in, Skip skip) {
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        char* inPtr = const_cast<char*>(in.data());
        std::size_t inLeft = in.size();
        std::size_t used = out.size();
        out.resize(used + in.size() * 3 + 4);
        while (inLeft > 0) {
            char* outPtr = out.data() + used;
            std::size_t outLeft = out.size() - used;
            const std::size_t result = iconv(cd_, &inPtr, &inLeft, &outPtr, &outLeft);
            used = static_cast<std::size_t>(outPtr - out.data());
            if (result != static_cast<std::size_t>(-1)) {
                break;
            }
            if (errno == E2BIG) {
                out.resize(out.size() * 2);
                continue;
            }
            // EILSEQ or EINVAL (a character cut off at the end): replace and go on.
            if (used == out.size()) {
                out.resize(out.size() * 2);
            }
            out[used++] = '?';
            const std::size_t n = skip(std::string_view(inPtr, inLeft));
            inPtr += n;
            inLeft -= n;
            iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        }
        out.resize(used);
    }

  private:
    iconv_t cd_;
};

Converter& ToShiftJis() {
    thread_local Converter converter("CP932", "UTF-8");
    return converter;
}

Converter& FromShiftJis() {
    thread_local Converter converter("UTF-8", "CP932");
    return converter;
}

bool IsContinuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

/// The UTF-8 bytes of code point `code` of the Basic Multilingual Plane, not ASCII.
std::string Utf8Of(char32_t code) {
    std::string text;
    if (code < 0x800) {
        text += static_cast<char>(0xC0 | code >> 6);
    } else {
        text += static_cast<char>(0xE0 | code >> 12);
        text += static_cast<char>(0x80 | (code >> 6 & 0x3F));
    }
    text += static_cast<char>(0x80 | (code & 0x3F));
    return text;
}

/// glibc's code page 932 form of every character of the Basic Multilingual Plane, asked of
/// iconv once for each, so that converting a text needs no call of iconv (which costs far
/// more than the table). The characters beyond the plane are left to iconv.
class BmpTable {
  public:
    BmpTable() : entries_(0x10000, Unmapped) {
        Converter converter("CP932", "UTF-8");
        std::string form;
        for (char32_t code = 0x80; code < 0x10000; ++code) {
            if (code >= 0xD800 && code <= 0xDFFF) {
                continue;
            }
            form.clear();
            bool unmapped = false;
            converter.append(form, Utf8Of(code), [&](std::string_view rest) {
                unmapped = true;
                return rest.size();
            });
            // glibc writes at most two bytes for a character that it holds.
            if (!unmapped && form.size() <= 2) {
                std::uint32_t bytes = 0;
                for (const char c : form) {
                    bytes = bytes << 8 | static_cast<unsigned char>(c);
                }
                entries_[code] = static_cast<std::uint32_t>(form.size()) << 16 | bytes;
            }
        }
    }

    /// Writes the form of `code` (of the plane, not ASCII) at `to`, "?" where code page 932 has
    /// none, and returns the end of what it wrote.
    char* write(char* to, char32_t code) const {
        const std::uint32_t entry = entries_[code];
        switch (entry >> 16) {
            case 2:
                *to++ = static_cast<char>(entry >> 8 & 0xFF);
                [[fallthrough]];
            case 1:
                *to++ = static_cast<char>(entry & 0xFF);
                return to;
            case 0:
                return to;
            default:
                *to++ = '?';
                return to;
        }
    }

    /// Whether code page 932 holds `code` (of the plane, not ASCII) as no bytes at all.
    bool writesNothing(char32_t code) const { return entries_[code] >> 16 == 0; }

  private:
    static constexpr std::uint32_t Unmapped = 0xFFFF0000U;
    std::vector<std::uint32_t> entries_;  // byte count << 16 | bytes; Unmapped for none
};

const BmpTable& ShiftJisTable() {
    static const BmpTable table;
    return table;
}

/// The number of bytes below 0x80 at the start of `text`.
std::size_t AsciiPrefix(std::string_view text) {
    std::size_t n = 0;
    while (n < text.size() && static_cast<unsigned char>(text[n]) < 0x80) {
        ++n;
    }
    return n;
}

bool IsLeadByte(unsigned char c) {
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

}  // namespace

Utf8Char FirstUtf8Char(std::string_view text) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    std::uint32_t min = 0;
    std::uint32_t code = 0;
    if (lead < 0x80) {
        return {1, lead};
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, min = 0x80, code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, min = 0x800, code = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, min = 0x10000, code = lead & 0x07;
    } else {
        return {};
    }
    if (text.size() < length) {
        return {};
    }
    for (std::size_t i = 1; i < length; ++i) {
        if (!IsContinuation(byte(i))) {
            return {};
        }
        code = code << 6 | (byte(i) & 0x3F);
    }
    const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
    if (code < min || code > 0x10FFFF || surrogate) {
        return {};
    }
    return {length, code};
}

bool IsAscii(std::string_view text) {
    return AsciiPrefix(text) == text.size();
}

void AppendShiftJis(std::string& out, std::string_view utf8) {
    // Code page 932 holds ASCII unchanged, and most names and most of a line are ASCII.
    const std::size_t ascii = AsciiPrefix(utf8);
    out += utf8.substr(0, ascii);
    if (ascii == utf8.size()) {
        return;
    }
    // No form is longer than its UTF-8 text: a character of two or more bytes becomes at most
    // two, a stray byte one "?".
    const BmpTable& table = ShiftJisTable();
    std::size_t used = out.size();
    out.resize(used + utf8.size() - ascii);
    for (std::size_t i = ascii; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        if (lead < 0x80) {
            out[used++] = static_cast<char>(lead);
            ++i;
            continue;
        }
        const Utf8Char c = FirstUtf8Char(utf8.substr(i));
        if (c.length == 0) {
            out[used++] = '?';
            ++i;
            continue;
        }
        if (c.code < 0x10000) {
            used = static_cast<std::size_t>(table.write(out.data() + used, c.code) - out.data());
        } else {
            // Beyond the plane iconv decides: glibc writes nothing for the tag characters.
            std::string beyond;
            ToShiftJis().append(beyond, utf8.substr(i, c.length),
                                [](std::string_view rest) { return rest.size(); });
            out.replace(used, beyond.size(), beyond);
            used += beyond.size();
        }
        i += c.length;
    }
    out.resize(used);
}

bool HasEmptyShiftJisForm(std::string_view utf8) {
    for (std::size_t i = 0; i < utf8.size();) {
        const Utf8Char c = FirstUtf8Char(utf8.substr(i));
        if (c.length == 0 || c.code < 0x80) {
            return false;  // "?" for a stray byte; ASCII as it is
        }
        if (c.code < 0x10000) {
            if (!ShiftJisTable().writesNothing(c.code)) {
                return false;
            }
        } else {
            std::string beyond;
            ToShiftJis().append(beyond, utf8.substr(i, c.length),
                                [](std::string_view rest) { return rest.size(); });
            if (!beyond.empty()) {
                return false;
            }
        }
        i += c.length;
    }
    return true;
}

std::string Utf8ToShiftJis(std::string_view utf8) {
    std::string out;
    AppendShiftJis(out, utf8);
    return out;
}

std::string_view ShiftJisSortForm(std::string_view text, std::string& storage) {
    if (IsAscii(text)) {
        return text;
    }
    storage.clear();
    AppendShiftJis(storage, text);
    return storage;
}

int CompareShiftJisOrder(std::string_view formA, std::string_view textA, std::string_view formB,
                         std::string_view textB) {
    // string_view compares as char_traits<char>, whose compare is memcmp: unsigned bytes.
    if (const int c = formA.compare(formB); c != 0) {
        return c;
    }
    // Equal ASCII forms are the texts themselves.
    return formA.data() == textA.data() && formB.data() == textB.data() ? 0 : textA.compare(textB);
}

std::string ShiftJisToUtf8(std::string_view shiftJis) {
    std::string out;
    FromShiftJis().append(out, shiftJis, [](std::string_view) { return std::size_t{1}; });
    return out;
}

std::string ShiftJisPrefix(std::string_view utf8, std::size_t bytes) {
    const std::string shiftJis = Utf8ToShiftJis(utf8);
    const std::size_t limit = std::min(bytes, shiftJis.size());
    std::size_t end = 0;
    while (end < limit) {
        const std::size_t width = IsLeadByte(static_cast<unsigned char>(shiftJis[end])) ? 2 : 1;
        if (end + width > limit) {
            break;
        }
        end += width;
    }
    return ShiftJisToUtf8(std::string_view(shiftJis).substr(0, end));
}

}  // namespace qelm
