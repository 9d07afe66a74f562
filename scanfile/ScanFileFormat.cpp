/*
 * Writes the JSON pieces of a saved scan and turns its metadata back into facts. The append
 * functions add text to the end of one string; members carry a leading comma, which
 * AppendJsonObject drops from the first, so a member can be added without knowing its place.
 * AppendFactsObject and FactsOfMetadata are two halves of one agreement: a key added or renamed in
 * one must be in the other too, or its value silently falls back on reading. JsonValue's readers
 * give a fallback instead of failing on a value of another type.
 */
#include "scanfile/ScanFileFormat.h"

#include <charconv>

#include "engine/TextFormat.h"
#include "platform/FileSystem.h"

namespace qelm {

void AppendJsonString(std::string& out, std::string_view bytes) {
    static constexpr char Hex[] = "0123456789abcdef";
    out += '"';
    for (const char c : bytes) {
        // Unsigned, since with a signed char the bytes from 0x80 up would be negative, pass the
        // test below 0x20 and be escaped instead of kept.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte == '\n') {
            out += "\\n";
        } else if (byte == '\t') {
            out += "\\t";
        } else if (byte == '\r') {
            out += "\\r";
        } else if (byte < 0x20 || byte == 0x7F) {
            out += "\\u00";
            out += Hex[byte >> 4];
            out += Hex[byte & 15];
        } else {
            out += c;
        }
    }
    out += '"';
}

// The key is written as it stands, without escapes, so it must hold no quote, backslash or control
// character.
void AppendJsonKey(std::string& out, std::string_view key) {
    out += ",\"";
    out += key;
    out += "\":";
}

void AppendJsonNumberMember(std::string& out, std::string_view key, std::int64_t value) {
    AppendJsonKey(out, key);
    AppendInt(out, value);
}

void AppendJsonUnsignedMember(std::string& out, std::string_view key, std::uint64_t value) {
    AppendJsonKey(out, key);
    // The largest 64-bit value, 18446744073709551615, has 20 digits, so to_chars cannot run out of
    // room. It writes no terminating NUL, hence the append by range.
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(digits, end);
}

void AppendJsonFlagMember(std::string& out, std::string_view key, bool value) {
    AppendJsonKey(out, key);
    out += value ? "true" : "false";
}

// A regular ".profile" gets 32 + 2 = 34, a pipe named "p" gets 4. The reader uses this for files
// that give no bits of their own, so a change here changes what saved files mean.
std::uint32_t FileAttributesOf(std::string_view name, bool regular) {
    return (regular ? Attribute::Archive : Attribute::System) |
           (name.starts_with('.') ? Attribute::Hidden : 0);
}

const JsonValue* JsonValue::member(std::string_view key) const {
    const auto* object = std::get_if<std::shared_ptr<Object>>(&value);
    // The value may be of another type, or an object whose pointer was left empty; both have no
    // members.
    if (object == nullptr || !*object) {
        return nullptr;
    }
    // The map's std::less<> compares with a string_view directly, so no string is made for the
    // lookup.
    const auto found = (*object)->find(key);
    return found != (*object)->end() ? &found->second : nullptr;
}

std::int64_t JsonValue::number(std::int64_t fallback) const {
    const auto* number = std::get_if<std::int64_t>(&value);
    return number != nullptr ? *number : fallback;
}

bool JsonValue::flag(bool fallback) const {
    const auto* flag = std::get_if<bool>(&value);
    return flag != nullptr ? *flag : fallback;
}

std::string JsonValue::text() const {
    const auto* text = std::get_if<std::string>(&value);
    return text != nullptr ? *text : std::string();
}

std::vector<std::string> JsonValue::texts() const {
    std::vector<std::string> texts;
    if (const auto* array = std::get_if<std::shared_ptr<Array>>(&value);
        array != nullptr && *array) {
        for (const JsonValue& element : **array) {
            if (std::holds_alternative<std::string>(element.value)) {
                texts.push_back(element.text());
            }
        }
    }
    return texts;
}

