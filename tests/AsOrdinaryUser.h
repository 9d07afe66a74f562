#pragma once

// Permission checks do not hold for root, and tests often run as root: such a test runs its
// check in a child process as the user nobody.

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

namespace qelm::testing {

/// The user and group id of nobody.
inline constexpr uid_t Nobody = 65534;

/// Lets every user list and enter the folder at `path`, which a check as nobody needs of each
/// folder on its way: a temporary folder is its owner's alone.
inline void LetEveryoneIn(const std::string& path) {
    namespace fs = std::filesystem;
    fs::permissions(path,
                    fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                        fs::perms::others_exec,
                    fs::perm_options::add);
}

/// Runs `check` in a child process, as nobody when this process is root; true when it
/// returned true there. The child's own expectations are not seen, only the result.
inline bool AsOrdinaryUser(const std::function<bool()>& check) {
    const pid_t child = ::fork();
    if (child < 0) {
        return false;
    }
    if (child == 0) {
        if (::geteuid() == 0 && (::setgid(Nobody) != 0 || ::setuid(Nobody) != 0)) {
            std::_Exit(3);
        }
        std::_Exit(check() ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace qelm::testing
