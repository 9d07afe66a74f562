#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The patterns of folders and files a scan leaves out, as the user writes them one a line.

namespace qelm {

/// Patterns of names and paths to leave out of a scan, compiled once. A pattern without "/"
/// matches a file's or folder's name anywhere; one with "/" matches the entry's path from the
/// drive's root ("/var/cache" for the folder cache in var in the root), anchored at the root
/// when it begins with "/", at any depth when it does not ("build/tmp" is "**/build/tmp").
/// Within a name, `*` matches any run of characters and `?` one, `[...]` one of a set (ranges
/// "a-z", "!" or "^" first for the others, a "]" first as itself) and `\` takes the next
/// character as itself; `**` as a whole part of a path matches any number of whole parts.
/// Matching is on the bytes, case as written: a character is a sequence of valid UTF-8, or else
/// one byte, in the name as in the pattern. Copies share the compiled patterns.
class ExclusionPatterns {
  public:
    /// No patterns: nothing is left out.
    ExclusionPatterns() = default;

    /// The patterns `patterns`, blank ones (only spaces and tabs) left out; spaces around a
    /// pattern are part of it.
    explicit ExclusionPatterns(const std::vector<std::string>& patterns);

    /// The patterns in `text`, one a line, blank lines left out.
    static ExclusionPatterns OfLines(std::string_view text);

    bool empty() const { return compiled_ == nullptr; }

    /// The patterns as written, in their order.
    const std::vector<std::string>& texts() const;

    /// The patterns as written, one a line, each line ended by "\n".
    std::string lines() const;

    /// Whether some pattern has a "/", so that an entry's path is wanted.
    bool hasPathPatterns() const;

    /// Whether a pattern without "/" matches `name`.
    bool matchesName(std::string_view name) const;

    /// Whether a pattern with "/" matches `path`, an entry's path from the drive's root with a
    /// "/" before each name ("/var/cache").
    bool matchesPath(std::string_view path) const;

    /// Whether the entry named `name` whose path from the drive's root is `path` is left out;
    /// `path` is read only where there are path patterns.
    bool excludes(std::string_view name, std::string_view path) const {
        return matchesName(name) || (hasPathPatterns() && matchesPath(path));
    }

    /// Equal when the same patterns are written in the same order.
    bool operator==(const ExclusionPatterns& other) const { return texts() == other.texts(); }

  private:
    struct Compiled;
    std::shared_ptr<const Compiled> compiled_;
};

/// The path of the entry `name` of the folder at `location` on the drive whose root folder is
/// at `root`, as ExclusionPatterns::matchesPath takes it, written into `path`: the location
/// below the root, then "/" and the name.
void PathFromRoot(std::string_view root, std::string_view location, std::string_view name,
                  std::string& path);

}  // namespace qelm
