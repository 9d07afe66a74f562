#include "engine/ExclusionPatterns.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qelm {
namespace {

struct NameCase {
    const char* pattern;
    std::string name;
    bool excluded;
};

class NamePatterns : public ::testing::TestWithParam<NameCase> {};

TEST_P(NamePatterns, MatchTheWholeNameAsBytes) {
    const NameCase& c = GetParam();
    const ExclusionPatterns patterns({c.pattern});
    EXPECT_EQ(patterns.matchesName(c.name), c.excluded) << c.pattern << " / " << c.name;
    // A name pattern never asks for the path, and says the same for any place of the name.
    EXPECT_FALSE(patterns.hasPathPatterns());
    EXPECT_EQ(patterns.excludes(c.name, "/deep/down/" + c.name), c.excluded);
}

INSTANTIATE_TEST_SUITE_P(
    Globs, NamePatterns,
    ::testing::Values(
        // Plain names: the whole name, case as written.
        NameCase{"node_modules", "node_modules", true},
        NameCase{"node_modules", "node_modules2", false},
        NameCase{"node_modules", "my_node_modules", false},
        NameCase{"node_modules", "Node_Modules", false}, NameCase{"Build", "build", false},
        // Stars: any run, none included.
        NameCase{"*.iso", "debian.iso", true}, NameCase{"*.iso", ".iso", true},
        NameCase{"*.iso", "debian.iso.part", false}, NameCase{"*.iso", "debian.ISO", false},
        NameCase{"a*b*c", "aXXbYYc", true}, NameCase{"a*b*c", "abcbc", true},
        NameCase{"a*b*c", "acb", false}, NameCase{"*", "", true}, NameCase{"**", "anything", true},
        // Question marks: exactly one character.
        NameCase{"?", "x", true}, NameCase{"?", "", false}, NameCase{"?", "xy", false},
        NameCase{"file?.txt", "file1.txt", true}, NameCase{"file?.txt", "file.txt", false},
        NameCase{"file?.txt", "file12.txt", false},
        // A character of UTF-8 is one character; a byte that is not UTF-8 is one of its own.
        NameCase{"?.jpg", "写.jpg", true}, NameCase{"??.jpg", "写.jpg", false},
        NameCase{"?.jpg", "\xff.jpg", true},
        NameCase{"?.jpg", "\xe5\x86.jpg", false},  // a sequence cut short: two bytes
        NameCase{"??.jpg", "\xe5\x86.jpg", true},
        // Brackets: a set, ranges, "!" and "^" for the others, "]" first as itself.
        NameCase{"[abc].o", "b.o", true}, NameCase{"[abc].o", "d.o", false},
        NameCase{"log[0-9]", "log7", true}, NameCase{"log[0-9]", "logx", false},
        NameCase{"log[0-9a-f]", "logc", true}, NameCase{"[!0-9]*", "x1", true},
        NameCase{"[!0-9]*", "1x", false}, NameCase{"[^0-9]*", "1x", false},
        NameCase{"[^0-9]*", "x1", true}, NameCase{"[]x]", "]", true}, NameCase{"[]x]", "x", true},
        NameCase{"[!]]", "]", false}, NameCase{"[!]]", "a", true}, NameCase{"[a-]", "-", true},
        NameCase{"[写真]", "真", true}, NameCase{"[写真]", "\xe5", false},
        NameCase{"[あ-ん]", "か", true}, NameCase{"[あ-ん]", "カ", false},
        NameCase{"[", "[", true},  // no "]": the bracket is itself
        NameCase{"a[b", "a[b", true},
        // The escape: the next character as itself.
        NameCase{"\\*", "*", true}, NameCase{"\\*", "x", false}, NameCase{"a\\?", "a?", true},
        NameCase{"a\\?", "ab", false}, NameCase{"\\[x]", "[x]", true}, NameCase{"[\\]]", "]", true},
        // Bytes that are not UTF-8, in the name and in the pattern.
        NameCase{"\x83\x65\x83\x58\x83\x67", "\x83\x65\x83\x58\x83\x67", true},
        NameCase{"*\xff", "abc\xff", true}, NameCase{"*\xff", "abc\xfe", false},
        NameCase{"[\xfe-\xff]x", "\xfex", true}, NameCase{"\x83*", "\x83\x65\x83\x58", true},
        NameCase{"写*", "写\xff", true}));

struct PathCase {
    const char* pattern;
    const char* path;
    bool excluded;
};

class PathPatterns : public ::testing::TestWithParam<PathCase> {};

TEST_P(PathPatterns, MatchThePathFromTheRoot) {
    const PathCase& c = GetParam();
    const ExclusionPatterns patterns({c.pattern});
    EXPECT_TRUE(patterns.hasPathPatterns());
    EXPECT_EQ(patterns.matchesPath(c.path), c.excluded) << c.pattern << " / " << c.path;
    // A path pattern is no name pattern, whatever the name.
    const std::string_view path = c.path;
    EXPECT_FALSE(patterns.matchesName(path.substr(path.rfind('/') + 1)));
}

INSTANTIATE_TEST_SUITE_P(
    Globs, PathPatterns,
    ::testing::Values(
        // Anchored at the root.
        PathCase{"/var/cache", "/var/cache", true}, PathCase{"/var/cache", "/srv/var/cache", false},
        PathCase{"/var/cache", "/var/cache2", false}, PathCase{"/var/cache", "/var", false},
        PathCase{"/var/cache/", "/var/cache", true}, PathCase{"/var//cache", "/var/cache", true},
        PathCase{"/var/*", "/var/log", true}, PathCase{"/var/*", "/var/log/syslog", false},
        PathCase{"/*/cache", "/var/cache", true}, PathCase{"/*/cache", "/a/b/cache", false},
        PathCase{"/v?r/c[a-z]che", "/var/cache", true},
        // Without a leading "/", at any depth.
        PathCase{"build/tmp", "/build/tmp", true},
        PathCase{"build/tmp", "/src/app/build/tmp", true},
        PathCase{"build/tmp", "/src/app/build/tmp/x", false},
        PathCase{"build/tmp", "/src/mybuild/tmp", false},
        // `**` at the start, in the middle and at the end: whole parts, none included.
        PathCase{"**/build/tmp", "/build/tmp", true},
        PathCase{"**/build/tmp", "/a/b/build/tmp", true}, PathCase{"/**/tmp", "/tmp", true},
        PathCase{"/**/tmp", "/x/y/tmp", true}, PathCase{"/home/**/cache", "/home/cache", true},
        PathCase{"/home/**/cache", "/home/u/.local/cache", true},
        PathCase{"/home/**/cache", "/srv/home/u/cache", false},
        PathCase{"/home/**/cache", "/home/u/cache/x", false}, PathCase{"/var/**", "/var", true},
        PathCase{"/var/**", "/var/lib/apt", true}, PathCase{"/var/**", "/srv", false},
        PathCase{"/a/**/b/**/c", "/a/x/b/y/z/c", true}, PathCase{"/a/**/b/**/c", "/a/x/c", false},
        // `*` and `?` never cross a "/".
        PathCase{"/a*c", "/ab/c", false}, PathCase{"/a?c", "/a/c", false},
        PathCase{"/a/*", "/a/b/c", false},
        // Case as written, bytes that are not UTF-8.
        PathCase{"/Var/cache", "/var/cache", false},
        PathCase{"/data/\xff*", "/data/\xff\xfe", true},
        PathCase{"/data/\xff*", "/data/\xfe\xff", false},
        PathCase{"/写真/*.jpg", "/写真/a.jpg", true}));

TEST(ExclusionPatterns, NoPatternsLeaveNothingOut) {
    const ExclusionPatterns none;
    EXPECT_TRUE(none.empty());
    EXPECT_FALSE(none.hasPathPatterns());
    EXPECT_FALSE(none.excludes("", "/"));
    EXPECT_FALSE(none.excludes("node_modules", "/node_modules"));
    EXPECT_EQ(none, ExclusionPatterns::OfLines("\n  \n\t\n"));
    EXPECT_TRUE(ExclusionPatterns({"", " ", "\t"}).empty());
}

TEST(ExclusionPatterns, AnyPatternThatMatchesLeavesTheEntryOut) {
    const ExclusionPatterns patterns({"*.iso", "/var/cache", "node_modules"});
    EXPECT_TRUE(patterns.excludes("debian.iso", "/home/u/debian.iso"));
    EXPECT_TRUE(patterns.excludes("cache", "/var/cache"));
    EXPECT_TRUE(patterns.excludes("node_modules", "/src/node_modules"));
    EXPECT_FALSE(patterns.excludes("cache", "/home/cache"));
    EXPECT_FALSE(patterns.excludes("debian.img", "/debian.img"));
}

TEST(ExclusionPatterns, LinesAreThePatternsAsWritten) {
    const ExclusionPatterns patterns =
        ExclusionPatterns::OfLines("node_modules\n\n*.iso\r\n  \n /var/cache\n");
    EXPECT_EQ(patterns.texts(), (std::vector<std::string>{"node_modules", "*.iso", " /var/cache"}));
    EXPECT_EQ(patterns.lines(), "node_modules\n*.iso\n /var/cache\n");
    EXPECT_EQ(ExclusionPatterns::OfLines(patterns.lines()), patterns);
    // Spaces are part of a pattern: a name may hold them.
    EXPECT_TRUE(patterns.hasPathPatterns());
    EXPECT_FALSE(patterns.matchesPath("/var/cache"));
    EXPECT_TRUE(ExclusionPatterns({"a b "}).matchesName("a b "));
    EXPECT_FALSE(ExclusionPatterns({"a b "}).matchesName("a b"));
    // The order tells patterns apart; copies are equal.
    EXPECT_NE(ExclusionPatterns({"a", "b"}), ExclusionPatterns({"b", "a"}));
    const ExclusionPatterns copy = patterns;
    EXPECT_EQ(copy, patterns);
}

struct RootCase {
    const char* root;
    const char* location;
    const char* name;
    const char* path;
};

TEST(ExclusionPatterns, ThePathIsTakenFromTheDrivesRoot) {
    const RootCase cases[] = {
        {"/", "/", "var", "/var"},          {"/", "/var", "cache", "/var/cache"},
        {"/home", "/home", "u", "/u"},      {"/home", "/home/u/src", "build", "/u/src/build"},
        {"/home/", "/home/u", "x", "/u/x"}, {"/mnt/usb", "/mnt/usb/\xff", "\xfe", "/\xff/\xfe"},
    };
    std::string path = "left over";
    for (const RootCase& c : cases) {
        PathFromRoot(c.root, c.location, c.name, path);
        EXPECT_EQ(path, c.path) << c.root << " " << c.location;
    }
}

}  // namespace
}  // namespace qelm
