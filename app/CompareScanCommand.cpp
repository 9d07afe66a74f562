#include "app/CompareScanCommand.h"

#include <QFile>

#include "app/ScanFileJob.h"
#include "app/TForm1.h"
#include "engine/ScanComparison.h"
#include "platform/LocalClock.h"
#include "scanfile/ScanFiles.h"
#include "scanfile/ScanHistory.h"
#include "viewlogic/ChangeLists.h"
#include "views/tools/ComparisonWindow.h"

namespace qelm {

namespace {


/// The header of the window: the two scans and when they were made, and the choices they differ
/// in.
std::string HeaderOf(const QString& fileName, const ScanResult& then, const ScanResult& now,
                     const ZoneRules& zone) {
    std::string header = "前: " + fileName.toStdString() + " (" +
                         ScanTimeText(then.Origin.scannedAt, zone) + ")　今: 表示中のスキャン";
    if (now.Origin.scannedAt > 0) {
        header += " (" + ScanTimeText(now.Origin.scannedAt, zone) + ")";
    }
    const std::string note = DifferingChoicesNote(then.Choices, now.Choices);
    return note.empty() ? header : header + "\n" + note;
}

}  // namespace

// How often the stop button and a close are looked for meanwhile, in milliseconds.
constexpr int StopLookMilliseconds = 50;

// The changes the list of the largest changes shows.
constexpr std::size_t LargestChangesShown = 1000;

CompareScanCommand::CompareScanCommand(TForm1& form, ScanState& state, ListingPool& pool,
                                       ComparisonWindow& window)
    : LongCommand(form, true),
      state_(state),
      pool_(pool),
      window_(window),
      readJobs_(pool),
      compareJobs_(pool) {
    stopLook_.setInterval(StopLookMilliseconds);
    connect(&stopLook_, &QTimer::timeout, this, [this] {
        if (state_.Run.ContinueFlag != 1 || form_.commands().CloseAsked()) {
            giveUp();
        }
    });
}

CompareScanCommand::~CompareScanCommand() {
    *stop_ = true;
    readJobs_.abandon();
}

void CompareScanCommand::begin() {
    setControlsEnabled(false);
    const std::string& root = state_.Result.Origin.root;
    if (form_.DataHome().empty() || root.empty()) {
        chooseFile();
        return;
    }
    // The history's folder is listed off the window thread: it may lie on a drive that does
    // not answer.
    readJobs_.post([this, done = done_.poster(), dataHome = form_.DataHome(), root] {
        std::vector<std::string> scans = ScanHistory::ExistingScans(dataHome, root);
        done.post([this, scans = std::move(scans)] { historyListed(scans); });
    });
}

void CompareScanCommand::historyListed(const std::vector<std::string>& scans) {
    if (scans.empty()) {
        chooseFile();
        return;
    }
    const std::optional<std::string> chosen = form_.ChooseHistoryScan(scans);
    if (!chosen) {
        end(nullptr);
    } else if (chosen->empty()) {
        chooseFile();
    } else {
        readFile(QFile::decodeName(QByteArray::fromStdString(*chosen)));
    }
}

void CompareScanCommand::chooseFile() {
    readFile(form_.ChooseScanFile(false, QStringLiteral("スキャンと比べる")));
}

void CompareScanCommand::readFile(const QString& fileName) {
    fileName_ = fileName;
    if (fileName_.isEmpty()) {
        end(nullptr);
        return;
    }
    form_.progress().Start(0, 0, QStringLiteral("スキャンを比べています"));
    state_.Run.ContinueFlag = 1;
    stopLook_.start();
    PostScanFileReading(readJobs_, done_.poster(), stop_, fileName_,
                        [this](std::shared_ptr<const SavedScan> scan, std::exception_ptr failure) {
                            read(std::move(scan), failure);
                        });
}

void CompareScanCommand::giveUp() {
    *stop_ = true;
    givenUp_ = true;
    stopLook_.stop();
    readJobs_.abandon();
    form_.progress().End();
    form_.progress().SetStatus(StatusColour::Stopped, QStringLiteral("中止しました...."));
    // A comparison under way reads the scan shown: the command ends once it has.
    if (compareJobs_.busy()) {
        endWhenCompared_ = true;
    } else {
        end(nullptr);
    }
}

void CompareScanCommand::read(std::shared_ptr<const SavedScan> scan, std::exception_ptr failure) {
    if (givenUp_) {
        return;
    }
    if (failure) {
        stopLook_.stop();
        form_.progress().End();
        end(failure);
        return;
    }
    // The scan shown stays as it is while this runs: no other command can change it, and the
    // end of this command waits for the job.
    compareJobs_.post([this, scan, done = done_.poster(), stop = stop_, fileName = fileName_,
                       &now = std::as_const(state_.Result), &pool = pool_] {
        std::shared_ptr<ShownComparison> shown;
        std::exception_ptr failure;
        try {
            const std::shared_ptr<const ZoneRules> zone = CurrentLocalZone();
            std::unique_ptr<ScanResult> then =
                TablesOfSavedScan(scan, zone, pool.threads(), stop.get());
            if (then) {
                shown = std::make_shared<ShownComparison>();
                shown->then = std::move(then);
                shown->comparison = std::make_unique<ScanComparison>(*shown->then, now, &pool);
                shown->rootText = now.FolderTable.path(0);
                shown->largest =
                    LargestChangeRows(*shown->comparison, LargestChangesShown, shown->rootText);
                shown->types = TypeChanges(*shown->comparison, &pool, stop.get());
                shown->header = HeaderOf(fileName, *shown->then, now, *zone);
            }
        } catch (...) {
            failure = std::current_exception();
        }
        done.post([this, shown, failure] { compared(shown, failure); });
    });
}

void CompareScanCommand::compared(std::shared_ptr<const ShownComparison> shown,
                                  std::exception_ptr failure) {
    if (givenUp_) {
        if (endWhenCompared_) {
            end(nullptr);  // the stop waited for this
        }
        return;
    }
    stopLook_.stop();
    form_.progress().End();
    if (failure || !shown) {
        end(failure);
        return;
    }
    window_.Show(std::move(shown));
    end(nullptr);
}

}  // namespace qelm
