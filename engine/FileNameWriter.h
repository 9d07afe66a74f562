#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/FileTable.h"
#include "engine/StringTable.h"

namespace qelm {

/// Writes the names of file records one after the other into blocks of at most a table block,
/// each exactly as large as what it holds, and, where asked for, a twin of each block that
/// holds the names upper-cased. A record's name is written straight into the buffer: begin it,
/// append the name, end it with the record's facts.
class FileNameWriter {
  public:
    FileNameWriter(StoredFiles& files, std::vector<std::unique_ptr<char[]>>* upperNames,
                   std::size_t expectedRecords)
        : files_(files), upperNames_(upperNames) {
        buffer_.reserve(std::min(expectedRecords * TypicalNameSize, StringTable::BlockSize));
    }

    /// The buffer the next record's name is appended to.
    std::string& begin() {
        start_ = buffer_.size();
        return buffer_;
    }

    /// Ends the record begun last, whose name has the extension of `extSize` bytes.
    void end(std::size_t extSize, std::int32_t time, std::int64_t size, std::uint32_t attributes) {
        const std::size_t nameSize = buffer_.size() - start_;
        if (nameSize > FileTable::MaxNameSize) {
            throw std::length_error("file name too long for a file record");
        }
        if (buffer_.size() > StringTable::BlockSize) {
            // The record starts the next block; the buffer keeps its room.
            seal(start_);
            buffer_.erase(0, start_);
            start_ = 0;
        }
        files_.records.push_back({static_cast<std::uint32_t>(files_.blocks.size()),
                                  static_cast<std::uint32_t>(start_),
                                  static_cast<std::uint16_t>(nameSize),
                                  static_cast<std::uint16_t>(extSize), time, size, attributes});
    }

    /// Closes the last block.
    void finish() {
        if (!buffer_.empty()) {
            seal(buffer_.size());
        }
    }

  private:
    static constexpr std::size_t TypicalNameSize = 16;

    /// Makes the first `size` bytes of the buffer a block, and its twin upper-cased.
    void seal(std::size_t size) {
        auto block = std::make_unique_for_overwrite<char[]>(size);
        std::memcpy(block.get(), buffer_.data(), size);
        if (upperNames_ != nullptr) {
            auto upper = std::make_unique_for_overwrite<char[]>(size);
            for (std::size_t i = 0; i < size; ++i) {
                const char c = buffer_[i];
                upper[i] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
            }
            upperNames_->push_back(std::move(upper));
        }
        files_.blocks.push_back(std::move(block));
        files_.blockSizes.push_back(size);
    }

    StoredFiles& files_;
    std::vector<std::unique_ptr<char[]>>* upperNames_;
    std::string buffer_;
    std::size_t start_ = 0;
};

}  // namespace qelm
