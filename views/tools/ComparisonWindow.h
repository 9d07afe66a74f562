#pragma once

#include <QWidget>
#include <memory>

#include "views/models/ComparisonModel.h"

class QCheckBox;
class QLabel;
class QTreeView;

namespace qelm {

/// The window "スキャンの比較": what changed from a saved scan to the scan the windows show, as
/// a tree of changes, each folder's entries by the size of their change, largest first, with a
/// box that hides what did not change. Its header names the two scans and the choices they
/// differ in.
class ComparisonWindow : public QWidget {
    Q_OBJECT

  public:
    /// The hidden window of `owner`, with the outer rectangle `place`.
    ComparisonWindow(const QRect& place, QWidget* owner);

    /// Shows `shown`, the root opened.
    void Show(std::shared_ptr<const ShownComparison> shown);

    /// Lets go of the comparison shown, before the scan it compares changes; the window is
    /// hidden.
    void Drop();

    ComparisonModel& Model() { return model_; }
    QTreeView* Tree() const { return tree_; }
    QCheckBox* HideUnchangedBox() const { return hideUnchanged_; }
    QLabel* Header() const { return header_; }

  private:
    ComparisonModel model_;
    QLabel* header_;
    QCheckBox* hideUnchanged_;
    QTreeView* tree_;
};

}  // namespace qelm
