/*
 * Compares two scans and gives the folders and files found in either of them one entry each, with
 * a state. compareLevels walks the folder tree level by level: LevelMerge pairs the children of
 * each folder by name, and the pairs are appended to entries_ and flags_, which run in step, and
 * to folders_, which has one item per folder entry. settleFolders then goes backwards over
 * folders_ to decide which folders grew or shrank, leaving out bytes that one scan could not know.
 * The queries and LargestChanges read these tables and lean on their order.
 */
#include "engine/ScanComparison.h"

#include <algorithm>
#include <functional>
#include <stdexcept>

#include "engine/FileTable.h"

namespace qelm {

namespace {

/// How much of a folder's entries a scan holds.
enum class Listed : std::uint8_t { Whole, Partly, Not };

/// A folder's or file's entry in one scan's folder, as the merge takes it.
struct Child {
    std::string_view name;  // the name bytes; a mount point's as its record holds it
    // An index into the folder table when folder is set, into the file table otherwise.
    std::uint32_t record = 0;
    bool folder = false;
    bool mountPoint = false;
};

/// What one scan holds of its folder `record` (a folder record, or NoRecord).
Listed ListedOf(const ScanResult& scan, std::uint32_t record) {
    // A record without listing facts counts as not listed, so a name missing there proves nothing.
    // Record 0, the root, is exempt from the unlisted test.
    if (record == ScanComparison::NoRecord || record >= scan.FolderListings.size() ||
        !scan.FolderListings[record].listed || scan.FolderListings[record].excluded ||
        (record != 0 && scan.FolderTable.unlisted(record))) {
        return Listed::Not;
    }
    // The binary search needs UnreadableFolders ordered by record; otherwise a folder with a fault
    // could pass for one read whole.
    const auto unreadable = std::ranges::lower_bound(scan.UnreadableFolders, std::size_t{record},
                                                     {}, &UnreadableFolder::record);
    if (unreadable == scan.UnreadableFolders.end() || unreadable->record != record) {
        // Names a saved scan's program excluded may be any that the other scan has.
        return scan.FolderListings[record].namesLeftOut ? Listed::Partly : Listed::Whole;
    }
    // Partly still lets the entries found be compared, while a name missing there proves nothing;
    // Not also makes the folder itself Unknown.
    switch (unreadable->outcome.fault) {
        case ListingFault::None:
            return Listed::Whole;
        case ListingFault::ReadFailed:
        case ListingFault::DetailsUnreadable:
            return Listed::Partly;
        case ListingFault::CannotOpen:
        case ListingFault::Replaced:
            break;
    }
    return Listed::Not;
}

/// Whether the scan tells for each folder whether it skipped folders for their leading ".":
/// a scan read from a saved one tells only how many it skipped in all.
bool SkippedDotsKnownByFolder(const ScanResult& scan) {
    // 0 by folder against 5 in all means that the folders' own counts say nothing; 0 against 0
    // counts as known.
    std::int64_t byFolder = 0;
    for (const ListingFacts& facts : scan.FolderListings) {
        byFolder += facts.dotFoldersSkipped;
    }
    return byFolder == scan.Gaps.dotFoldersSkipped;
}

/// The entries of folder `record` of `scan`, ordered by name bytes, mount points last.
void ChildrenOf(const ScanResult& scan, std::uint32_t record, std::vector<Child>& children) {
    children.clear();
    if (record == ScanComparison::NoRecord) {
        return;
    }
    const FolderTable& folders = scan.FolderTable;
    const FileTable& files = scan.FileTable;
    const auto [firstFolder, endFolder] = folders.childRange(record);
    // Cut at the end of the file table, so that a range reaching beyond it adds no record that
    // does not exist.
    const std::uint64_t endFile =
        std::min<std::uint64_t>(folders.endFile(record), files.recordCount());
    children.reserve(endFolder - firstFolder + (endFile - folders.firstFile(record)));
    for (std::size_t c = firstFolder; c < endFolder; ++c) {
        const bool unlisted = folders.unlisted(c);
        children.push_back({unlisted ? folders.folderName(c) : folders.nameOnDisk(c),
                            static_cast<std::uint32_t>(c), true, unlisted});
    }
    for (std::uint64_t f = folders.firstFile(record); f < endFile; ++f) {
        children.push_back({files.rawName(f), static_cast<std::uint32_t>(f), false, false});
    }
    // The merge needs both sides in the same byte order and the mount points in one run at the
    // end. Equal names go by record, which keeps the order definite.
    std::ranges::sort(children, [](const Child& a, const Child& b) {
        if (a.mountPoint != b.mountPoint) {
            return b.mountPoint;
        }
        return a.name != b.name ? a.name < b.name : a.record < b.record;
    });
}

// The state shares one byte with the two folder bits, so its value must stay within StateMask and
// clear of them.
constexpr std::uint8_t StateBits(ChangeState state) {
    return static_cast<std::uint8_t>(state);
}

}  // namespace

// Unknown leaves the switch and takes the last return, as would a value outside the enum.
std::string_view ChangeStateText(ChangeState state) {
    switch (state) {
        case ChangeState::New:
            return "新規";
        case ChangeState::Deleted:
            return "削除";
        case ChangeState::Grown:
            return "増加";
        case ChangeState::Shrunk:
            return "減少";
        case ChangeState::Unchanged:
            return "変化なし";
        case ChangeState::KindChanged:
            return "種類が変化";
        case ChangeState::Unknown:
            break;
    }
    return "不明";
}

std::vector<std::string> DifferingChoices(const ScanChoices& then, const ScanChoices& now) {
    std::vector<std::string> differing;
    for (const ScanChoiceItem& item : ScanChoiceItems) {
        if (then.*item.choice != now.*item.choice) {
            const std::string_view text = item.item;
            // Cuts the label at "(&": "ABC(&D)" gives "ABC". Without that mark find returns npos
            // and substr keeps the whole text.
            differing.emplace_back(text.substr(0, text.find("(&")));
        }
    }
    if (then.exclusions != now.exclusions) {
        differing.emplace_back("除外するパターン");
    }
    return differing;
}

std::string DifferingChoicesNote(const ScanChoices& then, const ScanChoices& now) {
    const std::vector<std::string> differing = DifferingChoices(then, now);
    if (differing.empty()) {
        return {};
    }
    std::string note = "比べる2つのスキャンは選択が違います: ";
    for (std::size_t i = 0; i < differing.size(); ++i) {
        note += (i > 0 ? "、" : "") + differing[i];
    }
    return note;
}

/// Merges the entries of the folders of one round of a level, each piece of folders on its own:
/// what each folder holds in the two scans, matched by name, with each entry's state.
class ScanComparison::LevelMerge {
  public:
    // The result of one piece. entries and flags run in step, and counts cuts them into folders:
    // 2, 0, 3 shares five entries among three folders, the second of them empty.
    struct Output {
        std::vector<Entry> entries;
        std::vector<std::uint8_t> flags;
        std::vector<std::uint32_t> counts;  // the entries of each folder of the piece
    };

