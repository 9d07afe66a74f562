/*
 * Names, finds, lists and thins out the saved scans kept for each scanned folder. The time of a
 * scan lives only in its file name: names() lets through just the names of that form, and
 * HistoryScanTime reads the time back from them. Removing old scans and picking the newest both go
 * by position in that list, so they depend on folder_.ownFiles() giving the names in ascending
 * order.
 */
#include "scanfile/ScanHistory.h"

#include <cstdio>

#include "engine/TextFormat.h"
#include "platform/Failure.h"
#include "platform/LocalClock.h"
#include "scanfile/ScanFiles.h"

namespace qelm {

namespace {

constexpr std::string_view HistoryExtension = ".json.zst";

}  // namespace

std::string DataHomeOf(const char* xdgDataHome, const char* home) {
    // A relative XDG_DATA_HOME is not one to take.
    if (xdgDataHome != nullptr && xdgDataHome[0] == '/') {
        return xdgDataHome;
    }
    if (home != nullptr && home[0] != '\0') {
        // An unset HOME and an empty one count alike.
        return std::string(home) + "/.local/share";
    }
    return {};
}

std::string HistoryFolderName(std::string_view root) {
    std::string name;
    name.reserve(root.size());
    for (const char c : root) {
        // Escaping "%" as well keeps different roots apart: "/a/b" becomes "%2Fa%2Fb", while
        // "/a%2Fb" becomes "%2Fa%252Fb". Each character is replaced once, so an inserted "%" is
        // not escaped again.
        name += c == '%' ? "%25" : c == '/' ? "%2F" : std::string(1, c);
    }
    return name;
}

std::string HistoryFileName(const LocalTime& when) {
    char name[40];
    // Zero-padded fields, largest unit first, make the order of the names as text the order of
    // their times.
    std::snprintf(name, sizeof name, "%04d-%02d-%02dT%02d%02d%02d", when.year, when.month, when.day,
                  when.hour, when.minute, when.second);
    return name + std::string(HistoryExtension);
}

bool IsHistoryFileName(std::string_view name) {
    // YYYY-MM-DDTHHMMSS and the extension.
    constexpr std::string_view Pattern = "9999-99-99T999999";
    // The length, 17 characters and 9 of extension, is checked first so that the loop below can
    // index `name` without running past its end.
    if (name.size() != Pattern.size() + HistoryExtension.size() ||
        !name.ends_with(HistoryExtension)) {
        return false;
    }
    for (std::size_t i = 0; i < Pattern.size(); ++i) {
        const bool digit = name[i] >= '0' && name[i] <= '9';
        // A "9" in the pattern stands for any digit and every other character for itself. Only the
        // shape is tested, so a month of 13 passes.
        if (Pattern[i] == '9' ? !digit : name[i] != Pattern[i]) {
            return false;
        }
    }
    return true;
}

std::string HistoryScanTime(std::string_view path) {
    // For a bare name without "/", rfind gives npos, and adding 1 wraps it to 0: the whole path is
    // the name.
    const std::string_view name = path.substr(path.rfind('/') + 1);
    if (!IsHistoryFileName(name)) {
        return {};
    }
    // "YYYY-MM-DD", a space, then "HH:MM:SS" from "THHMMSS".
    return std::string(name.substr(0, 10)) + " " + std::string(name.substr(11, 2)) + ":" +
           std::string(name.substr(13, 2)) + ":" + std::string(name.substr(15, 2));
}

namespace {

std::vector<std::string> HistoryFolders(std::string_view root) {
    return {"qelm", "history", HistoryFolderName(root)};
}

}  // namespace

ScanHistory::ScanHistory(const std::string& dataHome, std::string_view root)
    : folder_(dataHome, HistoryFolders(root)) {}

std::vector<std::string> ScanHistory::ExistingScans(const std::string& dataHome,
                                                    std::string_view root) {
    if (dataHome.empty()) {
        return {};
    }
    std::optional<PrivateFolder> folder = PrivateFolder::Existing(dataHome, HistoryFolders(root));
    if (!folder) {
        return {};
    }
    try {
        return ScanHistory(std::move(*folder)).scans();
    } catch (const Failure&) {
        return {};  // a folder that cannot be listed holds no history to show
    }
}

std::vector<std::string> ScanHistory::names() const {
    std::vector<std::string> names = folder_.ownFiles();
    // Files with other names are thereby neither listed nor removed by keepNewest.
    std::erase_if(names, [](const std::string& name) { return !IsHistoryFileName(name); });
    return names;
}

std::vector<std::string> ScanHistory::scans() const {
    std::vector<std::string> paths;
    for (const std::string& name : names()) {
        paths.push_back(folder_.path() + "/" + name);
    }
    return paths;
}

std::string ScanHistory::placeFor(const LocalTime& when) const {
    const std::string name = HistoryFileName(when);
    const std::string path = folder_.path() + "/" + name;
    if (!folder_.freeForOwnFile(name)) {
        throw Failure("ﾌｧｲﾙ " + path + " を作成できません");
    }
    return path;
}

void ScanHistory::keepNewest(std::size_t keep) const {
    const std::vector<std::string> all = names();
    // Adding `keep` to `i` avoids an unsigned subtraction that would wrap when there are fewer
    // scans than `keep`. Of 5 scans with `keep` 3 the first two go; of 2 with `keep` 5 none does.
    for (std::size_t i = 0; i + keep < all.size(); ++i) {
        folder_.removeOwnFile(all[i]);
    }
}

std::optional<HistoryTotal> NewestHistoryTotal(const std::string& dataHome, std::string_view root,
                                               unsigned threads) {
    const std::vector<std::string> scans = ScanHistory::ExistingScans(dataHome, root);
    if (scans.empty()) {
        return std::nullopt;
    }
    // No stop flag is passed, so the tables cannot come back null here.
    const std::unique_ptr<ScanResult> tables =
        TablesOfSavedScan(LoadScanFile(scans.back()), CurrentLocalZone(), threads);
    return HistoryTotal{HistoryScanTime(scans.back()),
                        StrToFloat(tables->FolderTable.field(0, FolderField::ByteCount))};
}

}  // namespace qelm
