#include "app/SaveScanCommand.h"

#include <QFile>

#include "app/TForm1.h"
#include "platform/LocalClock.h"
#include "scanfile/SavedScanFacts.h"
#include "scanfile/ScanFiles.h"

namespace qelm {

namespace {

/// Raised on the saving thread when the stop button was pressed.
struct SaveStopped {};

}  // namespace

SaveScanCommand::SaveScanCommand(TForm1& form, ScanState& state, ListingPool& pool)
    : LongCommand(form, true), state_(state), pool_(pool), jobs_(pool) {}

SaveScanCommand::~SaveScanCommand() {
    if (jobs_.busy()) {
        state_.Run.ContinueFlag = 0;
    }
}

void SaveScanCommand::begin() {
    keepFocus();
    setControlsEnabled(false);
    fileName_ = form_.ChooseScanFile(true);
    if (fileName_.isEmpty()) {
        end(nullptr);
        return;
    }
    form_.progress().Start(0, 0, QStringLiteral("スキャンを保存しています"));
    state_.Run.ContinueFlag = 1;
    // The facts are taken here: what the scan did not count can still change meanwhile (the
    // deleted files held open come after the scan), the tables cannot while a command runs.
    jobs_.post([this, done = done_.poster(), name = QFile::encodeName(fileName_).toStdString(),
                facts = FactsOfScan(state_.Result)] {
        bool written = false;
        std::exception_ptr failure;
        try {
            // The writer asks for its pieces one by one: a stop ends it between two.
            SaveScanFile(name, state_.Result, facts, *CurrentLocalZone(), pool_.threads(), [this] {
                if (state_.Run.ContinueFlag != 1) {
                    throw SaveStopped{};
                }
            });
            written = true;
        } catch (const SaveStopped&) {
        } catch (...) {
            failure = std::current_exception();
        }
        done.post([this, written, failure] { saved(written, failure); });
    });
}

void SaveScanCommand::saved(bool written, std::exception_ptr failure) {
    form_.progress().End();
    if (written) {
        form_.progress().SetStatus(
            StatusColour::Written,
            QStringLiteral("ﾌｧｲﾙ \"") + fileName_ + QStringLiteral("\" にスキャンを保存しました"));
    } else if (!failure) {
        form_.progress().SetStatus(StatusColour::Stopped,
                                   QStringLiteral("スキャンの保存を中止しました..."));
    }
    end(failure);
}

}  // namespace qelm
