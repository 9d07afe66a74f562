/*
 * Checks that OutputLines keeps lines in order although they lie in several blocks, some filled
 * one line at a time and some by pieces on a pool. A plain vector of strings serves as the model
 * to compare with. The second test checks that a failed appendPieces leaves the earlier lines
 * alone and adds none of its own.
 */
#include "listing/OutputLines.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/ListingPool.h"

namespace qelm {
namespace {

std::vector<std::string> Texts(const OutputLines& lines) {
    return {lines.begin(), lines.end()};
}

// Lines appended one by one and in pieces on a pool read back in order, by position and in
// turn, whatever blocks they lie in.
TEST(OutputLines, KeepsTheLinesInOrderAcrossTheirBlocks) {
    ListingPool pool(4);
    OutputLines lines;
    std::vector<std::string> expected;
    // Feeds the list and the model together, so that their positions stay in step.
    const auto add = [&](const std::string& text) {
        lines.push_back(text);
        expected.push_back(text);
    };
    add("first");
    add("");
    // 10000 lines in pieces of 300 make 34 pieces, the last from 9900 to 10000 with the end left
    // out. A piece writes only to the block it is handed, so the pieces share nothing that needs a
    // lock.
    lines.appendPieces(10000, 300, &pool,
                       [](std::size_t begin, std::size_t end, OutputLines::Block& block) {
                           for (std::size_t i = begin; i < end; ++i) {
                               block.text() += "line " + std::to_string(i);
                               block.endLine();
                           }
                       });
    for (std::size_t i = 0; i < 10000; ++i) {
        expected.push_back("line " + std::to_string(i));
    }
    add("");
    add(std::string(3 << 20, 'x'));  // ends a block of its own
    add("last");
    EXPECT_EQ(lines.size(), expected.size());
    EXPECT_EQ(Texts(lines), expected);
    for (const std::size_t i : {0, 1, 2, 301, 10001, 10002, 10003, 10004}) {
        EXPECT_EQ(lines[i], expected[i]) << i;
    }
    EXPECT_GT(lines.blocks().size(), 30u);

    lines.clear();
    EXPECT_TRUE(lines.empty());
    EXPECT_TRUE(lines.begin() == lines.end());
}

TEST(OutputLines, APieceThatFailsOrEndsTooFewLinesAddsNone) {
    OutputLines lines;
    lines.push_back("kept");
    ListingPool pool(3);
    EXPECT_THROW(
        lines.appendPieces(100, 10, &pool,
                           [](std::size_t begin, std::size_t end, OutputLines::Block& block) {
                               // Pieces of ten start at 0, 10, 20 and so on, so exactly one of
                               // them throws.
                               if (begin == 50) {
                                   throw std::runtime_error("no line");
                               }
                               for (std::size_t i = begin; i < end; ++i) {
                                   block.endLine();
                               }
                           }),
        std::runtime_error);
    EXPECT_THROW(
        lines.appendPieces(100, 10, nullptr,
                           [](std::size_t begin, std::size_t end, OutputLines::Block& block) {
                               // Ends one line fewer than asked, nine of ten, which must be
                               // reported as a logic_error, here without a pool.
                               for (std::size_t i = begin; i + 1 < end; ++i) {
                                   block.endLine();
                               }
                           }),
        std::logic_error);
    EXPECT_EQ(Texts(lines), std::vector<std::string>{"kept"});
}

}  // namespace
}  // namespace qelm
