// The search for files of equal contents on a warm cache, against `xxhsum -H3` over the same
// files on as many threads. The folder is made like a user's: photos and videos of a few KiB to
// hundreds of MiB, some copied once or twice, some files of equal sizes that differ in their
// first 4 KiB and some only after them, further names of some files, and files of sizes no
// other file has.
// qelm-duplicates-bench [GB] [FOLDER]: GB of files (default 10; less where the page cache
// cannot hold them), made in FOLDER (default the system's folder for temporary files).
// xxhsum (Debian's package xxhash) must be installed.

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/BenchTree.h"
#include "engine/DuplicateFinder.h"
#include "platform/Descriptor.h"
#include "platform/LinuxFileSystem.h"

namespace {

constexpr std::uint64_t MiB = 1024 * 1024;
constexpr std::uint64_t GB = 1000 * 1000 * 1000;

/// A new folder in `base`, removed at the end with everything in it.
class BenchFolder {
  public:
    explicit BenchFolder(const std::string& base) {
        path_ = (std::filesystem::path(base) / "qelm-duplicates-bench-XXXXXX").string();
        if (::mkdtemp(path_.data()) == nullptr) {
            throw std::runtime_error("cannot make a temporary folder in " + base);
        }
    }
    ~BenchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    BenchFolder(const BenchFolder&) = delete;
    BenchFolder& operator=(const BenchFolder&) = delete;

    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

/// The bytes of memory the system can still give, from /proc/meminfo.
std::uint64_t AvailableMemory() {
    std::ifstream meminfo("/proc/meminfo");
    std::string key;
    std::uint64_t kib = 0;
    std::string unit;
    while (meminfo >> key >> kib >> unit) {
        if (key == "MemAvailable:") {
            return kib * 1024;
        }
    }
    return 0;
}

/// Writes `size` bytes of the contents numbered `seed` to `path`; with `headOnly`, the bytes
/// after the first 4 KiB are those of `seed` + 1, so that two files share only their head.
void WriteFile(const std::string& path, std::uint64_t size, std::uint64_t seed, bool headOnly) {
    const qelm::Descriptor fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
    if (!fd.valid()) {
        throw std::runtime_error("cannot create " + path);
    }
    std::vector<std::uint64_t> buffer(MiB / sizeof(std::uint64_t));
    std::uint64_t state = seed * 0x9E3779B97F4A7C15ULL + 1;
    const auto next = [&state] {
        state ^= state >> 12;
        state ^= state << 25;
        state ^= state >> 27;
        return state * 0x2545F4914F6CDD1DULL;
    };
    for (std::uint64_t written = 0; written < size;) {
        for (std::uint64_t& word : buffer) {
            word = next();
        }
        if (headOnly && written == 0) {
            // The tail differs: the words past the head come from another stream.
            std::uint64_t other = (seed + 1) * 0x9E3779B97F4A7C15ULL + 1;
            for (std::size_t w = 4096 / sizeof(std::uint64_t); w < buffer.size(); ++w) {
                other ^= other << 13;
                other ^= other >> 7;
                other ^= other << 17;
                buffer[w] = other;
            }
        }
        const std::uint64_t piece = std::min<std::uint64_t>(MiB, size - written);
        if (::write(fd.get(), buffer.data(), piece) != static_cast<ssize_t>(piece)) {
            throw std::runtime_error("cannot write " + path);
        }
        written += piece;
    }
}

struct Made {
    std::uint64_t bytes = 0;  // of every file, each once
    std::uint64_t files = 0;
    std::uint64_t links = 0;
};

/// Makes about `total` bytes of files in `root`, in 40 folders.
Made MakeFolder(const std::string& root, std::uint64_t total) {
    std::mt19937_64 random(20270102);
    Made made;
    std::uint64_t seed = 1;
    const auto folderFor = [&](std::uint64_t n) {
        const std::string folder = root + "/Folder" + std::to_string(n % 40);
        std::filesystem::create_directories(folder);
        return folder;
    };
    const auto put = [&](std::uint64_t size, std::uint64_t contents, bool headOnly,
                         const char* kind) {
        const std::string path = folderFor(made.files) + "/" + kind + std::to_string(made.files);
        WriteFile(path, size, contents, headOnly);
        made.bytes += size;
        ++made.files;
        // Every 25th file also has a second name.
        if (made.files % 25 == 0) {
            if (::link(path.c_str(), (path + ".link").c_str()) != 0) {
                throw std::runtime_error("cannot link " + path);
            }
            ++made.links;
        }
    };
    // Shares of the bytes: videos 64 to 400 MiB, photos and archives 1 to 32 MiB, documents
    // 4 KiB to 1 MiB; each with one or two copies half of the time.
    struct Kind {
        const char* name;
        std::uint64_t least;
        std::uint64_t most;
        double share;
    };
    const Kind kinds[] = {{"video", 64 * MiB, 400 * MiB, 0.5},
                          {"photo", MiB, 32 * MiB, 0.35},
                          {"document", 4096, MiB, 0.15}};
    for (const Kind& kind : kinds) {
        const std::uint64_t budget =
            static_cast<std::uint64_t>(static_cast<double>(total) * kind.share);
        for (std::uint64_t spent = 0; spent < budget;) {
            const std::uint64_t size =
                std::uniform_int_distribution<std::uint64_t>(kind.least, kind.most)(random);
            const std::uint64_t copies = random() % 2 == 0 ? 1 + random() % 2 : 0;
            const std::uint64_t contents = seed;
            seed += 2;
            for (std::uint64_t c = 0; c <= copies; ++c) {
                put(size, contents, false, kind.name);
                spent += size;
            }
            // Now and then a file of the same size that differs past its head, or at once.
            if (random() % 8 == 0) {
                put(size, contents, true, kind.name);
                spent += size;
            } else if (random() % 8 == 0) {
                put(size, seed, false, kind.name);
                seed += 2;
                spent += size;
            }
        }
    }
    return made;
}

struct Round {
    double search = 0;
    double xxhsum = 0;
    double copies = 0;
};

/// `xxhsum -H3` over the files `paths` on `threads` processes at once, in batches small enough
/// that every process has files to hash; the list of their names is kept at `list` until the
/// end.
class HashRun {
  public:
    HashRun(std::string list, const std::vector<std::string>& paths, unsigned threads)
        : list_(std::move(list)) {
        std::ofstream out(list_, std::ios::binary);
        for (const std::string& path : paths) {
            out << path << '\0';
        }
        const std::size_t batch =
            std::clamp<std::size_t>(paths.size() / (std::size_t{threads} * 4), 1, 64);
        command_ = "xargs -0 -P " + std::to_string(threads) + " -n " + std::to_string(batch) +
                   " xxhsum -H3 < '" + list_ + "' >/dev/null 2>&1";
    }
    ~HashRun() {
        std::error_code ignored;
        std::filesystem::remove(list_, ignored);
    }
    HashRun(const HashRun&) = delete;
    HashRun& operator=(const HashRun&) = delete;

