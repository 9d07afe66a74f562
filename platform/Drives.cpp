/*
 * Finds the drive of a folder by comparing path texts alone.
 */
#include "platform/Drives.h"

namespace qelm {

namespace {

bool HoldsFolder(std::string_view location, std::string_view folder) {
    if (!folder.starts_with(location)) {
        return false;
    }
    // The location /home holds /home and /home/a but not /homework, where a 'w' follows; a
    // location such as / already ends at an element.
    return location.ends_with('/') || folder.size() == location.size() ||
           folder[location.size()] == '/';
}

}  // namespace

int DriveHoldingFolder(const std::vector<Drive>& drives, std::string_view folder) {
    int best = -1;
    std::size_t bestLength = 0;
    for (std::size_t i = 0; i < drives.size(); ++i) {
        const std::string& location = drives[i].location;
        // Of two equally long locations the earlier drive stays.
        if (!location.empty() && HoldsFolder(location, folder) &&
            (best < 0 || location.size() > bestLength)) {
            best = static_cast<int>(i);
            bestLength = location.size();
        }
    }
    return best;
}

}  // namespace qelm
