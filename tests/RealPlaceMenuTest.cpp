// The menus of the folder tree and the file list that open a shown folder and copy a real path,
// on a drive of real folders.

#include "views/desktop/RealPlaceMenu.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QMenu>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <condition_variable>
#include <mutex>

#include "HostileNames.h"
#include "MainWindowFixture.h"
#include "ModalBoxCatcher.h"

namespace qelm {
namespace {

// Takes the URLs the program asks the desktop to open.
class DesktopOpener : public QObject {
    Q_OBJECT

  public slots:
    void open(const QUrl& url) { urls.push_back(url); }

  public:
    std::vector<QUrl> urls;
};

TEST(LocalFileUrl, KeepsEveryByteOfThePath) {
    EXPECT_EQ(LocalFileUrl("/home/u/Old Letters"),
              QUrl::fromLocalFile(QStringLiteral("/home/u/Old Letters")));
    EXPECT_EQ(LocalFileUrl("/tmp/caf\xE9").toEncoded(), QByteArray("file:///tmp/caf%E9"));
    EXPECT_EQ(LocalFileUrl("/tmp/50%#?").toEncoded(), QByteArray("file:///tmp/50%25%23%3F"));
}

class RealPlaces : public testing::MainWindowFixture {
  protected:
    void SetUp() override {
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &opener, "open");
        Folder("Docs/Old Letters");
        File("Docs/ReadMe.Txt", 10);
        File("Docs/README.txt", 20);
        File("Docs/Old Letters/Brief.odt", 30);
        Folder("Odd\nName");
        File("Odd\nName/x\x1b[2J.txt", 1);
        Folder("Mark <i>Up");
        Start();
        Click("BtnStart");
    }
    void TearDown() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }

    /// Right-clicks `index` of `view` and chooses `entry` of the menu that opens; false when
    /// no menu opens.
    bool Choose(QAbstractItemView* view, const QModelIndex& index, const QString& entry) {
        const QPoint point = view->visualRect(index).center();
        QContextMenuEvent click(QContextMenuEvent::Mouse, point,
                                view->viewport()->mapToGlobal(point));
        QApplication::sendEvent(view->viewport(), &click);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (menu == nullptr) {
            return false;
        }
        QStringList texts;
        for (QAction* action : menu->actions()) {
            texts << action->text();
            if (action->text() == entry) {
                action->trigger();
            }
        }
        menu->close();
        // The menu's own entries first; what changes the scan follows a separator.
        EXPECT_EQ(texts.mid(0, 2), (QStringList{QStringLiteral("フォルダーを開く"),
                                                QStringLiteral("パスをコピー")}));
        EXPECT_TRUE(texts.size() == 2 || texts[2].isEmpty()) << texts.join('|').toStdString();
        if (waitForTheAnswer) {
            const auto* realPlaces = view->findChild<RealPlaceMenu*>();
            EXPECT_TRUE(QTest::qWaitFor([&] { return realPlaces->pending() == 0; }));
        }
        return true;
    }

    QModelIndex SelectedNode() const {
        return form->form2()->TreeView1()->selectionModel()->selectedIndexes().value(0);
    }

    QString Local(const std::string& path) const { return QString::fromStdString(drive / path); }

    /// The folder a file URL of the program ends in "/", which the file manager shows.
    QUrl FolderUrl(const std::string& path) const { return QUrl::fromLocalFile(Local(path) + "/"); }

    /// Waits until the desktop was asked to open `count` URLs in all, the folder being checked
    /// on a thread of its own.
    bool OpenedUrls(std::size_t count) {
        return QTest::qWaitFor([&] { return opener.urls.size() >= count; }, 60000);
    }

    DesktopOpener opener;
    bool waitForTheAnswer = true;  // Choose returns once the chosen entry has acted
};

TEST_F(RealPlaces, OpensAndCopiesAFolderOfTheTreeAsItIsOnDisk) {
    Select("c:\\DOCS\\OLD LETTERS");
    QTreeView* tree = form->form2()->TreeView1();
    ASSERT_TRUE(Choose(tree, SelectedNode(), RealPlaceMenu::CopyPathText));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), Local("Docs/Old Letters"));
    ASSERT_TRUE(Choose(tree, SelectedNode(), RealPlaceMenu::OpenFolderText));
    ASSERT_TRUE(OpenedUrls(1));
    EXPECT_EQ(opener.urls, std::vector<QUrl>{FolderUrl("Docs/Old Letters")});

    ASSERT_TRUE(Choose(tree, form->form2()->TreeModel()->index(0, 0), RealPlaceMenu::CopyPathText));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromStdString(drive.path()));
}

