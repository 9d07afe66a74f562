#pragma once

#include <QObject>
#include <exception>
#include <functional>
#include <memory>

#include "engine/ListingPool.h"
#include "engine/ScanState.h"
#include "platform/FileSystem.h"

namespace qelm {

class ScanDriver;
class TForm1;

/// The display command of the button 表示: reads the options, scans the selected drive unless
/// the tables hold its scan already, rolls the totals up, rebuilds the capacity pie and shows
/// the result windows. The scan runs while the windows stay live, so the command takes many
/// turns of the event loop; whichever way it ends, completed, stopped or failed, its end runs
/// once: the controls are enabled again and `ended` is called with the failure, if any.
class DisplayCommand : public QObject {
    Q_OBJECT

  public:
    DisplayCommand(TForm1& form, ScanState& state, FileSystem& files, ListingPool& pool,
                   std::function<void(std::exception_ptr)> ended);
    ~DisplayCommand() override;

    /// Runs the command's first steps and starts the scan; returns before the scan has ended.
    void start();

  private:
    void scanDrive();
    void scanFinished(std::exception_ptr failure);
    void rolledUp(std::exception_ptr failure);
    void afterScan();
    void showResult();
    /// The command's end: enabled controls, and the failure shown when there is one.
    void end(std::exception_ptr failure);

    TForm1& form_;
    ScanState& state_;
    FileSystem& files_;
    ListingPool& pool_;
    std::function<void(std::exception_ptr)> ended_;
    std::unique_ptr<ScanDriver> scan_;
    bool controlsDisabled_ = false;
};

}  // namespace qelm
