#include "app/ScanFileJob.h"

#include <QFile>
#include <string>

#include "scanfile/ScanFiles.h"

namespace qelm {

namespace {

/// Raised on the reading thread once the reading is to stop.
struct ReadStopped {};

}  // namespace

void PostScanFileReading(JobGroup& jobs, const ThreadHandOff::Poster& done,
                         std::shared_ptr<const std::atomic<bool>> stop, const QString& file,
                         ScanFileRead read) {
    jobs.post([done, stop = std::move(stop), read = std::move(read),
               name = QFile::encodeName(file).toStdString()] {
        std::shared_ptr<const SavedScan> scan;
        std::exception_ptr failure;
        try {
            scan = LoadScanFile(name, [&stop] {
                if (*stop) {
                    throw ReadStopped{};
                }
            });
        } catch (const ReadStopped&) {
            return;  // its owner has ended without it
        } catch (...) {
            failure = std::current_exception();
        }
        done.post([read, scan, failure] { read(scan, failure); });
    });
}

}  // namespace qelm
