/*
 * Finds the user's thousands and time separators by asking the locale that the environment names.
 * A temporary UserLocaleItems opens the locale and returns one item as text, and a time format is
 * then scanned for the mark after its hour. Both results pass a round trip through Shift-JIS, so a
 * failure on the way ends in a fallback, not an error.
 */
#include "platform/UserLocale.h"

#include <langinfo.h>
#include <locale.h>

#include <cstring>

#include "platform/ShiftJis.h"

namespace qelm {

namespace {

bool IsAsciiPunctuation(char c) {
    const bool alphanumeric =
        (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    return c > ' ' && c <= '~' && !alphanumeric;
}

// Asks the user's locale without making it the process's locale, so that number conversions
// elsewhere keep the C locale's decimal point.
class UserLocaleItems {
  public:
    // The empty name takes the locale from the environment; newlocale returns 0 when it can't be
    // loaded, which Item and the destructor check for.
    UserLocaleItems() : locale_(newlocale(LC_ALL_MASK, "", static_cast<locale_t>(0))) {}
    ~UserLocaleItems() {
        if (locale_ != static_cast<locale_t>(0)) {
            freelocale(locale_);
        }
    }
    UserLocaleItems(const UserLocaleItems&) = delete;
    UserLocaleItems& operator=(const UserLocaleItems&) = delete;

    /// The item as UTF-8 text; empty when the locale is unknown or the text no UTF-8.
    std::string Item(nl_item item) const {
        if (locale_ == static_cast<locale_t>(0)) {
            return {};
        }
        // Copied at once, since the CODESET query below may overwrite the buffer that
        // nl_langinfo_l returns.
        const std::string text = nl_langinfo_l(item, locale_);
        if (!IsAscii(text) && std::strcmp(nl_langinfo_l(CODESET, locale_), "UTF-8") != 0) {
            return {};
        }
        return text;
    }

  private:
    locale_t locale_;
};

}  // namespace

std::string TimeSeparatorOfFormat(std::string_view timeFormat) {
    const std::size_t n = timeFormat.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (timeFormat[i] != '%') {
            continue;
        }
        std::size_t k = i + 1;
        // Steps over flags and the E and O modifiers, so "%-H" and "%OH" are both read as H.
        while (k < n && std::strchr("_-0^#EO", timeFormat[k]) != nullptr) {
            ++k;
        }
        if (k >= n) {
            break;
        }
        const char conversion = timeFormat[k];
        if (conversion == 'T' || conversion == 'R' || conversion == 'r') {
            return ":";
        }
        if (conversion == 'H' || conversion == 'I' || conversion == 'k' || conversion == 'l') {
            const std::string_view rest = timeFormat.substr(k + 1);
            // In "%H.%M" this is "."; with no further '%' it is all the remaining text.
            const std::string_view separator = rest.substr(0, rest.find('%'));
            if (separator.size() == 1 && IsAsciiPunctuation(separator[0])) {
                return std::string(separator);
            }
            return ":";
        }
        // Resumes after the conversion, so in "%%H" the second '%' starts nothing and H stays
        // literal.
        i = k;
    }
    return ":";
}

std::string SeparatorOrFallback(std::string_view separator, std::string_view fallback) {
    const bool held = !separator.empty() && ShiftJisToUtf8(Utf8ToShiftJis(separator)) == separator;
    return std::string(held ? separator : fallback);
}

std::string UserThousandsSeparator() {
    return SeparatorOrFallback(UserLocaleItems().Item(THOUSEP), ",");
}

std::string UserTimeSeparator() {
    return SeparatorOrFallback(TimeSeparatorOfFormat(UserLocaleItems().Item(T_FMT)), ":");
}

}  // namespace qelm
