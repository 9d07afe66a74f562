#pragma once

#include <memory>
#include <string>

#include "bench/ChildProcess.h"

namespace qelm::bench {

/// The X display a benchmark's windows are shown on: Xvfb with openbox started on a display of
/// their own (the first free one from :90 on, or the one asked for) and ended with this object,
/// or a running display with a window manager.
class BenchDisplay {
  public:
    /// Starts Xvfb at `screen` ("1920x1080") and openbox on `display`, or on the first free
    /// display from :90 on when it is empty; with `running`, takes the running `display`.
    BenchDisplay(std::string display, bool running, const std::string& screen);
    ~BenchDisplay();
    BenchDisplay(const BenchDisplay&) = delete;
    BenchDisplay& operator=(const BenchDisplay&) = delete;

    /// The display's name, ":N".
    const std::string& name() const { return name_; }

  private:
    std::string name_;
    std::unique_ptr<ChildProcess> server_;
    std::unique_ptr<ChildProcess> windowManager_;
};

}  // namespace qelm::bench
