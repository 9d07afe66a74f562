#include "views/desktop/FileChooserDialog.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Gate.h"
#include "HookedFileSystem.h"
#include "ModalBoxCatcher.h"
#include "StalledMount.h"
#include "TempFolder.h"
#include "app/QtJapanese.h"
#include "views/desktop/FileNameIconProvider.h"

namespace qelm {
namespace {

using testing::HookedFileSystem;
using testing::TempFolder;

using Hold = testing::Gate;

// The text of a message box's standard button, in the toolkit's language.
QString ButtonText(QMessageBox::StandardButton button) {
    QMessageBox box;
    return box.addButton(button)->text();
}

QString DialogText(const char* text) {
    return QCoreApplication::translate("QFileDialog", text);
}

class FileChooser : public ::testing::Test {
  protected:
    FileChooser() { InstallQtJapanese(*qApp); }

    ~FileChooser() override {
        dialog.reset();
        // The readings still running use the file system; none holds it now.
        EXPECT_TRUE(QTest::qWaitFor([this] { return files.opening == 0; }, 60000));
    }

    /// Opens the dialog in `mode` on `start` (the test's folder unless told), with the filters
    /// and suffix of the listing's dialog unless told, and waits for the folder's listing.
    void OpenDialog(ChooserMode mode, const QStringList& filters = {QStringLiteral("txt (*.txt)")},
                    const QString& suffix = QStringLiteral("txt"), const std::string& start = {}) {
        dialog = std::make_unique<FileChooserDialog>(files, icons);
        dialog->setMode(mode);
        dialog->setNameFilters(filters);
        dialog->setDefaultSuffix(suffix);
        dialog->setDirectory(QString::fromStdString(start.empty() ? folder.path() : start));
        dialog->open();
        AwaitListing();
    }

    void AwaitListing() const {
        ASSERT_TRUE(QTest::qWaitFor([this] { return dialog->listed() && !Reading(); }, 60000));
    }

    bool Reading() const { return Status().startsWith(QStringLiteral("読み込んでいます")); }

    QString Status() const {
        const auto* status = dialog->findChild<QLabel*>(QStringLiteral("status"));
        return status->isVisible() ? status->text() : QString();
    }

    QLineEdit* NameBox() const { return dialog->findChild<QLineEdit*>(QStringLiteral("fileName")); }

    QPushButton* AcceptButton() const {
        for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
            if (button->isDefault()) {
                return button;
            }
        }
        return nullptr;
    }

    /// Types `text` into the name box and presses Enter, which presses the accept button.
    void Type(const QString& text) const {
        NameBox()->setText(text);
        QTest::keyClick(NameBox(), Qt::Key_Return);
    }

    std::string Path(const std::string& relative) const { return folder / relative; }