TEST_F(RealPlaces, CopiesEachFilesOwnNameAndOpensItsFolder) {
    Select("c:\\DOCS");
    QTableView* grid = form->form3()->StringGrid1();
    QAbstractItemModel* rows = grid->model();
    ASSERT_EQ(rows->index(0, 0).data().toString(), QStringLiteral("README.TXT"));
    ASSERT_EQ(rows->index(1, 0).data().toString(), QStringLiteral("README.TXT"));
    QStringList copied;
    for (int row = 0; row < 2; ++row) {
        ASSERT_TRUE(Choose(grid, rows->index(row, 0), RealPlaceMenu::CopyPathText));
        copied << QGuiApplication::clipboard()->text();
    }
    copied.sort();
    EXPECT_EQ(copied, (QStringList{Local("Docs/README.txt"), Local("Docs/ReadMe.Txt")}));
    ASSERT_TRUE(Choose(grid, rows->index(1, 3), RealPlaceMenu::OpenFolderText));
    ASSERT_TRUE(OpenedUrls(1));
    EXPECT_EQ(opener.urls, std::vector<QUrl>{FolderUrl("Docs")});
    // The summary rows below the files have no place.
    EXPECT_FALSE(Choose(grid, rows->index(3, 0), RealPlaceMenu::CopyPathText));
}

TEST_F(RealPlaces, CopiesNothingForAFileThatIsGone) {
    Select("c:\\DOCS\\OLD LETTERS");
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    std::filesystem::remove(drive / "Docs/Old Letters/Brief.odt");
    QTableView* grid = form->form3()->StringGrid1();
    ASSERT_TRUE(Choose(grid, grid->model()->index(0, 0), RealPlaceMenu::CopyPathText));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
}

// A folder that something else took the place of after the scan is not handed to the desktop:
// the program's error box tells why. The menu of a file in it and of the folder's node alike.
TEST_F(RealPlaces, RefusesToOpenWhatTookTheScannedFoldersPlace) {
    Select("c:\\DOCS\\OLD LETTERS");
    QTreeView* tree = form->form2()->TreeView1();
    QTableView* grid = form->form3()->StringGrid1();
    const QModelIndex node = SelectedNode();
    const QModelIndex file = grid->model()->index(0, 0);
    const std::string old = drive / "Docs/Old Letters";
    std::filesystem::remove_all(old);
    std::filesystem::create_symlink("/etc", old);
    const QString message = QStringLiteral("フォルダー ") + QString::fromStdString(old) +
                            QStringLiteral(" はスキャンしたときのフォルダーではなくなりました");
    testing::ModalBoxCatcher boxes;
    ASSERT_TRUE(Choose(tree, node, RealPlaceMenu::OpenFolderText));
    ASSERT_TRUE(QTest::qWaitFor([&] { return boxes.boxes.size() == 1; }, 60000));
    ASSERT_TRUE(Choose(grid, file, RealPlaceMenu::OpenFolderText));
    ASSERT_TRUE(QTest::qWaitFor([&] { return boxes.boxes.size() == 2; }, 60000));
    for (const testing::CaughtBox& box : boxes.boxes) {
        EXPECT_EQ(box.title, QStringLiteral("Qelm"));
        EXPECT_EQ(box.text, message);
    }
    EXPECT_TRUE(opener.urls.empty());
}

// Where the desktop has no program to open folders with, the error box says so, the folder's
// name as it is, though it reads as markup.
TEST_F(RealPlaces, SaysSoWhenNoProgramOpensFolders) {
    // A handler that cannot take the URL: the desktop answers that nothing opened it, as it
    // does where no program is set to open folders.
    QObject noOpener;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &noOpener, "open");
    Select("c:\\MARK <I>UP");
    testing::ModalBoxCatcher boxes;
    ASSERT_TRUE(Choose(form->form2()->TreeView1(), SelectedNode(), RealPlaceMenu::OpenFolderText));
    ASSERT_TRUE(QTest::qWaitFor([&] { return boxes.boxes.size() == 1; }, 60000));
    EXPECT_EQ(boxes.boxes[0].title, QStringLiteral("Qelm"));
    EXPECT_EQ(boxes.boxes[0].text,
              QStringLiteral("フォルダー ") + Local("Mark <i>Up") +
                  QStringLiteral(" を開けません: フォルダーを開くプログラムが見つかりません"));
    EXPECT_TRUE(boxes.boxes[0].plainText);
}

