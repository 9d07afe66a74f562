#pragma once

#include <exception>
#include <memory>

class QWidget;

namespace qelm {

class LongCommand;

/// Runs the main window's long commands one at a time. A command asked for while another runs
/// is dropped; a close of the window asked for meanwhile is put off until the command's end;
/// the failure a command ends with is shown in an error box over the window.
class CommandHost {
  public:
    /// The host of the commands of `window`, which it closes after a close put off.
    explicit CommandHost(QWidget& window);

    /// A command still running gives its work up and waits for what cannot be given up.
    ~CommandHost();

    CommandHost(const CommandHost&) = delete;
    CommandHost& operator=(const CommandHost&) = delete;

    /// Whether a command is running.
    bool Running() const { return command_ != nullptr; }

    /// Starts `command`, unless one is running already.
    void Run(std::unique_ptr<LongCommand> command);

    /// Whether the window is to close once the command has ended; the command ends early then.
    bool CloseAsked() const { return closeAsked_; }

    /// The window was asked to close: while a command runs, the close is put off until its end
    /// (true), and the window is to stay open meanwhile.
    bool PutOffClose();

  private:
    /// The end of every command.
    void Ended(std::exception_ptr failure);

    QWidget& window_;
    bool closeAsked_ = false;
    std::unique_ptr<LongCommand> command_;
};

}  // namespace qelm
