// The comparison of two scans of a drive of 300,000 folders and 3,000,000 files made a while
// apart, with 1 % of the files changed between them (grown or shrunk, removed, renamed, new)
// and a few folders gone or new: its time on the default threads and on one, and the memory it
// takes per entry of the two scans at its peak. Both scans are made in memory.
// qelm-compare-bench [RUNS]: the comparison is timed RUNS times (default 3).

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bench/BenchTree.h"
#include "engine/ListingPool.h"
#include "engine/ScanComparison.h"
#include "engine/TextFormat.h"
#include "engine/TotalsRollup.h"
#include "viewlogic/ChangeLists.h"
#include "viewlogic/ChangeOrder.h"

namespace {

constexpr std::size_t DriveFolders = 300000;
constexpr std::size_t DriveFiles = 3000000;

/// One folder of the drive as both scans share its shape: its parent, its name and the files it
/// holds; the names of the files are made from its number.
struct PlannedFolder {
    std::uint32_t parent = 0;
    std::uint32_t firstChild = 0;
    std::uint32_t childCount = 0;
    std::uint32_t files = 0;
    std::string name;
};

/// A well-mixed number from `n`, the same in both scans.
std::uint64_t Mix(std::uint64_t n) {
    n += 0x9E3779B97F4A7C15ULL;
    n = (n ^ (n >> 30)) * 0xBF58476D1CE4E5B9ULL;
    n = (n ^ (n >> 27)) * 0x94D049BB133111EBULL;
    return n ^ (n >> 31);
}

constexpr const char* Words[] = {
    "src",     "build",     "Documents", "photos", "2019",         "backup", "node_modules",
    "include", "Downloads", "music",     "写真",   "ドキュメント", "cache",  "lib",
    "share",   "Projects",  "old",       "résumé", "tmp",          "data",   "Videos",
    "音楽",    "report",    "IMG",       "DSC",    "draft",        "v2",     "final (1)"};
constexpr const char* Extensions[] = {".txt", ".jpg", ".png", ".c",    ".h",   ".cpp",  ".o",
                                      ".so",  ".py",  ".js",  ".html", ".mp3", ".mp4",  ".mkv",
                                      ".zip", ".gz",  ".pdf", ".docx", ".log", ".json", ""};

/// A name of mixed words, case and length, unique among its siblings by `index`.
std::string NameOf(std::uint64_t seed, std::size_t index, bool file) {
    const std::uint64_t h = Mix(seed);
    std::string name = Words[h % std::size(Words)];
    if (h % 7 == 0) {
        name +=
            std::string(1 + h % 40, "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"[h % 52]);
    }
    name += (h % 3 == 0 ? "_" : h % 3 == 1 ? " " : "-") + std::to_string(index);
    if (file) {
        name += Extensions[(h >> 20) % std::size(Extensions)];
    }
    return name;
}

/// The shape of the drive: folders breadth first, wide near the root, a few chains forty deep,
/// most folders with a few files and some with thousands.
std::vector<PlannedFolder> PlanDrive() {
    std::vector<PlannedFolder> folders(1);
    std::mt19937_64 random(2027);
    for (std::size_t f = 0; f < folders.size() && folders.size() < DriveFolders; ++f) {
        std::size_t children = 0;
        const std::uint64_t r = random() % 100;
        if (f < 400) {
            children = 10 + random() % 30;
        } else if (r < 55) {
            children = 0;
        } else if (r < 80) {
            children = 1 + random() % 3;
        } else if (r < 97) {
            children = 3 + random() % 6;
        } else {
            children = 10 + random() % 80;
        }
        if (f % 20000 == 7) {
            children = 1;  // a chain: each of its folders has one subfolder, forty deep
        }
        children = std::min(children, DriveFolders - folders.size());
        folders[f].firstChild = static_cast<std::uint32_t>(folders.size());
        folders[f].childCount = static_cast<std::uint32_t>(children);
        for (std::size_t c = 0; c < children; ++c) {
            PlannedFolder child;
            child.parent = static_cast<std::uint32_t>(f);
            child.name = NameOf(folders.size() * 31 + 1, c, false);
            folders.push_back(std::move(child));
        }
    }
    // Files: most folders a few, some thousands, scaled to the drive's total.
    std::vector<double> weights(folders.size());
    double sum = 0;
    for (std::size_t f = 0; f < folders.size(); ++f) {
        const std::uint64_t r = random() % 1000;
        weights[f] = r < 300   ? static_cast<double>(random() % 4)
                     : r < 800 ? static_cast<double>(4 + random() % 12)
                     : r < 985 ? static_cast<double>(16 + random() % 50)
                               : static_cast<double>(100 + random() % 3000);
        sum += weights[f];
    }
    std::size_t files = 0;
    for (std::size_t f = 0; f < folders.size(); ++f) {
        folders[f].files = static_cast<std::uint32_t>(weights[f] * DriveFiles / sum);
        files += folders[f].files;
    }
    folders[0].files += static_cast<std::uint32_t>(DriveFiles - std::min(files, DriveFiles));
    return folders;
}

/// Fills `result` as a completed scan of the planned drive would, `later` the one made after the
/// changes.
void BuildScan(const std::vector<PlannedFolder>& plan, bool later, qelm::ScanState& state) {
    qelm::ScanResult& result = state.Result;
    qelm::FolderTable& folders = result.FolderTable;
    qelm::FileTable& files = result.FileTable;
    result.Choices.allLevels = true;
    // The planned folder of each record, and the record of each planned folder.
    std::vector<std::uint32_t> planOf = {0};
    folders.appendRecord({qelm::FolderTable::RootMark, qelm::FolderTable::RootMark, 0, "c: [bench]",
                          0, "c: [bench]"},
                         "/bench", {1, 1});
    result.FolderListings.emplace_back().listed = true;
    std::vector<std::string> locations = {"/bench"};
    std::vector<std::string> paths = {"c:"};
    std::vector<std::int32_t> levels = {-1};
    constexpr std::uint32_t NewFolder = 0xFFFFFFFF;  // a folder only the later scan has
    const auto gone = [&](std::uint32_t planned) {
        return later && planned != 0 && Mix(planned * 7 + 3) % 2000 == 0;
    };
    for (std::size_t r = 0; r < folders.recordCount(); ++r) {
        const bool newFolder = planOf[r] == NewFolder;
        const PlannedFolder& folder = plan[newFolder ? 0 : planOf[r]];
        for (std::uint32_t c = 0; c < (newFolder ? 0 : folder.childCount); ++c) {
            const std::uint32_t child = folder.firstChild + c;
            if (gone(child)) {
                continue;
            }
            const std::string location = locations[r] + "/" + plan[child].name;
            const std::string path = paths[r] + "\\" + qelm::UpperCased(plan[child].name);
            const std::int32_t level = levels[r] + 1;
            const auto record = static_cast<std::int64_t>(folders.recordCount());
            folders.appendRecord(
                {level, r == 0 ? 0 : folders.folderId(r), record, path,
                 qelm::PackDosDateTime({1995 + static_cast<int>(child % 30),
                                        1 + static_cast<int>(child % 12),
                                        1 + static_cast<int>(child % 28), 12, 0, 0}),
                 qelm::UpperCased(plan[child].name)},
                location, {1, 2 + child}, r);
            result.FolderListings.emplace_back().listed = true;
            planOf.push_back(child);
            locations.push_back(location);
            paths.push_back(path);
            levels.push_back(level);
        }
        // New folders of the later scan, each with a few files.
        if (later && !newFolder && Mix(planOf[r] * 11 + 5) % 2000 == 0) {
            const std::string name = "new folder " + std::to_string(planOf[r]);
            folders.appendRecord(
                {levels[r] + 1, r == 0 ? 0 : folders.folderId(r),
                 static_cast<std::int64_t>(folders.recordCount()),
                 paths[r] + "\\" + qelm::UpperCased(name), 0, qelm::UpperCased(name)},
                locations[r] + "/" + name, {1, 10000000 + r}, r);
            result.FolderListings.emplace_back().listed = true;
            planOf.push_back(NewFolder);
            locations.push_back(locations[r] + "/" + name);
            paths.push_back(paths[r] + "\\" + qelm::UpperCased(name));
            levels.push_back(levels[r] + 1);
        }
        folders.setFirstFile(r, files.recordCount());
        const std::uint32_t count = newFolder ? 5 : folder.files;
        for (std::uint32_t i = 0; i < count; ++i) {
            // The same file in both scans, wherever its folder's record falls.
            const std::uint64_t h =
                Mix(newFolder ? (std::uint64_t{1} << 40) + r * 8192 + i : planOf[r] * 65536ULL + i);
            std::string name = NameOf(h, i, true);
            auto size =
                static_cast<std::int64_t>(std::pow(10.0, static_cast<double>(h % 9500) / 1000.0));
            if (later && h % 100 == 0) {
                const std::uint64_t change = (h / 100) % 10;
                if (change < 6) {
                    size = change % 2 == 0 ? size * 2 + 4096 : size / 3;  // grown or shrunk
                } else if (change < 8) {
                    continue;  // removed
                } else {
                    name = "renamed " + name;  // one gone, one new
                }
            }
            const qelm::LocalTime when{
                1990 + static_cast<int>(h % 35),      1 + static_cast<int>((h >> 8) % 12),
                1 + static_cast<int>((h >> 12) % 28), static_cast<int>((h >> 16) % 24),
                static_cast<int>((h >> 24) % 60),     0};
            files.appendRecord(
                {name, qelm::PackDosDateTime(when), size, qelm::Attribute::Archive, paths[r]});
        }
        folders.setEndFile(r, files.recordCount());
    }
    // The totals: each folder's own files, then summed up to the root.
    for (std::size_t r = 0; r < folders.recordCount(); ++r) {
        long double bytes = 0;
        for (std::uint64_t f = folders.firstFile(r); f < folders.endFile(r); ++f) {
            bytes += static_cast<long double>(files.size(f));
        }
        const auto [first, end] = folders.childRange(r);
        folders.setCounts(r, {static_cast<std::int64_t>(folders.endFile(r) - folders.firstFile(r)),
                              static_cast<std::int64_t>(end - first), bytes});
    }
    for (std::size_t r = folders.recordCount(); r-- > 1;) {
        qelm::FolderCounts parent = folders.counts(folders.parentOf(r));
        const qelm::FolderCounts& own = folders.counts(r);
        parent.files += own.files;
        parent.folders += own.folders;
        parent.bytes += own.bytes;
        folders.setCounts(folders.parentOf(r), parent);
    }
}

/// Lets the peak resident memory start again from what is resident now.
void ResetPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    std::printf("building two scans of 300,000 folders and 3,000,000 files...\n");
    std::fflush(stdout);
    const std::vector<PlannedFolder> plan = PlanDrive();
    static auto* const then = new qelm::ScanState;
    static auto* const now = new qelm::ScanState;
    BuildScan(plan, false, *then);
    BuildScan(plan, true, *now);
    const std::size_t entries =
        then->Result.FolderTable.recordCount() + then->Result.FileTable.recordCount() +
        now->Result.FolderTable.recordCount() + now->Result.FileTable.recordCount();
    std::printf("then: %zu folders, %zu files; now: %zu folders, %zu files\n",
                then->Result.FolderTable.recordCount(), then->Result.FileTable.recordCount(),
                now->Result.FolderTable.recordCount(), now->Result.FileTable.recordCount());

