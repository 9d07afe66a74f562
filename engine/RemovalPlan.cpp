#include "engine/RemovalPlan.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string_view>
#include <tuple>
#include <utility>

namespace qelm {

namespace {

/// The folder records whose files are each file record, found by the files' ranges.
class FileFolders {
  public:
    explicit FileFolders(const FolderTable& folders) {
        for (std::size_t r = 0; r < folders.recordCount(); ++r) {
            if (folders.firstFile(r) < folders.endFile(r)) {
                ranges_.push_back({folders.firstFile(r), folders.endFile(r), r});
            }
        }
        std::sort(ranges_.begin(), ranges_.end(),
                  [](const Range& a, const Range& b) { return a.first < b.first; });
    }

    /// The folder of file record `file`; false when no folder holds it.
    bool find(std::size_t file, std::size_t& folder) const {
        const auto after =
            std::upper_bound(ranges_.begin(), ranges_.end(), file,
                             [](std::size_t f, const Range& range) { return f < range.first; });
        if (after == ranges_.begin() || file >= std::prev(after)->end) {
            return false;
        }
        folder = std::prev(after)->folder;
        return true;
    }

  private:
    struct Range {
        std::uint64_t first;
        std::uint64_t end;
        std::size_t folder;
    };
    std::vector<Range> ranges_;
};

/// Whether folder record `record` may be removed at all.
bool Removable(const FolderTable& folders, std::size_t record) {
    return record != 0 && !folders.unlisted(record) && folders.identity(record).known();
}

/// `record` with everything the scan recorded in it, but what may not be removed, which goes
/// to `refused`. Walked with a stack of its own: a chain of folders may be very deep.
RemovalFolder FolderOf(const ScanResult& scan, std::size_t record,
                       std::vector<std::size_t>& refused) {
    const FolderTable& folders = scan.FolderTable;
    RemovalFolder top{std::string(folders.nameOnDisk(record)), folders.identity(record), {}, {}};
    std::vector<std::pair<RemovalFolder*, std::size_t>> todo = {{&top, record}};
    while (!todo.empty()) {
        const auto [folder, r] = todo.back();
        todo.pop_back();
        for (std::uint64_t f = folders.firstFile(r); f < folders.endFile(r); ++f) {
            folder->files.emplace_back(scan.FileTable.rawName(f));
        }
        std::size_t kept = 0;
        const auto [firstChild, endChild] = folders.childRange(r);
        for (std::size_t c = firstChild; c < endChild; ++c) {
            kept += Removable(folders, c) ? 1 : 0;
        }
        // Reserved whole, so that the pointers on the stack stay valid.
        folder->folders.reserve(kept);
        for (std::size_t c = firstChild; c < endChild; ++c) {
            if (!Removable(folders, c)) {
                refused.push_back(c);
                continue;
            }
            folder->folders.push_back(
                {std::string(folders.nameOnDisk(c)), folders.identity(c), {}, {}});
            todo.emplace_back(&folder->folders.back(), c);
        }
    }
    return top;
}

}  // namespace

std::vector<RemovalTarget> RemovalPlanOf(const ScanResult& scan,
                                         const std::vector<std::size_t>& folderRecords,
                                         const std::vector<std::size_t>& fileRecords,
                                         std::vector<std::size_t>* refused) {
    const FolderTable& folders = scan.FolderTable;
    const std::size_t count = folders.recordCount();
    std::vector<std::size_t> left;

    // A folder is chosen, or lies below one chosen: the tables list a folder's parent before
    // it, so one pass in record order finds every folder below a chosen one.
    std::vector<std::uint8_t> chosen(count, 0);
    std::vector<std::uint8_t> below(count, 0);
    for (const std::size_t r : folderRecords) {
        if (r >= count) {
            continue;
        }
        if (Removable(folders, r)) {
            chosen[r] = 1;
        } else {
            left.push_back(r);
        }
    }
    if (!folderRecords.empty()) {
        for (std::size_t r = 1; r < count; ++r) {
            const std::size_t parent = folders.parentOf(r);
            below[r] = static_cast<std::uint8_t>(chosen[parent] != 0 || below[parent] != 0);
        }
    }

    // What each target holds: (the folder it is in, whether a file, its record), in order.
    struct Item {
        std::size_t parent;
        bool file;
        std::size_t record;
        bool operator<(const Item& other) const {
            return std::tie(parent, file, record) <
                   std::tie(other.parent, other.file, other.record);
        }
        bool operator==(const Item&) const = default;
    };
    std::vector<Item> items;
    for (std::size_t r = 1; r < count; ++r) {
        if (chosen[r] != 0 && below[r] == 0) {
            items.push_back({folders.parentOf(r), false, r});
        }
    }
    if (!fileRecords.empty()) {
        const FileFolders fileFolders(folders);
        for (const std::size_t f : fileRecords) {
            std::size_t folder = 0;
            if (f < scan.FileTable.recordCount() && fileFolders.find(f, folder) &&
                chosen[folder] == 0 && below[folder] == 0) {
                items.push_back({folder, true, f});
            }
        }
    }
    std::sort(items.begin(), items.end());
    items.erase(std::unique(items.begin(), items.end()), items.end());

    std::vector<RemovalTarget> targets;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const Item& item = items[i];
        if (i == 0 || item.parent != items[i - 1].parent) {
            targets.push_back({std::string(folders.location(item.parent)),
                               folders.identity(item.parent),
                               {},
                               {},
                               0});
        }
        RemovalTarget& target = targets.back();
        if (item.file) {
            target.files.emplace_back(scan.FileTable.rawName(item.record));
            if (scan.FileTable.counted(item.record)) {
                target.bytes += static_cast<long double>(scan.FileTable.size(item.record));
            }
        } else {
            target.bytes += folders.counts(item.record).bytes;
            target.folders.push_back(FolderOf(scan, item.record, left));
        }
    }
    if (refused != nullptr) {
        std::sort(left.begin(), left.end());
        left.erase(std::unique(left.begin(), left.end()), left.end());
        *refused = std::move(left);
    }
    return targets;
}

ReadAgain ReadAgainAfter(std::string_view root, const std::vector<RemovalTarget>& plan) {
    ReadAgain again;
    for (const RemovalTarget& target : plan) {
        const std::string& folder = target.parentLocation;
        for (const RemovalFolder& removed : target.folders) {
            again.relist.push_back(PathIn(folder, removed.name));
        }
        ReadEntriesAgain(again, root, folder);
    }
    return again;
}

}  // namespace qelm
