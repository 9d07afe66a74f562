#include "views/tools/NamePattern.h"

#include "engine/ExclusionPatterns.h"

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

// The names a wildcard pattern matches whole, case folded: the pattern and each name folded
// alike and matched as the scan's exclusions are, on their UTF-8 bytes, a character at a time.
// An ASCII name is folded without a QString.
class GlobMatcher : public NameMatcher {
  public:
    explicit GlobMatcher(ExclusionPatterns pattern) : pattern_(std::move(pattern)) {}

    bool Matches(std::string_view name) override {
        if (IsAscii(name)) {
            folded_.resize(name.size());
            std::transform(name.begin(), name.end(), folded_.begin(), Lower);
        } else {
            folded_ = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()))
                          .toCaseFolded()
                          .toStdString();
        }
        return pattern_.matchesName(folded_);
    }

  private:
    const ExclusionPatterns pattern_;
    std::string folded_;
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
    // The makers run on the listing threads and hold the text as bytes: each thread makes the
    // toolkit's strings it matches with of its own, and no string of the toolkit's is shared
    // between threads.
    if (mode == NameMode::Substring) {
        const std::string folded = text.toCaseFolded().toStdString();
        std::optional<std::string> asciiFolded;
        if (IsAscii(folded)) {
            asciiFolded = folded;
        }
        return {[folded, asciiFolded] {
                    return std::make_unique<SubstringMatcher>(QString::fromStdString(folded),
                                                              asciiFolded);
                },
                {}};
    }
    if (mode == NameMode::Glob) {
        // A pattern with a "/" is one of paths, which match no name: a name holds no "/".
        const ExclusionPatterns pattern({text.toCaseFolded().toStdString()});
        return {[pattern] { return std::make_unique<GlobMatcher>(pattern); }, {}};
    }
    const std::string pattern = text.toStdString();
    const QRegularExpression regex(text, RegexOptions);
    if (!regex.isValid()) {
        return {{},
                QStringLiteral("正規表現が正しくありません (%1 文字目): %2")
                    .arg(regex.patternErrorOffset() + 1)
                    .arg(regex.errorString())};
    }
    // Each matcher compiles its own, as one is used on one thread.
    return {[pattern] {
                return std::make_unique<RegexMatcher>(
                    QRegularExpression(QString::fromStdString(pattern), RegexOptions));
            },
            {}};
}

}  // namespace qelm
