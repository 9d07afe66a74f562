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

const NameCase NameCases[] = {
    // Plain names: the whole name, case as written.
    {"node_modules", "node_modules", true},
    {"node_modules", "node_modules2", false},
    {"node_modules", "my_node_modules", false},
    {"node_modules", "Node_Modules", false},
    {"Build", "build", false},
    // Stars: any run, none included.
    {"*.iso", "debian.iso", true},
    {"*.iso", ".iso", true},
    {"*.iso", "debian.iso.part", false},
    {"*.iso", "debian.ISO", false},
    {"a*b*c", "aXXbYYc", true},
    {"a*b*c", "abcbc", true},
    {"a*b*c", "acb", false},
    {"*", "", true},
    {"**", "anything", true},
    // What a name begins and ends with may overlap in a short one.
    {"ab*ba", "aba", false},
    {"ab*ba", "abba", true},
    {"ab?ba", "abba", false},
    {"a*", "a", true},
    {"*a", "ba", true},
    {"x**yz", "xAyz", true},
    {"x**yz", "xyzA", false},
    // Question marks: exactly one character.
    {"?", "x", true},
    {"?", "", false},
    {"?", "xy", false},
    {"file?.txt", "file1.txt", true},
    {"file?.txt", "file.txt", false},
    {"file?.txt", "file12.txt", false},
    // A character of UTF-8 is one character; a byte that is not UTF-8 is one of its own.
    {"?.jpg", "写.jpg", true},
    {"??.jpg", "写.jpg", false},
    {"?.jpg", "\xff.jpg", true},
    {"?.jpg", "\xe5\x86.jpg", false},  // a sequence cut short: two bytes
    {"??.jpg", "\xe5\x86.jpg", true},
    // Brackets: a set, ranges, "!" and "^" for the others, "]" first as itself.
    {"[abc].o", "b.o", true},
    {"[abc].o", "d.o", false},
    {"log[0-9]", "log7", true},
    {"log[0-9]", "logx", false},
    {"log[0-9a-f]", "logc", true},
    {"[!0-9]*", "x1", true},
    {"[!0-9]*", "1x", false},
    {"[^0-9]*", "1x", false},
    {"[^0-9]*", "x1", true},
    {"[]x]", "]", true},
    {"[]x]", "x", true},
    {"[!]]", "]", false},
    {"[!]]", "a", true},
    {"[a-]", "-", true},
    {"[写真]", "真", true},
    {"[写真]", "\xe5", false},
    {"[あ-ん]", "か", true},
    {"[あ-ん]", "カ", false},
    {"[", "[", true},  // no "]": the bracket is itself
    {"a[b", "a[b", true},
    // The escape: the next character as itself.
    {"\\*", "*", true},
    {"\\*", "x", false},
    {"a\\?", "a?", true},
    {"a\\?", "ab", false},
    {"\\[x]", "[x]", true},
    {"[\\]]", "]", true},
    // Bytes that are not UTF-8, in the name and in the pattern.
    {"\x83\x65\x83\x58\x83\x67", "\x83\x65\x83\x58\x83\x67", true},
    {"*\xff", "abc\xff", true},
    {"*\xff", "abc\xfe", false},
    {"[\xfe-\xff]x", "\xfex", true},
    {"\x83*", "\x83\x65\x83\x58", true},
    {"写*", "写\xff", true},
};

INSTANTIATE_TEST_SUITE_P(Globs, NamePatterns, ::testing::ValuesIn(NameCases));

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

const PathCase PathCases[] = {
    // Anchored at the root.
    {"/var/cache", "/var/cache", true},
    {"/var/cache", "/srv/var/cache", false},
    {"/var/cache", "/var/cache2", false},
    {"/var/cache", "/var", false},
    {"/var/cache/", "/var/cache", true},
    {"/", "/var", false},
    {"/var/", "/var", true},
    {"/var//cache", "/var/cache", true},
    {"/var/*", "/var/log", true},
    {"/var/*", "/var/log/syslog", false},
    {"/*/cache", "/var/cache", true},
    {"/*/cache", "/a/b/cache", false},
    {"/v?r/c[a-z]che", "/var/cache", true},
    // Without a leading "/", at any depth.
    {"build/tmp", "/build/tmp", true},
    {"build/tmp", "/src/app/build/tmp", true},
    {"build/tmp", "/src/app/build/tmp/x", false},
    {"build/tmp", "/src/mybuild/tmp", false},
    // `**` at the start, in the middle and at the end: whole parts, none included.
    {"**/build/tmp", "/build/tmp", true},
    {"**/build/tmp", "/a/b/build/tmp", true},
    {"/**/tmp", "/tmp", true},
    {"/**/tmp", "/x/y/tmp", true},
    {"/home/**/cache", "/home/cache", true},
    {"/home/**/cache", "/home/u/.local/cache", true},
    {"/home/**/cache", "/srv/home/u/cache", false},
    {"/home/**/cache", "/home/u/cache/x", false},
    {"/var/**", "/var", true},
    {"/var/**", "/var/lib/apt", true},
    {"/var/**", "/srv", false},
    {"/a/**/b/**/c", "/a/x/b/y/z/c", true},
    {"/a/**/b/**/c", "/a/x/c", false},
    // `*` and `?` never cross a "/".
    {"/a*c", "/ab/c", false},
    {"/a?c", "/a/c", false},
    {"/a/*", "/a/b/c", false},
    // Case as written, bytes that are not UTF-8.
    {"/Var/cache", "/var/cache", false},
    {"/data/\xff*", "/data/\xff\xfe", true},
    {"/data/\xff*", "/data/\xfe\xff", false},
    {"/写真/*.jpg", "/写真/a.jpg", true},
};

INSTANTIATE_TEST_SUITE_P(Globs, PathPatterns, ::testing::ValuesIn(PathCases));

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
