#pragma once

#include <QString>
#include <QWidget>
#include <cstddef>
#include <memory>
#include <optional>

#include "views/models/ComparisonModel.h"

class QCheckBox;
class QLabel;
class QTabWidget;
class QTableView;
class QTreeView;

namespace qelm {

class LargestChangesModel;
class TypeChangesModel;

/// The window "スキャンの比較": what changed from a saved scan to the scan the windows show. Its
/// header names the two scans and the choices they differ in; below it, pages: "変化", the
/// tree of changes with a box that hides what did not change; "最大の変化", the largest changes
/// among files and folders; "ファイルの種類", the change of each file type; and the pages added
/// to it. Each list is ordered by a click on a column's header. Choosing a file or a folder in
/// a page tells where it is in the scan now.
class ComparisonWindow : public QWidget {
    Q_OBJECT

  public:
    /// The hidden window of `owner`, with the outer rectangle `place`; large folders of the tree
    /// are ordered on `pool`.
    ComparisonWindow(const QRect& place, ListingPool& pool, QWidget* owner);

    /// Shows `shown`, the root opened.
    void Show(std::shared_ptr<const ShownComparison> shown);

    /// Lets go of the comparison shown, before the scan it compares changes; the window is
    /// hidden.
    void Drop();

    /// Adds `page` as a further page under `title`; the window owns it. A page that shows the
    /// comparison follows comparisonChanged().
    void AddPage(QWidget* page, const QString& title);

    /// The comparison shown; none before the first and after Drop().
    std::shared_ptr<const ShownComparison> Comparison() const { return shown_; }

    /// Tells where `entry` of the comparison shown is in the scan now, by entryChosen(): a
    /// folder, or a file and its folder; nothing for what the scan now does not have.
    void ChooseEntry(std::size_t entry);

    ComparisonModel& Model() { return model_; }
    LargestChangesModel& Largest() const { return *largest_; }
    TypeChangesModel& Types() const { return *types_; }
    QTabWidget* Pages() const { return pages_; }
    QTreeView* Tree() const { return tree_; }
    QTableView* LargestTable() const { return largestTable_; }
    QTableView* TypesTable() const { return typesTable_; }
    QCheckBox* HideUnchangedBox() const { return hideUnchanged_; }
    QLabel* Header() const { return header_; }

  signals:
    /// Another comparison is shown, or (none) the one shown is let go of: a page that holds it
    /// lets go of it too, as the tables it reads are about to change.
    void comparisonChanged(std::shared_ptr<const ShownComparison> shown);

    /// A file or folder of the scan now was chosen: the folder of folder record `folderRecord`,
    /// or its file of file record `fileRecord`.
    void entryChosen(std::size_t folderRecord, std::optional<std::size_t> fileRecord);

  private:
    void showComparison(std::shared_ptr<const ShownComparison> shown);

    ComparisonModel model_;
    std::shared_ptr<const ShownComparison> shown_;
    LargestChangesModel* largest_;
    TypeChangesModel* types_;
    QLabel* header_;
    QTabWidget* pages_;
    QCheckBox* hideUnchanged_;
    QTreeView* tree_;
    QTableView* largestTable_;
    QTableView* typesTable_;
};

}  // namespace qelm
