/*
 * Works the name search window as a user does: it sets the mode, the kinds and the text, waits
 * until the tool is idle, then reads the table's rows and the line of counts. The wait is needed
 * because a text is taken up only after a pause in typing and its search runs on the pool. The
 * fixture's scan state is shared with the tool, so each new scan is framed by ScanStarting before
 * the tables change and ScanShown once the totals are rolled up. Expected findings come from
 * walking the same tables.
 */
#include "views/tools/NameSearchTool.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

#include "Gate.h"
#include "HostileNames.h"
#include "engine/FolderTreeSink.h"
#include "engine/TextFormat.h"
#include "engine/TotalsRollup.h"
#include "engine/TreeScan.h"
#include "listing/FilePairs.h"
#include "testsupport/MemoryFileSystem.h"
#include "viewlogic/SpaceTotals.h"
#include "views/models/FoundNamesModel.h"
#include "views/tools/NameSearchWindow.h"

namespace qelm {
namespace {

// In milliseconds. A wait ends as soon as its condition holds, so the long limit costs time only
// when a test fails.
constexpr int Patience = 60000;

// A scanned and rolled-up drive of names of every kind: upper and lower case, Japanese, a
// name that is not UTF-8, letters beyond ASCII, brackets and a hidden file; searched on a pool
// of one thread, which a test can hold.
class NameSearchToolTest : public ::testing::Test {
  protected:
    NameSearchToolTest() {
        drive.addFile("/", "readme.txt", 10);
        drive.addFile("/", "Report2027.TXT", 20);
        const std::string photos = drive.addFolder("/", "写真");
        drive.addFile(photos, "夏の写真.jpg", 3000);
        drive.addFile(photos, "caf\xe9.txt", 50);
        drive.addFile(photos, "ärger[1].txt", 60);
        const std::string docs = drive.addFolder("/", "docs");
        drive.addFile(docs, "a.txt", 300);
        drive.addFile(docs, "secret.txt", 7, Attribute::Hidden);
        drive.addFile(drive.addFolder(docs, "txt-old"), "b.jpg", 5000);
        drive.addFolder(photos, "ÄRGER");
        // 39 lets hidden files through, so SECRET.TXT can be found unless a test sets 37.
        state.View.AttributeMask = 39;
        Display();
    }

    void Display() {
        // Comes before TreeMake, so that the tool has let go of the old findings when their
        // records are replaced. One test calls ScanStarting itself and then Display, so a second
        // call in a row must do no harm.
        tool.ScanStarting();
        state.Run.CurrentDrive = "c:";
        state.Run.ContinueFlag = 1;
        DiscardedTree tree;
        NoLevelPause pause;
        TreeMake(state, drive, ScanRoot{"c: [/]", "/"}, tree, pause, &pool);
        // The window shows folder sizes, so the totals have to be ready before ScanShown lets a
        // search begin.
        RollUpScan(state);
        tool.ScanShown();
    }

    void Settle() {
        // Waiting this way keeps the event loop running, which timers and results from other
        // threads need to get through. A failed ASSERT here leaves only Settle, and the test goes
        // on.
        ASSERT_TRUE(QTest::qWaitFor([this] { return tool.idle(); }, Patience));
    }

    // Types `text` and waits for its findings.
    void Type(const QString& text) {
        window().SearchBox()->setText(text);
        Settle();
    }

    NameSearchWindow& window() { return *tool.Window(); }
    const FoundNamesModel& found() { return *window().Found(); }

    QStringList Column(int column) {
        QStringList texts;
        for (int row = 0; row < found().rowCount(); ++row) {
            // Reads the display role, the text a user sees, and not the bytes in the tables.
            texts.push_back(found().index(row, column).data().toString());
        }
        return texts;
    }

    std::vector<FoundName> Shown() {
        std::vector<FoundName> shown;
        for (int row = 0; row < found().rowCount(); ++row) {
            // Gives records instead of texts, so two rows with the same name can still be told
            // apart.
            shown.push_back(found().foundAt(row));
        }
        return shown;
    }

