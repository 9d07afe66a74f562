#pragma once

#include <QObject>
#include <QString>
#include <cstddef>
#include <functional>
#include <vector>

class QAbstractItemView;
class QAction;
class QMenu;
class QModelIndex;

namespace qelm {

class RealPlaceMenu;

/// What the user chose to act on in a view: records of the scan shown.
struct ChosenItems {
    std::vector<std::size_t> folders;
    std::vector<std::size_t> files;

    bool empty() const { return folders.empty() && files.empty(); }
};

/// The actions that change the scan shown, on the views of its folders and files: ゴミ箱へ移動
/// (Delete), 完全に削除 (Shift+Delete) and, on the tree, 再読み込み of the selected folder (F5)
/// and of the whole drive (Ctrl+F5), as keys and as entries of the views' context menus. Each
/// view tells what is chosen in it; the actions only ask, by their signals, what the main window
/// then does, and only while acting on the scan is offered.
class ScanActions : public QObject {
    Q_OBJECT

  public:
    static inline const QString TrashText = QStringLiteral("ゴミ箱へ移動(&T)");
    static inline const QString DeleteText = QStringLiteral("完全に削除(&D)");
    static inline const QString RefreshText = QStringLiteral("再読み込み(&R)");
    static inline const QString RefreshDriveText = QStringLiteral("ドライブ全体を再読み込み(&A)");

    /// What is chosen in a view now.
    using Chosen = std::function<ChosenItems()>;
    /// Whether acting on the scan shown is offered now.
    using Offered = std::function<bool()>;

    explicit ScanActions(Offered offered, QObject* parent = nullptr);

    /// Gives `view` the keys, acting on what `chosen` tells, and its context menu `menu` their
    /// entries (the item under the pointer is chosen first where it is not chosen yet); with
    /// `withRefresh` the refresh keys too, which act on the first folder chosen.
    void Attach(QAbstractItemView& view, Chosen chosen, bool withRefresh, RealPlaceMenu& menu);

    /// Gives `widget` the keys of moving to the trash and deleting, acting on what `chosen`
    /// tells, and a context menu of their entries.
    void Attach(QWidget& widget, Chosen chosen);

  signals:
    void trashAsked(const ChosenItems& items);
    void deleteAsked(const ChosenItems& items);
    void refreshAsked(std::size_t folderRecord);
    void refreshDriveAsked();

  private:
    /// Runs `act` with what `chosen` tells, when acting is offered and something is chosen.
    void Act(const Chosen& chosen, const std::function<void(const ChosenItems&)>& act) const;

    /// Gives `widget` the keys, with the refresh keys `withRefresh`; returns them.
    std::vector<QAction*> AddKeys(QWidget& widget, const Chosen& chosen, bool withRefresh);

    /// Adds `actions`, the keys of a view, to `menu`, enabled while acting is offered.
    void AddEntries(QMenu& menu, const std::vector<QAction*>& actions) const;

    Offered offered_;
};

}  // namespace qelm
