#pragma once

#include <QObject>
#include <QRect>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "engine/ListingPool.h"
#include "engine/ScanState.h"
#include "platform/FileSystem.h"
#include "viewlogic/FileRanking.h"

class QWidget;

namespace qelm {

class NameSearchWindow;
class RealPlaceMenu;
class TableJobs;

/// "名前で探す": the window and its searches of the last completed scan's tables, each run on the
/// listing pool and ordered there. A new text, choice or order stops the search before it,
/// whose result is dropped, and starts another; before a scan changes the tables every search
/// ends and the window is emptied and disabled.
class NameSearchTool : public QObject {
    Q_OBJECT

  public:
    /// The tool of `owner` on `state`'s tables, searching on `pool`, its window at `place`
    /// with the real places' menu read through `fileSystem`.
    NameSearchTool(const ScanState& state, ListingPool& pool, FileSystem& fileSystem,
                   const QRect& place, QWidget* owner);
    ~NameSearchTool() override;

    /// Brings the window up and, where what it shows is not of the scan shown, searches.
    void Show();

    /// A scan is about to change the tables: the searches end, the window empties and waits.
    void ScanStarting();

    /// A completed scan is shown, with the attribute filter of the view: the window searches
    /// anew where it is open and what it shows was found otherwise.
    void ScanShown();

    /// Searches what the window asks for now.
    void Search();

    /// Whether no search runs or waits, nor a text waits for the typing to rest.
    bool idle() const;

    NameSearchWindow* Window() const { return window_.get(); }
    RealPlaceMenu& Menu() const { return *menu_; }

  signals:
    /// A search's findings are shown.
    void findingsShown();

  private:
    const ScanState& state_;
    std::unique_ptr<TableJobs> jobs_;
    std::unique_ptr<NameSearchWindow> window_;
    RealPlaceMenu* menu_;
    bool searchable_ = false;  // the tables hold a completed scan
    // The attribute filter the window's findings were searched with; none while they are not
    // of the scan shown.
    std::optional<std::int32_t> searchedMask_;
    std::uint64_t request_ = 0;  // the latest search; the findings of others are dropped
    // The stop flag of the latest search.
    std::shared_ptr<std::atomic<bool>> stop_ = std::make_shared<std::atomic<bool>>(false);
    // The folders of the files, found by the first search of a scan.
    std::shared_ptr<const FileFolderIndex> fileFolders_;
};

}  // namespace qelm
