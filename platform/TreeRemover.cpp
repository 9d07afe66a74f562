#include "platform/TreeRemover.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/Descriptor.h"
#include "platform/OpenBeneath.h"
#include "platform/RecordedFolders.h"
#include "platform/SystemError.h"

namespace qelm {

namespace {

constexpr int ChildOpenFlags = FolderOpenFlags | O_NOFOLLOW;

/// The number of entries of the open folder `fd` besides "." and ".."; -1 (errno set) when it
/// cannot be read. Reads from the folder's current position, which nothing else has moved.
std::int64_t EntriesLeft(int fd) {
    alignas(8) char buffer[16384];
    std::int64_t count = 0;
    for (;;) {
        const long read = ::syscall(SYS_getdents64, fd, buffer, sizeof buffer);
        if (read < 0) {
            return -1;
        }
        if (read == 0) {
            return count;
        }
        for (long at = 0; at < read;) {
            const auto* entry = reinterpret_cast<const struct dirent64*>(buffer + at);
            const char* name = entry->d_name;
            if (std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0) {
                ++count;
            }
            at += entry->d_reclen;
        }
    }
}

/// Walks the targets of one removal on the drive's root held open.
class TreeRemover {
  public:
    TreeRemover(const RecordedFolders& folders, RemovalProgress& progress, RemovalReport& report)
        : folders_(folders), progress_(progress), report_(report) {}

    /// Removes what `target` names; false once the removal was stopped.
    bool remove(const RemovalTarget& target) {
        path_ = target.parentLocation;
        const Descriptor parent = openTarget(target);
        if (!parent.valid()) {
            return true;
        }
        std::size_t left = 0;  // not counted: the target's folder is never removed
        for (const std::string& file : target.files) {
            if (!removeFile(parent.get(), file, left)) {
                return false;
            }
        }
        for (const RemovalFolder& folder : target.folders) {
            if (!removeFolder(parent.get(), folder)) {
                return false;
            }
        }
        return true;
    }

  private:
    /// A folder being emptied: its descriptor (closed while too many are held, opened again
    /// when needed), its next folder to remove, and its entries that could not be removed.
    struct Frame {
        const RemovalFolder* folder;
        Descriptor fd;
        std::size_t nextFolder = 0;
        std::size_t left = 0;
        std::size_t pathLength = 0;  // of path_ before the folder's own name
    };

    bool stopped() {
        if (progress_.stop.load(std::memory_order_relaxed)) {
            report_.stopped = true;
            return true;
        }
        return false;
    }

    void fail(std::string path, int error) {
        report_.failures.push_back(FailureAt(std::move(path), error));
    }

    std::string entryPath(std::string_view name) const { return PathIn(path_, name); }

    /// The target's folder opened beneath the root and checked; none (reported) otherwise.
    Descriptor openTarget(const RemovalTarget& target) {
        RecordedFolders::Found found = RecordedFolders::Found::Failed;
        int error = 0;
        Descriptor fd = folders_.open(target.parentLocation, target.parentIdentity, found, error);
        if (found == RecordedFolders::Found::Changed) {
            report_.changedFolders.emplace_back(target.parentLocation);
        } else if (found == RecordedFolders::Found::Failed) {
            fail(std::string(target.parentLocation), error);
        }
        return fd;
    }

    /// Unlinks the file `name` of the open folder `dir`, whose path is path_; counts in `left`
    /// what stays. False once stopped.
    bool removeFile(int dir, const std::string& name, std::size_t& left) {
        progress_.beforeEntry(path_, name);
        if (stopped()) {
            return false;
        }
        if (::unlinkat(dir, name.c_str(), 0) == 0) {
            progress_.filesRemoved.store(++report_.filesRemoved, std::memory_order_relaxed);
        } else if (errno != ENOENT) {
            fail(entryPath(name), errno);
            ++left;
        }
        return true;
    }