    TempFolder folder;
    HookedFileSystem files;
    const FileNameIconProvider icons;
    std::unique_ptr<FileChooserDialog> dialog;
};

TEST_F(FileChooser, ListsFoldersFirstThenTheFilesOfTheChosenFilterByNameAndKindAlone) {
    std::filesystem::create_directory(Path("sub"));
    std::filesystem::create_directory(Path(".dot"));
    for (const char* name : {"b.json", "a.json.zst", "c.txt", ".hidden.json"}) {
        testing::PutFile(Path(name), "{}");
    }
    // A look into a FIFO without a writer would wait for ever.
    ASSERT_EQ(::mkfifo(Path("pipe.json").c_str(), 0600), 0);
    std::filesystem::create_symlink(Path("sub"), Path("to sub"));
    OpenDialog(
        ChooserMode::Open,
        {QStringLiteral("スキャン (*.json *.json.zst)"), QStringLiteral("すべてのファイル (*)")},
        {});
    EXPECT_EQ(dialog->shownNames(),
              (QStringList{"sub", "a.json.zst", "b.json", "pipe.json", "to sub"}));
    auto* list = dialog->findChild<QListWidget*>();
    EXPECT_EQ(list->item(0)->icon().cacheKey(),
              icons.icon(FileNameIconProvider::Folder).cacheKey());
    EXPECT_EQ(list->item(1)->icon().cacheKey(), icons.icon(FileNameIconProvider::File).cacheKey());
    EXPECT_EQ(list->item(4)->icon().cacheKey(), icons.linkIcon().cacheKey());
    dialog->findChild<QComboBox*>()->setCurrentIndex(1);
    EXPECT_EQ(dialog->shownNames(),
              (QStringList{"sub", "a.json.zst", "b.json", "c.txt", "pipe.json", "to sub"}));

    // A click on a file names it; a double click on a folder or a link to one goes into it.
    list->setCurrentRow(2);
    EXPECT_EQ(NameBox()->text(), QStringLiteral("b.json"));
    QListWidgetItem* link = list->item(5);
    emit list->itemDoubleClicked(link);
    AwaitListing();
    EXPECT_EQ(dialog->directory(), QString::fromStdString(Path("to sub")));
    EXPECT_TRUE(dialog->isVisible());

    // Up, and Enter on a folder of the list goes into it.
    dialog->findChild<QToolButton*>(QStringLiteral("upButton"))->click();
    AwaitListing();
    EXPECT_EQ(dialog->directory(), QString::fromStdString(folder.path()));
    list->setFocus();
    list->setCurrentRow(0);
    QTest::keyClick(list, Qt::Key_Return);
    AwaitListing();
    EXPECT_EQ(dialog->directory(), QString::fromStdString(Path("sub")));
    EXPECT_TRUE(dialog->isVisible());
}

TEST_F(FileChooser, ATypedTextGoesToItsFolderOrChoosesItsFileAskingBeforeReplacingOne) {
    std::filesystem::create_directory(Path("sub"));
    testing::PutFile(Path("old.txt"), "old");
    testing::PutFile(Path("sub/inner.txt"), "inner");
    testing::PutFile(Path("scan.json"), "{}");
    const QString yes = ButtonText(QMessageBox::Yes);
    const QString no = ButtonText(QMessageBox::No);
    const QString replace = DialogText("%1 already exists.\nDo you want to replace it?");
    const QString missing =
        DialogText("%1\nFile not found.\nPlease verify the correct file name was given.");
    struct Case {
        ChooserMode mode;
        std::string typed;
        std::vector<QString> presses;  // in the boxes that open, in turn
        std::vector<QString> boxes;    // what they say
        const char* chosen;            // the file chosen; none: the dialog stays
        const char* shown;             // the folder shown then
    };
    constexpr ChooserMode Save = ChooserMode::Save;
    constexpr ChooserMode Load = ChooserMode::Open;
    const Case cases[] = {
        {Save, "new", {}, {}, "new.txt", ""},
        {Save, "new.csv", {}, {}, "new.csv", ""},
        {Save, "old", {no}, {replace.arg("old.txt")}, nullptr, ""},
        {Save, "old", {yes}, {replace.arg("old.txt")}, "old.txt", ""},
        {Save, "sub", {}, {}, nullptr, "sub"},
        {Save, "sub/", {}, {}, nullptr, "sub"},
        {Save, "sub/inner", {yes}, {replace.arg("inner.txt")}, "sub/inner.txt", "sub"},
        {Save, Path("sub/fresh"), {}, {}, "sub/fresh.txt", "sub"},
        {Save, "sub/../other", {}, {}, "other.txt", ""},
        {Load, "scan.json", {}, {}, "scan.json", ""},
        {Load, "gone.json", {}, {missing.arg("gone.json")}, nullptr, ""},
        {Load, "sub/inner.txt", {}, {}, "sub/inner.txt", "sub"},
    };
    for (const Case& c : cases) {
        const std::string what = c.typed + (c.mode == Save ? " saved" : " opened");
        OpenDialog(c.mode);
        testing::ModalBoxCatcher catcher;
        catcher.presses = c.presses;
        Type(QString::fromStdString(c.typed));
        const QString chosen = c.chosen != nullptr ? QString::fromStdString(Path(c.chosen)) : "";
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return catcher.boxes.size() == c.boxes.size() &&
                       (c.chosen != nullptr ? !dialog->isVisible() : !Reading());
            },
            60000))
            << what;
        std::vector<QString> said;
        for (const testing::CaughtBox& box : catcher.boxes) {
            said.push_back(box.text);
            EXPECT_TRUE(box.plainText) << what;
            EXPECT_EQ(box.title, dialog->windowTitle()) << what;
        }
        EXPECT_EQ(said, c.boxes) << what;
        EXPECT_EQ(dialog->result() == QDialog::Accepted, c.chosen != nullptr) << what;
        EXPECT_EQ(dialog->isVisible(), c.chosen == nullptr) << what;
        if (c.chosen != nullptr) {
            EXPECT_EQ(dialog->selectedFile(), chosen) << what;
        }
        EXPECT_EQ(dialog->directory(),
                  QString::fromStdString(*c.shown ? Path(c.shown) : folder.path()))
            << what;
    }
}

TEST_F(FileChooser, OffersTheNameChosenLastInItsFolder) {
    std::filesystem::create_directory(Path("sub"));
    OpenDialog(ChooserMode::Save);
    dialog->selectFile(QString::fromStdString(Path("sub/list.txt")));
    EXPECT_EQ(dialog->directory(), QString::fromStdString(Path("sub")));
    EXPECT_EQ(NameBox()->text(), QStringLiteral("list.txt"));
    EXPECT_EQ(dialog->selectedFile(), QString::fromStdString(Path("sub/list.txt")));
    dialog->selectFile(QStringLiteral("plain.txt"));
    EXPECT_EQ(dialog->selectedFile(), QString::fromStdString(Path("sub/plain.txt")));
    // Shown again, the folder is read afresh.
    dialog->hide();
    testing::PutFile(Path("sub/later.txt"), "");
    dialog->open();
    AwaitListing();
    EXPECT_EQ(dialog->shownNames(), QStringList{"later.txt"});
}

