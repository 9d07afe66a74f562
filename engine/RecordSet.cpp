/*
 * Adds a record's bit, growing the words as needed; a repeated insert leaves the count of members
 * unchanged.
 */
#include "engine/RecordSet.h"

namespace qelm {

void RecordSet::insert(std::size_t record) {
    const std::size_t word = record / WordBits;
    if (word >= words_.size()) {
        words_.resize(word + 1, 0);
    }
    const std::uint64_t bit = std::uint64_t{1} << (record % WordBits);
    if ((words_[word] & bit) == 0) {
        words_[word] |= bit;
        ++size_;
    }
}

}  // namespace qelm
