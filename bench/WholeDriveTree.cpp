/*
 * Builds a large, varied tree on disk for scans, or takes over a folder that already exists. The
 * constructor works in phases: it makes the folders on one thread, decides how many files each
 * gets, lets several threads make the files, and dates the folders last. `all` lists the folders
 * that can get files, and `depths` and `counts` go by the same index. The ordinary folders come
 * first in it, with the root at 0 and the huge folder, if there is one, at the end.
 */
#include "bench/WholeDriveTree.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <thread>
#include <vector>

#include "bench/BenchTree.h"

namespace qelm::bench {

namespace {

constexpr std::int64_t VariedFrom = 820454400;  // 1996-01-01
// Years of 365 days: eight leap days fall in the span, so the dates stop eight days short of 2026.
constexpr std::int64_t VariedSpan = std::int64_t{30} * 365 * 86400;

// The caller's number keeps the names under one parent apart, as the words repeat.
std::string FolderName(std::mt19937_64& random, std::size_t n) {
    static const char* const words[] = {"src",   "Photos", "build",  "node_modules", "Mail",
                                        "cache", "2019",   "Music",  "share",        "lib",
                                        "写真",  "書類",   "backup", "Downloads",    "x86_64"};
    return words[random() % std::size(words)] + std::string("_") + std::to_string(n);
}

// Makes a file whose length is e to a number from 0 to 22, so from 1 byte to about 3.6 billion; 11
// gives 59,874. ftruncate sets the length without writing data.
void MakeFile(const std::string& path, std::mt19937_64& random) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        throw std::runtime_error("cannot create " + path);
    }
    // Lengths spread evenly over their number of digits, from bytes to gigabytes.
    const auto length =
        static_cast<off_t>(std::exp(std::uniform_real_distribution<>(0, 22)(random)));
    const auto seconds =
        static_cast<std::time_t>(VariedFrom + static_cast<std::int64_t>(random() % VariedSpan));
    const timespec times[2] = {{seconds, 0}, {seconds, 0}};
    // The time is set after the length, because changing the length would renew it.
    const bool made = ::ftruncate(fd, length) == 0 && ::futimens(fd, times) == 0;
    ::close(fd);
    if (!made) {
        throw std::runtime_error("cannot fill " + path);
    }
}

}  // namespace

