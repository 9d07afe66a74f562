#include "engine/StringTable.h"

#include <cstring>
#include <stdexcept>

namespace qelm {

namespace {
constexpr std::size_t BlockSize = std::size_t{1} << 20;
}

std::string_view StringTable::read(std::size_t index) const {
    const Span& span = spans_.at(index);
    return {blocks_[span.block].get() + span.offset, span.length};
}

StringTable::Span StringTable::store(std::string_view text) {
    if (text.size() > MaxTextSize) {
        throw std::length_error("text too long for a table entry");
    }
    if (blocks_.empty() || used_ + text.size() > BlockSize) {
        blocks_.push_back(std::make_unique_for_overwrite<char[]>(BlockSize));
        used_ = 0;
    }
    Span span{blocks_.size() - 1, used_, text.size()};
    if (!text.empty()) {
        std::memcpy(blocks_.back().get() + used_, text.data(), text.size());
    }
    used_ += text.size();
    return span;
}

void StringTable::append(std::string_view text) {
    spans_.push_back(store(text));
}

void StringTable::appendPart(std::size_t index, std::size_t offset, std::size_t length) {
    const Span whole = spans_.at(index);
    if (offset > whole.length || length > whole.length - offset) {
        throw std::out_of_range("part outside the entry");
    }
    spans_.push_back(Span{whole.block, whole.offset + offset, length});
}

void StringTable::replace(std::size_t index, std::string_view text) {
    spans_.at(index) = store(text);
}

void StringTable::move(std::size_t from, std::size_t to) {
    const Span span = spans_.at(from);
    spans_.erase(spans_.begin() + static_cast<std::ptrdiff_t>(from));
    if (to > spans_.size()) {
        throw std::out_of_range("move target outside the table");
    }
    spans_.insert(spans_.begin() + static_cast<std::ptrdiff_t>(to), span);
}

void StringTable::reorderRecords(std::size_t begin, std::size_t recordSize,
                                 std::span<const std::uint32_t> order) {
    if (begin > spans_.size() || (spans_.size() - begin) != order.size() * recordSize) {
        throw std::invalid_argument("order does not cover the tail");
    }
    std::vector<Span> tail(spans_.begin() + static_cast<std::ptrdiff_t>(begin), spans_.end());
    for (std::size_t i = 0; i < order.size(); ++i) {
        for (std::size_t f = 0; f < recordSize; ++f) {
            spans_[begin + i * recordSize + f] = tail.at(order[i] * recordSize + f);
        }
    }
}

void StringTable::clear() {
    spans_.clear();
    spans_.shrink_to_fit();
    blocks_.clear();
    used_ = 0;
}

}  // namespace qelm
