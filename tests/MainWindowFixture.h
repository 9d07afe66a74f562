#pragma once

// The main window on a drive whose root is a temporary folder tree, for the tests of the
// display and save commands.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QItemSelectionModel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "FakeMachine.h"
#include "HookedFileSystem.h"
#include "TempFolder.h"
#include "app/ExclusionDialog.h"
#include "app/HistoryPicker.h"
#include "app/TForm1.h"
#include "platform/DriveText.h"
#include "platform/Failure.h"
#include "platform/LinuxTrash.h"
#include "views/desktop/FileChooserDialog.h"
#include "views/models/FileListModel.h"
#include "views/models/FolderTreeModel.h"
#include "views/windows/TForm2.h"
#include "views/windows/TForm3.h"

namespace qelm::testing {

/// The real folder listing with its hook, counting the folders it lists; it can be told to fail.
class CountingFileSystem : public HookedFileSystem {
  public:
    std::unique_ptr<OpenFolder> openFolder(const FolderPlace& place) override {
        ++listed;
        if (failure != nullptr) {
            throw Failure(failure);
        }
        return HookedFileSystem::openFolder(place);
    }
    std::atomic<int> listed = 0;
    const char* failure = nullptr;  // set while no command runs
};

/// The settings of a trash whose home trash is `homeTrash`, for a test's own folder.
inline TrashSettings TrashIn(const std::string& homeTrash) {
    TrashSettings settings = TrashSettingsOfThisProcess();
    settings.homeTrash = homeTrash;
    settings.homeDevice.reset();
    return settings;
}

/// Calls `action` from inside the message pauses of the command that runs next, each time
/// the pause lets messages through, until `action` returns true.
class DuringPauses {
  public:
    explicit DuringPauses(std::function<bool()> action) : action_(std::move(action)) {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (action_()) {
                timer_.stop();
            }
        });
        timer_.start(0);
    }

  private:
    std::function<bool()> action_;
    QTimer timer_;
};

class MainWindowFixture : public ::testing::Test {
  protected:
    MainWindowFixture() {
        drives.drives = {{'c', DriveItemText('c', drive.path()), drive.path()},
                         {'d', DriveItemText('d', other.path()), other.path()}};
        drives.totals = {{3, 10000000000}, {4, 10000000000}};
        drives.frees = {{3, 4000000000}, {4, 4000000000}};
    }

    void Start() {
        TForm1Services services{drives,
                                memory,
                                files,
                                {1024, 768},
                                "/opt/qelm/qelm",
                                drive.path(),
                                [this](FileChooserDialog& dialog) {
                                    ++dialogsShown;
                                    if (inspectDialog) {
                                        inspectDialog(dialog);
                                    }
                                    return QString::fromStdString(saveAs);
                                }};
        services.deletedOpen = deletedOpen;
        services.trash = trash;
        services.listingThreads = listingThreads;
        services.dataHome = dataHome;
        services.chooseHistoryScan = [this](HistoryPicker& picker) {
            pickerEntries.clear();
            for (int row = 0; row < picker.List()->count(); ++row) {
                pickerEntries.push_back(picker.List()->item(row)->text().toStdString());
            }
            if (pickerRow < 0) {
                return std::optional<std::string>();
            }
            picker.List()->setCurrentRow(pickerRow);
            return std::optional(picker.Chosen());
        };
        services.chooseExclusions = [this](ExclusionDialog& dialog) {
            exclusionsShown = dialog.Lines()->toPlainText().toStdString();
            if (!exclusionsTyped) {
                dialog.Lines()->setPlainText(QStringLiteral("typed, then cancelled"));
                return false;
            }
            dialog.Lines()->setPlainText(QString::fromStdString(*exclusionsTyped));
            return true;
        };
        form = std::make_unique<TForm1>(services);
        form->show();
        AwaitDrive();
    }

    /// Waits until the drive panel shows the selected drive's answer.
    void AwaitDrive() const {
        ASSERT_TRUE(QTest::qWaitFor([this] { return !form->driveAnswerPending(); }, 60000));
    }

    template <typename Control>
    Control* Find(const char* name) const {
        auto* control = form->findChild<Control*>(QString::fromLatin1(name));
        EXPECT_NE(control, nullptr) << name;
        return control;
    }

    /// Clicks the button `name`, once the drive panel shows its drive; when that starts a
    /// command, waits until the command ends.
    void Click(const char* name) const {
        AwaitDrive();
        const bool wasRunning = form->commands().Running();
        Find<QPushButton>(name)->click();
        if (!wasRunning) {
            WaitForTheCommand();
        }
    }

    void WaitForTheCommand() const {
        ASSERT_TRUE(QTest::qWaitFor([this] { return !form->commands().Running(); }, 60000));
    }

