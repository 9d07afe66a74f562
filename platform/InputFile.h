#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/Descriptor.h"

namespace qelm {

/// A file the user chose, opened to be read from its start to its end. Only a regular file is
/// read: a FIFO or a device, which could hold the reader for good, is refused without waiting.
class InputFile {
  public:
    /// Opens `fileName` (bytes, as the system names files), or raises "ﾌｧｲﾙ %s を開けません"
    /// with the name, a line break and the system's reason.
    explicit InputFile(std::string_view fileName);

    /// Reads the next bytes into `buffer`, at most `size`; 0 at the end. Raises the message of
    /// the constructor with the reason when reading fails.
    std::size_t read(char* buffer, std::size_t size);

  private:
    std::string fileName_;
    Descriptor fd_;
};

}  // namespace qelm
