#include "platform/SaveTarget.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <utility>
#include <vector>

namespace qelm {

namespace {

constexpr int PathFlags = O_PATH | O_CLOEXEC;

/// Puts the names of `path` on `names`, a stack whose top is the next name to walk: the last
/// name of `path` deepest. A path that ends in "/" gets "." as its last name, so that it must
/// lead to a folder.
void PushNames(std::vector<std::string>& names, std::string_view path) {
    if (path.ends_with('/')) {
        names.emplace_back(".");
    }
    std::size_t end = path.size();
    while (end > 0) {
        const std::size_t slash = path.rfind('/', end - 1);
        const std::size_t begin = slash == std::string_view::npos ? 0 : slash + 1;
        if (begin < end) {
            names.emplace_back(path.substr(begin, end - begin));
        }
        if (slash == std::string_view::npos) {
            break;
        }
        end = slash;
    }
}

/// Whether the link of status `link` in the open folder `folder` may be followed: outside a
/// sticky folder that anyone may write always, inside one only when the link belongs to this
/// user or to the folder's owner.
bool MayFollowLink(int folder, const struct stat& link) {
    struct stat st {};
    if (::fstat(folder, &st) != 0) {
        return false;
    }
    const bool shared = (st.st_mode & S_ISVTX) != 0 && (st.st_mode & S_IWOTH) != 0;
    return !shared || link.st_uid == ::geteuid() || link.st_uid == st.st_uid;
}

/// The text of the link opened as `link` (O_PATH | O_NOFOLLOW); false (errno set) when it
/// cannot be read.
bool ReadLink(int link, std::string& text) {
    text.resize(256);
    for (;;) {
        const ssize_t length = ::readlinkat(link, "", text.data(), text.size());
        if (length < 0) {
            return false;
        }
        if (static_cast<std::size_t>(length) < text.size()) {
            text.resize(static_cast<std::size_t>(length));
            return true;
        }
        text.resize(text.size() * 2);
    }
}

SaveTarget Failed(int error) {
    SaveTarget target;
    target.error = error;
    return target;
}

/// The place `name` in `folder`, where a file of status `existing` stands, or none.
SaveTarget Found(Descriptor folder, const std::string& name, const struct stat* existing) {
    SaveTarget target;
    target.folder = std::move(folder);
    target.name = name;
    target.exists = existing != nullptr;
    if (existing != nullptr) {
        target.status = *existing;
    }
    return target;
}

}  // namespace

SaveTarget FindSaveTarget(std::string_view path) {
    if (path.empty()) {
        return Failed(ENOENT);
    }
    if (path.find('\0') != std::string_view::npos) {
        return Failed(EINVAL);
    }
    Descriptor folder(::open(path.starts_with('/') ? "/" : ".", PathFlags | O_DIRECTORY));
    if (!folder.valid()) {
        return Failed(errno);
    }
    std::vector<std::string> names;
    PushNames(names, path);
    int links = 0;
    std::string linkText;
    while (!names.empty()) {
        const std::string name = std::move(names.back());
        names.pop_back();
        const bool last = names.empty();
        if (name == "." || name == "..") {
            if (last) {
                return Failed(EISDIR);
            }
            if (name == "..") {
                folder.reset(::openat(folder.get(), "..", PathFlags | O_DIRECTORY));
                if (!folder.valid()) {
                    return Failed(errno);
                }
            }
            continue;
        }
        // A name on the way is asked for as a folder first, which also mounts a file system
        // that is mounted on demand there; a link is then opened as itself.
        Descriptor entry;
        if (!last) {
            entry.reset(::openat(folder.get(), name.c_str(), PathFlags | O_NOFOLLOW | O_DIRECTORY));
        }
        if (!entry.valid() && (last || errno == ENOTDIR)) {
            entry.reset(::openat(folder.get(), name.c_str(), PathFlags | O_NOFOLLOW));
        }
        if (!entry.valid()) {
            if (errno == ENOENT && last) {
                return Found(std::move(folder), name, nullptr);
            }
            return Failed(errno);
        }
        struct stat st {};
        if (::fstat(entry.get(), &st) != 0) {
            return Failed(errno);
        }
        if (S_ISLNK(st.st_mode)) {
            if (++links > MostLinksFollowed) {
                return Failed(ELOOP);
            }
            if (!MayFollowLink(folder.get(), st)) {
                return Failed(EACCES);
            }
            if (!ReadLink(entry.get(), linkText)) {
                return Failed(errno);
            }
            if (linkText.empty()) {
                return Failed(ENOENT);
            }
            // The link's text takes its place; a relative one goes on from the link's folder.
            PushNames(names, linkText);
            if (linkText.starts_with('/')) {
                folder.reset(::open("/", PathFlags | O_DIRECTORY));
                if (!folder.valid()) {
                    return Failed(errno);
                }
            }
            continue;
        }
        if (last) {
            return Found(std::move(folder), name, &st);
        }
        if (!S_ISDIR(st.st_mode)) {
            return Failed(ENOTDIR);
        }
        folder = std::move(entry);
    }
    return Failed(ENOENT);  // every walk ends at its last name above
}

}  // namespace qelm
