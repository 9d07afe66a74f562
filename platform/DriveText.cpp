#include "platform/DriveText.h"

namespace qelm {

namespace {
char LowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
}  // namespace

std::string DriveItemText(char letter, std::string_view label) {
    std::string text = DriveOfLetter(letter) + " [";
    for (char c : label) {
        text += LowerAscii(c);
    }
    text += ']';
    return text;
}

std::string DriveOfLetter(char letter) {
    return std::string(1, LowerAscii(letter)) + ":";
}

}  // namespace qelm
