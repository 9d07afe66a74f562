#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <exception>
#include <functional>

namespace qelm {

class TForm1;

/// A command of the main window that runs while the windows stay live, so that it takes many
/// turns of the event loop: the display command or the save command. It disables the option
/// controls while it runs, and `BtnFSave` too when it is the save; whichever way it ends,
/// completed, stopped, cancelled or failed, its end runs once: the controls are enabled again
/// and its host (CommandHost) is told, with the failure, if any.
class LongCommand : public QObject {
    Q_OBJECT

  public:
    /// Told once, at the command's end, with the failure the command ended with, if any.
    using Ended = std::function<void(std::exception_ptr failure)>;

    ~LongCommand() override;

    /// Runs the command's first steps; returns before its long work has ended. `ended` is
    /// called at its end, which may come before the return; a failure of the first steps is
    /// such an end.
    void start(Ended ended);

  protected:
    /// A command of `form`, which disables `BtnFSave` as well `withSave`.
    LongCommand(TForm1& form, bool withSave);

    /// The command's first steps.
    virtual void begin() = 0;

    /// Enables or disables the controls the command disables while it runs.
    void setControlsEnabled(bool enabled);

    /// The command's end: the controls enabled, the status line hidden after a failure, the
    /// focus given back where keepFocus was called, and the main window told.
    void end(std::exception_ptr failure);

    /// The control that has the focus now has it again at the command's end, where it can.
    void keepFocus();

    TForm1& form_;

  private:
    const bool withSave_;
    Ended ended_;
    bool over_ = false;  // the end has run
    QPointer<QWidget> focusBefore_;
};

}  // namespace qelm
