#include "views/tools/NamePattern.h"

#include <QRegularExpression>
#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace qelm {

namespace {

bool IsAscii(std::string_view text) {
    unsigned char any = 0;
    for (const char c : text) {
        any |= static_cast<unsigned char>(c);
    }
    return any < 0x80;
}

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Whether `name` holds `part`, ASCII text in lower case, ASCII letters of either case alike.
bool HoldsAsciiIgnoringCase(std::string_view name, std::string_view part) {
    if (part.empty()) {
        return true;
    }
    const char first = part[0];
    for (std::size_t start = 0; start + part.size() <= name.size(); ++start) {
        if (Lower(name[start]) != first) {
            continue;
        }
        std::size_t i = 1;
        while (i < part.size() && Lower(name[start + i]) == part[i]) {
            ++i;
        }
        if (i == part.size()) {
            return true;
        }
    }
    return false;
}

// The names that hold a text, case folded. A text that folds to ASCII is looked for first in the
// name's bytes, without a QString: what is found there is found. Only a name that is not ASCII
// and does not hold it so is folded as a QString, as a character beyond ASCII may fold into
// ASCII (the Kelvin sign into k).
class SubstringMatcher : public NameMatcher {
  public:
    SubstringMatcher(const QString& folded, const std::optional<std::string>& asciiFolded)
        : folded_(folded), asciiFolded_(asciiFolded) {}

    bool Matches(std::string_view name) override {
        if (asciiFolded_ && HoldsAsciiIgnoringCase(name, *asciiFolded_)) {
            return true;
        }
        // An ASCII name folds to ASCII alone: it holds no text that does not fold to ASCII.
        if (IsAscii(name)) {
            return false;
        }
        return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()))
            .contains(folded_, Qt::CaseInsensitive);
    }

  private:
    const QString folded_;
    const std::optional<std::string> asciiFolded_;
};

// One element of a wildcard pattern, on case-folded characters.
struct GlobPart {
    enum Kind { Literal, AnyOne, AnyRun, Set } kind = Literal;
    char32_t literal = 0;
    bool negated = false;  // a set of what it does not hold
    // A set's characters, a single one as a range of one.
    std::vector<std::pair<char32_t, char32_t>> ranges;
};

// The parts of `pattern`: `*`, `?` and `[...]` (negated by a first `!` or `^`, a `]` first in
// it one of its characters, `a-z` a range), every other character itself, and so is a `[` that
// no `]` closes.
std::vector<GlobPart> GlobParts(const QString& pattern) {
    const QList<uint> chars = pattern.toCaseFolded().toUcs4();
    const auto size = static_cast<std::size_t>(chars.size());
    const auto at = [&chars](std::size_t k) { return char32_t(chars[static_cast<qsizetype>(k)]); };
    std::vector<GlobPart> parts;
    for (std::size_t i = 0; i < size; ++i) {
        const char32_t c = at(i);
        if (c == '*') {
            if (parts.empty() || parts.back().kind != GlobPart::AnyRun) {
                parts.push_back({GlobPart::AnyRun, 0, false, {}});
            }
            continue;
        }
        if (c == '?') {
            parts.push_back({GlobPart::AnyOne, 0, false, {}});
            continue;
        }
        if (c == '[') {
            std::size_t first = i + 1;
            const bool negated = first < size && (at(first) == '!' || at(first) == '^');
            first += negated ? 1 : 0;
            std::size_t close = first < size && at(first) == ']' ? first + 1 : first;
            while (close < size && at(close) != ']') {
                ++close;
            }
            if (close < size) {
                GlobPart set{GlobPart::Set, 0, false, {}};
                set.negated = negated;
                for (std::size_t k = first; k < close; ++k) {
                    if (k + 2 < close && at(k + 1) == '-') {
                        set.ranges.emplace_back(at(k), at(k + 2));
                        k += 2;
                    } else {
                        set.ranges.emplace_back(at(k), at(k));
                    }
                }
                parts.push_back(std::move(set));
                i = close;
                continue;
            }
        }
        parts.push_back({GlobPart::Literal, c, false, {}});
    }
    return parts;
}

