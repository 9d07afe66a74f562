#include "app/LongCommand.h"

#include "app/TForm1.h"

namespace qelm {

LongCommand::LongCommand(TForm1& form, bool withSave) : form_(form), withSave_(withSave) {}

LongCommand::~LongCommand() = default;

void LongCommand::start(Ended ended) {
    ended_ = std::move(ended);
    begin();
}

void LongCommand::setControlsEnabled(bool enabled) {
    form_.SetOptionControlsEnabled(enabled, withSave_);
}

void LongCommand::end(std::exception_ptr failure) {
    setControlsEnabled(true);
    // The command may be released meanwhile: the call runs on a copy.
    const Ended ended = ended_;
    ended(failure);
}

}  // namespace qelm