void AppendFactsObject(std::string& out, const SavedScanFacts& facts) {
    const ScanOrigin& origin = facts.origin;
    const ScanGaps& gaps = facts.gaps;
    AppendJsonObject(out, [&] {
        AppendJsonKey(out, "letter");
        // The letter is one char without a terminating NUL, so its length has to be given.
        AppendJsonString(out, std::string_view(&origin.letter, 1));
        AppendJsonKey(out, "root");
        AppendJsonString(out, origin.root);
        AppendJsonKey(out, "drive");
        AppendJsonString(out, origin.driveText);
        AppendJsonNumberMember(out, "scanned", origin.scannedAt);
        AppendJsonKey(out, "choices");
        AppendJsonObject(out, [&] {
            AppendJsonFlagMember(out, "all_levels", facts.choices.allLevels);
            AppendJsonFlagMember(out, "dot_folders", facts.choices.dotFolders);
            AppendJsonFlagMember(out, "links_once", facts.choices.linksOnce);
            AppendJsonFlagMember(out, "disk_usage", facts.choices.diskUsage);
            // No patterns means no "exclude" member; on reading, its absence gives an empty list
            // again.
            if (!facts.choices.exclusions.empty()) {
                AppendJsonKey(out, "exclude");
                out += '[';
                for (const std::string& pattern : facts.choices.exclusions.texts()) {
                    // Only the array's own bracket can be last here before the first pattern: a
                    // written pattern ends in a quote, even one such as "a[".
                    if (out.back() != '[') {
                        out += ',';
                    }
                    AppendJsonString(out, pattern);
                }
                out += ']';
            }
        });
        AppendJsonNumberMember(out, "last_level", facts.lastLevel);
        AppendJsonKey(out, "space");
        AppendJsonObject(out, [&] {
            AppendJsonNumberMember(out, "total", origin.totalBytes);
            AppendJsonNumberMember(out, "used", origin.usedBytes);
            AppendJsonNumberMember(out, "free", origin.freeBytes);
        });
        AppendJsonKey(out, "gaps");
        AppendJsonObject(out, [&] {
            // Byte sums kept as long double are written as integers, cutting any fraction: 1536.75
            // becomes 1536. The format's reader takes whole numbers.
            const auto whole = [](long double bytes) { return static_cast<std::int64_t>(bytes); };
            AppendJsonNumberMember(out, "folders_not_listed", gaps.foldersNotListed);
            AppendJsonNumberMember(out, "dot_folders_skipped", gaps.dotFoldersSkipped);
            AppendJsonNumberMember(out, "mount_points_not_crossed", gaps.mountPointsNotCrossed);
            AppendJsonNumberMember(out, "excluded_folders", gaps.excludedFolders);
            AppendJsonFlagMember(out, "stopped", gaps.stopped);
            AppendJsonNumberMember(out, "first_depth_not_listed", gaps.firstDepthNotListed);
            AppendJsonNumberMember(out, "folder_bytes", whole(gaps.folderBytes));
            AppendJsonFlagMember(out, "folder_bytes_known", gaps.folderBytesKnown);
            AppendJsonFlagMember(out, "blocks_reported", gaps.blocksReported);
            AppendJsonNumberMember(out, "longer_files", gaps.longerFiles);
            AppendJsonNumberMember(out, "beyond_blocks", whole(gaps.beyondBlocks));
            AppendJsonNumberMember(out, "repeated_names", gaps.repeatedNames);
            AppendJsonNumberMember(out, "repeated_bytes", whole(gaps.repeatedBytes));
            AppendJsonFlagMember(out, "deleted_open_known", gaps.deletedOpenKnown);
            AppendJsonNumberMember(out, "deleted_open_files", gaps.deletedOpenFiles);
            AppendJsonNumberMember(out, "deleted_open_bytes", gaps.deletedOpenBytes);
        });
    });
}

