#include "engine/TreeScan.h"

#include "engine/FolderListing.h"
#include "engine/TextFormat.h"

namespace qelm {

namespace {

/// Writes `record` into the next entry of `NodeIndexStore`, growing it when a level found more
/// folders than it has room for, and returns that entry.
std::size_t StoreNodeIndex(ScanState& state, std::size_t record) {
    if (state.NodeIndexCursor == state.NodeIndexStore.size()) {
        state.NodeIndexStore.push_back(0);
    }
    const std::size_t entry = state.NodeIndexCursor++;
    state.NodeIndexStore[entry] = static_cast<std::int32_t>(record);
    return entry;
}

}  // namespace

void TreeMake(ScanState& state, FileSystem& fileSystem, const ScanRoot& root, FolderTreeSink& tree,
              ScanObserver& observer) {
    tree.RemoveAllNodes();
    tree.AddRootNode(root.driveText, 0);
    state.FolderTable.clear();
    state.FileTable.clear();
    state.NodeIndexCursor = 0;
    StoreNodeIndex(state, 0);
    state.FolderTable.appendRecord(
        {"A", "A", "0", root.driveText, "0", "0", "0", "0", "0", "0", root.driveText},
        root.location);

    std::size_t nextToList = 0;
    std::size_t nextRecord = 1;
    std::int32_t FolderTotal = 0;
    std::vector<std::int32_t>& slots = state.ChildCountList;

    // Entries [previousBegin, previousEnd) of ChildCountList belong to the level before.
    std::size_t previousBegin = 0;
    std::size_t previousEnd = 0;
    for (std::int32_t i = 0;; ++i) {
        bool foundSubfolder = false;
        const auto listSlot = [&] {
            const std::size_t r = nextToList++;
            FolderTable& folders = state.FolderTable;
            folders.setField(r, FolderField::FirstFile,
                             IntToStr(state.FileTable.entries().count()));
            const std::int32_t n =
                i == 0 ? SubDirFind(state, fileSystem, 0, FolderTotal, "0", state.CurrentDrive,
                                    folders.location(0))
                       : SubDirFind(state, fileSystem, i, FolderTotal,
                                    folders.field(r, FolderField::FolderId),
                                    folders.field(r, FolderField::Path), folders.location(r));
            const ListingCounters& counted = state.ListingCounters;
            folders.setField(r, FolderField::FileCount, IntToStr(counted.ListedFiles));
            folders.setField(r, FolderField::ByteCount, FloatToStr(counted.ListedBytes));
            folders.setField(r, FolderField::FolderCount, IntToStr(counted.ListedFolders));
            folders.setField(r, FolderField::EndFile, IntToStr(state.FileTable.entries().count()));
            slots.push_back(n);
            if (n > 0 && state.ContinueFlag == 1) {
                foundSubfolder = true;
                FolderTotal += n;
                for (std::int32_t c = 0; c < n; ++c) {
                    const std::size_t k = nextRecord++;
                    tree.AddChildNode(r, folders.field(k, FolderField::FolderName),
                                      StoreNodeIndex(state, k));
                }
            }
        };

        const std::size_t levelBegin = slots.size();
        if (i == 0) {
            listSlot();
        } else {
            for (std::size_t e = previousBegin; e < previousEnd; ++e) {
                const std::int32_t entry = slots[e];
                if (entry == 0) {
                    slots.push_back(0);  // a placeholder lists nothing
                }
                for (std::int32_t s = 0; s < entry; ++s) {
                    listSlot();
                }
            }
        }
        previousBegin = levelBegin;
        previousEnd = slots.size();

        state.LastLevel = i;
        observer.LevelEnded(i);
        if (state.ContinueFlag != 1 || !foundSubfolder || FolderTotal >= FolderLimit ||
            i >= LastScanLevel) {
            break;
        }
    }
}

}  // namespace qelm