// Folders of hostile names beside the fixture's, and a tag that spans two of them.
class HostileRealPlaces : public RealPlaces {
  protected:
    void SetUp() override {
        for (const testing::HostileName& name : testing::HostileNames) {
            Folder(name.onDisk);
        }
        Folder(testing::SpanningParent.onDisk + "/" + testing::SpanningChild.onDisk);
        RealPlaces::SetUp();
    }
};

// The error box names a folder as text that cannot deceive: never a heading, never a link
// that a click opens, never a tag swallowed, nor a name turned round or hidden.
TEST_F(HostileRealPlaces, TheErrorBoxShowsEachNameAsText) {
    QObject noOpener;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &noOpener, "open");
    std::vector<std::pair<std::string, std::string>> folders;  // the tree's path, the box's
    for (const testing::HostileName& name : testing::HostileNames) {
        folders.emplace_back("c:\\" + UpperCased(name.onDisk), name.inPath);
    }
    folders.emplace_back("c:\\" + UpperCased(testing::SpanningParent.onDisk) + "\\" +
                             UpperCased(testing::SpanningChild.onDisk),
                         testing::SpanningParent.inPath + "/" + testing::SpanningChild.inPath);
    testing::ModalBoxCatcher boxes;
    for (const auto& [tree, shown] : folders) {
        SCOPED_TRACE(shown);
        Select(tree);
        const std::size_t before = boxes.boxes.size();
        ASSERT_TRUE(
            Choose(form->form2()->TreeView1(), SelectedNode(), RealPlaceMenu::OpenFolderText));
        ASSERT_TRUE(QTest::qWaitFor([&] { return boxes.boxes.size() == before + 1; }, 60000));
        const testing::CaughtBox& box = boxes.boxes.back();
        EXPECT_EQ(box.text.toStdString(),
                  "フォルダー " + drive.path() + "/" + shown +
                      " を開けません: フォルダーを開くプログラムが見つかりません");
        EXPECT_TRUE(box.plainText);
        EXPECT_FALSE(box.opensLinks);
    }
}

// A name with a line feed or a terminal's escape in it is copied with visible escapes, so that
// a pasted path runs nothing; its folder is opened as it is.
TEST_F(RealPlaces, CopiesControlCharactersOfANameAsEscapes) {
    Select("c:\\ODD\nNAME");
    QTableView* grid = form->form3()->StringGrid1();
    ASSERT_TRUE(Choose(grid, grid->model()->index(0, 0), RealPlaceMenu::CopyPathText));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), Local("Odd\\nName/x\\x1B[2J.txt"));
    ASSERT_TRUE(Choose(form->form2()->TreeView1(), SelectedNode(), RealPlaceMenu::OpenFolderText));
    ASSERT_TRUE(OpenedUrls(1));
    EXPECT_EQ(opener.urls, std::vector<QUrl>{FolderUrl("Odd\nName")});
}

TEST_F(RealPlaces, TheWindowsGoOnWhileTheFolderIsReadAndTheEntryActsOnceItIs) {
    Select("c:\\DOCS\\OLD LETTERS");
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    // The folder's names are read only once the test lets them.
    std::mutex mutex;
    std::condition_variable opened;
    bool open = false;
    const std::string held = drive / "Docs/Old Letters";
    files.beforeOpen = [&](std::string_view location) {
        if (location == held) {
            std::unique_lock lock(mutex);
            opened.wait(lock, [&] { return open; });
        }
    };
    QTableView* grid = form->form3()->StringGrid1();
    waitForTheAnswer = false;
    ASSERT_TRUE(Choose(grid, grid->model()->index(0, 0), RealPlaceMenu::CopyPathText));
    bool fired = false;
    QTimer::singleShot(0, [&] { fired = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return fired; }));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before"));

    {
        const std::lock_guard lock(mutex);
        open = true;
    }
    opened.notify_all();
    const auto* realPlaces = grid->findChild<RealPlaceMenu*>();
    ASSERT_TRUE(QTest::qWaitFor([&] { return realPlaces->pending() == 0; }));
    files.beforeOpen = nullptr;
    EXPECT_EQ(QGuiApplication::clipboard()->text(), Local("Docs/Old Letters/Brief.odt"));
}

}  // namespace
}  // namespace qelm

#include "RealPlaceMenuTest.moc"
