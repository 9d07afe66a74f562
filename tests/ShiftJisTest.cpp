/*
 * Checks the conversions between UTF-8 and code page 932 in both directions, and the prefix and
 * sort order functions that work on the converted form. Tables pin chosen characters, while
 * glibc's iconv is the yardstick for the characters from U+0080 to U+FFFF. The sorting tests share
 * one list of names already in the wanted order, so a name's position gives the expected result.
 * No test leaves state behind for another.
 */
#include "platform/ShiftJis.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "JapaneseOrder.h"

namespace qelm {
namespace {

TEST(Utf8ToShiftJis, ConvertsWhatCodePage932HoldsAndMarksTheRest) {
    const struct {
        const char* utf8;
        std::string shiftJis;
    } cases[] = {
        {"AUTOEXEC.BAT", "AUTOEXEC.BAT"},
        {"c:\\DOS~1", "c:\\DOS~1"},
        {"日本", "\x93\xfa\x96\x7b"},
        {"ﾌｧｲﾙ", "\xcc\xa7\xb2\xd9"},
        {"①髙", "\x87\x40\xfb\xfc"},
        {"\xee\x80\x80\xee\x80\xbb\xee\x90\x8a\xee\x9d\x97", "\xf0\x40\xf0\x7b\xf5\x9f\xf9\xfc"},
        {"¥‾", "\x5c\x7e"},
        {"～", "\x81\x60"},
        {"café", "caf?"},
        {"a😀b", "a?b"},
        {"€5", "?5"},
        {"x\xff"
         "y",
         "x?y"},
        {"\xe6\x97", "??"},
        {"\xc0\x80", "??"},
        {"\xed\xa0\x80", "???"},
        {"é日", "?\x93\xfa"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Utf8ToShiftJis(c.utf8), c.shiftJis) << c.utf8;
    }
}

// The UTF-8 bytes of a code point.
std::string Utf8(char32_t code) {
    std::string text;
    if (code < 0x80) {
        text += static_cast<char>(code);
    } else if (code < 0x800) {
        // The shift binds before the "|" and "&" here and below. U+00E9 gives C3 from its top bits
        // and A9 from its low six.
        text += static_cast<char>(0xC0 | code >> 6);
        text += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        // 日, U+65E5, gives E6, 97 and A5. A surrogate would be encoded too, so callers must leave
        // those out.
        text += static_cast<char>(0xE0 | code >> 12);
        text += static_cast<char>(0x80 | (code >> 6 & 0x3F));
        text += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        text += static_cast<char>(0xF0 | code >> 18);
        text += static_cast<char>(0x80 | (code >> 12 & 0x3F));
        text += static_cast<char>(0x80 | (code >> 6 & 0x3F));
        text += static_cast<char>(0x80 | (code & 0x3F));
    }
    return text;
}

// What glibc's iconv itself makes of `utf8` in one call; false where it refuses any of it.
bool IconvShiftJis(const std::string& utf8, std::string& shiftJis) {
    const iconv_t cd = ::iconv_open("CP932", "UTF-8");
    // A one-byte character gives one byte and a longer one at most two, so this room suffices and
    // a failed call means refused input, not a full buffer.
    std::string out(utf8.size() * 2 + 4, '\0');
    // iconv takes a pointer to non-const text, though it does not write to its input.
    char* in = const_cast<char*>(utf8.data());
    std::size_t inLeft = utf8.size();
    char* to = out.data();
    std::size_t outLeft = out.size();
    // Any other result counts the characters converted irreversibly, so it is a success even when
    // it is not zero.
    const bool converted = ::iconv(cd, &in, &inLeft, &to, &outLeft) != static_cast<std::size_t>(-1);
    ::iconv_close(cd);
    // iconv has moved `to` past the last byte written; after a refusal this keeps what was
    // converted before it.
    shiftJis.assign(out.data(), to);
    return converted;
}

TEST(Utf8ToShiftJis, GivesForEveryCharacterWhatIconvGivesAndAQuestionMarkWhereItRefuses) {
    std::string everyHeldCharacter;
    std::string theirForms;
    for (char32_t code = 0x80; code < 0x10000; ++code) {
        // Surrogates are not characters: their bytes are malformed UTF-8 and give three marks, not
        // the single one expected below.
        if (code >= 0xD800 && code <= 0xDFFF) {
            continue;
        }
        std::string form;
        const bool held = IconvShiftJis(Utf8(code), form);
        EXPECT_EQ(Utf8ToShiftJis(Utf8(code)), held ? form : "?")
            << std::hex << static_cast<std::uint32_t>(code);
        if (held) {
            everyHeldCharacter += Utf8(code);
            theirForms += form;
        }
    }
    // One text converts as its characters one by one.
    std::string whole;
    // Asserted, because a refusal part way would leave `whole` cut short and the comparisons after
    // it without meaning.
    ASSERT_TRUE(IconvShiftJis(everyHeldCharacter, whole));
    EXPECT_EQ(whole, theirForms);
    EXPECT_EQ(Utf8ToShiftJis(everyHeldCharacter), theirForms);
    // Beyond the plane: nothing is held, and glibc drops the tag characters.
    for (const char32_t code : {0x10000, 0x1F600, 0x20B9F, 0xE0001, 0xE007F, 0x10FFFF}) {
        std::string form;
        const bool held = IconvShiftJis(Utf8(code), form);
        // The letters on both sides show that a character written as nothing leaves "ab" and that
        // its neighbours are not swallowed.
        EXPECT_EQ(Utf8ToShiftJis("a" + Utf8(code) + "b"), "a" + (held ? form : "?") + "b")
            << std::hex << static_cast<std::uint32_t>(code);
    }
}

TEST(HasEmptyShiftJisForm, OnlyTextsOfCharactersWrittenAsNothing) {
    const std::string tag = "\xf3\xa0\x80\x81";
    const struct {
        std::string text;
        bool empty;
    } cases[] = {
        {"", true},
        {tag, true},
        {tag + "\xf3\xa0\x81\xbf" + tag, true},
        {tag + "a", false},
        {"a" + tag, false},
        {tag + "\xff", false},              // a stray byte is a "?"
        {tag + "\xf0\x9f\x98\x80", false},  // a character code page 932 lacks is a "?"
        {tag + "日", false},
        {"\x01", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HasEmptyShiftJisForm(c.text), c.empty) << c.text;
        // The quick answer must agree with a real conversion, whatever the table says.
        EXPECT_EQ(HasEmptyShiftJisForm(c.text), Utf8ToShiftJis(c.text).empty()) << c.text;
    }
}

TEST(Utf8ToShiftJis, AsciiComesThroughUnchangedAlsoBesideOtherCharacters) {
    std::string ascii;
    // The range takes in 5C and 7E, the bytes that ¥ and ‾ also turn into.
    for (int c = 1; c < 0x80; ++c) {
        ascii += static_cast<char>(c);
    }
    EXPECT_EQ(Utf8ToShiftJis(ascii), ascii);
    // The leading 日 makes the text mixed, so the ASCII part is converted beside a two-byte
    // character.
    EXPECT_EQ(Utf8ToShiftJis("日" + ascii), "\x93\xfa" + ascii);
}

TEST(AppendShiftJis, AppendsToWhatIsThere) {
    std::string out = "\"";
    AppendShiftJis(out, "日");
    AppendShiftJis(out, "A");
    // The literal is split because the A would otherwise be read as another hex digit of \xfa.
    EXPECT_EQ(out,
              "\"\x93\xfa"
              "A");
    // A text that begins in ASCII, as most of a listing line does.
    AppendShiftJis(out, "\",\"c:\\本\xff");
    EXPECT_EQ(out,
              "\"\x93\xfa"
              "A\",\"c:\\\x96\x7b?");
}

TEST(ShiftJisToUtf8, DecodesAndMarksBytesOutsideAnyCharacter) {
    // A byte that starts no character and a first byte with nothing after it each give one "?".
    // The B stands in its own literal because it is a hex digit too.
    const struct {
        std::string shiftJis;
        const char* utf8;
    } cases[] = {
        {"\x93\xfa\x96\x7b", "日本"},
        {"\xcc\xa7\xb2\xd9", "ﾌｧｲﾙ"},
        {"\xf0\x40\xf5\x9f\xf9\xfc", "\xee\x80\x80\xee\x90\x8a\xee\x9d\x97"},
        {"c:\\A\x5c~", "c:\\A\\~"},
        {"A\x80"
         "B",
         "A?B"},
        {"A\x93", "A?"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ShiftJisToUtf8(c.shiftJis), c.utf8) << c.utf8;
    }
}

TEST(ShiftJisToUtf8, RoundTripsAJapaneseName) {
    const std::string name = "c:\\ﾃﾞｰﾀ\\日本語のファイル名①.TXT";
    EXPECT_EQ(ShiftJisToUtf8(Utf8ToShiftJis(name)), name);
}

TEST(ShiftJisPrefix, CutsTheShiftJisFormAndDropsAHalvedCharacter) {
    // The limit counts converted bytes, but the result is UTF-8. "ABCDEFG日本" needs 7 + 2 bytes for
    // its first eight characters, so at 8 the halved 日 goes. The é counts as the one byte of its
    // "?".
    const struct {
        const char* utf8;
        std::size_t bytes;
        const char* prefix;
    } cases[] = {
        {"ABCDEFGHIJ", 8, "ABCDEFGH"},
        {"ABCDEFG日本", 8, "ABCDEFG"},
        {"ABCDEF日本", 8, "ABCDEF日"},
        {"日本語の名前", 8, "日本語の"},
        {"ｱｲｳｴｵｶｷｸｹｺ", 8, "ｱｲｳｴｵｶｷｸ"},
        {"ｱ日本語の", 8, "ｱ日本語"},
        {"c:", 8, "c:"},
        {"", 8, ""},
        {"日", 1, ""},
        {"éABCDEFGH", 8, "?ABCDEFG"},
        {"ABCDEFG\xee\x80\x80", 8, "ABCDEFG"},
        {"ABCDEF\xee\x9d\x97", 8, "ABCDEF\xee\x9d\x97"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ShiftJisPrefix(c.utf8, c.bytes), c.prefix) << c.utf8;
    }
}

TEST(ShiftJisSortForm, IsTheFormTheListingFileHoldsAndAsciiTextsThemselves) {
    for (const auto& name : testing::NamesInOrder) {
        std::string storage;
        const std::string_view form = ShiftJisSortForm(name.text, storage);
        EXPECT_EQ(form, name.shiftJis) << name.text;
        EXPECT_EQ(form, Utf8ToShiftJis(name.text)) << name.text;
        if (IsAscii(name.text)) {
            // The same address proves that an ASCII text is viewed in place, so the view lives no
            // longer than that text.
            EXPECT_EQ(form.data(), name.text.data()) << name.text;
            EXPECT_TRUE(storage.empty()) << name.text;
        }
    }
}

TEST(CompareShiftJisOrder, OrdersByTheShiftJisFormThenByTheTextsOwnBytes) {
    const auto& names = testing::NamesInOrder;
    // Each form may be a view into its own storage string. The vector has its full size from the
    // start, because growing it could move the strings and leave the views dangling.
    std::vector<std::string> storage(names.size());
    std::vector<std::string_view> forms;
    for (std::size_t i = 0; i < names.size(); ++i) {
        forms.push_back(ShiftJisSortForm(names[i].text, storage[i]));
    }
    // Reduces the result to -1, 0 or 1, since its sign is what matters and not its size.
    const auto sign = [](int value) { return (value > 0) - (value < 0); };
    for (std::size_t a = 0; a < names.size(); ++a) {
        for (std::size_t b = 0; b < names.size(); ++b) {
            const int expected = a < b ? -1 : (a > b ? 1 : 0);
            // The texts go in beside their forms to settle ties: "café" and "caf?" both have the
            // form "caf?" and differ in their own bytes.
            EXPECT_EQ(sign(CompareShiftJisOrder(forms[a], names[a].text, forms[b], names[b].text)),
                      expected)
                << names[a].text << " / " << names[b].text;
        }
    }
}

TEST(CompareShiftJisOrder, FindsACopyEqualToItsText) {
    for (const auto& name : testing::NamesInOrder) {
        // A copy lies at another address, so equality has to come from the contents.
        const std::string copy = name.text;
        std::string storageA;
        std::string storageB;
        EXPECT_EQ(CompareShiftJisOrder(ShiftJisSortForm(name.text, storageA), name.text,
                                       ShiftJisSortForm(copy, storageB), copy),
                  0)
            << name.text;
    }
}

}  // namespace
}  // namespace qelm