    explicit LevelMerge(const ScanComparison& comparison) : c_(comparison) {}

    void mergePiece(std::size_t firstFolder, std::size_t endFolder, Output& out) const {
        std::vector<Child> then;
        std::vector<Child> now;
        for (std::size_t f = firstFolder; f < endFolder; ++f) {
            const std::size_t before = out.entries.size();
            mergeFolder(c_.folders_[f].entry, then, now, out);
            // A folder without entries still adds its 0, or the counts after it would go to the
            // wrong folders.
            out.counts.push_back(static_cast<std::uint32_t>(out.entries.size() - before));
        }
    }

  private:
    void mergeFolder(std::size_t entry, std::vector<Child>& then, std::vector<Child>& now,
                     Output& out) const {
        // An entry that is a file on one side has a record there too, but in the file table;
        // NoRecord keeps it from being used as a folder record.
        const std::uint32_t thenFolder = c_.folderThen(entry) ? c_.recordThen(entry) : NoRecord;
        const std::uint32_t nowFolder = c_.folderNow(entry) ? c_.recordNow(entry) : NoRecord;
        ChildrenOf(c_.then_, thenFolder, then);
        ChildrenOf(c_.now_, nowFolder, now);
        // What lies in a folder gone, new or not known in one of the scans shares its state; a
        // folder both scans listed has its entries compared.
        const ChangeState state = c_.state(entry);
        // States are not settled yet: a folder that both scans listed still carries the Unchanged
        // it was given when paired, and just such folders end with forced false.
        bool forced = true;
        ChangeState inherited = state;
        if (state == ChangeState::KindChanged) {
            // A file that became a folder has only new entries below it, a folder that became a
            // file only deleted ones.
            inherited = nowFolder != NoRecord ? ChangeState::New : ChangeState::Deleted;
        } else if (state != ChangeState::New && state != ChangeState::Deleted &&
                   state != ChangeState::Unknown) {
            forced = false;
        }
        const Listed listedThen = forced ? Listed::Not : ListedOf(c_.then_, thenFolder);
        const Listed listedNow = forced ? Listed::Not : ListedOf(c_.now_, nowFolder);

        // A name missing now is Deleted only when the now scan read the folder whole and cannot
        // have skipped the name; otherwise it is Unknown. onlyNow applies the same rule with the
        // sides swapped.
        const auto onlyThen = [&](const Child& child) {
            ChangeState s = inherited;
            if (!forced) {
                s = listedNow == Listed::Whole && !mayHaveSkipped(true, nowFolder, child.name)
                        ? ChangeState::Deleted
                        : ChangeState::Unknown;
            }
            push(out, {child.record, NoRecord}, child.folder, false, s);
        };
        const auto onlyNow = [&](const Child& child) {
            ChangeState s = inherited;
            if (!forced) {
                s = listedThen == Listed::Whole && !mayHaveSkipped(false, thenFolder, child.name)
                        ? ChangeState::New
                        : ChangeState::Unknown;
            }
            push(out, {NoRecord, child.record}, false, child.folder, s);
        };
        const auto both = [&](const Child& a, const Child& b) {
            push(out, {a.record, b.record}, a.folder, b.folder,
                 forced ? inherited : pairState(a, b));
        };

        // Mount points are sorted last, so the first one ends the plain entries; without one this
        // is end().
        const auto thenPlain = std::ranges::find_if(then, &Child::mountPoint);
        const auto nowPlain = std::ranges::find_if(now, &Child::mountPoint);
        const std::size_t begin = out.entries.size();
        auto t = then.begin();
        auto n = now.begin();
        // Takes the smaller name each time: then a, c and now b, c give a as then only, b as now
        // only and c as a pair. Once one list is used up, the rest of the other stays unpaired.
        while (t != thenPlain || n != nowPlain) {
            if (n == nowPlain || (t != thenPlain && t->name < n->name)) {
                onlyThen(*t++);
            } else if (t == thenPlain || n->name < t->name) {
                onlyNow(*n++);
            } else {
                both(*t++, *n++);
            }
        }
        if (thenPlain == then.end() && nowPlain == now.end()) {
            return;
        }
        // A mount point's record holds its name upper-cased only: it is the entry of that name
        // in the other scan, a mount point there too or not.
        std::vector<bool> matchedNow(now.end() - nowPlain);
        // Mount points of both scans pair by equal stored names first. Those left look for a
        // partner among the entries already written, so this must follow the merge above; only
        // when both fail do they get an entry of their own.
        for (auto m = thenPlain; m != then.end(); ++m) {
            const auto other = std::find_if(nowPlain, now.end(), [&](const Child& c) {
                return !matchedNow[&c - &*nowPlain] && c.name == m->name;
            });
            if (other != now.end()) {
                matchedNow[other - nowPlain] = true;
                both(*m, *other);
            } else if (!adoptMountPoint(out, begin, *m, true)) {
                onlyThen(*m);
            }
        }
        for (auto m = nowPlain; m != now.end(); ++m) {
            if (!matchedNow[m - nowPlain] && !adoptMountPoint(out, begin, *m, false)) {
                onlyNow(*m);
            }
        }
    }