    const std::string& command() const { return command_; }

    /// The seconds it took.
    double run() const {
        const double begin = qelm::bench::Now();
        if (std::system(command_.c_str()) != 0) {
            std::fprintf(stderr, "xxhsum failed\n");
        }
        return qelm::bench::Now() - begin;
    }

  private:
    std::string list_;
    std::string command_;
};

}  // namespace

int main(int argc, char** argv) {
    std::uint64_t wanted = (argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 10) * GB;
    const std::string base = argc > 2 ? argv[2] : std::filesystem::temp_directory_path().string();
    if (std::system("xxhsum --version >/dev/null 2>&1") != 0) {
        std::fprintf(stderr, "xxhsum is not installed (Debian's package xxhash)\n");
        return 1;
    }
    // The files must stay in the page cache beside the other programs: a warm search.
    const std::uint64_t available = AvailableMemory();
    const std::uint64_t fits = available > 4 * GB ? (available - 4 * GB) * 8 / 10 : 0;
    if (wanted > fits) {
        std::printf("%.1f GB asked for, %.1f GB of memory available: %.1f GB made\n",
                    static_cast<double>(wanted) / GB, static_cast<double>(available) / GB,
                    static_cast<double>(fits) / GB);
        wanted = fits;
    }
    const BenchFolder folder(base);
    double start = qelm::bench::Now();
    const Made made = MakeFolder(folder.path(), wanted);
    std::printf("made %llu files (%.2f GB, %llu of them with a second name) in %s in %.1f s\n",
                static_cast<unsigned long long>(made.files), static_cast<double>(made.bytes) / GB,
                static_cast<unsigned long long>(made.links), folder.path().c_str(),
                qelm::bench::Now() - start);

    qelm::ScanState state;
    qelm::bench::ScanAsDriveC(state, folder.path());
    const std::atomic<bool> stop = false;
    const qelm::DuplicateCandidates candidates = qelm::DuplicateCandidates::Of(state.Result, stop);
    qelm::ListingPool pool;
    const unsigned threads = pool.threads();
    std::uint64_t candidateBytes = 0;
    for (const qelm::DuplicateCandidate& file : candidates.files()) {
        candidateBytes += static_cast<std::uint64_t>(file.size);
    }
    std::printf("%zu candidates (files that share their size), %.2f GB, on %u threads\n",
                candidates.files().size(), static_cast<double>(candidateBytes) / GB, threads);

    qelm::LinuxFileSystem fileSystem;
    const auto search = [&] {
        const double begin = qelm::bench::Now();
        const std::atomic<bool> never = false;
        const qelm::DuplicateCandidates found = qelm::DuplicateCandidates::Of(state.Result, never);
        const std::unique_ptr<qelm::DriveReader> drive = fileSystem.openDrive(found.root());
        qelm::DuplicateProgress progress;
        const qelm::DuplicateSearch result =
            qelm::FindDuplicates(found, *drive, pool.poster(), never, progress);
        const double seconds = qelm::bench::Now() - begin;
        return std::make_pair(seconds, result);
    };
    const auto [firstSeconds, found] = search();
    std::printf("%zu groups, %.2f GB wasted, %lld changed, %lld unreadable (first search %.2f s)\n",
                found.groups.size(), static_cast<double>(found.wastedBytes) / GB,
                static_cast<long long>(found.changed), static_cast<long long>(found.unreadable),
                firstSeconds);

    // xxhsum over every candidate, and over the copies found alone (what the search must read
    // whole at the least).
    std::vector<std::string> all;
    for (std::size_t i = 0; i < candidates.files().size(); ++i) {
        all.push_back(std::string(candidates.folderOf(i).location) + '/' +
                      std::string(candidates.nameOf(i)));
    }
    std::vector<std::string> copies;
    std::uint64_t copyBytes = 0;
    for (const qelm::DuplicateGroup& group : found.groups) {
        for (const qelm::DuplicateCandidate& file : group.files) {
            const std::size_t folderRecord = file.folder;
            copies.push_back(std::string(state.Result.FolderTable.location(folderRecord)) + '/' +
                             std::string(state.Result.FileTable.rawName(file.fileRecord)));
            copyBytes += static_cast<std::uint64_t>(file.size);
        }
    }
    const HashRun hashAll(folder.path() + ".all", all, threads);
    const HashRun hashCopies(folder.path() + ".copies", copies, threads);
    std::printf("xxhsum -H3: %s\n", hashAll.command().c_str());
    hashAll.run();  // warm, as the search before

    std::vector<Round> rounds;
    for (int r = 0; r < 3; ++r) {
        Round round;
        if (r % 2 == 0) {
            round.search = search().first;
            round.xxhsum = hashAll.run();
        } else {
            round.xxhsum = hashAll.run();
            round.search = search().first;
        }
        round.copies = hashCopies.run();
        std::printf(
            "  round %d: search %.3f s, xxhsum -H3 of the candidates %.3f s (search / "
            "xxhsum = %.3f), of the copies alone %.3f s (%.3f)\n",
            r + 1, round.search, round.xxhsum, round.search / round.xxhsum, round.copies,
            round.search / round.copies);
        rounds.push_back(round);
    }
    Round best{1e9, 1e9, 1e9};
    for (const Round& round : rounds) {
        best.search = std::min(best.search, round.search);
        best.xxhsum = std::min(best.xxhsum, round.xxhsum);
        best.copies = std::min(best.copies, round.copies);
    }
    std::printf(
        "best search %.3f s (%.2f GB/s of candidates); best xxhsum -H3 of the candidates "
        "%.3f s, ratio %.3f (target at most 1.5); of the copies alone (%.2f GB) %.3f s, "
        "ratio %.3f\n",
        best.search, static_cast<double>(candidateBytes) / GB / best.search, best.xxhsum,
        best.search / best.xxhsum, static_cast<double>(copyBytes) / GB, best.copies,
        best.search / best.copies);
    return 0;
}
