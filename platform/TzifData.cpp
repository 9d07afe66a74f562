#include "platform/TzifData.h"

namespace qelm {

namespace {

/// Big-endian numbers read from the front of a byte string; a read past the end fails.
class Bytes {
  public:
    explicit Bytes(std::string_view bytes) : bytes_(bytes) {}

    bool skip(std::size_t count) {
        if (count > bytes_.size()) {
            return false;
        }
        bytes_.remove_prefix(count);
        return true;
    }
    bool take(std::size_t width, std::uint64_t& value) {
        if (width > bytes_.size()) {
            return false;
        }
        value = 0;
        for (std::size_t i = 0; i < width; ++i) {
            value = value << 8 | static_cast<unsigned char>(bytes_[i]);
        }
        bytes_.remove_prefix(width);
        return true;
    }
    /// A signed number of 4 or 8 bytes.
    bool takeSigned(std::size_t width, std::int64_t& value) {
        std::uint64_t raw = 0;
        if (!take(width, raw)) {
            return false;
        }
        value = width == 4 ? std::int64_t{static_cast<std::int32_t>(raw)}
                           : static_cast<std::int64_t>(raw);
        return true;
    }
    std::string_view rest() const { return bytes_; }

  private:
    std::string_view bytes_;
};

struct Header {
    char version = 0;
    std::uint64_t utcClocks = 0, standardClocks = 0, leaps = 0, changes = 0, types = 0, chars = 0;

    /// The bytes of the data that follows a header whose times are `width` bytes wide.
    std::uint64_t dataSize(std::uint64_t width) const {
        return changes * (width + 1) + types * 6 + chars + leaps * (width + 4) + standardClocks +
               utcClocks;
    }
};

constexpr std::uint64_t MostCount = 1 << 20;  // far beyond any real zone; keeps sizes in range

bool ReadHeader(Bytes& in, Header& header) {
    std::string_view magic = in.rest().substr(0, 4);
    if (magic != "TZif" || !in.skip(4)) {
        return false;
    }
    std::uint64_t version = 0;
    if (!in.take(1, version) || !in.skip(15)) {
        return false;
    }
    header.version = static_cast<char>(version);
    std::uint64_t* const counts[] = {&header.utcClocks, &header.standardClocks, &header.leaps,
                                     &header.changes,   &header.types,          &header.chars};
    for (std::uint64_t* count : counts) {
        if (!in.take(4, *count) || *count > MostCount) {
            return false;
        }
    }
    return header.standardClocks <= header.types && header.utcClocks <= header.types &&
           header.types > 0;
}

}  // namespace

std::optional<TzifData> TzifData::Parse(std::string_view bytes) {
    Bytes in(bytes);
    Header header;
    if (!ReadHeader(in, header)) {
        return std::nullopt;
    }
    std::size_t width = 4;
    if (header.version != '\0') {
        // The 64-bit data follows the 32-bit data, behind a header of its own.
        if (!in.skip(header.dataSize(4)) || !ReadHeader(in, header)) {
            return std::nullopt;
        }
        width = 8;
    }
    if (header.dataSize(width) > in.rest().size()) {
        return std::nullopt;
    }

    TzifData data;
    data.changes.resize(header.changes);
    for (std::int64_t& change : data.changes) {
        in.takeSigned(width, change);
    }
    data.typeAfter.resize(header.changes);
    for (std::uint8_t& type : data.typeAfter) {
        std::uint64_t index = 0;
        in.take(1, index);
        if (index >= header.types) {
            return std::nullopt;
        }
        type = static_cast<std::uint8_t>(index);
    }
    data.types.resize(header.types);
    for (Type& type : data.types) {
        std::int64_t offset = 0;
        std::uint64_t daylight = 0;
        std::uint64_t nameIndex = 0;
        in.takeSigned(4, offset);
        in.take(1, daylight);
        in.take(1, nameIndex);
        if (daylight > 1 || nameIndex > header.chars) {
            return std::nullopt;
        }
        type.offset = static_cast<std::int32_t>(offset);
        type.daylight = daylight == 1;
    }
    in.skip(header.chars);  // the zone names, which the date text does not show
    data.leapSeconds.resize(header.leaps);
    for (LeapSecond& leap : data.leapSeconds) {
        std::int64_t correction = 0;
        in.takeSigned(width, leap.at);
        in.takeSigned(4, correction);
        leap.correction = static_cast<std::int32_t>(correction);
    }
    for (std::uint64_t i = 0; i < header.standardClocks; ++i) {
        std::uint64_t flag = 0;
        in.take(1, flag);
        data.types[i].standardClock = flag != 0;
    }
    for (std::uint64_t i = 0; i < header.utcClocks; ++i) {
        std::uint64_t flag = 0;
        in.take(1, flag);
        data.types[i].utcClock = flag != 0;
    }
    // The footer: a newline, the rule, and a last byte (a newline) that is dropped; the rule
    // ends at a NUL as the C library reads it.
    const std::string_view rest = in.rest();
    if (width == 8 && rest.size() >= 2 && rest.front() == '\n') {
        const std::string_view footer = rest.substr(1, rest.size() - 2);
        data.footer = footer.substr(0, footer.find('\0'));
    }
    return data;
}

std::optional<TzifData> TzifData::withOffsets(std::int32_t standardOffset,
                                              std::int32_t daylightOffset) const {
    if (types.size() < 2) {
        return std::nullopt;
    }
    // The file's standard offset: that of the last standard-time type changed to. (The C
    // library moves the changes out of daylight time as though the file's daylight offset were
    // 0, whatever it is: so do we.)
    std::int32_t fileStandard = changes.empty() ? types[0].offset : 0;
    for (std::size_t i = changes.size(); i-- > 0;) {
        if (!types[typeAfter[i]].daylight) {
            fileStandard = types[typeAfter[i]].offset;
            break;
        }
    }

    TzifData moved = *this;
    bool daylightBefore = false;
    for (std::size_t i = 0; i < changes.size(); ++i) {
        const Type& type = types[typeAfter[i]];
        moved.typeAfter[i] = type.daylight ? 1 : 0;
        // A change given on the local clock happens when that clock, now at the new offsets,
        // shows the same time.
        if (!type.utcClock) {
            const std::int64_t shift = daylightBefore && !type.standardClock
                                           ? std::int64_t{daylightOffset}
                                           : std::int64_t{standardOffset} - fileStandard;
            // Wraps as the C library's sum does for a change at the very end of time.
            moved.changes[i] = static_cast<std::int64_t>(static_cast<std::uint64_t>(changes[i]) +
                                                         static_cast<std::uint64_t>(shift));
        }
        daylightBefore = type.daylight;
    }
    moved.types = {Type{standardOffset, false, false, false},
                   Type{daylightOffset, true, false, false}};
    return moved;
}

}  // namespace qelm
