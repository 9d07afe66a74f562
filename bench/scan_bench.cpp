// Scan benchmark on a warm cache: the scan's time on 1, 4, 8 and the default threads, each
// against du and against the floor (a plain parallel walk, bench/FloorWalk) on the same tree
// in interleaved runs, with its CPU time and its peak and at-rest memory per file record, on
// the benchmark drive with the times of its creation and with times spread over 30 years; and
// the listing of one folder of 200,000 files in memory.
// qelm-scan-bench [creation|varied|million|links|whole [FOLDER]]: one of the two trees, one
// folder of 1,000,000 files, the roll-up counting every file of two names once, or every
// level of a drive of 300,000 folders and 3,000,000 files.
// qelm-scan-bench floor|floor-varied|floor-usr|floor-deep [FOLDER] [cold]: the scan of every
// level on the default threads as a ratio to the floor, interleaved, in TZ=UTC and in
// TZ=Asia/Tokyo: on the varied-times tree, on twenty copies of /usr hard-linked with cp -al
// into a folder on /usr's file system (FOLDER, or one in /var/tmp), on a chain 40,000 folders
// deep beside a wide tree (in FOLDER, or the system's temporary folder), or on all three;
// with "cold" (as root) the page cache is dropped before every run.

#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchTree.h"
#include "bench/DeepChainTree.h"
#include "bench/FloorWalk.h"
#include "bench/WholeDriveTree.h"
#include "engine/FolderListing.h"
#include "engine/ListingPool.h"
#include "engine/ScanOptions.h"
#include "testsupport/MemoryFileSystem.h"

namespace {

double TimeDu(const std::string& root, bool apparent = true) {
    const std::string command = std::string("du -s ") + (apparent ? "--apparent-size " : "") +
                                "-x '" + root + "' >/dev/null";
    const double start = qelm::bench::Now();
    if (std::system(command.c_str()) != 0) {
        std::fprintf(stderr, "du failed\n");
    }
    return qelm::bench::Now() - start;
}

// The floor's time on the tree at `root`, on the default threads (or the hardware's).
double TimeFloor(const std::string& root) {
    const double start = qelm::bench::Now();
    qelm::bench::FloorWalk(root, qelm::ListingPool::DefaultThreads());
    return qelm::bench::Now() - start;
}

// What one scan in a process of its own took.
struct ScanRun {
    double seconds = 0;
    double rollupSeconds = 0;
    double userSeconds = 0;
    double systemSeconds = 0;
    std::size_t peakBytes = 0;
    std::size_t restBytes = 0;  // resident once the scan and the roll-up are done
    std::size_t files = 0;
    std::size_t folders = 0;
};

/// `bytes` shared out over the file records of `run`.
double PerFile(std::size_t bytes, const ScanRun& run) {
    return static_cast<double>(bytes) / static_cast<double>(std::max<std::size_t>(run.files, 1));
}

double SecondsOf(const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
}

// One scan on `threads` threads in a child process, so that its memory and its CPU time are
// its own.
// In the zone `zone` where given.
ScanRun RunScan(const std::string& root, unsigned threads, const qelm::ScanChoices& choices = {},
                const char* zone = nullptr) {
    return qelm::bench::InChildProcess<ScanRun>([&] {
        if (zone != nullptr) {
            ::setenv("TZ", zone, 1);
            ::tzset();
        }
        ScanRun run;
        // The tables go with the process.
        qelm::ScanState& state = *new qelm::ScanState;
        state.Run.Choices = choices;
        const double start = qelm::bench::Now();
        qelm::bench::ScanAsDriveC(state, root, threads, &run.rollupSeconds);
        run.seconds = qelm::bench::Now() - start;
        run.files = state.Result.FileTable.recordCount();
        run.folders = state.Result.FolderTable.recordCount();
        run.peakBytes = qelm::bench::PeakResidentBytes();
        run.restBytes = qelm::bench::ResidentBytes();
        rusage usage{};
        ::getrusage(RUSAGE_SELF, &usage);
        run.userSeconds = SecondsOf(usage.ru_utime);
        run.systemSeconds = SecondsOf(usage.ru_stime);
        return run;
    });
}

// The scans of one tree at each thread count, interleaved with du, the best of `rounds`.
void CompareWithDu(const char* what, const std::string& root, std::size_t treeFiles,
                   const std::vector<unsigned>& threadCounts, int rounds) {
    TimeDu(root);  // warms the cache
    std::vector<ScanRun> best(threadCounts.size());
    double bestDu = 1e9;
    double bestFloor = 1e9;
    for (int round = 0; round < rounds; ++round) {
        bestDu = std::min(bestDu, TimeDu(root));
        bestFloor = std::min(bestFloor, TimeFloor(root));
        for (std::size_t i = 0; i < threadCounts.size(); ++i) {
            const ScanRun run = RunScan(root, threadCounts[i]);
            if (round == 0 || run.seconds < best[i].seconds) {
                best[i] = run;
            }
        }
    }
    std::printf("%s: du -s --apparent-size -x %.3f s, floor %.3f s\n", what, bestDu, bestFloor);
    for (std::size_t i = 0; i < threadCounts.size(); ++i) {
        const ScanRun& run = best[i];
        std::printf(
            "  %2u threads: %.3f s, scan / du = %.3f, scan / floor = %.3f; user %.2f s, system "
            "%.2f s; %zu of %zu files, peak %.1f and at rest %.1f bytes per file record\n",
            threadCounts[i], run.seconds, run.seconds / bestDu, run.seconds / bestFloor,
            run.userSeconds, run.systemSeconds, run.files, treeFiles, PerFile(run.peakBytes, run),
            PerFile(run.restBytes, run));
    }
}

// SubDirFind alone on one folder of 200,000 files returned in descending name order.
double TimeBigListing() {
    qelm::MemoryFileSystem fileSystem;
    for (int i = 200000; i > 0; --i) {
        fileSystem.addFile("/big", "file" + std::to_string(i) + ".dat", i);
    }
    qelm::ScanState state;
    const double start = qelm::bench::Now();
    qelm::SubDirFind(state, fileSystem, 0, 0, 0, "c:", {"/big", "/big", {}});
    return qelm::bench::Now() - start;
}

}  // namespace

