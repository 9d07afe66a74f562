/*
 * Turns the text of the kernel's mount table into a map from folders to the names mounted in them,
 * and climbs a path through that map to find its mount. CurrentMountPoints feeds the live table to
 * the parser, which unescapes a mount point and splits it at its last slash. The lookup splits its
 * path the same way, so both agree on the keys.
 */
#include "platform/MountInfo.h"

#include <fstream>
#include <iterator>
#include <sstream>

namespace qelm {

std::string UnescapedMountField(std::string_view field) {
    std::string text;
    for (std::size_t i = 0; i < field.size(); ++i) {
        const auto isOctal = [&](std::size_t k) {
            return k < field.size() && field[k] >= '0' && field[k] <= '7';
        };
        // A backslash without three octal digits after it is copied as it stands. For \040 the sum
        // is 0 * 64 + 4 * 8 + 0 = 32, a space.
        if (field[i] == '\\' && isOctal(i + 1) && isOctal(i + 2) && isOctal(i + 3)) {
            text += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 +
                                      (field[i + 3] - '0'));
            i += 3;
        } else {
            text += field[i];
        }
    }
    return text;
}

MountPoints MountPointsOfMountInfo(std::string_view mountInfo) {
    MountPoints points;
    std::istringstream lines{std::string(mountInfo)};
    std::string line;
    while (std::getline(lines, line)) {
        // Mount id, parent id, device, root within its file system, then the mount point.
        std::istringstream fields(line);
        std::string skipped, field;
        if (!(fields >> skipped >> skipped >> skipped >> skipped >> field)) {
            continue;
        }
        // Unescaping must wait until the line is split at blanks, or a mount point with a space in
        // it would break into two fields.
        std::string point = UnescapedMountField(field);
        while (point.size() > 1 && point.back() == '/') {
            point.pop_back();
        }
        const std::size_t slash = point.rfind('/');
        if (!point.starts_with('/') || point.size() == 1) {
            continue;
        }
        // "/mnt/usb" is filed as "usb" under "/mnt"; "/proc", whose only slash is at 0, as "proc"
        // under "/".
        points[slash == 0 ? std::string("/") : point.substr(0, slash)].insert(
            point.substr(slash + 1));
    }
    return points;
}

MountPoints CurrentMountPoints() {
    std::ifstream file("/proc/self/mountinfo");
    if (!file) {
        return {};
    }
    const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    return MountPointsOfMountInfo(text);
}

std::string MountPointHolding(const MountPoints& points, std::string_view path) {
    while (path.size() > 1) {
        const std::size_t slash = path.rfind('/');
        if (slash == std::string_view::npos) {
            break;
        }
        const std::string_view folder = slash == 0 ? std::string_view("/") : path.substr(0, slash);
        const auto names = points.find(folder);
        if (names != points.end() && names->second.contains(std::string(path.substr(slash + 1)))) {
            return std::string(path);
        }
        path = folder;
    }
    return "/";
}

}  // namespace qelm
