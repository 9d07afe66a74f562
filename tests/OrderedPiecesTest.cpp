#include "listing/OrderedPieces.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>

#include "engine/ListingPool.h"

namespace qelm {
namespace {

// The bytes of piece `piece`: its number, and some of them a long run, so pieces differ in size.
std::string PieceText(std::size_t piece) {
    return std::to_string(piece) + (piece % 7 == 3 ? std::string(100000, 'x') : "") + ";";
}

TEST(OrderedPieces, GivesEveryPieceOnceInOrderOnAnyPool) {
    ListingPool one(1);
    ListingPool four(4);
    for (ListingPool* pool : {static_cast<ListingPool*>(nullptr), &one, &four}) {
        for (const std::size_t count : {0, 1, 2, 500}) {
            std::string expected;
            for (std::size_t i = 0; i < count; ++i) {
                expected += PieceText(i);
            }
            OrderedPieces pieces(
                count, [](std::size_t piece, std::string& bytes) { bytes += PieceText(piece); },
                pool);
            std::string joined;
            std::size_t given = 0;
            for (std::string_view piece = pieces.next(); !piece.empty(); piece = pieces.next()) {
                joined += piece;
                ++given;
            }
            EXPECT_EQ(given, count);
            EXPECT_TRUE(joined == expected) << count << " pieces";
            EXPECT_TRUE(pieces.next().empty());
        }
    }
}

// The makers run ahead of the one who takes the pieces as far as the window lets them, and never
// further: the one who takes waits for the window to fill before each piece, and every piece
// begun lies within the window of the pieces asked for so far.
TEST(OrderedPieces, MakesNoMoreThanTheWindowAheadOfThePieceTaken) {
    constexpr std::size_t Count = 200;
    constexpr std::size_t Ahead = 3;
    struct Shared {
        std::mutex mutex;
        std::condition_variable changed;
        std::size_t made = 0;
        std::size_t asked = 0;  // calls of next() begun
        std::size_t furthest = 0;
        bool beyond = false;
    };
    ListingPool pool(6);
    auto shared = std::make_shared<Shared>();
    OrderedPieces pieces(
        Count,
        [shared](std::size_t piece, std::string& bytes) {
            const std::lock_guard lock(shared->mutex);
            shared->beyond = shared->beyond || piece >= shared->asked + Ahead;
            shared->furthest = std::max(shared->furthest, piece + 1 - shared->asked);
            bytes = PieceText(piece);
            ++shared->made;
            shared->changed.notify_all();
        },
        &pool, Ahead);
    for (std::size_t taken = 0; taken < Count; ++taken) {
        {
            std::unique_lock lock(shared->mutex);
            // A guard against a maker that never comes, not a measure of time.
            ASSERT_TRUE(shared->changed.wait_for(lock, std::chrono::minutes(1), [&] {
                return shared->made >= std::min(Count, taken + Ahead);
            })) << taken;
            ++shared->asked;
        }
        EXPECT_EQ(pieces.next(), PieceText(taken));
    }
    EXPECT_TRUE(pieces.next().empty());
    EXPECT_FALSE(shared->beyond);
    EXPECT_EQ(shared->furthest, Ahead);
}

TEST(OrderedPieces, RaisesAFailureAtItsPieceAfterThePiecesBeforeIt) {
    ListingPool pool(4);
    for (ListingPool* p : {static_cast<ListingPool*>(nullptr), &pool}) {
        OrderedPieces pieces(
            100,
            [](std::size_t piece, std::string& bytes) {
                if (piece == 40) {
                    throw std::runtime_error("piece 40");
                }
                bytes = PieceText(piece);
            },
            p);
        for (std::size_t i = 0; i < 40; ++i) {
            EXPECT_EQ(pieces.next(), PieceText(i));
        }
        EXPECT_THROW(pieces.next(), std::runtime_error);
    }
}

// Whoever takes the pieces may stop after any of them (a failed write); what the pieces are made
// of may go as soon as the object has.
TEST(OrderedPieces, EndsWhenLeftPartWay) {
    ListingPool pool(4);
    for (const int taken : {0, 1, 3}) {
        auto source = std::make_unique<std::string>("abc");
        std::atomic<std::size_t> made = 0;
        {
            OrderedPieces pieces(
                1000,
                [&](std::size_t, std::string& bytes) {
                    bytes = *source;
                    ++made;
                },
                &pool);
            for (int i = 0; i < taken; ++i) {
                EXPECT_EQ(pieces.next(), "abc");
            }
        }
        source.reset();
        EXPECT_LE(made.load(), taken + OrderedPieces::AheadFor(pool.threads()));
    }
}

}  // namespace
}  // namespace qelm
