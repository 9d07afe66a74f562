/*
 * Turns keys and menu entries on several views into signals that carry the chosen items. AddKeys
 * makes one action for each key on a widget, and menu entries only trigger those actions, so both
 * ways pass through Act. Act asks offered_ and the view's own `chosen` at the moment of
 * triggering, so nothing about the selection is stored here.
 */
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
    // The key actions are never disabled, so a key pressed while acting is not offered is stopped
    // here.
    if (!offered_()) {
        return;
    }
    const ChosenItems items = chosen();
    if (!items.empty()) {
        act(items);
    }
}

std::vector<QAction*> ScanActions::AddKeys(QWidget& widget, const Chosen& chosen,
                                           bool withRefresh) {
    std::vector<QAction*> actions;
    const auto add = [&](const QString& text, const QKeySequence& key,
                         std::function<void(const ChosenItems&)> act) {
        auto* action = new QAction(text, &widget);
        action->setShortcut(key);
        // The key works only while this widget itself has the focus. With a wider context, the
        // same key on two views of one window would be ambiguous and trigger neither.
        action->setShortcutContext(Qt::WidgetShortcut);
        widget.addAction(action);
        connect(action, &QAction::triggered, this, [this, &widget, chosen, act = std::move(act)] {
            RunGuarded(&widget, [&] { Act(chosen, act); });
        });
        actions.push_back(action);
    };
    add(TrashText, QKeySequence(Qt::Key_Delete),
        [this](const ChosenItems& items) { emit trashAsked(items); });
    add(DeleteText, QKeySequence(Qt::SHIFT | Qt::Key_Delete),
        [this](const ChosenItems& items) { emit deleteAsked(items); });
    if (withRefresh) {
        add(RefreshText, QKeySequence(Qt::Key_F5), [this](const ChosenItems& items) {
            // A choice of files alone asks for no refresh. Of several folders only the first is
            // passed on.
            if (!items.folders.empty()) {
                emit refreshAsked(items.folders.front());
            }
        });
        // The items are not used, but Act still runs this only when something is chosen.
        add(RefreshDriveText, QKeySequence(Qt::CTRL | Qt::Key_F5),
            [this](const ChosenItems&) { emit refreshDriveAsked(); });
    }
    return actions;
}

void ScanActions::Attach(QAbstractItemView& view, Chosen chosen, bool withRefresh,
                         RealPlaceMenu& menu) {
    const std::vector<QAction*> actions = AddKeys(view, chosen, withRefresh);
    menu.AddMoreEntries([this, &view, actions](QMenu& entries, const QModelIndex& index) {
        QItemSelectionModel* selection = view.selectionModel();
        // An item outside the selection replaces it, while one inside keeps it: with three rows
        // selected, opening the menu on one of them still acts on all three. This must come before
        // an entry is triggered, since `chosen` is read then.
        if (index.isValid() && !selection->isSelected(index)) {
            selection->setCurrentIndex(
                index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        }
        entries.addSeparator();
        AddEntries(entries, actions);
    });
}

void ScanActions::Attach(QWidget& widget, Chosen chosen) {
    const std::vector<QAction*> actions = AddKeys(widget, chosen, false);
    widget.setContextMenuPolicy(Qt::CustomContextMenu);
    connect(&widget, &QWidget::customContextMenuRequested, this,
            [this, &widget, actions](const QPoint& point) {
                auto* menu = new QMenu(&widget);
                menu->setAttribute(Qt::WA_DeleteOnClose);
                AddEntries(*menu, actions);
                menu->popup(widget.mapToGlobal(point));
            });
}

void ScanActions::AddEntries(QMenu& menu, const std::vector<QAction*>& actions) const {
    // Asked once as the menu is built; Act asks again when an entry is triggered, in case that
    // changed while the menu was open.
    const bool offered = offered_();
    for (QAction* action : actions) {
        QAction* entry = menu.addAction(action->text());
        entry->setShortcut(action->shortcut());
        entry->setEnabled(offered);
        // Forwarding to the key's action gives the entry the same guard and checks. The entry is
        // an action of its own, so disabling it leaves the key's action as it was.
        connect(entry, &QAction::triggered, action, &QAction::trigger);
    }
}

}  // namespace qelm
