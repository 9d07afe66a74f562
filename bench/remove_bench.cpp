// Removal benchmark on a warm cache: a folder of 1,000,000 files, and a tree of 100 folders of
// 10,000 files each, scanned as the program scans a drive, planned from the scan's tables and
// removed through descriptors, against `rm -rf` of an identical copy in interleaved runs.
// qelm-remove-bench [million|tree] [FOLDER]: one of the two; the trees are made in FOLDER
// (default the system's folder for temporary files).

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/BenchTree.h"
#include "engine/RemovalPlan.h"
#include "platform/Descriptor.h"
#include "platform/TreeRemover.h"

namespace {

/// A new folder in `base`, made for one copy of the tree and removed at the end with what is
/// left in it.
class CopyFolder {
  public:
    explicit CopyFolder(const std::string& base) {
        path_ = (std::filesystem::path(base) / "qelm-remove-bench-XXXXXX").string();
        if (::mkdtemp(path_.data()) == nullptr) {
            throw std::runtime_error("cannot make a temporary folder in " + base);
        }
    }
    ~CopyFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    CopyFolder(const CopyFolder&) = delete;
    CopyFolder& operator=(const CopyFolder&) = delete;

    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

/// Makes `folders` folders of `files` files each in the folder "Removed" of `root`, with the
/// varied names and sizes (sparse) of the scan benchmark, all relative to folder descriptors;
/// returns its path.
std::string MakeTree(const std::string& root, std::size_t folders, std::size_t files) {
    const std::string top = root + "/Removed";
    if (::mkdir(top.c_str(), 0755) != 0) {
        throw std::runtime_error("cannot make " + top);
    }
    const qelm::Descriptor topFd(::open(top.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW));
    std::size_t number = 0;
    for (std::size_t d = 0; d < folders; ++d) {
        qelm::Descriptor folder;
        if (folders == 1) {
            folder.reset(::dup(topFd.get()));
        } else {
            const std::string name = "Folder" + std::to_string(d);
            ::mkdirat(topFd.get(), name.c_str(), 0755);
            folder.reset(::openat(topFd.get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW));
        }
        if (!folder.valid()) {
            throw std::runtime_error("cannot make the folders of " + top);
        }
        for (std::size_t f = 0; f < files; ++f, ++number) {
            const std::string name = qelm::bench::FileName(number) + "_" + std::to_string(number);
            const qelm::Descriptor file(::openat(folder.get(), name.c_str(),
                                                 O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
            if (!file.valid() ||
                ::ftruncate(file.get(), static_cast<off_t>(number * 37 % 200000)) != 0) {
                throw std::runtime_error("cannot make the files of " + top);
            }
        }
    }
    return top;
}

struct Round {
    double scan = 0;
    double plan = 0;
    double remove = 0;
    double rm = 0;
    std::int64_t files = 0;
    std::int64_t folders = 0;
    std::size_t failures = 0;
};

/// The scan, the plan and the removal of one copy, and rm -rf of another.
Round RunRound(const std::string& base, std::size_t folders, std::size_t files, bool rmFirst) {
    Round round;
    const CopyFolder ours(base);
    const CopyFolder theirs(base);
    const std::string removed = MakeTree(ours.path(), folders, files);
    const std::string copy = MakeTree(theirs.path(), folders, files);
    ::sync();

    const auto timeRm = [&] {
        const std::string command = "rm -rf '" + copy + "'";
        const double start = qelm::bench::Now();
        if (std::system(command.c_str()) != 0) {
            std::fprintf(stderr, "rm -rf failed\n");
        }
        round.rm = qelm::bench::Now() - start;
    };
    if (rmFirst) {
        timeRm();
    }
    qelm::ScanState& state = *new qelm::ScanState;  // freed with the process
    double start = qelm::bench::Now();
    qelm::bench::ScanAsDriveC(state, ours.path());
    round.scan = qelm::bench::Now() - start;
    std::vector<std::size_t> chosen;
    for (std::size_t r = 0; r < state.Result.FolderTable.recordCount(); ++r) {
        if (state.Result.FolderTable.location(r) == removed) {
            chosen.push_back(r);
        }
    }
    start = qelm::bench::Now();
    const std::vector<qelm::RemovalTarget> plan = qelm::RemovalPlanOf(state.Result, chosen, {});
    round.plan = qelm::bench::Now() - start;
    qelm::RemovalProgress progress;
    start = qelm::bench::Now();
    const qelm::RemovalReport report = qelm::RemoveRecorded(ours.path(), plan, progress);
    round.remove = qelm::bench::Now() - start;
    round.files = report.filesRemoved;
    round.folders = report.foldersRemoved;
    round.failures = report.failures.size() + report.changedFolders.size();
    if (!rmFirst) {
        timeRm();
    }
    return round;
}

void Compare(const char* what, const std::string& base, std::size_t folders, std::size_t files,
             int rounds) {
    std::printf("%s: %zu folders of %zu files in %s\n", what, folders, files, base.c_str());
    std::vector<double> ratios;
    double bestRemove = 1e9;
    double bestRm = 1e9;
    for (int r = 0; r < rounds; ++r) {
        // Each round in a process of its own, so that one's tables do not weigh on the next.
        const Round round = qelm::bench::InChildProcess<Round>(
            [&] { return RunRound(base, folders, files, r % 2 == 1); });
        std::printf(
            "  round %d: scan %.3f s, plan %.3f s, removal %.3f s (%lld files, %lld folders, %zu "
            "not removed), rm -rf %.3f s, removal / rm -rf = %.3f\n",
            r + 1, round.scan, round.plan, round.remove, static_cast<long long>(round.files),
            static_cast<long long>(round.folders), round.failures, round.rm,
            round.remove / round.rm);
        ratios.push_back(round.remove / round.rm);
        bestRemove = std::min(bestRemove, round.remove);
        bestRm = std::min(bestRm, round.rm);
    }
    std::sort(ratios.begin(), ratios.end());
    std::printf(
        "  best removal %.3f s, best rm -rf %.3f s, best / best = %.3f, median ratio %.3f "
        "(target at most 1.2)\n",
        bestRemove, bestRm, bestRemove / bestRm, ratios[ratios.size() / 2]);
}

}  // namespace

int main(int argc, char** argv) {
    const std::string only = argc > 1 ? argv[1] : "";
    const std::string base = argc > 2 ? argv[2] : std::filesystem::temp_directory_path().string();
    if (only.empty() || only == "million") {
        Compare("one folder of 1,000,000 files", base, 1, 1000000, 3);
    }
    if (only.empty() || only == "tree") {
        Compare("a tree of 100 folders", base, 100, 10000, 3);
    }
    return 0;
}
