#pragma once

// Names of every kind in the program's order: by the bytes of their code page 932 forms, and
// by their own bytes where those forms are equal. Byte order of the UTF-8 texts would give
// another order almost everywhere here.

#include <string>
#include <vector>

namespace qelm::testing {

/// Each name with its code page 932 form written out by hand, in ascending order.
struct OrderedName {
    std::string text;
    std::string shiftJis;
};

inline const std::vector<OrderedName> NamesInOrder = {
    {"", ""},
    {"!", "!"},
    {"A", "A"},
    {"AB", "AB"},
    {"A\\B", "A\\B"},
    {"A_B", "A_B"},
    {"\\", "\\"},
    {"\xc2\xa5", "\\"},           // ¥, written as a backslash: equal form, own bytes decide
    {"caf?", "caf?"},             // ASCII
    {"caf\xc3\xa9", "caf?"},      // café: é is not in code page 932
    {"cafe", "cafe"},             // after café, whose "?" is 0x3F
    {"x\xc3\xa9", "x?"},          // xé
    {"x\xf0\x9f\x98\x80", "x?"},  // x😀
    {"x\xff", "x?"},              // invalid UTF-8
    {"~", "~"},
    {"\xe2\x80\xbe", "~"},  // ‾, written as a tilde
    {"ＡＢＣ", "\x82\x60\x82\x61\x82\x62"},
    {"コーヒー", "\x83\x52\x81\x5b\x83\x71\x81\x5b"},
    {"コンピュータ", "\x83\x52\x83\x93\x83\x73\x83\x85\x81\x5b\x83\x5e"},
    {"亜", "\x88\x9f"},
    {"書類", "\x8f\x91\x97\xde"},
    {"報告", "\x95\xf1\x8d\x90"},
    {"腕", "\x98\x72"},
    {"ｶﾀｶﾅ", "\xb6\xc0\xb6\xc5"},
    {"熙", "\xea\xa4"},
    {"\xee\x80\x80", "\xf0\x40"},  // U+E000, first of the user-defined area
    {"\xee\x9d\x97", "\xf9\xfc"},  // U+E757, its last
    {"髙", "\xfb\xfc"},
};

}  // namespace qelm::testing