// The scan of every level of a drive of 300,000 folders and 3,000,000 files, against du with
// and without --apparent-size, interleaved.
void WholeDrive(const std::string& folder, unsigned threads) {
    std::printf("building (or taking) a drive of 300,000 folders and 3,000,000 files...\n");
    const qelm::bench::WholeDriveTree tree(300000, 3000000, folder);
    qelm::ScanChoices all;
    all.allLevels = true;
    TimeDu(tree.root());
    ScanRun best;
    double bestApparent = 1e9;
    double bestAllocated = 1e9;
    double bestFloor = 1e9;
    for (int round = 0; round < 3; ++round) {
        bestFloor = std::min(bestFloor, TimeFloor(tree.root()));
        bestApparent = std::min(bestApparent, TimeDu(tree.root(), true));
        bestAllocated = std::min(bestAllocated, TimeDu(tree.root(), false));
        const ScanRun run = RunScan(tree.root(), threads, all);
        if (round == 0 || run.seconds < best.seconds) {
            best = run;
        }
    }
    std::printf(
        "every level on %u threads: %.3f s (roll-up %.3f s) for %zu files; scan / du "
        "--apparent-size = %.3f, scan / du = %.3f, scan / floor = %.3f; peak %.1f bytes per file "
        "record (target at most 80), at rest %.1f (target at most 64)\n",
        threads, best.seconds, best.rollupSeconds, best.files, best.seconds / bestApparent,
        best.seconds / bestAllocated, best.seconds / bestFloor, PerFile(best.peakBytes, best),
        PerFile(best.restBytes, best));
}

// The roll-up that counts each file of several names once, on a drive where every file has a
// second name, against the plain roll-up of the same drive.
void LinksOnce(unsigned threads) {
    std::printf("building the benchmark tree with a second name for every file...\n");
    qelm::bench::BenchTree tree(qelm::bench::FileTimes::Varied);
    tree.linkEveryFile();
    qelm::ScanChoices once;
    once.linksOnce = true;
    TimeDu(tree.root());
    ScanRun plain;
    ScanRun counted;
    for (int round = 0; round < 5; ++round) {
        const ScanRun a = RunScan(tree.root(), threads);
        const ScanRun b = RunScan(tree.root(), threads, once);
        if (round == 0 || a.seconds < plain.seconds) {
            plain = a;
        }
        if (round == 0 || b.seconds < counted.seconds) {
            counted = b;
        }
    }
    std::printf(
        "%zu names: plain scan %.3f s with roll-up %.4f s; links once %.3f s with roll-up %.4f "
        "s; scan and roll-up %.2f times the plain one, roll-up alone %.1f times\n",
        plain.files, plain.seconds, plain.rollupSeconds, counted.seconds, counted.rollupSeconds,
        counted.seconds / plain.seconds, counted.rollupSeconds / plain.rollupSeconds);
}

