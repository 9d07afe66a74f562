#include "platform/LinuxFileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cstring>
#include <string>

namespace qelm {

namespace {

std::uint32_t AttributesOf(const struct stat& st, const char* name) {
    std::uint32_t bits = 0;
    if (S_ISDIR(st.st_mode)) {
        bits |= Attribute::Directory;
    } else if (S_ISREG(st.st_mode)) {
        bits |= Attribute::Archive;
    } else {
        bits |= Attribute::System;
    }
    if ((st.st_mode & S_IWUSR) == 0) {
        bits |= Attribute::ReadOnly;
    }
    if (name[0] == '.') {
        bits |= Attribute::Hidden;
    }
    return bits;
}

LocalTime LocalTimeOf(time_t seconds) {
    struct tm t {};
    if (localtime_r(&seconds, &t) == nullptr) {
        return LocalTime{};
    }
    return LocalTime{t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec};
}

}  // namespace

void LinuxFileSystem::listFolder(std::string_view location, const Visitor& visit) {
    if (location.empty()) {
        return;
    }
    const std::string path(location);
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return;
    }
    struct stat folder {};
    if (::fstat(fd, &folder) != 0) {
        ::close(fd);
        return;
    }
    DIR* dir = ::fdopendir(fd);
    if (dir == nullptr) {
        ::close(fd);
        return;
    }

    std::string prefix = path;
    if (prefix.back() != '/') {
        prefix += '/';
    }
    std::string child;
    while (const dirent* d = ::readdir(dir)) {
        const char* name = d->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) {
            continue;
        }
        struct stat st {};
        if (::fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
            continue;  // gone since the folder was read, or not ours to see
        }
        FolderEntry entry;
        entry.name = name;
        entry.attributes = AttributesOf(st, name);
        entry.size = S_ISREG(st.st_mode) || S_ISLNK(st.st_mode) ? st.st_size : 0;
        entry.lastWrite = LocalTimeOf(st.st_mtime);
        if (S_ISDIR(st.st_mode) && st.st_dev == folder.st_dev) {
            child.assign(prefix).append(name);
            entry.location = child;
        }
        visit(entry);
    }
    ::closedir(dir);
}

}  // namespace qelm
