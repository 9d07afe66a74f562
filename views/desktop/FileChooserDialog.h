#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/FileSystem.h"
#include "viewlogic/FileChoice.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QToolButton;

namespace qelm {

class DetachedQueries;
class FileNameIconProvider;

/// The dialog in which the user names a file to save or chooses one to open. It reads a
/// folder's names and the kinds its listing gives, and looks at no entry: a mount that does
/// not answer shows as a folder among the others. Every folder is read on a thread of its own
/// that nothing waits for, so a folder that never answers holds only that thread, neither the
/// window thread nor the dialog's close nor the program's end; whether a chosen file exists
/// comes from the listing read. The texts are the toolkit's own, in its Japanese translation.
class FileChooserDialog : public QDialog {
    Q_OBJECT

  public:
    /// A dialog over `parent` that reads folders through `files`, which must outlive every
    /// reading: one that never returns may still use it when the dialog is gone.
    FileChooserDialog(FileSystem& files, const FileNameIconProvider& icons,
                      QWidget* parent = nullptr, Qt::WindowFlags flags = {});
    ~FileChooserDialog() override;

    /// Saving or opening; gives the dialog that mode's title and button.
    void setMode(ChooserMode mode);
    ChooserMode mode() const { return mode_; }

    /// The suffix given to a name typed without a "." ("txt"); none when empty.
    void setDefaultSuffix(const QString& suffix) { defaultSuffix_ = suffix; }
    QString defaultSuffix() const { return defaultSuffix_; }

    /// The filters to choose from, such as "txt (*.txt)"; the first is chosen.
    void setNameFilters(const QStringList& filters);
    QStringList nameFilters() const { return nameFilters_; }

    /// Shows the folder `folder`, an absolute path, read when the dialog is next shown.
    void setDirectory(const QString& folder);
    /// The folder shown.
    QString directory() const;

    /// Offers `file` again: a path from the root shows its folder and puts its name in the
    /// name box; any other text goes into the box as it is.
    void selectFile(const QString& file);

    /// The file chosen once the dialog is accepted; before, the name in the box in the folder
    /// shown.
    QString selectedFile() const;

    /// Whether the folder shown has been read and is listed.
    bool listed() const { return listed_; }

    /// The names the list shows, in its order.
    QStringList shownNames() const;

  protected:
    /// Reads the folder shown afresh each time the dialog opens.
    void showEvent(QShowEvent* event) override;

  private:
    struct Reading;

    /// Reads the folder `chosen` (see ChosenFolder) on a thread of its own and shows it once
    /// it comes; then chooses `nameThen` in it when that is not empty. `entryMayBeFile`: the
    /// entry is a link or of unknown kind, chosen as a file when it is no folder.
    void read(const std::string& folder, const std::string& entry, bool followEntry,
              bool entryMayBeFile, const std::string& nameThen);
    void readingCame(const Reading& reading);
    /// The name box's text or the entry chosen in the list, as typed in the folder shown.
    void chooseTyped(const QString& text);
    /// Chooses `name` in the folder shown, whose listing has come.
    void chooseHere(const std::string& name);
    /// The file `name` of the folder `folder` is chosen; an existing one is saved to only when
    /// the user agrees to replace it.
    void chooseFile(const std::string& folder, const std::string& name, bool exists);
    void showListing();
    void entryClicked(QListWidgetItem* item);
    void entryDoubleClicked(QListWidgetItem* item);
    void acceptPressed();
    void showStatus(const QString& text);

    FileSystem& files_;
    const FileNameIconProvider& icons_;
    DetachedQueries* queries_ = nullptr;
    ChooserMode mode_ = ChooserMode::Save;
    QString defaultSuffix_;
    QStringList nameFilters_;
    std::string folder_ = "/";           // the folder shown
    std::vector<ChooserEntry> listing_;  // its entries, once listed
    std::vector<ChooserEntry> shown_;    // those the list shows, in its order
    bool listed_ = false;
    std::uint64_t readings_ = 0;  // the number of the latest reading asked for
    QString chosen_;

    QLabel* folderLabel_ = nullptr;
    QLineEdit* folderText_ = nullptr;
    QToolButton* upButton_ = nullptr;
    QListWidget* list_ = nullptr;
    QLabel* status_ = nullptr;
    QLabel* nameLabel_ = nullptr;
    QLineEdit* nameEdit_ = nullptr;
    QLabel* filterLabel_ = nullptr;
    QComboBox* filterBox_ = nullptr;
    QPushButton* acceptButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
};

}  // namespace qelm
