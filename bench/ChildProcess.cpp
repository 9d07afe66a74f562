/*
 * Runs a program through fork and exec and follows it by two members: the process id, and the read
 * end of its output pipe when captured. finish() and stop() set each to -1 once it is reaped or
 * closed. So the destructor's stop() finds nothing left to do after either of them.
 */
#include "bench/ChildProcess.h"

#include <cstdlib>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace qelm::bench {

ChildProcess::ChildProcess(const std::vector<std::string>& arguments, const std::string& display,
                           bool captureOutput) {
    // If no pipe can be made, process_ stays -1, and finish() returns false.
    int pipeEnds[2] = {-1, -1};
    if (captureOutput && ::pipe(pipeEnds) != 0) {
        return;
    }
    process_ = ::fork();
    if (process_ == 0) {
        if (captureOutput) {
            ::dup2(pipeEnds[1], STDOUT_FILENO);
            ::close(pipeEnds[0]);
            ::close(pipeEnds[1]);
        }
        if (!display.empty()) {
            ::setenv("DISPLAY", display.c_str(), 1);
        }
        std::vector<char*> argv;
        for (const std::string& argument : arguments) {
            argv.push_back(const_cast<char*>(argument.c_str()));
        }
        argv.push_back(nullptr);
        ::execvp(argv[0], argv.data());
        // Reached when exec fails; _Exit skips the exit handlers and stream buffers copied from
        // the parent, and 127 makes finish() return false.
        std::_Exit(127);
    }
    // The parent must give up its write end, or the read in finish() would wait forever for end of
    // file.
    if (captureOutput) {
        ::close(pipeEnds[1]);
        output_ = pipeEnds[0];
    }
}

ChildProcess::~ChildProcess() {
    stop();
}

bool ChildProcess::finish(std::string* output) {
    // The pipe is drained before the wait, even without `output`: a child blocked on a full pipe
    // would not end.
    if (output_ >= 0) {
        char buffer[4096];
        for (ssize_t n; (n = ::read(output_, buffer, sizeof buffer)) > 0;) {
            if (output != nullptr) {
                output->append(buffer, static_cast<std::size_t>(n));
            }
        }
        ::close(output_);
        output_ = -1;
    }
    if (process_ <= 0) {
        return false;
    }
    int status = 0;
    ::waitpid(process_, &status, 0);
    process_ = -1;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void ChildProcess::stop() {
    if (process_ > 0) {
        ::kill(process_, SIGTERM);
        ::waitpid(process_, nullptr, 0);
        process_ = -1;
    }
    if (output_ >= 0) {
        ::close(output_);
        output_ = -1;
    }
}

}  // namespace qelm::bench
