/*
 * Looks a key up first, so that only an unseen key advances next_, which stops just past 'z'.
 */
#include "platform/DriveLetters.h"

namespace qelm {

char DriveLetters::letterOf(const std::string& key) {
    if (const auto known = letters_.find(key); known != letters_.end()) {
        return known->second;
    }
    if (next_ > 'z') {
        return '\0';
    }
    letters_.emplace(key, next_);
    return next_++;
}

}  // namespace qelm
