#pragma once

#include <QObject>
#include <QString>
#include <exception>
#include <functional>
#include <memory>

#include "engine/ListingPool.h"
#include "engine/ScanState.h"

namespace qelm {

class ExportPauses;
class TForm1;

/// The save command of the button ﾌｧｲﾙ保存: reads the options, asks for a file name, builds the
/// listing of the last scan and writes it to that file unless the user stopped it. Building
/// and writing run on a thread of the pool while the windows stay live; at the pause points
/// of the two sorts the window thread handles its events once before the sort goes on, so a
/// stop takes effect after the pass it was pressed in. Whichever way the command ends,
/// written, stopped, cancelled or failed, its end runs once and `ended` is called with the failure,
/// if any.
class SaveCommand : public QObject {
    Q_OBJECT

  public:
    SaveCommand(TForm1& form, ScanState& state, ListingPool& pool,
                std::function<void(std::exception_ptr)> ended);
    ~SaveCommand() override;

    /// Runs the command's first steps, the dialog among them, and starts the export; returns
    /// before the export has ended.
    void start();

  private:
    /// Builds the lines and writes the file; on a thread of the pool.
    void run(const std::string& fileName);
    void exported(bool written, std::exception_ptr failure);

    TForm1& form_;
    ScanState& state_;
    ListingPool& pool_;
    std::function<void(std::exception_ptr)> ended_;
    QString fileName_;
    std::unique_ptr<ExportPauses> pauses_;
};

}  // namespace qelm
