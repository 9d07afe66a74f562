/*
 * Pins the exact text that numbers and file dates turn into, and what the parsers accept or
 * refuse. Refused input has to raise a Failure whose message quotes the text as given. Where the
 * output depends on the thousands or time separator, a LocaleGuard made before the call fixes
 * both, so the result does not follow the machine's settings.
 */
#include "engine/TextFormat.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "LocaleGuard.h"
#include "platform/Failure.h"

namespace qelm {
namespace {

using testing::LocaleGuard;

TEST(IntToStr, PlainDecimal) {
    EXPECT_EQ(IntToStr(0), "0");
    EXPECT_EQ(IntToStr(584298656), "584298656");
    EXPECT_EQ(IntToStr(-1294967296), "-1294967296");
    // The lowest 64-bit value has no positive counterpart, so negating it before writing the
    // digits would overflow.
    EXPECT_EQ(IntToStr(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808");
}

TEST(StrToInt, AcceptsThe32BitRangeWithBlanksAndSign) {
    const struct {
        const char* text;
        // Blanks may stand before the number but not after it: the next test refuses "12 ". The
        // lowest value is written as a subtraction because 2147483648 alone does not fit a 32-bit
        // int.
        std::int32_t value;
    } cases[] = {
        {"0", 0},
        {"42", 42},
        {"   42", 42},
        {"+5", 5},
        {"-17", -17},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"007", 7},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StrToInt(c.text), c.value) << c.text;
    }
}

TEST(StrToInt, RejectsEverythingElseWithItsMessage) {
    // 2147483648 and -2147483649 are one past the ends of the range, and the twenty nines exceed
    // 64 bits as well; both kinds must be refused, not wrapped.
    const char* cases[] = {"",     " ",   "2147483648",           "-2147483649", "12 ", "1.5", "ab",
                           "0x10", "--1", "99999999999999999999", "+",           "-",   "1e3"};
    for (const char* text : cases) {
        try {
            StrToInt(text);
            ADD_FAILURE() << "accepted '" << text << "'";
        } catch (const Failure& failure) {
            EXPECT_EQ(failure.what(), "'" + std::string(text) + "' は整数ではありません");
        }
    }
}

TEST(StrToFloat, AcceptsSignDigitsPointAndExponent) {
    // Blanks are allowed on both sides here, unlike in StrToInt. The comparison is exact, so a
    // value such as 1e-3L needs its suffix where long double is wider than double.
    const struct {
        const char* text;
        long double value;
    } cases[] = {
        {"532", 532},    {"-1.5", -1.5},
        {"1E15", 1e15L}, {"1.23456789012346E17", 1.23456789012346e17L},
        {" 2.5 ", 2.5},  {".5", 0.5},
        {"5.", 5},       {"+3", 3},
        {"1e-3", 1e-3L}, {"0", 0},
        {"2E+2", 200},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StrToFloat(c.text), c.value) << c.text;
    }
}

TEST(StrToFloat, RejectsEverythingElseWithItsMessage) {
    // The C library's strtold would take inf, nan and 0x1p3, so the accepted grammar is narrower
    // than its own. 1e5000 is well formed but out of range.
    const char* cases[] = {"",      "abc", "1E", "1.2.3", "inf",   "nan",
                           "0x1p3", "1,5", ".",  "-",     "1e5000"};
    for (const char* text : cases) {
        try {
            StrToFloat(text);
            ADD_FAILURE() << "accepted '" << text << "'";
        } catch (const Failure& failure) {
            EXPECT_EQ(failure.what(), "'" + std::string(text) + "' は浮動小数点数ではありません");
        }
    }
}

TEST(FloatToStr, FifteenDigitsAndExponentFromTenToTheFifteen) {
    // The form is chosen after rounding to fifteen digits: 999999999999999 stays plain, while
    // 999999999999999.6 rounds up to 1E15. At the small end 0.00001 is still plain and 0.000001 is
    // not.
    const struct {
        long double value;
        const char* text;
    } cases[] = {
        {0, "0"},
        {532, "532"},
        {5532, "5532"},
        {3000000000.0L, "3000000000"},
        {-1294967296, "-1294967296"},
        {999999999999999.0L, "999999999999999"},
        {1e15L, "1E15"},
        {123456789012345678.0L, "1.23456789012346E17"},
        {-1e15L, "-1E15"},
        {0.5, "0.5"},
        {1.25, "1.25"},
        {1.0L / 3, "0.333333333333333"},
        {0.00001L, "0.00001"},
        {0.000001L, "1E-6"},
        {999999999999999.6L, "1E15"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FloatToStr(c.value), c.text);
    }
}

TEST(FloatToStr, RoundTripsThroughStrToFloat) {
    // These have at most fifteen significant digits and so come back unchanged, 4.5e18 by way of
    // the exponent form; 1.0L / 3 would not.
    for (long double v : {1.0L, 70398.0L, 1e14L, 4.5e18L}) {
        EXPECT_EQ(StrToFloat(FloatToStr(v)), v);
    }
}

TEST(FormatThousands, RoundsHalvesAwayFromZeroAndGroups) {
    const LocaleGuard pinned({",", ":"});
    // A value that rounds to zero gives empty text, without even a sign for -0.4. Rounding halves
    // to even would give 2 for 2.5 and 123,456 for 123456.5.
    const struct {
        long double value;
        const char* text;
    } cases[] = {
        {0, ""},
        {0.4L, ""},
        {-0.4L, ""},
        {0.5L, "1"},
        {-0.5L, "-1"},
        {1.5L, "2"},
        {2.5L, "3"},
        {999, "999"},
        {1000, "1,000"},
        {70398, "70,398"},
        {1234567, "1,234,567"},
        {-1234, "-1,234"},
        {3e9L, "3,000,000,000"},
        {123456.5L, "123,457"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatThousands(c.value), c.text) << static_cast<double>(c.value);
    }
}

TEST(FormatThousandsOrZero, WritesZeroWhereThePatternWritesNothing) {
    const LocaleGuard pinned({",", ":"});
    const struct {
        long double value;
        const char* text;
    } cases[] = {
        {0, "0"},
        {0.4L, "0"},
        {-0.4L, "0"},
        {0.5L, "1"},
        {999, "999"},
        {1000, "1,000"},
        {1234567, "1,234,567"},
        {-1234.5L, "-1,235"},
        {-1, "-1"},
        {3e9L, "3,000,000,000"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatThousandsOrZero(c.value), c.text) << static_cast<double>(c.value);
        const std::string pattern = FormatThousands(c.value);
        EXPECT_EQ(FormatThousandsOrZero(c.value), pattern.empty() ? "0" : pattern);
    }
}

TEST(FormatThousands, UsesTheLocaleSeparator) {
    const LocaleGuard pinned({".", ":"});
    EXPECT_EQ(FormatThousands(1234567), "1.234.567");
    // U+202F takes three bytes in UTF-8, so the separator has to be handled as a string, not as
    // one char.
    const LocaleGuard narrow({"\u202f", ":"});
    EXPECT_EQ(FormatThousands(1234), "1\u202f234");
}

TEST(DosDateTime, PacksAndClamps) {
    // The date fills the upper 16 bits, the time the lower: 17 * 512 + 6 * 32 + 19 = 8915 for 19
    // June 1997, 22 * 2048 + 5 * 32 = 45216 for 22:05, and 8915 * 65536 + 45216 = 584298656. Dates
    // outside 1980 to 2107 clamp to the nearest end.
    const struct {
        LocalTime time;
        std::int32_t packed;
    } cases[] = {
        {{1997, 6, 19, 22, 5, 0}, 584298656},
        {{1980, 1, 1, 0, 0, 0}, 33 << 16},
        {{1979, 12, 31, 23, 59, 59}, 33 << 16},
        {{1997, 6, 19, 22, 5, 59}, 584298656 + 29},
        {{2107, 12, 31, 23, 59, 58}, static_cast<std::int32_t>(0xFF9FBF7DU)},
        {{2200, 1, 1, 0, 0, 0}, static_cast<std::int32_t>(0xFF9FBF7DU)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PackDosDateTime(c.time), c.packed) << c.time.year;
    }
    // Seconds are stored halved, so 59 is kept as 29 and comes back as 58.
    const LocalTime back = UnpackDosDateTime(584298656 + 29);
    EXPECT_EQ(back.year, 1997);
    EXPECT_EQ(back.month, 6);
    EXPECT_EQ(back.day, 19);
    EXPECT_EQ(back.hour, 22);
    EXPECT_EQ(back.minute, 5);
    EXPECT_EQ(back.second, 58);
}

TEST(FormatFileDate, TwoDigitFieldsAndTheLocaleTimeSeparator) {
    const LocaleGuard pinned({",", ":"});
    EXPECT_EQ(FormatFileDate({1997, 6, 19, 22, 5, 0}), "97-06-19 22:05");
    EXPECT_EQ(FormatFileDate({2001, 1, 2, 3, 4, 0}), "01-01-02 03:04");
    // Clamping replaces the whole moment, so 05:05 becomes 00:00 along with the date.
    EXPECT_EQ(FormatFileDate(UnpackDosDateTime(PackDosDateTime({1960, 5, 5, 5, 5, 5}))),
              "80-01-01 00:00");
    const LocaleGuard dotted({",", "."});
    EXPECT_EQ(FormatFileDate({1997, 6, 19, 22, 5, 0}), "97-06-19 22.05");
}

}  // namespace
}  // namespace qelm