// The scan with patterns of names and of paths that leave nothing out, against the plain scan of
// the same drive: what matching every entry costs.
void Exclusions(unsigned threads) {
    std::printf("building the benchmark tree...\n");
    const qelm::bench::BenchTree tree(qelm::bench::FileTimes::Varied);
    qelm::ScanChoices leavingNothing;
    leavingNothing.exclusions = qelm::ExclusionPatterns(
        {"node_modules", "*.iso", "[0-9]*.tmp", "cache?", "/var/cache", "**/build/tmp"});
    ScanRun plain;
    ScanRun patterns;
    for (int round = 0; round < 5; ++round) {
        const ScanRun a = RunScan(tree.root(), threads);
        const ScanRun b = RunScan(tree.root(), threads, leavingNothing);
        if (round == 0 || a.seconds < plain.seconds) {
            plain = a;
        }
        if (round == 0 || b.seconds < patterns.seconds) {
            patterns = b;
        }
    }
    std::printf(
        "%zu files on %u threads: plain scan %.3f s, with six patterns %.3f s (%.3f times)\n",
        plain.files, threads, plain.seconds, patterns.seconds, patterns.seconds / plain.seconds);
}

// The scan of every level of the tree at `root` against the floor, interleaved, in both zones;
// with `cold` the page cache is dropped before every run.
void AgainstFloor(const char* what, const std::string& root, bool cold, unsigned threads) {
    constexpr const char* Zones[] = {"UTC", "Asia/Tokyo"};
    constexpr int Rounds = 3;
    qelm::ScanChoices all;
    all.allLevels = true;
    if (cold && !qelm::bench::DropCaches()) {
        std::printf("%s: cannot drop the page cache (not root?)\n", what);
        return;
    }
    TimeFloor(root);  // warms the cache (or checks the tree)
    double bestFloor = 1e9;
    ScanRun best[2];
    for (int round = 0; round < Rounds; ++round) {
        if (cold) {
            qelm::bench::DropCaches();
        }
        bestFloor = std::min(bestFloor, TimeFloor(root));
        for (std::size_t z = 0; z < 2; ++z) {
            if (cold) {
                qelm::bench::DropCaches();
            }
            const ScanRun run = RunScan(root, threads, all, Zones[z]);
            if (round == 0 || run.seconds < best[z].seconds) {
                best[z] = run;
            }
        }
    }
    std::printf("%s, %s: floor %.3f s on %u threads\n", what, cold ? "cold" : "warm", bestFloor,
                threads);
    for (std::size_t z = 0; z < 2; ++z) {
        const ScanRun& run = best[z];
        std::printf(
            "  TZ=%s: every level %.3f s (roll-up %.3f s), scan / floor = %.3f; user %.2f s, "
            "system %.2f s; %zu folders, %zu files; peak %.0f bytes per folder, %.1f per "
            "record\n",
            Zones[z], run.seconds, run.rollupSeconds, run.seconds / bestFloor, run.userSeconds,
            run.systemSeconds, run.folders, run.files,
            static_cast<double>(run.peakBytes) /
                static_cast<double>(std::max<std::size_t>(run.folders, 1)),
            static_cast<double>(run.peakBytes) /
                static_cast<double>(std::max<std::size_t>(run.folders + run.files, 1)));
    }
}

// Twenty copies of /usr hard-linked into a folder on /usr's own file system, as the names of
// a real system's files are shaped; removed at the end.
class UsrCopies {
  public:
    explicit UsrCopies(const std::string& base) {
        std::string pattern = (base.empty() ? std::string("/var/tmp") : base) + "/qelm-usr-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::fprintf(stderr, "cannot make a folder in %s\n", pattern.c_str());
            return;
        }
        root_ = pattern;
        struct stat usr {};
        struct stat here {};
        if (::stat("/usr", &usr) != 0 || ::stat(root_.c_str(), &here) != 0 ||
            usr.st_dev != here.st_dev) {
            std::fprintf(stderr, "%s is not on the file system of /usr: no hard links\n",
                         root_.c_str());
            return;
        }
        for (int copy = 0; copy < 20; ++copy) {
            const std::string command =
                "cp -al /usr '" + root_ + "/usr" + std::to_string(copy) + "' 2>/dev/null";
            if (std::system(command.c_str()) != 0) {
                std::fprintf(stderr, "cp -al of /usr did not copy everything\n");
            }
        }
        made_ = true;
    }
    ~UsrCopies() {
        if (!root_.empty()) {
            const std::string command = "rm -rf '" + root_ + "'";
            if (std::system(command.c_str()) != 0) {
                std::fprintf(stderr, "cannot remove %s\n", root_.c_str());
            }
        }
    }
    UsrCopies(const UsrCopies&) = delete;
    UsrCopies& operator=(const UsrCopies&) = delete;

    bool made() const { return made_; }
    const std::string& root() const { return root_; }

  private:
    std::string root_;
    bool made_ = false;
};

