#include "engine/ExclusionPatterns.h"

#include <cstdint>
#include <utility>

namespace qelm {

namespace {

/// A byte that does not begin valid UTF-8 is a character of its own, beyond every code point.
constexpr std::uint32_t LoneByte = 0x110000;

/// The character at `at` of `text`, and `at` moved past it.
std::uint32_t NextChar(std::string_view text, std::size_t& at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char first = byte(at);
    std::size_t length = 0;
    std::uint32_t code = 0;
    std::uint32_t least = 0;
    if (first < 0x80) {
        ++at;
        return first;
    }
    if (first >= 0xC2 && first <= 0xDF) {
        length = 2;
        code = first & 0x1FU;
        least = 0x80;
    } else if (first >= 0xE0 && first <= 0xEF) {
        length = 3;
        code = first & 0x0FU;
        least = 0x800;
    } else if (first >= 0xF0 && first <= 0xF4) {
        length = 4;
        code = first & 0x07U;
        least = 0x10000;
    }
    if (length == 0 || at + length > text.size()) {
        ++at;
        return LoneByte + first;
    }
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0U) != 0x80) {
            ++at;
            return LoneByte + first;
        }
        code = code << 6 | (byte(at + i) & 0x3FU);
    }
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        ++at;
        return LoneByte + first;
    }
    at += length;
    return code;
}

/// One set of `[...]`: its ranges of characters, or every character but those.
struct CharSet {
    bool negated = false;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> ranges;

    bool holds(std::uint32_t c) const {
        bool in = false;
        for (const auto& [low, high] : ranges) {
            in = in || (c >= low && c <= high);
        }
        return in != negated;
    }
};

/// A pattern of one name: each step matches one character but `Star`, which matches any run.
class Glob {
  public:
    explicit Glob(std::string_view pattern) {
        std::vector<std::string_view> charBytes;  // step for step, empty but for characters
        const auto add = [&](Kind kind, std::uint32_t value, std::string_view bytes = {}) {
            steps_.push_back({kind, value});
            charBytes.push_back(bytes);
        };
        std::size_t i = 0;
        while (i < pattern.size()) {
            const char c = pattern[i];
            if (c == '*') {
                ++i;
                if (steps_.empty() || steps_.back().kind != Kind::Star) {
                    add(Kind::Star, 0);
                }
            } else if (c == '?') {
                ++i;
                add(Kind::Any, 0);
            } else if (c == '[' && readSet(pattern, i)) {
                add(Kind::Set, static_cast<std::uint32_t>(sets_.size() - 1));
            } else {
                if (c == '\\' && i + 1 < pattern.size()) {
                    ++i;
                }
                const std::size_t from = i;
                const std::uint32_t code = NextChar(pattern, i);
                add(Kind::Char, code, pattern.substr(from, i - from));
            }
        }
        // The bytes of the characters before the first step of another kind begin every name it
        // matches, those after the last such step end it.
        std::size_t first = 0;
        while (first < steps_.size() && steps_[first].kind == Kind::Char) {
            prefix_.append(charBytes[first++]);
        }
        literal_ = first == steps_.size();
        for (std::size_t s = steps_.size(); !literal_ && s > 0 && steps_[s - 1].kind == Kind::Char;
             --s) {
            suffix_.insert(0, charBytes[s - 1]);
        }
    }

    bool matches(std::string_view text) const {
        // Most names fail on their first or last bytes, without a look at their characters.
        if (!text.starts_with(prefix_) || !text.ends_with(suffix_) ||
            (literal_ && text.size() != prefix_.size())) {
            return false;
        }
        // The last star met takes one more character each time what follows it fails.
        std::size_t step = 0;
        std::size_t at = 0;
        std::size_t afterStar = NoStar;
        std::size_t starAt = 0;
        while (at < text.size()) {
            if (step < steps_.size() && steps_[step].kind == Kind::Star) {
                afterStar = ++step;
                starAt = at;
                continue;
            }
            std::size_t next = at;
            const std::uint32_t c = NextChar(text, next);
            if (step < steps_.size() && takes(steps_[step], c)) {
                ++step;
                at = next;
                continue;
            }
            if (afterStar == NoStar) {
                return false;
            }
            NextChar(text, starAt);
            step = afterStar;
            at = starAt;
        }
        while (step < steps_.size() && steps_[step].kind == Kind::Star) {
            ++step;
        }
        return step == steps_.size();
    }

  private:
    enum class Kind : std::uint8_t { Char, Any, Star, Set };
    struct Step {
        Kind kind;
        std::uint32_t value;  // the character, or the set's index
    };
    static constexpr std::size_t NoStar = static_cast<std::size_t>(-1);

    bool takes(const Step& step, std::uint32_t c) const {
        switch (step.kind) {
            case Kind::Char:
                return c == step.value;
            case Kind::Any:
                return true;
            case Kind::Set:
                return sets_[step.value].holds(c);
            case Kind::Star:
                break;
        }
        return false;
    }

    /// Reads the set that begins at the "[" at `at` and moves `at` past its "]"; false, and
    /// `at` as it was, where no "]" ends it (the "[" is then a character of its own).
    bool readSet(std::string_view pattern, std::size_t& at) {
        std::size_t i = at + 1;
        CharSet set;
        if (i < pattern.size() && (pattern[i] == '!' || pattern[i] == '^')) {
            set.negated = true;
            ++i;
        }
        const std::size_t first = i;
        const auto member = [&]() {
            if (pattern[i] == '\\' && i + 1 < pattern.size()) {
                ++i;
            }
            return NextChar(pattern, i);
        };
        while (i < pattern.size() && (pattern[i] != ']' || i == first)) {
            const std::uint32_t low = member();
            std::uint32_t high = low;
            if (i + 1 < pattern.size() && pattern[i] == '-' && pattern[i + 1] != ']') {
                ++i;
                high = member();
            }
            set.ranges.emplace_back(low, high);
        }
        if (i >= pattern.size()) {
            return false;
        }
        at = i + 1;
        sets_.push_back(std::move(set));
        return true;
    }

