/*
 * Builds the drive selector's texts; both item texts start with what DriveOfLetter returns.
 */
#include "platform/DriveText.h"

namespace qelm {

namespace {

// Changes only the bytes A to Z, whatever the locale, so the multi-byte characters of UTF-8 text
// pass through whole.
char LowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

void AppendLowered(std::string& text, std::string_view part) {
    for (char c : part) {
        text += LowerAscii(c);
    }
}

}  // namespace

std::string DriveItemText(char letter, std::string_view label) {
    std::string text = DriveOfLetter(letter) + " [";
    AppendLowered(text, label);
    text += ']';
    return text;
}

std::string NetworkDriveItemText(char letter, std::string_view networkPath) {
    std::string text = DriveOfLetter(letter) + " ";
    AppendLowered(text, networkPath);
    return text;
}

std::string DriveOfLetter(char letter) {
    return std::string(1, LowerAscii(letter)) + ":";
}

}  // namespace qelm
