#pragma once

#include <string>
#include <vector>

#include <sys/types.h>

namespace qelm::bench {

/// A program the benchmark starts and ends: a display server, a window manager, or a trial run
/// in a new process of the benchmark itself.
class ChildProcess {
  public:
    /// Starts `arguments`, the program (found in PATH unless it names a path) first, with
    /// DISPLAY set to `display` unless that is empty; with `captureOutput` its standard output
    /// goes to a pipe that finish() reads.
    ChildProcess(const std::vector<std::string>& arguments, const std::string& display,
                 bool captureOutput = false);
    /// Ends the process, unless it has ended.
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    /// Waits for the process to end, reading what it writes when captured into `output`;
    /// whether it ended with exit code 0.
    bool finish(std::string* output = nullptr);

    /// Ends the process (SIGTERM) and waits for it, unless it has ended.
    void stop();

  private:
    pid_t process_ = -1;
    int output_ = -1;  // the read end of the pipe of its standard output, when captured
};

}  // namespace qelm::bench
