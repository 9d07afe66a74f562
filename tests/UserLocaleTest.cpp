/*
 * Checks how the user's thousands and time separators are derived: first the two helpers on
 * literal input, then the whole path through C library locales chosen by environment variables.
 */
#include "platform/UserLocale.h"

#include <gtest/gtest.h>

#include <string>

#include "GeneratedLocales.h"

namespace qelm {
namespace {

TEST(TimeSeparatorOfFormat, IsThePunctuationBetweenHourAndMinuteOrAColon) {
    // Only punctuation between hour and minute counts. Letters there, as in "%k h %M", a composite
    // such as "%T", or a format without an hour give the colon.
    const struct {
        const char* format;
        const char* separator;
    } cases[] = {
        {"%H:%M:%S", ":"},     {"%H.%M.%S", "."}, {"%I:%M:%S %p", ":"}, {"%OH.%OM", "."},
        {"%k h %M", ":"},      {"%T", ":"},       {"%R", ":"},          {"%r", ":"},
        {"%H時%M分%S秒", ":"}, {"", ":"},         {"%M minutes", ":"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TimeSeparatorOfFormat(c.format), c.separator) << c.format;
    }
}

TEST(SeparatorOrFallback, KeepsWhatShiftJisHoldsAndFallsBackOtherwise) {
    const struct {
        const char* separator;
        const char* fallback;
        const char* result;
    } cases[] = {
        {",", ",", ","},
        {".", ",", "."},
        {"'", ",", "'"},
        {"\u2019", ",", "\u2019"},  // de_CH: code page 932 holds the right single quote
        {"\u202f", ",", ","},       // fr_FR, fi_FI, ru_RU: narrow no-break space
        {"\u00a0", ",", ","},       // no-break space
        {"\u00a5", ",", ","},       // written as a backslash, read back as one
        {"", ",", ","},
        {".", ":", "."},
        {"", ":", ":"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SeparatorOrFallback(c.separator, c.fallback), c.result) << c.separator;
    }
}

TEST(UserLocale, GivesTheSeparatorsOfNamedLocales) {
    const testing::GeneratedLocales locales({"de_DE", "fr_FR", "ja_JP", "fi_FI", "de_CH"});
    // The locales are built for this test, so a machine that cannot build them skips it instead of
    // failing.
    if (!locales.ok()) {
        GTEST_SKIP() << "localedef or the locale sources are missing";
    }
    const testing::ScopedEnvironment path("LOCPATH", locales.path());
    // Where the locale's own separator is refused, the fallback shows: fr_FR and fi_FI group with
    // a narrow no-break space and so give a comma, while fi_FI's full stop in times is kept.
    const struct {
        const char* locale;
        const char* thousands;
        const char* time;
    } cases[] = {
        {"de_DE.UTF-8", ".", ":"}, {"fr_FR.UTF-8", ",", ":"},      {"ja_JP.UTF-8", ",", ":"},
        {"fi_FI.UTF-8", ",", "."}, {"de_CH.UTF-8", "\u2019", ":"}, {"C", ",", ":"},
    };
    for (const auto& c : cases) {
        // LC_ALL outranks the other locale variables, so the row's locale decides whatever the
        // machine has set.
        const testing::ScopedEnvironment all("LC_ALL", c.locale);
        EXPECT_EQ(UserThousandsSeparator(), c.thousands) << c.locale;
        EXPECT_EQ(UserTimeSeparator(), c.time) << c.locale;
    }
}

}  // namespace
}  // namespace qelm
