#pragma once

#include <QString>
#include <exception>
#include <memory>
#include <string>

#include "app/LongCommand.h"
#include "engine/JobGroup.h"
#include "engine/ListingPool.h"
#include "engine/ScanState.h"
#include "views/desktop/ThreadHandOff.h"

namespace qelm {

class ExportPauses;

/// The save command of the button ﾌｧｲﾙ保存: reads the options, asks for a file name, builds the
/// listing of the last scan and writes it to that file unless the user stopped it. Building
/// and writing run on a thread of the pool while the windows stay live; at the pause points
/// of the two sorts the window thread handles its events once before the sort goes on, so a
/// stop takes effect after the pass it was pressed in.
class SaveCommand : public LongCommand {
    Q_OBJECT

  public:
    /// The save of `state`'s last scan, chosen in `form`'s dialog, built on `pool`.
    SaveCommand(TForm1& form, ScanState& state, ListingPool& pool);

    /// Stops an export still under way, lets it past its pause and waits for it.
    ~SaveCommand() override;

  private:
    /// Reads the options, asks for the file name and starts the export.
    void begin() override;
    /// What the export came to.
    struct Outcome {
        bool written = false;
        std::exception_ptr failure;
    };

    /// Builds the lines and writes the file; on a thread of the pool.
    void run(const std::string& fileName, Outcome& outcome);
    void exported(bool written, std::exception_ptr failure);

    ScanState& state_;
    ListingPool& pool_;
    QString fileName_;
    ThreadHandOff windowSide_;  // where the export shows its progress and its outcome
    std::unique_ptr<ExportPauses> pauses_;
    // Last, so that the export has ended before what it uses goes.
    JobGroup jobs_;
};

}  // namespace qelm
