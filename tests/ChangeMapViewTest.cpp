#include "views/tools/ChangeMapView.h"

#include <gtest/gtest.h>

#include <QHelpEvent>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QToolTip>

#include "MapScans.h"
#include "views/models/Utf8Text.h"
#include "views/widgets/ChangeMapPicture.h"
#include "views/widgets/TreemapView.h"

namespace qelm {
namespace {

constexpr int Patience = 60000;

class ChangeMapViewTest : public ::testing::Test {
  protected:
    void SetUp() override {
        auto made = std::make_shared<ShownComparison>();
        // A comparison of its own, whose entries are those of the fixture's.
        made->comparison = std::make_unique<ScanComparison>(scans.then->Result, scans.now->Result);
        made->rootText = "c: [data]";
        shown = made;
        view.resize(500, 400);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    }

    const ScanComparison& comparison() const { return *shown->comparison; }

    /// Waits until the map shows the folder entry `root`, drawn for the map's size.
    bool DrawnFor(std::size_t root) {
        TreemapView& map = *view.Map();
        return QTest::qWaitFor(
            [&] {
                return view.Idle() && map.picture() != nullptr && map.picture()->root == root &&
                       map.picture()->image.size() == map.size();
            },
            Patience);
    }

    /// The middle of the tile of the entry `path`.
    QPoint MiddleOf(std::string_view path) const {
        const std::size_t entry = scans.entry(path);
        const TreemapPicture& picture = *view.Map()->picture();
        for (const MapTile& tile : picture.tiles) {
            if (picture.tree.nodes[tile.node].id == entry) {
                return QPoint(static_cast<int>(tile.rect.x + tile.rect.w / 2),
                              static_cast<int>(tile.rect.y + tile.rect.h / 2));
            }
        }
        ADD_FAILURE() << "no tile of " << path;
        return {};
    }

    testing::MapScans scans;
    std::shared_ptr<const ShownComparison> shown;
    ListingPool pool{2};
    ChangeMapView view{pool};
};

TEST_F(ChangeMapViewTest, ZoomsIntoFoldersAndBackAlongItsTrail) {
    view.Show(shown);
    ASSERT_TRUE(DrawnFor(ScanComparison::Root));
    EXPECT_EQ(view.TrailTexts(), QStringList{"c: [data]"});

    // A double click on a file zooms into its folder.
    TreemapView& map = *view.Map();
    QTest::mouseDClick(&map, Qt::LeftButton, Qt::NoModifier, MiddleOf("d/e"));
    ASSERT_TRUE(DrawnFor(scans.entry("d")));
    EXPECT_EQ(view.TrailTexts(), (QStringList{"c: [data]", "d"}));
    EXPECT_EQ(map.picture()->tree.nodes.size(), 2u);

    // Backspace goes back to the folder above; the trail's first name leads there as well.
    QTest::keyClick(&map, Qt::Key_Backspace);
    ASSERT_TRUE(DrawnFor(ScanComparison::Root));
    EXPECT_EQ(view.TrailTexts(), QStringList{"c: [data]"});
    view.ZoomTo(scans.entry("g"));
    ASSERT_TRUE(DrawnFor(scans.entry("g")));
    const QList<QToolButton*> trail = view.findChildren<QToolButton*>();
    ASSERT_EQ(trail.size(), 2);
    trail.front()->click();
    EXPECT_TRUE(DrawnFor(ScanComparison::Root));

    // A file is no folder to zoom into, and the root has none above it.
    view.ZoomTo(scans.entry("a"));
    QTest::keyClick(&map, Qt::Key_Backspace);
    EXPECT_EQ(view.MapRoot(), ScanComparison::Root);
}

TEST_F(ChangeMapViewTest, AClickTellsTheEntryAndATipItsChange) {
    view.Show(shown);
    ASSERT_TRUE(DrawnFor(ScanComparison::Root));
    TreemapView& map = *view.Map();
    const QSignalSpy chosen(&view, &ChangeMapView::entryChosen);
    const QPoint a = MiddleOf("a");
    QTest::mouseClick(&map, Qt::LeftButton, Qt::NoModifier, a);
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(chosen.front().front().value<std::size_t>(), scans.entry("a"));
    EXPECT_EQ(map.picture()->tree.nodes[static_cast<std::size_t>(map.marked())].id,
              scans.entry("a"));

    QHelpEvent tip(QEvent::ToolTip, a, map.mapToGlobal(a));
    QCoreApplication::sendEvent(&map, &tip);
    EXPECT_EQ(QToolTip::text(), ToolTipText(ChangeTileTip(comparison(), scans.entry("a"))));
    QToolTip::hideText();
}

TEST_F(ChangeMapViewTest, LetsGoOfTheComparisonWhenDropped) {
    view.Show(shown);
    ASSERT_TRUE(DrawnFor(ScanComparison::Root));
    view.ZoomTo(scans.entry("d"));
    view.Drop();
    EXPECT_TRUE(view.Idle());
    EXPECT_EQ(view.Map()->picture(), nullptr);
    EXPECT_EQ(view.TrailTexts(), QStringList{});
    EXPECT_EQ(shown.use_count(), 1);
    // Shown again, it starts from the root.
    view.Show(shown);
    EXPECT_TRUE(DrawnFor(ScanComparison::Root));
}

}  // namespace
}  // namespace qelm
