/*
 * Walks a tree with several threads that share one stack of open folder descriptors. Each thread
 * loops over take(), ReadFolder() and done(), and ReadFolder() pushes the subfolders it opens and
 * closes the folder it was given. The walk is over when the stack is empty and no thread is
 * reading. Each thread counts into its own slot, and the slots are summed after the join.
 */
#include "bench/FloorWalk.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

namespace qelm::bench {

namespace {

// As the kernel lays out the entries getdents64 returns.
struct LinuxDirent64 {
    std::uint64_t d_ino;
    std::int64_t d_off;
    unsigned short d_reclen;
    unsigned char d_type;
    // The name ends at its null byte; d_reclen tells where the next entry starts.
    char d_name[];
};

constexpr unsigned EntryDetails = STATX_TYPE | STATX_MODE | STATX_SIZE | STATX_MTIME | STATX_INO |
                                  STATX_MNT_ID | STATX_BLOCKS | STATX_NLINK | STATX_BTIME |
                                  STATX_CTIME;

constexpr int FolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW;

/// The folders still to read, as open descriptors, and how many threads are reading one.
class FolderStack {
  public:
    void push(int fd) {
        {
            const std::lock_guard lock(mutex_);
            folders_.push_back(fd);
        }
        more_.notify_one();
    }

    /// The next folder to read; -1 once none is left and no thread reads one (which could
    /// push more). The caller reads it, then calls done().
    int take() {
        std::unique_lock lock(mutex_);
        // An empty stack alone is no reason to stop: while another thread still reads a folder, it
        // may push more.
        more_.wait(lock, [&] { return !folders_.empty() || reading_ == 0; });
        if (folders_.empty()) {
            return -1;
        }
        // The newest folder goes first, so the walk goes deep before it goes wide.
        const int fd = folders_.back();
        folders_.pop_back();
        ++reading_;
        return fd;
    }

    void done() {
        bool finished = false;
        {
            const std::lock_guard lock(mutex_);
            // Must come after the folder's pushes. If reading_ dropped to 0 before them, waiting
            // threads would see an empty stack and quit early.
            finished = --reading_ == 0 && folders_.empty();
        }
        if (finished) {
            // Every waiting thread has to wake to get its -1, while a push has work for just one.
            more_.notify_all();
        }
    }

  private:
    std::mutex mutex_;
    std::condition_variable more_;
    std::vector<int> folders_;
    unsigned reading_ = 0;
};

/// Reads the folder `fd` whole, pushing its subfolders on `device`, and closes it.
void ReadFolder(int fd, dev_t device, FolderStack& stack, std::vector<char>& buffer,
                FloorCounts& counts) {
    for (;;) {
        const long got = ::syscall(SYS_getdents64, fd, buffer.data(), buffer.size());
        // Zero is the end of the folder and a negative value an error; both end the reading here.
        if (got <= 0) {
            break;
        }
        for (long at = 0; at < got;) {
            const auto* d = reinterpret_cast<const LinuxDirent64*>(buffer.data() + at);
            at += d->d_reclen;
            const char* name = d->d_name;
            // Skips "." and "..", which would lead the walk round in circles, but keeps names such
            // as ".a" and "..b".
            if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) {
                continue;
            }
            struct statx st {};
            if (::statx(fd, name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, EntryDetails, &st) != 0) {
                continue;
            }
            if (!S_ISDIR(st.stx_mode)) {
                ++counts.entries;
                counts.bytes += st.stx_size;
                continue;
            }
            // A folder on another device, such as a mount point, is neither counted nor entered.
            if (makedev(st.stx_dev_major, st.stx_dev_minor) != device) {
                continue;
            }
            ++counts.folders;
            const int sub = ::openat(fd, name, FolderFlags);
            // A folder that cannot be opened has been counted already; its content is left out.
            if (sub >= 0) {
                stack.push(sub);
            }
        }
    }
    ::close(fd);
}

}  // namespace

FloorCounts FloorWalk(const std::string& root, unsigned threads) {
    FloorCounts total;
    // The root may be a symbolic link, unlike the folders below it.
    const int top = ::open(root.c_str(), FolderFlags & ~O_NOFOLLOW);
    struct stat st {};
    if (top < 0 || ::fstat(top, &st) != 0) {
        return total;
    }
    FolderStack stack;
    // Pushed before a thread starts, since the first take() would otherwise find nothing to read
    // and end its thread.
    stack.push(top);
    std::vector<FloorCounts> counts(threads);
    std::vector<std::thread> walkers;
    for (unsigned t = 0; t < threads; ++t) {
        walkers.emplace_back([&, t] {
            std::vector<char> buffer(1 << 16);
            for (int fd = stack.take(); fd >= 0; fd = stack.take()) {
                ReadFolder(fd, st.st_dev, stack, buffer, counts[t]);
                stack.done();
            }
        });
    }
    for (std::thread& walker : walkers) {
        walker.join();
    }
    for (const FloorCounts& c : counts) {
        total.folders += c.folders;
        total.entries += c.entries;
        total.bytes += c.bytes;
    }
    return total;
}

}  // namespace qelm::bench
