/*
 * Turns the text of /proc/meminfo into a memory status in bytes. The query reads the file whole
 * and hands it to MemoryStatusFromMeminfo, which picks out four figures and derives the load from
 * two of them. A file that cannot be opened gives an empty text, and so a status of zeros.
 */
#include "platform/LinuxMemoryStatus.h"

#include <fstream>
#include <iterator>
#include <limits>
#include <sstream>
#include <string>

namespace qelm {

MemoryStatus MemoryStatusFromMeminfo(std::string_view meminfo) {
    std::uint64_t memTotal = 0;
    std::uint64_t memAvailable = 0;
    std::uint64_t swapTotal = 0;
    std::uint64_t swapFree = 0;
    std::istringstream lines{std::string(meminfo)};
    std::string name;
    std::uint64_t kilobytes = 0;
    // Each line reads "Name:   123 kB"; the unit is always kilobytes.
    while (lines >> name >> kilobytes) {
        if (name == "MemTotal:") {
            memTotal = kilobytes;
        } else if (name == "MemAvailable:") {
            memAvailable = kilobytes;
        } else if (name == "SwapTotal:") {
            swapTotal = kilobytes;
        } else if (name == "SwapFree:") {
            swapFree = kilobytes;
        }
        lines.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
    }
    MemoryStatus status;
    // Keeps a zero total out of the division and the unsigned subtraction from wrapping; the load
    // then stays 0. With 16000 kB in total and 4000 available it is 12000 * 100 / 16000 = 75.
    if (memTotal > 0 && memAvailable <= memTotal) {
        status.memoryLoad = static_cast<std::uint32_t>((memTotal - memAvailable) * 100 / memTotal);
    }
    status.totalPhysical = memTotal * 1024;
    status.availablePhysical = memAvailable * 1024;
    status.totalPageFile = swapTotal * 1024;
    status.availablePageFile = swapFree * 1024;
    return status;
}

MemoryStatus LinuxMemoryStatus::query() {
    std::ifstream file("/proc/meminfo");
    return MemoryStatusFromMeminfo(
        std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()));
}

}  // namespace qelm
