#include "engine/FolderListing.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>

#include "engine/TextFormat.h"
#include "platform/ShiftJis.h"

namespace qelm {

namespace {

/// Writes the texts of file records one after the other into blocks of at most a table block,
/// each exactly as large as what it holds.
class FileTextWriter {
  public:
    FileTextWriter(StoredFileTexts& texts, std::size_t expectedRecords) : texts_(texts) {
        scratch_.reserve(std::min(expectedRecords * TypicalRecordSize, StringTable::BlockSize));
    }

    void add(std::string_view name, std::string_view date, std::string_view sizeKey,
             std::string_view attr, std::size_t extSize) {
        const std::size_t size = name.size() + date.size() + sizeKey.size() + attr.size();
        if (name.size() > std::numeric_limits<std::uint16_t>::max() ||
            std::max({date.size(), sizeKey.size(), attr.size()}) >
                std::numeric_limits<std::uint8_t>::max()) {
            throw std::length_error("file record texts too long");
        }
        if (scratch_.size() + size > StringTable::BlockSize) {
            seal();
        }
        texts_.records.push_back(
            {static_cast<std::uint32_t>(texts_.blocks.size()),
             static_cast<std::uint32_t>(scratch_.size()), static_cast<std::uint16_t>(name.size()),
             static_cast<std::uint16_t>(extSize), static_cast<std::uint8_t>(date.size()),
             static_cast<std::uint8_t>(sizeKey.size()), static_cast<std::uint8_t>(attr.size())});
        scratch_.append(name).append(date).append(sizeKey).append(attr);
    }

    /// Closes the last block.
    void finish() {
        if (!scratch_.empty()) {
            seal();
        }
    }

  private:
    static constexpr std::size_t TypicalRecordSize = 48;

    void seal() {
        auto block = std::make_unique_for_overwrite<char[]>(scratch_.size());
        std::memcpy(block.get(), scratch_.data(), scratch_.size());
        texts_.blocks.push_back(std::move(block));
        texts_.blockSizes.push_back(scratch_.size());
        scratch_.clear();
    }

