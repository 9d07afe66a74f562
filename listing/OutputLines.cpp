/*
 * Keeps lines in blocks and finds them by number through the first line number of each block.
 * Single lines extend the last block; bulk pieces fill new blocks in parallel and are numbered
 * afterwards.
 */
#include "listing/OutputLines.h"

#include <algorithm>
#include <stdexcept>

namespace qelm {

namespace {

// Lines appended one by one go into blocks of about this size, as the file's pieces.
constexpr std::size_t BlockBytes = std::size_t{1} << 20;

}  // namespace

OutputLines::const_iterator& OutputLines::const_iterator::operator++() {
    if (++line_ == lines_->blocks_[block_].lines()) {
        ++block_;
        line_ = 0;
    }
    return *this;
}

std::string_view OutputLines::operator[](std::size_t i) const {
    const auto block = std::upper_bound(firstLines_.begin(), firstLines_.end(), i) - 1;
    return blocks_[static_cast<std::size_t>(block - firstLines_.begin())].line(i - *block);
}

void OutputLines::clear() {
    blocks_.clear();
    firstLines_.clear();
    size_ = 0;
}

void OutputLines::push_back(std::string_view text) {
    if (blocks_.empty() || blocks_.back().bytes() >= BlockBytes) {
        blocks_.emplace_back();
        firstLines_.push_back(size_);
    }
    blocks_.back().text() += text;
    blocks_.back().endLine();
    ++size_;
}

void OutputLines::appendPieces(
    std::size_t count, std::size_t pieceSize, ListingPool* pool,
    const std::function<void(std::size_t begin, std::size_t end, Block& block)>& fill) {
    pieceSize = std::max<std::size_t>(pieceSize, 1);
    const std::size_t first = blocks_.size();
    // Sized before the threads start, since growing the vector later would invalidate their block
    // references.
    blocks_.resize(first + (count + pieceSize - 1) / pieceSize);
    try {
        ParallelFor(pool, count, pieceSize, [&](std::size_t begin, std::size_t end) {
            Block& block = blocks_[first + begin / pieceSize];
            fill(begin, end, block);
            if (block.lines() != end - begin) {
                throw std::logic_error("a piece of lines ended another number of lines");
            }
        });
    } catch (...) {
        // firstLines_ and size_ are still unchanged here, so dropping the new blocks restores the
        // list.
        blocks_.resize(first);
        throw;
    }
    for (std::size_t b = first; b < blocks_.size(); ++b) {
        firstLines_.push_back(size_);
        size_ += blocks_[b].lines();
    }
}

bool operator==(const OutputLines& a, const OutputLines& b) {
    // Equal lines match even when split into blocks differently.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

}  // namespace qelm
