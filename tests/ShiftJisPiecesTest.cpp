#include "listing/ShiftJisPieces.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/ListingPool.h"
#include "platform/TextFileWriter.h"

namespace qelm {
namespace {

// Several megabytes of lines of every kind: empty, ASCII, Japanese, invalid UTF-8, beyond the
// plane, and a few longer than a piece.
OutputLines ManyLines() {
    const char* const kinds[] = {"", "\"c:\\DOS\"", "日本語①", "ｶﾀｶﾅ", "caf\xc3\xa9 \xff", "😀"};
    OutputLines lines;
    for (std::size_t i = 0; i < 250000; ++i) {
        lines.push_back(std::string(kinds[i % std::size(kinds)]) + std::to_string(i));
        if (i % 100000 == 7) {
            lines.push_back(std::string(3 << 20, 'x'));
        }
    }
    return lines;
}

TEST(ShiftJisPieces, GiveTheTextFileInPiecesOfWholeLinesOnAnyPool) {
    const OutputLines lines = ManyLines();
    std::string expected;
    for (const std::string_view line : lines) {
        AppendTextLine(expected, line);
    }
    ListingPool one(1);
    ListingPool four(4);
    for (ListingPool* pool : {static_cast<ListingPool*>(nullptr), &one, &four}) {
        ShiftJisPieces pieces(lines, pool);
        std::string joined;
        std::size_t count = 0;
        bool wholeLines = true;
        for (std::string_view piece = pieces.next(); !piece.empty(); piece = pieces.next()) {
            wholeLines = wholeLines && piece.ends_with("\r\n");
            joined += piece;
            ++count;
        }
        EXPECT_TRUE(joined == expected) << (pool ? pool->threads() : 0) << " threads";
        EXPECT_TRUE(wholeLines);
        EXPECT_GE(count, 6u);  // the three long lines and three megabytes of short ones
        EXPECT_TRUE(pieces.next().empty());
    }
}

TEST(ShiftJisPieces, GiveNoPieceForNoLine) {
    ListingPool pool(2);
    const OutputLines none;
    ShiftJisPieces pieces(none, &pool);
    EXPECT_TRUE(pieces.next().empty());
}

// The writer may stop after any piece (a failed write); the lines may go as soon as the
// pieces have.
TEST(ShiftJisPieces, EndWhenLeftPartWay) {
    ListingPool pool(4);
    for (const int taken : {0, 1, 3}) {
        auto lines = std::make_unique<OutputLines>(ManyLines());
        {
            ShiftJisPieces pieces(*lines, &pool);
            for (int i = 0; i < taken; ++i) {
                EXPECT_FALSE(pieces.next().empty());
            }
        }
        lines.reset();
    }
}

}  // namespace
}  // namespace qelm
