/*
 * Answers a context menu request on a view's item with entries that open its folder or copy its
 * real path. Show() asks placeAt_ for the place and builds a new menu around a copy of it. Opening
 * is left to the FolderOpener, while copying goes through FindThenUse, which looks the path up
 * first and then fills the clipboard.
 */
#include "views/desktop/RealPlaceMenu.h"

#include <QAbstractItemView>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>

#include "viewlogic/VisiblePath.h"
#include "views/desktop/FolderOpener.h"
#include "views/desktop/GuardedHandler.h"

namespace qelm {

QUrl LocalFileUrl(std::string_view path) {
    const QByteArray bytes(path.data(), static_cast<qsizetype>(path.size()));
    return QUrl::fromEncoded("file://" + bytes.toPercentEncoding("/"), QUrl::StrictMode);
}

RealPlaceMenu::RealPlaceMenu(QAbstractItemView& view, FileSystem& fileSystem, PlaceAt placeAt)
    : QObject(&view),
      view_(view),
      fileSystem_(fileSystem),
      placeAt_(std::move(placeAt)),
      opener_(new FolderOpener(view, fileSystem)) {
    view.setContextMenuPolicy(Qt::CustomContextMenu);
    connect(&view, &QWidget::customContextMenuRequested, this, [this](const QPoint& point) {
        // Item views report the point in their viewport's coordinates, so the viewport maps it,
        // not the view, whose headers would shift it.
        RunGuarded(&view_, [&] { Show(point, view_.viewport()->mapToGlobal(point)); });
    });
}

QMenu* RealPlaceMenu::Show(const QPoint& point, const QPoint& globalPoint) {
    const QModelIndex index = view_.indexAt(point);
    if (!index.isValid()) {
        return nullptr;
    }
    std::optional<PlaceOnDisk> found = placeAt_(index);
    if (!found) {
        return nullptr;
    }
    auto* menu = new QMenu(&view_);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The place is a copy, so it stays right while a scan rebuilds the tables meanwhile.
    const PlaceOnDisk place = std::move(*found);
    FileSystem& fileSystem = fileSystem_;
    FolderOpener* opener = opener_;
    connect(menu->addAction(OpenFolderText), &QAction::triggered, menu,
            [opener, place, view = &view_] { RunGuarded(view, [&] { opener->Open(place); }); });
    // Bound to this object and not to the menu, which may be closed and deleted well before the
    // path is found.
    connect(menu->addAction(CopyPathText), &QAction::triggered, this, [this, place, &fileSystem] {
        RunGuarded(&view_, [&] {
            FindThenUse(
                place.folder.root, [place, &fileSystem] { return RealPath(fileSystem, place); },
                [](const std::string& path) {
                    QGuiApplication::clipboard()->setText(
                        QString::fromStdString(VisiblePath(path)));
                });
        });
    });
    for (const MoreEntries& more : more_) {
        more(*menu, index);
    }
    // popup() returns while the menu is still open, which is why the handlers above hold copies of
    // the place.
    menu->popup(globalPoint);
    return menu;
}

void RealPlaceMenu::FindThenUse(const std::string& drive,
                                std::function<std::optional<std::string>()> find,
                                std::function<void(const std::string& path)> use) {
    queries_.ask<std::optional<std::string>>(
        {"real path", drive}, std::move(find),
        [this, use = std::move(use)](std::optional<std::string> path, std::exception_ptr failure) {
            // Counted down before anything can throw, so a failed lookup or one without a path
            // leaves the count right too.
            --pending_;
            RunGuarded(&view_, [&] {
                if (failure) {
                    std::rethrow_exception(failure);
                }
                // Without a path nothing happens, and the clipboard keeps what it had.
                if (path) {
                    use(*path);
                }
            });
        });
    ++pending_;  // once the query is out
}

}  // namespace qelm
