#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/LocalTime.h"
#include "platform/PrivateFolder.h"

// The history of a folder's scans that qelm-scan --history keeps: each scan saved as
// DATA/qelm/history/ROOT/YYYY-MM-DDTHHMMSS.json.zst, DATA the user's data folder, ROOT the
// folder's path with "%" written "%25" and "/" written "%2F", the time the scan's in local time.

namespace qelm {

/// The user's data folder: `xdgDataHome` (the value of XDG_DATA_HOME) where it is an absolute
/// path, else `home`/.local/share; empty when neither is known.
std::string DataHomeOf(const char* xdgDataHome, const char* home);

/// The name of the history folder of the scans of the folder `root`.
std::string HistoryFolderName(std::string_view root);

/// The name of the saved scan made at `when`: "2027-01-02T140509.json.zst".
std::string HistoryFileName(const LocalTime& when);

/// Whether `name` is the name of a saved scan of a history.
bool IsHistoryFileName(std::string_view name);

/// When the saved scan of the history at `path` was made, from its name: "2027-01-02 14:05:09".
/// Empty where the path does not end in the name of a saved scan of a history.
std::string HistoryScanTime(std::string_view path);

/// The newest saved scan of a folder's history: when it was made ("2027-01-02 14:05:09", from
/// its name) and the bytes of the folder's whole tree it found.
struct HistoryTotal {
    std::string time;
    long double bytes = 0;
};

/// The newest saved scan of the history of `root` in `dataHome`, read and rebuilt on `threads`
/// threads; none where there is no such history or it holds no scan. Raises what reading it
/// raises: a file that cannot be read or is not a saved scan.
std::optional<HistoryTotal> NewestHistoryTotal(const std::string& dataHome, std::string_view root,
                                               unsigned threads);

/// The saved scans of one folder, in a folder of this user's alone.
class ScanHistory {
  public:
    /// The history of the scans of `root` in the data folder `dataHome`; its folders are made
    /// where missing. Raises as PrivateFolder does.
    ScanHistory(const std::string& dataHome, std::string_view root);

    /// The paths of the saved scans of `root`'s history in `dataHome`, oldest first; none where
    /// there is no such history or its folders are not this user's alone. Makes nothing.
    static std::vector<std::string> ExistingScans(const std::string& dataHome,
                                                  std::string_view root);

    /// The folder that holds the saved scans.
    const std::string& folder() const { return folder_.path(); }

    /// The paths of the saved scans, oldest first.
    std::vector<std::string> scans() const;

    /// The path to save the scan made at `when` under. Raises "ﾌｧｲﾙ %s を作成できません" where
    /// something other than a file of this user's alone stands there.
    std::string placeFor(const LocalTime& when) const;

    /// Removes all but the newest `keep` saved scans.
    void keepNewest(std::size_t keep) const;

  private:
    explicit ScanHistory(PrivateFolder folder) : folder_(std::move(folder)) {}

    std::vector<std::string> names() const;

    PrivateFolder folder_;
};

}  // namespace qelm
