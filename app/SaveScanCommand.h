#pragma once

#include <QString>
#include <exception>

#include "app/LongCommand.h"
#include "engine/JobGroup.h"
#include "engine/ListingPool.h"
#include "engine/ScanState.h"
#include "views/desktop/ThreadHandOff.h"

namespace qelm {

/// The command スキャンを保存 of the file menu: asks for a file name and writes the completed
/// scan the tables hold as a saved scan, on a thread of the pool while the windows stay live. The
/// stop button ends it; a save stopped or failed leaves what stood at the name before.
class SaveScanCommand : public LongCommand {
    Q_OBJECT

  public:
    /// The save of `state`'s scan, written on `pool`.
    SaveScanCommand(TForm1& form, ScanState& state, ListingPool& pool);

    /// Stops a save still under way and waits for it: it reads the tables.
    ~SaveScanCommand() override;

  private:
    void begin() override;
    void saved(bool written, std::exception_ptr failure);

    ScanState& state_;
    ListingPool& pool_;
    QString fileName_;
    ThreadHandOff done_;
    // Last, so that the save has ended before what it uses goes.
    JobGroup jobs_;
};

}  // namespace qelm
