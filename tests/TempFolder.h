#pragma once

// A temporary folder for tests that write files, removed with everything in it at the end.

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

namespace qelm::testing {

class TempFolder {
  public:
    /// A new folder in `base`, the system's folder for temporary files unless told.
    explicit TempFolder(
        const std::filesystem::path& base = std::filesystem::temp_directory_path()) {
        std::string pattern = (base / "qelm-test-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr) {
            path_ = pattern;
        }
    }
    ~TempFolder() {
        namespace fs = std::filesystem;
        std::error_code ignored;
        // A test may have taken the write bit from a folder; give it back so removal works.
        fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
        for (fs::recursive_directory_iterator it(path_, ignored), end; it != end;
             it.increment(ignored)) {
            if (it->is_directory(ignored) && !it->is_symlink(ignored)) {
                fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
            }
        }
        fs::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

  private:
    std::string path_;
};

/// The bytes of the file at `path`; empty when it cannot be read.
/// A folder for trees of many thousand entries: the memory file system of /dev/shm where there
/// is one, whose entries are made and removed far faster than a disk's.
inline std::filesystem::path FolderForLargeTrees() {
    std::error_code error;
    return ::access("/dev/shm", W_OK) == 0 && std::filesystem::is_directory("/dev/shm", error)
               ? std::filesystem::path("/dev/shm")
               : std::filesystem::temp_directory_path();
}

inline std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

/// Writes `bytes` to the file at `path`.
inline void PutFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

/// The names in the folder at `path`, sorted.
inline std::vector<std::string> FolderNames(const std::string& path) {
    std::vector<std::string> names;
    std::error_code ignored;
    for (std::filesystem::directory_iterator it(path, ignored), end; it != end;
         it.increment(ignored)) {
        names.push_back(it->path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

/// Sets the last-write time of the file or folder at `path` to `when`; false when it cannot.
inline bool SetLastWrite(const std::string& path, std::time_t when) {
    const struct timespec times[2] = {{when, 0}, {when, 0}};
    return ::utimensat(AT_FDCWD, path.c_str(), times, 0) == 0;
}

/// The moment of a date and time in local time.
inline std::time_t LocalMoment(int year, int month, int day, int hour, int minute) {
    std::tm moment{};
    moment.tm_year = year - 1900;
    moment.tm_mon = month - 1;
    moment.tm_mday = day;
    moment.tm_hour = hour;
    moment.tm_min = minute;
    moment.tm_isdst = -1;
    return std::mktime(&moment);
}

}  // namespace qelm::testing
