#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/FileSystem.h"

namespace qelm {

// What the file chooser dialog shows and does, worked out from texts and the kinds a folder's
// listing gives: paths are bytes, and nothing here asks the file system.

/// Whether a file is chosen to be written or to be read.
enum class ChooserMode { Save, Open };

/// An entry of the folder the chooser shows, as its listing gave it.
struct ChooserEntry {
    std::string name;
    EntryKind kind = EntryKind::Unknown;

    bool operator==(const ChooserEntry&) const = default;
};

/// The absolute path `path` written plainly: no empty, "." or ".." names (a ".." takes the
/// name before it away, none above the root) and no "/" at the end but the root's.
std::string CleanPath(std::string_view path);

/// The folder that holds the folder `folder`; the root for the root.
std::string ParentFolder(std::string_view folder);

/// What a text typed into the chooser names: an entry `name` of the folder `folder`, or the
/// folder itself when `name` is empty.
struct TypedPlace {
    std::string folder;
    std::string name;

    bool operator==(const TypedPlace&) const = default;
};

/// What `text`, typed while the chooser shows the folder `current`, names: a path from the
/// root when it begins with "/", from the home folder `home` when it begins with "~" alone or
/// "~/", else from `current`. A text that ends with "/" (or in "." or "..") names a folder.
TypedPlace ReadTypedText(std::string_view current, std::string_view text, std::string_view home);

/// The patterns of the name filter `filter`, such as "スキャン (*.json *.json.zst)": those
/// between its last parentheses, or the whole text where it has none.
std::vector<std::string> FilterPatterns(std::string_view filter);

/// Whether `name` matches one of the wildcard patterns `patterns` ("*" and "?"), letters of
/// either case alike.
bool MatchesPatterns(std::string_view name, const std::vector<std::string>& patterns);

/// `name` with "." and `suffix` added when it has no "." of its own and `suffix` is not empty.
std::string WithDefaultSuffix(std::string_view name, std::string_view suffix);

/// The entries of `listing` the chooser shows under the filter `patterns`, in the order it
/// shows them: folders first, then the rest, each by name with letters of either case alike.
/// Names that begin with "." are left out; so are files and other entries the filter does not
/// match. A link, or an entry whose kind is not known, may be a folder and is always shown.
std::vector<ChooserEntry> ShownEntries(const std::vector<ChooserEntry>& listing,
                                       const std::vector<std::string>& patterns);

/// What choosing the name `name` in a folder whose listing is `listing` does.
enum class ChoiceStep {
    Enter,     // go into the folder `name`
    TryEnter,  // go into `name`, a link or an entry of unknown kind; a file when it is no folder
    Choose,    // the file `name` is chosen; `exists` tells whether the listing holds it
    Missing,   // no file `name` to open
};

struct Choice {
    ChoiceStep step = ChoiceStep::Choose;
    std::string name;
    bool exists = false;

    bool operator==(const Choice&) const = default;
};

/// What choosing `name` (not empty) in a folder listed as `listing` does in `mode`: a folder
/// of that name is gone into; otherwise the name with the default suffix `suffix` is the
/// file, which must exist to be opened.
Choice ChoiceOf(const std::vector<ChooserEntry>& listing, std::string_view name,
                std::string_view suffix, ChooserMode mode);

}  // namespace qelm
