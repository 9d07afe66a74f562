#include "engine/FolderListing.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <iterator>
#include <limits>
#include <optional>
#include <stdexcept>
#include <tuple>
#include <utility>

#include "engine/FileNameWriter.h"
#include "engine/TextFormat.h"
#include "platform/ShiftJis.h"

namespace qelm {

namespace {

/// The name of `r` upper-cased, from the twins of the blocks its name lies in.
std::string_view UpperNameOf(const std::vector<std::unique_ptr<char[]>>& upperNames,
                             const StoredFiles::Record& r) {
    return {upperNames[r.block].get() + r.offset, r.nameSize};
}

/// The first 8 bytes of `form` as a big-endian number, padded with zero bytes: names whose
/// prefixes differ are in the order of their prefixes.
std::uint64_t PrefixOf(std::string_view form) {
    std::uint64_t prefix = 0;
    for (std::size_t i = 0; i < 8; ++i) {
        prefix = prefix << 8 | (i < form.size() ? static_cast<unsigned char>(form[i]) : 0U);
    }
    return prefix;
}

/// The program's order of two names from their sort forms; equal names compare equal.
struct NameKey {
    std::uint64_t prefix = 0;
    std::string_view form;
    std::string_view name;

    NameKey(std::string_view text, std::string& storage)
        : form(ShiftJisSortForm(text, storage)), name(text) {
        prefix = PrefixOf(form);
    }

