#pragma once

#include <QString>
#include <atomic>
#include <exception>
#include <functional>
#include <memory>

#include "engine/JobGroup.h"
#include "scanfile/SavedScan.h"
#include "views/desktop/ThreadHandOff.h"

namespace qelm {

/// What a reading of a saved scan's file hands back: the scan, or why it could not be read.
using ScanFileRead =
    std::function<void(std::shared_ptr<const SavedScan> scan, std::exception_ptr failure)>;

/// Reads the saved scan in `file` as a job of `jobs`, looking at `stop` as it reads, and then
/// hands the scan or the failure to `read` through `done`, on the window thread. A reading
/// stopped hands nothing over. The job holds only what is its own, so that its owner may give
/// it up while it waits on a drive that does not answer.
void PostScanFileReading(JobGroup& jobs, const ThreadHandOff::Poster& done,
                         std::shared_ptr<const std::atomic<bool>> stop, const QString& file,
                         ScanFileRead read);

}  // namespace qelm
