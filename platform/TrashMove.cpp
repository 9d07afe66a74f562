/*
 * Moves recorded entries to the trash target by target, the files of each before its folders. A
 * target's folder is opened and checked once, and its entries are then moved through that
 * descriptor. Each entry ends as moved, left for deletion without trash, failed, or silently gone.
 * A stop returns at once with what was done so far.
 */
#include "platform/TrashMove.h"

#include <algorithm>
#include <cerrno>

#include "platform/RecordedFolders.h"

namespace qelm {

TrashMoveReport MoveRecordedToTrash(std::string_view root,
                                    const std::vector<RemovalTarget>& targets, const Trash& trash,
                                    RemovalProgress& progress) {
    TrashMoveReport moved;
    RemovalReport& report = moved.report;
    const RecordedFolders folders(root);
    for (const RemovalTarget& target : targets) {
        // Without the root nothing can be opened, so every target is listed with the root's error.
        if (!folders.valid()) {
            report.failures.push_back(FailureAt(target.parentLocation, folders.error()));
            continue;
        }
        RecordedFolders::Found found = RecordedFolders::Found::Failed;
        int error = 0;
        const Descriptor parent =
            folders.open(target.parentLocation, target.parentIdentity, found, error);
        if (found == RecordedFolders::Found::Changed) {
            report.changedFolders.push_back(target.parentLocation);
            continue;
        }
        if (found == RecordedFolders::Found::Failed) {
            report.failures.push_back(FailureAt(target.parentLocation, error));
            continue;
        }
        RemovalTarget* left = nullptr;  // of withoutTrash, for this target
        // Makes the entry in withoutTrash only when something is first left, so a target whose
        // items all moved adds none. The pointer stays good because nothing else is pushed there
        // until the next target, which starts from null.
        const auto leave = [&]() -> RemovalTarget& {
            if (left == nullptr) {
                moved.withoutTrash.push_back(
                    {target.parentLocation, target.parentIdentity, {}, {}, 0});
                left = &moved.withoutTrash.back();
            }
            return *left;
        };
        // Moves one entry; false once stopped.
        const auto move = [&](const std::string& name, const auto& keepWithoutTrash,
                              std::atomic<std::int64_t>& counted, std::int64_t& reported) {
            progress.beforeEntry(target.parentLocation, name);
            // Read after beforeEntry, so a stop requested during that call still spares this
            // entry.
            if (progress.stop.load(std::memory_order_relaxed)) {
                report.stopped = true;
                return false;
            }
            const TrashResult result = trash.moveToTrash(parent.get(), target.parentLocation, name);
            if (result.moved) {
                // The report's total runs on across targets, and progress is given that same
                // number.
                counted.store(++reported, std::memory_order_relaxed);
                if (std::ranges::find(moved.trashFolders, result.trashFolder) ==
                    moved.trashFolders.end()) {
                    moved.trashFolders.push_back(result.trashFolder);
                }
            } else if (result.noTrash) {
                // Tested before the error, so an entry no trash can take is not also listed as a
                // failure.
                keepWithoutTrash(leave());
            } else if (result.error != ENOENT) {
                report.failures.push_back(
                    {PathIn(target.parentLocation, name), result.error, result.reason});
            }
            return true;
        };
        for (const std::string& file : target.files) {
            if (!move(
                    file, [&](RemovalTarget& to) { to.files.push_back(file); },
                    progress.filesRemoved, report.filesRemoved)) {
                return moved;
            }
        }
        for (const RemovalFolder& folder : target.folders) {
            // The whole recorded folder is copied, contents included, since a later deletion
            // removes only what was recorded.
            if (!move(
                    folder.name, [&](RemovalTarget& to) { to.folders.push_back(folder); },
                    progress.foldersRemoved, report.foldersRemoved)) {
                return moved;
            }
        }
    }
    return moved;
}

}  // namespace qelm
