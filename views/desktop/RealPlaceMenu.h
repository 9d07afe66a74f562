#pragma once

#include <QObject>
#include <QUrl>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/FileSystem.h"
#include "viewlogic/RealPlace.h"
#include "views/desktop/DetachedQueries.h"

class QAbstractItemView;
class QMenu;
class QModelIndex;
class QPoint;

namespace qelm {

class FolderOpener;

/// The file URL of the local path `path`, every byte of it kept (percent-encoded where need
/// be), so that names which are not UTF-8 reach the file manager as they are.
QUrl LocalFileUrl(std::string_view path);

/// A context menu on the items of a view that shows where an item really is: "フォルダーを開く"
/// opens its folder (a file's folder, or the folder itself) in the desktop's file manager once
/// it is found still the folder the scan listed (FolderOpener), and "パスをコピー" puts its
/// real path, in its own case and with "/" between its parts, on the clipboard, with any
/// control character in it written as a visible escape (VisiblePath). The real name is read back
/// through the file system only when an entry is chosen, on a thread of its own, since a folder
/// may be on a drive that does not answer; the entry acts once it comes.
class RealPlaceMenu : public QObject {
    Q_OBJECT

  public:
    /// Where the item at an index is; none for an item that has no place (no menu then).
    using PlaceAt = std::function<std::optional<PlaceOnDisk>(const QModelIndex& index)>;

    /// The texts of the two entries.
    static inline const QString OpenFolderText = QStringLiteral("フォルダーを開く");
    static inline const QString CopyPathText = QStringLiteral("パスをコピー");

    /// Gives `view`'s items the menu, with their places from `placeAt`, read through
    /// `fileSystem`, which outlives every read it is asked for, also one that never returns.
    RealPlaceMenu(QAbstractItemView& view, FileSystem& fileSystem, PlaceAt placeAt);

    /// The menu for the item at `point` of the view's viewport, shown at `globalPoint`; none
    /// where no item with a place is. It deletes itself when closed.
    QMenu* Show(const QPoint& point, const QPoint& globalPoint);

    /// Entries that `add` puts after the menu's own and those added before, for the item at
    /// the index it is given.
    using MoreEntries = std::function<void(QMenu& menu, const QModelIndex& index)>;
    void AddMoreEntries(MoreEntries add) { more_.push_back(std::move(add)); }

    /// How many chosen entries still wait for the file system.
    int pending() const { return pending_; }

  private:
    /// Runs `find`, a question to the drive whose root is `drive`, on a thread of its own and,
    /// once it returns a path, `use` with it.
    void FindThenUse(const std::string& drive, std::function<std::optional<std::string>()> find,
                     std::function<void(const std::string& path)> use);

    QAbstractItemView& view_;
    FileSystem& fileSystem_;
    PlaceAt placeAt_;
    std::vector<MoreEntries> more_;
    FolderOpener* opener_;  // a child of the view
    int pending_ = 0;
    // Last, so that answers are dropped before the rest is gone.
    DetachedQueries queries_{this};
};

}  // namespace qelm
