#include "engine/FolderListing.h"

#include <algorithm>
#include <numeric>
#include <vector>

#include "engine/TextFormat.h"

namespace qelm {

namespace {

/// The order that a stable sort of the records by `less` gives, as record indices.
template <typename Less>
std::vector<std::uint32_t> StableOrder(std::size_t records, Less less) {
    std::vector<std::uint32_t> order(records);
    std::iota(order.begin(), order.end(), 0U);
    std::stable_sort(order.begin(), order.end(), less);
    return order;
}

bool IsIdentity(const std::vector<std::uint32_t>& order) {
    for (std::size_t i = 0; i < order.size(); ++i) {
        if (order[i] != i) {
            return false;
        }
    }
    return true;
}

void OrderNewFolders(FolderTable& table, std::size_t firstRecord) {
    const std::size_t records = table.recordCount() - firstRecord;
    if (records < 2) {
        return;
    }
    struct Key {
        std::string_view level;
        std::string_view path;
    };
    std::vector<Key> keys;
    keys.reserve(records);
    for (std::size_t r = firstRecord; r < table.recordCount(); ++r) {
        keys.push_back({table.field(r, FolderField::Level), table.field(r, FolderField::Path)});
    }
    const auto order = StableOrder(records, [&](std::uint32_t a, std::uint32_t b) {
        if (keys[a].level != keys[b].level) {
            return keys[a].level < keys[b].level;
        }
        return keys[a].path < keys[b].path;
    });
    if (!IsIdentity(order)) {
        table.reorderTail(firstRecord, order);
    }
}

void OrderNewFiles(FileTable& table, std::size_t firstRecord) {
    const std::size_t records = table.recordCount() - firstRecord;
    if (records < 2) {
        return;
    }
    std::vector<std::string_view> names;
    names.reserve(records);
    for (std::size_t r = firstRecord; r < table.recordCount(); ++r) {
        names.push_back(table.field(r, FileField::FileName));
    }
    const auto order =
        StableOrder(records, [&](std::uint32_t a, std::uint32_t b) { return names[a] < names[b]; });
    if (!IsIdentity(order)) {
        table.reorderTail(firstRecord, order);
    }
}

}  // namespace

std::string UpperCased(std::string_view name) {
    std::string upper(name);
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return upper;
}

std::string_view FileExtension(std::string_view name) {
    const std::size_t dot = name.rfind('.');
    return dot == std::string_view::npos ? std::string_view{} : name.substr(dot);
}

std::string SizeKeyOf(std::int64_t size) {
    const std::string digits = IntToStr(size);
    const std::size_t n = digits.size();
    std::string key = n < 10 ? "0" : "";
    key += std::to_string(n);
    key += digits;
    return key;
}

std::int32_t SubDirFind(ScanState& state, FileSystem& fileSystem, std::int32_t level,
                        std::int32_t firstId, std::string_view parentId,
                        std::string_view folderPath, std::string_view location) {
    ListingCounters& counters = state.ListingCounters;
    counters = ListingCounters{};
    const std::size_t firstFolder = state.FolderTable.recordCount();
    const std::size_t firstFile = state.FileTable.recordCount();
    std::int32_t nextId = firstId;
    const std::string levelText = IntToStr(level);

    std::string path;
    fileSystem.listFolder(location, [&](const FolderEntry& entry) {
        if ((entry.attributes & Attribute::VolumeLabel) != 0) {
            return;
        }
        const std::string name = UpperCased(entry.name);
        if ((entry.attributes & Attribute::Directory) != 0) {
            if (name.starts_with('.')) {
                return;
            }
            path.assign(folderPath).append("\\").append(name);
            const std::string id = IntToStr(nextId++);
            const std::string time = IntToStr(PackDosDateTime(entry.lastWrite));
            state.FolderTable.appendRecord(
                {levelText, parentId, id, path, time, "0", "0", "0", "0", "0", name},
                entry.location);
            ++counters.ListedFolders;
            return;
        }
        const std::string date =
            FormatFileDate(UnpackDosDateTime(PackDosDateTime(entry.lastWrite)));
        const std::string sizeKey = SizeKeyOf(entry.size);
        const std::string attr =
            IntToStr(entry.attributes == 0 ? Attribute::Archive : entry.attributes);
        state.FileTable.appendRecord({name, date, sizeKey, attr, folderPath, FileExtension(name)});
        ++counters.ListedFiles;
        counters.ListedBytes += static_cast<long double>(entry.size);
    });

    OrderNewFolders(state.FolderTable, firstFolder);
    OrderNewFiles(state.FileTable, firstFile);
    return counters.ListedFolders;
}

}  // namespace qelm
