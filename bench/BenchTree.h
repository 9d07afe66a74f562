#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <type_traits>

#include <cstddef>
#include <string>

#include "engine/ListingPool.h"
#include "engine/ScanState.h"

namespace qelm::bench {

/// The benchmark drive's shape: the folders of each level, the files of each of them, and the
/// files of the one big folder at the top level.
inline constexpr std::size_t LevelSizes[] = {10, 100, 1000, 4000, 10888};
inline constexpr std::size_t FilesPerFolder = 25;
inline constexpr std::size_t BigFolderFiles = 100000;

/// The name of the benchmark drive's file number `i`, of mixed case and length so that the
/// listing has something to upper-case and order.
std::string FileName(std::size_t i);

/// The modification times the benchmark drive's files and folders carry.
enum class FileTimes {
    Creation,  // the moment each was made, as an unpacked archive or a fresh build has them
    Varied,    // spread over 30 years, as a home folder's photos, downloads and mail have them
};

/// The benchmark drive, built once in a temporary folder and removed again: 15,998 folders
/// over five levels with 25 files each, and one folder of 100,000 files at the top level.
/// Together with the big folder that stays below the 16,000-folder limit, so every file is
/// listed.
class BenchTree {
  public:
    explicit BenchTree(FileTimes times = FileTimes::Creation);

    /// A drive of one folder, "Big", that holds `files` files.
    BenchTree(FileTimes times, std::size_t files);

    /// Gives every file a second name beside it, as backups made with hard links have.
    void linkEveryFile();
    ~BenchTree();
    BenchTree(const BenchTree&) = delete;
    BenchTree& operator=(const BenchTree&) = delete;

    const std::string& root() const { return root_; }
    /// The folder of 100,000 files.
    std::string bigFolder() const { return root_ + "/Big"; }
    std::size_t folders() const { return folders_; }
    std::size_t files() const { return files_; }

  private:
    std::string root_;
    std::size_t folders_ = 0;
    std::size_t files_ = 0;
};

/// Scans the folder `root` on disk as drive c: with no window, listing on `threads` threads,
/// with the choices `state.Run.Choices`, and rolls its totals up; the seconds the roll-up took go
/// to `rollupSeconds` where given.
void ScanAsDriveC(ScanState& state, const std::string& root,
                  unsigned threads = ListingPool::DefaultThreads(),
                  double* rollupSeconds = nullptr);

/// Writes the file system's dirty pages and drops the page cache, for a cold run (root only);
/// false when the system refused.
bool DropCaches();

/// Seconds of wall time since some fixed moment.
double Now();

/// The peak resident memory of this process in bytes.
std::size_t PeakResidentBytes();

/// The resident memory of this process now, in bytes.
std::size_t ResidentBytes();

/// Runs `work` in a child process of its own, so that its memory and its CPU time are its own,
/// and brings back the plain value it returns; a value-initialised one where the child fails.
/// The child ends without freeing what it made.
template <typename Result, typename Work>
Result InChildProcess(Work work) {
    static_assert(std::is_trivially_copyable_v<Result>);
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) {
        return {};
    }
    const pid_t child = ::fork();
    if (child == 0) {
        const Result result = work();
        const ssize_t written = ::write(pipeEnds[1], &result, sizeof result);
        std::_Exit(written == sizeof result ? 0 : 1);
    }
    Result result{};
    if (child < 0 || ::read(pipeEnds[0], &result, sizeof result) != sizeof result) {
        result = {};
    }
    if (child > 0) {
        ::waitpid(child, nullptr, 0);
    }
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
    return result;
}

}  // namespace qelm::bench
