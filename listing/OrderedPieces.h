#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/ListingPool.h"

namespace qelm {

/// The bytes of a file made piece by piece and given out in file order, so that a file of any
/// size is never whole in memory. The threads of a pool make the pieces ahead of the one given
/// out, at most `ahead` pieces beyond it; where the next piece is one no thread has begun, the
/// caller makes it itself, so it never waits for a job that has not started and needs no free
/// thread at all. A piece given out is freed at the next call, its buffer kept for a later
/// piece.
class OrderedPieces {
  public:
    /// Makes piece `piece` into `bytes`, which it finds empty; never makes it empty. Called for
    /// several pieces at once, each piece once.
    using Make = std::function<void(std::size_t piece, std::string& bytes)>;

    /// The pieces a pool of `threads` threads may make ahead of the one given out.
    static std::size_t AheadFor(unsigned threads);

    /// The `count` pieces that `make` makes, on `pool` as well where one is given, at most
    /// `ahead` (at least one) beyond the one given out. What `make` uses must stay until this
    /// object has gone.
    OrderedPieces(std::size_t count, Make make, ListingPool* pool, std::size_t ahead);

    /// As above, as far ahead as AheadFor the pool's threads.
    OrderedPieces(std::size_t count, Make make, ListingPool* pool);

    /// Lets no job begin another piece and waits for those being made.
    ~OrderedPieces();

    OrderedPieces(const OrderedPieces&) = delete;
    OrderedPieces& operator=(const OrderedPieces&) = delete;

    /// The next piece, valid until the next call; empty once every piece was given. A failure
    /// of `make` is raised here, at its piece's turn.
    std::string_view next();

  private:
    class Making;

    std::shared_ptr<Making> making_;  // shared with the jobs, which may begin late
    std::string current_;
};

}  // namespace qelm
