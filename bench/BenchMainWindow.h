#pragma once

#include <string>

#include "app/TForm1.h"
#include "bench/BenchDrive.h"
#include "platform/LinuxFileSystem.h"
#include "platform/LinuxMemoryStatus.h"

class QWidget;

namespace qelm::bench {

/// Whether `window` is on the screen.
bool Exposed(const QWidget* window);

/// The program's main window on the benchmark drive at `root`, made as the program makes it,
/// in the screen's free part, with no file dialog to answer.
class BenchMainWindow {
  public:
    explicit BenchMainWindow(const std::string& root);

    /// Shows the window and lets the events through until it is on the screen and, with
    /// `driveAnswered`, the drive has answered its size query; false when it never was.
    bool show(bool driveAnswered);

    TForm1& form() { return form_; }

  private:
    BenchDrive drives_;
    LinuxMemoryStatus memory_;
    LinuxFileSystem files_;
    TForm1 form_;
};

}  // namespace qelm::bench