// A folder whose entries' kinds its listing does not tell, and a link, as some file systems
// give them: each shown without a look at it, and chosen as a file once it turns out to be one.
class KindsOnly : public FileSystem {
  public:
    std::unique_ptr<OpenFolder> openFolder(const FolderPlace&) override { return nullptr; }
    ListingOutcome listKinds(const ChosenFolder& chosen, const KindVisitor& visit) override {
        asked.emplace_back(chosen.entry, chosen.followEntry);
        if (chosen.entry.empty()) {
            visit("mystery", EntryKind::Unknown);
            visit("folder?", EntryKind::Unknown);
            return {};
        }
        return chosen.entry == "mystery" ? ListingOutcome{ListingFault::CannotOpen, ENOTDIR}
                                         : ListingOutcome{};
    }
    std::vector<std::pair<std::string, bool>> asked;  // entries and whether followed
};

TEST_F(FileChooser, AnEntryOfUnknownKindIsAPlainEntryUntilChosen) {
    KindsOnly kinds;
    dialog = std::make_unique<FileChooserDialog>(kinds, icons);
    dialog->setNameFilters({QStringLiteral("txt (*.txt)")});
    dialog->setDirectory(QStringLiteral("/somewhere"));
    dialog->open();
    AwaitListing();
    EXPECT_EQ(dialog->shownNames(), (QStringList{"folder?", "mystery"}));
    auto* list = dialog->findChild<QListWidget*>();
    EXPECT_EQ(list->item(0)->icon().cacheKey(), icons.icon(FileNameIconProvider::File).cacheKey());

    emit list->itemDoubleClicked(list->item(0));
    AwaitListing();
    EXPECT_EQ(dialog->directory(), QStringLiteral("/somewhere/folder?"));

    dialog->setDirectory(QStringLiteral("/somewhere"));
    dialog->hide();
    dialog->open();
    AwaitListing();
    testing::ModalBoxCatcher catcher;
    catcher.presses = {ButtonText(QMessageBox::Yes)};
    Type(QStringLiteral("mystery"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->isVisible(); }, 60000));
    ASSERT_EQ(catcher.boxes.size(), 1U);  // it exists: replace it?
    EXPECT_EQ(dialog->selectedFile(), QStringLiteral("/somewhere/mystery"));
    const std::vector<std::pair<std::string, bool>> asked = {
        {"", false}, {"folder?", true}, {"", false}, {"mystery", true}};
    EXPECT_EQ(kinds.asked, asked);
    dialog.reset();  // before the file system it reads
}

// What holds a folder's reading for as long as the test wants: a file system that never
// answers mounted there, or the listing's hook.
enum class Stall { Mount, Hook };

class StalledFolder : public FileChooser, public ::testing::WithParamInterface<Stall> {};

INSTANTIATE_TEST_SUITE_P(FileChooser, StalledFolder, ::testing::Values(Stall::Mount, Stall::Hook),
                         [](const auto& info) {
                             return std::string(info.param == Stall::Mount ? "Mount" : "Hook");
                         });

TEST_P(StalledFolder, ListsTheOtherNamesAndHoldsNeitherTheWindowNorTheClose) {
    std::filesystem::create_directory(Path("stalled"));
    std::filesystem::create_directory(Path("sub"));
    testing::PutFile(Path("other.txt"), "");
    testing::PutFile(Path("sub/inner.txt"), "");
    const std::string stalledPath = Path("stalled");
    std::unique_ptr<testing::StalledMount> mount;
    const auto hold = std::make_shared<Hold>();
    if (GetParam() == Stall::Mount) {
        mount = std::make_unique<testing::StalledMount>(stalledPath);
        if (!mount->mounted()) {
            GTEST_SKIP() << mount->why();
        }
    } else {
        files.beforeOpen = [hold, stalledPath](std::string_view path) {
            if (path == stalledPath) {
                hold->wait();
            }
        };
    }
    OpenDialog(ChooserMode::Save);
    EXPECT_EQ(dialog->shownNames(), (QStringList{"stalled", "sub", "other.txt"}));

    // Typing its path and Enter give the window thread back at once, reading it meanwhile.
    Type(QString::fromStdString(stalledPath) + QStringLiteral("/list"));
    EXPECT_TRUE(Reading());
    bool fired = false;
    QTimer::singleShot(0, [&] { fired = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return fired; }));
    EXPECT_TRUE(Reading());
    EXPECT_EQ(dialog->directory(), QString::fromStdString(folder.path()));
    EXPECT_TRUE(dialog->isVisible());

    // The user goes elsewhere: another folder is read while that one still does not answer.
    Type(QStringLiteral("sub"));
    AwaitListing();
    EXPECT_EQ(dialog->shownNames(), QStringList{"inner.txt"});
    // Going into it again waits for the reading that holds it, in no thread of its own.
    Type(QString::fromStdString(stalledPath + "/"));
    EXPECT_TRUE(Reading());
    EXPECT_EQ(files.opening, 1);

    // Closed and gone at once, its reading still held.
    dialog->reject();
    EXPECT_FALSE(dialog->isVisible());
    dialog.reset();
    EXPECT_GE(files.opening, 1);
    if (mount) {
        mount->giveUp();
    }
    hold->open();
}

}  // namespace
}  // namespace qelm
