#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ListingPool.h"

namespace qelm {

/// The lines of one export, in file order, as UTF-8 texts without line ends. Their texts lie
/// end to end in blocks, each block filled by one piece of work, so that hundreds of thousands
/// of lines take a few allocations, pieces on several threads fill their blocks at once, and
/// the file is converted and written block by block.
class OutputLines {
  public:
    /// A run of lines: their texts one after the other, and where each ends.
    class Block {
      public:
        /// Where the next line's text is appended; endLine() ends it.
        std::string& text() { return text_; }

        /// Makes the text appended since the last line a line of its own.
        void endLine() { ends_.push_back(static_cast<std::uint32_t>(text_.size())); }

        /// The number of lines ended.
        std::size_t lines() const { return ends_.size(); }

        /// The bytes of all its text.
        std::size_t bytes() const { return text_.size(); }

        /// Line `i` of the block.
        std::string_view line(std::size_t i) const {
            const std::size_t begin = i == 0 ? 0 : ends_[i - 1];
            return std::string_view(text_).substr(begin, ends_[i] - begin);
        }

      private:
        std::string text_;
        std::vector<std::uint32_t> ends_;
    };

    /// The lines in order, as views into the blocks.
    class const_iterator {
      public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = std::string_view;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = std::string_view;

        const_iterator() = default;
        const_iterator(const OutputLines* lines, std::size_t block, std::size_t line)
            : lines_(lines), block_(block), line_(line) {}

        std::string_view operator*() const { return lines_->blocks_[block_].line(line_); }
        const_iterator& operator++();
        const_iterator operator++(int) {
            const const_iterator before = *this;
            ++*this;
            return before;
        }
        bool operator==(const const_iterator& other) const {
            return block_ == other.block_ && line_ == other.line_;
        }

      private:
        const OutputLines* lines_ = nullptr;
        std::size_t block_ = 0;
        std::size_t line_ = 0;
    };

    /// The number of lines.
    std::size_t size() const { return size_; }

    /// Whether there is no line.
    bool empty() const { return size_ == 0; }

    /// Line `i`.
    std::string_view operator[](std::size_t i) const;

    /// The first line, and the place after the last.
    const_iterator begin() const { return {this, 0, 0}; }
    const_iterator end() const { return {this, blocks_.size(), 0}; }

    /// The blocks in order; none is empty.
    const std::vector<Block>& blocks() const { return blocks_; }

    /// Removes every line.
    void clear();

    /// Appends the line `text`.
    void push_back(std::string_view text);

    /// Appends `count` lines, made by `fill(begin, end, block)` for each piece [begin, end) of
    /// at most `pieceSize` of them, which must end exactly end − begin lines in its block.
    /// The pieces run at the same time on the threads of `pool` (ParallelFor), each with a
    /// block of its own.
    void appendPieces(
        std::size_t count, std::size_t pieceSize, ListingPool* pool,
        const std::function<void(std::size_t begin, std::size_t end, Block& block)>& fill);

  private:
    std::vector<Block> blocks_;
    std::vector<std::size_t> firstLines_;  // of each block
    std::size_t size_ = 0;
};

/// Whether two lists hold the same lines.
bool operator==(const OutputLines& a, const OutputLines& b);

}  // namespace qelm
