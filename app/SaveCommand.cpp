#include "app/SaveCommand.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTimer>
#include <condition_variable>
#include <functional>
#include <mutex>

#include "app/TForm1.h"
#include "listing/ListingExport.h"

namespace qelm {

/// The export's progress, kept on the export's thread and shown on the window thread. The
/// sorts end a pass per pair, hundreds of thousands in a large export; the bar and the counter
/// are shown, and the window thread handles its events, after the first pass of each sort and
/// then at most every few hundredths of a second, while the export waits. The pass count and
/// the bar's position stay exact.
class ExportPauses : public ExportObserver {
  public:
    /// Pauses shown in `form` through `windowSide`, the command's hand-off to the window thread.
    ExportPauses(ThreadHandOff& windowSide, TForm1& form)
        : windowSide_(windowSide), toWindow_(windowSide.poster()), form_(form) {}

    void CounterStarted() override {
        counter_ = CounterStartText();
        counterPass_ = 0;
        sinceShown_.invalidate();  // the file sort pauses after its first pass too
        show(false);
    }

    void PassEnded(PassMode mode, std::int32_t pass) override {
        ++position_;
        if (mode == PassMode::Counter) {
            counterPass_ = pass;
        }
        // A pass is short: the clock is read only every so many passes.
        if (!sinceShown_.isValid() || (++passesUnshown_ % PassesBetweenLooks == 0 &&
                                       sinceShown_.hasExpired(PauseIntervalMs))) {
            show(true);
            sinceShown_.start();
        }
    }

    void ProgressStepped(std::int32_t by) override { position_ += by; }

    void PairsCounted(std::size_t pairs) override {
        totalLines_ = TotalLinesText(pairs);
        show(false);
    }

    /// Shows the progress as it stands; on the window thread, once the export has ended.
    void showNow() { apply(position_, counterText(), totalLines_); }

    /// Lets the export past its pause and through every later one: the window side is going.
    void abandon() {
        const std::lock_guard lock(mutex_);
        abandoned_ = true;
        released_ = true;
        resumed_.notify_one();
    }

  private:
    static constexpr qint64 PauseIntervalMs = 30;
    static constexpr std::uint32_t PassesBetweenLooks = 256;

    /// The counter as the last pass of the file sort left it, or its start text.
    std::string counterText() const {
        return counterPass_ > 0 ? CounterText(counterPass_) : counter_;
    }

    void apply(int position, const std::string& counter, const std::string& totalLines) {
        form_.progress().ShowExportProgress(position, QString::fromStdString(counter),
                                            QString::fromStdString(totalLines));
    }

    /// Has the window thread show the progress; with `pause`, waits until it has also handled
    /// its pending events once.
    void show(bool pause) {
        std::unique_lock lock(mutex_);
        if (abandoned_) {
            return;
        }
        released_ = false;
        toWindow_.post(
            [this, position = position_, counter = counterText(), totalLines = totalLines_, pause] {
                apply(position, counter, totalLines);
                if (pause) {
                    // Released in the next turn of the event loop, after the events now pending.
                    QTimer::singleShot(0, &windowSide_, [this] { release(); });
                }
            });
        if (pause) {
            resumed_.wait(lock, [this] { return released_; });
        }
    }

    void release() {
        const std::lock_guard lock(mutex_);
        released_ = true;
        resumed_.notify_one();
    }

    QObject& windowSide_;
    const ThreadHandOff::Poster toWindow_;
    TForm1& form_;
    int position_ = 0;
    std::string counter_;
    std::int32_t counterPass_ = 0;
    std::uint32_t passesUnshown_ = 0;
    std::string totalLines_;
    QElapsedTimer sinceShown_;
    std::mutex mutex_;
    std::condition_variable resumed_;
    bool released_ = false;
    bool abandoned_ = false;
};

SaveCommand::SaveCommand(TForm1& form, ScanState& state, ListingPool& pool)
    : LongCommand(form, true), state_(state), pool_(pool), jobs_(pool) {}

SaveCommand::~SaveCommand() {
    if (jobs_.busy()) {
        state_.Run.ContinueFlag = 0;
        pauses_->abandon();
    }
}

void SaveCommand::begin() {
    keepFocus();
    setControlsEnabled(false);
    form_.options().Read();
    fileName_ = form_.ChooseSaveFile();
    if (fileName_.isEmpty()) {
        end(nullptr);
        return;
    }
    form_.progress().Start(static_cast<int>(state_.Result.FolderTable.recordCount() +
                                            state_.Result.FileTable.recordCount() + 15),
                           0, QStringLiteral("ﾌｧｲﾙに保存しています"));
    state_.Run.ContinueFlag = 1;
    pauses_ = std::make_unique<ExportPauses>(windowSide_, form_);
    auto outcome = std::make_shared<Outcome>();
    // Made here, so that the export hands its outcome over without making anything.
    std::function<void()> handOff = [this, outcome] {
        exported(outcome->written, outcome->failure);
    };
    // On a thread that lives on, so that the memory the export frees is given back there.
    jobs_.post([this, name = QFile::encodeName(fileName_).toStdString(), outcome,
                handOff = std::move(handOff), toWindow = windowSide_.poster()]() mutable {
        run(name, *outcome);
        // The last use of the command on this thread.
        toWindow.postSurely(std::move(handOff));
    });
}

void SaveCommand::run(const std::string& fileName, Outcome& outcome) {
    try {
        outcome.written =
            ExportListingFile(state_, fileName, *pauses_, &pool_) == ExportOutcome::Completed;
    } catch (...) {
        outcome.failure = std::current_exception();
    }
}

void SaveCommand::exported(bool written, std::exception_ptr failure) {
    // Called from the event loop: a failure to show the outcome ends the command with it.
    try {
        pauses_->showNow();
        form_.progress().End();
        if (written) {
            form_.progress().SetStatus(
                StatusColour::Written,
                QStringLiteral("ﾌｧｲﾙ \"") + fileName_ + QStringLiteral("\" に保存しました"));
        } else if (!failure) {
            form_.progress().SetStatus(StatusColour::Stopped,
                                       QStringLiteral("ﾌｧｲﾙ保存中止しました..."));
        }
    } catch (...) {
        failure = std::current_exception();
    }
    end(failure);
}

}  // namespace qelm