    qelm::ListingPool pool;
    for (const unsigned threads : {pool.threads(), 1U}) {
        for (int run = 0; run < runs; ++run) {
            const std::size_t before = qelm::bench::ResidentBytes();
            ResetPeak();
            const double start = qelm::bench::Now();
            const qelm::ScanComparison comparison(then->Result, now->Result,
                                                  threads > 1 ? &pool : nullptr);
            const double seconds = qelm::bench::Now() - start;
            const std::size_t peak = qelm::bench::PeakResidentBytes();
            const qelm::FileChangeCounts counts = comparison.fileCounts();
            // What the window "スキャンの比較" needs beside it, made on the pool: the largest
            // changes and the change of each file type.
            const double listsStart = qelm::bench::Now();
            const std::vector<qelm::ChangedEntryRow> largest =
                qelm::LargestChangeRows(comparison, 1000, "/");
            const std::vector<qelm::TypeChange> types =
                qelm::TypeChanges(comparison, threads > 1 ? &pool : nullptr);
            const double listsSeconds = qelm::bench::Now() - listsStart;
            // On the window thread: the order made, the root's rows ordered, then ordered again
            // by name.
            const double orderStart = qelm::bench::Now();
            qelm::ChangeOrder order(comparison, threads > 1 ? &pool : nullptr);
            const std::size_t rootRows = order.rowCount(qelm::ScanComparison::Root);
            const double orderSeconds = qelm::bench::Now() - orderStart;
            const double sortStart = qelm::bench::Now();
            order.SetOrder({qelm::ChangeKey::Name, false}, false);
            order.rowCount(qelm::ScanComparison::Root);
            const double sortSeconds = qelm::bench::Now() - sortStart;
            const std::size_t orderPeak = qelm::bench::PeakResidentBytes();
            std::printf(
                "threads %2u: %.3f s, peak %.2f bytes per entry of the two scans (%zu entries "
                "compared); files grown %lld, shrunk %lld, new %lld, deleted %lld, unknown "
                "%lld\n",
                threads, seconds,
                static_cast<double>(peak - std::min(peak, before)) / static_cast<double>(entries),
                comparison.entryCount(), static_cast<long long>(counts.grown),
                static_cast<long long>(counts.shrunk), static_cast<long long>(counts.added),
                static_cast<long long>(counts.deleted), static_cast<long long>(counts.unknown));
            std::printf(
                "            the largest changes and the file types (%zu rows, %zu types) in "
                "%.3f s; on the window thread, the order made with the root's %zu rows in "
                "%.4f s, ordered by name in %.4f s; peak %.2f bytes per entry with them\n",
                largest.size(), types.size(), listsSeconds, rootRows, orderSeconds, sortSeconds,
                static_cast<double>(orderPeak - std::min(orderPeak, before)) /
                    static_cast<double>(entries));
            std::fflush(stdout);
        }
    }
    return 0;
}
