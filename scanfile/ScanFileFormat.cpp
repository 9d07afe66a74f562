#include "scanfile/ScanFileFormat.h"

#include "engine/TextFormat.h"
#include "platform/FileSystem.h"
#include "scanfile/ScanFileWriter.h"

namespace qelm {

namespace {

void AppendMember(std::string& out, bool& first, const char* key) {
    out += first ? "\"" : ",\"";
    first = false;
    out += key;
    out += "\":";
}

void AppendNumberMember(std::string& out, bool& first, const char* key, std::int64_t value) {
    AppendMember(out, first, key);
    AppendInt(out, value);
}

void AppendFlagMember(std::string& out, bool& first, const char* key, bool value) {
    AppendMember(out, first, key);
    out += value ? "true" : "false";
}

}  // namespace

std::uint32_t FileAttributesOf(std::string_view name, bool regular) {
    return (regular ? Attribute::Archive : Attribute::System) |
           (name.starts_with('.') ? Attribute::Hidden : 0);
}

const JsonValue* JsonValue::member(std::string_view key) const {
    const auto* object = std::get_if<std::shared_ptr<Object>>(&value);
    if (object == nullptr || !*object) {
        return nullptr;
    }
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

void AppendFactsObject(std::string& out, const SavedScanFacts& facts) {
    bool first = true;
    out += '{';
    AppendMember(out, first, "letter");
    AppendJsonString(out, std::string_view(&facts.origin.letter, 1));
    AppendMember(out, first, "root");
    AppendJsonString(out, facts.origin.root);
    AppendMember(out, first, "drive");
    AppendJsonString(out, facts.origin.driveText);
    AppendNumberMember(out, first, "scanned", facts.origin.scannedAt);
    AppendMember(out, first, "choices");
    bool inner = true;
    out += '{';
    AppendFlagMember(out, inner, "all_levels", facts.choices.allLevels);
    AppendFlagMember(out, inner, "dot_folders", facts.choices.dotFolders);
    AppendFlagMember(out, inner, "links_once", facts.choices.linksOnce);
    AppendFlagMember(out, inner, "disk_usage", facts.choices.diskUsage);
    out += '}';
    AppendNumberMember(out, first, "last_level", facts.lastLevel);
    AppendMember(out, first, "space");
    inner = true;
    out += '{';
    AppendNumberMember(out, inner, "total", facts.origin.totalBytes);
    AppendNumberMember(out, inner, "used", facts.origin.usedBytes);
    AppendNumberMember(out, inner, "free", facts.origin.freeBytes);
    out += '}';
    AppendMember(out, first, "gaps");
    inner = true;
    out += '{';
    const ScanGaps& gaps = facts.gaps;
    AppendNumberMember(out, inner, "folders_not_listed", gaps.foldersNotListed);
    AppendNumberMember(out, inner, "dot_folders_skipped", gaps.dotFoldersSkipped);
    AppendNumberMember(out, inner, "mount_points_not_crossed", gaps.mountPointsNotCrossed);
    AppendFlagMember(out, inner, "stopped", gaps.stopped);
    AppendNumberMember(out, inner, "first_depth_not_listed", gaps.firstDepthNotListed);
    AppendNumberMember(out, inner, "folder_bytes", static_cast<std::int64_t>(gaps.folderBytes));
    AppendFlagMember(out, inner, "folder_bytes_known", gaps.folderBytesKnown);
    AppendFlagMember(out, inner, "blocks_reported", gaps.blocksReported);
    AppendNumberMember(out, inner, "longer_files", gaps.longerFiles);
    AppendNumberMember(out, inner, "beyond_blocks", static_cast<std::int64_t>(gaps.beyondBlocks));
    AppendNumberMember(out, inner, "repeated_names", gaps.repeatedNames);
    AppendNumberMember(out, inner, "repeated_bytes", static_cast<std::int64_t>(gaps.repeatedBytes));
    AppendFlagMember(out, inner, "deleted_open_known", gaps.deletedOpenKnown);
    AppendNumberMember(out, inner, "deleted_open_files", gaps.deletedOpenFiles);
    AppendNumberMember(out, inner, "deleted_open_bytes", gaps.deletedOpenBytes);
    out += "}}";
}

SavedScanFacts FactsOfMetadata(const JsonValue& metadata) {
    SavedScanFacts facts;
    ScanOrigin& origin = facts.origin;
    const JsonValue none;
    const auto at = [&none](const JsonValue* object, std::string_view key) -> const JsonValue& {
        const JsonValue* found = object != nullptr ? object->member(key) : nullptr;
        return found != nullptr ? *found : none;
    };
    origin.scannedAt = at(&metadata, "timestamp").number(0);
    const JsonValue* own = metadata.member("qelm");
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
    origin.letter = letter.size() == 1 && letter[0] >= 'a' && letter[0] <= 'z' ? letter[0] : 'c';
    origin.root = at(own, "root").text();
    origin.driveText = at(own, "drive").text();
    origin.scannedAt = at(own, "scanned").number(origin.scannedAt);
    const JsonValue* choices = own->member("choices");
    facts.choices.allLevels = at(choices, "all_levels").flag(false);
    facts.choices.dotFolders = at(choices, "dot_folders").flag(false);
    facts.choices.linksOnce = at(choices, "links_once").flag(false);
    facts.choices.diskUsage = at(choices, "disk_usage").flag(false);
    facts.lastLevel = static_cast<std::int32_t>(at(own, "last_level").number(0));
    const JsonValue* space = own->member("space");
    origin.totalBytes = at(space, "total").number(-1);
    origin.usedBytes = at(space, "used").number(-1);
    origin.freeBytes = at(space, "free").number(-1);
    const JsonValue* gaps = own->member("gaps");
    facts.gaps.foldersNotListed = at(gaps, "folders_not_listed").number(0);
    facts.gaps.dotFoldersSkipped = at(gaps, "dot_folders_skipped").number(0);
    facts.gaps.mountPointsNotCrossed = at(gaps, "mount_points_not_crossed").number(0);
    facts.gaps.stopped = at(gaps, "stopped").flag(false);
    facts.gaps.firstDepthNotListed =
        static_cast<std::int32_t>(at(gaps, "first_depth_not_listed").number(0));
    facts.gaps.folderBytes = static_cast<long double>(at(gaps, "folder_bytes").number(0));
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