    /// Pairs the mount point `mount` of one scan with the entry of its name that only the other
    /// scan has among the entries from `begin` on; false when there is none.
    bool adoptMountPoint(Output& out, std::size_t begin, const Child& mount, bool mountThen) const {
        // begin is where this folder's entries start in the output; earlier ones belong to other
        // folders of the piece, which may hold the same name.
        for (std::size_t i = begin; i < out.entries.size(); ++i) {
            Entry& e = out.entries[i];
            const bool lone = mountThen ? e.then == NoRecord : e.now == NoRecord;
            if (!lone || (mountThen ? e.now : e.then) == NoRecord) {
                continue;
            }
            const bool folder = (out.flags[i] & (mountThen ? FolderNowBit : FolderThenBit)) != 0;
            const ScanResult& other = mountThen ? c_.now_ : c_.then_;
            const std::uint32_t record = mountThen ? e.now : e.then;
            const std::string_view name =
                folder ? other.FolderTable.nameOnDisk(record) : other.FileTable.rawName(record);
            // The other scan's name is compared upper-cased: "Data" fits a mount point kept as
            // "DATA".
            if (!SameUpperCased(name, mount.name)) {
                continue;
            }
            (mountThen ? e.then : e.now) = mount.record;
            // The mount point's side is a folder in any case, the other side only if the entry
            // found was one. The entry is completed where it stands, so the folder's count does
            // not grow.
            const bool thenFolder = mountThen || folder;
            const bool nowFolder = !mountThen || folder;
            // A mount point is not listed: what it holds is not known.
            out.flags[i] = static_cast<std::uint8_t>(
                (thenFolder ? FolderThenBit : 0) | (nowFolder ? FolderNowBit : 0) |
                StateBits(folder ? ChangeState::Unknown : ChangeState::KindChanged));
            return true;
        }
        return false;
    }

