#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qelm {

/// A set of record numbers, one bit for each record up to the largest it holds, so that a
/// walk over millions of records asks it at no cost; an empty set takes no room.
class RecordSet {
  public:
    void insert(std::size_t record);

    bool contains(std::size_t record) const {
        const std::size_t word = record / WordBits;
        return word < words_.size() && ((words_[word] >> (record % WordBits)) & 1U) != 0;
    }

    bool empty() const { return size_ == 0; }
    std::size_t size() const { return size_; }

  private:
    static constexpr std::size_t WordBits = 64;

    std::vector<std::uint64_t> words_;
    std::size_t size_ = 0;
};

}  // namespace qelm
