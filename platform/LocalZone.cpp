/*
 * Finds the zone rules for a TZ value by trying a compiled zone file first, then the value as a
 * rule text, with UTC as the last resort. LoadLocalZone feeds the environment into LoadZone, which
 * does its file access through the reader it is given. A file that cannot be read or parsed is no
 * error: it just moves the search on to the next source.
 */
#include "platform/LocalZone.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace qelm {

namespace {

constexpr const char* SystemZone = "/etc/localtime";
constexpr const char* DefaultZoneFolder = "/usr/share/zoneinfo";
// The file whose changes a rule text takes when it names a daylight time without its changes.
constexpr const char* RulesOfNamedDaylight = "posixrules";
// Far larger than any real zone file.
constexpr off_t LargestZoneFile = 4 << 20;

std::optional<ZoneRules> ZoneOfFile(const std::string& path, const ZoneFileReader& read) {
    const std::optional<std::string> bytes = read(path);
    if (!bytes) {
        return std::nullopt;
    }
    const std::optional<TzifData> data = TzifData::Parse(*bytes);
    if (!data) {
        return std::nullopt;
    }
    return ZoneRules(*data);
}

}  // namespace

std::optional<std::string> ReadZoneFile(const std::string& path) {
    // Opened without waiting, so that a FIFO in its place cannot hold the caller.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        return std::nullopt;
    }
    std::optional<std::string> bytes;
    struct stat st {};
    // The checks use the open descriptor, so they describe the very file that is read, and the
    // size limit bounds the buffer allocated from it.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= LargestZoneFile) {
        std::string read(static_cast<std::size_t>(st.st_size), '\0');
        std::size_t done = 0;
        bool failed = false;
        while (done < read.size()) {
            const ssize_t n = ::read(fd, read.data() + done, read.size() - done);
            // A signal may interrupt the read before any byte arrives; the same piece is then
            // asked for again.
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                failed = n < 0;
                break;
            }
            done += static_cast<std::size_t>(n);
        }
        if (!failed) {
            read.resize(done);  // a file that shrank while read is taken as far as it went
            bytes = std::move(read);
        }
    }
    ::close(fd);
    return bytes;
}

ZoneRules LoadZone(const char* tz, const char* zoneFolder, const ZoneFileReader& read) {
    std::string name;
    if (tz == nullptr) {
        name = SystemZone;
    } else {
        // An empty TZ becomes a name here, so front() below has a character to look at. A lone ":"
        // does end up empty, and skips the file lookup.
        name = *tz == '\0' ? "Universal" : tz;
        if (name.front() == ':') {
            name.erase(0, 1);
        }
    }
    const std::string folder =
        zoneFolder != nullptr && *zoneFolder != '\0' ? zoneFolder : DefaultZoneFolder;
    if (!name.empty()) {
        const std::string path = name.front() == '/' ? name : folder + "/" + name;
        if (std::optional<ZoneRules> zone = ZoneOfFile(path, read)) {
            return std::move(*zone);
        }
    }
    if (name.empty() || name == SystemZone) {
        return ZoneRules();
    }
    const PosixZoneRule rule = PosixZoneRule::Parse(name);
    // For "AAA5BBB" without a zone file, the offsets are -18000 and -14400 seconds; the changes
    // come from the posixrules file, moved to those offsets. If any step fails, the rule's own
    // changes serve.
    if (rule.lacksChanges()) {
        if (const std::optional<std::string> bytes = read(folder + "/" + RulesOfNamedDaylight)) {
            if (const std::optional<TzifData> data = TzifData::Parse(*bytes)) {
                if (const std::optional<TzifData> moved =
                        data->withOffsets(rule.standardOffset(), rule.daylightOffset())) {
                    return ZoneRules(*moved);
                }
            }
        }
    }
    return ZoneRules(rule);
}

std::shared_ptr<const ZoneRules> LoadLocalZone() {
    return std::make_shared<const ZoneRules>(LoadZone(std::getenv("TZ"), std::getenv("TZDIR")));
}

}  // namespace qelm
