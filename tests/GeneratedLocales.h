#pragma once

// Locales compiled with localedef into a temporary folder, so that tests can run under named
// locales that the machine itself need not have: set LOCPATH to path() and LC_ALL to a name.

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "TempFolder.h"

namespace qelm::testing {

class GeneratedLocales {
  public:
    /// Compiles each of `names` (such as "de_DE") as "<name>.UTF-8"; ok() tells whether all
    /// of them were made (the locale sources of Debian's locales package are needed).
    explicit GeneratedLocales(const std::vector<std::string>& names) {
        for (const std::string& name : names) {
            const std::string command = "localedef -i " + name + " -f UTF-8 '" +
                                        (folder_ / (name + ".UTF-8")) + "' >/dev/null 2>&1";
            ok_ = ok_ && std::filesystem::exists("/usr/share/i18n/locales/" + name) &&
                  std::system(command.c_str()) == 0;
        }
    }

    bool ok() const { return ok_; }
    const std::string& path() const { return folder_.path(); }

  private:
    TempFolder folder_;
    bool ok_ = true;
};

/// Sets an environment variable for the life of this object and puts the earlier value back.
class ScopedEnvironment {
  public:
    ScopedEnvironment(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) {
            saved_ = old;
            had_ = true;
        }
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnvironment() {
        if (had_) {
            ::setenv(name_, saved_.c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

  private:
    const char* name_;
    std::string saved_;
    bool had_ = false;
};

}  // namespace qelm::testing
