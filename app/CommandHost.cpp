#include "app/CommandHost.h"

#include <QWidget>
#include <utility>

#include "app/LongCommand.h"
#include "views/desktop/GuardedHandler.h"

namespace qelm {

CommandHost::CommandHost(QWidget& window) : window_(window) {}

CommandHost::~CommandHost() = default;

void CommandHost::Run(std::unique_ptr<LongCommand> command) {
    if (Running()) {
        return;
    }
    command_ = std::move(command);
    command_->start([this](std::exception_ptr failure) { Ended(failure); });
}

bool CommandHost::PutOffClose() {
    if (Running()) {
        closeAsked_ = true;
    }
    return Running();
}

void CommandHost::Ended(std::exception_ptr failure) {
    // The command ends from inside its own calls; it is released once they have returned.
    command_.release()->deleteLater();
    if (closeAsked_) {
        window_.close();
    }
    if (failure) {
        RunGuarded(&window_, [&failure] { std::rethrow_exception(failure); });
    }
}

}  // namespace qelm