    ChangeState pairState(const Child& a, const Child& b) const {
        if (a.folder != b.folder) {
            return ChangeState::KindChanged;
        }
        if (a.folder) {
            // Settled once what lies below is compared, unless one scan did not list it.
            return ListedOf(c_.then_, a.record) == Listed::Not ||
                           ListedOf(c_.now_, b.record) == Listed::Not
                       ? ChangeState::Unknown
                       : ChangeState::Unchanged;
        }
        // Only sizes are compared: 100 then and 150 now is Grown, while a file rewritten at the
        // same size is Unchanged.
        const std::int64_t sizeThen = c_.then_.FileTable.size(a.record);
        const std::int64_t sizeNow = c_.now_.FileTable.size(b.record);
        return sizeNow > sizeThen   ? ChangeState::Grown
               : sizeNow < sizeThen ? ChangeState::Shrunk
                                    : ChangeState::Unchanged;
    }

    // Adds to both lists together, as an index must mean the same entry in each.
    static void push(Output& out, Entry entry, bool folderThen, bool folderNow, ChangeState state) {
        out.entries.push_back(entry);
        out.flags.push_back(static_cast<std::uint8_t>(
            (folderThen ? FolderThenBit : 0) | (folderNow ? FolderNowBit : 0) | StateBits(state)));
    }

    /// Whether a name that the scan lacks in its folder `record` may have been skipped there for
    /// its leading ".", which only folders are, and which a file of that name may have been then,
    /// or left out by the scan's patterns.
    bool mayHaveSkipped(bool nowSide, std::uint32_t record, std::string_view name) const {
        // This is the scan that lacks the name, and record is its folder there; the name itself
        // comes from the other scan.
        const ScanResult& scan = nowSide ? c_.now_ : c_.then_;
        if (const ExclusionPatterns& patterns = scan.Choices.exclusions; !patterns.empty()) {
            std::string path;
            if (patterns.hasPathPatterns()) {
                PathFromRoot(scan.FolderTable.location(0), scan.FolderTable.location(record), name,
                             path);
            }
            if (patterns.excludes(name, path)) {
                return true;
            }
        }
        if (!name.starts_with('.') || scan.Choices.dotFolders) {
            return false;
        }
        // Without counts by folder, any folder may have skipped the name. With them, a count above
        // 0 is enough for doubt, as it does not say which names: 1 skipped folder makes both ".a"
        // and ".b" uncertain.
        if (!(nowSide ? c_.dotsByFolderNow_ : c_.dotsByFolderThen_)) {
            return true;
        }
        return record < scan.FolderListings.size() &&
               scan.FolderListings[record].dotFoldersSkipped > 0;
    }

