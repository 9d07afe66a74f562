/*
 * Works in two passes: each folder first takes the latest of its own time and its direct files'
 * times, then hands that on to its parent.
 */
#include "viewlogic/NewestChange.h"

namespace qelm {

std::int32_t LaterDosTime(std::int32_t a, std::int32_t b) {
    return static_cast<std::uint32_t>(a) < static_cast<std::uint32_t>(b) ? b : a;
}

std::vector<std::int32_t> NewestChangeByFolder(const ScanResult& result,
                                               const std::atomic<bool>& stop) {
    const FolderTable& folders = result.FolderTable;
    const FileTable& files = result.FileTable;
    std::vector<std::int32_t> newest(folders.recordCount());
    for (std::size_t r = 0; r < newest.size(); ++r) {
        // Looks at `stop` once per 1024 folders.
        if ((r & 1023) == 0 && stop.load(std::memory_order_relaxed)) {
            return {};
        }
        std::int32_t time = folders.folderTime(r);
        for (std::uint64_t f = folders.firstFile(r); f < folders.endFile(r); ++f) {
            time = LaterDosTime(time, files.time(f));
        }
        newest[r] = time;
    }
    // Downwards, so that a folder has gathered its subfolders before its parent reads it; record 0
    // has no parent and is left out.
    for (std::size_t r = newest.size(); r-- > 1;) {
        std::int32_t& parent = newest[folders.parentOf(r)];
        parent = LaterDosTime(parent, newest[r]);
    }
    return newest;
}

}  // namespace qelm
