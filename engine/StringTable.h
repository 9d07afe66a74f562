#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace qelm {

/// An ordered list of byte strings, the store behind the folder and file tables. The bytes lie
/// end to end in large blocks that are never moved, and an entry may share the bytes of
/// another, so a drive's tables stay compact. Texts are never changed in place: replacing an
/// entry stores the new text and points the entry at it.
class StringTable {
  public:
    /// Longest text an entry can hold (1 MiB - 1 bytes); paths and names stay far below it.
    static constexpr std::size_t MaxTextSize = (std::size_t{1} << 20) - 1;

    std::size_t count() const { return spans_.size(); }

    /// The text at `index`; the view stays valid until the table is cleared.
    std::string_view read(std::size_t index) const;

    void append(std::string_view text);

    /// Appends an entry that is the part of entry `index` from `offset` on, `length` bytes long,
    /// sharing its bytes.
    void appendPart(std::size_t index, std::size_t offset, std::size_t length);

    void replace(std::size_t index, std::string_view text);

    /// Removes the entry at `from`, then inserts it at `to`, counted after the removal.
    void move(std::size_t from, std::size_t to);

    /// Reorders the records of `recordSize` entries that start at entry `begin` and run to the
    /// end: afterwards the i-th record of that tail is the one that was its order[i]-th.
    void reorderRecords(std::size_t begin, std::size_t recordSize,
                        std::span<const std::uint32_t> order);

    void clear();

  private:
    struct Span {
        std::uint64_t block : 24;
        std::uint64_t offset : 20;
        std::uint64_t length : 20;
    };

    Span store(std::string_view text);

    std::vector<std::unique_ptr<char[]>> blocks_;
    std::size_t used_ = 0;  // bytes used in the last block
    std::deque<Span> spans_;
};

}  // namespace qelm
