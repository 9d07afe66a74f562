#include "views/tools/NamePattern.h"

#include <QRegularExpression>
#include <optional>
#include <string>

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
    if (part.size() > name.size()) {
        return false;
    }
    for (std::size_t start = 0; start + part.size() <= name.size(); ++start) {
        std::size_t i = 0;
        while (i < part.size() && Lower(name[start + i]) == part[i]) {
            ++i;
        }
        if (i == part.size()) {
            return true;
        }
    }
    return false;
}

// The names that hold a text, case folded. An ASCII name is searched as bytes, without a
// QString: its folding is ASCII's; so is a part of a name that is not ASCII, found as bytes.
class SubstringMatcher : public NameMatcher {
  public:
    SubstringMatcher(const QString& folded, const std::optional<std::string>& asciiFolded)
        : folded_(folded), asciiFolded_(asciiFolded) {}

    bool Matches(std::string_view name) override {
        if (asciiFolded_ && HoldsAsciiIgnoringCase(name, *asciiFolded_)) {
            return true;
        }
        // Nothing folds from ASCII to what is not, and the rest of ASCII was searched.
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
    const QString pattern =
        mode == NameMode::Glob ? QRegularExpression::wildcardToRegularExpression(text) : text;
    const QRegularExpression regex(pattern, RegexOptions);
    if (!regex.isValid()) {
        const QString what =
            mode == NameMode::Glob ? QStringLiteral("パターン") : QStringLiteral("正規表現");
        return {{},
                QStringLiteral("%1が正しくありません (%2 文字目): %3")
                    .arg(what)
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
