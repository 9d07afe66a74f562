#pragma once

#include <sys/stat.h>

#include <string>
#include <string_view>

#include "platform/Descriptor.h"

namespace qelm {

/// Where a file that a path names is to be written: the folder that holds it, held open, the
/// name it has there and what stands at that name now.
struct SaveTarget {
    Descriptor folder;      // opened with O_PATH; the file is made, written and renamed in it
    std::string name;       // one name, without "/"
    bool exists = false;    // whether anything (not a symbolic link) stands at `name`
    struct stat status {};  // its status, where it exists
    int error = 0;          // the system's error number where the path leads to no such place
};

/// The most symbolic links that one path may lead through, as the kernel allows (MAXSYMLINKS).
inline constexpr int MostLinksFollowed = 40;

/// Follows `path` (bytes; from the current folder unless it begins with "/") one name at a
/// time to the place of its file. Every symbolic link met, in the middle of the path as at its
/// end and along a chain of links, is followed only where the kernel's protection of links
/// would follow it: in a sticky folder that anyone may write, only a link of this user or of
/// the folder's owner (EACCES otherwise); the kernel's own setting is not asked, since it may
/// be off. A link's text is read from the link's own folder when it is relative and from "/"
/// when it is absolute; past MostLinksFollowed links the walk ends with ELOOP. A path that
/// names a folder ("sub", "sub/", ".") ends with EISDIR.
SaveTarget FindSaveTarget(std::string_view path);

}  // namespace qelm
