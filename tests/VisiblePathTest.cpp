#include "viewlogic/VisiblePath.h"

#include <gtest/gtest.h>

#include <string>

namespace qelm {
namespace {

TEST(VisiblePath, WritesControlCharactersAndStrayBytesAsEscapesAndKeepsTheRest) {
    const struct {
        std::string path;
        std::string visible;
    } cases[] = {
        {"/home/u/Old Letters", "/home/u/Old Letters"},
        {"/tmp/日本語/ｶﾅ ü\xc2\xa0x", "/tmp/日本語/ｶﾅ ü\xc2\xa0x"},
        {"/tmp/a\\b; $(c) 'd'", "/tmp/a\\b; $(c) 'd'"},
        {"/tmp/a\nrm -rf ~\n", "/tmp/a\\nrm -rf ~\\n"},
        {"\t\r", "\\t\\r"},
        {"/tmp/\x1b[2J\x07", "/tmp/\\x1B[2J\\x07"},
        {std::string("a\0b", 3), "a\\x00b"},
        {"\x7f", "\\x7F"},
        {"/tmp/\xc2\x9b"
         "31m",
         "/tmp/\\xC2\\x9B31m"},  // U+009B, a terminal's CSI
        {"/tmp/caf\xe9", "/tmp/caf\\xE9"},
        {"/tmp/\xe6\x97", "/tmp/\\xE6\\x97"},           // a character cut short
        {"/tmp/\xed\xa0\x80", "/tmp/\\xED\\xA0\\x80"},  // a surrogate is no UTF-8
        // What turns or hides text, and a name of tag characters alone, which shows as
        // nothing; tags in a name that shows something stay.
        {"/tmp/rtl\u202etxt.exe", "/tmp/rtl\\u202etxt.exe"},
        {"/tmp/a\u200bb\u2066", "/tmp/a\\u200bb\\u2066"},
        {"/tmp/\U000E0041\U000E0042/x", "/tmp/\\ue0041\\ue0042/x"},
        {"/tmp/\U000E0041", "/tmp/\\ue0041"},
        {"/tmp/a\U000E0041", "/tmp/a\U000E0041"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(VisiblePath(c.path), c.visible) << c.visible;
    }
}

}  // namespace
}  // namespace qelm