    int compare(const NameKey& other) const {
        if (prefix != other.prefix) {
            return prefix < other.prefix ? -1 : 1;
        }
        return CompareShiftJisOrder(form, name, other.form, other.name);
    }
};

/// Puts `items` in the program's order of their names (the Shift-JIS bytes, then the names' own
/// bytes), equal names in the order they had. Each name is converted once.
template <typename Item, typename NameOfItem>
void OrderByName(std::vector<Item>& items, NameOfItem nameOf) {
    if (items.size() < 2) {
        return;
    }
    struct Key {
        std::uint64_t prefix;
        std::uint32_t item;
    };
    // Only names that are not ASCII have a sort form of their own to keep; a deque keeps
    // the bytes of those kept while more are added.
    std::deque<std::string> storage;
    std::vector<std::string_view> forms(items.size());
    std::vector<Key> keys(items.size());
    std::string converted;
    for (std::size_t i = 0; i < items.size(); ++i) {
        forms[i] = ShiftJisSortForm(nameOf(items[i]), converted);
        if (forms[i].data() == converted.data()) {
            forms[i] = storage.emplace_back(std::move(converted));
            converted = {};
        }
        keys[i] = {PrefixOf(forms[i]), static_cast<std::uint32_t>(i)};
    }
    // Only equal names compare equal, and those keep their order by the item number.
    std::sort(keys.begin(), keys.end(), [&](const Key& a, const Key& b) {
        if (a.prefix != b.prefix) {
            return a.prefix < b.prefix;
        }
        const int order = CompareShiftJisOrder(forms[a.item], nameOf(items[a.item]), forms[b.item],
                                               nameOf(items[b.item]));
        return order != 0 ? order < 0 : a.item < b.item;
    });
    std::vector<Item> ordered;
    ordered.reserve(items.size());
    for (const Key& key : keys) {
        ordered.push_back(std::move(items[key.item]));
    }
    items = std::move(ordered);
}

/// Moves the items [from[r], to[r]) of each run `r`, each run in the program's order of names,
/// to `out` in that order, equal names in run order.
template <typename Item, typename NameOfItem>
void MergeRanges(std::vector<std::vector<Item>>& runs, const std::vector<std::size_t>& from,
                 const std::vector<std::size_t>& to, Item* out, NameOfItem nameOf) {
    struct Head {
        std::size_t next = 0;
        std::string storage;
        std::optional<NameKey> key;
    };
    std::vector<Head> heads(runs.size());
    const auto load = [&](std::size_t r) {
        heads[r].key.emplace(nameOf(runs[r][heads[r].next]), heads[r].storage);
    };
    // A heap of the runs by their first names not yet taken; the earlier run first on a tie.
    const auto later = [&](std::size_t a, std::size_t b) {
        const int order = heads[a].key->compare(*heads[b].key);
        return order != 0 ? order > 0 : a > b;
    };
    std::vector<std::size_t> heap;
    for (std::size_t r = 0; r < runs.size(); ++r) {
        heads[r].next = from[r];
        if (from[r] < to[r]) {
            load(r);
            heap.push_back(r);
        }
    }
    std::make_heap(heap.begin(), heap.end(), later);
    while (!heap.empty()) {
        std::pop_heap(heap.begin(), heap.end(), later);
        const std::size_t r = heap.back();
        *out++ = std::move(runs[r][heads[r].next]);
        if (++heads[r].next < to[r]) {
            load(r);
            std::push_heap(heap.begin(), heap.end(), later);
        } else {
            heap.pop_back();
        }
    }
}

/// Merges `runs`, each in the program's order of names, into one list in that order, equal
/// names in run order, and releases them. With a pool, pieces of the result bounded by names
/// taken from the runs are merged on its threads at once.
template <typename Item, typename NameOfItem>
std::vector<Item> MergeByName(std::vector<std::vector<Item>>& runs, NameOfItem nameOf,
                              const ListingPool::Poster* poster) {
    std::size_t total = 0;
    std::size_t nonEmpty = 0;
    for (const std::vector<Item>& run : runs) {
        total += run.size();
        nonEmpty += run.empty() ? 0 : 1;
    }
    std::vector<Item> merged;
    if (nonEmpty <= 1) {
        for (std::vector<Item>& run : runs) {
            if (!run.empty()) {
                merged = std::move(run);
            }
        }
        return merged;
    }
    constexpr std::size_t ItemsPerPiece = 32768;
    const std::size_t pieces = poster == nullptr ? 1
                                                 : std::clamp<std::size_t>(total / ItemsPerPiece, 1,
                                                                           4 * poster->threads());
    // cuts[p][r]: where piece p begins in run r; the last row ends every run.
    std::vector<std::vector<std::size_t>> cuts(pieces + 1, std::vector<std::size_t>(runs.size()));
    for (std::size_t r = 0; r < runs.size(); ++r) {
        cuts[pieces][r] = runs[r].size();
    }
    if (pieces > 1) {
        // The bounds: names spread evenly over the merged order, chosen from a sample of every
        // run in that order.
        struct Sampled {
            std::size_t run;
            std::size_t index;
        };
        std::vector<Sampled> sample;
        const std::size_t step = std::max<std::size_t>(1, total / (pieces * 64));
        for (std::size_t r = 0; r < runs.size(); ++r) {
            for (std::size_t i = step / 2; i < runs[r].size(); i += step) {
                sample.push_back({r, i});
            }
        }
        // Whether item `i` of run `r` comes before item `j` of run `q` in the merged order.
        const auto before = [&](std::size_t r, std::size_t i, std::size_t q, std::size_t j) {
            std::string storageA;
            std::string storageB;
            const int order = NameKey(nameOf(runs[r][i]), storageA)
                                  .compare(NameKey(nameOf(runs[q][j]), storageB));
            return order != 0 ? order < 0 : (r != q ? r < q : i < j);
        };
        std::sort(sample.begin(), sample.end(), [&](const Sampled& a, const Sampled& b) {
            return before(a.run, a.index, b.run, b.index);
        });
        for (std::size_t p = 1; p < pieces; ++p) {
            const Sampled bound = sample[p * sample.size() / pieces];
            for (std::size_t r = 0; r < runs.size(); ++r) {
                // The items of run r that come before the bound; runs are in order, so they
                // are a prefix.
                std::size_t low = 0;
                std::size_t high = runs[r].size();
                while (low < high) {
                    const std::size_t middle = low + (high - low) / 2;
                    if (before(r, middle, bound.run, bound.index)) {
                        low = middle + 1;
                    } else {
                        high = middle;
                    }
                }
                cuts[p][r] = low;
            }
        }
    }
    std::vector<std::size_t> starts(pieces + 1, 0);
    for (std::size_t p = 0; p < pieces; ++p) {
        starts[p + 1] = starts[p];
        for (std::size_t r = 0; r < runs.size(); ++r) {
            starts[p + 1] += cuts[p + 1][r] - cuts[p][r];
        }
    }
    merged.resize(total);
    const auto mergePieces = [&](std::size_t begin, std::size_t end) {
        for (std::size_t p = begin; p < end; ++p) {
            MergeRanges(runs, cuts[p], cuts[p + 1], merged.data() + starts[p], nameOf);
        }
    };
    if (pieces > 1) {
        ParallelFor(*poster, pieces, 1, mergePieces);
    } else {
        mergePieces(0, 1);
    }
    std::vector<std::vector<Item>>().swap(runs);
    return merged;
}

}  // namespace

ListingPart ReadEntries(const OpenFolder& folder, const ListingRequest& request, std::size_t begin,
                        std::size_t end) {
    ListingPart part;
    FileNameWriter files(part.files, &part.upperNames, end - begin);
    std::string location;  // a subfolder's, built by the folder and taken by its record
    const ExclusionPatterns* exclusions = request.exclusions;
    // For patterns of paths: the folder's path from the root and a "/", each entry's name after.
    std::string entryPath;
    if (exclusions != nullptr && exclusions->hasPathPatterns()) {
        PathFromRoot(request.place.root, request.place.location, {}, entryPath);
    }
    const std::size_t folderPathSize = entryPath.size();
    const auto leftOut = [&](std::string_view name) {
        if (exclusions->matchesName(name)) {
            return true;
        }
        if (!exclusions->hasPathPatterns()) {
            return false;
        }
        entryPath.resize(folderPathSize);
        entryPath.append(name);
        return exclusions->matchesPath(entryPath);
    };
    for (std::size_t i = begin; i < end; ++i) {
        const std::optional<FolderEntry> entry = folder.entry(i, location);
        if (!entry || (entry->attributes & Attribute::VolumeLabel) != 0) {
            continue;
        }
        if ((entry->attributes & Attribute::Directory) != 0) {
            std::string name = UpperCased(entry->name);
            if (name.starts_with('.') && !request.dotFolders) {
                ++part.dotFoldersSkipped;
                continue;
            }
            // A mount point stays one: it is not listed either way.
            const bool excluded =
                !entry->location.empty() &&
                (entry->excluded || (exclusions != nullptr && leftOut(entry->name)));
            const auto returnIndex = static_cast<std::int32_t>(part.folders.size());
            std::string found = entry->location.data() == location.data()
                                    ? std::exchange(location, {})
                                    : std::string(entry->location);
            part.folders.push_back({PackDosDateTime(entry->lastWrite), std::move(name),
                                    std::move(found), entry->identity, entry->allocated,
                                    returnIndex, entry->stamp, excluded});
            continue;
        }
        if (exclusions != nullptr && leftOut(entry->name)) {
            continue;
        }
        const bool sizeOnDisk = request.allocatedSizes && entry->allocated >= 0;
        const std::int64_t size = sizeOnDisk ? entry->allocated : entry->size;
        const std::uint32_t links = std::max<std::uint32_t>(entry->links, 1);
        const auto blocks =
            static_cast<long double>(entry->allocated >= 0 ? entry->allocated : entry->size);
        part.blocks.blocks += links == 1 ? blocks : blocks / links;
        const std::int64_t beyondBlocks =
            !sizeOnDisk && entry->allocated >= 0 && size > entry->allocated
                ? size - entry->allocated
                : 0;
        if (links == 1 && beyondBlocks > 0) {
            ++part.blocks.longerFiles;
            part.blocks.beyondBlocks += static_cast<long double>(beyondBlocks);
        }
        files.begin().append(entry->name);
        files.end(FileExtension(entry->name).size(), PackDosDateTime(entry->lastWrite), size,
                  entry->attributes == 0 ? Attribute::Archive : entry->attributes);
        part.bytes += static_cast<long double>(size);
        if (links > 1) {
            // Where its texts lie tells its record apart once the records are ordered.
            const StoredFiles::Record& record = part.files.records.back();
            part.linkedFiles.push_back(
                {record.block, record.offset, {0, 0, entry->identity, size, beyondBlocks}});
        }
    }
    files.finish();
    OrderPart(part);
    return part;
}

void OrderPart(ListingPart& part) {
    OrderByName(part.folders, [](const FoundFolder& f) { return std::string_view(f.name); });
    OrderByName(part.files.records,
                [&part](const StoredFiles::Record& r) { return UpperNameOf(part.upperNames, r); });
}

ListedFolder JoinParts(const ListingRequest& request, std::vector<ListingPart> parts,
                       const OpenFolder* folder, const ListingPool::Poster* poster) {
    ListedFolder listed;
    listed.level = request.level;
    listed.parentId = request.parentId;
    listed.folderPath = request.folderPath;
    if (folder != nullptr) {
        listed.outcome = folder->outcome();
        listed.namesLeftOut = folder->namesLeftOut();
    }
    listed.ownAllocated =
        request.ownAllocated >= 0 || folder == nullptr ? request.ownAllocated : folder->allocated();
    StoredFiles& files = listed.files;
    std::vector<std::unique_ptr<char[]>> upperNames;  // of files.blocks, block for block
    std::vector<std::vector<FoundFolder>> folderRuns;
    std::vector<std::vector<StoredFiles::Record>> fileRuns;
    folderRuns.reserve(parts.size());
    fileRuns.reserve(parts.size());
    std::int32_t foldersBefore = 0;
    for (ListingPart& part : parts) {
        // The folders are numbered in return order across the parts, the records point into
        // the joined list of blocks.
        for (FoundFolder& folder : part.folders) {
            folder.returnIndex += foldersBefore;
        }
        foldersBefore += static_cast<std::int32_t>(part.folders.size());
        const auto firstBlock = static_cast<std::uint32_t>(files.blocks.size());
        if (firstBlock != 0) {
            for (StoredFiles::Record& record : part.files.records) {
                record.block += firstBlock;
            }
            for (LinkedFile& linked : part.linkedFiles) {
                linked.block += firstBlock;
            }
        }
        std::move(part.files.blocks.begin(), part.files.blocks.end(),
                  std::back_inserter(files.blocks));
        std::move(part.upperNames.begin(), part.upperNames.end(), std::back_inserter(upperNames));
        files.blockSizes.insert(files.blockSizes.end(), part.files.blockSizes.begin(),
                                part.files.blockSizes.end());
        listed.counters.ListedBytes += part.bytes;
        listed.blocks.blocks += part.blocks.blocks;
        listed.blocks.longerFiles += part.blocks.longerFiles;
        listed.blocks.beyondBlocks += part.blocks.beyondBlocks;
        listed.dotFoldersSkipped += part.dotFoldersSkipped;
        listed.linkedFiles.insert(listed.linkedFiles.end(), part.linkedFiles.begin(),
                                  part.linkedFiles.end());
        folderRuns.push_back(std::move(part.folders));
        fileRuns.push_back(std::move(part.files.records));
    }
    std::vector<ListingPart>().swap(parts);
    // Within one listing every `Path` has the same prefix, so ordering by `Level` and `Path`
    // is ordering by name.
    listed.folders = MergeByName(
        folderRuns, [](const FoundFolder& f) { return std::string_view(f.name); }, poster);
    files.records = MergeByName(
        fileRuns,
        [&upperNames](const StoredFiles::Record& r) { return UpperNameOf(upperNames, r); }, poster);
    listed.counters.ListedFolders = static_cast<std::int32_t>(listed.folders.size());
    listed.counters.ListedFiles = static_cast<std::int32_t>(files.records.size());
    return listed;
}

ListedFolder ListFolder(const OpenFolder& folder, const ListingRequest& request) {
    std::vector<ListingPart> parts;
    parts.push_back(ReadEntries(folder, request, 0, folder.entryCount()));
    return JoinParts(request, std::move(parts), &folder);
}

bool ReportsAllocation(DriveReader& drive, std::string_view root) {
    constexpr std::size_t FoldersToLook = 64;
    constexpr std::size_t FilesToLook = 16;
    std::deque<std::pair<std::string, FolderIdentity>> folders;
    folders.emplace_back(std::string(root), FolderIdentity{});
    std::size_t nonEmpty = 0;
    std::string location;
    for (std::size_t f = 0; f < folders.size() && f < FoldersToLook; ++f) {
        const std::unique_ptr<OpenFolder> folder =
            drive.openFolder({root, folders[f].first, folders[f].second});
        for (std::size_t i = 0; i < folder->entryCount(); ++i) {
            const std::optional<FolderEntry> entry = folder->entry(i, location);
            if (!entry) {
                continue;
            }
            if ((entry->attributes & Attribute::Directory) != 0) {
                if (!entry->location.empty()) {
                    folders.emplace_back(std::string(entry->location), entry->identity);
                }
            } else if ((entry->attributes & Attribute::Archive) != 0 && entry->size > 0) {
                if (entry->allocated > 0) {
                    return true;
                }
                if (++nonEmpty == FilesToLook) {
                    return false;
                }
            }
        }
    }
    return nonEmpty == 0;
}

bool ListingAppend::appendSome(ScanState& state, std::size_t& budget) {
    StoredFiles& files = listed_.files;
    if (!blocksAdopted_) {
        firstBlock_ = state.Result.FileTable.adoptBlocks(files);
        blocksAdopted_ = true;
    }
    for (; budget > 0 && nextFolder_ < listed_.folders.size(); ++nextFolder_, --budget) {
        const FoundFolder& f = listed_.folders[nextFolder_];
        std::vector<ListingFacts>& facts = state.Result.FolderListings;
        // Room first, so that the record never goes without its facts; grown as push_back
        // grows, not by one.
        if (facts.size() == facts.capacity()) {
            facts.reserve(facts.size() * 2 + 16);
        }
        const std::int64_t id = firstId_ + f.returnIndex;
        if (parentRecord_ != 0 && !f.location.empty()) {
            // Its path and location are its parent's and its names: only the names are kept.
            const std::string_view location = f.location;
            state.Result.FolderTable.appendChild({listed_.level, listed_.parentId, id, f.time,
                                                  f.name, location.substr(location.rfind('/') + 1)},
                                                 parentRecord_, f.identity, f.stamp);
        } else {
            std::string path(folderPath(state));
            path.append("\\").append(f.name);
            state.Result.FolderTable.appendRecord(
                {listed_.level, listed_.parentId, id, path, f.time, f.name}, f.location, f.identity,
                parentRecord_, f.stamp);
        }
        ListingFacts& added = facts.emplace_back();
        added.allocatedSeen = f.allocated;
        added.excluded = f.excluded;
    }
    const std::vector<LinkedFile>& linked = listed_.linkedFiles;
    for (; budget > 0 && nextFile_ < files.records.size(); ++nextFile_, --budget) {
        const StoredFiles::Record& record = files.records[nextFile_];
        const std::size_t fileRecord = state.Result.FileTable.recordCount();
        if (folderEntry_ == FileTable::NoEntry) {
            placeFolderText(state);
        }
        state.Result.FileTable.appendStored(record, firstBlock_, folderText_, folderEntry_,
                                            folderTextBase_);
        if (linked.empty()) {
            continue;
        }
        // The linked files lie in the order of their texts, the records in name order.
        const auto found = std::lower_bound(
            linked.begin(), linked.end(), record, [](const LinkedFile& l, const auto& r) {
                return std::tie(l.block, l.offset) < std::tie(r.block, r.offset);
            });
        if (found != linked.end() && found->block == record.block &&
            found->offset == record.offset) {
            LinkedName name = found->name;
            name.fileRecord = fileRecord;
            name.folder = static_cast<std::uint32_t>(parentRecord_);
            state.Result.LinkedNames.push_back(name);
        }
    }
    if (nextFolder_ < listed_.folders.size() || nextFile_ < files.records.size()) {
        return false;
    }
    state.Run.ListingCounters = listed_.counters;
    return true;
}

std::string_view ListingAppend::folderPath(const ScanState& state) {
    if (parentRecord_ == 0) {
        return listed_.folderPath;
    }
    if (!folderPath_) {
        folderPath_ = state.Result.FolderTable.path(parentRecord_);
    }
    return *folderPath_;
}

void ListingAppend::placeFolderText(const ScanState& state) {
    folderTextBase_ = FileTable::NoEntry;
    if (parentRecord_ == 0) {
        folderText_ = listed_.folderPath;
        return;
    }
    // The folders from this one up to the nearest one above it with files of its own, whose
    // text this one's follows.
    const FolderTable& folders = state.Result.FolderTable;
    std::vector<std::size_t> below = {parentRecord_};
    std::size_t above = folders.parentOf(parentRecord_);
    while (folders.firstFile(above) == folders.endFile(above)) {
        if (above == 0) {
            folderText_ = folderPath(state);
            return;
        }
        below.push_back(above);
        above = folders.parentOf(above);
    }
    folderTextBase_ = state.Result.FileTable.folderEntryOf(folders.firstFile(above));
    folderTextBelow_.clear();
    for (std::size_t i = below.size(); i-- > 0;) {
        folderTextBelow_.append("\\").append(folders.folderName(below[i]));
    }
    folderText_ = folderTextBelow_;
}

std::int32_t SubDirFind(ScanState& state, FileSystem& fileSystem, std::int32_t level,
                        std::int64_t firstId, std::int64_t parentId, std::string_view folderPath,
                        const FolderPlace& place) {
    ListedFolder listed =
        ListFolder(*fileSystem.openFolder(place), {level, parentId, folderPath, place});
    ListingAppend append(listed, firstId);
    std::size_t unlimited = std::numeric_limits<std::size_t>::max();
    append.appendSome(state, unlimited);
    return state.Run.ListingCounters.ListedFolders;
}

}  // namespace qelm