    /// Opens the recorded folder `folder` of the open folder `dir`, whose path is `dirPath`,
    /// and checks it; none, with what happened reported and counted in `left`, when it is not
    /// the folder recorded or cannot be opened. A folder gone since the scan is simply gone.
    Descriptor openRecorded(int dir, std::string_view dirPath, const RemovalFolder& folder,
                            std::size_t& left) {
        Descriptor fd(::openat(dir, folder.name.c_str(), ChildOpenFlags));
        int error = errno;
        if (fd.valid() && folders_.isRecorded(fd.get(), folder.identity, error)) {
            return fd;
        }
        if (!fd.valid() && error == ENOENT) {
            return Descriptor();
        }
        // A link, a file or another folder in its place is not the folder recorded.
        if (error == 0 || error == ELOOP || error == ENOTDIR) {
            report_.changedFolders.push_back(PathIn(dirPath, folder.name));
        } else {
            fail(PathIn(dirPath, folder.name), error);
        }
        ++left;
        return Descriptor();
    }

    /// Opens `folder` in `dir`, removes its files and puts it on the stack; false once stopped.
    bool enter(int dir, const RemovalFolder& folder, std::size_t& left) {
        progress_.beforeEntry(path_, folder.name);
        if (stopped()) {
            return false;
        }
        Descriptor fd = openRecorded(dir, path_, folder, left);
        if (!fd.valid()) {
            return true;
        }
        const std::size_t pathLength = path_.size();
        if (path_.empty() || path_.back() != '/') {
            path_ += '/';
        }
        path_ += folder.name;
        stack_.push_back({&folder, std::move(fd), 0, 0, pathLength});
        if (stack_.size() - lowestHeld_ > HeldFolderDescriptors) {
            if (!IsAnchor(lowestHeld_)) {
                stack_[lowestHeld_].fd.reset();
            }
            ++lowestHeld_;
        }
        Frame& frame = stack_.back();
        for (const std::string& file : folder.files) {
            if (!removeFile(frame.fd.get(), file, frame.left)) {
                return false;
            }
        }
        return true;
    }

    /// Whether the frame at `depth` keeps its descriptor while the walk is deeper: one in so
    /// many does, up to a bound, so that folders are opened again from near them.
    static bool IsAnchor(std::size_t depth) {
        return depth % HeldFolderDescriptors == 0 &&
               depth / HeldFolderDescriptors < HeldFolderDescriptors;
    }

    /// Opens the folders of the stack again, from the deepest that holds its descriptor (or
    /// `base`) down to the top, which holds none now, and holds the deepest
    /// HeldFolderDescriptors of them. Where one is no longer the folder recorded, it and those
    /// below it are given up, with what happened reported.
    void reopenTop(int base) {
        const std::size_t count = stack_.size();
        const std::size_t firstHeld =
            count > HeldFolderDescriptors ? count - HeldFolderDescriptors : 0;
        std::size_t from = count - 1;
        while (from > 0 && !stack_[from - 1].fd.valid()) {
            --from;
        }
        int dir = from > 0 ? stack_[from - 1].fd.get() : base;
        Descriptor passing;  // above the folders held: only to open the next one from
        for (std::size_t i = from; i < count; ++i) {
            Frame& frame = stack_[i];
            std::size_t left = 0;
            Descriptor fd = openRecorded(dir, std::string_view(path_).substr(0, frame.pathLength),
                                         *frame.folder, left);
            if (!fd.valid()) {
                path_.resize(frame.pathLength);
                if (left == 0) {  // gone from where it was while it was being emptied
                    report_.changedFolders.push_back(entryPath(frame.folder->name));
                }
                stack_.resize(i);
                if (i > 0) {
                    ++stack_[i - 1].left;
                }
                lowestHeld_ = std::min(std::max(firstHeld, from), i);
                return;
            }
            if (i >= firstHeld || IsAnchor(i)) {
                frame.fd = std::move(fd);
                dir = frame.fd.get();
            } else {
                passing = std::move(fd);
                dir = passing.get();
            }
        }
        lowestHeld_ = std::max(firstHeld, from);
    }

    /// Removes `folder` of the open folder `dir` with what was recorded in it; false once
    /// stopped.
    bool removeFolder(int dir, const RemovalFolder& folder) {
        const std::size_t pathLength = path_.size();
        std::size_t left = 0;
        stack_.clear();
        lowestHeld_ = 0;
        const bool going = walk(dir, folder, left);
        stack_.clear();
        path_.resize(pathLength);
        return going;
    }

