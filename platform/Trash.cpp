/*
 * Builds the text side of the trash: the name an entry is to take there and the record that tells
 * where it came from. These functions touch no file, so the caller tries the names and writes the
 * record.
 */
#include "platform/Trash.h"

#include <cstdio>

namespace qelm {

namespace {

/// The longest name that most file systems take (NAME_MAX).
constexpr std::size_t LongestName = 255;

constexpr std::string_view RecordSuffix = ".trashinfo";

bool StandsAsItIs(unsigned char byte) {
    return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
           (byte >= '0' && byte <= '9') ||
           std::string_view("/-_.!~*'()").find(static_cast<char>(byte)) != std::string_view::npos;
}

bool IsUtf8Continuation(char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

}  // namespace

std::string PercentEncodedPath(std::string_view path) {
    static constexpr char Digits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(path.size());
    for (const char c : path) {
        // Unsigned, as a negative char would index before Digits; byte 0xE3 becomes "%E3".
        const auto byte = static_cast<unsigned char>(c);
        if (StandsAsItIs(byte)) {
            text += c;
        } else {
            text += '%';
            text += Digits[byte >> 4];
            text += Digits[byte & 0xF];
        }
    }
    return text;
}

std::string TrashInfoText(std::string_view path, const LocalTime& deleted) {
    char date[64];
    std::snprintf(date, sizeof date, "%04d-%02d-%02dT%02d:%02d:%02d", deleted.year, deleted.month,
                  deleted.day, deleted.hour, deleted.minute, deleted.second);
    // Encoding turns a line break in the path into "%0A", so a name cannot add a line to the
    // record.
    return "[Trash Info]\nPath=" + PercentEncodedPath(path) + "\nDeletionDate=" + date + "\n";
}

std::string TrashNameToTry(std::string_view name, int attempt) {
    const std::string suffix = attempt <= 1 ? std::string() : "." + std::to_string(attempt);
    // The suffix is taken off the room first, so cutting never loses it: 300 ASCII bytes at
    // attempt 2 leave 255 - 10 - 2 = 243, and ".2" makes 245.
    const std::size_t room = LongestName - RecordSuffix.size() - suffix.size();
    std::size_t length = name.size();
    if (length > room) {
        length = room;
        // Cut before a character's first byte, so that a UTF-8 name stays UTF-8.
        while (length > 1 && IsUtf8Continuation(name[length])) {
            --length;
        }
    }
    return std::string(name.substr(0, length)) + suffix;
}

}  // namespace qelm
