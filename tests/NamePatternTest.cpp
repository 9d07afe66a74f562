#include "views/tools/NamePattern.h"

#include <gtest/gtest.h>

#include <string>

namespace qelm {
namespace {

struct Case {
    NameMode mode;
    const char* text;  // UTF-8
    std::string name;  // the name's bytes as the tables hold them
    bool matches;
};

const char* ModeName(NameMode mode) {
    return mode == NameMode::Substring ? "substring" : mode == NameMode::Glob ? "glob" : "regex";
}

TEST(NamePattern, EachModeMatchesNamesIgnoringCaseAsTheWindowsShowThem) {
    using enum NameMode;
    const Case cases[] = {
        {Substring, "txt", "README.TXT", true},
        {Substring, "ReadMe", "readme.txt", true},
        {Substring, "me.t", "README.TXT", true},
        {Substring, "readme.txt.", "README.TXT", false},
        {Substring, "abc", "ab", false},
        // Beyond ASCII: case folding, in the text and in the name.
        {Substring, "ÄRGER", "ärger.txt", true},
        {Substring, "straße", "STRASSE", false},  // simple folding: ß is not ss
        {Substring, "ΣΟΦΊΑ", "σοφία.pdf", true},
        // The Kelvin sign folds to k; an ASCII name holds what the sign's text asks for.
        {Substring, "\u212Aey", "key.txt", true},
        {Substring, "key", "\u212Aey.txt", true},
        {Substring, "写真", "夏の写真.JPG", true},
        {Substring, "写真", "夏.JPG", false},
        // A byte that is no character shows, and is found, as U+FFFD.
        {Substring, "caf", "caf\xe9.txt", true},
        {Substring, "caf\uFFFD.", "caf\xe9.txt", true},
        {Substring, "café", "caf\xe9.txt", false},
        {Glob, "*.txt", "README.TXT", true},
        {Glob, "*.txt", "README.TXT.GZ", false},
        {Glob, "read??.*", "readme.c", true},
        {Glob, "read?.*", "readme.c", false},
        {Glob, "[ab]*", "Apple", true},
        {Glob, "[ab]*", "cherry", false},
        {Glob, "[!ab]*", "cherry", true},
        {Glob, "*写真*", "夏の写真.jpg", true},
        {Glob, "caf?.txt", "caf\xe9.txt", true},
        {Glob, "[a-c]*.TXT", "Banana.txt", true},
        {Glob, "[a-c]*.TXT", "date.txt", false},
        {Glob, "[]x]*", "]1", true},
        {Glob, "[ä-ö]?", "Ö1", true},
        {Glob, "a*b*c", "aXbYbZc", true},
        {Glob, "a*b*c", "aXbYbZ", false},
        {Glob, "*", "", true},
        {Glob, "a[b", "A[B", true},  // a "[" that nothing closes is itself
        {Glob, "***.txt", "x.txt", true},
        {Glob, "\u212A*", "kelvin", true},
        {Regex, "^re.*\\.txt$", "README.TXT", true},
        {Regex, "\\d{4}", "photo2027.jpg", true},
        {Regex, "\\d{4}", "photo27.jpg", false},
        {Regex, "^\\w+\\.jpg$", "夏の写真.JPG", true},
        {Regex, "^caf.\\.txt$", "caf\xe9.txt", true},
        {Regex, "Ä", "ä", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(ModeName(c.mode)) + " " + c.text + " / " + c.name);
        const NamePattern pattern = NamePatternOf(c.mode, QString::fromUtf8(c.text));
        ASSERT_TRUE(pattern.maker);
        EXPECT_TRUE(pattern.error.isEmpty());
        EXPECT_EQ(pattern.maker()->Matches(c.name), c.matches);
    }
}

TEST(NamePattern, AnInvalidRegularExpressionTellsWhyAndMatchesNothing) {
    const NamePattern pattern = NamePatternOf(NameMode::Regex, QStringLiteral("ab(c"));
    EXPECT_FALSE(pattern.maker);
    EXPECT_TRUE(pattern.error.startsWith(QStringLiteral("正規表現が正しくありません (5 文字目): ")))
        << pattern.error.toStdString();
    for (const NameMode mode : {NameMode::Substring, NameMode::Glob, NameMode::Regex}) {
        const NamePattern empty = NamePatternOf(mode, QString());
        EXPECT_FALSE(empty.maker);
        EXPECT_TRUE(empty.error.isEmpty());
    }
    // Brackets and parentheses are no regular expression in the other modes, nor an error.
    EXPECT_TRUE(
        NamePatternOf(NameMode::Substring, QStringLiteral("ab(c")).maker()->Matches("XAB(C"));
    EXPECT_TRUE(NamePatternOf(NameMode::Glob, QStringLiteral("ab(c*")).maker()->Matches("ab(cd"));
}

}  // namespace
}  // namespace qelm
