#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "engine/ListingPool.h"
#include "listing/OrderedPieces.h"
#include "listing/OutputLines.h"

namespace qelm {

/// The bytes of the text file of an export's lines, each line in code page 932 and followed by
/// CR LF (AppendTextLine), given out in file order in pieces of whole blocks of the lines and
/// about a megabyte, converted on the threads of a pool a few pieces ahead of the one given out
/// (OrderedPieces).
class ShiftJisPieces {
  public:
    /// The pieces of `lines`, which must stay unchanged while this object lives; converted on
    /// `pool` as well where one is given.
    ShiftJisPieces(const OutputLines& lines, ListingPool* pool);

    /// The next piece, valid until the next call; empty once every piece was given. A
    /// conversion's failure is raised here, at its piece's turn.
    std::string_view next() { return pieces_.next(); }

  private:
    struct Extent {
        std::size_t endBlock;  // the block after the piece
        std::size_t bytes;     // at least as many as its form takes
    };

    /// The extents of the pieces of `lines`.
    static std::vector<Extent> ExtentsOf(const OutputLines& lines);

    const std::vector<OutputLines::Block>& blocks_;
    const std::vector<Extent> extents_;
    OrderedPieces pieces_;  // last: its jobs read the members above
};

}  // namespace qelm
