#include "app/LongCommand.h"

#include "app/TForm1.h"

namespace qelm {

LongCommand::LongCommand(TForm1& form, bool withSave) : form_(form), withSave_(withSave) {}

LongCommand::~LongCommand() = default;

void LongCommand::start(Ended ended) {
    ended_ = std::move(ended);
    try {
        begin();
    } catch (...) {
        // A first step that fails (memory that runs out while the scan is set up) ends the
        // command like any failure, unless it had ended it already.
        if (!over_) {
            end(std::current_exception());
        }
    }
}

void LongCommand::setControlsEnabled(bool enabled) {
    form_.options().SetEnabled(enabled, withSave_);
}

void LongCommand::end(std::exception_ptr failure) {
    over_ = true;
    setControlsEnabled(true);
    // A failed command leaves no status of its work behind.
    if (failure) {
        form_.progress().HideStatus();
    }
    // The command may be released meanwhile: the calls run on copies.
    const QPointer<QWidget> focus = focusBefore_;
    const Ended ended = ended_;
    ended(failure);
    if (focus != nullptr && focus->isVisible() && focus->isEnabled()) {
        focus->setFocus(Qt::OtherFocusReason);
    }
}

void LongCommand::keepFocus() {
    focusBefore_ = form_.focusWidget();
}

}  // namespace qelm