    std::vector<Step> steps_;
    std::vector<CharSet> sets_;
    std::string prefix_;
    std::string suffix_;
    bool literal_ = false;  // characters alone: the name is the prefix
};

/// A pattern of a path: its parts between the "/", each a name's pattern or `**`.
class PathPattern {
  public:
    explicit PathPattern(std::string_view pattern) {
        // Unanchored, it matches at any depth: as if it began with `**`.
        if (!pattern.starts_with('/')) {
            parts_.push_back({true, Glob("")});
        }
        std::size_t begin = 0;
        while (begin <= pattern.size()) {
            std::size_t end = pattern.find('/', begin);
            if (end == std::string_view::npos) {
                end = pattern.size();
            }
            const std::string_view part = pattern.substr(begin, end - begin);
            if (part == "**") {
                if (parts_.empty() || !parts_.back().anyParts) {
                    parts_.push_back({true, Glob("")});
                }
            } else if (!part.empty()) {
                parts_.push_back({false, Glob(part)});
            }
            begin = end + 1;
        }
    }

    /// Whether the pattern matches `path`, its names with a "/" between each two.
    bool matches(std::string_view path) const {
        // The entry's own name first: most entries fail there.
        if (!parts_.empty() && !parts_.back().anyParts &&
            !parts_.back().name.matches(path.substr(path.rfind('/') + 1))) {
            return false;
        }
        return matches(0, path);
    }

  private:
    struct Part {
        bool anyParts = false;  // `**`
        Glob name{""};
    };

    /// Whether the parts_ from `part` on match `rest`, the names left of the path with a "/"
    /// between each two (empty when none is left).
    bool matches(std::size_t part, std::string_view rest) const {
        if (part == parts_.size()) {
            return rest.empty();
        }
        if (parts_[part].anyParts) {
            for (;;) {
                if (matches(part + 1, rest)) {
                    return true;
                }
                if (rest.empty()) {
                    return false;
                }
                const std::size_t slash = rest.find('/');
                rest =
                    slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
            }
        }
        if (rest.empty()) {
            return false;
        }
        const std::size_t slash = rest.find('/');
        const std::string_view name = rest.substr(0, slash);
        return parts_[part].name.matches(name) &&
               matches(part + 1, slash == std::string_view::npos ? std::string_view()
                                                                 : rest.substr(slash + 1));
    }

    std::vector<Part> parts_;
};

bool Blank(std::string_view text) {
    return text.find_first_not_of(" \t") == std::string_view::npos;
}

}  // namespace

struct ExclusionPatterns::Compiled {
    std::vector<std::string> texts;
    std::vector<Glob> names;
    std::vector<PathPattern> paths;
};

ExclusionPatterns::ExclusionPatterns(const std::vector<std::string>& patterns) {
    auto compiled = std::make_shared<Compiled>();
    for (const std::string& pattern : patterns) {
        if (Blank(pattern)) {
            continue;
        }
        compiled->texts.push_back(pattern);
        if (pattern.find('/') == std::string::npos) {
            compiled->names.emplace_back(pattern);
        } else {
            compiled->paths.emplace_back(pattern);
        }
    }
    if (!compiled->texts.empty()) {
        compiled_ = std::move(compiled);
    }
}

ExclusionPatterns ExclusionPatterns::OfLines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t begin = 0;
    while (begin < text.size()) {
        std::size_t end = text.find('\n', begin);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        std::string_view line = text.substr(begin, end - begin);
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        lines.emplace_back(line);
        begin = end + 1;
    }
    return ExclusionPatterns(lines);
}

const std::vector<std::string>& ExclusionPatterns::texts() const {
    static const std::vector<std::string> none;
    return compiled_ != nullptr ? compiled_->texts : none;
}

std::string ExclusionPatterns::lines() const {
    std::string text;
    for (const std::string& pattern : texts()) {
        text.append(pattern).append("\n");
    }
    return text;
}

bool ExclusionPatterns::hasPathPatterns() const {
    return compiled_ != nullptr && !compiled_->paths.empty();
}

bool ExclusionPatterns::matchesName(std::string_view name) const {
    if (compiled_ == nullptr) {
        return false;
    }
    for (const Glob& glob : compiled_->names) {
        if (glob.matches(name)) {
            return true;
        }
    }
    return false;
}

bool ExclusionPatterns::matchesPath(std::string_view path) const {
    if (compiled_ == nullptr) {
        return false;
    }
    while (path.starts_with('/')) {
        path.remove_prefix(1);
    }
    for (const PathPattern& pattern : compiled_->paths) {
        if (pattern.matches(path)) {
            return true;
        }
    }
    return false;
}

void PathFromRoot(std::string_view root, std::string_view location, std::string_view name,
                  std::string& path) {
    while (root.ends_with('/')) {
        root.remove_suffix(1);
    }
    if (location.starts_with(root)) {
        location.remove_prefix(root.size());
    }
    path.assign(location);
    if (!path.ends_with('/')) {
        path += '/';
    }
    path.append(name);
}

}  // namespace qelm
