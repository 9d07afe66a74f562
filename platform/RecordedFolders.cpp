/*
 * Holds a drive's root open and reaches each folder through that descriptor, then compares device,
 * inode and mount with what was recorded, so a folder swapped in at the same path is reported as
 * changed.
 */
#include "platform/RecordedFolders.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cerrno>

namespace qelm {

namespace {

std::string_view WithoutTrailingSlashes(std::string_view path) {
    // Stops at one character, so "/" stays "/".
    while (path.size() > 1 && path.back() == '/') {
        path.remove_suffix(1);
    }
    return path;
}

}  // namespace

RecordedFolders::RecordedFolders(std::string_view root)
    : root_(WithoutTrailingSlashes(root)), rootFd_(::open(root_.c_str(), FolderOpenFlags)) {
    if (!rootFd_.valid() || !MountOfDescriptor(rootFd_.get(), mount_)) {
        // Saved before the reset, since closing a descriptor may overwrite errno.
        error_ = errno;
        rootFd_.reset();
    }
}

bool RecordedFolders::isRecorded(int fd, const FolderIdentity& identity, int& error) const {
    struct statx st {};
    if (::statx(fd, "", AT_EMPTY_PATH, STATX_INO | STATX_MNT_ID, &st) != 0) {
        error = errno;
        return false;
    }
    // Zero with a false result means another folder, which open() turns into Changed.
    error = 0;
    return mount_.holds(st) &&
           FolderIdentity{makedev(st.stx_dev_major, st.stx_dev_minor), st.stx_ino} == identity;
}

Descriptor RecordedFolders::open(std::string_view location, const FolderIdentity& identity,
                                 Found& found, int& error) const {
    location = WithoutTrailingSlashes(location);
    Descriptor fd;
    // Stands for a location outside the root.
    error = ENOENT;
    if (location == root_) {
        fd.reset(::openat(rootFd_.get(), ".", FolderOpenFlags));
        error = errno;
    } else if (location.starts_with(root_) && location.size() > root_.size() &&
               (root_ == "/" || location[root_.size()] == '/')) {
        // With root "/mnt/a", "/mnt/a/b" gives start 7 and "b"; "/mnt/ab" fails the slash test
        // above.
        const std::size_t start = root_ == "/" ? 1 : root_.size() + 1;
        fd = OpenBeneath(rootFd_.get(), location.substr(start), OpenMethod::Resolve, mount_, error);
    }
    found = Found::Failed;
    if (!fd.valid()) {
        return fd;
    }
    if (identity.known() && !isRecorded(fd.get(), identity, error)) {
        found = error != 0 ? Found::Failed : Found::Changed;
        return Descriptor();
    }
    found = Found::Open;
    return fd;
}

}  // namespace qelm