    StoredFileTexts& texts_;
    std::string scratch_;
};

std::string_view NameOf(const StoredFileTexts& texts, const StoredFileTexts::Record& r) {
    return {texts.blocks[r.block].get() + r.offset, r.nameSize};
}

/// Puts `items` in the program's order of their names (the Shift-JIS bytes, then the names' own
/// bytes), equal names in the order they had. Each name is converted once.
template <typename Item, typename NameOfItem>
void OrderByName(std::vector<Item>& items, NameOfItem nameOf) {
    if (items.size() < 2) {
        return;
    }
    std::vector<std::string> storage(items.size());
    std::vector<std::string_view> forms(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        forms[i] = ShiftJisSortForm(nameOf(items[i]), storage[i]);
    }
    std::vector<std::uint32_t> order(items.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        order[i] = static_cast<std::uint32_t>(i);
    }
    std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        return CompareShiftJisOrder(forms[a], nameOf(items[a]), forms[b], nameOf(items[b])) < 0;
    });
    std::vector<Item> ordered;
    ordered.reserve(items.size());
    for (const std::uint32_t i : order) {
        ordered.push_back(std::move(items[i]));
    }
    items = std::move(ordered);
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

ListingPart ReadEntries(const OpenFolder& folder, const ListingRequest& request, std::size_t begin,
                        std::size_t end) {
    ListingPart part;
    FileTextWriter files(part.files, end - begin);
    std::string location;
    for (std::size_t i = begin; i < end; ++i) {
        const std::optional<FolderEntry> entry = folder.entry(i, location);
        if (!entry || (entry->attributes & Attribute::VolumeLabel) != 0) {
            continue;
        }
        std::string name = UpperCased(entry->name);
        if ((entry->attributes & Attribute::Directory) != 0) {
            if (name.starts_with('.')) {
                continue;
            }
            std::string path;
            path.reserve(request.folderPath.size() + 1 + name.size());
            path.append(request.folderPath).append("\\").append(name);
            part.folders.push_back({std::move(path), IntToStr(PackDosDateTime(entry->lastWrite)),
                                    std::move(name), std::string(entry->location), entry->identity,
                                    0});
            continue;
        }
        const std::string date =
            FormatFileDate(UnpackDosDateTime(PackDosDateTime(entry->lastWrite)));
        const std::string attr =
            IntToStr(entry->attributes == 0 ? Attribute::Archive : entry->attributes);
        files.add(name, date, SizeKeyOf(entry->size), attr, FileExtension(name).size());
        part.bytes += static_cast<long double>(entry->size);
    }
    files.finish();
    return part;
}

ListedFolder JoinParts(const ListingRequest& request, std::vector<ListingPart> parts,
                       ListingOutcome outcome) {
    ListedFolder listed;
    listed.levelText = IntToStr(request.level);
    listed.parentId = request.parentId;
    listed.folderPath = request.folderPath;
    listed.outcome = outcome;
    StoredFileTexts& files = listed.files;
    for (ListingPart& part : parts) {
        for (FoundFolder& folder : part.folders) {
            folder.returnIndex = static_cast<std::int32_t>(listed.folders.size());
            listed.folders.push_back(std::move(folder));
        }
        const auto firstBlock = static_cast<std::uint32_t>(files.blocks.size());
        for (StoredFileTexts::Record record : part.files.records) {
            record.block += firstBlock;
            files.records.push_back(record);
        }
        std::move(part.files.blocks.begin(), part.files.blocks.end(),
                  std::back_inserter(files.blocks));
        files.blockSizes.insert(files.blockSizes.end(), part.files.blockSizes.begin(),
                                part.files.blockSizes.end());
        listed.counters.ListedBytes += part.bytes;
    }
    // Within one listing every `Path` has the same prefix, so ordering by `Level` and `Path`
    // is ordering by name.
    OrderByName(listed.folders, [](const FoundFolder& f) { return std::string_view(f.name); });
    OrderByName(files.records,
                [&files](const StoredFileTexts::Record& r) { return NameOf(files, r); });
    listed.counters.ListedFolders = static_cast<std::int32_t>(listed.folders.size());
    listed.counters.ListedFiles = static_cast<std::int32_t>(files.records.size());
    return listed;
}

ListedFolder ListFolder(FileSystem& fileSystem, const ListingRequest& request) {
    const std::unique_ptr<OpenFolder> folder = fileSystem.openFolder(request.place);
    std::vector<ListingPart> parts;
    parts.push_back(ReadEntries(*folder, request, 0, folder->entryCount()));
    return JoinParts(request, std::move(parts), folder->outcome());
}

bool ListingAppend::appendSome(ScanState& state, std::size_t& budget) {
    StoredFileTexts& files = listed_.files;
    if (!blocksAdopted_) {
        firstBlock_ = state.FileTable.adoptBlocks(files);
        blocksAdopted_ = true;
    }
    for (; budget > 0 && nextFolder_ < listed_.folders.size(); ++nextFolder_, --budget) {
        const FoundFolder& f = listed_.folders[nextFolder_];
        state.FolderTable.appendRecord(
            {listed_.levelText, listed_.parentId, IntToStr(std::int64_t{firstId_} + f.returnIndex),
             f.path, f.time, "0", "0", "0", "0", "0", f.name},
            f.location, f.identity);
    }
    for (; budget > 0 && nextFile_ < files.records.size(); ++nextFile_, --budget) {
        state.FileTable.appendStored(files.records[nextFile_], firstBlock_, listed_.folderPath,
                                     folderEntry_);
    }
    if (nextFolder_ < listed_.folders.size() || nextFile_ < files.records.size()) {
        return false;
    }
    state.ListingCounters = listed_.counters;
    return true;
}

std::int32_t SubDirFind(ScanState& state, FileSystem& fileSystem, std::int32_t level,
                        std::int32_t firstId, std::string_view parentId,
                        std::string_view folderPath, const FolderPlace& place) {
    ListedFolder listed = ListFolder(fileSystem, {level, parentId, folderPath, place});
    ListingAppend append(listed, firstId);
    std::size_t unlimited = std::numeric_limits<std::size_t>::max();
    append.appendSome(state, unlimited);
    return state.ListingCounters.ListedFolders;
}

}  // namespace qelm
