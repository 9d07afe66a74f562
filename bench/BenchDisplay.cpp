#include "bench/BenchDisplay.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include <sys/stat.h>

namespace qelm::bench {

BenchDisplay::BenchDisplay(std::string display, bool running, const std::string& screen)
    : name_(std::move(display)) {
    if (running) {
        std::printf("on the running display %s\n", name_.c_str());
        return;
    }
    int number = name_.empty() ? 90 : std::atoi(name_.c_str() + 1);
    // Without a display asked for, the first display number from 90 on that no server holds.
    for (struct stat lock{};
         name_.empty() &&
         ::stat(("/tmp/.X" + std::to_string(number) + "-lock").c_str(), &lock) == 0;) {
        ++number;
    }
    name_ = ":" + std::to_string(number);
    server_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{"Xvfb", name_, "-screen", "0", screen + "x24", "-nolisten", "tcp"},
        "");
    const std::string socket = "/tmp/.X11-unix/X" + std::to_string(number);
    struct stat socketStat {};
    for (int tries = 0; tries < 1000 && ::stat(socket.c_str(), &socketStat) != 0; ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    windowManager_ = std::make_unique<ChildProcess>(std::vector<std::string>{"openbox"}, name_);
    // The window manager needs a moment to take the screen over.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    std::printf("Xvfb and openbox on %s, screen %s\n", name_.c_str(), screen.c_str());
}

BenchDisplay::~BenchDisplay() {
    // The window manager goes before its server.
    windowManager_.reset();
    server_.reset();
}

}  // namespace qelm::bench
