/*
 * Keeps many texts as spans (block, offset, length) into fixed character blocks, so an entry can
 * share another's bytes and reordering moves no text. Bytes come in by copy through store, which
 * fills one own block at a time, or as whole blocks handed over by adoptBlock, whose texts
 * appendStored then enters. Replacing or truncating entries gives no bytes back; clear releases
 * all blocks.
 */
#include "engine/StringTable.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace qelm {

namespace {
// Blocks are numbered in 24 bits.
constexpr std::size_t MaxBlocks = std::size_t{1} << 24;
}  // namespace

// The view points into the block itself, so it stays valid while more texts and blocks are added,
// but not past clear.
std::string_view StringTable::read(std::size_t index) const {
    const Span& span = spans_.at(index);
    return {blocks_[span.block].get() + span.offset, span.length};
}

StringTable::Span StringTable::store(std::string_view text) {
    if (text.size() > MaxTextSize) {
        throw std::length_error("text too long for a table entry");
    }
    // A text never straddles two blocks: when the rest of the own block is too short, that rest
    // stays unused and a new block begins.
    if (!hasOwnBlock_ || used_ + text.size() > BlockSize) {
        std::unique_ptr<char[]> block = std::make_unique_for_overwrite<char[]>(BlockSize);
        // Runs before any member changes, so a failure here leaves the table as it was and the two
        // push_backs below need no allocation.
        roomForBlocks(1);
        ownBlock_ = blocks_.size();
        blocks_.push_back(std::move(block));
        blockSizes_.push_back(BlockSize);
        used_ = 0;
        hasOwnBlock_ = true;
    }
    Span span{ownBlock_, used_, text.size()};
    if (!text.empty()) {
        std::memcpy(blocks_[ownBlock_].get() + used_, text.data(), text.size());
    }
    used_ += text.size();
    return span;
}

void StringTable::roomForBlocks(std::size_t more) {
    if (more > MaxBlocks - blocks_.size()) {
        throw std::length_error("too many blocks for a table");
    }
    // Both lists grow before either takes a block, so they always have the same length; by
    // doubling, so that adopting block after block stays linear.
    const std::size_t needed = blocks_.size() + more;
    if (needed > blocks_.capacity() || needed > blockSizes_.capacity()) {
        // With 4 blocks in a capacity of 4, one more needs 5 and reserves 8.
        const std::size_t room = std::max(needed, 2 * blocks_.capacity());
        blocks_.reserve(room);
        blockSizes_.reserve(room);
    }
}

void StringTable::reserveBlocks(std::size_t more) {
    roomForBlocks(more);
}

std::size_t StringTable::adoptBlock(std::unique_ptr<char[]> bytes, std::size_t size) {
    if (size > BlockSize) {
        throw std::length_error("block too large for a table");
    }
    // The own block stays current, though no longer last in the list, and store goes on filling
    // it.
    roomForBlocks(1);
    blocks_.push_back(std::move(bytes));
    blockSizes_.push_back(size);
    return blocks_.size() - 1;
}

void StringTable::appendStored(std::size_t block, std::size_t offset, std::size_t length) {
    // Subtracting after the offset is checked cannot wrap, where offset + length could.
    if (block >= blocks_.size() || offset > blockSizes_[block] ||
        length > blockSizes_[block] - offset) {
        throw std::out_of_range("text outside the block");
    }
    spans_.push_back(Span{block, offset, length});
}

StringTable::TextPlace StringTable::storeApart(std::string_view text) {
    const Span span = store(text);
    return {span.block, span.offset};
}

std::string_view StringTable::textAt(TextPlace place, std::size_t length) const {
    if (place.block >= blocks_.size() || place.offset > blockSizes_[place.block] ||
        length > blockSizes_[place.block] - place.offset) {
        throw std::out_of_range("text outside the block");
    }
    return {blocks_[place.block].get() + place.offset, length};
}

void StringTable::append(std::string_view text) {
    spans_.push_back(store(text));
}

void StringTable::appendPart(std::size_t index, std::size_t offset, std::size_t length) {
    const Span whole = spans_.at(index);
    if (offset > whole.length || length > whole.length - offset) {
        throw std::out_of_range("part outside the entry");
    }
    // No bytes are copied: part (3, 4) of an entry at offset 100 becomes a span at 103 of length
    // 4.
    spans_.push_back(Span{whole.block, whole.offset + offset, length});
}

void StringTable::replace(std::size_t index, std::string_view text) {
    spans_.at(index) = store(text);
}

void StringTable::move(std::size_t from, std::size_t to) {
    if (from >= spans_.size() || to >= spans_.size()) {
        throw std::out_of_range("move outside the table");
    }
    // Moved by rotation: no entry is added or removed, so nothing can fail half way.
    const auto first = spans_.begin();
    // With A B C D, move(1, 3) gives A C D B and move(3, 1) gives A D B C; equal positions change
    // nothing.
    if (from < to) {
        std::rotate(first + static_cast<std::ptrdiff_t>(from),
                    first + static_cast<std::ptrdiff_t>(from) + 1,
                    first + static_cast<std::ptrdiff_t>(to) + 1);
    } else {
        std::rotate(first + static_cast<std::ptrdiff_t>(to),
                    first + static_cast<std::ptrdiff_t>(from),
                    first + static_cast<std::ptrdiff_t>(from) + 1);
    }
}

void StringTable::truncate(std::size_t count) noexcept {
    while (spans_.size() > count) {
        spans_.pop_back();
    }
}

void StringTable::clear() {
    spans_.clear();
    spans_.shrink_to_fit();
    blocks_.clear();
    blockSizes_.clear();
    used_ = 0;
    // Makes the next store begin a new block instead of using the stale ownBlock_.
    hasOwnBlock_ = false;
}

}  // namespace qelm
