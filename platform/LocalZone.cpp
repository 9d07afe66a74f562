#include "platform/LocalZone.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>

namespace qelm {

namespace {

constexpr const char* SystemZone = "/etc/localtime";
constexpr const char* DefaultZoneFolder = "/usr/share/zoneinfo";
// The file whose changes a rule text takes when it names a daylight time without its changes.
constexpr const char* RulesOfNamedDaylight = "posixrules";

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

/// The bytes of the open file `fd`, at most `size` of them: a zone file is read whole, as long
/// as it is, whatever its length, as the C library reads it (a file that grows meanwhile is
/// taken as long as it was, one that shrank as far as it went). None where it cannot be read
/// or no memory holds it, where the C library too has no zone.
std::optional<std::string> ReadUpTo(int fd, std::size_t size) {
    std::string read;
    try {
        read.resize(size);
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
    std::size_t done = 0;
    while (done < read.size()) {
        const ssize_t n = ::read(fd, read.data() + done, read.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return std::nullopt;
        }
        if (n == 0) {
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    read.resize(done);
    return read;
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
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        bytes = ReadUpTo(fd, static_cast<std::size_t>(st.st_size));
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
