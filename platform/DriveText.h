#pragma once

#include <string>
#include <string_view>

namespace qelm {

/// The drive selector's item text of a drive: its lower-case letter, a colon, a space and the
/// label in square brackets with its ASCII letters lower-cased, as in "c: [/home]".
std::string DriveItemText(char letter, std::string_view label);

/// The drive selector's item text of a network drive: its lower-case letter, a colon, a space and
/// the network path it is connected to with its ASCII letters lower-cased, as in
/// "e: //server/share".
std::string NetworkDriveItemText(char letter, std::string_view networkPath);

/// `CurrentDrive` of a drive: its lower-case letter and a colon, as in "c:".
std::string DriveOfLetter(char letter);

}  // namespace qelm
