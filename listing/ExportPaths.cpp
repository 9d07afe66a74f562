#include "listing/ExportPaths.h"

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

#include "platform/ShiftJis.h"

namespace qelm {

namespace {

constexpr std::uint32_t NoRecord = std::numeric_limits<std::uint32_t>::max();

bool IsYenAt(std::string_view text, std::size_t i) {
    return static_cast<unsigned char>(text[i]) == 0xC2 && i + 1 < text.size() &&
           static_cast<unsigned char>(text[i + 1]) == 0xA5;
}

/// Whether the byte at `i` (not a backslash) keeps a name from being written as it stands.
bool IsRewrittenAt(std::string_view text, std::size_t i) {
    const auto c = static_cast<unsigned char>(text[i]);
    return c < 0x20 || c == 0x7F || c == '"' || IsYenAt(text, i);
}

/// Whether `text` has nothing that a name would be rewritten for, backslashes aside, and how
/// many backslashes it holds. A name between two backslashes that code page 932 would write as
/// nothing counts as one to rewrite.
bool IsPlainBesideBackslashes(std::string_view text, std::size_t& backslashes) {
    backslashes = 0;
    std::size_t nameStart = 0;
    bool asciiName = true;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == '\\') {
            const std::string_view name = text.substr(nameStart, i - nameStart);
            if (!asciiName && HasEmptyShiftJisForm(name)) {
                return false;
            }
            backslashes += i < text.size() ? 1 : 0;
            nameStart = i + 1;
            asciiName = true;
        } else if (IsRewrittenAt(text, i)) {
            return false;
        } else if (static_cast<unsigned char>(text[i]) >= 0x80) {
            asciiName = false;
        }
    }
    return true;
}

}  // namespace

void AppendExportName(std::string& out, std::string_view name) {
    std::size_t backslashes = 0;
    if (IsPlainBesideBackslashes(name, backslashes) && backslashes == 0) {
        out += name;
        return;
    }
    // A name of the listing is never empty in the file.
    if (!name.empty() && HasEmptyShiftJisForm(name)) {
        out += '?';
        return;
    }
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (name[i] == '"') {
            out += "\"\"";
        } else if (name[i] == '\\' || IsRewrittenAt(name, i)) {
            out += '?';
            i += IsYenAt(name, i) ? 1 : 0;
        } else {
            out += name[i];
        }
    }
}

ExportPaths::ExportPaths(const FolderTable& folders, const FileTable& files)
    : folders_(folders),
      files_(files),
      folderPaths_(folders.recordCount()),
      tablePaths_(folders.recordCount()),
      known_(folders.recordCount()),
      folderOfFile_(files.recordCount()) {
    for (std::size_t r = 1; r < folders.recordCount(); ++r) {
        pathOf(r);
        const std::uint64_t end = std::min<std::uint64_t>(folders.endFile(r), files.recordCount());
        for (std::uint64_t f = folders.firstFile(r); f < end; ++f) {
            folderOfFile_[f] = static_cast<std::uint32_t>(r);
        }
    }
    for (std::size_t f = 0; f < files.recordCount(); ++f) {
        if (folderOfFile_[f] == 0) {
            const std::size_t entry = files.folderEntryOf(f);
            if (!looseFolders_.contains(entry)) {
                looseFolders_.emplace(entry, written_.emplace_back(files.fileFolder(f)));
            }
        }
    }
}

std::string_view ExportPaths::fileFolder(std::size_t record) const {
    const std::uint32_t folder = folderOfFile_[record];
    return folder == 0 ? looseFolders_.at(files_.folderEntryOf(record)) : folderPaths_[folder];
}

std::string_view ExportPaths::pathOf(std::size_t record) {
    // The folders whose paths wait for their parents', each with its parent, the deepest first:
    // a chain of any depth is walked up without a call for each level.
    std::vector<std::pair<std::size_t, std::uint32_t>> waiting;
    for (std::size_t r = record; !known_[r];) {
        const std::string path = folders_.path(r);
        const std::string_view name = folders_.folderName(r);
        const std::int64_t level = folders_.level(r);
        // A folder of level L has L + 1 separators in its path; any further backslash lies in
        // a name.
        std::size_t backslashes = 0;
        if (IsPlainBesideBackslashes(path, backslashes) &&
            backslashes == static_cast<std::size_t>(level) + 1) {
            known(r, written_.emplace_back(path));
            tablePaths_[r] = folderPaths_[r];
            break;
        }
        tablePaths_[r] = written_.emplace_back(path);
        const std::uint32_t parent = parentById(r);
        if (parent != NoRecord) {
            waiting.emplace_back(r, parent);
            r = parent;
            continue;
        }
        // A folder of level 0 lies in the root: its path begins with the drive (c:), which
        // holds no name.
        std::string text(path.substr(0, path.size() - std::min(path.size(), name.size() + 1)));
        text += '\\';
        AppendExportName(text, name);
        known(r, written_.emplace_back(std::move(text)));
        break;
    }
    for (auto w = waiting.rbegin(); w != waiting.rend(); ++w) {
        std::string text(folderPaths_[w->second]);
        text += '\\';
        AppendExportName(text, folders_.folderName(w->first));
        known(w->first, written_.emplace_back(std::move(text)));
    }
    return folderPaths_[record];
}

void ExportPaths::known(std::size_t record, std::string_view written) {
    known_[record] = true;
    folderPaths_[record] = written;
}

std::uint32_t ExportPaths::parentById(std::size_t record) {
    if (recordOfId_.empty()) {
        recordOfId_.assign(folders_.recordCount(), NoRecord);
        for (std::size_t r = 1; r < folders_.recordCount(); ++r) {
            const std::int64_t id = folders_.folderId(r);
            if (id >= 0 && static_cast<std::uint64_t>(id) < recordOfId_.size()) {
                recordOfId_[static_cast<std::size_t>(id)] = static_cast<std::uint32_t>(r);
            }
        }
    }
    // The parent of a folder below the root is the folder one level up whose id its ParentId
    // names.
    const std::int64_t level = folders_.level(record);
    const std::int64_t parentId = folders_.parentId(record);
    const std::uint32_t parent =
        level > 0 && parentId >= 0 && static_cast<std::uint64_t>(parentId) < recordOfId_.size()
            ? recordOfId_[static_cast<std::size_t>(parentId)]
            : NoRecord;
    // No table can lead this in a circle.
    return parent != NoRecord && folders_.level(parent) == level - 1 ? parent : NoRecord;
}

}  // namespace qelm
