/*
 * Builds and removes a tree by handing one open folder descriptor to the next step, with every
 * call naming a single entry, so the length of the full path does not matter. The constructor goes
 * down the chain with two descriptors at a time, closing the parent once the child is open. Its
 * counters leave out the temporary root itself. The destructor flattens the tree from the top
 * instead of walking down it, then removes the emptied root.
 */
#include "bench/DeepChainTree.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <utility>
#include <vector>

namespace qelm::bench {

namespace {

constexpr int FolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW;

/// Makes the folder `name` in `dir` and opens it.
int MakeFolder(int dir, const std::string& name) {
    if (::mkdirat(dir, name.c_str(), 0755) != 0) {
        throw std::runtime_error("cannot make the folder " + name);
    }
    const int fd = ::openat(dir, name.c_str(), FolderFlags);
    if (fd < 0) {
        throw std::runtime_error("cannot open the folder " + name);
    }
    return fd;
}

// ftruncate gives the file its length without writing any data.
void MakeFile(int dir, const std::string& name, std::size_t size) {
    const int fd = ::openat(dir, name.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0 || ::ftruncate(fd, static_cast<off_t>(size)) != 0) {
        throw std::runtime_error("cannot make the file " + name);
    }
    ::close(fd);
}

/// The entries of the folder `fd`, each with whether it is a folder.
std::vector<std::pair<std::string, bool>> EntriesOf(int fd) {
    std::vector<std::pair<std::string, bool>> entries;
    // Opened anew through ".", so that reading starts at the first entry at each call and
    // closedir() leaves the caller's `fd` open.
    const int reading = ::openat(fd, ".", FolderFlags);
    DIR* dir = reading >= 0 ? ::fdopendir(reading) : nullptr;
    while (const dirent* d = dir != nullptr ? ::readdir(dir) : nullptr) {
        const std::string name = d->d_name;
        if (name != "." && name != "..") {
            struct stat st {};
            // Some file systems leave the type unknown, and then fstatat decides. A symbolic link
            // does not count as a folder, so that it is unlinked itself and its target is left
            // alone.
            const bool folder =
                d->d_type == DT_DIR ||
                (d->d_type == DT_UNKNOWN &&
                 ::fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode));
            entries.emplace_back(name, folder);
        }
    }
    if (dir != nullptr) {
        ::closedir(dir);
    }
    return entries;
}

}  // namespace

void RemoveFolderContents(int fd) {
    // Counts on over all turns, so that two folders moved up by this call don't get the same name.
    std::size_t moved = 0;
    for (;;) {
        // The list is complete before anything changes, so folders moved up in this turn wait for
        // the next one. For a chain of three, the first turn removes "Chain" and leaves d00000 as
        // "~up0", the second leaves d00001 as "~up1", the third d00002 as "~up2", and the fourth
        // removes that.
        const std::vector<std::pair<std::string, bool>> entries = EntriesOf(fd);
        if (entries.empty()) {
            break;
        }
        for (const auto& [name, isFolder] : entries) {
            if (!isFolder) {
                ::unlinkat(fd, name.c_str(), 0);
                continue;
            }
            const int sub = ::openat(fd, name.c_str(), FolderFlags);
            for (const auto& [inner, innerIsFolder] : EntriesOf(sub)) {
                if (innerIsFolder) {
                    // Moved up whole: it goes at the next turn, in one step however deep.
                    ::renameat(sub, inner.c_str(), fd, ("~up" + std::to_string(moved++)).c_str());
                } else {
                    ::unlinkat(sub, inner.c_str(), 0);
                }
            }
            ::close(sub);
            ::unlinkat(fd, name.c_str(), AT_REMOVEDIR);
        }
    }
    ::close(fd);
}

DeepChainTree::DeepChainTree(std::size_t depth, const std::string& base) {
    std::string pattern = (base.empty() ? std::filesystem::temp_directory_path().string() : base) +
                          "/qelm-deep-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot make a temporary folder in " + pattern);
    }
    // Taken after mkdtemp, which writes the name it chose over the X's in `pattern`.
    root_ = pattern;
    const int top = ::open(root_.c_str(), FolderFlags);
    int dir = MakeFolder(top, "Chain");
    ++folders_;
    for (std::size_t d = 0; d < depth; ++d) {
        char name[32];
        std::snprintf(name, sizeof name, "d%05zu", d);
        const int next = MakeFolder(dir, name);
        ::close(dir);
        dir = next;
        ++folders_;
        // Counted from zero, so the first folder below "Chain" has a file: a depth of 25 gives
        // files at 0, 10 and 20. The length follows the depth, 230 bytes at 1230.
        if (d % 10 == 0) {
            MakeFile(dir, "level.txt", d % 1000);
            ++files_;
        }
    }
    ::close(dir);
    const int wide = MakeFolder(top, "Wide");
    ++folders_;
    for (int a = 0; a < 100; ++a) {
        const int outer = MakeFolder(wide, "w" + std::to_string(a));
        for (int b = 0; b < 100; ++b) {
            const int inner = MakeFolder(outer, "v" + std::to_string(b));
            for (int f = 0; f < 10; ++f) {
                MakeFile(inner, "file" + std::to_string(f) + ".dat",
                         static_cast<std::size_t>(f * 100));
            }
            ::close(inner);
        }
        ::close(outer);
        // Each outer folder adds itself and its 100 inner ones, with 10 files in each of those.
        folders_ += 101;
        files_ += 1000;
    }
    ::close(wide);
    ::close(top);
}

DeepChainTree::~DeepChainTree() {
    const int top = ::open(root_.c_str(), FolderFlags);
    if (top >= 0) {
        // This closes `top` as well.
        RemoveFolderContents(top);
    }
    ::rmdir(root_.c_str());
}

}  // namespace qelm::bench
