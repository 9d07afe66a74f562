#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "scanfile/SavedScanFacts.h"

// What the writer and the reader of saved scans agree on beyond the common format: the keys of
// this program's own facts, which other programs pass over.

namespace qelm {

/// Why a folder could not be read whole, as the number of its ListingFault.
inline constexpr const char* FaultKey = "qelm_fault";
/// The system's error number of that fault.
inline constexpr const char* ErrorKey = "qelm_errno";
/// A file's attribute bits where they are not those FileAttributesOf gives.
inline constexpr const char* AttributesKey = "qelm_attr";

/// Appends `bytes` to `out` as a JSON string: quoted, with `"`, `\`, the bytes below 0x20 and
/// 0x7F escaped and every other byte as it is, so that a name that is not UTF-8 reads back
/// byte for byte.
void AppendJsonString(std::string& out, std::string_view bytes);

/// Appends `,"key":`, the start of a member of an object after its first; the value follows.
void AppendJsonKey(std::string& out, std::string_view key);

/// Appends a member whose value is a number or a flag, after AppendJsonKey.
void AppendJsonNumberMember(std::string& out, std::string_view key, std::int64_t value);
void AppendJsonUnsignedMember(std::string& out, std::string_view key, std::uint64_t value);
void AppendJsonFlagMember(std::string& out, std::string_view key, bool value);

/// Appends an object whose members `members` appends, each with its leading comma: the comma
/// of the first is dropped.
template <typename Members>
void AppendJsonObject(std::string& out, Members members) {
    const std::size_t open = out.size();
    out += '{';
    members();
    if (out.size() > open + 1 && out[open + 1] == ',') {
        out.erase(open + 1, 1);
    }
    out += '}';
}

/// The attribute bits a file named `name` has unless the file says otherwise: a regular file
/// (32) or anything else (4), hidden (2) when its name begins with ".".
std::uint32_t FileAttributesOf(std::string_view name, bool regular);

/// A JSON value of a saved scan's metadata, which is small enough to read whole.
struct JsonValue {
    using Object = std::map<std::string, JsonValue, std::less<>>;
    using Array = std::vector<JsonValue>;
    std::variant<std::nullptr_t, bool, std::int64_t, std::string, std::shared_ptr<Object>,
                 std::shared_ptr<Array>>
        value;

    /// The member `key` of an object; none for anything else or a member that is not there.
    const JsonValue* member(std::string_view key) const;
    /// The value as a number, a flag or a text; `fallback` when it is something else.
    std::int64_t number(std::int64_t fallback) const;
    bool flag(bool fallback) const;
    std::string text() const;
    /// The texts of an array, in their order (anything else in it passed over); none for
    /// anything else.
    std::vector<std::string> texts() const;
};

/// Appends `facts` as the object that stands under "qelm" in the metadata.
void AppendFactsObject(std::string& out, const SavedScanFacts& facts);

/// The facts of a saved scan's metadata object `metadata`: those under "qelm" where this program
/// wrote it, else what a scan of the other program would have been (every level, dot folders
/// listed, sizes as lengths) with its name and time.
SavedScanFacts FactsOfMetadata(const JsonValue& metadata);

}  // namespace qelm