    MemoryFileSystem drive;
    ScanState state;
    // With a single thread, one waiting task is enough to hold back every search posted after it.
    ListingPool pool{1};
    QWidget owner;
    // Declared last and so destroyed first, while the state, pool, drive and owner it was given
    // still exist.
    NameSearchTool tool{state, pool, drive, QRect(0, 0, 800, 600), &owner};
};

TEST_F(NameSearchToolTest, EachModeAndKindFindsWhatAFilterOfTheTablesFinds) {
    struct Case {
        NameMode mode;
        NameKinds kinds;
        const char* text;
    };
    using enum NameMode;
    const Case cases[] = {
        {Substring, NameKinds::FilesAndFolders, "txt"},
        {Substring, NameKinds::Files, "TXT"},
        {Substring, NameKinds::Folders, "txt"},
        {Substring, NameKinds::FilesAndFolders, "写真"},
        {Substring, NameKinds::FilesAndFolders, "ärger"},
        {Substring, NameKinds::FilesAndFolders, "caf\uFFFD"},
        {Substring, NameKinds::FilesAndFolders, "["},
        {Glob, NameKinds::FilesAndFolders, "*.txt"},
        {Glob, NameKinds::Files, "????.*"},
        {Glob, NameKinds::FilesAndFolders, "[ab]*"},
        {Glob, NameKinds::Folders, "*[!t]"},
        {Glob, NameKinds::FilesAndFolders, "caf?.txt"},
        {Regex, NameKinds::FilesAndFolders, "\\d+"},
        {Regex, NameKinds::Files, "^[a-z]+\\.txt$"},
        {Regex, NameKinds::FilesAndFolders, "^\\w+\\.jpg$"},
        {Regex, NameKinds::FilesAndFolders, "\\[1\\]"},
    };
    const FolderTable& folders = state.Result.FolderTable;
    const FileTable& files = state.Result.FileTable;
    // Changed after the scan and before the first search. The scan keeps hidden files in the
    // tables, and the mask takes them out of the findings only.
    state.View.AttributeMask = 37;  // no hidden files
    for (const Case& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        SCOPED_TRACE(text.toStdString() + " mode " + std::to_string(static_cast<int>(c.mode)) +
                     " kinds " + std::to_string(static_cast<int>(c.kinds)));
        // The enum value is used as the index, so both boxes must list their entries in the order
        // of their enums.
        window().ModeChoice()->setCurrentIndex(static_cast<int>(c.mode));
        window().KindChoice()->setCurrentIndex(static_cast<int>(c.kinds));
        Type(text);
        // The names as the windows show them, matched by the toolkit's own rules.
        const auto matches = [&](std::string_view name) {
            const QString shown =
                QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
            switch (c.mode) {
                case Substring:
                    return shown.toCaseFolded().contains(text.toCaseFolded());
                case Glob:
                    // The converted wildcard is anchored at both ends, so a glob has to take the
                    // whole name, while the other two modes may match any part of it.
                    return QRegularExpression::fromWildcard(text, Qt::CaseInsensitive)
                        .match(shown)
                        .hasMatch();
                case Regex:
                    // With Unicode properties \w takes Japanese letters too, so "^\w+\.jpg$" finds
                    // 夏の写真.JPG.
                    return QRegularExpression(text,
                                              QRegularExpression::CaseInsensitiveOption |
                                                  QRegularExpression::UseUnicodePropertiesOption)
                        .match(shown)
                        .hasMatch();
            }
            return false;
        };
        std::vector<FoundName> expected;
        NameSearchResult counts;
        // The kind is part of the loop's condition, so a search for files alone skips the folders
        // entirely. Record 0, the root, is left out.
        for (std::size_t r = 1; c.kinds != NameKinds::Files && r < folders.recordCount(); ++r) {
            if (matches(folders.field(r, FolderField::FolderName))) {
                expected.push_back({r, 1});
                ++counts.folders;
                counts.folderBytes += static_cast<std::uint64_t>(
                    std::stold(folders.field(r, FolderField::ByteCount)));
            }
        }
        for (std::size_t r = 0; c.kinds != NameKinds::Folders && r < files.recordCount(); ++r) {
            // One common bit is enough to take a file: an archive file has 32 & 37 = 32, a file
            // that is only hidden has 2 & 37 = 0.
            if ((StrToInt(files.field(r, FileField::FileAttr)) & 37) > 0 &&
                matches(files.field(r, FileField::FileName))) {
                expected.push_back({r, 0});
                ++counts.files;
                counts.fileBytes += std::stoull(files.field(r, FileField::SizeKey).substr(2));
            }
        }
        // The line also depends on how many names were found, so the list has to be in the counts
        // before FindingsLine is asked.
        counts.found = expected;
        // Each case must find something, or two empty lists would agree and prove nothing.
        EXPECT_FALSE(expected.empty());
        EXPECT_EQ(Shown(), expected);
        EXPECT_EQ(window().Line()->text().toStdString(),
                  FindingsLine(counts, c.kinds, FoundNamesModel::ShownRows));
    }
}

TEST_F(NameSearchToolTest, ShowsNamesSizesDatesAndFoldersAndOrdersThemByAHeaderClick) {
    Type(QStringLiteral("jpg"));
    // In the tables' order: breadth first, then by name.
    EXPECT_EQ(Column(FoundNamesModel::Name), (QStringList{"夏の写真.JPG", "B.JPG"}));
    EXPECT_EQ(Column(FoundNamesModel::Size), (QStringList{"3,000", "5,000"}));
    EXPECT_EQ(Column(FoundNamesModel::Folder), (QStringList{"c:\\写真", "c:\\DOCS\\TXT-OLD"}));
    // The drive's files were added without a time and show the first moment a DOS date can hold,
    // its year in two digits.
    EXPECT_EQ(Column(FoundNamesModel::Date), (QStringList{"80-01-01 00:00", "80-01-01 00:00"}));

    window().ModeChoice()->setCurrentIndex(static_cast<int>(NameMode::Glob));
    Type(QStringLiteral("*"));
    QHeaderView* header = window().Table()->horizontalHeader();
    // Setting the indicator sends the same signal as a click on the header, so the tool orders its
    // findings just as for a user.
    header->setSortIndicator(FoundNamesModel::Size, Qt::DescendingOrder);
    Settle();
    // DOCS holds 300 + 7 + 5000 = 5,307 bytes with its subfolder, and 写真 holds 3000 + 50 + 60 =
    // 3,110, just above its largest file.
    EXPECT_EQ(Column(FoundNamesModel::Size).mid(0, 4),
              (QStringList{"5,307", "5,000", "5,000", "3,110"}));
    // Folders first where their sizes tie with files': TXT-OLD holds B.JPG alone.
    EXPECT_EQ(Column(FoundNamesModel::Name).mid(0, 4),
              (QStringList{"DOCS", "TXT-OLD", "B.JPG", "写真"}));
    header->setSortIndicator(FoundNamesModel::Name, Qt::AscendingOrder);
    Settle();
    EXPECT_EQ(Column(FoundNamesModel::Name).mid(0, 3),
              (QStringList{"A.TXT", "B.JPG", "CAF\uFFFD.TXT"}));
}

TEST_F(NameSearchToolTest, AnInvalidRegularExpressionShowsItsErrorAndNothingFound) {
    Type(QStringLiteral("txt"));
    // Rows must be there first, so that the empty table below is the work of the invalid
    // expression.
    ASSERT_GT(found().rowCount(), 0);
    window().ModeChoice()->setCurrentIndex(static_cast<int>(NameMode::Regex));
    Type(QStringLiteral("[a-"));
    EXPECT_EQ(found().rowCount(), 0);
    EXPECT_TRUE(window().Line()->text().startsWith(QStringLiteral("正規表現が正しくありません")))
        << window().Line()->text().toStdString();
    // An empty box shows nothing.
    Type(QString());
    EXPECT_EQ(found().rowCount(), 0);
    EXPECT_TRUE(window().Line()->text().isEmpty());
}

TEST_F(NameSearchToolTest, ATextTypedBeforeTheSearchBeforeItEndedShowsOnlyItsOwnFindings) {
    QSignalSpy shown(&tool, &NameSearchTool::findingsShown);
    // The pool's one thread is held: the searches wait behind it.
    auto gate = std::make_shared<testing::Gate>();
    pool.post([gate] { gate->wait(); });
    window().SearchBox()->setText(QStringLiteral("txt"));
    // Waits for the typing pause to end, so that "txt" is really handed on as a search. Replaced
    // sooner, it would never have been one, and the test would show nothing about late findings.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window().typingPending(); }, Patience));
    window().SearchBox()->setText(QStringLiteral("jpg"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window().typingPending(); }, Patience));
    // The gate is still closed, so no search can have ended yet.
    EXPECT_FALSE(tool.idle());
    gate->open();
    Settle();
    // One signal for two texts: the findings of "txt" are dropped instead of being shown for a
    // moment before those of "jpg".
    EXPECT_EQ(shown.count(), 1);
    EXPECT_EQ(Column(FoundNamesModel::Name), (QStringList{"夏の写真.JPG", "B.JPG"}));
}

TEST_F(NameSearchToolTest, AScanStartingEmptiesTheWindowAndACompletedOneIsSearchedAgain) {
    state.View.AttributeMask = 37;  // no hidden files
    window().show();
    Type(QStringLiteral("txt"));
    const int before = found().rowCount();
    ASSERT_GT(before, 0);
    // The findings point into tables about to be replaced, so they go at once and the controls are
    // disabled. The text stays in its box, ready for the search after the scan.
    tool.ScanStarting();
    EXPECT_EQ(found().rowCount(), 0);
    EXPECT_TRUE(window().Line()->text().isEmpty());
    EXPECT_FALSE(window().SearchBox()->isEnabled());
    EXPECT_FALSE(window().Table()->isEnabled());
    EXPECT_EQ(window().SearchBox()->text(), QStringLiteral("txt"));

    // The drive has a new file when it is scanned again, and hidden files are shown.
    drive.addFile("/", "new.txt", 1);
    state.View.AttributeMask = 39;
    // Made only now, so it counts what the new scan brings and not the findings of the typing
    // above.
    QSignalSpy shown(&tool, &NameSearchTool::findingsShown);
    Display();
    // Nothing is typed after the scan, so this signal shows that the tool searched again by
    // itself.
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown.count() == 1; }, Patience));
    EXPECT_TRUE(window().SearchBox()->isEnabled());
    // NEW.TXT, added to the drive, and SECRET.TXT, let in by the wider mask, make the two more.
    EXPECT_EQ(found().rowCount(), before + 2);
    EXPECT_TRUE(Column(FoundNamesModel::Name).contains(QStringLiteral("NEW.TXT")));
    EXPECT_TRUE(Column(FoundNamesModel::Name).contains(QStringLiteral("SECRET.TXT")));
}