bool PartTakes(const GlobPart& part, char32_t c) {
    switch (part.kind) {
        case GlobPart::Literal:
            return part.literal == c;
        case GlobPart::AnyOne:
            return true;
        case GlobPart::Set: {
            const bool held =
                std::any_of(part.ranges.begin(), part.ranges.end(),
                            [c](const auto& r) { return r.first <= c && c <= r.second; });
            return held != part.negated;
        }
        case GlobPart::AnyRun:
            return false;
    }
    return false;
}

// Whether `parts` match the `length` case-folded characters that `at` gives, whole. Where
// what follows a `*` does not match, the `*` takes one character more and it is tried again.
template <typename At>
bool GlobMatches(const std::vector<GlobPart>& parts, std::size_t length, At at) {
    std::size_t p = 0;
    std::size_t n = 0;
    std::optional<std::size_t> afterRun;  // the part after the last `*` met
    std::size_t runEnd = 0;               // where the characters that `*` takes end
    while (n < length) {
        if (p < parts.size() && parts[p].kind == GlobPart::AnyRun) {
            afterRun = ++p;
            runEnd = n;
        } else if (p < parts.size() && PartTakes(parts[p], at(n))) {
            ++p;
            ++n;
        } else if (afterRun) {
            p = *afterRun;
            n = ++runEnd;
        } else {
            return false;
        }
    }
    while (p < parts.size() && parts[p].kind == GlobPart::AnyRun) {
        ++p;
    }
    return p == parts.size();
}

// The names a wildcard pattern matches whole, case folded: an ASCII name as its bytes.
class GlobMatcher : public NameMatcher {
  public:
    explicit GlobMatcher(std::shared_ptr<const std::vector<GlobPart>> parts)
        : parts_(std::move(parts)) {}

    bool Matches(std::string_view name) override {
        if (IsAscii(name)) {
            return GlobMatches(*parts_, name.size(),
                               [name](std::size_t i) { return char32_t(Lower(name[i])); });
        }
        chars_ = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()))
                     .toCaseFolded()
                     .toUcs4();
        return GlobMatches(*parts_, static_cast<std::size_t>(chars_.size()), [this](std::size_t i) {
            return char32_t(chars_[static_cast<qsizetype>(i)]);
        });
    }

  private:
    const std::shared_ptr<const std::vector<GlobPart>> parts_;
    QList<uint> chars_;
};

// The names a regular expression finds something in; its text reused from name to name.
class RegexMatcher : public NameMatcher {
  public:
    explicit RegexMatcher(QRegularExpression regex) : regex_(std::move(regex)) {}

    bool Matches(std::string_view name) override {
        if (IsAscii(name)) {
            text_.resize(static_cast<qsizetype>(name.size()));
            QChar* out = text_.data();
            for (const char c : name) {
                *out++ = QLatin1Char(c);
            }
        } else {
            text_ = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
        }
        return regex_.match(QStringView(text_)).hasMatch();
    }

  private:
    const QRegularExpression regex_;
    QString text_;
};

constexpr QRegularExpression::PatternOptions RegexOptions =
    QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption |
    QRegularExpression::DontCaptureOption;

}  // namespace

NamePattern NamePatternOf(NameMode mode, const QString& text) {
    if (text.isEmpty()) {
        return {};
    }
    if (mode == NameMode::Substring) {
        const QString folded = text.toCaseFolded();
        std::optional<std::string> asciiFolded;
        if (IsAscii(folded.toStdString())) {
            asciiFolded = folded.toStdString();
        }
        return {[folded, asciiFolded] {
                    return std::make_unique<SubstringMatcher>(folded, asciiFolded);
                },
                {}};
    }
    if (mode == NameMode::Glob) {
        auto parts = std::make_shared<const std::vector<GlobPart>>(GlobParts(text));
        return {[parts] { return std::make_unique<GlobMatcher>(parts); }, {}};
    }
    const QString& pattern = text;
    const QRegularExpression regex(pattern, RegexOptions);
    if (!regex.isValid()) {
        return {{},
                QStringLiteral("正規表現が正しくありません (%1 文字目): %2")
                    .arg(regex.patternErrorOffset() + 1)
                    .arg(regex.errorString())};
    }
    // Each matcher compiles its own, as one is used on one thread.
    return {[pattern] {
                return std::make_unique<RegexMatcher>(QRegularExpression(pattern, RegexOptions));
            },
            {}};
}

}  // namespace qelm