SavedScanFacts FactsOfMetadata(const JsonValue& metadata) {
    SavedScanFacts facts;
    ScanOrigin& origin = facts.origin;
    // Holds null, which matches none of the types asked for, so number, flag and the texts give
    // their fallbacks. It must outlive the references that at returns.
    const JsonValue none;
    // Takes a null object as well as a missing key, so that a whole missing group such as "gaps"
    // needs no test of its own: each of its members just gets its fallback.
    const auto at = [&none](const JsonValue* object, std::string_view key) -> const JsonValue& {
        const JsonValue* found = object != nullptr ? object->member(key) : nullptr;
        return found != nullptr ? *found : none;
    };
    origin.scannedAt = at(&metadata, "timestamp").number(0);
    const JsonValue* own = metadata.member("qelm");
    // Without the program's own object only the name, the time and two choices are set; the rest
    // of the facts keep their defaults. The root stays for the parser to fill in from the first
    // folder's name.
    if (own == nullptr) {
        origin.program = at(&metadata, "progname").text();
        if (origin.program.empty()) {
            origin.program = "?";
        }
        // What the other programs list: every level and every folder.
        facts.choices.allLevels = true;
        facts.choices.dotFolders = true;
        return facts;
    }
    const std::string letter = at(own, "letter").text();
    // Exactly one lower-case letter is taken; "", "D" and "cd" all give 'c'.
    origin.letter = letter.size() == 1 && letter[0] >= 'a' && letter[0] <= 'z' ? letter[0] : 'c';
    origin.root = at(own, "root").text();
    origin.driveText = at(own, "drive").text();
    // The time read from "timestamp" above stands when "scanned" is missing.
    origin.scannedAt = at(own, "scanned").number(origin.scannedAt);
    const JsonValue* choices = own->member("choices");
    facts.choices.allLevels = at(choices, "all_levels").flag(false);
    facts.choices.dotFolders = at(choices, "dot_folders").flag(false);
    facts.choices.linksOnce = at(choices, "links_once").flag(false);
    facts.choices.diskUsage = at(choices, "disk_usage").flag(false);
    facts.choices.exclusions = ExclusionPatterns(at(choices, "exclude").texts());
    facts.lastLevel = static_cast<std::int32_t>(at(own, "last_level").number(0));
    const JsonValue* space = own->member("space");
    // -1 rather than 0, so that a size the file does not give differs from a drive with 0 bytes
    // free.
    origin.totalBytes = at(space, "total").number(-1);
    origin.usedBytes = at(space, "used").number(-1);
    origin.freeBytes = at(space, "free").number(-1);
    const JsonValue* gaps = own->member("gaps");
    facts.gaps.foldersNotListed = at(gaps, "folders_not_listed").number(0);
    facts.gaps.dotFoldersSkipped = at(gaps, "dot_folders_skipped").number(0);
    facts.gaps.mountPointsNotCrossed = at(gaps, "mount_points_not_crossed").number(0);
    facts.gaps.excludedFolders = at(gaps, "excluded_folders").number(0);
    facts.gaps.stopped = at(gaps, "stopped").flag(false);
    facts.gaps.firstDepthNotListed =
        static_cast<std::int32_t>(at(gaps, "first_depth_not_listed").number(0));
    facts.gaps.folderBytes = static_cast<long double>(at(gaps, "folder_bytes").number(0));
    // The one flag that falls back to true: a file without this key counts its folder bytes as
    // known.
    facts.gaps.folderBytesKnown = at(gaps, "folder_bytes_known").flag(true);
    facts.gaps.blocksReported = at(gaps, "blocks_reported").flag(false);
    facts.gaps.longerFiles = at(gaps, "longer_files").number(0);
    facts.gaps.beyondBlocks = static_cast<long double>(at(gaps, "beyond_blocks").number(0));
    facts.gaps.repeatedNames = at(gaps, "repeated_names").number(0);
    facts.gaps.repeatedBytes = static_cast<long double>(at(gaps, "repeated_bytes").number(0));
    facts.gaps.deletedOpenKnown = at(gaps, "deleted_open_known").flag(false);
    facts.gaps.deletedOpenFiles = at(gaps, "deleted_open_files").number(0);
    facts.gaps.deletedOpenBytes = at(gaps, "deleted_open_bytes").number(0);
    return facts;
}

}  // namespace qelm
