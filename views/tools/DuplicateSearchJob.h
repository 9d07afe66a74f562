#pragma once

#include <QObject>
#include <atomic>
#include <cstdint>
#include <memory>

#include "engine/DuplicateFinder.h"
#include "engine/JobGroup.h"
#include "engine/ListingPool.h"
#include "platform/FileSystem.h"

class QTimer;
class QWidget;

namespace qelm {

class ThreadHandOff;

/// A search for files of equal contents, read on the listing pool while the windows stay live.
/// It holds only what is its own (the candidates copied out of the tables), so a stop gives it
/// up at once, also while a file of a drive that does not answer holds a thread: the threads it
/// holds are replaced and what it finds is dropped. One search at a time.
class DuplicateSearchJob : public QObject {
    Q_OBJECT

  public:
    /// Searches on `pool`, opening the drive through `fileSystem`, which outlives every read it
    /// is asked for; a failure is shown in an error box over `owner`.
    DuplicateSearchJob(ListingPool& pool, FileSystem& fileSystem, QWidget* owner);

    /// Gives the search under way up.
    ~DuplicateSearchJob() override;

    /// Reads `candidates` on the drive at their root, after giving up a search under way.
    void Start(std::shared_ptr<const DuplicateCandidates> candidates);

    /// Gives the search under way up; nothing of it is told any more.
    void Stop();

    /// Whether a search is under way.
    bool Running() const { return run_ != nullptr; }

  signals:
    /// How far the search is, told a few times a second while it reads.
    void progressed(std::uint64_t bytesDone, std::uint64_t bytesTotal, std::uint64_t filesDone,
                    std::uint64_t filesTotal);
    /// The search ended with `found`.
    void finished(const std::shared_ptr<const DuplicateSearch>& found);

  private:
    struct Run {
        std::atomic<bool> stop = false;
        DuplicateProgress progress;
    };

    void TellProgress();

    ListingPool& pool_;
    FileSystem& fileSystem_;
    QWidget* owner_;
    QTimer* ticker_;
    std::shared_ptr<Run> run_;  // shared with the search's job, which may outlive it
    std::unique_ptr<JobGroup> jobs_;
    // Where the job leaves what it found; a new one for each search, so that the result of one
    // given up is dropped.
    std::unique_ptr<ThreadHandOff> results_;
};

}  // namespace qelm
