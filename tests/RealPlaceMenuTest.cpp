// The menus of the folder tree and the file list that open a shown folder and copy a real path,
// on a drive of real folders.

#include "views/RealPlaceMenu.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QMenu>
#include <QTableView>

#include "MainWindowFixture.h"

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
        EXPECT_EQ(texts, (QStringList{QStringLiteral("フォルダーを開く"),
                                      QStringLiteral("パスをコピー")}));
        return true;
    }

    QModelIndex SelectedNode() const {
        return form->form2()->TreeView1()->selectionModel()->selectedIndexes().value(0);
    }

    QString Local(const std::string& path) const { return QString::fromStdString(drive / path); }

    DesktopOpener opener;
};

TEST_F(RealPlaces, OpensAndCopiesAFolderOfTheTreeAsItIsOnDisk) {
    Select("c:\\DOCS\\OLD LETTERS");
    QTreeView* tree = form->form2()->TreeView1();
    ASSERT_TRUE(Choose(tree, SelectedNode(), RealPlaceMenu::CopyPathText));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), Local("Docs/Old Letters"));
    ASSERT_TRUE(Choose(tree, SelectedNode(), RealPlaceMenu::OpenFolderText));
    EXPECT_EQ(opener.urls, std::vector<QUrl>{QUrl::fromLocalFile(Local("Docs/Old Letters"))});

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
    EXPECT_EQ(opener.urls, std::vector<QUrl>{QUrl::fromLocalFile(Local("Docs"))});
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

}  // namespace
}  // namespace qelm

#include "RealPlaceMenuTest.moc"
