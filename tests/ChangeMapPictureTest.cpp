/*
 * Checks the picture of a comparison drawn as a treemap, from single colours up to pixels.
 * ChangeShade turns an entry's state, change and bytes into a colour and a hatching flag,
 * ChangeTileTip writes the text for a tile, and DrawChangeMap lays out the tiles below an entry
 * and paints them. Flat shades are sorted into hues by HueOf; painted pixels carry the cushion's
 * light, so they are read through MiddleOf and judged by margins between channels instead.
 */
#include "views/widgets/ChangeMapPicture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "MapScans.h"

namespace qelm {
namespace {

enum class Hue { Red, Green, Grey };

}  // namespace
}  // namespace qelm

// GoogleTest finds PrintTo by argument-dependent lookup, so the overload must sit in the namespace
// of QString, which these macros open when Qt is built with one. A failed tip then prints as text.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << text.toStdString();
}
QT_END_NAMESPACE

namespace qelm {
namespace {

// Red and green count only while the other two channels are equal, so this suits flat shades and
// not lit pixels. A colour that fits none of the three fails the test and still comes back as
// Green.
Hue HueOf(const QColor& colour) {
    if (colour.red() == colour.green() && colour.green() == colour.blue()) {
        return Hue::Grey;
    }
    if (colour.red() > colour.green() && colour.green() == colour.blue()) {
        return Hue::Red;
    }
    EXPECT_TRUE(colour.green() > colour.red() && colour.red() == colour.blue())
        << colour.name().toStdString();
    return Hue::Green;
}

TEST(ChangeShade, RedForGrowthGreenForShrinkingGreyForNoneHatchedWhereNotKnown) {
    struct Case {
        const char* what;
        ChangeState state;
        // Signed, and given apart from then and now: the unknown case passes 0 with 5 and 9 bytes.
        // Its sign picks the hue, so KindChanged can be red or green, and Grown with 0 is grey.
        std::int64_t change;
        long double then;
        long double now;
        Hue hue;
        bool hatched;
    };
    const Case cases[] = {
        {"grown", ChangeState::Grown, 300, 100, 400, Hue::Red, false},
        {"new", ChangeState::New, 300, 0, 300, Hue::Red, false},
        {"shrunk", ChangeState::Shrunk, -300, 1000, 700, Hue::Green, false},
        {"deleted", ChangeState::Deleted, -10, 10, 0, Hue::Green, false},
        {"a file became a larger folder", ChangeState::KindChanged, 50, 10, 60, Hue::Red, false},
        {"a folder became a smaller file", ChangeState::KindChanged, -50, 60, 10, Hue::Green,
         false},
        {"unchanged", ChangeState::Unchanged, 0, 50, 50, Hue::Grey, false},
        {"a folder whose growth and shrinking cancel", ChangeState::Grown, 0, 50, 50, Hue::Grey,
         false},
        {"unknown", ChangeState::Unknown, 0, 5, 9, Hue::Grey, true},
        {"empty then and now", ChangeState::Unchanged, 0, 0, 0, Hue::Grey, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TileShade shade = ChangeShade(c.state, c.change, c.then, c.now);
        EXPECT_EQ(HueOf(shade.colour), c.hue) << shade.colour.name().toStdString();
        EXPECT_EQ(shade.hatched, c.hatched);
    }
    // What is not known is told from what did not change, also without its lines.
    EXPECT_NE(ChangeShade(ChangeState::Unknown, 0, 5, 5).colour,
              ChangeShade(ChangeState::Unchanged, 0, 5, 5).colour);
    // A new or deleted entry changed by the whole of its tile, 300 of 300 or 10 of 10, which is
    // the deep end of the scale.
    EXPECT_EQ(ChangeShade(ChangeState::New, 300, 0, 300), ChangeLegendShades::DeepGrowth());
    EXPECT_EQ(ChangeShade(ChangeState::Deleted, -10, 10, 0), ChangeLegendShades::DeepShrinking());
}

TEST(ChangeShade, IsDeeperTheLargerTheChangeIsAgainstTheTile) {
    // From a byte in a million to all of the tile, each shade darker than the one before.
    const std::int64_t changes[] = {1, 1'000, 100'000, 500'000, 1'000'000};
    for (const int sign : {1, -1}) {
        SCOPED_TRACE(sign);
        // One above the highest lightness a QColor can have, so the first shade passes this bound.
        int lighter = 256;
        for (const std::int64_t change : changes) {
            // The larger side stays at 1,000,000, so only the change varies: 100,000 is growth
            // from 900,000 or shrinking to 900,000.
            const long double then = sign > 0 ? 1'000'000 - change : 1'000'000;
            const long double now = sign > 0 ? 1'000'000 : 1'000'000 - change;
            const QColor colour = ChangeShade(sign > 0 ? ChangeState::Grown : ChangeState::Shrunk,
                                              sign * change, then, now)
                                      .colour;
            EXPECT_LT(colour.lightness(), lighter) << change;
            lighter = colour.lightness();
        }
    }
    // The smallest change is still a tint, not the grey of none: the legend's palest.
    const auto near = [](const QColor& a, const QColor& b) {
        return std::abs(a.red() - b.red()) <= 1 && std::abs(a.green() - b.green()) <= 1 &&
               std::abs(a.blue() - b.blue()) <= 1;
    };
    EXPECT_TRUE(near(ChangeShade(ChangeState::Grown, 1, 1'000'000, 1'000'001).colour,
                     ChangeLegendShades::PaleGrowth().colour));
    EXPECT_TRUE(near(ChangeShade(ChangeState::Shrunk, -1, 1'000'001, 1'000'000).colour,
                     ChangeLegendShades::PaleShrinking().colour));
    EXPECT_EQ(HueOf(ChangeLegendShades::PaleGrowth().colour), Hue::Red);
    EXPECT_EQ(HueOf(ChangeLegendShades::PaleShrinking().colour), Hue::Green);
}

TEST(ChangeTileTip, NamesTheEntryItsBytesThenAndNowAndItsChange) {
    const testing::MapScans scans;
    struct Case {
        const char* path;
        QString tip;
    };
    // The share is of the bytes then, 300 of 100 being +300.0 %, so the new f has none. For the
    // unknown g/h the line of the change is left out altogether.
    const Case cases[] = {
        {"a", "c:\\A\n前: 100 バイト\n今: 400 バイト\n増減: +300 バイト (+300.0 %)\n状態: 増加"},
        {"c", "c:\\C\n前: 10 バイト\n今: なし\n増減: -10 バイト (-100.0 %)\n状態: 削除"},
        {"f", "c:\\F\n前: なし\n今: 300 バイト\n増減: +300 バイト\n状態: 新規"},
        {"d", "c:\\D\n前: 1,000 バイト\n今: 700 バイト\n増減: -300 バイト (-30.0 %)\n状態: 減少"},
        {"g/h", "c:\\G\\H\n前: 5 バイト\n今: なし\n状態: 不明"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(ChangeTileTip(*scans.comparison, scans.entry(c.path)), c.tip);
    }
}

// The colour of the pixel at the middle of the tile of `entry`; the tile must be drawn.
QColor MiddleOf(const TreemapPicture& picture, std::size_t entry) {
    for (const MapTile& tile : picture.tiles) {
        if (picture.tree.nodes[tile.node].id == entry) {
            return picture.image.pixelColor(static_cast<int>(tile.rect.x + tile.rect.w / 2),
                                            static_cast<int>(tile.rect.y + tile.rect.h / 2));
        }
    }
    ADD_FAILURE() << "no tile of entry " << entry;
    // An empty colour reads as black and would pass as grey, so it is the failure above that marks
    // a missing tile.
    return {};
}

TEST(DrawChangeMap, ShadesEachTileByItsChange) {
    const testing::MapScans scans;
    const TreemapPicture picture =
        DrawChangeMap(*scans.comparison, ScanComparison::Root, QSize(400, 300));
    EXPECT_EQ(picture.root, ScanComparison::Root);
    ASSERT_EQ(picture.image.size(), QSize(400, 300));
    struct Case {
        const char* path;
        Hue hue;
    };
    const Case cases[] = {
        {"a", Hue::Red}, {"f", Hue::Red}, {"d/e", Hue::Green}, {"c", Hue::Green}, {"b", Hue::Grey}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // The cushion's light makes it no exact grey: a grey tile's channels stay close.
        const QColor middle = MiddleOf(picture, scans.entry(c.path));
        if (c.hue == Hue::Grey) {
            EXPECT_LE(std::abs(middle.red() - middle.green()), 2);
            EXPECT_LE(std::abs(middle.green() - middle.blue()), 2);
        } else if (c.hue == Hue::Red) {
            EXPECT_GT(middle.red(), middle.green() + 40) << middle.name().toStdString();
        } else {
            EXPECT_GT(middle.green(), middle.red() + 40) << middle.name().toStdString();
        }
    }

    // Zoomed into d, the picture's root and the first node of its tree are d itself, under its
    // number in the whole comparison.
    const TreemapPicture zoomed =
        DrawChangeMap(*scans.comparison, scans.entry("d"), QSize(200, 100));
    EXPECT_EQ(zoomed.root, scans.entry("d"));
    EXPECT_EQ(zoomed.tree.nodes[0].id, scans.entry("d"));
}

}  // namespace
}  // namespace qelm