// The floor cases of `only` ("floor" for all three), in FOLDER where given.
void FloorCases(const std::string& only, const std::string& folder, bool cold, unsigned threads) {
    if (only == "floor" || only == "floor-varied") {
        std::printf("building the benchmark tree with varied times...\n");
        const qelm::bench::BenchTree tree(qelm::bench::FileTimes::Varied);
        AgainstFloor("times spread over 30 years", tree.root(), cold, threads);
    }
    if (only == "floor" || only == "floor-usr") {
        std::printf("copying /usr twenty times with cp -al...\n");
        const UsrCopies copies(folder);
        if (copies.made()) {
            AgainstFloor("twenty hard-linked copies of /usr", copies.root(), cold, threads);
        }
    }
    if (only == "floor" || only == "floor-deep") {
        std::printf("building a chain 40,000 folders deep beside a wide tree...\n");
        const qelm::bench::DeepChainTree tree(40000, folder);
        AgainstFloor("a chain 40,000 folders deep beside 10,100 folders of 100,000 files",
                     tree.root(), cold, threads);
    }
}

int main(int argc, char** argv) {
    // No argument: both trees of the benchmark drive; "creation" or "varied": one of them;
    // "million": one folder of 1,000,000 files; "whole [FOLDER]": every level of a drive of
    // 3,000,000 files (built in FOLDER and kept there when given); "links": the roll-up that
    // counts each file once; "exclude": the scan with patterns of what to leave out.
    const std::string only = argc > 1 ? argv[1] : "";
    const bool million = only == "million";
    const unsigned threads = qelm::ListingPool::DefaultThreads();
    std::vector<unsigned> threadCounts = {1U};
    for (const unsigned t : {4U, 8U, threads}) {
        if (t > threadCounts.back() && t <= threads) {
            threadCounts.push_back(t);
        }
    }
    const char* zone = std::getenv("TZ");
    std::printf("%u hardware threads, scans on up to %u; TZ=%s\n",
                std::thread::hardware_concurrency(), threads, zone != nullptr ? zone : "(unset)");
    if (only.starts_with("floor")) {
        std::string folder;
        bool cold = false;
        for (int a = 2; a < argc; ++a) {
            if (std::string(argv[a]) == "cold") {
                cold = true;
            } else {
                folder = argv[a];
            }
        }
        FloorCases(only, folder, cold, threads);
        return 0;
    }
    if (only == "whole") {
        WholeDrive(argc > 2 ? argv[2] : "", threads);
        return 0;
    }
    if (only == "links") {
        LinksOnce(threads);
        return 0;
    }
    if (only == "exclude") {
        Exclusions(threads);
        return 0;
    }
    if (million) {
        std::printf("building a folder of 1,000,000 files...\n");
        const qelm::bench::BenchTree tree(qelm::bench::FileTimes::Varied, 1000000);
        CompareWithDu("one folder of 1,000,000 files, varied times", tree.root(), tree.files(),
                      threadCounts, 3);
        return 0;
    }
    for (const auto times : {qelm::bench::FileTimes::Creation, qelm::bench::FileTimes::Varied}) {
        const bool varied = times == qelm::bench::FileTimes::Varied;
        if (!only.empty() && only != (varied ? "varied" : "creation")) {
            continue;
        }
        std::printf("building the benchmark tree with %s times...\n",
                    varied ? "varied" : "creation");
        const qelm::bench::BenchTree tree(times);
        std::printf("tree: %zu folders, %zu files in %s\n", tree.folders(), tree.files(),
                    tree.root().c_str());
        CompareWithDu(varied ? "times spread over 30 years" : "times of creation", tree.root(),
                      tree.files(), threadCounts, 5);
    }
    std::printf("listing one folder of 200,000 files (in memory): %.3f s\n", TimeBigListing());
    return 0;
}
