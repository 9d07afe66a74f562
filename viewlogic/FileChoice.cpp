/*
 * Turns text typed into a file chooser, and the listing of the folder it shows, into what is
 * displayed and what a choice does. Typed text is joined to a base folder, then split into a
 * cleaned folder path and a last name. The listing is filtered by wildcard patterns and sorted for
 * display. A chosen name is looked up in the listing to decide whether to enter a folder, take a
 * file or report it missing. The functions share no state and work from their arguments alone.
 */
#include "viewlogic/FileChoice.h"

#include <fnmatch.h>

#include <algorithm>

#include "viewlogic/RealPlace.h"

namespace qelm {

namespace {

// Folds ASCII letters only, whatever the locale, so the bytes of a multi-byte character pass
// through unchanged.
char Folded(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

/// Names in the order the chooser shows them: letters of either case alike, then the bytes.
bool NameBefore(std::string_view a, std::string_view b) {
    const auto folded = std::mismatch(a.begin(), a.end(), b.begin(), b.end(),
                                      [](char x, char y) { return Folded(x) == Folded(y); });
    // Fails when one name is a prefix of the other, letter case aside; the length then decides, so
    // "ab" comes before "ABC".
    if (folded.first != a.end() && folded.second != b.end()) {
        // Compared unsigned, so bytes from 0x80 up sort after ASCII even where char is signed.
        return static_cast<unsigned char>(Folded(*folded.first)) <
               static_cast<unsigned char>(Folded(*folded.second));
    }
    if (a.size() != b.size()) {
        return a.size() < b.size();
    }
    // Reached when the names differ in case at most: "A" comes before "a", so two distinct names
    // never count as equal.
    return a < b;
}

const ChooserEntry* Find(const std::vector<ChooserEntry>& listing, std::string_view name) {
    // Compares exact bytes, unlike the display order. The pointer returned points into `listing`
    // and lasts only as long as its elements stay in place.
    const auto found = std::find_if(listing.begin(), listing.end(),
                                    [&](const ChooserEntry& e) { return e.name == name; });
    return found != listing.end() ? &*found : nullptr;
}

}  // namespace

std::string CleanPath(std::string_view path) {
    // These views point into `path`. For "/a/./b//../c" the list grows to a, b, loses b at the
    // ".." and ends as a, c, which gives "/a/c".
    std::vector<std::string_view> names;
    while (!path.empty()) {
        const std::size_t slash = path.find('/');
        const std::string_view name = path.substr(0, slash);
        // Without a slash left, slash + 1 would wrap to 0 and the loop would never end, so the
        // rest is set empty.
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        if (name.empty() || name == ".") {
            continue;
        }
        if (name == "..") {
            if (!names.empty()) {
                names.pop_back();
            }
            continue;
        }
        names.push_back(name);
    }
    std::string clean;
    for (const std::string_view name : names) {
        clean.append("/").append(name);
    }
    return clean.empty() ? std::string("/") : clean;
}

std::string ParentFolder(std::string_view folder) {
    // Works on the text alone: a folder reached through a link gets the parent its path spells.
    return CleanPath(std::string(folder) + "/..");
}

TypedPlace ReadTypedText(std::string_view current, std::string_view text, std::string_view home) {
    std::string path;
    if (text.starts_with('/')) {
        path = text;
    } else if (text == "~" || text.starts_with("~/")) {
        // Keeps the "/" after the "~". A text such as "~name" does not come here and is read as a
        // name in `current`.
        path = JoinedPath(home, text.substr(1));
    } else {
        path = JoinedPath(current, text);
    }
    const std::size_t slash = path.rfind('/');
    const std::string_view last = std::string_view(path).substr(slash + 1);
    if (last.empty() || last == "." || last == "..") {
        // The whole path is cleaned, so a final ".." still takes away the name before it:
        // "/a/b/.." gives the folder "/a".
        return {CleanPath(path), {}};
    }
    // "/b.txt" leaves an empty text before its slash, which CleanPath turns into "/".
    return {CleanPath(path.substr(0, slash)), std::string(last)};
}

std::vector<std::string> FilterPatterns(std::string_view filter) {
    // Searching from the end skips parentheses in the label: "Data (old) (*.csv)" gives "*.csv".
    const std::size_t open = filter.rfind('(');
    const std::size_t close = filter.rfind(')');
    if (open != std::string_view::npos && close != std::string_view::npos && open < close) {
        filter = filter.substr(open + 1, close - open - 1);
    }
    std::vector<std::string> patterns;
    while (!filter.empty()) {
        const std::size_t space = filter.find(' ');
        // A space at the front means an empty piece, as doubled spaces make; it is dropped.
        if (space != 0) {
            patterns.emplace_back(filter.substr(0, space));
        }
        filter = space == std::string_view::npos ? std::string_view() : filter.substr(space + 1);
    }
    return patterns;
}

bool MatchesPatterns(std::string_view name, const std::vector<std::string>& patterns) {
    // fnmatch needs a terminated string, which a view does not promise.
    const std::string text(name);
    // An empty pattern list matches nothing, which leaves ShownEntries with folders, links and
    // entries of unknown kind.
    return std::any_of(patterns.begin(), patterns.end(), [&](const std::string& pattern) {
        return ::fnmatch(pattern.c_str(), text.c_str(), FNM_CASEFOLD) == 0;
    });
}

std::string WithDefaultSuffix(std::string_view name, std::string_view suffix) {
    std::string named(name);
    // With the suffix "json", "scan" becomes "scan.json", while "v1.2" and ".notes" keep their
    // names.
    if (!suffix.empty() && name.find('.') == std::string_view::npos) {
        named.append(".").append(suffix);
    }
    return named;
}

std::vector<ChooserEntry> ShownEntries(const std::vector<ChooserEntry>& listing,
                                       const std::vector<std::string>& patterns) {
    std::vector<ChooserEntry> shown;
    for (const ChooserEntry& entry : listing) {
        const bool mayBeFolder = entry.kind == EntryKind::Folder || entry.kind == EntryKind::Link ||
                                 entry.kind == EntryKind::Unknown;
        if (!entry.name.starts_with('.') &&
            (mayBeFolder || MatchesPatterns(entry.name, patterns))) {
            shown.push_back(entry);
        }
    }
    std::stable_sort(shown.begin(), shown.end(), [](const ChooserEntry& a, const ChooserEntry& b) {
        // Only entries known to be folders go first; links and unknown kinds are sorted among the
        // files.
        const bool aFolder = a.kind == EntryKind::Folder;
        const bool bFolder = b.kind == EntryKind::Folder;
        return aFolder != bFolder ? aFolder : NameBefore(a.name, b.name);
    });
    return shown;
}

Choice ChoiceOf(const std::vector<ChooserEntry>& listing, std::string_view name,
                std::string_view suffix, ChooserMode mode) {
    // The name is looked up as given before a suffix is added, so a folder "scan" is entered even
    // when "scan.json" is listed too.
    if (const ChooserEntry* entry = Find(listing, name)) {
        if (entry->kind == EntryKind::Folder) {
            return {ChoiceStep::Enter, entry->name, true};
        }
        if (entry->kind == EntryKind::Link || entry->kind == EntryKind::Unknown) {
            return {ChoiceStep::TryEnter, entry->name, true};
        }
    }
    const std::string file = WithDefaultSuffix(name, suffix);
    const bool exists = Find(listing, file) != nullptr;
    // In Save mode an unlisted name is still chosen, with `exists` false.
    if (mode == ChooserMode::Open && !exists) {
        return {ChoiceStep::Missing, file, false};
    }
    return {ChoiceStep::Choose, file, exists};
}

}  // namespace qelm