    /// Empties and removes `folder` of `base` depth first on stack_; false once stopped.
    bool walk(int base, const RemovalFolder& folder, std::size_t& left) {
        if (!enter(base, folder, left)) {
            return false;
        }
        while (!stack_.empty()) {
            if (!stack_.back().fd.valid()) {
                reopenTop(base);
                continue;
            }
            Frame& top = stack_.back();
            if (top.nextFolder < top.folder->folders.size()) {
                const RemovalFolder& child = top.folder->folders[top.nextFolder++];
                // `top` moves when the child is pushed: its count is only touched before.
                if (!enter(top.fd.get(), child, top.left)) {
                    return false;
                }
                continue;
            }
            Frame done = std::move(stack_.back());
            stack_.pop_back();
            lowestHeld_ = std::min(lowestHeld_, stack_.size());
            path_.resize(done.pathLength);
            if (!stack_.empty() && !stack_.back().fd.valid()) {
                const std::size_t depth = stack_.size();
                reopenTop(base);
                if (stack_.size() < depth) {
                    continue;  // the folder above is given up, and this one with it
                }
            }
            const int parent = stack_.empty() ? base : stack_.back().fd.get();
            std::size_t& parentLeft = stack_.empty() ? left : stack_.back().left;
            if (!removeEmptied(parent, done, parentLeft)) {
                return false;
            }
        }
        return true;
    }

    /// Removes the folder of `done` from the open folder `parent` (whose path is path_) once
    /// what was recorded in it is gone; when something stays, tells why, and counts it in
    /// `parentLeft`. False once stopped.
    bool removeEmptied(int parent, const Frame& done, std::size_t& parentLeft) {
        const std::string& name = done.folder->name;
        progress_.beforeEntry(path_, name);
        if (stopped()) {
            return false;
        }
        if (::unlinkat(parent, name.c_str(), AT_REMOVEDIR) == 0) {
            progress_.foldersRemoved.store(++report_.foldersRemoved, std::memory_order_relaxed);
            return true;
        }
        const int error = errno;
        if (error == ENOENT) {
            return true;
        }
        ++parentLeft;
        if (error != ENOTEMPTY && error != EEXIST) {
            fail(entryPath(name), error);
            return true;
        }
        // The failures inside were listed; anything beyond them is what the scan did not see.
        if (done.left == 0 || EntriesLeft(done.fd.get()) > static_cast<std::int64_t>(done.left)) {
            report_.changedFolders.push_back(entryPath(name));
        }
        return true;
    }

    const RecordedFolders& folders_;
    RemovalProgress& progress_;
    RemovalReport& report_;
    std::string path_;  // of the folder on top of the stack, or of the target
    std::vector<Frame> stack_;
    // The frames from here to the top hold their descriptors; below, only the anchors do.
    std::size_t lowestHeld_ = 0;
};

}  // namespace

std::string PathIn(std::string_view folder, std::string_view name) {
    std::string path(folder);
    if (path.empty() || path.back() != '/') {
        path += '/';
    }
    return path.append(name);
}

RemovalFailure FailureAt(std::string path, int error) {
    return {std::move(path), error, SystemErrorText(error)};
}

std::string ChangedFolderMessage(std::string_view path) {
    return "フォルダ " + std::string(path) + " の内容がスキャンの後に変わりました";
}

RemovalReport RemoveRecorded(std::string_view root, const std::vector<RemovalTarget>& targets,
                             RemovalProgress& progress) {
    RemovalReport report;
    const RecordedFolders folders(root);
    if (!folders.valid()) {
        for (const RemovalTarget& target : targets) {
            report.failures.push_back(FailureAt(target.parentLocation, folders.error()));
        }
        return report;
    }
    TreeRemover remover(folders, progress, report);
    for (const RemovalTarget& target : targets) {
        if (!remover.remove(target)) {
            break;
        }
    }
    return report;
}

}  // namespace qelm
