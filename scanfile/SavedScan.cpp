/*
 * Keeps a saved scan's names in large blocks and finds its folders by identity. While entries are
 * read, storeName copies each name into the current block and notes in the entry where it lies.
 * Once they are in, indexFolders builds a sorted table of folder identities, which folderOf
 * searches by halves. Sorting and searching must both use the order IdentityBefore gives, or the
 * search goes astray.
 */
#include "scanfile/SavedScan.h"

#include <algorithm>
#include <cstring>
#include <tuple>

namespace qelm {

namespace {

// The device number given to folders whose file tells none: no device of a machine has it.
constexpr std::uint64_t NoDevice = std::numeric_limits<std::uint64_t>::max();

bool IdentityBefore(const FolderIdentity& a, const FolderIdentity& b) {
    return std::tie(a.device, a.inode) < std::tie(b.device, b.inode);
}

}  // namespace

void SavedScan::storeName(SavedEntry& entry, std::string_view name) {
    // A name is not split over two blocks. blockUsed_ starts at the block size, so the first name
    // makes the first block.
    if (NameBlockSize - blockUsed_ < name.size()) {
        blocks_.push_back(std::make_unique_for_overwrite<char[]>(NameBlockSize));
        blockUsed_ = 0;
    }
    std::memcpy(blocks_.back().get() + blockUsed_, name.data(), name.size());
    entry.nameBlock = static_cast<std::uint32_t>(blocks_.size() - 1);
    entry.nameOffset = static_cast<std::uint32_t>(blockUsed_);
    entry.nameSize = static_cast<std::uint16_t>(name.size());
    blockUsed_ += name.size();
}

std::uint32_t SavedScan::folderOf(const FolderIdentity& identity) const {
    const auto found = std::lower_bound(folders_.begin(), folders_.end(), identity,
                                        [](const auto& folder, const FolderIdentity& id) {
                                            return IdentityBefore(folder.first, id);
                                        });
    return found != folders_.end() && found->first == identity ? found->second : SavedEntry::None;
}

void SavedScan::indexFolders() {
    folders_.clear();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].folder) {
            folders_.emplace_back(entries[i].identity, static_cast<std::uint32_t>(i));
        }
    }
    // Stable, so among equal identities the earliest entry stays first and keeps its identity.
    std::stable_sort(folders_.begin(), folders_.end(),
                     [](const auto& a, const auto& b) { return IdentityBefore(a.first, b.first); });
    // A folder whose identity is unknown or taken by an earlier one gets one of its own.
    bool renamed = false;
    for (std::size_t i = 0; i < folders_.size(); ++i) {
        const bool taken = i > 0 && folders_[i].first == folders_[i - 1].first;
        if (!folders_[i].first.known() || taken) {
            // The entry's index plus one is unique among the folders: entry 7 gets inode 8.
            entries[folders_[i].second].identity = {NoDevice,
                                                    folders_[i].second + std::uint64_t{1}};
            renamed = true;
        }
    }
    // The table still holds the old identities; without this second sort folderOf could miss
    // folders.
    if (renamed) {
        for (auto& folder : folders_) {
            folder.first = entries[folder.second].identity;
        }
        std::sort(folders_.begin(), folders_.end(),
                  [](const auto& a, const auto& b) { return IdentityBefore(a.first, b.first); });
    }
}

}  // namespace qelm
