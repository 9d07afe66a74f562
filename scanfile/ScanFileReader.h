#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>

#include "scanfile/SavedScan.h"

namespace qelm {

/// Gives the next bytes of a file into `buffer`, at most `size` of them; 0 at its end. Raises
/// what fails.
using ByteSource = std::function<std::size_t(char* buffer, std::size_t size)>;

/// A saved scan that cannot be read: what is wrong and the offset of the byte where it shows.
class ScanFileError : public std::runtime_error {
  public:
    ScanFileError(std::uint64_t offset, const std::string& reason);

    std::uint64_t offset() const { return offset_; }
    const std::string& reason() const { return reason_; }

  private:
    std::uint64_t offset_;
    std::string reason_;
};

/// Reads a saved scan in the JSON export format (major version 1), as this program, ncdu (1.9
/// to 2.x) and gdu write it, from `source` as it comes: nothing is held but the entries read.
/// A folder's own sizes are not a file's; gdu's folder sizes, which count their contents, are
/// passed over; an entry without a time has the earliest a listing shows. Raises ScanFileError
/// for anything but such a file, and whatever `source` raises.
SavedScan ReadScanFile(const ByteSource& source);

}  // namespace qelm
