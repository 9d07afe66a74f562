#pragma once

// Runs qelm-scan (its path in QELM_SCAN_PATH, given by the build) from a shell command line.

#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace qelm::testing {

struct ToolRun {
    int status;
    std::string out;
};

/// Runs `command` in the shell with the path of qelm-scan in $SCAN, capturing both outputs.
inline ToolRun RunShell(const std::string& command) {
    const std::string line =
        "SCAN='" + std::string(QELM_SCAN_PATH) + "'; { " + command + "; } 2>&1";
    FILE* pipe = ::popen(line.c_str(), "r");
    ToolRun run{-1, ""};
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
        run.out += buffer;
    }
    const int status = ::pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

}  // namespace qelm::testing
