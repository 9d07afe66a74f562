#pragma once

// Runs a shell command line and takes what it prints, for the tests of the programs and of
// the files they write.

#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace qelm::testing {

struct ToolRun {
    int status;  // the exit status; -1 when the command did not exit
    std::string out;
};

/// Runs `command` in the shell, capturing both outputs.
inline ToolRun RunShell(const std::string& command) {
    const std::string line = "{ " + command + "; } 2>&1";
    ToolRun run{-1, ""};
    FILE* pipe = ::popen(line.c_str(), "r");
    if (pipe == nullptr) {
        return run;
    }
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
        run.out += buffer;
    }
    const int status = ::pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

}  // namespace qelm::testing
