/*
 * Builds folder trees on disk in a temporary folder, scans them without a window and reads the
 * time and memory figures of a run. Both constructors make the files first and stamp a folder only
 * once its entries are complete, since each new entry changes the folder's time. The tree's files
 * have to exist for as long as scans use its root, because the destructor removes them.
 */
#include "bench/BenchTree.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <vector>

#include "engine/TotalsRollup.h"
#include "engine/TreeScan.h"
#include "platform/LinuxFileSystem.h"

namespace qelm::bench {

namespace {

// 1996-01-01 and 30 years of seconds after it.
constexpr std::int64_t VariedFrom = 820454400;
constexpr std::int64_t VariedSpan = std::int64_t{30} * 365 * 86400;

/// The times of the drive's entries, one after the other; none for creation times.
class EntryTimes {
  public:
    explicit EntryTimes(FileTimes times) : varied_(times == FileTimes::Varied) {}

    /// Gives `path` (a file or folder just made) its next time.
    void stamp(const std::string& path) {
        if (!varied_) {
            return;
        }
        // The remainder keeps the offset below the span of 946,080,000 seconds: a draw of
        // 946,080,005 leaves 5 and gives 820,454,405.
        const auto seconds = static_cast<std::int64_t>(random_() % VariedSpan) + VariedFrom;
        const timespec times[2] = {{seconds, 0}, {seconds, 0}};
        if (::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0) {
            throw std::runtime_error("cannot set the time of " + path);
        }
    }

  private:
    bool varied_;
    // The fixed seed gives the same series in every run, so an entry's time depends on its place
    // in the order of the stamp calls.
    std::mt19937_64 random_{20261220};
};

void MakeFile(const std::string& path, std::size_t size, EntryTimes& times) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Sets the length without writing any data, so even a large size costs no writing of contents.
    if (fd < 0 || ::ftruncate(fd, static_cast<off_t>(size)) != 0) {
        throw std::runtime_error("cannot create " + path);
    }
    ::close(fd);
    // Comes after the length is set, which would otherwise replace the stamped time with the
    // current one.
    times.stamp(path);
}

}  // namespace

std::string FileName(std::size_t i) {
    static const char* const stems[] = {"readme", "Report", "data", "IMG_", "notes", "main"};
    static const char* const extensions[] = {".txt", ".JPG", ".cpp", ".h", "", ".tar.gz"};
    // For i = 7 this gives "Report", 7 * 7919 = 55433 and ".JPG", so "Report55433.JPG". A name
    // first repeats at i = 900,000.
    return stems[i % 6] + std::to_string(i * 7919 % 100000) + extensions[i / 6 % 6];
}

namespace {

std::string MakeTemporaryFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "qelm-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot make a temporary folder");
    }
    return pattern;
}

}  // namespace

BenchTree::BenchTree(FileTimes times, std::size_t files) : root_(MakeTemporaryFolder()) {
    EntryTimes stamps(times);
    std::filesystem::create_directory(bigFolder());
    for (std::size_t f = 0; f < files; ++f) {
        MakeFile(bigFolder() + "/" + FileName(f) + "_" + std::to_string(f), f * 37 % 200000,
                 stamps);
    }
    stamps.stamp(bigFolder());
    folders_ = 1;
    files_ = files;
}

BenchTree::BenchTree(FileTimes fileTimes) : root_(MakeTemporaryFolder()) {
    EntryTimes times(fileTimes);

    std::vector<std::string> parents = {root_};
    std::size_t fileNumber = 0;
    for (std::size_t count : LevelSizes) {
        std::vector<std::string> level;
        level.reserve(count);
        for (std::size_t i = 0; i < count; ++i) {
            // Deals the folders out to the parents in turn: of 10,888 folders over 4,000 parents,
            // the first 2,888 parents get three and the others two.
            const std::string& parent = parents[i % parents.size()];
            level.push_back(parent + "/Folder" + std::to_string(i));
            std::filesystem::create_directory(level.back());
            for (std::size_t f = 0; f < FilesPerFolder; ++f, ++fileNumber) {
                MakeFile(level.back() + "/" + FileName(fileNumber), fileNumber * 37 % 20000, times);
            }
        }
        folders_ += count;
        // A folder's time changes with every entry made in it: the parents are complete now.
        if (parents.front() != root_) {
            for (const std::string& parent : parents) {
                times.stamp(parent);
            }
        }
        parents = std::move(level);
    }
    std::filesystem::create_directory(bigFolder());
    for (std::size_t f = 0; f < BigFolderFiles; ++f, ++fileNumber) {
        MakeFile(bigFolder() + "/" + FileName(fileNumber) + "_" + std::to_string(f), f % 5000,
                 times);
    }
    // The loop above stamps a level only when the next one is finished, so the deepest level still
    // lacks its times here, as does the big folder.
    parents.push_back(bigFolder());
    for (const std::string& folder : parents) {
        times.stamp(folder);
    }
    folders_ += 1;
    files_ = fileNumber;
}

BenchTree::~BenchTree() {
    // Takes the error of a failed removal, which would otherwise be thrown out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
}

void ScanAsDriveC(ScanState& state, const std::string& root, unsigned threads,
                  double* rollupSeconds) {
    state.Run.CurrentDrive = "c:";
    state.Run.ContinueFlag = 1;
    LinuxFileSystem fileSystem;
    DiscardedTree tree;
    NoLevelPause pause;
    TreeMake(state, fileSystem, {"c: [bench]", root}, tree, pause, threads);
    // The clock starts after the listing, so the seconds given back cover the roll-up alone.
    const double start = Now();
    RollUpScan(state);
    if (rollupSeconds != nullptr) {
        *rollupSeconds = Now() - start;
    }
}

void BenchTree::linkEveryFile() {
    // The paths are gathered before any link is made, as the iterator might otherwise come upon
    // the new names and link those too. A second call on the same tree throws, because the names
    // ending in "~" already exist.
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root_)) {
        if (entry.is_regular_file()) {
            files.push_back(entry.path());
        }
    }
    for (const std::filesystem::path& file : files) {
        const std::string second = file.string() + "~";
        if (::link(file.c_str(), second.c_str()) != 0) {
            throw std::runtime_error("cannot link " + file.string());
        }
    }
    files_ *= 2;
}

bool DropCaches() {
    ::sync();
    std::ofstream drop("/proc/sys/vm/drop_caches");
    drop << "3\n";
    // Forces the write out before the stream is tested; a refused open or write then shows as
    // false.
    drop.flush();
    return static_cast<bool>(drop);
}

double Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

namespace {

/// The figure of the line `key` of /proc/self/status, in bytes.
std::size_t StatusBytes(const std::string& key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(key, 0) == 0) {
            // The conversion skips the blanks before the number and stops at the unit, so a figure
            // of "2048 kB" becomes 2,097,152 bytes.
            return std::stoul(line.substr(key.size())) * 1024;
        }
    }
    // Reached when no line starts with the key, and also when the file could not be opened.
    return 0;
}

}  // namespace

std::size_t PeakResidentBytes() {
    return StatusBytes("VmHWM:");
}

std::size_t ResidentBytes() {
    return StatusBytes("VmRSS:");
}

}  // namespace qelm::bench
