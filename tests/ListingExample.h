#pragma once

// The example drive of the listing tests and the file the export writes for it, as code page
// 932 bytes written out by hand so that no converter of ours judges its own output.
//
// Drive c: holds the folders WINDOWS and DOS, the file AUTOEXEC.BAT in its root (512 bytes,
// 1997-06-19 22:05, archive) and EDIT.COM in DOS (69886 bytes, 1996-09-30 07:10, read-only
// and archive).

#include <string>
#include <vector>

namespace qelm::testing {

/// The lines of the example's listing in name order, in code page 932.
inline const std::vector<std::string> ExampleLines = {
    "\"c:\\DOS\"",
    "\"c:\\WINDOWS\"",
    // "2 個のフォールダーがあります"
    "\"2 \x8c\xc2\x82\xcc\x83\x74\x83\x48\x81\x5b\x83\x8b\x83\x5f\x81\x5b\x82\xaa\x82\xa0\x82"
    "\xe8\x82\xdc\x82\xb7\"",
    "",
    "",
    "\"97-06-19 22:05\",\"   \",         512,\"c:\\AUTOEXEC.BAT\"",
    "\"96-09-30 07:10\",\"  R\",       69886,\"c:\\DOS\\EDIT.COM\"",
    // "70,398 バイト"
    "\"70,398 \x83\x6f\x83\x43\x83\x67\"",
    // "2 個のファイルがあります"
    "\"2 \x8c\xc2\x82\xcc\x83\x74\x83\x40\x83\x43\x83\x8b\x82\xaa\x82\xa0\x82\xe8\x82\xdc\x82"
    "\xb7\"",
};

/// The file bytes of `lines`: each line followed by CR LF.
inline std::string ListingFile(const std::vector<std::string>& lines) {
    std::string bytes;
    for (const std::string& line : lines) {
        bytes += line;
        bytes += "\r\n";
    }
    return bytes;
}

/// The example's lines with the two file lines in the other order, as date order gives them.
inline std::vector<std::string> ExampleLinesInDateOrder() {
    std::vector<std::string> lines = ExampleLines;
    std::swap(lines[5], lines[6]);
    return lines;
}

}  // namespace qelm::testing
