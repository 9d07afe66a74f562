#pragma once

#include <map>
#include <string>

namespace qelm {

/// The letters of the drives for one run of the program. The root file system is always c:
/// and asks for none; every other drive keeps the letter it got when it was first listed, also
/// while it is away and when it comes back, and a drive seen for the first time gets the first
/// letter from d: on that no drive of this run has had. So a letter never names two file
/// systems in one run, and what the last scan of a letter found stays that drive's.
class DriveLetters {
  public:
    /// The letter of the drive that `key` tells apart from all others ('d' to 'z'); '\0' when
    /// every letter up to z: is taken.
    char letterOf(const std::string& key);

  private:
    std::map<std::string, char> letters_;
    char next_ = 'd';
};

}  // namespace qelm
