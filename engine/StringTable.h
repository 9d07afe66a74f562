#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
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
    /// Size of the blocks the table copies texts into, and the most an adopted block holds.
    static constexpr std::size_t BlockSize = std::size_t{1} << 20;

    std::size_t count() const { return spans_.size(); }

    /// The text at `index`; the view stays valid until the table is cleared.
    std::string_view read(std::size_t index) const;

    void append(std::string_view text);

    /// Takes `bytes` (at most 1 MiB) as a block of the table's own and returns its number, for
    /// appendStored: texts built elsewhere join the table without being copied.
    std::size_t adoptBlock(std::unique_ptr<char[]> bytes, std::size_t size);

    /// Appends an entry for the `length` bytes at `offset` of the adopted block `block`.
    void appendStored(std::size_t block, std::size_t offset, std::size_t length);

    /// Appends an entry that is the part of entry `index` from `offset` on, `length` bytes long,
    /// sharing its bytes.
    void appendPart(std::size_t index, std::size_t offset, std::size_t length);

    void replace(std::size_t index, std::string_view text);

    /// Where a text lies among the table's blocks.
    struct TextPlace {
        std::size_t block = 0;
        std::size_t offset = 0;
    };

    /// Copies `text` into the table's blocks without making it an entry, for an owner that keeps
    /// the places of its texts itself; the bytes stay until the table is cleared.
    TextPlace storeApart(std::string_view text);

    /// The `length` bytes at `place`, stored apart or in an adopted block; raises
    /// std::out_of_range when they do not lie inside one block.
    std::string_view textAt(TextPlace place, std::size_t length) const;

    /// Removes the entry at `from`, then inserts it at `to`, counted after the removal. Raises
    /// std::out_of_range, changing nothing, when either is outside the table.
    void move(std::size_t from, std::size_t to);

    /// Drops the entries from `count` on, so that a record whose texts could not all be
    /// appended leaves none behind; their bytes stay until the table is cleared.
    void truncate(std::size_t count) noexcept;

    /// Makes room for `more` adopted blocks at once, so that adopting them cannot fail half way.
    void reserveBlocks(std::size_t more);

    void clear();

  private:
    struct Span {
        std::uint64_t block : 24;
        std::uint64_t offset : 20;
        std::uint64_t length : 20;
    };

    Span store(std::string_view text);
    /// Raises std::length_error when `more` blocks would not fit, else makes room for them.
    void roomForBlocks(std::size_t more);

    std::vector<std::unique_ptr<char[]>> blocks_;
    std::vector<std::size_t> blockSizes_;
    // The block that texts are copied into, and the bytes used in it; none before the first.
    std::size_t ownBlock_ = 0;
    std::size_t used_ = 0;
    bool hasOwnBlock_ = false;
    std::deque<Span> spans_;
};

}  // namespace qelm
