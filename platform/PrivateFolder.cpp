/*
 * Opens or creates a chain of folders that belong to the current user, and lists, checks and
 * removes files in the last one. The constructor descends from the base by descriptor, checking
 * the owner and write permissions of each named folder before entering it. The file methods then
 * work relative to the descriptor it ends with, so they stay in that folder even if its path is
 * renamed. The path text serves only for messages.
 */
#include "platform/PrivateFolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>

#include "platform/Failure.h"
#include "platform/SystemError.h"

namespace qelm {

namespace {

[[noreturn]] void CannotMake(const std::string& path, int error) {
    throw Failure("フォルダ " + path + " を作れません\n" + SystemErrorText(error));
}

/// Opens the folder `name` in `parent`, made first where missing and `make` is set, without
/// following a link.
Descriptor OpenOrMake(int parent, const std::string& name, const std::string& path, bool make) {
    // The first attempt may find the folder missing and make it; the second opens it. EEXIST
    // counts as success because another process may have made it in between, and the second open
    // still decides whether it is acceptable.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const int fd =
            ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd >= 0) {
            return Descriptor(fd);
        }
        if (errno == ELOOP || errno == ENOTDIR) {
            throw Failure("フォルダ " + path + " は自分だけのフォルダではありません");
        }
        // The error reported is that of mkdirat if it was tried and failed, otherwise that of
        // openat.
        if (errno != ENOENT || !make ||
            (::mkdirat(parent, name.c_str(), 0700) != 0 && errno != EEXIST)) {
            CannotMake(path, errno);
        }
    }
    CannotMake(path, ENOENT);
}

bool OwnRegularFile(const struct stat& status) {
    return S_ISREG(status.st_mode) && status.st_uid == ::geteuid();
}

}  // namespace

PrivateFolder::PrivateFolder(const std::string& base, const std::vector<std::string>& names)
    : PrivateFolder(base, names, true) {}

// A missing folder and one that fails the ownership check both give no value here, since either
// way the constructor throws Failure.
std::optional<PrivateFolder> PrivateFolder::Existing(const std::string& base,
                                                     const std::vector<std::string>& names) {
    try {
        return PrivateFolder(base, names, false);
    } catch (const Failure&) {
        return std::nullopt;
    }
}

PrivateFolder::PrivateFolder(const std::string& base, const std::vector<std::string>& names,
                             bool make)
    : path_(base) {
    if (make) {
        std::error_code error;
        // The error is dropped here because the open below fails and reports the reason if the
        // base is unusable.
        std::filesystem::create_directories(base, error);
    }
    folder_.reset(::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder_.valid()) {
        CannotMake(base, errno);
    }
    for (const std::string& name : names) {
        // The path grows before the open, so that a message names the folder that failed.
        path_ += "/" + name;
        Descriptor next = OpenOrMake(folder_.get(), name, path_, make);
        struct stat status {};
        if (::fstat(next.get(), &status) != 0) {
            CannotMake(path_, errno);
        }
        // Mode 0755 passes, while 0775 is refused for its group write bit.
        if (status.st_uid != ::geteuid() || (status.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
            throw Failure("フォルダ " + path_ + " は自分だけのフォルダではありません");
        }
        folder_ = std::move(next);
    }
}

std::vector<std::string> PrivateFolder::ownFiles() const {
    std::vector<std::string> files;
    // Opening "." anew gives the listing a read position of its own and leaves folder_ open when
    // closedir closes this descriptor.
    const int fd = ::openat(folder_.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* listing = fd >= 0 ? ::fdopendir(fd) : nullptr;
    if (listing == nullptr) {
        if (fd >= 0) {
            ::close(fd);
        }
        CannotMake(path_, errno);
    }
    while (const dirent* entry = ::readdir(listing)) {
        struct stat status {};
        // An entry that vanished since it was read is skipped, as are links and folders, "." and
        // ".." included.
        if (::fstatat(folder_.get(), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 &&
            OwnRegularFile(status)) {
            files.emplace_back(entry->d_name);
        }
    }
    ::closedir(listing);
    // readdir promises no order, so sorting makes the result repeatable.
    std::ranges::sort(files);
    return files;
}

bool PrivateFolder::freeForOwnFile(std::string_view name) const {
    struct stat status {};
    if (::fstatat(folder_.get(), std::string(name).c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
        return errno == ENOENT;
    }
    // A second hard link would mean that writing here also changes a file known by another name.
    return OwnRegularFile(status) && status.st_nlink == 1;
}

void PrivateFolder::removeOwnFile(std::string_view name) const {
    const std::string file(name);
    struct stat status {};
    if (::fstatat(folder_.get(), file.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0 ||
        !OwnRegularFile(status)) {
        return;
    }
    // A file already gone by now counts as removed.
    if (::unlinkat(folder_.get(), file.c_str(), 0) != 0 && errno != ENOENT) {
        throw Failure("ﾌｧｲﾙ " + path_ + "/" + file + " を削除できません\n" +
                      SystemErrorText(errno));
    }
}

}  // namespace qelm