    /// Puts `path` under `drive` as a folder, or as a file of `size` bytes last written at
    /// `year`-02-03 04:05 local time.
    void Folder(const std::string& path) const {
        std::filesystem::create_directories(drive / path);
    }
    void File(const std::string& path, std::size_t size, int year = 2001) const {
        PutFile(drive / path, std::string(size, 'x'));
        ASSERT_TRUE(SetLastWrite(drive / path, LocalMoment(year, 2, 3, 4, 5))) << path;
    }

    /// Puts a drive of every kind of name a saved scan must keep under `drive`: names that are
    /// not UTF-8 or hold what JSON escapes, a read-only file, a few levels and a dot folder two
    /// deep.
    void MixedDrive() const {
        File("AUTOEXEC.BAT", 512, 1997);
        Folder("WINDOWS/SYSTEM");
        File("WINDOWS/win.ini", 1000, 1999);
        File("WINDOWS/SYSTEM/\xff\xfe odd \"name\"", 69886, 1996);
        Folder("DOS");
        File("DOS/EDIT.COM", 69886, 1996);
        ::chmod((drive / "DOS/EDIT.COM").c_str(), 0444);
        Folder(".cache/deeper");
        File(".cache/deeper/x", 3, 2001);
    }

    /// The tree's node texts, depth first, each indented by two spaces per level.
    std::string TreeText() const {
        const QAbstractItemModel* model = form->form2()->TreeView1()->model();
        std::string text;
        const std::function<void(const QModelIndex&, int)> walk = [&](const QModelIndex& parent,
                                                                      int depth) {
            for (int row = 0; row < model->rowCount(parent); ++row) {
                const QModelIndex node = model->index(row, 0, parent);
                text +=
                    std::string(2 * depth, ' ') + model->data(node).toString().toStdString() + "\n";
                walk(node, depth + 1);
            }
        };
        walk({}, 0);
        return text;
    }

    /// Selects the node of the folder whose `Path` is `path`.
    void Select(const std::string& path) const {
        const auto* model = form->form2()->TreeModel();
        const std::function<QModelIndex(const QModelIndex&)> find =
            [&](const QModelIndex& parent) -> QModelIndex {
            for (int row = 0; row < model->rowCount(parent); ++row) {
                const QModelIndex node = model->index(row, 0, parent);
                const auto record = static_cast<std::size_t>(model->recordOf(node));
                if (form->state().Result.FolderTable.path(record) == path) {
                    return node;
                }
                if (const QModelIndex below = find(node); below.isValid()) {
                    return below;
                }
            }
            return {};
        };
        const QModelIndex node = find({});
        ASSERT_TRUE(node.isValid()) << path;
        form->form2()->TreeView1()->selectionModel()->setCurrentIndex(
            node, QItemSelectionModel::ClearAndSelect);
    }

    /// The record number of the selected node, -1 when none is selected.
    int SelectedRecord() const {
        const QModelIndexList selected =
            form->form2()->TreeView1()->selectionModel()->selectedIndexes();
        return selected.isEmpty() ? -1 : form->form2()->TreeModel()->recordOf(selected.first());
    }

    /// The file grid's rows below the header, each as its four cells joined by "|".
    std::vector<std::string> GridRows() const {
        const FileListModel* grid = form->form3()->GridCells();
        std::vector<std::string> rows;
        for (int row = 1; row < grid->gridRowCount(); ++row) {
            std::string text;
            for (int column = 0; column < FileListModel::Columns; ++column) {
                text += (column > 0 ? "|" : "") + grid->cell(column, row).toStdString();
            }
            rows.push_back(text);
        }
        return rows;
    }

    TempFolder drive;
    TempFolder other;
    FakeDrives drives;
    FakeMemory memory;
    std::shared_ptr<FakeDeletedOpenFiles> deletedOpen = std::make_shared<FakeDeletedOpenFiles>();
    // The user's trash: the home trash in a folder of the test's, never the user's own.
    TempFolder home;
    std::shared_ptr<const Trash> trash = std::make_shared<LinuxTrash>(TrashIn(home / "Trash"));
    CountingFileSystem files;
    unsigned listingThreads = ListingPool::DefaultThreads();  // read by Start()
    std::string saveAs;  // what the save dialog answers; empty: cancelled
    int dialogsShown = 0;
    std::function<void(FileChooserDialog&)> inspectDialog;
    std::string dataHome;  // read by Start(): no histories of scans unless a test gives one
    // The entries the last picker of a history's scans offered, and the row chosen there
    // (less than 0: cancelled).
    std::vector<std::string> pickerEntries;
    int pickerRow = -1;
    // The lines the last dialog of the patterns of what to leave out showed, and those typed
    // there before OK (none: cancelled).
    std::string exclusionsShown;
    std::optional<std::string> exclusionsTyped;
    std::unique_ptr<TForm1> form;
};

}  // namespace qelm::testing
