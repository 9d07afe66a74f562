#include "views/desktop/ScanActions.h"

#include <QAbstractItemView>
#include <QAction>
#include <QItemSelectionModel>
#include <QMenu>
#include <utility>

#include "views/desktop/GuardedHandler.h"
#include "views/desktop/RealPlaceMenu.h"

namespace qelm {

ScanActions::ScanActions(Offered offered, QObject* parent)
    : QObject(parent), offered_(std::move(offered)) {}

void ScanActions::Act(const Chosen& chosen,
                      const std::function<void(const ChosenItems&)>& act) const {
    if (!offered_()) {
        return;
    }
    const ChosenItems items = chosen();
    if (!items.empty()) {
        act(items);
    }
}

void ScanActions::Attach(QAbstractItemView& view, Chosen chosen, bool withRefresh,
                         RealPlaceMenu& menu) {
    std::vector<QAction*> actions;
    const auto add = [&](const QString& text, const QKeySequence& key,
                         std::function<void(const ChosenItems&)> act) {
        auto* action = new QAction(text, &view);
        action->setShortcut(key);
        action->setShortcutContext(Qt::WidgetShortcut);
        view.addAction(action);
        connect(action, &QAction::triggered, this, [this, &view, chosen, act = std::move(act)] {
            RunGuarded(&view, [&] { Act(chosen, act); });
        });
        actions.push_back(action);
    };
    add(TrashText, QKeySequence(Qt::Key_Delete),
        [this](const ChosenItems& items) { emit trashAsked(items); });
    add(DeleteText, QKeySequence(Qt::SHIFT | Qt::Key_Delete),
        [this](const ChosenItems& items) { emit deleteAsked(items); });
    if (withRefresh) {
        add(RefreshText, QKeySequence(Qt::Key_F5), [this](const ChosenItems& items) {
            if (!items.folders.empty()) {
                emit refreshAsked(items.folders.front());
            }
        });
        add(RefreshDriveText, QKeySequence(Qt::CTRL | Qt::Key_F5),
            [this](const ChosenItems&) { emit refreshDriveAsked(); });
    }
    menu.AddMoreEntries([this, &view, actions](QMenu& entries, const QModelIndex& index) {
        AddEntries(entries, view, index, actions);
    });
}

void ScanActions::AddEntries(QMenu& menu, QAbstractItemView& view, const QModelIndex& index,
                             const std::vector<QAction*>& actions) const {
    QItemSelectionModel* selection = view.selectionModel();
    if (index.isValid() && !selection->isSelected(index)) {
        selection->setCurrentIndex(index,
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    menu.addSeparator();
    const bool offered = offered_();
    for (QAction* action : actions) {
        QAction* entry = menu.addAction(action->text());
        entry->setShortcut(action->shortcut());
        entry->setEnabled(offered);
        connect(entry, &QAction::triggered, action, &QAction::trigger);
    }
}

}  // namespace qelm