    const ScanComparison& c_;
};

ScanComparison::ScanComparison(const ScanResult& then, const ScanResult& now, ListingPool* pool)
    : then_(then),
      now_(now),
      dotsByFolderThen_(SkippedDotsKnownByFolder(then)),
      dotsByFolderNow_(SkippedDotsKnownByFolder(now)) {
    // Room for every record of both scans, the most the entries can be; only what is used is
    // ever touched.
    entries_.reserve(then.FolderTable.recordCount() + then.FileTable.recordCount() +
                     now.FolderTable.recordCount() + now.FileTable.recordCount());
    flags_.reserve(entries_.capacity());
    folders_.reserve(then.FolderTable.recordCount() + now.FolderTable.recordCount());
    // Record 0 is used as the root of both scans below, so a scan without folder records is
    // refused first.
    if (then.FolderTable.recordCount() == 0 || now.FolderTable.recordCount() == 0) {
        throw std::invalid_argument("a scan to compare holds no root folder");
    }
    // The roots are paired without looking at names. If either scan did not list its root, the
    // entry is Unknown, and mergeFolder passes that down to everything below.
    entries_.push_back({0, 0});
    const bool rootsListed = ListedOf(then, 0) != Listed::Not && ListedOf(now, 0) != Listed::Not;
    flags_.push_back(static_cast<std::uint8_t>(
        FolderThenBit | FolderNowBit |
        StateBits(rootsListed ? ChangeState::Unchanged : ChangeState::Unknown)));
    folders_.push_back({});
    // The order matters: settling needs the child ranges of every level in place.
    compareLevels(pool);
    settleFolders();
}

void ScanComparison::compareLevels(ListingPool* pool) {
    // A round's folders are merged together; their entries wait in the pieces' outputs until
    // they are appended in order.
    constexpr std::size_t RoundFolders = 8192;
    constexpr std::size_t PieceFolders = 32;
    const LevelMerge merge(*this);
    std::size_t levelBegin = 0;
    while (levelBegin < folders_.size()) {
        // Folders appended during this level lie from levelEnd on and form the next one: the root
        // is [0, 1), its 3 subfolders are [1, 4). The walk ends after a level that adds none.
        const std::size_t levelEnd = folders_.size();
        for (std::size_t round = levelBegin; round < levelEnd; round += RoundFolders) {
            const std::size_t roundEnd = std::min(levelEnd, round + RoundFolders);
            // Rounded up: 100 folders make (100 + 31) / 32 = 4 pieces, the last with 4 folders.
            std::vector<LevelMerge::Output> outputs((roundEnd - round + PieceFolders - 1) /
                                                    PieceFolders);
            // Each piece writes only the output at begin / PieceFolders, so the pieces share no
            // list they change. The tables of the comparison are only read meanwhile; appending to
            // them has to wait until all pieces are done.
            ParallelFor(
                pool, roundEnd - round, PieceFolders, [&](std::size_t begin, std::size_t end) {
                    merge.mergePiece(round + begin, round + end, outputs[begin / PieceFolders]);
                });
            // The outputs are taken in folder order, so the entries come out the same however the
            // threads ran.
            std::size_t f = round;
            for (LevelMerge::Output& out : outputs) {
                std::size_t next = 0;
                for (const std::uint32_t count : out.counts) {
                    // The positions are taken before anything is appended, so this folder's
                    // children form one unbroken run in entries_ and its subfolders one in
                    // folders_. settleFolders, parent and folderOfEntry rely on this order.
                    folders_[f].firstChild = static_cast<std::uint32_t>(entries_.size());
                    folders_[f].endChild = static_cast<std::uint32_t>(entries_.size() + count);
                    folders_[f].firstSubfolder = static_cast<std::uint32_t>(folders_.size());
                    ++f;
                    for (std::size_t i = next; i < next + count; ++i) {
                        entries_.push_back(out.entries[i]);
                        flags_.push_back(out.flags[i]);
                        if (isFolder(entries_.size() - 1)) {
                            // The new item's ranges stay 0 until the next level merges that
                            // folder.
                            folders_.push_back(
                                {static_cast<std::uint32_t>(entries_.size() - 1), 0, 0, 0, 0});
                        }
                    }
                    next += count;
                }
                // Releases the piece's lists at once, since their contents now stand in the
                // tables.
                out = {};
            }
        }
        levelBegin = levelEnd;
    }
}

// What an entry adds to its folder's total: a file that is not counted adds 0 here, although
// bytesThen and bytesNow still give its size.
long double ScanComparison::contribution(std::size_t entry, bool nowSide) const {
    const ScanResult& scan = nowSide ? now_ : then_;
    const std::uint32_t record = nowSide ? recordNow(entry) : recordThen(entry);
    if (record == NoRecord) {
        return 0;
    }
    if (nowSide ? folderNow(entry) : folderThen(entry)) {
        return scan.FolderTable.counts(record).bytes;
    }
    return scan.FileTable.counted(record) ? static_cast<long double>(scan.FileTable.size(record))
                                          : 0;
}

void ScanComparison::settleFolders() {
    // Deepest first, so that a folder's subfolders are settled before it.
    const auto compared = [this](std::size_t entry) {
        return folderThen(entry) && folderNow(entry) && state(entry) != ChangeState::Unknown;
    };
    // A subfolder's index in folders_ is greater than its parent's, so going backwards has its
    // unknownShift ready when the parent adds it up.
    for (std::size_t i = folders_.size(); i-- > 0;) {
        Folder& folder = folders_[i];
        long double shift = 0;
        std::size_t subfolder = folder.firstSubfolder;
        for (std::size_t c = folder.firstChild; c < folder.endChild; ++c) {
            // An Unknown child counts with its whole difference, as none of it is a proven change.
            // A compared subfolder hands up only the unknown part below it. New and Deleted
            // children add nothing, so their bytes remain in the folder's change.
            if (state(c) == ChangeState::Unknown) {
                shift += contribution(c, true) - contribution(c, false);
            } else if (compared(c)) {
                shift += static_cast<long double>(folders_[subfolder].unknownShift);
            }
            // Steps for each folder among the children, compared or not, since each has an item in
            // folders_; otherwise later children would read the wrong one.
            subfolder += isFolder(c) ? 1 : 0;
        }
        folder.unknownShift = static_cast<std::int64_t>(shift);
        const std::size_t entry = folder.entry;
        if (compared(entry)) {
            // With 1000 bytes then, 1300 now and a shift of 200, 100 remain and the folder is
            // Grown. Only the net counts: one file up by 10 beside another down by 10 leaves it
            // Unchanged.
            const long double difference = bytesNow(entry) - bytesThen(entry) - shift;
            const ChangeState settled = difference > 0   ? ChangeState::Grown
                                        : difference < 0 ? ChangeState::Shrunk
                                                         : ChangeState::Unchanged;
            flags_[entry] =
                static_cast<std::uint8_t>((flags_[entry] & ~StateMask) | StateBits(settled));
        }
    }
}

long double ScanComparison::bytesThen(std::size_t entry) const {
    const std::uint32_t record = recordThen(entry);
    if (record == NoRecord) {
        return 0;
    }
    return folderThen(entry) ? then_.FolderTable.counts(record).bytes
                             : static_cast<long double>(then_.FileTable.size(record));
}

long double ScanComparison::bytesNow(std::size_t entry) const {
    const std::uint32_t record = recordNow(entry);
    if (record == NoRecord) {
        return 0;
    }
    return folderNow(entry) ? now_.FolderTable.counts(record).bytes
                            : static_cast<long double>(now_.FileTable.size(record));
}

// Now minus then, in bytes: a new file of 40 gives 40, a deleted one -40. Unknown gives 0 even
// where the sizes differ.
std::int64_t ScanComparison::change(std::size_t entry) const {
    const ChangeState s = state(entry);
    if (s == ChangeState::Unknown) {
        return 0;
    }
    long double difference = bytesNow(entry) - bytesThen(entry);
    // Leaves out what is not known below the folder, as settleFolders did when it chose the state.
    if (folderThen(entry) && folderNow(entry)) {
        difference -= static_cast<long double>(folders_[folderOfEntry(entry)].unknownShift);
    }
    return static_cast<std::int64_t>(difference);
}

// Folders are appended with rising entry numbers, which makes the binary search valid. The entry
// must be a folder: for a file this would give the index of the next folder.
std::size_t ScanComparison::folderOfEntry(std::size_t entry) const {
    const auto found =
        std::ranges::lower_bound(folders_, static_cast<std::uint32_t>(entry), {}, &Folder::entry);
    return static_cast<std::size_t>(found - folders_.begin());
}

std::pair<std::size_t, std::size_t> ScanComparison::children(std::size_t entry) const {
    if (!isFolder(entry)) {
        return {0, 0};
    }
    const Folder& folder = folders_[folderOfEntry(entry)];
    return {folder.firstChild, folder.endChild};
}

// The entry must be below entryCount, as the search result is used unchecked. Empty folders are
// passed over: with ends 4, 4 and 6, entry 4 belongs to the third folder.
std::size_t ScanComparison::parent(std::size_t entry) const {
    if (entry == Root) {
        return Root;
    }
    // The folders' child ranges follow each other: the first to end beyond the entry holds it.
    const auto found = std::ranges::upper_bound(folders_, static_cast<std::uint32_t>(entry), {},
                                                &Folder::endChild);
    return found->entry;
}

std::string_view ScanComparison::name(std::size_t entry) const {
    if (entry == Root) {
        return {};
    }
    // A mount point's record keeps its name upper-cased only: the other scan's name is the
    // real one, where it has the entry.
    const bool mountNow = recordNow(entry) != NoRecord && folderNow(entry) &&
                          now_.FolderTable.unlisted(recordNow(entry));
    // The now scan's name is preferred, but "Data" then and a mount point "DATA" now give "Data".
    // When only the now scan has the mount point, its upper-cased name is used.
    const bool nowSide =
        recordNow(entry) != NoRecord && (!mountNow || recordThen(entry) == NoRecord);
    const ScanResult& scan = nowSide ? now_ : then_;
    const std::uint32_t record = nowSide ? recordNow(entry) : recordThen(entry);
    if (!(nowSide ? folderNow(entry) : folderThen(entry))) {
        return scan.FileTable.rawName(record);
    }
    return scan.FolderTable.unlisted(record) ? scan.FolderTable.folderName(record)
                                             : scan.FolderTable.nameOnDisk(record);
}

FileChangeCounts ScanComparison::fileCounts() const {
    FileChangeCounts counts;
    for (std::size_t e = 0; e < entries_.size(); ++e) {
        if (isFolder(e)) {
            continue;
        }
        switch (state(e)) {
            case ChangeState::New:
                ++counts.added;
                break;
            case ChangeState::Deleted:
                ++counts.deleted;
                break;
            case ChangeState::Grown:
                ++counts.grown;
                break;
            case ChangeState::Shrunk:
                ++counts.shrunk;
                break;
            case ChangeState::Unchanged:
                ++counts.unchanged;
                break;
            case ChangeState::Unknown:
                ++counts.unknown;
                break;
            // An entry that is a file in one scan and a folder in the other goes into none of the
            // counts.
            case ChangeState::KindChanged:
                break;
        }
    }
    return counts;
}

std::vector<std::size_t> LargestChanges(
    const ScanComparison& comparison, std::size_t count,
    const std::function<bool(std::size_t, std::size_t)>& before) {
    // Without this return, a count of 0 would read the front of an empty heap below.
    if (count == 0) {
        return {};
    }
    const auto size = [&](std::size_t entry) {
        const std::int64_t change = comparison.change(entry);
        // Negated after the cast to unsigned, so that even the smallest 64-bit value has a size:
        // -5 gives 5, and no signed overflow can occur.
        return change < 0 ? -static_cast<std::uint64_t>(change)
                          : static_cast<std::uint64_t>(change);
    };
    // The smallest of the `count` largest sizes of change: whatever is at least that is a
    // candidate, equal ones ordered by `before`.
    std::vector<std::uint64_t> largest;
    largest.reserve(count);
    for (std::size_t e = 0; e < comparison.entryCount(); ++e) {
        const std::uint64_t s = size(e);
        if (s == 0) {
            continue;
        }
        // std::greater makes this a min-heap, with the smallest size kept at the front. With count
        // 2 and sizes 5, 9, 7, the 7 replaces the 5 and becomes the bound.
        if (largest.size() < count) {
            largest.push_back(s);
            std::ranges::push_heap(largest, std::greater<>{});
        } else if (s > largest.front()) {
            std::ranges::pop_heap(largest, std::greater<>{});
            largest.back() = s;
            std::ranges::push_heap(largest, std::greater<>{});
        }
    }
    if (largest.empty()) {
        return {};
    }
    // With fewer changes than asked for, every entry whose change is not 0 is a candidate.
    const std::uint64_t least = largest.size() < count ? 1 : largest.front();
    std::vector<std::pair<std::uint64_t, std::size_t>> candidates;
    for (std::size_t e = 0; e < comparison.entryCount(); ++e) {
        const std::uint64_t s = size(e);
        if (s >= least) {
            candidates.emplace_back(s, e);
        }
    }
    // Ties at the bound can leave more than count candidates, such as 9, 7, 7 for a count of 2;
    // before then decides which 7 stays and the resize drops the other. It must be a strict weak
    // order, as the sort requires.
    std::ranges::sort(candidates, [&](const auto& a, const auto& b) {
        return a.first != b.first ? a.first > b.first : before(a.second, b.second);
    });
    candidates.resize(std::min(count, candidates.size()));
    std::vector<std::size_t> entries;
    entries.reserve(candidates.size());
    for (const auto& candidate : candidates) {
        entries.push_back(candidate.second);
    }
    return entries;
}

}  // namespace qelm
