#pragma once

// Permission checks do not hold for root, and tests often run as root: such a test runs its
// check in a child process as the user nobody.

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>

namespace qelm::testing {

/// Runs `check` in a child process, as nobody when this process is root; true when it
/// returned true there. The child's own expectations are not seen, only the result.
inline bool AsOrdinaryUser(const std::function<bool()>& check) {
    const pid_t child = ::fork();
    if (child < 0) {
        return false;
    }
    if (child == 0) {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) {
            std::_Exit(3);
        }
        std::_Exit(check() ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace qelm::testing