TEST_F(NameSearchToolTest, NamesAndFoldersShowAsTextThatCannotDeceive) {
    for (const testing::HostileName& name : testing::HostileNames) {
        // Each name is given to a folder and to a file inside it, so it is seen both as a name and
        // as part of a path.
        drive.addFile(drive.addFolder("/", name.onDisk), name.onDisk, 100);
    }
    Display();
    window().ModeChoice()->setCurrentIndex(static_cast<int>(NameMode::Glob));
    Type(QStringLiteral("*"));
    const QStringList names = Column(FoundNamesModel::Name);
    const QStringList folders = Column(FoundNamesModel::Folder);
    for (const testing::HostileName& name : testing::HostileNames) {
        const QString shown = QString::fromStdString(name.shown);
        SCOPED_TRACE(name.shown);
        // The folder of the name, then its file, which lies in it.
        const auto folder = names.indexOf(shown);
        ASSERT_GE(folder, 0);
        const auto file = names.indexOf(shown, folder + 1);
        ASSERT_GT(file, folder);
        EXPECT_EQ(folders[folder], QStringLiteral("c: [/]"));
        EXPECT_EQ(folders[file], QStringLiteral("c:\\") + shown);
        for (const int column : {FoundNamesModel::Name, FoundNamesModel::Folder}) {
            const QModelIndex index = found().index(static_cast<int>(file), column);
            // Qt may take a tip for rich text when it looks like markup, so a name with tags could
            // read differently there. The tip has to show the same characters as the cell.
            EXPECT_EQ(testing::TipShows(index.data(Qt::ToolTipRole).toString()),
                      index.data().toString());
        }
    }
}

}  // namespace
}  // namespace qelm