WholeDriveTree::WholeDriveTree(std::size_t folders, std::size_t files, std::string folder,
                               HugeFolder huge) {
    std::error_code error;
    // With an error code, a folder that does not exist is a plain false and no exception.
    if (!folder.empty() && std::filesystem::is_directory(folder, error)) {
        root_ = folder;  // built before
        return;
    }
    if (folder.empty()) {
        folder = (std::filesystem::temp_directory_path() / "qelm-whole-XXXXXX").string();
        if (::mkdtemp(folder.data()) == nullptr) {
            throw std::runtime_error("cannot make a temporary folder");
        }
        made_ = true;  // removed at the end; a folder given is kept for the next run
    } else {
        std::filesystem::create_directories(folder);
    }
    root_ = folder;

    std::mt19937_64 random(20261220);
    // The huge folder and its children come after the others.
    const bool hasHuge = huge.files > 0 || huge.folders > 0;
    // Takes the huge folder and its subfolders off the total but leaves at least the root: 1000
    // folders with 100 in the huge one make 899 ordinary ones, the root included.
    const std::size_t ordinaryFolders =
        hasHuge ? folders - std::min(folders - 1, 1 + huge.folders) : folders;
    // The folders, breadth first: each takes up to eight subfolders, fewer the deeper it is,
    // and a few chains go forty deep.
    std::vector<std::string> all = {root_};
    std::vector<std::size_t> depths = {0};
    // A folder enters the list when it is made, so a parent exists before its children get their
    // turn.
    for (std::size_t next = 0; all.size() < ordinaryFolders && next < all.size(); ++next) {
        const std::size_t depth = depths[next];
        // Gives 0 to 11 subfolders at depths 0 to 2, 0 to 6 at depths 3 to 7, and 0 to 3 below
        // that.
        std::size_t children = random() % (depth < 3 ? 12 : depth < 8 ? 7 : 4);
        // Folders 17, 5017, 10017 and so on each start a chain, in which every folder is the
        // parent of the next.
        if (next % 5000 == 17) {
            std::string chain = all[next];
            for (int d = 0; d < 40 && all.size() < ordinaryFolders; ++d) {
                chain += "/" + FolderName(random, all.size());
                std::filesystem::create_directory(chain);
                all.push_back(chain);
                depths.push_back(depth + 1 + static_cast<std::size_t>(d));
            }
        }
        for (std::size_t c = 0; c < children && all.size() < ordinaryFolders; ++c) {
            all.push_back(all[next] + "/" + FolderName(random, all.size()));
            std::filesystem::create_directory(all.back());
            depths.push_back(depth + 1);
        }
        if (next + 1 == all.size() && all.size() < ordinaryFolders) {
            next = 0;  // every folder has had its turn: give the first ones more
        }
    }
    // Both the index of the huge folder and the number of ordinary ones, so loops that stop here
    // leave the huge one out, and cover the whole list when there is none.
    const std::size_t hugeFolder = all.size();
    if (hasHuge) {
        all.push_back(root_ + "/" + HugeFolderName);
        std::filesystem::create_directory(all.back());
        // These subfolders do not go into `all`, so they get no files and no dates.
        for (std::size_t c = 0; c < huge.folders; ++c) {
            std::filesystem::create_directory(all[hugeFolder] + "/" + FolderName(random, c));
        }
    }
    // The files: most folders a few, one in a hundred a thousand or more.
    std::vector<std::size_t> counts(all.size());
    std::size_t placed = 0;
    if (hasHuge) {
        counts[hugeFolder] = placed = std::min(huge.files, files);
    }
    for (std::size_t f = 0; f < hugeFolder && placed < files; ++f) {
        // About one folder in a hundred gets 500 to 3499 files, the others 0 to 11. The last draw
        // is kept whole, so the total can pass `files`.
        counts[f] = random() % 100 == 0 ? 500 + random() % 3000 : random() % 12;
        placed += counts[f];
    }
    // If the draws fell short, the rest goes round the ordinary folders one file at a time. The
    // root is among them, so the divisor is at least 1.
    for (std::size_t f = 0; placed < files; f = (f + 1) % hugeFolder) {
        ++counts[f];
        ++placed;
    }
    // hardware_concurrency() may return 0 when the number is not known.
    const unsigned threads = std::max(2U, std::thread::hardware_concurrency());
    std::vector<std::thread> makers;
    for (unsigned t = 0; t < threads; ++t) {
        makers.emplace_back([&, t] {
            // Each thread needs a generator of its own, since drawing from a shared one would be a
            // data race.
            std::mt19937_64 own(t + 1);
            // The huge folder's files are shared out among the threads; every other folder is
            // made whole by one.
            for (std::size_t f = 0; f < all.size(); ++f) {
                const bool shared = hasHuge && f == hugeFolder;
                if (!shared && f % threads != t) {
                    continue;
                }
                // Of eight threads, thread 3 makes the huge folder's files 3, 11, 19 and so on; in
                // an ordinary folder one thread makes them all.
                for (std::size_t i = shared ? t : 0; i < counts[f]; i += shared ? threads : 1) {
                    // The huge folder's names keep the few extensions of FileName.
                    const std::string name = FileName(own() % 1000000);
                    // `i` keeps names apart when the same random number comes twice. It stands in
                    // front in the huge folder, to leave the extension at the end.
                    MakeFile(all[f] + "/" +
                                 (shared ? std::to_string(i) + "_" + name
                                         : name + "_" + std::to_string(i)),
                             own);
                }
            }
        });
    }
    for (std::thread& maker : makers) {
        maker.join();
    }
    // Dated after the threads have ended, because making a file renews its folder's time. Runs
    // from the last ordinary folder down to 1, so the root and the huge folder keep the times they
    // have.
    for (std::size_t f = hugeFolder; f-- > 1;) {
        const auto seconds =
            static_cast<std::time_t>(VariedFrom + static_cast<std::int64_t>(random() % VariedSpan));
        const timespec times[2] = {{seconds, 0}, {seconds, 0}};
        ::utimensat(AT_FDCWD, all[f].c_str(), times, 0);
    }
}

WholeDriveTree::~WholeDriveTree() {
    if (made_) {
        // With an error code, a failed removal is ignored and does not throw out of the
        // destructor.
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
}

}  // namespace qelm::bench
